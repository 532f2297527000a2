#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexil/ActionPlayer.h"
#include "vexil/MovieData.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/PlayerFixture.h"
#include "vexil/builtin/InterpreterContext.h"

using namespace vexil;
using vexil_test::PlayerTest;
using vexil_test::TestObject;

namespace {

// What the native handlers of these tests do: write their tag, and optionally queue more.
struct Script {
  std::vector<std::string> ran;
  ActionPlayer* pQueue = nullptr;
  Closure* pFollowUp = nullptr;
  Object* pLoader = nullptr;
  Sprite* pTarget = nullptr;
  DisplayObject* pFollowUpTarget = nullptr;
};
Script* g_pScript = nullptr;

void Tag(InterpreterContext* c, const Value& self, const Value*, int, Value& result) {
  Object* o = static_cast<Object*>(self.u.pObject);
  bool bFound = false;
  const Value tag = o->GetMember(c->Names().Intern("tag"), &bFound);
  g_pScript->ran.push_back(ToAtom(c, tag)->Text());
  result.SetUndefined();
}

void TagAndQueue(InterpreterContext* c, const Value& self, const Value* a, int n, Value& result) {
  Tag(c, self, a, n, result);
  if (g_pScript->pFollowUp) g_pScript->pQueue->EnqueueEventAction(g_pScript->pFollowUp, g_pScript->pFollowUpTarget, false);
  if (g_pScript->pLoader) g_pScript->pQueue->EnqueueLoadInit(g_pScript->pLoader, g_pScript->pTarget);
  g_pScript->pFollowUp = nullptr;
  g_pScript->pLoader = nullptr;
}

void LoadInitTag(InterpreterContext*, const Value&, const Value*, int, Value& result) {
  g_pScript->ran.push_back("onLoadInit");
  result.SetUndefined();
}

void CountBlock(InterpreterContext* c, const MovieData*, const uint8_t* pCode, uint32_t nLength, DisplayObject* pTarget) {
  auto* pRuns = static_cast<std::vector<std::pair<const uint8_t*, DisplayObject*>>*>(c->m_pRunBlockUser);
  (void)nLength;
  pRuns->push_back({pCode, pTarget});
}

class VexilActionQueue : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    g_pScript = &script;
    script.pQueue = &player->GetActionQueue();
    sys->m_pInterpreter->m_pfnRunBlock = &CountBlock;
    sys->m_pInterpreter->m_pRunBlockUser = &runs;
  }
  void TearDown() override {
    for (Base* p : held) Release(p);
    g_pScript = nullptr;
    PlayerTest::TearDown();
  }
  // A handler closure whose this-object carries the tag.
  Closure* Handler(const char* pTag, NativeCallback pfn = FrameNative<Tag>) {
    Object* o = NewObject(sys->m_pInterpreter);
    Value tag;
    tag.SetName(sys->InternName(pTag));
    DefineOwnMember("tag", o, tag);
    Value fn;
    fn.SetNative(pfn);
    Value self = ValueFromObject(o);
    Release(o);
    Closure* c = MakeClosure(sys->m_pInterpreter, fn, self);
    held.push_back(c);
    return c;
  }

  Script script;
  std::vector<Base*> held;
  std::vector<std::pair<const uint8_t*, DisplayObject*>> runs;
};

TEST_F(VexilActionQueue, ActionsQueuedWhileRunningRunInTheSameRun) {
  ActionPlayer& q = player->GetActionQueue();
  TestObject* t = AddChild("t", 0);
  script.pFollowUp = Handler("third");
  script.pFollowUpTarget = t;
  q.EnqueueEventAction(Handler("first", FrameNative<TagAndQueue>), t, false);
  q.EnqueueEventAction(Handler("second"), t, false);
  q.Run();
  EXPECT_EQ(script.ran, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_TRUE(q.IsEmpty());
}

TEST_F(VexilActionQueue, LoadInitWaitsForTheNextRun) {
  ActionPlayer& q = player->GetActionQueue();
  Object* pLoader = NewObject(sys->m_pInterpreter);
  held.push_back(pLoader);
  Value fn;
  fn.SetNative(FrameNative<LoadInitTag>);
  DefineOwnMember("onLoadInit", pLoader, fn);
  script.pLoader = pLoader;
  script.pTarget = root;
  q.EnqueueEventAction(Handler("queues", FrameNative<TagAndQueue>), root, false);
  q.Run();
  EXPECT_EQ(script.ran, (std::vector<std::string>{"queues"}));
  // The next run: actions queued before it come first, then the deferred one.
  q.EnqueueEventAction(Handler("normal"), root, false);
  q.Run();
  EXPECT_EQ(script.ran, (std::vector<std::string>{"queues", "normal", "onLoadInit"}));
}

TEST_F(VexilActionQueue, RemovedTargetsRunOnlyFlaggedActions) {
  ActionPlayer& q = player->GetActionQueue();
  TestObject* button = AddChild("button", 0);
  button->Remove();
  q.EnqueueEventAction(Handler("unload"), button, true);
  q.EnqueueEventAction(Handler("press"), button, false);
  q.EnqueueMovieAction(GetMovieData(), 1, button, false);
  q.Run();
  EXPECT_EQ(script.ran, (std::vector<std::string>{"unload"}));
  EXPECT_TRUE(runs.empty());
}

TEST_F(VexilActionQueue, UnloadHandlersRunOnTheRemovedRoot) {
  // A closure with its own tagged this-value stands in for a handler set by script.
  Closure* c = Handler("root unloaded");
  Retain(c);
  root->m_apHandlers[1] = c;
  EXPECT_TRUE(sys->DestroyPlayer(player));
  player = nullptr;
  EXPECT_EQ(script.ran, (std::vector<std::string>{"root unloaded"}));
}

TEST_F(VexilActionQueue, RunOnceBlocksRunOncePerPlayer) {
  ActionPlayer& q = player->GetActionQueue();
  const MovieData* d = GetMovieData();
  const void* pKey = d->pActions[1].pCode;
  q.RunOnce(root, d, 1, pKey);
  q.RunOnce(root, d, 1, pKey);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].first, d->pActions[1].pCode);
  EXPECT_EQ(runs[0].second, root);
  // Another player of the same movie runs it once too.
  Player* other = sys->CreatePlayer(movie, 0);
  other->GetActionQueue().RunOnce(other->GetRootObject(), d, 1, pKey);
  other->GetActionQueue().RunOnce(other->GetRootObject(), d, 1, pKey);
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_TRUE(sys->DestroyPlayer(other));
}

TEST_F(VexilActionQueue, ButtonScriptsRunOnTheParentSprite) {
  TestObject* button = AddChild("button", 0);
  button->m_nType = kDisplayButton;
  ActionPlayer& q = player->GetActionQueue();
  q.EnqueueMovieAction(GetMovieData(), 1, button, false);
  q.EnqueueMovieAction(GetMovieData(), 1, root, false);
  q.EnqueueMovieAction(GetMovieData(), 99, root, false);  // outside the action table
  q.Run();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].second, root);
  EXPECT_EQ(runs[1].second, root);
  q.RunMovieActionNow(button, GetMovieData(), 0);
  EXPECT_EQ(runs.size(), 3u);
}

}  // namespace
