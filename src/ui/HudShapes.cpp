// Ready-made shapes and layout-item drawing of the HUD renderer: point lists computed on the
// stack, recorded as ordinary line, polygon, sprite and text commands.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ui/VirtualScreen.h"
#include "ui/HudRenderer.h"

namespace {

using Vec2 = zylib::Vector2;

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kSqrt2 = 1.4142135f;
constexpr float kDegToRad = 0.017453292f;
// Sizes the stack arrays and is also the cap given to SegmentCount, so a point count can never run
// past the array. The two uses must change together.
constexpr int32_t kCircleMax = 128;
// DrawRing's array holds twice this many points, since a band needs an inner and an outer point at
// each angle.
constexpr int32_t kRingMax = 66;

// Points of a circle-like shape of this radius: integer part of r * 2pi / sqrt 2, at most nMax;
// 0 when fewer than 2.
int32_t SegmentCount(float fRadius, int32_t nMax) {
  // A radius of 10 gives 44.4, so 44 points. The cap of 128 is reached at a radius of about 28.8,
  // and larger shapes just get longer segments.
  const float f = fRadius * kTwoPi / kSqrt2;
  // Written as a negated test so that a NaN radius also gives 0 and never reaches the integer
  // cast.
  if (!(f >= 2.0f)) return 0;
  // The cap is tested as a float before the cast, because converting an infinite or huge value to
  // int32_t is undefined.
  return f > static_cast<float>(nMax) ? nMax : static_cast<int32_t>(f);
}

Vec2 Add(const Vec2& a, const Vec2& b) { return {a.x + b.x, a.y + b.y}; }

// Angle of (x, y) in 0..2pi.
float Heading(float x, float y) {
  // atan2 returns -pi..pi, so the negative half is moved up by one turn: (0, -1) gives -1.571 and
  // becomes 4.712.
  float a = std::atan2(y, x);
  if (a < 0.0f) a += kTwoPi;
  return a;
}

// Takes off or adds a single turn, so an input more than two turns out stays outside the range.
// The callers only feed the result to sine and cosine, which give the same direction either way.
float WrapOnce(float a) {
  if (a > kTwoPi) return a - kTwoPi;
  if (a < -kTwoPi) return a + kTwoPi;
  return a;
}

// Null selects the item's own value. A pointer to 0 is still an override, so a caller can force a
// colour or flag word of zero.
uint32_t Pick(const uint32_t* pOverride, uint32_t uOwn) { return pOverride ? *pOverride : uOwn; }

}  // namespace

// Builds 48 separate wedges of three points, centre first. 0.1308997 is 2pi / 48, so the count,
// the step and the array size of 3 x 48 = 144 depend on each other. Points are relative to the
// centre, which is passed on as the offset.
void COrv7HudRenderer::DrawDisc(const Vec2& centre, float r, uint32_t uColour, uint32_t uFlags) {
  Vec2 pts[144];
  // Sine and cosine of angle 0. Each wedge starts from the values the previous one ended with, so
  // neighbours share identical edge points and no gap can open between them.
  float s0 = 0.0f, c0 = 1.0f;
  for (int32_t i = 1; i <= 48; ++i) {
    const float t = static_cast<float>(i) * 0.1308997f;
    const float s1 = std::sin(t), c1 = std::cos(t);
    pts[3 * (i - 1)] = {0.0f, 0.0f};
    pts[3 * (i - 1) + 1] = {r * s0, r * c0};
    pts[3 * (i - 1) + 2] = {r * s1, r * c1};
    s0 = s1;
    c0 = c1;
  }
  DrawPolygon(kHudPolyTriangleList, pts, 144, uColour, uFlags, centre, false);
}

void COrv7HudRenderer::DrawCircle(const Vec2& centre, float fRadius, uint32_t uColour, uint32_t uFlags, bool bDashed,
                                  bool bScaleRadius, bool bConvert) {
  // Scaling comes before the count, so the number of segments follows the radius in its final
  // size.
  const float r = bScaleRadius ? ScaleUniform(fRadius) : fRadius;
  const int32_t n = SegmentCount(r, kCircleMax);
  if (n < 2) return;
  if (!bDashed) {
    Vec2 pts[kCircleMax];
    // n points make n - 1 steps, so the last point falls on the first and closes the outline. With
    // n = 44 there are 43 segments.
    const float step = kTwoPi / static_cast<float>(n - 1);
    for (int32_t i = 0; i < n; ++i) pts[i] = {r * std::sin(i * step), r * std::cos(i * step)};
    DrawLines(pts, n, uColour, uFlags, centre, bConvert);
    return;
  }
  // The dashed step divides by n - 2, so a count of 2 has to leave here.
  if (n <= 2) return;
  // The turn is cut into n - 2 steps and every second one is drawn. A radius of 10 gives 44
  // points, 42 steps and so 21 dashes with 21 equal gaps.
  const float step = kTwoPi / static_cast<float>(n - 2);
  for (int32_t i = 0; i < n - 2; i += 2) {
    const float a = i * step, b = (i + 1) * step;
    const Vec2 seg[2] = {{r * std::sin(a), r * std::cos(a)}, {r * std::sin(b), r * std::cos(b)}};
    DrawLines(seg, 2, uColour, uFlags, centre, bConvert);
  }
}

// The fraction picks how many points of a fixed 128-point circle are drawn, whatever the radius.
// Below 2 / 128 nothing is drawn, and above 1 it is held at the full circle.
void COrv7HudRenderer::DrawArc(const Vec2& centre, float r, uint32_t uColour, float fFraction, uint32_t uFlags) {
  const float f = fFraction * 128.0f;
  if (!(f >= 2.0f)) return;
  const int32_t n = f > 128.0f ? kCircleMax : static_cast<int32_t>(f);
  Vec2 pts[kCircleMax];
  for (int32_t i = 0; i < n; ++i) {
    // The step is 2pi / 127, so point 127 closes the circle. A fraction of 0.5 gives 64 points,
    // the last at 63 steps or 3.117 radians. The start is (0, -r), opposite to where DrawCircle
    // starts.
    const float t = i * 0.0494739f;
    pts[i] = {r * std::sin(t), -r * std::cos(t)};
  }
  DrawLines(pts, n, uColour, uFlags, centre, false);
}

void COrv7HudRenderer::DrawEllipse(const Vec2& centre, float rx, float ry, float fRotation, uint32_t uColour,
                                   uint32_t uFlags, bool bDashed) {
  // The longer axis sets the count, so a flat ellipse is still fine enough along its long side.
  const int32_t n = SegmentCount(rx > ry ? rx : ry, kCircleMax);
  if (n < 2) return;
  const float cr = std::cos(fRotation), sr = std::sin(fRotation);
  // Takes the point on the unrotated ellipse, then turns it about the centre. The sine and cosine
  // of the rotation are computed once outside, as they are the same for each point.
  auto at = [&](float t) {
    const float x = rx * std::cos(t), y = ry * std::sin(t);
    if (fRotation == 0.0f) return Vec2{x, y};
    return Vec2{x * cr - y * sr, x * sr + y * cr};
  };
  if (!bDashed) {
    Vec2 pts[kCircleMax];
    const float step = kTwoPi / static_cast<float>(n - 1);
    for (int32_t i = 0; i < n; ++i) pts[i] = at(i * step);
    DrawLines(pts, n, uColour, uFlags, centre, false);
    return;
  }
  // As in DrawCircle, the division by n - 2 below needs at least 3 points.
  if (n <= 2) return;
  const float step = kTwoPi / static_cast<float>(n - 2);
  for (int32_t i = 0; i < n - 2; i += 2) {
    const Vec2 seg[2] = {at(i * step), at((i + 1) * step)};
    DrawLines(seg, 2, uColour, uFlags, centre, false);
  }
}

void COrv7HudRenderer::DrawDashedLine(const Vec2& from, const Vec2& to, float fPeriod, uint32_t uColour,
                                      uint32_t uFlags) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  // A zero period would keep the loop from advancing and a zero length would divide by zero. The
  // negated tests turn away NaN as well.
  if (!(fPeriod > 0.0f) || !(len > 0.0f)) return;
  // Half of each period is drawn and half left open. The unit direction lets the dash ends be
  // given as distances along the line.
  const float ux = dx / len, uy = dy / len, h = 0.5f * fPeriod;
  // Length 23 with period 10 gives dashes 0-5, 10-15 and 20-23. The IsFull test ends the loop
  // early when a tiny period on a long line would ask for more dashes than can be recorded.
  for (int32_t k = 0; len - k * fPeriod > 0.0f && !IsFull(); ++k) {
    const float a = 2.0f * k * h;
    float b = (2.0f * k + 1.0f) * h;
    // Cuts the last dash at the end point, so the line never overshoots its target.
    if (b > len) b = len;
    const Vec2 seg[2] = {{ux * a, uy * a}, {ux * b, uy * b}};
    DrawLines(seg, 2, uColour, uFlags, from, false);
  }
}

// Splits the line into n equal parts and draws parts 0, 2, 4 and so on. Five parts give 0-0.2,
// 0.4-0.6 and 0.8-1, so an odd count ends in a dash at the end point and an even one ends in a
// gap.
void COrv7HudRenderer::DrawSegmentedLine(const Vec2& from, const Vec2& to, int32_t nSegments, uint32_t uColour,
                                         uint32_t uFlags, bool bConvert) {
  const int32_t n = nSegments > 32 ? 32 : nSegments;
  if (n < 2) return;
  // Zeroed because all 32 points are handed over below whatever n is. Unused pairs have both ends
  // at the offset and form lines of zero length.
  Vec2 pts[32] = {};
  const float dx = to.x - from.x, dy = to.y - from.y;
  int32_t k = 0;
  for (int32_t j = 0; j < n && k + 1 < 32; j += 2) {
    const float a = static_cast<float>(j) / n, b = static_cast<float>(j + 1) / n;
    pts[k++] = {dx * a, dy * a};
    pts[k++] = {dx * b, dy * b};
  }
  DrawPolygon(kHudPolyLineList, pts, 32, uColour, uFlags, from, bConvert);
}

void COrv7HudRenderer::DrawBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, int32_t nSteps,
                                  uint32_t uColour, uint32_t uFlags, float fFraction, int32_t nDotted) {
  // A fraction of 0, above 1 or NaN draws nothing, and a step count of 0 would divide by zero
  // below.
  if (!(fFraction > 0.0f && fFraction <= 1.0f) || nSteps <= 0) return;
  const float step = 1.0f / static_cast<float>(nSteps);
  // Only the value 1 selects dots: the start then moves two steps while each piece stays one step
  // long, leaving every second piece open.
  const float advance = nDotted == 1 ? 2.0f * step : step;
  // The cubic Bernstein weights add up to 1, so the curve begins exactly at p0 and ends at p3,
  // with p1 and p2 pulling it.
  auto B = [&](float t) {
    const float u = 1.0f - t;
    const float a = u * u * u, b = 3.0f * t * u * u, c = 3.0f * t * t * u, d = t * t * t;
    return Vec2{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
  };
  // The curve points are already absolute, so the offset must be zero.
  const Vec2 none{0.0f, 0.0f};
  for (int32_t i = 0; !IsFull(); ++i) {
    // Computed from the index instead of being added up, so rounding errors do not pile up along
    // the curve.
    const float t = i * advance;
    // Only the start of a piece is tested, so the last one may run past the fraction by less than
    // a step. With 4 steps and a fraction of 0.6, the piece starting at 0.5 is drawn up to 0.75.
    if (i > 0 && !(t < fFraction)) break;
    const Vec2 seg[2] = {B(t), B(t + step)};
    DrawLines(seg, 2, uColour, uFlags, none, false);
  }
}

// Walks from the start angle towards the end angle in fixed steps and puts the last point exactly
// on the end of the sweep. The ratio shortens the sweep from its end, which makes the ring usable
// as a gauge.
void COrv7HudRenderer::DrawRing(const Vec2& centre, float fRadius, float fBandWidth, float fStartDegrees,
                                float fEndDegrees, uint32_t uColour, float fRatio, uint32_t uFlags, bool bDashed,
                                bool bScaleRadius, bool bConvert) {
  float r = fRadius, band = fBandWidth;
  if (bScaleRadius) {
    r = ScaleUniform(r);
    band = ScaleX(band);
  }
  const int32_t o = SegmentCount(r, kRingMax);
  if (o < 2) return;
  // The step of a full circle, independent of the sweep, so a growing ratio adds points without
  // moving the earlier ones. A count of 2 would divide by zero and takes a whole turn instead.
  float s = o > 2 ? kTwoPi / static_cast<float>(o - 2) : kTwoPi;
  // The step takes the sign of the direction from start to end, so that S / s below is positive
  // for a positive ratio.
  if (fStartDegrees > fEndDegrees) s = -s;
  const float S = (fEndDegrees - fStartDegrees) * kDegToRad * fRatio;
  if (S == 0.0f || !std::isfinite(S)) return;
  const float q = S / s;
  if (q <= -2.0f) return;  // a sweep against the step: nothing to draw (and no count out of range)
  // Whole steps plus the start point plus one for the remainder. With radius 10 (44 points, step
  // 0.1496), a sweep of 90 degrees gives q = 10.5 and n = 12. Testing against the cap first keeps
  // a large q out of the cast.
  int32_t n = q >= static_cast<float>(o) ? o : static_cast<int32_t>(q) + 2;
  if (n > o) n = o;
  if (n < 1) return;
  const float start = fStartDegrees * kDegToRad;
  const bool bBand = band > 1.0f;
  Vec2 pts[2 * kRingMax];
  for (int32_t k = 0; k < n; ++k) {
    float a = k * s;
    // The extra point usually lies beyond the sweep and is pulled back to its end. In the
    // 90-degree case point 11 would be at 1.646 and moves to 1.571.
    if (std::fabs(a) > std::fabs(S)) a = S;
    // Angle 0 points to (0, -r) and 90 degrees to (r, 0).
    const float sn = std::sin(start + a), cs = -std::cos(start + a);
    if (bBand) {
      // Inner and outer points alternate, which is the order a triangle strip needs to fill the
      // band.
      pts[2 * k] = {(r - band) * sn, (r - band) * cs};
      pts[2 * k + 1] = {r * sn, r * cs};
    } else {
      pts[k] = {r * sn, r * cs};
    }
  }
  if (bDashed) {
    // Points are used in pairs, 0-1, 2-3 and so on, and the steps between the pairs stay open.
    // Twelve points give six dashes. With an odd count the last point is not used.
    for (int32_t p = 0; p < n / 2; ++p) {
      // Each angle takes two entries in band mode, so a dash is four points and the next one
      // starts four further on.
      if (bBand) DrawPolygon(kHudPolyStrip, pts + 4 * p, 4, uColour, uFlags, centre, bConvert);
      else DrawLines(pts + 2 * p, 2, uColour, uFlags, centre, bConvert);
    }
    return;
  }
  if (bBand) DrawPolygon(kHudPolyStrip, pts, 2 * n, uColour, uFlags, centre, bConvert);
  else DrawLines(pts, n, uColour, uFlags, centre, bConvert);
}

void COrv7HudRenderer::DrawArrowHead(const Vec2& from, const Vec2& to, uint32_t uColour, uint32_t uFlags,
                                     const Vec2& offset, float fFraction, float fLength, float fOpeningDegrees,
                                     float fFilled, bool bConvert) {
  // The direction runs from the second point back to the first, so the head points towards the
  // first. The fraction is measured the same way: 0 puts the tip on the second point, 1 on the
  // first.
  const float dx = from.x - to.x, dy = from.y - to.y;
  const float phi = Heading(dx, dy);
  const Vec2 tip{to.x + fFraction * dx, to.y + fFraction * dy};
  // Half the opening goes to each side of the axis, so 60 degrees places the wings 30 degrees
  // either way.
  const float alpha = 0.5f * fOpeningDegrees * kDegToRad;
  const float a = WrapOnce(phi + kPi + alpha), b = WrapOnce(phi + kPi - alpha);
  const Vec2 pts[3] = {{tip.x + fLength * std::cos(a), tip.y + fLength * std::sin(a)},
                       tip,
                       {tip.x + fLength * std::cos(b), tip.y + fLength * std::sin(b)}};
  // Exactly 1 fills the triangle. Any other value draws two strokes meeting at the tip and leaves
  // the base open.
  if (fFilled == 1.0f) DrawPolygon(kHudPolyTriangleList, pts, 3, uColour, uFlags, offset, bConvert);
  else DrawLines(pts, 3, uColour, uFlags, offset, bConvert);
}

void COrv7HudRenderer::DrawGlowLine(const Vec2* p, uint32_t uColour, uint32_t uFlags, const Vec2& offset,
                                    bool bConvert) {
  if (!p) return;
  // Recorded before the band, so the line itself is still drawn when both points coincide and the
  // band is left out.
  DrawLines(p, 2, uColour, uFlags, offset, bConvert);
  // The direction turned by 90 degrees. It is scaled to length 2 below, giving a band 4 units wide
  // in the units of the points.
  const float nx = -(p[1].y - p[0].y), ny = p[1].x - p[0].x;
  constexpr float kTiny = 1.0f / 65536.0f;
  // Points this close together give no usable direction, and dividing by their distance could
  // divide by zero.
  if (std::fabs(nx) < kTiny && std::fabs(ny) < kTiny) return;
  const float len = std::sqrt(nx * nx + ny * ny);
  const float ex = 2.0f * nx / len, ey = 2.0f * ny / len;
  const Vec2 band[4] = {{p[0].x - ex, p[0].y - ey}, {p[0].x + ex, p[0].y + ey}, {p[1].x - ex, p[1].y - ey},
                        {p[1].x + ex, p[1].y + ey}};
  // The band keeps the colour and takes 30 percent of the alpha in the top byte: 255 becomes 76.5,
  // cut to 76.
  const uint32_t uAlpha = static_cast<uint32_t>(static_cast<float>(uColour >> 24) * 0.3f);
  DrawPolygon(kHudPolyStrip, band, 4, (uColour & 0x00FFFFFFu) | (uAlpha << 24), uFlags, offset, bConvert);
}

void COrv7HudRenderer::DrawArrowPolyline(const Vec2* p, int32_t nCount, uint32_t uColour, float fFraction,
                                         uint32_t uFlags, const Vec2& offset, bool bGlow, bool bConvert,
                                         float fWingLength) {
  if (!p || nCount < 1) return;
  if (bGlow) {
    // DrawGlowLine reads two points, so a single point must not reach it.
    if (nCount >= 2) DrawGlowLine(p, uColour, uFlags, offset, bConvert);
  } else {
    DrawLines(p, nCount, uColour, uFlags, offset, bConvert);
  }
  for (int32_t i = 0; i + 1 < nCount; ++i) {
    const float dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y;
    const float phi = Heading(dx, dy);
    // Fraction 0 puts the head on the start of the segment and 1 on its end. A single point has no
    // segment and gets no head.
    const Vec2 tip{p[i].x + fFraction * dx, p[i].y + fFraction * dy};
    // Both wings lie pi / 8, or 22.5 degrees, off the backward direction; 3.5342917 is pi + pi /
    // 8. The head therefore opens by 45 degrees and points along the order of the points.
    const float a = phi + 3.5342917f, b = phi + kPi - 0.3926991f;
    const Vec2 pts[3] = {{tip.x + fWingLength * std::cos(a), tip.y + fWingLength * std::sin(a)},
                         tip,
                         {tip.x + fWingLength * std::cos(b), tip.y + fWingLength * std::sin(b)}};
    DrawLines(pts, 3, uColour, uFlags, offset, bConvert);
  }
}

// ---- Numbers and layout items ----

namespace {
// "%0Nd" / "% Nd" (or "%d" for width 0 when bPlainWithoutWidth) of the value, as UTF-16.
void FormatNumber(int32_t nValue, int32_t nWidth, int32_t nPadMode, bool bPlainWithoutWidth, char16_t* pOut,
                  size_t nOut) {
  // Works in two passes, first building the format and then using it. Width 4 with pad mode 1
  // makes "%04d" and prints 42 as 0042, while other modes make "% 4d" and pad with spaces.
  char szFormat[64], szText[64];
  if (bPlainWithoutWidth && nWidth == 0) std::snprintf(szFormat, sizeof(szFormat), "%%d");
  else std::snprintf(szFormat, sizeof(szFormat), "%%%c%dd", nPadMode == 1 ? '0' : ' ', nWidth);
  std::snprintf(szText, sizeof(szText), szFormat, nValue);
  size_t i = 0;
  // The text is plain ASCII, so widening each byte gives valid UTF-16. One place is kept for the
  // terminator, so nOut must be at least 1.
  for (; szText[i] && i + 1 < nOut; ++i) pOut[i] = static_cast<char16_t>(static_cast<unsigned char>(szText[i]));
  pOut[i] = 0;
}
}  // namespace

void COrv7HudRenderer::DrawNumber(int32_t nValue, int32_t nWidth, uint32_t uTextId, int32_t nPadMode,
                                  const Vec2& position, uint32_t uColour, uint32_t uFlags, bool bScaleWithScreen,
                                  bool bConvert) {
  char16_t sz[64];
  // Width 0 is not special here: without zero padding a non-negative number keeps its leading
  // space, unlike in DrawNumberItem.
  FormatNumber(nValue, nWidth, nPadMode, false, sz, 64);
  DrawString(sz, uTextId, position, uColour, uFlags, nullptr, 0, -1.0f, bScaleWithScreen, bConvert);
}

void COrv7HudRenderer::DrawNumberItem(int32_t nValue, int32_t nWidth, uint32_t uObject, int32_t nPadMode,
                                      const Vec2& offset, const uint32_t* puColour, const uint32_t* puFlags,
                                      bool bScaleWithScreen, bool bConvert) {
  // Uses the first text item of the object for place, colour and font, and the number replaces its
  // text.
  const void* pItem = GetTextItem(uObject, 0);
  if (!pItem) return;
  char16_t sz[64];
  FormatNumber(nValue, nWidth, nPadMode, true, sz, 64);
  DrawTextItem(pItem, sz, offset, puColour, puFlags, nullptr, 0, -1.0f, bScaleWithScreen, bConvert);
}

void COrv7HudRenderer::SpriteFromItem(const COrv7HudDrawObject& object, const void* pItem, const Vec2& offset,
                                      const uint32_t* puColour, float fAngleOffset, const Vec2& scale, float fDepth,
                                      const uint32_t* puFlags, bool bScaleSize, bool bConvert, float fRatioV,
                                      float fRatioH) {
  HudSpriteItem it;
  if (!ReadHudItem(pItem, &it)) return;
  uint32_t uTexture = 0xFFFFFFFFu;
  // The handle is set again on failure, so the sprite gets the same "no texture" value whatever
  // the lookup left in the variable.
  if (!object.GetTexture(it.uTexture, &uTexture)) uTexture = 0xFFFFFFFFu;
  const Vec2 itemPos{it.afPosition[0], it.afPosition[1]};
  // With conversion, the offset is in virtual units and is added first. Without it, the offset is
  // in pixels and only the item's own position is converted. Either way the result is in pixels,
  // hence the false at the end of the DrawSprite call.
  const Vec2 pos = bConvert ? VirtualToScreenPoint(Add(itemPos, offset)) : Add(VirtualToScreenSize(itemPos), offset);
  int16_t rect[4] = {it.anRect[0], it.anRect[1], it.anRect[2], it.anRect[3]};
  Vec2 size{it.afSize[0], it.afSize[1]};
  // The rectangle value and the drawn height shrink by the same ratio: 64 and 100 at 0.5 become 32
  // and 50. The rectangle is cut to whole numbers while the size keeps its fraction.
  if (fRatioV != 1.0f) {
    rect[3] = static_cast<int16_t>(static_cast<int32_t>(rect[3] * fRatioV));
    size.y *= fRatioV;
  }
  if (fRatioH != 1.0f) {
    rect[2] = static_cast<int16_t>(static_cast<int32_t>(rect[2] * fRatioH));
    size.x *= fRatioH;
  }
  // The caller's scale multiplies the item's and its angle is added, whereas colour and flags
  // replace the item's values.
  const Vec2 sc{it.afScale[0] * scale.x, it.afScale[1] * scale.y};
  DrawSprite(rect, size, uTexture, Pick(puColour, it.uColour), it.fRotation + fAngleOffset, it.uAnchor,
             Pick(puFlags, it.uFlags), sc, pos, fDepth, bScaleSize, false);
}

void COrv7HudRenderer::DrawSpriteItem(uint32_t uObject, const void* pItem, const Vec2& offset,
                                      const uint32_t* puColour, float fAngleOffset, const Vec2& scale, float fDepth,
                                      const uint32_t* puFlags, bool bScaleSize, bool bConvert) {
  // The object is needed even though the item is given, because the item's texture number is
  // resolved through it.
  const COrv7HudDrawObject* o = GetDrawObject(uObject);
  if (!o || !pItem) return;
  SpriteFromItem(*o, pItem, offset, puColour, fAngleOffset, scale, fDepth, puFlags, bScaleSize, bConvert, 1.0f, 1.0f);
}

void COrv7HudRenderer::DrawTextItem(const void* pItem, const char16_t* pszString, const Vec2& offset,
                                    const uint32_t* puColour, const uint32_t* puFlags, const HudTextParam* pParams,
                                    int32_t nParams, float fReveal, bool bScaleWithScreen, bool bConvert) {
  HudTextItem it;
  if (!ReadHudItem(pItem, &it)) return;
  const Vec2 itemPos{it.afPosition[0], it.afPosition[1]};
  const Vec2 pos = bConvert ? VirtualToScreenPoint(Add(itemPos, offset)) : Add(VirtualToScreenSize(itemPos), offset);
  RecordText(pszString, it.uTextId, pos, Pick(puColour, it.uColour), Pick(puFlags, it.uFlags), pParams, nParams,
             fReveal, bScaleWithScreen, false);
}

void COrv7HudRenderer::DrawBarItemV(uint32_t uObject, uint32_t n, float fRatio, const Vec2& offset,
                                    const uint32_t* puColour, float fAngleOffset, const Vec2& scale, float fDepth,
                                    const uint32_t* puFlags, bool bScaleSize, bool bConvert) {
  const COrv7HudDrawObject* o = GetDrawObject(uObject);
  const void* pItem = o ? o->GetSpriteItem(n) : nullptr;
  if (!pItem) return;
  // The ratio goes in as the vertical one and shortens the height. The horizontal ratio of 1
  // leaves the width untouched.
  SpriteFromItem(*o, pItem, offset, puColour, fAngleOffset, scale, fDepth, puFlags, bScaleSize, bConvert, fRatio, 1.0f);
}

void COrv7HudRenderer::DrawBarItemH(uint32_t uObject, float fRatio, const Vec2& offset, const uint32_t* puColour,
                                    float fAngleOffset, const Vec2& scale, float fDepth, const uint32_t* puFlags,
                                    bool bScaleSize, bool bConvert) {
  const COrv7HudDrawObject* o = GetDrawObject(uObject);
  const void* pItem = o ? o->GetSpriteItem(0) : nullptr;
  if (!pItem) return;
  SpriteFromItem(*o, pItem, offset, puColour, fAngleOffset, scale, fDepth, puFlags, bScaleSize, bConvert, 1.0f, fRatio);
}

void COrv7HudRenderer::DrawRingItem(uint32_t uObject, const Vec2& offset, const float* pfRadius,
                                    const uint32_t* puColour, const float* pfRatio, const uint32_t* puFlags,
                                    bool bDashed, bool bScaleRadius, bool bConvert) {
  HudRingItem it;
  if (!ReadHudItem(GetRingItem(uObject, 0), &it)) return;
  // The offset is added after the conversion and is therefore in pixels, like a projected world
  // position.
  const Vec2 c = Add(VirtualToScreenSize({it.afCentre[0], it.afCentre[1]}), offset);
  DrawRing(c, pfRadius ? *pfRadius : it.fRadius, it.fBandWidth, it.fStart, it.fEnd, Pick(puColour, it.uColour),
           pfRatio ? *pfRatio : it.fRatio, Pick(puFlags, it.uFlags), bDashed, bScaleRadius, bConvert);
}

// Mode 0: the item's points and the offset as they stand. Mode 1 with place mode 1: both are
// virtual-screen values, converted together when drawn. Mode 1 with place mode 0: the offset is
// already in pixels (a projected position), so only the item's points are converted, as sizes;
// converting the sum would move the pixel offset a second time on any screen but 1280 x 720.
void COrv7HudRenderer::RecordItemPoints(uint32_t uKind, uint32_t uSubKind, const uint8_t* pRaw, uint32_t uCount,
                                        uint32_t uColour, uint32_t uFlags, const Vec2& offset, int32_t nMode,
                                        int32_t nPlaceMode) {
  // Only mode non-zero with place mode 0 needs converted points. Everything else passes the raw
  // data on and leaves any conversion to the recorded command.
  if (nMode == 0 || nPlaceMode != 0 || !pRaw) {
    RecordPoints(uKind, uSubKind, pRaw, nullptr, uCount, uColour, uFlags, offset, nMode != 0);
    return;
  }
  std::vector<Vec2> points(uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    float af[2];
    // Each point is two floats in 8 raw bytes, copied out because the data need not be aligned for
    // float access.
    std::memcpy(af, pRaw + 8ull * i, sizeof(af));
    points[i] = VirtualToScreenSize(Vec2{af[0], af[1]});
  }
  // The converted points live only until this method returns, so RecordPoints must be done with
  // the array by then.
  RecordPoints(uKind, uSubKind, nullptr, points.data(), uCount, uColour, uFlags, offset, false);
}

void COrv7HudRenderer::DrawObject(uint32_t uObject, const Vec2& offset, const uint32_t* puColour, float fAngleOffset,
                                  const Vec2& scale, float fDepth, const uint32_t* puFlags, int32_t nMode,
                                  int32_t nPlaceMode) {
  const COrv7HudDrawObject* o = GetDrawObject(uObject);
  if (!o) return;
  DrawObjectItems(*o, offset, puColour, fAngleOffset, scale, fDepth, puFlags, nMode, nPlaceMode);
}

void COrv7HudRenderer::DrawObjectItems(const COrv7HudDrawObject& object, const Vec2& offset, const uint32_t* puColour,
                                       float fAngleOffset, const Vec2& scale, float fDepth, const uint32_t* puFlags,
                                       int32_t nMode, int32_t nPlaceMode) {
  const uint32_t uCount = object.GetItemCount();
  // Items are recorded in their stored order.
  for (uint32_t i = 0; i < uCount; ++i) {
    const void* pItem = object.GetItem(i);
    switch (HudItemKind(pItem)) {
      case kHudItemLines: {
        HudLinesItem it;
        ReadHudItem(pItem, &it);
        // Line items keep their colour with the top byte last, so it is rotated into place:
        // 0x11223344 becomes 0x22334411. An override is taken as it is and must already be in the
        // final order.
        const uint32_t uColour = puColour ? *puColour : (it.uColour << 8) | (it.uColour >> 24);
        RecordItemPoints(kHudCmdLines, 0, it.pPoints, it.uCount, uColour, Pick(puFlags, it.uFlags), offset, nMode,
                         nPlaceMode);
        break;
      }
      case kHudItemPolygon: {
        HudPolygonItem it;
        ReadHudItem(pItem, &it);
        RecordItemPoints(kHudCmdPolygon, it.uSubKind, it.pPoints, it.uCount, Pick(puColour, it.uColour),
                         Pick(puFlags, it.uFlags), offset, nMode, nPlaceMode);
        break;
      }
      case kHudItemSprite:
        SpriteFromItem(object, pItem, offset, puColour, fAngleOffset, scale, fDepth, puFlags, nMode != 0,
                       nPlaceMode != 0, 1.0f, 1.0f);
        break;
      case kHudItemText: {
        HudTextItem it;
        ReadHudItem(pItem, &it);
        const Vec2 itemPos{it.afPosition[0], it.afPosition[1]};
        const Vec2 pos = nPlaceMode ? VirtualToScreenPoint(Add(itemPos, offset))
                                    : Add(VirtualToScreenSize(itemPos), offset);
        DrawLabelText(it.uTextId, pos, Pick(puColour, it.uColour), Pick(puFlags, it.uFlags), nullptr, 0, -1.0f,
                      nMode != 0, false);
        break;
      }
      case kHudItemRing: {
        HudRingItem it;
        ReadHudItem(pItem, &it);
        const Vec2 c = Add(VirtualToScreenSize({it.afCentre[0], it.afCentre[1]}), offset);
        DrawRing(c, it.fRadius, it.fBandWidth, it.fStart, it.fEnd, Pick(puColour, it.uColour), it.fRatio,
                 Pick(puFlags, it.uFlags), nMode != 0, nPlaceMode != 0, false);
        break;
      }
      default: break;
    }
  }
}

const COrv7HudDrawObject* COrv7HudRenderer::GetDrawObject(uint32_t uObject) const {
  const COrv7HudDrawObject* o = m_drawObjects.Get(uObject);
  // An empty object counts as absent, so callers need just one null test.
  return o && !o->IsEmpty() ? o : nullptr;
}

const void* COrv7HudRenderer::GetSpriteItem(uint32_t uObject, uint32_t n) const {
  const COrv7HudDrawObject* o = GetDrawObject(uObject);
  return o ? o->GetSpriteItem(n) : nullptr;
}

const void* COrv7HudRenderer::GetTextItem(uint32_t uObject, uint32_t n) const {
  const COrv7HudDrawObject* o = GetDrawObject(uObject);
  return o ? o->GetTextItem(n) : nullptr;
}

const void* COrv7HudRenderer::GetRingItem(uint32_t uObject, uint32_t n) const {
  const COrv7HudDrawObject* o = GetDrawObject(uObject);
  return o ? o->GetRingItem(n) : nullptr;
}

bool COrv7HudRenderer::GetSpriteTexture(uint32_t uObject, uint32_t n, uint32_t* puHandle) const {
  const COrv7HudDrawObject* o = GetDrawObject(uObject);
  HudSpriteItem it;
  // On failure the caller's handle is not written here, so the return value must be checked before
  // using it.
  if (!o || !ReadHudItem(o->GetSpriteItem(n), &it)) return false;
  return o->GetTexture(it.uTexture, puHandle);
}
