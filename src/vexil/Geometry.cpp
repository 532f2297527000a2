/*
 * Does the arithmetic on points, rectangles, matrices and colour transforms, and turns each of
 * them into interned text. The functions keep no state of their own: some change the value they
 * get by reference, the others return a result. RectIntersection depends on RectIntersects for its
 * overlap test, PointNormalize on PointLength, and the text forms share FormatName. In a matrix,
 * m[0], m[2] and m[4] build the new x, and m[1], m[3] and m[5] the new y. Sizes are not clamped,
 * so a negative width or height goes through the sums as it is.
 */
#include "vexil/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "vexil/Value.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {
namespace {

// Measures first, then prints into a buffer of that size plus one, and interns the text.
const InternedName* FormatName(InterpreterContext* c, const char* pFormat, ...) {
  va_list a, b;
  va_start(a, pFormat);
  // The measuring call uses up the first list, so the print needs its own copy; each list must be
  // ended on every path, the failing one included.
  va_copy(b, a);
  const int n = std::vsnprintf(nullptr, 0, pFormat, a);
  va_end(a);
  if (n < 0) {
    va_end(b);
    return nullptr;
  }
  std::vector<char> buf(size_t(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), pFormat, b);
  va_end(b);
  // The length leaves out the terminating NUL that the buffer has room for.
  return c->Names().Intern(buf.data(), size_t(n));
}

}  // namespace

float PointLength(const GeomPoint& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

void PointNormalize(GeomPoint& p, float fLength) {
  const float f = PointLength(p);
  // Avoids dividing by zero. Otherwise (3, 4) scaled to 10 has length 5 and becomes (6, 8).
  if (f == 0.0f) return;
  p.x = p.x * fLength / f;
  p.y = p.y * fLength / f;
}

void RectInflate(GeomRect& r, float dx, float dy) {
  // Grows both sides, so the centre stays: x 10, width 20 and dx 3 give x 7, width 26. A negative
  // dx shrinks.
  r.x -= dx;
  r.width += 2 * dx;
  r.y -= dy;
  r.height += 2 * dy;
}

void RectOffset(GeomRect& r, float dx, float dy) {
  r.x += dx;
  r.y += dy;
}

bool RectIntersects(const GeomRect& t, const GeomRect& r) {
  // Written as negations so that an unordered comparison passes.
  const auto axis = [](float tp, float ts, float rp, float rs) {
    // With sizes of zero or more, the second test decides here and the first one in bHigh. Spans
    // 0..10 and 10..15 pass, while 0..10 and 11..16 fail bHigh.
    const bool bLow = !(tp > rp) || !(tp > rp + rs);
    const bool bHigh = !(tp + ts < rp) || !(rp + rs > tp + ts);
    return bLow && bHigh;
  };
  return axis(t.x, t.width, r.x, r.width) && axis(t.y, t.height, r.y, r.height);
}

GeomRect RectIntersection(const GeomRect& t, const GeomRect& r) {
  if (!RectIntersects(t, r)) return GeomRect{};
  // Touching rectangles get this far and give a zero size. std::max and std::min keep their first
  // argument when a comparison fails, so a NaN in t carries through and one in r is dropped.
  const float fLeft = std::max(t.x, r.x), fTop = std::max(t.y, r.y);
  const float fRight = std::min(t.x + t.width, r.x + r.width), fBottom = std::min(t.y + t.height, r.y + r.height);
  return GeomRect{fLeft, fTop, fRight - fLeft, fBottom - fTop};
}

GeomRect RectUnion(const GeomRect& t, const GeomRect& r) {
  const float fLeft = std::min(t.x, r.x), fTop = std::min(t.y, r.y);
  const float fRight = std::max(float(t.x + t.width), float(r.x + r.width));
  const float fBottom = std::max(float(t.y + t.height), float(r.y + r.height));
  return GeomRect{fLeft, fTop, fRight - fLeft, fBottom - fTop};
}

bool RectIsEmpty(const GeomRect& r) {
  // The isnan test is needed because 0 < NaN is false.
  const auto positive = [](float f) { return 0.0f < f || std::isnan(f); };
  return !positive(r.width) && !positive(r.height);
}

void MatrixScale(GeomMatrix& t, float sx, float sy) {
  float* m = t.m;
  // The scale applies after the matrix, so the translation is scaled too: tx 10 with sx 2 becomes
  // 20.
  m[0] *= sx;
  m[1] *= sy;
  m[2] *= sx;
  m[3] *= sy;
  m[4] *= sx;
  m[5] *= sy;
}

void MatrixCreateBox(GeomMatrix& t, float sx, float sy, float fRotation, float tx, float ty) {
  const float c = float(std::cos(double(fRotation))), s = float(std::sin(double(fRotation)));
  float* m = t.m;
  m[0] = c * sx;
  m[1] = -s * sy;
  m[2] = s * sx;
  m[3] = c * sy;
  m[4] = tx;
  m[5] = ty;
}

void MatrixCreateGradientBox(GeomMatrix& t, float fWidth, float fHeight, float tx, float ty) {
  t.m[4] = (fWidth + tx) * 0.5f;
  t.m[5] = (fHeight + ty) * 0.5f;
}

void MatrixInvert(GeomMatrix& t) {
  float* m = t.m;
  const float fDet = m[3] * m[0] - m[2] * m[1];
  if (fDet < 1.1920929e-7f) {
    m[0] = m[1] = m[2] = m[3] = 0.0f;
  } else {
    const float r = 1.0f / fDet;
    // Copied first, because m[0] is overwritten before the last line needs its old value.
    const float a = m[0], b = m[1], c = m[2], d = m[3];
    m[0] = d * r;
    m[1] = -b * r;
    m[2] = -c * r;
    m[3] = a * r;
  }
  m[4] = -m[4];
  m[5] = -m[5];
}

void ColorTransformSetRgb(GeomColorTransform& t, int32_t c) {
  for (int i = 0; i < 3; ++i) t.afMultiplier[i] = 0;
  // 0xFF8000 gives the offsets 255, 128 and 0.
  t.afOffset[0] = float((c >> 16) & 0xFF);
  t.afOffset[1] = float((c >> 8) & 0xFF);
  t.afOffset[2] = float(c & 0xFF);
}

int32_t ColorTransformRgb(const GeomColorTransform& t) {
  // Unmasked: an offset outside 0..255 spills into the higher bits (shifted as unsigned).
  const auto part = [](float f) { return uint32_t(TruncateToInt(f)); };
  // The multipliers play no part. A green offset of 256 with red and blue 0 gives 0x010000, which
  // reads as a red of 1.
  return int32_t((((part(t.afOffset[0]) << 8) | part(t.afOffset[1])) << 8) | part(t.afOffset[2]));
}

const InternedName* RectToName(InterpreterContext* c, const GeomRect& r) {
  return FormatName(c, "( x = %g, y = %g, w = %g, h = %g )", double(r.x), double(r.y), double(r.width),
                    double(r.height));
}

const InternedName* ColorTransformToName(InterpreterContext* c, const GeomColorTransform& t) {
  return FormatName(c,
                    "(redMultiplier=%g, greenMultiplier=%g, blueMultiplier=%g, alphaMultiplier=%g, redOffset=%g, "
                    "greenOffset=%g, blueOffset=%g, alphaOffset=%g)",
                    double(t.afMultiplier[0]), double(t.afMultiplier[1]), double(t.afMultiplier[2]),
                    double(t.afMultiplier[3]), double(t.afOffset[0]), double(t.afOffset[1]), double(t.afOffset[2]),
                    double(t.afOffset[3]));
}

const InternedName* MatrixToName(InterpreterContext* c, const GeomMatrix& g) {
  const float* m = g.m;
  return FormatName(c, "(a=%g, b=%g, c=%g, d=%g, tx=%g, ty=%g)", double(m[0]), double(m[1]), double(m[2]),
                    double(m[3]), double(m[4]), double(m[5]));
}

const InternedName* PointToName(InterpreterContext* c, const GeomPoint& p) {
  return FormatName(c, "(x = %g, y = %g)", double(p.x), double(p.y));
}

}  // namespace vexil
