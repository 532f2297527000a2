/*
 * Feeds trees built in memory to the cone radar manager and checks the cones it makes, the point
 * tests against them and the effects it starts. A tree carries numbered settings, among them 1 for
 * the capacity, 3 for the ceiling height and 19 and 20 for the two radius scales, followed by a
 * list for each cone. Load turns these into cones, UpdateAll sweeps them, and Contains and
 * FindContaining test a point under the current mode. The manager is one shared instance, so the
 * fixture resets it before and after a test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ConeTreeBuilder.h"
#include "game/effect/Effect.h"
#include "game/object/ConeRadarManager.h"
#include "game/object/ObjSimpleKinds.h"

using conetest::BuildTree;
using conetest::Cone;
using conetest::F;
using zylib::Vector4;

namespace {

class ConeRadarTest : public ::testing::Test {
protected:
  void SetUp() override {
    mgr.Reset();
    // Mode 3 skips no flagged cone and, with the hard flag at 0, leaves the radii unscaled, so a
    // test sees the plain values of its tree.
    mgr.m_nMode = 3;
    mgr.m_nHard = 0;
  }
  void TearDown() override {
    mgr.Reset();
    mgr.m_nMode = 3;
  }
  void Load(const std::vector<uint8_t>& tree) { mgr.Load(tree.data(), tree.size()); }
  COrv7ConeRadarManager& mgr = COrv7ConeRadarManager::GetInstance();
};

TEST_F(ConeRadarTest, LoadsTheSettingsAndConesInOrder) {
  Load(BuildTree({{1, 4}, {3, F(500.0f)}, {18, F(-5.0f)}, {19, F(2.0f)}, {20, F(3.0f)}},
                 {Cone(10.0f, 20.0f, 0.0f, 50.0f), Cone(-10.0f, 5.0f, 100.0f, 30.0f, 1)}));
  ASSERT_EQ(mgr.GetCount(), 2);
  EXPECT_FLOAT_EQ(mgr.GetHeight(), 500.0f);
  EXPECT_FLOAT_EQ(mgr.m_fEasing, -5.0f);
  EXPECT_FLOAT_EQ(mgr.m_fModeScale, 2.0f);
  EXPECT_FLOAT_EQ(mgr.m_fHardScale, 3.0f);
  const COrv7ConeRadar& b = *mgr.GetCone(1);
  EXPECT_FLOAT_EQ(b.fX, -10.0f);
  EXPECT_FLOAT_EQ(b.fZ, 5.0f);
  EXPECT_FLOAT_EQ(b.vApex.y, 100.0f);
  EXPECT_FLOAT_EQ(b.fRadiusAtHeight, 30.0f);
  EXPECT_EQ(b.uFlags, 1u);
  // A sweep starts in the middle of its 0 to 1 phase, moving upwards.
  EXPECT_FLOAT_EQ(b.fTiltPhase, 0.5f);
  EXPECT_FLOAT_EQ(b.fHeadingDirection, 1.0f);
  EXPECT_EQ(b.nEffect, -1);
}

TEST_F(ConeRadarTest, PointsAgainstAVerticalCone) {
  Load(BuildTree({{1, 1}, {3, F(1000.0f)}}, {Cone(0.0f, 0.0f, 0.0f, 100.0f)}));
  ASSERT_EQ(mgr.GetCount(), 1);
  const struct {
    // The radius grows linearly from the apex to the ceiling, here 100 x y / 1000, and the limits
    // themselves count as inside.
    Vector4 p;
    bool bInside;
  } rows[] = {
      {{0.0f, 1000.0f, 100.0f, 1.0f}, true},   // at the ceiling on the top radius
      {{0.0f, 1000.0f, 100.5f, 1.0f}, false},  // just outside it
      {{0.0f, 1000.5f, 0.0f, 1.0f}, false},    // above the ceiling
      {{0.0f, -0.5f, 0.0f, 1.0f}, false},      // below the apex
      {{0.0f, 0.0f, 0.0f, 1.0f}, true},        // the tip of a cone with base radius 0
      {{0.0f, 0.0f, 0.5f, 1.0f}, false},
      {{30.0f, 500.0f, 0.0f, 1.0f}, true},  // radius 50 half way up
      {{0.0f, 500.0f, 51.0f, 1.0f}, false},
  };
  for (const auto& r : rows) EXPECT_EQ(mgr.Contains(r.p), r.bInside) << r.p.x << " " << r.p.y << " " << r.p.z;
}

TEST_F(ConeRadarTest, ATreeWithoutCapacityHasNoCones) {
  Load(BuildTree({{3, F(1000.0f)}}, {Cone(0.0f, 0.0f, 0.0f, 100.0f)}));
  EXPECT_EQ(mgr.GetCount(), 0);
  EXPECT_FALSE(mgr.Contains({0.0f, 10.0f, 0.0f, 1.0f}));
}

TEST_F(ConeRadarTest, EntriesBeyondTheCapacityAreIgnored) {
  Load(BuildTree({{1, 2}, {3, F(1000.0f)}},
                 {Cone(0.0f, 0.0f, 0.0f, 10.0f), Cone(100.0f, 0.0f, 0.0f, 10.0f), Cone(200.0f, 0.0f, 0.0f, 10.0f)}));
  ASSERT_EQ(mgr.GetCount(), 2);
  EXPECT_FLOAT_EQ(mgr.GetCone(1)->fX, 100.0f);
}

TEST_F(ConeRadarTest, ModeOneSkipsConesWithBitOneAndModeTwoBitTwo) {
  Load(BuildTree({{1, 2}, {3, F(1000.0f)}}, {Cone(0.0f, 0.0f, 0.0f, 100.0f, 0x2), Cone(500.0f, 0.0f, 0.0f, 100.0f, 0x4)}));
  // Each point lies on the axis of one cone, half way up where the radius is 50. The axes are 500
  // apart, so a point can match just its own cone.
  const Vector4 a = {0.0f, 500.0f, 0.0f, 1.0f}, b = {500.0f, 500.0f, 0.0f, 1.0f};
  mgr.m_nMode = 1;
  EXPECT_EQ(mgr.FindContaining(a), nullptr);
  EXPECT_EQ(mgr.FindContaining(b), mgr.GetCone(1));
  mgr.m_nMode = 2;
  EXPECT_EQ(mgr.FindContaining(a), mgr.GetCone(0));
  EXPECT_EQ(mgr.FindContaining(b), nullptr);
  mgr.m_nMode = 3;
  EXPECT_NE(mgr.FindContaining(a), nullptr);
  EXPECT_NE(mgr.FindContaining(b), nullptr);
}

TEST_F(ConeRadarTest, AnApexAtItsCeilingContainsNothing) {
  Load(BuildTree({{1, 1}, {3, F(1000.0f)}}, {Cone(0.0f, 0.0f, 1000.0f, 100.0f)}));
  ASSERT_EQ(mgr.GetCount(), 1);
  // The cone has no height over which its radius could grow, so not even the apex is inside,
  // unlike the tip of a normal cone.
  EXPECT_FALSE(mgr.Contains({0.0f, 1000.0f, 0.0f, 1.0f}));
  EXPECT_FALSE(mgr.Contains({10.0f, 1000.0f, 0.0f, 1.0f}));
}

TEST_F(ConeRadarTest, TheRadiusScaleFollowsModeAndHardFlag) {
  Load(BuildTree({{1, 1}, {3, F(1000.0f)}, {19, F(2.0f)}, {20, F(3.0f)}}, {Cone(0.0f, 0.0f, 0.0f, 100.0f)}));
  mgr.SetMissionSettings(31, 2);
  // Mode 2 brings in the factor 2 and mission 31 the factor 3. The radius at the ceiling becomes
  // 600, so x = 550 is inside, where the plain 100 would exclude it.
  EXPECT_FLOAT_EQ(mgr.GetRadiusScale(), 6.0f);
  EXPECT_TRUE(mgr.Contains({550.0f, 1000.0f, 0.0f, 1.0f}));
  mgr.SetMissionSettings(30, 1);
  // Neither factor applies for mission 30 in mode 1; mission 7 in mode 3 below takes the hard
  // factor alone.
  EXPECT_EQ(mgr.m_nMode, 1);
  EXPECT_FLOAT_EQ(mgr.GetRadiusScale(), 1.0f);
  mgr.SetMissionSettings(7, 3);
  EXPECT_EQ(mgr.m_nMode, 3);
  EXPECT_FLOAT_EQ(mgr.GetRadiusScale(), 3.0f);
}

TEST_F(ConeRadarTest, ATiltedConeLeansAwayFromTheVertical) {
  auto c = Cone(0.0f, 0.0f, 0.0f, 50.0f);
  c.push_back({10, F(0.5f)});  // tilt about x
  Load(BuildTree({{1, 1}, {3, F(1000.0f)}}, {c}));
  const zylib::Matrix34& m = mgr.GetCone(0)->locator.GetMatrix();
  // The up row after tilt: (0, cos, sin).
  EXPECT_NEAR(m.row[1].y, std::cos(0.5f), 1e-6f);
  EXPECT_NEAR(m.row[1].z, std::sin(0.5f), 1e-6f);
  // The point 500 along the leaning axis is inside. The one straight above the apex is about 500 x
  // sin(0.5) = 240 from that axis, while the radius is at most 50.
  EXPECT_TRUE(mgr.Contains({0.0f, 500.0f * std::cos(0.5f), 500.0f * std::sin(0.5f), 1.0f}));
  EXPECT_FALSE(mgr.Contains({0.0f, 500.0f, 0.0f, 1.0f}));
}

TEST_F(ConeRadarTest, SweepsBackAndForthAndAZeroWidthStaysFixed) {
  auto c = Cone(0.0f, 0.0f, 0.0f, 50.0f, 1);
  c.push_back({11, F(0.0f)});
  c.push_back({13, F(1.0f)});  // heading sweep speed
  c.push_back({15, F(1.0f)});  // heading sweep width: rate 0.5 a second
  c.push_back({12, F(1.0f)});  // tilt sweep speed with width 0
  Load(BuildTree({{1, 1}, {3, F(1000.0f)}, {18, F(-10.0f)}}, {c}));
  COrv7ConeRadar& cone = mgr.m_cones[0];
  // Half a second at rate 0.5 adds 0.25 to the starting 0.5. The tilt has a speed but no width, so
  // its phase stays put.
  mgr.UpdateAll(0.5f);
  EXPECT_FLOAT_EQ(cone.fHeadingPhase, 0.75f);
  EXPECT_FLOAT_EQ(cone.fTiltPhase, 0.5f);
  // 0.75 + 0.5 would be 1.25: the phase stops at 1 and the direction flips, with the excess
  // dropped, so the next half second leads back to 0.75.
  mgr.UpdateAll(1.0f);
  EXPECT_FLOAT_EQ(cone.fHeadingPhase, 1.0f);
  EXPECT_FLOAT_EQ(cone.fHeadingDirection, -1.0f);
  // Heading now (ease(1) - 0.5) x 1 = 0.5: the y rotation's first row (cos, 0, -sin).
  EXPECT_NEAR(cone.locator.GetMatrix().row[0].x, std::cos(0.5f), 1e-5f);
  EXPECT_NEAR(cone.locator.GetMatrix().row[0].z, -std::sin(0.5f), 1e-5f);
  mgr.UpdateAll(0.5f);
  EXPECT_FLOAT_EQ(cone.fHeadingPhase, 0.75f);
}

TEST_F(ConeRadarTest, BadTreesLoadWhatLiesInsideThem) {
  auto tree = BuildTree({{1, 3}, {3, F(1000.0f)}}, {Cone(0.0f, 0.0f, 0.0f, 100.0f), Cone(300.0f, 0.0f, 0.0f, 100.0f)});
  auto bad = tree;
  // The second cone's child offset points past the tree: its values read as 0.
  const uint32_t uFar = 0x7FFFFFF8u;
  // After an 8-byte header come 8-byte entries with their offset in the second word. Two settings
  // come first, so the second cone is entry 3 and its offset lies at byte 36.
  std::memcpy(&bad[8 + 8 * 3 + 4], &uFar, 4);
  mgr.Load(bad.data(), bad.size());
  ASSERT_EQ(mgr.GetCount(), 2);
  EXPECT_FLOAT_EQ(mgr.GetCone(1)->fX, 0.0f);
  // A count beyond the tree is cut to the entries that fit.
  auto big = tree;
  const uint32_t uCount = 0xFFFFFFFFu;
  // The count sits at byte 4, just before the entries.
  std::memcpy(&big[4], &uCount, 4);
  mgr.Load(big.data(), big.size());
  EXPECT_EQ(mgr.GetCount(), 2);
  // Loads the tree cut at each length from 0 to one byte short. No result is compared; the loop
  // shows that a cut at any point is survived.
  for (size_t n = 0; n < tree.size(); ++n) mgr.Load(tree.data(), n);
  mgr.Load(nullptr, 0);
  EXPECT_EQ(mgr.GetCount(), 0);
  EXPECT_FLOAT_EQ(mgr.GetHeight(), 1000.0f);
}

TEST_F(ConeRadarTest, DisableEmptiesTheActiveList) {
  Load(BuildTree({{1, 1}, {3, F(1000.0f)}}, {Cone(0.0f, 0.0f, 0.0f, 100.0f)}));
  mgr.Disable();
  EXPECT_EQ(mgr.GetCount(), 0);
  EXPECT_FALSE(mgr.Contains({0.0f, 10.0f, 0.0f, 1.0f}));
}

// Records the effect starts and stops.
class RecordingStarter : public CEffectStarter {
public:
  int32_t StartEffect(int32_t nNumber, const void* pObj) override {
    starts.push_back({nNumber, static_cast<const ORV::COrv7ObjConeRadarEffect*>(pObj)});
    // Handles count up from 101 since the start is recorded first, so the stop list shows which
    // start each stop belongs to.
    return 100 + static_cast<int32_t>(starts.size());
  }
  void StopEffect(int32_t nHandle) override { stops.push_back(nHandle); }
  struct Start {
    int32_t nNumber;
    const ORV::COrv7ObjConeRadarEffect* pObj;
  };
  std::vector<Start> starts;
  std::vector<int32_t> stops;
};

// A fixed cone shows effect 53 and a sweeping one 54, each on an effect object of its block;
// a restart stops the running effects first, and disabling stops them.
TEST_F(ConeRadarTest, ConesShowEffectFiftyThreeOrFiftyFour) {
  RecordingStarter starter;
  // Installed before Load, because loading already starts the effects.
  CEffectStarter::SetInstance(&starter);
  Load(BuildTree({{1, 2}, {3, F(800.0f)}, {19, F(2.0f)}},
                 {Cone(10.0f, 20.0f, 5.0f, 50.0f), Cone(-10.0f, 5.0f, 100.0f, 30.0f, 1)}));
  ASSERT_EQ(starter.starts.size(), 2u);
  EXPECT_EQ(starter.starts[0].nNumber, 53);
  EXPECT_EQ(starter.starts[1].nNumber, 54);
  EXPECT_EQ(mgr.GetCone(0)->nEffect, 101);
  EXPECT_EQ(mgr.GetCone(1)->nEffect, 102);
  const ORV::COrv7ObjConeRadarEffect* pObj = starter.starts[1].pObj;
  ASSERT_NE(pObj, nullptr);
  EXPECT_FLOAT_EQ(pObj->GetWidth(), 30.0f);
  // What remains above the apex: ceiling 800 minus apex height 100.
  EXPECT_FLOAT_EQ(pObj->GetRemaining(), 700.0f);
  mgr.m_nMode = 2;
  // The new mode reaches the effects through this restart: the second cone is shown again with
  // width 30 x 2 = 60.
  mgr.StartAllEffects();
  EXPECT_EQ(starter.stops, (std::vector<int32_t>{101, 102}));
  ASSERT_EQ(starter.starts.size(), 4u);
  EXPECT_FLOAT_EQ(starter.starts[3].pObj->GetWidth(), 60.0f) << "mode 2 scales the radii";
  mgr.Disable();
  EXPECT_EQ(starter.stops, (std::vector<int32_t>{101, 102, 103, 104}));
  // The starter is a local, so the shared pointer to it is cleared before it goes; Disable has
  // stopped the last two effects by then.
  CEffectStarter::SetInstance(nullptr);
}

}  // namespace
