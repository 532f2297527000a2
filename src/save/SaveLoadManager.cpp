/*
 * Hands out one Steam manager, built on the first call.
 */
#include "save/SaveLoadManager.h"

#include "save/platform/SaveLoadManagerSteam.h"

COrv7SaveLoadManager& GetSaveLoadManager() {
  static CSaveLoadManagerSteam s_manager;
  return s_manager;
}
