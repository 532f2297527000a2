#include "file/param/Txtio.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "file/param/ParamTree.h"
#include "file/param/TxtioFormat.h"

namespace ORV {

using namespace txtio;

namespace {

bool g_bMessage = true;
uint32_t g_uSerial = 0;  // serial of the last packed node written

constexpr uint32_t kStoreBytes = (sizeof(Txtio) + 15u) & ~15u;
constexpr int32_t kMaxHeader = 8;

void Message(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
void Message(const char* pszFormat, ...) {
  if (!g_bMessage) return;
  char sz[256];
  va_list ap;
  va_start(ap, pszFormat);
  std::vsnprintf(sz, sizeof(sz), pszFormat, ap);
  va_end(ap);
  std::fputs(sz, stdout);
}

// Turns the message switch off for one scope.
struct Quiet {
  bool bWas = g_bMessage;
  Quiet() { g_bMessage = false; }
  ~Quiet() { g_bMessage = bWas; }
};

// A read line as a pool entry; str text goes into pPool (a 256-byte slot) when one is given.
void ToEntry(const LineValue& v, Txtio::Entry& e, char* pSlot) {
  std::memset(&e, 0, sizeof(e));
  std::memcpy(e.szName, v.szName, 63);
  e.szName[63] = '\0';
  e.nState = 0;
  e.nType = v.nType;
  e.nLength = v.nLength;
  if (v.nType == kTypeStr) {
    if (pSlot && v.bHasText) {
      std::memcpy(pSlot, v.abValue, v.uTextBytes);
      pSlot[v.uTextBytes] = '\0';
      e.value.pStr = pSlot;
    }
  } else if (v.nType != kTypeUni) {
    std::memcpy(&e.value.n, v.abValue, 4);
  }
}

}  // namespace

static uint32_t LoadPoolBlock(Txtio* pStore, BlockLoad& ld, uint32_t uPos, int32_t nDepth, int32_t& nCode);
static uint32_t LoadPoolBody(Txtio* pStore, BlockLoad& ld, uint32_t uPos, int32_t nDepth, int32_t& nCode,
                             Txtio::Entry* pEntries, int32_t nList, Txtio::Child* pChildren, int32_t nChild,
                             char* pPool, int32_t nStrings);

uint32_t LoadPoolBlock(Txtio* pStore, BlockLoad& ld, uint32_t uPos, int32_t nDepth, int32_t& nCode) {
  const bool bReal = ld.pCursor != nullptr;
  // Header: the entry lines up to the second comment line ("# data"); "subend" or "eof" end it.
  LineValue v;
  Txtio::Entry aHeader[kMaxHeader];
  int32_t nHeader = 0, nComments = 0, nEnd = 0;
  while (nComments < 2 && !nEnd && !AtEnd(ld.pText, ld.uSize, uPos)) {
    const int32_t c = ParseLine(ld.pText, ld.uSize, uPos, Dialect::kPool, &v, nullptr);
    if (c == kLineTooLong) {
      ld.bBadText = true;
      nCode = kLineTooLong;
      return uPos;
    }
    if (c == kLineComment) ++nComments;
    else if (c == kLineSubEnd || c == kLineEof) nEnd = c;
    else if (c == kLineEntry && nHeader < kMaxHeader) ToEntry(v, aHeader[nHeader++], nullptr);
  }
  int32_t nList, nChild, nStrings;
  {
    // The counts are looked up as the store's own gets do (u16, else an 8-bit
    // entry); only a real load reports misses.
    const bool bWas = g_bMessage;
    if (!bReal) g_bMessage = false;
    Txtio hdr;
    hdr.attachLoaded(aHeader, -nHeader, nullptr, 0, nullptr, 0, nullptr, 0);
    auto count = [&](const char* pszName) -> int32_t {
      const uint16_t u = hdr.get(pszName, static_cast<uint16_t>(0xFFFF));
      if (u != 0xFFFF) return u;
      const Txtio::Entry* e = hdr.findEntry(pszName, kTypeS8, kTypeU8);
      if (e) return static_cast<uint8_t>(e->value.n);
      hdr.get(pszName, static_cast<int8_t>(0));  // reports the miss as the s8 look-up does
      return 0;
    };
    nList = count("listNum");
    nChild = count("childNum");
    g_bMessage = false;
    hdr.get("version", static_cast<int16_t>(0));
    const Txtio::Entry* e = hdr.findEntry("stringNum", kTypeU16, -1);
    nStrings = e ? static_cast<uint16_t>(e->value.n) : nList;
    g_bMessage = bWas;
  }

  auto* pEntries = reinterpret_cast<Txtio::Entry*>(ld.Carve(static_cast<uint64_t>(nList) * sizeof(Txtio::Entry)));
  auto* pChildren = reinterpret_cast<Txtio::Child*>(ld.Carve(static_cast<uint64_t>(nChild) * sizeof(Txtio::Child)));
  uint8_t* pStores = ld.Carve(static_cast<uint64_t>(nChild) * kStoreBytes);
  auto* pPool = reinterpret_cast<char*>(ld.Carve(static_cast<uint64_t>(nStrings) * Txtio::kStringSlot));
  const uint32_t nSlots = IndexSlotsFor(nList);
  auto* pIndex = reinterpret_cast<int32_t*>(ld.Carve(static_cast<uint64_t>(nSlots) * 4));
  if (bReal) {
    if ((nList && !pEntries) || (nChild && (!pChildren || !pStores)) || (nStrings && !pPool) ||
        (nSlots && !pIndex)) {
      nCode = kLineTooLong;  // caller memory smaller than the size query asked for
      return uPos;
    }
    pStore->attachLoaded(pEntries, nList, pChildren, nChild, pStores, kStoreBytes, pPool, nStrings);
  }
  if (nEnd) {
    nCode = nEnd;
    return uPos;
  }
  const uint32_t uEnd = LoadPoolBody(pStore, ld, uPos, nDepth, nCode, pEntries, nList, pChildren, nChild, pPool,
                                     nStrings);
  if (bReal && nSlots) {
    pStore->attachIndex(pIndex, nSlots);
    pStore->buildIndex();
  }
  return uEnd;
}

uint32_t LoadPoolBody(Txtio* pStore, BlockLoad& ld, uint32_t uPos, int32_t nDepth, int32_t& nCode,
                      Txtio::Entry* pEntries, int32_t nList, Txtio::Child* pChildren, int32_t nChild, char* pPool,
                      int32_t nStrings) {
  const bool bReal = ld.pCursor != nullptr;
  LineValue v;
  int32_t k = 0, j = 0, nUsedStrings = 0;
  for (;;) {
    if (AtEnd(ld.pText, ld.uSize, uPos)) {
      nCode = kLineEof;
      return uPos;
    }
    char szName[128];
    const int32_t c = ParseLine(ld.pText, ld.uSize, uPos, Dialect::kPool, &v, szName);
    switch (c) {
      case kLineEntry:
        if (k >= nList) {  // more entries than the block declared
          nCode = kLineTooLong;
          return uPos;
        }
        if (bReal) {
          char* pSlot = nullptr;
          if (v.nType == kTypeStr && v.bHasText && nUsedStrings < nStrings)
            pSlot = pPool + static_cast<size_t>(nUsedStrings++) * Txtio::kStringSlot;
          ToEntry(v, pEntries[k], pSlot);
          pStore->noteStrings(nUsedStrings);
        }
        ++k;
        break;
      case kLineSub: {
        if (j >= nChild || nDepth + 1 > kMaxDepth) {
          if (nDepth + 1 > kMaxDepth) ld.bBadText = true;
          nCode = kLineTooLong;
          return uPos;
        }
        if (bReal) std::memcpy(pChildren[j].szName, szName, 64);
        int32_t nChildCode = 0;
        uPos = LoadPoolBlock(bReal ? pChildren[j].pStore : nullptr, ld, uPos, nDepth + 1, nChildCode);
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

bool Txtio::ByteOrder::Copy(void* pDest, const void* pSrc, uint32_t uWidth) const {
  if (uWidth != 1 && uWidth != 2 && uWidth != 4) return false;
  auto* d = static_cast<uint8_t*>(pDest);
  const auto* s = static_cast<const uint8_t*>(pSrc);
  for (uint32_t i = 0; i < uWidth; ++i) d[i] = m_bSwap ? s[uWidth - 1 - i] : s[i];
  return true;
}

Txtio::Txtio() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

void Txtio::setMessage(bool bOn) { g_bMessage = bOn; }
bool Txtio::getMessage() { return g_bMessage; }

void Txtio::attachLoaded(Entry* pEntries, int32_t nList, Child* pChildren, int32_t nChild, uint8_t* pStores,
                         uint32_t uStoreBytes, char* pPool, int32_t nStrings) {
  if (nList < 0) {  // a read-only view over already filled records (the loader's header)
    m_pEntries = pEntries;
    m_nEntryCapacity = -nList;
    return;
  }
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  m_pEntries = nList ? pEntries : nullptr;  // (the index, if any, is attached after the body is read)
  m_nEntryCapacity = nList;
  m_pChildren = nChild ? pChildren : nullptr;
  m_nChildCapacity = nChild;
  m_pStrings = nStrings ? pPool : nullptr;
  m_nStringCapacity = nStrings;
  for (int32_t i = 0; i < nList; ++i) {
    std::memset(&pEntries[i], 0, sizeof(Entry));
    pEntries[i].nState = kStateFree;
    pEntries[i].nType = kTypeNone;
  }
  for (int32_t i = 0; i < nChild; ++i) {
    std::memset(&pChildren[i], 0, sizeof(Child));
    pChildren[i].pStore = new (pStores + static_cast<size_t>(i) * uStoreBytes) Txtio();
  }
}

void Txtio::noteStrings(int32_t nUsed) { m_nStringCount = nUsed; }

void Txtio::attachIndex(int32_t* pSlots, uint32_t nSlots) {
  m_pIndex = nSlots ? pSlots : nullptr;
  m_nIndexSlots = m_pIndex ? nSlots : 0;
}

void Txtio::buildIndex() {
  if (m_pIndex && m_pEntries) IndexBuild(m_pIndex, m_nIndexSlots, m_pEntries, m_nEntryCapacity, kStateFree);
}

// --- look-ups -----------------------------------------------------------------------------------

Txtio::Entry* Txtio::FindName(const char* pszName, bool bFreeToo) {
  if (!m_pEntries || !pszName) return nullptr;
  if (m_pIndex && !bFreeToo) {
    const int32_t i = IndexFind(m_pIndex, m_nIndexSlots, m_pEntries, pszName);
    return i < 0 ? nullptr : &m_pEntries[i];
  }
  for (int32_t i = 0; i < m_nEntryCapacity; ++i) {
    Entry& e = m_pEntries[i];
    if (!bFreeToo && (e.nState & kStateFree)) continue;
    if (std::strcmp(e.szName, pszName) == 0) return &e;
  }
  return nullptr;
}

Txtio::Entry* Txtio::findEntry(const char* pszName, int32_t nType, int32_t nType2) {
  Entry* e = FindName(pszName, false);
  if (e && (e->nType == nType || (nType2 >= 0 && e->nType == nType2))) return e;
  return nullptr;
}

namespace {
// The typed entry of a get, with the messages of a miss.
template <typename S>
typename S::Entry* Typed(S& store, typename S::Entry* e, const char* pszName, int32_t nType, bool bMissMessage) {
  if (!e) {
    if (bMissMessage) Message("Txtio::get : Can't get data : %s\n", pszName ? pszName : "");
    return nullptr;
  }
  if (e->nType != nType) {
    Message("Warning / Txtio::get / list type illegal! / %s, %d(%d)\n", pszName, e->nType, nType);
    return nullptr;
  }
  return e;
}
}  // namespace

const void* Txtio::get(const char* pszName, char16_t* pDest, size_t nDestBytes) {
  const Entry* e = Typed(*this, FindName(pszName, false), pszName, kTypeUni, false);
  if (!e) return nullptr;
  return pDest ? static_cast<const void*>(pDest) : static_cast<const void*>(e);
}

const void* Txtio::get(const char* pszName, char* pDest, size_t nDestSize) {
  Entry* e = Typed(*this, FindName(pszName, false), pszName, kTypeStr, false);
  if (!e || !pDest) return nullptr;
  if (!e->value.pStr) {
    Message("Error / Txtio::get() / string NULL! / %s\n", pszName);
    return nullptr;
  }
  if (nDestSize == 0) return pDest;
  size_t n = strnlen(e->value.pStr, kStringSlot - 1);
  if (n > nDestSize - 1) n = nDestSize - 1;
  std::memcpy(pDest, e->value.pStr, n);
  pDest[n] = '\0';
  return pDest;
}

uint32_t Txtio::get(const char* pszName, uint32_t uDefault) {
  Entry* e = FindName(pszName, false);
  if (!e) {
    Message("Txtio::get : Can't get data : %s\n", pszName ? pszName : "");
    return uDefault;
  }
  if (e->nType != kTypeU32 && e->nType != kTypeU32x) {
    Message("Warning / Txtio::get / list type illegal! / %s, %d(%d,%d)\n", pszName, e->nType, kTypeU32, kTypeU32x);
    return uDefault;
  }
  return e->value.u;
}

float Txtio::get(const char* pszName, float fDefault) {
  Entry* e = Typed(*this, FindName(pszName, false), pszName, kTypeFloat, true);
  return e ? e->value.f : fDefault;
}

#define ORV_POOL_GET(T, TYPE)                                                 \
  T Txtio::get(const char* pszName, T tDefault) {                             \
    Entry* e = Typed(*this, FindName(pszName, false), pszName, TYPE, true);   \
    return e ? static_cast<T>(e->value.n) : tDefault;                         \
  }
ORV_POOL_GET(int32_t, kTypeS32)
ORV_POOL_GET(uint16_t, kTypeU16)
ORV_POOL_GET(int16_t, kTypeS16)
ORV_POOL_GET(uint8_t, kTypeU8)
ORV_POOL_GET(int8_t, kTypeS8)
#undef ORV_POOL_GET

Txtio* Txtio::getChild(const char* pszName) {
  if (!m_pChildren || !pszName) return nullptr;
  for (int32_t i = 0; i < m_nChildCapacity; ++i) {
    if (std::strcmp(m_pChildren[i].szName, pszName) != 0) continue;
    Txtio* p = m_pChildren[i].pStore;
    if (!p || (p->m_nEntryCapacity == 0 && p->m_nChildCapacity == 0)) return nullptr;
    return p;
  }
  return nullptr;
}

// --- loading ------------------------------------------------------------------------------------

uint32_t Txtio::getLoadSize(const char* pText, uint32_t uSize) { return getBuffSize(pText, uSize, 0); }

uint32_t Txtio::getBuffSize(const char* pText, uint32_t uSize, uint32_t uPos) {
  if (!pText) {
    Message("Error / Txtio::getBuffSize / data is NULL.\n");
    return 0;
  }
  BlockLoad ld{pText, uSize, nullptr, nullptr};
  int32_t nCode = 0;
  LoadPoolBlock(nullptr, ld, uPos, 0, nCode);
  if (ld.bBadText || ld.nBytes > 0x7FFFFFFFu) return 0;
  return static_cast<uint32_t>(ld.nBytes);
}

uint32_t Txtio::load(const char* pText, uint32_t uSize, void* pMemory, uint32_t uMemSize, int32_t* pnCode) {
  auto* p = static_cast<uint8_t*>(pMemory);
  return loadText(pText, uSize, p, p ? p + uMemSize : nullptr, pnCode);
}

uint32_t Txtio::loadText(const char* pText, uint32_t uSize, uint8_t*& pCursor, uint8_t* pMemEnd, int32_t* pnCode) {
  int32_t nCode = kLineTooLong;
  uint32_t uPos = 0;
  if (pText && pCursor && pMemEnd >= pCursor) {
    BlockLoad ld{pText, uSize, pCursor, pMemEnd};
    uPos = LoadPoolBlock(this, ld, 0, 0, nCode);
    pCursor = ld.pCursor;
  }
  if (pnCode) *pnCode = nCode;
  return uPos;
}

int32_t Txtio::parseLine(const char* pText, uint32_t uSize, uint32_t& uPos, Entry* pEntry, char* pszChildName) {
  LineValue v;
  const int32_t c = ParseLine(pText, uSize, uPos, Dialect::kPool, &v, pszChildName);
  if (c == kLineEntry && pEntry) ToEntry(v, *pEntry, (v.nType == kTypeStr) ? TakeString() : nullptr);
  return c;
}

int64_t Txtio::getBinLoadSize(const void* pImage, uint32_t uSize, uint32_t uOffset) {
  ParamTreeImage img;
  img.Attach(pImage, uSize);
  ParamTreeWalk walk;
  const uint8_t* pNode = RelTarget(img.block, img.block.pBase, uOffset, 16);
  if (!pNode) return -1;
  const int64_t n = CountPackedChildren(img, walk, pNode, sizeof(Child) + sizeof(Txtio));
  return walk.bFailed ? -1 : n;
}

float Txtio::parseFloat(const char* psz) { return ParseFloat(psz); }
uint32_t Txtio::parseU32(const char* psz, int32_t nKind) { return ParseU32(psz, nKind); }
int32_t Txtio::parseS32(const char* psz) { return ParseS32(psz); }

// --- building -----------------------------------------------------------------------------------

void Txtio::setCapacity(int32_t nEntries, int32_t nComments, int32_t nChildren, int32_t nStrings) {
  attachIndex(nullptr, 0);
  m_nEntryCapacity = nEntries > 0 ? nEntries : 0;
  m_nCommentCapacity = nComments > 0 ? nComments : 0;
  m_nChildCapacity = nChildren > 0 ? nChildren : 0;
  m_nStringCapacity = nStrings == -1 ? m_nEntryCapacity : (nStrings > 0 ? nStrings : 0);
}

uint32_t Txtio::getMemSize() {
  uint64_t n = Align16(static_cast<uint64_t>(m_nEntryCapacity) * sizeof(Entry));
  n += Align16(static_cast<uint64_t>(m_nCommentCapacity) * sizeof(Comment));
  n += Align16(static_cast<uint64_t>(m_nChildCapacity) * sizeof(Child));
  n += static_cast<uint64_t>(m_nStringCapacity) * kStringSlot;
  return n > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(n);
}

void Txtio::attachBuffer(void* pMemory) {
  attachIndex(nullptr, 0);
  auto* p = static_cast<uint8_t*>(pMemory);
  const uint64_t a = Align16(static_cast<uint64_t>(m_nEntryCapacity) * sizeof(Entry));
  const uint64_t b = a + Align16(static_cast<uint64_t>(m_nCommentCapacity) * sizeof(Comment));
  const uint64_t c = b + Align16(static_cast<uint64_t>(m_nChildCapacity) * sizeof(Child));
  m_pEntries = p && m_nEntryCapacity ? reinterpret_cast<Entry*>(p) : nullptr;
  m_pComments = p && m_nCommentCapacity ? reinterpret_cast<Comment*>(p + a) : nullptr;
  m_pChildren = p && m_nChildCapacity ? reinterpret_cast<Child*>(p + b) : nullptr;
  m_pStrings = p && m_nStringCapacity ? reinterpret_cast<char*>(p + c) : nullptr;
  for (int32_t i = 0; m_pEntries && i < m_nEntryCapacity; ++i) {
    std::memset(&m_pEntries[i], 0, sizeof(Entry));
    m_pEntries[i].nState = kStateFree;
    m_pEntries[i].nType = kTypeNone;
  }
  for (int32_t i = 0; m_pComments && i < m_nCommentCapacity; ++i) {
    std::memset(&m_pComments[i], 0, sizeof(Comment));
    m_pComments[i].nAnchor = -1;
  }
  for (int32_t i = 0; m_pChildren && i < m_nChildCapacity; ++i) std::memset(&m_pChildren[i], 0, sizeof(Child));
  m_nEntryCount = m_nCommentCount = m_nChildCount = m_nStringCount = 0;
}

bool Txtio::setError(const char* pszName) {
  if (!m_pEntries) {
    Message("Error / Txtio::setError / No Init list\n");
    return false;
  }
  if (m_nEntryCount >= m_nEntryCapacity) {
    Message("Error / Txtio::setError / list num overflow : %d(%d)\n", m_nEntryCount, m_nEntryCapacity);
    return false;
  }
  const size_t n = pszName ? std::strlen(pszName) : 0;
  if (!pszName || n > 63) {
    Message("Error / Txtio::setError / strlen overflow : %d : %s\n", static_cast<int>(n), pszName ? pszName : "");
    return false;
  }
  return true;
}

char* Txtio::TakeString() {
  if (!m_pStrings || m_nStringCount >= m_nStringCapacity) return nullptr;
  return m_pStrings + static_cast<size_t>(m_nStringCount++) * kStringSlot;
}

namespace {
// The str rule: at most 255 characters, cut to length - 1 when at least that long.
void CopyStr(char* pSlot, const char* pszText, int32_t nLength) {
  size_t n = pszText ? strnlen(pszText, Txtio::kStringSlot - 1) : 0;
  if (nLength <= 0) n = 0;
  else if (n >= static_cast<size_t>(nLength)) n = static_cast<size_t>(nLength) - 1;
  if (n) std::memcpy(pSlot, pszText, n);
  pSlot[n] = '\0';
}
int32_t CapLength(int32_t n) { return n > 128 ? 128 : (n < 0 ? 0 : n); }
}  // namespace

#define ORV_POOL_SLOT(TYPE)                           \
  if (!setError(pszName)) return;                     \
  attachIndex(nullptr, 0);                            \
  Entry& e = m_pEntries[m_nEntryCount];               \
  std::memset(&e, 0, sizeof(e));                      \
  std::strncpy(e.szName, pszName, 63);                \
  e.nState = 0;                                       \
  e.nType = TYPE

void Txtio::set(const char* pszName, const char16_t* pText, int32_t nCount) {
  ORV_POOL_SLOT(kTypeUni);
  e.nLength = CapLength(nCount);
  ++m_nEntryCount;
}

void Txtio::set(const char* pszName, const char* pszText, int32_t nLength) {
  if (!setError(pszName)) return;
  char* pSlot = TakeString();
  if (!pSlot) {
    Message("Error / Txtio::set() / string_no overflow!\n");
    return;
  }
  ORV_POOL_SLOT(kTypeStr);
  e.nLength = CapLength(nLength);
  CopyStr(pSlot, pszText, e.nLength);
  e.value.pStr = pSlot;
  ++m_nEntryCount;
}

void Txtio::set(const char* pszName, float f) {
  ORV_POOL_SLOT(kTypeFloat);
  e.value.f = f;
  ++m_nEntryCount;
}

void Txtio::set(const char* pszName, uint32_t u, int32_t nKind) {
  if (nKind != kTypeU32 && nKind != kTypeU32x) {
    Message("Error / Txtio::set / data type not u_int : %d\n", nKind);
    return;
  }
  ORV_POOL_SLOT(nKind);
  e.value.u = u;
  ++m_nEntryCount;
}

void Txtio::set(const char* pszName, uint32_t u) { set(pszName, u, kTypeU32); }

#define ORV_POOL_SET(T, TYPE)                     \
  void Txtio::set(const char* pszName, T t) {     \
    ORV_POOL_SLOT(TYPE);                          \
    e.value.n = t;                                \
    ++m_nEntryCount;                              \
  }
ORV_POOL_SET(int32_t, kTypeS32)
ORV_POOL_SET(uint16_t, kTypeU16)
ORV_POOL_SET(int16_t, kTypeS16)
ORV_POOL_SET(uint8_t, kTypeU8)
ORV_POOL_SET(int8_t, kTypeS8)
#undef ORV_POOL_SET
#undef ORV_POOL_SLOT

bool Txtio::change(const char* pszName, const char16_t* pText, int32_t nCount) {
  Entry* e = FindName(pszName, true);
  if (!e) return false;
  e->nType = kTypeUni;
  e->nLength = CapLength(nCount);
  if (e->nState & kStateFree) attachIndex(nullptr, 0);  // a revived entry is not in the index
  e->nState = 0;
  return true;
}

bool Txtio::change(const char* pszName, const char* pszText, int32_t nLength) {
  if (!m_pStrings || m_nStringCount >= m_nStringCapacity) {
    Message("Error / Txtio::change() / string_no overflow!\n");
    return false;
  }
  Entry* e = FindName(pszName, true);
  if (!e) return false;
  char* pSlot = TakeString();
  e->nType = kTypeStr;
  e->nLength = CapLength(nLength);
  CopyStr(pSlot, pszText, e->nLength);
  e->value.pStr = pSlot;
  if (e->nState & kStateFree) attachIndex(nullptr, 0);  // a revived entry is not in the index
  e->nState = 0;
  return true;
}

bool Txtio::change(const char* pszName, float f) {
  Entry* e = FindName(pszName, true);
  if (!e) return false;
  e->nType = kTypeFloat;
  e->value.f = f;
  if (e->nState & kStateFree) attachIndex(nullptr, 0);  // a revived entry is not in the index
  e->nState = 0;
  return true;
}

bool Txtio::change(const char* pszName, uint32_t u, int32_t nKind) {
  if (nKind != kTypeU32 && nKind != kTypeU32x) {
    Message("Error / Txtio::set / data type not u_int : %d\n", nKind);
    return false;
  }
  Entry* e = FindName(pszName, true);
  if (!e) return false;
  e->nType = nKind;
  e->value.u = u;
  if (e->nState & kStateFree) attachIndex(nullptr, 0);  // a revived entry is not in the index
  e->nState = 0;
  return true;
}

#define ORV_POOL_CHANGE(T, TYPE)                   \
  bool Txtio::change(const char* pszName, T t) {   \
    Entry* e = FindName(pszName, true);            \
    if (!e) return false;                          \
    e->nType = TYPE;                               \
    e->value.n = t;                                \
    if (e->nState & kStateFree) attachIndex(nullptr, 0); \
    e->nState = 0;                                 \
    return true;                                   \
  }
ORV_POOL_CHANGE(int32_t, kTypeS32)
ORV_POOL_CHANGE(uint16_t, kTypeU16)
ORV_POOL_CHANGE(int16_t, kTypeS16)
ORV_POOL_CHANGE(uint8_t, kTypeU8)
ORV_POOL_CHANGE(int8_t, kTypeS8)
#undef ORV_POOL_CHANGE

void Txtio::setChild(const char* pszName, Txtio* pChild, uint32_t uWord0, uint32_t uWord1) {
  if (!m_pChildren || !pszName || m_nChildCount >= m_nChildCapacity) return;
  Child& c = m_pChildren[m_nChildCount++];
  std::memset(&c, 0, sizeof(c));
  std::strncpy(c.szName, pszName, 63);
  c.pStore = pChild;
  if (uWord0 || uWord1) {
    c.uShared = 0x80000000u | (uWord0 & 0x7FFFFFFFu);
    c.auWord[0] = uWord0;
    c.auWord[1] = uWord1;
  }
}

void Txtio::setComment(const char* pszText) {
  if (!m_pComments) {
    Message("Error / Txtio::setComment / No Init comment\n");
    return;
  }
  if (m_nCommentCount >= m_nCommentCapacity) {
    Message("Error / Txtio::setComment / comment num overflow : %d(%d)\n", m_nCommentCount, m_nCommentCapacity);
    return;
  }
  const size_t n = pszText ? std::strlen(pszText) : 0;
  if (!pszText || n > 60) {
    Message("Error / Txtio::setComment / strlen overflow : %d : %s\n", static_cast<int>(n), pszText ? pszText : "");
    return;
  }
  Comment& c = m_pComments[m_nCommentCount++];
  std::snprintf(c.szText, sizeof(c.szText), "# %s\n", pszText);
  c.nAnchor = m_nEntryCount;
}

bool Txtio::changeNum2Str(char* pszDest, size_t nSize, uint32_t uValue, int32_t nKind) {
  if (nKind != kTypeU32 && nKind != kTypeU32x) {
    Message("Error / Txtio::changeNum2Str / data type not u_int : %d\n", nKind);
    return false;
  }
  return pszDest && FormatU32(pszDest, nSize, uValue, nKind);
}

bool Txtio::MarkLoaded(void* pPath) {
  WalkPath& path = *static_cast<WalkPath*>(pPath);
  if (!path.Push(this)) return false;
  m_nEntryCount = m_nEntryCapacity;
  m_nChildCount = m_nChildCapacity;
  bool bOk = true;
  for (int32_t i = 0; m_pChildren && i < m_nChildCapacity && bOk; ++i) {
    if (m_pChildren[i].pStore) bOk = m_pChildren[i].pStore->MarkLoaded(pPath);
  }
  path.Pop();
  return bOk;
}

bool Txtio::markLoaded() {
  WalkPath path;
  return MarkLoaded(&path);
}

// --- writing ------------------------------------------------------------------------------------

namespace {

bool Written(const Txtio::Entry& e) {
  return !(e.nState & Txtio::kStateFree) && e.nType >= 0 && e.nType < kTypeUni;
}

void Indent(char* psz, int32_t nDepth) {
  const int32_t n = nDepth < kMaxDepth + 1 ? nDepth : kMaxDepth + 1;
  for (int32_t i = 0; i < n; ++i) psz[i] = '\t';
  psz[n] = '\0';
}

void WriteEntryLine(Sink& s, const char* pszInd, const Txtio::Entry& e) {
  const char* kw = kPoolKeywords[e.nType];
  const int32_t n32 = e.value.n;
  switch (e.nType) {
    case kTypeS8: s.Format("%s%s\t%s : %d\n", pszInd, kw, e.szName, static_cast<int8_t>(n32)); break;
    case kTypeU8: s.Format("%s%s\t%s : %d\n", pszInd, kw, e.szName, static_cast<uint8_t>(n32)); break;
    case kTypeS16: s.Format("%s%s\t%s : %d\n", pszInd, kw, e.szName, static_cast<int16_t>(n32)); break;
    case kTypeU16: s.Format("%s%s\t%s : %d\n", pszInd, kw, e.szName, static_cast<uint16_t>(n32)); break;
    case kTypeS32: s.Format("%s%s\t%s : %d\n", pszInd, kw, e.szName, n32); break;
    case kTypeU32:
    case kTypeU32x: {
      char sz[16];
      FormatU32(sz, sizeof(sz), e.value.u, e.nType);
      s.Format("%s%s\t%s : %s\n", pszInd, kw, e.szName, sz);
      break;
    }
    case kTypeFloat: s.Format("%s%s\t%s : %f\n", pszInd, kw, e.szName, static_cast<double>(e.value.f)); break;
    case kTypeStr: {
      char sz[Txtio::kStringSlot];
      const size_t n = e.value.pStr ? strnlen(e.value.pStr, Txtio::kStringSlot - 1) : 0;
      if (n) std::memcpy(sz, e.value.pStr, n);
      sz[n] = '\0';
      // The quoted text ends at the first double quote: a value holding one cannot be written.
      if (std::memchr(sz, '"', n) != nullptr) {
        s.bFailed = true;
        break;
      }
      s.Format("%s%s\t%s : \"%s\" %d\n", pszInd, kw, e.szName, sz, e.nLength);
      break;
    }
    default: break;
  }
}

}  // namespace

void Txtio::WriteTextTo(void* pSink, int32_t nDepth, void* pPath) const {
  Sink& s = *static_cast<Sink*>(pSink);
  WalkPath& path = *static_cast<WalkPath*>(pPath);
  if (!path.Push(this)) {
    s.bFailed = true;
    return;
  }
  char ind[kMaxDepth + 2];
  Indent(ind, nDepth);
  const int32_t nCap = m_pEntries ? m_nEntryCapacity : 0;
  int32_t nList = 0, nStrings = 0;
  for (int32_t i = 0; i < nCap; ++i) {
    if (!Written(m_pEntries[i])) continue;
    ++nList;
    nStrings += m_pEntries[i].nType == kTypeStr;
  }
  const int32_t nChild = m_pChildren ? m_nChildCount : 0;
  const char* u16 = kPoolKeywords[kTypeU16];
  s.Format("%s# system\n", ind);
  s.Format("%s%s\t%s : %d\n", ind, u16, "listNum", nList);
  s.Format("%s%s\t%s : %d\n", ind, u16, "childNum", nChild);
  s.Format("%s%s\t%s : %d\n", ind, u16, "stringNum", nStrings);
  s.Format("%s# data\n", ind);
  for (int32_t i = 0; i <= nCap && s.Ok(); ++i) {
    for (int32_t c = 0; m_pComments && c < m_nCommentCount; ++c) {
      const int32_t a = m_pComments[c].nAnchor;
      if (a == i || (i == nCap && a > nCap)) s.Format("%s%s", ind, m_pComments[c].szText);
    }
    if (i < nCap && Written(m_pEntries[i])) WriteEntryLine(s, ind, m_pEntries[i]);
  }
  if (nChild > 0) {
    s.Format("%s# child\n", ind);
    for (int32_t j = 0; j < nChild && s.Ok(); ++j) {
      s.Format("%s%s\t%s\n", ind, kPoolKeywords[kKeySub], m_pChildren[j].szName);
      if (m_pChildren[j].pStore) {
        m_pChildren[j].pStore->WriteTextTo(&s, nDepth + 1, &path);
      } else {
        s.Format("\t%s# null\n", ind);
        s.Format("\t%s%s\t%s : %d\n", ind, u16, "listNum", 0);
        s.Format("\t%s%s\t%s : %d\n", ind, u16, "childNum", 0);
      }
      s.Format("%s%s\n", ind, kPoolKeywords[kKeySubEnd]);
    }
  }
  if (nDepth == 0) s.Put("eof\n", 5);  // with its zero byte
  path.Pop();
}

void Txtio::WriteBinTo(void* pSink, void* pPath, bool bShared) const {
  Sink& s = *static_cast<Sink*>(pSink);
  WalkPath& path = *static_cast<WalkPath*>(pPath);
  if (!path.Push(this)) {
    s.bFailed = true;
    return;
  }
  const ByteOrder order(s.bBigEndian);
  const uint64_t nNode = s.nPos;
  uint32_t uSerial = 0;
  if (s.pBuf) uSerial = g_uSerial += 100;
  s.Word(m_nEntryCapacity > 0 ? 16u : 0u);
  s.Word(0);
  s.Word(uSerial);
  s.Word(0);
  for (int32_t i = 0; m_pEntries && i < m_nEntryCapacity; ++i) {
    const Entry& e = m_pEntries[i];
    if (!Written(e)) continue;
    if (e.nType == kTypeStr) {
      if (!e.value.pStr) {
        if (s.pBuf) Message("Error / Txtio::writeBin() / string NULL!\n");
        continue;
      }
      const uint64_t nDecl = static_cast<uint64_t>(e.nLength > 0 ? e.nLength : 0);
      uint64_t n = strnlen(e.value.pStr, kStringSlot - 1);
      if (n > nDecl) n = nDecl;
      s.Put(e.value.pStr, n);
      s.Zeros(nDecl - n);
      continue;
    }
    const uint32_t w = PackedScalarSize(e.nType);
    uint8_t b[4];
    order.Copy(b, &e.value.n, w);  // little-endian host: the low w bytes hold the value
    s.AlignTo(PackedAlignment(e.nType));
    s.Put(b, w);
  }
  s.AlignTo(16);
  const int32_t nChild = m_pChildren ? m_nChildCount : 0;
  if (nChild > 0) {
    const uint64_t nTable = s.nPos;
    s.PatchWord(nNode + 4, static_cast<uint32_t>(nTable - nNode));
    s.Word(static_cast<uint32_t>(nChild));
    for (int32_t j = 0; j < nChild; ++j) s.Word(0);
    s.AlignTo(16);
    for (int32_t j = 0; j < nChild && s.Ok(); ++j) {
      const Child& c = m_pChildren[j];
      if (bShared && (c.uShared & 0x80000000u)) {
        s.PatchWord(nTable + 4 + 4u * static_cast<uint32_t>(j), c.uShared);
        continue;
      }
      s.PatchWord(nTable + 4 + 4u * static_cast<uint32_t>(j), static_cast<uint32_t>(s.nPos - nTable));
      if (c.pStore) c.pStore->WriteBinTo(&s, &path, bShared);
      else s.Zeros(16);
    }
  }
  path.Pop();
}

uint32_t Txtio::getTextSize(int32_t nDepth) {
  Sink s;
  WalkPath path;
  WriteTextTo(&s, nDepth, &path);
  return s.Ok() && s.nPos <= 0x7FFFFFFFu ? static_cast<uint32_t>(s.nPos) : 0;
}

uint32_t Txtio::getBinSize(int32_t nDepth, bool bShared) {
  Sink s;
  WalkPath path;
  WriteBinTo(&s, &path, bShared);
  return s.Ok() && s.nPos <= 0x7FFFFFFFu ? static_cast<uint32_t>(s.nPos) : 0;
}

uint32_t Txtio::getWriteSize(bool bPacked) { return bPacked ? getBinSize(0) : getTextSize(0); }

bool Txtio::writeText(char* pBuffer, uint32_t uBufSize, uint32_t& uPos, int32_t nDepth) {
  if (!pBuffer || uPos > uBufSize) return false;
  Sink s;
  s.pBuf = reinterpret_cast<uint8_t*>(pBuffer) + uPos;
  s.nCapacity = uBufSize - uPos;
  WalkPath path;
  WriteTextTo(&s, nDepth, &path);
  if (!s.Ok()) return false;
  uPos += static_cast<uint32_t>(s.nPos);
  return true;
}

bool Txtio::writeBin(void* pBuffer, uint32_t uBufSize, uint32_t& uPos, int32_t nDepth, bool bBigEndian,
                     bool bShared) {
  if (!pBuffer || uPos > uBufSize) return false;
  Sink s;
  s.pBuf = static_cast<uint8_t*>(pBuffer) + uPos;
  s.nCapacity = uBufSize - uPos;
  s.bBigEndian = bBigEndian;
  WalkPath path;
  WriteBinTo(&s, &path, bShared);
  if (!s.Ok()) return false;
  uPos += static_cast<uint32_t>(s.nPos);
  return true;
}

uint32_t Txtio::write(void* pBuffer, uint32_t uBufSize, bool bPacked, bool bBigEndian) {
  uint32_t uPos = 0;
  const bool bOk = bPacked ? writeBin(pBuffer, uBufSize, uPos, 0, bBigEndian, false)
                           : writeText(static_cast<char*>(pBuffer), uBufSize, uPos, 0);
  return bOk ? uPos : 0;
}

}  // namespace ORV
