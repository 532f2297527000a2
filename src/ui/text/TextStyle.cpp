#include "ui/text/TextStyle.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/NameHash.h"
#include "ui/UIMemory.h"

namespace {

uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool Fits(uint64_t uOffset, uint64_t uCount, uint64_t uEntry, uint64_t uSize) {
  return uOffset > 0 && uOffset <= uSize && uCount * uEntry <= uSize - uOffset;
}

constexpr uint32_t kEntrySize = 12, kValueSize = 44, kNameSize = 32;

struct Tables {
  uint32_t nEntries, nValues, nNames, nFonts;
  uint32_t uEntries, uValues, uNames, uFonts;
};

Tables TablesOf(const uint8_t* p) {
  return {Read16(p + 16), Read16(p + 18), Read16(p + 20), Read16(p + 22),
          Read32(p + 24), Read32(p + 28), Read32(p + 32), Read32(p + 36)};
}

}  // namespace

bool COrv7TextStyleData::Validate(const uint8_t* p, uint32_t uSize) {
  if (!p || uSize < kHeaderSize || std::memcmp(p, "OVS", 4) != 0) return false;
  const Tables t = TablesOf(p);
  if (!Fits(t.uEntries, t.nEntries, kEntrySize, uSize) || !Fits(t.uValues, t.nValues, kValueSize, uSize) ||
      !Fits(t.uNames, t.nNames, kNameSize, uSize) || !Fits(t.uFonts, t.nFonts, kNameSize, uSize))
    return false;
  for (uint32_t j = 0; j < t.nEntries; ++j) {
    const uint8_t* e = p + t.uEntries + j * kEntrySize;
    const uint32_t uName = Read32(e), uValue = Read32(e + 8);
    if (uName >= t.nNames || uValue >= t.nValues) return false;
    const uint32_t uFont = Read32(p + t.uValues + uValue * kValueSize);
    if (uFont >= t.nFonts) return false;
  }
  return true;
}

int32_t COrv7TextStyleData::Load(COrv7TextStyleManager* pManager, const void* pFile, uint32_t uSize) {
  const auto* p = static_cast<const uint8_t*>(pFile);
  if (!pManager || !Validate(p, uSize)) return -1;
  Release();
  m_pFile = p;
  m_uFileSize = uSize;
  if (pManager->Register(this) != 0) {
    m_pFile = nullptr;
    m_uFileSize = 0;
    return -1;
  }
  m_pManager = pManager;
  return 0;
}

uint32_t COrv7TextStyleData::GetEntryCount() const { return m_pFile ? Read16(m_pFile + 16) : 0; }

void COrv7TextStyleData::Release() {
  if (m_pManager) m_pManager->Unregister(this);
  m_pManager = nullptr;
  m_pFile = nullptr;
  m_uFileSize = 0;
}

int32_t COrv7TextStyleParam::Init(const COrv7TextStyleData* pData, uint32_t j) {
  const uint8_t* p = pData ? pData->GetFile() : nullptr;
  if (!p) return -1;
  const Tables t = TablesOf(p);
  if (!t.uEntries || !t.uValues || !t.uNames || !t.uFonts || j >= t.nEntries) return -1;
  const uint8_t* e = p + t.uEntries + j * kEntrySize;
  const uint32_t uName = Read32(e), uValue = Read32(e + 8);
  if (uName >= t.nNames || uValue >= t.nValues) return -1;
  const auto* pValues = reinterpret_cast<const TextStyleValues*>(p + t.uValues + uValue * kValueSize);
  const uint32_t uFont = Read32(p + t.uValues + uValue * kValueSize);
  if (uFont >= t.nFonts) return -1;
  m_pData = pData;
  m_pValues = pValues;
  m_pszName = reinterpret_cast<const char*>(p + t.uNames + uName * kNameSize);
  char acName[kNameSize + 1] = {};
  std::memcpy(acName, m_pszName, kNameSize);
  m_uNameHash = CalcCrc32N(acName, kNameSize);
  std::memcpy(m_acRegion, e + 4, 4);
  m_pszFont = reinterpret_cast<const char*>(p + t.uFonts + uFont * kNameSize);
  return 0;
}

void COrv7TextStyleManager::Sort() {
  std::sort(m_ap, m_ap + m_nCount,
            [](const COrv7TextStyleParam* a, const COrv7TextStyleParam* b) { return a->m_uNameHash < b->m_uNameHash; });
}

int32_t COrv7TextStyleManager::Register(const COrv7TextStyleData* pData) {
  const uint32_t n = pData ? pData->GetEntryCount() : 0;
  if (!pData || n > uint32_t(kCapacity - m_nCount)) return -1;
  const int32_t nBefore = m_nCount;
  for (uint32_t j = 0; j < n; ++j) {
    void* pBlock = COrv7UIMemory::Alloc(sizeof(COrv7TextStyleParam));
    auto* pParam = pBlock ? new (pBlock) COrv7TextStyleParam() : nullptr;
    if (!pParam || pParam->Init(pData, j) != 0) {
      if (pParam) pParam->~COrv7TextStyleParam();
      COrv7UIMemory::Free(pBlock);
      // Nothing of the file stays.
      for (int32_t i = nBefore; i < m_nCount; ++i) {
        m_ap[i]->~COrv7TextStyleParam();
        COrv7UIMemory::Free(m_ap[i]);
        m_ap[i] = nullptr;
      }
      m_nCount = nBefore;
      return -1;
    }
    m_ap[m_nCount++] = pParam;
  }
  Sort();
  return 0;
}

int32_t COrv7TextStyleManager::Unregister(const COrv7TextStyleData* pData) {
  int32_t nKept = 0;
  for (int32_t i = 0; i < m_nCount; ++i) {
    COrv7TextStyleParam* p = m_ap[i];
    if (pData && p->m_pData != pData) {
      m_ap[nKept++] = p;
      continue;
    }
    p->~COrv7TextStyleParam();
    COrv7UIMemory::Free(p);
  }
  for (int32_t i = nKept; i < m_nCount; ++i) m_ap[i] = nullptr;
  m_nCount = nKept;
  Sort();
  return 0;
}

int32_t COrv7TextStyleManager::ApplyStyle(COrv7TextStyle* pStyle, const char* pszName, const char* pszLanguage) const {
  if (!pszName) return -1;
  char acLanguage[4] = {};
  if (pszLanguage) std::strncpy(acLanguage, pszLanguage, 3);
  if (std::strncmp(acLanguage, "PL", 3) == 0) std::memcpy(acLanguage, "US", 3);
  else if (std::strncmp(acLanguage, "CH", 3) == 0) std::memcpy(acLanguage, "JP", 3);
  const uint32_t uHash = CalcCrc32N(pszName, kNameSize);
  const auto* pEnd = m_ap + m_nCount;
  const auto* it = std::lower_bound(m_ap, pEnd, uHash,
                                    [](const COrv7TextStyleParam* p, uint32_t h) { return p->m_uNameHash < h; });
  for (; it != pEnd && (*it)->m_uNameHash == uHash; ++it) {
    const COrv7TextStyleParam* p = *it;
    if (std::strncmp(p->m_acRegion, acLanguage, 3) != 0 || std::strncmp(p->m_pszName, pszName, kNameSize) != 0)
      continue;
    if (!pStyle) continue;
    std::memset(pStyle->m_acFontName, 0, sizeof(pStyle->m_acFontName));
    std::memcpy(pStyle->m_acFontName, p->m_pszFont, 31);
    std::memcpy(&pStyle->m_values, p->m_pValues, sizeof(TextStyleValues));
  }
  return 0;
}
