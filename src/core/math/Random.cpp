#include "core/math/Random.h"

#include <atomic>

namespace ORV {
namespace {

constexpr float kInv32767 = 3.0518509e-05f;

inline int32_t Step(int32_t* seed) {
  const uint32_t next = static_cast<uint32_t>(*seed) * 1103515245u + 12345u;
  *seed = static_cast<int32_t>(next);
  return (*seed >> 16) & 0x7FFF;
}

RandomGenerator g_random;
std::atomic<uint32_t> g_crtState{1};

}  // namespace

int32_t RandomGenerator::NextInt() { return Step(&m_iSeed); }

float RandomGenerator::NextUnit() { return static_cast<float>(NextInt()) * kInv32767; }

float RandomGenerator::NextSigned() { return static_cast<float>(NextInt()) * kInv32767 * 2.0f - 1.0f; }

int32_t RandomGenerator::Seed(int32_t seed) {
  const int32_t s = MixSeed(MixSeed(MixSeed(seed)));
  m_iInitialSeed = s;
  m_iSeed = s;
  return s;
}

int32_t MixSeed(int32_t x) {
  const uint32_t v = 12345u - static_cast<uint32_t>(x) * 1043968403u;
  return (static_cast<int32_t>(v) >> 16) & 0x7FFF;
}

RandomGenerator& GlobalRandom() { return g_random; }
int32_t RandomInt() { return g_random.NextInt(); }
float RandomUnit() { return g_random.NextUnit(); }
float RandomSigned() { return g_random.NextSigned(); }
int32_t RandomSeed(int32_t seed) { return g_random.Seed(seed); }

int32_t CrtRand() {
  // One shared state; the update is a compare-and-swap so concurrent callers never tear it.
  uint32_t cur = g_crtState.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = cur * 214013u + 2531011u;
  } while (!g_crtState.compare_exchange_weak(cur, next, std::memory_order_relaxed));
  return static_cast<int32_t>((next >> 16) & 0x7FFF);
}

void CrtSeed(uint32_t seed) { g_crtState.store(seed, std::memory_order_relaxed); }

}  // namespace ORV
