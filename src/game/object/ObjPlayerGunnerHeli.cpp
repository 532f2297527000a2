// The helicopter door-gunner seat: aim values, weapon triggers, the figure's and the gun's
// steps, the instruments and the crash motion when the carrier dies.
#include "game/object/ObjPlayerGunnerHeli.h"

#include <algorithm>
#include <cmath>

#include "game/arms/ObjEquipment.h"
#include "game/camera/CameraGunnerParameters.h"
#include "game/input/PlaneInputSettings.h"
#include "game/mission/MissionEventSink.h"
#include "game/object/ObjDetectedBy.h"
#include "game/object/core/ObjEffectBridge.h"

namespace ORV {

namespace {

float Clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }

}  // namespace

COrv7ObjPlayerGunnerHeli::COrv7ObjPlayerGunnerHeli() = default;

COrv7ObjPlayerGunnerHeli::~COrv7ObjPlayerGunnerHeli() = default;

// Links the three objects both ways. The figure is given the gun even when that is null, while a
// null figure or gun is itself skipped.
void COrv7ObjPlayerGunnerHeli::SetGunner(COrv7ObjGunner* pFigure, COrv7ObjGunnerGun* pGun) {
  m_pFigure = pFigure;
  m_pGun = pGun;
  if (pFigure) {
    pFigure->SetSeat(this);
    pFigure->SetGun(pGun);
    pFigure->m_pParent = this;
  }
  if (pGun) pGun->SetSeat(this);
}

void COrv7ObjPlayerGunnerHeli::Restart() {
  COrv7ObjPlayerGunner::Restart();
  m_bZoom = 0;
  m_bSeatView = m_bZoomView = 0;
  m_fAimFirst = m_fAimSecond = 0.0f;
  m_vSeatOffset = {-1.0f, 0.8f, 1.2f, 0.0f};
  m_bFireAllowed = 1;
  m_bControlsOn = 1;
}

// The figure steps before the gun, and its camera and scope are read after both. It runs from
// UpdateLogic and again from PostMoveCheck, so the camera seat also reflects the pose after the
// move.
void COrv7ObjPlayerGunnerHeli::StepGunner(float fDelta) {
  if (m_pFigure) m_pFigure->UpdateFromSeat(fDelta);
  if (m_pGun) m_pGun->UpdateMotion(fDelta);
  if (!m_pFigure) {
    // Without a figure there are no locators to fill, and the null pointer tells the gunner views
    // so.
    m_pCameraSeat = nullptr;
    return;
  }
  m_pFigure->GetCameraLocator(&m_cameraSeat.locatorA, &m_cameraSeat.fFovA);
  m_pFigure->GetScopeLocator(&m_cameraSeat.locatorB, &m_cameraSeat.fFovB);
  m_pCameraSeat = &m_cameraSeat;
}

// Needs both the figure and the gun; without either it stops after the base step, and the weapons,
// gear and part animation are not advanced. With the controls off just the input part is skipped.
void COrv7ObjPlayerGunnerHeli::UpdateLogic(float fDelta, int32_t nWord) {
  COrv7ObjPlayerGunner::UpdateLogic(fDelta, nWord);
  if (!m_pFigure || !m_pGun) {
    m_pCameraSeat = nullptr;
    return;
  }
  if (m_bControlsOn) {
    const COrv7InputRecord& in = m_pGunnerInput ? *m_pGunnerInput : GetPlayerGunnerRecord();
    m_bZoom = (in.uHeld & kZoom) ? 1 : 0;
    m_bSeatView = m_bZoomView = m_bZoom;
    // Sent on every step with the controls on, with the current state, not just when the zoom
    // changes.
    COrv7MissionEventSink::Get().OnGunnerZoom(this, m_bZoom != 0);
    if (m_bFireAllowed) {
      if (::COrv7ObjEquipment* pSlot = m_weapons.GetSelectedSlot()) {
        pSlot->m_bFirePressed = (in.uPressed & kFire) ? 1 : 0;
        pSlot->m_bFireHeld = (in.uHeld & kFire) ? 1 : 0;
      }
    }
    const SDoorGunnerCameraParameters& cp = DoorGunnerCameraParameters();
    const int32_t nLevel = std::clamp(GetJoystickSensitivity(), 1, 5) - 1;
    const float fRate = m_bZoom ? cp.afZoomRate[nLevel] : cp.afRate[nLevel];
    const float* ch = in.afAnalog;
    float fFirstIn = std::fabs(ch[5]) > std::fabs(ch[13]) ? ch[5] : ch[3];
    float fSecondIn = std::fabs(ch[4]) > std::fabs(ch[12]) ? ch[4] : ch[2];
    // A non-finite sample counts as no input, so it can't spoil the aim value it is added to.
    if (!std::isfinite(fFirstIn)) fFirstIn = 0.0f;
    if (!std::isfinite(fSecondIn)) fSecondIn = 0.0f;
    // Clamped before the input is added as well as after, because SetAim stores its values
    // unclamped. From 3.0, a step of -0.1 gives 0.9 this way; with the last clamp alone it would
    // stay at 1.0.
    m_fAimFirst = Clamp1(m_fAimFirst);
    m_fAimSecond = Clamp1(m_fAimSecond);
    m_fAimFirst = Clamp1(m_fAimFirst - fFirstIn * fRate * fDelta);
    m_fAimSecond = Clamp1(m_fAimSecond - fSecondIn * fRate * fDelta);
  }
  StepGunner(fDelta);
  m_weapons.UpdateAll(fDelta);
  StepGearSequence(fDelta);
  COrv7ObjAnimation::Gauges& g = m_partAnimation.m_gauges;
  m_engine.GetAnimState(&g.anim);
  // Has to follow GetAnimState, which fills the same structure.
  g.anim.elevator = 0.0f;
  g.nGearState = m_nGearState;
  g.fGearRatio = GetGearRatio();
  g.uFlags = m_partAnimation.m_anValue[0] == 2 ? (g.uFlags | 0x4u) : (g.uFlags & ~0x4u);
  m_partAnimation.Update(fDelta, GetActor());
}

int32_t COrv7ObjPlayerGunnerHeli::OnDamage(SArmsImpactData* pImpact, int32_t nWord, int32_t nSender) {
  // The state before the hit is remembered so that the crash motion starts on the hit that kills;
  // later hits on a dead seat don't start it.
  const bool bWasDead = m_life.IsDead();
  const int32_t nResult = COrv7ObjPlayerGunner::OnDamage(pImpact, nWord, nSender);
  // The seat's own position is passed as the cause, so the distance and the delay are zero and the
  // motion begins without waiting.
  if (!bWasDead && m_life.IsDead()) StartCrashMotion(m_current.m_vPosition, kCrashStrength, kCrashSpeed);
  return nResult;
}

void COrv7ObjPlayerGunnerHeli::PostMoveCheck(float fDelta) {
  COrv7ObjPlayerGunner::PostMoveCheck(fDelta);
  StepGunner(fDelta);
}

void COrv7ObjPlayerGunnerHeli::Activate() {
  COrv7ObjPlayer::Activate();
  if (m_pFigure) m_pFigure->Activate();
  if (m_pGun) m_pGun->Activate();
}

void COrv7ObjPlayerGunnerHeli::OnDetected(int32_t nBy, int32_t nHow) {
  COrv7ObjPlayer::OnDetected(nBy, nHow);
  // A handle that no longer resolves to an object shows no effect, and neither does a seat without
  // a gun.
  if (!ResolveDetectedBy(nBy) || !m_pGun) return;
  for (int32_t nEffect : kDetectedEffects) GetObjEffectBridge().StartPointEffectWithSkill(nEffect, m_pGun, false);
}

void COrv7ObjPlayerGunnerHeli::GetAimLocator(zylib::CZyLocator* pOut, int32_t /*nLauncher*/, int32_t /*nMode*/) {
  // The identity pose at the origin is what the caller gets when the seat has no gun.
  pOut->m_mtxRotation.SetIdentity();
  pOut->m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  if (m_pGun) m_pGun->GetMuzzleLocator(pOut);
}

bool COrv7ObjPlayerGunnerHeli::IsGunFiring() { return IsGunnerSlotFiring(); }

bool COrv7ObjPlayerGunnerHeli::IsGunnerSlotFiring() const {
  const ::COrv7ObjEquipment* p = m_weapons.GetSelectedSlot();
  return p && p->m_bFireHeld;
}

// All three arguments are ignored: any lock switches off the whole input part of UpdateLogic. The
// aim values hold while the figure, gun and weapons go on stepping.
void COrv7ObjPlayerGunnerHeli::LockInput(bool /*a*/, bool /*b*/, bool /*c*/) {
  m_model.SetActorMode(2);
  m_bControlsOn = 0;
}

void COrv7ObjPlayerGunnerHeli::UnlockInput(bool /*a*/, bool /*b*/, bool /*c*/) {
  // Mode 1 is the one BindComponents sets, so unlocking returns the model to its starting mode.
  m_model.SetActorMode(1);
  m_bControlsOn = 1;
}

void COrv7ObjPlayerGunnerHeli::SetAim(float fFirst, float fSecond) {
  if (!std::isfinite(fFirst) || !std::isfinite(fSecond)) return;
  m_fAimFirst = fFirst;
  m_fAimSecond = fSecond;
}

// Turns the offset from the aircraft's axes into the world. On an unrotated aircraft at the origin
// the default offset gives (-1, 0.8, 1.2).
void COrv7ObjPlayerGunnerHeli::GetSeatPosition(zylib::Vector4* pOut) const {
  const zylib::Matrix34& m = m_current.m_mtxRotation;
  const zylib::Vector4& p = m_current.m_vPosition;
  const zylib::Vector4& o = m_vSeatOffset;
  *pOut = {p.x + o.x * m.row[0].x + o.y * m.row[1].x + o.z * m.row[2].x,
           p.y + o.x * m.row[0].y + o.y * m.row[1].y + o.z * m.row[2].y,
           p.z + o.x * m.row[0].z + o.y * m.row[1].z + o.z * m.row[2].z, 1.0f};
}

void COrv7ObjPlayerGunnerHeli::GetGunnerAim(float* pfHorizontal, float* pfVertical) const {
  *pfHorizontal = m_fAimFirst;
  *pfVertical = m_fAimSecond;
}

}  // namespace ORV
