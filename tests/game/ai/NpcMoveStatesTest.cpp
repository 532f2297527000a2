// The pilot's avoidance and movement states stepped against a scripted engine attitude, the
// Bezier follower's progress law and wobble, and one order-to-pose chain through the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../unit/OrderData.h"
#include "NpcAiImage.h"
#include "game/flight/path/PathData.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/ai/npc/VirtualNpcStates.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"

using namespace ORV;

namespace {

// A limit of 2.5 s is 150 of these steps, and the 151st is the first one past it.
constexpr float kNpcMoveStatesDt = 1.0f / 60.0f;
constexpr float kNpcMoveStatesDeg = 0.017453292f;

// Right wing up and nose down are positive, as the states expect: a pitch of -0.52359879 is a
// climb of 30 degrees, a bank of -1.5707964 a knife edge with the right wing down.
zylib::Matrix34 Attitude(float fBank, float fPitch) {
  const float cb = std::cos(fBank), sb = std::sin(fBank), cp = std::cos(fPitch), sp = std::sin(fPitch);
  zylib::Matrix34 m = {};
  m.row[0] = {cb, sb * cp, sb * sp, 0.0f};
  m.row[1] = {-sb, cb * cp, cb * sp, 0.0f};
  m.row[2] = {0.0f, -sp, cp, 0.0f};
  return m;
}

// Undoes Attitude's bank. Both rows carry the same factor cos(pitch) in y, which atan2 cancels as
// long as the pitch stays short of 90 degrees.
float BankOfRows(const zylib::Matrix34& m) { return std::atan2(m.row[0].y, m.row[1].y); }

// Drives one pilot's main states by hand against an attitude that changes only when a test sets
// it. The follower tuning is a process-wide object, so SetUp puts it back to its defaults for each
// test.
class MoveStatesTest : public ::testing::Test {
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
    NpcFollowerTuning() = SNpcFollowerTuning();
  }
  void TearDown() override {
    npc->ChangeState(nullptr);
    // Unit slot 12 belongs to a process-wide manager and is filled with locals of the tests, so it
    // is emptied before the next test looks there.
    COrv7UnitManager::GetInstance().SetUnit(12, nullptr);
    npc.reset();
    manager->Clear(false);
    SetCurrentObjManager(nullptr);
  }
  COrv7FlightEngineNpc& Engine() { return *npc->m_pFlightEngine; }
  void SetAttitude(float fBank, float fPitch) { Engine().m_pose.m_mtxRotation = Attitude(fBank, fPitch); }
  void ClearRequests() {
    // The turn angles and the yaw bias keep their old values, while the gains, inputs and the
    // speed cap start each frame at zero. A nonzero cap was therefore asked for in the frame just
    // stepped.
    COrv7FlightEngineNpc& e = Engine();
    e.m_pitchInput = e.m_rollInput = e.m_yawInput = 0.0f;
    e.m_pitchTurnGain = e.m_rollTurnGain = e.m_yawTurnGain = 0.0f;
    e.m_speedCapOn = 0.0f;
    e.m_speedCap = 0.0f;
  }
  // The main state's frame: elapsed time, then its update unless a sub-state runs.
  void Step() {
    ClearRequests();
    if (IOrv7AircraftNpcState* p = npc->GetMainState()) {
      // The main state ages even while a sub-state runs and just its update is held back, so its
      // time limits go on counting during a turn.
      p->AddElapsed(kNpcMoveStatesDt);
      if (!npc->GetSubState()) p->Update();
    }
  }
  // The unit is registered by address under the id the pilot looks up. It must stay alive for as
  // long as the states run.
  void UseUnit(COrv7Unit& unit) {
    unit.m_nUnitId = 12;
    COrv7UnitManager::GetInstance().SetUnit(12, &unit);
    npc->m_nUnitId = 12;
  }

  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<COrv7ObjAircraftNpc2> npc;
};

TEST_F(MoveStatesTest, AnAvoidLowestThatCannotReachThirtyDegreesIn2_5sLevelsTheWingsAgain) {
  auto& s = npc->m_stateAvoidLowest;
  // A bank of 0.2 is within 30 degrees (0.5236), so the first update may begin the climb at once.
  // It still asks for the roll back to level, and it restarts the state's clock for the 2.5 s
  // limit.
  SetAttitude(0.2f, 0.0f);
  Engine().m_pitchRate = 1.0f;
  npc->ChangeState(&s);
  EXPECT_EQ(Engine().m_pitchRate, 0.0f);
  Step();  // within 30 degrees: the climb starts
  EXPECT_FLOAT_EQ(Engine().m_rollInput, 1.0f);
  EXPECT_EQ(s.GetPhase(), 1);
  EXPECT_EQ(s.GetElapsed(), 0.0f);
  int32_t nFrames = 0;
  // The scripted nose never rises, so the climb cannot succeed and the limit has to end it. The
  // inner check skips the last frame, in which the phase has already gone back to 0 and no climb
  // is asked for.
  while (s.GetPhase() == 1 && nFrames < 400) {
    Step();
    ++nFrames;
    if (s.GetPhase() == 1) {
      EXPECT_FLOAT_EQ(Engine().m_pitchTurnGain, -1.0f);
      EXPECT_NEAR(Engine().m_pitchTurnAngle, -0.52359879f, 1e-6f);
      EXPECT_FLOAT_EQ(Engine().m_pitchInput, -1.0f);
    }
  }
  EXPECT_EQ(nFrames, 151);  // the first frame past 2.5 s
  EXPECT_EQ(s.GetPhase(), 0);
  EXPECT_EQ(s.GetElapsed(), 0.0f);
  EXPECT_EQ(npc->GetMainState(), &s);
  // Reached: held until 2.5 s after the climb began, then the state ends.
  Step();
  // Now the nose does reach 30 degrees up. Phase 2 is a hold that uses up the rest of the 2.5 s,
  // and this time the state ends instead of starting over.
  SetAttitude(0.0f, -0.52359879f);
  Step();
  EXPECT_EQ(s.GetPhase(), 2);
  while (npc->GetMainState() == &s && nFrames < 1000) {
    Step();
    ++nFrames;
  }
  EXPECT_EQ(npc->GetMainState(), nullptr);
}

TEST_F(MoveStatesTest, AvoidHighestPushesOverByTheBandAndHoldsTheMaximumSpeedOnlyInAWideBand) {
  const struct {
    float fFloor, fCeiling, fPush;
    bool bSpeed;
  } rows[] = {{1000.0f, 1900.0f, 0.0872664601f, false}, {0.0f, 3000.0f, 0.785398185f, true}};
  auto& s = npc->m_stateAvoidHighest;
  for (const auto& row : rows) {
    npc->m_order.fFloor = row.fFloor;
    npc->m_order.fCeiling = row.fCeiling;
    SetAttitude(0.0f, 0.0f);
    npc->ChangeState(nullptr);
    npc->ChangeState(&s);
    Step();
    EXPECT_EQ(s.GetPhase(), 1);
    Step();
    EXPECT_NEAR(Engine().m_pitchTurnAngle, row.fPush, 1e-6f);
    EXPECT_FLOAT_EQ(Engine().m_pitchInput, 1.0f);
    SetAttitude(0.0f, row.fPush);
    Step();
    EXPECT_EQ(s.GetPhase(), 2);
    Step();  // 2000 is above the middle of the band
    EXPECT_EQ(Engine().m_speedCapOn != 0.0f, row.bSpeed);
    if (row.bSpeed) EXPECT_FLOAT_EQ(Engine().m_speedCap, DefaultNpcFlightSpec().fMaxSpeed * 0.2777778f);
    EXPECT_EQ(npc->GetMainState(), &s);
  }
  // The last row's band is still set, with its middle at 1500, so 1400 is low enough to end the
  // state.
  npc->SetNextPosition({0.0f, 1400.0f, 0.0f, 1.0f});
  npc->UpdateTransform(true);
  Step();
  EXPECT_EQ(npc->GetMainState(), nullptr);
}

TEST_F(MoveStatesTest, AvoidMeshRollsTheNormalOverTheCanopyAndEndsOnlyPast45Degrees) {
  auto& s = npc->m_stateAvoidMesh;
  SetAttitude(0.0f, 0.0f);
  npc->m_nProbeHit = 1;
  // The roll brings the canopy round to the surface's normal: at a bank of -90 degrees the up axis
  // is (1, 0, 0), the same as this normal.
  npc->m_vProbeNormal = {1.0f, 0.0f, 0.0f, 0.0f};  // a wall to the right
  npc->ChangeState(&s);
  Step();
  EXPECT_EQ(s.GetPhase(), 0);
  EXPECT_NEAR(Engine().m_rollTurnAngle, -1.5707964f, 1e-5f);
  npc->m_vProbeNormal = {0.0f, 0.8f, 0.6f, 0.0f};  // 36.9 degrees toward the nose
  for (int32_t i = 0; i < 50; ++i) Step();
  EXPECT_EQ(s.GetPhase(), 1);
  // With the normal over the canopy, what is left is its lean toward the nose, atan2(0.6, 0.8) or
  // 36.9 degrees. That is under 45, so 50 frames do not end the state. The next normal leans by
  // 53.1 degrees and does.
  EXPECT_NEAR(Engine().m_pitchTurnAngle, std::atan2(0.6f, 0.8f), 1e-5f);
  EXPECT_EQ(npc->GetMainState(), &s);
  npc->m_vProbeNormal = {0.0f, 0.6f, 0.8f, 0.0f};
  Step();
  EXPECT_EQ(npc->GetMainState(), nullptr);
}

TEST_F(MoveStatesTest, AvoidCenterInsideItsRadiusEndsInItsFirstUpdateAndOutsideFliesACurveHome) {
  COrv7Unit unit;
  UseUnit(unit);
  unit.m_current.m_vPosition = {0.0f, 2000.0f, 4000.0f, 1.0f};
  // The centre is 4000 away: inside a radius of 5000, which ends the state before it asks for any
  // roll, and outside the 1000 set later.
  unit.m_fAreaRadius = 5000.0f;
  auto& s = npc->m_stateAvoidCenter;
  SetAttitude(0.0f, 0.0f);
  npc->ChangeState(&s);
  Step();
  EXPECT_EQ(npc->GetMainState(), nullptr);
  EXPECT_EQ(Engine().m_rollTurnGain, 0.0f);
  unit.m_fAreaRadius = 1000.0f;
  npc->ChangeState(&s);
  Step();  // the centre is straight ahead
  // The nose already points at the centre, so one update is enough for the turn phase; otherwise
  // the state would be rolling and pulling first.
  EXPECT_EQ(s.GetPhase(), 1);
  EXPECT_FLOAT_EQ(Engine().m_speedCap, DefaultNpcFlightSpec().fFurtherSpeed * 0.2777778f);
  Step();
  EXPECT_EQ(s.GetPhase(), 2);
  EXPECT_TRUE(npc->m_bezier.IsActive());
  zylib::Vector4 p3;
  // Control points that are not wanted are passed as null. The last one shows that the curve ends
  // on the unit's position.
  npc->m_bezier.GetControlPoints(nullptr, nullptr, nullptr, &p3);
  EXPECT_FLOAT_EQ(p3.z, 4000.0f);
  // The arrival is set by hand, which spares the test flying the 4000; the state must take it as
  // its own end.
  npc->m_bezier.m_nState = COrv7Obj_MoveOnBezier::kArrived;
  Step();
  EXPECT_EQ(npc->GetMainState(), nullptr);
  // Leaving the state resets the follower.
  EXPECT_FALSE(npc->m_bezier.IsArrived());
}

TEST_F(MoveStatesTest, AvoidDfmWithoutAnEvasionPathFliesTheActionPatterns) {
  npc->m_nEvasionCounter = 7;
  npc->m_order.uKind = 3;
  // No step is run. Entering the state clears the evasion counter, finds no path and goes straight
  // to phase 5 with the action sub-state running.
  npc->ChangeState(&npc->m_stateAvoidDfm);
  EXPECT_EQ(npc->m_nEvasionCounter, 0);
  EXPECT_EQ(npc->m_stateAvoidDfm.GetPhase(), 5);
  EXPECT_EQ(npc->GetSubState(), &npc->m_stateActCommand);
}

TEST_F(MoveStatesTest, TheBezierWobbleWeightFadesInAndOut) {
  const struct {
    // The weight rises until 0.1, stays at 1 to 0.3 and falls to 0 at 1.0, with half of it left at
    // 0.65. At 0.999 a straight fall would still give 0.0014, far outside the tolerance of 2e-5,
    // so the fade has to ease into its end.
    float u, w;
  } rows[] = {{0.05f, 0.5f}, {0.1f, 1.0f}, {0.2f, 1.0f}, {0.3f, 1.0f}, {0.65f, 0.5f}, {0.999f, 0.0f}, {1.0f, 0.0f}};
  for (const auto& row : rows) EXPECT_NEAR(COrv7Obj_MoveOnBezier::WobbleWeight(row.u), row.w, 2e-5f) << row.u;
}

TEST_F(MoveStatesTest, TheBezierOnAScriptedPathTakesAQuarterOfItsRatesAndArrivesTheFrameUReachesOne) {
  COrv7Obj_MoveOnBezier& b = npc->m_bezier;
  SetAttitude(0.0f, 0.0f);
  npc->m_vVelocity = {0.0f, 0.0f, 100.0f, 0.0f};
  // The last three arguments are acceleration 40, deceleration 40 and maximum speed 1000. From
  // 2000 high to a point 1000 ahead at the same height, the curve is as good as a straight line of
  // length 1000.
  b.Start({0.0f, 0.0f, 0.0f}, {0.0f, 2000.0f, 1000.0f, 1.0f}, 40.0f, 40.0f, 1000.0f);
  ASSERT_TRUE(b.IsActive());
  EXPECT_EQ(npc->m_virtualNpc.m_nRestarts, 1);
  const float L = b.m_fLength;
  EXPECT_NEAR(L, 1000.0f, 1.0f);
  // The rate is curve parameter per second, speed over length. Accelerations below are divided by
  // L for the same reason.
  EXPECT_FLOAT_EQ(b.m_fRate, 100.0f / L);
  // Scripted path: acceleration x 0.25 and the maximum x 0.8.
  npc->m_order.uKind = 2;
  npc->m_order.uAction = 12;
  npc->m_order.uFlags = 1u << 21;
  ASSERT_TRUE(b.Update(kNpcMoveStatesDt));
  // A quarter of 40 is 10, so one frame adds 10/60 to the speed.
  EXPECT_NEAR(b.m_fRate, 100.0f / L + 10.0f / L * kNpcMoveStatesDt, 1e-7f);
  // Far too fast to brake back to the starting 100 in what is left: a quarter of the deceleration.
  b.m_fRate = 900.0f / L;
  b.Update(kNpcMoveStatesDt);
  EXPECT_NEAR(b.m_fRate, 900.0f / L - 10.0f / L * kNpcMoveStatesDt, 1e-6f);
  // Started at the speed it has: it accelerates up to 0.8 of the maximum only.
  b.m_vStartVelocity = {0.0f, 0.0f, 799.9f, 0.0f};
  // One frame of acceleration would give 799.9 + 0.167 = 800.07, just over 0.8 x 1000, so this
  // shows the clamp at work. The start speed is raised along with it; otherwise the follower would
  // be braking back toward 100.
  b.m_fRate = 799.9f / L;
  b.m_fU = 0.0f;
  b.Update(kNpcMoveStatesDt);
  EXPECT_NEAR(b.m_fRate, 800.0f / L, 1e-6f);
  EXPECT_NEAR(b.GetPose().fSpeed, 800.0f, 0.01f);
  // Straight and level: the pose lies on the line with the curve's heading.
  EXPECT_NEAR(b.GetPose().vPosition.x, 0.0f, 1e-3f);
  EXPECT_NEAR(b.GetPose().angles.yaw, 0.0f, 1e-5f);
  int32_t nFrames = 0;
  while (b.IsActive() && nFrames < 1000) {
    const float u = b.m_fU;
    EXPECT_TRUE(b.Update(kNpcMoveStatesDt));
    ++nFrames;
    // The arriving update still returns true and its parameter was below 1 before, so the move
    // ends in the very frame it reaches 1 and not one later. After that Update returns false and
    // the reported speed is the reset value.
    if (!b.IsActive()) EXPECT_LT(u, 1.0f);
  }
  EXPECT_TRUE(b.IsArrived());
  EXPECT_FALSE(b.Update(kNpcMoveStatesDt));
  EXPECT_TRUE(b.IsArrived());
  EXPECT_FLOAT_EQ(b.GetPose().fSpeed, COrv7Obj_MoveOnBezier::kResetSpeed);
}

// The follower advances by distance: on bent curves the step of every frame stays within the speed
// it reports, and that within the maximum.
TEST_F(MoveStatesTest, ABezierMoveNeverFliesFasterThanItsSpeed) {
  COrv7Obj_MoveOnBezier& b = npc->m_bezier;
  const struct {
    zylib::Vector4 velocity, target;
  } rows[] = {
      {{0.0f, 0.0f, 250.0f, 0.0f}, {0.0f, 2000.0f, 3000.0f, 1.0f}},     // straight on
      {{0.0f, 0.0f, 250.0f, 0.0f}, {3000.0f, 2000.0f, 500.0f, 1.0f}},   // a hard turn
      {{0.0f, 0.0f, 250.0f, 0.0f}, {-500.0f, 2000.0f, -2500.0f, 1.0f}}, // back behind
      {{0.0f, -150.0f, 200.0f, 0.0f}, {800.0f, 3500.0f, 1200.0f, 1.0f}}, // diving, target above
  };
  constexpr float kMax = 250.0f;
  for (const auto& row : rows) {
    SetAttitude(0.0f, 0.0f);
    npc->m_vVelocity = row.velocity;
    b.Start({0.0f, 0.0f, 0.0f}, row.target, 40.0f, 40.0f, kMax);
    ASSERT_TRUE(b.IsActive());
    zylib::Vector4 last = Engine().m_pose.m_vPosition;
    float fFlown = 0.0f;
    int32_t nFrames = 0;
    // The bound is two minutes of frames, so a follower that stalls fails the arrival check
    // instead of hanging the test.
    while (b.IsActive() && nFrames < 60 * 120) {
      ASSERT_TRUE(b.Update(kNpcMoveStatesDt));
      ++nFrames;
      if (!b.IsActive()) break;
      const zylib::Vector4& p = b.GetPose().vPosition;
      const float d = std::sqrt((p.x - last.x) * (p.x - last.x) + (p.y - last.y) * (p.y - last.y) + (p.z - last.z) * (p.z - last.z));
      EXPECT_LE(b.GetPose().fSpeed, kMax + 1e-3f) << row.target.x << " frame " << nFrames;
      // An even step in the curve parameter covers more ground where the curve is stretched, which
      // would show here as a step longer than the speed allows. At 250 a frame may cover about
      // 4.17; the factor 1.002 is for rounding and for the chord. The first frame is not checked.
      if (nFrames > 1) EXPECT_LE(d, b.GetPose().fSpeed * kNpcMoveStatesDt * 1.002f) << row.target.x << " frame " << nFrames;
      fFlown += d;
      last = p;
    }
    EXPECT_TRUE(b.IsArrived()) << row.target.x;
    // The loop leaves before adding the arriving frame, so the sum falls short by up to one step,
    // which the 1 percent allows for.
    EXPECT_NEAR(fFlown, b.m_fLength, b.m_fLength * 0.01f) << row.target.x;
  }
}

TEST_F(MoveStatesTest, ABezierToItsOwnStartPointArrivesAtOnce) {
  COrv7Obj_MoveOnBezier& b = npc->m_bezier;
  // Start and end coincide, so the length is zero and speed over length would not be finite. The
  // follower has to report arrival without ever being active and keep a usable pose.
  b.Start({0.0f, 0.0f, 0.0f}, Engine().m_pose.m_vPosition, 40.0f, 40.0f, 200.0f);
  EXPECT_FALSE(b.IsActive());
  EXPECT_TRUE(b.IsArrived());
  EXPECT_FALSE(b.Update(kNpcMoveStatesDt));
  EXPECT_TRUE(std::isfinite(b.GetPose().vPosition.x));
}

TEST_F(MoveStatesTest, AMoveTargetBelowTheReferenceHeightIsFlownAtReferencePlus100) {
  COrv7Unit unit;
  UseUnit(unit);
  unit.m_fReferenceHeight = 500.0f;
  unit.m_current.m_mtxRotation.SetIdentity();
  // The unit is at height 100, below its reference height of 500, so the state has to steer for
  // 500 + 100 = 600 instead.
  unit.m_current.m_vPosition = {0.0f, 100.0f, 3000.0f, 1.0f};
  npc->m_order.uKind = 2;
  npc->m_order.fSpeed = 720.0f;
  SetAttitude(0.0f, 0.0f);
  npc->ChangeState(&npc->m_stateMove);
  Step();
  // The results are saved before the second steering call overwrites them in the same engine
  // fields.
  const float fPitch = Engine().m_pitchTurnAngle, fRoll = Engine().m_rollTurnAngle, fCap = Engine().m_speedCap;
  // The same steering straight at the raised point.
  zylib::CZyLocator raised = unit.m_current;
  raised.m_vPosition.y = 600.0f;
  ClearRequests();
  float c = 0.0f;
  const zylib::Vector4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
  // The order's speed of 720 x 0.2777778 is the 200 passed here. With the raised point and equal
  // arguments, the direct call must give the very numbers the state produced.
  npc->SteerToLocator(raised, 200.0f, &c, &offset, 1.0f, npc->GetControlFactor(), true, true);
  EXPECT_FLOAT_EQ(Engine().m_pitchTurnAngle, fPitch);
  EXPECT_FLOAT_EQ(Engine().m_rollTurnAngle, fRoll);
  EXPECT_FLOAT_EQ(Engine().m_speedCap, fCap);
}

TEST_F(MoveStatesTest, StopLevelsRollsIntoTheLoiterBankAndYawsTowardTheUnit) {
  COrv7Unit unit;
  UseUnit(unit);
  unit.m_current.m_vPosition = {3000.0f, 2000.0f, 0.0f, 1.0f};
  auto& s = npc->m_stateStop;
  SetAttitude(0.0f, 0.0f);
  npc->ChangeState(&s);
  Step();
  EXPECT_EQ(s.GetPhase(), 1);
  EXPECT_FLOAT_EQ(Engine().m_speedCap, 138.888901f);
  Step();
  // The loiter bank is 60 degrees with the right wing down. The attitude is then set to it by
  // hand, which lets the next update go on to phase 2.
  EXPECT_NEAR(Engine().m_rollTurnAngle, -1.04719758f, 1e-6f);
  SetAttitude(-1.04719758f, 0.0f);
  Step();
  EXPECT_EQ(s.GetPhase(), 2);
  // The yaw bias builds up over frames and is not cleared between them, so the test compares it
  // with its own earlier value.
  const float fBias = Engine().m_fYawBias;
  Step();  // the unit is off to the right: the yaw bias grows
  EXPECT_GT(Engine().m_fYawBias, fBias);
  EXPECT_EQ(s.GetPhase(), 2);
}

TEST_F(MoveStatesTest, NoneLevelsTheWingsThenHoldsTheNoseLevel) {
  auto& s = npc->m_stateNone;
  SetAttitude(0.5f, 0.3f);
  Engine().m_speed = 100.0f;
  npc->ChangeState(&s);
  Step();
  EXPECT_EQ(s.GetPhase(), 0);
  EXPECT_FLOAT_EQ(Engine().m_rollInput, 1.0f);
  EXPECT_FLOAT_EQ(Engine().m_speedCap, npc->GetCruiseSpeed());
  SetAttitude(0.0f, 0.3f);
  // The first of these two updates finds the wings level and changes the phase, the second asks
  // for the pitch. The angle is relative to the present nose: 0 - 0.3 = -0.3.
  Step();
  Step();
  EXPECT_EQ(s.GetPhase(), 1);
  EXPECT_NEAR(Engine().m_pitchTurnAngle, -0.3f, 1e-5f);
}

// The whole chain with no fakes: the unit's move order (action 12) selects MoveOnBezier in the
// aircraft's own frame, the state turns, levels and starts the follower, and the follower's pose
// becomes the aircraft's until it reaches the order's point.
TEST_F(MoveStatesTest, AMoveOrderFliesTheBezierFromTheFrameToTheOrdersPoint) {
  test::OrderData orders;
  std::vector<uint8_t>& move = orders.Add(0, COrv7Unit_OrderBase::kMove, COrv7Unit_OrderBase::kMoveBytes);
  const float point[3] = {0.0f, 2000.0f, 2500.0f};
  // The order is raw bytes: the target's three floats start at offset 520 and the action is the
  // single byte at 617. Both are written before Build puts the data together.
  std::memcpy(&move[520], point, sizeof(point));
  move[617] = 12;
  orders.Build();
  COrv7Unit unit;
  unit.SetOrderData(orders.View(), orders.Bounds());
  UseUnit(unit);
  unit.StartOrder(0);
  zylib::Matrix34 level;
  level.SetIdentity();
  npc->SetNextMatrix(level);
  npc->UpdateTransform(true);
  int32_t nFrames = 0;
  bool bStarted = false;
  float fLastZ = 0.0f;
  while (nFrames < 3000) {
    // Logic comes first and chooses the pose, the transform takes it over, and the velocity is
    // derived last. The order matters because the follower starts from the velocity of the frame
    // before.
    npc->UpdateLogic(kNpcMoveStatesDt, 0);
    npc->UpdateTransform(false);
    npc->UpdateVelocity(kNpcMoveStatesDt);
    ++nFrames;
    if (npc->m_bezier.IsActive()) {
      bStarted = true;
      // The target lies straight ahead, so on the curve the aircraft may not slip backwards from
      // one frame to the next.
      EXPECT_GE(npc->GetPosition().z, fLastZ - 1e-3f);
      fLastZ = npc->GetPosition().z;
    }
    if (bStarted && npc->m_bezier.IsArrived()) break;
  }
  ASSERT_TRUE(bStarted);
  EXPECT_TRUE(npc->m_bezier.IsArrived());
  EXPECT_NEAR(npc->GetPosition().z, 2500.0f, 50.0f);
  EXPECT_NEAR(npc->GetPosition().y, 2000.0f, 1.0f);
  // One more frame of logic must leave the Bezier state; the position check after it shows that
  // the handover back to the engine moves the aircraft by no more than a little.
  npc->UpdateLogic(kNpcMoveStatesDt, 0);
  EXPECT_NE(npc->GetMainState(), &npc->m_stateMoveOnBezier);
  // The engine flies on from the curve's end: no jump back.
  npc->UpdateTransform(false);
  EXPECT_NEAR(npc->GetPosition().z, 2500.0f, 60.0f);
}

// ---- relative path follower

class RelativePathTest : public MoveStatesTest {
protected:
  void SetUp() override {
    MoveStatesTest::SetUp();
    zylib::Matrix34 level;
    level.SetIdentity();
    npc->SetNextMatrix(level);
    npc->SetNextPosition({0.0f, 100.0f, 0.0f, 1.0f});
    npc->UpdateTransform(true);
    npc->m_vVelocity = {0.0f, 0.0f, 100.0f, 0.0f};
  }
  void UsePath(const std::vector<SFlightPathKey>& k, uint32_t uFlags = 0) {
    // The path is given the address of the keys, so they are copied into the fixture to live as
    // long as it does. The centre is computed last, from keys and count, and flags and anchors are
    // cleared so that a test can call this again.
    keys = k;
    path.SetKeys(keys.data());
    const int32_t n = static_cast<int32_t>(keys.size());
    path.SetKeyCount(&n);
    path.m_uFlags = uFlags;
    path.m_pAnchorObject = nullptr;
    path.m_pAnchorUnit = nullptr;
    path.ComputeCentre();
  }
  std::vector<SFlightPathKey> keys;
  COrv7FlightPath path;
};

TEST_F(RelativePathTest, TheApproachLastsOneAndAHalfTimesTheCurveAtTheSameSpeed) {
  UsePath(pathtest::Straight(5, 100.0f, 2000.0f));
  COrv7Obj_RelativeFlightPath& r = npc->m_relativePath;
  r.SetPath(&path);
  r.StartApproach({0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 125.0f);
  ASSERT_EQ(r.GetPhase(), COrv7Obj_RelativeFlightPath::kApproach);
  // The gap of 2000 to the first key becomes an approach of 3000. At a steady 100, with both
  // accelerations zero, that takes 30 s or 1800 frames.
  EXPECT_NEAR(r.m_fLength, 3000.0f, 1.0f);
  EXPECT_EQ(npc->m_virtualNpc.m_nRestarts, 1);
  int32_t nFrames = 0;
  while (r.GetPhase() == COrv7Obj_RelativeFlightPath::kApproach && nFrames < 4000) {
    ASSERT_TRUE(r.Update(kNpcMoveStatesDt));
    ++nFrames;
  }
  EXPECT_NEAR(static_cast<float>(nFrames), 1800.0f, 2.0f);
  EXPECT_EQ(r.GetPhase(), COrv7Obj_RelativeFlightPath::kOnPath);
  // The ride follows the keys by time, then ends and finishes.
  ASSERT_TRUE(r.Update(kNpcMoveStatesDt));
  EXPECT_NEAR(r.GetPose().vPosition.z, 2000.0f + 100.0f * r.GetPathTime(), 1.0f);
  EXPECT_NEAR(r.GetPose().fSpeed, 100.0f, 1e-3f);
  while (r.Update(kNpcMoveStatesDt) && nFrames < 10000) ++nFrames;
  // Reaching the last key gives the ended phase first. The path counts as finished only after one
  // further update, and that one returns false as well.
  EXPECT_EQ(r.GetPhase(), COrv7Obj_RelativeFlightPath::kEnded);
  EXPECT_FALSE(r.Update(kNpcMoveStatesDt));
  EXPECT_TRUE(r.IsFinished());
  EXPECT_FALSE(r.IsActive());
}

TEST_F(RelativePathTest, TheApproachOfABentCurveFliesWithinItsReportedSpeed) {
  // The path starts off to the side and heads back across: the approach curve bends hard.
  std::vector<SFlightPathKey> k = pathtest::Straight(5, 100.0f, 2000.0f);
  // Moving the keys aside and turning their velocity to -x makes the approach arrive across its
  // own direction, where stepping by curve parameter instead of by distance would show as bursts
  // of speed.
  for (SFlightPathKey& key : k) {
    key.vPosition.x += 1500.0f;
    key.vVelocity = {-100.0f, 0.0f, 0.0f, 0.0f};
  }
  UsePath(k);
  COrv7Obj_RelativeFlightPath& r = npc->m_relativePath;
  r.SetPath(&path);
  r.StartApproach({0.0f, 0.0f, 0.0f}, 30.0f, 30.0f, 250.0f);
  ASSERT_EQ(r.GetPhase(), COrv7Obj_RelativeFlightPath::kApproach);
  zylib::Vector4 last = npc->GetPosition();
  int32_t nFrames = 0;
  while (r.GetPhase() == COrv7Obj_RelativeFlightPath::kApproach && nFrames < 60 * 120) {
    ASSERT_TRUE(r.Update(kNpcMoveStatesDt));
    ++nFrames;
    if (r.GetPhase() != COrv7Obj_RelativeFlightPath::kApproach) break;
    const zylib::Vector4& p = r.GetPose().vPosition;
    const float d = std::sqrt((p.x - last.x) * (p.x - last.x) + (p.y - last.y) * (p.y - last.y) + (p.z - last.z) * (p.z - last.z));
    if (nFrames > 1) {
      EXPECT_LE(d, 250.0f * kNpcMoveStatesDt) << "frame " << nFrames;
      EXPECT_LE(d, r.GetPose().fSpeed * kNpcMoveStatesDt * 1.005f) << "frame " << nFrames;
    }
    EXPECT_LE(r.GetPose().fSpeed, 250.0f) << "frame " << nFrames;
    last = p;
  }
  EXPECT_EQ(r.GetPhase(), COrv7Obj_RelativeFlightPath::kOnPath);
}

TEST_F(RelativePathTest, PathFlagsFadeTheRidesWobble) {
  const struct {
    uint32_t uFlags;
    float fTime;
    float fOffset;
  } rows[] = {{0u, 1.0f, 10.0f}, {0x10u, 1.0f, 0.0f}, {0x4u, 0.0f, 10.0f}, {0x4u, 4.0f, 5.0f}, {0x4u, 8.5f, 0.0f}};
  for (const auto& row : rows) {
    UsePath(pathtest::Straight(11, 100.0f, 0.0f), row.uFlags);
    COrv7Obj_RelativeFlightPath& r = npc->m_relativePath;
    r.StartOnPath(&path);
    ASSERT_EQ(r.GetPhase(), COrv7Obj_RelativeFlightPath::kOnPath);
    // The light pilot's sideways position is the wobble that is laid over the path. Setting it by
    // hand gives a known offset; the plain position must stay free of it.
    npc->m_virtualNpc.Pose().m_vPosition = {10.0f, 0.0f, 0.0f, 1.0f};
    // Update adds one frame first, so the time is set a frame early to land on the row's value,
    // even if that starts it just below zero.
    r.m_fPathTime = row.fTime - kNpcMoveStatesDt;
    ASSERT_TRUE(r.Update(kNpcMoveStatesDt));
    EXPECT_NEAR(r.GetPose().vPosition.x, row.fOffset, 1e-3f) << row.uFlags << " " << row.fTime;
    EXPECT_NEAR(r.m_vPlainPosition.x, 0.0f, 1e-4f);
  }
}

TEST_F(RelativePathTest, AnAnchorTurningNinetyDegreesCarriesTheRemainingCurve) {
  COrv7ObjAircraftNpc2 carrier;
  carrier.SetNextPosition({0.0f, 0.0f, 0.0f, 1.0f});
  zylib::Matrix34 level;
  level.SetIdentity();
  carrier.SetNextMatrix(level);
  carrier.UpdateTransform(true);
  UsePath(pathtest::Straight(5, 100.0f, 2000.0f));
  path.m_pAnchorObject = &carrier;
  // UsePath has just computed a centre from the keys. It is replaced by the carrier's own
  // position, so that the path turns about the origin.
  path.SetCentre({0.0f, 0.0f, 0.0f, 1.0f});
  COrv7Obj_RelativeFlightPath& r = npc->m_relativePath;
  r.SetPath(&path);
  r.StartApproach({0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 125.0f);
  zylib::Vector4 before[4];
  r.GetApproachCurve(before);
  EXPECT_NEAR(before[3].z, 2000.0f, 1e-3f);
  // The carrier turns right by 90 degrees: the whole curve turns about it.
  zylib::Matrix34 right = {};
  // These rows send a point (x, y, z) to (z, y, -x), so the curve's end 2000 ahead moves to x =
  // 2000. That is the pair of equations checked below.
  right.row[0] = {0.0f, 0.0f, -1.0f, 0.0f};
  right.row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  right.row[2] = {1.0f, 0.0f, 0.0f, 0.0f};
  carrier.SetNextMatrix(right);
  carrier.UpdateTransform(true);
  zylib::Vector4 after[4];
  // No update lies between the two readings, so the curve follows its anchor at the moment it is
  // asked for. Its end still meets the first key as the anchored path reports it, so no gap opens
  // as the carrier turns.
  r.GetApproachCurve(after);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(after[i].x, before[i].z, 1e-2f) << i;
    EXPECT_NEAR(after[i].z, -before[i].x, 1e-2f) << i;
  }
  SFlightPathKey k0;
  ASSERT_TRUE(path.CopyKeyAnchored(0, &k0));
  EXPECT_NEAR(after[3].x, k0.vPosition.x, 1e-2f);
  EXPECT_NEAR(after[3].z, k0.vPosition.z, 1e-2f);
  ASSERT_TRUE(r.Update(kNpcMoveStatesDt));
  EXPECT_GT(r.GetPose().vPosition.x, -1e-3f);
}

TEST_F(RelativePathTest, AnOwnerOnTheFirstKeyRidesAtOnce) {
  // The first key is where the aircraft already is, so there is no approach to fly: the follower
  // skips that phase instead of dividing by a length of zero.
  UsePath(pathtest::Straight(3, 100.0f, 0.0f));
  COrv7Obj_RelativeFlightPath& r = npc->m_relativePath;
  r.SetPath(&path);
  r.StartApproach({0.0f, 0.0f, 0.0f}, 10.0f, 10.0f, 125.0f);
  EXPECT_EQ(r.GetPhase(), COrv7Obj_RelativeFlightPath::kOnPath);
  EXPECT_TRUE(r.Update(kNpcMoveStatesDt));
  EXPECT_TRUE(std::isfinite(r.GetPose().vPosition.z));
}

TEST_F(RelativePathTest, MoveOnPathWithFlagBit11RidesThePathAtOnceAndEndsWhenItFinishes) {
  std::vector<SFlightPathKey> block;
  pathtest::PathSpec spec;
  spec.name = "ride";
  const std::vector<SFlightPathKey> k = pathtest::Straight(3, 100.0f, 500.0f);
  spec.keyCount = static_cast<int32_t>(k.size());
  // The descriptor refers to keys by their offset in the shared block, so they are appended before
  // it is built. The order then finds the path by group number 77 and the hash of its name.
  spec.keyOffset = pathtest::AppendKeys(&block, k);
  pathtest::GroupSpec group{"g", 77, {spec}};
  const std::vector<uint8_t> bytes = pathtest::Descriptor({group});
  COrv7FlightPathDataBase::Create();
  COrv7FlightPathDataBase::GetInstance()->Load(bytes.data(), static_cast<uint32_t>(bytes.size()), block.data(),
                                               static_cast<uint32_t>(block.size() * sizeof(SFlightPathKey)));
  npc->m_order.uKind = 2;
  npc->m_order.uFlags = 1u << 11;
  npc->m_order.nPathId = 77;
  npc->m_order.nPathSubId = pathtest::Hash("ride");
  npc->ChangeState(&npc->m_stateMoveOnPath);
  EXPECT_EQ(npc->m_stateMoveOnPath.GetPhase(), 4);
  EXPECT_EQ(npc->m_relativePath.GetPhase(), COrv7Obj_RelativeFlightPath::kOnPath);
  int32_t nFrames = 0;
  while (npc->GetMainState() == &npc->m_stateMoveOnPath && nFrames < 1000) {
    // Step drives just the main state, so the follower is advanced here by hand, ahead of it, and
    // the state sees the finish in the same frame.
    npc->m_relativePath.Update(kNpcMoveStatesDt);
    Step();
    ++nFrames;
  }
  EXPECT_NEAR(static_cast<float>(nFrames), 122.0f, 2.0f);  // two seconds of keys, then the end
  EXPECT_FALSE(npc->m_relativePath.HasPath());
  COrv7FlightPathDataBase::Release();
}

// ---- the light pilot

TEST_F(MoveStatesTest, TheLightPilotsStatesNameThemselves) {
  COrv7ObjAircraftVirtualNpc2& v = npc->m_virtualNpc;
  const char* const names[9] = {"Straight", "Level", "Turn", "Break", "Barrel", "Roll", "Yaw", "Pitch", "Slalom"};
  char buffer[kNpcStateNameSize];
  for (int32_t k = 0; k < 9; ++k) {
    ASSERT_NE(v.GetCommandStateForKind(k), nullptr);
    v.GetCommandStateForKind(k)->GetName(buffer);
    EXPECT_EQ(std::string(buffer), names[k]);
  }
  // The light pilot knows the nine basic kinds; kinds from 9 up, which are special manoeuvres for
  // the full pilot, give it nothing.
  EXPECT_EQ(v.GetCommandStateForKind(9), nullptr);
  v.GetActCommand()->GetName(buffer);
  EXPECT_EQ(std::string(buffer), "ActCommand");
  v.GetAvoidPath()->GetName(buffer);
  EXPECT_EQ(std::string(buffer), "AvoidPath");
}

TEST_F(MoveStatesTest, WithoutPatternsOnlyAvoidPathMovesTheLightPilotAndItSwitchesInTheSameStep) {
  COrv7ObjAircraftVirtualNpc2& v = npc->m_virtualNpc;
  v.Restart();
  EXPECT_EQ(v.GetPose().m_vPosition.x, 0.0f);
  // The light pilot has an engine of its own, which takes over the owner's speed as it steps.
  Engine().m_speed = 150.0f;
  v.Step(kNpcMoveStatesDt);
  EXPECT_EQ(v.GetSubState(), v.GetActCommand());
  EXPECT_EQ(v.GetCommandState(), nullptr);
  EXPECT_FLOAT_EQ(v.GetEngine()->m_speed, 150.0f);
  // With no patterns to fly, a second of steps must leave it on its line: x and y stay at zero and
  // only z may change.
  for (int32_t i = 0; i < 60; ++i) v.Step(kNpcMoveStatesDt);
  EXPECT_NEAR(v.GetPose().m_vPosition.x, 0.0f, 1e-4f);
  EXPECT_NEAR(v.GetPose().m_vPosition.y, 0.0f, 1e-4f);
  // Strayed past the return radius: AvoidPath takes over in that step and rolls toward the line.
  v.Pose().m_vPosition = {100.0f, 0.0f, v.GetPose().m_vPosition.z, 1.0f};
  v.Step(kNpcMoveStatesDt);
  EXPECT_EQ(v.GetSubState(), v.GetAvoidPath());
  for (int32_t i = 0; i < 20; ++i) v.Step(kNpcMoveStatesDt);
  EXPECT_EQ(v.GetSubState(), v.GetAvoidPath());
  EXPECT_GT(std::fabs(BankOfRows(v.GetPose().m_mtxRotation)), 0.01f);
  // Back inside: AvoidPath ends, and the step after it ActCommand starts again.
  v.Pose().m_vPosition = {0.0f, 0.0f, v.GetPose().m_vPosition.z, 1.0f};
  v.Step(kNpcMoveStatesDt);
  EXPECT_EQ(v.GetSubState(), nullptr);
  v.Step(kNpcMoveStatesDt);
  EXPECT_EQ(v.GetSubState(), v.GetActCommand());
}

// The light pilot's patterns are set 18 of the table, after the flag-command list; the evasion
// codes never reach it.
TEST_F(MoveStatesTest, TheLightPilotFliesPatternSet18) {
  test::NpcAiImage m;
  const uint32_t c = m.Command(2.0f, 2);  // a turn
  m.Slot(NpcActionPatternTable::kVirtualSet, m.Set({{m.Header(100), m.Sequence({c})}}));
  NpcActionPatternTable table;
  ASSERT_TRUE(table.Bind(m.m_bytes.data(), m.m_bytes.size(), 0));
  ASSERT_NE(table.GetSet(NpcActionPatternTable::kVirtualSet), nullptr);
  EXPECT_EQ(table.GetSet(17), nullptr);  // the flag-command list is no set
  // Performance data, patterns and table are locals passed by address, and the aircraft outlives
  // this test body. That is why the pilot's table pointer and the light pilot's data are taken
  // back at the end.
  NpcFlightSpec spec = DefaultNpcFlightSpec();
  SNpcAircraftData data;
  data.pPerformance = &spec;
  data.pPatterns = &table;
  COrv7ObjAircraftVirtualNpc2& v = npc->m_virtualNpc;
  v.BindAiData(&data);
  v.Restart();
  v.Step(kNpcMoveStatesDt);
  v.Step(kNpcMoveStatesDt);
  EXPECT_EQ(v.GetSubState(), v.GetActCommand());
  EXPECT_EQ(v.GetCommandState(), v.GetCommandStateForKind(2));
  // An NPC's evasion code 18 finds no set there.
  npc->m_pPatterns = &table;
  // The table does hold a set in slot 18, so a lookup by the bare code would find it; the action
  // state has to refuse a code in that range.
  npc->m_nEvasionCode = 18;
  npc->ChangeSubState(&npc->m_stateActCommand, true);
  EXPECT_EQ(npc->m_stateActCommand.m_pPatternSet, nullptr);
  npc->ChangeSubState(nullptr, true);
  npc->m_pPatterns = nullptr;
  v.BindAiData(nullptr);
}

TEST_F(RelativePathTest, ThePathsBlendLevelIsTheDogfightLevelWhileItIsRidden) {
  UsePath(pathtest::Straight(3, 100.0f, 500.0f));
  path.m_nDfmBlendLevel = 5;
  EXPECT_EQ(GetNpcPathDfmLevel(npc.get()), 0);
  npc->m_relativePath.StartOnPath(&path);
  EXPECT_EQ(GetNpcPathDfmLevel(npc.get()), 5);
  // The addresses are compared, not the contents: the dogfight level must be the very record of
  // blend level 5. Both before the ride and after Reset the level is 0, so the path counts only
  // while it is being ridden.
  EXPECT_EQ(&SelectDfmLevelData(npc.get()), &GetBlendLevelRecord(5));
  npc->m_relativePath.Reset();
  EXPECT_EQ(GetNpcPathDfmLevel(npc.get()), 0);
}

}  // namespace
