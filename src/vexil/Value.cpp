/*
 * Implements the script language's value operations by double dispatch over per-kind function
 * tables. ApplyBinary and ApplyTypedAdd enter through the right operand's table; the function
 * found there reduces the right operand to an integer, float, atom or String and calls the
 * matching slot of the left operand's table, which writes the result over the left. Conversions
 * need one step, straight through the value's own table. The twenty built-in tables are built
 * together on first use: neutral defaults first, then the entries in which a kind differs. Text
 * work is charged to the running script through ChargeRunningBytes.
 */
#include "vexil/Value.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "vexil/NumberText.h"
#include "vexil/Object.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {

// A value of a counted kind can still hold a null object, so both tests are needed before the
// object is handed to Visit.
void RefVisitor::VisitValue(Value& value) {
  if (value.IsCounted() && value.u.pObject) Visit(value.u.pObject);
}

// --- shared conversions -----------------------------------------------------------------------

int32_t TruncateToInt(float f) {
  // The negated test also catches NaN, which fails both comparisons. Such values must not reach
  // the cast, which is undefined outside the int32 range. 3.9 gives 3, -3.9 gives -3, and
  // 2147483648 or NaN gives INT32_MIN.
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
  return int32_t(f);
}

// Keeps the low 32 bits of the truncated value instead of giving up beyond int32, as TruncateToInt
// does. 3000000000 becomes 3000000000 - 4294967296 = -1294967296. NaN and magnitudes past int64
// give 0, because the inner cast would be undefined for them.
int32_t WrapToInt(float f) {
  if (!(f >= -9223372036854775808.0f && f < 9223372036854775808.0f)) return 0;
  return int32_t(uint32_t(uint64_t(int64_t(f))));
}

namespace {
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A double as a float without undefined behaviour: beyond the float range (after rounding) the
// infinities.
float ToFloat(double d) {
  // Doubles between kMax and this limit round to kMax, those from the limit up round to infinity.
  // The limit tests must therefore come before the kMax tests below.
  constexpr double kLimit = 3.4028235677973366e38;  // the largest float plus half a step
  constexpr float kMax = std::numeric_limits<float>::max();
  // NaN fails the ordered comparisons that follow and would fall through to the cast, so it is
  // answered first.
  if (d != d) return kNaN;
  if (d >= kLimit) return HUGE_VALF;
  if (d <= -kLimit) return -HUGE_VALF;
  if (d > double(kMax)) return kMax;
  if (d < -double(kMax)) return -kMax;
  return float(d);
}

// Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return. Unlike isspace,
// the answer does not depend on the locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

// The strict conversion: after leading spaces the number must reach exactly to p + n. " 12" gives
// 12, while "12px", "12 " and an empty text give NaN. strtod knows nothing of n, so the text must
// be terminated; an embedded NUL stops it early and the end test then answers NaN.
double TextToNumber(const char* p, uint32_t n) {
  const char* pEnd = p + n;
  const char* q = p;
  while (q < pEnd && IsSpace(*q)) ++q;
  // The bytes a long text's conversion reads are charged to the running script (the digits
  // twice: strtod's scan and its conversion).
  ChargeRunningBytes(uint64_t(q - p));
  if (q == pEnd) return kNaN;
  // Decimal only: hexadecimal, infinity and NaN spellings are not numbers here.
  const char* d = q;
  // The sign is skipped for inspection only; strtod still starts at q and reads it itself. Testing
  // d rather than q makes "-0x10" and "-inf" fail in the same way as "0x10" and "inf".
  if (*d == '+' || *d == '-') ++d;
  if (d == pEnd || !((*d >= '0' && *d <= '9') || *d == '.')) return kNaN;
  if (*d == '0' && d + 1 < pEnd && (d[1] == 'x' || d[1] == 'X')) return kNaN;
  char* pStop = nullptr;
  const double v = std::strtod(q, &pStop);
  ChargeRunningBytes(2 * uint64_t(pStop - q));
  // pStop equals q when nothing was converted, as for a lone ".". The second test rejects
  // leftovers: "1e" converts just the "1" and stops before the "e".
  if (pStop == q || pStop != pEnd) return kNaN;
  // Numbers carry float precision throughout, so the double is rounded to float and widened again
  // for the return type.
  return double(ToFloat(v));
}

// The lenient conversion used by the bit operators. Base 0 lets the prefix choose the radix:
// "0x10" is 16, "010" is 8, "10" is 10. Trailing characters are ignored and a text without digits
// is 0. Large values clamp, so "4294967295" gives INT32_MAX and not -1.
int32_t TextToBits(const char* p) {
  const long long v = std::strtoll(p, nullptr, 0);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

// Reads a leading run of decimal digits and ignores the rest: "12px" is 12, "0x10" is 0. Unlike
// TextToBits it wraps modulo 2^32 instead of clamping, so "4294967297" is 1. The sum is unsigned
// because signed overflow would be undefined.
int32_t TextToInteger(const char* p) {
  while (IsSpace(*p)) ++p;
  bool bNeg = false;
  // The increment sits inside the test, so either sign is consumed while only a minus sets bNeg.
  if (*p == '+' || *p == '-') bNeg = *p++ == '-';
  uint32_t n = 0;
  const char* pDigits = p;
  while (*p >= '0' && *p <= '9') n = n * 10 + uint32_t(*p++ - '0');
  ChargeRunningBytes(uint64_t(p - pDigits));
  return int32_t(bNeg ? 0u - n : n);
}

namespace {

// Fit the object reference counting to the payload signature of the Retain and Release slots. The
// Tables constructor installs them for kinds above kTypeName.
void RetainCounted(ValuePayload p) { vexil::Retain(p.pObject); }
void ReleaseCounted(ValuePayload p) { vexil::Release(p.pObject); }

bool IsObjectKind(intptr_t n) { return (n >= kTypeObject && n <= kTypeNativeClass) || n >= kTypeFirstClass; }

// The wrappers' held values.
bool HeldBool(const Value& v) { return v.u.pObject && static_cast<const BooleanObject*>(v.u.pObject)->m_bValue; }
// An empty wrapper, one without an object, reads as NaN here; the same case is false in HeldBool
// and null in HeldString.
float HeldFloat(const Value& v) { return v.u.pObject ? static_cast<const NumberObject*>(v.u.pObject)->m_fValue : kNaN; }
String* HeldString(const Value& v) {
  return v.u.pObject ? static_cast<const StringObject*>(v.u.pObject)->GetString() : nullptr;
}

// The text of an atom, a string or a String wrapper ("" for an empty wrapper).
const char* TextOf(const Value& v) {
  // A kind not named here is taken for a String wrapper by an unchecked cast, so callers must have
  // established that the value is a text. The pointer is borrowed from the value's atom or String.
  switch (v.Code()) {
    case kTypeName: return v.u.pName->Text();
    case kTypeString: return static_cast<String*>(v.u.pObject)->Text();
    default: {
      String* s = HeldString(v);
      return s ? s->Text() : "";
    }
  }
}
uint32_t TextLength(const Value& v) {
  switch (v.Code()) {
    case kTypeName: return v.u.pName->Length();
    case kTypeString: return static_cast<String*>(v.u.pObject)->Length();
    default: {
      String* s = HeldString(v);
      return s ? s->Length() : 0;
    }
  }
}
float TextNumberOf(const Value& v) { return float(TextToNumber(TextOf(v), TextLength(v))); }
float TextNumberOf(const InternedName* p) { return float(TextToNumber(p->Text(), p->Length())); }
float TextNumberOf(const String* p) { return float(TextToNumber(p->Text(), p->Length())); }

// Compares the type table and the payload's bytes, so null and undefined differ and objects are
// the same only by identity. Numbers need separate functions for strict equality, because an
// integer 1 and a float 1.0 differ in both respects.
bool SamePayload(const Value& a, const Value& b) {
  return a.pType == b.pType && std::memcmp(&a.u, &b.u, sizeof(a.u)) == 0;
}
bool SameText(const char* a, uint32_t na, const char* b, uint32_t nb) {
  // Different lengths decide the answer before anything is charged or read.
  if (na != nb) return false;
  ChargeRunningBytes(na);
  return std::memcmp(a, b, na) == 0;
}

// --- numeric operators (slots 4 to 18) ---------------------------------------------------------

enum Op { kAdd, kSub, kMul, kDiv, kMod };

// The quotient is cut toward zero, so the remainder takes the sign of the left: 7.5 by 2 has
// quotient 3 and remainder 1.5, and -7 by 3 has quotient -2 and remainder -1. Zero is tested
// first; it has no usable quotient.
float FloatModulo(float x, float y) {
  if (y == 0.0f) return kNaN;
  const int32_t q = TruncateToInt(x / y);
  return x - y * float(q);
}

// O is fixed at compile time, so each instantiation is a single operation with the signature its
// table slot needs. Division by zero is left to IEEE arithmetic, which gives an infinity, or NaN
// for 0 / 0.
template <Op O>
float FloatOp(float a, float b) {
  switch (O) {
    case kAdd: return a + b;
    case kSub: return a - b;
    case kMul: return a * b;
    case kDiv: return a / b;
    default: return FloatModulo(a, b);
  }
}

// Sums, differences and products go through uint32_t so that overflow wraps instead of being
// undefined: 2147483647 + 1 gives -2147483648. Division yields a Number even when it is exact, so
// 7 / 2 is 3.5 and 6 / 3 is 2.0.
template <Op O>
void IntOp(Value& l, int32_t a, int32_t b) {
  switch (O) {
    case kAdd: l.SetInteger(int32_t(uint32_t(a) + uint32_t(b))); break;
    case kSub: l.SetInteger(int32_t(uint32_t(a) - uint32_t(b))); break;
    case kMul: l.SetInteger(int32_t(uint32_t(a) * uint32_t(b))); break;
    case kDiv: l.SetNumber(float(a) / float(b)); break;
    default:
      // Remainder by 0 would trap or be undefined in integers, and so would INT32_MIN % -1, whose
      // quotient does not fit. Any integer leaves 0 when divided by -1, so that case is answered
      // directly.
      if (b == 0) l.SetNumber(kNaN);
      else if (b == -1) l.SetInteger(0);
      else l.SetInteger(a % b);
  }
}

// Boolean and integer lefts.
template <Op O> void IntLeftInt(Value& l, int32_t r) { IntOp<O>(l, l.u.i, r); }
template <Op O> void IntLeftFloat(Value& l, float r) { l.SetNumber(FloatOp<O>(float(l.u.i), r)); }
// Float, text, Number and String wrapper lefts: their number, then floats.
template <Op O> void FloatLeftInt(Value& l, int32_t r) { l.SetNumber(FloatOp<O>(float(l.pType->ToNumber(l)), float(r))); }
// The left's number comes from its own ToNumber slot, which lets one template serve floats, atoms,
// Strings and two wrappers. It has to be read before SetNumber replaces the left's type; as an
// argument it is.
template <Op O> void FloatLeftFloat(Value& l, float r) { l.SetNumber(FloatOp<O>(float(l.pType->ToNumber(l)), r)); }
// The Boolean wrapper: its byte; divide and remainder in floats.
template <Op O> void BoolObjLeftInt(Value& l, int32_t r) {
  const int32_t a = HeldBool(l) ? 1 : 0;
  // A plain boolean left gives an integer remainder through IntOp, whereas the wrapper gives a
  // Number here. The other three operators stay in integers for both.
  if (O == kDiv || O == kMod) l.SetNumber(FloatOp<O>(float(a), float(r)));
  else IntOp<O>(l, a, r);
}
template <Op O> void BoolObjLeftFloat(Value& l, float r) { l.SetNumber(FloatOp<O>(HeldBool(l) ? 1.0f : 0.0f, r)); }

// The defaults for kinds without a number, one per slot signature. LeftNaN ends the dispatch at
// once for an unsuitable right; the other two answer for an unsuitable left after the right has
// been reduced.
void LeftNaN(Value& l, const Value&) { l.SetNumber(kNaN); }
void LeftNaNInt(Value& l, int32_t) { l.SetNumber(kNaN); }
void LeftNaNFloat(Value& l, float) { l.SetNumber(kNaN); }

using IntSlot = ValueType::ArithInt ValueType::*;
using FloatSlot = ValueType::ArithFloat ValueType::*;

// Arithmetic dispatch by the right operand's kind.
template <IntSlot I, FloatSlot F> void ArithIntRight(Value& l, const Value& r) { (l.pType->*I)(l, r.u.i); }
// The right's kind chose this function; the slot named by F is then looked up in the left's table.
// For "5" - 2.0 the right is a float, the left's SubtractFloat is FloatLeftFloat<kSub>, and the
// result is 3.0.
template <IntSlot I, FloatSlot F> void ArithFloatRight(Value& l, const Value& r) { (l.pType->*F)(l, r.u.f); }
// A text on the right is always made a number here, so this family computes "3" + "4" as 7.0.
// Joining texts belongs to the typed add.
template <IntSlot I, FloatSlot F> void ArithTextRight(Value& l, const Value& r) { (l.pType->*F)(l, TextNumberOf(r)); }
template <IntSlot I, FloatSlot F> void ArithBoolObjRight(Value& l, const Value& r) { (l.pType->*I)(l, HeldBool(r)); }
template <IntSlot I, FloatSlot F> void ArithNumObjRight(Value& l, const Value& r) { (l.pType->*F)(l, HeldFloat(r)); }

// --- shift and bit operators (slots 19 to 30) --------------------------------------------------

enum BitOp { kShl, kShr, kUShr, kAnd, kOr, kXor };

// Shift counts are masked to 0 .. 31, since larger ones would be undefined: a count of 33 shifts
// by 1 and a count of -1 by 31. Left shifts go through uint32_t for the same reason. An unsigned
// right shift comes back as int32_t, so -1 shifted by 0 is still -1 and by 1 is 2147483647.
template <BitOp O>
int32_t BitApply(int32_t a, int32_t r) {
  switch (O) {
    case kShl: return int32_t(uint32_t(a) << (r & 31));
    case kShr: return a >> (r & 31);
    case kUShr: return int32_t(uint32_t(a) >> (r & 31));
    case kAnd: return a & r;
    case kOr: return a | r;
    default: return a ^ r;
  }
}
// A float left: truncated for << and >>, wrapped for the others.
template <BitOp O> int32_t FloatBits(float f) { return (O == kShl || O == kShr) ? TruncateToInt(f) : WrapToInt(f); }

template <BitOp O> void IntLeftBits(Value& l, int32_t r) { l.SetInteger(BitApply<O>(l.u.i, r)); }
// The operator decides how the left is narrowed. 3000000000.0 becomes INT32_MIN before << or >>,
// but -1294967296 before &, | , ^ and the unsigned shift.
template <BitOp O> void FloatLeftBits(Value& l, int32_t r) { l.SetInteger(BitApply<O>(FloatBits<O>(l.u.f), r)); }
// Text lefts accept hexadecimal and octal here, through TextToBits: "0x1F" & 15 is 31 & 15 = 15.
// The arithmetic operators turn the same text into NaN.
template <BitOp O> void TextLeftBits(Value& l, int32_t r) { l.SetInteger(BitApply<O>(TextToBits(TextOf(l)), r)); }
template <BitOp O> void BoolObjLeftBits(Value& l, int32_t r) { l.SetInteger(BitApply<O>(HeldBool(l) ? 1 : 0, r)); }
template <BitOp O> void NumObjLeftBits(Value& l, int32_t r) { l.SetInteger(BitApply<O>(FloatBits<O>(HeldFloat(l)), r)); }
// Lefts without a number count as 0.
template <BitOp O> void ZeroLeftBits(Value& l, int32_t r) { l.SetInteger(BitApply<O>(0, r)); }

template <IntSlot I> void BitsIntRight(Value& l, const Value& r) { (l.pType->*I)(l, r.u.i); }
// The right side is truncated whatever the operator, unlike a float left. NaN becomes INT32_MIN,
// whose low five bits are 0, so shifting by NaN shifts by nothing.
template <IntSlot I> void BitsFloatRight(Value& l, const Value& r) { (l.pType->*I)(l, TruncateToInt(r.u.f)); }
template <IntSlot I> void BitsTextRight(Value& l, const Value& r) { (l.pType->*I)(l, TextToBits(TextOf(r))); }
template <IntSlot I> void BitsBoolObjRight(Value& l, const Value& r) { (l.pType->*I)(l, HeldBool(r)); }
template <IntSlot I> void BitsNumObjRight(Value& l, const Value& r) { (l.pType->*I)(l, TruncateToInt(HeldFloat(r))); }
// A right operand without a number counts as 0, yet the left's slot is still called: the left must
// be reduced to an integer, as in 5.7 | null, which is 5.
template <IntSlot I> void BitsDefaultRight(Value& l, const Value&) { (l.pType->*I)(l, 0); }

// --- conversions (slots 54 to 58) --------------------------------------------------------------

const InternedName* Intern(InterpreterContext* c, const char* p) { return c->Names().Intern(p); }
const InternedName* Intern(InterpreterContext* c, const char* p, size_t n) { return c->Names().Intern(p, n); }

const InternedName* NullAtom(InterpreterContext* c, const Value&) { return c->Common(kNameNull); }
const InternedName* UndefinedAtom(InterpreterContext* c, const Value&) { return c->Common(kNameUndefined); }
const InternedName* BoolAtom(InterpreterContext* c, const Value& v) { return c->Common(v.u.i ? kNameTrue : kNameFalse); }
const InternedName* IntAtom(InterpreterContext* c, const Value& v) {
  char ac[16];
  // The longest text, "-2147483648", takes 11 characters and a NUL, so 16 bytes always suffice and
  // n is the full length.
  const int n = std::snprintf(ac, sizeof ac, "%d", v.u.i);
  return Intern(c, ac, size_t(n));
}
const InternedName* FloatTextAtom(InterpreterContext* c, float f) {
  char ac[kNumberTextSize];
  NumberToText(ac, f);
  return Intern(c, ac);
}
const InternedName* FloatAtom(InterpreterContext* c, const Value& v) { return FloatTextAtom(c, v.u.f); }
const InternedName* FunctionAtom(InterpreterContext* c, const Value&) { return Intern(c, "[type Function]"); }
const InternedName* EnvListAtom(InterpreterContext* c, const Value&) { return Intern(c, "[type Object]"); }
const InternedName* AtomAtom(InterpreterContext*, const Value& v) { return v.u.pName; }
const InternedName* StringAtom(InterpreterContext*, const Value& v) { return StringIntern(static_cast<String*>(v.u.pObject)); }
const InternedName* BoolObjAtom(InterpreterContext* c, const Value& v) { return c->Common(HeldBool(v) ? kNameTrue : kNameFalse); }
const InternedName* NumObjAtom(InterpreterContext* c, const Value& v) { return FloatTextAtom(c, HeldFloat(v)); }
// An empty wrapper has no String to intern, so the atom of the empty text stands in for it.
const InternedName* StrObjAtom(InterpreterContext* c, const Value& v) {
  String* s = HeldString(v);
  return s ? StringIntern(s) : Intern(c, "", 0);
}
// A clip's text is its target path rather than the object text; TargetPath is also asked for an
// empty wrapper, with a null display object.
const InternedName* ClipAtom(InterpreterContext* c, const Value& v) {
  auto* p = static_cast<const DisplayObjectWrapper*>(v.u.pObject);
  return TargetPath(c, p ? p->Display() : nullptr);
}

// The object text: the result of the object's own plain "toString" when it is a text, else
// "[type Object]". Nested object texts end after a fixed depth.
constexpr uint32_t kObjectTextDepth = 32;
bool IsCallable(intptr_t n) { return n == kTypeNativeFunction || n == kTypeFunction || n == kTypeNativeClass; }
bool IsText(intptr_t n) { return n == kTypeName || n == kTypeString || n == kTypeStringObject; }
// The text result of toString in *pResult; false when there is none.
bool CallToString(InterpreterContext* c, const Value& v, Value* pResult) {
  auto* o = static_cast<Object*>(v.u.pObject);
  // A toString function may itself turn objects into text and come back here. The shared depth
  // counter admits 32 nested calls; the next one answers false, and its caller falls back to the
  // fixed text, which ends a toString that converts its own object.
  if (!o || c->m_nTextDepth >= kObjectTextDepth) return false;
  const MemberEntry* e = FindMemberInChain(o, c->Common(kNameToString));
  // Accessor members and members that are not functions are passed over without running anything.
  if (!e || e->IsAccessor() || !IsCallable(e->value.Code())) return false;
  // The called script may remove the member e points to or change the value v refers to, so the
  // function and the receiver are copied first and neither e nor v is read after the call.
  const Value fn = e->value;
  const Value self = v;
  ++c->m_nTextDepth;
  c->Call(fn, self, nullptr, 0, *pResult);
  --c->m_nTextDepth;
  return IsText(pResult->Code());
}
const InternedName* ObjectAtom(InterpreterContext* c, const Value& v) {
  Value r;
  // CallToString accepted the result as a text kind, so this slot is one of the atom or String
  // conversions and cannot lead back into ObjectAtom.
  if (CallToString(c, v, &r)) return r.pType->ToAtom(c, r);
  return Intern(c, "[type Object]");
}
String* ObjectString(InterpreterContext* c, const Value& v) {
  Value r;
  if (CallToString(c, v, &r)) return r.pType->ToString(c, r);
  return NewString(c, "[type Object]");
}

// The String of the atom form.
String* AtomString(InterpreterContext* c, const Value& v) {
  // Serves the kinds whose String is simply a copy of their atom form. A null atom is passed on as
  // a null String.
  const InternedName* p = v.pType->ToAtom(c, v);
  return p ? NewString(c, p) : nullptr;
}
// Builds the digits directly as a String. Going through AtomString would give the same text but
// also intern each number in the name table.
String* IntString(InterpreterContext* c, const Value& v) {
  char ac[16];
  const int n = std::snprintf(ac, sizeof ac, "%d", v.u.i);
  return NewString(c, ac, size_t(n));
}
String* FloatTextString(InterpreterContext* c, float f) {
  char ac[kNumberTextSize];
  NumberToText(ac, f);
  return NewString(c, ac);
}
String* FloatString(InterpreterContext* c, const Value& v) { return FloatTextString(c, v.u.f); }
String* NumObjString(InterpreterContext* c, const Value& v) { return FloatTextString(c, HeldFloat(v)); }
String* StringString(InterpreterContext*, const Value& v) {
  auto* p = static_cast<String*>(v.u.pObject);
  // A ToString slot hands its caller a reference to release, whether the String is new or
  // existing. Sharing the existing one therefore needs a retain; without it the caller's release
  // would drop the value's own hold.
  vexil::Retain(p);
  return p;
}
String* StrObjString(InterpreterContext* c, const Value& v) {
  String* p = HeldString(v);
  if (!p) return MakeEmptyString(c);
  vexil::Retain(p);
  return p;
}

bool False(const Value&) { return false; }
bool True(const Value&) { return true; }
bool IntBool(const Value& v) { return v.u.i != 0; }
// Written as a negated equality so that NaN counts as true; 0 and -0 are false.
bool FloatBool(const Value& v) { return !(v.u.f == 0.0f); }
// Length alone decides: the text "0" is true and the empty text is false.
bool TextBool(const Value& v) { return TextLength(v) != 0; }

int32_t Zero(const Value&) { return 0; }
int32_t IntInt(const Value& v) { return v.u.i; }
int32_t FloatInt(const Value& v) { return TruncateToInt(v.u.f); }
// Integer and number conversion differ for the same text: "12px" is 12 here but NaN through
// TextNumber, which needs the whole text to be a number.
int32_t TextInt(const Value& v) { return TextToInteger(TextOf(v)); }
int32_t NumObjInt(const Value& v) { return TruncateToInt(HeldFloat(v)); }

double NaN(const Value&) { return kNaN; }
// Passing through float rounds integers beyond 2^24: 16777217 becomes 16777216. Arithmetic on
// mixed operands thus sees the same value as this conversion.
double IntNumber(const Value& v) { return double(float(v.u.i)); }
double FloatNumber(const Value& v) { return v.u.f; }
double TextNumber(const Value& v) { return TextNumberOf(v); }
double NumObjNumber(const Value& v) { return HeldFloat(v); }

// --- typed add (slots 31 to 40) ----------------------------------------------------------------

// The left's text followed by the given text, as a new string; null when memory ran out.
void Concat(InterpreterContext* c, Value& l, const char* pRight, size_t nRight) {
  // ToString may return the very String the left holds, shared with other values. Append changes
  // its String in place, so it works on a fresh copy; the reference from ToString is dropped once
  // the copy exists.
  String* pLeft = l.pType->ToString(c, l);
  String* p = pLeft ? NewString(c, pLeft->Text(), pLeft->Length()) : nullptr;
  vexil::Release(pLeft);
  if (p && !p->Append(pRight, nRight)) {
    vexil::Release(p);
    p = nullptr;
  }
  // The left is replaced last because pRight can point into the left's own text, as when a string
  // is added to itself. AdoptObject takes over the reference held in p, so no release follows.
  if (p) l.AdoptObject(TypeTable(kTypeString), p);
  else l.SetNull();
}
void ConcatText(InterpreterContext* c, Value& l, const char* p) { Concat(c, l, p, std::strlen(p)); }

void Add2NullRight(InterpreterContext* c, Value& l, const Value&) { l.pType->Add2Null(c, l); }
void Add2UndefinedRight(InterpreterContext* c, Value& l, const Value&) { l.pType->Add2Undefined(c, l); }
// Booleans keep a slot apart from integers because a text left spells them out: "x" + true is
// "xtrue", while 5 + true is 6.
void Add2BoolRight(InterpreterContext* c, Value& l, const Value& r) { l.pType->Add2Boolean(c, l, r.u.i); }
void Add2IntRight(InterpreterContext* c, Value& l, const Value& r) { l.pType->Add2Int(c, l, r.u.i); }
void Add2FloatRight(InterpreterContext* c, Value& l, const Value& r) { l.pType->Add2Float(c, l, r.u.f); }
void Add2AtomRight(InterpreterContext* c, Value& l, const Value& r) { l.pType->Add2Atom(c, l, r.u.pName); }
void Add2StringRight(InterpreterContext* c, Value& l, const Value& r) {
  l.pType->Add2String(c, l, static_cast<String*>(r.u.pObject));
}
void Add2NativeRight(InterpreterContext* c, Value& l, const Value& r) { l.pType->Add2Native(c, l, r); }
void Add2ObjectRight(InterpreterContext* c, Value& l, const Value& r) { l.pType->Add2Object(c, l, r); }
void Add2BoolObjRight(InterpreterContext* c, Value& l, const Value& r) { l.pType->Add2Boolean(c, l, HeldBool(r)); }
void Add2NumObjRight(InterpreterContext* c, Value& l, const Value& r) { l.pType->Add2Float(c, l, HeldFloat(r)); }
// An empty wrapper is added as the empty atom and still makes the result a text: 5 plus an empty
// wrapper is "5".
void Add2StrObjRight(InterpreterContext* c, Value& l, const Value& r) {
  // The wrapped string stays held by the right operand while the left is replaced.
  if (String* s = HeldString(r)) l.pType->Add2String(c, l, s);
  else if (const InternedName* pEmpty = c->Names().Intern("", 0)) l.pType->Add2Atom(c, l, pEmpty);
  else l.SetNull();
}

// Defaults for lefts that cannot be added to, one per signature. They also cover a numeric left
// followed by null or undefined, so 1 + null is NaN in the typed add.
void Add2NaN(InterpreterContext*, Value& l, const Value&) { l.SetNumber(kNaN); }
void Add2NaNNone(InterpreterContext*, Value& l) { l.SetNumber(kNaN); }
void Add2NaNInt(InterpreterContext*, Value& l, int32_t) { l.SetNumber(kNaN); }
void Add2NaNFloat(InterpreterContext*, Value& l, float) { l.SetNumber(kNaN); }
void Add2NaNAtom(InterpreterContext*, Value& l, const InternedName*) { l.SetNumber(kNaN); }
void Add2NaNString(InterpreterContext*, Value& l, String*) { l.SetNumber(kNaN); }

// Any left followed by a text: the left's text, then the right's.
void Add2TextAtom(InterpreterContext* c, Value& l, const InternedName* r) { Concat(c, l, r->Text(), r->Length()); }
void Add2TextString(InterpreterContext* c, Value& l, String* r) { Concat(c, l, r->Text(), r->Length()); }

// Integer-like lefts (booleans, integers, the Boolean wrapper) and float-like lefts.
int32_t IntLikeOf(const Value& l) { return l.Code() == kTypeBooleanObject ? (HeldBool(l) ? 1 : 0) : l.u.i; }
float FloatLikeOf(const Value& l) { return l.Code() == kTypeNumberObject ? HeldFloat(l) : l.u.f; }
// Adds through uint32_t so that overflow wraps. For a Boolean wrapper left, IntLikeOf supplies the
// held value as 0 or 1.
void Add2IntLeftInt(InterpreterContext*, Value& l, int32_t r) {
  l.SetInteger(int32_t(uint32_t(IntLikeOf(l)) + uint32_t(r)));
}
void Add2IntLeftFloat(InterpreterContext*, Value& l, float r) { l.SetNumber(float(IntLikeOf(l)) + r); }
void Add2FloatLeftInt(InterpreterContext*, Value& l, int32_t r) { l.SetNumber(FloatLikeOf(l) + float(r)); }
void Add2FloatLeftFloat(InterpreterContext*, Value& l, float r) { l.SetNumber(FloatLikeOf(l) + r); }

// Text lefts.
void TextAddNull(InterpreterContext* c, Value& l) { ConcatText(c, l, "null"); }
void TextAddUndefined(InterpreterContext* c, Value& l) { ConcatText(c, l, "undefined"); }
void TextAddBool(InterpreterContext* c, Value& l, int32_t r) { ConcatText(c, l, r ? "true" : "false"); }
void TextAddInt(InterpreterContext* c, Value& l, int32_t r) {
  char ac[16];
  std::snprintf(ac, sizeof ac, "%d", r);
  ConcatText(c, l, ac);
}
void TextAddFloat(InterpreterContext* c, Value& l, float r) {
  char ac[kNumberTextSize];
  NumberToText(ac, r);
  ConcatText(c, l, ac);
}
void TextAddNative(InterpreterContext* c, Value& l, const Value&) { ConcatText(c, l, "[type Function]"); }
void TextAddObject(InterpreterContext* c, Value& l, const Value& r) {
  // The right's text can come from a script's toString. The returned reference is kept until
  // Concat has copied the bytes, then released.
  String* p = r.pType->ToString(c, r);
  if (!p) {
    l.SetNull();
    return;
  }
  Concat(c, l, p->Text(), p->Length());
  vexil::Release(p);
}

// --- equality, ordering and strict equality (slots 41 to 53) -----------------------------------

void SetFalse(Value& l, const Value&) { l.SetBoolean(false); }
void FalseFloat(Value& l, float) { l.SetBoolean(false); }
void FalseInt(Value& l, int32_t) { l.SetBoolean(false); }
void FalseAtom(Value& l, const InternedName*) { l.SetBoolean(false); }
void FalseString(Value& l, String*) { l.SetBoolean(false); }
void SetSame(Value& l, const Value& r) { l.SetBoolean(SamePayload(l, r)); }

// The number of a numeric left (booleans, integers, floats, the Boolean and Number wrappers).
float NumericOf(const Value& l) {
  // The default branch reads the integer payload, which is right for booleans and integers only;
  // this must not be called for kinds outside the numeric group.
  switch (l.Code()) {
    case kTypeNumber: return l.u.f;
    case kTypeNumberObject: return HeldFloat(l);
    case kTypeBooleanObject: return HeldBool(l) ? 1.0f : 0.0f;
    default: return float(l.u.i);
  }
}

// Integers are compared for equality as floats, which lets one left slot serve integer, float and
// wrapper rights. The comparison is exact up to 2^24.
void EqualsIntRight(Value& l, const Value& r) { l.pType->EqualsFloat(l, float(r.u.i)); }
void EqualsFloatRight(Value& l, const Value& r) { l.pType->EqualsFloat(l, r.u.f); }
void EqualsAtomRight(Value& l, const Value& r) { l.pType->EqualsAtom(l, r.u.pName); }
void EqualsStringRight(Value& l, const Value& r) { l.pType->EqualsString(l, static_cast<String*>(r.u.pObject)); }
void EqualsBoolObjRight(Value& l, const Value& r) { l.pType->EqualsFloat(l, HeldBool(r) ? 1.0f : 0.0f); }
void EqualsNumObjRight(Value& l, const Value& r) { l.pType->EqualsFloat(l, HeldFloat(r)); }
// An empty wrapper on the right equals nothing, not even another empty wrapper.
void EqualsStrObjRight(Value& l, const Value& r) {
  if (String* s = HeldString(r)) l.pType->EqualsString(l, s);
  else l.SetBoolean(false);
}
// Null and undefined equal each other and nothing else. The mirrored case agrees: a null left
// keeps the default false for numbers and texts.
void EqualsNullRight(Value& l, const Value&) { l.SetBoolean(l.Code() == kTypeNull || l.Code() == kTypeUndefined); }

void NumericEqualsFloat(Value& l, float r) { l.SetBoolean(NumericOf(l) == r); }
void NumericEqualsAtom(Value& l, const InternedName* r) { l.SetBoolean(NumericOf(l) == TextNumberOf(r)); }
void NumericEqualsString(Value& l, String* r) { l.SetBoolean(NumericOf(l) == TextNumberOf(r)); }
// A text against a number compares as numbers, so "1.0" equals 1; a text that is not a number
// becomes NaN and equals nothing. Two texts compare by bytes, so "1.0" and "1" differ.
void TextEqualsFloat(Value& l, float r) { l.SetBoolean(TextNumberOf(l) == r); }
void TextEqualsAtom(Value& l, const InternedName* r) {
  l.SetBoolean(SameText(TextOf(l), TextLength(l), r->Text(), r->Length()));
}
void TextEqualsString(Value& l, String* r) { l.SetBoolean(SameText(TextOf(l), TextLength(l), r->Text(), r->Length())); }

void LessIntRight(Value& l, const Value& r) { l.pType->LessInt(l, r.u.i); }
void LessFloatRight(Value& l, const Value& r) { l.pType->LessFloat(l, r.u.f); }
void LessAtomRight(Value& l, const Value& r) { l.pType->LessAtom(l, r.u.pName); }
void LessStringRight(Value& l, const Value& r) { l.pType->LessString(l, static_cast<String*>(r.u.pObject)); }
void LessBoolObjRight(Value& l, const Value& r) { l.pType->LessFloat(l, HeldBool(r) ? 1.0f : 0.0f); }
void LessNumObjRight(Value& l, const Value& r) { l.pType->LessFloat(l, HeldFloat(r)); }
void LessStrObjRight(Value& l, const Value& r) {
  if (String* s = HeldString(r)) l.pType->LessString(l, s);
  else l.pType->LessFloat(l, kNaN);
}
// Reuses the NaN path: numeric, text, null and undefined lefts answer undefined, and other lefts
// keep their default false.
void LessNullRight(Value& l, const Value&) { l.pType->LessFloat(l, kNaN); }

// Ordering has three results. NaN on either side gives undefined instead of false, so "abc" < 5 is
// undefined.
void LessNumbers(Value& l, float a, float b) {
  if (a != a || b != b) l.SetUndefined();
  else l.SetBoolean(a < b);
}
// Unsigned byte order, with a prefix sorting first: "ab" comes before "abc", and "10" before "9".
// Only the common length is compared and charged; the lengths then break a tie.
bool TextBefore(const char* a, uint32_t na, const char* b, uint32_t nb) {
  const uint32_t n = na < nb ? na : nb;
  ChargeRunningBytes(n);
  const int c = std::memcmp(a, b, n);
  return c < 0 || (c == 0 && na < nb);
}
// Integer-like lefts with an integer compare as integers.
void IntLessInt(Value& l, int32_t r) { l.SetBoolean(IntLikeOf(l) < r); }
void NumericLessInt(Value& l, int32_t r) { LessNumbers(l, NumericOf(l), float(r)); }
void NumericLessFloat(Value& l, float r) { LessNumbers(l, NumericOf(l), r); }
void NumericLessAtom(Value& l, const InternedName* r) { LessNumbers(l, NumericOf(l), TextNumberOf(r)); }
void NumericLessString(Value& l, String* r) { LessNumbers(l, NumericOf(l), TextNumberOf(r)); }
void TextLessInt(Value& l, int32_t r) { LessNumbers(l, TextNumberOf(l), float(r)); }
void TextLessFloat(Value& l, float r) { LessNumbers(l, TextNumberOf(l), r); }
void TextLessAtom(Value& l, const InternedName* r) {
  l.SetBoolean(TextBefore(TextOf(l), TextLength(l), r->Text(), r->Length()));
}
void TextLessString(Value& l, String* r) { l.SetBoolean(TextBefore(TextOf(l), TextLength(l), r->Text(), r->Length())); }
void UndefinedLessInt(Value& l, int32_t) { l.SetUndefined(); }
void UndefinedLessFloat(Value& l, float) { l.SetUndefined(); }
void UndefinedLessAtom(Value& l, const InternedName*) { l.SetUndefined(); }
void UndefinedLessString(Value& l, String*) { l.SetUndefined(); }

// Integers and floats share one strict slot, so integer 1 strictly equals 1.0. Lefts of other
// kinds keep the default false there, which makes "1" and 1 strictly unequal.
void StrictIntRight(Value& l, const Value& r) { l.pType->StrictEqualsFloat(l, float(r.u.i)); }
void StrictFloatRight(Value& l, const Value& r) { l.pType->StrictEqualsFloat(l, r.u.f); }
void StrictAtomRight(Value& l, const Value& r) { l.pType->StrictEqualsAtom(l, r.u.pName); }
void StrictStringRight(Value& l, const Value& r) {
  l.pType->StrictEqualsString(l, static_cast<String*>(r.u.pObject));
}
void NumberStrictFloat(Value& l, float r) { l.SetBoolean(NumericOf(l) == r); }
// Atoms are interned, so equal texts mean the same pointer and no bytes need reading. An atom
// against a String has no such guarantee and goes through TextEqualsString.
void AtomStrictAtom(Value& l, const InternedName* r) { l.SetBoolean(l.u.pName == r); }

// --- the built-in tables -----------------------------------------------------------------------

template <Op O, IntSlot I, FloatSlot F>
void SetArith(ValueType& t, ValueType::Arith ValueType::*pDispatch, intptr_t nRightKind) {
  // The kind as right operand: picks how its value is extracted before the left's slot is called.
  // Kinds not listed keep LeftNaN from the defaults.
  switch (nRightKind) {
    case kTypeBoolean:
    case kTypeInteger: t.*pDispatch = ArithIntRight<I, F>; break;
    case kTypeNumber: t.*pDispatch = ArithFloatRight<I, F>; break;
    case kTypeName:
    case kTypeString:
    case kTypeStringObject: t.*pDispatch = ArithTextRight<I, F>; break;
    case kTypeBooleanObject: t.*pDispatch = ArithBoolObjRight<I, F>; break;
    case kTypeNumberObject: t.*pDispatch = ArithNumObjRight<I, F>; break;
    default: break;
  }
  // The same kind now as left operand, whatever the parameter's name suggests: these slots receive
  // the right operand already reduced to an integer or float.
  switch (nRightKind) {
    case kTypeBoolean:
    case kTypeInteger:
      t.*I = IntLeftInt<O>;
      t.*F = IntLeftFloat<O>;
      break;
    case kTypeNumber:
    case kTypeName:
    case kTypeString:
    case kTypeNumberObject:
    case kTypeStringObject:
      t.*I = FloatLeftInt<O>;
      t.*F = FloatLeftFloat<O>;
      break;
    case kTypeBooleanObject:
      t.*I = BoolObjLeftInt<O>;
      t.*F = BoolObjLeftFloat<O>;
      break;
    default: break;
  }
}

template <BitOp O, IntSlot I>
void SetBits(ValueType& t, ValueType::Arith ValueType::*pDispatch, intptr_t nKind) {
  // Unlike SetArith this sets a fallback for every kind, counting a side without a number as 0,
  // and the cases below then replace both halves together.
  t.*pDispatch = BitsDefaultRight<I>;
  t.*I = ZeroLeftBits<O>;
  switch (nKind) {
    case kTypeBoolean:
    case kTypeInteger:
      t.*pDispatch = BitsIntRight<I>;
      t.*I = IntLeftBits<O>;
      break;
    case kTypeNumber:
      t.*pDispatch = BitsFloatRight<I>;
      t.*I = FloatLeftBits<O>;
      break;
    case kTypeName:
    case kTypeString:
    case kTypeStringObject:
      t.*pDispatch = BitsTextRight<I>;
      t.*I = TextLeftBits<O>;
      break;
    case kTypeBooleanObject:
      t.*pDispatch = BitsBoolObjRight<I>;
      t.*I = BoolObjLeftBits<O>;
      break;
    case kTypeNumberObject:
      t.*pDispatch = BitsNumObjRight<I>;
      t.*I = NumObjLeftBits<O>;
      break;
    default: break;
  }
}

// Each line ties an operator to its slots by hand, and the compiler cannot notice a mismatch
// because the slots of different operators share types. A new operator needs its line here and its
// defaults in FillDefaultOperations.
void FillOperators(ValueType& t, intptr_t k) {
  SetArith<kAdd, &ValueType::AddInt, &ValueType::AddFloat>(t, &ValueType::AddDispatch, k);
  SetArith<kSub, &ValueType::SubtractInt, &ValueType::SubtractFloat>(t, &ValueType::SubtractDispatch, k);
  SetArith<kMul, &ValueType::MultiplyInt, &ValueType::MultiplyFloat>(t, &ValueType::MultiplyDispatch, k);
  SetArith<kDiv, &ValueType::DivideInt, &ValueType::DivideFloat>(t, &ValueType::DivideDispatch, k);
  SetArith<kMod, &ValueType::ModuloInt, &ValueType::ModuloFloat>(t, &ValueType::ModuloDispatch, k);
  SetBits<kShl, &ValueType::ShiftLeftInt>(t, &ValueType::ShiftLeftDispatch, k);
  SetBits<kShr, &ValueType::ShiftRightInt>(t, &ValueType::ShiftRightDispatch, k);
  SetBits<kUShr, &ValueType::ShiftRightUnsignedInt>(t, &ValueType::ShiftRightUnsignedDispatch, k);
  SetBits<kAnd, &ValueType::BitAndInt>(t, &ValueType::BitAndDispatch, k);
  SetBits<kOr, &ValueType::BitOrInt>(t, &ValueType::BitOrDispatch, k);
  SetBits<kXor, &ValueType::BitXorInt>(t, &ValueType::BitXorDispatch, k);
}

void FillTypedAdd(ValueType& t, intptr_t k) {
  switch (k) {
    case kTypeNull: t.Add2Dispatch = Add2NullRight; break;
    case kTypeUndefined: t.Add2Dispatch = Add2UndefinedRight; break;
    case kTypeBoolean: t.Add2Dispatch = Add2BoolRight; break;
    case kTypeInteger: t.Add2Dispatch = Add2IntRight; break;
    case kTypeNumber: t.Add2Dispatch = Add2FloatRight; break;
    case kTypeName: t.Add2Dispatch = Add2AtomRight; break;
    case kTypeString: t.Add2Dispatch = Add2StringRight; break;
    case kTypeNativeFunction: t.Add2Dispatch = Add2NativeRight; break;
    case kTypeBooleanObject: t.Add2Dispatch = Add2BoolObjRight; break;
    case kTypeNumberObject: t.Add2Dispatch = Add2NumObjRight; break;
    case kTypeStringObject: t.Add2Dispatch = Add2StrObjRight; break;
    // Object kinds are passed on whole so that a text left can ask for their text. Whatever
    // remains is added as if it were undefined.
    default: t.Add2Dispatch = IsObjectKind(k) ? Add2ObjectRight : Add2UndefinedRight;
  }
  // Every left followed by a text joins texts.
  t.Add2Atom = Add2TextAtom;
  t.Add2String = Add2TextString;
  // The kind as left operand. Null, undefined and object lefts are not listed and keep NaN for a
  // non-text right, though the two text slots above still join: null + "a" is "nulla".
  switch (k) {
    case kTypeBoolean:
    case kTypeInteger:
    case kTypeBooleanObject:
      t.Add2Boolean = t.Add2Int = Add2IntLeftInt;
      t.Add2Float = Add2IntLeftFloat;
      break;
    case kTypeNumber:
    case kTypeNumberObject:
      t.Add2Boolean = t.Add2Int = Add2FloatLeftInt;
      t.Add2Float = Add2FloatLeftFloat;
      break;
    case kTypeName:
    case kTypeString:
    case kTypeStringObject:
      t.Add2Null = TextAddNull;
      t.Add2Undefined = TextAddUndefined;
      t.Add2Boolean = TextAddBool;
      t.Add2Int = TextAddInt;
      t.Add2Float = TextAddFloat;
      t.Add2Native = TextAddNative;
      t.Add2Object = TextAddObject;
      break;
    default: break;
  }
}

void FillComparisons(ValueType& t, intptr_t k) {
  switch (k) {
    case kTypeNull:
    case kTypeUndefined:
      t.EqualsDispatch = EqualsNullRight;
      t.LessDispatch = LessNullRight;
      t.LessInt = UndefinedLessInt;
      t.LessFloat = UndefinedLessFloat;
      t.LessAtom = UndefinedLessAtom;
      t.LessString = UndefinedLessString;
      break;
    // No strict entry is set, so the default SetSame remains: true strictly equals another true
    // but not the integer 1.
    case kTypeBoolean:
      t.EqualsDispatch = EqualsIntRight;
      t.LessDispatch = LessIntRight;
      break;
    case kTypeInteger:
      t.EqualsDispatch = EqualsIntRight;
      t.LessDispatch = LessIntRight;
      t.StrictEqualsDispatch = StrictIntRight;
      break;
    case kTypeNumber:
      t.EqualsDispatch = EqualsFloatRight;
      t.LessDispatch = LessFloatRight;
      t.StrictEqualsDispatch = StrictFloatRight;
      break;
    case kTypeName:
      t.EqualsDispatch = EqualsAtomRight;
      t.LessDispatch = LessAtomRight;
      t.StrictEqualsDispatch = StrictAtomRight;
      break;
    case kTypeString:
      t.EqualsDispatch = EqualsStringRight;
      t.LessDispatch = LessStringRight;
      t.StrictEqualsDispatch = StrictStringRight;
      break;
    // Wrappers compare by held value here but keep SetSame for strict equality. Two Number
    // wrappers of 5 are equal, and strictly equal only when they are the same object.
    case kTypeBooleanObject:
      t.EqualsDispatch = EqualsBoolObjRight;
      t.LessDispatch = LessBoolObjRight;
      break;
    case kTypeNumberObject:
      t.EqualsDispatch = EqualsNumObjRight;
      t.LessDispatch = LessNumObjRight;
      break;
    case kTypeStringObject:
      t.EqualsDispatch = EqualsStrObjRight;
      t.LessDispatch = LessStrObjRight;
      break;
    case kTypeNativeFunction: break;
    default:
      // Objects are equal by identity alone; comparing one does not run its script functions.
      if (k == kTypeEnvList || IsObjectKind(k)) t.EqualsDispatch = SetSame;
  }
  switch (k) {
    case kTypeBoolean:
    case kTypeInteger:
    case kTypeNumber:
    case kTypeBooleanObject:
    case kTypeNumberObject:
      t.EqualsFloat = NumericEqualsFloat;
      t.EqualsAtom = NumericEqualsAtom;
      t.EqualsString = NumericEqualsString;
      // Integer-like lefts order exactly against an integer: 16777216 < 16777217 is true, although
      // both round to the same float. Float lefts must convert the right operand anyway.
      t.LessInt = (k == kTypeBoolean || k == kTypeInteger || k == kTypeBooleanObject) ? IntLessInt : NumericLessInt;
      t.LessFloat = NumericLessFloat;
      t.LessAtom = NumericLessAtom;
      t.LessString = NumericLessString;
      if (k == kTypeInteger || k == kTypeNumber) t.StrictEqualsFloat = NumberStrictFloat;
      break;
    case kTypeName:
    case kTypeString:
    case kTypeStringObject:
      t.EqualsFloat = TextEqualsFloat;
      t.EqualsAtom = TextEqualsAtom;
      t.EqualsString = TextEqualsString;
      t.LessInt = TextLessInt;
      t.LessFloat = TextLessFloat;
      t.LessAtom = TextLessAtom;
      t.LessString = TextLessString;
      if (k == kTypeName) {
        t.StrictEqualsAtom = AtomStrictAtom;
        t.StrictEqualsString = TextEqualsString;
      } else if (k == kTypeString) {
        t.StrictEqualsAtom = TextEqualsAtom;
        t.StrictEqualsString = TextEqualsString;
      }
      break;
    default: break;
  }
}

// Sets just the slots that differ from the defaults, which are true, 0 and NaN. Null, for example,
// overrides its truth value but keeps integer 0 and number NaN.
void FillConversions(ValueType& t, intptr_t k) {
  switch (k) {
    case kTypeNull:
      t.ToAtom = NullAtom; t.ToString = AtomString; t.ToBoolean = False;
      break;
    case kTypeUndefined:
      t.ToAtom = UndefinedAtom; t.ToString = AtomString; t.ToBoolean = False;
      break;
    case kTypeBoolean:
      t.ToAtom = BoolAtom; t.ToString = AtomString; t.ToBoolean = IntBool; t.ToInteger = IntInt; t.ToNumber = IntNumber;
      break;
    case kTypeInteger:
      t.ToAtom = IntAtom; t.ToString = IntString; t.ToBoolean = IntBool; t.ToInteger = IntInt; t.ToNumber = IntNumber;
      break;
    case kTypeNumber:
      t.ToAtom = FloatAtom; t.ToString = FloatString; t.ToBoolean = FloatBool; t.ToInteger = FloatInt;
      t.ToNumber = FloatNumber;
      break;
    case kTypeNativeFunction:
    case kTypeFunction:
    case kTypeNativeClass:
      t.ToAtom = FunctionAtom; t.ToString = AtomString;
      break;
    case kTypeName:
      t.ToAtom = AtomAtom; t.ToString = AtomString; t.ToBoolean = TextBool; t.ToInteger = TextInt;
      t.ToNumber = TextNumber;
      break;
    case kTypeEnvList:
      t.ToAtom = EnvListAtom; t.ToString = AtomString;
      break;
    case kTypeString:
      t.ToAtom = StringAtom; t.ToString = StringString; t.ToBoolean = TextBool; t.ToInteger = TextInt;
      t.ToNumber = TextNumber;
      break;
    case kTypeMovieClip:
      t.ToAtom = ClipAtom; t.ToString = AtomString;
      break;
    // ToBoolean stays at the default, so a wrapper holding false is itself true, and its integer
    // and number conversions stay 0 and NaN. Arithmetic does see the held value, through the
    // wrapper's own operator functions.
    case kTypeBooleanObject:
      t.ToAtom = BoolObjAtom; t.ToString = AtomString;
      break;
    case kTypeNumberObject:
      t.ToAtom = NumObjAtom; t.ToString = NumObjString; t.ToInteger = NumObjInt; t.ToNumber = NumObjNumber;
      break;
    case kTypeStringObject:
      t.ToAtom = StrObjAtom; t.ToString = StrObjString; t.ToInteger = TextInt; t.ToNumber = TextNumber;
      break;
    default:
      t.ToAtom = ObjectAtom; t.ToString = ObjectString;
  }
}

// One table per built-in kind, indexed by its type code. The pBase pointers refer into this same
// array, so the object must stay where it was built and not be copied.
struct Tables {
  ValueType types[20];
  Tables() {
    for (int i = 0; i < 20; ++i) {
      ValueType& t = types[i];
      // Must come first: it clears the whole table, and the fill steps below rely on its defaults
      // for the entries they leave alone.
      FillDefaultOperations(&t);
      t.nCode = i;
      // Kinds up to kTypeName own no counted object and keep the empty Retain and Release; the
      // later ones count references.
      if (i > kTypeName) {
        t.Retain = RetainCounted;
        t.Release = ReleaseCounted;
      }
      if (i >= kTypeSuperObject) t.pBase = &types[kTypeObject];
      FillOperators(t, i);
      FillTypedAdd(t, i);
      FillComparisons(t, i);
      FillConversions(t, i);
    }
  }
};

Tables& GetTables() {
  // A function-local static is built once, on the first call, even when several threads arrive
  // together.
  static Tables t;
  return t;
}
}  // namespace

// Clears the table, leaving the base pointer null and the code 0 for the caller to set, then gives
// the operation slots neutral functions. The dispatchers call slots without testing for null, so a
// slot added to ValueType and used by them needs a default here.
void FillDefaultOperations(ValueType* t) {
  std::memset(static_cast<void*>(t), 0, sizeof *t);
  t->Retain = NoPayloadOperation;
  t->Release = NoPayloadOperation;
  t->AddDispatch = LeftNaN; t->AddInt = LeftNaNInt; t->AddFloat = LeftNaNFloat;
  t->SubtractDispatch = LeftNaN; t->SubtractInt = LeftNaNInt; t->SubtractFloat = LeftNaNFloat;
  t->MultiplyDispatch = LeftNaN; t->MultiplyInt = LeftNaNInt; t->MultiplyFloat = LeftNaNFloat;
  t->DivideDispatch = LeftNaN; t->DivideInt = LeftNaNInt; t->DivideFloat = LeftNaNFloat;
  t->ModuloDispatch = LeftNaN; t->ModuloInt = LeftNaNInt; t->ModuloFloat = LeftNaNFloat;
  // Two bit functions cover the defaults of six operators, because the left counts as 0: shifting
  // 0 gives 0, the same as 0 & r, and 0 ^ r equals 0 | r.
  t->ShiftLeftDispatch = BitsDefaultRight<&ValueType::ShiftLeftInt>; t->ShiftLeftInt = ZeroLeftBits<kAnd>;
  t->ShiftRightDispatch = BitsDefaultRight<&ValueType::ShiftRightInt>; t->ShiftRightInt = ZeroLeftBits<kAnd>;
  t->ShiftRightUnsignedDispatch = BitsDefaultRight<&ValueType::ShiftRightUnsignedInt>;
  t->ShiftRightUnsignedInt = ZeroLeftBits<kAnd>;
  t->BitAndDispatch = BitsDefaultRight<&ValueType::BitAndInt>; t->BitAndInt = ZeroLeftBits<kAnd>;
  t->BitOrDispatch = BitsDefaultRight<&ValueType::BitOrInt>; t->BitOrInt = ZeroLeftBits<kOr>;
  t->BitXorDispatch = BitsDefaultRight<&ValueType::BitXorInt>; t->BitXorInt = ZeroLeftBits<kOr>;
  t->Add2Dispatch = Add2UndefinedRight;
  t->Add2Null = Add2NaNNone; t->Add2Undefined = Add2NaNNone;
  t->Add2Boolean = Add2NaNInt; t->Add2Int = Add2NaNInt; t->Add2Float = Add2NaNFloat;
  t->Add2Atom = Add2NaNAtom; t->Add2String = Add2NaNString;
  t->Add2Native = Add2NaN; t->Add2Object = Add2NaN;
  t->EqualsDispatch = SetFalse; t->EqualsFloat = FalseFloat; t->EqualsAtom = FalseAtom; t->EqualsString = FalseString;
  t->LessDispatch = SetFalse; t->LessInt = FalseInt; t->LessFloat = FalseFloat; t->LessAtom = FalseAtom;
  t->LessString = FalseString;
  t->StrictEqualsDispatch = SetSame; t->StrictEqualsFloat = FalseFloat; t->StrictEqualsAtom = FalseAtom;
  t->StrictEqualsString = FalseString;
  t->ToAtom = UndefinedAtom;
  t->ToString = AtomString;
  t->ToBoolean = True;
  t->ToInteger = Zero;
  t->ToNumber = NaN;
}

// Lets retain and release be called through the table for plain kinds too, without a test of the
// kind.
void NoPayloadOperation(ValuePayload) {}

namespace detail {
// Null until MakeTypeTables has run once.
std::atomic<const ValueType*> g_pBuiltinTypes{nullptr};

const ValueType* MakeTypeTables(ValueTypeCode nCode) {
  Tables& t = GetTables();
  // The release order makes the finished tables visible to a thread that reads the pointer with
  // acquire. Repeated calls store the same address.
  g_pBuiltinTypes.store(t.types, std::memory_order_release);
  // A code outside the twenty built-in ones gets the plain object table, so the index cannot leave
  // the array.
  if (nCode < 0 || nCode >= 20) return &t.types[kTypeObject];
  return &t.types[nCode];
}
}  // namespace detail

intptr_t NextClassTypeCode() {
  static intptr_t nCounter = kTypeLastBuiltinClass;
  // Increments before returning, so the first class gets the code after kTypeLastBuiltinClass and
  // codes are not reused.
  return ++nCounter;
}

const Value& UndefinedValue() {
  // One shared value, built on the first call, so the returned reference stays valid after the
  // caller returns.
  static const Value kUndefined = [] {
    Value v;
    v.SetUndefined();
    return v;
  }();
  return kUndefined;
}

const InternedName* ToAtom(InterpreterContext* c, const Value& v) { return v.pType->ToAtom(c, v); }
String* ToString(InterpreterContext* c, const Value& v) { return v.pType->ToString(c, v); }
bool ToBoolean(const Value& v) { return v.pType->ToBoolean(v); }
int32_t ToInteger(const Value& v) { return v.pType->ToInteger(v); }
double ToNumber(const Value& v) { return v.pType->ToNumber(v); }

// Keeps the integer and float kinds apart, where ToNumber widens both to double. It is also laxer:
// objects and Boolean wrappers give integer 0 rather than NaN.
Value ValueToNumber(const Value& v) {
  Value r;
  switch (v.Code()) {
    case kTypeNull:
    case kTypeUndefined: r.SetNumber(kNaN); break;
    case kTypeBoolean: r.SetInteger(v.u.i ? 1 : 0); break;
    case kTypeInteger:
    case kTypeNumber: r = v; break;
    case kTypeName:
    case kTypeString:
    case kTypeStringObject: {
      const char* t = TextOf(v);
      char* pStop = nullptr;
      // Takes the numeric prefix instead of requiring the whole text, unlike TextToNumber: "12px"
      // is 12, "abc" and the empty text are 0, and "0x10" is 16.
      r.SetNumber(ToFloat(std::strtod(t, &pStop)));
      ChargeRunningBytes(2 * uint64_t(pStop - t));
      break;
    }
    case kTypeNumberObject: r.SetNumber(HeldFloat(v)); break;
    default: r.SetInteger(0);
  }
  return r;
}

// Accepts whole numbers and texts that are integers to their last character: 3.0 and "3" give 3,
// while 3.5, "3.5" and "3 " fail. Negative results count as success, so the caller must check the
// range. On failure the index is 0.
bool ValueToIndex(const Value& v, int32_t* pIndex) {
  *pIndex = 0;
  float f;
  switch (v.Code()) {
    case kTypeInteger: *pIndex = v.u.i; return true;
    case kTypeNumber: f = v.u.f; break;
    case kTypeNumberObject: f = HeldFloat(v); break;
    case kTypeName:
    case kTypeString:
    case kTypeStringObject: {
      const char* p = TextOf(v);
      const uint32_t n = TextLength(v);
      // Needed because strtoll stops where it started on an empty text, which the end test below
      // would take for a complete conversion to 0.
      if (n == 0) return false;
      char* pStop = nullptr;
      const long long k = std::strtoll(p, &pStop, 0);
      if (pStop != p + n) return false;
      *pIndex = k > INT32_MAX ? INT32_MAX : k < INT32_MIN ? INT32_MIN : int32_t(k);
      return true;
    }
    default: return false;
  }
  // NaN is unequal to itself, so the negated test rejects it along with fractions.
  if (!(f == std::trunc(f))) return false;
  *pIndex = TruncateToInt(f);
  return true;
}

// Wraps plain values and returns the remaining kinds unchanged. Null and undefined become a new
// empty object. When the object or the text cannot be made, the result is a default-constructed
// Value.
Value ValueToObject(InterpreterContext* c, const Value& v) {
  switch (v.Code()) {
    case kTypeNull:
    case kTypeUndefined: {
      Value r;
      if (Object* o = NewBareObject(c)) r.AdoptObject(o->Type(), o);
      return r;
    }
    case kTypeBoolean: return NewBooleanObject(c, v.u.i != 0);
    case kTypeInteger: return NewNumberObject(c, float(v.u.i));
    case kTypeNumber: return NewNumberObject(c, v.u.f);
    case kTypeName:
    case kTypeString: {
      String* s = ToString(c, v);
      if (!s) return Value();
      Value r = NewStringObject(c, s);
      // Gives back the reference obtained from ToString above.
      vexil::Release(s);
      return r;
    }
    default: return v;
  }
}

// Works from the code alone, so the Boolean, Number and String wrappers, like script classes, are
// "object" while their plain counterparts have their own names.
const char* TypeOfName(intptr_t nCode) {
  switch (nCode) {
    case kTypeNull: return "null";
    case kTypeUndefined: return "undefined";
    case kTypeBoolean: return "boolean";
    case kTypeInteger:
    case kTypeNumber: return "number";
    case kTypeNativeFunction:
    case kTypeFunction:
    case kTypeNativeClass: return "function";
    case kTypeName:
    case kTypeString: return "string";
    case kTypeEnvList: return "[envlist]";
    case kTypeMovieClip: return "movieclip";
    default: return "object";
  }
}

// The add that joins texts. For 5 + "a" with an atom on the right, Add2AtomRight calls the
// integer's Add2Atom, which is Add2TextAtom, and Concat leaves "5a" in l.
void ApplyTypedAdd(InterpreterContext* c, Value& l, const Value& r) { r.pType->Add2Dispatch(c, l, r); }

// The result replaces l, and the right operand's table starts the dispatch. For "1" == 1, the
// integer's EqualsIntRight calls the text's EqualsFloat with 1.0, which converts "1" and stores
// true. Less can also leave undefined in l, so callers must not assume a boolean.
void ApplyBinary(BinaryOp op, Value& l, const Value& r) {
  const ValueType& t = *r.pType;
  switch (op) {
    case BinaryOp::Add: t.AddDispatch(l, r); break;
    case BinaryOp::Subtract: t.SubtractDispatch(l, r); break;
    case BinaryOp::Multiply: t.MultiplyDispatch(l, r); break;
    case BinaryOp::Divide: t.DivideDispatch(l, r); break;
    case BinaryOp::Modulo: t.ModuloDispatch(l, r); break;
    case BinaryOp::ShiftLeft: t.ShiftLeftDispatch(l, r); break;
    case BinaryOp::ShiftRight: t.ShiftRightDispatch(l, r); break;
    case BinaryOp::UShiftRight: t.ShiftRightUnsignedDispatch(l, r); break;
    case BinaryOp::And: t.BitAndDispatch(l, r); break;
    case BinaryOp::Or: t.BitOrDispatch(l, r); break;
    case BinaryOp::Xor: t.BitXorDispatch(l, r); break;
    case BinaryOp::Equals: t.EqualsDispatch(l, r); break;
    case BinaryOp::Less: t.LessDispatch(l, r); break;
    case BinaryOp::StrictEquals: t.StrictEqualsDispatch(l, r); break;
  }
}

}  // namespace vexil
