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

// One frame of the free look: the look angles move by the stick (x yaw, y pitch; already clamped)
// and the roll-return factor follows. Kinds 1 and 2 move by input x 0.07 x frame time x 30 up to the
// limits, the factor rising or falling by 0.1 a frame; kind 0 moves towards input x limit by the
// factor 0.1 x frame time x 30 and the factor is 0.
struct SCinemaLookStep {
  float fYaw, fPitch, fRollFactor;
  float fUp, fDown, fLeft, fRight;
};
void StepFreeLook(int32_t nKind, float fX, float fY, float fFrameTime, SCinemaLookStep* pLook);

// The flight inputs of an aircraft instance in their order of storage: slots 20, 21, 22, 12,
// clamp(slot 13 - 1, 0, 1), slots 14 to 19, and slot 23 only when `bWithSlot23`; the count (11 or 12).
uint32_t CinemaFlightInputs(const float afSlots[24], bool bWithSlot23, float afOut[12]);
// The part animation's inputs in the order of its fields: slots 20, 22, 21, clamp(slot 13 - 1, 0, 1),
// slot 14, clamp(slot 13, 0, 1), the speed slot 12 x 0.2777778 and the gear value.
void CinemaPartAnimInputs(const float afSlots[24], float fGearValue, float afOut[8]);
// The view mode of an aircraft state's mode word: 1 gives 1, 2 gives 3, 3 gives 4, others 0.
int32_t CinemaViewMode(int32_t nMode);

// The four 16-bit code words of an instance entry's two packed values, in order; 0xFFFF is -1.
void CinemaEntryCodes(uint32_t uValueA, uint32_t uValueB, int32_t anCodes[4]);

namespace ORV {
class COrv7ObjBase;
}

// The services the frame application writes into: the curve evaluation of the model code, the
// cinema camera, the object code's flight inputs and part animation step, and the effect library.
// Null members do nothing (queries answer none); `pfnEvaluate` null evaluates nothing, so no
// curve-driven instance moves. The game's own services are in force until a caller sets others.
struct SCinemaApplyCalls {
  // The curve set of an instance's data evaluated at the frame into 24 slots; false when none.
  bool (*pfnEvaluate)(const void* pCurves, float fFrame, float afSlots[24]) = nullptr;
  // The cinema camera takes the locator (rotation and position) and the vertical field of view.
  void (*pfnCamera)(const zylib::CZyLocator& locator, float fVerticalFov) = nullptr;
  // The sound listener at the camera's place and orientation.
  void (*pfnListener)(const zylib::CZyLocator& locator) = nullptr;
  // The stick pair of the look (the cut-scene pair for kinds 1 and 2, the game pair for kind 0),
  // the input flags (bit 2: the branch button), the demo UI's requests (7 free-camera hint, 1 gaze
  // button, 2 button pressed), the frame time (null: 1/30 s) and the DD camera's look range
  // (up, down, side; false when none).
  void (*pfnStick)(int32_t nKind, float* pX, float* pY) = nullptr;
  uint32_t (*pfnInputFlags)() = nullptr;
  void (*pfnDemoUi)(int32_t nRequest) = nullptr;
  float (*pfnFrameTime)() = nullptr;
  bool (*pfnLookRange)(float* pUp, float* pDown, float* pSide) = nullptr;
  // A skeleton point's local rotation (`cAxis` 'X' or 'Y'); false when the point is not found.
  bool (*pfnBoneRotation)(ORV::COrv7ObjBase* pObject, uint32_t uCode, char cAxis, float fRadians) = nullptr;
  // The object's effect component (player effect for the player aircraft) takes the inputs.
  void (*pfnFlightInputs)(ORV::COrv7ObjBase* pObject, const float* pfInputs, uint32_t uCount, bool bPlayer) = nullptr;
  // One step of 1/29.97 s of the object's part animation with the inputs; `pfCarried` (three
  // values, in and out) only for the one-step animation of 0x4204.
  void (*pfnPartAnimStep)(ORV::COrv7ObjBase* pObject, const float afInputs[8], float* pfCarried) = nullptr;
  // An attachment point of the object's actor in a model slot: its model-space position and
  // rotation after the actor's matrices are recomputed; false when the point does not exist.
  bool (*pfnAttachmentPoint)(ORV::COrv7ObjBase* pObject, int32_t nSlot, uint32_t uPoint, zylib::Vector4* pPosition,
                             zylib::Matrix34* pRotation) = nullptr;
  // The player aircraft's view mode (0, 1, 3 or 4; its display mode and part animation follow) and
  // the camera manager's cockpit flag; the camera director's follow locator; in a gunner scene the
  // followed motion (locator, curve set, frame).
  void (*pfnViewMode)(ORV::COrv7ObjBase* pObject, int32_t nViewMode) = nullptr;
  void (*pfnCockpit)(bool bCockpit) = nullptr;
  void (*pfnFollowLocator)(const zylib::CZyLocator& locator) = nullptr;
  void (*pfnFollowedMotion)(ORV::COrv7ObjBase* pObject, const zylib::CZyLocator& locator, const void* pCurves,
                            float fFrame) = nullptr;
  // The actor's 32-byte light override: eight values, or null to clear it to zeros.
  void (*pfnLightOverride)(ORV::COrv7ObjBase* pObject, const float* pfValues) = nullptr;
  // A path object's motion set to a frame: its position, whether it follows the player; it then
  // advances by 1/29.97 s. False when the object has no motion.
  bool (*pfnPathMotion)(ORV::COrv7ObjBase* pObject, float fFrame, zylib::Vector4* pPosition, bool* pFollowsPlayer) = nullptr;
  // The shape of a curve set: its frame count and whether it has a root channel (channel target
  // 0); false when unknown, which counts as several frames with a root.
  bool (*pfnCurveShape)(const void* pCurves, uint32_t* pFrames, bool* pRoot) = nullptr;
  // A curve set without a root bound to the skeleton of the actor's active model and evaluated at
  // the frame into its local transforms; false when the model has no skeleton.
  bool (*pfnPoseSkeleton)(ORV::COrv7ObjBase* pObject, const void* pCurves, float fFrame) = nullptr;
  // The length in seconds of the actor's gear animation (0: none).
  float (*pfnGearLength)(ORV::COrv7ObjBase* pObject) = nullptr;
  // The effect library: a live effect by key (-1 none), whether a handle is live, whether the
  // effect manager accepts a hash, start or restart (the handle, -1 for a new one; the handle
  // back), a one-shot spawn through a temporary object, stop and move.
  int32_t (*pfnFindLiveEffect)(uint32_t uKey) = nullptr;
  bool (*pfnIsLiveEffect)(int32_t nHandle) = nullptr;
  bool (*pfnAcceptsEffect)(uint32_t uHash, bool bComposite) = nullptr;
  int32_t (*pfnStartEffect)(uint32_t uHash, int32_t nHandle, const zylib::Vector4& vPosition,
                            const zylib::Matrix34& rotation, bool bComposite) = nullptr;
  void (*pfnSpawnOneShotEffect)(uint32_t uHash, const zylib::Vector4& vPosition, const zylib::Matrix34& rotation) = nullptr;
  void (*pfnStopEffect)(int32_t nHandle) = nullptr;
  void (*pfnMoveEffect)(int32_t nHandle, const zylib::Vector4& vPosition, const zylib::Matrix34& rotation) = nullptr;
};
// Null puts the game's own services back (GameCinemaApplyCalls).
void SetCinemaApplyCalls(const SCinemaApplyCalls* pCalls);
const SCinemaApplyCalls& GetCinemaApplyCalls();
