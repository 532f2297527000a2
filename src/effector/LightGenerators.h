// Lights: the beam and glow of a searchlight (kind 14), a glowing point light that can rise (kind
// 28), all lights of one map-light definition drawn as one instanced batch (kind 10, with the set
// that keeps one generator per definition) and a local radial blur sprite (kind 21).
#pragma once
#include <cstdint>

#include "effector/EffectGenerator.h"

namespace Effector {

namespace searchdef {
constexpr uint32_t kStartColour = 32, kEndColour = 36, kAlpha = 40, kSize = 72, kBeamAnimation = 104, kBeamTileA = 120,
                   kBeamTileB = 122, kGlowAnimation = 128, kGlowTileA = 144, kGlowTileB = 146, kPeriod = 152,
                   kSizeScale = 156, kLength = 160, kAngle = 164, kInner = 168, kFixedAlpha = 172;
}  // namespace searchdef

struct SSearchLightRecord {
  float afPosition[4];   // w: the size
  float afColour[4];
  float afBeam[4];
  float afDirection[4];
  const uint8_t* pEntry;
  float fBeamAlpha, fGlowAlpha, fElapsed;
  float afRandom[8];
};

class CGeneratorSearchLight : public CGenerator {
public:
  explicit CGeneratorSearchLight(const SGeneratorRequest& request);
  void Update(float fDt) override;
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return (sizeof(SSearchLightRecord) + 15) & ~15u; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  zylib::Vector4 m_vDirection;
  float m_afBeam[3] = {};
  float m_afRandom[8] = {};
  uint8_t m_bBeamPart = 0;
};

namespace pointdef {
constexpr uint32_t kAnimation = 32, kTileA = 48, kTileB = 50, kStartColour = 56, kEndColour = 60, kAlpha = 64,
                   kSize = 96, kLinger = 128, kSizeScale = 132, kIntensity = 136, kRiseTime = 140, kRise = 144;
}  // namespace pointdef

struct SPointLightRecord {
  float afColour[4];
  float afPosition[4];  // w: the size
  float afAnimation[4];
  float afTiles[4];
  const uint8_t* pEntry;
};

class CGeneratorPointLight : public CGenerator {
public:
  static constexpr float kDarkLinger = 10.0f;
  static constexpr float kDarkAfter = 2.0f;
  explicit CGeneratorPointLight(const SGeneratorRequest& request);
  void UpdateFade(float fDistance) override;
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return 96; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  float m_afTiles[4] = {};
};
static_assert(sizeof(SPointLightRecord) <= 96);

namespace maplightdef {
constexpr uint32_t kAnimation = 32, kTile = 48, kStartColour = 56, kEndColour = 60, kAlpha = 64, kSize = 96,
                   kPeriod = 128, kSizeScale = 132, kValue = 136;
}  // namespace maplightdef

struct SMapLightRecord {
  float afColour[4];
  float afTiles[2];
  float fValue, fSize;
  float afAnimation[4];
  const uint8_t* pEntry;
  const SBlockRecord* pPoints;
  int32_t nCount;
};

class CGeneratorMapLightSprite : public CGenerator {
public:
  explicit CGeneratorMapLightSprite(const SGeneratorRequest& request);
  void Release() override;
  float GetRadius() const override { return 262144.0f; }
  uint32_t GetDrawRecordSize() const override { return 80; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  // Writes (x, y, z, 0) into the next point while there is room.
  void AddPoint(const zylib::Vector4& position);
  int32_t GetPointCount() const { return m_nPoints; }
  int32_t GetCapacity() const { return m_nCapacity; }

  float m_afTiles[2] = {};
  int32_t m_nCapacity = 0;
  int32_t m_nPoints = 0;
};
static_assert(sizeof(SMapLightRecord) <= 80);

// One live map-light generator per definition, so that every start of a definition adds a point
// to it; and the light count the map writes, which each new generator takes as its capacity.
class CMapLightSprightSet {
public:
  static constexpr int32_t kSlots = 20;
  virtual ~CMapLightSprightSet() = default;
  static CMapLightSprightSet& Get();

  void Clear();
  // True when a registered generator has the definition; it gets the position as a point.
  bool Find(const uint8_t* pDefinition, const zylib::Vector4& position);
  // The first free slot takes the generator and it gets its first point; with every slot taken
  // nothing is registered and it gets no point.
  void Add(CGeneratorMapLightSprite* pGenerator, const zylib::Vector4& position);
  // A released generator leaves its slot.
  void Remove(const CGeneratorMapLightSprite* pGenerator);
  void SetLightCount(int32_t n) { m_nLightCount = n; }
  int32_t GetLightCount() const { return m_nLightCount; }
  const CGeneratorMapLightSprite* GetSlot(int32_t i) const { return i >= 0 && i < kSlots ? m_apSlots[i] : nullptr; }

private:
  CGeneratorMapLightSprite* m_apSlots[kSlots] = {};
  int32_t m_nLightCount = 0;
};

// Kind 10 through the set: a start of a registered definition adds a point and builds nothing.
bool ConstructMapLightSprite(void* pBlock, const SGeneratorRequest& request);

namespace blurdef {
constexpr uint32_t kAnimation = 32, kTile = 40, kStrength = 44, kSize = 76, kLinger = 108, kSizeScale = 112,
                   kStrengthScale = 116;
}  // namespace blurdef

struct SRadialBlurRecord {
  float afPosition[4];  // w: the size
  float afAnimation[4];
  float fTile, fRotation, fStrength, fZero;
  const uint8_t* pEntry;
};
static_assert(sizeof(SRadialBlurRecord) <= 64);

class CGeneratorRadialBlur : public CGenerator {
public:
  explicit CGeneratorRadialBlur(const SGeneratorRequest& request);
  float GetRadius() const override;
  uint32_t GetDrawRecordSize() const override { return 64; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  float m_fTile = 0.0f;
  float m_fRotation = 0.0f;
};

}  // namespace Effector
