// A "Susp" record from the campaign save: loaded, resumed and restored into a mission control.
// Whatever the bytes, the restored clock is finite, the objective number at least -1 and every
// time the store keeps finite or not set.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/SuspensionManager.h"

namespace {
void Check(bool b) {
  if (!b) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  COrv7SuspensionManager& store = COrv7SuspensionManager::GetInstance();
  if (!store.LoadFromSave(pData, nSize)) return 0;
  static COrv7MissionManager s_manager;
  static COrv7MissionControl s_control;
  g_pMissionManager = &s_manager;
  s_manager.m_state.m_pMissionControl = &s_control;
  s_manager.m_bStarted = true;
  s_control.Reset();
  store.PrepareStart(3);
  store.MarkRestoreRequested();
  for (int32_t nPart = 0; nPart < 4; ++nPart) store.Restore(nPart);
  Check(std::isfinite(s_control.m_aTimers[0].fValue));
  Check(s_control.m_nObjective >= -1);
  for (int32_t i = 0; i < COrv7SuspensionManager::kUnits; ++i) {
    Check(std::isfinite(store.GetUnitAppearTime(i)));
    Check(std::isfinite(store.GetUnitEndTime(i)));
  }
  for (int32_t i = 0; i < COrv7SuspensionManager::kObjectSlots; ++i) Check(std::isfinite(store.GetObjectRemovalTime(i)));
  store.Clear();
  g_pMissionManager = nullptr;
  return 0;
}
