// Campaign mission 1 of a demo data folder made current, as the game's menus would leave it: the
// main pack mounted, the resource groups made, the information tables loaded, mission 1 and the
// demo aircraft chosen. Shared by the demo-mission tests and the mission-frame bench.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include <unistd.h>

#include "app/info/InfoTables.h"
#include "file/ContentPack.h"
#include "file/FileManager.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/object/info/AircraftInformation.h"
#include "render/RenderPass.h"
#include "save/CurrentSetup.h"
#include "save/Property.h"

namespace demomission {

inline constexpr int32_t kDemoAircraft = (3 << 16) | 1;
// Packages A and B, and C, the colour package.
inline constexpr uint32_t kDemoAircraftPackages[3] = {0x41430301u, 0x41430302u, 0x41430303u};

// An aircraft table that knows the demo aircraft and names its packages.
class DemoAircraft : public ORV::COrv7AircraftInformation {
public:
  bool Exists(uint32_t uId) const override { return uId == static_cast<uint32_t>(kDemoAircraft); }
  int32_t GetUnlockType(uint32_t) const override { return 0; }
  uint32_t GetResourceHash(uint32_t uId, int32_t n) const override {
    return Exists(uId) && n >= 0 && n < 3 ? kDemoAircraftPackages[n] : 0;
  }
};

inline const char* const kGroups[] = {"Mission", "Dd", "CutsceneCommon", "Cutscene1", "Cutscene2", "Hangar",
                                      "ColorCustomizeInit1", "ColorCustomizeInit2", "ColorCustomizeInGame"};

// In the data folder (the working folder): null when the mission is set, else what failed.
inline const char* SetUpDemoMission(ORV::CFileDplSetup& setup) {
  COrv7RenderPass::Create();
  ORV::GetDplList().Shutdown();
  ORV::FileSystemStart();
  if (setup.MountMainPack(600, false) != 0) return "the main pack does not mount";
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
  while ((rc = pInfo->UpdateLoad()) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (rc != 1) return "the information tables do not load";
  const CDplPackage* pTables = static_cast<ORV::COrv7ResourceDpl*>(pInfo->FindResource(uKey, false))->GetPackage();
  if (pTables->GetItemCount() < 2) return "the information tables lack the mission table";
  if (ORV::COrv7MissionInformation::GetInstance().SetTable(pTables->GetItemData(1), pTables->GetItemSize(1)) != 0)
    return "the mission table is refused";
  COrv7Property& p = COrv7Property::GetInstance();
  p.m_nSequenceMode = 1;
  p.GetCurrentPlay().nMissionId = 1;
  p.GetCurrentPlay().nMapNumber = ORV::COrv7MissionInformation::GetInstance().GetMapId(1);
  GetCurrentSetupRecord().anWord[5] = kDemoAircraft;
  return nullptr;
}

// Remembers the working folder in szOldDir (its size nOldDir), makes the data folder the working
// folder and sets the demo mission up there: null when done, else what failed.
inline const char* EnterDemoMission(ORV::CFileDplSetup& setup, const char* pszFolder, char* szOldDir, size_t nOldDir) {
  if (getcwd(szOldDir, nOldDir) != szOldDir) return "the working folder is not known";
  if (chdir(pszFolder) != 0) return "the data folder cannot be entered";
  return SetUpDemoMission(setup);
}

}  // namespace demomission
