/*
 * Turns directions, angles and pass samples into camera rotations and poses, and shapes the blends
 * between them. Rotations are passed as rows; blending goes through quaternions and comes back
 * through RowsOf. LookRotationLocal is the base of the look helpers: the PartialLook functions
 * choose a frame and direction, reach it and pass the result to SlerpRotationToMatrix.
 * MakeOrbitPose builds a sample with the same turn order, and ApplyPoseToView adds a sample to a
 * view.
 */
#include "game/camera/CameraViewMath.h"

#include <algorithm>
#include <cmath>

#include "core/math/Rotation.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassRecord.h"
#include "game/object/core/ObjBase.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = 0.017453292f;

bool IsTiny(const Vector4& v) {
  return std::fabs(v.x) < zylib::kTinyThreshold && std::fabs(v.y) < zylib::kTinyThreshold &&
         std::fabs(v.z) < zylib::kTinyThreshold;
}

void NormalizeUnlessTiny(Vector4* v) {
  if (!IsTiny(*v)) v->Normalize3();
}

// A x B of rows: A followed by B.
Matrix34 Then(const Matrix34& a, const Matrix34& b) {
  Matrix34 m;
  m.Multiply(b, a);
  return m;
}

Matrix34 RowsOf(const Vector4& q) {
  Matrix34 m;
  zylib::QuaternionToMatrix34(&m, q);
  return m;
}

Matrix34 RotationOf(const Matrix44& m) {
  Matrix34 r;
  r.row[0] = m.row[0];
  r.row[1] = m.row[1];
  r.row[2] = m.row[2];
  return r;
}

}  // namespace

float EasePower(float a, float b, float s, float t) {
  const float d = b - a;
  if (s <= 0.0f) return a + std::pow(t, 1.0f - 0.09f * s) * d;
  return b - d * std::pow(1.0f - t, 1.0f + 0.09f * s);
}

float EaseInOut(float s, float t, float c, float m) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // With s = -20 and c = m = 0.5 the exponent is 2.8, so t = 0.25 gives 0.5 * 0.5^2.8, about 0.07,
  // and the flipped s below gives about 0.93 at 0.75. The early returns also keep both divisors
  // non-zero when c is 0 or 1.
  if (t < c) return EasePower(0.0f, m, s, t / c);
  return EasePower(m, 1.0f, -s, (t - c) / (1.0f - c));
}

float EaseInOutPow20(float t) { return EaseInOut(-20.0f, t, 0.5f, 0.5f); }

float RampFraction(float x, float lo, float hi) {
  if (x < lo) return 0.0f;
  // When lo equals hi the ramp becomes a step, 0 below and 1 from there on, without dividing by
  // zero.
  if (x < hi && lo != hi) return (x - lo) / (hi - lo);
  return 1.0f;
}

float AngularSizeDegrees(const Vector4& v, float fSize) {
  if (fSize == 0.0f) fSize = 1.0f;
  return std::atan2(fSize, v.Length3()) * 57.295776f;
}

int32_t PassLabelToPassNumber(int32_t nLabel) { return nLabel == 0 ? 17 : nLabel + 281; }
int32_t PassNumberToPassLabel(int32_t nNumber) { return nNumber - 281; }

void QuaternionMultiply(Vector4* a, const Vector4& b) {
  // The copy keeps the old components while *a is overwritten; b is read throughout, so it must
  // not refer to *a.
  const Vector4 q = *a;
  a->x = q.w * b.x + q.x * b.w + q.y * b.z - q.z * b.y;
  a->y = q.w * b.y - q.x * b.z + q.y * b.w + q.z * b.x;
  a->z = q.w * b.z + q.x * b.y - q.y * b.x + q.z * b.w;
  a->w = q.w * b.w - q.x * b.x - q.y * b.y - q.z * b.z;
}

void LookRotationLocal(const Vector4& d, const Matrix34& frame, Matrix34* pOut) {
  Matrix34 inverse = frame;
  inverse.Invert();
  Vector4 v = inverse.RotateVector(Vector4{d.x, d.y, d.z, 0.0f});
  NormalizeUnlessTiny(&v);
  // Rounding can leave y just outside [-1, 1], where asin gives NaN.
  const float fPitch = std::asin(std::clamp(v.y, -1.0f, 1.0f));
  const float fYaw = std::atan2(v.x, v.z);
  Matrix34 rx, ry, half;
  rx.SetRotationX(fPitch);
  ry.SetRotationY(fYaw);
  // Pitch and yaw aim +Z's heading at d, but the camera looks down -Z. The half turn comes last,
  // negating x and z and leaving y, which brings -Z onto d. A zero d gives the half turn alone.
  half.SetRotationY(kPi);
  *pOut = Then(Then(rx, ry), half);
}

void LookAtRotationLocal(const Vector4& from, const Matrix34& frame, const Vector4& to, Matrix34* pOut) {
  LookRotationLocal(Vector4{to.x - from.x, to.y - from.y, to.z - from.z, 0.0f}, frame, pOut);
}

void SlerpRotationToMatrix(const Matrix34& a, const Matrix34& b, float t, Matrix44* pOut) {
  const Vector4 q = zylib::QuaternionSlerp(zylib::RotationMatrixToQuaternion(a), zylib::RotationMatrixToQuaternion(b), t);
  pOut->SetRotationTranslation(RowsOf(q), 0.0f, 0.0f, 0.0f);
}

void PartialLookRotation(const Matrix34& frame, const Vector4& d, float t, Matrix44* pOut) {
  Matrix34 identity, look;
  // Starting from the identity makes the result a turn relative to the frame: none at t = 0, the
  // whole look at t = 1.
  identity.SetIdentity();
  LookRotationLocal(d, frame, &look);
  SlerpRotationToMatrix(identity, look, t, pOut);
}

void PartialLookAt(const Matrix44& m, const Vector4& point, float t, Matrix44* pOut) {
  const Vector4& p = m.row[3];
  PartialLookRotation(RotationOf(m), Vector4{point.x - p.x, point.y - p.y, point.z - p.z, 0.0f}, t, pOut);
}

void PartialLookAlong(const Matrix34& rows, const Vector4& d, float t, Matrix44* pOut) {
  Matrix34 identity, look;
  identity.SetIdentity();
  // Negating d points +Z, not -Z, along it. The identity frame leaves the look in the same axes as
  // rows, so the two can be blended.
  LookRotationLocal(Vector4{-d.x, -d.y, -d.z, 0.0f}, identity, &look);
  SlerpRotationToMatrix(rows, look, t, pOut);
}

void InterpolateMatrix(Matrix44* a, const Matrix44& b, float t) {
  const Vector4 q = zylib::QuaternionSlerpNormalized(zylib::RotationMatrixToQuaternion(RotationOf(*a)),
                                                     zylib::RotationMatrixToQuaternion(RotationOf(b)), t);
  const Vector4& pa = a->row[3];
  const Vector4& pb = b.row[3];
  // pa refers into *a, so the new translation must be complete before *a is written; passing the
  // sums as arguments of one call ensures that.
  a->SetRotationTranslation(RowsOf(q), pa.x + (pb.x - pa.x) * t, pa.y + (pb.y - pa.y) * t,
                            pa.z + (pb.z - pa.z) * t);
}

void HeadingRotation(const Matrix34& rows, Matrix34* pOut) {
  const Vector4& f = rows.row[2];
  const bool bTiny = std::fabs(f.x) < zylib::kTinyThreshold && std::fabs(f.z) < zylib::kTinyThreshold;
  pOut->SetRotationY(bTiny ? 0.0f : std::atan2(f.x, f.z));
}

void MakeOrbitPose(float fPitch, float fYaw, const Vector4& offset, const Vector4& origin, CameraPassSample* pOut) {
  Matrix34 rx, ry, half;
  rx.SetRotationX(fPitch);
  ry.SetRotationY(fYaw);
  half.SetRotationY(kPi);
  const Matrix34 r = Then(Then(rx, ry), half);
  // At zero pitch and yaw only the half turn acts: offset (0, 1, 25) becomes (0, 1, -25), behind
  // the origin, with the camera facing +Z. Only position and rotation are written, so the sample's
  // other fields stay as they were.
  const Vector4 p = r.RotateVector(Vector4{offset.x, offset.y, offset.z, 0.0f});
  pOut->vPosition = Vector4{p.x + origin.x, p.y + origin.y, p.z + origin.z, origin.w};
  pOut->qRotation = zylib::RotationMatrixToQuaternion(r);
}

void PoseToMatrix(const CameraPassSample& pose, Matrix44* pOut) {
  if (!pOut) return;
  pOut->SetRotationTranslation(RowsOf(pose.qRotation), pose.vPosition.x, pose.vPosition.y, pose.vPosition.z);
}

void ApplyPoseToView(CameraView* pView, const CameraPassSample& pose) {
  Matrix34& rows = pView->m_locator.m_mtxRotation;
  Vector4& position = pView->m_locator.m_vPosition;
  // The offset is turned by the view's rows as they stood before this sample, so this must precede
  // the write to rows below.
  const Vector4 d = rows.RotateVector(Vector4{pose.vPosition.x, pose.vPosition.y, pose.vPosition.z, 0.0f});
  position.x += d.x;
  position.y += d.y;
  position.z += d.z;
  Vector4 q = zylib::RotationMatrixToQuaternion(rows);
  QuaternionMultiply(&q, pose.qRotation);
  rows = RowsOf(q);
  // Samples hold degrees and the view radians. The angle accumulates, while the lens is replaced.
  pView->m_fFieldOfView += pose.fFieldOfView * kDegToRad;
  pView->m_lens = pose.lens;
}

void ApplyCameraParameterTilt(CameraPassSample* pPose) { ApplyLookBlockTilt(pPose, 0, 88); }

void ApplyLookBlockTilt(CameraPassSample* pPose, size_t uOffset, size_t uPitch) {
  const COrv7CameraParameter* pParameter = COrv7CameraParameter::GetInstance();
  if (!pParameter || !pPose) return;
  // Offsets are in bytes and become float indices by dividing by 4, so they must be multiples of
  // 4: 88 reads float 22. The checks leave room for three floats and for one; a failed check
  // leaves the pose unchanged.
  if (uOffset + 12 > COrv7CameraParameter::kLookBlockSize || uPitch + 4 > COrv7CameraParameter::kLookBlockSize) return;
  const float* pLook = pParameter->GetLook();
  const float* o = pLook + uOffset / 4;
  const Matrix34 rows = RowsOf(pPose->qRotation);
  const Vector4 d = rows.RotateVector(Vector4{o[0], o[1], o[2], 0.0f});
  pPose->vPosition.x += d.x;
  pPose->vPosition.y += d.y;
  pPose->vPosition.z += d.z;
  Matrix34 tilt;
  tilt.SetRotationX(pLook[uPitch / 4] * kDegToRad);
  pPose->qRotation = zylib::RotationMatrixToQuaternion(Then(tilt, rows));
}

void LimitStickVector(float* pX, float* pY) {
  float x = *pX, y = *pY;
  // Only diagonal input is shortened: (1, 1) has length 1.41, is cut to 1.02 and gives about 0.72
  // on both axes. The angle is measured from the Y axis, hence sine for x and cosine for y.
  if (x != 0.0f && y != 0.0f) {
    const float r = std::min(std::sqrt(x * x + y * y), 1.02f);
    const float a = std::atan2(x, y);
    y = std::cos(a) * r;
    x = std::sin(a) * r;
  }
  *pX = std::clamp(x, -1.0f, 1.0f);
  *pY = std::clamp(y, -1.0f, 1.0f);
}

zylib::Vector4 GetTargetLocalDirection(const ORV::COrv7ObjBase& obj, const zylib::Vector4& point) {
  const zylib::Vector4& p = obj.m_current.m_vPosition;
  const zylib::Matrix34& r = obj.m_current.m_mtxRotation;
  const zylib::Vector4 w = {point.x - p.x, point.y - p.y, point.z - p.z, 0.0f};
  zylib::Vector4 l = {w.x * r.row[0].x + w.y * r.row[0].y + w.z * r.row[0].z,
                      w.x * r.row[1].x + w.y * r.row[1].y + w.z * r.row[1].z,
                      w.x * r.row[2].x + w.y * r.row[2].y + w.z * r.row[2].z, 0.0f};
  constexpr float kTiny = 0.000015258789f;
  if (std::fabs(l.x) >= kTiny || std::fabs(l.y) >= kTiny || std::fabs(l.z) >= kTiny) {
    const float f = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
    l = {l.x / f, l.y / f, l.z / f, 0.0f};
  }
  return l;
}

void GetTargetBearingFractions(const ORV::COrv7ObjBase& obj, const zylib::Vector4& point, float* pPitch,
                               float* pYaw) {
  constexpr float kPi = 3.1415927f;
  constexpr float kHalfPi = 1.5707964f;
  const zylib::Vector4 d = GetTargetLocalDirection(obj, point);
  // A point straight along the object's +X gives yaw 0.5, and one straight up gives pitch 1. At
  // the object's own position the direction is zero and so are both fractions.
  if (pYaw) *pYaw = std::clamp(std::atan2(d.x, d.z), -kPi, kPi) / kPi;
  if (pPitch) *pPitch = std::clamp(std::asin(std::clamp(d.y, -1.0f, 1.0f)), -kHalfPi, kHalfPi) / kHalfPi;
}
