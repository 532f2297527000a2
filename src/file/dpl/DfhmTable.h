// "DFHM" file table: a tree of files stored back to back in one file. A
// 24-byte header, then 28-byte entries; entries 0 to root count - 1 are the
// root's children, a folder's children are consecutive entries. Words are in
// the system's order unless the marker byte differs (then each is swapped).
#pragma once
#include <cstdint>

namespace ORV {

struct DfhmHeader {
  char acMagic[4];  // "DFHM"
  uint8_t uByteOrder;  // 0: the system's order
  uint8_t abZero[3];
  uint32_t uDataOffset;  // header and entries together: offset of the first data byte
  uint32_t uEntryCount;
  uint32_t uUnused;
  uint32_t uRootCount;
};
static_assert(sizeof(DfhmHeader) == 24, "DFHM header is 24 bytes");

struct DfhmEntry {
  uint32_t uKind;  // 1 folder, anything else a file
  uint32_t uClass;  // file: memory class (low 16 bits)
  uint32_t uOffset;  // file: offset of its bytes in the DFHM file
  uint32_t uSize;
  uint32_t uAlignment;
  uint32_t uFirstChild;  // folder
  uint32_t uChildCount;  // folder
};
static_assert(sizeof(DfhmEntry) == 28, "DFHM entry is 28 bytes");

constexpr uint32_t kDfhmKindFolder = 1;

bool IsDfhmMagic(const void* p);

// Read view over a loaded DFHM header and table of uSize bytes. Accessors give
// 0 (null for GetEntry) without a table or for an index that is not below the
// entry count or whose entry lies beyond the loaded bytes.
class COrv7DFhm {
public:
  COrv7DFhm() = default;
  COrv7DFhm(const void* pTable, uint32_t uSize) { Set(pTable, uSize); }
  virtual ~COrv7DFhm();

  // False when the bytes are no DFHM header.
  bool Set(const void* pTable, uint32_t uSize);
  bool IsSwapped() const;

  uint32_t GetDataOffset() const;
  uint32_t GetEntryCount() const;
  uint32_t GetRootCount() const;
  const DfhmEntry* GetEntry(uint32_t uIndex) const;
  uint32_t GetEntryKind(uint32_t uIndex) const;
  uint32_t GetEntryClass(uint32_t uIndex) const;
  uint32_t GetEntryDataOffset(uint32_t uIndex) const;
  uint32_t GetEntrySize(uint32_t uIndex) const;
  uint32_t GetEntryAlignment(uint32_t uIndex) const;
  uint32_t GetFirstChild(uint32_t uIndex) const;
  uint32_t GetChildCount(uint32_t uIndex) const;

private:
  uint32_t Word(const void* p) const;
  uint32_t Field(uint32_t uIndex, uint32_t uOffset) const;

  const uint8_t* m_pTable = nullptr;
  uint32_t m_uSize = 0;
};

}  // namespace ORV

namespace ORV {

// Visits the tree of a DFHM table depth first from the root entries: files
// and folders in entry order, a folder's children between its begin and end.
// A visitor returning false stops the walk.
class IDfhmVisitor {
public:
  virtual ~IDfhmVisitor() = default;
  virtual bool OnFile(uint32_t uIndex) = 0;
  virtual bool OnFolderBegin(uint32_t uIndex) = 0;
  virtual bool OnFolderEnd(uint32_t uIndex) = 0;
};

constexpr int32_t kDfhmMaxDepth = 32;

// False for a child range beyond the entry count, a file whose bytes pass
// uFileSize, nesting deeper than kDfhmMaxDepth, more visits than entries (a
// folder that contains itself), or a visitor's stop.
bool WalkDfhm(const COrv7DFhm& table, uint64_t uFileSize, IDfhmVisitor& visitor);

}  // namespace ORV
