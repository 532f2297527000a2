/*
 * Exercises the QX maths layer in three parts: integer angles with 65536 units to a turn, a
 * current matrix with a push/pop stack, and a view state that derives clipping planes from the
 * view and projection. The matrix edits and view setters are free functions acting on state that
 * outlives a call, so each test sets what it depends on before reading results. Expected values
 * come from D3DX, the standard maths functions or short hand calculations. Exact comparisons are
 * used where a value must be restored or hit precisely, tolerances elsewhere.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "core/math/QxMath.h"
#include "core/math/QxViewState.h"

using namespace QX;

namespace {

// Gives all sixteen elements different values, so a swapped or lost element shows up. Filled(1)
// holds 1 to 16 row by row. The values used here are exact in a float, which lets Same compare
// them bit for bit.
QxMatrix Filled(float base) {
  QxMatrix m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = base + float(r * 4 + c);
  return m;
}

// Stricter than comparing floats: 0.0 and -0.0 count as different. It suits saved and restored
// matrices, not computed ones.
bool Same(const QxMatrix& a, const QxMatrix& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// Engine-style projections: view space looks down -Z, clip depth -1 to 1.
QxMatrix Perspective(float fovy, float aspect, float n, float f) {
  // fovy is the full vertical angle in radians, hence the half angle here.
  const float y = 1.0f / std::tan(fovy / 2);
  // Row-vector layout: the -1 in the third row copies -z into clip w. With n = 2 and f = 100, a
  // point at z = -2 gets clip z -2 and w 2, so depth -1.
  return QxMatrix{{{y / aspect, 0, 0, 0}, {0, y, 0, 0}, {0, 0, (f + n) / (n - f), -1}, {0, 0, 2 * f * n / (n - f), 0}}};
}

QxMatrix Ortho(float w, float h, float n, float f) {
  // w and h are full extents, so Ortho(20, 10, ...) reaches x = -10 to 10 and y = -5 to 5. The
  // last column leaves w at 1.
  return QxMatrix{{{2 / w, 0, 0, 0}, {0, 2 / h, 0, 0}, {0, 0, -2 / (f - n), 0}, {0, 0, -(f + n) / (f - n), 1}}};
}

// Positive means the inside of a plane in these tests; the value is a true distance only when (a,
// b, c) has unit length.
float Dot(const QxPlane& p, float x, float y, float z) { return p.a * x + p.b * y + p.c * z + p.d; }

// The side planes come packed one per column, with a, b, c, d in rows 0 to 3. The checks below
// rely on column 0 being the left plane and column 3 the top one.
QxPlane Column(const QxMatrix& m, int c) { return QxPlane{m.m[0][c], m.m[1][c], m.m[2][c], m.m[3][c]}; }

}  // namespace

TEST(QxAngleTest, TableAndConversions) {
  // 16384 units are a quarter turn. The peaks and the zero must be exact, not merely close.
  EXPECT_EQ(QxSin(16384), 1.0f);
  EXPECT_EQ(QxCos(0), QxSin(16384));
  EXPECT_EQ(QxSin(-16384), -1.0f);
  EXPECT_EQ(QxCos(49152), 0.0f);
  for (int32_t a : {0, 1, 1234, 40000, 65535}) {
    // One whole turn more must give the identical float, so the angle has to wrap as an integer
    // before any rounding.
    EXPECT_EQ(QxSin(65536 + a), QxSin(a));
    EXPECT_NEAR(QxSin(a), std::sin(a * kQxUnitToRadian), 1e-6f);
  }
  // Results are signed and reach 32768 rather than wrapping to 0..65535. The second case lies
  // about 1.04 units short of a negative half turn, near -32766.96, and must round to -32767;
  // truncation would give -32766.
  struct Atan { float y, x; int32_t expect; } atans[] = {
      {0, -1, 32768}, {-0.0001f, -1, -32767}, {1, 0, 16384}, {0, 1, 0}, {-1, 0, -16384}};
  for (auto& c : atans) EXPECT_EQ(QxAngleFromAtan2(c.y, c.x), c.expect) << c.y << "," << c.x;
  struct Acos { float x; int32_t expect; } acoss[] = {{1, 0}, {-1, 32768}, {0, 16384}};
  for (auto& c : acoss) EXPECT_EQ(QxAngleFromAcos(c.x), c.expect);
  EXPECT_NEAR(QxTan(8192), 1.0f, 1e-5f);
  EXPECT_EQ(QxFabs(-2.5f), 2.5f);
  EXPECT_EQ(QxSqrt(9.0f), 3.0f);
}

TEST(QxAngleTest, ConversionsClampTheCosineAndMapNanToZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // 1.0000001f stands for a cosine that rounding has pushed just above 1. Without the clamp the
  // arc cosine would be NaN.
  struct Acos { float x; int32_t expect; } acoss[] = {
      {2, 0}, {1.0000001f, 0}, {-2, 32768}, {inf, 0}, {-inf, 32768}, {nan, 0}, {-nan, 0}};
  for (auto& c : acoss) EXPECT_EQ(QxAngleFromAcos(c.x), c.expect) << c.x;
  // Infinite inputs still have a direction: two negative infinities give minus three eighths of a
  // turn, -24576. NaN in either argument gives 0.
  struct Atan { float y, x; int32_t expect; } atans[] = {
      {nan, 1, 0}, {1, nan, 0}, {nan, nan, 0}, {inf, 1, 16384}, {-inf, -inf, -24576}};
  for (auto& c : atans) EXPECT_EQ(QxAngleFromAtan2(c.y, c.x), c.expect) << c.y << "," << c.x;
}

TEST(QxMatrixStackTest, PushEditPopRestoresAndBoundsAreRefused) {
  // A thread that was never given storage refuses to push.
  std::thread([] {
    EXPECT_FALSE(QxMatrixStackPush());
    EXPECT_FALSE(QxMatrixStackPop());
  }).join();

  QxMatrix storage[2];
  // The capacity counts saved matrices only. The current matrix takes no slot, so two pushes use
  // up both.
  QxMatrixStackSet(storage, 2);
  const QxMatrix a = Filled(1);
  QxMatrixCopyCurrentIn(a);
  ASSERT_TRUE(QxMatrixStackPush());
  QxMatrixRotateX(1000);
  QxMatrixTranslate(1, 2, 3);
  QxMatrixScale(2, 2, 2);
  ASSERT_TRUE(QxMatrixStackPush());
  // A refused push must leave the saved entries alone: the two pops below bring back first the
  // edited matrix, then a.
  EXPECT_FALSE(QxMatrixStackPush());  // full
  EXPECT_EQ(QxMatrixStackFree(), 0u);
  ASSERT_TRUE(QxMatrixStackPop());
  ASSERT_TRUE(QxMatrixStackPop());
  EXPECT_TRUE(Same(*QxMatrixCurrent(), a));
  EXPECT_FALSE(QxMatrixStackPop());  // empty
  EXPECT_TRUE(Same(*QxMatrixCurrent(), a));
  EXPECT_EQ(QxMatrixStackDepth(), 0u);
  // The storage is a local array, so the stack is detached from it before the test returns.
  QxMatrixStackSet(nullptr, 0);
}

TEST(QxMatrixStackTest, StacksArePerThread) {
  std::atomic<int> ready{0};
  auto body = [&](float base, bool* ok) {
    QxMatrix storage[8];
    QxMatrixStackSet(storage, 8);
    for (int i = 0; i < 8; ++i) {
      // Each level saves its own value, so the pops must return base + 7 down to base + 0.
      QxMatrixCopyCurrentIn(Filled(base + float(i)));
      if (!QxMatrixStackPush()) return;
    }
    // Works as a barrier: neither thread pops until both have filled their stacks. If the storage
    // were shared, one thread's pushes would have overwritten the other's by then.
    ready.fetch_add(1);
    while (ready.load() < 2) std::this_thread::yield();
    bool good = !QxMatrixStackPush();
    for (int i = 7; i >= 0; --i) good = good && QxMatrixStackPop() && Same(*QxMatrixCurrent(), Filled(base + float(i)));
    *ok = good && !QxMatrixStackPop();
  };
  bool ok1 = false, ok2 = false;
  std::thread t1(body, 100.0f, &ok1), t2(body, 200.0f, &ok2);
  t1.join();
  t2.join();
  EXPECT_TRUE(ok1);
  EXPECT_TRUE(ok2);
}

TEST(QxMatrixTest, RotationsAndEditsMatchMatrixProducts) {
  struct Case { void (*rot)(int32_t); D3DXMATRIX* (*ref)(D3DXMATRIX*, float); } cases[] = {
      {QxMatrixRotateX, D3DXMatrixRotationX}, {QxMatrixRotateY, D3DXMatrixRotationY}, {QxMatrixRotateZ, D3DXMatrixRotationZ}};
  for (auto& c : cases) {
    const QxMatrix m0 = Filled(0.5f);
    QxMatrixCopyCurrentIn(m0);
    c.rot(5000);
    QxMatrix r, expect;
    c.ref(&r, 5000 * kQxUnitToRadian);
    // The rotation goes on the left, so it acts on a row vector before the current matrix does.
    // 5000 units are about 0.479 radians.
    D3DXMatrixMultiply(&expect, &r, &m0);
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(QxMatrixCurrent()->m[i][k], expect.m[i][k], 1e-4f);
  }
  QxMatrixIdentity();
  QxMatrixTranslate(1, 2, 3);
  // Being applied on the left, the rotation leaves the translation row alone, and the origin still
  // lands on (1, 2, 3).
  QxMatrixRotateYd(16384);
  QxVector4 p;
  QxTransformPoint(&p, *QxMatrixCurrent(), QxVec3{0, 0, 0});
  EXPECT_NEAR(p.x, 1, 1e-5f);
  EXPECT_NEAR(p.z, 3, 1e-5f);
  // The current matrix is rotation x translation, so its inverse starts with the opposite
  // translation, which the next call cancels.
  QxMatrixInvertCurrent();
  QxMatrixTranslate(1, 2, 3);  // T x (T x R)^-1 = R^-1, no translation left
  EXPECT_NEAR(QxMatrixCurrent()->m[3][0], 0, 1e-5f);

  // Column 1 is the plane (3, 4, 0, 10). Its normal has length 5, and d is divided along with it,
  // giving 0.6, 0.8, 0 and 2. An all-zero column must not be divided by its zero length.
  QxMatrix cols{};
  cols.m[0][1] = 3;
  cols.m[1][1] = 4;
  cols.m[3][1] = 10;
  QxMatrixNormalizePlaneColumns(&cols);
  EXPECT_FLOAT_EQ(cols.m[0][1], 0.6f);
  EXPECT_FLOAT_EQ(cols.m[3][1], 2.0f);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(cols.m[r][0], 0.0f);  // zero column stays zero

  QxMatrix view;
  QxLookAtView(&view, QxVec3{0, 0, 10}, QxVec3{0, 0, 0}, QxVec3{0, 2, 0});
  QxVector4 o;
  QxTransformPoint(&o, view, QxVec3{0, 0, 0});
  EXPECT_NEAR(o.z, -10, 1e-5f);  // target lies ahead, down -Z
}

TEST(QxViewStateTest, PlanesOfPerspectiveAndOrthographicViews) {
  QxMatrix id;
  D3DXMatrixIdentity(&id);
  // With an identity view, view space and world space coincide.
  QxViewStateSetView(id);
  QxViewStateSetProjection(Perspective(1.0f, 1.5f, 2.0f, 100.0f));
  QxPlane near;
  QxViewNearPlaneGet(&near);
  // The plane is -z - 2: zero at z = -2 and positive further ahead.
  EXPECT_NEAR(near.c, -1, 1e-6f);
  EXPECT_NEAR(near.d, -2, 1e-4f);
  QxMatrix sides;
  QxViewSidePlanesGet(&sides);
  // A point on the view axis is inside all four; one far to the left is outside the left plane.
  for (int i = 0; i < 4; ++i) EXPECT_GT(Dot(Column(sides, i), 0, 0, -10), 0.0f);
  // At depth 10 the view is only about 8.2 wide to each side (10 x 1.5 x tan 0.5), so x = -100 is
  // well outside.
  EXPECT_LT(Dot(Column(sides, 0), -100, 0, -10), 0.0f);
  EXPECT_LT(Dot(Column(sides, 3), 0, 100, -10), 0.0f);
  EXPECT_TRUE(QxViewStateGetInfo().bPerspective);

  QxViewStateSetProjection(Ortho(20, 10, 1, 50));
  QxViewNearPlaneGet(&near);
  EXPECT_NEAR(near.d, -1, 1e-4f);
  QxViewSidePlanesGet(&sides);
  // Without perspective the edges stay at x = -10 and y = 5 at every depth.
  EXPECT_NEAR(Dot(Column(sides, 0), -10, 0, -5), 0, 1e-4f);
  EXPECT_NEAR(Dot(Column(sides, 3), 0, 5, -5), 0, 1e-4f);
  EXPECT_FALSE(QxViewStateGetInfo().bPerspective);

  // Shifted projection: the planes pass through the un-projected corners, inside positive.
  QxMatrix shifted = Perspective(1.0f, 1.0f, 1.0f, 10.0f);
  // This moves the view off centre: on the near plane x runs from about -0.68 to 0.41. Planes
  // worked out from the scale terms alone would miss these corners.
  shifted.m[3][0] = 0.25f;
  QxViewStateSetProjection(shifted);
  QxMatrix inv;
  D3DXMatrixInverse(&inv, nullptr, &shifted);
  const QxVec3 nearTopLeft{-1, 1, -1}, middle{0, 0, 0};
  QxVec3 corner, centre;
  // TransformCoord divides by w, which un-projecting a perspective point needs.
  D3DXVec3TransformCoord(&corner, &nearTopLeft, &inv);
  D3DXVec3TransformCoord(&centre, &middle, &inv);
  QxViewNearPlaneGet(&near);
  QxViewSidePlanesGet(&sides);
  EXPECT_NEAR(Dot(near, corner.x, corner.y, corner.z), 0, 1e-4f);
  EXPECT_NEAR(Dot(Column(sides, 0), corner.x, corner.y, corner.z), 0, 1e-4f);
  EXPECT_NEAR(Dot(Column(sides, 3), corner.x, corner.y, corner.z), 0, 1e-4f);
  EXPECT_GT(Dot(near, centre.x, centre.y, centre.z), 0);
  for (int i = 0; i < 4; ++i) EXPECT_GT(Dot(Column(sides, i), centre.x, centre.y, centre.z), 0);
}

TEST(QxViewStateTest, SettingTheViewRecomputesOnlyWorldPlanes) {
  QxViewStateSetProjection(Perspective(1.0f, 1.0f, 2.0f, 100.0f));
  QxPlane p;
  QxMatrix m;
  // Reading both sets of world planes first clears marks left by earlier calls, so the flags and
  // build counts below reflect the view change alone.
  QxViewStateGetWorldNearPlane(&p);
  QxViewStateGetWorldSidePlanes(&m);
  const QxViewStateInfo before = QxViewStateGetInfo();

  QxMatrix view;
  D3DXMatrixTranslation(&view, 0, 0, -10);  // world origin sits 10 ahead of the eye
  QxViewStateSetView(view);
  QxViewStateInfo mid = QxViewStateGetInfo();
  EXPECT_EQ(mid.uViewNearDirty, 0);
  EXPECT_EQ(mid.uViewSideDirty, 0);
  EXPECT_EQ(mid.uWorldNearDirty, 1);
  EXPECT_EQ(mid.uWorldSideDirty, 1);
  EXPECT_EQ(mid.uViewProjDirty, 1);

  QxViewStateGetWorldNearPlane(&p);
  QxViewStateGetWorldSidePlanes(&m);
  const QxViewStateInfo after = QxViewStateGetInfo();
  // Build counts are compared with the earlier snapshot because they carry on from previous use.
  EXPECT_EQ(after.uViewNearBuilds, before.uViewNearBuilds);
  EXPECT_EQ(after.uViewSideBuilds, before.uViewSideBuilds);
  EXPECT_EQ(after.uWorldNearBuilds, before.uWorldNearBuilds + 1);
  EXPECT_EQ(after.uWorldSideBuilds, before.uWorldSideBuilds + 1);
  EXPECT_EQ(after.uWorldNearDirty, 0);
  // Near plane at view z = -2 is world z = 8.
  EXPECT_NEAR(Dot(p, 0, 0, 8), 0, 1e-4f);
  EXPECT_GT(Dot(p, 0, 0, 0), 0);
  for (int i = 0; i < 4; ++i) EXPECT_GT(Dot(Column(m, i), 0, 0, 0), 0);

  // Projection change marks the view-space data with 2; their rebuild marks the world data.
  QxViewStateSetProjection(Perspective(0.5f, 1.0f, 2.0f, 100.0f));
  // The mark shows its cause: 1 on world data after a view change, 2 on view-space data after a
  // projection change, and 0x80 or 0x40 on world data once its view-space source has been rebuilt.
  EXPECT_EQ(QxViewStateGetInfo().uViewNearDirty, 2);
  QxViewNearPlaneGet(&p);
  EXPECT_EQ(QxViewStateGetInfo().uWorldNearDirty, 0x80);
  QxViewSidePlanesGet(&m);
  EXPECT_EQ(QxViewStateGetInfo().uWorldSideDirty, 0x40);

  QxViewStateSetViewport(10, 20, 640, 480, 0, 1);
  QxMatrix vp;
  QxViewStateGetViewport(&vp);
  // Half the size scales and the centre offsets: 640 / 2 = 320 and 10 + 320 = 330. The negative y
  // scale puts clip y = 1 at 260 - 240 = 20, the top edge.
  EXPECT_EQ(vp.m[0][0], 320);
  EXPECT_EQ(vp.m[1][1], -240);
  EXPECT_EQ(vp.m[3][0], 330);
  EXPECT_EQ(vp.m[3][1], 260);
}
