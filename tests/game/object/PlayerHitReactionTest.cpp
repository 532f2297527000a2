// What a hit and a detection do to the player's own aircraft and to other players' mirrors: the
// life component feeds the damage to their stagger components, and the player's online stealth
// is marked and stepped with the player.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "effector/EffectFrame.h"
#include "effector/EffectLibrary.h"
#include "fakes/ObjEffectBridgeFake.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraModifier.h"
#include "game/effect/Effect.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjDetectedBy.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/object/core/ObjManager.h"
#include "render/RenderPass.h"

using namespace ORV;

namespace {

// Springs, dampers, a half-second swing, impulses A and B for a hit at the top of the range 0..100.
constexpr SStaggerData kStagger = {10.0f, 10.0f, 1.0f, 1.0f, 0.5f, 0.2f, 0.1f, 100.0f, 0.0f};

class PlayerHitReactionTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(manager.get());
    manager->SetPlayer(&plane);
    plane.Reset();
    plane.m_life.m_fMaxHp = plane.m_life.m_fHitPoints = 1000.0f;
  }
  void TearDown() override {
    COrv7PlayMode::Set(true, true, false);
    manager->SetPlayer(nullptr);
    SetCurrentObjManager(nullptr);
  }
  static void Hit(COrv7ObjBase& o, uint32_t uKind, float fDamage) {
    SArmsImpactData i;
    i.Clear();
    i.uKind = uKind;
    i.fDamage = fDamage;
    o.OnDamage(&i, 0);
  }

  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  COrv7ObjPlayerPlane plane;
};

TEST_F(PlayerHitReactionTest, ADamagingHitSwingsThePlayersPlaneAndAnotherPlayersMirror) {
  COrv7ObjOtherPlayerPlane other;
  COrv7ObjOnlineAircraft npcMirror;
  for (COrv7ObjBase* o : {static_cast<COrv7ObjBase*>(&other), static_cast<COrv7ObjBase*>(&npcMirror)}) {
    o->m_life.m_fMaxHp = o->m_life.m_fHitPoints = 1000.0f;
  }
  plane.m_stagger.SetDefaultData(&kStagger);
  other.m_stagger.SetDefaultData(&kStagger);
  npcMirror.m_stagger.SetDefaultData(&kStagger);
  const struct {
    COrv7ObjBase* pObj;
    COrv7Obj_Stagger* pStagger;
    uint32_t uKind;
    uint32_t uState;
    bool bSwings;
  } cases[] = {
      {&plane, &plane.m_stagger, 0, 0, true},
      {&plane, &plane.m_stagger, 60, 0, true},
      {&plane, &plane.m_stagger, 1003, 0, false},  // the plane's own ground and collision damage
      {&plane, &plane.m_stagger, 1004, 0, false},
      {&plane, &plane.m_stagger, 0, COrv7ObjBase::kOnRadar, false},
      {&other, &other.m_stagger, 0, 0, true},
      {&npcMirror, &npcMirror.m_stagger, 0, 0, false},  // not another player's aircraft
  };
  for (const auto& c : cases) {
    c.pStagger->Reset();
    const uint32_t uKept = c.pObj->m_uState;
    c.pObj->m_uState |= c.uState;
    Hit(*c.pObj, c.uKind, 50.0f);
    c.pObj->m_uState = uKept;
    if (c.bSwings) {
      EXPECT_FLOAT_EQ(c.pStagger->m_fRemaining, kStagger.fDuration) << c.uKind;
      EXPECT_FLOAT_EQ(c.pStagger->m_fAngleA, 0.1f) << c.uKind;
      EXPECT_FLOAT_EQ(c.pStagger->m_fAngleB, 0.05f) << c.uKind;
    } else {
      EXPECT_EQ(c.pStagger->m_fRemaining, 0.0f) << c.uKind << " state " << c.uState;
      EXPECT_EQ(c.pStagger->m_fAngleA, 0.0f) << c.uKind;
    }
  }
}

TEST_F(PlayerHitReactionTest, ThePlayersStealthIsMarkedByADetectionAndFadesWithThePlayersStep) {
  EXPECT_EQ(plane.m_stealth.m_pOwner, &plane);
  COrv7ObjBase radar;
  plane.OnDetected(DetectedByValue(&radar), 0);
  EXPECT_NE(plane.m_stealth.m_uBits & COrv7Obj_OnlineStealth::kDetected, 0u);
  plane.Reset();
  EXPECT_EQ(plane.m_stealth.m_uBits & COrv7Obj_OnlineStealth::kDetected, 0u);

  // Online, with the plane's stealth at level 2 (attribute rate 100 x 0.02) and no member locking
  // it, the player is hidden and its visibility falls by the frame's time.
  COrv7PlayMode::Set(true, true, true);
  plane.m_engine.m_params.stealth = 100.0f;
  EXPECT_EQ(plane.GetStealth(), 2);
  plane.Activate();
  plane.Update(0.25f);
  EXPECT_FLOAT_EQ(plane.m_stealth.GetVisibility(), 0.75f);
  // A member whose target is the player finds it: the visibility comes back.
  COrv7ObjOtherPlayerPlane member;
  member.m_online.m_nMemberIndex = 1;
  member.m_uState |= COrv7ObjBase::kActive;
  manager->SetMemberSlot(&member);
  manager->RegisterObj(&plane, kObjIdAnyFree);
  member.SetTarget(&plane);
  ASSERT_EQ(member.GetTarget(), &plane);
  plane.Update(0.1f);
  EXPECT_NEAR(plane.m_stealth.GetVisibility(), 0.75f + 0.1f * 1.515f, 1e-5f);  // rises by 1.515 a second
  member.SetTarget(nullptr);
  manager->m_apMembers[1] = nullptr;
  manager->UnregisterObj(&plane, plane.m_nObjId);
}

// Downed by its own ground or collision damage (kind 1003, life flag 0x20) the plane crashes where
// it is: the crash step starts effect 3 on it. Shot down by a gun it takes the shot-down effect only.
TEST_F(PlayerHitReactionTest, APlaneDownedByItsOwnGroundDamageCrashesAtOnce) {
  CObjEffectBridgeFake bridge;
  SetObjEffectBridge(&bridge);
  for (const auto& c : {std::pair<uint32_t, bool>{1003, true}, std::pair<uint32_t, bool>{0, false}}) {
    plane.Reset();
    plane.m_life.m_fMaxHp = 100.0f;
    plane.m_life.m_fHitPoints = 5.0f;
    plane.PlaceAt(0.0f, 1000.0f, 0.0f, 0.0f);
    plane.Activate();
    bridge.Clear();
    Hit(plane, c.first, 50.0f);
    EXPECT_TRUE(plane.m_life.IsDead()) << c.first;
    EXPECT_EQ(bridge.Started(3), c.second) << c.first;
  }
  SetObjEffectBridge(nullptr);
}

// A destruction with cause bit 0x100000 starts the player effect's effect 89 and, for the player,
// the game director's game-over camera.
TEST_F(PlayerHitReactionTest, ADestructionOfCause100000PlaysTheGameOverCamera) {
  COrv7CameraGameDirector director;
  director.Initialize(1);
  director.SwitchCamera(0, 0, true);
  COrv7CameraGameDirector::SetInstance(&director);
  plane.m_life.m_fHitPoints = 5.0f;
  plane.PlaceAt(0.0f, 1000.0f, 0.0f, 0.0f);
  plane.Activate();
  ASSERT_EQ(director.GetModifier(3)->state, COrv7CameraModifier::kIdle);
  EXPECT_TRUE(plane.Destroy(0x100001u, 0.0f));
  EXPECT_EQ(director.GetModifier(3)->state, COrv7CameraModifier::kFadingIn);
  COrv7CameraGameDirector::SetInstance(nullptr);
}

// The player's spawn time is the mission clock at its reset (0 without a mission manager).
TEST_F(PlayerHitReactionTest, TheSpawnTimeIsTheMissionClockAtTheReset) {
  COrv7MissionManager mission;
  mission.m_fMissionTime = 42.5f;
  g_pMissionManager = &mission;
  plane.Reset();
  EXPECT_FLOAT_EQ(plane.m_fSpawnTime, 42.5f);
  g_pMissionManager = nullptr;
  plane.Reset();
  EXPECT_FLOAT_EQ(plane.m_fSpawnTime, 0.0f);
}

// The player's step moves the count its ForEachCounted calls gathered to the last step's count.
TEST_F(PlayerHitReactionTest, ThePlayersStepKeepsTheCountOfItsCountedCalls) {
  COrv7ObjBase other;
  for (int32_t n = 0; n < 3; ++n) EXPECT_EQ(plane.ForEachCounted(&other), n);
  plane.Activate();
  plane.Update(1.0f / 60.0f);
  EXPECT_EQ(plane.GetCountedLastStep(), 3);
  EXPECT_EQ(plane.ForEachCounted(&other), 0);
}

// The player's reset (a respawn) takes the damage frame off the screen: the player effect's reset
// clears the effect library's damage frame.
TEST_F(PlayerHitReactionTest, ThePlayersResetClearsTheDamageFrame) {
  COrv7RenderPass::Create();
  CEffect::Create();
  Effector::CDamageFrame& frame = *Effector::CLibrary::GetDamageFrame();
  std::vector<uint8_t> def(Effector::CDamageFrame::kDefinitionSize, 0);
  frame.SetSource(def.data());
  plane.Reset();
  EXPECT_EQ(frame.GetSource(), nullptr);
  frame.SetSource(nullptr);
  CEffect::Destroy();
  COrv7RenderPass::Destroy();
}

}  // namespace
