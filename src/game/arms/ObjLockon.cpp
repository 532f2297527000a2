/*
 * Keeps the player's main target and lets a weapon's seekers lock on to candidates. Each logic
 * step samples candidates into a fill list, ages the timers, replaces a main target that is gone
 * or poor, starts at most the weapon's number of seekers and then refreshes the HUD table.
 * RequestOcclusion runs after that step: it swaps the fill list with the current list and asks for
 * line-of-sight tests, whose results FetchOcclusion later writes into the list that was tested.
 * SetWeapon must come first, because it selects the seeker set, the samplers and the lock limits
 * that the rest reads. A change of main target made through SetTarget or SwitchTarget resets every
 * seeker and starts a short cooldown.
 */
#include "game/arms/ObjLockon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/arms/ObjEquipment.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsLockParams.h"
#include "game/arms/ArmsManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/arms/ArmsCarriers.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/unit/UnitManager.h"
#include "save/SettingParamList.h"
#include "save/progression/SkillManager.h"

namespace ORV {

namespace {

constexpr float kTiny = zylib::kTinyThreshold;
constexpr float kSearchRadius = 15000.0f;
// 70 degrees in radians, measured from the player's forward axis.
constexpr float kDfmAngleLimit = 1.2217305f;
// A replacement must score above this, while the main target counts as poor only below 50 or 60.
// The gap keeps two similar targets from swapping back and forth.
constexpr float kGoodScore = 70.0f;
constexpr int32_t kKindAsmContainer = 12;
constexpr int32_t kKindHuman = 19;
constexpr int32_t kSettingLockon = 6;
constexpr int32_t kSkillInterception = 47;

// Callers test this before dividing by the length of the vector, so a target at the same position
// cannot cause a division by zero.
bool AllTiny(const zylib::Vector4& d) {
  return std::fabs(d.x) < kTiny && std::fabs(d.y) < kTiny && std::fabs(d.z) < kTiny;
}

COrv7ObjBase* LocalPlayer() {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

bool IsDead(const COrv7ObjBase* pObj) { return (pObj->m_life.m_uFlags & COrv7Obj_Life::kDeadMask) != 0; }

const COrv7Unit* UnitOf(const COrv7ObjBase* pObj) {
  return COrv7UnitManager::GetInstance().GetUnit(pObj->m_nUnitId);
}

// The unit's record forbids locks on its members.
bool UnitRefusesLock(const COrv7ObjBase* pObj) {
  // An object without a unit refuses nothing here. Update makes its own test for a missing unit
  // before it starts a seeker.
  const COrv7Unit* pUnit = UnitOf(pObj);
  return pUnit && pUnit->GetRecordBit16();
}

bool PlayerInAsm(COrv7ObjBase* pPlayer) {
  COrv7ObjBase* p = ArmsPlayerByKind(pPlayer);
  return p && (ObjWorld().GetPlayerAsmFlags(p) & 0x60u) != 0;
}

// An object in state 0x80 needs one lock flag and every other object needs the other. Without
// parameters nothing may be locked.
bool WeaponAllows(const SArmsLockParams* pParams, const COrv7ObjBase* pObj) {
  if (!pParams) return false;
  const uint8_t uNeed = pObj->HasState(0x80u) ? SArmsLockParams::kLocksFlag80 : SArmsLockParams::kLocksFlag02;
  return (pParams->uLockFlags & uNeed) != 0;
}

}  // namespace

// No sampler or lock limit is set here. Until SetWeapon or Reset runs, m_nMaxLocks is 0 and Update
// starts no seeker.
COrv7Obj_Lockon::COrv7Obj_Lockon() {
  ClearLockedList();
  ClearCandidateLists();
  ResetSeekers(-1, true);
}

bool COrv7Obj_Lockon::IsHelicopter() const {
  const COrv7ObjBase* p = ArmsPlayerByKind(LocalPlayer());
  return p && ObjWorld().GetPlayerType(p) == 3;
}

// Maps a mode to one of four parallel seeker arrays. Loops over kSeekers use the result without a
// null test, which holds as long as m_nSeekerMode stays within the 0 to 3 that SetWeapon assigns.
COrv7Obj_Seeker* COrv7Obj_Lockon::GetSeeker(int32_t nMode, int32_t i) {
  if (i < 0 || i >= kSeekers) return nullptr;
  switch (nMode) {
    case 0: return &m_aSeekers[i];
    case 1: return &m_aSeekersXaam[i];
    case 2: return &m_aSeekersHeli[i];
    case 3: return &m_aSeekersGpb[i];
    default: return nullptr;
  }
}

const COrv7Obj_Seeker* COrv7Obj_Lockon::GetSeeker(int32_t nMode, int32_t i) const {
  return const_cast<COrv7Obj_Lockon*>(this)->GetSeeker(nMode, i);
}

// For a non-helicopter this is the current list, not the one being filled, so it carries occlusion
// results. The returned array always has kListSize slots, and the count tells how many the sampler
// reported.
const COrv7Obj_Lockon::CCandidate* COrv7Obj_Lockon::GetSearchList(int32_t* pnCount) const {
  if (IsHelicopter()) {
    if (pnCount) *pnCount = m_nSecondCount;
    return m_aSecondList;
  }
  if (pnCount) *pnCount = m_anPrimaryCounts[m_nCurrentList];
  return m_aPrimaryLists[m_nCurrentList];
}

void COrv7Obj_Lockon::ClearCandidateLists() {
  for (auto& list : m_aPrimaryLists)
    for (CCandidate& c : list) c.Clear();
  for (CCandidate& c : m_aSecondList) c.Clear();
  for (CCandidate& c : m_aWideList) c.Clear();
  m_anPrimaryCounts[0] = m_anPrimaryCounts[1] = 0;
  m_nSecondCount = m_nWideCount = 0;
}

// The samplers are global objects, so the kind, cone and range written here stay on them until the
// next call. The cone of 1.0471976 is 60 degrees. Both list indices restart and the lists are
// emptied, so that no candidate from the previous samplers is left behind.
void COrv7Obj_Lockon::ChooseSamplers(int32_t nKind) {
  SGlobalTargetSamplers& all = GetTargetSamplers();
  COrv7ObjBase* pPlayer = LocalPlayer();
  const COrv7ObjBase* p = ArmsPlayerByKind(pPlayer);
  m_pSecondSampler = nullptr;
  m_pWideSampler = &all.distanceOnly;
  if (IsHelicopter()) {
    m_pMainSampler = &all.heliGun;
    m_pSecondSampler = &all.heliMissile;
    m_pSecondSampler->SetWeaponKind(nKind);
    m_pSecondSampler->m_fConeAngle = 1.0471976f;
    m_pSecondSampler->m_fRange = 12000.0f;
  } else {
    if (nKind == 16) {
      m_pMainSampler = &all.mugb;
    } else if (nKind == 17 && p && ObjWorld().GetPlayerType(p) == 4) {
      m_pMainSampler = &all.bomberGpb;
      // Without a wide sampler the wide count stays 0 after the clear below, and AutoRetarget then
      // has no wide target to fall back on.
      if (!PlayerInAsm(pPlayer)) m_pWideSampler = nullptr;
    } else if (nKind == 17) {
      m_pMainSampler = &all.gpb;
    } else {
      m_pMainSampler = &all.base;
    }
    m_pMainSampler->SetWeaponKind(nKind);
    m_pMainSampler->m_fConeAngle = 1.0471976f;
    m_pMainSampler->m_fRange = 12000.0f;
  }
  if (m_pWideSampler) {
    m_pWideSampler->SetWeaponKind(nKind);
    m_pWideSampler->m_fConeAngle = 1.0471976f;
    m_pWideSampler->m_fRange = 15000.0f;
  }
  m_nCurrentList = 0;
  m_nFillList = 1;
  ClearCandidateLists();
}

// Switches the seeker set, limits, samplers and history to a weapon kind. Only the seekers of the
// current mode are updated, so with bResetSeekers false those of the mode just left keep their
// last state.
void COrv7Obj_Lockon::SetWeapon(int32_t nKind, bool bResetSeekers) {
  switch (nKind) {
    case 8:
    case 9:
    case 13:
    case 25: m_nSeekerMode = 1; break;
    case 17: m_nSeekerMode = 3; break;
    case 23: m_nSeekerMode = 2; break;
    default: m_nSeekerMode = 0; break;
  }
  const COrv7ObjBase* pPlayer = LocalPlayer();
  m_pLockParams = pPlayer ? GetArmsLockParams(nKind, pPlayer) : nullptr;
  if (const SArmsLockParams* r = m_pLockParams) {
    // Both limits are cut to the array sizes, since they later bound loops over seekers and
    // candidate handles.
    m_nMaxLocks = std::min<int32_t>(r->uMaxLocks, kSeekers);
    m_nMaxCandidates = std::min<int32_t>(r->uMaxCandidates, kListSize);
    m_fLockRange = r->fLockRange;
    // The parameter is the full cone, while AngleToTarget measures from the axis, hence the half:
    // a cone of 1.0 accepts targets up to 0.5 radians off.
    m_fHalfCone = r->fConeAngle * 0.5f;
    m_fAirTrackRate = (r->uLockFlags & SArmsLockParams::kLocksFlag80) ? 200.0f : 0.0f;
    m_fSurfaceTrackRate = (r->uLockFlags & SArmsLockParams::kLocksFlag02) ? 200.0f : 0.0f;
  } else {
    // With no player or no parameters every limit becomes 0, so Update asks for no new locks.
    m_nMaxLocks = m_nMaxCandidates = 0;
    m_fLockRange = m_fHalfCone = m_fAirTrackRate = m_fSurfaceTrackRate = 0.0f;
  }
  ChooseSamplers(nKind);
  ClearLockedList();
  if (bResetSeekers) ResetSeekers(nKind, true);
  SetHistorySize(nKind);
}

void COrv7Obj_Lockon::ClearHistory() {
  m_nHistoryHead = m_nHistoryTail = 0;
  for (SHistoryEntry& e : m_aHistory) e = SHistoryEntry();
}

// Sets how many recent targets are remembered, and forgets the present ones. The 0x10 bit belongs
// to kFlagDfm, so the shorter history of 4 applies to later weapon changes too while that mode is
// on.
void COrv7Obj_Lockon::SetHistorySize(int32_t nKind) {
  if (nKind == 17) m_nHistorySize = 3;
  else m_nHistorySize = (m_uFlags & 0x10u) ? 4 : 6;
  ClearHistory();
  // The reserve is the number of ring slots kept out of use, and PushHistory enforces it. Size 6
  // gives reserve 1 and up to 5 remembered targets; size 4 gives reserve 3 and up to 3; size 3
  // gives reserve 4 and up to 2.
  m_nHistoryReserve = m_nHistorySize >= 2 && m_nHistorySize <= 7 ? 7 - m_nHistorySize : 0;
}

// Sets both bits of kFlagDfm: 0x10 selects the shorter history and 0x20 turns on the angle test in
// AutoRetarget. The size set here replaces the one chosen for the weapon until SetHistorySize runs
// again.
void COrv7Obj_Lockon::SetDogfightMode(bool bOn) {
  if (bOn) m_uFlags |= kFlagDfm;
  else m_uFlags &= ~kFlagDfm;
  m_nHistorySize = bOn ? 4 : 6;
  ClearHistory();
  m_nHistoryReserve = 7 - m_nHistorySize;
}

// Equal head and tail mean empty, so the six slots hold at most five entries. Adding kHistory
// first keeps the remainder positive after a wrap: head 4 and tail 1 give (1 - 4 + 6) % 6 = 3.
int32_t COrv7Obj_Lockon::HistoryCount() const {
  return (m_nHistoryTail - m_nHistoryHead + kHistory) % kHistory;
}

void COrv7Obj_Lockon::PushHistory(COrv7ObjBase* pObj) {
  SHistoryEntry& e = m_aHistory[m_nHistoryTail];
  e.target.Set(pObj);
  e.nValue = 0;
  e.uFlags = 0;
  m_nHistoryTail = (m_nHistoryTail + 1) % kHistory;
  // The tail has caught up with the head, which would read as empty, so the oldest entry is given
  // up. The loop after it drops more entries until the reserved slots are free as well.
  if (m_nHistoryTail == m_nHistoryHead) m_nHistoryHead = (m_nHistoryHead + 1) % kHistory;
  while (m_nHistoryReserve + HistoryCount() - kHistory > 0) m_nHistoryHead = (m_nHistoryHead + 1) % kHistory;
}

// Entries flagged as out of view do not count, so a target that left the cone can be offered as
// new again.
bool COrv7Obj_Lockon::InHistory(const COrv7ObjBase* pObj) const {
  for (int32_t i = m_nHistoryHead; i != m_nHistoryTail; i = (i + 1) % kHistory) {
    const SHistoryEntry& e = m_aHistory[i];
    if ((e.uFlags & 0x1u) == 0 && e.target.IsObject(pObj)) return true;
  }
  return false;
}

// The target handle is cleared directly, because SetTarget ignores null and could not do it.
void COrv7Obj_Lockon::Reset() {
  m_target = COrv7ObjHandle();
  m_fPoorTime = m_fSwitchClock = m_fHistoryClearTimer = 0.0f;
  m_fSwitchDelay = 6.0f;
  ClearCandidateLists();
  ClearLockedList();
  m_nCandidateCount = 0;
  for (COrv7ObjHandle& h : m_aCandidateHandles) h = COrv7ObjHandle();
  ClearHistory();
  m_fRetargetCooldown = 0.0f;
  // Pending line-of-sight requests are forgotten, so the next FetchOcclusion writes nothing into
  // the emptied lists.
  for (COrv7IntersectRequest*& r : m_apOcclusion) r = nullptr;
  m_pOcclusionList = nullptr;
  SetWeapon(6, true);
  SetHistorySize(6);
  m_uFlags = 0;
  m_nCandidates = 0;
}

// Touches the marker vectors and the cycle index, and leaves seekers, their locks and the main
// target alone.
void COrv7Obj_Lockon::ClearLockedList() {
  for (zylib::Vector4& m : m_aLockMarkers) m = {0.0f, 0.0f, 1.0f, 0.0f};
  if (m_nCycleIndex >= m_nCandidateCount) m_nCycleIndex = 0;
}

// Drops the progress of the seekers by initialising them again. The helicopter set is spared when
// bAll is false.
void COrv7Obj_Lockon::ResetSeekers(int32_t nKind, bool bAll) {
  for (int32_t i = 0; i < kSeekers; ++i) {
    m_aSeekers[i].Init(nKind, this);
    m_aSeekersXaam[i].Init(nKind, this);
    m_aSeekersGpb[i].Init(nKind, this);
    if (bAll) m_aSeekersHeli[i].Init(nKind, this);
  }
  m_pLastStartedSeeker = nullptr;
}

void COrv7Obj_Lockon::SetSeekersHold(bool bOn) {
  if (bOn) m_uFlags |= kFlagSeekersHeld;
  else m_uFlags &= ~kFlagSeekersHeld;
  ResetSeekers(-1, true);
  // The hold is written after the reset, so the seekers end up with the requested value whatever
  // Init leaves there. The other three sets are not given the hold here; SetAllSeekersHold covers
  // all four and resets none.
  for (COrv7Obj_Seeker& s : m_aSeekers) s.m_bHold = bOn ? 1 : 0;
}

void COrv7Obj_Lockon::SetAllSeekersHold(bool bOn) {
  for (int32_t m = 0; m < 4; ++m)
    for (int32_t i = 0; i < kSeekers; ++i) GetSeeker(m, i)->m_bHold = bOn ? 1 : 0;
}

// Returns the angle in radians between dir, which must have unit length, and the line to the
// object's aim position. An angle of 0 is a valid hit, so callers test for less than 0. With dir
// (0, 0, 1) and a target at (1000, 0, 1000) from pos, the length is about 1414, the dot 0.707 and
// the angle 0.785, which a limit of 0.5 turns into -1.
float COrv7Obj_Lockon::AngleToTarget(const zylib::Vector4& dir, const zylib::Vector4& pos, float fLimitAngle,
                                     float fLimitDistance, COrv7ObjBase* pObj) {
  if (!pObj) return -1.0f;
  const zylib::Vector4& aim = *pObj->GetAimPosition();
  const zylib::Vector4 d{aim.x - pos.x, aim.y - pos.y, aim.z - pos.z, 0.0f};
  if (AllTiny(d)) return -1.0f;
  const float fLength = d.Length3();
  if (fLength > fLimitDistance) return -1.0f;
  const float fDot = (d.x * dir.x + d.y * dir.y + d.z * dir.z) / fLength;
  // Rounding can push the dot slightly past 1, where acos would give NaN, hence the clamp.
  const float fAngle = std::acos(std::clamp(fDot, -1.0f, 1.0f));
  return fAngle > fLimitAngle ? -1.0f : fAngle;
}

void COrv7Obj_Lockon::Update(float fDelta, const zylib::Vector4* pDirection) {
  COrv7ObjBase* pPlayer = LocalPlayer();
  int32_t nNewLocks = 0;
  if (COrv7ObjBase* p = ArmsPlayerByKind(pPlayer)) {
    const ::COrv7ObjEquipment* pSlot = ObjWorld().GetPlayerWeapons(p)->GetSelectedSlot();
    // An empty weapon starts no new seekers, though those already running are still updated below.
    if (pSlot && pSlot->GetRemainingAmmo() > 0) nNewLocks = m_nMaxLocks;
  }
  // Runs out once, 2.5 seconds after Reset, because the timer then stays at or above the limit.
  // Setting the reserve to 0 lets the history grow to the ring's five entries until the size is
  // set again.
  if (m_fHistoryClearTimer < kHistoryClearTime) {
    m_fHistoryClearTimer += fDelta;
    if (!(m_fHistoryClearTimer < kHistoryClearTime)) {
      ClearHistory();
      m_nHistoryReserve = 0;
    }
  }
  const bool bAlt = m_nSettingsIndex == 2;
  m_fSwitchClock = std::min(30.0f, m_fSwitchClock + fDelta);
  const float fA = bAlt ? 3.0f : 6.0f, fB = 2.0f;
  // The patience with a poor target shrinks over 30 seconds without a manual switch. Starting from
  // 6 seconds, it is 6 - 4 * 15 / 30 = 4 seconds at a clock of 15 and 2 seconds at 30.
  // SwitchTarget puts the clock back to 0 when the player cycles.
  m_fSwitchDelay = fA - (fA - fB) * m_fSwitchClock / 30.0f;
  if (m_fRetargetCooldown > 0.0f) m_fRetargetCooldown -= fDelta;

  zylib::Vector4 pos{0.0f, 0.0f, 0.0f, 1.0f}, dir{0.0f, 0.0f, 1.0f, 0.0f};
  if (pPlayer) {
    pos = pPlayer->GetPosition();
    dir = pPlayer->m_current.GetMatrix().row[2];
    dir.w = 0.0f;
  }
  if (pDirection) dir = *pDirection;

  m_nCandidateCount = 0;
  if (m_pMainSampler) {
    // The new sample goes to the fill list, while the handles below are taken from the current
    // list, which was filled by an earlier step and has had its line of sight tested. The two are
    // exchanged in RequestOcclusion.
    m_nCandidateCount = m_pMainSampler->Sample(m_aPrimaryLists[m_nFillList], kListSize, fDelta);
    m_anPrimaryCounts[m_nFillList] = m_nCandidateCount;
  }
  if (m_pSecondSampler) m_nSecondCount = m_pSecondSampler->Sample(m_aSecondList, kListSize, fDelta);
  if (m_pWideSampler) m_nWideCount = m_pWideSampler->Sample(m_aWideList, kListSize, fDelta);
  const int32_t nHandles = std::min(m_nCandidateCount, kListSize);
  for (int32_t j = 0; j < kListSize; ++j) {
    if (j < nHandles) m_aCandidateHandles[j] = m_aPrimaryLists[m_nCurrentList][j].target;
    else if (j < m_nMaxCandidates) m_aCandidateHandles[j] = COrv7ObjHandle();
  }

  if (COrv7ObjBase* pMain = m_target.Get()) {
    int32_t n = 0;
    const CCandidate* pList = GetSearchList(&n);
    // A main target missing from the search list keeps a score of 0 and so counts as poor.
    float fScore = 0.0f;
    for (int32_t i = 0; i < kListSize; ++i) {
      if (pList[i].target.IsObject(pMain)) {
        fScore = pList[i].score;
        break;
      }
    }
    if (fScore < (bAlt ? 60.0f : 50.0f)) m_fPoorTime += fDelta;
    else m_fPoorTime = 0.0f;
  } else {
    m_fPoorTime = 0.0f;
  }

  // A helicopter's main target is not replaced automatically.
  if (!IsHelicopter()) AutoRetarget();

  for (int32_t i = 0; i < std::min(nNewLocks, kSeekers); ++i) {
    COrv7Obj_Seeker* pSeeker = GetSeeker(m_nSeekerMode, i);
    // No seeker is started while another is still tracking, so several locks are gained one after
    // the other.
    if (!pSeeker || pSeeker->m_nState != COrv7Obj_Seeker::kIdle || CountTrackingSeekers() > 0) continue;
    COrv7ObjBase* pObj = PickCandidate(pSeeker, dir, pos);
    if (!pObj) continue;
    const zylib::Vector4& at = pObj->GetPosition();
    if (AllTiny({at.x - pos.x, at.y - pos.y, at.z - pos.z, 0.0f}) || !UnitOf(pObj)) continue;
    // Units carry no type data with a surface flag yet: every target takes the air rate.
    COrv7ObjHandle h;
    h.Set(pObj);
    pSeeker->StartLock(h, m_fAirTrackRate, m_fLockRange, m_fHalfCone, i);
    m_pLastStartedSeeker = pSeeker;
  }

  // Runs after the starts, so a seeker started in this step gets its first update in the same
  // step.
  UpdateSeekers(fDelta);

  for (int32_t i = m_nHistoryHead; i != m_nHistoryTail; i = (i + 1) % kHistory) {
    SHistoryEntry& e = m_aHistory[i];
    COrv7ObjBase* pObj = e.target.Get();
    if (m_target.IsObject(pObj) && pObj) continue;
    // A remembered target outside the cone or the search radius, or one that no longer exists, is
    // marked and stops blocking a new choice in InHistory. The mark stays until the slot is reused
    // or the history is cleared.
    if (AngleToTarget(dir, pos, m_fHalfCone, kSearchRadius, pObj) < 0.0f) e.uFlags |= 0x1u;
  }
  // Read at the end, so a changed setting affects the switch delay and the score limit from the
  // next step on.
  m_nSettingsIndex = GetCurrentSettingParamList().GetValue(kSettingLockon) == 1 ? 2 : 1;
  FillHudTable();
}

// IdleStep calls this by itself: seekers then advance without any sampling, retargeting or update
// of the HUD table.
void COrv7Obj_Lockon::UpdateSeekers(float fDelta) {
  for (int32_t i = 0; i < kSeekers; ++i) GetSeeker(m_nSeekerMode, i)->Update(fDelta);
}

COrv7ObjBase* COrv7Obj_Lockon::PickCandidate(COrv7Obj_Seeker* pSeeker, const zylib::Vector4& dir,
                                             const zylib::Vector4& pos) {
  // A weapon with a single lock follows the main target and no other candidate.
  if (m_nMaxLocks == 1) {
    COrv7ObjBase* pMain = m_target.Get();
    if (!pMain || !WeaponAllows(m_pLockParams, pMain)) return nullptr;
    if (pMain->GetKind() == kKindAsmContainer || pMain->GetCategory() == 18 || UnitRefusesLock(pMain)) return nullptr;
    return AngleToTarget(dir, pos, m_fHalfCone, m_fLockRange, pMain) < 0.0f ? nullptr : pMain;
  }
  int32_t n = 0;
  const CCandidate* pList = GetSearchList(&n);
  COrv7ObjBase* pBest = nullptr;
  // Starting at the lock limit means that a candidate already holding that many locks is not taken
  // again.
  int32_t nBest = m_nMaxLocks;
  for (int32_t i = 0; i < std::min(n, kListSize); ++i) {
    COrv7ObjBase* pObj = pList[i].target.Get();
    if (!pObj || AngleToTarget(dir, pos, m_fHalfCone, m_fLockRange, pObj) < 0.0f) continue;
    if (!pSeeker->IsInView(pObj, m_fLockRange, m_fHalfCone)) continue;
    if (pObj->GetKind() == kKindAsmContainer || pObj->GetCategory() == 18) continue;
    if (UnitRefusesLock(pObj)) return nullptr;
    const int32_t nLocks = CountSeekersLockedOn(pList[i].target);
    // Takes the candidate with the fewest locks, and the earlier one on a tie. With candidates A
    // and B valid throughout and four locks allowed, the seekers go to A, B, A, B.
    if (nLocks < nBest) {
      nBest = nLocks;
      pBest = pObj;
    }
  }
  return pBest;
}

float COrv7Obj_Lockon::GetVisibility(COrv7ObjBase* pObj) {
  if (!pObj) return 0.0f;
  if (m_pMainSampler) return m_pMainSampler->GetVisibility(pObj);
  if (m_pSecondSampler) return m_pSecondSampler->GetVisibility(pObj);
  if (m_pWideSampler) return m_pWideSampler->GetVisibility(pObj);
  // With no sampler to ask, the object counts as fully visible, so AutoRetarget does not discard a
  // target for that reason.
  return 1.0f;
}

// Replaces a main target that is missing, dead, not lockable or invisible at once, without waiting
// for the poor-score timer. A target that is still valid is given up only after the cooldown, for
// its angle or for its score.
void COrv7Obj_Lockon::AutoRetarget() {
  COrv7ObjBase* pMain = m_target.Get();
  const bool bInvalid = !pMain || !pMain->IsLockable() || !pMain->CanLockOn(nullptr) || IsDead(pMain) ||
                        GetVisibility(pMain) < kTiny;
  if (bInvalid) {
    if (m_nCandidateCount < 1) {
      // The assignment bypasses SetTarget, so a target from the wide list neither starts the
      // cooldown nor enters the history.
      m_target = m_nWideCount > 0 ? m_aWideList[0].target : COrv7ObjHandle();
      m_fPoorTime = 0.0f;
    } else {
      SwitchTarget(false, false);
    }
    return;
  }
  if (m_fRetargetCooldown > 0.0f) return;
  const CCandidate* pCurrent = m_aPrimaryLists[m_nCurrentList];
  // With bit 0x20 of kFlagDfm set, a target more than 70 degrees off the nose is exchanged for the
  // first candidate, whatever its score.
  if (m_uFlags & 0x20u) {
    const COrv7ObjBase* pPlayer = LocalPlayer();
    if (pPlayer && m_anPrimaryCounts[m_nCurrentList] > 0) {
      zylib::Vector4 fwd = pPlayer->m_current.GetMatrix().row[2];
      fwd.w = 0.0f;
      const zylib::Vector4& aim = *pMain->GetAimPosition();
      const zylib::Vector4& at = pPlayer->GetPosition();
      const zylib::Vector4 d{aim.x - at.x, aim.y - at.y, aim.z - at.z, 0.0f};
      if (!AllTiny(d)) {
        const float fDot = (d.x * fwd.x + d.y * fwd.y + d.z * fwd.z) / d.Length3();
        if (std::acos(std::clamp(fDot, -1.0f, 1.0f)) > kDfmAngleLimit) {
          SetTarget(m_aCandidateHandles[0].Get());
          return;
        }
      }
    }
  }
  if (m_fPoorTime > m_fSwitchDelay) {
    for (int32_t i = 0; i < std::min(m_anPrimaryCounts[m_nCurrentList], kListSize); ++i) {
      // The replacement must itself have been kept longer than the delay. At a delay of 6 seconds
      // the main target has been poor for over 6 seconds, and the new one has been kept for over 6
      // seconds and scores above 70.
      if (pCurrent[i].keepTime > m_fSwitchDelay && pCurrent[i].score > kGoodScore && pCurrent[i].target.Get()) {
        SetTarget(pCurrent[i].target.Get());
        return;
      }
    }
  }
}

// Seekers locked on the old target start over. The cooldown of 0.28 seconds holds back
// SwitchTarget and the voluntary changes in AutoRetarget, but not a direct SetTarget.
void COrv7Obj_Lockon::OnTargetChanged() {
  ResetSeekers(-1, true);
  m_fRetargetCooldown = kRetargetCooldown;
}

// Null leaves the target as it is, and the same target again only clears the poor-score timer. The
// change is not recorded in the history.
void COrv7Obj_Lockon::SetTarget(COrv7ObjBase* pObj) {
  if (!pObj) return;
  const bool bChanged = !m_target.IsObject(pObj);
  m_target.Set(pObj);
  m_fPoorTime = 0.0f;
  if (bChanged) OnTargetChanged();
}

// Without bCycle the first candidate handle becomes the target. With bCycle and at least two
// candidates, the first one that is neither the target nor in the history wins, then the oldest
// remembered one still on offer. With A, B and C on offer and A remembered as the target, repeated
// cycling gives B, C, then A again.
void COrv7Obj_Lockon::SwitchTarget(bool bCycle, bool bIgnoreHistory) {
  if (bCycle) m_fSwitchClock = 0.0f;
  m_fPoorTime = 0.0f;
  // Comes before the cooldown test, so an empty candidate list clears the target even during the
  // cooldown.
  if (m_nCandidateCount < 1) {
    m_target = COrv7ObjHandle();
    return;
  }
  if (m_fRetargetCooldown > 0.0f) return;
  ClearLockedList();
  m_nCycleIndex = 0;
  COrv7ObjBase* pPrevious = m_target.Get();
  int32_t n = 0;
  const CCandidate* pList = GetSearchList(&n);
  n = std::min({n, m_nCandidateCount, kListSize});
  int32_t nFresh = -1;
  for (int32_t i = 0; i < n && !bIgnoreHistory; ++i) {
    COrv7ObjBase* pObj = pList[i].target.Get();
    if (!m_target.IsObject(pObj) && !InHistory(pObj)) {
      nFresh = i;
      break;
    }
  }
  const int32_t nHandles = std::min(m_nCandidateCount, kListSize);
  COrv7ObjBase* pNew = pPrevious;
  if (!bCycle || m_nCandidateCount < 2) {
    pNew = m_aCandidateHandles[0].Get();
    m_nCycleIndex = 0;
  } else if (nFresh >= 0) {
    m_nCycleIndex += nFresh;
    pNew = m_aCandidateHandles[std::min(m_nCycleIndex, kListSize - 1)].Get();
  } else {
    bool bFound = false;
    // Walks from the oldest entry to the newest and ignores the out-of-view mark, so the target
    // chosen longest ago comes first.
    for (int32_t h = m_nHistoryHead; h != m_nHistoryTail && !bFound; h = (h + 1) % kHistory) {
      for (int32_t j = 0; j < nHandles; ++j) {
        COrv7ObjBase* pObj = m_aCandidateHandles[j].Get();
        if (pObj && !m_target.IsObject(pObj) && m_aHistory[h].target.IsObject(pObj)) {
          pNew = pObj;
          bFound = true;
          break;
        }
      }
    }
  }
  if (pNew) m_target.Set(pNew);
  else m_target = COrv7ObjHandle();
  // Only a real change is recorded. Choosing the same target again neither fills the history nor
  // resets the seekers.
  if (pNew && pNew != pPrevious) PushHistory(pNew);
  if (pNew != pPrevious) OnTargetChanged();
}

// Previews a cycling switch without changing any state: unseen candidates first, then the oldest
// remembered one on offer. Its last resort is the oldest history entry, even if that is no longer
// a candidate.
COrv7ObjBase* COrv7Obj_Lockon::PeekNextTarget() const {
  const int32_t nHandles = std::min(m_nCandidateCount, kListSize);
  if (nHandles < 1) return nullptr;
  if (nHandles == 1 && m_target.IsObject(m_aCandidateHandles[0].Get())) return nullptr;
  for (int32_t j = 0; j < nHandles; ++j) {
    COrv7ObjBase* pObj = m_aCandidateHandles[j].Get();
    if (pObj && !m_target.IsObject(pObj) && !InHistory(pObj)) return pObj;
  }
  for (int32_t h = m_nHistoryHead; h != m_nHistoryTail; h = (h + 1) % kHistory) {
    for (int32_t j = 0; j < nHandles; ++j) {
      COrv7ObjBase* pObj = m_aCandidateHandles[j].Get();
      if (pObj && !m_target.IsObject(pObj) && m_aHistory[h].target.IsObject(pObj)) return pObj;
    }
  }
  return m_nHistoryHead != m_nHistoryTail ? m_aHistory[m_nHistoryHead].target.Get() : nullptr;
}

void COrv7Obj_Lockon::RequestOcclusion() {
  // The freshly sampled list becomes current, and the next step overwrites the other one. This has
  // to follow Update, otherwise the requests below would test the older sample.
  std::swap(m_nCurrentList, m_nFillList);
  int32_t n = 0;
  CCandidate* pList = const_cast<CCandidate*>(GetSearchList(&n));
  // Remembered for FetchOcclusion, so each result goes to the list that was tested. Slot i of the
  // requests belongs to entry i of this list.
  m_pOcclusionList = pList;
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  const COrv7ObjBase* pPlayer = LocalPlayer();
  for (int32_t i = 0; i < kListSize; ++i) {
    m_apOcclusion[i] = nullptr;
    COrv7ObjBase* pObj = pList[i].target.Get();
    if (!pObj || pObj->GetCategory() == 8 || !pManager || !pPlayer) continue;
    const zylib::Vector4& from = pPlayer->GetPosition();
    const zylib::Vector4& aim = *pObj->GetAimPosition();
    const zylib::Vector4 d{aim.x - from.x, aim.y - from.y, aim.z - from.z, 0.0f};
    if (AllTiny(d)) continue;
    const float fLength = d.Length3();
    if (fLength > kSearchRadius) continue;
    // Ends the segment 10 units before the aim position: at a length of 1000 the factor is 0.01,
    // and the test stops at 990.
    const float f = 10.0f / fLength;
    const zylib::Vector4 end{aim.x - d.x * f, aim.y - d.y * f, aim.z - d.z * f, 1.0f};
    m_apOcclusion[i] = pManager->RequestSegment(from, end, 0.1f, 2, pObj->m_nObjId, true);
  }
}

void COrv7Obj_Lockon::FetchOcclusion() {
  const COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  for (int32_t i = 0; i < kSeekers; ++i) {
    COrv7IntersectRequest* r = m_apOcclusion[i];
    // Cleared before any check, so each request is looked at once, whether it proves usable or
    // not.
    m_apOcclusion[i] = nullptr;
    if (!r || !pManager || !m_pOcclusionList || i >= kListSize) continue;
    // A request stays valid only while it is one of the pool's records of this frame.
    const uintptr_t uPool = reinterpret_cast<uintptr_t>(pManager->GetPool());
    const uintptr_t uAt = reinterpret_cast<uintptr_t>(r);
    const uintptr_t uEnd = uPool + static_cast<uintptr_t>(pManager->GetCount()) * sizeof(COrv7IntersectRequest);
    if (!uPool || uAt < uPool || uAt >= uEnd) continue;
    pManager->FetchResult(r);
    m_pOcclusionList[i].occluded = r->HasHit() ? 1 : 0;
  }
}

// Counts locked seekers, not distinct targets: two seekers locked on one object give 2.
int32_t COrv7Obj_Lockon::CountLockableTargets() const {
  int32_t n = 0;
  for (int32_t i = 0; i < kSeekers; ++i) n += GetSeeker(m_nSeekerMode, i)->IsLocked() ? 1 : 0;
  return n;
}

bool COrv7Obj_Lockon::IsSeekerLocked(int32_t i) const {
  const COrv7Obj_Seeker* s = GetSeeker(m_nSeekerMode, i);
  return s && s->IsLocked();
}

bool COrv7Obj_Lockon::IsLockedOn(const COrv7ObjBase* pObj) const {
  if (!pObj) return false;
  for (int32_t i = 0; i < kSeekers; ++i) {
    const COrv7Obj_Seeker* s = GetSeeker(m_nSeekerMode, i);
    if (s->IsLocked() && s->m_target.IsObject(pObj)) return true;
  }
  return false;
}

// Counts the locked and held-locked states, and PickCandidate uses the result to spread locks over
// the candidates. A handle whose object is gone gives 0.
int32_t COrv7Obj_Lockon::CountSeekersLockedOn(const COrv7ObjHandle& target) const {
  const COrv7ObjBase* pObj = target.Get();
  if (!pObj) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < kSeekers; ++i) {
    const COrv7Obj_Seeker* s = GetSeeker(m_nSeekerMode, i);
    const bool bLocked = s->m_nState == COrv7Obj_Seeker::kLocked || s->m_nState == COrv7Obj_Seeker::kHeldLocked;
    if (bLocked && s->m_target.IsObject(pObj)) ++n;
  }
  return n;
}

int32_t COrv7Obj_Lockon::CountTrackingSeekers() const {
  int32_t n = 0;
  for (int32_t i = 0; i < kSeekers; ++i) n += GetSeeker(m_nSeekerMode, i)->IsTracking() ? 1 : 0;
  return n;
}

bool COrv7Obj_Lockon::ProjectSeekerMarker(zylib::Vector2* pPoint, int32_t i) {
  COrv7Obj_Seeker* s = GetSeeker(m_nSeekerMode, i);
  return s && s->ProjectMarker(pPoint);
}

float COrv7Obj_Lockon::GetSeekerTrackError(int32_t i) {
  COrv7Obj_Seeker* s = GetSeeker(m_nSeekerMode, i);
  return s ? s->GetTrackError() : 0.0f;
}

// A listed candidate gives 3 when its line of sight is blocked and 2 when it is not. An unlisted
// object gives 2 if it is the main target or locked on, else 0.
int32_t COrv7Obj_Lockon::GetTargetStatus(COrv7ObjBase* pObj) const {
  if (!pObj) return 0;
  if (pObj->GetKind() == kKindAsmContainer) return 2;
  const CCandidate* pList = m_aPrimaryLists[m_nCurrentList];
  for (int32_t i = 0; i < kListSize; ++i) {
    if (pList[i].target.IsObject(pObj)) return pList[i].occluded ? 3 : 2;
  }
  // Unit member records carry no flag value yet: 0.
  int32_t s = 0;
  if (m_target.IsObject(pObj) || IsLockedOn(pObj)) s += 2;
  return s;
}

int32_t COrv7Obj_Lockon::CollectTargets(STargetRecord* pOut, int32_t nMax) {
  if (!pOut || nMax <= 0) return 0;
  const CCandidate* pList = IsHelicopter() ? m_aPrimaryLists[m_nCurrentList] : m_aSecondList;
  int32_t nCopied = 0;
  float fBest = 0.0f;
  for (int32_t i = 0; i < kListSize && nCopied < nMax; ++i) {
    COrv7ObjBase* pObj = pList[i].target.Get();
    if (!pObj || IsDead(pObj)) continue;
    if (pList[i].occluded && pObj->GetKind() == kKindHuman) continue;
    pOut[nCopied].nTag = 0;
    pOut[nCopied].pObject = pObj;
    ++nCopied;
    // Ends up as the score of the last object copied, not the highest one, and is the mark the
    // weapons below have to beat.
    fBest = pList[i].score;
  }
  int32_t nWritten = nCopied;
  const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  // ChooseSamplers sets a second sampler for a helicopter only, so missiles and bombs are offered
  // in that case alone.
  if (pArms && m_pSecondSampler && COrv7SkillManager::Get().CheckEffect(kSkillInterception) &&
      !COrv7PlayMode::IsMissionRules()) {
    zylib::Vector4 pos, dir;
    m_pSecondSampler->GetSensorPosition(&pos);
    m_pSecondSampler->GetSensorDirection(&dir);
    auto offer = [&](COrv7Arms* pWeapon) {
      if (!pWeapon || nWritten >= nMax) return;
      const float fScore = m_pSecondSampler->ScoreGeometry(dir, pos, pWeapon);
      // Each accepted weapon raises the mark, so weapon records come out in rising score. After a
      // last object at 40, weapons scoring 35, 55 and 50 leave just the one with 55.
      if (!(fScore > fBest)) return;
      pOut[nWritten].nTag = 1;
      pOut[nWritten].pObject = pWeapon;
      ++nWritten;
      fBest = fScore;
    };
    for (int32_t i = 0; i < pArms->m_missiles.GetCount(); ++i) offer(pArms->m_missiles.At(i));
    for (int32_t i = 0; i < pArms->m_bombs.GetCount(); ++i) offer(pArms->m_bombs.At(i));
  }
  return nCopied;
}

// Packs the seekers that are not idle at the front of the table, so a table index is not a seeker
// index.
void COrv7Obj_Lockon::FillHudTable() {
  int32_t n = 0;
  for (int32_t i = 0; i < kSeekers && n < kMaxCandidates; ++i) {
    COrv7Obj_Seeker* s = GetSeeker(m_nSeekerMode, i);
    if (s->m_nState == COrv7Obj_Seeker::kIdle) continue;
    Candidate& c = m_aCandidates[n++];
    c.bLocked = s->IsLocked() ? 1 : 0;
    // A locked seeker shows full progress. Otherwise progress is the track error turned round: an
    // error of 0.3 shows as 0.7.
    c.fProgress = c.bLocked ? 1.0f : 1.0f - s->GetTrackError();
    c.bPlaced = s->ProjectMarker(&c.screen) ? 1 : 0;
  }
  m_nCandidates = n;
}

}  // namespace ORV
