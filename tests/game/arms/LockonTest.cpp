/*
 * Steps the player's lock-on one simulated frame at a time against hand-placed enemies and checks
 * which becomes the main target, how seekers share the locks and when a change is allowed. The
 * fixture puts a pilot, a loaded weapon slot and the lock record of weapon kind 6 into global
 * tables, and takes the global entries out again afterwards. Enemy places a target; Frame samples
 * it, and a later frame works from that sample, so many tests step two frames before they read a
 * target.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "game/arms/ArmsLockParams.h"
#include "game/arms/ObjLockon.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/mission/PlayMode.h"
#include "game/mission/TutorialControlEvents.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "game/unit/UnitManager.h"
#include "save/SettingParamList.h"
#include "fakes/EquipmentSlotFake.h"

using namespace ORV;

namespace {

constexpr float kLockonDeg = 3.14159265f / 180.0f;
constexpr float kLockonFrame = 1.0f / 60.0f;

class Target : public COrv7ObjBase {
public:
  bool CanLockOn(const int32_t*) override { return m_life.IsAlive(); }
};

// Stubs the flight controls and hands out whatever pDfm points to. With the default null the pilot
// has no dogfight state.
class Pilot : public COrv7ObjPlayer {
public:
  void SetStandardControl(bool) override {}
  bool IsStandardControl() override { return true; }
  void GetControlVector(zylib::Vector4*) override {}
  void GetForwardAxis(zylib::Vector4*) override {}
  void GetAimLocator(zylib::CZyLocator*, int32_t, int32_t) override {}
  void SetEngineValue(float) override {}
  void SetGearDown(bool) override {}
  void ResetFlightEngine() override {}
  COrv7Obj_DfmPlayer* GetDfmPlayer() override { return pDfm; }
  // Not owned. A test that points it at a local must set it back to null, because the pilot
  // outlives the test body.
  COrv7Obj_DfmPlayer* pDfm = nullptr;
};

class LockonTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::Setup();
    GetCurrentSettingParamList().Clear();
    ClearTutorialEventCounts();
    SetCurrentObjManager(&objects);
    pilot.m_nCategory = kObjCategoryAircraft;
    pilot.m_nSide = 1;
    pilot.m_uState = COrv7ObjBase::kActive;
    pilot.m_current.m_mtxRotation.SetIdentity();
    pilot.m_current.m_vPosition = {0, 0, 0, 1};
    ASSERT_GE(objects.AddObj(&pilot), 0);
    objects.SetPlayer(&pilot);
    slot.SetCount(4);
    PutSelected(pilot.m_weapons, &slot, 1);
    SetLocks(4);
  }
  // Takes back the pointers to fixture members that SetUp, SetLocks and Enemy put into global
  // tables; the tables outlive the fixture and would be left dangling.
  void TearDown() override {
    SetArmsLockParams(6, nullptr);
    for (int32_t i = 0; i < static_cast<int32_t>(units.size()); ++i) COrv7UnitManager::GetInstance().SetUnit(200 + i, nullptr);
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    GetCurrentSettingParamList().Clear();
    ClearTutorialEventCounts();
  }
  // Sets the limits of kind 6, then resets the lock-on so that nothing chosen under the former
  // limit remains. Call it before stepping frames, or their progress is lost.
  void SetLocks(uint8_t uLocks) {
    record.uMaxLocks = uLocks;
    record.uMaxCandidates = 6;
    record.fLockRange = 12000.0f;
    record.fConeAngle = 60.0f * kLockonDeg;
    SetArmsLockParams(6, &record);
    lockon.Reset();
  }
  // An enemy member of its own unit, 1000 units off at the yaw (degrees) off the nose.
  Target& Enemy(float fYaw) {
    // A deque keeps references to its elements valid when it grows at the end, so a test can hold
    // one enemy while adding more.
    Target& t = targets.emplace_back();
    t.m_nCategory = kObjCategoryAircraft;
    t.m_nOptionWord = 0;
    t.m_nSide = 2;
    t.m_uState = COrv7ObjBase::kActive;
    t.m_current.m_mtxRotation.SetIdentity();
    t.m_current.m_vPosition = {1000.0f * std::sin(fYaw * kLockonDeg), 0.0f, 1000.0f * std::cos(fYaw * kLockonDeg), 1.0f};
    EXPECT_GE(objects.AddObj(&t), 0);
    objects.RefreshSnapshot();
    // Taken before the unit is added: the first enemy gets 200, the second 201. TearDown counts
    // from the same base.
    const int32_t nUnit = 200 + static_cast<int32_t>(units.size());
    units.emplace_back();
    COrv7UnitManager::GetInstance().SetUnit(nUnit, &units.back());
    t.m_nUnitId = nUnit;
    return t;
  }
  // One frame of the player's targeting: the logic step, then the end-of-update requests.
  void Frame(float fDelta = kLockonFrame) {
    lockon.Update(fDelta, nullptr);
    lockon.RequestOcclusion();
  }
  void Frames(int32_t n, float fDelta = kLockonFrame) {
    for (int32_t i = 0; i < n; ++i) Frame(fDelta);
  }
  // Counts the seekers of the current mode that are not idle, so one still turning towards its
  // target counts as well as a locked one.
  int32_t ActiveSeekers() const {
    int32_t n = 0;
    for (int32_t i = 0; i < COrv7Obj_Lockon::kSeekers; ++i)
      n += lockon.GetSeeker(lockon.m_nSeekerMode, i)->m_nState != COrv7Obj_Seeker::kIdle ? 1 : 0;
    return n;
  }
  int32_t LocksOn(const COrv7ObjBase& t) const {
    COrv7ObjHandle h;
    h.Set(&t);
    return lockon.CountSeekersLockedOn(h);
  }

  COrv7ObjManager objects;
  Pilot pilot;
  CEquipmentSlotFake slot;
  SArmsLockParams record;
  std::deque<Target> targets;
  std::deque<COrv7Unit> units;
  COrv7Obj_Lockon lockon;
};

TEST_F(LockonTest, WithoutAmmunitionNoSeekerStartsButCandidatesAreKept) {
  Target& a = Enemy(0.0f);
  Enemy(10.0f);
  slot.SetCount(0);
  Frames(60);
  // An empty slot holds back the seekers, not the choice of a target: sampling and the main target
  // carry on.
  EXPECT_EQ(ActiveSeekers(), 0);
  EXPECT_EQ(lockon.m_nCandidateCount, 2);
  EXPECT_EQ(lockon.m_target.Get(), &a);
  slot.SetCount(1);
  Frames(2);
  EXPECT_GT(ActiveSeekers(), 0);
}

TEST_F(LockonTest, FourLocksAlternateBetweenTwoCandidates) {
  Target& a = Enemy(0.0f);
  Target& b = Enemy(10.0f);
  Frames(240);
  EXPECT_EQ(lockon.m_target.Get(), &a);
  // This counts the locks to hand out, not enemies: four, although two enemies exist.
  EXPECT_EQ(lockon.CountLockableTargets(), 4);
  EXPECT_EQ(LocksOn(a), 2);
  EXPECT_EQ(LocksOn(b), 2);
  EXPECT_TRUE(lockon.HasLock());
  // One event per seeker; a lock dropped and regained within the four seconds would push the count
  // higher.
  EXPECT_EQ(GetTutorialEventCount(COrv7Obj_Seeker::kEventLockGained), 4);
}

TEST_F(LockonTest, OneLockOnlyEverLocksTheMainTarget) {
  SetLocks(1);
  Target& a = Enemy(0.0f);
  Target& b = Enemy(10.0f);
  Frames(240);
  EXPECT_EQ(lockon.CountLockableTargets(), 1);
  EXPECT_TRUE(lockon.IsLockedOn(&a));
  EXPECT_FALSE(lockon.IsLockedOn(&b));
  EXPECT_EQ(ActiveSeekers(), 1);
}

TEST_F(LockonTest, AChangeWithinTheCooldownIsRefused) {
  Target& a = Enemy(0.0f);
  Target& b = Enemy(10.0f);
  Frames(2);
  ASSERT_EQ(lockon.m_target.Get(), &a);
  // Still the full value, so the target was taken in the second frame and no time has run off.
  EXPECT_FLOAT_EQ(lockon.m_fRetargetCooldown, 0.28f);
  lockon.CycleNext();
  EXPECT_EQ(lockon.m_target.Get(), &a);
  Frames(15);  // 0.25 s
  lockon.CycleNext();
  EXPECT_EQ(lockon.m_target.Get(), &a);
  // The 0.03 s left of the 0.28 run out within these three frames (0.05 s).
  Frames(3);
  lockon.CycleNext();
  EXPECT_EQ(lockon.m_target.Get(), &b);
}

TEST_F(LockonTest, CyclingVisitsEachCandidateThenTheLeastRecent) {
  Target& a = Enemy(0.0f);
  Target& b = Enemy(10.0f);
  Target& c = Enemy(20.0f);
  Frames(2);
  ASSERT_EQ(lockon.m_target.Get(), &a);
  // Enemies not yet visited come first: b, then c. When none is left, the one that was main target
  // longest ago follows: a, then b again.
  const COrv7ObjBase* expected[] = {&b, &c, &a, &b};
  for (const COrv7ObjBase* pNext : expected) {
    // 18 frames are 0.3 s, just past the 0.28 s cooldown; after 16 the change would be refused.
    Frames(18);
    EXPECT_EQ(lockon.PeekNextTarget(), pNext);
    lockon.CycleNext();
    EXPECT_EQ(lockon.m_target.Get(), pNext);
  }
}

TEST_F(LockonTest, TheSwitchDelayFallsOverThirtySeconds) {
  struct Case {
    int32_t nSetting;
    float fStart;
  };
  for (const Case& k : {Case{COrv7SettingParamList::kAbsent, 6.0f}, Case{0, 6.0f}, Case{1, 3.0f}}) {
    GetCurrentSettingParamList().Clear();
    if (k.nSetting != COrv7SettingParamList::kAbsent) GetCurrentSettingParamList().SetValue(6, k.nSetting);
    lockon.Reset();
    Frame(0.0f);
    Frame(0.0f);
    EXPECT_FLOAT_EQ(lockon.m_fSwitchDelay, k.fStart) << k.nSetting;
    Frames(30, 0.5f);
    // Fifteen of thirty seconds is half the way down to 2: from 6 to 4, or from 3 to 2.5.
    EXPECT_NEAR(lockon.m_fSwitchDelay, k.fStart - (k.fStart - 2.0f) * 0.5f, 1e-4f) << k.nSetting;
    Frames(40, 0.5f);
    EXPECT_FLOAT_EQ(lockon.m_fSwitchDelay, 2.0f) << k.nSetting;
    // A requested switch starts the delay from the top again, even here where no enemy exists.
    lockon.SwitchTarget(true, false);
    Frame(0.0f);
    EXPECT_FLOAT_EQ(lockon.m_fSwitchDelay, k.fStart) << k.nSetting;
  }
}

TEST_F(LockonTest, ADeadMainTargetIsReplacedByTheBestCandidate) {
  Target& a = Enemy(0.0f);
  Target& b = Enemy(10.0f);
  Frames(30);
  ASSERT_EQ(lockon.m_target.Get(), &a);
  a.m_life.m_uFlags |= COrv7Obj_Life::kDead;
  // The list read this frame was sampled the frame before; the one after no longer holds it.
  Frames(2);
  EXPECT_EQ(lockon.m_target.Get(), &b);
}

TEST_F(LockonTest, WithNoCandidatesTheWideListGivesTheTarget) {
  Target& far = Enemy(90.0f);  // outside the main sampler's cone, inside the wide one
  Frames(3);
  EXPECT_EQ(lockon.m_nCandidateCount, 0);
  EXPECT_EQ(lockon.m_target.Get(), &far);
}

TEST_F(LockonTest, APoorMainTargetGivesWayToOneThatScoredWellForLong) {
  Target& a = Enemy(0.0f);
  Frames(2);
  ASSERT_EQ(lockon.m_target.Get(), &a);
  Target& b = Enemy(5.0f);
  // The scores below fit a straight fall from 100 on the nose to 0 at the 60-degree cone angle:
  // 100 * (1 - 40/60) is 33, 100 * (1 - 5/60) is 92.
  a.m_current.m_vPosition = {1000.0f * std::sin(40.0f * kLockonDeg), 0.0f, 1000.0f * std::cos(40.0f * kLockonDeg), 1.0f};
  // A now scores about 33 (below 50), B about 92. The lists alternate, so B's keep time grows
  // by one frame every second frame: it passes the falling switch delay after about 9.5 s.
  Frames(540);
  EXPECT_EQ(lockon.m_target.Get(), &a);
  // After 9 s the delay is 6 - 4 * 9/30 = 4.8 s. A has been poor for longer, but B's keep time is
  // about 4.5 s, so A's poor time alone is not enough. At 10 s it is about 5 s against 4.67 s.
  EXPECT_GT(lockon.m_fPoorTime, lockon.m_fSwitchDelay);
  Frames(60);
  EXPECT_EQ(lockon.m_target.Get(), &b);
}

TEST_F(LockonTest, CollectTargetsWritesAtMostMax) {
  COrv7Obj_Lockon::STargetRecord out[4];
  for (int32_t i = 0; i < 6; ++i) {
    Target& t = Enemy(static_cast<float>(i * 5));
    lockon.m_aSecondList[i].target.Set(&t);
    lockon.m_aSecondList[i].score = 90.0f - static_cast<float>(i);
  }
  EXPECT_EQ(lockon.CollectTargets(out, 3), 3);
  EXPECT_EQ(out[0].pObject, &targets[0]);
  EXPECT_EQ(out[2].pObject, &targets[2]);
  EXPECT_EQ(out[3].pObject, nullptr);
  EXPECT_EQ(lockon.CollectTargets(out, 0), 0);
  EXPECT_EQ(lockon.CollectTargets(nullptr, 3), 0);
}

TEST_F(LockonTest, TheHistoryHoldsFiveThreeOrTwoEntries) {
  for (int32_t i = 0; i < 6; ++i) Enemy(static_cast<float>(i * 4));
  // nSize is the size of the ring and nHeld what it can hold, one entry less. nKind is not used
  // where bDfm is set.
  struct Case {
    int32_t nKind;
    bool bDfm;
    int32_t nSize;
    int32_t nHeld;
  };
  for (const Case& c : {Case{6, false, 6, 5}, Case{6, true, 4, 3}, Case{17, false, 3, 2}}) {
    lockon.Reset();
    if (c.bDfm) lockon.SetDogfightMode(true);
    else lockon.SetHistorySize(c.nKind);
    EXPECT_EQ(lockon.m_nHistorySize, c.nSize);
    Frames(2);
    for (int32_t n = 0; n < 8; ++n) {
      Frames(18);
      lockon.CycleNext();
    }
    // Adding 6 keeps the difference positive once the tail has wrapped: head 2 and tail 1 give (1
    // - 2 + 6) % 6 = 5.
    const int32_t nCount = (lockon.m_nHistoryTail - lockon.m_nHistoryHead + 6) % 6;
    EXPECT_EQ(nCount, c.nHeld) << c.nSize;
  }
}

TEST_F(LockonTest, SampledListsAlternateWithTheOcclusionRequests) {
  Enemy(0.0f);
  Frame();
  // The first frame leaves its sample in list 1 and the second turns back to list 0, so reading or
  // writing an entry must go through m_nCurrentList.
  EXPECT_EQ(lockon.m_nCurrentList, 1);
  EXPECT_EQ(lockon.m_anPrimaryCounts[1], 1);
  Frame();
  EXPECT_EQ(lockon.m_nCurrentList, 0);
  EXPECT_EQ(lockon.GetTargetStatus(&targets[0]), 2);
  lockon.m_aPrimaryLists[lockon.m_nCurrentList][0].occluded = 1;
  EXPECT_EQ(lockon.GetTargetStatus(&targets[0]), 3);
  EXPECT_EQ(lockon.GetTargetStatus(nullptr), 0);
}

TEST_F(LockonTest, TheHudTableFollowsTheSeekers) {
  Enemy(0.0f);
  Frames(3);
  ASSERT_GE(lockon.GetCandidateCount(), 1);
  EXPECT_EQ(lockon.GetCandidate(0).bLocked, 1);
  EXPECT_FLOAT_EQ(lockon.GetCandidate(0).fProgress, 1.0f);
}

TEST_F(LockonTest, TheWeaponChoosesTheSeekersAndSamplers) {
  SGlobalTargetSamplers& all = GetTargetSamplers();
  // Weapon kind, player type and asm flags, then the seeker mode and samplers that must follow.
  // Null means no sampler: the second one is set for player type 3, and the wide one is missing
  // for type 4 unless flag 0x20 is set.
  struct Case {
    int32_t nKind;
    int32_t nPlayerType;
    uint32_t uAsm;
    int32_t nMode;
    COrv7Obj_TargetSampler* pMain;
    COrv7Obj_TargetSampler* pSecond;
    COrv7Obj_TargetSampler* pWide;
  };
  COrv7Obj_DfmPlayer dfm;
  pilot.pDfm = &dfm;
  const Case cases[] = {
      {6, 0, 0, 0, &all.base, nullptr, &all.distanceOnly},
      {8, 0, 0, 1, &all.base, nullptr, &all.distanceOnly},
      {25, 0, 0, 1, &all.base, nullptr, &all.distanceOnly},
      {23, 0, 0, 2, &all.base, nullptr, &all.distanceOnly},
      {16, 0, 0, 0, &all.mugb, nullptr, &all.distanceOnly},
      {17, 0, 0, 3, &all.gpb, nullptr, &all.distanceOnly},
      {17, 4, 0, 3, &all.bomberGpb, nullptr, nullptr},
      {17, 4, 0x20, 3, &all.bomberGpb, nullptr, &all.distanceOnly},
      {6, 3, 0, 0, &all.heliGun, &all.heliMissile, &all.distanceOnly},
  };
  for (const Case& c : cases) {
    pilot.m_nPlayerType = c.nPlayerType;
    dfm.m_asm.m_uFlags = c.uAsm;
    lockon.SetWeapon(c.nKind, true);
    EXPECT_EQ(lockon.m_nSeekerMode, c.nMode) << c.nKind;
    EXPECT_EQ(lockon.m_pMainSampler, c.pMain) << c.nKind;
    EXPECT_EQ(lockon.m_pSecondSampler, c.pSecond) << c.nKind;
    EXPECT_EQ(lockon.m_pWideSampler, c.pWide) << c.nKind;
    if (c.pWide) EXPECT_EQ(c.pWide->m_fRange, 15000.0f);
  }
  pilot.m_nPlayerType = 0;
  pilot.pDfm = nullptr;
}

TEST_F(LockonTest, InDfmTheMultiLockSeekerTurnsFastAndLocksWithoutDwell) {
  COrv7Obj_DfmPlayer dfm;
  pilot.pDfm = &dfm;
  // A dfm object alone is not enough: the mode also needs flag 0x2 in it.
  EXPECT_FALSE(COrv7Obj_SeekerXAAM::IsSpecialMode());
  dfm.m_uFlags = 0x2u;
  EXPECT_TRUE(COrv7Obj_SeekerXAAM::IsSpecialMode());
  Target& a = Enemy(10.0f);
  COrv7Obj_SeekerXAAM seeker;
  seeker.Init(8, &lockon);
  COrv7ObjHandle h;
  h.Set(&a);
  seeker.StartLock(h, 200.0f, 12000.0f, 30.0f * kLockonDeg, 0);
  EXPECT_FLOAT_EQ(seeker.m_fTrackRate, 1000.0f);
  // 1000 * dt * 0.002230143 = 0.0372 rad a frame: 10 degrees within five frames.
  int32_t nFrames = 0;
  while (!seeker.IsLocked() && nFrames < 20) {
    seeker.Update(kLockonFrame);
    ++nFrames;
  }
  // 10 degrees are 0.1745 rad, and 0.1745 / 0.0372 is 4.7, so the fifth frame arrives. The lock
  // comes in that same frame; a dwell would add more.
  EXPECT_EQ(nFrames, 5);
  pilot.pDfm = nullptr;
}

}  // namespace

// The cameras read the player's lock state and locked target from its own lock-on: none, a
// main target no seeker holds, then the main target locked.
TEST_F(LockonTest, TheCamerasReadTheLockStateOfThePlayersLockon) {
  EXPECT_EQ(GetPlayerLockState(&pilot), 0);
  EXPECT_EQ(GetPlayerLockedTarget(&pilot), nullptr);
  SetLocks(1);
  Target& a = Enemy(0.0f);
  // Sets a main target without stepping a frame, so no seeker has started: state 1, and no locked
  // target is reported.
  pilot.m_lockon.SetTarget(&a);
  ASSERT_EQ(pilot.m_lockon.m_target.Get(), &a);
  EXPECT_FALSE(pilot.m_lockon.IsLockedOn(&a));
  EXPECT_EQ(GetPlayerLockState(&pilot), 1);
  EXPECT_EQ(GetPlayerLockedTarget(&pilot), nullptr);
  Frames(240);
  // Frames steps the fixture's lock-on, while the readings look at the one inside the pilot. The
  // copy gives the pilot the seeker's lock, and with it state 2.
  pilot.m_lockon = lockon;
  EXPECT_EQ(GetPlayerLockState(&pilot), 2);
  EXPECT_EQ(GetPlayerLockedTarget(&pilot), &a);
  EXPECT_EQ(GetPlayerLockState(&a), 0);
}
