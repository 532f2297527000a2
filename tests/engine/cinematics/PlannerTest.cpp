/*
 * Checks the state paths that StateController plans. The tests ask for a target with RequestState,
 * step with Advance and compare the path with the expected states; a planned path lists the
 * current state first and the target last.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/cinematics/StateController.h"

namespace ic = QX::FW::IngameCinematics;

namespace {

// The path top first, as the planner performs it.
std::vector<int32_t> TopFirst(const ic::StateController& c) {
  // Top is the index of the last entry in use, so a Top of -1 gives an empty list.
  std::vector<int32_t> v;
  for (int32_t i = c.GetPath().Top; i >= 0; --i) v.push_back(c.GetPath().Entries[i]);
  return v;
}

// Walks the controller to a state along its own plans.
void Reach(ic::StateController& c, int32_t n) {
  if (c.GetCurrent() == n) return;
  // A failed ASSERT leaves only this helper, so the caller checks the state again.
  ASSERT_TRUE(c.RequestState(n));
  while (c.GetCurrent() != n) c.Advance();
}

TEST(CinemaPlanner, PathsAreDepthFirstWithTheFewestEntriesAmongSuccessors) {
  struct Case {
    int32_t from, to;
    std::vector<int32_t> path;
  };
  const Case cases[] = {
      {1, 5, {1, 2, 3, 4, 5}},     {5, 7, {5, 6, 7}},          {7, 10, {7, 8, 9, 10}},
      {10, 12, {10, 6, 7, 8, 11, 12}}, {12, 5, {12, 6, 7, 3, 4, 5}}, {5, 2, {5, 1, 2}},
      {3, 1, {3, 4, 5, 6, 7, 8, 9, 10, 1}},
  };
  for (const Case& k : cases) {
    ic::StateController c;
    Reach(c, k.from);
    ASSERT_EQ(c.GetCurrent(), k.from);
    ASSERT_TRUE(c.RequestState(k.to)) << k.from << "->" << k.to;
    EXPECT_EQ(TopFirst(c), k.path) << k.from << "->" << k.to;
  }
}

TEST(CinemaPlanner, UnreachableTargetLeavesThePathAlone) {
  ic::StateController c;
  EXPECT_FALSE(c.RequestState(0));   // nothing leads back to None
  EXPECT_FALSE(c.RequestState(13));  // no such state
  EXPECT_EQ(TopFirst(c), std::vector<int32_t>{1});
}

TEST(CinemaPlanner, AdvanceNeverPopsTheTarget) {
  ic::StateController c;
  ASSERT_TRUE(c.RequestState(2));
  // The path is {1, 2}: this call takes 1 off, the next finds only the target and keeps it.
  c.Advance();
  c.Advance();
  EXPECT_EQ(TopFirst(c), std::vector<int32_t>{2});
}

}  // namespace
