// The project's archive and wave-bank formats of the audio kit stand-in (little-endian):
//   archive: "PAK1", u32 entry count, count x { u32 id, u32 kind (1 cue sheet, 2 wave bank),
//            u32 offset, u32 size } (offsets from the archive's start), then the entries' bytes;
//   wave bank: "WAV1", u32 wave count, count x u32 length in ms (0: plays until stopped);
//   or "WAV2", the streams' own format: u32 wave count, count x { u32 length in ms, u16 channels
//   (0: no sound, 1 or 2), u16 bits (16), u32 rate (Hz), u32 frames }, then the waves' 16-bit
//   samples (channels interleaved) in order, filling the bank exactly.
// Readers are handed the whole image and check every field against it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audiokit/cuesheet.h"

namespace audiokit {
constexpr uint32_t kArchiveSheet = 1;
constexpr uint32_t kArchiveWaveBank = 2;
constexpr size_t kArchiveHeaderSize = 8;
constexpr size_t kArchiveEntrySize = 16;

struct ArchiveEntry {
  uint32_t uId = 0;
  uint32_t uKind = 0;
  std::vector<uint8_t> bytes;
};
struct ArchiveItem {
  uint32_t uId = 0;
  uint32_t uKind = 0;
  size_t uOffset = 0;
  size_t uSize = 0;
};

std::vector<uint8_t> WriteArchive(const std::vector<ArchiveEntry>& entries);
// False for an image that is short, has entries outside it, unknown kinds or repeated (id, kind).
bool ReadArchive(const void* pData, size_t uSize, std::vector<ArchiveItem>* pItems);
std::vector<uint8_t> WriteWaveBank(const std::vector<uint32_t>& lengthsMs);
bool ReadWaveBank(const void* pData, size_t uSize, std::vector<uint32_t>* pLengthsMs);

struct BankWave {
  uint32_t uLengthMs = 0;
  Pcm pcm;
};
constexpr size_t kWaveRecordSize = 16;
std::vector<uint8_t> WriteWaveBankPcm(const std::vector<BankWave>& waves);
// Either form ("WAV1" waves have no sound).
bool ReadWaveBankPcm(const void* pData, size_t uSize, std::vector<BankWave>* pWaves);
}  // namespace audiokit
