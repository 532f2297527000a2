#include "movie/CutsceneResourceManager.h"

COrv7CutsceneResourceManager& COrv7CutsceneResourceManager::GetInstance() {
  static COrv7CutsceneResourceManager s_manager;
  return s_manager;
}

void COrv7CutsceneResourceManager::Update() {
  if (m_nState == kStateReleaseRequested) m_nState = kStateReleased;
}

bool COrv7CutsceneResourceManager::ShowsPlayerAircraft() const {
  return (m_nState == 1 || m_nState == 2) && IsPlayerAircraftCinema();
}

bool IsPlayerAircraftCinema() { return false; }
