/*
 * Stores five cameras' lenses, views and poses, derives matrices from them and tests spheres
 * against their frustums. The setters mostly just store; UpdateMatrices then computes
 * view-projections, inverses and rotations, and ends by copying camera 0 into the current-camera
 * readings. It takes the projections of cameras 0 and 2 as it finds them, so those must be written
 * first. Frustum planes are separate state that no matrix update refreshes.
 */
#include "render/CameraSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using zylib::Matrix44;
using zylib::Vector4;

namespace {

bool ValidCamera(int32_t n) { return n >= 0 && n < COrv7CameraSet::kCameraCount; }

Matrix44 Identity() {
  Matrix44 m;
  m.SetIdentity();
  return m;
}

// a x b (row vectors).
Matrix44 Product(const Matrix44& a, const Matrix44& b) {
  Matrix44 m;
  // The factors go in exchanged, so a row vector meets a first and then b: Product(view,
  // projection) takes a world point to clip space.
  m.Multiply(b, a);
  return m;
}

float Length3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vector4 Cross(const Vector4& a, const Vector4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

float Atan2OrZero(float y, float x) {
  if (std::fabs(y) < zylib::kTinyThreshold && std::fabs(x) < zylib::kTinyThreshold) return 0.0f;
  return std::atan2(y, x);
}

// The perspective formula with near n and far f as given (the caller exchanges or negates them).
Matrix44 PerspectiveTerms(float fFieldOfView, float fAspect, float n, float f) {
  Matrix44 m;
  m.SetZero();
  float c = std::tan(fFieldOfView * 0.5f);
  c = c != 0.0f ? 1.0f / c : 0.0f;
  m.At(0, 0) = fAspect != 0.0f ? c / fAspect : 0.0f;
  m.At(1, 1) = c;
  m.At(2, 3) = -1.0f;
  // Equal near and far leave both depth terms 0 instead of dividing by zero. With n = 1 and f = 3
  // both are -1.5, so z = -1 gives depth 0 and z = -3 gives 3 / 3 = 1; exchanged, they are 0.5 and
  // 1.5 and the depths become 1 and 0.
  if (f != n) {
    m.At(2, 2) = -f / (f - n);
    m.At(3, 2) = -n * f / (f - n);
  }
  return m;
}

}  // namespace

void Frustum::Clear() { std::memset(afPlane, 0, sizeof(afPlane)); }

void ExtractFrustumPlanes(float (*pPlanes)[4], const Matrix44& m) {
  for (int i = 0; i < 4; ++i) {
    const float x = m.At(i, 0), y = m.At(i, 1), z = m.At(i, 2), w = m.At(i, 3);
    pPlanes[0][i] = w - x;
    pPlanes[1][i] = w + x;
    pPlanes[2][i] = w - y;
    pPlanes[3][i] = w + y;
    pPlanes[4][i] = w - z;
    pPlanes[5][i] = w + z;
  }
  for (int p = 0; p < 6; ++p) {
    float* pl = pPlanes[p];
    // All four terms are divided, d included, so a plane evaluates to a distance that
    // SphereInPlanes can compare with a radius.
    const float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
    if (len != 0.0f)
      for (int i = 0; i < 4; ++i) pl[i] /= len;
  }
}

namespace cameraset {

Matrix44 Perspective(float fFieldOfView, float fAspect, float fNear, float fFar) {
  return PerspectiveTerms(fFieldOfView, fAspect, fNear, fFar);
}

Matrix44 ReverseDepth(const Matrix44& m) {
  Matrix44 r = m;
  // The new depth column is w minus the old one, which relies on m23 = -1 and m33 = 0: terms of
  // -1.5 and -1.5 become 0.5 and 1.5.
  r.At(2, 2) = -m.At(2, 2) - 1.0f;
  r.At(3, 2) = -m.At(3, 2);
  return r;
}

}  // namespace cameraset

COrv7CameraSet& COrv7CameraSet::GetInstance() {
  static COrv7CameraSet s_set;
  return s_set;
}

COrv7CameraSet::COrv7CameraSet() {
  const Matrix44 id = Identity();
  for (int32_t n = 0; n < kCameraCount; ++n) {
    m_afAspect[n] = kDefaultAspect;
    m_afFieldOfView[n] = kDefaultFieldOfView;
    m_afNear[n] = kDefaultNear;
    m_afFar[n] = kDefaultFar;
    SCameraRecord& c = m_aCameras[n];
    c.mtxProjection = c.mtxReversedProjection = c.mtxView = c.mtxViewProjection = id;
    c.mtxInverseView = c.mtxInverseProjection = id;
    c.mtxWorldRotation.SetIdentity();
    c.vUp = {0.0f, 1.0f, 0.0f, 0.0f};
    c.avPoseRow[0] = {1.0f, 0.0f, 0.0f, 0.0f};
    c.avPoseRow[1] = {0.0f, 1.0f, 0.0f, 0.0f};
    c.avPoseRow[2] = {0.0f, 0.0f, 1.0f, 0.0f};
    c.vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    c.vDirection = {0.0f, 0.0f, 0.0f, 0.0f};
    c.vPoseExtra = {0.0f, 0.0f, 0.0f, 0.0f};
  }
}

void COrv7CameraSet::SetAspect(float fAspect) {
  m_fDisplayAspect = fAspect;
  // Overwrites the aspects given by SetLens, so a camera's own lens has to be set after this.
  for (float& f : m_afAspect) f = fAspect;
}

void COrv7CameraSet::SetLens(float fFieldOfView, float fAspect, int32_t nCamera) {
  if (!ValidCamera(nCamera)) return;
  m_afFieldOfView[nCamera] = fFieldOfView;
  m_afAspect[nCamera] = fAspect;
}

void COrv7CameraSet::SetDepthRange(float fNear, float fFar, int32_t nCamera) {
  if (!ValidCamera(nCamera)) return;
  if (nCamera == 0 && fNear == 0.1f) {
    // The wider limit comes first because a display beyond 16:3 passes the second test too; 32:9
    // (3.56) gives 0.038. The near is settled with the aspect of this moment, and a later
    // SetAspect does not change it.
    if (m_fDisplayAspect > 16.0f / 3.0f)
      fNear = 0.025f;
    else if (m_fDisplayAspect > 16.0f / 9.0f)
      fNear = 0.038f;
  }
  m_afNear[nCamera] = fNear;
  m_afFar[nCamera] = fFar;
}

void COrv7CameraSet::SetViewMatrix(const Matrix44& view, int32_t nCamera) {
  if (!ValidCamera(nCamera)) return;
  SCameraRecord& c = m_aCameras[nCamera];
  c.mtxView = view;
  Vector4 up = {view.At(0, 1), view.At(1, 1), view.At(2, 1), 0.0f};
  const float len = Length3(up);
  if (len > 0.001f) up = {up.x / len, up.y / len, up.z / len, 0.0f};
  c.vUp = up;
}

void COrv7CameraSet::SetPose(const SCameraPose& pose, int32_t nCamera) {
  if (!ValidCamera(nCamera)) return;
  SCameraRecord& c = m_aCameras[nCamera];
  for (int i = 0; i < 3; ++i) c.avPoseRow[i] = pose.avRow[i];
  c.vPosition = pose.vPosition;
  c.vDirection = pose.vDirection;
  c.vPoseExtra = pose.vExtra;
}

// Takes f as the reversed look direction, then r = up x f and u = f x r, stored as columns. The
// identity is written first, so each early return leaves that, for example when looking along the
// up vector. Direction (0, 0, -1), up (0, 1, 0) and position (0, 0, 5) give unit axes and m32 =
// -5.
void COrv7CameraSet::BuildViewMatrix(Matrix44* pOut, int32_t nCamera) const {
  if (!pOut) return;
  pOut->SetIdentity();
  if (!ValidCamera(nCamera)) return;
  const SCameraRecord& c = m_aCameras[nCamera];
  const Vector4& d = c.vDirection;
  const float dl = Length3(d);
  if (dl < 0.01f) return;
  const Vector4 f = {-d.x / dl, -d.y / dl, -d.z / dl, 0.0f};
  Vector4 r = Cross(c.vUp, f);
  const float rl = Length3(r);
  if (rl < 0.01f) return;
  r = {r.x / rl, r.y / rl, r.z / rl, 0.0f};
  Vector4 u = Cross(f, r);
  const float ul = Length3(u);
  if (ul < 0.01f) return;
  u = {u.x / ul, u.y / ul, u.z / ul, 0.0f};
  const Vector4 axes[3] = {r, u, f};
  const Vector4& p = c.vPosition;
  for (int k = 0; k < 3; ++k) {
    pOut->At(0, k) = axes[k].x;
    pOut->At(1, k) = axes[k].y;
    pOut->At(2, k) = axes[k].z;
    pOut->At(3, k) = -(p.x * axes[k].x + p.y * axes[k].y + p.z * axes[k].z);
  }
}

void COrv7CameraSet::ComputeViewProjection(int32_t nCamera) {
  if (!ValidCamera(nCamera)) return;
  SCameraRecord& c = m_aCameras[nCamera];
  c.mtxViewProjection = Product(c.mtxView, c.mtxReversedProjection);
}

// The offset is added to the stored positions, so a second call without a new pose adds it again.
// The views stay as they are; passing them back only renews the up vectors.
void COrv7CameraSet::ApplyWorldOffset() {
  for (int32_t n = 0; n < 2; ++n) {
    Vector4& p = m_aCameras[n].vPosition;
    p.x += m_vOrigin.x;
    p.y += m_vOrigin.y;
    p.z += m_vOrigin.z;
    SetViewMatrix(m_aCameras[n].mtxView, n);
  }
  UpdateMatrices();
}

// Projections come first because the loop builds each view-projection and inverse from them; the
// world rotation needs the inverse view, and the current-camera readings need both.
void COrv7CameraSet::UpdateMatrices() {
  SCameraRecord& c0 = m_aCameras[0];
  m_aCameras[3].mtxProjection = c0.mtxProjection;
  m_aCameras[3].mtxReversedProjection = c0.mtxReversedProjection;
  SCameraRecord& c1 = m_aCameras[1];
  c1.mtxProjection = PerspectiveTerms(m_afFieldOfView[1], m_afAspect[1], m_afNear[1], m_afFar[1]);
  c1.mtxReversedProjection = PerspectiveTerms(m_afFieldOfView[1], m_afAspect[1], m_afFar[1], m_afNear[1]);
  // Near and far both negated: m32 = +near far / (far - near).
  SCameraRecord& c4 = m_aCameras[4];
  c4.mtxProjection = PerspectiveTerms(m_afFieldOfView[4], m_afAspect[4], -m_afNear[4], -m_afFar[4]);
  // The loop below reads only the reversed slot, so camera 4's one projection has to be there as
  // well.
  c4.mtxReversedProjection = c4.mtxProjection;
  for (int32_t n = 0; n < kCameraCount; ++n) {
    SCameraRecord& c = m_aCameras[n];
    ComputeViewProjection(n);
    c.mtxInverseView = c.mtxView;
    c.mtxInverseView.Invert();
    for (int i = 0; i < 3; ++i) c.mtxWorldRotation.row[i] = c.mtxInverseView.row[i];
    c.mtxInverseProjection = c.mtxReversedProjection;
    c.mtxInverseProjection.Invert();
  }
  UpdateCurrentCamera();
}

void COrv7CameraSet::UpdateCurrentCamera() {
  const SCameraRecord& c = m_aCameras[0];
  // The screen projections divide by the depth term: the standard-depth product keeps it the
  // distance in front of the camera.
  m_mtxViewProjection = Product(c.mtxView, c.mtxProjection);
  m_pViewProjection = &m_mtxViewProjection;
  m_mtxCamera = c.mtxInverseView;
  m_vCameraPosition = {c.vPosition.x, c.vPosition.y, c.vPosition.z, 1.0f};
  m_fNear = m_afNear[0];
  m_fFar = m_afFar[0];
  m_fProjectionScale = c.mtxReversedProjection.At(1, 1);
  // Heading and bank as the rotation's own angles (its third row is the forward axis).
  const Vector4& r = c.mtxWorldRotation.row[0];
  const Vector4& u = c.mtxWorldRotation.row[1];
  const Vector4& b = c.mtxWorldRotation.row[2];
  m_fHeading = Atan2OrZero(b.x, b.z);
  // Looking straight up or down leaves both y parts near 0, and the roll is then 0.
  m_fRoll = Atan2OrZero(r.y, u.y);
}

void ClearFrustums(COrv7CameraSet& set) { std::memset(set.m_aafFrustum, 0, sizeof(set.m_aafFrustum)); }

namespace {
int32_t SphereInPlanes(const float (*pPlanes)[4], const float* s) {
  for (int p = 0; p < 6; ++p) {
    const float* pl = pPlanes[p];
    // Rejects at the first plane the sphere lies wholly behind: at distance -3 a radius of 2 is
    // out, one of 4 stays. A sphere past a corner can still pass. Zeroed planes give 0 < -radius,
    // false for a radius of 0 or more.
    if (pl[0] * s[0] + pl[1] * s[1] + pl[2] * s[2] + pl[3] < -s[3]) return 0;
  }
  return 1;
}
}  // namespace

int32_t TestSphereInFrustum(const COrv7CameraSet& set, const float* pSphere, int32_t nIndex) {
  if (!pSphere || !ValidCamera(nIndex)) return 0;
  return SphereInPlanes(set.m_aafFrustum[nIndex], pSphere);
}

int32_t TestSphereInFrustum(const Frustum& frustum, const float* pSphere) {
  return pSphere ? SphereInPlanes(frustum.afPlane, pSphere) : 0;
}
