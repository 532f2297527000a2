// Captions: the language tables, the caption setting and the forced-caption rule.
#include <gtest/gtest.h>

#include "CinemaTestData.h"
#include "game/cinema/CinemaCaptionManager.h"
#include "save/SaveProperty.h"
#include "save/SavePropertySetting.h"

namespace {

using cinematest::CaptionTable;

// The captions settings live in the global save record and the last shown caption is static, so
// the fixture copies the current settings aside and writes them back, and clears that caption
// before and after each test.
class CinemaCaptionTest : public ::testing::Test {
protected:
  void SetUp() override {
    GetSaveRecord().GetSetting().GetCurrent().CopyTo(saved);
    COrv7CinemaCaptionManager::ClearLastShown();
  }
  void TearDown() override {
    saved.CopyTo(GetSaveRecord().GetSetting().GetCurrent());
    COrv7CinemaCaptionManager::ClearLastShown();
  }
  static void SetLanguages(const char* pszVoice, const char* pszText, int32_t nCaptions) {
    COrv7SavePropertySetting& s = GetSaveRecord().GetSetting();
    s.SetVoiceLanguage(pszVoice, false);
    s.SetCaptionLanguage(pszText, false);
    s.GetCurrent().SetValue(COrv7CinemaCaptionManager::kCaptionSettingKey, nCaptions);
  }
  // Clearing first makes 0 mean that this very Update showed nothing; otherwise a caption from an
  // earlier call could be read back.
  static uint32_t Shown(COrv7CinemaCaptionManager& m, int32_t nFrame, int32_t nCut) {
    COrv7CinemaCaptionManager::ClearLastShown();
    m.Update(nFrame, nCut);
    return COrv7CinemaCaptionManager::GetLastShown();
  }
  COrv7SettingParamList saved;
};

TEST_F(CinemaCaptionTest, LanguageCodes) {
  EXPECT_EQ(COrv7CinemaCaptionManager::TextLanguageIndex("PL"), 9);
  EXPECT_EQ(COrv7CinemaCaptionManager::TextLanguageIndex("RU"), 7);
  // A language can have captions but no voice entry: the voice lookup answers -1 for a code it
  // does not know.
  EXPECT_EQ(COrv7CinemaCaptionManager::VoiceLanguageIndex("CH"), -1);
  EXPECT_EQ(COrv7CinemaCaptionManager::VoiceLanguageIndex("GE"), 5);
}

// With captions off, voice "US" and text "RU", "CD_10" cut 16 shows its caption up to frame 3999.
TEST_F(CinemaCaptionTest, TheForcedCaptionOfCd10Cut16StopsAt4000) {
  SetLanguages("US", "RU", 0);
  // Only list 7, the one of text language "RU", has an entry. It runs to frame 9000, so a 0 at
  // frame 4000 comes from the forced-caption rule and not from the entry's end.
  const std::vector<uint8_t> table = CaptionTable({{}, {}, {}, {}, {}, {}, {}, {{0, 9000, 0x77}}});
  COrv7CinemaCaptionManager m;
  m.Init(table.data(), table.size(), 0);
  ASSERT_EQ(m.GetTextLanguage(), 7);
  ASSERT_EQ(m.GetVoiceLanguage(), 1);
  EXPECT_EQ(Shown(m, 3999, 16), 0u) << "no cinema name: nothing is forced";
  m.SetCinemaName("CD_10");
  EXPECT_EQ(Shown(m, 3999, 16), 0x77u);
  EXPECT_EQ(Shown(m, 4000, 16), 0u);
  // The limit of 4000 belongs to cut 16 alone: cut 18 of the same cinema still shows its caption
  // at 5000, while cut 17 forces none.
  EXPECT_EQ(Shown(m, 5000, 18), 0x77u);
  EXPECT_EQ(Shown(m, 100, 17), 0u);
  m.SetCinemaName("dd_ms05_02a");
  EXPECT_EQ(Shown(m, 725, 6), 0x77u);
  EXPECT_EQ(Shown(m, 726, 6), 0u);
  // Voice "JP": no forced captions.
  m.SetLanguages(7, 0);
  EXPECT_EQ(Shown(m, 100, 4), 0u);
}

TEST_F(CinemaCaptionTest, WithCaptionsOnTheFrameRangeChoosesTheText) {
  SetLanguages("US", "US", 1);
  // The ranges overlap on purpose. The end frame is exclusive and the first matching entry wins:
  // 15 lies in entries 1 and 3 and gives 1, 20 has left entry 1 and gives 2, 35 is only in entry
  // 3.
  const std::vector<uint8_t> table = CaptionTable({{}, {{10, 20, 1}, {20, 30, 2}, {15, 40, 3}}});
  COrv7CinemaCaptionManager m;
  m.Init(table.data(), table.size(), 0);
  EXPECT_EQ(Shown(m, 9, 1), 0u);
  EXPECT_EQ(Shown(m, 15, 1), 1u);
  EXPECT_EQ(Shown(m, 20, 1), 2u);
  EXPECT_EQ(Shown(m, 35, 1), 3u);
  EXPECT_EQ(Shown(m, 40, 1), 0u);
}

TEST_F(CinemaCaptionTest, ATableWhoseEntriesLeaveItIsNotKept) {
  SetLanguages("US", "US", 1);
  std::vector<uint8_t> table = CaptionTable({{}, {{0, 100, 5}}});
  EXPECT_TRUE(COrv7CinemaCaptionManager::CheckCaptionTable(table.data(), table.size()));
  EXPECT_FALSE(COrv7CinemaCaptionManager::CheckCaptionTable(table.data(), table.size() - 1));
  EXPECT_FALSE(COrv7CinemaCaptionManager::CheckCaptionTable(table.data(), 87));
  // At 12 bytes an entry, 0x15555556 entries take 2^32 + 8 bytes, which is 8 in 32 bits and would
  // seem to fit.
  cinematest::PutU32(table, 20, 0x15555556u);  // a count whose size wraps in 32 bits
  EXPECT_FALSE(COrv7CinemaCaptionManager::CheckCaptionTable(table.data(), table.size()));
  COrv7CinemaCaptionManager m;
  // Init with a refused table must leave the manager usable: Update finds no caption, though frame
  // 10 lies in the entry's range.
  m.Init(table.data(), table.size(), 0);
  EXPECT_EQ(Shown(m, 10, 1), 0u);
}

}  // namespace
