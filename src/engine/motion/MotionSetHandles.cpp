/*
 * Packs a slot number and a generation into one 32-bit value and maps it back to a motion set
 * through a fixed table. Register takes the first free slot, while Resolve and Unregister go
 * through Find. Releasing a slot moves its generation on, so handles given out earlier stop
 * matching.
 */
#include "engine/motion/MotionSetHandles.h"

namespace ORV {

namespace {

// Bits 0-7: slot + 1; bits 8-31: the slot's generation, so a released handle stays dead.
struct Slot {
  MotionSet* pSet = nullptr;
  uint32_t uGeneration = 1;
};

Slot g_aSlots[MotionSetHandles::kCapacity];
uint32_t g_uCount = 0;

Slot* Find(uint32_t uHandle) {
  // A low byte of 0 wraps to 0xFFFFFFFF and fails the range check. Handle 0x103 gives slot 2,
  // generation 1.
  const uint32_t i = (uHandle & 0xFFu) - 1u;
  if (uHandle == MotionSetHandles::kNone || i >= MotionSetHandles::kCapacity) return nullptr;
  Slot& s = g_aSlots[i];
  return s.pSet && s.uGeneration == (uHandle >> 8) ? &s : nullptr;
}

}  // namespace

uint32_t MotionSetHandles::Register(MotionSet* pSet) {
  if (!pSet) return kNone;
  for (uint32_t i = 0; i < kCapacity; ++i) {
    Slot& s = g_aSlots[i];
    if (s.pSet) continue;
    s.pSet = pSet;
    ++g_uCount;
    return (s.uGeneration << 8) | (i + 1u);
  }
  return kNone;
}

void MotionSetHandles::Unregister(uint32_t uHandle) {
  Slot* s = Find(uHandle);
  if (!s) return;
  s->pSet = nullptr;
  // Kept to 24 bits because the shift in Register drops anything higher, and Find would then never
  // match.
  s->uGeneration = (s->uGeneration + 1u) & 0xFFFFFFu;
  if (s->uGeneration == 0) s->uGeneration = 1;
  --g_uCount;
}

MotionSet* MotionSetHandles::Resolve(uint32_t uHandle) {
  const Slot* s = Find(uHandle);
  return s ? s->pSet : nullptr;
}

uint32_t MotionSetHandles::GetCount() { return g_uCount; }

void MotionSetHandles::Clear() {
  for (Slot& s : g_aSlots) {
    if (!s.pSet) continue;
    s.pSet = nullptr;
    s.uGeneration = (s.uGeneration + 1u) & 0xFFFFFFu;
    if (s.uGeneration == 0) s.uGeneration = 1;
  }
  g_uCount = 0;
}

}  // namespace ORV
