// A cue sheet from arbitrary bytes: the reader and the kit's loaded sheet, every cue read back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audiokit/audiokit.h"
#include "audiokit/cuesheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  std::vector<audiokit::CueDesc> cues;
  const bool bOk = audiokit::ReadCueSheet(pData, uSize, &cues);
  if (!bOk && !cues.empty()) __builtin_trap();
  audiokit::Sheet* s = audiokit::LoadSheetFromMemory(pData, static_cast<uint32_t>(uSize));
  if ((s != nullptr) != bOk) __builtin_trap();
  volatile size_t uSum = 0;
  for (const audiokit::CueDesc& c : cues) {
    audiokit::CueInfo info{};
    if (!audiokit::GetCueInfo(s, c.nId, &info)) __builtin_trap();
    if (audiokit::GetCueIdByName(s, c.name.c_str()) != c.nId) __builtin_trap();
    uSum = uSum + std::strlen(info.pszName) + static_cast<size_t>(info.uLengthMs) + static_cast<size_t>(info.nLimit) +
           (info.fMin3D <= info.fMax3D ? 1u : 0u);
  }
  // Written back (names may share bytes in the input), a good sheet reads as the same cues.
  if (bOk) {
    const std::vector<uint8_t> again = audiokit::WriteCueSheet(cues);
    std::vector<audiokit::CueDesc> back;
    if (!audiokit::ReadCueSheet(again.data(), again.size(), &back) || back.size() != cues.size()) __builtin_trap();
    for (size_t i = 0; i < back.size(); ++i)
      if (back[i].nId != cues[i].nId || back[i].name != cues[i].name) __builtin_trap();
  }
  audiokit::ReleaseSheet(s);
  return 0;
}
