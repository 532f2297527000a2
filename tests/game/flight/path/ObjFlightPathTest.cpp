#include "game/flight/path/ObjFlightPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PathData.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/flight/path/OffsetFlightPath.h"
#include "game/mission/MissionEventSink.h"

namespace {

using ORV::COrv7Obj_FlightPath;
using pathtest::Straight;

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

struct Events : COrv7MissionEventSink {
  int starts = 0, ends = 0;
  void OnPathStart(ORV::COrv7ObjBase*, int32_t) override { ++starts; }
  void OnPathEnd(ORV::COrv7ObjBase*) override { ++ends; }
};

struct FollowerTest : ::testing::Test {
  Events events;
  void SetUp() override { COrv7MissionEventSink::SetInstance(&events); }
  void TearDown() override { COrv7MissionEventSink::SetInstance(nullptr); }
};

TEST(ObjFlightPath, WobbleWeightAtTheApproachEnds) {
  struct Case {
    float u, w;
  };
  for (const Case& c : {Case{0.0f, 0.0f}, Case{0.05f, 0.5f}, Case{0.5f, 1.0f}, Case{0.9f, 1.0f}, Case{1.0f, 0.0f}})
    EXPECT_NEAR(COrv7Obj_FlightPath::ApproachWeight(c.u), c.w, 1e-5f) << c.u;
}

TEST_F(FollowerTest, ApproachFliesTheCurveAtThePathsSpeedThenRidesThePathToItsEnd) {
  Path p(Straight(3, 100.0f, 1000.0f));  // z 1000 .. 1200 at 100 units/s
  COrv7Obj_FlightPath f;
  EXPECT_FALSE(f.IsActive());
  const zylib::Vector4 p0 = {0, 100, 0, 1}, p1 = {0, 100, 333, 1}, p2 = {0, 100, 666, 1}, p3 = {0, 100, 1000, 1};
  f.StartApproach(&p.path, {0, 0, 0, 0}, p0, p1, p2, p3);
  EXPECT_EQ(events.starts, 1);
  EXPECT_EQ(f.m_nState, COrv7Obj_FlightPath::kApproach);
  EXPECT_NEAR(f.m_fCurveLength, 1000.0f, 1e-1f);
  EXPECT_EQ(f.m_pWobblePath, nullptr);  // no database: no wobble
  int frames = 0;
  while (f.m_nState == COrv7Obj_FlightPath::kApproach && frames < 1000) {
    ASSERT_TRUE(f.Update(1.0f / 60.0f));
    ++frames;
  }
  EXPECT_NEAR(frames, 600, 1);  // 1000 units at 100 units/s
  EXPECT_NEAR(f.m_vPosition.z, 1000.0f, 1.0f);
  EXPECT_NEAR(f.m_vVelocity.z, 100.0f, 1e-4f);
  EXPECT_TRUE(f.IsActive());
  while (f.Update(1.0f / 60.0f)) ++frames;
  EXPECT_EQ(f.m_nState, COrv7Obj_FlightPath::kPathEnded);
  EXPECT_EQ(events.ends, 1);
  EXPECT_FALSE(f.IsFinished());
  EXPECT_FALSE(f.Update(1.0f / 60.0f));
  EXPECT_TRUE(f.IsFinished());
  EXPECT_FALSE(f.IsActive());
}

TEST_F(FollowerTest, OnThePathThePoseFollowsTheKeys) {
  Path p(Straight(3, 10.0f));
  COrv7Obj_FlightPath f;
  f.StartOnPath(&p.path);
  EXPECT_EQ(events.starts, 1);
  EXPECT_EQ(f.m_nState, COrv7Obj_FlightPath::kOnPath);
  for (int i = 0; i < 90; ++i) ASSERT_TRUE(f.Update(1.0f / 60.0f));
  EXPECT_NEAR(f.m_vPosition.z, 15.0f, 1e-2f);
  EXPECT_NEAR(f.m_vVelocity.z, 10.0f, 1e-4f);
  EXPECT_EQ(f.m_nKeyIndex, 1);
}

TEST_F(FollowerTest, TheApproachCarriesTheWobbleOfTheMissionsApproachPath) {
  // A wobble path of side offsets in the mission's path data.
  std::vector<SFlightPathKey> keys = {pathtest::Key(0.0f, {20, 0, 0, 1}, {0, 0, 0, 0}),
                                      pathtest::Key(30.0f, {20, 0, 0, 1}, {0, 0, 0, 0})};
  pathtest::GroupSpec g{"ApproachPathGroup", 0, {}};
  pathtest::PathSpec ps;
  ps.name = "path1";
  ps.keyCount = 2;
  g.paths.push_back(ps);
  const std::vector<uint8_t> bytes = pathtest::Descriptor({g});
  COrv7FlightPathDataBase::Create();
  COrv7FlightPathDataBase::GetInstance()->Load(bytes.data(), static_cast<uint32_t>(bytes.size()), keys.data(), 128);
  Path p(Straight(3, 100.0f, 1000.0f));
  COrv7Obj_FlightPath f;
  f.StartApproach(&p.path, {0, 0, 0, 0}, {0, 100, 0, 1}, {0, 100, 333, 1}, {0, 100, 666, 1}, {0, 100, 1000, 1});
  ASSERT_NE(f.m_pWobblePath, nullptr);
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(f.Update(1.0f / 60.0f));  // u = 0.5: full weight
  EXPECT_NEAR(std::fabs(f.m_vPosition.x), 20.0f, 1e-2f);
  EXPECT_NEAR(f.m_vPosition.z, 500.0f, 1.0f);
  COrv7FlightPathDataBase::Release();
}

TEST(ObjFlightPath, NothingRunsWithoutAPathOrACurve) {
  COrv7Obj_FlightPath f;
  EXPECT_FALSE(f.Update(0.1f));
  Path p(Straight(2, 10.0f));
  const zylib::Vector4 z = {0, 0, 0, 1};
  f.StartApproach(&p.path, {0, 0, 0, 0}, z, z, z, z);
  EXPECT_EQ(f.m_fCurveLength, 0.0f);
  EXPECT_FALSE(f.Update(0.1f));
  EXPECT_EQ(f.m_nState, COrv7Obj_FlightPath::kApproach);
}

TEST(ObjFlightPath, StateNamesAndShortBuffers) {
  COrv7Obj_FlightPath f;
  struct Case {
    int32_t state;
    const char* name;
  };
  for (const Case& c : {Case{0, "None"}, Case{1, "?????"}, Case{2, "??????"}, Case{3, "??????(1)"},
                        Case{4, "??????(2)"}, Case{9, "None"}}) {
    f.m_nState = c.state;
    char buf[32];
    std::memset(buf, 'x', sizeof(buf));
    f.GetStateName(buf, sizeof(buf));
    EXPECT_STREQ(buf, c.name);
  }
  f.m_nState = 3;
  char small[4] = {'x', 'x', 'x', 'x'};
  f.GetStateName(small, 3);
  EXPECT_EQ(std::string(small, 4), "???x");
}

TEST(OffsetFlightPath, A2Point5SecondPathGivesThreeRecordsTheFirstZero) {
  const std::vector<SFlightPathKey> keys = {pathtest::Key(0.0f, {0, 0, 0, 1}, {0, 0, 10, 0}),
                                            pathtest::Key(2.5f, {0, 0, 25, 1}, {0, 0, 10, 0})};
  COrv7OffsetFlightPath o;
  o.Build(2, keys.data());
  ASSERT_EQ(o.GetRecordCount(), 3);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(o.GetRecord(0)) % 64, 0u);
  const SFlightPathKey* r = o.GetRecord(0);
  EXPECT_EQ(r->vPosition.x, 0.0f);
  EXPECT_EQ(r->vPosition.z, 0.0f);
  EXPECT_EQ(r->vVelocity.z, 0.0f);
  EXPECT_EQ(o.GetRecord(2)->fTime, 2.0f);
  EXPECT_EQ(o.GetRecord(3), nullptr);
}

TEST(OffsetFlightPath, AStraightPathDeviatesByHalfItsVelocityAwayFromItsEnds) {
  const std::vector<SFlightPathKey> keys = Straight(21, 10.0f);
  COrv7OffsetFlightPath o;
  o.Build(21, keys.data());
  ASSERT_EQ(o.GetRecordCount(), 21);
  for (int i = 3; i <= 18; ++i) {
    EXPECT_NEAR(o.GetRecord(i)->vPosition.z, 5.0f, 1e-3f) << i;
    EXPECT_NEAR(o.GetRecord(i)->vVelocity.z, 0.0f, 1e-4f) << i;
  }
  EXPECT_NEAR(o.GetRecord(1)->vPosition.z, 0.0f, 1e-3f);  // its window starts before the path
  EXPECT_NEAR(o.GetRecord(2)->vPosition.z, 5.0f * 2.0f / 3.0f, 1e-3f);
  EXPECT_NEAR(o.GetRecord(19)->vPosition.z, 5.0f / 3.0f, 1e-3f);
  EXPECT_NEAR(o.GetRecord(20)->vPosition.z, 0.0f, 1e-5f);
  zylib::Vector4 p, r;
  ASSERT_TRUE(o.Evaluate(5.0f, &p, &r));
  EXPECT_NEAR(p.z, o.GetRecord(5)->vPosition.z, 1e-4f);
  EXPECT_FALSE(o.Evaluate(20.5f, &p, &r));
  EXPECT_EQ(p.z, 0.0f);
}

TEST(OffsetFlightPath, AnEmptyKeyListBuildsNoTable) {
  COrv7OffsetFlightPath o;
  o.Build(0, nullptr);
  EXPECT_EQ(o.GetRecordCount(), 0);
  EXPECT_EQ(o.GetRecord(0), nullptr);
  zylib::Vector4 p, r;
  EXPECT_FALSE(o.Evaluate(0.0f, &p, &r));
  zylib::Vector4 d = {0, 0, 0, 0};
  COrv7OffsetFlightPath::AngleDifference({3.0f, -3.0f, 0.5f, 0}, {-3.0f, 3.0f, 0.0f, 0}, &d);
  EXPECT_NEAR(d.x, 6.0f - 2.0f * 3.14159265f, 1e-5f);
  EXPECT_NEAR(d.y, -6.0f + 2.0f * 3.14159265f, 1e-5f);
  EXPECT_NEAR(d.z, 0.5f, 1e-6f);
}

}  // namespace
