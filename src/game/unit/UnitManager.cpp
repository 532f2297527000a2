#include "game/unit/UnitManager.h"

#include "game/mission/PlayMode.h"

namespace ORV {

COrv7UnitManager& COrv7UnitManager::GetInstance() {
  static COrv7UnitManager s_manager;
  return s_manager;
}

void COrv7UnitManager::RemoveUnit(COrv7Unit* pUnit) {
  if (!pUnit || COrv7PlayMode::IsMissionRules()) return;
  for (COrv7Unit*& p : m_apUnits)
    if (p == pUnit) p = nullptr;
}

COrv7Unit* RecreatePlayerUnit(int32_t) { return nullptr; }
void SetOnlineActive(COrv7Unit*, bool) {}
int32_t IsOnlinePlay() { return 0; }

}  // namespace ORV
