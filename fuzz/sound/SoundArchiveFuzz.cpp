// A stream-bank archive from arbitrary bytes: the archive and wave-bank readers, then the kit's
// binder over it (polled to completion) and every sheet and wave bank it names loaded with every
// bank id it holds; the loaded waves are read back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audiokit/archive.h"
#include "audiokit/audiokit.h"
#include "audiokit/sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  std::vector<audiokit::ArchiveItem> items;
  const bool bRead = audiokit::ReadArchive(pData, uSize, &items);
  for (const audiokit::ArchiveItem& it : items)
    if (it.uOffset > uSize || it.uSize > uSize - it.uOffset) __builtin_trap();
  std::vector<uint32_t> lengths;
  audiokit::ReadWaveBank(pData, uSize, &lengths);
  if (lengths.size() * 4 + 8 > uSize && !lengths.empty()) __builtin_trap();

  audiokitsim::AddFile("fuzz\\a.pac", std::vector<uint8_t>(pData, pData + uSize));
  audiokit::Binder* b = audiokit::CreateBinder();
  const audiokit::BindId id = audiokit::BindCpk(b, "fuzz\\a.pac");
  if ((id != audiokit::kNoBind) != bRead) __builtin_trap();
  if (id != audiokit::kNoBind) {
    int n = 0;
    while (audiokit::GetBindStatus(id) != audiokit::kBindComplete)
      if (++n > 100) __builtin_trap();
    const size_t uCount = items.size() < 16 ? items.size() : 16;
    for (size_t i = 0; i < uCount; ++i) {
      for (size_t j = 0; j < uCount; ++j) {
        audiokit::Sheet* s = audiokit::LoadSheetFromCpk(b, static_cast<uint16_t>(items[i].uId),
                                                        static_cast<uint16_t>(items[j].uId));
        if (s) {
          const audiokit::WaveBank* w = audiokit::GetStreamingWaveBank(s);
          for (int32_t c = 0; c < 8; ++c) {
            audiokit::WaveInfo info{};
            audiokit::GetCueWaveInfo(s, c, &info);
          }
          if (!w) __builtin_trap();
          audiokit::ReleaseSheet(s);
        }
      }
      audiokit::WaveBank* w = audiokit::LoadWaveBankFromCpk(b, static_cast<uint16_t>(items[i].uId));
      if (w && audiokit::GetWaveCount(w) < 0) __builtin_trap();
      audiokit::ReleaseWaveBank(w);
    }
    audiokit::Unbind(id);
  }
  audiokit::DestroyBinder(b);
  return 0;
}
