// The frame application over the game's own services: a curve set loaded as a segment's resource
// moves a real aircraft and the cut-scene camera at each frame end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "CinemaTestData.h"
#include "cinefile/CinemaWriter.h"
#include "effector/EffectLibrary.h"
#include "engine/model/Actor.h"
#include "engine/motion/MotionSets.h"
#include "engine/motion/MotionTrack.h"
#include "game/camera/CameraManager.h"
#include "game/cinema/CinemaFrame.h"
#include "game/cinema/CinemaManager.h"
#include "game/effect/Effect.h"
#include "game/input/CinemaStickInput.h"
#include "game/object/ObjAnimation.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/ObjAircraft.h"
#include "game/object/ObjCinema.h"
#include "game/object/core/ObjManager.h"
#include "render/CameraSet.h"
#include "ui/UIManager.h"

namespace {

using namespace motiontest;
constexpr float kCinemaApplyChainPi = 3.14159265f;

// A curve set: the root (node key 0) moves along x with the frame, the rotation is a quarter
// turn about Y and slot 8, the camera's horizontal angle, is 90 degrees.
std::vector<uint8_t> CurveSet() {
  ClipSpec c;
  c.length = 60;
  // Sine and cosine of 45 degrees, the half angle, so the quaternion (0, s, 0, s) turns by 90
  // degrees about Y.
  const float s = 0.70710678f;
  c.constants = {{1, ORV::TrackQuaternion, 4, 4, 4}, {2, ORV::TrackPosition, 4, 8, 1}};
  c.constantKeys = {{{}, Floats({0, s, 0, s}), {}, 1}, {{}, Floats({kCinemaApplyChainPi / 2.0f, 0, 0, 0}), {}, 1}};
  c.animated = {{0, ORV::TrackPosition, 3, 0, 4}};
  c.segmentStarts = {0};
  // Keys at frames 0 and 59 hold (0, 5, 0) and (59, 5, 0), so x equals the local frame and y stays
  // 5. The tests below read the frame that was applied straight from x.
  c.segmentKeys = {{{{0, 59}, Floats({0, 5, 0, 59, 5, 0}), {}, 2}}};
  return BuildSet({{"cut", c}});
}

// Lays out the common head of a record: id at byte 0, frame at byte 2, on switch at byte 6, and
// zeros up to 16 bytes. Only the low byte of the id and of the switch is written, so both must
// stay below 256. Frames count from 1: a record with frame 11 makes the next frame end show local
// frame 10.
std::vector<uint8_t> Record(uint16_t uId, uint32_t uFrame, uint16_t uOn = 1) {
  std::vector<uint8_t> v(16);
  v[0] = static_cast<uint8_t>(uId);
  std::memcpy(v.data() + 2, &uFrame, 4);
  v[6] = static_cast<uint8_t>(uOn);
  return v;
}

class CinemaApplyChainTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The tests run on the game's own services, so no replacement set is installed.
    SetCinemaApplyCalls(nullptr);
    COrv7CameraManager::Create();
    COrv7CameraManager::GetInstance()->SelectDirector(2);
    manager = std::make_unique<COrv7CinemaManager>();
    ASSERT_TRUE(cinematest::SetUpOneCut(*manager, scene));
    curves = CurveSet();
    ASSERT_TRUE(manager->AddResourceEntry(1, nullptr, curves.data(), curves.size()));
    // Instance entries are given this pointer, the entry's prepared set, and not the raw bytes in
    // curves.
    pCurves = manager->GetResourceEntry(1, 0)->pCurves;
    ASSERT_NE(pCurves, nullptr) << "the set is prepared as it is taken";
    manager->m_fSpeed = 1.0f;
    plane.m_model.m_pActor = &actor;
  }
  // The plane gives up its borrowed actor first, and the cinema manager goes before the camera
  // manager it works on.
  void TearDown() override {
    plane.m_model.m_pActor = nullptr;
    manager.reset();
    COrv7CameraManager::Destroy();
  }
  // Delivers one record at once; the payload lives only for the length of the call.
  void Send(uint16_t uCode, std::vector<uint8_t> payload) {
    manager->GetObject()->OnRecord(nullptr, 1, 1, 1, 1.0f, uCode, payload.data(), static_cast<uint32_t>(payload.size()));
  }
  // Sends the frame end. Records that start a curve take effect here, so a test calls this before
  // it looks at a position; switches such as 0x4521 or 0x4912 act as soon as they are sent.
  void End() { Send(0x8003, std::vector<uint8_t>(4, 0)); }

  std::unique_ptr<COrv7CinemaManager> manager;
  std::vector<uint8_t> scene, curves;
  const void* pCurves = nullptr;
  ORV::COrv7Actor actor;
  ORV::COrv7ObjAircraft plane{1};
};

TEST_F(CinemaApplyChainTest, ACurveSetMovesTheBoundAircraftFrameByFrame) {
  // The instance entry supplies the curve and the binding supplies the object; the shared key 5
  // brings them together when the record with id 5 arrives.
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 5, pCurves, 0), nullptr);
  ASSERT_NE(manager->BindGameObject(1, 1, 5, 5, &plane), nullptr);
  Send(0x4203, Record(5, 11));
  End();
  EXPECT_NEAR(plane.m_current.m_vPosition.x, 10.0f, 1e-4f) << "local frame 10";
  EXPECT_NEAR(plane.m_current.m_vPosition.y, 5.0f, 1e-4f);
  EXPECT_NEAR(plane.m_current.m_mtxRotation.row[0].z, -1.0f, 1e-4f) << "a quarter turn about Y";
  End();
  EXPECT_NEAR(plane.m_current.m_vPosition.x, 11.0f, 1e-4f) << "the local frame advanced";
  // Unlimited, the local frame would now be 111; x stays at the last key, 59.
  for (int i = 0; i < 100; ++i) End();
  EXPECT_NEAR(plane.m_current.m_vPosition.x, 59.0f, 1e-4f) << "a set that does not loop holds its last frame";
}

// No object is bound here: the instance drives the cut-scene director itself. Slot 8 holds a
// horizontal angle, so the camera's field of view is that angle converted to a vertical one.
TEST_F(CinemaApplyChainTest, ACameraInstancePlacesTheCutsceneCameraAndTheView) {
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 2, pCurves, 0), nullptr);
  Send(0x4001, Record(2, 21));
  End();
  const COrv7CameraDdDirector* pDd = COrv7CameraDdDirector::GetHeld();
  ASSERT_NE(pDd, nullptr);
  EXPECT_NEAR(pDd->m_camera.m_locator.m_vPosition.x, 20.0f, 1e-4f);
  EXPECT_NEAR(pDd->m_camera.m_fFieldOfView, CinemaVerticalFov(kCinemaApplyChainPi / 2.0f), 1e-5f);
  const CameraView& view = COrv7CameraManager::GetInstance()->GetView();
  EXPECT_NEAR(view.m_locator.m_vPosition.x, 20.0f, 1e-4f) << "the manager's view follows the director";
  EXPECT_NEAR(view.GetFieldOfView(), CinemaVerticalFov(kCinemaApplyChainPi / 2.0f), 1e-5f);
}

// An instance whose data is not a prepared set is accepted, but its record must leave the bound
// aircraft where it is. The position is set to values of its own so that a move would show.
TEST_F(CinemaApplyChainTest, DataThatIsNoPreparedCurveSetMovesNothing) {
  const uint8_t bytes[64] = {'M', 'O', 'P', '2'};
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 5, bytes, 0), nullptr);
  ASSERT_NE(manager->BindGameObject(1, 1, 5, 5, &plane), nullptr);
  plane.m_current.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  Send(0x4203, Record(5, 11));
  End();
  EXPECT_EQ(plane.m_current.m_vPosition.x, 1.0f);
  // Frees the entry, so pCurves is stale from here on. The question below can only be answered by
  // looking the pointer up, never by reading through it.
  manager->ResetSegmentSlot(0, 1);
  EXPECT_FALSE(COrv7CinemaManager::IsCurveSet(pCurves)) << "a freed entry's set is no longer read";
}

// Taking control clears 0x200, sets 0x8 and leaves 0x1 alone, so the flags go from 0x201 to 0x9
// and have to come back as 0x201.
TEST_F(CinemaApplyChainTest, TheFirstBindingTakesControlAndTheReleaseGivesTheObjectBack) {
  plane.m_current.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  plane.m_attribute.m_uFlags = 0x200u | 0x1u;
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 5, pCurves, 0), nullptr);
  COrv7CinemaManager::SBinding* b = manager->BindGameObject(1, 1, 5, 5, &plane);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->pWrapper->GetObject(), &plane);
  EXPECT_EQ(plane.m_attribute.m_uFlags, 0x8u | 0x1u) << "taken under the cinema's control";
  // A second binding of the same object must not save its state again: it would save the cinema's
  // 0x9, and the release would restore that instead of 0x201.
  ASSERT_NE(manager->BindGameObject(1, 1, 6, 6, &plane), nullptr);
  Send(0x4203, Record(5, 11));
  End();
  ASSERT_NEAR(plane.m_current.m_vPosition.x, 10.0f, 1e-4f);
  manager->ReleaseBindings(1, true);
  EXPECT_EQ(plane.m_attribute.m_uFlags, 0x200u | 0x1u) << "the flags the first binding saved";
  EXPECT_EQ(plane.m_current.m_vPosition.x, 1.0f) << "and its transform";
  EXPECT_EQ(manager->FindBoundObject(1, 1, 5), nullptr);

  // A skipped cinema leaves its objects where it put them.
  ASSERT_NE(manager->BindGameObject(1, 1, 5, 5, &plane), nullptr);
  // The release did not rewind the instance, so this second frame end applies local frame 11.
  End();
  // With the skip mark set, the release drops the bindings but restores neither flags nor
  // transform.
  manager->m_bSkipped = 1;
  manager->ReleaseBindings(1, false);
  EXPECT_NEAR(plane.m_current.m_vPosition.x, 11.0f, 1e-4f);
  EXPECT_EQ(plane.m_attribute.m_uFlags, 0x8u | 0x1u);
  // The plane still carries 0x9 from the skipped cinema; the new binding has to take control all
  // the same.
  manager->m_bSkipped = 0;
  ASSERT_NE(manager->BindGameObject(1, 1, 5, 5, &plane), nullptr);
  EXPECT_EQ(manager->FindBinding(1, 1, 5)->pWrapper->m_bControl, 1) << "a new cinema takes control again";
}

TEST_F(CinemaApplyChainTest, SceneTextAndSkipPromptRecordsReachTheDemoUi) {
  Send(0x4521, Record(0, 1, 0));
  EXPECT_NE(COrv7UIManager::GetInstance().GetDemoRequest(), 8) << "only when on";
  Send(0x4521, Record(0, 1));
  EXPECT_EQ(COrv7UIManager::GetInstance().GetDemoRequest(), 8);
  Send(0x4522, Record(0, 1));
  EXPECT_EQ(COrv7UIManager::GetInstance().GetDemoRequest(), 11) << "10, then 11";
  EXPECT_EQ(manager->m_nSkipPromptShown, 1);
  // The UI manager is a singleton, so the request is cleared for the tests that follow.
  COrv7UIManager::GetInstance().RequestDemoUi(0);
}

TEST_F(CinemaApplyChainTest, ADestructionRecordDestroysTheBoundObjectOnce) {
  ASSERT_NE(manager->BindGameObject(1, 1, 7, 7, &plane), nullptr);
  std::vector<uint8_t> r = Record(7, 1);
  // Byte 8 holds the value that decides about the destruction; 2 is sent first to show that the
  // record alone does not destroy.
  r[8] = 2;
  Send(0x4912, r);
  EXPECT_FALSE(plane.m_life.m_uFlags & ORV::COrv7Obj_Life::kDead) << "only for value 1";
  r[8] = 1;
  Send(0x4912, r);
  EXPECT_TRUE(plane.m_life.m_uFlags & ORV::COrv7Obj_Life::kDead);
  // Nine zero bytes with id 0, for which nothing is bound: the call only has to return.
  Send(0x4912, std::vector<uint8_t>(9, 0));
}

TEST_F(CinemaApplyChainTest, ThePlayerAircraftIsPlacedAndTheDirectorFollowsItInTheCockpit) {
  ORV::COrv7ObjManager objects;
  // The aircraft gets no binding in this test; the 0x4101 record finds it as the player of the
  // current object manager. That manager is a global, so the previous one is saved and put back at
  // the end.
  objects.m_pPlayer = &plane;
  ORV::COrv7ObjManager* pSaved = ORV::CurrentObjManager();
  ORV::SetCurrentObjManager(&objects);
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 9, pCurves, 0), nullptr);
  std::vector<uint8_t> r = Record(9, 31);
  r[8] = 1;  // mode word 1: the cockpit view
  Send(0x4101, r);
  End();
  EXPECT_NEAR(plane.m_current.m_vPosition.x, 30.0f, 1e-4f);
  const COrv7CameraDdDirector* pDd = COrv7CameraDdDirector::GetHeld();
  ASSERT_NE(pDd, nullptr);
  EXPECT_NEAR(pDd->m_referencePose.m_vPosition.x, 30.0f, 1e-4f) << "the follow locator";
  EXPECT_EQ(pDd->m_nStartView, 1) << "the cockpit flag";
  // The plane belongs to the fixture, so the local manager lets go of it before it is destroyed.
  objects.m_pPlayer = nullptr;
  ORV::SetCurrentObjManager(pSaved);
}

TEST_F(CinemaApplyChainTest, AClipRecordMovesTheFarPlaneOfViewsZeroAndThree) {
  COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  // The camera set is a singleton; the copy serves both as the reference for the untouched view 1
  // and to restore the set afterwards.
  const COrv7CameraSet saved = cameras;
  // 21:9 is about 2.33 and thus above the 1.78 of 16:9, which brings in the smaller near plane.
  // Only view 0 gets it; view 3 keeps its 0.1.
  cameras.SetAspect(21.0f / 9.0f);
  cameras.m_afNear[0] = cameras.m_afNear[3] = 0.1f;
  std::vector<uint8_t> r = Record(0, 1);
  const float fFar = 5000.0f;
  std::memcpy(r.data() + 8, &fFar, 4);
  Send(0x4711, r);
  EXPECT_EQ(cameras.m_afFar[0], 5000.0f);
  EXPECT_EQ(cameras.m_afFar[3], 5000.0f);
  EXPECT_EQ(cameras.m_afNear[0], 0.038f) << "wider than 16:9";
  EXPECT_EQ(cameras.m_afNear[3], 0.1f);
  EXPECT_EQ(cameras.m_afFar[1], saved.m_afFar[1]);
  cameras = saved;
}

TEST_F(CinemaApplyChainTest, TheEnvironmentRecordTakesOnlyABlockItsBindingMeasured) {
  ASSERT_FALSE(Effector::CLibrary::IsSetUp());
  // The library works in memory that the test owns, so it must be torn down before this vector
  // goes away.
  std::vector<uint8_t> arena(Effector::CLibrary::GetArenaSize());
  ASSERT_TRUE(Effector::CLibrary::SetUp(arena.data(), arena.size()));
  // 29 floats make the 116 bytes of a whole block. Each holds its own index, so finding 28 in the
  // last place shows that the block was taken to its end.
  std::vector<float> block(29);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>(i);
  ASSERT_TRUE(manager->AddResourceEntry(1, nullptr, block.data(), 116));
  COrv7CinemaManager::SInstanceEntry* e = manager->AddInstanceEntry(1, 1, 3, block.data(), 0);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 4, pCurves, 0), nullptr);
  const float* pMap = Effector::CLibrary::GetCommonParameter()->GetMapBlock();
  Send(0x4305, Record(3, 1));
  EXPECT_NE(pMap[28], 28.0f) << "only data its binding measured as a whole block";
  // Until now the entry had no size, and the record was refused although the data was right. With
  // 116 set, the same record is taken.
  e->uBytes = 116;
  Send(0x4305, Record(4, 1));
  EXPECT_NE(pMap[28], 28.0f) << "a curve set is no environment block";
  Send(0x4305, Record(3, 1));
  EXPECT_EQ(pMap[28], 28.0f);
  Effector::CLibrary::TearDown();
}

// The last two values are crossed: 1, 0, 1, 0, 1 in the block comes out as switches 1, 0, 1, 1, 0.
// The switches are shared state, so they are read first and written back at the end.
TEST_F(CinemaApplyChainTest, TheEffectValuesRecordSwitchesTheCloudLayers) {
  int16_t saved[5];
  CEffect::GetCloudFlags(&saved[0], &saved[1], &saved[2], &saved[3], &saved[4]);
  const int16_t values[5] = {1, 0, 1, 0, 1};
  COrv7CinemaManager::SInstanceEntry* e = manager->AddInstanceEntry(1, 1, 6, values, 0);
  ASSERT_NE(e, nullptr);
  e->uBytes = sizeof values;
  const int16_t other[5] = {0, 1, 0, 1, 0};
  CEffect::SetCloudFlags(other[0], other[1], other[2], other[3], other[4]);
  Send(0x4901, Record(6, 1));
  int16_t f[5];
  CEffect::GetCloudFlags(&f[0], &f[1], &f[2], &f[3], &f[4]);
  EXPECT_EQ(f[0], 1);
  EXPECT_EQ(f[1], 0);
  EXPECT_EQ(f[2], 1);
  EXPECT_EQ(f[3], 1) << "the fourth switch takes value 4";
  EXPECT_EQ(f[4], 0) << "the fifth value 3";
  CEffect::SetCloudFlags(saved[0], saved[1], saved[2], saved[3], saved[4]);
}

TEST_F(CinemaApplyChainTest, APlayerSwitchRecordActivatesTheSecondPlayerObject) {
  ORV::COrv7ObjManager objects;
  objects.m_pSwitch = &plane;
  ORV::COrv7ObjManager* pSaved = ORV::CurrentObjManager();
  ORV::SetCurrentObjManager(&objects);
  // Six bytes end just before the on switch at byte 6.
  Send(0x4511, std::vector<uint8_t>(6, 0));
  EXPECT_FALSE(plane.HasState(ORV::COrv7ObjBase::kActivated)) << "a short record is skipped";
  Send(0x4511, Record(0, 1));
  EXPECT_TRUE(plane.HasState(ORV::COrv7ObjBase::kActivated));
  // Undoes the activation while the local object manager is still the current one.
  plane.Deactivate();
  objects.m_pSwitch = nullptr;
  ORV::SetCurrentObjManager(pSaved);
}

// A record with its values from byte 8.
std::vector<uint8_t> RecordWith(uint16_t uId, uint32_t uFrame, std::vector<float> values) {
  std::vector<uint8_t> v = Record(uId, uFrame);
  // Two floats fill the usual 16 bytes and three need 20; a single one would need 12 but still
  // gets the full 16.
  v.resize(8 + 4 * values.size() > 16 ? 8 + 4 * values.size() : 16);
  std::memcpy(v.data() + 8, values.data(), 4 * values.size());
  return v;
}

// Kinds 1 and 2 read the cut-scene pair and kind 0 the game's pair. Values are clamped to -1..1,
// so 2 becomes 1 and -3 becomes -1, while NaN counts as centred. The outputs start at 9 so that
// one left unwritten would show.
TEST(CinemaStickInput, EachKindReadsItsPairClampedToTheUnitRange) {
  ORV::CinemaStickInput in;
  in.afCutscene[0] = 2.0f;
  in.afCutscene[1] = -0.5f;
  in.afGame[0] = std::nanf("");
  in.afGame[1] = -3.0f;
  struct Case {
    int32_t nKind;
    float x, y;
  };
  for (const Case& c : {Case{1, 1.0f, -0.5f}, Case{2, 1.0f, -0.5f}, Case{0, 0.0f, -1.0f}}) {
    float x = 9.0f, y = 9.0f;
    in.Read(c.nKind, &x, &y);
    EXPECT_EQ(x, c.x) << c.nKind;
    EXPECT_EQ(y, c.y) << c.nKind;
  }
}

TEST_F(CinemaApplyChainTest, TheFreeLookTurnsByTheCutsceneStickAndTheBranchButtonTakesTheBranch) {
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 2, pCurves, 0), nullptr);
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 3, pCurves, 0), nullptr);
  ORV::g_cinemaStickInput = {};
  // The two pairs get opposite signs, so the sign of the yaw tells which one was read.
  ORV::g_cinemaStickInput.afCutscene[0] = 1.0f;
  ORV::g_cinemaStickInput.afGame[0] = -1.0f;
  Send(0x4001, Record(2, 21));
  Send(0x4002, RecordWith(2, 21, {30.0f, 30.0f, 45.0f}));
  End();
  // The turn is scaled by the frame time, taken here from the same service the cinema uses: at
  // 1/30 s a full stick turns the yaw by 0.07.
  const float ft = GetCinemaApplyCalls().pfnFrameTime();
  const IOrv7CinemaObject& o = *manager->GetObject();
  EXPECT_NEAR(o.GetFreeLook().fYaw, 0.07f * ft * 30.0f, 1e-6f) << "the cut-scene pair, not the game's";
  EXPECT_EQ(o.GetFreeLook().fPitch, 0.0f);
  EXPECT_NEAR(o.GetFreeLook().fRoll, 0.1f, 1e-6f) << "the roll-return factor rises";

  // The record only offers the branch. The view becomes active at the first frame end that finds
  // the button flag set, so the one before it must change nothing.
  Send(0x4003, RecordWith(3, 21, {0.5f, 0.5f}));
  End();
  EXPECT_EQ(o.GetBranchView().nActive, 0) << "not before the branch button";
  ORV::g_cinemaStickInput.uFlags = ORV::CinemaStickInput::kBranchButton;
  End();
  EXPECT_EQ(o.GetBranchView().nActive, 1);
  ORV::g_cinemaStickInput = {};
}

TEST_F(CinemaApplyChainTest, ThePlayersPartAnimationStepsWithTheGearOfItsSequence) {
  ORV::COrv7ObjPlayerPlane player;
  player.m_model.m_pActor = &actor;
  // W is half the animation's length. The gear value runs from -W, as the lowering starts, up to
  // 0.
  player.m_partAnimation.m_fLength = 2.0f;  // W = 1 s
  ORV::COrv7ObjManager objects;
  objects.m_pPlayer = &player;
  ORV::COrv7ObjManager* pSaved = ORV::CurrentObjManager();
  ORV::SetCurrentObjManager(&objects);
  COrv7CinemaManager::SInstanceEntry* e = manager->AddInstanceEntry(1, 1, 9, pCurves, 0);
  ASSERT_NE(e, nullptr);
  std::vector<uint8_t> r = Record(9, 31);
  r[10] = 1;  // state value 1: the gear lowers
  Send(0x4101, r);
  End();
  // Each frame end moves the gear by one frame at 29.97 frames a second, so the first leaves the
  // position at 0.0334 and the gear value at 0.0334 - 1 = -0.9666.
  constexpr float kStep = 1.0f / 29.97f;
  EXPECT_NEAR(e->fGearPosition, kStep, 1e-6f);
  const ORV::COrv7ObjAnimation& anim = player.m_partAnimation;
  EXPECT_NEAR(anim.m_in.fGearLever, kStep - 1.0f, 1e-6f) << "the gear value by W";
  EXPECT_FALSE(anim.TestPartFlag(ORV::COrv7ObjAnimation::kStatePreview)) << "set for the step only";
  // 41 steps in all would come to 1.37 s, so the position has to stop at W = 1.
  for (int i = 0; i < 40; ++i) End();
  EXPECT_NEAR(e->fGearPosition, 1.0f, 1e-6f);
  EXPECT_NEAR(anim.m_in.fGearLever, 0.0f, 1e-6f) << "at W the gear value is 0";
  objects.m_pPlayer = nullptr;
  ORV::SetCurrentObjManager(pSaved);
  player.m_model.m_pActor = nullptr;
}

TEST_F(CinemaApplyChainTest, ACutBeginTakesTheCutsWorldOffsetAndFadesTheBoundObjectsEffects) {
  COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  const COrv7CameraSet saved = cameras;
  const float afOffset[3] = {100.0f, -20.0f, 3.5f};
  // Hands over the cut's offset as three floats, 12 bytes, before the cut begins; the begin record
  // below carries no offset of its own.
  manager->GetObject()->BindParameter(nullptr, 1, 1, 3, afOffset, sizeof afOffset);
  ASSERT_NE(manager->BindGameObject(1, 1, 5, 5, &plane), nullptr);
  plane.m_effect.m_afPart[0] = 0.7f;
  // Begins the cut and acts at once, with no frame end needed: the offset becomes the camera set's
  // origin and the effect input drops from 0.7 to 0.
  Send(0x8001, std::vector<uint8_t>(8, 0));
  EXPECT_EQ(cameras.m_vOrigin.x, 100.0f);
  EXPECT_EQ(cameras.m_vOrigin.y, -20.0f);
  EXPECT_EQ(cameras.m_vOrigin.z, 3.5f);
  EXPECT_EQ(plane.m_effect.m_afPart[0], 0.0f) << "the inputs the cinema gave fade";
  EXPECT_EQ(manager->FindBoundObject(1, 1, 5), &plane) << "the binding stays";
  cameras = saved;
}

// In this kind of cinema the player is given the curve set and the frame to follow, besides being
// placed by them. Both rounds send the same record and differ only in the life flags; with 0x40
// set, the pointer, the frame and the position all stay as they were.
TEST_F(CinemaApplyChainTest, InAGunnerSceneThePlayerTakesTheCurveAsItsFollowedMotionUnlessDeadOrHidden) {
  manager->SetKind(COrv7CinemaManager::kKindGunner);
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 9, pCurves, 0), nullptr);
  struct Case {
    uint32_t uLife;
    bool bFollows;
  };
  for (const Case& c : {Case{0u, true}, Case{0x40u, false}}) {
    // A new player for each round, so the zeros expected in the second one are its starting values
    // and not leftovers of the first.
    ORV::COrv7ObjPlayerPlane player;
    player.m_model.m_pActor = &actor;
    player.m_life.m_uFlags = c.uLife;
    player.m_attribute.m_uFlags |= ORV::COrv7Obj_Attribute::kListed;
    ORV::COrv7ObjManager objects;
    objects.m_pPlayer = &player;
    ORV::COrv7ObjManager* pSaved = ORV::CurrentObjManager();
    ORV::SetCurrentObjManager(&objects);
    Send(0x4101, Record(9, 31));
    End();
    EXPECT_EQ(player.m_pFollowedCurves, c.bFollows ? pCurves : nullptr) << c.uLife;
    EXPECT_NEAR(player.m_current.m_vPosition.x, c.bFollows ? 30.0f : 0.0f, 1e-4f) << c.uLife;
    EXPECT_NEAR(player.m_fFollowedFrame, c.bFollows ? 30.0f : 0.0f, 1e-4f) << c.uLife;
    objects.m_pPlayer = nullptr;
    ORV::SetCurrentObjManager(pSaved);
    // The actor belongs to the fixture and is used by the next round too, so this player lets go
    // of it before it is destroyed.
    player.m_model.m_pActor = nullptr;
  }
}

}  // namespace
