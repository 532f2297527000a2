/*
 * Gives scripts their view of display objects, geometry values and boxed primitives: it builds the
 * wrapper objects, recognises them again and runs native bodies on them. A value's table pointer
 * stands for its class: construction pairs a C++ class with a table, and the casts follow the
 * table's base links before they touch a payload. GetScriptObject makes a display object's wrapper
 * on the first request and stores it on the display object for later ones. The native bodies reach
 * their C++ object through those casts and write one result; the member tables name them, and
 * InstallMembers puts them on a prototype.
 */
#include "vexil/Wrappers.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "vexil/DisplayObject.h"
#include "vexil/Interpreter.h"
#include "vexil/Memory.h"
#include "vexil/NativeFrame.h"
#include "vexil/Sprite.h"
#include "vexil/builtin/DisplayList.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {

static_assert(sizeof(MovieClip) <= kObjectMaxSize && sizeof(StringObject) <= kObjectMaxSize &&
                  sizeof(as20::Rectangle) <= kObjectMaxSize && sizeof(as20::ColorTransform) <= kObjectMaxSize &&
                  sizeof(as20::Matrix) <= kObjectMaxSize && sizeof(as20::Transform) <= kObjectMaxSize,
              "the wrapper classes come from the object pools");

// --- wrapper classes ---------------------------------------------------------------------------

void DisplayObjectWrapper::ClearReferences() {
  // The display object is let go without a Release call, unlike the target and the string of the
  // classes below, which are retained in their constructors.
  m_pDisplay = nullptr;
  Object::ClearReferences();
}

// The type is tested before the downcast, so a movie clip whose display object is gone or is no
// sprite gives null.
Sprite* MovieClip::GetSprite() const {
  DisplayObject* d = Display();
  return (d && d->GetType() == kDisplaySprite) ? static_cast<Sprite*>(d) : nullptr;
}

// A member found by the base look-up hides a child of the same name. Only when that fails are the
// sprite's children searched, and the first hit on a child may create its wrapper, with the event
// and class call that GetScriptObject makes. A child of a type that has no wrapper counts as not
// found.
Value MovieClip::GetMember(const InternedName* pName, bool* pFound) {
  bool bFound = false;
  Value v = Object::GetMember(pName, &bFound);
  if (!bFound) {
    if (Sprite* s = GetSprite()) {
      if (DisplayObject* pChild = s->Children().FindByName(pName)) {
        v = GetScriptObject(m_pContext, pChild);
        bFound = v.Code() != kTypeNull;
      }
    }
  }
  if (pFound) *pFound = bFound;
  return v;
}

namespace as20 {
// The transform holds a strong reference to its target for as long as the field is set; the
// destructor and ClearReferences each give it back.
Transform::Transform(const ObjectCreateInfo& info, MovieClip* pTarget) : Object(info), m_pTarget(pTarget) {
  NoteIfOutside(info.pContext, pTarget);
  Retain(pTarget);
}
Transform::~Transform() {
  MovieClip* p = m_pTarget;
  m_pTarget = nullptr;
  Release(p);
}
void Transform::ClearReferences() {
  // The field is nulled before the release, so code run by the release cannot reach the old target
  // through it, and the destructor, running later, does not release the same reference twice.
  MovieClip* p = m_pTarget;
  m_pTarget = nullptr;
  Release(p);
  Object::ClearReferences();
}
// The visitor has to be shown the same fields that the constructor retains. A new counted field in
// this class needs a line here as well as in ClearReferences and the destructor.
void Transform::VisitReferences(RefVisitor& v) {
  Object::VisitReferences(v);
  VisitStrongField(v, m_pTarget);
}
DisplayObject* Transform::Display() const { return m_pTarget ? m_pTarget->Display() : nullptr; }
}  // namespace as20

StringObject::StringObject(const ObjectCreateInfo& info, String* pString) : Object(info), m_pString(pString) {
  NoteIfOutside(info.pContext, pString);
  Retain(pString);
}
StringObject::~StringObject() {
  String* p = m_pString;
  m_pString = nullptr;
  Release(p);
}
void StringObject::ClearReferences() {
  // Same order as in Transform: the field is null before the string's reference is dropped, so the
  // destructor finds nothing left to release.
  String* p = m_pString;
  m_pString = nullptr;
  Release(p);
  Object::ClearReferences();
}
void StringObject::VisitReferences(RefVisitor& v) {
  Object::VisitReferences(v);
  VisitStrongField(v, m_pString);
}

// --- class tables, tests and casts -------------------------------------------------------------

ClassTable::ClassTable() : ClassTable(NextClassTypeCode()) {}
// The new table starts as a copy of the object table, so it dispatches as an object does until
// entries are replaced. It is a snapshot: later changes to the object table do not reach it. The
// base link is what lets IsOfType accept a value of this class as an object.
ClassTable::ClassTable(intptr_t nCode) {
  table = *TypeTable(kTypeObject);
  table.nCode = nCode;
  table.pBase = TypeTable(kTypeObject);
}

// Each of these functions makes its table on the first call, as a local static, and returns the
// same address from then on. Type tests compare addresses, so a second table with the same code
// would not match.
const ValueType* ClosureType() {
  static ClassTable t(kTypeClosure);
  return &t.table;
}
const ValueType* PointType() {
  static ClassTable t(kTypePoint);
  return &t.table;
}
const ValueType* RectangleType() {
  static ClassTable t(kTypeRectangle);
  return &t.table;
}
const ValueType* ColorTransformType() {
  static ClassTable t(kTypeColorTransform);
  return &t.table;
}
const ValueType* MatrixType() {
  static ClassTable t(kTypeMatrix);
  return &t.table;
}
const ValueType* TransformType() {
  static ClassTable t(kTypeTransform);
  return &t.table;
}

// Walks from the value's own table down the base links. A point passes for PointType and for the
// object table, because the second is the base of the first; a plain object does not pass for
// PointType.
bool IsOfType(const Value& v, const ValueType* pType) {
  for (const ValueType* p = v.pType; p; p = p->pBase)
    if (p == pType) return true;
  return false;
}

namespace {
// The cast relies wholly on the table to tell the C++ class, so T and pType have to belong
// together. The pointer is borrowed: it is not retained and is good only while something else
// holds the object. A matching table with an empty payload gives null.
template <class T>
T* CastTo(const Value& v, const ValueType* pType) {
  return (IsOfType(v, pType) && v.u.pObject) ? static_cast<T*>(v.u.pObject) : nullptr;
}
}  // namespace

as20::Point* CastPoint(const Value& v) { return CastTo<as20::Point>(v, PointType()); }
as20::Rectangle* CastRectangle(const Value& v) { return CastTo<as20::Rectangle>(v, RectangleType()); }
as20::ColorTransform* CastColorTransform(const Value& v) {
  return CastTo<as20::ColorTransform>(v, ColorTransformType());
}
as20::Matrix* CastMatrix(const Value& v) { return CastTo<as20::Matrix>(v, MatrixType()); }
as20::Transform* CastTransform(const Value& v) { return CastTo<as20::Transform>(v, TransformType()); }
MovieClip* CastMovieClip(const Value& v) { return CastTo<MovieClip>(v, TypeTable(kTypeMovieClip)); }
ButtonObject* CastToButton(const Value& v) { return CastTo<ButtonObject>(v, TypeTable(kTypeButton)); }
// The three wrapper kinds have separate tables, so each is tried in turn. Any match is enough,
// since the result is used only as their common base class.
DisplayObjectWrapper* CastDisplayWrapper(const Value& v) {
  for (ValueTypeCode n : {kTypeMovieClip, kTypeTextField, kTypeButton})
    if (DisplayObjectWrapper* p = CastTo<DisplayObjectWrapper>(v, TypeTable(n))) return p;
  return nullptr;
}

// The prototype is handed out with a reference of its own, which the caller has to release.
Object* ClassPrototype(InterpreterContext* c, const ValueType* pType) {
  Object* p = c->Prototype(int(pType->nCode));
  Retain(p);
  return p;
}

// --- construction -------------------------------------------------------------------------------


Value NewPoint(InterpreterContext* c, float x, float y) { return MakeClassValue<as20::Point>(c, PointType(), x, y); }
// Each of these functions names a C++ class and its table side by side. The pair must agree with
// the one in the matching cast above, or a cast would read the payload as the wrong class.
Value NewRectangle(InterpreterContext* c, float x, float y, float w, float h) {
  return MakeClassValue<as20::Rectangle>(c, RectangleType(), x, y, w, h);
}
Value NewColorTransform(InterpreterContext* c, const GeomColorTransform& t) {
  return MakeClassValue<as20::ColorTransform>(c, ColorTransformType(), t);
}
Value NewMatrix(InterpreterContext* c, const GeomMatrix& m) { return MakeClassValue<as20::Matrix>(c, MatrixType(), m); }
Value NewTransform(InterpreterContext* c, MovieClip* pTarget) {
  return MakeClassValue<as20::Transform>(c, TransformType(), pTarget);
}
Value NewBooleanObject(InterpreterContext* c, bool b) {
  return MakeClassValue<BooleanObject>(c, TypeTable(kTypeBooleanObject), b);
}
Value NewNumberObject(InterpreterContext* c, float f) {
  return MakeClassValue<NumberObject>(c, TypeTable(kTypeNumberObject), f);
}
Value NewStringObject(InterpreterContext* c, String* pString) {
  return MakeClassValue<StringObject>(c, TypeTable(kTypeStringObject), pString);
}

// Builds the dotted path by putting each name in front of what is there. For a sprite "b" inside
// "a" inside the root, the text grows from "b" to ".b", "a.b", ".a.b" and last "_level0.a.b". Only
// sprites take part: a start object of another type gives the empty name, and a parent of another
// type ends the walk. Null means that memory ran out while joining.
const InternedName* TargetPath(InterpreterContext* c, DisplayObject* d) {
  if (!d) return c->Names().Intern("", 0);
  // Names from the object outwards, joined from the outermost inwards.
  std::string path;
  for (; d && d->GetType() == kDisplaySprite; d = d->m_pParent) {
    char ac[16];
    const char* p;
    size_t n;
    if (!d->m_pParent) {
      p = "_level0";
      n = 7;
    } else if (const InternedName* pName = d->GetInstanceName()) {
      p = pName->Text();
      n = pName->Length();
    } else {
      // Numbered from a counter: stable for the object's life and never shared with a live one.
      static std::atomic<uint32_t> s_nNext{0};
      // Zero marks an object that has no number yet, so the loop skips it when the counter wraps
      // around. The number is kept on the object, and later paths repeat the same name: number 1
      // reads "mc_00000001".
      if (d->m_nDefaultName == 0) {
        uint32_t nNumber;
        do nNumber = s_nNext.fetch_add(1) + 1;
        while (nNumber == 0);
        d->m_nDefaultName = nNumber;
      }
      // Three characters, eight hex digits and the terminator take 12 bytes, so the text fits the
      // buffer and the returned length is the full one.
      n = size_t(std::snprintf(ac, sizeof ac, "mc_%08x", unsigned(d->m_nDefaultName)));
      p = ac;
    }
    try {
      path.insert(0, p, n);
      // This is the same test the loop makes on its next round, so a dot is added only when
      // another name will follow in front of it.
      if (d->m_pParent && d->m_pParent->GetType() == kDisplaySprite) path.insert(0, 1, '.');
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return c->Names().Intern(path.data(), path.size());
}

namespace {
// A class registered for the symbol name becomes the wrapper's class: its "prototype" member
// (or nothing) is the prototype, and it is called once with the wrapper as this.
void BindRegisteredClass(InterpreterContext* c, const Value& wrapper, const InternedName* pLinkage) {
  // The registry of the script state now in use comes first; the context's own is the fallback.
  Object* pRegistry = c->Script().pFifth ? c->Script().pFifth : c->m_ownScript.pFifth;
  auto* o = static_cast<Object*>(wrapper.u.pObject);
  if (!pRegistry || !pLinkage || !o) return;
  bool bFound = false;
  const Value klass = pRegistry->GetMember(pLinkage, &bFound);
  // The payload is about to be cast to Object, so the code must be an object kind. Code 20 has no
  // enumerator and is refused along with the primitives.
  if (!bFound || klass.Code() < kTypeObject || klass.Code() == 20 || !klass.u.pObject) return;
  const Value proto = static_cast<Object*>(klass.u.pObject)->GetMember(c->Common(kNamePrototype), &bFound);
  // The prototype is set before the call below, so the class body can already reach its methods
  // through the wrapper. A missing or primitive "prototype" member clears the wrapper's prototype.
  // A cleared wrapper is left alone here, though the class is still called.
  if (!o->IsCleared())
    o->SetProto((bFound && proto.Code() >= kTypeObject && proto.Code() != 20) ? static_cast<Object*>(proto.u.pObject)
                                                                               : nullptr);
  Value ignored;
  CallValue(c, klass, wrapper, nullptr, 0, ignored);
}
}  // namespace

Value NewMovieClipObject(InterpreterContext* c, DisplayObject* d) {
  return MakeClassValue<MovieClip>(c, TypeTable(kTypeMovieClip), d);
}
Value NewButtonObject(InterpreterContext* c, DisplayObject* d) {
  return MakeClassValue<ButtonObject>(c, TypeTable(kTypeButton), d);
}
Value NewTextObject(InterpreterContext* c, DisplayObject* d) {
  return MakeClassValue<TextObject>(c, TypeTable(kTypeTextField), d);
}

// Returns the stored wrapper when there is one and makes it otherwise. Null comes back for a null
// object and for display types other than sprite, dynamic text and button; MovieClip::GetMember
// takes that as no member.
Value GetScriptObject(InterpreterContext* c, DisplayObject* d) {
  Value v;
  if (!d) return v;
  if (d->GetScriptObject().Code() >= kTypeObject) return d->GetScriptObject();
  switch (d->GetType()) {
    case kDisplaySprite: v = NewMovieClipObject(c, d); break;
    case kDisplayDynamicText: v = NewTextObject(c, d); break;
    case kDisplayButton: v = NewButtonObject(c, d); break;
    default: return v;
  }
  // The wrapper is stored before the event and the class call. Script that runs there and asks for
  // this display object again gets this wrapper; without the early store it would make a second
  // one and start the same steps over.
  d->SetScriptObject(v);
  if (d->GetType() == kDisplaySprite) {
    auto* pSprite = static_cast<Sprite*>(d);
    pSprite->DispatchClipEvent(kClipConstruct, true);
    BindRegisteredClass(c, v, pSprite->LinkageName());
  }
  return v;
}

// Null covers two cases that the natives treat alike: a value that is no display wrapper, and a
// wrapper whose display object is gone.
DisplayObject* DisplayObjectOf(const Value& v) {
  DisplayObjectWrapper* p = CastDisplayWrapper(v);
  return p ? p->Display() : nullptr;
}

// --- argument accessors -------------------------------------------------------------------------

namespace {
// An index outside the arguments reads as the shared undefined value, so the accessors below need
// no count check and a missing argument converts just as undefined does. The result refers into
// the caller's array and must not outlive it.
const Value& Arg(const Value* pArgs, int nArgs, int i) {
  return (pArgs && i >= 0 && i < nArgs) ? pArgs[i] : UndefinedValue();
}
}  // namespace

bool ArgBoolean(const Value* pArgs, int nArgs, int i) { return ToBoolean(Arg(pArgs, nArgs, i)); }
int32_t ArgInteger(const Value* pArgs, int nArgs, int i) { return ToInteger(Arg(pArgs, nArgs, i)); }
float ArgNumber(const Value* pArgs, int nArgs, int i) { return float(ToNumber(Arg(pArgs, nArgs, i))); }
const InternedName* ArgName(InterpreterContext* c, const Value* pArgs, int nArgs, int i) {
  return ToAtom(c, Arg(pArgs, nArgs, i));
}
// Gives a borrowed pointer, or null for a missing argument, a primitive, code 20 or an empty
// payload. The constructor and prototype setters pass that null on, so writing a primitive to them
// clears the link.
Object* ArgObject(const Value* pArgs, int nArgs, int i) {
  const Value& v = Arg(pArgs, nArgs, i);
  const intptr_t n = v.Code();
  return (n >= kTypeObject && n != 20 && v.u.pObject) ? static_cast<Object*>(v.u.pObject) : nullptr;
}

// --- natives ------------------------------------------------------------------------------------

namespace {

using A = const Value*;

void Undefined(Value& r) { r.SetUndefined(); }
// A null name, as a failed text conversion may leave, becomes undefined instead of a name value
// without a name.
void NameResult(Value& r, const InternedName* p) {
  if (p) r.SetName(p);
  else r.SetUndefined();
}

// Point
#define ORV_POINT(name) void name(InterpreterContext* c, const Value& self, A a, int n, Value& r)
// The bodies below share a pattern: the receiver is cast first, and a receiver of another class
// gives undefined and leaves the payload untouched. Setters and other changing calls write
// undefined in every case, so the result is set on each path. The signature is the one FrameNative
// expects, even where parameters go unused.
ORV_POINT(PointGetX) { (void)c; (void)a; (void)n; if (auto* p = CastPoint(self)) r.SetNumber(p->m_point.x); else Undefined(r); }
ORV_POINT(PointGetY) { (void)c; (void)a; (void)n; if (auto* p = CastPoint(self)) r.SetNumber(p->m_point.y); else Undefined(r); }
ORV_POINT(PointSetX) { (void)c; if (auto* p = CastPoint(self)) p->m_point.x = ArgNumber(a, n, 0); Undefined(r); }
ORV_POINT(PointSetY) { (void)c; if (auto* p = CastPoint(self)) p->m_point.y = ArgNumber(a, n, 0); Undefined(r); }
ORV_POINT(PointLengthNative) { (void)c; (void)a; (void)n; if (auto* p = CastPoint(self)) r.SetNumber(PointLength(p->m_point)); else Undefined(r); }
ORV_POINT(PointNormalizeNative) {
  (void)c;
  if (auto* p = CastPoint(self)) PointNormalize(p->m_point, ArgNumber(a, n, 0));
  Undefined(r);
}
ORV_POINT(PointOffset) {
  (void)c;
  if (auto* p = CastPoint(self)) {
    p->m_point.x += ArgNumber(a, n, 0);
    p->m_point.y += ArgNumber(a, n, 1);
  }
  Undefined(r);
}
// Add and subtract differ only in the sign: (3, 4) minus (1, 2) is 3 + -1 * 1 and 4 + -1 * 2, a
// new point (2, 2). The receiver itself is not changed.
void PointCombine(InterpreterContext* c, const Value& self, A a, int n, Value& r, float fSign) {
  auto* p = CastPoint(self);
  if (!p) return Undefined(r);
  const Value other = n > 0 ? a[0] : Value();
  const as20::Point* q = CastPoint(other);
  // An argument that is missing or is no point counts as NaN, so the call still gives a point,
  // with both coordinates NaN.
  const float x = q ? q->m_point.x : NAN, y = q ? q->m_point.y : NAN;
  r = NewPoint(c, p->m_point.x + fSign * x, p->m_point.y + fSign * y);
}
ORV_POINT(PointAdd) { PointCombine(c, self, a, n, r, 1.0f); }
ORV_POINT(PointSubtract) { PointCombine(c, self, a, n, r, -1.0f); }
ORV_POINT(PointEquals) {
  (void)c;
  auto* p = CastPoint(self);
  if (!p) return Undefined(r);
  // A wrong argument answers false, not undefined; undefined is kept for a wrong receiver. The
  // compare is exact, and as NaN equals nothing, a point with a NaN coordinate does not even equal
  // itself.
  const as20::Point* q = n > 0 ? CastPoint(a[0]) : nullptr;
  r.SetBoolean(q && q->m_point.x == p->m_point.x && q->m_point.y == p->m_point.y);
}
ORV_POINT(PointClone) {
  (void)a; (void)n;
  if (auto* p = CastPoint(self)) r = NewPoint(c, p->m_point.x, p->m_point.y);
  else Undefined(r);
}
ORV_POINT(PointToString) {
  (void)a; (void)n;
  if (auto* p = CastPoint(self)) NameResult(r, PointToName(c, p->m_point));
  else Undefined(r);
}
#undef ORV_POINT

// Rectangle
#define ORV_RECT(name) void name(InterpreterContext* c, const Value& self, A a, int n, Value& r)
// Each setter writes its one field and leaves the others. Setting x to 20 on a rectangle with x 10
// and width 5 therefore moves it: the width stays 5, and the right edge, which is worked out on
// each read, goes from 15 to 25.
#define ORV_RECT_FIELD(field, Get, Set)                                                   \
  ORV_RECT(Get) { (void)c; (void)a; (void)n; if (auto* p = CastRectangle(self)) r.SetNumber(p->m_rect.field); else Undefined(r); } \
  ORV_RECT(Set) { (void)c; if (auto* p = CastRectangle(self)) p->m_rect.field = ArgNumber(a, n, 0); Undefined(r); }
ORV_RECT_FIELD(x, RectGetX, RectSetX)
ORV_RECT_FIELD(y, RectGetY, RectSetY)
ORV_RECT_FIELD(width, RectGetWidth, RectSetWidth)
ORV_RECT_FIELD(height, RectGetHeight, RectSetHeight)
#undef ORV_RECT_FIELD
ORV_RECT(RectGetRight) { (void)c; (void)a; (void)n; if (auto* p = CastRectangle(self)) r.SetNumber(p->m_rect.x + p->m_rect.width); else Undefined(r); }
ORV_RECT(RectGetBottom) { (void)c; (void)a; (void)n; if (auto* p = CastRectangle(self)) r.SetNumber(p->m_rect.y + p->m_rect.height); else Undefined(r); }
ORV_RECT(RectTopLeft) { (void)a; (void)n; if (auto* p = CastRectangle(self)) r = NewPoint(c, p->m_rect.x, p->m_rect.y); else Undefined(r); }
ORV_RECT(RectBottomRight) {
  (void)a; (void)n;
  if (auto* p = CastRectangle(self)) r = NewPoint(c, p->m_rect.x + p->m_rect.width, p->m_rect.y + p->m_rect.height);
  else Undefined(r);
}
ORV_RECT(RectSize) { (void)a; (void)n; if (auto* p = CastRectangle(self)) r = NewPoint(c, p->m_rect.width, p->m_rect.height); else Undefined(r); }
ORV_RECT(RectInflateNative) {
  (void)c;
  if (auto* p = CastRectangle(self)) RectInflate(p->m_rect, ArgNumber(a, n, 0), ArgNumber(a, n, 1));
  Undefined(r);
}
ORV_RECT(RectInflatePoint) {
  (void)c;
  // Unlike the two-number form, which converts whatever it is given, this one changes nothing
  // unless the argument is a point.
  auto* p = CastRectangle(self);
  const as20::Point* q = n > 0 ? CastPoint(a[0]) : nullptr;
  if (p && q) RectInflate(p->m_rect, q->m_point.x, q->m_point.y);
  Undefined(r);
}
ORV_RECT(RectOffsetNative) {
  (void)c;
  if (auto* p = CastRectangle(self)) RectOffset(p->m_rect, ArgNumber(a, n, 0), ArgNumber(a, n, 1));
  Undefined(r);
}
ORV_RECT(RectOffsetPoint) {
  (void)c;
  auto* p = CastRectangle(self);
  const as20::Point* q = n > 0 ? CastPoint(a[0]) : nullptr;
  if (p && q) RectOffset(p->m_rect, q->m_point.x, q->m_point.y);
  Undefined(r);
}
// The left and top edges are inside, the right and bottom edges outside: with x 0 and width 10, 0
// is in and 10 is not. A width or height of zero or less contains nothing, and a NaN fails every
// compare.
bool Contains(const GeomRect& b, float x, float y) {
  return b.x <= x && x < b.x + b.width && b.y <= y && y < b.y + b.height;
}
ORV_RECT(RectContains) {
  (void)c;
  if (auto* p = CastRectangle(self)) r.SetBoolean(Contains(p->m_rect, ArgNumber(a, n, 0), ArgNumber(a, n, 1)));
  else Undefined(r);
}
ORV_RECT(RectContainsPoint) {
  (void)c;
  auto* p = CastRectangle(self);
  if (!p) return Undefined(r);
  const as20::Point* q = n > 0 ? CastPoint(a[0]) : nullptr;
  r.SetBoolean(q && Contains(p->m_rect, q->m_point.x, q->m_point.y));
}
ORV_RECT(RectContainsRectangle) {
  (void)c;
  auto* p = CastRectangle(self);
  if (!p) return Undefined(r);
  const as20::Rectangle* q = n > 0 ? CastRectangle(a[0]) : nullptr;
  r.SetBoolean(q && Contains(p->m_rect, q->m_rect.x, q->m_rect.y) &&
               Contains(p->m_rect, q->m_rect.x + q->m_rect.width, q->m_rect.y + q->m_rect.height));
}
ORV_RECT(RectEquals) {
  (void)c;
  auto* p = CastRectangle(self);
  if (!p) return Undefined(r);
  const as20::Rectangle* q = n > 0 ? CastRectangle(a[0]) : nullptr;
  r.SetBoolean(q && q->m_rect.x == p->m_rect.x && q->m_rect.y == p->m_rect.y && q->m_rect.width == p->m_rect.width &&
               q->m_rect.height == p->m_rect.height);
}
ORV_RECT(RectClone) {
  (void)a; (void)n;
  if (auto* p = CastRectangle(self)) r = NewRectangle(c, p->m_rect.x, p->m_rect.y, p->m_rect.width, p->m_rect.height);
  else Undefined(r);
}
ORV_RECT(RectIsEmptyNative) {
  (void)c; (void)a; (void)n;
  if (auto* p = CastRectangle(self)) r.SetBoolean(RectIsEmpty(p->m_rect));
  else Undefined(r);
}
ORV_RECT(RectSetEmpty) {
  (void)c; (void)a; (void)n;
  if (auto* p = CastRectangle(self)) p->m_rect = GeomRect{};
  Undefined(r);
}
ORV_RECT(RectIntersectsNative) {
  (void)c;
  auto* p = CastRectangle(self);
  if (!p) return Undefined(r);
  const as20::Rectangle* q = n > 0 ? CastRectangle(a[0]) : nullptr;
  r.SetBoolean(q && RectIntersects(p->m_rect, q->m_rect));
}
// The operation is a template argument because a native body has no parameter to carry it; each
// instance is a function of its own for the member table. An argument that is no rectangle gives a
// new rectangle made from a default GeomRect, and neither operand is changed.
template <GeomRect (*Combine)(const GeomRect&, const GeomRect&)>
void RectCombine(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  auto* p = CastRectangle(self);
  if (!p) return Undefined(r);
  const as20::Rectangle* q = n > 0 ? CastRectangle(a[0]) : nullptr;
  const GeomRect g = q ? Combine(p->m_rect, q->m_rect) : GeomRect{};
  r = NewRectangle(c, g.x, g.y, g.width, g.height);
}
ORV_RECT(RectToString) {
  (void)a; (void)n;
  if (auto* p = CastRectangle(self)) NameResult(r, RectToName(c, p->m_rect));
  else Undefined(r);
}
#undef ORV_RECT

// ColorTransform
#define ORV_CT(name) void name(InterpreterContext* c, const Value& self, A a, int n, Value& r)
// The first template argument picks the array, 0 for multipliers and 1 for offsets, and the second
// the channel: 0 to 3 are red, green, blue and alpha, as the member table pairs them. One getter
// and one setter thus serve eight members.
template <int kOffset, int kIndex>
void CtGet(InterpreterContext*, const Value& self, A, int, Value& r) {
  if (auto* p = CastColorTransform(self))
    r.SetNumber(kOffset ? p->m_transform.afOffset[kIndex] : p->m_transform.afMultiplier[kIndex]);
  else
    r.SetUndefined();
}
template <int kOffset, int kIndex>
void CtSet(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  if (auto* p = CastColorTransform(self))
    (kOffset ? p->m_transform.afOffset[kIndex] : p->m_transform.afMultiplier[kIndex]) = ArgNumber(a, n, 0);
  r.SetUndefined();
}
ORV_CT(CtGetRgb) { (void)c; (void)a; (void)n; if (auto* p = CastColorTransform(self)) r.SetInteger(ColorTransformRgb(p->m_transform)); else Undefined(r); }
ORV_CT(CtSetRgb) {
  (void)c;
  if (auto* p = CastColorTransform(self)) ColorTransformSetRgb(p->m_transform, ArgInteger(a, n, 0));
  Undefined(r);
}
ORV_CT(CtConcat) {
  (void)c;
  auto* p = CastColorTransform(self);
  const as20::ColorTransform* q = n > 0 ? CastColorTransform(a[0]) : nullptr;
  if (p && q) {
    GeomColorTransform& t = p->m_transform;
    for (int i = 0; i < 4; ++i) {
      // The offset must be worked out first, while the multiplier is still the old one. With
      // multiplier 0.5 and offset 10 here, and 0.5 and 20 in the argument, the offset becomes 20 *
      // 0.5 + 10 = 20 and the multiplier 0.25; in the other order the offset would come out as 15.
      // The argument's transform thus acts first and this one after it.
      t.afOffset[i] = q->m_transform.afOffset[i] * t.afMultiplier[i] + t.afOffset[i];
      t.afMultiplier[i] = t.afMultiplier[i] * q->m_transform.afMultiplier[i];
    }
  }
  Undefined(r);
}
ORV_CT(CtToString) {
  (void)a; (void)n;
  if (auto* p = CastColorTransform(self)) NameResult(r, ColorTransformToName(c, p->m_transform));
  else Undefined(r);
}
#undef ORV_CT

// Display-object wrappers
DisplayObject* DisplayOf(const Value& self) { return DisplayObjectOf(self); }
// Each use makes a getter and a setter body around two display object methods. Once the display
// object is gone, reads give undefined and writes are dropped without converting the argument.
#define ORV_DO_NUMBER(Get, Set, getter, setter)                                                    \
  void Get(InterpreterContext*, const Value& self, A, int, Value& r) {                             \
    if (DisplayObject* d = DisplayOf(self)) r.SetNumber(d->getter());                              \
    else r.SetUndefined();                                                                         \
  }                                                                                                \
  void Set(InterpreterContext*, const Value& self, A a, int n, Value& r) {                         \
    if (DisplayObject* d = DisplayOf(self)) d->setter(ArgNumber(a, n, 0));                         \
    r.SetUndefined();                                                                              \
  }
#define ORV_DO_BOOL(Get, Set, getter, setter)                                                      \
  void Get(InterpreterContext*, const Value& self, A, int, Value& r) {                             \
    if (DisplayObject* d = DisplayOf(self)) r.SetBoolean(d->getter());                             \
    else r.SetUndefined();                                                                         \
  }                                                                                                \
  void Set(InterpreterContext*, const Value& self, A a, int n, Value& r) {                         \
    if (DisplayObject* d = DisplayOf(self)) d->setter(ArgBoolean(a, n, 0));                        \
    r.SetUndefined();                                                                              \
  }
ORV_DO_NUMBER(DoGetX, DoSetX, GetX, SetX)
ORV_DO_NUMBER(DoGetY, DoSetY, GetY, SetY)
ORV_DO_NUMBER(DoGetZ, DoSetZ, GetZ, SetZ)
ORV_DO_NUMBER(DoGetXScale, DoSetXScale, GetXScale, SetXScale)
ORV_DO_NUMBER(DoGetYScale, DoSetYScale, GetYScale, SetYScale)
ORV_DO_NUMBER(DoGetRotation, DoSetRotation, GetRotation, SetRotation)
ORV_DO_NUMBER(DoGetAlpha, DoSetAlpha, GetAlpha, SetAlpha)
ORV_DO_NUMBER(DoGetWidth, DoSetWidth, GetWidth, SetWidth)
ORV_DO_NUMBER(DoGetHeight, DoSetHeight, GetHeight, SetHeight)
ORV_DO_BOOL(DoGetVisible, DoSetVisible, GetVisible, SetVisible)
ORV_DO_BOOL(DoGetEnabled, DoSetEnabled, GetEnabled, SetEnabled)
#undef ORV_DO_NUMBER
#undef ORV_DO_BOOL
void DoGetXMouse(InterpreterContext*, const Value& self, A, int, Value& r) {
  if (DisplayObject* d = DisplayOf(self)) r.SetNumber(d->GetXMouse());
  else r.SetUndefined();
}
void DoGetYMouse(InterpreterContext*, const Value& self, A, int, Value& r) {
  if (DisplayObject* d = DisplayOf(self)) r.SetNumber(d->GetYMouse());
  else r.SetUndefined();
}
void DoGetDepth(InterpreterContext*, const Value& self, A, int, Value& r) {
  if (DisplayObject* d = DisplayOf(self)) r.SetInteger(d->m_nDepth);
  else r.SetUndefined();
}
void DoGetName(InterpreterContext* c, const Value& self, A, int, Value& r) {
  DisplayObject* d = DisplayOf(self);
  if (!d) return r.SetUndefined();
  // An object without a name reads as the empty name here; the numbered name that TargetPath makes
  // up is not shown.
  NameResult(r, d->GetInstanceName() ? d->GetInstanceName() : c->Names().Intern("", 0));
}
void DoSetName(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  DisplayObject* d = DisplayOf(self);
  const InternedName* pName = d ? ArgName(c, a, n, 0) : nullptr;
  if (!pName) return;
  // A child held in a display list is renamed with that list passed along; a root, or a child
  // whose parent has no list, just has its field set.
  if (DisplayList* pList = d->m_pParent ? ChildListOf(d->m_pParent) : nullptr) d->SetInstanceName(pList, pName);
  else d->m_pInstanceName = pName;
}
void DoGetBlendMode(InterpreterContext* c, const Value& self, A, int, Value& r) {
  DisplayObject* d = DisplayOf(self);
  if (!d) return r.SetUndefined();
  // An index past the names (the setter stores any integer) reads the empty name.
  NameResult(r, c->Names().Intern(d->GetBlendModeName()));
}
void DoSetBlendMode(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  DisplayObject* d = DisplayOf(self);
  if (!d) return;
  const Value& v = Arg(a, n, 0);
  if (v.IsNumeric() || v.Code() == kTypeNumberObject) {
    // Only the low 16 bits are kept: 65537 is stored as 1 and -1 as 65535. The cast through
    // uint32_t makes the narrowing of negative numbers well defined.
    d->m_nBlendMode = uint16_t(uint32_t(ToInteger(v)));
    return;
  }
  String* s = ToString(c, v);
  if (!s) return;
  // The whole text must match: a text with a zero byte inside matches no name.
  if (std::strlen(s->Text()) == s->Length()) d->SetBlendModeByName(s->Text());
  // The text came with a reference for this function, which is given back whether or not it named
  // a mode.
  Release(s);
}
void DoGetParent(InterpreterContext* c, const Value& self, A, int, Value& r) {
  DisplayObject* d = DisplayOf(self);
  if (!d) return r.SetUndefined();
  // Null tells a script that the object has no parent, while undefined means that there is no
  // display object behind the receiver.
  if (!d->m_pParent) return r.SetNull();
  r = GetScriptObject(c, d->m_pParent);
}
void DoGetRoot(InterpreterContext* c, const Value& self, A, int, Value& r) {
  DisplayObject* d = DisplayOf(self);
  if (!d) return r.SetUndefined();
  r = GetScriptObject(c, d->GetRoot());
}
// Serves as getter and setter for members that are known by name but have no effect: reads give
// undefined and written values are dropped.
void DoInert(InterpreterContext*, const Value&, A, int, Value& r) { r.SetUndefined(); }

// Object
Object* SelfObject(const Value& self) {
  const intptr_t n = self.Code();
  // The same test as in ArgObject, so the members below work on any object kind, functions and
  // display wrappers included.
  return (n >= kTypeObject && n != 20 && self.u.pObject) ? static_cast<Object*>(self.u.pObject) : nullptr;
}
void ObjGetConstructor(InterpreterContext*, const Value& self, A, int, Value& r) {
  Object* o = SelfObject(self);
  // An object without a constructor and a receiver that is no object both read as null, not
  // undefined; the prototype getter below does the same.
  r = (o && o->Constructor()) ? ValueFromObject(o->Constructor()) : Value();
}
void ObjSetConstructor(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  if (Object* o = SelfObject(self)) o->SetConstructor(ArgObject(a, n, 0));
  r.SetUndefined();
}
void ObjGetProto(InterpreterContext*, const Value& self, A, int, Value& r) {
  Object* o = SelfObject(self);
  r = (o && o->Proto()) ? ValueFromObject(o->Proto()) : Value();
}
void ObjSetProto(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  Object* o = SelfObject(self);
  // A prototype chain that would run back into the object is refused.
  Object* p = ArgObject(a, n, 0);
  // After a is given b as its prototype, giving b the prototype a is dropped without notice, since
  // b is already in the chain of a and a look-up along the loop would not end. A null argument
  // passes the test and removes the prototype.
  if (o && !o->IsCleared() && !(p && (p == o || IsInPrototypeChain(p, o)))) o->SetProto(p);
  r.SetUndefined();
}
void ObjHasOwnProperty(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  Object* o = SelfObject(self);
  if (!o) return r.SetUndefined();
  r.SetBoolean(o->FindOwn(ArgName(c, a, n, 0)) != nullptr);
}

// The columns are name, getter, setter and method. A row has either a method or a getter, with or
// without a setter; InstallMembers relies on this when it picks the kind of member.
const NativeMember kPointMembers[] = {
    {"x", FrameNative<PointGetX>, FrameNative<PointSetX>, nullptr},
    {"y", FrameNative<PointGetY>, FrameNative<PointSetY>, nullptr},
    {"length", FrameNative<PointLengthNative>, nullptr, nullptr},
    {"add", nullptr, nullptr, FrameNative<PointAdd>},
    {"subtract", nullptr, nullptr, FrameNative<PointSubtract>},
    {"equals", nullptr, nullptr, FrameNative<PointEquals>},
    {"clone", nullptr, nullptr, FrameNative<PointClone>},
    {"normalize", nullptr, nullptr, FrameNative<PointNormalizeNative>},
    {"offset", nullptr, nullptr, FrameNative<PointOffset>},
    {"toString", nullptr, nullptr, FrameNative<PointToString>},
};
// The edges and corners are worked out from the four stored fields and have no setter. "left" and
// "top" share the getters of "x" and "y".
const NativeMember kRectangleMembers[] = {
    {"x", FrameNative<RectGetX>, FrameNative<RectSetX>, nullptr},
    {"y", FrameNative<RectGetY>, FrameNative<RectSetY>, nullptr},
    {"width", FrameNative<RectGetWidth>, FrameNative<RectSetWidth>, nullptr},
    {"height", FrameNative<RectGetHeight>, FrameNative<RectSetHeight>, nullptr},
    {"left", FrameNative<RectGetX>, nullptr, nullptr},
    {"top", FrameNative<RectGetY>, nullptr, nullptr},
    {"right", FrameNative<RectGetRight>, nullptr, nullptr},
    {"bottom", FrameNative<RectGetBottom>, nullptr, nullptr},
    {"topLeft", FrameNative<RectTopLeft>, nullptr, nullptr},
    {"bottomRight", FrameNative<RectBottomRight>, nullptr, nullptr},
    {"size", FrameNative<RectSize>, nullptr, nullptr},
    {"clone", nullptr, nullptr, FrameNative<RectClone>},
    {"contains", nullptr, nullptr, FrameNative<RectContains>},
    {"containsPoint", nullptr, nullptr, FrameNative<RectContainsPoint>},
    {"containsRectangle", nullptr, nullptr, FrameNative<RectContainsRectangle>},
    {"equals", nullptr, nullptr, FrameNative<RectEquals>},
    {"inflate", nullptr, nullptr, FrameNative<RectInflateNative>},
    {"inflatePoint", nullptr, nullptr, FrameNative<RectInflatePoint>},
    {"offset", nullptr, nullptr, FrameNative<RectOffsetNative>},
    {"offsetPoint", nullptr, nullptr, FrameNative<RectOffsetPoint>},
    {"intercetion", nullptr, nullptr, FrameNative<RectCombine<RectIntersection>>},
    {"intersects", nullptr, nullptr, FrameNative<RectIntersectsNative>},
    {"isEmpty", nullptr, nullptr, FrameNative<RectIsEmptyNative>},
    {"setEmpty", nullptr, nullptr, FrameNative<RectSetEmpty>},
    {"toString", nullptr, nullptr, FrameNative<RectToString>},
    {"union", nullptr, nullptr, FrameNative<RectCombine<RectUnion>>},
};
const NativeMember kColorTransformMembers[] = {
    {"redMultiplier", FrameNative<CtGet<0, 0>>, FrameNative<CtSet<0, 0>>, nullptr},
    {"greenMultiplier", FrameNative<CtGet<0, 1>>, FrameNative<CtSet<0, 1>>, nullptr},
    {"blueMultiplier", FrameNative<CtGet<0, 2>>, FrameNative<CtSet<0, 2>>, nullptr},
    {"alphaMultiplier", FrameNative<CtGet<0, 3>>, FrameNative<CtSet<0, 3>>, nullptr},
    {"redOffset", FrameNative<CtGet<1, 0>>, FrameNative<CtSet<1, 0>>, nullptr},
    {"greenOffset", FrameNative<CtGet<1, 1>>, FrameNative<CtSet<1, 1>>, nullptr},
    {"blueOffset", FrameNative<CtGet<1, 2>>, FrameNative<CtSet<1, 2>>, nullptr},
    {"alphaOffset", FrameNative<CtGet<1, 3>>, FrameNative<CtSet<1, 3>>, nullptr},
    {"rgb", FrameNative<CtGetRgb>, FrameNative<CtSetRgb>, nullptr},
    {"concat", nullptr, nullptr, FrameNative<CtConcat>},
    {"toString", nullptr, nullptr, FrameNative<CtToString>},
};
// The bodies find their object through DisplayObjectOf, which accepts movie clips, text fields and
// buttons, so one table can serve the three kinds.
const NativeMember kDisplayWrapperMembers[] = {
    {"getDepth", nullptr, nullptr, FrameNative<DoGetDepth>},
    {"enabled", FrameNative<DoGetEnabled>, FrameNative<DoSetEnabled>, nullptr},
    {"_visible", FrameNative<DoGetVisible>, FrameNative<DoSetVisible>, nullptr},
    {"_x", FrameNative<DoGetX>, FrameNative<DoSetX>, nullptr},
    {"_y", FrameNative<DoGetY>, FrameNative<DoSetY>, nullptr},
    {"_z", FrameNative<DoGetZ>, FrameNative<DoSetZ>, nullptr},
    {"_xscale", FrameNative<DoGetXScale>, FrameNative<DoSetXScale>, nullptr},
    {"_yscale", FrameNative<DoGetYScale>, FrameNative<DoSetYScale>, nullptr},
    {"_rotation", FrameNative<DoGetRotation>, FrameNative<DoSetRotation>, nullptr},
    {"_alpha", FrameNative<DoGetAlpha>, FrameNative<DoSetAlpha>, nullptr},
    {"_width", FrameNative<DoGetWidth>, FrameNative<DoSetWidth>, nullptr},
    {"_height", FrameNative<DoGetHeight>, FrameNative<DoSetHeight>, nullptr},
    {"_name", FrameNative<DoGetName>, FrameNative<DoSetName>, nullptr},
    {"blendMode", FrameNative<DoGetBlendMode>, FrameNative<DoSetBlendMode>, nullptr},
    {"_xmouse", FrameNative<DoGetXMouse>, nullptr, nullptr},
    {"_ymouse", FrameNative<DoGetYMouse>, nullptr, nullptr},
    {"_parent", FrameNative<DoGetParent>, nullptr, nullptr},
    {"_root", FrameNative<DoGetRoot>, nullptr, nullptr},
    {"_target", FrameNative<DoInert>, FrameNative<DoInert>, nullptr},
    {"_framesloaded", FrameNative<DoInert>, FrameNative<DoInert>, nullptr},
    {"_droptarget", FrameNative<DoInert>, FrameNative<DoInert>, nullptr},
    {"_url", FrameNative<DoInert>, FrameNative<DoInert>, nullptr},
    {"_highquality", FrameNative<DoInert>, FrameNative<DoInert>, nullptr},
    {"_focusrect", FrameNative<DoInert>, FrameNative<DoInert>, nullptr},
    {"_soundbuftime", FrameNative<DoInert>, FrameNative<DoInert>, nullptr},
    {"_quality", FrameNative<DoInert>, FrameNative<DoInert>, nullptr},
};
const NativeMember kObjectMembers[] = {
    {"constructor", FrameNative<ObjGetConstructor>, FrameNative<ObjSetConstructor>, nullptr},
    {"__proto__", FrameNative<ObjGetProto>, FrameNative<ObjSetProto>, nullptr},
    {"hasOwnProperty", nullptr, nullptr, FrameNative<ObjHasOwnProperty>},
    {"isPropertyEnumerable", nullptr, nullptr, FrameNative<ObjHasOwnProperty>},
};


}  // namespace

// The tables are private to this unit; these functions hand out the first row and the row count,
// in the form InstallMembers takes.
const NativeMember* PointMembers(size_t* pCount) { return TableOf(kPointMembers, pCount); }
const NativeMember* RectangleMembers(size_t* pCount) { return TableOf(kRectangleMembers, pCount); }
const NativeMember* ColorTransformMembers(size_t* pCount) { return TableOf(kColorTransformMembers, pCount); }
const NativeMember* DisplayWrapperMembers(size_t* pCount) { return TableOf(kDisplayWrapperMembers, pCount); }
const NativeMember* ObjectMembers(size_t* pCount) { return TableOf(kObjectMembers, pCount); }

void InstallMembers(InterpreterContext*, Object* pPrototype, const NativeMember* pMembers, size_t nCount) {
  // A null prototype is accepted and nothing is installed.
  if (!pPrototype) return;
  for (size_t i = 0; i < nCount; ++i) {
    const NativeMember& m = pMembers[i];
    // The order of the tests decides the kind: a method wins over accessors, a setter makes a
    // readable and writable property, and what is left has only a getter. A row with neither
    // method nor setter must therefore carry a getter.
    if (m.pfnMethod) InstallMethod(pPrototype, m.pName, m.pfnMethod);
    else if (m.pfnSet) InstallProperty(pPrototype, m.pName, m.pfnGet, m.pfnSet);
    else InstallGetter(pPrototype, m.pName, m.pfnGet);
  }
}

}  // namespace vexil
