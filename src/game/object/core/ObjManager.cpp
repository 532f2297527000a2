/*
 * Keeps the slot table of game objects for up to four managers and runs their frame steps over it.
 * Registration gives an object a slot and that slot's generation; the iterator holds a snapshot of
 * the table, and the grid is rebuilt from the snapshot. Steps such as UpdateObjects and
 * UpdateModels walk the snapshot inside a pass, where a removal leaves a hole and recollection
 * waits for the outermost pass to end. UpdateObjects has to run before UpdateMovements, since both
 * read one round-robin counter that the second advances. TranslateActorsToView and
 * TranslateActorsBack likewise form a pair around one stored shift.
 */
#include "game/object/core/ObjManager.h"

#include <algorithm>
#include <iterator>
#include <cmath>

#include "core/Clock.h"
#include "core/NameHash.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorManager.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/model/ActorTranslationJob.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjWorld.h"
#include "online/OnlineGameInfo.h"
#include "physics/manager/DebrisManager.h"
#include "render/CameraSet.h"
#include "render/RenderTexturePool.h"

namespace ORV {

namespace {

COrv7ObjManager g_aManagers[4];
COrv7ObjManager* g_pCurrent = nullptr;
int32_t g_nPresentationInterval = 0;

// Stays squared to spare a square root, so callers compare it with squared ranges. The w component
// takes no part.
float DistanceSq(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

bool IsMemberKind(const COrv7ObjBase* pObj) { return pObj->IsPlayer() || pObj->IsOtherPlayer() || pObj->IsBot(); }

// Gives -1 for an object without online data, which callers reject with their range check on the
// member table.
int32_t MemberIndexOf(const COrv7ObjBase* pObj) { return pObj->m_pOnline ? pObj->m_pOnline->m_nMemberIndex : -1; }

// Walks the snapshot inside a pass, skipping the holes unregistrations leave.
template <typename F>
void ForEachInSnapshot(COrv7ObjManager& m, F&& f) {
  m.BeginPass();
  const COrv7ObjIterator& it = m.GetIterator();
  // A return inside the callback ends only that object's turn, so EndPass is still reached.
  // Leaving the loop without it would keep the pass depth raised and postpone recollection for
  // good.
  for (int32_t i = 0; i < it.m_nCount && i < COrv7ObjIterator::kCapacity; ++i)
    if (COrv7ObjBase* pObj = it.m_apList[i]) f(pObj);
  m.EndPass();
}

}  // namespace

COrv7ObjHoldInfo::COrv7ObjHoldInfo() {
  ClearHoldValues();
  std::fill(std::begin(m_anUnitFirstSlot), std::end(m_anUnitFirstSlot), -1);
  std::fill(std::begin(m_aMembers), std::end(m_aMembers), MemberRecord{-1, 0xFFFFu, 0xFFFFu, 0, 0});
}

void COrv7ObjHoldInfo::ClearHoldValues() { std::fill(std::begin(m_auHold), std::end(m_auHold), 0u); }

// Wipes the generations saved from earlier removals as well as rebuilding both tables, so it
// belongs to setup and not to a running frame.
void COrv7ObjHoldInfo::Rebuild(const COrv7ObjManager& manager) {
  ClearHoldValues();
  const COrv7ObjBase* pPlayer = manager.GetPlayerObj();
  m_nPlayerSide = pPlayer ? pPlayer->m_nSide : 0;
  BuildUnitIndex(manager);
  BuildMemberTable(manager);
}

// Records the slot of each unit's member 0. If two objects claim to be member 0 of one unit, the
// higher slot wins because the scan overwrites. Units outside 0 to kUnits - 1 are left out.
void COrv7ObjHoldInfo::BuildUnitIndex(const COrv7ObjManager& manager) {
  std::fill(std::begin(m_anUnitFirstSlot), std::end(m_anUnitFirstSlot), -1);
  for (int32_t i = 0; i < kSlots; ++i) {
    const COrv7ObjBase* pObj = manager.GetObj(i);
    if (pObj && pObj->m_nMemberIndex == 0 && pObj->m_nUnitId >= 0 && pObj->m_nUnitId < kUnits)
      m_anUnitFirstSlot[pObj->m_nUnitId] = i;
  }
}

// Joins session units to online players by team and online key, so that FindMemberObject can later
// turn such a pair into an object id. Leaders are looked up through the manager's own unit base
// table, which RegisterObj fills, so objects must be registered first.
void COrv7ObjHoldInfo::BuildMemberTable(const COrv7ObjManager& manager) {
  std::fill(std::begin(m_aMembers), std::end(m_aMembers), MemberRecord{-1, 0xFFFFu, 0xFFFFu, 0, 0});
  const IOrv7ObjWorld& world = ObjWorld();
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  const int32_t nGameType = COrv7OnlineSessionSettings::GetInstance().m_nGameType;
  const int32_t nUnits = world.GetUnitCount();
  for (int32_t u = 0; u < nUnits; ++u) {
    int32_t nSide = 0, nOnlineKey = 0;
    if (!world.GetSessionUnit(u, &nSide, &nOnlineKey)) continue;
    // Game type 2 puts every unit on team 0. In other types a unit is on team 1 unless its side is
    // 0x20000000.
    const int32_t nTeam = nGameType != 2 && nSide != 0x20000000 ? 1 : 0;
    const COrv7ObjBase* pLeader = manager.GetUnitMemberObj(u, 0);
    for (int32_t j = 0; j < kMembers; ++j) {
      const SOrv7OnlinePlayer* pPlayer = info.GetRecord(j);
      if (!pPlayer || pPlayer->nTeam != nTeam || pPlayer->nOnlineKey != nOnlineKey) continue;
      // A unit whose leader is not registered still gets a record, with object id -1. When two
      // units match the same player, the later unit overwrites the record.
      m_aMembers[j] = {pLeader ? pLeader->m_nObjId : -1, static_cast<uint32_t>(u), 0u, pPlayer->nTeam, pPlayer->nOnlineKey};
    }
  }
}

// Relies on a unit's members sitting in consecutive slots after the leader: with member 0 in slot
// 20, member 2 is taken to be in slot 22. The sum is not checked against kSlots here, so callers
// must test the upper bound, as GetHoldValueOf does.
int32_t COrv7ObjHoldInfo::GetSlotOf(uint32_t uUnit, uint32_t uMember) const {
  if (uUnit == 0xFFFFu || uUnit == 0xFFFEu || uMember == 0xFFFFu || uMember == 0xFFFEu || uUnit >= kUnits) return -1;
  const int32_t nFirst = m_anUnitFirstSlot[uUnit];
  if (nFirst < 0) return -1;
  return nFirst + static_cast<int32_t>(uMember);
}

uint32_t COrv7ObjHoldInfo::GetHoldValueOf(uint32_t uUnit, uint32_t uMember) const {
  const int32_t nSlot = GetSlotOf(uUnit, uMember);
  return nSlot >= 0 && nSlot < kSlots ? m_auHold[nSlot] : 0u;
}

// Game types 2 and 3 match on the online key alone. The first matching record decides, and its id
// may itself be -1 when the unit had no leader object.
int32_t COrv7ObjHoldInfo::FindMemberObject(int32_t nTeam, int32_t nOnlineKey) const {
  const int32_t nGameType = COrv7OnlineSessionSettings::GetInstance().m_nGameType;
  const bool bIgnoreTeam = nGameType == 2 || nGameType == 3;
  for (const MemberRecord& r : m_aMembers)
    if (r.nOnlineKey == nOnlineKey && (bIgnoreTeam || r.nTeam == nTeam)) return r.nObjId;
  return -1;
}

// An index of 4 or more falls back to manager 0, so the result is never null.
COrv7ObjManager* GetObjManager(uint32_t nIndex) { return &g_aManagers[nIndex < 4 ? nIndex : 0]; }
COrv7ObjManager* CurrentObjManager() { return g_pCurrent; }
void SetCurrentObjManager(COrv7ObjManager* pManager) { g_pCurrent = pManager; }

// Answers which online member drives an object: -1 for null and for the local player, the object's
// own member index for another player, and the authority member for everything else, bots
// included.
int32_t GetOnlineController(const COrv7ObjBase* pObj) {
  // The pointer comparison also catches an object that the current manager holds as its player
  // even if IsPlayer says no.
  if (!pObj || pObj->IsPlayer() || (g_pCurrent && pObj == g_pCurrent->GetPlayerObj())) return -1;
  if (pObj->IsOtherPlayer()) return pObj->m_pOnline ? pObj->m_pOnline->m_nMemberIndex : -1;
  return COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember;
}

// Integer division: interval 0 gives 60, interval 1 gives 30, interval 3 gives 15. From interval
// 60 on the result is 0, which RenormalizeMatrices raises to 1 before using it as a stride.
int32_t COrv7ObjManager::GetRenormalizeStep() { return 60 / (g_nPresentationInterval + 1); }
void COrv7ObjManager::SetPresentationInterval(int32_t nInterval) { g_nPresentationInterval = std::max(nInterval, 0); }

COrv7ObjManager::COrv7ObjManager() { ResetTables(); }

// Accepts ordinary slots and the three reserved ids of the side and neutral proxies, which live
// outside the table. An empty slot and an unknown id both give null.
COrv7ObjBase* COrv7ObjManager::GetObj(int32_t nId) const {
  if (nId >= 0 && nId < kSlots) return m_apObjects[nId];
  switch (nId) {
    case kObjIdPlayerSide: return &GetPlayerSideProxy();
    case kObjIdOppositeSide: return &GetOppositeSideProxy();
    case kObjIdNeutral: return &GetNeutralProxy();
    default: return nullptr;
  }
}

// Trusts the object's id only after the slot confirms it, because an object that has left the
// table can still carry its old id.
bool COrv7ObjManager::IsRegistered(const COrv7ObjBase* pObj) const {
  return pObj && pObj->m_nObjId >= 0 && pObj->m_nObjId < kSlots && m_apObjects[pObj->m_nObjId] == pObj;
}

// Takes the lowest free slot but, unlike RegisterObj, leaves the player pointer, the member table
// and the unit bases alone. An object that must be found through those has to go through
// RegisterObj.
int32_t COrv7ObjManager::AddObj(COrv7ObjBase* pObj) {
  // One slot per object: a second slot would dangle once the first is freed.
  if (!pObj || m_nCount >= kSlots || IsRegistered(pObj)) return -1;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (m_apObjects[i]) continue;
    m_apObjects[i] = pObj;
    // The bound is one past the highest slot ever handed out. It does not shrink on removal; only
    // ResetTables brings it back to 0.
    m_nUsedSlotBound = std::max(m_nUsedSlotBound, i + 1);
    pObj->m_nObjId = i;
    pObj->SetGeneration(static_cast<int32_t>(m_hold.GetHoldValue(static_cast<uint32_t>(i))));
    ++m_nCount;
    return i;
  }
  return -1;
}

// Puts the object in the requested slot, or in the lowest free one for kObjIdAnyFree. A requested
// slot that is taken or out of range fails with -1 and is not replaced by another. The snapshot is
// not refreshed here, so passes do not visit the object until a later collection.
int32_t COrv7ObjManager::RegisterObj(COrv7ObjBase* pObj, int32_t nId) {
  // One slot per object: a second slot would dangle once the first is freed.
  if (!pObj || m_nCount >= kSlots || IsRegistered(pObj)) return -1;
  int32_t nSlot = -1;
  if (nId == kObjIdAnyFree) {
    for (int32_t i = 0; i < kSlots && nSlot < 0; ++i)
      if (!m_apObjects[i]) nSlot = i;
  } else if (nId >= 0 && nId < kSlots && !m_apObjects[nId]) {
    nSlot = nId;
  }
  if (nSlot < 0) return -1;
  // The player and member pointers are kept only for an object that got a slot.
  if (pObj->IsPlayer()) m_pPlayer = pObj;
  if (IsMemberKind(pObj)) {
    const int32_t nMember = MemberIndexOf(pObj);
    if (nMember >= 0 && nMember < kMembers) m_apMembers[nMember] = pObj;
  }
  m_apObjects[nSlot] = pObj;
  m_nUsedSlotBound = std::max(m_nUsedSlotBound, nSlot + 1);
  pObj->m_nObjId = nSlot;
  // The new occupant takes over the generation stored for the slot. If the previous one left with
  // generation 4, UnregisterObj stored 5, and this object starts at 5, which keeps the two
  // occupants apart.
  pObj->SetGeneration(static_cast<int32_t>(m_hold.GetHoldValue(static_cast<uint32_t>(nSlot))));
  ++m_nCount;
  // Only the leader sets the unit base. GetUnitMemberSlot adds the member index to it, so the
  // other members must be registered into the slots that follow.
  if (pObj->m_nUnitId >= 0 && pObj->m_nUnitId < kUnits && pObj->m_nMemberIndex == 0)
    m_anUnitBase[pObj->m_nUnitId] = nSlot;
  return nSlot;
}

// Undoes RegisterObj: it clears each pointer that names this object, then frees the slot. With
// kObjIdNone the object's own id is used. A slot that holds a different object is left untouched,
// though the recollection at the end still runs.
void COrv7ObjManager::UnregisterObj(COrv7ObjBase* pObj, int32_t nId) {
  if (!pObj) return;
  if (nId == kObjIdNone) nId = pObj->m_nObjId;
  if (nId >= 0 && nId < kSlots && m_apObjects[nId] == pObj) {
    if (pObj == m_pPlayer) {
      m_pPlayer = nullptr;
    } else if (pObj == m_pSwitch) {
      m_pSwitch = nullptr;
    }
    if (IsMemberKind(pObj)) {
      const int32_t nMember = MemberIndexOf(pObj);
      // The entry is cleared only if it still names this object, since a newer object may have
      // taken over the same member index.
      if (nMember >= 0 && nMember < kMembers && m_apMembers[nMember] == pObj) m_apMembers[nMember] = nullptr;
    }
    if (pObj->m_nMemberIndex == 0 && pObj->m_nUnitId >= 0 && pObj->m_nUnitId < kUnits) m_anUnitBase[pObj->m_nUnitId] = -1;
    m_hold.SetHoldValue(static_cast<uint32_t>(nId), static_cast<uint32_t>(pObj->m_nGeneration + 1));
    m_apObjects[nId] = nullptr;
    --m_nCount;
    if (m_nPassDepth > 0) {
      // Inside a pass: leave a hole where the object was so the pass neither shifts past another
      // object nor reaches this one again; the grid forgets it too.
      for (int32_t i = 0; i < m_iterator.m_nCount; ++i)
        if (m_iterator.m_apList[i] == pObj) m_iterator.m_apList[i] = nullptr;
      for (COrv7ObjBase*& p : m_grid.m_apObjects)
        if (p == pObj) p = nullptr;
    }
  }
  Recollect();
}

// Rebuilds the snapshot and then the grid that is derived from it. Inside a pass it only notes the
// request, because refilling the list would move entries under the running loop; several requests
// collapse into one.
void COrv7ObjManager::Recollect() {
  if (m_nPassDepth > 0) {
    m_bRecollectPending = true;
    return;
  }
  m_bRecollectPending = false;
  m_iterator.Collect(*this);
  m_grid.Rebuild(m_iterator);
}

// Nested passes are counted, so an inner EndPass changes nothing but the depth. A surplus call at
// depth 0 is ignored.
void COrv7ObjManager::EndPass() {
  if (m_nPassDepth > 0 && --m_nPassDepth == 0 && m_bRecollectPending) Recollect();
}

// Changes the stored value and the occupant's generation together, so that the two do not drift
// apart while the slot is in use.
void COrv7ObjManager::SetHoldValue(int32_t nSlot, int32_t nValue) {
  if (nSlot < 0 || nSlot >= kSlots) return;
  m_hold.SetHoldValue(static_cast<uint32_t>(nSlot), static_cast<uint32_t>(nValue));
  if (m_apObjects[nSlot]) m_apObjects[nSlot]->SetGeneration(nValue);
}

// Checks the unit but not whether the slot lies inside the table or is occupied; GetUnitMemberObj
// leaves both questions to GetObj. A unit without a registered leader gives -1.
int32_t COrv7ObjManager::GetUnitMemberSlot(int32_t nUnit, int32_t nMember) const {
  if (nUnit == 0xFFFF || nUnit == 0xFFFE || nMember == 0xFFFF || nMember == 0xFFFE) return -1;
  if (nUnit < 0 || nUnit >= kUnits || m_anUnitBase[nUnit] == -1) return -1;
  return m_anUnitBase[nUnit] + nMember;
}

COrv7ObjBase* COrv7ObjManager::GetUnitMemberObj(int32_t nUnit, int32_t nMember) const {
  const int32_t nSlot = GetUnitMemberSlot(nUnit, nMember);
  if (nSlot == kObjIdNone) return nullptr;
  return GetObj(nSlot);
}

COrv7ObjBase* COrv7ObjManager::GetMemberSlotObj(int32_t nIndex) const {
  return nIndex >= 0 && nIndex < kMembers ? m_apMembers[nIndex] : nullptr;
}

// Replaces whatever the member entry held, without checking the object's kind or whether it has a
// slot.
void COrv7ObjManager::SetMemberSlot(COrv7ObjBase* pObj) {
  if (!pObj) return;
  const int32_t nMember = MemberIndexOf(pObj);
  if (nMember >= 0 && nMember < kMembers) m_apMembers[nMember] = pObj;
}

COrv7ObjBase* COrv7ObjManager::FindObjByMemberKey(int32_t nKey, int32_t nKey2) const {
  const int32_t nSlot = m_hold.FindMemberObject(nKey, nKey2);
  return nSlot >= 0 ? GetObj(nSlot) : nullptr;
}

void COrv7ObjManager::SetPlayer(COrv7ObjBase* pObj) { m_pPlayer = pObj && pObj->IsPlayer() ? pObj : nullptr; }

// Compares CRC-32 keys and not the text, and returns the match in the lowest slot when several
// objects share a name.
COrv7ObjBase* COrv7ObjManager::FindObjByName(const char* pszName) const {
  const NameHash uKey = CalcCrc32(pszName);
  for (COrv7ObjBase* pObj : m_apObjects)
    if (pObj && pObj->m_attribute.m_uNameKey == uKey) return pObj;
  return nullptr;
}

// Considers only the member table, so ordinary objects are never returned. Members that are empty,
// excluded, not activated or dead are skipped; on equal distance the lower member index stays the
// winner.
COrv7ObjBase* COrv7ObjManager::FindNearestMember(const zylib::Vector4& position, const COrv7ObjBase* pExcluded) const {
  COrv7ObjBase* pBest = nullptr;
  float fBest = 0.0f;
  for (COrv7ObjBase* pObj : m_apMembers) {
    if (!pObj || pObj == pExcluded || !pObj->HasState(COrv7ObjBase::kActivated) || pObj->m_life.IsDead()) continue;
    const float d = DistanceSq(pObj->m_current.m_vPosition, position);
    if (!pBest || d < fBest) {
      pBest = pObj;
      fBest = d;
    }
  }
  return pBest;
}

COrv7ObjBase* COrv7ObjManager::FindNearestMemberTo(const COrv7ObjBase* pObj) const {
  return pObj ? FindNearestMember(pObj->m_current.m_vPosition, pObj) : nullptr;
}

// Forgets every object without destroying any. The stored generations are not touched here, so
// slots filled afterwards continue from them.
void COrv7ObjManager::ResetTables() {
  m_pPlayer = nullptr;
  m_pSwitch = nullptr;
  m_nCount = 0;
  m_nRenormCursor = 0;
  m_nRoundRobin = 0;
  std::fill(std::begin(m_apObjects), std::end(m_apObjects), nullptr);
  m_nUsedSlotBound = 0;
  std::fill(std::begin(m_apMembers), std::end(m_apMembers), nullptr);
  std::fill(std::begin(m_anUnitBase), std::end(m_anUnitBase), -1);
  m_iterator.Clear();
}

void COrv7ObjManager::SetupAll() {
  SetupSpecialObjects();
  // Bots wait for the second loop, so each of them is set up after every other object in the
  // table, whatever their slot order.
  for (COrv7ObjBase* pObj : m_apObjects)
    if (pObj && !pObj->IsBot()) pObj->Setup();
  for (COrv7ObjBase* pObj : m_apObjects)
    if (pObj && pObj->IsBot()) pObj->Setup();
  m_iterator.CollectAll(*this);
  m_grid.Rebuild(m_iterator);
  m_vViewTranslation.x = m_vViewTranslation.y = m_vViewTranslation.z = 0.0f;
  // Comes after all Setup calls because it reads side, unit and member index from the objects.
  m_hold.Rebuild(*this);
}

// Prepares the three proxies that stand for a whole side or for neutral. The player's side decides
// the first two, so the player should be known by now; without one, side 0 is used.
void COrv7ObjManager::SetupSpecialObjects() {
  const int32_t nSide = m_pPlayer ? m_pPlayer->m_nSide : 0;
  struct Row {
    COrv7ObjBase* pObj;
    int32_t nCategory, nSide, nId;
  } rows[] = {{&GetPlayerSideProxy(), kObjCategorySideProxy, nSide, kObjIdPlayerSide},
              {&GetOppositeSideProxy(), kObjCategorySideProxy, ~nSide, kObjIdOppositeSide},
              {&GetNeutralProxy(), kObjCategoryNeutralProxy, 0, kObjIdNeutral}};
  for (const Row& r : rows) {
    r.pObj->m_nCategory = r.nCategory;
    r.pObj->m_nSide = r.nSide;
    r.pObj->m_nObjId = r.nId;
    r.pObj->m_nUnitId = 309;
    r.pObj->m_nMemberIndex = 0;
    // The qualified name forces the base class version, even if the proxy's class overrides it.
    r.pObj->COrv7ObjBase::BindComponents();
  }
}

void COrv7ObjManager::RestartAll() {
  for (COrv7ObjBase* pObj : m_apObjects)
    if (pObj) pObj->Restart();
  m_hold.ClearHoldValues();
  m_nRenormCursor = 0;
  m_nRoundRobin = 0;
}

void COrv7ObjManager::LateSetupAll() {
  for (COrv7ObjBase* pObj : m_apObjects)
    if (pObj) pObj->LateSetup();
}

void COrv7ObjManager::DeactivateAll() {
  for (COrv7ObjBase* pObj : m_apObjects)
    if (pObj) pObj->Deactivate();
}

void COrv7ObjManager::ActivatePending() {
  for (COrv7ObjBase* pObj : m_apObjects)
    if (pObj && (pObj->m_attribute.m_uFlags & 0x10000000u) != 0 && !pObj->HasState(COrv7ObjBase::kActivated))
      pObj->Activate();
}

// Objects flagged 0x800000 outlive the call: the first loop passes over them, and the second takes
// the flag away and drops them from the table without destroying them. A kept player is registered
// again into the emptied table and therefore ends up in slot 0.
void COrv7ObjManager::Clear(bool bKeepPlayer) {
  COrv7ObjBase* pPlayer = m_pPlayer;
  QxDrawWaitIdle();
  COrv7ObjBase* pKept = bKeepPlayer ? pPlayer : nullptr;
  for (COrv7ObjBase*& pObj : m_apObjects) {
    if (!pObj || pObj == pKept || (pObj->m_attribute.m_uFlags & 0x800000u) != 0) continue;
    COrv7ObjBase* pDead = pObj;
    // The slot is emptied before the object is destroyed, so a lookup made during destruction
    // cannot return it.
    pObj = nullptr;
    DestroyObj(pDead);
  }
  for (COrv7ObjBase*& pObj : m_apObjects) {
    if (!pObj || pObj == pKept) continue;
    pObj->m_attribute.m_uFlags &= ~0x800000u;
    pObj = nullptr;
  }
  ResetTables();
  if (pKept) RegisterObj(pKept, kObjIdAnyFree);
}

void COrv7ObjManager::SetIteratorFilter(int32_t nOwner) {
  m_iterator.SetFilterAndCollect(nOwner, *this);
  m_grid.Rebuild(m_iterator);
}

// When the world does not commit a start, the player's transform is refreshed directly. The grid
// is rebuilt in both cases because the player may have moved.
void COrv7ObjManager::CommitPlayerStart() {
  if (!m_pPlayer) return;
  if (!ObjWorld().CommitPlayerStart(m_pPlayer)) m_pPlayer->UpdateTransform(true);
  m_grid.Rebuild(m_iterator);
}

namespace {

bool IsPathCategory(int32_t c) { return c == 7 || c == 9 || c == 10 || c == 12; }

// A unit's flight-path keys (the list ends at the first 0).
struct PathKeys {
  const int32_t* pKeys;
  int32_t nKeys;
  const int32_t* begin() const { return pKeys; }
  const int32_t* end() const { return pKeys + nKeys; }
};

// True when the unit lists the key among its flight-path keys.
bool ListsKey(const PathKeys& unit, int32_t nKey) {
  // The list ends at the first 0 or after nKeys entries, whichever comes first. With keys 5, 9, 0,
  // 7, key 9 is found but 7 is not, and a search for 0 always fails.
  for (int32_t k : unit) {
    if (k == 0) return false;
    if (k == nKey) return true;
  }
  return false;
}

// Visits the slot table directly and not the snapshot, so objects that the iterator filter leaves
// out are included. Units without path keys are skipped.
template <typename F>
void ForEachPathObject(COrv7ObjBase* const* ppObjects, int32_t nSlots, F&& f) {
  const IOrv7ObjWorld& world = ObjWorld();
  for (int32_t i = 0; i < nSlots; ++i) {
    COrv7ObjBase* pObj = ppObjects[i];
    if (!pObj || !IsPathCategory(pObj->m_nCategory)) continue;
    int32_t nKeys = 0;
    if (const int32_t* pKeys = world.GetUnitPathKeys(pObj->m_nUnitId, &nKeys)) f(*pObj, PathKeys{pKeys, nKeys});
  }
}

// The state of the ASM path with the key; false without a database or path.
bool FindAsmPath(int32_t nKey, SOrv7AsmPathState* pOut) { return ObjWorld().GetAsmPathState(nKey, pOut); }

}  // namespace

// Makes all path objects targetable again and hides those with at least one path whose node
// carries flag 0x80. It never removes kHiddenByPath; the two functions below do that. Category 12
// is exempt from hiding.
void COrv7ObjManager::UpdateHiddenByPath() {
  ForEachPathObject(m_apObjects, kSlots, [&](COrv7ObjBase& o, const PathKeys& unit) {
    o.m_uState &= ~COrv7ObjBase::kNotTargetable;
    if (o.m_nCategory == 12) return;
    for (int32_t k : unit) {
      if (k == 0) break;
      SOrv7AsmPathState path;
      if (FindAsmPath(k, &path) && (path.uNodeFlags & 0x80u) != 0) {
        o.m_uState |= COrv7ObjBase::kHiddenByPath;
        break;
      }
    }
  });
}

// Restricts targets to units that list the node key of the given path. It only ever sets
// kNotTargetable, so marks from an earlier path remain until UpdateHiddenByPath clears them.
// Category 12 is marked even when its unit lists the key.
void COrv7ObjManager::UpdateTargetsOfPlayerPath(int32_t nPathKey) {
  SOrv7AsmPathState path;
  const bool bPath = FindAsmPath(nPathKey, &path);
  if (!m_pPlayer || !bPath) return;
  const int32_t K = path.nNodeKey;
  const bool F = (path.uNodeFlags & 0x80u) != 0;
  ForEachPathObject(m_apObjects, kSlots, [&](COrv7ObjBase& o, const PathKeys& unit) {
    const bool bListed = ListsKey(unit, K);
    if (!bListed || o.m_nCategory == 12) o.m_uState |= COrv7ObjBase::kNotTargetable;
    if (F && bListed) o.m_uState &= ~COrv7ObjBase::kHiddenByPath;
  });
}

// Shows an object again only when none of its paths still holds it back. With keys 5 and 9,
// completing 5 changes nothing while the node of path 9 has flag 0x80 and bAllFlagged is false.
void COrv7ObjManager::UpdateHiddenByPathCompletion(int32_t nKey) {
  ForEachPathObject(m_apObjects, kSlots, [&](COrv7ObjBase& o, const PathKeys& unit) {
    if (o.m_nCategory == 12 || !ListsKey(unit, nKey)) return;
    for (int32_t k : unit) {
      if (k == 0) break;
      SOrv7AsmPathState path;
      // This return leaves the callback for the current object only; the walk goes on with the
      // next one.
      if (FindAsmPath(k, &path) && (path.uNodeFlags & 0x80u) != 0 && !path.bAllFlagged) return;
    }
    o.m_uState &= ~COrv7ObjBase::kHiddenByPath;
  });
}

// Order matters: transforms are updated before models are requested from them, and the grid is
// rebuilt once objects stand at their new positions. All model requests fall between BeginFrame
// and EndFrame.
void COrv7ObjManager::UpdateFrame(float fDelta) {
  COrv7ActorManager& actors = COrv7ActorManager::GetInstance();
  actors.BeginFrame();
  if (!COrv7PlayMode::IsPilotMission()) {
    ForEachInSnapshot(*this, [&](COrv7ObjBase* pObj) {
      if (pObj->HasState(COrv7ObjBase::kActive) && pObj->m_pScriptControl) pObj->m_pScriptControl->FollowHost(fDelta);
    });
  }
  ForEachInSnapshot(*this, [&](COrv7ObjBase* pObj) {
    if (!pObj->HasState(COrv7ObjBase::kActive)) return;
    pObj->UpdateTransform(false);
    if (pObj == m_pPlayer) AdvancePlayerEquipmentMotion(fDelta);
  });
  RenormalizeMatrices();
  UpdateModels(fDelta);
  m_grid.Rebuild(m_iterator);
  actors.EndFrame();
  actors.Wait();
}

// The equipment actors from the player's aircraft package (the cockpit, extra actor 0, is not
// equipment) run their motion with the frame.
void COrv7ObjManager::AdvancePlayerEquipmentMotion(float fDelta) {
  ObjWorld().AdvancePlayerEquipmentMotion(m_pPlayer, fDelta);
}

// Scales rotation rows back to unit length, spreading the table over n calls. With n = 30 and
// cursor 3 this call handles slots 3, 33, 63 and so on, and each slot has its turn once in 30
// calls.
void COrv7ObjManager::RenormalizeMatrices() {
  const int32_t n = std::max(GetRenormalizeStep(), 1);
  for (int32_t s = m_nRenormCursor; s < kSlots; s += n) {
    COrv7ObjBase* pObj = m_apObjects[s];
    if (!pObj || !pObj->HasState(COrv7ObjBase::kActivated)) continue;
    for (zylib::Vector4& row : pObj->m_next.m_mtxRotation.row) {
      const float fLength = std::sqrt(row.Dot3(row));
      // A zero row is left as it is, which avoids a division by zero.
      if (fLength > 0.0f) {
        row.x /= fLength;
        row.y /= fLength;
        row.z /= fLength;
      }
    }
  }
  // Testing with >= also brings the cursor back when a longer presentation interval has made the
  // stride smaller than the cursor.
  if (++m_nRenormCursor >= n) m_nRenormCursor = 0;
}

void COrv7ObjManager::UpdateModels(float fDelta) {
  zylib::Vector4 vReference = {0.0f, 0.0f, 0.0f, 1.0f};
  ObjWorld().GetCameraWorldPosition(&vReference);
  const COrv7MissionManager* pMission = g_pMissionManager;
  // Distance culling applies only to pilot missions in phase 2. Elsewhere every active object gets
  // a model update.
  const bool bCull = COrv7PlayMode::IsPilotMission() && pMission && pMission->m_state.m_nPhase == 2;
  ForEachInSnapshot(*this, [&](COrv7ObjBase* pObj) {
    if (!pObj->HasState(COrv7ObjBase::kActive)) return;
    // The player, and objects with a nonzero update hold, are updated at any distance.
    bool bNear = pObj == m_pPlayer || !bCull || pObj->m_fModelUpdateHold != 0.0f;
    if (!bNear) {
      static constexpr float kRange[] = {24000.0f, 10000.0f, 3000.0f};
      const int32_t nClass = pObj->m_attribute.m_nDrawClass;
      // Draw classes 0, 1 and 2 index the range table; class 2, for example, is updated up to 3000
      // units from the camera. Any other class counts as far while culling is on, and then only
      // flag 0x2000000 still gets it updated.
      if (nClass >= 0 && nClass < 3)
        bNear = DistanceSq(pObj->m_current.m_vPosition, vReference) <= kRange[nClass] * kRange[nClass];
    }
    if (bNear || (pObj->m_attribute.m_uFlags & 0x2000000u) != 0) {
      pObj->m_model.RequestActorUpdate(fDelta, pObj->m_current, pObj);
    } else {
      pObj->m_model.DropBodiesLeftBehind(pObj->m_current.m_vPosition);
      pObj->OnSkippedUpdate();
    }
  });
  COrv7ActorManager::GetInstance().Dispatch(fDelta);
}

void COrv7ObjManager::UpdateObjects(float fDelta) {
  // Clearing has its own pass so that what one object's Update writes into another's attacker
  // entries is not wiped when that other object's turn comes.
  ForEachInSnapshot(*this, [&](COrv7ObjBase* pObj) {
    if (pObj->HasState(COrv7ObjBase::kActive) && pObj->m_pFlight)
      pObj->m_pFlight->m_anAttackers[0] = pObj->m_pFlight->m_anAttackers[1] = 0;
  });
  ForEachInSnapshot(*this, [&](COrv7ObjBase* pObj) {
    if (!pObj->HasState(COrv7ObjBase::kActive)) return;
    // The id is saved first because Update may remove or even destroy the object. The check
    // afterwards compares pointers without reading through pObj.
    const int32_t nId = pObj->m_nObjId;
    pObj->Update(fDelta);
    // The object may have left its slot during its own step.
    if (GetObj(nId) != pObj) return;
    // Spreads probes over 15 frames by slot: with the counter at 4, slots 4, 19, 34 and so on
    // start one.
    if (pObj->m_pFlight && nId >= 0 && nId % 15 == m_nRoundRobin) pObj->m_pFlight->StartShieldProbe(fDelta);
  });
}

void COrv7ObjManager::UpdateMovements(float fDelta) {
  ForEachInSnapshot(*this, [&](COrv7ObjBase* pObj) {
    if (!pObj->HasState(COrv7ObjBase::kActive)) return;
    const int32_t nId = pObj->m_nObjId;
    pObj->UpdateMovement(fDelta);
    if (GetObj(nId) != pObj) return;
    if (pObj->m_pFlight && nId >= 0 && nId % 15 == m_nRoundRobin) pObj->m_pFlight->FinishShieldProbe(fDelta);
  });
  // Advances only after the whole pass, so the group that started its probes in UpdateObjects is
  // the one that finishes them here.
  m_nRoundRobin = (m_nRoundRobin + 1) % 15;
}

// Refreshes both range flags from the squared distance to the player. At 12000 units an object is
// on radar but not in close range. Mission rules switch close range off at any distance, and
// without a player the flags keep their last values.
void COrv7ObjManager::UpdatePlayerRangeFlags() {
  if (!m_pPlayer) return;
  const bool bMissionRules = COrv7PlayMode::IsMissionRules();
  const zylib::Vector4 vPlayer = m_pPlayer->m_current.m_vPosition;
  ForEachInSnapshot(*this, [&](COrv7ObjBase* pObj) {
    if (pObj == m_pPlayer) return;
    const float d = DistanceSq(pObj->m_current.m_vPosition, vPlayer);
    if (pObj->m_nCategory == kObjCategoryAlwaysOnRadar || d <= 15000.0f * 15000.0f) {
      pObj->m_uState |= COrv7ObjBase::kOnRadar;
    } else {
      pObj->m_uState &= ~COrv7ObjBase::kOnRadar;
    }
    if (!bMissionRules && d <= 10000.0f * 10000.0f) {
      pObj->m_uState |= COrv7ObjBase::kCloseRange;
    } else {
      pObj->m_uState &= ~COrv7ObjBase::kCloseRange;
    }
  });
}

// Step and reference position are handed to the debris manager before any wreck is processed, and
// the bodies are stepped once after all of them.
void COrv7ObjManager::UpdateCrashedAircraft(float fDelta) {
  COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance();
  if (!pDebris) return;
  pDebris->m_fWorldStep = fDelta;
  if (m_pPlayer) pDebris->m_vReference = m_pPlayer->m_current.m_vPosition;
  ForEachInSnapshot(*this, [&](COrv7ObjBase* pObj) { CrashOne(pObj, fDelta); });
  pDebris->StepBodies(fDelta);
}

// Chooses how a wreck breaks apart from its crash state and flight mode. In most modes state 6
// settles the wreck and lower states from 1 shed parts, while state 0 does nothing. The debris
// manager must exist, which UpdateCrashedAircraft has checked.
void COrv7ObjManager::CrashOne(COrv7ObjBase* pObj, float fDelta) {
  COrv7DebrisManager& debris = *COrv7DebrisManager::GetInstance();
  if (pObj == m_pPlayer || !pObj->HasState(COrv7ObjBase::kActivated)) return;
  if (pObj->m_nCategory != kObjCategoryAircraft && pObj->m_nCategory != kObjCategoryHeli) return;
  COrv7Actor* pActor = pObj->GetActor();
  // Breaking needs a ready mesh and its model data, so an actor still without them is left for a
  // later frame.
  if (!pActor || (pActor->m_uMeshSetFlags & COrv7Actor::kMeshSetReady) == 0 || !pActor->m_pModelData ||
      (pActor->m_pModelData->m_uFlags & 0x80u) != 0)
    return;
  const bool L = (pObj->m_life.m_uFlags & COrv7Obj_Life::kHitByLocalPlayer) != 0;
  const int32_t s = pObj->m_nCrashState;
  // Breakup classes outside 0 to 6 use row 0.
  const int32_t nRow = pActor->m_nBreakupClass >= 0 && pActor->m_nBreakupClass <= 6 ? pActor->m_nBreakupClass : 0;
  const float P = debris.GetBreakupValue(nRow);
  auto settle = [&] {
    debris.SettleWreck(pObj, pActor, fDelta, pObj->m_deathTimer.GetTime(), pObj->m_deathTimer.GetStartTime());
  };
  // Without flight data there is no mode to read, and parts break off no matter who hit the
  // object.
  if (!pObj->m_pFlight) {
    if (s == 6) {
      settle();
    } else if (s >= 1) {
      debris.BreakRandomPart(pObj, pActor, fDelta, P, 1, COrv7DebrisManager::FilterA);
    }
    return;
  }
  const uint8_t M = pObj->m_pFlight->m_uMode;
  switch (M) {
    case 1:
      if (s == 6) {
        settle();
      } else if (s >= 5) {
        debris.BreakRandomPart(pObj, pActor, fDelta, 1.0f, 0, COrv7DebrisManager::FilterC);
      } else if (s >= 1) {
        debris.BreakParts(pObj, pActor, fDelta, 1, 1, P, COrv7DebrisManager::FilterB);
      }
      return;
    case 2: case 4: case 5: case 6: case 8: case 9:
      if (s == 6) {
        settle();
      } else if (L && s >= 1) {
        debris.BreakParts(pObj, pActor, fDelta, 1, 1, P, COrv7DebrisManager::FilterA);
      }
      return;
    // Mode 3 never settles, not even in state 6. The root test and the named parts take the global
    // frame delta, whereas BreakParts takes the step passed in.
    case 3:
      if (s >= 1) {
        const float fTime = static_cast<float>(CGlobalTimer::GetInstance().m_dFrameDelta);
        if (debris.IsRootBreakable(pObj, pActor, fTime))
          ObjWorld().FlagCrashMotion(pObj);
        // Life parts 1 and 2 correspond to named parts 237 and 238, and each is broken off only
        // while its state is 1.
        for (int32_t nPart = 1; nPart <= 2; ++nPart)
          if (pObj->m_life.GetPartState(nPart) == 1)
            debris.BreakNamedPart(pObj, pActor, fTime, 236 + nPart, 0, 1);
        debris.BreakParts(pObj, pActor, fDelta, 0, 0, P, COrv7DebrisManager::FilterA);
      }
      return;
    case 7: case 11:
      return;
    case 14:
      // Mode 14 settles at once from state 1, with no stage of shedding parts.
      if (s >= 1) settle();
      return;
    default:  // 0, 10, 12, 13, 15 and above
      if (s == 6) {
        settle();
      } else if (L && s >= 1) {
        debris.BreakRandomPart(pObj, pActor, fDelta, P, 1, COrv7DebrisManager::FilterA);
      }
      return;
  }
}

void COrv7ObjManager::UpdateAfterMoveAll(float fDelta) {
  ForEachInSnapshot(*this, [&](COrv7ObjBase* pObj) { pObj->UpdateAfterMove(fDelta); });
}

namespace {

// The 64 translation job records with their items. A record is in use from its submission until
// the job queue has been flushed; when all 64 are queued the queue is flushed before one is
// used again, so no queued record is rewritten and every actor is moved exactly once.
struct TranslationJobs {
  static constexpr int32_t kJobs = 64;
  static constexpr int32_t kPerJob = 16;
  COrv7ActorTranslationJob aJobs[kJobs];
  // Each record has its own row of items, sized for an actor with all slots flagged. A batch of
  // kPerJob items must fit as well, so kSlotCount may not fall below kPerJob.
  SActorTranslationItem aaItems[kJobs][COrv7Actor::kSlotCount];
  SActorTranslationItem aScratch[COrv7Actor::kSlotCount];  // items being gathered
  int32_t nUsed = 0;   // records queued since the last flush
  int32_t nItems = 0;  // items in the scratch block
};

// One item of the translation job: the actor in the first item of each actor, and the skeleton
// of the slot's model state (an item without a skeleton moves the whole actor).
SActorTranslationItem TranslationItem(COrv7Actor* pActor, bool bFirst, const COrv7ActorModelState* pState) {
  // Only an actor's first item names the actor. The following ones leave it null, so that several
  // skeletons of one actor do not move it several times.
  SActorTranslationItem item = {bFirst ? pActor : nullptr, bFirst ? 528u : 0u, nullptr, 0, nullptr, 0, {0, 0}};
  if (COrv7ActorSkeleton* k = pState ? pState->m_pSkeleton : nullptr) {
    item.pNodeData = k->GetNodeData();
    item.uBlockSize = k->GetSizeWord();
    item.pSkeleton = k;
  }
  return item;
}

TranslationJobs& GetTranslationJobs() {
  static TranslationJobs* s_pJobs = new TranslationJobs();  // made on first use, kept for the process
  return *s_pJobs;
}

// Turns the gathered items into one job and empties the scratch block; with nothing gathered it
// does nothing.
void SubmitTranslation(TranslationJobs& t, const zylib::Vector4* pShift) {
  if (t.nItems == 0) return;
  JobQueue& queue = JobManager::GetInstance()->GetJobQueue();
  // The 65th submission since the last flush, for example, first flushes the queue and then starts
  // again at record 0.
  if (t.nUsed == TranslationJobs::kJobs) {
    queue.Flush();
    t.nUsed = 0;
  }
  COrv7ActorTranslationJob& job = t.aJobs[t.nUsed];
  // The items are copied because the scratch block is refilled while this job may still be
  // waiting.
  for (int32_t i = 0; i < t.nItems; ++i) t.aaItems[t.nUsed][i] = t.aScratch[i];
  job.Set(pShift, t.aaItems[t.nUsed], static_cast<uint64_t>(t.nItems));
  ++t.nUsed;
  t.nItems = 0;
  if (queue.Push(&job) != 0) job.Run();  // not queued: run it here
}

}  // namespace

void COrv7ObjManager::TranslateActorsToView(bool bFlag) {
  zylib::Vector4 v = {0.0f, 0.0f, 0.0f, 1.0f};
  if (bFlag) {
    v = COrv7CameraSet::GetInstance().m_vOrigin;
  } else {
    ObjWorld().GetCameraAnchorPosition(&v);
  }
  // Stores the negated position, so that adding it brings that point to the origin.
  m_vViewTranslation = {-v.x, -v.y, -v.z, v.w};
  TranslateActors(bFlag);
}

// Reverses TranslateActorsToView by flipping the stored shift: (-100, 0, 50) becomes (100, 0,
// -50). Call it once per forward move and with the same bFlag, or a different set of actors is
// moved back.
void COrv7ObjManager::TranslateActorsBack(bool bFlag) {
  m_vViewTranslation.x = -m_vViewTranslation.x;
  m_vViewTranslation.y = -m_vViewTranslation.y;
  m_vViewTranslation.z = -m_vViewTranslation.z;
  TranslateActors(bFlag);
}

// Moves every ready, activated actor by the stored shift, either through batched jobs or directly.
// The jobs are given the address of the member, so it must not change until the flush at the end.
void COrv7ObjManager::TranslateActors(bool bFlag) {
  TranslationJobs& t = GetTranslationJobs();
  t.nUsed = 0;
  t.nItems = 0;
  SActorTranslationItem* pScratch = t.aScratch;
  const zylib::Vector4* pShift = &m_vViewTranslation;
  bool bAny = false;
  ForEachInSnapshot(*this, [&](COrv7ObjBase* pObj) {
    COrv7Actor* pActor = pObj->GetActor();
    if (!pObj->HasState(COrv7ObjBase::kActivated) || !pActor) return;
    // With bFlag set, only objects that carry attribute flag 0x200 take part.
    if (bFlag && (pObj->m_attribute.m_uFlags & 0x200u) == 0) return;
    if ((pActor->m_uMeshSetFlags & COrv7Actor::kMeshSetReady) == 0) return;
    bAny = true;
    if (pObj == m_pPlayer) {
      // Sends off what other objects have gathered. The scratch block must be empty here, both to
      // hold all of the player's slots and because an item count of 0 marks the player's first
      // item below.
      SubmitTranslation(t, pShift);
      for (int32_t s = 0; s < COrv7Actor::kSlotCount; ++s) {
        if ((pActor->m_auSlotFlags[s] & 0x300u) == 0) continue;
        const COrv7ActorModel* pSlot = pActor->GetSlot(s);
        pScratch[t.nItems] = TranslationItem(pActor, t.nItems == 0, pSlot ? pSlot->m_pState : nullptr);
        ++t.nItems;
      }
      // The actor moves even when none of its slots is flagged.
      if (t.nItems == 0) {
        pScratch[0] = {pActor, 528u, nullptr, 0, nullptr, 0, {0, 0}};
        t.nItems = 1;
      }
      SubmitTranslation(t, pShift);
    } else if ((pActor->m_uFlags & COrv7Actor::kTranslateByJob) != 0) {
      pScratch[t.nItems] = TranslationItem(pActor, true, pActor->m_pOwnState);
      ++t.nItems;
      if (t.nItems == TranslationJobs::kPerJob) SubmitTranslation(t, pShift);
    } else {
      pActor->Translate(*pShift);
    }
  });
  // Sends the last batch, which usually holds fewer than kPerJob items.
  SubmitTranslation(t, pShift);
  // All queued moves are flushed before returning, so the caller can use the new positions and the
  // records are free for the next call.
  if (bAny) JobManager::GetInstance()->GetJobQueue().Flush();
  t.nUsed = 0;
}

}  // namespace ORV

