// Gunfire: a stream of tracer shots fired at a fixed rate that fly straight and drop (kind 34),
// one tracer riding with the firing object's pose (kind 11) and the two-layer burst of an
// anti-aircraft shell drawn as instanced puffs (kind 8).
#pragma once
#include <cstdint>

#include "effector/EffectGenerator.h"

namespace Effector {

namespace gundef {
constexpr uint32_t kAnimationA = 32, kFramesA = 48, kShaderFramesA = 52, kColour = 56, kAnimationB = 60,
                   kFramesB = 76, kShaderFramesB = 80, kRecordColour = 84, kShape0 = 88, kShapeRandom = 92,
                   kShape2 = 96, kMuzzleOffset = 100, kSpread = 104, kInterval = 108, kFiringTime = 112,
                   kSpin = 116;
}  // namespace gundef

// One tracer shot in the generator's heap block.
struct STracerShot {
  float afRows[9];
  float afStart[3];
  float afDirection[3];
  float fStamp;
  float fDrop;
  float fDropSpeed;
};
static_assert(sizeof(STracerShot) == 72);

// The stream's draw record (host-sized pointers; every field kept).
struct SFullAutoRecord {
  float afColour[4];
  const uint8_t* pEntry;
  float fElapsed;
  float afFrames[8];
  int32_t nShots;
  const float* pShots;  // 12 floats a shot: position, then the three rows
  float fSpin;
};

class CGeneratorFullAutoBullet : public CGenerator {
public:
  static constexpr float kLoopSpeed = 1600.0f;
  static constexpr float kDefaultFiringTime = 3.0f;
  static constexpr float kStoppedInterval = 1000.0f;
  static constexpr uint32_t kShotVertexBytes = 48;

  explicit CGeneratorFullAutoBullet(const SGeneratorRequest& request);

  void Update(float fDt) override;
  void Emit(float fAge) override;
  float GetRadius() const override { return 500000.0f; }
  uint32_t GetVertexBytes() const override { return kShotVertexBytes * static_cast<uint32_t>(LiveCount()); }
  uint32_t GetDrawRecordSize() const override { return (sizeof(SFullAutoRecord) + 15) & ~15u; }
  bool IsDrawable() override;
  void PrepareDraw() override { Build(this, GetHeapData(), m_pDrawRecord, m_pVertexData); }

  static void Build(CGenerator* pGenerator, void* pShots, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);
  // The global spread switch (on at start): adds the random muzzle offset.
  static void SetSpreadSwitch(bool bOn);

  int32_t LiveCount() const { return m_bFull ? m_nCapacity : m_nWritten; }
  zylib::Vector4 ShotPosition(const STracerShot& s) const;

  float m_afFrames[8] = {};
  int32_t m_nCapacity = 0;
  int32_t m_nWritten = 0;
  float m_fSpeed = 0.0f;
  uint8_t m_bLoop = 0;
  uint8_t m_bFull = 0;
  float m_fFiringTime = 0.0f;
};

bool ConstructFullAutoBullet(void* pBlock, const SGeneratorRequest& request);

// The tracer's draw record (host-sized pointer; every field kept).
struct SBulletRecord {
  float afColour[4];
  float afOrigin[4];  // w: entry float 96
  float afRows[12];
  float afWords[4];   // entry floats 88 and 92, elapsed, 0
  float afFrames[4];
  const uint8_t* pEntry;
  uint8_t bPresent;
};

class CGeneratorBullet : public CGenerator {
public:
  explicit CGeneratorBullet(const SGeneratorRequest& request);
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return 128; }
  bool IsDrawable() override { return HasDrawBuffers(); }
  void CaptureOwnerState() override;
  void PrepareDraw() override { Build(this, nullptr, m_pDrawRecord, nullptr); }

  static void Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);

  float m_afFrames[4] = {};
  zylib::Vector4 m_aRows[3];
};

namespace flakdef {
constexpr uint32_t kScale = 12, kOuterFrom = 80, kOuterTo = 84, kInnerFrom = 88, kInnerTo = 92, kOuterValue = 96,
                   kOuterSize = 128, kInnerAlpha = 160, kInnerSize = 192, kOuterTime = 224, kOuterScale = 228,
                   kInnerTime = 232, kInnerScale = 236, kExpansion = 240, kDensity = 244;
}  // namespace flakdef

// The flak burst's draw record.
struct SFlakRecord {
  float afOrigin[4];  // w: the outer puff size
  float fInnerRadius, fOuterRadius, fSeed, fScale;
  float afInner[4];
  float afOuter[4];
  const uint8_t* pEntry;
  float fElapsed, fExpansion, fInnerSize, fOuterSize;
  float afZero[8];
  float fSeed2;
  int32_t nPuffs;
};
static_assert(sizeof(SFlakRecord) <= 128);

class CGeneratorFlakGun : public CGenerator {
public:
  static constexpr int32_t kMaxPuffs = 100000;

  explicit CGeneratorFlakGun(const SGeneratorRequest& request);
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return 128; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);
  // The global flak scale (1 at start).
  static void SetFlakScale(float f);

  float m_fInnerRadius = 0.0f;
  float m_fOuterRadius = 0.0f;
};

}  // namespace Effector
