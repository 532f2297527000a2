// Walks an owner along the mission script's node network: a route through the link group that
// holds the start and the goal node, and a steering point that moves along it node by node in the
// x/z plane while the owner steers toward it. A point goal, or nodes without a common group, is
// one straight leg. Header only, so that the objects it walks can use it without the script layer.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/NameHash.h"
#include "core/math/Locator.h"
#include "game/mission/ScriptNodeRegistry.h"

class COrv7ScriptPathWalker {
public:
  // The registry of the running mission script (null without one); the game script sets it.
  static COrv7ScriptNodeRegistry*& MissionRegistry() {
    static COrv7ScriptNodeRegistry* s_pRegistry = nullptr;
    return s_pRegistry;
  }

  // Without a registry the walker works on an empty one of its own: point goals work, node goals
  // fail.
  // A walker on the mission registry lets it go, with the nodes it holds, once that is no longer
  // the mission's (the game script ended): it then works on its empty registry.
  // A registry that is emptied (a new mission start before it was built) takes the walker's nodes
  // with it: the walker keeps the registry and forgets its route.
  explicit COrv7ScriptPathWalker(COrv7ScriptNodeRegistry* pRegistry)
      : m_pRegistry(pRegistry ? pRegistry : &m_empty),
        m_bMission(pRegistry && pRegistry == MissionRegistry()),
        m_uGeneration(m_pRegistry->GetGeneration()) {}
  COrv7ScriptPathWalker(const COrv7ScriptPathWalker&) = delete;
  COrv7ScriptPathWalker& operator=(const COrv7ScriptPathWalker&) = delete;

  bool HasNodes() const {
    Check();
    return m_pRegistry != &m_empty;
  }
  COrv7ScriptNodeRegistry& GetRegistry() const {
    Check();
    return *m_pRegistry;
  }

  void Reset(const zylib::Vector4& position) {
    m_pTarget = m_pNext = nullptr;
    m_route.clear();
    m_vSteer = m_vDestination = m_vTargetPoint = Point(position);
    m_vCurrentTarget = {0.0f, 0.0f, 0.0f, 1.0f};
    m_bMoving = false;
  }
  // The offset's z lies along the direction of travel, its x across it. False (unchanged) for a
  // value that is not finite.
  bool SetDestinationOffset(float fX, float fZ) {
    if (!std::isfinite(fX) || !std::isfinite(fZ)) return false;
    m_vOffset = {fX, 0.0f, fZ, 0.0f};
    return true;
  }
  const zylib::Vector4& GetDestinationOffset() const { return m_vOffset; }

  // Straight for the point: no route and no node.
  void SetGoalPoint(const zylib::Vector4& point) {
    m_route.clear();
    m_pTarget = m_pNext = nullptr;
    m_vSteer = m_vDestination = m_vTargetPoint = m_vCurrentTarget = Point(point);
    m_bMoving = false;
  }
  // The route through the link group holding both nodes (straight for the goal without one or
  // without a start); false for no goal.
  bool SetRoute(const zylib::CZyLocator& owner, const COrv7ScriptNode* pStart, const COrv7ScriptNode* pGoal) {
    Check();
    if (!pGoal) return false;
    m_route.clear();
    m_pTarget = pGoal;
    const zylib::Vector4& p = owner.m_vPosition;
    if (pStart) {
      if (const COrv7ScriptNodeRegistry::LinkGroup* pGroup =
              m_pRegistry->FindGroupOfNodes(pStart, pGoal, COrv7ScriptNodeRegistry::CurrentObjective())) {
        std::vector<const COrv7ScriptNodeRegistry::LinkGroup::Entry*> visited;
        COrv7ScriptNodeRegistry::FindRoute(*pGroup, pGoal, pGroup->Find(pStart), &visited, &m_route);
        if (m_route.size() >= 2) {
          const zylib::Vector4& q = m_route[0]->m_vPosition;
          const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
          m_pTarget = dx * dx + dy * dy + dz * dz > 1.5f * 1.5f ? m_route[0] : m_route[1];
        }
      }
    }
    m_vSteer = Point(m_pTarget->m_vPosition);
    m_vDestination = Point(pGoal->m_vPosition);
    ApplyOffset(&m_vSteer, p);
    m_vTargetPoint = m_vCurrentTarget = m_vSteer;
    m_pNext = After(m_pTarget);
    m_bMoving = false;
    return true;
  }
  // From the node nearest to the owner (the unit tag filters the nodes for this search only);
  // false for no goal.
  bool SetRouteToNode(const zylib::CZyLocator& owner, const COrv7ScriptNode* pGoal, NameHash uUnitTag) {
    Check();
    if (!pGoal) return false;
    m_pRegistry->ForceUnitTag(uUnitTag);
    const COrv7ScriptNode* pStart =
        m_pRegistry->FindNearestNode(owner.m_vPosition, COrv7ScriptNodeRegistry::CurrentObjective());
    m_pRegistry->ForceUnitTag(0);
    return SetRoute(owner, pStart, pGoal);
  }
  // Moves the steering point toward the target point and, once the owner is within the switch
  // radius of the current target, heads for the next node.
  void Step(float fDelta, const zylib::CZyLocator& owner, float fSpeed, float fSwitchRadius) {
    Check();
    if (m_bMoving) {
      const float dx = m_vTargetPoint.x - m_vSteer.x, dz = m_vTargetPoint.z - m_vSteer.z;
      if (Tiny(dx, dz)) {
        m_bMoving = false;
      } else {
        const float l = std::sqrt(dx * dx + dz * dz);
        const float fStep = std::isfinite(fSpeed * fDelta) ? fSpeed * fDelta : 0.0f;
        m_vSteer.x += dx / l * fStep;
        m_vSteer.z += dz / l * fStep;
        const float ex = m_vTargetPoint.x - m_vSteer.x, ez = m_vTargetPoint.z - m_vSteer.z;
        if (ex * dx + ez * dz < 0.0f) {
          m_vSteer.x = m_vTargetPoint.x;
          m_vSteer.z = m_vTargetPoint.z;
          m_bMoving = false;
        } else if (Tiny(ex, ez)) {
          m_bMoving = false;
        }
      }
    }
    if (m_pNext && m_pTarget) {
      const float dx = m_vCurrentTarget.x - owner.m_vPosition.x, dz = m_vCurrentTarget.z - owner.m_vPosition.z;
      if (dx * dx + dz * dz < fSwitchRadius * fSwitchRadius) {
        m_bMoving = true;
        m_pTarget = m_pNext;
        m_vTargetPoint = Point(m_pTarget->m_vPosition);
        ApplyOffset(&m_vTargetPoint, owner.m_vPosition);
        m_vCurrentTarget = m_vTargetPoint;
        m_pNext = After(m_pTarget);
      }
    }
  }
  bool IsIdle() const { return !m_pNext && !m_bMoving; }
  // Heading for the route's last node (or a straight goal).
  bool IsOnLastLeg() const { return m_pNext == nullptr; }

  // The point the owner steers to.
  const zylib::Vector4& GetSteeringPoint() const { return m_vSteer; }
  const zylib::Vector4& GetTargetPoint() const { return m_vTargetPoint; }
  const zylib::Vector4& GetDestinationPoint() const { return m_vDestination; }
  const COrv7ScriptNode* GetTargetNode() const {
    Check();
    return m_pTarget;
  }
  const COrv7ScriptNode* GetNextNode() const {
    Check();
    return m_pNext;
  }
  const std::vector<const COrv7ScriptNode*>& GetRoute() const {
    Check();
    return m_route;
  }
  bool IsMoving() const { return m_bMoving; }

  // A node of the current objective's set or the common set (null for name 0 or none).
  const COrv7ScriptNode* FindNode(NameHash uName) const {
    Check();
    return uName == 0 ? nullptr : m_pRegistry->FindNode(uName, COrv7ScriptNodeRegistry::CurrentObjective());
  }
  const COrv7ScriptNode* FindDyingAreaNode(const zylib::Vector4& p) const {
    Check();
    return m_pRegistry->FindDyingAreaNode(p, COrv7ScriptNodeRegistry::CurrentObjective());
  }
  // The node nearest to the point among the nodes of the unit (tag 0: every node).
  const COrv7ScriptNode* FindNearestNode(const zylib::Vector4& p, NameHash uUnitTag) const {
    Check();
    m_pRegistry->ForceUnitTag(uUnitTag);
    const COrv7ScriptNode* pNode = m_pRegistry->FindNearestNode(p, COrv7ScriptNodeRegistry::CurrentObjective());
    m_pRegistry->ForceUnitTag(0);
    return pNode;
  }

private:
  void Check() const {
    // The pointer test first: a mission registry that is no longer the mission's may be gone.
    if (m_bMission && MissionRegistry() != m_pRegistry) {
      m_pRegistry = &m_empty;
      m_bMission = false;
      m_uGeneration = m_empty.GetGeneration();
      m_pTarget = m_pNext = nullptr;
      m_route.clear();
    }
    if (m_pRegistry->GetGeneration() != m_uGeneration) {
      m_uGeneration = m_pRegistry->GetGeneration();
      m_pTarget = m_pNext = nullptr;
      m_route.clear();
    }
  }
  static bool Tiny(float dx, float dz) { return std::fabs(dx) < zylib::kTinyThreshold && std::fabs(dz) < zylib::kTinyThreshold; }
  static zylib::Vector4 Point(const zylib::Vector4& v) { return {v.x, v.y, v.z, 1.0f}; }
  const COrv7ScriptNode* After(const COrv7ScriptNode* pNode) const {
    for (size_t k = 0; k + 1 < m_route.size(); ++k)
      if (m_route[k] == pNode) return m_route[k + 1];
    return nullptr;
  }
  // The offset turned into the direction from the position to the point.
  void ApplyOffset(zylib::Vector4* pPoint, const zylib::Vector4& from) const {
    const float dx = pPoint->x - from.x, dz = pPoint->z - from.z;
    if (Tiny(dx, dz)) return;
    const float l = std::sqrt(dx * dx + dz * dz);
    const float fHeading = std::atan2(dx / l, dz / l);
    const float s = std::sin(fHeading), c = std::cos(fHeading);
    pPoint->x += m_vOffset.x * c + m_vOffset.z * s;
    pPoint->y += m_vOffset.y;
    pPoint->z += m_vOffset.z * c - m_vOffset.x * s;
    pPoint->w = 1.0f;
  }

  mutable COrv7ScriptNodeRegistry m_empty;
  mutable COrv7ScriptNodeRegistry* m_pRegistry;
  mutable bool m_bMission;
  mutable uint32_t m_uGeneration;
  mutable const COrv7ScriptNode* m_pTarget = nullptr;
  mutable const COrv7ScriptNode* m_pNext = nullptr;
  zylib::Vector4 m_vTargetPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vSteer = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vDestination = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vCurrentTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  mutable std::vector<const COrv7ScriptNode*> m_route;
  bool m_bMoving = false;
};
