// Tagged sections of a cut file's instance data ("ORVTAG_" sections) and the resource row tables
// of a segment slot. Every read stays inside the block it is given.
#pragma once
#include <cstddef>
#include <cstdint>

struct SCinemaTag {
  const uint8_t* pData = nullptr;  // the payload, null when none
  uint32_t uSize = 0;              // bytes from the payload to the end of the block
};

// The payload of the section with the name: a section is a 16-bit offset w, then "ORVTAG_" and
// its name; the payload starts w bytes after the 'O'. "END" stops the search; blocks of 9 bytes or
// less have none; a payload outside the block is skipped.
SCinemaTag FindCinemaTag(const void* pData, size_t uSize, const char* pszName);

// A 32-bit word of a tag's payload; false when it is not inside.
bool ReadTagWord(const SCinemaTag& tag, uint32_t uIndex, uint32_t* pOut);

// A row table: "TBL\0" and per-set pairs {row stride in 16-bit units, byte offset of the rows},
// or a plain table whose first word w gives rows of 256 16-bit values, set f from row (f * w)
// masked to 23 bits. The entry at column n of row r of set f; false when outside the table.
bool ReadResourceRow(const void* pTable, size_t uSize, uint32_t uSet, uint32_t uRow, uint32_t uColumn,
                     uint16_t* pOut);
