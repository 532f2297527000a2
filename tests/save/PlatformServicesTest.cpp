/*
 * Runs the Steam achievement queue against a simulated Steam API, and the gamer icon request table
 * on its own. The achievement fixture clears the simulators, starts the API and only then creates
 * the manager. A test queues ids with Unlock and moves time on with Frame, then reads what the
 * simulator was asked to store. The icon test writes record states by hand in place of a loader
 * and follows one table through requests, cancels and drops.
 */
#include <gtest/gtest.h>

#include <string>

#include "save/ProfileManager.h"
#include "save/platform/AchievementManager.h"
#include "steam/content.h"
#include "steam/sim.h"
#include "steam/sim_apps.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_user_stats.h"

namespace {

// The manager takes its sign-in source as a plain function, so the answer has to live in a global.
// SetUp puts it back to true after a test that cleared it.
bool g_bSignedIn = true;
bool SignedIn() { return g_bSignedIn; }

class AchievementTest : public ::testing::Test {
protected:
  void SetUp() override {
    steamsim::Reset();
    steamsim::ResetCallbacks();
    steamsim::ResetUserStats();
    steamsim::SetUserId(0x0110000100000501ull);
    ASSERT_TRUE(SteamAPI_Init());
    g_bSignedIn = true;
    CAchievementManagerSteam::SetSignedInSource(SignedIn);
    manager = new CAchievementManagerSteam();
  }
  void TearDown() override {
    delete manager;
    CAchievementManagerSteam::SetSignedInSource(nullptr);
    steamsim::ResetCallbacks();
    steamsim::ResetUserStats();
    SteamAPI_Shutdown();
  }
  // Callbacks run before Update, so the answer to the last frame's store ends the wait before the
  // queue is looked at. With the two swapped, a second frame would still find the wait on and send
  // nothing.
  void Frame() {
    SteamAPI_RunCallbacks();
    manager->Update();
  }
  CAchievementManagerSteam* manager = nullptr;
};

TEST_F(AchievementTest, UnlocksQueueOnceAndOnlyInRange) {
  manager->Unlock(49);
  manager->Unlock(49);
  // Ids run from 0 to 49. The repeat of 49, the 50 and the -1 add nothing, so one unlock is
  // pending.
  manager->Unlock(50);
  manager->Unlock(-1);
  EXPECT_EQ(manager->GetPendingCount(), 1);
  EXPECT_TRUE(manager->IsUnlocked(49));
  EXPECT_STREQ(CAchievementManagerSteam::GetName(7), "ACHIEVEMENT_ACHIEVEMENT_07");
  EXPECT_EQ(CAchievementManagerSteam::GetName(50), nullptr);
}

TEST_F(AchievementTest, OneAchievementAFrameOldestFirst) {
  manager->Unlock(3);
  manager->Unlock(21);
  Frame();
  EXPECT_EQ(steamsim::SetAchievementCalls(), 1);
  EXPECT_STREQ(steamsim::SetAchievementName(0), "ACHIEVEMENT_ACHIEVEMENT_03");
  EXPECT_TRUE(manager->IsStoreWaiting());
  Frame();  // the store's notices end the wait; the next goes out
  EXPECT_EQ(steamsim::SetAchievementCalls(), 2);
  EXPECT_STREQ(steamsim::SetAchievementName(1), "ACHIEVEMENT_ACHIEVEMENT_21");
  EXPECT_EQ(manager->GetPendingCount(), 0);
  bool bAchieved = false;
  ASSERT_TRUE(SteamUserStats()->GetAchievement("ACHIEVEMENT_ACHIEVEMENT_21", &bAchieved));
  EXPECT_TRUE(bAchieved);
}

TEST_F(AchievementTest, APendingStoreResultHoldsTheQueue) {
  steamsim::SetStoreResult(k_EResultPending);
  manager->Unlock(1);
  manager->Unlock(2);
  Frame();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(steamsim::SetAchievementCalls(), 1) << "result 22 holds the queue";
  EXPECT_EQ(manager->GetLastResult(), 22);
  // A notice with an OK result is posted by hand to replace the held 22. The queue then moves in
  // the very frame that delivers it.
  UserStatsReceived_t received{steamsim::kAppId, k_EResultOK, 0};
  steamsim::PostCallback(SteamUser()->GetSteamID(), UserStatsReceived_t::k_iCallback, &received, sizeof received);
  steamsim::SetStoreResult(k_EResultOK);
  Frame();
  EXPECT_EQ(steamsim::SetAchievementCalls(), 2) << "another result lets it go on";
}

TEST_F(AchievementTest, FailuresRetryAndNoUserWaits) {
  g_bSignedIn = false;
  manager->Unlock(5);
  Frame();
  EXPECT_EQ(steamsim::SetAchievementCalls(), 0);
  g_bSignedIn = true;
  // A failed store leaves its unlock at the head of the queue and the next frame tries again, so
  // two frames make two calls.
  steamsim::SetStoreStatsFails(true);
  Frame();
  Frame();
  EXPECT_EQ(steamsim::StoreStatsCalls(), 2);
  EXPECT_EQ(manager->GetPendingCount(), 1) << "kept first until stored";
  steamsim::SetStoreStatsFails(false);
  Frame();
  EXPECT_EQ(manager->GetPendingCount(), 0);
  manager->Reset();
  EXPECT_FALSE(manager->IsUnlocked(5));
  manager->Unlock(5);
  EXPECT_EQ(manager->GetPendingCount(), 1) << "after a reset the run's unlocks count again";
}

TEST(GamerIconTest, RequestsCancelsAndDrops) {
  COrv7GamerIconManager icons;
  EXPECT_EQ(icons.RequestIcon(17, 0), 0);
  EXPECT_EQ(icons.RequestIcon(-1, 0), 0);
  EXPECT_EQ(icons.RequestIcon(5, 0), 1);
  EXPECT_EQ(icons.RequestIcon(5, 0), 1);
  EXPECT_EQ(icons.GetQueuedCount(), 1) << "a repeated request counts once";
  EXPECT_EQ(icons.GetState(5), COrv7GamerIconManager::kQueued);
  // Icon 5 is already queued, so these 17 requests add 16 entries and fill the queue.
  for (int32_t n = 0; n <= 16; ++n) icons.RequestIcon(n, 0);
  EXPECT_EQ(icons.GetQueuedCount(), 17);
  icons.GetRecord(3)->nState = COrv7GamerIconManager::kDone;
  icons.CancelIcon(3);
  EXPECT_EQ(icons.RequestIcon(3, 0), 1) << "3 was withdrawn, so it queues again";
  // Record 9 now says done while its entry still takes a place in the queue. Dropping 4 frees a
  // place (16), asking for 4 again fills it (17), and so the request for 9 finds no room.
  icons.GetRecord(9)->nState = COrv7GamerIconManager::kDone;
  icons.DropIcon(4, false);
  EXPECT_EQ(icons.GetQueuedCount(), 16);
  EXPECT_EQ(icons.RequestIcon(4, 0), 1);
  EXPECT_EQ(icons.RequestIcon(9, 0), 0) << "the queue is full";
  EXPECT_EQ(icons.GetState(9), COrv7GamerIconManager::kIdle) << "a done record is still reset";
  // Loading: a request answers 1 and queues nothing; a cancel marks it and raises the flag.
  icons.DropAllIcons(true);
  EXPECT_EQ(icons.GetQueuedCount(), 0);
  icons.GetRecord(7)->nState = COrv7GamerIconManager::kLoading;
  EXPECT_EQ(icons.RequestIcon(7, 0), 1);
  EXPECT_EQ(icons.GetQueuedCount(), 0);
  icons.DropIcon(7, false);
  EXPECT_EQ(icons.GetState(7), COrv7GamerIconManager::kLoading) << "kept without cancelLoading";
  icons.CancelIcon(7);
  EXPECT_EQ(icons.GetState(7), COrv7GamerIconManager::kCancelled);
  EXPECT_EQ(icons.RequestIcon(7, 0), 0) << "a cancelled load takes no request";
  EXPECT_EQ(icons.GetRecord(16)->anTexture[0], 0xE060);
  EXPECT_EQ(icons.GetRecord(15)->anTexture[1], 0xE08F);
}

}  // namespace
