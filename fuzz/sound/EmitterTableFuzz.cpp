// The emitter table from arbitrary bytes: every entry read out, a look-up by name, and an emitter
// made from each entry that reads.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sound/SoundEmitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  const COrv7SoundEmitterTable table(pData, uSize);
  const uint32_t n = table.GetEntryCount();
  if (n > (uSize < 4 ? 0 : (uSize - 4) / 4)) __builtin_trap();
  zylib::Matrix44 rot;
  rot.SetIdentity();
  for (uint32_t i = 0; i <= n && i < 4096; ++i) {
    SSoundEmitterEntry e;
    if (!table.GetEntry(i, &e)) continue;
    if (e.uPoints == 0 || e.uPoints > 3) __builtin_trap();
    for (uint32_t k = 0; k < e.uPoints; ++k)
      if (std::strlen(e.aPoints[k].acCue) > 20) __builtin_trap();
    COrv7SoundEmitterObj emitter(e, SSoundEmitterSubject{}, {0, 0, 0, 1}, rot);
    emitter.Update();  // no manager: starts nothing
    emitter.Update();  // no subject: ends
    if (emitter.GetPhase() != 0) __builtin_trap();
  }
  SSoundEmitterEntry e;
  table.Find("tower", &e);
  return 0;
}
