// Shared helpers of the views, transitions and modifiers: easing curves, look rotations and the
// application of pass samples to views. Rotations are rows (row-vector); cameras look down -Z.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Locator.h"

class CameraView;
struct CameraPassSample;
namespace ORV {
class COrv7ObjBase;
}

// With d = b - a: s <= 0 gives a + t^(1 - 0.09 s) d, s > 0 gives b - d (1 - t)^(1 + 0.09 s).
float EasePower(float a, float b, float s, float t);
// 0 for t <= 0, 1 for t >= 1; the curve passes through (c, m).
float EaseInOut(float s, float t, float c = 0.5f, float m = 0.5f);
float EaseInOutPow20(float t);
float RampFraction(float x, float lo, float hi);
// Degrees subtended by size at the length of v; a size of 0 counts as 1.
float AngularSizeDegrees(const zylib::Vector4& v, float fSize);

// The point's direction in the object's frame, normalised unless tiny.
zylib::Vector4 GetTargetLocalDirection(const ORV::COrv7ObjBase& obj, const zylib::Vector4& point);
// Yaw of that direction over pi and its pitch over pi/2, each in [-1, 1].
void GetTargetBearingFractions(const ORV::COrv7ObjBase& obj, const zylib::Vector4& point, float* pPitch,
                               float* pYaw);

int32_t PassLabelToPassNumber(int32_t nLabel);
int32_t PassNumberToPassLabel(int32_t nNumber);

// a := a x b (Hamilton).
void QuaternionMultiply(zylib::Vector4* a, const zylib::Vector4& b);

// Rows, in the frame's axes, of a camera whose -Z points along d.
void LookRotationLocal(const zylib::Vector4& d, const zylib::Matrix34& frame, zylib::Matrix34* pOut);
void LookAtRotationLocal(const zylib::Vector4& from, const zylib::Matrix34& frame, const zylib::Vector4& to,
                         zylib::Matrix34* pOut);
// Zero translation; rotation = slerp of the two rotations' quaternions.
void SlerpRotationToMatrix(const zylib::Matrix34& a, const zylib::Matrix34& b, float t, zylib::Matrix44* pOut);
void PartialLookRotation(const zylib::Matrix34& frame, const zylib::Vector4& d, float t, zylib::Matrix44* pOut);
void PartialLookAt(const zylib::Matrix44& m, const zylib::Vector4& point, float t, zylib::Matrix44* pOut);
void PartialLookAlong(const zylib::Matrix34& rows, const zylib::Vector4& d, float t, zylib::Matrix44* pOut);
// a := normalised slerp of the rotations and lerp of the translations.
void InterpolateMatrix(zylib::Matrix44* a, const zylib::Matrix44& b, float t);
// The heading of the rows' forward axis alone.
void HeadingRotation(const zylib::Matrix34& rows, zylib::Matrix34* pOut);
// Position = offset turned by R_X(pitch) R_Y(yaw) R_Y(pi) plus origin; rotation its quaternion.
void MakeOrbitPose(float fPitch, float fYaw, const zylib::Vector4& offset, const zylib::Vector4& origin,
                   CameraPassSample* pOut);

// Nothing when pOut is null.
void PoseToMatrix(const CameraPassSample& pose, zylib::Matrix44* pOut);
// Adds a sample to a view: position turned by the view's rows, rotation composed, degrees added.
void ApplyPoseToView(CameraView* pView, const CameraPassSample& pose);
// Adds the camera parameter's look offset and pitch to a pose.
void ApplyCameraParameterTilt(CameraPassSample* pPose);
// The same with the offset's three floats and the pitch at the given look-block byte offsets.
void ApplyLookBlockTilt(CameraPassSample* pPose, size_t uOffset, size_t uPitch);
// Both non-zero: length held to 1.02 along its angle; then each clamped to [-1, 1].
void LimitStickVector(float* pX, float* pY);
