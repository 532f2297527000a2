// The session core: the room the player is in, the own user, the timers, the last error, the
// notification queue and the game's callbacks. Every operation is virtual; the base answers with
// a neutral value and the Steam core (KelvSteamNetwork0.h) implements them over the platform.
// Procedures answer 0 running, 1 done, 2 failed.
#pragma once
#include <cstdint>
#include <deque>

#include "net/KelvNetMessage.h"
#include "net/KelvNetStdAllocator.h"
#include "net/KelvRoomParam.h"
#include "net/KelvSharedBlock.h"

namespace KELV {

class CKelvNetwork0;
struct CKelvSearchEntry;

// One timer: the kind it serves (0 free), its start, whether it runs and may time out.
struct CKelvEventTimer {
  int32_t nKind = 0;
  uint32_t nStartMs = 0;
  uint8_t bActive = 0;
  // With 0 here TimedOut stays false however long the timer runs, while Elapsed still measures it.
  uint8_t bTimeOutEnabled = 1;
};

// A fixed table searched linearly by kind. Acquire looks for a holder before it takes a free
// entry, so a kind does not get a second one. Kinds are labels, not indices: the search end
// releases 6, the leave notice uses 15, the ready change 19 and the ready toggle 20.
class CKelvEventTable {
public:
  // Limit of timers held at the same time. For one kind more Acquire answers null, and Restart
  // then does nothing.
  static constexpr int32_t kCount = 20;
  // The entry that holds the kind, else the first free one (it takes the kind and starts);
  // null when all are taken.
  CKelvEventTimer* Acquire(int32_t nKind);
  // Null when no entry holds the kind. Kind 0 matches a free entry, so code that changes the
  // result must rule 0 out first, as Acquire and Release do.
  CKelvEventTimer* Find(int32_t nKind);
  // Restarts the kind's entry (acquiring it when needed).
  void Restart(int32_t nKind);
  void Release(int32_t nKind);
  // True when the kind's entry runs, may time out and more than s seconds passed.
  bool TimedOut(int32_t nKind, double s);
  // In seconds. A missing timer and one that has just started both give 0, so this cannot tell
  // whether the timer exists.
  double Elapsed(int32_t nKind);
  CKelvEventTimer* Entries() { return m_a; }

private:
  CKelvEventTimer m_a[kCount];
};

struct CKelvEvent {
  int32_t nKind;
  CKelvSharedBlock payload;
  // Bytes behind the payload: 4 for a posted index, 0 when the event carries nothing.
  uint32_t nSize;
};

// Events are appended at the back and stay until Clear, because reading through At removes
// nothing. Unlike the game data queue it sets no upper limit.
class CKelvEventQueue {
public:
  void Post(int32_t nKind);
  void PostIndex(int32_t nKind, int32_t nIndex);
  size_t Count() const { return m_q.size(); }
  // The index must be below Count(), since the deque's subscript does no range check.
  const CKelvEvent& At(size_t i) const { return m_q[i]; }
  void Clear() { m_q.clear(); }

private:
  std::deque<CKelvEvent, CKelvStdAllocator<CKelvEvent>> m_q;
};

// Received 420-byte game blocks (kind 1).
class CKelvGameDataQueue {
public:
  // Push reads exactly this many bytes from its source, so a shorter block must not be passed.
  static constexpr int32_t kBlockSize = 420;
  // With 256 blocks waiting, 107520 bytes of data, Push refuses the next one until Clear has
  // emptied the queue.
  static constexpr size_t kLimit = 256;
  // False when the queue is full (the block is dropped).
  bool Push(const uint8_t* pBlock);
  size_t Count() const { return m_q.size(); }
  // Points into the queue's own storage: later pushes do not move the block, but Clear ends its
  // life.
  const uint8_t* At(size_t i) const { return m_q[i].aby; }
  void Clear() { m_q.clear(); }

private:
  struct Block {
    uint8_t aby[kBlockSize];
  };
  std::deque<Block, CKelvStdAllocator<Block>> m_q;
};

// Code 0 stands for no error. The Start methods of the leave notice, the ready change and the room
// closing set it, so that an old failure is not taken for a new one.
struct SKelvLastError {
  int32_t nDetail = 0;
  int32_t nCode = 0;
};

// The game's callbacks (all may be null).
struct SKelvNetCallbacks {
  // The writers get a buffer with its capacity and answer in 16 bits, so a result above 65535
  // cannot be expressed even when the capacity is larger.
  uint16_t (*pfnWriteRoom)(CKelvNetwork0*, uint8_t* pOut, uint32_t nCapacity) = nullptr;
  bool (*pfnReadRoom)(CKelvNetwork0*, const uint8_t* p, uint32_t n) = nullptr;
  uint16_t (*pfnWriteLobbyDescription)(CKelvNetwork0*, uint8_t* pOut, uint32_t nCapacity) = nullptr;
  void (*pfnReadLobbyDescription)(CKelvNetwork0*, CKelvSearchEntry*, const uint8_t* p, uint32_t n) = nullptr;
  uint16_t (*pfnWriteGameParam)(CKelvNetwork0*, const CKelvSharedBlock* pBlock, uint8_t* pOut, uint32_t nCapacity) = nullptr;
  bool (*pfnApplyGameParam)(CKelvNetwork0*, int32_t nMember, const uint8_t* p, uint32_t n) = nullptr;
  void (*pfnLocalMember)(CKelvNetwork0*, int32_t nMember) = nullptr;
  void (*pfnUserData)(CKelvNetwork0*, const uint8_t* p, uint32_t n, int32_t nMember) = nullptr;
  // The two cancel hooks count as true when they are null. The byte they receive is a local of the
  // calling method and is dropped afterwards.
  bool (*pfnCancel)(uint8_t* pByte) = nullptr;
  bool (*pfnCancelPoll)(uint8_t* pByte) = nullptr;
};

#pragma pack(push, 1)
// Packing makes this 10 bytes: the flag at offset 0, the lobby id at 1 and nExtra at 9. The id is
// therefore unaligned, so copy it out rather than pointing at it.
struct SKelvJoinTarget {
  uint8_t nFlag;
  uint64_t nLobbyId;
  uint8_t nExtra;
};
#pragma pack(pop)

// Filled in UTC by the base core, with a full year (tm_year 100 becomes 2000), months from 1 to 12
// and milliseconds from 0 to 999.
struct SKelvSystemTime {
  int32_t nYear, nMonth, nDay, nHour, nMinute, nSecond, nMilliseconds;
};

// The members have no defaults and the base GetOwnUserInfo writes nothing, so a caller should
// initialise the struct before asking.
struct SKelvOwnUserInfo {
  uint8_t bLocal;
  uint8_t bPrivateSlot;
  uint64_t nUserId;
  char szName[128];
};

class CKelvVoiceChat;

// Abstract, because the two payload accessors are pure virtual. Derived cores override the sending
// and platform operations, while this class keeps the step counters, timers and queues that those
// operations share.
class CKelvNetwork0 {
public:
  CKelvNetwork0();
  virtual ~CKelvNetwork0();
  // Two copies would hold the same factory instance, and both destructors would release it.
  CKelvNetwork0(const CKelvNetwork0&) = delete;
  CKelvNetwork0& operator=(const CKelvNetwork0&) = delete;

  // In the base, actions mostly answer true and results 1, so a procedure does not get stuck on an
  // operation that a platform has no use for.
  virtual bool CreateUdpEndpoint(bool bHost) { (void)bHost; return true; }
  virtual void SetOwnerValue(int32_t n) { (void)n; }
  virtual int32_t GetOwnerValue() { return 0; }
  virtual void GetOwnUserInfo(SKelvOwnUserInfo* pOut) { (void)pOut; }
  virtual void SelectSearchResult(int32_t n) { (void)n; }
  virtual int32_t GetSelectedSearchResult() { return 0; }
  virtual void SetJoinTarget(const SKelvJoinTarget* p) { (void)p; }
  virtual void ClearJoinTarget() {}
  virtual void GetSystemTime(SKelvSystemTime* pOut);
  virtual void SetVoiceMode(const int32_t* p) { (void)p; }
  virtual bool ReservedQueryA() { return false; }
  virtual bool HasJoinTarget() { return false; }
  virtual bool CreateNetworkMode(bool bHost) { (void)bHost; return true; }
  virtual int32_t PollNetworkMode() { return 1; }
  virtual bool SendToMember(uint8_t nKind, int32_t nMember) { (void)nKind; (void)nMember; return true; }
  virtual bool SendToHost(uint8_t nKind) { (void)nKind; return true; }
  virtual bool SendToPeer(uint8_t nKind, const CKelvUserParam* pUser) { (void)nKind; (void)pUser; return true; }
  virtual void PreUpdate() {}
  virtual void Update() {}
  virtual void InitJoinSequence();
  virtual void StartPlatformCheck() {}
  virtual int32_t GetPlatformCheckResult() { return 1; }
  virtual void ReservedHookA() {}
  virtual void ReservedHookB() {}
  virtual int32_t ReservedHookC() { return 1; }
  // -1 ends the search without a choice. Another value is selected first, so OnSearchEnd already
  // finds the selection made.
  virtual void EndSearch(int32_t n);
  virtual void StartLinkCheck() {}
  virtual void UpdateLinkCheck() {}
  virtual int32_t GetLinkCheckResult() { return 1; }
  virtual bool CancelLinkCheck() { return true; }
  virtual bool SendJoinRequest() { return true; }
  virtual bool IsJoinReplyReceived() { return true; }
  virtual void ReservedHookD() {}
  virtual void SendMemberTables() {}
  virtual void RemoveMember(int32_t n);
  virtual bool MarkLeaving();
  virtual void ReservedHookE() {}
  virtual int32_t ReservedHookF() { return 1; }
  virtual bool StartLeaveNotice();
  virtual int32_t UpdateLeaveNotice();
  virtual int32_t GetLeaveNoticeResult();
  // UpdateLeaveNotice takes false as immediate failure (step 4); after true it waits in step 2,
  // watching timer 15.
  virtual bool SendLeaveNotice() { return true; }
  virtual bool SendRoomData() { return true; }
  virtual bool StartRoomSettings(const struct CKelvRoomSettings* p) { (void)p; return true; }
  virtual void UpdateRoomSettings() {}
  virtual int32_t GetRoomSettingsResult() { return 1; }
  virtual bool KickMember(int32_t n) { (void)n; return true; }
  virtual void SetOwnGameParam(const uint8_t* pBlock) { (void)pBlock; }
  virtual void UpdateOwnGameParam() {}
  virtual int32_t GetOwnGameParamResult() { return 1; }
  virtual bool IsOwnGameParamAccepted() { return true; }
  virtual void SetOwnAttribute(int32_t n) { (void)n; }
  virtual void UpdateOwnAttribute() {}
  virtual int32_t GetOwnAttributeResult() { return 1; }
  virtual bool IsOwnAttributeAccepted() { return true; }
  virtual bool SendReadyChange() { return true; }
  virtual void StartReadyChange();
  virtual int32_t UpdateReadyChange();
  virtual int32_t GetReadyChangeResult();
  virtual void ClearReadyChangeTimer();
  virtual bool SendReadyTable() { return true; }
  virtual bool SendStartTable() { return true; }
  virtual bool SendLoadedNotice() { return true; }
  virtual bool SendTimingProbe(int32_t n) { (void)n; return true; }
  virtual bool SendStartRequest(bool a, bool b) { (void)a; (void)b; return true; }
  virtual bool SendTimingDone() { return true; }
  virtual bool SendStartCommand() { return true; }
  virtual bool SendKeepAlive() { return true; }
  virtual bool CreateVoiceChat() { return true; }
  virtual bool DestroyVoiceChat() { return true; }
  virtual bool AttachVoiceChat() { return true; }
  virtual bool ShowInviteDialog(const int32_t* p) { (void)p; return true; }
  virtual int32_t ReservedHookG() { return 1; }
  virtual bool ReservedHookH() { return true; }
  virtual bool ReservedHookI(int32_t n) { (void)n; return true; }
  virtual int32_t ReservedHookJ() { return 1; }
  virtual bool ShowUserProfile(const CKelvUserParam* p) { (void)p; return true; }
  virtual int32_t ReservedHookK() { return 1; }
  virtual bool SendLeaveRoom() { return true; }
  virtual bool StartCloseRoom();
  virtual void UpdateCloseRoom() {}
  virtual int32_t GetCloseRoomResult();
  virtual void ResetRoom();
  virtual bool SendRoomClosed() { return true; }
  virtual bool OnSearchEnd(int32_t n) { (void)n; return true; }
  virtual bool CallCancelHook();
  virtual bool PollCancelHook();
  virtual bool SendUserDataToHost(const void* p, uint32_t n) { (void)p; (void)n; return true; }
  virtual bool SendUserDataToMember(const void* p, uint32_t n, int32_t nMember) { (void)p; (void)n; (void)nMember; return true; }
  // Teardown of the transport (the leave procedure).
  virtual void StopNetworkModes() { m_bSessionRunning = 0; }
  virtual bool CloseNetworkModes() { return true; }
  virtual void AbandonNetworkModes() {}
  virtual void CloseUdpEndpoints() {}
  virtual int32_t WaitLeaveRoomAck() { return 1; }
  virtual bool IsClientModeConnected() const { return false; }
  virtual uint8_t* GetSendPayload() = 0;
  virtual const uint8_t* GetPayload(const uint8_t* pMessage) = 0;

  // A block of the kind from the installed factory instance, empty when none.
  CKelvSharedBlock CreateGameParam(int32_t nKind);
  void SetGameParamFactory(CGameParamFactory* pFactory);
  // Copies the whole struct, so the caller's own need not outlive the call, and null members
  // replace callbacks set before.
  void SetCallbacks(const SKelvNetCallbacks& c) { m_callbacks = c; }
  void SetCompatibility(int32_t n) { m_nCompatibility = n; }
  CKelvEventTable& Timers() { return m_timers; }
  CKelvEventQueue& Events() { return m_events; }
  const SKelvLastError& LastError() const { return m_lastError; }
  // The detail falls back to 0, so the detail of an earlier error does not survive a call that
  // gives none.
  void SetError(int32_t nCode, int32_t nDetail = 0) {
    m_lastError.nCode = nCode;
    m_lastError.nDetail = nDetail;
  }
  CKelvRoomParam* Room() { return m_pRoom; }
  CKelvGameDataQueue& GameData() { return m_gameData; }
  uint32_t GetJoinSequence() const { return m_nJoinSequence; }
  uint32_t GetMessageSequence() const { return m_nMessageSequence; }
  int32_t GetLinkResult() const { return m_nLinkResult; }
  uint8_t IsSessionRunning() const { return m_bSessionRunning; }
  void SetSessionRunning(uint8_t b) { m_bSessionRunning = b; }
  void SetUdpReceive(uint8_t b) { m_bUdpReceive = b; }
  // One byte per member slot, 1 when the member takes part in the load synchronisation.
  uint8_t* ExpectedMembers() { return m_abyExpected; }
  int32_t GetCompatibility() const { return m_nCompatibility; }
  const uint64_t* GetLinkFigures() const { return m_anLinkFigures; }
  int32_t GetReservedCounter() const { return m_nReservedCounter; }
  int32_t GetVoiceMode() const { return m_nVoiceMode; }
  // The voice chat, null when none; its start and stop stepped by the room state and the leave:
  // 0 running, 1 done, 2 failed or no voice chat.
  CKelvVoiceChat* GetVoiceChat() const { return m_pVoiceChat; }
  int32_t GetVoiceStartResult();
  // True when a voice chat exists and its stop answers 0.
  bool StopVoiceChat();
  int32_t GetVoiceStopResult();
  int32_t GetReadyTableStage() const { return m_nReadyTableStage; }
  int32_t GetMemberTableStage() const { return m_nMemberTableStage; }
  // 0 and 1 lead up to the send, 2 waits, 3 is accepted, 4 is finished without acceptance and 5 is
  // failed.
  int32_t GetReadyChangeStep() const { return m_nReadyChangeStep; }

protected:
  int32_t m_nCompatibility = 0;
  CKelvEventTable m_timers;
  uint32_t m_nModeFlags = 0;
  int32_t m_nVoiceMode = 1;
  // While this is null, voice start and stop report 2. The base destructor does not destroy the
  // object.
  CKelvVoiceChat* m_pVoiceChat = nullptr;
  int32_t m_nJoinRequestCount = 0;
  uint8_t m_nRoomOptionByte = 0;
  int32_t m_nClassSetting = 0;
  // CKelvNetwork2::GetLinkInfo copies exactly three values from here, so both sizes must change
  // together.
  uint64_t m_anLinkFigures[3] = {0, 0, 0};
  int32_t m_nReservedCounter = 0;
  uint8_t m_abyExpected[16] = {};
  int32_t m_nLinkResult = 0;
  uint8_t m_bUdpReceive = 0;
  uint8_t m_bModeConnected = 0;
  uint8_t m_bRoomDataUpdated = 0;
  uint32_t m_nMessageSequence = 0;
  SKelvLastError m_lastError;
  // May be null, so the base methods test it before use; the base destructor does not destroy the
  // room.
  CKelvRoomParam* m_pRoom = nullptr;
  CKelvNodeRecord m_ownNode;
  uint8_t m_bSessionRunning = 0;
  // 0 and 1 lead up to the send, 2 waits, 3 is done and 4 is failed.
  int32_t m_nLeaveNoticeStep = 0;
  int32_t m_nReadyChangeStep = 0;
  // MarkLeaving sets this back to 0 even when it answers false, and StartLeaveNotice does so too.
  int32_t m_nReadyTableStage = 0;
  int32_t m_nMemberTableStage = 0;
  int32_t m_nCloseStep = 0;
  CKelvEventQueue m_events;
  // 0 means not drawn yet; InitJoinSequence leaves any other value as it is, so repeated calls
  // keep the first number.
  uint32_t m_nJoinSequence = 0;
  SKelvNetCallbacks m_callbacks;
  CGameParamFactory* m_pFactory = nullptr;
  CKelvGameDataQueue m_gameData;
};

}  // namespace KELV
