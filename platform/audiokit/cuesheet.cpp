/*
 * Converts cue lists to and from the little-endian bytes of a cue sheet. The writer picks the
 * lowest format that can hold the given cues, then lays down header, cue records, names and, for
 * the formats with sounds, sound records followed by samples. The reader checks the total size
 * before it follows any offset, validates each cue as it goes, and hands over the result only once
 * the whole sheet has passed. Both directions keep sounds in cue order, because a sound record
 * carries no cue id.
 */
#include "audiokit/cuesheet.h"

#include <cmath>
#include <cstring>
#include <set>

namespace audiokit {
namespace {
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Each byte is widened before its shift; a plain p[3] << 24 would be done in signed int and could
// reach the sign bit.
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// Copies the bit pattern instead of casting the pointer, which would break the aliasing rules.
// With Bits as its counterpart, a float keeps its exact bits through a sheet.
float GetF(const uint8_t* p) {
  const uint32_t u = Get32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

// A cue without sound gets a record of zeros, as ReadPcmBlock refuses a record with no channels
// but any other field set.
void PutPcmRecord(std::vector<uint8_t>& out, const Pcm& pcm) {
  Put16(out, pcm.nChannels);
  Put16(out, pcm.nChannels ? 16 : 0);
  Put32(out, pcm.nChannels ? pcm.uRate : 0);
  Put32(out, static_cast<uint32_t>(pcm.Frames()));
}
void PutPcmSamples(std::vector<uint8_t>& out, const Pcm& pcm) {
  // Counts whole frames only, to agree with the record: 5 samples in stereo make 2 frames, so 4
  // samples are written.
  const size_t n = pcm.Frames() * pcm.nChannels;
  for (size_t i = 0; i < n; ++i) Put16(out, static_cast<uint16_t>(pcm.samples[i]));
}

// On failure pOut may already hold the sounds read so far, so callers should use it only after
// true.
bool ReadPcmBlock(const uint8_t* pRecords, size_t uStride, size_t uAt, size_t n, const uint8_t* pSamples,
                  const uint8_t* pEnd, std::vector<Pcm>* pOut) {
  pOut->clear();
  if (pSamples > pEnd) return false;
  uint64_t uLeft = static_cast<uint64_t>(pEnd - pSamples);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* r = pRecords + i * uStride + uAt;
    Pcm pcm;
    const uint16_t nChannels = Get16(r), nBits = Get16(r + 2);
    const uint32_t uRate = Get32(r + 4), uFrames = Get32(r + 8);
    if (nChannels == 0) {
      if (nBits != 0 || uRate != 0 || uFrames != 0) return false;
      pOut->push_back(std::move(pcm));
      continue;
    }
    if (nChannels > 2 || nBits != 16 || uRate < kPcmMinRate || uRate > kPcmMaxRate) return false;
    // 64-bit arithmetic keeps a huge frame count from wrapping. 100 stereo frames need 100 * 2 * 2
    // = 400 bytes, compared with what is left before anything is allocated.
    const uint64_t uBytes = static_cast<uint64_t>(uFrames) * nChannels * 2;
    if (uBytes > uLeft) return false;
    pcm.nChannels = nChannels;
    pcm.uRate = uRate;
    pcm.samples.resize(static_cast<size_t>(uFrames) * nChannels);
    for (size_t k = 0; k < pcm.samples.size(); ++k) pcm.samples[k] = static_cast<int16_t>(Get16(pSamples + 2 * k));
    pSamples += uBytes;
    uLeft -= uBytes;
    pOut->push_back(std::move(pcm));
  }
  // Leftover bytes fail the block too, so the samples must match the records exactly.
  return uLeft == 0;
}

// Cues are written as given, without checks; to be readable again they must meet the limits
// ReadCueSheet enforces.
std::vector<uint8_t> WriteCueSheet(const std::vector<CueDesc>& cues) {
  std::string names;
  std::vector<uint32_t> offsets;
  for (const CueDesc& c : cues) {
    offsets.push_back(static_cast<uint32_t>(names.size()));
    names += c.name;
    names.push_back('\0');
  }
  bool bSounds = false, bCategories = false;
  for (const CueDesc& c : cues) bSounds = bSounds || c.pcm.nChannels != 0, bCategories = bCategories || c.nCategory >= 0;
  // The category format always includes sound records, even if every cue is silent.
  bSounds = bSounds || bCategories;
  std::vector<uint8_t> out = {'C', 'U', 'E', static_cast<uint8_t>(bCategories ? '3' : bSounds ? '2' : '1')};
  Put32(out, static_cast<uint32_t>(cues.size()));
  Put32(out, static_cast<uint32_t>(names.size()));
  for (size_t i = 0; i < cues.size(); ++i) {
    const CueDesc& c = cues[i];
    Put32(out, static_cast<uint32_t>(c.nId));
    Put32(out, offsets[i]);
    Put32(out, static_cast<uint32_t>(c.nLimit));
    Put32(out, Bits(c.fMin3D));
    Put32(out, Bits(c.fMax3D));
    Put32(out, c.uLengthMs);
    if (bCategories) Put32(out, static_cast<uint32_t>(c.nCategory));
  }
  out.insert(out.end(), names.begin(), names.end());
  if (bSounds) {
    for (const CueDesc& c : cues) PutPcmRecord(out, c.pcm);
    for (const CueDesc& c : cues) PutPcmSamples(out, c.pcm);
  }
  return out;
}

// pCues may be null to validate only; otherwise it is emptied first and stays empty on failure.
bool ReadCueSheet(const void* pData, size_t uSize, std::vector<CueDesc>* pCues) {
  if (pCues) pCues->clear();
  if (!pData || uSize < kCueSheetHeaderSize) return false;
  const auto* p = static_cast<const uint8_t*>(pData);
  const bool bCategories = std::memcmp(p, "CUE3", 4) == 0;
  const bool bSounds = bCategories || std::memcmp(p, "CUE2", 4) == 0;
  if (!bSounds && std::memcmp(p, "CUE1", 4) != 0) return false;
  const size_t uRecord = bCategories ? kCueRecordSizeWithCategory : kCueRecordSize;
  const uint64_t uCount = Get32(p + 4);
  const uint64_t uNames = Get32(p + 8);
  // The records and the name block fill the sheet exactly (a "CUE2" or "CUE3" sheet's sounds follow).
  const uint64_t uHead = kCueSheetHeaderSize + uCount * (uRecord + (bSounds ? kPcmRecordSize : 0)) + uNames;
  if (bSounds ? uHead > uSize : uHead != uSize) return false;
  const uint8_t* pNames = p + kCueSheetHeaderSize + uCount * uRecord;
  std::vector<CueDesc> cues;
  std::set<int32_t> ids;
  std::set<std::string> seen;
  for (uint64_t i = 0; i < uCount; ++i) {
    const uint8_t* r = p + kCueSheetHeaderSize + i * uRecord;
    CueDesc c;
    c.nId = static_cast<int32_t>(Get32(r));
    const uint32_t uOffset = Get32(r + 4);
    c.nLimit = static_cast<int32_t>(Get32(r + 8));
    c.fMin3D = GetF(r + 12);
    c.fMax3D = GetF(r + 16);
    c.uLengthMs = Get32(r + 20);
    c.nCategory = bCategories ? static_cast<int32_t>(Get32(r + 24)) : -1;
    if (c.nCategory < -1 || c.nCategory > kMaxCueCategory) return false;
    if (uOffset >= uNames) return false;
    // The search stops at the end of the name block, so a missing terminator cannot run on into
    // the sound records.
    const void* pEnd = std::memchr(pNames + uOffset, 0, uNames - uOffset);
    if (!pEnd) return false;
    const size_t uLen = static_cast<const uint8_t*>(pEnd) - (pNames + uOffset);
    if (uLen == 0 || uLen > kCueNameMax) return false;
    c.name.assign(reinterpret_cast<const char*>(pNames + uOffset), uLen);
    if (c.nId < 0 || c.nLimit < -1) return false;
    // The finite test is needed by itself: comparisons with NaN are false, so the range tests
    // would let it through.
    if (!std::isfinite(c.fMin3D) || !std::isfinite(c.fMax3D) || c.fMin3D < 0.0f || c.fMax3D < c.fMin3D) return false;
    if (!ids.insert(c.nId).second || !seen.insert(c.name).second) return false;
    cues.push_back(std::move(c));
  }
  if (bSounds) {
    const uint8_t* pRecords = pNames + uNames;
    std::vector<Pcm> sounds;
    // The earlier size check guarantees that all the sound records lie within the sheet; the
    // samples take whatever follows them.
    if (!ReadPcmBlock(pRecords, kPcmRecordSize, 0, cues.size(), pRecords + uCount * kPcmRecordSize, p + uSize, &sounds))
      return false;
    for (size_t i = 0; i < cues.size(); ++i) cues[i].pcm = std::move(sounds[i]);
  }
  if (pCues) *pCues = std::move(cues);
  return true;
}
}  // namespace audiokit
