// The A* path search over path grids made here: goal tests, outside cells, the open list's
// order, the node budget, the waypoint limit, the terrain lift, line tests and the fast arc cosine.
#include "game/ai/bot/Pathfinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "game/unit/BotRiskMap.h"
#include "game/ai/bot/BotAngles.h"

namespace {

using namespace ORV;

// Extents (max x, min x, max z, min z), base height, then width x depth cell bytes.
std::vector<uint8_t> Grid(int32_t nWidth, int32_t nDepth, float fBase, uint8_t uFill) {
  const float af[5] = {20.0f * static_cast<float>(nWidth), 0.0f, 20.0f * static_cast<float>(nDepth), 0.0f, fBase};
  std::vector<uint8_t> b(sizeof(af) + static_cast<size_t>(nWidth * nDepth), uFill);
  std::memcpy(b.data(), af, sizeof(af));
  return b;
}
void SetCell(std::vector<uint8_t>& b, int32_t nWidth, int32_t i, int32_t j, uint8_t u) {
  b[20 + static_cast<size_t>(j * nWidth + i)] = u;
}
zylib::Vector4 At(float x, float y, float z) { return {x, y, z, 1.0f}; }

class PathfindingTest : public ::testing::Test {
protected:
  void TearDown() override { COrv7Pathfinding::GetInstance().SetGrid(nullptr, 0); }
  COrv7Pathfinding& path = COrv7Pathfinding::GetInstance();
};

TEST_F(PathfindingTest, WithoutAGridTheFallbackIsGoalThenStart) {
  const COrv7PathfindingPath p = path.FindPath(At(1, 2, 3), At(4, 5, 6));
  ASSERT_EQ(p.GetCount(), 2);
  EXPECT_EQ(p.At(0)->x, 4.0f);
  EXPECT_EQ(p.Back()->x, 1.0f);
  EXPECT_EQ(path.GetLastOutcome(), 3);
}

TEST_F(PathfindingTest, StartAndGoalInOneCellGiveNoWaypoints) {
  const auto g = Grid(10, 10, 0.0f, 0);
  ASSERT_TRUE(path.SetGrid(g.data(), g.size()));
  const COrv7PathfindingPath p = path.FindPath(At(41, 100, 41), At(55, 100, 59));
  EXPECT_EQ(path.GetLastOutcome(), 0);
  EXPECT_EQ(p.GetCount(), 0);
}

TEST_F(PathfindingTest, AStraightFlightKeepsOnlyItsEnds) {
  const auto g = Grid(20, 20, 0.0f, 0);
  ASSERT_TRUE(path.SetGrid(g.data(), g.size()));
  const COrv7PathfindingPath p = path.FindPath(At(10, 100, 10), At(370, 100, 10));
  EXPECT_EQ(path.GetLastOutcome(), 0);
  ASSERT_GE(p.GetCount(), 2);
  EXPECT_EQ(p.Back()->x, 10.0f);  // the start is the last entry
  EXPECT_EQ(p.At(0)->x, 370.0f);  // the goal's cell centre first
  EXPECT_EQ(p.GetCount(), 2);
}

TEST_F(PathfindingTest, OutsideCellsArePassableOnlyForAGoalOutside) {
  // One row of cells: inside the grid a path stays in it; with the goal beyond the edge the
  // outside counts as base height and the goal is reached.
  const auto g = Grid(10, 1, 0.0f, 0);
  ASSERT_TRUE(path.SetGrid(g.data(), g.size()));
  COrv7PathfindingPath p = path.FindPath(At(10, 50, 10), At(190, 50, 10));
  EXPECT_EQ(path.GetLastOutcome(), 0);
  for (int32_t i = 0; i < p.GetCount(); ++i) EXPECT_EQ(p.At(i)->z, 10.0f);
  EXPECT_FALSE(path.GetGrid().IsOutsidePassable());
  p = path.FindPath(At(10, 50, 10), At(190, 50, 130));
  EXPECT_EQ(path.GetLastOutcome(), 0);
  EXPECT_TRUE(path.GetGrid().IsOutsidePassable());
  EXPECT_EQ(p.At(0)->z, 130.0f);
}

TEST_F(PathfindingTest, AWallIsFlownOverAtTerrainPlusFiveEvenThreeMetresBelowTheStart) {
  auto g = Grid(10, 10, 0.0f, 0);
  for (int32_t j = 0; j < 10; ++j) SetCell(g, 10, 5, j, 10);  // a 100 m ridge along x = 100..120
  ASSERT_TRUE(path.SetGrid(g.data(), g.size()));
  COrv7PathfindingPath p = path.FindPath(At(10, 97, 90), At(190, 97, 90));
  EXPECT_EQ(path.GetLastOutcome(), 0);
  bool bLifted = false;
  for (int32_t i = 0; i < p.GetCount(); ++i) bLifted |= p.At(i)->y == 105.0f;
  EXPECT_TRUE(bLifted);
  // The straight line at 97 m does not clear the ridge; at 110 m it does.
  Orv7PathfindingNode a{}, b{};
  a.position = At(10, 97, 90), a.nCellI = 0, a.nCellJ = 4;
  b.position = At(190, 97, 90), b.nCellI = 9, b.nCellJ = 4;
  EXPECT_FALSE(path.IsLineClear(a, b));
  a.position.y = b.position.y = 110.0f;
  EXPECT_TRUE(path.IsLineClear(a, b));
  b.position = At(10, 110, 190), b.nCellI = 0, b.nCellJ = 9;  // one column
  EXPECT_TRUE(path.IsLineClear(a, b));
}

TEST_F(PathfindingTest, TheNodeBudgetEndsTheSearchWithAPartialPath) {
  const auto g = Grid(10, 10, 0.0f, 0);
  ASSERT_TRUE(path.SetGrid(g.data(), g.size()));
  const COrv7PathfindingPath p = path.FindPath(At(10, 50, 10), At(400000, 50, 400000));
  EXPECT_EQ(path.GetLastOutcome(), 1);
  ASSERT_GE(p.GetCount(), 2);
  EXPECT_EQ(p.Back()->x, 10.0f);
  COrv7PathfindingNodeAllocator nodes;
  for (int32_t i = 0; i < 1023; ++i) ASSERT_NE(nodes.Allocate(), nullptr);
  EXPECT_NE(nodes.Allocate(), nullptr);
  EXPECT_EQ(nodes.Allocate(), nullptr);  // the 1025th request
}

TEST_F(PathfindingTest, StartsInTerrainOrBeyondTheEdgesAndFarGoalsStayWithinTheirBounds) {
  // 400 x 400 m; a 200 m block over the first 5 x 5 cells.
  auto g = Grid(20, 20, 0.0f, 0);
  for (int32_t j = 0; j < 5; ++j)
    for (int32_t i = 0; i < 5; ++i) SetCell(g, 20, i, j, 20);
  ASSERT_TRUE(path.SetGrid(g.data(), g.size()));
  struct Case {
    zylib::Vector4 start, goal;
    int32_t eOutcome;
    bool eOutsidePassable;
    int32_t nMinCount;
  };
  const Case cases[] = {
      {At(30, 50, 30), At(350, 50, 350), 0, false, 2},       // the start lies inside the block
      {At(-100, 50, 200), At(200, 50, 200), 0, true, 2},     // a start beyond the edge
      {At(400, 50, 400), At(10, 250, 10), 0, true, 2},       // on the far edges: outside the grid
      {At(10, 50, 390), At(1e30f, 50, -1e30f), 1, true, 2},  // far beyond: the budget ends it
      // Every step from a start that far away is coarse: no waypoint comes back.
      {At(-1e30f, 50, 10), At(10, 50, 10), 1, true, 0},
  };
  for (const Case& c : cases) {
    const COrv7PathfindingPath p = path.FindPath(c.start, c.goal);
    EXPECT_EQ(path.GetLastOutcome(), c.eOutcome) << c.start.x << " " << c.goal.x;
    EXPECT_EQ(path.GetGrid().IsOutsidePassable(), c.eOutsidePassable) << c.start.x << " " << c.goal.x;
    ASSERT_GE(p.GetCount(), c.nMinCount) << c.start.x << " " << c.goal.x;
    EXPECT_LE(p.GetCount(), COrv7PathfindingPath::kCapacity);
    if (p.GetCount() > 0) EXPECT_EQ(p.Back()->x, c.start.x);  // consumed from the start
    // Every waypoint but the start clears the terrain under it by 5 m.
    for (int32_t i = 0; i + 1 < p.GetCount(); ++i) {
      const zylib::Vector4& w = *p.At(i);
      const int32_t ci = static_cast<int32_t>(std::floor(w.x / 20.0f)), cj = static_cast<int32_t>(std::floor(w.z / 20.0f));
      EXPECT_GE(w.y, path.GetGrid().GetCellHeight(ci, cj) + 5.0f) << i << " " << c.start.x;
    }
  }
}

// Every waypoint clears the terrain of its cell by 5 m, the start excepted.
void ExpectWaypointsClear(const COrv7Pathfinding& path, const COrv7PathfindingPath& p, const char* pszCase) {
  for (int32_t i = 0; i + 1 < p.GetCount(); ++i) {
    const zylib::Vector4& w = *p.At(i);
    const int32_t ci = static_cast<int32_t>(std::floor(w.x / 20.0f)), cj = static_cast<int32_t>(std::floor(w.z / 20.0f));
    EXPECT_GE(w.y, path.GetGrid().GetCellHeight(ci, cj) + 5.0f) << pszCase << " waypoint " << i;
  }
}

TEST_F(PathfindingTest, GoalsOnEveryEdgeAndCornerOfALargeGridAreReached) {
  // 1024 x 1024 cells (20.48 km); the goal on the edge or corner cell, the start 2 to 4 km inward:
  // past 2 km of cost the steps are coarse, and a goal toward the low edges is met from its high
  // side, where a step beyond it would leave the grid.
  constexpr int32_t kCells = 1024;
  const auto g = Grid(kCells, kCells, 0.0f, 0);
  ASSERT_TRUE(path.SetGrid(g.data(), g.size()));
  struct Case {
    const char* pszName;
    int32_t nGoalI, nGoalJ;  // cells
    int32_t nDirI, nDirJ;    // from the goal toward the start
  };
  const Case cases[] = {
      {"low x", 0, 512, 1, 0},       {"high x", kCells - 1, 512, -1, 0}, {"low z", 512, 0, 0, 1},
      {"high z", 512, kCells - 1, 0, -1}, {"low corner", 0, 0, 1, 1},  {"high corner", kCells - 1, kCells - 1, -1, -1},
      {"low x high z", 0, kCells - 1, 1, -1}, {"high x low z", kCells - 1, 0, -1, 1},
  };
  for (const Case& c : cases) {
    for (int32_t nAway = 100; nAway < 200; nAway += 7) {
      const int32_t si = c.nGoalI + c.nDirI * nAway, sj = c.nGoalJ + c.nDirJ * nAway;
      const zylib::Vector4 start = At(20.0f * static_cast<float>(si) + 10.0f, 100, 20.0f * static_cast<float>(sj) + 10.0f);
      const zylib::Vector4 goal = At(20.0f * static_cast<float>(c.nGoalI) + 10.0f, 100, 20.0f * static_cast<float>(c.nGoalJ) + 10.0f);
      const COrv7PathfindingPath p = path.FindPath(start, goal);
      EXPECT_EQ(path.GetLastOutcome(), 0) << c.pszName << " " << nAway;
      ASSERT_GE(p.GetCount(), 2) << c.pszName << " " << nAway;
      EXPECT_EQ(p.Back()->x, start.x) << c.pszName;
      EXPECT_FALSE(path.GetGrid().IsOutsidePassable()) << c.pszName;
    }
  }
}

TEST_F(PathfindingTest, AGoalAcrossARidgeOnTheLowSideOfASmallGridIsReachedNotFlownThrough) {
  // 30 x 30 cells: the search can visit them all. Climbing the 500 m ridge makes the steps coarse,
  // and the goal lies on the low edge beyond it.
  auto g = Grid(30, 30, 0.0f, 0);
  for (int32_t j = 0; j < 30; ++j) SetCell(g, 30, 15, j, 50);
  ASSERT_TRUE(path.SetGrid(g.data(), g.size()));
  const COrv7PathfindingPath p = path.FindPath(At(510, 100, 310), At(10, 100, 10));
  EXPECT_EQ(path.GetLastOutcome(), 0);
  ASSERT_GE(p.GetCount(), 1);
  ExpectWaypointsClear(path, p, "small grid");
  // The ridge is crossed through a waypoint over it: no leg runs from one side to the other.
  bool bOver = false;
  for (int32_t i = 0; i < p.GetCount(); ++i) {
    const zylib::Vector4& w = *p.At(i);
    bOver |= w.x >= 300.0f && w.x < 320.0f && w.y >= 505.0f;
    if (i + 1 < p.GetCount()) EXPECT_FALSE(std::min(w.x, p.At(i + 1)->x) < 300.0f && std::max(w.x, p.At(i + 1)->x) >= 320.0f) << i;
  }
  EXPECT_TRUE(bOver);
}

TEST_F(PathfindingTest, NonFinitePositionsGiveTheFallback) {
  const auto g = Grid(10, 10, 0.0f, 0);
  ASSERT_TRUE(path.SetGrid(g.data(), g.size()));
  const COrv7PathfindingPath p = path.FindPath(At(NAN, 0, 0), At(10, 10, 10));
  EXPECT_EQ(p.GetCount(), 2);
  EXPECT_EQ(path.GetLastOutcome(), 3);
}

TEST(PathfindingOpenList, EqualFKeepsArrivalOrder) {
  COrv7PathfindingOpenList open;
  Orv7PathfindingNode n[4]{};
  n[0].fF = 2.0f, n[1].fF = 1.0f, n[2].fF = 2.0f, n[3].fF = 1.0f;
  for (auto& x : n) ASSERT_TRUE(open.Insert(&x));
  EXPECT_EQ(open.Front(), &n[1]);
  open.Remove(&n[1]);
  EXPECT_FALSE(n[1].bInOpenList);
  EXPECT_EQ(open.Front(), &n[3]);
  open.Remove(&n[3]);
  EXPECT_EQ(open.Front(), &n[0]);
  n[2].fF = 0.5f;
  open.Move(&n[2]);
  EXPECT_EQ(open.Front(), &n[2]);
  EXPECT_EQ(open.GetCount(), 2);
}

TEST(PathfindingDictionary, KeysFindTheirNodes) {
  auto d = std::make_unique<COrv7PathfindingDictionary>();
  Orv7PathfindingNode a{}, b{};
  EXPECT_EQ(d->Find(3, 4), nullptr);
  ASSERT_TRUE(d->Insert(3, 4, &a));
  ASSERT_TRUE(d->Insert(-7, 254, &b));
  EXPECT_EQ(d->Find(3, 4), &a);
  EXPECT_EQ(d->Find(-7, 254), &b);
  EXPECT_EQ(d->Find(4, 3), nullptr);
}

TEST(PathfindingPath, SharedBlocksAndTheWaypointLimit) {
  COrv7PathfindingPath p;
  for (int32_t i = 0; i < 65; ++i) p.PushBack(At(static_cast<float>(i), 0, 0));
  EXPECT_EQ(p.GetCount(), 64);
  EXPECT_EQ(p.Back()->x, 63.0f);
  COrv7PathfindingPath q(p);
  EXPECT_EQ(p.GetReferences(), 2);
  q.PopBack();
  EXPECT_EQ(p.GetCount(), 63);  // one block
  COrv7PathfindingPath r;
  r.Assign(q);
  EXPECT_EQ(p.GetReferences(), 3);
  r = COrv7PathfindingPath();
  EXPECT_EQ(p.GetReferences(), 2);
  COrv7PathfindingPath e;
  e.PopBack();
  EXPECT_EQ(e.Back(), nullptr);
}

TEST(BotAngles, FastAcosFollowsAcos) {
  for (int32_t k = -100; k <= 100; ++k) {
    const float x = static_cast<float>(k) / 100.0f;
    EXPECT_NEAR(FastAcos(x), std::acos(x), 2e-4f) << x;
  }
  EXPECT_NEAR(AngleBetween(At(1, 0, 0), At(0, 0, 2)), 1.5707964f, 1e-5f);
  EXPECT_EQ(AngleBetween(At(0, 0, 0), At(0, 0, 2)), 0.0f);
}

}  // namespace

namespace {

TEST(BotRiskMap, RiskFallsWithDistanceAndTheRingDropsItsOldest) {
  COrv7BotRiskMap map;
  const zylib::Vector4 at{0.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_EQ(map.GetRisk(at), 0.0f);
  map.AddEventAt({100.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
  EXPECT_FLOAT_EQ(map.GetRisk(at), 0.1f);
  EXPECT_EQ(map.GetRisk({600.0f, 0.0f, 0.0f, 1.0f}), 0.0f);  // 500 m away
  map.Clear();
  for (int32_t i = 0; i < 10; ++i) map.AddEventAt(at, 0.0f);
  EXPECT_EQ(map.GetRisk(at), 1.0f);
  map.Clear();
  for (int32_t i = 0; i < 1024; ++i) map.AddEventAt(at, static_cast<float>(i));
  EXPECT_EQ(map.GetCount(), 1023);  // the 1024th event dropped the oldest
  map.ExpireAt(1300.5f);  // events of 1000.5 s and before are five minutes old
  EXPECT_EQ(map.GetCount(), 23);
  map.ExpireAt(1e9f);
  EXPECT_EQ(map.GetCount(), 0);
}

}  // namespace
