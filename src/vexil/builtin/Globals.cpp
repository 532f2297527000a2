/*
 * Builds the global object of a script context and the built-in classes on it, and tears them down
 * again. InitGlobals fixes the type codes, makes the root tables, then turns ClassSpec rows into
 * classes through InstallClass, BuildClass and MakePrototype, with Object and Function first
 * because later steps link to their prototypes. The native routines above it are what those
 * classes run: each takes the receiver, the arguments and their count and writes its answer to r.
 * ResetContext drops what the context holds so that it can be initialised again.
 */
#include "vexil/builtin/Globals.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "vexil/Interpreter.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/Date.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/Key.h"
#include "vexil/builtin/Mouse.h"
#include "vexil/builtin/MovieClipLoader.h"
#include "vexil/builtin/SoundColor.h"

namespace vexil {
namespace {

using A = const Value*;

// The pointer is borrowed from the value: no reference is taken, so it must not be released or
// kept longer than v.
Object* AsObject(const Value& v) {
  const intptr_t n = v.Code();
  return (n >= kTypeObject && n != 20 && v.u.pObject) ? static_cast<Object*>(v.u.pObject) : nullptr;
}
// Takes over the reference the caller got on creation, so the caller does not release it. Borrowed
// pointers, such as those from Prototype, go through ValueFromObject instead. A null gives a
// default value.
Value Adopt(Object* p) {
  Value v;
  if (p) v.AdoptObject(p->Type(), p);
  return v;
}
// A missing argument reads as undefined, so callers need no count test of their own. The answer is
// a reference into the argument array and lasts no longer than that.
const Value& Arg(A a, int n, int i) { return (a && i >= 0 && i < n) ? a[i] : UndefinedValue(); }


// --- Object ------------------------------------------------------------------------------------

void ObjToString(InterpreterContext* c, const Value&, A, int, Value& r) {
  r.SetName(c->Names().Intern("[object Object]"));
}

// A name without a second argument is stored with undefined. Nothing is stored when the receiver
// is no object or the name or registry cannot be had.
void ObjRegisterClass(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  if (!AsObject(self) || n < 1) return;
  const InternedName* pName = ToAtom(c, a[0]);
  Object* pRegistry = ClassRegistry(c);
  if (pName && pRegistry) SetPlainMember(pRegistry, pName, Arg(a, n, 1));
}

// The type code is a template argument because a native callback has no place for one; each code
// gets its own getter. The prototype is looked up at the time of the read.
template <int Code>
void PrototypeEntry(InterpreterContext* c, const Value&, A, int, Value& r) {
  Object* p = c->Prototype(Code);
  if (p) r = ValueFromObject(p);
  else r.SetNull();
}

// Object(v) and new Object(v): the value as an object.
void ObjectConstruct(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  r = ValueToObject(c, Arg(a, n, 0));
}

// --- Function ----------------------------------------------------------------------------------

// Arguments a call through apply may spread out.
constexpr uint32_t kMaxApplyArguments = 1u << 16;

void FnApply(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  // The receiver is copied because script run by the call may drop the place it came from while it
  // is still needed.
  const Value fn = self;
  const Value callThis = ValueToObject(c, Arg(a, n, 0));
  const Value& list = Arg(a, n, 1);
  r.SetUndefined();
  // A second argument that is not an array is ignored, and the function is then called with no
  // arguments.
  if (list.Code() == kTypeArray && list.u.pObject) {
    auto* pArray = static_cast<Array*>(list.u.pObject);
    // Keeps the array alive while its elements are being copied and the callee runs.
    const Value hold = list;
    uint32_t nCount = pArray->Length();
    // A list of 70000 elements passes on its first 65536.
    if (nCount > kMaxApplyArguments) nCount = kMaxApplyArguments;
    // The callee may change the array: it gets copies.
    Value* pCopy = nCount ? static_cast<Value*>(::operator new(sizeof(Value) * nCount, std::nothrow)) : nullptr;
    // Out of memory: the function is not called and the answer stays undefined. An empty array has
    // no buffer either but still makes the call.
    if (nCount && !pCopy) return;
    // The buffer is raw memory, so each element is built in place and destroyed by hand after the
    // call; operator delete alone would leave the references they hold.
    for (uint32_t i = 0; i < nCount; ++i) new (&pCopy[i]) Value(pArray->Elements()[i]);
    CallValue(c, fn, callThis, pCopy, int(nCount), r);
    for (uint32_t i = 0; i < nCount; ++i) pCopy[i].~Value();
    ::operator delete(pCopy);
    return;
  }
  CallValue(c, fn, callThis, nullptr, 0, r);
}

void FnCall(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  const Value fn = self;
  const Value callThis = ValueToObject(c, Arg(a, n, 0));
  r.SetUndefined();
  // The first argument is the receiver and the rest move down by one: call(o, 1, 2) has n = 3 and
  // passes two arguments starting at a + 1.
  CallValue(c, fn, callThis, n > 1 ? a + 1 : nullptr, n > 1 ? n - 1 : 0, r);
}

// Function(...) and new Function(...): a bare object.
void FunctionConstruct(InterpreterContext* c, const Value&, A, int, Value& r) { r = Adopt(NewBareObject(c)); }

// --- Boolean, Number, String, Array ------------------------------------------------------------

// Boolean(v): its truth; Boolean(): undefined. new Boolean(v): a wrapper (of false without v).
void BooleanCall(InterpreterContext*, const Value&, A a, int n, Value& r) {
  if (n > 0) r.SetBoolean(ToBoolean(a[0]));
  else r.SetUndefined();
}
void BooleanNew(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  // The count is tested first, so a[0] is not read when there are no arguments.
  r = NewBooleanObject(c, n > 0 && ToBoolean(a[0]));
}
void BooleanObjectToString(InterpreterContext* c, const Value& self, A, int, Value& r) {
  // Script can put this method on any object, so the type is checked before the cast; a foreign
  // receiver gives undefined.
  if (!IsOfType(self, TypeTable(kTypeBooleanObject))) return r.SetUndefined();
  const bool b = static_cast<BooleanObject*>(self.u.pObject)->m_bValue;
  if (String* s = NewString(c, b ? "true" : "false")) r.AdoptObject(TypeTable(kTypeString), s);
  else r.SetUndefined();
}
void BooleanObjectValueOf(InterpreterContext*, const Value& self, A, int, Value& r) {
  if (!IsOfType(self, TypeTable(kTypeBooleanObject))) return r.SetUndefined();
  r.SetBoolean(static_cast<BooleanObject*>(self.u.pObject)->m_bValue);
}
void BooleanToString(InterpreterContext* c, const Value& self, A, int, Value& r) {
  if (String* s = ToString(c, self)) r.AdoptObject(TypeTable(kTypeString), s);
  else r.SetUndefined();
}
void BooleanValueOf(InterpreterContext*, const Value& self, A, int, Value& r) { r.SetBoolean(self.u.pObject != nullptr); }

// Number(v): the number reading of v; Number(): 0. new Number(v): a wrapper (of 0 without v).
void NumberCall(InterpreterContext*, const Value&, A a, int n, Value& r) {
  // The answer keeps the kind ValueToNumber gives, while NumberNew below narrows to a float for
  // its wrapper.
  if (n > 0) r = ValueToNumber(a[0]);
  else r.SetInteger(0);
}
void NumberNew(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  r = NewNumberObject(c, n > 0 ? float(ToNumber(a[0])) : 0.0f);
}
// The float written in the radix of the first argument: decimal text for 10 and for radixes
// outside 2 to 36, else the integer part in that radix.
void NumberText(InterpreterContext* c, float f, A a, int n, Value& r) {
  const int32_t nRadix = n > 0 ? ToInteger(a[0]) : 10;
  String* s = nullptr;
  // Radix 10 goes through the general text conversion and so keeps the fraction; the other branch
  // truncates, so 3.9 in radix 2 gives 11.
  if (nRadix == 10 || nRadix < 2 || nRadix > 36) {
    Value v;
    v.SetNumber(f);
    s = ToString(c, v);
  } else {
    const int32_t i = TruncateToInt(f);
    // The magnitude is taken in unsigned arithmetic because the most negative 32-bit integer has
    // no positive counterpart in a signed one.
    uint32_t m = i < 0 ? 0u - uint32_t(i) : uint32_t(i);
    // The longest text is 32 binary digits, a sign and the terminator, 34 bytes, so 40 are enough.
    char ac[40];
    int at = int(sizeof ac);
    ac[--at] = 0;
    // Digits are written from the end of the buffer backwards: 255 in radix 16 gives f, then f,
    // and -10 in radix 2 gives 1010 with the sign put in front. Testing after the first digit
    // makes zero come out as 0.
    do {
      const uint32_t d = m % uint32_t(nRadix);
      ac[--at] = char(d < 10 ? '0' + d : 'a' + d - 10);
      m /= uint32_t(nRadix);
    } while (m && at > 2);
    if (i < 0) ac[--at] = '-';
    s = NewString(c, ac + at);
  }
  if (s) r.AdoptObject(TypeTable(kTypeString), s);
  else r.SetUndefined();
}
void NumberObjectToString(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  if (!IsOfType(self, TypeTable(kTypeNumberObject))) return r.SetUndefined();
  NumberText(c, static_cast<NumberObject*>(self.u.pObject)->m_fValue, a, n, r);
}
void NumberObjectValueOf(InterpreterContext*, const Value& self, A, int, Value& r) {
  if (!IsOfType(self, TypeTable(kTypeNumberObject))) return r.SetUndefined();
  r.SetNumber(static_cast<NumberObject*>(self.u.pObject)->m_fValue);
}
void NumberToString(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  // The primitive has no wrapper to check, so the receiver is converted to a number, whatever it
  // is.
  NumberText(c, float(ToNumber(self)), a, n, r);
}
void NumberValueOf(InterpreterContext*, const Value& self, A, int, Value& r) { r.SetNumber(float(ToNumber(self))); }

void StringCall(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  // A plain call answers an atom; with new, StringNew below answers a wrapper object. No argument
  // gives the empty text in both.
  const InternedName* p = n > 0 ? ToAtom(c, a[0]) : c->Names().Intern("", 0);
  if (p) r.SetName(p);
  else r.SetUndefined();
}
void StringNew(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  String* s = n > 0 ? ToString(c, a[0]) : MakeEmptyString(c);
  if (!s) return r.SetUndefined();
  r = NewStringObject(c, s);
  // Drops the reference this routine got when it made the text; the wrapper is left with its own.
  Release(s);
}
void ArrayConstruct(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  // One number (integer, float or Number object) is a length: negative ones are kept as the
  // length of an empty array, ones past the cap make no array (undefined).
  const bool bLength = n == 1 && (a[0].IsNumeric() || a[0].Code() == kTypeNumberObject);
  const int32_t nLength = bLength ? ToInteger(a[0]) : 0;
  Array* p = NewArray(c, nLength > 0 ? nLength : 0);
  if (!p) return r.SetUndefined();
  // The result takes over the array before it is filled; p stays usable below because r now owns
  // it.
  r = Adopt(p);
  // The elements of a length are null, as those of every growth (the array's element rule).
  if (bLength) {
    p->SetNegativeLength(nLength);
  } else {
    for (int i = 0; i < n; ++i) ArraySetElement(p, i, a[i]);
  }
}

// The classes without a call routine of their own leave undefined.
void NoCall(InterpreterContext*, const Value&, A, int, Value& r) { r.SetUndefined(); }
// new MovieClip(): a plain object, so it keeps the Object prototype only.
void PlainObjectNew(InterpreterContext* c, const Value&, A, int, Value& r) { r = Adopt(NewObject(c)); }

// --- the global object -------------------------------------------------------------------------

void VersionGetter(InterpreterContext* c, const Value&, A, int, Value& r) {
  if (const InternedName* p = VersionString(c)) r.SetName(p);
  else r.SetUndefined();
}

// --- builders ----------------------------------------------------------------------------------

using MemberRoutine = void (*)(InterpreterContext* c, Object* pPrototype);

// A plain object of the context filled by the routine, stored in the prototype table (which
// holds the one reference; the answer is borrowed).
Object* MakePrototype(InterpreterContext* c, int nCode, MemberRoutine pfnFill) {
  Object* p = NewObject(c);
  if (!p) return nullptr;
  if (pfnFill) pfnFill(c, p);
  // The prototype is complete before the table gets it. After the Release the table's reference is
  // what keeps the object alive, so the answer is read back from there.
  c->SetPrototype(nCode, p);
  Release(p);
  return c->Prototype(nCode);
}

struct ClassSpec {
  const char* pName;
  // The type code whose prototype slot the class fills; values of that type find their members
  // there.
  int nCode;
  // Fills the prototype, which instances share.
  MemberRoutine pfnPrototype;
  // Adds members to the class object itself, such as Number.MAX_VALUE; null for none.
  MemberRoutine pfnClassMembers;
  // What a call without new runs.
  NativeCallback pfnCall;
  NativeCallback pfnConstruct;  // what new runs; null: the default instance
};

// The class object over a new prototype; answered with one reference (null when memory ran out).
NativeFunction2* BuildClass(InterpreterContext* c, const ClassSpec& k) {
  Object* pPrototype = MakePrototype(c, k.nCode, k.pfnPrototype);
  if (!pPrototype) return nullptr;
  // Object's own prototype is the end of the chain and must not link to itself. For the others to
  // get a link, Object has to be built before them.
  if (k.nCode != kTypeObject && !pPrototype->IsCleared()) pPrototype->SetProto(c->Prototype(kTypeObject));
  NativeFunction2* f = NewNativeFunction(c, k.pfnCall, pPrototype);
  // The prototype made above stays in the context's table when this fails; ResetPrototypes is what
  // clears it.
  if (!f) return nullptr;
  f->m_pfnConstruct = k.pfnConstruct;
  if (k.pfnClassMembers) k.pfnClassMembers(c, f);
  return f;
}

// The table function returns the first member and writes the number of members through its
// argument.
void InstallTable(InterpreterContext* c, Object* p, const NativeMember* (*pfnTable)(size_t*)) {
  size_t n = 0;
  const NativeMember* m = pfnTable(&n);
  InstallMembers(c, p, m, n);
}

// valueOf shares the routine of toString, so a plain object answers the text [object Object] to
// both.
void ObjectPrototypeMembers(InterpreterContext* c, Object* p) {
  InstallMethod(p, "addProperty", FrameNative<AddPropertyNative>);
  InstallTable(c, p, ObjectMembers);
  InstallMethod(p, "isPrototypeOf", FrameNative<IsPrototypeOfNative>);
  InstallMethod(p, "toString", FrameNative<ObjToString>);
  InstallMethod(p, "valueOf", FrameNative<ObjToString>);
}
void ObjectClassMembers(InterpreterContext*, Object* p) {
  InstallMethod(p, "registerClass", FrameNative<ObjRegisterClass>);
  InstallGetter(p, "prototype", FrameNative<PrototypeEntry<kTypeObject>>);
}
void FunctionPrototypeMembers(InterpreterContext*, Object* p) {
  InstallMethod(p, "apply", FrameNative<FnApply>);
  InstallMethod(p, "call", FrameNative<FnCall>);
}
void FunctionClassMembers(InterpreterContext*, Object* p) {
  InstallGetter(p, "prototype", FrameNative<PrototypeEntry<kTypeFunction>>);
}
void BooleanObjectMembers(InterpreterContext*, Object* p) {
  InstallMethod(p, "toString", FrameNative<BooleanObjectToString>);
  InstallMethod(p, "valueOf", FrameNative<BooleanObjectValueOf>);
}
// Members for primitive booleans; the wrapper objects have a prototype of their own, filled by the
// routine above. Number is split in the same way.
void BooleanMembers(InterpreterContext*, Object* p) {
  InstallMethod(p, "toString", FrameNative<BooleanToString>);
  InstallMethod(p, "valueOf", FrameNative<BooleanValueOf>);
}
void NumberObjectMembers(InterpreterContext*, Object* p) {
  InstallMethod(p, "toString", FrameNative<NumberObjectToString>);
  InstallMethod(p, "valueOf", FrameNative<NumberObjectValueOf>);
}
void NumberMembers(InterpreterContext*, Object* p) {
  InstallMethod(p, "toString", FrameNative<NumberToString>);
  InstallMethod(p, "valueOf", FrameNative<NumberValueOf>);
}
void NumberClassMembers(InterpreterContext*, Object* p) {
  Value v;
  v.SetNumber(std::numeric_limits<float>::max());
  InstallValue(p, "MAX_VALUE", v);
  // For floats, min() is the smallest positive normal number, not the most negative one.
  v.SetNumber(std::numeric_limits<float>::min());
  InstallValue(p, "MIN_VALUE", v);
  v.SetNumber(std::numeric_limits<float>::quiet_NaN());
  InstallValue(p, "NaN", v);
  v.SetNumber(std::numeric_limits<float>::infinity());
  InstallValue(p, "POSITIVE_INFINITY", v);
  v.SetNumber(-std::numeric_limits<float>::infinity());
  InstallValue(p, "NEGATIVE_INFINITY", v);
}
void ArrayClassMembers(InterpreterContext*, Object* p) {
  const char* const apNames[] = {"CASEINSENSITIVE", "DESCENDING", "UNIQUESORT", "RETURNINDEXEDARRAY", "NUMERIC"};
  // The position in the list decides the bit: CASEINSENSITIVE 1, DESCENDING 2, UNIQUESORT 4,
  // RETURNINDEXEDARRAY 8, NUMERIC 16. Script combines them, so DESCENDING with NUMERIC is 18, and
  // reordering the names would change their meaning.
  for (int i = 0; i < 5; ++i) {
    Value v;
    v.SetInteger(1 << i);
    InstallValue(p, apNames[i], v);
  }
}

void PointPrototypeMembers(InterpreterContext* c, Object* p) { InstallTable(c, p, PointMembers); }
void RectanglePrototypeMembers(InterpreterContext* c, Object* p) { InstallTable(c, p, RectangleMembers); }
void ColorTransformPrototypeMembers(InterpreterContext* c, Object* p) { InstallTable(c, p, ColorTransformMembers); }
void MatrixPrototypeMembers(InterpreterContext* c, Object* p) { InstallTable(c, p, MatrixMembers); }
void TransformPrototypeMembers(InterpreterContext* c, Object* p) { InstallTable(c, p, TransformMembers); }
void PointClassMembersRoutine(InterpreterContext* c, Object* p) { InstallTable(c, p, PointClassMembers); }
void SoundPrototypeMembers(InterpreterContext* c, Object* p) { InstallTable(c, p, SoundMembers); }
void ColorPrototypeMembers(InterpreterContext* c, Object* p) { InstallTable(c, p, ColorMembers); }
void DatePrototypeMembers(InterpreterContext* c, Object* p) { InstallTable(c, p, DateMembers); }
void DateClassMembersRoutine(InterpreterContext* c, Object* p) { InstallTable(c, p, DateClassMembers); }
void LoaderPrototypeMembers(InterpreterContext* c, Object* p) { InstallTable(c, p, MovieClipLoaderMembers); }

// Installs the class object under its name; false when it could not be made.
bool InstallClass(InterpreterContext* c, Object* pWhere, const ClassSpec& k, NativeFunction2** ppKeep = nullptr) {
  NativeFunction2* f = BuildClass(c, k);
  if (!f) return false;
  // The value now owns the reference from BuildClass and gives it up on return, so a pointer that
  // is to be kept needs one of its own.
  Value v = Adopt(f);
  SetPlainMember(pWhere, c->Names().Intern(k.pName), v);
  if (ppKeep) {
    // Retained before the previous pointer is released, so that the object survives even when both
    // are the same.
    Retain(f);
    Release(*ppKeep);
    *ppKeep = f;
  }
  return true;
}

// Shared by all contexts: the first InitGlobals sets it and later ones reuse it, so type codes
// handed out after that do not enlarge the prototype tables.
size_t g_nTypeCount = 0;

// The root entry gets the new object before the old one is released, so nothing that release
// triggers finds the old one there. When memory runs out the entry is null, and so is the answer.
Object* NewRootObject(InterpreterContext* c, Object*& p) {
  Object* pOld = p;
  p = NewObject(c);
  Release(pOld);
  return p;
}

}  // namespace

size_t PrototypeTypeCount() { return g_nTypeCount; }

const InternedName* VersionString(InterpreterContext* c) {
  char ac[48];
  const int n = std::snprintf(ac, sizeof ac, "vexil %d.%d.%d.%d", kVersionMajor, kVersionMinor, kVersionBuild,
                              kVersionRevision);
  return c->Names().Intern(ac, size_t(n));
}

// Made on demand when the entry is empty; the answer is borrowed and null when memory ran out.
Object* ClassRegistry(InterpreterContext* c) {
  Object*& p = c->m_ownScript.pFifth;
  if (!p) p = NewObject(c);
  return p;
}

// On false the context keeps what was built up to that point, and nothing is rolled back here;
// ResetContext lets go of it.
bool InitGlobals(InterpreterContext* c, System* pSystem) {
  c->m_pSystem = pSystem;
  ValueStack& s = c->m_stack;
  if (!s.Ensure1000()) return false;
  // The classes of the geometry tables take their codes before the table size is fixed.
  // (Their codes are fixed, in the order of the two start-up class tables: ColorTransform 21 to
  // Mouse 31, the closure 32.)
  ColorTransformType();
  MatrixType();
  PointType();
  RectangleType();
  TransformType();
  SoundType();
  ColorType();
  DateType();
  MovieClipLoaderType();
  KeyType();
  MouseType();
  ClosureType();
  if (g_nTypeCount == 0) {
    const intptr_t n = NextClassTypeCode();
    // The count is capped at kPrototypeCount.
    g_nTypeCount = size_t(n) < size_t(InterpreterContext::kPrototypeCount) ? size_t(n)
                                                                           : size_t(InterpreterContext::kPrototypeCount);
  }
  c->m_nPrototypeTableSize = g_nTypeCount;

  ScriptContext& root = c->m_ownScript;
  Object* g = NewRootObject(c, root.pGlobal);
  if (!g || !NewRootObject(c, root.pNatives) || !NewRootObject(c, root.pCommands) || !NewRootObject(c, root.pFifth))
    return false;
  c->m_pScript = nullptr;
  const auto name = [c](const char* p) { return c->Names().Intern(p); };

  // flash.external.ExternalInterface
  Object* pFlash = NewObject(c);
  // Each object goes into a value straight after it is made, so an early return below releases
  // those that were created and the pointers stay valid until the function ends.
  Value flash = Adopt(pFlash);
  Object* pExternal = NewObject(c);
  Value external = Adopt(pExternal);
  Object* pInterface = NewObject(c);
  Value iface = Adopt(pInterface);
  if (!pFlash || !pExternal || !pInterface) return false;
  SetPlainMember(g, name("flash"), flash);
  SetPlainMember(pFlash, name("external"), external);
  InstallMethod(pInterface, "call", FrameNative<CallNativeByName>);
  InstallMethod(pInterface, "addCallback", FrameNative<RegisterCallbackNative>);
  Value yes;
  yes.SetBoolean(true);
  InstallValue(pInterface, "available", yes);
  SetPlainMember(pExternal, name("ExternalInterface"), iface);

  InstallGlobalFunctions(g);
  // An accessor rather than a stored value: the version text is made when script reads the member.
  SetAccessorMember(g, name("/:$version"), [] {
    Value v;
    v.SetNative(FrameNative<VersionGetter>);
    return v;
  }(), Value());
  InstallGlobalTests(g);
  Value number;
  number.SetNumber(std::numeric_limits<float>::infinity());
  InstallValue(g, "Infinity", number);
  number.SetNumber(std::numeric_limits<float>::quiet_NaN());
  InstallValue(g, "NaN", number);

  // Object, Function and the primitive classes.
  if (!InstallClass(c, g, {"Object", kTypeObject, ObjectPrototypeMembers, ObjectClassMembers,
                           FrameNative<ObjectConstruct>, FrameNative<ObjectConstruct>}, &c->m_pObjectClass))
    return false;
  // Super objects share Object's prototype rather than getting one of their own.
  c->SetPrototype(kTypeSuperObject, c->Prototype(kTypeObject));
  if (!InstallClass(c, g, {"Function", kTypeFunction, FunctionPrototypeMembers, FunctionClassMembers,
                           FrameNative<FunctionConstruct>, FrameNative<FunctionConstruct>}, &c->m_pFunctionClass))
    return false;
  // Native functions and class objects look up members in Function's prototype, which is where
  // they find apply and call.
  c->SetPrototype(kTypeNativeFunction, c->Prototype(kTypeFunction));
  c->SetPrototype(kTypeNativeClass, c->Prototype(kTypeFunction));
  // The class objects made before the Function prototype existed link to it now.
  if (c->m_pObjectClass && !c->m_pObjectClass->IsCleared()) c->m_pObjectClass->SetProto(c->Prototype(kTypeFunction));
  if (c->m_pFunctionClass && !c->m_pFunctionClass->IsCleared())
    c->m_pFunctionClass->SetProto(c->Prototype(kTypeFunction));

  const ClassSpec kClasses[] = {
      {"Boolean", kTypeBooleanObject, BooleanObjectMembers, nullptr, FrameNative<BooleanCall>, FrameNative<BooleanNew>},
      {"Number", kTypeNumberObject, NumberObjectMembers, NumberClassMembers, FrameNative<NumberCall>,
       FrameNative<NumberNew>},
      {"Array", kTypeArray, RegisterArrayMembers, ArrayClassMembers, FrameNative<ArrayConstruct>, FrameNative<ArrayConstruct>},
      {"String", kTypeStringObject, RegisterStringObjectMembers, RegisterStringClassMembers, FrameNative<StringCall>, FrameNative<StringNew>},
      {"MovieClip", kTypeMovieClip, RegisterMovieClipMembers, nullptr, FrameNative<NoCall>, FrameNative<PlainObjectNew>},
  };
  // Each wrapper class is followed by the prototypes of its primitive kinds, so that a method call
  // on a bare value finds its members without a wrapper being made.
  for (const ClassSpec& k : kClasses) {
    if (!InstallClass(c, g, k)) return false;
    if (k.nCode == kTypeBooleanObject && !MakePrototype(c, kTypeBoolean, BooleanMembers)) return false;
    if (k.nCode == kTypeNumberObject) {
      if (!MakePrototype(c, kTypeNumber, NumberMembers)) return false;
      // Integers and floats are separate type codes but share one prototype, so 5 and 5.5 both
      // reach NumberToString.
      c->SetPrototype(kTypeInteger, c->Prototype(kTypeNumber));
    }
    // Texts come in two primitive kinds, atoms and string objects, and each gets its own set of
    // members.
    if (k.nCode == kTypeStringObject && (!MakePrototype(c, kTypeName, RegisterAtomMembers) ||
                                          !MakePrototype(c, kTypeString, RegisterStringMembers)))
      return false;
  }
  // Button and TextField name their prototypes.
  Object* pButton = MakePrototype(c, kTypeButton, RegisterButtonMembers);
  Object* pText = MakePrototype(c, kTypeTextField, RegisterTextFieldMembers);
  if (!pButton || !pText) return false;
  // The global name holds the prototype itself, not a class function. The table owns it and the
  // pointer is borrowed, hence ValueFromObject and not Adopt.
  SetPlainMember(g, name("Button"), ValueFromObject(pButton));
  SetPlainMember(g, name("TextField"), ValueFromObject(pText));

  // The codes of these classes are assigned at run time, so they are read from their type records.
  // Calling one without new gives undefined through NoCall.
  const ClassSpec kScriptClasses[] = {
      {"Sound", int(SoundType()->nCode), SoundPrototypeMembers, nullptr, FrameNative<NoCall>, SoundConstructor()},
      {"Color", int(ColorType()->nCode), ColorPrototypeMembers, nullptr, FrameNative<NoCall>, ColorConstructor()},
      {"Date", int(DateType()->nCode), DatePrototypeMembers, DateClassMembersRoutine, FrameNative<NoCall>,
       DateConstructor()},
      {"MovieClipLoader", int(MovieClipLoaderType()->nCode), LoaderPrototypeMembers, nullptr, FrameNative<NoCall>,
       MovieClipLoaderConstructor()},
  };
  for (const ClassSpec& k : kScriptClasses)
    if (!InstallClass(c, g, k)) return false;
  if (!InstallKeyObject(c, g) || !InstallMouseObject(c, g)) return false;

  // Math is one plain object with members, not a class, so it has no prototype slot.
  Object* pMath = NewObject(c);
  Value math = Adopt(pMath);
  if (!pMath) return false;
  InstallMathMembers(pMath);
  SetPlainMember(g, name("Math"), math);

  // flash.geom
  Object* pGeom = NewObject(c);
  Value geom = Adopt(pGeom);
  if (!pGeom) return false;
  // pFlash is still valid here because both the local value and the global object hold it. The
  // geometry classes go on pGeom, so script reaches them as flash.geom.Point and not by a bare
  // name.
  SetPlainMember(pFlash, name("geom"), geom);
  const ClassSpec kGeometry[] = {
      {"ColorTransform", int(ColorTransformType()->nCode), ColorTransformPrototypeMembers, nullptr, FrameNative<NoCall>,
       GeometryConstructor(ColorTransformType())},
      {"Matrix", int(MatrixType()->nCode), MatrixPrototypeMembers, nullptr, FrameNative<NoCall>,
       GeometryConstructor(MatrixType())},
      {"Point", int(PointType()->nCode), PointPrototypeMembers, PointClassMembersRoutine, FrameNative<NoCall>,
       GeometryConstructor(PointType())},
      {"Rectangle", int(RectangleType()->nCode), RectanglePrototypeMembers, nullptr, FrameNative<NoCall>,
       GeometryConstructor(RectangleType())},
      {"Transform", int(TransformType()->nCode), TransformPrototypeMembers, nullptr, FrameNative<NoCall>,
       GeometryConstructor(TransformType())},
  };
  for (const ClassSpec& k : kGeometry)
    if (!InstallClass(c, pGeom, k)) return false;
  return true;
}

// Drops the context's references group by group. Texts returned earlier by CallMovieFunction or a
// variable read must not be used afterwards, since the values holding them are cleared here.
void ResetContext(InterpreterContext* c) {
  c->ReleaseSpareScopes();
  c->m_pNativeUser = nullptr;
  c->m_lastCallResult.SetNull();
  c->m_externalHold.SetNull();
  c->ResetPrototypes();
  c->m_nPrototypeTableSize = 0;
  ReleaseScriptContext(c->m_ownScript);
  c->m_pScript = nullptr;
  // The depth goes to zero first, so that ReleaseAbove then covers the whole stack.
  c->m_stack.SetDepth(0);
  c->m_stack.ReleaseAbove();
  c->m_pCurrentPlayer = nullptr;
  c->m_pSystem = nullptr;
  // The members are nulled before the releases, so whatever a release sets off does not find a
  // class object that is going away.
  NativeFunction2* a[] = {c->m_pFunctionClass, c->m_pObjectClass};
  c->m_pFunctionClass = c->m_pObjectClass = nullptr;
  for (NativeFunction2* p : a) Release(p);
}

}  // namespace vexil
