// The music table from arbitrary bytes: bound only when its entries fit, every entry read, each
// entry's name looked up exactly and by mask, and a director over it plays every entry name with
// no sound manager.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sound/SoundDirector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  COrv7MusicTable table;
  const bool bBound = table.Bind(pData, uSize);
  if (bBound && static_cast<uint64_t>(table.GetCount()) * COrv7MusicTable::kEntrySize + 4 > uSize) __builtin_trap();
  COrv7MusicTable::Entry e;
  static COrv7SoundDirector director;
  director.BindTable(pData, uSize);
  const uint32_t uCount = table.GetCount() < 64 ? table.GetCount() : 64;
  for (uint32_t i = 0; i < uCount; ++i) {
    if (!table.GetEntry(i, &e)) __builtin_trap();
    for (int32_t t = 0; t < COrv7MusicTable::kTracks; ++t) {
      if (std::strlen(e.aszPlay[t]) > COrv7MusicTable::kNameBytes) __builtin_trap();
      const int32_t n = table.Find(e.aszPlay[t], e.nKey, true);
      if (n >= static_cast<int32_t>(table.GetCount())) __builtin_trap();
      table.Find(e.aszPrepare[t], e.nKey & 31, false);
      director.PlayMusic(e.aszPlay[t], 0, 1);
      director.PrepareMusic(e.aszPrepare[t], e.nKey, 0);
    }
    director.OnMusicEvent(static_cast<int32_t>(e.nValue % 64));
  }
  if (table.GetEntry(table.GetCount(), &e)) __builtin_trap();
  director.StopAllNow();
  return 0;
}
