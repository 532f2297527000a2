// The UI player's script value: a pointer to its type's operation table and a payload, and the
// 59-word operation table through which every operator and conversion is dispatched.
#pragma once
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
};

// A native callback (type code 5 payload, and the callback of a native class).
using NativeCallback = void (*)(InterpreterContext* pContext, const Value& thisValue, const Value* pArgs,
                                int nArgs, Value& result);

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
  using ArithNum = void (*)(Value& left, float right);
  using CtxEntry = void (*)(InterpreterContext* pContext, Value& left, const Value& right);
  using CtxNone = void (*)(InterpreterContext* pContext, Value& left);
  using CtxInt = void (*)(InterpreterContext* pContext, Value& left, int32_t right);
  using CtxNum = void (*)(InterpreterContext* pContext, Value& left, float right);
  using CtxName = void (*)(InterpreterContext* pContext, Value& left, const InternedName* right);
  using CtxString = void (*)(InterpreterContext* pContext, Value& left, String* right);
  using CmpNum = void (*)(Value& left, float right);
  using CmpInt = void (*)(Value& left, int32_t right);
  using CmpName = void (*)(Value& left, const InternedName* right);
  using CmpString = void (*)(Value& left, String* right);

  intptr_t nCode;                  // 0
  const ValueType* pBase;          // 1
  void (*pfnRetain)(ValuePayload); // 2
  void (*pfnRelease)(ValuePayload);// 3
  Arith pfnAdd; ArithInt pfnAddInt; ArithNum pfnAddNum;                // 4-6
  Arith pfnSub; ArithInt pfnSubInt; ArithNum pfnSubNum;                // 7-9
  Arith pfnMul; ArithInt pfnMulInt; ArithNum pfnMulNum;                // 10-12
  Arith pfnDiv; ArithInt pfnDivInt; ArithNum pfnDivNum;                // 13-15
  Arith pfnMod; ArithInt pfnModInt; ArithNum pfnModNum;                // 16-18
  Arith pfnShl; ArithInt pfnShlInt;                                    // 19-20
  Arith pfnShr; ArithInt pfnShrInt;                                    // 21-22
  Arith pfnUShr; ArithInt pfnUShrInt;                                  // 23-24
  Arith pfnAnd; ArithInt pfnAndInt;                                    // 25-26
  Arith pfnOr; ArithInt pfnOrInt;                                      // 27-28
  Arith pfnXor; ArithInt pfnXorInt;                                    // 29-30
  CtxEntry pfnTypedAdd;                                                // 31
  CtxNone pfnTypedAddNull; CtxNone pfnTypedAddUndefined;               // 32-33
  CtxInt pfnTypedAddBool; CtxInt pfnTypedAddInt; CtxNum pfnTypedAddNum;// 34-36
  CtxName pfnTypedAddName; CtxString pfnTypedAddString;                // 37-38
  CtxEntry pfnTypedAddExtra1; CtxEntry pfnTypedAddExtra2;              // 39-40
  Arith pfnEquals;                                                     // 41
  CmpNum pfnEqualsNum; CmpName pfnEqualsName; CmpString pfnEqualsString; // 42-44
  Arith pfnLess;                                                       // 45
  CmpInt pfnLessInt; CmpNum pfnLessNum; CmpName pfnLessName; CmpString pfnLessString; // 46-49
  Arith pfnStrictEquals;                                               // 50
  CmpNum pfnStrictEqualsNum; CmpName pfnStrictEqualsName; CmpString pfnStrictEqualsString; // 51-53
  const InternedName* (*pfnToName)(InterpreterContext* pContext, const Value& v); // 54
  String* (*pfnToString)(InterpreterContext* pContext, const Value& v);           // 55
  bool (*pfnToBoolean)(const Value& v);                                           // 56
  int32_t (*pfnToInteger)(const Value& v);                                        // 57
  double (*pfnToNumber)(const Value& v);                                          // 58
};
static_assert(sizeof(ValueType) == 59 * sizeof(void*), "the operation table has 59 words");

// The tables of the built-in kinds, by type code (the object kinds' tables are filled as their
// classes are built; codes 9 to 19 share the object defaults until then).
const ValueType* TypeTable(ValueTypeCode nCode);
// Hands out the code of a further class type table (21, 22, ...).
intptr_t NextClassTypeCode();
// Stores the defaults into a table.
void FillDefaultOperations(ValueType* pType);

struct Value {
  const ValueType* pType;
  ValuePayload u;

  Value() : pType(TypeTable(kTypeNull)) { u.pObject = nullptr; }
  Value(const Value& o) : pType(o.pType), u(o.u) { pType->pfnRetain(u); }
  Value& operator=(const Value& o) {
    if (this != &o) {
      o.pType->pfnRetain(o.u);
      const ValueType* pOld = pType;
      ValuePayload old = u;
      pType = o.pType;
      u = o.u;
      pOld->pfnRelease(old);
    }
    return *this;
  }
  ~Value() { pType->pfnRelease(u); }

  intptr_t Code() const { return pType->nCode; }
  bool IsCounted() const { return pType->nCode > kTypeName; }
  bool IsNumeric() const { return pType->nCode == kTypeInteger || pType->nCode == kTypeNumber; }

  // Replaces the value by a primitive, releasing the old payload.
  void SetNull() { Set(TypeTable(kTypeNull), ValuePayload{}); }
  void SetUndefined() { Set(TypeTable(kTypeUndefined), ValuePayload{}); }
  void SetBoolean(bool b) { ValuePayload p{}; p.i = b ? 1 : 0; Set(TypeTable(kTypeBoolean), p); }
  void SetInteger(int32_t n) { ValuePayload p{}; p.i = n; Set(TypeTable(kTypeInteger), p); }
  void SetNumber(float f) { ValuePayload p{}; p.f = f; Set(TypeTable(kTypeNumber), p); }
  void SetName(const InternedName* pName) { ValuePayload p{}; p.pName = pName; Set(TypeTable(kTypeName), p); }
  void SetNative(NativeCallback pfn) { ValuePayload p{}; p.pfnNative = pfn; Set(TypeTable(kTypeNativeFunction), p); }
  // Takes over one strong reference of the object (no retain).
  void AdoptObject(const ValueType* pObjectType, RefCountingBase* pObject) {
    ValuePayload p{};
    p.pObject = pObject;
    Set(pObjectType, p);
  }
  // Forgets a counted payload without releasing it (the collector's clearing).
  void Forget() {
    pType = TypeTable(kTypeNull);
    u.pObject = nullptr;
  }

private:
  void Set(const ValueType* pNew, ValuePayload p) {
    const ValueType* pOld = pType;
    ValuePayload old = u;
    pType = pNew;
    u = p;
    pOld->pfnRelease(old);
  }
};
static_assert(sizeof(Value) == 16, "a value is two pointer-sized words");

// Conversions through the value's table (words 54 to 58).
const InternedName* ValueToName(InterpreterContext* pContext, const Value& v);
String* ValueToString(InterpreterContext* pContext, const Value& v);
bool ValueToBoolean(const Value& v);
int32_t ValueToInteger(const Value& v);
double ValueToNumber(const Value& v);

// Binary operators: dispatched on the right operand's table, the result written into the left.
enum class BinaryOp { Add, Subtract, Multiply, Divide, Modulo, ShiftLeft, ShiftRight, UShiftRight, And, Or, Xor,
                      Equals, Less, StrictEquals };
void ApplyBinary(BinaryOp op, Value& left, const Value& right);
// The typed add (string joining): dispatched on the right operand's table like the others.
void ApplyTypedAdd(InterpreterContext* pContext, Value& left, const Value& right);

}  // namespace vexil
