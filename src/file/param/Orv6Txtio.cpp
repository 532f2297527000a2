/*
 * Keeps named, typed entries and named child stores in fixed-capacity arrays that lie in memory
 * the caller supplies, and converts them from text and to text or packed binary. Loading runs the
 * same recursive block reader twice: without memory it adds up the bytes, with memory it carves
 * arrays and fills them. Building by hand goes through setCapacity, getMemSize, attachBuffer and
 * then the set calls. Look-ups use a name index after a load and a linear scan once entries are
 * changed. Writing mirrors this two-pass scheme, with a Sink that has no buffer giving the size.
 */
#include "file/param/Orv6Txtio.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "file/param/ParamTree.h"
#include "file/param/TxtioFormat.h"

namespace ORV {

using namespace txtio;

namespace {

// Child stores are laid out back to back in carved memory, so their size is rounded up to a
// multiple of 16; an object of 100 bytes would take 112.
constexpr uint32_t kStoreBytes = (sizeof(COrv6Txtio) + 15u) & ~15u;

// Copy of a read line into an entry record.
void ToEntry(const LineValue& v, COrv6Txtio::Entry& e) {
  // Clearing the whole record first leaves no stale bytes behind short names or values.
  std::memset(&e, 0, sizeof(e));
  std::memcpy(e.szName, v.szName, sizeof(e.szName));
  e.szName[127] = '\0';
  // State 0 has no kStateFree bit, which is what makes the slot visible to look-ups and writers.
  e.nState = 0;
  e.nType = v.nType;
  e.nLength = v.nLength;
  std::memcpy(e.abValue, v.abValue, sizeof(e.abValue));
}

int32_t ParseInto(const char* pText, uint32_t uSize, uint32_t& uPos, COrv6Txtio::Entry* pEntry, char* pszChild) {
  // The entry is filled only for kLineEntry. For every other code the caller's slot keeps its
  // contents, so a slot prepared as free stays free. A null pEntry parses the line just for its
  // code and position, as the size pass does for data lines.
  LineValue v;
  const int32_t nCode = ParseLine(pText, uSize, uPos, Dialect::kClassic, pEntry ? &v : nullptr, pszChild);
  if (nCode == kLineEntry && pEntry) ToEntry(v, *pEntry);
  return nCode;
}

// A header count: the u16 entry unless it reads 0xFFFF, else an 8-bit entry's byte, else 0.
int32_t HeaderCount(const COrv6Txtio::Entry* pHeader, int32_t nHeader, const char* pszName) {
  for (int32_t i = 0; i < nHeader; ++i) {
    const COrv6Txtio::Entry& e = pHeader[i];
    // The first entry with the name decides, even when its type is unusable. A u16 of 12 gives 12;
    // a u16 of 65535 passes both type tests and ends as 0.
    if (std::strcmp(e.szName, pszName) != 0) continue;
    uint16_t u16;
    std::memcpy(&u16, e.abValue, 2);
    if (e.nType == kTypeU16 && u16 != 0xFFFF) return u16;
    if (e.nType == kTypeS8 || e.nType == kTypeU8) return e.abValue[0];
    return 0;
  }
  return 0;
}

}  // namespace

static uint32_t LoadClassicBlock(COrv6Txtio* pStore, BlockLoad& ld, uint32_t uPos, int32_t nDepth,
                                 int32_t& nCode);
static uint32_t LoadClassicBody(COrv6Txtio* pStore, BlockLoad& ld, uint32_t uPos, int32_t nDepth, int32_t& nCode,
                                COrv6Txtio::Entry* pEntries, int32_t nList, COrv6Txtio::Child* pChildren,
                                int32_t nChild);

// Reads one block: header, arrays, then body. It runs with a null pStore and a null cursor to
// measure, and with real memory to load. Both passes must carve the same sizes in the same order,
// or the size returned by getBuffSize no longer fits the load.
uint32_t LoadClassicBlock(COrv6Txtio* pStore, BlockLoad& ld, uint32_t uPos, int32_t nDepth, int32_t& nCode) {
  // Header: two entry lines, or three when the first is "version".
  COrv6Txtio::Entry aHeader[3];
  // Header lines are parsed into real entries in the size pass too, because the counts in them
  // determine how much to carve. With "version" first, the block has three header lines, so
  // "listNum" and "childNum" are still both read before the body starts.
  int32_t nHeader = 0, nWant = 2;
  while (nHeader < nWant && !AtEnd(ld.pText, ld.uSize, uPos)) {
    const int32_t c = ParseInto(ld.pText, ld.uSize, uPos, &aHeader[nHeader], nullptr);
    // bBadText makes getBuffSize report 0, so an overlong line is already rejected when the size
    // is asked for.
    if (c == kLineTooLong) {
      ld.bBadText = true;
      nCode = kLineTooLong;
      return uPos;
    }
    if (c != kLineEntry) continue;
    if (nHeader == 0 && std::strcmp(aHeader[0].szName, "version") == 0) nWant = 3;
    ++nHeader;
  }
  const int32_t nList = HeaderCount(aHeader, nHeader, "listNum");
  const int32_t nChild = HeaderCount(aHeader, nHeader, "childNum");

  const bool bReal = ld.pCursor != nullptr;
  // This block's entries, child records, child stores and index slots are carved before its body
  // is read, so the memory of nested blocks follows that of their parent.
  auto* pEntries = reinterpret_cast<COrv6Txtio::Entry*>(ld.Carve(static_cast<uint64_t>(nList) * sizeof(COrv6Txtio::Entry)));
  auto* pChildren = reinterpret_cast<COrv6Txtio::Child*>(ld.Carve(static_cast<uint64_t>(nChild) * sizeof(COrv6Txtio::Child)));
  uint8_t* pStores = ld.Carve(static_cast<uint64_t>(nChild) * kStoreBytes);
  const uint32_t nSlots = IndexSlotsFor(nList);
  auto* pIndex = reinterpret_cast<int32_t*>(ld.Carve(static_cast<uint64_t>(nSlots) * 4));
  if (bReal) {
    if ((nList && !pEntries) || (nChild && (!pChildren || !pStores)) || (nSlots && !pIndex)) {
      nCode = kLineTooLong;  // caller memory smaller than the size query asked for
      return uPos;
    }
    // This must come before the body: it marks the slots free and constructs the child stores that
    // the recursion loads into.
    pStore->attachLoaded(aHeader, nHeader, pEntries, nList, pChildren, nChild, pStores, kStoreBytes);
  }
  const uint32_t uEnd = LoadClassicBody(pStore, ld, uPos, nDepth, nCode, pEntries, nList, pChildren, nChild);
  // The index is attached after the body because it is built from the entry names, and because
  // attachLoaded has cleared the index pointer. Until then the store has no index.
  if (bReal && nSlots) {
    pStore->attachIndex(pIndex, nSlots);
    pStore->buildIndex();
  }
  return uEnd;
}

// Reads lines until the block ends, calling LoadClassicBlock for each nested block. nCode tells
// the parent how it ended: kLineSubEnd lets the parent go on, while kLineEof and kLineTooLong stop
// all the enclosing blocks as well.
uint32_t LoadClassicBody(COrv6Txtio* pStore, BlockLoad& ld, uint32_t uPos, int32_t nDepth, int32_t& nCode,
                         COrv6Txtio::Entry* pEntries, int32_t nList, COrv6Txtio::Child* pChildren, int32_t nChild) {
  const bool bReal = ld.pCursor != nullptr;

  COrv6Txtio::Entry scratch;
  char szScratchName[128];
  int32_t k = 0, j = 0;
  for (;;) {
    if (AtEnd(ld.pText, ld.uSize, uPos)) {
      nCode = kLineEof;
      return uPos;
    }
    // Once the declared slots are full, a further line is parsed into scratch storage, so nothing
    // is written past the arrays before the count check below rejects it. With listNum 2, a third
    // entry line lands in scratch and ends the load.
    COrv6Txtio::Entry* pSlot = bReal && k < nList ? &pEntries[k] : (bReal ? &scratch : nullptr);
    char* pszName = bReal && j < nChild ? pChildren[j].szName : szScratchName;
    const int32_t c = ParseInto(ld.pText, ld.uSize, uPos, pSlot, pszName);
    switch (c) {
      case kLineEntry:
        // bBadText stays unset here, so the size pass still returns a size for such text. Both
        // passes stop at the same line, and the load reports the code.
        if (k >= nList) {  // more entries than the block declared
          nCode = kLineTooLong;
          return uPos;
        }
        ++k;
        break;
      case kLineSub: {
        // Too many children merely ends the read, but nesting beyond kMaxDepth also marks the text
        // bad. The depth limit bounds the recursion and the indent buffer used in writing.
        if (j >= nChild || nDepth + 1 > kMaxDepth) {
          if (nDepth + 1 > kMaxDepth) ld.bBadText = true;
          nCode = kLineTooLong;
          return uPos;
        }
        int32_t nChildCode = 0;
        // The nested block starts with its own header at the line after the child's name, and the
        // returned position is where this block continues.
        uPos = LoadClassicBlock(bReal ? pChildren[j].pStore : nullptr, ld, uPos, nDepth + 1, nChildCode);
        ++j;
        if (nChildCode == kLineTooLong || nChildCode == kLineEof) {
          nCode = nChildCode;
          return uPos;
        }
        break;
      }
      case kLineSubEnd:
      case kLineEof:
      case kLineTooLong:
        if (c == kLineTooLong) ld.bBadText = true;
        nCode = c;
        return uPos;
      default:
        break;
    }
  }
}

COrv6Txtio::COrv6Txtio()
    : m_nEntryCapacity(0),
      m_nCommentCapacity(0),
      m_nChildCapacity(0),
      m_nEntryCount(0),
      m_nCommentCount(0),
      m_nChildCount(0),
      m_pEntries(nullptr),
      m_pComments(nullptr),
      m_pChildren(nullptr),
      m_pIndex(nullptr),
      m_nIndexSlots(0) {
  std::memset(m_aHeader, 0, sizeof(m_aHeader));
}

// Pointer and slot count are kept in step: with no slots or no pointer both are cleared, and
// findEntry then scans.
void COrv6Txtio::attachIndex(int32_t* pSlots, uint32_t nSlots) {
  m_pIndex = nSlots ? pSlots : nullptr;
  m_nIndexSlots = m_pIndex ? nSlots : 0;
}

void COrv6Txtio::buildIndex() {
  if (m_pIndex && m_pEntries) IndexBuild(m_pIndex, m_nIndexSlots, m_pEntries, m_nEntryCapacity, kStateFree);
}

COrv6Txtio::~COrv6Txtio() = default;

// Points the store at carved arrays, which stay in the caller's memory and must outlive the store.
// nHeader must not exceed the size of m_aHeader, as the copy has no check of its own.
void COrv6Txtio::attachLoaded(const Entry* pHeader, int32_t nHeader, Entry* pEntries, int32_t nList,
                              Child* pChildren, int32_t nChild, uint8_t* pStores, uint32_t uStoreBytes) {
  std::memset(m_aHeader, 0, sizeof(m_aHeader));
  std::memcpy(m_aHeader, pHeader, sizeof(Entry) * static_cast<size_t>(nHeader));
  m_pEntries = nList ? pEntries : nullptr;
  m_pChildren = nChild ? pChildren : nullptr;
  m_pComments = nullptr;
  m_nEntryCapacity = nList;
  m_nChildCapacity = nChild;
  m_nCommentCapacity = 0;
  // The counts are the append positions for building, so they start at 0. Look-ups go by capacity
  // and the free flag instead, and therefore see loaded entries despite the zero count.
  m_nEntryCount = m_nCommentCount = m_nChildCount = 0;
  m_pIndex = nullptr;
  m_nIndexSlots = 0;
  // Slots start out free because a text may hold fewer entries than it declares; the unfilled ones
  // must not match a look-up or be written.
  for (int32_t i = 0; i < nList; ++i) {
    std::memset(&pEntries[i], 0, sizeof(Entry));
    pEntries[i].nState = kStateFree;
    pEntries[i].nType = kTypeNone;
  }
  for (int32_t i = 0; i < nChild; ++i) {
    std::memset(pChildren[i].szName, 0, sizeof(pChildren[i].szName));
    // Child stores are constructed in place, and nothing here deletes them: their storage belongs
    // to the block the caller supplied.
    pChildren[i].pStore = new (pStores + static_cast<size_t>(i) * uStoreBytes) COrv6Txtio();
  }
}

// --- look-ups -----------------------------------------------------------------------------------

COrv6Txtio::Entry* COrv6Txtio::findEntry(const char* pszName, int32_t nType, int32_t nType2) {
  if (!m_pEntries || !pszName) return nullptr;
  // A name found with the wrong type counts as missing, here and in the scan below. A negative
  // nType2 means that no second type is accepted.
  if (m_pIndex) {
    const int32_t i = IndexFind(m_pIndex, m_nIndexSlots, m_pEntries, pszName);
    if (i < 0) return nullptr;
    Entry& e = m_pEntries[i];
    return e.nType == nType || (nType2 >= 0 && e.nType == nType2) ? &e : nullptr;
  }
  for (int32_t i = 0; i < m_nEntryCapacity; ++i) {
    Entry& e = m_pEntries[i];
    if (e.nState & kStateFree) continue;
    if (std::strcmp(e.szName, pszName) != 0) continue;
    if (e.nType == nType || (nType2 >= 0 && e.nType == nType2)) return &e;
    return nullptr;
  }
  return nullptr;
}

const void* COrv6Txtio::get(const char* pszName, char16_t* pDest, size_t nDestBytes) {
  const Entry* e = findEntry(pszName, kTypeUni, -1);
  if (!e || !pDest) return nullptr;
  // An odd byte count is rounded down to whole 16-bit units. A destination smaller than the value
  // has its last unit overwritten with a terminator: 11 bytes become 10, which hold four
  // characters and the zero.
  const size_t n = nDestBytes < sizeof(e->abValue) ? nDestBytes & ~static_cast<size_t>(1) : sizeof(e->abValue);
  std::memcpy(pDest, e->abValue, n);
  if (n >= 2 && n < sizeof(e->abValue)) pDest[n / 2 - 1] = 0;
  return pDest;
}

const void* COrv6Txtio::get(const char* pszName, char* pDest, size_t nDestSize) {
  const Entry* e = findEntry(pszName, kTypeStr, -1);
  if (!e || !pDest) return nullptr;
  // With no room even for a terminator, the destination is returned untouched, so a non-null
  // result means that the entry exists.
  if (nDestSize == 0) return pDest;
  size_t n = strnlen(reinterpret_cast<const char*>(e->abValue), sizeof(e->abValue) - 1);
  // Longer text is cut to leave room for the terminator: "alpha" read into 4 bytes gives "alp".
  if (n > nDestSize - 1) n = nDestSize - 1;
  std::memcpy(pDest, e->abValue, n);
  pDest[n] = '\0';
  return pDest;
}

// Copies the leading bytes of the value, so a narrow type relies on the low byte coming first in
// memory. The default is returned for a missing name and also for an entry of another type.
#define ORV_TXTIO_GET(T, TYPE, TYPE2)                       \
  T COrv6Txtio::get(const char* pszName, T tDefault) {      \
    const Entry* e = findEntry(pszName, TYPE, TYPE2);       \
    if (!e) return tDefault;                                \
    T t;                                                    \
    std::memcpy(&t, e->abValue, sizeof(T));                 \
    return t;                                               \
  }
// Types are matched exactly and never converted; only uint32_t accepts two, since both kinds hold
// the same 32-bit value and differ in how they are written.
ORV_TXTIO_GET(float, kTypeFloat, -1)
ORV_TXTIO_GET(uint32_t, kTypeU32, kTypeU32x)
ORV_TXTIO_GET(int32_t, kTypeS32, -1)
ORV_TXTIO_GET(uint16_t, kTypeU16, -1)
ORV_TXTIO_GET(int16_t, kTypeS16, -1)
ORV_TXTIO_GET(uint8_t, kTypeU8, -1)
ORV_TXTIO_GET(int8_t, kTypeS8, -1)
#undef ORV_TXTIO_GET

COrv6Txtio* COrv6Txtio::getChild(const char* pszName) {
  if (!m_pChildren || !pszName) return nullptr;
  for (int32_t i = 0; i < m_nChildCapacity; ++i) {
    if (std::strcmp(m_pChildren[i].szName, pszName) != 0) continue;
    COrv6Txtio* p = m_pChildren[i].pStore;
    // A child with neither entry nor child slots is reported as absent, which is also how a null
    // child reads back after being written as an empty block.
    if (!p || (p->m_nEntryCapacity == 0 && p->m_nChildCapacity == 0)) return nullptr;
    return p;
  }
  return nullptr;
}

bool COrv6Txtio::hasEntryPrefix(const char* pszPrefix, size_t nLength) const {
  if (!m_pEntries || !pszPrefix) return false;
  for (int32_t i = 0; i < m_nEntryCapacity; ++i) {
    const Entry& e = m_pEntries[i];
    if (e.nState & kStateFree) continue;
    // Lengths above 127 are refused because the next line indexes the name at nLength, and 127 is
    // where the terminator of a full name sits.
    if (nLength > 127 || std::strncmp(e.szName, pszPrefix, nLength) != 0) continue;
    // The prefix must end at a name boundary: "pos" with length 3 matches "pos" and "pos.x" but
    // not "position".
    if (e.szName[nLength] == '\0' || e.szName[nLength] == '.') return true;
  }
  return false;
}

// --- loading ------------------------------------------------------------------------------------

uint32_t COrv6Txtio::getLoadSize(const char* pText, uint32_t uSize) { return getBuffSize(pText, uSize, 0); }

uint32_t COrv6Txtio::getBuffSize(const char* pText, uint32_t uSize, uint32_t uPos) {
  if (!pText) return 0;
  // Null cursor and end select the size pass. Its end code is dropped; a result of 0 stands for
  // null text, text marked bad or a total above 2^31-1.
  BlockLoad ld{pText, uSize, nullptr, nullptr};
  int32_t nCode = 0;
  LoadClassicBlock(nullptr, ld, uPos, 0, nCode);
  if (ld.bBadText || ld.nBytes > 0x7FFFFFFFu) return 0;
  return static_cast<uint32_t>(ld.nBytes);
}

uint32_t COrv6Txtio::load(const char* pText, uint32_t uSize, void* pMemory, uint32_t uMemSize, int32_t* pnCode) {
  auto* p = static_cast<uint8_t*>(pMemory);
  // p is a local cursor, so the advance made by loadText is not passed on. Null memory gives a
  // null end, which loadText turns down.
  return loadText(pText, uSize, p, p ? p + uMemSize : nullptr, pnCode);
}

uint32_t COrv6Txtio::loadText(const char* pText, uint32_t uSize, uint8_t*& pCursor, uint8_t* pMemEnd,
                              int32_t* pnCode) {
  // The code starts as a failure so that refused arguments report kLineTooLong with position 0.
  // The returned position alone does not show success; callers need pnCode.
  int32_t nCode = kLineTooLong;
  uint32_t uPos = 0;
  if (pText && pCursor && pMemEnd >= pCursor) {
    BlockLoad ld{pText, uSize, pCursor, pMemEnd};
    uPos = LoadClassicBlock(this, ld, 0, 0, nCode);
    // The caller's cursor moves past the memory used, so several texts can be loaded one after
    // another into one area. It is updated after a failed read as well.
    pCursor = ld.pCursor;
  }
  if (pnCode) *pnCode = nCode;
  return uPos;
}

int32_t COrv6Txtio::parseLine(const char* pText, uint32_t uSize, uint32_t& uPos, Entry* pEntry, char* pszChildName) {
  return ParseInto(pText, uSize, uPos, pEntry, pszChildName);
}

int64_t COrv6Txtio::getBinLoadSize(const void* pImage, uint32_t uSize, uint32_t uOffset) {
  ParamTreeImage img;
  img.Attach(pImage, uSize);
  ParamTreeWalk walk;
  // The start node needs 16 bytes inside the image, the size of the node header that WriteBinTo
  // emits.
  const uint8_t* pNode = RelTarget(img.block, img.block.pBase, uOffset, 16);
  if (!pNode) return -1;
  const int64_t n = CountPackedChildren(img, walk, pNode, sizeof(Child) + sizeof(COrv6Txtio));
  return walk.bFailed ? -1 : n;
}

// Adds uPerChild for each table slot at every level, but nothing for the starting node. A node
// with 3 children, one of which has 2 of its own, gives 5 times uPerChild. A slot without a node
// is still charged, since the table declares it.
int64_t CountPackedChildren(const ParamTreeImage& img, ParamTreeWalk& walk, const uint8_t* pNode,
                            uint32_t uPerChild) {
  if (!walk.Enter(pNode)) return 0;
  int64_t n = 0;
  const uint8_t* pTable = img.NodeChildren(pNode);
  const int32_t nCount = img.ChildCount(pTable);
  if (pTable && nCount > 0) {
    n += static_cast<int64_t>(nCount) * uPerChild;
    // The failure flag is tested on each turn so that a bad tree ends the walk early;
    // getBinLoadSize then discards the partial sum and returns -1.
    for (int32_t i = 0; i < nCount && !walk.bFailed; ++i) {
      const uint8_t* pChild = img.ChildNode(pTable, i);
      if (pChild) n += CountPackedChildren(img, walk, pChild, uPerChild);
    }
  }
  walk.Leave();
  return n;
}

float COrv6Txtio::parseFloat(const char* psz) { return ParseFloat(psz); }
uint32_t COrv6Txtio::parseU32(const char* psz, int32_t nKind) { return ParseU32(psz, nKind); }
int32_t COrv6Txtio::parseS32(const char* psz) { return ParseS32(psz); }
// The 16-bit and 8-bit parsers return the 32-bit result of ParseS32 unchanged, which leaves
// narrowing to the caller.
int32_t COrv6Txtio::parseU16(const char* psz) { return ParseS32(psz); }
int32_t COrv6Txtio::parseS16(const char* psz) { return ParseS32(psz); }
int32_t COrv6Txtio::parseU8(const char* psz) { return ParseS32(psz); }
int32_t COrv6Txtio::parseS8(const char* psz) { return ParseS32(psz); }

// --- building -----------------------------------------------------------------------------------

void COrv6Txtio::setCapacity(int32_t nEntries, int32_t nComments, int32_t nChildren) {
  // First step of building. It records sizes but leaves the array pointers alone, so getMemSize
  // and attachBuffer must follow before anything is added. Negative counts become 0.
  attachIndex(nullptr, 0);
  m_nEntryCapacity = nEntries > 0 ? nEntries : 0;
  m_nCommentCapacity = nComments > 0 ? nComments : 0;
  m_nChildCapacity = nChildren > 0 ? nChildren : 0;
}

uint32_t COrv6Txtio::getMemSize() {
  // The layout is entries, comments, children, each section starting at a multiple of 16.
  // attachBuffer computes the same offsets, so the two must be changed together. A total that does
  // not fit 32 bits gives 0.
  uint64_t n = Align16(static_cast<uint64_t>(m_nEntryCapacity) * sizeof(Entry));
  n = Align16(n + static_cast<uint64_t>(m_nCommentCapacity) * sizeof(Comment));
  n = Align16(n + static_cast<uint64_t>(m_nChildCapacity) * sizeof(Child));
  return n > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(n);
}

// The memory must hold getMemSize bytes and remains the caller's. A null pointer or a zero
// capacity leaves the array pointer null, which the add and write methods test for.
void COrv6Txtio::attachBuffer(void* pMemory) {
  attachIndex(nullptr, 0);
  auto* p = static_cast<uint8_t*>(pMemory);
  const uint64_t nEntries = Align16(static_cast<uint64_t>(m_nEntryCapacity) * sizeof(Entry));
  const uint64_t nComments = Align16(nEntries + static_cast<uint64_t>(m_nCommentCapacity) * sizeof(Comment));
  m_pEntries = p && m_nEntryCapacity ? reinterpret_cast<Entry*>(p) : nullptr;
  m_pComments = p && m_nCommentCapacity ? reinterpret_cast<Comment*>(p + nEntries) : nullptr;
  m_pChildren = p && m_nChildCapacity ? reinterpret_cast<Child*>(p + nComments) : nullptr;
  for (int32_t i = 0; m_pEntries && i < m_nEntryCapacity; ++i) {
    std::memset(&m_pEntries[i], 0, sizeof(Entry));
    m_pEntries[i].nState = kStateFree;
    m_pEntries[i].nType = kTypeNone;
  }
  for (int32_t i = 0; m_pComments && i < m_nCommentCapacity; ++i) {
    std::memset(&m_pComments[i], 0, sizeof(Comment));
    m_pComments[i].nAnchor = -1;
  }
  for (int32_t i = 0; m_pChildren && i < m_nChildCapacity; ++i) {
    std::memset(m_pChildren[i].szName, 0, sizeof(m_pChildren[i].szName));
    m_pChildren[i].pStore = nullptr;
  }
  m_nEntryCount = m_nCommentCount = m_nChildCount = 0;
}

bool COrv6Txtio::setError(const char* pszName) {
  // Despite the name, true means that an entry can be added: arrays attached, a free slot left and
  // a name of at most 256 characters.
  return m_pEntries && pszName && m_nEntryCount < m_nEntryCapacity && std::strlen(pszName) <= 256;
}

// Appends without looking for an existing entry of that name, so after two sets of one name the
// scan finds the first. When nothing can be added it returns -1, and the set methods then drop the
// value silently.
int32_t COrv6Txtio::SetSlot(const char* pszName, int32_t nType) {
  if (!setError(pszName)) return -1;
  attachIndex(nullptr, 0);  // the entries change: look-ups scan again
  Entry& e = m_pEntries[m_nEntryCount];
  std::memset(&e, 0, sizeof(e));
  // The cleared record keeps byte 127 as terminator, so a name of 200 characters is stored as its
  // first 127.
  std::strncpy(e.szName, pszName, 127);
  e.nState = 0;
  e.nType = nType;
  return m_nEntryCount++;
}

void COrv6Txtio::set(const char* pszName, const char16_t* pText, int32_t nCount) {
  const int32_t i = SetSlot(pszName, kTypeUni);
  if (i < 0) return;
  Entry& e = m_pEntries[i];
  // nCount includes the terminator: with nCount 4, "abcdef" is stored as "abc" plus a zero unit,
  // and nLength is 4. With 0 or a null text just the terminator is stored.
  if (nCount > 128) nCount = 128;
  if (nCount < 0) nCount = 0;
  e.nLength = nCount;
  int32_t n = 0;
  while (pText && n < nCount - 1 && pText[n]) ++n;
  if (n) std::memcpy(e.abValue, pText, static_cast<size_t>(n) * 2);
  e.abValue[n * 2] = e.abValue[n * 2 + 1] = 0;
}

void COrv6Txtio::set(const char* pszName, const char* pszText, int32_t nLength) {
  const int32_t i = SetSlot(pszName, kTypeStr);
  if (i < 0) return;
  Entry& e = m_pEntries[i];
  // Here, unlike in the 16-bit form, the length does not count the terminator: "abcdef" with
  // nLength 4 is stored as "abcd", and the zero goes after it.
  if (nLength > 128) nLength = 128;
  if (nLength < 0) nLength = 0;
  e.nLength = nLength;
  size_t n = pszText ? strnlen(pszText, kMaxStrBytes) : 0;
  if (n > static_cast<size_t>(nLength)) n = static_cast<size_t>(nLength);
  if (n) std::memcpy(e.abValue, pszText, n);
  e.abValue[n] = 0;
}

void COrv6Txtio::set(const char* pszName, float f) {
  const int32_t i = SetSlot(pszName, kTypeFloat);
  if (i >= 0) std::memcpy(m_pEntries[i].abValue, &f, 4);
}

void COrv6Txtio::set(const char* pszName, uint32_t u, int32_t nKind) {
  // Another kind is ignored before a slot is taken, so no half-set entry is left behind.
  if (nKind != kTypeU32 && nKind != kTypeU32x) return;
  const int32_t i = SetSlot(pszName, nKind);
  if (i >= 0) std::memcpy(m_pEntries[i].abValue, &u, 4);
}

void COrv6Txtio::set(const char* pszName, uint32_t u) { set(pszName, u, kTypeU32); }

// Narrow values are widened to 32 bits before storing, because WriteEntryLine reads four bytes and
// narrows them again. An int8_t of -3 fills all four bytes, and the getter takes back the first.
#define ORV_TXTIO_SET(T, TYPE)                               \
  void COrv6Txtio::set(const char* pszName, T t) {           \
    const int32_t i = SetSlot(pszName, TYPE);                \
    if (i < 0) return;                                       \
    const int32_t n = t;                                     \
    std::memcpy(m_pEntries[i].abValue, &n, 4);               \
  }
ORV_TXTIO_SET(int32_t, kTypeS32)
ORV_TXTIO_SET(uint16_t, kTypeU16)
ORV_TXTIO_SET(int16_t, kTypeS16)
ORV_TXTIO_SET(uint8_t, kTypeU8)
ORV_TXTIO_SET(int8_t, kTypeS8)
#undef ORV_TXTIO_SET

void COrv6Txtio::setChild(const char* pszName, COrv6Txtio* pChild) {
  if (!m_pChildren || !pszName || m_nChildCount >= m_nChildCapacity) return;
  Child& c = m_pChildren[m_nChildCount++];
  std::memset(c.szName, 0, sizeof(c.szName));
  std::strncpy(c.szName, pszName, 127);
  // Just the pointer is kept, so the child must live until the last look-up or write. A null child
  // is allowed and is written as an empty block.
  c.pStore = pChild;
}

void COrv6Txtio::setComment(const char* pszText) {
  if (!m_pComments || !pszText || m_nCommentCount >= m_nCommentCapacity || std::strlen(pszText) > 256) return;
  Comment& c = m_pComments[m_nCommentCount++];
  std::snprintf(c.szText, sizeof(c.szText), "# %s\n", pszText);
  // The anchor is the index of the next entry to be added, which places the comment before that
  // entry in the text. A comment set after two entries gets anchor 2.
  c.nAnchor = m_nEntryCount;
}

bool COrv6Txtio::changeNum2Str(char* pszDest, size_t nSize, uint32_t uValue, int32_t nKind) {
  return pszDest && FormatU32(pszDest, nSize, uValue, nKind);
}

// --- writing ------------------------------------------------------------------------------------

namespace {

// The type range matters as much as the free flag: WriteEntryLine uses the type as an index into
// the keyword table.
bool Written(const COrv6Txtio::Entry& e) { return !(e.nState & COrv6Txtio::kStateFree) && e.nType >= 0 && e.nType <= kTypeUni; }

void Indent(char* psz, int32_t nDepth) {
  // The cap of kMaxDepth + 1 tabs plus the terminator exactly fills the buffer that WriteTextTo
  // provides.
  const int32_t n = nDepth < kMaxDepth + 1 ? nDepth : kMaxDepth + 1;
  for (int32_t i = 0; i < n; ++i) psz[i] = '\t';
  psz[n] = '\0';
}

void WriteEntryLine(Sink& s, const char* pszInd, const char* const* apKw, const COrv6Txtio::Entry& e) {
  const char* kw = apKw[e.nType];
  int32_t n32;
  std::memcpy(&n32, e.abValue, 4);
  switch (e.nType) {
    case kTypeS8: s.Format("%s%s\t%s : %d\n", pszInd, kw, e.szName, static_cast<int8_t>(n32)); break;
    case kTypeU8: s.Format("%s%s\t%s : %d\n", pszInd, kw, e.szName, static_cast<uint8_t>(n32)); break;
    case kTypeS16: s.Format("%s%s\t%s : %d\n", pszInd, kw, e.szName, static_cast<int16_t>(n32)); break;
    case kTypeU16: s.Format("%s%s\t%s : %d\n", pszInd, kw, e.szName, static_cast<uint16_t>(n32)); break;
    case kTypeS32: s.Format("%s%s\t%s : %d\n", pszInd, kw, e.szName, n32); break;
    case kTypeU32:
    case kTypeU32x: {
      char sz[16];
      FormatU32(sz, sizeof(sz), static_cast<uint32_t>(n32), e.nType);
      s.Format("%s%s\t%s : %s\n", pszInd, kw, e.szName, sz);
      break;
    }
    case kTypeFloat: {
      float f;
      std::memcpy(&f, e.abValue, 4);
      // Six decimals are written, so 0.1234567 comes out as 0.123457.
      s.Format("%s%s\t%s : %f\n", pszInd, kw, e.szName, static_cast<double>(f));
      break;
    }
    case kTypeStr: {
      char sz[256];
      const size_t n = strnlen(reinterpret_cast<const char*>(e.abValue), 255);
      std::memcpy(sz, e.abValue, n);
      sz[n] = '\0';
      // The quoted text ends at the first double quote: a value holding one cannot be written.
      if (std::memchr(sz, '"', n) != nullptr) {
        s.bFailed = true;
        break;
      }
      s.Format("%s%s\t%s : \"%s\" %d\n", pszInd, kw, e.szName, sz, e.nLength);
      break;
    }
    case kTypeUni: {
      size_t n = 0;
      while (n < kMaxUniUnits && (e.abValue[n * 2] || e.abValue[n * 2 + 1])) ++n;
      // The 16-bit units go between the quotes as raw bytes, up to the first zero unit, so the
      // text is not plain single-byte text on such a line.
      s.Format("%s%s\t%s : \"", pszInd, kw, e.szName);
      s.Put(e.abValue, n * 2);
      s.Format("\" %d\n", e.nLength);
      break;
    }
    default: break;
  }
}

// Strings fill exactly their declared length, with no alignment before them. "abc" with length 8
// gives 3 characters and 5 zero bytes; with length 3 no terminator follows.
void WriteEntryValue(Sink& s, const COrv6Txtio::Entry& e) {
  if (e.nType == kTypeStr) {
    const uint64_t nDecl = static_cast<uint64_t>(e.nLength > 0 ? e.nLength : 0);
    uint64_t n = strnlen(reinterpret_cast<const char*>(e.abValue), 255);
    if (n > nDecl) n = nDecl;
    s.Put(e.abValue, n);
    s.Zeros(nDecl - n);
    return;
  }
  if (e.nType == kTypeUni) {
    // The length counts 16-bit units, so 4 gives 8 bytes. What the value array cannot supply is
    // filled with zeros.
    const uint64_t nDecl = static_cast<uint64_t>(e.nLength > 0 ? e.nLength : 0) * 2;
    const uint64_t n = nDecl < sizeof(e.abValue) ? nDecl : sizeof(e.abValue);
    s.Put(e.abValue, n);
    s.Zeros(nDecl - n);
    return;
  }
  s.AlignTo(PackedAlignment(e.nType));
  s.Value(e.abValue, PackedScalarSize(e.nType));
}

}  // namespace

// The two untyped pointers must be a Sink and a WalkPath. The path holds the stores being written
// from the root down; when Push refuses one, the whole write fails instead of recursing further.
void COrv6Txtio::WriteTextTo(void* pSink, int32_t nDepth, void* pPath) const {
  Sink& s = *static_cast<Sink*>(pSink);
  WalkPath& path = *static_cast<WalkPath*>(pPath);
  if (!path.Push(this)) {
    s.bFailed = true;
    return;
  }
  char ind[kMaxDepth + 2];
  Indent(ind, nDepth);
  int32_t nList = 0;
  // listNum has to equal the number of entry lines that follow, as the loader stops at a surplus
  // one; hence free slots are left out of the count.
  for (int32_t i = 0; m_pEntries && i < m_nEntryCapacity; ++i) nList += Written(m_pEntries[i]);
  const int32_t nChild = m_pChildren ? m_nChildCount : 0;
  s.Format("%s# system\n", ind);
  s.Format("%s%s\t%s : %d\n", ind, kClassicKeywords[kTypeU16], "listNum", nList);
  s.Format("%s%s\t%s : %d\n", ind, kClassicKeywords[kTypeU16], "childNum", nChild);
  s.Format("%s# data\n", ind);
  const int32_t nCap = m_pEntries ? m_nEntryCapacity : 0;
  // The loop runs one step past the last slot so that comments set after the final entry are still
  // written. With 2 slots, anchor 2 is reached at i = 2.
  for (int32_t i = 0; i <= nCap && s.Ok(); ++i) {
    for (int32_t c = 0; m_pComments && c < m_nCommentCount; ++c) {
      const int32_t a = m_pComments[c].nAnchor;
      if (a == i || (i == nCap && a > nCap)) s.Format("%s%s", ind, m_pComments[c].szText);
    }
    if (i < nCap && Written(m_pEntries[i])) WriteEntryLine(s, ind, kClassicKeywords, m_pEntries[i]);
  }
  if (nChild > 0) {
    s.Format("%s# child\n", ind);
    for (int32_t j = 0; j < nChild && s.Ok(); ++j) {
      s.Format("%s%s\t%s\n", ind, kClassicKeywords[kKeySub], m_pChildren[j].szName);
      if (m_pChildren[j].pStore) {
        m_pChildren[j].pStore->WriteTextTo(&s, nDepth + 1, &path);
      } else {
        // A null child still needs both header lines, because the loader reads two entries before
        // it treats anything as body.
        s.Format("\t%s# null\n", ind);
        s.Format("\t%s%s\t%s : %d\n", ind, kClassicKeywords[kTypeU16], "listNum", 0);
        s.Format("\t%s%s\t%s : %d\n", ind, kClassicKeywords[kTypeU16], "childNum", 0);
      }
      s.Format("%s%s\n", ind, kClassicKeywords[kKeySubEnd]);
    }
  }
  // One "eof" closes the whole text, so nested stores leave it out.
  if (nDepth == 0) s.Text("eof\n");
  path.Pop();
}

void COrv6Txtio::WriteBinTo(void* pSink, void* pPath) const {
  Sink& s = *static_cast<Sink*>(pSink);
  WalkPath& path = *static_cast<WalkPath*>(pPath);
  if (!path.Push(this)) {
    s.bFailed = true;
    return;
  }
  // A node starts with four words: the offset of its values, the offset of its child table, and
  // two zeros. Offsets count from the node's start, so the values right after the header are at
  // 16; 0 means none. The child offset is patched in once the table's position is known.
  const uint64_t nNode = s.nPos;
  s.Word(m_nEntryCapacity > 0 ? 16u : 0u);
  s.Word(0);
  s.Word(0);
  s.Word(0);
  for (int32_t i = 0; m_pEntries && i < m_nEntryCapacity; ++i) {
    if (Written(m_pEntries[i])) WriteEntryValue(s, m_pEntries[i]);
  }
  s.AlignTo(16);
  const int32_t nChild = m_pChildren ? m_nChildCount : 0;
  if (nChild > 0) {
    // The table holds the count and then one offset per child, relative to the table. For a node
    // at 0 with 20 value bytes, the values end at 36 and the table starts at 48; with two children
    // it ends at 60, so the first child starts at 64 and its offset is 16.
    const uint64_t nTable = s.nPos;
    s.PatchWord(nNode + 4, static_cast<uint32_t>(nTable - nNode));
    s.Word(static_cast<uint32_t>(nChild));
    for (int32_t j = 0; j < nChild; ++j) s.Word(0);
    s.AlignTo(16);
    for (int32_t j = 0; j < nChild && s.Ok(); ++j) {
      s.PatchWord(nTable + 4 + 4u * static_cast<uint32_t>(j), static_cast<uint32_t>(s.nPos - nTable));
      if (m_pChildren[j].pStore) m_pChildren[j].pStore->WriteBinTo(&s, &path);
      else s.Zeros(16);
    }
  }
  path.Pop();
}

uint32_t COrv6Txtio::getTextSize(int32_t nDepth) {
  Sink s;
  WalkPath path;
  WriteTextTo(&s, nDepth, &path);
  // A failed walk and a size above 2^31-1 both give 0.
  return s.Ok() && s.nPos <= 0x7FFFFFFFu ? static_cast<uint32_t>(s.nPos) : 0;
}

uint32_t COrv6Txtio::getBinSize(int32_t nDepth) {
  Sink s;
  WalkPath path;
  WriteBinTo(&s, &path);
  return s.Ok() && s.nPos <= 0x7FFFFFFFu ? static_cast<uint32_t>(s.nPos) : 0;
}

uint32_t COrv6Txtio::getWriteSize(bool bPacked) { return bPacked ? getBinSize(0) : getTextSize(0); }

bool COrv6Txtio::writeText(char* pBuffer, uint32_t uBufSize, uint32_t& uPos, int32_t nDepth) {
  if (!pBuffer || uPos > uBufSize) return false;
  // The sink starts at uPos and counts from there. uPos moves on success only, though a failed
  // write may already have changed the buffer after it.
  Sink s;
  s.pBuf = reinterpret_cast<uint8_t*>(pBuffer) + uPos;
  s.nCapacity = uBufSize - uPos;
  WalkPath path;
  WriteTextTo(&s, nDepth, &path);
  if (!s.Ok()) return false;
  uPos += static_cast<uint32_t>(s.nPos);
  return true;
}

bool COrv6Txtio::writeBin(void* pBuffer, uint32_t uBufSize, uint32_t& uPos, int32_t nDepth) {
  if (!pBuffer || uPos > uBufSize) return false;
  Sink s;
  // Alignment and offsets are relative to this start, not to pBuffer, so the image is laid out the
  // same wherever uPos stands.
  s.pBuf = static_cast<uint8_t*>(pBuffer) + uPos;
  s.nCapacity = uBufSize - uPos;
  WalkPath path;
  WriteBinTo(&s, &path);
  if (!s.Ok()) return false;
  uPos += static_cast<uint32_t>(s.nPos);
  return true;
}

uint32_t COrv6Txtio::write(void* pBuffer, uint32_t uBufSize, bool bPacked) {
  uint32_t uPos = 0;
  const bool bOk = bPacked ? writeBin(pBuffer, uBufSize, uPos, 0)
                           : writeText(static_cast<char*>(pBuffer), uBufSize, uPos, 0);
  // 0 means failure, as even an empty store writes its header.
  return bOk ? uPos : 0;
}

}  // namespace ORV
