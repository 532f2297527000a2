// The mission sound in the demo fight: the destroyed enemy fighter's debris sound and
// destruction cue come from the hub's object events through the game's services, nothing faked.
#include <algorithm>

#include "app/EngineHooks.h"
#include "app/framework/DemoMissionFixture.h"
#include "app/framework/GameFramework.h"
#include "app/modes/ModeGame.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionSound.h"
#include "game/mission/ObjHandle.h"
#include "game/object/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"
#include "script/LuaState.h"

namespace {

using MissionSoundDemoTest = demomission::CDemoMissionTest;

TEST_F(MissionSoundDemoTest, TheDestroyedFighterMakesItsDebrisSoundAndCue) {
  const SMissionSoundHooks saved = COrv7MissionSound::GetHooks();
  InstallMissionSoundHooks();
  demomission::DemoAircraft aircraft;
  ORV::COrv7AircraftInformation::SetInstance(&aircraft);
  ORV::Lua::InitGlobalVM();
  COrv7MissionManager::SetStateMachineDriven(true);
  struct Restore {
    SMissionSoundHooks h;
    ~Restore() {
      COrv7MissionManager::SetStateMachineDriven(false);
      ORV::Lua::GetGlobalVM().Close();
      COrv7MissionSound::SetHooks(h);
    }
  } restore{saved};
  modetest::CGameModeHarness m;
  m.StartAt("LoadingCampaignGame");
  for (int32_t n = 0; n < 3000 && m.Current() != "CampaignGame"; ++n) Frame(m);
  ASSERT_EQ(m.Current(), "CampaignGame");
  COrv7ModeGame* game = m.As<COrv7ModeGame>();
  for (int32_t n = 0; n < 50 && game->m_pFramework == nullptr; ++n) Frame(m);
  ASSERT_NE(game->m_pFramework, nullptr);
  COrv7FlightMissionControl* pFlight = COrv7FlightMissionControl::GetCurrent();
  ASSERT_NE(pFlight, nullptr);
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  ASSERT_NE(pObjects, nullptr);
  ORV::COrv7ObjPlayerPlane* pPlane = ORV::COrv7ObjPlayerPlane::From(pObjects->GetPlayerObj());
  ASSERT_NE(pPlane, nullptr);
  ORV::COrv7ObjBase* pEnemy = nullptr;
  for (int32_t i = 0; i < ORV::COrv7ObjManager::kSlots && !pEnemy; ++i)
    if (ORV::COrv7ObjBase* p = pObjects->GetObj(i); p && p->m_nUnitId == 1) pEnemy = p;
  ASSERT_NE(pEnemy, nullptr);
  ORV::COrv7ObjHandle enemy;
  enemy.Set(pEnemy);
  COrv7MissionSound& sound = COrv7MissionSound::Get();
  const auto cues = [&sound] {
    return std::count_if(sound.m_played.begin(), sound.m_played.end(),
                         [](const COrv7MissionSound::PlayedCue& c) { return c.nBank == 2 && c.nCue == 6; });
  };
  int32_t nPlayStart = -1, nDestroyed = -1, nDebrisBefore = -1;
  long nCuesBefore = -1;
  for (int32_t n = 0; n < 60 * 20 && (nDestroyed < 0 || n < nDestroyed + 10); ++n) {
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->BeginFrame();
    if (nPlayStart >= 0 && n == nPlayStart + 60) pPlane->m_uRequest |= ORV::COrv7ObjPlayerPlane::kReqFireCurrent;
    game->m_pFramework->Step(1.0f / 60.0f);
    GetGameResource().Update();
    if (nPlayStart < 0 && (pFlight->m_uPhaseFlags & COrv7MissionControl::kPlayPhase)) {
      nPlayStart = n;
      nDebrisBefore = sound.m_nDebrisSounds;
      nCuesBefore = cues();
    }
    const ORV::COrv7ObjBase* p = enemy.Get();
    if (nDestroyed < 0 && (!p || p->m_life.IsDead())) nDestroyed = n;
  }
  ASSERT_GE(nPlayStart, 0);
  ASSERT_GE(nDestroyed, 0) << "the player's missile destroys the fighter";
  EXPECT_EQ(sound.m_bQuiet, 0) << "the first objective's start ends the quiet";
  EXPECT_EQ(sound.m_nDebrisSounds, nDebrisBefore + 1) << "the fighter's debris sound";
  EXPECT_EQ(cues(), nCuesBefore + 1) << "the fighter's destruction cue (an aircraft of another class: 6)";
}

}  // namespace
