/*
 * Picks the script node a roaming unit member heads for next. PickPoint finds the member's unit
 * through the world, refreshes that unit's candidate nodes when the given position has moved away
 * from the stored reference, then chooses a free candidate: a random linked one if the member has
 * a current node, else the nearest. The choice is stored in the member, which reserves the node
 * against the unit's other active members. With no world installed, no unit is found and every
 * pick gives null.
 */
#include "game/mission/UnitRoamingTable.h"

#include <cmath>

#include "core/math/Random.h"
#include "game/mission/ScriptPathWalker.h"

namespace {
COrv7UnitRoamingTable::World g_emptyWorld;
COrv7UnitRoamingTable::World* g_pWorld = nullptr;

bool IsConnected(const COrv7ScriptNodeRegistry::LinkGroup::Entry* pFrom, const COrv7ScriptNode* pTo) {
  if (!pFrom) return false;
  for (const COrv7ScriptNodeRegistry::Link* pLink : pFrom->links)
    if (pLink->Other(pFrom->pNode) == pTo) return true;
  return false;
}
}  // namespace

COrv7UnitRoamingTable::World& COrv7UnitRoamingTable::GetWorld() { return g_pWorld ? *g_pWorld : g_emptyWorld; }
void COrv7UnitRoamingTable::SetWorld(World* pWorld) { g_pWorld = pWorld; }

void COrv7UnitRoamingTable::Reset() {
  m_entries.clear();
  m_fDefaultRadius = kDefaultRadius;
}

// The reference lasts only until the next call that appends an entry, since growing the vector can
// move them.
COrv7UnitRoamingTable::Entry& COrv7UnitRoamingTable::GetEntry(int32_t nUnit) {
  for (Entry& e : m_entries)
    if (e.nUnit == nUnit) return e;
  Entry& e = m_entries.emplace_back();
  e.nUnit = nUnit;
  return e;
}

void COrv7UnitRoamingTable::SetRoamingSize(NameHash uUnitName, float fSize) {
  World::Unit unit;
  if (!std::isfinite(fSize) || !GetWorld().FindUnit(uUnitName, &unit)) return;
  GetEntry(unit.nSlot).fRadius = fSize;
}

COrv7UnitRoamingTable::Member& COrv7UnitRoamingTable::FindMember(Entry& entry, const ORV::COrv7ObjBase* pObj) {
  for (Member& m : entry.members)
    if (m.pObject == pObj) return m;
  Member& m = entry.members.emplace_back();
  m.pObject = pObj;
  return m;
}

// Forgetting the node frees it for the others and makes the member's next pick start from the
// nearest candidate.
void COrv7UnitRoamingTable::RegisterMember(const ORV::COrv7ObjBase* pObj) {
  World::Unit unit;
  if (!pObj || !GetWorld().GetUnitOf(pObj, &unit)) return;
  Member& m = FindMember(GetEntry(unit.nSlot), pObj);
  m.pNode = nullptr;
  m.bHasCurrent = false;
}

const COrv7ScriptNode* COrv7UnitRoamingTable::PickPointAroundUnit(const ORV::COrv7ObjBase* pObj, int32_t nObjective,
                                                                  COrv7ScriptNodeRegistry* pRegistry) {
  World::Unit unit;
  if (!pObj || !GetWorld().GetUnitOf(pObj, &unit)) return nullptr;
  zylib::Vector4 p = unit.position;
  p.w = 1.0f;
  return PickPoint(pObj, p, nObjective, pRegistry);
}

const COrv7ScriptNode* COrv7UnitRoamingTable::PickPoint(const ORV::COrv7ObjBase* pObj, const zylib::Vector4& position,
                                                        int32_t nObjective, COrv7ScriptNodeRegistry* pRegistry) {
  World& world = GetWorld();
  World::Unit unit;
  if (!pObj || !world.GetUnitOf(pObj, &unit)) return nullptr;
  if (!pRegistry) pRegistry = COrv7ScriptPathWalker::MissionRegistry();
  if (!pRegistry) return nullptr;
  Entry& entry = GetEntry(unit.nSlot);
  // Height is left out and the limit is a squared distance of 1: offsets 0.6 and 0.6 give 0.72 and
  // keep the list, 1 and 0.5 give 1.25 and refresh it. The negated test also refreshes on NaN.
  const float dx = entry.reference.x - position.x, dz = entry.reference.z - position.z;
  // An entry never refreshed takes its candidates now, wherever the unit stands.
  if (!entry.bRefreshed || !(dx * dx + dz * dz <= 1.0f)) {
    entry.bRefreshed = true;
    const float fRadius = entry.fRadius > 0.0f ? entry.fRadius : m_fDefaultRadius;
    // The unit filter is the table's own: the registry's unit tag is left as it is.
    const NameHash uTag = pRegistry->GetUnitTag();
    // No return may come between this and the restoring call, or the registry would keep tag 0.
    pRegistry->ForceUnitTag(0);
    pRegistry->CollectNodesInRadius(position, fRadius, nObjective, &entry.candidates);
    pRegistry->ForceUnitTag(uTag);
    entry.reference = unit.position;
    // Only the flag is cleared: pNode stays, so a member's old node remains reserved until it
    // picks again.
    for (Member& m : entry.members) m.bHasCurrent = false;
  }
  if (entry.candidates.empty()) return nullptr;
  // An inactive member holds no node, so its last one can be given out again.
  const auto taken = [&](const COrv7ScriptNode* pNode) {
    for (const Member& m : entry.members)
      if (m.pObject != pObj && m.pNode == pNode && world.IsActive(m.pObject)) return true;
    return false;
  };
  // Nodes of the registry carry their set as their objective: the candidates come from the
  // objective's set and the common set only, so the unit is the filter left.
  const auto fits = [&](const COrv7ScriptNode* pNode) { return pNode->m_uUnit == 0 || pNode->m_uUnit == unit.uName; };
  Member& self = FindMember(entry, pObj);
  if (self.bHasCurrent && self.pNode) {
    const COrv7ScriptNodeRegistry::LinkGroup* pGroup = pRegistry->FindGroupOfNodes(self.pNode, self.pNode, nObjective);
    const COrv7ScriptNodeRegistry::LinkGroup::Entry* pFrom = pGroup ? pGroup->Find(self.pNode) : nullptr;
    if (!pFrom || pFrom->links.empty()) return nullptr;
    const size_t n = entry.candidates.size();
    // The unsigned cast keeps a negative random number from giving a bad index, and n is not 0
    // here. With 5 candidates and start 3 the order is 3, 4, 0, 1, 2, so each is tried once.
    const size_t uStart = static_cast<size_t>(static_cast<uint32_t>(ORV::RandomInt())) % n;
    for (size_t i = 0; i < n; ++i) {
      const COrv7ScriptNode* pNode = entry.candidates[(uStart + i) % n];
      if (taken(pNode) || !fits(pNode) || !IsConnected(pFrom, pNode)) continue;
      self.pNode = pNode;
      return pNode;
    }
    // The current node is kept, so the next call tries again from the same place.
    return nullptr;
  }
  // The given position stands in when the world does not fill in the object's own.
  zylib::Vector4 at = position;
  world.GetPosition(pObj, &at);
  const COrv7ScriptNode* pBest = nullptr;
  float fBest = 0.0f;
  for (const COrv7ScriptNode* pNode : entry.candidates) {
    if (taken(pNode) || !fits(pNode)) continue;
    const float ex = pNode->m_vPosition.x - at.x, ey = pNode->m_vPosition.y - at.y, ez = pNode->m_vPosition.z - at.z;
    const float d2 = ex * ex + ey * ey + ez * ez;
    // On equal distances the earlier candidate wins.
    if (!pBest || d2 < fBest) {
      pBest = pNode;
      fBest = d2;
    }
  }
  if (!pBest) return nullptr;
  self.bHasCurrent = true;
  self.pNode = pBest;
  return pBest;
}
