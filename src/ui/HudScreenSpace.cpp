/*
 * Converts between the 1280x720 layout space, screen pixels and world space, and draws world
 * shapes as 2D HUD shapes. Layout helpers fit a 16:9 box to the screen using the chosen display
 * aspect. World points go through the camera's view-projection matrix in ProjectToScreen, whose
 * position, angle and in-front flag feed the marker placement and the DrawWorld functions.
 * Finished shapes go to the current COrv7HudScreenDraw, whose methods here forward to the HUD
 * renderer and draw nothing when none exists. The aspect choice and the sink pointer are file-wide
 * state without locking.
 */
#include "ui/HudScreenSpace.h"

#include <cmath>

#include "core/math/Matrix.h"
#include "core/math/ScreenSize.h"
#include "ui/HudRenderer.h"
#include "render/RenderTexturePool.h"

namespace ORV::Hud {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kWide = 16.0f / 9.0f;
constexpr float kVirtualWidth = 1280.0f;
constexpr float kVirtualHeight = 720.0f;

// Shared by every layout helper through GetDisplayAspect. The projection code ignores it and works
// from the real screen size.
int32_t s_nAspectChoice = 0;
// Null selects the default sink in Get. The pointer is not owned, so a sink must stay alive until
// it is replaced or reset to null.
COrv7HudScreenDraw* s_pSink = nullptr;

float W() { return zylib::GetScreenWidth(); }
float H() { return zylib::GetScreenHeight(); }
bool Tiny(float v) { return std::fabs(v) < zylib::kTinyThreshold; }

}  // namespace

void SetAspectChoice(int32_t nChoice) { s_nAspectChoice = nChoice; }
int32_t GetAspectChoice() { return s_nAspectChoice; }

// Choices 1 to 4 force a fixed aspect; any other value uses the real one, or 16:9 while the height
// is zero. The helpers below only use the result to pick a branch; their sizes still come from the
// real width and height.
float GetDisplayAspect() {
  switch (s_nAspectChoice) {
    case 1:
      return kWide;
    case 2:
      return 1.6f;
    case 3:
      return 4.0f / 3.0f;
    case 4:
      return 2.35f;
    default:
      return H() != 0.0f ? W() / H() : kWide;
  }
}

// Scales a distance without adding the side bar offset. Beyond 16:9 the layout box is only H *
// 16/9 wide: at 2560x1080 with choice 0, x = 640 gives 1920 * 640 / 1280 = 960.
float LayoutScaleX(float x) {
  if (GetDisplayAspect() > kWide) return H() * kWide * x / kVirtualWidth;
  return W() * x / kVirtualWidth;
}

float LayoutScaleY(float y) {
  if (GetDisplayAspect() > kWide) return H() * y / kVirtualHeight;
  // 0.5625 is 9/16, so the box height follows from the full screen width here: at 1280x960, y =
  // 360 stays 360 and the bars are left out.
  return W() * 0.5625f * y / kVirtualHeight;
}

float LayoutScaleLength(float v) {
  const float a = GetDisplayAspect();
  if (a < kWide) return W() * v / kVirtualWidth;
  if (a > kWide) return H() * v / kVirtualHeight;
  // At exactly 16:9 this equals the first branch, since W * 0.5625 / 720 is W / 1280.
  return W() * 0.5625f * v / kVirtualHeight;
}

// How much wider the screen is than the 16:9 box: 2560x1080 gives 2560 / 1920 = 1.33. It stays 1
// for narrower aspects and for a zero height.
float LayoutStretch() {
  if (GetDisplayAspect() > kWide && H() > 0.0f) return W() / (H() * kWide);
  return 1.0f;
}

float LayoutAspect() { return std::fmin(GetDisplayAspect(), kWide); }

// Unlike LayoutScaleX this yields a position, so half of the unused width is added: at 2560x1080,
// x = 640 gives 320 + 960 = 1280, the screen centre.
float LayoutToScreenX(float x) {
  if (GetDisplayAspect() > kWide) return (W() - H() * kWide) * 0.5f + H() * kWide * x / kVirtualWidth;
  return W() * x / kVirtualWidth;
}

// The vertical counterpart, with bars above and below when narrower than 16:9: at 1280x960, y =
// 360 gives 120 + 360 = 480.
float LayoutToScreenY(float y) {
  if (GetDisplayAspect() < kWide) return (H() - W() * 0.5625f) * 0.5f + W() * 0.5625f * y / kVirtualHeight;
  return H() * y / kVirtualHeight;
}

Vec2 LayoutScalePoint(const Vec2& p) { return {LayoutScaleX(p.x), LayoutScaleY(p.y)}; }
Vec2 LayoutToScreenPoint(const Vec2& p) { return {LayoutToScreenX(p.x), LayoutToScreenY(p.y)}; }

// a and b are half sizes in pixels. The left and top edges count as inside, the right and bottom
// edges do not.
bool IsInCentreRect(const Vec2& p, float a, float b) {
  const float cx = W() * 0.5f, cy = H() * 0.5f;
  return p.x >= cx - a && p.x < cx + a && p.y >= cy - b && p.y < cy + b;
}

bool IsInCentreEllipse(const Vec2& p, float a, float b) {
  const float cx = W() * 0.5f, cy = H() * 0.5f;
  // Distance from the centre to each focus. A point is inside when its distances to both foci sum
  // to at most the long axis: a = 5, b = 3 gives e = 4 and a limit of 10. The foci lie on the
  // longer axis, hence the two cases.
  const float e = std::sqrt(std::fabs(a * a - b * b));
  const float dx = p.x - cx, dy = p.y - cy;
  if (std::fabs(a) >= std::fabs(b)) {
    return std::hypot(dx - e, dy) + std::hypot(dx + e, dy) <= 2.0f * std::fabs(a);
  }
  return std::hypot(dx, dy - e) + std::hypot(dx, dy + e) <= 2.0f * std::fabs(b);
}

bool IsZero2D(const Vec2& p) { return Tiny(p.x) && Tiny(p.y); }

void Add2D(Vec2* pOut, const Vec2& a, const Vec2& b) { *pOut = {a.x + b.x, a.y + b.y}; }
void Sub2D(Vec2* pOut, const Vec2& a, const Vec2& b) { *pOut = {a.x - b.x, a.y - b.y}; }
void Scale2D(Vec2* p, float s) { *p = {p->x * s, p->y * s}; }
void Scale2D(Vec2* pOut, const Vec2& v, float s) { *pOut = {v.x * s, v.y * s}; }
void Copy2D(Vec2* pOut, const Vec2& v) { *pOut = v; }
void Clear2D(Vec2* p) { *p = {0.0f, 0.0f}; }

void Normalize2D(Vec2* p) {
  const float len = std::hypot(p->x, p->y);
  // A zero vector is left as it is, which avoids dividing by zero; callers must not assume unit
  // length afterwards.
  if (len > 0.0f) *p = {p->x / len, p->y / len};
}

void Rotate2D(Vec2* pOut, const Vec2& v, float fAngle) { Rotate2D(pOut, v, std::cos(fAngle), std::sin(fAngle), false); }

void Rotate2D(Vec2* pOut, const Vec2& v, float fCos, float fSin, bool bFloor) {
  // The result is built in a local first, so pOut may point at v itself.
  Vec2 r = {v.x * fCos - v.y * fSin, v.x * fSin + v.y * fCos};
  if (bFloor) Floor2D(&r);
  *pOut = r;
}

void Floor2D(Vec2* p) { *p = {std::floor(p->x), std::floor(p->y)}; }

zylib::Vector4 TransformPoint44(const zylib::Matrix44& m, const zylib::Vector4& v) {
  zylib::Vector4 r;
  // Writes the components by index, which relies on x, y, z and w being four consecutive floats.
  float* out = &r.x;
  for (int c = 0; c < 4; ++c) {
    // The point is a row vector multiplied from the left, so translation sits in row 3 of the
    // matrix.
    out[c] = v.x * m.At(0, c) + v.y * m.At(1, c) + v.z * m.At(2, c) + v.w * m.At(3, c);
  }
  return r;
}

// Not a plain subtraction: 2 and 3 become 2 and 1, 4 and 5 become 4 and 3. Unknown kinds share 5.
int32_t MapMarkerKind(int32_t nKind) {
  switch (nKind) {
    case 1:
      return 0;
    case 2:
      return 2;
    case 3:
      return 1;
    case 4:
      return 4;
    case 5:
      return 3;
    default:
      return 5;
  }
}

void GetCameraViewProjection(zylib::Matrix44* pOut) {
  // The matrix behind the pointer takes precedence when one is set; otherwise the set's own matrix
  // is copied.
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  *pOut = set.m_pViewProjection ? *set.m_pViewProjection : set.m_mtxViewProjection;
}

zylib::Vector4 GetCameraPosition() { return COrv7CameraSet::GetInstance().m_vCameraPosition; }

SScreenProjection ProjectToScreen(const zylib::Vector4& point, const zylib::Matrix44& viewProjection) {
  const zylib::Vector4 v = TransformPoint44(viewProjection, {point.x, point.y, point.z, 1.0f});
  float x = v.x, y = v.y;
  // Dividing by the absolute w keeps the signs of x and y for points behind the camera, so fAngle
  // still points to the side they lie on. With w = 0 there is no division and the point counts as
  // not in front.
  if (v.w != 0.0f) {
    x /= std::fabs(v.w);
    y /= std::fabs(v.w);
  }
  const float w = W(), h = H();
  SScreenProjection r;
  // Maps -1..1 to pixels with y flipped, as screen y grows downwards: at 1920x1080, (0.5, 0.25)
  // lands on (1440, 405).
  r.position = {w * (x + 1.0f) * 0.5f, h * (1.0f - y) * 0.5f};
  // x is scaled by the aspect so the angle matches pixel proportions. It runs counter-clockwise
  // from the right, with up positive.
  r.fAngle = std::atan2(y, (h != 0.0f ? w / h : 0.0f) * x);
  r.bInFront = v.w > 0.0f;
  return r;
}

SScreenProjection ProjectToScreen(const zylib::Vector4& point) {
  zylib::Matrix44 m;
  GetCameraViewProjection(&m);
  return ProjectToScreen(point, m);
}

namespace {

// Where the ray from the screen centre at angle R leaves the centred rectangle of half sizes a, b:
// 0 right, 1 top, 2 left, 3 bottom.
int32_t RectBorder(Vec2* pOut, float R, float a, float b) {
  const float cx = W() * 0.5f, cy = H() * 0.5f;
  const float L = std::atan2(-b, a), U = std::atan2(b, a);
  // u is the angle counted from the lower right corner, wrapped to be non-negative. The right and
  // left sides each span s, the top and bottom each pi - s, so the tests below walk round the
  // corners in order.
  const float u = (R < L ? R + 2.0f * kPi : R) - L;
  const float s = U - L;
  // With a = b = 100, an angle of 0 gives (cx + 100, cy); 45 degrees is the corner and already
  // belongs to the top.
  if (u >= 0.0f && u < s) {
    *pOut = {cx + a, cy - a * std::tan(R)};
    return 0;
  }
  if (u >= s && u < kPi) {
    *pOut = {cx - b * std::tan(R - kPi * 0.5f), cy - b};
    return 1;
  }
  if (u >= kPi && u < s + kPi) {
    *pOut = {cx - a, cy + a * std::tan(R)};
    return 2;
  }
  *pOut = {cx + b * std::tan(R - kPi * 0.5f), cy + b};
  return 3;
}

}  // namespace

// Returns 0 for a point shown at its own position, 1 for one moved to the border, and -1 for no
// placement. A zero half size means half the screen.
int32_t PlaceMarker(Vec2* pOut, float* pfAngle, const zylib::Vector4& point, float a, float b, int32_t nMode) {
  if (a == 0.0f) a = W() * 0.5f;
  if (b == 0.0f) b = H() * 0.5f;
  const SScreenProjection p = ProjectToScreen(point);
  if (nMode == kMarkerPlain) {
    if (!p.bInFront) {
      *pOut = {0.0f, 0.0f};
      *pfAngle = 0.0f;
      return -1;
    }
    *pOut = p.position;
    *pfAngle = p.fAngle;
    return 0;
  }
  // An unknown mode leaves both outputs unwritten, while a plain marker behind the camera gets
  // zeros.
  if (nMode != kMarkerRect && nMode != kMarkerEllipse) return -1;
  const bool bInside =
      nMode == kMarkerRect ? IsInCentreRect(p.position, a, b) : IsInCentreEllipse(p.position, a, b);
  // The in-front test is needed as well, because a point behind the camera can still project
  // inside the area.
  if (p.bInFront && bInside) {
    *pOut = p.position;
    *pfAngle = p.fAngle;
    return 0;
  }
  const float R = p.fAngle;
  if (nMode == kMarkerRect) {
    // Indexed by the side RectBorder returns (right, top, left, bottom), so the angle moves in
    // quarter turns. PlaceMarkerInRect uses a different table for the same sides.
    static const float kAngles[4] = {kPi * 0.5f, kPi, kPi * 1.5f, 0.0f};
    *pfAngle = kAngles[RectBorder(pOut, R, a, b)];
    return 1;
  }
  *pOut = {W() * 0.5f + a * std::cos(R), H() * 0.5f - b * std::sin(R)};
  *pfAngle = R - kPi * 0.5f;
  return 1;
}

int32_t PlaceMarkerInRect(Vec2* pOut, float* pfAngle, const zylib::Vector4& point, const Vec2& corner1,
                          const Vec2& corner2) {
  const SScreenProjection p = ProjectToScreen(point);
  // The corners may come in any order.
  const float x0 = std::fmin(corner1.x, corner2.x), x1 = std::fmax(corner1.x, corner2.x);
  const float y0 = std::fmin(corner1.y, corner2.y), y1 = std::fmax(corner1.y, corner2.y);
  if (p.bInFront && p.position.x >= x0 && p.position.x < x1 && p.position.y >= y0 && p.position.y < y1) {
    *pOut = p.position;
    *pfAngle = -kPi * 0.5f;
    return 0;
  }
  static const float kAngles[4] = {0.0f, kPi * 0.5f, kPi, -kPi * 0.5f};
  *pfAngle = kAngles[RectBorder(pOut, p.fAngle, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f)];
  return 1;
}

// Slides Q along the line towards p until it meets the crossed edge. With width 1920, p = (100,
// 100) and Q = (2020, 500), t = 1820 / 1920 and Q becomes about (1920, 479). The vertical pass
// then works on the moved point.
void ClipSegmentEnd(const Vec2& p, Vec2* pQ) {
  const float w = W(), h = H();
  auto moveTo = [&](float t) { *pQ = {p.x + (pQ->x - p.x) * t, p.y + (pQ->y - p.y) * t}; };
  if (pQ->x < 0.0f || pQ->x > w) {
    const float edge = pQ->x < 0.0f ? 0.0f : w;
    const float d = pQ->x - p.x;
    if (d != 0.0f) moveTo((edge - p.x) / d);
  }
  if (pQ->y < 0.0f || pQ->y > h) {
    const float edge = pQ->y < 0.0f ? 0.0f : h;
    const float d = pQ->y - p.y;
    if (d != 0.0f) moveTo((edge - p.y) / d);
  }
}

bool ClipSegment(Vec2* pP, Vec2* pQ) {
  const float w = W(), h = H();
  // Only a segment with both ends beyond the same edge is rejected, and its points stay unchanged.
  if ((pP->x < 0.0f && pQ->x < 0.0f) || (pP->x > w && pQ->x > w) || (pP->y < 0.0f && pQ->y < 0.0f) ||
      (pP->y > h && pQ->y > h)) {
    return false;
  }
  const Vec2 p = *pP;
  ClipSegmentEnd(p, pQ);
  // Uses the end already clipped above, so the order of the two calls matters.
  ClipSegmentEnd(*pQ, pP);
  return true;
}

// ---- The screen draw sink.

COrv7HudScreenDraw& COrv7HudScreenDraw::Get() {
  static COrv7HudScreenDraw s_default;
  return s_pSink ? *s_pSink : s_default;
}

void COrv7HudScreenDraw::SetInstance(COrv7HudScreenDraw* pSink) { s_pSink = pSink; }

void COrv7HudScreenDraw::DrawLine(int32_t nStyle, const Vec2& a, const Vec2& b, uint32_t uColour, uint32_t uFlags) {
  // Looked up on each call rather than stored, so a renderer that has gone away is never used.
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  const Vec2 points[2] = {a, b};
  const Vec2 none = {0.0f, 0.0f};
  if (nStyle == 1) {
    r->DrawDashedLine(a, b, 8.0f, uColour, uFlags);
  } else if (nStyle == 2) {
    r->DrawGlowLine(points, uColour, uFlags, none, false);
  } else {
    r->DrawLines(points, 2, uColour, uFlags, none, false);
  }
}

void COrv7HudScreenDraw::DrawEllipse(const Vec2& centre, float fRadiusX, float fRadiusY, uint32_t uColour,
                                     uint32_t uFlags) {
  if (COrv7HudRenderer* r = COrv7HudRenderer::GetInstance()) {
    r->DrawEllipse(centre, fRadiusX, fRadiusY, 0.0f, uColour, uFlags, false);
  }
}

void COrv7HudScreenDraw::DrawArrow(const Vec2& from, const Vec2& to, uint32_t uColour, uint32_t uFlags) {
  if (COrv7HudRenderer* r = COrv7HudRenderer::GetInstance()) {
    // No offset, full fraction, 16 long with a 30 degree opening, not filled and without
    // conversion.
    r->DrawArrowHead(from, to, uColour, uFlags, {0.0f, 0.0f}, 1.0f, 16.0f, 30.0f, 0.0f, false);
  }
}

void DrawWorldLine(const zylib::Vector4& a, const zylib::Vector4& b, int32_t nMode, uint32_t uColour,
                   uint32_t uFlags) {
  if (nMode < 0 || nMode > 2) return;
  zylib::Matrix44 m;
  GetCameraViewProjection(&m);
  SScreenProjection pa = ProjectToScreen(a, m), pb = ProjectToScreen(b, m);
  if (!pa.bInFront && !pb.bInFront) return;
  // A behind end: project the point one unit from the visible end towards it, then take that
  // direction out to 1000 pixels.
  auto replace = [&m](const zylib::Vector4& visible, const zylib::Vector4& hidden, const Vec2& from, Vec2* pOut) {
    zylib::Vector4 d = {hidden.x - visible.x, hidden.y - visible.y, hidden.z - visible.z, 0.0f};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > 0.0f) d = {d.x / len, d.y / len, d.z / len, 0.0f};
    const SScreenProjection s = ProjectToScreen({visible.x + d.x, visible.y + d.y, visible.z + d.z, 1.0f}, m);
    Vec2 dir = {s.position.x - from.x, s.position.y - from.y};
    Normalize2D(&dir);
    *pOut = {from.x + dir.x * 1000.0f, from.y + dir.y * 1000.0f};
  };
  // At most one of these two runs, since both ends behind returned above; the position passed as
  // the start is therefore a real projection.
  if (!pa.bInFront) replace(b, a, pb.position, &pa.position);
  if (!pb.bInFront) replace(a, b, pa.position, &pb.position);
  COrv7HudScreenDraw::Get().DrawLine(nMode, pa.position, pb.position, uColour, uFlags);
}

void DrawWorldPolygon(const zylib::Vector4* pPoints, int32_t nCount, int32_t nMode, uint32_t uColour,
                      uint32_t uFlags) {
  if (!pPoints || nCount < 2) return;
  // The modulo closes the outline from the last point to the first; two points draw the same
  // segment twice. Each edge is projected and dropped on its own.
  for (int32_t i = 0; i < nCount; ++i) DrawWorldLine(pPoints[i], pPoints[(i + 1) % nCount], nMode, uColour, uFlags);
}

void DrawWorldCircle(const zylib::Vector4& centre, float fRadius, uint32_t uColour, uint32_t uFlags) {
  const zylib::Vector4 eye = GetCameraPosition();
  float dx = centre.x - eye.x, dz = centre.z - eye.z;
  // With the eye straight above or below the centre there is no horizontal direction, so a fixed
  // one is used instead of dividing by almost zero.
  if (Tiny(dx) && Tiny(dz)) {
    dx = 0.0f;
    dz = 1.0f;
  } else {
    const float len = std::sqrt(dx * dx + dz * dz);
    dx /= len;
    dz /= len;
  }
  // d = (dx, 0, dz); d' = d turned 90 degrees about the vertical axis.
  const zylib::Vector4 pts[4] = {
      {centre.x + fRadius * dx, centre.y, centre.z + fRadius * dz, 1.0f},
      {centre.x - fRadius * dx, centre.y, centre.z - fRadius * dz, 1.0f},
      {centre.x - fRadius * dz, centre.y, centre.z + fRadius * dx, 1.0f},
      {centre.x + fRadius * dz, centre.y, centre.z - fRadius * dx, 1.0f},
  };
  zylib::Matrix44 m;
  GetCameraViewProjection(&m);
  if (!ProjectToScreen(centre, m).bInFront) return;
  SScreenProjection s[4];
  for (int i = 0; i < 4; ++i) {
    s[i] = ProjectToScreen(pts[i], m);
    // One rim point behind the camera drops the whole circle, as its projection would not give a
    // usable axis.
    if (!s[i].bInFront) return;
  }
  // Points 2 and 3 lie sideways to the view and give the width; 0 and 1 lie along it and give the
  // height. The result is an unrotated ellipse, skipped when seen edge-on.
  const float rx = 0.5f * std::hypot(s[2].position.x - s[3].position.x, s[2].position.y - s[3].position.y);
  const float ry = 0.5f * std::hypot(s[0].position.x - s[1].position.x, s[0].position.y - s[1].position.y);
  if (rx == 0.0f || ry == 0.0f) return;
  const Vec2 c = {0.5f * (s[2].position.x + s[3].position.x), 0.5f * (s[0].position.y + s[1].position.y)};
  COrv7HudScreenDraw::Get().DrawEllipse(c, rx, ry, uColour, uFlags);
}

// pRect holds two points x0, y0, x1, y1. The arrow starts at their midpoint, perpendicular to the
// segment: (0, 0) to (100, 0) with length 20 runs from (50, 0) to (50, 20). A negative length
// flips the side.
void DrawScreenArrow(const float* pRect, float fLength, uint32_t uColour) {
  if (!pRect) return;
  Vec2 d = {pRect[2] - pRect[0], pRect[3] - pRect[1]};
  if (IsZero2D(d)) return;
  Normalize2D(&d);
  const Vec2 dir = {-d.y, d.x};
  const Vec2 from = {0.5f * (pRect[0] + pRect[2]), 0.5f * (pRect[1] + pRect[3])};
  const Vec2 to = {from.x + dir.x * fLength, from.y + dir.y * fLength};
  COrv7HudScreenDraw::Get().DrawArrow(from, to, uColour, 0);
}

}  // namespace ORV::Hud
