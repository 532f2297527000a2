#include <gtest/gtest.h>

#include <map>

#include "game/camera/CameraEventRecord.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraModifier.h"
#include "game/camera/CameraModifierKinds.h"
#include "game/camera/CameraShakeRequest.h"
#include "game/object/core/ObjBase.h"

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
  int32_t GetPlayerObjectKind() override { return nObjectKind; }
  bool GetNamedObjectDamage(const char*, float* p) override {
    *p = fDamage;
    return true;
  }
  int32_t GetDfmBits() override { return nDfm; }
  bool IsInAsm() override { return bAsm; }
  bool GetDfmBombBit() override { return bBombBit; }
  uint32_t GetPlayerModeWord() override { return uMode; }
  int32_t GetMissionNumber() override { return nMission; }
  int32_t GetGameRule() override { return nRule; }
  bool SkipsStartCamera() override { return bSkipStart; }
  int32_t GetDdStartView() override { return nStartView; }
  void SelectWeaponSlot(int32_t n) override { nSelectedSlot = n; }
  bool GetPlayerPassPosition(zylib::Vector4* p) override {
    if (bPassPoint) *p = passPoint;
    return bPassPoint;
  }
  float GetContainmentDistance(int32_t nView) override { return nView == 1 ? 1.0f : 0.5f; }
  int32_t GetPlayerTypeCode() override { return nTypeCode; }
  bool GetEventShake(float* pElapsed, float* pAmplitude) override {
    *pElapsed = fShakeTime;
    *pAmplitude = fShakeAmplitude;
    return true;
  }
  bool HasFlightMissionControl() override { return bMissionControl; }
  void AdvanceGameOverStep() override { ++nGameOverSteps; }
  void CameraEventStart(uint8_t uFlag) override { nEventStartFlag = uFlag; }
  void CameraEventEnd() override { ++nEventEnds; }
  int32_t GetFocusPass(int32_t nWhich) override { return anFocusPass[nWhich]; }
  float GetPassBlendTime(int32_t nPass) override { return blendTimes.count(nPass) ? blendTimes[nPass] : -1.0f; }
  int32_t GetPassType(int32_t nPass) override { return passTypes.count(nPass) ? passTypes[nPass] : -1; }

  ORV::COrv7ObjBase player;
  bool bPlayer = true, bPilot = true, bCloud = false, bVisible = true;
  bool bAsm = false, bBombBit = false, bSkipStart = false, bPassPoint = false, bMissionControl = false;
  int32_t nObjectKind = 3, nDfm = -1, nMission = 0, nRule = 0, nStartView = 0, nSelectedSlot = -1, nTypeCode = 0;
  int32_t nGameOverSteps = 0, nEventStartFlag = -1, nEventEnds = 0;
  int32_t anFocusPass[2] = {-1, -1};
  uint32_t uMode = 0;
  zylib::Vector4 passPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  float fShakeTime = 0.0f, fShakeAmplitude = 1.0f;
  std::map<int32_t, float> blendTimes;
  std::map<int32_t, int32_t> passTypes;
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

#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraManager.h"
#include "game/camera/PlayerCameraParameters.h"
#include "game/mission/PlayMode.h"
#include "save/SettingParamList.h"

namespace {

// The default readings, except that the trial start of a view without pass data is taken.
class PassLessWorld : public ORV::CameraDirectorWorld {
public:
  bool AcceptsTrialStart(int32_t, bool) override { return true; }
};

// The manager's game director with a registered player plane in a pilot mission: camera 0 for
// view choice 0, and its view reaches the manager every frame.
TEST(GameDirectorInManager, PlayerPlaneBuildsCameraZeroAndYieldsItsView) {
  // View choice 0 set here, not taken from whatever settings an earlier test left.
  COrv7SettingParamList saved;
  GetCurrentSettingParamList().CopyTo(saved);
  GetCurrentSettingParamList().SetValue(ORV::COrv7CameraGameDirector::kSettingViewChoice, 0);
  COrv7PlayMode::Setup();
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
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
  saved.CopyTo(GetCurrentSettingParamList());
}

}  // namespace

#include "game/camera/CameraPassTestData.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraTransition.h"

namespace {

TEST_F(DirectorTest, CameraWhoseUpdateEndsReturnsToBaseCameraNextFrame) {
  Init();
  d.SwitchCamera(27, 0, true);
  ASSERT_EQ(d.GetCameraNumber(), 27);
  ASSERT_TRUE(d.GetEntry(27, 59).IsEmpty());
  Frame();  // the one-shot view without a pass has played out
  EXPECT_EQ(d.GetCameraNumber(), 27);
  EXPECT_TRUE(d.IsEventPending(59));
  Frame();
  EXPECT_EQ(d.GetCameraNumber(), 0);
}

TEST_F(DirectorTest, BomberInAsmTakesTheBombViewOnlyForAPlayerPlaneWithTheBombBit) {
  world.nCategory = 5;
  Init();
  world.bAsm = true;
  const struct {
    int32_t nKind;
    bool bBomb;
    int32_t nCamera;
  } cases[] = {{3, true, 19}, {3, false, 12}, {4, true, 12}};
  for (const auto& c : cases) {
    d.SwitchCamera(0, 0, true);
    world.nObjectKind = c.nKind;
    world.bBombBit = c.bBomb;
    d.SelectBaseCamera(nullptr);
    EXPECT_EQ(d.GetCameraNumber(), c.nCamera) << c.nKind << " " << c.bBomb;
  }
}

TEST_F(DirectorTest, DfmBitsChooseTheDfmBaseViews) {
  Init();
  const struct {
    int32_t nDfm;
    int32_t nChoice;
    uint8_t bGunView;
    int32_t nCamera;
  } cases[] = {{4, 0, 0, 9},  {4, 1, 0, 10}, {4, 2, 0, 11}, {4 | 0x40, 1, 0, 1}, {2, 1, 0, 4},
               {1, 2, 0, 5},  {2, 0, 0, 3},  {2, 0, 1, 54}, {-1, 2, 0, 2}};
  for (const auto& c : cases) {
    world.nDfm = c.nDfm;
    world.settings[900] = c.nChoice;
    d.m_eventContext.gunViewByte = c.bGunView;
    d.SwitchCamera(64, 0, true);
    d.SelectBaseCamera(nullptr);
    EXPECT_EQ(d.GetCameraNumber(), c.nCamera) << c.nDfm << " " << c.nChoice;
  }
}

TEST_F(DirectorTest, StartOfPlayFollowsMissionRulesAndTheStartViewFlag) {
  const struct {
    int32_t nCategory, nMission, nRule, nStartView;
    bool bSkip;
    int32_t nCamera;
    float fTimer;
    uint8_t bForceCockpit;
  } cases[] = {
      {0, 0, 0, 1, false, 1, 1.0f, 0},  {3, 0, 0, 1, false, 66, 1.0f, 0}, {0, 19, 4, 1, false, 1, 1.0f, 0},
      {0, 17, 4, 1, false, 1, 4.5f, 1}, {0, 0, 0, 0, false, 0, 1.0f, 0},  {0, 0, 0, 1, true, 2, 0.0f, 0},
      {4, 0, 0, 0, false, 69, 0.0f, 0},
  };
  for (const auto& c : cases) {
    world.nCategory = c.nCategory;
    world.bPilot = c.nCategory != 4;
    world.nMission = c.nMission;
    world.nRule = c.nRule;
    world.nStartView = c.nStartView;
    world.bSkipStart = c.bSkip;
    world.nSelectedSlot = -1;
    world.settings[900] = 2;
    COrv7CameraGameDirector dd;
    dd.SetWorld(&world);
    dd.Initialize(1);
    dd.ResetToBaseCamera();
    const char* what = c.bSkip ? "skip" : "play";
    EXPECT_EQ(dd.GetCameraNumber(), c.nCamera) << c.nCategory << " " << c.nMission << " " << what;
    EXPECT_FLOAT_EQ(dd.m_fDelayedSwitchTimer, c.fTimer) << c.nCategory << " " << c.nMission << " " << what;
    EXPECT_EQ(dd.m_bForceCockpitOnce, c.bForceCockpit) << c.nMission;
    EXPECT_EQ(world.nSelectedSlot, c.nMission == 17 ? 0 : -1);
    if (c.nStartView == 1 && !c.bSkip && c.nCategory <= 3) {
      EXPECT_EQ(dd.m_nEffectiveView, 1);
      EXPECT_EQ(dd.m_nSavedViewChoice, 2);
      // Mission 19 under rule 4 cuts; every other cockpit start blends (kind 5).
      EXPECT_EQ(dd.GetTransition() != nullptr, c.nMission != 19) << c.nMission;
    }
  }
  world.nCategory = 0;
  world.bPilot = true;
  world.nMission = 3;
  world.nStartView = 0;
  world.bSkipStart = false;
  world.settings[900] = 0;
  COrv7CameraGameDirector dd;
  dd.SetWorld(&world);
  dd.Initialize(1);
  dd.ResetToBaseCamera();
  EXPECT_EQ(world.settings[900], 1);
}

TEST_F(DirectorTest, CockpitStartReturnsToTheSavedChoiceAfterOneSecond) {
  world.settings[900] = 2;
  Init();
  world.nStartView = 1;
  d.ResetToBaseCamera();
  ASSERT_EQ(d.GetCameraNumber(), 1);
  for (int32_t i = 0; i < 55; ++i) Frame();
  EXPECT_EQ(d.GetCameraNumber(), 1);
  EXPECT_EQ(d.m_nEffectiveView, 1);
  for (int32_t i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(d.GetCameraNumber(), 2);
  EXPECT_EQ(d.m_fDelayedSwitchTimer, 0.0f);
}

TEST_F(DirectorTest, DelayedSwitchUnderDfmLockSelectsTheBaseViewAgain) {
  const struct {
    uint32_t uMode;
    int32_t nCamera;
  } cases[] = {{0x10, 3}, {0, 0}};
  for (const auto& c : cases) {
    world.nDfm = -1;
    world.settings[900] = 0;
    COrv7CameraGameDirector dd;
    dd.SetWorld(&world);
    dd.Initialize(1);
    world.nStartView = 1;
    dd.ResetToBaseCamera();
    ASSERT_EQ(dd.GetCameraNumber(), 1);
    world.nDfm = 2;
    world.uMode = c.uMode;
    dd.ClassifyView(1.5f);
    EXPECT_EQ(dd.GetCameraNumber(), c.nCamera) << c.uMode;
    world.nStartView = 0;
    world.uMode = 0;
  }
}

TEST_F(DirectorTest, CockpitAndHudViewsHoldOnlyInsideTheirContainment) {
  Init();
  world.bPassPoint = true;
  const struct {
    int32_t nCamera;
    float fOffset;
    bool bDead;
    int32_t nView;
  } cases[] = {{1, 0.5f, false, 1}, {1, 2.0f, false, 0}, {1, 2.0f, true, 1},
               {2, 0.4f, false, 2}, {2, 0.7f, false, 0}, {49, 2.0f, true, 0}};
  for (const auto& c : cases) {
    d.SwitchCamera(c.nCamera, 0, true);
    world.player.m_life.m_uFlags = c.bDead ? ORV::COrv7Obj_Life::kDeadMask : 0u;
    const zylib::Vector4 at = d.m_view.GetWorldPosition();
    world.passPoint = {at.x + c.fOffset, at.y, at.z, 1.0f};
    d.ClassifyView(0.0f);
    EXPECT_EQ(d.m_nEffectiveView, c.nView) << c.nCamera << " " << c.fOffset << " " << c.bDead;
  }
  world.player.m_life.m_uFlags = 0;
}

TEST_F(DirectorTest, GazeViewTransitionFollowsTheFocusPassBlendTime) {
  const struct {
    int32_t nPass;
    float fBlend;  // negative: the assignment holds none
    int32_t nType;
    bool bTransition;
    float fDuration;  // negative: the transition keeps its own
  } cases[] = {{300, 0.8f, 0, true, 0.8f},  {300, 0.0f, 0, false, 0.0f}, {300, -1.0f, 24, false, 0.0f},
               {300, -1.0f, 5, true, -1.0f}, {-1, -1.0f, 0, true, -1.0f}};
  for (const auto& c : cases) {
    world.anFocusPass[0] = c.nPass;
    world.blendTimes.clear();
    world.passTypes.clear();
    if (c.fBlend >= 0.0f) world.blendTimes[c.nPass] = c.fBlend;
    world.passTypes[c.nPass] = c.nType;
    COrv7CameraGameDirector dd;
    dd.SetWorld(&world);
    dd.Initialize(1);
    dd.RaiseEvent(33);
    dd.Update(1.0f / 60.0f);
    ASSERT_EQ(dd.GetCameraNumber(), 39) << c.nPass;
    COrv7CameraTransition* pTransition = dd.GetTransition();
    EXPECT_EQ(pTransition != nullptr, c.bTransition) << c.nPass << " " << c.fBlend;
    if (pTransition && c.fDuration >= 0.0f) {
      EXPECT_EQ(pTransition->m_bDurationSet, 1);
      EXPECT_FLOAT_EQ(pTransition->m_fPendingDuration, c.fDuration);
    } else if (pTransition) {
      EXPECT_EQ(pTransition->m_bDurationSet, 0);
    }
  }
}

TEST_F(DirectorTest, OneshotFollowsTheHelicopterEventShake) {
  Init();
  COrv7CameraModifier* m = d.GetModifier(0);
  world.fShakeAmplitude = 0.6f;
  const struct {
    int32_t nPass, nTypeCode;
    float fTime, fWeight;
  } cases[] = {{197, 5, 0.0f, 0.6f}, {197, 5, 10.0f, 0.0f}, {197, 0, 0.0f, 1.0f}, {198, 5, 0.0f, 1.0f}};
  CameraView view;
  for (const auto& c : cases) {
    m->weight = 1.0f;
    m->passNumbers[0] = c.nPass;
    world.nTypeCode = c.nTypeCode;
    world.fShakeTime = c.fTime;
    m->Update(0.0f, &view);
    EXPECT_NEAR(m->weight, c.fWeight, 1e-5f) << c.nPass << " " << c.nTypeCode << " " << c.fTime;
  }
}

// Modifiers on pass data: special pass slots 0 and 1 answer 406 and 407.
class DirectorPassTest : public DirectorTest {
protected:
  void SetUp() override {
    DirectorTest::SetUp();
    m_pBase = ORV::COrv7CameraPassDataBase::Create();
    passdata::Options o;
    m_four = passdata::MakeRecord(4, o);  // 2 s
    o.nKind = 13;
    m_timed = passdata::MakeRecord(60, o);  // 30 s, pass type 13
    m_pBase->SetSpecialPass(0, m_four.data(), m_four.size());
    m_pBase->SetSpecialPass(1, m_timed.data(), m_timed.size());
    m_view.m_locator.m_mtxRotation.SetIdentity();
    m_view.m_locator.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  }
  void TearDown() override { ORV::COrv7CameraPassDataBase::Destroy(); }
  static CameraShakeRequest Request(int32_t n, ORV::COrv7ObjBase* pObj = nullptr) {
    CameraShakeRequest r;
    r.Set(pObj, n, "a", n, "b", n, "c", false, false);
    return r;
  }

  ORV::COrv7CameraPassDataBase* m_pBase = nullptr;
  std::vector<uint8_t> m_four, m_timed;
  CameraView m_view;
};

TEST_F(DirectorPassTest, GameOverAdvancesTheMissionStepOnceAfterItsPass) {
  for (bool bControl : {true, false}) {
    world.bMissionControl = bControl;
    world.nGameOverSteps = 0;
    Init();
    auto* m = static_cast<COrv7CameraModifier_GameOver*>(d.GetModifier(3));
    m->Play(Request(406), 0.0f);
    ASSERT_NE(m->passes[0], nullptr);
    for (int32_t i = 0; i < 4; ++i) m->Update(0.5f, &m_view);
    EXPECT_EQ(world.nGameOverSteps, 0);  // 2.0 s played, not passed
    for (int32_t i = 0; i < 4; ++i) m->Update(0.5f, &m_view);
    EXPECT_EQ(world.nGameOverSteps, bControl ? 1 : 0);
    EXPECT_EQ(m->finished, bControl ? 1 : 0);
  }
}

TEST_F(DirectorPassTest, BasicPlaysTimedAxisPassesForAPlayerPlaneAndWrapsTheTime) {
  Init();
  auto* m = static_cast<COrv7CameraModifier_Basic*>(d.GetModifier(15));
  m->Play(Request(407), 0.0f);
  ASSERT_NE(m->passes[0], nullptr);
  m->passTime = 8.0f;
  m->Update(0.25f, &m_view);
  EXPECT_NEAR(m->passTime, 8.25f - COrv7CameraModifier_Basic::kTimedAxisLoop, 1e-4f);
  // The look composition at centred inputs: the rest pose plus the span's delta at the pass time,
  // so the span's sample at 8 + 1/6 s (x = key index of the fixture's 0.5 s keys).
  EXPECT_NEAR(m_view.m_locator.m_vPosition.x, 8.1666667f / 0.5f, 1e-3f);
  world.nObjectKind = 4;
  m->passTime = 8.0f;
  m->Update(0.25f, &m_view);
  EXPECT_NEAR(m->passTime, 8.25f, 1e-4f);  // the base update loops on the pass length instead
}

TEST_F(DirectorPassTest, LookTurnsTowardItsTargetAndCapsTheZoom) {
  camerafakes::ObjectScope scope;
  ORV::COrv7ObjBase target;
  target.m_current.m_vPosition = {100.0f, 0.0f, 0.0f, 1.0f};
  target.m_nCategory = ORV::kObjCategoryAircraft;  // its aim point is its position
  scope.Add(&target);
  Init();
  auto* m = static_cast<COrv7CameraModifier_Look*>(d.GetModifier(2));
  d.m_eventContext.SetLookTarget(&target, 1, true);
  ASSERT_EQ(d.m_eventContext.GetLookTarget(), &target);
  m->Play(Request(406), 0.0f);
  ASSERT_EQ(d.m_eventContext.GetLookTarget(), &target);
  EXPECT_EQ(world.nEventStartFlag, 1);
  m_view.m_fFieldOfView = 1.0f;
  m->Update(0.1f, &m_view);
  const zylib::Vector4& back = m_view.m_locator.m_mtxRotation.row[2];
  EXPECT_NEAR(-back.x, 1.0f, 1e-4f);
  EXPECT_NEAR(back.y, 0.0f, 1e-4f);
  EXPECT_NEAR(back.z, 0.0f, 1e-4f);
  // atan(40 / 100) in radians.
  EXPECT_NEAR(m_view.m_fFieldOfView, std::atan2(40.0f, 100.0f), 1e-4f);
  EXPECT_NE(m->state, COrv7CameraModifier::kIdle);

  d.m_eventContext.ClearLookSlot();
  m->Update(0.1f, &m_view);
  EXPECT_EQ(m->state, COrv7CameraModifier::kFadingOut);
  EXPECT_EQ(m->fadeDuration, 0.0f);
  m->Stop();
  EXPECT_EQ(world.nEventEnds, 1);
}

}  // namespace

namespace {

TEST(GameDirectorInManager, ReentryFromDdSkipsTheNextInitializeUnlessTheStartCameraIsSkipped) {
  COrv7PlayMode::Setup();
  COrv7CameraManager::Create();
  COrv7CameraManager* manager = COrv7CameraManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  for (bool bSkip : {false, true}) {
    FakeWorld world;
    world.bSkipStart = bSkip;
    COrv7CameraGameDirector d;
    d.SetWorld(&world);
    d.OnEnter(&manager->m_ddDirector);
    EXPECT_EQ(d.GetCameraNumber(), 0) << bSkip;
    EXPECT_EQ(d.m_bSkipNextInitialize, bSkip ? 0 : 1);
    d.m_fHudHoldTimer = 5.0f;  // a run Initialize clears the timers
    d.Initialize(0);
    EXPECT_EQ(d.m_fHudHoldTimer, bSkip ? 0.0f : 5.0f) << bSkip;
    EXPECT_EQ(d.m_bSkipNextInitialize, 0);
  }
  COrv7CameraManager::Destroy();
}

}  // namespace

#include "engine/model/Actor.h"
#include "render/CameraSet.h"
#include "render/RenderPass.h"

namespace {

// The game's world tests a sphere against the view's own frustum: the view's view matrix with the
// projection the render pass builds for the camera set (46 degrees, 16:9, 0.1 to 24000).
// A look target's size scale follows its built model's first bounding radius; a target without
// a ready model keeps 1.
TEST(CameraDirectorWorldReadings, ALookTargetsSizeScaleFollowsItsModelsRadius) {
  ORV::CameraDirectorWorld world;
  ORV::COrv7ObjBase target;
  EXPECT_FLOAT_EQ(world.GetTargetSizeScale(nullptr), 1.0f);
  EXPECT_FLOAT_EQ(world.GetTargetSizeScale(&target), 1.0f) << "no model";
  ORV::COrv7Actor actor;
  actor.SetBoundingRadius(20.0f, 0);
  target.m_model.m_pActor = &actor;
  EXPECT_FLOAT_EQ(world.GetTargetSizeScale(&target), 1.0f) << "no mesh set yet";
  actor.m_uFlags |= ORV::COrv7Actor::kMeshSetReady;
  EXPECT_FLOAT_EQ(world.GetTargetSizeScale(&target), 0.10151725f * 20.0f);
  target.m_model.m_pActor = nullptr;
}

TEST(CameraDirectorWorldFrustum, ASphereIsVisibleInsideTheViewsFrustumOnly) {
  COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  const COrv7CameraSet saved = cameras;
  COrv7RenderPass::BuildCameraProjections();
  CameraView view;
  view.m_vAnchor = {100.0f, 50.0f, 0.0f, 1.0f};
  view.m_locator.m_mtxRotation.SetIdentity();  // looks along -z
  view.m_locator.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  ORV::CameraDirectorWorld world;
  struct Case {
    zylib::Vector4 centre;
    bool bVisible;
  } cases[] = {
      {{100.0f, 50.0f, -300.0f, 1.0f}, true},    // ahead
      {{100.0f, 50.0f, 300.0f, 1.0f}, false},    // behind
      {{2000.0f, 50.0f, -300.0f, 1.0f}, false},  // far to the side
      {{104.0f, 50.0f, 5.0f, 1.0f}, true},       // beside the eye, within its radius
      {{100.0f, 50.0f, -30000.0f, 1.0f}, false}, // past the far plane
  };
  for (const Case& c : cases)
    EXPECT_EQ(world.IsSphereVisible(view, c.centre, 10.0f), c.bVisible) << c.centre.x << " " << c.centre.z;
  cameras = saved;
}

}  // namespace
