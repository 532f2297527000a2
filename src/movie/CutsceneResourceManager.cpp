/*
 * Tracks which cut-scene is held and its state; a request counts as loaded at once, and a release
 * completes at the next Update.
 */
#include "movie/CutsceneResourceManager.h"

COrv7CutsceneResourceManager& COrv7CutsceneResourceManager::GetInstance() {
  static COrv7CutsceneResourceManager s_manager;
  return s_manager;
}

void COrv7CutsceneResourceManager::Update() {
  if (m_nState == kStateReleaseRequested) m_nState = kStateReleased;
}

void COrv7CutsceneResourceManager::Request(uint32_t uNameHash) {
  // States 4 and 5 also block a new request until Release clears the id.
  if (m_uHeldId != 0 && m_nState != 0) return;
  m_uHeldId = uNameHash;
  m_nState = kStateLoaded;
  ++m_nRequests;
}

void COrv7CutsceneResourceManager::Reuse() {
  if (m_uHeldId != 0) m_nState = kStateLoaded;
  ++m_nReuses;
}

bool COrv7CutsceneResourceManager::ShowsPlayerAircraft() const {
  return (m_nState == 1 || m_nState == 2) && IsPlayerAircraftCinema();
}

bool IsPlayerAircraftCinema() { return false; }
