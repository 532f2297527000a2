/*
 * Turns camera poses, fields of view and lens settings into the matrices and angles that describe
 * a view. A CameraView is filled from a camera through FromCamera and then answers from its own
 * copy, apart from the aspect, near and far values, which GetProjectionMatrix reads from the
 * shared COrv7CameraSet. Locator positions are offsets from an anchor, so world-space results add
 * the two. Both view matrix paths end in LocatorToViewMatrix, which replaces unusable poses before
 * inverting. Fields of view are stored in radians, while the focal length conversions work in
 * degrees.
 */
#include "game/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/RenderTexturePool.h"

namespace {

constexpr float kRadiansToDegrees = 57.295776f;

// NaN, infinite, or so large that adding 1 changes nothing (2^24 and above).
bool IsBad(float x) {
  // Volatile forces the sum to be stored as a float. Kept in higher precision, a large x could
  // still differ from x + 1 and pass the test.
  volatile float fNext = x + 1.0f;
  return x != x || x == fNext;
}

bool IsBadRotation(const zylib::Matrix34& m) {
  for (const zylib::Vector4& r : m.row) {
    if (IsBad(r.x) || IsBad(r.y) || IsBad(r.z)) return true;
  }
  return false;
}

float Atan2OrZero(float y, float x) {
  // When both parts are near zero the angle would be decided by rounding noise, so it is pinned to
  // 0.
  if (std::fabs(y) < zylib::kTinyThreshold && std::fabs(x) < zylib::kTinyThreshold) return 0.0f;
  return std::atan2(y, x);
}

void SetIdentityPose(zylib::CZyLocator& locator) {
  locator.m_mtxRotation.SetIdentity();
  locator.m_vPosition.x = 0.0f;
  locator.m_vPosition.y = 0.0f;
  locator.m_vPosition.z = 0.0f;
}

float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

}  // namespace

// ---- blends ----

void LensBlock::Blend(const LensBlock& a, const LensBlock& b, float t, LensBlock* pOut) {
  // Only the four values are weighted. The two switches are on if either side has them on, even at
  // t = 0 or 1. Each field is read before it is written, so pOut may be a or b.
  const float u = Clamp01(t);
  pOut->nEnable = (a.nEnable != 0 || b.nEnable != 0) ? 1 : 0;
  pOut->nFlag = (a.nFlag != 0 || b.nFlag != 0) ? 1 : 0;
  for (int32_t n = 0; n < 4; ++n) pOut->afValue[n] = (1.0f - u) * a.afValue[n] + u * b.afValue[n];
}

void TimeScaleRequest::Blend(const TimeScaleRequest& a, const TimeScaleRequest& b, float t, TimeScaleRequest* pOut) {
  const float u = Clamp01(t);
  if (!a.bTimeScale && !b.bTimeScale) {
    pOut->fTimeScale = 0.0f;
    pOut->bTimeScale = 0;
    return;
  }
  // A side without a request counts as scale 1: a without one, b at 0.5 and t = 0.5 give 0.75.
  const float fA = a.bTimeScale ? a.fTimeScale : 1.0f;
  const float fB = b.bTimeScale ? b.fTimeScale : 1.0f;
  pOut->fTimeScale = (1.0f - u) * fA + u * fB;
  pOut->bTimeScale = 1;
}

// ---- conversions ----

float FovToFocalLength(float fDegrees) {
  // The sine below would be 0 here, so this avoids a division by zero.
  if (fDegrees == 0.0f) return 0.0f;
  // Half the angle, in radians. For 90 degrees h is 45 degrees, sine and cosine cancel, and the
  // result is 24.003 * 0.5 = 12.0015.
  const float h = fDegrees * 0.5f * 3.1415927f * 0.0055555557f;
  return 24.003f / std::sin(h) * std::cos(h) * 0.5f;
}

float FovToFocalLengthScaled(float fDegrees) { return FovToFocalLength(fDegrees) * 0.84375f; }

float FocalLengthToFov(float fMillimetres) {
  if (fMillimetres == 0.0f) return 0.0f;
  // Inverse of FovToFocalLength, not of the scaled form: 12.0015 gives atan2(24.003, 24.003), 45
  // degrees, doubled to 90.
  return 2.0f * std::atan2(24.003f, 2.0f * fMillimetres) * 180.0f * 0.31830987f;
}

zylib::Matrix44 LocatorToViewMatrix(const zylib::CZyLocator& locator) {
  zylib::Matrix44 m;
  m.SetIdentity();
  zylib::Matrix34 rotation = locator.m_mtxRotation;
  if (IsBadRotation(rotation)) rotation.SetIdentity();
  for (int32_t n = 0; n < 3; ++n) {
    zylib::Vector4 r = rotation.row[n];
    const float fLength = r.Length3();
    // A zero row stays zero rather than becoming NaN.
    if (fLength != 0.0f) {
      // Scaling to unit length removes any scale in the locator, which would otherwise end up in
      // the view matrix.
      r.x /= fLength;
      r.y /= fLength;
      r.z /= fLength;
    }
    m.row[n] = {r.x, r.y, r.z, 0.0f};
  }
  // A singular rotation (a zero row, or rows in one plane) has no inverse: the identity rotation,
  // as for a bad one.
  const zylib::Vector4 &a = m.row[0], &b = m.row[1], &c = m.row[2];
  const float fDet = a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
  // With unit rows the determinant measures only how far they are from lying in one plane,
  // whatever the original scale. The negated comparison also catches a NaN.
  if (!(std::fabs(fDet) >= zylib::kTinyThreshold)) {
    m.row[0] = {1.0f, 0.0f, 0.0f, 0.0f};
    m.row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
    m.row[2] = {0.0f, 0.0f, 1.0f, 0.0f};
  }
  const zylib::Vector4& p = locator.m_vPosition;
  // A bad position falls back to the origin on its own; the rotation worked out above is kept.
  if (IsBad(p.x) || IsBad(p.y) || IsBad(p.z)) {
    m.row[3] = {0.0f, 0.0f, 0.0f, 1.0f};
  } else {
    m.row[3] = {p.x, p.y, p.z, 1.0f};
  }
  // Up to here m places the camera in the world, with the translation in row 3. The inverse takes
  // world points into camera space.
  m.Invert();
  // Sets the corner to exactly 1, whatever rounding the inversion left there.
  m.At(3, 3) = 1.0f;
  return m;
}

// ---- COrv7Camera ----

COrv7Camera::COrv7Camera() {
  std::memset(m_szName, 0, sizeof(m_szName));
  std::strncpy(m_szName, "no name", sizeof(m_szName) - 1);
}

COrv7Camera::~COrv7Camera() = default;

float COrv7Camera::GetFocalLength() const { return FovToFocalLength(GetFieldOfView() * kRadiansToDegrees); }

// The name survives a reset; only the pose, anchor, field of view and lens go back to defaults.
void COrv7Camera::Reset() {
  SetIdentityPose(m_locator);
  m_vAnchor = {0.0f, 0.0f, 0.0f, 1.0f};
  m_fFieldOfView = kDefaultCameraFov;
  m_lens = LensBlock{};
}

bool COrv7Camera::OverridePassKinds(int32_t*, int32_t*, int32_t*) { return false; }

zylib::Matrix44 COrv7Camera::GetViewMatrix() const {
  // The anchor is added to a copy, so the camera's own locator stays relative to it.
  zylib::CZyLocator world(m_locator);
  world.m_vPosition.x += m_vAnchor.x;
  world.m_vPosition.y += m_vAnchor.y;
  world.m_vPosition.z += m_vAnchor.z;
  return LocatorToViewMatrix(world);
}

// ---- CameraView ----

CameraView::CameraView() = default;
CameraView::CameraView(const CameraView& o) { CopyFrom(o); }
CameraView& CameraView::operator=(const CameraView& o) {
  CopyFrom(o);
  return *this;
}
CameraView::~CameraView() = default;

void CameraView::CopyFrom(const CameraView& o) {
  if (this == &o) return;
  m_vAnchor = o.m_vAnchor;
  m_vTarget = o.m_vTarget;
  m_locator.Assign(o.m_locator);
  m_lens = o.m_lens;
  m_flags = o.m_flags;
  m_fFieldOfView = o.m_fFieldOfView;
  m_fFocalLength = o.m_fFocalLength;
}

void CameraView::FromCamera(const COrv7CameraIF& camera) {
  // Starting from a default view matters because the camera may return null below: those parts
  // then hold defaults instead of values from the camera copied before.
  CopyFrom(CameraView());
  if (const zylib::CZyLocator* p = camera.GetLocator()) m_locator.Assign(*p);
  m_fFieldOfView = camera.GetFieldOfView();
  camera.GetAnchorPosition(&m_vAnchor);
  camera.GetTargetPosition(&m_vTarget);
  m_fFocalLength = FovToFocalLength(m_fFieldOfView * kRadiansToDegrees);
  if (const LensBlock* p = camera.GetLensParameters()) m_lens = *p;
  if (const TimeScaleRequest* p = camera.GetViewFlags()) m_flags = *p;
}

// Unlike FromCamera, this leaves the target, lens and time scale request as they were.
void CameraView::Reset() {
  m_fFieldOfView = kDefaultCameraFov;
  SetIdentityPose(m_locator);
  m_vAnchor.x = 0.0f;
  m_vAnchor.y = 0.0f;
  m_vAnchor.z = 0.0f;
  m_fFocalLength = 0.0f;
}

zylib::Vector4 CameraView::GetWorldPosition() const {
  const zylib::Vector4& p = m_locator.m_vPosition;
  return {m_vAnchor.x + p.x, m_vAnchor.y + p.y, m_vAnchor.z + p.z, 1.0f};
}

zylib::Vector4 CameraView::GetForward() const {
  const zylib::Vector4& f = m_locator.m_mtxRotation.row[2];
  return {f.x, f.y, f.z, 0.0f};
}

zylib::Matrix44 CameraView::GetViewMatrix() const {
  zylib::CZyLocator world(m_locator);
  world.m_vPosition.x += m_vAnchor.x;
  world.m_vPosition.y += m_vAnchor.y;
  world.m_vPosition.z += m_vAnchor.z;
  return LocatorToViewMatrix(world);
}

// Leaves the anchor out, so it suits points given relative to the anchor; GetViewMatrix is the one
// for world points.
zylib::Matrix44 CameraView::GetLocalViewMatrix() const { return LocatorToViewMatrix(m_locator); }

zylib::Matrix44 CameraView::GetProjectionMatrix() const {
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  const float fAspect = set.m_afAspect[0];
  const float n = set.m_fNear;
  const float f = set.m_fFar;
  // A non-finite field of view (from pass data) projects at the default one.
  const float fFov = IsBad(m_fFieldOfView) ? kDefaultCameraFov : m_fFieldOfView;
  // Cotangent of half the field of view. A zero angle leaves d at 0 instead of dividing by zero.
  float d = std::tan(fFov * 0.5f);
  if (d != 0.0f) d = 1.0f / d;
  zylib::Matrix44 m;
  m.SetZero();
  // Only the horizontal scale is divided by the aspect, so the field of view is the vertical one.
  m.At(0, 0) = d / fAspect;
  m.At(1, 1) = d;
  m.At(2, 3) = -1.0f;
  // Far equal to near leaves the depth terms 0.
  const float fRange = f - n;
  if (fRange != 0.0f) {
    // Depth runs from 0 at the near plane to 1 at the far one. With near 1 and far 5 both terms
    // are -1.25: z = -1 gives 1.25 - 1.25 = 0, and z = -5 gives 6.25 - 1.25 = 5, divided by w = 5.
    m.At(2, 2) = -(f / fRange);
    m.At(3, 2) = -(n * f / fRange);
  }
  return m;
}

zylib::Vector4 CameraView::GetEulerAngles() const {
  const zylib::Matrix34& r = m_locator.m_mtxRotation;
  const zylib::Vector4& right = r.row[0];
  const zylib::Vector4& up = r.row[1];
  const zylib::Vector4& forward = r.row[2];
  // Rounding can push a unit row slightly past 1, where asin returns NaN, hence the clamp. A
  // forward.y of 0.5 gives a pitch of -30 degrees, returned in radians.
  const float fPitch = -std::asin(std::clamp(forward.y, -1.0f, 1.0f));
  // Looking straight up or down leaves forward.x and forward.z near zero, and the yaw is then
  // reported as 0.
  return {fPitch, Atan2OrZero(forward.x, forward.z), Atan2OrZero(right.y, up.y), 0.0f};
}
