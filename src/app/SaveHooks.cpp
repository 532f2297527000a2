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
#include "save/progression/ProgressionWorld.h"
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
// The progression rules read the mission and aircraft tables through these.
const ORV::COrv7MissionInformation& Missions() { return ORV::COrv7MissionInformation::GetInstance(); }

int32_t AircraftByUnlockOrder(int32_t nOrder) {
  const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
  if (!pInfo) return -1;
  for (int32_t i = 0; i < pInfo->GetCount(); ++i) {
    const ORV::SAircraftInfoRecord* r = pInfo->GetRecordAt(i);
    if (r && ORV::COrv7AircraftInformation::GetVariant(static_cast<uint32_t>(r->nAircraftId)) == 1 &&
        r->nSortKey == nOrder)
      return r->nAircraftId;
  }
  return -1;
}

SOrv7ProgressionWorld ProgressionWorld() {
  SOrv7ProgressionWorld w;
  w.pfnMissionCount = [] { return Missions().GetRecordCount(); };
  w.pfnMissionIdAt = [](int32_t i) { return Missions().GetMissionIdAt(i); };
  w.pfnMissionCategory = [](int32_t n) { return Missions().FindRecord(n) ? Missions().GetCategory(n) : -1; };
  w.pfnMissionFlag = [](int32_t n, int32_t nBit) {
    return nBit >= 0 && nBit < 32 && Missions().IsFlag(n, static_cast<uint32_t>(nBit));
  };
  w.pfnMissionNext = [](int32_t n) { return Missions().FindRecord(n) ? Missions().GetNextMission(n) : -1; };
  w.pfnMissionPlayType = [](int32_t n) { return Missions().GetPlayType(n); };
  w.pfnMissionKey = [](int32_t n) { return Missions().GetField2C(n); };
  w.pfnMissionInGroup = [](int32_t g, int32_t n) {
    const int32_t nId = Missions().FindMissionInGroup(g, n);
    return nId != 0 ? nId : -1;
  };
  w.pfnAircraftByUnlockOrder = AircraftByUnlockOrder;
  w.pfnAircraftFlagB8 = [](int32_t id) {
    const ORV::COrv7AircraftInformation* p = ORV::COrv7AircraftInformation::GetInstance();
    return p && p->GetFlagB8(static_cast<uint32_t>(id)) != 0;
  };
  w.pfnAircraftVariant = [](int32_t id) {
    return static_cast<int32_t>(ORV::COrv7AircraftInformation::GetVariant(static_cast<uint32_t>(id)));
  };
  w.pfnAircraftCategory = [](int32_t id) {
    const ORV::COrv7AircraftInformation* p = ORV::COrv7AircraftInformation::GetInstance();
    return p ? p->GetParam(static_cast<uint32_t>(id), 0) : 0;
  };
  w.pfnAircraftOfBase = [](int32_t nBase) {
    const ORV::COrv7AircraftInformation* p = ORV::COrv7AircraftInformation::GetInstance();
    const uint32_t u = ORV::COrv7AircraftInformation::MakeAircraftId(static_cast<uint32_t>(nBase), 1);
    return p && p->Exists(u) ? static_cast<int32_t>(u) : -1;
  };
  return w;
}
}  // namespace

void InstallSaveHooks() {
  SetProgressionWorld(ProgressionWorld());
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
