// The cue-sheet tool's readers of its text lists: a cue list into a cue sheet, a stream list into
// a stream archive of cue sheets and wave banks. Refusals name the list's file and line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cuelist {

constexpr size_t kMaxListBytes = 1u << 20;

// Where a list's sounds are looked for: beside the list first (a modder's own WAV files), then in
// the generated sounds' folder (empty: none).
struct SoundFolders {
  std::string list;
  std::string generated;
};

// One cue a line: id name limit min3d max3d length_ms [sound.wav]; the sheet's bytes, checked by
// the kit's own reader.
bool ReadSheet(const std::string& listName, const std::string& text, const SoundFolders& folders,
               std::vector<uint8_t>* pSheet, size_t* pCues, std::string* pError);

// "sheet ID BANK" with its cue lines, "bank ID" with its "wave INDEX length_ms sound.wav" lines;
// the archive's bytes, checked by the kit's own reader.
bool ReadArchive(const std::string& listName, const std::string& text, const SoundFolders& folders,
                 std::vector<uint8_t>* pArchive, size_t* pSheets, size_t* pBanks, std::string* pError);

}  // namespace cuelist
