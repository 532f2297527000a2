// Content packs built in memory for the DPL tests: a DPL index, then each
// package's data at a 16-byte boundary.
#pragma once
#include <cstring>
#include <vector>

#include "file/ContentPack.h"
#include "file/dpl/DplList.h"

struct TestPackage {
  uint32_t uId = 0;
  uint32_t uNumber = 0;
  uint32_t uRevision = 0;
  DplFhmHeader header{};  // magic and version are filled in
  std::vector<DplBlockRecord> blocks;
  std::vector<uint8_t> data;
  uint8_t uStorage = 0;
  int16_t nKeyIndex = -1;
};

// The buffer starts with a 20-byte header and a table holding 72 bytes per package plus 12 per
// block record. With one package of two blocks the table is 96 bytes, the index ends at 116, and
// the data begins at 128.
inline std::vector<uint8_t> BuildDplIndex(const std::vector<TestPackage>& packages) {
  uint32_t table = 0;
  // These literal sizes must match the two record structs, because the copy loop below advances by
  // sizeof.
  for (const TestPackage& p : packages) table += 72 + 12 * static_cast<uint32_t>(p.blocks.size());
  std::vector<uint8_t> out(20 + table);
  ORV::DplIndexHeader h{};
  std::memcpy(h.acMagic, "DPL", 3);
  h.uVersion = ORV::kDplIndexVersion;
  h.nEntryCount = static_cast<int32_t>(packages.size());
  h.uTableSize = table;
  std::memcpy(out.data(), &h, sizeof(h));
  size_t at = 20;
  uint64_t dataAt = (20 + table + 15) / 16 * 16;
  std::vector<uint64_t> offsets;
  // Offsets are worked out first, since the descriptors precede the data they point to. A package
  // without data shares its offset with the next one.
  for (const TestPackage& p : packages) {
    offsets.push_back(dataAt);
    dataAt = (dataAt + p.data.size() + 15) / 16 * 16;
  }
  for (size_t i = 0; i < packages.size(); ++i) {
    const TestPackage& p = packages[i];
    ORV::DplPackageDescriptor d{};
    // The caller's header goes in first, so the fields set below win over it.
    d.header = p.header;
    std::memcpy(d.header.acMagic, "FHM", 3);
    d.header.uVersion = kFhmVersion;
    d.header.uRevision = p.uRevision;
    d.header.uBlockCount = static_cast<uint32_t>(p.blocks.size());
    d.uDataOffset = offsets[i];
    d.uDataSize = static_cast<uint32_t>(p.data.size());
    d.uNumber = p.uNumber;
    d.uId = p.uId;
    d.nKeyIndex = p.nKeyIndex;
    d.uStorage = p.uStorage;
    std::memcpy(out.data() + at, &d, sizeof(d));
    at += sizeof(d);
    for (const DplBlockRecord& b : p.blocks) {
      std::memcpy(out.data() + at, &b, sizeof(b));
      at += sizeof(b);
    }
  }
  for (size_t i = 0; i < packages.size(); ++i) {
    // Zero-fills the gap up to the aligned offset; nothing is padded after the last package.
    out.resize(offsets[i], 0);
    out.insert(out.end(), packages[i].data.begin(), packages[i].data.end());
  }
  return out;
}

inline TestPackage Pkg(uint32_t uId, uint32_t uNumber, uint32_t uRevision, uint32_t uBlocks = 0) {
  TestPackage p;
  p.uId = uId;
  p.uNumber = uNumber;
  p.uRevision = uRevision;
  p.blocks.resize(uBlocks, DplBlockRecord{0, 64, 16});
  return p;
}
