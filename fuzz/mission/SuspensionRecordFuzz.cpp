// A "Susp" record from the campaign save: loaded, resumed and restored into a flight mission
// control of three flight phases and five flags in three groups (mission-wide, objective 0's,
// objective 1's), as a suspended campaign mission resumes after a restart. Whatever the bytes,
// the restored clock is finite, the objective number and the phase index stay in the phase
// list, only the saved group's flags take values, the saved phase begins again within the list,
// and every time the store keeps is finite or not set.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "file/param/MissionData.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/SuspensionManager.h"

namespace {

void Check(bool b) {
  if (!b) std::abort();
}

constexpr int32_t kPhases = 3;
constexpr int32_t kFlags = 5;
constexpr int32_t kGroups = 3;

// The phase and flag lists as the mission data tree hands them out.
struct Mission {
  uint8_t aauRecord[kPhases][56] = {};
  uint8_t uKind = 0;
  ORV::MissionLeafView aLeaf[kPhases] = {};
  ORV::MissionPhaseView aPhase[kPhases] = {};
  uint8_t uPhaseCount = kPhases;
  ORV::MissionPhaseListView phases{};
  uint8_t aauFlag[kFlags][8] = {};
  ORV::MissionFlagView aFlag[kFlags] = {};
  uint8_t auFlagCount[2] = {kFlags, 0};
  ORV::MissionFlagListView flags{};

  Mission() {
    const float afBox[4] = {-1000.0f, 1000.0f, 1000.0f, -1000.0f};
    const float fLimit = 600.0f;
    const uint32_t uFlags = 0x8;
    const uint16_t uNoClear = 0xFFFF;
    for (int32_t i = 0; i < kPhases; ++i) {
      std::memcpy(&aauRecord[i][0], afBox, sizeof(afBox));
      std::memcpy(&aauRecord[i][20], &fLimit, 4);
      std::memcpy(&aauRecord[i][40], &uFlags, 4);
      std::memcpy(&aauRecord[i][44], &uNoClear, 2);
      aLeaf[i].pValue = aauRecord[i];
      aPhase[i].pValue = &uKind;
      aPhase[i].apPayload[0] = &aLeaf[i];
    }
    phases.pValue = &uPhaseCount;
    phases.pPhases = aPhase;
    const uint8_t auGroup[kFlags] = {0, 1, 1, 2, 2};
    for (int32_t i = 0; i < kFlags; ++i) {
      const uint32_t uHash = 100u + static_cast<uint32_t>(i);
      std::memcpy(aauFlag[i], &uHash, 4);
      aauFlag[i][6] = auGroup[i];
      aFlag[i].pValue = aauFlag[i];
    }
    flags.pValue = auFlagCount;
    flags.pFlags = aFlag;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  COrv7SuspensionManager& store = COrv7SuspensionManager::GetInstance();
  if (!store.LoadFromSave(pData, nSize)) return 0;
  static Mission s_mission;
  static COrv7MissionManager s_manager;
  static COrv7FlightMissionControl s_control;
  static bool s_bBuilt = false;
  if (!s_bBuilt) {
    s_control.SetPhaseList(&s_mission.phases);
    s_control.SetFlagList(&s_mission.flags, kGroups);
    s_control.Start();
    s_bBuilt = true;
  }
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0);
  g_pMissionManager = &s_manager;
  s_manager.m_state.m_pMissionControl = &s_control;
  s_manager.m_bStarted = true;
  // The resume: the committed record into the working one, the state's start restoring part 0
  // into the reset control and saving it again; then the other parts.
  store.PrepareStart(3);
  store.RequestResume();
  s_manager.Start(3);
  for (int32_t nPart = 1; nPart < 4; ++nPart) store.Restore(nPart);
  Check(std::isfinite(s_control.m_aTimers[0].fValue));
  const int32_t nLast = s_control.GetLastObjective();
  Check(nLast == kPhases - 1);
  Check(s_control.m_nObjective >= -1 && s_control.m_nObjective < nLast);
  Check(s_control.GetPhase() >= 0 && s_control.GetPhase() <= kPhases);
  const COrv7MissionFlag& flags = s_control.m_missionFlag;
  const COrv7MissionFlag::Group* pGroup = flags.GetCurrentGroup();
  Check(pGroup != nullptr);
  const int32_t nSaved = static_cast<int32_t>(store.GetWorkingRecord().entryBlock.auHead[1]);
  Check(nSaved >= -1 && nSaved <= nLast);
  Check(pGroup == flags.GroupOfObjective(nSaved));
  for (int32_t i = 0; i < kFlags; ++i) {
    if (i < pGroup->nFirst || i >= pGroup->nFirst + pGroup->nCount) Check(flags.GetValueByIndex(i) == 0);
    const COrv7MissionFlag::Record* pRecord = flags.GetRecord(i);
    Check(pRecord != nullptr);
    Check(std::isfinite(pRecord->fChangeTime) || pRecord->fChangeTime == COrv7MissionFlag::kNever);
  }
  // The saved phase begins again with an objective of the list; the next phase counts one on (a
  // record may pair a late objective with an early phase).
  s_control.BeginPhase();
  Check(s_control.m_nObjective >= -1 && s_control.m_nObjective <= nLast);
  s_control.NextPhase();
  Check(s_control.m_nObjective >= -1 && s_control.m_nObjective <= nLast + 1);
  for (int32_t i = 0; i < COrv7SuspensionManager::kUnits; ++i) {
    Check(std::isfinite(store.GetUnitAppearTime(i)));
    Check(std::isfinite(store.GetUnitEndTime(i)));
  }
  for (int32_t i = 0; i < COrv7SuspensionManager::kObjectSlots; ++i) Check(std::isfinite(store.GetObjectRemovalTime(i)));
  store.Clear();
  s_manager.m_state.m_pMissionControl = nullptr;
  g_pMissionManager = nullptr;
  return 0;
}
