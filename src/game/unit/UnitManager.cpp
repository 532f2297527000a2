#include "game/unit/UnitManager.h"

namespace ORV {

COrv7UnitManager& COrv7UnitManager::GetInstance() {
  static COrv7UnitManager s_manager;
  return s_manager;
}

COrv7Unit* COrv7UnitManager::GetUnit(int32_t) { return nullptr; }
void COrv7UnitManager::RemoveUnit(COrv7Unit*) {}

COrv7Unit* RecreatePlayerUnit(int32_t) { return nullptr; }
void SetOnlineActive(COrv7Unit*, bool) {}
int32_t IsOnlinePlay() { return 0; }

}  // namespace ORV
