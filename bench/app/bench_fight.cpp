// One headless mission frame of the demo mission with 32 AI fighters engaging the player plane,
// which fires a missile every second, through the real mode manager and game framework (the
// frame the game mode steps at 60 Hz), against the 16.7 ms budget of a 60 Hz frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/framework/GameFramework.h"
#include "app/framework/GameModeHarness.h"
#include "app/info/InfoTables.h"
#include "app/modes/ModeGame.h"
#include "file/ContentPack.h"
#include "file/FileManager.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/arms/ArmsManager.h"
#include "game/mission/MissionManager.h"
#include "game/mission/event/MissionEvent.h"
#include "game/object/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/info/AircraftInformation.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "render/RenderPass.h"
#include "save/CurrentSetup.h"
#include "save/Property.h"

namespace {

constexpr int32_t kDemoAircraft = (3 << 16) | 1;
constexpr uint32_t kDemoAircraftPackages[3] = {0x41430301u, 0x41430302u, 0x41430303u};

class DemoAircraft : public ORV::COrv7AircraftInformation {
public:
  bool Exists(uint32_t uId) const override { return uId == static_cast<uint32_t>(kDemoAircraft); }
  int32_t GetUnlockType(uint32_t) const override { return 0; }
  uint32_t GetResourceHash(uint32_t uId, int32_t n) const override {
    return Exists(uId) && n >= 0 && n < 3 ? kDemoAircraftPackages[n] : 0;
  }
};

const char* const kGroups[] = {"Mission", "Dd", "CutsceneCommon", "Cutscene1", "Cutscene2", "Hangar",
                               "ColorCustomizeInit1", "ColorCustomizeInit2", "ColorCustomizeInGame"};

void Sleep() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

void Frame(modetest::CGameModeHarness& m) {
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->BeginFrame();
  m.Update();
  GetGameResource().Update();
  Sleep();
}

// The demo data copy mounted and its information tables loaded, campaign mission 1 set.
bool MountFightData(ORV::CFileDplSetup& setup) {
  if (chdir(ORV_FIGHT_DATA) != 0) return false;
  COrv7RenderPass::Create();
  ORV::GetDplList().Shutdown();
  ORV::FileSystemStart();
  if (setup.MountMainPack(600, false) != 0) return false;
  ORV::COrv7ResourceManager& root = ORV::COrv7ResourceManager::GetRoot();
  root.ClearGroup(false);
  for (const char* psz : kGroups) root.MakeGroup(psz);
  for (int n = 1; n <= 16; ++n) {
    char sz[16];
    std::snprintf(sz, sizeof(sz), "Player%02d", n);
    root.MakeGroup(sz);
  }
  root.MakeGroup("Info");
  ORV::COrv7ResourceManager* pInfo = ORV::COrv7ResourceManager::FindGroup("Info");
  const ORV::ResourceKey uKey = pInfo->RequestDpl(0xE82647A1);
  pInfo->BeginLoad();
  int32_t rc = 0;
  for (int i = 0; i < 5000 && (rc = pInfo->UpdateLoad()) == 0; ++i) Sleep();
  if (rc != 1) return false;
  const CDplPackage* pTables = static_cast<ORV::COrv7ResourceDpl*>(pInfo->FindResource(uKey, false))->GetPackage();
  if (pTables->GetItemCount() < 2 ||
      ORV::COrv7MissionInformation::GetInstance().SetTable(pTables->GetItemData(1), pTables->GetItemSize(1)) != 0)
    return false;
  COrv7Property& p = COrv7Property::GetInstance();
  p.m_nSequenceMode = 1;
  p.GetCurrentPlay().nMissionId = 1;
  p.GetCurrentPlay().nMapNumber = ORV::COrv7MissionInformation::GetInstance().GetMapId(1);
  GetCurrentSetupRecord().anWord[5] = kDemoAircraft;
  return true;
}

void BM_MissionFrame32Fighters(benchmark::State& state) {
  DemoAircraft aircraft;
  ORV::COrv7AircraftInformation::SetInstance(&aircraft);
  ORV::CFileDplSetup setup;
  if (!MountFightData(setup)) {
    state.SkipWithError("the 32-fighter demo data did not mount");
    return;
  }
  COrv7MissionManager::SetStateMachineDriven(true);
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
    if (pPlane && nFrame % 60 == 0) pPlane->m_uRequest |= ORV::COrv7ObjPlayerPlane::kReqFireCurrent;
    game->m_pFramework->Step(kDt);
    GetGameResource().Update();
    if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance())
      nMostArms = std::max(nMostArms, pArms->GetLiveCount());
    ++nFrame;
  }
  state.counters["fighters"] = nFighters;
  if (pFighter) {
    const zylib::Vector4& end = pFighter->GetPosition();
    state.counters["fighter_moved_m"] = std::abs(end.z - start.z) + std::abs(end.x - start.x);
  }
  state.counters["most_live_arms"] = nMostArms;
  COrv7MissionEvent::GetInstance()->GetFramework()->SetEndCode(2);
  for (int32_t n = 0; n < 60 && m->Current() != "MainMenuReturn"; ++n) Frame(*m);
  COrv7MissionManager::SetStateMachineDriven(false);
}
BENCHMARK(BM_MissionFrame32Fighters)->Unit(benchmark::kMillisecond)->Iterations(600)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
