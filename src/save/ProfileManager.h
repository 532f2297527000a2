// Platform services as the process shell calls them: the profile manager, the gamer-icon
// manager and the rich-presence controller.
#pragma once
#include <cstdint>

class COrv7ProfileManager {
public:
  virtual ~COrv7ProfileManager() = default;
  void Start();
  // The stop step at exit (empty on this platform).
  void Stop();
  // Per-frame update; dispatches the platform callbacks.
  void Update();
  bool IsInterrupting() const { return m_anPendingEvent[0] != 0 || m_anPendingEvent[1] != 0; }

  // The flag word: while bit n is set, interrupt kind n is not recorded. Bits 0 to 31.
  void SetFlag(int32_t nBit);
  void ClearFlag(int32_t nBit);
  uint32_t GetFlags() const { return m_uFlags; }
  // 0x7FFFFFFF selects none.
  void SetSelectedIndex(int32_t nIndex) { m_nSelectedIndex = nIndex; }
  int32_t GetSelectedIndex() const { return m_nSelectedIndex; }
  // The active local user; always 0 on this platform.
  int32_t GetUserIndex() const { return 0; }
  // A pending invitation is only kept for user 0.
  bool HasPendingInvite(int32_t nUser) const { return nUser == 0 && m_nPendingInvite != 0; }
  void SetPendingInvite(int32_t nUser, int32_t nValue) {
    if (nUser == 0) m_nPendingInvite = nValue;
  }
  // Selects user 0 for a title entered through an invitation.
  void SelectInvitedUser() { m_nSelectedIndex = 0; }

  // Records interrupt kind 2 to 7 unless flag bit kind is set; the recorded kind is forwarded
  // (to the mode manager's request, through the forwarder) as soon as the save-load manager is
  // idle: at once, or by a later Update or ForwardInterrupt.
  void RecordInterrupt(int32_t nKind);
  void ForwardInterrupt();
  int32_t GetRecordedInterrupt() const { return m_nRecordedInterrupt; }

  int32_t m_anPendingEvent[2] = {0, 0};
  int32_t m_nRecordedInterrupt = 0;
  uint8_t m_bStarted = 0;
  uint32_t m_uFlags = 0;
  int32_t m_nSelectedIndex = 0x7FFFFFFF;
  int32_t m_nPendingInvite = 0;
};

// Called after every SetFlag or ClearFlag with the bit and whether it was set (tests watch
// the order); null removes it.
using ProfileFlagObserver = void (*)(int32_t nBit, bool bSet);
void SetProfileFlagObserver(ProfileFlagObserver pfnObserver);

// Where recorded interrupts go (the shell installs the mode manager's request); null keeps them.
using InterruptForwarder = void (*)(int32_t nKind);
void SetInterruptForwarder(InterruptForwarder pfnForwarder);
InterruptForwarder GetInterruptForwarder();

// A local user's profile as the input bindings read it.
class COrv7Profile {
public:
  // The user record exists and its signed-in word is non-zero.
  bool IsSignedIn() const;
  // The user's 64-bit platform id; 0 without a user record.
  uint64_t GetUserId() const;
};

class CProfileManagerSteam : public COrv7ProfileManager {
public:
  // The profile of the current local user.
  static COrv7Profile* GetCurrentProfile();
  // The state word (m_anPendingEvent[0]; 1 blocks input) is non-zero, or a profile event
  // 2..7 waits in m_anPendingEvent[1].
  bool IsBusy() const {
    return m_anPendingEvent[0] != 0 || (m_anPendingEvent[1] >= 2 && m_anPendingEvent[1] <= 7);
  }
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
  void Lock();
  void Unlock();

  int32_t m_bQuit = 0;
  int32_t m_bCancelRequested = 0;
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

class COrv7PresenceCtrl {
public:
  static COrv7PresenceCtrl* Create();
  static COrv7PresenceCtrl* GetInstance();
  void Update();
  // The rich-presence state shown to friends (1 at the start-up screen). True when it was
  // stored: on the first call, or when it differs from the stored one.
  bool SetState(int32_t nState) {
    if (m_bStateSet && nState == m_nState) return false;
    m_nState = nState;
    m_bStateSet = true;
    return true;
  }
  int32_t GetState() const { return m_nState; }

  int32_t m_nState = 0;
  bool m_bStateSet = false;
};
