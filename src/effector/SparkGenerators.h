// Bursts of sparks (kind 7), an expanding spinning sphere (kind 26), the mark strip behind a
// moving vehicle (kind 17) and the visible rounds of a gun that keeps its own bullet table
// (kind 12).
#pragma once
#include <cstdint>

#include "effector/EffectGenerator.h"

namespace Effector {

namespace sparkdef {
constexpr uint32_t kAnimationA = 32, kAnimationB = 56, kColourFrom = 80, kColourTo = 84, kAlpha = 88,
                   kUpCurve = 120, kSizeCurve = 152, kSecondBlock = 184, kSpinCurve = 188, kScale = 12,
                   kSpinScale = 220, kAngleB = 224, kAngle = 228, kSpread = 232, kWordD = 240, kLifetime = 244,
                   kParticles = 248, kInterval = 252, kDuration = 256, kStyle = 260, kSizeA = 264, kSizeB = 268,
                   kQuads = 272, kWordF = 276, kMode = 280;
}  // namespace sparkdef

// One burst in the generator's heap block: the rotation rows' x, then y, then z components.
struct SSparkBurst {
  float afRows[9];
  float afBirth[3];
  float fBirthTime;
  float fRandom;  // 0..1000
};
static_assert(sizeof(SSparkBurst) == 56);

// The record's head (host-sized pointers), followed by one 48-float block per live burst.
struct SSparkHead {
  const uint8_t* pEntry;
  int32_t nBursts;
  float* pBlocks;
};
constexpr uint32_t kSparkHeadBytes = (sizeof(SSparkHead) + 15) & ~15u;
constexpr uint32_t kSparkBlockFloats = 48;

class CGeneratorSpark : public CGenerator {
public:
  static constexpr int32_t kMaxBursts = 16383 / 56;

  explicit CGeneratorSpark(const SGeneratorRequest& request);
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override {
    return static_cast<uint32_t>(LiveCount()) * kSparkBlockFloats * 4 + kSparkHeadBytes;
  }
  void Update(float fDt) override;
  void Emit(float fAge) override;
  bool IsDrawable() override { return HasDrawBuffers(); }
  void PrepareDraw() override { Build(this, GetHeapData(), m_pDrawRecord, nullptr); }

  static void Build(CGenerator* pGenerator, void* pBursts, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);

  int32_t LiveCount() const { return m_bWrapped ? m_nCapacity : m_nBursts; }
  // Takes the contact direction of modes 2 and 3; true when it has one.
  bool TakeContact();

  zylib::Vector4 m_vContact;
  zylib::Vector4 m_vLaunch;
  int32_t m_nCapacity = 0;
  int32_t m_nBursts = 0;
  int32_t m_nMode = 0;
  uint8_t m_bWrapped = 0;
  uint8_t m_bContactReady = 0;
};

// The sphere's record.
struct SSphereRecord {
  float afColour[4];
  float afPosition[4];  // w: the size
  float afSpin[4];      // spin angle, entry float 12
  float afTiles[4];     // tile, rotation, tile, rotation
  float afAnimation[4];
  const uint8_t* pEntry;
};

class CGeneratorSphere : public CGenerator {
public:
  explicit CGeneratorSphere(const SGeneratorRequest& request);
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return 112; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  float m_afTiles[4] = {};
  float m_fStartAngle = 0.0f;
};

// The track's record.
struct STrackRecord {
  float afRectA[4];
  float afFramesA[4];
  float afRectB[4];
  float afFramesB[4];
  float afTiles[4];
  float afColour[4];
  float afPosition[4];
  const uint8_t* pEntry;
};

class CGeneratorTrack : public CGenerator {
public:
  explicit CGeneratorTrack(const SGeneratorRequest& request);
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return (sizeof(STrackRecord) + 15) & ~15u; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  float m_afTiles[4] = {};
};

// The bullet rounds' record.
struct SLivelyBulletRecord {
  float afTime[4];   // elapsed, bullet life, kind value, 0
  float afWords[4];  // entry float 64, entry int 68
  float afRectsA[8];
  float afRectsB[8];
  const uint8_t* pEntry;
  const SBlockRecord* pBullets;
  int32_t nBullets;
};

class CGeneratorLivelyBullet : public CGenerator {
public:
  static constexpr int32_t kMaxBullets = 16384;

  explicit CGeneratorLivelyBullet(const SGeneratorRequest& request);
  float GetRadius() const override { return 5000.0f; }
  uint32_t GetDrawRecordSize() const override { return (sizeof(SLivelyBulletRecord) + 15) & ~15u; }
  void Emit(float fAge) override;
  bool IsDrawable() override { return HasDrawBuffers(); }
  void PrepareDraw() override { Build(this, nullptr, m_pDrawRecord, nullptr); }

  static void Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);

  int32_t m_nCount = 0;
  int32_t m_nKindValue = 2;
  int32_t m_nNext = 0;
  float m_fBulletLife = 0.0f;
  uint8_t m_bGun = 0;
};

}  // namespace Effector
