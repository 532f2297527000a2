// The package composer: turns a text index that lists separate files into what
// a packed package carries: the item table of the plain stream, the source
// files whose bytes form the data part (in stream order) and the block list
// with the FHM header's sizes. A line names a plain file (one data item) or a
// file that becomes a nested package: a "DFHM" file table, a raw FHM package,
// a texture pack or another text index.
//
// Everything read is outside input: tables are walked with bounded depth and
// visit counts, ranges are checked against the bytes read, nesting of files is
// capped and a file that includes itself (directly or through others) fails.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "file/dpl/DplLayout.h"

namespace ORV {

class COrv7FileAny;

// One file whose bytes the data part streams, 268 bytes.
struct IndexSourceFile {
  char szPath[256];
  uint32_t uSize;        // file size, or the bytes to stream (whole-file records)
  uint32_t uDataOffset;  // first byte to stream
  uint8_t bDfhm;         // stream each file entry of the DFHM table from its own offset
  uint8_t bWholeFile;    // stream exactly uSize bytes from uDataOffset
  uint8_t bReadAtOnce;   // read those bytes in one piece before passing them on
  uint8_t uUnused;
};
static_assert(sizeof(IndexSourceFile) == 268, "source record is 268 bytes");

// A composition: a data item record or a table node, and its sources.
struct ComposedIndex {
  uint32_t uKind = 0;  // 0 data item, 1 nested table
  uint32_t uOffset = 0;
  std::vector<uint8_t> table;  // a table node, or one 16-byte data item record
  std::vector<IndexSourceFile> sources;
  // Per source, the stream bytes of the items it fills (the table's sizes), so
  // a loader that skips a source can keep the later items in place.
  std::vector<uint64_t> sourceBytes;
  uint64_t uDataSize = 0;  // table size plus all data sizes, after AssignOffsets
  uint32_t uClass = 0;
  void Reset();
};

// Work table of ComposeBlocks: 8192 block entries, their count and the size
// limit of classes 0, 1 and 2 (98320 bytes).
struct DplBlockWork {
  static constexpr uint32_t kCapacity = 8192;
  DplBlockRecord aBlock[kCapacity];  // class, used size, alignment
  uint32_t uCount;
  uint32_t auLimit[3];
  void Init(uint32_t uClass1Limit = 0x400000);
};
static_assert(sizeof(DplBlockWork) == 98320, "block work table is 98320 bytes");

// One item line of a text index.
struct DplIndexLine {
  char szPath[256];
  uint32_t uAlignment;
  uint32_t uClass;
  bool bNested;
};

class CDplIndexComposer {
public:
  static constexpr uint32_t kMaxLine = 512;         // characters of a line that count
  static constexpr int32_t kMaxFileNesting = 8;     // files composed inside each other
  static constexpr uint32_t kMaxIndexText = 1u << 24;  // bytes of a nested text index

  explicit CDplIndexComposer(COrv7FileAny* pFile);

  void SetTargetPrefix(bool bSet) { m_bTargetPrefix = bSet; }
  bool GetTargetPrefix() const { return m_bTargetPrefix; }
  // Base path of "$(FIXED)"; null clears it.
  void SetBasePath(const char* pszBase);
  // The name of the root index, so that a file listing it is a cycle.
  void SetRootName(const char* pszName);

  // Composes the root table from a text index. 0 or kDplError; an index
  // without item lines leaves the result empty.
  int32_t ParseIndex(const char* pText, uint32_t uLength, ComposedIndex* pResult);
  // Fills the header's sizes and the block list, and stores each data item's
  // block in its record. kDplError when the block list is full or a size
  // passes 32 bits.
  int32_t ComposeBlocks(DplFhmHeader* pHeader, DplBlockWork* pWork, ComposedIndex* pResult);
  // Composes a nested package from the named file.
  int32_t ComposeFromFile(const IndexSourceFile& source, uint32_t uClass, ComposedIndex* pResult);

  // Macro expansion in place; the path buffer holds uCapacity bytes. False
  // when the result does not fit (the path is then unchanged).
  bool ExpandMacros(char* pszPath, uint32_t* pLength, uint32_t uCapacity);
  bool ExpandFixedMacro(char* pszPath, uint32_t* pLength, uint32_t uCapacity);

  // Parses one line (without its end); false for comments, blank and invalid lines.
  bool ParseLine(const char* pLine, uint32_t uLength, DplIndexLine* pOut);

  // Stream offsets in table order from uRunning on; returns the end, or
  // UINT64_MAX for a table that cannot be walked.
  static uint64_t AssignOffsets(uint8_t* pTable, uint32_t uSize, uint64_t uRunning);
  // Checks a table tree: node counts, entry offsets and records inside the
  // table, depth at most kDplMaxDepth, each entry visited at most once.
  static bool CheckTable(const uint8_t* pTable, uint32_t uSize);

private:
  int32_t ParseIndexAt(const char* pText, uint32_t uLength, ComposedIndex* pResult, int32_t nDepth);
  int32_t ComposeFromFileAt(const IndexSourceFile& source, uint32_t uClass, ComposedIndex* pResult, int32_t nDepth);
  int32_t ComposeFile(const IndexSourceFile& source, uint32_t uClass, ComposedIndex* pResult, int32_t nDepth);
  bool ReadAt(uint64_t uOffset, void* pDest, uint32_t uSize);
  bool OnStack(const std::string& path) const;

  COrv7FileAny* m_pFile;
  bool m_bTargetPrefix;
  std::string m_base;
  std::vector<std::string> m_stack;  // files being composed, outermost first
};

// Builds a node of the item table from its entries: count, {kind, offset} per
// entry, then each entry's bytes.
void BuildTableNode(const std::vector<ComposedIndex>& entries, std::vector<uint8_t>& out);

// Accumulates the FHM header's class totals and opens blocks like the packing
// tools (the loader's block 0 bookkeeping included).
class CDplBlockComposer {
public:
  CDplBlockComposer(DplFhmHeader* pHeader, DplBlockWork* pWork) : m_pHeader(pHeader), m_pWork(pWork) {}
  // Block index, or -1 when the list is full or a size passes 32 bits.
  int32_t AllocBlock(uint32_t uClass, uint32_t uSize, uint32_t uAlignment);
  bool AccountAlloc(uint32_t uClass, uint32_t uSize, uint32_t uAlignment);

private:
  DplFhmHeader* m_pHeader;
  DplBlockWork* m_pWork;
};

}  // namespace ORV
