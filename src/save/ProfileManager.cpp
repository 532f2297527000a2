#include "save/ProfileManager.h"

#include "file/ProfileRecord.h"
#include "save/SaveLoadManager.h"

#include "steam/steam_api.h"

namespace {
COrv7PresenceCtrl* g_pPresence = nullptr;
}

void COrv7ProfileManager::Start() { m_bStarted = 1; }
void COrv7ProfileManager::Stop() {}
void COrv7ProfileManager::Update() {
  SteamAPI_RunCallbacks();
  ForwardInterrupt();
}

namespace {
InterruptForwarder g_pfnForwarder = nullptr;
}

void SetInterruptForwarder(InterruptForwarder pfnForwarder) { g_pfnForwarder = pfnForwarder; }
InterruptForwarder GetInterruptForwarder() { return g_pfnForwarder; }

void COrv7ProfileManager::RecordInterrupt(int32_t nKind) {
  if (nKind < 2 || nKind > 7 || (m_uFlags & (1u << nKind)) != 0) return;
  m_nRecordedInterrupt = nKind;
  ForwardInterrupt();
}

void COrv7ProfileManager::ForwardInterrupt() {
  if (m_nRecordedInterrupt == 0 || !g_pfnForwarder || !GetSaveLoadManager().IsIdle()) return;
  const int32_t nKind = m_nRecordedInterrupt;
  m_nRecordedInterrupt = 0;
  g_pfnForwarder(nKind);
}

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

bool COrv7Profile::IsSignedIn() const {
  const SOrv7ProfileRecord* p = GetActiveProfileRecord();
  return p && p->pUser && p->pUser->nSignInState != 0;
}

uint64_t COrv7Profile::GetUserId() const {
  const SOrv7ProfileRecord* p = GetActiveProfileRecord();
  return p && p->pUser && p->pUser->pUserId ? *p->pUser->pUserId : 0;
}

COrv7Profile* CProfileManagerSteam::GetCurrentProfile() {
  static COrv7Profile s_profile;
  return &s_profile;
}
