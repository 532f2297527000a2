/*
 * Drives the gunner mission's control and its sequencer one call at a time and checks what they
 * leave in the shared scene, the event hub and the script. Objects here are only addresses in a
 * small buffer, which the handle resolver turns into numbers and back. Time is handed in through
 * Update, so a test decides how many frames pass. The scene, the hub, the play mode and the
 * services are global state: SetUp installs what the tests need and TearDown takes it down again,
 * so no test depends on the one before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/GunnerScene.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"

namespace {

using Events = COrv7MissionEvent;
using ORV::COrv7ObjBase;

// An object's id is its offset in this buffer, so Obj(5) identifies as 5 and finding 5 gives the
// same address back. The bytes behind the address hold no object and must not be read as one.
char g_objects[64];
COrv7ObjBase* Obj(int n) { return reinterpret_cast<COrv7ObjBase*>(&g_objects[n]); }
// Global because the script hooks capture nothing and so cannot reach the fixture.
std::vector<std::string> g_calls;

class GunnerControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    ORV::SObjHandleResolver r;
    r.pfnIdentify = [](const COrv7ObjBase* p, int32_t& nId, int32_t& nGeneration) {
      nId = static_cast<int32_t>(reinterpret_cast<const char*>(p) - g_objects);
      nGeneration = 1;
    };
    r.pfnFind = [](int16_t nId, uint8_t) -> COrv7ObjBase* { return nId >= 0 && nId < 64 ? Obj(nId) : nullptr; };
    ORV::SetObjHandleResolver(r);
    COrv7PlayMode::Set(true, false, false);
    COrv7PlayMode::SetPlayKind(1);
    COrv7MissionEventServices::SetInstance(&services);
    g_calls.clear();
    Events::ScriptHooks hooks;
    hooks.pfnCall = [](const char* p) {
      g_calls.push_back(p);
      return true;
    };
    Events::SetScriptHooks(hooks);
    pHub = Events::Create();
  }
  // The scene and the hub go first, while the services and the resolver they were used with are
  // still installed.
  void TearDown() override {
    COrv7GunnerScene::Destroy();
    Events::Destroy();
    Events::SetScriptHooks({});
    COrv7MissionEventServices::SetInstance(nullptr);
    ORV::SetObjHandleResolver({});
    COrv7PlayMode::Setup();
    COrv7PlayMode::SetPlayKind(0);
    ORV::CGlobalTimer::GetInstance().ResetTimeScale();
  }
  COrv7MissionEventServices services;
  Events* pHub = nullptr;
};

TEST_F(GunnerControlTest, SectionsBelowTenKeepTheirNumberOthersMoveBySix) {
  // The numbers jump between 9 and 10: script section 10 is scene section 16, and 12 is 18. Both
  // directions are checked on the same pairs, so the two conversions must stay inverse.
  struct Case {
    int32_t nScript, nScene;
  } cases[] = {{0, 0}, {1, 1}, {9, 9}, {10, 16}, {12, 18}};
  for (const Case& k : cases) {
    EXPECT_EQ(COrv7GunnerSequencer::SceneSection(k.nScript), k.nScene);
    EXPECT_EQ(COrv7GunnerSequencer::ScriptSection(k.nScene), k.nScript);
  }
  // Playing a section seeks the scene to it; the section reads back in the script's numbers.
  COrv7GunnerSequencer s;
  s.Start(0);
  COrv7GunnerScene* p = COrv7GunnerScene::Get();
  // Sixteen starts, 0 to 150 in tens. Scene section 16 lands on frame 150, the entry at index 15,
  // so scene sections count from one here.
  for (int i = 0; i < 16; ++i) p->m_sectionStarts.push_back(i * 10);
  s.PlaySequencer(10);
  EXPECT_EQ(p->GetSection(), 16);
  EXPECT_EQ(p->GetFrameNumber(), 150);
  EXPECT_EQ(s.GetSection(), 10);
  EXPECT_TRUE(s.m_bPlaying);
}

TEST_F(GunnerControlTest, OneSecondOfSequenceIsTwentyNineFramesAndTheEndCallsTheScript) {
  COrv7GunnerSequencer s;
  s.Start(0x71FEBEF8u);
  COrv7GunnerScene* p = COrv7GunnerScene::Get();
  EXPECT_EQ(p->m_uVariant, 0x0CB3A0D9u);
  EXPECT_EQ(p->m_uSecondHash, 0xAE9F57F6u);
  s.Update(1.0f);  // not playing: only the cinema runs
  EXPECT_EQ(p->GetFrameNumber(), 0);
  s.PlaySequencer(1);
  // At 30 frames a second 0.03125 s is 0.9375 of a frame, so the count stays 0 although the scene
  // has stepped once.
  s.Update(0.03125f);  // no frame due yet: one step
  EXPECT_EQ(p->m_nSteps, 1);
  EXPECT_EQ(s.GetFrameCount(), 0);
  // Both times are exact in binary and add up to exactly 1.0 s, yet the count is 29 and not 30;
  // GetTime follows the frames, hence 29/30.
  s.Update(0.96875f);
  EXPECT_EQ(s.GetFrameCount(), 29);
  EXPECT_EQ(s.m_nFrame, 29);
  EXPECT_NEAR(s.GetTime(), 29.0f / 30.0f, 1e-5f);
  // From frame 29 another second would run past 40, so the sequence has to stop on its last frame,
  // and the script hears of it once.
  p->m_nFrameCount = 40;
  s.Update(1.0f);
  EXPECT_FALSE(s.m_bPlaying);
  EXPECT_EQ(s.GetFrameCount(), 40);
  EXPECT_EQ(g_calls, std::vector<std::string>{"OnSequenceFinished"});
  // Rewind goes back to the first frame and stops.
  s.Rewind();
  // The first frame is 1 here, whereas a scene that has not played yet reads 0.
  EXPECT_EQ(p->GetFrameNumber(), 1);
  EXPECT_FALSE(p->IsSequenceEnded());
}

TEST_F(GunnerControlTest, AtMostThirtyTwoObjectsAreBound) {
  COrv7GunnerSequencer s;
  s.Start(0);
  COrv7GunnerScene* p = COrv7GunnerScene::Get();
  // Names of section 0. "tank" stands at index 1 and so binds to track 1; "jeep" is not in the
  // list, so it is refused and leaves no binding.
  p->m_sectionNames = {{CalcCrc32("x"), CalcCrc32("tank")}};
  s.SetObjective(0);
  EXPECT_TRUE(s.SetObjectByName(CalcCrc32("tank"), Obj(1), true));
  EXPECT_FALSE(s.SetObjectByName(CalcCrc32("jeep"), Obj(2), false));
  ASSERT_EQ(p->m_bindings.size(), 1u);
  EXPECT_EQ(p->m_bindings[0].nSlot, 2);
  EXPECT_EQ(p->m_bindings[0].nTrack, 1);
  EXPECT_TRUE(p->m_bindings[0].bMark);
  // Obj(1) already holds one of the 32 places, so 31 of these 40 calls fit: Obj(2) to Obj(32).
  // Obj(33) is the first one turned away.
  for (int i = 0; i < 40; ++i) s.SetObject(static_cast<uint32_t>(i % 8), Obj(2 + i));
  EXPECT_EQ(s.m_nBound, 32);
  EXPECT_TRUE(s.IsBound(Obj(1)));
  EXPECT_TRUE(s.IsBound(Obj(32)));
  EXPECT_FALSE(s.IsBound(Obj(33)));
  s.Reset();
  EXPECT_EQ(s.m_nBound, 0);
  EXPECT_TRUE(p->m_bindings.empty());
}

// The first end request wins and a later one of the other kind is refused. Each outcome gets a
// fresh control, since an accepted request blocks the next.
TEST_F(GunnerControlTest, EndRequestsAndDdRequests) {
  {
    COrv7GunnerMissionControl c;
    c.Start();
    c.Reset();
    EXPECT_TRUE(c.RequestClear(1.0f));
    EXPECT_FALSE(c.RequestGameOver(2.0f, 3));
    EXPECT_EQ(c.m_nResult, COrv7GunnerMissionControl::kResultClear);
    c.Update(1.0f / 60.0f);
    EXPECT_EQ(c.m_nState, COrv7MissionControl::kCleared);
    EXPECT_EQ(pHub->GetRaiseCount(Events::kMissionCleared), 1);
    c.End();
  }
  {
    COrv7GunnerMissionControl c;
    c.Reset();
    EXPECT_TRUE(c.RequestGameOver(2.0f, 3));
    EXPECT_FALSE(c.RequestClear(1.0f));
    EXPECT_EQ(c.m_nState, COrv7MissionControl::kFailed);
    EXPECT_EQ(c.m_nFailureCode, 3);
  }
  COrv7GunnerMissionControl c;
  c.Reset();
  COrv7PlayMode::SetPlayKind(2);
  // With play kind 2 the request is refused and the play phase is set without a cut. With kind 1
  // the cut id is kept and the play phase waits for NextPhase.
  EXPECT_FALSE(c.RequestDd(4, true));
  EXPECT_EQ(c.GetPhaseCutId(), 0);
  EXPECT_TRUE(c.m_uPhaseFlags & COrv7MissionControl::kPlayPhase);
  COrv7PlayMode::SetPlayKind(1);
  EXPECT_TRUE(c.RequestDd(4, true));
  EXPECT_EQ(c.GetPhaseCutId(), 4);
  EXPECT_EQ(c.m_uPhaseFlags & 3u, COrv7MissionControl::kDdFollows);
  c.NextPhase();
  EXPECT_TRUE(c.m_uPhaseFlags & COrv7MissionControl::kPlayPhase);
  EXPECT_FLOAT_EQ(c.m_fDdFadeTime, 4.0f);
  EXPECT_EQ(services.m_anCameraEvents.back(), 45);
}

TEST_F(GunnerControlTest, TheTitleLogoEndsTheMissionALittleOverTenPointOneSeconds) {
  COrv7GunnerMissionControl c;
  c.Reset();
  c.PlayTitleLogo();
  const float dt = 1.0f / 60.0f;
  int nFrames = 0;
  float fMaxScale = 0.0f;
  // The cap of 2000 frames, about 33 seconds, makes a logo that never ends fail the test instead
  // of hanging it.
  while (pHub->GetRaiseCount(Events::kAllPhasesDone) == 0 && nFrames < 2000) {
    c.Update(dt);
    ++nFrames;
    if (c.m_nTitleStep == 1 && c.m_afTitleScale[0] != 0.0f) {
      EXPECT_GE(c.m_afTitleScale[0], 0.9f);
      fMaxScale = std::max(fMaxScale, c.m_afTitleScale[0]);
    }
  }
  // Each step ends on the first frame past its time; the 0-second steps take one frame each.
  EXPECT_GT(nFrames * dt, 10.1f);
  // 10.1 s is 606 frames and 10.2 s is 612, which leaves room for the few frames by which the
  // steps overrun.
  EXPECT_LT(nFrames * dt, 10.2f);
  EXPECT_NEAR(fMaxScale, 1.0f, 0.001f);  // from the time before the last growth
  EXPECT_EQ(c.m_nTitleStep, 4);
}

TEST_F(GunnerControlTest, ObjectiveStartsAreToldAtTheNextUpdate) {
  COrv7GunnerMissionControl c;
  c.Reset();
  // SetObjective only notes the start; the event is raised by the next Update, and once only.
  // Objective 2 raises no further mission start.
  c.SetObjective(0);
  c.Update(1.0f / 60.0f);
  EXPECT_EQ(pHub->GetRaiseCount(Events::kMissionStart), 1);
  c.Update(1.0f / 60.0f);
  EXPECT_EQ(pHub->GetRaiseCount(Events::kMissionStart), 1);
  c.SetObjective(2);
  c.Update(1.0f / 60.0f);
  EXPECT_EQ(pHub->GetRaiseCount(Events::kMissionStart), 1);
  EXPECT_EQ(c.GetObjectiveNumber(), 2);
  c.CallScriptInit(0);
  EXPECT_EQ(g_calls.back(), "OnCheckPointRetry");
}

}  // namespace
