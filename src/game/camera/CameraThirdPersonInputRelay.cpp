/*
 * Turns camera-look input into three eased values between 0 and 1. Update reads the input, then
 * for each axis a choose function picks the state and goal and Travel moves the value toward that
 * goal. The state remembers the goal between steps, so held input does not restart the curve.
 * Choosing comes before travelling, so a new goal takes effect in the same step.
 */
#include "game/camera/CameraThirdPersonInputRelay.h"

#include <algorithm>
#include <cmath>

#include "game/camera/CameraParameter.h"
#include "game/camera/CameraViewMath.h"
#include "game/input/GameInputRecord.h"

namespace {

float Clamp01(float f) { return std::clamp(f, 0.0f, 1.0f); }

void Choose(COrv7CameraThirdPersonInputRelay::Axis* a, uint32_t uState, float fGoal) {
  a->uState = uState;
  // Travel starts at the current value, so a goal changed halfway causes no jump.
  a->fFrom = a->fValue;
  a->fTimer = 0.0f;
  a->fTo = fGoal;
  a->fDistance = std::fabs(fGoal - a->fFrom);
}

// States 0 heading for 1, 1 heading for 0, 2 heading for 0.5.
void ChooseLinear(COrv7CameraThirdPersonInputRelay::Axis* a, float v, float z) {
  if (v > z) {
    if (a->uState == 1 || a->uState == 2) Choose(a, 0, 1.0f);
  } else if (v < -z) {
    if (a->uState == 0 || a->uState == 2) Choose(a, 1, 0.0f);
  } else if (a->uState == 0 || a->uState == 1) {
    Choose(a, 2, 0.5f);
  }
}

// States 0 heading for 0, 1 back from 0, 2 heading for 1, 3 back from 1, 4 at rest.
void ChooseGlance(COrv7CameraThirdPersonInputRelay::Axis* a, float v, float z) {
  if (v > z) {
    if (a->uState == 2) {
      // Held input swings out to 1 and back to 0.5 once; state 3 then lasts until the input
      // centres or reverses.
      if (a->fValue == 1.0f) Choose(a, 3, 0.5f);
    } else if (a->uState != 3) {
      Choose(a, 2, 1.0f);
    }
  } else if (v < -z) {
    if (a->uState == 0) {
      if (a->fValue == 0.0f) Choose(a, 1, 0.5f);
    } else if (a->uState != 1) {
      Choose(a, 0, 0.0f);
    }
  } else if (a->uState <= 3) {
    Choose(a, 4, 0.5f);
  }
}

// A travel time of 0 reaches the goal at once.
void Travel(COrv7CameraThirdPersonInputRelay::Axis* a, float fDelta, float fTime) {
  float k = 1.0f;
  if (fTime > 0.0f) {
    a->fTimer = std::clamp(a->fTimer + fDelta, 0.0f, fTime);
    k = Clamp01(EaseInOut(-10.0f, a->fTimer / fTime, 0.5f, 0.5f));
  } else {
    a->fTimer = 0.0f;
  }
  a->fValue = Clamp01((1.0f - k) * a->fFrom + k * a->fTo);
}

}  // namespace

void COrv7CameraThirdPersonInputRelay::Reset() {
  for (Axis& a : m_aAxis) a = Axis{};
  // State 2 means heading for 0.5 to ChooseLinear but heading for 1 to ChooseGlance, so this axis
  // must start in 4.
  m_aAxis[2].uState = 4;
}

void COrv7CameraThirdPersonInputRelay::Update(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive) {
  const bool bRead = pInput && bFreeLookActive;
  float fA = 0.0f, fB = 0.0f, fC = 0.0f;
  if (bRead) {
    // Scaled by the step time, so at 60 steps a second the 0.001 threshold stands for a net input
    // of 0.06.
    fA = GameInputAxis(pInput->fViewTurnLeft) * fDelta - GameInputAxis(pInput->fViewTurnRight) * fDelta;
    fB = GameInputAxis(pInput->fLookB);
    fC = GameInputAxis(pInput->fLookC);
  }
  const COrv7CameraParameter* pParam = COrv7CameraParameter::GetInstance();
  const float fTimeA = pParam ? pParam->m_fRelayTravelTime : 2.0f;
  ChooseLinear(&m_aAxis[0], fA, 0.001f);
  Travel(&m_aAxis[0], fDelta, fTimeA);
  ChooseLinear(&m_aAxis[1], fB, 0.1f);
  Travel(&m_aAxis[1], fDelta, 2.0f);
  ChooseGlance(&m_aAxis[2], fC, 0.1f);
  Travel(&m_aAxis[2], fDelta, 1.0f);
}
