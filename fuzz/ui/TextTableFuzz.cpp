// Input: a text table file ("OVT"), loaded and put in a list beside a second copy and texts of
// the list's own; every entry's label and text is read in every language the table names, found
// again by label and by id, and the tables are released.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "ui/TextDataList.h"

namespace {

// Reads a text to its end (a read past the file is caught).
size_t Length(const char16_t* psz) {
  size_t n = 0;
  while (psz[n]) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  // A copy the size of the input, so a read past it is caught; two bytes aligned like package data.
  std::vector<uint16_t> words((uSize + 1) / 2);
  if (uSize) std::memcpy(words.data(), pData, uSize);
  const auto* pFile = reinterpret_cast<const uint8_t*>(words.data());
  std::vector<uint8_t> exact(pFile, pFile + uSize);
  COrv7TextDataList list;
  list.Add(7, "US", u"own");
  COrv7TextData a, b;
  const int32_t nA = a.Load(exact.data(), static_cast<uint32_t>(exact.size()));
  if (nA != 0 && nA != -1) std::abort();
  if (nA != 0) {
    if (a.IsLoaded() || a.GetEntryCount() != 0 || a.GetLanguageColumn("US") != -1) std::abort();
    return 0;
  }
  b.Load(exact.data(), static_cast<uint32_t>(exact.size()));
  if (!list.Add(&a) || !list.Add(&b)) std::abort();
  std::vector<std::string> languages;
  const uint32_t uLanguages = exact.size() > 13 ? exact[13] : 0;
  uint32_t uTable = 0;
  std::memcpy(&uTable, exact.data() + 24, 4);
  for (uint32_t i = 0; i < uLanguages; ++i) languages.emplace_back(reinterpret_cast<const char*>(&exact[uTable + 4 * i]), 2);
  languages.emplace_back("");
  const uint32_t nEntries = a.GetEntryCount();
  for (uint32_t e = 0; e < nEntries && e < 4096; ++e) {
    for (const std::string& lang : languages) {
      const char* pszLabel = nullptr;
      const char16_t* pszText = nullptr;
      a.GetText(int32_t(e), lang.empty() ? nullptr : lang.c_str(), &pszLabel, &pszText);
      if (pszText) (void)Length(pszText);
      if (!pszLabel) continue;
      std::string label(pszLabel, strnlen(pszLabel, 64));
      const int32_t nByLabel = a.FindEntryByLabel(label.c_str());
      if (nByLabel < -1 || nByLabel >= int32_t(nEntries)) std::abort();
      const int32_t nById = a.FindEntryById(CalcCrc32N(label.c_str(), 64));
      if (nById < -1 || nById >= int32_t(nEntries)) std::abort();
      const COrv7TextDataList::SText r = list.FindTextByName(label.c_str(), lang.c_str());
      if (r.pszText) {
        (void)Length(r.pszText);
        if (!r.pTable) std::abort();
      }
      (void)list.FindTextById(CalcCrc32N(label.c_str(), 64), lang.c_str());
    }
  }
  a.Release();
  if (list.GetCount() != 2) std::abort();
  b.Release();
  if (list.GetCount() != 1) std::abort();
  const char16_t* psz = list.FindTextById(nullptr, 7, "US");
  if (!psz || std::u16string(psz) != u"own") std::abort();
  return 0;
}
