// The project's small cue-sheet format of the audio kit stand-in (little-endian):
//   "CUE1", u32 cue count, u32 bytes of the name block,
//   count x { i32 id, u32 name offset, i32 instance limit (-1 none), f32 3D min, f32 3D max,
//             u32 length in ms (0: plays until stopped) },
//   the name block (NUL-terminated names).
// A reader is handed the whole sheet and checks every field against it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audiokit {
constexpr size_t kCueSheetHeaderSize = 12;
constexpr size_t kCueRecordSize = 24;
constexpr size_t kCueNameMax = 63;

struct CueDesc {
  int32_t nId = 0;
  std::string name;
  int32_t nLimit = -1;
  float fMin3D = 0.0f;  // 0 and 0: the cue has no 3D range of its own
  float fMax3D = 0.0f;
  uint32_t uLengthMs = 0;
};

// The bytes of a sheet holding the cues in order.
std::vector<uint8_t> WriteCueSheet(const std::vector<CueDesc>& cues);
// Parses a sheet; false (and no cue) for a sheet that is short, overlapping or inconsistent:
// counts beyond the data, names outside the name block or unterminated, empty or too long names,
// repeated ids or names, a limit below -1, 3D ranges that are not finite, negative or reversed.
bool ReadCueSheet(const void* pData, size_t uSize, std::vector<CueDesc>* pCues);
}  // namespace audiokit
