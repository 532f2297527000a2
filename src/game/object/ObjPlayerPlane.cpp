// The player plane: construction, reset, the player operations, the frame's update with the
// airframe sweep, the movement step with the collision response and the ground check.
#include "game/object/ObjPlayerPlane.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/arms/ObjEquipment.h"
#include "game/camera/CameraSlowMotion.h"
#include "engine/model/Actor.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/arms/ObjEquipmentBullet.h"
#include "game/object/info/AircraftInformation.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "save/Property.h"
#include "save/SettingParamList.h"

namespace ORV {

namespace {

using zylib::Vector4;

constexpr float kTiny = zylib::kTinyThreshold;

// The fourth component is not tested, so a vector with a bad w still counts as finite.
bool IsFinite3(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Local offset v through a rotation, plus a position.
Vector4 Placed(const zylib::CZyLocator& pose, const Vector4& v) {
  // Each row of the rotation is one of the pose's own axes in world space: v.x runs along row 0,
  // v.y along row 1, v.z along row 2. With an identity rotation, p = (10, 5, 0) and v = (1, 0, 2)
  // give (11, 5, 2).
  const zylib::Matrix34& m = pose.m_mtxRotation;
  const Vector4& p = pose.m_vPosition;
  return {p.x + v.x * m.row[0].x + v.y * m.row[1].x + v.z * m.row[2].x,
          p.y + v.x * m.row[0].y + v.y * m.row[1].y + v.z * m.row[2].y,
          p.z + v.x * m.row[0].z + v.y * m.row[1].z + v.z * m.row[2].z, 1.0f};
}

Vector4 Half(const Vector4& a, const Vector4& b) {
  return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f};
}

// A null object or an object without an actor answers false, so UpdateMovement can pass a handle's
// result straight in.
bool ObjectIsDisplayMode2(const COrv7ObjBase* pObj) {
  const COrv7Actor* pActor = pObj ? pObj->GetActor() : nullptr;
  return pActor && pActor->GetDisplayMode() == 2;
}

}  // namespace

COrv7ObjPlayerPlane::COrv7ObjPlayerPlane() {
  m_nKind = kObjKindPlayerPlane;
  m_nPlayerType = kPlayerTypePlane;
  m_dfm.Bind(this);
  m_pFlightEngine = &m_engine;
  m_engine.SetOwner(this);
  // The test must come before the next line, which overwrites the scheme with 2 and would make the
  // comparison meaningless.
  if (m_nControlScheme != 3) m_engine.m_standardControl = true;
  m_nControlScheme = 2;
  m_autoControl.Bind(this);
}

COrv7ObjPlayerPlane::~COrv7ObjPlayerPlane() = default;

// The source depends on who moves the plane: a running crash motion comes first, then the DFM's
// desired speed while chase bit 0x2 is set, then the engine. SetMoveSpeed writes the engine's
// speed alone, so during the first two a written value is not what is read back. FlightStep relies
// on this to copy the driving speed into the engine.
float COrv7ObjPlayerPlane::GetMoveSpeed() {
  if (IsCrashMotionRunning()) return GetCrashMotionSpeed();
  return (m_dfm.m_uFlags & 0x2u) ? m_dfm.m_fDesiredSpeed : m_engine.m_speed;
}

void COrv7ObjPlayerPlane::SetMoveSpeed(float fValue) { m_engine.SetSpeed(fValue); }

// Reads the engine's current pose, not the object's m_current. Code that needs the object's own
// angles calls the base version explicitly, as GroundCheck does.
zylib::Vector4* COrv7ObjPlayerPlane::GetRotationAngles(zylib::Vector4* pOut) {
  const zylib::Vector4* r = m_engine.m_poseCurrent.m_mtxRotation.row;
  const auto tiny = [](float a, float b) { return std::fabs(a) < kTiny && std::fabs(b) < kTiny; };
  // Angles are in radians and nose up is negative: a forward axis with y = 0.5 gives about -0.524.
  // The clamp keeps a rounding result such as 1.0000001 from turning asin into NaN.
  pOut->x = -std::asin(std::clamp(r[2].y, -1.0f, 1.0f));
  // With the nose straight up or down, x and z are both close to zero and their quotient is noise,
  // so the yaw is fixed at 0. The roll below has the same guard.
  pOut->y = tiny(r[2].x, r[2].z) ? 0.0f : std::atan2(r[2].x, r[2].z);
  pOut->z = tiny(r[0].y, r[1].y) ? 0.0f : std::atan2(r[0].y, r[1].y);
  pOut->w = 0.0f;
  return pOut;
}

bool COrv7ObjPlayerPlane::IsInDfm() { return m_dfm.m_asm.IsRunActive(); }

int32_t COrv7ObjPlayerPlane::GetDfmValueA() { return IsInDfm() ? m_dfm.m_asm.m_tube.m_nPathProperty : 0; }

float COrv7ObjPlayerPlane::GetAttributeRate() { return m_engine.m_params.stealth * 0.02f; }

// Lighter than Reset: it calls the root base version instead of the player's, and does not itself
// touch the gear, DFM, focus or auto control state. Clearing the request word also drops
// kReqFrameRun, which makes PlaceAt probe the ground height again.
void COrv7ObjPlayerPlane::Restart() {
  COrv7ObjBase::Restart();
  m_uRequest = 0;
  m_engine.Reset();
  m_engine.ApplyMaxHp();
  m_engine.ClearStallAltitudeOverride();
}

void COrv7ObjPlayerPlane::Reset() {
  COrv7ObjPlayer::Reset();
  ResetCrashMotion();
  m_engine.Reset();
  // Follows the engine reset here and in Restart; keep the pair in this order so that the maximum
  // is applied to the freshly reset engine.
  m_engine.ApplyMaxHp();
  m_engine.ClearStallAltitudeOverride();
  m_engine.m_idleInputTime = 0.0f;
  m_dfm.Reset();
  m_pHit = nullptr;
  // Only the pointers are dropped. The requests come from the intersect manager, and this class
  // does not free them.
  for (COrv7IntersectRequest*& p : m_apSweep) p = nullptr;
  m_fGearTime = 0.0f;
  m_nGearState = kGearUp;
  m_autoControl.Reset();
  m_uRequest = 0;
  m_bPositionHold = 0;
  m_fBaseRange = 1000.0f;
  m_nBaseMode = 2;
  m_engine.CapturePoses(m_next, m_startLocator);
  m_stagger.Reset();
  // This line and the four after it put the focus in the same state as StopTargetFocus; a field
  // added to the focus belongs in both places.
  m_nFocusState = 0;
  m_fFocusState3Time = 0.0f;
  m_fFocusDyingTime = 0.0f;
  m_focus = COrv7ObjHandle();
  m_vFocusPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  // A stored setting of 0 means standard control is on. Scheme 3 ignores the call and keeps its
  // own control mode.
  SetStandardControl(GetCurrentSettingParamList().GetValue(kSettingStandardControl) == 0);
  m_vSlowAnchorPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  m_vSlowAnchorVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  // A negative time means no slow-motion anchor has been taken; Update tests for it to capture a
  // new one.
  m_fSlowTime = -1.0f;
  m_attackTimer.Stop();
  m_attackTimer.Restart(0);
  m_attackCounter.Reset();
  m_nAttackActive = 0;
}

void COrv7ObjPlayerPlane::BindComponents() {
  COrv7ObjPlayer::BindComponents();
  const int32_t nClass = AircraftCategory();
  // Categories other than 0, 1, 2 and 5 keep this 0 and get neither role.
  uint32_t uRole = 0;
  if (nClass == 0) uRole = kRoleDfm;
  else if (nClass == 1) uRole = kRoleDfm | kRoleAsm;
  else if (nClass == 2 || nClass == 5) uRole = kRoleAsm;
  // Both bits are cleared before the new ones go in, so binding again with another aircraft leaves
  // no role from the previous one. The other bits of the word survive.
  m_uRoleWord = (m_uRoleWord & ~(kRoleDfm | kRoleAsm)) | uRole;
  m_stagger.Initialize(&m_engine.m_params);
}

int32_t COrv7ObjPlayerPlane::AircraftCategory() const {
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  // Without the aircraft table the plane counts as category 0, which BindComponents gives the DFM
  // role.
  return pInfo ? pInfo->GetParam(static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()), 0) : 0;
}

// The argument decides only whether the hold bit is cleared. The engine's control mode is read
// again from the setting either way, and m_nControlScheme stays as it was.
void COrv7ObjPlayerPlane::ClearControlHold(bool bOn) {
  if (bOn) m_uState &= ~kControlHold;
  m_engine.m_standardControl = GetCurrentSettingParamList().GetValue(kSettingStandardControl) == 0;
}

void COrv7ObjPlayerPlane::SetStandardControl(bool bOn) {
  // Scheme 3 is sticky: neither the scheme nor the engine's flag can be changed through here while
  // it is set.
  if (m_nControlScheme == 3) return;
  m_engine.m_standardControl = bOn;
  m_nControlScheme = bOn ? 2 : 1;
}

void COrv7ObjPlayerPlane::GetForwardAxis(zylib::Vector4* pOut) {
  const zylib::Vector4& f = m_current.m_mtxRotation.row[2];
  *pOut = {f.x, f.y, f.z, 0.0f};
}

void COrv7ObjPlayerPlane::GetAimLocator(zylib::CZyLocator* pOut, int32_t nLauncher, int32_t /*nMode*/) {
  // Without a gun, or with a gun that has no launcher, the aim starts from the plane's own pose,
  // so the caller still gets a usable locator.
  const ::COrv7ObjEquipment* pGun = m_weapons.m_pGun;
  if (!pGun || pGun->GetLauncherCount() <= 0) {
    pOut->Assign(m_current);
    return;
  }
  zylib::Matrix44 launcher;
  pGun->GetLauncherMatrix(&launcher, nLauncher, 0);
  zylib::MatrixDecompose(launcher, &pOut->m_mtxRotation, &pOut->m_vPosition);
  pOut->m_vPosition.w = 1.0f;
  if (m_dfm.m_asm.m_uFlags & 0x60u) {
    // Turned about the launcher's side axis by the air-strike hold angle.
    zylib::Matrix34 turn;
    // The factor turns degrees into radians; a hold value of 90 becomes about 1.5708.
    turn.SetRotationX(m_dfm.m_asm.m_fHoldValue * 0.017453292f);
    // A copy is needed because the product is written into the same matrix that supplies the left
    // operand.
    const zylib::Matrix34 m = pOut->m_mtxRotation;
    pOut->m_mtxRotation.Multiply(m, turn);
  }
}

bool COrv7ObjPlayerPlane::IsGunFiring() { return IsEquipmentGunFiring(m_weapons.m_pGun); }

void COrv7ObjPlayerPlane::SetGearDown(bool bOn) {
  // Flags 1 and 2 are kept opposite to each other. This moves the animation flags and the engine's
  // lever, while m_nGearState and the gear time belong to SetGearSequence and StepGearSequence.
  m_partAnimation.SetFlag(1, bOn);
  m_partAnimation.SetFlag(2, !bOn);
  m_engine.SetGearLever(bOn, false);
}

void COrv7ObjPlayerPlane::FillStatsRecord(void* pOut) {
  if (!pOut) return;
  StatsRecord r;
  // The caller's block is read first so that the two reserved bytes go back unchanged. pOut must
  // cover the full 24 bytes but needs no particular alignment, as it is only accessed through
  // memcpy.
  std::memcpy(&r, pOut, sizeof(r));
  r.uMaxHp = static_cast<uint8_t>(static_cast<int32_t>(m_life.m_fMaxHp));
  r.uAttributeRate = static_cast<uint8_t>(static_cast<int32_t>(GetAttributeRate()));
  // The record's order differs from the engine's: statistics 1, 3, 2, then miscExtra, then
  // statistic 0. Readers depend on these positions, so do not sort them.
  r.auValues[0] = m_engine.m_statistics[1];
  r.auValues[1] = m_engine.m_statistics[3];
  r.auValues[2] = m_engine.m_statistics[2];
  r.auValues[3] = m_engine.m_params.miscExtra;
  r.auValues[4] = m_engine.m_statistics[0];
  std::memcpy(pOut, &r, sizeof(r));
}

void COrv7ObjPlayerPlane::SetLevelForced(bool bOn) {
  if (bOn) m_engine.m_flags |= COrv6FlightEnginePlayer::kLevelForced;
  else m_engine.m_flags &= ~COrv6FlightEnginePlayer::kLevelForced;
}

bool COrv7ObjPlayerPlane::CanStartDfm() {
  const uint32_t u = m_dfm.m_uFlags;
  if (u & (0x01u | 0x20u | 0x40u | 0x8000000u)) return false;
  // A chase in progress refuses only while its time is exactly 0; at 0.016 the answer is true
  // again. UpdateLogic uses the result to choose between selecting and idling the lock-on, and the
  // focus code to permit target cycling.
  return !((u & 0x2u) && m_dfm.ChaseTime() == 0.0f);
}

// Resets less than the name suggests: only the travel direction is turned to the owner's nose.
// Speed, inputs and pose stay, and without an owner nothing happens.
void COrv7ObjPlayerPlane::ResetFlightEngine() {
  if (COrv7ObjBase* pOwner = m_engine.GetOwner()) {
    const zylib::Vector4& f = pOwner->m_current.m_mtxRotation.row[2];
    m_engine.m_travelDir = {f.x, f.y, f.z, 0.0f};
  }
}

void COrv7ObjPlayerPlane::LockInput(bool a, bool b, bool c) {
  // Levelling and auto control start for the first argument alone; the base class receives all
  // three arguments in either case.
  if (a) {
    SetLevelForced(true);
    m_autoControl.Start();
  }
  COrv7ObjPlayer::LockInput(a, b, c);
}

void COrv7ObjPlayerPlane::UnlockInput(bool a, bool b, bool c) {
  // Only the hit state depends on an argument. Forced levelling and auto control end on any
  // unlock, even one that does not pass a = true.
  if (!c) m_engine.ClearHitState();
  SetLevelForced(false);
  m_autoControl.Stop();
  COrv7ObjPlayer::UnlockInput(a, b, c);
}

void COrv7ObjPlayerPlane::CommitStartTransform() {
  COrv7ObjPlayer::CommitStartTransform();
  // The engine flies on from the start pose.
  m_engine.m_pose.Assign(m_next);
  m_engine.CapturePoses(m_next, m_startLocator);
  m_dfm.CommitPose();
  // A running recording takes the block D of the start pose, changed or not.
  m_bReplayBlockRecorded = false;
  CaptureReplayBlock();
}

void COrv7ObjPlayerPlane::SetGearSequence(bool bDown, bool bImmediate) {
  if (bDown) {
    if (bImmediate) {
      m_nGearState = kGearDown;
      m_fGearTime = m_partAnimation.m_fLength;
    } else {
      // The gear time is left alone, so StepGearSequence continues from wherever the gear stands.
      // Reversing half-way through a retraction extends from that point without a jump.
      m_nGearState = kGearExtending;
    }
  } else if (bImmediate) {
    // The engine gets ratio 0 at once; otherwise it would keep the old one until UpdateLogic next
    // derives it from the gear time.
    SetEngineValue(0.0f);
    m_fGearTime = 0.0f;
    m_nGearState = kGearUp;
  } else {
    m_nGearState = kGearRetracting;
  }
}

void COrv7ObjPlayerPlane::PlaceAt(float x, float y, float z, float fHeading) {
  m_next.m_vPosition = {x, y + 2.5f, z, 1.0f};
  Rotate({0.0f, fHeading, 0.0f, 0.0f}, false);
  // UpdateLogic sets kReqFrameRun at the end of a frame. Before the first one no flight step has
  // measured the height, so it is measured here.
  if (!(m_uRequest & kReqFrameRun)) m_engine.UpdateHeightAboveGround();
  // The engine takes the new pose as its own and heads along it.
  m_engine.m_pose.Assign(m_next);
  const zylib::Vector4& f = m_next.m_mtxRotation.row[2];
  m_engine.m_travelDir = {f.x, f.y, f.z, 0.0f};
  // Current and next must match after the jump, since SweepAirframe tests the path between them
  // and would otherwise sweep from the old place to the new one.
  m_current.Assign(m_next);
  m_engine.CapturePoses(m_next, m_startLocator);
  UpdateTransform(true);
}

// While m_nAttackActive is set and the DFM's flag 0x400 is on, FlightStep takes the angles from
// the counter. It clears m_nAttackActive when the timer started here has stopped.
void COrv7ObjPlayerPlane::StartScriptedAttack(COrv7ObjBase* pTarget, float fDuration) {
  m_attackTimer.Start(fDuration, 1);
  m_attackCounter.BeginLocked(&fDuration, this);
  m_attackCounter.m_bNoStop = 1;
  m_attackCounter.SetTargetOverride(pTarget);
  m_nAttackActive = 1;
}

void COrv7ObjPlayerPlane::OnCrash() {
  // m_pHit is set only inside UpdateMovement and cleared before that returns, so a call from
  // anywhere else takes the second branch.
  if (m_pHit) {
    m_effect.PlayGroundHitEffect(m_pHit->nSurfaceKind, m_pHit->object.Get());
  } else {
    // The effect component's crash step (the kept effect ends, effect 3 starts), then the crash
    // effect of the object's own surface kind.
    m_effect.PlaySinkEffect();
    m_effect.PlayGroundHitEffect(m_nSurfaceKind, nullptr);
  }
  Deactivate();
}

void COrv7ObjPlayerPlane::ApplyPose(const zylib::Vector4& position, const zylib::Vector4& angles) {
  const bool bChase = (m_dfm.m_uFlags & 0x2u) != 0;
  // Outside a chase the roll passed in is discarded, so auto control and scripted poses arrive
  // with roll 0.
  Rotate({angles.x, angles.y, bChase ? angles.z : 0.0f, 0.0f}, true);
  SetNextPosition(position);
  // In standard control the engine flies from its own pose. Without this copy it would go on from
  // where it was before the override.
  if (m_engine.m_standardControl) {
    m_engine.m_pose.m_mtxRotation = m_next.m_mtxRotation;
    m_engine.m_pose.m_vPosition = m_next.m_vPosition;
  }
}

// The zero written first is the answer for each early return: no actor, a spinning gear, an absent
// attach point or a non-finite matrix.
void COrv7ObjPlayerPlane::GetAttachOffset(int32_t nKey, zylib::Vector4* pOut) const {
  *pOut = {0.0f, 0.0f, 0.0f, 0.0f};
  const COrv7Actor* pActor = GetActor();
  if (!pActor || m_dfm.m_asm.m_gearSpin.IsSpinning()) return;
  zylib::Matrix44* pMatrix = nullptr;
  if (pActor->GetAttachPointMatrix(5, &pMatrix, nKey, -1, 0) != 1 || !pMatrix) return;
  Vector4 p = {pMatrix->row[3].x, pMatrix->row[3].y, pMatrix->row[3].z, 0.0f};
  if (!IsFinite3(p)) return;
  if (nKey == 376) p.y *= 0.8f;
  if (nKey == 375) p.z *= 0.7f;
  // In a chase the offset is the plane's origin. The six point sweeps then share one path and the
  // two cross segments shrink to a point.
  if (m_dfm.m_uFlags & 0x2u) p = {0.0f, 0.0f, 0.0f, 0.0f};
  *pOut = p;
}

// The factor counts only while one of the two switches is on; a factor of 0.25 then turns 0.02 s
// into 0.005 s.
float COrv7ObjPlayerPlane::ScaledDelta(float fDelta) const {
  const float fFactor = CameraSlowMotion::GetFactor();
  if (CameraSlowMotion::IsSecondScaleOn()) return fFactor * fDelta;
  if (CameraSlowMotion::IsTrackOn()) return fFactor * fDelta;
  return fDelta;
}

void COrv7ObjPlayerPlane::Update(float fDelta) {
  if (CameraSlowMotion::IsTrackOn()) {
    // The first frame on the track stores position and velocity as the anchor, and later frames
    // only add time. The sum uses the unscaled fDelta, so the path below runs in real time.
    if (m_fSlowTime < 0.0f) {
      m_vSlowAnchorPosition = m_current.m_vPosition;
      m_vSlowAnchorVelocity = m_vVelocity;
      m_fSlowTime = 0.0f;
    } else {
      m_fSlowTime += fDelta;
    }
  }
  const float dt = ScaledDelta(fDelta);
  COrv7ObjPlayer::Update(dt);
  m_engine.m_crashPrevention.Probe(dt, this);
  SweepAirframe();
  if (CameraSlowMotion::IsTrackOn() && m_fSlowTime >= 0.0f) {
    const Vector4& p = m_vSlowAnchorPosition;
    const Vector4& v = m_vSlowAnchorVelocity;
    // Replaces the simulated position by a straight line from the anchor: y = 100 with velocity
    // -10 after 0.5 s gives 95. It comes after SweepAirframe, whose segments therefore follow the
    // simulated move.
    m_next.m_vPosition = {p.x + v.x * m_fSlowTime, p.y + v.y * m_fSlowTime, p.z + v.z * m_fSlowTime, 1.0f};
    if (m_engine.m_standardControl) m_engine.m_pose.m_vPosition = m_next.m_vPosition;
  }
}

// Only queues the segments; UpdateMovement collects the results, so Update has to run first in a
// frame.
void COrv7ObjPlayerPlane::SweepAirframe() {
  for (COrv7IntersectRequest*& p : m_apSweep) p = nullptr;
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (!pManager) return;
  Vector4 prev[6], cur[6];
  for (int32_t i = 0; i < 6; ++i) {
    Vector4 off;
    GetAttachOffset(372 + i, &off);
    // The same local offset is placed in the old and the new pose, which makes the segment the
    // path of that point. A thin obstacle between two frames is thus still crossed.
    prev[i] = Placed(m_current, off);
    cur[i] = Placed(m_next, off);
    m_apSweep[i] = pManager->RequestSegment(prev[i], cur[i], 0.1f, kSweepFlags, m_nObjId, false);
  }
  // Across the airframe half-way through the move: the wing span (372 to 373) and the length
  // (372 to 374).
  const Vector4 h372 = Half(prev[0], cur[0]);
  m_apSweep[6] = pManager->RequestSegment(h372, Half(prev[1], cur[1]), 0.1f, kSweepFlags, m_nObjId, false);
  m_apSweep[7] = pManager->RequestSegment(h372, Half(prev[2], cur[2]), 0.1f, kSweepFlags, m_nObjId, false);
}

bool COrv7ObjPlayerPlane::FirstSweepHit(FlightCollisionHit* pOut) const {
  // The first segment in this order that hit is reported, not the nearest hit, so changing the
  // order changes which surface and damage a collision yields.
  static constexpr int32_t kOrder[kSweepSegments] = {0, 3, 5, 4, 1, 2, 6, 7};
  const COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (!pManager) return false;
  for (int32_t i : kOrder) {
    COrv7IntersectRequest* r = m_apSweep[i];
    if (!r) continue;
    pManager->FetchResult(r);
    if (!r->HasHit()) continue;
    pOut->object = r->m_hitObject;
    pOut->uFlags = r->m_uCategory | (r->m_hitObject.Get() ? FlightCollisionHit::kObjectHit : 0u);
    pOut->point = r->m_vHitPosition;
    pOut->normal = {r->m_vHitNormal.x, r->m_vHitNormal.y, r->m_vHitNormal.z, 0.0f};
    pOut->second = r->m_vEnd;
    pOut->nSurfaceKind = r->m_nKind;
    return true;
  }
  return false;
}

// Catches a plane that got below the terrain without a sweep hit. It must be more than 5 under:
// with ground at 100, a height of 94 is lifted to 120 while 96 is left alone. A NaN ground height
// means no check.
bool COrv7ObjPlayerPlane::GroundCheck() {
  const float ground = GetGroundHeight(m_next.m_vPosition);
  if (std::isnan(ground)) return false;
  if (!(ground - 5.0f > m_current.m_vPosition.y)) return false;
  m_current.m_vPosition.y = ground + 20.0f;
  Vector4 angles;
  // The explicit base call bypasses this class's override, which would read the engine's pose
  // instead.
  COrv7ObjBase::GetRotationAngles(&angles);
  ApplyPose(m_current.m_vPosition, angles);
  // The plane keeps 30 percent of its speed, for example 60 out of 200.
  SetMoveSpeed(GetMoveSpeed() * 0.3f);
  return true;
}

int32_t COrv7ObjPlayerPlane::UpdateMovement(float fDelta) {
  const float dt = ScaledDelta(fDelta);
  const int32_t nResult = COrv7ObjPlayer::UpdateMovement(dt);
  m_engine.UpdateHeightAboveGround();
  // m_pHit points into the member m_hit, so it is meaningful only until the end of this method.
  m_pHit = FirstSweepHit(&m_hit) ? &m_hit : nullptr;
  float damage = m_engine.ResolveCollision(dt, m_vVelocity, m_pHit);
  m_bDisplayMode2Hit = 0;
  if (m_pHit) {
    // Must run while m_pHit is set, so that OnCrash plays the effect of the surface that was
    // struck.
    if (m_life.IsDead()) OnCrash();
    m_bDisplayMode2Hit = ObjectIsDisplayMode2(m_pHit->object.Get()) ? 1 : 0;
  }
  // GroundCheck has side effects on pose and speed, and the short circuit runs it only when the
  // collision itself cost nothing.
  if (std::fabs(damage) < kTiny && GroundCheck()) damage = 20.0f;
  if (!(std::fabs(damage) < kTiny)) {
    SArmsImpactData impact;
    impact.Clear();
    impact.uKind = m_bDisplayMode2Hit ? kImpactDisplayMode2 : kImpactGround;
    // After a ground check without a sweep hit there is no contact point, and the coordinates stay
    // as Clear left them.
    if (m_pHit) {
      impact.fX = m_pHit->point.x;
      impact.fY = m_pHit->point.y;
      impact.fZ = m_pHit->point.z;
    }
    impact.fDamage = damage;
    impact.target.Set(this);
    impact.nWeaponSerial = kImpactIdentifier;
    OnDamage(&impact, 0);
  }
  m_dfm.PostMoveCheck(dt);
  m_pHit = nullptr;
  for (COrv7IntersectRequest*& p : m_apSweep) p = nullptr;
  return nResult;
}

void COrv7ObjPlayerPlane::UpdateAfterMove(float fDelta) {
  COrv7ObjBase::UpdateAfterMove(fDelta);
  // The online re-run of the post-steps waits for the network game's state.
}

void COrv7ObjPlayerPlane::PostMoveCheck(float fDelta) {
  COrv7ObjBase::PostMoveCheck(fDelta);
  if (!HasState(kActivated)) return;
  // The guard starts the fall once; starting it again on later frames would restart the motion.
  if (!IsCrashMotionRunning()) StartCrashMotion();
  COrv7ObjAircraft::PostMoveCheck(fDelta);
}

void COrv7ObjPlayerPlane::KeepVelocity(float fDelta) {
  // Goes straight to the root base check, so this path does not start the crash motion that
  // PostMoveCheck would.
  COrv7ObjBase::PostMoveCheck(fDelta);
  const Vector4& p = m_current.m_vPosition;
  const Vector4& v = m_vVelocity;
  m_next.m_vPosition = {p.x + v.x * fDelta, p.y + v.y * fDelta, p.z + v.z * fDelta, 1.0f};
}

}  // namespace ORV
