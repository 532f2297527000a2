// The attack runs: level bombing, strafing, the air-to-ground dive and the tail chase. They fly
// the aircraft into position only; the fire logic decides the releases.
#include <cmath>

#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/ai/npc/NpcHolds.h"
#include "game/ai/npc/NpcMath.h"
#include "game/flight/FlightEngineNpc.h"

namespace ORV {

using namespace npc;

namespace {

// The two ground runs count phases in m_nPhase: 0 picks the start, 1 turns away, 2 opens the
// distance, 3 turns back at the target and 4 flies the run. The turns are a sub-state whose end
// arrives in OnChildEnd, which moves 1 to 2 and 3 to 4; the other moves happen in Update. The dive
// uses the same numbers but steers its phase 3 itself. The tail chase has no phases and steers to
// a place behind its target.
constexpr float kEighth = 0.7853982f;            // 45 degrees
constexpr float kTwelfth = 0.52359879f;          // 30 degrees
constexpr float kBombBand2 = 16000000.0f;        // 4000 squared
constexpr float kStrafeBand2 = 4000000.0f;       // 2000 squared
constexpr float kRunSpeed = 125.000008f;         // m/s
constexpr float kSlopeScale = 2.74763012f;       // 1 / tan 20 degrees
// Full yaw is reached at pi / 8 (22.5 degrees); 10 degrees gives about 0.44, and larger angles
// depend on the clamp at the point of use.
constexpr float kYawScale = 8.0f * 0.318309873f;  // 8 / pi
constexpr uint32_t kBehaveOnAim = 0x4;
constexpr uint32_t kBehaveInCone = 0x100;

// The target the run flies at, or null after ending the state (reference empty, target gone or
// out of play, and for the ground runs a target without object flag bit 0).
COrv7ObjBase* RunTarget(COrv7ObjAircraftNpc2& npc, bool bGroundRun) {
  // A null result means ChangeState(nullptr) has already run, so a caller must return without
  // requesting anything more.
  COrv7ObjBase* pTarget = npc.m_target.m_uUnitId != 0xFFFFu ? npc.GetTarget() : nullptr;
  if (pTarget && (pTarget->m_life.m_uFlags & COrv7Obj_Life::kDeadMask) != 0) pTarget = nullptr;
  if (pTarget && bGroundRun && (pTarget->m_attribute.m_uFlags & 0x1u) == 0) pTarget = nullptr;
  if (!pTarget) npc.ChangeState(nullptr);
  return pTarget;
}

// The knife-edge turn at the target (away from it while opening the distance).
void TurnAtTarget(COrv7ObjAircraftNpc2& npc, const COrv7ObjBase& target, bool bAway) {
  npc.m_stateActDirectPos.m_vTarget = target.GetPosition();
  npc.m_stateActDirectPos.m_nTurnAway = bAway ? 1 : 0;
  npc.ChangeSubState(&npc.m_stateActDirectPos);
}

// The yaw command of a run: the offset's angle around the nose axis scaled into -1..1.
float RunYaw(const zylib::Vector4& L) { return Clamp(-Atan2Tiny(L.x, L.z) * kYawScale, -1.0f, 1.0f); }

// Keeps the running turn pointed at a moving target. Outside phases 1 and 3 no turn is in use, and
// without a target the last position simply stays.
void RefreshTurn(COrv7ObjAircraftNpc2* pNpc, int32_t nPhase) {
  if (!pNpc || (nPhase != 1 && nPhase != 3)) return;
  if (COrv7ObjBase* pTarget = pNpc->GetTarget()) {
    pNpc->m_stateActDirectPos.m_vTarget = pTarget->GetPosition();
    pNpc->m_stateActDirectPos.m_nTurnAway = nPhase == 1 ? 1 : 0;
  }
}

// A vector this short has no direction to normalise, so callers skip the frame's requests.
bool AllTiny(const zylib::Vector4& v) {
  return std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny;
}

}  // namespace

// ---- level bombing

void COrv7AircraftNpcStateAttackLevelBomb::Enter() { m_nPhase = 0; }
void COrv7AircraftNpcStateAttackLevelBomb::PreUpdate() { RefreshTurn(GetOwner(), m_nPhase); }
void COrv7AircraftNpcStateAttackLevelBomb::OnChildEnd() {
  if (m_nPhase == 1 || m_nPhase == 3) ++m_nPhase;
}

void COrv7AircraftNpcStateAttackLevelBomb::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  COrv7FlightEngineNpc* e = GetEngine();
  if (!pNpc || !e) return;
  COrv7ObjBase* pTarget = RunTarget(*pNpc, true);
  if (!pTarget) return;
  const zylib::Vector4& t = pTarget->GetPosition();
  const zylib::Vector4 D = Sub3(e->m_pose.m_vPosition, t);
  // Horizontal distance only, left squared to compare with the squared bands; height is judged
  // apart in C.
  const float r2 = D.x * D.x + D.z * D.z;
  // C is the climb still needed to be 1500 m above the target. With the target at 200 and the
  // aircraft at 1760, C is -60 and the pitch hold gets +45 degrees, which is nose down; climbs use
  // negative angles.
  const float C = t.y + 1500.0f - e->m_pose.m_vPosition.y;
  // Inside 4000 m the aircraft first turns away to gain distance; from further out it turns at the
  // target directly.
  if (m_nPhase == 0) m_nPhase = r2 < kBombBand2 ? 1 : 3;
  switch (m_nPhase) {
    case 1:
    case 3:
      // The phase is not changed here. OnChildEnd advances it once the turn has finished.
      TurnAtTarget(*pNpc, *pTarget, m_nPhase == 1);
      return;
    case 2:
      if (C < -50.0f) SetPitchHold(*e, 1.0f, kEighth);
      else if (C > 50.0f) SetPitchHold(*e, -1.0f, -kEighth);
      else SetPitchHold(*e, 1.0f, 0.0f);
      e->HoldSpeed(1.0f, FurtherSpeed(*e));
      if (r2 >= kBombBand2) m_nPhase = 3;
      return;
    // No distance test ends this phase: it lasts until RunTarget finds no valid target or the
    // state is changed from elsewhere.
    case 4: {
      const zylib::Vector4 L0 = ToLocal(e->m_pose.m_mtxRotation, D);
      if (AllTiny(L0)) return;
      const zylib::Vector4 L = NormalizeGuarded(L0);
      const float y = RunYaw(L);
      // Same 50 m band as in phase 2, but climbs are limited to 30 degrees here while descents
      // keep 45.
      if (C < -50.0f) SetPitchHold(*e, 1.0f, kEighth);
      else if (C > 50.0f) SetPitchHold(*e, -1.0f, -kTwelfth);
      else SetPitchHold(*e, 1.0f, 0.0f);
      e->RollToBank(1.0f, 0.0f);
      e->m_fYawBias += y;
      e->HoldSpeed(1.0f, r2 < kBombBand2 ? kRunSpeed : pNpc->GetCruiseSpeed());
      return;
    }
    default:
      return;
  }
}

// ---- strafing

void COrv7AircraftNpcStateAttackStrafe::Enter() { m_nPhase = 0; }
void COrv7AircraftNpcStateAttackStrafe::PreUpdate() { RefreshTurn(GetOwner(), m_nPhase); }
void COrv7AircraftNpcStateAttackStrafe::OnChildEnd() {
  if (m_nPhase == 1 || m_nPhase == 3) ++m_nPhase;
}

void COrv7AircraftNpcStateAttackStrafe::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  COrv7FlightEngineNpc* e = GetEngine();
  if (!pNpc || !e) return;
  COrv7ObjBase* pTarget = RunTarget(*pNpc, true);
  if (!pTarget) return;
  const zylib::Vector4& t = pTarget->GetPosition();
  const zylib::Vector4 D = Sub3(e->m_pose.m_vPosition, t);
  const float r2 = D.x * D.x + D.z * D.z;
  const float h = std::sqrt(r2);
  const float fAbove = e->m_pose.m_vPosition.y - t.y;
  if (m_nPhase == 0) m_nPhase = r2 < kStrafeBand2 ? 1 : 3;
  switch (m_nPhase) {
    case 1:
    case 3:
      TurnAtTarget(*pNpc, *pTarget, m_nPhase == 1);
      return;
    case 2: {
      // Straight above or below the target the slope below would divide by zero, so this frame
      // requests nothing.
      if (h == 0.0f) return;
      // k compares the slope down to the target with 20 degrees: 1 is on the slope, more is too
      // high. At 2000 m out, a height of about 728 m above the target gives 1.0.
      const float k = fAbove / h * kSlopeScale;
      if (k > 1.05f) SetPitchHold(*e, 1.0f, kEighth);
      else if (k < 0.95f) SetPitchHold(*e, -1.0f, -kEighth);
      else SetPitchHold(*e, 1.0f, 0.0f);
      e->HoldSpeed(1.0f, pNpc->GetCruiseSpeed());
      // Both conditions are needed: turning back while off the slope would start the run too steep
      // or too shallow.
      if (r2 >= kStrafeBand2 && k > 0.95f && k < 1.05f) m_nPhase = 3;
      return;
    }
    case 4: {
      const zylib::Vector4 L0 = ToLocal(e->m_pose.m_mtxRotation, D);
      if (AllTiny(L0)) return;
      const float y = RunYaw(NormalizeGuarded(L0));
      const float fSight = Atan2Tiny(fAbove, h);
      // The nose is laid on the target only once RollToBank reports the bank reached, since
      // pitching while banked would also swing the heading.
      if (e->RollToBank(1.0f, 0.0f)) SetPitchHold(*e, 1.0f, fSight);
      e->m_fYawBias += y;
      e->HoldSpeed(1.0f, pNpc->GetCruiseSpeed());
      return;
    }
    default:
      return;
  }
}

// ---- air to ground

void COrv7AircraftNpcStateAttackA2G::Enter() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  const COrv7FlightEngineNpc* e = GetEngine();
  COrv7ObjBase* pTarget = pNpc ? pNpc->GetTarget() : nullptr;
  if (!e || !pTarget) return;
  const zylib::Vector4 L = ToLocal(e->m_pose.m_mtxRotation, Sub3(pTarget->GetPosition(), e->m_pose.m_vPosition));
  // A target ahead of the nose is attacked at once; one behind or exactly abeam means turning away
  // first to open the distance.
  m_nPhase = L.z > 0.0f ? 3 : 1;
}

void COrv7AircraftNpcStateAttackA2G::PreUpdate() {}

void COrv7AircraftNpcStateAttackA2G::OnChildEnd() {
  // Phase 3 is left out because there the result of TurnTowardPoint moves the phase on, not the
  // end of a child.
  if (m_nPhase == 1) m_nPhase = 2;
}

void COrv7AircraftNpcStateAttackA2G::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  COrv7FlightEngineNpc* e = GetEngine();
  if (!pNpc || !e) return;
  COrv7ObjBase* pTarget = RunTarget(*pNpc, false);
  if (!pTarget) return;
  const zylib::Vector4& t = pTarget->GetPosition();
  const zylib::Vector4 D = Sub3(t, e->m_pose.m_vPosition);
  const float r2 = D.x * D.x + D.z * D.z;
  switch (m_nPhase) {
    case 0:
      m_nPhase = r2 < kStrafeBand2 ? 1 : 3;
      TurnAtTarget(*pNpc, *pTarget, m_nPhase == 1);
      return;
    case 1:
      TurnAtTarget(*pNpc, *pTarget, true);
      return;
    case 2: {
      const NpcFlightSpec* pSpec = pNpc->GetEngineSpec();
      e->HoldSpeed(1.0f, pSpec ? pSpec->fCruiseSpeed * kKmh : COrv7ObjAircraftNpc2::kDefaultCruise);
      PitchToAngle(*e, 1.0f, 0.0f);
      if (r2 >= kStrafeBand2) m_nPhase = 3;
      return;
    }
    case 3:
      if (pNpc->TurnTowardPoint(t, 1.0f, true, true)) m_nPhase = 4;
      return;
    case 4: {
      const zylib::Vector4 L = ToLocal(e->m_pose.m_mtxRotation, D);
      // The target has passed behind the aircraft, so the dive is over and the state ends.
      if (L.z < 0.0f) {
        pNpc->ChangeState(nullptr);
        return;
      }
      e->m_pitchTurnGain = 1.0f;
      // Negated because positive pitch is nose down: a target 1000 m ahead and 364 m below gives
      // about +20 degrees.
      e->m_pitchTurnAngle = -Atan2Tiny(L.y, std::sqrt(L.x * L.x + L.z * L.z));
      const float y = Clamp(Atan2Tiny(L.x, L.z) * kYawScale, -1.0f, 1.0f);
      e->RollToBank(1.0f, 0.0f);
      e->m_fYawBias += y;
      e->HoldSpeed(1.0f, r2 < kStrafeBand2 ? kRunSpeed : pNpc->GetCruiseSpeed());
      return;
    }
    default:
      return;
  }
}

// ---- tail chase

void COrv7AircraftNpcStateAttackBack::Update() {
  COrv7ObjAircraftNpc2* pNpc = GetOwner();
  COrv7ObjBase* pTarget = pNpc ? pNpc->GetTarget() : nullptr;
  if (!pTarget) return;
  // The parameter spaces several chasers out, each further back and lower. For n = 0 the place is
  // 10 m below and 200 m behind, for n = 2 it is 30 m below and 400 m behind; target flag 0x20
  // adds another 100 m.
  const int32_t n = pNpc->GetParamInt();
  const float fBehind = (pTarget->m_attribute.m_uFlags & 0x20u) != 0 ? -300.0f : -200.0f;
  const zylib::Vector4 offset = {0.0f, -10.0f * static_cast<float>(n + 1), fBehind - 100.0f * static_cast<float>(n),
                                 0.0f};
  float c = 0.0f;
  const bool bOnAim = pNpc->SteerToLocator(pTarget->m_current, pTarget->GetMoveSpeed(), &c, &offset, 1.0f,
                                           pNpc->GetControlFactor(), true, true);
  // Both behaviour bits are rewritten on each frame with a target, so they follow the present aim
  // and do not latch.
  if (c > 0.97f) pNpc->m_uBehaviour |= kBehaveInCone;
  else pNpc->m_uBehaviour &= ~kBehaveInCone;
  if (bOnAim) pNpc->m_uBehaviour |= kBehaveOnAim;
  else pNpc->m_uBehaviour &= ~kBehaveOnAim;
}

}  // namespace ORV
