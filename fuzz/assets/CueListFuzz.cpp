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
#include "WavBytes.h"
#include "audiokit/archive.h"
#include "audiokit/cuesheet.h"

namespace {

std::vector<uint8_t> Wav(bool bExtensible) {
  std::vector<int16_t> s;
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<int16_t>(i * 1000));
  return wavfile::MakeMonoWav(s, 8000, bExtensible);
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
