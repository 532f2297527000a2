// Weapon kinds built through the factory: state records in the pool's state blocks, the launch
// set-up of the kinds, the script setters and codes, and the behaviour base.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "fakes/ArmsSoundFake.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ArmsResource.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"

using namespace ORV;

namespace {

// Reads one 32-bit word of a parameter block as a float. The index counts words, not bytes.
float F(const void* p, int32_t nWord) { return ArmsWordFloat(static_cast<const uint32_t*>(p), nWord); }

// A plain object whose answers a test can switch. bInDfm and bHasDfm are independent, so a unit
// can report being in DFM while GetDfm still returns null.
class Unit : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return bPlayer; }
  bool IsOtherPlayer() const override { return bOther; }
  bool IsInDfm() override { return bInDfm; }
  COrv7Obj_Dfm* GetDfm() override { return bHasDfm ? &dfm : nullptr; }
  COrv7Obj_Dfm dfm;
  bool bPlayer = false, bOther = false, bInDfm = false, bHasDfm = false;
};

class ArmsKindTest : public ::testing::Test {
protected:
  // The order matters: the global tables are reset first, the object manager is made current
  // before units are added to it, and the arms manager is installed as the instance before Init
  // runs.
  void SetUp() override {
    ResetArmsParamAreas();
    ResetArmsTunedValues();
    SetCurrentObjManager(&objects);
    COrv7PlayMode::Setup();
    player.bPlayer = true;
    for (Unit* u : {&player, &npc, &npc2, &enemy}) ASSERT_GE(objects.AddObj(u), 0);
    objects.SetPlayer(&player);
    // One side holds the player and both NPCs, and the enemy stands alone on the other, so hits on
    // allies and on enemies can both be set up.
    enemy.m_nSide = 2;
    npc.m_nSide = npc2.m_nSide = player.m_nSide = 1;
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
  }
  // The weapons go first, while their owners still exist. The slots are then emptied by hand
  // because the units are members of this fixture and are destroyed before the object manager.
  void TearDown() override {
    arms.Shutdown();
    COrv7ArmsManager::SetInstance(nullptr);
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
    ResetArmsParamAreas();
  }
  // Goes the full way through the manager, launch set-up included, unlike the tests that call the
  // factory directly. The manager keeps the weapon; the caller only borrows the pointer and checks
  // it for null.
  COrv7ArmsTemplate* Spawn(int32_t nType, COrv7ObjBase* pOwner, COrv7ObjBase* pTarget = nullptr) {
    COrv7ArmsSpawnInfo s;
    s.InitFromObject(nType, pOwner, pTarget);
    return static_cast<COrv7ArmsTemplate*>(arms.SpawnArms(s));
  }
  // Gives the common head of the state record. Type 60 has no record and would yield null here.
  static SArmsBehaviorState* State(COrv7ArmsTemplate* p) {
    return static_cast<SArmsBehaviorState*>(p->GetBehaviorState());
  }

  COrv7ObjManager objects;
  Unit player, npc, npc2, enemy;
  COrv7ArmsManager arms;
};

TEST_F(ArmsKindTest, FactoryBuildsTheKindOfTheTypeInAPoolSlot) {
  struct Case {
    int32_t nType;
    const char* pszName;
  } kCases[] = {{75, "AreaHit"}, {74, "MG(ms14)"}, {30, "NPC_VLS"}, {0, "MG"}, {6, "MSL"}, {60, "NPC_TWISTER"}};
  for (const Case& c : kCases) {
    COrv7ArmsSpawnInfo s;
    s.InitFromObject(c.nType, &npc, nullptr);
    // The factory is called without SpawnArms, so the test must also undo the creation by itself
    // at the end of the loop.
    COrv7Arms* p = COrv7ArmsFactory_Sender(&arms).Create(s);
    ASSERT_NE(p, nullptr) << c.nType;
    EXPECT_STREQ(p->GetName(), c.pszName);
    EXPECT_EQ(p->m_nTypeId, c.nType);
    // The block has to be looked up while the weapon still exists, since it is needed again after
    // the destructor has run.
    SArmsBlock* pBlock = arms.GetBlockOf(p);
    ASSERT_NE(pBlock, nullptr);
    void* pState = static_cast<COrv7ArmsTemplate*>(p)->GetBehaviorState();
    // The state record lives in the memory of the pool block, not in an allocation of its own;
    // type 60 is the kind without one.
    EXPECT_EQ(pState, c.nType == 60 ? nullptr : pBlock->pParams) << c.nType;
    // The record must start on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pBlock->pParams) % 16, 0u);
    // Terminate ends the weapon's life in the game, the explicit destructor ends the object
    // without freeing memory, and FreeBlocks returns the slot. Freeing first would run the
    // destructor in memory that is already given back.
    p->Terminate();
    p->~COrv7Arms();
    arms.FreeBlocks(pBlock);
  }
  // Numbers without a kind, inside the range as well as beyond both ends, must give null rather
  // than some default weapon.
  for (int32_t nType : {20, 66, 67, 68, 69, 70, 73, 76, 1000, -1}) {
    COrv7ArmsSpawnInfo s;
    s.InitFromObject(nType, &npc, nullptr);
    EXPECT_EQ(COrv7ArmsFactory_Sender(&arms).Create(s), nullptr) << nType;
  }
  COrv7ArmsManager empty;  // no arena: every slot request fails
  COrv7ArmsSpawnInfo s;
  s.InitFromObject(75, &npc, nullptr);
  EXPECT_EQ(COrv7ArmsFactory_Sender(&empty).Create(s), nullptr);
}

TEST_F(ArmsKindTest, CreatesAndTerminatesRestoreTheLiveCount) {
  for (int32_t nType : {30, 43, 65}) {
    // The count belongs to the shared template of the type, so the test compares with the value
    // found here instead of assuming 0.
    const int32_t n0 = GetArmsTemplate(nType)->GetLiveCount();
    COrv7Arms* ap[3];
    SArmsBlock* apBlock[3];
    for (int i = 0; i < 3; ++i) {
      COrv7ArmsSpawnInfo s;
      s.InitFromObject(nType, &npc, nullptr);
      ap[i] = COrv7ArmsFactory_Sender(&arms).Create(s);
      ASSERT_NE(ap[i], nullptr);
      apBlock[i] = arms.GetBlockOf(ap[i]);
    }
    EXPECT_EQ(GetArmsTemplate(nType)->GetLiveCount(), n0 + 3);
    for (int i = 0; i < 3; ++i) {
      // Runs the same three steps as for a single weapon, and the count must come back to its
      // start: a Terminate that failed to count down would leave it up to three too high.
      ap[i]->Terminate();
      ap[i]->~COrv7Arms();
      arms.FreeBlocks(apBlock[i]);
    }
    EXPECT_EQ(GetArmsTemplate(nType)->GetLiveCount(), n0) << nType;
  }
}

TEST_F(ArmsKindTest, ScriptTypeCodes) {
  // Pairs of type and expected code. The last row holds types without a code, among them -1 and
  // 76, which must answer 0 instead of reading past a table.
  const int32_t kCodes[][2] = {{33, 1}, {34, 1}, {65, 1}, {31, 2}, {32, 2}, {64, 2}, {35, 3}, {36, 3},
                               {55, 4}, {63, 4}, {44, 5}, {61, 5}, {54, 6}, {56, 7}, {62, 8},
                               {0, 0}, {29, 0}, {60, 0}, {75, 0}, {-1, 0}, {76, 0}};
  for (const auto& c : kCodes) EXPECT_EQ(GetArmsScriptType(c[0]), c[1]) << c[0];
}

TEST_F(ArmsKindTest, TheOpenKindsNamesAndSetUpRules) {
  const struct {
    int32_t nType;
    const char* pszName;
    EArmsResetRule eRule;
  } kRows[] = {
      {0, "MG", EArmsResetRule::kBulletByDfm},        {6, "MSL", EArmsResetRule::kMissileByDfm},
      {7, "QAAM", EArmsResetRule::kPlainCopy},        {10, "SAAM", EArmsResetRule::kPlainCopy},
      {15, "UGB", EArmsResetRule::kBombByCategory},   {18, "RCL", EArmsResetRule::kPlainCopy},
      {22, "RCL(Heli)", EArmsResetRule::kPlainCopy},  {29, "NPC_MSL", EArmsResetRule::kNpcMissileMode},
      {31, "NPC_RPG", EArmsResetRule::kNpcMissile},   {32, "NPC_RPG(Gunner)", EArmsResetRule::kGunnerMissile},
      {33, "NPC_RIFLE", EArmsResetRule::kNpcRifle},   {34, "NPC_RIFLE(Gunner)", EArmsResetRule::kGunnerRifle},
      {38, "NPC_MSL(GR)", EArmsResetRule::kNpcMissile}, {40, "NPC_MSL(HELI)", EArmsResetRule::kNpcMissile},
      {43, "NPC_MSL(ASM)", EArmsResetRule::kNpcMissileAsm},
      {45, "NPC_TANKCANNON(HELI)", EArmsResetRule::kNpcGunGravity},
      {48, "NPC_SHIP_CANNON", EArmsResetRule::kPlainCopy}, {49, "NPC_TANKCANNON", EArmsResetRule::kNpcCannon},
      {54, "NPC_RCL(Gunner)", EArmsResetRule::kGunnerMissile}, {55, "NPC_SAM(Gunner)", EArmsResetRule::kGunnerSam},
      {56, "NPC_MORTAR(Gunner)", EArmsResetRule::kGunnerMortar}, {57, "NPC_RCL(Heli)", EArmsResetRule::kNpcRclHeli},
      {63, "NPC_SAM(Gunship)", EArmsResetRule::kGunnerMissile}, {64, "NPC_RPG(Gunship)", EArmsResetRule::kGunnerMissile},
      {65, "NPC_RIFLE(Gunship)", EArmsResetRule::kGunshipRifle},
  };
  for (const auto& r : kRows) {
    // Stops the test on a missing template, because the next line would read through the null
    // pointer.
    ASSERT_NE(GetArmsTemplate(r.nType), nullptr) << r.nType;
    EXPECT_STREQ(GetArmsTemplate(r.nType)->GetName(), r.pszName);
    EXPECT_EQ(GetArmsClassRow(r.nType)->eRule, r.eRule) << r.nType;
  }
  // Type 60 does have a template, but with class 0 and no parameters, which fits its missing state
  // record.
  EXPECT_EQ(GetArmsTemplate(60)->GetArmsClass(), 0);
  EXPECT_EQ(GetArmsTemplate(60)->GetParams(), nullptr);
  EXPECT_EQ(GetArmsParamArea(30)->eKind, EArmsBlockKind::kVlsMissile);
  EXPECT_EQ(GetArmsBlockWords(EArmsBlockKind::kVlsMissile), 35);
}

TEST_F(ArmsKindTest, StateRecordsStartWithTheirDefaults) {
  COrv7ArmsSpawnInfo s;
  s.InitFromObject(29, &npc, nullptr);
  // Create alone runs no launch set-up, so the records still hold the values they were built with.
  // The same spawn info is filled anew for each of the three weapons.
  COrv7Arms* pMissile = COrv7ArmsFactory_Sender(&arms).Create(s);
  s.InitFromObject(75, &npc, nullptr);
  COrv7Arms* pBlast = COrv7ArmsFactory_Sender(&arms).Create(s);
  s.InitFromObject(49, &npc, nullptr);
  COrv7Arms* pShell = COrv7ArmsFactory_Sender(&arms).Create(s);
  ASSERT_TRUE(pMissile && pBlast && pShell);
  auto* m = static_cast<SArmsMissileState*>(static_cast<COrv7ArmsTemplate*>(pMissile)->GetBehaviorState());
  const uint32_t* w = m->auParams;
  EXPECT_EQ(w[0], 0x00030400u) << "head bytes 0, 4, 3, 0";
  EXPECT_EQ(F(w, 2), 0.5235988f);
  EXPECT_EQ(F(w, 3), 0.2f);
  EXPECT_EQ(F(w, 4), 0.2f);
  // The weapon works on the parameter copy inside its own state record, so changing it does not
  // touch the shared area of the type.
  EXPECT_EQ(static_cast<COrv7ArmsTemplate*>(pMissile)->GetStateParams(), m->auParams);
  // Both seeds start at this fixed number; a weapon that goes through Spawn gets a seed made from
  // its shot serial instead.
  EXPECT_EQ(m->nSeed0, 10953);
  EXPECT_EQ(m->nSeed, 10953);
  EXPECT_EQ(m->current.m_vPosition.w, 1.0f);
  // A 0 here means that the next pose does not start as an identity rotation, so it must be
  // written before it is used.
  EXPECT_EQ(m->next.m_mtxRotation.row[0].x, 0.0f);
  // This is the largest finite float, so any real distance compares as nearer.
  EXPECT_EQ(m->view.fTargetDistance, 3.4028235e38f);
  EXPECT_EQ(m->view.fInterceptTime, 3.0f);
  EXPECT_EQ(m->view.fBoresightCos, -1.0f);
  EXPECT_EQ(m->view.fActivationTime, -1.0f);
  EXPECT_EQ(m->view.surfaceExtra.w, 10.0f);
  EXPECT_EQ(m->view.fVisualSlerpRate, 1.6f);
  auto* e = static_cast<SArmsExplosionState*>(static_cast<COrv7ArmsTemplate*>(pBlast)->GetBehaviorState());
  EXPECT_EQ(e->view.fEndTimer, 1.0f);
  // Word 13 is compared as raw bits: all of them are set, which would read as NaN if taken as a
  // float.
  EXPECT_EQ(e->auParams[13], 0xFFFFFFFFu);
  auto* c = static_cast<SArmsCannonState*>(static_cast<COrv7ArmsTemplate*>(pShell)->GetBehaviorState());
  EXPECT_EQ(c->view.fFlightTime, 3.0f);
  EXPECT_EQ(c->view.impactPoint.w, 1.0f);
  for (COrv7Arms* p : {pMissile, pBlast, pShell}) {
    SArmsBlock* b = arms.GetBlockOf(p);
    p->Terminate();
    p->~COrv7Arms();
    arms.FreeBlocks(b);
  }
}

TEST_F(ArmsKindTest, PlayerMissileTakesItsDfmRecordOnlyForTheLocalPlayerInDfm) {
  SArmsParamArea* pArea = GetArmsParamArea(6);
  // Each block gets its own number in word 6, so the value found in a launched weapon tells which
  // block was copied: 10 or 20 for the missile, 30 or 40 for the gun.
  SetArmsWordFloat(pArea->Block(0), 6, 10.0f);
  SetArmsWordFloat(pArea->Block(1), 6, 20.0f);
  SArmsParamArea* pGun = GetArmsParamArea(0);
  SetArmsWordFloat(pGun->Block(0), 6, 30.0f);
  SetArmsWordFloat(pGun->Block(1), 6, 40.0f);
  struct Case {
    Unit* pOwner;
    bool bInDfm;
    float fMissile, fGun;
  } kCases[] = {{&player, false, 10.0f, 30.0f}, {&player, true, 20.0f, 40.0f}, {&npc, true, 10.0f, 30.0f}};
  // Both conditions are needed. The player outside DFM gets 10 and 30, the player in DFM gets 20
  // and 40, and the NPC gets 10 and 30 although its DFM flag is set.
  for (const Case& c : kCases) {
    c.pOwner->bInDfm = c.bInDfm;
    COrv7ArmsTemplate* m = Spawn(6, c.pOwner);
    COrv7ArmsTemplate* g = Spawn(0, c.pOwner);
    ASSERT_TRUE(m && g);
    EXPECT_EQ(F(m->GetStateParams(), 6), c.fMissile);
    EXPECT_EQ(F(g->GetStateParams(), 6), c.fGun);
    // Whichever block was chosen, word 13 of the gun is set from the common drop value afterwards.
    EXPECT_EQ(F(g->GetStateParams(), 13), GetArmsDropValue());
    // Clears the flag so that it does not carry over into the next case.
    c.pOwner->bInDfm = false;
  }
}

TEST_F(ArmsKindTest, BombsFromAHelicopterTakeTheHelicopterRecord) {
  SArmsParamArea* pArea = GetArmsParamArea(15);
  SetArmsWordFloat(pArea->Block(0), 7, 111.0f);
  SetArmsWordFloat(pArea->Block(1), 7, 222.0f);
  // The category of the owner is read at launch. Category 4 leads to block 0 with 111, category 5
  // to block 1 with 222, and changing it later leaves the first bomb as it was.
  npc.m_nCategory = 4;
  COrv7ArmsTemplate* a = Spawn(15, &npc);
  npc.m_nCategory = 5;
  COrv7ArmsTemplate* b = Spawn(15, &npc);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(F(a->GetStateParams(), 7), 111.0f);
  EXPECT_EQ(F(b->GetStateParams(), 7), 222.0f);
}

TEST_F(ArmsKindTest, SaamKeepsTwoConeRecords) {
  const uint32_t* w = GetArmsParamArea(10)->auWords;
  // The two records lie one after the other, each of two words, so the second starts at
  // kSaamConeWord + 2.
  for (int32_t n : {kSaamConeWord, kSaamConeWord + 2}) {
    EXPECT_EQ(F(w, n), 0.08726646f);
    EXPECT_EQ(F(w, n + 1), 250.0f);
  }
}

TEST_F(ArmsKindTest, AsmMissileAtThePlayerInDfmAimsBehindAndAbove) {
  // The same shot is fired twice, once with the player out of DFM and once in it, so a difference
  // in the records comes from that flag.
  COrv7ArmsTemplate* calm = Spawn(43, &enemy, &player);
  player.bInDfm = true;
  COrv7ArmsTemplate* dfm = Spawn(43, &enemy, &player);
  // The flag can be cleared before the checks, because offset and parameters were settled when the
  // missile was launched.
  player.bInDfm = false;
  ASSERT_TRUE(calm && dfm);
  auto* s0 = static_cast<SArmsMissileState*>(calm->GetBehaviorState());
  auto* s1 = static_cast<SArmsMissileState*>(dfm->GetBehaviorState());
  EXPECT_EQ(s0->view.aimOffset.z, 0.0f);
  EXPECT_EQ(F(s0->auParams, 23), 0.0f);
  EXPECT_EQ(s1->view.aimOffset.x, 0.0f);
  // In DFM the missile aims 10 above and 200 behind the player and carries 0.2 in word 23; the
  // calm shot keeps 0 in both the z offset and that word.
  EXPECT_EQ(s1->view.aimOffset.y, 10.0f);
  EXPECT_EQ(s1->view.aimOffset.z, -200.0f);
  EXPECT_EQ(s1->view.aimOffset.w, 0.0f);
  EXPECT_EQ(F(s1->auParams, 23), 0.2f);
  EXPECT_EQ(F(s1->auParams, 24), 0.0f);
}

TEST_F(ArmsKindTest, RpgSettersReachTheNextGunnerRocket) {
  // Speeds are given in km/h and stored in m/s: 300 / 3.6 = 83.33 in word 6 and 800 / 3.6 = 222.22
  // in word 8. The power goes into word 18 unchanged.
  ASSERT_TRUE(SetRpgParameter(300.0f, 800.0f));
  ASSERT_TRUE(SetRPGPower(250.0f));
  // The setters change the shared block of the type, so they act on rockets launched afterwards.
  COrv7ArmsTemplate* p = Spawn(32, &npc);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(F(p->GetStateParams(), 6), 83.333336f);
  EXPECT_EQ(F(p->GetStateParams(), 8), 222.22223f);
  EXPECT_EQ(F(p->GetStateParams(), 18), 250.0f);
  const float kBad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()};
  for (float f : kBad) {
    EXPECT_FALSE(SetRpgParameter(f, 10.0f));
    // The bad number is second here, so both arguments have to be checked before either is
    // written; otherwise word 6 would now hold the converted 10.
    EXPECT_FALSE(SetRpgParameter(10.0f, f));
    EXPECT_FALSE(SetRPGPower(f));
  }
  // The refused calls must have left the shared block at the earlier good values.
  const uint32_t* w = GetArmsParamArea(32)->Block(0);
  EXPECT_EQ(F(w, 6), 83.333336f);
  EXPECT_EQ(F(w, 8), 222.22223f);
  EXPECT_EQ(F(w, 18), 250.0f);
  // Huge but finite numbers stay finite.
  EXPECT_TRUE(SetRpgParameter(3.4e38f, -3.4e38f));
  // 3.4e38 / 3.6 is about 9.4e37 and fits in a float, but a conversion that first multiplied by
  // 1000 would overflow to infinity.
  EXPECT_TRUE(std::isfinite(F(w, 6)) && std::isfinite(F(w, 8)));
}

TEST_F(ArmsKindTest, MissileFillLifetimeAndItsZeroGuards) {
  uint32_t w[kMissileBlockWords];
  FillArmsDefaultBlock(EArmsBlockKind::kMissile, w);
  SArmsWeaponRecord r;
  r.fRange = 3000.0f;
  // Dividing by the conversion factor here means that the function works with exactly 100, 600 and
  // 200 in m/s units.
  r.fLaunchSpeed = 100.0f / kKmhToMs;
  r.fSpeed = 600.0f / kKmhToMs;
  r.fAcceleration = 200.0f / kKmhToMs;
  DeriveNpcMissileParams(r, w);
  // Speeding up from 100 to 600 at 200 takes 2.5 s and covers 350 * 2.5 = 875. The remaining 2125
  // at 600 take 3.54 s, which gives 6.04 s in word 10.
  EXPECT_NEAR(F(w, 10), 6.0416667f, 1e-3f);
  // A zero top speed or acceleration keeps the lifetime; a zero entry acceleration keeps the word.
  struct Case {
    // Zero, negative and extremely small values are the ones that could turn a division into
    // infinity or NaN.
    float fSpeed, fAcceleration;
  } kCases[] = {{0.0f, 720.0f}, {2160.0f, 0.0f}, {2160.0f, -5.0f}, {1e-30f, 1e-30f}};
  for (const Case& c : kCases) {
    uint32_t v[kMissileBlockWords];
    FillArmsDefaultBlock(EArmsBlockKind::kMissile, v);
    // Word 8 is preset from the case, so the zero and negative accelerations start from a zero
    // word.
    SetArmsWordFloat(v, 8, c.fAcceleration > 0.0f ? 222.2222f : 0.0f);
    SArmsWeaponRecord e = r;
    e.fSpeed = c.fSpeed;
    e.fAcceleration = c.fAcceleration;
    DeriveNpcMissileParams(e, v);
    // A single infinite or NaN word would spread into the flight path, so the words from 6 up to
    // the one before last are checked.
    for (int32_t i = 6; i < kMissileBlockWords - 1; ++i) EXPECT_TRUE(std::isfinite(F(v, i))) << i;
    if (c.fSpeed == 0.0f || c.fAcceleration <= 0.0f) {
      // 3.0 is the default lifetime, which shows that the calculation was skipped. The row with
      // 1e-30 is held only to finite results.
      EXPECT_EQ(F(v, 10), 3.0f);
    }
  }
  // A bullet with zero or tiny speed keeps its range time and lifetime.
  for (float fSpeed : {0.0f, 1e-37f}) {
    uint32_t b[kBulletBlockWords];
    FillArmsDefaultBlock(EArmsBlockKind::kBullet, b);
    SArmsWeaponRecord e;
    e.fSpeed = fSpeed;
    // 3e38 divided by a speed near 3e-38 is far beyond the float range, so the tiny speed needs
    // the same guard as zero. The defaults 3 and 6 must survive.
    e.fRange = 3.0e38f;
    DeriveNpcBulletParams(e, b);
    EXPECT_EQ(F(b, 7), 3.0f);
    EXPECT_EQ(F(b, 8), 6.0f);
  }
}

TEST_F(ArmsKindTest, GunnerSamClearsItsFirstFlagAndTakesTheGunnerValues) {
  const SArmsGunnerValues gunner{0.3f, 77.0f, 1, 1};
  // The unit keeps a pointer to a local of this test, so it is set just for the launch and cleared
  // straight after it.
  npc.m_pGunnerValues = &gunner;
  COrv7ArmsTemplate* p = Spawn(55, &npc);
  npc.m_pGunnerValues = nullptr;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_uFlags & 0x80u, 0u);
  EXPECT_NE(p->m_uFlags & 0x200u, 0u);
  // The first two gunner values end up in words 27 and 18 of the weapon's own copy, in place of
  // what the type's block gave.
  EXPECT_EQ(F(p->GetStateParams(), 27), 0.3f);
  EXPECT_EQ(F(p->GetStateParams(), 18), 77.0f);
  EXPECT_EQ(F(p->GetStateParams(), 25), 0.0f);
}

TEST_F(ArmsKindTest, RifleWithExtraValueFliesWithoutHitTests) {
  // The last number, 5, is the extra value. It reaches word 9 as 5.0, while words 7 and 8 become 0
  // and the live-shot flag is cleared.
  static const SArmsWeaponRecord kRecord = {400.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 720.0f, 0.1f,
                                            1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 5};
  npc.m_pFlight = new COrv7Obj_Flight(&npc);
  npc.m_pFlight->m_pWeaponRecords = &kRecord;
  npc.m_pFlight->m_nWeaponRecords = 1;
  COrv7ArmsTemplate* p = Spawn(33, &npc);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_uFlags & COrv7Arms::kLiveShot, 0u);
  EXPECT_EQ(F(p->GetStateParams(), 7), 0.0f);
  EXPECT_EQ(F(p->GetStateParams(), 8), 0.0f);
  EXPECT_EQ(F(p->GetStateParams(), 9), 5.0f);
  // Takes the table away from the flight part again, so it does not outlast the shot it was made
  // for.
  npc.m_pFlight->m_pWeaponRecords = nullptr;
  npc.m_pFlight->m_nWeaponRecords = 0;
}

TEST_F(ArmsKindTest, DefaultLauncherOfEveryKind) {
  // The table is written out a second time here on purpose, so a change to the real mapping has to
  // be made in both places.
  auto expected = [](int32_t t) {
    switch (t) {
      case 0: case 1: case 3: case 21: case 74: return kGeneratorPlayerBullet;
      case 2: return kGeneratorGatlingGun;
      case 8: case 9: case 12: case 13: case 23: case 25: return kGeneratorXMA;
      case 15: case 16: case 17: return kGeneratorBomb;
      case 18: case 22: return kGeneratorRCL;
      case 58: case 59: case 72: return kGeneratorFlare;
      default: return kGeneratorOneshot;
    }
  };
  // The loop runs past the last valid type; numbers such as 76, which the factory refuses, must
  // fall back to the one-shot launcher.
  for (int32_t t = 0; t <= 80; ++t) EXPECT_EQ(GetGeneratorKindForType(t), expected(t)) << t;
}

TEST_F(ArmsKindTest, ModelChoiceOfTheKinds) {
  COrv7ArmsResource res;
  // These pointers are just distinct addresses used as markers. No actor lies behind them, so
  // nothing may read through them.
  COrv7Actor* pMissile = reinterpret_cast<COrv7Actor*>(&res.m_apDefaults[0]);  // compared only
  COrv7Actor* pTyped = reinterpret_cast<COrv7Actor*>(&res.m_apTypes[0]);
  res.m_apDefaults[0] = pMissile;
  // Types 29, 30 and 40 get a model of their own as well, so finding the default one for them
  // below proves that it wins. Types 38 and 43 have only the default.
  for (int32_t t : {6, 29, 30, 40, 74, 25, 19, 26}) res.m_apTypes[t] = pTyped;
  COrv7ArmsManager withModels(&res);
  COrv7ArmsManager::SetInstance(&withModels);
  for (int32_t t : {29, 30, 38, 40, 43}) EXPECT_EQ(GetArmsTemplate(t)->GetModel(), pMissile) << t;
  EXPECT_EQ(GetArmsTemplate(74)->GetModel(), pTyped);
  EXPECT_EQ(GetArmsTemplate(6)->GetModel(), pTyped) << "no owner: the type's model";
  // A model is present for these three types, yet the template must report none.
  for (int32_t t : {25, 19, 26}) EXPECT_EQ(GetArmsTemplate(t)->GetModel(), nullptr) << t;
  // The local manager is about to go out of scope, so the fixture's manager is made the instance
  // again before that.
  COrv7ArmsManager::SetInstance(&arms);
  // The markers are wiped before the resource object is destroyed, so that its clean-up finds no
  // false actor.
  for (COrv7Actor*& p : res.m_apDefaults) p = nullptr;
  for (COrv7Actor*& p : res.m_apTypes) p = nullptr;
}

// ---- behaviour base ----

TEST_F(ArmsKindTest, LaunchSeedsDifferForTwoShotsOfOneOwnerInAFrame) {
  COrv7ArmsTemplate* a = Spawn(29, &npc);
  COrv7ArmsTemplate* b = Spawn(29, &npc);
  ASSERT_TRUE(a && b);
  // Owner, type and frame are the same for both shots, so the serial number is what has to make
  // the seeds differ.
  EXPECT_NE(a->m_nShotSerial, b->m_nShotSerial);
  EXPECT_NE(State(a)->nSeed0, State(b)->nSeed0);
  // The seed depends on nothing but serial and owner, so it can be computed again from them.
  EXPECT_EQ(State(a)->nSeed0, MakeArmsSeed(a->m_nShotSerial, &npc));
  EXPECT_EQ(State(a)->nSeed, State(a)->nSeed0);
  EXPECT_EQ(State(a)->bAlive, 1);
  EXPECT_EQ(State(a)->nTypeId, 29);
  // The seed: three generator steps, each 15-bit output fed back; unsigned wrap-around.
  uint32_t u = 0xFFFFFFFFu;
  const int32_t n1 = StepArmsRandom(&u);
  // In 32 bits this wraps to 3191464396. Its upper half is 48697, and keeping 15 bits of that
  // gives the output 15929.
  EXPECT_EQ(u, 0xFFFFFFFFu * 1103515245u + 12345u);
  EXPECT_EQ(n1, static_cast<int32_t>((u >> 16) & 0x7FFF));
  // With the highest serial the arithmetic must wrap as unsigned, and the result still has to fit
  // in 15 bits.
  EXPECT_GE(MakeArmsSeed(0x7FFFFFFF, &npc), 0);
  EXPECT_LE(MakeArmsSeed(0x7FFFFFFF, &npc), 0x7FFF);
}

TEST_F(ArmsKindTest, AWeaponFarBelowOrTooOldIsFinished) {
  // The limits are a height of -500 and an age of 180 s. The rows lie just on either side of each,
  // and one fresh weapon at height 0 must stay.
  const struct {
    float fHeight, fAge;
    bool bFinished;
  } kCases[] = {{0.0f, 0.0f, false}, {-500.5f, 1.0f, true}, {-499.5f, 1.0f, false},
                {100.0f, 180.1f, true}, {100.0f, 179.9f, false}};
  for (const auto& c : kCases) {
    COrv7ArmsTemplate* p = Spawn(29, &npc);
    ASSERT_NE(p, nullptr);
    State(p)->current.m_vPosition.y = c.fHeight;
    // The missile's own lifetime is moved far beyond 180 s, because its normal end would otherwise
    // hide the one tested here.
    static_cast<SArmsMissileState*>(State(p))->view.fLifetime = 1000.0f;  // only the expiry ends it
    p->m_fAge = c.fAge;
    // Taken before the update, since the weapon may be gone afterwards while the block can still
    // be asked whether it is in use.
    SArmsBlock* pBlock = arms.GetBlockOf(p);
    // A time step of 0 keeps age and height at the values just set.
    arms.Update(0.0f);
    arms.LateUpdate(0.0f);
    EXPECT_EQ(pBlock->bUsed == 0, c.bFinished) << c.fHeight << " " << c.fAge;
    // A weapon that survived is removed by hand, so each case starts without leftovers.
    if (!c.bFinished) arms.RemoveArms(p, false);
  }
}

TEST_F(ArmsKindTest, FinishLeavesARecycledSoundSlotAlone) {
  // The recorder has to exist before the weapons are spawned, as it is what their launch sounds
  // end up in.
  fakes::RecordingArmsSounds sounds;
  COrv7ArmsTemplate* a = Spawn(29, &npc);
  COrv7ArmsTemplate* b = Spawn(29, &npc);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(sounds.sounds.size(), 2u);
  EXPECT_EQ(a->GetBehaviorBase()->GetSound(), &sounds.sounds[0]);
  // Stands for a sound slot that was given to someone else. The weapon still remembers the slot,
  // but GetSound must notice the change and return null.
  fakes::RecordingArmsSounds::Recycle(&sounds.sounds[1]);
  EXPECT_EQ(b->GetBehaviorBase()->GetSound(), nullptr);
  a->GetBehaviorBase()->Finish();
  b->GetBehaviorBase()->Finish();
  EXPECT_EQ(sounds.sounds[0].GetPhase(), kTaskFinished) << "its own sound ends";
  // Finish may end only a sound that still belongs to the weapon; ending the slot blindly would
  // cut off a stranger's sound.
  EXPECT_EQ(sounds.sounds[1].GetPhase(), kTaskStarting) << "the slot's new owner keeps playing";
  EXPECT_EQ(State(a)->bAlive, 0);
  EXPECT_EQ(a->GetBehaviorBase()->m_pSound, nullptr);
}

TEST_F(ArmsKindTest, PosesMoveBetweenStateAndWeapon) {
  COrv7ArmsTemplate* p = Spawn(29, &npc);
  ASSERT_NE(p, nullptr);
  State(p)->next.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  // The pose travels in two steps: ApplyBehavior copies the state's next pose to the weapon, and
  // CommitTransform then makes it current in both the weapon and the state.
  p->ApplyBehavior(0.1f);
  EXPECT_EQ(p->m_next.m_vPosition.z, 3.0f);
  p->CommitTransform();
  EXPECT_EQ(State(p)->current.m_vPosition.y, 2.0f);
  zylib::CZyLocator l;
  p->GetLocator(&l);
  EXPECT_EQ(l.m_vPosition.x, 1.0f);
  p->m_uFlags |= COrv7Arms::kLiveShot;
  p->m_fAge = 2.5f;
  // This goes the other way: live-shot flag, age and frame time are handed from the weapon to the
  // state before guidance uses them.
  p->UpdateGuidance(0.02f);
  EXPECT_EQ(State(p)->bHitTests, 1);
  EXPECT_EQ(State(p)->fAge, 2.5f);
  EXPECT_EQ(State(p)->fFrameTime, 0.02f);
}

TEST_F(ArmsKindTest, EffectDummyStandsInForTheWeapon) {
  COrv7ArmsTemplate* p = Spawn(29, &npc);
  ASSERT_NE(p, nullptr);
  // The w of 1 matters, because the dummy must return the same point with w = 0.
  State(p)->current.m_vPosition = {5.0f, 6.0f, 7.0f, 1.0f};
  COrv7ArmsBehavior::COrv7ArmsEffectDummyObj d;
  EXPECT_EQ(d.GetKind(), kObjKindArms);
  p->GetBehaviorBase()->MakeEffectDummy(&d);
  EXPECT_EQ(d.GetOwner(), &npc);
  EXPECT_EQ(d.GetTarget(), nullptr);
  EXPECT_EQ(d.GetArmsClass(), 1);
  EXPECT_EQ(d.m_nTypeId, 29);
  // Filled with 9 in advance, so a component that was never written can be told from a real
  // result.
  zylib::Vector4 v = {9.0f, 9.0f, 9.0f, 9.0f};
  // Index 3 gives the position of the weapon and index 2 the event vector, as long as the class is
  // the missile's 1.
  d.GetVectorValue(3, &v);
  EXPECT_EQ(v.x, 5.0f);
  EXPECT_EQ(v.w, 0.0f);
  d.m_vEvent = {0.0f, 1.0f, 0.0f, 0.0f};
  d.GetVectorValue(2, &v);
  EXPECT_EQ(v.y, 1.0f);
  d.SetArmsClass(5);
  v = {9.0f, 9.0f, 9.0f, 9.0f};
  d.GetVectorValue(2, &v);
  EXPECT_EQ(v.x, 9.0f) << "other classes leave the output alone";
}

TEST_F(ArmsKindTest, CanHitCases) {
  COrv7ObjPlayerPlane plane;
  plane.m_nSide = 1;
  Unit heli;
  // This unit is set up as a player helicopter by its kind and its DFM part; the default manoeuvre
  // state counts as idle.
  heli.m_nKind = kObjKindPlayerHeli;
  heli.m_nSide = 2;
  heli.bHasDfm = true;
  Unit dueller;
  dueller.m_nSide = 2;
  dueller.bHasDfm = true;
  dueller.dfm.m_uFlags = 0x40u;
  Unit ally;
  ally.m_nSide = 1;
  Unit allyMarked;
  allyMarked.m_nSide = 1;
  // The mark that lets the player hit an ally under versus rules.
  allyMarked.m_uState = 0x2u;
  enum Rules { kMission, kVersus };
  const struct Case {
    const char* pszName;
    int32_t nType;
    COrv7ObjBase* pOwner;
    COrv7ObjBase* pObj;
    Rules eRules;
    bool bStrict;
    bool bCanHit;
  } kCases[] = {
      {"nothing", 29, &npc, nullptr, kMission, false, true},
      {"enemy", 29, &npc, &enemy, kMission, false, true},
      {"ally of an NPC", 29, &npc, &ally, kMission, false, false},
      {"ally of the player", 29, &player, &ally, kMission, false, true},
      {"type 24 on an ally", 24, &npc, &ally, kMission, false, true},
      {"versus ally", 29, &player, &ally, kVersus, false, false},
      {"versus marked ally", 29, &player, &allyMarked, kVersus, false, true},
      {"DFM fire, bullet", 28, &plane, &ally, kMission, false, true},
      {"DFM fire, missile without target", 29, &plane, &ally, kMission, false, true},
      {"DFM fire, bomb", 15, &plane, &ally, kMission, false, false},
      {"DFM fire, rocket 57", 57, &plane, &ally, kMission, false, true},
      {"player heli, idle", 29, &npc, &heli, kMission, false, true},
      {"DFM duel, not strict", 29, &npc, &dueller, kMission, false, false},
      {"DFM duel, strict, owner without DFM", 29, &npc, &dueller, kMission, true, false},
  };
  // The plane counts as firing from DFM for the whole table, and the rows differ in weapon type:
  // 28, 29 and 57 may hit an ally then, the bomb 15 may not.
  plane.m_dfm.m_uFlags = 0x2u;
  for (const Case& c : kCases) {
    COrv7PlayMode::Set(c.eRules == kMission, true, false);
    // Each weapon is launched by the same NPC and given its real owner afterwards, so the set-up
    // cannot differ with the owner.
    COrv7ArmsTemplate* p = Spawn(c.nType, &npc);
    ASSERT_NE(p, nullptr) << c.pszName;
    p->m_pOwner = c.pOwner;
    // The team has to follow the owner, or an ally would be judged by the side of the NPC that
    // launched the shot.
    p->m_nTeam = c.pOwner->m_nSide;
    EXPECT_EQ(p->GetBehaviorBase()->CanHit(c.pObj, c.bStrict), c.bCanHit) << c.pszName;
  }
  // The rules are global and the table ended with whatever its last row set, so they are put back
  // first.
  COrv7PlayMode::Setup();
  // The same helicopter could be hit in the table while idle; a playing manoeuvre is the one thing
  // changed here, and it turns the answer to false.
  heli.dfm.m_maneuver.m_nState = ORV::COrv7Obj_MayaManeuver::kPlaying;
  COrv7ArmsTemplate* p = Spawn(29, &npc);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->GetBehaviorBase()->CanHit(&heli, false)) << "a manoeuvring player heli";
}

}  // namespace
