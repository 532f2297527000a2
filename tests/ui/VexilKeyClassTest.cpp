// The script Key class of a UI movie over the game's key input: one key event per frame, read by
// Key.isDown and Key.getCode and sent once to each Key listener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/UiInputLevel.h"
#include "ui/VexilKeyInput.h"
#include "ui/VexilTextManager.h"
#include "vexil/NativeFrame.h"
#include "vexil/ScriptCalls.h"
#include "vexil/System.h"
#include "vexil/TestMovies.h"
#include "vexil/builtin/InterpreterContext.h"

namespace {

const char kMovie[] =
    "header\nchunk StringTable\n  u32 1\n  str \"\"\nchunk ActionTable\n  u32 0\n"
    "chunk ContentBegin\n  u32 0\nchunk MovieProperties\n  u32 0 0 0\n  u32 1\n  u32 0\n  u32 1\n  u16 0 0\n"
    "  f32 30 0 0 640 480\nchunk DefinitionCounts\n  u32 0 0 0 0 0 0 0 0\n"
    "chunk ShowFrame\n  u32 0 0\nchunk ShowFrame\n  u32 0 0\nchunk End\n";

int g_nKeyDowns = 0;
void CountKeyDown(vexil::InterpreterContext*, const vexil::Value&, const vexil::Value*, int, vexil::Value& r) {
  ++g_nKeyDowns;
  r.SetUndefined();
}

class VexilKeyClassTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved = GetUiInputLevelGlobals();
    GetUiInputLevelGlobals() = UiInputLevelGlobals{};
    COrv7VexilTextManager::GetInstance().ClearButtonMessages();
    keys.SetInputState(&state);
    sys = vexil::CreateSystem(&backing);
    ASSERT_NE(sys, nullptr);
    sys->m_pKeyInput = &keys;  // as the game's UI movie sets it
    image = vexil_test::Build(kMovie);
    movie = sys->LoadMovie("keys", image.data(), image.size(), 0);
    ASSERT_NE(movie, nullptr);
    player = sys->CreatePlayer(movie, 0);
    ASSERT_NE(player, nullptr);
    pPrevious = sys->m_pInterpreter->MakeCurrent(player);
    g_nKeyDowns = 0;
  }
  void TearDown() override {
    if (sys) {
      sys->m_pInterpreter->MakeCurrent(pPrevious);
      EXPECT_TRUE(vexil::DestroySystem(sys));
    }
    EXPECT_TRUE(backing.live.empty());
    GetUiInputLevelGlobals() = saved;
    COrv7VexilTextManager::GetInstance().ClearButtonMessages();
  }
  // What the UI movie's step does: poll the key input, then advance the player.
  void Step() {
    keys.Poll();
    player->Advance();
  }

  UiInputLevelGlobals saved;
  MenuInputState state;
  COrv7VexilKeyInput keys;
  vexil_test::CountingAllocator backing;
  std::vector<uint8_t> image;
  vexil::System* sys = nullptr;
  vexil::Movie* movie = nullptr;
  vexil::Player* player = nullptr;
  vexil::Player* pPrevious = nullptr;
};

TEST_F(VexilKeyClassTest, KeyReadsTheGamesKeyInputOneEventPerFrame) {
  ASSERT_EQ(player->m_pKeyInput, &keys);
  ASSERT_TRUE(keys.AddKey(83, nullptr, 1, 5));
  ASSERT_TRUE(keys.AddKey(88, nullptr, 1, 5));
  vexil_test::ScriptCalls s(sys);
  const vexil::Value key = s.Get(vexil::ValueFromObject(vexil::GlobalObject(s.c)), "Key");
  ASSERT_NE(key.Code(), vexil::kTypeUndefined);
  vexil::Object* pListener = vexil::NewObject(s.c);
  vexil::Value listener = vexil::ValueFromObject(pListener);
  vexil::Release(pListener);
  vexil::Value fn;
  fn.SetNative(vexil::FrameNative<CountKeyDown>);
  s.Set(listener, "onKeyDown", fn);
  s.Call(key, "addListener", {listener});

  // Both bound inputs fire: the first binding is the frame's one key event.
  state.uTrigger = 1u << 0 | 1u << 1;
  Step();
  EXPECT_TRUE(vexil::ToBoolean(s.Call(key, "isDown", {vexil_test::ScriptCalls::Int(83)})));
  EXPECT_FALSE(vexil::ToBoolean(s.Call(key, "isDown", {vexil_test::ScriptCalls::Int(88)})));
  EXPECT_EQ(vexil::ToInteger(s.Call(key, "getCode")), 83);
  EXPECT_EQ(g_nKeyDowns, 1);
  // Nothing pressed: no event, no call.
  state = MenuInputState{};
  Step();
  EXPECT_FALSE(vexil::ToBoolean(s.Call(key, "isDown", {vexil_test::ScriptCalls::Int(83)})));
  EXPECT_EQ(g_nKeyDowns, 1);
  state.uTrigger = 1u << 1;
  Step();
  EXPECT_EQ(vexil::ToInteger(s.Call(key, "getCode")), 88);
  EXPECT_EQ(g_nKeyDowns, 2);
}

}  // namespace
