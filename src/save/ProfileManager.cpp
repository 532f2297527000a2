#include "save/ProfileManager.h"

#include "file/ProfileRecord.h"
#include "save/SaveLoadManager.h"
#include "save/platform/AchievementManager.h"

#include "steam/steam_api.h"
#include "win32/sync.h"

namespace {
COrv7PresenceCtrl* g_pPresence = nullptr;
}

void COrv7ProfileManager::Start() { m_bStarted = 1; }
void COrv7ProfileManager::Stop() {}
void COrv7ProfileManager::Update() {
  SteamAPI_RunCallbacks();
  GetAchievementManager().Update();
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

namespace {
CRITICAL_SECTION g_iconSection;
bool InitIconSection() {
  InitializeCriticalSection(&g_iconSection);
  return true;
}
}  // namespace

COrv7GamerIconManager* COrv7GamerIconManager::Create() { return new COrv7GamerIconManager(); }

COrv7GamerIconManager::COrv7GamerIconManager() {
  static const bool s_bSection = InitIconSection();
  (void)s_bSection;
  m_pRecords = new Record[kSlots];
  m_self.anTexture[0] = 0xE060;
  m_self.anTexture[1] = 0xE061;
  for (int32_t i = 0; i < kSlots; ++i) {
    m_pRecords[i].anTexture[0] = 0xE070 + i;
    m_pRecords[i].anTexture[1] = 0xE080 + i;
  }
}

COrv7GamerIconManager::~COrv7GamerIconManager() {
  auto release = [](Record& r) {
    for (uint8_t*& p : r.apPixels) {
      delete[] p;
      p = nullptr;
    }
    r.anTexture[0] = r.anTexture[1] = 0;
  };
  for (int32_t i = 0; i < kSlots; ++i) release(m_pRecords[i]);
  delete[] m_pRecords;
  release(m_self);
}

int32_t COrv7GamerIconManager::GetIconSize(int32_t) { return 0; }
int32_t COrv7GamerIconManager::CreateTextures() { return 1; }
int32_t COrv7GamerIconManager::Start() {
  m_bStarted = 1;
  return 1;
}
int32_t COrv7GamerIconManager::Stop() { return 1; }

void COrv7GamerIconManager::Lock() { EnterCriticalSection(&g_iconSection); }
void COrv7GamerIconManager::Unlock() { LeaveCriticalSection(&g_iconSection); }

COrv7GamerIconManager::Record* COrv7GamerIconManager::GetRecord(int32_t nSlot) {
  if (nSlot == kSelf) return &m_self;
  return nSlot >= 0 && nSlot < kSlots ? &m_pRecords[nSlot] : nullptr;
}

int32_t COrv7GamerIconManager::GetState(int32_t nSlot) {
  Lock();
  const Record* p = GetRecord(nSlot);
  const int32_t n = p != nullptr ? p->nState : kIdle;
  Unlock();
  return n;
}

int32_t COrv7GamerIconManager::GetQueuedCount() {
  Lock();
  const int32_t n = m_nQueued;
  Unlock();
  return n;
}

void COrv7GamerIconManager::RemoveQueued(int32_t nSlot) {
  int32_t n = 0;
  for (int32_t i = 0; i < m_nQueued; ++i)
    if (m_anQueue[i] != nSlot) m_anQueue[n++] = m_anQueue[i];
  m_nQueued = n;
}

int32_t COrv7GamerIconManager::PopRequest() {
  if (m_nQueued == 0) return -1;
  const int32_t n = m_anQueue[0];
  for (int32_t i = 1; i < m_nQueued; ++i) m_anQueue[i - 1] = m_anQueue[i];
  --m_nQueued;
  return n;
}

int32_t COrv7GamerIconManager::RequestIcon(int32_t nSlot, int32_t bFixedId) {
  if (!m_bStarted && Start() == 0) return 0;
  Lock();
  Record* p = nullptr;
  if (nSlot > 15) {
    if (nSlot == kSelf) p = &m_self;
  } else if (nSlot >= 0) {
    p = &m_pRecords[nSlot];
    p->bFixedId = bFixedId;
  }
  if (p == nullptr) {
    Unlock();
    return 0;
  }
  if (p->nState == kDone) p->nState = kIdle;
  int32_t nResult = 0;
  if (p->nState == kLoading) {
    nResult = 1;
  } else if (p->nState != kCancelled && m_nQueued < kQueueSize) {
    m_anQueue[m_nQueued++] = nSlot;
    // Adjacent repeats count once.
    int32_t n = 1;
    for (int32_t i = 1; i < m_nQueued; ++i)
      if (m_anQueue[i] != m_anQueue[n - 1]) m_anQueue[n++] = m_anQueue[i];
    m_nQueued = m_nQueued > 0 ? n : 0;
    p->nState = kQueued;
    nResult = 1;
  }
  Unlock();
  return nResult;
}

int32_t COrv7GamerIconManager::RequestSelfIcon() {
  if (!m_bStarted && Start() == 0) return 0;
  Lock();
  const int32_t nFixed = m_self.bFixedId;
  Unlock();
  return RequestIcon(kSelf, nFixed);
}

void COrv7GamerIconManager::CancelIcon(int32_t nSlot) {
  Lock();
  RemoveQueued(nSlot);
  if (Record* p = GetRecord(nSlot)) {
    if (p->nState == kQueued) {
      p->nState = kIdle;
    } else if (p->nState == kLoading) {
      p->nState = kCancelled;
      m_bCancelRequested = 1;
    }
  }
  Unlock();
}

void COrv7GamerIconManager::DropIcon(int32_t nSlot, bool bCancelLoading) {
  Lock();
  RemoveQueued(nSlot);
  Record* p = GetRecord(nSlot);
  const int32_t nState = p != nullptr ? p->nState : kIdle;
  Unlock();
  if (p == nullptr) return;
  if (nState == kLoading) {
    if (bCancelLoading) CancelIcon(nSlot);
  } else if (nState != kCancelled) {
    Lock();
    // Unless the worker took it meanwhile.
    if (p->nState == nState) p->nState = kIdle;
    Unlock();
  }
}

void COrv7GamerIconManager::DropAllIcons(bool bCancelLoading) {
  Lock();
  m_nQueued = 0;
  Unlock();
  DropIcon(kSelf, bCancelLoading);
  for (int32_t i = 0; i < kSlots; ++i) DropIcon(i, bCancelLoading);
}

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
