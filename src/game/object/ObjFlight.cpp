// The flight component: mission data, placing at the unit, target choice with the attacker limit,
// the timed weapon entries and the line-of-sight probe.
#include <algorithm>
#include <cmath>

#include "game/flight/path/FlightPathDataBase.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionData.h"
#include "game/mission/MissionMemberRecords.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjNpcTargetSelector.h"
#include "game/unit/UnitManager.h"

namespace ORV {
namespace {

constexpr float kHudDisplayRange = 15000.0f;
constexpr uint32_t kDeadMask = 0x80007Fu;

bool IsAliveActive(const COrv7ObjBase* p) {
  return p && !p->m_life.IsDead() && p->HasState(COrv7ObjBase::kActive);
}

// Squared, so that UpdateFireControl can compare it with a squared range; w takes no part.
float Distance2(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

const COrv7Unit* UnitOf(const COrv7ObjBase* p) {
  return p ? COrv7UnitManager::GetInstance().GetUnit(p->m_nUnitId) : nullptr;
}

// An enemy of the player among aircraft, ground objects and helicopters is hidden by its path
// (state bit 0x1000) when one of its unit's flight paths has the top flag bit on its current node.
void MarkPathFlag(COrv7ObjBase* o) {
  // The bit is set here and not cleared, and the path's node is read as it stands at the call,
  // which Spawn makes just before activation. The first zero key ends the unit's list.
  if (o->m_nKind != kObjKindAircraft && o->m_nKind != kObjKindGround && o->m_nKind != kObjKindHeli) return;
  const COrv7ObjManager* pManager = CurrentObjManager();
  const COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  const COrv7Unit* pUnit = UnitOf(o);
  const COrv7FlightPathDataBase* pPaths = COrv7FlightPathDataBase::GetInstance();
  if (!pPlayer || o->m_nSide == pPlayer->m_nSide || !pUnit || !pPaths) return;
  for (int32_t nKey : pUnit->m_anPathKeys) {
    if (nKey == 0) break;
    const COrv7AsmPath* pPath = pPaths->FindAsmPath(nKey);
    if (pPath && (pPath->GetCurrentNodeFlags() & 0x80u) != 0) {
      o->m_uState |= COrv7ObjBase::kHiddenByPath;
      return;
    }
  }
}

}  // namespace

// Asks for a line-of-sight test from the player to the owner; FinishProbe collects the answer
// later. One request is open at a time, since a pending one blocks the next. When no request is
// made, m_uOccluded keeps its last result. The counter also counts calls that ask for nothing.
void COrv7Obj_ContainerShield::StartProbe(float /*fDelta*/) {
  ++m_nStarted;
  COrv7ObjBase* o = m_pOwner;
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  COrv7IntersectManager* pIntersect = COrv7IntersectManager::GetInstance();
  if (!o || !pPlayer || o == pPlayer || o->m_nKind == 7 || o->m_nKind == 8 || !pIntersect || m_pPending) return;
  if (!o->CanLockOn(nullptr)) return;
  const zylib::Vector4& from = pPlayer->m_current.m_vPosition;
  const zylib::Vector4* pAim = o->GetAimPosition();
  const zylib::Vector4 to = pAim ? *pAim : o->m_current.m_vPosition;
  const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Written as a negated comparison so that a NaN distance is refused too. The lower bound also
  // keeps the factor below positive.
  if (!(d > 10.0f) || d > kHudDisplayRange) return;
  // The segment stops 10 units short of the aim point: at a distance of 100 the factor is 0.9, so
  // 90 units are tested.
  const float k = (d - 10.0f) / d;
  const zylib::Vector4 end = {from.x + dx * k, from.y + dy * k, from.z + dz * k, 1.0f};
  m_pPending = pIntersect->RequestSegment(from, end, 0.1f, 2, o->m_nTypeId, false);
}

void COrv7Obj_ContainerShield::FinishProbe(float /*fDelta*/) {
  ++m_nFinished;
  if (!m_pPending) return;
  // Without an intersect manager the fetch is skipped and the request is read as it stands.
  if (COrv7IntersectManager* pIntersect = COrv7IntersectManager::GetInstance()) pIntersect->FetchResult(m_pPending);
  m_uOccluded = m_pPending->HasHit() ? 1u : 0u;
  // Clearing the pointer is what lets StartProbe ask again.
  m_pPending = nullptr;
}

COrv7Obj_Flight::COrv7Obj_Flight(COrv7ObjBase* pOwner) : m_pOwner(pOwner) {
  m_shield.m_pOwner = pOwner;
  Reset();
}

// Returns target, timers, fired bits and attacker counts to their start. The value 0xFFFF means no
// ordered unit or member. The weapon entries, the pilot data and m_uFlags are left alone, so a
// reset unit keeps its arms.
void COrv7Obj_Flight::Reset() {
  m_uFiredMask = 0;
  m_uTargetUnit = m_uTargetMember = 0xFFFF;
  m_nSelectedEntry = -1;
  for (int32_t i = 0; i < 3; ++i) ResetEntry(i);
  m_anAttackers[0] = m_anAttackers[1] = 0;
  m_shield.m_pPending = nullptr;
  m_shield.m_uOccluded = 0;
}

// Copies a member's arms and pilot into this component. Each weapon feeds two places: the entry
// that times the shots and the record that describes the projectile.
void COrv7Obj_Flight::TakeMemberArms(const SOrv7MemberWeapon* pWeapons, int32_t nWeapons,
                                     const SOrv7MemberPilot* pPilot) {
  // Three slots exist: five weapons are cut to three, and a null list counts as none. Slots past
  // the count are still cleared in the loop, so arms from an earlier call do not linger.
  const int32_t n = pWeapons ? std::clamp(nWeapons, 0, 3) : 0;
  for (int32_t i = 0; i < 3; ++i) {
    SFlightWeaponEntry& e = m_missionData.m_aWeaponEntries[i];
    SArmsWeaponRecord& r = m_aMemberRecords[i];
    e = SFlightWeaponEntry{};
    r = SArmsWeaponRecord{};
    if (i >= n) continue;
    const SOrv7MemberWeapon& w = pWeapons[i];
    e.nWeaponClass = w.uWeaponClass;
    e.nEquipKind = w.uEquipKind;
    e.fRange = w.fRange;
    e.fConeAngle = w.fCone;
    e.fAimTime = w.fAimTime;
    e.fReloadTime = w.fReloadTime;
    e.fShotInterval = w.fShotInterval;
    e.fWindow = w.fWindow;
    e.fProjectileSpeed = w.fSpeed;
    e.uKind = w.uKind;
    e.uLauncherCount = w.uLaunchers;
    e.bPresent = w.uEquipKind != 0;
    r.fRange = w.fRange;
    r.fRadius = w.fRadius;
    r.fDuration = w.fDuration;
    r.fTurnValue = w.fTurnValue;
    r.fLaunchSpeed = w.fLaunchSpeed;
    r.fSpeed = w.fSpeed;
    r.fAcceleration = w.fAcceleration;
    r.fTurnAngle = w.fTurnAngle;
    r.uDamage = w.uDamage;
  }
  // Points into this object's own array, so it is valid only as long as the component itself. With
  // no weapons it is null and not an empty array.
  m_pWeaponRecords = n > 0 ? m_aMemberRecords : nullptr;
  m_nWeaponRecords = n;
  // Without a pilot the NPC data of an earlier call stays in force.
  if (!pPilot) return;
  const float* f = pPilot->afPerformance;
  m_memberPerformance = NpcFlightSpec{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], pPilot->uPerformanceFlags};
  m_memberNpcData = SNpcAircraftData{};
  // Set after the struct was cleared, because the clearing would wipe the pointer.
  m_memberNpcData.pPerformance = &m_memberPerformance;
  m_memberNpcData.nCountermeasures = pPilot->nCountermeasures;
  m_memberNpcData.uCountermeasureChance = pPilot->uCountermeasureChance;
  m_memberNpcData.fCountermeasureInterval = pPilot->fCountermeasureInterval;
  m_pNpcData = &m_memberNpcData;
}

// Index 0 counts every call. Index 1, which the attacker limit is tested against, leaves out a
// null attacker, one whose category is not 4, and the object the player plane is itself targeting.
// An opponent the player has picked therefore does not use up a place.
void COrv7Obj_Flight::CountAttacker(COrv7ObjBase* pAttacker) {
  ++m_anAttackers[0];
  if (!pAttacker || pAttacker->m_nCategory != 4) return;
  const bool bOwnTarget = m_pOwner && m_pOwner->m_nKind == kObjKindPlayerPlane && m_pOwner->GetTarget() == pAttacker;
  if (!bOwnTarget) ++m_anAttackers[1];
}

bool COrv7Obj_Flight::CanSelectTarget() {
  if (!m_pOwner) return false;
  // A dead target is replaced at once, before the attack order and the frame stagger are looked
  // at.
  if (const COrv7ObjBase* t = m_pOwner->GetTarget(); t && t->m_life.IsDead()) return true;
  if (!m_pOwner->HasAttackOrder()) return false;
  if (m_uTargetUnit != 0xFFFF) return false;
  // One frame in eight, staggered by object id; without a mission frame counter every frame.
  const int32_t nFrame = g_pMissionManager ? g_pMissionManager->GetFrameCount() : -1;
  // The xor is zero in its low three bits when id and frame agree there: object 13 may choose on
  // frames 5, 13 and 21.
  return nFrame < 0 || ((m_pOwner->m_nObjId ^ nFrame) & 7) == 0;
}

int32_t COrv7Obj_Flight::NpcAttackerLimit() const {
  const COrv7FlightMissionControl* pControl = COrv7FlightMissionControl::GetCurrent();
  // Without a mission control the limit is 255.
  return pControl ? pControl->m_nNpcAttackerLimit : 255;
}

// Takes a unit order and turns it into a target. 0xFFFE asks for the nearest member and 0xFFFF
// means none.
void COrv7Obj_Flight::SetTargetUnit(uint32_t uUnit, uint32_t uMember) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!m_pOwner) return;
  if (uUnit == 0xFFFE) {
    const COrv7ObjBase* pNearest = pManager ? pManager->FindNearestMemberTo(m_pOwner) : nullptr;
    uUnit = pNearest ? static_cast<uint32_t>(pNearest->m_nUnitId) : 0xFFFFu;
    uMember = pNearest ? static_cast<uint32_t>(pNearest->m_nMemberIndex) : 0xFFFFu;
  }
  // Stored before the limit is tested, so the order stands even when the target is refused.
  // GetUnitOrderTarget can resolve it later, and CanSelectTarget stops free choice while it is
  // set.
  m_uTargetUnit = uUnit;
  m_uTargetMember = uMember;
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(static_cast<int32_t>(uUnit));
  COrv7ObjBase* pObj = pUnit ? pUnit->GetMemberObj(static_cast<int32_t>(uMember)) : nullptr;
  // The limit binds one kind of NPC aircraft; other kinds compare against 255.
  const int32_t nLimit = m_pOwner->m_nKind == kObjKindAircraftNpc2 ? NpcAttackerLimit() : 255;
  if (!pObj || !pObj->IsPlayer() || !pObj->m_pFlight) {
    // Also reached with a null object, so an order to a unit or member that cannot be found clears
    // the present target.
    m_pOwner->SetTarget(pObj);
    return;
  }
  // Returning here keeps the owner's present target. With a limit of 4, the attacker that finds a
  // count of 4 is turned away.
  if (pObj->m_pFlight->m_anAttackers[1] >= nLimit) return;
  // The unit's order records keep no state word yet: neither counts as in state 2.
  if ((!pObj->m_pOnline || (pObj->m_pOnline->m_uFlags & COrv7Obj_Online::kLeft) != 0)) return;
  m_pOwner->SetTarget(pObj);
  pObj->m_pFlight->CountAttacker(m_pOwner);
}

float COrv7Obj_Flight::GetEntryTimer(int32_t i) const { return i >= 0 && i < 3 ? m_afElapsed[i] : 0.0f; }

// Clears the timers and the in-range flag but not the fired bit, which UpdateFireControl drops
// separately at the end of a cycle.
void COrv7Obj_Flight::ResetEntry(int32_t i) {
  if (i < 0 || i >= 3) return;
  m_afElapsed[i] = m_afCountdown[i] = 0.0f;
  m_auInRange[i] = 0;
}

// Comparing with exactly zero works because ResetEntry writes exactly zero.
bool COrv7Obj_Flight::IsEntryRunning(int32_t i) const {
  return i >= 0 && i < 3 && (m_afElapsed[i] != 0.0f || m_afCountdown[i] != 0.0f);
}

// The lowest running index wins. The output may be null and is not written when nothing runs.
bool COrv7Obj_Flight::HasActiveEntry(int32_t* pnIndex) const {
  for (int32_t i = 0; i < 3; ++i) {
    if (!IsEntryRunning(i)) continue;
    if (pnIndex) *pnIndex = i;
    return true;
  }
  return false;
}

bool COrv7Obj_Flight::AnyInRange() const { return m_auInRange[0] || m_auInRange[1] || m_auInRange[2]; }

// Bit 0x2 skips the owner's attribute tests and bit 0x1 skips the member's flag. Being alive and
// active is asked in each case, so flags of 3 leave just that test.
bool COrv7Obj_Flight::CanFire(uint32_t uFlags) const {
  const COrv7ObjBase* o = m_pOwner;
  if (!o) return false;
  if ((uFlags & 0x2u) == 0) {
    if ((o->m_attribute.m_uFlags & COrv7Obj_Attribute::kTargetable) == 0) return false;
    if ((o->m_attribute.m_uStatus & 0x5u) != 0) return false;
  }
  if (!IsAliveActive(o)) return false;
  const SOrv7MemberRecord* pMember = m_missionData.m_pMember;
  return (uFlags & 0x1u) != 0 || !pMember || (pMember->uFlags & 0x8u) == 0;
}

// The window of entry i is open: past the delay, and not yet fired or still within the duration.
static bool WindowOpen(const SFlightWeaponEntry& e, float fElapsed, bool bFired) {
  // With an aim time of 2 and a window of 3, the entry opens just after 2. Before its first shot
  // it stays open without limit; once fired it closes after 5.
  return fElapsed > e.fAimTime && (!bFired || fElapsed <= e.fAimTime + e.fWindow);
}

static float NextCountdown(const SFlightWeaponEntry& e) {
  // An interval of zero normally makes the entry ready on each call while its window is open. The
  // exception is a window of exactly 1, which waits 1 before the next shot.
  return e.fShotInterval == 0.0f && e.fWindow == 1.0f ? 1.0f : e.fShotInterval;
}

// This check changes state: it runs the countdown down and rearms it when it answers true, so it
// should be called once per update. With an interval of 0.5 and steps of 0.25, every second call
// is ready. IsEntryReady asks without touching the timers.
bool COrv7Obj_Flight::CheckEntryReady(int32_t i, float fDelta) {
  const SFlightWeaponEntry* e = GetWeaponEntry(i);
  if (!e || e->nWeaponClass == 0) return false;
  if (!WindowOpen(*e, m_afElapsed[i], (m_uFiredMask & (1u << i)) != 0)) return false;
  if (m_afCountdown[i] > 0.0f) m_afCountdown[i] -= fDelta;
  if (m_afCountdown[i] > 0.0f) return false;
  m_afCountdown[i] = NextCountdown(*e);
  return true;
}

bool COrv7Obj_Flight::IsEntryReady(int32_t i) const {
  const SFlightWeaponEntry* e = GetWeaponEntry(i);
  if (!e || e->nWeaponClass == 0) return false;
  return WindowOpen(*e, m_afElapsed[i], (m_uFiredMask & (1u << i)) != 0) && m_afCountdown[i] <= 0.0f;
}

// Unlike CanSelectTarget, a live target answers no straight away. With no frame counter the frame
// counts as 0, so just the objects whose id has its low three bits clear may answer yes.
bool COrv7Obj_Flight::NeedsNewTarget() const {
  if (!m_pOwner) return false;
  if (const COrv7ObjBase* t = m_pOwner->GetTarget()) return t->m_life.IsDead();
  if (!m_pOwner->HasAttackOrder() || m_uTargetUnit != 0xFFFFu) return false;
  const int32_t nFrame = g_pMissionManager ? g_pMissionManager->GetFrameCount() : -1;
  return (std::max(nFrame, 0) & 7) == (m_pOwner->m_nObjId & 7);
}

// Works on the elapsed times that UpdateFireControl advances. True means that at least one entry
// came due, even if FireEntry held back the launch.
bool COrv7Obj_Flight::UpdateEntryTimers(float fDelta) {
  bool bFired = false;
  for (int32_t i = 0; i < 3; ++i) {
    if (!CheckEntryReady(i, fDelta)) continue;
    FireEntry(i);
    bFired = true;
  }
  return bFired;
}

// Runs each weapon entry through aiming, firing window and reload on a single elapsed timer. An
// entry that has not fired must keep its target in range and in its cone, or it starts aiming
// afresh. Once fired, those two tests no longer apply.
void COrv7Obj_Flight::UpdateFireControl(float fDelta) {
  COrv7ObjBase* o = m_pOwner;
  if (!o) return;
  COrv7ObjBase* t = o->GetTarget();
  float d2 = 0.0f, dot = 0.0f, fFactor = 1.0f;
  bool bAway = false;
  if (t && !t->m_life.IsDead() && t->HasState(COrv7ObjBase::kActive)) {
    d2 = Distance2(t->m_current.m_vPosition, o->m_current.m_vPosition);
    const float d = std::sqrt(d2);
    // If both objects share a position, the direction stays zero instead of dividing by zero, and
    // the dot product is 0.
    zylib::Vector4 to = {0.0f, 0.0f, 0.0f, 0.0f};
    if (d > 0.0f) to = {(t->m_current.m_vPosition.x - o->m_current.m_vPosition.x) / d,
                        (t->m_current.m_vPosition.y - o->m_current.m_vPosition.y) / d,
                        (t->m_current.m_vPosition.z - o->m_current.m_vPosition.z) / d, 0.0f};
    float f[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    o->GetForward(f);
    dot = f[0] * to.x + f[1] * to.y + f[2] * to.z;
    if (t->IsPlayer() && t->IsInDfm()) {
      const zylib::Vector4& tf = t->m_current.m_mtxRotation.row[2];
      // Compares the player's third rotation row with the line from owner to player: a positive
      // dot means the player faces away from the owner.
      bAway = tf.x * to.x + tf.y * to.y + tf.z * to.z > 0.0f;  // below 90 degrees
    }
    // The target scales the range by the attacker's sort: a range of 1000 with a factor of 0.5 is
    // tested as 500.
    fFactor = (o->m_attribute.m_uFlags & COrv7Obj_Attribute::kAir) != 0 ? t->m_attribute.m_afScale[0]
                                                                         : t->m_attribute.m_afScale[1];
  } else {
    // From here a dead or inactive target counts as none. An entry that has already fired still
    // runs on to the end of its cycle.
    t = nullptr;
  }
  for (int32_t i = 0; i < 3; ++i) {
    const uint32_t b = 1u << i;
    const SFlightWeaponEntry* e = GetWeaponEntry(i);
    if (!e || e->nWeaponClass == 0) continue;
    // Resetting the other entries on each update means one that is selected later starts aiming
    // from zero.
    if ((m_uFlags & kSelectedOnly) != 0 && i != m_nSelectedEntry) {
      ResetEntry(i);
      continue;
    }
    float fRange = e->fRange * fFactor;
    if ((m_uFlags & kRangeOverride) != 0) {
      m_auInRange[i] = ((m_uFlags & kOverrideInRange) != 0 && d2 < fRange * fRange) ? 0u : 1u;
      // The member's range replaces the scaled one for the test below and is not scaled by the
      // target's factor.
      if (m_missionData.m_pMember) fRange = m_missionData.m_pMember->fRange;
    } else {
      m_auInRange[i] = 0;
    }
    if ((m_uFiredMask & b) == 0) {
      // A cone of 0 means no cone test. Otherwise the cosines are compared: a cone of 0.5 radians
      // has a cosine of about 0.88, so a dot of 0.8 lies outside.
      if (!t || d2 > fRange * fRange || (e->fConeAngle != 0.0f && std::cos(e->fConeAngle) > dot)) {
        ResetEntry(i);
        continue;
      }
    }
    if (bAway && (o->m_attribute.m_uFlags & COrv7Obj_Attribute::kGround) != 0 && o->CanLockOn(nullptr)) {
      ResetEntry(i);
      continue;
    }
    if (t && (e->nWeaponClass == 2 || e->nWeaponClass == 3)) t->NotifyAimedAt(o->m_nObjId);
    m_afElapsed[i] += fDelta;
    // Aim time 2, window 3 and reload 10 end the cycle at 15. Dropping the fired bit brings the
    // range and cone tests back for the next one.
    if (m_afElapsed[i] >= e->fWindow + e->fAimTime + e->fReloadTime) {
      ResetEntry(i);
      m_uFiredMask &= ~b;
    }
  }
}

// While the player is in a dogfight, the shot is launched only if the owner's unit may target the
// player.
void COrv7Obj_Flight::FireEntry(int32_t i) {
  const SFlightWeaponEntry* e = GetWeaponEntry(i);
  if (!m_pOwner || !e) return;
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  bool bAllowed = !pPlayer || !pPlayer->IsInDfm();
  if (!bAllowed) {
    const COrv7Unit* pUnit = UnitOf(m_pOwner);
    bAllowed = pUnit && COrv7Obj_NpcTargetSelector::IsAllowedTarget(pUnit, pPlayer);
  }
  if (bAllowed) {
    COrv7ArmsLaunchInfo shot;
    shot.Init(GetArmsTypeForEquipKind(e->nEquipKind), m_pOwner, m_pOwner->GetTarget());
    m_pOwner->Fire(&shot);
  }
  // Marked even when the launch was held back, so the entry goes on into its window and reload as
  // if it had fired.
  m_uFiredMask |= 1u << i;
  // UpdateFireControl clears just bits 0 to 2, so 0x10 outlasts the cycle of entry 1.
  if (i == 1) m_uFiredMask |= 0x10u;
}

void COrv7Obj_Flight::PlaceAtUnit() {
  const COrv7Unit* pUnit = UnitOf(m_pOwner);
  // UnitOf gives null for a null owner as well, so this test also covers the uses of m_pOwner
  // below.
  if (!pUnit) return;
  m_pOwner->SetNextPosition(pUnit->m_current.m_vPosition);
  m_pOwner->SetNextMatrix(pUnit->m_current.m_mtxRotation);
  const zylib::Matrix34& r = pUnit->m_current.m_mtxRotation;
  // Moves the next position by an offset along the unit's axes.
  const auto offset = [&](const zylib::Vector4& v) {
    // Starts from the next position and not the unit's, so the formation and attach offsets add
    // up. The axes are the unit's rows: an offset of 10 in z moves 10 along row 2, whatever
    // heading the owner has been given meanwhile.
    zylib::Vector4 p = m_pOwner->m_next.m_vPosition;
    p.x += v.x * r.row[0].x + v.y * r.row[1].x + v.z * r.row[2].x;
    p.y += v.x * r.row[0].y + v.y * r.row[1].y + v.z * r.row[2].y;
    p.z += v.x * r.row[0].z + v.y * r.row[1].z + v.z * r.row[2].z;
    m_pOwner->SetNextPosition(p);
  };
  // The member's place in the unit's formation: its offset along the unit's axes and its heading.
  const COrv7MissionData* pData = COrv7MissionData::GetInstance();
  if (const SOrv7MemberFormationOffset* f =
          pData ? pData->GetMemberFormationOffset(m_pOwner->m_nUnitId, m_pOwner->m_nMemberIndex) : nullptr) {
    offset(f->vOffset);
    if (f->fHeadingOffset != 0.0f) m_pOwner->Rotate({0.0f, f->fHeadingOffset, 0.0f, 0.0f}, false);
  }
  const SOrv7AttachRecord* pPlace = m_missionData.m_pAttach;
  if (!pPlace) return;
  offset(pPlace->vOffset);
  m_pOwner->Rotate(pPlace->vAngles, false);
}

void COrv7Obj_Flight::OnSpawn(float /*fDelta*/) {
  if (!m_pOwner || (m_uFlags & kPlaceOnSpawn) == 0) return;
  // A dead owner stays where it is unless its category is 10; the state bit below is set in both
  // cases.
  if (!m_pOwner->m_life.IsDead() || m_pOwner->m_nCategory == 10) PlaceAtUnit();
  m_pOwner->m_uState |= 0x100u;
}

// Order matters here: the next position is settled from unit, parent and ground before the
// transform is updated, and the path flag is marked before activation.
void COrv7Obj_Flight::Spawn() {
  if (!m_pOwner) return;
  PlaceAtUnit();
  if ((m_pOwner->m_attribute.m_uFlags & 0x3800u) != 0) m_pOwner->FollowParent();
  if (m_pOwner->IsFlag10Target()) {
    const float fOffset = m_missionData.m_pAttach ? m_missionData.m_pAttach->fHeightOffset : 0.0f;
    // Replaces the height from the formation and attach offsets: ground at 120 with an offset of 2
    // gives 122.
    m_pOwner->m_next.m_vPosition.y = COrv7ObjBase::GetGroundHeight(m_pOwner->m_next.m_vPosition) + fOffset;
  }
  m_pOwner->UpdateTransform(true);
  MarkPathFlag(m_pOwner);
  m_pOwner->Activate();
}

// Looks the member up at each call, so the answer follows whichever object holds that place now,
// or is null.
COrv7ObjBase* COrv7Obj_Flight::GetUnitOrderTarget() const {
  if (m_uTargetUnit == 0xFFFF) return nullptr;
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(static_cast<int32_t>(m_uTargetUnit));
  return pUnit ? pUnit->GetMemberObj(static_cast<int32_t>(m_uTargetMember)) : nullptr;
}

void COrv7Obj_Flight::NotifyUnitDestroyed() {
  if (COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(m_pOwner ? m_pOwner->m_nUnitId : -1))
    pUnit->UpdateDamagePercent();
}

void COrv7Obj_Flight::PlaceAtParentNode() { m_missionData.PlaceAtParentNode(m_pOwner); }

void COrv7Obj_Flight::StartShieldProbe(float fDelta) { m_shield.StartProbe(fDelta); }
void COrv7Obj_Flight::FinishShieldProbe(float fDelta) { m_shield.FinishProbe(fDelta); }

// Picks a target by itself and returns 1 if one was set. The dogfight and limit tests below apply
// only to one NPC kind choosing a player; other choices are taken at once.
int32_t COrv7Obj_Flight::SelectTarget() {
  if (!m_pOwner || !m_pOwner->IsNpc() || !CanSelectTarget()) return 0;
  COrv7Obj_NpcTargetSelector selector(m_pOwner);
  COrv7ObjBase* pBest = selector.Choose(m_pOwner->m_nAircraftClass);
  if (!pBest) return 0;
  if (m_pOwner->m_nKind != kObjKindAircraftNpc2 || !pBest->IsPlayer() || !pBest->m_pFlight) {
    m_pOwner->SetTarget(pBest);
    return 1;
  }
  // Not while the player's dogfight pursues a third object it may lock.
  if (const COrv7Obj_Dfm* pDfm = pBest->GetDfm(); pDfm && (pDfm->m_uFlags & COrv7Obj_Dfm::kChase) != 0) {
    COrv7ObjBase* pChased = pDfm->m_hChaseTarget.Get();
    // If the player is chasing this very owner, the owner may still choose the player.
    if (pChased && pChased != m_pOwner && pChased->CanLockOn(nullptr)) return 0;
  }
  if (pBest->m_pFlight->m_anAttackers[1] >= NpcAttackerLimit()) return 0;
  m_pOwner->SetTarget(pBest);
  // Counted only after the limit test passed, so that later choosers see this attacker.
  pBest->m_pFlight->CountAttacker(m_pOwner);
  return 1;
}

}  // namespace ORV
