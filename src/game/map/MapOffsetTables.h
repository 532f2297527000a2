// The offset tables of a map-part block. The block (the tables' owner) begins with
//   0  u16  record count (entries of the second table)
//   2  u16  width of the first table (columns per row)
//   4  i32  offset of the first table from the owner
//   8  i32  offset of the second table
//  12  i32  offset of the third table
// Each table holds 8-byte entries whose first word is an offset from the owner to the entry's
// target; an entry of 0 means none. Every table entry, target and write is checked against the
// owner's block: what lies outside it reads as none and is never written.
#pragma once
#include <cstddef>
#include <cstdint>

class COrv7MapOffsetTables {
public:
  static constexpr uint32_t kHeaderSize = 16;
  static constexpr uint32_t kEntrySize = 8;
  static constexpr uint32_t kTargetRecordSize = 16;  // what ClearTableTargets writes into

  // The owner's block of uSize bytes; false, and an empty view, when it is shorter than the header.
  bool Attach(uint8_t* pOwner, size_t uSize);
  uint8_t* GetOwner() const { return m_pOwner; }
  size_t GetSize() const { return m_uSize; }
  uint16_t GetRecordCount() const;
  uint16_t GetWidth() const;

  // Owner + the stored offset of table 1, 2 or 3; null when that lies outside the block.
  uint8_t* GetTable2DAddress() const { return TableAddress(4); }
  uint8_t* GetTableAddress() const { return TableAddress(8); }
  uint8_t* GetTableUncheckedAddress() const { return TableAddress(12); }

  // Target of entry column + row x width of the first table; null for 0, a column beyond the
  // width, or an entry or target outside the block.
  uint8_t* GetTableEntry2D(uint32_t uColumn, uint32_t uRow) const;
  // Target of entry index of the second table; null for 0 or outside the block.
  uint8_t* GetTableEntry(uint32_t uIndex) const;
  // Target of entry index of the third table with no test for 0 (an entry of 0 gives the owner);
  // null only when the entry or target lies outside the block.
  uint8_t* GetTableEntryUnchecked(uint32_t uIndex) const;
  // Bytes from a target to the end of the block (0 for null).
  size_t BytesAfter(const uint8_t* pTarget) const;

  // Zeroes the word at byte 12 of the record each of the first record-count entries of the second
  // table points to. Nothing is written when those entries do not fit in the block; an entry whose
  // record would cross the block's end is skipped. Returns the number of records cleared.
  uint32_t ClearTableTargets() const;

private:
  uint8_t* TableAddress(uint32_t uField) const;
  uint8_t* Entry(uint32_t uField, uint64_t uIndex) const;
  uint8_t* Target(const uint8_t* pEntry, uint64_t uNeed) const;

  uint8_t* m_pOwner = nullptr;
  size_t m_uSize = 0;
};
