// Text tables as the HUD looks texts up: records by text id (the label's name hash) and
// two-letter language. No table loader is built yet: a list holds the records added to it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A text record: its id, language and string; the style of a text comes from it.
struct COrv7TextData {
  uint32_t uId = 0;
  char acLanguage[3] = {};
  std::u16string text;
};

class COrv7TextDataList {
public:
  // The UI's global text list.
  static COrv7TextDataList& GetGlobal();
  // The record's string for the id in the language (two letters); null when absent. *ppText
  // (when given) gets the record or null.
  const char16_t* FindTextById(const COrv7TextData** ppText, uint32_t uId, const char* pszLanguage) const;
  void Add(uint32_t uId, const char* pszLanguage, const std::u16string& text);
  void Clear() { m_texts.clear(); }
  bool IsEmpty() const { return m_texts.empty(); }

private:
  std::vector<COrv7TextData> m_texts;
};
