/*
 * Writes and parses two little-endian containers: an archive of sheets and wave banks, and the
 * wave bank itself, with or without samples. Each starts with a four-byte tag and a count,
 * followed by fixed-size records. ReadArchive copies no payload; it reports offsets and sizes into
 * the caller's buffer, from which a bank can be handed to the wave bank readers. The readers
 * return false on malformed input.
 */
#include "audiokit/archive.h"

#include <cstring>
#include <set>
#include <utility>

namespace audiokit {
namespace {
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

std::vector<uint8_t> WriteArchive(const std::vector<ArchiveEntry>& entries) {
  std::vector<uint8_t> out = {'P', 'A', 'K', '1'};
  Put32(out, static_cast<uint32_t>(entries.size()));
  // Offsets count from the start of the archive, and the first payload sits right behind the
  // table.
  uint32_t uOffset = static_cast<uint32_t>(kArchiveHeaderSize + entries.size() * kArchiveEntrySize);
  for (const ArchiveEntry& e : entries) {
    Put32(out, e.uId);
    Put32(out, e.uKind);
    Put32(out, uOffset);
    Put32(out, static_cast<uint32_t>(e.bytes.size()));
    uOffset += static_cast<uint32_t>(e.bytes.size());
  }
  // Payloads must follow in table order, since the offsets above were summed in that order.
  for (const ArchiveEntry& e : entries) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  return out;
}

bool ReadArchive(const void* pData, size_t uSize, std::vector<ArchiveItem>* pItems) {
  // Cleared up front and filled only at the end, so a failed read leaves an empty list.
  if (pItems) pItems->clear();
  if (!pData || uSize < kArchiveHeaderSize) return false;
  const auto* p = static_cast<const uint8_t*>(pData);
  if (std::memcmp(p, "PAK1", 4) != 0) return false;
  const uint64_t uCount = Get32(p + 4);
  // Dividing the remaining size bounds the count before anything is read from the table. The
  // header check above keeps the subtraction from wrapping.
  if (uCount > (uSize - kArchiveHeaderSize) / kArchiveEntrySize) return false;
  const uint64_t uTable = kArchiveHeaderSize + uCount * kArchiveEntrySize;
  std::vector<ArchiveItem> items;
  std::set<std::pair<uint32_t, uint32_t>> seen;
  for (uint64_t i = 0; i < uCount; ++i) {
    const uint8_t* r = p + kArchiveHeaderSize + i * kArchiveEntrySize;
    ArchiveItem it;
    it.uId = Get32(r);
    it.uKind = Get32(r + 4);
    const uint64_t uOffset = Get32(r + 8);
    const uint64_t uLen = Get32(r + 12);
    if (it.uKind != kArchiveSheet && it.uKind != kArchiveWaveBank) return false;
    // A payload may not reach into the table or past the end. Testing the offset against the size
    // first keeps uSize - uOffset from wrapping. An empty payload at the very end is accepted.
    if (uOffset < uTable || uOffset > uSize || uLen > uSize - uOffset) return false;
    // Uniqueness covers the pair, so a sheet and a wave bank may share an id.
    if (!seen.insert({it.uId, it.uKind}).second) return false;
    it.uOffset = static_cast<size_t>(uOffset);
    it.uSize = static_cast<size_t>(uLen);
    items.push_back(it);
  }
  if (pItems) *pItems = std::move(items);
  return true;
}

std::vector<uint8_t> WriteWaveBank(const std::vector<uint32_t>& lengthsMs) {
  std::vector<uint8_t> out = {'W', 'A', 'V', '1'};
  Put32(out, static_cast<uint32_t>(lengthsMs.size()));
  for (uint32_t u : lengthsMs) Put32(out, u);
  return out;
}

std::vector<uint8_t> WriteWaveBankPcm(const std::vector<BankWave>& waves) {
  std::vector<uint8_t> out = {'W', 'A', 'V', '2'};
  Put32(out, static_cast<uint32_t>(waves.size()));
  for (const BankWave& w : waves) {
    Put32(out, w.uLengthMs);
    PutPcmRecord(out, w.pcm);
  }
  // Samples come after all the records, in the same order, so the records stay at a fixed stride.
  for (const BankWave& w : waves) PutPcmSamples(out, w.pcm);
  return out;
}

bool ReadWaveBankPcm(const void* pData, size_t uSize, std::vector<BankWave>* pWaves) {
  // The output pointer is required here, while ReadArchive and ReadWaveBank accept null.
  pWaves->clear();
  if (!pData || uSize < 8) return false;
  const auto* p = static_cast<const uint8_t*>(pData);
  // Any other tag goes to ReadWaveBank, which does its own tag check. Banks holding only lengths
  // yield waves with an empty Pcm.
  if (std::memcmp(p, "WAV2", 4) != 0) {
    std::vector<uint32_t> lengths;
    if (!ReadWaveBank(pData, uSize, &lengths)) return false;
    for (uint32_t u : lengths) pWaves->push_back(BankWave{u, Pcm{}});
    return true;
  }
  const uint64_t uCount = Get32(p + 4);
  if (uCount > (uSize - 8) / kWaveRecordSize) return false;
  std::vector<Pcm> sounds;
  // The 4 skips the length that WriteWaveBankPcm puts ahead of each Pcm record; the loop below
  // reads that length separately.
  if (!ReadPcmBlock(p + 8, kWaveRecordSize, 4, static_cast<size_t>(uCount), p + 8 + uCount * kWaveRecordSize,
                    p + uSize, &sounds))
    return false;
  for (size_t i = 0; i < sounds.size(); ++i) pWaves->push_back(BankWave{Get32(p + 8 + i * kWaveRecordSize), std::move(sounds[i])});
  return true;
}

bool ReadWaveBank(const void* pData, size_t uSize, std::vector<uint32_t>* pLengthsMs) {
  if (pLengthsMs) pLengthsMs->clear();
  if (!pData || uSize < 8) return false;
  const auto* p = static_cast<const uint8_t*>(pData);
  if (std::memcmp(p, "WAV1", 4) != 0) return false;
  const uint64_t uCount = Get32(p + 4);
  // The size must match exactly, so trailing bytes are rejected: three lengths need 20 bytes. The
  // 64-bit count keeps the product from wrapping.
  if (8 + uCount * 4 != uSize) return false;
  std::vector<uint32_t> v;
  for (uint64_t i = 0; i < uCount; ++i) v.push_back(Get32(p + 8 + i * 4));
  if (pLengthsMs) *pLengthsMs = std::move(v);
  return true;
}
}  // namespace audiokit
