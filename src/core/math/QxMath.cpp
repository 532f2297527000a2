/*
 * Keeps a current matrix for each thread and applies transforms to it, with a push and pop stack
 * in storage supplied by the caller. Angles are integers with 65536 units to a turn, looked up in
 * a sine table filled at start-up. Rotate, scale and translate calls multiply on the left, so the
 * latest one acts first on a row vector. The Into functions work on a matrix passed in, and the
 * matrix records exchange whole matrices with the current one. Since the state is thread-local,
 * each thread must set its own stack and load a matrix before composing.
 */
#include "core/math/QxMath.h"

#include <cmath>
#include <cstring>

namespace QX {
namespace {

float g_sinTable[65536];

// Runs during static initialisation; an initialiser elsewhere that runs earlier reads zeros from
// the table.
struct SinTableFiller {
  SinTableFiller() { QxSinTableInit(); }
} g_sinTableFiller;

// Per-thread engine state: zero at thread start.
struct ThreadState {
  // Starts as all zeros, not the identity, so multiplying before a matrix is loaded yields zeros.
  QxMatrix current;
  // The next free slot, one past the last pushed matrix.
  QxMatrix* pTop;
  QxMatrix* pBase;
  // uFree plus the depth (pTop - pBase) always equals uCapacity.
  uint32_t uFree;
  uint32_t uCapacity;
  uint32_t uTextureIdOffset;
  uint32_t uTextureGroup;
};
thread_local ThreadState t_state{};

inline QxMatrix& M() { return t_state.current; }

// D3DX allows the output to be one of the inputs, which the in-place callers here depend on.
void Mul(QxMatrix* out, const QxMatrix& a, const QxMatrix& b) { D3DXMatrixMultiply(out, &a, &b); }

// Rows r0, r1 := c*r0 + s*r1, -s*r0 + c*r1 (R(angle) x M for the two affected rows).
void RotateRows(QxMatrix& m, int r0, int r1, float c, float s) {
  for (int k = 0; k < 4; ++k) {
    // Both old values are read first, because the second row needs r0 before its update.
    const float a = m.m[r0][k], b = m.m[r1][k];
    m.m[r0][k] = c * a + s * b;
    m.m[r1][k] = -s * a + c * b;
  }
}

}  // namespace

uint32_t QxThreadTextureIdOffset() { return t_state.uTextureIdOffset; }
void QxThreadSetTextureIdOffset(uint32_t offset) { t_state.uTextureIdOffset = offset; }
uint32_t QxThreadTextureGroup() { return t_state.uTextureGroup; }
void QxThreadSetTextureGroup(uint32_t group) { t_state.uTextureGroup = group; }

void QxSinTableInit() {
  for (int i = 0; i < 65536; ++i) {
    float x = static_cast<float>(i) * 6.2831855f;
    x *= 1.0f / 65536.0f;
    g_sinTable[i] = std::sin(x);
  }
}

// Conversion to unsigned and the mask wrap any angle into one turn: -16384 becomes 0xC000, whose
// sine is -1.
float QxSin(int32_t a) { return g_sinTable[static_cast<uint32_t>(a) & 0xFFFF]; }
// The cosine is the sine a quarter turn (0x4000) further on.
float QxCos(int32_t a) { return g_sinTable[(static_cast<uint32_t>(a) + 0x4000u) & 0xFFFF]; }
float QxTan(int32_t a) { return std::tan(static_cast<float>(a) * kQxUnitToRadian); }

// A cosine outside [-1, 1] is clamped; NaN gives angle 0 (never an integer
// conversion of NaN).
int32_t QxAngleFromAcos(float x) {
  if (std::isnan(x)) return 0;
  x = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
  // 0.15915494 is 1 / (2 pi). A cosine of 0 gives 16384, and the range is 0 to 32768; adding 0.5
  // rounds to nearest because the value is never negative.
  return static_cast<int32_t>(std::acos(x) * 65536.0f * 0.15915494f + 0.5f);
}

int32_t QxAngleFromAtan2(float y, float x) {
  const float r = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
  if (std::isnan(r)) return 0;
  // The cast truncates towards zero, so the half takes the sign of r. The result is signed: y =
  // -1, x = 0 gives -16384.
  return static_cast<int32_t>(r * 65536.0f * 0.15915494f + (r < 0.0f ? -0.5f : 0.5f));
}

float QxFabs(float x) { return static_cast<float>(std::fabs(static_cast<long double>(x))); }
float QxSqrt(float x) { return static_cast<float>(std::sqrt(static_cast<long double>(x))); }

// The storage stays the caller's and must outlive its use by this thread. Null storage gets
// capacity 0, so pushes fail.
void QxMatrixStackSet(QxMatrix* storage, uint32_t capacity) {
  t_state.pTop = t_state.pBase = storage;
  t_state.uFree = t_state.uCapacity = storage ? capacity : 0;
}

void QxMatrixStackReset() {
  // Drops the saved matrices without restoring any; the current matrix stays.
  t_state.pTop = t_state.pBase;
  t_state.uFree = t_state.uCapacity;
}

bool QxMatrixStackPush() {
  // A full or unset stack refuses the push and changes nothing.
  if (t_state.uFree == 0 || !t_state.pTop) return false;
  *t_state.pTop++ = M();
  --t_state.uFree;
  return true;
}

bool QxMatrixStackPop() {
  // Also true when no stack was set, as both pointers are null.
  if (t_state.pTop == t_state.pBase) return false;
  ++t_state.uFree;
  M() = *--t_state.pTop;
  return true;
}

uint32_t QxMatrixStackDepth() { return static_cast<uint32_t>(t_state.pTop - t_state.pBase); }
uint32_t QxMatrixStackFree() { return t_state.uFree; }

QxMatrix* QxMatrixCurrent() { return &M(); }

void QxMatrixIdentity() { D3DXMatrixIdentity(&M()); }

void QxMatrixAdd(const QxMatrix& a) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) M().m[r][c] += a.m[r][c];
}

void QxMatrixSubtract(const QxMatrix& a) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) M().m[r][c] -= a.m[r][c];
}

// The argument acts after the current matrix here, and before it in QxMatrixMultiplyLeft.
void QxMatrixMultiply(const QxMatrix& a) { Mul(&M(), M(), a); }
void QxMatrixMultiplyLeft(const QxMatrix& a) { Mul(&M(), a, M()); }

// Equals R x current, where only the two rows named can change.
void QxMatrixRotateX(int32_t a) { RotateRows(M(), 1, 2, QxCos(a), QxSin(a)); }
// About Y the rows are (c, 0, -s) and (s, 0, c): row0' = c*r0 - s*r2, row2' = s*r0 + c*r2.
void QxMatrixRotateY(int32_t a) { RotateRows(M(), 2, 0, QxCos(a), QxSin(a)); }
void QxMatrixRotateZ(int32_t a) { RotateRows(M(), 0, 1, QxCos(a), QxSin(a)); }

void QxMatrixScale(float x, float y, float z) {
  for (int k = 0; k < 4; ++k) {
    M().m[0][k] *= x;
    M().m[1][k] *= y;
    M().m[2][k] *= z;
  }
}

// The offset is measured along the current axes: after QxMatrixScale(2, 2, 2), a translation by 1
// in x moves by 2. It must therefore follow the rotation and scale it should be subject to.
void QxMatrixTranslate(float x, float y, float z) {
  QxMatrix& m = M();
  for (int k = 0; k < 4; ++k) m.m[3][k] += x * m.m[0][k] + y * m.m[1][k] + z * m.m[2][k];
}

void QxMatrixTranspose() { D3DXMatrixTranspose(&M(), &M()); }

QxMatrix* QxMatrixApplyAffine(QxMatrix* d) {
  QxMatrix a = M();
  // Works on a copy, so the current matrix keeps its fourth column. d becomes that copy times d.
  a.m[0][3] = a.m[1][3] = a.m[2][3] = 0.0f;
  Mul(d, a, *d);
  return d;
}

// Each column is a plane with its normal in rows 0 to 2 and distance in row 3. The distance is
// scaled by the same factor: (0, 3, 4, 10) becomes (0, 0.6, 0.8, 2). A column with no normal
// becomes all zeros.
void QxMatrixNormalizePlaneColumns(QxMatrix* d) {
  for (int c = 0; c < 4; ++c) {
    const float len = std::sqrt(d->m[0][c] * d->m[0][c] + d->m[1][c] * d->m[1][c] + d->m[2][c] * d->m[2][c]);
    const float inv = len != 0.0f ? 1.0f / len : 0.0f;
    for (int r = 0; r < 4; ++r) d->m[r][c] *= inv;
  }
}

void QxTransformPoint(QxVector4* out, const QxMatrix& m, const QxVec3& p) { D3DXVec3Transform(out, &p, &m); }

// Takes a plane in the space m maps to and returns it in the space m maps from. With m moving
// points by 5 in z, the plane z = 10, (0, 0, 1, -10), becomes (0, 0, 1, -5), since points at z = 5
// land on it. The fourth column of rows 0 to 2 is not read, so m must be affine.
void QxTransformPlane(QxPlane* out, const QxMatrix& m, const QxPlane& p) {
  const float* r0 = m.m[0];
  const float* r1 = m.m[1];
  const float* r2 = m.m[2];
  const float* r3 = m.m[3];
  QxPlane o{r0[0] * p.a + r0[1] * p.b + r0[2] * p.c, r1[0] * p.a + r1[1] * p.b + r1[2] * p.c,
            r2[0] * p.a + r2[1] * p.b + r2[2] * p.c, r3[0] * p.a + r3[1] * p.b + r3[2] * p.c + r3[3] * p.d};
  const float len = std::sqrt(o.a * o.a + o.b * o.b + o.c * o.c);
  const float inv = len != 0.0f ? 1.0f / len : 0.0f;
  *out = QxPlane{o.a * inv, o.b * inv, o.c * inv, o.d * inv};
}

void QxMatrixTransposeCurrent() { D3DXMatrixTranspose(&M(), &M()); }

void QxMatrixInvertCurrent() {
  QxMatrix inv;
  // D3DX returns null for a singular matrix; the current one is then kept.
  if (D3DXMatrixInverse(&inv, nullptr, &M())) M() = inv;
}

// The same product as QxMatrixRotateX, but with sine and cosine computed for the angle instead of
// read from the table.
void QxMatrixRotateXd(int32_t a) {
  QxMatrix r;
  D3DXMatrixRotationX(&r, static_cast<float>(a) * kQxUnitToRadian);
  Mul(&M(), r, M());
}

void QxMatrixRotateYd(int32_t a) {
  QxMatrix r;
  D3DXMatrixRotationY(&r, static_cast<float>(a) * kQxUnitToRadian);
  Mul(&M(), r, M());
}

void QxMatrixFromQuaternion(const QxQuaternion& q) { D3DXMatrixRotationQuaternion(&M(), &q); }

void QxVec4TransformByCurrent(QxVector4* out, const QxVector4& v) { D3DXVec4Transform(out, &v, &M()); }

// Right-handed view: z points from target to eye, so the camera looks along -z. Eye (0, 0, 5)
// looking at the origin gives row 3 = (0, 0, -5, 1). Eye and target must differ, and up must not
// be parallel to the line between them, or the x axis has no direction.
void QxLookAtView(QxMatrix* out, const QxVec3& eye, const QxVec3& target, const QxVec3& up) {
  QxVec3 z, x, y, u;
  QxVec3Subtract(&z, eye, target);
  QxVec3Normalize(&z, z);
  QxVec3Normalize(&u, up);
  QxVec3Cross(&x, u, z);
  QxVec3Normalize(&x, x);
  // Needs no normalising, since z and x are perpendicular unit vectors.
  QxVec3Cross(&y, z, x);
  *out = QxMatrix{{{x.x, y.x, z.x, 0.0f},
                   {x.y, y.y, z.y, 0.0f},
                   {x.z, y.z, z.z, 0.0f},
                   {-QxVec3Dot(x, eye), -QxVec3Dot(y, eye), -QxVec3Dot(z, eye), 1.0f}}};
}

void QxIdentityInto(QxMatrix* d) { D3DXMatrixIdentity(d); }
void QxQuaternionInto(QxMatrix* d, const QxQuaternion& q) { D3DXMatrixRotationQuaternion(d, &q); }

// The negated angle makes this cancel QxMatrixRotateX(a) when both are applied in turn to the same
// matrix.
void QxRotateIntoX(QxMatrix* d, int32_t a) { RotateRows(*d, 1, 2, QxCos(-a), QxSin(-a)); }
void QxRotateIntoY(QxMatrix* d, int32_t a) { RotateRows(*d, 2, 0, QxCos(-a), QxSin(-a)); }
void QxRotateIntoZ(QxMatrix* d, int32_t a) { RotateRows(*d, 0, 1, QxCos(-a), QxSin(-a)); }

void QxTranslateInto(QxMatrix* d, float x, float y, float z) {
  // Subtracts where QxMatrixTranslate adds, so it cancels that call on the same matrix.
  for (int k = 0; k < 4; ++k) d->m[3][k] -= x * d->m[0][k] + y * d->m[1][k] + z * d->m[2][k];
}

float QxVec3Dot(const QxVec3& a, const QxVec3& b) { return D3DXVec3Dot(&a, &b); }
void QxVec3Cross(QxVec3* out, const QxVec3& a, const QxVec3& b) { D3DXVec3Cross(out, &a, &b); }
void QxVec3Subtract(QxVec3* out, const QxVec3& a, const QxVec3& b) { D3DXVec3Subtract(out, &a, &b); }
void QxVec3Normalize(QxVec3* out, const QxVec3& v) { D3DXVec3Normalize(out, &v); }
void QxPlaneNormalize(QxPlane* out, const QxPlane& p) { D3DXPlaneNormalize(out, &p); }

void QxMatrixCopyCurrentOut(QxMatrix* out) { *out = M(); }
void QxMatrixCopyCurrentIn(const QxMatrix& in) { M() = in; }

void QxMatrixRecordSetWord(QxMatrixRecord* r, uint32_t word) { r->uWord = word; }
void QxMatrixRecordSet(QxMatrixRecord* r, const QxMatrix& m) { r->mtx = m; }
void QxMatrixRecordSetFromCurrent(QxMatrixRecord* r) { r->mtx = M(); }
void QxMatrixRecordCopyOut(const QxMatrixRecord& r, QxMatrix* out) { *out = r.mtx; }
void QxMatrixRecordMakeCurrent(const QxMatrixRecord& r) { M() = r.mtx; }
// The record's matrix goes on the right and acts last.
void QxMatrixRecordMultiplyCurrent(const QxMatrixRecord& r) { Mul(&M(), M(), r.mtx); }

uint32_t QxDrawCallbackRequestSize() { return 16; }

}  // namespace QX
