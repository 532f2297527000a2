/*
 * Keeps one shared set of camera matrices and recomputes what depends on them only when it is
 * read. Setters store a matrix under the lock and mark dependent data dirty; a reader that finds a
 * dirty word runs the matching Build function first. World-space planes are made from the
 * view-space planes, so their getters test both dirty words. Nothing starts dirty, so a read
 * before the first setter call builds nothing. The unlocked plane getters can rebuild too, which
 * means they write shared state.
 */
#include "core/math/QxViewState.h"

#include <cmath>
#include <mutex>

namespace QX {
namespace {

template <typename T>
struct Derived {
  // Tested only for non-zero. The different values stored (1, 2, 0x40, 0x80) show through
  // QxViewStateGetInfo which step marked the entry.
  uint16_t uDirty = 0;
  uint32_t uBuilds = 0;
  T data{};
};

struct ViewState {
  QxMatrix view{};
  QxMatrix projection{};
  QxMatrix viewport{};
  Derived<QxMatrix> viewProj;
  Derived<QxPlane> viewNear;
  Derived<QxPlane> worldNear;
  Derived<QxMatrix> worldSide;
  Derived<QxMatrix> viewSide;
  bool bPerspective = false;
  std::recursive_mutex lock;
};

// A function-local static is constructed on first use, so the state exists even when another
// static initialiser calls in early.
ViewState& VS() {
  static ViewState s_state;
  return s_state;
}

QxPlane Normalized(const QxPlane& p) {
  QxPlane o;
  D3DXPlaneNormalize(&o, &p);
  return o;
}

// The transform divides by the resulting w, so a clip-space corner comes back as a true view-space
// point.
QxVec3 Unproject(const QxMatrix& inv, float x, float y, float z) {
  QxVec3 p{x, y, z}, o;
  D3DXVec3TransformCoord(&o, &p, &inv);
  return o;
}

// Plane through a, b, c, normalised and turned so that inside is on its visible side.
QxPlane PlaneThrough(const QxVec3& a, const QxVec3& b, const QxVec3& c, const QxVec3& inside) {
  QxPlane p;
  D3DXPlaneFromPoints(&p, &a, &b, &c);
  p = Normalized(p);
  // The winding of a, b, c does not matter because of this flip, but inside must lie off the plane
  // or its side cannot be told.
  if (D3DXPlaneDotCoord(&p, &inside) < 0.0f) p = QxPlane{-p.a, -p.b, -p.c, -p.d};
  return p;
}

void BuildViewProj(ViewState& s) {
  D3DXMatrixMultiply(&s.viewProj.data, &s.view, &s.projection);
  s.viewProj.uDirty = 0;
  ++s.viewProj.uBuilds;
}

void BuildViewNear(ViewState& s) {
  const QxMatrix& P = s.projection;
  QxPlane p;
  if (P.m[3][3] != 0.0f) {
    // Solves clip z = -w for view z. With m[2][2] = -1, m[3][2] = -2 and m[3][3] = 1, d = -(-2 +
    // 1) / -1 = -1, so points with z <= -1 are visible.
    p = QxPlane{0.0f, 0.0f, -1.0f, -(P.m[3][2] + P.m[3][3]) / P.m[2][2]};
  } else if (P.m[3][0] == 0.0f && P.m[3][1] == 0.0f) {
    // Here w is z * m[2][3], so the same equation gives z = -m[3][2] / (m[2][2] + m[2][3]). With
    // -2, -3 and -1 for m[2][2], m[3][2] and m[2][3], d = 3 / -3 = -1.
    p = Normalized(QxPlane{0.0f, 0.0f, -1.0f, -P.m[3][2] / (P.m[2][2] + P.m[2][3])});
  } else {
    // Shifted or tiled projection: through three corners of the near rectangle.
    QxMatrix inv;
    D3DXMatrixInverse(&inv, nullptr, &P);
    p = PlaneThrough(Unproject(inv, -1, -1, -1), Unproject(inv, 1, -1, -1), Unproject(inv, -1, 1, -1),
                     Unproject(inv, 0, 0, 0));
  }
  s.viewNear.data = p;
  s.viewNear.uDirty = 0;
  ++s.viewNear.uBuilds;
  // Reading the view-space plane clears its own dirty word, so this mark is what still tells the
  // world getter that its copy is out of date. BuildWorldNear clears it again when it is the
  // caller.
  s.worldNear.uDirty = 0x80;
}

// With planes as columns, a row vector (x, y, z, 1) times the matrix gives four signed distances
// at once.
void SetColumn(QxMatrix& m, int c, const QxPlane& p) {
  m.m[0][c] = p.a;
  m.m[1][c] = p.b;
  m.m[2][c] = p.c;
  m.m[3][c] = p.d;
}

void BuildViewSide(ViewState& s) {
  const QxMatrix& P = s.projection;
  QxPlane pl[4];
  if (P.m[3][3] != 0.0f) {
    // From clip x >= -1: x * m[0][0] + m[3][0] >= -1, divided by m[0][0]. The division keeps the
    // direction of the inequality only for positive m[0][0] and m[1][1].
    pl[0] = {1, 0, 0, (1 + P.m[3][0]) / P.m[0][0]};
    pl[1] = {-1, 0, 0, (1 - P.m[3][0]) / P.m[0][0]};
    pl[2] = {0, 1, 0, (1 + P.m[3][1]) / P.m[1][1]};
    pl[3] = {0, -1, 0, (1 - P.m[3][1]) / P.m[1][1]};
  } else if (P.m[3][0] == 0.0f && P.m[3][1] == 0.0f) {
    // From clip x >= -w with w = z * m[2][3]. These planes pass through the eye, so d is 0.
    pl[0] = {1, 0, (P.m[2][0] + P.m[2][3]) / P.m[0][0], 0};
    pl[1] = {-1, 0, -(P.m[2][0] - P.m[2][3]) / P.m[0][0], 0};
    pl[2] = {0, 1, (P.m[2][1] + P.m[2][3]) / P.m[1][1], 0};
    pl[3] = {0, -1, -(P.m[2][1] - P.m[2][3]) / P.m[1][1], 0};
  } else {
    // Shifted projection: each side through two near corners and one far corner.
    QxMatrix inv;
    D3DXMatrixInverse(&inv, nullptr, &P);
    // The middle of the clip volume lies inside all four sides, so it can orient each of them.
    const QxVec3 in = Unproject(inv, 0, 0, 0);
    auto n = [&](float x, float y) { return Unproject(inv, x, y, -1); };
    auto f = [&](float x, float y) { return Unproject(inv, x, y, 1); };
    pl[0] = PlaneThrough(n(-1, -1), n(-1, 1), f(-1, -1), in);
    pl[1] = PlaneThrough(n(1, -1), n(1, 1), f(1, -1), in);
    pl[2] = PlaneThrough(n(-1, -1), n(1, -1), f(-1, -1), in);
    pl[3] = PlaneThrough(n(-1, 1), n(1, 1), f(-1, 1), in);
  }
  // The perspective planes are not unit length yet: m[0][0] = 1, m[2][0] = 0 and m[2][3] = -1 give
  // (1, 0, -1, 0), which becomes about (0.707, 0, -0.707, 0).
  for (int i = 0; i < 4; ++i) SetColumn(s.viewSide.data, i, Normalized(pl[i]));
  s.viewSide.uDirty = 0;
  ++s.viewSide.uBuilds;
  s.worldSide.uDirty = 0x40;
}

void BuildWorldNear(ViewState& s) {
  if (s.viewNear.uDirty) BuildViewNear(s);
  // plane x transpose(view): component i = row i of the view . plane.
  const QxPlane& p = s.viewNear.data;
  const QxMatrix& V = s.view;
  QxPlane o;
  float* out = &o.a;
  // Follows from (p x V) . plane = p . (V . plane), so no inverse of the view is needed. The
  // result is not normalised again and keeps unit length only while the view has no scale.
  for (int i = 0; i < 4; ++i) out[i] = V.m[i][0] * p.a + V.m[i][1] * p.b + V.m[i][2] * p.c + V.m[i][3] * p.d;
  s.worldNear.data = o;
  s.worldNear.uDirty = 0;
  ++s.worldNear.uBuilds;
}

void BuildWorldSide(ViewState& s) {
  if (s.viewSide.uDirty) BuildViewSide(s);
  // view x D, the view taken as affine.
  QxMatrix a = s.view;
  // With column 3 cleared, the plane distances in row 3 of the side matrix reach only row 3 of the
  // product and cannot leak into the normals.
  a.m[0][3] = a.m[1][3] = a.m[2][3] = 0.0f;
  D3DXMatrixMultiply(&s.worldSide.data, &a, &s.viewSide.data);
  s.worldSide.uDirty = 0;
  ++s.worldSide.uBuilds;
}

using Guard = std::lock_guard<std::recursive_mutex>;

}  // namespace

// The lock is a standard recursive mutex that lives with the state; these keep the engine's
// set-up and teardown calls.
void QxLockInit() { (void)VS(); }
void QxLockDelete() {}

void QxViewStateSetView(const QxMatrix& view) {
  ViewState& s = VS();
  Guard g(s.lock);
  s.view = view;
  // The view-space planes depend on the projection alone, so they stay valid here.
  s.viewProj.uDirty = 1;
  s.worldNear.uDirty = 1;
  s.worldSide.uDirty = 1;
}

void QxViewStateSetProjection(const QxMatrix& projection) {
  ViewState& s = VS();
  Guard g(s.lock);
  s.projection = projection;
  // Only reported through QxViewStateGetInfo; the plane builders choose their case from row 3 of
  // the projection.
  s.bPerspective = projection.m[2][3] != 0.0f;
  // The world-space planes are not marked here. Their getters also test the view-space words, and
  // a view-space rebuild marks them.
  s.viewProj.uDirty = 2;
  s.viewNear.uDirty = 2;
  s.viewSide.uDirty = 2;
}

void QxViewStateSetViewport(float x, float y, float w, float h, float minDepth, float maxDepth) {
  ViewState& s = VS();
  Guard g(s.lock);
  // Maps clip x from -1..1 to x..x + w and flips y. For y = 0 and h = 480, clip y = 1 lands on 0
  // and clip y = -1 on 480. No derived data uses the viewport, so nothing is marked dirty.
  s.viewport = QxMatrix{{{w / 2, 0, 0, 0},
                         {0, -h / 2, 0, 0},
                         {0, 0, maxDepth - minDepth, 0},
                         {x + w / 2, y + h / 2, minDepth, 1}}};
}

void QxViewStateGetView(QxMatrix* out) {
  ViewState& s = VS();
  Guard g(s.lock);
  *out = s.view;
}

void QxViewStateGetProjection(QxMatrix* out) {
  ViewState& s = VS();
  Guard g(s.lock);
  *out = s.projection;
}

void QxViewStateGetViewport(QxMatrix* out) {
  ViewState& s = VS();
  Guard g(s.lock);
  *out = s.viewport;
}

void QxViewStateMultiplyView() {
  ViewState& s = VS();
  Guard g(s.lock);
  QxMatrixMultiply(s.view);
}

void QxViewStateMultiplyViewport() {
  ViewState& s = VS();
  Guard g(s.lock);
  QxMatrixMultiply(s.viewport);
}

void QxViewStateMultiplyViewProjection() {
  ViewState& s = VS();
  Guard g(s.lock);
  if (s.viewProj.uDirty) BuildViewProj(s);
  QxMatrixMultiply(s.viewProj.data);
}

void QxViewNearPlaneGet(QxPlane* out) {
  ViewState& s = VS();
  if (s.viewNear.uDirty) BuildViewNear(s);
  *out = s.viewNear.data;
}

void QxWorldNearPlaneGet(QxPlane* out) {
  ViewState& s = VS();
  if (s.worldNear.uDirty || s.viewNear.uDirty) BuildWorldNear(s);
  *out = s.worldNear.data;
}

void QxViewSidePlanesGet(QxMatrix* out) {
  ViewState& s = VS();
  if (s.viewSide.uDirty) BuildViewSide(s);
  *out = s.viewSide.data;
}

void QxWorldSidePlanesGet(QxMatrix* out) {
  ViewState& s = VS();
  if (s.worldSide.uDirty || s.viewSide.uDirty) BuildWorldSide(s);
  *out = s.worldSide.data;
}

void QxViewStateGetWorldNearPlane(QxPlane* out) {
  Guard g(VS().lock);
  QxWorldNearPlaneGet(out);
}

void QxViewStateGetWorldSidePlanes(QxMatrix* out) {
  Guard g(VS().lock);
  QxWorldSidePlanesGet(out);
}

QxViewStateInfo QxViewStateGetInfo() {
  ViewState& s = VS();
  Guard g(s.lock);
  return QxViewStateInfo{s.viewProj.uDirty,  s.viewNear.uDirty,  s.worldNear.uDirty,  s.worldSide.uDirty,
                         s.viewSide.uDirty,  s.viewProj.uBuilds, s.viewNear.uBuilds, s.worldNear.uBuilds,
                         s.worldSide.uBuilds, s.viewSide.uBuilds, s.bPerspective};
}

}  // namespace QX
