// The split archive: an index file ("datafile.kdf") whose header and entry
// table are followed by data that continues in part files named like it with
// 1, 2, ... appended. One archive per process, opened once and kept.
//
// Index file layout (little-endian):
//   header, 24 bytes: "KDF\0", version u16 (>= 0x0200), u16 unused,
//     part size s32 (0: all data in the index file), u32 unused,
//     entry count s32, entry table size u32;
//   entry table at offset 24, entries end to end: name hash u32, data offset
//     u64 (archive address across all parts), data size u64, u32 unused,
//     NUL-terminated name. Entries ascend by name hash (unsigned).
// Names are mapped paths (backslashes, no device prefix); the hash is
// SuperFastHash of the upper-cased name.
#pragma once
#include <cstdint>

#include "win32/types.h"

namespace ORV {

constexpr uint32_t kSplitArchiveHeaderSize = 24;
constexpr uint32_t kSplitArchiveEntryFixedSize = 24;
constexpr uint16_t kSplitArchiveMinVersion = 0x0200;

// One entry of the loaded table; SplitArchiveFind hands out pointers to these
// as entry handles.
struct SplitArchiveEntry {
  uint32_t uHash;
  uint64_t uOffset;
  uint64_t uSize;
  const char* pszName;  // inside the loaded table, NUL-terminated
};

// 32-bit hash over bytes; 0 for a null pointer or a length of 0 or less.
uint32_t SuperFastHash(const char* pData, int32_t nLength);
// Upper-cases ASCII letters of the name and hashes it (what the table stores).
uint32_t SplitArchiveNameHash(const char* pszName);

// Opens the archive unless one is open. False when nothing could be opened:
// missing file, short header, wrong magic or a version below 0x0200.
bool SplitArchiveOpen(const char* pszPath);
// The entry of a mapped path (ASCII case ignored), or INVALID_HANDLE_VALUE.
HANDLE SplitArchiveFind(const char* pszMappedPath);
bool SplitArchiveGetSize(HANDLE hEntry, uint64_t* pSize);
// Reads up to nCount bytes of the entry from uPosition; never past the entry's
// end (a position at or past the end reads 0 bytes and succeeds). False when
// no archive is open, the entry is invalid or a part read failed.
bool SplitArchiveReadEntry(HANDLE hEntry, uint64_t uPosition, void* pDest, uint32_t nCount, uint32_t* pnRead);
// Raw read at an archive address across parts; a short part ends the read.
bool SplitArchiveRead(uint64_t uOffset, void* pDest, uint32_t nCount, uint32_t* pnRead);
// Frees the archive and closes its index and part files.
void SplitArchiveClose();

// Inspection for tools and tests.
bool SplitArchiveIsOpen();
uint32_t SplitArchiveEntryCount();
const SplitArchiveEntry* SplitArchiveEntryAt(uint32_t uIndex);

// Parses an index image (header and table bytes, nFileSize the index file's
// whole size) into entries, checking every count, offset and size against the
// image; used by the open and by the fuzz target. Returns false for a bad
// header. The entries point into pImage, which must outlive them.
struct SplitArchiveHeader {
  uint16_t uVersion;
  int32_t nPartSize;
  int32_t nEntryCount;
  uint32_t uTableSize;
};
bool SplitArchiveParseHeader(const uint8_t* pBytes, uint64_t nAvailable, SplitArchiveHeader* pHeader);
// Walks a table image; stops at the first entry that does not fit. Returns the
// number of entries written to pOut (at most nMaxOut).
uint32_t SplitArchiveParseTable(const uint8_t* pTable, uint32_t nTableBytes, int32_t nCount, int32_t nPartSize,
                                uint64_t nIndexFileSize, SplitArchiveEntry* pOut, uint32_t nMaxOut);

}  // namespace ORV
