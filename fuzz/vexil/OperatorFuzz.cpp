// The operator matrix over null, undefined, booleans, integers and floats, checked against a
// reference model written from the operator rules as a table by operand kind.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vexil/Value.h"

namespace {

// Reads the input as 11-byte records, an operator byte followed by two 5-byte operands, and
// evaluates each record twice. Reference picks Arith, Bits or Compare by operator index and
// predicts a kind and value, while Make builds real Values that ApplyBinary combines in place. Any
// difference in kind or value aborts. No state passes from one record to the next.
enum Kind { kNull, kUndefined, kBool, kInt, kFloat, kKindCount };
// The order is a contract: Reference sends indices 0-4 to Arith, 5-10 to Bits and 11-13 to
// Compare, and each helper switches on the position within its group. The entry point's modulo 14
// must match the length.
constexpr vexil::BinaryOp kOps[] = {
    vexil::BinaryOp::Add,        vexil::BinaryOp::Subtract,   vexil::BinaryOp::Multiply, vexil::BinaryOp::Divide,
    vexil::BinaryOp::Modulo,     vexil::BinaryOp::ShiftLeft,  vexil::BinaryOp::ShiftRight,
    vexil::BinaryOp::UShiftRight, vexil::BinaryOp::And,       vexil::BinaryOp::Or,       vexil::BinaryOp::Xor,
    vexil::BinaryOp::Equals,     vexil::BinaryOp::Less,       vexil::BinaryOp::StrictEquals};

struct Operand {
  Kind kind;
  // The integer itself, or 0 or 1 for a boolean. It stays 0 for the other kinds.
  int32_t i;
  float f;
};

// The expected result: a kind (integer, float, boolean or undefined) and its value.
struct Expect {
  Kind kind;
  int32_t i;
  float f;
};

bool IntLike(Kind k) { return k == kBool || k == kInt; }
bool Numeric(Kind k) { return IntLike(k) || k == kFloat; }
float AsFloat(const Operand& o) { return o.kind == kFloat ? o.f : float(o.i); }
// Converting an out-of-range float to int is undefined, so the range is tested first. NaN fails
// the test too and gives INT32_MIN.
int32_t Trunc(float f) { return (f >= -2147483648.0f && f < 2147483648.0f) ? int32_t(f) : INT32_MIN; }
// Keeps the low 32 bits instead of saturating: 3000000000.0f gives -1294967296 here but INT32_MIN
// from Trunc.
int32_t Wrap(float f) {
  if (!(f >= -9223372036854775808.0f && f < 9223372036854775808.0f)) return 0;
  return int32_t(uint32_t(uint64_t(int64_t(f))));
}
Expect Float(float f) { return {kFloat, 0, f}; }
Expect Int(int32_t n) { return {kInt, n, 0}; }
Expect Bool(bool b) { return {kBool, b ? 1 : 0, 0}; }
Expect Undefined() { return {kUndefined, 0, 0}; }

// Columns of the arithmetic table: both integer-like, or floats.
Expect Arith(int op, const Operand& l, const Operand& r) {
  if (!Numeric(l.kind) || !Numeric(r.kind)) return Float(NAN);
  if (IntLike(l.kind) && IntLike(r.kind)) {
    // Unsigned arithmetic wraps where signed overflow would be undefined, so INT32_MAX + 1 gives
    // INT32_MIN.
    const uint32_t a = uint32_t(l.i), b = uint32_t(r.i);
    switch (op) {
      case 0: return Int(int32_t(a + b));
      case 1: return Int(int32_t(a - b));
      case 2: return Int(int32_t(a * b));
      case 3: return Float(float(l.i) / float(r.i));
      default:
        if (r.i == 0) return Float(NAN);
        // INT32_MIN % -1 overflows in C++, and the remainder by -1 is 0 for every integer.
        if (r.i == -1) return Int(0);
        return Int(l.i % r.i);
    }
  }
  const float x = AsFloat(l), y = AsFloat(r);
  switch (op) {
    case 0: return Float(x + y);
    case 1: return Float(x - y);
    case 2: return Float(x * y);
    case 3: return Float(x / y);
    // For 7.5 and 2 the quotient 3.75 truncates to 3, leaving 1.5. The quotient passes through
    // int32, so this differs from fmod for large ratios.
    default: return y == 0.0f ? Float(NAN) : Float(x - y * float(Trunc(x / y)));
  }
}

Expect Bits(int op, const Operand& l, const Operand& r) {
  const int32_t b = IntLike(r.kind) ? r.i : r.kind == kFloat ? Trunc(r.f) : 0;
  int32_t a = 0;
  // A float on the left saturates for the first two shifts but wraps for the unsigned shift and
  // the bitwise operators. Null and undefined count as 0.
  if (IntLike(l.kind)) a = l.i;
  else if (l.kind == kFloat) a = op <= 1 ? Trunc(l.f) : Wrap(l.f);
  switch (op) {
    case 0: return Int(int32_t(uint32_t(a) << (b & 31)));
    case 1: return Int(a >> (b & 31));
    case 2: return Int(int32_t(uint32_t(a) >> (b & 31)));
    case 3: return Int(a & b);
    case 4: return Int(a | b);
    default: return Int(a ^ b);
  }
}

Expect Compare(int op, const Operand& l, const Operand& r) {
  const bool lNone = l.kind == kNull || l.kind == kUndefined, rNone = r.kind == kNull || r.kind == kUndefined;
  switch (op) {
    case 0:  // ==
      if (rNone) return Bool(lNone);
      // Integers are compared as floats as well, so 16777217 equals 16777216.
      return Bool(Numeric(l.kind) && AsFloat(l) == AsFloat(r));
    case 1: {  // <
      if (lNone) return Undefined();
      // Two integer-like operands are ordered exactly, without the rounding that equality has.
      if (IntLike(l.kind) && IntLike(r.kind)) return Bool(l.i < r.i);
      const float x = AsFloat(l), y = rNone ? NAN : AsFloat(r);
      if (std::isnan(x) || std::isnan(y)) return Undefined();
      return Bool(x < y);
    }
    default:  // ===
      // Integer and float count as one type here, so 1 matches 1.0, but true does not match 1.
      if (r.kind == kInt || r.kind == kFloat)
        return Bool((l.kind == kInt || l.kind == kFloat) && AsFloat(l) == AsFloat(r));
      return Bool(l.kind == r.kind && l.i == r.i);
  }
}

Expect Reference(int nOp, const Operand& l, const Operand& r) {
  if (nOp < 5) return Arith(nOp, l, r);
  if (nOp < 11) return Bits(nOp - 5, l, r);
  return Compare(nOp - 11, l, r);
}

vexil::Value Make(const Operand& o) {
  vexil::Value v;
  switch (o.kind) {
    case kUndefined: v.SetUndefined(); break;
    case kBool: v.SetBoolean(o.i != 0); break;
    case kInt: v.SetInteger(o.i); break;
    case kFloat: v.SetNumber(o.f); break;
    default: break;
  }
  return v;
}

Operand Read(const uint8_t*& p) {
  Operand o{Kind(p[0] % kKindCount), 0, 0};
  int32_t n;
  std::memcpy(&n, p + 1, 4);
  p += 5;
  if (o.kind == kBool) o.i = n & 1;
  else if (o.kind == kInt) o.i = n;
  else if (o.kind == kFloat) {
    std::memcpy(&o.f, &n, 4);
    // Reduces every NaN to one bit pattern, because the final check accepts a single NaN encoding.
    if (std::isnan(o.f)) o.f = NAN;
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  constexpr size_t kRecord = 11;
  for (const uint8_t* p = pData; p + kRecord <= pData + nSize;) {
    const int nOp = p[0] % 14;
    ++p;
    // The declarators are evaluated left to right, so the left operand takes the first five bytes.
    const Operand l = Read(p), r = Read(p);
    const Expect e = Reference(nOp, l, r);
    vexil::Value v = Make(l);
    vexil::ApplyBinary(kOps[nOp], v, Make(r));
    bool bSame = false;
    switch (e.kind) {
      case kUndefined: bSame = v.Code() == vexil::kTypeUndefined; break;
      case kBool: bSame = v.Code() == vexil::kTypeBoolean && v.u.i == e.i; break;
      case kInt: bSame = v.Code() == vexil::kTypeInteger && v.u.i == e.i; break;
      // Comparing bytes tells -0.0 from 0.0, which == would not.
      default:
        bSame = v.Code() == vexil::kTypeNumber &&
                (std::isnan(e.f) ? v.u.bits == 0x7FC00000u : std::memcmp(&v.u.f, &e.f, 4) == 0);
    }
    if (!bSame) std::abort();
  }
  return 0;
}
