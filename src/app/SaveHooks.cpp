#include "app/SaveHooks.h"

#include <cstdio>

#include "app/Language.h"
#include "app/info/InfoTables.h"
#include "app/modes/ModeGame.h"
#include "engine/vgpu/VirtualGPU.h"
#include "game/mission/ReplayManager.h"
#include "game/mission/SuspensionManager.h"
#include "game/world/ObjReplayWorld.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"
#include "save/platform/AchievementManager.h"
#include "save/ReplayViewerInfo.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "ui/UIManager.h"

namespace {
bool MissionDefaults(int32_t nMissionId, int32_t* pnAircraftNumber, int32_t* pnArmsId) {
  const ORV::COrv7MissionInformation& info = ORV::COrv7MissionInformation::GetInstance();
  if (info.FindRecord(nMissionId) == nullptr) return false;
  *pnAircraftNumber = info.GetDefaultAircraftNumber(nMissionId);
  *pnArmsId = info.GetAircraftEntryValue(nMissionId, *pnAircraftNumber);
  return true;
}

int32_t AircraftNameText(int32_t nAircraftId) {
  const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
  return pInfo ? pInfo->GetNameTextNumber(static_cast<uint32_t>(nAircraftId)) : 0;
}
bool ReplayAircraftAvailable(uint32_t uAircraftId) {
  return !COrv7ModeGame::IsAircraftUnavailable(static_cast<int32_t>(uAircraftId));
}

// The campaign's checkpoint as the save record stored it goes to the checkpoint store, from
// which a suspended campaign mission resumes.
void CampaignCheckpointLoaded() {
  const ORV::SuspensionRecord& stored = GetSaveRecord().GetCampaign().GetCheckpoint();
  COrv7SuspensionManager::GetInstance().LoadFromSave(&stored, sizeof(stored));
}

void ReplayAircraftName(int32_t nAircraftNumber, char16_t* pszOut, uint32_t uChars) {
  pszOut[0] = 0;
  char szLabel[24];
  std::snprintf(szLabel, sizeof(szLabel), "AN00600_%03d", nAircraftNumber);
  if (COrv7UIManager::GetInstance().GetText(szLabel, pszOut, uChars * sizeof(char16_t)) <= 0) pszOut[0] = 0;
  pszOut[uChars - 1] = 0;
}
}  // namespace

void InstallSaveHooks() {
  COrv7SavePropertySetting::SetDisplayGammaRoutine(VirtualGPU::SetGamma);
  // An older save's achievements count for the run and go to the platform.
  COrv7SaveProperty::SetAchievementUnlockRoutine([](int32_t n) {
    UnlockAchievement(n);
    GetAchievementManager().Unlock(n);
  });
  COrv7SavePropertyCampaign::SetMissionDefaultsRoutine(MissionDefaults);
  SetAircraftNameTextRoutine(AircraftNameText);
  COrv7Property::SetTextLanguageAvailability(IsCaptionLanguageAvailable);
  // Replay files are checked whole by the replay, over the game's objects when a mission runs.
  ORV::InstallReplayWorld();
  COrv7ReplayViewerInfo::SetImageCheck(CheckReplayImage);
  COrv7SaveLoadManager::SReplayAircraft aircraft;
  aircraft.pfnAvailable = ReplayAircraftAvailable;
  aircraft.pfnName = ReplayAircraftName;
  COrv7SaveLoadManager::SetReplayAircraft(aircraft);
  COrv7SaveLoadManager::SetSaveDataLoadedRoutine(CampaignCheckpointLoaded);
}
