/*
 * Checks the settings record: its key and value lists, its fixed stored size, the packed language
 * codes, and how options reach the display gamma and channel volumes. A record keeps a current
 * list and a default list, while the gamma, volume and property language hooks are static and
 * shared by every record. Tests that install a hook therefore put it back at the end. Values are
 * checked both when set directly and when they come in through Read, which corrects some keys and
 * passes others through.
 */
#include <gtest/gtest.h>

#include <vector>

#include "save/Property.h"
#include "save/SavePropertySetting.h"

namespace {
// The hooks are plain functions without state of their own, so they record into these globals.
// Tests reset them before each check, or an earlier call would be mistaken for a new one.
float g_fGamma = -1.0f;
// Channel and value pairs in the order the calls arrive.
std::vector<std::pair<int32_t, int32_t>> g_volumes;
void Gamma(float f) { g_fGamma = f; }
void Volume(int32_t nChannel, int32_t nValue) { g_volumes.emplace_back(nChannel, nValue); }
}  // namespace

TEST(SavePropertySettingTest, DefaultsAndAbsentKeys) {
  COrv7SavePropertySetting s;
  const struct {
    int32_t nKey, nValue;
  } cases[] = {{402, 15}, {300, 10}, {7, 2147483647}, {115, 3}, {100, 1}, {200, 0}, {201, 0},
               {600, 21843}, {601, 21843}, {900, 0}, {162, 2}, {0, 2147483647}};
  // Keys 7 and 0 have no entry and read as 2147483647, the absent value. The languages hold two
  // letters in one number: "US" is 0x55 << 8 | 0x53 = 21843.
  for (const auto& c : cases) EXPECT_EQ(s.GetCurrent().GetValue(c.nKey), c.nValue) << c.nKey;
  EXPECT_EQ(s.GetDefaults().GetValue(405), 15);
  EXPECT_EQ(s.GetCurrent().GetCount(), s.GetDefaults().GetCount());
}

TEST(SavePropertySettingTest, ListHoldsSixtyFourKeys) {
  COrv7SettingParamList list;
  for (int32_t k = 1; k <= 64; ++k) EXPECT_TRUE(list.SetValue(k, k * 2));
  // The list is full at 64 keys, so a new key is refused and the count does not move.
  EXPECT_FALSE(list.SetValue(65, 1));
  EXPECT_EQ(list.GetCount(), 64u);
  EXPECT_EQ(list.GetValue(65), COrv7SettingParamList::kAbsent);
  EXPECT_TRUE(list.SetValue(64, 5));  // an existing key still changes
  EXPECT_EQ(list.GetValue(64), 5);
  EXPECT_FALSE(list.SetValue(0, 1));
  COrv7SettingParamList copy;
  list.CopyTo(copy);
  EXPECT_EQ(copy.GetValue(3), 6);
  copy.Clear();
  EXPECT_EQ(copy.GetCount(), 0u);
}

TEST(SavePropertySettingTest, WriteIs516BytesWhateverTheCount) {
  COrv7SavePropertySetting s;
  s.GetCurrent().Clear();
  std::vector<uint8_t> v(600, 0xEE);
  uint32_t uOffset = 0;
  s.Write(v.data(), &uOffset);
  // The size is always a 4-byte count plus 64 pairs of 8 bytes, 4 + 512 = 516, even with an empty
  // list. The count written is the capacity, 64, not the number of keys in use.
  EXPECT_EQ(uOffset, 516u);
  EXPECT_EQ(v[0], 64);
  for (size_t i = 4; i < 516; ++i) ASSERT_EQ(v[i], 0);
}

TEST(SavePropertySettingTest, LanguageTexts) {
  COrv7SavePropertySetting s;
  char sz[3];
  s.GetVoiceLanguage(sz);
  EXPECT_STREQ(sz, "US");
  EXPECT_EQ(s.SetCaptionLanguage("FR", false), ('F' << 8) | 'R');
  s.GetCaptionLanguage(sz);
  EXPECT_STREQ(sz, "FR");
  s.GetCurrent().Clear();
  s.GetVoiceLanguage(sz);
  // With the key cleared, the absent value 0x7FFFFFFF is unpacked like a code, and its two low
  // bytes are both 0xFF.
  EXPECT_EQ(static_cast<uint8_t>(sz[0]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(sz[1]), 0xFF);
  // The flag picks the list: true writes to the defaults, false above wrote to the current values.
  // "JP" is 0x4A50 = 19024.
  s.SetVoiceLanguage("JP", true);
  EXPECT_EQ(s.GetDefaults().GetValue(600), 19024);
}

TEST(SavePropertySettingTest, ApplyOptionSetsGammaAndVolumes) {
  COrv7SavePropertySetting::SetDisplayGammaRoutine(Gamma);
  COrv7SavePropertySetting::SetChannelVolumeRoutine(Volume);
  g_volumes.clear();
  COrv7SavePropertySetting::ApplyOption(300, 0);
  // Brightness 0 gives 1.2 and 10 gives 1.0, so each step lowers the gamma by 0.02.
  EXPECT_FLOAT_EQ(g_fGamma, 1.2f);
  COrv7SavePropertySetting::ApplyOption(300, 10);
  EXPECT_FLOAT_EQ(g_fGamma, 1.0f);
  // Key 403 drives channel 1; key 6 adds no volume call, so a single pair is expected.
  COrv7SavePropertySetting::ApplyOption(403, 7);
  COrv7SavePropertySetting::ApplyOption(6, 1);
  EXPECT_EQ(g_volumes, (std::vector<std::pair<int32_t, int32_t>>{{1, 7}}));
  g_volumes.clear();
  COrv7SavePropertySetting s;
  s.ApplyAllOptions();
  // A fresh record sends its default 15 to the three channels, in channel order.
  EXPECT_EQ(g_volumes, (std::vector<std::pair<int32_t, int32_t>>{{0, 15}, {1, 15}, {2, 15}}));
  COrv7SavePropertySetting::SetDisplayGammaRoutine(nullptr);
  COrv7SavePropertySetting::SetChannelVolumeRoutine(nullptr);
}

TEST(SavePropertySettingTest, ReadHoldsVolumesAndLanguagesToTheirRanges) {
  const struct {
    int32_t nKey, nStored, nRead;
  } cases[] = {{402, 99, 20},         {403, -3, 0},       {405, 20, 20},    {402, 0, 0},
               {600, 0x5858, 21843}, {601, 0x4652, 0x4652}, {300, 5000, 5000}, {115, -7, -7}};
  for (const auto& c : cases) {
    // A stored record as 32-bit words: the count, then 64 key and value pairs, of which one is
    // used.
    std::vector<uint32_t> v(1 + 64 * 2, 0);
    v[0] = 1;
    v[1] = static_cast<uint32_t>(c.nKey);
    v[2] = static_cast<uint32_t>(c.nStored);
    COrv7SavePropertySetting s;
    uint32_t uOffset = 0;
    ASSERT_TRUE(s.Read(v.data(), &uOffset, 0));
    EXPECT_EQ(s.GetCurrent().GetValue(c.nKey), c.nRead) << c.nKey << " " << c.nStored;
  }
}

// Brightness outside its steps 0 to 20 reaches no gamma ramp, whether set by the options screen
// or read from a settings record; the steps themselves give 1.2 down to 0.8.
TEST(SavePropertySettingTest, BrightnessOutsideItsStepsLeavesTheGammaAlone) {
  COrv7SavePropertySetting::SetDisplayGammaRoutine(Gamma);
  const struct {
    int32_t nValue;
    float fGamma;  // -1: not applied
  } cases[] = {{60, -1.0f}, {100, -1.0f}, {-100, -1.0f}, {2147483647, -1.0f}, {-1, -1.0f}, {21, -1.0f},
               {0, 1.2f},   {20, 0.8f},   {5, 1.1f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nValue);
    // -1 lies outside the 0.8 to 1.2 that the steps give, so finding it afterwards means the hook
    // was not called.
    g_fGamma = -1.0f;
    COrv7SavePropertySetting::ApplyOption(300, c.nValue);
    EXPECT_FLOAT_EQ(g_fGamma, c.fGamma);
    // The same value from a loaded record.
    std::vector<uint32_t> v(1 + 64 * 2, 0);
    v[0] = 1;
    v[1] = 300;
    v[2] = static_cast<uint32_t>(c.nValue);
    COrv7SavePropertySetting s;
    uint32_t uOffset = 0;
    ASSERT_TRUE(s.Read(v.data(), &uOffset, 0));
    // Reset again, since the direct call above may have left the expected gamma behind. Read lets
    // the value through unchanged, so the range check has to hold when the options are applied.
    g_fGamma = -1.0f;
    s.ApplyAllOptions();
    EXPECT_FLOAT_EQ(g_fGamma, c.fGamma);
  }
  COrv7SavePropertySetting::SetDisplayGammaRoutine(nullptr);
}

// The two language keys start at the property's text code where its voice or text list offers
// it, else at "US"; without the property's language both are "US".
TEST(SavePropertySettingTest, TheLanguagesStartAtThePropertysTextCodeWhereItsListsOfferIt) {
  constexpr int32_t kUs = 0x5553, kFr = 0x4652;
  const struct {
    bool bVoice, bText;
    int32_t nVoice, nCaption;
  } cases[] = {{true, true, kFr, kFr}, {false, true, kUs, kFr}, {true, false, kFr, kUs}, {false, false, kUs, kUs}};
  // Kept so that the shared pointer can be restored at the end.
  const COrv7PropertyLanguage* pBefore = COrv7SavePropertySetting::GetPropertyLanguage();
  for (const auto& c : cases) {
    COrv7PropertyLanguage language;
    language.m_uTextCode = kFr;
    language.AddVoiceLanguage("US");
    // The text list never gets "US", yet captions still start there when "FR" is missing: the
    // fallback does not depend on the list.
    language.AddTextLanguage("JP");
    if (c.bVoice) language.AddVoiceLanguage("FR");
    if (c.bText) language.AddTextLanguage("FR");
    COrv7SavePropertySetting::SetPropertyLanguage(&language);
    COrv7SavePropertySetting s;
    // The constructor has already taken its codes from the language. The static pointer must go
    // before the local it points to leaves scope at the end of this pass.
    COrv7SavePropertySetting::SetPropertyLanguage(nullptr);
    EXPECT_EQ(s.GetDefaults().GetValue(600), c.nVoice) << c.bVoice << c.bText;
    EXPECT_EQ(s.GetCurrent().GetValue(600), c.nVoice) << c.bVoice << c.bText;
    EXPECT_EQ(s.GetCurrent().GetValue(601), c.nCaption) << c.bVoice << c.bText;
  }
  COrv7SavePropertySetting s;
  EXPECT_EQ(s.GetCurrent().GetValue(600), kUs);
  EXPECT_EQ(s.GetCurrent().GetValue(601), kUs);
  COrv7SavePropertySetting::SetPropertyLanguage(pBefore);
}
