// The gunner seat base: the player-object steps without the plane's flight, the crash motion
// and the carrier path.
#include "game/object/ObjPlayerGunner.h"

#include <algorithm>
#include <cmath>

#include "core/math/Rotation.h"
#include "engine/motion/MotionCurve.h"
#include "game/object/ObjMissionItem.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "save/SavePropertySetting.h"

namespace ORV {

using zylib::Vector4;

COrv7ObjPlayerGunner::COrv7ObjPlayerGunner() { m_nKind = kObjKindPlayerGunner; }

COrv7ObjPlayerGunner::~COrv7ObjPlayerGunner() = default;

// Clears the timing, strength and carrier path, but leaves m_pCrashMotion set. That is harmless
// because ApplyCrashMotion tests m_bCrashActive before it follows the pointer.
void COrv7ObjPlayerGunner::ResetCrashBlock() {
  m_fCrashTime = 0.0f;
  m_fCrashStrength = 1.0f;
  m_fCrashSpeed = 1.0f;
  m_fFrameTime = 0.0f;
  m_fCrashDelay = 0.0f;
  m_bCrashActive = 0;
  m_pPathMotion = nullptr;
  m_fPathTime = 0.0f;
}

void COrv7ObjPlayerGunner::UpdateLogic(float fDelta, int32_t /*nWord*/) {
  // Kept for SetCinemaPose and UpdateMotionPath, which pass it to UpdateVelocity when they move
  // the seat.
  m_fFrameTime = fDelta;
  if (COrv7Obj_PlayerEffect* pEffect = m_effect.m_pPlayerEffect)
    pEffect->Update(fDelta, 0.0f, 0.0f, 0.0f, 0.0f, m_engine.m_speed * 2.0f, 0.0f, 0.0f, 0.0f, 0);
  StepCrashTimer(fDelta);
}

void COrv7ObjPlayerGunner::Restart() {
  COrv7ObjBase::Restart();
  ResetCrashBlock();
}

void COrv7ObjPlayerGunner::BindComponents() {
  COrv7ObjPlayer::BindComponents();
  m_nSide = 1;
  m_model.SetActorMode(1);
}

void COrv7ObjPlayerGunner::Update(float fDelta) { COrv7ObjPlayer::Update(fDelta); }

int32_t COrv7ObjPlayerGunner::UpdateMovement(float fDelta) { return COrv7ObjPlayer::UpdateMovement(fDelta); }

void COrv7ObjPlayerGunner::PostMoveCheck(float fDelta) {
  KeepVelocity(fDelta);
  StepCrashTimer(fDelta);
}

// Counts the delay down first and then advances the motion time. The step that crosses zero adds
// its whole delta: a delay of 0.05 with a delta of 0.1 becomes 0 and the time becomes 0.1.
void COrv7ObjPlayerGunner::StepCrashTimer(float fDelta) {
  if (!m_bCrashActive) return;
  m_fCrashDelay -= fDelta;
  if (m_fCrashDelay < 0.0f) {
    m_fCrashDelay = 0.0f;
    m_fCrashTime += fDelta;
  }
}

// A running motion is not restarted. Every refusal comes before the first member is written, so a
// failed start leaves the seat as it was.
void COrv7ObjPlayerGunner::StartCrashMotion(const Vector4& cause, float fStrength, float fSpeed) {
  // The negated comparison also turns away a NaN strength, which a plain "<= 0" test would let
  // through.
  if (m_bCrashActive || !(fStrength > 0.0f) || !std::isfinite(fSpeed)) return;
  size_t nSize = 0;
  const MissionItemFinder pfnFind = MissionItemLookup();
  const void* pItem = pfnFind ? pfnFind(kCrashMotionItem, &nSize) : nullptr;
  SManeuverBlock block;
  if (!ReadManeuverBlock(pItem, nSize, &block)) return;
  const Vector4& p = m_current.m_vPosition;
  const float dx = cause.x - p.x, dy = cause.y - p.y, dz = cause.z - p.z;
  const float fDelay = std::sqrt(dx * dx + dy * dy + dz * dz) * kDelayPerMetre;
  if (!std::isfinite(fDelay)) return;
  // The block is copied into the member because the local one ends with this call while
  // m_pCrashMotion is read on later frames.
  m_crashBlock = block;
  m_pCrashMotion = &m_crashBlock;
  m_fCrashStrength = std::min(fStrength, 1.0f);
  m_fCrashSpeed = fSpeed;
  m_fCrashTime = 0.0f;
  m_bCrashActive = 1;
  m_fCrashDelay = fDelay;
}

void COrv7ObjPlayerGunner::ApplyCrashMotion(zylib::CZyLocator* pLocator) {
  if (!m_bCrashActive || !m_pCrashMotion) return;
  // The speed scales the playback time: at speed 0.4, two seconds after the delay the block is
  // read at 0.8. A false result ends the motion and lets StartCrashMotion accept a new one.
  if (!BlendManeuver(*m_pCrashMotion, m_fCrashSpeed * m_fCrashTime, m_fCrashStrength, pLocator)) m_bCrashActive = 0;
}

void COrv7ObjPlayerGunner::SetCinemaPose(const zylib::CZyLocator& locator, const COrv7MotionCurve* pCurve,
                                         float fTime) {
  if (m_life.IsDead()) return;
  m_pPathMotion = pCurve;
  // Frames become seconds here, so frame 45 is stored as 1.5; UpdateMotionPath goes on from this
  // time.
  m_fPathTime = fTime / kCinemaFrameRate;
  m_next.Assign(locator);
  // The crash offset has to be in m_next before the velocity and the transform are derived from
  // it.
  ApplyCrashMotion(&m_next);
  UpdateVelocity(m_fFrameTime);
  UpdateTransform(false);
}

void COrv7ObjPlayerGunner::UpdateMotionPath(float fDelta) {
  if (!m_pPathMotion) return;
  m_fPathTime += fDelta;
  Vector4 position, rotation;
  EvaluateMotionCurve(&position, &rotation, *m_pPathMotion, m_fPathTime * kCinemaFrameRate);
  m_next.m_vPosition = {position.x, position.y, position.z, 1.0f};
  zylib::QuaternionToMatrix34(&m_next.m_mtxRotation, rotation);
  ApplyCrashMotion(&m_next);
  UpdateVelocity(m_fFrameTime);
  UpdateTransform(false);
}

// An animation without a length gives 0 instead of a division by zero.
float COrv7ObjPlayerGunner::GetGearRatio() const {
  const float fLength = m_partAnimation.m_fLength;
  return fLength > 0.0f ? m_fGearTime / fLength : 0.0f;
}

int32_t COrv7ObjPlayerGunner::GetJoystickSensitivity() { return COrv7SavePropertySetting::GetAircraftSensitivity(); }

}  // namespace ORV
