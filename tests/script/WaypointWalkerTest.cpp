/*
 * Checks how goals given by node name resolve through a registry, and when a walker gets hold of
 * that registry. A name that isn't found fails and leaves the earlier goal in place, while a goal
 * given as a point needs no registry. In the gunner test order matters: the mission registry must
 * be set before BindComponents runs.
 */
#include <gtest/gtest.h>

#include "game/object/ObjGunnerGround.h"
#include "script/ScriptNodeRegistry.h"
#include "script/WaypointWalker.h"

using namespace ORV;

namespace {

TEST(WaypointWalkerTest, NodeGoalsNeedTheRegistry) {
  COrv7ScriptNodeRegistry registry;
  COrv7ScriptNode* pNode = registry.AddNode("gate", 5.0f, 0.0f, 40.0f, 0.0f);
  ASSERT_NE(pNode, nullptr);
  COrv7WaypointWalker walker(&registry);
  EXPECT_TRUE(walker.SetGoalNode({0.0f, 0.0f, 0.0f, 1.0f}, pNode->m_uName));
  EXPECT_FLOAT_EQ(walker.GetTargetPoint().z, 40.0f);
  EXPECT_EQ(walker.GetGoalNode(), pNode);
  EXPECT_FALSE(walker.SetGoalNode({0.0f, 0.0f, 0.0f, 1.0f}, pNode->m_uName + 1));
  EXPECT_EQ(walker.GetGoalNode(), pNode);  // unchanged
  EXPECT_EQ(walker.FindNodeNear({5.5f, 0.0f, 40.0f, 1.0f}, 3.0f), pNode);
  EXPECT_EQ(walker.FindNodeNear({9.0f, 0.0f, 40.0f, 1.0f}, 3.0f), nullptr);

  COrv7WaypointWalker bare(nullptr);
  EXPECT_FALSE(bare.SetGoalNode({0.0f, 0.0f, 0.0f, 1.0f}, pNode->m_uName));
  bare.SetGoalPoint({1.0f, 2.0f, 3.0f, 0.0f});
  EXPECT_FLOAT_EQ(bare.GetTargetPoint().z, 3.0f);
}

TEST(WaypointWalkerTest, GunnerWalksToANodeOfTheMissionRegistry) {
  COrv7ScriptNodeRegistry registry;
  COrv7ScriptNode* pNode = registry.AddNode("gate", 5.0f, 0.0f, 40.0f, 0.0f);
  ASSERT_NE(pNode, nullptr);
  COrv7WaypointWalker::MissionRegistry() = &registry;
  COrv7ObjGunnerGround g;
  g.BindComponents();
  // Cleared before MoveTo, so the name can only resolve through the registry picked up during
  // BindComponents. It also keeps the shared pointer from outliving the local registry.
  COrv7WaypointWalker::MissionRegistry() = nullptr;
  EXPECT_TRUE(g.m_pActionState->MoveTo(2.0f, {0.0f, 0.0f, 0.0f, 1.0f}, pNode->m_uName));
  EXPECT_TRUE(g.m_pActionState->IsMoving());
  EXPECT_FLOAT_EQ(g.m_pActionState->m_pWalker->GetTargetPoint().x, 5.0f);
}

}  // namespace
