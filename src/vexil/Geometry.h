// Geometry and colour operations behind the Point, Rectangle and ColorTransform members.
#pragma once
#include <cstdint>

namespace vexil {

class InterpreterContext;
struct InternedName;

struct GeomPoint {
  float x = 0, y = 0;
};
// x, y, width, height.
struct GeomRect {
  float x = 0, y = 0, width = 0, height = 0;
};
// The four multipliers (red, green, blue, alpha), then the four offsets.
struct GeomColorTransform {
  float afMultiplier[4] = {1, 1, 1, 1};
  float afOffset[4] = {0, 0, 0, 0};
};

float PointLength(const GeomPoint& p);
// Scales the point to the length; a zero point stays.
void PointNormalize(GeomPoint& p, float fLength);
void RectInflate(GeomRect& r, float dx, float dy);
void RectOffset(GeomRect& r, float dx, float dy);
// Red, green and blue multipliers 0, offsets from the bytes of c; alpha stays.
void ColorTransformSetRgb(GeomColorTransform& t, int32_t c);
int32_t ColorTransformRgb(const GeomColorTransform& t);
// The text forms, interned; null when memory ran out.
const InternedName* RectToName(InterpreterContext* pContext, const GeomRect& r);
const InternedName* ColorTransformToName(InterpreterContext* pContext, const GeomColorTransform& t);
const InternedName* PointToName(InterpreterContext* pContext, const GeomPoint& p);

}  // namespace vexil
