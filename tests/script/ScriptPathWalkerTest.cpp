#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/mission/GunnerMissionControl.h"
#include "game/object/ObjGunnerGround.h"
#include "game/object/ObjHuman.h"
#include "game/mission/ScriptNodeRegistry.h"
#include "game/mission/ScriptPathWalker.h"

using namespace ORV;

namespace {

zylib::CZyLocator At(float x, float z) {
  zylib::CZyLocator l;
  l.m_mtxRotation.SetIdentity();
  l.m_vPosition = {x, 0.0f, z, 1.0f};
  return l;
}

// The node names of each group's entries, in order.
std::vector<std::string> Names(const COrv7ScriptNodeRegistry::LinkGroup& g) {
  std::vector<std::string> v;
  for (const auto& e : g.entries) v.emplace_back(e.pNode->m_szName);
  return v;
}

class ScriptPathWalkerTest : public ::testing::Test {
protected:
  void TearDown() override {
    COrv7ScriptPathWalker::MissionRegistry() = nullptr;
    COrv7GunnerMissionControl::SetCurrent(nullptr);
  }
  COrv7ScriptNode* Node(const char* psz, float x, float z) { return registry.AddNode(psz, x, 0.0f, z, 0.0f); }
  COrv7ScriptNodeRegistry registry;
};

TEST_F(ScriptPathWalkerTest, NodeGoalsNeedTheRegistry) {
  COrv7ScriptNode* pNode = Node("gate", 5.0f, 40.0f);
  ASSERT_NE(pNode, nullptr);
  COrv7ScriptPathWalker walker(&registry);
  EXPECT_TRUE(walker.SetRouteToNode(At(0.0f, 0.0f), walker.FindNode(pNode->m_uName), 0));
  EXPECT_FLOAT_EQ(walker.GetSteeringPoint().z, 40.0f);
  EXPECT_EQ(walker.GetTargetNode(), pNode);
  EXPECT_FALSE(walker.SetRouteToNode(At(0.0f, 0.0f), walker.FindNode(pNode->m_uName + 1), 0));
  EXPECT_EQ(walker.GetTargetNode(), pNode);  // unchanged

  // Bound without a mission script: an empty registry of its own.
  COrv7ScriptPathWalker bare(nullptr);
  EXPECT_FALSE(bare.HasNodes());
  EXPECT_EQ(bare.FindNode(pNode->m_uName), nullptr);
  EXPECT_FALSE(bare.SetRouteToNode(At(0.0f, 0.0f), bare.FindNode(pNode->m_uName), 0));
  bare.SetGoalPoint({1.0f, 2.0f, 3.0f, 0.0f});
  EXPECT_FLOAT_EQ(bare.GetSteeringPoint().z, 3.0f);
  EXPECT_FLOAT_EQ(bare.GetSteeringPoint().w, 1.0f);
  EXPECT_TRUE(bare.IsIdle());
}

TEST_F(ScriptPathWalkerTest, GunnerWalksToANodeOfTheMissionRegistry) {
  COrv7ScriptNode* pNode = Node("gate", 5.0f, 40.0f);
  ASSERT_NE(pNode, nullptr);
  COrv7ScriptPathWalker::MissionRegistry() = &registry;
  COrv7ObjGunnerGround g;
  g.BindComponents();
  EXPECT_TRUE(g.m_pActionState->MoveTo(2.0f, {0.0f, 0.0f, 0.0f, 1.0f}, pNode->m_uName));
  EXPECT_TRUE(g.m_pActionState->IsMoving());
  EXPECT_FLOAT_EQ(g.m_pActionState->m_pWalker->GetSteeringPoint().x, 5.0f);
  EXPECT_EQ(g.m_pActionState->m_pWalker->GetTargetNode(), pNode);
  // The mission script ends: the walker lets its registry and nodes go; point goals still work.
  COrv7ScriptPathWalker::MissionRegistry() = nullptr;
  EXPECT_FALSE(g.m_pActionState->m_pWalker->HasNodes());
  EXPECT_EQ(g.m_pActionState->m_pWalker->GetTargetNode(), nullptr);
  EXPECT_FALSE(g.m_pActionState->MoveTo(2.0f, {0.0f, 0.0f, 0.0f, 1.0f}, pNode->m_uName));
  EXPECT_TRUE(g.m_pActionState->MoveTo(2.0f, {0.0f, 0.0f, 9.0f, 1.0f}, 0));
}

TEST_F(ScriptPathWalkerTest, AnEmptiedRegistryTakesTheRouteButKeepsTheWalker) {
  Node("A", 0.0f, 0.0f);
  Node("B", 0.0f, 20.0f);
  registry.AddLink("A", "B");
  COrv7ScriptPathWalker::MissionRegistry() = &registry;
  COrv7ScriptPathWalker walker(&registry);
  ASSERT_TRUE(walker.SetRouteToNode(At(0.0f, 0.0f), walker.FindNode(CalcCrc32("B")), 0));
  ASSERT_NE(walker.GetTargetNode(), nullptr);
  registry.Reset();  // a start before the network was built
  EXPECT_EQ(walker.GetTargetNode(), nullptr);
  EXPECT_EQ(walker.GetNextNode(), nullptr);
  EXPECT_TRUE(walker.GetRoute().empty());
  EXPECT_TRUE(walker.HasNodes());
  // The chunk of the next start fills it again and the walker finds the new nodes.
  COrv7ScriptNode* pB = Node("B", 0.0f, 30.0f);
  EXPECT_EQ(walker.FindNode(CalcCrc32("B")), pB);
}

TEST_F(ScriptPathWalkerTest, LookupsSearchTheObjectiveSetThenTheCommonSet) {
  registry.SetRegistrationSet(3);
  COrv7ScriptNode* pObj3 = Node("post", 1.0f, 0.0f);
  registry.SetRegistrationSet(0);
  COrv7ScriptNode* pSet0 = Node("well", 2.0f, 0.0f);
  registry.SetRegistrationSet(-1);
  COrv7ScriptNode* pCommon = Node("well", 3.0f, 0.0f);
  ASSERT_TRUE(pObj3 && pSet0 && pCommon);
  EXPECT_EQ(registry.FindNode(pObj3->m_uName, 3), pObj3);
  EXPECT_EQ(registry.FindNode(pObj3->m_uName, 4), nullptr);
  EXPECT_EQ(registry.FindNodeInAnySet(pSet0->m_uName), pSet0);  // set 0 before set 19
  EXPECT_EQ(registry.FindNode(pSet0->m_uName, -1), pCommon);
  // An empty objective set answers the nearest node from the common set.
  EXPECT_EQ(registry.FindNearestNode({0.0f, 0.0f, 0.0f, 1.0f}, 5), pCommon);
  EXPECT_EQ(registry.FindNearestNode({0.0f, 0.0f, 0.0f, 1.0f}, 3), pObj3);
  // Without a mission manager set 0 is the objective set; a gunner control gives its objective.
  EXPECT_EQ(COrv7ScriptNodeRegistry::CurrentObjective(), 0);
  COrv7GunnerMissionControl gunner;
  gunner.m_nObjective = 3;
  COrv7GunnerMissionControl::SetCurrent(&gunner);
  EXPECT_EQ(COrv7ScriptNodeRegistry::CurrentObjective(), 3);
}

TEST_F(ScriptPathWalkerTest, UnitFilterDyingAreasAndTheLock) {
  registry.SetUnitTag(CalcCrc32("alpha"));
  COrv7ScriptNode* pAlpha = Node("a", 1.0f, 0.0f);
  registry.SetUnitTag(0);
  COrv7ScriptNode* pFree = Node("b", 5.0f, 0.0f);
  ASSERT_TRUE(pAlpha && pFree);
  COrv7ScriptPathWalker walker(&registry);
  EXPECT_EQ(walker.FindNearestNode({0.0f, 0.0f, 0.0f, 1.0f}, CalcCrc32("alpha")), pAlpha);
  EXPECT_EQ(walker.FindNearestNode({0.0f, 0.0f, 0.0f, 1.0f}, CalcCrc32("bravo")), pFree);
  EXPECT_EQ(registry.GetUnitTag(), 0u);  // the search tag does not stay

  // Overlapping dying areas: the later one wins; outside both, none.
  pAlpha->m_nDyingType = 3;
  pFree->m_nDyingType = 4;
  pFree->m_fDyingAreaSize = 10.0f;
  EXPECT_EQ(walker.FindDyingAreaNode({1.5f, 0.0f, 0.0f, 1.0f}), pFree);
  EXPECT_EQ(walker.FindDyingAreaNode({30.0f, 0.0f, 0.0f, 1.0f}), nullptr);

  std::vector<COrv7ScriptNode*> near;
  registry.CollectNodesInRadius({0.0f, 0.0f, 0.0f, 1.0f}, 2.0f, 0, &near);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0], pAlpha);

  ASSERT_TRUE(registry.AddLink("a", "b"));
  registry.Build();
  registry.SetBuilt();
  EXPECT_EQ(Node("c", 0.0f, 0.0f), nullptr);
  EXPECT_FALSE(registry.AddLink("a", "c"));
  registry.SetUnitTag(CalcCrc32("alpha"));
  EXPECT_EQ(registry.GetUnitTag(), 0u);
  registry.Reset();
  EXPECT_FALSE(registry.IsBuilt());
  EXPECT_TRUE(registry.GetNodes(19).empty());
}

TEST_F(ScriptPathWalkerTest, LinksGroupIntoConnectedPieces) {
  for (const char* psz : {"A", "B", "C", "D", "E", "F"}) Node(psz, 0.0f, 0.0f);
  registry.AddLink("A", "B");
  registry.AddLink("C", "D");
  registry.AddLink("B", "C");   // makes C-D reachable in a later pass
  registry.AddLink("A", "B");   // repeats A-B: a group of its own
  registry.AddLink("E", "F");   // no node in the first group
  registry.AddLink("A", "nowhere");
  registry.AddLink("D", "D");
  registry.Build();
  const auto& groups = registry.GetGroups(19);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(Names(groups[0]), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(Names(groups[1]), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Names(groups[2]), (std::vector<std::string>{"E", "F"}));
  const COrv7ScriptNode* pA = registry.FindNodeInAnySet(CalcCrc32("A"));
  const COrv7ScriptNode* pB = registry.FindNodeInAnySet(CalcCrc32("B"));
  EXPECT_EQ(registry.FindGroupOfNodes(pA, pB, -1), &groups[0]);
  // Unequal group numbers never link.
  COrv7ScriptNodeRegistry other;
  other.AddNode("P", 0.0f, 0.0f, 0.0f, 0.0f)->m_nGroup = 1;
  other.AddNode("Q", 0.0f, 0.0f, 0.0f, 0.0f);
  other.AddLink("P", "Q");
  other.Build();
  EXPECT_TRUE(other.GetGroups(19).empty());
}

// A chain whose links are registered so that each of the five passes takes one: the sixth link
// is out of their reach and starts a group of its own.
TEST_F(ScriptPathWalkerTest, FivePassesReachFiveLinksOfAChain) {
  for (const char* psz : {"N0", "N1", "N2", "N3", "N4", "N5", "N6", "N7"}) Node(psz, 0.0f, 0.0f);
  const char* const links[][2] = {{"N0", "N1"}, {"N6", "N7"}, {"N4", "N5"}, {"N2", "N3"},
                                  {"N1", "N2"}, {"N3", "N4"}, {"N5", "N6"}};
  for (const auto& l : links) registry.AddLink(l[0], l[1]);
  registry.Build();
  const auto& groups = registry.GetGroups(19);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(Names(groups[0]), (std::vector<std::string>{"N0", "N1", "N2", "N3", "N4", "N5", "N6"}));
  EXPECT_EQ(Names(groups[1]), (std::vector<std::string>{"N6", "N7"}));
}

TEST_F(ScriptPathWalkerTest, RouteIsTheFirstDepthFirstOneAndSkipsTheNodeUnderfoot) {
  Node("A", 0.0f, 0.0f);
  Node("B", 0.0f, 10.0f);
  Node("C", 10.0f, 10.0f);
  Node("D", 10.0f, 0.0f);
  registry.AddLink("A", "B");
  registry.AddLink("B", "C");
  registry.AddLink("A", "D");
  registry.AddLink("D", "C");
  registry.Build();
  const COrv7ScriptNode* pA = registry.FindNodeInAnySet(CalcCrc32("A"));
  const COrv7ScriptNode* pB = registry.FindNodeInAnySet(CalcCrc32("B"));
  const COrv7ScriptNode* pC = registry.FindNodeInAnySet(CalcCrc32("C"));
  COrv7ScriptPathWalker walker(&registry);
  // Standing 1 m from A: heads for B, the second node of A-B-C.
  ASSERT_TRUE(walker.SetRouteToNode(At(1.0f, 0.0f), pC, 0));
  ASSERT_EQ(walker.GetRoute().size(), 3u);
  EXPECT_EQ(walker.GetRoute()[0], pA);
  EXPECT_EQ(walker.GetRoute()[1], pB);
  EXPECT_EQ(walker.GetTargetNode(), pB);
  EXPECT_EQ(walker.GetNextNode(), pC);
  EXPECT_FLOAT_EQ(walker.GetDestinationPoint().x, 10.0f);
  // 5 m from A: heads for A first.
  ASSERT_TRUE(walker.SetRouteToNode(At(0.0f, -5.0f), pC, 0));
  EXPECT_EQ(walker.GetTargetNode(), pA);
  EXPECT_EQ(walker.GetNextNode(), pB);
  EXPECT_FALSE(walker.IsOnLastLeg());
}

TEST_F(ScriptPathWalkerTest, StepsNodeByNodeUntilIdle) {
  Node("A", 0.0f, 0.0f);
  Node("B", 0.0f, 10.0f);
  Node("C", 10.0f, 10.0f);
  registry.AddLink("A", "B");
  registry.AddLink("B", "C");
  registry.Build();
  const COrv7ScriptNode* pA = registry.FindNodeInAnySet(CalcCrc32("A"));
  const COrv7ScriptNode* pC = registry.FindNodeInAnySet(CalcCrc32("C"));
  COrv7ScriptPathWalker walker(&registry);
  ASSERT_TRUE(walker.SetRoute(At(0.0f, -5.0f), pA, pC));
  EXPECT_FALSE(walker.IsIdle());
  // Far from A: nothing switches.
  walker.Step(0.1f, At(0.0f, -5.0f), 1.0f, 2.0f);
  EXPECT_FLOAT_EQ(walker.GetSteeringPoint().z, 0.0f);
  // Within the switch radius of A: the steering point sets off for B at the owner's speed.
  walker.Step(0.1f, At(0.0f, -1.0f), 10.0f, 2.0f);
  EXPECT_TRUE(walker.IsMoving());
  walker.Step(0.1f, At(0.0f, -1.0f), 10.0f, 2.0f);
  EXPECT_NEAR(walker.GetSteeringPoint().z, 1.0f, 1e-5f);
  // It stops on B without passing it, then B leads to C; idle only once the point reached C.
  walker.Step(2.0f, At(0.0f, 9.0f), 10.0f, 2.0f);
  EXPECT_FLOAT_EQ(walker.GetSteeringPoint().z, 10.0f);
  EXPECT_TRUE(walker.IsOnLastLeg());
  EXPECT_FALSE(walker.IsIdle());
  walker.Step(0.5f, At(0.0f, 10.0f), 10.0f, 2.0f);
  EXPECT_NEAR(walker.GetSteeringPoint().x, 5.0f, 1e-4f);
  EXPECT_FALSE(walker.IsIdle());
  walker.Step(1.0f, At(5.0f, 10.0f), 10.0f, 2.0f);
  EXPECT_FLOAT_EQ(walker.GetSteeringPoint().x, 10.0f);
  EXPECT_TRUE(walker.IsIdle());
}

TEST_F(ScriptPathWalkerTest, DestinationOffsetKeepsItsSideOfTheRoute) {
  Node("A", 0.0f, 0.0f);
  Node("B", 0.0f, 10.0f);
  Node("C", 10.0f, 10.0f);
  registry.AddLink("A", "B");
  registry.AddLink("B", "C");
  registry.Build();
  COrv7ScriptPathWalker walker(&registry);
  EXPECT_FALSE(walker.SetDestinationOffset(NAN, 0.0f));
  ASSERT_TRUE(walker.SetDestinationOffset(1.0f, 0.0f));
  ASSERT_TRUE(walker.SetRoute(At(0.0f, -5.0f), registry.FindNodeInAnySet(CalcCrc32("A")),
                              registry.FindNodeInAnySet(CalcCrc32("C"))));
  // Heading +z: one unit to +x.
  EXPECT_NEAR(walker.GetSteeringPoint().x, 1.0f, 1e-5f);
  EXPECT_NEAR(walker.GetSteeringPoint().z, 0.0f, 1e-5f);
  // Toward B from A the offset is to +x again; from B toward C (heading +x) to -z.
  walker.Step(0.0f, At(0.0f, 0.0f), 0.0f, 2.0f);
  EXPECT_NEAR(walker.GetTargetPoint().x, 1.0f, 1e-5f);
  EXPECT_NEAR(walker.GetTargetPoint().z, 10.0f, 1e-5f);
  walker.Step(0.0f, At(0.0f, 10.0f), 0.0f, 2.0f);
  EXPECT_NEAR(walker.GetTargetPoint().x, 10.0f, 1e-5f);
  EXPECT_NEAR(walker.GetTargetPoint().z, 9.0f, 1e-5f);
}

TEST_F(ScriptPathWalkerTest, NodesInDifferentGroupsGoStraight) {
  Node("A", 0.0f, 0.0f);
  Node("B", 0.0f, 10.0f);
  Node("X", 50.0f, 0.0f);
  Node("Y", 50.0f, 10.0f);
  registry.AddLink("A", "B");
  registry.AddLink("X", "Y");
  registry.Build();
  COrv7ScriptPathWalker walker(&registry);
  const COrv7ScriptNode* pY = registry.FindNodeInAnySet(CalcCrc32("Y"));
  ASSERT_TRUE(walker.SetRoute(At(0.0f, 0.0f), registry.FindNodeInAnySet(CalcCrc32("A")), pY));
  EXPECT_TRUE(walker.GetRoute().empty());
  EXPECT_EQ(walker.GetTargetNode(), pY);
  EXPECT_EQ(walker.GetNextNode(), nullptr);
  EXPECT_TRUE(walker.IsIdle());
}

// A ground gunner and a soldier walk a three-node route to its end.
TEST_F(ScriptPathWalkerTest, GunnerAndSoldierFollowTheRoute) {
  Node("A", 0.0f, 0.0f);
  Node("B", 0.0f, 30.0f);
  Node("C", 30.0f, 30.0f);
  registry.AddLink("A", "B");
  registry.AddLink("B", "C");
  registry.Build();
  registry.SetBuilt();
  COrv7ScriptPathWalker::MissionRegistry() = &registry;
  COrv7ObjGunnerGround g;
  g.BindComponents();
  g.m_current.m_mtxRotation.SetIdentity();
  g.m_next.Assign(g.m_current);
  COrv7ObjHuman h;
  h.m_action.Bind(&h);
  h.m_current.m_mtxRotation.SetIdentity();
  h.m_next.Assign(h.m_current);
  const NameHash uC = CalcCrc32("C");
  ASSERT_TRUE(g.m_pActionState->MoveTo(3.0f, {0.0f, 0.0f, 0.0f, 1.0f}, uC));
  ASSERT_TRUE(h.m_action.MoveTo(2.0f, {0.0f, 0.0f, 0.0f, 1.0f}, uC));
  EXPECT_EQ(h.m_action.m_pWalker->GetTargetNode()->m_uName, CalcCrc32("B"));
  float fMaxX = 0.0f;
  for (int i = 0; i < 1200 && (g.m_pActionState->IsMoving() || h.m_action.IsMoving()); ++i) {
    g.m_pActionState->Tick(1.0f / 30.0f);
    g.m_current.Assign(g.m_next);
    h.m_action.Tick(1.0f / 30.0f);
    h.m_current.Assign(h.m_next);
    if (h.m_current.m_vPosition.z < 20.0f) fMaxX = std::max(fMaxX, h.m_current.m_vPosition.x);
  }
  EXPECT_FALSE(g.m_pActionState->IsMoving());
  EXPECT_FALSE(h.m_action.IsMoving());
  // Up the first leg (no corner cut toward C) and then to C.
  EXPECT_LT(fMaxX, 1.0f);
  EXPECT_NEAR(h.m_current.m_vPosition.x, 30.0f, 2.0f);
  EXPECT_NEAR(h.m_current.m_vPosition.z, 30.0f, 2.0f);
  EXPECT_NEAR(g.m_current.m_vPosition.x, 30.0f, 5.5f);
  EXPECT_NEAR(g.m_current.m_vPosition.z, 30.0f, 5.5f);
  // The soldier stands at its goal node.
  EXPECT_EQ(h.m_action.StandNode(), registry.FindNodeInAnySet(uC));
}

}  // namespace
