/*
 * Checks the script globals and the bridge between scripts and the game. The first half calls
 * built-in members the way a script would, through the fixture's Get, Call and Method helpers,
 * with Recorder standing in for a native that reports what it was handed. The second half
 * registers game functions and callbacks, on the context or on one player, and crosses the border
 * both ways. Natives are plain function pointers, so they leave their findings in globals, which
 * the fixtures clear around each test. Which player is current decides whose tables a script call
 * sees, so tests switch it with MakeCurrent and put the previous one back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vexil/External.h"
#include "vexil/Interpreter.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/PlayerFixture.h"
#include "vexil/PlayerState.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/Globals.h"
#include "vexil/builtin/InterpreterContext.h"

using namespace vexil;
using vexil_test::PlayerTest;

namespace {

// What the last recording native saw.
struct Seen {
  // Values hold references, so whatever is stored here keeps its object alive until the struct is
  // cleared.
  Value self;
  std::vector<Value> args;
  int nCalls = 0;
};
Seen g_seen;
// Leaves a result that can be traced back to the arguments: the first one plus 1, or -1 for a call
// without arguments. A first argument of 10 gives 11.
void Recorder(InterpreterContext*, const Value& self, const Value* pArgs, int nArgs, Value& result) {
  g_seen.self = self;
  g_seen.args.assign(pArgs, pArgs + nArgs);
  ++g_seen.nCalls;
  result.SetInteger(nArgs > 0 ? ToInteger(pArgs[0]) + 1 : -1);
}

class VexilGlobals : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    c = sys->m_pInterpreter;
    g_seen = Seen{};
  }
  // The recorded values must let go of their objects while the interpreter still exists, so they
  // are cleared before the base class takes it down.
  void TearDown() override {
    g_seen = Seen{};
    PlayerTest::TearDown();
  }
  const InternedName* N(const char* p) { return sys->InternName(p); }
  // Get looks through the prototype chain, while Global below reads only what the global object
  // itself holds.
  Value Get(const Value& o, const char* pName) { return GetMemberOfValue(c, o, N(pName)); }
  Value Global(const char* pName) { return GetOwnGlobal(c, pName); }
  // args is taken by value, so the argument values stay alive for the whole call even if the
  // callee drops other references to them.
  Value Call(const Value& fn, const Value& self, std::vector<Value> args = {}) {
    Value r;
    CallValue(c, fn, self, args.data(), int(args.size()), r);
    return r;
  }
  Value Method(const Value& o, const char* pName, std::vector<Value> args = {}) { return Call(Get(o, pName), o, args); }
  // NewObject hands back one reference and the Value takes another, so the first is released and
  // the returned Value is the sole owner.
  Value Plain() {
    Object* o = NewObject(c);
    Value v = ValueFromObject(o);
    Release(o);
    return v;
  }
  static Value Int(int32_t n) {
    Value v;
    v.SetInteger(n);
    return v;
  }
  Value Name(const char* p) {
    Value v;
    v.SetName(N(p));
    return v;
  }
  // A value without a text form comes out as "?", so a failed conversion shows up as a mismatch
  // instead of a null read.
  std::string Text(const Value& v) {
    const InternedName* p = ToAtom(c, v);
    return p ? p->Text() : "?";
  }
  // Relies on the type codes of objects being numbered from kTypeObject upwards. Below that the
  // union holds something other than an object, so null is returned.
  Object* Obj(const Value& v) { return v.Code() >= kTypeObject ? static_cast<Object*>(v.u.pObject) : nullptr; }

  InterpreterContext* c = nullptr;
};

// Each listed kind has its own prototype with Object's as its parent, and Object's has none, which
// is where a member lookup ends.
TEST_F(VexilGlobals, PrototypesChainToTheObjectPrototype) {
  Object* pObject = c->Prototype(kTypeObject);
  ASSERT_NE(pObject, nullptr);
  EXPECT_EQ(pObject->Proto(), nullptr);
  for (int n : {kTypeFunction, kTypeArray, kTypeBooleanObject, kTypeNumberObject, kTypeStringObject, kTypeMovieClip,
                kTypeButton, kTypeTextField, kTypeBoolean, kTypeNumber, kTypeName, kTypeString}) {
    ASSERT_NE(c->Prototype(n), nullptr) << n;
    EXPECT_EQ(c->Prototype(n)->Proto(), pObject) << n;
  }
  // Shared entries: integers with floats, native functions with script functions, super objects.
  EXPECT_EQ(c->Prototype(kTypeInteger), c->Prototype(kTypeNumber));
  EXPECT_EQ(c->Prototype(kTypeNativeFunction), c->Prototype(kTypeFunction));
  EXPECT_EQ(c->Prototype(kTypeNativeClass), c->Prototype(kTypeFunction));
  EXPECT_EQ(c->Prototype(kTypeSuperObject), pObject);
  // Atoms and strings look their members up in different prototypes.
  EXPECT_NE(c->Prototype(kTypeName), c->Prototype(kTypeString));
  // "Button" and "TextField" are the prototypes themselves.
  EXPECT_EQ(Obj(Global("Button")), c->Prototype(kTypeButton));
  EXPECT_EQ(Obj(Global("TextField")), c->Prototype(kTypeTextField));
  // Class objects: their class prototype is the table's entry; "prototype" reads it.
  EXPECT_EQ(Obj(Get(Global("Object"), "prototype")), pObject);
  EXPECT_EQ(Obj(Get(Global("Function"), "prototype")), c->Prototype(kTypeFunction));
  Value flash = Global("flash");
  EXPECT_EQ(Get(Get(flash, "geom"), "Point").Code(), kTypeNativeClass);
  EXPECT_EQ(Get(Global("Array"), "NUMERIC").u.i, 16);
}

TEST_F(VexilGlobals, ObjectMembers) {
  // The object holds nothing itself; toString is found on its prototype, so Get succeeds where the
  // two own-member questions answer false.
  Value o = Plain();
  // Inherited members are not own ones.
  EXPECT_EQ(Get(o, "toString").Code(), kTypeNativeFunction);
  EXPECT_FALSE(ToBoolean(Method(o, "hasOwnProperty", {Name("toString")})));
  EXPECT_FALSE(ToBoolean(Method(o, "isPropertyEnumerable", {Name("toString")})));
  EXPECT_EQ(Text(Method(o, "toString")), "[object Object]");
  EXPECT_EQ(Text(Method(o, "valueOf")), "[object Object]");
  // A primitive is asked about as its wrapper.
  Value proto = ValueFromObject(c->Prototype(kTypeObject));
  EXPECT_TRUE(ToBoolean(Method(proto, "isPrototypeOf", {Name("text")})));
  EXPECT_FALSE(ToBoolean(Method(proto, "isPrototypeOf")));

  // __proto__ = 5 clears the link.
  SetMemberOfValue(c, o, N("__proto__"), Int(5));
  EXPECT_EQ(Obj(o)->Proto(), nullptr);
  EXPECT_EQ(GetMemberOfValue(c, o, N("toString")).Code(), kTypeUndefined);

  // addProperty needs three arguments; a null getter stores the setter as a plain value; a setter
  // that is not a function installs nothing.
  Value p = Plain();
  Value getter;
  getter.SetNative(FrameNative<Recorder>);
  // With two arguments nothing is installed, not even the getter that was passed.
  EXPECT_EQ(Method(p, "addProperty", {Name("two"), getter}).Code(), kTypeUndefined);
  EXPECT_FALSE(HasOwnMember(Obj(p), N("two")));
  Value none;
  Value nothing;
  nothing.SetNull();
  Method(p, "addProperty", {Name("number"), nothing, Int(4)});
  EXPECT_FALSE(HasOwnMember(Obj(p), N("number")));
  Method(p, "addProperty", {Name("plain"), nothing, getter});
  ASSERT_NE(Obj(p)->FindOwn(N("plain")), nullptr);
  EXPECT_FALSE(Obj(p)->FindOwn(N("plain"))->IsAccessor());
  EXPECT_EQ(Get(p, "plain").Code(), kTypeNativeFunction);
  Method(p, "addProperty", {Name("got"), getter, nothing});
  // Reading the accessor runs Recorder without arguments, hence -1. The count of 1 also shows that
  // neither addProperty nor the read of "plain" ran it.
  EXPECT_EQ(Get(p, "got").u.i, -1);
  EXPECT_EQ(g_seen.nCalls, 1);
}

TEST_F(VexilGlobals, ApplyAndCallGetAFreshThisWhenGivenNone) {
  Value fn;
  fn.SetNative(FrameNative<Recorder>);
  Value list = ValueFromObject(NewArray(c, 0));
  // The Value made on the line above holds its own reference, so the one from NewArray can go; the
  // raw pointer stays usable for as long as list lives.
  Release(list.u.pObject);
  ArraySetElement(static_cast<Array*>(list.u.pObject), 0, Int(10));
  ArraySetElement(static_cast<Array*>(list.u.pObject), 1, Name("b"));
  Value none;
  // A null first argument means no this was given, and the callee gets a new object with no
  // prototype. The array is spread into arguments, so Recorder sees 10 first and returns 11.
  EXPECT_EQ(Method(fn, "apply", {none, list}).u.i, 11);
  ASSERT_EQ(g_seen.args.size(), 2u);
  EXPECT_EQ(Text(g_seen.args[1]), "b");
  ASSERT_EQ(g_seen.self.Code(), kTypeObject);
  EXPECT_EQ(Obj(g_seen.self)->Proto(), nullptr);
  // Not an array: no arguments.
  Method(fn, "apply", {Plain(), Name("xy")});
  EXPECT_TRUE(g_seen.args.empty());

  EXPECT_EQ(Method(fn, "call").u.i, -1);
  EXPECT_TRUE(g_seen.args.empty());
  ASSERT_EQ(g_seen.self.Code(), kTypeObject);
  EXPECT_EQ(Obj(g_seen.self)->Proto(), nullptr);
  Value self = Plain();
  // The first argument becomes this and the rest move down, so Recorder gets 2 and 3 and returns 2
  // + 1 = 3.
  EXPECT_EQ(Method(fn, "call", {self, Int(2), Int(3)}).u.i, 3);
  EXPECT_EQ(g_seen.args.size(), 2u);
  EXPECT_EQ(g_seen.self.u.pObject, self.u.pObject);

  // A value that is not a function gives undefined.
  Value apply = Get(fn, "apply");
  EXPECT_EQ(Call(apply, Int(1), {none, list}).Code(), kTypeUndefined);
  // The script stack must be empty again after these calls, including the one that was refused.
  EXPECT_EQ(c->m_stack.Depth(), 0u);
}

// apply(apply, a) where a = [apply, a] would call itself forever: the nesting ends it.
TEST_F(VexilGlobals, SelfApplyingCallsEnd) {
  // fn serves only to fetch "apply". Called on itself with (apply, a), it spreads a into the
  // arguments (apply, a), the very call it started from, so no level differs from the one before.
  Value fn;
  fn.SetNative(FrameNative<Recorder>);
  Value apply = Get(fn, "apply");
  Array* a = NewArray(c, 0);
  ASSERT_NE(a, nullptr);
  Value av = ValueFromObject(a);
  Release(a);
  ArraySetElement(a, 0, apply);
  ArraySetElement(a, 1, av);
  EXPECT_EQ(Call(apply, apply, {apply, av}).Code(), kTypeUndefined);
  EXPECT_EQ(c->m_stack.Depth(), 0u);
  // The nesting count must unwind as well; a leftover would shorten the depth open to later calls.
  EXPECT_EQ(c->m_nNativeCalls, 0u);
}

TEST_F(VexilGlobals, RegisterClassStoresInTheRegistry) {
  Value ctor = Global("Object");
  Value klass = Plain();
  EXPECT_EQ(Method(ctor, "registerClass", {Name("sym"), klass}).Code(), kTypeUndefined);
  EXPECT_EQ(GetOwnMember(ClassRegistry(c), N("sym")).u.pObject, klass.u.pObject);
  // The registry keeps whatever value it is given, even a number, and a second registration under
  // the same name replaces the first.
  Method(ctor, "registerClass", {Name("sym"), Int(1)});
  EXPECT_EQ(GetOwnMember(ClassRegistry(c), N("sym")).u.i, 1);
}

TEST_F(VexilGlobals, VersionInfinityNaNAndExternalInterface) {
  EXPECT_EQ(Text(Global("/:$version")), "vexil 1.2.1.0");
  EXPECT_EQ(Text(Global("/:$version")), VersionString(c)->Text());
  EXPECT_EQ(Global("Infinity").Code(), kTypeNumber);
  EXPECT_EQ(Global("NaN").Code(), kTypeNumber);
  Value iface = Get(Get(Global("flash"), "external"), "ExternalInterface");
  Value available = Get(iface, "available");
  EXPECT_EQ(available.Code(), kTypeBoolean);
  EXPECT_TRUE(ToBoolean(available));
}

TEST_F(VexilGlobals, ResetKeepsThePrototypeTableSize) {
  const size_t n = c->m_nPrototypeTableSize;
  EXPECT_EQ(n, PrototypeTypeCount());
  EXPECT_GT(n, size_t(kTypeNativeClass));
  Value iface = Get(Get(Global("flash"), "external"), "ExternalInterface");
  // A callback is registered first so that the reset has one to clear; otherwise the null check
  // after InitGlobals would prove nothing.
  Method(iface, "addCallback", {Name("onX"), Plain(), Plain()});
  EXPECT_NE(c->m_ownScript.pCallbacks, nullptr);
  // ResetContext alone leaves an empty prototype table. InitGlobals must follow before a script
  // can use the context again.
  ResetContext(c);
  EXPECT_EQ(c->m_nPrototypeTableSize, 0u);
  EXPECT_EQ(c->Prototype(kTypeObject), nullptr);
  ASSERT_TRUE(InitGlobals(c, sys));
  EXPECT_EQ(c->m_nPrototypeTableSize, n);
  EXPECT_EQ(c->m_ownScript.pCallbacks, nullptr);
  EXPECT_NE(c->Prototype(kTypeObject), nullptr);
  // A whole reset of the instance builds the globals again.
  sys->Reset();
  // The interpreter is read from sys again rather than through c, which was fetched before the
  // reset.
  EXPECT_EQ(sys->m_pInterpreter->m_nPrototypeTableSize, n);
  EXPECT_EQ(Text(GetOwnGlobal(sys->m_pInterpreter, "/:$version")), "vexil 1.2.1.0");
}

TEST_F(VexilGlobals, MathFunctionsAndConstants) {
  Value math = Global("Math");
  // These pin down the edges. Comparing with NaN is false, so max keeps its first argument: (1,
  // NaN) gives 1 and (NaN, 1) gives NaN. round acts as floor(x + 0.5) in float: -2.5 goes up to
  // -2, and 0.49999997 + 0.5 already rounds to 1.0 before the floor.
  Value nan, half, minusHalf, below;
  nan.SetNumber(NAN);
  half.SetNumber(2.5f);
  minusHalf.SetNumber(-2.5f);
  below.SetNumber(0.49999997f);
  struct Case { const char* pName; std::vector<Value> args; float fWant; };
  const Case kCases[] = {
      {"max", {Int(1), nan}, 1.0f},         {"max", {nan, Int(1)}, NAN},   {"min", {Int(5)}, 5.0f},
      {"max", {}, NAN},                     {"max", {Name("3"), Int(2)}, 3.0f}, {"abs", {Name("x")}, NAN},
      {"round", {half}, 3.0f},              {"round", {minusHalf}, -2.0f}, {"round", {below}, 1.0f},
      {"atan2", {Int(1), Int(0)}, float(M_PI / 2)}, {"exp", {Int(0)}, 1.0f}, {"log", {Int(1)}, 0.0f},
      {"floor", {minusHalf}, -3.0f},        {"sqrt", {Int(-1)}, NAN},
  };
  for (const Case& k : kCases) {
    Value r = Method(math, k.pName, k.args);
    // Results are floats even when the arguments are integers, so the test may read u.f.
    ASSERT_EQ(r.Code(), kTypeNumber) << k.pName;
    if (std::isnan(k.fWant)) EXPECT_TRUE(std::isnan(r.u.f)) << k.pName;
    else EXPECT_EQ(r.u.f, k.fWant) << k.pName;
  }
  // Constants are getters: assigning leaves what is read.
  SetMemberOfValue(c, math, N("PI"), Int(3));
  EXPECT_EQ(Get(math, "PI").u.f, 3.1415927f);
  EXPECT_EQ(Get(math, "E").u.f, 2.7182817f);
  // The range is half open: 0 may come up, 1 must not, so a script can scale the result and cut it
  // to an index.
  for (int i = 0; i < 200; ++i) {
    const float x = Method(math, "random").u.f;
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
  }
}

TEST_F(VexilGlobals, BooleanAndNumberMembers) {
  Value f;
  struct Case { float f; int32_t nRadix; const char* pWant; };
  // The fraction is cut before the digits are made, so 3.9 in base 2 is 3, "11", and a minus sign
  // goes before the digits. Bases 1 and 37 lie outside 2 to 36 and fall back to decimal.
  for (const Case& k : {Case{255, 16, "ff"}, Case{255, 2, "11111111"}, Case{3.9f, 2, "11"}, Case{-5, 2, "-101"},
                        Case{0, 16, "0"}, Case{255, 1, "255"}, Case{255, 37, "255"}}) {
    f.SetNumber(k.f);
    EXPECT_EQ(Text(Method(f, "toString", {Int(k.nRadix)})), k.pWant) << k.f << " " << k.nRadix;
    EXPECT_EQ(Text(Method(NewNumberObject(c, k.f), "toString", {Int(k.nRadix)})), k.pWant);
  }
  // Integers and floats share one prototype, so both find the very same native.
  EXPECT_EQ(Get(Int(1), "toString").u.pfnNative, Get(f, "toString").u.pfnNative);
  Value number = Global("Number");
  // Compared as bits, since a float comparison could hide a rounded or printed-and-reparsed
  // constant.
  EXPECT_EQ(Get(number, "MIN_VALUE").u.bits, 0x00800000u);
  EXPECT_EQ(Get(number, "MAX_VALUE").u.bits, 0x7F7FFFFFu);
  // Called as functions.
  Value none;
  none.SetNull();
  // No argument gives Number an integer but Boolean undefined. A null argument to Number is not
  // zero but NaN.
  EXPECT_EQ(Call(number, Value()).Code(), kTypeInteger);
  EXPECT_EQ(ToInteger(Call(number, Value(), {Name("12")})), 12);
  EXPECT_TRUE(std::isnan(ToNumber(Call(number, Value(), {none}))));
  Value boolean = Global("Boolean");
  EXPECT_EQ(Call(boolean, Value()).Code(), kTypeUndefined);
  Value r = Call(boolean, Value(), {Int(0)});
  EXPECT_EQ(r.Code(), kTypeBoolean);
  EXPECT_FALSE(ToBoolean(r));
  Value yes;
  yes.SetBoolean(true);
  EXPECT_TRUE(ToBoolean(Method(yes, "valueOf")));
  EXPECT_EQ(Text(Method(NewBooleanObject(c, true), "toString")), "true");
  // Class-prototype natives refuse another kind of this.
  Value toString = Get(NewBooleanObject(c, true), "toString");
  // The native was taken from a Boolean object and is called on a plain one, which holds no
  // boolean to print.
  EXPECT_EQ(Call(toString, Plain()).Code(), kTypeUndefined);
}

struct Traces : TraceOutput {
  // The text is copied into a string, so the later comparison does not depend on how long p stays
  // valid.
  void Trace(const char* p) override { texts.push_back(p); }
  std::vector<std::string> texts;
};

TEST_F(VexilGlobals, GlobalFunctions) {
  Value none;
  Value g = ValueFromObject(c->m_ownScript.pGlobal);
  Value f;
  struct Case { std::vector<Value> args; int32_t nWant; };
  f.SetNumber(-3.9f);
  Value yes;
  yes.SetBoolean(true);
  String* joined = NewString(c, "12");
  Value jv;
  // No Release follows here, unlike in Plain: the value takes over the reference that NewString
  // returned.
  jv.AdoptObject(TypeTable(kTypeString), joined);
  // Parsing skips leading blanks and stops at the first character that is no digit of the base. A
  // leading 0 means base 8, so "012" is 8 + 2 = 10 and "08" stops at the 8 with 0. Numbers lose
  // their fraction, too large a magnitude stops at the 32-bit limit, and text without digits or a
  // base of 37 gives 0, since an integer result has no NaN.
  const Case kCases[] = {
      {{Name("0x1A")}, 26}, {{Name("012")}, 10}, {{Name("08")}, 0},  {{Name("  42px")}, 42}, {{Name("z")}, 0},
      {{f}, -3},            {{yes}, 0},          {{Name("ff"), Int(16)}, 255}, {{jv}, 12},  {{}, 0},
      {{Name("-2147483649")}, INT32_MIN},       {{Name("9"), Int(37)}, 0},    {{Name("0x")}, 0},
  };
  for (const Case& k : kCases) {
    Value r = Method(g, "parseInt", k.args);
    ASSERT_EQ(r.Code(), kTypeInteger);
    EXPECT_EQ(r.u.i, k.nWant) << (k.args.empty() ? "none" : Text(k.args[0]));
  }
  EXPECT_EQ(Method(g, "parseFloat", {Name("3.5")}).u.f, 3.5f);
  // Unlike parseInt, parseFloat refuses trailing text, though it skips a leading blank.
  EXPECT_TRUE(std::isnan(Method(g, "parseFloat", {Name("3.5abc")}).u.f));
  EXPECT_EQ(Method(g, "parseFloat", {Name(" 7")}).u.f, 7.0f);
  EXPECT_TRUE(ToBoolean(Method(g, "isNaN", {Name("abc")})));
  // A missing argument counts as not a number for isNaN and as not finite for isFinite.
  EXPECT_TRUE(ToBoolean(Method(g, "isNaN")));
  EXPECT_TRUE(ToBoolean(Method(g, "isFinite", {Name("12")})));
  EXPECT_FALSE(ToBoolean(Method(g, "isFinite")));
  EXPECT_EQ(Method(g, "ASSERT", {Value(), Name("x")}).Code(), kTypeUndefined);
  EXPECT_EQ(Method(g, "duplicateMovieClip", {Name("noSuchClip"), Name("copy"), Int(5)}).Code(), kTypeUndefined);

  Traces traces;
  // The sink lives on this test's stack, so it is detached again before the function ends.
  sys->m_pTrace = &traces;
  Value third;
  third.SetNumber(1.0f / 3.0f);
  Method(g, "trace", {third});
  // A default-built Value prints as "null"; it becomes "undefined" only through SetUndefined.
  Method(g, "trace", {none});
  none.SetUndefined();
  Method(g, "trace", {none});
  sys->m_pTrace = nullptr;
  // Without a sink the call must still return quietly, and the list checked next keeps its three
  // texts.
  Method(g, "trace", {third});
  EXPECT_EQ(traces.texts, (std::vector<std::string>{"0.3333333", "null", "undefined"}));
}

// --- the game side -------------------------------------------------------------------------------

int g_nGameCalls = 0;
void* g_pSeenUser = nullptr;
std::vector<ExternalValue> g_gameArgs;
// Reads one index past each end of the arguments, which count from 1, so n arguments leave n + 2
// entries with kNone first and last. The result n * 10 tells the test how many arrived.
void GameNative(InterpreterContext* c) {
  ++g_nGameCalls;
  g_pSeenUser = GetNativeUserData(c);
  g_gameArgs.clear();
  const int n = GetNativeArgumentCount(c);
  for (int i = 0; i <= n + 1; ++i) g_gameArgs.push_back(GetNativeArgument(c, i));
  SetNativeResult(c, ExternalValue::Integer(n * 10));
  // A second result changes nothing.
  SetNativeResult(c, ExternalValue::Integer(-1));
}

class VexilExternal : public VexilGlobals {
protected:
  void SetUp() override {
    VexilGlobals::SetUp();
    // The counters are globals shared by the tests in this program, so they start afresh for each
    // one.
    g_nGameCalls = 0;
    g_pSeenUser = nullptr;
    g_gameArgs.clear();
    iface = Get(Get(Global("flash"), "external"), "ExternalInterface");
  }
  void TearDown() override {
    // The fixture object outlives TearDown, so this member gives up its reference by hand before
    // the interpreter goes away.
    iface.SetNull();
    VexilGlobals::TearDown();
  }
  Value iface;
};

TEST_F(VexilExternal, CallReachesGameNativesAndUnknownNamesGiveUndefined) {
  EXPECT_EQ(Method(iface, "call", {Name("nobody"), Int(1)}).Code(), kTypeUndefined);
  EXPECT_EQ(c->m_stack.Depth(), 0u);
  int user = 0;
  RegisterExternalFunction(c, "plain", GameNative, nullptr);
  RegisterExternalFunction(c, "withUser", GameNative, &user);
  // The function's name is not passed on: 7 and "t" make two arguments, so the result is 20 and
  // four entries are recorded.
  Value r = Method(iface, "call", {Name("plain"), Int(7), Name("t")});
  EXPECT_EQ(r.u.i, 20);
  EXPECT_EQ(g_pSeenUser, nullptr);
  ASSERT_EQ(g_gameArgs.size(), 4u);
  EXPECT_EQ(g_gameArgs[0].nType, ExternalValue::kNone);
  EXPECT_EQ(g_gameArgs[1].nType, ExternalValue::kInteger);
  EXPECT_EQ(g_gameArgs[1].i, 7);
  EXPECT_EQ(g_gameArgs[2].nType, ExternalValue::kString);
  EXPECT_EQ(g_gameArgs[3].nType, ExternalValue::kNone);
  EXPECT_EQ(Method(iface, "call", {Name("withUser")}).u.i, 0);
  EXPECT_EQ(g_pSeenUser, &user);
  // User data belongs to the running call, and outside one there is none.
  EXPECT_EQ(GetNativeUserData(c), nullptr);
  EXPECT_EQ(c->m_stack.Depth(), 0u);
  // A context-wide name is found from a player's table through its prototype link.
  Player* pPrevious = c->MakeCurrent(player);
  EXPECT_EQ(Method(iface, "call", {Name("plain")}).u.i, 0);
  // Registered on the player's own table, so the name is found while that player is current and is
  // unknown again after the switch back.
  RegisterPlayerExternalFunction(player, "own", GameNative, nullptr);
  EXPECT_EQ(Method(iface, "call", {Name("own"), Int(1)}).u.i, 10);
  c->MakeCurrent(pPrevious);
  EXPECT_EQ(Method(iface, "call", {Name("own")}).Code(), kTypeUndefined);
  // The four are "plain" twice, "withUser" and "own". The calls that gave undefined never reached
  // the native.
  EXPECT_EQ(g_nGameCalls, 4);
}

TEST_F(VexilExternal, GameNativesAsGlobalFunctionsAndOnTheSecondTable) {
  int user = 0;
  RegisterGlobalFunction(c, "gameWide", GameNative, nullptr);
  RegisterPlayerGlobalFunction(player, "gameOwn", GameNative, &user);
  Value wide = Global("gameWide");
  ASSERT_NE(wide.Code(), kTypeUndefined);
  // The two arguments give 2 * 10; this is not counted among them.
  EXPECT_EQ(Call(wide, Plain(), {Int(1), Int(2)}).u.i, 20);
  // The player's own global object holds its function and finds the context's through its
  // prototype link.
  Object* pOwn = player->GetScriptContext().pGlobal;
  ASSERT_NE(pOwn, nullptr);
  Value own = GetOwnMember(pOwn, N("gameOwn"));
  EXPECT_EQ(Call(own, Plain(), {Int(5)}).u.i, 10);
  EXPECT_EQ(g_pSeenUser, &user);
  EXPECT_FALSE(HasOwnMember(pOwn, N("gameWide")));
  EXPECT_EQ(GetOwnGlobal(c, "gameOwn").Code(), kTypeUndefined) << "the player's function stays its own";
  // The second table holds what the "FSCommand:" words call.
  RegisterSecondExternalFunction(c, "quit", GameNative, nullptr);
  RegisterPlayerSecondExternalFunction(player, "pause", GameNative, nullptr);
  EXPECT_TRUE(HasOwnMember(c->m_ownScript.pCommands, N("quit")));
  ASSERT_NE(player->GetScriptContext().pCommands, nullptr);
  EXPECT_TRUE(HasOwnMember(player->GetScriptContext().pCommands, N("pause")));
  // Commands and natives live in separate tables, so a name in one cannot be called through the
  // other.
  EXPECT_FALSE(HasOwnMember(c->m_ownScript.pNatives, N("quit")));
  // Only the calls of "gameWide" and "gameOwn" ran the native; registering a function does not.
  EXPECT_EQ(g_nGameCalls, 2);
}

TEST_F(VexilExternal, CallMovieFunctionReachesTheCallbackAndResultsCrossByKind) {
  Value obj = Plain();
  Value method;
  method.SetNative(FrameNative<Recorder>);
  // addCallback files the function under the current player, so the player must be current here
  // for CallMovieFunction1 to find it. The second argument becomes this in the callback.
  Player* pPrevious = c->MakeCurrent(player);
  Method(iface, "addCallback", {Name("onX"), obj, method});
  c->MakeCurrent(pPrevious);
  // Recorder gets 5 and returns 6, so the value has crossed the border in both directions.
  ExternalValue r = CallMovieFunction1(player, "onX", ExternalValue::Integer(5));
  EXPECT_EQ(r.nType, ExternalValue::kInteger);
  EXPECT_EQ(r.i, 6);
  ASSERT_EQ(g_seen.args.size(), 1u);
  EXPECT_EQ(g_seen.args[0].u.i, 5);
  EXPECT_EQ(g_seen.self.u.pObject, obj.u.pObject);
  EXPECT_EQ(CallMovieFunction0(player, "missing").nType, ExternalValue::kNone);
  EXPECT_EQ(c->m_stack.Depth(), 0u);

  // Results by kind.
  struct Case { Value v; int32_t nKind; };
  Value f, s;
  f.SetNumber(1.5f);
  s.SetName(N("words"));
  // Integers, floats and text cross over. An object or null has no counterpart on the game's side
  // and arrives as kNone.
  for (const Case& k : {Case{Int(3), ExternalValue::kInteger}, Case{f, ExternalValue::kNumber}, Case{s, ExternalValue::kString},
                        Case{Plain(), ExternalValue::kNone}, Case{Value(), ExternalValue::kNone}}) {
    ExternalValue e = ValueToExternal(k.v);
    EXPECT_EQ(e.nType, k.nKind);
  }
  EXPECT_STREQ(ValueToExternal(s).pString, "words");
  // Texts from the game are copied; kinds outside 0 to 4 give null.
  char ac[] = "abc";
  Value t = ExternalToValue(c, ExternalValue::Text(ac));
  ac[0] = 'x';
  EXPECT_EQ(Text(t), "abc");
  ExternalValue odd;
  odd.nType = 9;
  EXPECT_EQ(ExternalToValue(c, odd).Code(), kTypeNull);
  EXPECT_EQ(ExternalToValue(c, ExternalValue::Text(nullptr)).Code(), kTypeNull);
}

Player* g_pInner = nullptr;
Player* g_pSeenInside = nullptr;
Player* g_pSeenAfter = nullptr;
// Runs as the inner callback and notes which player is current while it does.
void Nested(InterpreterContext* c, const Value&, const Value*, int, Value& result) {
  g_pSeenInside = GetCurrentPlayer(c);
  result.SetUndefined();
}
// Runs for one player and calls into another from within, then checks who is current once that
// call has returned.
void Outer(InterpreterContext* c, const Value&, const Value*, int, Value& result) {
  CallMovieFunction0(g_pInner, "inner");
  g_pSeenAfter = GetCurrentPlayer(c);
  result.SetUndefined();
}

// Each call from the game makes its player current and restores the one before: none, then player
// for "outer", then other for "inner", back to player, and none at the end.
TEST_F(VexilExternal, CurrentPlayerNestsAcrossGameCalls) {
  EXPECT_EQ(GetCurrentPlayer(c), nullptr);
  Player* other = sys->CreatePlayer(movie, 0);
  ASSERT_NE(other, nullptr);
  g_pInner = other;
  Value outer, inner;
  outer.SetNative(FrameNative<Outer>);
  inner.SetNative(FrameNative<Nested>);
  // Each callback is added while its own player is current, so the two end up in different tables.
  // The value from the first MakeCurrent is the one to restore, since the second would return
  // player.
  Player* pPrevious = c->MakeCurrent(player);
  Method(iface, "addCallback", {Name("outer"), Plain(), outer});
  c->MakeCurrent(other);
  Method(iface, "addCallback", {Name("inner"), Plain(), inner});
  c->MakeCurrent(pPrevious);
  CallMovieFunction0(player, "outer");
  EXPECT_EQ(g_pSeenInside, other);
  EXPECT_EQ(g_pSeenAfter, player);
  EXPECT_EQ(GetCurrentPlayer(c), nullptr);
  sys->DestroyPlayer(other);
  // The globals would otherwise keep pointing at a destroyed player.
  g_pInner = g_pSeenInside = g_pSeenAfter = nullptr;
}

TEST_F(VexilExternal, NativeObjectsAndVariables) {
  // The entry without a function is skipped, so no member of that name appears.
  const NativeEntry table[] = {{"SendMsgV", GameNative}, {"SendMsgVI", GameNative}, {"ignored", nullptr}};
  RegisterPlayerNativeObject(player, "Vexil", table);
  Value first = GetOwnMember(player->GetScriptContext().pGlobal, N("Vexil"));
  ASSERT_EQ(first.Code(), kTypeObject);
  EXPECT_TRUE(HasOwnMember(Obj(first), N("SendMsgVI")));
  EXPECT_FALSE(HasOwnMember(Obj(first), N("ignored")));
  // Again: a new object replaces the first; an empty table gives an empty object.
  const NativeEntry empty[] = {{"x", nullptr}};
  RegisterPlayerNativeObject(player, "Vexil", empty);
  Value second = GetOwnMember(player->GetScriptContext().pGlobal, N("Vexil"));
  // first still holds the old object, so its address cannot have been reused and differing
  // pointers do mean a new object.
  EXPECT_NE(second.u.pObject, first.u.pObject);
  EXPECT_EQ(Obj(second)->Members().nEntries, 0u);

  SetPlayerVariable(player, "menu", ExternalValue::Text("main"));
  ExternalValue v = GetPlayerVariable(player, "menu");
  ASSERT_EQ(v.nType, ExternalValue::kString);
  EXPECT_STREQ(v.pString, "main");
  EXPECT_EQ(GetPlayerVariable(player, "nothing").nType, ExternalValue::kNone);
  // A getter runs.
  Value getter;
  getter.SetNative(FrameNative<Recorder>);
  // The getter is run, not handed out: Recorder without arguments gives -1.
  SetAccessorMember(player->GetScriptContext().pGlobal, N("got"), getter, Value());
  EXPECT_EQ(GetPlayerVariable(player, "got").i, -1);
  SetGlobalVariable(c, "shared", ExternalValue::Float(2.5f));
  EXPECT_EQ(GetGlobalVariable(c, "shared").f, 2.5f);
  // Over-long names are refused.
  std::string longName(kMaxExternalName + 1, 'n');
  SetPlayerVariable(player, longName.c_str(), ExternalValue::Integer(1));
  EXPECT_EQ(GetPlayerVariable(player, longName.c_str()).nType, ExternalValue::kNone);
  ReportArgumentError("SendMsgV", "string", "pMsgStr", 1);
}

}  // namespace
