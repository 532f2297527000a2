/*
 * Runs one mission unit: it reads settings from a raw byte record, keeps the unit's flags, side,
 * damage and transform, and passes changes on to the member objects, which it looks up by unit id
 * and index at each use. Two order runners, main and property, share the same order data; the main
 * one supplies the lists that make the unit appear, react to a trigger or withdraw. A new
 * placement is written to m_next first, and CommitTransform makes it current before the members
 * are placed from it. Appearing, disappearing and changed action flags are reported to the mission
 * events when these exist.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/PlayRecord.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "game/unit/UnitManager.h"
#include "online/OnlineGameInfo.h"

namespace ORV {

namespace {

constexpr int32_t kDifficultyUnitRules = 4;

bool IsDifficultyUnitRules() { return COrv7PlayRecord::GetDifficulty() == kDifficultyUnitRules; }

COrv7MissionUnitEvent* UnitEvents() {
  COrv7MissionEvent* p = COrv7MissionEvent::GetInstance();
  return p ? &p->m_unit : nullptr;
}

void SetIdentityAtOrigin(zylib::CZyLocator& l) {
  l.m_mtxRotation.SetIdentity();
  l.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
}

// The team side of a sync record's side byte in team games; other games keep the side.
int32_t TeamSide(uint8_t uTeam, int32_t nSide) {
  const int32_t nGameType = COrv7OnlineSessionSettings::GetInstance().m_nGameType;
  if (nGameType == 2 || nGameType == 3) return nSide;
  switch (uTeam) {
    case 0: return 0x20000000;
    case 1: return 0x40000000;
    case 2: return static_cast<int32_t>(0x80000000u);
    default: return nSide;
  }
}

}  // namespace

COrv7Unit::COrv7Unit() {
  SetIdentityAtOrigin(m_current);
  SetIdentityAtOrigin(m_next);
  m_mainOrder.SetOwner(this);
  m_propertyOrder.SetOwner(this);
  m_mainOrder.Reset();
  m_propertyOrder.Reset();
}

COrv7Unit::~COrv7Unit() = default;

// Keeps the pointer and does not copy the bytes, so the record must stay alive as long as the unit
// reads from it. A null or short record leaves the unit without one, and the readers below then
// return fixed values.
void COrv7Unit::SetRecord(const uint8_t* pRecord, size_t nBytes) {
  m_pRecord = pRecord && nBytes >= kUnitRecordBytes ? pRecord : nullptr;
  const auto word = [this](size_t nAt) {
    uint32_t u = 0;
    // Builds the value from the highest byte down, so the record is little-endian whatever the
    // host and needs no alignment: bytes 01 02 00 00 give 513.
    for (int i = 3; i >= 0; --i) u = (u << 8) | m_pRecord[nAt + static_cast<size_t>(i)];
    return static_cast<int32_t>(u);
  };
  bool bEnded = false;
  for (int32_t i = 0; i < kPathPairs; ++i) {
    SPathPair pair;
    const size_t nAt = kPathPairOffset + 8 * static_cast<size_t>(i);
    if (m_pRecord) pair = {word(nAt), word(nAt + 4)};
    m_aPathPairs[i] = pair;
    // The first group id of 0 ends the key list: groups 5, 0, 7 give keys 5, 0, 0, while
    // m_aPathPairs still holds the 7.
    bEnded = bEnded || pair.nGroupId == 0;
    m_anPathKeys[i] = bEnded ? 0 : pair.nGroupId;
  }
  m_nPathGroupKey = m_aPathPairs[0].nGroupId;
  m_nPathEntryKey = m_aPathPairs[0].nPathId;
}

uint16_t COrv7Unit::RecordU16(size_t nAt) const {
  if (!m_pRecord) return static_cast<uint16_t>(kNone);
  return static_cast<uint16_t>(m_pRecord[nAt] | (m_pRecord[nAt + 1] << 8));
}

uint32_t COrv7Unit::GetNameHash() const {
  if (!m_pRecord) return 0;
  return static_cast<uint32_t>(m_pRecord[kNameOffset]) | static_cast<uint32_t>(m_pRecord[kNameOffset + 1]) << 8 |
         static_cast<uint32_t>(m_pRecord[kNameOffset + 2]) << 16 | static_cast<uint32_t>(m_pRecord[kNameOffset + 3]) << 24;
}

// Little-endian word at offset 20. IsEligible reads its bit 0x4 and Withdraw its bit 0x800;
// without a record both see 0.
uint32_t COrv7Unit::RecordFlags() const {
  if (!m_pRecord) return 0;
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | m_pRecord[20 + i];
  return u;
}

bool COrv7Unit::StartOrder(int32_t nList) {
  m_mainOrder.StartList(nList);
  return true;
}

void COrv7Unit::SwitchOrder(int32_t nList) { m_mainOrder.StartList(nList); }

void COrv7Unit::SetMemberElapsed(int32_t nIndex, float fSeconds) {
  // The negated comparison also turns away NaN, which a plain test for less than 0 would let
  // through.
  if (nIndex < 0 || nIndex >= m_nMembers || !(fSeconds >= 0.0f) || !std::isfinite(fSeconds)) return;
  if (m_afMemberElapsed.size() < static_cast<size_t>(m_nMembers)) m_afMemberElapsed.resize(static_cast<size_t>(m_nMembers), 0.0f);
  m_afMemberElapsed[static_cast<size_t>(nIndex)] = fSeconds;
}

void COrv7Unit::Reset() {
  m_afMemberElapsed.clear();
  // This mask is narrower than the one in ResetMotion: bits 0x2, 0x4 and 0x8000 outlive a
  // ResetMotion call on its own but not a full Reset.
  m_uFlags &= 0x201F00u;
  UpdateSeatExclusion();
  SetSide(m_nInitialSide);
  ResetMotion();
  m_mainOrder.Reset();
  m_propertyOrder.Reset();
}

void COrv7Unit::ResetMotion() {
  m_uFlags &= 0x209F06u;
  SetIdentityAtOrigin(m_current);
  SetIdentityAtOrigin(m_next);
  m_fDamagePercent = 0.0f;
  m_uDestruction = 0;
  m_uActionFlags = 0;
  m_fSpeed = 0.0f;
}

COrv7ObjBase* COrv7Unit::GetMemberObj(int32_t nIndex) const {
  if (nIndex == kNone || nIndex < 0 || nIndex >= m_nMembers) return nullptr;
  COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? pManager->GetUnitMemberObj(m_nUnitId, nIndex) : nullptr;
}

bool COrv7Unit::IsMemberAlive(int32_t nIndex) const {
  // kNone asks about the unit as a whole, which is judged by its own destruction bits and not by
  // its members.
  if (nIndex == kNone) return (m_uDestruction & kDeadMask) == 0;
  const COrv7ObjBase* p = GetMemberObj(nIndex);
  return p && (p->m_life.m_uFlags & kDeadMask) == 0;
}

float COrv7Unit::GetDamagePercent(int32_t nIndex) const {
  if (nIndex == kNone) return m_fDamagePercent;
  // A bad index or a missing object counts as fully damaged, in line with IsMemberAlive, which
  // reports it as not alive.
  if (nIndex < 0 || nIndex >= m_nMembers) return 100.0f;
  const COrv7ObjBase* p = GetMemberObj(nIndex);
  return p ? p->m_life.GetDamagePercent() : 100.0f;
}

bool COrv7Unit::IsLocallyControlled(bool bForce) const {
  // Comes first, so even bForce cannot make a special unit locally controlled.
  if ((m_uFlags & kSpecial) != 0) return false;
  if (bForce || !COrv7PlayMode::IsOnline() || (m_uFlags & kOnlineKind3) != 0) return true;
  return COrv7PlayMode::HasAuthority();
}

bool COrv7Unit::IsEligible() const {
  if (IsPlayerUnit()) return true;
  if (!IsDifficultyUnitRules()) return true;
  // Under these rules a unit other than the player's needs bit 0x4 in its record; one without a
  // record reads 0 and is not eligible.
  return (RecordFlags() & 0x4u) != 0;
}

void COrv7Unit::SetSide(int32_t nSide) {
  m_nSide = nSide;
  for (int32_t i = 0; i < m_nMembers; ++i)
    if (COrv7ObjBase* p = GetMemberObj(i)) p->m_nSide = nSide;
}

void COrv7Unit::SetInitialSide(int32_t nSide) {
  m_nInitialSide = nSide;
  SetSide(nSide);
}

// Replaces the whole flag word; a negative speed keeps the current one. The members are updated on
// every call, the event goes out only on a change.
bool COrv7Unit::SetActionFlags(uint32_t uFlags, float fSpeed) {
  // Added before the comparison, so repeating a call without this bit does not count as a change.
  if (IsDifficultyUnitRules()) uFlags |= 0x1u;
  const bool bChanged = uFlags != m_uActionFlags || (fSpeed >= 0.0f && fSpeed != m_fSpeed);
  m_uActionFlags = uFlags;
  if (fSpeed >= 0.0f) m_fSpeed = fSpeed;
  for (int32_t i = 0; i < m_nMembers; ++i) {
    COrv7ObjBase* p = GetMemberObj(i);
    if (!p) continue;
    p->m_attribute.SetStatusFlags(m_uActionFlags);
    // Without bit 0x80 the speed is stored in the unit but not handed to the members.
    if ((m_uActionFlags & 0x80u) != 0) p->SetMoveSpeed(m_fSpeed);
  }
  if (bChanged)
    if (COrv7MissionUnitEvent* pEvents = UnitEvents()) pEvents->OnUnitActionFlags(this);
  return bChanged;
}

int32_t COrv7Unit::SetMembersHoldValue(int32_t nValue) {
  COrv7ObjManager* pManager = CurrentObjManager();
  for (int32_t i = 0; i < m_nMembers && pManager; ++i) {
    COrv7ObjBase* p = GetMemberObj(i);
    if (p && pManager->GetHoldValue(p->m_nObjId) != nValue) pManager->SetHoldValue(p->m_nObjId, nValue);
  }
  // The member count, not the number of values changed.
  return m_nMembers;
}

void COrv7Unit::SetNextPosition(const zylib::Vector4& position) { m_next.m_vPosition = position; }

void COrv7Unit::SetNextRotation(const zylib::EulerAngles& euler) { zylib::MatrixRotationYXZ(&m_next.m_mtxRotation, euler); }

void COrv7Unit::CommitTransform() {
  m_current.m_mtxRotation = m_next.m_mtxRotation;
  m_current.m_vPosition = m_next.m_vPosition;
  // Only the current x and z are limited; height and m_next stay as they were given.
  m_current.m_vPosition.x = std::clamp(m_current.m_vPosition.x, -65536.0f, 65536.0f);
  m_current.m_vPosition.z = std::clamp(m_current.m_vPosition.z, -65536.0f, 65536.0f);
}

// Writes m_next only, so a CommitTransform must follow. On failure m_next is left untouched.
bool COrv7Unit::PlaceAtCarrier() {
  const zylib::CZyLocator* p =
      COrv7UnitManager::GetInstance().GetLocator(RecordU16(76), RecordU16(78), 0x1u, true);
  if (!p) return false;
  m_next.m_mtxRotation = p->m_mtxRotation;
  m_next.m_vPosition = p->m_vPosition;
  return true;
}

void COrv7Unit::ResetMembers() {
  for (int32_t i = 0; i < m_nMembers; ++i) {
    COrv7ObjBase* p = GetMemberObj(i);
    if (!p) continue;
    if ((m_uFlags & kBotKeepLife) == 0) p->RenewSerial();
    p->Reset();
  }
}

void COrv7Unit::ResetAll() {
  ResetMembers();
  ResetMotion();
}

void COrv7Unit::ClearMembersGroundFlag() {
  for (int32_t i = 0; i < m_nMembers; ++i)
    if (COrv7ObjBase* p = GetMemberObj(i)) p->ClearGroundFlag();
}

void COrv7Unit::UpdateOrders(float fDelta) {
  m_mainOrder.Step(fDelta);
  m_propertyOrder.Step(fDelta);
}

void COrv7Unit::SetOrderData(const MissionOrderListView* pData, const SOrv7OrderBounds& bounds) {
  m_mainOrder.SetData(pData, bounds);
  m_propertyOrder.SetData(pData, bounds);
}

int32_t COrv7Unit::FindPhaseOrder(int32_t nPhase) const {
  const bool bRules = COrv7PlayMode::IsMissionRules();
  // The phase group counts from 1 and 0 fits every phase: group 3 belongs to phase 2. Outside
  // mission rules the group is not tested and phase 0 is looked up.
  if (bRules && m_nPhaseGroup != 0 && m_nPhaseGroup != nPhase + 1) return -1;
  return m_mainOrder.FindAppearList(0, bRules ? nPhase : 0);
}

void COrv7Unit::CheckAppear(int32_t nPhase) {
  if ((m_uFlags & (kFinished | kSpecial)) != 0 || !IsEligible() || m_nMembers <= 0 || !IsFree()) return;
  if (COrv7PlayMode::IsMissionRules() && m_nPhaseGroup != 0 && m_nPhaseGroup != nPhase + 1 &&
      (m_uFlags & kAppeared) != 0)
    Disappear();
  if (COrv7PlayMode::IsOnline() && COrv7OnlineSessionSettings::GetInstance().m_nGameType == 3 && IsPlayerOrBot()) {
    // In this game type a player or bot unit waits until all its members are alive.
    for (int32_t i = 0; i < m_nMembers; ++i)
      if (!IsMemberAlive(i)) return;
  }
  const int32_t nList = FindPhaseOrder(nPhase);
  if (nList >= 0) StartOrder(nList);
}

// Places the unit directly from the list's position without starting the list, and skips the tests
// CheckAppear makes.
void COrv7Unit::AppearForPhase(int32_t nPhase) {
  const int32_t nList = FindPhaseOrder(nPhase);
  zylib::Vector4 v;
  zylib::EulerAngles e;
  if (nList >= 0 && m_mainOrder.ComputeAppearPosition(nList, &v, &e)) Appear(v, e);
}

void COrv7Unit::Appear(const zylib::Vector4& position, const zylib::EulerAngles& euler) {
  // With a carrier, the position and angles passed in are not used.
  if (HasCarrier()) {
    PlaceAtCarrier();
  } else {
    m_next.m_vPosition = position;
    SetNextRotation(euler);
  }
  // Must come before the member loop, which copies the limited current transform.
  CommitTransform();
  // A unit placed while it is in play is placed again; otherwise it appears.
  const bool bPlacedAgain = (m_uFlags & kAppeared) != 0;
  // Set after bPlacedAgain was read; the other way round, every appearance would be reported as a
  // respawn.
  m_uFlags |= kAppeared;
  for (int32_t i = 0; i < m_nMembers; ++i) {
    COrv7ObjBase* p = GetMemberObj(i);
    if (!p) continue;
    if (p->m_pFlight) {
      // The flight component places the member at its offset in the unit's formation.
      p->m_pFlight->PlaceAtUnit();
    } else {
      p->m_next.m_mtxRotation = m_current.m_mtxRotation;
      p->m_next.m_vPosition = m_current.m_vPosition;
    }
    p->UpdateTransform(true);
    // Members already active keep their life as it is; only those being activated are restored.
    if (!p->HasState(COrv7ObjBase::kActive)) {
      p->Activate();
      p->m_life.Restore();
    }
    // A mirrored member's prediction starts again from where the unit now stands.
    if (p->GetOnlineForecast()) ObjWorld().RestartForecast(p, m_current.m_vPosition, m_current.m_mtxRotation);
  }
  if (COrv7MissionUnitEvent* pEvents = UnitEvents()) {
    if (bPlacedAgain) pEvents->OnUnitRespawn(this, m_nUnitId, IsPlayerUnit());
    else pEvents->OnUnitAppear(this, m_nUnitId);
  }
  m_uFlags |= kAppearedOnce;
  if (IsDifficultyUnitRules()) SetActionFlags(1u, -1.0f);
}

void COrv7Unit::Disappear() {
  // Makes a repeated call harmless: the event is sent once per appearance.
  if ((m_uFlags & kAppeared) == 0) return;
  m_uFlags &= ~kAppeared;
  for (int32_t i = 0; i < m_nMembers; ++i)
    if (COrv7ObjBase* p = GetMemberObj(i)) p->Deactivate();
  if (COrv7MissionUnitEvent* pEvents = UnitEvents()) pEvents->OnUnitDisappear(this, m_nUnitId);
}

void COrv7Unit::UpdateDamagePercent() {
  // Once at 100 the value stays there until ResetMotion sets it back to 0.
  if (m_nMembers <= 0 || m_fDamagePercent == 100.0f) return;
  int32_t nAlive = 0;
  for (int32_t i = 0; i < m_nMembers; ++i) {
    const COrv7ObjBase* p = GetMemberObj(i);
    // A member with a dead bit still counts while its life flag 0x2 is set; a missing object
    // counts as lost.
    if (p && ((p->m_life.m_uFlags & kDeadMask) == 0 || (p->m_life.m_uFlags & 0x2u) != 0)) ++nAlive;
  }
  // With 3 of 4 members left this gives 100 - 75 = 25.
  m_fDamagePercent = 100.0f - static_cast<float>(nAlive) * 100.0f / static_cast<float>(m_nMembers);
  if (m_fDamagePercent >= 100.0f) m_uDestruction |= kAllMembersGone;
}

void COrv7Unit::ExecuteCommand(const uint8_t* pCommand) {
  if (!pCommand) return;
  if ((pCommand[3] & 0x1u) != 0 && !HasOwnerLink()) {
    ResetMembers();
    ResetMotion();
  }
  // Starts only lists whose first step is of kind 0; those of kind 1 are left to
  // StartOrderFromCommand. The hold value is applied in either case.
  if (m_mainOrder.GetStepKind(pCommand[2], 0) == 0) StartOrder(pCommand[2]);
  SetMembersHoldValue(pCommand[4]);
}

bool COrv7Unit::StartOrderFromCommand(const uint8_t* pCommand) {
  if (!pCommand || m_mainOrder.GetStepKind(pCommand[2], 0) != 1) return false;
  m_mainOrder.StartList(pCommand[2]);
  return true;
}

void COrv7Unit::MarkOrders(uint32_t uBits, bool bOn) {
  for (COrv7Unit_OrderBase* p : {static_cast<COrv7Unit_OrderBase*>(&m_mainOrder), static_cast<COrv7Unit_OrderBase*>(&m_propertyOrder)})
    p->m_uFlags = bOn ? p->m_uFlags | uBits : p->m_uFlags & ~uBits;
}

// Reads 32 bytes: flags at 2, position and angles as six floats from 4, the hold value at 28. The
// effect offset has to be set before Appear, which activates the members.
void COrv7Unit::Spawn(const uint8_t* pSpawn, float fStartOffset) {
  if (!pSpawn) return;
  if ((pSpawn[2] & 0x1u) != 0 && !HasOwnerLink()) {
    ResetMembers();
    ResetMotion();
  }
  // The members that activate now start their effects that far into their run (each clamps it).
  for (int32_t i = 0; i < m_nMembers; ++i)
    if (COrv7ObjBase* p = GetMemberObj(i)) p->m_fEffectScale = fStartOffset;
  float f[6];
  std::memcpy(f, pSpawn + 4, sizeof f);
  int32_t nHold = 0;
  std::memcpy(&nHold, pSpawn + 28, sizeof nHold);
  Appear({f[0], f[1], f[2], 1.0f}, {f[3], f[4], f[5]});
  SetMembersHoldValue(nHold);
}

void COrv7Unit::OnTrigger(int32_t nSide) {
  const int32_t nList = m_mainOrder.FindAppearList(3, -1);
  if (nList < 0) return;
  // Such a unit takes the side that triggered it. m_nInitialSide is left alone, so a later trigger
  // can change the side again and Reset undoes it.
  if (m_nInitialSide == static_cast<int32_t>(0x80000000u)) {
    SetSide(nSide);
    StartOrder(nList);
    return;
  }
  const COrv7ObjBase* pFirst = GetMemberObj(0);
  const bool bSoldier = pFirst && pFirst->GetKind() == 19;
  // A unit whose first member is of kind 19 reacts to other sides, the rest react to their own.
  if (bSoldier ? nSide != m_nInitialSide : nSide == m_nInitialSide) StartOrder(nList);
}

void COrv7Unit::OnMissionEnd() {
  m_uFlags |= kMissionEnded;
  // Adds the bit to the present flags and keeps the speed.
  if (m_nSide != 1) SetActionFlags(m_uActionFlags | 1u, -1.0f);
  m_mainOrder.OnMissionEnd();
  m_propertyOrder.OnMissionEnd();
}

int32_t COrv7Unit::OnSideChanged() {
  const int32_t nList = m_mainOrder.FindAppearList(2, -1);
  if (nList >= 0) StartOrder(nList);
  return nList;
}

void COrv7Unit::Withdraw() {
  if ((m_uFlags & kAppeared) == 0 || (RecordFlags() & 0x800u) != 0) return;
  const int32_t nList = m_mainOrder.FindWithdrawList();
  if (nList >= 0) {
    SwitchOrder(nList);
    return;
  }
  if (m_mainOrder.FindCaptureList() < 0) return;
  m_mainOrder.RemoveByDefault();
  // Steps the unit with zero elapsed time so that it can leave within this call; the limit of 11
  // ends the loop if it stays in play.
  for (int32_t n = 0; n < 11; ++n) {
    Update(0.0f);
    if ((m_uFlags & kAppeared) == 0) break;
  }
}

void COrv7Unit::UpdateSeatExclusion() {
  // The session record carries no seat number yet: no seat is held by a human.
  if (COrv7PlayMode::IsOnline() && COrv7OnlineSessionSettings::GetInstance().m_nGameType == 3) m_uFlags &= ~kExcluded;
}

// The record holds one column per field for 14 units, 106 bytes in all. Unit 3 has its flags at
// 11, hold value at 25, side at 39 and four order bytes at 62 to 65.
void COrv7Unit::ApplySyncRecord(const uint8_t* pRecord, size_t nBytes, int32_t i) {
  constexpr int32_t kSyncUnits = 14;
  constexpr size_t kSyncBytes = 50 + 4 * kSyncUnits;
  if (!pRecord || i < 0 || i >= kSyncUnits || nBytes < kSyncBytes) return;
  Disappear();
  const uint8_t uFlags = pRecord[8 + i];
  if ((uFlags & 0x2u) != 0) m_uFlags |= kAppearedOnce;
  SetMembersHoldValue(pRecord[22 + i]);
  SetSide(TeamSide(pRecord[36 + i], m_nSide));
  // A player unit takes the flags, hold value and side, but not the order positions.
  if (IsPlayerUnit()) return;
  // The bytes are signed: 0xFF reads as -1.
  const auto s = [&](size_t n) { return static_cast<int32_t>(static_cast<int8_t>(pRecord[n])); };
  m_mainOrder.SetPositionFromSync(s(50 + 4 * i), s(51 + 4 * i), (uFlags & 0x1u) != 0);
  m_propertyOrder.SetPosition(s(52 + 4 * i), s(53 + 4 * i));
}

}  // namespace ORV
