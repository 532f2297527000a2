/*
 * Flies bombs frame by frame against a fake world that records ground preparation, requests and
 * blasts, and checks guidance, contact and damage. SetUp registers the units and places a friendly
 * and an enemy directly below the release point; Launch fills a spawn record that names owner and
 * target by object id, and Step then runs one frame. Results are read from the weapon's state and
 * behavior, the fake's logs and each unit's damage list. The object manager, arms manager and play
 * mode are shared beyond the fixture, so TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "fakes/ArmsMissileWorldFake.h"
#include "fakes/ArmsTestWeapon.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsBehavior_Bomb.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;
using zylib::Vector4;

namespace {

constexpr float kArmsBombDt = 1.0f / 60.0f;

using Unit = ArmsTestUnit;
using Bomb = ArmsTestWeapon<COrv7ArmsBehavior_Bomb, SArmsBombState, COrv7Arms::kBomb>;
using BB = COrv7ArmsBehavior_Bomb;

class ArmsBombTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(&objects);
    COrv7PlayMode::Setup();
    player.bPlayer = true;
    for (Unit* u : {&player, &npc, &friendly, &enemy}) {
      ASSERT_GE(objects.AddObj(u), 0);
      u->m_nCategory = kObjCategoryAircraft;
      u->m_life.m_fHitPoints = 1000.0f;
    }
    objects.SetPlayer(&player);
    world.pPlayer = &player;
    player.m_nSide = npc.m_nSide = friendly.m_nSide = 1;
    enemy.m_nSide = 2;
    Place(&player, {0.0f, 500.0f, -500.0f, 1.0f});
    Place(&npc, {0.0f, 500.0f, -600.0f, 1.0f});
    // Friendly and enemy share the spot under the release point, 200 units below it. A test
    // chooses which of them can be struck by listing it in world.spheres.
    Place(&friendly, {0.0f, 0.0f, 0.0f, 1.0f});
    Place(&enemy, {0.0f, 0.0f, 0.0f, 1.0f});
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
  }
  void TearDown() override {
    arms.Shutdown();
    COrv7ArmsManager::SetInstance(nullptr);
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
  }
  static void Place(COrv7ObjBase* p, const Vector4& at) {
    p->m_current.m_mtxRotation.SetIdentity();
    p->m_current.m_vPosition = at;
    // Current and next pose are made equal, so a placed unit shows no movement across the frame.
    p->m_next = p->m_current;
  }
  void Launch(Bomb* w, COrv7ObjBase* pOwner, COrv7ObjBase* pTarget, const Vector4& launcherVelocity) {
    SArmsSpawnRecord r;
    r.rotation.SetIdentity();
    r.position = {0.0f, 200.0f, 0.0f, 1.0f};
    r.nSerial = 7;
    r.nType = w->m_nTypeId;
    // An id of -1 stands for no owner or no target.
    r.nOwnerId = pOwner ? pOwner->m_nObjId : -1;
    r.nTargetId = pTarget ? pTarget->m_nObjId : -1;
    r.launcherVelocity = launcherVelocity;
    w->m_uFlags |= COrv7Arms::kLiveShot;
    w->Launch(r);
  }
  void Step(COrv7ArmsTemplate* w, float dt = kArmsBombDt) {
    world.BeginFrame();
    if (!w->IsDone()) {
      w->CommitTransform();
      w->UpdateGuidance(dt);
    }
    // Move runs even for a finished weapon, while the other stages are skipped. IsDone is asked
    // again after Move and after Update, so a bomb that ends in one of them takes no later stage
    // in that frame.
    w->Move(dt);
    if (!w->IsDone()) w->Update(dt);
    if (!w->IsDone()) w->ApplyBehavior(dt);
  }

  COrv7ObjManager objects;
  Unit player, npc, friendly, enemy;
  COrv7ArmsManager arms;
  ArmsMissileWorldFake world;
};

TEST_F(ArmsBombTest, AGuidedBombReleasedAboveItsPointNeedsNoCorrection) {
  Bomb w(17);
  // The launcher velocity is straight down, so nothing carries the bomb sideways off the enemy
  // below. It is also kept above zero, because a launch at zero speed leaves along the forward
  // axis instead.
  Launch(&w, &npc, &enemy, {0.0f, -1.0f, 0.0f, 0.0f});
  ASSERT_EQ(w.state.view.nGuided, 1);
  for (int i = 0; i < 30; ++i) {
    Step(&w);
    EXPECT_FLOAT_EQ(w.behavior.m_afCorrection[0], 0.0f) << i;
    EXPECT_FLOAT_EQ(w.behavior.m_afCorrection[1], 0.0f) << i;
  }
  EXPECT_FLOAT_EQ(w.state.next.m_vPosition.x, 0.0f);
  EXPECT_FLOAT_EQ(w.state.next.m_vPosition.z, 0.0f);
}

TEST_F(ArmsBombTest, AGuidedBombOffItsPointSteersTowardIt) {
  Place(&enemy, {100.0f, 0.0f, 0.0f, 1.0f});
  Bomb w(17);
  Launch(&w, &npc, &enemy, {0.0f, -1.0f, 0.0f, 0.0f});
  Step(&w);
  EXPECT_GT(w.behavior.m_afCorrection[0], 0.0f);
  // The launch gave no sideways speed, so a positive x velocity after one frame can come only from
  // steering toward the enemy at x = 100.
  EXPECT_GT(w.state.view.velocity.x, 0.0f);
}

TEST_F(ArmsBombTest, AGuidedBombLevelWithItsPointTakesNoCorrectionAndStaysFinite) {
  // Level with the point and all but at rest vertically: the fall to it is shorter than a frame.
  Place(&enemy, {100.0f, 200.0f, 0.0f, 1.0f});
  Bomb w(17);
  // 1e-40 is nonzero but below the smallest normal float, so a quotient such as 100 / 1e-40 = 1e42
  // overflows to infinity. The x speed of 1 keeps the total launcher speed above zero.
  Launch(&w, &npc, &enemy, {1.0f, 1e-40f, 0.0f, 0.0f});
  ASSERT_EQ(w.state.view.nGuided, 1);
  Step(&w);
  EXPECT_EQ(w.behavior.m_afCorrection[0], 0.0f);
  for (int i = 0; i < 60 && !w.IsDone(); ++i) {
    Step(&w);
    ASSERT_TRUE(std::isfinite(w.state.next.m_vPosition.x) && std::isfinite(w.state.next.m_vPosition.z)) << i;
    ASSERT_TRUE(std::isfinite(w.state.view.velocity.x)) << i;
  }
}

TEST_F(ArmsBombTest, ABombCarriesTheTunedBombValueInItsAuxiliaryVector) {
  for (const int32_t nValue : {0, 3}) {
    // The tuned values are global. The checks in this loop are EXPECTs, which do not leave the
    // test, so the reset after the loop is reached even when one fails.
    GetArmsTunedValues().anInts[SArmsTunedValues::kBombValue] = nValue;
    Bomb w(15);
    Launch(&w, &npc, nullptr, {0.0f, -1.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(w.m_vCollisionSphere.w, static_cast<float>(nValue));
    EXPECT_FLOAT_EQ(w.m_vCollisionSphere.x, 0.0f);
  }
  ResetArmsTunedValues();
}

TEST_F(ArmsBombTest, EachFrameTheGroundAroundTheBombIsReadiedBeforeBothTests) {
  Bomb w(15);
  Launch(&w, &npc, nullptr, {0.0f, -1.0f, 0.0f, 0.0f});
  for (int i = 0; i < 3; ++i) {
    world.groundPrepares.clear();
    const size_t nRequests = world.requests.size();
    // The previous position has to be read before Step. Step commits the pose first, so the
    // current position afterwards is the end of the path flown since then.
    const Vector4 from = w.state.view.prevPos;
    Step(&w);
    ASSERT_EQ(world.groundPrepares.size(), 2u) << i;
    ASSERT_EQ(world.requests.size(), nRequests + 2) << i;
    const Vector4 at = w.state.current.m_vPosition;
    const float dx = at.x - from.x, dy = at.y - from.y, dz = at.z - from.z;
    for (const ArmsMissileWorldFake::GroundPrepare& g : world.groundPrepares) {
      EXPECT_FLOAT_EQ(g.position.y, at.y) << i;
      // The prepared radius is the length of that path plus a margin of 10: a bomb that moved 3
      // units asks for 13. Both preparations in the frame use the same height and radius.
      EXPECT_NEAR(g.fRadius, std::sqrt(dx * dx + dy * dy + dz * dz) + 10.0f, 1e-4f) << i;
    }
  }
}

TEST_F(ArmsBombTest, ZeroLauncherSpeedFallsAlongTheForwardAxisAtTheEjectionSpeed) {
  Bomb w(15);
  Launch(&w, &npc, nullptr, {0.0f, 0.0f, 0.0f, 0.0f});
  const SArmsBombView& b = w.state.view;
  EXPECT_FLOAT_EQ(b.velocity.x, 0.0f);
  EXPECT_FLOAT_EQ(b.velocity.y, 0.0f);
  // The launch rotation is the identity, so the forward axis is +z and the whole ejection speed
  // appears there.
  EXPECT_FLOAT_EQ(b.velocity.z, w.Param(BB::kEjectionSpeed));
  EXPECT_EQ(b.nGuided, 0);
}

TEST_F(ArmsBombTest, ARefusedFriendlyFirstContactEndsWithoutABlast) {
  world.spheres = {{&friendly, 10.0f}};
  Bomb w(15);
  Launch(&w, &npc, nullptr, {0.0f, -1.0f, 0.0f, 0.0f});
  w.SetParam(BB::kEjectionSpeed, 0.0f);
  int32_t nFrames = 0;
  // The cap of 3000 frames, 50 seconds, keeps a bomb that never ends from hanging the test.
  while (!w.IsDone() && nFrames < 3000) {
    Step(&w);
    ++nFrames;
  }
  // A refused contact stops at kExploded with the impact phase still -1, whereas the accepted hit
  // in the next test goes on to kDone with phase 1.
  EXPECT_EQ(w.state.view.nHitState, BB::kExploded);
  EXPECT_TRUE(world.blasts.empty());
  EXPECT_TRUE(friendly.damage.empty());
  EXPECT_EQ(w.behavior.m_nLastImpactPhase, -1);
}

TEST_F(ArmsBombTest, ADirectHitDamagesOnceAndExcludesTheStruckObjectFromItsBlast) {
  world.spheres = {{&enemy, 10.0f}};
  Bomb w(15);
  Launch(&w, &npc, nullptr, {0.0f, -1.0f, 0.0f, 0.0f});
  for (int i = 0; i < 3000 && !w.IsDone(); ++i) Step(&w);
  ASSERT_EQ(enemy.damage.size(), 1u);
  EXPECT_FLOAT_EQ(enemy.damage[0], w.Param(BB::kBlastDamage));
  ASSERT_EQ(world.blasts.size(), 1u);
  // The direct hit has already dealt the full blast damage to the enemy, so the blast must leave
  // it out or it would be charged twice.
  EXPECT_EQ(world.blasts[0].pExcluded, &enemy);
  EXPECT_FLOAT_EQ(world.blasts[0].fRadius, w.Param(BB::kBlastRadius));
  EXPECT_EQ(w.behavior.m_nLastImpactPhase, 1);
  EXPECT_EQ(w.state.view.nHitState, BB::kDone);
}

}  // namespace
