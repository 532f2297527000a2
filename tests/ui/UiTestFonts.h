// Font files for the UI tests: sub-fonts of glyphs with metrics, kerning and break classes.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ui/UiTestPackages.h"
#include "ui/text/Font.h"

namespace uitest {

struct Glyph {
  uint16_t code;
  int16_t bearingX = 0, bearingY = 0, advance = 640;
  uint8_t width = 8, height = 12;
  uint16_t u = 0, v = 0;
  std::vector<std::pair<uint16_t, int16_t>> kerning;  // (first character, adjustment)
  int32_t breakClass = 0;
};

struct SubFont {
  std::string name;
  std::vector<Glyph> glyphs;
};

// An "OVF" file: the header, the sub-font records, then each one's glyph and kerning tables.
inline Bytes FontFile(uint32_t uPriority, const std::vector<SubFont>& fonts, bool bFirstZero = false) {
  Bytes b{'O', 'V', 'F', 0};
  Put32(b, 0);
  Put32(b, uPriority);
  b.push_back(0);
  b.push_back(0);
  b.push_back(0xFF);  // no atlas
  b.push_back(static_cast<uint8_t>(fonts.size()));
  const size_t uOffsets = b.size();
  b.resize(b.size() + 4 * fonts.size(), 0);
  for (size_t f = 0; f < fonts.size(); ++f) {
    // Glyphs by bucket (low byte), ascending high byte within it.
    std::vector<Glyph> glyphs = fonts[f].glyphs;
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& c) {
      return (a.code & 0xFF) != (c.code & 0xFF) ? (a.code & 0xFF) < (c.code & 0xFF) : (a.code >> 8) < (c.code >> 8);
    });
    const uint32_t uRecord = static_cast<uint32_t>(b.size());
    if (!(bFirstZero && f == 0)) std::memcpy(&b[uOffsets + 4 * f], &uRecord, 4);
    SubFontRecord r{};
    std::strncpy(r.acName, fonts[f].name.c_str(), 32);
    r.nAscent = 768;
    r.nLineHeight = 1024;
    r.uGlyphCount = static_cast<uint16_t>(glyphs.size());
    std::vector<KerningPair> pairs;
    std::vector<FontGlyph> table;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const Glyph& g = glyphs[i];
      SubFontRecord::Bucket bucket = r.aBucket[g.code & 0xFF];
      if (bucket.uCount == 0) bucket.uFirst = static_cast<uint16_t>(i);
      ++bucket.uCount;
      r.aBucket[g.code & 0xFF] = bucket;
      FontGlyph fg{};
      fg.u = g.u, fg.v = g.v, fg.nBearingX = g.bearingX, fg.nBearingY = g.bearingY, fg.nAdvance = g.advance;
      fg.uWidth = g.width, fg.uHeight = g.height;
      fg.uCodeHigh = static_cast<uint8_t>(g.code >> 8), fg.uCodeLow = static_cast<uint8_t>(g.code);
      fg.nBreakClass = g.breakClass;
      fg.uFirstKerning = static_cast<uint16_t>(pairs.size());
      auto kern = g.kerning;
      std::sort(kern.begin(), kern.end());
      for (auto& [first, adj] : kern)
        pairs.push_back(KerningPair{uint8_t(first >> 8), uint8_t(first), fg.uCodeHigh, fg.uCodeLow, adj});
      fg.uKerningCount = static_cast<uint16_t>(kern.size());
      table.push_back(fg);
    }
    // One spare pair keeps every glyph's count below the table's.
    if (!pairs.empty()) pairs.push_back(KerningPair{0xFF, 0xFF, 0xFF, 0xFF, 0});
    r.uKerningCount = static_cast<uint16_t>(pairs.size());
    r.uGlyphOffset = uRecord + sizeof(SubFontRecord);
    r.uKerningOffset = r.uGlyphOffset + static_cast<uint32_t>(table.size() * sizeof(FontGlyph));
    b.resize(uRecord + sizeof(SubFontRecord));
    std::memcpy(&b[uRecord], &r, sizeof(r));
    const size_t at = b.size();
    b.resize(at + table.size() * sizeof(FontGlyph) + pairs.size() * sizeof(KerningPair));
    if (!table.empty()) std::memcpy(&b[at], table.data(), table.size() * sizeof(FontGlyph));
    if (!pairs.empty())
      std::memcpy(&b[at + table.size() * sizeof(FontGlyph)], pairs.data(), pairs.size() * sizeof(KerningPair));
  }
  return b;
}

}  // namespace uitest
