// Script wrapper objects of display objects, boxed primitives and the geometry classes, with the
// class tests, casts and argument accessors that natives are built from.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vexil/Geometry.h"
#include "vexil/Object.h"

namespace vexil {

class DisplayObject;
class Sprite;

// The base of the wrappers of display objects: a plain pointer, forgotten when the display
// object clears its script object.
class DisplayObjectWrapper : public Object {
public:
  DisplayObjectWrapper(const ObjectCreateInfo& info, DisplayObject* pDisplay) : Object(info), m_pDisplay(pDisplay) {}
  void ClearReferences() override;
  DisplayObject* Display() const { return m_pDisplay; }

private:
  DisplayObject* m_pDisplay;
};

// Falls back to the clip's children by instance name.
class MovieClip : public DisplayObjectWrapper {
public:
  using DisplayObjectWrapper::DisplayObjectWrapper;
  Value GetMember(const InternedName* pName, bool* pFound) override;
  Sprite* GetSprite() const;
};
class TextObject : public DisplayObjectWrapper {
public:
  using DisplayObjectWrapper::DisplayObjectWrapper;
};
class ButtonObject : public DisplayObjectWrapper {
public:
  using DisplayObjectWrapper::DisplayObjectWrapper;
};

class BooleanObject : public Object {
public:
  BooleanObject(const ObjectCreateInfo& info, bool b) : Object(info), m_bValue(b) {}
  bool m_bValue;
};
class NumberObject : public Object {
public:
  explicit NumberObject(const ObjectCreateInfo& info) : Object(info), m_fValue(0.0f) {}
  NumberObject(const ObjectCreateInfo& info, int32_t n) : Object(info), m_fValue(float(n)) {}
  NumberObject(const ObjectCreateInfo& info, float f) : Object(info), m_fValue(f) {}
  float m_fValue;
};
class StringObject : public Object {
public:
  StringObject(const ObjectCreateInfo& info, String* pString);
  ~StringObject() override;
  void ClearReferences() override;
  void VisitReferences(RefVisitor& v) override;
  String* GetString() const { return m_pString; }

private:
  String* m_pString;  // strong
};

namespace as20 {
class Point : public Object {
public:
  explicit Point(const ObjectCreateInfo& info) : Object(info) {}
  Point(const ObjectCreateInfo& info, float x, float y) : Object(info), m_point{x, y} {}
  GeomPoint m_point;
};
class Rectangle : public Object {
public:
  explicit Rectangle(const ObjectCreateInfo& info) : Object(info) {}
  Rectangle(const ObjectCreateInfo& info, float x, float y, float w, float h) : Object(info), m_rect{x, y, w, h} {}
  GeomRect m_rect;
};
class ColorTransform : public Object {
public:
  ColorTransform(const ObjectCreateInfo& info, const GeomColorTransform& t) : Object(info), m_transform(t) {}
  GeomColorTransform m_transform;
};
class Matrix : public Object {
public:
  Matrix(const ObjectCreateInfo& info, const GeomMatrix& m) : Object(info), m_matrix(m) {}
  GeomMatrix m_matrix;
};
// A live view of one clip: every read goes to the clip's display object at that moment.
class Transform : public Object {
public:
  Transform(const ObjectCreateInfo& info, MovieClip* pTarget);
  ~Transform() override;
  void ClearReferences() override;
  void VisitReferences(RefVisitor& v) override;
  MovieClip* Target() const { return m_pTarget; }
  // The display object of the target clip, or null.
  DisplayObject* Display() const;

private:
  MovieClip* m_pTarget;  // strong: the clip's script object, or null
};
}  // namespace as20

// A class type table: the Object table's operations with the next class code and the Object
// table as its base.
struct ClassTable {
  // A class of the next free code, or of its fixed one (the built-in classes).
  ClassTable();
  explicit ClassTable(intptr_t nCode);
  ValueType table;
};
// A new object of a class with the prototype the context holds for its code, as a value (null
// when memory ran out).
template <class T, class... A>
Value MakeClassValue(InterpreterContext* pContext, const ValueType* pType, A&&... args) {
  Value v;
  T* p = NewHeapObject<T>(pContext, ObjectCreateInfo{pContext, pType}, static_cast<A&&>(args)...);
  if (!p) return v;
  AttachPrototype(pContext, p, pType->nCode);
  v.AdoptObject(pType, p);
  return v;
}

// The class type tables (codes from the shared counter, base the Object table).
const ValueType* PointType();
const ValueType* RectangleType();
const ValueType* ColorTransformType();
const ValueType* MatrixType();
const ValueType* TransformType();

// True when the value's table, or one reached through its base links, is the table.
bool IsOfType(const Value& v, const ValueType* pType);
// The object of the value when it passes the class test, else null.
as20::Point* CastPoint(const Value& v);
as20::Rectangle* CastRectangle(const Value& v);
as20::ColorTransform* CastColorTransform(const Value& v);
as20::Matrix* CastMatrix(const Value& v);
as20::Transform* CastTransform(const Value& v);
DisplayObjectWrapper* CastDisplayWrapper(const Value& v);  // movie clip, text field, button
// The prototype the context holds for the table's code (retained), or null.
Object* ClassPrototype(InterpreterContext* pContext, const ValueType* pType);

// New objects of the classes, with the prototype the context holds for them (null when memory
// ran out); answered as values.
Value NewPoint(InterpreterContext* pContext, float x, float y);
Value NewRectangle(InterpreterContext* pContext, float x, float y, float w, float h);
Value NewColorTransform(InterpreterContext* pContext, const GeomColorTransform& t);
Value NewMatrix(InterpreterContext* pContext, const GeomMatrix& m);
// The target is a clip's script object (or null).
Value NewTransform(InterpreterContext* pContext, MovieClip* pTarget);
// The clip script object of a value, or null.
MovieClip* CastMovieClip(const Value& v);
// The button script object of a value (its type chain reaches the Button type), or null.
ButtonObject* CastToButton(const Value& v);
// Wrappers of a sprite, a button and a dynamic text, with their class prototypes; null values when
// memory ran out. GetScriptObject makes them once per display object.
Value NewMovieClipObject(InterpreterContext* pContext, DisplayObject* pSprite);
Value NewButtonObject(InterpreterContext* pContext, DisplayObject* pButton);
Value NewTextObject(InterpreterContext* pContext, DisplayObject* pText);
Value NewBooleanObject(InterpreterContext* pContext, bool b);
Value NewNumberObject(InterpreterContext* pContext, float f);
Value NewStringObject(InterpreterContext* pContext, String* pString);

// The atom of a display object's target path: "_level0" for the root, then the instance names
// (or "mc_%08x" of the object) joined with "."; the empty atom without an object.
const InternedName* TargetPath(InterpreterContext* pContext, DisplayObject* pDisplay);

// The wrapper of a display object, made on first request and kept as its script object.
Value GetScriptObject(InterpreterContext* pContext, DisplayObject* pDisplay);
// The display object behind a movie-clip, text-field or button value; null for other values.
DisplayObject* DisplayObjectOf(const Value& v);

// Arguments of a native: a missing one converts as undefined (false, 0, NaN, "undefined").
bool ArgBoolean(const Value* pArgs, int nArgs, int i);
int32_t ArgInteger(const Value* pArgs, int nArgs, int i);
float ArgNumber(const Value* pArgs, int nArgs, int i);
const InternedName* ArgName(InterpreterContext* pContext, const Value* pArgs, int nArgs, int i);
Object* ArgObject(const Value* pArgs, int nArgs, int i);

// A member native of a built-in class: a getter and setter pair, or a method.
struct NativeMember {
  const char* pName;
  NativeCallback pfnGet;
  NativeCallback pfnSet;
  NativeCallback pfnMethod;
};
// A member table's first entry, its count through the pointer.
template <size_t N>
const NativeMember* TableOf(const NativeMember (&a)[N], size_t* pCount) {
  if (pCount) *pCount = N;
  return a;
}
// The members whose natives live here, by class; the count through the pointer.
const NativeMember* PointMembers(size_t* pCount);
const NativeMember* RectangleMembers(size_t* pCount);
const NativeMember* ColorTransformMembers(size_t* pCount);
const NativeMember* MatrixMembers(size_t* pCount);
const NativeMember* TransformMembers(size_t* pCount);
// The clip members after the shared display properties (frames, clips, depths, hits, the
// transform view, the handler properties), the button handlers and the text-field members.
const NativeMember* MovieClipMembers(size_t* pCount);
const NativeMember* ButtonMembers(size_t* pCount);
const NativeMember* TextFieldMembers(size_t* pCount);
// Point's class-level members (distance, interpolate, polar).
const NativeMember* PointClassMembers(size_t* pCount);
const NativeMember* DisplayWrapperMembers(size_t* pCount);
const NativeMember* ObjectMembers(size_t* pCount);
// What new runs for a geometry class (arguments present are converted, missing ones are 0);
// null for other tables.
NativeCallback GeometryConstructor(const ValueType* pType);
// Defines the members on a prototype: accessors for getter pairs, native values for methods.
void InstallMembers(InterpreterContext* pContext, Object* pPrototype, const NativeMember* pMembers, size_t nCount);
// The prototypes of the display classes: the shared display properties, then each class's own.
void RegisterDisplayProperties(InterpreterContext* pContext, Object* pPrototype);
void RegisterMovieClipMembers(InterpreterContext* pContext, Object* pPrototype);
void RegisterButtonMembers(InterpreterContext* pContext, Object* pPrototype);
void RegisterTextFieldMembers(InterpreterContext* pContext, Object* pPrototype);
// The Array prototype: the length accessor, the element methods and the sorts.
const NativeMember* ArrayMembers(size_t* pCount);
void RegisterArrayMembers(InterpreterContext* pContext, Object* pPrototype);
// The String members on the three text forms' prototypes (String object, atom, string), and the
// class-level fromCharCode.
void RegisterStringObjectMembers(InterpreterContext* pContext, Object* pPrototype);
void RegisterAtomMembers(InterpreterContext* pContext, Object* pPrototype);
void RegisterStringMembers(InterpreterContext* pContext, Object* pPrototype);
void RegisterStringClassMembers(InterpreterContext* pContext, Object* pClass);

}  // namespace vexil
