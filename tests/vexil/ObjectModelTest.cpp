/*
 * Exercises the script object model: values and their conversions, interned names, strings,
 * objects, arrays, closures, the cycle collector, number text and sorting. Tests that need a heap
 * run on an InterpreterContext over a pooled MemoryContext, which in turn draws on a counting
 * allocator. References are counted by hand: a New function hands the test one strong reference,
 * storing an object in a member or element adds another, and the test releases its own. Many tests
 * end by asking for zero live objects, so a reference counted wrongly shows up as a leftover.
 * Objects that hold each other in a ring need CollectCycles before that count can reach zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vexil/Memory.h"
#include "vexil/NumberText.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/TestMovies.h"
#include "vexil/builtin/InterpreterContext.h"

using namespace vexil;

namespace {

// Gives each test a fresh context and short helpers for making values and names. The members at
// the end are declared in the order they depend on each other, so destruction runs from the
// context back to the allocator.
class ObjectModel : public ::testing::Test {
protected:
  // If Init fails, the assertion in SetUp keeps the test body from running on a half-made context.
  void SetUp() override { ASSERT_TRUE(ctx.Init(&memory)); }
  void TearDown() override { ctx.Destroy(); }

  const InternedName* N(const char* p) { return ctx.Names().Intern(p); }
  // Live blocks of the object pools.
  size_t LiveObjects() {
    // Strings, arrays and scope nodes are counted along with plain objects, because the loop
    // visits each object pool. A cleared object that is still weakly held counts too.
    std::vector<RefCountingBase*> v;
    for (int i = 0; i < kObjectPoolCount; ++i) CollectLiveObjects(&memory, i, v);
    return v.size();
  }
  Value Int(int32_t n) { Value v; v.SetInteger(n); return v; }
  Value Num(float f) { Value v; v.SetNumber(f); return v; }
  Value Str(const char* p) {
    Value v;
    // NewString already returns a strong reference and AdoptObject takes it over without adding
    // one, so the Value's end frees the string if nobody else holds it.
    v.AdoptObject(TypeTable(kTypeString), NewString(&ctx, p));
    return v;
  }

  vexil_test::CountingAllocator backing;
  MemoryContext memory{&backing};
  InterpreterContext ctx;
};

TEST(VexilValue, LayoutAndTypeTable) {
  EXPECT_EQ(sizeof(Value), 16u);
  EXPECT_EQ(sizeof(ValueType), 59 * sizeof(void*));
  Value v;
  EXPECT_EQ(v.Code(), kTypeNull);
  // pBase links a type to the one it derives from. Arrays and string objects lead to the object
  // type, while a primitive such as the integer has none.
  EXPECT_EQ(TypeTable(kTypeArray)->pBase, TypeTable(kTypeObject));
  EXPECT_EQ(TypeTable(kTypeStringObject)->pBase, TypeTable(kTypeObject));
  EXPECT_EQ(TypeTable(kTypeInteger)->pBase, nullptr);
  // Codes for types made at run time are handed out one after another from kTypeFirstClass
  // upwards, so they cannot collide with the built-in ones.
  const intptr_t a = NextClassTypeCode(), b = NextClassTypeCode();
  EXPECT_GE(a, kTypeFirstClass);
  EXPECT_EQ(b, a + 1);
}

TEST(VexilValue, NumericOperators) {
  struct Case {
    BinaryOp op;
    Value l, r;
    intptr_t nCode;
    double d;
  };
  auto I = [](int32_t n) { Value v; v.SetInteger(n); return v; };
  auto F = [](float f) { Value v; v.SetNumber(f); return v; };
  Value t; t.SetBoolean(true);
  // Edges worth knowing: INT32_MAX + 1 wraps to INT32_MIN and stays an integer; 7 / 2 becomes the
  // number 3.5; -7 % 2 keeps the sign of the left side; a shift by 33 uses only the low five bits,
  // so 1 << 33 gives 2; -1 shifted right unsigned by 28 leaves 15; true counts as 1.
  const Case kCases[] = {
      {BinaryOp::Add, I(INT32_MAX), I(1), kTypeInteger, double(INT32_MIN)},
      {BinaryOp::Divide, I(7), I(2), kTypeNumber, 3.5},
      {BinaryOp::Modulo, I(-7), I(2), kTypeInteger, -1},
      {BinaryOp::Modulo, F(7.5f), F(2), kTypeNumber, 1.5},
      {BinaryOp::Multiply, I(3), F(0.5f), kTypeNumber, 1.5},
      {BinaryOp::ShiftLeft, I(1), I(33), kTypeInteger, 2},
      {BinaryOp::ShiftRight, I(-8), I(1), kTypeInteger, -4},
      {BinaryOp::UShiftRight, I(-1), I(28), kTypeInteger, 15},
      {BinaryOp::Xor, I(6), I(3), kTypeInteger, 5},
      {BinaryOp::Add, t, I(2), kTypeInteger, 3},
  };
  for (const Case& c : kCases) {
    // ApplyBinary writes its result into the left operand, so a copy is needed to leave the case
    // unchanged.
    Value l = c.l;
    ApplyBinary(c.op, l, c.r);
    ASSERT_EQ(l.Code(), c.nCode) << int(c.op);
    EXPECT_EQ(ToNumber(l), c.d) << int(c.op);
  }
  // Integer modulo by zero has to turn into NaN before any machine division is tried, as that
  // would be undefined behaviour in C++.
  Value l = I(5);
  ApplyBinary(BinaryOp::Modulo, l, I(0));
  EXPECT_TRUE(std::isnan(ToNumber(l)));
  Value n;  // null right operand: the default makes the left NaN
  l = I(5);
  ApplyBinary(BinaryOp::Add, l, n);
  EXPECT_TRUE(std::isnan(ToNumber(l)));
}

TEST_F(ObjectModel, ConversionsOfPrimitives) {
  // ToInteger skips leading blanks and stops at the first character that is no digit, giving -12
  // and ignoring the exponent. ToNumber wants the whole text to be a number, so the trailing x
  // makes it NaN.
  Value v = Str("  -12.5e1x");
  EXPECT_EQ(ToInteger(v), -12);
  EXPECT_TRUE(std::isnan(ToNumber(v)));
  v = Str(" 42 ");
  EXPECT_TRUE(std::isnan(ToNumber(v)));
  v = Str("1e2");
  EXPECT_EQ(ToNumber(v), 100.0);
  // NaN counts as true here, unlike in standard ECMAScript, while both signs of zero are false.
  EXPECT_TRUE(ToBoolean(Num(NAN)));
  EXPECT_FALSE(ToBoolean(Num(-0.0f)));
  EXPECT_FALSE(ToBoolean(Str("")));
  // Names are interned, so the same text gives the same pointer and comparing pointers is enough.
  EXPECT_EQ(ToAtom(&ctx, Int(-3)), N("-3"));
  Value u;
  u.SetUndefined();
  EXPECT_EQ(ToAtom(&ctx, u), ctx.Common(kNameUndefined));
  // The fraction is cut off toward zero; rounding down would have given -3.
  EXPECT_EQ(ToInteger(Num(-2.9f)), -2);
}

TEST_F(ObjectModel, CommonNamesAndHash) {
  EXPECT_EQ(ctx.Common(kName_x), N("_x"));
  EXPECT_EQ(ctx.Common(kNameFunction), N("Function"));
  EXPECT_STREQ(ctx.Common(kName_taget)->Text(), "_taget");
  // The lookups above found names that were already there, so the table still holds just the
  // common ones. This check must stay ahead of the long name, which adds an entry.
  EXPECT_EQ(ctx.Names().Count(), uint32_t(kCommonNameCount));
  EXPECT_EQ(NameTable::Hash("", 0), NameTable::Hash("", 0));
  EXPECT_NE(NameTable::Hash("abcde", 5), NameTable::Hash("abcdf", 5));
  const std::string sLong(40, 'q');
  const InternedName* p = N(sLong.c_str());
  EXPECT_EQ(p->Length(), 40u);
  EXPECT_EQ(std::string(p->Text()), sLong);
  // Find only looks: an unknown text gives null and is not added, in contrast to Intern.
  EXPECT_EQ(ctx.Names().Find(NameTable::Hash("nope", 4), "nope", 4), nullptr);
}

// Strings a and b own their text, c and d only refer to a name. The comparisons cover text with
// text, text with name and, once a is interned, name with name.
TEST_F(ObjectModel, StringsCompareWithOrWithoutInternedNames) {
  String* a = NewString(&ctx, "hello");
  String* b = NewString(&ctx, "hello");
  String* c = NewString(&ctx, N("hello"));
  String* d = NewString(&ctx, N("world"));
  EXPECT_TRUE(StringEquals(a, b));
  EXPECT_TRUE(StringEquals(a, c));
  StringIntern(a);
  EXPECT_TRUE(StringEquals(a, c));
  EXPECT_TRUE(StringEquals(c, b));
  EXPECT_FALSE(StringEquals(c, d));
  // Appending to a named string copies the name's text first.
  StringAppend(c, " there, a longer text");
  EXPECT_STREQ(StringText(c), "hello there, a longer text");
  // The name is shared by whoever uses "hello", so after the append c must have let go of it, and
  // the shared text must be unchanged.
  EXPECT_EQ(c->Name(), nullptr);
  EXPECT_STREQ(N("hello")->Text(), "hello");
  // The two bytes C3 A9 are one character in UTF-8. Length counts the three bytes,
  // StringCharLength the two characters, and character 1 starts at byte 1.
  String* e = NewString(&ctx, "a\xC3\xA9");
  EXPECT_EQ(StringCharLength(e), 2u);
  EXPECT_EQ(e->Length(), 3u);
  EXPECT_EQ(StringCharOffset(e, 1), 1u);
  for (String* s : {a, b, c, d, e}) Release(s);
  EXPECT_EQ(LiveObjects(), 0u);
}

void SetterRecorder(InterpreterContext* c, const Value& self, const Value* pArgs, int nArgs, Value&) {
  ASSERT_EQ(nArgs, 1);
  // Writing to self shows which object the setter was called for: the test later finds "seen" on
  // the object assigned to, not on the prototype holding the accessor.
  DefineOwnMember("seen", static_cast<Object*>(self.u.pObject), pArgs[0]);
}

TEST_F(ObjectModel, PrototypeAccessorInterceptsAssignmentPlainMemberDoesNot) {
  Object* proto = NewObject(&ctx);
  Object* obj = NewObject(&ctx);
  obj->SetProto(proto);
  Value setter;
  setter.SetNative(FrameNative<SetterRecorder>);
  // Left null on purpose to show that a property may have a setter alone.
  Value getter;
  DefineOwnProperty(N("acc"), proto, getter, setter);
  DefineOwnMember(N("plain"), proto, Int(1));

  // An accessor found along the prototype chain takes the assignment: its setter runs with 7 and
  // no own member is made.
  AssignMember(obj, N("acc"), Int(7));
  EXPECT_FALSE(HasOwnMember(obj, N("acc")));
  EXPECT_EQ(ToInteger(GetOwnMember(obj, N("seen"))), 7);

  // A plain inherited member is shadowed instead: obj gets its own 2 and the prototype keeps 1, so
  // other objects sharing that prototype see no change.
  AssignMember(obj, N("plain"), Int(2));
  EXPECT_TRUE(HasOwnMember(obj, N("plain")));
  EXPECT_EQ(ToInteger(GetOwnMember(proto, N("plain"))), 1);
  bool bFound = false;
  EXPECT_EQ(ToInteger(obj->GetMember(N("plain"), &bFound)), 2);
  EXPECT_TRUE(bFound);
  obj->GetMember(N("missing"), &bFound);
  EXPECT_FALSE(bFound);
  // Besides returning the entry, the search leaves the object it was found on in m_pFoundHolder,
  // here the prototype.
  ASSERT_NE(FindMemberInChain(obj, N("acc")), nullptr);
  EXPECT_EQ(ctx.m_pFoundHolder, proto);
  EXPECT_TRUE(IsInPrototypeChain(obj, proto));
  Release(obj);
  Release(proto);
  EXPECT_EQ(LiveObjects(), 0u);
}

TEST_F(ObjectModel, LastStrongReleaseClearsButMemoryWaitsForWeak) {
  Object* ctor = NewObject(&ctx);
  Object* inst = NewObject(&ctx);
  DefineOwnMember(N("m"), ctor, Str("held text"));
  // The constructor link is a weak one. It does not keep the object's content alive, only its
  // memory.
  inst->SetConstructor(ctor);
  const size_t nLive = LiveObjects();
  Release(ctor);
  // Reading ctor after its last strong release is allowed only because inst still holds it weakly;
  // without that link the memory would be gone.
  EXPECT_EQ(ctor->m_nStrong, 0);
  EXPECT_EQ(ctor->m_nWeak, 1);
  EXPECT_TRUE(ctor->IsCleared());
  EXPECT_EQ(ctor->Members().nEntries, 0u);
  // Three objects were live: ctor, inst and the string. The string goes when the members are
  // cleared, while ctor itself remains counted.
  EXPECT_EQ(LiveObjects(), nLive - 1) << "the member string went at once";
  DefineOwnMember(N("later"), ctor, Int(1));
  EXPECT_EQ(ctor->Members().nEntries, 0u) << "a cleared object ignores definitions";
  // A cleared object cannot be brought back through a value: the conversion yields null instead of
  // a new strong reference.
  EXPECT_EQ(ValueFromObject(ctor).Code(), kTypeNull);
  // Letting inst go drops the last weak reference, and only now is the memory of ctor returned.
  Release(inst);
  EXPECT_EQ(LiveObjects(), 0u);
}

TEST_F(ObjectModel, ArrayElementsGrowAndAreCapped) {
  Array* a = NewArray(&ctx, 3);
  // Reading past the end gives undefined and does not grow the array. Writing index 5 does, to
  // length 6, and the skipped slots 3 and 4 hold null, not undefined.
  EXPECT_EQ(ArrayGetElement(a, 5).Code(), kTypeUndefined);
  EXPECT_TRUE(ArraySetElement(a, 5, Int(9)));
  EXPECT_EQ(a->Length(), 6u);
  EXPECT_EQ(ArrayGetElement(a, 3).Code(), kTypeNull);
  EXPECT_EQ(ArrayGetElement(a, 4).Code(), kTypeNull);
  EXPECT_EQ(ToInteger(ArrayGetElement(a, 5)), 9);
  EXPECT_FALSE(ArraySetElement(a, INT32_MAX, Int(1)));
  // kMaxLength is itself the first refused index. A refused write returns false and leaves the
  // length at 6, so a huge index cannot cause a huge allocation.
  EXPECT_FALSE(ArraySetElement(a, int32_t(Array::kMaxLength), Int(1)));
  EXPECT_EQ(a->Length(), 6u);
  // A negative index is accepted and the value can be read back with the same index, whereas a
  // negative length is treated as zero.
  EXPECT_TRUE(ArraySetElement(a, -1, Int(4)));
  EXPECT_EQ(ToInteger(ArrayGetElement(a, -1)), 4);
  Array* negative = NewArray(&ctx, -5);
  EXPECT_EQ(negative->Length(), 0u);
  Release(negative);

  Array* b = NewArray(&ctx);
  for (int i = 0; i < 5; ++i) ArraySetElement(b, i, Int(i));
  Value items[2] = {Int(10), Int(11)};
  // From 0,1,2,3,4 three elements are taken out starting at index 1 and two put in their place,
  // leaving 0,10,11,4. The removed ones come back as a new array that the caller must release.
  Array* removed = ArraySplice(b, 1, 3, items, 2);
  ASSERT_EQ(removed->Length(), 3u);
  EXPECT_EQ(ToInteger(removed->Elements()[0]), 1);
  String* sep = NewString(&ctx, ",");
  String* joined = ArrayJoin(b, sep);
  EXPECT_STREQ(StringText(joined), "0,10,11,4");
  // The split cuts b down to its first two elements and moves the other two into a new array.
  Array* tail = ArraySplit(b, 2);
  EXPECT_EQ(b->Length(), 2u);
  EXPECT_EQ(tail->Length(), 2u);
  Array* empty = NewArray(&ctx);
  // Joining nothing still gives a real, empty string, which has to be released like any other
  // result.
  String* none = ArrayJoin(empty, sep);
  EXPECT_EQ(none->Length(), 0u);
  for (RefCountingBase* p : std::initializer_list<RefCountingBase*>{a, b, removed, sep, joined, tail, empty, none})
    Release(p);
  EXPECT_EQ(LiveObjects(), 0u);
}

// The table starts with five buckets and goes to twice the number plus one when it grows: 5, 11,
// 23. Entries are spread anew over the buckets, so the later loop checks that earlier names are
// still found.
TEST_F(ObjectModel, MemberTableGrowsOnTheFifthInsertion) {
  Object* o = NewObject(&ctx);
  EXPECT_EQ(o->Members().nBuckets, 5u);
  const char* kNames[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  for (int i = 0; i < 4; ++i) DefineOwnMember(N(kNames[i]), o, Int(i));
  EXPECT_EQ(o->Members().nBuckets, 5u);
  DefineOwnMember(N(kNames[4]), o, Int(4));
  EXPECT_EQ(o->Members().nBuckets, 11u);
  for (int i = 5; i < 10; ++i) DefineOwnMember(N(kNames[i]), o, Int(i));
  EXPECT_EQ(o->Members().nBuckets, 23u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ToInteger(GetOwnMember(o, N(kNames[i]))), i);
  EXPECT_TRUE(o->DeleteMember(N("c")));
  EXPECT_FALSE(HasOwnMember(o, N("c")));
  Release(o);
}

// Emptying frees what only the entries held, while the walk goes on; the table keeps its buckets
// and takes members again. Iteration goes bucket by bucket, then along each chain.
TEST_F(ObjectModel, EmptiedMemberTableIsRefilledAndIteratedInBucketOrder) {
  Object* o = NewObject(&ctx);
  const char* kNames[] = {"a", "b", "c", "d"};
  for (const char* p : kNames) {
    // The member takes its own reference, so after the release below it is the only holder and
    // emptying the table must free the object.
    Object* held = NewObject(&ctx);
    DefineOwnMember(N(p), o, ValueFromObject(held));
    Release(held);
  }
  DefineOwnProperty(N("acc"), o, Str("getter"), Str("setter"));
  std::vector<const InternedName*> walked;
  for (MemberIterator it(o->Members()); !it.AtEnd(); it.Next()) walked.push_back(it.Entry()->pName);
  std::vector<const InternedName*> expected;
  // A reference, not a copy, so the checks after EmptyMembers see the emptied table itself.
  const MemberTable& t = o->Members();
  for (uint32_t b = 0; b < t.nBuckets; ++b)
    for (MemberEntry* e = t.ppBuckets[b]; e; e = e->pNext) expected.push_back(e->pName);
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(walked.size(), 5u);
  // One owner, four held objects and the two strings of the accessor make seven, although the
  // accessor is a single entry in the walk.
  EXPECT_EQ(LiveObjects(), 7u);
  const uint32_t nBuckets = t.nBuckets;
  o->EmptyMembers();
  EXPECT_EQ(LiveObjects(), 1u) << "the members' objects and strings went during the walk";
  EXPECT_EQ(t.nEntries, 0u);
  EXPECT_EQ(t.nBuckets, nBuckets);
  EXPECT_TRUE(MemberIterator(t).AtEnd());
  DefineOwnMember(N("again"), o, Int(3));
  EXPECT_EQ(ToInteger(GetOwnMember(o, N("again"))), 3);
  Release(o);
  EXPECT_EQ(LiveObjects(), 0u);
  // A table that belongs to no object and never had a member: the iterator must be at its end at
  // once.
  MemberTable empty;
  EXPECT_TRUE(MemberIterator(empty).AtEnd());
}

TEST_F(ObjectModel, CollectCyclesFreesExactlyAnIsolatedCycle) {
  // a <-> b isolated; c <-> d with c held from outside; e held by d.
  Object *a = NewObject(&ctx), *b = NewObject(&ctx), *c = NewObject(&ctx), *d = NewObject(&ctx);
  Array* e = NewArray(&ctx);
  DefineOwnMember(N("next"), a, ValueFromObject(b));
  DefineOwnMember(N("next"), b, ValueFromObject(a));
  DefineOwnMember(N("next"), c, ValueFromObject(d));
  DefineOwnMember(N("next"), d, ValueFromObject(c));
  ArraySetElement(e, 0, ValueFromObject(d));
  DefineOwnMember(N("arr"), d, ValueFromObject(e));
  // After these releases a and b are held only by each other, d by c and e, and e by d. The
  // reference kept to c is the only one from outside.
  Release(a);
  Release(b);
  Release(d);
  Release(e);
  EXPECT_EQ(LiveObjects(), 5u);
  // Only a and b go. The collector must not touch c, d and e, since they can be reached from c.
  EXPECT_EQ(CollectCycles(&ctx), 2u);
  EXPECT_EQ(LiveObjects(), 3u);
  // The counts of the survivors must match their real holders: c has the test and d, d has c and
  // the array, and e has only d. A collector that adjusted counts while searching and did not
  // restore them would fail here.
  EXPECT_EQ(c->m_nStrong, 2);
  EXPECT_EQ(c->m_nWeak, 1);
  EXPECT_EQ(d->m_nStrong, 2);
  EXPECT_EQ(e->m_nStrong, 1);
  EXPECT_EQ(ToInteger(Value()), 0);
  EXPECT_EQ(CollectCycles(&ctx), 0u);
  // With the outside reference gone, c, d and e form an isolated group and the second run frees
  // all three.
  Release(c);
  EXPECT_EQ(CollectCycles(&ctx), 3u);
  EXPECT_EQ(LiveObjects(), 0u);
}

TEST_F(ObjectModel, ScopeNodesFunctionsAndClosures) {
  Object* global = NewObject(&ctx);
  EnvList* scope = NewEnvList(&ctx, nullptr, global);
  Function* f = NewFunction(&ctx, scope);
  Value fv = ValueFromObject(f);
  Value self = ValueFromObject(global);
  // The closure does not use the function's scope directly but puts a new node in front of it,
  // whose Next is the old scope.
  Closure* cl = MakeClosure(&ctx, fv, self);
  ASSERT_NE(cl, nullptr);
  ASSERT_NE(cl->m_pScope, nullptr);
  EXPECT_EQ(cl->m_pScope->Next(), scope);
  EXPECT_EQ(cl->Type(), ClosureType());
  EXPECT_GT(ClosureType()->nCode, kTypeFirstClass - 1);
  EXPECT_EQ(ClosureType()->pBase, TypeTable(kTypeObject));
  // The function sits in its own scope's object: a cycle through the scope chain.
  DefineOwnMember(N("f"), global, fv);
  // fv and self each hold a strong reference. If they were not cleared, they would count as
  // outside holders and the collector would have to keep the ring.
  fv.SetNull();
  self.SetNull();
  Release(f);
  Release(scope);
  Release(global);
  // Global holds f as a member, f holds the scope and the scope holds global, so releasing the
  // test's references frees none of them. The closure must go as well before the collector can
  // clear the ring.
  EXPECT_GT(LiveObjects(), 0u);
  Release(cl);
  EXPECT_GT(CollectCycles(&ctx), 0u);
  EXPECT_EQ(LiveObjects(), 0u);
}

// --- number text and sorting -----------------------------------------------------------------

TEST(VexilNumberText, Formats) {
  // A third is cut to seven significant digits, about what a float can carry; large values use an
  // exponent with a sign; minus zero loses its sign.
  struct Case {
    float f;
    const char* p;
  } const kCases[] = {{1.5f, "1.5"},       {1.0f / 3.0f, "0.3333333"}, {1e10f, "1e+10"},
                      {-0.0f, "0"},        {0.0f, "0"},                {NAN, "NaN"},
                      {INFINITY, "Infinity"}, {-INFINITY, "-Infinity"}, {-2.5f, "-2.5"}};
  for (const Case& c : kCases) {
    // The buffer must have kNumberTextSize characters, as NumberToText is given no length and
    // cannot check.
    char ac[kNumberTextSize];
    NumberToText(ac, c.f);
    EXPECT_STREQ(ac, c.p);
  }
}

TEST_F(ObjectModel, FunctionTextAndCaseFold) {
  String* s = FunctionToText(&ctx);
  EXPECT_STREQ(StringText(s), "[type Function]");
  Release(s);
  // The result is an interned name, so it can be compared by pointer. Digits and the underscore
  // pass through unchanged.
  EXPECT_EQ(CaseFoldedName(&ctx, Str("MiXeD_9")), N("mixed_9"));
}

TEST_F(ObjectModel, NumericSortPutsNamesAfterNumbers) {
  Array* a = NewArray(&ctx);
  ArraySetElement(a, 0, Int(10));
  ArraySetElement(a, 1, Str("9"));
  ArraySetElement(a, 2, Int(2));
  // The string "9" is not converted: with the numeric flag real numbers come first, by value, and
  // strings after them, giving 2, 10, "9".
  ASSERT_TRUE(SortArray(&ctx, a, kSortNumeric));
  EXPECT_EQ(ToInteger(a->Elements()[0]), 2);
  EXPECT_EQ(ToInteger(a->Elements()[1]), 10);
  EXPECT_EQ(a->Elements()[2].Code(), kTypeString);
  // Without the numeric flag the names order: "10" < "2" < "9".
  ASSERT_TRUE(SortArray(&ctx, a, 0));
  EXPECT_EQ(ToInteger(a->Elements()[0]), 10);
  EXPECT_EQ(ToInteger(a->Elements()[1]), 2);
  // Descending turns the whole order around, including the rule for strings, so the array is now
  // "9", 10, 2.
  ASSERT_TRUE(SortArray(&ctx, a, kSortNumeric | kSortDescending));
  EXPECT_EQ(a->Elements()[0].Code(), kTypeString);
  EXPECT_EQ(ToInteger(a->Elements()[2]), 2);
  // The indexed sort returns positions and leaves the array as it is. Ascending over "9", 10, 2
  // the positions are 2, 1, 0.
  Array* idx = SortArrayIndexed(&ctx, a, kSortNumeric);
  ASSERT_NE(idx, nullptr);
  EXPECT_EQ(ToInteger(idx->Elements()[0]), 2);
  EXPECT_EQ(ToInteger(idx->Elements()[2]), 0);
  Release(idx);
  Release(a);
}

// Comparison functions of the sort tests: descending numbers, and one that says "before"
// whatever it is given.
void Descending(InterpreterContext*, const Value&, const Value* pArgs, int nArgs, Value& result) {
  // A negative result places the first argument earlier. For 5 and 3 it gives 3 - 5 = -2, so 5
  // comes first and the order is descending.
  result.SetNumber(nArgs == 2 ? float(ToNumber(pArgs[1]) - ToNumber(pArgs[0])) : 0.0f);
}
void AlwaysBefore(InterpreterContext*, const Value&, const Value*, int, Value& result) { result.SetInteger(-1); }

TEST_F(ObjectModel, ComparisonFunctionOrdersTheSort) {
  Array* a = NewArray(&ctx);
  // 37 and 100 have no common factor, so i * 37 modulo 100 takes each value from 0 to 99 exactly
  // once, and the sorted result can be checked as 99 - i.
  for (int i = 0; i < 100; ++i) ArraySetElement(a, i, Int((i * 37) % 100));
  Value fn;
  fn.SetNative(FrameNative<Descending>);
  // The numeric flag is dropped; the function decides.
  ASSERT_TRUE(SortArray(&ctx, a, kSortNumeric, nullptr, &fn));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ToInteger(a->Elements()[i]), 99 - i);
  // Unlike the numeric flag, the descending flag still counts and reverses the function's order to
  // ascending. The array now runs from 99 to 0, so the smallest value sits at index 99.
  Array* idx = SortArrayIndexed(&ctx, a, kSortDescending, nullptr, &fn);
  ASSERT_NE(idx, nullptr);
  EXPECT_EQ(ToInteger(idx->Elements()[0]), 99);
  Release(idx);
  // An inconsistent function still gives a permutation of the elements.
  fn.SetNative(FrameNative<AlwaysBefore>);
  ASSERT_TRUE(SortArray(&ctx, a, 0, nullptr, &fn));
  // The order is unspecified with such a function; what must hold is that no element is lost or
  // doubled, and that the sort ends.
  std::vector<int> seen(100, 0);
  for (int i = 0; i < 100; ++i) ++seen[size_t(ToInteger(a->Elements()[i]))];
  for (int n : seen) EXPECT_EQ(n, 1);
  Release(a);
}

TEST_F(ObjectModel, MultiKeySortBreaksTiesByTheNextMember) {
  const int kRows[][2] = {{2, 1}, {1, 2}, {2, 0}, {1, 1}, {10, 5}};
  Array* a = NewArray(&ctx);
  for (int i = 0; i < 5; ++i) {
    Object* o = NewObject(&ctx);
    DefineOwnMember("a", o, Int(kRows[i][0]));
    DefineOwnMember("b", o, Int(kRows[i][1]));
    ArraySetElement(a, i, ValueFromObject(o));
    Release(o);
  }
  const InternedName* names[2] = {N("a"), N("b")};
  // flags[i] belongs to names[i]: first a ascending, then b descending among rows with equal a. So
  // {1, 2} comes before {1, 1}, and 10 sorts last because it is compared as a number.
  const uint32_t flags[2] = {kSortNumeric, kSortNumeric | kSortDescending};
  ASSERT_TRUE(SortArrayOn(&ctx, a, names, flags, 2));
  const int kExpected[][2] = {{1, 2}, {1, 1}, {2, 1}, {2, 0}, {10, 5}};
  for (int i = 0; i < 5; ++i) {
    // The pointer is borrowed from the array, which holds the only reference since the loop above
    // released its own, so it is not released here.
    Object* o = static_cast<Object*>(a->Elements()[i].u.pObject);
    EXPECT_EQ(ToInteger(GetOwnMember(o, N("a"))), kExpected[i][0]) << i;
    EXPECT_EQ(ToInteger(GetOwnMember(o, N("b"))), kExpected[i][1]) << i;
  }
  // By names (no numeric flag) "10" sorts before "2".
  const uint32_t text[1] = {0};
  ASSERT_TRUE(SortArrayOn(&ctx, a, names, text, 1));
  // Compared as text, the keys run "1", "1", "10", "2", "2", which puts 10 at index 2.
  EXPECT_EQ(ToInteger(GetOwnMember(static_cast<Object*>(a->Elements()[2].u.pObject), N("a"))), 10);
  Release(a);
}

TEST_F(ObjectModel, UniqueFlagFailsOnEqualKeysAndLeavesTheArray) {
  Array* a = NewArray(&ctx);
  ArraySetElement(a, 0, Int(1));
  ArraySetElement(a, 1, Int(1));
  // Kept to show that a failed sort leaves even the element storage in place, not merely equal
  // contents.
  Value* pBefore = a->Elements();
  EXPECT_FALSE(SortArray(&ctx, a, kSortUnique));
  EXPECT_FALSE(SortArray(&ctx, a, kSortUnique | kSortNumeric));
  EXPECT_EQ(SortArrayIndexed(&ctx, a, kSortUnique), nullptr);
  EXPECT_EQ(a->Elements(), pBefore);
  // Case-insensitive: "B" and "b" share a key.
  Array* s = NewArray(&ctx);
  ArraySetElement(s, 0, Str("B"));
  ArraySetElement(s, 1, Str("b"));
  EXPECT_TRUE(SortArray(&ctx, s, kSortUnique));
  EXPECT_FALSE(SortArray(&ctx, s, kSortUnique | kSortCaseInsensitive));
  Release(s);
  Release(a);
}

TEST_F(ObjectModel, LargeSortMatchesOrderAndSortsByMember) {
  Array* a = NewArray(&ctx);
  uint32_t x = 12345;
  for (int i = 0; i < 500; ++i) {
    // A fixed seed makes the keys the same in each run, and unsigned overflow is well defined. Ten
    // of the upper bits are used, giving keys from 0 to 1023, which may repeat; hence the later
    // check allows equal neighbours.
    x = x * 214013u + 2531011u;
    Object* o = NewObject(&ctx);
    DefineOwnMember(N("k"), o, Int(int32_t((x >> 16) & 0x3ff)));
    Value v;
    // The value takes over the reference from NewObject, so this loop needs no Release, unlike
    // code that goes through ValueFromObject.
    v.AdoptObject(TypeTable(kTypeObject), o);
    ArraySetElement(a, i, v);
  }
  // With a member name given, the objects are ordered by that member's value. 500 elements also
  // take the sort well beyond the handful used in the other flag tests.
  ASSERT_TRUE(SortArray(&ctx, a, kSortNumeric, N("k")));
  for (uint32_t i = 1; i < a->Length(); ++i) {
    auto* p = static_cast<Object*>(a->Elements()[i - 1].u.pObject);
    auto* q = static_cast<Object*>(a->Elements()[i].u.pObject);
    ASSERT_LE(ToInteger(GetOwnMember(p, N("k"))), ToInteger(GetOwnMember(q, N("k"))));
  }
  Release(a);
  EXPECT_EQ(LiveObjects(), 0u);
}

}  // namespace
