/*
 * Checks how a keyed flight path is sampled in time, searched by position, moved by an anchor unit
 * and laid out as a tube, and how a trace plays one back. The tests mostly wrap a few keys in the
 * Path fixture and compare results with values that can be worked out by hand from those keys. The
 * fixture sets keys, count and centre in that order, so a test that wants an anchor, another
 * centre or a tube width changes the path after construction. The trace tests advance playback by
 * frame times alone.
 */
#include "game/flight/path/FlightPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PathData.h"
#include "game/flight/path/FlightPathTrace.h"
#include "game/unit/UnitManager.h"

namespace {

using pathtest::Key;
using pathtest::Straight;
constexpr float kFlightPathPi = 3.14159265358979f;

// The key vector is declared before the path, so it is constructed first and destroyed last, and
// the pointer handed to SetKeys stays valid for the whole life of the path. Tests may read keys as
// the expected values, but must not grow the vector, since that could move its storage.
struct Path {
  std::vector<SFlightPathKey> keys;
  COrv7FlightPath path;
  explicit Path(std::vector<SFlightPathKey> k) : keys(std::move(k)) {
    path.SetKeys(keys.data());
    const int32_t n = static_cast<int32_t>(keys.size());
    path.SetKeyCount(&n);
    path.ComputeCentre();
  }
};

// Uneven segments of 2 s and 3 s with turning velocities, so errors that a straight, evenly timed
// path would hide show up here. The x values 0, 40 and 100 average to 140/3 and the z values to
// 350/3, which is the centre the anchor test expects.
std::vector<SFlightPathKey> Curved() {
  return {Key(0.0f, {0, 100, 0, 1}, {0, 0, 50, 0}, {0.1f, 0.2f, 0.0f, 0}),
          Key(2.0f, {40, 120, 100, 1}, {20, 10, 50, 0}, {0.0f, 0.6f, 0.3f, 0}),
          Key(5.0f, {100, 110, 250, 1}, {30, -5, 40, 0}, {-0.2f, 1.0f, 0.1f, 0})};
}

// Key data is addressed in bytes, so this size is part of the data layout: AppendKeys counts its
// offsets with it, and a block of two keys is 128 bytes.
TEST(FlightPath, KeyRecordIs64Bytes) { EXPECT_EQ(sizeof(SFlightPathKey), 64u); }

TEST(FlightPath, EvaluateAtAKeysTimeReturnsThatKey) {
  Path p(Curved());
  // The last pass asks for t = 5, the time of the final key, which still has to succeed; the range
  // is closed at both ends.
  for (int i = 0; i < 3; ++i) {
    zylib::Vector4 pos, rot;
    ASSERT_TRUE(p.path.Evaluate(p.keys[i].fTime, 0, &pos, &rot, false, 0.0f)) << i;
    EXPECT_NEAR(pos.x, p.keys[i].vPosition.x, 1e-3f);
    EXPECT_NEAR(pos.y, p.keys[i].vPosition.y, 1e-3f);
    EXPECT_NEAR(pos.z, p.keys[i].vPosition.z, 1e-3f);
    EXPECT_NEAR(rot.x, p.keys[i].vRotation.x, 1e-4f);
    EXPECT_NEAR(rot.y, p.keys[i].vRotation.y, 1e-4f);
    EXPECT_NEAR(rot.z, p.keys[i].vRotation.z, 1e-4f);
  }
}

TEST(FlightPath, EvaluateFailsOutsideTheKeysWithZeroOutputs) {
  Path p(Curved());
  // Starting from ones shows that the failing call itself writes the zeros rather than leaving the
  // outputs alone.
  zylib::Vector4 pos = {1, 1, 1, 1}, rot = {1, 1, 1, 1};
  for (float t : {-0.1f, 5.01f}) {
    EXPECT_FALSE(p.path.Evaluate(t, 0, &pos, &rot, false, 0.0f));
    EXPECT_EQ(pos.x, 0.0f);
    EXPECT_EQ(rot.y, 0.0f);
  }
  COrv7FlightPath empty;
  EXPECT_FALSE(empty.Evaluate(0.0f, 0, &pos, &rot, false, 0.0f));
  SFlightPathKey k;
  EXPECT_FALSE(empty.CopyKeyAnchored(0, &k));
  EXPECT_EQ(k.vPosition.w, 0.0f);
}

TEST(FlightPath, FadeGivesTheUnfadedPoseAtTMinusXAndZeroAtT) {
  Path p(Curved());
  // With T at the last key and x = 2, the fade runs from t = 3 to t = 5.
  const float x = 2.0f, T = 5.0f;
  zylib::Vector4 pos, rot, pos0, rot0;
  ASSERT_TRUE(p.path.Evaluate(T - x, 0, &pos0, &rot0, false, 0.0f));
  ASSERT_TRUE(p.path.Evaluate(T - x, 0, &pos, &rot, true, x));
  EXPECT_NEAR(pos.x, pos0.x, 1e-3f);
  EXPECT_NEAR(pos.z, pos0.z, 1e-3f);
  EXPECT_NEAR(rot.y, rot0.y, 1e-4f);
  ASSERT_TRUE(p.path.Evaluate(T, 0, &pos, &rot, true, x));
  EXPECT_NEAR(pos.x, 0.0f, 1e-4f);
  EXPECT_NEAR(pos.y, 0.0f, 1e-4f);
  EXPECT_NEAR(pos.z, 0.0f, 1e-4f);
  // The fade scales only x, y and z; w stays 1 so that the result is still a point.
  EXPECT_EQ(pos.w, 1.0f);
  EXPECT_NEAR(rot.x, 0.0f, 1e-5f);
  EXPECT_NEAR(rot.y, 0.0f, 1e-5f);
  EXPECT_NEAR(rot.z, 0.0f, 1e-5f);
  // Half way through the fade: half the position.
  zylib::Vector4 mid, midRot;
  ASSERT_TRUE(p.path.Evaluate(T - x * 0.5f, 0, &pos0, &rot0, false, 0.0f));
  ASSERT_TRUE(p.path.Evaluate(T - x * 0.5f, 0, &mid, &midRot, true, x));
  EXPECT_NEAR(mid.z, pos0.z * 0.5f, 1e-2f);
}

TEST(FlightPath, AnAnchorFacingPlusZMovesKeysByItsXAndZLessTheCentres) {
  Path p(Curved());
  ORV::COrv7Unit unit;
  unit.m_current.GetMatrix().SetIdentity();
  // The height of 7 must not reach the keys. For key 0 the expected x is 0 + 1000 - 46.667 =
  // 953.333 and z is 0 - 500 - 116.667 = -616.667.
  unit.m_current.GetPosition() = {1000.0f, 7.0f, -500.0f, 1.0f};
  p.path.m_pAnchorUnit = &unit;
  ASSERT_TRUE(p.path.IsAnchored());
  zylib::Vector4 c;
  p.path.GetCentre(&c);
  EXPECT_NEAR(c.x, 140.0f / 3.0f, 1e-3f);
  for (int i = 0; i < 3; ++i) {
    SFlightPathKey k;
    ASSERT_TRUE(p.path.CopyKeyAnchored(i, &k));
    EXPECT_NEAR(k.vPosition.x, p.keys[i].vPosition.x + 1000.0f - c.x, 1e-3f);
    EXPECT_EQ(k.vPosition.y, p.keys[i].vPosition.y);  // heights stay absolute
    EXPECT_NEAR(k.vPosition.z, p.keys[i].vPosition.z - 500.0f - c.z, 1e-3f);
    EXPECT_NEAR(k.vVelocity.x, p.keys[i].vVelocity.x, 1e-5f);
    EXPECT_NEAR(k.vRotation.y, p.keys[i].vRotation.y, 1e-6f);
  }
}

// Yaw 3.0 plus a heading of pi/2 is about 4.571, beyond pi, so one full turn is taken off and
// -1.712 remains.
TEST(FlightPath, AnchorHeadingTurnsKeysAndWrapsOnce) {
  Path p({Key(0.0f, {10, 0, 0, 1}, {0, 0, 1, 0}, {0, 3.0f, 0, 0}), Key(1.0f, {10, 0, 0, 1}, {0, 0, 1, 0})});
  ORV::COrv7Unit unit;
  unit.m_current.GetMatrix().SetIdentity();
  unit.m_current.GetMatrix().row[2] = {1.0f, 0.0f, 0.0f, 0.0f};  // faces +x: heading pi/2
  unit.m_current.GetPosition() = {0.0f, 0.0f, 0.0f, 1.0f};
  p.path.m_pAnchorUnit = &unit;
  // Both keys sit at x = 10, so the computed centre would cancel that offset and leave nothing to
  // rotate. A zero centre keeps the 10 units, which the quarter turn carries to z = -10.
  p.path.SetCentre({0.0f, 0.0f, 0.0f, 1.0f});
  SFlightPathKey k;
  ASSERT_TRUE(p.path.CopyKeyAnchored(0, &k));
  EXPECT_NEAR(k.vRotation.y, 3.0f + kFlightPathPi / 2.0f - 2.0f * kFlightPathPi, 1e-5f);
  EXPECT_NEAR(k.vPosition.x, 0.0f, 1e-4f);  // x' = x cos h + z sin h
  EXPECT_NEAR(k.vPosition.z, -10.0f, 1e-4f);
  EXPECT_NEAR(k.vVelocity.x, 1.0f, 1e-5f);
}

// The keys are at 0, 1, 2 and 3 s, and 4, the key count, means no key was found. That is the
// answer for a time past the last key and also for a hint past the end, even when the time itself
// is valid. A hint that lies too late is corrected backwards, as 0.5 s with hint 2 gives 0.
TEST(FlightPath, FindKeyIndexCases) {
  Path p(Straight(4, 10.0f));
  struct Case {
    float t;
    int32_t hint, want;
  };
  for (const Case& c : {Case{0.0f, 0, 0}, Case{1.5f, 0, 1}, Case{3.0f, 0, 3}, Case{3.5f, 0, 4}, Case{1.0f, 9, 4},
                        Case{0.5f, 2, 0}, Case{2.5f, 1, 2}})
    EXPECT_EQ(p.path.FindKeyIndex(c.t, c.hint), c.want) << c.t << " " << c.hint;
}

TEST(FlightPath, TimeAtPositionOnAStraightPath) {
  Path p(Straight(4, 10.0f));
  float t = -1.0f;
  // z = 15 is halfway between key 1 at z = 10 and key 2 at z = 20, hence 1.5 s.
  ASSERT_TRUE(p.path.TimeAtPosition(&t, {0.0f, 100.0f, 15.0f, 1.0f}));
  EXPECT_NEAR(t, 1.5f, 1e-5f);
  EXPECT_FALSE(p.path.TimeAtPosition(&t, {0.0f, 100.0f, -5.0f, 1.0f}));  // behind the first key
  // Index 0 is also the answer for a point before the path, so it does not prove that the point
  // lies on the first segment.
  EXPECT_EQ(p.path.FindKeyBehind({0.0f, 100.0f, -5.0f, 1.0f}), 0);
}

TEST(FlightPath, SampleLinearBlendsKeysAndFailsAtTheLastKey) {
  std::vector<SFlightPathKey> keys = Straight(3, 10.0f);
  keys[0].fScalar = 1.0f;
  keys[1].fScalar = 3.0f;
  Path p(keys);
  SFlightPathKey out;
  // A quarter of the way from key 0 to key 1: z = 0.25 * 10 and the scalar is 1 + 0.25 * (3 - 1) =
  // 1.5.
  ASSERT_TRUE(p.path.SampleLinear(&out, 0.25f));
  EXPECT_NEAR(out.vPosition.z, 2.5f, 1e-5f);
  EXPECT_NEAR(out.fScalar, 1.5f, 1e-5f);
  EXPECT_EQ(out.vPosition.w, 1.0f);
  EXPECT_EQ(out.vVelocity.w, 0.0f);
  // Unlike Evaluate, this sampler needs a following key to blend with, so the last key's own time
  // already fails.
  EXPECT_FALSE(p.path.SampleLinear(&out, 2.0f));
  EXPECT_FALSE(p.path.SampleLinear(&out, -1.0f));
}

TEST(FlightPath, EvaluateDirectionIsTheBezierTangent) {
  Path p(Straight(4, 10.0f));
  zylib::Vector4 d;
  ASSERT_TRUE(p.path.EvaluateDirection(0.0f, 0, &d));  // at the first key: its velocity normalised
  EXPECT_NEAR(d.z, 1.0f, 1e-5f);
  ASSERT_TRUE(p.path.EvaluateDirection(0.5f, 0, &d));
  // Between keys the result is not normalised, so its length depends on the segment; only the
  // direction can be compared with the value at a key.
  EXPECT_NEAR(d.z, 10.0f, 1e-4f);  // d/du over a 1 s segment at 10 units/s
  EXPECT_FALSE(p.path.EvaluateDirection(9.0f, 0, &d));
  EXPECT_EQ(d.x, 1.0f);
}

TEST(FlightPath, LongNamesAreCutTo31BytesAndANul) {
  COrv7FlightPath p;
  const std::string longName(40, 'n');
  p.SetName(longName.c_str(), 40);
  EXPECT_EQ(p.GetNameLength(), 31);
  EXPECT_EQ(std::string(p.GetName()), std::string(31, 'n'));
  p.SetGroupName("grp", 3);
  EXPECT_EQ(std::string(p.GetGroupName()), "grp");
}

TEST(FlightPath, TubeSamplesAtTheSpacingAndLaysEdgesBesideTheCentre) {
  Path p(Straight(3, 100.0f));  // 200 units in 2 s at 100 units/s: spacing 50 gives 0, 0.5 ... 2.0
  p.path.m_fTubeWidth = 200.0f;
  p.path.m_uFlags = 0x8u;  // not laid on the ground
  EXPECT_EQ(p.path.CountTubeSamples(), 5);
  p.path.BuildTube();
  ASSERT_EQ(p.path.GetTubeRingCount(), 5);
  // Ring 1 is the sample at 0.5 s. Travel along +z gives the side (-1, 0, 0), so edge A lies at
  // -50 and edge B opposite it.
  const SFlightPathTubeRing& r = p.path.GetTubeRings()[1];
  EXPECT_NEAR(r.vCentre.z, 50.0f, 1e-2f);
  EXPECT_NEAR(r.vEdgeA.x, -50.0f, 1e-3f);  // side (-d.z, 0, d.x), half-width 200/2 - 50
  EXPECT_NEAR(r.vEdgeB.x, 50.0f, 1e-3f);
  EXPECT_EQ(r.vEdgeA.w, 1.0f);
}

TEST(FlightPath, GroupLookups) {
  COrv7FlightPathGroup g;
  EXPECT_EQ(g.GetRandomPath(), nullptr);
  g.m_pPaths = new COrv7FlightPath[2];
  g.m_nPathCount = 2;
  g.m_pPaths[0].SetName("a", 1);
  g.m_pPaths[0].SetPathId(pathtest::Hash("a"));
  // This path gets an id but no name, so finding it by the name "b" shows that the lookup compares
  // hashes.
  g.m_pPaths[1].SetPathId(pathtest::Hash("b"));
  g.m_pPaths[1].m_nKind = 1;
  EXPECT_EQ(g.FindPathByName("b", 1), &g.m_pPaths[1]);
  EXPECT_EQ(g.FindPathById(12345), nullptr);
  EXPECT_EQ(g.GetPath(2), nullptr);
  EXPECT_TRUE(g.HasAsmPath());
  EXPECT_NE(g.GetRandomPath(), nullptr);
}

// The path lasts 2 s, so a single step of 2.5 s overshoots it. The velocity falling from 10 to 1
// along z shows the reset to the idle values, since x and z of the position are zero at the start
// as well.
TEST(FlightPathTrace, APastTheEndUpdateEndsAtOnce) {
  Path p(Straight(3, 10.0f));
  ORV::COrv7FlightPathTrace trace;
  trace.Start(&p.path);
  EXPECT_NEAR(trace.m_position.z, 0.0f, 1e-6f);
  EXPECT_NEAR(trace.m_velocity.z, 10.0f, 1e-6f);
  trace.Update(2.5f);
  EXPECT_FALSE(trace.IsRunning());
  EXPECT_EQ(trace.m_position.x, 0.0f);
  EXPECT_EQ(trace.m_position.z, 0.0f);
  EXPECT_EQ(trace.m_velocity.z, 1.0f);
  EXPECT_EQ(trace.m_velocity.x, 0.0f);
}

TEST(FlightPathTrace, PlaysThePathAt60Hz) {
  Path p(Straight(3, 10.0f));
  ORV::COrv7FlightPathTrace trace;
  trace.Start(&p.path);
  // 90 steps of 1/60 s add up to 1.5 s, which is z = 15 in the segment that starts at key 1.
  for (int i = 0; i < 90; ++i) trace.Update(1.0f / 60.0f);
  ASSERT_TRUE(trace.IsRunning());
  EXPECT_NEAR(trace.m_position.z, 15.0f, 1e-2f);
  EXPECT_EQ(trace.m_position.w, 1.0f);
  EXPECT_NEAR(trace.m_velocity.z, 10.0f, 1e-4f);
  EXPECT_EQ(trace.m_nIndex, 1);
}

TEST(FlightPathTrace, StartWithoutAPathStaysIdle) {
  ORV::COrv7FlightPathTrace trace;
  trace.Start(static_cast<const COrv7FlightPathBase*>(nullptr));
  trace.Update(1.0f);
  EXPECT_FALSE(trace.IsRunning());
  EXPECT_EQ(trace.m_velocity.z, 1.0f);
  EXPECT_EQ(trace.m_position.w, 1.0f);
}

}  // namespace
