/*
 * Stores each distinct text once, so that equal names share one record and can be compared by
 * pointer. Lookup hashes the text, folds the hash to 16 bits and walks one bucket chain; a miss
 * makes a new record. Records are cut from pages and never move or get freed singly, while the
 * bucket and id arrays are reallocated as they grow. Init has to succeed before names can be made,
 * and Destroy releases everything together.
 */
#include "vexil/builtin/NameTable.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "vexil/Memory.h"

namespace vexil {

// Init interns these in order into an empty table, so a name's position is also its id: "_x" gets
// 0 and "_y" gets 1. Inserting or repeating an entry shifts the ids after it.
const char* const kCommonNameTexts[kCommonNameCount] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha", "_visible", "_width",
    "_height", "_rotation", "_taget", "_framesloaded", "_name", "_droptarget", "_url", "_highquality",
    "_focusrect", "_soundbuftime", "_quality", "_xmouse", "_ymouse", "_parent", "_root", "_level0", "_global",
    "this", "super", "arguments", "null", "undefined", "true", "false", "toString", "onLoad", "onUnload",
    "onEnterFrame", "onMouseMove", "onMouseDown", "onMouseUp", "onKeyDown", "onKeyUp", "onData", "onPress",
    "onRelease", "onReleaseOutside", "onRollOut", "onRollOver", "onDragOut", "onDragOver", "prototype",
    "__proto__", "constructor", "__constructor__", "Object", "Function"};

namespace {
constexpr uint32_t kM = 0x5bd1e995;
constexpr int kR = 24;
constexpr uint32_t kSeed = 0xdeadbeef;

inline void Mix(uint32_t& h, uint32_t k) {
  k *= kM;
  k ^= k >> kR;
  k *= kM;
  h *= kM;
  h ^= k;
}

// MurmurHash2A, incremental form.
struct Murmur2A {
  uint32_t hash = kSeed, tail = 0, count = 0, size = 0;
  // Collects bytes until a four-byte word is complete. It runs when a partial word is pending or
  // fewer than four bytes remain, so Add("ab") then Add("cdef") mixes "abcd" and keeps "ef", just
  // as Add("abcdef") does. InternPair depends on this.
  void MixTail(const uint8_t*& p, size_t& n) {
    while (n && (n < 4 || count)) {
      tail |= uint32_t(*p++) << (count * 8);
      ++count;
      --n;
      if (count == 4) {
        Mix(hash, tail);
        tail = 0;
        count = 0;
      }
    }
  }
  void Add(const uint8_t* p, size_t n) {
    size += uint32_t(n);
    MixTail(p, n);
    while (n >= 4) {
      uint32_t k;
      // memcpy, because p may have any alignment.
      std::memcpy(&k, p, 4);
      Mix(hash, k);
      p += 4;
      n -= 4;
    }
    MixTail(p, n);
  }
  uint32_t End() {
    Mix(hash, tail);
    Mix(hash, size);
    hash ^= hash >> 13;
    hash *= kM;
    hash ^= hash >> 15;
    return hash;
  }
};
}  // namespace

uint32_t NameTable::Hash(const char* pText, size_t nLength) {
  Murmur2A m;
  m.Add(reinterpret_cast<const uint8_t*>(pText), nLength);
  return m.End();
}

struct NameTable::Page {
  Page* pNext;
  uint32_t nUsed;
  alignas(alignof(InternedName)) uint8_t abSpace[kPageBytes];
};

namespace {
constexpr size_t kRecordAlign = alignof(InternedName);
constexpr size_t kRecordHeader = offsetof(InternedName, acText);
static_assert(kRecordHeader == 24, "the record's header keeps its size");
// Works because an alignment is a power of two: with 8, a size of 25 becomes 32.
size_t RoundUp(size_t n) { return (n + kRecordAlign - 1) & ~(kRecordAlign - 1); }
// Folds both halves together: 0x12345678 becomes 0x1234 ^ 0x5678 = 0x444C. Records keep only these
// 16 bits, and buckets are chosen from them.
uint16_t ShortHash(uint32_t h) { return uint16_t((h >> 16) ^ h); }
}  // namespace

bool NameTable::Init(MemoryContext* pMemory) {
  // Lets Init be called again on a table in use; names from before are then invalid.
  Destroy();
  m_pMemory = pMemory;
  // The first 16 bytes of the first page hold no record.
  if (!AllocateFromPages(16)) return false;
  if (!Rehash(kFirstBuckets)) return false;
  m_ppIds = static_cast<InternedName**>(AllocateZeroed(m_pMemory, sizeof(InternedName*) * kFirstBuckets));
  if (!m_ppIds) return false;
  m_nIdCapacity = kFirstBuckets;
  for (int i = 0; i < kCommonNameCount; ++i)
    if (!Intern(kCommonNameTexts[i])) return false;
  return true;
}

void NameTable::Destroy() {
  // Separate texts go first, because the records that point to them lie in the pages freed next.
  for (uint32_t i = 0; i < m_nIds; ++i)
    if (m_ppIds[i]->nSeparate) Free(m_ppIds[i]->pText);
  for (uint32_t i = 0; i < m_nPages; ++i) Free(m_ppPages[i]);
  Free(m_ppPages);
  Free(m_ppBuckets);
  Free(m_ppIds);
  m_ppPages = nullptr;
  m_nPages = m_nPageCapacity = 0;
  m_pCurrent = nullptr;
  m_ppBuckets = nullptr;
  m_nBuckets = m_nCount = 0;
  m_ppIds = nullptr;
  m_nIds = m_nIdCapacity = 0;
}

void* NameTable::AllocateFromPages(size_t nBytes) {
  nBytes = RoundUp(nBytes);
  // A request larger than a page can never fit, so it fails at once.
  if (nBytes > kPageBytes) return nullptr;
  if (!m_pCurrent || kPageBytes - m_pCurrent->nUsed < nBytes) {
    // The page array gets its free slot before the page is allocated, so a new page can always be
    // recorded for Destroy.
    if (m_nPages == m_nPageCapacity) {
      const uint32_t nNew = m_nPageCapacity + 16;
      auto** pp = static_cast<Page**>(Allocate(m_pMemory, sizeof(Page*) * nNew));
      if (!pp) return nullptr;
      if (m_nPages) std::memcpy(pp, m_ppPages, sizeof(Page*) * m_nPages);
      Free(m_ppPages);
      m_ppPages = pp;
      m_nPageCapacity = nNew;
    }
    auto* pPage = static_cast<Page*>(Allocate(m_pMemory, sizeof(Page)));
    if (!pPage) return nullptr;
    // The new page becomes current, and whatever space was left in the old one is not used again.
    pPage->pNext = m_pCurrent;
    pPage->nUsed = 0;
    m_ppPages[m_nPages++] = pPage;
    m_pCurrent = pPage;
  }
  void* p = m_pCurrent->abSpace + m_pCurrent->nUsed;
  m_pCurrent->nUsed += uint32_t(nBytes);
  return p;
}

bool NameTable::Rehash(uint32_t nNew) {
  auto** pp = static_cast<InternedName**>(AllocateZeroed(m_pMemory, sizeof(InternedName*) * nNew));
  // Nothing has been changed yet, so a failed allocation leaves the old buckets usable.
  if (!pp) return false;
  for (uint32_t b = 0; b < m_nBuckets; ++b) {
    for (InternedName* p = m_ppBuckets[b]; p;) {
      InternedName* pNext = p->pNext;
      // The stored short hash is enough to place a record again; the text is not hashed a second
      // time.
      p->pNext = pp[p->nShortHash % nNew];
      pp[p->nShortHash % nNew] = p;
      p = pNext;
    }
  }
  Free(m_ppBuckets);
  m_ppBuckets = pp;
  m_nBuckets = nNew;
  return true;
}

// Compares against a followed by b without joining them. The length test comes first, so memcmp
// stays within the record's text, and b may be null when nb is 0.
const InternedName* NameTable::Find2(uint32_t nHash, const char* a, size_t na, const char* b, size_t nb) const {
  if (!m_nBuckets) return nullptr;
  const uint16_t s = ShortHash(nHash);
  for (const InternedName* p = m_ppBuckets[s % m_nBuckets]; p; p = p->pNext) {
    if (p->nShortHash != s || p->nLength != na + nb) continue;
    const char* t = p->Text();
    if (std::memcmp(t, a, na) == 0 && (nb == 0 || std::memcmp(t + na, b, nb) == 0)) return p;
  }
  return nullptr;
}

const InternedName* NameTable::Find(uint32_t nHash, const char* pText, size_t nLength) const {
  return Find2(nHash, pText, nLength, nullptr, 0);
}

InternedName* NameTable::NewRecord(uint32_t nHash, const char* a, size_t na, const char* b, size_t nb,
                                   bool bSeparate) {
  const size_t n = na + nb;
  // The length is kept in 32 bits, so longer texts are refused, as is any text before Init has
  // made buckets.
  if (!m_nBuckets || n >= UINT32_MAX) return nullptr;
  // Room for the id first, so that a record is never made without one.
  if (m_nIds == m_nIdCapacity) {
    const uint32_t nNew = m_nIdCapacity * 2 + 1;
    auto** pp = static_cast<InternedName**>(Allocate(m_pMemory, sizeof(InternedName*) * nNew));
    if (!pp) return nullptr;
    if (m_nIds) std::memcpy(pp, m_ppIds, sizeof(InternedName*) * m_nIds);
    Free(m_ppIds);
    m_ppIds = pp;
    m_nIdCapacity = nNew;
  }
  bSeparate = bSeparate || n > InternedName::kInlineMax;
  char* pHeap = nullptr;
  if (bSeparate) {
    pHeap = static_cast<char*>(Allocate(m_pMemory, n + 1));
    if (!pHeap) return nullptr;
  }
  // An inline text follows the 24-byte header: 10 characters need 24 + 10 + 1 = 35 bytes, or the
  // full record size if that is larger.
  const size_t nRecord = bSeparate ? sizeof(InternedName) : std::max(sizeof(InternedName), kRecordHeader + n + 1);
  auto* p = static_cast<InternedName*>(AllocateFromPages(nRecord));
  if (!p) {
    // The text is not yet tied to a record, so Destroy would not find it.
    Free(pHeap);
    return nullptr;
  }
  char* t = bSeparate ? pHeap : reinterpret_cast<char*>(p) + kRecordHeader;
  if (na) std::memcpy(t, a, na);
  if (nb) std::memcpy(t + na, b, nb);
  t[n] = 0;
  p->nLength = uint32_t(n);
  p->nShortHash = ShortHash(nHash);
  p->nSeparate = bSeparate ? 1 : 0;
  if (bSeparate) p->pText = pHeap;
  p->nId = m_nIds;
  static constexpr uint32_t kFirstCounts[4] = {5, 11, 23, 47};
  // Remainders of the record's address for four table sizes. They stay valid because records do
  // not move, and fit a byte because the largest size is 47.
  for (int k = 0; k < 4; ++k) p->abBucket[k] = uint8_t((reinterpret_cast<uintptr_t>(p) / 4) % kFirstCounts[k]);
  InternedName*& pHead = m_ppBuckets[p->nShortHash % m_nBuckets];
  p->pNext = pHead;
  pHead = p;
  m_ppIds[m_nIds++] = p;
  // Counted before the growth test: with 11 buckets the sixth record gives 12 > 11 and the table
  // grows to 23.
  ++m_nCount;
  // More than two records per bucket on average: 1 + twice the buckets (a failed growth keeps
  // the longer chains).
  if (uint64_t(m_nCount) * 2 > m_nBuckets) Rehash(m_nBuckets * 2 + 1);
  // Still valid after growth, which only relinks records.
  return p;
}

const InternedName* NameTable::Intern(uint32_t nHash, const char* pText, size_t nLength) {
  if (const InternedName* p = Find(nHash, pText, nLength)) return p;
  return NewRecord(nHash, pText, nLength, nullptr, 0, false);
}

const InternedName* NameTable::InternPair(const char* a, size_t na, const char* b, size_t nb) {
  Murmur2A m;
  m.Add(reinterpret_cast<const uint8_t*>(a), na);
  m.Add(reinterpret_cast<const uint8_t*>(b), nb);
  const uint32_t nHash = m.End();
  if (const InternedName* p = Find2(nHash, a, na, b, nb)) return p;
  // A new pair always gets a separately allocated text; a name already interned whole is found
  // above and returned as it is.
  return NewRecord(nHash, a, na, b, nb, true);
}

// Needs a zero-terminated text, since the length is measured here.
const InternedName* NameTable::Intern(const char* pText) { return Intern(pText, std::strlen(pText)); }

}  // namespace vexil
