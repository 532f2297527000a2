/*
 * Keeps the one installed world pointer and answers the sounds' readings through it, with
 * fallbacks when no world or sound manager is there.
 */
#include "sound/SoundWorld.h"

#include <cmath>

#include "core/StepDelta.h"
#include "sound/Sound.h"

namespace {
const ISoundWorld* g_pWorld = nullptr;
}  // namespace

void SetSoundWorld(const ISoundWorld* pWorld) { g_pWorld = pWorld; }
const ISoundWorld* GetSoundWorld() { return g_pWorld; }

bool SoundReadObject(uint32_t uHandle, SSoundObj* pOut) {
  return g_pWorld && uHandle != 0 && g_pWorld->ReadObject(uHandle, pOut);
}

// Call it before using pOut: a false result means the read succeeded.
bool SoundObjectGone(uint32_t uHandle, SSoundObj* pOut) {
  return !SoundReadObject(uHandle, pOut) || (pOut->uStateWord & 0x80007Fu) != 0;
}

bool SoundObjectRunning(const SSoundObj& o) { return (o.uActivity & 0x2u) != 0; }

zylib::Vector4 SoundListenerPosition() {
  const COrv7Sound* s = GetSoundManager();
  const float* p = s ? s->GetListenerPositionRef() : nullptr;
  // Without a listener the origin is returned, with w = 1 either way.
  return p ? zylib::Vector4{p[0], p[1], p[2], 1.0f} : zylib::Vector4{0, 0, 0, 1};
}

float SoundRelativeSpeed(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dt = SoundFrameTime();
  // Guards the division: displacements 0.5 apart over 0.02 s give 25 * 3.6 = 90.
  if (!(dt > 0.0f)) return 0.0f;
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz) / dt * 3.6f;
}

float SoundFrameTime() { return ORV::GetStepDelta(); }
