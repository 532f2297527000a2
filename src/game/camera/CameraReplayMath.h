// Curves, lens and look helpers of the replay shot cameras.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "game/camera/CameraMath.h"

// The hand-held wobble of an eye or target: start, goal, offset, velocity and its own clock.
using CameraWobbleState = CameraSwayState;

// A zero period leaves the state as it is; else one step of the random drift (see CameraSwayState).
void HandheldShake(CameraWobbleState* pState, float fPeriod, float fAmplitude, float fDelta);
void ResetWobble(CameraWobbleState* pState);
// t clamped to 0..1.
float CubicBezier(float t, float a, float b, float c, float d);
inline float CubicBezier(float t, const float* p) { return CubicBezier(t, p[0], p[1], p[2], p[3]); }
// Per x, y, z; without bAdd w becomes 0, with it the sum is added to *pOut.
void BezierPoint(zylib::Vector4* pOut, float t, const zylib::Vector4* pControl, bool bAdd = false);
// The three ease curves (slow start, slow start and end, fast start) at t, w = 0.
zylib::Vector4 EaseCurve(float t);
// 0 below 0, 1 above 1; power 20 toward each end around 0.5.
float CameraZoomCurve(float t);
// Rows of a camera at eye looking at target with the given up vector (-Z forward).
void LookAtMatrix(const zylib::Vector4& eye, const zylib::Vector4& up, const zylib::Vector4& target,
                  zylib::Matrix34* pOut);
// Radians of a 36 x 24 frame; the focal length is held to 10..4000 mm.
float FilmFocalLengthToFov(float fFocal);
// RandInt() / 32767.
float RandUnit();
// The rotation of the direction angles from one point to another (no roll).
void DirectionRotation(const zylib::Vector4& from, const zylib::Vector4& to, zylib::Matrix34* pOut);
