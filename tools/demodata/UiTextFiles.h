// Writers of the UI's text files: "OVF" fonts, "OVT" text tables and "OVS" text styles, for the
// demo data, the tests and the fuzz seeds.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/NameHash.h"
#include "ui/TextDataList.h"
#include "ui/text/Font.h"
#include "ui/text/TextStyle.h"

namespace uitext {

using Bytes = std::vector<uint8_t>;

// Appends the low byte first, whatever the host's byte order: 0x00000114 becomes 14 01 00 00. The
// order of the calls is therefore the layout of the file.
inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// One character of a sub-font. Bearings and advance are in 1/64 pixel, so the default advance of
// 640 is 10 pixels; width, height, u and v are whole texels of the page.
struct Glyph {
  uint16_t code;
  int16_t bearingX = 0, bearingY = 0, advance = 640;
  uint8_t width = 8, height = 12;
  uint16_t u = 0, v = 0;
  // This glyph is the second character of each pair, so an adjustment for "AV" belongs to the
  // glyph of 'V' with 'A' as the first character.
  std::vector<std::pair<uint16_t, int16_t>> kerning;  // (first character, adjustment)
  int32_t breakClass = 0;
  uint16_t page = 0;
};

struct SubFont {
  std::string name;
  std::vector<Glyph> glyphs;
  int16_t ascent = 768, lineHeight = 1024;  // 26.6
};

// An "OVF" file: the header, the sub-font records, then each one's glyph and kerning tables. The
// atlas index is the nested package of the glyph pages (negative: none).
inline Bytes FontFile(uint32_t uPriority, const std::vector<SubFont>& fonts, bool bFirstZero = false,
                      int8_t nAtlas = -1) {
  // The header is 16 bytes: tag, zero word, priority, two zero bytes, atlas index and font count.
  // The count is a single byte, so at most 255 sub-fonts fit.
  Bytes b{'O', 'V', 'F', 0};
  Put32(b, 0);
  Put32(b, uPriority);
  b.push_back(0);
  b.push_back(0);
  b.push_back(static_cast<uint8_t>(nAtlas));
  b.push_back(static_cast<uint8_t>(fonts.size()));
  // Room for one offset per sub-font. They are filled in during the loop, because a record's
  // position depends on the size of the tables before it.
  const size_t uOffsets = b.size();
  b.resize(b.size() + 4 * fonts.size(), 0);
  for (size_t f = 0; f < fonts.size(); ++f) {
    // Glyphs by bucket (low byte), ascending high byte within it.
    std::vector<Glyph> glyphs = fonts[f].glyphs;
    // Puts the glyphs of one bucket side by side, since a bucket is stored as a first index and a
    // count. Codes 0x0141, 0x0042 and 0x0041 become 0x0041, 0x0141, 0x0042.
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& c) {
      return (a.code & 0xFF) != (c.code & 0xFF) ? (a.code & 0xFF) < (c.code & 0xFF) : (a.code >> 8) < (c.code >> 8);
    });
    const uint32_t uRecord = static_cast<uint32_t>(b.size());
    // With bFirstZero the first sub-font's offset stays 0, although its record and tables are
    // still written.
    if (!(bFirstZero && f == 0)) std::memcpy(&b[uOffsets + 4 * f], &uRecord, 4);
    SubFontRecord r{};
    std::strncpy(r.acName, fonts[f].name.c_str(), 32);
    r.nAscent = fonts[f].ascent;
    r.nLineHeight = fonts[f].lineHeight;
    r.uGlyphCount = static_cast<uint16_t>(glyphs.size());
    std::vector<KerningPair> pairs;
    std::vector<FontGlyph> table;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const Glyph& g = glyphs[i];
      // The first glyph seen for a low byte sets the bucket's start, and later ones only raise the
      // count. In the example above bucket 0x41 has first 0 and count 2, and bucket 0x42 has first
      // 2 and count 1.
      SubFontRecord::Bucket bucket = r.aBucket[g.code & 0xFF];
      if (bucket.uCount == 0) bucket.uFirst = static_cast<uint16_t>(i);
      ++bucket.uCount;
      r.aBucket[g.code & 0xFF] = bucket;
      FontGlyph fg{};
      fg.uPage = g.page;
      fg.u = g.u, fg.v = g.v, fg.nBearingX = g.bearingX, fg.nBearingY = g.bearingY, fg.nAdvance = g.advance;
      fg.uWidth = g.width, fg.uHeight = g.height;
      fg.uCodeHigh = static_cast<uint8_t>(g.code >> 8), fg.uCodeLow = static_cast<uint8_t>(g.code);
      fg.nBreakClass = g.breakClass;
      // Taken before this glyph's pairs are added, so it is the index of its first pair. A glyph
      // without kerning gets a count of 0.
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
    // Both offsets count from the start of the file. The glyph table follows the record directly
    // and the kerning table follows the glyph table, the same order in which they are copied
    // below.
    r.uGlyphOffset = uRecord + sizeof(SubFontRecord);
    r.uKerningOffset = r.uGlyphOffset + static_cast<uint32_t>(table.size() * sizeof(FontGlyph));
    b.resize(uRecord + sizeof(SubFontRecord));
    std::memcpy(&b[uRecord], &r, sizeof(r));
    const size_t at = b.size();
    b.resize(at + table.size() * sizeof(FontGlyph) + pairs.size() * sizeof(KerningPair));
    // Copying is skipped for an empty table, because the position would then lie one past the end
    // of the buffer.
    if (!table.empty()) std::memcpy(&b[at], table.data(), table.size() * sizeof(FontGlyph));
    if (!pairs.empty())
      std::memcpy(&b[at + table.size() * sizeof(FontGlyph)], pairs.data(), pairs.size() * sizeof(KerningPair));
  }
  return b;
}

struct TextEntry {
  std::string label;
  std::vector<std::u16string> texts;  // one per column, empty = no text in that column
};

// An "OVT" table: header, language records, label strings, entry offsets, id index (sorted) and
// entry records with their texts.
inline Bytes TextTable(uint32_t uPriority, const std::vector<std::string>& languages,
                       const std::vector<TextEntry>& entries) {
  // Starts with a zeroed header whose fields are filled in as each section's position becomes
  // known. put32 indexes the vector afresh on each call, so it keeps working after the vector has
  // grown and moved.
  Bytes f(COrv7TextData::kHeaderSize, 0);
  auto put32 = [&f](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  std::memcpy(f.data(), "OVT", 4);
  put32(8, uPriority);
  f[13] = uint8_t(languages.size());
  put32(16, uint32_t(entries.size()));
  put32(20, uint32_t(entries.size()));
  put32(24, uint32_t(f.size()));
  for (size_t i = 0; i < languages.size(); ++i) {
    // Only the first two characters of a language name are stored, followed by a zero and the
    // column number that selects the text in each entry.
    f.push_back(uint8_t(languages[i][0]));
    f.push_back(uint8_t(languages[i][1]));
    f.push_back(0);
    f.push_back(uint8_t(i));
  }
  // File offset of each label. The index and the entry records both point to the same string.
  std::vector<uint32_t> labelAt;
  for (const TextEntry& e : entries) {
    labelAt.push_back(uint32_t(f.size()));
    f.insert(f.end(), e.label.begin(), e.label.end());
    f.push_back(0);
  }
  while (f.size() % 4) f.push_back(0);
  // The labels were padded to a multiple of 4, so the two tables of 32-bit values start aligned.
  const size_t uEntries = f.size();
  put32(28, uint32_t(uEntries));
  f.resize(f.size() + 4 * entries.size());
  const size_t uIndex = f.size();
  put32(32, uint32_t(uIndex));
  f.resize(f.size() + 12 * entries.size());
  std::vector<std::pair<uint32_t, uint32_t>> index;
  // The hash covers at most 64 characters of the label, so labels have to differ within that
  // length.
  for (size_t i = 0; i < entries.size(); ++i) index.emplace_back(CalcCrc32N(entries[i].label.c_str(), 64), uint32_t(i));
  // Sorts by hash, and by entry number where hashes are equal. Each index record is 12 bytes:
  // hash, label offset, entry number.
  std::sort(index.begin(), index.end());
  for (size_t i = 0; i < index.size(); ++i) {
    put32(uIndex + 12 * i, index[i].first);
    put32(uIndex + 12 * i + 4, labelAt[index[i].second]);
    put32(uIndex + 12 * i + 8, index[i].second);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    // Entry records vary in length with their texts, so the offset table is what locates them.
    // With one language, "YES" takes 4 bytes for the label, 4 for the text offset, 6 for the text
    // and 2 for its end: 16 bytes.
    put32(uEntries + 4 * i, uint32_t(f.size()));
    const size_t uEntry = f.size();
    f.resize(f.size() + 4 + 4 * languages.size());
    put32(uEntry, labelAt[i]);
    for (size_t c = 0; c < languages.size(); ++c) {
      // The text offset keeps the 0 from the resize, which marks a column without text.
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
  // Entries with the same name but different regions share one name record. The order is that of
  // first appearance.
  std::vector<std::string> names;
  for (const StyleEntry& e : entries)
    if (std::find(names.begin(), names.end(), e.name) == names.end()) names.push_back(e.name);
  // The sections have fixed record sizes, so all offsets are known in advance. Six entries with
  // six names and one font give values at 40 + 72 = 112, names at 112 + 264 = 376 and fonts at 376
  // + 192 = 568. The sizes here must match what the loops below write.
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
    // Copies at most three characters into a zeroed array of four, so the region always ends in a
    // zero.
    std::strncpy(region, entries[i].region.c_str(), 3);
    b.insert(b.end(), region, region + 4);
    Put32(b, uint32_t(i));
  }
  for (const StyleEntry& e : entries) {
    // Writes the struct's memory as it is, so its layout is the file's layout. It has to be 44
    // bytes, the size used for uNames, or all later sections would be misplaced.
    const auto* p = reinterpret_cast<const uint8_t*>(&e.values);
    b.insert(b.end(), p, p + sizeof(e.values));
  }
  for (const std::string& n : names) {
    char name[32] = {};
    // Shorter names are filled up with zeros to 32 bytes. Keep names to 31 bytes if a terminating
    // zero is needed.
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

}  // namespace uitext
