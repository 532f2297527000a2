/*
 * Checks both sides of the online lobby data: the search criteria built from a player's fourteen
 * conditions, and the values a room publishes for others to find. The first test is pure data in,
 * filters out. The second publishes to a simulated matchmaking service whose lobbies and current
 * user are shared state, so it resets them before and after.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/OnlineLobbyData.h"
#include "net/KelvSteamNetwork0.h"
#include "steam/content.h"
#include "steam/matchmaking.h"
#include "steam/sim.h"
#include "steam/sim_matchmaking.h"

namespace {

TEST(OnlineLobbyDataTest, CriteriaFromConditionsInOrder) {
  const int32_t c[14] = {1, 2, 0, 0, 0, 5, 30, 0, 0, 1, 0, 7, 2, 0};
  KELV::CKelvSearchCriteria r;
  BuildSearchCriteria(c, 1011, &r);
  EXPECT_EQ(r.nOption, 1);
  EXPECT_EQ(r.anValue[0], 20);
  EXPECT_EQ(r.anValue[1], 3);
  struct F {
    int32_t key, cmp, value;
  };
  // Entries are compared index by index, so their order counts. The argument 1011 leads as key 5,
  // and conditions 5 and 30 become two entries on key 12 with different comparisons.
  const F want[] = {{5, 2, 1011}, {9, 2, 2}, {10, 2, 0},  {16, 3, 0},  {17, 2, 1}, {21, 1, 2},
                    {22, 3, 0},   {12, 1, 5}, {12, 0, 30}, {18, 3, 0}, {19, 2, 7}};
  ASSERT_EQ(r.nFilterCount, 11);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(r.aFilter[i].nKey, want[i].key) << i;
    EXPECT_EQ(r.aFilter[i].nCompare, want[i].cmp) << i;
    EXPECT_EQ(r.aFilter[i].nValue, want[i].value) << i;
  }
  const int32_t c3[14] = {0, 3, 0, 4, 0, 0, 99, 0, 100, 0, 0, 0, 0, 2};
  // The same r is reused while it still holds eleven filters, so a count of 6 also shows that a
  // build starts over instead of appending.
  BuildSearchCriteria(c3, 1011, &r);
  EXPECT_EQ(r.anValue[0], 21);
  EXPECT_EQ(r.nFilterCount, 6);  // no map, time or deathmatch entries in mode 3
}

TEST(OnlineLobbyDataTest, PublishedValuesByMission) {
  steamsim::ResetMatchmaking();
  steamsim::SetUserId(0x0110000100000301ull);
  const uint64_t l = steamsim::MakeLobby(0x0110000100000301ull, 8, k_ELobbyTypePublic);
  SOrv7RoomLobbyValues v;
  v.nCompatibility = 1011;
  // Mission 3 goes first, on a fresh lobby, so the empty TIME_LIMIT can only mean that the 10 was
  // not written.
  v.nMissionId = 3;
  v.nTimeLimit = 10;
  EXPECT_TRUE(PublishRoomLobbyData(l, v));
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(l, "MATCHING_VER"), "1011");
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(l, "TIME_LIMIT"), "");
  v.nMissionId = 2;
  v.nDeathmatchPoint = -4;
  EXPECT_TRUE(PublishRoomLobbyData(l, v));
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(l, "TIME_LIMIT"), "10");
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(l, "DEATHMATCH_POINT"), "-4");
  steamsim::SetUserId(0x0110000100000302ull);  // not a member: refused
  EXPECT_FALSE(PublishRoomLobbyData(l, v));
  steamsim::SetUserId(0x0110000100000001ull);  // the stand-in's default user
  steamsim::ResetMatchmaking();
}

}  // namespace
