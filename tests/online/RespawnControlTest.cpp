// The respawn control: waits by balance class and the object's state, bots, the countdown, the
// aircraft-change handshake with a leaver, the points from the rule control and self-destruction.
#include <gtest/gtest.h>

#include <cstring>

#include "game/mission/OnlineBattleControl.h"
#include "game/mission/OnlineBattleParam.h"
#include "game/mission/PlayMode.h"
#include "online/OnlineGameInfo.h"
#include "online/RespawnControl.h"

namespace {

// Readings behind the respawn control's callbacks. They are static so that lambdas without
// captures can reach them, and SetUp must reset them because they outlive a test.
struct World {
  static inline int32_t nClass = 0;
  static inline SOrv7RespawnObject object;
  static inline SOrv7RespawnObject local;
  static inline float fTime = 0.0f;
  static inline float fRandom = 0.0f;
  static inline int32_t anState[16] = {};
  static SOrv7RespawnWorld Make() {
    SOrv7RespawnWorld w;
    w.pfnBalanceClass = [](int32_t) { return nClass; };
    // The slot number is ignored, so each slot reads the same object.
    w.pfnSlotObject = [](int32_t, SOrv7RespawnObject* p) {
      *p = object;
      return object.bExists;
    };
    w.pfnLocalObject = [](SOrv7RespawnObject* p) {
      *p = local;
      return local.bExists;
    };
    w.pfnMissionTime = [] { return fTime; };
    w.pfnRandomUnit = [] { return fRandom; };
    // The mask keeps the index within the 16 entries; -1, for example, reads entry 15.
    w.pfnMemberGameState = [](int32_t n) { return anState[n & 15]; };
    return w;
  }
};

class RespawnControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    World::nClass = 0;
    World::object = SOrv7RespawnObject{};
    World::local = SOrv7RespawnObject{};
    World::fTime = 0.0f;
    World::fRandom = 0.0f;
    for (int32_t& n : World::anState) n = 0;
    COrv7RespawnControl::SetWorld(&world);
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7OnlineGameInfo::GetInstance().m_nRule = 0;  // other tests' sessions leave their rule
  }
  void TearDown() override {
    // The control was given a pointer to a fixture member, so it is detached before the fixture is
    // destroyed.
    COrv7RespawnControl::SetWorld(nullptr);
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7OnlineGameInfo::GetInstance().m_nRule = 0;
    COrv7PlayMode::Set(true, true, false);
  }
  SOrv7RespawnWorld world = World::Make();
  COrv7RespawnControl control;
};

TEST_F(RespawnControlTest, WaitsByBalanceClassWithTheExtraWait) {
  // The wait drops by 2 s for every second class, and class 8 is back at 10.
  const float kWaits[9] = {10, 10, 8, 8, 6, 6, 4, 4, 10};  // classes 0 to 8
  for (int32_t c = 0; c <= 8; ++c) {
    World::nClass = c;
    EXPECT_EQ(control.GetRespawnWait(3), kWaits[c]) << "class " << c;
  }
  World::nClass = 2;
  World::object.bExists = true;
  World::object.uState = 0x1000000u;
  EXPECT_EQ(control.GetRespawnWait(3), 8.0f) << "neither cause -4 nor bit 0x100000";
  World::object.nRespawnCause = -4;
  // Cause -4 adds 5 s to the 8 s of class 2.
  EXPECT_EQ(control.GetRespawnWait(3), 13.0f);
  World::object.uState = 0x1000000u | 0x100000u | 0x200000u;
  EXPECT_EQ(control.GetRespawnWait(3), 0.0f) << "bit 0x200000: no wait";
  // Slot 16 has no record. It answers a fixed 10 s, not the 8 s of class 2, and still counts as
  // able to respawn.
  EXPECT_EQ(control.GetRemaining(16), 10.0f);
  EXPECT_TRUE(control.CanRespawn(16));
  EXPECT_EQ(control.GetPlayerRecord(16), nullptr);
}

TEST_F(RespawnControlTest, BotsWaitThreeSecondsMoreAndInBattleRoyaleFiveToTenMore) {
  World::nClass = 4;
  World::object.bExists = true;
  World::object.bBot = true;
  // Class 4 waits 6 s, and a bot adds 3.
  EXPECT_EQ(control.GetRespawnWait(5), 9.0f);
  COrv7OnlineGameInfo::GetInstance().m_nRule = 2;
  World::fRandom = 0.0f;
  // Under rule 2 the random part replaces the 3 s: 6 + 5 = 11 at random 0, and 6 + 10 = 16 at
  // random 1.
  EXPECT_EQ(control.GetRespawnWait(5), 11.0f);
  World::fRandom = 1.0f;
  EXPECT_EQ(control.GetRespawnWait(5), 16.0f);
}

TEST_F(RespawnControlTest, TheCountdownRunsDownAndAnImmediateRequestIsConsumed) {
  World::nClass = 1;
  // Slot -1 means the local player.
  control.StartCountdown(-1);
  EXPECT_FALSE(control.CanRespawn(-1));
  EXPECT_EQ(control.GetRemainingTime(), 10.0f);
  control.Update(4.0f);
  EXPECT_EQ(control.GetRemaining(-1), 6.0f);
  control.Update(7.0f);
  // 6 - 7 stops at 0. GetRemainingTime tells a finished countdown apart by answering -1 instead.
  EXPECT_EQ(control.GetRemaining(-1), 0.0f);
  EXPECT_EQ(control.GetRemainingTime(), -1.0f);
  EXPECT_TRUE(control.CanRespawn(-1));
  // The request must come before the countdown it shortens, and it serves one countdown only.
  control.RequestImmediate();
  control.StartCountdown(-1);
  EXPECT_EQ(control.GetPlayerRecord(-1)->fTotal, 0.0f);
  EXPECT_TRUE(control.CanRespawn(-1));
  control.StartCountdown(-1);
  EXPECT_EQ(control.GetPlayerRecord(-1)->fTotal, 10.0f) << "consumed by the first countdown";
}

TEST_F(RespawnControlTest, ALeaverDoesNotBlockTheConfirmations) {
  COrv7PlayMode::Set(false, true, true);
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  for (int32_t n : {0, 1, 2, 3}) {
    info.SetKind(n, n == 3 ? 2 : 1);
    // Slot 2 has a name full of format directives, which would be damaged if it were ever used as
    // a format string.
    std::strcpy(info.GetRecord(n)->acName, n == 2 ? "%s%n%x" : "pilot");
    // State 6 counts as being in the game, so members 0, 1 and 2 all owe a confirmation.
    World::anState[n] = 6;
  }
  control.TakeSnapshot(-1);
  const COrv7RespawnControl::SPlayer& r = *control.GetPlayerRecord(-1);
  EXPECT_STREQ(r.aacNames[2], "%s%n%x") << "copied as text";
  EXPECT_EQ(r.aacNames[3][0], '\0') << "computer players do not confirm";
  control.Confirm(-1, 0);
  control.Confirm(-1, 1);
  EXPECT_FALSE(control.AllConfirmed(-1));
  EXPECT_FALSE(control.CanRespawn(-1));
  // Member 2 never confirmed, but state 7 takes it out of the count, and the two confirmations
  // given are then enough.
  World::anState[2] = 7;  // member 2 leaves
  EXPECT_TRUE(control.AllConfirmed(-1));
  EXPECT_TRUE(control.CanRespawn(-1));
  // All confirmations are still in place; the local member's own state blocks the respawn by
  // itself.
  World::anState[0] = 5;
  EXPECT_FALSE(control.CanRespawn(-1)) << "the local member is out of the game";
  // Another human's slot is not this machine's to track.
  control.TakeSnapshot(1);
  EXPECT_EQ(control.GetPlayerRecord(1)->uHandshake, 0u);
}

TEST_F(RespawnControlTest, PointsComeFromTheRuleControl) {
  struct OneBase : COrv7OnlineBattleControl {
    int32_t GetBaseCount() const override { return 1; }
  } source;
  control.SetSource(&source);
  EXPECT_EQ(control.GetPointCount(), 1);
  // Index 4 is beyond the single point, and the selection stays at 0.
  control.SelectPoint(4);
  EXPECT_EQ(control.GetSelectedIndex(), 0);
  // The point records are filled by Update, so it must run before they are read; a step of 0 s is
  // enough.
  control.Update(0.0f);
  EXPECT_EQ(control.GetPoint(0)->nId, -1) << "a base without an object leaves its record empty";
  EXPECT_EQ(control.GetPoint(0)->nKind, 3);
  // The source is local to this test and is destroyed before the control, so it is detached here.
  control.SetSource(nullptr);
  EXPECT_EQ(control.GetPointCount(), 0);
}

TEST_F(RespawnControlTest, SelfDestructionLocks) {
  EXPECT_EQ(control.GetSelfDestructWait(), -1.0f) << "no aircraft";
  World::local.bExists = true;
  World::fTime = 10.0f;
  // The lock lasts 15 s from the spawn: at time 10 with a spawn time of 0, 5 s remain. The next
  // case gives 5 again from 30 - 20.
  EXPECT_EQ(control.GetSelfDestructWait(), 5.0f);
  World::fTime = 30.0f;
  World::local.fSpawnTime = 20.0f;
  EXPECT_EQ(control.GetSelfDestructWait(), 5.0f);
  World::local.fSpawnTime = 10.0f;
  EXPECT_TRUE(control.CanSelfDestruct()) << "no pursuit component";
  World::local.bHasDfm = true;
  World::local.fLastPursuit = 27.0f;
  EXPECT_EQ(control.GetSelfDestructWait(), -1.0f) << "3 s after a pursuit";
  // 4 s after the last pursuit the lock is gone, while 3 s was still too soon.
  World::local.fLastPursuit = 26.0f;
  EXPECT_TRUE(control.CanSelfDestruct());
  // A running pursuit component blocks self-destruction however long ago the last pursuit was.
  World::local.bDfmRunning = true;
  EXPECT_FALSE(control.CanSelfDestruct());
}

}  // namespace
