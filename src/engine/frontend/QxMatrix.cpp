/*
 * Builds projection and view matrices and hands them to the view state, and edits the thread's
 * current matrix or a caller's matrix in place. Vectors are rows: translation sits in row 3 and
 * the left factor of a product applies first. Perspective builders start from shared depth terms
 * and add the x and y scales and offsets; view edits read a copy, change it and set it back. A
 * null D3DXMATRIX pointer makes a call do nothing, except that the transformed off-centre
 * projection then goes without its transform.
 */
#include "engine/frontend/QxMatrix.h"

#include <cmath>
#include <cstring>

#include "core/math/QxMath.h"
#include "core/math/QxViewState.h"

namespace {

using QX::QxMatrix;

// D3DXMATRIX's default constructor leaves its elements unset, so the builders start here and write
// only the non-zero ones.
QxMatrix Zero() {
  QxMatrix m;
  std::memset(&m, 0, sizeof(m));
  return m;
}

// The depth terms every projection here shares (depth 0 to 1, right-handed).
QxMatrix PerspectiveBase(float n, float f) {
  // n and f must differ. With n = 1 and f = 101 both depth terms are -1.01: z = -1 gives 0 with w
  // 1, and z = -101 gives 101 with w 101, so depth 1.
  QxMatrix m = Zero();
  m.m[2][2] = -f / (f - n);
  m.m[2][3] = -1.0f;
  m.m[3][2] = -(n * f) / (f - n);
  return m;
}

// Half the field of view in engine units, halved as an integer.
float TanHalfUnits(int32_t nFieldOfView) { return QX::QxTan(nFieldOfView / 2); }
float TanHalfRad(float fFieldOfView) { return std::tan(0.5f * fFieldOfView); }

// Enlarges one tile of the full picture: c and r are the tile counts across and down, d and s the
// tile's column and row, counted from the left and the top. With c = 2, d = 0 makes m[2][0] -1 and
// shows the left half, d = 1 makes it 1 and shows the right. The values 1, 0, 1, 0 give the plain
// perspective.
QxMatrix Tiled(float t, float fAspect, float c, float d, float r, float s, float n, float f) {
  QxMatrix m = PerspectiveBase(n, f);
  m.m[0][0] = c / (t * fAspect);
  m.m[1][1] = r / t;
  m.m[2][0] = 2.0f * d - c + 1.0f;
  m.m[2][1] = r - 2.0f * s - 1.0f;
  return m;
}

// Here t belongs to the horizontal angle, so the aspect ratio moves to the y scale; the tile
// offsets match Tiled.
QxMatrix TiledHorizontal(float t, float fAspect, float c, float d, float r, float s, float n, float f) {
  QxMatrix m = PerspectiveBase(n, f);
  m.m[0][0] = c / t;
  m.m[1][1] = r / (t / fAspect);
  m.m[2][0] = 2.0f * d - c + 1.0f;
  m.m[2][1] = r - 2.0f * s - 1.0f;
  return m;
}

QxMatrix CurrentView() {
  QxMatrix v;
  QX::QxViewStateGetView(&v);
  return v;
}

// Rows r0, r1 := c*r0 + s*r1, -s*r0 + c*r1.
void MixRows(QxMatrix* m, int r0, int r1, int32_t nAngle) {
  const float c = QX::QxCos(nAngle), s = QX::QxSin(nAngle);
  for (int k = 0; k < 4; ++k) {
    // Both old values are kept because row r0 is overwritten before row r1 is computed.
    const float a = m->m[r0][k], b = m->m[r1][k];
    m->m[r0][k] = c * a + s * b;
    m->m[r1][k] = -s * a + c * b;
  }
}

}  // namespace

void QxMatrixGet(D3DXMATRIX* pDestination) {
  if (pDestination) *pDestination = *QX::QxMatrixCurrent();
}
void QxMatrixSet(const D3DXMATRIX* pSource) {
  if (pSource) *QX::QxMatrixCurrent() = *pSource;
}
void QxMatrixInitStack(void* pStorage, uint32_t nDepth) {
  QX::QxMatrixStackSet(static_cast<QxMatrix*>(pStorage), nDepth);
}
// The depth handed on is 65535, so the stack's refusal does not guard smaller storage; the caller
// must keep its pushes within it.
void QxMatrixInitStackUnbounded(void* pStorage) { QxMatrixInitStack(pStorage, 0xFFFF); }
void QxMatrixResetStack() { QX::QxMatrixStackReset(); }
// The thread stack refuses a push past its depth and a pop of an empty stack.
void QxMatrixPush() { QX::QxMatrixStackPush(); }
void QxMatrixPop() { QX::QxMatrixStackPop(); }
void QxMatrixCopy(const D3DXMATRIX* pSource, D3DXMATRIX* pDestination) {
  // memmove, so the two matrices may overlap or be the same.
  if (pSource && pDestination) std::memmove(pDestination, pSource, sizeof(QxMatrix));
}

// The angle is vertical and the aspect is width over height: at t = 1 and aspect 2 the x scale is
// 0.5 and the y scale 1.
void QxMatrixSetPerspective(int32_t nFieldOfView, float fAspect, float fNear, float fFar) {
  const float t = TanHalfUnits(nFieldOfView);
  QxMatrix m = PerspectiveBase(fNear, fFar);
  m.m[0][0] = 1.0f / (t * fAspect);
  m.m[1][1] = 1.0f / t;
  QX::QxViewStateSetProjection(m);
}
// The angle is horizontal: at t = 1 and aspect 2 the x scale is 1 and the y scale 2.
void QxMatrixSetPerspectiveHorizontal(int32_t nFieldOfView, float fAspect, float fNear, float fFar) {
  const float t = TanHalfUnits(nFieldOfView);
  QxMatrix m = PerspectiveBase(fNear, fFar);
  m.m[0][0] = 1.0f / t;
  m.m[1][1] = fAspect / t;
  QX::QxViewStateSetProjection(m);
}
void QxMatrixSetPerspectiveRad(float fFieldOfView, float fAspect, float fNear, float fFar) {
  const float t = TanHalfRad(fFieldOfView);
  QxMatrix m = PerspectiveBase(fNear, fFar);
  m.m[0][0] = 1.0f / (t * fAspect);
  m.m[1][1] = 1.0f / t;
  QX::QxViewStateSetProjection(m);
}
void QxMatrixSetPerspectiveRadHorizontal(float fFieldOfView, float fAspect, float fNear, float fFar) {
  const float t = TanHalfRad(fFieldOfView);
  QxMatrix m = PerspectiveBase(fNear, fFar);
  m.m[0][0] = 1.0f / t;
  m.m[1][1] = fAspect / t;
  QX::QxViewStateSetProjection(m);
}
void QxMatrixSetPerspectiveTiled(int32_t nFieldOfView, float fAspect, float c, float d, float r, float s, float fNear,
                                 float fFar) {
  QX::QxViewStateSetProjection(Tiled(TanHalfUnits(nFieldOfView), fAspect, c, d, r, s, fNear, fFar));
}
void QxMatrixSetPerspectiveTiledHorizontal(int32_t nFieldOfView, float fAspect, float c, float d, float r, float s,
                                           float fNear, float fFar) {
  QX::QxViewStateSetProjection(TiledHorizontal(TanHalfUnits(nFieldOfView), fAspect, c, d, r, s, fNear, fFar));
}
void QxMatrixSetPerspectiveOffCenter(float fFieldOfView, float fAspect, float c, float d, float r, float s, float fNear,
                                     float fFar) {
  QX::QxViewStateSetProjection(Tiled(TanHalfRad(fFieldOfView), fAspect, c, d, r, s, fNear, fFar));
}
void QxMatrixSetPerspectiveOffCenterHorizontal(float fFieldOfView, float fAspect, float c, float d, float r, float s,
                                               float fNear, float fFar) {
  QX::QxViewStateSetProjection(TiledHorizontal(TanHalfRad(fFieldOfView), fAspect, c, d, r, s, fNear, fFar));
}
void QxMatrixSetPerspectiveOffCenterTransformed(float fFieldOfView, float fAspect, float c, float d, float r, float s,
                                                float fNear, float fFar, const D3DXMATRIX* pTransform) {
  QxMatrix m = Tiled(TanHalfRad(fFieldOfView), fAspect, c, d, r, s, fNear, fFar);
  // On the right of the product, the transform acts after the projection, on clip coordinates.
  // D3DXMatrixMultiply allows the output to be an input.
  if (pTransform) D3DXMatrixMultiply(&m, &m, pTransform);
  QX::QxViewStateSetProjection(m);
}
// The bounds are the window's edges on the near plane, and opposite edges must differ. With l =
// -1, r = 3 and fNear = 1, m[0][0] and m[2][0] are both 0.5, so x = 3 at z = -1 lands on 1 and x =
// -1 on -1. Symmetric bounds give zero offsets.
void QxMatrixSetPerspectiveBounds(float l, float r, float b, float t, float fNear, float fFar) {
  QxMatrix m = PerspectiveBase(fNear, fFar);
  m.m[0][0] = 2.0f * fNear / (r - l);
  m.m[1][1] = 2.0f * fNear / (t - b);
  m.m[2][0] = (l + r) / (r - l);
  m.m[2][1] = (t + b) / (t - b);
  QX::QxViewStateSetProjection(m);
}
// Starts from zero, not PerspectiveBase, because w must stay 1. With near 1 and far 101, z = -1
// gives depth 0 and z = -101 gives 1.
void QxMatrixSetOrtho(float l, float r, float b, float t, float fNear, float fFar) {
  QxMatrix m = Zero();
  m.m[0][0] = 2.0f / (r - l);
  m.m[1][1] = 2.0f / (t - b);
  m.m[2][2] = -1.0f / (fFar - fNear);
  m.m[3][0] = -(l + r) / (r - l);
  m.m[3][1] = -(t + b) / (t - b);
  m.m[3][2] = -fNear / (fFar - fNear);
  m.m[3][3] = 1.0f;
  QX::QxViewStateSetProjection(m);
}
void QxMatrixSetProjection(const D3DXMATRIX* pMatrix) {
  if (pMatrix) QX::QxViewStateSetProjection(*pMatrix);
}
void QxMatrixGetProjection(D3DXMATRIX* pDestination) {
  if (pDestination) QX::QxViewStateGetProjection(pDestination);
}

void QxMatrixSetView(const D3DXMATRIX* pMatrix) {
  if (pMatrix) QX::QxViewStateSetView(*pMatrix);
}
void QxMatrixGetView(D3DXMATRIX* pDestination) {
  if (pDestination) QX::QxViewStateGetView(pDestination);
}
void QxMatrixSetViewLookAt(const D3DXVECTOR3* pEye, const D3DXVECTOR3* pTarget, const D3DXVECTOR3* pUp) {
  if (!pEye || !pTarget || !pUp) return;
  QxMatrix v;
  QX::QxLookAtView(&v, *pEye, *pTarget, *pUp);
  QX::QxViewStateSetView(v);
}
void QxMatrixResetView() {
  QxMatrix v;
  QX::QxIdentityInto(&v);
  QX::QxViewStateSetView(v);
}
// Replaces the current view instead of turning it further.
void QxMatrixSetViewRotation(const D3DXQUATERNION* pRotation) {
  if (!pRotation) return;
  QxMatrix v;
  QX::QxQuaternionInto(&v, *pRotation);
  QX::QxViewStateSetView(v);
}
// These work on a copy of the view; the thread's current matrix is left alone.
void QxMatrixRotateViewX(int32_t nAngle) {
  QxMatrix v = CurrentView();
  QX::QxRotateIntoX(&v, nAngle);
  QX::QxViewStateSetView(v);
}
void QxMatrixRotateViewY(int32_t nAngle) {
  QxMatrix v = CurrentView();
  QX::QxRotateIntoY(&v, nAngle);
  QX::QxViewStateSetView(v);
}
void QxMatrixRotateViewZ(int32_t nAngle) {
  QxMatrix v = CurrentView();
  QX::QxRotateIntoZ(&v, nAngle);
  QX::QxViewStateSetView(v);
}
void QxMatrixTranslateView(float x, float y, float z) {
  QxMatrix v = CurrentView();
  QX::QxTranslateInto(&v, x, y, z);
  QX::QxViewStateSetView(v);
}

// Translates before the matrix applies, along its own axes: if row 0 is (2, 0, 0, 0), x = 3 moves
// the position by 6.
void QxMatrixTranslateLocal(D3DXMATRIX* m, float x, float y, float z) {
  if (!m) return;
  for (int k = 0; k < 4; ++k) m->m[3][k] += x * m->m[0][k] + y * m->m[1][k] + z * m->m[2][k];
}
// Translates after the matrix applies, so scale and rotation do not affect the move. Each row
// shifts by its own w; in an affine matrix only row 3 has one.
void QxMatrixTranslateWorld(D3DXMATRIX* m, float x, float y, float z) {
  if (!m) return;
  for (int r = 0; r < 4; ++r) {
    const float w = m->m[r][3];
    m->m[r][0] += w * x;
    m->m[r][1] += w * y;
    m->m[r][2] += w * z;
  }
}
// Scales before the matrix applies; row 3 is untouched, so the position stays.
void QxMatrixScaleLocal(D3DXMATRIX* m, float x, float y, float z) {
  if (!m) return;
  for (int k = 0; k < 4; ++k) {
    m->m[0][k] *= x;
    m->m[1][k] *= y;
    m->m[2][k] *= z;
  }
}
void QxMatrixRotateLocalX(D3DXMATRIX* m, int32_t nAngle) {
  if (m) MixRows(m, 1, 2, nAngle);
}
void QxMatrixRotateLocalY(D3DXMATRIX* m, int32_t nAngle) {
  // The row order 2, 0 matters: swapping the two would reverse the turn.
  if (m) MixRows(m, 2, 0, nAngle);
}
void QxMatrixRotateLocalZ(D3DXMATRIX* m, int32_t nAngle) {
  if (m) MixRows(m, 0, 1, nAngle);
}
// pA applies first, then pB; the destination may be either of them.
void QxMatrixMultiply(D3DXMATRIX* pDestination, const D3DXMATRIX* pA, const D3DXMATRIX* pB) {
  if (pDestination && pA && pB) D3DXMatrixMultiply(pDestination, pA, pB);
}
