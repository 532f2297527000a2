// The demo data's online pieces: the online menu package and the mission an online room plays.
#include <gtest/gtest.h>

#include "app/framework/DemoMissionFixture.h"
#include "app/info/InfoTables.h"
#include "file/dpl/DplList.h"
#include "online/netgame/RoomSettings.h"

namespace {

using OnlineDemoDataTest = demomission::CDemoMissionTest;

TEST_F(OnlineDemoDataTest, TheRoomsMissionAndTheOnlineMenuPackage) {
  EXPECT_TRUE(ORV::GetDplList().ContainsDpl(0x3C779BA5u));
  // The test room: battle royale (rule 2), mission number 1.
  SOrv7RoomSettings room{};
  room.nRule = 2;
  room.nMission = 1;
  const ORV::COrv7MissionInformation& info = ORV::COrv7MissionInformation::GetInstance();
  const int32_t nId = info.FindMissionInGroup(room.nRule, room.nMission);
  ASSERT_EQ(nId, 2);
  EXPECT_TRUE(info.IsFlag7(nId)) << "kept out of the campaign lists";
  EXPECT_TRUE(ORV::GetDplList().ContainsDpl(info.GetField2C(nId)));
  EXPECT_EQ(info.GetMapId(nId), 3);
  EXPECT_EQ(info.FindMissionInGroup(1, 1), 1) << "the campaign mission keeps its group";
  for (int32_t m : {1, 3}) EXPECT_NE(info.GetNextMission(m), nId) << "no campaign mission leads to it";
}

// The demo campaign is a chain: mission 1, then the strike (mission 3), which is the last; both
// are counted in the campaign lists and the online room's mission is not.
TEST_F(OnlineDemoDataTest, TheDemoCampaignGoesFromMissionOneToTheStrikeItsLast) {
  const ORV::COrv7MissionInformation& info = ORV::COrv7MissionInformation::GetInstance();
  EXPECT_EQ(info.GetNextMission(1), 3);
  EXPECT_FALSE(info.IsFlag1(1));
  EXPECT_TRUE(info.IsFlag1(3)) << "the strike is the campaign's last mission";
  EXPECT_EQ(info.GetNextMission(3), 0);
  EXPECT_EQ(info.FindMissionInGroup(1, 2), 3);
  for (int32_t m : {1, 3}) EXPECT_TRUE(info.IsFlag6(m)) << m;
  EXPECT_FALSE(info.IsFlag6(2));
}

}  // namespace
