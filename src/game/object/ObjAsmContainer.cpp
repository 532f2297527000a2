/*
 * Places a target at a path node and decides when the player may lock on to it or target it.
 * Activate finds the path and node, takes the first key as the position and keeps the node's
 * flags, or deactivates the container when there is no node. UpdateLogic then refreshes the
 * lockable and in-range words from the player's state and position. CanLockOn and IsTargetable
 * read those words on top of the base class's answer, so they are only as fresh as the last
 * update.
 */
#include "game/object/ObjAsmContainer.h"

#include "game/flight/path/FlightPathDataBase.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjFactoryBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"

namespace ORV {

namespace {

COrv7ObjBase* Player() {
  COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

float Dist2(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

COrv7ObjAsmContainer::COrv7ObjAsmContainer() {
  m_nKind = kObjKindAsmContainer;
  m_nCategory = kObjCategoryAsmContainer;
}

bool COrv7ObjAsmContainer::GetAsmPath(::COrv7AsmPath** ppPath, int32_t* pnEntry) const {
  ::COrv7AsmPath* pPath = m_pAsmPath;
  // A path handed in wins over the key, and a negative key means no lookup. Both outputs are
  // written even when the answer is false; the path is then null.
  if (!pPath && m_nPathKey >= 0)
    if (const COrv7FlightPathDataBase* pDb = COrv7FlightPathDataBase::GetInstance()) pPath = pDb->FindAsmPath(m_nPathKey);
  *ppPath = pPath;
  *pnEntry = m_nAsmEntry;
  return pPath != nullptr;
}

void COrv7ObjAsmContainer::BindComponents() {
  COrv7ObjBase::BindComponents();
  m_model.SetActorMode(2);
}

void COrv7ObjAsmContainer::Activate() {
  COrv7ObjBase::Activate();
  // The unit's data names the course (its group key) and the node: the entry its flight path
  // answers for the entry key.
  if (!m_pAsmPath) {
    // Unless both lookups succeed, the key and node set earlier through SetPathNode stand.
    int32_t nGroupKey = 0, nEntryKey = 0, nNode = -1;
    const void* pUnitPath = nullptr;
    if (ObjWorld().GetUnitPathEntryKeys(m_nUnitId, &nGroupKey, &nEntryKey) && GetUnitFlightPath(&pUnitPath, &nNode))
      SetPathNode(nGroupKey, nNode);
  }
  ::COrv7AsmPath* pPath = nullptr;
  int32_t nEntry = 0;
  const ::COrv7AsmPath::Entry* pNode = GetAsmPath(&pPath, &nEntry) ? pPath->GetEntry(nEntry) : nullptr;
  if (!pNode) {
    Deactivate();
    return;
  }
  // The node's pose: its first key (the path stores no node angles).
  m_next.m_mtxRotation.SetIdentity();
  // A node without keys leaves the position that m_next already had.
  if (!pNode->keys.empty()) {
    m_next.m_vPosition = pNode->keys.front();
    m_next.m_vPosition.w = 1.0f;
  }
  UpdateTransform(true);
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (pManager && m_nSide == pManager->m_hold.m_nPlayerSide) SaveActiveBits();
  m_uNodeFlags = pNode->uFlags;
}

void COrv7ObjAsmContainer::UpdateLogic(float /*fDelta*/, int32_t /*nWord*/) {
  COrv7ObjBase* pPlayer = Player();
  COrv7Obj_Dfm* pDfm = pPlayer ? pPlayer->GetDfm() : nullptr;
  // Without a player or its Dfm both words keep their last values.
  if (!pDfm) return;
  m_nLockable = (pDfm->m_uFlags & 0x20u) == 0 ? 1 : 0;
  ::COrv7AsmPath* pPath = nullptr;
  int32_t nEntry = 0;
  if (!GetAsmPath(&pPath, &nEntry) || pPath->IsAllFlagged()) {
    m_nInRange = 0;
    return;
  }
  const ::COrv7AsmPath::Entry* pNode = pPath->GetEntry(nEntry);
  if (!pNode || pNode->keys.empty()) {
    m_nInRange = 1;
    return;
  }
  const zylib::Vector4& p = pPlayer->GetPosition();
  // Out of range once the player is nearer to the node's first key than to the container: at 300
  // from the key and 500 from the container, 90000 < 250000 gives 0. Equal distances count as in
  // range. Squares order the same way as distances, so no root is needed.
  m_nInRange = Dist2(pNode->keys.front(), p) < Dist2(GetPosition(), p) ? 0 : 1;
}

bool COrv7ObjAsmContainer::CanLockOn(const int32_t* pRadarContext) {
  if (!COrv7ObjBase::CanLockOn(pRadarContext) || m_nLockable == 0) return false;
  COrv7ObjBase* pPlayer = Player();
  return !(pPlayer && pPlayer->IsInDfm());
}

// The rule can only narrow bBase, never turn false into true. Under mission rules class 4 passes
// with or without the mission flag, while classes 2 and 3 need it clear. Under versus rules flag
// 0x20 splits them: with it set class 4 passes and class 3 does not, and with it clear the
// reverse.
bool COrv7ObjAsmContainer::ApplyTargetRule(bool bBase, int32_t nPlayerClass, uint32_t uNodeFlags, bool bVersus) {
  if (!bVersus) {
    if (uNodeFlags & kNodeMissionFlag) return bBase && nPlayerClass == 4;
    if (nPlayerClass == 2 || nPlayerClass == 3) return bBase;
    return bBase && nPlayerClass == 4;
  }
  if (nPlayerClass == 2 || nPlayerClass == 3) return bBase && (uNodeFlags & kNodeVersusFlag) == 0;
  if (nPlayerClass == 4) return bBase && (uNodeFlags & kNodeVersusFlag) != 0;
  return false;
}

bool COrv7ObjAsmContainer::IsTargetable() {
  bool b = COrv7ObjBase::IsTargetable();
  // The player object only decides whether the rule applies; the class comes from the saved
  // aircraft id. Without a player the base answer stands, still subject to the range word.
  if (Player()) {
    const auto uAircraft = static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId());
    const int32_t nClass = COrv7Obj_FactoryBase::AircraftClassOfCategory(COrv7Obj_FactoryBase::GetAircraftCategory(uAircraft));
    b = ApplyTargetRule(b, nClass, m_uNodeFlags, !COrv7PlayMode::IsMissionRules());
  }
  return m_nInRange != 0 && b;
}

}  // namespace ORV
