// The base, cut-scene and hangar frameworks.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <string>

#include "app/framework/CutsceneFramework.h"
#include "app/framework/HangarFramework.h"
#include "game/resource/CutsceneResourceManager.h"
#include "app/settings/GfxSettings.h"
#include "engine/model/ModelTextureManager.h"
#include "game/cinema/CinemaManager.h"
#include "engine/cinematics/Sequencer.h"
#include "game/cinema/Cinema.h"
#include "app/CinemaScene.h"
#include "app/HangarScene.h"
#include "game/camera/CameraDirectorTrace.h"
#include "game/camera/CameraHangar.h"
#include "game/camera/CameraHangarManual.h"
#include "game/camera/CameraManager.h"
#include "game/object/ObjAircraft.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjMissionItem.h"
#include "render/CinemaShadowControl.h"
#include "render/RenderPass.h"
#include "render/RenderingEvent.h"
#include "script/GameScript.h"
#include "script/LuaState.h"
#include "render/ViewState.h"
#include "save/Property.h"

namespace {

class FrameworksTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7Property::GetInstance() = COrv7Property{};  // no mission chosen: the default hangar
    COrv7RenderPass::Create();
    g_GraphicsSettings.m_fRenderAspect = 1.7777778f;
  }
  void TearDown() override {
    COrv7CameraManager::Destroy();
    COrv7RenderPass::Destroy();
  }
};

class CBase : public COrv7BaseFramework {};

// The scene's shadow events a framework's build installs: the object renderer's shadow focus
// (16) and the shadow map's (17 to 20 and 23), through which the scene's view reaches its shaders.
void ExpectSceneEvents() {
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  for (uint32_t n : {16u, 17u, 18u, 19u, 20u, 23u}) {
    const COrv7RenderingEventBase* e = pPass->PeekEvent(n);
    EXPECT_TRUE(e && e->IsActive()) << "slot " << n;
  }
}

}  // namespace

// Below 16:9 the vertical field of view widens by 1.7777778 / aspect; the view is committed.
TEST_F(FrameworksTest, UpdateCommonWidensTheFieldOfViewBelowSixteenByNine) {
  const struct {
    float fAspect, fFactor;
  } cases[] = {{1.3333334f, 1.7777778f / 1.3333334f}, {1.6f, 1.7777778f / 1.6f}, {1.7777778f, 1.0f}, {2.35f, 1.0f}};
  COrv7CameraManager::Create();
  COrv7CameraManager::GetInstance()->GetView().m_fFieldOfView = 0.8f;
  CBase base;
  for (const auto& c : cases) {
    g_GraphicsSettings.m_fRenderAspect = c.fAspect;
    const int32_t nCommits = GetViewState().nCommits;
    base.UpdateCommon();
    EXPECT_FLOAT_EQ(GetViewState().fFieldOfView, 0.8f * c.fFactor) << c.fAspect;
    EXPECT_FLOAT_EQ(GetViewState().fAspect, c.fAspect);
    EXPECT_EQ(GetViewState().nCommits, nCommits + 1);
  }
}

TEST_F(FrameworksTest, UpdateCommonResetsTheColoursUnlessOverridden) {
  CBase base;
  SOrv7ViewState& vs = GetViewState();
  vs.auColour[0] = 1;
  vs.bOverride = 1;
  base.UpdateCommon();
  EXPECT_EQ(vs.auColour[0], 1u);
  vs.bOverride = 0;
  base.UpdateCommon();
  EXPECT_EQ(vs.auColour[0], SOrv7ViewState::kDefaultColour[0]);
  vs.bOverride = 1;
  base.Shutdown();
  EXPECT_EQ(vs.bOverride, 0) << "the teardown clears the override";
}

// A cut-scene's scene in the "CutsceneCommon" group: cinema kCutscene, short name "test_cut"
// (single-file segment), uFrames frames.
constexpr uint32_t kCutscene = 0x7E57C075u;
ORV::COrv7ResourceManager* CutsceneGroup(const char* pszName = "CutsceneCommon") {
  ORV::COrv7ResourceManager::GetRoot().MakeGroup(pszName);
  return ORV::COrv7ResourceManager::GetRoot().FindGroup(pszName);
}
cinematest::SSceneDesc CutsceneSpec(uint32_t uFrames, ORV::COrv7ResourceManager* pGroup = CutsceneGroup()) {
  return {pGroup, kCutscene, "test_cut", uFrames};
}

// A cinema done on its first step (told to finish before it) switches object rendering off in
// that frame; the framework finishes once the cut-scene resources are released (at once, as
// nothing is held).
TEST_F(FrameworksTest, ACutsceneDoneOnItsFirstStepStopsRenderingThatFrame) {
  cinematest::CinemaScene scene(CutsceneSpec(30));
  COrv7CutsceneFramework fw;
  fw.m_uCinemaArgument = kCutscene;
  ASSERT_TRUE(fw.Build());
  ASSERT_NE(g_pCutsceneCinema, nullptr);
  EXPECT_EQ(g_pCutsceneCinema->GetCinemaManager()->GetKind(), COrv7CinemaManager::kKindCutscene);
  EXPECT_EQ(g_pCutsceneCinema->GetCinemaManager()->GetCinemaId(), kCutscene);
  EXPECT_EQ(g_pCutsceneCinema->GetRequestedState(), COrv7Cinema::kStateResetCamera) << "loaded in the build";
  EXPECT_EQ(g_bCutsceneRunning, 1);
  EXPECT_EQ(COrv7RenderPass::GetInstance()->GetMode(), 0);
  EXPECT_EQ(ORV::CurrentObjManager(), ORV::GetObjManager(2));
  fw.Skip();
  fw.Step(0.016f);
  EXPECT_EQ(g_pCutsceneCinema->GetState(), COrv7Cinema::kStateFinish);
  EXPECT_EQ(fw.m_nRunning, 0);
  EXPECT_EQ(COrv7RenderPass::GetInstance()->GetMode(), 2);
  EXPECT_EQ(COrv7CutsceneResourceManager::GetInstance().m_nState, 5);
  EXPECT_TRUE(fw.IsFinished());
  const int32_t nState = g_pCutsceneCinema->GetRequestedState();
  fw.Step(0.016f);
  EXPECT_EQ(g_pCutsceneCinema->GetRequestedState(), nState) << "a finished cut-scene steps nothing";
  fw.Shutdown();
  EXPECT_EQ(g_bCutsceneRunning, 0);
  EXPECT_EQ(g_pCutsceneCinema, nullptr);
  fw.Shutdown();
}

// The scene plays its 30 frames at 30 a second of game time, its segment's object made in object
// manager 3, and ends by itself: the framework finishes about a second on.
TEST_F(FrameworksTest, ACutsceneRunsItsCinemaThenFinishes) {
  cinematest::CinemaScene scene(CutsceneSpec(30));
  CutsceneGroup("Cutscene1");
  CutsceneGroup("Cutscene2");
  COrv7CutsceneFramework fw;
  fw.m_uCinemaArgument = kCutscene;
  ASSERT_TRUE(fw.Build());
  EXPECT_NE(COrv7ModelTextureManager::GetInstance(), nullptr) << "the build makes the model texture manager";
  ExpectSceneEvents();
  const COrv7CinemaManager* pManager = g_pCutsceneCinema->GetCinemaManager();
  EXPECT_EQ(pManager->GetResourceGroup(), ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup());
  COrv7CinemaManager& m = *g_pCutsceneCinema->GetCinemaManager();
  EXPECT_EQ(m.GetSlot(0).pObjects, ORV::GetObjManager(2));
  EXPECT_EQ(m.GetSlot(0).pGroup, ORV::COrv7ResourceManager::GetCutscene1ResourceGroup());
  EXPECT_EQ(m.GetSlot(1).pObjects, ORV::GetObjManager(3));
  EXPECT_EQ(m.GetSlot(1).pGroup, ORV::COrv7ResourceManager::GetCutscene2ResourceGroup());
  int32_t nFrames = 0;
  int32_t nLastFrame = 0;
  bool bPlayed = false;
  while (!fw.IsFinished() && nFrames < 600) {
    fw.Step(1.0f / 60.0f);
    ++nFrames;
    if (g_pCutsceneCinema->GetState() == COrv7Cinema::kStatePlay) {
      bPlayed = true;
      if (const auto* p = m.GetSequencer()) nLastFrame = static_cast<int32_t>(p->GetFrame());
    }
  }
  EXPECT_TRUE(bPlayed);
  EXPECT_EQ(ORV::GetObjManager(3)->GetObjCount(), 1) << "the segment's part list made its object";
  EXPECT_GE(nLastFrame, 29);
  // The segment's load takes some frames before the 60 of play.
  EXPECT_GE(nFrames, 60);
  EXPECT_LE(nFrames, 80);
  EXPECT_EQ(COrv7Cinema::s_nCinemaActive, 0);
  fw.Shutdown();
  EXPECT_EQ(COrv7ModelTextureManager::GetInstance(), nullptr) << "the teardown deletes it";
  // The game resource releaser clears the scene's objects; there is none here.
  ORV::GetObjManager(3)->Clear(false);
}

// The menu background's variant: one group for the package and the scene, no second object
// manager; the flag read tells the cinema to finish.
TEST_F(FrameworksTest, TheMenuBackgroundsCutsceneRunsOnTheUiGroup) {
  cinematest::CinemaScene scene(CutsceneSpec(600, CutsceneGroup("CutsceneCommonUI")));
  COrv7CutsceneFramework fw;
  fw.m_uCinemaArgument = kCutscene;
  fw.m_bUseUiGroup = 1;
  ASSERT_TRUE(fw.Build());
  COrv7CinemaManager& m = *g_pCutsceneCinema->GetCinemaManager();
  ORV::COrv7ResourceManager* pUi = ORV::COrv7ResourceManager::GetCutsceneCommonUIResourceGroup();
  EXPECT_EQ(m.GetResourceGroup(), pUi);
  EXPECT_EQ(m.GetSlot(0).pObjects, nullptr);
  EXPECT_EQ(m.GetSlot(1).pGroup, pUi);
  EXPECT_EQ(m.GetSlot(1).pObjects, ORV::GetObjManager(3));
  for (int32_t n = 0; n < 60 && g_pCutsceneCinema->GetState() != COrv7Cinema::kStatePlay; ++n) fw.Step(1.0f / 60.0f);
  ASSERT_EQ(g_pCutsceneCinema->GetState(), COrv7Cinema::kStatePlay);
  EXPECT_EQ(fw.GetCinemaFlags(), 0x7FFu) << "states 0 to 10 are registered";
  EXPECT_EQ(g_pCutsceneCinema->GetRequestedState(), COrv7Cinema::kStateFinish);
  int32_t n = 0;
  while (!fw.IsFinished() && n++ < 5) fw.Step(1.0f / 60.0f);
  EXPECT_TRUE(fw.IsFinished());
  fw.Shutdown();
  EXPECT_EQ(ORV::GetObjManager(3)->GetObjCount(), 0);
}

// A scene whose package is not there finishes the cinema in the build: the cut-scene is over.
TEST_F(FrameworksTest, ACutsceneWhoseSceneDoesNotLoadEndsTheFramework) {
  CutsceneGroup();
  COrv7CutsceneFramework fw;
  fw.m_uCinemaArgument = 0x0BADC0DEu;
  EXPECT_FALSE(fw.Build());
  EXPECT_EQ(fw.m_nRunning, 0);
  EXPECT_EQ(g_pCutsceneCinema->GetState(), COrv7Cinema::kStateFinish);
  EXPECT_EQ(COrv7RenderPass::GetInstance()->GetMode(), 2);
  fw.Step(0.016f);
  EXPECT_TRUE(fw.IsFinished());
  fw.Shutdown();
}

// The hangar's cinema makes the hangar's object from its scene; the hangar keeps stepping for
// four frames after the cinema stops (a scene of 10 frames without its jump back), then deletes it.
TEST_F(FrameworksTest, TheHangarStepsFourFramesAfterItsCinemaStops) {
  hangartest::HangarScene scene(10, false);
  COrv7HangarFramework fw;
  ASSERT_TRUE(hangartest::BuildHangar(fw));
  EXPECT_EQ(fw.m_nCountdown, 4);
  EXPECT_NE(COrv7ModelTextureManager::GetInstance(), nullptr);
  ASSERT_NE(g_pHangarCinema, nullptr);
  EXPECT_EQ(g_pHangarCinema->GetCinemaManager()->GetCinemaId(), hangartest::kHangarScene);
  EXPECT_EQ(ORV::GetObjManager(3)->GetObjCount(), 1);
  for (int32_t n = 0; n < 200 && fw.m_nCountdown == COrv7HangarFramework::kCountdown; ++n) fw.Step(1.0f / 60.0f);
  // The frame whose step stopped the cinema is the first of the four.
  EXPECT_EQ(fw.m_nCountdown, 3);
  EXPECT_EQ(COrv7RenderPass::GetInstance()->GetMode(), 2);
  for (int32_t n = 0; n < 2; ++n) {
    fw.Step(0.016f);
    EXPECT_FALSE(fw.IsDone());
    EXPECT_NE(g_pHangarCinema, nullptr);
  }
  fw.Step(0.016f);
  EXPECT_TRUE(fw.IsDone());
  EXPECT_EQ(g_pHangarCinema, nullptr);
  fw.Step(0.016f);
  fw.Shutdown();
  EXPECT_EQ(ORV::GetObjManager(3)->GetObjCount(), 0);
  EXPECT_EQ(g_bCutsceneRunning, 0);
  EXPECT_EQ(COrv7ModelTextureManager::GetInstance(), nullptr);
}

// The scene of one looping cut plays on past its length; told to end (state 10) it stops at the
// next step, and the hangar is done four frames on.
TEST_F(FrameworksTest, TheHangarEndsWhenItsSceneIsToldToEnd) {
  hangartest::HangarScene scene(12);
  COrv7HangarFramework fw;
  ASSERT_TRUE(hangartest::BuildHangar(fw));
  for (int32_t n = 0; n < 100; ++n) fw.Step(1.0f / 60.0f);
  EXPECT_EQ(fw.m_nCountdown, COrv7HangarFramework::kCountdown);
  EXPECT_EQ(g_pHangarCinema->GetState(), COrv7Cinema::kStatePlay);
  g_pHangarCinema->RequestState(COrv7Cinema::kStateFinish);
  int32_t nFrames = 0;
  while (!fw.IsDone() && nFrames < 10) {
    fw.Step(1.0f / 60.0f);
    ++nFrames;
  }
  EXPECT_TRUE(fw.IsDone());
  EXPECT_EQ(nFrames, COrv7HangarFramework::kCountdown);
  fw.Shutdown();
}

// A hangar shut down while its scene plays finishes the cinema first: the shadow map leaves the
// cinema's mode and no cinema counts as active any more.
TEST_F(FrameworksTest, AHangarShutDownWhileItsScenePlaysGivesBackWhatTheCinemaChanged) {
  hangartest::HangarScene scene(12);
  COrv7HangarFramework fw;
  ASSERT_TRUE(hangartest::BuildHangar(fw));
  for (int32_t n = 0; n < 20; ++n) fw.Step(1.0f / 60.0f);
  ASSERT_EQ(g_pHangarCinema->GetState(), COrv7Cinema::kStatePlay);
  EXPECT_TRUE(CinemaShadowControl::GetInstance().IsActive());
  EXPECT_EQ(COrv7Cinema::s_nCinemaActive, 1);
  fw.Shutdown();
  EXPECT_EQ(g_pHangarCinema, nullptr);
  EXPECT_FALSE(CinemaShadowControl::GetInstance().IsActive());
  EXPECT_EQ(COrv7Cinema::s_nCinemaActive, 0);
}

TEST_F(FrameworksTest, HangarScenesByPackage) {
  const uint32_t cases[][2] = {{0x88439A65u, 0x48CE7E8Eu}, {0x8C8287D2u, 0x4C0F6339u}, {0x92C5D7D7u, 0x5248333Cu},
                               {0x9604CA60u, 0x56892E8Bu}, {0u, 0x458D5857u}, {0x12345678u, 0x458D5857u}};
  for (const auto& c : cases) EXPECT_EQ(COrv7HangarFramework::GetHangarScene(c[0]), c[1]) << std::hex << c[0];
}

// Without a hangar scene the build gives up within the steps it gets with nothing loading: the
// framework is done, nothing hangs.
TEST_F(FrameworksTest, AHangarWithoutObjectsGivesUp) {
  COrv7HangarFramework fw;
  fw.Build();
  int32_t nFrames = 0;
  for (; fw.IsBuilding() && nFrames < 2 * COrv7HangarFramework::kMaxIdleSteps; ++nFrames) fw.Step(0.016f);
  EXPECT_LT(nFrames, COrv7HangarFramework::kMaxIdleSteps);
  EXPECT_FALSE(fw.IsBuilding());
  EXPECT_TRUE(fw.IsDone());
  EXPECT_EQ(g_pHangarCinema, nullptr);
  fw.Step(0.016f);
}

namespace {
// A package load that ends once the frame counter it watches reaches its frame.
class CSlowLoader : public ORV::COrv7ResourceLoader {
public:
  CSlowLoader(int32_t nEndFrame, const int32_t* pnFrame) : m_nEndFrame(nEndFrame), m_pnFrame(pnFrame) {}
  int32_t Step() override {
    if (*m_pnFrame < m_nEndFrame) return ORV::kLoadBusy;
    GetTarget()->SetLoaded(true);
    return ORV::kLoadDone;
  }
  int32_t Cancel() override { return 1; }

private:
  int32_t m_nEndFrame;
  const int32_t* m_pnFrame;
};
}  // namespace

// The scene's segment package takes far longer than the steps a hangar with nothing loading gets
// (a slow disc, a busy machine): the build waits for it over the frames it takes, and the hangar
// is built once it is there.
TEST_F(FrameworksTest, AHangarWhosePackageLoadsSlowlyIsBuiltOnceItIsThere) {
  hangartest::HangarScene scene(10);
  ORV::COrv7ResourceManager* pGroup = hangartest::HangarGroup();
  ORV::COrv7Resource* pSegment =
      pGroup->FindResource(ORV::MakeDplResourceKey(CalcCrc32("DPL_CINEMA_cd_hangar_S01")), true);
  ASSERT_NE(pSegment, nullptr);
  pSegment->SetLoaded(false);
  pSegment->SetLoadRequested(true);
  constexpr int32_t kLoadFrames = 3 * COrv7HangarFramework::kMaxIdleSteps;
  int32_t nFrames = 0;
  auto* pLoader = new CSlowLoader(kLoadFrames, &nFrames);
  pLoader->SetTarget(pSegment);
  ASSERT_TRUE(pGroup->QueueLoader(pLoader));
  COrv7HangarFramework fw;
  ASSERT_TRUE(fw.Build());
  for (; fw.IsBuilding() && nFrames < 2 * kLoadFrames; ++nFrames) fw.Step(1.0f / 60.0f);
  EXPECT_FALSE(fw.IsBuilding());
  EXPECT_FALSE(fw.IsDone()) << "the hangar was given up after " << nFrames << " frames";
  EXPECT_EQ(ORV::GetObjManager(3)->GetObjCount(), 1);
  EXPECT_GE(nFrames, kLoadFrames) << "built once the package was there";
  fw.Shutdown();
}

TEST_F(FrameworksTest, HangarObjectsOutOfRangeAreNull) {
  ORV::COrv7ObjAircraft* plane = new ORV::COrv7ObjAircraft(1);
  ORV::GetObjManager(3)->AddObj(plane);
  COrv7HangarFramework fw;
  ASSERT_TRUE(hangartest::BuildHangar(fw));
  EXPECT_EQ(fw.GetAircraftObject(0), nullptr);
  fw.m_anAircraftSlot[0] = plane->m_nObjId;
  fw.m_anAttachSlot[1][3 * 4 + 3] = plane->m_nObjId;
  EXPECT_EQ(fw.GetAircraftObject(0), plane);
  EXPECT_EQ(fw.GetAttachedObject(1, 3, 3), plane);
  for (const auto& c : {std::array<int32_t, 3>{2, 0, 0}, {-1, 0, 0}, {0, 4, 0}, {0, 0, 4}, {0, -1, 0}})
    EXPECT_EQ(fw.GetAttachedObject(c[0], c[1], c[2]), nullptr);
  EXPECT_EQ(fw.GetAircraftObject(2), nullptr);
}

// The camera a hangar event chooses, in the viewer and for a mission.
TEST_F(FrameworksTest, HangarEventsChooseTheirCameras) {
  using In = COrv7HangarFramework::SEventInput;
  const struct {
    In in;
    int32_t nCamera, nVariant;
    bool bEvent, bFade;
  } cases[] = {
      {{1, true, 5, 0, 0, 1, 0}, 11, 0, false, false}, {{1, true, 6, 0, 0, 1, 0}, 11, 0, false, false},
      {{1, true, 3, 0, 0, 1, 0}, 2, 0, false, false},  {{3, true, 3, 0, 0, 1, 0}, 7, 0, true, false},
      {{8, true, 3, 0, 0, 1, 0}, 10, 0, true, true},   {{8, true, 3, 0, 0, 1, 9}, 10, 0, true, false},
      {{9, true, 3, 0, 0, 1, 0}, 9, 0, true, false},   {{10, true, 3, 0, 0, 1, 0}, 1, 0, false, false},
      {{2, true, 3, 0, 0, 1, 0}, -1, 0, false, false}, {{1, false, 3, 0, 0, 1, 0}, 2, 0, false, false},
      {{4, false, 5, 2, 0, 1, 0}, 11, 0, false, false}, {{1, false, 6, 1, 0, 1, 0}, 4, 0, false, false},
      {{1, false, 5, 1, 0, 1, 0}, 2, 0, false, false}, {{2, false, 3, 0, 0, 1, 0}, 3, 0, false, false},
      {{5, false, 6, 1, 0, 1, 0}, 5, 0, false, false}, {{7, false, 0, 0, 14, 2, 0}, 6, 2, false, false},
      {{7, false, 0, 0, 15, 1, 0}, 6, 1, false, false}, {{7, false, 0, 0, 9, 1, 0}, 6, 2, false, false},
      {{7, false, 0, 0, 11, 1, 0}, 6, 2, false, false}, {{7, false, 0, 0, 12, 1, 0}, 6, 0, false, false},
      {{8, false, 0, 0, 0, 1, 9}, 10, 0, true, false}, {{6, false, 0, 0, 0, 1, 0}, -1, 0, false, false},
  };
  for (const auto& c : cases) {
    const COrv7HangarFramework::SEventChoice r = COrv7HangarFramework::ChooseCamera(c.in);
    const std::string what = std::to_string(c.in.nKind) + (c.in.bViewer ? " viewer" : " mission") + " type " +
                             std::to_string(c.in.nAircraftType) + " key " + std::to_string(c.in.nMissionKey);
    EXPECT_EQ(r.nCamera, c.nCamera) << what;
    EXPECT_EQ(r.nVariant, c.nVariant) << what;
    EXPECT_EQ(r.bEventCamera, c.bEvent) << what;
    EXPECT_EQ(r.bFade, c.bFade) << what;
  }
}

// The hangar's cinema is the hangar director's scene while it exists: the director makes its
// cameras; the teardown forgets the scene.
TEST_F(FrameworksTest, TheHangarsCinemaIsTheDirectorsScene) {
  ORV::GetObjManager(3)->AddObj(new ORV::COrv7ObjAircraft(1));
  COrv7HangarFramework fw;
  ASSERT_TRUE(hangartest::BuildHangar(fw));
  ASSERT_NE(g_pHangarCinema, nullptr);
  EXPECT_EQ(g_pHangarScene, g_pHangarCinema->GetCinemaManager()->GetObject());
  EXPECT_TRUE(COrv7CameraManager::GetInstance()->m_hangarDirector.HasCameras());
  ExpectSceneEvents();
  fw.Shutdown();
  EXPECT_EQ(g_pHangarScene, nullptr);
}

// With a scene, the menu's calls reach the director's modes and cameras, and the teardown
// finalises it.
TEST_F(FrameworksTest, TheHangarFrameworksCallsDriveTheHangarDirector) {
  hangartest::HangarScene hangar(100);
  ORV::COrv7ObjAircraft* plane = new ORV::COrv7ObjAircraft(1);
  ORV::GetObjManager(3)->AddObj(plane);
  COrv7HangarFramework fw;
  ASSERT_TRUE(hangartest::BuildHangar(fw));
  ASSERT_NE(g_pHangarScene, nullptr);
  IOrv7CinemaObject& scene = *g_pHangarScene;
  fw.m_anAircraftSlot[0] = plane->m_nObjId;
  COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  COrv7CameraHangarDirector& d = pCameras->m_hangarDirector;
  ASSERT_TRUE(d.HasCameras());
  EXPECT_EQ(pCameras->GetCurrentDirector(), &d);
  EXPECT_EQ(d.GetMode(), 1);
  EXPECT_EQ(scene.GetCinemaManager()->GetRequestedState(), 20);

  fw.OnHangarEvent(8);  // mode 10: the manual camera, input off
  EXPECT_EQ(d.GetMode(), 10);
  EXPECT_EQ(d.m_nObjectSlot, plane->m_nObjId);
  EXPECT_EQ(scene.GetCinemaManager()->GetRequestedState(), 16);
  EXPECT_EQ(d.m_pCurrentCamera, static_cast<COrv7CameraIF*>(d.m_pManualCamera));
  COrv7RenderPass::GetInstance()->m_postProcessState.bActive = 1;
  fw.Step(0.016f);
  EXPECT_EQ(COrv7RenderPass::GetInstance()->m_postProcessState.bActive, 0);
  fw.OnHangarEvent(10);  // mode 1: the scene camera
  EXPECT_EQ(d.GetMode(), 1);
  EXPECT_EQ(d.m_pCurrentCamera, static_cast<COrv7CameraIF*>(d.m_pSceneCamera));
  fw.Step(0.016f);

  d.Finalize();
  EXPECT_FALSE(d.HasCameras());
  EXPECT_EQ(d.m_pCurrentCamera, nullptr);
  ClearCameraDirectorTrace();
  fw.Shutdown();
  EXPECT_EQ(COrv7CameraManager::GetInstance(), nullptr);
  EXPECT_NE(std::string(GetCameraDirectorTrace()).find('h'), std::string::npos);
}

namespace {
// A demo hangar script as item 4 of the hangar package.
const char kHangarChunk[] =
    "hangar = {inits = 0, updates = 0, jumps = ''}\n"
    "function OnInit() hangar.inits = hangar.inits + 1 end\n"
    "function OnUpdate() hangar.updates = hangar.updates + 1 end\n"
    "function OnCutJump(n) hangar.jumps = hangar.jumps .. n end\n";
void* FindHangarChunk(uint32_t uItem, size_t* pnSize) {
  if (uItem != COrv7GameScript::kHangarChunkItem) return nullptr;
  *pnSize = sizeof(kHangarChunk) - 1;
  return const_cast<char*>(kHangarChunk);
}
std::string HangarValue(const char* pszField) {
  lua_State* L = ORV::Lua::GetGlobalVM().GetLuaState();
  lua_getglobal(L, "hangar");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return "";
  }
  lua_getfield(L, -1, pszField);
  std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
  lua_pop(L, 2);
  return s;
}
}  // namespace

// The hangar makes and loads its script once its objects are there: "OnInit" runs, the script
// steps while the cinema runs, a cut change calls "OnCutJump" with the director's number, and
// the teardown ends the script.
TEST_F(FrameworksTest, TheHangarRunsItsScript) {
  // The script machine is put back as it was: the other tests' frameworks make no script without it.
  const bool bHadMachine = ORV::Lua::GetGlobalVM().GetLuaState() != nullptr;
  if (!bHadMachine) ORV::Lua::InitGlobalVM();
  ASSERT_NE(ORV::Lua::GetGlobalVM().GetLuaState(), nullptr);
  ASSERT_EQ(COrv7GameScript::GetInstance(), nullptr);
  const ORV::MissionItemFinder pfnOld = ORV::HangarItemLookup();
  ORV::HangarItemLookup() = &FindHangarChunk;
  hangartest::HangarScene scene(6, true, 4);
  {
    COrv7HangarFramework fw;
    ASSERT_TRUE(hangartest::BuildHangar(fw));
    ASSERT_NE(fw.GetGameScript(), nullptr);
    EXPECT_EQ(COrv7GameScript::GetInstance(), fw.GetGameScript());
    EXPECT_EQ(HangarValue("inits"), "1");
    fw.Step(0.016f);
    fw.Step(0.016f);
    EXPECT_EQ(HangarValue("updates"), "2");
    COrv7CameraHangarDirector& d = COrv7CameraManager::GetInstance()->m_hangarDirector;
    // Steps until the scene's cut (track 1) is the one given.
    const auto StepToCut = [&fw](uint32_t uCut) {
      const QX::FW::IngameCinematics::Sequencer* p = g_pHangarCinema->GetCinemaManager()->GetSequencer();
      for (int32_t n = 0; n < 200 && p->GetCutID(1) != uCut; ++n) fw.Step(1.0f / 60.0f);
      return p->GetCutID(1);
    };
    d.m_nMode = 0;  // no number
    ASSERT_EQ(StepToCut(1), 1u);
    EXPECT_EQ(HangarValue("jumps"), "");
    d.m_nMode = 5;
    d.m_bSwitch = 1;
    ASSERT_EQ(StepToCut(2), 2u);
    EXPECT_EQ(d.m_bSwitch, 0);
    d.m_nMode = 11;
    ASSERT_EQ(StepToCut(3), 3u);
    d.m_nMode = 5;  // without the change flag only modes 2 and 11 count
    ASSERT_EQ(StepToCut(4), 4u);
    EXPECT_EQ(HangarValue("jumps"), "34");
    fw.Shutdown();
    EXPECT_EQ(fw.GetGameScript(), nullptr);
    EXPECT_EQ(COrv7GameScript::GetInstance(), nullptr);
  }
  ORV::HangarItemLookup() = pfnOld;
  lua_State* L = ORV::Lua::GetGlobalVM().GetLuaState();
  for (const char* psz : {"hangar", "OnInit", "OnUpdate", "OnCutJump"}) {
    lua_pushnil(L);
    lua_setglobal(L, psz);
  }
  if (!bHadMachine) ORV::Lua::GetGlobalVM().Close();
}

TEST_F(FrameworksTest, CutJumpNumbers) {
  const struct {
    int32_t nMode;
    bool bChanged;
    int32_t nNumber;
  } cases[] = {{2, true, 0}, {7, true, 0}, {3, true, 1}, {4, true, 2}, {5, true, 3}, {11, true, 4}, {6, true, 5},
               {1, true, -1}, {2, false, 0}, {11, false, 4}, {7, false, -1}, {3, false, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(COrv7HangarFramework::CutJumpNumber(c.nMode, c.bChanged), c.nNumber) << c.nMode << " " << c.bChanged;
}
