// Rain and snow around the viewer, drifting with the viewer's motion and the mission's weather
// drift (kind 22), and the branching lightning bolt built once from its seed (kind 36).
#pragma once
#include <cstdint>

#include "effector/EffectGenerator.h"

namespace Effector {

// The weather's record (host-sized pointer).
struct SWeatherRecord {
  float afColour[4];
  float afOffsets[4];   // w: elapsed
  float afAnchor[4];    // w: entry int 60
  float afVelocity[4];  // w: entry byte 48
  const uint8_t* pEntry;
  int32_t nCount;
  int32_t nViewInside;
};

class CGeneratorWeather : public CGenerator {
public:
  static constexpr int32_t kMaxParticles = 10000;
  static constexpr float kOffsetLimit = 128000.0f;

  explicit CGeneratorWeather(const SGeneratorRequest& request);
  float GetRadius() const override { return 5000.0f; }
  uint32_t GetDrawRecordSize() const override { return (sizeof(SWeatherRecord) + 15) & ~15u; }
  void Update(float fDt) override;
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  float m_afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  zylib::Vector4 m_vAnchor;
  float m_afVelocity[3] = {};
  float m_afOffsets[3] = {};
  float m_fIntensity = 1.0f;
  uint8_t m_bOverride = 0;
};

// One bolt segment in the generator's heap block.
struct SThunderSegment {
  float afRandom[4];
  float afStart[3];
  float afEnd[3];
  float fStartWidth;
  float fEndWidth;
};
static_assert(sizeof(SThunderSegment) == 48);

// The thunder's record (host-sized pointers).
struct SThunderRecord {
  float afColour[4];
  float afAnimation[4];
  const uint8_t* pEntry;
  const float* pVertices;
  int32_t nSegments;
};

class CGeneratorThunder : public CGenerator {
public:
  static constexpr int32_t kMaxSteps = 1000;
  static constexpr int32_t kMaxBranches = 100;
  // (2N + 100) segments of 48 bytes must fit a drawable heap block.
  static constexpr int32_t kMaxSegmentCount = ((16383 / 48) - 100) / 2;

  explicit CGeneratorThunder(const SGeneratorRequest& request);
  float GetRadius() const override { return 5000.0f; }
  uint32_t GetVertexBytes() const override { return static_cast<uint32_t>(m_nSegments) * 48u; }
  uint32_t GetDrawRecordSize() const override { return (sizeof(SThunderRecord) + 15) & ~15u; }
  void PrepareDraw() override;
  static void Draw(void* pRecord);

  zylib::Vector4 m_vTarget;
  zylib::Vector4 m_vStart;
  float m_fStep = 0.0f;
  int32_t m_nCapacity = 0;
  int32_t m_nSegments = 0;
  int32_t m_nBranches = 0;

private:
  bool GrowMain();
  void GrowBranch(const zylib::Vector4& p, float x);
  zylib::Vector4 NextPoint(const zylib::Vector4& p);
  void AddSegment(const zylib::Vector4& a, const zylib::Vector4& b, float fWidth);
};

}  // namespace Effector
