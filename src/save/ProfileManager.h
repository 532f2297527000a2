// Platform services as the process shell calls them: the profile manager and the gamer-icon
// manager (rich presence: save/platform/Presence.h).
#pragma once
#include <atomic>
#include <cstdint>

#include "steam/matchmaking.h"
#include "steam/steam_api.h"

namespace KELV {
class CKelvProfileManager;
struct SKelvProfile;
}  // namespace KELV

// What the profile manager reaches above the save library; the app installs them at start-up.
// A missing call is skipped (a missing dialog controller, error queue or session as the
// platform without them: nothing to show, reset or leave).
struct SProfileManagerHooks {
  // The dialog controller's queue (false / 0 without one); an answer is 0 while none is given.
  bool (*pfnDialogExists)() = nullptr;
  bool (*pfnDialogQueued)(int32_t nMessage) = nullptr;
  void (*pfnDialogOpen)(int32_t nMessage, int32_t nType) = nullptr;
  int32_t (*pfnDialogAnswer)(int32_t nMessage) = nullptr;
  void (*pfnDialogRemove)(int32_t nMessage) = nullptr;
  // The network error queue, when it exists: its mode set and the queue reset and made idle.
  void (*pfnResetNetworkError)(int32_t nMode) = nullptr;
  // The network game object: a leave request, and the session leave in steps (state 2 running).
  void (*pfnRequestLeave)() = nullptr;
  void (*pfnBeginLeave)() = nullptr;
  void (*pfnStepLeave)() = nullptr;
  int32_t (*pfnGetLeaveState)() = nullptr;
  // The kind of the mode manager's pending request (0 none); kinds 1, 5 and 7 cancel the
  // running save/load job.
  int32_t (*pfnPendingModeRequest)() = nullptr;
  // The game UI's two per-user flags cleared; the profile's defaults applied to the settings.
  void (*pfnResetUserUiState)() = nullptr;
  void (*pfnApplyProfileDefaults)() = nullptr;
  // The message window: a message shown with priority 0, whether it is open, its result.
  void (*pfnShowMessage)(int32_t nMessage) = nullptr;
  bool (*pfnMessageOpen)(int32_t nMessage) = nullptr;
  int32_t (*pfnMessageResult)(int32_t nMessage) = nullptr;
};
void SetProfileManagerHooks(const SProfileManagerHooks& hooks);

// A local user's profile: the networking library's record of the user.
class COrv7Profile {
public:
  virtual ~COrv7Profile() = default;
  // The display name into the buffer (empty without a signed-in user).
  virtual void GetName(char* pszBuffer, uint32_t uSize) const = 0;
  virtual int32_t GetExtra() const { return 0; }
  // The user record exists and its signed-in word is non-zero.
  bool IsSignedIn() const;
  // The user's 64-bit platform id; 0 without a user record.
  uint64_t GetUserId() const;

  KELV::SKelvProfile* m_pRecord = nullptr;
};

class CProfileSteam : public COrv7Profile {
public:
  void GetName(char* pszBuffer, uint32_t uSize) const override;
  char m_szName[129] = {};
};

// The profile manager: the signed-in user and persona, the platform's invitations and
// sign-in changes turned into interrupts of the mode manager, and the per-frame pump of the
// platform services (callbacks, achievements, the save/load job).
class COrv7ProfileManager {
public:
  // Interrupt kinds handed to the mode manager.
  enum EInterrupt : int32_t {
    kInviteActive = 2,
    kInviteOther = 3,
    kInviteActiveNoLobby = 4,
    kInviteOtherNoLobby = 5,
    kContentLoadError = 6,
    kSignInChange = 7,
  };
  static constexpr int32_t kNoUser = 2147483647;

  // The embedded allocator through which the networking library allocates (the process heap).
  class COrv7ProfileAllocator;

  COrv7ProfileManager();
  virtual ~COrv7ProfileManager();
  virtual int32_t GetUserCount() const { return 1; }
  virtual COrv7Profile* GetProfile(int32_t nIndex) = 0;
  virtual void GetLobbyId(uint64_t* puLobby) const = 0;
  virtual int32_t GetInviteState() const = 0;
  virtual int32_t IsNotSignedIn() const = 0;
  int32_t IsNotOnline() const { return IsNotSignedIn(); }
  virtual int32_t HasUserFlag() const { return 1; }
  // Initialize: the networking library's profile manager made, user 0 active.
  virtual void Start() = 0;
  // Terminate: nothing on this platform.
  virtual void Stop();
  // The per-frame step.
  virtual void Update() = 0;
  virtual void StartSignIn() = 0;
  virtual int32_t IsSignInIdle() const = 0;
  virtual void StepSignIn() = 0;
  virtual int32_t RequestSettingsApply() = 0;
  virtual int32_t IsSettingsApplyDone() const = 0;
  virtual void ApplySettingsIfReady() = 0;
  virtual int32_t TakeLobbyInvite() = 0;
  // RequestInterrupt: kind 2 to 7 unless suppressed (flag bit kind) or outranked by the pending
  // one; the pending kind is handed on (HandleInterrupt) at once when it can be, else by Update.
  void RecordInterrupt(int32_t nKind);
  // HandleInterrupt: hands the pending kind to the mode manager once the save/load manager is
  // idle (kinds 6 and 7 once their message is answered); the mode manager's answer, 0 while
  // waiting.
  int32_t ForwardInterrupt();
  int32_t GetRecordedInterrupt() const { return m_anPendingEvent[1]; }
  bool IsInterrupting() const { return m_anPendingEvent[0] != 0 || m_anPendingEvent[1] != 0; }
  bool IsInterruptPending() const { return m_anPendingEvent[1] != 0; }

  // The suppressed-interrupt mask: while bit n (kind modulo 32) is set, kind n is ignored.
  // SetFlag suppresses, ClearFlag allows.
  void SetFlag(int32_t nBit);
  void ClearFlag(int32_t nBit);
  void SuppressAllInterrupts() { m_uFlags = 0xFFFFFFFFu; }
  void AllowAllInterrupts() { m_uFlags = 0; }
  bool IsInterruptAllowed(int32_t nKind) const { return (m_uFlags & (1u << (uint32_t(nKind) & 31u))) == 0; }
  uint32_t GetFlags() const { return m_uFlags; }
  // SetActiveUser: kNoUser selects none.
  void SetSelectedIndex(int32_t nIndex);
  int32_t GetSelectedIndex() const { return m_nSelectedIndex; }
  // The active local user; always 0 on this platform.
  int32_t GetUserIndex() const { return 0; }
  // IsInvited / SetInvited: a pending invitation is only kept for user 0.
  bool HasPendingInvite(int32_t nUser) const { return nUser == 0 && m_nPendingInvite != 0; }
  void SetPendingInvite(int32_t nUser, int32_t nValue) {
    if (nUser == 0) m_nPendingInvite = nValue;
  }
  // The lowest invited user, -1 when none.
  int32_t FindFirstInvitedUser() const;
  // ActivateInvitedUser: the first invited user becomes active; 1 when there is none.
  int32_t SelectInvitedUser();

  // The online notice (messages 751 for kinds 0 and 1, 755 for kind 2), shown once unless forced.
  void ShowOnlineNotice(int32_t nKind, bool bForce);
  int32_t IsOnlineNoticeDone(int32_t nKind) const;
  void AcknowledgeOnlineNotice() { m_nNoticeFlags |= 4; }
  int32_t GetNoticeFlags() const { return m_nNoticeFlags; }

  // What the save-load manager's start-up load asks of the profile: a signed-in active profile
  // (before Start, the profile record the file library reads),
  // and the end of the start-up suppression of an interrupt kind.
  bool HasSignedInProfile();
  // The online privilege: the active user's sign-in record has its privilege word (its third
  // word) set.
  bool HasOnlinePrivilege();
  // The invitation's lobby, taken from the pending one (0 when none was pending).
  uint64_t TakeInviteLobby();
  void AllowInterrupt(int32_t nKind) { ClearFlag(nKind); }

  KELV::CKelvProfileManager* GetKelvProfileManager() const { return m_pKelvProfileManager; }

  // [0] the busy word (1 blocks input; never set by the platform), [1] the pending interrupt.
  int32_t m_anPendingEvent[2] = {0, 0};
  uint8_t m_bStarted = 0;
  uint32_t m_uFlags = 0;
  int32_t m_nSelectedIndex = kNoUser;
  int32_t m_nPendingInvite = 0;

protected:
  KELV::CKelvProfileManager* m_pKelvProfileManager = nullptr;
  int32_t m_nNoticeFlags = 0;
};

// Called after every SetFlag or ClearFlag with the bit and whether it was set (tests watch
// the order); null removes it.
using ProfileFlagObserver = void (*)(int32_t nBit, bool bSet);
void SetProfileFlagObserver(ProfileFlagObserver pfnObserver);

// Where interrupts go (the shell installs the mode manager's request); null keeps them pending.
using InterruptForwarder = void (*)(int32_t nKind);
void SetInterruptForwarder(InterruptForwarder pfnForwarder);
InterruptForwarder GetInterruptForwarder();

class CProfileManagerSteam : public COrv7ProfileManager {
public:
  CProfileManagerSteam();
  ~CProfileManagerSteam() override;
  COrv7Profile* GetProfile(int32_t nIndex) override { return nIndex == 0 ? &m_profile : nullptr; }
  // The profile of the current local user (of the game's manager; GetCurrentProfileOf of this one).
  static COrv7Profile* GetCurrentProfile();
  COrv7Profile& GetCurrentProfileOf() { return m_profile; }
  void GetLobbyId(uint64_t* puLobby) const override {
    if (puLobby) *puLobby = m_uLobbyId;
  }
  int32_t GetInviteState() const override;
  int32_t IsNotSignedIn() const override;
  int32_t HasUserFlag() const override;
  void Start() override;
  void Update() override;
  void StartSignIn() override {
    if (m_nSignInStep == 0) m_nSignInStep = 1;
  }
  int32_t IsSignInIdle() const override { return m_nSignInStep == 0; }
  void StepSignIn() override;
  int32_t GetSignInStep() const { return m_nSignInStep; }
  int32_t RequestSettingsApply() override;
  int32_t IsSettingsApplyDone() const override { return m_bSettingsApply == 0; }
  void ApplySettingsIfReady() override;
  int32_t IsUserChanged(int32_t nIndex) const { return nIndex == 0 ? m_bUserChanged : 0; }
  int32_t TakeLobbyInvite() override;
  uint64_t GetPendingLobbyId() const { return m_uPendingLobbyId; }
  // 0 when the networking library has no profile for the index; else 1 when it is not the
  // active user or its user data is not ready.
  int32_t IsProfileUnusable(int32_t nIndex) const;
  // The state word (m_anPendingEvent[0]; 1 blocks input) is non-zero, or a profile event
  // 2..7 waits in m_anPendingEvent[1].
  bool IsBusy() const {
    return m_anPendingEvent[0] != 0 || (m_anPendingEvent[1] >= 2 && m_anPendingEvent[1] <= 7);
  }

private:
  void OnJoinLobbyRequested(GameLobbyJoinRequested_t* p);
  void OnPersonaStateChange(PersonaStateChange_t* p);

  CCallback<CProfileManagerSteam, GameLobbyJoinRequested_t> m_joinRequested;
  CCallback<CProfileManagerSteam, PersonaStateChange_t> m_personaChanged;
  int32_t m_bUserChanged = 0;
  int32_t m_bProfileRefresh = 0;
  int32_t m_nSignInStep = 0;
  int32_t m_bSettingsApply = 0;
  CProfileSteam m_profile;
  uint64_t m_uPendingLobbyId = 0;
  uint64_t m_uLobbyId = 0;
  int32_t m_bJoinRequested = 0;
};

// The static profile manager.
CProfileManagerSteam& GetProfileManager();

// Gamer icons: the local player's (slot 16) and the online players' (slots 0 to 15) pictures in
// two textures each, and the queue of icon requests the platform's worker serves. The queue and
// every record's state and fixed-id flag are shared with that worker under one critical section.
class COrv7GamerIconManager {
public:
  static constexpr int32_t kSlots = 16;
  static constexpr int32_t kSelf = 16;
  static constexpr int32_t kQueueSize = 17;
  enum EState : int32_t { kIdle = 0, kQueued = 1, kLoading = 2, kCancelled = 3, kDone = 4 };

  struct Record {
    int32_t anTexture[2] = {};
    uint8_t* apPixels[2] = {};
    int32_t abCreated[2] = {};
    int32_t nState = kIdle;
    int32_t nError = 9;
    int32_t bFixedId = 0;
    int32_t bLoaded = 0;
  };

  static COrv7GamerIconManager* Create();
  COrv7GamerIconManager();
  virtual ~COrv7GamerIconManager();
  virtual int32_t GetIconSize(int32_t nIndex);
  virtual int32_t CreateTextures();
  virtual int32_t Start();
  virtual int32_t Stop();

  // 1 when the icon is loading or was queued, 0 otherwise.
  int32_t RequestIcon(int32_t nSlot, int32_t bFixedId);
  int32_t RequestSelfIcon();
  void CancelIcon(int32_t nSlot);
  void CancelSelfIcon() { CancelIcon(kSelf); }
  void DropIcon(int32_t nSlot, bool bCancelLoading);
  void DropSelfIcon(bool bCancelLoading) { DropIcon(kSelf, bCancelLoading); }
  void DropAllIcons(bool bCancelLoading);

  // The record of a slot (16 the local player's), null outside 0-16.
  Record* GetRecord(int32_t nSlot);
  int32_t GetState(int32_t nSlot);
  int32_t GetQueuedCount();

protected:
  // The worker's side: the oldest queued slot, -1 when none (call inside the section).
  int32_t PopRequest();
  // Empties the queue (call inside the section).
  void ClearQueue() { m_nQueued = 0; }
  // A record's field read inside the section; nAbsent outside 0-16.
  int32_t ReadField(int32_t nSlot, int32_t Record::*pField, int32_t nAbsent);
  void Lock();
  void Unlock();

  // Written by one thread and polled by the other.
  std::atomic<int32_t> m_bQuit{0};
  std::atomic<int32_t> m_bCancelRequested{0};
  int32_t m_bStarted = 0;
  Record* m_pCurrent = nullptr;
  int32_t m_nCurrentSlot = -1;

private:
  void RemoveQueued(int32_t nSlot);
  Record m_self;
  Record* m_pRecords = nullptr;
  int32_t m_anQueue[kQueueSize] = {};
  int32_t m_nQueued = 0;
};

