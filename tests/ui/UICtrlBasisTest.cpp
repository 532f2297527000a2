// The menu basis controller's messages, sent as movie messages through the UI manager.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "save/Property.h"
#include "save/SaveProperty.h"
#include "steam/apps.h"
#include "steam/sim_apps.h"
#include "steam/sim_matchmaking.h"
#include "steam/steam_api.h"
#include "ui/UICtrlBasis.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"

namespace {

int32_t g_nLanguage = 0;
int32_t Language() { return g_nLanguage; }

// Display lists of named entries; the tried and committed sizes are indexes here.
class FakeDisplay : public IOrv7UIDisplayServices {
public:
  std::vector<std::string> lists[2];
  int32_t nTried[2] = {-1, -1};
  int32_t nCommitted[2] = {-1, -1};
  int32_t GetModeCount(int32_t n) override { return static_cast<int32_t>(lists[n & 1].size()); }
  bool GetModeName(int32_t n, int32_t i, char* psz, uint32_t u) override {
    if (i < 0 || i >= GetModeCount(n)) return false;
    std::snprintf(psz, u, "%s", lists[n & 1][static_cast<size_t>(i)].c_str());
    return true;
  }
  void TryMode(int32_t n, int32_t i) override { nTried[n & 1] = std::min(i, GetModeCount(n) - 1); }
  int32_t GetCurrentModeIndex(int32_t n) override { return nTried[n & 1]; }
  int32_t GetStartupModeIndex() override { return 0; }
  void CommitSizes() override {
    nCommitted[0] = nTried[0];
    nCommitted[1] = nTried[1];
  }
  int32_t GetFullScreenInit() override { return 1; }
  void RequestAntialias(float) override {}
  float GetAntialias() override { return 1.0f; }
  void RequestVsync(int32_t) override {}
  int32_t GetVsync() override { return 1; }
  void RequestAspect(int32_t) override {}
};

class UICtrlBasisTest : public ::testing::Test {
protected:
  void SetUp() override {
    ui.Initialize(1);
    movie = ui.LoadMovie(4200, 3, nullptr, 1);
    ASSERT_NE(movie, 0u);
    COrv7UICtrlBasis::SetDisplayServices(&display);
  }
  void TearDown() override {
    ui.Finalize();
    COrv7UICtrlBasis::SetDisplayServices(nullptr);
    COrv7UICtrlBasis::SetFullScreenList(0);
    COrv7Property::SetLanguageSource(nullptr);
    COrv7UIManager::SetAccumulator(0.0f);
  }
  SUIMovieValue Send(uint32_t uFrom, int32_t nId, std::vector<SUIMovieValue> args, int32_t nStart = 77) {
    SUIMovieValue answer{nStart};
    answer.pszAnswer = m_szText;
    answer.uAnswerSize = sizeof(m_szText);
    std::strcpy(m_szText, "untouched");
    ui.DispatchMovieMessage(uFrom, nId, &answer, static_cast<int32_t>(args.size()), args.data());
    return answer;
  }
  SUIMovieValue Send(int32_t nId, std::vector<SUIMovieValue> args = {}) { return Send(movie, nId, std::move(args)); }
  static SUIMovieValue I(int32_t n) { return SUIMovieValue::Int(n); }
  static SUIMovieValue S(const char* psz) { return SUIMovieValue::String(psz); }
  COrv7UIManager ui;
  uint32_t movie = 0;
  FakeDisplay display;
  char m_szText[32] = {};
};

TEST_F(UICtrlBasisTest, CommonSetUpGivesTheMovieItsIdAndTarget) {
  Send(5, {S("common")});
  const std::string want = "g_cmnMovieId=" + std::to_string(movie) + "&g_cmnRenderTgtId=3";
  EXPECT_STREQ(ui.FindMovie(movie)->szApplied, want.c_str());
  // A child loaded by message 100 gets its parent for "comp_common".
  const int32_t nChild = Send(100, {I(2000), I(0)}).nValue;
  ASSERT_GT(nChild, 0);
  Send(static_cast<uint32_t>(nChild), 5, {S("comp_common")});
  const std::string parent = "g_ParentMovieId=" + std::to_string(movie) + "&g_AnimEnd=false";
  EXPECT_STREQ(ui.FindMovie(static_cast<uint32_t>(nChild))->szApplied, parent.c_str());
  EXPECT_EQ(Send(130).nValue, 3);
  Send(static_cast<uint32_t>(nChild), 111, {});
  EXPECT_EQ(ui.FindMovie(movie), nullptr);
}

TEST_F(UICtrlBasisTest, KeptValues) {
  EXPECT_EQ(Send(921).nValue, -1);
  EXPECT_EQ(Send(911).nValue, 0);
  EXPECT_EQ(Send(931).nValue, 0);
  Send(910, {I(42)});
  const uint32_t other = ui.LoadMovie(4200, 0, nullptr, 1);
  EXPECT_EQ(Send(other, 911, {}).nValue, 42);
  EXPECT_EQ(Send(other, 911, {}).nValue, 0);
  Send(930, {I(4200), I(8)});
  EXPECT_EQ(Send(931).nValue, 8);
}

TEST_F(UICtrlBasisTest, OverlayMovieFollowsItsMode) {
  Send(350, {I(0)});
  COrv7UICtrlBasis* pBasis = static_cast<COrv7UICtrlBasis*>(ui.FindCtrl(1));
  const uint32_t h0 = static_cast<uint32_t>(pBasis->GetCtrlMovieHandle());
  ASSERT_NE(ui.FindMovie(h0), nullptr);
  EXPECT_EQ(ui.FindMovie(h0)->nMovieId, 100410);
  EXPECT_STREQ(ui.FindMovie(h0)->GetCall(0)->szFunction, "ctrl_Init");
  Send(350, {I(1)});
  EXPECT_EQ(ui.FindMovie(h0), nullptr);
  const uint32_t h1 = static_cast<uint32_t>(pBasis->GetCtrlMovieHandle());
  EXPECT_EQ(ui.FindMovie(h1)->nMovieId, 100411);
  Send(351);
  EXPECT_EQ(pBasis->GetCtrlMovieHandle(), 0);
  EXPECT_STREQ(ui.FindMovie(h1)->szPending, "larg0=end");
  Send(351);
  EXPECT_EQ(pBasis->GetCtrlMovieHandle(), 0);
}

TEST_F(UICtrlBasisTest, CallsWithArgumentsUseAndReturnAHeapBlock) {
  const uint32_t target = ui.LoadMovie(2000, 0, nullptr, 1);
  const uint32_t uRemaining = COrv7UIMemory::GetRemaining();
  const uint32_t uClassBytes = COrv7UIMemory::GetClassListBytes();
  Send(153, {I(static_cast<int32_t>(target)), S("ctrl_Set"), S("a"), S("b"), S("c")});
  COrv7UIMovie* p = ui.FindMovie(target);
  EXPECT_STREQ(p->szPending, "larg0=a&larg1=b&larg2=c");
  ASSERT_EQ(p->GetCallCount(), 1u);
  EXPECT_STREQ(p->GetCall(0)->szFunction, "ctrl_Set");
  EXPECT_EQ(COrv7UIMemory::GetRemaining() + COrv7UIMemory::GetClassListBytes(), uRemaining + uClassBytes);
  // An unknown handle leaves the answer as it was.
  Send(150, {I(9999), S("ctrl_X"), S("")});
  EXPECT_STREQ(m_szText, "untouched");
  Send(160, {I(static_cast<int32_t>(target)), S("x=1")});
  EXPECT_STREQ(p->szPending, "x=1");
}

TEST_F(UICtrlBasisTest, ControllersAndTraces) {
  Send(300, {I(9)});
  ASSERT_NE(ui.FindCtrl(9), nullptr);
  Send(310, {I(9)});
  EXPECT_EQ(ui.FindCtrl(9), nullptr);
  // Releasing the basis controller from its own message waits until the message went round.
  Send(310, {I(1)});
  EXPECT_EQ(ui.FindCtrl(1), nullptr);
  EXPECT_NE(ui.FindCtrl(2), nullptr);
  ui.CreateCtrl(1);
  const SUIMovieValue v = Send(11111, {I(7), S("hello")});
  (void)v;
  EXPECT_STREQ(m_szText, "hello # 7");
  EXPECT_STREQ(COrv7UICtrlBasis::GetLastTrace(), "BRIX debug: hello # 7\n");
  EXPECT_EQ(Send(99999).nValue, 77);  // unknown: untouched
  Send(180);
  EXPECT_TRUE(COrv7UIManager::GetModalInputFlag());
}

TEST_F(UICtrlBasisTest, LanguageGroups) {
  COrv7Property::SetLanguageSource(Language);
  const int32_t want[9] = {1, 2, 2, 0, 1, 1, 1, 1, 1};
  for (int32_t i = 0; i < 9; ++i) {
    g_nLanguage = i;
    EXPECT_EQ(Send(99203).nValue, want[i]) << i;
    EXPECT_EQ(Send(623).nValue, i == 3 ? 1 : 0) << i;
    EXPECT_EQ(Send(99200).nValue, i == 0 ? 1 : 0) << i;
  }
}

TEST_F(UICtrlBasisTest, PlayStateOfTheProperty) {
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nMode = property.m_nSequenceMode;
  COrv7SavePropertyCampaign& campaign = GetSaveRecord().GetCampaign();
  const int32_t nClears = campaign.m_nClearCount, nLevel = campaign.m_mission.m_nLevel;
  Send(701, {I(1)});
  EXPECT_EQ(Send(700).nValue, 1);
  campaign.m_nClearCount = 0;
  EXPECT_EQ(Send(620).nValue, 0);
  campaign.m_nClearCount = 2;
  EXPECT_EQ(Send(620).nValue, 1);
  campaign.m_mission.m_nLevel = 3;
  EXPECT_EQ(Send(708).nValue, 3);
  // Sequence mode 1 plays the campaign's record.
  Send(707, {I(4)});
  EXPECT_EQ(campaign.m_mission.m_nLevel, 4);
  EXPECT_EQ(Send(500).nValue, 0);
  // The stand-in's user is signed in: 502 answers 1 and queues no dialog.
  EXPECT_EQ(Send(502).nValue, 1);
  EXPECT_EQ(ui.GetDlgCtrl()->GetCount(), 0);
  EXPECT_EQ(Send(625).nValue, 1);
  property.m_nSequenceMode = nMode;
  campaign.m_nClearCount = nClears;
  campaign.m_mission.m_nLevel = nLevel;
}

TEST_F(UICtrlBasisTest, DisplayListsAndTheirTexts) {
  display.lists[1] = {"A", "B"};
  display.lists[0] = {"W0", "W1", "W2", "W3"};
  Send(10017, {I(0)});  // the full-screen list
  Send(10013);
  EXPECT_STREQ(m_szText, "0#A,1#B,");
  EXPECT_EQ(Send(10015).nValue, 2);
  Send(10016, {I(5)});
  EXPECT_STREQ(m_szText, "B");  // clamped to the last entry
  display.lists[1] = {"F0", "F1", "F2", "F3"};
  Send(11016, {I(0x0103)});
  EXPECT_STREQ(m_szText, "F3");
  Send(11016, {I(0x0003)});
  EXPECT_STREQ(m_szText, "W3");
  Send(11016, {I(0x0009)});
  EXPECT_STREQ(m_szText, "");
  Send(10025, {I(2)});
  EXPECT_EQ(display.nCommitted[1], -1);
  Send(10058);
  EXPECT_EQ(display.nCommitted[1], 2);
  EXPECT_EQ(Send(10026).nValue, 2);
  // A long list is cut at the answer buffer, NUL-terminated.
  display.lists[1].assign(400, "1920x1080 60Hz");
  Send(10013);
  EXPECT_EQ(std::strlen(m_szText), sizeof(m_szText) - 1);
}

TEST_F(UICtrlBasisTest, PlatformPages) {
  ASSERT_TRUE(SteamAPI_Init());
  steamsim::ResetMatchmaking();
  Send(10029);
  EXPECT_EQ(steamsim::LastOverlayPage(), "store");
  EXPECT_EQ(steamsim::LastOverlayStoreApp(), steamsim::kAppId);
  EXPECT_EQ(steamsim::LastOverlayStoreFlag(), 0);
  Send(10032);
  EXPECT_EQ(steamsim::LastOverlayPage(), "Stats");
  EXPECT_EQ(steamsim::OverlayOpenings(), 2);
  steamsim::ResetMatchmaking();
  SteamAPI_Shutdown();
}

}  // namespace
