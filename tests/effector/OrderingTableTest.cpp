/*
 * Tests the depth-sorted draw list alone, then inside the worker that fills, sorts and walks it.
 * Point overrides the callbacks of the sortable base: it appends each constant preparation and
 * submission to one static log and counts its draws itself, so a test can compare order across
 * several points. The log pointer must be set before a worker frame prepares or submits points;
 * the tests that only add and sort never touch it.
 */
#include "effector/OrderingTable.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/vgpu/SortPoint.h"
#include "effector/Worker.h"
#include "effector/EffectLibraryScope.h"

namespace {

using Effector::COrderingTable;
using Effector::CSortPoint;

class Point : public CSortPoint {
public:
  Point(float fDepth = 0.0f, int32_t nPriority = 0, uint8_t bEnabled = 1) : m_nPriority(nPriority) {
    m_fSortDepth = fDepth;
    m_bEnabled = bEnabled;
  }
  int32_t GetSortPriority() const override { return m_nPriority; }
  void PrepareConstants() override { s_log->push_back({this, 'p'}); }
  void Submit() override { s_log->push_back({this, 's'}); }
  void Draw() override { ++m_nDraws; }
  struct Call {
    const Point* p;
    char c;
  };
  static std::vector<Call>* s_log;
  int32_t m_nPriority;
  int32_t m_nDraws = 0;
};
std::vector<Point::Call>* Point::s_log = nullptr;

TEST(OrderingTable, KeepsCapacityMinusOneAndNothingInOtherRows) {
  std::vector<CSortPoint*> storage(4096);
  COrderingTable t(storage.data(), 4096);
  Point p;
  // Add returns the row it was given even when it drops the point, so the return value doesn't
  // tell whether the point was kept: 4096 calls return 0, yet 4095 points are stored.
  for (int i = 0; i < 4096; ++i) EXPECT_EQ(t.Add(0, &p), 0);
  EXPECT_EQ(t.GetCount(0), 4095);
  EXPECT_EQ(t.Add(2, &p), 2);
  EXPECT_EQ(t.GetCount(2), 0);
  t.Clear();
  EXPECT_EQ(t.GetCount(0), 0);
  t.Sort();  // empty: nothing
  EXPECT_EQ(t.GetCount(0), 0);
}

TEST(OrderingTable, SortsFarthestFirstThenByPriorityKeepingInsertionOrder) {
  CSortPoint* storage[16] = {};
  COrderingTable t(storage, 16);
  // At equal depth the smaller priority comes first: at depth 20, low (-1) lands before high (3).
  // tieA and tieB match in both depth and priority, so only their insertion order separates them.
  Point nearer(5.0f), farther(50.0f), high(20.0f, 3), low(20.0f, -1), tieA(10.0f, 1), tieB(10.0f, 1);
  Point marker(0.0f), behind(-3.0f);
  for (Point* p : {&nearer, &behind, &tieA, &high, &marker, &farther, &low, &tieB}) t.Add(0, p);
  t.Sort();
  const CSortPoint* want[] = {&farther, &low, &high, &tieA, &tieB, &nearer, &marker, &behind};
  ASSERT_EQ(t.GetCount(0), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.Get(0, i), want[i]) << i;
}

// The marker keeps depth 0 and priority 0: after every farther point, before every nearer one.
TEST(SortableState, LandsBetweenPositiveAndNegativeDepths) {
  CSortPoint* storage[8] = {};
  COrderingTable t(storage, 8);
  Effector::CSortableState marker;
  marker.SetValues(0.25f);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(marker.GetValues()[i], 0.25f);
  EXPECT_EQ(marker.GetKind(), 5);
  EXPECT_EQ(marker.GetSortPriority(), 0);
  Point far1(2.0f), near1(-1.0f), far2(0.5f), near2(-4.0f);
  // The marker is added last but must end in the middle, at depth 0 between 0.5 and -1, so its
  // place comes from the sort and not from insertion.
  for (CSortPoint* p : std::initializer_list<CSortPoint*>{&near1, &far1, &near2, &far2, &marker}) t.Add(0, p);
  t.Sort();
  const CSortPoint* want[] = {&far1, &far2, &marker, &near1, &near2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.Get(0, i), want[i]) << i;
  marker.Submit();  // without the layered callbacks: nothing
}

TEST(SortPoint, ClearVisibilityZeroesDepthAndDisables) {
  Point p(7.0f);
  EXPECT_TRUE(p.IsEnabled());
  p.ClearVisibility();
  EXPECT_EQ(p.m_fSortDepth, 0.0f);
  EXPECT_FALSE(p.IsEnabled());
  CSortPoint base;
  EXPECT_EQ(base.GetKind(), 0);
  EXPECT_EQ(base.Render(1, 0), 1);
}

// The worker's frame over a source of points: depth first, only enabled points are added,
// constants are prepared before anything is submitted, both in sorted order.
TEST(EffectWorker, SortsTheEnabledPointsAndWalksThemInOrder) {
  // The third point is disabled. Its depth of 4 would put it between the other two if it were
  // added by mistake.
  static Point s_points[3] = {Point(1.0f), Point(9.0f), Point(4.0f, 0, 0)};
  for (Point& p : s_points) p.m_nDraws = 0;  // static: a repeated run counts from 0 again
  Effector::STranslucentSource source;
  source.pfnCount = [] { return 3; };
  source.pfnItem = [](int32_t i) -> CSortPoint* { return &s_points[i]; };
  Effector::CWorker::SetTranslucentSource(source);
  std::vector<Point::Call> log;
  Point::s_log = &log;
  effecttest::ScopedEffectLibrary library;
  ASSERT_TRUE(library.IsOwn());
  Effector::CWorker& w = library.Worker();
  w.BeginFrame();
  w.SortStep();
  w.SubmitStep();
  // The disabled point is drawn once as well: the flag keeps it out of the table, not out of the
  // Draw pass.
  for (const Point& p : s_points) EXPECT_EQ(p.m_nDraws, 1);
  ASSERT_EQ(w.GetOrderingTable().GetCount(0), 2);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].p, &s_points[1]);
  EXPECT_EQ(log[0].c, 'p');
  EXPECT_EQ(log[1].p, &s_points[0]);
  EXPECT_EQ(log[2].p, &s_points[1]);
  EXPECT_EQ(log[2].c, 's');
  EXPECT_EQ(log[3].p, &s_points[0]);
  // A new frame starts empty.
  w.BeginFrame();
  EXPECT_EQ(w.GetOrderingTable().GetCount(0), 0);
  w.DrawLayer1Second();
  EXPECT_EQ(w.GetLayerSetting(), 1);
  // The log is a local vector and both pointers are static, so they are reset before the test
  // ends; otherwise a later frame would write into a destroyed vector or find these points again.
  Point::s_log = nullptr;
  Effector::CWorker::SetTranslucentSource({});
}

}  // namespace
