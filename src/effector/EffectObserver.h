// An effect instance: one effect entry started by a request, placed by its node and made of a
// chain of generators built from the entry's links. It is the unit that is culled and sorted,
// and it forwards the frame's work to its generators. The factory builds one generator from a
// link's definition by its kind byte.
#pragma once
#include <cstdint>

#include "effector/EffectGenerator.h"
#include "effector/EffectRequest.h"

namespace Effector {

class CNode;
class CGeneratorHeap;

// The factory: true when a generator now lives in the block.
bool CreateGenerator(void* pBlock, const SGeneratorRequest& request);
// The generator chain of an effect entry; null when nothing was built.
CGenerator* CreateEffectGenerators(CGeneratorHeap& heap, const EffectRequest& request);

// The camera manager's view mode and flag the instances' view classes test.
struct SViewModeHooks {
  int32_t (*pfnViewMode)() = nullptr;
  int32_t (*pfnViewFlag)() = nullptr;
};
void SetViewModeHooks(const SViewModeHooks& hooks);
// True when a view class hides the instance in the current view mode.
bool IsHiddenByViewClass(uint8_t nViewClass);

// Where an instance parked beyond this x is never shown.
constexpr float kParkedX = 24000000.0f;

class CObserver : public CSortPoint {
public:
  enum EState : uint8_t { kFree = 0, kStarted = 1, kRunning = 2, kStopping = 3, kEnding = 4 };

  explicit CObserver(CNode* pNode);
  ~CObserver() override = default;

  int32_t GetKind() const override { return 1; }
  bool IsEnabled() const override;
  int32_t GetSortPriority() const override { return m_nPriority; }
  void PrepareConstants() override;
  void Submit() override;
  void UpdateSortPosition() override;

  bool Start(EffectRequest& request);
  void Advance(float fDt);
  void UpdateNode();
  void UpdateGenerators(float fDt);
  void CollectDead();
  void StopGenerators(int32_t nMode);
  void Kill();
  void ApplyFade(float fScale);
  void PrepareDrawAll();
  void FillDrawAll();
  bool IsProtected() const { return m_uHoldKey != 0 || m_nRequestKind == 8; }
  bool IsInUse() const { return m_eState != kFree; }
  bool IsLive() const { return m_eState != kFree && m_eState != kEnding; }

  CNode* GetNode() const { return m_pNode; }
  CGenerator* GetGenerators() const { return m_pGenerators; }
  int32_t GetGeneratorCount() const;

  CNode* const m_pNode;
  const uint8_t* m_pEffect = nullptr;
  int32_t m_nHandle = -1;
  CGenerator* m_pGenerators = nullptr;
  CGenerator* m_pMainGenerator = nullptr;
  float m_fPendingTime = 0.0f;
  float m_fRadius = 0.0f;
  float m_fNodeTime = 0.0f;
  uint32_t m_uObjectSerial = 0;
  uint32_t m_uHoldKey = 0;
  int16_t m_nUserIndex = -1;
  int16_t m_nPriority = 0;
  int16_t m_nDefinitionIndex = -1;
  EState m_eState = kFree;
  uint8_t m_nViewClass = 0;
  uint8_t m_nCullClass = 1;
  uint8_t m_nRequestKind = 5;
  uint8_t m_nPointGroup = 255;
  uint8_t m_bFollowsNode = 0;
  uint32_t m_uPassMask = 0;

private:
  void ApplyNodeConstants();
  void RestoreCommonConstants();
};

// The serial number of a request's object (0 without one), answered by the game.
void SetObjectSerialSource(uint32_t (*pfn)(const void* pObject));

}  // namespace Effector
