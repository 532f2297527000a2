// The Matrix and Transform members, Point's class-level functions and the constructors of the
// flash.geom classes.
#include <cmath>
#include <cstdint>

#include "vexil/DisplayObject.h"
#include "vexil/NativeFrame.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/Matrix.h"

namespace vexil {
namespace {

using A = const Value*;

// Returns void, so a native can set its result and leave in one statement, as in "return
// Undefined(r)".
void Undefined(Value& r) { r.SetUndefined(); }

// --- Matrix -------------------------------------------------------------------------------------

template <int kField>
void MatrixGet(InterpreterContext*, const Value& self, A, int, Value& r) {
  // kField is the index into m, so the member table below ties each script name to its entry. A
  // this that is not a Matrix gives undefined.
  if (auto* p = CastMatrix(self)) r.SetNumber(p->m_matrix.m[kField]);
  else Undefined(r);
}
template <int kField>
void MatrixSet(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  // Writes the one entry in place; on another kind of this nothing is stored.
  if (auto* p = CastMatrix(self)) p->m_matrix.m[kField] = ArgNumber(a, n, 0);
  Undefined(r);
}
void MatrixClone(InterpreterContext* c, const Value& self, A, int, Value& r) {
  if (auto* p = CastMatrix(self)) r = NewMatrix(c, p->m_matrix);
  else Undefined(r);
}
void MatrixConcat(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  auto* p = CastMatrix(self);
  // Without a Matrix argument the matrix stays as it was. A script may pass the matrix to its own
  // concat, in which case both pointers name the same six floats.
  const as20::Matrix* q = n > 0 ? CastMatrix(a[0]) : nullptr;
  if (p && q) ConcatenateMatrix(p->m_matrix.m, q->m_matrix.m);
  Undefined(r);
}
void MatrixCreateBoxNative(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  // Argument order is the two scales, the rotation in radians, then the translation. All six
  // entries are overwritten, so nothing of the earlier matrix remains.
  if (auto* p = CastMatrix(self))
    MatrixCreateBox(p->m_matrix, ArgNumber(a, n, 0), ArgNumber(a, n, 1), ArgNumber(a, n, 2), ArgNumber(a, n, 3),
                    ArgNumber(a, n, 4));
  Undefined(r);
}
void MatrixCreateGradientBoxNative(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  // The rotation (argument 2) is converted and not used.
  if (auto* p = CastMatrix(self)) {
    (void)ArgNumber(a, n, 2);
    MatrixCreateGradientBox(p->m_matrix, ArgNumber(a, n, 0), ArgNumber(a, n, 1), ArgNumber(a, n, 3),
                            ArgNumber(a, n, 4));
  }
  Undefined(r);
}
template <bool kTranslate>
void MatrixMapPoint(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  auto* p = CastMatrix(self);
  if (!p) return Undefined(r);
  const as20::Point* q = n > 0 ? CastPoint(a[0]) : nullptr;
  const float* m = p->m_matrix.m;
  // A missing argument or one that is not a Point still gives a Point, with both coordinates NaN;
  // undefined is kept for a wrong this.
  if (!q) {
    r = NewPoint(c, NAN, NAN);
    return;
  }
  // The argument is only read; the result is a new Point. With the matrix (2, 0, 0, 3, 10, 20) the
  // point (1, 1) maps to (12, 23) for transformPoint, and to (2, 3) for deltaTransformPoint, which
  // leaves the translation out.
  const float x = q->m_point.x, y = q->m_point.y;
  r = NewPoint(c, m[0] * x + m[2] * y + (kTranslate ? m[4] : 0.0f), m[1] * x + m[3] * y + (kTranslate ? m[5] : 0.0f));
}
void MatrixIdentity(InterpreterContext*, const Value& self, A, int, Value& r) {
  // Replaces all six entries, so the translation is reset as well.
  if (auto* p = CastMatrix(self))
    for (int i = 0; i < 6; ++i) p->m_matrix.m[i] = kIdentityMatrix[i];
  Undefined(r);
}
void MatrixInvertNative(InterpreterContext*, const Value& self, A, int, Value& r) {
  if (auto* p = CastMatrix(self)) MatrixInvert(p->m_matrix);
  Undefined(r);
}
void MatrixRotate(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  if (auto* p = CastMatrix(self)) MakeRotationMatrix(p->m_matrix.m, ArgNumber(a, n, 0));
  Undefined(r);
}
void MatrixScaleNative(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  if (auto* p = CastMatrix(self)) MatrixScale(p->m_matrix, ArgNumber(a, n, 0), ArgNumber(a, n, 1));
  Undefined(r);
}
void MatrixToString(InterpreterContext* c, const Value& self, A, int, Value& r) {
  auto* p = CastMatrix(self);
  // The text is null for a wrong this and also when formatting fails; both end as undefined.
  const InternedName* pText = p ? MatrixToName(c, p->m_matrix) : nullptr;
  if (pText) r.SetName(pText);
  else Undefined(r);
}
void MatrixTranslate(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  if (auto* p = CastMatrix(self)) {
    p->m_matrix.m[4] = ArgNumber(a, n, 0);
    p->m_matrix.m[5] = ArgNumber(a, n, 1);
  }
  Undefined(r);
}

// --- Transform ----------------------------------------------------------------------------------

// The display object behind a Transform; null for another this, no target or a vanished clip.
DisplayObject* TransformDisplay(const Value& self) {
  // The Transform is asked for its display object on each access, so callers test the pointer
  // every time and do not keep it between calls.
  as20::Transform* t = CastTransform(self);
  return t ? t->Display() : nullptr;
}
GeomColorTransform FromDisplayColor(const ColorTransform& k) {
  GeomColorTransform g;
  for (int i = 0; i < 4; ++i) {
    // Display multipliers are fixed point with 256 as 1.0, so 128 reads as 0.5. Offsets are whole
    // numbers and need no scaling.
    g.afMultiplier[i] = float(k.mul[i]) / 256.0f;
    g.afOffset[i] = float(k.add[i]);
  }
  return g;
}
// Truncated toward zero and kept in 16 bits.
int16_t To16(float f) { return int16_t(uint16_t(uint32_t(TruncateToInt(f)))); }

template <bool kWorld>
void TransformGetColor(InterpreterContext* c, const Value& self, A, int, Value& r) {
  DisplayObject* d = TransformDisplay(self);
  if (!d) return Undefined(r);
  // The script gets a converted copy: changing its fields does not touch the display object until
  // the copy is assigned back to colorTransform. kWorld picks m_worldColor over the object's own
  // m_localColor.
  r = NewColorTransform(c, FromDisplayColor(kWorld ? d->m_worldColor : d->m_localColor));
}
void TransformSetColor(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  DisplayObject* d = TransformDisplay(self);
  const as20::ColorTransform* q = n > 0 ? CastColorTransform(a[0]) : nullptr;
  if (d && q) {
    // Layout is four multipliers, then four offsets, each in red, green, blue, alpha order.
    int16_t k[8];
    for (int i = 0; i < 4; ++i) {
      // Reverses FromDisplayColor: 0.5 becomes 128, and 0.999 becomes 255 because the fraction is
      // cut. Multipliers from -128 to just below 128 fit the 16 bits. A colour read and assigned
      // back unchanged gives the same numbers.
      k[i] = To16(q->m_transform.afMultiplier[i] * 256.0f);
      k[4 + i] = To16(q->m_transform.afOffset[i]);
    }
    d->SetTransformColor(k);
  }
  Undefined(r);
}
template <bool kWorld>
void TransformGetMatrix(InterpreterContext* c, const Value& self, A, int, Value& r) {
  DisplayObject* d = TransformDisplay(self);
  if (!d) return Undefined(r);
  GeomMatrix m;
  // Copied entry by entry, so later changes to the script's Matrix do not reach the display
  // object; it has to be assigned back through the setter.
  for (int i = 0; i < 6; ++i) m.m[i] = kWorld ? d->m_afWorld[i] : d->m_afLocal[i];
  r = NewMatrix(c, m);
}
void TransformSetMatrix(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  DisplayObject* d = TransformDisplay(self);
  const as20::Matrix* q = n > 0 ? CastMatrix(a[0]) : nullptr;
  // Goes through the object's own setter; without both a display object and a Matrix argument
  // nothing changes.
  if (d && q) d->SetTransformMatrix(q->m_matrix.m);
  Undefined(r);
}
void TransformGetBounds(InterpreterContext* c, const Value& self, A, int, Value& r) {
  DisplayObject* d = TransformDisplay(self);
  if (!d) return Undefined(r);
  const float* b = d->m_afBounds;
  // m_afBounds holds edges (left, top, right, bottom) while a Rectangle holds sizes: bounds 10,
  // 20, 110, 70 give x 10, y 20, width 100, height 50.
  r = NewRectangle(c, b[0], b[1], b[2] - b[0], b[3] - b[1]);
}
void TransformSetBounds(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  DisplayObject* d = TransformDisplay(self);
  const as20::Rectangle* q = n > 0 ? CastRectangle(a[0]) : nullptr;
  if (d && q) {
    const GeomRect& g = q->m_rect;
    // The reverse of the getter, turning sizes back into edges: x 10 with width 100 stores a right
    // edge of 110.
    d->m_afBounds[0] = g.x;
    d->m_afBounds[1] = g.y;
    d->m_afBounds[2] = g.x + g.width;
    d->m_afBounds[3] = g.y + g.height;
  }
  Undefined(r);
}

// --- Point class ----------------------------------------------------------------------------------

void PointDistance(InterpreterContext*, const Value&, A a, int n, Value& r) {
  const as20::Point* p = n > 0 ? CastPoint(a[0]) : nullptr;
  const as20::Point* q = n > 1 ? CastPoint(a[1]) : nullptr;
  // Both arguments must be Points; the result is otherwise NaN, where interpolate gives undefined.
  if (!p || !q) return r.SetNumber(NAN);
  const float dx = q->m_point.x - p->m_point.x, dy = q->m_point.y - p->m_point.y;
  const float s = dx * dx + dy * dy;
  // The limit applies to the squared distance, so points closer than about 0.000345 count as the
  // same. A NaN coordinate also gives 0, because the comparison fails. (0, 0) and (3, 4) give 5.
  r.SetNumber(s > 1.1920929e-7f ? float(std::sqrt(double(s))) : 0.0f);
}
void PointInterpolate(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  const as20::Point* p = n > 0 ? CastPoint(a[0]) : nullptr;
  const as20::Point* q = n > 1 ? CastPoint(a[1]) : nullptr;
  if (!p || !q) return Undefined(r);
  // The factor is not clamped, so a value outside 0..1 lands on the line beyond the two points.
  const float f = ArgNumber(a, n, 2);
  r = NewPoint(c, p->m_point.x + f * (q->m_point.x - p->m_point.x), p->m_point.y + f * (q->m_point.y - p->m_point.y));
}
void PointPolar(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  // The angle is in radians: length 2 at angle 0 gives (2, 0).
  const float fLength = ArgNumber(a, n, 0), fAngle = ArgNumber(a, n, 1);
  r = NewPoint(c, fLength * float(std::cos(double(fAngle))), fLength * float(std::sin(double(fAngle))));
}

// --- constructors --------------------------------------------------------------------------------

// Missing arguments are 0 (not undefined's NaN).
float Field(A a, int n, int i) { return i < n ? ArgNumber(a, n, i) : 0.0f; }

// Like the constructors below, it ignores this and hands back a new object as the result. One
// argument of 5 gives (5, 0).
void PointNew(InterpreterContext* c, const Value&, A a, int n, Value& r) { r = NewPoint(c, Field(a, n, 0), Field(a, n, 1)); }
void RectangleNew(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  r = NewRectangle(c, Field(a, n, 0), Field(a, n, 1), Field(a, n, 2), Field(a, n, 3));
}
void ColorTransformNew(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  GeomColorTransform t;
  // Arguments 0 to 3 are the multipliers and 4 to 7 the offsets, so one pass fills a pair from i
  // and 4 + i.
  for (int i = 0; i < 4; ++i) {
    t.afMultiplier[i] = Field(a, n, i);
    t.afOffset[i] = Field(a, n, 4 + i);
  }
  r = NewColorTransform(c, t);
}
void MatrixNew(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  GeomMatrix m;
  // Arguments come in the order of m: a, b, c, d, tx, ty.
  for (int i = 0; i < 6; ++i) m.m[i] = Field(a, n, i);
  r = NewMatrix(c, m);
}
void TransformNew(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  // A missing argument passes a null target, which TransformDisplay has to allow for.
  r = NewTransform(c, n > 0 ? CastMovieClip(a[0]) : nullptr);
}

// Each row is a name, getter, setter and method. Properties fill the middle two and leave the
// method null; methods do the opposite. The template index must match the entry's place in m.
const NativeMember kMatrixMembers[] = {
    {"a", FrameNative<MatrixGet<0>>, FrameNative<MatrixSet<0>>, nullptr},
    {"b", FrameNative<MatrixGet<1>>, FrameNative<MatrixSet<1>>, nullptr},
    {"c", FrameNative<MatrixGet<2>>, FrameNative<MatrixSet<2>>, nullptr},
    {"d", FrameNative<MatrixGet<3>>, FrameNative<MatrixSet<3>>, nullptr},
    {"tx", FrameNative<MatrixGet<4>>, FrameNative<MatrixSet<4>>, nullptr},
    {"ty", FrameNative<MatrixGet<5>>, FrameNative<MatrixSet<5>>, nullptr},
    {"clone", nullptr, nullptr, FrameNative<MatrixClone>},
    {"concat", nullptr, nullptr, FrameNative<MatrixConcat>},
    {"createBox", nullptr, nullptr, FrameNative<MatrixCreateBoxNative>},
    {"createGradientBox", nullptr, nullptr, FrameNative<MatrixCreateGradientBoxNative>},
    {"deltaTransformPoint", nullptr, nullptr, FrameNative<MatrixMapPoint<false>>},
    {"identity", nullptr, nullptr, FrameNative<MatrixIdentity>},
    {"invert", nullptr, nullptr, FrameNative<MatrixInvertNative>},
    {"rotate", nullptr, nullptr, FrameNative<MatrixRotate>},
    {"scale", nullptr, nullptr, FrameNative<MatrixScaleNative>},
    {"toString", nullptr, nullptr, FrameNative<MatrixToString>},
    {"transformPoint", nullptr, nullptr, FrameNative<MatrixMapPoint<true>>},
    {"translate", nullptr, nullptr, FrameNative<MatrixTranslate>},
};
// The two concatenated members have no setter, since they read the world values; scripts assign
// the local ones instead.
const NativeMember kTransformMembers[] = {
    {"colorTransform", FrameNative<TransformGetColor<false>>, FrameNative<TransformSetColor>, nullptr},
    {"matrix", FrameNative<TransformGetMatrix<false>>, FrameNative<TransformSetMatrix>, nullptr},
    {"pixelBounds", FrameNative<TransformGetBounds>, FrameNative<TransformSetBounds>, nullptr},
    {"concatenatedColorTransform", FrameNative<TransformGetColor<true>>, nullptr, nullptr},
    {"concatenatedMatrix", FrameNative<TransformGetMatrix<true>>, nullptr, nullptr},
};
// These belong to the class, not to a point: they take their points as arguments and never look at
// this.
const NativeMember kPointClassMembers[] = {
    {"distance", nullptr, nullptr, FrameNative<PointDistance>},
    {"interpolate", nullptr, nullptr, FrameNative<PointInterpolate>},
    {"polar", nullptr, nullptr, FrameNative<PointPolar>},
};


}  // namespace

// The tables have internal linkage, so these three functions are how other code reaches them.
const NativeMember* MatrixMembers(size_t* pCount) { return TableOf(kMatrixMembers, pCount); }
const NativeMember* TransformMembers(size_t* pCount) { return TableOf(kTransformMembers, pCount); }
const NativeMember* PointClassMembers(size_t* pCount) { return TableOf(kPointClassMembers, pCount); }

// Types are compared by pointer, so pType must be the very object the type functions return. A new
// geometry class needs its own line here.
NativeCallback GeometryConstructor(const ValueType* pType) {
  if (pType == PointType()) return FrameNative<PointNew>;
  if (pType == RectangleType()) return FrameNative<RectangleNew>;
  if (pType == ColorTransformType()) return FrameNative<ColorTransformNew>;
  if (pType == MatrixType()) return FrameNative<MatrixNew>;
  if (pType == TransformType()) return FrameNative<TransformNew>;
  // Null tells the caller that the type has no constructor here.
  return nullptr;
}

}  // namespace vexil
