// The grouped parameter block of model data and its selection cursor. Header: group-table
// offset (u32), group count, selected group, selected entry, version (u16 each), flags (byte,
// bit 7 once fixed up). The group table holds a u32 offset per group; a group is its entry
// table's offset (u32) and entry count (u16); an entry table holds a u32 offset per entry (0
// none); an entry is at least 32 bytes with entry-relative offsets at bytes 4, 12, 24 and 28
// (0 none). Other offsets are relative to the block.
//
// The fix-up makes every offset self-relative in its own four bytes (core/RelOffset.h), so the
// block stays position-independent; readers resolve through the cursor, checked against the
// block's size.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kGroupedBlockHeader = 13;
constexpr size_t kGroupedBlockEntry = 32;

// False, with the block untouched, for a version below 3 or a block whose counts, offsets or
// records do not fit its size or overlap each other or the header. A block fixed up before is
// left as it is (true).
bool FixUpGroupedBlock(void* pBlock, size_t nSize);

// The current block (null: none); it must be fixed up.
void SetGroupedBlock(void* pBlock, size_t nSize);
// Store the 16-bit selections in the current block; nothing without one.
void SelectGroup(uint32_t nIndex);
void SelectEntry(uint32_t nIndex);
// The selected entry (kGroupedBlockEntry bytes inside the block), or null without a current
// block, for a block not fixed up, for a selection past its counts or an entry of none.
const uint8_t* GetSelectedEntry();
// The target of an entry's offset at byte nField (4, 12, 24 or 28) of a fixed-up block, or null.
const uint8_t* GetEntryField(const uint8_t* pEntry, uint32_t nField);
