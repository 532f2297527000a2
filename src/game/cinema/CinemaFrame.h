// What an active instance does in the played frame: the camera snapshot and its blend, the stick
// clamp of the free look, the 16:9 field of view, the gear step of aircraft instances and the
// bone axis of rotation codes; and the services the application writes into.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"

// A camera snapshot used for blending.
struct CinemaCameraView {
  zylib::Vector4 vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 vTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::CZyLocator locator;
  float afLens[6] = {2.4f, 20.0f, 0.0f, 0.0f, 0.0f, 1.6f};
  uint32_t uFlags = 0;
  uint8_t bFlag = 0;
  float fFov = 0.0f;
  float fFovDegrees = 0.0f;

  CinemaCameraView() { Reset(); }
  void Reset();
};

// The pair keeps its direction and its length becomes min(1, 1.25 x length) when either
// component's magnitude is 1/65536 or more.
void ClampStick(float* pX, float* pY);
float LerpClamped(float a, float b, float t);
// The vertical field of view of a horizontal one at 16:9: 2 atan(tan(h / 2) x 0.5625).
float CinemaVerticalFov(float fHorizontal);
// One blend step; true when it ended (the time then equals the duration).
bool BlendCameraView(float fStep, float* pTime, float fDuration, const CinemaCameraView& from,
                     const CinemaCameraView& to, CinemaCameraView* pOut, bool bBlendPosition);
// The gear position (seconds) and value by the state value (0 up, 1 lowering, 2 raising, 3 down);
// W is half the gear animation's length.
void StepCinemaGear(int32_t nStateValue, float fW, float* pPosition, float* pGearValue);
// 'Y' for codes 32794 to 32819, 'X' for 32820 to 32828, 0 for others.
char CinemaBoneAxis(uint32_t uCode);

namespace ORV {
class COrv7ObjBase;
}

// The services the frame application writes into: the curve evaluation of the model code and the
// cinema camera, bone and effect calls. Null members do nothing; `pfnEvaluate` null evaluates
// nothing, so no curve-driven instance moves.
struct SCinemaApplyCalls {
  // The curve set of an instance's data evaluated at the frame into 24 slots; false when none.
  bool (*pfnEvaluate)(const void* pCurves, float fFrame, float afSlots[24]) = nullptr;
  void (*pfnCamera)(const zylib::CZyLocator& locator, float fVerticalFov) = nullptr;
  void (*pfnBoneRotation)(ORV::COrv7ObjBase* pObject, uint32_t uCode, char cAxis, float fRadians) = nullptr;
  void (*pfnPartFrame)(ORV::COrv7ObjBase* pObject, uint32_t uCode, float fValue, float fScale) = nullptr;
  void (*pfnEffect)(uint32_t uHash, const zylib::Vector4& vPosition, int32_t nMode, bool bComposite) = nullptr;
};
void SetCinemaApplyCalls(const SCinemaApplyCalls* pCalls);
const SCinemaApplyCalls& GetCinemaApplyCalls();
