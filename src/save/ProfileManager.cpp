/*
 * Follows the platform's user from frame to frame and turns sign-in changes, invitations and
 * content errors into interrupts for the game. Steam callbacks leave marks that
 * CProfileManagerSteam::Update picks up and passes to RecordInterrupt. One interrupt at a time
 * waits in m_anPendingEvent[1] until ForwardInterrupt finds the save/load job idle and the dialog
 * and session leave finished, and then gives it to the installed forwarder. Start creates the KELV
 * profile manager; until then the queries fall back to other records or defaults. The gamer icon
 * manager keeps its request queue and record states under one critical section.
 */
#include "save/ProfileManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file/ProfileRecord.h"
#include "net/KelvNetUtil.h"
#include "net/KelvProfileManager.h"
#include "save/SaveLoadManager.h"
#include "save/platform/AchievementManager.h"
#include "save/platform/Presence.h"

#include "steam/content.h"
#include "steam/steam_api.h"
#include "win32/sync.h"

namespace {
// While this is null a recorded interrupt stays pending.
InterruptForwarder g_pfnForwarder = nullptr;
// Each hook is optional and is tested before it is called.
SProfileManagerHooks g_hooks;

// The networking library's allocations go to the process heap.
class CProfileAllocator final : public KELV::IAllocator {
public:
  // malloc may answer null for zero bytes, so one byte is asked for and null keeps meaning
  // failure.
  void* Allocate(size_t nBytes) override { return std::malloc(nBytes != 0 ? nBytes : 1); }
  void Release(void* pBlock) override {
    if (pBlock != nullptr) std::free(pBlock);
  }
};
CProfileAllocator g_allocator;
// Tells the destructor whether there is an allocator to take back.
bool g_bAllocatorSet = false;

bool IsInviteKind(int32_t n) { return n >= 2 && n <= 5; }

// Messages of the two interrupts that wait for the player.
constexpr int32_t kContentErrorMessage = 222;
constexpr int32_t kSignInMessage = 900;

// The kind-7 handling over frames: the session leave started, finished, message 900 answered.
struct SLeaveSteps {
  int32_t nStep = 0;  // 0 not started, 1 leaving, 2 left
  // Kept apart from the step because the player may answer before the leave has ended.
  bool bAnswered = false;
};
SLeaveSteps g_leave;

int32_t NoticeMessage(int32_t nKind) { return nKind == 2 ? 755 : 751; }
}  // namespace

void SetProfileManagerHooks(const SProfileManagerHooks& hooks) { g_hooks = hooks; }
void SetInterruptForwarder(InterruptForwarder pfnForwarder) { g_pfnForwarder = pfnForwarder; }
InterruptForwarder GetInterruptForwarder() { return g_pfnForwarder; }

COrv7ProfileManager::COrv7ProfileManager() = default;
void COrv7ProfileManager::Stop() {}

COrv7ProfileManager::~COrv7ProfileManager() {
  // The manager goes before its allocator is withdrawn, as it may still release blocks through it.
  KelvDestroyProfileManager(m_pKelvProfileManager);
  m_pKelvProfileManager = nullptr;
  if (g_bAllocatorSet) KelvSetProfileAllocator(nullptr);
  g_bAllocatorSet = false;
}

void COrv7ProfileManager::SetSelectedIndex(int32_t nIndex) {
  // Stored even without a KELV manager; Start calls this again once it has tried to create one.
  m_nSelectedIndex = nIndex;
  if (m_pKelvProfileManager == nullptr) return;
  if (nIndex == kNoUser) m_pKelvProfileManager->ClearActiveIndex();
  else m_pKelvProfileManager->SetActiveIndex(nIndex);
}

int32_t COrv7ProfileManager::FindFirstInvitedUser() const {
  for (int32_t i = 0; i < GetUserCount(); ++i)
    if (HasPendingInvite(i)) return i;
  return -1;
}

// Returns 0 when a user was selected and 1 when nobody has an invitation.
int32_t COrv7ProfileManager::SelectInvitedUser() {
  const int32_t n = FindFirstInvitedUser();
  if (n < 0) return 1;
  SetSelectedIndex(n);
  return 0;
}

void COrv7ProfileManager::ShowOnlineNotice(int32_t nKind, bool bForce) {
  if ((m_nNoticeFlags & 2) != 0 && !bForce) return;
  if (nKind >= 0 && nKind <= 2 && g_hooks.pfnShowMessage) g_hooks.pfnShowMessage(NoticeMessage(nKind));
  // Bit 1 is set even if no message could be shown, so later calls without bForce do nothing.
  m_nNoticeFlags |= 2;
}

int32_t COrv7ProfileManager::IsOnlineNoticeDone(int32_t nKind) const {
  if (nKind < 0 || nKind > 2 || (m_nNoticeFlags & 2) == 0) return 1;
  const int32_t nMessage = NoticeMessage(nKind);
  const bool bOpen = g_hooks.pfnMessageOpen && g_hooks.pfnMessageOpen(nMessage);
  const bool bAnswered = g_hooks.pfnMessageResult && g_hooks.pfnMessageResult(nMessage) != 0;
  // A missing hook counts as done, so a caller that waits for 1 is not held up by a message nobody
  // shows.
  return bOpen && !bAnswered ? 0 : 1;
}

// Decides which interrupt holds the single pending place. A content error gives way to invitations
// and sign-in changes, and a sign-in change gives way to an invitation of another user. Otherwise
// the newer one wins: a sign-in change replaces a pending invitation of the active user.
void COrv7ProfileManager::RecordInterrupt(int32_t nKind) {
  if (nKind < 2 || nKind > 7 || !IsInterruptAllowed(nKind)) return;
  int32_t& nPending = m_anPendingEvent[1];
  if (nKind == kContentLoadError) {
    if (IsInviteKind(nPending) || nPending == kSignInChange) return;
    if (g_hooks.pfnRequestLeave) g_hooks.pfnRequestLeave();
  } else if (nKind == kSignInChange) {
    if (nPending == kInviteOther || nPending == kInviteOtherNoLobby) return;
  }
  // A repeat of the same kind keeps the progress of the leave; resetting it would begin the leave
  // again.
  if (nPending != nKind) g_leave = SLeaveSteps();
  nPending = nKind;
  // The running save/load job gives way: the interrupt waits until it has ended.
  GetSaveLoadManager().Cancel();
  // With the save/load job already idle, the interrupt may go out within this call.
  ForwardInterrupt();
}

// Returns 1 on the call that hands the interrupt over, and 0 while it waits or when there is none.
// The progress between calls is held in the pending kind and g_leave, so it is meant to be called
// again until done.
int32_t COrv7ProfileManager::ForwardInterrupt() {
  int32_t& nPending = m_anPendingEvent[1];
  const bool bDialog = g_hooks.pfnDialogExists && g_hooks.pfnDialogExists();
  if (nPending < 2 || nPending > 7) {
    if (bDialog) {
      // With nothing pending, dialogs left over from an earlier interrupt are taken down.
      for (int32_t nMessage : {kSignInMessage, kContentErrorMessage})
        if (g_hooks.pfnDialogQueued && g_hooks.pfnDialogQueued(nMessage) && g_hooks.pfnDialogRemove)
          g_hooks.pfnDialogRemove(nMessage);
    }
    nPending = 0;
    g_leave = SLeaveSteps();
    return 0;
  }
  // Copied because nPending is a reference to the stored kind and is cleared before the forwarder
  // gets it.
  const int32_t nKind = nPending;
  if (g_hooks.pfnResetNetworkError) g_hooks.pfnResetNetworkError(nKind == kContentLoadError ? 1 : 0);
  if (nKind == kInviteOther || nKind == kInviteOtherNoLobby || nKind == kSignInChange)
    GetPresenceHolder().SetPresence(1);
  // Nothing takes the interrupt yet, or the save data is still being written: wait.
  if (g_pfnForwarder == nullptr || !GetSaveLoadManager().IsIdle()) return 0;
  // Opens a dialog only if it is not queued yet, so calling this again on later frames does not
  // stack copies.
  auto queue = [&](int32_t nMessage, int32_t nType) {
    if (g_hooks.pfnDialogQueued && !g_hooks.pfnDialogQueued(nMessage) && g_hooks.pfnDialogOpen)
      g_hooks.pfnDialogOpen(nMessage, nType);
  };
  // An answer, or -1 when the dialog could not be queued: either lets the interrupt go.
  auto answered = [&](int32_t nMessage) { return !g_hooks.pfnDialogAnswer || g_hooks.pfnDialogAnswer(nMessage) != 0; };
  if (nKind == kContentLoadError) {
    // Without a dialog the content error goes on unanswered.
    if (bDialog) {
      queue(kContentErrorMessage, 1);
      if (!answered(kContentErrorMessage)) return 0;
    }
  } else if (nKind == kSignInChange) {
    // Once answered, the message is not queued again while the leave is still running.
    if (bDialog && !g_leave.bAnswered) queue(kSignInMessage, 0);
    // The session leave runs a step a frame until its callbacks have arrived.
    if (g_leave.nStep == 0) {
      if (g_hooks.pfnBeginLeave) g_hooks.pfnBeginLeave();
      g_leave.nStep = 1;
    }
    if (g_leave.nStep == 1) {
      // State 2 means the leave is still going on. It is read again after the step, so a leave
      // that ends in this step counts in the same call; without the hook it counts as ended at
      // once.
      if (g_hooks.pfnGetLeaveState && g_hooks.pfnGetLeaveState() == 2) {
        if (g_hooks.pfnStepLeave) g_hooks.pfnStepLeave();
      }
      if (!g_hooks.pfnGetLeaveState || g_hooks.pfnGetLeaveState() != 2) g_leave.nStep = 2;
    }
    if (bDialog && !g_leave.bAnswered && answered(kSignInMessage)) g_leave.bAnswered = true;
    // Both the leave and, where dialogs exist, the answer are needed, in either order.
    if (g_leave.nStep != 2 || (bDialog && !g_leave.bAnswered)) return 0;
  }
  // Cleared before the call, so an interrupt recorded from within the forwarder is not wiped out.
  nPending = 0;
  g_leave = SLeaveSteps();
  g_pfnForwarder(nKind);
  return 1;
}

// The static profile manager.
CProfileManagerSteam& GetProfileManager() {
  static CProfileManagerSteam s_manager;
  return s_manager;
}

CProfileManagerSteam::CProfileManagerSteam()
    : m_joinRequested(this, &CProfileManagerSteam::OnJoinLobbyRequested),
      m_personaChanged(this, &CProfileManagerSteam::OnPersonaStateChange) {
  // Sign-in changes count only once the start-up load allows them.
  m_uFlags |= 1u << kSignInChange;
}

CProfileManagerSteam::~CProfileManagerSteam() = default;

// Asks the static manager for user 0, whichever object this is called on.
COrv7Profile* CProfileManagerSteam::GetCurrentProfile() { return GetProfileManager().GetProfile(0); }

// 0 without an invitation, 1 with a lobby id and 2 without one; Update chooses the interrupt kind
// by it.
int32_t CProfileManagerSteam::GetInviteState() const {
  if (FindFirstInvitedUser() < 0) return 0;
  return m_uPendingLobbyId != 0 ? 1 : 2;
}

namespace {
// Null when there is no manager or its active index is outside the profile count, so callers need
// a single test.
const KELV::SKelvProfile* ActiveRecord(KELV::CKelvProfileManager* p) {
  if (p == nullptr || p->GetActiveIndex() < 0 || p->GetActiveIndex() >= p->GetProfileCount()) return nullptr;
  return p->GetProfile(p->GetActiveIndex());
}
}  // namespace

// The answer is inverted: 0 means signed in, and a missing record counts as not signed in.
int32_t CProfileManagerSteam::IsNotSignedIn() const {
  const KELV::SKelvProfile* p = ActiveRecord(m_pKelvProfileManager);
  return p != nullptr && p->nState == 2 ? 0 : 1;
}

int32_t CProfileManagerSteam::HasUserFlag() const {
  const KELV::SKelvProfile* p = ActiveRecord(m_pKelvProfileManager);
  return p != nullptr ? (p->nMask & 1) : 0;
}

// 1 when the index is not the active one or its name is not ready. A missing manager or record
// gives 0, so 0 does not prove that a profile exists.
int32_t CProfileManagerSteam::IsProfileUnusable(int32_t nIndex) const {
  if (m_pKelvProfileManager == nullptr) return 0;
  const KELV::SKelvProfile* p = m_pKelvProfileManager->GetProfile(nIndex);
  if (p == nullptr) return 0;
  return m_pKelvProfileManager->GetActiveIndex() != nIndex || p->pUserInfo == nullptr || !p->pUserInfo->nNameReady ? 1 : 0;
}

// May be called again: the state is reset, while an existing KELV manager is kept.
void CProfileManagerSteam::Start() {
  m_anPendingEvent[0] = 0;
  m_nSignInStep = 0;
  GetAchievementManager().Reset();
  GetSaveLoadManager().Reset();
  if (m_pKelvProfileManager == nullptr) {
    // Set before the manager is created, so that its allocations already go through it.
    KelvSetProfileAllocator(&g_allocator);
    g_bAllocatorSet = true;
    m_pKelvProfileManager = KelvCreateProfileManager();
    if (m_pKelvProfileManager != nullptr) {
      m_pKelvProfileManager->SetRefreshInterval(30);
      // The platform's user is read once now, so the first frame sees no change.
      m_pKelvProfileManager->Update();
      // Borrowed from the KELV manager; from here on the profile answers from this record rather
      // than the active profile record.
      m_profile.m_pRecord = m_pKelvProfileManager->GetProfile(0);
    }
  }
  // Comes after the creation so that the active index reaches the new manager.
  SetSelectedIndex(0);
  m_bStarted = 1;
}

// Counts down a short delay, one step an Update: from 1 it goes to 2, 3, 5 and back to 0 on the
// fourth call. Update records a sign-in change only at step 0, so changes in between are held
// back.
void CProfileManagerSteam::StepSignIn() {
  switch (m_nSignInStep) {
    case 0: break;
    case 1: m_nSignInStep = 2; break;
    case 2: m_nSignInStep = 3; break;
    case 3: m_nSignInStep = 5; break;
    default: m_nSignInStep = 0; break;
  }
}

bool COrv7ProfileManager::HasSignedInProfile() {
  COrv7Profile* p = GetProfile(GetUserIndex());
  return p != nullptr && p->IsSignedIn();
}

bool COrv7ProfileManager::HasOnlinePrivilege() {
  COrv7Profile* p = GetProfile(GetUserIndex());
  if (p == nullptr) return false;
  // The KELV record decides when there is one, even if it says no; the other record is a fallback.
  if (p->m_pRecord != nullptr) return p->m_pRecord->nFilled != 0;
  const SOrv7ProfileRecord* r = GetActiveProfileRecord();
  return r != nullptr && r->pUser != nullptr && r->pUser->uPrivilege != 0;
}

uint64_t COrv7ProfileManager::TakeInviteLobby() {
  // The take comes first, because it moves the pending lobby id to where it can be read.
  if (TakeLobbyInvite() == 0) return 0;
  uint64_t uLobby = 0;
  GetLobbyId(&uLobby);
  return uLobby;
}

// Returns 0 if a request is already waiting. Before Start the settings are applied at once;
// afterwards Update applies them when the user's name is ready.
int32_t CProfileManagerSteam::RequestSettingsApply() {
  if (m_bSettingsApply) return 0;
  m_bSettingsApply = 1;
  if (m_pKelvProfileManager == nullptr) ApplySettingsIfReady();
  return 1;
}

void CProfileManagerSteam::ApplySettingsIfReady() {
  if (!m_bSettingsApply) return;
  // Before Start there is no user data to wait for.
  if (m_pKelvProfileManager != nullptr) {
    const KELV::SKelvProfile* p = m_pKelvProfileManager->GetProfile(0);
    // The request stays set, so the next Update tries again.
    if (p == nullptr || p->pUserInfo == nullptr || !p->pUserInfo->nNameReady) return;
  }
  if (g_hooks.pfnApplyProfileDefaults) g_hooks.pfnApplyProfileDefaults();
  m_bSettingsApply = 0;
}

// Taking empties the pending id, so a second take without a new invitation leaves a lobby id of 0.
int32_t CProfileManagerSteam::TakeLobbyInvite() {
  m_uLobbyId = m_uPendingLobbyId;
  m_uPendingLobbyId = 0;
  return 1;
}

// Only leaves marks; Update later decides whether the invitation concerns the active user.
void CProfileManagerSteam::OnJoinLobbyRequested(GameLobbyJoinRequested_t* p) {
  SetPendingInvite(0, 1);
  m_bJoinRequested = 1;
  m_uPendingLobbyId = p->m_steamIDLobby;
}

void CProfileManagerSteam::OnPersonaStateChange(PersonaStateChange_t* p) {
  if (m_pKelvProfileManager == nullptr || ActiveRecord(m_pKelvProfileManager) == nullptr) return;
  ISteamUser* pUser = SteamUser();
  // Steam reports friends' changes through this callback too, so those of other users are dropped.
  if (pUser == nullptr || p->m_ulSteamID != pUser->GetSteamID()) return;
  ISteamFriends* pFriends = SteamFriends();
  const char* pszName = pFriends != nullptr ? pFriends->GetPersonaName() : nullptr;
  char szName[129];
  // Cuts the name to 128 bytes plus the terminator and turns a missing name into an empty one.
  std::snprintf(szName, sizeof(szName), "%s", pszName != nullptr ? pszName : "");
  const KELV::SKelvProfile* pRecord = m_pKelvProfileManager->GetProfile(0);
  const char* pszKnown = pRecord != nullptr && pRecord->pUserInfo != nullptr ? pRecord->pUserInfo->szName : "";
  // Needs both the name flag and a name that differs from the known one, so other persona changes
  // cause no refresh.
  if (std::strncmp(szName, pszKnown, 128) != 0 && (p->m_nChangeFlags & k_EPersonaChangeName) != 0) {
    std::memcpy(m_profile.m_szName, szName, sizeof(szName));
    m_bProfileRefresh = 1;
  }
}

// The order matters: the KELV state and the Steam callbacks come first, so that the marks they
// leave are handled in the same call, and ForwardInterrupt comes last to move on whatever was
// recorded.
void CProfileManagerSteam::Update() {
  KELV::CKelvProfileManager* pKelv = m_pKelvProfileManager;
  if (pKelv != nullptr) pKelv->Update();
  SteamAPI_RunCallbacks();
  ApplySettingsIfReady();
  m_bUserChanged = pKelv != nullptr ? pKelv->GetProfileState(0) : 0;
  if (pKelv != nullptr && (m_bUserChanged || m_bProfileRefresh)) {
    pKelv->RefreshName(0);
    m_bProfileRefresh = 0;
  }
  if (m_bUserChanged) {
    GetAchievementManager().Reset();
    GetSaveLoadManager().OnSessionReset();
    if (g_hooks.pfnResetUserUiState) g_hooks.pfnResetUserUiState();
  }
  // m_bUserChanged is 0 without a KELV manager, so pKelv is not null inside. An invitation is
  // dropped when the changed user is no longer signed in.
  if (HasPendingInvite(0) && m_bUserChanged) {
    const KELV::SKelvProfile* p = pKelv->GetProfile(0);
    if (p == nullptr || p->nState != 2) SetPendingInvite(0, 0);
  }
  StepSignIn();
  GetAchievementManager().Update();
  // A pending termination, invitation of another user or sign-in change stops the save/load job.
  COrv7SaveLoadManager& saveLoad = GetSaveLoadManager();
  const int32_t nModeRequest = g_hooks.pfnPendingModeRequest ? g_hooks.pfnPendingModeRequest() : 0;
  // The cancel is asked for once, not again on each frame the request stays up.
  if ((nModeRequest == 1 || nModeRequest == 5 || nModeRequest == 7) && !saveLoad.IsCancelled()) saveLoad.Cancel();
  saveLoad.Update();
  if (m_nSignInStep == 0 && pKelv != nullptr && pKelv->GetProfileState(0)) RecordInterrupt(kSignInChange);
  if (m_bJoinRequested) {
    // Cleared first, so one join request yields at most one interrupt.
    m_bJoinRequested = 0;
    const int32_t nState = GetInviteState();
    if (nState != 0) {
      // An invitation counts as the active user's only if that user is selected and no sign-in
      // change is pending; with a lobby id it then becomes kInviteActive, otherwise
      // kInviteActiveNoLobby.
      const bool bActive = FindFirstInvitedUser() == GetUserIndex() && m_anPendingEvent[1] != kSignInChange;
      if (bActive) RecordInterrupt(nState == 1 ? kInviteActive : kInviteActiveNoLobby);
      else RecordInterrupt(nState == 1 ? kInviteOther : kInviteOtherNoLobby);
    }
  }
  ForwardInterrupt();
}

namespace {
CRITICAL_SECTION g_iconSection;
bool InitIconSection() {
  InitializeCriticalSection(&g_iconSection);
  return true;
}
}  // namespace

COrv7GamerIconManager::COrv7GamerIconManager() {
  // A local static is initialised once, so further managers do not initialise the shared section
  // again, and it is ready before the first Lock.
  static const bool s_bSection = InitIconSection();
  (void)s_bSection;
  m_pRecords = new Record[kSlots];
  m_self.anTexture[0] = 0xE060;
  m_self.anTexture[1] = 0xE061;
  for (int32_t i = 0; i < kSlots; ++i) {
    // Slot 3 gets 0xE073 and 0xE083. The two ranges stay apart for up to 16 slots.
    m_pRecords[i].anTexture[0] = 0xE070 + i;
    m_pRecords[i].anTexture[1] = 0xE080 + i;
  }
}

COrv7GamerIconManager::~COrv7GamerIconManager() {
  auto release = [](Record& r) {
    for (uint8_t*& p : r.apPixels) {
      // The pixel buffers are owned here and must come from new[].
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

// Null for an unknown slot. The records live as long as the manager, but their contents are to be
// read under the lock.
COrv7GamerIconManager::Record* COrv7GamerIconManager::GetRecord(int32_t nSlot) {
  if (nSlot == kSelf) return &m_self;
  return nSlot >= 0 && nSlot < kSlots ? &m_pRecords[nSlot] : nullptr;
}

// One locked read for a field chosen by member pointer; nAbsent is the answer for an unknown slot.
int32_t COrv7GamerIconManager::ReadField(int32_t nSlot, int32_t Record::*pField, int32_t nAbsent) {
  Lock();
  const Record* p = GetRecord(nSlot);
  const int32_t n = p != nullptr ? p->*pField : nAbsent;
  Unlock();
  return n;
}

int32_t COrv7GamerIconManager::GetState(int32_t nSlot) { return ReadField(nSlot, &Record::nState, kIdle); }

int32_t COrv7GamerIconManager::GetQueuedCount() {
  Lock();
  const int32_t n = m_nQueued;
  Unlock();
  return n;
}

// Packs the queue in place and keeps its order: removing 3 from 3, 5, 3 leaves 5. The caller holds
// the lock.
void COrv7GamerIconManager::RemoveQueued(int32_t nSlot) {
  int32_t n = 0;
  for (int32_t i = 0; i < m_nQueued; ++i)
    if (m_anQueue[i] != nSlot) m_anQueue[n++] = m_anQueue[i];
  m_nQueued = n;
}

// Takes the oldest request and moves the rest up; the record's state is left to the caller, who
// also holds the lock.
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
  // A finished icon goes back to idle so that it can be loaded afresh.
  if (p->nState == kDone) p->nState = kIdle;
  int32_t nResult = 0;
  if (p->nState == kLoading) {
    // A load already running serves this request too, so nothing is queued.
    nResult = 1;
  } else if (p->nState != kCancelled && m_nQueued < kQueueSize) {
    m_anQueue[m_nQueued++] = nSlot;
    // Adjacent repeats count once.
    int32_t n = 1;
    // Only neighbours are merged: 4, 7, 7 becomes 4, 7, while 4, 7, 4 stays as it is.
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

// A queued icon is idle again at once. One being loaded can only be marked, with
// m_bCancelRequested raised to tell of it.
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
  // Copied under the lock and compared again below, since the lock is released in between.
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
  // Emptying the queue first keeps requests from being taken while the slots are dropped one by
  // one.
  m_nQueued = 0;
  Unlock();
  DropIcon(kSelf, bCancelLoading);
  for (int32_t i = 0; i < kSlots; ++i) DropIcon(i, bCancelLoading);
}

bool COrv7Profile::IsSignedIn() const {
  // With a KELV record its answer is final: state 2 and user data are both needed.
  if (m_pRecord != nullptr) return m_pRecord->pUserInfo != nullptr && m_pRecord->nState == 2;
  const SOrv7ProfileRecord* p = GetActiveProfileRecord();
  return p && p->pUser && p->pUser->nSignInState != 0;
}

// 0 stands for no known user.
uint64_t COrv7Profile::GetUserId() const {
  if (m_pRecord != nullptr) return m_pRecord->pUserInfo != nullptr ? m_pRecord->pUserInfo->nPlatformId : 0;
  const SOrv7ProfileRecord* p = GetActiveProfileRecord();
  return p && p->pUser && p->pUser->pUserId ? *p->pUser->pUserId : 0;
}

void CProfileSteam::GetName(char* pszBuffer, uint32_t uSize) const {
  if (pszBuffer == nullptr || uSize == 0) return;
  const bool bSigned = m_pRecord != nullptr && m_pRecord->nState == 2 && m_pRecord->pUserInfo != nullptr;
  // The precision caps the name at 128 bytes and uSize may cut it further; the result is
  // terminated either way, and empty when not signed in.
  std::snprintf(pszBuffer, uSize, "%.128s", bSigned ? m_pRecord->pUserInfo->szName : "");
}
