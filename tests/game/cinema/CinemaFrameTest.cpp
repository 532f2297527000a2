// The frame application of active instances: the stick clamp, the 16:9 field of view, the camera
// blend, the gear step, the bone axis and the camera and bone calls made at a frame end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CinemaTestData.h"
#include "cinefile/CinemaWriter.h"
#include "engine/model/Actor.h"
#include "game/cinema/CinemaFrame.h"
#include "game/cinema/CinemaManager.h"
#include "game/object/ObjAircraft.h"
#include "game/object/ObjCinema.h"
#include "game/object/core/ObjManager.h"

namespace {

constexpr float kCinemaFramePi = 3.14159265f;

// The stick (0.3, 0.4) has length 0.5 and comes out as (0.375, 0.5), length 0.625, so it is scaled
// by 1.25 with its 3:4 direction kept. The same factor at length 1 would give 1.25, which is cut
// back to 1.
TEST(CinemaFrame, TheStickKeepsItsDirectionAndGrowsToOne) {
  float x = 0.3f, y = 0.4f;
  ClampStick(&x, &y);
  EXPECT_NEAR(x, 0.375f, 1e-6f);
  EXPECT_NEAR(y, 0.5f, 1e-6f);
  x = 0.6f;
  y = 0.8f;
  ClampStick(&x, &y);
  EXPECT_NEAR(x, 0.6f, 1e-6f) << "length 1 stays 1";
  EXPECT_NEAR(y, 0.8f, 1e-6f);
  // Both values are 2^-17, and the exact comparisons below show that they pass through without any
  // scaling.
  x = 1.0f / 131072.0f;
  y = -1.0f / 131072.0f;
  ClampStick(&x, &y);
  EXPECT_EQ(x, 1.0f / 131072.0f) << "a resting stick is left alone";
  EXPECT_EQ(y, -1.0f / 131072.0f);
}

TEST(CinemaFrame, TheVerticalFieldOfViewIsTakenAtSixteenByNine) {
  // Half of 90 degrees has tangent 1; times 9/16 that is 0.5625, whose arc tangent is 29.358
  // degrees, doubled to 58.7155.
  EXPECT_NEAR(CinemaVerticalFov(kCinemaFramePi / 2.0f) * 180.0f / kCinemaFramePi, 58.7155f, 1e-3f);
  EXPECT_NEAR(CinemaVerticalFov(0.0f), 0.0f, 1e-7f);
  // Factors outside 0 to 1 stop at the nearer end instead of running past it.
  EXPECT_NEAR(LerpClamped(2.0f, 4.0f, 1.5f), 4.0f, 1e-7f);
  EXPECT_NEAR(LerpClamped(2.0f, 4.0f, -1.0f), 2.0f, 1e-7f);
}

TEST(CinemaFrame, ABlendEndsAtItsDurationAndAnEmptyOneAtOnce) {
  CinemaCameraView from, to, out;
  from.locator.GetPosition() = {0.0f, 0.0f, 0.0f, 1.0f};
  to.locator.GetPosition() = {10.0f, 0.0f, 0.0f, 1.0f};
  from.fFov = 1.0f;
  to.fFov = 2.0f;
  float t = 0.0f;
  // The step is added to t before the view is mixed: t becomes 0.5 of 1, where a sine ease also
  // gives one half, so x is 5 and the field of view 1.5.
  EXPECT_FALSE(BlendCameraView(0.5f, &t, 1.0f, from, to, &out, true));
  EXPECT_NEAR(out.locator.GetPosition().x, 5.0f, 1e-4f) << "halfway on the sine ease";
  EXPECT_NEAR(out.fFov, 1.5f, 1e-5f);
  // 0.5 + 0.75 would be 1.25; t is held at the duration, and true reports that the blend is over.
  EXPECT_TRUE(BlendCameraView(0.75f, &t, 1.0f, from, to, &out, true));
  EXPECT_EQ(t, 1.0f);
  EXPECT_NEAR(out.locator.GetPosition().x, 10.0f, 1e-4f);
  t = 0.0f;
  // With no time passed the view is already the target but the result is still false; it turns
  // true only once a step carries t past the duration, as the 1/60 s below does.
  EXPECT_FALSE(BlendCameraView(0.0f, &t, 1.0f / 131072.0f, from, to, &out, false));
  EXPECT_NEAR(out.fFov, 2.0f, 1e-6f) << "a duration under 2^-16 ends at the target";
  EXPECT_NEAR(out.locator.GetPosition().x, 10.0f, 1e-6f);
  EXPECT_TRUE(BlendCameraView(1.0f / 60.0f, &t, 1.0f / 131072.0f, from, to, &out, false));
}

// The first argument is the gear state: 0 holds it up, 1 lowers, 2 raises and 3 holds it down. The
// position runs from 0 to W in steps of 1/29.97, and the second output follows it from -1 when up
// to 1 when down.
TEST(CinemaFrame, TheGearStepsAFrameAtATime) {
  float fPos = 0.0f, fGear = 0.0f;
  const float w = 1.0f;
  StepCinemaGear(0, w, &fPos, &fGear);
  EXPECT_EQ(fPos, 0.0f);
  EXPECT_EQ(fGear, -1.0f);
  StepCinemaGear(1, w, &fPos, &fGear);
  EXPECT_NEAR(fPos, 1.0f / 29.97f, 1e-6f);
  EXPECT_NEAR(fGear, fPos - 1.0f, 1e-6f);
  // With W = 1 the full travel takes 30 steps, so 100 steps check that the position is clamped and
  // does not overshoot.
  for (int i = 0; i < 100; ++i) StepCinemaGear(1, w, &fPos, &fGear);
  EXPECT_EQ(fPos, w) << "lowering stops at W";
  StepCinemaGear(2, w, &fPos, &fGear);
  EXPECT_NEAR(fPos, w - 1.0f / 29.97f, 1e-6f);
  // State 3 jumps straight to W from wherever the position was, with no step.
  StepCinemaGear(3, w, &fPos, &fGear);
  EXPECT_EQ(fPos, w);
  EXPECT_EQ(fGear, 1.0f);
  for (int i = 0; i < 100; ++i) StepCinemaGear(2, w, &fPos, &fGear);
  EXPECT_EQ(fPos, 0.0f) << "raising stops at 0";
}

// The cases sit on the edges of the two code ranges: 32794 to 32819 turn about Y and 32820 to
// 32828 about X. The codes just outside give 0, meaning no bone axis.
TEST(CinemaFrame, RotationCodesNameTheirAxis) {
  EXPECT_EQ(CinemaBoneAxis(32793), 0);
  EXPECT_EQ(CinemaBoneAxis(32794), 'Y');
  EXPECT_EQ(CinemaBoneAxis(32819), 'Y');
  EXPECT_EQ(CinemaBoneAxis(32820), 'X');
  EXPECT_EQ(CinemaBoneAxis(32828), 'X');
  EXPECT_EQ(CinemaBoneAxis(32829), 0);
}

TEST(CinemaFrame, FlightAndPartAnimationInputsKeepTheirOrder) {
  float s[24];
  // Each slot holds its own index, so an output value names the slot it came from. Slot 13 is the
  // exception, because it is changed on the way: 1.5 comes out as 0.5.
  for (int i = 0; i < 24; ++i) s[i] = static_cast<float>(i);
  s[13] = 1.5f;
  float o[12];
  ASSERT_EQ(CinemaFlightInputs(s, false, o), 11u);
  const float kExpected[12] = {20, 21, 22, 12, 0.5f, 14, 15, 16, 17, 18, 19, 23};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(o[i], kExpected[i]) << i;
  // The array starts uninitialised, so this 0 must have been written by the call, even though it
  // reports only 11 inputs.
  EXPECT_EQ(o[11], 0.0f) << "slot 23 only from version 2.13";
  ASSERT_EQ(CinemaFlightInputs(s, true, o), 12u);
  EXPECT_EQ(o[11], 23.0f);
  float p[8];
  CinemaPartAnimInputs(s, -0.25f, p);
  // The order differs from the flight inputs: slot 22 comes before 21, and slot 12 is divided by
  // 3.6 and placed near the end. The last value is the second argument, handed through unchanged.
  const float kParts[8] = {20, 22, 21, 0.5f, 14, 1.0f, 12 * 0.2777778f, -0.25f};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(p[i], kParts[i]) << i;
  int32_t n[4];
  // Each 32-bit value packs two 16-bit codes, low half first. 0xFFFF becomes -1, yet 32819 stays
  // positive although its top bit is set, so the halves are not simply sign-extended.
  CinemaEntryCodes(32819u | 0xFFFFu << 16, 399u | 32820u << 16, n);
  EXPECT_EQ(n[0], 32819);
  EXPECT_EQ(n[1], -1);
  EXPECT_EQ(n[2], 399);
  EXPECT_EQ(n[3], 32820);
}

// Recording fakes for the application's services: each call is logged in order.
struct Recorded {
  std::vector<std::string> log;
  float fFov = 0.0f;
  float fX = 0.0f;
  std::vector<uint32_t> codes;
  std::vector<char> axes;
  float fRadians = 0.0f;
  std::vector<float> inputs;
  bool bPlayer = false;
  bool bKnown = true;
  // The services are plain function pointers without a context argument, so the fakes share this
  // one global; SetUp resets it. bKnown is the answer of FakeLive, and nNext is the handle given
  // to a newly started effect.
  int32_t nNext = 7;
} g_rec;

// The curve data is ignored. Slot 0 returns the frame asked for, so a recorded x tells which local
// frame was evaluated; slot 8 feeds the camera's field of view in radians and slot 9 the bone
// angle in degrees.
bool FakeEvaluate(const void*, float fFrame, float afSlots[24]) {
  for (int i = 0; i < 24; ++i) afSlots[i] = 0.0f;
  afSlots[0] = fFrame;  // x follows the frame
  afSlots[7] = 1.0f;    // identity rotation
  afSlots[8] = kCinemaFramePi / 2.0f;
  afSlots[9] = 90.0f;
  afSlots[12] = 36.0f;
  return true;
}
void FakeCamera(const zylib::CZyLocator& l, float fFov) {
  g_rec.log.push_back("camera");
  g_rec.fFov = fFov;
  g_rec.fX = l.GetPosition().x;
}
bool FakeBone(ORV::COrv7ObjBase*, uint32_t uCode, char cAxis, float fRadians) {
  g_rec.log.push_back("bone");
  g_rec.codes.push_back(uCode);
  g_rec.axes.push_back(cAxis);
  g_rec.fRadians = fRadians;
  return true;
}
void FakeInputs(ORV::COrv7ObjBase*, const float* p, uint32_t n, bool bPlayer) {
  g_rec.log.push_back("inputs");
  g_rec.inputs.assign(p, p + n);
  g_rec.bPlayer = bPlayer;
}
// The log tells whether the caller passed carried values or null. Adding 1 each time shows whether
// the same storage comes back on the next frame.
void FakePartStep(ORV::COrv7ObjBase*, const float[8], float* pCarried) {
  g_rec.log.push_back(pCarried ? "step carried" : "step");
  if (pCarried) pCarried[0] += 1.0f;
}
// The call is logged, so the expected logs, which hold no "find", also prove that this lookup was
// not made.
int32_t FakeFind(uint32_t) {
  g_rec.log.push_back("find");
  return 3;
}
bool FakeLive(int32_t) { return g_rec.bKnown; }
// Hash 0xBAD stands for an effect the manager will not take, which leads to the one-shot path.
bool FakeAccepts(uint32_t uHash, bool) { return uHash != 0xBAD; }
int32_t FakeStart(uint32_t, int32_t nHandle, const zylib::Vector4&, const zylib::Matrix34&, bool bComposite) {
  g_rec.log.push_back(bComposite ? "start composite" : "start");
  // A handle of -1 asks for a new effect; any other handle is kept and returned.
  return nHandle == -1 ? g_rec.nNext : nHandle;
}
void FakeOneShot(uint32_t, const zylib::Vector4&, const zylib::Matrix34&) { g_rec.log.push_back("one-shot"); }
void FakeStop(int32_t) { g_rec.log.push_back("stop"); }
void FakeMove(int32_t n, const zylib::Vector4&, const zylib::Matrix34&) { g_rec.log.push_back("move " + std::to_string(n)); }

// The attachment point lies 2 above the origin with no rotation, so the offset in the
// reference-point test can be worked out by hand.
bool FakePoint(ORV::COrv7ObjBase*, int32_t nSlot, uint32_t uPoint, zylib::Vector4* pPos, zylib::Matrix34* pRot) {
  g_rec.log.push_back("point " + std::to_string(nSlot) + ":" + std::to_string(uPoint));
  *pPos = {0.0f, 2.0f, 0.0f, 1.0f};
  pRot->SetIdentity();
  return true;
}
void FakeViewMode(ORV::COrv7ObjBase*, int32_t n) { g_rec.log.push_back("view " + std::to_string(n)); }
void FakeCockpit(bool b) { g_rec.log.push_back(b ? "cockpit" : "no cockpit"); }
void FakeFollow(const zylib::CZyLocator&) { g_rec.log.push_back("follow"); }
void FakeLight(ORV::COrv7ObjBase*, const float* p) { g_rec.log.push_back(p ? "light " + std::to_string(int(p[0])) : "light off"); }
bool FakePath(ORV::COrv7ObjBase*, float fFrame, zylib::Vector4* pPos, bool* pFollows) {
  g_rec.log.push_back("path " + std::to_string(int(fFrame)));
  *pPos = {1.0f, 0.0f, 0.0f, 0.0f};
  *pFollows = false;
  return true;
}

// Reports a curve set of one frame without a root; only the skeleton test installs it.
bool FakeShape(const void*, uint32_t* pFrames, bool* pRoot) {
  *pFrames = 1;
  *pRoot = false;
  return true;
}
bool FakePose(ORV::COrv7ObjBase*, const void*, float) {
  g_rec.log.push_back("pose");
  return true;
}

// Runs one cut with the services replaced by the fakes. A test adds an instance entry, binds the
// plane if needed, sends a record that switches the instance on, then sends the frame end and
// reads g_rec.
class CinemaApplyTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_rec = {};
    manager = std::make_unique<COrv7CinemaManager>();
    ASSERT_TRUE(cinematest::SetUpOneCut(*manager, scene));
    SCinemaApplyCalls calls;
    calls.pfnEvaluate = &FakeEvaluate;
    calls.pfnCamera = &FakeCamera;
    calls.pfnBoneRotation = &FakeBone;
    calls.pfnFlightInputs = &FakeInputs;
    calls.pfnPartAnimStep = &FakePartStep;
    calls.pfnFindLiveEffect = &FakeFind;
    calls.pfnIsLiveEffect = &FakeLive;
    calls.pfnAcceptsEffect = &FakeAccepts;
    calls.pfnStartEffect = &FakeStart;
    calls.pfnSpawnOneShotEffect = &FakeOneShot;
    calls.pfnStopEffect = &FakeStop;
    calls.pfnMoveEffect = &FakeMove;
    calls.pfnAttachmentPoint = &FakePoint;
    calls.pfnViewMode = &FakeViewMode;
    calls.pfnCockpit = &FakeCockpit;
    calls.pfnFollowLocator = &FakeFollow;
    calls.pfnLightOverride = &FakeLight;
    calls.pfnPathMotion = &FakePath;
    SetCinemaApplyCalls(&calls);
    plane.m_model.m_pActor = &actor;
  }
  // Members are destroyed in reverse order, so the plane would go before the manager that has it
  // bound. The bindings are released and the manager dropped here, while both the plane and the
  // actor still exist.
  void TearDown() override {
    plane.m_model.m_pActor = nullptr;
    manager->ReleaseBindings(1, false);
    SetCinemaApplyCalls(nullptr);
    manager.reset();
  }
  void Send(uint16_t uCode, std::vector<uint8_t> payload) {
    manager->GetObject()->OnRecord(nullptr, 1, 1, 1, 1.0f, uCode, payload.data(),
                                   static_cast<uint32_t>(payload.size()));
  }
  // The frame-end record is what applies the active instances; a record sent by Send alone only
  // changes their state.
  void End() { Send(0x8003, std::vector<uint8_t>(4, 0)); }
  // Payload layout: id at byte 0, frame at 2, the on value at 6 and a further 16-bit value at 8;
  // the rest stays 0. Only the low bytes of the id and the on value are written, so both must stay
  // below 256.
  static std::vector<uint8_t> On(uint16_t uId, uint32_t uFrame, uint16_t uR0 = 0, uint16_t uOn = 1) {
    std::vector<uint8_t> v(16);
    v[0] = static_cast<uint8_t>(uId);
    std::memcpy(v.data() + 2, &uFrame, 4);
    v[6] = static_cast<uint8_t>(uOn);
    v[8] = static_cast<uint8_t>(uR0);
    v[9] = static_cast<uint8_t>(uR0 >> 8);
    return v;
  }

  std::unique_ptr<COrv7CinemaManager> manager;
  std::vector<uint8_t> scene;
  // The content does not matter to FakeEvaluate; the entries only need a curve pointer that is not
  // null.
  const uint8_t curves[4] = {1, 2, 3, 4};
  ORV::COrv7Actor actor;
  ORV::COrv7ObjAircraft plane{1};
};

TEST_F(CinemaApplyTest, ACameraInstanceSetsTheCameraAtEachFrameEnd) {
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 2, curves, 0), nullptr);
  manager->m_fSpeed = 1.0f;
  // Record frames count from 1 and local frames from 0, so frame 4 is evaluated at 3. With speed 1
  // the next frame end evaluates 4 without a new record.
  Send(0x4001, On(2, 4));
  End();
  ASSERT_EQ(g_rec.log, std::vector<std::string>{"camera"});
  EXPECT_NEAR(g_rec.fFov, CinemaVerticalFov(kCinemaFramePi / 2.0f), 1e-6f);
  EXPECT_NEAR(g_rec.fX, 3.0f, 1e-6f) << "evaluated at the local frame";
  End();
  EXPECT_NEAR(g_rec.fX, 4.0f, 1e-6f);
  SetCinemaApplyCalls(nullptr);
  End();
  // The two entries are the camera calls of the first two frame ends; the third adds none.
  EXPECT_EQ(g_rec.log.size(), 2u) << "nothing is applied without an evaluator";
}

TEST_F(CinemaApplyTest, ABoneInstanceTurnsItsCodesAboutTheirAxis) {
  COrv7CinemaManager::SInstanceEntry* e = manager->AddInstanceEntry(1, 1, 5, curves, 0);
  ASSERT_NE(e, nullptr);
  e->uValueA = 32819u | 32820u << 16;  // Y, then X
  // Of the four codes only the two with an axis lead to a bone call: 399 has none and 0xFFFF is
  // empty.
  e->uValueB = 399u | 0xFFFFu << 16;   // a part frame, then nothing
  ASSERT_NE(manager->BindGameObject(1, 1, 5, 5, &plane), nullptr);
  Send(0x4205, On(5, 1));
  End();
  EXPECT_EQ(g_rec.log, (std::vector<std::string>{"bone", "bone"}));
  EXPECT_EQ(g_rec.codes, (std::vector<uint32_t>{32819, 32820}));
  EXPECT_EQ(g_rec.axes, (std::vector<char>{'Y', 'X'}));
  EXPECT_NEAR(g_rec.fRadians, 90.0f * kCinemaFramePi / 180.0f, 1e-6f) << "slot 9 in degrees";
  EXPECT_TRUE(actor.m_uFlags & 0x100);
  // Frame 1 is local frame 0, and the fake curve's x equals the frame.
  EXPECT_NEAR(plane.m_current.GetPosition().x, 0.0f, 1e-6f) << "the object takes the curve's place";
}

TEST_F(CinemaApplyTest, DeadOrAnimatedObjectsAreLeftToTheirMotion) {
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 6, curves, 0), nullptr);
  ASSERT_NE(manager->BindGameObject(1, 1, 6, 6, &plane), nullptr);
  plane.m_life.m_uFlags = 0x1;
  // One record is enough for all three frame ends: the instance stays active, and only the flags
  // of the object and its model decide whether it is driven.
  Send(0x4203, On(6, 1));
  End();
  EXPECT_TRUE(g_rec.log.empty()) << "a dead object is left alone";
  plane.m_life.m_uFlags = 0;
  actor.m_uFlags = 0x40;
  End();
  EXPECT_TRUE(g_rec.log.empty()) << "an animated model only takes the motion progress";
  actor.m_uFlags = 0;
  End();
  ASSERT_EQ(g_rec.log, std::vector<std::string>{"inputs"});
  EXPECT_EQ(g_rec.inputs.size(), 11u);
  EXPECT_EQ(g_rec.inputs[3], 36.0f) << "slot 12 fourth";
  EXPECT_FALSE(g_rec.bPlayer);
}

TEST_F(CinemaApplyTest, AGearedObjectStepsItsOneStepAnimationWithCarriedValues) {
  COrv7CinemaManager::SInstanceEntry* e = manager->AddInstanceEntry(1, 1, 8, curves, 0);
  ASSERT_NE(e, nullptr);
  // All four codes are empty, so no bone calls mix into the log.
  e->uValueA = 0xFFFFFFFFu;
  e->uValueB = 0xFFFFFFFFu;
  ASSERT_NE(manager->BindGameObject(1, 1, 8, 8, &plane), nullptr);
  Send(0x4204, On(8, 1, 1));
  End();
  End();
  EXPECT_EQ(g_rec.log, (std::vector<std::string>{"inputs", "step carried", "inputs", "step carried"}));
  // The fake adds 1 per frame end: 0, 1, 2. A buffer made anew each frame would leave the entry at
  // 0.
  EXPECT_EQ(e->afCarried[0], 2.0f) << "the carried values live in the entry";
}

TEST_F(CinemaApplyTest, ThePlayerAircraftTakesItsInputsThenItsPartAnimation) {
  ORV::COrv7ObjManager objects;
  // The player is recognised by being the current object manager's m_pPlayer. That manager is a
  // local of the test, so the global pointer is cleared again before it goes out of scope.
  objects.m_pPlayer = &plane;
  ORV::SetCurrentObjManager(&objects);
  COrv7CinemaManager::SInstanceEntry* e = manager->AddInstanceEntry(1, 1, 9, curves, 0);
  ASSERT_NE(e, nullptr);
  e->uValueA = 0xFFFFFFFFu;
  e->uValueB = 0xFFFFFFFFu;
  std::vector<uint8_t> r = On(9, 1, 1);
  r[10] = 1;  // state value 1: the gear lowers
  Send(0x4101, r);
  End();
  // The order matters: the follow locator and the view are set first, then the flight inputs and
  // last the part animation. Unlike the geared object above, the player's step gets no carried
  // values.
  EXPECT_EQ(g_rec.log, (std::vector<std::string>{"follow", "view 1", "cockpit", "inputs", "step"}))
      << "mode 0: no reference point";
  EXPECT_NEAR(plane.m_current.GetPosition().y, 0.0f, 1e-6f);
  EXPECT_TRUE(g_rec.bPlayer);
  EXPECT_EQ(g_rec.inputs.size(), 11u) << "cut version below 2.13";
  EXPECT_EQ(e->fGearPosition, 0.0f) << "no gear animation: W is 0";
  objects.m_pPlayer = nullptr;
  ORV::SetCurrentObjManager(nullptr);
}

// The first frame end starts the effect and moves it, the second only moves it. Switching it off
// stops it but keeps handle 7, which is still moved; switching it on again starts it once more.
TEST_F(CinemaApplyTest, EffectsStartMoveStopAndRestart) {
  manager->AddInstanceEntryWithValues(1, 1, 4, curves, 0x1234, 0);
  Send(0x8001, std::vector<uint8_t>(4, 0));  // handles -1, restart bytes 1
  Send(0x4301, On(4, 1, 1));
  End();
  End();
  Send(0x4301, On(4, 3, 0));
  End();
  Send(0x4301, On(4, 4, 1));
  End();
  EXPECT_EQ(g_rec.log, (std::vector<std::string>{"start", "move 7", "move 7", "stop", "move 7", "start", "move 7"}));
  g_rec.log.clear();
  // From here on FakeLive denies every handle, so the next frame end neither moves nor stops the
  // effect.
  g_rec.bKnown = false;
  End();
  EXPECT_TRUE(g_rec.log.empty()) << "a handle the library forgot becomes -1";
}

TEST_F(CinemaApplyTest, AnEffectTheManagerRefusesIsSpawnedOnce) {
  manager->AddInstanceEntryWithValues(1, 1, 4, curves, 0xBAD, 0);
  Send(0x8001, std::vector<uint8_t>(4, 0));
  // Two frame ends follow but only one spawn: a refused effect has no handle to move, and it must
  // not be spawned again each frame.
  Send(0x4306, On(4, 1, 1));
  End();
  End();
  EXPECT_EQ(g_rec.log, std::vector<std::string>{"one-shot"});
  manager->m_fSpeed = -1.0f;
  // Sending 0x8001 again sets the restart bytes back to 1, so it is the negative speed that
  // prevents the spawn and not the earlier one.
  Send(0x8001, std::vector<uint8_t>(4, 0));
  Send(0x4306, On(4, 1, 1));
  End();
  EXPECT_EQ(g_rec.log.size(), 1u) << "nothing while the speed is negative";
}

TEST_F(CinemaApplyTest, TheReferencePointLandsOnTheCurveOffsetByTheEntryVector) {
  ORV::COrv7ObjManager objects;
  objects.m_pPlayer = &plane;
  ORV::SetCurrentObjManager(&objects);
  // Binding reads the mode at byte 10 and, for mode 2, the vector at byte 36.
  std::vector<uint8_t> payload(64, 0);
  payload[10] = 2;
  const float afVector[3] = {0.0f, 0.5f, 0.0f};
  std::memcpy(payload.data() + 36, afVector, 12);
  // A section is a 16-bit name length, low byte first, the name without a terminator, then its
  // payload. The 21 is the length of the name that follows, and the 10 further down is that of the
  // closing section.
  std::vector<uint8_t> data = {static_cast<uint8_t>(21), 0};
  for (char ch : std::string("ORVTAG_OTHERATTRIBUTE")) data.push_back(static_cast<uint8_t>(ch));
  data.insert(data.end(), payload.begin(), payload.end());
  data.push_back(10);  // the END section
  data.push_back(0);
  for (char ch : std::string("ORVTAG_END")) data.push_back(static_cast<uint8_t>(ch));
  class Names : public QX::FW::IngameCinematics::IObject::Context {
   public:
    const char* GetInstanceName(uint32_t, uint32_t, uint16_t) const override { return "inst"; }
    const char* GetInstanceKindName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
    const char* GetParameterName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
    const char* GetObjectName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  } names;
  // The cut entry has to hold the same name that Names gives for the instance.
  manager->GetSceneInfo().FindEntry(1, 1)->instanceNames = {"inst"};
  // Binding creates the entry from the tagged data; the code below fetches it and gives it a curve
  // and empty codes, so that the frame end can evaluate it and makes no bone calls.
  manager->GetObject()->BindInstance(&names, 1, 1, 9, 0x4101, data.data(), static_cast<uint32_t>(data.size()));
  COrv7CinemaManager::SInstanceEntry* e = manager->FindInstanceEntry(1, 9, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->nMode, 2);
  EXPECT_EQ(e->afVector[1], 0.5f);
  e->pData = curves;
  e->uValueA = e->uValueB = 0xFFFFFFFFu;
  // The value at byte 8 picks the view: 3 leads to view 4 without the cockpit here, while 1 gave
  // view 1 with it in the player test.
  Send(0x4101, On(9, 1, 3));
  End();
  // Mode 2 asks for the attachment point before anything else, since the object's place depends on
  // it.
  EXPECT_EQ(g_rec.log, (std::vector<std::string>{"point 0:225", "follow", "view 4", "no cockpit", "inputs", "step"}));
  EXPECT_NEAR(plane.m_current.GetPosition().y, -1.5f, 1e-6f) << "0 - (2 - 0.5)";
  objects.m_pPlayer = nullptr;
  ORV::SetCurrentObjManager(nullptr);
}

TEST_F(CinemaApplyTest, OnlyARecordOfItsOwnCodeDrivesTheLightOverride) {
  ASSERT_NE(manager->BindGameObject(1, 1, 6, 6, &plane), nullptr);
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 6, curves, 0), nullptr);
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 6, curves, 1), nullptr);
  // Record frame 3 is local frame 2, which the fake curve returns in slot 0 and FakeLight logs.
  Send(0x4201, On(6, 3));
  End();
  EXPECT_EQ(g_rec.log, std::vector<std::string>{"light 2"}) << "slot 0 is the local frame";
  g_rec.log.clear();
  actor.m_uFlags = 0x40;
  Send(0x4202, On(6, 3));
  End();
  EXPECT_TRUE(g_rec.log.empty()) << "a 0x4202 turned into 0x4201 only takes the motion progress";
  actor.m_uFlags = 0;
}

TEST_F(CinemaApplyTest, ACurveSetWithoutARootPosesTheSkeletonAndMayFollowThePlayer) {
  ORV::COrv7ObjManager objects;
  ORV::COrv7ObjAircraft player(1);
  player.m_current.GetPosition() = {7.0f, 8.0f, 9.0f, 1.0f};
  objects.m_pPlayer = &player;
  ORV::SetCurrentObjManager(&objects);
  // Starting from the table already set keeps the fixture's fakes; only the curve shape and the
  // skeleton pose are added.
  SCinemaApplyCalls calls = GetCinemaApplyCalls();
  calls.pfnCurveShape = &FakeShape;
  calls.pfnPoseSkeleton = &FakePose;
  SetCinemaApplyCalls(&calls);
  COrv7CinemaManager::SBinding* b = manager->BindGameObject(1, 1, 6, 6, &plane);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->pWrapper, nullptr);
  // With this flag the object takes the player's position, so x is 7 and not the 0 of the curve at
  // local frame 0.
  b->pWrapper->m_bFollow = 1;
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 6, curves, 0), nullptr);
  Send(0x4203, On(6, 1));
  End();
  EXPECT_EQ(g_rec.log, std::vector<std::string>{"pose"}) << "no flight inputs without a root";
  EXPECT_EQ(plane.m_current.GetPosition().x, 7.0f) << "the follower takes the player's place";
  EXPECT_TRUE(actor.m_uFlags & 0x100);
  objects.m_pPlayer = nullptr;
  ORV::SetCurrentObjManager(nullptr);
}

TEST_F(CinemaApplyTest, APathObjectStandsOnItsBaseAndHeading) {
  ASSERT_NE(manager->BindGameObject(1, 1, 7, 7, &plane), nullptr);
  // The path block as this test fills it: the base position at byte 0, the heading in radians at
  // 16 and the start frame at 24, 28 bytes in all.
  uint8_t block[28] = {};
  const float afBase[3] = {10.0f, 20.0f, 30.0f};
  const float fHeading = kCinemaFramePi / 2.0f;
  const int32_t nStart = 5;
  std::memcpy(block, afBase, 12);
  std::memcpy(block + 16, &fHeading, 4);
  std::memcpy(block + 24, &nStart, 4);
  COrv7CinemaManager::SInstanceEntry* e = manager->AddInstanceEntry(1, 1, 7, block, 1);
  ASSERT_NE(e, nullptr);
  Send(0x4207, On(7, 2));
  End();
  EXPECT_TRUE(g_rec.log.empty()) << "only a path block its binding measured is read";
  // The entry was added by hand and had no measured size, which is why the first frame end skipped
  // it. With the 28 bytes set, the same active record now drives the path.
  e->uBytes = sizeof block;
  End();
  EXPECT_EQ(g_rec.log, std::vector<std::string>{"path 6"}) << "frame 1 plus the start offset";
  // Base 10 plus the path's 1. The offset is added along the world axes: turned by the heading it
  // would have left x at 10.
  EXPECT_NEAR(plane.m_current.GetPosition().x, 11.0f, 1e-6f);
  // A quarter turn about Y swings the object's z axis, matrix row 2, onto x.
  EXPECT_NEAR(plane.m_current.GetMatrix().row[2].x, 1.0f, 1e-6f) << "turned a quarter about Y";
}

}  // namespace

namespace {

TEST(CinemaFrame, TheFreeLookMovesByKind) {
  // Yaw, pitch and roll factor come first, then the angle limits, with 0.1 as the limit upwards
  // and 0.3 to the right.
  SCinemaLookStep look = {0.0f, 0.0f, 0.0f, 0.1f, 0.2f, 0.3f, 0.3f};
  StepFreeLook(1, 1.0f, -1.0f, 1.0f / 30.0f, &look);
  EXPECT_NEAR(look.fYaw, 0.07f, 1e-6f);
  EXPECT_NEAR(look.fPitch, -0.07f, 1e-6f);
  EXPECT_NEAR(look.fRollFactor, 0.1f, 1e-6f);
  // Twenty steps of 0.07 would reach far past both limits, so this checks the clamps; the roll
  // factor grows by 0.1 a step and stops at 1.
  for (int i = 0; i < 20; ++i) StepFreeLook(1, 1.0f, 1.0f, 1.0f / 30.0f, &look);
  EXPECT_NEAR(look.fYaw, 0.3f, 1e-6f) << "stops at the right limit";
  EXPECT_NEAR(look.fPitch, 0.1f, 1e-6f) << "stops at the up limit";
  EXPECT_NEAR(look.fRollFactor, 1.0f, 1e-6f);
  look.fYaw = look.fPitch = 0.0f;
  StepFreeLook(2, 0.0f, 0.0f, 1.0f / 30.0f, &look);
  EXPECT_NEAR(look.fRollFactor, 0.9f, 1e-6f) << "falls while both angles are 0";
  // Kind 0 eases instead of stepping: the goal is input 1 times limit 0.3, and a tenth of the way
  // from 0 is 0.03. It also sets the roll factor to 0 at once.
  StepFreeLook(0, 1.0f, 0.0f, 1.0f / 30.0f, &look);
  EXPECT_NEAR(look.fYaw, 0.03f, 1e-6f) << "a tenth of the way to input x limit";
  EXPECT_EQ(look.fRollFactor, 0.0f);
}

uint32_t g_uInput = 0;
std::vector<int32_t> g_demo;
void FakeStick(int32_t, float* pX, float* pY) {
  *pX = 0.3f;
  *pY = 0.4f;
}
uint32_t FakeInput() { return g_uInput; }
void FakeDemo(int32_t n) { g_demo.push_back(n); }
// The first byte of the curve data tells the two curves apart, so the camera's x shows which view
// is in use: near 0 for the camera curve, 100 for the branch, between them during a blend.
bool FakeEvaluateAt(const void* p, float fFrame, float afSlots[24]) {
  for (int i = 0; i < 24; ++i) afSlots[i] = 0.0f;
  afSlots[0] = *static_cast<const uint8_t*>(p) == 9 ? 100.0f : fFrame;  // the branch curve sits at x 100
  afSlots[7] = 1.0f;
  afSlots[8] = 1.0f;
  return true;
}
zylib::CZyLocator g_camera;
void FakeCameraAt(const zylib::CZyLocator& l, float) { g_camera = l; }

// A cutscene with two cuts, of which only cut 1 gets a group and entries: instance 2 is the camera
// and instance 3 the branch view. The tests drive them with records and read back the last camera
// set.
class CinemaCameraWorkTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_uInput = 0;
    g_demo.clear();
    manager = std::make_unique<COrv7CinemaManager>();
    manager->SetKind(COrv7CinemaManager::kKindCutscene);
    cinefile::Scene s;
    s.SegmentCount = 1;
    s.Tracks.push_back({1, "track1", {{{1, "c1"}, {2, "c2"}}}});
    scene = cinefile::WriteScene(s);
    ASSERT_TRUE(manager->GetSceneInfo().RegisterScene(scene.data(), scene.size(), false));
    manager->ResetSegmentSlot(0, 1);
    ASSERT_NE(manager->AddCutGroup(0, 1), nullptr);
    ASSERT_NE(manager->AddInstanceEntry(1, 1, 2, camera, 0), nullptr);
    ASSERT_NE(manager->AddInstanceEntry(1, 1, 3, branch, 0), nullptr);
    SCinemaApplyCalls calls;
    calls.pfnEvaluate = &FakeEvaluateAt;
    calls.pfnCamera = &FakeCameraAt;
    calls.pfnStick = &FakeStick;
    calls.pfnInputFlags = &FakeInput;
    calls.pfnDemoUi = &FakeDemo;
    SetCinemaApplyCalls(&calls);
  }
  void TearDown() override {
    SetCinemaApplyCalls(nullptr);
    manager.reset();
  }
  void Send(uint16_t uCode, std::vector<uint8_t> payload, uint32_t uCut = 1) {
    manager->GetObject()->OnRecord(nullptr, 1, 1, uCut, 1.0f, uCode, payload.data(),
                                   static_cast<uint32_t>(payload.size()));
  }
  // Unlike the helper of the other fixture, the head is 8 bytes with the frame fixed at 1, and the
  // floats of the record follow from byte 8.
  static std::vector<uint8_t> On(uint16_t uId, uint16_t uOn, std::vector<float> values = {}) {
    std::vector<uint8_t> v(8);
    v[0] = static_cast<uint8_t>(uId);
    v[2] = 1;  // frame 1
    v[6] = static_cast<uint8_t>(uOn);
    for (float f : values) {
      uint8_t b[4];
      std::memcpy(b, &f, 4);
      v.insert(v.end(), b, b + 4);
    }
    return v;
  }
  void End() { Send(0x8003, std::vector<uint8_t>(4, 0)); }

  std::unique_ptr<COrv7CinemaManager> manager;
  std::vector<uint8_t> scene;
  const uint8_t camera[1] = {1};
  const uint8_t branch[1] = {9};
};

TEST_F(CinemaCameraWorkTest, TheLookTurnsTheCameraAndBlendsBackOverASecond) {
  Send(0x4001, On(2, 1));
  Send(0x4002, On(0, 1, {10.0f, 10.0f, 10.0f}));
  End();
  const IOrv7CinemaObject& o = *manager->GetObject();
  // The fake stick (0.3, 0.4) is clamped to (0.375, 0.5), and one step of 0.07 gives a yaw of
  // 0.02625.
  EXPECT_NEAR(o.GetFreeLook().fYaw, 0.375f * 0.07f, 1e-6f) << "the clamped stick";
  EXPECT_EQ(g_demo, std::vector<int32_t>{7});
  EXPECT_GT(std::fabs(g_camera.GetMatrix().row[2].x), 1e-3f) << "the camera turned";
  Send(0x4002, On(0, 0));
  int nFrames = 0;
  // The bound of 100 keeps a return that never ends from hanging the test.
  while (o.GetFreeLook().nReturn && nFrames < 100) {
    End();
    ++nFrames;
  }
  // After 29 steps 0.968 s have passed, after 30 steps 1.001 s, which is the first time past the
  // full second.
  EXPECT_EQ(nFrames, 30) << "1 s in steps of 1/29.97 s";
  EXPECT_NEAR(g_camera.GetMatrix().row[2].x, 0.0f, 1e-5f) << "back on the curve's view";
}

TEST_F(CinemaCameraWorkTest, TheBranchViewWaitsForItsButtonAndBlendsInAndOut) {
  Send(0x4001, On(2, 1));
  // The two values are the blend-in and blend-out times in seconds.
  Send(0x4003, On(3, 1, {0.5f, 0.25f}));
  End();
  EXPECT_EQ(g_demo, std::vector<int32_t>{1}) << "the gaze button is shown";
  EXPECT_NEAR(g_camera.GetPosition().x, 0.0f, 1e-6f);
  g_uInput = 4;
  End();
  EXPECT_EQ(g_demo, (std::vector<int32_t>{1, 1, 2}));
  // Releasing the button does not cancel the blend. Half a second takes 15 steps of 1/29.97 s, so
  // 20 frame ends are enough to arrive.
  g_uInput = 0;
  for (int i = 0; i < 20; ++i) End();
  EXPECT_NEAR(g_camera.GetPosition().x, 100.0f, 1e-4f) << "on the branch after its blend-in";
  Send(0x4003, On(3, 0));
  // The blend-out of 0.25 s is over after 8 steps; only then does the branch become inactive and
  // the camera curve hold the view alone.
  for (int i = 0; i < 10; ++i) End();
  EXPECT_FALSE(manager->GetObject()->GetBranchView().nActive) << "inactive after its blend-out";
  EXPECT_LT(g_camera.GetPosition().x, 1.0f);
}

}  // namespace
