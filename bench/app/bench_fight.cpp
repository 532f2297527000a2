// One headless mission frame of the demo mission with 32 AI fighters in a fight with the player
// plane, beside its peer, the same mission frame with one fighter (the other 31 taken out of play
// at the start): the fighters start 4 km out and fire their missile salvos at the player once
// within 2 km (the player does not fire; it is kept alive so the fight goes on through the
// timed frames), through the real mode manager and game framework (the frame the game mode steps
// at 60 Hz), against the 16.7 ms budget of a 60 Hz frame. The AI cost of an aircraft is the
// difference of the two frames over 31.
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

// Keeps the player in the fight: its hit points are filled up before every frame.
void KeepAlive(ORV::COrv7ObjPlayerPlane* pPlane) {
  if (!pPlane) return;
  pPlane->m_life.m_fMaxHp = 1.0e9f;
  pPlane->m_life.m_fHitPoints = 1.0e9f;
}

void MissionFrames(benchmark::State& state, bool bAllFighters) {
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
      if (!pFighter) {
        pFighter = p;
      } else if (!bAllFighters) {
        p->Deactivate();
      }
    }
  ORV::COrv7ObjPlayerPlane* pPlane = ORV::COrv7ObjPlayerPlane::From(pObjects->GetPlayerObj());
  // Into the play phase and the fighters' turn into the fight.
  for (int32_t n = 0; n < 600; ++n) {
    KeepAlive(pPlane);
    game->m_pFramework->Step(kDt);
  }
  int32_t nMostArms = 0, nFramesWithArms = 0, nFrames = 0;
  const zylib::Vector4 start = pFighter ? pFighter->GetPosition() : zylib::Vector4{};
  for (auto _ : state) {
    state.PauseTiming();
    KeepAlive(pPlane);
    state.ResumeTiming();
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->BeginFrame();
    game->m_pFramework->Step(kDt);
    GetGameResource().Update();
    if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance()) {
      nMostArms = std::max(nMostArms, pArms->GetLiveCount());
      if (pArms->GetLiveCount() > 0) ++nFramesWithArms;
    }
    ++nFrames;
  }
  int32_t nActive = 0, nAlive = 0;
  for (int32_t i = 0; i < ORV::COrv7ObjManager::kSlots; ++i)
    if (ORV::COrv7ObjBase* p = pObjects->GetObj(i); p && p->m_nUnitId > 0 && p->GetCategory() == 4) {
      if (p->HasState(ORV::COrv7ObjBase::kActive)) ++nActive;
      if (p->HasState(ORV::COrv7ObjBase::kActive) && p->m_life.IsAlive()) ++nAlive;
    }
  state.counters["fighters"] = nFighters;
  state.counters["fighters_in_play"] = nActive;
  state.counters["fighters_alive"] = nAlive;
  state.counters["player_alive"] = pPlane && pPlane->m_life.IsAlive() ? 1 : 0;
  if (pFighter) {
    const zylib::Vector4& end = pFighter->GetPosition();
    state.counters["fighter_moved_m"] = std::abs(end.z - start.z) + std::abs(end.x - start.x);
  }
  state.counters["most_live_arms"] = nMostArms;
  state.counters["frames_with_arms"] = nFramesWithArms;
  state.counters["frames"] = nFrames;
  COrv7MissionEvent::GetInstance()->GetFramework()->SetEndCode(2);
  for (int32_t n = 0; n < 60 && m->Current() != "MainMenuReturn"; ++n) Frame(*m);
  COrv7MissionManager::SetStateMachineDriven(false);
  COrv7MissionServices::SetInstance(nullptr);
}

void BM_MissionFrame32Fighters(benchmark::State& state) { MissionFrames(state, true); }
void BM_MissionFrame1Fighter(benchmark::State& state) { MissionFrames(state, false); }
BENCHMARK(BM_MissionFrame32Fighters)->Unit(benchmark::kMillisecond)->Iterations(600)->Repetitions(3);
BENCHMARK(BM_MissionFrame1Fighter)->Unit(benchmark::kMillisecond)->Iterations(600)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
