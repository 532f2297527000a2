// The AI aircraft's frame: orders, holds, timers, state selection and the deepest state's update,
// countermeasures and fire control, then the motion source of the frame, the drawn pose, the
// terrain probe, gear and damage model.
#include <cmath>

#include "core/math/Random.h"
#include "engine/model/Actor.h"
#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/core/NpcAiData.h"
#include "game/ai/npc/NpcHolds.h"
#include "game/ai/npc/NpcMath.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfmNpc.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

using namespace npc;

namespace {

// A single hook shared by all AI aircraft. UpdateLogic calls it with the aircraft and the step
// number just before each step's work, and null switches it off.
COrv7ObjAircraftNpc2::StepTrace g_pfnTrace = nullptr;

// The bank within which the level hold also levels the nose.
constexpr float kLevelBank = 0.52359879f;

// Approaches the target by at most rate x dt, landing on it when nearer; kept in -pi..pi.
void Smooth(float* a, float dt) {
  if (a[1] != a[0]) {
    const float fStep = a[2] * dt;
    const float fDiff = a[0] - a[1];
    a[1] = std::fabs(fDiff) < fStep ? a[0] : a[1] + (fDiff > 0.0f ? fStep : -fStep);
  }
  a[1] = Clamp(a[1], -kPi, kPi);
}

// Turns the rows about an axis through the angle (row-vector convention: rows x R).
void TurnRows(zylib::Matrix34* m, const zylib::Vector4& axis, float fAngle) {
  zylib::Matrix34 r;
  r.SetAxisAngle({axis.x, axis.y, axis.z, fAngle});
  zylib::Matrix34 out;
  out.Multiply(r, *m);
  *m = out;
}

}  // namespace

void COrv7ObjAircraftNpc2::SetStepTrace(StepTrace pfn) { g_pfnTrace = pfn; }

// Ages all three state levels, but PreUpdate reaches only the main state and the sub-state, and
// only on request. UpdateLogic calls this before ApplyTransitions, so a state entered there misses
// this frame's ageing.
void COrv7ObjAircraftNpc2::AgeStates(float fDelta, bool bPreUpdate) {
  if (m_pCurrentState) {
    m_pCurrentState->AddElapsed(fDelta);
    if (bPreUpdate) m_pCurrentState->PreUpdate();
  }
  if (m_pSubState) {
    m_pSubState->AddElapsed(fDelta);
    if (bPreUpdate) m_pSubState->PreUpdate();
  }
  if (m_pCommandState) m_pCommandState->AddElapsed(fDelta);
}

// Only the deepest state present is updated: a command state silences the sub-state, and a
// sub-state silences the main state.
void COrv7ObjAircraftNpc2::RunTopState() {
  if (m_pCommandState) m_pCommandState->Update();
  else if (m_pSubState) m_pSubState->Update();
  else if (m_pCurrentState) m_pCurrentState->Update();
}

void COrv7ObjAircraftNpc2::HoldLevel() {
  COrv7FlightEngineNpc* e = m_pFlightEngine;
  if (!e) return;
  // Only axes nothing else asked for this frame. Wings first: pulling the nose up in a steep bank
  // would turn rather than level.
  if (e->m_rollInput == 0.0f && e->m_rollTurnGain == 0.0f) SetBankHold(*e, 1.0f, 0.0f);
  // The limit is 30 degrees. At 40 degrees of bank only the wings are levelled, and the nose
  // follows on a later frame once the bank has dropped below it.
  if (e->m_pitchInput == 0.0f && e->m_pitchTurnGain == 0.0f &&
      std::fabs(BankOf(e->m_pose.m_mtxRotation)) < kLevelBank)
    SetPitchHold(*e, 1.0f, 0.0f);
}

void COrv7ObjAircraftNpc2::EaseControlLevels() {
  const COrv7FlightEngineNpc* e = m_pFlightEngine;
  if (!e) return;
  // Each call keeps three quarters of the old level, so the easing goes by frames and not by time:
  // a full input from rest gives 0.25, 0.4375, 0.578. A pitch rate of about 0.1745 already counts
  // as full, and a negative one counts as zero.
  m_fPitchRateLevel = 0.75f * m_fPitchRateLevel + 0.25f * Clamp(e->m_pitchRate * 5.729578f, 0.0f, 1.0f);
  m_fAcceleratorLevel = 0.75f * m_fAcceleratorLevel + 0.25f * e->m_throttleInput;
}

// Requests a sweep along this frame's move, from the current to the next position, so it has to
// come after the motion step has set m_next. An aircraft in play returns early and leaves
// m_pCrashSegment as it was.
void COrv7ObjAircraftNpc2::RequestCrashSegment(bool bInPlay) {
  if (bInPlay) return;
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  m_pCrashSegment = pManager ? pManager->RequestSegment(m_current.m_vPosition, m_next.m_vPosition, m_model.m_fRadius, 2,
                                                        m_nObjId, false)
                             : nullptr;
}

#define ORV_NPC_STEP(n) \
  if (g_pfnTrace) g_pfnTrace(*this, n)

// One frame in fixed order: timers, then decisions, then the state that acts on them, then motion,
// then whatever reads the new position. Later steps rely on earlier results, so moving one changes
// which frame's data it sees.
void COrv7ObjAircraftNpc2::UpdateLogic(float fDelta, int32_t /*nWord*/) {
  // Read once for the whole frame, so the steps here agree on it even if the aircraft dies partway
  // through. UpdateFlightMotion asks again for itself.
  const bool bInPlay = m_life.IsAlive();
  // 1.
  ORV_NPC_STEP(1);
  ReadUnitOrder();
  const bool bGear = m_order.uKind == 2 && (m_order.uAction == 5 || m_order.uAction == 6);
  m_nModeValue = bGear ? 4 : 0;
  UpdateLandingGear(bGear);
  // 2.
  ORV_NPC_STEP(2);
  if (m_pCurrentState != &m_stateMove && m_pCurrentState != &m_stateMoveWithObj && m_pCurrentState != &m_stateAttackBack)
    HoldSpeed(1.0f, GetCruiseSpeed());
  // 3.
  ORV_NPC_STEP(3);
  if (bInPlay) m_imbalance.Update(fDelta);
  // 4, 5.
  ORV_NPC_STEP(4);
  m_fReRollTimer += fDelta;
  // New rates are drawn before Smooth runs, so they apply in the same frame. They centre on 45
  // degrees per second for bank and 180 for pitch, each varied by 9 degrees times the random
  // value.
  if (m_fReRollTimer > 5.0f) {
    m_afBank[2] = kPi / 4.0f + RandomSigned() * (kPi / 20.0f);
    m_afPitch[2] = kPi + RandomSigned() * (kPi / 20.0f);
    m_fReRollTimer = 0.0f;
  }
  ORV_NPC_STEP(5);
  Smooth(m_afBank, fDelta);
  Smooth(m_afPitch, fDelta);
  // 6, 7.
  ORV_NPC_STEP(6);
  RequestForwardProbe();
  ORV_NPC_STEP(7);
  // The cooldown may end slightly below zero (0.01 minus 0.016 gives -0.006) and then stays there,
  // so readers should test for "not above zero" and not for equality.
  if (m_fCountermeasureCooldown > 0.0f) m_fCountermeasureCooldown -= fDelta;
  // 8.
  ORV_NPC_STEP(8);
  m_fFrameStep = fDelta;
  m_fAiTime += fDelta;
  AgeStates(fDelta, false);
  // 9.
  ORV_NPC_STEP(9);
  // Stepped ahead of the followers, which move in step 19, so the wobble they lay on their curves
  // is this frame's.
  if (IsAnyFollowerActive()) m_virtualNpc.Update(fDelta);
  // 10.
  ORV_NPC_STEP(10);
  m_fireControl.UpdateTimers(fDelta);
  m_fireControl.FirePending();
  // 11, 12.
  ORV_NPC_STEP(11);
  RunFlagCommands();
  ORV_NPC_STEP(12);
  if (m_pDfm) m_pDfm->Step(fDelta);
  // 13.
  ORV_NPC_STEP(13);
  UpdateTargeting(fDelta);
  // The order is read a second time, after targeting, so that the selection below works on a fresh
  // one. The selectors run before ApplyTransitions, and the two flags after it are computed once
  // the transitions are done.
  ReadUnitOrder();
  SelectAvoidance();
  SelectMainMode();
  SelectAttack();
  SelectEvasion();
  ApplyTransitions(fDelta);
  m_bFarFromMoveTarget = IsAwayFromFollowPoint();
  m_bDfmOpponent = IsHeldInDogfight();
  // 14.
  ORV_NPC_STEP(14);
  // A finite manoeuvre suspends the states altogether. Otherwise the deepest state flies, and the
  // level hold steps in only for a living aircraft that has no state at any level.
  if (!m_maneuver.IsPlayingFinite()) {
    if (m_pCurrentState || m_pSubState || m_pCommandState) {
      RunTopState();
    } else if (bInPlay) {
      HoldLevel();
    }
  }
  // 15, 16.
  ORV_NPC_STEP(15);
  if (bInPlay) UpdateCountermeasures();
  ORV_NPC_STEP(16);
  m_fireControl.UpdateFiring(fDelta);
  UpdatePursuedSpeed();
  // 17.
  ORV_NPC_STEP(17);
  // Placed after the states and UpdatePursuedSpeed, so this is the last speed request made here
  // before the engine steps in step 19.
  if (m_imbalance.m_fLevel != 0.0f && bInPlay) HoldSpeed(m_imbalance.m_fLevel, m_imbalance.GetSpeedFactor());
  // 18.
  ORV_NPC_STEP(18);
  EaseControlLevels();
  // 19.
  ORV_NPC_STEP(19);
  // Any of the hold bits stops the motion, whereas the pose effects in step 20 need all of theirs.
  // Zeroing the levels after they were eased makes them build up from nothing once movement
  // resumes.
  if ((m_attribute.m_uControl & kControlHoldMovement) != 0) {
    m_fPitchRateLevel = m_fAcceleratorLevel = 0.0f;
  } else {
    UpdateFlightMotion(fDelta);
    if (bInPlay && !IsFlatTurning() && !(m_pDfm && (m_pDfm->m_uFlags & kDfmNoAoa))) m_aoa.UpdateFromMotion(fDelta);
  }
  // 20.
  ORV_NPC_STEP(20);
  if (bInPlay && !IsFlatTurning() && (m_attribute.m_uControl & kControlPoseEffects) == kControlPoseEffects)
    ApplyPoseEffects();
  // 21.
  ORV_NPC_STEP(21);
  // UpdateFlightMotion has already tested the crash flag this frame, so a flag raised here takes
  // effect there from the next frame on.
  if (GetCrashMotionRecord().nCrashFlag == 0 && !bInPlay) StartCrashMotion();
  // 22.
  ORV_NPC_STEP(22);
  const zylib::Vector4& p = m_next.m_vPosition;
  // The query starts far above the aircraft's next position, not at it: at a height of 500 it
  // starts from 10499.
  m_fGroundHeight = GetGroundHeight({p.x, p.y + 9999.0f, p.z, 1.0f});
  // 23.
  ORV_NPC_STEP(23);
  RequestCrashSegment(bInPlay);
  // 24, 25.
  ORV_NPC_STEP(24);
  UpdateDamageModel();
  ORV_NPC_STEP(25);
  UpdateActionTimers(fDelta);
}

#undef ORV_NPC_STEP

// Picks one source for the next pose, in falling priority: crash motion, forced dogfight pose,
// finite manoeuvre, relative path, Bezier, flight engine. Playback and both followers are stepped
// before any early return, so they keep advancing while a higher source wins.
void COrv7ObjAircraftNpc2::UpdateFlightMotion(float fDelta) {
  COrv7FlightEngineNpc* e = m_pFlightEngine;
  const bool bInPlay = m_life.IsAlive();
  // 1.
  const bool bPlayback = m_maneuver.IsPlaying();
  zylib::Matrix34 playRotation;
  zylib::Vector4 playPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  if (bPlayback) {
    m_maneuver.Update(fDelta);
    playRotation = m_maneuver.m_mtxRotation;
    playPosition = m_maneuver.m_vPosition;
  }
  // 2.
  if (e && !m_bEngineSeeded) {
    e->m_pose.m_mtxRotation = m_current.m_mtxRotation;
    e->m_pose.m_vPosition = m_current.m_vPosition;
    m_bEngineSeeded = true;
  }
  // 3.
  const bool bRelative = m_relativePath.Step(fDelta);
  const bool bBezier = m_bezier.Step(fDelta);
  const bool bCrash = GetCrashMotionRecord().nCrashFlag != 0;
  // The crash motion drives a wreck: the dying aircraft's step (PostMoveCheck) has moved it.
  if (bCrash) return;
  // 4. The DFM component's forced pose beats every other source.
  if (m_pDfm && (m_pDfm->m_uFlags & kDfmForcedPose) != 0) {
    m_vPosePosition = m_pDfm->m_vPosition;
    m_vPoseAngles = m_pDfm->m_vRotation;
    COrv7ObjAircraftNpc2::SetNextPosition(m_pDfm->m_vPosition);
    COrv7ObjAircraftNpc2::Rotate(m_pDfm->m_vRotation, true);
    m_bEngineSeeded = true;
    return;
  }
  // 5.
  const bool bFinite = bPlayback && m_maneuver.IsPlayingFinite();
  // The engine also steps on frames when a follower leads, and the follower's pose then replaces
  // its result.
  if (e && !bFinite && bInPlay && !bCrash) e->Update(fDelta);
  // 6.
  if (bFinite) {
    m_vPosePosition = playPosition;
    m_vPoseAngles = {PitchOf(playRotation), HeadingOf(playRotation), BankOf(playRotation), 0.0f};
    COrv7ObjAircraft::SetNextPosition(playPosition);
    COrv7ObjAircraftNpc2::SetNextMatrix(playRotation);
    return;
  }
  // 7, 8.
  if (bRelative || bBezier) {
    const SNpcFollowerPose& pose = bRelative ? m_relativePath.GetPose() : m_bezier.GetPose();
    m_vPosePosition = pose.vPosition;
    m_vPoseAngles = {pose.angles.pitch, pose.angles.yaw, pose.angles.roll, 0.0f};
    zylib::Matrix34 m;
    zylib::MatrixRotationYXZ(&m, pose.angles);
    // The engine takes the follower's pose too, so it flies on from where the follower ends.
    COrv7ObjAircraftNpc2::SetNextPosition(pose.vPosition);
    COrv7ObjAircraftNpc2::SetNextMatrix(m);
    SetMoveSpeed(pose.fSpeed);
    return;
  }
  // 9.
  if (!bCrash && e) {
    const zylib::Matrix34& m = e->m_pose.m_mtxRotation;
    m_vPosePosition = e->m_pose.m_vPosition;
    m_vPoseAngles = {PitchOf(m), HeadingOf(m), BankOf(m), 0.0f};
    COrv7ObjAircraft::SetNextPosition(e->m_pose.m_vPosition);
    COrv7ObjAircraft::SetNextMatrix(m);
  }
}

// Builds the drawn pose afresh from the engine's each frame and only reads the engine, so wobble
// and nose offset never pile up from frame to frame or bend the flight itself.
void COrv7ObjAircraftNpc2::ApplyPoseEffects() {
  COrv7FlightEngineNpc* e = m_pFlightEngine;
  if (!e) return;
  // 1.
  zylib::Matrix34 rot = m_maneuver.IsPlaying() && m_maneuver.IsKind27() ? m_maneuver.m_mtxRotation : e->m_pose.m_mtxRotation;
  zylib::Vector4 pos = e->m_pose.m_vPosition;
  // 2.
  const float fYaw = m_imbalance.GetWobbleA();
  const float fPitch = m_imbalance.GetWobbleB();
  const float fRoll = m_imbalance.GetBalanceAngle();
  if (fYaw != 0.0f || fPitch != 0.0f || fRoll != 0.0f) {
    // The wobble fades as the imbalance level grows: full at level 0, half at 1, none from 2
    // upwards.
    const float a = Clamp(1.0f - m_imbalance.m_fLevel * 0.5f, 0.0f, 1.0f);
    COrv7Actor* pActor = GetActor();
    const float r = pActor ? pActor->GetBoundingRadius(0) : m_model.m_fRadius;
    // About the vertical axis, the point one radius behind kept in place.
    zylib::Vector4 behind = {pos.x - rot.row[2].x * r, pos.y - rot.row[2].y * r, pos.z - rot.row[2].z * r, 1.0f};
    TurnRows(&rot, {0.0f, 1.0f, 0.0f, 0.0f}, fYaw * a);
    pos = {behind.x + rot.row[2].x * r, behind.y + rot.row[2].y * r, behind.z + rot.row[2].z * r, 1.0f};
    // About the side axis, the point one radius ahead kept in place.
    zylib::Vector4 ahead = {pos.x + rot.row[2].x * r, pos.y + rot.row[2].y * r, pos.z + rot.row[2].z * r, 1.0f};
    TurnRows(&rot, rot.row[0], -fPitch * a);
    pos = {ahead.x - rot.row[2].x * r, ahead.y - rot.row[2].y * r, ahead.z - rot.row[2].z * r, 1.0f};
    TurnRows(&rot, rot.row[2], fRoll * a);
    if (m_imbalance.TryTrigger()) m_effect.PlayEventPointEffect(79);
  }
  // 3.
  m_mtxPoseOffset.SetIdentity();
  if (m_nAoaPoseOn) {
    // Turning load of either sign eats into the offset: 0.5 of pitch load with -0.2 of turn load
    // leaves 0.3, while 0.6 of turn load leaves none. The result is capped at 45 degrees.
    float d = m_aoa.m_fPitchLoad - std::fabs(m_aoa.m_fTurnLoad);
    if (d >= 0.0f) {
      d = std::fmin(d, 0.7853982f);
      if (d != 0.0f) {
        TurnRows(&m_mtxPoseOffset, {1.0f, 0.0f, 0.0f, 0.0f}, -d);
        zylib::Matrix34 out;
        // With the multiplication order TurnRows uses, the offset acts before the aircraft's
        // rotation, so it tilts about the aircraft's own side axis and not the world's.
        out.Multiply(rot, m_mtxPoseOffset);
        rot = out;
      }
    }
  }
  COrv7ObjAircraft::SetNextPosition(pos);
  COrv7ObjAircraft::SetNextMatrix(rot);
}

bool COrv7ObjAircraftNpc2::IsPlayerTarget() const {
  if (!COrv7PlayMode::IsMissionRules()) return false;
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  return pPlayer && pPlayer->GetTarget() == this;
}

// First half of a pair: the segment asked for here is read by FetchForwardProbe. Only the player's
// current target under mission rules makes the request. An early return leaves the previous
// pointer in place.
void COrv7ObjAircraftNpc2::RequestForwardProbe() {
  if (!IsPlayerTarget()) return;
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (!pManager) return;
  const zylib::Vector4 dir = NormalizeGuarded(m_vVelocity);
  const zylib::Vector4& p = GetPosition();
  m_pForwardProbe = pManager->RequestSegment(p, {p.x + dir.x * 1500.0f, p.y + dir.y * 1500.0f, p.z + dir.z * 1500.0f, 1.0f},
                                             1.0f, 16, m_nSerial, false);
}

void COrv7ObjAircraftNpc2::FetchForwardProbe() {
  // Cleared first, so a call with no pending probe reports no hit. The stored point and normal
  // keep their old values then, so they mean something only while m_nProbeHit is 1.
  m_nProbeHit = 0;
  if (!m_pForwardProbe) return;
  if (COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance()) pManager->FetchResult(m_pForwardProbe);
  if (m_pForwardProbe->HasHit()) {
    const zylib::Vector4& h = m_pForwardProbe->m_vHitPosition;
    const zylib::Vector4& n = m_pForwardProbe->m_vHitNormal;
    m_vProbeHit = {h.x, h.y, h.z, 1.0f};
    m_vProbeNormal = {n.x, n.y, n.z, 0.0f};
    m_nProbeHit = 1;
  }
  m_pForwardProbe = nullptr;
}

// The two behaviour bits remember which way the model was last set, so meshes and animation are
// touched only on a change. With neither bit set, the first call acts in either direction. The
// bits change even when there is no actor.
void COrv7ObjAircraftNpc2::UpdateLandingGear(bool bDown) {
  COrv7Actor* pActor = GetActor();
  if (bDown) {
    if ((m_uBehaviour & kBehaveGearDown) == 0) {
      if (pActor) {
        for (int32_t g : {279, 34, 33}) pActor->SetMeshGroupState(g, 1, -1);
        pActor->SetMeshGroupState(32, 0, -1);
        pActor->SetPartAnimFrame(34, 100.0f, 0);
        pActor->SetPartAnimFrame(34, 100.0f, 10);
      }
      m_uBehaviour = (m_uBehaviour | kBehaveGearDown) & ~kBehaveGearUp;
    }
    return;
  }
  if ((m_uBehaviour & kBehaveGearUp) != 0) return;
  if (pActor) {
    for (int32_t g : {279, 34, 33}) pActor->SetMeshGroupState(g, 0, -1);
    pActor->SetMeshGroupState(32, 1, -1);
    pActor->SetPartAnimFrame(34, 0.0f, 0);
    pActor->SetPartAnimFrame(34, 0.0f, 10);
  }
  m_uBehaviour = (m_uBehaviour | kBehaveGearUp) & ~kBehaveGearDown;
}

void COrv7ObjAircraftNpc2::UpdateDamageModel() {
  COrv7Actor* pActor = GetActor();
  if (!pActor) return;
  const float fDamage = m_life.GetDamagePercent();
  const SNpcAircraftData* pData = GetAircraftData();
  const bool bSpecial = pData && pData->uKind == 14;
  // Kind 14 waits until 99 percent and skips the mesh switches, but passes through the same
  // stages.
  if (m_nDamageStage == 0 && fDamage >= (bSpecial ? 99.0f : 50.0f)) {
    OnCreateCompleted();
    if (!bSpecial) pActor->SetMeshStateByMask(8u, 0, 0, -1);
    m_nDamageStage = 1;
  }
  // Not an else: damage that jumps from 0 to 100 percent passes stage 1 and reaches 6 in a single
  // call. Nothing in this method leaves stage 6, so the effect is not repeated.
  if (m_nDamageStage >= 1 && m_nDamageStage <= 5 && fDamage >= 100.0f) {
    if (!bSpecial) {
      pActor->SetMeshStateByMask(8u, 0, 1, -1);
      for (int32_t g : {253, 276, 300}) pActor->SetMeshGroupState(g, 0, -1);
    }
    // A kill's destroy step has started the destruction effect already (unless its life flags
    // held it back): one explosion a kill, not a second one the frame after.
    const bool bDestroyPlayed = m_life.IsDead() && (m_life.m_uFlags & 0x900016u) == 0;
    if (!bDestroyPlayed) m_effect.PlayDeathEffect(1.0f);
    m_nDamageStage = 6;
  }
}

void COrv7ObjAircraftNpc2::ForceDamageStage() {
  // Stage 5 bypasses the half-damage step but is still within the range that full damage moves on
  // to 6. Coming from 6, it lets the final step run again.
  m_nDamageStage = 5;
  m_life.ResetParts();
}

void COrv7ObjAircraftNpc2::ArmShotTimer() { m_fireControl.Arm(); }

}  // namespace ORV
