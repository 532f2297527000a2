/*
 * Steps a player with scripted pointer and key input and compares the events its objects log, then
 * checks rendering, restarts, standalone players and movies loaded from memory or from a stream.
 * Pointer tests place a button, set one input step, advance the player once and collect what was
 * logged. Stream tests pair a stream that can be held back or made to fail with an owner that
 * records its notices in order. An owner lives on the test's stack while the system outlives the
 * test body, so the system's pointer to it is cleared before the test ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vexil/MovieData.h"
#include "vexil/Object.h"
#include "vexil/PlayerFixture.h"
#include "vexil/StreamLoader.h"
#include "vexil/builtin/InterpreterContext.h"

using namespace vexil;
using vexil_test::Build;
using vexil_test::Fixture;
using vexil_test::PlayerTest;
using vexil_test::TestObject;

namespace {

// One scripted step of pointer input per entry.
struct PointerStep {
  float x, y;
  bool bMoved, bDown, bUp;
};

// Answers from the current step without using it up: a button flag stays set until the step is
// replaced, however often it is asked for.
class ScriptedPointer : public PointerInput {
public:
  bool PointerMoved() override { return step.bMoved; }
  bool ButtonWentDown() override { return step.bDown; }
  bool ButtonWentUp() override { return step.bUp; }
  float GetPointerX() override { return step.x; }
  float GetPointerY() override { return step.y; }
  PointerStep step{};
};

// Both flags stay as the test sets them, and the queries for single keys answer no.
class ScriptedKeys : public KeyInput {
public:
  bool KeyWentDown() override { return bDown; }
  bool IsKeyDown(uint16_t) override { return false; }
  bool IsKeyToggled(uint16_t) override { return false; }
  bool KeyWentUp() override { return bUp; }
  int16_t GetLastCharCode() override { return 0; }
  int16_t GetLastKeyCode() override { return 0; }
  bool bDown = false, bUp = false;
};

class VexilPlayer : public PlayerTest {
protected:
  // A button at (0..10, 0..10) and pointer input on the player.
  TestObject* Button(int32_t nDepth = 0) {
    // The pointer source is a fixture member, so it is still there when TearDown destroys the
    // player.
    player->m_pPointerInput = &pointer;
    TestObject* b = AddChild("b", nDepth);
    b->m_bButton = true;
    // Brings the world transform up to date before the first hit test against the rectangle.
    root->UpdateTransform();
    return b;
  }
  // Advances the player once per step. The log is cleared first, so the result covers this call
  // alone, and frame and mouse-down entries are filtered out because they would obscure the button
  // events.
  std::vector<std::string> Steps(const std::vector<PointerStep>& steps) {
    log.clear();
    for (const PointerStep& s : steps) {
      pointer.step = s;
      player->Advance();
    }
    std::vector<std::string> events;
    for (const std::string& s : log)
      if (s.find("Advance") == std::string::npos && s.find("OnMouse") == std::string::npos) events.push_back(s);
    return events;
  }
  ScriptedPointer pointer;
};

// The press lands on nothing, so the later release over the button belongs to no press: the button
// sees a roll over but neither a press nor a release.
TEST_F(VexilPlayer, PressOutsideThenReleaseOverAButtonOnlyRollsOver) {
  Button();
  EXPECT_EQ(Steps({{50, 50, true, true, false}, {5, 5, true, false, true}}), (std::vector<std::string>{"b OnRollOver"}));
  EXPECT_EQ(State().pointer.nState, PointerTracker::kOver);
}

TEST_F(VexilPlayer, PointerTrackerEvents) {
  struct Case {
    const char* pWhat;
    std::vector<PointerStep> steps;
    std::vector<std::string> events;
  } const kCases[] = {
      {"click", {{5, 5, true, false, false}, {5, 5, false, true, false}, {5, 5, false, false, true}},
       {"b OnRollOver", "b OnPress", "b OnRelease"}},
      {"roll over and out", {{5, 5, true, false, false}, {50, 5, true, false, false}}, {"b OnRollOver", "b OnRollOut"}},
      {"drag out and back",
       {{5, 5, true, false, false}, {5, 5, false, true, false}, {50, 5, true, false, false}, {5, 5, true, false, false},
        {5, 5, false, false, true}},
       {"b OnRollOver", "b OnPress", "b OnDragOut", "b OnDragOver", "b OnRelease"}},
      {"release outside",
       {{5, 5, true, false, false}, {5, 5, false, true, false}, {50, 5, true, false, false}, {50, 5, false, false, true}},
       {"b OnRollOver", "b OnPress", "b OnDragOut", "b OnReleaseOutside"}},
  };
  Button();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pWhat);
    // The cases share one button, and a click ends with the pointer still over it. Without this
    // reset the next case would begin in that state and miss its roll over.
    State().pointer.nState = PointerTracker::kIdle;
    State().pointer.pCurrent = nullptr;
    EXPECT_EQ(Steps(c.steps), c.events);
  }
}

TEST_F(VexilPlayer, RemovedCurrentButtonIsForgottenSilently) {
  // This depth puts the button in slot 0, the one cleared below.
  TestObject* b = Button(-16383);
  EXPECT_EQ(Steps({{5, 5, true, false, false}}), (std::vector<std::string>{"b OnRollOver"}));
  root->Children().RemoveSlot(0);
  // Removal marks the object but does not free it at once, so it can still be read here. The
  // tracker then drops it without sending a roll out.
  EXPECT_TRUE(b->m_bRemoved);
  EXPECT_EQ(Steps({{50, 5, true, false, false}, {50, 5, false, true, false}}), std::vector<std::string>{});
  EXPECT_EQ(State().pointer.pCurrent, nullptr);
}

// Removes the object in its parent's first slot on its second frame.
class Remover : public TestObject {
public:
  using TestObject::TestObject;
  // Acts on the second frame only, since later counts no longer equal 2. It does not call the base
  // version, so it leaves no entry in the log.
  void Advance() override {
    if (++m_nFrames == 2) ChildListOf(m_pParent)->RemoveSlot(0);
  }
  int m_nFrames = 0;
};

TEST_F(VexilPlayer, DisposedCurrentButtonIsForgotten) {
  Button(-16383);
  EXPECT_EQ(Steps({{5, 5, true, false, false}}), (std::vector<std::string>{"b OnRollOver"}));
  auto* r = NewDisplayObject<Remover>(sys, player, root, 1, &log, "r");
  // Repeats by hand what AddChild does, because that helper creates plain test objects.
  r->LinkLive();
  ASSERT_TRUE(root->Children().InsertAtDepth(r, 1));
  player->SetFrameBase(10);
  // First step: one frame. Second: three frames; the button goes on the first and is disposed
  // on the second, before the tracker looks at it again.
  EXPECT_EQ(Steps({{5, 5, false, false, false}, {5, 5, false, false, false}}), std::vector<std::string>{});
  EXPECT_EQ(State().pointer.pCurrent, nullptr);
  EXPECT_EQ(State().pointer.nState, PointerTracker::kIdle);
  EXPECT_EQ(Steps({{5, 5, false, false, false}}), std::vector<std::string>{});
}

TEST_F(VexilPlayer, FramesAdvanceTheLiveObjects) {
  AddChild("a", 0);
  player->Advance();
  EXPECT_EQ(log, (std::vector<std::string>{"a Advance"}));
  // The first call already runs a frame, which leaves the root at frame 0. The second call runs
  // none, and the third moves it to frame 1.
  EXPECT_EQ(root->GetCurrentFrame(), 0);
  player->Advance();  // rate 30: no frame
  EXPECT_EQ(log.size(), 1u);
  player->Advance();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(root->GetCurrentFrame(), 1);
}

// No pointer source is set, so key events must not depend on one. The exact log also fixes the
// order: keys before the frame's Advance.
TEST_F(VexilPlayer, KeysReachEveryLiveObjectWithoutAPointer) {
  ScriptedKeys keys;
  player->m_pKeyInput = &keys;
  AddChild("a", 0);
  keys.bDown = true;
  player->Advance();
  EXPECT_EQ(log, (std::vector<std::string>{"a OnKeyDown", "a Advance"}));
}

TEST_F(VexilPlayer, RenderDrawsTheTree) {
  AddChild("a", 0)->SetX(5);
  player->Render();
  // The 5 given to SetX has to arrive in the matrix without the test updating the transform. The
  // object itself sends one SetZ; the other comes from above it in the tree.
  const std::vector<std::string> kExpected = {"SetPlayer", "SetMovie", "SetZ 0", "SetZ 0", "SetMatrix 1 0 0 1 5 0"};
  EXPECT_EQ(renderer.calls, kExpected);
}

TEST_F(VexilPlayer, RestartRebuildsTheRoot) {
  Sprite* pOld = root;
  AddChild("a", 0);
  Value v;
  v.SetInteger(1);
  State().keyListeners.push_back(v);
  // A growth of the operand stack leaves a retired block, which the reset lets go of.
  ValueStack& stack = sys->m_pInterpreter->m_stack;
  const size_t nDepth = stack.Depth();
  // Asking for more than the capacity forces the stack to move to a larger block. The depth is
  // then put back, and the retired block remains until the restart.
  ASSERT_TRUE(stack.SetDepth(stack.Capacity() + 8));
  stack.SetDepth(nDepth);
  EXPECT_GT(stack.RetiredBlocks(), 0u);
  player->Restart();
  EXPECT_EQ(stack.RetiredBlocks(), 0u);
  EXPECT_NE(player->GetRootObject(), nullptr);
  // The tracker's hit root must follow to the new tree, or it would still refer to the one that
  // was replaced.
  EXPECT_EQ(State().pointer.pHitRoot, player->GetRootObject());
  EXPECT_TRUE(State().keyListeners.empty());
  EXPECT_EQ(State().pRemoved, nullptr);
  (void)pOld;
  // The fixture's pointer refers to the old root and is renewed before use. Child "a" was added by
  // the test and is not rebuilt.
  root = player->GetRootObject();
  EXPECT_EQ(root->Children().FindAtDepth(0), nullptr);
  sys->RestartAll();
  EXPECT_NE(player->GetRootObject(), nullptr);
}

TEST_F(VexilPlayer, PreparedMovieHasInternedStrings) {
  // Equal texts share one interned name, so comparing pointers is enough.
  EXPECT_EQ(movie->GetInternedString(1), sys->InternName("root"));
  EXPECT_EQ(movie->GetInternedString(8), nullptr);
  EXPECT_STREQ(movie->GetTitle().pText, "root");
  EXPECT_EQ(movie->GetImageCount(), 1u);
  EXPECT_EQ(movie->GetImage(1), nullptr);
  EXPECT_EQ(movie->FindSound(sys->InternName("snd")), movie->GetSound(0));
  EXPECT_EQ(root->m_pInstanceName, sys->InternName(""));
  EXPECT_EQ(root->m_nDepth, -16383);
  EXPECT_EQ(root->m_nCharacterId, 5);
}

TEST_F(VexilPlayer, StandaloneMoviesAreNamedBySerial) {
  Player* a = sys->CreateStandalonePlayerFromBytes(image.data(), image.size(), 0);
  Player* b = sys->CreateStandalonePlayerFromBytes(image.data(), image.size(), 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(a->m_pMovie->GetName(), "__nourl:00000000");
  EXPECT_STREQ(b->m_pMovie->GetName(), "__nourl:00000001");
  EXPECT_EQ(a->m_pMovie->GetUseCount(), 1);
  // A standalone movie is in use by its player but cannot be found by name.
  EXPECT_EQ(sys->FindMovie("__nourl:00000000"), nullptr);
  EXPECT_NE(a->GetRootObject(), nullptr);
  sys->AdvanceAll();  // standalone players are not listed
  EXPECT_EQ(a->State().nFramesRun, 0u);
  const size_t nLive = backing.live.size();
  EXPECT_TRUE(sys->DestroyStandalonePlayer(a));
  EXPECT_LT(backing.live.size(), nLive);
  EXPECT_TRUE(sys->DestroyStandalonePlayer(b));
  EXPECT_FALSE(sys->DestroyStandalonePlayer(nullptr));
  // With just the first 40 bytes the image is incomplete, and no player is returned.
  EXPECT_EQ(sys->CreateStandalonePlayerFromBytes(image.data(), 40, 0), nullptr);

  Player* c = sys->CreateStandalonePlayer(movie, 0);
  // The count was 2 with the fixture's player in place; the new player raises it to 3, and
  // destroying that player brings it back to 2.
  EXPECT_EQ(movie->GetUseCount(), 3);
  EXPECT_EQ(sys->AddPlayer(c), 1u);
  // Adding a player again gives the same answer as the first time.
  EXPECT_EQ(sys->AddPlayer(c), 1u);
  // Taken off the list before it is destroyed, so that the system does not step a player that is
  // gone.
  sys->RemovePlayer(c);
  EXPECT_TRUE(sys->DestroyStandalonePlayer(c));
  EXPECT_EQ(movie->GetUseCount(), 2);
}

// Serves a copy of the given bytes. While held, it reads 0 bytes without being at its end, which
// is how "nothing yet" differs from "finished".
class StreamOf : public MovieStream {
public:
  explicit StreamOf(std::vector<uint8_t> data) : m_data(std::move(data)) {}
  size_t Read(void* p, size_t n) override {
    if (bHold) return 0;
    // Clamped to what is left, so a read at the end returns 0.
    n = std::min(n, m_data.size() - m_nPos);
    std::memcpy(p, m_data.data() + m_nPos, n);
    m_nPos += n;
    return n;
  }
  bool HasError() const override { return bError; }
  bool AtEnd() const override { return m_nPos == m_data.size(); }
  bool bHold = false, bError = false;

private:
  std::vector<uint8_t> m_data;
  size_t m_nPos = 0;
};

class Owner : public MovieStreamOwner {
public:
  MovieStream* OpenStream(const char* pName) override {
    notices.push_back(std::string("open ") + pName);
    return pStream;
  }
  // Only notes the call: the stream belongs to the test, not to the owner.
  void ReleaseStream(MovieStream*) override { notices.push_back("release"); }
  void OnImagePrepared(Movie*, uint32_t n, const char* p) override { Note("image+", n, p); }
  void OnImageFreed(Movie*, uint32_t n, const char* p) override { Note("image-", n, p); }
  void OnSoundPrepared(Movie*, uint32_t n, const char* p) override { Note("sound+", n, p); }
  void OnSoundFreed(Movie*, uint32_t n, const char* p) override { Note("sound-", n, p); }
  void Note(const char* w, uint32_t n, const char* p) { notices.push_back(std::string(w) + " " + std::to_string(n) + " " + p); }
  MovieStream* pStream = nullptr;
  std::vector<std::string> notices;
};

TEST_F(VexilPlayer, AStreamAlreadyAtItsEndIsHandedBack) {
  Owner owner;
  StreamOf empty({});
  owner.pStream = &empty;
  sys->m_pStreamOwner = &owner;
  // Nothing can be read, so the load fails at once, the opened stream is given back and no movie
  // is registered under the name.
  EXPECT_EQ(sys->LoadMovieFromStream("e", 0), nullptr);
  EXPECT_EQ(owner.notices, (std::vector<std::string>{"open e", "release"}));
  EXPECT_EQ(sys->FindMovie("e"), nullptr);
  sys->m_pStreamOwner = nullptr;
}

TEST_F(VexilPlayer, StreamLoadsArePreparedWhenPolled) {
  Owner owner;
  StreamOf stream(image);
  stream.bHold = true;
  owner.pStream = &stream;
  EXPECT_EQ(sys->LoadMovieFromStream("s", 0), nullptr);  // no stream owner yet
  sys->m_pStreamOwner = &owner;
  Movie* m = sys->LoadMovieFromStream("s", 0);
  ASSERT_NE(m, nullptr);
  // A name already in use returns the existing movie, whether it is still loading or, like "1",
  // was loaded from memory.
  EXPECT_EQ(sys->LoadMovieFromStream("s", 0), m);
  EXPECT_EQ(sys->LoadMovieFromStream("1", 0), movie);
  EXPECT_FALSE(m->IsLoaded());
  // A player can be created before its movie has data. It has no root until a poll completes the
  // load.
  Player* p = sys->CreatePlayer(m, 0);
  EXPECT_EQ(p->GetRootObject(), nullptr);
  p->Advance();  // no movie data loaded: a player without a tree still steps
  EXPECT_FALSE(sys->PollLoads());
  EXPECT_FALSE(p->PollLoad());
  stream.bHold = false;
  EXPECT_TRUE(p->PollLoad());
  EXPECT_NE(p->GetRootObject(), nullptr);
  EXPECT_TRUE(sys->PollLoads());
  EXPECT_EQ(m->GetInternedString(2), sys->InternName("hero"));
  EXPECT_TRUE(sys->DestroyPlayer(p));
  // Drops the notices from loading, so that the list below holds those from unloading alone.
  owner.notices.clear();
  EXPECT_TRUE(sys->UnloadMovie("s"));
  EXPECT_EQ(owner.notices, (std::vector<std::string>{"image- 7 img", "sound- 9 snd"}));

  // A movie loaded from memory with an owner installed is announced at once.
  owner.notices.clear();
  ASSERT_NE(sys->LoadMovie("2", image.data(), image.size(), 0), nullptr);
  EXPECT_EQ(owner.notices, (std::vector<std::string>{"image+ 7 img", "sound+ 9 snd"}));

  // A failed incremental load frees the movie data.
  StreamOf bad(image);
  // Held back so that the load begins and stays pending; the error is raised afterwards and met by
  // the poll.
  bad.bHold = true;
  owner.pStream = &bad;
  Movie* f = sys->LoadMovieFromStream("f", 0);
  ASSERT_NE(f, nullptr);
  bad.bError = true;
  EXPECT_FALSE(f->PollLoad());
  EXPECT_EQ(f->GetMovieData(), nullptr);
  EXPECT_EQ(f->GetStringCount(), 0u);
  // A failed load no longer counts as pending, so polling reports that nothing is left to wait
  // for.
  EXPECT_TRUE(sys->PollLoads());
  sys->m_pStreamOwner = nullptr;
}

TEST_F(VexilPlayer, ResetDropsEverythingAndKeepsWorking) {
  // The fixture's movie, player and root pointers are stale from here on, which is why the movie
  // and player are created again below.
  sys->Reset();
  EXPECT_EQ(sys->FindMovie("1"), nullptr);
  EXPECT_EQ(sys->m_pFirstPlayer, nullptr);
  EXPECT_NE(sys->InternName("x"), nullptr);
  movie = sys->LoadMovie("1", image.data(), image.size(), 0);
  ASSERT_NE(movie, nullptr);
  player = sys->CreatePlayer(movie, 0);
  ASSERT_NE(player, nullptr);
  player->Advance();
}

}  // namespace
