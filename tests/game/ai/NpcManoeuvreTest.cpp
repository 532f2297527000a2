// The AI pilot's manoeuvre command states and action sub-states, stepped frame by frame against a
// scripted attitude of the flight engine; the requests are read from the engine before it would
// consume them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "NpcAiImage.h"
#include "core/math/Random.h"
#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/core/NpcAiData.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/ObjDfmNpc.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/mission/MissionDfmEvent.h"
#include "game/mission/MissionFlag.h"
#include "fakes/MissionFlagTable.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/flight/ObjDfmPlayer.h"

using namespace ORV;

namespace {

// The test durations are multiples of this step: 0.25 s is 15 frames and 0.5 s is 30. Elapsed time
// is a sum of rounded floats, so the tables test a frame before and a frame after such a limit
// instead of the exact one.
constexpr float kNpcManoeuvreDt = 1.0f / 60.0f;
constexpr float kNpcManoeuvreDeg = 0.017453292f;

// Counts the command ends it is told of; flies nothing itself.
class EndCounter : public IOrv7AircraftNpcSubState {
public:
  // The two overrides are all it has: it neither starts a next command nor leaves, so an ended
  // command stays current until a test takes the sub-state off.
  void GetName(char* pBuffer) const override { CopyName(pBuffer, "EndCounter"); }
  void OnChildEnd() override { ++nEnds; }
  int32_t nEnds = 0;
};

// Records the special manoeuvres announced.
class SpecialEvents : public COrv7MissionDfmEvent {
public:
  void NotifyNpcSpecialManoeuvre(COrv7ObjBase*, int32_t nKind) override { kinds.push_back(nKind); }
  std::vector<int32_t> kinds;
};

// The rows of an attitude: bank (right wing up positive) then pitch (nose down positive).
zylib::Matrix34 Attitude(float fBank, float fPitch) {
  // Bank b and pitch p give right.y = sin b cos p and fwd.y = -sin p. A bank of 90 degrees at zero
  // pitch gives right = (0, 1, 0) and up = (-1, 0, 0): right wing straight up, canopy to the left.
  // A pitch of 0.5 gives fwd.y = -0.48, a lowered nose.
  const float cb = std::cos(fBank), sb = std::sin(fBank), cp = std::cos(fPitch), sp = std::sin(fPitch);
  zylib::Matrix34 m = {};
  // Pitch about the right axis, then bank about the nose.
  const zylib::Vector4 right = {cb, sb * cp, sb * sp, 0.0f};
  const zylib::Vector4 up = {-sb, cb * cp, cb * sp, 0.0f};
  const zylib::Vector4 fwd = {0.0f, -sp, cp, 0.0f};
  m.row[0] = right;
  m.row[1] = up;
  m.row[2] = fwd;
  return m;
}

// One aircraft without a player, 2000 up, whose states are called by hand. The flight engine
// itself is not stepped, so an attitude stays as set and each request a state writes can be read
// straight after its update.
class ManoeuvreTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallFlightObjClasses();
    COrv7PlayMode::Set(true, true, false);
    SetCurrentObjManager(manager.get());
    npc = std::make_unique<COrv7ObjAircraftNpc2>();
    npc->Setup();
    npc->Reset();
    npc->SetNextPosition({0.0f, 2000.0f, 0.0f, 1.0f});
    npc->UpdateTransform(true);
    counter.Attach(npc.get());
  }
  // The aircraft goes first, while the object manager is still current; the manager is cleared and
  // withdrawn after that. Play mode and the event instance are process-wide and changed by the
  // special-manoeuvre test, so both are put back here for the next test.
  void TearDown() override {
    npc.reset();
    manager->Clear(false);
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Set(true, true, false);
    COrv7MissionDfmEvent::SetInstance(nullptr);
  }
  COrv7FlightEngineNpc& Engine() { return *npc->m_pFlightEngine; }
  void SetAttitude(float fBank, float fPitch) { Engine().m_pose.m_mtxRotation = Attitude(fBank, fPitch); }
  // Clears what the engine would consume in its own step.
  void ClearRequests() {
    // The turn angles, the speed cap's value and the yaw bias are left alone. A turn angle or cap
    // seen after a frame may therefore be an older one: look at the gain or m_speedCapOn to tell
    // whether it was asked for now, and zero m_fYawBias by hand before measuring it.
    COrv7FlightEngineNpc& e = Engine();
    e.m_pitchInput = e.m_rollInput = e.m_yawInput = 0.0f;
    e.m_pitchTurnGain = e.m_rollTurnGain = e.m_yawTurnGain = 0.0f;
    e.m_throttleInput = e.m_brakeInput = 0.0f;
    e.m_speedCapOn = 0.0f;
  }
  // Makes the record current under the counting sub-state and starts its command state.
  IOrv7AircraftNpcCommandState* Start(const SNpcCommand& c) {
    // The pilot keeps the address of the record, not a copy, so the record has to outlive the run
    // and can be edited between two starts. It is put in place before the command state is
    // entered, and the counter goes in as sub-state first so that it is there to hear the end.
    npc->m_pCommand = &c;
    npc->ChangeSubState(&counter);
    IOrv7AircraftNpcCommandState* p = npc->GetCommandStateForKind(c.uKind);
    npc->ChangeCommandState(p);
    return p;
  }
  // One frame of the running command state: elapsed time, then its update.
  void Frame() {
    // Time is added before the update, so the n-th update sees n/60 s. That is why a duration of
    // two frames can already be out in the second update.
    ClearRequests();
    npc->m_fFrameStep = kNpcManoeuvreDt;
    if (IOrv7AircraftNpcCommandState* p = npc->GetCommandState()) {
      p->AddElapsed(kNpcManoeuvreDt);
      p->Update();
    }
  }

  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<COrv7ObjAircraftNpc2> npc;
  EndCounter counter;
};

// A pitch gain of 0.8 and a roll gain of 0.6 differ on purpose: the value found in the engine
// shows which of the two a state passed on. Speed 600 turns into a cap of 600 x 0.2777778, about
// 166.7.
SNpcCommand Record(uint8_t uKind, float fDuration) {
  SNpcCommand c;
  c.uKind = uKind;
  c.fDuration = fDuration;
  c.fSpeed = 600.0f;
  c.fPitchGain = 0.8f;
  c.fRollGain = 0.6f;
  return c;
}

// ---- command states

TEST_F(ManoeuvreTest, KindsMapToTheirStatesAndEveryCommandStateNamesItself) {
  const char* const names[16] = {"Straight", "Level", "Turn",    "Break",   "Barrel",  "Roll",    "Yaw",     "Pitch",
                                 "Slalom",   "Special", "Special", "Special", "Special", "Special", "Special", "Special"};
  char buffer[kNpcStateNameSize];
  // Kinds 9 to 15 share the name Special; what tells them apart is the m_nKind checked in the
  // special-manoeuvre test. Out-of-range kinds give null, including 255, the largest value the
  // record's uint8_t can hold.
  for (int32_t k = 0; k < 16; ++k) {
    IOrv7AircraftNpcCommandState* p = npc->GetCommandStateForKind(k);
    ASSERT_NE(p, nullptr) << k;
    p->GetName(buffer);
    EXPECT_EQ(std::string(buffer), names[k]) << k;
  }
  EXPECT_EQ(npc->GetCommandStateForKind(16), nullptr);
  EXPECT_EQ(npc->GetCommandStateForKind(255), nullptr);
  EXPECT_EQ(npc->GetCommandStateForKind(-1), nullptr);
}

// How many frames until the first end, and how many ends by then, for each row.
TEST_F(ManoeuvreTest, CommandsEndOnTheirGoalOrTheirDurationAndOnlyOnceAFrame) {
  struct Case {
    const char* name;
    uint8_t uKind;
    float fDuration, fBank, fPitch, fTargetBank, fTargetPitch, fRollGain;
    int32_t nFrames;  // frames run
    int32_t nEnds;    // ends counted after them
  };
  // The goal rows sit half a degree off target and must end in the first frame despite a duration
  // of 5 s. The duration rows come in pairs around the limit: 29 and 31 frames around 30, 14 and
  // 16 around 15. The slalom needs both target and duration: off target it still runs after 120
  // frames, 2 s into a 0.1 s command.
  const Case cases[] = {
      {"roll already within a degree", 5, 5.0f, 0.5f, 0.0f, 0.5f + 0.5f * kNpcManoeuvreDeg, 0.0f, 0.6f, 1, 1},
      {"roll off target waits for the duration", 5, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.6f, 29, 0},
      {"roll off target ends at the duration", 5, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.6f, 31, 1},
      {"pitch within a degree", 7, 5.0f, 0.0f, 0.3f, 0.0f, 0.3f - 0.5f * kNpcManoeuvreDeg, 0.6f, 1, 1},
      {"straight runs its duration", 0, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 14, 0},
      {"straight ends after it", 0, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 16, 1},
      {"level, wings and nose level: two phases then the end", 1, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 2, 1},
      {"turn at its bank and pitch, duration out in the same frame", 2, 2.0f * kNpcManoeuvreDt, 0.4f, 0.2f, 0.4f, 0.2f, 0.6f, 2, 1},
      {"slalom off target never ends", 8, 0.1f, 0.0f, 0.0f, 0.6f, 0.0f, 0.6f, 120, 0},
      {"slalom on target ends after its duration", 8, 0.1f, 0.6f, 0.0f, 0.6f, 0.0f, 0.6f, 7, 1},
  };
  for (const Case& k : cases) {
    counter.nEnds = 0;
    SNpcCommand c = Record(k.uKind, k.fDuration);
    c.fBank = k.fTargetBank;
    c.fPitch = k.fTargetPitch;
    c.fRollGain = k.fRollGain;
    SetAttitude(k.fBank, k.fPitch);
    Start(c);
    // The loop stops at the first end, so nFrames is an upper bound where an end is expected and
    // an exact run where none is. Comparing the count with 1 then also catches a command that
    // reports its end twice in one update.
    for (int32_t i = 0; i < k.nFrames && counter.nEnds == 0; ++i) Frame();
    EXPECT_EQ(counter.nEnds, k.nEnds) << k.name;
    // The next row asks for the same counter again, so it is taken off first and entered afresh.
    npc->ChangeSubState(nullptr, true);
  }
}

TEST_F(ManoeuvreTest, ATurnWithoutRollGainSkipsTheRollAndPullsTowardItsPitchNext) {
  SNpcCommand c = Record(2, 10.0f);
  // A zero roll gain makes the bank of 1.0 irrelevant: the first update moves to phase 1 and asks
  // for nothing at all, and the pull comes one frame later.
  c.fRollGain = 0.0f;
  c.fBank = 1.0f;
  c.fPitch = -0.5f;
  SetAttitude(0.0f, 0.0f);
  IOrv7AircraftNpcCommandState* p = Start(c);
  Frame();
  EXPECT_EQ(p->GetPhase(), 1);
  EXPECT_EQ(Engine().m_rollInput, 0.0f);
  EXPECT_EQ(Engine().m_rollTurnGain, 0.0f);
  EXPECT_EQ(Engine().m_pitchInput, 0.0f);
  Frame();
  EXPECT_FLOAT_EQ(Engine().m_pitchTurnGain, 0.8f);
  // The angle is target minus attitude, -0.5 - 0, a raised nose. The direction lies in this angle
  // alone; the input beside it is the plain gain and stays positive.
  EXPECT_FLOAT_EQ(Engine().m_pitchTurnAngle, -0.5f);
  EXPECT_FLOAT_EQ(Engine().m_pitchInput, 0.8f);
  EXPECT_EQ(counter.nEnds, 0);
  // With roll gain the first phase rolls toward the bank first.
  npc->ChangeSubState(nullptr, true);
  // The running record is changed in place and started again. Now the phase stays 0 while the bank
  // is 1.0 short of its target.
  c.fRollGain = 0.6f;
  p = Start(c);
  Frame();
  EXPECT_EQ(p->GetPhase(), 0);
  EXPECT_FLOAT_EQ(Engine().m_rollInput, 0.6f);
  EXPECT_FLOAT_EQ(Engine().m_rollTurnAngle, 1.0f);
}

TEST_F(ManoeuvreTest, AYawEndsOnItsAmountButANegativeInputOnlyAtTheDuration) {
  struct Case {
    float fInput;
    int32_t nEndFrame;  // frame of the end, 1-based
  };
  // The engine's yaw accumulator follows the input at 1 rad/s; the amount is 0.1 rad and the
  // duration one second.
  const Case cases[] = {{1.0f, 7}, {-1.0f, 61}};
  for (const Case& k : cases) {
    counter.nEnds = 0;
    SNpcCommand c = Record(6, 1.0f);
    c.fYawInput = k.fInput;
    c.fYawAmount = 0.1f;
    // This is far beyond the amount of 0.1, so if it survived the start the yaw would end in its
    // first frame.
    Engine().m_fYawAngle = 5.0f;  // cleared by Enter
    Start(c);
    EXPECT_EQ(Engine().m_fYawAngle, 0.0f);
    int32_t nFrame = 0;
    while (counter.nEnds == 0 && nFrame < 200) {
      Frame();
      ++nFrame;
      EXPECT_FLOAT_EQ(Engine().m_yawInput, k.fInput);
      // The test plays the engine's part here, after the frame, so the state sees each frame's yaw
      // one update later. Adding it before the update would move the expected end frame.
      Engine().m_fYawAngle += Engine().m_yawInput * kNpcManoeuvreDt;
    }
    EXPECT_EQ(nFrame, k.nEndFrame) << k.fInput;
    npc->ChangeSubState(nullptr, true);
  }
}

TEST_F(ManoeuvreTest, ASlalomBiasesTheYawByTheNormalisedBankAndHoldsTheCommandSpeed) {
  SNpcCommand c = Record(8, 10.0f);
  c.fBank = -0.5f;
  c.fYawInput = -2.0f;
  SetAttitude(0.25f, 0.0f);
  // The state adds to the bias and ClearRequests leaves it alone, so it has to start from zero for
  // the result to be the amount of one update. The whole -1.0 arrives in a single frame, not
  // scaled by the frame step.
  Engine().m_fYawBias = 0.0f;
  // Slower than the cap of about 166.7, so the state has to open the throttle.
  Engine().m_speed = 100.0f;
  Start(c);
  Frame();
  // s = -0.25 / 0.5; the bias adds |yawInput| * s.
  EXPECT_NEAR(Engine().m_fYawBias, -1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(Engine().m_speedCap, 600.0f * 0.2777778f);
  EXPECT_GT(Engine().m_throttleInput, 0.0f);
  // Target bank minus present bank: -0.5 - 0.25 = -0.75.
  EXPECT_NEAR(Engine().m_rollTurnAngle, -0.75f, 1e-5f);
  EXPECT_FLOAT_EQ(Engine().m_rollInput, 0.6f);
}

TEST_F(ManoeuvreTest, ABreakWithoutAPlayerEndsAtOnce) {
  // The duration of 10 s cannot be what ends this after one frame; the break has no player to turn
  // against.
  SNpcCommand c = Record(3, 10.0f);
  c.fPitch = 1.0f;
  Start(c);
  Frame();
  EXPECT_EQ(counter.nEnds, 1);
}

TEST_F(ManoeuvreTest, SpecialKindsMapAndAnOnlineSpecialReachesThePlaybackInItsSecondUpdate) {
  SpecialEvents events;
  COrv7MissionDfmEvent::SetInstance(&events);
  // Kinds 9 to 12 become 10 to 13, then the numbering jumps: 13 to 15 become 23 to 25. No frame is
  // run in this loop, so the seven announcements and the start delay, taken from the record's
  // duration, come from entering the state.
  const int32_t mapped[7] = {10, 11, 12, 13, 23, 24, 25};
  for (uint8_t k = 9; k <= 15; ++k) {
    SNpcCommand c = Record(k, 3.0f);
    auto* p = static_cast<COrv7AircraftNpcStateCommandSpecial*>(Start(c));
    EXPECT_EQ(p->m_nKind, mapped[k - 9]) << int(k);
    EXPECT_FLOAT_EQ(p->m_fStartDelay, 3.0f);
    npc->ChangeSubState(nullptr, true);
  }
  EXPECT_EQ(events.kinds, std::vector<int32_t>(mapped, mapped + 7));

  // Online with a player present: phase 0 gives way at once, the second update starts the playback.
  COrv7ObjPlayerPlane player;
  manager->SetPlayer(&player);
  ASSERT_EQ(manager->GetPlayerObj(), &player);
  COrv7PlayMode::Set(false, true, true);
  // The half second would be the start delay, yet the phase already changes in the first update:
  // online the delay is not waited for.
  SNpcCommand c = Record(13, 0.5f);
  IOrv7AircraftNpcCommandState* p = Start(c);
  Frame();
  EXPECT_EQ(p->GetPhase(), 1);
  Frame();
  EXPECT_EQ(p->GetPhase(), 2);
  Frame();  // no playback runs: the command ends
  EXPECT_EQ(counter.nEnds, 1);

  // Offline: a player without state bit 1 keeps it waiting; with it and the DFM part's status
  // bit 0 the start delay (the record's duration) runs out first; without that bit it goes at once.
  COrv7PlayMode::Set(false, true, false);
  struct Case {
    uint32_t uState, uStatus;
    int32_t nFrames, nPhase;
  };
  // With both bits set the delay of 0.5 s is 30 frames. At 29 the phase is still 0. At 31 it is
  // already 2, which takes one update to leave phase 0 and another to leave phase 1, so the delay
  // must be over on frame 30.
  const Case cases[] = {{0u, 0u, 120, 0}, {0x2u, 0x1u, 29, 0}, {0x2u, 0x1u, 31, 2}, {0x2u, 0x0u, 1, 1}};
  for (const Case& k : cases) {
    npc->ChangeSubState(nullptr, true);
    counter.nEnds = 0;
    player.m_uState = k.uState;
    player.GetDfmPlayer()->m_uFlags = k.uStatus;
    p = Start(c);
    for (int32_t i = 0; i < k.nFrames; ++i) Frame();
    EXPECT_EQ(p->GetPhase(), k.nPhase) << k.uState << " " << k.nFrames;
  }
  // The special state is taken off while the player still exists, then the manager lets go of the
  // player, which is a local of this test and dies before the manager does.
  npc->ChangeSubState(nullptr, true);
  manager->SetPlayer(nullptr);
}


// ---- action sub-states

int32_t g_nDraw = 0;
int32_t ScriptedDraw() { return g_nDraw; }

// A main state that counts the ends of its sub-state.
class MainCounter : public IOrv7AircraftNpcState {
public:
  void GetName(char* pBuffer) const override { CopyName(pBuffer, "MainCounter"); }
  void OnChildEnd() override { ++nEnds; }
  int32_t nEnds = 0;
};

// Adds the two levels above a command: a counting main state, and the real action sub-state fed
// from a pattern table built in memory with scripted random draws.
class ActionTest : public ManoeuvreTest {
protected:
  void SetUp() override {
    ManoeuvreTest::SetUp();
    COrv7AircraftNpcStateActCommand::SetDrawSource(&ScriptedDraw);
    main.Attach(npc.get());
    npc->ChangeState(&main);
  }
  void TearDown() override {
    // The state levels are emptied first, then the draw source and the table pointer are taken
    // back, and only then does the base class destroy the aircraft.
    npc->ChangeState(nullptr);
    COrv7AircraftNpcStateActCommand::SetDrawSource(nullptr);
    npc->m_pPatterns = nullptr;
    ManoeuvreTest::TearDown();
  }
  void Bind(const test::NpcAiImage& image) {
    // The table is bound to these bytes in place, so they are copied into the fixture, where they
    // outlive the image built in the test. A failed ASSERT here leaves Bind only, with the pilot's
    // pattern pointer still unset, and the test itself goes on.
    m_bytes = image.m_bytes;
    ASSERT_TRUE(table.Bind(m_bytes.data(), m_bytes.size(), 0));
    npc->m_pPatterns = &table;
  }
  // One frame of the pilot's state levels: all advance, the deepest updates.
  void Step() {
    ClearRequests();
    npc->m_fFrameStep = kNpcManoeuvreDt;
    // Both levels age even when just the command state is updated, so a sub-state's clock runs
    // through its commands. The main state is neither aged nor updated here; MainCounter has
    // nothing to step.
    if (npc->GetSubState()) npc->GetSubState()->AddElapsed(kNpcManoeuvreDt);
    if (npc->GetCommandState()) npc->GetCommandState()->AddElapsed(kNpcManoeuvreDt);
    if (npc->GetCommandState()) npc->GetCommandState()->Update();
    else if (npc->GetSubState()) npc->GetSubState()->Update();
  }

  MainCounter main;
  NpcActionPatternTable table;
  std::vector<uint8_t> m_bytes;
};

TEST_F(ActionTest, ThePatternPickWalksTheRunningSumOfTheWeights) {
  test::NpcAiImage m;
  m.Slot(0, m.Tuning(std::vector<float>(27, 0.0f)));
  const uint32_t c0 = m.Command(1.0f, 0), c1 = m.Command(1.0f, 5), c2 = m.Command(1.0f, 7);
  const uint32_t s0 = m.Sequence({c0}), s1 = m.Sequence({c1}), s2 = m.Sequence({c2});
  m.Slot(3, m.Set({{m.Header(30), s0}, {m.Header(30), s1}, {m.Header(40), s2}}));
  m.Slot(4, m.Set({{m.Header(10), s1}, {m.Header(10), s2}}));
  Bind(m);
  struct Case {
    int32_t nCode, nDraw, nChoice;
    uint8_t uKind;
  };
  // Code 3 has running sums 30, 60 and 100. Draw 29 is below 30 and picks the first, 30 is not and
  // picks the second, 99 the third, and 129 counts as 29. Code 4 adds up to just 20, so a draw of
  // 50 lies past every sum and falls back to the first pattern.
  const Case cases[] = {{3, 29, 0, 0}, {3, 30, 1, 5}, {3, 99, 2, 7}, {3, 129, 0, 0}, {4, 50, 0, 5}};
  auto& act = npc->m_stateActCommand;
  for (const Case& k : cases) {
    npc->m_nEvasionCode = k.nCode;
    g_nDraw = k.nDraw;
    // From the second row on this sub-state is already current; the second argument makes it enter
    // again, and without that the old choice would stand.
    npc->ChangeSubState(&act, true);
    EXPECT_EQ(act.m_nChoice, k.nChoice) << k.nDraw;
    ASSERT_NE(npc->m_pCommand, nullptr);
    EXPECT_EQ(npc->m_pCommand->uKind, k.uKind) << k.nDraw;
    EXPECT_NE(npc->m_uBehaviour & COrv7ObjAircraftNpc2::kBehaveCommand, 0u);
  }
  // A code without a set leaves the sub-state idle.
  npc->ChangeSubState(nullptr, true);
  npc->m_nEvasionCode = 7;
  npc->ChangeSubState(&act);
  EXPECT_EQ(act.m_pPatternSet, nullptr);
  EXPECT_EQ(npc->m_pCommand, nullptr);
  // Half a second of steps shows that the idle sub-state neither starts a command nor ends by
  // itself. Leaving it puts the choice back to -1.
  for (int32_t i = 0; i < 30; ++i) Step();
  EXPECT_EQ(npc->GetSubState(), &act);
  EXPECT_EQ(npc->GetCommandState(), nullptr);
  npc->ChangeSubState(nullptr);
  EXPECT_EQ(act.m_nChoice, -1);
}

TEST_F(ActionTest, StartDelaysComeFromTheTuningRowWithTheBonusAndDogfightPatternsStartTheFirstAtOnce) {
  test::NpcAiImage m;
  std::vector<float> tuning(27, 0.0f);
  // Each entry holds 100 plus its own index, so a start delay names the entry it was read from.
  // The codes are not the index throughout: code 1 reads entry 0 and code 5 entry 5, but code 12
  // reads entry 14 and code 16 entry 22.
  for (int32_t i = 0; i < 25; ++i) tuning[static_cast<size_t>(i)] = 100.0f + static_cast<float>(i);
  tuning[25] = 2.0f;  // pursuit threshold
  tuning[26] = 7.0f;  // bonus
  m.Slot(0, m.Tuning(tuning));
  const uint32_t s = m.Sequence({m.Command(1.0f, 0)});
  for (int32_t k : {1, 5, 12, 16}) m.Slot(k, m.Set({{m.Header(100), s}}));
  Bind(m);
  struct Case {
    int32_t nCode;
    float fPursuit, fDelay;
  };
  // The bonus needs a pursuit value strictly above the threshold of 2.0: at 2.0 code 5 keeps 105,
  // at 2.5 it waits 105 + 7 = 112.
  const Case cases[] = {{1, 0.0f, 100.0f}, {5, 0.0f, 105.0f}, {12, 0.0f, 114.0f},
                        {16, 0.0f, 122.0f}, {5, 2.0f, 105.0f}, {5, 2.5f, 112.0f}};
  auto& act = npc->m_stateActCommand;
  ASSERT_NE(npc->m_pDfm, nullptr);
  for (const Case& k : cases) {
    npc->m_nEvasionCode = k.nCode;
    npc->m_pDfm->m_vSpare[1] = k.fPursuit;
    npc->ChangeSubState(&act, true);
    EXPECT_FLOAT_EQ(act.m_fStartDelay, k.fDelay) << k.nCode << " " << k.fPursuit;
  }
  // Dogfight patterns: the first pattern after the counter was cleared starts without delay.
  npc->m_pDfm->m_vSpare[1] = 0.0f;
  npc->m_pDfm->m_uFlags |= COrv7ObjAircraftNpc2::kDfmPatterns;
  // Zero marks the first pattern of a dogfight. Entering once gives a delay of 0 and counts to 1;
  // entering again finds a nonzero counter and reads the table's 105.
  npc->m_nEvasionCounter = 0;
  npc->m_nEvasionCode = 5;
  npc->ChangeSubState(&act, true);
  EXPECT_EQ(act.m_fStartDelay, 0.0f);
  EXPECT_EQ(npc->m_nEvasionCounter, 1);
  npc->ChangeSubState(&act, true);
  EXPECT_FLOAT_EQ(act.m_fStartDelay, 105.0f);
  EXPECT_EQ(npc->m_nEvasionCounter, 2);
  // From the value after a reset the counter stops at its limit.
  npc->m_nEvasionCounter = COrv7ObjAircraftNpc2::kEvasionCounterStart;
  for (int32_t i = 0; i < 3; ++i) npc->ChangeSubState(&act, true);
  EXPECT_EQ(npc->m_nEvasionCounter, INT32_MAX);
  EXPECT_FLOAT_EQ(act.m_fStartDelay, 105.0f);
  npc->m_pDfm->m_uFlags &= ~COrv7ObjAircraftNpc2::kDfmPatterns;
}

TEST_F(ActionTest, AThreeRecordSequenceEndsAfterItsThirdCommandAndClearsTheEvasionCode) {
  test::NpcAiImage m;
  std::vector<float> tuning(27, 0.0f);
  tuning[3] = 0.05f;  // code 3 waits three frames
  m.Slot(0, m.Tuning(tuning));
  const uint32_t a = m.Command(0.1f, 0), b = m.Command(0.1f, 6), c = m.Command(0.1f, 4);
  m.Slot(3, m.Set({{m.Header(100), m.Sequence({a, b, c})}}));
  Bind(m);
  SetAttitude(0.0f, 0.0f);
  npc->m_nEvasionCode = 3;
  npc->ChangeSubState(&npc->m_stateActCommand);
  std::vector<std::string> flown;
  char buffer[kNpcStateNameSize];
  int32_t nFrames = 0;
  // The loop runs until the sub-state has taken itself off. Names are read after the step and
  // repeats are folded, so the list holds one entry for each stretch of the same command.
  for (; nFrames < 200 && npc->GetSubState(); ++nFrames) {
    Step();
    if (npc->GetCommandState()) {
      npc->GetCommandState()->GetName(buffer);
      if (flown.empty() || flown.back() != buffer) flown.push_back(buffer);
    }
  }
  EXPECT_EQ(flown, (std::vector<std::string>{"Straight", "Yaw", "Barrel"}));
  EXPECT_EQ(npc->GetSubState(), nullptr);
  EXPECT_EQ(npc->GetCommandState(), nullptr);
  EXPECT_EQ(npc->m_nEvasionCode, 0);
  EXPECT_EQ(npc->m_pCommand, nullptr);
  EXPECT_EQ(main.nEnds, 1);
  // The start delay, then six frames a command (each one starts in the frame its last one ended).
  EXPECT_GE(nFrames, 2 + 3 * 6);
  EXPECT_LE(nFrames, 4 + 3 * 6);
}

TEST_F(ActionTest, AFlagCommandListRunsToItsEndAndAnEmptyEntryStartsNothing) {
  test::NpcAiImage m;
  m.Slot(0, m.Tuning(std::vector<float>(27, 0.0f)));
  const uint32_t a = m.Command(0.05f, 0), b = m.Command(0.05f, 4);
  const uint32_t empty = m.Sequence({}), list = m.Sequence({a, b});
  // The empty entry stands first on purpose. Its flag 41 stays set and is not used up, and in the
  // second call it must not keep the search from reaching flag 42, which is reset to 0 as its list
  // starts.
  m.Slot(17, m.FlagList({{m.Flag(41), empty}, {m.Flag(42), list}}));
  Bind(m);
  testflags::ClearAll();
  testflags::Define(41, 1);
  testflags::Define(42, 0);
  npc->RunFlagCommands();
  EXPECT_EQ(npc->GetSubState(), nullptr);
  EXPECT_EQ(testflags::Find(41)->nValue, 1);
  testflags::Define(42, 1);
  npc->RunFlagCommands();
  EXPECT_EQ(npc->GetSubState(), &npc->m_stateActFlagCommand);
  EXPECT_EQ(testflags::Find(42)->nValue, 0);
  std::vector<const IOrv7AircraftNpcCommandState*> flown;
  // States are compared by address here, so the list also proves that the pilot's own state
  // objects flew and not merely states of the same name.
  for (int32_t i = 0; i < 100 && npc->GetSubState(); ++i) {
    Step();
    if (npc->GetCommandState() && (flown.empty() || flown.back() != npc->GetCommandState()))
      flown.push_back(npc->GetCommandState());
  }
  EXPECT_EQ(flown, (std::vector<const IOrv7AircraftNpcCommandState*>{&npc->m_stateCommandStraight,
                                                                       &npc->m_stateCommandBarrel}));
  EXPECT_EQ(npc->GetSubState(), nullptr);
  EXPECT_EQ(npc->m_pFlagCommandList, nullptr);
  EXPECT_EQ(npc->m_pCommand, nullptr);
  EXPECT_EQ(main.nEnds, 1);
  testflags::ClearAll();
}

TEST_F(ActionTest, DirectPosRollsToAKnifeEdgePullsUntilAlignedAndRollsLevel) {
  auto& dp = npc->m_stateActDirectPos;
  // The test measures its targets from the engine's pose, with level flight facing +z, so +x is to
  // the right.
  const zylib::Vector4 at = Engine().m_pose.m_vPosition;
  // To the right, toward it: roll right wing down first.
  SetAttitude(0.0f, 0.0f);
  dp.m_vTarget = {at.x + 1000.0f, at.y, at.z, 1.0f};
  dp.m_nTurnAway = 0;
  npc->ChangeSubState(&dp);
  EXPECT_EQ(dp.GetPhase(), 0);
  Step();
  EXPECT_FLOAT_EQ(Engine().m_rollInput, -1.0f);
  // Right wing down is a negative bank, so a right turn asks for -90 degrees and starts in phase
  // 0. Phase 1 is the roll to +90, used for a left turn or for turning away from something on the
  // right.
  EXPECT_NEAR(Engine().m_rollTurnAngle, -1.5707964f, 1e-5f);
  EXPECT_FLOAT_EQ(Engine().m_speedCap, DefaultNpcFlightSpec().fFurtherSpeed * 0.2777778f);
  // Still right but turning away: roll the other way.
  npc->ChangeSubState(nullptr);
  dp.m_nTurnAway = 1;
  npc->ChangeSubState(&dp);
  EXPECT_EQ(dp.GetPhase(), 1);
  // Dead behind and turning away, already on the knife edge: no pull once aligned.
  npc->ChangeSubState(nullptr);
  dp.m_vTarget = {at.x, at.y, at.z - 1000.0f, 1.0f};
  SetAttitude(1.5707964f, 0.0f);
  npc->ChangeSubState(&dp);
  EXPECT_EQ(dp.GetPhase(), 1);
  // One update sees the bank reached and one sees the nose already pointing away, hence phases 2
  // and 3 with no pitch input. Phase 3 rolls level at maximum speed and ends only when the bank is
  // gone, which the scripted attitude withholds until the next SetAttitude.
  Step();
  EXPECT_EQ(dp.GetPhase(), 2);
  Step();
  EXPECT_EQ(dp.GetPhase(), 3);
  EXPECT_EQ(Engine().m_pitchInput, 0.0f);
  Step();
  EXPECT_FLOAT_EQ(Engine().m_speedCap, DefaultNpcFlightSpec().fMaxSpeed * 0.2777778f);
  EXPECT_EQ(npc->GetSubState(), &dp);
  SetAttitude(0.0f, 0.0f);
  Step();
  EXPECT_EQ(npc->GetSubState(), nullptr);
  // Toward a point ahead-left while on the knife edge: pull until within the cone.
  dp.m_vTarget = {at.x - 1000.0f, at.y, at.z + 100.0f, 1.0f};
  dp.m_nTurnAway = 0;
  SetAttitude(1.5707964f, 0.0f);
  npc->ChangeSubState(&dp);
  Step();
  Step();
  EXPECT_EQ(dp.GetPhase(), 2);
  EXPECT_FLOAT_EQ(Engine().m_pitchInput, 1.0f);
}


// ---- attack runs

class AttackTest : public ManoeuvreTest {
protected:
  void SetUp() override {
    ManoeuvreTest::SetUp();
    target = std::make_unique<COrv7ObjAircraftNpc2>();
    target->Setup();
    target->Reset();
    target->m_nUnitId = 5;
    target->m_nMemberIndex = 0;
    target->m_attribute.m_uFlags |= 0x1u;
    manager->RegisterObj(target.get(), 31);
    PlaceTarget({0.0f, 0.0f, 0.0f, 1.0f});
    npc->SetTarget(target.get());
    SetAttitude(0.0f, 0.0f);
  }
  void TearDown() override {
    // The pilot holds a pointer to the target, so the state ends and the base class destroys the
    // pilot before the target itself is freed.
    npc->ChangeState(nullptr);
    manager->UnregisterObj(target.get(), 31);
    ManoeuvreTest::TearDown();
    target.reset();
  }
  void PlaceTarget(const zylib::Vector4& at) {
    target->SetNextPosition(at);
    target->UpdateTransform(true);
  }
  void At(float x, float y, float z) { Engine().m_pose.m_vPosition = {x, y, z, 1.0f}; }
  // The main state's frame: its update unless a sub-state runs.
  void Step() {
    // No elapsed time is added, so the runs move on by position and attitude alone. While a turn
    // is running the main state gets no update.
    ClearRequests();
    npc->m_fFrameStep = kNpcManoeuvreDt;
    if (!npc->GetSubState() && npc->GetMainState()) npc->GetMainState()->Update();
  }
  // The knife-edge turn is done.
  void EndTurn() {
    ASSERT_EQ(npc->GetSubState(), &npc->m_stateActDirectPos);
    // Taking the turn off reports its end to the main state, which moves to its next phase without
    // another step. The callers check that phase right after this call.
    npc->ChangeSubState(nullptr);
  }

  std::unique_ptr<COrv7ObjAircraftNpc2> target;
};

TEST_F(AttackTest, ALevelBombFrom3000TurnsAwayOpensTo4000TurnsBackAndRunsAt125) {
  auto& bomb = npc->m_stateAttackLevelBomb;
  auto& dp = npc->m_stateActDirectPos;
  // The start is 3000 out, less than the 4000 the bomb run wants, and 1000 high against a run
  // height of 1500. So the run first turns away, and the height checks below see an error of 500
  // in either direction.
  At(3000.0f, 1000.0f, 0.0f);
  npc->ChangeState(&bomb);
  Step();
  EXPECT_EQ(bomb.GetPhase(), 1);
  EXPECT_EQ(dp.m_nTurnAway, 1);
  EXPECT_EQ(dp.m_vTarget.x, 0.0f);
  EndTurn();
  EXPECT_EQ(bomb.GetPhase(), 2);
  // 500 below the run height: climb 45 degrees at the further speed while opening.
  Step();
  EXPECT_FLOAT_EQ(Engine().m_pitchTurnGain, -1.0f);
  EXPECT_NEAR(Engine().m_pitchTurnAngle, -0.7853982f, 1e-6f);
  EXPECT_FLOAT_EQ(Engine().m_speedCap, DefaultNpcFlightSpec().fFurtherSpeed * 0.2777778f);
  EXPECT_EQ(bomb.GetPhase(), 2);
  At(3000.0f, 2000.0f, 0.0f);  // 500 above: dive
  Step();
  EXPECT_FLOAT_EQ(Engine().m_pitchTurnGain, 1.0f);
  EXPECT_NEAR(Engine().m_pitchTurnAngle, 0.7853982f, 1e-6f);
  At(4000.0f, 1500.0f, 0.0f);
  Step();
  EXPECT_EQ(bomb.GetPhase(), 3);
  Step();
  EXPECT_EQ(dp.m_nTurnAway, 0);
  EndTurn();
  EXPECT_EQ(bomb.GetPhase(), 4);
  At(3500.0f, 1500.0f, 0.0f);
  Step();
  EXPECT_FLOAT_EQ(Engine().m_speedCap, 125.000008f);
  EXPECT_FLOAT_EQ(Engine().m_pitchTurnGain, 1.0f);
  EXPECT_NEAR(Engine().m_pitchTurnAngle, 0.0f, 1e-6f);
  EXPECT_EQ(npc->GetMainState(), &bomb);
  // Beyond 4000 the run holds the cruise speed.
  At(4500.0f, 1500.0f, 0.0f);
  Engine().m_speed = 100.0f;
  Step();
  EXPECT_FLOAT_EQ(Engine().m_speedCap, npc->GetCruiseSpeed());
}

TEST_F(AttackTest, AStrafeOnTheTwentyDegreeSlopeTurnsInAndASteeperOneNosesDown) {
  auto& strafe = npc->m_stateAttackStrafe;
  struct Case {
    float fDistance, fHeight;
    int32_t nPhase;   // after one opening update
    float fGain, fPitch;  // the pitch hold asked
  };
  // At 2500 out the slope is about 910 high, an angle of 20 degrees. At 1500 high the strafe dives
  // by 45 degrees and at 300 it climbs by 45. On the slope it asks for level pitch, but turns in
  // only from 2000 or more.
  const float fSlope = 2500.0f / 2.74763012f;
  const Case cases[] = {
      {2500.0f, fSlope, 3, 1.0f, 0.0f},
      {2500.0f, 1500.0f, 2, 1.0f, 0.7853982f},
      {2500.0f, 300.0f, 2, -1.0f, -0.7853982f},
      {1500.0f, 1500.0f / 2.74763012f, 2, 1.0f, 0.0f},  // on the slope but inside 2000
  };
  for (const Case& k : cases) {
    npc->ChangeState(&strafe);
    // The phase is set directly to the opening leg, so that each row tests one update of it
    // without flying the turn before.
    strafe.m_nPhase = 2;
    At(k.fDistance, k.fHeight, 0.0f);
    Step();
    EXPECT_EQ(strafe.GetPhase(), k.nPhase) << k.fHeight;
    EXPECT_FLOAT_EQ(Engine().m_pitchTurnGain, k.fGain) << k.fHeight;
    EXPECT_NEAR(Engine().m_pitchTurnAngle, k.fPitch, 1e-6f) << k.fHeight;
    npc->ChangeState(nullptr);
  }
  // Started 3000 away it turns in at once; inside 2000 it turns away first.
  At(3000.0f, 500.0f, 0.0f);
  npc->ChangeState(&strafe);
  Step();
  EXPECT_EQ(strafe.GetPhase(), 3);
  EXPECT_EQ(npc->m_stateActDirectPos.m_nTurnAway, 0);
}

TEST_F(AttackTest, AnAirToGroundRunTurnsAwayFromATargetBehindAndTurnsOntoOneAhead) {
  auto& a2g = npc->m_stateAttackA2G;
  // Facing +z from z = 500, the target at the origin is behind. Unlike the two runs above, the
  // phase is already checked before any step: entering the state makes the choice.
  At(0.0f, 1000.0f, 500.0f);  // target behind
  npc->ChangeState(&a2g);
  EXPECT_EQ(a2g.GetPhase(), 1);
  Step();
  EXPECT_EQ(npc->m_stateActDirectPos.m_nTurnAway, 1);
  EndTurn();
  EXPECT_EQ(a2g.GetPhase(), 2);
  npc->ChangeState(nullptr);
  At(0.0f, 1000.0f, -500.0f);  // target ahead and below
  npc->ChangeState(&a2g);
  EXPECT_EQ(a2g.GetPhase(), 3);
  a2g.m_nPhase = 4;
  Step();
  // The aim is straight at the target: 1000 down over 500 ahead is about 63 degrees of nose down,
  // measured from level flight.
  EXPECT_NEAR(Engine().m_pitchTurnAngle, std::atan2(1000.0f, 500.0f), 1e-5f);
  EXPECT_FLOAT_EQ(Engine().m_speedCap, 125.000008f);
  // Once the target passes behind, the dive ends.
  At(0.0f, 1000.0f, 10.0f);
  Step();
  EXPECT_EQ(npc->GetMainState(), nullptr);
}

TEST_F(AttackTest, ATargetLeavingPlayEndsTheRunThatFrameWithoutSteering) {
  struct Case {
    const char* name;
    IOrv7AircraftNpcState* pState;
    uint32_t uLife, uObject;
  };
  const Case cases[] = {
      {"bomb, dead", &npc->m_stateAttackLevelBomb, 0x1u, 0x1u},
      {"bomb, not a ground target", &npc->m_stateAttackLevelBomb, 0u, 0u},
      {"strafe, bit 23", &npc->m_stateAttackStrafe, 0x800000u, 0x1u},
      {"a2g, bit 6", &npc->m_stateAttackA2G, 0x40u, 0x1u},
  };
  for (const Case& k : cases) {
    // Each row begins with a target in play. The first step must keep the run going, so that the
    // end in the second can come only from the changed flags and not from the geometry.
    target->m_life.m_uFlags = 0;
    target->m_attribute.m_uFlags = 0x1u;
    At(3500.0f, 1500.0f, 0.0f);
    npc->ChangeState(k.pState);
    k.pState->m_nPhase = 4;
    Step();
    ASSERT_EQ(npc->GetMainState(), k.pState) << k.name;
    target->m_life.m_uFlags = k.uLife;
    target->m_attribute.m_uFlags = k.uObject;
    // ClearRequests does not touch the bias, so it is zeroed here to reveal any steering done in
    // the ending frame.
    Engine().m_fYawBias = 0.0f;
    Step();
    EXPECT_EQ(npc->GetMainState(), nullptr) << k.name;
    EXPECT_EQ(Engine().m_pitchTurnGain, 0.0f) << k.name;
    EXPECT_EQ(Engine().m_rollTurnGain, 0.0f) << k.name;
    EXPECT_EQ(Engine().m_fYawBias, 0.0f) << k.name;
    EXPECT_EQ(Engine().m_speedCapOn, 0.0f) << k.name;
  }
  target->m_life.m_uFlags = 0;
}

TEST_F(AttackTest, ATailChaseWithParameterTwoBehindAFlagFiveTargetKeeps30Below500Behind) {
  auto& back = npc->m_stateAttackBack;
  PlaceTarget({0.0f, 2000.0f, 1000.0f, 1.0f});
  target->m_pFlightEngine->m_speed = 0.0f;
  target->m_attribute.m_uFlags |= 0x20u;
  npc->SetParamInt(2);
  npc->ChangeState(&back);
  // The target is at height 2000 and z = 1000, so 30 below and 500 behind is exactly this point.
  // At z = 400 the aim point lies 100 ahead, which clears bit 0x4 and sets 0x100. Without flag 5
  // the point moves to z = 600, and 500 to the side of it neither bit is set.
  At(0.0f, 1970.0f, 500.0f);
  Step();
  EXPECT_NE(npc->m_uBehaviour & 0x4u, 0u);  // on the aim point
  At(0.0f, 1970.0f, 400.0f);
  Step();
  EXPECT_EQ(npc->m_uBehaviour & 0x4u, 0u);
  EXPECT_NE(npc->m_uBehaviour & 0x100u, 0u);  // aim point straight ahead
  // Without flag 5 the station is 400 behind.
  target->m_attribute.m_uFlags &= ~0x20u;
  At(0.0f, 1970.0f, 600.0f);
  Step();
  EXPECT_NE(npc->m_uBehaviour & 0x4u, 0u);
  At(500.0f, 1970.0f, 600.0f);
  Step();
  EXPECT_EQ(npc->m_uBehaviour & 0x104u, 0u);
  EXPECT_EQ(npc->GetMainState(), &back);
}
}  // namespace
