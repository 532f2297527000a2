#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vexil/Object.h"
#include "vexil/System.h"
#include "vexil/TestMovies.h"
#include "vexil/Value.h"

using namespace vexil;

namespace {

class VexilOperators : public ::testing::Test {
protected:
  void SetUp() override { sys = CreateSystem(&backing); }
  void TearDown() override {
    DestroySystem(sys);
    EXPECT_TRUE(backing.live.empty());
  }
  InterpreterContext* Ctx() { return sys->m_pInterpreter; }
  Value Str(const char* p) {
    Value v;
    v.AdoptObject(TypeTable(kTypeString), NewString(Ctx(), p));
    return v;
  }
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
    if (v.Code() == kTypeUndefined) return "undefined";
    EXPECT_EQ(v.Code(), kTypeBoolean);
    return v.u.i ? "true" : "false";
  }
  std::string Compare(BinaryOp op, Value l, const Value& r) {
    ApplyBinary(op, l, r);
    return Result(l);
  }

  vexil_test::CountingAllocator backing;
  System* sys = nullptr;
};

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
    Value l = c.l;
    ApplyTypedAdd(Ctx(), l, c.r);
    if (c.pText) {
      ASSERT_EQ(l.Code(), kTypeString) << c.pText;
      EXPECT_STREQ(StringText(static_cast<String*>(l.u.pObject)), c.pText);
    } else if (std::isnan(c.fNumber)) {
      EXPECT_TRUE(std::isnan(ToNumber(l)));
    } else {
      EXPECT_EQ(ToNumber(l), c.fNumber);
    }
  }
  // The numeric add reads the text as a number.
  Value l = Str("12");
  ApplyBinary(BinaryOp::Add, l, Int(1));
  EXPECT_EQ(l.Code(), kTypeNumber);
  EXPECT_EQ(ToNumber(l), 13.0);
}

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
  EXPECT_EQ(Compare(BinaryOp::Less, Int(1), a), "false");
}

TEST_F(VexilOperators, StrictEquality) {
  EXPECT_EQ(Compare(BinaryOp::StrictEquals, Int(1), Num(1.0f)), "true");
  EXPECT_EQ(Compare(BinaryOp::StrictEquals, Bool(true), Int(1)), "false");
  EXPECT_EQ(Compare(BinaryOp::StrictEquals, Str("same"), Str("same")), "true");
  EXPECT_EQ(Compare(BinaryOp::StrictEquals, Str("1"), Int(1)), "false");
  EXPECT_EQ(Compare(BinaryOp::StrictEquals, Value(), Value()), "true");
  EXPECT_EQ(Compare(BinaryOp::StrictEquals, Value(), Undef()), "false");
}

}  // namespace
