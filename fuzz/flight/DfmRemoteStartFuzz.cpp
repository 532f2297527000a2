// Another player's start record of any size and content: every value taken stays finite and in
// its range, and a refused one leaves the old value.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "game/flight/ObjDfmStart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ORV::COrv7Obj_DfmStart start;
  start.m_fRemoteNpcRadius = 7.0f;
  start.SetRemoteValues(data, size);
  const float af[5] = {start.m_fRemotePlayerRadius, start.m_fRemoteNpcRadius, start.m_fRemotePlayerDist,
                       start.m_fRemoteNpcDist, start.m_fRemoteStartAngle};
  for (int i = 0; i < 5; ++i) {
    const float hi = i == 4 ? 3.14159265f : 10000.0f;
    if (!std::isfinite(af[i]) || af[i] < 0.0f || af[i] > hi) std::abort();
  }
  if (size < 24 && start.m_fRemoteNpcRadius != 7.0f) std::abort();
  return 0;
}
