// Light and short bright events: timed bursts of crossed flare sprites (kind 3), flashes that sink
// or rise (kind 13), a steady glowing sprite (kind 9), rising fireworks sparks (kind 24), the
// sweep of a radar cone (kind 33) and a light shaft (kind 23).
#pragma once
#include <cstdint>

#include "effector/EffectGenerator.h"
#include "effector/EffectRandom.h"
#include "effector/ParticleRing.h"

namespace Effector {

namespace flaredef {
constexpr uint32_t kAnimationA = 32, kFrames = 48, kAnimationB = 56, kFramesB = 72, kFramesC = 74, kColourA = 80,
                   kColourB = 84, kAlpha = 96, kSize = 128, kLifetime = 160, kCount = 164, kSizeAdd = 168,
                   kInterval = 176, kRoll = 180, kDrift = 184, kDriftGrowth = 188, kPlanes = 196;
}  // namespace flaredef

struct SFlareParticle {
  float x, y, z, fBirth, fRoll, fRandom;
};
static_assert(sizeof(SFlareParticle) == 24);

// Host-sized pointers; every field kept.
struct SFlareRecord {
  float fFrame, fAngle, fDrift, fElapsed;
  float afAnimationA[4];
  float afAnimationB[4];
  float afFrames[4];
  const uint8_t* pEntry;
  const float* pVertices;  // 8 floats a particle and plane
  int32_t nCount;
};

class CGeneratorFlare : public CGenerator, public SParticleRing {
public:
  static constexpr uint32_t kVertexBytes = 32;
  explicit CGeneratorFlare(const SGeneratorRequest& request);
  void Emit(float fAge) override;
  float GetRadius() const override;
  uint32_t GetVertexBytes() const override;
  uint32_t GetDrawRecordSize() const override { return (sizeof(SFlareRecord) + 15) & ~15u; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  int32_t LiveCount() const;

  float m_fFrame = 0.0f;
  float m_fAngle = 0.0f;
  float m_afFrames[2] = {};
};

namespace flashdef {
constexpr uint32_t kWord12 = 12, kAnimation = 32, kStartColour = 56, kEndColour = 60, kAlpha = 64, kSize = 96,
                   kLifetime = 128, kSizeScale = 132, kSpread = 136, kInterval = 148, kDuration = 152, kSink = 156;
}  // namespace flashdef

struct SFlashParticle {
  float afRandom[4];
  float x, y, z, fBirth;
};
static_assert(sizeof(SFlashParticle) == 32);

struct SFlashRecord {
  float afAnimation[4];
  float fWord12;
  const uint8_t* pEntry;
  const float* pVertices;  // 12 floats a particle
  int32_t nCount;
};

class CGeneratorFlash : public CGenerator, public SParticleRing {
public:
  static constexpr uint32_t kVertexBytes = 48;
  explicit CGeneratorFlash(const SGeneratorRequest& request);
  void Emit(float fAge) override;
  float GetRadius() const override;
  uint32_t GetVertexBytes() const override;
  uint32_t GetDrawRecordSize() const override { return 48; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  SGeneratorSeed m_seed{};
  int32_t m_nSerial = 0;
};
static_assert(sizeof(SFlashRecord) <= 48);

namespace spritedef {
constexpr uint32_t kAnimation = 32, kFramesA = 48, kFramesB = 50, kStartColour = 56, kEndColour = 60, kAlpha = 64,
                   kSize = 96, kLifetime = 128, kSizeScale = 132;
}  // namespace spritedef

struct SLightSpriteRecord {
  float afFrames[4];  // tiles A and B, quarter turns A and B
  float afColour[4];
  float afPosition[4];  // w: the size
  float afAnimation[4];
  const uint8_t* pEntry;
};

class CGeneratorLightSprite : public CGenerator {
public:
  explicit CGeneratorLightSprite(const SGeneratorRequest& request);
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return 112; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  float m_afTiles[2] = {};
  float m_afAngles[2] = {};
};
static_assert(sizeof(SLightSpriteRecord) <= 112);

namespace fireworkdef {
constexpr uint32_t kAnimation = 32, kStartColour = 56, kEndColour = 60, kAlpha = 64, kValueA = 96, kValueB = 128,
                   kScaleB = 160, kTurn = 168, kDrift = 172, kLifetime = 184, kRepeat = 188, kScaleA = 192,
                   kRise = 196, kDuration = 200, kInterval = 204, kStyle = 212;
}  // namespace fireworkdef

struct SFireworksParticle {
  float x, y, z;
  float afRandom[3];
  float fBirth;
};
static_assert(sizeof(SFireworksParticle) == 28);

struct SFireworksRecord {
  float afAnimation[4];
  float fTurn, fCurve, afZero[2];
  const uint8_t* pEntry;
  const float* pVertices;  // 12 floats a particle
  int32_t nCount;          // live particles x entry int 188
  int32_t nParticles;
};

class CGeneratorFireworks : public CGenerator, public SParticleRing {
public:
  static constexpr uint32_t kVertexBytes = 48;
  static constexpr int32_t kMaxRepeat = 64;
  explicit CGeneratorFireworks(const SGeneratorRequest& request);
  void Emit(float fAge) override;
  float GetRadius() const override;
  uint32_t GetVertexBytes() const override;
  uint32_t GetDrawRecordSize() const override { return (sizeof(SFireworksRecord) + 15) & ~15u; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);
};

namespace conedef {
constexpr uint32_t kSectors = 32, kSweep = 104, kAnimation = 116, kFramesA = 132, kFramesB = 134;
}  // namespace conedef

struct SConeRadarRecord {
  float afPosition[4];  // w: the range
  float afWidths[4];    // horizontal, vertical (x 1.4 x 0.5), sweep angle, sectors
  float afRows[12];
  float afFrames[4];
  float afAnimation[4];
  float fDistanceFade;
  const uint8_t* pEntry;
  const float* pSectors;  // 4 floats a sector
  uint8_t bPresent;
};

class CGeneratorConeRadar : public CGenerator {
public:
  static constexpr int32_t kSectorCount = 36;
  static constexpr float kDefaultSize = 250.0f;
  explicit CGeneratorConeRadar(const SGeneratorRequest& request);
  void Update(float fDt) override;
  float GetRadius() const override { return 5000.0f; }
  uint32_t GetVertexBytes() const override { return 16 * kSectorCount; }
  uint32_t GetDrawRecordSize() const override { return (sizeof(SConeRadarRecord) + 15) & ~15u; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  zylib::Vector4 m_aRows[3];
  float m_fWidth = kDefaultSize;
  float m_fHeight = kDefaultSize;
  float m_fRange = kDefaultSize;
  float m_afFrames[2] = {};
};

namespace shaftdef {
constexpr uint32_t kFrames = 48, kWordA = 56, kWordB = 60;
}  // namespace shaftdef

struct SLightShaftRecord {
  float afColour[4];
  int32_t nWordA, nWordB;
  float fLength;
  float afDirection[4];
  float fFrame, fAngle;
  const uint8_t* pEntry;
  const SBlockRecord* pPoints;
  int32_t nCount;
};

class CGeneratorLightShaft : public CGenerator {
public:
  static constexpr int32_t kPoints = 100;
  explicit CGeneratorLightShaft(const SGeneratorRequest& request);
  float GetRadius() const override { return 5000.0f; }
  uint32_t GetDrawRecordSize() const override { return (sizeof(SLightShaftRecord) + 15) & ~15u; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  float m_fFrame = 0.0f;
  float m_fAngle = 0.0f;
};

// What the cone kinds read of the cone object (object kind 35) their node follows. Without the
// hooks no object gives a shape.
constexpr int32_t kObjectKindCone = 35;
struct SConeObjectHooks {
  // Horizontal and vertical widths and the range of a radar cone; false when it gives none.
  bool (*pfnConeShape)(const void* pOwner, float* pWidth, float* pHeight, float* pRange) = nullptr;
  // The cone's rotation rows.
  bool (*pfnConeRows)(const void* pOwner, zylib::Vector4 aRows[3]) = nullptr;
  // A searchlight's beam locator (rotation rows and origin in row 3) and its three beam values
  // (outer, inner, length); false when the object has no beam part.
  bool (*pfnBeamPart)(const void* pOwner, zylib::Matrix44* pLocator) = nullptr;
  bool (*pfnBeamValues)(const void* pOwner, float afValues[3]) = nullptr;
};
void SetConeObjectHooks(const SConeObjectHooks& hooks);
const SConeObjectHooks& GetConeObjectHooks();

void RegisterFlashGenerators();

}  // namespace Effector
