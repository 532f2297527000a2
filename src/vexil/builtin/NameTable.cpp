#include "vexil/builtin/NameTable.h"

#include <cstring>
#include <new>

#include "vexil/Memory.h"

namespace vexil {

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

bool NameTable::Init(MemoryContext* pMemory) {
  m_pMemory = pMemory;
  for (int i = 0; i < kCommonNameCount; ++i) {
    m_apCommon[i] = Intern(kCommonNameTexts[i]);
    if (!m_apCommon[i]) return false;
  }
  return true;
}

void NameTable::Destroy() {
  for (uint32_t b = 0; b < m_nBuckets; ++b) {
    for (InternedName* p = m_ppBuckets[b]; p;) {
      InternedName* pNext = p->pNext;
      if (p->nFlags & InternedName::kFlagHeapText) Free(p->pText);
      Free(p);
      p = pNext;
    }
  }
  Free(m_ppBuckets);
  m_ppBuckets = nullptr;
  m_nBuckets = m_nCount = 0;
  for (auto& p : m_apCommon) p = nullptr;
}

const InternedName* NameTable::Find(uint32_t nHash, const char* pText, size_t nLength) const {
  if (!m_nBuckets) return nullptr;
  for (const InternedName* p = m_ppBuckets[nHash % m_nBuckets]; p; p = p->pNext)
    if (p->nHash == nHash && p->nLength == nLength && std::memcmp(p->Text(), pText, nLength) == 0) return p;
  return nullptr;
}

bool NameTable::Grow() {
  const uint32_t nNew = m_nBuckets ? m_nBuckets * 2 + 1 : 67;
  auto** pp = static_cast<InternedName**>(AllocateZeroed(m_pMemory, sizeof(InternedName*) * nNew));
  if (!pp) return false;
  for (uint32_t b = 0; b < m_nBuckets; ++b) {
    for (InternedName* p = m_ppBuckets[b]; p;) {
      InternedName* pNext = p->pNext;
      p->pNext = pp[p->nHash % nNew];
      pp[p->nHash % nNew] = p;
      p = pNext;
    }
  }
  Free(m_ppBuckets);
  m_ppBuckets = pp;
  m_nBuckets = nNew;
  return true;
}

const InternedName* NameTable::Intern(uint32_t nHash, const char* pText, size_t nLength) {
  if (nLength > UINT32_MAX - 1) return nullptr;
  if (const InternedName* p = Find(nHash, pText, nLength)) return p;
  if (m_nCount >= m_nBuckets && !Grow()) return nullptr;
  auto* p = static_cast<InternedName*>(AllocateZeroed(m_pMemory, sizeof(InternedName)));
  if (!p) return nullptr;
  p->nHash = nHash;
  p->nLength = uint32_t(nLength);
  if (nLength <= InternedName::kInlineMax) {
    std::memcpy(p->acText, pText, nLength);
    p->acText[nLength] = 0;
  } else {
    char* pHeap = static_cast<char*>(Allocate(m_pMemory, nLength + 1));
    if (!pHeap) {
      Free(p);
      return nullptr;
    }
    std::memcpy(pHeap, pText, nLength);
    pHeap[nLength] = 0;
    p->pText = pHeap;
    p->nFlags = InternedName::kFlagHeapText;
  }
  p->pNext = m_ppBuckets[nHash % m_nBuckets];
  m_ppBuckets[nHash % m_nBuckets] = p;
  ++m_nCount;
  return p;
}

const InternedName* NameTable::Intern(const char* pText) { return Intern(pText, std::strlen(pText)); }

}  // namespace vexil
