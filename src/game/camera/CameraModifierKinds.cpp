#include "game/camera/CameraModifierKinds.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/math/Locator.h"
#include "core/math/Rotation.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraShakeRequest.h"
#include "game/camera/CameraViewMath.h"
#include "game/object/core/ObjBase.h"

namespace {

using ORV::COrv7CameraGameDirector;
using ORV::CameraDirectorWorld;

constexpr float kDegToRad = 0.017453292f;

float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

CameraDirectorWorld* W(const COrv7CameraModifier* m) { return m->director->World(); }
bool IsIdle(const COrv7CameraModifier* m) { return m->state == COrv7CameraModifier::kIdle; }
int32_t CameraNumber(const COrv7CameraModifier* m) { return m->director->GetCameraNumber(); }

void PlayPasses(COrv7CameraModifier* m, int32_t a, const char* na, int32_t b, const char* nb, int32_t c,
                const char* nc, bool bWeak, float fFade, ORV::COrv7ObjBase* pObject = nullptr) {
  CameraShakeRequest r;
  r.Set(pObject, a, na, b, nb, c, nc, bWeak, false);
  m->Play(r, fFade);
}

// By the director's camera number: 19 gives 0.1, 20 or 21 give 0.2, others 1.
float WeightByCamera(const COrv7CameraModifier* m) {
  const int32_t n = CameraNumber(m);
  return n == 19 ? 0.1f : (n == 20 || n == 21) ? 0.2f : 1.0f;
}

// The pass of the director's effective view (0 outside, 1 cockpit, 2 HUD).
const CameraPassRecord* EffectiveViewPass(const COrv7CameraModifier* m) {
  const int32_t v = m->director->m_nEffectiveView;
  return m->passes[v >= 0 && v < 3 ? v : 0];
}

float PassLength(const CameraPassRecord* p) { return static_cast<float>(p->GetKeyCount()) * p->GetKeyInterval(); }

// The aim point of a game object, else its position.
zylib::Vector4 LookTargetPosition(ORV::COrv7ObjBase* pObj) {
  if (ORV::IsGameObjKind(pObj))
    if (const zylib::Vector4* p = pObj->GetAimPosition()) return *p;
  return pObj->m_current.m_vPosition;
}

template <typename T>
COrv7CameraModifier* Make(COrv7CameraGameDirector* d) {
  return new (std::nothrow) T(d);
}

}  // namespace

// ---- construction values ----

COrv7CameraModifier_Oneshot::COrv7CameraModifier_Oneshot(COrv7CameraGameDirector* d)
    : COrv7CameraModifier(0, "", 0, 0, d) {}
COrv7CameraModifier_HalcyneZoom::COrv7CameraModifier_HalcyneZoom(COrv7CameraGameDirector* d)
    : COrv7CameraModifier(1, "", 1, 1, d) {}
COrv7CameraModifier_Look::COrv7CameraModifier_Look(COrv7CameraGameDirector* d) : COrv7CameraModifier(2, "", 1, 1, d) {
  loopMode = 2;
  fadeEasing = 1;
}
COrv7CameraModifier_GameOver::COrv7CameraModifier_GameOver(COrv7CameraGameDirector* d)
    : COrv7CameraModifier(3, "", 0, 1, d) {
  loopMode = 2;
}
COrv7CameraModifier_Pause::COrv7CameraModifier_Pause(COrv7CameraGameDirector* d) : COrv7CameraModifier(4, "", 0, 1, d) {
  loopMode = 2;
}
COrv7CameraModifier_NoEffect::COrv7CameraModifier_NoEffect(COrv7CameraGameDirector* d)
    : COrv7CameraModifier(5, "", 0, 0, d) {}
COrv7CameraModifier_Damage::COrv7CameraModifier_Damage(COrv7CameraGameDirector* d)
    : COrv7CameraModifier(6, "", 1, 1, d) {}
COrv7CameraModifier_Explosion::COrv7CameraModifier_Explosion(COrv7CameraGameDirector* d)
    : COrv7CameraModifier(7, "", 1, 1, d) {}
COrv7CameraModifier_MissileChase::COrv7CameraModifier_MissileChase(COrv7CameraGameDirector* d)
    : COrv7CameraModifier(8, "", 0, 1, d) {}
COrv7CameraModifier_Gun::COrv7CameraModifier_Gun(COrv7CameraGameDirector* d) : COrv7CameraModifier(9, "", 1, 1, d) {}
COrv7CameraModifier_OneshotLoop::COrv7CameraModifier_OneshotLoop(COrv7CameraGameDirector* d)
    : COrv7CameraModifier(10, "", 0, 0, d) {
  loopMode = 1;
}
COrv7CameraModifier_Twister::COrv7CameraModifier_Twister(COrv7CameraGameDirector* d)
    : COrv7CameraModifier(11, "", 0, 0, d) {}
COrv7CameraModifier_Cloud::COrv7CameraModifier_Cloud(COrv7CameraGameDirector* d)
    : COrv7CameraModifier(12, "", 1, 0, d) {}
COrv7CameraModifier_Dfm::COrv7CameraModifier_Dfm(COrv7CameraGameDirector* d) : COrv7CameraModifier(13, "DFM", 0, 0, d) {
  loopMode = 1;
}
COrv7CameraModifier_Asm::COrv7CameraModifier_Asm(COrv7CameraGameDirector* d) : COrv7CameraModifier(14, "ASM", 0, 0, d) {
  loopMode = 1;
}
COrv7CameraModifier_Basic::COrv7CameraModifier_Basic(COrv7CameraGameDirector* d)
    : COrv7CameraModifier(15, "", 0, 0, d) {
  loopMode = 1;
}

void CreateCameraModifiers(COrv7CameraGameDirector* d, COrv7CameraModifier** apSlots) {
  apSlots[0] = Make<COrv7CameraModifier_Oneshot>(d);
  apSlots[1] = Make<COrv7CameraModifier_HalcyneZoom>(d);
  apSlots[2] = Make<COrv7CameraModifier_Look>(d);
  apSlots[3] = Make<COrv7CameraModifier_GameOver>(d);
  apSlots[4] = Make<COrv7CameraModifier_Pause>(d);
  apSlots[5] = Make<COrv7CameraModifier_NoEffect>(d);
  apSlots[6] = Make<COrv7CameraModifier_Damage>(d);
  apSlots[7] = Make<COrv7CameraModifier_Explosion>(d);
  apSlots[8] = Make<COrv7CameraModifier_MissileChase>(d);
  apSlots[9] = Make<COrv7CameraModifier_Gun>(d);
  apSlots[10] = Make<COrv7CameraModifier_OneshotLoop>(d);
  apSlots[11] = Make<COrv7CameraModifier_Twister>(d);
  apSlots[12] = Make<COrv7CameraModifier_Cloud>(d);
  apSlots[13] = Make<COrv7CameraModifier_Dfm>(d);
  apSlots[14] = Make<COrv7CameraModifier_Asm>(d);
  apSlots[15] = Make<COrv7CameraModifier_Basic>(d);
}

// ---- trigger kinds ----

void COrv7CameraModifier_Asm::CheckTrigger(float, CameraView*) {
  CameraDirectorWorld* w = W(this);
  if (!w->IsPilotMission() || !w->GetPlayer()) return;
  if (w->GetPlayerStateBits() & 0x180) {
    if (IsIdle(this))
      PlayPasses(this, 92, "CAMERA_PASS_ASM_THIRD_PERSON_BASIC_SHAKE", 96, "CAMERA_PASS_ASM_COCKPIT_BASIC_SHAKE", 99,
                 "CAMERA_PASS_ASM_HUD_BASIC_SHAKE", false, 0.1f);
  } else {
    FadeOut(0.1f);
  }
}

void COrv7CameraModifier_Dfm::CheckTrigger(float, CameraView*) {
  CameraDirectorWorld* w = W(this);
  if (!w->IsPilotMission() || !w->GetPlayer()) return;
  if (w->GetPlayerStateBits() & 0x10) {
    if (IsIdle(this))
      PlayPasses(this, 64, "CAMERA_PASS_DFM_THIRD_PERSON_BASIC_SHAKE", 79, "CAMERA_PASS_DFM_COCKPIT_BASIC_SHAKE", 85,
                 "CAMERA_PASS_DFM_HUD_BASIC_SHAKE", false, 0.1f);
  } else {
    FadeOut(0.1f);
  }
}

void COrv7CameraModifier_Basic::CheckTrigger(float, CameraView*) {
  CameraDirectorWorld* w = W(this);
  const int32_t nType = w->GetAircraftCategory();
  if (IsIdle(this)) {
    switch (nType) {
      case 3:
        PlayPasses(this, 108, "CAMERA_PASS_HERI_BASIC_SHAKE", 109, "CAMERA_PASS_HERI_COCKPIT_BASIC_SHAKE", 110,
                   "CAMERA_PASS_HERI_HUD_BASIC_SHAKE", false, 0.01f);
        break;
      case 4: PlayPasses(this, 157, "CAMERA_PASS_GUNNER_BASIC_SHAKE", -1, "NULL", -1, "NULL", false, 0.01f); break;
      case 5: PlayPasses(this, 143, "CAMERA_PASS_BOMBER_BASIC_SHAKE", -1, "NULL", -1, "NULL", false, 0.01f); break;
      case 6: PlayPasses(this, 156, "CAMERA_PASS_GUN_SHIP_BASIC_SHAKE", -1, "NULL", -1, "NULL", false, 0.01f); break;
      default:
        PlayPasses(this, 5, "CAMERA_PASS_NORMALMODE_THIRD_PERSON_BASIC_SHAKE", 9,
                   "CAMERA_PASS_NORMALMODE_COCKPIT_BASIC_SHAKE", 12, "CAMERA_PASS_NORMALMODE_HUD_BASIC_SHAKE", false,
                   0.01f);
        break;
    }
  }
  if (nType == 4) weight = w->GetGunnerViewFlag() ? 0.2f : 1.0f;
}

void COrv7CameraModifier_Cloud::CheckTrigger(float, CameraView*) {
  CameraDirectorWorld* w = W(this);
  if (w->IsCameraInCloud()) {
    if (IsIdle(this) && w->GetAircraftCategory() != 6)
      PlayPasses(this, 166, "CAMERA_PASS_DISTURBANCE_THIRD_PERSON_CLOUD_THROUGH", 173,
                 "CAMERA_PASS_DISTURBANCE_COCKPIT_CLOUD_THROUGH", 178, "CAMERA_PASS_DISTURBANCE_HUD_CLOUD_THROUGH",
                 true, 1.0f);
  } else {
    FadeOut(1.0f);
  }
}

void COrv7CameraModifier_Gun::CheckTrigger(float, CameraView*) {
  CameraDirectorWorld* w = W(this);
  const bool bFiring = (w->GetPlayerStateBits() & 0x8) != 0;
  const int32_t n = CameraNumber(this);
  if (w->GetPlayer() && (n == 1 || n == 4 || n == 13 || n == 20 || n == 21 || n == 54)) {
    if (IsIdle(this)) {
      if (!bFiring)
        FadeOut(0.1f);
      else
        PlayPasses(this, 167, "CAMERA_PASS_DISTURBANCE_THIRD_PERSON_GUN", 174, "CAMERA_PASS_DISTURBANCE_COCKPIT_GUN",
                   179, "CAMERA_PASS_DISTURBANCE_HUD_GUN", true, 0.1f);
    }
  } else if (n == 69) {
    weight = w->GetGunnerViewFlag() ? 0.3f : 1.0f;
    if (IsIdle(this) && bFiring)
      PlayPasses(this, 158, "CAMERA_PASS_GUNNER_DISTURBANCE_GUN", -1, "", -1, "", false, 0.1f);
  } else {
    FadeOut(0.1f);
  }
  if (!bFiring) FadeOut(0.1f);
}

void COrv7CameraModifier_MissileChase::CheckTrigger(float, CameraView*) {
  if (CameraNumber(this) == 26 && IsIdle(this))
    PlayPasses(this, 168, "CAMERA_PASS_DISTURBANCE_THIRD_PERSON_MISSILE_CHASE", 168,
               "CAMERA_PASS_DISTURBANCE_THIRD_PERSON_MISSILE_CHASE", 168,
               "CAMERA_PASS_DISTURBANCE_THIRD_PERSON_MISSILE_CHASE", false, 0.1f);
  else if (CameraNumber(this) != 26)
    FadeOut(0.1f);
}

void COrv7CameraModifier_NoEffect::CheckTrigger(float, CameraView*) {
  const bool bAllows = director->CurrentPassAllowsModifiers();
  if (!bAllows && IsIdle(this))
    PlayPasses(this, -1, "", -1, "", -1, "", false, 0.1f);
  else if (bAllows && !IsIdle(this))
    FadeOut(0.1f);
}

void COrv7CameraModifier_Twister::CheckTrigger(float, CameraView*) {
  CameraDirectorWorld* w = W(this);
  if (director->m_eventContext.stormFlag == 1 && w->GetPlayerObjectKind() == 3 && !w->PlaneResistsStorm()) {
    if (IsIdle(this))
      PlayPasses(this, 213, "CAMERA_PASS_EVENT_SEQUENCE_MS13_HURRICANE_THIRD_PERSON", 214,
                 "CAMERA_PASS_EVENT_SEQUENCE_MS13_HURRICANE_COCKPIT", 215,
                 "CAMERA_PASS_EVENT_SEQUENCE_MS13_HURRICANE_HUD", false, 0.1f);
    if (!w->GetPlaneDisturbance()) w->SetPlaneDisturbance(true);
  } else {
    FadeOut(0.1f);
    if (w->GetPlaneDisturbance()) w->SetPlaneDisturbance(false);
  }
}

// ---- damage ----

void COrv7CameraModifier_Damage::CheckTrigger(float, CameraView*) {
  ORV::CameraEventContext& ctx = director->m_eventContext;
  if (!ctx.damagePending) return;
  const bool bGun = ctx.damageGun != 0;
  ctx.damagePending = 0;
  ctx.damageGun = 0;
  savedGun = bGun ? 1 : 0;
  CameraDirectorWorld* w = W(this);
  const int32_t nType = w->GetAircraftCategory();
  if (nType == 6) {
    PlayPasses(this, 150, "CAMERA_PASS_GUN_SHIP_DAMAGE_SHAKE", 150, "CAMERA_PASS_GUN_SHIP_DAMAGE_SHAKE", 150,
               "CAMERA_PASS_GUN_SHIP_DAMAGE_SHAKE", false, 0.0f);
  } else if (nType == 4) {
    const bool bView = w->GetGunnerViewFlag();
    if (bGun) {
      PlayPasses(this, 164, "CAMERA_PASS_GUNNER_DAMAGE_GUN", 164, "CAMERA_PASS_GUNNER_DAMAGE_GUN", 164,
                 "CAMERA_PASS_GUNNER_DAMAGE_GUN", true, 0.0f);
      weight = bView ? 0.1f : 0.2f;
    } else {
      const float r = static_cast<float>(w->CrtRand() & 0x7FFF) / 32768.0f;
      const int32_t nPass = 160 + static_cast<int32_t>(std::floor(3.0f * r));
      PlayPasses(this, nPass, "passLabel", nPass, "passLabel", nPass, "passLabel", true, 0.0f);
      weight = bView ? 0.5f : 1.0f;
    }
  } else if (nType == 3) {
    if (bGun)
      PlayPasses(this, 114, "CAMERA_PASS_HERI_THIRD_PERSON_DAMAGE_GUN", 115, "CAMERA_PASS_HERI_COCKPIT_DAMAGE_GUN", 116,
                 "CAMERA_PASS_HERI_HUD_DAMAGE_GUN", false, 0.0f);
    else
      PlayPasses(this, 111, "CAMERA_PASS_HERI_THIRD_PERSON_DAMAGE_MISILE", 112,
                 "CAMERA_PASS_HERI_COCKPIT_DAMAGE_MISILE", 113, "CAMERA_PASS_HERI_HUD_DAMAGE_MISILE", false, 0.0f);
  } else {
    if (bGun)
      PlayPasses(this, 171, "CAMERA_PASS_DISTURBANCE_THIRD_PERSON_DAMAGE_GUN", 176,
                 "CAMERA_PASS_DISTURBANCE_COCKPIT_DAMAGE_GUN", 181, "CAMERA_PASS_DISTURBANCE_HUD_DAMAGE_GUN", false,
                 0.0f);
    else
      PlayPasses(this, 170, "CAMERA_PASS_DISTURBANCE_THIRD_PERSON_DAMAGE_MISILE", 175,
                 "CAMERA_PASS_DISTURBANCE_COCKPIT_DAMAGE_MISILE", 180, "CAMERA_PASS_DISTURBANCE_HUD_DAMAGE_MISILE",
                 false, 0.0f);
    weight = WeightByCamera(this);
  }
}

bool COrv7CameraModifier_Damage::SaveState(const CameraShakeRequest&, CameraModifierRecord* pEvent) {
  pEvent->valueA = savedGun;
  return true;
}

void COrv7CameraModifier_Damage::LoadState(const CameraModifierRecord& event) {
  director->m_eventContext.damagePending = 1;
  director->m_eventContext.damageGun = event.valueA != 0 ? 1 : 0;
}

// ---- explosion ----

void COrv7CameraModifier_Explosion::CheckTrigger(float, CameraView* pView) {
  ORV::CameraEventContext& ctx = director->m_eventContext;
  CameraDirectorWorld* w = W(this);
  if (ctx.explosionFlag) {
    const zylib::Vector4 pos = ctx.explosionObject.GetPosition();
    if (w->IsSphereVisible(*pView, pos, 10.0f)) {
      if (w->IsPilotMission()) {
        range = 1000.0f;
        PlayPasses(this, 165, "CAMERA_PASS_DISTURBANCE_THIRD_PERSON_EXPLOSION", 172,
                   "CAMERA_PASS_DISTURBANCE_COCKPIT_EXPLOSION", 177, "CAMERA_PASS_DISTURBANCE_HUD_EXPLOSION", false,
                   0.1f, &ctx.explosionObject);
        weight = WeightByCamera(this);
      } else {
        range = 100.0f;
        PlayPasses(this, 159, "CAMERA_PASS_GUNNER_EXPLOSION_DISTURBANCE", -1, "", -1, "", false, 0.1f,
                   &ctx.explosionObject);
      }
    }
    ctx.explosionFlag = 0;
    ctx.explosionStrength = 1.0f;
  }
  const int32_t nKind = w->GetPlayerObjectKind();
  if (nKind == 5 || nKind == 4) weight = (nKind == 5 && !w->GetGunnerViewFlag()) ? 1.0f : 0.5f;
}

void COrv7CameraModifier_Explosion::Start(const CameraShakeRequest& request) {
  delayState = 0;
  delayTimer = 0.0f;
  if (request.object) sourcePosition = request.object->GetPosition();
}

void COrv7CameraModifier_Explosion::Update(float fDelta, CameraView* pView) {
  CameraDirectorWorld* w = W(this);
  if (!w->GetPlayer()) return;
  const bool bPilot = w->IsPilotMission();
  const int32_t nKind = w->GetPlayerObjectKind();
  if (delayState == 0) {
    const zylib::Vector4 v = pView->GetWorldPosition();
    const float dx = v.x - sourcePosition.x, dy = v.y - sourcePosition.y, dz = v.z - sourcePosition.z;
    distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float fSpeed = (bPilot || nKind != 5) ? 680.0f : 100.0f;
    delayTimer = distance / fSpeed;
    delayState = 1;
  }
  if (delayState == 1) {
    delayTimer -= fDelta;
    if (delayTimer < 0.0f) delayState = 2;
    if (delayState != 2) return;
  }
  const int32_t nView = director->m_nClassifiedKind >= 0 && director->m_nClassifiedKind < 3 ? director->m_nClassifiedKind : 0;
  const CameraPassRecord* p = passes[nView];
  if (!p) {
    FadeOut(0.0f);
    return;
  }
  float fW = range > 0.0f ? Clamp01((range - distance) / range * GetLaterViewScale() * weight) : 0.0f;
  if (!bPilot && nKind == 5) fW *= fW;
  CameraPassSample st, s0;
  const bool bRunning = ORV::COrv7CameraPassDataBase::Sample(p, passTime, false, &st);
  ORV::COrv7CameraPassDataBase::Sample(p, 0.0f, false, &s0);
  zylib::Vector4& pos = pView->m_locator.m_vPosition;
  pos.x += (st.vPosition.x - s0.vPosition.x) * fW;
  pos.y += (st.vPosition.y - s0.vPosition.y) * fW;
  pos.z += (st.vPosition.z - s0.vPosition.z) * fW;
  zylib::Vector4 delta = zylib::QuaternionInverse(s0.qRotation);
  QuaternionMultiply(&delta, st.qRotation);
  const zylib::Vector4 reduced = zylib::QuaternionSlerp(delta, zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f - fW);
  zylib::Vector4 q = zylib::RotationMatrixToQuaternion(pView->m_locator.m_mtxRotation);
  QuaternionMultiply(&q, reduced);
  zylib::QuaternionToMatrix34(&pView->m_locator.m_mtxRotation, q);
  pView->m_fFieldOfView += (st.fFieldOfView - s0.fFieldOfView) * fW * kDegToRad;
  passTime += fDelta;
  if (!bRunning || fW == 0.0f) FadeOut(0.1f);
}

bool COrv7CameraModifier_Explosion::SaveState(const CameraShakeRequest&, CameraModifierRecord* pEvent) {
  const zylib::Vector4& p = director->m_eventContext.explosionObject.GetPosition();
  pEvent->position[0] = p.x;
  pEvent->position[1] = p.y;
  pEvent->position[2] = p.z;
  return true;
}

void COrv7CameraModifier_Explosion::LoadState(const CameraModifierRecord& event) {
  ORV::CameraEventContext& ctx = director->m_eventContext;
  zylib::Vector4& p = ctx.explosionObject.m_current.m_vPosition;
  p = {event.position[0], event.position[1], event.position[2], 1.0f};
  ctx.explosionStrength = 1.0f;
  ctx.explosionFlag = 1;
}

// ---- director-started kinds ----

void COrv7CameraModifier_Oneshot::Stop() { director->m_eventContext.oneshotFinished = 1; }

void COrv7CameraModifier_Oneshot::Update(float fDelta, CameraView* pView) {
  CameraDirectorWorld* w = W(this);
  float fElapsed = 0.0f, fAmplitude = 0.0f;
  if (passNumbers[0] == 197 && w->GetPlayerTypeCode() == 5 && w->GetEventShake(&fElapsed, &fAmplitude))
    weight = EaseInOut(-10.0f, std::max(1.0f - 0.1f * fElapsed, 0.0f), 0.5f, 0.5f) * fAmplitude;
  COrv7CameraModifier::Update(fDelta, pView);
}

bool COrv7CameraModifier_Oneshot::SaveState(const CameraShakeRequest& request, CameraModifierRecord* pEvent) {
  pEvent->valueA = request.passNumbers[0];
  pEvent->valueB = request.passNumbers[1];
  pEvent->valueC = request.passNumbers[2];
  return true;
}

void COrv7CameraModifier_Oneshot::LoadState(const CameraModifierRecord& event) {
  PlayPasses(this, event.valueA, "", event.valueB, "", event.valueC, "", event.weakElsewhere != 0, event.fadeTime);
}

void COrv7CameraModifier_HalcyneZoom::Start(const CameraShakeRequest&) {
  float f = 0.0f;
  if (W(this)->GetNamedObjectDamage("05_en_Halcyne_01_01", &f)) lastDamage = f;
  stepCounter = 0;
}

void COrv7CameraModifier_HalcyneZoom::Update(float, CameraView* pView) {
  float f = 0.0f;
  if (!W(this)->GetNamedObjectDamage("05_en_Halcyne_01_01", &f)) return;
  if (f != lastDamage) {
    if (stepCounter < 18) ++stepCounter;
    lastDamage = f;
  }
  const COrv7CameraParameter* pParam = COrv7CameraParameter::GetInstance();
  const float fFocal = pParam ? pParam->GetFloat(496) : 20.0f;
  const float fTarget = FocalLengthToFov(fFocal) * kDegToRad;
  const float t = Clamp01(static_cast<float>(stepCounter) * 0.055555556f);
  pView->m_fFieldOfView += (fTarget - pView->m_fFieldOfView) * t;
}

void COrv7CameraModifier_Look::Start(const CameraShakeRequest& request) {
  fixedZoom = request.fixedZoom;
  const COrv7CameraParameter* pParam = COrv7CameraParameter::GetInstance();
  const float* pBlock = pParam ? pParam->GetLookBlock(director->m_eventContext.lookSlot.kind) : nullptr;
  fadeOutTime = pBlock ? pBlock[1] : 0.3f;
  W(this)->CameraEventStart(fixedZoom ? 0 : 1);
}

void COrv7CameraModifier_Look::Stop() {
  director->m_eventContext.ClearLookSlot();
  W(this)->CameraEventEnd();
}

void COrv7CameraModifier_Look::Update(float fDelta, CameraView* pView) {
  CameraDirectorWorld* w = W(this);
  ORV::CameraEventContext& ctx = director->m_eventContext;
  ORV::COrv7ObjBase* pPlayer = w->GetPlayer();
  const CameraPassRecord* p = EffectiveViewPass(this);
  ORV::COrv7ObjBase* pTarget = pPlayer && p ? ctx.GetLookTarget() : nullptr;
  if (!pTarget) {
    FadeOut(0.0f);
    ctx.ClearLookSlot();
    return;
  }
  static constexpr float kDefaultBlock[4] = {0.3f, 0.3f, 40.0f, 1.0f};
  const COrv7CameraParameter* pParam = COrv7CameraParameter::GetInstance();
  const float* pBlock = pParam ? pParam->GetLookBlock(ctx.lookSlot.kind) : nullptr;
  if (!pBlock) pBlock = kDefaultBlock;
  aimPoint = ctx.IsLookPass() ? pTarget->m_current.m_vPosition : LookTargetPosition(pTarget);
  zylib::Matrix34 turn;
  LookAtRotationLocal(pView->GetWorldPosition(), pView->m_locator.m_mtxRotation, aimPoint, &turn);
  zylib::Matrix34 rotation;
  rotation.Multiply(pView->m_locator.m_mtxRotation, turn);
  pView->m_locator.m_mtxRotation = rotation;
  CameraPassSample st;
  const bool bRunning = ORV::COrv7CameraPassDataBase::Sample(p, passTime, false, &st);
  float fCap = st.fFieldOfView;
  if (!fixedZoom) {
    const zylib::Vector4& pp = pPlayer->m_current.m_vPosition;
    const zylib::Vector4 v = {aimPoint.x - pp.x, aimPoint.y - pp.y, aimPoint.z - pp.z, 0.0f};
    fCap = AngularSizeDegrees(v, pBlock[2]) * w->GetTargetSizeScale(pTarget);
  }
  if (fCap > 0.0f && pView->m_fFieldOfView > fCap * kDegToRad) pView->m_fFieldOfView = fCap * kDegToRad;
  const float fLastLens = pView->m_lens.afValue[3];
  pView->m_lens = st.lens;
  pView->m_lens.afValue[3] = fLastLens;
  pView->m_flags.fTimeScale =
      fixedZoom ? st.timeScale.fTimeScale : 1.0f - (1.0f - st.timeScale.fTimeScale) * pBlock[3];
  pView->m_flags.bTimeScale = ctx.lookSlot.flag ? st.timeScale.bTimeScale : 0;
  passTime += fDelta;
  if (!bRunning) FadeOut(fadeOutTime);
}

void COrv7CameraModifier_GameOver::Start(const CameraShakeRequest&) { finished = 0; }

void COrv7CameraModifier_GameOver::Update(float fDelta, CameraView* pView) {
  COrv7CameraModifier::Update(fDelta, pView);
  const CameraPassRecord* p = EffectiveViewPass(this);
  CameraDirectorWorld* w = W(this);
  if (p && passTime > PassLength(p) && !finished && w->HasFlightMissionControl()) {
    w->AdvanceGameOverStep();
    finished = 1;
  }
}

void COrv7CameraModifier_Basic::Update(float fDelta, CameraView* pView) {
  CameraDirectorWorld* w = W(this);
  const CameraPassRecord* p = EffectiveViewPass(this);
  if (w->GetPlayerObjectKind() != 3 || !p || p->GetKind() != 13) {
    COrv7CameraModifier::Update(fDelta, pView);
    return;
  }
  float fTurretA = 0.0f, fTurretB = 0.0f;
  w->GetTurretValues(&fTurretA, &fTurretB);
  CameraPassSample sample;
  if (ORV::SampleTimedAxisPass(p, passTime, 2.0f * w->GetTimedAxisInput() - 1.0f, fTurretA, fTurretB, &sample))
    ApplyPoseToView(pView, sample);
  passTime += fDelta;
  if (passTime > kTimedAxisLoop) passTime -= kTimedAxisLoop;
}

void COrv7CameraModifier_Pause::Update(float, CameraView* pView) {
  const int32_t v = director->m_nEffectiveView;
  const bool bVariant = director->m_eventContext.pauseVariant != 0;
  const bool bClose = v == 1 || v == 2;
  const int32_t b = bClose ? (bVariant ? 3 : 1) : (bVariant ? 2 : 0);
  const COrv7CameraParameter* pParam = COrv7CameraParameter::GetInstance();
  const size_t uBase = 736 + 16 * static_cast<size_t>(b);
  pView->m_lens.nEnable = 1;
  pView->m_lens.nFlag = pParam ? pParam->GetInt(uBase) : 1;
  for (int32_t i = 0; i < 3; ++i)
    pView->m_lens.afValue[i] = pParam ? pParam->GetFloat(uBase + 4 + 4 * static_cast<size_t>(i)) : 1.0f;
  pView->m_lens.afValue[3] = bClose ? 1.6f : 18.0f;
}
