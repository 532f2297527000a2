// Walks an object toward a goal point or a script node. Least form: no route search over the
// node links and no lookahead along a route; every goal is one straight leg, so the walker's target
// is its goal and it is always on its last leg. Header only, so that the objects it walks can use
// it without the script layer.
#pragma once
#include <cstdint>

#include "core/NameHash.h"
#include "core/math/Locator.h"
#include "script/ScriptNodeRegistry.h"

class COrv7WaypointWalker {
public:
  // The registry of the running mission script (null without one); the game script sets it.
  static COrv7ScriptNodeRegistry*& MissionRegistry() {
    static COrv7ScriptNodeRegistry* s_pRegistry = nullptr;
    return s_pRegistry;
  }

  // Without a registry the walker works on an empty one of its own: point goals work, node goals
  // fail.
  explicit COrv7WaypointWalker(COrv7ScriptNodeRegistry* pRegistry) : m_pRegistry(pRegistry ? pRegistry : &m_empty) {}
  COrv7WaypointWalker(const COrv7WaypointWalker&) = delete;
  COrv7WaypointWalker& operator=(const COrv7WaypointWalker&) = delete;

  bool HasNodes() const { return m_pRegistry != &m_empty; }

  void SetGoalPoint(const zylib::Vector4& point) {
    m_vGoal = point;
    m_vGoal.w = 1.0f;
    m_vTarget = m_vGoal;
    m_pGoalNode = nullptr;
    m_bHasGoal = true;
  }
  // Plans from the position to the node; false (goal unchanged) when the registry has no such
  // node.
  bool SetGoalNode(const zylib::Vector4& /*from*/, NameHash uNode) {
    const COrv7ScriptNode* pNode = FindNode(uNode);
    if (!pNode) return false;
    SetGoalPoint(pNode->m_vPosition);
    m_pGoalNode = pNode;
    return true;
  }
  // Along the link between two nodes: the walk ends at the second one.
  bool SetGoalLink(const zylib::Vector4& from, NameHash uFrom, NameHash uTo) {
    if (!FindNode(uFrom)) return false;
    return SetGoalNode(from, uTo);
  }
  // Moves the target along the route; with one straight leg it stays on the goal.
  void Advance(float /*fDelta*/, const zylib::CZyLocator& /*locator*/, float /*fSpeed*/, float /*fLookahead*/) {}

  const zylib::Vector4& GetTargetPoint() const { return m_vTarget; }
  const zylib::Vector4& GetGoalPoint() const { return m_vGoal; }
  const COrv7ScriptNode* GetGoalNode() const { return m_pGoalNode; }
  // The node the walker heads for now (the goal node on the last leg).
  const COrv7ScriptNode* GetCurrentNode() const { return m_pGoalNode; }
  bool IsOnLastLeg() const { return true; }
  bool HasGoal() const { return m_bHasGoal; }

  // The first node of that name in any set (null for name 0).
  const COrv7ScriptNode* FindNode(NameHash uName) const {
    if (uName == 0) return nullptr;
    for (int32_t s = 0; s < COrv7ScriptNodeRegistry::kSets; ++s)
      for (const COrv7ScriptNode& node : m_pRegistry->GetNodes(s))
        if (node.m_uName == uName) return &node;
    return nullptr;
  }
  // The node nearest to a point within a radius (horizontal distance), or null.
  const COrv7ScriptNode* FindNodeNear(const zylib::Vector4& p, float fRadius) const {
    const COrv7ScriptNode* pBest = nullptr;
    float fBest = fRadius * fRadius;
    for (int32_t s = 0; s < COrv7ScriptNodeRegistry::kSets; ++s)
      for (const COrv7ScriptNode& node : m_pRegistry->GetNodes(s)) {
        const float dx = node.m_vPosition.x - p.x, dz = node.m_vPosition.z - p.z;
        const float d2 = dx * dx + dz * dz;
        if (d2 <= fBest) {
          fBest = d2;
          pBest = &node;
        }
      }
    return pBest;
  }

private:
  COrv7ScriptNodeRegistry m_empty;
  COrv7ScriptNodeRegistry* m_pRegistry;
  zylib::Vector4 m_vGoal = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  const COrv7ScriptNode* m_pGoalNode = nullptr;
  bool m_bHasGoal = false;
};
