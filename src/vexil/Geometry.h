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

// a, b, c, d, tx, ty.
struct GeomMatrix {
  float m[6] = {};
};

float PointLength(const GeomPoint& p);
// Scales the point to the length; a zero point stays.
void PointNormalize(GeomPoint& p, float fLength);
void RectInflate(GeomRect& r, float dx, float dy);
void RectOffset(GeomRect& r, float dx, float dy);
// Touching edges intersect; a comparison with NaN passes.
bool RectIntersects(const GeomRect& t, const GeomRect& r);
// The overlap; (0, 0, 0, 0) when they do not intersect.
GeomRect RectIntersection(const GeomRect& t, const GeomRect& r);
GeomRect RectUnion(const GeomRect& t, const GeomRect& r);
// Neither size positive (a NaN size counts as positive).
bool RectIsEmpty(const GeomRect& r);
// The Matrix methods: this then m; a scale; a box; the gradient box's translation; the inverse
// of the 2x2 part (zero below 2^-23) with the translation negated.
void MatrixScale(GeomMatrix& t, float sx, float sy);
void MatrixCreateBox(GeomMatrix& t, float sx, float sy, float fRotation, float tx, float ty);
void MatrixCreateGradientBox(GeomMatrix& t, float fWidth, float fHeight, float tx, float ty);
void MatrixInvert(GeomMatrix& t);
// Red, green and blue multipliers 0, offsets from the bytes of c; alpha stays.
void ColorTransformSetRgb(GeomColorTransform& t, int32_t c);
int32_t ColorTransformRgb(const GeomColorTransform& t);
// The text forms, interned; null when memory ran out.
const InternedName* RectToName(InterpreterContext* pContext, const GeomRect& r);
const InternedName* ColorTransformToName(InterpreterContext* pContext, const GeomColorTransform& t);
const InternedName* MatrixToName(InterpreterContext* pContext, const GeomMatrix& m);
const InternedName* PointToName(InterpreterContext* pContext, const GeomPoint& p);

}  // namespace vexil
