// One headless mission frame of the demo mission with 32 AI fighters flying at the player plane,
// every aircraft alive (the fighters start 14 km out and are not within their weapons' range
// before the bench ends; the player does not fire), through the real mode manager and game
// framework (the frame the game mode steps at 60 Hz), against the 16.7 ms budget of a 60 Hz frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/EngineHooks.h"
#include "app/framework/GameFramework.h"
#include "app/framework/DemoMission.h"
#include "app/framework/GameModeHarness.h"
#include "app/modes/ModeGame.h"
#include "game/arms/ArmsManager.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionServices.h"
#include "game/mission/event/MissionEvent.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "render/RenderPass.h"

namespace {

void Sleep() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

void Frame(modetest::CGameModeHarness& m) {
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->BeginFrame();
  m.Update();
  GetGameResource().Update();
  Sleep();
}

void BM_MissionFrame32Fighters(benchmark::State& state) {
  demomission::DemoAircraft aircraft;
  ORV::COrv7AircraftInformation::SetInstance(&aircraft);
  ORV::CFileDplSetup setup;
  const char* pszError = chdir(ORV_FIGHT_DATA) == 0 ? demomission::SetUpDemoMission(setup) : "no data folder";
  if (pszError) {
    state.SkipWithError(pszError);
    return;
  }
  COrv7MissionManager::SetStateMachineDriven(true);
  // The game's mission services: the mission sees its player plane.
  InstallMissionServices();
  auto m = std::make_unique<modetest::CGameModeHarness>();
  m->StartAt("LoadingCampaignGame");
  for (int32_t n = 0; n < 3000 && m->Current() != "CampaignGame"; ++n) Frame(*m);
  COrv7ModeGame* game = m->Current() == "CampaignGame" ? m->As<COrv7ModeGame>() : nullptr;
  for (int32_t n = 0; game && n < 50 && game->m_pFramework == nullptr; ++n) Frame(*m);
  if (!game || !game->m_pFramework) {
    state.SkipWithError("the mission did not start");
    return;
  }
  constexpr float kDt = 1.0f / 60.0f;
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  int32_t nFighters = 0;
  ORV::COrv7ObjBase* pFighter = nullptr;
  for (int32_t i = 0; i < ORV::COrv7ObjManager::kSlots; ++i)
    if (ORV::COrv7ObjBase* p = pObjects->GetObj(i); p && p->m_nUnitId > 0 && p->GetCategory() == 4) {
      ++nFighters;
      if (!pFighter) pFighter = p;
    }
  ORV::COrv7ObjPlayerPlane* pPlane = ORV::COrv7ObjPlayerPlane::From(pObjects->GetPlayerObj());
  // Into the play phase and the fighters' turn towards the player.
  for (int32_t n = 0; n < 600; ++n) game->m_pFramework->Step(kDt);
  int64_t nFrame = 0;
  int32_t nMostArms = 0;
  const zylib::Vector4 start = pFighter ? pFighter->GetPosition() : zylib::Vector4{};
  for (auto _ : state) {
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->BeginFrame();
    game->m_pFramework->Step(kDt);
    GetGameResource().Update();
    if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance())
      nMostArms = std::max(nMostArms, pArms->GetLiveCount());
    ++nFrame;
  }
  state.counters["fighters"] = nFighters;
  int32_t nAlive = 0;
  for (int32_t i = 0; i < ORV::COrv7ObjManager::kSlots; ++i)
    if (ORV::COrv7ObjBase* p = pObjects->GetObj(i); p && p->m_nUnitId > 0 && p->GetCategory() == 4 && p->m_life.IsAlive())
      ++nAlive;
  state.counters["fighters_alive"] = nAlive;
  state.counters["player_alive"] = pPlane && pPlane->m_life.IsAlive() ? 1 : 0;
  if (pFighter) {
    const zylib::Vector4& end = pFighter->GetPosition();
    state.counters["fighter_moved_m"] = std::abs(end.z - start.z) + std::abs(end.x - start.x);
  }
  state.counters["most_live_arms"] = nMostArms;
  COrv7MissionEvent::GetInstance()->GetFramework()->SetEndCode(2);
  for (int32_t n = 0; n < 60 && m->Current() != "MainMenuReturn"; ++n) Frame(*m);
  COrv7MissionManager::SetStateMachineDriven(false);
  COrv7MissionServices::SetInstance(nullptr);
}
BENCHMARK(BM_MissionFrame32Fighters)->Unit(benchmark::kMillisecond)->Iterations(600)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
