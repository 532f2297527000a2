// The effect library's random source: one linear congruential generator shared by the whole
// library and an 80 x 80 table of values that gives every world position a stable value.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace Effector {

// A generator's own sequence: fixed-seed flag and a seed that holds a whole number 0..9999.
struct SGeneratorSeed {
  int32_t nFixed;
  float fSeed;
};

class EffectRandom {
public:
  static constexpr int32_t kGrid = 80;
  static constexpr int32_t kTableSize = kGrid * kGrid;
  static constexpr uint32_t kInitialSeed = 0xBBB3FB00u;
  static constexpr uint32_t kTableEndSeed = 25628u;
  static constexpr float kHalfPi = 1.5707964f;

  // The library's instance (set-up places it; until then a static one).
  static EffectRandom& Get();

  void Init();
  float Next();
  int32_t NextSeedValue();
  float NextRightAngle();
  int32_t NextInt(int32_t n);
  float PositionValue(float x, float z) const;
  float PositionRightAngle(float x, float z) const;
  void PushSeed(uint32_t uSeed);
  void PopSeed() { m_uSeed = m_uSavedSeed; }
  float NextForGenerator(SGeneratorSeed* pSeed);
  float RightAngleForGenerator(SGeneratorSeed* pSeed);

  uint32_t GetSeed() const { return m_uSeed; }
  uint32_t GetSavedSeed() const { return m_uSavedSeed; }
  void SetSeed(uint32_t uSeed) { m_uSeed = uSeed; }
  float GetTableValue(int32_t i) const { return i >= 0 && i < kTableSize ? m_afTable[i] : 0.0f; }
  const zylib::Vector4& GetBasis(int32_t i) const { return m_basis[i]; }

  static uint32_t Step(uint32_t s) { return s * 1103515245u + 12345u; }
  static uint32_t Output(uint32_t s) { return (s >> 16) & 0x7FFFu; }

private:
  zylib::Vector4 m_basis[3] = {};
  float m_afTable[kTableSize] = {};
  uint32_t m_uSavedSeed = 0;
  uint32_t m_uSeed = 0;
};
static_assert(sizeof(EffectRandom) == 25664);

// The plain random object with its own seed (the same step); answers the 15-bit output.
struct SPlainRandom {
  uint32_t uSeed = 0;
  int32_t Next() {
    uSeed = EffectRandom::Step(uSeed);
    return static_cast<int32_t>(EffectRandom::Output(uSeed));
  }
};

}  // namespace Effector
