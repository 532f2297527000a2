// Input: a text style file ("OVS"), loaded into a style registry beside a second copy; every
// registered style is applied by its own name in its own region and in the fallback languages,
// and the items are released.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/UIMemory.h"
#include "ui/text/TextStyle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bInit = [] {
    COrv7UIMemory::Initialize();
    return true;
  }();
  (void)s_bInit;
  // A copy the size of the input, so a read past it is caught.
  std::vector<uint8_t> file(pData, pData + uSize);
  COrv7UIMemory::Reset();
  {
    COrv7TextStyleManager styles;
    COrv7TextStyleData a, b;
    const int32_t nA = a.Load(&styles, file.data(), static_cast<uint32_t>(file.size()));
    if (nA != 0 && nA != -1) std::abort();
    if (nA == -1 && styles.GetCount() != 0) std::abort();
    b.Load(&styles, file.data(), static_cast<uint32_t>(file.size()));
    for (int32_t i = 0; i < styles.GetCount(); ++i) {
      const COrv7TextStyleParam* p = styles.GetAt(i);
      if (i && styles.GetAt(i - 1)->m_uNameHash > p->m_uNameHash) std::abort();
      char acName[33] = {};
      std::memcpy(acName, p->m_pszName, 32);
      char acRegion[5] = {};
      std::memcpy(acRegion, p->m_acRegion, 4);
      for (const char* pszLanguage : {static_cast<const char*>(acRegion), "PL", "CH", ""}) {
        COrv7TextStyle style;
        if (styles.ApplyStyle(&style, acName, pszLanguage) != 0) std::abort();
        if (style.m_acFontName[31] != 0) std::abort();
      }
    }
    a.Release();
    b.Release();
    if (styles.GetCount() != 0) std::abort();
  }
  return 0;
}
