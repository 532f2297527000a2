/*
 * Exercises a helicopter flight path that goes from idle through an approach curve onto the path
 * and back to idle. Start shapes a Bezier from the owner's position and velocity to the trace's
 * first point and velocity, so tests must set those beforehand. Update then moves along the curve
 * until it arrives, after which the trace leads until its path pointer is null. Start and end are
 * reported through a global event sink.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/mission/MissionEventSink.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjHeliFlightPath.h"

namespace {

using namespace ORV;

constexpr float kObjHeliFlightPathDt = 1.0f / 60.0f;

// Move speed is separate from m_vVelocity, so a test can set the pace of the approach without
// altering the curve's shape.
struct Heli : COrv7ObjBase {
  float GetMoveSpeed() override { return fMoveSpeed; }
  float fMoveSpeed = 0.0f;
};

struct Events : COrv7MissionEventSink {
  void OnPathStart(COrv7ObjBase* p, int32_t /*nPathId*/) override { pStarted = p; }
  void OnPathEnd(COrv7ObjBase* p) override { pEnded = p; }
  COrv7ObjBase* pStarted = nullptr;
  COrv7ObjBase* pEnded = nullptr;
};

struct Fixture {
  Fixture() {
    COrv7MissionEventSink::SetInstance(&events);
    path.SetOwner(&heli);
  }
  // The sink is global, so it must let go of the events member before that member is destroyed.
  ~Fixture() { COrv7MissionEventSink::SetInstance(nullptr); }
  // The path's first point and velocity, as the trace holds them after its start.
  void SetPathStart(const zylib::Vector4& p, const zylib::Vector4& v) {
    path.m_trace.m_position = p;
    path.m_trace.m_velocity = v;
  }
  Events events;
  Heli heli;
  COrv7ObjHeli_FlightPath path;
  // Its non-null address is enough for Start to leave idle.
  int record = 0;
};

TEST(ObjHeliFlightPathTest, APathAThousandAwayPutsTheInnerPointsAtTenTimesTheEndVelocities) {
  Fixture f;
  f.heli.m_current.m_vPosition = {0.0f, 100.0f, 0.0f, 1.0f};
  f.heli.m_vVelocity = {10.0f, 4.0f, 0.0f, 0.0f};
  f.SetPathStart({0.0f, 100.0f, 1000.0f, 1.0f}, {0.0f, 6.0f, 20.0f, 0.0f});
  f.path.Start(&f.record);
  const zylib::Vector4* p = f.path.m_approach.m_aPoint;
  EXPECT_FLOAT_EQ(p[1].x, 100.0f);
  // Vertical velocity counts half: 100 + 4 * 10 / 2 = 120, while x gets the full 10 * 10 = 100.
  EXPECT_FLOAT_EQ(p[1].y, 120.0f);
  EXPECT_FLOAT_EQ(p[1].z, 0.0f);
  EXPECT_FLOAT_EQ(p[2].x, 0.0f);
  EXPECT_FLOAT_EQ(p[2].y, 70.0f);
  // The second inner point is set back from the path start: 1000 - 20 * 10 = 800, and in height
  // 100 - 6 * 10 / 2 = 70.
  EXPECT_FLOAT_EQ(p[2].z, 800.0f);
  EXPECT_EQ(p[1].w, 1.0f);
  EXPECT_EQ(f.path.m_nState, COrv7ObjHeli_FlightPath::kApproach);
  EXPECT_EQ(f.events.pStarted, &f.heli);
}

TEST(ObjHeliFlightPathTest, ASlowApproachRunsAtThirty) {
  // The approach runs at the mean of the two speeds, but no slower than 30: 10 and 20 average 15
  // and give 30, while 100 and 60 give 80.
  struct Case {
    float fMoveSpeed, fPathSpeed, fApproach;
  } cases[] = {{10.0f, 20.0f, 30.0f}, {30.0f, 30.0f, 30.0f}, {100.0f, 60.0f, 80.0f}};
  for (const Case& c : cases) {
    Fixture f;
    f.heli.fMoveSpeed = c.fMoveSpeed;
    f.SetPathStart({0.0f, 0.0f, 500.0f, 1.0f}, {0.0f, 0.0f, c.fPathSpeed, 0.0f});
    f.path.Start(&f.record);
    EXPECT_FLOAT_EQ(f.path.m_approach.m_fSpeed, c.fApproach);
    const COrv7ObjHeli_Bezier& b = f.path.m_approach;
    EXPECT_FLOAT_EQ(b.m_fDuration, BezierArcLength(b.m_aPoint[0], b.m_aPoint[1], b.m_aPoint[2], b.m_aPoint[3], 5) / c.fApproach);
  }
}

TEST(ObjHeliFlightPathTest, TheApproachEndsOnThePathStartThenThePathRunsToItsEnd) {
  Fixture f;
  f.heli.fMoveSpeed = 50.0f;
  f.heli.m_vVelocity = {50.0f, 0.0f, 0.0f, 0.0f};
  f.SetPathStart({300.0f, 50.0f, 400.0f, 1.0f}, {0.0f, 0.0f, 50.0f, 0.0f});
  f.path.Start(&f.record);
  const float fDuration = f.path.m_approach.m_fDuration;
  // More than a second long, so the run also covers steps before the heading settles on the final
  // tangent.
  ASSERT_GT(fDuration, 1.0f);
  int nSteps = 0;
  // The step limit keeps an approach that never arrives from hanging the test.
  while (f.path.m_nState == COrv7ObjHeli_FlightPath::kApproach && nSteps < 10000) {
    f.path.Update(kObjHeliFlightPathDt);
    ++nSteps;
    if (f.path.m_approach.m_fTime + 1.0f >= fDuration) {
      EXPECT_NEAR(f.path.m_angles.y, 0.0f, 1e-5f);  // the final tangent, along +z
    }
  }
  EXPECT_NEAR(f.path.m_position.x, 300.0f, 1e-3f);
  EXPECT_NEAR(f.path.m_position.z, 400.0f, 1e-3f);
  // The position along the curve carries w = 0, unlike the control points, whose w is 1.
  EXPECT_EQ(f.path.m_position.w, 0.0f);
  EXPECT_EQ(f.path.m_nState, COrv7ObjHeli_FlightPath::kPath);
  f.path.Update(kObjHeliFlightPathDt);
  EXPECT_EQ(f.path.m_nState, COrv7ObjHeli_FlightPath::kPath) << "the trace still runs its path";
  f.path.m_trace.m_pPath = nullptr;  // the trace reaches the path's end
  f.path.Update(kObjHeliFlightPathDt);
  EXPECT_EQ(f.path.m_nState, COrv7ObjHeli_FlightPath::kIdle);
  EXPECT_EQ(f.events.pEnded, &f.heli);
}

TEST(ObjHeliFlightPathTest, AnApproachOfNoLengthArrivesAtOnce) {
  Fixture f;
  f.heli.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  f.SetPathStart({0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
  f.path.Start(&f.record);
  EXPECT_EQ(f.path.m_approach.m_fDuration, 0.0f);
  f.path.Update(kObjHeliFlightPathDt);
  EXPECT_EQ(f.path.m_position.x, 0.0f);
  EXPECT_EQ(f.path.m_position.y, 0.0f);
  EXPECT_EQ(f.path.m_position.z, 0.0f);
  // With zero length and zero duration, a division by either would show up here as NaN or
  // infinity.
  EXPECT_TRUE(std::isfinite(f.path.m_angles.y));
  EXPECT_TRUE(std::isfinite(f.path.m_velocity.x));
  EXPECT_EQ(f.path.m_nState, COrv7ObjHeli_FlightPath::kPath);
}

TEST(ObjHeliFlightPathTest, NothingStartsWithoutAnOwnerOrAPath) {
  Fixture f;
  // The casts choose the overload, since a bare nullptr would fit both.
  f.path.Start(static_cast<const void*>(nullptr));
  EXPECT_EQ(f.path.m_nState, COrv7ObjHeli_FlightPath::kIdle);
  f.path.Start(static_cast<const COrv7FlightPathBase*>(nullptr));
  EXPECT_EQ(f.path.m_nState, COrv7ObjHeli_FlightPath::kIdle);
  // This path never gets an owner, so even a valid record must leave it idle.
  COrv7ObjHeli_FlightPath lone;
  int record = 0;
  lone.Start(&record);
  EXPECT_EQ(lone.m_nState, COrv7ObjHeli_FlightPath::kIdle);
  EXPECT_EQ(f.events.pStarted, nullptr);
}

TEST(ObjHeliBezierTest, ArcLengthSumsTheChordsAndShortDurationsCountAsNone) {
  const zylib::Vector4 a = {0, 0, 0, 1}, b = {0, 0, 100, 1}, c = {0, 0, 200, 1}, d = {0, 0, 300, 1};
  // The control points are evenly spaced on a line, so the chords add up to the full 300.
  EXPECT_NEAR(BezierArcLength(a, b, c, d, 5), 300.0f, 1e-3f);
  EXPECT_EQ(BezierArcLength(a, b, c, d, 0), 0.0f);
  COrv7ObjHeli_Bezier z;
  z.SetDuration(0.01f);
  EXPECT_EQ(z.m_fDuration, 0.0f);
  z.SetDuration(-0.5f);
  // A tiny duration becomes exactly 0 but -0.5 is kept, so the cut-off is not a plain less-than
  // test.
  EXPECT_EQ(z.m_fDuration, -0.5f);
  // Valid indexes are 0 to 3; a write to 4 is ignored and leaves the last point at zero.
  z.SetPoint(4, {9, 9, 9, 9});
  EXPECT_EQ(z.m_aPoint[3].x, 0.0f);
}

}  // namespace
