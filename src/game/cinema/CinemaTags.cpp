/*
 * Finds named sections in a cut's instance data and reads single values from a section's payload
 * or a row table. FindCinemaTag gives the payload that ReadTagWord then indexes; ReadResourceRow
 * works alone on its own table.
 */
#include "game/cinema/CinemaTags.h"

#include <cstring>

namespace {

uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

SCinemaTag FindCinemaTag(const void* pData, size_t uSize, const char* pszName) {
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  if (!p || !pszName || uSize <= 9) return {};
  const size_t uName = std::strlen(pszName);
  // Starts at 2 because the section's offset takes the two bytes before the O.
  for (size_t i = 2; i + 10 <= uSize;) {
    if (p[i] != 'O' || p[i + 6] != '_' || std::memcmp(p + i, "ORVTAG_", 7) != 0) {
      ++i;
      continue;
    }
    const uint8_t* pName = p + i + 7;
    const size_t uLeft = uSize - (i + 7);
    if (uLeft >= 3 && std::memcmp(pName, "END", 3) == 0) return {};
    if (uLeft >= uName && std::memcmp(pName, pszName, uName) == 0) {
      const uint32_t w = static_cast<uint32_t>(p[i - 2]) | static_cast<uint32_t>(p[i - 1]) << 8;
      // With uSize 100, i 20 and w 16, the payload starts at 36 and has 64 bytes left.
      if (w <= uSize - i) return {p + i + w, static_cast<uint32_t>(uSize - i - w)};
    }
    i += 7;
  }
  return {};
}

bool ReadTagWord(const SCinemaTag& tag, uint32_t uIndex, uint32_t* pOut) {
  if (!tag.pData || uIndex >= tag.uSize / 4) return false;
  *pOut = U32(tag.pData + uIndex * 4);
  return true;
}

bool ReadResourceRow(const void* pTable, size_t uSize, uint32_t uSet, uint32_t uRow, uint32_t uColumn,
                     uint16_t* pOut) {
  const uint8_t* p = static_cast<const uint8_t*>(pTable);
  if (!p || uSize < 4) return false;
  uint64_t uAt;
  if (std::memcmp(p, "TBL\0", 4) == 0) {
    const uint64_t uPair = 4 + static_cast<uint64_t>(uSet) * 8;
    if (uPair + 8 > uSize) return false;
    const uint64_t uStride = U32(p + uPair);
    const uint64_t uOffset = U32(p + uPair + 4);
    if (uColumn >= uStride) return false;
    // Stride 8, offset 100, row 2 and column 3 give 100 + (16 + 3) * 2 = 138.
    uAt = uOffset + (static_cast<uint64_t>(uRow) * uStride + uColumn) * 2;
  } else {
    if (uColumn >= 256) return false;
    // First word 3, set 2, row 1 and column 5 give first row 6 and byte 4 + (7 * 256 + 5) * 2 =
    // 3598.
    const uint64_t uFirst = (static_cast<uint64_t>(uSet) * U32(p)) & 0x7FFFFFu;
    uAt = 4 + ((uFirst + uRow) * 256 + uColumn) * 2;
  }
  if (uAt + 2 > uSize) return false;
  *pOut = static_cast<uint16_t>(p[uAt] | p[uAt + 1] << 8);
  return true;
}
