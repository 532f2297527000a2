// The project's small cue-sheet format of the audio kit stand-in (little-endian):
//   "CUE1", u32 cue count, u32 bytes of the name block,
//   count x { i32 id, u32 name offset, i32 instance limit (-1 none), f32 3D min, f32 3D max,
//             u32 length in ms (0: plays until stopped) },
//   the name block (NUL-terminated names).
// "CUE2" is the same followed by the cues' sounds, the sheet's memory bank: count x { u16
// channels (0: no sound, 1 or 2), u16 bits (16), u32 rate (Hz), u32 frames }, in cue order, then
// the cues' 16-bit samples (channels interleaved) in the same order, filling the sheet exactly.
// "CUE3" is "CUE2" whose cue records carry a fifth word after the length: i32 the cue's category
// (-1 none, else 0 to 63: the kit category whose volume and mute its playbacks take).
// A reader is handed the whole sheet and checks every field against it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audiokit {
constexpr size_t kCueSheetHeaderSize = 12;
constexpr size_t kCueRecordSize = 24;
constexpr size_t kCueRecordSizeWithCategory = 28;
constexpr int32_t kMaxCueCategory = 63;
constexpr size_t kCueNameMax = 63;
constexpr size_t kPcmRecordSize = 12;
constexpr uint32_t kPcmMinRate = 4000;
constexpr uint32_t kPcmMaxRate = 192000;

// A sound as 16-bit samples; no channels: none.
struct Pcm {
  uint16_t nChannels = 0;
  uint32_t uRate = 0;
  std::vector<int16_t> samples;  // channels interleaved
  size_t Frames() const { return nChannels ? samples.size() / nChannels : 0; }
};

struct CueDesc {
  int32_t nId = 0;
  std::string name;
  int32_t nLimit = -1;
  float fMin3D = 0.0f;  // 0 and 0: the cue has no 3D range of its own
  float fMax3D = 0.0f;
  uint32_t uLengthMs = 0;
  Pcm pcm;  // its sound (none in a "CUE1" sheet)
  int32_t nCategory = -1;  // -1: none (a "CUE1" or "CUE2" sheet has none)
};

// The bytes of a sheet holding the cues in order ("CUE3" when a cue has a category, else "CUE2"
// when a cue has a sound).
std::vector<uint8_t> WriteCueSheet(const std::vector<CueDesc>& cues);
// Parses a sheet; false (and no cue) for a sheet that is short, overlapping or inconsistent:
// counts beyond the data, names outside the name block or unterminated, empty or too long names,
// repeated ids or names, a limit below -1, 3D ranges that are not finite, negative or reversed,
// a category outside -1 to 63;
// sounds of other than 1 or 2 channels of 16 bits, rates outside 4000 to 192000 Hz, or samples
// that do not fill the rest of the sheet.
bool ReadCueSheet(const void* pData, size_t uSize, std::vector<CueDesc>* pCues);

// The sound records and samples of n sounds from p (for the sheet and bank readers): records at
// pRecords of uStride bytes whose sound part starts at uAt; samples from pSamples to pEnd, which
// they must fill. False for a bad record or samples that do not fit.
bool ReadPcmBlock(const uint8_t* pRecords, size_t uStride, size_t uAt, size_t n, const uint8_t* pSamples,
                  const uint8_t* pEnd, std::vector<Pcm>* pOut);
void PutPcmRecord(std::vector<uint8_t>& out, const Pcm& pcm);
void PutPcmSamples(std::vector<uint8_t>& out, const Pcm& pcm);
}  // namespace audiokit
