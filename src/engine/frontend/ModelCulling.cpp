/*
 * Tests a sphere against the near plane, then the four side planes, keeping the transformed planes
 * and latest distances in the context between calls.
 */
#include "engine/frontend/ModelCulling.h"

#include <cmath>

#include "core/math/QxViewState.h"
#include "engine/frontend/QxMatrix.h"

namespace QX::Model {

namespace {
// A world plane in the space of the row-vector matrix m (points p go to p * m).
void ToModel(const D3DXMATRIX& m, const float* w, float* out) {
  // The distance (p * m) . w equals p . (m * w), so no inverse matrix is needed.
  for (int i = 0; i < 4; ++i) out[i] = m.m[i][0] * w[0] + m.m[i][1] * w[1] + m.m[i][2] * w[2] + m.m[i][3] * w[3];
}
}  // namespace

bool CullingContext::IsVisible(const float* c, float r) {
  if (!nEnabled) return true;
  D3DXMATRIX m;
  if (nDirty & 3) QxMatrixGet(&m);
  if (nDirty & 2) {
    QX::QxPlane p;
    QX::QxViewStateGetWorldNearPlane(&p);
    const float w[4] = {p.a, p.b, p.c, p.d};
    ToModel(m, w, afNear);
    nDirty &= ~2u;
  }
  fNearDistance = afNear[0] * c[0] + afNear[1] * c[1] + afNear[2] * c[2] + afNear[3];
  // Returning here leaves the side planes' dirty bit set and afSideDistance at its earlier values.
  if (-fNearDistance > r) return false;
  if (nDirty & 1) {
    QX::QxMatrix s;
    QX::QxViewStateGetWorldSidePlanes(&s);
    for (int j = 0; j < 4; ++j) {
      const float w[4] = {s.m[0][j], s.m[1][j], s.m[2][j], s.m[3][j]};
      float p[4];
      ToModel(m, w, p);
      const float l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      // A zero-length normal zeroes the whole plane; its distance 0 then rejects no sphere with r
      // >= 0.
      for (int k = 0; k < 4; ++k) afSide[4 * k + j] = l == 0.0f ? 0.0f : p[k] / l;
    }
    nDirty &= ~1u;
  }
  bool bVisible = true;
  for (int j = 0; j < 4; ++j) {
    afSideDistance[j] = afSide[j] * c[0] + afSide[4 + j] * c[1] + afSide[8 + j] * c[2] + afSide[12 + j];
    // No early exit, so all four distances are stored even after a rejection.
    if (afSideDistance[j] < -r) bVisible = false;
  }
  return bVisible;
}

}  // namespace QX::Model
