/*
 * Keeps one published holder that points at a parameter record inside a loaded package, and reads
 * floats from it by byte offset. The record is not copied, so Reload must run again when the
 * package data moves or goes away. The published holder is owned here: loading, freeing or
 * publishing another one deletes it, and pointers from GetSoundParams die with it. FindParamChild
 * is independent of the holder and searches whatever table it is given.
 */
#include "sound/SoundParams.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"

using ORV::COrv7ResourceDpl;
using ORV::COrv7ResourceManager;

namespace {
COrv7SoundParams* g_pParams = nullptr;

// Data item 14 of the package the DPL list holds under number 9, with its size.
const void* FindItem(size_t* pSize) {
  *pSize = 0;
  ORV::COrv7Resource* r = COrv7ResourceManager::FindDplListEntry9Resource();
  // The kind must be checked before the cast below, which does no check of its own.
  if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) return nullptr;
  CDplPackage* p = static_cast<COrv7ResourceDpl*>(r)->GetPackage();
  if (!p || !p->IsBegun() || COrv7SoundParams::kDataItem >= p->GetItemCount()) return nullptr;
  const void* pData = p->GetItemData(COrv7SoundParams::kDataItem);
  if (!pData) return nullptr;
  *pSize = p->GetItemSize(COrv7SoundParams::kDataItem);
  return pData;
}

uint32_t Word(const uint8_t* p) {
  uint32_t u;
  std::memcpy(&u, p, 4);
  return u;
}
}  // namespace

COrv7SoundParams* COrv7SoundParams::Create(const void* pRecord, size_t uSize) {
  auto* p = new (std::nothrow) COrv7SoundParams();
  if (!p) return nullptr;
  // A short record still yields a holder, just one without a record, whose reads give the
  // fallback. The minimum is 0x12C + 4 = 304 bytes.
  if (pRecord && uSize >= kMinSize) {
    p->m_pRecord = pRecord;
    p->m_uSize = uSize;
  }
  return p;
}

void COrv7SoundParams::Reload() {
  size_t uSize = 0;
  const void* pData = FindItem(&uSize);
  const bool bPresent = pData && uSize >= kMinSize;
  // Pointer and size change together, so a failed lookup also drops the old record.
  m_pRecord = bPresent ? pData : nullptr;
  m_uSize = bPresent ? uSize : 0;
}

float COrv7SoundParams::GetFloat(size_t uOffset, float fFallback) const {
  // In a 304-byte record offset 300 is the last that works; 301 leaves 3 bytes and gives the
  // fallback.
  if (!m_pRecord || uOffset > m_uSize || m_uSize - uOffset < sizeof(float)) return fFallback;
  float f;
  std::memcpy(&f, static_cast<const uint8_t*>(m_pRecord) + uOffset, sizeof(f));
  return f;
}

void LoadSoundParams() {
  auto* p = new (std::nothrow) COrv7SoundParams();
  if (p) p->Reload();
  // The old holder goes even when the allocation failed, which leaves none published.
  delete g_pParams;
  g_pParams = p;
}

void FreeSoundParams() {
  delete g_pParams;
  g_pParams = nullptr;
}

COrv7SoundParams* GetSoundParams() { return g_pParams; }

float SoundParam(size_t uOffset) { return g_pParams ? g_pParams->GetFloat(uOffset, 0.0f) : 0.0f; }

void PublishSoundParams(COrv7SoundParams* p) {
  // Publishing the current holder again must do nothing, or the delete below would free the one
  // being kept.
  if (p == g_pParams) return;
  delete g_pParams;
  g_pParams = p;
}

void SetupSoundParameters() {
  if (!g_pParams) LoadSoundParams();
}

int32_t FindParamChild(const SParamTree* pTree, int32_t nParentIndex, uint32_t uKey, int32_t nStartIndex) {
  constexpr uint32_t kKeyMask = 0x3FFFFFFFu, kLast = 0x40000000u, kGroup = 0x80000000u;
  // A table shorter than its header is refused, which also keeps the size subtraction below from
  // wrapping.
  if (!pTree || !pTree->pTable || pTree->uSize < 8) return -1;
  const auto* pBase = static_cast<const uint8_t*>(pTree->pTable);
  // Only entries that lie wholly inside the table count.
  const uint64_t uCount = std::min<uint64_t>(Word(pBase + 4), (pTree->uSize - 8) / 8);
  auto Entry = [&](uint64_t i) { return pBase + 8 + 8 * i; };

  int64_t nFirst = -1;
  if (nParentIndex != -1) {
    if (nParentIndex < 0 || static_cast<uint64_t>(nParentIndex) >= uCount) return -1;
    const uint8_t* e = Entry(static_cast<uint64_t>(nParentIndex));
    if (!(Word(e) & kGroup)) return -1;
    const uint32_t uOffset = Word(e + 4);
    // Offsets count from the table's start, header included: 24 means entry (24 - 8) / 8 = 2.
    if (uOffset >= 8) nFirst = (uOffset - 8) / 8;
  }
  // Without a first child (the root level, or a bad offset) only an explicit start searches.
  const int64_t nFrom = nStartIndex == 0 ? nFirst : nStartIndex;
  if (nFrom < 0) return -1;
  for (uint64_t i = static_cast<uint64_t>(nFrom); i < uCount; ++i) {
    const uint32_t w = Word(Entry(i));
    // The key is compared before the last-child bit, so the last child can match too. The flag
    // bits are masked off: a key word of 0x40000005 matches key 5.
    if ((w & kKeyMask) == (uKey & kKeyMask)) return static_cast<int32_t>(i);
    if (w & kLast) break;
  }
  return -1;
}
