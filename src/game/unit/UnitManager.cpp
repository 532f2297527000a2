#include "game/unit/UnitManager.h"

namespace ORV {

COrv7UnitManager& COrv7UnitManager::GetInstance() {
  static COrv7UnitManager s_manager;
  return s_manager;
}

}  // namespace ORV
