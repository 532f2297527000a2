/*
 * Takes the tail spin through its phases: following a path, waiting for level flight and finished.
 * Begin looks the path up by group and path name, while several tests set the trace and the state
 * directly to enter a phase without a mission path. Follow advances the first phase alone; Update
 * runs a whole frame. Input lock, forced level-off and control mode belong to the player, so the
 * tests check that the spin hands them back when it finishes.
 */
#include <gtest/gtest.h>

#include "game/object/ObjTestSupport.h"
#include "game/input/StickAxes.h"
#include "game/mission/MissionEventSink.h"
#include "game/object/ObjPlayer.h"
#include "game/flight/ObjTailSpin.h"
#include "core/math/Locator.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "path/PathData.h"

using namespace ORV;

namespace {

class Events : public COrv7MissionEventSink {
public:
  void OnMissionEvent(int32_t nEvent) override { events.push_back(nEvent); }
  std::vector<int32_t> events;
};

// A player aircraft that records its control mode (-1 untouched, 0 expert, 1 standard) and its
// forced level-off.
class SpinPlayer : public COrv7ObjPlayer {
public:
  void SetStandardControl(bool bOn) override { nHold = bOn ? 1 : 0; }
  bool IsStandardControl() override { return nHold == 1; }
  void GetControlVector(zylib::Vector4*) override {}
  void GetForwardAxis(zylib::Vector4*) override {}
  void GetAimLocator(zylib::CZyLocator*, int32_t, int32_t) override {}
  void SetEngineValue(float) override {}
  void SetGearDown(bool) override {}
  void ResetFlightEngine() override {}
  void SetLevelForced(bool bOn) override { nFlag = bOn ? 1 : 0; }
  int32_t nHold = -1, nFlag = -1;
};

class TailSpinTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    COrv7MissionEventSink::SetInstance(&events);
    StickAxes = {};
    SetAngles(0.0f, 0.0f);
    owner.m_next.m_vPosition = {0.0f, 100.0f, 0.0f, 1.0f};
    spin.SetOwner(&owner);
    spin.Reset();
  }
  void TearDown() override {
    COrv7MissionEventSink::SetInstance(nullptr);
    StickAxes = {};
    ManagerTest::TearDown();
  }
  void SetAngles(float fPitch, float fRoll) {
    // The angles are pitch about x and roll about z in radians, with no yaw; the level check reads
    // them back out of this matrix.
    zylib::MatrixRotationYXZ(&owner.m_next.m_mtxRotation, {fPitch, 0.0f, fRoll});
  }
  Events events;
  SpinPlayer owner;
  SpinPlayer& ops = owner;
  COrv7Obj_TailSpin spin;
  // Only the address is used, as a path that is not null. The tests place the trace by writing its
  // position themselves.
  int path = 0;
};

TEST_F(TailSpinTest, MissingPathFinishesAtOnce) {
  spin.Begin("group", "nowhere", 4.0f);
  EXPECT_EQ(spin.m_nState, COrv7Obj_TailSpin::kFinished);
  ASSERT_EQ(events.events.size(), 1u);
  // Event 52 reports the end of the spin even though nothing was flown, and the player is left in
  // standard control with no forced level-off.
  EXPECT_EQ(events.events[0], 52);
  EXPECT_EQ(ops.nHold, 1);
  EXPECT_EQ(ops.nFlag, 0);
  spin.Update(0.1f);
  EXPECT_EQ(events.events.size(), 1u) << "finished: nothing more";
}

// The mission's flight path of the two names is played back from its first key.
TEST_F(TailSpinTest, AMissionPathOfTheNamesIsPlayedBack) {
  std::vector<SFlightPathKey> keys;
  pathtest::PathSpec dive;
  dive.name = "dive";
  const std::vector<SFlightPathKey> k = pathtest::Straight(3, 10.0f, 5.0f, 2.0f);
  dive.keyCount = static_cast<int32_t>(k.size());
  // All paths share one key array; a path knows its part by offset and count.
  dive.keyOffset = pathtest::AppendKeys(&keys, k);
  pathtest::GroupSpec g{"spin", 0, {dive}};
  const std::vector<uint8_t> bytes = pathtest::Descriptor({g}, 4);
  COrv7FlightPathDataBase::Create();
  COrv7FlightPathDataBase* pDb = COrv7FlightPathDataBase::GetInstance();
  pDb->Load(bytes.data(), static_cast<uint32_t>(bytes.size()), keys.data(),
            static_cast<uint32_t>(keys.size() * sizeof(SFlightPathKey)));
  // The lookup takes name lengths, here 4 for both "spin" and "dive".
  ASSERT_NE(pDb->FindPathByName("spin", 4, "dive", 4), nullptr);
  spin.Begin("spin", "dive", 4.0f);
  EXPECT_EQ(spin.m_nState, COrv7Obj_TailSpin::kFollowing);
  EXPECT_TRUE(events.events.empty());
  EXPECT_EQ(spin.m_trace.m_pKeyed, pDb->FindPathByName("spin", 4, "dive", 4));
  // The first key lies at x 2, z 5. One second of playback then adds 10 m along z and gives 15.
  EXPECT_FLOAT_EQ(spin.m_trace.m_position.x, 2.0f);
  EXPECT_FLOAT_EQ(spin.m_trace.m_position.z, 5.0f);
  spin.m_trace.Update(1.0f);
  EXPECT_FLOAT_EQ(spin.m_trace.m_position.z, 15.0f) << "the keys play back";
  // The trace holds a pointer into the database, so the spin is reset before the database is
  // released.
  spin.Reset();
  COrv7FlightPathDataBase::Release();
}

TEST_F(TailSpinTest, ProgressPullsThreeQuartersOfTheWay) {
  spin.m_trace.Start(&path);
  spin.m_trace.m_position = {40.0f, 100.0f, 80.0f, 1.0f};
  spin.m_nState = COrv7Obj_TailSpin::kFollowing;
  spin.m_fDuration = 4.0f;
  spin.m_fElapsed = 1.0f;
  spin.Follow(0.1f);  // stick centred: elapsed stays 1
  EXPECT_FLOAT_EQ(spin.m_fElapsed, 1.0f);
  // With 1 of 4 seconds elapsed, the aircraft is drawn 0.75 of the way from zero to the trace: 40
  // becomes 30 and 80 becomes 60.
  EXPECT_FLOAT_EQ(spin.GetPosition().x, 30.0f);
  EXPECT_FLOAT_EQ(spin.GetPosition().z, 60.0f);
  EXPECT_FLOAT_EQ(spin.GetRemainingFraction(), 0.75f);
  EXPECT_EQ(spin.m_nState, COrv7Obj_TailSpin::kFollowing);
  spin.m_trace.m_pPath = nullptr;  // the path ends: the sequence waits for level flight
  spin.Follow(0.1f);
  EXPECT_EQ(spin.m_nState, COrv7Obj_TailSpin::kWaitingLevel);
  // Masked to the spin's own bit, so other locks on the input do not matter.
  EXPECT_EQ(owner.m_uInputLock & COrv7ObjPlayer::kLockFlightSpin, COrv7ObjPlayer::kLockFlightSpin);
  EXPECT_EQ(owner.nFlag, 1);
  // Level flight ends it: the lock and the level-off are released, the control mode restored.
  spin.Update(0.1f);
  // The fixture's rotation has zero pitch and roll, so one update is enough to find the aircraft
  // level.
  EXPECT_EQ(spin.m_nState, COrv7Obj_TailSpin::kFinished);
  EXPECT_EQ(owner.m_uInputLock & COrv7ObjPlayer::kLockFlightSpin, 0u);
  EXPECT_EQ(owner.nFlag, 0);
  EXPECT_EQ(owner.nHold, 1);
}

TEST_F(TailSpinTest, StickDeflectionAdvancesProgress) {
  spin.m_trace.Start(&path);
  spin.m_nState = COrv7Obj_TailSpin::kFollowing;
  spin.m_fDuration = 4.0f;
  StickAxes.fVertical = -0.5f;
  spin.Follow(0.25f);
  // Half a deflection still counts the full 0.25 s: the stick decides whether progress runs, and
  // its amount does not scale it.
  EXPECT_FLOAT_EQ(spin.m_fElapsed, 0.25f);
}

TEST_F(TailSpinTest, LevelFlightFinishes) {
  struct Case {
    float fPitchDeg, fRollDeg;
    bool bLevel;
  };
  // The first two rows both add up to one degree, yet only the second is level: the half degree
  // limit holds for each angle alone and includes 0.5 itself. A negative roll counts by its size.
  const Case cases[] = {{0.6f, 0.4f, false}, {0.5f, 0.5f, true}, {0.0f, -0.49f, true}, {0.0f, 2.0f, false}};
  for (const Case& c : cases) {
    spin.Reset();
    // Cleared after the reset, so the count below belongs to this case alone.
    events.events.clear();
    spin.m_nState = COrv7Obj_TailSpin::kWaitingLevel;
    SetAngles(c.fPitchDeg * 0.017453292f, c.fRollDeg * 0.017453292f);
    spin.Update(0.1f);
    EXPECT_EQ(spin.m_nState == COrv7Obj_TailSpin::kFinished, c.bLevel) << c.fPitchDeg << " " << c.fRollDeg;
    EXPECT_EQ(events.events.size(), c.bLevel ? 1u : 0u);
  }
}

TEST_F(TailSpinTest, NegativeDurationEndsFollowingAtOnce) {
  spin.m_trace.Start(&path);
  spin.m_trace.m_position = {40.0f, 100.0f, 80.0f, 1.0f};
  spin.m_nState = COrv7Obj_TailSpin::kFollowing;
  spin.m_fDuration = -1.0f;
  spin.Follow(0.1f);
  EXPECT_FLOAT_EQ(spin.GetPosition().x, 0.0f) << "no pull towards the path";
  // Following ends, but the spin is not finished yet: the level check is left to the next Update,
  // even though the aircraft already flies level.
  EXPECT_EQ(spin.m_nState, COrv7Obj_TailSpin::kWaitingLevel);
  // A negative duration must give 0 here, not a negative fraction or one above 1.
  EXPECT_EQ(spin.GetRemainingFraction(), 0.0f);
}

}  // namespace
