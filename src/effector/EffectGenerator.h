// The common base of every effect generator kind: one element of an effect definition brought to
// life inside an effect instance. It waits out a start delay, emits on a schedule, keeps drawing
// while its last particles live and ends; the kinds override what they emit and draw. The table
// of kinds maps a definition's kind byte to its constructor, its constant builder (run by the
// construction jobs) and its draw callback; kinds register themselves, and a kind nobody has
// registered builds nothing.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"
#include "engine/vgpu/SortPoint.h"

namespace Effector {

class CNode;
class CGenerator;
struct SBlockRecord;

// What the effect instance hands the factory for one link.
struct SGeneratorRequest {
  const uint8_t* pDefinition = nullptr;
  CNode* pNode = nullptr;
  float fDelay = 0.0f;  // may be negative: a pre-roll
  uint32_t uReserved = 0;
  int32_t nSkillLevel = 0;
  uint8_t bGeneratorFlag = 0;
  uint32_t uZero = 0;
};

// Definition fields the base and the factory read.
namespace gendef {
constexpr uint32_t kKind = 0, kBlend = 2, kSeedFlag = 3, kLayer = 4, kSoftCount = 5, kAlphaTest = 7, kSeed = 8;
constexpr uint32_t kWeatherLayer = 72, kLineVaporMode = 140, kTimedEmission = 140, kLongTrail = 156, kSparkMode = 280;
}  // namespace gendef

constexpr int32_t kGeneratorKinds = 42;  // kind numbers 0..41
constexpr uint32_t kRenderLayers = 9;    // pass-mask bits 0..8
constexpr uint32_t kDrawBufferLimit = 16384;

// True for definitions whose generator runs until stopped from outside.
bool IsContinuousGenerator(const uint8_t* pDefinition);
// The pass mask a definition's generator draws in (bit i: render layer i).
uint32_t PassMaskOf(const uint8_t* pDefinition);
// The name of a kind's draw callback (its profiling event), null for kinds without one.
const char* GetGeneratorKindName(int32_t nKind);

class CGenerator : public CSortPoint {
public:
  enum EState : int32_t { kFree = 0, kDelayed = 1, kRunning = 2, kStopping = 3, kDead = 4 };

  // All zero, for size probing only.
  CGenerator();
  explicit CGenerator(const SGeneratorRequest& request);
  ~CGenerator() override = default;

  // Queues the kind's draw callback with the draw record into every layer of the pass mask.
  void Submit() override;

  // In/out: the point the kind emits from (base: unchanged).
  virtual void GetEmitPosition(zylib::Vector4* /*pInOut*/) const {}
  virtual float GetRadius() const { return 0.0f; }
  virtual uint32_t GetVertexBytes() const { return 0; }
  virtual uint32_t GetDrawRecordSize() const { return 192; }
  virtual uint32_t GetAllocatedCount() const;
  virtual void Update(float fDt);
  // Called with the age the new emission already has.
  virtual void Emit(float /*fAge*/) {}
  virtual void ContinueEmission() {}
  virtual void StopAndDetach(float fTime);
  virtual void Stop(float fTime) { StopEmission(fTime); }
  // State 0; the owned records and heap block go back.
  virtual void Release();
  virtual void PrepareDraw() {}
  virtual void CaptureOwnerState() {}
  virtual void FillDrawRecord() {}
  virtual void UpdateFade(float fDistance);
  // True: the construction job builds the draw data.
  virtual bool IsDrawable() { return false; }

  zylib::Vector4 GetPosition() const;
  zylib::Vector4 GetOrigin() const;
  void GetNodeRotation(zylib::Vector4 aRows[3]) const;
  void* GetHeapData() const;
  void Bind(const uint8_t* pDefinition, CNode* pNode) {
    m_pEntry = pDefinition;
    m_pNode = pNode;
  }
  void StopEmission(float fTime);
  void Kill() { m_eState = kDead; }
  bool HasDrawBuffers();
  // Running or stopping with a fade above 0: the frame prepares and draws it.
  bool IsShown() const { return (m_eState == kRunning || m_eState == kStopping) && m_fFade > 0.0f; }

  zylib::Vector4 m_vFrozenOrigin;
  zylib::Vector4 m_vFrozenPosition;
  EState m_eState = kFree;
  uint8_t m_bFixedSeed = 0;
  float m_fSeed = 0.0f;
  float m_fFade = 0.0f;
  CNode* m_pNode = nullptr;
  const uint8_t* m_pEntry = nullptr;
  void* m_pDrawRecord = nullptr;
  SBlockRecord* m_pRecordA = nullptr;
  SBlockRecord* m_pRecordB = nullptr;
  SBlockRecord* m_pHeapBlock = nullptr;
  int32_t m_bContinuous = 0;
  int32_t m_nEmissionMode = 0;
  int32_t m_nKind = 0;
  int32_t m_nDrawDataMode = 0;
  int32_t m_nEmitCount = 0;
  float m_fEmitInterval = 0.0f;
  float m_fPendingAdvance = 0.0f;
  float m_fElapsed = 0.0f;
  float m_fEmitDuration = 0.0f;
  float m_fLingerTime = 0.0f;
  float m_fStopTime = 0.0f;
  void* m_pVertexData = nullptr;
  uint8_t m_bConstructed = 0;
  float m_fDelay = 0.0f;
  uint32_t m_uPassMask = 0;
  uint8_t m_bDetached = 0;
  CGenerator* m_pNext = nullptr;
};

// The largest generator layout, never built as a generator: the base followed by a zeroed
// reserve that the own fields of every kind fit in. The generator heap's slot is its size, and
// ConstructGeneratorIn asserts that each kind it builds fits, so a new kind needs nothing but its
// registration; one that outgrows the reserve stops the build here.
class CGeneratorMemorySize : public CGenerator {
public:
  // 164 bytes on a 32-bit layout (a 384-byte slot); wider pointers widen the kinds' fields, so
  // room for eight more words.
  static constexpr uint32_t kReserveBytes = 164 + 8 * (sizeof(void*) - 4);
  CGeneratorMemorySize() = default;
  uint8_t m_abReserve[kReserveBytes] = {};
};
constexpr uint32_t kGeneratorSlotSize = (sizeof(CGeneratorMemorySize) + 15) & ~15u;

// A kind's three entries: construction in a generator block (true when a generator now lives
// there), the constant builder of the construction job, the draw callback.
using GeneratorConstructFn = bool (*)(void* pBlock, const SGeneratorRequest& request);
using GeneratorBuilderFn = void (*)(CGenerator* pGenerator, void* pParticles, void* pDrawRecord, void* pVertices);
using GeneratorDrawFn = void (*)(void* pDrawRecord);
struct SGeneratorKind {
  GeneratorConstructFn pfnConstruct = nullptr;
  GeneratorBuilderFn pfnBuild = nullptr;
  GeneratorDrawFn pfnDraw = nullptr;
};

// Kinds outside 0..41 are refused. A null entry removes the kind.
bool RegisterGeneratorKind(int32_t nKind, const SGeneratorKind* pKind);
const SGeneratorKind* FindGeneratorKind(int32_t nKind);

// Constructs T in the block; T must fit the generator heap's slot.
template <class T>
bool ConstructGeneratorIn(void* pBlock, const SGeneratorRequest& request);

// The draw callbacks by kind, filled from the kind table when the worker is built.
class CCallBackTable {
public:
  void Fill();
  void Register(int32_t nKind, GeneratorDrawFn pfn) {
    if (nKind >= 0 && nKind < kGeneratorKinds) m_apfn[nKind] = pfn;
  }
  GeneratorDrawFn Get(int32_t nKind) const {
    return nKind >= 0 && nKind < kGeneratorKinds ? m_apfn[nKind] : nullptr;
  }
  static CCallBackTable* GetInstance();
  static void SetInstance(CCallBackTable* pTable);

private:
  GeneratorDrawFn m_apfn[kGeneratorKinds] = {};
};

}  // namespace Effector

#include <new>

#include "effector/EffectHeaps.h"

template <class T>
bool Effector::ConstructGeneratorIn(void* pBlock, const SGeneratorRequest& request) {
  static_assert(sizeof(T) <= sizeof(CGeneratorMemorySize), "the kind outgrew CGeneratorMemorySize's reserve");
  static_assert(alignof(T) <= 16);
  return (new (pBlock) T(request))->m_bConstructed != 0;
}
