// What is left at a point of impact or hangs in space: a timed puff of impact smoke oriented by
// the surface hit (kind 4), a one-shot two-layer sand burst (kind 5), one textured board (kind
// 19), heat shimmer in the distortion layer (kind 20) and debris pieces handed to the debris
// system, which draws them as models (kind 41).
#pragma once
#include <cstdint>

#include "effector/EffectGenerator.h"
#include "effector/EffectRandom.h"
#include "effector/ParticleRing.h"

namespace Effector {

// What the impact kinds read of a weapon effect object beyond its pose, and the online heat
// strength of an aircraft. Without the hooks a weapon has class 0 and no normal.
struct SImpactOwnerHooks {
  int32_t (*pfnArmsClass)(const void* pOwner) = nullptr;
  // Vector value by key (2: the surface normal).
  zylib::Vector4 (*pfnVectorValue)(const void* pOwner, int32_t nKey) = nullptr;
  // True with the heat value while it scales a heat blur on the owner.
  bool (*pfnHeatStrength)(const void* pOwner, float* pValue) = nullptr;
};
void SetImpactOwnerHooks(const SImpactOwnerHooks& hooks);
const SImpactOwnerHooks& GetImpactOwnerHooks();

// The surface normal the kinds orient by: the weapon effect object's normal when its arms
// class is 1 or 3, else (0, 1, 0).
zylib::Vector4 SurfaceNormalOf(const CNode* pNode);

namespace impactdef {
constexpr uint32_t kWord12 = 12, kAnimationA = 32, kRectC = 80, kAnimationB = 56, kShaderFramesA = 52,
                   kShaderFramesB = 76, kFrameCount = 88, kColour = 92, kAlpha = 100, kRotation = 132, kSize = 164,
                   kTwoLayers = 196, kSecondSize = 200, kSecondScale = 232, kAngle = 240, kDrift = 244,
                   kValue = 252, kLifetime = 256, kSizeScale = 260, kInterval = 268, kDuration = 272, kOrient = 276;
}  // namespace impactdef

struct SImpactPuff {
  float afRandom[3];
  float x, y, z, fBirth;
};
static_assert(sizeof(SImpactPuff) == 28);

struct SImpactSmokeRecord {
  float fFrames, fValue, fAngle, fWord12;
  float afAnimationA[4];
  float afAnimationB[4];
  float afRows[12];
  const uint8_t* pEntry;
  const float* pVertices;  // 16 floats a puff
  int32_t nCount;
  float fSecondSize;
};

class CGeneratorImpactSmoke : public CGenerator {
public:
  static constexpr uint32_t kVertexBytes = 64;
  explicit CGeneratorImpactSmoke(const SGeneratorRequest& request);
  void Emit(float fAge) override;
  float GetRadius() const override;
  uint32_t GetVertexBytes() const override;
  uint32_t GetDrawRecordSize() const override { return (sizeof(SImpactSmokeRecord) + 15) & ~15u; }
  bool IsDrawable() override;
  // Without the job's buffers the record is still built here, so the draw never reads stale bytes.
  void PrepareDraw() override { Build(this, GetHeapData(), m_pDrawRecord, m_pVertexData); }
  void FillDrawRecord() override;

  static void Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);

  zylib::Vector4 m_aBasis[3];
  int32_t m_nCapacity = 0;
  int32_t m_nWritten = 0;
};

namespace sanddef {
constexpr uint32_t kAnimationA = 32, kAnimationB = 56, kColourA0 = 80, kColourA1 = 84, kColourB0 = 88, kColourB1 = 92,
                   kAlphaA = 96, kAlphaB = 160, kSizeA = 192, kSizeB = 224, kScaleB = 256, kSpin = 264, kDrift = 268,
                   kWord = 276, kDuration = 280, kRadius = 288, kScaleA = 292;
}  // namespace sanddef

struct SImpactSandRecord {
  float afColourA[4];  // alpha in w
  float afColourB[4];
  float afPosition[4];  // w: the spin
  float fSizeA, fSizeB, fSeed, fWord;
  float afAnimationA[4];
  float afAnimationB[4];
  const uint8_t* pEntry;
  uint8_t bPresent;
};

class CGeneratorImpactSand : public CGenerator {
public:
  static constexpr uint32_t kPuffs = 16;
  explicit CGeneratorImpactSand(const SGeneratorRequest& request);
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return 160; }
  bool IsDrawable() override { return m_pDrawRecord != nullptr; }
  void PrepareDraw() override { Build(this, nullptr, m_pDrawRecord, nullptr); }

  static void Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);
};
static_assert(sizeof(SImpactSandRecord) <= 160);

namespace boarddef {
constexpr uint32_t kWord12 = 12, kAnimation = 32, kFramesA = 48, kFramesB = 50, kRect = 56, kByte64 = 64,
                   kStartColour = 68, kEndColour = 72, kAlpha = 76, kSize = 108, kOneShot = 140, kPeriod = 144,
                   kWidth = 148, kStyle = 152, kHeight = 156, kValue = 160, kFactor = 164, kOwnW = 168, kW = 172;
}  // namespace boarddef

struct SBoardRecord {
  float afFrames[4];
  float afColour[4];
  float afOrigin[4];
  float fWidth, fHeight, fValue, fWord12;
  float afAnimation[4];
  const uint8_t* pEntry;
};

class CGeneratorBord : public CGenerator {
public:
  explicit CGeneratorBord(const SGeneratorRequest& request);
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return 128; }
  bool IsDrawable() override { return HasDrawBuffers(); }
  void PrepareDraw() override { Build(this, nullptr, m_pDrawRecord, nullptr); }

  static void Build(CGenerator* pGenerator, void* pParticles, void* pRecord, void* pVertices);
  static void Draw(void* pRecord);

  float m_afTiles[2] = {};
  float m_afAngles[2] = {};
};
static_assert(sizeof(SBoardRecord) <= 128);

namespace heatdef {
constexpr uint32_t kWord12 = 12, kByte40 = 40, kByte41 = 41, kStrength = 52, kSize = 84, kLifetime = 116,
                   kCount = 120, kSizeScale = 124, kScale = 128, kSpread = 132, kDrift = 136, kTimed = 140,
                   kDuration = 144;
}  // namespace heatdef

struct SHeatParticle {
  float x, y, z, fBirth;
};
static_assert(sizeof(SHeatParticle) == 16);

struct SHeatBlurRecord {
  float fAnimation, fByte40, fStrength, fSeed;
  const uint8_t* pEntry;
  const float* pVertices;  // 8 floats a particle
  int32_t nCount;
};
static_assert(sizeof(SHeatBlurRecord) <= 48);

class CGeneratorHeatBlur : public CGenerator, public SParticleRing {
public:
  static constexpr uint32_t kVertexBytes = 32;
  explicit CGeneratorHeatBlur(const SGeneratorRequest& request);
  void Update(float fDt) override;
  void Emit(float fAge) override;
  float GetRadius() const override;
  uint32_t GetVertexBytes() const override;
  uint32_t GetDrawRecordSize() const override { return 48; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  SGeneratorSeed m_seed{};
  float m_fStrength = 1.0f;
};

namespace debrisdef {
constexpr uint32_t kTravel = 32, kSpeed = 64, kPitchSpread = 72, kRise = 76, kSpeedMode = 80, kOffset = 84,
                   kLength = 88, kScale = 92, kPieces = 96, kSpinRate = 100, kModel = 104, kOrient = 112;
}  // namespace debrisdef

struct SDebrisPiece {
  float afOffset[3];
  float afSpin[3];
  float fPitch, fHeading, fSpeed;
};
static_assert(sizeof(SDebrisPiece) == 36);

// Where debris generators register when they emit (the game's debris drawer installs it).
struct SDebrisSink {
  // The slot the generator got, -1 when refused.
  int32_t (*pfnAdd)(CGenerator* pGenerator) = nullptr;
  void (*pfnRemove)(int32_t nSlot) = nullptr;
};
void SetDebrisSink(const SDebrisSink& sink);

class CGeneratorDebris : public CGenerator {
public:
  static constexpr int32_t kMaxPieces = 4096;
  explicit CGeneratorDebris(const SGeneratorRequest& request);
  void Emit(float fAge) override;
  void Release() override;
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return 192; }

  const SDebrisPiece* Pieces() const { return static_cast<const SDebrisPiece*>(GetHeapData()); }

  zylib::Vector4 m_vNormal;
  int32_t m_nPieces = 0;
  int32_t m_nHandle = -1;
};

}  // namespace Effector
