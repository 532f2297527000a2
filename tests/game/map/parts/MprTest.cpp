// The "MPR " block's versions and leaf tables, and the sphere and box walks over its nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "MapPartsFixtures.h"
#include "game/map/MPR.h"
#include "game/map/parts/MapPartsTree.h"

using partstest::Mpr;

namespace {

// Checks how a block is loaded through ORV::CMPR and how MapPartsTree collects leaf numbers from
// its nodes. The block tests build bytes with Mpr, damage some of them, and look at what SetData
// accepts and what GetLeafPairs hands out. The walk tests bypass SetData: a Nodes view passes the
// node bytes, version and leaf count straight to the walk, which appends leaf numbers to a
// MapPartsResultBlock. Both the loaded block and the view point into the test's own buffers, so
// those must outlive them.
TEST(MprBlockTest, VersionNeedsTheMagicAndAKnownVersionText) {
  struct Case {
    const char* psz;
    int32_t nVersion;
  };
  // 0 stands for no version: "MPR 4000" has the right magic but unknown digits, "MPX 3000" the
  // reverse, and "MPR 300" is one character short of the eight needed.
  const Case cases[] = {{"MPR 2000", 2}, {"MPR 3000", 3}, {"MPR 4000", 0}, {"MPX 3000", 0}, {"MPR 300", 0}};
  for (const Case& c : cases) EXPECT_EQ(ORV::CMPR::GetVersion(c.psz, static_cast<uint32_t>(std::strlen(c.psz))), c.nVersion) << c.psz;
}

TEST(MprBlockTest, AnUnknownVersionIsRefusedNotTakenAsVersion2) {
  Mpr m(2);
  m.leaves = {{{0, 0}}};
  std::vector<uint8_t> b = m.Build();
  // Only the four digits behind the magic change, so the version text alone causes the refusal.
  std::memcpy(b.data() + 4, "2500", 4);
  ORV::CMPR mpr;
  EXPECT_FALSE(mpr.SetData(b.data(), static_cast<uint32_t>(b.size())));
  EXPECT_FALSE(mpr.IsLoaded());
  // The version reads 2 even after a refused load, so only IsLoaded tells whether a block is in
  // use.
  EXPECT_EQ(mpr.GetLoadedVersion(), 2);
}

TEST(MprBlockTest, LeafTablesAreFoundBehindTheNodeAreaOfEachVersion) {
  for (int32_t v : {2, 3}) {
    Mpr m(v);
    m.leaves = {{{0, 1}, {2, 3}}, {}, {{4, 5}}};
    const std::vector<uint8_t> b = m.Build();
    ORV::CMPR mpr;
    ASSERT_TRUE(mpr.SetData(b.data(), static_cast<uint32_t>(b.size())));
    EXPECT_EQ(mpr.GetLoadedVersion(), v);
    EXPECT_EQ(mpr.GetLeafCount(), 3u);
    // Nodes are used in place, directly behind the 16-byte header. In version 2, 513 nodes of 16
    // bytes follow, which puts the leaf table at 16 + 8208 = 0x2020.
    EXPECT_EQ(mpr.GetNodes(), b.data() + 16);
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    ASSERT_TRUE(mpr.GetLeafPairs(2, &p, &n));
    // The count is in pairs, not bytes: leaf 2 holds the single pair (4, 5), which is 8 bytes. The
    // empty leaf 1 before it must not shift the lookup.
    ASSERT_EQ(n, 1u);
    int32_t an[2];
    std::memcpy(an, p, 8);
    EXPECT_EQ(an[0], 4);
    EXPECT_EQ(an[1], 5);
    ASSERT_TRUE(mpr.GetLeafPairs(0, &p, &n));
    EXPECT_EQ(n, 2u);
    EXPECT_FALSE(mpr.GetLeafPairs(3, &p, &n));
    // The block itself is not written: the address words stay as the file had them.
    EXPECT_EQ(b[(v == 3 ? 0xC010 : 0x2020)], 0xEE);
    EXPECT_EQ(mpr.Reset(), 0);
    EXPECT_FALSE(mpr.IsLoaded());
  }
}

TEST(MprBlockTest, ALeafCountBeyondTheBlockIsRefused) {
  Mpr m(3);
  m.leaves = {{{0, 0}}};
  std::vector<uint8_t> b = m.Build();
  // Offset 8 holds the leaf count; tables for 1000 leaves cannot fit in a block built for one.
  partstest::PutU32(b, 8, 1000);
  ORV::CMPR mpr;
  EXPECT_FALSE(mpr.SetData(b.data(), static_cast<uint32_t>(b.size())));
  // Shorter than the table start.
  EXPECT_FALSE(mpr.SetData(b.data(), 0xC000));
}

TEST(MprBlockTest, PairsOutsideThePairArrayAreNotHandedOut) {
  Mpr m(3);
  m.leaves = {{{0, 0}}, {{1, 1}}};
  std::vector<uint8_t> b = m.Build();
  // The start indices of all leaves come first, then all their counts, so with two leaves the
  // count of leaf 1 lies 8 bytes behind its start.
  partstest::PutU32(b, 0xC01C + 4, 1);  // leaf 1 starts at pair 1
  partstest::PutU32(b, 0xC01C + 12, 5);  // and claims five
  ORV::CMPR mpr;
  // Loading still succeeds, because pair ranges are checked per leaf on lookup: 1 + 5 exceeds the
  // two pairs present, while leaf 0 stays usable.
  ASSERT_TRUE(mpr.SetData(b.data(), static_cast<uint32_t>(b.size())));
  const uint8_t* p = nullptr;
  uint32_t n = 0;
  EXPECT_FALSE(mpr.GetLeafPairs(1, &p, &n));
  EXPECT_TRUE(mpr.GetLeafPairs(0, &p, &n));
}

// Root 0 splits x at 10 into leaf nodes 1 (leaf 0) and 2 (leaf 1); top height 50.
Mpr TwoLeaves(int32_t v) {
  Mpr m(v);
  if (v == 3) {
    // A fourth argument of 1 makes a split node with two children; 0 makes a leaf node, whose
    // second argument is then the leaf number.
    m.Node3(0, 1, 2, 1, 50, 10.0f);
    m.Node3(1, 0, 0, 0, 0, 0.0f);
    m.Node3(2, 1, 0, 0, 0, 0.0f);
  } else {
    m.Node2(0, 1, 2, 1, 50.0f, 10.0f);
    m.Node2(1, 0, 0, 0, 0.0f, 0.0f);
    m.Node2(2, 1, 0, 0, 0.0f, 0.0f);
  }
  m.leaves = {{{0, 0}}, {{0, 1}}};
  return m;
}

std::vector<int16_t> Leaves(const MapPartsResultBlock& r) { return {r.anLeaf, r.anLeaf + r.nCount}; }

TEST(MprWalkTest, SphereWalkSplitsByRadiusAndTopHeight) {
  for (int32_t v : {2, 3}) {
    Mpr m = TwoLeaves(v);
    MapPartsTree::Nodes nodes{m.nodes.data(), v, 2};
    struct Case {
      float x, y, r;
      std::vector<int16_t> leaves;
    };
    // At x 9 the sphere covers 7 to 11 and reaches both sides. Touching the split does not count
    // as crossing it, but touching the top height does: 52 - 2 = 50 is still walked, 53 - 2 = 51
    // is not.
    const Case cases[] = {
        {5, 0, 2, {0}},      {15, 0, 2, {1}},  {9, 0, 2, {0, 1}},
        {12, 0, 2, {1}},     // split = c.x - r: the first child is skipped
        {8, 0, 2, {0}},      // split = c.x + r: the second child is skipped
        {5, 53, 2, {}},      // above the top height
        {5, 52, 2, {0}},
    };
    for (const Case& c : cases) {
      MapPartsResultBlock r{};
      const float afC[3] = {c.x, c.y, 0};
      EXPECT_TRUE(MapPartsTree::WalkSphere(nodes, afC, c.r, &r));
      EXPECT_EQ(Leaves(r), c.leaves) << "v" << v << " x " << c.x << " y " << c.y;
    }
  }
}

TEST(MprWalkTest, BoxWalkCutsTheSegmentBoxAtEachSplit) {
  Mpr m = TwoLeaves(3);
  MapPartsTree::Nodes nodes{m.nodes.data(), 3, 2};
  struct Case {
    float afA[3], afB[3];
    std::vector<int16_t> leaves;
  };
  // The end points may come in either order: 20 to 5 spans the split just as 5 to 20 would. For
  // height the lower end decides, so 60 to 40 still gets below 50.
  const Case cases[] = {{{0, 0, 0}, {5, 0, 1}, {0}},
                        {{20, 0, 0}, {5, 0, 1}, {0, 1}},
                        {{11, 0, 0}, {20, 0, 1}, {1}},
                        {{10, 0, 0}, {20, 0, 1}, {1}},
                        {{0, 60, 0}, {20, 51, 1}, {}},  // both end points above the top
                        {{0, 60, 0}, {20, 40, 1}, {0, 1}}};
  for (const Case& c : cases) {
    MapPartsResultBlock r{};
    EXPECT_TRUE(MapPartsTree::WalkBox(nodes, c.afA, c.afB, &r));
    EXPECT_EQ(Leaves(r), c.leaves) << c.afA[0] << " " << c.afB[0];
  }
}

TEST(MprWalkTest, BadIndicesEndTheWalkAndCyclesAreWalkedOnce) {
  Mpr m(3);
  m.Node3(0, 1, 4095, 1, 50, 10.0f);
  m.Node3(1, 0, 0, 1, 50, 10.0f);  // a child pointing back at the root
  m.Node3(4095, 7, 0, 0, 0, 0.0f);  // leaf 7 of 2
  m.leaves = {{{0, 0}}, {{0, 1}}};
  // The view keeps a pointer, so the later Node3 calls change what the next walk sees, provided
  // m.nodes keeps its storage.
  MapPartsTree::Nodes nodes{m.nodes.data(), 3, 2};
  MapPartsResultBlock r{};
  const float c[3] = {10, 0, 0};
  // The sphere spans 5 to 15, so both children of the root are followed. Returning to the root
  // through node 1 adds nothing and is no error; the failure comes from leaf 7.
  EXPECT_FALSE(MapPartsTree::WalkSphere(nodes, c, 5.0f, &r));
  EXPECT_EQ(r.nCount, 0);
  m.Node3(4095, 1, 0, 0, 0, 0.0f);
  r = {};
  EXPECT_TRUE(MapPartsTree::WalkSphere(nodes, c, 5.0f, &r));
  EXPECT_EQ(Leaves(r), std::vector<int16_t>{1});
  // A child index past the node area.
  m.Node3(0, 1, -3, 1, 50, 10.0f);
  r = {};
  EXPECT_FALSE(MapPartsTree::WalkSphere(nodes, c, 5.0f, &r));
  // Version 2 has 513 nodes.
  Mpr m2(2);
  // Valid indices run from 0 to 512, so 513 is the first one outside.
  m2.Node2(0, 1, 513, 1, 50.0f, 10.0f);
  m2.leaves = {{{0, 0}}};
  MapPartsTree::Nodes n2{m2.nodes.data(), 2, 1};
  r = {};
  EXPECT_FALSE(MapPartsTree::WalkSphere(n2, c, 5.0f, &r));
}

TEST(MprWalkTest, AResultBlockKeepsAtMost512Leaves) {
  Mpr m(3);
  // The root is itself a leaf node, so each walk adds exactly one entry.
  m.Node3(0, 0, 0, 0, 0, 0.0f);
  m.leaves = {{{0, 0}}};
  MapPartsTree::Nodes nodes{m.nodes.data(), 3, 1};
  MapPartsQueryList list{};
  list.nCount = 256;
  for (auto& q : list.aQuery) q = MapPartsQuery{{0, 0, 0, 1, 0, 0, 0}, 0};
  MapPartsResultBlock r{};
  MapPartsTree::RunQueries(nodes, list, &r);
  // Repeated leaves are kept: 256 queries that all hit leaf 0 give 256 entries.
  EXPECT_EQ(r.nCount, 256);
  MapPartsTree::RunQueries(nodes, list, &r);
  EXPECT_EQ(r.nCount, 256);  // cleared first
  MapPartsResultBlock r2{};
  // Direct walks append without clearing, so 3 * 256 = 768 hits arrive and those past 512 are
  // dropped.
  for (int i = 0; i < 3; ++i) {
    const float c[3] = {0, 0, 0};
    for (int j = 0; j < 256; ++j) MapPartsTree::WalkSphere(nodes, c, 1.0f, &r2);
  }
  EXPECT_EQ(r2.nCount, 512);
}

}  // namespace
