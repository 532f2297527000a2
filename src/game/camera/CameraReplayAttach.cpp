/*
 * Moves a camera along a curve with four control points for the eye and four for the point it
 * looks at. Each frame the shot clock becomes a curve parameter, both points are evaluated and
 * carried into the world by the row's anchor modes, the wobble is added, the eye is held off
 * obstacles, and only then is the rotation built. The rows live in one shared table filled on
 * first use. Cameras keep pointers into it, so the rows must not move in memory.
 */
#include "game/camera/CameraReplayAttach.h"

#include <algorithm>
#include <cmath>

#include "core/math/Bridge.h"
#include "core/math/Matrix.h"
#include "game/camera/CameraReplayWorld.h"
#include "game/object/core/ObjBase.h"

using zylib::Matrix34;
using zylib::Vector4;

namespace {

constexpr Vector4 P(float x, float y, float z) { return {x, y, z, 0.0f}; }
// Four equal control points make a curve that stays at one point, for shots fixed to their anchor.
#define FOUR(v) {v, v, v, v}

// The rows as the table shows them once built.
const ReplayShotPath kRows[kReplayShotPathCount] = {
    {{P(-100, 0, 0), P(-50, 4, 10), P(-40, 6, 20), P(-40, 10, 30)},
     {P(0, 1, 1), P(0, 1, 2), P(0, 1, 3), P(0, 1, 4)}, 1, 0, 1, 0, {80, 80, 80, 80}, 16, {0, 0}, {0.3f, 20}, 0},
    {{P(0, -10, -10), P(0, 5, 10), P(0, 10, 0), P(0, 10, -200)},
     {P(0, 0, 100), P(0, 0, 100), P(0, 20, 100), P(0, 0, 100)}, 6, 841, 6, 841, {50, 25, 25, 120}, 3,
     {0.05f, 1}, {0.1f, 100}, 0},
    {FOUR(P(0, 2, -10)), FOUR(P(0, 2, 5)), 6, 841, 6, 841, {0, 100, 45, 30}, 5, {0.05f, 0.07f}, {0.06f, 20}, 0},
    {{P(40, 20, 50), P(0, 15, 0), P(-10, 15, -10), P(-40, 20, -50)},
     {P(0, 0, 5), P(0, 0, 6), P(0, 0, 7), P(0, 0, 5)}, 9, 0, 9, 0, {50, 150, 100, 50}, 5, {0, 0}, {0.2f, 50}, 1},
    {{P(-40, 20, 50), P(0, 15, -5), P(10, 15, -10), P(40, 20, -50)},
     {P(0, 0, 5), P(0, 0, 6), P(0, 0, 7), P(0, 0, 5)}, 9, 0, 9, 0, {50, 150, 100, 50}, 5, {0, 0}, {0.3f, 40}, 1},
    {{P(20, -15, 30), P(5, -15, 10), P(5, -15, -15), P(50, -15, -50)},
     {P(-5, 0, 5), P(0, 0, 5), P(0, 0, 5), P(5, 0, 5)}, 9, 0, 9, 0, {50, 150, 100, 50}, 5, {0, 0}, {0.3f, 50}, 1},
    {{P(-20, -20, -50), P(0, -10, -3), P(-5, 10, -3), P(-30, 20, -50)}, FOUR(P(0, 0, 0)), 9, 0, 9, 0,
     {50, 150, 100, 50}, 5, {3, 1}, {0.3f, 40}, 1},
    {FOUR(P(1, -1.5f, -5)), FOUR(P(0, 0, 0)), 6, 65, 6, 65, {50, 50, 50, 50}, 4, {0, 0}, {0.1f, 5}, 1},
    {FOUR(P(-1, -1.5f, -5)), FOUR(P(0, 0, 0)), 6, 66, 6, 66, {50, 50, 50, 50}, 4, {0, 0}, {0.1f, 5}, 1},
    {FOUR(P(6, 3, 30)), FOUR(P(0, 0, 1)), 6, 64, 6, 64, {30, 250, 300, 350}, 3, {0, 0}, {0.1f, 10}, 1},
    {{P(-5, 2, 20), P(-5, 1.8f, 15), P(-5, 1.5f, 10), P(-5, 1, 5)}, FOUR(P(0, 0, 0)), 6, 64, 6, 64,
     {50, 50, 50, 50}, 3, {0, 0}, {0.1f, 10}, 1},
    {{P(0, 0, 0), P(0, 0, 100), P(0, 0, 200), P(0, 0, 300)}, {P(0, 0, 0), P(0, 0, 5), P(0, 0, 5), P(0, 0, 0)}, 8,
     0, 8, 0, {800, 50, 50, 500}, 9, {0.5f, 10}, {0.3f, 120}, 0},
    {FOUR(P(0, 0, 0)), FOUR(P(0, 0, 6)), 8, 0, 8, 0, {1500, 1300, 800, 500}, 6, {0, 0}, {0.4f, 110}, 0},
    {{P(0, 0, 0), P(0, 0, 100), P(0, 0, 200), P(0, 0, 300)}, {P(0, 0, 0), P(0, 0, 5), P(0, 0, 5), P(0, 0, 0)}, 8,
     0, 8, 0, {800, 50, 50, 500}, 9, {0.5f, 10}, {0.3f, 120}, 0},
};
#undef FOUR

ReplayShotPath g_table[kReplayShotPathCount];
bool g_bBuilt = false;

// Flipping x and z together is a half turn about the vertical axis, so calling this twice on a row
// restores it.
void NegateXZ(ReplayShotPath* p) {
  for (Vector4* v : {p->avEye, p->avLook})
    for (int32_t i = 0; i < 4; ++i) {
      v[i].x = -v[i].x;
      v[i].z = -v[i].z;
    }
}

}  // namespace

void BuildReplayShotPaths() {
  for (int32_t n = 0; n < kReplayShotPathCount; ++n) {
    g_table[n] = kRows[n];
    NegateXZ(&g_table[n]);  // the program's literal values
  }
  // Cancels the flip made in the loop above: an eye x of -100 becomes 100 there and -100 again
  // here, so the finished table equals kRows.
  for (ReplayShotPath& row : g_table) NegateXZ(&row);
  g_bBuilt = true;
}

// Builds the table on the first call, which may come from a camera's constructor. Rows out of
// range are clamped, so 20 gives row 13 and -1 gives row 0.
const ReplayShotPath& GetReplayShotPath(int32_t nRow) {
  if (!g_bBuilt) BuildReplayShotPaths();
  return g_table[std::clamp(nRow, 0, kReplayShotPathCount - 1)];
}

bool COrv7CameraAttach::ApplyAnchor(Vector4* pPoint, int32_t nMode, int32_t nId) const {
  ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  if (!pA) return false;
  const zylib::CZyLocator& a = pA->m_current;
  switch (nMode) {
    case 6: {
      Vector4 t;
      if (!GetReplayCameraWorld()->GetAttachPoint(pA, nId, &t)) return true;
      pPoint->x += t.x;
      pPoint->y += t.y;
      pPoint->z += t.z;
      [[fallthrough]];
    }
    // Local to world: rotate by the aircraft's attitude, then add its position. Mode 6 arrives
    // here with the attach point already added, because that offset is in the aircraft's own axes
    // too.
    case 1: {
      const Vector4 v = a.m_mtxRotation.RotateVector({pPoint->x, pPoint->y, pPoint->z, 0.0f});
      *pPoint = {v.x + a.m_vPosition.x, v.y + a.m_vPosition.y, v.z + a.m_vPosition.z, 1.0f};
      return true;
    }
    case 7: {
      ORV::COrv7ObjBase* pT = pA->GetTarget();
      if (!pT) return true;
      const Vector4 v = pT->m_current.m_mtxRotation.RotateVector({pPoint->x, pPoint->y, pPoint->z, 0.0f});
      const Vector4& o = pT->m_current.m_vPosition;
      *pPoint = {v.x + o.x, v.y + o.y, v.z + o.z, 1.0f};
      return true;
    }
    case 9: {
      Matrix34 h;
      // Only the heading of the forward row is used, so the camera ignores pitch and roll. A
      // forward row with equal positive x and z gives 45 degrees whatever its y.
      const Vector4& f = a.m_mtxRotation.row[2];
      h.SetRotationY(std::atan2(f.x, f.z));
      const Vector4 v = h.RotateVector({pPoint->x, pPoint->y, pPoint->z, 0.0f});
      *pPoint = {v.x + a.m_vPosition.x, v.y + a.m_vPosition.y, v.z + a.m_vPosition.z, 1.0f};
      return true;
    }
    default:
      return true;
  }
}

// Banks the view with the aircraft. The view is first expressed relative to the aircraft, and the
// roll found there is turned out about the negated forward row of the view. Since that axis is the
// viewing direction itself, the shot keeps pointing at its target.
void COrv7CameraAttach::RollFollow(Matrix34* pRotation) const {
  const ORV::COrv7ObjBase* pA = GetFollowedAircraft();
  if (!pA) return;
  Matrix34 inv = pA->m_current.m_mtxRotation;
  // The inverse of a rotation is its transpose.
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = r + 1; c < 3; ++c) std::swap((&inv.row[r].x)[c], (&inv.row[c].x)[r]);
  Matrix34 m;
  m.Multiply(*pRotation, inv);
  zylib::EulerAngles e;
  zylib::MatrixToEulerAngles(&e, m);
  const Vector4& f = pRotation->row[2];
  Matrix34 turn;
  zylib::AxisAngleToRows(&turn, {-f.x, -f.y, -f.z, e.roll});
  zylib::MultiplyRotationMatrix(*pRotation, pRotation, turn);
}

int32_t COrv7CameraAttach::Update(float fDelta) {
  Advance(fDelta);
  const ReplayShotPath& p = *m_pPath;
  // Past its duration the shot rests on the last control points: with 16 seconds, 4 give t = 0.25
  // and 20 give 1. A zero duration stays at the start instead of dividing by zero.
  const float t = p.fDuration > 0.0f ? std::clamp(m_fElapsed / p.fDuration, 0.0f, 1.0f) : 0.0f;
  Vector4 eye, look;
  BezierPoint(&eye, t, p.avEye);
  ApplyAnchor(&eye, p.nEyeMode, p.nEyeId);
  BezierPoint(&look, t, p.avLook);
  ApplyAnchor(&look, p.nLookMode, p.nLookId);
  // The table's points carry w = 0, and an anchor mode that leaves the point alone would pass that
  // on.
  eye.w = look.w = 1.0f;
  ApplyWobble(&eye, &look, p.eyeWobble, p.lookWobble, fDelta);
  // Comes after the wobble so that the shaken eye is the one tested, and before the rotation so
  // that the view is aimed from the corrected place.
  ResolveObstacles(&eye, look, 1, 0.5f);
  SetFocalLengthCurve(t, p.afFocal);
  Matrix34 r;
  DirectionRotation(eye, look, &r);
  if (p.bRollFollow) RollFollow(&r);
  ApplyViewerLook(&r);
  SetShotPose(eye, r);
  m_vTarget = look;
  // A camera whose flags lack the end bit, such as one set to -13, keeps returning 0 and holds its
  // last point until something else replaces it.
  return ((m_nShotFlags & kFlagEndByDuration) && m_fElapsed >= p.fDuration) ? 1 : 0;
}

void COrv7CameraZoomOut::Reset() {
  COrv7CameraAttach::Reset();
  // The low four bits of the draw are dropped: 87 becomes 5, then 1, and selects row 4.
  SelectPath(3 + ((zylib::RandInt() >> 4) % 4));
}
