#include <gtest/gtest.h>

#include <map>

#include "game/camera/CameraEventRecord.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraModifier.h"
#include "game/camera/CameraModifierKinds.h"
#include "game/camera/CameraShakeRequest.h"
#include "game/object/ObjBase.h"

namespace {

using ORV::COrv7CameraGameDirector;

class FakeWorld : public ORV::CameraDirectorWorld {
public:
  ORV::COrv7ObjBase* GetPlayer() override { return bPlayer ? &player : nullptr; }
  int32_t GetAircraftCategory() override { return nCategory; }
  bool IsPilotMission() override { return bPilot; }
  int32_t GetGameModeType() override { return 0; }
  bool AcceptsTrialStart(int32_t, bool) override { return true; }
  int32_t GetSelectedWeaponSlot() override { return nSlot; }
  int32_t GetSelectedWeaponKind() override { return nWeaponKind; }
  int32_t GetSetting(int32_t nKey) override { return settings[nKey]; }
  void SetSetting(int32_t nKey, int32_t nValue) override {
    settings[nKey] = nValue;
    ++nSettingWrites;
  }
  void TellViewMode(int32_t) override {}
  int32_t CrtRand() override { return nRand; }
  uint32_t GetPlayerStateBits() override { return uState; }
  bool IsCameraInCloud() override { return bCloud; }
  bool IsSphereVisible(const CameraView&, const zylib::Vector4&, float) override { return bVisible; }
  int32_t GetPlayerObjectKind() override { return 3; }
  bool GetNamedObjectDamage(const char*, float* p) override {
    *p = fDamage;
    return true;
  }

  ORV::COrv7ObjBase player;
  bool bPlayer = true, bPilot = true, bCloud = false, bVisible = true;
  int32_t nCategory = 0, nSlot = 0, nWeaponKind = 0, nRand = 0;
  uint32_t uState = 0;
  float fDamage = 0.0f;
  std::map<int32_t, int32_t> settings;
  int32_t nSettingWrites = 0;
};

class DirectorTest : public ::testing::Test {
protected:
  void SetUp() override { d.SetWorld(&world); }
  void Init() { d.Initialize(1); }
  void Frame(float dt = 1.0f / 60.0f) { d.Update(dt); }

  FakeWorld world;
  COrv7CameraGameDirector d;
};

TEST_F(DirectorTest, WithoutPlayerInitializeBuildsNothingAndFramesRun) {
  world.bPlayer = false;
  Init();
  for (int32_t i = 0; i < COrv7CameraGameDirector::kModifierCount; ++i) EXPECT_EQ(d.GetModifier(i), nullptr);
  EXPECT_EQ(d.GetCameraNumber(), -1);
  EXPECT_TRUE(d.GetEntry(0, 15).IsEmpty());
  CameraView out;
  out.m_fFieldOfView = 0.5f;
  d.RaiseEvent(59);
  Frame();
  d.LateUpdate(0.016f);
  d.GetView(&out);
  EXPECT_EQ(out.m_fFieldOfView, 0.5f);
  EXPECT_EQ(d.GetCameraNumber(), -1);
}

TEST_F(DirectorTest, InitializeWithPlayerBuildsBaseCameraAndModifiersInSlotOrder) {
  Init();
  EXPECT_EQ(d.GetCameraNumber(), 0);
  for (int32_t i = 0; i < COrv7CameraGameDirector::kModifierCount; ++i) {
    ASSERT_NE(d.GetModifier(i), nullptr);
    EXPECT_EQ(d.GetModifier(i)->kindId, i);
  }
  EXPECT_EQ(d.GetEntry(32, 31).kind, 1);
}

TEST_F(DirectorTest, FocusEventWinsOverViewChange) {
  Init();
  d.RaiseEvent(27);
  d.RaiseEvent(15);
  EXPECT_EQ(d.GetPendingEventCamera(), 27);
  Frame();
  EXPECT_EQ(d.GetCameraNumber(), 27);
}

TEST_F(DirectorTest, EventZeroGivesWayWhileCamera41IsCurrent) {
  Init();
  d.SwitchCamera(41, 0, true);
  d.RaiseEvent(0);
  d.RaiseEvent(59);
  EXPECT_EQ(d.GetPendingEventCamera(), 59);
  d.SwitchCamera(0, 0, true);
  EXPECT_EQ(d.GetPendingEventCamera(), 0);
}

TEST_F(DirectorTest, EmptyEntryDoesNothingExceptEvent59) {
  Init();
  d.SwitchCamera(3, 0, true);
  ASSERT_TRUE(d.GetEntry(3, 54).IsEmpty());
  d.RaiseEvent(54);
  Frame();
  EXPECT_EQ(d.GetCameraNumber(), 3);
  ASSERT_TRUE(d.GetEntry(3, 59).IsEmpty());
  d.RaiseEvent(59);
  Frame();
  EXPECT_EQ(d.GetCameraNumber(), 0);
}

TEST_F(DirectorTest, SwitchToCurrentRebuildsOnly0And39And57UnlessForced) {
  Init();
  const struct {
    int32_t nCamera;
    bool bForce;
    bool bRebuilt;
  } cases[] = {{0, false, true}, {39, false, true}, {57, false, true}, {3, false, false}, {3, true, true}};
  for (const auto& c : cases) {
    d.SwitchCamera(c.nCamera, 0, true);
    const void* pBefore = d.GetCurrentCamera();
    d.SwitchCamera(c.nCamera, 0, c.bForce);
    EXPECT_EQ(d.GetCurrentCamera() != pBefore, c.bRebuilt) << c.nCamera;
  }
}

TEST_F(DirectorTest, BombCameraOnlyForArmedBomberWithKind16) {
  world.nCategory = 5;
  Init();
  d.RaiseEvent(29);
  d.m_eventContext.bombCameraArmed = 1;
  EXPECT_EQ(d.GetPendingEventCamera(), -1);
  world.nWeaponKind = 16;
  d.m_eventContext.bombCameraArmed = 0;
  EXPECT_EQ(d.GetPendingEventCamera(), -1);
  d.m_eventContext.bombCameraArmed = 1;
  EXPECT_EQ(d.GetPendingEventCamera(), 29);
  EXPECT_EQ(d.m_eventContext.bombCameraArmed, 0);
}

TEST_F(DirectorTest, GunEventWaitsWhileFollowUpPending) {
  Init();
  d.RaiseEvent(16);
  d.m_nFollowUpEvent = 23;
  EXPECT_EQ(d.GetPendingEventCamera(), -1);
  d.m_nFollowUpEvent = -1;
  EXPECT_EQ(d.GetPendingEventCamera(), 16);
}

TEST_F(DirectorTest, HelicopterViewChangeCyclesAndWritesViewChoice) {
  world.nCategory = 3;
  Init();
  ASSERT_EQ(d.GetCameraNumber(), 65);
  const int32_t expected[] = {66, 67, 65};
  const int32_t choices[] = {1, 2, 0};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t nWrites = world.nSettingWrites;
    d.RaiseEvent(15);
    Frame();
    EXPECT_EQ(d.GetCameraNumber(), expected[i]);
    EXPECT_EQ(world.nSettingWrites, nWrites + 1);
    EXPECT_EQ(world.settings[900], choices[i]);
  }
}

TEST_F(DirectorTest, WeaponExitOnlyFromCamera25) {
  Init();
  d.SwitchCamera(3, 0, true);
  d.RaiseEvent(19);
  Frame();
  EXPECT_EQ(d.GetCameraNumber(), 3);
}

// ---- modifiers ----

TEST_F(DirectorTest, GunnerDamagePicksEachPassEvenly) {
  world.nCategory = 4;
  Init();
  COrv7CameraModifier* m = d.GetModifier(6);
  int32_t counts[3] = {};
  for (int32_t r = 0; r < 32768; r += 7) {
    world.nRand = r;
    m->state = COrv7CameraModifier::kIdle;
    d.m_eventContext.damagePending = 1;
    m->CheckTrigger(0.0f, nullptr);
    ASSERT_GE(m->passNumbers[0], 160);
    ASSERT_LE(m->passNumbers[0], 162);
    ++counts[m->passNumbers[0] - 160];
    EXPECT_STREQ(m->passNames[0], "passLabel");
  }
  EXPECT_NEAR(counts[0], counts[1], 2);
  EXPECT_NEAR(counts[1], counts[2], 2);
  EXPECT_EQ(d.m_eventContext.damagePending, 0);
}

TEST_F(DirectorTest, ExplosionOutsideFrustumStillClearsTheFlag) {
  Init();
  COrv7CameraModifier* m = d.GetModifier(7);
  world.bVisible = false;
  d.m_eventContext.explosionFlag = 1;
  CameraView view;
  m->CheckTrigger(0.0f, &view);
  EXPECT_EQ(m->state, COrv7CameraModifier::kIdle);
  EXPECT_EQ(d.m_eventContext.explosionFlag, 0);
  EXPECT_EQ(d.m_eventContext.explosionStrength, 1.0f);
}

TEST_F(DirectorTest, ExplosionDelayFollowsDistanceAt680) {
  Init();
  auto* m = static_cast<COrv7CameraModifier_Explosion*>(d.GetModifier(7));
  d.m_eventContext.explosionObject.m_current.m_vPosition = {680.0f, 0.0f, 0.0f, 1.0f};
  d.m_eventContext.explosionFlag = 1;
  CameraView view;
  m->CheckTrigger(0.0f, &view);
  ASSERT_NE(m->state, COrv7CameraModifier::kIdle);
  EXPECT_EQ(m->range, 1000.0f);
  m->Update(0.5f, &view);
  EXPECT_EQ(m->delayState, 1);
  EXPECT_NEAR(m->delayTimer, 0.5f, 1e-4f);
  m->Update(0.49f, &view);
  EXPECT_EQ(m->delayState, 1);
  m->Update(0.02f, &view);
  EXPECT_EQ(m->delayState, 2);
}

TEST_F(DirectorTest, GunFadesWithinATenthOfASecondOfRelease) {
  Init();
  d.SwitchCamera(1, 0, true);
  COrv7CameraModifier* m = d.GetModifier(9);
  world.uState = 0x8;
  CameraView view;
  m->CheckTrigger(0.0f, &view);
  EXPECT_EQ(m->state, COrv7CameraModifier::kFadingIn);
  EXPECT_EQ(m->passNumbers[1], 174);
  world.uState = 0;
  float t = 0.0f;
  while (m->state != COrv7CameraModifier::kIdle && t < 1.0f) {
    m->Apply(0.01f, false, &view);
    t += 0.01f;
  }
  EXPECT_LE(t, 0.1f + 0.011f);
}

TEST_F(DirectorTest, CloudNeverOnGunship) {
  world.nCategory = 6;
  Init();
  world.bCloud = true;
  COrv7CameraModifier* m = d.GetModifier(12);
  m->CheckTrigger(0.0f, nullptr);
  EXPECT_EQ(m->state, COrv7CameraModifier::kIdle);
  world.nCategory = 0;
  m->CheckTrigger(0.0f, nullptr);
  EXPECT_EQ(m->state, COrv7CameraModifier::kFadingIn);
  EXPECT_EQ(m->fadeDuration, 1.0f);
}

TEST_F(DirectorTest, HalcyneZoomIsFullAfterTheEighteenthChange) {
  Init();
  auto* m = static_cast<COrv7CameraModifier_HalcyneZoom*>(d.GetModifier(1));
  CameraShakeRequest r;
  m->Start(r);
  CameraView view;
  for (int32_t i = 1; i <= 20; ++i) {
    world.fDamage = static_cast<float>(i);
    m->Update(0.0f, &view);
  }
  EXPECT_EQ(m->stepCounter, 18);
}

}  // namespace

namespace {

ORV::CameraEventRecord MakeRecord(int32_t nEvent) {
  ORV::CameraEventRecord r{};
  r.event = nEvent;
  r.object = ORV::COrv7ObjHandle();
  r.second = ORV::COrv7ObjHandle();
  r.sequenceKind = -1;
  return r;
}

TEST_F(DirectorTest, PlaybackRecordsRaiseOnlyWhenEveryValueChecks) {
  Init();
  ORV::CameraEventRecord good = MakeRecord(32);
  good.passLabel = 7;
  good.shotIndex = 2;
  ASSERT_TRUE(ORV::PlayCameraEventRecord(&d, &good, sizeof(good)));
  EXPECT_TRUE(d.IsEventPending(32));
  EXPECT_EQ(d.m_focus.passLabel, 7);
  EXPECT_EQ(d.m_focus.shotIndex, 2);

  ORV::COrv7CameraGameDirector other;
  other.SetWorld(&world);
  struct {
    const char* pszWhat;
    void (*mutate)(ORV::CameraEventRecord*);
  } const cases[] = {
      {"event 60", [](ORV::CameraEventRecord* r) { r->event = 60; }},
      {"event -1", [](ORV::CameraEventRecord* r) { r->event = -1; }},
      {"unresolved handle", [](ORV::CameraEventRecord* r) { r->object.m_nId = 4000; }},
      {"pass label 100", [](ORV::CameraEventRecord* r) { r->passLabel = 100; }},
      {"shot index -1", [](ORV::CameraEventRecord* r) { r->shotIndex = -1; }},
  };
  for (const auto& c : cases) {
    ORV::CameraEventRecord r = MakeRecord(27);
    c.mutate(&r);
    EXPECT_FALSE(ORV::PlayCameraEventRecord(&other, &r, sizeof(r))) << c.pszWhat;
    EXPECT_EQ(other.m_focus.passLabel, 0) << c.pszWhat;
    for (int32_t e = 0; e < COrv7CameraGameDirector::kEventCount; ++e) EXPECT_FALSE(other.IsEventPending(e));
  }
  EXPECT_FALSE(ORV::PlayCameraEventRecord(&other, &good, sizeof(good) - 1));
}

}  // namespace

namespace {

TEST_F(DirectorTest, Cameras57And63StopTheGameOverModifier) {
  Init();
  for (int32_t nCamera : {57, 63}) {
    COrv7CameraModifier* m = d.GetModifier(3);
    m->state = COrv7CameraModifier::kFull;
    d.SwitchCamera(nCamera, 0, true);
    EXPECT_EQ(m->state, COrv7CameraModifier::kFadingOut) << nCamera;
    EXPECT_EQ(m->fadeDuration, 0.0f);
    m->state = COrv7CameraModifier::kIdle;
  }
}

}  // namespace

#include "../../fakes/CameraPlayerFake.h"
#include "game/camera/CameraManager.h"
#include "game/camera/PlayerCameraParameters.h"
#include "game/mission/PlayMode.h"

namespace {

// The default readings, except that the trial start of a view without pass data is taken.
class PassLessWorld : public ORV::CameraDirectorWorld {
public:
  bool AcceptsTrialStart(int32_t, bool) override { return true; }
};

// The manager's game director with a registered player plane in a pilot mission: camera 0 for
// view choice 0, and its view reaches the manager every frame.
TEST(GameDirectorInManager, PlayerPlaneBuildsCameraZeroAndYieldsItsView) {
  COrv7PlayMode::Setup();
  camerafakes::ObjectScope scope;
  camerafakes::PlayerFake player;
  scope.Add(&player);
  ORV::CurrentObjManager()->SetPlayer(&player);
  COrv7CameraManager::Create();
  COrv7CameraManager* manager = COrv7CameraManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  ORV::COrv7CameraGameDirector& d = manager->m_gameDirector;
  PassLessWorld world;
  d.SetWorld(&world);
  d.Initialize(1);
  EXPECT_EQ(d.GetViewChoice(), 0);
  EXPECT_EQ(d.GetCameraNumber(), 0);
  for (int32_t i = 0; i < 3; ++i) {
    manager->m_view.m_fFieldOfView = -1.0f;
    manager->Update(1.0f / 60.0f);
    manager->LateUpdate(1.0f / 60.0f);
    EXPECT_EQ(d.GetCameraNumber(), 0);
    EXPECT_EQ(manager->GetView().GetFieldOfView(), d.GetComposedView().GetFieldOfView());
    EXPECT_NE(manager->GetView().GetFieldOfView(), -1.0f);
  }
  d.SetWorld(nullptr);
  COrv7CameraManager::Destroy();
  PlayerCameraTable::Register(nullptr, 0);
}

}  // namespace
