#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "demodata/UiText.h"
#include "ui/UIDrawContext.h"
#include "ui/UITexture.h"
#include "ui/UIMemory.h"
#include "ui/UiTestFonts.h"
#include "ui/UiTestPackages.h"
#include "ui/text/Font.h"

using uitest::Item;
using uitest::LoadedPackage;
using uitest::Package;
using uitest::FontFile;
using uitest::Glyph;
using uitest::SubFont;

namespace {

class FontTest : public ::testing::Test {
protected:
  void SetUp() override { COrv7UIMemory::Initialize(); }
  void TearDown() override {
    items.clear();
    fonts.Unregister(nullptr);
    packages.clear();
    COrv7UIMemory::Release();
  }
  // A loaded font item over the file; its result.
  int32_t Load(const uitest::Bytes& file) {
    packages.push_back(std::make_unique<LoadedPackage>(Package({Item(file)})));
    EXPECT_TRUE(packages.back()->ok);
    items.push_back(std::make_unique<COrv7FontData>());
    return items.back()->Load(&fonts, &packages.back()->node, -1);
  }
  std::vector<std::unique_ptr<LoadedPackage>> packages;
  COrv7FontManager fonts;
  std::vector<std::unique_ptr<COrv7FontData>> items;
};

TEST_F(FontTest, FirstOffsetOfZeroExposesNoSubFonts) {
  ASSERT_EQ(Load(FontFile(0, {{"A", {{'a'}}}, {"B", {{'b'}}}}, true)), 0);
  EXPECT_EQ(items[0]->GetSubFontCount(), 2);
  EXPECT_EQ(items[0]->GetSubFont(0), nullptr);
  EXPECT_EQ(items[0]->GetSubFont(1), nullptr);
  EXPECT_EQ(fonts.GetCount(), 0);
  EXPECT_EQ(fonts.FindFont("B"), nullptr);
}

TEST_F(FontTest, HigherPriorityFileWinsAndTheOtherFillsGaps) {
  Glyph lowA{'A'};
  lowA.width = 1;
  Glyph highA{'A'};
  highA.width = 2;
  ASSERT_EQ(Load(FontFile(1, {{"Main", {lowA, {'B'}}}})), 0);
  ASSERT_EQ(Load(FontFile(5, {{"Main", {highA}}, {"Other", {{'C'}}}})), 0);
  EXPECT_EQ(fonts.GetCount(), 3);
  GlyphRef a = fonts.GetGlyph('A', "Main", 0);
  ASSERT_NE(a.pGlyph, nullptr);
  EXPECT_EQ(a.pGlyph->uWidth, 2);
  GlyphRef b = fonts.GetGlyph('B', "Main", 0);
  ASSERT_NE(b.pGlyph, nullptr);
  EXPECT_EQ(b.pRecord, items[0]->GetSubFont(0));
  EXPECT_EQ(fonts.FindFont("Main")->m_pData, items[1].get());
  EXPECT_EQ(fonts.GetGlyph('C', "Main", 0).pGlyph, nullptr);
  EXPECT_NE(fonts.GetGlyph('C', "Other", 0).pGlyph, nullptr);
  // Releasing the high file leaves the low one serving both.
  items[1]->Release();
  EXPECT_EQ(fonts.GetCount(), 1);
  EXPECT_EQ(fonts.GetGlyph('A', "Main", 0).pGlyph->uWidth, 1);
}

TEST_F(FontTest, MissingVisibleGlyphDrawsQuestionMark) {
  ASSERT_EQ(Load(FontFile(0, {{"Q", {{'?'}, {'x'}}}, {"N", {{'x'}}}})), 0);
  const GlyphRef z = fonts.GetGlyph(0x3042, "Q", 0);
  ASSERT_NE(z.pGlyph, nullptr);
  EXPECT_EQ(z.pGlyph->uCodeLow, '?');
  EXPECT_EQ(fonts.GetGlyph(0x200B, "Q", 0).pGlyph, nullptr);  // invisible: no fallback
  EXPECT_EQ(fonts.GetGlyph(0xE010, "Q", 0).pGlyph, nullptr);
  EXPECT_EQ(fonts.GetGlyph('z', "N", 0).pGlyph, nullptr);     // no '?' in the font
  EXPECT_EQ(fonts.GetGlyph('x', "nobody", 0).pGlyph, nullptr);
}

TEST_F(FontTest, GlyphsShareBucketsByLowByteAndKerningNeedsAPreviousCode) {
  Glyph v{'V'};
  v.kerning = {{'A', -128}, {'L', -64}};
  ASSERT_EQ(Load(FontFile(0, {{"K", {{'A'}, {'L'}, v, {0x0156}, {0x3056}}}})), 0);
  for (uint16_t c : {uint16_t('V'), uint16_t(0x0156), uint16_t(0x3056)}) {
    const GlyphRef r = fonts.GetGlyph(c, "K", 0);
    ASSERT_NE(r.pGlyph, nullptr) << c;
    EXPECT_EQ(r.pGlyph->uCodeHigh, c >> 8);
  }
  EXPECT_EQ(fonts.GetGlyph(0x2056, "K", 0).pGlyph, nullptr);  // in the bucket, not in the font
  EXPECT_EQ(fonts.GetGlyph('V', "K", 'A').nKerning, -128);
  EXPECT_EQ(fonts.GetGlyph('V', "K", 'L').nKerning, -64);
  EXPECT_EQ(fonts.GetGlyph('V', "K", 'V').nKerning, 0);
  EXPECT_EQ(fonts.GetGlyph('V', "K", 0).nKerning, 0);
}

TEST_F(FontTest, BadFilesRegisterNothing) {
  uitest::Bytes good = FontFile(0, {{"Main", {{'A'}, {'B'}}}});
  const uint32_t uRecord = 20;
  struct Case {
    const char* pszWhat;
    size_t uAt;
    std::vector<uint8_t> bytes;
    size_t uCut = 0;
  };
  auto u32 = [](uint32_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
  const Case cases[] = {
      {"wrong magic", 3, {'!'}},
      {"sub-font count past the header", 15, {200}},
      {"record past the item", 16, u32(static_cast<uint32_t>(good.size()) - 10)},
      {"glyph table past the item", uRecord + 48, u32(static_cast<uint32_t>(good.size()) - 24)},
      {"glyph count past the table", uRecord + 40, {0xFF, 0x00}},
      {"bucket past the glyph count", uRecord + 52 + 4 * 'A', {0x00, 0x00, 0x09, 0x00}},
      {"cut item", 0, {'O'}, good.size() - 30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pszWhat);
    uitest::Bytes bad = good;
    std::copy(k.bytes.begin(), k.bytes.end(), bad.begin() + static_cast<long>(k.uAt));
    if (k.uCut) bad.resize(k.uCut);
    EXPECT_EQ(Load(bad), -1);
    EXPECT_EQ(fonts.GetCount(), 0);
  }
  COrv7FontData none;
  EXPECT_EQ(none.Load(nullptr, &packages[0]->node, -1), -1);
  EXPECT_EQ(none.Load(&fonts, nullptr, -1), -1);
  EXPECT_EQ(Load(good), 0);
  EXPECT_EQ(fonts.GetCount(), 1);
}

TEST_F(FontTest, ThePoolTakesAHundredTwentyEightSubFonts) {
  std::vector<SubFont> many;
  for (int i = 0; i < 100; ++i) many.push_back({"F" + std::to_string(i), {{'a'}}});
  ASSERT_EQ(Load(FontFile(0, many)), 0);
  ASSERT_EQ(Load(FontFile(0, many)), 0);  // the surplus is refused
  EXPECT_EQ(fonts.GetCount(), COrv7FontManager::kCapacity);
  for (int32_t i = 1; i < fonts.GetCount(); ++i)
    EXPECT_LE(fonts.GetAt(i - 1)->m_uNameHash, fonts.GetAt(i)->m_uNameHash);
}

TEST_F(FontTest, GlyphQuadsTruncateTowardZeroAndGrowInOutlineMode) {
  Glyph g{'A'};
  g.bearingX = 0, g.bearingY = 0, g.width = 8, g.height = 12, g.u = 10, g.v = 20;
  ASSERT_EQ(Load(FontFile(0, {{"M", {g}}})), 0);
  const GlyphRef ref = fonts.GetGlyph('A', "M", 0);
  struct Vertex {
    float x, y;
    uint32_t colour;
    uint16_t u, v;
  };
  COrv7UIDrawContext ctx;
  DrawGlyphQuad(ref, &ctx, -65, 130, 0xFF00FF00u);
  ctx.SetRenderFlags(0x20000);
  DrawGlyphQuad(ref, &ctx, -65, 130, 0xFF00FF00u);
  DrawGlyphQuad(GlyphRef{}, &ctx, 0, 0, 0);
  DrawGlyphQuad(ref, nullptr, 0, 0, 0);
  ASSERT_EQ(ctx.GetBatches().size(), 2u);
  const auto* plain = reinterpret_cast<const Vertex*>(ctx.GetVertices(ctx.GetBatches()[0]));
  const auto* outline = reinterpret_cast<const Vertex*>(ctx.GetVertices(ctx.GetBatches()[1]));
  EXPECT_EQ(ctx.GetBatches()[0].uVertexCount, 6u);
  // The context records the textured format, its wide form in outline mode.
  EXPECT_EQ(ctx.GetBatches()[0].nFormat, 0x9000006);
  EXPECT_EQ(ctx.GetBatches()[1].nFormat, 0x900000E);
  EXPECT_EQ(ctx.GetBatches()[1].uFlags, 0x20000u);
  // -65 / 64 is -1 (toward zero), 130 / 64 is 2; positions shifted by half a pixel.
  EXPECT_FLOAT_EQ(plain[0].x, -1.5f);
  EXPECT_FLOAT_EQ(plain[0].y, 1.5f);
  EXPECT_FLOAT_EQ(plain[2].x, 6.5f);
  EXPECT_FLOAT_EQ(plain[2].y, 13.5f);
  EXPECT_EQ(plain[2].u, 18);
  EXPECT_EQ(plain[2].v, 32);
  EXPECT_EQ(plain[5].colour, 0xFF00FF00u);
  EXPECT_FLOAT_EQ(outline[0].x, -3.5f);
  EXPECT_FLOAT_EQ(outline[0].y, -0.5f);
  EXPECT_FLOAT_EQ(outline[2].x, 8.5f);
  EXPECT_FLOAT_EQ(outline[2].y, 15.5f);
  EXPECT_EQ(outline[0].u, 8);
  EXPECT_EQ(outline[2].v, 34);
}

// A glyph's kerning range may fill the whole pair table.
TEST_F(FontTest, AGlyphWhosePairsFillTheTableKerns) {
  Glyph v{'V'};
  v.kerning = {{'A', -128}, {'L', -64}};
  uitest::Bytes file = FontFile(0, {{"K", {{'A'}, {'L'}, v}}});
  // Drop the writer's spare pair: the table holds V's two pairs and no more.
  const uint32_t uRecord = 20;
  uint16_t uPairs = 0;
  std::memcpy(&uPairs, &file[uRecord + 42], 2);
  ASSERT_EQ(uPairs, 3);
  uPairs = 2;
  std::memcpy(&file[uRecord + 42], &uPairs, 2);
  ASSERT_EQ(Load(file), 0);
  const struct {
    uint32_t uPrevious;
    int32_t nKerning;
  } cases[] = {{'A', -128}, {'L', -64}, {'V', 0}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(fonts.GetGlyph('V', "K", c.uPrevious).nKerning, c.nKerning) << c.uPrevious;
}

// A font with its own atlas (one 256x64 page) is refused when a glyph lies off the pages.
TEST_F(FontTest, AGlyphOutsideItsAtlasPageRefusesTheFile) {
  COrv7UITextureIDManager::Get().Reset();
  uitest::Bytes header, pack, image;
  ASSERT_TRUE(demoui::AtlasItems(&header, &pack, &image));
  const struct {
    const char* pszWhat;
    uint16_t uPage, u, v;
    uint8_t uWidth, uHeight;
    int32_t nResult;
  } cases[] = {
      {"inside", 0, 10, 4, 8, 12, 0},
      {"at the far corner", 0, 248, 52, 8, 12, 0},
      {"page 7 of one", 7, 0, 0, 8, 12, -1},
      {"page 1 of one", 1, 0, 0, 8, 12, -1},
      {"u 60000", 0, 60000, 0, 8, 12, -1},
      {"v 1000", 0, 0, 1000, 8, 12, -1},
      {"one texel past the right", 0, 249, 0, 8, 12, -1},
      {"one texel past the bottom", 0, 0, 53, 8, 12, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    Glyph g{'B'};
    g.page = c.uPage, g.u = c.u, g.v = c.v, g.width = c.uWidth, g.height = c.uHeight;
    const uitest::Bytes file = FontFile(0, {{"Paged", {{'A'}, g}}}, false, 1);
    packages.push_back(std::make_unique<LoadedPackage>(
        Package({Item(file), Package({Item(header), Item(pack), Item(image)})})));
    ASSERT_TRUE(packages.back()->ok);
    COrv7FontData data;
    const uint32_t uFree = COrv7UITextureIDManager::Get().GetFreeTextureCount();
    EXPECT_EQ(data.Load(&fonts, &packages.back()->node, -1), c.nResult);
    EXPECT_EQ(fonts.FindFont("Paged") != nullptr, c.nResult == 0);
    if (c.nResult != 0) EXPECT_EQ(COrv7UITextureIDManager::Get().GetFreeTextureCount(), uFree) << "the pages let go";
    data.Release();
    EXPECT_EQ(fonts.GetCount(), 0);
  }
  COrv7UITextureIDManager::Get().Reset();
}

}  // namespace
