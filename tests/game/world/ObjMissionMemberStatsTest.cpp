// A member removed from the battle through the game's hub services: the statistics manager
// forgets what it kept for that member's slot and only for it.
#include <gtest/gtest.h>

#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/world/ObjMissionEventServices.h"
#include "online/OnlineGameInfo.h"
#include "save/StatsManager.h"
#include "save/progression/ExpManager.h"
#include "save/progression/GameStats.h"
#include "save/progression/RewardWorld.h"

namespace {

class ObjMissionMemberStatsTest : public ::testing::Test {
protected:
  void SetUp() override {
    uMission = COrv7PlayMode::GetMissionWord();
    uOnline = COrv7PlayMode::GetOnlineWord();
    ORV::COrv7ObjMissionEvents::Install(true);
    pHub = COrv7MissionEvent::Create();
    COrv7StatsManager::GetInstance().Begin();
  }
  void TearDown() override {
    COrv7StatsManager::GetInstance().End();
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7MissionEvent::Destroy();
    COrv7MissionEventServices::Get().Clear();
    ORV::COrv7ObjMissionEvents::Install(false);
    COrv7PlayMode::SetWords(uMission, uOnline);
  }
  uint32_t uMission = 0, uOnline = 0;
  COrv7MissionEvent* pHub = nullptr;
};

TEST_F(ObjMissionMemberStatsTest, ARemovedMembersSlotLosesItsExperienceBlock) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kClient | COrv7PlayMode::kJoinInProgress);
  COrv7ExpManager* pExp = COrv7StatsManager::GetInstance().GetExpManager();
  ASSERT_NE(pExp, nullptr);
  pExp->SetWord(2, 0, 700);
  pExp->SetWord(3, 0, 55);
  COrv7OnlineGameInfo::GetInstance().SetKind(3, 1);
  pHub->m_online.RemoveMember(3);
  EXPECT_EQ(COrv7OnlineGameInfo::GetInstance().GetRecord(3)->nKind, 0);
  EXPECT_EQ(pExp->GetWord(3, 0), 0) << "the removed member's slot is cleared";
  EXPECT_EQ(pExp->GetWord(2, 0), 700) << "the other slots keep theirs";
}

// The hub reads and writes a member's state in the online game information's player record: a
// playing or leaving member is removed (its record freed), a free or CPU one is not; without a
// session the local member is not in the game, so outside a join in progress nobody is removed.
TEST_F(ObjMissionMemberStatsTest, TheRemovalTakesTheMembersStateFromItsPlayerRecord) {
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  const struct {
    uint32_t uOnline;
    int32_t nKind, nAfter;
  } cases[] = {{COrv7PlayMode::kJoinInProgress, 0, 0}, {COrv7PlayMode::kJoinInProgress, 1, 0},
               {COrv7PlayMode::kJoinInProgress, 2, 2}, {COrv7PlayMode::kJoinInProgress, 3, 0},
               {0, 1, 1}, {0, 3, 3}};
  for (const auto& c : cases) {
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kClient | c.uOnline);
    info.SetKind(5, c.nKind);
    SMissionMember m;
    ASSERT_TRUE(COrv7MissionEventServices::Get().GetMember(5, &m));
    EXPECT_EQ(m.nState, c.nKind);
    pHub->m_online.RemoveMember(5);
    EXPECT_EQ(info.GetRecord(5)->nKind, c.nAfter) << c.uOnline << " kind " << c.nKind;
    EXPECT_EQ(info.GetPlayer(5) != nullptr, c.nAfter == 1 || c.nAfter == 2) << c.uOnline << " kind " << c.nKind;
  }
}

// The mission result the hub records as a clear director starts is, in an online co-op game, the
// co-op clear: the host commits the clear's experience at the mission clock and sends the result
// to the members; a versus host and an offline play send nothing.
TEST_F(ObjMissionMemberStatsTest, TheCoopHostsMissionResultCommitsTheCoopClear) {
  static int32_t s_nSent = 0;
  const SOrv7RewardWorld saved = GetRewardWorld();
  SOrv7RewardWorld world = saved;
  // The session readings as the game's reward hooks give them.
  world.pfnIsOnline = [] { return COrv7PlayMode::IsOnline(); };
  world.pfnHasAuthority = [] { return COrv7PlayMode::HasAuthority(); };
  world.pfnMissionRules = [] { return COrv7PlayMode::IsMissionRules(); };
  world.pfnMissionClock = [] { return 30.0f; };
  world.pfnSendResult = [](const uint8_t*, uint32_t) {
    ++s_nSent;
    return true;
  };
  SetRewardWorld(world);
  const SOrv7StatsWorld savedStats = COrv7GameStats::GetWorld();
  SOrv7StatsWorld stats = savedStats;
  stats.pfnMissionRunning = [] { return true; };
  COrv7GameStats::SetWorld(stats);
  COrv7ExpManager* pExp = COrv7StatsManager::GetInstance().GetExpManager();
  ASSERT_NE(pExp, nullptr);
  const struct {
    uint32_t uMission, uOnline;
    int32_t nSent;
  } cases[] = {{COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kHost, 1},
               {COrv7PlayMode::kPilot, COrv7PlayMode::kHost, 0},
               {COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0, 0}};
  for (const auto& c : cases) {
    COrv7PlayMode::SetWords(c.uMission, c.uOnline);
    pExp->SetClearTime(0.0f);
    s_nSent = 0;
    pHub->OnMissionResult(false);
    EXPECT_EQ(s_nSent, c.nSent) << c.uMission << " " << c.uOnline;
    EXPECT_EQ(pExp->GetClearTime(), c.nSent ? 30.0f : 0.0f) << c.uMission << " " << c.uOnline;
  }
  COrv7GameStats::SetWorld(savedStats);
  SetRewardWorld(saved);
}

}  // namespace
