/*
 * Loads small hand-built packages into the UI data manager and checks how items are classified by
 * their leading tag, grouped, nested and released. Tag and Rtp make the item bytes, LoadedPackage
 * turns them into a node, and LoadPackage walks that node, passing render targets on to the render
 * manager. A bad item makes LoadPackage answer 0, but the walk goes on to the items after it. The
 * second half loads the demo font, text table and styles, whole or with one of them damaged, and
 * checks which registries were filled and what was written to stderr.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "demodata/UiText.h"
#include "ui/TextDataList.h"
#include "ui/UIData.h"
#include "ui/UIMemory.h"
#include "ui/UIRenderManager.h"
#include "ui/UITexture.h"
#include "ui/UiTestPackages.h"
#include "ui/text/Font.h"
#include "ui/text/TextStyle.h"

using uitest::Item;
using uitest::LoadedPackage;
using uitest::Package;

namespace {

// Writes the tag, one extra byte and zeros up to 16 bytes. With a three-letter tag the extra byte
// is the fourth, so Tag("SKT", 'Z') begins "SKTZ"; with "VAR " it lands after the tag.
uitest::Bytes Tag(const char* psz, uint8_t uExtra = 0) {
  uitest::Bytes b(psz, psz + std::strlen(psz));
  b.push_back(uExtra);
  b.resize(16, 0);
  return b;
}

// A 12-byte header followed by uEntries records of 20 bytes each. The stated count and the number
// of records written are separate, so that a block can claim more than it holds.
uitest::Bytes Rtp(uint32_t uCount, uint32_t uEntries) {
  uitest::Bytes b{'R', 'T', 'P', ' '};
  uitest::Put32(b, 0);
  uitest::Put32(b, uCount);
  for (uint32_t i = 0; i < uEntries; ++i) {
    uitest::Put32(b, i + 1);
    uitest::Put32(b, 0);
    uitest::Put32(b, 9);
    for (int k = 0; k < 4; ++k) uitest::Put16(b, 8);
  }
  return b;
}

class UIDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7UIMemory::Initialize();
    // Texture ids are handed out by a shared object, so it is reset here and in TearDown. Without
    // that, the ids a test expects would depend on the tests run before it.
    COrv7UITextureIDManager::Get().Reset();
    render.Initialize();
    data.SetRenderManager(&render);
  }
  void TearDown() override {
    // Releasing data also releases render targets, so the data manager goes first, while the
    // render manager and the heap still exist.
    data.Finalize();
    render.Finalize();
    COrv7UIMemory::Release();
    COrv7UITextureIDManager::Get().Reset();
  }
  uint32_t CountOf(int32_t nType) const {
    uint32_t n = 0;
    for (uint32_t i = 0; i < data.GetCount(); ++i) n += data.GetAt(i)->GetType() == nType;
    return n;
  }
  COrv7UIRenderManager render;
  COrv7UIDataManager data;
};

TEST_F(UIDataTest, TagsMatchOnTheirOwnLength) {
  LoadedPackage pkg(Package({Item(Tag("SKT", 'Z')), Item(Tag("SKS", 'Q')), Item(Tag("RTP", 'X')), Item(Tag("ABCD"))}));
  ASSERT_TRUE(pkg.ok);
  // An unknown tag such as "ABCD" is skipped and is no failure, hence the answer 1 with two of
  // four items kept.
  EXPECT_EQ(data.LoadPackage(&pkg.node, 3, -1), 1);
  EXPECT_EQ(CountOf(8), 1u);  // text, whatever its fourth byte
  EXPECT_EQ(CountOf(6), 1u);
  EXPECT_EQ(CountOf(3), 0u);  // "RTP" with a wrong fourth byte is skipped
  EXPECT_EQ(data.GetCount(), 2u);
  EXPECT_EQ(data.GetAt(0)->GetGroup(), 3);
}

// The data files' own magics classify as the tags do: a font, style, text table and movie
// written by their formats load through a package.
TEST_F(UIDataTest, TheFileFormatsMagicsClassifyLikeTheTags) {
  // Bare 16-byte tags are enough here, because this fixture gives the data manager no text
  // registries.
  LoadedPackage pkg(Package({Item(Tag("OVT")), Item(Tag("OVS"))}));
  LoadedPackage font(Package({Package({Item(Tag("OVF"))})}));
  LoadedPackage movie(Package({Package({Item(Tag("VXR "))})}));
  ASSERT_TRUE(pkg.ok && font.ok && movie.ok);
  EXPECT_EQ(data.LoadPackage(&pkg.node, 3, -1), 1);
  EXPECT_EQ(CountOf(8), 1u);
  EXPECT_EQ(CountOf(6), 1u);
  EXPECT_EQ(data.LoadPackage(&font.node, 1, -1), 1);
  EXPECT_EQ(data.LoadPackage(&movie.node, 1, -1), 1);
  EXPECT_NE(data.FindItem(5, 0), nullptr);
  EXPECT_NE(data.FindItem(2, 0), nullptr);
}

TEST_F(UIDataTest, NestedPackagesRecurseAndShareOneTextureGroup) {
  LoadedPackage a(Package({Package({Package({Package({Item(Tag("VAR "))})})})}));
  LoadedPackage b(Package({Package({Item(Tag("SKF"))})}));
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(data.LoadPackage(&a.node, 1, -1), 1);
  EXPECT_EQ(data.LoadPackage(&b.node, 1, -1), 1);
  ASSERT_NE(data.FindItem(2, 0), nullptr);
  ASSERT_NE(data.FindItem(5, 0), nullptr);
  // Both packages were loaded into group 1, so the second takes the texture id the first was
  // given. A group with nothing loaded answers -1.
  EXPECT_EQ(data.FindItem(2, 0)->GetTextureId(), 224);
  EXPECT_EQ(data.FindItem(5, 0)->GetTextureId(), 224);
  EXPECT_EQ(data.GetGroupTextureId(1), 224);
  EXPECT_EQ(data.GetGroupTextureId(2), -1);
}

TEST_F(UIDataTest, SecondEndCreditsPackageAnswersZero) {
  LoadedPackage a(Package({Package({Item(Tag("CPM")), Item({1}), Item(Tag("SKT"))})}));
  LoadedPackage b(Package({Package({Item(Tag("CPM"))}), Item(Tag("SKT"))}));
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(data.LoadPackage(&a.node, 0, -1), 1);
  COrv7UIData* pFirst = data.GetEndCreditsData();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_NE(data.GetEndCreditsText(), nullptr);
  EXPECT_EQ(data.LoadPackage(&b.node, 0, -1), 0);
  EXPECT_EQ(data.GetEndCreditsData(), pFirst);
  // The one text counted is from the second package. The "SKT" beside the first "CPM" became the
  // end credits text and is not listed as an ordinary text item.
  EXPECT_EQ(CountOf(8), 1u);  // the walk went on after the refused item
  data.ReleaseGroup(false, 0);
  EXPECT_EQ(data.GetEndCreditsData(), nullptr);
}

TEST_F(UIDataTest, RenderTargetBlockDoesNotEndTheWalk) {
  LoadedPackage pkg(Package({Item(Rtp(2, 2)), Item(Tag("SKT"))}));
  ASSERT_TRUE(pkg.ok);
  EXPECT_EQ(data.LoadPackage(&pkg.node, 4, -1), 1);
  EXPECT_EQ(render.GetTargetCount(), 2u);
  EXPECT_EQ(CountOf(8), 1u);
  // Render targets belong to the group they were loaded for: releasing group 4 takes both of them
  // along with the text.
  data.ReleaseGroup(false, 4);
  EXPECT_EQ(render.GetTargetCount(), 0u);
  EXPECT_EQ(data.GetCount(), 0u);
}

TEST_F(UIDataTest, BadCountsAreFailuresNotReads) {
  // With 20-byte records, 0x0CCCCCCD of them come to 4294967300 bytes, which wraps to 4 in 32 bits
  // and would seem to fit the one record present. The second block claims 60 bytes of records but
  // holds 40. Neither may create a target, not even for the records that are there.
  LoadedPackage pkg(Package({Item(Rtp(0x0CCCCCCD, 1)), Item(Rtp(3, 2)), Item(Tag("SKT"))}));
  ASSERT_TRUE(pkg.ok);
  EXPECT_EQ(data.LoadPackage(&pkg.node, 0, -1), 0);
  EXPECT_EQ(render.GetTargetCount(), 0u);
  EXPECT_EQ(data.GetFailureCount(), 2u);
  EXPECT_EQ(CountOf(8), 1u);
}

TEST_F(UIDataTest, DepthIsCapped) {
  ORV::DplBuildItem root = Item(Tag("SKT"));
  // The text sits below kMaxDepth + 2 packages, so the walk has to give up before reaching it, and
  // giving up counts as a failed load.
  for (uint32_t i = 0; i < COrv7UIDataManager::kMaxDepth + 2; ++i) root = Package({root});
  LoadedPackage pkg(root);
  ASSERT_TRUE(pkg.ok);
  EXPECT_EQ(data.LoadPackage(&pkg.node, 0, -1), 0);
  EXPECT_EQ(data.GetCount(), 0u);
  EXPECT_EQ(data.LoadPackage(nullptr, 0, -1), 0);
}

TEST_F(UIDataTest, ReleaseGroupKeepsOtherGroupsAndGivesBackTheHeap) {
  const uint32_t uRemaining = COrv7UIMemory::GetRemaining();
  LoadedPackage pkg(Package({Item(Tag("SKT")), Item(Tag("SKS"))}));
  ASSERT_TRUE(pkg.ok);
  data.LoadPackage(&pkg.node, 1, -1);
  data.LoadPackage(&pkg.node, 2, -1);
  data.ReleaseGroup(false, 1);
  EXPECT_EQ(data.GetCount(), 2u);
  // Index 0 now holds an item of group 2, so the list closes up after a release and indexes taken
  // earlier no longer hold.
  EXPECT_EQ(data.GetAt(0)->GetGroup(), 2);
  data.ReleaseAll();
  EXPECT_EQ(data.GetCount(), 0u);
  // Freed blocks that were not at the top of the heap wait in the class lists rather than
  // returning to the untouched area. Only the two figures together show that nothing leaked.
  EXPECT_EQ(COrv7UIMemory::GetRemaining() + COrv7UIMemory::GetClassListBytes(), uRemaining);
}

}  // namespace

// ---- The demo data's font, text table and styles, whole and damaged ----

namespace {

// Each value but kNone damages exactly one of the three files, so the other two must still load.
enum class Damage { kNone, kFontCut, kFontGlyphsPast, kTableCut, kTableEntryPast, kStylesCut };

struct DemoUiCase {
  const char* pszName;
  Damage damage;
  const char* pszLine;  // the refusal line; null when everything loads
};

// Adds font and style registries to the data fixture, so that loaded files are registered and can
// be looked up by name.
class UIDataDemoTextTest : public UIDataTest, public ::testing::WithParamInterface<DemoUiCase> {
protected:
  void SetUp() override {
    UIDataTest::SetUp();
    data.SetTextRegistries(&fonts, &styles);
  }
  void TearDown() override {
    // Finalized before the registries are emptied; the base TearDown then finalizes again, so a
    // second Finalize must do no harm.
    data.Finalize();
    fonts.Unregister(nullptr);
    styles.Unregister(nullptr);
    UIDataTest::TearDown();
  }
  COrv7FontManager fonts;
  COrv7TextStyleManager styles;
};

// Copies bytes because the offsets need not be aligned for a 32-bit read. Neither helper checks
// the range, so at + 4 must stay within b.
void Patch32(uitest::Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
uint32_t Read32At(const uitest::Bytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

TEST_P(UIDataDemoTextTest, DamagedFilesAreRefusedWithALineAndRegisterNothing) {
  const DemoUiCase& c = GetParam();
  uitest::Bytes font = demoui::FontFile(demoui::kMenuFont, 0);
  uitest::Bytes table = demoui::MenuTextTable(), style = demoui::MenuStyles();
  uitest::Bytes header, pack, image;
  ASSERT_TRUE(demoui::AtlasItems(&header, &pack, &image));
  // The word at byte 16 of the font file is the offset of its first record; both kinds of font
  // damage are placed relative to it.
  const uint32_t uRecord = Read32At(font, 16);
  switch (c.damage) {
    case Damage::kNone: break;
    // Ends the file halfway through that record.
    case Damage::kFontCut: font.resize(uRecord + sizeof(SubFontRecord) / 2); break;
    // The glyph table's offset one glyph short of the item's end.
    case Damage::kFontGlyphsPast: Patch32(font, uRecord + 48, uint32_t(font.size()) - sizeof(FontGlyph)); break;
    case Damage::kTableCut: table.resize(table.size() / 2); break;
    // The first index record names an entry past the table.
    case Damage::kTableEntryPast: Patch32(table, Read32At(table, 32) + 8, 999); break;
    case Damage::kStylesCut: style.resize(style.size() - 20); break;
  }
  // The order is part of the test: font package, text table and styles are items 0, 1 and 2, the
  // numbers the refusal lines name. The atlas travels in a package beside the font.
  LoadedPackage pkg(Package({Package({Item(font), Package({Item(header), Item(pack), Item(image)})}), Item(table),
                             Item(style)}));
  ASSERT_TRUE(pkg.ok);
  testing::internal::CaptureStderr();
  data.LoadPackage(&pkg.node, 0, -1);
  const std::string err = testing::internal::GetCapturedStderr();
  const bool bFontBad = c.damage == Damage::kFontCut || c.damage == Damage::kFontGlyphsPast;
  const bool bTableBad = c.damage == Damage::kTableCut || c.damage == Damage::kTableEntryPast;
  EXPECT_EQ(fonts.FindFont(demoui::kMenuFont) != nullptr, !bFontBad);
  // This text list is global and outlives the fixture, so a damaged table passes only if the table
  // of an earlier case was withdrawn in teardown.
  EXPECT_EQ(COrv7TextDataList::GetGlobal().FindTextByName("MENU_OPTIONS", "US").pszText != nullptr, !bTableBad);
  EXPECT_EQ(styles.GetCount() > 0, c.damage != Damage::kStylesCut);
  if (c.pszLine) {
    EXPECT_NE(err.find(c.pszLine), std::string::npos) << err;
  } else {
    EXPECT_EQ(err.find("refused"), std::string::npos) << err;
    // The whole files: the text, its style in the screens' font, and the glyphs of the design.
    COrv7TextStyle s;
    EXPECT_EQ(styles.ApplyStyle(&s, "MENU_OPTIONS", "US"), 0);
    EXPECT_STREQ(s.m_acFontName, demoui::kMenuFont);
    // The cast to unsigned char keeps characters above 127 from turning into negative codes where
    // char is signed.
    for (const char* p = demoui::FontCharacters(); *p; ++p)
      EXPECT_NE(fonts.GetGlyph(static_cast<unsigned char>(*p), demoui::kMenuFont, 0).pGlyph, nullptr) << *p;
  }
}

// A cut file and an offset leading outside it must give the same line. The names become part of
// the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, UIDataDemoTextTest,
    ::testing::Values(
        DemoUiCase{"Whole", Damage::kNone, nullptr},
        DemoUiCase{"FontRecordCut", Damage::kFontCut, "font of item 0 refused: not a whole \"OVF\" file"},
        DemoUiCase{"FontGlyphsPastTheItem", Damage::kFontGlyphsPast,
                   "font of item 0 refused: not a whole \"OVF\" file"},
        DemoUiCase{"TableCut", Damage::kTableCut, "text table of item 1 refused: not a whole \"OVT\" file"},
        DemoUiCase{"TableEntryPast", Damage::kTableEntryPast,
                   "text table of item 1 refused: not a whole \"OVT\" file"},
        DemoUiCase{"StylesCut", Damage::kStylesCut, "style file of item 2 refused: not a whole \"OVS\" file"}),
    [](const ::testing::TestParamInfo<DemoUiCase>& i) { return std::string(i.param.pszName); });

}  // namespace
