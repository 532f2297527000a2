#include "vexil/Geometry.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "vexil/builtin/InterpreterContext.h"

namespace vexil {
namespace {

// Measures first, then prints into a buffer of that size plus one, and interns the text.
const InternedName* FormatName(InterpreterContext* c, const char* pFormat, ...) {
  va_list a, b;
  va_start(a, pFormat);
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
  return c->Names().Intern(buf.data(), size_t(n));
}

}  // namespace

float PointLength(const GeomPoint& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

void PointNormalize(GeomPoint& p, float fLength) {
  const float f = PointLength(p);
  if (f == 0.0f) return;
  p.x = p.x * fLength / f;
  p.y = p.y * fLength / f;
}

void RectInflate(GeomRect& r, float dx, float dy) {
  r.x -= dx;
  r.width += 2 * dx;
  r.y -= dy;
  r.height += 2 * dy;
}

void RectOffset(GeomRect& r, float dx, float dy) {
  r.x += dx;
  r.y += dy;
}

void ColorTransformSetRgb(GeomColorTransform& t, int32_t c) {
  for (int i = 0; i < 3; ++i) t.afMultiplier[i] = 0;
  t.afOffset[0] = float((c >> 16) & 0xFF);
  t.afOffset[1] = float((c >> 8) & 0xFF);
  t.afOffset[2] = float(c & 0xFF);
}

int32_t ColorTransformRgb(const GeomColorTransform& t) {
  auto byte = [](float f) { return int32_t(f) & 0xFF; };
  return (byte(t.afOffset[0]) << 16) | (byte(t.afOffset[1]) << 8) | byte(t.afOffset[2]);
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

const InternedName* PointToName(InterpreterContext* c, const GeomPoint& p) {
  return FormatName(c, "(x = %g, y = %g)", double(p.x), double(p.y));
}

}  // namespace vexil
