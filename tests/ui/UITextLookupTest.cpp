// The UI manager's text look-ups over the global text list: wide copies, numbered call signs,
// and the UTF-8 forms cut on character boundaries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/NameHash.h"
#include "ui/TextDataList.h"
#include "ui/UIManager.h"

namespace {

class UITextLookupTest : public ::testing::Test {
protected:
  void SetUp() override {
    ui.Initialize(1);
    Add("C04400_7", u"Viper");
    Add("AN00600_012", u"\u00c9clair \u65e5\u672c");  // 2- and 3-byte characters
    Add("PresenceStr3", u"In menus");
  }
  void TearDown() override {
    ui.Finalize();
    COrv7TextDataList::GetGlobal().Clear();
    COrv7UIManager::SetAccumulator(0.0f);
  }
  void Add(const char* pszLabel, const std::u16string& text) {
    COrv7TextDataList::GetGlobal().Add(CalcCrc32N(pszLabel, 64), ui.GetLanguage(), text);
  }
  COrv7UIManager ui;
};

TEST_F(UITextLookupTest, WideTextsAreCutToTheBuffer) {
  char16_t buf[8];
  std::fill(std::begin(buf), std::end(buf), u'#');
  EXPECT_EQ(ui.GetText("C04400_7", buf, 4 * sizeof(char16_t)), 1);
  EXPECT_EQ(std::u16string(buf), u"Vip");
  EXPECT_EQ(buf[4], u'#');
  EXPECT_EQ(ui.GetText("C04400_7", nullptr, 0), 1);
  char16_t kept[4] = u"abc";
  EXPECT_EQ(ui.GetText("missing", kept, sizeof(kept)), 0);
  EXPECT_EQ(std::u16string(kept), u"abc");
  EXPECT_EQ(ui.GetText(nullptr, kept, sizeof(kept)), 0);
}

TEST_F(UITextLookupTest, NumberedCallSigns) {
  char16_t buf[32];
  const struct {
    int32_t nIndex, nTight;
    const char16_t* pszWant;
  } cases[] = {{-1, 0, u"Viper"}, {8, 1, u"Viper 9"}, {9, 1, u"Viper10"}, {9, 0, u"Viper 10"}};
  for (const auto& c : cases) {
    ASSERT_EQ(ui.GetNumberedText(7, buf, sizeof(buf), c.nIndex, c.nTight), 1);
    EXPECT_EQ(std::u16string(buf), c.pszWant) << c.nIndex;
  }
  EXPECT_EQ(ui.GetNumberedText(-2147483647 - 1, buf, sizeof(buf), 0, 0), 0);
  char szUtf8[16];
  ui.GetNumberedTextUtf8(7, szUtf8, sizeof(szUtf8), 8, 1);
  EXPECT_STREQ(szUtf8, "Viper 9");
}

TEST_F(UITextLookupTest, Utf8FormsEndOnACharacter) {
  char sz[64];
  ui.GetAircraftTextUtf8(12, sz, sizeof(sz));
  EXPECT_STREQ(sz, "\xc3\x89" "clair \xe6\x97\xa5\xe6\x9c\xac");
  EXPECT_EQ(ui.HasAircraftText(12), 1);
  EXPECT_EQ(ui.HasAircraftText(13), 0);
  // 11 bytes of room: the text up to the space (8 bytes), not half of the first 3-byte character.
  char szCut[11];
  std::memset(szCut, '#', sizeof(szCut));
  ui.GetAircraftTextUtf8(12, szCut, sizeof(szCut));
  EXPECT_STREQ(szCut, "\xc3\x89" "clair ");
  // An absent label gives empty text; the presence text keeps the buffer.
  char szEmpty[8] = "keep";
  ui.GetWnLabelTextUtf8(1, szEmpty, sizeof(szEmpty));
  EXPECT_STREQ(szEmpty, "");
  char szPresence[8] = "keep";
  ui.GetPresenceText(4, szPresence, sizeof(szPresence));
  EXPECT_STREQ(szPresence, "keep");
  ui.GetPresenceText(3, szPresence, sizeof(szPresence));
  EXPECT_STREQ(szPresence, "In menu");
}

}  // namespace
