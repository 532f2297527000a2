#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vexil/NumberText.h"
#include "vexil/PlayerFixture.h"
#include "vexil/ScriptCalls.h"

using namespace vexil;
using vexil_test::ScriptCalls;

namespace {

Value Num(float f) { return ScriptCalls::Num(f); }
Value Int(int32_t n) { return ScriptCalls::Int(n); }

class VexilArrayClass : public vexil_test::ScriptedPlayerTest {
protected:
  Value List(std::vector<Value> items) {
    Value v = s->New("Array");
    for (const Value& e : items) s->Call(v, "push", {e});
    return v;
  }
  // The elements' texts joined by "," (what toString answers).
  std::string Text(const Value& v) { return s->Text(s->Call(v, "toString")); }
  int32_t Length(const Value& v) { return ToInteger(s->Get(v, "length")); }
  Array* Of(const Value& v) { return v.Code() == kTypeArray ? static_cast<Array*>(v.u.pObject) : nullptr; }
  Value Plain() {
    Object* o = NewObject(sys->m_pInterpreter);
    Value v;
    v.AdoptObject(o->Type(), o);
    return v;
  }
};

TEST_F(VexilArrayClass, TheConstructorTakesOneNumberAsALength) {
  Value three = s->New("Array", {Int(3)});
  ASSERT_NE(Of(three), nullptr);
  EXPECT_EQ(Length(three), 3);
  // New elements are null, as those of every growth (the array's element rule).
  EXPECT_EQ(Of(three)->Elements()[2].Code(), kTypeNull);
  Value text = s->New("Array", {s->Name("3")});
  EXPECT_EQ(Length(text), 1);
  EXPECT_EQ(Text(text), "3");
  Value negative = s->New("Array", {Int(-1)});
  EXPECT_EQ(Length(negative), -1);
  EXPECT_EQ(Of(negative)->Length(), 0u);
  EXPECT_EQ(Length(s->New("Array", {Num(2.5f), Int(7)})), 2);
  // Past the cap: no array, nothing dereferenced.
  EXPECT_EQ(s->New("Array", {Num(2e9f)}).Code(), kTypeUndefined);
  // The class called as a function makes the same array.
  Value global = ValueFromObject(GlobalObject(s->c));
  EXPECT_EQ(Length(s->Call(global, "Array", {Int(4)})), 4);
}

TEST_F(VexilArrayClass, LengthAssignmentsResizeWithinTheCap) {
  Value a = List({Int(1), Int(2), Int(3)});
  s->Set(a, "length", Int(1));
  EXPECT_EQ(Text(a), "1");
  s->Set(a, "length", Int(5));
  EXPECT_EQ(Length(a), 5);
  EXPECT_EQ(Text(a), "1,null,null,null,null");
  EXPECT_EQ(ToInteger(s->Call(a, "size")), 5);
  s->Set(a, "length", Int(1000000000));  // refused: unchanged
  EXPECT_EQ(Length(a), 5);
  EXPECT_FALSE(ArraySetElement(Of(a), 1000000000, Int(1)));
  EXPECT_EQ(Length(a), 5);
  s->Set(a, "length", Int(-3));
  EXPECT_EQ(Length(a), -3);
  // pop on a negative length lowers it and reads nothing out of the vector.
  EXPECT_EQ(s->Call(a, "pop").Code(), kTypeUndefined);
  EXPECT_EQ(Length(a), -4);
  // push starts an emptied array from index 0.
  EXPECT_EQ(ToInteger(s->Call(a, "push", {Int(8), Int(9)})), 2);
  EXPECT_EQ(Text(a), "8,9");
  EXPECT_EQ(ToInteger(s->Call(a, "pop")), 9);
  EXPECT_EQ(ToInteger(s->Call(a, "shift")), 8);
  EXPECT_EQ(s->Call(a, "shift").Code(), kTypeUndefined);
  EXPECT_EQ(Length(a), 0);
}

TEST_F(VexilArrayClass, ConcatFlattensOneLevel) {
  Value inner = List({Int(4)});
  Value second = List({Int(3), inner});
  Value a = List({Int(1), Int(2)});
  Value c = s->Call(a, "concat", {second, Int(5)});
  ASSERT_EQ(Length(c), 5);
  EXPECT_EQ(Of(c)->Elements()[3].u.pObject, inner.u.pObject);
  EXPECT_EQ(Text(c), "1,2,3,4,5");
  EXPECT_EQ(Length(a), 2);  // unchanged
  EXPECT_EQ(Length(s->Call(a, "concat", {a})), 4);
}

TEST_F(VexilArrayClass, SliceSpliceUnshiftAndReverse) {
  Value a = List({Int(1), Int(2), Int(3)});
  EXPECT_EQ(Text(s->Call(a, "slice", {Int(-2)})), "2,3");
  EXPECT_EQ(Length(s->Call(a, "slice", {Int(2), Int(1)})), 0);
  EXPECT_EQ(Text(s->Call(a, "slice")), "1,2,3");
  EXPECT_EQ(Text(s->Call(a, "slice", {Int(-100), Int(100)})), "1,2,3");
  Value spliced = s->Call(a, "splice", {Int(5), Int(0), Int(9)});
  EXPECT_EQ(Length(spliced), 0);
  EXPECT_EQ(Text(a), "1,2,3");
  EXPECT_EQ(s->Call(a, "splice", {Int(0), Int(-1)}).Code(), kTypeUndefined);
  EXPECT_EQ(Text(s->Call(a, "splice", {Int(1), Int(1), Int(7), Int(8)})), "2");
  EXPECT_EQ(Text(a), "1,7,8,3");
  EXPECT_EQ(Text(s->Call(a, "splice", {Int(1)})), "7,8,3");
  EXPECT_EQ(Text(a), "1");
  EXPECT_EQ(ToInteger(s->Call(a, "unshift", {Int(7), Int(8)})), 3);
  EXPECT_EQ(Text(a), "7,8,1");
  EXPECT_EQ(s->Call(a, "reverse").u.pObject, a.u.pObject);
  EXPECT_EQ(Text(a), "1,8,7");
}

TEST_F(VexilArrayClass, JoinTextsAndSeparators) {
  Value a = List({Int(1), Value(), s->Name("x")});
  Value nothing;
  nothing.SetUndefined();
  s->Call(a, "push", {nothing});
  EXPECT_EQ(s->Text(s->Call(a, "join")), "1,null,x,undefined");
  EXPECT_EQ(s->Text(s->Call(a, "join", {s->Name("")})), "1nullxundefined");
  EXPECT_EQ(s->Text(s->Call(a, "join", {s->Name(" - ")})), "1 - null - x - undefined");
  EXPECT_EQ(s->Text(s->Call(s->New("Array"), "join")), "");
}

TEST_F(VexilArrayClass, SortFlagsOrderKeysAsTexts) {
  Value a = List({Int(10), Int(9), Int(100)});
  EXPECT_EQ(s->Call(a, "sort").u.pObject, a.u.pObject);
  EXPECT_EQ(Text(a), "10,100,9");
  Value mixed = List({Int(10), s->Name("b"), Int(9), s->Name("a")});
  s->Call(mixed, "sort", {Int(kSortNumeric)});
  EXPECT_EQ(Text(mixed), "9,10,a,b");
  s->Call(mixed, "sort", {Int(kSortNumeric | kSortDescending)});
  EXPECT_EQ(Text(mixed), "b,a,10,9");
  Value cases = List({s->Name("b"), s->Name("B")});
  EXPECT_EQ(s->Call(cases, "sort", {Int(kSortUnique | kSortCaseInsensitive)}).Code(), kTypeInteger);
  EXPECT_EQ(ToInteger(s->Call(cases, "sort", {Int(kSortUnique | kSortCaseInsensitive)})), 0);
  EXPECT_EQ(Text(cases), "b,B");
  Value letters = List({s->Name("c"), s->Name("a"), s->Name("b")});
  EXPECT_EQ(Text(s->Call(letters, "sort", {Int(kSortReturnIndexedArray)})), "1,2,0");
  EXPECT_EQ(Text(letters), "c,a,b");
  Value numbers = List({Int(30), Int(4), Int(200)});
  Value indices = s->Call(numbers, "sort", {Int(kSortNumeric | kSortReturnIndexedArray)});
  EXPECT_EQ(Text(indices), "1,0,2");
  EXPECT_EQ(Text(numbers), "30,4,200");
  // Members on something that is not an array answer undefined.
  Value push = s->Get(a, "push");
  Value r;
  CallValue(s->c, push, Plain(), nullptr, 0, r);
  EXPECT_EQ(r.Code(), kTypeUndefined);
}

std::vector<int> g_argKinds;
int g_nullThis = 0;
void ByNumberDescending(InterpreterContext*, const Value& self, const Value* a, int n, Value& r) {
  for (int i = 0; i < n; ++i) g_argKinds.push_back(int(a[i].Code()));
  if (self.Code() == kTypeNull) ++g_nullThis;
  r.SetNumber(n == 2 ? float(ToNumber(a[1]) - ToNumber(a[0])) : 0.0f);
}
void AlmostBefore(InterpreterContext*, const Value&, const Value*, int, Value& r) { r.SetNumber(-0.5f); }

TEST_F(VexilArrayClass, ACompareFunctionReceivesTheElementsTexts) {
  g_argKinds.clear();
  g_nullThis = 0;
  Value fn;
  fn.SetNative(FrameNative<ByNumberDescending>);
  Value a = List({Int(3), Int(20), Int(100), Int(1)});
  // The numeric flag is dropped, descending still applies to the function's order.
  s->Call(a, "sort", {fn, Int(kSortNumeric)});
  EXPECT_EQ(Text(a), "100,20,3,1");
  ASSERT_FALSE(g_argKinds.empty());
  for (int k : g_argKinds) EXPECT_EQ(k, int(kTypeName));
  EXPECT_EQ(size_t(g_nullThis) * 2, g_argKinds.size());
  s->Call(a, "sort", {fn, Int(kSortDescending)});
  EXPECT_EQ(Text(a), "1,3,20,100");
  // -0.5 as an integer is 0: never "before", so nothing moves.
  fn.SetNative(FrameNative<AlmostBefore>);
  Value b = List({Int(2), Int(1)});
  s->Call(b, "sort", {fn});
  EXPECT_EQ(Text(b), "2,1");
}

TEST_F(VexilArrayClass, SortOnRefinesRunsOfEqualFirstKeys) {
  Value rows = s->New("Array");
  const int apRows[][2] = {{2, 1}, {1, 5}, {2, 7}, {1, 3}, {3, 0}};
  for (const auto& row : apRows) {
    Value o = Plain();
    s->Set(o, "a", Int(row[0]));
    s->Set(o, "b", Int(row[1]));
    s->Call(rows, "push", {o});
  }
  Value names = List({s->Name("a"), s->Name("b")});
  Value options = List({Int(kSortNumeric), Int(kSortNumeric | kSortDescending), Int(99)});
  EXPECT_EQ(s->Call(rows, "sortOn", {names, options}).u.pObject, rows.u.pObject);
  EXPECT_EQ(Length(options), 2);  // cut to the names
  std::string order;
  for (uint32_t i = 0; i < Of(rows)->Length(); ++i) {
    const Value& e = Of(rows)->Elements()[i];
    order += std::to_string(ToInteger(s->Get(e, "a"))) + std::to_string(ToInteger(s->Get(e, "b"))) + " ";
  }
  EXPECT_EQ(order, "15 13 27 21 30 ");
  // One name without options.
  s->Call(rows, "sortOn", {s->Name("b")});
  EXPECT_EQ(ToInteger(s->Get(Of(rows)->Elements()[0], "b")), 0);
  // A long name list is cut to the level cap and still ends.
  Value many = s->New("Array");
  for (int i = 0; i < 500; ++i) s->Call(many, "push", {s->Name("a")});
  EXPECT_EQ(s->Call(rows, "sortOn", {many}).u.pObject, rows.u.pObject);
}

}  // namespace
