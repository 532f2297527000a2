// The matrix front end: projection formulas and the perspective flag, the thread's stack with
// its refusals, and the view builders working on a copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/math/QxMath.h"
#include "core/math/QxViewState.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxSystemCalls.h"

namespace {

using QX::QxMatrix;

// Returns a copy by value, so a projection read before a later setter call keeps the old numbers;
// the tiled comparison relies on this.
QxMatrix Projection() {
  QxMatrix m;
  QxMatrixGetProjection(&m);
  return m;
}

// Gives sixteen different elements, 0.37 apart: Filled(1.0f) runs from 1.0 to 6.55. A byte compare
// then catches a swapped, dropped or stale element, which an identity matrix could hide.
QxMatrix Filled(float fStart) {
  QxMatrix m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = fStart + static_cast<float>(r * 4 + c) * 0.37f;
  return m;
}

TEST(MatrixFrontEndTest, PerspectiveOfTheStartUp) {
  QxMatrixSetPerspective(8301, 1.7777778f, 1.0f, 24000.0f);
  const QxMatrix m = Projection();
  // A full turn is 65536 units. 8301 / 2 gives 4150, about 0.3979 radians, whose tangent is
  // 0.4203, so m[1][1] is 2.3793; dividing by the aspect 1.7777778 gives 1.3384 for m[0][0].
  const double t = std::tan(4150.0 * 2.0 * M_PI / 65536.0);  // 8301 halved as an integer
  EXPECT_NEAR(m.m[1][1], 1.0 / t, 1e-4);
  EXPECT_NEAR(m.m[1][1], 2.3793, 1e-4);
  EXPECT_NEAR(m.m[0][0], 1.3384, 1e-4);
  EXPECT_FLOAT_EQ(m.m[2][2], -24000.0f / 23999.0f);
  // Equals m[2][2] only because the near plane is 1: this element is -near * far / (far - near). A
  // point at z = -1 thus gets depth 0.
  EXPECT_FLOAT_EQ(m.m[3][2], -24000.0f / 23999.0f);
  EXPECT_EQ(m.m[2][3], -1.0f);
  EXPECT_EQ(m.m[3][3], 0.0f);
  EXPECT_EQ(m.m[2][0], 0.0f);
  EXPECT_TRUE(QX::QxViewStateGetInfo().bPerspective);
}

TEST(MatrixFrontEndTest, OrthoClearsThePerspectiveFlagAndTilesMatchThePlainForm) {
  QxMatrixSetOrtho(-2.0f, 2.0f, -1.0f, 1.0f, 1.0f, 11.0f);
  QxMatrix m = Projection();
  EXPECT_FALSE(QX::QxViewStateGetInfo().bPerspective);
  EXPECT_EQ(m.m[2][3], 0.0f);
  EXPECT_FLOAT_EQ(m.m[0][0], 0.5f);
  EXPECT_FLOAT_EQ(m.m[2][2], -0.1f);
  EXPECT_FLOAT_EQ(m.m[3][2], -0.1f);
  EXPECT_EQ(m.m[3][3], 1.0f);
  // One tile of one column and row is the plain projection.
  QxMatrixSetPerspectiveTiled(8301, 1.7777778f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 24000.0f);
  const QxMatrix tiled = Projection();
  EXPECT_TRUE(QX::QxViewStateGetInfo().bPerspective);
  QxMatrixSetPerspective(8301, 1.7777778f, 1.0f, 24000.0f);
  m = Projection();
  EXPECT_EQ(std::memcmp(&m, &tiled, sizeof(m)), 0);
  // Column 1 of a 2 x 2 grid, row 0.
  QxMatrixSetPerspectiveTiled(8301, 1.7777778f, 2.0f, 1.0f, 2.0f, 0.0f, 1.0f, 24000.0f);
  m = Projection();
  // With w = -z, a 1 here moves the doubled x by -1 after the divide: x becomes 2x - 1, so the
  // right half 0..1 of the full picture fills -1..1. The 1 for y does the same, which makes row 0
  // the upper half.
  EXPECT_FLOAT_EQ(m.m[2][0], 1.0f);
  EXPECT_FLOAT_EQ(m.m[2][1], 1.0f);
  EXPECT_NEAR(m.m[0][0], 2.0 * 1.3384, 2e-4);
}

TEST(MatrixFrontEndTest, PushThenPopRestoresExactlyAndTheStackRefusesItsBounds) {
  QxMatrix storage[2];
  QxMatrixInitStack(storage, 2);
  const QxMatrix a = Filled(1.0f);
  QxMatrixSet(&a);
  QxMatrixPush();
  const QxMatrix b = Filled(-7.0f);
  QxMatrixSet(&b);
  QxMatrixPush();
  QxMatrixPush();  // past the depth: nothing
  const QxMatrix c = Filled(100.0f);
  QxMatrixSet(&c);
  QxMatrixPop();
  QxMatrix got;
  QxMatrixGet(&got);
  EXPECT_EQ(std::memcmp(&got, &b, sizeof(got)), 0);
  QxMatrixPop();
  QxMatrixGet(&got);
  EXPECT_EQ(std::memcmp(&got, &a, sizeof(got)), 0);
  QxMatrixPop();  // empty: the current matrix stays
  QxMatrixGet(&got);
  EXPECT_EQ(std::memcmp(&got, &a, sizeof(got)), 0);
  // storage is a local array, so the thread's stack must let go of it before the test returns.
  QxMatrixInitStack(nullptr, 0);
}

TEST(MatrixFrontEndTest, ViewBuildersLeaveTheCurrentMatrix) {
  const QxMatrix a = Filled(2.0f);
  QxMatrixSet(&a);
  QxMatrixResetView();
  QxMatrixTranslateView(1.0f, 2.0f, 3.0f);
  QxMatrixRotateViewY(0x4000);  // a quarter turn
  QxMatrix v;
  QxMatrixGetView(&v);
  // view = R(-90 degrees about y) x T(-1, -2, -3)
  EXPECT_NEAR(v.m[3][0], -1.0f, 1e-6f);
  // Row vectors meet the rotation first, so the translation is not turned: row 3 keeps -1 and -3.
  EXPECT_NEAR(v.m[3][2], -3.0f, 1e-6f);
  EXPECT_NEAR(v.m[0][2], 1.0f, 1e-6f);
  EXPECT_NEAR(v.m[2][0], -1.0f, 1e-6f);
  QxMatrix got;
  QxMatrixGet(&got);
  EXPECT_EQ(std::memcmp(&got, &a, sizeof(got)), 0);
  QxMatrix copy;
  CopyViewMatrix(&copy);
  EXPECT_EQ(std::memcmp(&copy, &v, sizeof(copy)), 0);
}

TEST(MatrixFrontEndTest, InPlaceOperations) {
  QxMatrix m;
  QX::QxIdentityInto(&m);
  QxMatrixScaleLocal(&m, 2.0f, 3.0f, 4.0f);
  QxMatrixTranslateLocal(&m, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(m.m[3][0], 2.0f);
  EXPECT_EQ(m.m[3][1], 3.0f);
  EXPECT_EQ(m.m[3][2], 4.0f);
  QxMatrixTranslateWorld(&m, 1.0f, 0.0f, 0.0f);  // only row 3 has a fourth element
  EXPECT_EQ(m.m[3][0], 3.0f);
  EXPECT_EQ(m.m[0][0], 2.0f);
  QxMatrix r;
  QX::QxIdentityInto(&r);
  QxMatrixRotateLocalZ(&r, 0x4000);
  EXPECT_NEAR(r.m[0][1], 1.0f, 1e-6f);
  EXPECT_NEAR(r.m[1][0], -1.0f, 1e-6f);
  QxMatrix p;
  QxMatrixMultiply(&p, &m, &r);
  // Row 3 of m is (3, 3, 4); the quarter turn about z sends (x, y) to (-y, x), which gives -3 and
  // 3.
  EXPECT_NEAR(p.m[3][0], -3.0f, 1e-6f);
  EXPECT_NEAR(p.m[3][1], 3.0f, 1e-6f);
}

}  // namespace
