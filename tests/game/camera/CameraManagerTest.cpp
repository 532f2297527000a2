/*
 * Checks the camera manager, a singleton that holds four directors, steps the selected one and
 * keeps a copy of its camera as the view. The fixture creates it before a test and destroys it
 * afterwards, so a test starts with the game director selected. Some tests swap the director
 * pointers or plug in cameras that live on the test's stack, and take them out of those slots
 * again before they go out of scope. The manager pointer is dead after Destroy; from then on the
 * static accessors are used.
 */
#include "game/camera/CameraManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/camera/CameraDirectorTrace.h"
#include "game/camera/CameraReplay.h"
#include "game/camera/PlayerCameraParameters.h"

namespace {

// Records the calls the manager makes, as "<name>.<call>(<other>)".
class CRecordingDirector : public COrv7CameraDirector {
public:
  // One log shared by pointer shows the order of calls across directors; it has to outlive them.
  CRecordingDirector(std::string name, std::vector<std::string>* pLog) : m_name(std::move(name)), m_pLog(pLog) {}
  void Update(float) override { m_pLog->push_back(m_name + ".update"); }
  void LateUpdate(float) override { m_pLog->push_back(m_name + ".late"); }
  void OnEnter(COrv7CameraDirector* p) override { m_pLog->push_back(m_name + ".enter(" + NameOf(p) + ")"); }
  void OnLeave(COrv7CameraDirector* p) override { m_pLog->push_back(m_name + ".leave(" + NameOf(p) + ")"); }
  static std::string NameOf(COrv7CameraDirector* p) {
    // Separates three cases: a recording director gives its name, a real one "other", and a null
    // pointer "null".
    auto* r = dynamic_cast<CRecordingDirector*>(p);
    return r ? r->m_name : (p ? "other" : "null");
  }
  std::string m_name;
  std::vector<std::string>* m_pLog;
};

class CNumberedCamera : public COrv7Camera {
public:
  explicit CNumberedCamera(int32_t n) : m_n(n) {}
  int32_t GetCameraNumber() const override { return m_n; }
  int32_t m_n;
};

class CameraManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7CameraManager::Create();
    manager = COrv7CameraManager::GetInstance();
    ASSERT_NE(manager, nullptr);
  }
  // Destroy has to cope with a manager that a test has already destroyed. Emptying the parameter
  // table keeps the records of one test away from the next, which may expect none.
  void TearDown() override {
    COrv7CameraManager::Destroy();
    PlayerCameraTable::Register(nullptr, 0);
  }
  COrv7CameraManager* manager = nullptr;
};

}  // namespace

TEST_F(CameraManagerTest, CreateInitialisesWithTheGameDirectorCurrent) {
  EXPECT_TRUE(COrv7CameraManager::Exists());
  EXPECT_EQ(manager->GetCurrentDirector(), &manager->m_gameDirector);
  EXPECT_EQ(manager->GetCurrentIndex(), 0);
  EXPECT_TRUE(manager->m_gameDirector.IsActive());
  EXPECT_FALSE(manager->m_replayDirector.IsActive());
  EXPECT_EQ(manager->m_gameDirector.m_nInitializes, 1);
  EXPECT_EQ(ORV::COrv7CameraGameDirector::GetInstance(), &manager->m_gameDirector);
  // The view right after Initialize: identity pose, field of view 0.
  const CameraView& view = manager->GetView();
  EXPECT_EQ(view.GetFieldOfView(), 0.0f);
  EXPECT_EQ(view.GetFocalLength(), 0.0f);
  EXPECT_EQ(view.GetRotation().row[0].x, 1.0f);
  EXPECT_EQ(view.m_locator.m_vPosition.w, 1.0f);
  EXPECT_EQ(view.m_flags.bTimeScale, 0);
  EXPECT_FLOAT_EQ(view.m_lens.afValue[0], 2.4f);
  EXPECT_FLOAT_EQ(manager->m_secondView.GetFieldOfView(), 0.8028514f);
  EXPECT_EQ(manager->m_secondView.GetRotation().row[2].z, 1.0f);
  EXPECT_EQ(manager->m_ddDirector.m_nStartView, 0);
  EXPECT_EQ(manager->m_gameDirector.m_nDisplayState, 1);
}

TEST_F(CameraManagerTest, ASecondCreateChangesNothingNotEvenTheTable) {
  // No game resource package: no table.
  EXPECT_EQ(PlayerCameraTable::GetCount(), 0);
  // 288 bytes are counted as two records, so one takes 144 bytes.
  const unsigned char records[288] = {};
  PlayerCameraTable::Register(records, sizeof(records));
  const int32_t nTunings = COrv7CameraReplay::s_nDefaultTunings;
  // A marker: Initialize would set the field of view back to 0, so finding 0.5 later shows that
  // the second Create did not run it.
  manager->m_view.m_fFieldOfView = 0.5f;
  COrv7CameraManager::Create();
  EXPECT_EQ(COrv7CameraManager::GetInstance(), manager);
  EXPECT_EQ(PlayerCameraTable::GetCount(), 2);
  EXPECT_EQ(COrv7CameraReplay::s_nDefaultTunings, nTunings);
  EXPECT_EQ(manager->m_gameDirector.m_nInitializes, 1);
  EXPECT_EQ(manager->GetView().GetFieldOfView(), 0.5f);
}

TEST_F(CameraManagerTest, SelectingCallsLeaveOfThePreviousBeforeEnterOfTheNew) {
  std::vector<std::string> log;
  CRecordingDirector a("a", &log), b("b", &log), c("c", &log), d("d", &log);
  COrv7CameraDirector* saved[4];
  // The recording directors live on the stack, so the real pointers go back in before the manager
  // is initialised again or destroyed.
  for (int n = 0; n < 4; ++n) saved[n] = manager->m_apDirectors[n];
  manager->m_apDirectors[0] = &a;
  manager->m_apDirectors[1] = &b;
  manager->m_apDirectors[2] = &c;
  manager->m_apDirectors[3] = &d;

  // The current director is held as a pointer, not looked up by slot: the real game director is
  // the one left here, so a logs no leave and b sees "other".
  manager->SelectDirector(1);  // from the game director
  EXPECT_EQ(log, (std::vector<std::string>{"b.enter(other)"}));
  log.clear();
  manager->SelectDirector(2);
  EXPECT_EQ(log, (std::vector<std::string>{"b.leave(c)", "c.enter(b)"}));
  EXPECT_EQ(manager->GetPreviousDirector(), &b);
  log.clear();
  manager->SelectDirector(2);
  EXPECT_TRUE(log.empty()) << "re-selecting calls nothing";
  EXPECT_TRUE(c.IsActive());
  EXPECT_FALSE(b.IsActive());

  manager->Update(0.1f);
  manager->LateUpdate(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"c.update", "c.late"})) << "only the active director steps";

  log.clear();
  for (int n = 0; n < 4; ++n) manager->m_apDirectors[n] = saved[n];
  // Runs while c still exists, because it sends c its leave call on the way back to the game
  // director.
  manager->Initialize(1);
  EXPECT_EQ(log, (std::vector<std::string>{"c.leave(other)"}));
  EXPECT_EQ(manager->GetCurrentDirector(), &manager->m_gameDirector);
  EXPECT_EQ(manager->GetPreviousDirector(), &c);
}

TEST_F(CameraManagerTest, UpdateCopiesTheCurrentCameraOrKeepsLastFrame) {
  manager->m_view.m_fFieldOfView = 0.3f;
  manager->Update(0.016f);
  EXPECT_EQ(manager->GetView().GetFieldOfView(), 0.3f) << "no camera: last frame's view";
  EXPECT_EQ(manager->m_gameDirector.m_nUpdates, 1);

  COrv7Camera camera;
  camera.Reset();
  // With the rest of the pose reset, the world position is the anchor, hence y = 2 below.
  camera.m_vAnchor = {1.0f, 2.0f, 3.0f, 1.0f};
  manager->m_gameDirector.m_pCurrentCamera = &camera;
  manager->LateUpdate(0.016f);
  EXPECT_FLOAT_EQ(manager->GetView().GetFieldOfView(), 0.8028514f);
  // Half of 24 over the tangent of half the angle: 12 / tan(0.4014) = 28.27.
  EXPECT_NEAR(manager->GetView().GetFocalLength(), 28.27f, 0.01f);
  EXPECT_EQ(manager->GetView().GetWorldPosition().y, 2.0f);
  EXPECT_EQ(manager->m_gameDirector.m_nLateUpdates, 1);

  camera.m_fFieldOfView = 0.6f;
  // Copies the camera again without a time step, which picks up a change made after the update.
  manager->RefreshView();
  EXPECT_FLOAT_EQ(manager->GetView().GetFieldOfView(), 0.6f);
  manager->Initialize(1);
  EXPECT_EQ(manager->m_gameDirector.m_pCurrentCamera, nullptr) << "Initialize forgets the camera";
}

TEST_F(CameraManagerTest, ScreenEffects) {
  EXPECT_TRUE(manager->AllowsScreenEffects());
  CNumberedCamera camera57(57), camera56(56);
  manager->m_gameDirector.m_pCurrentCamera = &camera57;
  EXPECT_EQ(manager->m_gameDirector.GetCameraNumber(), 57);
  EXPECT_FALSE(manager->AllowsScreenEffects());
  manager->m_gameDirector.m_pCurrentCamera = &camera56;
  EXPECT_TRUE(manager->AllowsScreenEffects());

  manager->SelectDirector(1);
  EXPECT_TRUE(manager->AllowsScreenEffects()) << "the replay director starts in the game view";
  // Outside the game view the answer depends on the linger timer: refused at first, allowed once
  // it holds 0.5. Back in the game view, a timer of 0 does not matter.
  manager->m_replayDirector.m_bUseGameView = 0;
  EXPECT_FALSE(manager->AllowsScreenEffects()) << "the replay director refuses outside the game view";
  manager->m_replayDirector.m_fLingerTimer = 0.5f;
  EXPECT_TRUE(manager->AllowsScreenEffects());
  manager->m_replayDirector.m_fLingerTimer = 0.0f;
  manager->m_replayDirector.m_bUseGameView = 1;
  EXPECT_TRUE(manager->AllowsScreenEffects());
  // The cameras are locals, so the director lets go of them before TearDown destroys the manager.
  manager->m_gameDirector.m_pCurrentCamera = nullptr;
}

TEST_F(CameraManagerTest, DestroyFinalisesInIndexOrderThenDestroysInReverse) {
  // Drops whatever was traced earlier, so the string compared holds the calls of this Destroy
  // alone.
  ClearCameraDirectorTrace();
  COrv7CameraManager::Destroy();
  EXPECT_STREQ(GetCameraDirectorTrace(), "grdhHRDLG");
  EXPECT_FALSE(COrv7CameraManager::Exists());
  EXPECT_EQ(COrv7CameraManager::GetInstance(), nullptr);
  EXPECT_EQ(ORV::COrv7CameraGameDirector::GetInstance(), nullptr);
  COrv7CameraManager::Destroy();  // nothing left
}

TEST_F(CameraManagerTest, HangarDirectorTakesTheMenusCamera) {
  COrv7CameraHangarDirector& d = manager->m_hangarDirector;
  // Without a hangar scene the director made no cameras: the mode stays, the slot is kept.
  d.SetObject(7, 9);
  // The request for mode 9 has no effect without cameras, yet the slot set just before survives as
  // 7.
  d.SetMode(9, 0, 1);
  EXPECT_EQ(d.m_nMode, 0);
  EXPECT_EQ(d.m_bSwitch, 0);
  EXPECT_EQ(d.m_nObjectSlot, 7);
  manager->SelectDirector(3);
  EXPECT_EQ(manager->GetCurrentDirector(), &d);
  EXPECT_EQ(manager->GetPreviousDirector(), &manager->m_gameDirector);
}

TEST_F(CameraManagerTest, CutSceneDirectorYieldsTheCameraPosedFromOutside) {
  COrv7CameraDdDirector& dd = manager->m_ddDirector;
  EXPECT_EQ(dd.GetCameraNumber(), 119);
  EXPECT_EQ(dd.m_pCurrentCamera, &dd.m_camera);
  EXPECT_EQ(COrv7CameraDdDirector::GetHeld(), &dd);
  EXPECT_EQ(dd.m_referencePose.m_mtxRotation.row[1].y, 1.0f);
  EXPECT_EQ(dd.m_referencePose.m_vPosition.w, 1.0f);
  EXPECT_EQ(dd.m_vOffset.w, 1.0f);

  // The cut-scene player poses the camera and sets the offset; Update leaves both alone.
  dd.m_camera.m_locator.m_vPosition = {10.0f, 20.0f, 30.0f, 1.0f};
  dd.m_camera.m_fFieldOfView = 0.5f;
  dd.m_vOffset = {1.0f, 2.0f, 3.0f, 1.0f};
  manager->SelectDirector(2);
  manager->Update(0.016f);
  EXPECT_EQ(manager->GetView().m_locator.m_vPosition.y, 20.0f);
  EXPECT_EQ(manager->GetView().GetFieldOfView(), 0.5f);
  EXPECT_EQ(dd.m_vOffset.z, 3.0f);

  // Undoes what was set from outside: camera height and offset go back to 0, with the offset's w
  // at 1, and the field of view to 0.8028514. The director is still selected, so its active flag
  // must survive.
  dd.Initialize(0);
  EXPECT_EQ(dd.m_pCurrentCamera, &dd.m_camera);
  EXPECT_EQ(dd.m_camera.m_locator.m_vPosition.y, 0.0f);
  EXPECT_FLOAT_EQ(dd.m_camera.GetFieldOfView(), 0.8028514f);
  EXPECT_EQ(dd.m_vOffset.x, 0.0f);
  EXPECT_EQ(dd.m_vOffset.z, 0.0f);
  EXPECT_EQ(dd.m_vOffset.w, 1.0f);
  EXPECT_TRUE(dd.IsActive()) << "Initialize keeps the active flag";

  // dd is part of the manager and is gone after this; just the static pointer may be read.
  COrv7CameraManager::Destroy();
  EXPECT_EQ(COrv7CameraDdDirector::GetHeld(), nullptr);
}
