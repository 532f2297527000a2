// The text engine: layout of glyphs into lines and their drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ui/Text.h"
#include "ui/TextDataList.h"
#include "ui/UIDrawContext.h"
#include "ui/UIMemory.h"
#include "ui/UiTestFonts.h"
#include "ui/UiTestPackages.h"
#include "ui/text/Font.h"

using uitest::FontFile;
using uitest::Glyph;
using uitest::Item;
using uitest::LoadedPackage;
using uitest::Package;

namespace {

// 'A' to 'Z' and '?' letters, ' ' a space, '.' of break class 2; 10 pixels each. Lines are 16
// pixels high with a 12-pixel ascent.
std::vector<Glyph> Glyphs() {
  // A glyph's break class decides where lines may wrap: the tests below break after the space,
  // class 28, but not between two letters, class 12.
  std::vector<Glyph> g;
  for (char c = 'A'; c <= 'Z'; ++c) {
    Glyph x{uint16_t(c)};
    x.breakClass = 12;
    g.push_back(x);
  }
  Glyph q{'?'};
  q.breakClass = 12;
  g.push_back(q);
  Glyph space{' '};
  space.breakClass = 28;
  g.push_back(space);
  Glyph dot{'.'};
  dot.breakClass = 2;
  g.push_back(dot);
  return g;
}

// A converter that turns every game code into three 'A's.
class Triple : public COrv7TextCharaConv {
public:
  // Writes no more than nCapacity characters, so the expansion can be cut in the middle of a
  // triple when the buffer is nearly full.
  int32_t ConvertChar(uint32_t, char16_t* pOut, int32_t nCapacity, uint32_t*, const char**) override {
    const int32_t n = std::min(3, nCapacity);
    for (int32_t i = 0; i < n; ++i) pOut[i] = u'A';
    return n;
  }
};

class TextTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The heap comes first, then the package, then the font loaded from it; the text can find
    // "Main" only once the font is registered with the manager.
    COrv7UIMemory::Initialize();
    package = std::make_unique<LoadedPackage>(Package({Item(FontFile(0, {{"Main", Glyphs()}}))}));
    ASSERT_TRUE(package->ok);
    ASSERT_EQ(font.Load(&fonts, &package->node, -1), 0);
    text.SetFontManager(&fonts);
    std::strncpy(text.GetStyle().m_acFontName, "Main", 32);
    text.SetDrawContext(&context);
  }
  void TearDown() override {
    // The layout's glyphs, the font and the package are given back before the UI heap is released,
    // in the reverse order of their making.
    ClearTextLayout(&layout);
    font.Release();
    fonts.Unregister(nullptr);
    package.reset();
    COrv7UIMemory::Release();
  }
  TextStyleValues& Style() { return text.GetStyle().m_values; }
  // Pen x of each glyph in pixels.
  std::vector<int32_t> PenX() const {
    std::vector<int32_t> v;
    // Pens are kept in 1/64 pixel, so 6400 reads as 100.
    for (int32_t i = 0; i < layout.nGlyphs; ++i) v.push_back(layout.pGlyphs[i].nPenX / 64);
    return v;
  }
  std::vector<int32_t> Lines() const {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < layout.nGlyphs; ++i) v.push_back(layout.pGlyphs[i].uLine);
    return v;
  }

  std::unique_ptr<LoadedPackage> package;
  COrv7FontManager fonts;
  COrv7FontData font;
  COrv7UIDrawContext context;
  COrv7Text text;
  TextLayout layout;
};

TEST_F(TextTest, ConstructedAndResetFields) {
  COrv7Text t;
  EXPECT_EQ(t.GetStyle().m_values.uColour, 0xFFFFFFFFu);
  EXPECT_EQ(t.GetSeed(), 0u);
  t.SetColour(5);
  t.SetRevealTime(2.0f);
  t.SetStateWord(3);
  // Reset has to undo the three setters above. The state word shows it: drawing even an empty
  // layout sets the render flags, and they come out as the default rather than 3.
  t.Reset();
  COrv7UIDrawContext c;
  t.SetDrawContext(&c);
  t.Draw(TextLayout{});
  EXPECT_EQ(c.GetRenderFlags(), COrv7Text::kDefaultStateWord);
}

TEST_F(TextTest, OneLineFromTheAnchor) {
  Style().nX = 100;
  Style().nY = 50;
  text.Layout(u"AB A", &layout);
  ASSERT_EQ(layout.nGlyphs, 4);
  EXPECT_EQ(layout.nLines, 1);
  EXPECT_EQ(PenX(), (std::vector<int32_t>{100, 110, 120, 130}));
  // 50 pixels are 3200 units and the 12-pixel ascent adds 768, so the baseline lies at 3968.
  EXPECT_EQ(layout.pGlyphs[0].nBaselineY, (50 * 64) + 768);
  EXPECT_EQ(layout.nX, 100);
  EXPECT_EQ(layout.nY, 50);
  EXPECT_EQ(layout.nWidth, 40);
  EXPECT_EQ(layout.nHeight, 16);
  // Right column, bottom row: the box ends at the anchor.
  Style().nWidth = 60;
  Style().nHeight = 20;
  Style().nAnchor = 8;
  text.Layout(u"AB A", &layout);
  // The style's box counts here, not the measured 40 by 16: 100 - 60 = 40 and 50 - 20 = 30.
  EXPECT_EQ(layout.nX, 40);
  EXPECT_EQ(layout.nY, 30);
}

TEST_F(TextTest, CapacityFollowsTheTextLength) {
  Triple conv;
  text.SetConverter(&conv);
  // 100 game codes make 300 characters, of which a capacity of 256 keeps 256.
  std::u16string s(100, char16_t(0xE200));
  text.Layout(s.c_str(), &layout);
  // Twice the text length would be only 200 here, so the larger floor of 256 applies; with 200
  // codes twice the length, 400, is the limit.
  EXPECT_EQ(layout.nGlyphs, 256);
  // 200 make 600, of which a capacity of 400 keeps 400.
  s.assign(200, char16_t(0xE200));
  text.Layout(s.c_str(), &layout);
  EXPECT_EQ(layout.nGlyphs, 400);
}

TEST_F(TextTest, WrapsAtTheLastOpportunity) {
  Style().uWordWrap = 1;
  Style().nWidth = 25;
  text.Layout(u"AA AA", &layout);
  EXPECT_EQ(layout.nLines, 2);
  // The space ends at 30, past the box of 25, but stays on the first line and counts in its width.
  // The second line starts again at pen 0.
  EXPECT_EQ(PenX(), (std::vector<int32_t>{0, 10, 20, 0, 10}));
  EXPECT_EQ(Lines(), (std::vector<int32_t>{0, 0, 0, 1, 1}));
  EXPECT_EQ(layout.pGlyphs[3].nBaselineY, 768 + 1024);
  EXPECT_EQ(layout.nWidth, 30);
  EXPECT_EQ(layout.nHeight, 32);
  // Line spacing adds to each line while wrapping.
  Style().nLineSpacing = 4;
  text.Layout(u"AA AA", &layout);
  // Two lines of 16 + 4 pixels.
  EXPECT_EQ(layout.nHeight, 40);
}

TEST_F(TextTest, LineWithoutOpportunityGrowsPastTheBox) {
  Style().uWordWrap = 1;
  Style().nWidth = 25;
  text.Layout(u"AAAA", &layout);
  // Without a space there is nowhere to break, so the four letters stay together and the line is
  // 40 wide in a box of 25.
  EXPECT_EQ(layout.nLines, 1);
  EXPECT_EQ(layout.nWidth, 40);
}

TEST_F(TextTest, ClassTwoHangsPastTheBox) {
  Style().uWordWrap = 1;
  Style().nWidth = 30;
  text.Layout(u"A A.", &layout);
  // The dot would end at 40 in a box of 30, yet it stays with the letter before it. The letter B
  // in the same place wraps, which shows that the break class makes the difference.
  EXPECT_EQ(layout.nLines, 1);
  text.Layout(u"A AB", &layout);
  EXPECT_EQ(layout.nLines, 2);
}

TEST_F(TextTest, NoBreakBrackets) {
  Style().uWordWrap = 1;
  Style().nWidth = 25;
  text.Layout(u"A A A", &layout);
  // "A " takes 20 pixels and the next letter would end at 30, past 25, so every letter gets its
  // own line.
  EXPECT_EQ(layout.nLines, 3);
  text.Layout(u"\uE010A A A\uE011", &layout);
  EXPECT_EQ(layout.nLines, 1);
  // Three letters and two spaces make 50, so the brackets themselves add no width, and the spaces
  // between them are no longer places to break.
  EXPECT_EQ(layout.nWidth, 50);
  // A closing bracket without an open one changes nothing.
  text.Layout(u"A \uE011A A", &layout);
  EXPECT_EQ(layout.nLines, 3);
}

TEST_F(TextTest, ZeroAdvanceGlyphsAreNotDrawn) {
  text.Layout(u"A\u200BB\uF511C", &layout);
  ASSERT_EQ(layout.nGlyphs, 3);
  // 0 means no colour of its own; such a glyph is drawn in the colour given to the text, as the
  // test of the draw colours shows.
  EXPECT_EQ(layout.pGlyphs[0].uColour, 0u);
  EXPECT_EQ(layout.pGlyphs[2].uColour, 0x00FF0000u);  // after a colour code
  text.Draw(layout);
  EXPECT_EQ(context.GetBatches().size(), 3u);
}

TEST_F(TextTest, RevealInOrder) {
  Style().uRevealKind = 1;
  Style().nRevealSpeed = 20;
  const std::u16string s(20, u'A');
  text.Layout(s.c_str(), &layout);
  text.SetRevealTime(0.0f);
  text.Draw(layout);
  EXPECT_EQ(context.GetBatches().size(), 0u);
  text.SetRevealTime(0.5f);
  text.Draw(layout);
  // 0.5 seconds at speed 20 make 10, and the glyph after those is drawn too. The draw at time 0
  // left no batches, so nothing needs clearing before this one.
  EXPECT_EQ(context.GetBatches().size(), 11u);
  // Batches pile up in the context from draw to draw; without this the count would be 31.
  context.Clear();
  // A negative time turns the reveal off and draws the whole text.
  text.SetRevealTime(-1.0f);
  text.Draw(layout);
  EXPECT_EQ(context.GetBatches().size(), 20u);
}

TEST_F(TextTest, RandomRevealKeepsItsOrder) {
  Style().uRevealKind = 2;
  Style().nRevealSpeed = 10;
  const std::u16string s(30, u'A');
  text.Layout(s.c_str(), &layout);
  std::vector<int32_t> order;
  for (int32_t i = 0; i < layout.nGlyphs; ++i) order.push_back(layout.pGlyphs[i].uRevealOrder);
  std::vector<int32_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  // Sorted, the order must be exactly 0 to 29: every glyph has its own turn, none is skipped or
  // shared.
  for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(sorted[i], i);
  EXPECT_NE(text.GetSeed(), 0u);
  text.Layout(s.c_str(), &layout);
  // The seed stays in the text object, so laying out the same string again shuffles it the same
  // way and a running reveal does not jump.
  for (int32_t i = 0; i < layout.nGlyphs; ++i) EXPECT_EQ(layout.pGlyphs[i].uRevealOrder, order[i]);
  // The whole text after a second.
  text.SetRevealTime(1.0f);
  text.Draw(layout);
  // All 30 glyphs are out after one second at speed 10, so this kind does not count the speed in
  // glyphs per second as kind 1 does.
  EXPECT_EQ(context.GetBatches().size(), 30u);
}

TEST_F(TextTest, BlockAndLineAlignmentDifferOnlyForSeveralLines) {
  Style().nWidth = 100;
  Style().nHAlign = 1;
  text.Layout(u"AAAA", &layout);
  const std::vector<int32_t> block = PenX();
  Style().nHAlign = 3;
  text.Layout(u"AAAA", &layout);
  EXPECT_EQ(PenX(), block);
  // 40 pixels of text centred in 100 leave (100 - 40) / 2 = 30 on the left.
  EXPECT_EQ(block.front(), 30);
  // Two lines of 4 and 2 glyphs: the block keeps a common left edge, centred lines do not.
  Style().uWordWrap = 1;
  Style().nWidth = 45;
  Style().nHAlign = 1;
  text.Layout(u"AAA AA", &layout);
  ASSERT_EQ(layout.nLines, 2);
  // "AAA " fills 40 of 45 pixels and the next letter would end at 50, so glyph 4 is the first of
  // the second line.
  EXPECT_EQ(layout.pGlyphs[4].nPenX, layout.pGlyphs[0].nPenX);
  Style().nHAlign = 3;
  text.Layout(u"AAA AA", &layout);
  EXPECT_GT(layout.pGlyphs[4].nPenX, layout.pGlyphs[0].nPenX);
}

TEST_F(TextTest, ColoursOfTheDraw) {
  text.Layout(u"A\uF511B", &layout);
  text.SetColour(0x80102030u);
  text.SetAlpha(0x40);
  Style().nOutline = 1;
  text.Draw(layout);
  ASSERT_EQ(context.GetBatches().size(), 2u);
  // The outline adds the flag 0x20000 to the text's state word.
  EXPECT_EQ(context.GetRenderFlags(), 0x20000u | COrv7Text::kDefaultStateWord);
  auto colour = [&](size_t i) {
    uint32_t u;
    // memcpy reads the colour as one 32-bit value without asking for any alignment of the vertex
    // data.
    std::memcpy(&u, context.GetVertices(context.GetBatches()[i]) + 8, 4);
    return u;
  };
  // The alpha replaces the top byte of the text's colour, 0x80 becoming 0x40, while a colour from
  // a code in the text, as in the next check, gets it in the lowest byte.
  EXPECT_EQ(colour(0), 0x40102030u);
  EXPECT_EQ(colour(1), 0x00FF0000u | 0x40u);
}

TEST_F(TextTest, NothingWithoutFontOrText) {
  text.Layout(nullptr, &layout);
  EXPECT_EQ(layout.nGlyphs, 0);
  text.Layout(u"", &layout);
  // An empty text leaves a null glyph array, so callers must go by nGlyphs before they read it.
  EXPECT_EQ(layout.pGlyphs, nullptr);
  // An unknown font name gives an empty layout, and DrawString adds no batches. The name is
  // changed last because the rest of the test depends on it.
  std::strncpy(text.GetStyle().m_acFontName, "None", 32);
  text.Layout(u"AB", &layout);
  EXPECT_EQ(layout.nGlyphs, 0);
  text.DrawString(u"AB");
  EXPECT_TRUE(context.GetBatches().empty());
  // Without a table the entry operations do nothing.
  text.LayoutByEntry(0, &layout, true);
  EXPECT_EQ(layout.nGlyphs, 0);
}

TEST_F(TextTest, MissingGlyphsDrawAsQuestionMarks) {
  text.Layout(u"a", &layout);
  ASSERT_EQ(layout.nGlyphs, 1);
  ASSERT_NE(layout.pGlyphs[0].ref.pGlyph, nullptr);
  // The font has no lower case, so the layout itself already refers to the question mark; drawing
  // need not handle a missing glyph.
  EXPECT_EQ(layout.pGlyphs[0].ref.pGlyph->uCodeLow, '?');
}

}  // namespace

namespace {
TEST_F(TextTest, LongTextLaysOutWhole) {
  std::u16string s;
  for (int i = 0; i < COrv7Text::kMaxChars; ++i) s.push_back(i % 6 == 5 ? u' ' : u'A');
  Style().uWordWrap = 1;
  Style().nWidth = 4000;
  text.Layout(s.c_str(), &layout);
  EXPECT_EQ(layout.nGlyphs, COrv7Text::kMaxChars);
  // Words of five letters and a space take 60 pixels. 66 of them fill 3960 of 4000 and the next
  // word would end at 4010, so a line holds 396 characters.
  EXPECT_EQ(layout.nLines, 11);
}
}  // namespace

namespace {
// Repeated layouts of a long text into one result keep finding room in the UI heap.
TEST_F(TextTest, RepeatedLongLayoutsDoNotUseUpTheHeap) {
  const std::u16string s(COrv7Text::kMaxChars, u'A');
  for (int i = 0; i < 200; ++i) {
    text.Layout(s.c_str(), &layout);
    // Nothing clears the layout between rounds, so Layout itself has to give back or reuse the
    // glyphs of the round before. The index in the message tells which round ran out.
    ASSERT_EQ(layout.nGlyphs, COrv7Text::kMaxChars) << i;
  }
}
}  // namespace

namespace {
// Texts taken from a table by id and by entry in the text's language; a missing one lays out
// nothing.
TEST_F(TextTest, TextsFromATable) {
  COrv7TextDataList list;
  // The two languages have texts of different lengths, so the glyph count alone tells which one
  // was taken.
  list.Add(42, "US", u"AB");
  list.Add(42, "JP", u"ABC");
  const COrv7TextData* pTable = list.GetAt(0);
  ASSERT_NE(pTable, nullptr);
  text.SetTable(pTable);
  text.SetLanguage("JP");
  text.LayoutById(42, &layout, false);
  EXPECT_EQ(layout.nGlyphs, 3);
  text.SetLanguage("US");
  text.LayoutByEntry(pTable->FindEntryById(42), &layout, true);
  EXPECT_EQ(layout.nGlyphs, 2);
  text.LayoutById(43, &layout, false);
  // An unknown id must empty the layout; the two glyphs of the call before may not remain.
  EXPECT_EQ(layout.nGlyphs, 0);
  // Texts do not fall back to another language here: the id exists in US and JP, yet FR draws
  // nothing.
  text.SetLanguage("FR");
  text.DrawById(42, false);
  EXPECT_TRUE(context.GetBatches().empty());
  text.SetLanguage("US");
  text.DrawById(42, false);
  EXPECT_EQ(context.GetBatches().size(), 2u);
}
}  // namespace
