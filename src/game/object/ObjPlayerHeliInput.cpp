// The player helicopter's controls: the input view, the chin gun and the view ease, the cyclic
// turned by the gun's yaw, weapons, the incoming-weapon search and the evasion start.
#include <cfloat>
#include <cmath>

#include "engine/frontend/VController.h"
#include "game/arms/ObjEquipment.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraDirector.h"
#include "game/camera/CameraFocus.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraViewMath.h"
#include "game/mission/MissionEventSink.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "game/object/ObjPlayerHeli.h"

namespace ORV {
namespace {

using zylib::Vector4;

constexpr uint32_t kResetViewBit = 0x40000u;
constexpr uint32_t kFocusBit = 0x400u;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// Returns -1 without a camera manager or director, which matches none of the camera numbers tested
// by the callers.
int32_t COrv7ObjPlayerHeli::GetHeliCameraNumber() const {
  COrv7CameraManager* pManager = COrv7CameraManager::GetInstance();
  if (!pManager) return -1;
  const COrv7CameraDirector* pDirector = pManager->GetCurrentDirector();
  return pDirector ? pDirector->GetCameraNumber() : -1;
}

const zylib::CZyUserInput* COrv7ObjPlayerHeli::GetInputMap() const {
  // An input map set on the object takes precedence over the shared flight map.
  return m_pInputMap ? m_pInputMap : &COrv7Input::GetInstance().m_aMap[COrv7Input::kFlight];
}

void COrv7ObjPlayerHeli::EaseViewYaw(float dt) {
  // The result is added to m_fHeadingChange, not assigned, so changes already gathered there are
  // kept.
  m_fHeadingChange += EaseYawOffset(&m_fViewYawOffset, &m_fViewEaseTime, &m_fViewEaseStart, m_data.fViewEaseRate,
                                    m_data.fViewEaseCurve, dt);
}

// Moves the gun and returns a collective that replaces axis 1. ApplyInput reads 0 as "no
// replacement", which is the result whenever the snap is inactive or the stick stays inside its
// circle.
float COrv7ObjPlayerHeli::UpdateGun(float dt) {
  const float ax1 = m_input.GetAxis(1), ax3 = m_input.GetAxis(3), ax4 = m_input.GetAxis(4);
  if (m_snap.IsActive()) {
    const int32_t s = m_snap.StickToOffset(ax4, -ax3);
    if (s == 0) return 0.0f;
    const float fs = static_cast<float>(s);
    // Takes whichever axis pushes further toward side s, with its sign restored. For s = -1, ax4 =
    // -1 and ax1 = -0.4 it compares 1 with 0.4 and returns -1.
    return fs * (fs * ax4 > fs * ax1 ? fs * ax4 : fs * ax1);
  }
  if (m_bGunReturn) {
    const float fStep = m_data.fGunReturnRate * dt;
    const float fGap = m_fGunRestPitch - m_fGunPitch;
    // The last step lands exactly on the rest pitch, so the gun cannot swing back and forth around
    // it. Until then the stick has no effect on the pitch.
    if (std::fabs(fGap) <= fStep) {
      m_fGunPitch = m_fGunRestPitch;
      m_bGunReturn = false;
    } else {
      m_fGunPitch += fGap > 0.0f ? fStep : -fStep;
    }
  } else {
    if (ax4 != 0.0f) {
      // The speed builds up while the stick is held and drops to 0 on release, so short taps allow
      // fine aiming.
      m_fGunPitchSpeed += m_data.fGunPitchAccel * dt;
      if (m_fGunPitchSpeed > m_data.fGunPitchTopSpeed) m_fGunPitchSpeed = m_data.fGunPitchTopSpeed;
    } else {
      m_fGunPitchSpeed = 0.0f;
    }
    m_fGunPitch = Clamp(m_fGunPitch + ax4 * m_fGunPitchSpeed * dt * m_fInputFactor, m_data.fGunPitchLower,
                        m_data.fGunPitchUpper);
  }
  if (GetHeliCameraNumber() == 66) {
    const float fYaw = m_fViewYawOffset - ax3 * m_data.fGunPitchTopSpeed * dt;
    // A step that would reach the yaw limit is dropped, not clamped. Clearing m_bYawStickFree
    // makes ApplyInput stop using axis 3 to steer the helicopter.
    if (std::fabs(fYaw) < m_data.fGunYawLimit) {
      m_fViewYawOffset = fYaw;
      m_bYawStickFree = false;
    }
    if (ax3 != 0.0f || ax4 != 0.0f) m_bViewEaseAllowed = false;
  }
  return 0.0f;
}

void COrv7ObjPlayerHeli::FindIncomingWeapon() {
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  COrv7Arms* pBest = nullptr;
  float fBest = FLT_MAX;
  const Vector4& own = m_current.m_vPosition;
  const int32_t n = pManager ? pManager->GetTrackedCount() : 0;
  for (int32_t i = 0; i < n; ++i) {
    COrv7Arms* p = pManager->GetTrackedArmsAt(i);
    if (!p || !p->IsAlive()) continue;
    const Vector4& wp = p->m_current.m_vPosition;
    const Vector4& v = p->m_vVelocity;
    const Vector4 rel = {own.x - wp.x, own.y - wp.y, own.z - wp.z, 0.0f};
    const float fSpeed = v.Length3();
    // A positive dot product means the weapon is moving toward the helicopter. Weapons flying away
    // or standing still are skipped, which also keeps the division below valid.
    if (!(rel.Dot3(v) > 0.0f) || !(fSpeed > 0.0f)) continue;
    // Time to arrival is the plain distance over the speed: 600 away at 300 per second gives 2
    // seconds. The soonest arrival within the allowed span wins.
    const float t = rel.Length3() / fSpeed;
    if (t >= m_data.fIncomingShortest && t <= m_data.fIncomingLongest && t < fBest) {
      fBest = t;
      pBest = p;
    }
  }
  if (pBest) {
    m_trackedWeapon.Set(pBest);
  } else {
    m_trackedWeapon.Clear();
  }
  // The window closes half a second before the shortest time, so a weapon can still be tracked
  // when it is too late to evade.
  m_bEvasionWindow = pBest && fBest >= m_data.fIncomingShortest + 0.5f;
}

void COrv7ObjPlayerHeli::ApplyInput(float dt) {
  const zylib::CZyUserInput* pMap = GetInputMap();
  COrv7Obj_PlayerEffect* pEffect = m_effect.m_pPlayerEffect;
  if (!pMap || m_nControlsEnabled == 0 || (m_uState & kControlHold) != 0) {
    if (pEffect) pEffect->StopEffect14();
    return;
  }
  // The frame has to be pushed before the axis and button reads below, so that they reflect this
  // step's input.
  m_input.PushFrame(pMap);
  const float ax0 = m_input.GetAxis(0), ax1 = m_input.GetAxis(1), ax2 = m_input.GetAxis(2);
  const float ax3 = m_input.GetAxis(3), ax4 = m_input.GetAxis(4);
  // Read before Start and Stop run, so on the frame the snap button goes down the tests below
  // still see the earlier target.
  const bool bSnapTarget = m_snap.m_target.nKind != COrv7ObjPlayerHeliSnapPtr::kNone;
  if (!bSnapTarget && (pMap->m_uCurrent & kResetViewBit) != 0) m_bGunReturn = true;

  const float fGun = UpdateGun(dt);
  const float fCollective = fGun != 0.0f ? fGun : ax1;

  float fYaw = 0.0f;
  if (m_input.IsPressed(9)) m_snap.Start();
  if (m_input.IsHeld(9)) {
    // While the button is held the view eases back if there is no target or the gun stick is idle.
    // fYaw stays 0 throughout, so that stick does not turn the helicopter.
    if (!bSnapTarget || (ax3 == 0.0f && ax4 == 0.0f)) {
      EaseViewYaw(dt);
    } else {
      m_fViewEaseTime = 1.0f;
    }
  } else {
    if (m_bViewEaseAllowed) {
      EaseViewYaw(dt);
    } else {
      m_fViewEaseTime = 1.0f;
    }
    m_snap.Stop();
    fYaw = m_bYawStickFree ? -ax3 : 0.0f;
  }
  if (!m_input.IsHeld(9)) m_lockon.SwitchTarget(false, false);

  // The cyclic is turned into the gun's frame, so forward pushes where the gun looks.
  const float m = m_fViewYawOffset, cm = std::cos(m), sm = std::sin(m);
  // With the gun turned 90 degrees, cm is 0 and sm is 1, so pitch takes ax0 and roll takes -ax2.
  const float fPitch = cm * ax2 + sm * ax0;
  const float fRoll = cm * ax0 - sm * ax2;
  ApplyControls(fPitch, fRoll, fYaw, fCollective, dt);
  m_engine.m_yawScale = m_fInputFactor;

  CameraFocus* pFocus = GetDirectorFocus();
  if (pFocus && pFocus->IsActive() && (pMap->m_uCurrent & kFocusBit) != 0) pFocus->Request();
  if (pEffect) {
    if (m_input.IsPressed(5) && !m_bInputLocked) {
      pEffect->StartEffect14();
    } else {
      pEffect->StopEffect14();
    }
  }

  if (!m_bInputLocked) {
    if (::COrv7ObjEquipment* pGun = m_weapons.m_pGun) {
      pGun->m_bFirePressed = m_input.IsPressed(5) ? 1 : 0;
      pGun->m_bFireHeld = m_input.IsHeld(5) ? 1 : 0;
    }
    // Toggles between slots 0 and 1, and does so before the selected slot is fetched, so a fire
    // press in the same frame goes to the newly chosen weapon.
    if (m_input.IsPressed(7)) m_weapons.SelectSlot(m_weapons.GetCurrentSlotIndex() == 0 ? 1 : 0);
    if (::COrv7ObjEquipment* pSlot = m_weapons.GetSelectedSlot()) {
      pSlot->m_bFirePressed = m_input.IsPressed(6) ? 1 : 0;
      pSlot->m_bFireHeld = m_input.IsHeld(6) ? 1 : 0;
    }
  }

  // No search runs during a maneuver, so the weapon being evaded stays the tracked one.
  if (!m_maneuver.IsPlaying()) FindIncomingWeapon();
  const bool bCanEvade = CanEvade();
  m_bEvasionWindow = m_bEvasionWindow && bCanEvade;
  // Called on each frame that gets this far, even with input locked, as it is given dt to advance.
  // Its result can start an evasion without the button.
  const bool bSkill = StepEvasionSkill(dt);
  if (!m_bInputLocked && ((m_input.IsPressed(8) && bCanEvade) || bSkill)) {
    COrv7Arms* pWeapon = m_trackedWeapon.Get();
    COrv7ObjBase* pShooter = pWeapon ? pWeapon->m_pShooter : nullptr;
    // The weapon's owner stands in when no shooter is recorded. If that is missing too, the
    // evasion is aimed at the weapon's own position.
    if (!pShooter && pWeapon) pShooter = pWeapon->GetOwner();
    m_pEvasionShooter = pShooter;
    m_hEvasionShooter.Set(pShooter);
    if (pShooter) {
      m_evasionTarget = pShooter->GetPosition();
    } else if (pWeapon) {
      m_evasionTarget = pWeapon->m_current.m_vPosition;
    }
    StartEvasion(ax0);
    COrv7MissionEventSink::Get().OnHeliEvasion(this, pWeapon, m_nEvasionSide);
  }
}

}  // namespace ORV
