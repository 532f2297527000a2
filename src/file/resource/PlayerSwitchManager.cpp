/*
 * Holds the one player switch manager, created on first use.
 */
#include "file/resource/PlayerSwitchManager.h"

namespace ORV {

COrv7PlayerSwitchManager& COrv7PlayerSwitchManager::GetInstance() {
  static COrv7PlayerSwitchManager s_manager;
  return s_manager;
}

}  // namespace ORV
