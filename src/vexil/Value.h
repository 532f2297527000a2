// The UI player's script value: a pointer to its type's operation table and a payload, and the
// 59-word operation table through which every operator and conversion is dispatched.
#pragma once
#include <atomic>
#include <cstdint>

namespace vexil {

class RefCountingBase;
class InterpreterContext;
class String;
struct InternedName;
struct Value;
struct ValueType;

enum ValueTypeCode : intptr_t {
  kTypeNull = 0,
  kTypeUndefined = 1,
  kTypeBoolean = 2,
  kTypeInteger = 3,
  kTypeNumber = 4,
  kTypeNativeFunction = 5,
  kTypeName = 6,
  kTypeEnvList = 7,
  kTypeString = 8,
  kTypeObject = 9,
  kTypeSuperObject = 10,
  kTypeMovieClip = 11,
  kTypeTextField = 12,
  kTypeButton = 13,
  kTypeArray = 14,
  kTypeBooleanObject = 15,
  kTypeNumberObject = 16,
  kTypeStringObject = 17,
  kTypeFunction = 18,
  kTypeNativeClass = 19,
  kTypeFirstClass = 21,
  // The classes made by the start-up initialisers, in the order of their two class tables
  // (their codes are fixed, whichever is made first); further classes take codes from
  // NextClassTypeCode, after the closure's.
  kTypeColorTransform = 21,
  kTypeMatrix = 22,
  kTypePoint = 23,
  kTypeRectangle = 24,
  kTypeTransform = 25,
  kTypeSound = 26,
  kTypeColor = 27,
  kTypeDate = 28,
  kTypeMovieClipLoader = 29,
  kTypeKey = 30,
  kTypeMouse = 31,
  kTypeClosure = 32,
  kTypeLastBuiltinClass = 32,
};

// A native callback (type code 5 payload, and the callback of a native class). It finds its frame
// on the context's value stack, "this" on top, the argument count below it and the arguments
// below that (the first nearest the top), and leaves one result in place of the frame
// (vexil/NativeFrame.h).
using NativeCallback = void (*)(InterpreterContext* pContext);
// A native body over the frame read into an argument array (run by vexil::FrameNative).
using NativeBody = void (*)(InterpreterContext* pContext, const Value& thisValue, const Value* pArgs, int nArgs,
                            Value& result);

union ValuePayload {
  RefCountingBase* pObject;
  int32_t i;
  uint32_t bits;
  float f;
  const InternedName* pName;
  NativeCallback pfnNative;
};

struct ValueType {
  using Arith = void (*)(Value& left, const Value& right);
  using ArithInt = void (*)(Value& left, int32_t right);
  using ArithFloat = void (*)(Value& left, float right);
  using Add2Entry = void (*)(InterpreterContext* pContext, Value& left, const Value& right);
  using Add2NoValue = void (*)(InterpreterContext* pContext, Value& left);
  using Add2IntEntry = void (*)(InterpreterContext* pContext, Value& left, int32_t right);
  using Add2FloatEntry = void (*)(InterpreterContext* pContext, Value& left, float right);
  using Add2AtomEntry = void (*)(InterpreterContext* pContext, Value& left, const InternedName* right);
  using Add2StringEntry = void (*)(InterpreterContext* pContext, Value& left, String* right);
  using CmpInt = void (*)(Value& left, int32_t right);
  using CmpFloat = void (*)(Value& left, float right);
  using CmpAtom = void (*)(Value& left, const InternedName* right);
  using CmpString = void (*)(Value& left, String* right);

  intptr_t nCode;                  // 0
  const ValueType* pBase;          // 1
  void (*Retain)(ValuePayload);    // 2
  void (*Release)(ValuePayload);   // 3
  Arith AddDispatch; ArithInt AddInt; ArithFloat AddFloat;                          // 4-6
  Arith SubtractDispatch; ArithInt SubtractInt; ArithFloat SubtractFloat;           // 7-9
  Arith MultiplyDispatch; ArithInt MultiplyInt; ArithFloat MultiplyFloat;           // 10-12
  Arith DivideDispatch; ArithInt DivideInt; ArithFloat DivideFloat;                 // 13-15
  Arith ModuloDispatch; ArithInt ModuloInt; ArithFloat ModuloFloat;                 // 16-18
  Arith ShiftLeftDispatch; ArithInt ShiftLeftInt;                                   // 19-20
  Arith ShiftRightDispatch; ArithInt ShiftRightInt;                                 // 21-22
  Arith ShiftRightUnsignedDispatch; ArithInt ShiftRightUnsignedInt;                 // 23-24
  Arith BitAndDispatch; ArithInt BitAndInt;                                         // 25-26
  Arith BitOrDispatch; ArithInt BitOrInt;                                           // 27-28
  Arith BitXorDispatch; ArithInt BitXorInt;                                         // 29-30
  Add2Entry Add2Dispatch;                                                           // 31
  Add2NoValue Add2Null; Add2NoValue Add2Undefined;                                  // 32-33
  Add2IntEntry Add2Boolean; Add2IntEntry Add2Int; Add2FloatEntry Add2Float;         // 34-36
  Add2AtomEntry Add2Atom; Add2StringEntry Add2String;                               // 37-38
  Add2Entry Add2Native; Add2Entry Add2Object;                                       // 39-40
  Arith EqualsDispatch;                                                             // 41
  CmpFloat EqualsFloat; CmpAtom EqualsAtom; CmpString EqualsString;                 // 42-44
  Arith LessDispatch;                                                               // 45
  CmpInt LessInt; CmpFloat LessFloat; CmpAtom LessAtom; CmpString LessString;       // 46-49
  Arith StrictEqualsDispatch;                                                       // 50
  CmpFloat StrictEqualsFloat; CmpAtom StrictEqualsAtom; CmpString StrictEqualsString; // 51-53
  const InternedName* (*ToAtom)(InterpreterContext* pContext, const Value& v);       // 54
  String* (*ToString)(InterpreterContext* pContext, const Value& v);                // 55
  bool (*ToBoolean)(const Value& v);                                                // 56
  int32_t (*ToInteger)(const Value& v);                                             // 57
  double (*ToNumber)(const Value& v);                                               // 58
};
static_assert(sizeof(ValueType) == 59 * sizeof(void*), "the operation table has 59 words");

// The retain and release of the kinds without a counted payload: a value of such a kind is
// copied and dropped without a call.
void NoPayloadOperation(ValuePayload);

namespace detail {
// The built-in kinds' twenty tables, once made (null before the first look-up).
extern std::atomic<const ValueType*> g_pBuiltinTypes;
const ValueType* MakeTypeTables(ValueTypeCode nCode);
}  // namespace detail

// The tables of the built-in kinds, by type code (the object kinds' tables are filled as their
// classes are built; codes 9 to 19 share the object defaults until then).
inline const ValueType* TypeTable(ValueTypeCode nCode) {
  const ValueType* p = detail::g_pBuiltinTypes.load(std::memory_order_acquire);
  if (p && nCode >= 0 && nCode < 20) return p + nCode;
  return detail::MakeTypeTables(nCode);
}
// Hands out the code of a further class type table (21, 22, ...).
intptr_t NextClassTypeCode();
// Stores the defaults into a table.
void FillDefaultOperations(ValueType* pType);

struct Value {
  const ValueType* pType;
  ValuePayload u;

  Value() : pType(TypeTable(kTypeNull)) { u.pObject = nullptr; }
  Value(const Value& o) : pType(o.pType), u(o.u) { RetainPayload(pType, u); }
  // A moved value takes the payload's reference over; the source is left null.
  Value(Value&& o) noexcept : pType(o.pType), u(o.u) {
    o.pType = TypeTable(kTypeNull);
    o.u.pObject = nullptr;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      const ValueType* pOld = pType;
      ValuePayload old = u;
      pType = o.pType;
      u = o.u;
      o.pType = TypeTable(kTypeNull);
      o.u.pObject = nullptr;
      ReleasePayload(pOld, old);
    }
    return *this;
  }
  Value& operator=(const Value& o) {
    if (this != &o) {
      RetainPayload(o.pType, o.u);
      const ValueType* pOld = pType;
      ValuePayload old = u;
      pType = o.pType;
      u = o.u;
      ReleasePayload(pOld, old);
    }
    return *this;
  }
  ~Value() { ReleasePayload(pType, u); }

  intptr_t Code() const { return pType->nCode; }
  bool IsCounted() const { return pType->nCode > kTypeName; }
  bool IsNumeric() const { return pType->nCode == kTypeInteger || pType->nCode == kTypeNumber; }

  // Replaces the value by a primitive, releasing the old payload.
  void SetNull() { Set(TypeTable(kTypeNull), ValuePayload{}); }
  void SetUndefined() { Set(TypeTable(kTypeUndefined), ValuePayload{}); }
  void SetBoolean(bool b) { ValuePayload p{}; p.i = b ? 1 : 0; Set(TypeTable(kTypeBoolean), p); }
  void SetInteger(int32_t n) { ValuePayload p{}; p.i = n; Set(TypeTable(kTypeInteger), p); }
  // NaN is stored as the one pattern 0x7FC00000.
  void SetNumber(float f) {
    ValuePayload p{};
    if (f == f) p.f = f;
    else p.bits = 0x7FC00000u;
    Set(TypeTable(kTypeNumber), p);
  }
  void SetName(const InternedName* pName) { ValuePayload p{}; p.pName = pName; Set(TypeTable(kTypeName), p); }
  void SetNative(NativeCallback pfn) { ValuePayload p{}; p.pfnNative = pfn; Set(TypeTable(kTypeNativeFunction), p); }
  // Takes over one strong reference of the object (no retain).
  void AdoptObject(const ValueType* pObjectType, RefCountingBase* pObject) {
    ValuePayload p{};
    p.pObject = pObject;
    Set(pObjectType, p);
  }
  // Replaces the value by the payload under the table, releasing the old payload; the new one is
  // not retained (a primitive, or a reference handed over).
  void Replace(const ValueType* pNewType, ValuePayload p) { Set(pNewType, p); }
  // Forgets a counted payload without releasing it (the collector's clearing).
  void Forget() {
    pType = TypeTable(kTypeNull);
    u.pObject = nullptr;
  }

private:
  static void RetainPayload(const ValueType* pType, ValuePayload p) {
    if (pType->Retain != &NoPayloadOperation) pType->Retain(p);
  }
  static void ReleasePayload(const ValueType* pType, ValuePayload p) {
    if (pType->Release != &NoPayloadOperation) pType->Release(p);
  }
  void Set(const ValueType* pNew, ValuePayload p) {
    const ValueType* pOld = pType;
    ValuePayload old = u;
    pType = pNew;
    u = p;
    ReleasePayload(pOld, old);
  }
};
static_assert(sizeof(Value) == 16, "a value is two pointer-sized words");

// The shared undefined value.
const Value& UndefinedValue();

// Conversions through the value's table (slots 54 to 58).
const InternedName* ToAtom(InterpreterContext* pContext, const Value& v);
String* ToString(InterpreterContext* pContext, const Value& v);
bool ToBoolean(const Value& v);
int32_t ToInteger(const Value& v);
double ToNumber(const Value& v);

// The number opcode's conversion: texts are read by their leading number (0 when there is
// none), booleans become integers, null and undefined NaN, objects other than Number the integer 0.
Value ValueToNumber(const Value& v);
// Whether the value denotes a member index (integers, integral floats, texts wholly read in
// base 0); the index goes to *pIndex (0 when it is none).
bool ValueToIndex(const Value& v, int32_t* pIndex);
// The value boxed for a method call: null and undefined give a bare object, primitives their
// wrapper; objects and functions are returned as they are. Null when memory ran out.
Value ValueToObject(InterpreterContext* pContext, const Value& v);
// The typeof text of a type code.
const char* TypeOfName(intptr_t nCode);

// Float to integer: toward zero; NaN, the infinities and values out of range give INT32_MIN.
int32_t TruncateToInt(float f);
// Float to integer through 64 bits, keeping the low 32; NaN, the infinities and values outside
// the 64-bit range give 0.
int32_t WrapToInt(float f);
// A text as a number: NaN unless the whole text (after leading white space) is one decimal
// number. Rounded to single precision.
double TextToNumber(const char* pText, uint32_t nLength);
// A text as a bit pattern: base 0, stops at the first other character, clamped to 32 bits.
int32_t TextToBits(const char* pText);
// A text's leading decimal integer (0 without one), wrapping at 32 bits.
int32_t TextToInteger(const char* pText);

// Binary operators: dispatched on the right operand's table, the result written into the left.
enum class BinaryOp { Add, Subtract, Multiply, Divide, Modulo, ShiftLeft, ShiftRight, UShiftRight, And, Or, Xor,
                      Equals, Less, StrictEquals };
void ApplyBinary(BinaryOp op, Value& left, const Value& right);
// The typed add (string joining): dispatched on the right operand's table like the others.
void ApplyTypedAdd(InterpreterContext* pContext, Value& left, const Value& right);

}  // namespace vexil
