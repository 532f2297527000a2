// The check point's bookkeeping per variant, and where each variant goes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/info/InfoTables.h"
#include "app/ModeTable.h"
#include "app/modes/ModeCheckPoint.h"
#include "MissionTable.h"
#include "game/mission/SuspensionManager.h"
#include "save/platform/Presence.h"
#include "save/CurrentSetup.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/SaveLoadManager.h"

namespace {

using modetest::BuildTable;

constexpr uint32_t kFlag0 = 1u << 0, kFlag1 = 1u << 1, kFlag3 = 1u << 3;

class CheckPointTest : public ::testing::Test {
protected:
  void SetUp() override {
    table = BuildTable({
        {.nId = 1, .nDefaultAircraft = 5, .nMap = 11, .nNext = 2, .aircraft = {{5, 51}, {7, 71}}},
        {.nId = 2, .nDefaultAircraft = 7, .nMap = 12, .nNext = 14, .nLinked = 3, .aircraft = {{7, 72}, {9, 92}}},
        {.nId = 3, .uFlags = kFlag0, .nDefaultAircraft = 9, .nMap = 13, .aircraft = {{9, 93}}},
        {.nId = 14, .nDefaultAircraft = 5, .nMap = 24, .nNext = 15},
        {.nId = 15, .nDefaultAircraft = 5, .nMap = 25, .nNext = 16},
        {.nId = 16, .uFlags = kFlag1, .nDefaultAircraft = 5, .nMap = 26},
        {.nId = 20, .nCategory = 2, .nDefaultAircraft = 7, .nMap = 30},
        {.nId = 21, .nDefaultAircraft = 7, .nMap = 31, .nLinked = 20, .aircraft = {{7, 77}}},
    });
    ASSERT_EQ(ORV::COrv7MissionInformation::GetInstance().SetTable(table.data(), table.size()), 0);
    COrv7Property::GetInstance() = COrv7Property{};
    GetCurrentSetupRecord().anWord[5] = 0;
    GetSaveLoadManager().m_nLastRequest = 0;
    GetSaveLoadManager().m_nPendingJob = 0;
    GetSaveLoadManager().m_nJob = 0;
    GetSaveLoadManager().m_bBusy = 0;
    COrv7SuspensionManager::GetInstance().m_uFlags = 0;
  }
  void TearDown() override {
    ORV::COrv7MissionInformation::GetInstance().ReleaseTable();
    COrv7Property::GetInstance() = COrv7Property{};
    // Save data left idle for the next test, whatever request this one queued.
    GetSaveLoadManager().m_bBusy = 0;
    GetSaveLoadManager().m_nPendingJob = 0;
    GetSaveLoadManager().m_nJob = 0;
  }
  // Runs the variant of the row; the row it goes to ("" when the index has no row).
  std::string Run(const char* pszRow) {
    const SModeDescriptor* d = nullptr;
    // The table ends with a row that creates nothing.
    for (const SModeDescriptor* e = GetGameModeTable(); e->pfnCreate; ++e)
      if (std::strcmp(e->pszName, pszRow) == 0) d = e;
    EXPECT_NE(d, nullptr) << pszRow;
    if (!d) return "";
    COrv7ModeCheckPoint mode;
    mode.m_pDescriptor = d;
    mode.m_nArgument = d->nArgument;
    mode.Enter();
    EXPECT_EQ(mode.GetState(), &COrv7ModeCheckPoint::StateFinish);
    for (const SModeTransitions* t = GetGameTransitionTable(); t->pszName; ++t) {
      if (std::strcmp(t->pszName, pszRow) != 0) continue;
      if (mode.m_nFinishIndex < 0 || mode.m_nFinishIndex >= static_cast<int32_t>(SModeTransitions::kMaxLinks)) return "";
      const char* psz = t->aLinks[mode.m_nFinishIndex].pszName;
      return psz ? psz : "";
    }
    return "";
  }
  static SOrv7PlayRecord& Campaign() { return COrv7Property::GetInstance().m_aPlay[0]; }
  // The campaign's suspended flag, kept in the save record.
  static int32_t& Suspended() { return GetSaveRecord().GetCampaign().m_mission.m_nSuspended; }
  std::vector<uint8_t> table;
};

// A win moves to the next mission and resets the aircraft to its default, the last mission
// counts a clear and goes to the ending.
TEST_F(CheckPointTest, CampaignWinsMoveOnOrCountAClear) {
  COrv7Property& property = COrv7Property::GetInstance();
  const struct {
    int32_t nMission;
    const char* pszTo;
    int32_t nNext, nMap, nAircraft, nWeapon, nClears, nPresence;
    bool bSave;
  } cases[] = {
      {1, "CampaignCutScene1", 2, 12, (7 << 16) | 1, 0, 0, 3, true},
      {14, "CampaignCutScene1", 15, 25, (5 << 16) | 1, 0, 0, 3, false},
      {15, "CampaignCutScene1", 16, 26, (5 << 16) | 1, 0, 0, 3, true},
      {16, "CampaignCutSceneEnding1", 0, 0, 0, 0, 1, 0x41, false},
      // A mission that names no next mission ends the campaign as its last one: never mission 0.
      {3, "CampaignCutSceneEnding1", 0, 0, 0, 0, 1, 0x41, false},
  };
  for (const auto& c : cases) {
    property = COrv7Property{};
    GetSaveRecord().GetCampaign().Reset();
    property.m_nSequenceMode = 1;
    Campaign().nMissionId = c.nMission;
    Suspended() = 1;
    property.m_bAircraftChosen = property.m_bSelectAircraft = 1;
    GetSaveLoadManager().m_nLastRequest = 0;
    EXPECT_EQ(Run("CampaignCheckPoint"), c.pszTo) << c.nMission;
    EXPECT_EQ(property.m_nSequenceMode, 1);
    EXPECT_EQ(property.m_bAircraftChosen + property.m_bSelectAircraft, 0);
    EXPECT_EQ(Campaign().nMissionId, c.nNext) << c.nMission;
    EXPECT_EQ(Campaign().nMapNumber, c.nMap) << c.nMission;
    EXPECT_EQ(Suspended(), 0);
    EXPECT_EQ(Campaign().aSelect[0].m_nAircraftId, c.nAircraft) << c.nMission;
    EXPECT_EQ(GetSaveRecord().GetCampaign().m_nClearCount, c.nClears);
    EXPECT_EQ(GetSaveLoadManager().GetLastRequest() == 2, c.bSave) << c.nMission;
    EXPECT_EQ(GetPresenceHolder().GetRequestedCode(), c.nPresence);
    // The selection flown is kept in the campaign record under the mission's key, and the save
    // record's campaign mission record is where the campaign now stands.
    EXPECT_NE(GetSaveRecord().GetCampaign().FindMissionEntry(c.nMission), nullptr) << c.nMission;
    EXPECT_EQ(GetSaveRecord().GetCampaign().CountMissionEntries(), 1);
    EXPECT_EQ(GetSaveRecord().GetCampaign().m_mission.m_nMissionId, c.nNext) << c.nMission;
  }
}

// The default aircraft's weapon comes from the mission's list by the player's aircraft number;
// the second selection's from the linked mission's list by its own aircraft's number, 0 when
// the list has none.
TEST_F(CheckPointTest, DefaultSelectionsTakeTheirWeaponsFromTheLists) {
  COrv7Property& property = COrv7Property::GetInstance();
  const struct {
    int32_t nMission, nPlayerAircraft, nWeapon0, nWeapon1;
  } cases[] = {{2, 7 << 16 | 1, 72, 93}, {2, 9 << 16 | 1, 92, 93}, {2, 4 << 16 | 1, 0, 93}};
  for (const auto& c : cases) {
    property = COrv7Property{};
    GetCurrentSetupRecord().anWord[5] = c.nPlayerAircraft;
    // The retry point resets the selections to mission 2's defaults (linked mission 3).
    property.m_nSequenceMode = 1;
    Campaign().nMissionId = c.nMission;
    Run("CampaignRetryPoint");
    EXPECT_EQ(Campaign().aSelect[0].m_nAircraftId, (7 << 16) | 1);
    EXPECT_EQ(Campaign().aSelect[0].m_nArmsId, c.nWeapon0) << c.nPlayerAircraft;
    EXPECT_EQ(Campaign().aSelect[1].m_nAircraftId, (9 << 16) | 1);
    EXPECT_EQ(Campaign().aSelect[1].m_nArmsId, c.nWeapon1);
    EXPECT_EQ(COrv7Property::GetPlayerArmsId(), c.nWeapon0);
    EXPECT_EQ(COrv7Property::GetSecondAircraftId(), (9 << 16) | 1);
    int32_t nBlockId = 0;
    std::memcpy(&nBlockId, Campaign().aSelect[0].m_abCustomize, 4);
    EXPECT_EQ(nBlockId, (7 << 16) | 1) << "a fresh setup block for the aircraft";
  }
  // A linked mission with no list entry for its aircraft gives the second selection weapon 0.
  property = COrv7Property{};
  property.m_nSequenceMode = 1;
  Campaign().nMissionId = 21;
  Run("CampaignRetryPoint");
  EXPECT_EQ(Campaign().aSelect[1].m_nAircraftId, (7 << 16) | 1);
  EXPECT_EQ(Campaign().aSelect[1].m_nArmsId, 0);
  GetCurrentSetupRecord().anWord[5] = 0;
  // Without a linked mission the second selection is reset.
  property = COrv7Property{};
  property.m_nSequenceMode = 1;
  Campaign().nMissionId = 1;
  Campaign().aSelect[1].m_nAircraftId = 42;
  Run("CampaignRetryPoint");
  EXPECT_EQ(Campaign().aSelect[1].m_nAircraftId, 0);
}

TEST_F(CheckPointTest, ContinueWithTheResumeFlagGoesStraightToLoadingKeepingTheAircraft) {
  COrv7Property& property = COrv7Property::GetInstance();
  for (bool bResume : {true, false}) {
    property = COrv7Property{};
    Campaign().nMissionId = 2;
    Suspended() = bResume ? 1 : 0;
    Campaign().aSelect[0].m_nAircraftId = 1234;
    COrv7SuspensionManager::GetInstance().m_uFlags = 0;
    EXPECT_EQ(Run("CampaignEntryPointContinue"), bResume ? "LoadingCampaignGame" : "CampaignCutScene1");
    EXPECT_EQ(Campaign().aSelect[0].m_nAircraftId, bResume ? 1234 : (7 << 16) | 1);
    // The loaders and the game read the selection through the current set-up record.
    EXPECT_EQ(COrv7Property::GetPlayerAircraftId(), Campaign().aSelect[0].m_nAircraftId);
    EXPECT_EQ(COrv7SuspensionManager::GetInstance().m_uFlags & 1u, bResume ? 1u : 0u);
    EXPECT_EQ(Campaign().nMissionId, 2);
  }
}

// After a restart the modes' play record is empty: the continue takes the suspended mission and
// its level from the save record's campaign play record, and the mission's default aircraft.
TEST_F(CheckPointTest, ContinueAfterARestartTakesTheSuspendedMissionFromTheSave) {
  COrv7SavePropertyMission& saved = GetSaveRecord().GetCampaign().m_mission;
  struct Restore {
    COrv7SavePropertyMission& r;
    ~Restore() { r.Reset(); }
  } restore{saved};
  saved.m_nSuspended = 1;
  saved.m_nMissionId = 2;
  saved.m_nLevel = 3;
  EXPECT_EQ(Run("CampaignEntryPointContinue"), "LoadingCampaignGame");
  EXPECT_EQ(Campaign().nMissionId, 2);
  EXPECT_EQ(Campaign().nMapNumber, 12);
  EXPECT_EQ(Campaign().nLevel, 3);
  EXPECT_EQ(Campaign().aSelect[0].m_nAircraftId, (7 << 16) | 1) << "the mission's default aircraft";
  EXPECT_EQ(COrv7SuspensionManager::GetInstance().m_uFlags & 1u, 1u);
  // Not suspended: the save's mission is not taken.
  COrv7Property::GetInstance() = COrv7Property{};
  saved.m_nSuspended = 0;
  EXPECT_EQ(Run("CampaignEntryPointContinue"), "CampaignCutScene1");
  EXPECT_EQ(Campaign().nMissionId, 1);
}

// A later process reads the save the campaign left at a checkpoint: the continue goes on with the
// saved mission, its level and the aircraft and weapon flown, while a new campaign from the mission
// select starts the chosen mission with its default aircraft.
TEST_F(CheckPointTest, ASavedCampaignContinuesAsSavedAndANewOneStartsAfresh) {
  COrv7Property& property = COrv7Property::GetInstance();
  property.m_nSequenceMode = 1;
  Campaign().nMissionId = 2;
  Campaign().nMapNumber = 12;
  Campaign().nLevel = 3;
  Campaign().aSelect[0].m_nAircraftId = (9 << 16) | 1;
  Campaign().aSelect[0].m_nArmsId = 92;
  Campaign().aSelect[0].m_abCustomize[12] = 0x5A;
  Suspended() = 1;
  std::vector<uint8_t> saved(property.GetSaveDataSize());
  ASSERT_TRUE(property.WriteSaveData(saved.data()));
  struct Restore {
    ~Restore() { GetSaveRecord().Reset(); }
  } restore;
  const auto load = [&] {
    // A new process: nothing of the play but what the save holds.
    property = COrv7Property{};
    GetSaveRecord().Reset();
    GetCurrentSetupRecord() = SOrv7CurrentSetup{};
    ASSERT_EQ(LoadSaveRecord(saved.data(), static_cast<uint32_t>(saved.size())), 1);
  };

  load();
  EXPECT_EQ(Run("CampaignEntryPointContinue"), "LoadingCampaignGame");
  EXPECT_EQ(Campaign().nMissionId, 2);
  EXPECT_EQ(Campaign().nLevel, 3);
  EXPECT_EQ(COrv7Property::GetPlayerAircraftId(), (9 << 16) | 1);
  EXPECT_EQ(COrv7Property::GetPlayerArmsId(), 92);
  EXPECT_EQ(GetCurrentSetupRecord().abPlayerSetup[12], 0x5A);

  load();
  // The mission select's campaign choice (messages 701 and 705) of mission 1.
  property.m_nSequenceMode = 1;
  property.GetPlayRecord().m_nMissionId = 1;
  property.GetCurrentPlay().nMissionId = 1;
  EXPECT_EQ(Run("CampaignEntryPoint"), "CampaignCutScene1");
  EXPECT_EQ(Campaign().nMissionId, 1);
  EXPECT_EQ(Campaign().nMapNumber, 11);
  EXPECT_EQ(COrv7Property::GetPlayerAircraftId(), (5 << 16) | 1);
  EXPECT_NE(COrv7Property::GetPlayerArmsId(), 92);
  EXPECT_EQ(GetCurrentSetupRecord().abPlayerSetup[12], 0);
  EXPECT_EQ(Suspended(), 0);
}

TEST_F(CheckPointTest, CampaignEntryStartsAtMissionOneUnlessACampaignMissionIsSet) {
  COrv7Property& property = COrv7Property::GetInstance();
  const struct {
    int32_t nMission, nStart;
    bool bSelect, bFromFirst;
  } cases[] = {{0, 1, false, true}, {20, 1, false, true}, {2, 2, false, false}, {14, 14, true, false}};
  for (const auto& c : cases) {
    property = COrv7Property{};
    GetSaveRecord().GetCampaign().Reset();
    Campaign().nMissionId = c.nMission;
    Campaign().nLevel = 2;
    Suspended() = 1;
    EXPECT_EQ(Run("CampaignEntryPoint"), "CampaignCutScene1");
    EXPECT_EQ(Campaign().nMissionId, c.nStart);
    EXPECT_EQ(property.m_bSelectAircraft, c.bSelect ? 1 : 0) << c.nMission;
    EXPECT_EQ(GetSaveRecord().GetCampaign().m_nFullRun, c.bFromFirst ? 1 : 0);
    EXPECT_EQ(GetSaveRecord().GetCampaign().m_nFullRunLevel, 2);
    EXPECT_EQ(Suspended(), 0);
  }
}

// A run from mission 1 at entry level 2 sets the full-run clear when the last mission is won,
// once; the first clear counts as such.
TEST_F(CheckPointTest, AFullRunFromMissionOneAtLevelTwoSetsTheFullRunClearOnce) {
  COrv7Property& property = COrv7Property::GetInstance();
  COrv7SavePropertyCampaign& campaign = GetSaveRecord().GetCampaign();
  campaign.Reset();
  Campaign().nLevel = 2;
  Run("CampaignEntryPoint");
  ASSERT_EQ(campaign.m_nFullRun, 1);
  Campaign().nMissionId = 16;
  EXPECT_EQ(Run("CampaignCheckPoint"), "CampaignCutSceneEnding1");
  EXPECT_EQ(campaign.m_nClearedHard, 1);
  EXPECT_EQ(campaign.m_nFullRun, 0);
  EXPECT_EQ(property.m_bFirstClear, 1);
  EXPECT_EQ(campaign.m_nClearCount, 1);
  // A second pass that did not start at mission 1: no new first clear, one more clear.
  campaign.m_nClearedHard = 0;
  Campaign().nMissionId = 16;
  Run("CampaignCheckPoint");
  EXPECT_EQ(campaign.m_nClearedHard, 0);
  EXPECT_EQ(property.m_bFirstClear, 0);
  EXPECT_EQ(campaign.m_nClearCount, 2);
}

TEST_F(CheckPointTest, AReplayEntryKeepsAircraftAndMap) {
  COrv7Property& property = COrv7Property::GetInstance();
  property.m_aPlay[2].nMissionId = 2;
  property.m_aPlay[2].nMapNumber = 77;
  property.m_aPlay[2].aSelect[0].m_nAircraftId = 555;
  property.m_aPlay[2].aSelect[1].m_nAircraftId = 666;
  EXPECT_EQ(Run("ReplayEntryPoint"), "LoadingReplayGame");
  EXPECT_EQ(property.m_nSequenceMode, 4);
  EXPECT_EQ(property.m_aPlay[2].nMapNumber, 77);
  EXPECT_EQ(property.m_aPlay[2].aSelect[0].m_nAircraftId, 555);
  EXPECT_EQ(property.m_aPlay[2].aSelect[1].m_nAircraftId, 666);
}

TEST_F(CheckPointTest, OtherVariantsAndTheirSaves) {
  COrv7Property& property = COrv7Property::GetInstance();
  const struct {
    const char* pszRow;
    const char* pszTo;
    int32_t nSequence;  // after; 0: unchanged (1)
    bool bSave;
  } cases[] = {{"CampaignClearPoint", "MainMenuReturn", 1, true},
               {"CampaignRetryPoint", "CampaignCutRetryACSel", 1, false},
               {"FreeMissionEntryPoint", "ACSelectFreeMission", 2, false},
               {"FreeMissionCheckPoint", "MainMenuReturn", 2, true}};
  for (const auto& c : cases) {
    property = COrv7Property{};
    property.m_nSequenceMode = 1;
    property.m_bAircraftChosen = 1;
    GetSaveLoadManager().m_nLastRequest = 0;
    EXPECT_EQ(Run(c.pszRow), c.pszTo);
    EXPECT_EQ(property.m_nSequenceMode, c.nSequence) << c.pszRow;
    EXPECT_EQ(GetSaveLoadManager().GetLastRequest() == 2, c.bSave) << c.pszRow;
  }
  EXPECT_EQ(property.m_bAircraftChosen, 1) << "only the retry point clears the chosen flag";
}

// The campaign record's per-mission entries: the mission's own entry is overwritten, a new key
// takes a free one, and with all 32 taken nothing is stored.
TEST_F(CheckPointTest, TheCampaignEntriesOverwriteOrTakeAFreeOneOrDrop) {
  COrv7Property& property = COrv7Property::GetInstance();
  COrv7SavePropertyCampaign& campaign = GetSaveRecord().GetCampaign();
  campaign.Reset();
  COrv7SavePropertySelectAircraft select;
  select.m_nAircraftId = 5;
  campaign.StoreMissionSelection(7, select);
  campaign.StoreMissionSelection(2, select);
  property.m_nSequenceMode = 1;
  Campaign().nMissionId = 2;
  Campaign().aSelect[0].m_nAircraftId = 11;
  Campaign().aSelect[1].m_nAircraftId = 22;
  Run("CampaignCheckPoint");
  ASSERT_NE(campaign.FindMissionEntry(2), nullptr);
  EXPECT_EQ(campaign.FindMissionEntry(2)->selection.m_nAircraftId, 11);
  EXPECT_EQ(campaign.CountMissionEntries(), 2);
  // Mission 3 has mission flag 0: the second selection is stored, into a free entry.
  Campaign().nMissionId = 3;
  Campaign().aSelect[1].m_nAircraftId = 33;
  Run("CampaignCheckPoint");
  ASSERT_NE(campaign.FindMissionEntry(3), nullptr);
  EXPECT_EQ(campaign.FindMissionEntry(3)->selection.m_nAircraftId, 33);
  for (int32_t i = 0; campaign.CountMissionEntries() < static_cast<int32_t>(COrv7SavePropertyCampaign::kEntries); ++i)
    campaign.StoreMissionSelection(100 + i, select);
  Campaign().nMissionId = 1;
  Run("CampaignCheckPoint");
  EXPECT_EQ(campaign.FindMissionEntry(1), nullptr);
  campaign.Reset();
}

TEST_F(CheckPointTest, SetPlayLevelWritesTheCurrentRecord) {
  COrv7Property& property = COrv7Property::GetInstance();
  EXPECT_EQ(property.m_aPlay[0].nLevel, 1);
  for (int32_t nMode : {1, 2, 4}) {
    property.m_nSequenceMode = nMode;
    property.SetPlayLevel(10 + nMode);
  }
  EXPECT_EQ(property.m_aPlay[0].nLevel, 11);
  EXPECT_EQ(property.m_aPlay[1].nLevel, 12);
  EXPECT_EQ(property.m_aPlay[2].nLevel, 14);
}

}  // namespace
