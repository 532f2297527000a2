// Fonts, styles and text tables of the movie text tests: a font "Main" of letters, digits,
// space, '.' and '?' (10 pixels each), styles for plain, reveal, prompt and respawn texts and a
// US table of labels.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ui/TextDataList.h"
#include "ui/UiTestFonts.h"
#include "ui/UiTestTexts.h"
#include "ui/text/Font.h"
#include "ui/text/TextStyle.h"

namespace uitest {

inline std::vector<Glyph> TextGlyphs() {
  std::vector<Glyph> g;
  std::string codes = " .?";
  for (char c = 'A'; c <= 'Z'; ++c) codes += c;
  for (char c = 'a'; c <= 'z'; ++c) codes += c;
  for (char c = '0'; c <= '9'; ++c) codes += c;
  for (char c : codes) {
    Glyph x;
    x.code = uint16_t(static_cast<unsigned char>(c));
    // Only the space gets a break class of its own; letters, digits, '.' and '?' share the other.
    x.breakClass = c == ' ' ? 28 : 12;
    g.push_back(x);
  }
  return g;
}

inline TextStyleValues StyleValues(uint32_t uColour, uint8_t uReveal = 0, int8_t nSpeed = 0, int32_t nWidth = 0) {
  TextStyleValues v;
  v.uColour = uColour;
  v.uRevealKind = uReveal;
  v.nRevealSpeed = nSpeed;
  v.nWidth = nWidth;
  // Wrapping follows from the width: the default 0 turns it off, and MenuButton, with 100, is the
  // one style below that turns it on.
  v.uWordWrap = nWidth > 0 ? 1 : 0;
  return v;
}

// The styles share the single font name at the end, which must match the font that TextSetup
// builds.
inline Bytes TextStyles() {
  return StyleFile({{"SmallFont", "US", StyleValues(0xFF00FF00u)},
                    {"TITLE", "US", StyleValues(0xFF0000FFu)},
                    {"REVEAL", "US", StyleValues(0xFFFFFFFFu, 1, 20)},
                    {"RANDOM", "US", StyleValues(0xFFFFFFFFu, 2, 10)},
                    {"C06100_000", "US", StyleValues(0xFF101010u)},
                    {"MenuButton", "US", StyleValues(0xFF111111u, 0, 0, 100)},
                    {"MenuButtonSmall", "US", StyleValues(0xFF222222u)},
                    {"OnlineStatusGamerTag", "US", StyleValues(0xFF333333u)}},
                   {"Main"});
}

// Some labels share their name with a style, such as TITLE and REVEAL, while OK, BACK and LONG
// have no style of that name.
inline std::vector<uint8_t> TextLabels() {
  return TextTable(5, {"US"},
                   {{"TITLE", {u"Title"}},
                    {"REVEAL", {u"ABCDE"}},
                    {"RANDOM", {u"ABCD"}},
                    {"C06100_000", {u"Wait"}},
                    {"OK", {u"Ok"}},
                    {"BACK", {u"Back"}},
                    {"LONG", {u"Long long long long text"}},
                    {"SearchResultListItemLeft", {u"Gamer"}},
                    {"#UabcdX", {u"Odd"}}});
}

// The loaded font, styles and table (the UI memory must be up).
struct TextSetup {
  // Builds the file bytes first, then loads font, styles and table. A failed step doesn't stop the
  // later ones but leaves its flag false, so Ok must be checked before use. The table joins the
  // list only if its own load returned 0.
  TextSetup()
      : fontPackage(std::make_unique<LoadedPackage>(Package({Item(FontFile(0, {{"Main", TextGlyphs()}}))}))),
        styleFile(TextStyles()),
        table(TextLabels()) {
    fontOk = fontPackage->ok && font.Load(&fonts, &fontPackage->node, -1) == 0;
    styleOk = style.Load(&styles, styleFile.data(), uint32_t(styleFile.size())) == 0;
    tableOk = text.Load(table.data(), uint32_t(table.size())) == 0 && list.Add(&text);
  }
  // Undoes the loads in reverse while the managers and the list still exist, since members are
  // destroyed only after this body has run.
  ~TextSetup() {
    list.Remove(&text);
    style.Release();
    font.Release();
  }
  bool Ok() const { return fontOk && styleOk && tableOk; }
  std::unique_ptr<LoadedPackage> fontPackage;
  // This and table hold the bytes passed to Load by pointer; as earlier members they outlive the
  // style and text objects.
  Bytes styleFile;
  std::vector<uint8_t> table;
  COrv7FontManager fonts;
  COrv7FontData font;
  COrv7TextStyleManager styles;
  COrv7TextStyleData style;
  COrv7TextData text;
  COrv7TextDataList list;
  bool fontOk = false, styleOk = false, tableOk = false;
};

}  // namespace uitest
