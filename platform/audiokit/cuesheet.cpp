#include "audiokit/cuesheet.h"

#include <cmath>
#include <cstring>
#include <set>

namespace audiokit {
namespace {
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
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
}  // namespace

std::vector<uint8_t> WriteCueSheet(const std::vector<CueDesc>& cues) {
  std::string names;
  std::vector<uint32_t> offsets;
  for (const CueDesc& c : cues) {
    offsets.push_back(static_cast<uint32_t>(names.size()));
    names += c.name;
    names.push_back('\0');
  }
  std::vector<uint8_t> out = {'C', 'U', 'E', '1'};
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
  }
  out.insert(out.end(), names.begin(), names.end());
  return out;
}

bool ReadCueSheet(const void* pData, size_t uSize, std::vector<CueDesc>* pCues) {
  if (pCues) pCues->clear();
  if (!pData || uSize < kCueSheetHeaderSize) return false;
  const auto* p = static_cast<const uint8_t*>(pData);
  if (std::memcmp(p, "CUE1", 4) != 0) return false;
  const uint64_t uCount = Get32(p + 4);
  const uint64_t uNames = Get32(p + 8);
  // The records and the name block fill the sheet exactly.
  if (kCueSheetHeaderSize + uCount * kCueRecordSize + uNames != uSize) return false;
  const uint8_t* pNames = p + kCueSheetHeaderSize + uCount * kCueRecordSize;
  std::vector<CueDesc> cues;
  std::set<int32_t> ids;
  std::set<std::string> seen;
  for (uint64_t i = 0; i < uCount; ++i) {
    const uint8_t* r = p + kCueSheetHeaderSize + i * kCueRecordSize;
    CueDesc c;
    c.nId = static_cast<int32_t>(Get32(r));
    const uint32_t uOffset = Get32(r + 4);
    c.nLimit = static_cast<int32_t>(Get32(r + 8));
    c.fMin3D = GetF(r + 12);
    c.fMax3D = GetF(r + 16);
    c.uLengthMs = Get32(r + 20);
    if (uOffset >= uNames) return false;
    const void* pEnd = std::memchr(pNames + uOffset, 0, uNames - uOffset);
    if (!pEnd) return false;
    const size_t uLen = static_cast<const uint8_t*>(pEnd) - (pNames + uOffset);
    if (uLen == 0 || uLen > kCueNameMax) return false;
    c.name.assign(reinterpret_cast<const char*>(pNames + uOffset), uLen);
    if (c.nId < 0 || c.nLimit < -1) return false;
    if (!std::isfinite(c.fMin3D) || !std::isfinite(c.fMax3D) || c.fMin3D < 0.0f || c.fMax3D < c.fMin3D) return false;
    if (!ids.insert(c.nId).second || !seen.insert(c.name).second) return false;
    cues.push_back(std::move(c));
  }
  if (pCues) *pCues = std::move(cues);
  return true;
}
}  // namespace audiokit
