/*
 * Steps one shared linear congruential seed to make values from 0 up to but below 1, and looks up
 * a fixed table by world position. Init must run before the lookups, which read 0 until the table
 * is filled. The two fixed-seed paths share a single saved slot, so one must not run inside the
 * other.
 */
#include "effector/EffectRandom.h"

#include <cmath>

namespace Effector {

EffectRandom& EffectRandom::Get() {
  static EffectRandom s_random;
  return s_random;
}

void EffectRandom::Init() {
  for (zylib::Vector4& r : m_basis) r = {0, 0, 0, 0};
  m_uSavedSeed = kTableEndSeed;
  m_uSeed = kInitialSeed;
  for (float& f : m_afTable) f = Next();
  m_uSeed = m_uSavedSeed;
  m_basis[0] = {1, 0, 0, 0};
  m_basis[1] = {0, 1, 0, 0};
  m_basis[2] = {0, 0, 1, 0};
}

float EffectRandom::Next() {
  m_uSeed = Step(m_uSeed);
  return static_cast<float>(Output(m_uSeed)) / 32768.0f;
}

int32_t EffectRandom::NextSeedValue() { return static_cast<int32_t>(Next() * 10000.0f); }

float EffectRandom::NextRightAngle() { return std::floor(Next() * 4.0f) * kHalfPi; }

int32_t EffectRandom::NextInt(int32_t n) { return static_cast<int32_t>(std::floor(Next() * static_cast<float>(n))); }

namespace {

// Cell of a coordinate in the 131072-unit span; -1 when it is not a number.
int32_t Cell(float v) {
  // Position 0 shifts to 65536 and lands in cell 40 of 80; positions past the span wrap round.
  const float f = std::fabs(std::fmod(v + 65536.0f, 131072.0f));
  if (!(f < 131072.0f)) return -1;
  return static_cast<int32_t>(f / 1638.4f);
}

}  // namespace

float EffectRandom::PositionValue(float x, float z) const {
  const int32_t i = Cell(x), j = Cell(z);
  if (i < 0 || j < 0) return 0.0f;
  const int32_t n = i * kGrid + j;
  return n > kTableSize - 1 ? 0.0f : m_afTable[n];
}

float EffectRandom::PositionRightAngle(float x, float z) const {
  return std::floor(PositionValue(x, z) * 4.0f) * kHalfPi;
}

void EffectRandom::PushSeed(uint32_t uSeed) {
  // What is saved is the next 15-bit output, not the seed itself, so PopSeed resumes from a
  // different point.
  m_uSavedSeed = Output(Step(m_uSeed));
  m_uSeed = uSeed;
}

float EffectRandom::NextForGenerator(SGeneratorSeed* p) {
  if (p->nFixed != 1) return Next();
  m_uSavedSeed = Output(Step(m_uSeed));
  float fSeed = p->fSeed;
  // A seed that is not a number or is out of range becomes 0, since casting it would be undefined.
  if (!(fSeed >= 0.0f && fSeed < 4294967296.0f)) fSeed = 0.0f;
  const uint32_t a = Step(static_cast<uint32_t>(fSeed));
  p->fSeed = static_cast<float>(static_cast<int32_t>(static_cast<float>(Output(Step(a))) / 32768.0f * 10000.0f));
  m_uSeed = m_uSavedSeed;
  return static_cast<float>(Output(a)) / 32768.0f;
}

float EffectRandom::RightAngleForGenerator(SGeneratorSeed* p) {
  return std::floor(NextForGenerator(p) * 4.0f) * kHalfPi;
}

}  // namespace Effector
