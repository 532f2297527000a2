/*
 * Matrix, vector, quaternion and plane math for row vectors in a left-handed space: a vector is
 * multiplied from the left, and translation sits in row 3. The matrix builders mostly start from
 * identity and overwrite the cells they need, axis rotations go through a quaternion, and the view
 * matrix is built from the vector helpers. Functions with an out parameter return it so that calls
 * can be nested; only the inverse can return null instead. Nothing is kept between calls, and
 * angles are in radians.
 */
#include "d3d9/d3dx9math.h"

#include <cmath>

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out->m[r][c] = (r == c) ? 1.0f : 0.0f;
  return out;
}

// The comparison is exact, so a matrix that is off by rounding, such as a product with its own
// inverse, may well give FALSE.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m->m[r][c] != ((r == c) ? 1.0f : 0.0f)) return FALSE;
  return TRUE;
}

// With row vectors the product applies a first and then b. The result is built in a temporary, so
// out may be the same matrix as a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      t.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c] +
                  a->m[r][3] * b->m[3][c];
  *out = t;
  return out;
}

// The temporary allows out to equal m; writing in place would overwrite cells that are still to be
// read.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  D3DXMATRIX t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m[r][c] = m->m[c][r];
  *out = t;
  return out;
}

namespace {

// Adjugate (transposed cofactors) and determinant, in double for stability.
double Adjugate(const D3DXMATRIX* src, double adj[4][4]) {
  // Widened before any multiplication, so that the products and differences below don't lose
  // digits to float rounding.
  double a[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a[r][c] = src->m[r][c];
  // Determinant of the 3 by 3 matrix left after dropping one row and one column. i and j advance
  // only for kept cells: with skipR 1, rows 0, 2 and 3 land in rows 0, 1 and 2 of s.
  auto minor3 = [&](int skipR, int skipC) {
    double s[3][3];
    for (int r = 0, i = 0; r < 4; ++r) {
      if (r == skipR) continue;
      for (int c = 0, j = 0; c < 4; ++c) {
        if (c == skipC) continue;
        s[i][j++] = a[r][c];
      }
      ++i;
    }
    return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) - s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
           s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
  };
  double det = 0.0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Signs alternate like a chessboard, starting with plus at (0, 0).
      const double cof = (((r + c) & 1) ? -1.0 : 1.0) * minor3(r, c);
      // The swapped indices do the transposing, so the inverse needs only a division by the
      // determinant.
      adj[c][r] = cof;
      // The determinant is the expansion along row 0, which reuses the cofactors already at hand.
      if (r == 0) det += a[0][c] * cof;
    }
  return det;
}

}  // namespace

FLOAT D3DXMatrixDeterminant(const D3DXMATRIX* m) {
  double adj[4][4];
  return static_cast<FLOAT>(Adjugate(m, adj));
}

// For a determinant of zero or one that isn't finite, this returns null and leaves out untouched,
// though det is still written. Check the result before nesting the call. out may equal m, since m
// is read completely before the first write.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* det, const D3DXMATRIX* m) {
  double adj[4][4];
  const double d = Adjugate(m, adj);
  if (det) *det = static_cast<FLOAT>(d);
  if (d == 0.0 || !std::isfinite(d)) return nullptr;
  const double inv = 1.0 / d;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out->m[r][c] = static_cast<FLOAT>(adj[r][c] * inv);
  return out;
}

// A quarter turn takes +Y to +Z: row 1 becomes (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, FLOAT a) {
  const FLOAT c = std::cos(a), s = std::sin(a);
  D3DXMatrixIdentity(out);
  out->m[1][1] = c;
  out->m[1][2] = s;
  out->m[2][1] = -s;
  out->m[2][2] = c;
  return out;
}

// The minus sign is in the upper row here, unlike in the X and Z versions, because the turn runs
// from +Z to +X. A quarter turn makes row 2 (1, 0, 0).
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, FLOAT a) {
  const FLOAT c = std::cos(a), s = std::sin(a);
  D3DXMatrixIdentity(out);
  out->m[0][0] = c;
  out->m[0][2] = -s;
  out->m[2][0] = s;
  out->m[2][2] = c;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, FLOAT a) {
  const FLOAT c = std::cos(a), s = std::sin(a);
  D3DXMatrixIdentity(out);
  out->m[0][0] = c;
  out->m[0][1] = s;
  out->m[1][0] = -s;
  out->m[1][1] = c;
  return out;
}

// The axis needn't have unit length. A zero axis gives identity, because the quaternion's x, y and
// z are then zero.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, FLOAT angle) {
  D3DXQUATERNION q;
  D3DXQuaternionRotationAxis(&q, axis, angle);
  return D3DXMatrixRotationQuaternion(out, &q);
}

// Expects a unit quaternion and doesn't normalize; another length would add scaling and skew. For
// (0, 0, 0.7071, 0.7071) row 0 becomes about (0, 1, 0), the same as a quarter turn from
// D3DXMatrixRotationZ.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  const FLOAT x = q->x, y = q->y, z = q->z, w = q->w;
  D3DXMatrixIdentity(out);
  out->m[0][0] = 1.0f - 2.0f * (y * y + z * z);
  out->m[0][1] = 2.0f * (x * y + z * w);
  out->m[0][2] = 2.0f * (x * z - y * w);
  out->m[1][0] = 2.0f * (x * y - z * w);
  out->m[1][1] = 1.0f - 2.0f * (x * x + z * z);
  out->m[1][2] = 2.0f * (y * z + x * w);
  out->m[2][0] = 2.0f * (x * z + y * w);
  out->m[2][1] = 2.0f * (y * z - x * w);
  out->m[2][2] = 1.0f - 2.0f * (x * x + y * y);
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, FLOAT x, FLOAT y, FLOAT z) {
  D3DXMatrixIdentity(out);
  out->m[3][0] = x;
  out->m[3][1] = y;
  out->m[3][2] = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, FLOAT x, FLOAT y, FLOAT z) {
  D3DXMatrixIdentity(out);
  out->m[0][0] = x;
  out->m[1][1] = y;
  out->m[2][2] = z;
  return out;
}

// fovy is the full vertical angle and aspect is width over height. View depth maps to 0 at zn and
// 1 at zf, after the divide by w. With zn 1 and zf 101, cells [2][2] and [3][2] are 1.01 and
// -1.01, so z = 101 gives (102.01 - 1.01) / 101 = 1. zn and zf must differ.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf) {
  const FLOAT ys = 1.0f / std::tan(fovy * 0.5f);
  // Cleared rather than set to identity, as [3][3] has to be 0 for w to equal the view depth.
  for (auto& r : out->m)
    for (auto& v : r) v = 0.0f;
  out->m[0][0] = ys / aspect;
  out->m[1][1] = ys;
  out->m[2][2] = zf / (zf - zn);
  out->m[2][3] = 1.0f;
  out->m[3][2] = -zn * zf / (zf - zn);
  return out;
}

// w stays 1, so depth is linear: (z - zn) / (zf - zn). The width, the height and the depth range
// must not be zero.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  D3DXMatrixIdentity(out);
  out->m[0][0] = 2.0f / w;
  out->m[1][1] = 2.0f / h;
  out->m[2][2] = 1.0f / (zf - zn);
  out->m[3][2] = -zn / (zf - zn);
  return out;
}

// The camera axes go into the columns, which inverts the rotation, and the negated dot products
// move the eye to the origin. If up is parallel to the view direction, or eye equals at, the cross
// product is zero and the matrix collapses x and y.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  D3DXVECTOR3 z, x, y;
  D3DXVec3Subtract(&z, at, eye);
  D3DXVec3Normalize(&z, &z);
  D3DXVec3Cross(&x, up, &z);
  D3DXVec3Normalize(&x, &x);
  // Needs no normalizing, since z and x are already perpendicular unit vectors.
  D3DXVec3Cross(&y, &z, &x);
  D3DXMatrixIdentity(out);
  out->m[0][0] = x.x; out->m[0][1] = y.x; out->m[0][2] = z.x;
  out->m[1][0] = x.y; out->m[1][1] = y.y; out->m[1][2] = z.y;
  out->m[2][0] = x.z; out->m[2][1] = y.z; out->m[2][2] = z.z;
  out->m[3][0] = -D3DXVec3Dot(&x, eye);
  out->m[3][1] = -D3DXVec3Dot(&y, eye);
  out->m[3][2] = -D3DXVec3Dot(&z, eye);
  return out;
}

// The input is copied and the sums are collected in r, so out may equal v.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 s = *v;
  FLOAT r[4];
  for (int c = 0; c < 4; ++c) r[c] = s.x * m->m[0][c] + s.y * m->m[1][c] + s.z * m->m[2][c] + s.w * m->m[3][c];
  *out = D3DXVECTOR4{r[0], r[1], r[2], r[3]};
  return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 p{v->x, v->y, v->z, 1.0f};
  return D3DXVec4Transform(out, &p, m);
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 r;
  D3DXVec3Transform(&r, v, m);
  // For w = 0 the result is the zero vector instead of a division by zero.
  const FLOAT inv = r.w != 0.0f ? 1.0f / r.w : 0.0f;
  *out = D3DXVECTOR3{r.x * inv, r.y * inv, r.z * inv};
  return out;
}

// Leaves out row 3, so translation has no effect on directions. The result isn't normalized, and
// surface normals under uneven scaling need the inverse transpose as m.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const D3DXVECTOR3 s = *v;
  FLOAT r[3];
  for (int c = 0; c < 3; ++c) r[c] = s.x * m->m[0][c] + s.y * m->m[1][c] + s.z * m->m[2][c];
  *out = D3DXVECTOR3{r[0], r[1], r[2]};
  return out;
}

FLOAT D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  const D3DXVECTOR3 r{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *out = r;
  return out;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3{a->x - b->x, a->y - b->y, a->z - b->z};
  return out;
}

FLOAT D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3Dot(v, v)); }

// A zero vector stays zero instead of turning into NaN, which the look-at and axis rotation code
// rely on. out may equal v.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const FLOAT len = D3DXVec3Length(v);
  if (len == 0.0f) {
    *out = D3DXVECTOR3{0, 0, 0};
    return out;
  }
  const FLOAT inv = 1.0f / len;
  *out = D3DXVECTOR3{v->x * inv, v->y * inv, v->z * inv};
  return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, FLOAT angle) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, axis);
  const FLOAT s = std::sin(angle * 0.5f);
  *out = D3DXQUATERNION{n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
  return out;
}

// Expects a pure rotation. Each branch takes the root for a component that is large enough, so
// that s, four times that component, is not a tiny divisor. Identity has trace 3, s = 4 and gives
// (0, 0, 0, 1); a half turn about X has trace -1 and takes the second branch, with x = 1.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
  const FLOAT tr = m->m[0][0] + m->m[1][1] + m->m[2][2];
  D3DXQUATERNION q;
  if (tr > 0.0f) {
    const FLOAT s = std::sqrt(tr + 1.0f) * 2.0f;
    q = {(m->m[1][2] - m->m[2][1]) / s, (m->m[2][0] - m->m[0][2]) / s, (m->m[0][1] - m->m[1][0]) / s, 0.25f * s};
  } else if (m->m[0][0] > m->m[1][1] && m->m[0][0] > m->m[2][2]) {
    const FLOAT s = std::sqrt(1.0f + m->m[0][0] - m->m[1][1] - m->m[2][2]) * 2.0f;
    q = {0.25f * s, (m->m[0][1] + m->m[1][0]) / s, (m->m[2][0] + m->m[0][2]) / s, (m->m[1][2] - m->m[2][1]) / s};
  } else if (m->m[1][1] > m->m[2][2]) {
    const FLOAT s = std::sqrt(1.0f + m->m[1][1] - m->m[0][0] - m->m[2][2]) * 2.0f;
    q = {(m->m[0][1] + m->m[1][0]) / s, 0.25f * s, (m->m[1][2] + m->m[2][1]) / s, (m->m[2][0] - m->m[0][2]) / s};
  } else {
    const FLOAT s = std::sqrt(1.0f + m->m[2][2] - m->m[0][0] - m->m[1][1]) * 2.0f;
    q = {(m->m[2][0] + m->m[0][2]) / s, (m->m[1][2] + m->m[2][1]) / s, 0.25f * s, (m->m[0][1] - m->m[1][0]) / s};
  }
  *out = q;
  return out;
}

// d is scaled along with the normal, so the plane stays in place and D3DXPlaneDotCoord then gives
// a true distance. A zero normal clears d as well.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
  const FLOAT len = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
  if (len == 0.0f) {
    *out = D3DXPLANE{0, 0, 0, 0};
    return out;
  }
  const FLOAT inv = 1.0f / len;
  *out = D3DXPLANE{p->a * inv, p->b * inv, p->c * inv, p->d * inv};
  return out;
}

// The order of the points picks the side the normal faces. (0, 0, 5), (1, 0, 5), (0, 1, 5) give
// the plane (0, 0, 1, -5). The normal isn't unit length in general, and points on one line give a
// zero normal.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                               const D3DXVECTOR3* p3) {
  D3DXVECTOR3 e1, e2, n;
  D3DXVec3Subtract(&e1, p2, p1);
  D3DXVec3Subtract(&e2, p3, p1);
  D3DXVec3Cross(&n, &e1, &e2);
  *out = D3DXPLANE{n.x, n.y, n.z, -D3DXVec3Dot(&n, p1)};
  return out;
}

// The sign tells the side: for the plane (0, 0, 1, -5), the point (0, 0, 7) gives 2 and the origin
// gives -5.
FLOAT D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}

// m is applied as it stands. To move a plane along with points transformed by some matrix, pass
// the inverse transpose of that matrix.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m) {
  const D3DXVECTOR4 v{p->a, p->b, p->c, p->d};
  D3DXVECTOR4 r;
  D3DXVec4Transform(&r, &v, m);
  *out = D3DXPLANE{r.x, r.y, r.z, r.w};
  return out;
}
