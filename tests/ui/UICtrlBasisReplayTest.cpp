// The menu basis controller's replay-list messages and the replay file names they read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "save/Property.h"
#include "save/ReplayViewerInfo.h"
#include "save/SaveLoadManager.h"
#include "save/SaveLoadTestUtil.h"
#include "steam/remote_storage.h"
#include "steam/sim_storage.h"
#include "ui/UICtrlBasis.h"
#include "ui/UICtrlDlg.h"
#include "ui/UIManager.h"

namespace {

// Builds a name in the layout ParseReplayName reads: R, three digits of year, then month, day,
// hour, minute, second, the length in four hexadecimal digits, mission and aircraft. The index
// becomes the minute, so names differ for indexes 0 to 59. Index 2 gives R0261217100205007D0307,
// where 007D is 125 seconds.
std::string ReplayName(int32_t nIndex) {
  char sz[32];
  std::snprintf(sz, sizeof(sz), "R%03d%02d%02d%02d%02d%02d%04X%02d%02d", 26, 12, 17, 10, nIndex % 60, 5, 125, 3, 7);
  return sz;
}

// The tests share the process-wide save manager with the controller: 8002 asks for a listing, 8010
// builds the menu's list from the names, and the other messages move in it, load from it or remove
// rows. SetUp and TearDown both put the manager's name, position and request back to their empty
// values, so no test depends on the one before.
class UICtrlBasisReplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The replay operations run over a remote storage of this test's own.
    char sz[] = "/tmp/orv-ui-replays-XXXXXX";
    // If no directory can be made, m_remote stays empty, and TearDown then skips the removal.
    if (mkdtemp(sz)) m_remote = sz;
    steamsim::SetRemoteRoot(m_remote.c_str());
    ui.Initialize(1);
    movie = ui.LoadMovie(4200, 0, nullptr, 1);
    slm.m_nSavedListPosition = -1;
    slm.SetSaveName("");
    slm.SetSecondName("");
    slm.m_nLastRequest = 0;
  }
  void TearDown() override {
    GetReplayViewerInfo().ReleaseImage();
    COrv7ReplayViewerInfo::SetImageCheck(nullptr);
    // The storage lets go of the directory before it is deleted. The error_code form of remove_all
    // reports a failure without throwing out of TearDown.
    steamsim::SetRemoteRoot(nullptr);
    std::error_code e;
    if (!m_remote.empty()) std::filesystem::remove_all(m_remote, e);
    ui.Finalize();
    slm.m_nSavedListPosition = -1;
    slm.SetSaveName("");
    slm.SetSecondName("");
    slm.m_nLastRequest = 0;
    // The save manager outlives the test, so it must not carry this test's name block and count
    // into the next one.
    slm.m_pReplayNames = nullptr;
    slm.m_nReplayCount = 0;
    slm.Reset();
  }
  // Lists the names as the listing operation would deliver them.
  void List(const std::vector<std::string>& names) {
    // 8002 raises request 6 and also provides the name block, so it has to precede the writing of
    // names. Each name takes a slot of 256 bytes: names[2] starts at byte 512.
    Send(8002);
    // A failing ASSERT in this helper leaves List itself; the calling test still goes on.
    ASSERT_EQ(slm.GetLastRequest(), 6);
    ASSERT_NE(slm.m_pReplayNames, nullptr);
    // With the test's dialogs installed the listing job runs to its end first.
    if (savetest::Current()) ASSERT_TRUE(savetest::Pump());
    for (size_t i = 0; i < names.size(); ++i)
      std::snprintf(slm.m_pReplayNames + i * 256, 256, "%s", names[i].c_str());
    // Set after any pumped listing job has ended, so that this count is the one 8010 sees.
    slm.m_nReplayCount = static_cast<int32_t>(names.size());
  }
  int32_t Send(int32_t nId, std::vector<SUIMovieValue> args = {}) {
    SUIMovieValue answer{77};
    ui.DispatchMovieMessage(movie, nId, &answer, static_cast<int32_t>(args.size()), args.data());
    return answer.nValue;
  }
  std::string Vars() { return ui.FindMovie(movie)->szPending; }
  COrv7UICtrlBasis& Basis() { return *static_cast<COrv7UICtrlBasis*>(ui.FindCtrl(1)); }
  static SUIMovieValue I(int32_t n) { return SUIMovieValue::Int(n); }
  COrv7UIManager ui;
  uint32_t movie = 0;
  std::string m_remote;
  COrv7SaveLoadManager& slm = GetSaveLoadManager();
};

TEST_F(UICtrlBasisReplayTest, EmptyListQueuesTheNoReplayDialogOnlyWhenAsked) {
  List({});
  slm.SetSaveName("Rkept");
  slm.m_nSavedListPosition = 4;
  // The argument decides what an empty list does. With 0 the kept name and position survive; with
  // 1 dialog 223 is queued, the name is emptied and the position goes back to -1.
  Send(8010, {I(0)});
  EXPECT_FALSE(ui.GetDlgCtrl()->IsDlgQueued(223));
  EXPECT_STREQ(slm.GetReplayName(), "Rkept");
  EXPECT_EQ(slm.m_nSavedListPosition, 4);
  Send(8010, {I(1)});
  EXPECT_TRUE(ui.GetDlgCtrl()->IsDlgQueued(223));
  EXPECT_STREQ(slm.GetReplayName(), "");
  EXPECT_EQ(slm.m_nSavedListPosition, -1);
}

TEST_F(UICtrlBasisReplayTest, CountSentIsTheValidReplaysWhileTheListFitsItsRows) {
  List({ReplayName(0), "not a replay", ReplayName(1), ReplayName(2)});
  Send(8010, {I(0)});
  Send(8013);
  // larg2 is 3 for four names, because the one that does not parse as a replay is not counted.
  EXPECT_EQ(Vars(), "larg0=0&larg1=0&larg2=3");
  std::vector<std::string> names;
  for (int32_t i = 0; i < 14; ++i) names.push_back(ReplayName(i));
  List(names);
  Send(8010, {I(0)});
  Send(8013);
  EXPECT_EQ(Vars(), "larg0=0&larg1=0&larg2=14");
}

TEST_F(UICtrlBasisReplayTest, RowsDescribeTheirReplayAndLoadKeepsThePosition) {
  savetest::Dialogs dialogs;
  // Declared after the dialogs it refers to, so it is destroyed before them. While it is
  // installed, List pumps the listing job to its end.
  savetest::Scope scope(dialogs);
  COrv7Property::SetLanguageSource(nullptr);
  std::vector<std::string> names;
  for (int32_t i = 0; i < 14; ++i) names.push_back(ReplayName(i));
  List(names);
  Send(8010, {I(0)});
  Send(8011, {I(1)});
  // Aircraft 7 has no text loaded here, so its id reads 0; valid and selected: 3.
  EXPECT_EQ(Vars(), "larg0=000&larg1=3&larg2=12/17/2026&larg3=10:00:05&larg4=02'05\"&larg5=3");
  // The five moves leave the selection away from the replay loaded next, so a selection of 2 later
  // on must come from the load.
  for (int32_t i = 0; i < 5; ++i) Send(8012, {I(1)});
  // The chosen replay is in the storage: its load hands it to the viewer and keeps its name.
  COrv7ReplayViewerInfo::SetImageCheck([](const void*, int32_t) { return true; });
  // The image check installed above accepts everything, so the byte value 7 has no meaning; the
  // file just has the smallest size of an image.
  const std::vector<uint8_t> file(COrv7ReplayViewerInfo::kMinImageSize, 7);
  ASSERT_TRUE(SteamRemoteStorage()->FileWrite(names[2].c_str(), file.data(), static_cast<int32_t>(file.size())));
  Send(8000, {I(3)});
  EXPECT_EQ(slm.GetLastRequest(), 3);
  // The load is a job that runs in Pump; its result, the image and the kept name are read after
  // that.
  ASSERT_TRUE(savetest::Pump());
  EXPECT_EQ(slm.m_nResult, 0);
  EXPECT_EQ(GetReplayViewerInfo().GetImageSize(), COrv7ReplayViewerInfo::kMinImageSize);
  EXPECT_STREQ(slm.GetReplayName(), names[2].c_str());
  EXPECT_EQ(slm.m_nSavedListPosition, 0);
  Send(8010, {I(0)});
  Send(8013);
  // Rebuilding the list finds the loaded replay again: row 3 is index 2, with the first visible
  // row still 0.
  EXPECT_EQ(Vars(), "larg0=2&larg1=0&larg2=14");
  // Row 20 lies beyond the 14 replays, and the last request stays that of the load.
  Send(8001, {I(20)});
  EXPECT_EQ(slm.GetLastRequest(), 3);
}

TEST_F(UICtrlBasisReplayTest, RemovingARowOfAShortListKeepsTheCount) {
  List({ReplayName(0), ReplayName(1), ReplayName(2)});
  Send(8010, {I(0)});
  Send(8014, {I(1)});
  Send(8013);
  // Two replays are left, yet m_nCount stays 10: a short list keeps its ten rows, and the number
  // sent to the movie is the replays in it.
  EXPECT_EQ(Vars(), "larg0=0&larg1=0&larg2=2");
  EXPECT_EQ(Basis().m_replayList.m_nCount, 10);
  EXPECT_STREQ(Basis().m_replayList.GetItemName(0), ReplayName(1).c_str());
  Send(8015);
  EXPECT_FALSE(Basis().m_replayList.HasBuffers());
  // The name block goes together with the list's buffers, so the save manager's pointer to it is
  // cleared in the same step.
  EXPECT_EQ(slm.m_pReplayNames, nullptr);
  // Without buffers nothing is listed or removed.
  Send(8010, {I(0)});
  Send(8014, {I(1)});
  EXPECT_EQ(Basis().m_replayList.m_nCount, 0);
}

// The length field has two readings: 0E10 is hexadecimal, 3600 seconds, while 120_ is decimal 120.
// The marker may be a small r and may stand after other text, and hour 24 is accepted.
TEST(ReplayFileNameTest, NamesParseOnlyWithinTheirRanges) {
  struct Case {
    const char* pszName;
    int32_t nValid;
    int32_t nLength;
  } cases[] = {
      {"R02612171000050E100307", 1, 0xE10},
      {"save_R0261217100005120_0307", 1, 120},
      {"r0261217240000FFFF1901", 1, 65535},
      {"R0261317100005000103", 0, 0},  // month 13
      {"R0261217100005000100", 0, 0},  // aircraft 0
      {"R0261217100005000A2001", 1, 10},  // mission 20: every two-digit id reads back
      {"R0261217100005000A0001", 0, 0},  // mission 0
      {"R02612171000050001", 0, 0},  // cut short: no mission
      {"", 0, 0},
      {"no marker here", 0, 0},
      {"R-61217100005000103", 0, 0},
  };
  for (const Case& c : cases) {
    // The fields start at -1 so that a refused name shows whether it changed the record: length
    // must still be -1 then.
    ReplayFileInfo info{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(COrv7SaveLoadManager::ParseReplayName(&info, c.pszName), c.nValid) << c.pszName;
    EXPECT_EQ(info.length, c.nValid ? c.nLength : -1) << c.pszName;
  }
  EXPECT_EQ(COrv7SaveLoadManager::ParseReplayName(nullptr, "R02612171000050E100307"), 0);
  ReplayFileInfo info{};
  ASSERT_EQ(COrv7SaveLoadManager::ParseReplayName(&info, "R02612171000050E100307"), 1);
  // The year field 026 counts from 2000.
  EXPECT_EQ(info.year, 2026);
  EXPECT_EQ(info.missionId, 3);
  EXPECT_EQ(info.aircraftNumber, 7);
  char sz[32];
  for (auto [pszLanguage, pszWant] : {std::pair{"JP", "2026/12/17"}, {"RU", "12/17/2026"}, {"IT", "17/12/2026"},
                                      {"GE", "17.12.2026"}}) {
    COrv7SaveLoadManager::FormatDate(sz, sizeof(sz), info, pszLanguage);
    EXPECT_STREQ(sz, pszWant);
  }
  info.length = 3725;
  GetSaveLoadManager().FormatMinutesSeconds(sz, sizeof(sz), info);
  // Minutes are not split into hours: 3725 seconds are 62 minutes and 5 seconds.
  EXPECT_STREQ(sz, "62'05\"");
}

}  // namespace

// A replay that is not in the storage: the load fails, its name is cleared, and the movie's
// status query reads the failure.
TEST_F(UICtrlBasisReplayTest, ALoadOfAMissingReplayFailsAndClearsItsName) {
  savetest::Dialogs dialogs;
  savetest::Scope scope(dialogs);
  // Accepting every image makes sure that the failure comes from the file that was not stored, not
  // from its contents.
  COrv7ReplayViewerInfo::SetImageCheck([](const void*, int32_t) { return true; });
  List({ReplayName(0), ReplayName(1)});
  Send(8010, {I(0)});
  Send(8000, {I(1)});
  EXPECT_EQ(slm.GetLastRequest(), 3);
  ASSERT_TRUE(savetest::Pump());
  EXPECT_EQ(dialogs.Messages(), (std::vector<int32_t>{202, 214, 216}));
  EXPECT_STREQ(slm.GetReplayName(), "");
  EXPECT_EQ(GetReplayViewerInfo().GetImage(), nullptr);
  // 8003 gives the movie the outcome; -1 stands for the failed load.
  EXPECT_EQ(Send(8003), -1);
}
