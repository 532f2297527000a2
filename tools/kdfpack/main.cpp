// kdfpack: builds a split archive from files.
//
//   kdfpack [--part-size N] [--version N] [--data-start N] OUT INPUT...
//       INPUT is a folder (every file below it, named by its path relative to
//       the folder with '\' separators) or NAME=FILE (one file stored under an
//       explicit archive name). Writes OUT and, with a part size, OUT1, OUT2...
//   kdfpack --list OUT          prints hash, offset, size and name of each entry
//   kdfpack --collide PREFIX N  prints N (2 or 3) names PREFIX<hex> whose
//                               archive hashes are equal
//   kdfpack --dpl OUT DESC      writes a content pack: a DPL index, then the
//                               packages' data. Each line of DESC (paths
//                               relative to DESC's folder, '#' comments):
//       packed ID NUMBER FOLDER [revision=R] [key=K] [segment=S]
//           a packed package of FOLDER (subfolders are nested packages,
//           files data items in name order), LZ segments of S bytes,
//           scrambled with key index K
//       loose ID NUMBER INDEX [revision=R]
//           a package of separate files listed in the text index INDEX
//   kdfpack --qtxr PACK DATA DESC  writes a QTXR texture pack (kind 2, layout 12)
//                               and its image block; each line of DESC
//                               ('#' comments): ID WIDTH HEIGHT FORMAT LEVELS
//                               FILL, FORMAT one of A8R8G8B8, L8, A8, DXT1,
//                               FILL the byte every texel byte holds
//   kdfpack --qsxr PACK DESC    writes a QSXR shader pack from the text description
//                               DESC (tools/qsxr/QsxrWriter.h gives the format)
//   kdfpack --fhm OUT FOLDER    writes a raw FHM package of FOLDER
//   kdfpack --dfhm OUT FOLDER   writes a DFHM file table of FOLDER
//   kdfpack --words OUT TEXT    writes each number of TEXT (signed 32-bit, '#'
//                               comments) as a little-endian 32-bit word
// Numbers may be decimal or 0x-prefixed hexadecimal.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "DplTool.h"
#include "QtxrTool.h"
#include "qsxr/QsxrWriter.h"
#include "file/SplitArchive.h"

namespace fs = std::filesystem;

namespace {

int WriteQsxrPack(const char* pszPack, const char* pszDescription) {
  std::vector<uint8_t> pack;
  std::string error;
  if (!qsxr::BuildPackFromFile(pszDescription, &pack, &error)) {
    std::fprintf(stderr, "kdfpack: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(pszPack, std::ios::binary);
  out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
  if (!out) {
    std::fprintf(stderr, "kdfpack: cannot write %s\n", pszPack);
    return 1;
  }
  return 0;
}

struct Item {
  std::string name;
  std::string source;
  uint32_t hash = 0;
  uint64_t size = 0;
  uint64_t offset = 0;
};

bool ParseNumber(const char* psz, uint64_t* pOut) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(psz, &end, 0);
  if (errno != 0 || end == psz || *end != 0) return false;
  *pOut = v;
  return true;
}

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void Put64(std::vector<uint8_t>& b, uint64_t v) {
  Put32(b, static_cast<uint32_t>(v));
  Put32(b, static_cast<uint32_t>(v >> 32));
}

// Writes bytes at archive addresses, opening part files as addresses reach them.
class PartWriter {
public:
  PartWriter(std::string base, uint64_t partSize) : m_base(std::move(base)), m_partSize(partSize) {}
  ~PartWriter() {
    for (FILE* f : m_files) {
      if (f != nullptr) std::fclose(f);
    }
  }
  bool Write(uint64_t addr, const uint8_t* p, uint64_t n) {
    while (n > 0) {
      const uint64_t k = m_partSize == 0 ? 0 : addr / m_partSize;
      const uint64_t o = m_partSize == 0 ? addr : addr % m_partSize;
      uint64_t chunk = m_partSize == 0 ? n : std::min(n, m_partSize - o);
      FILE* f = Part(k);
      if (f == nullptr || fseeko(f, static_cast<off_t>(o), SEEK_SET) != 0 || std::fwrite(p, 1, chunk, f) != chunk) {
        return false;
      }
      addr += chunk;
      p += chunk;
      n -= chunk;
    }
    return true;
  }
  // Makes sure every part up to the one holding the last address exists.
  bool Touch(uint64_t endAddr) {
    const uint64_t last = m_partSize == 0 || endAddr == 0 ? 0 : (endAddr - 1) / m_partSize;
    for (uint64_t k = 0; k <= last; ++k) {
      if (Part(k) == nullptr) return false;
    }
    return true;
  }
  bool Close() {
    bool ok = true;
    for (FILE*& f : m_files) {
      if (f != nullptr && std::fclose(f) != 0) ok = false;
      f = nullptr;
    }
    return ok;
  }

private:
  FILE* Part(uint64_t k) {
    if (m_files.size() <= k) m_files.resize(k + 1, nullptr);
    if (m_files[k] == nullptr) {
      const std::string name = k == 0 ? m_base : m_base + std::to_string(k);
      m_files[k] = std::fopen(name.c_str(), "wb");
      if (m_files[k] == nullptr) std::fprintf(stderr, "kdfpack: cannot write %s\n", name.c_str());
    }
    return m_files[k];
  }
  std::string m_base;
  uint64_t m_partSize;
  std::vector<FILE*> m_files;
};

bool AddFolder(const fs::path& root, std::vector<Item>& items) {
  std::error_code ec;
  std::vector<Item> found;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    Item item;
    item.name = fs::relative(it->path(), root, ec).generic_string();
    std::replace(item.name.begin(), item.name.end(), '/', '\\');
    item.source = it->path().string();
    found.push_back(item);
  }
  if (ec) {
    std::fprintf(stderr, "kdfpack: cannot read folder %s\n", root.string().c_str());
    return false;
  }
  std::sort(found.begin(), found.end(), [](const Item& a, const Item& b) { return a.name < b.name; });
  items.insert(items.end(), found.begin(), found.end());
  return true;
}

int List(const char* pszPath) {
  FILE* f = std::fopen(pszPath, "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "kdfpack: cannot open %s\n", pszPath);
    return 1;
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  ORV::SplitArchiveHeader h;
  if (!ORV::SplitArchiveParseHeader(bytes.data(), bytes.size(), &h)) {
    std::fprintf(stderr, "kdfpack: %s is not a split archive\n", pszPath);
    return 1;
  }
  const uint64_t avail = bytes.size() - ORV::kSplitArchiveHeaderSize;
  const uint32_t table = static_cast<uint32_t>(std::min<uint64_t>(h.uTableSize, avail));
  std::vector<ORV::SplitArchiveEntry> e(table / (ORV::kSplitArchiveEntryFixedSize + 1) + 1);
  const uint32_t count = ORV::SplitArchiveParseTable(bytes.data() + ORV::kSplitArchiveHeaderSize, table,
                                                     h.nEntryCount, h.nPartSize, bytes.size(), e.data(),
                                                     static_cast<uint32_t>(e.size()));
  std::printf("version 0x%04x, part size %d, %u of %d entries\n", h.uVersion, h.nPartSize, count, h.nEntryCount);
  for (uint32_t i = 0; i < count; ++i) {
    std::printf("%08x %12llu %12llu %s\n", e[i].uHash, static_cast<unsigned long long>(e[i].uOffset),
                static_cast<unsigned long long>(e[i].uSize), e[i].pszName);
  }
  return 0;
}

int Collide(const char* pszPrefix, uint64_t want) {
  if (want < 2 || want > 3) {
    std::fprintf(stderr, "kdfpack: --collide finds 2 or 3 names\n");
    return 2;
  }
  // Sort (hash, index) pairs of candidate names and look for a run of equal hashes.
  const uint32_t kMax = 1u << 24;
  std::vector<uint64_t> keys;
  keys.reserve(kMax);
  char name[300];
  for (uint32_t i = 0; i < kMax; ++i) {
    std::snprintf(name, sizeof(name), "%s%06x", pszPrefix, i);
    keys.push_back((static_cast<uint64_t>(ORV::SplitArchiveNameHash(name)) << 32) | i);
    if ((i + 1) % (1u << 20) != 0) continue;
    std::vector<uint64_t> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    for (size_t j = 0; j + want - 1 < sorted.size(); ++j) {
      if ((sorted[j] >> 32) != (sorted[j + want - 1] >> 32)) continue;
      for (size_t k = 0; k < want; ++k) {
        std::printf("%s%06x\n", pszPrefix, static_cast<uint32_t>(sorted[j + k]));
      }
      return 0;
    }
  }
  std::fprintf(stderr, "kdfpack: no collision found\n");
  return 1;
}

int WriteWords(const char* pszOut, const char* pszText) {
  FILE* in = std::fopen(pszText, "rb");
  if (!in) {
    std::fprintf(stderr, "kdfpack: cannot open %s\n", pszText);
    return 1;
  }
  std::string text;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof(buf), in)) > 0;) text.append(buf, n);
  std::fclose(in);
  std::vector<uint8_t> out;
  size_t line = 1;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '\n' || c == ' ' || c == '\t' || c == '\r' || c == ',') {
      line += c == '\n';
      ++i;
    } else {
      const char* start = text.c_str() + i;
      char* end = nullptr;
      errno = 0;
      const long long v = std::strtoll(start, &end, 0);
      if (end == start || errno != 0 || v < INT32_MIN || v > UINT32_MAX) {
        std::fprintf(stderr, "kdfpack: %s:%zu: not a 32-bit number\n", pszText, line);
        return 1;
      }
      const uint32_t u = static_cast<uint32_t>(v);
      for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(u >> (8 * b)));
      i += static_cast<size_t>(end - start);
    }
  }
  FILE* f = std::fopen(pszOut, "wb");
  // A text without numbers writes an empty file (no write from an empty buffer).
  if (!f || (!out.empty() && std::fwrite(out.data(), 1, out.size(), f) != out.size()) || std::fclose(f) != 0) {
    std::fprintf(stderr, "kdfpack: cannot write %s\n", pszOut);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t partSize = 0;
  uint64_t version = ORV::kSplitArchiveMinVersion;
  uint64_t dataStart = 0;
  int i = 1;
  if (argc >= 3 && std::strcmp(argv[1], "--list") == 0) return List(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--dpl") == 0) return WriteDplIndex(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "--qtxr") == 0) return WriteQtxrPack(argv[2], argv[3], argv[4]);
  if (argc == 4 && std::strcmp(argv[1], "--qsxr") == 0) return WriteQsxrPack(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--fhm") == 0) return WriteFhmPackage(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--dfhm") == 0) return WriteDfhmTable(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--words") == 0) return WriteWords(argv[2], argv[3]);
  if (argc >= 4 && std::strcmp(argv[1], "--collide") == 0) {
    uint64_t n = 0;
    return ParseNumber(argv[3], &n) ? Collide(argv[2], n) : 2;
  }
  for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    uint64_t* target = std::strcmp(argv[i], "--part-size") == 0    ? &partSize
                       : std::strcmp(argv[i], "--version") == 0    ? &version
                       : std::strcmp(argv[i], "--data-start") == 0 ? &dataStart
                                                                   : nullptr;
    if (target == nullptr || !ParseNumber(argv[i + 1], target)) {
      std::fprintf(stderr, "kdfpack: bad option %s\n", argv[i]);
      return 2;
    }
  }
  if (argc - i < 2) {
    std::fprintf(stderr,
                 "usage: kdfpack [--part-size N] [--version N] [--data-start N] OUT INPUT...\n"
                 "       kdfpack --list OUT\n       kdfpack --collide PREFIX 2|3\n"
                 "       kdfpack --dpl OUT DESC\n       kdfpack --qtxr PACK DATA DESC\n       kdfpack --qsxr PACK DESC\n       kdfpack --fhm OUT FOLDER\n       kdfpack --dfhm OUT FOLDER\n       kdfpack --words OUT TEXT\n");
    return 2;
  }
  if (partSize > 0x7FFFFFFF || version > 0xFFFF) {
    std::fprintf(stderr, "kdfpack: part size or version out of range\n");
    return 2;
  }
  const std::string out = argv[i++];
  std::vector<Item> items;
  for (; i < argc; ++i) {
    const char* eq = std::strchr(argv[i], '=');
    std::error_code ec;
    if (eq != nullptr) {
      Item item;
      item.name.assign(argv[i], static_cast<size_t>(eq - argv[i]));
      item.source = eq + 1;
      items.push_back(item);
    } else if (fs::is_directory(argv[i], ec)) {
      if (!AddFolder(argv[i], items)) return 1;
    } else {
      std::fprintf(stderr, "kdfpack: %s is neither a folder nor NAME=FILE\n", argv[i]);
      return 2;
    }
  }
  std::map<std::string, int> seen;
  for (Item& item : items) {
    std::string upper = item.name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (item.name.empty() || item.name.size() > 255 || seen[upper]++ > 0) {
      std::fprintf(stderr, "kdfpack: name '%s' is empty, longer than 255 or repeated\n", item.name.c_str());
      return 1;
    }
    std::error_code ec;
    item.size = fs::file_size(item.source, ec);
    if (ec) {
      std::fprintf(stderr, "kdfpack: cannot read %s\n", item.source.c_str());
      return 1;
    }
    item.hash = ORV::SplitArchiveNameHash(item.name.c_str());
  }
  // Readers bisect by unsigned hash; equal hashes may come in any order.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.hash < b.hash; });

  uint64_t tableSize = 0;
  for (const Item& item : items) tableSize += ORV::kSplitArchiveEntryFixedSize + item.name.size() + 1;
  const uint64_t tableEnd = ORV::kSplitArchiveHeaderSize + tableSize;
  if (tableSize > 0xFFFFFFFF || items.size() > 0x7FFFFFFF || (partSize != 0 && tableEnd > partSize)) {
    std::fprintf(stderr, "kdfpack: the table does not fit the index file\n");
    return 1;
  }
  uint64_t addr = std::max(tableEnd, dataStart);
  for (Item& item : items) {
    item.offset = addr;
    addr += item.size;
  }
  std::vector<uint8_t> head;
  head.insert(head.end(), {'K', 'D', 'F', 0});
  Put16(head, static_cast<uint32_t>(version));
  Put16(head, 0);
  Put32(head, static_cast<uint32_t>(partSize));
  Put32(head, 0);
  Put32(head, static_cast<uint32_t>(items.size()));
  Put32(head, static_cast<uint32_t>(tableSize));
  for (const Item& item : items) {
    Put32(head, item.hash);
    Put64(head, item.offset);
    Put64(head, item.size);
    Put32(head, 0);
    head.insert(head.end(), item.name.begin(), item.name.end());
    head.push_back(0);
  }
  PartWriter writer(out, partSize);
  if (!writer.Write(0, head.data(), head.size())) return 1;
  std::vector<uint8_t> buf(1 << 16);
  for (const Item& item : items) {
    FILE* f = std::fopen(item.source.c_str(), "rb");
    if (f == nullptr) {
      std::fprintf(stderr, "kdfpack: cannot read %s\n", item.source.c_str());
      return 1;
    }
    uint64_t at = item.offset;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
      if (!writer.Write(at, buf.data(), n)) {
        std::fclose(f);
        return 1;
      }
      at += n;
    }
    std::fclose(f);
    if (at != item.offset + item.size) {
      std::fprintf(stderr, "kdfpack: %s changed while packing\n", item.source.c_str());
      return 1;
    }
  }
  if (!writer.Touch(addr) || !writer.Close()) return 1;
  return 0;
}
