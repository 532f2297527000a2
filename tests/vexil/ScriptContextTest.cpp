/*
 * Runs hand-written bytecode and native calls against a player fixture to check which set of
 * script objects serves them. Making a player current on the interpreter switches the global,
 * native and callback objects that later lookups use, so the tests that switch put back the player
 * the switch returned. Other tests cover functions that hold a movie's data after it is unloaded,
 * and actions that jump to labels, change targets or read clip properties. Two file-level counters
 * carry results out of the natives; the call counter starts at zero in each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "vexil/Interpreter.h"
#include "vexil/MovieData.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/PlayerFixture.h"
#include "vexil/PlayerState.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"

using namespace vexil;
using vexil_test::PlayerTest;

namespace {

int g_nCalls = 0;
// Answers the running number of calls since SetUp zeroed it, so a result of 1 also proves that
// nothing ran the native earlier in the test.
void Count(InterpreterContext*, const Value&, const Value*, int, Value& result) {
  ++g_nCalls;
  result.SetInteger(g_nCalls);
}

int32_t g_nTag = 0;
// Leaves the data bound at registration in g_nTag, because the result alone could not show that it
// arrived. With an argument of 21 the result is 42; with none it is -1 and pArgs is not read.
void Tagged(InterpreterContext* c, const Value&, const Value* pArgs, int nArgs, Value& result) {
  g_nTag = c->m_nBoundData;
  result.SetInteger(nArgs > 0 ? ToInteger(pArgs[0]) * 2 : -1);
}

class VexilScriptContext : public PlayerTest {
protected:
  // The base SetUp runs first because sys is read right after it. g_nCalls is a global that
  // outlives a test, hence the reset.
  void SetUp() override {
    PlayerTest::SetUp();
    c = sys->m_pInterpreter;
    g_nCalls = 0;
    scriptImage = vexil_test::Build(vexil_test::Fixture("script.txt"));
  }
  // Gives "?" when no atom comes back, so a wrong value shows as a failed comparison and not as a
  // null dereference.
  std::string Text(const Value& v) {
    const InternedName* p = ToAtom(c, v);
    return p ? p->Text() : "?";
  }

  InterpreterContext* c = nullptr;
  std::vector<uint8_t> scriptImage;
};

TEST_F(VexilScriptContext, EachPlayerHasItsOwnObjects) {
  Player* other = sys->CreatePlayer(movie, 0);
  ASSERT_NE(other, nullptr);
  const ScriptContext& a = player->GetScriptContext();
  const ScriptContext& b = other->GetScriptContext();
  ASSERT_NE(a.pGlobal, nullptr);
  ASSERT_NE(a.pNatives, nullptr);
  ASSERT_NE(a.pCommands, nullptr);
  EXPECT_NE(a.pGlobal, b.pGlobal);
  EXPECT_EQ(a.pCallbacks, nullptr);  // made on first registration

  // MakeCurrent returns the player that was current before, which has to be put back at the end or
  // later lookups would use this player's objects.
  Player* pPrevious = c->MakeCurrent(player);
  EXPECT_EQ(GlobalObject(c), a.pGlobal);
  RegisterGlobalNative("count", c, FrameNative<Count>);
  c->MakeCurrent(other);
  EXPECT_EQ(GlobalObject(c), b.pGlobal);
  // The registration went to the native object of the player that was current at the time, so it
  // must not show through the other one.
  EXPECT_FALSE(HasOwnMember(NativeObject(c), sys->InternName("count")));
  c->MakeCurrent(pPrevious);
  // Without a current player the context's own objects serve.
  EXPECT_NE(GlobalObject(c), a.pGlobal);
  EXPECT_NE(GlobalObject(c), b.pGlobal);
  EXPECT_TRUE(HasOwnMember(a.pNatives, sys->InternName("count")));
  sys->DestroyPlayer(other);
}

TEST_F(VexilScriptContext, SetScriptContextSharesTheObjects) {
  Player* other = sys->CreatePlayer(movie, 0);
  ASSERT_NE(other, nullptr);
  other->SetScriptContext(player->GetScriptContext());
  EXPECT_EQ(other->GetScriptContext().pGlobal, player->GetScriptContext().pGlobal);
  Object* pShared = other->GetScriptContext().pGlobal;
  // The member is added after the sharing and through the other player. Finding it once the first
  // player is destroyed shows that the shared object itself survived.
  DefineOwnMember("kept", pShared, Value());
  // The first player goes; the copy still holds the objects.
  sys->DestroyPlayer(player);
  // The fixture member would otherwise keep pointing at the destroyed player.
  player = nullptr;
  EXPECT_TRUE(HasOwnMember(other->GetScriptContext().pGlobal, sys->InternName("kept")));
  sys->DestroyPlayer(other);
}

TEST_F(VexilScriptContext, CallbacksOfThePlayerAnswerOnlyWhileItIsCurrent) {
  Player* pPrevious = c->MakeCurrent(player);
  Value fn;
  fn.SetNative(FrameNative<Count>);
  // The entry lands in the table of the player that is current here; the first lookup below
  // succeeds only because that player has not been switched away yet.
  RegisterCallback(c, "cb", Value(), fn);
  EXPECT_EQ(ToInteger(CallCallbackByName(c, "cb", nullptr, 0)), 1);
  c->MakeCurrent(pPrevious);
  EXPECT_EQ(CallCallbackByName(c, "cb", nullptr, 0).Code(), kTypeUndefined);
  // Still 1: the second lookup did not reach the native, so the undefined answer above is not just
  // a lost result.
  EXPECT_EQ(g_nCalls, 1);
}

// A function defined by a movie's code keeps that movie's code and strings after the movie is
// unloaded; the data goes with the function.
TEST_F(VexilScriptContext, FunctionOutlivesItsUnloadedMovie) {
  Movie* m = sys->LoadMovie("script", scriptImage.data(), scriptImage.size(), 0);
  ASSERT_NE(m, nullptr);
  const MovieData* d = m->GetMovieData();
  ASSERT_EQ(d->nActions, 1u);
  RunFrameActions(c, d, d->pActions[0].pCode, d->pActions[0].nLength, root);
  // The hold is counted on the data and not on the movie. That is why the unload below can succeed
  // and remove the name while the function keeps its code.
  EXPECT_EQ(d->nScriptHolds, 1u);
  EXPECT_TRUE(sys->UnloadMovie("script"));
  EXPECT_EQ(sys->FindMovie("script"), nullptr);
  Value fn = GetMemberOfValue(c, ValueFromObject(GlobalObject(c)), sys->InternName("g"));
  ASSERT_EQ(fn.Code(), kTypeFunction);
  Value result;
  CallValue(c, fn, Value(), nullptr, 0, result);
  // The text comes out of the unloaded movie's string table, so this would fail if the strings had
  // gone with the movie.
  EXPECT_EQ(Text(result), "hero");
  // Dropping the last reference frees the data (TearDown checks that nothing is left).
  fn.SetNull();
  GlobalObject(c)->DeleteMember(sys->InternName("g"));
  CollectCycles(c);
}

// Unlike the test above, nothing drops the function here: the script's objects still hold the
// movie data when the body ends, and the system's tear-down has to free it.
TEST_F(VexilScriptContext, HeldDataGoesWithTheSystem) {
  Movie* m = sys->LoadMovie("script", scriptImage.data(), scriptImage.size(), 0);
  ASSERT_NE(m, nullptr);
  const MovieData* d = m->GetMovieData();
  RunFrameActions(c, d, d->pActions[0].pCode, d->pActions[0].nLength, root);
  EXPECT_TRUE(sys->UnloadMovie("script"));
}

TEST_F(VexilScriptContext, GotoLabelGoesToTheLabelledFrame) {
  Movie* m = sys->LoadMovie("script", scriptImage.data(), scriptImage.size(), 0);
  ASSERT_NE(m, nullptr);
  Player* p = sys->CreatePlayer(m, 0);
  ASSERT_NE(p, nullptr);
  Sprite* s = p->GetRootObject();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->m_nFrameCount, 3);
  const MovieData* d = m->GetMovieData();
  // GotoLabel "end" (string 5), then GotoLabel "missing" (string 1, no such label).
  const uint8_t code[] = {0x8C, 2, 0, 5, 0, 0x8C, 2, 0, 1, 0};
  // The clip starts as playing, so finding it stopped afterwards is the work of the jump.
  s->m_bStopped = false;
  // Each action is an opcode, a 16-bit little-endian payload length (2) and a 16-bit string index.
  // The second jump must change nothing, so the checks below still see the result of the first.
  RunFrameActions(c, d, code, sizeof code, s);
  // Frames count from zero: 2 is the last of the three.
  EXPECT_EQ(s->m_nCurrentFrame, 2);
  EXPECT_TRUE(s->m_bStopped);
  sys->DestroyPlayer(p);
}

TEST_F(VexilScriptContext, PropertiesOfAClipNamedByAVariable) {
  Player* pPrevious = c->MakeCurrent(player);
  Value clip = GetScriptObject(c, root);
  DefineOwnMember("clip", GlobalObject(c), clip);
  const InternedName* names[] = {sys->InternName("clip"), sys->InternName(""), sys->InternName("got")};
  // Stands in for a loaded movie: with the rest zeroed, only the string table is filled, and the
  // indices in the bytecode are positions in names, such as 2 for "got".
  MovieData md{};
  md.nStrings = 3;
  md.ppInternedStrings = names;
  // setProperty("clip", _x, 25); got = getProperty("clip", _x) + getProperty("", _x)
  const uint8_t code[] = {0x96, 3, 0, 0, 0, 0,         // "clip"
                          0x96, 5, 0, 7, 0, 0, 0, 0,   // 0
                          0x96, 5, 0, 7, 25, 0, 0, 0,  // 25
                          0x23,                        // SetProperty
                          0x96, 3, 0, 0, 2, 0,         // "got"
                          0x96, 3, 0, 0, 0, 0,         // "clip"
                          0x96, 5, 0, 7, 0, 0, 0, 0,   // 0
                          0x22,                        // GetProperty
                          0x96, 3, 0, 0, 1, 0,         // ""
                          0x96, 5, 0, 7, 0, 0, 0, 0,   // 0
                          0x22,                        // GetProperty
                          0x0A,                        // Add
                          0x1D,                        // SetVariable
                          0};
  // Push (0x96) carries a type byte: 0 is followed by a 16-bit string index, 7 by a 32-bit
  // integer. "got" is pushed before the two reads and waits below them on the stack, so that
  // SetVariable finds the name under the sum.
  RunFrameActions(c, &md, code, sizeof code, root);
  EXPECT_EQ(root->GetX(), 25.0f);
  // Both reads give the 25 set before, and 25 + 25 is 50. The variable lands on the clip because
  // the actions ran with root as their target.
  EXPECT_EQ(ToNumber(GetMemberOfValue(c, clip, sys->InternName("got"))), 50.0);
  c->MakeCurrent(pPrevious);
}

TEST_F(VexilScriptContext, CallByNameFindsTheNativeObjectsEntry) {
  RegisterGlobalNative("twice", c, FrameNative<Tagged>, 42);
  Value args[2];
  args[0].SetName(sys->InternName("twice"));
  args[1].SetInteger(21);
  Value r;
  // The first argument is the name and only the rest reach the native, which sees 21 as its
  // argument 0 and doubles it. The 42 in g_nTag comes from the registration instead.
  CallNativeByName(c, Value(), args, 2, r);
  EXPECT_EQ(ToInteger(r), 42);
  EXPECT_EQ(g_nTag, 42);
  args[0].SetName(sys->InternName("absent"));
  CallNativeByName(c, Value(), args, 2, r);
  // r still held 42 from the call before, so an unknown name must overwrite the result and not
  // merely leave it alone.
  EXPECT_EQ(r.Code(), kTypeUndefined);
}

TEST_F(VexilScriptContext, CallbackRegisteredWithOnlyANameAnswersUndefined) {
  Value name;
  name.SetName(sys->InternName("lonely"));
  Value r;
  // Only one value is passed, by the address of a single variable, so the native must go by the
  // count and not read further arguments.
  RegisterCallbackNative(c, Value(), &name, 1, r);
  bool bFound = false;
  Value entry = CallbackTable(c)->GetMember(sys->InternName("lonely"), &bFound);
  ASSERT_EQ(entry.Code(), kTypeArray);
  // The cast is valid only because the type code was asserted to be an array just before.
  auto* a = static_cast<Array*>(entry.u.pObject);
  ASSERT_EQ(a->Length(), 2u);
  EXPECT_EQ(a->Elements()[0].Code(), kTypeUndefined);
  EXPECT_EQ(a->Elements()[1].Code(), kTypeUndefined);
  EXPECT_EQ(CallCallbackByName(c, "lonely", nullptr, 0).Code(), kTypeUndefined);
}

TEST_F(VexilScriptContext, ObjectNativesOfTheContext) {
  Object* base = NewObject(c);
  Object* derived = NewObject(c);
  Value bv = ValueFromObject(base), dv = ValueFromObject(derived);
  // NewObject hands its reference to the caller. The two values hold references of their own, so
  // releasing here leaves bv and dv as the owners.
  Release(base);
  Release(derived);
  derived->SetProto(base);
  Value r;
  // The receiver is the supposed prototype and the argument is the object whose chain is searched;
  // swapping them turns the answer to false.
  IsPrototypeOfNative(c, bv, &dv, 1, r);
  EXPECT_TRUE(ToBoolean(r));
  IsPrototypeOfNative(c, dv, &bv, 1, r);
  EXPECT_FALSE(ToBoolean(r));
  Value one;
  one.SetInteger(1);
  IsPrototypeOfNative(c, bv, &one, 1, r);
  EXPECT_FALSE(ToBoolean(r));

  // addProperty: the getter and setter must be null or callable.
  Value getter;
  getter.SetNative(FrameNative<Tagged>);
  Value args[3];
  args[0].SetName(sys->InternName("p"));
  args[1] = one;
  args[2].SetNull();
  // The arguments are name, getter and setter. A number as getter and a call with the setter left
  // out are both refused without adding a member; a native getter with a null setter is accepted.
  AddPropertyNative(c, bv, args, 3, r);
  EXPECT_FALSE(HasOwnMember(base, sys->InternName("p")));
  args[1] = getter;
  AddPropertyNative(c, bv, args, 2, r);
  EXPECT_FALSE(HasOwnMember(base, sys->InternName("p")));
  AddPropertyNative(c, bv, args, 3, r);
  EXPECT_TRUE(base->FindOwn(sys->InternName("p"))->IsAccessor());

  ObjectToObjectNative(c, Value(), &one, 1, r);
  EXPECT_EQ(r.Code(), kTypeNumberObject);
  ObjectToObjectNative(c, Value(), &bv, 1, r);
  EXPECT_EQ(r.u.pObject, base);
  ObjectToObjectNative(c, Value(), nullptr, 0, r);
  EXPECT_EQ(r.Code(), kTypeObject);
}

TEST_F(VexilScriptContext, SetTargetFollowsPathsAndComesBack) {
  Movie* m = sys->LoadMovie("script", scriptImage.data(), scriptImage.size(), 0);
  ASSERT_NE(m, nullptr);
  auto* t = NewDisplayObject<Sprite>(sys, player, GetMovieData(), root, 9, -1, 1, nullptr);
  ASSERT_NE(t, nullptr);
  t->LinkLive();
  // The path in the bytecode finds the clip by this name, so it must match string 1 of the movie.
  t->m_pInstanceName = sys->InternName("hero");
  ASSERT_TRUE(root->Children().InsertAtDepth(t, 1));
  const MovieData* d = m->GetMovieData();  // string 1 is "hero"
  // setTarget("hero"); x = _currentframe via a variable write; setTarget("")
  const uint8_t code[] = {0x8B, 2, 0, 1, 0,                           // SetTarget "hero"
                          0x96, 3, 0, 0, 4, 0, 0x96, 5, 0, 7, 1, 0, 0, 0, 0x1D,  // start = 1
                          0x8B, 2, 0, 0, 0,                           // SetTarget ""
                          0x96, 3, 0, 0, 5, 0, 0x96, 5, 0, 7, 2, 0, 0, 0, 0x1D,  // end = 2
                          0};
  // The same kind of variable write runs twice, and only the target differs: "start" is written
  // while the child is the target, "end" after the second SetTarget has gone back to root.
  RunFrameActions(c, d, code, sizeof code, root);
  Value heroObject = t->GetScriptObject();
  ASSERT_GE(heroObject.Code(), kTypeObject);
  EXPECT_EQ(ToInteger(GetMemberOfValue(c, heroObject, sys->InternName("start"))), 1);
  EXPECT_EQ(GetMemberOfValue(c, heroObject, sys->InternName("end")).Code(), kTypeUndefined);
  EXPECT_EQ(ToInteger(GetMemberOfValue(c, root->GetScriptObject(), sys->InternName("end"))), 2);
  // A target left on this stack would redirect the variable writes of whatever runs next.
  EXPECT_TRUE(c->m_targets.empty());
}

TEST_F(VexilScriptContext, PreloadedRootIsTheRootsClip) {
  Movie* m = sys->LoadMovie("script", scriptImage.data(), scriptImage.size(), 0);
  ASSERT_NE(m, nullptr);
  const MovieData* d = m->GetMovieData();  // strings 3 "g", 4 "start"
  // g = function () { return register 1; } with _root preloaded; start = g();
  const uint8_t code[] = {0x96, 3, 0, 0, 3, 0,
                          0x8E, 9, 0, 0xFF, 0xFF, 0, 0, 2, 0x40, 0, 6, 0,
                          0x96, 2, 0, 4, 1, 0x3E,
                          0x1D,
                          0x96, 3, 0, 0, 4, 0,
                          0x96, 5, 0, 7, 0, 0, 0, 0,
                          0x96, 3, 0, 0, 3, 0,
                          0x3D,
                          0x1D,
                          0};
  // The function's last header field, 6, is its body length: five bytes that push register 1 and
  // one that returns. After the definition, "start", the argument count 0 and "g" are pushed; the
  // call takes the upper two and leaves its result above "start" for SetVariable.
  RunFrameActions(c, d, code, sizeof code, root);
  Value clip = GetScriptObject(c, root);
  ASSERT_EQ(clip.Code(), kTypeMovieClip);
  // Compares object pointers, so an equal but separate object for the same clip would fail.
  EXPECT_EQ(GetMemberOfValue(c, clip, sys->InternName("start")).u.pObject, clip.u.pObject);
}

}  // namespace
