// The save-load manager's jobs stepped frame by frame over the Steam stand-in's remote storage,
// with the dialogs answered by a test stand-in: the queue and its pending job, the start-up read
// and its questions, the write and what a failed one keeps, the replay jobs and names, the time
// stamps, and the content refresh with its catalogues.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <unistd.h>

#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "fakes/SkillTables.h"
#include "file/FileManager.h"
#include "file/FileTestUtil.h"
#include "save/CurrentSetup.h"
#include "save/Property.h"
#include "save/SaveData.h"
#include "save/SaveLoadTestUtil.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/platform/DlcInfoManager.h"
#include "save/progression/SavePropertyStats.h"
#include "steam/remote_storage.h"
#include "steam/sim.h"
#include "steam/sim_storage.h"
#include "win32/messages.h"
#include "win32/sim.h"

using namespace ORV;
using steamsim::RemoteOp;

namespace {

constexpr uint64_t kUserId = 0x0110000100000456ull;

class SaveLoadManagerTest : public filetest::ScratchDir {
protected:
  void SetUp() override {
    ScratchDir::SetUp();
    const char* home = std::getenv("HOME");
    m_home = home != nullptr ? home : "";
    setenv("HOME", m_dir.c_str(), 1);
    steamsim::SetUserId(kUserId);
    steamsim::SetRemoteRoot((m_dir / "remote").c_str());
    steamsim::SetRemoteQuota(1u << 20);
    steamsim::ResetRemoteStorage();
    GetSaveRecord().Reset();
    COrv7Property::GetInstance().m_console.m_bSaveEnabled = 1;
    COrv7Property::GetInstance().m_console.m_bContentRefreshNeeded = 1;
  }
  void TearDown() override {
    COrv7Property::GetInstance().m_console.m_bSaveEnabled = 1;
    COrv7Property::GetInstance().m_console.m_bContentRefreshNeeded = 1;
    COrv7Property::GetInstance().m_language.m_uTextCode = COrv7PropertyLanguage::kCodeJP;
    COrv7Property::GetInstance().m_dlc.Reset();
    GetSaveRecord().Reset();
    GetStatsRecord().Reset();
    steamsim::ResetRemoteStorage();
    steamsim::SetRemoteRoot(nullptr);
    steamsim::SetRemoteQuota(0);
    setenv("HOME", m_home.c_str(), 1);
    ScratchDir::TearDown();
  }
  std::string SaveName() const { return "savedata_" + std::to_string(kUserId); }
  std::vector<uint8_t> StoredSave() const {
    ISteamRemoteStorage* s = SteamRemoteStorage();
    std::vector<uint8_t> v(static_cast<size_t>(s->GetFileSize(SaveName().c_str())));
    if (!v.empty()) s->FileRead(SaveName().c_str(), v.data(), static_cast<int32_t>(v.size()));
    return v;
  }
  // A save in storage whose campaign clear count is n.
  void StoreSave(int32_t n) {
    GetSaveRecord().GetCampaign().m_nClearCount = n;
    ASSERT_EQ(savetest::Run(2), 0);
    GetSaveRecord().Reset();
  }

  savetest::Dialogs dialogs;
  savetest::Scope scope{dialogs};
  COrv7SaveLoadManager& slm = GetSaveLoadManager();
  std::string m_home;
};

// ---- the queue ----

TEST_F(SaveLoadManagerTest, ARequestWhileAJobRunsWaitsAsThePendingJobWithItsOwnResult) {
  ASSERT_EQ(slm.RequestJob(6), 1);  // no list buffer: the listing fails
  EXPECT_EQ(slm.RequestJob(3), 0);
  EXPECT_EQ(slm.RequestJob(2), 0);  // replaces the pending kind
  EXPECT_EQ(slm.m_nPendingJob, 2);
  EXPECT_EQ(slm.m_nJob, 6);
  for (int32_t i = 0; i < 200 && slm.m_nJob == 6; ++i) {
    slm.Update();
    savetest::Clock() += 0.25;
  }
  // The list ended with -1 and the save waits for the next frame, busy all the while.
  EXPECT_EQ(slm.m_nJob, 0);
  EXPECT_EQ(slm.m_nResult, -1);
  EXPECT_EQ(slm.IsIdle(), 0);
  ASSERT_TRUE(savetest::Pump());
  EXPECT_EQ(slm.m_nResult, 0) << "the save starts with its own result";
  EXPECT_FALSE(StoredSave().empty());
}

TEST_F(SaveLoadManagerTest, WithSavingOffASaveIsRefusedWhileAReplayListStillRuns) {
  StoreSave(5);
  const std::vector<uint8_t> before = StoredSave();
  COrv7Property::GetInstance().m_console.m_bSaveEnabled = 0;
  GetSaveRecord().GetCampaign().m_nClearCount = 9;
  EXPECT_EQ(savetest::Run(2), -1);
  EXPECT_EQ(savetest::Run(1), -1);
  EXPECT_EQ(savetest::Run(4), -1);
  EXPECT_EQ(StoredSave(), before);
  std::vector<char> names(256 * 4);
  slm.m_pReplayNames = names.data();
  slm.m_nReplayNameCapacity = 4;
  EXPECT_EQ(savetest::Run(6), 0);
  EXPECT_EQ(slm.m_nReplayCount, 0);
}

TEST_F(SaveLoadManagerTest, JobsWaitWhileTheUiIsNotReadyAndEndsAtItsJobs) {
  dialogs.bUi = false;
  slm.RequestJob(2);
  for (int32_t i = 0; i < 20; ++i) slm.Update();
  EXPECT_EQ(slm.m_nJob, 2);
  EXPECT_TRUE(StoredSave().empty());
  dialogs.bUi = true;
  EXPECT_TRUE(savetest::Pump());
  EXPECT_EQ(slm.m_nResult, 0);
  // The reserved kinds end at once.
  for (int32_t k : {8, 9, 10, 11}) EXPECT_EQ(savetest::Run(k, 2), 0) << k;
}

// ---- the start-up read ----

TEST_F(SaveLoadManagerTest, TheStartUpReadLoadsTheSaveAndHoldsItsIconASecond) {
  StoreSave(7);
  dialogs.dIconShownAt = dialogs.dIconClosedAt = -1.0;
  const double dStart = savetest::Clock();
  EXPECT_EQ(savetest::Run(1), 0);
  EXPECT_EQ(GetSaveRecord().GetCampaign().m_nClearCount, 7);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_GE(dialogs.dIconClosedAt - dStart, 1.0);
  EXPECT_LT(dialogs.dIconClosedAt - dStart, 1.5);
  EXPECT_FALSE(dialogs.bIcon);
}

TEST_F(SaveLoadManagerTest, AStartUpReadThatFailsAsksWhatToDoAndNeverOffersToOverwrite) {
  struct Case {
    const char* what;
    bool bStored;
    uint32_t uReadError;  // 0: none injected
    std::vector<std::pair<int32_t, int32_t>> answers;
    std::vector<int32_t> expected;
    int32_t nResult;
    bool bSaveEnabled;
  } cases[] = {
      {"damaged, go on without saving", true, kRemoteErrorCorrupt, {{208, 1}}, {204, 208}, -1, false},
      {"damaged, retry reads it", true, kRemoteErrorCorrupt, {{208, 2}}, {204, 208}, 0, true},
      {"device missing", true, kRemoteErrorNotConnected, {{208, 1}}, {206, 208}, -1, false},
      {"missing, declined", false, 0, {{203, 2}, {209, 1}}, {203, 209}, -1, false},
      {"missing, made anew", false, 0, {{203, 1}}, {203}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SteamRemoteStorage()->FileDelete(SaveName().c_str());
    COrv7Property::GetInstance().m_console.m_bSaveEnabled = 1;
    if (c.bStored) StoreSave(3);
    const std::vector<uint8_t> before = StoredSave();
    dialogs.shown.clear();
    for (auto [m, a] : c.answers) dialogs.Answer(m, a);
    if (c.uReadError) steamsim::FailRemoteNext(RemoteOp::Read, 1, c.uReadError);
    EXPECT_EQ(savetest::Run(1), c.nResult);
    EXPECT_EQ(dialogs.Messages(), c.expected);
    EXPECT_EQ(COrv7Property::GetInstance().m_console.m_bSaveEnabled != 0, c.bSaveEnabled);
    if (c.bStored) EXPECT_EQ(StoredSave(), before) << "the stored save is kept";
    if (c.bStored && c.nResult == 0) EXPECT_EQ(GetSaveRecord().GetCampaign().m_nClearCount, 3);
    dialogs.answers.clear();
  }
}

TEST_F(SaveLoadManagerTest, AStoredRecordThatDoesNotReadIsDamagedNotMissing) {
  const std::vector<uint8_t> junk(300, 0x5A);
  ASSERT_TRUE(SteamRemoteStorage()->FileWrite(SaveName().c_str(), junk.data(), 300));
  dialogs.Answer(208, 1);
  EXPECT_EQ(savetest::Run(1), -1);
  EXPECT_EQ(dialogs.Messages(), (std::vector<int32_t>{204, 208}));
  EXPECT_EQ(StoredSave(), junk);
}

// ---- the write ----

TEST_F(SaveLoadManagerTest, AWriteHoldsItsIconThreeSecondsAndItsTitleCarriesThePlayTime) {
  CSaveLoadManagerSteam& steam = static_cast<CSaveLoadManagerSteam&>(slm);
  slm.SetSubtitleText(u"Sub");
  slm.SetDetailText(u"Detail");
  const struct {
    int32_t nSeconds;
    const char16_t* pszTitle;
  } titles[] = {{3725, u"Sub Detail 01:02:05"}, {360000, u"Sub Detail 100:00:00"}, {36000000, u"Sub Detail 00:00:00"}};
  for (const auto& t : titles) {
    GetStatsRecord().Reset();
    GetStatsRecord().AddStat(10001, t.nSeconds);
    char16_t sz[64];
    steam.MakeSaveTitle(sz, 64);
    EXPECT_EQ(std::u16string(sz), t.pszTitle);
  }
  dialogs.dIconShownAt = dialogs.dIconClosedAt = -1.0;
  const double dStart = savetest::Clock();
  EXPECT_EQ(savetest::Run(2), 0);
  EXPECT_GE(dialogs.dIconClosedAt - dStart, 3.0);
  EXPECT_LT(dialogs.dIconClosedAt - dStart, 3.5);
}

TEST_F(SaveLoadManagerTest, AWriteFailingMidwayLeavesTheOldRecordLoadingEqual) {
  StoreSave(4);
  const std::vector<uint8_t> before = StoredSave();
  for (bool bInPlace : {false, true}) {
    SCOPED_TRACE(bInPlace ? "in place" : "staged");
    steamsim::SetRemoteWriteInPlace(bInPlace);
    GetSaveRecord().GetCampaign().m_nClearCount = 8;
    dialogs.shown.clear();
    dialogs.Answer(210, 1);  // give up after the failure
    steamsim::FailRemoteNext(RemoteOp::Write, 1, kRemoteErrorGeneral);
    EXPECT_EQ(savetest::Run(2), -1);
    EXPECT_EQ(dialogs.Messages(), (std::vector<int32_t>{207, 210}));
    EXPECT_EQ(StoredSave(), before);
    COrv7Property::GetInstance().m_console.m_bSaveEnabled = 1;
    GetSaveRecord().Reset();
    EXPECT_EQ(savetest::Run(1), 0);
    EXPECT_EQ(GetSaveRecord().GetCampaign().m_nClearCount, 4);
  }
  steamsim::SetRemoteWriteInPlace(false);
  // A retry writes the new record.
  GetSaveRecord().GetCampaign().m_nClearCount = 8;
  dialogs.shown.clear();
  dialogs.Answer(210, 2);
  steamsim::FailRemoteNext(RemoteOp::Write, 1, kRemoteErrorNoSpace);
  EXPECT_EQ(savetest::Run(2), 0);
  EXPECT_EQ(dialogs.Messages(), (std::vector<int32_t>{205, 210}));
  GetSaveRecord().Reset();
  EXPECT_EQ(savetest::Run(1), 0);
  EXPECT_EQ(GetSaveRecord().GetCampaign().m_nClearCount, 8);
}

TEST_F(SaveLoadManagerTest, ACancelledJobEndsAsAFailureAndWritesNothing) {
  StoreSave(2);
  const std::vector<uint8_t> before = StoredSave();
  GetSaveRecord().GetCampaign().m_nClearCount = 6;
  // The first write fails; the cancel comes while the player is asked.
  steamsim::FailRemoteNext(RemoteOp::Write, 1, kRemoteErrorGeneral);
  dialogs.held.insert(207);
  slm.RequestJob(2);
  for (int32_t i = 0; i < 100 && dialogs.queued.count(207) == 0; ++i) {
    slm.Update();
    savetest::Clock() += 0.25;
  }
  ASSERT_EQ(dialogs.queued.count(207), 1u);
  slm.Cancel();
  ASSERT_TRUE(savetest::Pump());
  EXPECT_EQ(slm.m_nResult, -1);
  EXPECT_EQ(dialogs.queued.count(207), 0u) << "its message is removed";
  EXPECT_EQ(StoredSave(), before);
  // A cancelled replay list too.
  std::vector<char> names(256 * 2);
  slm.m_pReplayNames = names.data();
  slm.m_nReplayNameCapacity = 2;
  slm.RequestJob(6);
  slm.Cancel();
  ASSERT_TRUE(savetest::Pump());
  EXPECT_EQ(slm.m_nResult, -1);
}

// ---- replays ----

TEST_F(SaveLoadManagerTest, ReplayNamesParseByTheirStampLengthMissionAndAircraft) {
  struct Case {
    const char* pszName;
    int32_t nValid;
    ReplayFileInfo info;
  } cases[] = {
      {"R0141231235959012C0305", 1, {2014, 12, 31, 23, 59, 59, 3, 5, 300}},
      {"xR0141231235959012C0305", 1, {2014, 12, 31, 23, 59, 59, 3, 5, 300}},
      {"R0141231235959300_0305", 1, {2014, 12, 31, 23, 59, 59, 3, 5, 300}},
      {"R0141231240000FFFF0305", 1, {2014, 12, 31, 24, 0, 0, 3, 5, 65535}},
      {"R0141231235959012C2007", 1, {2014, 12, 31, 23, 59, 59, 20, 7, 300}},
      {"R0141231235959012C9901_0110000100000456", 1, {2014, 12, 31, 23, 59, 59, 99, 1, 300}},
      {"R0141331235959012C0305", 0, {}},  // month 13
      {"R0141232235959012C0305", 0, {}},  // day 32
      {"R0141231236059012C0305", 0, {}},  // minute 60
      {"R0141231235959012C0005", 0, {}},  // mission 0
      {"R0141231235959012C0300", 0, {}},  // aircraft 0
      {"R0141231235959", 0, {}},
      {"", 0, {}},
      {nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    ReplayFileInfo info{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    const ReplayFileInfo untouched = info;
    EXPECT_EQ(COrv7SaveLoadManager::ParseReplayFileName(&info, c.pszName), c.nValid) << (c.pszName ? c.pszName : "null");
    const ReplayFileInfo& want = c.nValid ? c.info : untouched;
    EXPECT_EQ(std::memcmp(&info, &want, sizeof(info)), 0) << (c.pszName ? c.pszName : "null");
  }
  // A made name parses back.
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nMission = property.GetCurrentPlay().nMissionId;
  const int32_t nAircraft = GetCurrentSetupRecord().anWord[5];
  GetCurrentSetupRecord().anWord[5] = (5 << 16) | 1;
  for (uint32_t uLength : {300u, 70000u}) {
    property.GetCurrentPlay().nMissionId = 20;
    char sz[64];
    slm.MakeReplayFileName(sz, sizeof(sz), uLength);
    ReplayFileInfo info{};
    ASSERT_EQ(COrv7SaveLoadManager::ParseReplayFileName(&info, sz), 1) << sz;
    EXPECT_EQ(std::string(sz).substr(0, 18), uLength == 300 ? "R0141231235959012C" : "R0141231235959FFFF");
    EXPECT_EQ(info.missionId, 20);
  }
  property.GetCurrentPlay().nMissionId = nMission;
  GetCurrentSetupRecord().anWord[5] = nAircraft;
}

// Every mission id and aircraft number a replay can be made with reads back from its name as made.
TEST_F(SaveLoadManagerTest, ReplayNamesRoundTripForEveryMissionAndAircraft) {
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nMission = property.GetCurrentPlay().nMissionId;
  const int32_t nAircraft = GetCurrentSetupRecord().anWord[5];
  int32_t nWrong = 0;
  for (int32_t m = 1; m <= 999; ++m) {
    for (int32_t a = 1; a <= 255; ++a) {
      property.GetCurrentPlay().nMissionId = m;
      GetCurrentSetupRecord().anWord[5] = (a << 16) | 1;
      char sz[64];
      slm.MakeReplayFileName(sz, sizeof(sz), 300);
      ReplayFileInfo info{};
      const bool bRead = COrv7SaveLoadManager::ParseReplayFileName(&info, sz) == 1;
      if (!bRead || info.missionId != m || info.aircraftNumber != a || info.length != 300) {
        if (++nWrong <= 5) ADD_FAILURE() << sz << " read as mission " << info.missionId << ", aircraft " << info.aircraftNumber;
      }
    }
  }
  EXPECT_EQ(nWrong, 0);
  property.GetCurrentPlay().nMissionId = nMission;
  GetCurrentSetupRecord().anWord[5] = nAircraft;
  // Names of two-digit numbers are made as they always were; the three-digit form reads only as six digits.
  const struct {
    const char* pszName;
    int32_t nValid, nMission, nAircraft;
  } cases[] = {
      {"R0141231235959012C0305", 1, 3, 5},     {"R0141231235959012C005123", 1, 5, 123},
      {"R0141231235959012C100001", 1, 100, 1}, {"R0141231235959012C999255", 1, 999, 255},
      {"R0141231235959012C005256", 0, 0, 0},   {"R0141231235959012C000123", 0, 0, 0},
      {"R0141231235959012C005000", 0, 0, 0},   {"R0141231235959300_005123", 1, 5, 123},
  };
  for (const auto& c : cases) {
    ReplayFileInfo info{};
    ASSERT_EQ(COrv7SaveLoadManager::ParseReplayFileName(&info, c.pszName), c.nValid) << c.pszName;
    if (c.nValid) {
      EXPECT_EQ(info.missionId, c.nMission) << c.pszName;
      EXPECT_EQ(info.aircraftNumber, c.nAircraft) << c.pszName;
    }
  }
}

TEST_F(SaveLoadManagerTest, StampsAndListFieldsFollowTheTextLanguage) {
  char16_t sz[32];
  slm.FormatTimeStamp(sz, sizeof(sz), 2);
  EXPECT_EQ(std::u16string(sz), u"0141231235959");
  slm.FormatTimeStamp(sz, 8, 2);
  EXPECT_EQ(std::u16string(sz), u"014");
  const ReplayFileInfo info{2014, 12, 31, 23, 59, 59, 3, 5, 3725};
  const struct {
    const char* pszCode;
    const char16_t* pszStamp;
    const char* pszDate;
  } rows[] = {{"UK", u"12/31/2014 23:59:59", "12/31/2014"},
              {"FR", u"31/12/2014 23:59:59", "31/12/2014"},
              {"DE", u"31.12.2014 23:59:59", "31.12.2014"},
              {"JP", u"2014/12/31 23:59:59", "2014/12/31"}};
  for (const auto& r : rows) {
    COrv7Property::GetInstance().m_language.m_uTextCode = COrv7PropertyLanguage::CodeOf(r.pszCode);
    slm.FormatTimeStamp(sz, sizeof(sz), 1);
    EXPECT_EQ(std::u16string(sz), r.pszStamp) << r.pszCode;
    char szDate[16];
    slm.FormatDate(szDate, sizeof(szDate), info);
    EXPECT_STREQ(szDate, r.pszDate) << r.pszCode;
  }
  char szClock[16], szLength[16];
  slm.FormatClock(szClock, sizeof(szClock), info);
  slm.FormatMinutesSeconds(szLength, sizeof(szLength), info);
  EXPECT_STREQ(szClock, "23:59:59");
  EXPECT_STREQ(szLength, "62'05\"");
}

TEST_F(SaveLoadManagerTest, TheListSortsNewestFirstAndTheFileLimitRefusesAReplay) {
  for (const char* psz : {"R0140101000000012C0305", "R0141231235959012C0305", "R0140601120000012C0305", "other"}) {
    const uint8_t b = 1;
    ASSERT_TRUE(SteamRemoteStorage()->FileWrite(psz, &b, 1));
  }
  std::vector<char> names(256 * 8);
  slm.m_pReplayNames = names.data();
  slm.m_nReplayNameCapacity = 8;
  EXPECT_EQ(savetest::Run(6), 0);
  ASSERT_EQ(slm.m_nReplayCount, 3);
  EXPECT_STREQ(&names[0], "R0141231235959012C0305");
  EXPECT_STREQ(&names[256], "R0140601120000012C0305");
  EXPECT_STREQ(&names[512], "R0140101000000012C0305");
  EXPECT_EQ(dialogs.Messages(), (std::vector<int32_t>{202}));
  EXPECT_EQ(dialogs.closed, (std::vector<int32_t>{202}));

  // The storage holds its most files: the replay is refused with its own message.
  steamsim::SetRemoteFileLimit(4);
  static const uint8_t kChunk[4] = {1, 2, 3, 4};
  COrv7SaveLoadManager::SReplaySource source;
  source.pfnClose = [] { return true; };
  source.pfnChunkCount = [] { return 1; };
  source.pfnChunk = [](int32_t n, uint32_t* pu, const void** pp) {
    *pu = sizeof(kChunk);
    *pp = kChunk;
    return n == 0;
  };
  source.pfnLength = [] { return 10.0f; };
  COrv7SaveLoadManager::SetReplaySource(source);
  dialogs.shown.clear();
  EXPECT_EQ(savetest::Run(4), -1);
  EXPECT_EQ(dialogs.Messages(), (std::vector<int32_t>{215, 230, 217}));
  COrv7SaveLoadManager::SetReplaySource({});
}

TEST_F(SaveLoadManagerTest, StorageNamesOutsidePlainLettersAreRefused) {
  const std::string longName(256, 'R');
  for (const char* psz : {"../savedata", "R1.tmp", "R 1", "R1/x", longName.c_str()}) {
    EXPECT_FALSE(CFileSaveData::IsPlainName(psz)) << psz;
    slm.SetSaveName(psz);
    dialogs.Answer(220, 1);
    EXPECT_EQ(savetest::Run(5), -1) << psz;
  }
  EXPECT_TRUE(CFileSaveData::IsPlainName(std::string(255, 'R').c_str()));
}

// ---- content ----

TEST_F(SaveLoadManagerTest, CataloguesAreReadOnlyWhereTheirRowsFit) {
  COrv7DlcInfoManager& dlc = COrv7DlcInfoManager::GetInstance();
  std::vector<int32_t> table = {0, 0, 2, 1, 0x20001, 0, 2, 77, 0};
  ASSERT_TRUE(dlc.SetCatalogue(table.data(), static_cast<uint32_t>(table.size() * 4)));
  dlc.ApplyCatalogue();
  EXPECT_TRUE(COrv7Property::GetInstance().m_dlc.HasContent(1, 0x20001));
  EXPECT_TRUE(COrv7Property::GetInstance().m_dlc.HasContent(2, 77));
  EXPECT_FALSE(dlc.SetCatalogue(table.data(), static_cast<uint32_t>(table.size() * 4 - 1))) << "a row cut off";
  EXPECT_FALSE(dlc.HasCatalogue());
  table[2] = -1;
  EXPECT_FALSE(dlc.SetCatalogue(table.data(), static_cast<uint32_t>(table.size() * 4)));
  table[2] = 0x40000000;
  EXPECT_FALSE(dlc.SetCatalogue(table.data(), static_cast<uint32_t>(table.size() * 4)));
  table[2] = 0;
  EXPECT_TRUE(dlc.SetCatalogue(table.data(), 12));
  EXPECT_FALSE(dlc.HasCatalogue());
  EXPECT_FALSE(dlc.SetCatalogue(table.data(), 11));
  dlc.Clear();
  EXPECT_FALSE(COrv7Property::GetInstance().m_dlc.HasContent(2, 77));
}

TEST_F(SaveLoadManagerTest, WithNoCataloguesContentSkillsAreTakenAwayAndASaveFollows) {
  fakes::LoadedSkills skills({fakes::SkillRow{41}, fakes::SkillRow{42}});
  COrv7UnlockDataBase& unlocks = COrv7StatsManager::GetInstance().GetUnlockDataBase();
  // Skills 41 and 42 come with content (kind 1, condition 15); 43 is no skill.
  std::vector<int32_t> table = {0, 0, 3, 1, 41, 15, 0, 1, 42, 15, 0, 1, 43, 15, 0};
  ASSERT_TRUE(unlocks.SetTable(table.data(), static_cast<uint32_t>(table.size() * 4)));
  COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  online.SetSkillState(41, 2);
  online.SetSkillState(42, 2);
  COrv7Property::GetInstance().m_dlc.AddContent(2, 41);  // gone with the rescan
  slm.RequestJob(7);
  ASSERT_TRUE(savetest::Pump());
  EXPECT_EQ(slm.GetLastRequest(), 2) << "the refresh queues a save";
  EXPECT_FALSE(StoredSave().empty());
  EXPECT_FALSE(online.IsSkillStateTwo(41));
  EXPECT_FALSE(online.IsSkillStateTwo(42));
  EXPECT_FALSE(COrv7Property::GetInstance().m_dlc.HasContent(2, 41));
  EXPECT_EQ(COrv7Property::GetInstance().m_console.m_bContentRefreshNeeded, 0);
  EXPECT_EQ(dialogs.Messages(), (std::vector<int32_t>{221}));
  // Nothing to refresh: it ends in its first step and queues nothing.
  dialogs.shown.clear();
  slm.m_nLastRequest = 0;
  slm.RequestJob(7);
  slm.Update();
  EXPECT_EQ(slm.IsIdle(), 1);
  EXPECT_EQ(slm.m_nResult, 0);
  EXPECT_EQ(slm.GetLastRequest(), 7);
  unlocks.Clear();
}

// ---- one chain over the file manager's worker ----

TEST_F(SaveLoadManagerTest, TheJobsRunTheirRequestsOnTheFileManagersWorker) {
  FileSystemStart();
  GetSaveRecord().GetCampaign().m_nClearCount = 11;
  dialogs.Answer(203, 1);
  EXPECT_EQ(savetest::Run(1, 2000), 0) << "no save yet: made anew";
  GetSaveRecord().GetCampaign().m_nClearCount = 12;
  EXPECT_EQ(savetest::Run(2, 2000), 0);
  GetSaveRecord().Reset();
  EXPECT_EQ(savetest::Run(1, 2000), 0);
  FileSystemStop();
  EXPECT_EQ(GetSaveRecord().GetCampaign().m_nClearCount, 12);
}

// A write on a slow device (the worker takes 300 ms of wall time for it, far more than the
// frames stepped here take) ends in the same frame as a quick one: the frame the least showing
// time ends in, so a game held meanwhile resumes at the same step on every run.
TEST_F(SaveLoadManagerTest, AJobOnTheWorkerEndsInTheFrameItsShowingTimeEndsWhateverTheDeviceTook) {
  FileSystemStart();
  dialogs.Answer(203, 1);
  ASSERT_EQ(savetest::Run(1, 2000), 0) << "no save yet: made anew";
  auto framesOfSave = [] {
    COrv7SaveLoadManager& m = GetSaveLoadManager();
    m.RequestJob(2);
    for (int32_t i = 1; i <= 2000; ++i) {
      m.Update();
      if (m.IsIdle()) return i;
      savetest::Clock() += 1.0 / 60.0;
    }
    return -1;
  };
  const int32_t nQuick = framesOfSave();
  steamsim::SetRemoteWriteDelay(300);
  const int32_t nSlow = framesOfSave();
  steamsim::SetRemoteWriteDelay(-1);
  FileSystemStop();
  EXPECT_GE(nQuick, 180);
  EXPECT_LE(nQuick, 182);
  EXPECT_EQ(nSlow, nQuick);
  EXPECT_EQ(GetSaveLoadManager().m_nResult, 0);
}

// The game's clock under the simulated counter (whole frames of 1/60 s) read as the game reads it:
// a write's least showing time ends the same number of frames after its request wherever the
// clock stood at the request (in the game that is however many frames loading took), not a
// frame later after the frame counts whose seconds differ by a rounding error under 3 s.
TEST_F(SaveLoadManagerTest, AWriteEndsTheSameFramesAfterItsRequestWhereverTheClockStood) {
  dialogs.Answer(203, 1);
  ASSERT_EQ(savetest::Run(1, 2000), 0) << "no save yet: made anew";
  struct GameClock {
    uint32_t nHz = win32sim::GetSimulatedClock();
    GameClock() {
      win32sim::SetSimulatedClock(60);
      COrv7SaveLoadManager::SetClock(nullptr);
    }
    ~GameClock() {
      win32sim::SetSimulatedClock(nHz);
      CGlobalTimer::GetInstance().Reset();
    }
    // One frame of the counter: this thread pumps until the most pumped frames move on.
    static void Frame() {
      const uint32_t n = win32sim::GetMostPumpedFrames();
      MSG msg;
      while (win32sim::GetMostPumpedFrames() == n) PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    }
  } clock;
  COrv7SaveLoadManager& m = GetSaveLoadManager();
  std::string late;
  for (int32_t nStart = 0; nStart < 130; ++nStart) {
    CGlobalTimer::GetInstance().Reset();
    for (int32_t i = 0; i < nStart; ++i) GameClock::Frame();
    m.RequestJob(2);
    int32_t nFrames = 0;
    for (m.Update(); !m.IsIdle() && nFrames < 400; m.Update()) {
      GameClock::Frame();
      ++nFrames;
    }
    if (nFrames != 180) late += " " + std::to_string(nStart) + ":" + std::to_string(nFrames);
    ASSERT_EQ(m.m_nResult, 0) << nStart;
  }
  EXPECT_EQ(late, "") << "requests at these frames (frame:frames to the end) did not end 180 frames on";
}

// A request that outlasts the storage hold (here 20 ms against a 1 s write) no longer holds
// the window thread: the frames go on while it runs, and the job still ends with the write done.
TEST_F(SaveLoadManagerTest, ARequestThatOutlastsTheStorageHoldLetsTheFramesGoOn) {
  FileSystemStart();
  dialogs.Answer(203, 1);
  ASSERT_EQ(savetest::Run(1, 2000), 0) << "no save yet: made anew";
  COrv7SaveLoadManager& m = GetSaveLoadManager();
  auto framesOfSave = [&m] {
    m.RequestJob(2);
    for (int32_t i = 1; i <= 100000; ++i) {
      m.Update();
      if (m.IsIdle()) return i;
      savetest::Clock() += 1.0 / 60.0;
      // Past the showing time a frame waits a little, as the window's frames do.
      if (i > 182) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  };
  const int32_t nQuick = framesOfSave();
  CSaveLoadManagerSteam::SetStorageHold(20);
  steamsim::SetRemoteWriteDelay(1000);
  const int32_t nHeld = framesOfSave();
  steamsim::SetRemoteWriteDelay(-1);
  CSaveLoadManagerSteam::SetStorageHold(0);
  FileSystemStop();
  EXPECT_GT(nHeld, nQuick) << "frames went on while the write ran";
  EXPECT_EQ(m.m_nResult, 0);
}

// A write the file manager cannot take yet (its queue full of requests that still run) is asked
// again frame by frame: the job never reads the earlier request's status as its own, and once it
// is taken the record it reports written is the one the next read finds.
TEST_F(SaveLoadManagerTest, AWriteTheFileManagerCannotTakeYetWaitsUntilItIsTaken) {
  FileSystemStart();
  dialogs.Answer(203, 1);
  ASSERT_EQ(savetest::Run(1, 2000), 0) << "no save yet: made anew (the container's last status a success)";
  struct Held : COrv7File {
    std::atomic<bool>* pGo = nullptr;
    FileResult ExecuteRequest() override { return pGo->load() ? 0 : kFilePending; }
  };
  std::atomic<bool> go{false};
  std::vector<std::unique_ptr<Held>> held;
  for (uint32_t i = 0; i < COrv7FileManager::kQueueCapacity; ++i) {
    held.push_back(std::make_unique<Held>());
    held.back()->pGo = &go;
    ASSERT_EQ(GetFileManager().Submit(held.back().get()), 0u);
  }
  GetSaveRecord().GetCampaign().m_nClearCount = 21;
  testing::internal::CaptureStderr();
  slm.RequestJob(2);
  const bool bEndedWhileFull = savetest::Pump(400, 1.0 / 60.0);
  go.store(true);
  const bool bEnded = savetest::Pump(2000, 1.0 / 60.0);
  const std::string out = testing::internal::GetCapturedStderr();
  FileSystemStop();
  EXPECT_FALSE(bEndedWhileFull) << out;
  EXPECT_TRUE(bEnded);
  EXPECT_EQ(slm.m_nResult, 0);
  GetSaveRecord().Reset();
  EXPECT_EQ(savetest::Run(1), 0);
  EXPECT_EQ(GetSaveRecord().GetCampaign().m_nClearCount, 21);
}

// The progression a write reports is the record it stored: play that changes the record while
// the write runs shows in the next write, not in this one's line.
TEST_F(SaveLoadManagerTest, AWriteReportsTheProgressionItStored) {
  dialogs.Answer(203, 1);
  ASSERT_EQ(savetest::Run(1, 2000), 0) << "no save yet: made anew";
  COrv7SavePropertyStats& stats = GetSaveRecord().GetStats();
  stats.SetExperience(300);
  testing::internal::CaptureStderr();
  slm.RequestJob(2);
  slm.Update();  // the record is serialised as the job starts
  stats.SetExperience(900);
  const bool bEnded = savetest::Pump(400, 1.0 / 60.0);
  const std::string out = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(bEnded);
  EXPECT_NE(out.find("save data: written\nsave data: progression experience 300 "), std::string::npos) << out;
  GetSaveRecord().Reset();
  EXPECT_EQ(savetest::Run(1), 0);
  EXPECT_EQ(stats.GetExperience(), 300);
}

}  // namespace
