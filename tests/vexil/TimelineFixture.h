// A player of the "timeline" test movie, with a key-input fake, a stream-owner fake and
// helpers that read the counters its action blocks keep.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexil/Interpreter.h"
#include "vexil/LoadEvent.h"
#include "vexil/PlayerState.h"
#include "vexil/Sprite.h"
#include "vexil/StreamLoader.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/RecordingRenderer.h"
#include "vexil/TestMovies.h"

namespace vexil_test {

class FakeKeys : public vexil::KeyInput {
public:
  bool KeyWentDown() override { return false; }
  bool IsKeyDown(uint16_t n) override { return n == nDown; }
  bool IsKeyToggled(uint16_t) override { return false; }
  bool KeyWentUp() override { return false; }
  int16_t GetLastCharCode() override { return 0; }
  int16_t GetLastKeyCode() override { return 0; }
  uint16_t nDown = 0;
};

// Accepts every load and remembers the requests and cancellations.
class FakeStreamOwner : public vexil::MovieStreamOwner {
public:
  void ReleaseStream(vexil::MovieStream*) override {}
  bool RequestLoad(vexil::LoadEvent* p) override {
    requests.push_back(p);
    urls.push_back(p->GetURL() ? p->GetURL() : "");
    return bAccept;
  }
  void CancelLoad(vexil::Movie*, vexil::LoadEvent* p) override { cancels.push_back(p); }
  std::vector<vexil::LoadEvent*> requests, cancels;
  std::vector<std::string> urls;
  bool bAccept = true;
};

class TimelineTest : public ::testing::Test {
protected:
  void SetUp() override {
    sys = vexil::CreateSystem(&backing);
    ASSERT_NE(sys, nullptr);
    sys->m_pRenderer = &renderer;
    sys->m_pKeyInput = &keys;
    sys->m_pStreamOwner = &owner;
    image = Build(Fixture("timeline.txt"));
    movie = sys->LoadMovie("t", image.data(), image.size(), 0);
    ASSERT_NE(movie, nullptr);
    player = sys->CreatePlayer(movie, 0);
    ASSERT_NE(player, nullptr);
    player->SetFrameBase(30.0f);  // one frame per Advance at the movie's 30 per second
    root = player->GetRootObject();
    ASSERT_NE(root, nullptr);
    // The counters the action blocks add to start at 0.
    vexil::Value o = vexil::GetScriptObject(Context(), root);
    for (const char* p : {"n", "m", "p", "q"}) {
      vexil::Value zero;
      zero.SetInteger(0);
      vexil::SetMemberOfValue(Context(), o, sys->InternName(p), zero);
    }
  }
  void TearDown() override {
    sys->m_pStreamOwner = nullptr;
    EXPECT_TRUE(vexil::DestroySystem(sys));
    EXPECT_TRUE(backing.live.empty()) << backing.live.size() << " blocks left";
  }
  vexil::InterpreterContext* Context() { return sys->m_pInterpreter; }
  // Runs what the display objects queued, as the player's step does.
  void RunQueue() {
    vexil::Player* pPrevious = Context()->MakeCurrent(player);
    player->GetActionQueue().Run();
    Context()->MakeCurrent(pPrevious);
  }
  // A counter the action blocks keep on the root clip.
  int Counter(const char* pName) {
    vexil::Value o = vexil::GetScriptObject(Context(), root);
    vexil::Value v = vexil::GetMemberOfValue(Context(), o, sys->InternName(pName));
    return v.Code() == vexil::kTypeUndefined ? -1 : vexil::ToInteger(v);
  }
  vexil::DisplayObject* Child(const char* pName) { return root->Children().FindByName(sys->InternName(pName)); }

  CountingAllocator backing;
  RecordingRenderer renderer;
  FakeKeys keys;
  FakeStreamOwner owner;
  std::vector<uint8_t> image;
  vexil::System* sys = nullptr;
  vexil::Movie* movie = nullptr;
  vexil::Player* player = nullptr;
  vexil::Sprite* root = nullptr;
};

}  // namespace vexil_test
