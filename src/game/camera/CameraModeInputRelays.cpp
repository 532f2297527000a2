#include <algorithm>
#include <cmath>

#include "core/math/Matrix.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraThirdPersonInputRelay.h"
#include "game/camera/CameraViewMath.h"
#include "game/input/GameInputRecord.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"

namespace {

using AsmAxis = COrv7CameraASMThirdPersonInputRelay::Axis;

float Clamp01(float f) { return std::clamp(f, 0.0f, 1.0f); }

// A travel time that is not a positive finite number reads as fDefault.
float TravelTime(float f, float fDefault) { return std::isfinite(f) && f > 0.0f ? f : fDefault; }

void ChooseAsm(AsmAxis* a, uint32_t* pState, uint32_t uState, float fGoal) {
  *pState = uState;
  a->fFrom = a->fValue;
  a->fTimer = 0.0f;
  a->fTo = fGoal;
}

void TravelAsm(AsmAxis* a, float fDelta, float fTime, float fStrength) {
  a->fTimer = std::clamp(a->fTimer + fDelta, 0.0f, fTime);
  const float k = Clamp01(EaseInOut(fStrength, a->fTimer / fTime, 0.5f, 0.5f));
  a->fValue = Clamp01((1.0f - k) * a->fFrom + k * a->fTo);
}

struct AsmTimings {
  float fA, fB, fSide, fC;
};

AsmTimings ReadAsmTimings(bool bBomber) {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  if (!p) return {2.0f, 2.0f, 0.3f, 1.0f};
  if (bBomber) return {p->GetFloat(328), p->GetFloat(324), p->GetFloat(332), p->GetFloat(320)};
  const float* b = p->GetCameraTypeBlock();
  return {b[2], b[1], b[4], b[0]};
}

bool IsPlayerBomber() {
  const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
  return pInfo && pInfo->GetParam(static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()), 0) == 5;
}

}  // namespace

void COrv7CameraASMThirdPersonInputRelay::Reset() {
  m_auState[0] = m_auState[1] = m_auState[2] = 2;
  m_aAxis[0] = AsmAxis{};
  m_aAxis[1] = AsmAxis{0.25f, 0.0f, 0.5f, 0.25f};
  m_aAxis[2] = AsmAxis{};
  m_nSide = 0;
  m_fTravelHint = 2.0f;
  m_nBomber = IsPlayerBomber() ? 1 : 0;
}

void COrv7CameraASMThirdPersonInputRelay::Update(float fDelta, const GameInputRecord* pInput, bool bInputEnabled) {
  float fA = 0.0f, fB = 0.0f, fC = 0.0f;
  if (pInput && bInputEnabled) {
    fA = GameInputAxis(pInput->fViewTurnLeft) * fDelta - GameInputAxis(pInput->fViewTurnRight) * fDelta;
    fB = GameInputAxis(pInput->fLookB);
    fC = GameInputAxis(pInput->fLookC);
  }
  const AsmTimings t = ReadAsmTimings(m_nBomber != 0);

  // A: 0 heading for 1, 1 heading for 0, 2 heading for 0.5.
  AsmAxis* a = &m_aAxis[0];
  uint32_t* s = &m_auState[0];
  if (fA > 0.001f) {
    if (*s != 0) ChooseAsm(a, s, 0, 1.0f);
  } else if (fA < -0.001f) {
    if (*s != 1) ChooseAsm(a, s, 1, 0.0f);
  } else if (*s != 2) {
    ChooseAsm(a, s, 2, 0.5f);
  }
  TravelAsm(a, fDelta, TravelTime(t.fA, 1.0f), -10.0f);

  // B: the rest goal is the side last pushed to.
  a = &m_aAxis[1];
  s = &m_auState[1];
  if (fB > 0.1f) {
    if (*s != 0) {
      ChooseAsm(a, s, 0, 1.0f);
      m_fTravelHint = 2.0f;
    }
  } else if (fB < -0.1f) {
    if (*s != 1) {
      ChooseAsm(a, s, 1, 0.0f);
      m_fTravelHint = 2.0f;
    }
  } else if (*s != 2) {
    ChooseAsm(a, s, 2, m_nSide == 1 ? 0.25f : 0.75f);
    m_fTravelHint = 1.0f;
  }
  const float fTimeB = std::isfinite(t.fB) && t.fB > 0.0f ? t.fB : 0.0f;
  a->fTimer = Clamp01(a->fTimer + (fTimeB > 0.0f ? fDelta / fTimeB : fDelta));
  const float kB = Clamp01(EaseInOut(-10.0f, a->fTimer, 0.5f, 0.5f));
  a->fValue = Clamp01((1.0f - kB) * a->fFrom + kB * a->fTo);
  const float h = t.fSide * 0.5f;
  if (m_nSide == 1 && a->fValue > 0.5f + h) {
    m_nSide = 0;
  } else if (m_nSide == 0 && a->fValue < 0.5f - h) {
    m_nSide = 1;
  }

  // C: 1 heading for 1, 0 heading for 0, 2 heading for 0.5; a straight line.
  a = &m_aAxis[2];
  s = &m_auState[2];
  if (fC > 0.1f) {
    if (*s != 1) ChooseAsm(a, s, 1, 1.0f);
  } else if (fC < -0.1f) {
    if (*s != 0) ChooseAsm(a, s, 0, 0.0f);
  } else if (*s != 2) {
    ChooseAsm(a, s, 2, 0.5f);
  }
  TravelAsm(a, fDelta, TravelTime(t.fC, 2.0f), 0.0f);
}

void InputRelayAxis::SetGoal(float fNewTimer, float fNewFrom, float fNewTo) {
  fTimer = fNewTimer;
  fFrom = fNewFrom;
  fTo = fNewTo;
  fDistance = std::fabs(fNewTo - fNewFrom);
}

void COrv7CameraDFMThirdPersonInputRelay::Reset() {
  m_uState = 2;
  m_axis.fValue = 0.5f;
  m_axis.SetGoal(0.0f, 0.5f, 0.5f);
  m_fOutX = 0.5f;
  m_fOutY = 1.0f;
  m_fPullWeight = 0.0f;
  m_fPullX = m_fPullY = 0.0f;
  m_fReserved = 1.7f;
  m_bSnap = 0;
}

void COrv7CameraDFMThirdPersonInputRelay::Update(float fDelta, const GameInputRecord* pInput, bool bDfmActive,
                                                 bool bInputEnabled) {
  float v = 0.0f;
  if (pInput && bInputEnabled) {
    v = GameInputAxis(pInput->fViewTurnLeft) * fDelta - GameInputAxis(pInput->fViewTurnRight) * fDelta;
  }
  InputRelayAxis* a = &m_axis;
  if (v > 0.001f) {
    if (m_uState != 0) {
      m_uState = 0;
      a->SetGoal(0.0f, a->fValue, 1.0f);
    }
  } else if (v < -0.001f) {
    if (m_uState != 1) {
      m_uState = 1;
      a->SetGoal(0.0f, a->fValue, 0.0f);
    }
  } else if (m_uState != 2) {
    m_uState = 2;
    a->SetGoal(0.0f, a->fValue, 0.5f);
  }
  a->fTimer = std::clamp(a->fTimer + fDelta, 0.0f, 2.0f);
  const float k = Clamp01(EaseInOut(-20.0f, a->fTimer * 0.5f, 0.5f, 0.5f));
  a->fValue = Clamp01((1.0f - k) * a->fFrom + k * a->fTo);

  Track(fDelta, bDfmActive);
}

void COrv7CameraDFMThirdPersonInputRelay::Track(float fDelta, bool bDfmActive) {
  const ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  ORV::COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  if (!pPlayer) return;
  const ORV::COrv7ObjBase* pTarget = pPlayer->GetTarget();
  if (!pTarget) return;

  zylib::Matrix44 m;
  m.SetRotationTranslationV(pPlayer->m_current.m_mtxRotation, pPlayer->m_current.m_vPosition);
  m.Invert();
  zylib::Vector4 p = pTarget->m_current.m_vPosition;
  p.w = 1.0f;
  m.TransformVector4(&p);
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
  const float b = std::fabs(p.z);
  const float dx = b != 0.0f ? p.x / b : p.x;
  const float dy = b != 0.0f ? p.y / b : p.y;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;

  const COrv7CameraParameter* pParam = COrv7CameraParameter::GetInstance();
  if (m_bSnap) {
    m_fDirX = dx;
    m_fDirY = dy;
    m_bSnap = 0;
  } else {
    const float fRate = pParam ? pParam->GetFloat(152) : 10.0f;
    const float e = fRate * fDelta;
    const float w = e > 0.0f ? std::fmin(e, 1.0f) : 0.0f;
    m_fDirX += (dx - m_fDirX) * w;
    m_fDirY += (dy - m_fDirY) * w;
  }

  float e = m_fDirX, f = m_fDirY;
  if (bDfmActive) {
    const float r = ORV::CameraPlayerReadings().GetDfmCircleProgress(pPlayer);
    const float fWeight = r != 0.0f ? EaseInOut(-30.0f, r, 0.5f, 0.5f) : m_fPullWeight - 0.1f;
    m_fPullWeight = Clamp01(fWeight);
    float ux = m_fDirX, uy = m_fDirY;
    const float fLength = std::sqrt(ux * ux + uy * uy);
    if (fLength > 0.0f) {
      ux /= fLength;
      uy /= fLength;
    }
    const float fDistance = pParam ? pParam->GetFloat(128) : 0.2f;
    const float fLimitRead = pParam ? pParam->GetFloat(132) : 0.01f;
    const float fLimit = std::isfinite(fLimitRead) && fLimitRead > 0.0f ? fLimitRead : 0.0f;
    const float fStepX = ux * fDistance * m_fPullWeight - m_fPullX;
    const float fStepY = uy * fDistance * m_fPullWeight - m_fPullY;
    if (std::isfinite(fStepX) && std::isfinite(fStepY)) {
      m_fPullX += std::clamp(fStepX, -fLimit, fLimit);
      m_fPullY += std::clamp(fStepY, -fLimit, fLimit);
    }
    e = m_fPullX + m_fDirX;
    f = m_fPullY + m_fDirY;
  }
  e = std::clamp(e, -0.2f, 0.2f);
  f = std::clamp(f, -0.2f, 0.2f);
  m_fOutX = (e / 0.2f + 1.0f) * 0.5f;
  m_fOutY = (f / 0.2f + 1.0f) * 0.5f;
}
