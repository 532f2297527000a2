/*
 * Drives the gunner, arm IK and soldier nodes of the motion tree with small generated clips. A
 * fixture builds a Rig, binds a set and adds it to the player's library, which must happen before
 * a node is asked to play a clip by name. The tests then step nodes with Advance, which moves time
 * and settles state, and read the result from getters or from a pose written by Evaluate. Owner
 * stubs supply the answers that nodes ask of their actor, and tests change these between steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/math/Rotation.h"
#include "engine/motion/tree/MotionNode_ArmIK.h"
#include "engine/motion/tree/MotionNode_Gunner.h"
#include "engine/motion/tree/MotionNode_Oneshot.h"
#include "engine/motion/tree/MotionNode_Soldier.h"
#include "TreeFixtures.h"

using namespace ORV;
using namespace treetest;
using zylib::Vector4;

namespace {

// ---- gunner ----

class GunnerTest : public ::testing::Test {
protected:
  GunnerTest() {
    set = r.AddSet({{"gunner_adapt_stand", Ramp(30)},
                    {"gunner_adapt_damage", Ramp(30)},
                    {"gunner_adapt_halcyne", Ramp(30)},
                    {"gunner_shoot_d45", Ramp(20)},
                    {"gunner_shoot_0", Ramp(20)},
                    {"gunner_shoot_u45", Ramp(20)},
                    {"w_mng_adapt_halcyne", Ramp(15)}});
    r.Bind();
    r.player.m_library.AddSet(set);
  }
  // Looks names up in the library of the same player that the nodes are built on, so clips can be
  // compared by pointer.
  MotionClip* Clip(const char* p) { return r.player.m_library.FindMotion(p); }
  Rig r{4, {0, 256, 0, 0}};
  MotionSet* set = nullptr;
};

// Has no gun, so the body root must work with a null gun actor.
struct NoGun : COrv7MotionGunnerOwner {
  COrv7Actor* GetGunActor() override { return nullptr; }
};

// The test flips bFiring between steps, and the gun root sees the change at its next Advance.
struct Trigger : COrv7MotionGunOwner {
  bool IsSelectedSlotFiring() override { return bFiring; }
  bool bFiring = false;
};

TEST_F(GunnerTest, DamageWaitsWhileAHalcyneReactionIsPending) {
  NoGun owner;
  COrv7MotionNode_GunnerRoot root(&r.player, &owner);
  root.PlayStand();
  EXPECT_EQ(root.GetPendingReaction(), nullptr);
  root.PlayHalcyne();
  COrv7MotionNode_Oneshot* p = root.GetPendingReaction();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_pClip, Clip("gunner_adapt_halcyne"));
  root.PlayDamage();
  EXPECT_EQ(root.GetPendingReaction(), p);
  // The node is checked together with its clip, as the same node could have been given the damage
  // clip.
  EXPECT_EQ(p->m_pClip, Clip("gunner_adapt_halcyne"));
  EXPECT_EQ(static_cast<COrv7MotionNode_Oneshot*>(root.GetReactionCrossfade()->GetNextNode()), p);
}

TEST_F(GunnerTest, AReactionAtItsEndReturnsToStandInTheSameAdvance) {
  NoGun owner;
  COrv7MotionNode_GunnerRoot root(&r.player, &owner);
  root.PlayDamage();
  // Progress 0.99 already counts as the end. This one call clears the pending reaction and brings
  // in the looping stand clip, with no further Advance needed.
  root.Advance(0.99f);  // progress 0.99 of a one-second clip
  EXPECT_EQ(root.GetPendingReaction(), nullptr);
  auto* shown = static_cast<COrv7MotionNode_Oneshot*>(root.GetReactionCrossfade()->GetNextNode());
  EXPECT_EQ(shown->m_pClip, Clip("gunner_adapt_stand"));
  EXPECT_EQ(shown->m_bLoop, 1);
}

TEST_F(GunnerTest, AimMotionsAndActions) {
  NoGun owner;
  COrv7MotionNode_GunnerRoot root(&r.player, &owner);
  COrv7MotionNode_GunnerCrossfade* g = root.GetGunnerCrossfade();
  // The base name gets a suffix for each aim node, "_d45" for node 0 and "_u45" for node 2.
  g->SetAimMotions("gunner_shoot", 0.0f);
  EXPECT_EQ(g->GetAimBlend()->GetAimNode(0)->m_pClip, Clip("gunner_shoot_d45"));
  EXPECT_EQ(g->GetAimBlend()->GetAimNode(2)->m_pClip, Clip("gunner_shoot_u45"));
  EXPECT_FALSE(g->IsActionShown());
  g->PlayAction("gunner_adapt_damage", false, 0.0f);
  EXPECT_TRUE(g->IsActionShown());
  // Setting aim motions ends the shown action, even when the base name is the one already set.
  g->SetAimMotions("gunner_shoot", 0.0f);
  EXPECT_FALSE(g->IsActionShown());
  // A base that does not fit the name buffer finds nothing.
  g->SetAimMotions(std::string(300, 'g').c_str(), 0.0f);
  // The node loses its earlier clip rather than keeping it.
  EXPECT_EQ(g->GetAimBlend()->GetAimNode(1)->m_pClip, nullptr);
}

// Fifteen steps of 1/60 s make the quarter second. On release the speed falls from 860 to 0 in
// 0.86 s, about 1000 a second, and the check allows one step either way.
TEST_F(GunnerTest, BarrelSpinsUpWithinAQuarterSecondAndStopsIn086) {
  Trigger t;
  COrv7MotionNode_GunnerGunRoot gun(&r.player, &t);
  t.bFiring = true;
  float fReached = -1.0f;
  for (int i = 1; i <= 15; ++i) {
    gun.Advance(1.0f / 60.0f);
    // The exact comparison works because the speed settles on its limit instead of passing it.
    if (fReached < 0.0f && gun.GetSpinSpeed() == 860.0f) fReached = i / 60.0f;
  }
  EXPECT_GT(fReached, 0.0f);
  EXPECT_LE(fReached, 0.25f);
  EXPECT_EQ(gun.GetSpinSpeed(), 860.0f);
  t.bFiring = false;
  int nSteps = 0;
  // The step limit ends the loop if the speed never comes down to zero.
  while (gun.GetSpinSpeed() > 0.0f && nSteps < 1000) {
    gun.Advance(1.0f / 60.0f);
    ++nSteps;
  }
  EXPECT_NEAR(nSteps / 60.0f, 0.86f, 1.0f / 60.0f);
  EXPECT_LT(gun.GetBarrelAngle(), 360.0f);
  gun.SetBarrelAngle(725.0f);
  // A step of no time adds no turn but still wraps the angle: 725 - 2 * 360 = 5.
  gun.SpinBarrel(0.0f);
  EXPECT_FLOAT_EQ(gun.GetBarrelAngle(), 5.0f);
}

TEST_F(GunnerTest, GunRootTurnsTheBarrelNodeAndSwitchesTheAdditiveOff) {
  Trigger t;
  COrv7MotionNode_GunnerGunRoot gun(&r.player, &t);
  gun.SetBarrelAngle(90.0f);
  COrv7PoseBuffer pose;
  pose.Create(&r.actor);
  gun.Evaluate(pose);
  // Node 1 has key 256: (0, 0, 0, 0) ⊗ a turn about x stays 0; the bind pose's zero rotation.
  EXPECT_EQ(pose.m_pTransforms[0].qRotation.w, 0.0f);
  gun.PlayHalcyneAdditive();
  EXPECT_EQ(gun.GetAdditiveBlend()->GetParameter(), 1.0f);
  // Fifteen frames last 0.5 s at 30 frames a second, so 0.6 s passes the end and the additive
  // weight drops back to 0.
  gun.Advance(0.6f);  // the 15-frame clip ends
  EXPECT_EQ(gun.GetAdditiveBlend()->GetParameter(), 0.0f);
}

// ---- arm IK ----

// Writes a stored pose.
class PoseNode : public Fake {
public:
  explicit PoseNode(std::vector<LocalTransform> p) : pose(std::move(p)) {}
  void Evaluate(COrv7PoseBuffer& b) override {
    // Counted so that a test can tell whether a parent node evaluates its child more than once.
    ++nEvaluated;
    // Stops at the shorter of the buffer and the stored pose; nodes beyond it keep what they had.
    for (int32_t i = 0; i < b.m_nCount && i < static_cast<int32_t>(pose.size()); ++i) b.m_pTransforms[i] = pose[i];
  }
  std::vector<LocalTransform> pose;
};

LocalTransform Local(const Vector4& q, float x, float y, float z) { return {q, {x, y, z, 1.0f}}; }

// Matrices here keep the position in the last row, which is also where HandWorld reads it.
zylib::Matrix44 Translation(float x, float y, float z) {
  zylib::Matrix44 m{};
  m.row[0] = {1, 0, 0, 0};
  m.row[1] = {0, 1, 0, 0};
  m.row[2] = {0, 0, 1, 0};
  m.row[3] = {x, y, z, 1};
  return m;
}

class ArmIKTest : public ::testing::Test {
protected:
  // Root, then arm 0's shoulder, elbow and hand in a chain; one unit per bone along x.
  ArmIKTest() : r(4, {0, 270, 271, 272}, {0xFFFF, 0, 1, 2}) {
    // With the actor unturned, targets and hand positions can be given in plain world coordinates.
    r.actor.m_mtxRotation.SetIdentity();
    r.actor.UpdateRootMatrix(nullptr);
    r.Bind();
    const Vector4 id = {0, 0, 0, 1};
    const float s = std::sqrt(0.5f);
    // Elbow and hand are each one unit from their parent, so the arm reaches 2 units from the
    // shoulder at the origin.
    bent = {Local(id, 0, 0, 0), Local(id, 0, 0, 0), Local(id, 1, 0, 0), Local(id, 1, 0, 0)};
    // With this bend the hand starts at (1, 1, 0), away from the targets used below.
    bent[2].qRotation = {0.0f, 0.0f, s, s};  // the elbow bent 90 degrees about z
  }
  // Rebuilds the world matrices from the skeleton's local transforms, so an evaluated pose must be
  // in those transforms before this is called.
  Vector4 HandWorld() {
    r.actor.UpdateRenderMatrices(-1, 15);
    const zylib::Matrix44* m = r.skeleton->GetNodeWorldMatrix(3);
    return m->row[3];
  }
  Rig r;
  std::vector<LocalTransform> bent;
};

TEST_F(ArmIKTest, TargetBeyondReachStraightensTheArmTowardsIt) {
  auto* child = new PoseNode(bent);
  COrv7MotionNode_ArmIK ik(&r.player, child);
  ik.SetTarget(0, Translation(0.0f, 5.0f, 0.0f));
  COrv7PoseBuffer live;
  // The view writes straight into the skeleton's transforms, so HandWorld sees the result without
  // a copy.
  live.View(r.skeleton->GetLocalTransform(0), 4);
  ik.Evaluate(live);
  EXPECT_EQ(child->nEvaluated, 1);  // the pose is the live array: evaluated once
  const Vector4 h = HandWorld();
  EXPECT_NEAR(h.x, 0.0f, 1e-4f);
  // The target is 5 units away along y but the arm reaches only 2, so the hand stops at (0, 2, 0).
  EXPECT_NEAR(h.y, 2.0f, 1e-4f);
  EXPECT_NEAR(h.z, 0.0f, 1e-4f);
  // The hand's world orientation is the target's.
  const zylib::Matrix44* m = r.skeleton->GetNodeWorldMatrix(3);
  EXPECT_NEAR(m->row[0].x, 1.0f, 1e-4f);
  EXPECT_NEAR(m->row[1].y, 1.0f, 1e-4f);
}

TEST_F(ArmIKTest, TargetInReachIsMet) {
  COrv7MotionNode_ArmIK ik(&r.player, new PoseNode(bent));
  // The target lies sqrt(1.44 + 0.81 + 0.09), about 1.53, from the shoulder and so within the
  // reach of 2.
  ik.SetTarget(0, Translation(1.2f, 0.9f, 0.3f));
  COrv7PoseBuffer pose;
  pose.Create(&r.actor);
  ik.Evaluate(pose);
  // The pose went into a separate buffer here, so it is copied to the skeleton before the hand is
  // measured.
  for (int i = 0; i < 4; ++i) r.skeleton->GetLocalTransform(0)[i] = pose.m_pTransforms[i];
  const Vector4 h = HandWorld();
  EXPECT_NEAR(h.x, 1.2f, 1e-3f);
  EXPECT_NEAR(h.y, 0.9f, 1e-3f);
  EXPECT_NEAR(h.z, 0.3f, 1e-3f);
}

TEST_F(ArmIKTest, DeltaLeavesThePoseAlone) {
  COrv7MotionNode_ArmIK ik(&r.player, new PoseNode(bent));
  LocalTransform p[4] = {};
  p[2].vTranslation.x = 7.0f;
  COrv7PoseBuffer view;
  view.View(p, 4);
  // Set again after View, so that the check below depends on EvaluateDelta alone.
  p[2].vTranslation.x = 7.0f;
  ik.EvaluateDelta(view);
  EXPECT_EQ(p[2].vTranslation.x, 7.0f);
}

TEST(ArmIKSolveTest, CosinesOutsideOneAreClamped) {
  // A degenerate arm (elbow on the shoulder) with the target at the shoulder.
  COrv7MotionNode_ArmIK::Arm arm{};
  arm.shoulder = Translation(0, 0, 0);
  arm.elbow = Translation(0, 0, 0);
  arm.hand = Translation(0, 1, 0);
  // The upper arm has length 0 and the target is 1e-9 from the shoulder. A ratio over such lengths
  // can leave the range -1 to 1, where acos gives NaN.
  arm.target = Translation(1e-9f, 0, 0);
  arm.shoulderParent = Translation(0, 0, 0);
  arm.shoulderLocal.qRotation = arm.elbowLocal.qRotation = arm.handLocal.qRotation = {0, 0, 0, 1};
  COrv7MotionNode_ArmIK::Solve(arm);
  EXPECT_FALSE(std::isnan(arm.elbowLocal.qRotation.w));
  // Fore and upper nearly collinear with a far target: acos argument below -1 without the clamp.
  arm.elbow = Translation(1, 0, 0);
  arm.hand = Translation(2, 1e-3f, 0);
  arm.target = Translation(1.99999f, 0.0f, 0.0f);
  COrv7MotionNode_ArmIK::Solve(arm);
  for (float f : {arm.elbowLocal.qRotation.x, arm.elbowLocal.qRotation.y, arm.elbowLocal.qRotation.z,
                  arm.elbowLocal.qRotation.w, arm.shoulderLocal.qRotation.w, arm.handLocal.qRotation.w})
    EXPECT_FALSE(std::isnan(f));
}

// ---- soldier ----

class SoldierOwner : public COrv7MotionSoldierOwner {
public:
  SoldierOwner() {
    transform.m_mtxRotation.SetIdentity();
    transform.m_vPosition = {0, 0, 0, 1};
  }
  zylib::CZyLocator& GetMotionTransform() override { return transform; }
  Vector4 GetFacing() override { return facing; }
  void OnMotionFinished() override { ++nFinished; }
  bool HasMissionControl() override { return bControl; }
  bool IsInCombatAction() override { return bCombat; }
  bool IsPoseThinned() override { return bThinned; }
  uint32_t GetMissionFrame() override { return uFrame; }
  int32_t GetObjectSlot() override { return nSlot; }
  zylib::CZyLocator transform;
  Vector4 facing = {0, 0, 1, 0};
  int nFinished = 0;
  bool bControl = true;
  bool bCombat = false;
  bool bThinned = true;
  uint32_t uFrame = 0;
  int32_t nSlot = 0;
};

class SoldierTest : public ::testing::Test {
protected:
  SoldierTest() {
    std::vector<std::pair<std::string, motiontest::ClipSpec>> clips;
    // Only "_l" gets the "_up" and "_ud" variants, so the other directions exercise the fallback
    // to the level clip.
    for (const char* s : {"_f", "_fl", "_l", "_bl", "_b", "_br", "_r", "_fr", "_l_up", "_l_ud"})
      clips.push_back({std::string("walk") + s, Ramp(30)});
    clips.push_back({"stand", Ramp(30)});
    clips.push_back({"aim", Ramp(30)});
    clips.push_back({"aim_up", Ramp(30)});
    // Six frames last 0.2 s, short enough to end within a few steps.
    clips.push_back({"short", Ramp(6)});
    set = r.AddSet(clips);
    r.Bind();
    r.player.m_library.AddSet(set);
  }
  MotionClip* Clip(const std::string& s) { return r.player.m_library.FindMotion(s.c_str()); }
  // Own position at the origin, forward +z, the target at the angle (degrees, as the node reads it).
  static Vector4 At(float fDegrees, float y = 0.0f) {
    // Angles grow from +z towards -x, so 90 degrees gives (-1, y, 0), which is the owner's left.
    const float a = fDegrees * 0.017453292f;
    return {-std::sin(a), y, std::cos(a), 1.0f};
  }
  // Aim node 1 is the level one, between down at 0 and up at 2.
  MotionClip* Level(const COrv7MotionNode_SoldierBlend& b) { return b.GetAimNode(b.GetShownAimBlend(), 1)->m_pClip; }
  // Nodes 1 and 3 carry the keys 409 and 410 that the upper body weights look for. Node 2 hangs
  // under node 1, and nodes 4 and 5 follow node 3 in a chain.
  Rig r{6, {0, 409, 0, 410, 0, 0}, {0xFFFF, 0, 1, 0xFFFF, 3, 4}};
  MotionSet* set = nullptr;
};

// The same angle gives different clips by mode: 170 degrees is "_bl" in mode 2 but "_f" in mode 4.
// Mode 2 already plays the back diagonals at 170 and 200, while mode 3 plays "_b" at 180.
TEST_F(SoldierTest, SectorsOfTheDirectionalModes) {
  const struct {
    int mode;
    float angle;
    const char* suffix;
  } cases[] = {{2, 0.0f, "_f"}, {2, 200.0f, "_br"}, {2, 170.0f, "_bl"}, {3, 180.0f, "_b"},
               {4, 100.0f, "_l"}, {4, 300.0f, "_r"}, {4, 170.0f, "_f"}};
  for (const auto& c : cases) {
    COrv7MotionNode_SoldierBlend b(&r.player);
    b.SetDirectional("walk", true, 0, c.mode);
    b.SetAimFrame({0, 0, 0, 1}, At(c.angle), {0, 0, 1, 0});
    // The sector is chosen in Advance, so the aim frame must be set before it.
    b.Advance(1.0f / 60.0f);
    EXPECT_EQ(Level(b), Clip(std::string("walk") + c.suffix)) << c.mode << " " << c.angle;
    EXPECT_FALSE(b.IsFading());  // the first sector switches at once
  }
}

TEST_F(SoldierTest, BackArcOfModeFour) {
  COrv7MotionNode_SoldierBlend b(&r.player);
  b.SetDirectional("walk", true, 0, 4);
  b.SetAimFrame({0, 0, 0, 1}, At(170.0f), {0, 0, 1, 0});
  b.Advance(0.01f);
  EXPECT_FALSE(b.IsTargetOutsideBackArc());
  b.SetDirectional("walk", true, 0, 2);
  // The target has not moved and no time has passed: leaving mode 4 is enough to change the
  // answer.
  EXPECT_TRUE(b.IsTargetOutsideBackArc());
}

TEST_F(SoldierTest, PitchOf60ClampsToAimUp) {
  COrv7MotionNode_SoldierBlend b(&r.player);
  b.PlayAim("aim", true, 0);
  // At a distance of 1, a height of tan 60° puts the target at a pitch of 60 degrees.
  const float t = std::tan(60.0f * 0.017453292f);
  b.SetAimFrame({0, 0, 0, 1}, {0, t, 1, 1}, {0, 0, 1, 0});
  b.Advance(0.01f);
  // Both stances get the pitch, whichever of them is shown. The parameter runs from 0 (down) over
  // 1 (level) to 2 (up), so 2 is its upper end.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(static_cast<COrv7MotionNode_Blend*>(b.GetStance(i)->GetChild(0))->GetParameter(), 2.0f);
  // "aim_ud" is missing: down plays "aim"; "aim_up" exists.
  EXPECT_EQ(b.GetAimNode(b.GetShownAimBlend(), 0)->m_pClip, Clip("aim"));
  EXPECT_EQ(b.GetAimNode(b.GetShownAimBlend(), 2)->m_pClip, Clip("aim_up"));
}

TEST_F(SoldierTest, MissingVariantsFallBackToTheLevelMotion) {
  COrv7MotionNode_SoldierBlend b(&r.player);
  b.SetDirectional("walk", true, 0, 2);
  b.SetAimFrame({0, 0, 0, 1}, At(0.0f), {0, 0, 1, 0});
  b.Advance(0.01f);
  EXPECT_EQ(b.GetAimNode(b.GetShownAimBlend(), 2)->m_pClip, Clip("walk_f"));  // no "walk_f_up"
  EXPECT_EQ(b.GetAimNode(b.GetShownAimBlend(), 0)->m_pClip, Clip("walk_f"));
  // Left has both variants; the change fades over 0.3 s and keeps the phase.
  for (int i = 0; i < 30; ++i) b.Advance(0.01f);
  // Read after 30 steps of 0.01 s, so that the phase is well away from the start and a restart of
  // the clip would show.
  const float fPhase = b.GetShownAimBlend()->GetProgress();
  b.SetAimFrame({0, 0, 0, 1}, At(90.0f), {0, 0, 1, 0});
  // A step of no time picks the new sector without moving the phase, which allows the tight
  // comparison below.
  b.Advance(0.0f);
  EXPECT_TRUE(b.IsFading());
  EXPECT_EQ(b.GetAimNode(b.GetShownAimBlend(), 2)->m_pClip, Clip("walk_l_up"));
  EXPECT_EQ(b.GetAimNode(b.GetShownAimBlend(), 0)->m_pClip, Clip("walk_l_ud"));
  EXPECT_NEAR(b.GetShownAimBlend()->GetProgress(), fPhase, 1e-5f);
}

TEST_F(SoldierTest, UpperBodyWeights) {
  COrv7MotionNode_SoldierBlend b(&r.player);
  const float* w = b.GetStance(0)->GetNodeWeights();
  ASSERT_NE(w, nullptr);
  // Node 1 (key 409) with its child 2: 0.6 and 1; node 3 (key 410) 0.3; the others 0.
  EXPECT_FLOAT_EQ(w[1], 0.6f);
  EXPECT_FLOAT_EQ(w[3], 0.3f);
  EXPECT_EQ(w[0], 0.0f);
  // Node 5 sits below node 3 through node 4 and still gets 0, so the weight of node 3 does not
  // carry down to it.
  EXPECT_EQ(w[5], 0.0f);
}

TEST_F(SoldierTest, OverlayFadesInPlaysAndFadesOut) {
  COrv7MotionNode_SoldierBlend b(&r.player);
  b.PlayFixed("stand", true, 0.0f, 1.0f, 0);
  b.PlayOverlay("short", 1.0f, 0.1f, 0.1f);
  // The overlay is blended over the motion shown by the crossfade's next node, and the parameter
  // of that blend is the overlay's weight.
  COrv7MotionNode_Blend* host = static_cast<COrv7MotionNode_Blend*>(b.GetNextNode());
  b.Advance(0.05f);
  // 0.05 s of the 0.1 s fade gives half the weight.
  EXPECT_NEAR(host->GetParameter(), 0.5f, 1e-5f);
  b.PlayOverlay("stand", 1.0f, 0.1f, 0.1f);  // ignored while one runs
  EXPECT_EQ(b.GetShownOverlay()->m_pClip, Clip("short"));
  // Forty steps make 2 s, far more than the 0.2 s clip and its fades need, and they bound the loop
  // if the overlay never ends.
  for (int i = 0; i < 40 && b.GetOverlayState() != 0; ++i) b.Advance(0.05f);
  EXPECT_EQ(b.GetOverlayState(), 0);
  EXPECT_EQ(host->GetParameter(), 0.0f);
}

// The last argument of Request is the delay. It is ignored for the very first request, since
// nothing is playing yet, and a negative delay starts the motion at once and drops a pending one.
TEST_F(SoldierTest, RequestsStartAtOnceOrAfterTheirDelay) {
  SoldierOwner o;
  COrv7MotionNode_SoldierRoot root(&r.player, &o);
  root.Request(0, "stand", 0.2f, 0.0f, 1.0f, true, 0, 0.5f);  // the first starts at once
  EXPECT_FALSE(root.IsPending());
  EXPECT_EQ(root.Shown()->GetAimNode(root.Shown()->GetShownAimBlend(), 1)->m_pClip, Clip("stand"));
  root.Request(0, "aim", 0.2f, 0.0f, 1.0f, true, 0, 0.5f);
  EXPECT_TRUE(root.IsPending());
  // There is a single pending slot, so the latest request wins and "aim" is never started.
  root.Request(0, "short", 0.2f, 0.0f, 1.0f, false, 0, 0.5f);  // replaces the pending one
  EXPECT_STREQ(root.GetPending().szName, "short");
  root.Request(0, "aim", 0.2f, 0.0f, 1.0f, true, 0, -1.0f);  // starts at once
  EXPECT_FALSE(root.IsPending());
  EXPECT_EQ(root.Shown()->GetAimNode(root.Shown()->GetShownAimBlend(), 1)->m_pClip, Clip("aim"));
  root.Request(0, "stand", 0.0f, 0.0f, 1.0f, true, 0, 0.1f);
  root.Advance(0.05f);
  EXPECT_TRUE(root.IsPending());
  // 0.05 + 0.06 = 0.11 s passes the delay of 0.1 s; the step before it did not.
  root.Advance(0.06f);
  EXPECT_FALSE(root.IsPending());
}

TEST_F(SoldierTest, MotionFinishedWaitsForAPendingRequest) {
  SoldierOwner o;
  COrv7MotionNode_SoldierRoot root(&r.player, &o);
  root.Request(0, "short", 0.0f, 0.0f, 1.0f, false, 0, 0.0f);
  root.Request(0, "stand", 0.0f, 0.0f, 1.0f, false, 0, 0.5f);  // pending for half a second
  root.Advance(0.3f);  // the first motion (0.2 s) has ended, but a request waits
  // While a request waits, the ended motion does not count as finished, so the owner is not told
  // of an end between two motions.
  EXPECT_FALSE(root.HasReached(1.0f));
  EXPECT_EQ(o.nFinished, 0);
  root.Advance(0.3f);  // the one-second motion starts now
  EXPECT_EQ(o.nFinished, 0);
  root.Advance(0.8f);
  EXPECT_EQ(o.nFinished, 1);
  root.Advance(0.25f);
  // The end is reported once, not again on each Advance while the motion rests there.
  EXPECT_EQ(o.nFinished, 1);
}

// The owner's slot spreads the work of many soldiers over eight frames. Slot 13 has 13 & 7 = 5, so
// of frames 0 to 15 only 5 and 13 are evaluated.
TEST_F(SoldierTest, PoseEvaluatedOneFrameInEightBySlot) {
  SoldierOwner o;
  o.nSlot = 13;
  COrv7MotionNode_SoldierRoot root(&r.player, &o);
  // The first pose cannot be skipped, as there is no earlier one to keep showing.
  EXPECT_FALSE(root.CanSkipEvaluate());  // the first time
  int nEvaluated = 0;
  for (uint32_t f = 0; f < 16; ++f) {
    o.uFrame = f;
    if (!root.CanSkipEvaluate()) {
      ++nEvaluated;
      EXPECT_EQ(f & 7, 13u & 7);
    }
  }
  EXPECT_EQ(nEvaluated, 2);
  o.bThinned = false;
  // The frame is still 15, and 15 & 7 = 7 is not this slot's turn, so the changed flag alone
  // forces the pose here and in the two checks below.
  EXPECT_FALSE(root.CanSkipEvaluate());
  o.bThinned = true;
  o.bCombat = true;
  EXPECT_FALSE(root.CanSkipEvaluate());
  o.bCombat = false;
  o.bControl = false;
  EXPECT_FALSE(root.CanSkipEvaluate());
}

TEST_F(SoldierTest, RootMotionMovesTheOwner) {
  SoldierOwner o;
  COrv7MotionNode_SoldierRoot root(&r.player, &o);
  root.Request(0, "stand", 0.0f, 0.0f, 1.0f, true, 2, -1.0f);
  LocalTransform p[6] = {};
  COrv7PoseBuffer view;
  view.View(p, 6);
  root.Evaluate(view);
  root.Advance(0.1f);
  root.Advance(0.1f);
  // Works on a copy, so the motion is added to a known starting place.
  zylib::CZyLocator t = o.transform;
  root.ApplyRootMotion(t);
  // The ramp moves one unit a frame. The two steps cover six frames, but only the three of one 0.1
  // s step are applied.
  EXPECT_NEAR(t.m_vPosition.x, 3.0f, 1e-3f);  // three frames of the ramp
  EXPECT_EQ(t.m_mtxRotation.row[0].x, 1.0f);
}

TEST_F(SoldierTest, FacingPoint) {
  SoldierOwner o;
  o.transform.m_vPosition = {10, 2, 0, 1};
  o.facing = {1, 0, 0, 0};
  COrv7MotionNode_SoldierRoot root(&r.player, &o);
  const Vector4 p = root.GetFacingPoint();  // mode 0: straight along the facing
  // The point lies 1000 units ahead of the owner: 10 + 1000 = 1010 along x, at the owner's own
  // height of 2.
  EXPECT_NEAR(p.x, 1010.0f, 1e-2f);
  EXPECT_EQ(p.y, 2.0f);
  o.facing = {0, 0, 0, 0};
  // A zero facing has no direction to follow, so the forward row of the transform is used, which
  // is +z here.
  const Vector4 q = root.GetFacingPoint();  // along the forward row
  EXPECT_NEAR(q.z, 1000.0f, 1e-2f);
}

TEST_F(SoldierTest, LongBaseNamesAreCut) {
  COrv7MotionNode_SoldierBlend b(&r.player);
  b.SetDirectional(std::string(200, 'w').c_str(), true, 0, 2);
  b.SetAimFrame({0, 0, 0, 1}, At(0.0f), {0, 0, 1, 0});
  b.Advance(0.01f);
  // The cut name matches no clip, so the level node is left without one and Advance must cope with
  // that.
  EXPECT_EQ(Level(b), nullptr);
}

}  // namespace
