// The language choice over a language.cfg in a temporary folder, the platform's game
// language and the registry stand-in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Language.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "steam/sim.h"
#include "steam/sim_apps.h"
#include "steam/steam_api.h"
#include "win32/sim_registry.h"

namespace {

constexpr char kKey[] = "SOFTWARE\\Vesko\\Skarn Quorin Velt";

class Language : public testing::Test {
protected:
  void SetUp() override {
    char aszTemplate[] = "/tmp/orv-language-XXXXXX";
    ASSERT_NE(mkdtemp(aszTemplate), nullptr);
    m_folder = aszTemplate;
    char aszOld[4096];
    ASSERT_NE(getcwd(aszOld, sizeof aszOld), nullptr);
    m_old = aszOld;
    ASSERT_EQ(chdir(m_folder.c_str()), 0);
    win32sim::RegistryReset();
    steamsim::Reset();
    steamsim::ResetApps();
  }
  void TearDown() override {
    EXPECT_EQ(chdir(m_old.c_str()), 0);
    std::system(("rm -rf " + m_folder).c_str());
    win32sim::RegistryReset();
    steamsim::Reset();
    steamsim::ResetApps();
  }
  static void WriteCfg(const std::string& text) {
    std::FILE* p = std::fopen("language.cfg", "wb");
    ASSERT_NE(p, nullptr);
    std::fwrite(text.data(), 1, text.size(), p);
    std::fclose(p);
  }
  static void SetRegistry(const char* pszValue) {
    win32sim::RegistrySetString(HKEY_LOCAL_MACHINE, kKey, "Language", pszValue);
  }
  static void PlatformUp(const char* pszLanguage) {
    steamsim::SetInitFails(false);
    ASSERT_TRUE(SteamAPI_Init());
    steamsim::SetGameLanguage(pszLanguage);
  }

  std::string m_folder, m_old;
};

TEST_F(Language, FileWithExactlyTwoLettersWins) {
  PlatformUp("german");
  SetRegistry("1041");
  WriteCfg("FR");
  EXPECT_EQ(ChooseLanguage(), 2);
  EXPECT_EQ(steamsim::GameLanguageCalls(), 0);
  EXPECT_EQ(win32sim::RegistryOpenCalls(), 0);
  WriteCfg("PL");
  EXPECT_EQ(ChooseLanguage(), 8);
}

TEST_F(Language, OtherFilesFallThroughToThePlatform) {
  PlatformUp("italian");
  for (const char* psz : {"FR\n", "F", "", "FRA", "XX", "fr"}) {
    SCOPED_TRACE(psz);
    WriteCfg(psz);
    EXPECT_EQ(ChooseLanguage(), 3);
  }
  // Missing, and a folder of that name that cannot be read as a file.
  std::remove("language.cfg");
  EXPECT_EQ(ChooseLanguage(), 3);
  ASSERT_EQ(mkdir("language.cfg", 0755), 0);
  EXPECT_EQ(ChooseLanguage(), 3);
}

TEST_F(Language, PlatformLanguageDecidesAndLeavesTheRegistryUnread) {
  SetRegistry("1036");
  const struct {
    const char* pszName;
    int32_t nIndex;
  } aCases[] = {{"english", 0},  {"japanese", 1}, {"french", 2},   {"italian", 3}, {"german", 4},
                {"spanish", 5},  {"russian", 6},  {"schinese", 7}, {"polish", 8},  {"French", 0},
                {"tchinese", 0}, {"", 0}};
  PlatformUp("english");
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.pszName);
    steamsim::SetGameLanguage(c.pszName);
    EXPECT_EQ(ChooseLanguage(), c.nIndex);
  }
  EXPECT_EQ(win32sim::RegistryOpenCalls(), 0);
  EXPECT_EQ(win32sim::RegistryQueryCalls(), 0);
}

TEST_F(Language, RegistryAnswersWithoutPlatformLanguage) {
  const struct {
    const char* pszValue;
    int32_t nIndex;
  } aCases[] = {{"1041", 1}, {"1036", 2}, {"3084", 2}, {"1040", 3}, {"1031", 4},  {"3082", 5},
                {"10340", 5}, {"20490", 5}, {"1049", 6}, {"2052", 7}, {"1045", 8}, {"1033", 0},
                {"104", 0},  {"", 0}};
  // The platform is down (no interface), then up but reporting no language.
  for (bool bPlatform : {false, true}) {
    if (bPlatform) PlatformUp(nullptr);
    for (const auto& c : aCases) {
      SCOPED_TRACE(c.pszValue);
      SetRegistry(c.pszValue);
      EXPECT_EQ(ChooseLanguage(), c.nIndex);
    }
  }
  EXPECT_EQ(win32sim::RegistryOpenHandleCount(), 0u);
}

TEST_F(Language, MissingRegistryGivesUs) {
  EXPECT_EQ(ChooseLanguage(), 0);  // no key
  win32sim::RegistryCreateKey(HKEY_LOCAL_MACHINE, kKey);
  EXPECT_EQ(ChooseLanguage(), 0);  // no value
  EXPECT_EQ(win32sim::RegistryOpenCalls(), 2);
  EXPECT_EQ(win32sim::RegistryOpenHandleCount(), 0u);
  // A value longer than the read buffer is refused by the read.
  SetRegistry(std::string(300, '1').c_str());
  EXPECT_EQ(ChooseLanguage(), 0);
}

TEST_F(Language, ApplyPublishesTheChosenCodeInRegion5) {
  EXPECT_EQ(GetRegionIndex(), 5);
  EXPECT_FALSE(IsRegion3());
  for (int32_t i = 0; i < kLanguageCount; ++i) EXPECT_TRUE(IsCaptionLanguageAvailable(i)) << i;
  for (int32_t i = 0; i < kLanguageCount; ++i) EXPECT_EQ(IsVoiceLanguageAvailable(i), i <= 5) << i;
  EXPECT_FALSE(IsCaptionLanguageAvailable(9));
  EXPECT_FALSE(IsCaptionLanguageAvailable(-1));
  WriteCfg("RU");
  ApplyLanguage();
  EXPECT_EQ(RegionDefaultLanguage, 0x5553);
  EXPECT_EQ(SelectedLanguage, PackLanguageCode("RU"));
  std::remove("language.cfg");
  ApplyLanguage();
  EXPECT_EQ(SelectedLanguage, 0x5553);
  char asz[3];
  UnpackLanguageCode(0x4A50, asz);
  EXPECT_STREQ(asz, "JP");
  EXPECT_STREQ(GetLanguageCode(7), "CH");
  EXPECT_FALSE(IsRegionRestricted());
  EXPECT_EQ(GetTitleSuffix()[0], u'\0');
}

// The language selection hands its choice to the property object, and the settings' reset (as
// the save record's read at start-up runs it) starts both language keys from it where the
// property's lists offer it.
TEST_F(Language, SelectLanguagesGivesThePropertyItsCodesAndTheSettingsStartFromThem) {
  COrv7PropertyLanguage& language = COrv7Property::GetInstance().m_language;
  const uint16_t uVoice = language.m_uVoiceCode, uText = language.m_uTextCode;
  const COrv7PropertyLanguage* pBefore = COrv7SavePropertySetting::GetPropertyLanguage();
  // The three codes leave both lists for the test (earlier start-ups may have listed them).
  const char* const kCodes[] = {"FR", "CH", "PL"};
  bool abVoice[3], abText[3];
  for (int i = 0; i < 3; ++i) {
    abVoice[i] = language.HasVoiceLanguage(kCodes[i]);
    abText[i] = language.HasTextLanguage(kCodes[i]);
    language.RemoveVoiceLanguage(kCodes[i]);
    language.RemoveTextLanguage(kCodes[i]);
  }
  const struct {
    const char* pszCfg;  // null: no language.cfg, no platform, no registry
    const char *pszVoice, *pszText;
    int32_t nKey600, nKey601;
  } cases[] = {{"FR", "FR", "FR", PackLanguageCode("FR"), PackLanguageCode("FR")},
               {"CH", "US", "CH", 0x5553, PackLanguageCode("CH")},
               {"PL", "US", "PL", 0x5553, 0x5553},
               {nullptr, "US", "US", 0x5553, 0x5553}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszCfg ? c.pszCfg : "none");
    std::remove("language.cfg");
    if (c.pszCfg) WriteCfg(c.pszCfg);
    ApplyLanguage();
    SelectLanguages();
    EXPECT_EQ(language.m_uVoiceCode, PackLanguageCode(c.pszVoice));
    EXPECT_EQ(language.m_uTextCode, PackLanguageCode(c.pszText));
    // The lists as the sound's start-up and the property leave them: FR a voice and a text
    // language, CH a text language only.
    language.AddVoiceLanguage("FR");
    language.AddTextLanguage("FR");
    language.AddTextLanguage("CH");
    GetSaveRecord().GetSetting().Reset();
    EXPECT_EQ(GetSaveRecord().GetSetting().GetCurrent().GetValue(600), c.nKey600);
    EXPECT_EQ(GetSaveRecord().GetSetting().GetCurrent().GetValue(601), c.nKey601);
    language.RemoveVoiceLanguage("FR");
    language.RemoveTextLanguage("FR");
    language.RemoveTextLanguage("CH");
  }
  for (int i = 0; i < 3; ++i) {
    if (abVoice[i]) language.AddVoiceLanguage(kCodes[i]);
    if (abText[i]) language.AddTextLanguage(kCodes[i]);
  }
  std::remove("language.cfg");
  ApplyLanguage();
  language.m_uVoiceCode = uVoice;
  language.m_uTextCode = uText;
  COrv7SavePropertySetting::SetPropertyLanguage(pBefore);
  GetSaveRecord().GetSetting().Reset();
}

}  // namespace
