/*
 * Checks pose buffers, the motion library, the clip-playing node, blends and crossfades of the
 * motion tree with poses that can be worked out by hand. Ramp clips put the frame number in node
 * 0's translation x, and fakes write a fixed x, so an expected x reads directly as a frame or a
 * blend share. A typical test builds a rig, binds its player, wraps a local array in a view,
 * advances or sets a parameter, evaluates and reads the array. Nodes are given the address of the
 * rig's player, so the rig is declared before them and destroyed after them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/motion/tree/MotionNode_Blend.h"
#include "engine/motion/tree/MotionNode_Crossfade.h"
#include "engine/motion/tree/MotionNode_Oneshot.h"
#include "TreeFixtures.h"

using namespace ORV;
using namespace treetest;

namespace {

TEST(PoseBufferTest, CreateAndReleaseTwiceLeavesItEmpty) {
  Rig r(4);
  COrv7PoseBuffer b;
  for (int i = 0; i < 2; ++i) {
    b.Create(&r.actor);
    ASSERT_NE(b.m_pTransforms, nullptr);
    EXPECT_EQ(b.m_nCount, 4);
    EXPECT_EQ(b.m_bOwns, 1);
    // All zero means w is 0 too, so a new buffer does not hold identity rotations; a node has to
    // write them.
    EXPECT_EQ(b.m_pTransforms[3].qRotation.w, 0.0f);  // zeroed
    b.Release();
    EXPECT_EQ(b.m_pTransforms, nullptr);
    EXPECT_EQ(b.m_nCount, 0);
    b.Release();  // frees nothing
  }
  LocalTransform live[2];
  live[1].vTranslation = {5.0f, 5.0f, 5.0f, 5.0f};
  b.View(live, 2);
  EXPECT_EQ(b.m_bOwns, 0);
  EXPECT_EQ(live[1].vTranslation.x, 0.0f);  // cleared on wrapping
  b.Release();
  // Unlike the rig's actor, this one has been given no slot and so no skeleton to take a node
  // count from.
  COrv7Actor bare;
  b.Create(&bare);
  EXPECT_EQ(b.m_pTransforms, nullptr);
}

TEST(MotionLibraryTest, SetsInOrderAndAFourthIsRefused) {
  Rig r;
  MotionSet* a = r.AddSet({{"walk", Ramp(30)}, {"idle", Ramp(10)}});
  MotionSet* b = r.AddSet({{"walk", Ramp(60)}, {"run", Ramp(20)}});
  ASSERT_TRUE(a && b);
  COrv7MotionLibrary& lib = r.player.m_library;
  EXPECT_EQ(lib.AddSet(a), 0);
  EXPECT_EQ(lib.AddSet(b), 1);
  EXPECT_EQ(lib.FindMotion("walk"), MotionSet::GetClip(a, 0));  // the set added first
  EXPECT_EQ(lib.FindMotion("run"), MotionSet::GetClip(b, 1));
  EXPECT_EQ(lib.FindMotion("swim"), nullptr);
  EXPECT_EQ(lib.GetMotion(1, 0), MotionSet::GetClip(b, 0));
  // Adding a set that is already present is not merged with the earlier entry; it takes up another
  // index.
  EXPECT_EQ(lib.AddSet(b), 2);
  lib.RemoveLastSet();
  EXPECT_EQ(lib.AddSet(b), 2);  // the same index again
  EXPECT_EQ(lib.AddSet(a), -1);  // a fourth set
  EXPECT_EQ(lib.GetCount(), 3);
  EXPECT_EQ(lib.GetMotion(1, 1), MotionSet::GetClip(b, 1));
  lib.Reset();
  EXPECT_EQ(lib.FindMotion("walk"), nullptr);
  EXPECT_EQ(lib.AddSet(b), 0);
}

TEST(MotionPlayerTest, BindPoseIsFrameZeroOfTheActorsSetAndCopiesCountNodes) {
  Rig r(3);
  // Y is 7 at every frame while x is 0 at frame 0, so y is what tells a sampled bind pose from a
  // zeroed buffer.
  MotionSet* s = r.AddSet({{"base", Ramp(10, 7.0f)}});
  r.state.SetMotionSet(0, s);
  MotionClip::BindTracks(MotionSet::GetClip(s, 0), 3, r.skeleton->GetNodeKeys(), r.skeleton->GetNodeIndexTable(), 0);
  r.Bind();
  ASSERT_NE(r.player.m_pBindPose, nullptr);
  ASSERT_EQ(r.player.m_pBindPose->m_nCount, 3);
  EXPECT_EQ(r.player.m_pBindPose->m_pTransforms[0].vTranslation.y, 7.0f);
  LocalTransform out[2] = {};
  out[1].vTranslation.y = 99.0f;
  COrv7PoseBuffer view;
  // The view spans one node of the two-element array, so its clearing wipes out[0] only and the 99
  // in out[1] survives.
  view.View(out, 1);
  r.player.CopyBindPose(view);
  EXPECT_EQ(out[0].vTranslation.y, 7.0f);
  EXPECT_EQ(out[1].vTranslation.y, 99.0f);  // beyond the view's count: neither cleared nor copied
}

class OneshotTest : public ::testing::Test {
protected:
  OneshotTest() {
    set = r.AddSet({{"c30", Ramp(30)}, {"c15", Ramp(15)}, {"c60", Ramp(60)}, {"empty", Ramp(0)}});
    r.Bind();
    r.player.m_library.AddSet(set);
  }
  Rig r{4};
  MotionSet* set = nullptr;
};

TEST_F(OneshotTest, LoopingClipWrapsItsTime) {
  COrv7MotionNode_Oneshot n(&r.player, false);
  n.PlayByName("c30", true, 0.9f, 1.0f, 0);
  // The start fraction becomes seconds: 0.9 of 30 frames at about 1/30 s each is 0.9 s. Advancing
  // 0.25 gives 1.15, which wraps at the clip's 1.0 s to 0.15.
  EXPECT_FLOAT_EQ(n.GetTime(), 0.9f * 30 * 0.033333335f);
  n.Advance(0.25f);
  EXPECT_NEAR(n.GetTime(), 0.15f, 1e-5f);
  EXPECT_FALSE(n.HasReached(0.0f));  // a looping clip never reaches
}

TEST_F(OneshotTest, OnceAtRateTwoClampsAndFinishes) {
  COrv7MotionNode_Oneshot n(&r.player, false);
  n.PlayByName("c15", false, 0.0f, 2.0f, 0);
  EXPECT_TRUE(n.HasReached(0.0f));  // at time 0
  // The rate scales the step: 0.3 s at rate 2 is 0.6 s, past the 0.5 s that 15 frames last, so the
  // time stops at the end.
  n.Advance(0.3f);
  EXPECT_FLOAT_EQ(n.GetTime(), 0.5f);
  EXPECT_EQ(n.m_bFinished, 1);
  EXPECT_TRUE(n.HasReached(1.0f));
  EXPECT_FLOAT_EQ(n.GetProgress(), 1.0f);
}

TEST_F(OneshotTest, StartFractionOfSixtyFrames) {
  COrv7MotionNode_Oneshot n(&r.player, false);
  n.PlayByName("c60", false, 0.5f, 1.0f, 0);
  EXPECT_NEAR(n.GetTime(), 1.0f, 1e-6f);
  // Half of 60 frames is about 1.0 s, and at 29.999998 frames per second that falls just short of
  // 30, so the whole frame is 29.
  EXPECT_EQ(n.GetFrame(), 29);
}

TEST_F(OneshotTest, ClipOfNoLengthStaysAtZero) {
  COrv7MotionNode_Oneshot n(&r.player, false);
  // A remainder or ratio taken by a zero length would give NaN or infinity, so both the looping
  // and the single-play path have to yield plain 0.
  for (bool bLoop : {true, false}) {
    n.PlayByName("empty", bLoop, 0.5f, 1.0f, 0);
    n.Advance(0.5f);
    EXPECT_EQ(n.GetTime(), 0.0f);
    EXPECT_EQ(n.GetProgress(), 0.0f);
  }
}

TEST_F(OneshotTest, MissingNamePlaysNothing) {
  COrv7MotionNode_Oneshot n(&r.player, false);
  n.PlayByName("none", true, 0.5f, 1.0f, 1);
  LocalTransform p[4] = {};
  p[1].vTranslation.x = 3.0f;
  COrv7PoseBuffer view;
  view.View(p, 4);
  // View has just zeroed the array, so the marker is written again. Finding it after Evaluate
  // shows that nodes other than 0 are left as they were.
  p[1].vTranslation.x = 3.0f;
  n.Evaluate(view);
  EXPECT_EQ(p[1].vTranslation.x, 3.0f);
  EXPECT_EQ(p[0].qRotation.w, 1.0f);  // root motion on: node 0 identity
  LocalTransform m = {};
  n.GetRootMotion(&m);
  EXPECT_EQ(m.qRotation.w, 1.0f);
  EXPECT_EQ(n.GetProgress(), 0.0f);
}

TEST_F(OneshotTest, SamplesTheFrameAndRootMotionTakesNodeZeroOut) {
  COrv7MotionNode_Oneshot n(&r.player, false);
  LocalTransform p[4] = {};
  COrv7PoseBuffer view;
  view.View(p, 4);
  n.PlayByName("c30", false, 0.0f, 1.0f, 0);
  n.Advance(0.5f);
  n.Evaluate(view);
  EXPECT_NEAR(p[0].vTranslation.x, 0.5f * 29.999998f, 1e-3f);
  n.m_bFrameOverride = 1;
  // The override frame replaces the one derived from the play time: the clip stands at 0.5 s,
  // about frame 15, yet frame 10 is sampled.
  n.SetOverrideFrame(10.0f);
  n.Evaluate(view);
  EXPECT_EQ(p[0].vTranslation.x, 0.0f);  // override without keep-root: identity
  n.m_bKeepRoot = 1;
  n.Evaluate(view);
  EXPECT_NEAR(p[0].vTranslation.x, 10.0f, 1e-4f);

  n.PlayByName("c30", false, 0.0f, 1.0f, 1);
  LocalTransform m = {};
  n.GetRootMotion(&m);  // against the identity previous root
  EXPECT_NEAR(m.vTranslation.x, 0.0f, 1e-5f);
  EXPECT_NEAR(m.vTranslation.w, 0.0f, 1e-5f);
  n.Advance(0.1f);
  n.Advance(0.1f);
  // The two steps cover six frames in total. A result of 3 shows that the reference root moves on
  // with each Advance instead of staying at the start.
  n.GetRootMotion(&m);
  EXPECT_NEAR(m.vTranslation.x, 3.0f, 1e-3f);  // three frames since the previous Advance
  // The root movement is handed out through GetRootMotion, so the pose must not carry it as well,
  // or a caller using both would move twice.
  n.Evaluate(view);
  EXPECT_EQ(p[0].vTranslation.x, 0.0f);
  LocalTransform end;
  // Looks the clip up by name while c30 is playing; the last key of c60 is at frame 59, hence x
  // 59.
  n.GetEndRootTransform("c60", &end);
  EXPECT_NEAR(end.vTranslation.x, 59.0f, 1e-4f);
}

TEST_F(OneshotTest, DeltaAgainstFrameZero) {
  COrv7MotionNode_Oneshot n(&r.player, true);
  n.PlayByName("c30", false, 0.0f, 1.0f, 0);
  n.Advance(0.2f);
  LocalTransform p[4] = {};
  COrv7PoseBuffer view;
  view.View(p, 4);
  n.EvaluateDelta(view);
  // 0.2 s is about frame 6, and 6 less frame 0's x of 0 is 6. The w parts cancel to 0, so adding
  // the delta to a pose leaves its w unchanged.
  EXPECT_NEAR(p[0].vTranslation.x, 6.0f, 1e-3f);
  EXPECT_EQ(p[0].vTranslation.w, 0.0f);
}

// Blend over fakes that write translation x = their value.
struct BlendRig {
  Rig r{4};
  BlendRig() { r.Bind(); }
};

TEST(BlendTest, ParameterPicksTheSegmentAndClamps) {
  BlendRig b;
  // The blend takes ownership of its children, so the test never deletes them and may read these
  // pointers only while the blend exists.
  auto* c0 = new Fake(10.0f);
  auto* c1 = new Fake(20.0f);
  auto* c2 = new Fake(30.0f);
  COrv7MotionNode_Blend blend(&b.r.player, c0, c1, c2);
  LocalTransform p[4] = {};
  COrv7PoseBuffer view;
  view.View(p, 4);
  // The e columns are running totals, so the order of the rows matters. Parameter 1.5 lies halfway
  // between children 1 and 2: 20 and 30 give 25, and child 0 is not evaluated. At the ends, 0 and
  // 2, a single child is evaluated.
  const struct {
    float param, stored, x;
    int e0, e1, e2;
  } cases[] = {
      {1.5f, 1.5f, 25.0f, 0, 1, 1},
      {7.0f, 2.0f, 30.0f, 0, 2, 2},
      {-1.0f, 0.0f, 10.0f, 1, 2, 2},
      {1.0f, 1.0f, 20.0f, 2, 3, 2},  // segment 0 at weight 1 of child 1
  };
  for (const auto& c : cases) {
    blend.SetParameter(c.param);
    blend.Evaluate(view);
    EXPECT_EQ(blend.GetParameter(), c.stored) << c.param;
    EXPECT_NEAR(p[2].vTranslation.x, c.x, 1e-4f) << c.param;
    EXPECT_EQ(c0->nEvaluated, c.e0) << c.param;
    EXPECT_EQ(c1->nEvaluated, c.e1) << c.param;
    EXPECT_EQ(c2->nEvaluated, c.e2) << c.param;
  }
  blend.Advance(0.1f);
  EXPECT_FLOAT_EQ(c0->fAdvanced, 0.1f);  // every child, active or not
  EXPECT_FLOAT_EQ(c2->fAdvanced, 0.1f);
}

TEST(BlendTest, OneChildAndTheNineChildLimit) {
  BlendRig b;
  COrv7MotionNode_Blend blend(&b.r.player);
  auto* c0 = new Fake(4.0f);
  blend.AddChild(c0);
  // A null child is ignored and does not use up a place. With one child the parameter range
  // shrinks to 0, so 0.7 is stored as 0.
  blend.AddChild(nullptr);
  EXPECT_EQ(blend.GetChildCount(), 1);
  blend.SetParameter(0.7f);
  LocalTransform p[4] = {};
  COrv7PoseBuffer view;
  view.View(p, 4);
  blend.Evaluate(view);
  EXPECT_EQ(blend.GetParameter(), 0.0f);
  EXPECT_EQ(p[0].vTranslation.x, 4.0f);
  for (int i = 1; i < 9; ++i) EXPECT_TRUE(blend.AddChild(new Fake(0.0f)));
  // AddChild takes over the node even when it returns false; a caller that deleted it after a
  // refusal would free it twice.
  EXPECT_FALSE(blend.AddChild(new Fake(0.0f)));  // the tenth is refused (and destroyed)
  EXPECT_EQ(blend.GetChildCount(), 9);
}

TEST(BlendTest, NodeWeightsLimitTheBlend) {
  BlendRig b;
  COrv7MotionNode_Blend blend(&b.r.player, new Fake(0.0f), new Fake(10.0f));
  // The share of child 1 at a node is the parameter times the node's weight: 1.0 * 0.6 of the way
  // from 0 to 10 is 6. Without any weights set, the whole skeleton blends, but once some are set,
  // a node left out counts as 0.
  blend.SetNodeWeight(1, 0.6f);
  blend.SetNodeWeight(2, 1.0f);
  blend.SetParameter(1.0f);
  LocalTransform p[4] = {};
  COrv7PoseBuffer view;
  view.View(p, 4);
  blend.Evaluate(view);
  EXPECT_EQ(p[0].vTranslation.x, 0.0f);  // weight 0 keeps child 0
  EXPECT_NEAR(p[1].vTranslation.x, 6.0f, 1e-4f);
  EXPECT_NEAR(p[2].vTranslation.x, 10.0f, 1e-4f);
}

TEST(AdditionalBlendTest, AnyParameterAboveZeroAddsTheWholeDifference) {
  BlendRig b;
  auto* base = new Fake(1.0f);
  auto* add = new Fake(0.0f);
  add->fDelta = 2.0f;
  add->qDelta = {0.0f, 0.0f, 0.0f, 0.5f};  // no x, y, z: rotation untouched
  COrv7MotionNode_AdditionalBlend blend(&b.r.player, base, add);
  LocalTransform p[4] = {};
  COrv7PoseBuffer view;
  view.View(p, 4);
  blend.SetParameter(0.0f);
  blend.Evaluate(view);
  EXPECT_EQ(p[0].vTranslation.x, 1.0f);
  EXPECT_EQ(add->nDelta, 0);
  // The parameter acts as a switch, not a scale: 0.01 gives 1 + 2 = 3, not 1.02. At 0 the delta is
  // not even evaluated.
  blend.SetParameter(0.01f);
  blend.Evaluate(view);
  EXPECT_EQ(p[0].vTranslation.x, 3.0f);
  EXPECT_EQ(p[0].qRotation.w, 1.0f);
  const float s = std::sin(0.25f), c = std::cos(0.25f);
  add->qDelta = {s, 0.0f, 0.0f, c};
  blend.SetParameter(5.0f);
  blend.Evaluate(view);
  EXPECT_EQ(blend.GetParameter(), 1.0f);
  EXPECT_FLOAT_EQ(p[0].qRotation.x, s);
  EXPECT_FLOAT_EQ(p[0].qRotation.w, c);
}

TEST(CrossfadeTest, TimedFadeToTheIncomingChild) {
  BlendRig b;
  auto* a = new Fake(0.0f);
  auto* c = new Fake(10.0f);
  COrv7MotionNode_Crossfade x(&b.r.player, a, c);
  LocalTransform p[4] = {};
  COrv7PoseBuffer view;
  view.View(p, 4);
  // This first Evaluate is needed before a fade can start;
  // FadeStartedBeforeTheFirstEvaluateIsDropped shows what happens without it.
  x.Evaluate(view);
  EXPECT_EQ(p[0].vTranslation.x, 0.0f);  // child 0 first
  EXPECT_EQ(x.GetSpareNode(), c);
  EXPECT_EQ(x.StartCrossfade(0.5f, false), 0);
  x.Advance(0.2f);
  x.Evaluate(view);
  EXPECT_NEAR(p[0].vTranslation.x, 4.0f, 1e-4f);  // 40 % incoming
  // Elapsed time is now 0.51 s, past the 0.5 s duration, so the fade ends and the outgoing child
  // is no longer evaluated.
  x.Advance(0.31f);
  EXPECT_FALSE(x.IsFading());
  const int before = a->nEvaluated;
  x.Evaluate(view);
  EXPECT_EQ(p[0].vTranslation.x, 10.0f);
  EXPECT_EQ(a->nEvaluated, before);
  // Twice in a row without loading swaps back.
  x.StartCrossfade(0.0f, false);
  x.StartCrossfade(0.0f, false);
  EXPECT_EQ(x.GetNextNode(), c);
}

TEST(CrossfadeTest, ElapsedEqualToDurationKeepsTheFadeOneMoreEvaluation) {
  BlendRig b;
  COrv7MotionNode_Crossfade x(&b.r.player, new Fake(0.0f), new Fake(10.0f));
  LocalTransform p[4] = {};
  COrv7PoseBuffer view;
  view.View(p, 4);
  x.Evaluate(view);
  x.StartCrossfade(0.5f, false);
  // The fade ends only when the elapsed time exceeds the duration. At exactly 0.5 of 0.5 s the
  // incoming share is already 1, so the pose is 10 although the fade is still on.
  x.Advance(0.5f);
  EXPECT_TRUE(x.IsFading());
  x.Evaluate(view);
  EXPECT_NEAR(p[0].vTranslation.x, 10.0f, 1e-4f);
}

TEST(CrossfadeTest, FadeStartedBeforeTheFirstEvaluateIsDropped) {
  BlendRig b;
  auto* a = new Fake(0.0f);
  auto* c = new Fake(10.0f);
  COrv7MotionNode_Crossfade x(&b.r.player, a, c);
  x.StartCrossfade(0.5f, false);
  LocalTransform p[4] = {};
  COrv7PoseBuffer view;
  view.View(p, 4);
  x.Evaluate(view);
  EXPECT_FALSE(x.IsFading());
  // With no pose shown yet there is nothing to fade from, so the incoming child appears at full
  // weight at once.
  EXPECT_EQ(p[0].vTranslation.x, 10.0f);
  EXPECT_EQ(a->nEvaluated, 0);
}

TEST(CrossfadeTest, FrozenSourceStaysConstant) {
  BlendRig b;
  auto* a = new Fake(0.0f);
  a->bAdvanceMoves = true;
  auto* c = new Fake(10.0f);
  COrv7MotionNode_Crossfade x(&b.r.player, a, c);
  LocalTransform p[4] = {};
  COrv7PoseBuffer view;
  view.View(p, 4);
  x.Evaluate(view);
  x.StartCrossfade(1.0f, true);
  ASSERT_NE(x.GetFrozenPose(), nullptr);
  // Counted after StartCrossfade, so that an evaluation made while starting the fade would not
  // upset the check.
  const int before = a->nEvaluated;
  x.Advance(0.5f);  // the outgoing child moves to 0.5; the frozen source stays 0
  x.Evaluate(view);
  // Halfway from the frozen 0 to 10 is 5; blending from the live child at 0.5 would give 5.25.
  EXPECT_NEAR(p[0].vTranslation.x, 5.0f, 1e-4f);
  EXPECT_EQ(a->nEvaluated, before);
  x.Advance(0.6f);
  EXPECT_EQ(x.GetFrozenPose(), nullptr);
}

TEST(CrossfadeTest, HoldFlagPassesNodes77To79Unblended) {
  Rig r(80);
  r.Bind();
  COrv7MotionNode_Crossfade x(&r.player, new Fake(0.0f), new Fake(10.0f));
  COrv7PoseBuffer pose;
  pose.Create(&r.actor);
  x.Evaluate(pose);
  x.StartCrossfade(1.0f, false);
  x.Advance(0.5f);
  // The flag is static and so shared by every crossfade; it is cleared right after the Evaluate so
  // that it cannot leak into other tests.
  COrv7MotionNode_Crossfade::s_bHoldNodes = 1;
  x.Evaluate(pose);
  COrv7MotionNode_Crossfade::s_bHoldNodes = 0;
  EXPECT_NEAR(pose.m_pTransforms[76].vTranslation.x, 5.0f, 1e-4f);
  EXPECT_EQ(pose.m_pTransforms[77].vTranslation.x, 10.0f);
  EXPECT_EQ(pose.m_pTransforms[79].vTranslation.x, 10.0f);
}

TEST(CinemaCrossfadeTest, GameTreeFirstThenTheCinemaOneshot) {
  BlendRig b;
  auto* game = new Fake(3.0f);
  COrv7MotionNode_CinemaCrossfade x(&b.r.player, game);
  EXPECT_EQ(x.GetNextNode(), game);
  // A fade of zero length swaps the children at once, which makes the node's own cinema child the
  // next one.
  x.StartCrossfade(0.0f, false);
  EXPECT_EQ(x.GetNextNode(), x.GetCinemaNode());
}

}  // namespace
