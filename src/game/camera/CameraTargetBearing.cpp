/*
 * Works out where a target lies relative to a view and how strongly the camera should turn to it.
 * Look sets and damping come from the camera parameters, with built-in values when there is no
 * parameter object. TargetOffAxisRamp takes an offset from InterpolatedTargetOffset into a view
 * frame and turns its angles into a weight, and DampByControl reduces a weight by a player
 * control.
 */
#include "game/camera/CameraTargetBearing.h"

#include <algorithm>
#include <cmath>

#include "core/math/Matrix.h"
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraViewMath.h"
#include "game/object/core/ObjBase.h"
#include "save/SettingParamList.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDegToRad = 0.017453292f;

// Tests each component by itself, not the length. It guards the normalisations here against
// near-zero vectors.
bool Tiny(const Vector4& v) {
  return std::fabs(v.x) < zylib::kTinyThreshold && std::fabs(v.y) < zylib::kTinyThreshold &&
         std::fabs(v.z) < zylib::kTinyThreshold;
}

// d taken into the frame and normalised unless tiny.
Vector4 IntoFrame(const Vector4& d, const Matrix34& frame) {
  Matrix34 inverse = frame;
  inverse.Invert();
  Vector4 v = inverse.RotateVector(Vector4{d.x, d.y, d.z, 0.0f});
  v.w = 0.0f;
  if (!Tiny(v)) v.Normalize3();
  return v;
}

TargetLookSet ReadSet(size_t uOffset, const TargetLookSet& fallback) {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  if (!p) return fallback;
  TargetLookSet s;
  // Five consecutive floats: offset 64 covers 64 to 80, and the matching damping value follows at
  // 84.
  for (size_t i = 0; i < 5; ++i) s.afValue[i] = p->GetFloat(uOffset + 4 * i);
  return s;
}

float ReadFloat(size_t uOffset, float fDefault) {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  return p ? p->GetFloat(uOffset) : fDefault;
}

}  // namespace

Matrix34 GetViewLocatorRows(const ORV::COrv7ObjBase* pPlayer, bool bFlag) {
  Matrix34 rows;
  rows.SetIdentity();
  if (!pPlayer) return rows;
  rows = pPlayer->m_current.m_mtxRotation;
  if (ORV::CameraPlayerReadings().IsPlayer(pPlayer)) {
    // The flag has an effect only while the camera type setting is 0. Objects other than the
    // player keep their own rotation, and null gives identity.
    const bool bB = bFlag && GetCurrentSettingParamList().GetValue(COrv7CameraParameter::kCameraTypeSetting) == 0;
    rows = ORV::CameraPlayerReadings().GetEngineLocator(const_cast<ORV::COrv7ObjBase*>(pPlayer), bB)->m_mtxRotation;
  }
  return rows;
}

Matrix34 TurnViewLocatorToward(const ORV::COrv7ObjBase* pPlayer, const Vector4& target) {
  const Matrix34 rows = GetViewLocatorRows(pPlayer, true);
  if (!pPlayer) return rows;
  Vector4 f = rows.row[2];
  const Vector4& o = pPlayer->m_current.m_vPosition;
  Vector4 d = {target.x - o.x, target.y - o.y, target.z - o.z, 0.0f};
  // Without a usable forward axis or target direction there is nothing to turn towards, so the
  // rows come back unturned.
  if (Tiny(f) || Tiny(d)) return rows;
  f.w = 0.0f;
  f.Normalize3();
  d.Normalize3();
  Matrix34 turn;
  zylib::MatrixRotateTowards(&turn, f, d, 1.0f);
  Matrix34 m;
  m.Multiply(turn, rows);
  return m;
}

TargetLookSet GetDfmTpLookSet() { return ReadSet(64, TargetLookSet{{0.9f, 5.0f, 5.0f, 25.0f, 25.0f}}); }
TargetLookSet GetDfmCockpitLookSet() { return ReadSet(88, TargetLookSet{{0.9f, 10.0f, 10.0f, 20.0f, 20.0f}}); }
float GetDfmTpControlDamping() { return ReadFloat(84, 0.5f); }
float GetDfmCockpitControlDamping() { return ReadFloat(108, 0.5f); }

Vector4 InterpolatedTargetOffset(const ORV::COrv7ObjBase* pA, const ORV::COrv7ObjBase* pB, const Vector4& origin,
                                 const TargetLookSet& set) {
  if (!pA || !pB) return Vector4{0.0f, 0.0f, 0.0f, 0.0f};
  const Vector4& a = pA->m_current.m_vPosition;
  const Vector4& b = pB->m_current.m_vPosition;
  const float k = set.afValue[0];
  // Moves from B towards A by the first value of the set. With k = 0.9, A at x = 1000 and B at 0,
  // the point is at 900 before the origin is taken off.
  return {b.x + (a.x - b.x) * k - origin.x, b.y + (a.y - b.y) * k - origin.y, b.z + (a.z - b.z) * k - origin.z, a.w};
}

float TargetOffAxisRamp(const ORV::COrv7ObjBase* pA, const ORV::COrv7ObjBase* pB, const Matrix34& frame,
                        const TargetLookSet& set, const Vector4& origin) {
  if (!pA || !pB) return 0.0f;
  if (GetCurrentSettingParamList().GetValue(COrv7CameraParameter::kCameraTypeSetting) != 0) return 0.0f;
  const Vector4 p = IntoFrame(InterpolatedTargetOffset(pA, pB, origin, set), frame);
  const float fYaw = std::fabs(std::atan2(p.x, p.z));
  const float fPitch = std::fabs(std::atan2(p.y, p.z));
  const float* s = set.afValue;
  // Elements 2 and 4 bound the yaw ramp, 1 and 3 the pitch ramp, in degrees, and the larger result
  // wins. Absolute angles make left and right, or up and down, count alike.
  return std::max(RampFraction(fYaw, s[2] * kDegToRad, s[4] * kDegToRad),
                  RampFraction(fPitch, s[1] * kDegToRad, s[3] * kDegToRad));
}

float DampByControl(const ORV::COrv7ObjBase* pPlayer, float w, float fDamping) {
  if (!ORV::GetPlayerPlane(const_cast<ORV::COrv7ObjBase*>(pPlayer))) return w;
  const float m = std::clamp(fDamping, 0.0f, 1.0f);
  const float t = ORV::GetPlayerControlElement(pPlayer, 8);
  // A control value of -1 leaves w whole and +1 scales it by 1 - m. With m = 0.5, a control of 0
  // gives 0.75 w.
  return w * (1.0f - m + m * (1.0f - (t + 1.0f) * 0.5f));
}

bool GetCockpitAttachPosition(const ORV::COrv7ObjBase* pPlayer, Vector4* pOut, bool /*bWhich*/) {
  if (!pOut) return false;
  *pOut = {0.0f, 0.0f, 0.0f, 0.0f};
  // The output is already zeroed here, so a failed lookup returns false with a zero vector. The
  // last parameter has no influence on the result.
  Matrix44 m;
  if (!pPlayer || !COrv7CameraImpl::GetAttachPointMatrix(pPlayer, 220, &m)) return false;
  *pOut = m.row[3];
  return true;
}
