/*
 * These tests drive the bomb impact prediction against a scripted world, so the expected points
 * can be worked out by hand. The fixture fills the global weapon parameter blocks with simple
 * numbers, puts the player 500 up at 100 forward, and Frame runs one Update followed by one
 * LateStep. The simulation asks the fake world for segment tests, the fake records them and
 * answers by sampling, and the tests read both the recorded requests and the predicted point.
 * Further tests call the sample filter, the ground solver, the parameter lookup and the target
 * scan directly. The parameter areas and the filters are shared static state, so they are reset
 * before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/arms/ArmsIntersectSim.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "core/math/SampleFilter.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"

using namespace ORV;

namespace {

// Flat ground at height 0 with an optional box hill; segment tests walk the segment and hit the
// first sample inside the hill or below the ground.
class FakeDropWorld : public COrv7ArmsDropWorld {
public:
  bool bHasPlayer = true;
  SArmsDropPlayer player;
  float fGround = 0.0f;
  // With both x limits at 1e9 the hill is out of reach until a test moves it.
  float fHillMinX = 1e9f, fHillMaxX = 1e9f, fHillTop = 0.0f;
  // Copied into the result of a hit. The tests expect 1 to be reported as an object hit and the
  // default 2 not to be.
  int32_t nHitKind = 2;
  // Add allocates these requests and the destructor deletes them. The vectors filters and extras
  // are filled in step with this one, so one index describes one request in all three.
  std::vector<COrv7IntersectRequest*> requests;
  std::vector<uint32_t> filters;
  std::vector<bool> extras;
  COrv7ObjBase* pPlayerObj = nullptr;
  std::vector<COrv7ObjBase*> objects;
  std::vector<COrv7ObjBase*> marked;
  COrv7ObjBase* GetPlayerObject() override { return pPlayerObj; }
  // Position and radius are ignored on purpose: the whole list is handed over, up to nMax, so any
  // rejection by distance seen in a test is the simulation's own work.
  int32_t GatherObjects(const zylib::Vector4&, float, COrv7ObjBase** pp, int32_t nMax) override {
    int32_t n = 0;
    for (COrv7ObjBase* p : objects)
      if (n < nMax) pp[n++] = p;
    return n;
  }
  void NotifyTargetMarked(COrv7ObjBase* p) override { marked.push_back(p); }

  ~FakeDropWorld() override {
    for (COrv7IntersectRequest* r : requests) delete r;
  }
  bool GetPlayer(SArmsDropPlayer* pOut) override {
    // Without a player the output is left untouched, so the caller has to go by the return value.
    if (bHasPlayer) *pOut = player;
    return bHasPlayer;
  }
  float GetGroundHeight(const zylib::Vector4&) override { return fGround; }
  COrv7IntersectRequest* RequestSegment(const zylib::Vector4& s, const zylib::Vector4& e, float fRadius,
                                        uint32_t uFilter, int32_t, bool) override {
    return Add(s, e, fRadius, uFilter, false);
  }
  COrv7IntersectRequest* RequestSegmentEx(const zylib::Vector4& s, const zylib::Vector4& e, float fRadius,
                                          uint32_t uFilter, int32_t, bool, bool bExtra) override {
    return Add(s, e, fRadius, uFilter, bExtra);
  }
  // Samples the straight segment at 257 points, both ends included, and stores the first one that
  // hits. On a miss the request keeps the values it was created with. The reported point can lie
  // up to one step past the true surface: a segment that drops 512 is sampled every 2, which is
  // why the tests allow a tolerance.
  void FetchResult(COrv7IntersectRequest* r) override {
    for (int i = 0; i <= 256; ++i) {
      const float f = static_cast<float>(i) / 256.0f;
      const zylib::Vector4 p{r->m_vStart.x + (r->m_vEnd.x - r->m_vStart.x) * f,
                             r->m_vStart.y + (r->m_vEnd.y - r->m_vStart.y) * f,
                             r->m_vStart.z + (r->m_vEnd.z - r->m_vStart.z) * f, 1.0f};
      // The hill has no z limits and reaches down without end, so only x and the top decide.
      const bool bHill = p.x >= fHillMinX && p.x <= fHillMaxX && p.y <= fHillTop;
      if (bHill || p.y <= fGround) {
        r->m_vHitPosition = p;
        r->m_uCategory = 0x10;
        r->m_nKind = nHitKind;
        return;
      }
    }
  }

private:
  COrv7IntersectRequest* Add(const zylib::Vector4& s, const zylib::Vector4& e, float fRadius, uint32_t uFilter,
                             bool bExtra) {
    auto* r = new COrv7IntersectRequest;
    r->m_vStart = s;
    r->m_vEnd = e;
    r->m_fRadius = fRadius;
    requests.push_back(r);
    filters.push_back(uFilter);
    extras.push_back(bExtra);
    return r;
  }
};

class ArmsIntersectSimTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetArmsParamAreas();
    COrv7ArmsIntersectSim::ResetFilters();
    // Types 15, 16, 17 and 27 are the ones whose parameters the tests below read. Each block of
    // each type gets the same values, so a test that cares about block choice has to change one
    // itself.
    for (int32_t nType : {15, 16, 17, 27}) {
      SArmsParamArea* pArea = GetArmsParamArea(nType);
      ASSERT_NE(pArea, nullptr);
      for (int32_t b = 0; b < pArea->nBlocks; ++b) {
        // Word 6 comes back as fSpeedAddend and word 7 as fBlastRadius. Word 13 is the vertical
        // acceleration and must be negative for a prediction to be made.
        SetArmsWordFloat(pArea->Block(b), 6, 0.0f);
        SetArmsWordFloat(pArea->Block(b), 7, 30.0f);
        SetArmsWordFloat(pArea->Block(b), 13, -9.8f);
      }
    }
    world.player.nWeaponType = 15;
    world.player.position = {0.0f, 500.0f, 0.0f, 1.0f};
    world.player.velocity = {0.0f, 0.0f, 100.0f, 0.0f};
    world.player.forward = {0.0f, 0.0f, 1.0f, 0.0f};
    sim.Reset();
  }
  void TearDown() override {
    ResetArmsParamAreas();
    COrv7ArmsIntersectSim::ResetFilters();
  }
  // One game frame. The tests look at requests and results after both calls, in this order.
  void Frame() {
    sim.Update(1.0f / 60.0f);
    sim.LateStep(1.0f / 60.0f);
  }
  // The world is declared before the simulation that holds its address, so it is built first and
  // destroyed last.
  FakeDropWorld world;
  COrv7ArmsIntersectSim sim{&world};
};

}  // namespace

TEST(SampleFilterTest, MedianAndAverageOfFilledSamples) {
  COrv7SampleFilter f(7, COrv7SampleFilter::kMedian);
  // An empty filter answers 0 instead of reading unset samples.
  EXPECT_EQ(f.GetMedian(), 0.0f);
  f.Push(5.0f);
  f.Push(1.0f);
  f.Push(100.0f);
  // Sorted, the samples are 1, 5, 100, so the median is 5 while the average is pulled up to about
  // 35.3.
  EXPECT_EQ(f.GetMedian(), 5.0f);
  EXPECT_FLOAT_EQ(f.GetAverage(), 106.0f / 3.0f);
  for (int i = 0; i < 7; ++i) f.Push(2.0f);  // the ring forgets the first samples
  EXPECT_EQ(f.GetFilled(), 7);
  EXPECT_EQ(f.GetMedian(), 2.0f);
  // The ring now holds six times 2 and once 1000, and the middle of the seven is still 2.
  f.Push(1000.0f);  // one jump does not move the median
  EXPECT_EQ(f.GetMedian(), 2.0f);
}

TEST_F(ArmsIntersectSimTest, OnlyBombTypesGivePointAndTime) {
  struct Case {
    int32_t nType;
    bool bPoint;
  };
  // The values sit on both sides of each limit: 14 and 15, 17 and 18. Type 27 has a parameter area
  // but still gives no point.
  const Case cases[] = {{-1, false}, {0, false}, {14, false}, {15, true}, {16, true}, {17, true}, {18, false},
                        {27, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nType);
    // Starts each case fresh, so that a point predicted for the previous type cannot make this one
    // pass.
    sim.Reset();
    world.player.nWeaponType = c.nType;
    Frame();
    zylib::Vector4 p;
    EXPECT_EQ(sim.GetImpactPoint(&p), c.bPoint);
    if (!c.bPoint) EXPECT_EQ(sim.GetTimeToImpact(), 0.0f);
    else EXPECT_GT(sim.GetTimeToImpact(), 0.0f);
  }
}

TEST_F(ArmsIntersectSimTest, LevelReleaseLandsOnTheBallisticPoint) {
  Frame();
  ASSERT_EQ(world.requests.size(), 2u);  // no climb: first half, second half
  EXPECT_EQ(sim.m_bClimbing, 0);
  EXPECT_FALSE(world.extras[1]);
  EXPECT_EQ(world.filters[0], 2u);
  EXPECT_FLOAT_EQ(world.requests[0]->m_fRadius, 0.1f);
  // The fall from 500 takes sqrt(1000 / 9.8), about 10.1 s, so at 100 per second the bomb lands
  // near z = 1010. The 2 percent margin below allows about 20.
  const float t = std::sqrt(2.0f * 500.0f / 9.8f);
  zylib::Vector4 p;
  ASSERT_TRUE(sim.GetImpactPoint(&p));
  EXPECT_NEAR(p.y, 0.0f, 2.0f);
  EXPECT_NEAR(p.z, 100.0f * t, 0.02f * 100.0f * t);
  EXPECT_EQ(p.w, 1.0f);
  EXPECT_NEAR(sim.GetTimeToImpact(), t, 0.05f);
  EXPECT_EQ(sim.m_bObjectHit, 0);
}

TEST_F(ArmsIntersectSimTest, ObjectHitAndFilterByAirframe) {
  // Two things differ from the level release: the hit kind 1 sets the object flag, and airframe
  // class 4 changes the request filter from 2 to 16.
  world.nHitKind = 1;
  world.player.nAirframeClass = 4;
  Frame();
  EXPECT_EQ(sim.m_bObjectHit, 1);
  EXPECT_EQ(world.filters[0], 16u);
}

TEST_F(ArmsIntersectSimTest, ClimbingReleaseTestsTheArcToTheApexFirst) {
  world.player.velocity = {0.0f, 60.0f, 80.0f, 0.0f};
  Frame();
  ASSERT_EQ(world.requests.size(), 3u);
  EXPECT_EQ(sim.m_bClimbing, 1);
  const COrv7IntersectRequest* climb = world.requests[0];
  // The apex comes after 60 / 9.8, about 6.12 s. By then the bomb has risen to about 683.7 and
  // moved about 489.8 forward, which is where the climb segment has to end.
  const float ta = 60.0f / 9.8f;
  EXPECT_NEAR(climb->m_vEnd.y, 500.0f + 60.0f * ta - 4.9f * ta * ta, 0.1f);
  EXPECT_NEAR(climb->m_vEnd.z, 80.0f * ta, 0.1f);
  // The first half starts at the apex, level.
  EXPECT_FLOAT_EQ(world.requests[1]->m_vStart.y, climb->m_vEnd.y);
}

TEST_F(ArmsIntersectSimTest, HillOnTheWayUpBecomesTheImpactPoint) {
  world.player.velocity = {80.0f, 60.0f, 0.0f, 0.0f};
  // The climb segment spans about 489.8 in x, so the samples are about 1.91 apart. The first one
  // inside the hill is number 53, near x = 101.4, and well below the top of 600.
  world.fHillMinX = 100.0f;
  world.fHillMaxX = 120.0f;
  world.fHillTop = 600.0f;
  Frame();
  zylib::Vector4 p;
  ASSERT_TRUE(sim.GetImpactPoint(&p));
  EXPECT_GE(p.x, 100.0f);
  EXPECT_LE(p.x, 103.0f);  // the fake walks the arc in 256 steps
  EXPECT_GT(p.y, 500.0f);  // on the rising arc, above the start
}

TEST_F(ArmsIntersectSimTest, BelowGroundKeepsThePreviousPoint) {
  Frame();
  zylib::Vector4 before;
  ASSERT_TRUE(sim.GetImpactPoint(&before));
  // No new request may appear after this count: a start below the ground is given up before any
  // segment test, and the old point stays.
  const size_t n = world.requests.size();
  world.fGround = 600.0f;  // the player is now below the ground
  Frame();
  zylib::Vector4 after;
  ASSERT_TRUE(sim.GetImpactPoint(&after));
  EXPECT_EQ(world.requests.size(), n);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.z, before.z);
}

TEST_F(ArmsIntersectSimTest, VerticalAccelerationNotBelowZeroGivesNoPrediction) {
  // NaN is listed because it fails every ordered comparison: a check written as "a >= 0" would let
  // it through, so the rule has to be that the value is below zero.
  for (float a : {0.0f, 9.8f, NAN}) {
    SCOPED_TRACE(a);
    sim.Reset();
    world.requests.clear();
    SetArmsWordFloat(GetArmsParamArea(15)->Block(0), 13, a);
    Frame();
    zylib::Vector4 p;
    // The call still succeeds because the type is a bomb; the missing prediction shows as a point
    // at the origin and a time of 0.
    ASSERT_TRUE(sim.GetImpactPoint(&p));
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_TRUE(world.requests.empty());
    EXPECT_EQ(sim.GetTimeToImpact(), 0.0f);
  }
}

TEST_F(ArmsIntersectSimTest, SolveGroundHitSmoothsTheGroundPoint) {
  float t;
  zylib::Vector4 g;
  // 490 = 4.9 * t * t gives t = 10 s, and 10 per second forward gives z = 100.
  ASSERT_TRUE(sim.SolveGroundHit({0, 490, 0, 1}, {0, 0, 10, 0}, -9.8f, &t, &g));
  EXPECT_NEAR(t, 10.0f, 1e-4f);
  EXPECT_NEAR(g.z, 100.0f, 1e-3f);
  // One wild frame does not move the point much: the median of 100 and 1000 pushes is the larger
  // only once two of three samples agree.
  ASSERT_TRUE(sim.SolveGroundHit({0, 490, 0, 1}, {0, 0, 10, 0}, -9.8f, &t, &g));
  ASSERT_TRUE(sim.SolveGroundHit({0, 490, 0, 1}, {0, 0, 100, 0}, -9.8f, &t, &g));
  // The third call alone would land at 1000, but the samples are 100, 100, 1000 and their median
  // stays 100.
  EXPECT_NEAR(g.z, 100.0f, 1e-3f);
  // A start already at height 0 has no fall left to solve, so the call reports failure.
  EXPECT_FALSE(sim.SolveGroundHit({0, 0, 0, 1}, {0, 0, 10, 0}, -9.8f, &t, &g));
}

TEST_F(ArmsIntersectSimTest, DropParamsFollowTypeModeAndAirframe) {
  SetArmsWordFloat(GetArmsParamArea(15)->Block(1), 6, 11.0f);
  SetArmsWordFloat(GetArmsParamArea(17)->Block(1), 6, 22.0f);
  SetArmsWordFloat(GetArmsParamArea(27)->Block(0), 6, 33.0f);
  SetArmsWordFloat(GetArmsParamArea(16)->Block(0), 6, 44.0f);
  // The arguments are type, mode word and airframe class. Distinct numbers show which block was
  // read: type 15 at mode 3 takes block 1, and the unknown type 99 gets the same 11 as type 15.
  EXPECT_EQ(COrv7ArmsIntersectSim::GetDropParams(15, 3, 0).fSpeedAddend, 11.0f);
  EXPECT_EQ(COrv7ArmsIntersectSim::GetDropParams(15, 0, 4).fSpeedAddend, 0.0f);
  EXPECT_EQ(COrv7ArmsIntersectSim::GetDropParams(17, 3, 4).fSpeedAddend, 22.0f);
  EXPECT_EQ(COrv7ArmsIntersectSim::GetDropParams(27, 3, 4).fSpeedAddend, 33.0f);
  EXPECT_EQ(COrv7ArmsIntersectSim::GetDropParams(16, 3, 4).fSpeedAddend, 44.0f);
  EXPECT_EQ(COrv7ArmsIntersectSim::GetDropParams(99, 3, 0).fSpeedAddend, 11.0f);
  EXPECT_EQ(COrv7ArmsIntersectSim::GetDropParams(15, 0, 0).fBlastRadius, 30.0f);
}

TEST_F(ArmsIntersectSimTest, HelicopterModeDropsSidewaysMotionAndHalvesDescent) {
  world.player.nModeWord = 3;
  // With the heading along z, only the 40 forward part of the horizontal motion may remain; the 30
  // along x has to vanish.
  world.player.velocity = {30.0f, -20.0f, 40.0f, 0.0f};
  world.player.forward = {0.0f, 0.0f, 1.0f, 0.0f};
  Frame();
  ASSERT_GE(world.requests.size(), 1u);
  const COrv7IntersectRequest* first = world.requests[0];
  // x motion is sideways to a heading along z: the arc stays at x = 0.
  EXPECT_NEAR(first->m_vEnd.x, 0.0f, 1e-3f);
  EXPECT_GT(first->m_vEnd.z, 0.0f);
}

namespace {
class LockableObj : public COrv7ObjBase {
public:
  bool bLockable = true;
  bool CanLockOn(const int32_t*) override { return bLockable; }
};
}  // namespace

TEST_F(ArmsIntersectSimTest, ScanTargetsCountsEnemiesInTheBlast) {
  // Blast radius 30 at the origin: an object counts strictly inside 30 - 5 + its radius.
  LockableObj player;
  player.m_nSide = 1;
  world.pPlayerObj = &player;
  // The player is in its own gather list, so the scan must not count it as a target.
  world.objects.push_back(&player);
  // No frame is run here. The type is set by hand and picks the blast radius, while the impact
  // point stays at the origin.
  sim.m_nWeaponType = 16;
  struct Case {
    const char* pszName;
    float fDistance;
    int32_t nSide, nKind, nCategory;
    uint32_t uLife;
    bool bLockable;
    bool bCounts;
  };
  // Each row after the first two changes one property of an object well inside the limit. With
  // radius 30 and object radius 0 the limit is 25: 24 counts, and exactly 25 does not.
  const Case cases[] = {
      {"inside", 24.0f, 2, 0, 0, 0, true, true},         {"edge", 25.0f, 2, 0, 0, 0, true, false},
      {"own team", 10.0f, 1, 0, 0, 0, true, false},      {"kind 12", 10.0f, 2, 12, 0, 0, true, false},
      {"category 18", 10.0f, 2, 0, 18, 0, true, false},  {"category 21", 10.0f, 2, 0, 21, 0, true, false},
      {"category 22", 10.0f, 2, 0, 22, 0, true, false},  {"dead", 10.0f, 2, 0, 0, 0x1, true, false},
      {"removed", 10.0f, 2, 0, 0, 0x800000, true, false}, {"no lock", 10.0f, 2, 0, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    LockableObj o;
    o.m_current.m_vPosition = {c.fDistance, 0.0f, 0.0f, 1.0f};
    o.m_nSide = c.nSide;
    o.m_nKind = c.nKind;
    o.m_nCategory = c.nCategory;
    o.m_life.m_uFlags = c.uLife;
    o.bLockable = c.bLockable;
    // Keeps the player in slot 0 and drops the object of the previous round, which no longer
    // exists.
    world.objects.resize(1);
    world.objects.push_back(&o);
    EXPECT_EQ(sim.ScanTargets(false), c.bCounts);
  }
}

TEST_F(ArmsIntersectSimTest, ScanTargetsNotifiesEveryMarkedTarget) {
  LockableObj player, a, b, c;
  player.m_nSide = 1;
  a.m_nSide = b.m_nSide = c.m_nSide = 2;
  // Bit 0x8 is the mark looked for. a is marked and near, b is near but unmarked, c is marked but
  // 100 away, so only a may be notified.
  a.m_uLockMark = 0x8u;
  c.m_uLockMark = 0x8u;
  c.m_current.m_vPosition = {0.0f, 0.0f, 100.0f, 1.0f};  // marked but outside
  world.pPlayerObj = &player;
  world.objects = {&player, &a, &b, &c};
  sim.m_nWeaponType = 16;
  EXPECT_TRUE(sim.ScanTargets(true));
  ASSERT_EQ(world.marked.size(), 1u);
  EXPECT_EQ(world.marked[0], &a);
  world.objects = {&player, &c};
  world.marked.clear();
  // With c alone, the mark does not make up for the distance: nothing counts and nothing is
  // notified.
  EXPECT_FALSE(sim.ScanTargets(true));
  EXPECT_TRUE(world.marked.empty());
}
