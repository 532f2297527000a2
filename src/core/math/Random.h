// Random numbers.
//
// Two generators live here:
// - the game's own generator (RandomGenerator and the global Random* functions): step
//   current * 1103515245 + 12345, result bits 16 to 30;
// - CrtRand/CrtSeed: the sequence that code written against the 32-bit Windows C library's rand
//   relies on (multiply 214013, add 2531011, bits 16 to 30, seed 1 at start). Use it wherever
//   that range or sequence matters; never the host C library's rand.
#pragma once

#include <cstdint>

namespace ORV {

class RandomGenerator {
 public:
  RandomGenerator() : m_iInitialSeed(10953), m_iSeed(10953) {}

  int32_t NextInt();       // 0 to 32767
  float NextUnit();        // [0, 1]
  float NextSigned();      // [-1, 1]
  int32_t Seed(int32_t seed);
  // Sets the current state as is (no mixing).
  void SetState(int32_t state) { m_iSeed = state; }

  int32_t GetInitialSeed() const { return m_iInitialSeed; }
  int32_t GetSeed() const { return m_iSeed; }

 private:
  int32_t m_iInitialSeed;
  int32_t m_iSeed;
};

// ((12345 - x * 1043968403) >> 16) & 0x7FFF, 32-bit wrapping.
int32_t MixSeed(int32_t x);

// The global game generator (both words 10953 at program start). Its two words are one atomic
// value, so callers on several threads each get a distinct step of the one sequence.
int32_t RandomInt();
float RandomUnit();
float RandomSigned();
int32_t RandomSeed(int32_t seed);
// The global generator's initial seed (written only by RandomSeed) and current seed.
int32_t GetRandomInitialSeed();
int32_t GetRandomSeed();

// Sequence of the 32-bit Windows C library: CrtRand gives 0 to 32767; the state is per process.
int32_t CrtRand();
void CrtSeed(uint32_t seed);

}  // namespace ORV
