// The write state of a generator's ring of particles: its size, the next slot, and whether it has
// wrapped (StepRing advances it).
#pragma once
#include <cstdint>

namespace Effector {

struct SParticleRing {
  // Entries written so far: the whole ring once it has wrapped.
  int32_t StoredCount() const { return m_bFull ? m_nCapacity : m_nWrite; }

  int32_t m_nCapacity = 0;
  int32_t m_nWrite = 0;
  uint8_t m_bFull = 0;
};

}  // namespace Effector
