/*
 * Checks a spatial tree block and splits it into views on its tables, without copying it. SetData
 * derives the leaf start table, the leaf count table and the pair array from the version and the
 * leaf count; GetLeafPairs then answers from those pointers.
 */
#include "game/map/MPR.h"

#include <cstring>

namespace ORV {

namespace {
uint32_t ReadU32(const uint8_t* p) {
  uint32_t u;
  std::memcpy(&u, p, 4);
  return u;
}
}  // namespace

CMPR::~CMPR() = default;

int32_t CMPR::GetVersion(const void* pBlock, uint32_t uSize) {
  if (!pBlock || uSize < 8) return 0;
  const char* p = static_cast<const char*>(pBlock);
  if (std::memcmp(p, "MPR ", 4) != 0) return 0;
  if (std::memcmp(p + 4, "2000", 4) == 0) return 2;
  if (std::memcmp(p + 4, "3000", 4) == 0) return 3;
  return 0;
}

bool CMPR::SetData(const void* pBlock, uint32_t uSize) {
  const int32_t nVersion = GetVersion(pBlock, uSize);
  if (nVersion == 0) return false;
  const uint8_t* p = static_cast<const uint8_t*>(pBlock);
  const uint64_t uStart = nVersion == 3 ? kTableStart3 : kTableStart2;
  // Must come before the next check, whose subtraction would wrap for a smaller block.
  if (uSize < uStart) return false;
  const uint64_t uLeaves = ReadU32(p + 8);
  // Each leaf takes 8 bytes, 4 in the start table and 4 in the count table. The 64-bit product
  // cannot overflow.
  if (uLeaves * 8 > uSize - uStart) return false;
  m_pVersion2 = nVersion == 3 ? nullptr : p;
  m_pVersion3 = nVersion == 3 ? p : nullptr;
  m_uLeafCount = static_cast<uint32_t>(uLeaves);
  m_pLeafStart = p + uStart;
  m_pLeafCount = m_pLeafStart + 4 * uLeaves;
  m_pPairs = m_pLeafCount + 4 * uLeaves;
  // Whatever follows the leaf tables is pairs, rounded down: 20 bytes left give 2 pairs.
  m_uPairCount = static_cast<uint32_t>((uSize - uStart - 8 * uLeaves) / 8);
  return true;
}

int32_t CMPR::Reset() {
  m_pVersion2 = m_pVersion3 = nullptr;
  m_pLeafStart = m_pLeafCount = m_pPairs = nullptr;
  m_uLeafCount = m_uPairCount = 0;
  return 0;
}

const uint8_t* CMPR::GetNodes() const {
  const uint8_t* p = m_pVersion3 ? m_pVersion3 : m_pVersion2;
  return p ? p + kHeaderBytes : nullptr;
}

bool CMPR::GetLeafPairs(uint32_t l, const uint8_t** ppPairs, uint32_t* puCount) const {
  if (!IsLoaded() || l >= m_uLeafCount) return false;
  const uint64_t uStart = ReadU32(m_pLeafStart + 4 * static_cast<uint64_t>(l));
  const uint64_t uCount = ReadU32(m_pLeafCount + 4 * static_cast<uint64_t>(l));
  // The start is tested first, so the subtraction cannot go below zero. With 10 pairs, start 8 and
  // count 3 fail because only 2 remain.
  if (uStart > m_uPairCount || uCount > m_uPairCount - uStart) return false;
  *ppPairs = m_pPairs + 8 * uStart;
  *puCount = static_cast<uint32_t>(uCount);
  return true;
}

CMPR& GetMapMpr() {
  static CMPR s_mpr;
  return s_mpr;
}

}  // namespace ORV
