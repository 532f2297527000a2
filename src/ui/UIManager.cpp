#include "ui/UIManager.h"

COrv7UIManager& COrv7UIManager::GetInstance() {
  static COrv7UIManager s_manager;
  return s_manager;
}

// No movie is loaded: nothing to advance.
void COrv7UIManager::Update() {}
