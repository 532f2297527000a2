// The menu basis controller's record, medal and result messages, with the count-up sound on
// the real sound manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audiokit/cuesheet.h"
#include "audiokit/sim.h"
#include "com/com.h"
#include "core/Clock.h"
#include "save/Property.h"
#include "save/progression/SavePropertyStats.h"
#include "save/StatsManager.h"
#include "sound/PlatformSound.h"
#include "sound/Sound.h"
#include "ui/UICtrlBasis.h"
#include "ui/UIManager.h"
#include "xaudio2/sim.h"

namespace {

// Language number 6 as a function, the form SetLanguageSource takes. With it the separator in a
// ratio text is a comma; with a null source it is a point.
int32_t Russian() { return 6; }

// Messages go to the basis controller through the UI manager, and the tests read either the number
// answered or the variable text left pending for the movie. The statistics record, the property
// and the global timer are shared by the process, hence the copies taken in SetUp.
class UICtrlBasisRecordTest : public ::testing::Test {
protected:
  void SetUp() override {
    GetStatsRecord().Reset();
    COrv7Property& property = COrv7Property::GetInstance();
    m_saved[0] = property.m_nResultKind;
    m_saved[1] = property.m_nRuleWord;
    m_saved[2] = property.m_nSelectedPilotRecord;
    m_fSavedDelta = ORV::CGlobalTimer::GetInstance().m_fFrameDelta;
    // A fixed frame time of 1/60 s keeps anything that reads the timer independent of how fast the
    // test runs.
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = 1.0f / 60.0f;
    ui.Initialize(1);
    movie = ui.LoadMovie(4200, 0, nullptr, 1);
  }
  // Besides the saved values this undoes what single tests add: earned medals, a language source
  // and unlocked achievements. It does so even when an ASSERT ended the test early.
  void TearDown() override {
    ui.Finalize();
    GetStatsRecord().Reset();
    COrv7StatsManager::GetInstance().m_earned.clear();
    COrv7Property& property = COrv7Property::GetInstance();
    property.m_nResultKind = m_saved[0];
    property.m_nRuleWord = m_saved[1];
    property.m_nSelectedPilotRecord = m_saved[2];
    COrv7Property::SetLanguageSource(nullptr);
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = m_fSavedDelta;
    ResetUnlockedAchievements();
  }
  // An answer of 77 means the message wrote no number.
  int32_t Send(int32_t nId, std::vector<SUIMovieValue> args = {}) {
    SUIMovieValue answer{77};
    ui.DispatchMovieMessage(movie, nId, &answer, static_cast<int32_t>(args.size()), args.data());
    return answer.nValue;
  }
  std::string Vars() { return ui.FindMovie(movie)->szPending; }
  // The cast is unchecked and holds while controller 1 exists, that is between Initialize and
  // Finalize.
  COrv7UICtrlBasis& Basis() { return *static_cast<COrv7UICtrlBasis*>(ui.FindCtrl(1)); }
  static SUIMovieValue I(int32_t n) { return SUIMovieValue::Int(n); }
  COrv7UIManager ui;
  uint32_t movie = 0;
  int32_t m_saved[3] = {};
  float m_fSavedDelta = 0.0f;
};

TEST_F(UICtrlBasisRecordTest, RecordRowsAndTheirThousandsSeparator) {
  COrv7Property::SetLanguageSource(Russian);
  GetStatsRecord().SetCounter(4001, 1234567);
  GetStatsRecord().SetCounter(4002, 1000);
  Send(2502, {I(4)});
  Send(2503, {I(1)});
  EXPECT_EQ(Vars(), "larg0=1&larg1=400&larg2=1234567&larg3=0&larg4=a&larg5=1&larg6=");
  Send(2503, {I(3)});  // 1000 x 4001 / 4002, its second value 1 while 4002 is positive
  // 1234567 splits at the thousands into 1234 and 567, and the part before the separator stops at
  // 999, giving 999,567.
  EXPECT_EQ(Vars(), "larg0=1&larg1=402&larg2=1234567&larg3=1&larg4=a&larg5=0&larg6=999,567:1");
  Send(2503, {I(10)});
  EXPECT_EQ(Vars(), "larg0=0");
  COrv7Property::SetLanguageSource(nullptr);
  // Rows are numbered from 1 in the messages, so row 3 is item 2 here.
  Basis().m_statsList.m_aItems[2].nValue = -1234;
  Send(2503, {I(3)});
  // -1234 splits into -1 and 234. The minus sign uses up one of the three places of the first
  // part, hence -01.
  EXPECT_EQ(Vars(), "larg0=1&larg1=402&larg2=-1234&larg3=1&larg4=a&larg5=0&larg6=-01.234:1");
}

TEST_F(UICtrlBasisRecordTest, CountUpTakesFourStepsAndStopsItsSound) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  xaudio2sim::Reset();
  audiokitsim::SetBufferingExecutions(1);
  ASSERT_EQ(SoundStartup(), 1);
  COrv7Sound* pSound = GetSoundManager();
  std::vector<audiokit::CueDesc> cues;
  // Cues 30 to 39 are written so that the bank holds 35, the cue whose playing count is checked
  // below.
  for (int32_t i = 30; i < 40; ++i) cues.push_back({i, "cue" + std::to_string(i), -1, 0, 0, 0});
  const std::vector<uint8_t> sheet = audiokit::WriteCueSheet(cues);
  ASSERT_EQ(pSound->LoadBank(sheet.data(), static_cast<uint32_t>(sheet.size()), 0), 1);

  COrv7SavePropertyStats& stats = GetStatsRecord();
  stats.SetKeyValue(2, 0);
  stats.m_nTargetCounter = 4;
  stats.GetRecord(0)->anValue[9] = 1000;
  // 7211 starts the count-up towards 1000, 7214 advances it by one step, 7210 sends the value
  // reached and 7213 answers whether it has finished.
  Send(7211);
  EXPECT_EQ(Vars(), "larg0=0&larg1=0&larg2=0&larg3=-1&larg4=1000");
  Send(7214);
  // The first step already starts the sound, and the later steps must not start it a second time.
  EXPECT_EQ(pSound->GetCuePlayingCount(0, 35), 1);
  for (int32_t i = 0; i < 2; ++i) {
    Send(7214);
    EXPECT_EQ(Send(7213), 0);
  }
  Send(7210);
  // Three steps have been made: the value is 853 and the count is still running. The fourth step
  // lands on 1000 exactly.
  EXPECT_EQ(Vars(), "larg0=853");
  Send(7214);
  EXPECT_EQ(Send(7213), 1);
  // The playing count is read after four updates of the sound manager, not straight after the last
  // step.
  for (int32_t i = 0; i < 4; ++i) pSound->Update();
  EXPECT_EQ(pSound->GetCuePlayingCount(0, 35), 0);
  EXPECT_FALSE(Basis().m_countUpSound.IsPlaying());
  Send(7210);
  EXPECT_EQ(Vars(), "larg0=1000");
  // The controller holds the count-up sound, so it goes down before the sound manager it plays on.
  // TearDown calls Finalize again, which therefore has to stand a second call.
  ui.Finalize();
  COrv7Sound::Shutdown();
  audiokitsim::ClearFiles();
  xaudio2sim::Reset();
  CoUninitialize();
}

TEST_F(UICtrlBasisRecordTest, MedalPages) {
  COrv7StatsManager& manager = COrv7StatsManager::GetInstance();
  for (int32_t i = 0; i < 7; ++i) manager.m_earned.push_back({i == 0 ? 1 : i == 1 ? 3 : i == 2 ? 4 : 9, 5 + i});
  // For kind 3 the number shown comes from the upper 16 bits, so 7 << 16 appears as 1007 below.
  manager.m_earned[1].nValue = 7 << 16;
  COrv7SavePropertyStats& stats = GetStatsRecord();
  stats.m_nShownLevel = 2;
  // Levels 1 to 4 from 0, 100, 200, 300 experience: 250 is level 3.
  static constexpr int32_t kLevels[] = {0, 0, 4, 1, 0, 0, 2, 0, 100, 3, 0, 200, 4, 0, 300};
  manager.GetLevelDataBase().SetTable(kLevels, sizeof(kLevels));
  stats.SetExperience(250);
  // Three pages: one for the level and two for seven medals at six to a page.
  EXPECT_EQ(Send(7220), 3);
  Send(7221, {I(0)});
  EXPECT_EQ(Vars(), "larg0=0&larg1=2&larg2=3");
  Send(7221, {I(1)});
  // The kind decides the offset added to the value: kind 1 gives 2000 + 5, kind 3 gives 1000 + 7,
  // kind 4 gives 3000 + 7, and kind 9 leaves 8, 9 and 10 as they are.
  EXPECT_EQ(Vars(), "larg0=1&larg3=2005&larg4=1007&larg5=3007&larg6=8&larg7=9&larg8=10");
  Send(7221, {I(2)});
  EXPECT_EQ(Vars(), "larg0=1&larg3=11&larg4=0&larg5=0&larg6=0&larg7=0&larg8=0");
  stats.m_nExtraSlots = 2;
  stats.m_anExtra[0] = 40;
  stats.m_anExtra[1] = 41;
  // The extra slots add a page of their own after the medals, whose larg0 is 2.
  EXPECT_EQ(Send(7220), 4);
  Send(7221, {I(3)});
  EXPECT_EQ(Vars(), "larg0=2&larg3=2040&larg4=2041&larg5=0&larg6=0&larg7=0&larg8=0");
  // A page number below the range sends a medal page of zeros instead of reading in front of the
  // list.
  Send(7221, {I(-4)});
  EXPECT_EQ(Vars(), "larg0=1&larg3=0&larg4=0&larg5=0&larg6=0&larg7=0&larg8=0");
  // The level table is a constant of this test, so the process-wide manager is detached from it
  // before the test ends.
  manager.GetLevelDataBase().SetTable(nullptr, 0);
}

TEST_F(UICtrlBasisRecordTest, ResultRowsAndTheRankingNumbering) {
  COrv7Property::GetInstance().m_nSelectedPilotRecord = 1;
  COrv7SavePropertyStats& stats = GetStatsRecord();
  std::snprintf(stats.GetRecord(1)->szName, COrv7SavePropertyStats::kNameBytes, "Ace");
  stats.GetRecord(1)->anValue[36] = 4;
  stats.GetRecord(1)->anValue[35] = 9000;
  stats.GetRecord(1)->anValue[31] = 12;
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as 01:02:05 in row 10.
  stats.GetRecord(1)->anValue[34] = 3725;
  // Player 0 has 5 and player 1 has 4 in the same value; row 14 shows their sum, 9.
  stats.GetRecord(0)->anValue[9] = 5;
  stats.GetRecord(1)->anValue[9] = 4;
  stats.m_nOwnPlayer = 1;
  stats.m_anSlotKind[1] = 1;  // the only ranked player
  stats.m_anSlotKind[2] = 2;  // a bot
  COrv7Property::GetInstance().m_nResultKind = 3;  // layout 4, ranking order 4
  Send(7230);
  EXPECT_EQ(Basis().m_resultDetailList.m_nCount, 14);
  EXPECT_EQ(Basis().m_resultDetailList.m_nRows, 14);
  Send(7231, {I(1)});
  EXPECT_EQ(Vars(), "larg0=1&larg1=101&larg2=0&larg3=0&larg4=0&larg5=1");
  Send(7231, {I(10)});
  EXPECT_EQ(Vars(), "larg0=2&larg1=124&larg2=7&larg3=12&larg4=01:02:05&larg5=0");
  Send(7231, {I(14)});
  EXPECT_EQ(Vars(), "larg0=2&larg1=129&larg2=2&larg3=9&larg4=0&larg5=0");  // summed over the players
  // The single ranked player is found under number 2, while number 1 answers an empty row.
  Send(7232, {I(2)});
  EXPECT_EQ(Vars(), "larg0=4&larg1=Ace&larg2=9000&larg3=&larg4=f&larg5=000&larg6=3");
  Send(7232, {I(1)});
  EXPECT_EQ(Vars(), "larg0=0");
  EXPECT_EQ(Send(7234), 1);
}

TEST_F(UICtrlBasisRecordTest, CountersUnlockTheirAchievement) {
  COrv7SavePropertyStats& stats = GetStatsRecord();
  for (int32_t n = 4004; n <= 4007; ++n) stats.SetCounter(n, 1);
  Send(7216, {I(5)});
  // The counters are complete at this point, so this shows that neither setting them nor sending
  // 7216 with another argument unlocks the achievement.
  EXPECT_FALSE(IsAchievementUnlocked(48));
  Send(7216, {I(0)});
  EXPECT_TRUE(IsAchievementUnlocked(48));
}

}  // namespace
