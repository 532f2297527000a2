// The options screen's controller, reached through the UI manager's movie messages: the working
// copy, the changed flag, applying brightness and volumes, commit, jobs, languages and quit.
#include <gtest/gtest.h>

#include <vector>

#include "game/object/info/AircraftInformation.h"
#include "save/CurrentSetup.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "save/SavePropertySetting.h"
#include "ui/UICtrlSetting.h"
#include "ui/UIManager.h"
#include "win32/messages.h"

namespace {

// Filled by the gamma routine, one entry per call, so the size tells whether a value was applied
// at all.
std::vector<float> g_gamma;
std::vector<std::pair<int32_t, int32_t>> g_volumes;

class UICtrlSettingTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_gamma.clear();
    g_volumes.clear();
    // Both routines are static and replace the real output; TearDown clears them so that later
    // tests do not write into these vectors.
    COrv7SavePropertySetting::SetDisplayGammaRoutine([](float f) { g_gamma.push_back(f); });
    COrv7SavePropertySetting::SetChannelVolumeRoutine([](int32_t c, int32_t v) { g_volumes.push_back({c, v}); });
    GetSaveRecord().GetSetting().Reset();
    // Cleared so that a job requested by an earlier test cannot pass for this one's.
    GetSaveLoadManager().m_nLastRequest = 0;
    // A copy, not a reference: the language test resets and refills the original, and TearDown
    // writes this back.
    m_savedLanguage = COrv7Property::GetInstance().m_language;
    ui.Initialize(1);
    movie = ui.LoadMovie(4200, 0, nullptr, 1);
  }
  void TearDown() override {
    ui.Finalize();
    COrv7SavePropertySetting::SetDisplayGammaRoutine(nullptr);
    COrv7SavePropertySetting::SetChannelVolumeRoutine(nullptr);
    GetSaveRecord().GetSetting().Reset();
    GetSaveLoadManager().m_nLastRequest = 0;
    COrv7Property::GetInstance().m_language = m_savedLanguage;
  }
  int32_t Send(int32_t nId, std::vector<int32_t> args = {}) {
    std::vector<SUIMovieValue> values;
    for (int32_t n : args) values.push_back(SUIMovieValue::Int(n));
    // 77 stays in place if the controller leaves a message unanswered.
    SUIMovieValue answer{77};
    ui.DispatchMovieMessage(movie, nId, &answer, static_cast<int32_t>(values.size()), values.data());
    return answer.nValue;
  }
  std::string SendText(int32_t nId, int32_t nArg) {
    // The buffer starts with text in it, so an empty result proves that the controller wrote a
    // terminator rather than leaving it alone.
    char sz[8] = {'x', 'x', 'x', 'x', 0};
    SUIMovieValue answer;
    answer.pszAnswer = sz;
    answer.uAnswerSize = sizeof(sz);
    SUIMovieValue arg = SUIMovieValue::Int(nArg);
    ui.DispatchMovieMessage(movie, nId, &answer, 1, &arg);
    return sz;
  }
  COrv7UIManager ui;
  uint32_t movie = 0;
  COrv7PropertyLanguage m_savedLanguage;
};

TEST_F(UICtrlSettingTest, TheWorkingCopyAppliesAtOnceAndCommitsOnlyWhenAsked) {
  ASSERT_NE(ui.FindCtrl(5), nullptr);  // the manager keeps controller 5
  EXPECT_EQ(Send(2200, {402}), 0x7FFFFFFF);  // empty before the screen opens
  COrv7SettingParamList& saved = GetSaveRecord().GetSetting().GetCurrent();
  saved.SetValue(402, 15);
  saved.SetValue(300, 10);
  // Message 2203 opens the screen: it copies the saved settings into the working copy and keeps
  // its argument, which 2211 returns.
  Send(2203, {7});
  EXPECT_EQ(Send(2211), 7);
  EXPECT_EQ(Send(2200, {402}), 15);
  EXPECT_EQ(Send(2200, {999}), 0x7FFFFFFF);
  Send(2201, {402, 15});  // the same value: applied, not changed
  EXPECT_EQ(Send(2204), 0);
  ASSERT_EQ(g_volumes.size(), 1u);
  // Parameter 402 reaches the volume routine as channel 0, even though the value was the same.
  EXPECT_EQ(g_volumes[0], (std::pair<int32_t, int32_t>{0, 15}));
  Send(2201, {300, 20});
  EXPECT_EQ(Send(2204), 1);
  ASSERT_EQ(g_gamma.size(), 1u);
  // The scale falls by 0.02 a step from 1.2, so step 20 gives 1.2 - 0.4 = 0.8.
  EXPECT_FLOAT_EQ(g_gamma[0], 1.2f - 0.4f);
  EXPECT_EQ(saved.GetValue(300), 10);  // not committed
  Send(2202, {12345});                 // no default: INT_MAX stored and applied
  EXPECT_EQ(Send(2200, {12345}), 0x7FFFFFFF);
  // Opening again throws the uncommitted 20 away: the flag is cleared and 300 reads 10 from the
  // saved settings.
  Send(2203, {0});
  EXPECT_EQ(Send(2204), 0);
  EXPECT_EQ(Send(2200, {300}), 10);
  Send(2201, {300, 4});
  // Message 2205 commits, and only then does the 4 reach the saved list.
  Send(2205);
  EXPECT_EQ(saved.GetValue(300), 4);
  Send(2202, {300});  // back to its default
  EXPECT_EQ(Send(2200, {300}), GetSaveRecord().GetSetting().GetDefaults().GetValue(300));

  for (auto [nArg, nJob] : std::vector<std::pair<int32_t, int32_t>>{{1, 9}, {0, 10}}) {
    // Reset on each pass, so job 10 cannot be confused with the 9 left by the pass before.
    GetSaveLoadManager().m_nLastRequest = 0;
    Send(2207, {nArg});
    EXPECT_EQ(GetSaveLoadManager().GetLastRequest(), nJob);
  }
  Send(2212);
  EXPECT_EQ(GetSaveLoadManager().GetLastRequest(), 2);
}

// The screen's brightness messages reach the gamma only within the steps 0 to 20.
TEST_F(UICtrlSettingTest, BrightnessOutsideItsStepsIsNotApplied) {
  Send(2203, {0});
  const struct {
    int32_t nValue;
    bool bApplied;
  } cases[] = {{60, false}, {100, false}, {-100, false}, {2147483647, false}, {0, true}, {20, true}};
  // Steps 0 and 20 are the ends of the range and each give one gamma call, 1.2 and 0.8. The other
  // values, INT_MAX among them, give none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nValue);
    g_gamma.clear();
    Send(2201, {300, c.nValue});
    EXPECT_EQ(g_gamma.size(), c.bApplied ? 1u : 0u);
    for (float f : g_gamma) EXPECT_TRUE(f >= 0.8f - 1e-6f && f <= 1.2f + 1e-6f) << f;
  }
}

TEST_F(UICtrlSettingTest, LanguagesHelicoptersAndQuit) {
  COrv7PropertyLanguage& language = COrv7Property::GetInstance().m_language;
  language.Reset();
  language.AddVoiceLanguage("JP");
  language.AddTextLanguage("US");
  language.AddTextLanguage("FR");
  EXPECT_EQ(Send(2208), 1);
  // The two letters packed into one number, first letter high: 'J' is 0x4A and 'P' is 0x50.
  EXPECT_EQ(Send(2209, {0}), 0x4A50);
  EXPECT_EQ(SendText(2210, 0), "JP");
  EXPECT_EQ(SendText(2210, 1), "");  // past the end
  EXPECT_EQ(Send(2209, {5}), 0);
  // Text languages are counted apart from voice languages: two here against one above.
  EXPECT_EQ(Send(2214), 2);
  EXPECT_EQ(SendText(2216, 1), "FR");

  // 2213: 0 for the helicopter kinds 3, 4 and 6.
  alignas(8) uint8_t block[16 + sizeof(ORV::SAircraftInfoRecord)] = {};
  block[8] = 1;
  auto* pRecord = reinterpret_cast<ORV::SAircraftInfoRecord*>(block + 16);
  pRecord->nAircraftId = static_cast<int32_t>(ORV::COrv7AircraftInformation::MakeAircraftId(5, 1));
  ORV::COrv7AircraftInformation table(block, sizeof(block));
  ORV::COrv7AircraftInformation* pSaved = ORV::COrv7AircraftInformation::GetInstance();
  // The instance now points at a local table, so the saved pointer must be back before the test
  // returns.
  ORV::COrv7AircraftInformation::SetInstance(&table);
  int32_t& nPlayerAircraft = GetCurrentSetupRecord().anWord[5];
  const int32_t nSavedAircraft = nPlayerAircraft;
  // The player's aircraft gets the id of the table's only record, so that the lookup finds it.
  nPlayerAircraft = pRecord->nAircraftId;
  for (auto [nCategory, nWant] : std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {3, 0}, {4, 0}, {5, 1}, {6, 0}}) {
    // The kind is changed inside the block between messages, without setting the table again.
    pRecord->anParam[0] = nCategory;
    EXPECT_EQ(Send(2213), nWant) << nCategory;
  }
  nPlayerAircraft = nSavedAircraft;
  ORV::COrv7AircraftInformation::SetInstance(pSaved);

  // 10030: the quit message reaches the message loop.
  Send(10030);
  // PeekMessageA also returns nonzero for WM_QUIT, so the loop runs until the thread's queue is
  // empty and leaves no quit message for later tests.
  MSG msg{};
  bool bQuit = false;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) bQuit = bQuit || msg.message == WM_QUIT;
  EXPECT_TRUE(bQuit);
}

}  // namespace
