#include <gtest/gtest.h>

#include <array>

#include "game/map/MapDebris.h"
#include "game/map/MapOffsetTables.h"
#include "game/map/MapPartTree.h"
#include "MapPartFixtures.h"
#include "physics/collision/CollisionFixtures.h"
#include "physics/debris/BoxesOverlap.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/rigid/Primitives.h"
#include "physics/rigid/RigidBody.h"

using maptest::Node;
using physics::ExplosionFramework;

namespace {
// A model of boxes at the given centres and half extents.
std::vector<uint8_t> Model(const std::vector<std::pair<std::array<float, 3>, std::array<float, 3>>>& boxes) {
  coltest::ModelBuilder m("COLF", 0, 1, static_cast<uint16_t>(boxes.size()));
  for (size_t i = 0; i < boxes.size(); ++i)
    m.AddBoxPart(static_cast<uint16_t>(i), boxes[i].first, boxes[i].second, COrv7CollisionPart::kBoxQuery);
  return m.Finish();
}

struct Scene {
  std::vector<uint8_t> nodeBytes;
  maptest::OwnerBuilder owner{0, 0, 0, 2, 0};
  COrv7MapPartTree nodes;
  COrv7MapOffsetTables tables;

  Scene(const std::vector<Node>& list, const std::vector<uint8_t>& model) {
    owner.SetEntry(1, 1, owner.AddTarget(model));
    nodeBytes = maptest::Nodes(list);
    nodes.Attach(nodeBytes.data(), static_cast<uint32_t>(list.size()), nodeBytes.data() + nodeBytes.size());
    tables.Attach(owner.Bytes().data(), owner.Bytes().size());
  }
  uint8_t* Node(uint32_t i) { return nodes.GetNode(i); }
};

Node Placed(float x, uint8_t flags = 0, uint16_t model = 1) {
  Node n;
  n.flags = flags;
  n.model = model;
  n.position = {x, 0, 0};
  n.min = {x - 5, -5, -5};
  n.max = {x + 5, 5, 5};
  return n;
}
}  // namespace

TEST(MapDebris, HitPartsTable) {
  struct Case {
    const char* name;
    std::array<float, 3> centre, half;
    uint32_t spawned;
    uint32_t mask;
  };
  const Case kCases[] = {
      {"a sub-part inside the hit box", {0, 1, 0}, {1, 1, 1}, 1, 1},
      {"an extent of 0.001 spawns nothing", {0, 1, 0}, {1, 0.001f, 1}, 0, 0},
      {"an extent just above 0.001 spawns", {0, 1, 0}, {1, 0.0011f, 1}, 1, 1},
      {"a sub-part beside the hit box", {4, 0, 0}, {0.5f, 0.5f, 0.5f}, 0, 0},
  };
  const physics::AxisBox hit = {{-2, -2, -2}, {2, 2, 2}};
  for (const Case& c : kCases) {
    Scene s({Placed(0)}, Model({{c.centre, c.half}}));
    ExplosionFramework fw;
    EXPECT_EQ(SpawnDebrisFromHitParts(fw, s.nodes, s.tables, hit), c.spawned) << c.name;
    EXPECT_EQ(fw.getStaticBoxCount(), c.spawned) << c.name;
    EXPECT_EQ(COrv7MapPartTree::GetSpawnedMask(s.Node(0)), c.mask) << c.name;
  }
}

TEST(MapDebris, ASubPartWhoseBitIsSetIsSkippedOnLaterHits) {
  Scene s({Placed(0), Placed(100)}, Model({{{0, 0, 0}, {1, 1, 1}}, {{0, 3, 0}, {1, 1, 1}}}));
  ExplosionFramework fw;
  const physics::AxisBox hit = {{-2, -2, -2}, {2, 2, 2}};  // reaches sub-part 0 of node 0 only
  EXPECT_EQ(SpawnDebrisFromHitParts(fw, s.nodes, s.tables, hit), 1u);
  EXPECT_EQ(COrv7MapPartTree::GetSpawnedMask(s.Node(0)), 1u);
  EXPECT_EQ(COrv7MapPartTree::GetSpawnedMask(s.Node(1)), 0u);
  const physics::RigidBody* b = fw.getStaticBox(0)->body;
  EXPECT_FLOAT_EQ(b->getPosition().x, 0.0f);
  EXPECT_EQ(fw.getStaticBox(0)->flags, 0xF0001u);
  EXPECT_EQ(SpawnDebrisFromHitParts(fw, s.nodes, s.tables, hit), 0u);
  EXPECT_EQ(fw.getStaticBoxCount(), 1u);
  // A larger hit now spawns only sub-part 1.
  const physics::AxisBox wide = {{-2, -2, -2}, {2, 5, 2}};
  EXPECT_EQ(SpawnDebrisFromHitParts(fw, s.nodes, s.tables, wide), 1u);
  EXPECT_EQ(COrv7MapPartTree::GetSpawnedMask(s.Node(0)), 3u);
  EXPECT_FLOAT_EQ(fw.getStaticBox(1)->body->getPosition().y, 3.0f);
}

TEST(MapDebris, AFullFrameworkSpawnsNothing) {
  Scene s({Placed(0, COrv7MapPartTree::kMarked)}, Model({{{0, 0, 0}, {1, 1, 1}}}));
  ExplosionFramework fw;
  for (uint32_t i = 0; i < ExplosionFramework::kMaxStaticBoxes; ++i) ASSERT_NE(fw.AddStaticBox(), nullptr);
  const physics::AxisBox hit = {{-2, -2, -2}, {2, 2, 2}};
  EXPECT_EQ(SpawnDebrisFromHitParts(fw, s.nodes, s.tables, hit), 0u);
  EXPECT_EQ(SpawnDebrisForMarkedNodes(s.nodes, s.tables, fw), 0u);
  EXPECT_EQ(fw.getStaticBoxCount(), 32u);
}

TEST(MapDebris, MarkedNodesSpawnEverySubPartOnce) {
  Node turned = Placed(50, COrv7MapPartTree::kMarked);
  turned.angle = 1.5707964f;  // a quarter turn: local +x goes to world -z
  Scene s({Placed(0), turned, Placed(100, COrv7MapPartTree::kMarked, 7)},
          Model({{{2, 0, 0}, {1, 1, 1}}, {{0, 1, 0}, {0.5f, 0.5f, 0.5f}}}));
  ExplosionFramework fw;
  EXPECT_EQ(SpawnDebrisForMarkedNodes(s.nodes, s.tables, fw), 2u);
  ASSERT_EQ(fw.getStaticBoxCount(), 2u);
  const physics::Vector3 p = fw.getStaticBox(0)->body->getPosition();
  EXPECT_NEAR(p.x, 50.0f, 1e-4f);
  EXPECT_NEAR(p.z, -2.0f, 1e-4f);
  EXPECT_EQ(COrv7MapPartTree::GetFlags(s.Node(1)), COrv7MapPartTree::kSpawned);
  // Model 7 is not in the table: the mark is still cleared, nothing spawns.
  EXPECT_EQ(COrv7MapPartTree::GetFlags(s.Node(2)), COrv7MapPartTree::kSpawned);
  EXPECT_EQ(COrv7MapPartTree::GetFlags(s.Node(0)), 0u);
  COrv7MapPartTree::SetFlags(s.Node(1), COrv7MapPartTree::kMarked | COrv7MapPartTree::kSpawned);
  EXPECT_EQ(SpawnDebrisForMarkedNodes(s.nodes, s.tables, fw), 0u);
}
