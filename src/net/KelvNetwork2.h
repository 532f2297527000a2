// The networking library's session facade: owns the session core and the state objects that
// run a session's multi-frame jobs (set-up, room creation, search and join, the room, the
// leave). Every forwarder answers a fixed default when its object does not exist. The Steam
// build makes it with CKelvSteamNetwork2::Create (KelvSteamNetwork2.h).
#pragma once
#include <cstdint>

namespace KELV {

class CKelvNetwork0;
class CKelvNetworkSystem1;
class CKelvNetworkStatic1;
class CKelvNetworkCreate1;
class CKelvNetworkSearch1;
class CKelvNetworkRoom1;
class CKelvNetworkLeave;
class CKelvRoomParam;
class CKelvUserParam;
class CKelvEventTable;
class CKelvEventQueue;
struct CKelvSearchEntry;
struct CKelvSearchCriteria;
struct CKelvCreateRequest;
struct CKelvRoomSettings;
struct SKelvLastError;

#pragma pack(push, 1)
// Lobby-join request: a flag byte (1) followed directly by the 64-bit lobby id.
struct SLobbyJoinRecord {
  uint8_t nFlag;
  uint64_t nLobbyId;
};
#pragma pack(pop)
static_assert(sizeof(SLobbyJoinRecord) == 9, "the join record has no padding");

// Rates a connection 1 (worst) to 5 (best) from a rate in kB/s, the connection kind, the total
// and good exchange counts and the game mode (mode 3 has the lower thresholds).
int32_t GetConnectionQualityLevel(uint32_t nRate, int32_t nKind, uint32_t nTotal, uint32_t nGood, int32_t nMode);

}  // namespace KELV

class CKelvNetwork2 {
public:
  CKelvNetwork2() = default;
  virtual ~CKelvNetwork2() {}
  CKelvNetwork2(const CKelvNetwork2&) = delete;
  CKelvNetwork2& operator=(const CKelvNetwork2&) = delete;

  // Entry n of the core's search results; null without a search state or list, or n out of range.
  virtual const KELV::CKelvSearchEntry* GetSearchResultEntry(int32_t n) {
    (void)n;
    return nullptr;
  }
  virtual int32_t ReservedQuery() { return 0; }
  // The base makes and holds no state objects; the Steam facade does.
  virtual void CreateSystemState() {}
  virtual void CreateCreateState() {}
  virtual void CreateSearchState() {}
  virtual void CreateRoomState() {}
  virtual void DeleteSystemState() {}
  virtual void DeleteStaticState() {}
  virtual void DeleteCreateState() {}
  virtual void DeleteSearchState() {}
  virtual void DeleteRoomState() {}

  // Lifetime and per-frame.
  void Initialize();
  void PreUpdate();
  void Update();
  void Terminate();
  bool IsInitialized() const { return m_bInitialized != 0; }
  KELV::CKelvNetwork0* GetCore() const { return m_pCore; }

  // Session-wide (static state).
  void StartSetup();
  void UpdateSetup();
  int32_t GetSetupResult();
  void RunPlatformHook();
  int32_t GetPlatformHookResult();
  const KELV::SKelvLastError* GetLastError();
  int32_t GetReservedCounter();
  void GetLinkInfo(uint64_t* pOut);
  KELV::CKelvRoomParam* GetRoom();
  void SetUserIndex(int32_t n);
  int32_t GetUserIndex();
  // The sign-in state the game reports for a local user (0 to 3, from its profile); -1 until
  // reported. Indices outside 0 to 3 are ignored (-1).
  static constexpr int32_t kLocalUsers = 4;
  void SetLocalUserState(int32_t nState, int32_t nUser);
  int32_t GetLocalUserState(int32_t nUser) const;
  int32_t GetCompatibilityValue();
  void SetJoinTarget(const KELV::SLobbyJoinRecord* pRecord);
  bool HasJoinTarget();
  bool ShowInviteDialog(const int32_t* p);
  int32_t GetInviteDialogResult();
  bool ShowSystemDialog(const int32_t* pUserIndex);
  int32_t GetSystemDialogResult();
  bool ShowUserProfile(const KELV::CKelvUserParam* pUser);
  void SetSessionRunning(uint8_t b);
  KELV::CKelvEventTable* GetEventTable();
  KELV::CKelvEventQueue* GetEventQueue();
  void UpdateLinkCheck();
  int32_t GetLinkCheckResult();
  bool CancelLinkCheck();
  bool SendUserDataToHost(const void* p, uint32_t n);
  bool SendUserDataToMember(const void* p, uint32_t n, int32_t nMember);
  void ResetStartSync();

  // Room creation.
  bool StartCreateRoom(const KELV::CKelvCreateRequest& r);
  void UpdateCreateRoom();
  int32_t GetCreateRoomResult();
  void EndCreateRoom() { DeleteCreateState(); }

  // Search, refresh and join.
  bool StartSearch(const KELV::CKelvSearchCriteria& c);
  void UpdateSearch();
  int32_t GetSearchResult();
  uint32_t GetSearchResultCount();
  void StartSearchRefresh();
  void RunSearch();
  bool IsSearchRefreshed();
  int32_t GetSearchRefreshState();
  void StopSearch(int32_t n);
  void CloseSearch() { DeleteSearchState(); }
  bool StartJoin();
  void UpdateJoin();
  int32_t GetJoinResult();

  // The room.
  bool IsInRoom();
  void NotifyMembers();
  void SendRoomClosed();
  bool SendRoomData();
  bool StartRoomRequest(const KELV::CKelvRoomSettings* p);
  void UpdateRoomRequest();
  int32_t GetRoomRequestResult();
  void SetOwnGameParam(const uint8_t* pBlock);
  void UpdateOwnGameParam();
  int32_t GetOwnGameParamResult();
  bool IsOwnGameParamAccepted();
  void SetOwnAttribute(int32_t n);
  void UpdateOwnAttribute();
  int32_t GetOwnAttributeResult();
  bool IsOwnAttributeAccepted();
  void StartReadyChange();
  void UpdateReadyChange();
  int32_t GetReadyChangeResult();
  bool IsReadyChangeAccepted();
  void ClearReadyChangeTimer();
  void StartReadyToggle();
  void UpdateReadyToggle();
  int32_t GetReadyToggleResult();
  void ClearReadyToggleTimer();
  bool StartStartSync(bool a, bool b);
  void UpdateStartSync();
  int32_t GetStartSyncResult();
  bool StartLoadSync(const uint8_t* pSelection);
  void UpdateLoadSync();
  int32_t GetLoadSyncResult();
  bool StartSyncRound();
  void UpdateSyncRound();
  int32_t GetSyncRoundResult();
  void EndSyncRound();
  bool RunRoomHook();
  void StepRoomHook();
  int32_t GetRoomHookResult();
  bool SendTimingProbe(int32_t n);
  void ComputeAverageLatency();
  float GetAverageLatency();
  void RemoveMember(int32_t n);
  bool KickMember(int32_t n);
  void SetVoiceMode(const int32_t* p);
  void SetVoiceUserSetting(int32_t n, const int32_t* pUserIndex);
  void EnableVoice();

  // The leave procedure.
  bool StartLeave();
  void UpdateLeave();
  int32_t GetLeaveResult();

  // The process shell's use: a lobby to join given at start (forwarded to SetJoinTarget).
  void JoinLobbyById(const KELV::SLobbyJoinRecord* pRecord);
  bool HasJoinRequest() const { return m_bJoinRequested; }
  uint64_t LastJoinRequest() const { return m_nJoinLobbyId; }
  // The core's room state, else the value kept here (0 without a core).
  int32_t GetRoomState() const;
  // Counted requests of the game flow.
  void ResetSession() { ++m_nSessionResets; }
  void CloseSession() { ++m_nCloseRequests; }
  int32_t m_nCloseRequests = 0;
  int32_t m_nRoomState = 0;
  int32_t m_nSessionResets = 0;

protected:
  KELV::CKelvNetwork0* m_pCore = nullptr;
  KELV::CKelvNetworkSystem1* m_pSystem = nullptr;
  KELV::CKelvNetworkStatic1* m_pStatic = nullptr;
  KELV::CKelvNetworkCreate1* m_pCreate = nullptr;
  KELV::CKelvNetworkSearch1* m_pSearch = nullptr;
  KELV::CKelvNetworkLeave* m_pLeave = nullptr;
  KELV::CKelvNetworkRoom1* m_pRoomState = nullptr;
  uint8_t m_bInitialized = 0;

private:
  int32_t m_anLocalUserState[kLocalUsers] = {-1, -1, -1, -1};
  bool m_bJoinRequested = false;
  uint64_t m_nJoinLobbyId = 0;
};
