/*
 * Drives the tutorial control one frame at a time against a scripted world and checks what it
 * reports and sends. A test overwrites the world's input and target between updates, and the
 * control reads them back through its World interface. The script hooks are replaced by lambdas
 * that append each call as text to one list, so the output of a state machine can be compared in
 * order. The world pointer, the hooks, the play mode and the clock scale outlive a test, so
 * TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Clock.h"
#include "game/mission/PlayMode.h"
#include "game/mission/TutorialControl.h"
#include "game/mission/event/MissionEvent.h"

namespace {

using Events = COrv7MissionEvent;
// At namespace scope because the hook lambdas capture nothing; SetUp empties it, so a test
// compares just its own calls.
std::vector<std::string> g_calls;

// Input and target the test sets.
class TutorialWorld : public COrv7TutorialControl::World {
public:
  void GetInput(Input* pOut) const override { *pOut = input; }
  void GetTarget(Target* pOut) const override { *pOut = target; }
  int32_t GetAircraftCategory() const override { return nCategory; }
  void ReleaseDfmLock(int32_t n) override { released.push_back(n); }
  // Offset by 100 so that one list tells bit releases from lock releases: bit 3 is recorded as
  // 103.
  void SetInputReleaseBit(int32_t n) override { released.push_back(100 + n); }
  Input input;
  Target target;
  int32_t nCategory = 0;
  std::vector<int32_t> released;
};

class TutorialControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7TutorialControl::SetWorld(&world);
    g_calls.clear();
    Events::ScriptHooks hooks;
    hooks.pfnCall = [](const char* p) {
      g_calls.push_back(p);
      return true;
    };
    hooks.pfnCallInt = [](const char* p, int32_t n) {
      g_calls.push_back(std::string(p) + " " + std::to_string(n));
      return true;
    };
    Events::SetScriptHooks(hooks);
  }
  void TearDown() override {
    Events::SetScriptHooks({});
    // The world is a member of the fixture, so the control's static pointer to it is cleared
    // before it is destroyed.
    COrv7TutorialControl::SetWorld(nullptr);
    COrv7PlayMode::Setup();
    ORV::CGlobalTimer::GetInstance().ResetTimeScale();
  }
  // The scale asked of the clock for the next frame.
  static bool Requested(float fScale) {
    const ORV::CGlobalTimer& c = ORV::CGlobalTimer::GetInstance();
    return c.m_abScaled[1] && c.m_afTimeScale[1] == fScale;
  }
  TutorialWorld world;
  COrv7TutorialControl t;
  static constexpr float kDt = 1.0f / 60.0f;
};

TEST_F(TutorialControlTest, WaitInputKinds) {
  // A row sets just the input its kind looks at, and the rows expecting false are near misses.
  // Kind 1 accepts bit 15 of the second word but not bit 14; kind 4 accepts bit 8 in category 0
  // and bit 6 in category 5. Kinds 0 and 12 are done with no input at all.
  struct Case {
    int32_t nKind;
    uint32_t uFirst, uSecond, uGlobal;
    float fAxisA;
    bool bPause;
    int32_t nCategory;
    bool bDone;
  } cases[] = {
      {1, 0, 1u << 15, 0, 0, false, 0, true},  {7, 0, 1u << 15, 0, 0, false, 0, true},
      {1, 0, 1u << 14, 0, 0, false, 0, false}, {2, 0, 1u << 7, 0, 0, false, 0, true},
      {3, 0, 1u << 6, 0, 0, false, 0, true},   {4, 0, 1u << 8, 0, 0, false, 0, true},
      {4, 0, 1u << 6, 0, 0, false, 0, false},  {4, 0, 1u << 6, 0, 0, false, 5, true},
      {5, 1u << 5, 0, 0, 0, false, 0, true},   {6, 0, 1u << 17, 0, 0, false, 0, true},
      {8, 0, 0, 0, -0.5f, false, 0, true},     {8, 0, 0, 0, 0.0f, false, 0, false},
      {9, 0, 1u << 10, 0, 0, false, 0, true},  {10, 0, 0, 0, 0, true, 0, true},
      {10, 0, 0, 0, 0, false, 0, false},       {11, 0, 0, 1u << 24, 0, false, 0, true},
      {12, 0, 0, 0, 0, false, 0, true},        {0, 0, 0, 0, 0, false, 0, true},
  };
  for (const Case& k : cases) {
    // Cleared first, so that a bit left by the previous row cannot satisfy this one.
    world.input = {};
    world.input.uFirstWord = k.uFirst;
    world.input.uSecondWord = k.uSecond;
    world.input.uGlobalWord = k.uGlobal;
    world.input.afAxes[0] = k.fAxisA;
    world.input.bPause = k.bPause;
    world.nCategory = k.nCategory;
    t.nWaitInputKind = k.nKind;
    EXPECT_EQ(t.IsWaitInputDone(), k.bDone) << k.nKind;
  }
  // A done wait releases by kind; the kind goes in any case.
  for (int32_t nKind : {1, 6, 7, 2, 3, 4, 9, 5}) {
    t.nWaitInputKind = nKind;
    t.EndWaitInput(true);
    EXPECT_EQ(t.nWaitInputKind, 0);
  }
  // In call order: eight kinds leave seven entries, first three lock releases, then four bit
  // releases with 100 added.
  EXPECT_EQ(world.released, (std::vector<int32_t>{1, 2, 3, 103, 104, 105, 106}));
  t.nWaitInputKind = 1;
  t.EndWaitInput(false);
  // A wait ended with false adds no release, so the size stays at seven.
  EXPECT_EQ(world.released.size(), 7u);
}

TEST_F(TutorialControlTest, OnlyWaitedEventsAreRemembered) {
  // Signalled before anything waits for 12, so it is dropped and the wait that follows starts
  // unhappened.
  t.Signal(12);
  t.Wait(12);
  EXPECT_FALSE(t.HasHappened(12));
  t.Signal(12);
  EXPECT_TRUE(t.HasHappened(12));
  t.Wait(12);  // waiting again starts afresh
  EXPECT_FALSE(t.HasHappened(12));
  // Neither 64 nor -1 is among the numbers that are remembered, though 37 is: waiting for 64 and
  // signalling it leaves no trace.
  t.Wait(64);
  t.Signal(64);
  EXPECT_FALSE(t.HasHappened(64));
  EXPECT_FALSE(t.HasHappened(-1));
  // Bit 37 of a new human target, else 14 for a change between two targets.
  t.Wait(37);
  t.Wait(14);
  t.OnTargetChange(true, true, 7, true);
  EXPECT_TRUE(t.HasHappened(14));
  EXPECT_FALSE(t.HasHappened(37));
  // Type 7 raised 14 and left 37 alone; type 19 raises 37.
  t.OnTargetChange(true, true, 19, true);
  EXPECT_TRUE(t.HasHappened(37));
}

TEST_F(TutorialControlTest, CountersPopupsAndTimeStretch) {
  // A counter that was never started reads -1, and even a threshold of 0 does not count as
  // reached.
  EXPECT_EQ(t.GetCounter(20), -1.0f);
  EXPECT_FALSE(t.CounterReached(22, 0.0f));
  t.StartCounter(20);
  world.input.afAxes[2] = 1.0f;
  // Play type 5 is the gunner kind; without mission information the play type is 0 and nothing
  // counts.
  t.Update(kDt);
  EXPECT_EQ(t.GetCounter(20), 0.0f);
  // A delayed popup opens even after a ClosePopup(0).
  t.OpenPopup(3, 0.5f);
  t.ClosePopup(0.0f);
  EXPECT_EQ(t.nShownPopup, -1);
  // Half a second is 30 steps of 1/60. After 29 the popup must still be closed; two more steps
  // follow, so rounding in the summed steps cannot decide the result.
  for (int i = 0; i < 29; ++i) t.Update(kDt);
  EXPECT_EQ(t.nShownPopup, -1);
  t.Update(kDt);
  t.Update(kDt);
  EXPECT_EQ(t.nShownPopup, 3);
  t.ClosePopup(0.1f);
  for (int i = 0; i < 7; ++i) t.Update(kDt);
  EXPECT_EQ(t.nShownPopup, -1);
  // The stretch holds the clock's scale while its timer runs, then resets it.
  t.TimeStretch(0.5f, 0.1f);
  EXPECT_TRUE(Requested(0.5f));
  for (int i = 0; i < 2; ++i) t.Update(kDt);
  EXPECT_TRUE(Requested(0.5f));
  // The stretch is over after four updates, about 0.067 s of steps, although 0.1 was passed, while
  // two updates (0.033 s) are too few. That agrees with a duration of 0.1 x 0.5 = 0.05 s.
  for (int i = 0; i < 2; ++i) t.Update(kDt);
  EXPECT_FALSE(ORV::CGlobalTimer::GetInstance().m_abScaled[1]);
  EXPECT_EQ(t.uSwitches & COrv7TutorialControl::kTimeStretch, 0u);
  COrv7PlayMode::Set(true, true, true);
  // In this play mode a stretch is refused: its switch bit stays clear.
  t.TimeStretch(0.5f, 1.0f);
  EXPECT_EQ(t.uSwitches & COrv7TutorialControl::kTimeStretch, 0u);
}

TEST_F(TutorialControlTest, TheMachine08_3SendsItsEventsAndTwoOncePerStayInS5) {
  world.target.bPlayer = true;
  t.m_ms08_3.Enable(true);
  t.Update(kDt);
  EXPECT_EQ(t.m_ms08_3.GetState(), 1);
  world.target.bTarget = true;
  world.target.nTargetType = 19;
  world.target.fDistanceSq = 4000000.0f;
  t.Update(kDt);
  EXPECT_EQ(t.m_ms08_3.GetState(), 2);
  world.target.bDfm = world.target.bCircleReady = world.target.bCircleFirm = true;
  t.Update(kDt);
  EXPECT_EQ(t.m_ms08_3.GetState(), 5);
  // Sixty updates within one stay in state 5 still add a single "OnAsmEvent 2" to the list.
  for (int i = 0; i < 60; ++i) t.Update(kDt);
  // Out of S5 and back: a second "OnAsmEvent 2".
  world.target.bCircleFirm = false;
  // Losing bCircleFirm alone drops the machine to state 2, not to 1, because the target itself is
  // still there.
  t.Update(kDt);
  EXPECT_EQ(t.m_ms08_3.GetState(), 2);
  world.target.bCircleFirm = true;
  t.Update(kDt);
  for (int i = 0; i < 40; ++i) t.Update(kDt);
  t.OnAttackModeEvent();
  t.Update(kDt);
  EXPECT_EQ(t.m_ms08_3.GetState(), 6);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"OnAsmEvent 0", "OnAsmEvent 1", "OnAsmEvent 2", "OnAsmEvent 1",
                                               "OnAsmEvent 2", "OnAsmEvent 4"}));
  // End puts it back to its first state, disabled.
  t.m_ms08_3.Reset();
  EXPECT_EQ(t.m_ms08_3.GetState(), 0);
  EXPECT_FALSE(t.m_ms08_3.IsEnabled());
}

TEST_F(TutorialControlTest, TheMachine08_4_2WalksToItsHit) {
  world.target.bPlayer = true;
  t.m_ms08_4_2.Enable(true);
  t.Update(kDt);
  world.target.bTarget = true;
  world.target.nTargetType = 19;
  world.target.fDistanceSq = 1000.0f;
  t.Update(kDt);
  EXPECT_EQ(t.m_ms08_4_2.GetState(), 2);
  // Ten seconds are 600 steps; the two extra ones absorb the rounding of the sum.
  for (int i = 0; i < 602; ++i) t.Update(kDt);  // near for over 10 s
  EXPECT_EQ(t.m_ms08_4_2.GetState(), 4);
  // bCircleFirm stays false here: this machine reaches state 5 without it, while m_ms08_3 falls
  // back to 2 when it goes.
  world.target.bDfm = world.target.bCircleReady = true;
  t.Update(kDt);
  EXPECT_EQ(t.m_ms08_4_2.GetState(), 5);
  world.target.uDfmState = 0x20;
  t.Update(kDt);
  EXPECT_EQ(t.m_ms08_4_2.GetState(), 6);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"OnMS08AsmEvent 6", "OnMS08AsmEvent 7", "OnMS08AsmEvent 9",
                                               "OnMS08AsmEvent 10", "OnMS08AsmEvent 11"}));
}

}  // namespace
