#include "vexil/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "vexil/NumberText.h"
#include "vexil/Object.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {

void RefVisitor::VisitValue(Value& value) {
  if (value.IsCounted() && value.u.pObject) Visit(value.u.pObject);
}

namespace {
const float kNaN = std::numeric_limits<float>::quiet_NaN();

void NoPayload(ValuePayload) {}
void RetainCounted(ValuePayload p) { Retain(p.pObject); }
void ReleaseCounted(ValuePayload p) { Release(p.pObject); }

void LeftNaN(Value& l, const Value&) { l.SetNumber(kNaN); }
void LeftNaNInt(Value& l, int32_t) { l.SetNumber(kNaN); }
void LeftNaNNum(Value& l, float) { l.SetNumber(kNaN); }
void LeftZeroInt(Value& l, int32_t) { l.SetInteger(0); }
void CtxNaN(InterpreterContext*, Value& l, const Value&) { l.SetNumber(kNaN); }
void CtxNaNNone(InterpreterContext*, Value& l) { l.SetNumber(kNaN); }
void CtxNaNInt(InterpreterContext*, Value& l, int32_t) { l.SetNumber(kNaN); }
void CtxNaNNum(InterpreterContext*, Value& l, float) { l.SetNumber(kNaN); }
void CtxNaNName(InterpreterContext*, Value& l, const InternedName*) { l.SetNumber(kNaN); }
void CtxNaNString(InterpreterContext*, Value& l, String*) { l.SetNumber(kNaN); }
void False(Value& l, const Value&) { l.SetBoolean(false); }
void FalseNum(Value& l, float) { l.SetBoolean(false); }
void FalseInt(Value& l, int32_t) { l.SetBoolean(false); }
void FalseName(Value& l, const InternedName*) { l.SetBoolean(false); }
void FalseString(Value& l, String*) { l.SetBoolean(false); }
const InternedName* NameUndefined(InterpreterContext* c, const Value&) { return c->Common(kNameUndefined); }
String* StringUndefined(InterpreterContext* c, const Value&) { return NewString(c, "undefined"); }
bool True(const Value&) { return true; }
int32_t Zero(const Value&) { return 0; }
double NaN(const Value&) { return std::numeric_limits<double>::quiet_NaN(); }

// Binary entries: the right operand's table picks the left operand's variant for its kind.
#define VEXIL_ENTRY(op)                                                          \
  void op##Entry(Value& l, const Value& r) {                                     \
    if (r.Code() == kTypeInteger) l.pType->pfn##op##Int(l, r.u.i);               \
    else l.pType->pfn##op##Num(l, r.u.f);                                        \
  }
VEXIL_ENTRY(Add)
VEXIL_ENTRY(Sub)
VEXIL_ENTRY(Mul)
VEXIL_ENTRY(Div)
VEXIL_ENTRY(Mod)
#undef VEXIL_ENTRY
#define VEXIL_SHIFT_ENTRY(op) \
  void op##Entry(Value& l, const Value& r) { l.pType->pfn##op##Int(l, r.u.i); }
VEXIL_SHIFT_ENTRY(Shl)
VEXIL_SHIFT_ENTRY(Shr)
VEXIL_SHIFT_ENTRY(UShr)
VEXIL_SHIFT_ENTRY(And)
VEXIL_SHIFT_ENTRY(Or)
VEXIL_SHIFT_ENTRY(Xor)
#undef VEXIL_SHIFT_ENTRY
// The defaults: a right operand that is not numeric makes the left NaN; shift-like entries pass
// the integer 0.
#define VEXIL_DEFAULT_SHIFT(op) \
  void op##Default(Value& l, const Value&) { l.pType->pfn##op##Int(l, 0); }
VEXIL_DEFAULT_SHIFT(Shl)
VEXIL_DEFAULT_SHIFT(Shr)
VEXIL_DEFAULT_SHIFT(UShr)
VEXIL_DEFAULT_SHIFT(And)
VEXIL_DEFAULT_SHIFT(Or)
VEXIL_DEFAULT_SHIFT(Xor)
#undef VEXIL_DEFAULT_SHIFT

// The left operand's numeric value as a float, and as an integer.
float LeftFloat(const Value& l) { return l.Code() == kTypeNumber ? l.u.f : float(l.u.i); }

void IntAddInt(Value& l, int32_t r) { l.SetInteger(int32_t(uint32_t(l.u.i) + uint32_t(r))); }
void IntSubInt(Value& l, int32_t r) { l.SetInteger(int32_t(uint32_t(l.u.i) - uint32_t(r))); }
void IntMulInt(Value& l, int32_t r) { l.SetInteger(int32_t(uint32_t(l.u.i) * uint32_t(r))); }
void IntDivInt(Value& l, int32_t r) { l.SetNumber(float(l.u.i) / float(r)); }
void IntModInt(Value& l, int32_t r) {
  if (r == 0) l.SetNumber(kNaN);
  else if (r == -1) l.SetInteger(0);
  else l.SetInteger(l.u.i % r);
}
void NumAdd(Value& l, float r) { l.SetNumber(LeftFloat(l) + r); }
void NumSub(Value& l, float r) { l.SetNumber(LeftFloat(l) - r); }
void NumMul(Value& l, float r) { l.SetNumber(LeftFloat(l) * r); }
void NumDiv(Value& l, float r) { l.SetNumber(LeftFloat(l) / r); }
void NumMod(Value& l, float r) {
  const float a = LeftFloat(l);
  if (r == 0.0f) l.SetNumber(kNaN);
  else l.SetNumber(a - r * std::trunc(a / r));
}
void NumAddInt(Value& l, int32_t r) { NumAdd(l, float(r)); }
void NumSubInt(Value& l, int32_t r) { NumSub(l, float(r)); }
void NumMulInt(Value& l, int32_t r) { NumMul(l, float(r)); }
void NumDivInt(Value& l, int32_t r) { NumDiv(l, float(r)); }
void NumModInt(Value& l, int32_t r) { NumMod(l, float(r)); }
void BoolAddInt(Value& l, int32_t r) { l.SetInteger(int32_t(uint32_t(l.u.i) + uint32_t(r))); }

int32_t LeftInt(const Value& l) { return ValueToInteger(l); }
void ShlInt(Value& l, int32_t r) { l.SetInteger(int32_t(uint32_t(LeftInt(l)) << (r & 31))); }
void ShrInt(Value& l, int32_t r) { l.SetInteger(LeftInt(l) >> (r & 31)); }
void UShrInt(Value& l, int32_t r) { l.SetInteger(int32_t(uint32_t(LeftInt(l)) >> (r & 31))); }
void AndInt(Value& l, int32_t r) { l.SetInteger(LeftInt(l) & r); }
void OrInt(Value& l, int32_t r) { l.SetInteger(LeftInt(l) | r); }
void XorInt(Value& l, int32_t r) { l.SetInteger(LeftInt(l) ^ r); }
// A number right operand passes its integer to the left's variant.
#define VEXIL_NUM_SHIFT_ENTRY(op) \
  void op##NumEntry(Value& l, const Value& r) { l.pType->pfn##op##Int(l, ValueToInteger(r)); }
VEXIL_NUM_SHIFT_ENTRY(Shl)
VEXIL_NUM_SHIFT_ENTRY(Shr)
VEXIL_NUM_SHIFT_ENTRY(UShr)
VEXIL_NUM_SHIFT_ENTRY(And)
VEXIL_NUM_SHIFT_ENTRY(Or)
VEXIL_NUM_SHIFT_ENTRY(Xor)
#undef VEXIL_NUM_SHIFT_ENTRY

const InternedName* InternText(InterpreterContext* c, const char* p) { return c->Names().Intern(p); }
const InternedName* NullName(InterpreterContext* c, const Value&) { return c->Common(kNameNull); }
const InternedName* BoolName(InterpreterContext* c, const Value& v) { return c->Common(v.u.i ? kNameTrue : kNameFalse); }
const InternedName* IntName(InterpreterContext* c, const Value& v) {
  char ac[16];
  std::snprintf(ac, sizeof ac, "%d", v.u.i);
  return InternText(c, ac);
}
const InternedName* NumName(InterpreterContext* c, const Value& v) {
  char ac[kNumberTextSize];
  NumberToText(ac, v.u.f);
  return InternText(c, ac);
}
const InternedName* NameName(InterpreterContext*, const Value& v) { return v.u.pName; }
const InternedName* StrName(InterpreterContext*, const Value& v) { return StringIntern(static_cast<String*>(v.u.pObject)); }
// Number texts go on the string heap: they are not names.
String* IntString(InterpreterContext* c, const Value& v) {
  char ac[16];
  const int n = std::snprintf(ac, sizeof ac, "%d", v.u.i);
  return NewString(c, ac, size_t(n));
}
String* NumString(InterpreterContext* c, const Value& v) {
  char ac[kNumberTextSize];
  NumberToText(ac, v.u.f);
  return NewString(c, ac);
}
String* NameToStringOp(InterpreterContext* c, const Value& v) {
  const InternedName* p = v.pType->pfnToName(c, v);
  return p ? NewString(c, p) : nullptr;
}
String* StrString(InterpreterContext* c, const Value& v) {
  auto* p = static_cast<String*>(v.u.pObject);
  return NewString(c, p->Text(), p->Length());
}

bool BoolFalse(const Value&) { return false; }
bool IntBool(const Value& v) { return v.u.i != 0; }
bool NumBool(const Value& v) { return !(v.u.f == 0.0f); }
bool NameBool(const Value& v) { return v.u.pName->Length() != 0; }
bool StrBool(const Value& v) { return static_cast<String*>(v.u.pObject)->Length() != 0; }

int32_t IntInt(const Value& v) { return v.u.i; }
int32_t NumInt(const Value& v) {
  const float f = v.u.f;
  if (!(f > -2147483648.0f && f < 2147483648.0f)) return f != f ? 0 : (f < 0 ? INT32_MIN : INT32_MAX);
  return int32_t(f);
}
int32_t TextInt(const char* p) {
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool bNeg = false;
  if (*p == '+' || *p == '-') bNeg = *p++ == '-';
  uint32_t n = 0;
  while (*p >= '0' && *p <= '9') n = n * 10 + uint32_t(*p++ - '0');
  return int32_t(bNeg ? 0u - n : n);
}
int32_t NameInt(const Value& v) { return TextInt(v.u.pName->Text()); }
int32_t StrInt(const Value& v) { return TextInt(static_cast<String*>(v.u.pObject)->Text()); }

double IntNum(const Value& v) { return v.u.i; }
double NumNum(const Value& v) { return v.u.f; }
double TextNum(const char* p) {
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  if (!*p) return std::numeric_limits<double>::quiet_NaN();
  // Decimal only: no hexadecimal, infinity or NaN spellings.
  const char* q = p;
  if (*q == '+' || *q == '-') ++q;
  if (!((*q >= '0' && *q <= '9') || *q == '.')) return std::numeric_limits<double>::quiet_NaN();
  char* pEnd = nullptr;
  const double d = std::strtod(p, &pEnd);
  if (pEnd == p || *pEnd) return std::numeric_limits<double>::quiet_NaN();
  return d;
}
double NameNum(const Value& v) { return TextNum(v.u.pName->Text()); }
double StrNum(const Value& v) { return TextNum(static_cast<String*>(v.u.pObject)->Text()); }

// --- typed add, equality, ordering and strict equality (words 31 to 53) ---------------------

bool IsObjectKind(intptr_t n) { return (n >= kTypeObject && n <= kTypeNativeClass) || n >= kTypeFirstClass; }
bool IsTextKind(intptr_t n) { return n == kTypeName || n == kTypeString; }
bool SamePayload(const Value& a, const Value& b) {
  return a.pType == b.pType && std::memcmp(&a.u, &b.u, sizeof(a.u)) == 0;
}
const char* TextOf(const Value& v) {
  return v.Code() == kTypeName ? v.u.pName->Text() : static_cast<String*>(v.u.pObject)->Text();
}
uint32_t TextLength(const Value& v) {
  return v.Code() == kTypeName ? v.u.pName->Length() : static_cast<String*>(v.u.pObject)->Length();
}
bool SameText(const char* a, uint32_t na, const char* b, uint32_t nb) { return na == nb && std::memcmp(a, b, na) == 0; }

// The left's text followed by the given text, as a new string; null when memory ran out.
void Concat(InterpreterContext* c, Value& l, const char* pRight, size_t nRight) {
  String* p = ValueToString(c, l);
  if (p && !p->Append(pRight, nRight)) {
    Release(p);
    p = nullptr;
  }
  if (p) l.AdoptObject(TypeTable(kTypeString), p);
  else l.SetNull();
}
void ConcatText(InterpreterContext* c, Value& l, const char* p) { Concat(c, l, p, std::strlen(p)); }

// Entry 31: forwards by the right operand's kind.
void TypedAddEntry(InterpreterContext* c, Value& l, const Value& r) {
  const ValueType& t = *l.pType;
  switch (r.Code()) {
    case kTypeNull: t.pfnTypedAddNull(c, l); break;
    case kTypeUndefined: t.pfnTypedAddUndefined(c, l); break;
    case kTypeBoolean: t.pfnTypedAddBool(c, l, r.u.i); break;
    case kTypeInteger: t.pfnTypedAddInt(c, l, r.u.i); break;
    case kTypeNumber: t.pfnTypedAddNum(c, l, r.u.f); break;
    case kTypeName: t.pfnTypedAddName(c, l, r.u.pName); break;
    case kTypeString: t.pfnTypedAddString(c, l, static_cast<String*>(r.u.pObject)); break;
    case kTypeNativeFunction: t.pfnTypedAddExtra1(c, l, r); break;
    default:
      if (IsObjectKind(r.Code())) t.pfnTypedAddExtra2(c, l, r);
      else t.pfnTypedAddUndefined(c, l);
  }
}
// A null, undefined, boolean or numeric left joins texts only.
void AddNameToText(InterpreterContext* c, Value& l, const InternedName* r) { Concat(c, l, r->Text(), r->Length()); }
// The right operand stays held by the caller while the left is replaced.
void AddStringToText(InterpreterContext* c, Value& l, String* r) { Concat(c, l, r->Text(), r->Length()); }
// A numeric left adds numbers.
void NumericAddBool(InterpreterContext*, Value& l, int32_t r) { l.pType->pfnAddInt(l, r); }
void NumericAddNum(InterpreterContext*, Value& l, float r) { l.pType->pfnAddNum(l, r); }
// A text left joins whatever comes.
void TextAddNull(InterpreterContext* c, Value& l) { ConcatText(c, l, "null"); }
void TextAddUndefined(InterpreterContext* c, Value& l) { ConcatText(c, l, "undefined"); }
void TextAddBool(InterpreterContext* c, Value& l, int32_t r) { ConcatText(c, l, r ? "true" : "false"); }
void TextAddInt(InterpreterContext* c, Value& l, int32_t r) {
  char ac[16];
  std::snprintf(ac, sizeof ac, "%d", r);
  ConcatText(c, l, ac);
}
void TextAddNum(InterpreterContext* c, Value& l, float r) {
  char ac[kNumberTextSize];
  NumberToText(ac, r);
  ConcatText(c, l, ac);
}
void TextAddFunction(InterpreterContext* c, Value& l, const Value&) { ConcatText(c, l, "[type Function]"); }
void TextAddObject(InterpreterContext* c, Value& l, const Value& r) {
  String* p = ValueToString(c, r);
  if (!p) {
    l.SetNull();
    return;
  }
  Concat(c, l, p->Text(), p->Length());
  Release(p);
}

// Entry 41.
void EqualsEntry(Value& l, const Value& r) {
  const ValueType& t = *l.pType;
  switch (r.Code()) {
    case kTypeBoolean:
    case kTypeInteger: t.pfnEqualsNum(l, float(r.u.i)); break;
    case kTypeNumber: t.pfnEqualsNum(l, r.u.f); break;
    case kTypeName: t.pfnEqualsName(l, r.u.pName); break;
    case kTypeString: t.pfnEqualsString(l, static_cast<String*>(r.u.pObject)); break;
    case kTypeNull:
    case kTypeUndefined: l.SetBoolean(l.Code() == kTypeNull || l.Code() == kTypeUndefined); break;
    case kTypeNativeFunction: l.SetBoolean(false); break;
    default: l.SetBoolean(SamePayload(l, r));
  }
}
void NumericEqualsNum(Value& l, float r) { l.SetBoolean(LeftFloat(l) == r); }
void NumericEqualsName(Value& l, const InternedName* r) { l.SetBoolean(double(LeftFloat(l)) == TextNum(r->Text())); }
void NumericEqualsString(Value& l, String* r) { l.SetBoolean(double(LeftFloat(l)) == TextNum(r->Text())); }
void TextEqualsNum(Value& l, float r) { l.SetBoolean(TextNum(TextOf(l)) == double(r)); }
void TextEqualsName(Value& l, const InternedName* r) {
  l.SetBoolean(SameText(TextOf(l), TextLength(l), r->Text(), r->Length()));
}
void TextEqualsString(Value& l, String* r) {
  l.SetBoolean(SameText(TextOf(l), TextLength(l), r->Text(), r->Length()));
}

// Entry 45; the result is a boolean, or undefined where a number is NaN.
void LessEntry(Value& l, const Value& r) {
  const ValueType& t = *l.pType;
  switch (r.Code()) {
    case kTypeBoolean:
    case kTypeInteger: t.pfnLessInt(l, r.u.i); break;
    case kTypeNumber: t.pfnLessNum(l, r.u.f); break;
    case kTypeName: t.pfnLessName(l, r.u.pName); break;
    case kTypeString: t.pfnLessString(l, static_cast<String*>(r.u.pObject)); break;
    case kTypeNull:
    case kTypeUndefined: t.pfnLessNum(l, kNaN); break;
    default: l.SetBoolean(false);
  }
}
void LessNumbers(Value& l, double a, double b) {
  if (a != a || b != b) l.SetUndefined();
  else l.SetBoolean(a < b);
}
void NumericLessInt(Value& l, int32_t r) {
  if (l.Code() == kTypeNumber) LessNumbers(l, l.u.f, r);
  else l.SetBoolean(l.u.i < r);
}
void NumericLessNum(Value& l, float r) { LessNumbers(l, LeftFloat(l), r); }
void NumericLessName(Value& l, const InternedName* r) { LessNumbers(l, LeftFloat(l), TextNum(r->Text())); }
void NumericLessString(Value& l, String* r) { LessNumbers(l, LeftFloat(l), TextNum(r->Text())); }
void TextLessInt(Value& l, int32_t r) { LessNumbers(l, TextNum(TextOf(l)), r); }
void TextLessNum(Value& l, float r) { LessNumbers(l, TextNum(TextOf(l)), r); }
bool TextBefore(const char* a, uint32_t na, const char* b, uint32_t nb) {
  const uint32_t n = na < nb ? na : nb;
  const int c = std::memcmp(a, b, n);
  return c < 0 || (c == 0 && na < nb);
}
void TextLessName(Value& l, const InternedName* r) { l.SetBoolean(TextBefore(TextOf(l), TextLength(l), r->Text(), r->Length())); }
void TextLessString(Value& l, String* r) { l.SetBoolean(TextBefore(TextOf(l), TextLength(l), r->Text(), r->Length())); }
void UndefinedLessInt(Value& l, int32_t) { l.SetUndefined(); }
void UndefinedLessNum(Value& l, float) { l.SetUndefined(); }
void UndefinedLessName(Value& l, const InternedName*) { l.SetUndefined(); }
void UndefinedLessString(Value& l, String*) { l.SetUndefined(); }

// Entry 50.
void StrictEqualsEntry(Value& l, const Value& r) {
  const ValueType& t = *l.pType;
  switch (r.Code()) {
    case kTypeInteger: t.pfnStrictEqualsNum(l, float(r.u.i)); break;
    case kTypeNumber: t.pfnStrictEqualsNum(l, r.u.f); break;
    case kTypeName: t.pfnStrictEqualsName(l, r.u.pName); break;
    case kTypeString: t.pfnStrictEqualsString(l, static_cast<String*>(r.u.pObject)); break;
    default: l.SetBoolean(SamePayload(l, r));
  }
}
void NumberStrictEqualsNum(Value& l, float r) { l.SetBoolean(LeftFloat(l) == r); }

void FillComparisons(ValueType* types) {
  for (int i = 0; i < 20; ++i) {
    ValueType& t = types[i];
    t.pfnTypedAdd = TypedAddEntry;
    t.pfnEquals = EqualsEntry;
    t.pfnLess = LessEntry;
    t.pfnStrictEquals = StrictEqualsEntry;
  }
  for (int i : {kTypeNull, kTypeUndefined}) {
    ValueType& t = types[i];
    t.pfnTypedAddName = AddNameToText;
    t.pfnTypedAddString = AddStringToText;
    t.pfnLessInt = UndefinedLessInt;
    t.pfnLessNum = UndefinedLessNum;
    t.pfnLessName = UndefinedLessName;
    t.pfnLessString = UndefinedLessString;
  }
  for (int i : {kTypeBoolean, kTypeInteger, kTypeNumber}) {
    ValueType& t = types[i];
    t.pfnTypedAddBool = NumericAddBool;
    t.pfnTypedAddInt = NumericAddBool;
    t.pfnTypedAddNum = NumericAddNum;
    t.pfnTypedAddName = AddNameToText;
    t.pfnTypedAddString = AddStringToText;
    t.pfnEqualsNum = NumericEqualsNum;
    t.pfnEqualsName = NumericEqualsName;
    t.pfnEqualsString = NumericEqualsString;
    t.pfnLessInt = NumericLessInt;
    t.pfnLessNum = NumericLessNum;
    t.pfnLessName = NumericLessName;
    t.pfnLessString = NumericLessString;
    if (i != kTypeBoolean) t.pfnStrictEqualsNum = NumberStrictEqualsNum;
  }
  for (int i : {kTypeName, kTypeString}) {
    ValueType& t = types[i];
    t.pfnTypedAddNull = TextAddNull;
    t.pfnTypedAddUndefined = TextAddUndefined;
    t.pfnTypedAddBool = TextAddBool;
    t.pfnTypedAddInt = TextAddInt;
    t.pfnTypedAddNum = TextAddNum;
    t.pfnTypedAddName = AddNameToText;
    t.pfnTypedAddString = AddStringToText;
    t.pfnTypedAddExtra1 = TextAddFunction;
    t.pfnTypedAddExtra2 = TextAddObject;
    t.pfnEqualsNum = TextEqualsNum;
    t.pfnEqualsName = TextEqualsName;
    t.pfnEqualsString = TextEqualsString;
    t.pfnLessInt = TextLessInt;
    t.pfnLessNum = TextLessNum;
    t.pfnLessName = TextLessName;
    t.pfnLessString = TextLessString;
    t.pfnStrictEqualsName = TextEqualsName;
    t.pfnStrictEqualsString = TextEqualsString;
  }
}

struct Tables {
  ValueType types[20];
  Tables() {
    for (int i = 0; i < 20; ++i) {
      FillDefaultOperations(&types[i]);
      types[i].nCode = i;
      if (i > kTypeName) {
        types[i].pfnRetain = RetainCounted;
        types[i].pfnRelease = ReleaseCounted;
      }
      if (i >= kTypeSuperObject && i != 20) types[i].pBase = &types[kTypeObject];
    }
    types[kTypeNull].pfnToName = NullName;
    types[kTypeNull].pfnToString = NameToStringOp;
    types[kTypeNull].pfnToBoolean = BoolFalse;
    types[kTypeUndefined].pfnToBoolean = BoolFalse;
    for (int i : {kTypeBoolean, kTypeInteger, kTypeNumber}) {
      ValueType& t = types[i];
      t.pfnToString = i == kTypeBoolean ? NameToStringOp : i == kTypeInteger ? IntString : NumString;
      t.pfnToInteger = i == kTypeNumber ? NumInt : IntInt;
      t.pfnToNumber = i == kTypeNumber ? NumNum : IntNum;
      t.pfnToBoolean = i == kTypeNumber ? NumBool : IntBool;
      t.pfnToName = i == kTypeBoolean ? BoolName : i == kTypeInteger ? IntName : NumName;
    }
    for (int i : {kTypeInteger, kTypeNumber}) {
      ValueType& t = types[i];
      t.pfnAdd = AddEntry; t.pfnSub = SubEntry; t.pfnMul = MulEntry; t.pfnDiv = DivEntry; t.pfnMod = ModEntry;
      t.pfnAddNum = NumAdd; t.pfnSubNum = NumSub; t.pfnMulNum = NumMul; t.pfnDivNum = NumDiv; t.pfnModNum = NumMod;
      if (i == kTypeInteger) {
        t.pfnShl = ShlEntry; t.pfnShr = ShrEntry; t.pfnUShr = UShrEntry;
        t.pfnAnd = AndEntry; t.pfnOr = OrEntry; t.pfnXor = XorEntry;
      } else {
        t.pfnShl = ShlNumEntry; t.pfnShr = ShrNumEntry; t.pfnUShr = UShrNumEntry;
        t.pfnAnd = AndNumEntry; t.pfnOr = OrNumEntry; t.pfnXor = XorNumEntry;
      }
      t.pfnShlInt = ShlInt; t.pfnShrInt = ShrInt; t.pfnUShrInt = UShrInt;
      t.pfnAndInt = AndInt; t.pfnOrInt = OrInt; t.pfnXorInt = XorInt;
    }
    ValueType& ti = types[kTypeInteger];
    ti.pfnAddInt = IntAddInt; ti.pfnSubInt = IntSubInt; ti.pfnMulInt = IntMulInt; ti.pfnDivInt = IntDivInt;
    ti.pfnModInt = IntModInt;
    ValueType& tn = types[kTypeNumber];
    tn.pfnAddInt = NumAddInt; tn.pfnSubInt = NumSubInt; tn.pfnMulInt = NumMulInt; tn.pfnDivInt = NumDivInt;
    tn.pfnModInt = NumModInt;
    ValueType& tb = types[kTypeBoolean];
    tb.pfnAddInt = BoolAddInt;
    tb.pfnSubInt = IntSubInt; tb.pfnMulInt = IntMulInt; tb.pfnDivInt = IntDivInt; tb.pfnModInt = IntModInt;
    tb.pfnAddNum = NumAdd; tb.pfnSubNum = NumSub; tb.pfnMulNum = NumMul; tb.pfnDivNum = NumDiv; tb.pfnModNum = NumMod;
    tb.pfnShlInt = ShlInt; tb.pfnShrInt = ShrInt; tb.pfnUShrInt = UShrInt;
    tb.pfnAndInt = AndInt; tb.pfnOrInt = OrInt; tb.pfnXorInt = XorInt;
    ValueType& tname = types[kTypeName];
    tname.pfnToName = NameName; tname.pfnToString = NameToStringOp; tname.pfnToBoolean = NameBool;
    tname.pfnToInteger = NameInt; tname.pfnToNumber = NameNum;
    ValueType& ts = types[kTypeString];
    ts.pfnToName = StrName; ts.pfnToString = StrString; ts.pfnToBoolean = StrBool;
    ts.pfnToInteger = StrInt; ts.pfnToNumber = StrNum;
    FillComparisons(types);
  }
};

Tables& GetTables() {
  static Tables t;
  return t;
}
}  // namespace

void FillDefaultOperations(ValueType* t) {
  std::memset(static_cast<void*>(t), 0, sizeof *t);
  t->pfnRetain = NoPayload;
  t->pfnRelease = NoPayload;
  t->pfnAdd = LeftNaN; t->pfnAddInt = LeftNaNInt; t->pfnAddNum = LeftNaNNum;
  t->pfnSub = LeftNaN; t->pfnSubInt = LeftNaNInt; t->pfnSubNum = LeftNaNNum;
  t->pfnMul = LeftNaN; t->pfnMulInt = LeftNaNInt; t->pfnMulNum = LeftNaNNum;
  t->pfnDiv = LeftNaN; t->pfnDivInt = LeftNaNInt; t->pfnDivNum = LeftNaNNum;
  t->pfnMod = LeftNaN; t->pfnModInt = LeftNaNInt; t->pfnModNum = LeftNaNNum;
  t->pfnShl = ShlDefault; t->pfnShlInt = LeftZeroInt;
  t->pfnShr = ShrDefault; t->pfnShrInt = LeftZeroInt;
  t->pfnUShr = UShrDefault; t->pfnUShrInt = LeftZeroInt;
  t->pfnAnd = AndDefault; t->pfnAndInt = LeftZeroInt;
  t->pfnOr = OrDefault; t->pfnOrInt = LeftZeroInt;
  t->pfnXor = XorDefault; t->pfnXorInt = LeftZeroInt;
  t->pfnTypedAdd = CtxNaN;
  t->pfnTypedAddNull = CtxNaNNone; t->pfnTypedAddUndefined = CtxNaNNone;
  t->pfnTypedAddBool = CtxNaNInt; t->pfnTypedAddInt = CtxNaNInt; t->pfnTypedAddNum = CtxNaNNum;
  t->pfnTypedAddName = CtxNaNName; t->pfnTypedAddString = CtxNaNString;
  t->pfnTypedAddExtra1 = CtxNaN; t->pfnTypedAddExtra2 = CtxNaN;
  t->pfnEquals = False; t->pfnEqualsNum = FalseNum; t->pfnEqualsName = FalseName; t->pfnEqualsString = FalseString;
  t->pfnLess = False; t->pfnLessInt = FalseInt; t->pfnLessNum = FalseNum; t->pfnLessName = FalseName;
  t->pfnLessString = FalseString;
  t->pfnStrictEquals = False; t->pfnStrictEqualsNum = FalseNum; t->pfnStrictEqualsName = FalseName;
  t->pfnStrictEqualsString = FalseString;
  t->pfnToName = NameUndefined;
  t->pfnToString = StringUndefined;
  t->pfnToBoolean = True;
  t->pfnToInteger = Zero;
  t->pfnToNumber = NaN;
}

const ValueType* TypeTable(ValueTypeCode nCode) {
  if (nCode < 0 || nCode >= 20) return &GetTables().types[kTypeObject];
  return &GetTables().types[nCode];
}

intptr_t NextClassTypeCode() {
  static intptr_t nCounter = 20;
  return ++nCounter;
}

const InternedName* ValueToName(InterpreterContext* c, const Value& v) { return v.pType->pfnToName(c, v); }
String* ValueToString(InterpreterContext* c, const Value& v) { return v.pType->pfnToString(c, v); }
bool ValueToBoolean(const Value& v) { return v.pType->pfnToBoolean(v); }
int32_t ValueToInteger(const Value& v) { return v.pType->pfnToInteger(v); }
double ValueToNumber(const Value& v) { return v.pType->pfnToNumber(v); }

void ApplyTypedAdd(InterpreterContext* c, Value& l, const Value& r) { r.pType->pfnTypedAdd(c, l, r); }

void ApplyBinary(BinaryOp op, Value& l, const Value& r) {
  const ValueType& t = *r.pType;
  switch (op) {
    case BinaryOp::Add: t.pfnAdd(l, r); break;
    case BinaryOp::Subtract: t.pfnSub(l, r); break;
    case BinaryOp::Multiply: t.pfnMul(l, r); break;
    case BinaryOp::Divide: t.pfnDiv(l, r); break;
    case BinaryOp::Modulo: t.pfnMod(l, r); break;
    case BinaryOp::ShiftLeft: t.pfnShl(l, r); break;
    case BinaryOp::ShiftRight: t.pfnShr(l, r); break;
    case BinaryOp::UShiftRight: t.pfnUShr(l, r); break;
    case BinaryOp::And: t.pfnAnd(l, r); break;
    case BinaryOp::Or: t.pfnOr(l, r); break;
    case BinaryOp::Xor: t.pfnXor(l, r); break;
    case BinaryOp::Equals: t.pfnEquals(l, r); break;
    case BinaryOp::Less: t.pfnLess(l, r); break;
    case BinaryOp::StrictEquals: t.pfnStrictEquals(l, r); break;
  }
}

}  // namespace vexil
