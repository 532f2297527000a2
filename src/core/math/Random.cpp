/*
 * Steps two separate linear congruential sequences, each returning 15 bits of its state.
 * RandomGenerator objects keep their own seeds, while the global functions run the same Step on
 * one packed atomic word. Seeding mixes the argument three times and stores the result as both
 * initial and current seed. CrtRand has its own state, so neither sequence disturbs the other.
 */
#include "core/math/Random.h"

#include <atomic>

namespace ORV {
namespace {

constexpr float kInv32767 = 3.0518509e-05f;

// Unsigned arithmetic makes the overflow wrap instead of being undefined. All 32 bits carry on as
// the seed: seed 1 becomes 1103527590 and returns 16838.
inline int32_t Step(int32_t* seed) {
  const uint32_t next = static_cast<uint32_t>(*seed) * 1103515245u + 12345u;
  *seed = static_cast<int32_t>(next);
  return (*seed >> 16) & 0x7FFF;
}

// The global generator: initial seed in the high half, current seed in the low half.
std::atomic<uint64_t> g_random{(uint64_t{10953} << 32) | 10953u};

uint64_t Pack(int32_t initial, int32_t current) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(initial)) << 32) | static_cast<uint32_t>(current);
}
std::atomic<uint32_t> g_crtState{1};

}  // namespace

int32_t RandomGenerator::NextInt() { return Step(&m_iSeed); }

float RandomGenerator::NextUnit() { return static_cast<float>(NextInt()) * kInv32767; }

float RandomGenerator::NextSigned() { return static_cast<float>(NextInt()) * kInv32767 * 2.0f - 1.0f; }

int32_t RandomGenerator::Seed(int32_t seed) {
  // The stored seed is the mixed value, from 0 to 32767, not the argument. Seed 0 stays 0, as
  // 12345 >> 16 is 0.
  const int32_t s = MixSeed(MixSeed(MixSeed(seed)));
  m_iInitialSeed = s;
  m_iSeed = s;
  return s;
}

int32_t MixSeed(int32_t x) {
  const uint32_t v = 12345u - static_cast<uint32_t>(x) * 1043968403u;
  return (static_cast<int32_t>(v) >> 16) & 0x7FFF;
}

int32_t RandomInt() {
  uint64_t cur = g_random.load(std::memory_order_relaxed);
  int32_t seed;
  int32_t result;
  // A failed exchange reloads cur, so the step is redone from the latest seed, and the initial
  // seed in the high half is carried over unchanged.
  do {
    seed = static_cast<int32_t>(static_cast<uint32_t>(cur));
    result = Step(&seed);
  } while (!g_random.compare_exchange_weak(cur, Pack(static_cast<int32_t>(cur >> 32), seed),
                                          std::memory_order_relaxed));
  return result;
}
float RandomUnit() { return static_cast<float>(RandomInt()) * kInv32767; }
float RandomSigned() { return static_cast<float>(RandomInt()) * kInv32767 * 2.0f - 1.0f; }
int32_t RandomSeed(int32_t seed) {
  const int32_t s = MixSeed(MixSeed(MixSeed(seed)));
  g_random.store(Pack(s, s), std::memory_order_relaxed);
  return s;
}
int32_t GetRandomInitialSeed() { return static_cast<int32_t>(g_random.load(std::memory_order_relaxed) >> 32); }
int32_t GetRandomSeed() {
  return static_cast<int32_t>(static_cast<uint32_t>(g_random.load(std::memory_order_relaxed)));
}

int32_t CrtRand() {
  // One shared state; the update is a compare-and-swap so concurrent callers never tear it.
  uint32_t cur = g_crtState.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    // From state 1 this gives 2745024, so the first result is 41.
    next = cur * 214013u + 2531011u;
  } while (!g_crtState.compare_exchange_weak(cur, next, std::memory_order_relaxed));
  return static_cast<int32_t>((next >> 16) & 0x7FFF);
}

void CrtSeed(uint32_t seed) { g_crtState.store(seed, std::memory_order_relaxed); }

}  // namespace ORV
