/*
 * Keeps the units in a fixed slot table and drives them as a group: it files, resets and deletes
 * them, steps them each frame and passes mission, capture, destruction and side-change events on
 * to them. Update and several of the events walk a packed snapshot of the table held by the
 * iterator, while resets, commits and owner-link checks walk the table itself. A unit filed
 * without a rebuild is therefore not stepped until a later rebuild, such as the one in
 * CheckAppearAll. Under mission rules that rebuild also narrows the snapshot to one phase.
 */
#include "game/unit/UnitManager.h"

#include <algorithm>

#include "core/Clock.h"
#include "core/math/Rotation.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitFactory.h"
#include "online/OnlineGameInfo.h"

namespace ORV {

// --- iterator ---

COrv7Unit* COrv7UnitIterator::First(COrv7UnitIteratorHandle& handle) const {
  handle.m_nIndex = 0;
  return m_nCount > 0 ? m_apUnits[0] : nullptr;
}

// The handle holds just an index into the live snapshot, so a rebuild in the middle of a walk
// changes what the next call returns.
COrv7Unit* COrv7UnitIterator::Next(COrv7UnitIteratorHandle& handle) const {
  ++handle.m_nIndex;
  return handle.m_nIndex < m_nCount && handle.m_nIndex < kSlots ? m_apUnits[handle.m_nIndex] : nullptr;
}

// Phase -2 stands for no phase filter.
void COrv7UnitIterator::RebuildAll(const COrv7UnitManager& manager) { RebuildForPhase(manager, -2); }

void COrv7UnitIterator::RebuildForPhase(const COrv7UnitManager& manager, int32_t nPhase) {
  m_nCount = 0;
  // Every slot is walked: slots follow the unit table's entry index, so a skipped entry leaves a gap.
  for (int32_t i = 0; i < kSlots; ++i) {
    COrv7Unit* p = manager.GetSlot(i);
    if (!p) continue;
    // Group 0 belongs to every phase; other groups are the phase number plus one. For phase 2,
    // units of groups 0 and 3 pass and a unit of group 1 is left out.
    if (nPhase != -2 && p->GetPhaseGroup() != 0 && p->GetPhaseGroup() != nPhase + 1) continue;
    m_apUnits[m_nCount++] = p;
  }
  std::fill(m_apUnits + m_nCount, m_apUnits + kSlots, nullptr);
}

// --- manager ---

COrv7UnitManager& COrv7UnitManager::GetInstance() {
  static COrv7UnitManager s_manager;
  return s_manager;
}

COrv7UnitManager* COrv7UnitManager::CreateInstance() { return &GetInstance(); }

// The instance is a function-local static, so it is emptied rather than freed, and GetInstance
// keeps returning the same object afterwards.
void COrv7UnitManager::DestroyInstance() { GetInstance().Clear(); }

// A null unit, a full table or a slot out of range is refused without any report to the caller.
// The chosen slot is expected to be empty, because an old pointer there is overwritten and not
// deleted.
void COrv7UnitManager::AddUnit(COrv7Unit* pUnit, int32_t nSlot, bool bRebuild) {
  if (!pUnit || m_nCount < 0 || m_nCount >= kSlots) return;
  const int32_t n = nSlot == -1 ? m_nCount : nSlot;
  if (n < 0 || n >= kUnits) return;
  if (pUnit->IsPlayerUnit()) m_pPlayer = pUnit;
  m_apUnits[n] = pUnit;
  // Marks the unit as the manager's to delete in Clear; a unit placed through SetUnit has no such
  // mark and stays with its caller.
  m_abOwned[n] = true;
  ++m_nCount;
  if (bRebuild) m_iterator.RebuildAll(*this);
}

void COrv7UnitManager::RemoveUnit(COrv7Unit* pUnit) {
  if (!pUnit || COrv7PlayMode::IsMissionRules()) return;
  // The id normally equals the slot, since ResetAll assigns it that way. A unit whose id does not
  // lead back to it is searched for in the whole table.
  const int32_t n = pUnit->GetUnitId();
  if (n >= 0 && n < kSlots && m_apUnits[n] == pUnit) {
    m_apUnits[n] = nullptr;
    m_abOwned[n] = false;
    if (m_nCount > 0) --m_nCount;
  } else {
    for (int32_t i = 0; i < kSlots; ++i)
      if (m_apUnits[i] == pUnit) m_apUnits[i] = nullptr;
  }
  // These shortcuts and the snapshot hold plain pointers, so they must let go of the unit before
  // the caller frees it; nothing is deleted here.
  if (m_pPlayer == pUnit) m_pPlayer = nullptr;
  if (m_pSpecial == pUnit) m_pSpecial = nullptr;
  m_iterator.RebuildAll(*this);
}

void COrv7UnitManager::Clear() {
  for (int32_t i = 0; i < kSlots; ++i) {
    if (m_abOwned[i]) COrv7Unit_Factory::GetInstance().DeleteUnit(m_apUnits[i]);
    m_apUnits[i] = nullptr;
    m_abOwned[i] = false;
  }
  m_pPlayer = nullptr;
  m_pSpecial = nullptr;
  m_nCount = 0;
  m_iterator.RebuildAll(*this);
}

void COrv7UnitManager::ResetAll() {
  for (int32_t i = 0; i < kSlots; ++i) {
    if (COrv7Unit* p = m_apUnits[i]) {
      // Members are found by unit id, so the id has to match the slot before Reset runs.
      p->m_nUnitId = i;
      p->Reset();
    }
  }
  m_nRenormCursor = 0;
  if (m_pSpecial) m_pSpecial->Reset();
}

void COrv7UnitManager::DisappearAll() {
  for (COrv7Unit* p : m_apUnits)
    if (p) p->Disappear();
}

void COrv7UnitManager::CommitAll() {
  for (COrv7Unit* p : m_apUnits)
    if (p) p->CommitTransform();
}

void COrv7UnitManager::CheckAppearAll(int32_t nPhase) {
  if (COrv7PlayMode::IsMissionRules())
    m_iterator.RebuildForPhase(*this, nPhase);
  else
    m_iterator.RebuildAll(*this);
  // Walks the table and not the snapshot just built, so units of other phases are checked too. The
  // marks on both order sets last for the check alone.
  for (COrv7Unit* p : m_apUnits) {
    if (!p) continue;
    p->m_mainOrder.SetMarks(true, true);
    p->m_propertyOrder.SetMarks(true, true);
    p->CheckAppear(nPhase);
    p->m_mainOrder.SetMarks(false, false);
    p->m_propertyOrder.SetMarks(false, false);
  }
}

void COrv7UnitManager::Update(float fDelta) {
  COrv7UnitIteratorHandle h;
  for (COrv7Unit* p = m_iterator.First(h); p; p = m_iterator.Next(h)) p->Update(fDelta);
  Renormalise();
}

// Spreads the clean-up of rotation drift over about a second. At 60 frames per second, cursor 7
// handles slots 7, 67, 127, 187, 247 and 307, and each slot comes round once in 60 calls.
void COrv7UnitManager::Renormalise() {
  // The stride must be at least 1, or the loop below would not end.
  const int32_t n = std::max(1, static_cast<int32_t>(CGlobalTimer::GetInstance().GetFrameRate()));
  if (m_nRenormCursor >= n) m_nRenormCursor = 0;
  for (int32_t i = m_nRenormCursor; i < kUnits; i += n) {
    COrv7Unit* p = m_apUnits[i];
    if (p && (p->GetFlags() & COrv7Unit::kAppeared) != 0) zylib::NormalizeRows3x3(&p->m_next.m_mtxRotation);
  }
  if (++m_nRenormCursor >= n) m_nRenormCursor = 0;
}

void COrv7UnitManager::FollowCarriers(float fDelta) {
  // The player's unit takes its pose from its aircraft instead of leading it.
  if (m_pPlayer) {
    if (const COrv7ObjBase* pFirst = m_pPlayer->GetMemberObj(0)) {
      m_pPlayer->m_next.m_mtxRotation = pFirst->m_next.m_mtxRotation;
      m_pPlayer->m_next.m_vPosition = pFirst->m_next.m_vPosition;
    }
  }
  for (COrv7Unit* p : m_apUnits) {
    if (!p || !p->HasCarrier() || p->RecordU16(78) == COrv7Unit::kNone) continue;
    // The order matters: the unit is placed first, its members follow, and the velocity is
    // measured last so that it covers the move just made.
    p->PlaceAtCarrier();
    for (int32_t i = 0; i < p->GetMemberCount(); ++i) {
      COrv7ObjBase* pMember = p->GetMemberObj(i);
      if (!pMember) continue;
      pMember->FollowParent();
      zylib::Vector4 v;
      pMember->GetStepVelocity(fDelta, &v);
      pMember->m_vVelocity = v;
    }
  }
}

void COrv7UnitManager::OnMissionSuccess() {
  COrv7ObjManager* pObjects = CurrentObjManager();
  const int32_t nPlayerSide = pObjects ? pObjects->m_hold.m_nPlayerSide : 1;
  COrv7UnitIteratorHandle h;
  for (COrv7Unit* p = m_iterator.First(h); p; p = m_iterator.Next(h)) {
    if ((p->GetFlags() & COrv7Unit::kAppeared) == 0 || p->GetPhaseGroup() == 0) continue;
    if (p->m_nSide != nPlayerSide) p->SetActionFlags(p->m_uActionFlags | 1u, -1.0f);
    p->OnMissionEnd();
  }
}

// Unlike success, this includes units of phase group 0 and does not call OnMissionEnd; EndAllUnits
// does that.
void COrv7UnitManager::OnMissionFailure() {
  COrv7ObjManager* pObjects = CurrentObjManager();
  const int32_t nPlayerSide = pObjects ? pObjects->m_hold.m_nPlayerSide : 1;
  COrv7UnitIteratorHandle h;
  for (COrv7Unit* p = m_iterator.First(h); p; p = m_iterator.Next(h))
    if ((p->GetFlags() & COrv7Unit::kAppeared) != 0 && p->m_nSide != nPlayerSide)
      p->SetActionFlags(p->m_uActionFlags | 2u, -1.0f);
}

void COrv7UnitManager::EndAllUnits() {
  for (COrv7Unit* p : m_apUnits)
    if (p) p->OnMissionEnd();
}

void COrv7UnitManager::WithdrawAll() {
  COrv7UnitIteratorHandle h;
  for (COrv7Unit* p = m_iterator.First(h); p; p = m_iterator.Next(h)) p->Withdraw();
}

void COrv7UnitManager::OnCapture(int32_t nSide) {
  COrv7UnitIteratorHandle h;
  for (COrv7Unit* p = m_iterator.First(h); p; p = m_iterator.Next(h)) p->OnTrigger(nSide);
}

void COrv7UnitManager::SetOrderProcessing(bool bOn) {
  COrv7UnitIteratorHandle h;
  for (COrv7Unit* p = m_iterator.First(h); p; p = m_iterator.Next(h)) {
    p->m_mainOrder.SetMarks(bOn, true);
    p->m_propertyOrder.SetMarks(bOn, true);
  }
}

float COrv7UnitManager::GetUnitDamagePercent(int32_t nUnit, int32_t nMember) const {
  const COrv7Unit* p = GetUnit(nUnit);
  return p ? p->GetDamagePercent(nMember) : 0.0f;
}

const zylib::CZyLocator* COrv7UnitManager::GetLocator(int32_t nUnit, int32_t nMember, uint32_t uFlags,
                                                       bool bNext) const {
  // These values are markers in the order data and not slots, so they resolve to nothing here. The
  // result of this method points into the unit or member itself and is valid only as long as that
  // object lives.
  if (nUnit == 0xFFFF || nUnit == 0xFFFE || nMember == 0xFFFE) return nullptr;
  const COrv7Unit* p = GetUnit(nUnit);
  if (!p) return nullptr;
  if (nMember == COrv7Unit::kNone) {
    if ((uFlags & 0x1u) != 0 && (p->GetFlags() & COrv7Unit::kAppeared) == 0) return nullptr;
    if ((uFlags & 0x2u) != 0 && p->GetDamagePercent(COrv7Unit::kNone) >= 100.0f) return nullptr;
    return bNext ? &p->m_next : &p->m_current;
  }
  const COrv7ObjBase* pMember = p->GetMemberObj(nMember);
  if (!pMember) return nullptr;
  if ((uFlags & 0x1u) != 0 &&
      ((p->GetFlags() & COrv7Unit::kAppeared) == 0 || !pMember->HasState(COrv7ObjBase::kActive)))
    return nullptr;
  if ((uFlags & 0x2u) != 0 && p->GetDamagePercent(nMember) >= 100.0f) return nullptr;
  return bNext ? &pMember->m_next : &pMember->m_current;
}

void COrv7UnitManager::OnObjectDestroyed(const COrv7ObjBase& obj) {
  for (COrv7Unit* p : m_apUnits) {
    if (!p || !p->GetRecord() || p->RecordU16(80) == COrv7Unit::kNone ||
        p->RecordU16(80) != static_cast<uint16_t>(obj.m_nUnitId))
      continue;
    // The link names one owner member, or 0xFFFF for the whole owner unit, which passes
    // destruction on only when none of its members is alive.
    const uint16_t uOwnerMember = p->RecordU16(82);
    const COrv7Unit* pOwner = GetUnit(obj.m_nUnitId);
    if (uOwnerMember == COrv7Unit::kNone) {
      bool bAnyAlive = false;
      for (int32_t i = 0; pOwner && i < pOwner->GetMemberCount(); ++i) bAnyAlive |= pOwner->IsMemberAlive(i);
      if (bAnyAlive) continue;
    } else if (uOwnerMember != static_cast<uint16_t>(obj.m_nMemberIndex)) {
      continue;
    }
    for (int32_t i = 0; i < p->GetMemberCount(); ++i) {
      COrv7ObjBase* pMember = p->GetMemberObj(i);
      if (pMember && (pMember->m_life.m_uFlags & COrv7Unit::kDeadMask) == 0)
        pMember->Destroy((pMember->m_life.m_uFlags & ~0x40000u) | 0x10u, 0.0f);
    }
  }
}

void COrv7UnitManager::OnObjectSideChanged(const COrv7ObjBase& obj) {
  if (obj.m_nSide == static_cast<int32_t>(0x80000000u)) return;
  for (COrv7Unit* p : m_apUnits) {
    if (!p || !p->GetRecord() || p->RecordU16(80) == COrv7Unit::kNone ||
        p->RecordU16(80) != static_cast<uint16_t>(obj.m_nUnitId))
      continue;
    const uint16_t uOwnerMember = p->RecordU16(82);
    // A link to the whole unit listens to member 0 alone, so when all members of an owner change
    // sides the linked unit switches once.
    const bool bMatch = uOwnerMember == static_cast<uint16_t>(obj.m_nMemberIndex) ||
                        (uOwnerMember == COrv7Unit::kNone && obj.m_nMemberIndex == 0);
    if (!bMatch) continue;
    p->SetSide(obj.m_nSide);
    p->OnSideChanged();
  }
}

void COrv7UnitManager::UpdateSeatExclusionAll() {
  if (!COrv7PlayMode::IsOnline() || COrv7OnlineSessionSettings::GetInstance().m_nGameType != 3) return;
  for (COrv7Unit* p : m_apUnits)
    if (p) p->UpdateSeatExclusion();
}

void COrv7UnitManager::MarkAllOrders(uint32_t uBits, bool bOn) {
  for (COrv7Unit* p : m_apUnits)
    if (p) p->MarkOrders(uBits, bOn);
}

void SetOnlineActive(COrv7Unit*, bool) {}

int32_t IsOnlinePlay() { return COrv7PlayMode::IsOnline() ? 1 : 0; }

}  // namespace ORV
