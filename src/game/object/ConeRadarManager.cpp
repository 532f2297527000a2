#include "game/object/ConeRadarManager.h"

COrv7ConeRadarManager& COrv7ConeRadarManager::GetInstance() {
  static COrv7ConeRadarManager s_manager;
  return s_manager;
}
