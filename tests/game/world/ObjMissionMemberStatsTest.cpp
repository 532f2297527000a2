// A member removed from the battle through the game's hub services: the statistics manager
// forgets what it kept for that member's slot and only for it.
#include <gtest/gtest.h>

#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/world/ObjMissionEventServices.h"
#include "save/StatsManager.h"
#include "save/progression/ExpManager.h"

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
  COrv7MissionEventServices& s = COrv7MissionEventServices::Get();
  s.m_aMembers[3].nState = 1;
  pHub->m_online.RemoveMember(3);
  EXPECT_EQ(s.m_aMembers[3].nState, 0);
  EXPECT_EQ(pExp->GetWord(3, 0), 0) << "the removed member's slot is cleared";
  EXPECT_EQ(pExp->GetWord(2, 0), 700) << "the other slots keep theirs";
}

}  // namespace
