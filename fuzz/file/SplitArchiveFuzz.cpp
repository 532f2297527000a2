// Split-archive index reader: header and table parsing on an exact-size copy,
// then the same bytes opened as an index file, every entry looked up by name
// and read to its end.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "file/SplitArchive.h"

// Two passes over one input: the parsers called directly on memory, then the open, find and read
// path through a real file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  using namespace ORV;
  std::vector<uint8_t> copy(pData, pData + nSize);
  SplitArchiveHeader h;
  if (SplitArchiveParseHeader(copy.data(), copy.size(), &h)) {
    // Relies on an accepted header meaning at least kSplitArchiveHeaderSize bytes; a shorter copy
    // would wrap this subtraction.
    const uint64_t avail = copy.size() - kSplitArchiveHeaderSize;
    // The header's table size is cut to the bytes present, or the copy below would run past the
    // input.
    const uint32_t table = static_cast<uint32_t>(h.uTableSize < avail ? h.uTableSize : avail);
    std::vector<uint8_t> t(copy.begin() + kSplitArchiveHeaderSize, copy.begin() + kSplitArchiveHeaderSize + table);
    // An entry takes its fixed part plus at least one byte; the extra slot keeps the output
    // non-empty for an empty table.
    std::vector<SplitArchiveEntry> out(t.size() / (kSplitArchiveEntryFixedSize + 1) + 1);
    SplitArchiveParseTable(t.data(), table, h.nEntryCount, h.nPartSize, copy.size(), out.data(),
                           static_cast<uint32_t>(out.size()));
  }

  // The process id keeps parallel fuzzing processes from overwriting each other's file.
  static const std::string path = "/tmp/fuzz_split_archive_" + std::to_string(getpid()) + ".kdf";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(pData, 1, nSize, f);
  std::fclose(f);
  if (SplitArchiveOpen(path.c_str())) {
    std::vector<uint8_t> buf(4096);
    for (uint32_t i = 0; i < SplitArchiveEntryCount() && i < 64; ++i) {
      const SplitArchiveEntry* e = SplitArchiveEntryAt(i);
      HANDLE hEntry = SplitArchiveFind(e->pszName);
      uint32_t got = 0;
      uint64_t pos = 0;
      // At most 8 reads of 4096 bytes, so 32768 per entry; a zero-byte read also stops the loop.
      for (int step = 0; step < 8 && SplitArchiveReadEntry(hEntry, pos, buf.data(), 4096, &got) && got > 0; ++step) {
        pos += got;
      }
    }
    SplitArchiveFind("datapack.bin");
    SplitArchiveClose();
  }
  return 0;
}
