#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "vexil/Interpreter.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/PlayerFixture.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"

using namespace vexil;
using vexil_test::PlayerTest;

namespace {

// Assembles action bytes with string operands as indexes into the test's string table.
struct Code {
  std::vector<uint8_t> b;
  Code& Op(uint8_t op) { b.push_back(op); return *this; }
  Code& Long(uint8_t op, const std::vector<uint8_t>& data) {
    b.push_back(op);
    b.push_back(uint8_t(data.size()));
    b.push_back(uint8_t(data.size() >> 8));
    b.insert(b.end(), data.begin(), data.end());
    return *this;
  }
  static std::vector<uint8_t> U16(uint32_t n) { return {uint8_t(n), uint8_t(n >> 8)}; }
  Code& PushString(uint16_t i) { return Long(0x96, {0, uint8_t(i), uint8_t(i >> 8)}); }
  Code& PushInt(int32_t n) {
    std::vector<uint8_t> d{7, 0, 0, 0, 0};
    std::memcpy(d.data() + 1, &n, 4);
    return Long(0x96, d);
  }
  Code& PushDouble(double v) {
    std::vector<uint8_t> d(9, 6);
    std::memcpy(d.data() + 1, &v, 8);
    return Long(0x96, d);
  }
  Code& PushBool(bool v) { return Long(0x96, {5, uint8_t(v)}); }
  Code& PushUndefined() { return Long(0x96, {3}); }
  Code& Jump(uint8_t op, int16_t n) { return Long(op, U16(uint16_t(n))); }
  uint32_t Size() const { return uint32_t(b.size()); }
};

std::vector<std::string> g_calls;

void Record(InterpreterContext* c, const Value&, const Value* pArgs, int nArgs, Value& result) {
  std::string s = "call";
  for (int i = 0; i < nArgs; ++i) {
    const InternedName* p = ToAtom(c, pArgs[i]);
    s += std::string(" ") + (p ? p->Text() : "?");
  }
  g_calls.push_back(s);
  result.SetInteger(7);
}
void RecordOther(InterpreterContext*, const Value&, const Value*, int, Value& result) {
  g_calls.push_back("other");
  result.SetUndefined();
}

class VexilInterpreter : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    c = sys->m_pInterpreter;
    g_calls.clear();
    for (const char* p : {"hello", "this", "f", "x", "a", "quit", "main", "FSCommand:quit", "x", "o", "v", "2",
                          "missing", "cb", "", "pass"})
      names.push_back(sys->InternName(p));
    md = {};
    md.nStrings = uint32_t(names.size());
    md.ppInternedStrings = names.data();
  }
  void TearDown() override {
    c->m_stack.Clear();
    PlayerTest::TearDown();
  }
  // Runs the bytes in a frame whose scope is the root clip's object; answers the stack.
  std::vector<Value> Run(const Code& code, uint32_t nSteps = kActionStepBudget) {
    c->m_stack.Clear();
    Value clip = root->GetScriptObject();
    if (clip.Code() < kTypeObject) {
      Object* o = NewObject(c);
      clip.AdoptObject(o->Type(), o);
      root->SetScriptObject(clip);
      DefineOwnMember("this", o, clip);
    }
    FrameRecord f;
    f.pMovie = &md;
    f.pTarget = root;
    f.pScope = NewEnvList(c, nullptr, static_cast<Object*>(clip.u.pObject));
    f.thisValue = clip;
    Value regs[4];
    f.pRegisters = regs;
    f.nRegisters = 4;
    c->m_pFrame = &f;
    c->m_nStepsLeft = nSteps;
    c->m_bAbort = false;
    ActionInterpreter(c, code.b.data(), code.Size());
    c->m_pFrame = nullptr;
    c->m_bAbort = false;
    Release(f.pScope);
    std::vector<Value> out;
    for (size_t i = 0; i < c->m_stack.Depth(); ++i) out.push_back(c->m_stack.SlotFromBottom(i));
    c->m_stack.Clear();
    return out;
  }
  std::string Text(const Value& v) {
    const InternedName* p = ToAtom(c, v);
    return p ? p->Text() : "?";
  }

  InterpreterContext* c = nullptr;
  std::vector<const InternedName*> names;
  MovieData md;
};

TEST_F(VexilInterpreter, PushOfADoubleGivesTheSinglePrecisionNumber) {
  auto s = Run(Code().PushDouble(0.1));
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].Code(), kTypeNumber);
  EXPECT_EQ(s[0].u.f, 0.1f);
}

TEST_F(VexilInterpreter, StringExtractCountsFromOneAndStopsAtTheEnd) {
  struct Case { int32_t nIndex, nCount; const char* pWant; };
  for (const Case& k : {Case{0, 2, "he"}, Case{1, 2, "he"}, Case{6, 2, ""}, Case{2, -1, "ello"}, Case{4, 9, "lo"}}) {
    auto s = Run(Code().PushString(0).PushInt(k.nIndex).PushInt(k.nCount).Op(0x15));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Text(s[0]), k.pWant) << k.nIndex << " " << k.nCount;
  }
}

TEST_F(VexilInterpreter, RandomNumberOfNoRangeIsZero) {
  for (int32_t n : {0, -5}) {
    for (int i = 0; i < 20; ++i) {
      auto s = Run(Code().PushInt(n).Op(0x30));
      ASSERT_EQ(s.size(), 1u);
      EXPECT_EQ(s[0].u.i, 0);
    }
  }
  for (int i = 0; i < 50; ++i) {
    auto s = Run(Code().PushInt(10).Op(0x30));
    EXPECT_GE(s[0].u.i, 0);
    EXPECT_LT(s[0].u.i, 10);
  }
}

TEST_F(VexilInterpreter, IncrementByKind) {
  auto s = Run(Code().PushString(11).Op(0x50).PushBool(true).Op(0x50).PushInt(0x7FFFFFFF).Op(0x50));
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].Code(), kTypeNumber);
  EXPECT_EQ(s[0].u.f, 3.0f);
  EXPECT_EQ(s[1].Code(), kTypeInteger);
  EXPECT_EQ(s[1].u.i, 1);
  EXPECT_EQ(s[2].u.i, INT32_MIN);  // wraps
}

TEST_F(VexilInterpreter, FsCommandCallsTheCommandWithTheTarget) {
  RegisterCommandNative("quit", c, FrameNative<Record>);
  std::vector<uint8_t> d;
  for (const char* p : {"FSCommand:quit", "main"}) d.insert(d.end(), p, p + std::strlen(p) + 1);
  Run(Code().Long(0x83, d));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"call main"}));
  g_calls.clear();
  // Other URLs go to the global "getURL".
  RegisterGlobalObjectNative("getURL", c, FrameNative<Record>);
  d.clear();
  for (const char* p : {"page", ""}) d.insert(d.end(), p, p + std::strlen(p) + 1);
  Run(Code().Long(0x83, d));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"call page"}));
}

TEST_F(VexilInterpreter, TryBodiesRunInSequenceAndThrowKeepsItsValue) {
  auto s = Run(Code().Long(0x8F, {0, 0, 0, 0, 0, 0, 0}).PushInt(1).PushInt(2).Op(0x2A).PushInt(3));
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[2].u.i, 3);
}

TEST_F(VexilInterpreter, EnumerateOfANonArrayPushesOnlyNull) {
  auto s = Run(Code().PushString(3).PushInt(5).Op(0x1D).PushString(3).Op(0x46));
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].Code(), kTypeNull);
}

TEST_F(VexilInterpreter, Equals2ComparesObjectsByIdentityAndNumbersLoosely) {
  auto s = Run(Code().PushInt(0).Op(0x43).PushInt(0).Op(0x43).Op(0x49).PushInt(1).Long(0x96, {1, 0, 0, 0x80, 0x3F})
                   .Op(0x49));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].Code(), kTypeBoolean);
  EXPECT_EQ(s[0].u.i, 0);
  EXPECT_EQ(s[1].u.i, 1);
}

TEST_F(VexilInterpreter, UnlistedOpcodesAndOutOfBlockJumpsEndTheBlock) {
  for (uint8_t op : {0x00, 0x3E, 0x01, 0x16, 0x56, 0x7F, 0xA0, 0xFF}) {
    auto s = Run(Code().PushInt(1).Op(op).PushInt(2));
    EXPECT_EQ(s.size(), 1u) << int(op);
  }
  EXPECT_EQ(Run(Code().PushInt(1).Jump(0x99, 100).PushInt(2)).size(), 1u);
  EXPECT_EQ(Run(Code().PushInt(1).Jump(0x99, -100).PushInt(2)).size(), 1u);
  // A record longer than the block ends it too.
  EXPECT_EQ(Run(Code().PushInt(1).Long(0x96, {}).Op(0x96).Op(0x40).Op(0)).size(), 1u);
}

TEST_F(VexilInterpreter, UnderflowReadsUndefined) {
  auto s = Run(Code().Op(0x47));
  ASSERT_EQ(s.size(), 1u);
  auto t = Run(Code().Op(0x4D).Op(0x17).Op(0x17));
  EXPECT_TRUE(t.empty());
}

TEST_F(VexilInterpreter, ASelfJumpingBlockEndsAtTheBudget) {
  auto s = Run(Code().PushInt(1).Jump(0x99, -5));
  EXPECT_EQ(s.size(), 1u);
  // The same with a growing stack stops at the budget or the stack cap.
  auto t = Run(Code().PushInt(1).Op(0x4C).Jump(0x99, -6));
  EXPECT_LE(t.size(), size_t(kActionMaxStack));
}

Code FunctionDef(uint16_t nName, std::vector<uint16_t> params, const Code& body) {
  std::vector<uint8_t> d = Code::U16(nName);
  auto n = Code::U16(uint32_t(params.size()));
  d.insert(d.end(), n.begin(), n.end());
  for (uint16_t p : params) {
    auto q = Code::U16(p);
    d.insert(d.end(), q.begin(), q.end());
  }
  auto sz = Code::U16(body.Size());
  d.insert(d.end(), sz.begin(), sz.end());
  Code c;
  c.Long(0x9B, d);
  c.b.insert(c.b.end(), body.b.begin(), body.b.end());
  return c;
}

TEST_F(VexilInterpreter, FunctionsReadThisThroughTheClipAndMissArgumentsAsUndefined) {
  // function f(x) { return [this, x]; }  f();
  Code body = Code().PushString(3).Op(0x1C).PushString(1).Op(0x1C).PushInt(2).Op(0x42).Op(0x3E);
  Code code = FunctionDef(2, {3}, body);
  code.PushInt(0).PushString(2).Op(0x3D);
  auto s = Run(code);
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(s[0].Code(), kTypeArray);
  auto* a = static_cast<Array*>(s[0].u.pObject);
  ASSERT_EQ(a->Length(), 2u);
  EXPECT_EQ(a->Elements()[0].u.pObject, root->GetScriptObject().u.pObject);
  EXPECT_EQ(a->Elements()[1].Code(), kTypeUndefined);
}

TEST_F(VexilInterpreter, CallOfAnUndefinedNameLeavesOneUndefined) {
  auto s = Run(Code().PushInt(4).PushInt(5).PushInt(2).PushString(12).Op(0x3D));
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].Code(), kTypeUndefined);
}

TEST_F(VexilInterpreter, WithLocalsVanishAfterTheBody) {
  // o = {}; with (o) { var v = 1; x = 2 }; push v
  Code body = Code().PushString(10).PushInt(1).Op(0x3C);
  Code code = Code().PushString(9).PushInt(0).Op(0x43).Op(0x1D).PushString(9).Op(0x1C);
  code.Long(0x94, Code::U16(body.Size()));
  code.b.insert(code.b.end(), body.b.begin(), body.b.end());
  code.PushString(10).Op(0x1C);
  auto s = Run(code);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].Code(), kTypeUndefined);
}

TEST_F(VexilInterpreter, RegisteringTwiceReplacesTheFirst) {
  RegisterGlobalNative("pass", c, FrameNative<RecordOther>);
  RegisterGlobalNative("pass", c, FrameNative<Record>);
  bool bFound = false;
  Value v = NativeObject(c)->GetMember(sys->InternName("pass"), &bFound);
  ASSERT_TRUE(bFound);
  EXPECT_EQ(v.u.pfnNative, FrameNative<Record>);
}

TEST_F(VexilInterpreter, HostCallsByName) {
  Value fn;
  fn.SetNative(FrameNative<Record>);
  Value self;
  RegisterCallback(c, "cb", self, fn);
  Value arg;
  arg.SetName(sys->InternName("main"));
  Value r = CallCallbackByName(c, "cb", &arg, 1);
  EXPECT_EQ(r.u.i, 7);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"call main"}));
  // An entry that is not an array answers undefined.
  DefineOwnMember(sys->InternName("direct"), CallbackTable(c), fn);
  EXPECT_EQ(CallCallbackByName(c, "direct", &arg, 1).Code(), kTypeUndefined);
  EXPECT_EQ(CallCallbackByName(c, "nothing", nullptr, 0).Code(), kTypeUndefined);
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(VexilInterpreter, FrameActionsKeepTheCallersStack) {
  c->m_stack.SetDepth(3);
  Code code = Code().Op(0x17).Op(0x17).Op(0x17).Op(0x17).PushInt(9);
  RunFrameActions(c, &md, code.b.data(), code.Size(), root);
  EXPECT_EQ(c->m_stack.Depth(), 3u);
  // The first run gives the clip "_global" and "this".
  Object* o = static_cast<Object*>(root->GetScriptObject().u.pObject);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(HasOwnMember(o, sys->InternName("_global")));
  EXPECT_TRUE(HasOwnMember(o, sys->InternName("this")));
}

}  // namespace

namespace {

size_t LiveBytes(const vexil_test::CountingAllocator& a) {
  size_t n = 0;
  for (const auto& [p, size] : a.live) n += size;
  return n;
}

}  // namespace

// Duplicate and string-add in a loop doubles a text every two steps: the text stops at its cap
// and the run ends with an error, not an exception.
TEST_F(VexilInterpreter, ADoublingTextLoopStopsAtTheTextCap) {
  const uint32_t nErrors = c->m_nLimitErrors;
  auto s = Run(Code().PushString(0).Op(0x4C).Op(0x21).Jump(0x99, -7));
  EXPECT_EQ(c->m_nLimitErrors, nErrors + 1);
  // The refused text reads undefined; the run ended at once, far inside its step budget.
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].Code(), kTypeUndefined);
  EXPECT_GT(c->m_nStepsLeft, kActionStepBudget - 100);
  // The next block runs as usual.
  auto t = Run(Code().PushInt(4));
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].u.i, 4);
}

// Arrays of the largest length made in a loop: the run's memory budget refuses them after a
// few, and the run ends with an error.
TEST_F(VexilInterpreter, ArraysPastTheMemoryBudgetEndTheRun) {
  // loop: a = []; a[kMaxLength - 1] = 1;
  Code code = Code().PushInt(0).Op(0x42).PushInt(int32_t(Array::kMaxLength - 1)).PushInt(1).Op(0x4F);
  code.Jump(0x99, int16_t(-int32_t(code.Size() + 5)));
  const size_t nBefore = LiveBytes(backing);
  const uint32_t nErrors = c->m_nLimitErrors;
  RunFrameActions(c, &md, code.b.data(), code.Size(), root);
  EXPECT_EQ(c->m_nLimitErrors, nErrors + 1);
  EXPECT_LT(LiveBytes(backing), nBefore + (size_t{1} << 20));
  // An index past the cap is refused the same way.
  const Code past = Code().PushInt(0).Op(0x42).PushInt(int32_t(Array::kMaxLength)).PushInt(1).Op(0x4F);
  RunFrameActions(c, &md, past.b.data(), past.Size(), root);
  EXPECT_EQ(c->m_nLimitErrors, nErrors + 2);
}

// A movie that shows a changing number every frame: its texts live on the string heap and go
// when they are replaced, so neither the names nor the memory grow.
TEST_F(VexilInterpreter, TextsOfAChangingNumberAreFreed) {
  const uint16_t n = uint16_t(names.size());
  for (const char* p : {"n", "t", "u", "w", "s", "score ", "list"}) names.push_back(sys->InternName(p));
  md.nStrings = uint32_t(names.size());
  md.ppInternedStrings = names.data();
  const uint16_t kN = n, kT = n + 1, kU = n + 2, kW = n + 3, kS = n + 4, kScore = n + 5, kList = n + 6;
  Code start = Code().PushString(kN).PushInt(0).Op(0x1D).PushString(kList).PushInt(0).Op(0x42).Op(0x1D);
  RunFrameActions(c, &md, start.b.data(), start.Size(), root);
  Code frame;
  frame.PushString(kN).PushString(kN).Op(0x1C).Op(0x50).Op(0x1D);                                  // n = n + 1
  frame.PushString(kT).PushString(kScore).PushString(kN).Op(0x1C).Op(0x21).Op(0x1D);               // t = "score " add n
  frame.PushString(kU).PushString(kN).Op(0x1C).Op(0x4B).Op(0x1D);                                  // u = String(n)
  frame.PushString(kW).PushString(kScore).PushString(kN).Op(0x1C).Op(0x47).Op(0x1D);               // w = "score " + n
  frame.PushString(kS).PushString(kT).Op(0x1C).PushInt(2).PushInt(5).Op(0x15).Op(0x1D);            // s = substring
  frame.PushString(kList).Op(0x1C).PushString(kN).Op(0x1C).PushInt(10).Op(0x3F).PushString(kU).Op(0x1C).Op(0x4F);
  auto runFrames = [&](int nFrames) {
    for (int i = 0; i < nFrames; ++i) RunFrameActions(c, &md, frame.b.data(), frame.Size(), root);
  };
  runFrames(100);
  const uint32_t nNames = c->Names().Count();
  const size_t nBytes = LiveBytes(backing);
  runFrames(10000);
  EXPECT_EQ(c->Names().Count(), nNames);
  EXPECT_EQ(LiveBytes(backing), nBytes);
  auto s = Run(Code().PushString(kT).Op(0x1C).PushString(kW).Op(0x1C).PushString(kN).Op(0x1C));
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(Text(s[0]), "score 10100");
  EXPECT_EQ(Text(s[1]), "score 10100");
  EXPECT_EQ(s[2].u.i, 10100);
}

// new on the built-in classes: MovieClip gives a plain object without the clip members; Object
// gives the conversion of its argument; a class with its own prototype links the instance to it.
TEST_F(VexilInterpreter, NewOnBuiltInClasses) {
  const uint16_t nClip = uint16_t(names.size());
  for (const char* p : {"MovieClip", "Object", "_x", "toString", "Boolean"}) names.push_back(sys->InternName(p));
  md.nStrings = uint32_t(names.size());
  md.ppInternedStrings = names.data();
  auto s = Run(Code().PushInt(0).PushString(nClip).Op(0x40).PushInt(5).PushInt(1).PushString(nClip + 1).Op(0x40)
                   .PushInt(0).PushString(nClip + 4).Op(0x40));
  ASSERT_EQ(s.size(), 3u);
  ASSERT_EQ(s[0].Code(), kTypeObject);
  auto* pClip = static_cast<Object*>(s[0].u.pObject);
  EXPECT_EQ(pClip->Proto(), c->Prototype(kTypeObject));
  EXPECT_EQ(GetMemberOfValue(c, s[0], names[nClip + 2]).Code(), kTypeUndefined);
  EXPECT_EQ(GetMemberOfValue(c, s[0], names[nClip + 3]).Code(), kTypeNativeFunction);
  EXPECT_EQ(s[1].Code(), kTypeNumberObject);
  EXPECT_EQ(ToInteger(s[1]), 5);
  // new Boolean() wraps false and inherits the Boolean class prototype.
  ASSERT_EQ(s[2].Code(), kTypeBooleanObject);
  EXPECT_EQ(static_cast<Object*>(s[2].u.pObject)->Proto(), c->Prototype(kTypeBooleanObject));
}

// A movie's code reaches the geometry and clip classes through the interpreter: a Matrix made
// with new and inverted, a clip made by the root and moved, a depth outside the timeline and a
// three-argument hit test.
TEST_F(VexilInterpreter, BytecodeDrivesTheGeometryAndClipClasses) {
  const uint16_t k = uint16_t(names.size());
  for (const char* p : {"flash", "geom", "Matrix", "m", "invert", "tx", "cv", "c", "createEmptyMovieClip", "_x",
                        "getInstanceAtDepth", "hitTest", "Rectangle", "toString"})
    names.push_back(sys->InternName(p));
  md.nStrings = uint32_t(names.size());
  md.ppInternedStrings = names.data();
  Value clip = GetScriptObject(c, root);
  DefineOwnMember("this", static_cast<Object*>(clip.u.pObject), clip);  // as the first frame run does
  const uint16_t kThis = 1;
  Code code;
  const auto geom = [&](Code& x) -> Code& { return x.PushString(k).Op(0x1C).PushString(k + 1).Op(0x4E); };
  // var m = new flash.geom.Matrix(2, 0, 0, 2, 10, 20); m.invert(); push m.tx
  code.PushString(k + 3);
  for (int32_t v : {20, 10, 2, 0, 0, 2}) code.PushInt(v);
  code.PushInt(6);
  geom(code).PushString(k + 2).Op(0x53).Op(0x3C);
  code.PushInt(0).PushString(k + 3).Op(0x1C).PushString(k + 4).Op(0x52).Op(0x17);
  code.PushString(k + 3).Op(0x1C).PushString(k + 5).Op(0x4E);
  // var cv = this.createEmptyMovieClip("c", 3); cv._x = 10.06; push cv._x
  code.PushString(k + 6).PushInt(3).PushString(k + 7).PushInt(2).PushString(kThis).Op(0x1C).PushString(k + 8).Op(0x52)
      .Op(0x3C);
  code.PushString(k + 6).Op(0x1C).PushString(k + 9).PushDouble(10.06).Op(0x4F);
  code.PushString(k + 6).Op(0x1C).PushString(k + 9).Op(0x4E);
  // push this.getInstanceAtDepth(-16384); push cv.hitTest(1, 2, 3)
  code.PushInt(-16384).PushInt(1).PushString(kThis).Op(0x1C).PushString(k + 10).Op(0x52);
  code.PushInt(3).PushInt(2).PushInt(1).PushInt(3).PushString(k + 6).Op(0x1C).PushString(k + 11).Op(0x52);
  // push new flash.geom.Rectangle(1, 2, 3, 4).toString()
  code.PushInt(0).PushInt(4).PushInt(3).PushInt(2).PushInt(1).PushInt(4);
  geom(code).PushString(k + 12).Op(0x53).PushString(k + 13).Op(0x52);
  auto s = Run(code);
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(ToNumber(s[0]), -10.0);
  EXPECT_NEAR(ToNumber(s[1]), 10.05, 1e-5);
  DisplayObject* pMade = root->Children().FindAtDepth(3);
  ASSERT_NE(pMade, nullptr);
  EXPECT_NEAR(pMade->GetX(), 10.05f, 1e-5);
  EXPECT_EQ(s[2].Code(), kTypeUndefined);
  EXPECT_EQ(s[3].Code(), kTypeBoolean);
  EXPECT_FALSE(ToBoolean(s[3]));
  EXPECT_EQ(Text(s[4]), "( x = 1, y = 2, w = 3, h = 4 )");
}

TEST_F(VexilInterpreter, BytecodeSortsAndJoinsArrays) {
  const uint16_t k = uint16_t(names.size());
  for (const char* p : {"a", "sort", "join", "-", "toString", "Array", "length"}) names.push_back(sys->InternName(p));
  md.nStrings = uint32_t(names.size());
  md.ppInternedStrings = names.data();
  Code code;
  // var a = [10, 9, 100]; a.sort(); push a.join("-")
  code.PushString(k).PushInt(100).PushInt(9).PushInt(10).PushInt(3).Op(0x42).Op(0x3C);
  code.PushInt(0).PushString(k).Op(0x1C).PushString(k + 1).Op(0x52).Op(0x17);
  code.PushString(k + 3).PushInt(1).PushString(k).Op(0x1C).PushString(k + 2).Op(0x52);
  // push a.sort(Array.NUMERIC).toString()
  code.PushInt(16).PushInt(1).PushString(k).Op(0x1C).PushString(k + 1).Op(0x52);
  code.PushInt(0).Op(0x4D).PushString(k + 4).Op(0x52);
  // push new Array(-1).length
  code.PushInt(-1).PushInt(1).PushString(k + 5).Op(0x40).PushString(k + 6).Op(0x4E);
  auto s = Run(code);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(Text(s[0]), "10-100-9");
  EXPECT_EQ(Text(s[1]), "9,10,100");
  EXPECT_EQ(ToInteger(s[2]), -1);
}

namespace {
// Pushes one value of the operand kinds below.
void PushOperand(Code& code, const Value& v, uint16_t nText) {
  switch (v.Code()) {
    case kTypeInteger: code.PushInt(v.u.i); break;
    case kTypeNumber: {
      std::vector<uint8_t> d{1, 0, 0, 0, 0};
      std::memcpy(d.data() + 1, &v.u.f, 4);
      code.Long(0x96, d);
      break;
    }
    case kTypeBoolean: code.PushBool(v.u.i != 0); break;
    case kTypeNull: code.Long(0x96, {2}); break;
    case kTypeName: code.PushString(nText); break;
    default: code.PushUndefined(); break;
  }
}
}  // namespace

// Add, subtract, multiply, divide, typed add and less on numbers are taken without the operator
// tables; for every pair of operand kinds the result is the tables' own, bit for bit.
TEST_F(VexilInterpreter, NumberOperatorsGiveTheOperatorTablesResults) {
  std::vector<std::pair<Value, uint16_t>> operands;
  auto add = [&](Value v, uint16_t nText = 0) { operands.emplace_back(v, nText); };
  for (int32_t n : {7, -3, 0, INT32_MAX, INT32_MIN}) {
    Value v;
    v.SetInteger(n);
    add(v);
  }
  for (float f : {2.5f, -0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                  3e38f}) {
    Value v;
    v.SetNumber(f);
    add(v);
  }
  Value t;
  t.SetBoolean(true);
  add(t);
  Value u;
  u.SetUndefined();
  add(u);
  Value z;
  add(z);  // null
  for (uint16_t k : {uint16_t(11), uint16_t(0)}) {  // "2" and "hello"
    Value s;
    s.SetName(names[k]);
    add(s, k);
  }
  const struct { uint8_t op; BinaryOp o; } kOps[] = {
      {0x0A, BinaryOp::Add}, {0x0B, BinaryOp::Subtract}, {0x0C, BinaryOp::Multiply},
      {0x0D, BinaryOp::Divide}, {0x47, BinaryOp::Add}, {0x48, BinaryOp::Less}};
  for (const auto& op : kOps) {
    for (const auto& l : operands) {
      for (const auto& r : operands) {
        Value want = l.first;
        if (op.op == 0x47) ApplyTypedAdd(c, want, r.first);
        else ApplyBinary(op.o, want, r.first);
        Code code;
        PushOperand(code, l.first, l.second);
        PushOperand(code, r.first, r.second);
        code.Op(op.op);
        auto s = Run(code);
        const std::string what = "op " + std::to_string(op.op) + " " + Text(l.first) + ", " + Text(r.first);
        ASSERT_EQ(s.size(), 1u) << what;
        ASSERT_EQ(s[0].Code(), want.Code()) << what;
        if (want.Code() == kTypeName || want.Code() == kTypeString) EXPECT_EQ(Text(s[0]), Text(want)) << what;
        else if (want.Code() != kTypeUndefined && want.Code() != kTypeNull) EXPECT_EQ(s[0].u.bits, want.u.bits) << what;
      }
    }
  }
  // An operator with one operand above the block's bottom reads the other as undefined.
  for (const auto& op : kOps) {
    Value want;
    want.SetUndefined();
    Value r;
    r.SetInteger(2);
    if (op.op == 0x47) ApplyTypedAdd(c, want, r);
    else ApplyBinary(op.o, want, r);
    auto s = Run(Code().PushInt(2).Op(op.op));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].Code(), want.Code()) << int(op.op);
  }
}

// Integer pushes each with its operator, duplicates, and an integer less with a conditional jump,
// one after another on a number: every stack the operators' tables give, and with a budget of k
// steps the run stops after exactly the first k with the stack they leave.
TEST_F(VexilInterpreter, IntegerOperandRunsGiveTheOperatorTablesResultsStepByStep) {
  // 0x4C: a duplicate; 0x48: push r, less, and a conditional jump over the next step.
  struct Step { uint8_t op; int32_t r; };
  const Step kSteps[] = {{0x0C, 3}, {0x0D, 3}, {0x47, 1}, {0x4C, 0},         {0x48, 1000}, {0x0B, 7},
                         {0x4C, 0}, {0x48, 0}, {0x0A, INT32_MAX}, {0x0C, -2}, {0x4C, 0},    {0x0D, 0},
                         {0x47, 5}};
  const BinaryOp kOp[] = {BinaryOp::Add, BinaryOp::Subtract, BinaryOp::Multiply, BinaryOp::Divide};
  std::vector<Value> starts;
  for (int32_t n : {7, INT32_MAX, -4}) {
    Value v;
    v.SetInteger(n);
    starts.push_back(v);
  }
  for (float f : {2.5f, -0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    Value v;
    v.SetNumber(f);
    starts.push_back(v);
  }
  for (const Value& start : starts) {
    // The stacks after each step the run takes, from the tables.
    Code code;
    PushOperand(code, start, 0);
    std::vector<std::vector<Value>> want{{start}};
    bool bSkip = false;
    for (const Step& k : kSteps) {
      const bool bSkipThis = bSkip;
      bSkip = false;
      std::vector<Value> st = want.back();
      auto take = [&](const std::vector<Value>& v) {
        if (!bSkipThis) want.push_back(v);
      };
      if (k.op == 0x4C) {
        code.Op(0x4C);
        st.push_back(st.back());
        take(st);
        continue;
      }
      code.PushInt(k.r);
      Value r;
      r.SetInteger(k.r);
      std::vector<Value> pushed = st;
      pushed.push_back(r);
      take(pushed);
      if (k.op == 0x48) {
        code.Op(0x48).Jump(0x9D, 9);  // over one integer push and its operator
        ApplyBinary(BinaryOp::Less, st.back(), r);
        take(st);
        const bool bJump = st.back().Code() == kTypeBoolean && st.back().u.i != 0;
        st.pop_back();
        take(st);
        bSkip = bJump && !bSkipThis;
        continue;
      }
      code.Op(k.op);
      if (k.op == 0x47) ApplyTypedAdd(c, st.back(), r);
      else ApplyBinary(kOp[k.op - 0x0A], st.back(), r);
      take(st);
    }
    for (uint32_t nBudget = 1; nBudget <= want.size(); ++nBudget) {
      auto s = Run(code, nBudget);
      const std::string what = Text(start) + " with " + std::to_string(nBudget) + " steps";
      const std::vector<Value>& w = want[nBudget - 1];
      ASSERT_EQ(s.size(), w.size()) << what;
      for (size_t i = 0; i < w.size(); ++i) {
        ASSERT_EQ(s[i].Code(), w[i].Code()) << what << ", slot " << i;
        EXPECT_EQ(s[i].u.bits, w[i].u.bits) << what << ", slot " << i;
      }
      EXPECT_EQ(c->m_nStepsLeft, 0u) << what;
    }
  }
  // A counting loop, v = v + 1 while v < 10: one push, then six steps a pass; the budget one short
  // of the whole stops it before the last jump, with the compare's false on top.
  const Code loop = Code().PushInt(0).PushInt(1).Op(0x47).Op(0x4C).PushInt(10).Op(0x48).Jump(0x9D, -24);
  auto s = Run(loop, 61);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(Text(s[0]), "10");
  EXPECT_EQ(c->m_nStepsLeft, 0u);
  s = Run(loop, 60);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].Code(), kTypeBoolean);
  EXPECT_EQ(s[1].u.i, 0);
  s = Run(loop);
  EXPECT_EQ(kActionStepBudget - c->m_nStepsLeft, 61u);
}

// A bare object's members read and stored without the general steps give what those steps give:
// own and inherited plain members are read, a getter or setter of the chain still runs, a store
// of a member only a prototype holds defines it on the object, and every step is counted.
TEST_F(VexilInterpreter, BareObjectMembersReadAndStoreAsTheGeneralStepsDo) {
  const uint16_t kX = 3, kO = 9;
  Value clip = GetScriptObject(c, root);
  Object* pScope = static_cast<Object*>(clip.u.pObject);
  enum Proto { kNoProto, kPlainProto, kAccessorProto };
  Object* pProto = nullptr;
  // The scope's "o": a bare object, with an own "x" of 5 or none, under a prototype with a plain
  // "x" of 9, a getter and setter "x" (both the recording native), or no "x".
  auto make = [&](bool bOwn, Proto proto) -> Object* {
    Object* o = NewObject(c);
    pProto = NewObject(c);
    if (proto == kPlainProto) {
      Value v;
      v.SetInteger(9);
      DefineOwnMember(names[kX], pProto, v);
    } else if (proto == kAccessorProto) {
      InstallProperty(pProto, "x", FrameNative<Record>, FrameNative<Record>);
    }
    o->SetProto(pProto);
    Release(pProto);
    if (bOwn) {
      Value v;
      v.SetInteger(5);
      DefineOwnMember(names[kX], o, v);
    }
    Value ov;
    ov.AdoptObject(o->Type(), o);
    DefineOwnMember(names[kO], pScope, ov);
    g_calls.clear();
    return o;
  };
  auto own = [&](Object* o) -> std::string {
    const MemberEntry* e = o->FindOwn(names[kX]);
    return e ? std::to_string(ToInteger(e->value)) : "none";
  };
  // o.x, the name pushed right before the read, and pushed apart from it (a pop between).
  const Code fused = Code().PushString(kO).Op(0x1C).PushString(kX).Op(0x4E);
  const Code apart = Code().PushString(kO).Op(0x1C).PushString(kX).PushInt(0).Op(0x17).Op(0x4E);
  struct Read { const char* pWhat; bool bOwn; Proto proto; const char* pWant; size_t nCalls; };
  for (const Read& k : {Read{"own", true, kNoProto, "5", 0}, Read{"inherited", false, kPlainProto, "9", 0},
                        Read{"own over a getter", true, kAccessorProto, "5", 0},
                        Read{"a getter", false, kAccessorProto, "7", 1}, Read{"missing", false, kNoProto, "?", 0}}) {
    for (const Code* code : {&fused, &apart}) {
      make(k.bOwn, k.proto);
      auto s = Run(*code);
      ASSERT_EQ(s.size(), 1u) << k.pWhat;
      EXPECT_EQ(s[0].Code(), k.pWant[0] == '?' ? kTypeUndefined : kTypeInteger) << k.pWhat;
      if (k.pWant[0] != '?') EXPECT_EQ(Text(s[0]), k.pWant) << k.pWhat;
      EXPECT_EQ(g_calls.size(), k.nCalls) << k.pWhat;
    }
  }
  // o.x = 3
  struct Store { const char* pWhat; bool bOwn; Proto proto; const char* pOwnAfter; const char* pCall; };
  for (const Store& k : {Store{"own", true, kNoProto, "3", nullptr}, Store{"inherited", false, kPlainProto, "3", nullptr},
                         Store{"missing", false, kNoProto, "3", nullptr},
                         Store{"a setter", false, kAccessorProto, "none", "call 3"}}) {
    Object* o = make(k.bOwn, k.proto);
    auto s = Run(Code().PushString(kO).Op(0x1C).PushString(kX).PushInt(3).Op(0x4F));
    EXPECT_TRUE(s.empty()) << k.pWhat;
    EXPECT_EQ(own(o), k.pOwnAfter) << k.pWhat;
    if (k.proto == kPlainProto) EXPECT_EQ(ToInteger(pProto->FindOwn(names[kX])->value), 9) << k.pWhat;
    ASSERT_EQ(g_calls.size(), k.pCall ? 1u : 0u) << k.pWhat;
    if (k.pCall) EXPECT_EQ(g_calls[0], k.pCall);
  }
  // o.x = o.x + 1: ten steps, each counted.
  Object* o = make(true, kNoProto);
  const Code inc = Code().PushString(kO).Op(0x1C).PushString(kX).PushString(kO).Op(0x1C).PushString(kX).Op(0x4E)
                       .PushInt(1).Op(0x47).Op(0x4F);
  EXPECT_TRUE(Run(inc).empty());
  EXPECT_EQ(own(o), "6");
  EXPECT_EQ(kActionStepBudget - c->m_nStepsLeft, 10u);
  // An object only the stack holds ends when its member replaces it: {x: 5}.x in both forms.
  for (bool bFused : {true, false}) {
    Code code = Code().PushString(kX).PushInt(5).PushInt(1).Op(0x43);
    if (bFused) code.PushString(kX).Op(0x4E);
    else code.PushString(kX).PushInt(0).Op(0x17).Op(0x4E);
    auto s = Run(code);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Text(s[0]), "5");
  }
  pScope->DeleteMember(names[kO]);
}

// Every step costs one from the run's budget, and a hostile block is stopped within it: loops by
// the budget, recursion by the call depth, a growing stack at its cap. Nothing after the stop runs.
TEST_F(VexilInterpreter, HostileLoopsAndRecursionStopWithinTheBudget) {
  Run(Code().PushInt(1).PushInt(2).Op(0x47).Op(0x4C).Op(0x17).PushInt(3).Op(0x48).Op(0x17).PushInt(0).Op(0x17));
  EXPECT_EQ(c->m_nStepsLeft, kActionStepBudget - 10);
  enum Stop { kBudget, kDepth, kStack };
  struct Case { const char* pWhat; Code code; Stop stop; };
  const Case kCases[] = {
      {"a jump to itself", Code().Jump(0x99, -5), kBudget},
      {"a conditional jump back", Code().PushBool(true).Jump(0x9D, -10), kBudget},
      {"an arithmetic loop", Code().PushInt(0).PushInt(1).Op(0x47).Jump(0x99, -14), kBudget},
      {"a loop in a called function", FunctionDef(2, {}, Code().Jump(0x99, -5)).PushInt(0).PushString(2).Op(0x3D),
       kBudget},
      {"recursion", FunctionDef(2, {}, Code().PushInt(0).PushString(2).Op(0x3D)).PushInt(0).PushString(2).Op(0x3D),
       kDepth},
      {"recursion in a loop",
       FunctionDef(2, {}, Code().PushInt(0).PushString(2).Op(0x3D).Op(0x17).Jump(0x99, -21))
           .PushInt(0).PushString(2).Op(0x3D),
       kDepth},
      {"pushes in a loop", Code().PushInt(1).Jump(0x99, -13), kStack},
      {"duplicates in a loop", Code().PushInt(1).Op(0x4C).Jump(0x99, -6), kStack},
  };
  for (const Case& k : kCases) {
    Code code = k.code;
    code.PushString(15);  // "pass": not reached
    // One top-level run: calls share its budget.
    c->m_nDepth = 1;
    auto s = Run(code);
    c->m_nDepth = 0;
    const bool bPassed = !s.empty() && s.back().Code() == kTypeName && Text(s.back()) == "pass";
    EXPECT_FALSE(bPassed) << k.pWhat;
    if (k.stop == kBudget) EXPECT_EQ(c->m_nStepsLeft, 0u) << k.pWhat;
    else EXPECT_GT(c->m_nStepsLeft, 0u) << k.pWhat;
    if (k.stop == kStack) EXPECT_EQ(s.size(), size_t(kActionMaxStack)) << k.pWhat;
  }
}

// The bucket of a member name is its address over 4 modulo the bucket count.
TEST(VexilMemberBucket, IsTheAddressOverFourModuloTheCount) {
  const uint64_t kAddresses[] = {0, 4, 0x1000, 0x55d4c3a2b1f0, 0x7ffd12345678, 0x7fffffffffff8, (uint64_t(1) << 54) - 4,
                                 uint64_t(1) << 54, 0xfffffffffffffffc};
  const uint32_t kCounts[] = {1, 2, 5, 11, 23, 25, 47, 53, 95, 0x10001, 0xffffff, 100663295, 201326591, 402653183, 0xffffffff};
  for (uint64_t a : kAddresses) {
    for (uint32_t n : kCounts) {
      for (uint64_t d : {uint64_t(0), uint64_t(4) * n, uint64_t(4) * n - 4, uint64_t(4) * n + 4}) {
        const uint64_t x = a + d;
        const auto* p = reinterpret_cast<const InternedName*>(uintptr_t(x));
        EXPECT_EQ(MemberBucket(p, n), uint32_t((x / 4) % n)) << x << " " << n;
      }
    }
  }
}

// The buckets a name record keeps for the first counts of the growth rule are the computed ones.
TEST_F(VexilInterpreter, NameRecordsKeepTheirFirstBuckets) {
  for (int i = 0; i < 200; ++i) {
    const InternedName* p = sys->InternName(("name" + std::to_string(i)).c_str());
    for (uint32_t n : {1u, 2u, 5u, 11u, 23u, 47u, 95u, 191u, 1000u})
      EXPECT_EQ(NameBucket(p, n), MemberBucket(p, n)) << i << " " << n;
  }
}

namespace {

// function f(x) { var v = x; if (x < 1) return 0; return f(x - 1) + v; }
Code SummingRecursion() {
  Code call = Code().PushString(3).Op(0x1C).PushInt(1).Op(0x0B).PushInt(1).PushString(2).Op(0x3D);
  call.PushString(10).Op(0x1C).Op(0x47).Op(0x3E);
  Code body = Code().PushString(10).PushString(3).Op(0x1C).Op(0x3C);
  body.PushString(3).Op(0x1C).PushInt(1).Op(0x48).Jump(0x9D, int16_t(call.Size()));
  body.b.insert(body.b.end(), call.b.begin(), call.b.end());
  body.PushInt(0).Op(0x3E);
  return FunctionDef(2, {3}, body);
}

// function f(x) { return function() { return x; }; }  a = f(5); o = f(6); a(); o();
Code CapturedActivations() {
  Code code = FunctionDef(2, {3}, FunctionDef(14, {}, Code().PushString(3).Op(0x1C).Op(0x3E)).Op(0x3E));
  code.PushString(4).PushInt(5).PushInt(1).PushString(2).Op(0x3D).Op(0x1D);
  code.PushString(9).PushInt(6).PushInt(1).PushString(2).Op(0x3D).Op(0x1D);
  code.PushInt(0).PushString(4).Op(0x3D).PushInt(0).PushString(9).Op(0x3D);
  return code;
}

}  // namespace

// Calls of one run reuse the activation objects of returned calls that nothing kept: what a
// closure captured stays its own, each level of a recursion keeps its locals, and calls ended
// mid-way by the budget or the depth leave the next calls as they were.
TEST_F(VexilInterpreter, ReturnedCallsActivationsAreReusedOnlyWhenNothingKeptThem) {
  struct Case { const char* pWhat; Code code; std::vector<int32_t> want; bool bCheck; };
  Code recursion = SummingRecursion().PushInt(20).PushInt(1).PushString(2).Op(0x3D);
  // function f(x) { var v = x; for (;;) v = 1; }  f(3)
  Code endless = FunctionDef(2, {3}, Code().PushString(10).PushString(3).Op(0x1C).Op(0x3C).PushString(10).PushInt(1)
                                         .Op(0x1D).Jump(0x99, -20));
  endless.PushInt(3).PushInt(1).PushString(2).Op(0x3D);
  // function f(x) { var v = x; f(x); }  f(3)
  Code deep = FunctionDef(2, {3}, Code().PushString(10).PushString(3).Op(0x1C).Op(0x3C).PushString(3).Op(0x1C)
                                      .PushInt(1).PushString(2).Op(0x3D));
  deep.PushInt(3).PushInt(1).PushString(2).Op(0x3D);
  const Case kCases[] = {
      {"a captured activation read after its call returned", CapturedActivations(), {5, 6}, true},
      {"recursion past the spare count", recursion, {210}, true},
      {"a call ended by the step budget", endless, {}, false},
      {"captures after the budget stop", CapturedActivations(), {5, 6}, true},
      {"recursion ended at the call depth", deep, {}, false},
      {"recursion after the depth stop", recursion, {210}, true},
  };
  for (const Case& k : kCases) {
    // One run of nested calls: the spare objects carry from case to case.
    c->m_nDepth = 1;
    auto s = Run(k.code);
    c->m_nDepth = 0;
    if (!k.bCheck) continue;
    ASSERT_EQ(s.size(), k.want.size()) << k.pWhat;
    for (size_t i = 0; i < s.size(); ++i) {
      EXPECT_EQ(s[i].Code(), kTypeInteger) << k.pWhat;
      EXPECT_EQ(s[i].u.i, k.want[i]) << k.pWhat << " " << i;
    }
  }
  EXPECT_GT(c->m_nSpareScopes, 0u);

  // A reused activation charges the run's memory budget what a new one would: with none left the
  // call fails as before.
  c->m_nDepth = 1;
  Code ret7 = FunctionDef(2, {}, Code().PushInt(7).Op(0x3E)).PushInt(0).PushString(2).Op(0x3D);
  c->Memory()->SetBudget(kActionAllocBudget);
  auto s = Run(ret7);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].u.i, 7);
  ASSERT_GT(c->m_nSpareScopes, 0u);
  c->Memory()->SetBudget(0);
  const Code call = Code().PushInt(0).PushString(2).Op(0x3D);
  s = Run(call);
  EXPECT_TRUE(c->Memory()->LimitHit());
  EXPECT_TRUE(s.empty() || s.back().Code() != kTypeInteger);
  c->Memory()->ClearBudget();
  c->m_nDepth = 0;

  // The end of a top-level run lets the spare objects go.
  RunFrameActions(c, &md, recursion.b.data(), recursion.Size(), root);
  EXPECT_EQ(c->m_nSpareScopes, 0u);
}
