// Text tables and style files for the UI tests.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/NameHash.h"
#include "ui/TextDataList.h"
#include "ui/UiTestPackages.h"
#include "ui/text/TextStyle.h"

namespace uitest {

struct TextEntry {
  std::string label;
  std::vector<std::u16string> texts;  // one per column, empty = no text in that column
};

// An "OVT" table: header, language records, label strings, entry offsets, id index (sorted) and
// entry records with their texts.
inline std::vector<uint8_t> TextTable(uint32_t uPriority, const std::vector<std::string>& languages,
                                      const std::vector<TextEntry>& entries) {
  std::vector<uint8_t> f(COrv7TextData::kHeaderSize, 0);
  auto put32 = [&f](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  std::memcpy(f.data(), "OVT", 4);
  put32(8, uPriority);
  f[13] = uint8_t(languages.size());
  put32(16, uint32_t(entries.size()));
  put32(20, uint32_t(entries.size()));
  put32(24, uint32_t(f.size()));
  for (size_t i = 0; i < languages.size(); ++i) {
    f.push_back(uint8_t(languages[i][0]));
    f.push_back(uint8_t(languages[i][1]));
    f.push_back(0);
    f.push_back(uint8_t(i));
  }
  std::vector<uint32_t> labelAt;
  for (const TextEntry& e : entries) {
    labelAt.push_back(uint32_t(f.size()));
    f.insert(f.end(), e.label.begin(), e.label.end());
    f.push_back(0);
  }
  while (f.size() % 4) f.push_back(0);
  const size_t uEntries = f.size();
  put32(28, uint32_t(uEntries));
  f.resize(f.size() + 4 * entries.size());
  const size_t uIndex = f.size();
  put32(32, uint32_t(uIndex));
  f.resize(f.size() + 12 * entries.size());
  std::vector<std::pair<uint32_t, uint32_t>> index;
  for (size_t i = 0; i < entries.size(); ++i) index.emplace_back(CalcCrc32N(entries[i].label.c_str(), 64), uint32_t(i));
  std::sort(index.begin(), index.end());
  for (size_t i = 0; i < index.size(); ++i) {
    put32(uIndex + 12 * i, index[i].first);
    put32(uIndex + 12 * i + 4, labelAt[index[i].second]);
    put32(uIndex + 12 * i + 8, index[i].second);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    put32(uEntries + 4 * i, uint32_t(f.size()));
    const size_t uEntry = f.size();
    f.resize(f.size() + 4 + 4 * languages.size());
    put32(uEntry, labelAt[i]);
    for (size_t c = 0; c < languages.size(); ++c) {
      if (c >= entries[i].texts.size() || entries[i].texts[c].empty()) continue;
      put32(uEntry + 4 + 4 * c, uint32_t(f.size()));
      for (char16_t ch : entries[i].texts[c]) {
        f.push_back(uint8_t(ch));
        f.push_back(uint8_t(ch >> 8));
      }
      f.push_back(0);
      f.push_back(0);
    }
  }
  return f;
}

struct StyleEntry {
  std::string name;
  std::string region;
  TextStyleValues values;  // nFontNameIndex indexes the fonts
};

// An "OVS" file: header, entries, one value record per entry, names, then the font names.
inline Bytes StyleFile(const std::vector<StyleEntry>& entries, const std::vector<std::string>& fonts) {
  std::vector<std::string> names;
  for (const StyleEntry& e : entries)
    if (std::find(names.begin(), names.end(), e.name) == names.end()) names.push_back(e.name);
  const uint32_t uEntries = 40, uValues = uEntries + 12 * uint32_t(entries.size());
  const uint32_t uNames = uValues + 44 * uint32_t(entries.size()), uFonts = uNames + 32 * uint32_t(names.size());
  Bytes b{'O', 'V', 'S', 0};
  b.resize(16, 0);
  Put16(b, uint16_t(entries.size()));
  Put16(b, uint16_t(entries.size()));
  Put16(b, uint16_t(names.size()));
  Put16(b, uint16_t(fonts.size()));
  for (uint32_t v : {uEntries, uValues, uNames, uFonts}) Put32(b, v);
  for (size_t i = 0; i < entries.size(); ++i) {
    Put32(b, uint32_t(std::find(names.begin(), names.end(), entries[i].name) - names.begin()));
    char region[4] = {};
    std::strncpy(region, entries[i].region.c_str(), 3);
    b.insert(b.end(), region, region + 4);
    Put32(b, uint32_t(i));
  }
  for (const StyleEntry& e : entries) {
    const auto* p = reinterpret_cast<const uint8_t*>(&e.values);
    b.insert(b.end(), p, p + sizeof(e.values));
  }
  for (const std::string& n : names) {
    char name[32] = {};
    std::strncpy(name, n.c_str(), 32);
    b.insert(b.end(), name, name + 32);
  }
  for (const std::string& f : fonts) {
    char name[32] = {};
    std::strncpy(name, f.c_str(), 32);
    b.insert(b.end(), name, name + 32);
  }
  return b;
}

}  // namespace uitest
