#include "ui/TextDataList.h"

#include <cstring>

namespace {
bool SameLanguage(const char* a, const char* b) {
  const char* pa = a ? a : "";
  const char* pb = b ? b : "";
  return std::strncmp(pa, pb, 2) == 0;
}
}  // namespace

COrv7TextDataList& COrv7TextDataList::GetGlobal() {
  static COrv7TextDataList s_list;
  return s_list;
}

const char16_t* COrv7TextDataList::FindTextById(const COrv7TextData** ppText, uint32_t uId,
                                                const char* pszLanguage) const {
  if (ppText) *ppText = nullptr;
  for (const COrv7TextData& t : m_texts) {
    if (t.uId != uId || !SameLanguage(t.acLanguage, pszLanguage)) continue;
    if (ppText) *ppText = &t;
    return t.text.c_str();
  }
  return nullptr;
}

void COrv7TextDataList::Add(uint32_t uId, const char* pszLanguage, const std::u16string& text) {
  COrv7TextData t;
  t.uId = uId;
  if (pszLanguage) std::strncpy(t.acLanguage, pszLanguage, 2);
  t.text = text;
  m_texts.push_back(std::move(t));
}
