/*
 * Drives the NPC fire control with a fake shooter that records launches instead of creating
 * weapons. Each simulated frame runs UpdateTimers, then UpdateFiring; a launch comes back through
 * the owner's Fire and is stored with the current test time. The tests then compare shot counts
 * and gaps with the interval, reload and aim times of a weapon entry. The delayed single shot
 * takes a separate path: Arm, UpdateTimers until the pending flag is set, then FirePending.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/ai/ObjAircraftNpc2.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/flight/NpcFireControl.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmCircle.h"
#include "game/object/core/ObjBase.h"

namespace {

using namespace ORV;

struct Circle : COrv7Obj_DfmCircle {
  bool GetAimPoint(zylib::Vector2*) override { return true; }
};
struct Dfm : COrv7Obj_Dfm {
  Circle circle;
  COrv7Obj_DfmCircle* GetCircle() override { return &circle; }
};

struct Shot {
  float t;
  int32_t nType, nEntry, nLock;
};

struct Shooter : COrv7ObjAircraftNpc2 {
  Shooter() : flight(this) {
    m_current.m_mtxRotation.SetIdentity();
    m_pFlight = &flight;
  }
  // The flight component is a member here and is destroyed before the base destructor runs, so the
  // base must not be left with a pointer to it.
  ~Shooter() override { m_pFlight = nullptr; }
  COrv7ObjBase* pTarget = nullptr;
  COrv7ObjBase* GetTarget() override { return pTarget; }
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  // The pointer is untyped; the cast holds only as long as the caller passes a
  // COrv7ArmsLaunchInfo.
  void Fire(const void* p) override {
    const auto* s = static_cast<const COrv7ArmsLaunchInfo*>(p);
    shots.push_back({now, s->nWeaponType, s->nPacketValue, s->uLockKind});
  }
  COrv7Obj_Flight flight;
  Dfm dfm;
  std::vector<Shot> shots;
  float now = 0.0f;
};

class NpcFireControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    target.m_uState = COrv7ObjBase::kActive;
    // Straight ahead of the unrotated owner, and well within the 1000 range and the cone that
    // Entry sets.
    target.m_current.m_vPosition = {0.0f, 0.0f, 300.0f, 1.0f};
    owner.pTarget = &target;
    fc.SetOwner(&owner);
    fc.Reset();
  }
  SFlightWeaponEntry& Entry(int i) {
    SFlightWeaponEntry& e = owner.flight.m_missionData.m_aWeaponEntries[i];
    e.bPresent = true;
    e.fRange = 1000.0f;
    e.fConeAngle = 0.2f;
    return e;
  }
  // Rounding keeps a quotient such as 0.9 / 0.05 from losing a frame to float error. The clock
  // advances last, so a shot carries the time at which its frame began.
  void Run(float seconds, float dt) {
    const int n = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < n; ++i) {
      fc.UpdateTimers(dt);
      fc.UpdateFiring(dt);
      owner.now += dt;
    }
  }
  COrv7ObjBase target;
  Shooter owner;
  COrv7NpcFireControl fc;
};

TEST_F(NpcFireControlTest, SalvoOfThreeFiresAFifthOfASecondApartThenWaitsTheReload) {
  SFlightWeaponEntry& e = Entry(0);
  e.uKind = 1;
  e.uLauncherCount = 3;
  e.fShotInterval = 0.2f;
  e.fReloadTime = 5.0f;
  const float dt = 0.05f;
  Run(10.0f, dt);
  ASSERT_EQ(owner.shots.size(), 6u);
  // Shots 0 to 2 and 3 to 5 are the two salvos. The gap between 2 and 3 is the reload, checked
  // separately below. A third salvo would need a second reload and falls outside the 10 seconds.
  for (size_t i : {1u, 2u, 4u, 5u}) {
    const float gap = owner.shots[i].t - owner.shots[i - 1].t;
    EXPECT_GE(gap, 0.2f - 1e-4f);
    // The interval is checked a frame after it runs out (two with the float residue of 4 x 0.05).
    EXPECT_LE(gap, 0.2f + 2.0f * dt + 1e-4f);
  }
  const float silence = owner.shots[3].t - owner.shots[2].t;
  EXPECT_GE(silence, 5.0f - 1e-3f);
  EXPECT_LE(silence, 5.0f + 2.0f * dt + 1e-3f);
  EXPECT_EQ(owner.shots[0].nEntry, 0);
}

TEST_F(NpcFireControlTest, AReloadEndingAtExactlyZeroStillClearsTheSalvo) {
  SFlightWeaponEntry& e = Entry(0);
  e.uKind = 1;
  e.uLauncherCount = 3;
  e.fShotInterval = 0.25f;
  e.fReloadTime = 5.0f;
  // Both numbers are exact in binary, so after 40 steps the timer is 0 and not slightly below. The
  // second salvo appears only if zero counts as finished.
  Run(12.0f, 0.125f);  // 5 / 0.125 steps land on 0 exactly
  EXPECT_GE(owner.shots.size(), 6u);
}

TEST_F(NpcFireControlTest, ATargetInTheConeShorterThanTheAimTimeDrawsNoFireUnlessLockedThatLong) {
  SFlightWeaponEntry& e = Entry(1);
  e.uLauncherCount = 2;
  e.fAimTime = 1.0f;
  e.fReloadTime = 3.0f;
  e.fShotInterval = 0.1f;
  Run(0.9f, 0.05f);
  target.m_current.m_vPosition = {300.0f, 0.0f, 0.0f, 1.0f};  // out of the cone
  Run(0.5f, 0.05f);
  EXPECT_TRUE(owner.shots.empty());
  // Leaving the cone discards the 0.9 seconds gathered so far, so the lock that follows has to
  // last the full second by itself.
  EXPECT_EQ(fc.m_fAimTime[1], 0.0f);

  owner.dfm.circle.m_uFlags |= COrv7Obj_DfmCircle::kLocked;  // locked, still out of the cone
  Run(1.1f, 0.05f);
  ASSERT_FALSE(owner.shots.empty());
  EXPECT_EQ(owner.shots[0].nEntry, 1);
  EXPECT_EQ(owner.shots[0].nLock, 2);
  EXPECT_GE(owner.shots[0].t, 0.9f + 0.5f + 1.0f - 0.06f);
}

TEST_F(NpcFireControlTest, AllLaunchersReloadingStillRestartTheShotTimer) {
  SFlightWeaponEntry& e = Entry(2);
  e.uLauncherCount = 2;
  e.fAimTime = 0.0f;
  e.fReloadTime = 10.0f;
  e.fShotInterval = 0.5f;
  Run(0.05f, 0.05f);
  Run(0.6f, 0.05f);
  ASSERT_EQ(owner.shots.size(), 2u);  // both launchers
  EXPECT_EQ(owner.shots[0].nLock, 1);
  Run(0.6f, 0.05f);
  EXPECT_EQ(owner.shots.size(), 2u);
  // Both launchers still have more than 8 seconds of reload left. The timer is running again
  // although nothing was fired.
  EXPECT_GT(fc.m_fShotTimer[2], 0.0f);
}

TEST_F(NpcFireControlTest, ArmTwiceRestartsTheDelayAndTheOneShotFiresOnce) {
  fc.Arm();
  EXPECT_GE(fc.m_fPendingDelay, 0.5f);
  EXPECT_LE(fc.m_fPendingDelay, 1.5f);
  fc.UpdateTimers(0.45f);
  fc.Arm();
  EXPECT_GE(fc.m_fPendingDelay, 0.5f);
  // 0.9 seconds have passed since the first Arm but 0.45 since the second, less than the shortest
  // delay of 0.5.
  fc.UpdateTimers(0.45f);
  EXPECT_EQ(fc.m_uFlags & COrv7NpcFireControl::kPending, 0u);
  // This makes 1.55 seconds since the second Arm, beyond the longest delay of 1.5, so the random
  // delay can't affect the result.
  fc.UpdateTimers(1.1f);
  EXPECT_EQ(fc.m_uFlags & COrv7NpcFireControl::kPending, COrv7NpcFireControl::kPending);
  owner.pTarget = nullptr;
  fc.FirePending();  // waits for a target
  EXPECT_TRUE(owner.shots.empty());
  owner.pTarget = &target;
  fc.FirePending();
  // The first call used up the pending shot, so this one does nothing.
  fc.FirePending();
  ASSERT_EQ(owner.shots.size(), 1u);
  EXPECT_EQ(owner.shots[0].nType, 29);
  EXPECT_EQ(owner.shots[0].nEntry, 1);
  EXPECT_EQ(owner.shots[0].nLock, 2);
}

}  // namespace
