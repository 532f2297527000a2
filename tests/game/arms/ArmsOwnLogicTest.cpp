// The weapon classes with logic of their own: multi-missile launch pattern and steering phases,
// dispenser drops, guided-missile switch, marking bomb, the EW1's blast and the model overrides.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/arms/Arms.h"
#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsIntersectSim.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsOwnLogic.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/arms/HudNotifyArmsEnd.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "sound/SoundCue.h"

using namespace ORV;

namespace {

// The lock answer ignores the weapon asking, so one flag decides for all of them. Damage is
// counted and nothing is destroyed, which lets a test hit the same unit repeatedly.
class Unit : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return bPlayer; }
  bool CanLockOn(const int32_t*) override { return bLockable; }
  int32_t OnDamage(SArmsImpactData*, int32_t, int32_t) override {
    ++nDamaged;
    return 0;
  }
  bool bPlayer = false, bLockable = true;
  int32_t nDamaged = 0;
};

// The bomb simulator's view of the world. Tests list the objects near the impact, and the marks
// reported back are kept in the order they arrive.
class MarkWorld : public COrv7ArmsDropWorld {
public:
  bool GetPlayer(SArmsDropPlayer* pOut) override {
    *pOut = SArmsDropPlayer{};
    // Reports that there is no player, with the output zeroed so that no stale data is read.
    return false;
  }
  // Ignores centre and radius and returns the list in its own order, up to the caller's limit.
  // Sorting out units that are too far away is therefore left to the code under test.
  int32_t GatherObjects(const zylib::Vector4&, float, COrv7ObjBase** pp, int32_t nMax) override {
    int32_t n = 0;
    for (COrv7ObjBase* p : objects)
      if (n < nMax) pp[n++] = p;
    return n;
  }
  void NotifyTargetMarked(COrv7ObjBase* p) override { marked.push_back(p); }
  std::vector<COrv7ObjBase*> objects, marked;
};

// Publishes the object and arms managers through their globals for each test and takes them back
// afterwards. There is no flight record here, so values come from the class records and the tuned
// values, which tests change directly.
class ArmsOwnLogicTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetArmsParamAreas();
    ResetArmsTunedValues();
    SetCurrentObjManager(&objects);
    COrv7PlayMode::Setup();
    player.bPlayer = true;
    for (Unit* u : {&player, &npc, &enemy}) {
      ASSERT_GE(objects.AddObj(u), 0);
      u->m_current.m_mtxRotation.SetIdentity();
    }
    objects.SetPlayer(&player);
    enemy.m_nSide = 2;
    npc.m_nSide = player.m_nSide = 1;
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
    // The simulator keeps this pointer, so the world has to outlive its use. It is declared after
    // the manager and destroyed before it, which is why TearDown shuts the manager down first.
    arms.m_bombSim.SetWorld(&world);
  }
  void TearDown() override {
    arms.Shutdown();
    COrv7ArmsManager::SetInstance(nullptr);
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
    ResetArmsParamAreas();
    // Tests write tuned values through a reference into global storage, so they are restored for
    // whatever runs next.
    ResetArmsTunedValues();
    GetAreaHitParams() = SAreaHitParams{};  // the EW1's blast leaves its block behind
  }
  // The launch flag is set after the record is filled from the owner, so it is not overwritten.
  // Type 25 reads it: 2 turns the launch pitch one way and 0 the other.
  COrv7ArmsTemplate* Spawn(int32_t nType, COrv7ObjBase* pOwner, COrv7ObjBase* pTarget = nullptr, uint8_t uFlag = 0) {
    COrv7ArmsSpawnInfo s;
    s.InitFromObject(nType, pOwner, pTarget);
    s.uFlag = uFlag;
    return static_cast<COrv7ArmsTemplate*>(arms.SpawnArms(s));
  }
  // An unchecked cast, valid only for weapons whose state is a missile state.
  static SArmsMissileState* Missile(COrv7ArmsTemplate* p) {
    return static_cast<SArmsMissileState*>(p->GetBehaviorState());
  }
  // Counts by type alone, so a launched weapon counts itself. The dispenser tests avoid this
  // because the carrier is type 14 and its bomblets are type 27.
  int32_t PendingOfType(int32_t nType) const {
    int32_t n = 0;
    for (int32_t i = 0; i < arms.m_pending.GetCount(); ++i) n += arms.m_pending.At(i)->m_nTypeId == nType ? 1 : 0;
    return n;
  }
  static void SetClassWord(int32_t nType, int32_t nWord, float f) {
    SetArmsWordFloat(GetArmsParamArea(nType)->auWords, nWord, f);
  }

  COrv7ObjManager objects;
  Unit player, npc, enemy;
  COrv7ArmsManager arms;
  MarkWorld world;
};

// Returns a reference so a test can assign to the global value directly, which has to happen
// before the launch that reads it.
float& Tuned(int32_t n) { return GetArmsTunedValues().afValues[n]; }

TEST_F(ArmsOwnLogicTest, AdmmTurnsItsLaunchPitchByTheOffsetAndTheRandomPart) {
  Tuned(SArmsTunedValues::kLagmValueA) = 0.1f;  // offset angle
  struct Case {
    uint8_t uFlag;
    float fSpread;
  } kCases[] = {{0, 0.0f}, {2, 0.0f}, {0, 0.05f}, {2, 0.05f}};
  for (const Case& c : kCases) {
    Tuned(SArmsTunedValues::kLagmValueB) = c.fSpread;
    COrv7ArmsTemplate* p = Spawn(25, &npc, &enemy, c.uFlag);
    ASSERT_NE(p, nullptr);
    // Repeats the weapon's random draws from the same seed. The order matters: the first draw is
    // the pitch and the second the yaw, and swapping them would give different angles.
    int32_t nSeed = MakeArmsSeed(p->m_nShotSerial, &npc);
    const float fPitchRandom = ArmsRandomSigned(&nSeed) * c.fSpread;
    const float fYaw = ArmsRandomSigned(&nSeed) * c.fSpread;
    if (c.fSpread == 0.0f) {
      EXPECT_EQ(fPitchRandom, 0.0f);
    }
    // With no spread and flag 2, t is 0.1 and the forward row becomes about (0, -0.0998, 0.995).
    // Flag 0 gives t as -0.1 and turns y to +0.0998.
    const float t = fPitchRandom + (c.uFlag == 2 ? 0.1f : -0.1f);
    // The forward row (0, 0, 1) times Y(yaw) times X(t).
    const zylib::Vector4& f = Missile(p)->current.m_mtxRotation.row[2];
    EXPECT_NEAR(f.x, std::sin(fYaw), 1e-6f);
    EXPECT_NEAR(f.y, -std::cos(fYaw) * std::sin(t), 1e-6f) << int(c.uFlag) << " " << c.fSpread;
    EXPECT_NEAR(f.z, std::cos(fYaw) * std::cos(t), 1e-6f);
  }
}

TEST_F(ArmsOwnLogicTest, AdmmWithoutTargetAimsTwoKilometresAheadOfItsOwner) {
  npc.m_current.m_vPosition = {100.0f, 2000.0f, -50.0f, 1.0f};
  // Without normalising, a row of length 3 would put the aim point at z 5950 instead of 1950, far
  // outside the tolerance below.
  npc.m_current.m_mtxRotation.row[2] = {0.0f, 0.0f, 3.0f, 0.0f};  // normalised before use
  // The aim point is scattered for each shot, so several launches check the limit of 100 on each
  // axis.
  for (int32_t i = 0; i < 8; ++i) {
    COrv7ArmsTemplate* p = Spawn(25, &npc);
    ASSERT_NE(p, nullptr);
    const SArmsMissileView& v = Missile(p)->view;
    EXPECT_EQ(v.uFlags & 0x200100u, 0x200100u);
    EXPECT_LE(std::fabs(v.fixedPoint.x - 100.0f), 100.0f);
    EXPECT_LE(std::fabs(v.fixedPoint.y - 2000.0f), 100.0f);
    EXPECT_LE(std::fabs(v.fixedPoint.z - 1950.0f), 100.0f);
    EXPECT_EQ(v.fixedPoint.w, 1.0f);
  }
  COrv7ArmsTemplate* pAimed = Spawn(25, &npc, &enemy);
  EXPECT_EQ(Missile(pAimed)->view.uFlags & 0x200000u, 0u) << "a target: no fixed point";
}

TEST_F(ArmsOwnLogicTest, AdmmSteersWithWords13And16UntilTheDelayThen12And15) {
  // Each word holds its own index, so the turn rates seen later name the word they were read from.
  for (int32_t w : {12, 13, 15, 16}) SetClassWord(25, w, static_cast<float>(w));
  Tuned(SArmsTunedValues::kLagmValueC) = 0.5f;  // delay; word 11 adds 0.1
  COrv7ArmsTemplate* p = Spawn(25, &npc, &enemy);
  ASSERT_NE(p, nullptr);
  // A reference into the live state, so each check sees the values left by the latest update.
  const SArmsMissileView& v = Missile(p)->view;
  EXPECT_EQ(v.fTurnRate, 13.0f);
  EXPECT_EQ(v.fTurnRateTarget, 16.0f);
  EXPECT_EQ(v.fTurnBlendTime, 0.0f);
  p->Update(0.25f);
  p->Update(0.25f);
  // The delay is the tuned 0.5 plus the 0.1 of word 11. Two steps reach 0.5 and keep the first
  // pair of words; the third reaches 0.75 and switches.
  EXPECT_EQ(v.fTurnRate, 13.0f) << "0.5 s of 0.6 s";
  p->Update(0.25f);
  EXPECT_EQ(v.fTurnRate, 12.0f);
  EXPECT_EQ(v.fTurnRateTarget, 15.0f);
  // A changed class record shows whether the word is read again. The rate stays 12, so it was
  // taken once at the switch.
  SetClassWord(25, 12, 99.0f);
  p->Update(0.25f);
  EXPECT_EQ(v.fTurnRate, 12.0f) << "the switch happens once";
}

TEST_F(ArmsOwnLogicTest, BdmDropsSixBombletsAfterComingWithinTheHorizontalReleaseDistance) {
  // Horizontally 800 m away, 5 km below: only the horizontal distance counts.
  enemy.m_current.m_vPosition = {800.0f, -5000.0f, 0.0f, 1.0f};
  player.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  COrv7ArmsTemplate* p = Spawn(14, &player, &enemy);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(Missile(p)->view.uFlags & 0x10000u, 0u);
  // The cue and HUD records are global and keep counting across tests, so the differences are
  // compared and not the totals.
  const int32_t nCues = COrv7SoundCue::LastRequest().nCount;
  const int32_t nHud = HudArmsEndRecord().nCalls;
  std::vector<int32_t> drops;
  // Each entry is the running total after one step. Even at two steps for each drop, six drops
  // need twelve, so twenty steps leave room to show that a seventh never comes.
  for (int32_t i = 0; i < 20; ++i) {
    p->Update(0.25f);
    drops.push_back(PendingOfType(27));
  }
  // 0.25 s after release the interval of 0.3 has not passed; 0.5 s it has.
  EXPECT_EQ(drops[0], 0);
  EXPECT_EQ(drops[1], 1);
  EXPECT_EQ(drops.back(), 6);
  // One cue covers the whole series, not one for each bomblet.
  EXPECT_EQ(COrv7SoundCue::LastRequest().nCount, nCues + 1);
  EXPECT_EQ(COrv7SoundCue::LastRequest().nBank, 2);
  EXPECT_EQ(COrv7SoundCue::LastRequest().nCue, 63);
  EXPECT_EQ(COrv7SoundCue::LastRequest().nPriority, 100);
  EXPECT_GT(HudArmsEndRecord().nCalls, nHud);
  const COrv7Arms* pBomb = arms.m_pending.At(arms.m_pending.GetCount() - 1);
  EXPECT_EQ(pBomb->m_nTypeId, 27);
  EXPECT_EQ(pBomb->GetOwner(), &player);
  // The bomblets belong to the player but fall without the dispenser's target.
  EXPECT_EQ(pBomb->GetTarget(), nullptr);
}

TEST_F(ArmsOwnLogicTest, BdmOutOfReachOrInReplayDropsNothing) {
  enemy.m_current.m_vPosition = {1000.0f, 0.0f, 0.0f, 1.0f};
  COrv7ArmsTemplate* pFar = Spawn(14, &player, &enemy);
  ASSERT_NE(pFar, nullptr);
  for (int32_t i = 0; i < 10; ++i) pFar->Update(0.25f);
  EXPECT_EQ(PendingOfType(27), 0) << "1000 m is not within 1000 m";

  enemy.m_current.m_vPosition = {10.0f, 0.0f, 0.0f, 1.0f};
  // The mode has to be set before the launch, since the weapon is created without the live flag.
  // The drop sequence still runs its timing, cue and HUD notice, but no bomblets are created.
  arms.SetMode(COrv7ArmsManager::kReplay);
  COrv7ArmsTemplate* p = Spawn(14, &player, &enemy);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->m_uFlags & COrv7Arms::kLiveShot, 0u);
  const int32_t nCues = COrv7SoundCue::LastRequest().nCount;
  const int32_t nHud = HudArmsEndRecord().nCalls;
  p->Update(0.25f);
  p->Update(0.25f);
  EXPECT_EQ(COrv7SoundCue::LastRequest().nCount, nCues + 1) << "the first drop plays the cue";
  EXPECT_EQ(HudArmsEndRecord().nCalls, nHud) << "still dropping";
  // Eighteen more steps give the sequence time for all six drops. The HUD call after them shows
  // that drops are counted even when nothing is spawned.
  for (int32_t i = 0; i < 18; ++i) p->Update(0.25f);
  EXPECT_EQ(PendingOfType(27), 0);
  EXPECT_EQ(COrv7SoundCue::LastRequest().nCount, nCues + 1);
  EXPECT_GT(HudArmsEndRecord().nCalls, nHud) << "the six drops were counted";
}

TEST_F(ArmsOwnLogicTest, BdmWithoutTargetStopsDropping) {
  enemy.m_current.m_vPosition = {10.0f, 0.0f, 0.0f, 1.0f};
  COrv7ArmsTemplate* p = Spawn(14, &player, &enemy);
  ASSERT_NE(p, nullptr);
  p->Update(0.25f);
  p->Update(0.25f);
  ASSERT_EQ(PendingOfType(27), 1);
  // The weapon looks its target up through the manager, so an empty slot is enough to make it
  // vanish. The ten steps that follow would have been time for further drops.
  objects.m_apObjects[enemy.m_nObjId] = nullptr;  // the target is gone
  for (int32_t i = 0; i < 10; ++i) p->Update(0.25f);
  EXPECT_EQ(PendingOfType(27), 1);
  objects.m_apObjects[enemy.m_nObjId] = &enemy;
}

TEST_F(ArmsOwnLogicTest, LagmSwitchesOnlyForThePlayersShotAtCategories8Or10) {
  // The first two rows meet every condition. Each of the others breaks just one: the category, the
  // shooter, the target's state or its lock answer.
  struct Case {
    bool bPlayerShot;
    int32_t nCategory;
    uint32_t uState;
    bool bLockable;
    bool bSwitch;
  } kCases[] = {
      {true, 8, 2, true, true},    {true, 10, 2, true, true},  {true, 6, 2, true, false},
      {false, 8, 2, true, false},  {true, 8, 0, true, false},  {true, 8, 2, false, false},
  };
  for (const Case& c : kCases) {
    enemy.m_nCategory = c.nCategory;
    enemy.m_uState = c.uState;
    enemy.bLockable = c.bLockable;
    COrv7ArmsTemplate* p = Spawn(12, c.bPlayerShot ? static_cast<COrv7ObjBase*>(&player) : &npc, &enemy);
    ASSERT_NE(p, nullptr);
    const uint32_t u = Missile(p)->view.uFlags;
    EXPECT_EQ((u & 0x20000u) != 0, c.bSwitch) << c.nCategory;
    if (c.bSwitch) {
      EXPECT_EQ(u & 0x4000u, 0u) << "the switch drops the climb";
    }
  }
  enemy.m_uState = 0;
}

TEST_F(ArmsOwnLogicTest, MugbMarksAtMostThreeTargetsAndDamagesThemOnlyUnderMissionRules) {
  Unit a[6];
  for (Unit& u : a) {
    ASSERT_GE(objects.AddObj(&u), 0);
    u.m_nSide = 2;
    u.m_uLockMark = 0x8u;
    u.m_model.m_fRadius = 5.0f;
    u.m_current.m_vPosition = {0.0f, 0.0f, 100.0f, 1.0f};
  }
  a[0].m_nSide = 1;                                        // the player's team
  a[1].m_uLockMark = 0;                                    // not a marked target
  a[2].m_current.m_vPosition = {0.0f, 0.0f, 251.0f, 1.0f};  // 151 m off: outside 150 - 5 + 5
  // The order decides who is marked. The player and the first three units drop out, the next three
  // fill the limit, and the enemy comes fourth and goes without although it meets the same
  // conditions.
  world.objects = {&player, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &enemy};
  enemy.m_uLockMark = 0x8u;
  enemy.m_current.m_vPosition = {0.0f, 0.0f, 100.0f, 1.0f};
  // The marks are set at launch from the simulator's last impact, so its weapon type and point
  // must be in place before the spawn.
  arms.m_bombSim.m_nWeaponType = 16;
  arms.m_bombSim.m_vImpact = {0.0f, 0.0f, 100.0f, 1.0f};

  COrv7ArmsTemplate* p = Spawn(16, &player);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(world.marked.size(), 3u);
  EXPECT_EQ(world.marked[0], &a[3]);
  EXPECT_EQ(world.marked[1], &a[4]);
  EXPECT_EQ(world.marked[2], &a[5]);
  // Marked units are checked again at the impact, so one destroyed in between takes no damage. The
  // enemy stands at the same point but was never marked, so it gets no extra damage either.
  a[4].m_life.m_uFlags |= 0x1u;  // destroyed before the impact
  p->OnHit(nullptr, zylib::Vector4{0.0f, 0.0f, 100.0f, 1.0f}, 0, 0.0f, 1);
  EXPECT_EQ(a[3].nDamaged, 1);
  EXPECT_EQ(a[4].nDamaged, 0);
  EXPECT_EQ(a[5].nDamaged, 1);
  EXPECT_EQ(enemy.nDamaged, 0);

  // A target gone before the impact is skipped; in versus play nothing extra is dealt.
  objects.m_apObjects[a[5].m_nObjId] = nullptr;
  p->OnHit(nullptr, zylib::Vector4{0.0f, 0.0f, 100.0f, 1.0f}, 0, 0.0f, 1);
  EXPECT_EQ(a[3].nDamaged, 2);
  // Switches to versus play. The same impact now adds nothing and the count stays at 2.
  COrv7PlayMode::Set(false, false, true);
  p->OnHit(nullptr, zylib::Vector4{0.0f, 0.0f, 100.0f, 1.0f}, 0, 0.0f, 1);
  EXPECT_EQ(a[3].nDamaged, 2);

  // Fired by an NPC it marks nothing.
  world.marked.clear();
  ASSERT_NE(Spawn(16, &npc), nullptr);
  EXPECT_TRUE(world.marked.empty());
  // These units are locals of the test, so their slots are emptied before they go out of scope.
  for (Unit& u : a) objects.m_apObjects[u.m_nObjId] = nullptr;
}

TEST_F(ArmsOwnLogicTest, Ew1LeavesOneAreaHitOfType24InTheFrameItFinishes) {
  COrv7ArmsTemplate* p = Spawn(24, &player, &enemy);
  ASSERT_NE(p, nullptr);
  // The weapon has type 24 itself, so it is left out by pointer, and the name has to match as
  // well.
  auto areaHits = [&] {
    int32_t n = 0;
    for (int32_t i = 0; i < arms.m_pending.GetCount(); ++i) {
      const COrv7Arms* w = arms.m_pending.At(i);
      n += (w != p && w->m_nTypeId == 24 && std::string(w->GetName()) == "AreaHit") ? 1 : 0;
    }
    return n;
  };
  p->ApplyBehavior(0.1f);
  EXPECT_EQ(areaHits(), 0);
  // Ends the flight by hand instead of flying it out. The blast takes its position from this
  // state, so x 7 and z 9 must turn up in the area hit.
  Missile(p)->nFinished = 1;
  Missile(p)->current.m_vPosition = {7.0f, 8.0f, 9.0f, 1.0f};
  p->ApplyBehavior(0.1f);
  ASSERT_EQ(areaHits(), 1);
  const COrv7Arms* pHit = arms.m_pending.At(arms.m_pending.GetCount() - 1);
  EXPECT_EQ(pHit->GetOwner(), &player);
  EXPECT_EQ(pHit->m_current.m_vPosition.x, 7.0f);
  EXPECT_EQ(pHit->m_current.m_vPosition.z, 9.0f);
  // The weapon is still marked as finished here, so this call shows that the blast is left once
  // and not in every later frame.
  p->ApplyBehavior(0.1f);
  EXPECT_EQ(areaHits(), 1);
}

TEST_F(ArmsOwnLogicTest, ModelOverridesAndTheAreaHitsEffect) {
  // These are the registered class templates and not launched weapons, so nothing has to be
  // spawned to ask for a model.
  for (int32_t t : {25, 19, 26}) EXPECT_EQ(GetArmsTemplate(t)->GetModel(), nullptr) << t;
  for (uint32_t u = 0; u < 4; ++u) EXPECT_EQ(GetArmsTemplate(75)->CreateEffect(u, GetArmsTemplate(75)), -1);
}

TEST_F(ArmsOwnLogicTest, TunedExtrasStartAtTheirDefaults) {
  const SArmsBdmExtras b = GetArmsBdmExtras();
  EXPECT_EQ(b.fReleaseDistance, 1000.0f);
  // The value is not the total: with this default of 5, the dispenser test above sees six
  // bomblets.
  EXPECT_EQ(b.nDropCount, 5);
  EXPECT_EQ(b.fDropInterval, 0.3f);
  EXPECT_EQ(b.fSpreadAngle, 0.0f);
  const SArmsAdmmExtras a = GetArmsAdmmExtras();
  // With no tuned delay, the steering switch of type 25 depends on word 11 of its class record
  // alone.
  EXPECT_EQ(a.fDelay, 0.0f);
  EXPECT_EQ(a.fOffsetAngle, 0.0f);
  EXPECT_EQ(a.fSpreadAngle, 0.0f);
}

}  // namespace
