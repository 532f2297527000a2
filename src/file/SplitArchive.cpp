/*
 * Loads one archive's index into memory and serves reads of its named entries from the index file
 * and numbered part files. Opening parses the header, then the table, and publishes the result in
 * a single global. A name is then hashed and binary-searched to an entry pointer, which doubles as
 * the handle for size and read calls. An entry read is clamped to the entry and turned into an
 * archive address, which the raw read splits over parts opened on first use. A mutex guards the
 * parts and file positions but not the global, so open and close must not overlap other calls.
 */
#include "file/SplitArchive.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "win32/files.h"
#include "win32/sync.h"

namespace ORV {

namespace {

// Reads byte by byte because entries follow variable-length names and so may start at any
// alignment.
uint32_t Get16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }
uint64_t Get64(const uint8_t* p) { return static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32); }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The loop ends once either string does, so the last comparison is true only when both ended
// together.
bool NamesEqualNoCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (Upper(*a) != Upper(*b)) return false;
  }
  return *a == *b;
}

struct Archive {
  std::string name;
  HANDLE hIndex = INVALID_HANDLE_VALUE;
  int32_t nPartSize = 0;
  // Entry names point into these bytes, so the vector must not change size once the entries are
  // parsed.
  std::vector<uint8_t> table;             // the table as read
  std::vector<SplitArchiveEntry> entries;  // in table order
  // Part handles by part number; entry 0 is the index file. A map, so an
  // entry offset far out in a table of tiny parts costs no memory.
  std::map<uint64_t, HANDLE> parts;
  std::mutex partMutex;                    // part table growth and seek+read pairs
};

Archive* g_pArchive = nullptr;

// Seek and read share the handle's file position, which is why the archive read calls this under
// partMutex. Reaching the end of the file still succeeds, with fewer bytes in *pnRead; a failed
// seek leaves *pnRead as it was.
bool ReadAt(HANDLE h, uint64_t uOffset, void* pDest, uint32_t nCount, uint32_t* pnRead) {
  LARGE_INTEGER li;
  li.QuadPart = static_cast<LONGLONG>(uOffset);
  DWORD nRead = 0;
  if (!SetFilePointerEx(h, li, nullptr, FILE_BEGIN)) return false;
  const BOOL ok = ReadFile(h, pDest, nCount, &nRead, nullptr);
  *pnRead = nRead;
  return ok != FALSE;
}

}  // namespace

uint32_t SuperFastHash(const char* pData, int32_t nLength) {
  if (pData == nullptr || nLength <= 0) return 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(pData);
  uint32_t hash = static_cast<uint32_t>(nLength);
  const int32_t rem = nLength & 3;
  // Each round takes four bytes as two 16-bit halves; 11 bytes make two rounds and leave three for
  // the switch.
  for (int32_t n = nLength >> 2; n > 0; --n, p += 4) {
    hash += Get16(p);
    const uint32_t tmp = (Get16(p + 2) << 11) ^ hash;
    hash = (hash << 16) ^ tmp;
    hash += hash >> 11;
  }
  // Odd tail bytes are sign-extended: 0xE9 enters as 0xFFFFFFE9. Treating them as unsigned would
  // change the hash of names with such bytes, and they would no longer match the table.
  auto sbyte = [](uint8_t b) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(b))); };
  switch (rem) {
    case 3:
      hash += Get16(p);
      hash ^= hash << 16;
      hash ^= sbyte(p[2]) << 18;
      hash += hash >> 11;
      break;
    case 2:
      hash += Get16(p);
      hash ^= hash << 11;
      hash += hash >> 17;
      break;
    case 1:
      hash += sbyte(p[0]);
      hash ^= hash << 10;
      hash += hash >> 1;
      break;
    default:
      break;
  }
  hash ^= hash << 3;
  hash += hash >> 5;
  hash ^= hash << 4;
  hash += hash >> 17;
  hash ^= hash << 25;
  hash += hash >> 6;
  return hash;
}

uint32_t SplitArchiveNameHash(const char* pszName) {
  if (pszName == nullptr) return 0;
  std::string upper(pszName);
  for (char& c : upper) c = Upper(c);
  if (upper.size() > 0x7FFFFFFF) return 0;
  return SuperFastHash(upper.data(), static_cast<int32_t>(upper.size()));
}

bool SplitArchiveParseHeader(const uint8_t* pBytes, uint64_t nAvailable, SplitArchiveHeader* pHeader) {
  if (pBytes == nullptr || nAvailable < kSplitArchiveHeaderSize) return false;
  if (std::memcmp(pBytes, "KDF\0", 4) != 0) return false;
  pHeader->uVersion = static_cast<uint16_t>(Get16(pBytes + 4));
  pHeader->nPartSize = static_cast<int32_t>(Get32(pBytes + 8));
  pHeader->nEntryCount = static_cast<int32_t>(Get32(pBytes + 16));
  pHeader->uTableSize = Get32(pBytes + 20);
  if (pHeader->uVersion < kSplitArchiveMinVersion) return false;
  // A negative part size has no address space to split.
  return pHeader->nPartSize >= 0;
}

// Entries that cannot be served are skipped, so the result may be smaller than nCount even for a
// complete table.
uint32_t SplitArchiveParseTable(const uint8_t* pTable, uint32_t nTableBytes, int32_t nCount, int32_t nPartSize,
                                uint64_t nIndexFileSize, SplitArchiveEntry* pOut, uint32_t nMaxOut) {
  uint32_t nOut = 0;
  uint32_t pos = 0;
  for (int32_t i = 0; i < nCount && nOut < nMaxOut; ++i) {
    // The smallest entry is 24 fixed bytes plus the NUL of an empty name. pos never passes
    // nTableBytes, so the subtraction cannot wrap.
    if (nTableBytes - pos < kSplitArchiveEntryFixedSize + 1) break;
    const uint8_t* p = pTable + pos;
    const char* pszName = reinterpret_cast<const char*>(p + kSplitArchiveEntryFixedSize);
    const void* pNul = std::memchr(pszName, 0, nTableBytes - pos - kSplitArchiveEntryFixedSize);
    if (pNul == nullptr) break;  // name runs past the table's end
    const uint32_t nNameLen = static_cast<uint32_t>(static_cast<const char*>(pNul) - pszName);
    // Advances before the checks below, so a skipped entry still leads to the next one. A
    // five-character name takes 24 + 5 + 1 = 30 bytes.
    pos += kSplitArchiveEntryFixedSize + nNameLen + 1;
    SplitArchiveEntry e;
    e.uHash = Get32(p);
    e.uOffset = Get64(p + 4);
    e.uSize = Get64(p + 12);
    e.pszName = pszName;
    // Data that wraps the address space, or (single-file archives) lies past
    // the index file, cannot be served: such entries are left out.
    if (e.uOffset + e.uSize < e.uOffset) continue;
    if (nPartSize == 0 && e.uOffset + e.uSize > nIndexFileSize) continue;
    pOut[nOut++] = e;
  }
  return nOut;
}

bool SplitArchiveOpen(const char* pszPath) {
  if (g_pArchive != nullptr) return true;
  HANDLE h = CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER liSize;
  uint8_t header[kSplitArchiveHeaderSize];
  uint32_t nRead = 0;
  SplitArchiveHeader hdr;
  // The parser gets the count really read, so a file shorter than the header is refused. This also
  // keeps the subtraction from the file size below from wrapping.
  if (!GetFileSizeEx(h, &liSize) || !ReadAt(h, 0, header, sizeof(header), &nRead) ||
      !SplitArchiveParseHeader(header, nRead, &hdr)) {
    CloseHandle(h);
    return false;
  }
  Archive* a = new Archive;
  a->name = pszPath;
  a->hIndex = h;
  a->nPartSize = hdr.nPartSize;
  const uint64_t nFileSize = static_cast<uint64_t>(liSize.QuadPart);
  // The table cannot extend past the index file; what lies past it is not read.
  uint64_t nTable = hdr.uTableSize;
  if (nTable > nFileSize - kSplitArchiveHeaderSize) nTable = nFileSize - kSplitArchiveHeaderSize;
  a->table.resize(static_cast<size_t>(nTable));
  if (nTable > 0 && (!ReadAt(h, kSplitArchiveHeaderSize, a->table.data(), static_cast<uint32_t>(nTable), &nRead) ||
                     nRead != nTable)) {
    a->table.clear();  // an unreadable table leaves the archive without entries
  }
  const uint32_t nBytes = static_cast<uint32_t>(a->table.size());
  // An entry needs at least 25 bytes, so the table's real size limits the allocation whatever the
  // header claims: 1000 bytes allow 40 entries. A count of 0 or less takes this limit too, but the
  // parser then returns no entries.
  const uint32_t nMax = nBytes / (kSplitArchiveEntryFixedSize + 1);
  const uint32_t nCap = hdr.nEntryCount > 0 && static_cast<uint32_t>(hdr.nEntryCount) < nMax
                            ? static_cast<uint32_t>(hdr.nEntryCount)
                            : nMax;
  a->entries.resize(nCap);
  const uint32_t n = SplitArchiveParseTable(a->table.data(), nBytes, hdr.nEntryCount, hdr.nPartSize, nFileSize,
                                            a->entries.data(), nCap);
  a->entries.resize(n);
  a->parts[0] = h;
  // Published last, when table, entries and the first part are complete.
  g_pArchive = a;
  return true;
}

// The result points into the entry vector and stays valid until the archive is closed. The search
// relies on the table's ascending hash order; an unsorted table would make names unfindable.
HANDLE SplitArchiveFind(const char* pszMappedPath) {
  Archive* a = g_pArchive;
  if (a == nullptr || pszMappedPath == nullptr) return INVALID_HANDLE_VALUE;
  const uint32_t hash = SplitArchiveNameHash(pszMappedPath);
  const std::vector<SplitArchiveEntry>& e = a->entries;
  size_t lo = 0;
  size_t hi = e.size();
  size_t found = e.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (e[mid].uHash == hash) {
      found = mid;
      break;
    }
    if (e[mid].uHash < hash) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (found == e.size()) return INVALID_HANDLE_VALUE;
  if (NamesEqualNoCase(e[found].pszName, pszMappedPath)) return const_cast<SplitArchiveEntry*>(&e[found]);
  // Different names can share a hash, and the search may land anywhere in such a run. Step back to
  // its first entry, then compare names through to its end.
  size_t first = found;
  while (first > 0 && e[first - 1].uHash == hash) --first;
  for (size_t i = first; i < e.size() && e[i].uHash == hash; ++i) {
    if (NamesEqualNoCase(e[i].pszName, pszMappedPath)) return const_cast<SplitArchiveEntry*>(&e[i]);
  }
  return INVALID_HANDLE_VALUE;
}

namespace {
const SplitArchiveEntry* ToEntry(HANDLE hEntry) {
  Archive* a = g_pArchive;
  if (a == nullptr || hEntry == nullptr || hEntry == INVALID_HANDLE_VALUE || a->entries.empty()) return nullptr;
  const SplitArchiveEntry* p = static_cast<const SplitArchiveEntry*>(hEntry);
  // Only handles that point into this archive's table are accepted.
  if (p < a->entries.data() || p >= a->entries.data() + a->entries.size()) return nullptr;
  return p;
}
}  // namespace

bool SplitArchiveGetSize(HANDLE hEntry, uint64_t* pSize) {
  const SplitArchiveEntry* e = ToEntry(hEntry);
  if (e == nullptr || pSize == nullptr) return false;
  *pSize = e->uSize;
  return true;
}

bool SplitArchiveReadEntry(HANDLE hEntry, uint64_t uPosition, void* pDest, uint32_t nCount, uint32_t* pnRead) {
  *pnRead = 0;
  const SplitArchiveEntry* e = ToEntry(hEntry);
  if (e == nullptr) return false;
  if (uPosition >= e->uSize) return true;
  const uint64_t left = e->uSize - uPosition;
  // The cast loses nothing, since left is below a 32-bit count here. With size 100, position 90
  // and count 50, 10 bytes are read.
  if (nCount > left) nCount = static_cast<uint32_t>(left);
  return SplitArchiveRead(e->uOffset + uPosition, pDest, nCount, pnRead);
}

bool SplitArchiveRead(uint64_t uOffset, void* pDest, uint32_t nCount, uint32_t* pnRead) {
  *pnRead = 0;
  Archive* a = g_pArchive;
  if (a == nullptr) return false;
  // Held for the whole read, so another thread can neither move a file position between seek and
  // read nor change the part map.
  std::lock_guard<std::mutex> lock(a->partMutex);
  if (a->nPartSize == 0) return ReadAt(a->hIndex, uOffset, pDest, nCount, pnRead);
  const uint64_t partSize = static_cast<uint64_t>(a->nPartSize);
  uint32_t total = 0;
  uint8_t* dst = static_cast<uint8_t*>(pDest);
  while (total < nCount) {
    // With a part size of 1000, reading 800 bytes at 2500 takes 500 bytes from part 2 at offset
    // 500, then 300 from the start of part 3.
    const uint64_t k = uOffset / partSize;
    const uint64_t o = uOffset % partSize;
    if (k > 0x7FFFFFFF) break;  // no part file can carry that number
    // A new map entry starts as null, meaning not tried yet. A failed open stores
    // INVALID_HANDLE_VALUE instead, so later reads fail without trying the file again. Part 0 was
    // set when the archive was opened.
    HANDLE& hPart = a->parts[k];
    if (hPart == nullptr) {
      char name[256];
      const int n = std::snprintf(name, sizeof(name), "%s%i", a->name.c_str(), static_cast<int>(k));
      hPart = (n > 0 && n < static_cast<int>(sizeof(name)))
                        ? CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr)
                        : INVALID_HANDLE_VALUE;
    }
    uint64_t want = partSize - o;
    if (want > nCount - total) want = nCount - total;
    uint32_t got = 0;
    if (!ReadAt(hPart, o, dst + total, static_cast<uint32_t>(want), &got)) {
      *pnRead = total;
      return false;
    }
    total += got;
    uOffset += got;
    // A part shorter than the part size ends the read, since going on would put the next part's
    // bytes at the wrong place. The call still succeeds, so callers have to look at *pnRead.
    if (got < want) break;
  }
  *pnRead = total;
  return true;
}

void SplitArchiveClose() {
  Archive* a = g_pArchive;
  if (a == nullptr) return;
  g_pArchive = nullptr;
  // The index handle is also part 0, so closing the map's handles covers it; closing hIndex
  // separately would close it twice.
  for (const auto& [k, h] : a->parts) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  delete a;
}

bool SplitArchiveIsOpen() { return g_pArchive != nullptr; }

// Counts the entries kept by the parser, which can be fewer than the header states.
uint32_t SplitArchiveEntryCount() { return g_pArchive != nullptr ? static_cast<uint32_t>(g_pArchive->entries.size()) : 0; }

const SplitArchiveEntry* SplitArchiveEntryAt(uint32_t uIndex) {
  if (g_pArchive == nullptr || uIndex >= g_pArchive->entries.size()) return nullptr;
  return &g_pArchive->entries[uIndex];
}

}  // namespace ORV
