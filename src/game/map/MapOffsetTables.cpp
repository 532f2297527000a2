/*
 * Resolves entries of three offset tables held in one block of memory that the caller owns. Attach
 * stores the block and its size; a lookup then goes from the header field to the table, from there
 * to the entry, and from the entry to its target. Each step returns null when it would leave the
 * block, and the next step passes that null on.
 */
#include "game/map/MapOffsetTables.h"

#include "core/RelOffset.h"

namespace {
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

// Clears the old view first, so a failed call leaves the object empty and not still pointing at
// the previous block.
bool COrv7MapOffsetTables::Attach(uint8_t* pOwner, size_t uSize) {
  m_pOwner = nullptr;
  m_uSize = 0;
  if (!pOwner || uSize < kHeaderSize) return false;
  m_pOwner = pOwner;
  m_uSize = uSize;
  return true;
}

uint16_t COrv7MapOffsetTables::GetRecordCount() const { return m_pOwner ? U16(m_pOwner) : 0; }
uint16_t COrv7MapOffsetTables::GetWidth() const { return m_pOwner ? U16(m_pOwner + 2) : 0; }

uint8_t* COrv7MapOffsetTables::TableAddress(uint32_t uField) const {
  if (!m_pOwner) return nullptr;
  const int32_t nOffset = ORV::RelReadS32(m_pOwner + uField);
  // An offset equal to the size passes, as for an empty table at the block's end; Entry then
  // rejects every index.
  if (nOffset < 0 || static_cast<uint64_t>(nOffset) > m_uSize) return nullptr;
  return m_pOwner + nOffset;
}

uint8_t* COrv7MapOffsetTables::Entry(uint32_t uField, uint64_t uIndex) const {
  const uint8_t* pTable = TableAddress(uField);
  if (!pTable) return nullptr;
  const uint64_t uAt = static_cast<uint64_t>(pTable - m_pOwner) + uIndex * kEntrySize;
  // Comparing with the bytes left avoids overflow: in a block of 100 bytes an entry at 96 has only
  // 4 left and gives null.
  if (uAt > m_uSize || kEntrySize > m_uSize - uAt) return nullptr;
  return m_pOwner + uAt;
}

uint8_t* COrv7MapOffsetTables::Target(const uint8_t* pEntry, uint64_t uNeed) const {
  if (!pEntry) return nullptr;
  const int32_t nOffset = ORV::RelReadS32(pEntry);
  if (nOffset < 0 || static_cast<uint64_t>(nOffset) >= m_uSize || uNeed > m_uSize - static_cast<uint64_t>(nOffset))
    return nullptr;
  return m_pOwner + nOffset;
}

uint8_t* COrv7MapOffsetTables::GetTableEntry2D(uint32_t uColumn, uint32_t uRow) const {
  if (uColumn >= GetWidth()) return nullptr;
  // Row-major index, computed in 64 bits: column 3 of row 2 at width 10 is entry 23.
  const uint8_t* pEntry = Entry(4, uColumn + static_cast<uint64_t>(uRow) * GetWidth());
  if (!pEntry || ORV::RelReadS32(pEntry) == 0) return nullptr;
  return Target(pEntry, 1);
}

uint8_t* COrv7MapOffsetTables::GetTableEntry(uint32_t uIndex) const {
  const uint8_t* pEntry = Entry(8, uIndex);
  if (!pEntry || ORV::RelReadS32(pEntry) == 0) return nullptr;
  return Target(pEntry, 1);
}

uint8_t* COrv7MapOffsetTables::GetTableEntryUnchecked(uint32_t uIndex) const { return Target(Entry(12, uIndex), 1); }

size_t COrv7MapOffsetTables::BytesAfter(const uint8_t* pTarget) const {
  if (!pTarget || !m_pOwner || pTarget < m_pOwner || static_cast<size_t>(pTarget - m_pOwner) > m_uSize) return 0;
  return m_uSize - static_cast<size_t>(pTarget - m_pOwner);
}

uint32_t COrv7MapOffsetTables::ClearTableTargets() const {
  const uint32_t uCount = GetRecordCount();
  // If the last entry fits, all earlier ones do too, so the loop needs no null test on Entry.
  if (uCount == 0 || !Entry(8, uCount - 1ull)) return 0;
  uint32_t uCleared = 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    const uint8_t* pEntry = Entry(8, i);
    if (ORV::RelReadS32(pEntry) == 0) continue;
    // Asks for the whole 16-byte record, so the write to bytes 12 to 15 stays inside the block.
    uint8_t* pRecord = Target(pEntry, kTargetRecordSize);
    if (!pRecord) continue;
    ORV::RelWriteU32(pRecord + 12, 0);
    ++uCleared;
  }
  return uCleared;
}
