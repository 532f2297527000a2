// The game framework over the least forms of the subsystems it builds and steps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/framework/GameFramework.h"
#include "core/math/Random.h"
#include "engine/model/ModelTextureManager.h"
#include "game/resource/GameResource.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/ai/BotAI.h"
#include "core/ProgramHeap.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraDirectorTrace.h"
#include "game/camera/CameraGameReplayDirector.h"
#include "game/input/Orv7Input.h"
#include "game/camera/CameraManager.h"
#include "game/flight/DFM.h"
#include "game/hud/Hud.h"
#include "game/map/Map.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "game/object/ConeRadarManager.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/info/AircraftInformation.h"
#include "game/object/ObjGunner.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerGunnerHeli.h"
#include "game/object/Vibration.h"
#include "physics/manager/DebrisManager.h"
#include "physics/collision/CollisionWorld.h"
#include "game/effect/Effect.h"
#include "game/effect/EffectBridgeFixture.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/rigid/Primitives.h"
#include "physics/rigid/RigidBody.h"
#include "render/RenderPass.h"
#include "render/ViewState.h"
#include "save/Property.h"
#include <lua.hpp>

#include "core/NameHash.h"
#include "game/object/ObjGunnerGround.h"
#include "game/object/ObjMissionItem.h"
#include "script/GameScript.h"
#include "script/LuaState.h"
#include "game/mission/ScriptPathWalker.h"

namespace {

class GameFrameworkTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7RenderPass::Create();
    COrv7PlayMode::Set(true, true, false);
    fw = new COrv7GameFramework();
    fw->Build();
    fw->Reset(0);
  }
  void TearDown() override {
    delete fw;
    COrv7RenderPass::Destroy();
  }
  // Every phase's flag word.
  void SetWords(uint32_t uWord) {
    for (uint32_t& w : g_pMissionManager->m_auPhaseFlags) w = uWord;
  }

  COrv7GameFramework* fw = nullptr;
};

std::vector<int32_t> Draw3() { return {ORV::RandomInt(), ORV::RandomInt(), ORV::RandomInt()}; }

}  // namespace

TEST_F(GameFrameworkTest, BuildMarksItsStepsInOrder) {
  const char* const kMarks[] = {"Map",   "GameResource", "Stats",      "MissionEvent", "Collision",
                                "Mission Data", "Mission(System)", "EFFECT", "Obj & Unit", "ArmsResource",
                                "SKILL", "SimpleCommunication", "Arms", "UI", "Hud", "FlightPath", "DFM",
                                "MissionSound", "Replay", "Camera", "RenderPass"};
  ASSERT_EQ(fw->GetMarkCount(), 21);
  for (int32_t n = 0; n < 21; ++n) EXPECT_STREQ(fw->GetMark(n), kMarks[n]) << n;
  EXPECT_EQ(fw->GetMark(21), nullptr);
}

// Starts and restarts of every kind seed the generator with 0, so their sequences repeat.
TEST_F(GameFrameworkTest, EveryStartSeedsZero) {
  ORV::RandomSeed(0);
  const std::vector<int32_t> expected = Draw3();
  for (int32_t nKind : {0, 1, 2, 3}) {
    ORV::RandomSeed(12345);
    fw->Reset(nKind);
    EXPECT_EQ(fw->GetSeed(), 0) << nKind;
    EXPECT_EQ(Draw3(), expected) << nKind;
  }
}

// A restart waits for the release of slot 0, then resets once with 1 (2 from a checkpoint)
// without building again.
TEST_F(GameFrameworkTest, RestartWaitsForSlotZeroThenResetsWithoutRebuilding) {
  const struct {
    bool bCheckpoint;
    int32_t nKind;
  } cases[] = {{false, 1}, {true, 2}};
  for (const auto& c : cases) {
    const int32_t nResets = fw->GetResetCount();
    if (c.bCheckpoint) {
      fw->RequestCheckpointRestart();
    } else {
      fw->RequestRestart();
    }
    EXPECT_EQ(COrv7RenderPass::GetInstance()->GetMode(), 2);
    const int32_t nUpdates = COrv7DFM::GetCounts().nUpdates;
    fw->Step(0.016f);
    EXPECT_EQ(fw->GetResetCount(), nResets) << "slot 0 is not released yet";
    GetGameResource().Update();
    fw->Step(0.016f);
    EXPECT_EQ(fw->GetResetCount(), nResets + 1);
    EXPECT_EQ(fw->GetLastResetKind(), c.nKind);
    EXPECT_EQ(COrv7DFM::GetCounts().nUpdates, nUpdates) << "a restart frame steps nothing else";
    EXPECT_EQ(fw->m_uFlags & (COrv7GameFramework::kFlagRestart | COrv7GameFramework::kFlagCheckpoint), 0u);
    EXPECT_EQ(COrv7RenderPass::GetInstance()->GetMode(), 0);
    fw->Step(0.016f);
    EXPECT_EQ(fw->GetResetCount(), nResets + 1);
    EXPECT_EQ(fw->GetMarkCount(), 21);
  }
}

TEST_F(GameFrameworkTest, PauseHoldsOnlyInPlayablePhasesOffline) {
  const struct {
    int32_t nPhase;
    bool bOnline, bEndRequested, bPauses;
  } cases[] = {{2, false, false, true}, {3, false, false, true}, {0, false, false, false}, {1, false, false, false},
               {8, false, false, false}, {2, true, false, false}, {2, false, true, false}};
  for (const auto& c : cases) {
    fw->Resume();
    fw->m_uFlags &= ~COrv7GameFramework::kFlagEndRequested;
    g_pMissionManager->m_state.m_nPhase = c.nPhase;
    COrv7PlayMode::Set(true, true, c.bOnline);
    if (c.bEndRequested) fw->RequestEnd();
    fw->Pause();
    EXPECT_EQ(fw->IsPaused(), c.bPauses) << c.nPhase << c.bOnline << c.bEndRequested;
    ASSERT_NE(COrv7Hud::GetInstance(), nullptr);
    EXPECT_EQ(COrv7Hud::GetInstance()->GetParameter().TestFlag(0x40000000u) != 0, c.bPauses);
    COrv7PlayMode::Set(true, true, false);
  }
}

// Steps of the HUD's parts so far (the HUD steps its flight or gunner part once per update).
int32_t HudSteps() {
  COrv7Hud* p = COrv7Hud::GetInstance();
  return p ? p->GetFlight().m_nUpdates + p->GetFlight().m_nRadarUpdates + p->GetGunner().m_nUpdates : 0;
}

// The "Hud" step builds the HUD; the mission's rendering places its two events in slots 62 and 65.
TEST_F(GameFrameworkTest, TheHudStepBuildsTheHudAndItsRenderingEvents) {
  COrv7Hud* hud = COrv7Hud::GetInstance();
  ASSERT_NE(hud, nullptr);
  COrv7RenderPass* pass = COrv7RenderPass::GetInstance();
  for (uint32_t n : {62u, 65u}) {
    const auto* e = dynamic_cast<const COrv7RenderingEvent<COrv7Hud>*>(pass->PeekEvent(n));
    ASSERT_NE(e, nullptr) << n;
    EXPECT_EQ(e->GetTarget(), hud);
  }
  SetWords(0x80u);
  fw->Step(0.016f);
  pass->Render();
  EXPECT_EQ(hud->GetMode(), 0);
  fw->SetObjectRendering(false);
  EXPECT_FALSE(pass->PeekEvent(62)->IsActive());
  EXPECT_FALSE(pass->PeekEvent(65)->IsActive());
}

// While paused only the HUD radar (with 0) and the render settings run.
TEST_F(GameFrameworkTest, APausedFrameStepsOnlyTheRadar) {
  SetWords(0xFFFFu);
  fw->Pause();
  ASSERT_TRUE(fw->IsPaused());
  COrv7HudRadar::ResetCounts();
  const COrv7DFM::Counts before = COrv7DFM::GetCounts();
  const int32_t nSteps = g_pMissionManager->m_nSteps;
  fw->Step(0.5f);
  EXPECT_EQ(COrv7HudRadar::GetStepCount(), 1);
  EXPECT_EQ(COrv7HudRadar::GetLastDelta(), 0.0f);
  EXPECT_EQ(COrv7DFM::GetCounts().nUpdates, before.nUpdates);
  EXPECT_EQ(g_pMissionManager->m_nSteps, nSteps);
  fw->Resume();
  fw->Step(0.5f);
  EXPECT_EQ(COrv7DFM::GetCounts().nUpdates, before.nUpdates + 1);
}

// The frame steps the pad vibration in every phase but 3, a paused frame too: a playing pattern's
// channel moves on its curve and the motors are sent.
TEST_F(GameFrameworkTest, TheFrameStepsTheVibrationOutsidePhaseThree) {
  // One curve set of 20 units, track A keyed (0, 10) (10, 0); pattern 60 loops it.
  const int32_t blob[] = {1, 20, 2, 0, 10, 10, 0, 0, 1, 60, 0, 1, 0, 0, 0};
  ORV::COrv7VibrationManager& v = ORV::COrv7VibrationManager::GetInstance();
  ASSERT_TRUE(v.LoadPatterns(blob, sizeof(blob)));
  v.StopAll();
  v.PlayPattern(60, 1.0f);
  const ORV::COrv7VibrationChannel& channel = v.m_pChannels[0];
  ASSERT_TRUE(channel.m_bPlaying);
  const struct {
    int32_t nPhase;
    bool bPaused, bStepped;
  } cases[] = {{2, false, true}, {3, false, false}, {2, true, true}, {5, false, true}, {3, true, false}};
  for (const auto& c : cases) {
    g_pMissionManager->m_state.m_nPhase = c.nPhase;
    g_pMissionManager->SetNextPhase(c.nPhase);
    if (c.bPaused) fw->Pause();
    const int32_t nFrame = channel.m_nFrame;
    const uint32_t nSends = v.m_pController->m_uNonZeroSends;
    fw->Step(1.0f / 60.0f);
    if (c.bPaused) fw->Resume();
    const std::string what = "phase " + std::to_string(c.nPhase) + (c.bPaused ? " paused" : "");
    EXPECT_EQ(channel.m_nFrame != nFrame, c.bStepped) << what;
    EXPECT_EQ(v.m_pController->m_uNonZeroSends != nSends, c.bStepped) << what;
  }
  v.StopAll();
}

// Which phase moves run the full update; the others run only UpdateCommon, and all but the moves
// to and from phase 5 set the phase-changed bit.
TEST_F(GameFrameworkTest, PhaseChangesRunTheFullUpdateOrOnlyUpdateCommon) {
  const struct {
    int32_t nFrom, nTo;
    bool bFull, bChangedBit;
  } cases[] = {{2, 2, true, false}, {2, 3, false, true}, {3, 2, false, true}, {2, 5, false, false},
               {5, 2, false, false}, {2, 4, true, false}, {4, 2, true, false}, {4, 7, true, false},
               {7, 2, true, false}, {4, 3, false, true}, {7, 3, false, true}};
  SetWords(0x1u);
  for (const auto& c : cases) {
    g_pMissionManager->m_state.m_nPhase = c.nFrom;
    g_pMissionManager->SetNextPhase(c.nTo);
    const int32_t nUpdates = COrv7DFM::GetCounts().nUpdates;
    const int32_t nPlayer = COrv7DFM::GetCounts().nPlayerUpdates;
    const int32_t nCommits = GetViewState().nCommits;
    fw->Step(0.016f);
    const std::string what = std::to_string(c.nFrom) + "->" + std::to_string(c.nTo);
    EXPECT_EQ(COrv7DFM::GetCounts().nUpdates - nUpdates, c.bFull ? 1 : 0) << what;
    EXPECT_EQ(COrv7DFM::GetCounts().nPlayerUpdates - nPlayer, c.bFull ? 1 : 0) << what;
    EXPECT_EQ(GetViewState().nCommits - nCommits, 1) << what << ": UpdateCommon runs once either way";
    EXPECT_EQ((fw->m_uFlags & COrv7GameFramework::kFlagPhaseChanged) != 0, c.bChangedBit) << what;
  }
}

// The full update dispatches by the bits of the phase's word.
TEST_F(GameFrameworkTest, TheFullUpdateDispatchesByTheWordBits) {
  struct Seen {
    int32_t nDfm, nPlayer, nBot, nPre, nArms, nArms2, nLate, nHud, nCamera, nCameraLate;
  };
  const struct {
    uint32_t uWord;
    Seen expected;
  } cases[] = {
      {0x000u, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {0x001u, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {0x002u, {1, 0, 0, 0, 1, 1, 1, 0, 0, 0}}, {0x008u, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
      {0x010u, {1, 0, 0, 0, 0, 0, 0, 0, 1, 1}}, {0x080u, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
      {0x09Bu, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  COrv7ArmsManager* arms = COrv7ArmsManager::GetInstance();
  COrv7CameraManager* cameras = COrv7CameraManager::GetInstance();
  ASSERT_NE(arms, nullptr);
  ASSERT_NE(cameras, nullptr);
  auto read = [&] {
    return Seen{COrv7DFM::GetCounts().nUpdates, COrv7DFM::GetCounts().nPlayerUpdates, COrv7BotAI::GetInstance().m_nSteps,
                arms->m_nPreSteps, arms->m_nSteps, arms->m_nSteps2, arms->m_nLateSteps, HudSteps(),
                cameras->m_gameDirector.m_nUpdates, cameras->m_gameDirector.m_nLateUpdates};
  };
  for (const auto& c : cases) {
    SetWords(c.uWord);
    const Seen a = read();
    fw->Step(0.016f);
    const Seen b = read();
    const Seen& e = c.expected;
    const std::string w = std::to_string(c.uWord);
    EXPECT_EQ(b.nDfm - a.nDfm, e.nDfm) << w;
    EXPECT_EQ(b.nPlayer - a.nPlayer, e.nPlayer) << w;
    EXPECT_EQ(b.nBot - a.nBot, e.nBot) << w;
    EXPECT_EQ(b.nPre - a.nPre, e.nPre) << w;
    EXPECT_EQ(b.nArms - a.nArms, e.nArms) << w;
    EXPECT_EQ(b.nArms2 - a.nArms2, e.nArms2) << w;
    EXPECT_EQ(b.nLate - a.nLate, e.nLate) << w;
    EXPECT_EQ(b.nHud - a.nHud, e.nHud) << w;
    EXPECT_EQ(b.nCamera - a.nCamera, e.nCamera) << w;
    EXPECT_EQ(b.nCameraLate - a.nCameraLate, e.nCameraLate) << w;
  }
}

// A word of 0 skips the scene; bit 4 enables render-pass slot 64.
TEST_F(GameFrameworkTest, PhaseRenderSettingsFollowTheWord) {
  COrv7RenderPass* pass = COrv7RenderPass::GetInstance();
  SetWords(0u);
  fw->Step(0.016f);
  EXPECT_EQ(pass->m_bSceneSkip, 1);
  EXPECT_EQ(pass->PeekEvent(64)->m_bEnabled, 0);
  SetWords(0x10u);
  fw->Step(0.016f);
  EXPECT_EQ(pass->m_bSceneSkip, 0);
  EXPECT_EQ(pass->PeekEvent(64)->m_bEnabled, 1);
}

// The end request raises the mission's end event, which ends the mission with code 2.
TEST_F(GameFrameworkTest, AnEndRequestEndsTheMissionWithCodeTwo) {
  EXPECT_FALSE(fw->HasEnded());
  fw->Pause();
  fw->RequestEnd();
  fw->Step(0.016f);
  EXPECT_FALSE(fw->IsPaused());
  EXPECT_TRUE(fw->HasEnded());
  EXPECT_EQ(fw->m_nEndCode, 2);
  fw->SetEndCode(0);
  EXPECT_EQ(fw->m_nEndCode, 2) << "code 0 is ignored";
}

// Teardown clears what the build made and can run again.
TEST_F(GameFrameworkTest, ShutdownReleasesAndIsSafeToRepeat) {
  fw->Shutdown();
  EXPECT_EQ(g_pMissionManager, nullptr);
  EXPECT_EQ(COrv7ArmsManager::GetInstance(), nullptr);
  EXPECT_FALSE(COrv7DFM::Exists());
  EXPECT_EQ(COrv7Hud::GetInstance(), nullptr);
  EXPECT_EQ(COrv7CameraManager::GetInstance(), nullptr);
  EXPECT_EQ(ORV::COrv7IntersectManager::GetInstance(), nullptr);
  fw->Shutdown();
  EXPECT_EQ(ORV::COrv7IntersectManager::GetInstance(), nullptr);
  fw->Step(0.016f);  // nothing left to step
}

namespace {

// An object whose ground probe runs; notes the pool's count as its update starts and the
// request its probe got.
class ProbingObj : public ORV::COrv7ObjBase {
public:
  ProbingObj() {
    m_collision.m_nProbeMode = 2;
    m_nOptionWord = 0;  // in every snapshot
  }
  void Update(float fDelta) override {
    nCountAtUpdate = ORV::COrv7IntersectManager::GetInstance()->GetCount();
    ORV::COrv7ObjBase::Update(fDelta);
    pRequest = m_collision.m_pPending;
  }
  int32_t nCountAtUpdate = -1;
  const ORV::COrv7IntersectRequest* pRequest = nullptr;
};

}  // namespace

// The build sets up the intersection manager with its pool; each stepped frame frees the pool
// before the objects queue their probes, a paused one does not.
TEST_F(GameFrameworkTest, TheIntersectionPoolIsSetUpAndClearedBeforeObjectsQueue) {
  ORV::COrv7IntersectManager* pManager = ORV::COrv7IntersectManager::GetInstance();
  ASSERT_NE(pManager, nullptr);
  ASSERT_NE(pManager->GetPool(), nullptr);
  auto* pObj = new ProbingObj();  // the teardown's clear of object manager 0 deletes it
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  ASSERT_NE(pObjects, nullptr);
  ASSERT_GE(pObjects->RegisterObj(pObj, -5), 0);
  pObjects->RefreshSnapshot();
  pObj->m_uState |= ORV::COrv7ObjBase::kActive;
  SetWords(0x1u);

  const zylib::Vector4 a = {0.0f, 100.0f, 0.0f, 1.0f}, b = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int32_t n = 0; n < ORV::COrv7IntersectManager::kPoolSize; ++n) {
    ASSERT_NE(pManager->RequestSegment(a, b, 1.0f, 8, 1, false), nullptr);
  }
  ASSERT_EQ(pManager->RequestSegment(a, b, 1.0f, 8, 1, false), nullptr) << "the pool is full";
  fw->Step(0.016f);
  EXPECT_EQ(pObj->nCountAtUpdate, 0);
  ASSERT_NE(pObj->pRequest, nullptr);
  EXPECT_EQ(pObj->pRequest, pManager->GetPool());
  EXPECT_EQ(pManager->GetCount(), 1);
  EXPECT_EQ(pObj->m_collision.m_pPending, nullptr) << "fetched in the same frame's movement pass";

  fw->Pause();
  ASSERT_TRUE(fw->IsPaused());
  fw->Step(0.016f);
  EXPECT_EQ(pManager->GetCount(), 1);
  fw->Resume();
  fw->Step(0.016f);
  EXPECT_EQ(pManager->GetCount(), 1);
  EXPECT_EQ(pObj->nCountAtUpdate, 0);

  fw->Shutdown();
  EXPECT_EQ(ORV::COrv7IntersectManager::GetInstance(), nullptr);
}

// The build creates the camera manager with the game director current; the reset initialises it
// again; the teardown finalises the four directors in index order and destroys all five in
// the reverse of their construction.
TEST_F(GameFrameworkTest, TheCameraManagerLivesFromBuildToTeardown) {
  COrv7CameraManager* cameras = COrv7CameraManager::GetInstance();
  ASSERT_NE(cameras, nullptr);
  EXPECT_EQ(cameras->GetCurrentDirector(), &cameras->m_gameDirector);
  EXPECT_EQ(cameras->m_gameDirector.m_nInitializes, 2) << "created by the build, initialised again by the reset";
  ClearCameraDirectorTrace();
  fw->Shutdown();
  EXPECT_STREQ(GetCameraDirectorTrace(), "grdhHRDLG");
  EXPECT_FALSE(COrv7CameraManager::Exists());
}

TEST_F(GameFrameworkTest, AMissingTunerPackageSkipsTheTunerAndFails) {
  EXPECT_FALSE(fw->GetNpcTunerResult());
  EXPECT_EQ(fw->GetMarkCount(), 21);
}

// The "Map" step creates and loads the map (map 0 of the current play still takes the common
// package), the frames step it and the teardown unloads and destroys it.
TEST(GameFrameworkMap, TheMapIsLoadedSteppedAndTornDown) {
  using ORV::COrv7ResourceManager;
  COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
  root.ClearGroup(false);
  root.MakeGroup("Mission");
  COrv7ResourceManager* pGroup = COrv7ResourceManager::GetMissionResourceGroup();
  ASSERT_NE(pGroup, nullptr);
  const ORV::ResourceKey uCommon = ORV::MakeDplListResourceKey(75);
  auto* pCommon = new ORV::COrv7ResourceDpl();
  pCommon->SetKey(uCommon);
  pCommon->SetLoaded(true);
  ASSERT_EQ(pGroup->AddResource(pCommon), uCommon);
  COrv7Property::GetInstance().GetCurrentPlay().nMapNumber = 0;
  COrv7RenderPass::Create();
  COrv7PlayMode::Set(true, true, false);
  {
    COrv7GameFramework fw;
    fw.Build();
    ASSERT_TRUE(COrv7Map::Exists());
    EXPECT_EQ(fw.GetMark(0), std::string("Map"));
    EXPECT_EQ(g_pMap->m_uCommonKey, uCommon);
    EXPECT_EQ(pCommon->GetRefCount(), 2);
    fw.Reset(0);
    for (uint32_t& w : g_pMissionManager->m_auPhaseFlags) w = 0xFFFFu;
    fw.Step(0.016f);
    COrv7RenderPass::GetInstance()->Render();
    EXPECT_TRUE(COrv7RenderPass::GetInstance()->PeekEvent(28)->IsActive());
    fw.Shutdown();
    EXPECT_FALSE(COrv7Map::Exists());
    // The map's reference went (the game resource's release may drop the group's own as well).
    const ORV::COrv7Resource* r = pGroup->FindResource(uCommon, true);
    EXPECT_TRUE(r == nullptr || r->GetRefCount() <= 1);
    EXPECT_FALSE(COrv7RenderPass::GetInstance()->PeekEvent(28)->IsActive());
  }
  COrv7RenderPass::Destroy();
  root.ClearGroup(false);
}

// The "Collision" step makes the collision world, and frames whose object step runs step it:
// a pooled segment finds the probe it crosses, and the one-frame probe is gone the next frame.
TEST_F(GameFrameworkTest, TheCollisionStepRunsTheRealWorld) {
  COrv7CollisionWorld* w = COrv7CollisionWorld::GetInstance();
  ASSERT_TRUE(w->IsActive());
  EXPECT_EQ(w->GetPool().nHighWater, 0);
  COrv7CollisionSegment seg{};
  seg.start = {-10.0f, 0.0f, 0.0f, 1.0f};
  seg.end = {10.0f, 0.0f, 0.0f, 1.0f};
  const zylib::Vector4 sphere{0.0f, 0.0f, 0.0f, 1.0f}, offset{0.0f, 0.0f, 0.0f, 0.0f};
  COrv7CollisionBody* s = w->CreateSegmentBody(&seg, 1, 1, 16, false);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(w->CreateProbe(&sphere, &offset, 16, 1, false, false), nullptr);
  SetWords(0x001u);
  fw->Step(0.016f);
  ASSERT_EQ(s->uHitCount, 1);
  EXPECT_FLOAT_EQ(s->GetNearestHit()->point.x, -1.0f);
  SetWords(0x000u);
  w->ReleaseBody(s, 0);
  fw->Step(0.016f);
  EXPECT_EQ(w->GetHitPairCount(), 1);  // a frame without the object step leaves the world alone
}

// The weapon steps build the weapon resource and a manager over its arena; teardown gives the
// arena back to the program heap.
TEST_F(GameFrameworkTest, WeaponStepsBuildAndTearDown) {
  COrv7ArmsManager* arms = COrv7ArmsManager::GetInstance();
  ASSERT_NE(arms, nullptr);
  ASSERT_NE(arms->GetResource(), nullptr);
  ASSERT_NE(arms->m_pArena, nullptr);
  EXPECT_EQ(arms->m_nNextFree, 0);
  EXPECT_EQ(arms->m_freeLauncherBlocks.GetCount(), 10);
  const int32_t nBytes = GetProgramHeap().GetBytesInUse();
  fw->Shutdown();
  EXPECT_EQ(COrv7ArmsManager::GetInstance(), nullptr);
  EXPECT_LE(GetProgramHeap().GetBytesInUse(), nBytes - static_cast<int32_t>(COrv7ArmsManager::kArenaBytes));
}

// A mission build empties the cone radars and sets their hard flag by the difficulty.
TEST_F(GameFrameworkTest, TheBuildResetsTheConeRadars) {
  COrv7ConeRadarManager& cones = COrv7ConeRadarManager::GetInstance();
  cones.m_cones.emplace_back();
  cones.m_nHard = 0;
  COrv7PlayRecord::SetDifficulty(3);
  delete fw;
  fw = new COrv7GameFramework();
  fw->Build();
  EXPECT_EQ(cones.GetCount(), 0);
  EXPECT_EQ(cones.m_nHard, 1);
  EXPECT_EQ(cones.m_nMode, 3);
  COrv7PlayRecord::SetDifficulty(1);
  cones.m_nHard = 0;
}

// A gunner mission makes the player's seat; a door gunner's seat gets its figure and gun.
TEST(GameFrameworkGunner, AGunnerMissionSeatsThePlayer) {
  const struct {
    int32_t nCategory;
    int32_t nKind;
    int32_t nObjects;
  } rows[] = {{4, ORV::kObjKindPlayerGunner, 3}, {6, ORV::kObjKindGunshipGunner, 1}, {0, -1, 0}};
  for (const auto& r : rows) {
    ORV::SAircraftInfoRecord rec{};
    rec.nAircraftId = COrv7Property::GetPlayerAircraftId();
    rec.anParam[0] = r.nCategory;
    std::vector<uint32_t> block((16 + sizeof(rec)) / 4, 0u);
    const int32_t n = 1;
    std::memcpy(&block[2], &n, 4);
    std::memcpy(&block[4], &rec, sizeof(rec));
    ORV::COrv7AircraftInformation info(block.data(), block.size() * 4);
    ORV::COrv7AircraftInformation::SetInstance(&info);
    COrv7RenderPass::Create();
    COrv7PlayMode::Set(true, false, false);
    {
      COrv7GameFramework fw;
      fw.Build();
      ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
      ASSERT_NE(pObjects, nullptr);
      ORV::COrv7ObjBase* pPlayer = pObjects->GetPlayerObj();
      int32_t nObjects = 0;
      for (int32_t i = 0; i < 2048; ++i) nObjects += pObjects->GetObj(i) != nullptr;
      EXPECT_EQ(nObjects, r.nObjects) << r.nCategory;
      if (r.nKind < 0) {
        EXPECT_EQ(pPlayer, nullptr);
      } else {
        ASSERT_NE(pPlayer, nullptr) << r.nCategory;
        EXPECT_EQ(pPlayer->GetKind(), r.nKind);
      }
      if (r.nCategory == 4) {
        auto* pSeat = static_cast<ORV::COrv7ObjPlayerGunnerHeli*>(pPlayer);
        ASSERT_TRUE(pSeat->m_pFigure && pSeat->m_pGun);
        EXPECT_EQ(pSeat->m_pFigure->m_pParent, pPlayer);
      }
      // A reset keeps the seat and makes the door gunner's figure and gun again.
      fw.Reset(1);
      nObjects = 0;
      for (int32_t i = 0; i < 2048; ++i) nObjects += pObjects->GetObj(i) != nullptr;
      EXPECT_EQ(nObjects, r.nObjects) << r.nCategory;
      EXPECT_EQ(pObjects->GetPlayerObj(), pPlayer);
      if (r.nCategory == 4) {
        auto* pSeat = static_cast<ORV::COrv7ObjPlayerGunnerHeli*>(pPlayer);
        ASSERT_TRUE(pSeat->m_pFigure && pSeat->m_pGun);
        EXPECT_EQ(pSeat->m_pFigure->m_pParent, pPlayer);
        EXPECT_EQ(pSeat->m_pFigure->m_pGun, pSeat->m_pGun);
      }
      fw.Shutdown();
    }
    COrv7PlayMode::Set(true, true, false);
    COrv7RenderPass::Destroy();
    ORV::COrv7AircraftInformation::SetInstance(nullptr);
  }
}

namespace {
const char kMissionChunk[] =
    "Game.SetNode('A', 0, 0, 0, 0) Game.SetNode('B', 0, 0, 20, 0) Game.SetNodeConnection('A', 'B')\n"
    "starts = (starts or 0) + 1\n"
    "function OnInit() inits = starts Game.CreateCoroutine(function() stepped = starts Game.WaitTime(1000) end) end";
void* FindMissionChunk(uint32_t uItem, size_t* pnSize) {
  *pnSize = uItem == COrv7GameScript::kMissionChunkItem ? sizeof(kMissionChunk) - 1 : 0;
  return *pnSize ? const_cast<char*>(kMissionChunk) : nullptr;
}
lua_Integer Global(const char* pszName) {
  lua_State* L = ORV::Lua::GetGlobalVM().GetLuaState();
  lua_getglobal(L, pszName);
  const lua_Integer n = lua_tointeger(L, -1);
  lua_pop(L, 1);
  return n;
}
}  // namespace

// With the script machine running the build makes the mission's game script before the objects,
// every start runs the chunk and "OnInit", and the node network is built once and walked.
TEST(GameFrameworkScript, TheMissionScriptLoadsAtEveryStartAndItsNetworkIsBuiltOnce) {
  ORV::Lua::InitGlobalVM();
  const ORV::MissionItemFinder pfnOld = ORV::MissionItemLookup();
  ORV::MissionItemLookup() = &FindMissionChunk;
  COrv7RenderPass::Create();
  COrv7PlayMode::Set(true, true, false);
  {
    COrv7GameFramework fw;
    fw.Build();
    COrv7GameScript* pScript = fw.GetGameScript();
    ASSERT_NE(pScript, nullptr);
    EXPECT_EQ(COrv7GameScript::GetInstance(), pScript);
    EXPECT_EQ(COrv7ScriptPathWalker::MissionRegistry(), &pScript->GetNodeRegistry());
    EXPECT_FALSE(pScript->GetNodeRegistry().IsBuilt());  // the chunk runs at the start
    fw.Reset(0);
    COrv7ScriptNodeRegistry& nodes = pScript->GetNodeRegistry();
    EXPECT_TRUE(nodes.IsBuilt());
    EXPECT_EQ(nodes.GetGroups(COrv7ScriptNodeRegistry::kCommonSet).size(), 1u);
    EXPECT_EQ(Global("inits"), 1);
    // Its coroutines run as the mission plays.
    EXPECT_EQ(Global("stepped"), 0);
    fw.Step(1.0f / 60.0f);
    EXPECT_EQ(Global("stepped"), 1);
    fw.Reset(1);
    EXPECT_EQ(Global("inits"), 2);
    EXPECT_EQ(pScript->GetTaskManager().GetTaskCount(), 1u);  // the last start's coroutine only
    EXPECT_EQ(nodes.GetNodes(COrv7ScriptNodeRegistry::kCommonSet).size(), 2u);

    // A ground gunner made in play reaches a node of the network.
    ORV::COrv7ObjGunnerGround g;
    g.BindComponents();
    EXPECT_TRUE(g.m_pActionState->MoveTo(2.0f, {0.0f, 0.0f, 0.0f, 1.0f}, CalcCrc32("B")));
    ASSERT_NE(g.m_pActionState->m_pWalker->GetTargetNode(), nullptr);
    EXPECT_STREQ(g.m_pActionState->m_pWalker->GetTargetNode()->m_szName, "B");
    fw.Shutdown();
    EXPECT_EQ(fw.GetGameScript(), nullptr);
    EXPECT_EQ(COrv7GameScript::GetInstance(), nullptr);
    EXPECT_FALSE(g.m_pActionState->m_pWalker->HasNodes());
  }
  // A game script already current (a test's, the hangar's) is left in place.
  {
    COrv7GameScript mine(ORV::Lua::GetGlobalVM());
    COrv7GameScript::SetInstance(&mine);
    COrv7GameFramework fw;
    fw.Build();
    EXPECT_EQ(fw.GetGameScript(), nullptr);
    EXPECT_EQ(COrv7GameScript::GetInstance(), &mine);
    fw.Shutdown();
    COrv7GameScript::SetInstance(nullptr);
  }
  COrv7RenderPass::Destroy();
  ORV::MissionItemLookup() = pfnOld;
  ORV::Lua::GetGlobalVM().Close();
}

// The debris world is made at the build, stepped by the objects' crash pass in frames whose
// object step runs, emptied by a restart (its blasts run on) and deleted at teardown.
TEST(GameFrameworkDebris, TheDebrisWorldLivesFromBuildToTeardown) {
  COrv7DebrisManager debris;
  COrv7DebrisManager::SetInstance(&debris);
  COrv7RenderPass::Create();
  COrv7PlayMode::Set(true, true, false);
  {
    COrv7GameFramework fw;
    fw.Build();
    physics::ExplosionFramework* w = debris.GetWorld();
    ASSERT_NE(w, nullptr);
    fw.Reset(0);
    ASSERT_EQ(debris.GetWorld(), w);
    physics::DebrisBox* b = w->AddBody();
    ASSERT_NE(b, nullptr);
    b->Setup(physics::Vector3(0, 500, 0), physics::Quaternion(), physics::Vector3(1, 1, 1), physics::Vector3(0, 0, 0),
             1.0f, 0.99f, 1.0f, 0.95f);
    ASSERT_NE(debris.SpawnBlast(nullptr, nullptr, nullptr, 50.0f, 2.0f, 0.5f, 0, 1.0f), nullptr);
    for (uint32_t& word : g_pMissionManager->m_auPhaseFlags) word = 0x1u;
    fw.Step(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(w->duration, 1.0f / 30.0f);
    EXPECT_LT(b->body->getPosition().y, 500.0f);
    EXPECT_EQ(debris.GetBodyRecordCount(), 1);
    fw.Reset(0);
    EXPECT_EQ(w->getBodyCount(), 0u);
    EXPECT_EQ(w->getBlastCount(), 1u);
    fw.Shutdown();
    EXPECT_EQ(debris.GetWorld(), nullptr);
  }
  COrv7RenderPass::Destroy();
  COrv7DebrisManager::SetInstance(nullptr);
}

// The build registers the flight map, which the cameras read, as the record the game-replay
// director writes the recorded camera-input words into.
TEST_F(GameFrameworkTest, TheBuildRegistersTheFlightMapForTheReplaysCameraInput) {
  EXPECT_EQ(GetReplayUserInputRecord(), &ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kFlight]);
}

// The build makes the model texture manager the actor builds hand their texture packages to;
// the teardown deletes it.
TEST_F(GameFrameworkTest, TheBuildMakesTheModelTextureManagerAndTheTeardownDeletesIt) {
  EXPECT_NE(COrv7ModelTextureManager::GetInstance(), nullptr);
  fw->Shutdown();
  EXPECT_EQ(COrv7ModelTextureManager::GetInstance(), nullptr);
}

namespace {
int32_t FlatDebrisGround(const zylib::Vector4&, zylib::Vector4* pPlane) {
  *pPlane = zylib::Vector4{0.0f, 1.0f, 0.0f, 0.0f};
  return 1;
}
int32_t DryLand(float, float) { return 0; }

// The demo effect data with a definition for landing effect 64.
ORV::DplBuildItem LandingEffectPackage() {
  using namespace effecttest;
  ORV::DplBuildItem root = DemoDataPackage();
  std::vector<AssignEntry> aircraft;
  for (uint32_t type : {kAircraftType, kViewerType})
    for (int e = 0; e < 11; ++e) aircraft.push_back({kKeyPlain, 0, type});
  std::vector<AssignEntry> weapons(22, AssignEntry{0, 0, 0});
  std::vector<AssignEntry> numbers(100, AssignEntry{0, 0, 0});
  numbers[64] = {kKeyPlain, 0, 0};
  std::vector<AssignEntry> demo(3, AssignEntry{0, 0, 0});
  root.children[4].data = BuildAssign({aircraft, weapons, numbers, demo, {}, {}, {}, {}});
  return root;
}
}  // namespace

// A debris box landing in the mission's debris world starts its landing effect through the
// effect bridge, at the impact point.
TEST(GameFrameworkDebris, ADebrisBoxLandingRequestsItsEffectOnce) {
  effecttest::LoadedPackage data(LandingEffectPackage());
  effecttest::StartEffect(nullptr, nullptr, data);
  COrv7DebrisManager debris;
  COrv7DebrisManager::SetInstance(&debris);
  COrv7RenderPass::Create();
  COrv7PlayMode::Set(true, true, false);
  {
    COrv7GameFramework fw;
    fw.Build();
    fw.Reset(0);
    physics::ExplosionFramework* pWorld = debris.GetWorld();
    ASSERT_NE(pWorld, nullptr);
    pWorld->setGroundPlaneSource(&FlatDebrisGround);
    pWorld->setSurfaceSource(&DryLand);
    pWorld->duration = 1.0f / 30.0f;
    physics::DebrisBox* b = pWorld->AddBody();
    ASSERT_NE(b, nullptr);
    b->Setup(physics::Vector3(3.0f, 0.4f, -2.0f), physics::Quaternion(), physics::Vector3(0.5f, 0.5f, 0.5f),
             physics::Vector3(0.0f, -21.0f, 0.0f), 10.0f, 0.95f, 1.0f, 0.8f);
    b->calculateInternals();
    const int32_t nBefore = CEffect::GetRequestCount();
    pWorld->Update();
    EXPECT_EQ(CEffect::GetRequestCount(), nBefore + 1) << "the landing's effect at the impact point";
    for (int32_t i = 0; i < 5; ++i) pWorld->Update();
    EXPECT_EQ(CEffect::GetRequestCount(), nBefore + 1) << "resting on the ground starts none";
    fw.Shutdown();
  }
  COrv7RenderPass::Destroy();
  COrv7DebrisManager::SetInstance(nullptr);
  effecttest::StopEffect();
}
