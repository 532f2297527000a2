/*
 * Packs folders and files into three container formats, each written as one output file. The index
 * writer reads a text description, gathers one package per line, then assigns data offsets and
 * emits the table before the data. The single-package writer shares the folder walk and the
 * package builder with it but stores the stream directly, while the table writer does its own
 * breadth-first walk. In all three, sorted file names decide the item numbers. Everything is
 * assembled in memory, so bad input ends the run before the output file is opened. The exit code
 * is 0 for success, 1 for a file or size failure and 2 for a faulty description.
 */
#include "DplTool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file/ContentPack.h"
#include "file/dpl/DfhmTable.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplWriter.h"

namespace fs = std::filesystem;

namespace {

// Replaces the contents of out. An empty file is valid and gives an empty vector; false means that
// the file could not be opened.
bool ReadFile(const fs::path& p, std::vector<uint8_t>& out) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

// A stream keeps its error state, so the one check after the write also catches a failed open.
bool WriteFile(const char* pszPath, const std::vector<uint8_t>& bytes) {
  std::ofstream f(pszPath, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) std::fprintf(stderr, "kdfpack: cannot write %s\n", pszPath);
  return static_cast<bool>(f);
}

// Base 0 accepts decimal, 0x for hexadecimal and a leading 0 for octal, so "010" is 8. The whole
// word must be a number. strtoull wraps negative input, "-1" becoming the largest 64-bit value,
// which the callers' range checks refuse.
bool Number(const std::string& s, uint64_t* pOut) {
  char* end = nullptr;
  // strtoull sets errno on overflow but doesn't clear it, so an old error would otherwise reject a
  // good number.
  errno = 0;
  const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
  if (errno != 0 || end == s.c_str() || *end != 0) return false;
  *pOut = v;
  return true;
}

std::vector<fs::path> SortedChildren(const fs::path& dir) {
  std::vector<fs::path> v;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) v.push_back(it->path());
  // Directory order is unspecified, and the sort makes the output repeatable. Names compare as
  // text, so "10" comes before "9"; numbered items need leading zeros, such as 09 and 10.
  std::sort(v.begin(), v.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  });
  return v;
}

// Folders become nested packages, files data items (alignment 16, class 0), in name order.
bool FolderTree(const fs::path& dir, ORV::DplBuildItem& node, int depth) {
  // Stops endless recursion, for example through a link that leads back to a parent folder, since
  // is_directory follows links. The starting folder has depth 0.
  if (depth > 64) return false;
  node.bPackage = true;
  for (const fs::path& p : SortedChildren(dir)) {
    ORV::DplBuildItem item;
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      if (!FolderTree(p, item, depth + 1)) return false;
    } else if (fs::is_regular_file(p, ec)) {
      if (!ReadFile(p, item.data)) return false;
    } else {
      // Anything that is neither a folder nor a regular file is left out and takes no item number.
      continue;
    }
    node.children.push_back(std::move(item));
  }
  return true;
}

// Copies the object's memory as it is, so T must be a plain struct whose layout in memory is the
// layout in the file.
template <class T>
void Append(std::vector<uint8_t>& out, const T& v) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), p, p + sizeof(T));
}

// One package gathered from the description. Its data offset stays open until all packages are
// read, because the data starts after the complete table.
struct PackageOut {
  ORV::DplPackageDescriptor descriptor{};
  std::vector<DplBlockRecord> blocks;
  std::vector<uint8_t> data;
};

}  // namespace

int WriteDplIndex(const char* pszOut, const char* pszDescription) {
  std::ifstream in(pszDescription);
  if (!in) {
    std::fprintf(stderr, "kdfpack: cannot read %s\n", pszDescription);
    return 1;
  }
  const fs::path base = fs::path(pszDescription).parent_path();
  std::vector<PackageOut> packages;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // Removes the carriage return of a file with Windows line ends, which getline leaves in place
    // on other platforms.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string kind, id, number, path;
    if (!(words >> kind) || kind[0] == '#') continue;
    // The segment size defaults to 0x20000 = 131072, which is also the largest value the option
    // accepts.
    uint64_t uId = 0, uNumber = 0, uRevision = 0, uSegment = 0x20000;
    // -1 stands for no key. The key option accepts 0 to 255.
    int64_t nKey = -1;
    // The words are split at white space, so a path can't contain spaces.
    if (!(words >> id >> number >> path) || !Number(id, &uId) || !Number(number, &uNumber) || uId > 0xFFFFFFFF ||
        uNumber > 0xFFFFFFFF || (kind != "packed" && kind != "loose")) {
      std::fprintf(stderr, "kdfpack: %s:%d: want 'packed|loose ID NUMBER PATH [revision=R] [key=K]'\n",
                   pszDescription, lineNo);
      return 2;
    }
    std::string opt;
    // Options may come in any order, and a repeated one overrides the earlier value.
    while (words >> opt) {
      uint64_t v = 0;
      const size_t eq = opt.find('=');
      if (eq == std::string::npos || !Number(opt.substr(eq + 1), &v)) {
        std::fprintf(stderr, "kdfpack: %s:%d: bad option %s\n", pszDescription, lineNo, opt.c_str());
        return 2;
      }
      const std::string key = opt.substr(0, eq);
      if (key == "revision" && v <= 0xFFFFFFFF) {
        uRevision = v;
      } else if (key == "key" && v <= 255) {
        nKey = static_cast<int64_t>(v);
      } else if (key == "segment" && v > 0 && v <= 131072u) {
        uSegment = v;
      } else {
        std::fprintf(stderr, "kdfpack: %s:%d: bad option %s\n", pszDescription, lineNo, opt.c_str());
        return 2;
      }
    }
    PackageOut pkg;
    ORV::DplPackageDescriptor& d = pkg.descriptor;
    std::memcpy(d.header.acMagic, "FHM", 3);
    d.header.uVersion = kFhmVersion;
    d.uNumber = static_cast<uint32_t>(uNumber);
    d.uId = static_cast<uint32_t>(uId);
    d.nKeyIndex = static_cast<int16_t>(nKey);
    // Relative paths start at the description's folder, not at the working directory. An absolute
    // path replaces the base.
    const fs::path source = base / path;
    if (kind == "packed") {
      ORV::DplBuildItem root;
      if (!FolderTree(source, root, 0)) {
        std::fprintf(stderr, "kdfpack: cannot read folder %s\n", source.string().c_str());
        return 1;
      }
      ORV::DplBuiltPackage built;
      ORV::BuildDplPackage(root, built);
      ORV::AppendLzSegments(pkg.data, built.stream.data(), static_cast<uint32_t>(built.stream.size()),
                            static_cast<uint32_t>(uSegment), static_cast<int32_t>(nKey));
      // Replaces the whole header, including the magic and version set above. Those remain in
      // effect for loose packages, which have no built header.
      d.header = built.header;
      pkg.blocks = built.blocks;
    } else {
      if (!ReadFile(source, pkg.data)) {
        std::fprintf(stderr, "kdfpack: cannot read %s\n", source.string().c_str());
        return 1;
      }
      // The file's bytes are stored unchanged, without blocks, and any key or segment option on
      // the line has no effect.
      d.uStorage = ORV::kDplStorageSeparateFiles;
      d.nKeyIndex = -1;
    }
    // Has to come after the branches, since a packed package's header was overwritten there and an
    // earlier revision would be lost.
    d.header.uRevision = static_cast<uint32_t>(uRevision);
    d.header.uBlockCount = static_cast<uint32_t>(pkg.blocks.size());
    d.uDataSize = static_cast<uint32_t>(pkg.data.size());
    packages.push_back(std::move(pkg));
  }
  uint64_t tableSize = 0;
  // Must equal the number of bytes that the Append calls below produce: one descriptor per package
  // and 12 bytes per block.
  for (const PackageOut& p : packages) tableSize += ORV::kDplDescriptorSize + 12ull * p.blocks.size();
  // Rounds up to a multiple of 16, so 100 becomes 115 / 16 * 16 = 112. If the data begins at 112
  // and the first package has 20 bytes, the next one starts at 144.
  uint64_t at = (sizeof(ORV::DplIndexHeader) + tableSize + 15) / 16 * 16;
  for (PackageOut& p : packages) {
    p.descriptor.uDataOffset = at;
    at = (at + p.data.size() + 15) / 16 * 16;
  }
  if (tableSize > 0x7FFFFFFF || at > 0xFFFFFFFFull * 4) {
    std::fprintf(stderr, "kdfpack: the pack is too large\n");
    return 1;
  }
  ORV::DplIndexHeader h{};
  std::memcpy(h.acMagic, "DPL", 3);
  h.uVersion = ORV::kDplIndexVersion;
  h.nEntryCount = static_cast<int32_t>(packages.size());
  h.uTableSize = static_cast<uint32_t>(tableSize);
  std::vector<uint8_t> out;
  Append(out, h);
  for (const PackageOut& p : packages) {
    Append(out, p.descriptor);
    for (const DplBlockRecord& b : p.blocks) Append(out, b);
  }
  for (const PackageOut& p : packages) {
    // Fills the gap up to the package's offset with zeros. The offsets never decrease, so the
    // resize can't cut off data already written.
    out.resize(p.descriptor.uDataOffset, 0);
    out.insert(out.end(), p.data.begin(), p.data.end());
  }
  return WriteFile(pszOut, out) ? 0 : 1;
}

// Writes the built header followed by the stream, with no index, descriptor or segments around
// them.
int WriteFhmPackage(const char* pszOut, const char* pszFolder) {
  ORV::DplBuildItem root;
  if (!FolderTree(pszFolder, root, 0)) {
    std::fprintf(stderr, "kdfpack: cannot read folder %s\n", pszFolder);
    return 1;
  }
  ORV::DplBuiltPackage built;
  ORV::BuildDplPackage(root, built);
  std::vector<uint8_t> out;
  Append(out, built.header);
  out.insert(out.end(), built.stream.begin(), built.stream.end());
  return WriteFile(pszOut, out) ? 0 : 1;
}

int WriteDfhmTable(const char* pszOut, const char* pszFolder) {
  // Breadth first: the root's children are entries 0..n-1, each folder's
  // children follow as one run.
  struct Pending {
    fs::path dir;
    uint32_t uEntry;  // the folder's entry, or UINT32_MAX for the root
  };
  // Grows in step with files, so that entry i and files[i] describe the same item. For a root with
  // folder a (holding x and y) and file b, the entries are a, b, x, y; a gets first child 2 and
  // count 2, and the root count is 2.
  std::vector<ORV::DfhmEntry> entries;
  std::vector<fs::path> files;  // per entry, empty for folders
  std::vector<Pending> queue{{fs::path(pszFolder), UINT32_MAX}};
  uint32_t uRoot = 0;
  // Uses an index because the loop body appends to the queue, which may move its elements. The
  // size is read again each time, so newly found folders are visited too.
  for (size_t q = 0; q < queue.size(); ++q) {
    const std::vector<fs::path> children = SortedChildren(queue[q].dir);
    const uint32_t first = static_cast<uint32_t>(entries.size());
    for (const fs::path& p : children) {
      std::error_code ec;
      ORV::DfhmEntry e{};
      if (fs::is_directory(p, ec)) {
        e.uKind = ORV::kDfhmKindFolder;
        // The entry is added only at the end of the loop body, so the current size is the index it
        // will get.
        queue.push_back({p, static_cast<uint32_t>(entries.size())});
        files.emplace_back();
      } else if (fs::is_regular_file(p, ec)) {
        e.uKind = 0;
        e.uAlignment = 16;
        files.push_back(p);
      } else {
        continue;
      }
      entries.push_back(e);
    }
    const uint32_t n = static_cast<uint32_t>(entries.size()) - first;
    if (queue[q].uEntry == UINT32_MAX) {
      uRoot = n;
    } else {
      // The folder's entry was written while its parent was processed, and its child range is
      // known only now. An empty folder gets a count of 0.
      entries[queue[q].uEntry].uFirstChild = first;
      entries[queue[q].uEntry].uChildCount = n;
    }
  }
  const uint64_t dataOffset = sizeof(ORV::DfhmHeader) + entries.size() * sizeof(ORV::DfhmEntry);
  std::vector<uint8_t> data;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].uKind == ORV::kDfhmKindFolder) continue;
    std::vector<uint8_t> bytes;
    if (!ReadFile(files[i], bytes)) {
      std::fprintf(stderr, "kdfpack: cannot read %s\n", files[i].string().c_str());
      return 1;
    }
    // Pads to a multiple of 16 counted from the start of the data block. The stored offset counts
    // from the start of the file.
    data.resize((data.size() + 15) / 16 * 16, 0);
    entries[i].uOffset = static_cast<uint32_t>(dataOffset + data.size());
    entries[i].uSize = static_cast<uint32_t>(bytes.size());
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  // The offsets above were cut to 32 bits before this test. A total beyond that range ends here,
  // so no shortened offset reaches a file.
  if (dataOffset + data.size() > 0xFFFFFFFFull) {
    std::fprintf(stderr, "kdfpack: the table is too large\n");
    return 1;
  }
  ORV::DfhmHeader h{};
  std::memcpy(h.acMagic, "DFHM", 4);
  h.uDataOffset = static_cast<uint32_t>(dataOffset);
  h.uEntryCount = static_cast<uint32_t>(entries.size());
  h.uRootCount = uRoot;
  std::vector<uint8_t> out;
  Append(out, h);
  for (const ORV::DfhmEntry& e : entries) Append(out, e);
  out.insert(out.end(), data.begin(), data.end());
  return WriteFile(pszOut, out) ? 0 : 1;
}
