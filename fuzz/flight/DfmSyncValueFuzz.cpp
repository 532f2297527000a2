// The two synchronised values of a remote DFM (chase delay, distance input) as a peer sends them:
// pairs of little-endian floats. Between pairs the online aircraft's DFM component draws its
// escort jitter and roll share; the values stay within their ranges.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/flight/ObjDfmOnlineNpc.h"
#include "game/mission/MissionManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ORV::COrv7Obj_DfmOnlineNpc* s_pNpc = [] {
    CreateMissionManager();
    return new ORV::COrv7Obj_DfmOnlineNpc();
  }();
  ORV::COrv7Obj_DfmOnlineNpc& npc = *s_pNpc;
  npc.Reset();
  for (size_t off = 0; off + 8 <= size; off += 8) {
    float a = 0.0f, b = 0.0f;
    std::memcpy(&a, data + off, 4);
    std::memcpy(&b, data + off + 4, 4);
    npc.SetSyncValueA(&a);
    npc.SetSyncValueB(&b);
    npc.StepJitter(1.0f / 30.0f);
    npc.StepRollShare(1.0f / 30.0f);
    const float d = npc.m_fChaseDelay, v = npc.GetSyncValueB();
    if (!(d >= 0.0f && d <= 10.0f) || !(v >= -1.0f && v <= 1.0f)) std::abort();
    if (!(npc.m_fRollScale == 0.0f || (npc.m_fRollScale >= 0.3f && npc.m_fRollScale < 0.7f))) std::abort();
  }
  return 0;
}
