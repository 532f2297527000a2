#include "save/SaveLoadManager.h"

COrv7SaveLoadManager& GetSaveLoadManager() {
  static COrv7SaveLoadManager s_manager;
  return s_manager;
}
