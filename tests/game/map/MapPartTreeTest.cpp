/*
 * Marks map-part nodes whose boxes overlap a given box, and checks both the marks and whether the
 * walk completed. Nodes are linked by index through child and sibling, with 0 meaning no link,
 * which works because node 0 is the root. Attach bounds the node array before any walk, and bad
 * links met later end the walk with false while earlier marks stay.
 */
#include <gtest/gtest.h>

#include "game/map/MapPartTree.h"
#include "MapPartFixtures.h"
#include "physics/debris/BoxesOverlap.h"

using maptest::Node;

namespace {
// A node whose box spans [lo, hi] on x and [0, 1] on y and z.
Node N(float lo, float hi, uint16_t child = 0, uint16_t sibling = 0) {
  Node n;
  n.child = child;
  n.sibling = sibling;
  n.min = {lo, 0, 0};
  n.max = {hi, 1, 1};
  return n;
}

// Reads the result back from the flags of each node, in index order.
std::vector<bool> Marks(const COrv7MapPartTree& tree) {
  std::vector<bool> v;
  for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    v.push_back((COrv7MapPartTree::GetFlags(tree.GetNode(i)) & COrv7MapPartTree::kMarked) != 0);
  return v;
}

// On y and z this box lies inside every box made by N, so x alone decides an overlap.
const physics::AxisBox kHit = {{0, 0.25f, 0.25f}, {10, 0.75f, 0.75f}};
}  // namespace

TEST(MapPartTree, MarkingTable) {
  struct Case {
    const char* name;
    std::vector<Node> nodes;
    bool complete;
    std::vector<bool> marks;
  };
  // In the bad child case, node 1 is marked before its child 9 is followed; the walk then ends, so
  // sibling 2 stays unmarked although [3, 4] overlaps.
  const Case kCases[] = {
      // Root 0 with children 1 -> 2 -> 3; child 2 misses, so 3 is never reached though it overlaps.
      {"stops at the first sibling that does not overlap",
       {N(0, 10, 1), N(1, 2, 0, 2), N(20, 30, 0, 3), N(3, 4)},
       true,
       {true, true, false, false}},
      // Children of a marked node are walked before its sibling.
      {"children then siblings", {N(0, 10, 1), N(1, 2, 2, 3), N(1, 2), N(5, 6)}, true, {true, true, true, true}},
      {"a root that misses marks nothing", {N(20, 30, 1), N(1, 2)}, true, {false, false}},
      {"touching boxes do not overlap", {N(0, 10, 1), N(-5, 0)}, true, {true, false}},
      {"a child index past the count ends the walk", {N(0, 10, 1), N(1, 2, 9, 2), N(3, 4)}, false,
       {true, true, false}},
      {"a cycle ends the walk", {N(0, 10, 1), N(1, 2, 0, 2), N(3, 4, 0, 1)}, false, {true, true, true}},
      {"a root without children marks only itself", {N(0, 10, 0), N(1, 2, 1)}, true, {true, false}},
  };
  for (const Case& c : kCases) {
    // Marks are kept in the nodes' own flags, so each case builds new bytes to start unmarked.
    std::vector<uint8_t> b = maptest::Nodes(c.nodes);
    COrv7MapPartTree tree;
    ASSERT_TRUE(tree.Attach(b.data(), static_cast<uint32_t>(c.nodes.size()), b.data() + b.size())) << c.name;
    EXPECT_EQ(MarkTreeByBox(tree, kHit), c.complete) << c.name;
    EXPECT_EQ(Marks(tree), c.marks) << c.name;
  }
}

TEST(MapPartTree, SelfLoopAndStartOutsideTheTree) {
  std::vector<uint8_t> b = maptest::Nodes({N(0, 10, 1), N(1, 2, 1)});
  COrv7MapPartTree tree;
  ASSERT_TRUE(tree.Attach(b.data(), 2, b.data() + b.size()));
  EXPECT_FALSE(MarkNodesByOverlap(tree, 1, kHit));  // node 1 is its own first child
  // With two nodes the valid indices are 0 and 1.
  EXPECT_FALSE(MarkNodesByOverlap(tree, 2, kHit));
  COrv7MapPartTree empty;
  // A tree that was never attached has nothing to walk, which counts as complete.
  EXPECT_TRUE(MarkTreeByBox(empty, kHit));
}

TEST(MapPartTree, AttachRefusesNodesPastTheBlock) {
  std::vector<uint8_t> b = maptest::Nodes({N(0, 1), N(0, 1)});
  COrv7MapPartTree tree;
  EXPECT_FALSE(tree.Attach(b.data(), 3, b.data() + b.size()));
  EXPECT_EQ(tree.GetNodeCount(), 0u);
  // A single missing byte in the last node is enough to refuse the array.
  EXPECT_FALSE(tree.Attach(b.data(), 2, b.data() + b.size() - 1));
  EXPECT_TRUE(tree.Attach(b.data(), 2, b.data() + b.size()));
  EXPECT_EQ(tree.GetNode(2), nullptr);
}
