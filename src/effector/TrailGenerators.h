// The smoke trail an aircraft leaves behind it (kind 27): a ring of particles dropped at a fixed
// spacing along the path the node travelled, drawn as instanced quads between consecutive
// points with six sub-points each.
#pragma once
#include <cstdint>

#include "effector/EffectGenerator.h"
#include "effector/EffectHeaps.h"

namespace Effector {

// Definition fields of the trail kinds.
namespace traildef {
constexpr uint32_t kWord12 = 12, kAnimation = 32, kAnimatedA = 49, kAnimatedB = 51, kStartColour = 56,
                   kEndColour = 60, kAlphaCurve = 64, kSizeCurve = 96, kLifetime = 128, kSizeScale = 132,
                   kTimed = 136, kDuration = 140, kWord144 = 144, kSpacing = 148, kLongTrail = 156,
                   kLength = 152, kTailFade = 160, kTailFadeTime = 164;
}  // namespace traildef

// The long trail's ring entry.
struct SSmokeParticle {
  float afRandom[3];
  float x, y, z;
  float fBirth;
};
static_assert(sizeof(SSmokeParticle) == 28);

// The long trail's draw record. Pointers are host-sized, so the record is larger than its
// 32-bit form; every field is kept.
struct SAircraftSmokeRecord {
  const uint8_t* pEntry;
  float afAnimation[4];
  int32_t nWord12, nWord144;
  int32_t anZero[2];
  const float* pPoints;     // 8 floats a point
  const float* pSubPoints;  // 6 x 4 floats a point
  int32_t nSegments, nPoints, nSubdivisions, nPalette;
  uint8_t bFilled;
};

class CGeneratorAircraftSmoke : public CGenerator {
public:
  static constexpr float kMaxJump = 10000.0f;
  static constexpr int32_t kSubdivisions = 6;
  static constexpr uint32_t kPointBytes = 32 + 16 * kSubdivisions;

  explicit CGeneratorAircraftSmoke(const SGeneratorRequest& request);

  void Update(float fDt) override;
  float GetRadius() const override;
  uint32_t GetVertexBytes() const override { return static_cast<uint32_t>(m_nParticleBytes); }
  uint32_t GetDrawRecordSize() const override { return (sizeof(SAircraftSmokeRecord) + 15) & ~15u; }
  bool IsDrawable() override;
  void PrepareDraw() override { Build(this, GetHeapData(), m_pDrawRecord, m_pVertexData); }

  // The builder of the construction job.
  static void Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);

  int32_t GetCapacity() const { return m_nCapacity; }
  int32_t GetWriteIndex() const { return m_nWrite; }
  bool IsFull() const { return m_bFull != 0; }
  const zylib::Vector4& GetLastEmission() const { return m_vLastEmit; }

  zylib::Vector4 m_vLastTrail;
  zylib::Vector4 m_vLastEmit;
  zylib::Vector4 m_vMove;
  float m_fLastEmitTime = 0.0f;
  int32_t m_nCapacity = 0;
  int32_t m_nWrite = 0;
  int32_t m_nPalette = 0;
  int32_t m_nParticleBytes = 0;
  int32_t m_nSerial = 0;
  uint8_t m_bFull = 0;

private:
  void AddParticle(const zylib::Vector4& p, float fBirth);
  int32_t LiveCount() const;
};

// The engine flame (kind 18): a shared flame mesh and a row of instanced segments along it.
namespace burnerdef {
constexpr uint32_t kAnimationB = 144, kColourA = 152, kColourB = 156, kSegments = 160, kSegmentSize = 164,
                   kWidthA = 168, kWidthB = 172, kLengthIdle = 176, kLengthFull = 180, kColourAFull = 184,
                   kThrottled = 188;
}  // namespace burnerdef

struct SAfterBurnerRecord {
  float afFrames[4];
  float afAngles[2];
  float fWidthA, fWidthB;
  float afOrigin[4];  // w: the length
  float fThrottle;
  int32_t nSegments;
  float fAlpha, fSize;
  const uint8_t* pEntry;
  const float* pSegments;  // 8 floats a segment
  uint8_t bFilled;
};

class CGeneratorAfterBurner : public CGenerator {
public:
  static constexpr uint32_t kSegmentBytes = 32;

  explicit CGeneratorAfterBurner(const SGeneratorRequest& request);
  void Update(float fDt) override;
  float GetRadius() const override;
  uint32_t GetVertexBytes() const override { return kSegmentBytes * static_cast<uint32_t>(m_nSegments); }
  uint32_t GetDrawRecordSize() const override { return 144; }
  bool IsDrawable() override { return HasDrawBuffers(); }
  void PrepareDraw() override { Build(this, nullptr, m_pDrawRecord, m_pVertexData); }

  static void Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);

  float m_afFrames[4] = {};
  float m_afAngles[2] = {};
  int32_t m_nSegments = 0;
  float m_fThrottle = 1.0f;
};
static_assert(sizeof(SAfterBurnerRecord) <= 144);

// The short form of kind 27: a ring of N puffs emitted at a fixed interval and drawn along the
// smoothed direction the node travels.
struct SShortSmokeParticle {
  float afRandom[4];
  float fStamp;
};
static_assert(sizeof(SShortSmokeParticle) == 20);

struct SShortSmokeRecord {
  const uint8_t* pEntry;  // first, as in the long form's record
  float afAnimation[4];
  float afPosition[4];
  float afDirection[4];  // w: the length
  const float* pVertices;  // 8 floats a puff
  int32_t nCount;
};

class CGeneratorAircraftSmokeShort : public CGenerator {
public:
  static constexpr uint32_t kPuffBytes = 32;
  static constexpr int32_t kSerialStart = 31767;
  static constexpr float kDirectionRate = 0.4f;

  explicit CGeneratorAircraftSmokeShort(const SGeneratorRequest& request);
  void Update(float fDt) override;
  void Emit(float fAge) override;
  float GetRadius() const override;
  uint32_t GetVertexBytes() const override { return kPuffBytes * static_cast<uint32_t>(m_nCapacity); }
  uint32_t GetDrawRecordSize() const override { return 80; }
  bool IsDrawable() override;
  void PrepareDraw() override { Build(this, GetHeapData(), m_pDrawRecord, m_pVertexData); }

  static void Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);

  int32_t LiveCount() const { return m_bFull ? m_nCapacity : m_nWrite; }

  zylib::Vector4 m_vPrevious;
  zylib::Vector4 m_vDirection;
  int32_t m_nCapacity = 0;
  int32_t m_nWrite = 0;
  int32_t m_nParticleSerial = 0;
  int32_t m_nFrameSerial = kSerialStart;
  int32_t m_nLastFrame = 0;
  int32_t m_nDelayFrames = 0;
  uint8_t m_bFull = 0;
  uint8_t m_bDirection = 0;
};
static_assert(sizeof(SShortSmokeRecord) <= 80);

// The wing-tip or line vapour (kind 15): a ring of points emitted every update, two 32-byte
// records each in the record buffer (upper and lower edge), drawn as a line strip or instanced
// quads over the trail segment of its point ages.
namespace vapordef {
constexpr uint32_t kFadeNear = 16, kFadeRange = 20, kWord132 = 132, kLineMode = 140, kWobbleSpan = 144,
                   kWobblePeriod = 148, kVapourLevel = 152;
}  // namespace vapordef

struct SLineVaporRecord {
  float afHead[4];  // elapsed, 1, entry word 132, 0
  const uint8_t* pEntry;
  const SBlockRecord* pRing;
  int32_t nCount;
  int32_t nSegment;  // trail segment, -1 none
  uint32_t nTrailHalf;  // the frame half the segment was taken in
  float afAnimation[4];
  float afFade[2];
};

class CGeneratorLineVapor : public CGenerator {
public:
  static constexpr float kBreak = 100.0f;
  static constexpr int32_t kMaxPoints = 65536;

  explicit CGeneratorLineVapor(const SGeneratorRequest& request);
  void Update(float fDt) override;
  void GetEmitPosition(zylib::Vector4* pInOut) const override { *pInOut = m_vLast; }
  float GetRadius() const override { return 5000.0f; }
  uint32_t GetDrawRecordSize() const override { return (sizeof(SLineVaporRecord) + 15) & ~15u; }
  bool IsDrawable() override { return HasDrawBuffers(); }
  void UpdateFade(float fDistance) override;
  void FillDrawRecord() override;

  static void Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);

  int32_t GetPointCapacity() const { return m_nPoints; }
  int32_t GetWriteIndex() const { return m_nWrite; }
  bool IsWrapped() const { return m_bWrapped != 0; }
  // Record r of the ring (2 a point: upper, lower), 8 floats; null outside it.
  const float* GetRingRecord(int32_t nRecord) const;

  zylib::Vector4 m_vLast;
  zylib::Vector4 m_vPrevious;
  zylib::Vector4 m_vOffset;
  zylib::Vector4 m_vDrift;
  float m_fWobbleTimer = 0.0f;
  float m_fDistance = 0.0f;
  int32_t m_nPoints = 0;
  int32_t m_nWrite = 0;
  uint8_t m_bWrapped = 0;
  uint8_t m_bDriftOut = 0;

private:
  void EmitPoint();
  void WritePoint(int32_t nIndex, const zylib::Vector4& p, float fIntensity);
};

// Kind 27's three entries; the builder and draw pick the long or short form by the entry.
bool ConstructAircraftSmoke(void* pBlock, const SGeneratorRequest& request);

}  // namespace Effector
