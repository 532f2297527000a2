#include "save/ProfileManager.h"

#include "steam/steam_api.h"

namespace {
COrv7PresenceCtrl* g_pPresence = nullptr;
}

void COrv7ProfileManager::Start() { m_bStarted = 1; }
void COrv7ProfileManager::Stop() {}
void COrv7ProfileManager::Update() { SteamAPI_RunCallbacks(); }

CProfileManagerSteam& GetProfileManager() {
  static CProfileManagerSteam s_manager;
  return s_manager;
}

COrv7GamerIconManager* COrv7GamerIconManager::Create() { return new COrv7GamerIconManager(); }
COrv7GamerIconManager::~COrv7GamerIconManager() = default;
// No avatar is requested yet.
void COrv7GamerIconManager::Start() {}

COrv7PresenceCtrl* COrv7PresenceCtrl::Create() {
  if (!g_pPresence) g_pPresence = new COrv7PresenceCtrl();
  return g_pPresence;
}
COrv7PresenceCtrl* COrv7PresenceCtrl::GetInstance() { return g_pPresence; }
void COrv7PresenceCtrl::Update() {}
