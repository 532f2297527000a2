// Writers of the package formats, for the project's tools, tests and
// benchmarks: the LZ token encoder, segment records and FHM packages with their
// block list (sized the way the composer sizes them).
#pragma once
#include <cstdint>
#include <vector>

#include "file/dpl/DplLayout.h"

namespace ORV {

// Encodes in the LZ token format (type 0): literal runs of 1..256 bytes and
// references of 3..258 bytes at distances 1..32767.
void LzCompress(const uint8_t* pIn, uint32_t uSize, std::vector<uint8_t>& out);

// Appends one segment record; the payload is scrambled with the key of
// nKeyIndex when it is 0 or more.
void AppendSegmentRecord(std::vector<uint8_t>& stream, uint8_t uCompType, uint32_t uTag, uint32_t uPlainSize,
                         const uint8_t* pPacked, uint32_t uPackedSize, int32_t nKeyIndex);

// Cuts a plain stream into segments of uSegmentSize bytes, LZ-coded (or stored
// when that is not smaller), and appends their records.
void AppendLzSegments(std::vector<uint8_t>& stream, const uint8_t* pPlain, uint32_t uSize, uint32_t uSegmentSize,
                      int32_t nKeyIndex);

// One item of a package tree: a data item or a nested package.
struct DplBuildItem {
  bool bPackage = false;
  std::vector<uint8_t> data;
  uint32_t uAlignment = 16;
  uint16_t uClass = 0;
  std::vector<DplBuildItem> children;
};

struct DplBuiltPackage {
  DplFhmHeader header{};
  std::vector<DplBlockRecord> blocks;
  std::vector<uint8_t> stream;  // the plain stream: item table, then the data in table order
};

// Composes the table (offsets consecutive in table order), the header and the
// block list; class-1 blocks hold at most uClass1Limit bytes.
void BuildDplPackage(const DplBuildItem& root, DplBuiltPackage& out, uint32_t uClass1Limit = 0x400000);

}  // namespace ORV
