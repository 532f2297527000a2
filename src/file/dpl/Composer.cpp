/*
 * Turns an index, which is a text list of files or an existing packed file, into one nested table
 * plus the sources whose bytes follow it, then plans the memory blocks its items load into.
 * ParseIndexAt and ComposeFromFileAt call each other for nested files; each level builds its
 * children's tables first and copies them into its own node. Item offsets are renumbered at every
 * level, so the outermost numbering is the one that stays. ComposeBlocks comes last, on a finished
 * result, and writes block numbers into the same records. Sources and sourceBytes run in parallel,
 * in the depth-first order of the table's records.
 */
#include "file/dpl/Composer.h"

#include <algorithm>
#include <cstring>

#include "file/FileAny.h"
#include "file/dpl/DfhmTable.h"

namespace ORV {

namespace {

constexpr uint64_t kU32Max = 0xFFFFFFFFull;

// Copies bytes instead of casting the pointer, since table positions come from stored offsets and
// need not be aligned.
uint32_t Get32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint16_t Get16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// An alignment of 0 leaves v as it is instead of dividing by zero. Dividing, rather than masking,
// also serves alignments that are not powers of two: 100 rounded to 48 gives 144.
uint64_t RoundUp(uint64_t v, uint32_t a) { return a ? (v + a - 1) / a * a : v; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The record's offset and block stay 0 here; AssignOffsets fills in the first and ComposeBlocks
// the second.
void AppendRecord(std::vector<uint8_t>& t, uint16_t uClass, uint32_t uAlign, uint32_t uSize) {
  DplItemRecord r{};
  r.uClass = uClass;
  r.uAlignment = uAlign;
  r.uSize = uSize;
  const size_t at = t.size();
  t.resize(at + sizeof(r));
  std::memcpy(t.data() + at, &r, sizeof(r));
}

IndexSourceFile MakeSource(const char* pszPath, uint32_t uSize, uint32_t uOffset, bool bDfhm, bool bWhole,
                           bool bAtOnce) {
  IndexSourceFile s{};
  size_t n = std::strlen(pszPath);
  // A longer path is cut to fit. The structure starts zeroed, so the byte after the copied text is
  // the terminator.
  if (n >= sizeof(s.szPath)) n = sizeof(s.szPath) - 1;
  std::memcpy(s.szPath, pszPath, n);
  s.uSize = uSize;
  s.uDataOffset = uOffset;
  s.bDfhm = bDfhm;
  s.bWholeFile = bWhole;
  s.bReadAtOnce = bAtOnce;
  return s;
}

// Walks a table tree depth first in table order. Node offsets, entry arrays
// and records are checked against the table; every stored entry is visited at
// most once in a tree, so more visits than the table can hold mean shared or
// cyclic nodes and fail the walk.
template <class Visitor>
struct TableWalk {
  const uint8_t* t;
  uint32_t uSize;
  Visitor& v;
  uint64_t uBudget;

  // Checks that the count itself lies in the table before reading it, then that the whole entry
  // array does. The sums are 64-bit, so a huge count or offset fails the comparison instead of
  // wrapping round.
  bool Node(uint64_t at, int32_t nDepth) {
    if (nDepth > kDplMaxDepth || at + 4 > uSize) return false;
    const uint32_t n = Get32(t + at);
    if (at + 4 + 8ull * n > uSize || n > uBudget) return false;
    uBudget -= n;
    if (!v.OnNode(at, n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t k = Get32(t + at + 4 + 8ull * i);
      // Offsets count from the start of the node that holds the entry, not from the start of the
      // table. That is what lets BuildTableNode copy a finished subtree into a parent without
      // touching it.
      const uint64_t target = at + Get32(t + at + 8 + 8ull * i);
      // Entries of any other kind are passed over without an error, and their offsets are not
      // checked.
      if (k == kDplKindData) {
        if (target + sizeof(DplItemRecord) > uSize || !v.OnRecord(target)) return false;
      } else if (k == kDplKindPackage) {
        if (!Node(target, nDepth + 1)) return false;
      }
    }
    return true;
  }
};

template <class Visitor>
bool WalkTable(const uint8_t* t, uint32_t uSize, Visitor& v) {
  if (t == nullptr || uSize < 4) return false;
  // The budget is the most entries the bytes could hold at 8 bytes each: a table of 100 bytes
  // allows 12 visits.
  TableWalk<Visitor> w{t, uSize, v, uSize / 8};
  return w.Node(0, 0);
}

// Accepts everything, so that a walk with it performs the structural checks alone.
struct NoVisit {
  bool OnNode(uint64_t, uint32_t) { return true; }
  bool OnRecord(uint64_t) { return true; }
};

// Byte-swaps a table tree of the other byte order in place.
struct SwapWalk {
  uint8_t* t;
  uint32_t uSize;
  uint64_t uBudget;
  static void Swap32(uint8_t* p) { Put32(p, __builtin_bswap32(Get32(p))); }
  static void Swap16(uint8_t* p) {
    const uint16_t v = __builtin_bswap16(Get16(p));
    std::memcpy(p, &v, 2);
  }
  // Repeats the checks of TableWalk instead of using it, because each number has to be swapped
  // before it can be tested or followed. After a failure the table is left partly swapped and must
  // be dropped.
  bool Node(uint64_t at, int32_t nDepth) {
    if (nDepth > kDplMaxDepth || at + 4 > uSize) return false;
    Swap32(t + at);
    const uint32_t n = Get32(t + at);
    if (at + 4 + 8ull * n > uSize || n > uBudget) return false;
    uBudget -= n;
    for (uint32_t i = 0; i < n; ++i) {
      Swap32(t + at + 4 + 8ull * i);
      Swap32(t + at + 8 + 8ull * i);
      const uint32_t k = Get32(t + at + 4 + 8ull * i);
      const uint64_t target = at + Get32(t + at + 8 + 8ull * i);
      if (k == kDplKindData) {
        if (target + sizeof(DplItemRecord) > uSize) return false;
        // Two 16-bit fields followed by three 32-bit ones; this has to match the layout of
        // DplItemRecord field by field.
        Swap16(t + target);
        Swap16(t + target + 2);
        Swap32(t + target + 4);
        Swap32(t + target + 8);
        Swap32(t + target + 12);
      } else if (k == kDplKindPackage) {
        if (!Node(target, nDepth + 1)) return false;
      }
    }
    return true;
  }
};

// The result serves to compare paths on the stack; files are opened under the path as it was
// given. Only the letters A to Z are lowered, so other bytes must match exactly.
std::string NormalisedPath(const char* psz) {
  std::string s(psz);
  for (char& c : s) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

void ComposedIndex::Reset() {
  uKind = 0;
  uOffset = 0;
  table.clear();
  table.shrink_to_fit();
  sources.clear();
  sources.shrink_to_fit();
  sourceBytes.clear();
  uDataSize = 0;
  uClass = 0;
}

// Only class 1 has a limit of its own; classes 0 and 2 may grow to the 32-bit maximum. A class 1
// limit of 0 puts every non-empty class 1 item in a block by itself.
void DplBlockWork::Init(uint32_t uClass1Limit) {
  uCount = 0;
  auLimit[0] = 0xFFFFFFFFu;
  auLimit[1] = uClass1Limit;
  auLimit[2] = 0xFFFFFFFFu;
}

// Lays out the count, then the kind and offset pairs, then the children's tables in order. With
// two 16-byte records the head takes 4 + 2 x 8 = 20 bytes, so the children start at 20 and 36. The
// output must not be the table of one of the entries, since it is overwritten first.
void BuildTableNode(const std::vector<ComposedIndex>& entries, std::vector<uint8_t>& out) {
  const uint32_t n = static_cast<uint32_t>(entries.size());
  out.assign(4 + 8ull * n, 0);
  Put32(out.data(), n);
  for (uint32_t i = 0; i < n; ++i) {
    Put32(out.data() + 4 + 8 * i, entries[i].uKind);
    // The current end of the output is where the child is about to be appended, so the offset has
    // to be stored before the insert.
    Put32(out.data() + 8 + 8 * i, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), entries[i].table.begin(), entries[i].table.end());
  }
}

// ---- blocks ----

int32_t CDplBlockComposer::AllocBlock(uint32_t uClass, uint32_t uSize, uint32_t uAlignment) {
  DplBlockWork& w = *m_pWork;
  // A class above 2 never joins an existing block. The block it opens is recorded as class 0, so
  // later class 0 requests may still join it.
  if (uClass <= 2) {
    for (uint32_t i = 0; i < w.uCount; ++i) {
      DplBlockRecord& b = w.aBlock[i];
      if (b.uClass != uClass) continue;
      const uint64_t uNew = RoundUp(b.uSize, uAlignment) + uSize;
      if (uNew <= w.auLimit[uClass]) {
        b.uSize = static_cast<uint32_t>(uNew);
        if (b.uAlignment < uAlignment) b.uAlignment = uAlignment;
        return static_cast<int32_t>(i);
      }
    }
  }
  if (w.uCount >= DplBlockWork::kCapacity) return -1;
  const uint32_t c = uClass > 2 ? 0 : uClass;
  // Below the limit the block gets one alignment of slack on top of the item. An item at or above
  // the limit gets a block of exactly its own size.
  const uint64_t uUsed = uSize < w.auLimit[c] ? static_cast<uint64_t>(uSize) + uAlignment : uSize;
  if (uUsed > kU32Max) return -1;
  w.aBlock[w.uCount] = DplBlockRecord{c, static_cast<uint32_t>(uUsed), uAlignment};
  return static_cast<int32_t>(w.uCount++);
}

// Keeps two separate accounts: the class total, as if everything of the class lay in one run, and
// the block that takes the request. The total has already been raised when AllocBlock fails, so
// the header is of no use after a false.
bool CDplBlockComposer::AccountAlloc(uint32_t uClass, uint32_t uSize, uint32_t uAlignment) {
  const uint32_t c = uClass > 2 ? 0 : uClass;
  const uint64_t t = RoundUp(m_pHeader->auClassTotal[c], uAlignment) + uSize;
  if (t > kU32Max) return false;
  m_pHeader->auClassTotal[c] = static_cast<uint32_t>(t);
  return AllocBlock(uClass, uSize, uAlignment) >= 0;
}

// ---- composer ----

CDplIndexComposer::CDplIndexComposer(COrv7FileAny* pFile) : m_pFile(pFile), m_bTargetPrefix(true) {}

void CDplIndexComposer::SetBasePath(const char* pszBase) { m_base = pszBase != nullptr ? pszBase : ""; }

// Puts the name of a text passed straight to ParseIndex at the bottom of the stack, so that a
// nested file leading back to it is refused. It clears the whole stack and so must not be called
// during a composition.
void CDplIndexComposer::SetRootName(const char* pszName) {
  m_stack.clear();
  if (pszName != nullptr && *pszName != 0) m_stack.push_back(NormalisedPath(pszName));
}

bool CDplIndexComposer::OnStack(const std::string& path) const {
  const std::string n = NormalisedPath(path.c_str());
  for (const std::string& s : m_stack) {
    if (s == n) return true;
  }
  return false;
}

// Rewrites the path in place, so that "$(COMMON)ui/a.dat" becomes "common/ui/a.dat" and a plain
// "ui/a.dat" becomes "target/ui/a.dat" while the prefix is on. A path that already starts with
// either folder is kept, so a second pass changes nothing. False means the result and its
// terminator do not fit, and the path is then unchanged.
bool CDplIndexComposer::ExpandMacros(char* pszPath, uint32_t* pLength, uint32_t uCapacity) {
  const uint32_t n = *pLength;
  if (n > 511) return true;
  const std::string path(pszPath, n);
  if (path.compare(0, 7, "common/") == 0 || path.compare(0, 7, "target/") == 0) return true;
  std::string out;
  if (path.compare(0, 9, "$(COMMON)") == 0) {
    out = (m_bTargetPrefix ? "common/" : "") + path.substr(9);
  } else if (path.compare(0, 9, "$(TARGET)") == 0) {
    out = (m_bTargetPrefix ? "target/" : "") + path.substr(9);
  } else {
    out = (m_bTargetPrefix ? "target/" : "") + path;
  }
  if (out.size() + 1 > uCapacity) return false;
  std::memcpy(pszPath, out.c_str(), out.size() + 1);
  *pLength = static_cast<uint32_t>(out.size());
  return true;
}

// The base path takes the place of the macro with no separator added between them. The macro
// counts only at the start of the path, and with no base set the path is kept and the answer is
// still true.
bool CDplIndexComposer::ExpandFixedMacro(char* pszPath, uint32_t* pLength, uint32_t uCapacity) {
  const std::string path(pszPath, *pLength);
  if (m_base.empty() || path.compare(0, 8, "$(FIXED)") != 0) return true;
  const std::string out = m_base + path.substr(8);
  if (out.size() + 1 > uCapacity) return false;
  std::memcpy(pszPath, out.c_str(), out.size() + 1);
  *pLength = static_cast<uint32_t>(out.size());
  return true;
}

// Reads a path, optionally quoted, then an alignment, then a type, the last two being optional.
// False means there is no entry on the line: it is blank, a comment, has an empty or unclosed
// path, or expands to more than 255 characters.
bool CDplIndexComposer::ParseLine(const char* pLine, uint32_t uLength, DplIndexLine* pOut) {
  if (uLength > kMaxLine) uLength = kMaxLine;
  const char* p = pLine;
  const char* end = pLine + uLength;
  while (p < end && IsBlank(*p)) ++p;
  if (p == end || *p == '#' || *p == ';') return false;
  const char* pathBegin;
  const char* pathEnd;
  if (*p == '"') {
    pathBegin = ++p;
    while (p < end && *p != '"' && *p != '\t') ++p;
    if (p == end || *p != '"') return false;
    pathEnd = p++;
  } else {
    pathBegin = p;
    while (p < end && !IsBlank(*p)) ++p;
    pathEnd = p;
  }
  if (pathEnd == pathBegin) return false;
  // Expanded in a buffer that holds any line; the result must fit 255 characters.
  char path[kMaxLine + 64];
  uint32_t n = static_cast<uint32_t>(pathEnd - pathBegin);
  std::memcpy(path, pathBegin, n);
  path[n] = 0;
  if (!ExpandMacros(path, &n, sizeof(path)) || n > 255) return false;

  auto token = [&](const char*& b, const char*& e) {
    while (p < end && IsBlank(*p)) ++p;
    b = p;
    while (p < end && !IsBlank(*p)) ++p;
    e = p;
  };
  const char *ab, *ae, *tb, *te;
  token(ab, ae);
  token(tb, te);
  uint64_t align = 0;
  const char* q = ab;
  for (; q < ae && *q >= '0' && *q <= '9'; ++q) {
    align = align * 10 + static_cast<uint32_t>(*q - '0');
    // Stops before the 64-bit number can overflow. The scan rests on a digit then, so no K is
    // applied and the range test below falls back to 16.
    if (align > kU32Max) break;
  }
  if (q < ae && (*q == 'K' || *q == 'k')) align *= 1024;
  // "64K" gives 65536, while "100", "-" and a missing token all end up as 16, because only
  // non-zero multiples of 16 are accepted.
  if (align == 0 || align > kU32Max || align % 16 != 0) align = 16;

  uint32_t uClass = 0;
  bool bNested = false;
  if (tb < te) {
    switch (*tb) {
      case 'V': case 'v': uClass = 1; break;
      case 'P': case 'p': uClass = 2; break;
      case 'L': case 'l': bNested = true; break;
      default: break;
    }
    // A t as second letter also marks a nested file but keeps the class of the first letter: "Vt"
    // is nested with class 1, "L" nested with class 0.
    if (te - tb >= 2 && (tb[1] == 't' || tb[1] == 'T')) bNested = true;
  }
  std::memcpy(pOut->szPath, path, n + 1);
  pOut->uAlignment = static_cast<uint32_t>(align);
  pOut->uClass = uClass;
  pOut->bNested = bNested;
  return true;
}

// Numbers the records back to back in walk order, ignoring alignment, and returns the end.
// Starting at 52, items of 100 and 50 bytes get offsets 52 and 152 and the result is 202. A bad
// table or an offset past 32 bits gives UINT64_MAX, so the callers' one comparison with kU32Max
// catches both.
uint64_t CDplIndexComposer::AssignOffsets(uint8_t* pTable, uint32_t uSize, uint64_t uRunning) {
  struct Assign {
    uint8_t* t;
    uint64_t uRun;
    bool OnNode(uint64_t, uint32_t) { return true; }
    bool OnRecord(uint64_t at) {
      DplItemRecord r;
      std::memcpy(&r, t + at, sizeof(r));
      r.uOffset = static_cast<uint32_t>(uRun);
      uRun += r.uSize;
      std::memcpy(t + at, &r, sizeof(r));
      return uRun <= kU32Max;
    }
  } a{pTable, uRunning};
  if (!WalkTable(pTable, uSize, a)) return UINT64_MAX;
  return a.uRun;
}

bool CDplIndexComposer::CheckTable(const uint8_t* pTable, uint32_t uSize) {
  NoVisit v;
  return WalkTable(pTable, uSize, v);
}

int32_t CDplIndexComposer::ParseIndex(const char* pText, uint32_t uLength, ComposedIndex* pResult) {
  if (pResult == nullptr) return kDplError;
  return ParseIndexAt(pText, uLength, pResult, 0);
}

// Builds one entry per accepted line, in line order. Text without any such line succeeds with an
// empty table, which callers must be ready for.
int32_t CDplIndexComposer::ParseIndexAt(const char* pText, uint32_t uLength, ComposedIndex* pResult, int32_t nDepth) {
  pResult->Reset();
  if (pText == nullptr) return uLength == 0 ? 0 : kDplError;
  std::vector<DplIndexLine> lines;
  for (uint32_t at = 0; at < uLength;) {
    uint32_t e = at;
    while (e < uLength && pText[e] != '\r' && pText[e] != '\n') ++e;
    DplIndexLine line;
    // With CR LF line ends the gap between the two characters is an empty line, which is skipped
    // here.
    if (e > at && ParseLine(pText + at, e - at, &line)) lines.push_back(line);
    at = e + 1;
  }
  if (lines.empty()) return 0;

  std::vector<ComposedIndex> entries(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const DplIndexLine& l = lines[i];
    ComposedIndex& e = entries[i];
    if (!l.bNested) {
      uint32_t uSize = 0;
      // A file that cannot be opened still gets its entry, with size 0, so the entries after it
      // keep their positions. A nested file that fails makes the whole index fail.
      if (m_pFile != nullptr && m_pFile->OpenPath(l.szPath, 1, kFileLoadPriority, false) >= 0) {
        const FileResult s = m_pFile->GetSize(1, false);
        if (s > 0 && static_cast<uint64_t>(s) <= kU32Max) uSize = static_cast<uint32_t>(s);
        m_pFile->Close(1, false);
      }
      e.uKind = kDplKindData;
      AppendRecord(e.table, static_cast<uint16_t>(l.uClass), l.uAlignment, uSize);
      e.sources.push_back(MakeSource(l.szPath, uSize, 0, false, false, false));
      e.sourceBytes.push_back(uSize);
    } else {
      const IndexSourceFile src = MakeSource(l.szPath, 0, 0, false, false, false);
      if (ComposeFromFileAt(src, l.uClass, &e, nDepth + 1) != 0) return kDplError;
      e.uKind = kDplKindPackage;
      // An empty nested index becomes a node with a count of 0; without these four bytes the
      // parent's entry would point at something that is not a node.
      if (e.table.empty()) e.table.assign(4, 0);
    }
    if (e.table.size() > kU32Max / 2) return kDplError;
  }
  BuildTableNode(entries, pResult->table);
  if (pResult->table.size() > kU32Max / 2) return kDplError;
  for (const ComposedIndex& e : entries) {
    pResult->sources.insert(pResult->sources.end(), e.sources.begin(), e.sources.end());
    pResult->sourceBytes.insert(pResult->sourceBytes.end(), e.sourceBytes.begin(), e.sourceBytes.end());
  }
  pResult->uKind = kDplKindPackage;
  const uint32_t uTable = static_cast<uint32_t>(pResult->table.size());
  // Replaces the offsets that nested tables got on their own, now counting from the end of the
  // joined table. The data size therefore includes the table.
  const uint64_t uEnd = AssignOffsets(pResult->table.data(), uTable, uTable);
  if (uEnd > kU32Max) return kDplError;
  pResult->uDataSize = uEnd;
  return 0;
}

int32_t CDplIndexComposer::ComposeFromFile(const IndexSourceFile& source, uint32_t uClass, ComposedIndex* pResult) {
  if (pResult == nullptr) return kDplError;
  return ComposeFromFileAt(source, uClass, pResult, 0);
}

int32_t CDplIndexComposer::ComposeFromFileAt(const IndexSourceFile& source, uint32_t uClass, ComposedIndex* pResult,
                                             int32_t nDepth) {
  pResult->Reset();
  char path[sizeof(source.szPath)];
  std::memcpy(path, source.szPath, sizeof(path));
  path[sizeof(path) - 1] = 0;
  // The stack holds just the chain of files now being composed, so a file may be listed twice side
  // by side but may not contain itself at any depth.
  if (nDepth > kMaxFileNesting || OnStack(path)) return kDplError;
  m_stack.push_back(NormalisedPath(path));
  IndexSourceFile src = source;
  std::memcpy(src.szPath, path, sizeof(path));
  const int32_t r = ComposeFile(src, uClass, pResult, nDepth);
  m_stack.pop_back();
  // A failed composition leaves nothing half built in the result.
  if (r != 0) pResult->Reset();
  return r;
}

// A short read counts as a failure.
bool CDplIndexComposer::ReadAt(uint64_t uOffset, void* pDest, uint32_t uSize) {
  if (m_pFile->Seek(static_cast<int64_t>(uOffset), 0, 1, false) < 0) return false;
  return m_pFile->Read(pDest, uSize, 1, false) == static_cast<FileResult>(uSize);
}

int32_t CDplIndexComposer::ComposeFile(const IndexSourceFile& src, uint32_t uClass, ComposedIndex* pResult,
                                       int32_t nDepth) {
  if (m_pFile == nullptr || m_pFile->OpenPath(src.szPath, 1, kFileLoadPriority, false) < 0) return kDplError;
  // Closes the file on each of the many returns below.
  struct Closer {
    COrv7FileAny* f;
    ~Closer() { f->Close(1, false); }
  } closer{m_pFile};
  const FileResult nSize = m_pFile->GetSize(1, false);
  if (nSize < 0 || static_cast<uint64_t>(nSize) > kU32Max) return kDplError;
  const uint32_t uFileSize = static_cast<uint32_t>(nSize);
  // Files shorter than four bytes match no magic and are treated as index text.
  uint8_t magic[4] = {};
  if (uFileSize >= 4 && !ReadAt(0, magic, 4)) return kDplError;

  if (uFileSize >= 4 && IsDfhmMagic(magic)) {
    uint8_t head[sizeof(DfhmHeader)];
    if (uFileSize < sizeof(head) || !ReadAt(0, head, sizeof(head))) return kDplError;
    // The first view covers only the header, to learn how long the table is; it is set to the full
    // table once that has been read.
    COrv7DFhm view(head, sizeof(head));
    const uint32_t uDataOffset = view.GetDataOffset();
    const uint64_t uNeeded = sizeof(DfhmHeader) + static_cast<uint64_t>(view.GetEntryCount()) * sizeof(DfhmEntry);
    if (uDataOffset < sizeof(DfhmHeader) || uDataOffset > uFileSize || uNeeded > uDataOffset) return kDplError;
    std::vector<uint8_t> table(uDataOffset);
    if (!ReadAt(0, table.data(), uDataOffset)) return kDplError;
    view.Set(table.data(), uDataOffset);
    // Builds one node per folder; the stack holds the entries of the open folders.
    struct Builder : IDfhmVisitor {
      const COrv7DFhm& t;
      std::vector<std::vector<ComposedIndex>> open;
      explicit Builder(const COrv7DFhm& tt) : t(tt), open(1) {}
      uint64_t uBytes = 0;
      bool OnFile(uint32_t i) override {
        uBytes += t.GetEntrySize(i);
        ComposedIndex e;
        e.uKind = kDplKindData;
        AppendRecord(e.table, static_cast<uint16_t>(t.GetEntryClass(i) & 0xFFFF), t.GetEntryAlignment(i),
                     t.GetEntrySize(i));
        open.back().push_back(std::move(e));
        return true;
      }
      bool OnFolderBegin(uint32_t) override {
        open.emplace_back();
        return true;
      }
      bool OnFolderEnd(uint32_t) override {
        ComposedIndex e;
        e.uKind = kDplKindPackage;
        // The node must be built before the pop, which destroys the folder's entries; after it,
        // the back of the stack is the parent folder.
        BuildTableNode(open.back(), e.table);
        open.pop_back();
        open.back().push_back(std::move(e));
        return true;
      }
    } b(view);
    if (!WalkDfhm(view, uFileSize, b) || b.open.size() != 1) return kDplError;
    BuildTableNode(b.open.back(), pResult->table);
    pResult->sources.push_back(MakeSource(src.szPath, uFileSize, 0, true, false, false));
    pResult->sourceBytes.push_back(b.uBytes);
  } else if (uFileSize >= 4 && magic[0] == 'F' && magic[1] == 'H' && magic[2] == 'M') {
    DplFhmHeader h;
    if (uFileSize < sizeof(h) || !ReadAt(0, &h, sizeof(h))) return kDplError;
    const bool bSwap = h.uByteOrder != kFhmByteOrderNative;
    if (bSwap) {
      uint8_t* p = reinterpret_cast<uint8_t*>(&h);
      // Starts at 4 because the magic is a run of single bytes, which has no byte order.
      for (uint32_t at = 4; at < sizeof(h); at += 4) SwapWalk::Swap32(p + at);
    }
    if (h.uTableSize < 4 || sizeof(h) + static_cast<uint64_t>(h.uTableSize) > uFileSize) return kDplError;
    pResult->table.resize(h.uTableSize);
    if (!ReadAt(sizeof(h), pResult->table.data(), h.uTableSize)) return kDplError;
    if (bSwap) {
      SwapWalk w{pResult->table.data(), h.uTableSize, h.uTableSize / 8};
      if (!w.Node(0, 0)) return kDplError;
    }
    if (!CheckTable(pResult->table.data(), h.uTableSize)) return kDplError;
    // The file's data part is streamed as it lies, so its items must lie back
    // to back in table order from the end of its table; a gap, an overlap or
    // another order would shift the items that follow.
    struct BackToBack {
      const uint8_t* t;
      uint64_t uRun;
      bool OnNode(uint64_t, uint32_t) { return true; }
      bool OnRecord(uint64_t at) {
        DplItemRecord r;
        std::memcpy(&r, t + at, sizeof(r));
        // Empty items occupy no bytes, so whatever offset they carry is accepted.
        if (r.uSize == 0) return true;
        if (r.uOffset != uRun) return false;
        uRun += r.uSize;
        return true;
      }
    } layout{pResult->table.data(), h.uTableSize};
    if (!WalkTable(pResult->table.data(), h.uTableSize, layout) || sizeof(h) + layout.uRun > uFileSize) return kDplError;
    pResult->sources.push_back(
        MakeSource(src.szPath, uFileSize, static_cast<uint32_t>(sizeof(h) + h.uTableSize), false, false, false));
    // Numbering from 0 is just a way to add up the item sizes. It overwrites the file's own
    // offsets, so the layout check above has to come first; the final offsets are set at the end
    // of the method.
    const uint64_t uItems = AssignOffsets(pResult->table.data(), h.uTableSize, 0);
    if (uItems > kU32Max) return kDplError;
    pResult->sourceBytes.push_back(uItems);
  } else if (uFileSize >= 4 && (std::memcmp(magic, "QTXR", 4) == 0 || std::memcmp(magic, "QTP3", 4) == 0)) {
    uint8_t head[16];
    if (uFileSize < sizeof(head) || !ReadAt(0, head, sizeof(head))) return kDplError;
    const uint32_t n = Get16(head + 6);
    const uint32_t uRead = static_cast<uint32_t>(std::min<uint64_t>(16 + 160ull * n, uFileSize));
    std::vector<uint8_t> pack(uRead);
    if (!ReadAt(0, pack.data(), uRead)) return kDplError;
    // The header part is the 16 leading bytes plus the 16-bit number at byte 12 of each entry: two
    // entries holding 96 give 16 + 192 = 208.
    uint64_t a = 16;
    for (uint32_t i = 0; i < n; ++i) {
      const uint64_t e = 16 + 160ull * i;
      if (e + 14 > uRead) break;
      a += Get16(pack.data() + e + 12);
    }
    // The header part is read at once; it cannot be longer than the pack.
    if (a > uFileSize) return kDplError;
    std::vector<ComposedIndex> items(2);
    items[0].uKind = kDplKindData;
    AppendRecord(items[0].table, 0, 16, static_cast<uint32_t>(a));
    items[1].uKind = kDplKindData;
    // The second item is the whole file, its header part included, so those first bytes are
    // streamed twice. The class given to a nested line takes effect only here.
    AppendRecord(items[1].table, static_cast<uint16_t>(uClass), 4096, uFileSize);
    BuildTableNode(items, pResult->table);
    pResult->sources.push_back(MakeSource(src.szPath, static_cast<uint32_t>(a), 0, false, true, true));
    pResult->sources.push_back(MakeSource(src.szPath, uFileSize, 0, false, true, false));
    pResult->sourceBytes.push_back(a);
    pResult->sourceBytes.push_back(uFileSize);
    pResult->uClass = uClass;
  } else {
    if (uFileSize > kMaxIndexText) return kDplError;
    std::vector<char> text(uFileSize);
    // The text is read completely before parsing, because parsing opens the listed files through
    // the same m_pFile.
    if (uFileSize > 0 && !ReadAt(0, text.data(), uFileSize)) return kDplError;
    return ParseIndexAt(text.data(), uFileSize, pResult, nDepth);
  }
  pResult->uKind = kDplKindPackage;
  const uint32_t uTable = static_cast<uint32_t>(pResult->table.size());
  const uint64_t uEnd = AssignOffsets(pResult->table.data(), uTable, uTable);
  if (uEnd > kU32Max) return kDplError;
  pResult->uDataSize = uEnd;
  return 0;
}

// Expects class totals and alignments to start at zero and pWork to be initialised, since it only
// adds to them. The passes must keep their order: blocks are filled first come, first served, so
// another order would give other block numbers.
int32_t CDplIndexComposer::ComposeBlocks(DplFhmHeader* pHeader, DplBlockWork* pWork, ComposedIndex* pResult) {
  if (pHeader == nullptr || pWork == nullptr || pResult == nullptr) return kDplError;
  if (pResult->table.empty()) pResult->table.assign(4, 0);
  if (pResult->table.size() > kU32Max / 2) return kDplError;
  uint8_t* t = pResult->table.data();
  const uint32_t uTable = static_cast<uint32_t>(pResult->table.size());
  const uint64_t uEnd = AssignOffsets(t, uTable, uTable);
  if (uEnd > kU32Max) return kDplError;
  pResult->uDataSize = uEnd;
  pHeader->uTableSize = uTable;
  pHeader->uStreamSize = static_cast<uint32_t>(uEnd);

  struct Align {
    uint8_t* t;
    DplFhmHeader* h;
    bool OnNode(uint64_t, uint32_t) { return true; }
    bool OnRecord(uint64_t at) {
      DplItemRecord r;
      std::memcpy(&r, t + at, sizeof(r));
      const uint32_t c = r.uClass <= 2 ? r.uClass : 0;
      // Empty items do not raise the alignment of their class.
      if (r.uSize > 0 && h->auClassAlign[c] < r.uAlignment) h->auClassAlign[c] = r.uAlignment;
      return true;
    }
  } align{t, pHeader};
  if (!WalkTable(t, uTable, align)) return kDplError;

  CDplBlockComposer blocks(pHeader, pWork);
  // Starting from nothing, with a table of 52 bytes, the class 0 total goes 16, 24, 84. Block 0
  // opens with 32 bytes, slack included, and grows to 40 and then 100.
  if (!blocks.AccountAlloc(0, 16, 16) || !blocks.AccountAlloc(0, 8, 16) || !blocks.AccountAlloc(0, uTable, 16)) {
    return kDplError;
  }
  // The loader's item objects: per node its array, per entry a node or a cell.
  struct Objects {
    const uint8_t* t;
    CDplBlockComposer& b;
    bool OnNode(uint64_t at, uint32_t n) {
      if (n > 0 && !b.AccountAlloc(0, 4 * n, 16)) return false;
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t k = Get32(t + at + 4 + 8ull * i);
        if ((k == kDplKindData || k == kDplKindPackage) && !b.AccountAlloc(0, 16, 16)) return false;
      }
      return true;
    }
    bool OnRecord(uint64_t) { return true; }
  } objects{t, blocks};
  if (!WalkTable(t, uTable, objects)) return kDplError;

  struct Data {
    uint8_t* t;
    DplFhmHeader* h;
    CDplBlockComposer& b;
    bool OnNode(uint64_t, uint32_t) { return true; }
    bool OnRecord(uint64_t at) {
      DplItemRecord r;
      std::memcpy(&r, t + at, sizeof(r));
      if (r.uSize == 0) {
        // An empty item takes no space and names block 0, which the class 0 requests above have
        // already opened.
        r.uBlock = 0;
      } else {
        const uint32_t c = r.uClass <= 2 ? r.uClass : 0;
        // Does the accounting of AccountAlloc by hand, because that method returns only success
        // and the record needs the block's index.
        const uint64_t total = RoundUp(h->auClassTotal[c], r.uAlignment) + r.uSize;
        if (total > kU32Max) return false;
        h->auClassTotal[c] = static_cast<uint32_t>(total);
        const int32_t k = b.AllocBlock(r.uClass, r.uSize, r.uAlignment);
        // The record stores its block in 16 bits.
        if (k < 0 || k > 0xFFFF) return false;
        r.uBlock = static_cast<uint16_t>(k);
      }
      std::memcpy(t + at, &r, sizeof(r));
      return true;
    }
  } data{t, pHeader, blocks};
  if (!WalkTable(t, uTable, data)) return kDplError;

  pHeader->uBlockCount = pWork->uCount;
  // The array of block records, 20 bytes each, can be sized only after all items are placed. This
  // request may open a block itself, so the count is taken again afterwards.
  if (!blocks.AccountAlloc(0, 20 * pWork->uCount, 16)) return kDplError;
  pHeader->uBlockCount = pWork->uCount;
  return 0;
}

}  // namespace ORV
