/*
 * Checks the script objects that stand for points, rectangles, colour transforms and display
 * objects, using them by member name as a script would. SetUp gives each type a prototype filled
 * from its native member table, without which Get, Set and Call would find no members. The tests
 * then compare what the script side answers with the native data behind it, reached through the
 * Cast functions or the display object itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "vexil/Interpreter.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/PlayerFixture.h"
#include "vexil/Sprite.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"

using namespace vexil;
using vexil_test::PlayerTest;

namespace {

// Fixture that installs the prototypes and shortens member access. The interpreter pointer c is
// taken from the system, so it is valid after PlayerTest::SetUp and not before.
class VexilWrappers : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    c = sys->m_pInterpreter;
    Install(PointType(), PointMembers);
    Install(RectangleType(), RectangleMembers);
    Install(ColorTransformType(), ColorTransformMembers);
    // The three display types share one member table, but each gets a prototype object of its own.
    for (ValueTypeCode n : {kTypeMovieClip, kTypeTextField, kTypeButton}) Install(TypeTable(n), DisplayWrapperMembers);
  }
  // The table function returns the array and writes its length through the pointer. Release comes
  // last, since SetPrototype must have the object before the creating reference is dropped.
  void Install(const ValueType* pType, const NativeMember* (*pfnTable)(size_t*)) {
    Object* p = NewObject(c);
    size_t n = 0;
    const NativeMember* m = pfnTable(&n);
    InstallMembers(c, p, m, n);
    c->SetPrototype(int(pType->nCode), p);
    Release(p);
  }
  Value Get(const Value& o, const char* pName) { return GetMemberOfValue(c, o, sys->InternName(pName)); }
  void Set(const Value& o, const char* pName, const Value& v) { SetMemberOfValue(c, o, sys->InternName(pName), v); }
  // Looks the member up on o and passes the same o as `this`, as a script's method call does.
  Value Call(const Value& o, const char* pName, std::vector<Value> args = {}) {
    Value r;
    CallValue(c, Get(o, pName), o, args.data(), int(args.size()), r);
    return r;
  }
  static Value Num(float f) {
    Value v;
    v.SetNumber(f);
    return v;
  }
  static Value Int(int32_t n) {
    Value v;
    v.SetInteger(n);
    return v;
  }
  Value NameOf(const char* p) {
    Value v;
    v.SetName(sys->InternName(p));
    return v;
  }
  // Converts by the script's own rules; "?" marks a value for which no name could be made.
  std::string Text(const Value& v) {
    const InternedName* p = ToAtom(c, v);
    return p ? p->Text() : "?";
  }

  InterpreterContext* c = nullptr;
};

TEST_F(VexilWrappers, PointLengthAndNormalize) {
  Value p = NewPoint(c, 3, 4);
  EXPECT_FLOAT_EQ(ToNumber(Get(p, "length")), 5.0);
  // The length of (3, 4) is 5, so normalizing to 10 doubles both coordinates to (6, 8).
  Call(p, "normalize", {Num(10)});
  EXPECT_FLOAT_EQ(ToNumber(Get(p, "x")), 6.0);
  EXPECT_FLOAT_EQ(ToNumber(Get(p, "y")), 8.0);
  EXPECT_EQ(Text(Call(p, "toString")), "(x = 6, y = 8)");
}

TEST_F(VexilWrappers, PointOperationsWithAMissingArgument) {
  Value p = NewPoint(c, 1, 2);
  // The missing argument counts as undefined, whose coordinates convert to NaN. The call still
  // returns a point, with NaN in both fields, and equals answers false.
  Value sum = Call(p, "add");
  ASSERT_NE(CastPoint(sum), nullptr);
  EXPECT_TRUE(std::isnan(CastPoint(sum)->m_point.x));
  EXPECT_TRUE(std::isnan(CastPoint(sum)->m_point.y));
  EXPECT_FALSE(ToBoolean(Call(p, "equals")));
  Value q = Call(p, "clone");
  EXPECT_TRUE(ToBoolean(Call(p, "equals", {q})));
  // Equal coordinates are not enough for a clone: it has to be a separate object.
  EXPECT_NE(q.u.pObject, p.u.pObject);
}

TEST_F(VexilWrappers, RgbSetsTheOffsetsAndClearsTheColourMultipliers) {
  GeomColorTransform t;
  t.afMultiplier[3] = 0.5f;
  t.afOffset[3] = 7;
  Value ct = NewColorTransform(c, t);
  // 0x123456 splits into red 0x12, green 0x34 and blue 0x56, stored as offsets. The colour
  // multipliers go to 0, so nothing of the source colour remains, while alpha keeps its 0.5 and 7.
  Set(ct, "rgb", Int(0x123456));
  const GeomColorTransform& r = CastColorTransform(ct)->m_transform;
  EXPECT_EQ(r.afOffset[0], 0x12);
  EXPECT_EQ(r.afOffset[1], 0x34);
  EXPECT_EQ(r.afOffset[2], 0x56);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.afMultiplier[i], 0.0f);
  EXPECT_EQ(r.afMultiplier[3], 0.5f);
  EXPECT_EQ(r.afOffset[3], 7.0f);
  EXPECT_EQ(ToInteger(Get(ct, "rgb")), 0x123456);
}

TEST_F(VexilWrappers, ColorTransformTextOfTheIdentity) {
  // A default-built transform is the identity, with multipliers of 1 and offsets of 0.
  Value ct = NewColorTransform(c, GeomColorTransform{});
  EXPECT_EQ(Text(Call(ct, "toString")),
            "(redMultiplier=1, greenMultiplier=1, blueMultiplier=1, alphaMultiplier=1, redOffset=0, "
            "greenOffset=0, blueOffset=0, alphaOffset=0)");
}

TEST_F(VexilWrappers, RectangleInflateContainsAndText) {
  Value r = NewRectangle(c, 0, 0, 10, 10);
  // The left and top edges belong to the rectangle, the right edge does not: x = 0 is inside, x =
  // 10 is outside.
  EXPECT_TRUE(ToBoolean(Call(r, "contains", {Num(0), Num(0)})));
  EXPECT_FALSE(ToBoolean(Call(r, "contains", {Num(10), Num(0)})));
  // Inflating moves each side outwards, so the size grows by twice the amount: x is 0 - 1 = -1 and
  // width 10 + 2 = 12, y is -2 and height 14. The bottom right corner is then (-1 + 12, -2 + 14) =
  // (11, 12).
  Call(r, "inflate", {Num(1), Num(2)});
  const GeomRect& g = CastRectangle(r)->m_rect;
  EXPECT_EQ(g.x, -1.0f);
  EXPECT_EQ(g.y, -2.0f);
  EXPECT_EQ(g.width, 12.0f);
  EXPECT_EQ(g.height, 14.0f);
  EXPECT_EQ(Text(Call(r, "toString")), "( x = -1, y = -2, w = 12, h = 14 )");
  Value br = Get(r, "bottomRight");
  ASSERT_NE(CastPoint(br), nullptr);
  EXPECT_EQ(CastPoint(br)->m_point.x, 11.0f);
  EXPECT_EQ(CastPoint(br)->m_point.y, 12.0f);
}

// A member native called with `this` of another class changes nothing and answers undefined.
TEST_F(VexilWrappers, WrongThisAnswersUndefined) {
  Value p = NewPoint(c, 3, 4);
  Value r = NewRectangle(c, 0, 0, 10, 10);
  // pFrom is the object the function is taken from, pThis the object of another class it is called
  // on.
  struct Case {
    const char* pName;
    const Value* pFrom;
    const Value* pThis;
  } cases[] = {{"length", &p, &r}, {"normalize", &p, &r}, {"inflate", &r, &p}, {"toString", &r, &p}};
  for (const Case& k : cases) {
    Value fn = Get(*k.pFrom, k.pName);
    // Reading "length" runs the getter and gives a number instead of a function, so its native has
    // to be fetched from the member table.
    if (fn.Code() != kTypeNativeFunction) {
      // Getters: call the accessor's native directly.
      size_t n = 0;
      const NativeMember* m = PointMembers(&n);
      for (size_t i = 0; i < n; ++i)
        if (std::string(m[i].pName) == k.pName) fn.SetNative(m[i].pfnGet);
    }
    Value args[2] = {Num(1), Num(2)};
    Value out;
    CallValue(c, fn, *k.pThis, args, 2, out);
    EXPECT_EQ(out.Code(), kTypeUndefined) << k.pName;
  }
  EXPECT_EQ(CastPoint(p)->m_point.x, 3.0f);
  EXPECT_EQ(CastRectangle(r)->m_rect.x, 0.0f);
}

TEST_F(VexilWrappers, TextFieldWrapperMovesItsTextFieldLikeAClip) {
  vexil_test::TestObject* t = AddChild("t", 1);
  // The type is set before the first GetScriptObject, because the wrapper's type follows it.
  t->m_nType = kDisplayDynamicText;
  Value w = GetScriptObject(c, t);
  ASSERT_EQ(w.Code(), kTypeTextField);
  EXPECT_EQ(DisplayObjectOf(w), t);
  Set(w, "_x", Num(12));
  EXPECT_EQ(t->GetX(), 12.0f);
  Value clip = GetScriptObject(c, root);
  ASSERT_EQ(clip.Code(), kTypeMovieClip);
  Set(clip, "_x", Num(12));
  EXPECT_EQ(root->GetX(), 12.0f);
  EXPECT_EQ(ToNumber(Get(w, "_x")), 12.0);
  // The same wrapper on every request.
  EXPECT_EQ(GetScriptObject(c, t).u.pObject, w.u.pObject);
}

TEST_F(VexilWrappers, ClipReadsChildrenByInstanceName) {
  vexil_test::TestObject* t = AddChild("t", 1);
  t->m_nType = kDisplayDynamicText;
  t->m_pInstanceName = sys->InternName("field");
  // The name was assigned straight to the field, so it must also be entered in the child list for
  // the lookup to find it.
  root->Children().RegisterName(t);
  Value clip = GetScriptObject(c, root);
  Value child = Get(clip, "field");
  EXPECT_EQ(DisplayObjectOf(child), t);
  EXPECT_EQ(Get(clip, "nothing").Code(), kTypeUndefined);
}

TEST_F(VexilWrappers, WrapperForgetsItsDisplayObjectWhenCleared) {
  vexil_test::TestObject* t = AddChild("t", 1);
  t->m_nType = kDisplayDynamicText;
  Value w = GetScriptObject(c, t);
  // Cuts the wrapper's link while w still holds the wrapper itself. From then on a write has no
  // effect and a read gives undefined.
  t->GetScriptObject().u.pObject->ClearReferences();
  EXPECT_EQ(DisplayObjectOf(w), nullptr);
  Set(w, "_x", Num(5));
  EXPECT_EQ(Get(w, "_x").Code(), kTypeUndefined);
}

TEST_F(VexilWrappers, BoxedValuesAndClassTests) {
  Value n = NewNumberObject(c, float(7));
  EXPECT_EQ(static_cast<NumberObject*>(n.u.pObject)->m_fValue, 7.0f);
  Value p = NewPoint(c, 0, 0);
  // A point counts as its own class and as a plain object, but not as a sibling class; a cast to
  // one gives null.
  EXPECT_TRUE(IsOfType(p, PointType()));
  EXPECT_TRUE(IsOfType(p, TypeTable(kTypeObject)));
  EXPECT_FALSE(IsOfType(p, RectangleType()));
  EXPECT_EQ(CastRectangle(p), nullptr);
  EXPECT_GT(PointType()->nCode, 20);
  EXPECT_NE(PointType()->nCode, RectangleType()->nCode);
}

TEST_F(VexilWrappers, ArgumentsPastTheCountConvertAsUndefined) {
  // The array has one element and the count says so, so higher indexes must be answered without
  // reading it. Undefined becomes 0, false, NaN or the text "undefined", depending on the type
  // asked for.
  Value a[1] = {Int(3)};
  EXPECT_EQ(ArgInteger(a, 1, 0), 3);
  EXPECT_EQ(ArgInteger(a, 1, 1), 0);
  EXPECT_FALSE(ArgBoolean(a, 1, 2));
  EXPECT_TRUE(std::isnan(ArgNumber(a, 1, 1)));
  EXPECT_EQ(std::string(ArgName(c, a, 1, 4)->Text()), "undefined");
  // The argument is there but is an integer, so there is no object to return.
  EXPECT_EQ(ArgObject(a, 1, 0), nullptr);
}

TEST_F(VexilWrappers, ProtoSetterRefusesAChainBackToTheObject) {
  Install(TypeTable(kTypeObject), ObjectMembers);
  Object* a = NewObject(c);
  Object* b = NewObject(c);
  Value av = ValueFromObject(a), bv = ValueFromObject(b);
  // av and bv hold references of their own, so the creating ones can go; the raw pointers stay
  // valid as long as those two values do.
  Release(a);
  Release(b);
  Set(bv, "__proto__", av);
  EXPECT_EQ(b->Proto(), a);
  // b already leads to a. Accepting this would make a member lookup go round the two objects
  // without end.
  Set(av, "__proto__", bv);  // would close a loop
  EXPECT_NE(a->Proto(), b);
  DefineOwnMember("own", a, Int(1));
  EXPECT_TRUE(ToBoolean(Call(av, "hasOwnProperty", {NameOf("own")})));
  // b can reach "own" through its prototype a, but an inherited member is not its own.
  EXPECT_FALSE(ToBoolean(Call(bv, "hasOwnProperty", {NameOf("own")})));
}

void Nothing(InterpreterContext*, const Value&, const Value*, int, Value& r) { r.SetUndefined(); }

TEST_F(VexilWrappers, HandlersBindToTheClipsWrapper) {
  Value fn;
  fn.SetNative(FrameNative<Nothing>);
  root->SetEventHandler(fn, kNameOnEnterFrame);
  // The plain function has been stored as a closure whose `this` is the clip's wrapper, the same
  // object that GetScriptObject returns.
  Closure* h = root->GetEventHandler(kNameOnEnterFrame);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->m_this.Code(), kTypeMovieClip);
  EXPECT_EQ(h->m_this.u.pObject, GetScriptObject(c, root).u.pObject);
}

// A clip's text is its target path: "_level0", then instance names, or "mc_" and the object's
// address for an unnamed clip.
TEST_F(VexilWrappers, ClipsConvertToTheirTargetPaths) {
  EXPECT_EQ(Text(GetScriptObject(c, root)), "_level0");
  Sprite* menu = root->CreateEmptyMovieClip(sys->InternName("menu"), 1);
  ASSERT_NE(menu, nullptr);
  Sprite* child = menu->CreateEmptyMovieClip(nullptr, 0);
  ASSERT_NE(child, nullptr);
  Value m = GetScriptObject(c, menu);
  EXPECT_EQ(Text(m), "_level0.menu");
  char ac[32];
  // The address printed is that of the DisplayObject base, hence the cast, and the cast to
  // unsigned keeps its low 32 bits, written as at least eight hex digits.
  std::snprintf(ac, sizeof ac, "_level0.menu.mc_%08x", unsigned(uintptr_t(static_cast<DisplayObject*>(child))));
  EXPECT_EQ(Text(GetScriptObject(c, child)), ac);
  // ToString returns a reference that the caller must Release.
  String* s = ToString(c, m);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->Text(), "_level0.menu");
  Release(s);
  EXPECT_STREQ(TypeOfName(m.Code()), "movieclip");
}

}  // namespace
