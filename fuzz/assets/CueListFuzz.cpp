// Input: a cue list's text, read as a cue list and as a stream list, with its sounds looked for
// in a folder holding one small WAV (tone.wav, plain header) and one in the extensible form
// (wide.wav). A refusal names the list; an accepted list makes a sheet or an archive the audio
// kit's own readers take.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CueList.h"
#include "audiokit/archive.h"
#include "audiokit/cuesheet.h"

namespace {

std::vector<uint8_t> Wav(bool bExtensible) {
  std::vector<uint8_t> b;
  b.reserve(128);
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  put(0, 4);
  tag("WAVE");
  tag("fmt ");
  put(bExtensible ? 40 : 16, 4);
  put(bExtensible ? 0xFFFE : 1, 2);
  put(1, 2);
  put(8000, 4);
  put(16000, 4);
  put(2, 2);
  put(16, 2);
  if (bExtensible) {
    put(22, 2);
    put(16, 2);
    put(4, 4);
    const uint8_t guid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    b.insert(b.end(), guid, guid + 16);
  }
  tag("data");
  put(16, 4);
  for (int i = 0; i < 8; ++i) put(static_cast<uint16_t>(i * 1000), 2);
  const uint32_t n = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(&b[4], &n, 4);
  return b;
}

const cuelist::SoundFolders& Folders() {
  static const cuelist::SoundFolders folders = [] {
    const std::filesystem::path d = std::filesystem::temp_directory_path() / ("orv-fuzz-cues-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d / "gen");
    for (auto [name, bWide] : {std::pair{"tone.wav", false}, std::pair{"gen/wide.wav", true}}) {
      const std::vector<uint8_t> w = Wav(bWide);
      std::ofstream((d / name).string(), std::ios::binary).write(reinterpret_cast<const char*>(w.data()), w.size());
    }
    return cuelist::SoundFolders{d.string(), (d / "gen").string()};
  }();
  return folders;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;  // each line may name a sound: a few hundred at most
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> bytes;
  std::string error;
  size_t nCues = 0, nSheets = 0, nBanks = 0;
  if (cuelist::ReadSheet("in.cues.txt", text, Folders(), &bytes, &nCues, &error)) {
    std::vector<audiokit::CueDesc> cues;
    if (!audiokit::ReadCueSheet(bytes.data(), bytes.size(), &cues) || cues.size() != nCues) std::abort();
  } else if (error.rfind("in.cues.txt", 0) != 0) {
    std::abort();
  }
  error.clear();
  if (cuelist::ReadArchive("in.pac.txt", text, Folders(), &bytes, &nSheets, &nBanks, &error)) {
    if (!audiokit::ReadArchive(bytes.data(), bytes.size(), nullptr)) std::abort();
  } else if (error.rfind("in.pac.txt", 0) != 0) {
    std::abort();
  }
  return 0;
}
