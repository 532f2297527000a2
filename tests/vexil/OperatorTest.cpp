/*
 * Checks how script values are converted, compared and combined by the interpreter's operators.
 * Small builders make operands of a chosen kind, an operator overwrites its left operand with the
 * result, and the result is turned into a short text such as "i:2" or "undefined" that is compared
 * with a literal. The same texts drive tables of cases, so a row states operands and outcome and
 * nothing else. Each test runs on its own system, and after the test that system is destroyed and
 * its allocator must hold no live block, so an unbalanced reference fails a test whose
 * expectations all passed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/System.h"
#include "vexil/TestMovies.h"
#include "vexil/Value.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"

using namespace vexil;

namespace {

// Gives each test a system built on a counting allocator. Values made in a test body are destroyed
// when the body ends, before TearDown, so their references are already gone when the system is
// taken down.
class VexilOperators : public ::testing::Test {
protected:
  void SetUp() override { sys = CreateSystem(&backing); }
  void TearDown() override {
    DestroySystem(sys);
    // Must follow DestroySystem: the system's own blocks come from the same allocator and would
    // still be listed before it.
    EXPECT_TRUE(backing.live.empty());
  }
  InterpreterContext* Ctx() { return sys->m_pInterpreter; }
  // AdoptObject takes over the reference that NewString returns, so there is nothing to release
  // here.
  Value Str(const char* p) {
    Value v;
    v.AdoptObject(TypeTable(kTypeString), NewString(Ctx(), p));
    return v;
  }
  // Makes a text value that carries an interned name instead of a string object. Operators are
  // expected to treat the two alike.
  Value Name(const char* p) {
    Value v;
    v.SetName(sys->InternName(p));
    return v;
  }
  static Value Int(int32_t n) {
    Value v;
    v.SetInteger(n);
    return v;
  }
  static Value Num(float f) {
    Value v;
    v.SetNumber(f);
    return v;
  }
  static Value Bool(bool b) {
    Value v;
    v.SetBoolean(b);
    return v;
  }
  static Value Undef() {
    Value v;
    v.SetUndefined();
    return v;
  }
  // "true", "false" or "undefined" for a comparison result.
  static std::string Result(const Value& v) {
    // Tested first because an ordering against NaN has no boolean answer. Any other kind than
    // boolean fails the expectation below, which does not stop the test, so a text is still
    // returned.
    if (v.Code() == kTypeUndefined) return "undefined";
    EXPECT_EQ(v.Code(), kTypeBoolean);
    return v.u.i ? "true" : "false";
  }
  // The value holds its own reference to the object, so the one from creation is dropped and the
  // value alone keeps it alive.
  Value Obj() {
    vexil::Object* o = NewObject(Ctx());
    Value v = ValueFromObject(o);
    Release(o);
    return v;
  }
  // The text of a text value ("" for others).
  std::string Text(InterpreterContext* c, const Value& v) {
    // ToString hands over a reference even when the value is already a string. The bytes are
    // copied by length before that reference is released, so a zero byte inside the text does not
    // cut the copy short.
    String* s = ToString(c, v);
    std::string t = s ? std::string(s->Text(), s->Length()) : "";
    Release(s);
    return t;
  }
  // A result as a comparable text: "i:N", "f:N", "nan", "s:TEXT", "true", "false", "undefined".
  std::string Show(const Value& v) {
    char ac[64];
    switch (v.Code()) {
      case kTypeInteger: std::snprintf(ac, sizeof ac, "i:%d", v.u.i); return ac;
      case kTypeNumber:
        // NaN gets its own word because the way printf spells it differs between platforms.
        if (std::isnan(v.u.f)) return "nan";
        // Eleven significant digits print the largest expected result, 16442450944, in full
        // instead of with an exponent.
        std::snprintf(ac, sizeof ac, "f:%.11g", double(v.u.f));
        return ac;
      case kTypeString: return "s:" + Text(Ctx(), v);
      case kTypeNull: return "null";
      default: return Result(v);
    }
  }
  // The left operand is taken by value because ApplyBinary stores the result in it. The caller's
  // operand stays as it was, so constant tables can be reused.
  std::string Apply(BinaryOp op, Value l, const Value& r) {
    ApplyBinary(op, l, r);
    return Show(l);
  }
  // Unlike the numeric add, the typed add is given the context: joining creates a string and may
  // call an object's toString method.
  std::string Add2(Value l, const Value& r) {
    ApplyTypedAdd(Ctx(), l, r);
    return Show(l);
  }
  // Works as Apply does, but reads the answer through Result, so a comparison that yields a number
  // fails instead of being printed.
  std::string Compare(BinaryOp op, Value l, const Value& r) {
    ApplyBinary(op, l, r);
    return Result(l);
  }

  vexil_test::CountingAllocator backing;
  System* sys = nullptr;
};

// A text on either side turns the typed add into a join; without one the operands are added as
// numbers. A default Value is null and is spelled "null" in a join.
TEST_F(VexilOperators, TypedAddJoinsTexts) {
  struct Case {
    Value l, r;
    const char* pText;  // null: a number result
    float fNumber;
  };
  const Case kCases[] = {
      {Str("12"), Int(1), "121", 0},        {Name("a"), Undef(), "aundefined", 0}, {Value(), Str("x"), "nullx", 0},
      {Num(1.5f), Name("z"), "1.5z", 0},    {Bool(true), Str("!"), "true!", 0},    {Str("a"), Bool(false), "afalse", 0},
      {Int(2), Num(0.5f), nullptr, 2.5f},   {Bool(true), Int(2), nullptr, 3},      {Undef(), Int(1), nullptr, NAN},
      {Str("ab"), Str("cd"), "abcd", 0},
  };
  for (const Case& c : kCases) {
    // The cases are constant and the add writes into its left operand, hence the copy.
    Value l = c.l;
    ApplyTypedAdd(Ctx(), l, c.r);
    if (c.pText) {
      // Has to stop the test on a mismatch, since the next line reads the union as a string
      // object.
      ASSERT_EQ(l.Code(), kTypeString) << c.pText;
      EXPECT_STREQ(StringText(static_cast<String*>(l.u.pObject)), c.pText);
    } else if (std::isnan(c.fNumber)) {
      // NaN is unequal to itself, so an equality check could not succeed here.
      EXPECT_TRUE(std::isnan(ToNumber(l)));
    } else {
      EXPECT_EQ(ToNumber(l), c.fNumber);
    }
  }
  // The numeric add reads the text as a number.
  Value l = Str("12");
  // The same operands gave "121" above. Here "12" is read as 12 and the sum is 13, stored as a
  // float number and not as an integer.
  ApplyBinary(BinaryOp::Add, l, Int(1));
  EXPECT_EQ(l.Code(), kTypeNumber);
  EXPECT_EQ(ToNumber(l), 13.0);
}

// Null equals undefined but not 0. A text compared with a number is read as a number, in either
// order: "1" equals 1, while "" reads as NaN and so differs from 0. A name and a string are equal
// by their characters, not by identity.
TEST_F(VexilOperators, LooseEquality) {
  EXPECT_EQ(Compare(BinaryOp::Equals, Value(), Undef()), "true");
  EXPECT_EQ(Compare(BinaryOp::Equals, Value(), Int(0)), "false");
  EXPECT_EQ(Compare(BinaryOp::Equals, Str("1"), Int(1)), "true");
  EXPECT_EQ(Compare(BinaryOp::Equals, Int(1), Str("1")), "true");
  EXPECT_EQ(Compare(BinaryOp::Equals, Str(""), Int(0)), "false");
  EXPECT_EQ(Compare(BinaryOp::Equals, Num(NAN), Num(NAN)), "false");
  EXPECT_EQ(Compare(BinaryOp::Equals, Bool(true), Int(1)), "true");
  EXPECT_EQ(Compare(BinaryOp::Equals, Name("ab"), Str("ab")), "true");
  Object* o = NewObject(Ctx());
  Value a = ValueFromObject(o);
  Release(o);
  EXPECT_EQ(Compare(BinaryOp::Equals, a, a), "true");
  EXPECT_EQ(Compare(BinaryOp::Equals, Str("x"), a), "false");
}

// Two texts are ordered by their characters, with a prefix such as "ab" before "abc". Otherwise
// the comparison is numeric, so "10" < 9 is 10 < 9 and false, though as texts "10" would sort
// before "9". An operand that reads as NaN gives undefined, which lets a caller tell "not less"
// from "cannot be ordered".
TEST_F(VexilOperators, OrderingAnswersUndefinedForNaN) {
  EXPECT_EQ(Compare(BinaryOp::Less, Int(1), Num(NAN)), "undefined");
  EXPECT_EQ(Compare(BinaryOp::Less, Str("abc"), Str("abd")), "true");
  EXPECT_EQ(Compare(BinaryOp::Less, Str("ab"), Name("abc")), "true");
  EXPECT_EQ(Compare(BinaryOp::Less, Str("b"), Str("a")), "false");
  EXPECT_EQ(Compare(BinaryOp::Less, Str("a"), Str("a")), "false");
  EXPECT_EQ(Compare(BinaryOp::Less, Undef(), Int(1)), "undefined");
  EXPECT_EQ(Compare(BinaryOp::Less, Int(-2), Int(1)), "true");
  EXPECT_EQ(Compare(BinaryOp::Less, Str("10"), Int(9)), "false");
  EXPECT_EQ(Compare(BinaryOp::Less, Int(1), Value()), "undefined");
  Object* o = NewObject(Ctx());
  Value a = ValueFromObject(o);
  Release(o);
  // A plain object on the right answers false, where null in the same place answers undefined.
  EXPECT_EQ(Compare(BinaryOp::Less, Int(1), a), "false");
}

// Integer and float count as one kind, so 1 equals 1.0, but a boolean does not equal 1 and "1"
// does not equal 1. Null and undefined, loosely equal, differ here.
TEST_F(VexilOperators, StrictEquality) {
  EXPECT_EQ(Compare(BinaryOp::StrictEquals, Int(1), Num(1.0f)), "true");
  EXPECT_EQ(Compare(BinaryOp::StrictEquals, Bool(true), Int(1)), "false");
  EXPECT_EQ(Compare(BinaryOp::StrictEquals, Str("same"), Str("same")), "true");
  EXPECT_EQ(Compare(BinaryOp::StrictEquals, Str("1"), Int(1)), "false");
  EXPECT_EQ(Compare(BinaryOp::StrictEquals, Value(), Value()), "true");
  EXPECT_EQ(Compare(BinaryOp::StrictEquals, Value(), Undef()), "false");
}

// Integer add and multiply keep the low 32 bits: 2147483647 + 1 becomes -2147483648, and 65536 *
// 65536 is 2^32 and becomes 0. Division goes to float even for integers, so 7 / 2 is 3.5 and 1 / 0
// is infinity. C++ leaves INT32_MIN % -1 undefined, as the quotient does not fit, so the expected
// 0 needs its own handling. The float remainder 1e10 % 3 has a quotient beyond the integer range,
// taken as INT32_MIN: 1e10 + 2147483648 * 3 = 16442450944.
TEST_F(VexilOperators, OperatorRulesByOperandKind) {
  struct Case {
    BinaryOp op;
    Value l, r;
    // Written in the form that Show produces, so the kind of the result is checked along with its
    // value.
    const char* pWant;
  };
  // Bitwise operators read text with base prefixes, so "0x10" is 16 and "010" is 8, and take null
  // and undefined as 0. Floats are cut to integers: 5 ^ 1.9 is 5 ^ 1 = 4. Shift counts wrap at 32,
  // so 1 << 33 is 1 << 1 = 2. The unsigned shift converts differently from the signed one: 3e9
  // becomes 3000000000 - 4294967296 = -1294967296 instead of INT32_MIN. It also fills with zeros,
  // so -8 >>> 28 leaves the top four bits, 15.
  const Case kCases[] = {
      {BinaryOp::Add, Str("12"), Int(1), "f:13"},
      {BinaryOp::Add, Str("12abc"), Int(1), "nan"},
      {BinaryOp::Add, Str(""), Int(1), "nan"},
      {BinaryOp::Add, Int(2147483647), Int(1), "i:-2147483648"},
      {BinaryOp::Add, Int(1), Num(2.5f), "f:3.5"},
      {BinaryOp::Add, Bool(true), Int(1), "i:2"},
      {BinaryOp::Add, Int(1), Name("2"), "f:3"},
      {BinaryOp::Subtract, Value(), Int(1), "nan"},
      {BinaryOp::Multiply, Int(65536), Int(65536), "i:0"},
      {BinaryOp::Divide, Int(7), Int(2), "f:3.5"},
      {BinaryOp::Divide, Int(1), Int(0), "f:inf"},
      {BinaryOp::Modulo, Int(7), Int(0), "nan"},
      {BinaryOp::Modulo, Int(-7), Int(2), "i:-1"},
      {BinaryOp::Modulo, Int(INT32_MIN), Int(-1), "i:0"},
      {BinaryOp::Modulo, Num(7.5f), Int(2), "f:1.5"},
      {BinaryOp::Modulo, Num(10000000000.0f), Int(3), "f:16442450944"},
      {BinaryOp::Modulo, Num(1.0f), Num(0.0f), "nan"},
      {BinaryOp::And, Str("0x10"), Int(255), "i:16"},
      {BinaryOp::Or, Str("010"), Int(0), "i:8"},
      {BinaryOp::And, Num(4294967296.0f), Int(1), "i:0"},
      {BinaryOp::ShiftLeft, Int(1), Int(33), "i:2"},
      {BinaryOp::ShiftLeft, Num(3e9f), Int(0), "i:-2147483648"},
      {BinaryOp::UShiftRight, Num(3e9f), Int(0), "i:-1294967296"},
      {BinaryOp::ShiftRight, Int(-8), Int(1), "i:-4"},
      {BinaryOp::UShiftRight, Int(-8), Int(28), "i:15"},
      {BinaryOp::Xor, Int(5), Num(1.9f), "i:4"},
      {BinaryOp::Or, Value(), Int(5), "i:5"},
      {BinaryOp::Xor, Undef(), Int(5), "i:5"},
      {BinaryOp::And, Value(), Int(5), "i:0"},
      {BinaryOp::ShiftLeft, Int(5), Value(), "i:5"},
      {BinaryOp::Less, Int(1), Num(NAN), "undefined"},
      {BinaryOp::Less, Name("abc"), Str("abd"), "true"},
      {BinaryOp::Less, Str("1e1"), Int(9), "false"},
      {BinaryOp::Less, Str("x"), Int(9), "undefined"},
      {BinaryOp::Less, Num(1.5f), Int(2), "true"},
      {BinaryOp::Equals, Value(), Undef(), "true"},
      {BinaryOp::Equals, Value(), Int(0), "false"},
      {BinaryOp::Equals, Str(""), Int(0), "false"},
      {BinaryOp::Equals, Name("10"), Num(10.0f), "true"},
      {BinaryOp::StrictEquals, Int(1), Num(1.0f), "true"},
      {BinaryOp::StrictEquals, Bool(true), Int(1), "false"},
      {BinaryOp::StrictEquals, Int(1), Bool(true), "false"},
      {BinaryOp::StrictEquals, Name("ab"), Str("ab"), "true"},
  };
  // The rows share one source line, so the message carries the operator and the wanted text to
  // identify the failing row.
  for (const Case& c : kCases) EXPECT_EQ(Apply(c.op, c.l, c.r), c.pWant) << "operator " << int(c.op) << " want " << c.pWant;
}

// Compares the two text kinds with each other instead of with fixed results: 14 operators, 6 other
// operands and both sides give 168 checks. A mistake common to both kinds passes here and has to
// be caught by the fixed tables above.
TEST_F(VexilOperators, AtomsAndStringsBehaveAlikeInEveryOperator) {
  const BinaryOp kOps[] = {BinaryOp::Add, BinaryOp::Subtract, BinaryOp::Multiply, BinaryOp::Divide,
                           BinaryOp::Modulo, BinaryOp::ShiftLeft, BinaryOp::ShiftRight, BinaryOp::UShiftRight,
                           BinaryOp::And, BinaryOp::Or, BinaryOp::Xor, BinaryOp::Equals, BinaryOp::Less,
                           BinaryOp::StrictEquals};
  // The text "4" appears in both kinds, so name with name, string with string and the mixed pairs
  // are all covered.
  const Value kOthers[] = {Int(3), Num(2.5f), Str("4"), Name("4"), Bool(true), Value()};
  for (BinaryOp op : kOps) {
    for (const Value& o : kOthers) {
      EXPECT_EQ(Apply(op, Name("10"), o), Apply(op, Str("10"), o)) << int(op);
      EXPECT_EQ(Apply(op, o, Name("10")), Apply(op, o, Str("10"))) << int(op);
    }
  }
}

TEST_F(VexilOperators, TypedAddByOperandKind) {
  Value fn;
  // The body sets no result. The joins below expect the fixed text "[type Function]" for this
  // operand.
  fn.SetNative([](InterpreterContext* c) { NativeFrame f(c); });
  EXPECT_EQ(Add2(Str("12"), Int(1)), "s:121");
  EXPECT_EQ(Add2(Name("a"), Value()), "s:anull");
  EXPECT_EQ(Add2(Int(1), Value()), "nan");
  EXPECT_EQ(Add2(Bool(true), Undef()), "nan");
  EXPECT_EQ(Add2(Bool(true), Int(1)), "i:2");
  EXPECT_EQ(Add2(Int(1), Num(2.5f)), "f:3.5");
  EXPECT_EQ(Add2(Int(2147483647), Int(1)), "i:-2147483648");
  // A number wrapper is added as a number, but the result is a float: "f:2", where two plain
  // integers would give "i:2".
  EXPECT_EQ(Add2(NewNumberObject(Ctx(), 1.0f), Int(1)), "f:2");
  String* a = NewString(Ctx(), "a");
  // A string wrapper counts as text, so the number beside it is joined and not added.
  EXPECT_EQ(Add2(NewStringObject(Ctx(), a), Int(1)), "s:a1");
  EXPECT_EQ(Add2(Str("x"), NewStringObject(Ctx(), a)), "s:xa");
  // The wrappers hold the string themselves; this gives up the reference from NewString.
  Release(a);
  EXPECT_EQ(Add2(Str("x"), Obj()), "s:x[type Object]");
  EXPECT_EQ(Add2(Str("x"), fn), "s:x[type Function]");
  EXPECT_EQ(Add2(fn, Str("x")), "s:[type Function]x");
  EXPECT_EQ(Add2(Num(0.5f), Name("z")), "s:0.5z");
  // The left string is not changed in place: it may be shared.
  Value s = Str("ab");
  // Both values now refer to one string object, so appending to it through the copy would show up
  // in the other value.
  Value copy = s;
  ApplyTypedAdd(Ctx(), copy, Str("cd"));
  EXPECT_EQ(Show(s), "s:ab");
  // A later class takes the object kind's entries.
  ValueType later = *TypeTable(kTypeObject);
  later.nCode = kTypeFirstClass;
  vexil::Object* o = NewObject(Ctx());
  Value v;
  // AdoptObject consumes one reference. This extra one leaves the creation reference to the test,
  // which gives it up at the end.
  Retain(o);
  v.AdoptObject(&later, o);
  EXPECT_EQ(Apply(BinaryOp::Add, v, Int(1)), "nan");
  EXPECT_EQ(Add2(v, Str("!")), "s:[type Object]!");
  EXPECT_STREQ(TypeOfName(v.Code()), "object");
  v.SetNull();
  Release(o);
}

// The name depends on the kind code alone. Integer and float both answer "number" and names and
// strings both "string", while a string wrapper answers "object".
TEST_F(VexilOperators, TypeOfNames) {
  const std::pair<intptr_t, const char*> kCases[] = {
      {kTypeNull, "null"},       {kTypeUndefined, "undefined"}, {kTypeBoolean, "boolean"},   {kTypeInteger, "number"},
      {kTypeNumber, "number"},   {kTypeNativeFunction, "function"}, {kTypeName, "string"},  {kTypeEnvList, "[envlist]"},
      {kTypeString, "string"},   {kTypeObject, "object"},       {kTypeMovieClip, "movieclip"}, {kTypeArray, "object"},
      {kTypeFunction, "function"}, {kTypeNativeClass, "function"}, {kTypeStringObject, "object"}, {25, "object"}};
  for (const auto& [n, p] : kCases) EXPECT_STREQ(TypeOfName(n), p) << n;
}

TEST_F(VexilOperators, Conversions) {
  // ToNumber wants the whole text to be a decimal number: a leading blank is accepted, but "12px"
  // is NaN. "0x10" and "inf" are NaN too, although strtod would accept both.
  const std::pair<const char*, float> kNumbers[] = {{"12", 12.0f}, {"12px", NAN}, {"", NAN}, {" 12", 12.0f},
                                                    {"0x10", NAN}, {"inf", NAN},  {"-1.5", -1.5f}};
  for (const auto& [p, f] : kNumbers) {
    const double d = ToNumber(Str(p));
    if (std::isnan(f)) EXPECT_TRUE(std::isnan(d)) << p;
    else EXPECT_EQ(d, double(f)) << p;
    // NaN cannot be compared by equality, so for names only the agreement on being NaN is checked.
    EXPECT_EQ(std::isnan(d), std::isnan(ToNumber(Name(p)))) << p;
  }
  // Reading stops at a zero byte inside a text: the rest is not a number.
  Value z;
  // The length 5 is passed because the text has a zero byte in the middle. The blank after it also
  // keeps the 5 out of the octal escape.
  z.AdoptObject(TypeTable(kTypeString), NewString(Ctx(), "12\0 5", 5));
  EXPECT_TRUE(std::isnan(ToNumber(z)));
  // ToInteger keeps the leading digits and ignores what follows, whereas the index conversion
  // below refuses the same text.
  EXPECT_EQ(ToInteger(z), 12);
  int32_t nIndex = -1;
  EXPECT_FALSE(ValueToIndex(z, &nIndex));
  EXPECT_EQ(Apply(BinaryOp::Or, z, Int(0)), "i:12");
  // Integer text beyond the range stops at the nearest limit: 99999999999 becomes 2147483647, and
  // -0x80000001 becomes -2147483648.
  EXPECT_EQ(Apply(BinaryOp::Or, Str("99999999999"), Int(0)), "i:2147483647");
  EXPECT_EQ(Apply(BinaryOp::Or, Str("-0x80000001"), Int(0)), "i:-2147483648");
  EXPECT_EQ(Apply(BinaryOp::Or, Str("junk"), Int(0)), "i:0");
  EXPECT_EQ(Show(ValueToNumber(Str("1e999"))), "f:inf");
  EXPECT_EQ(ToInteger(Str("12px")), 12);
  EXPECT_EQ(ToInteger(Str("x")), 0);
  // A float without an integer equivalent, NaN or 3e9, becomes INT32_MIN. This differs from text,
  // where a large positive number ends at the upper limit.
  EXPECT_EQ(ToInteger(Num(NAN)), INT32_MIN);
  EXPECT_EQ(ToInteger(Num(-3.7f)), -3);
  EXPECT_EQ(ToInteger(Num(3e9f)), INT32_MIN);
  // Seven significant digits are kept, which hides the rounding error of 0.1f, and negative zero
  // loses its sign.
  const std::pair<float, const char*> kTexts[] = {
      {0.1f, "0.1"}, {1.0f / 3.0f, "0.3333333"}, {-0.0f, "0"}, {INFINITY, "Infinity"}, {NAN, "NaN"}};
  for (const auto& [f, p] : kTexts) EXPECT_EQ(Text(Ctx(), Num(f)), p);
  // A text is true unless it is empty, so "0" and "false" are both true.
  EXPECT_TRUE(ToBoolean(Str("0")));
  EXPECT_TRUE(ToBoolean(Str("false")));
  EXPECT_FALSE(ToBoolean(Str("")));
  // NaN counts as true here, while both zeros are false.
  EXPECT_TRUE(ToBoolean(Num(NAN)));
  EXPECT_FALSE(ToBoolean(Num(-0.0f)));
  // A wrapper is true because it is an object, whatever it wraps. Read as a number, a boolean
  // wrapper is NaN, but a number wrapper gives its content.
  EXPECT_TRUE(ToBoolean(NewBooleanObject(Ctx(), false)));
  EXPECT_TRUE(std::isnan(ToNumber(NewBooleanObject(Ctx(), true))));
  EXPECT_EQ(ToInteger(NewNumberObject(Ctx(), 3.7f)), 3);
  EXPECT_EQ(Text(Ctx(), Value()), "null");
  EXPECT_EQ(Text(Ctx(), Obj()), "[type Object]");
  // Every NaN is stored as one pattern.
  Value nan = Num(std::numeric_limits<float>::signaling_NaN());
  EXPECT_EQ(nan.u.bits, 0x7FC00000u);
  // A string converts to itself.
  Value s = Str("same");
  // The same object comes back with one more reference, which has to be released.
  String* p = ToString(Ctx(), s);
  EXPECT_EQ(p, s.u.pObject);
  Release(p);
}

TEST_F(VexilOperators, NumberIndexAndObjectConversions) {
  struct Case {
    Value v;
    bool bIndex;
    int32_t n;
  };
  // An index must be a whole number. Text is read with base prefixes, so "0x10" is 16 here
  // although ToNumber makes it NaN.
  const Case kIndexes[] = {{Int(-4), true, -4},   {Num(3.0f), true, 3},     {Num(3.5f), false, 0},
                           {Str("0x10"), true, 16}, {Name("010"), true, 8}, {Str("12a"), false, 0},
                           {Str(""), false, 0},   {Value(), false, 0},      {NewNumberObject(Ctx(), 7.0f), true, 7}};
  for (const Case& c : kIndexes) {
    // Starts at -1 so that a refused value shows that the output is still written, with 0.
    int32_t n = -1;
    EXPECT_EQ(ValueToIndex(c.v, &n), c.bIndex) << Show(c.v);
    EXPECT_EQ(n, c.n) << Show(c.v);
  }
  // This conversion takes the leading number and falls back to 0: "12abc" gives 12 and "abc" gives
  // 0. The add operator is stricter and yields NaN for "abc".
  EXPECT_EQ(Show(ValueToNumber(Str("12abc"))), "f:12");
  EXPECT_EQ(Show(ValueToNumber(Name("abc"))), "f:0");
  EXPECT_EQ(Show(ValueToNumber(Bool(true))), "i:1");
  EXPECT_EQ(Show(ValueToNumber(Undef())), "nan");
  EXPECT_EQ(Show(ValueToNumber(Obj())), "i:0");
  EXPECT_EQ(Apply(BinaryOp::Add, Str("abc"), Int(0)), "nan");

  // Null becomes a new plain object without a prototype. Booleans, numbers and texts become their
  // wrapper kinds, and a value that is already an object is returned unchanged.
  Value o = ValueToObject(Ctx(), Value());
  ASSERT_EQ(o.Code(), kTypeObject);
  EXPECT_EQ(static_cast<vexil::Object*>(o.u.pObject)->Proto(), nullptr);
  EXPECT_EQ(ValueToObject(Ctx(), Bool(true)).Code(), kTypeBooleanObject);
  Value n = ValueToObject(Ctx(), Int(3));
  ASSERT_EQ(n.Code(), kTypeNumberObject);
  EXPECT_EQ(ToNumber(n), 3.0);
  Value s = ValueToObject(Ctx(), Name("t"));
  ASSERT_EQ(s.Code(), kTypeStringObject);
  EXPECT_EQ(Text(Ctx(), s), "t");
  Value same = ValueToObject(Ctx(), o);
  EXPECT_EQ(same.u.pObject, o.u.pObject);
}

TEST_F(VexilOperators, ObjectTextsComeFromTheirOwnToString) {
  Value o = Obj();
  auto* p = static_cast<vexil::Object*>(o.u.pObject);
  // The method answers 5, which is not text, so the conversion falls back to the default text.
  InstallMethod(p, "toString", [](InterpreterContext* c) {
    NativeFrame f(c);
    f.result.SetInteger(5);
  });
  EXPECT_EQ(Text(Ctx(), o), "[type Object]");
  // Installing under the same name replaces the earlier method. A name is accepted as text, and
  // ToAtom and the typed add get their text from the same method.
  InstallMethod(p, "toString", [](InterpreterContext* c) {
    NativeFrame f(c);
    f.result.SetName(c->Names().Intern("hi"));
  });
  EXPECT_EQ(Text(Ctx(), o), "hi");
  EXPECT_STREQ(ToAtom(Ctx(), o)->Text(), "hi");
  EXPECT_EQ(Add2(Str("say "), o), "s:say hi");
  // An accessor named toString is not called.
  InstallGetter(p, "toString", [](InterpreterContext* c) {
    NativeFrame f(c);
    f.result.SetName(c->Names().Intern("getter"));
  });
  EXPECT_EQ(Text(Ctx(), o), "[type Object]");
  // A toString converting its object again ends at the nesting limit.
  InstallMethod(p, "toString", [](InterpreterContext* c) {
    NativeFrame f(c);
    // The string's reference passes from ToString to the frame's result, so it is not released
    // here.
    if (String* s = ToString(c, f.This())) f.result.AdoptObject(TypeTable(kTypeString), s);
  });
  EXPECT_EQ(Text(Ctx(), o), "[type Object]");
  // The depth must be back at 0 after the nested calls, or later conversions would reach the limit
  // too early.
  EXPECT_EQ(Ctx()->m_nTextDepth, 0u);
}

TEST_F(VexilOperators, InstallRoutinesAndPrototypes) {
  Value o = Obj();
  auto* p = static_cast<vexil::Object*>(o.u.pObject);
  const InternedName* pName = sys->InternName("m");
  InstallValue(p, "m", Int(1));
  // A second install under the same name overwrites the first value.
  InstallValue(p, "m", Int(2));
  bool bFound = false;
  EXPECT_EQ(Show(p->GetMember(pName, &bFound)), "i:2");
  InstallGetter(p, "m", [](InterpreterContext* c) {
    NativeFrame f(c);
    // Adds the argument count to 40, so the expected 40 also shows that a getter is called without
    // arguments.
    f.result.SetInteger(40 + f.Count());
  });
  EXPECT_EQ(Show(p->GetMember(pName, &bFound)), "i:40");
  // A read-only accessor keeps its value when written.
  AssignMember(p, pName, Int(9));
  EXPECT_EQ(Show(p->GetMember(pName, &bFound)), "i:40");
  EXPECT_TRUE(p->FindOwn(pName)->IsAccessor());

  vexil::Object* proto = NewObject(Ctx());
  Ctx()->SetPrototype(kTypeArray, proto);
  vexil::Object* q = NewBareObject(Ctx());
  AttachPrototype(Ctx(), q, kTypeArray);
  EXPECT_EQ(q->Proto(), proto);
  Value qv = ValueFromObject(q);
  Release(q);
  // On a match the object comes back with an added reference, which the next line gives up. On a
  // mismatch the answer is null and there is nothing to release.
  EXPECT_EQ(RetainIfClass(q, TypeTable(kTypeObject)), q);
  Release(q);
  // An object of a derived class is not of the class itself.
  Array* pArray = NewArray(Ctx());
  EXPECT_EQ(RetainIfClass(pArray, TypeTable(kTypeObject)), nullptr);
  EXPECT_EQ(RetainIfClass(pArray, TypeTable(kTypeArray)), pArray);
  Release(pArray);
  // The second release is for the reference from NewArray; the first was for the matching
  // RetainIfClass.
  Release(pArray);
  Ctx()->SetPrototype(kTypeArray, nullptr);
  Release(proto);
  EXPECT_EQ(LowerAscii('Q'), 'q');
  // Bytes from 0x80 up must pass through unchanged, so the conversion may not depend on a locale
  // or on a signed char.
  for (int c = 0x80; c < 0x100; ++c) EXPECT_EQ(LowerAscii(uint8_t(c)), c);
  String* e = MakeEmptyString(Ctx());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Length(), 0u);
  EXPECT_EQ(e->Text()[0], 0);
  Release(e);
  EXPECT_STREQ(TargetPath(Ctx(), nullptr)->Text(), "");
}

}  // namespace
