#include "game/mission/SuspensionManager.h"

COrv7SuspensionManager& COrv7SuspensionManager::GetInstance() {
  static COrv7SuspensionManager s_manager;
  return s_manager;
}
