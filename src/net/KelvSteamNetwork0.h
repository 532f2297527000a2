// The session core over the Steam platform: lobbies (creation, search with numeric filters and
// probes, entry, leaving), the join handshake and the session messages between the cores.
#pragma once
#include <cstdint>

#include "net/KelvNetwork0.h"
#include "steam/steam_api.h"

struct LobbyCreated_t;
struct LobbyEnter_t;
struct LobbyMatchList_t;
struct LobbyDataUpdate_t;
struct LobbyChatUpdate_t;
struct P2PSessionRequest_t;
struct P2PSessionConnectFail_t;

namespace KELV {

class CKelvSteamNetOpenUdpServer;
class CKelvSteamNetOpenUdpClient;
class CKelvSteamNetModeNetworkServer;
class CKelvSteamNetModeNetworkClient;

constexpr int32_t kFilterKeyCount = 33;
extern const char* const g_apszFilterKeys[kFilterKeyCount];

// Lobby text: "ownerID" as up to 16 hexadecimal digits, the slot counts as decimal; anything
// else (empty, signs, spaces, other characters, too long) reads as absent.
bool KelvParseOwnerId(const char* psz, uint64_t* pn);
bool KelvParseDecimal(const char* psz, int32_t* pn);

struct SKelvSearchFilter {
  int32_t nKey;
  int32_t nValue;
  int32_t nCompare;  // 0 at most, 1 at least, 2 equal, 3 not used
};

struct CKelvSearchCriteria {
  uint8_t nOption = 0;
  int32_t anValue[3] = {0, 0, 0};
  int32_t nFilterCount = 0;
  SKelvSearchFilter aFilter[16] = {};
  int32_t nExtra = 0;
  uint8_t abyBlock[1036] = {};
};

struct CKelvSearchEntry {
  int32_t nMaxMembers = 0;
  int32_t nMembers = 0;
  int32_t nPrivateSlots = 0;
  int32_t nFilledPrivateSlots = 0;
  int32_t nDescriptionWord = 0;
  uint8_t nDescriptionByte = 0;
  CKelvEventTimer probeTimer;
  float fRoundTrip = 0.0f;
  int32_t nState = 0;  // 0 new, 1 probed, 2 answered, 3 reprobed, 4 reanswered, 5 dropped, 6 given up
  int32_t nProbesSent = 0;
  int32_t nMissed = 0;
  int32_t nUnanswered = 0;
  int32_t nAnswers = 0;
  int32_t nHostClass = 0;
  CKelvSteamUserParam owner;
  CKelvSharedBlock gameParam;
  uint64_t nOwnerId = 0;
  uint64_t nLobbyId = 0;
  uint32_t nLastProbe = 0;
};

struct CKelvSearchResults {
  static constexpr int32_t kMaxResults = 20;
  int32_t nActiveFilters = 0;
  SKelvSearchFilter aActive[16] = {};
  int32_t nCount = 0;
  CKelvSearchEntry aEntry[kMaxResults];
  int32_t nSelected = 0;
  CKelvSearchCriteria criteria;
};

struct CKelvRoomSettings {
  uint8_t a = 0, b = 0, c = 0, d = 0;
  int32_t e = 0;
  int32_t nRoomOption = 0;
  int32_t nPublicSlots = 0;
  int32_t nPrivateSlots = 0;
};

struct CKelvCreateRequest {
  uint8_t bHost = 1;
  uint8_t nRoomOption = 0;
  int32_t nMaxMembers = 0;
  int32_t nPrivateSlots = 0;
  int32_t nRoomOption2 = 1;
  int32_t nReserved = 0;
  void (*pfnCreateCallback)(uint32_t) = nullptr;
  uint32_t nCallbackValue = 0;
  const uint8_t* pSourceGameParam = nullptr;  // copied into the own block by its size; may be null
  CKelvSharedBlock roomGameParam;             // the own block (kind 0)
};

// Where a received message came from.
enum class EKelvMessageSource { Udp, Peer, ServerMode, ClientMode };
struct SKelvMessageSender {
  uint64_t nPlatformId = 0;
  uint16_t nNodeId = 0;
  EKelvMessageSource eSource = EKelvMessageSource::Peer;
};

class CKelvSteamNetwork0 : public CKelvNetwork0 {
public:
  CKelvSteamNetwork0();
  ~CKelvSteamNetwork0() override;

  bool CreateUdpEndpoint(bool bHost) override;
  void SetOwnerValue(int32_t n) override { m_nOwnerValue = n; }
  int32_t GetOwnerValue() override { return m_nOwnerValue; }
  void GetOwnUserInfo(SKelvOwnUserInfo* pOut) override;
  void SelectSearchResult(int32_t n) override;
  int32_t GetSelectedSearchResult() override;
  void SetJoinTarget(const SKelvJoinTarget* p) override;
  void ClearJoinTarget() override { m_joinTarget.nFlag = 0; }
  void SetVoiceMode(const int32_t* p) override;
  bool CreateVoiceChat() override;
  bool DestroyVoiceChat() override;
  bool AttachVoiceChat() override;
  // Each frame while the room is usable and the voice chat started: the members' voice-on and
  // talking states to and from the voice chat.
  void UpdateTalkFlags();
  bool HasJoinTarget() override { return m_joinTarget.nFlag != 0; }
  bool CreateNetworkMode(bool bHost) override;
  int32_t PollNetworkMode() override;
  bool SendToMember(uint8_t nKind, int32_t nMember) override;
  bool SendToHost(uint8_t nKind) override;
  bool SendToPeer(uint8_t nKind, const CKelvUserParam* pUser) override;
  void PreUpdate() override;
  void Update() override;
  void InitJoinSequence() override;
  void StartPlatformCheck() override;
  int32_t GetPlatformCheckResult() override;
  void StartLinkCheck() override;
  void UpdateLinkCheck() override;
  int32_t GetLinkCheckResult() override;
  bool SendJoinRequest() override;
  bool IsJoinReplyReceived() override { return (m_nJoinFlags & 0xF) != 0; }
  bool SendLeaveNotice() override;
  bool SendRoomData() override;
  bool StartRoomSettings(const CKelvRoomSettings* p) override;
  void UpdateRoomSettings() override;
  int32_t GetRoomSettingsResult() override;
  bool KickMember(int32_t n) override;
  bool SendReadyChange() override;
  bool SendLoadedNotice() override;
  bool ShowInviteDialog(const int32_t* p) override;
  bool ReservedHookI(int32_t) override { return false; }
  bool ShowUserProfile(const CKelvUserParam* p) override;
  bool SendLeaveRoom() override;
  void UpdateCloseRoom() override;
  bool SendRoomClosed() override;
  bool CallCancelHook() override;
  bool SendUserDataToHost(const void* p, uint32_t n) override;
  bool SendUserDataToMember(const void* p, uint32_t n, int32_t nMember) override;
  uint8_t* GetSendPayload() override { return m_staged.Payload(); }
  const uint8_t* GetPayload(const uint8_t* pMessage) override {
    return pMessage != nullptr ? pMessage + kMessageHeader : nullptr;
  }

  // Lobby creation: result 1 at step 5, 2 at step 6.
  void StartCreateLobby(const CKelvCreateRequest& r);
  void StepCreateLobby();
  int32_t GetCreateLobbyResult() const { return m_nCreateStep == 5 ? 1 : m_nCreateStep == 6 ? 2 : 0; }
  // Room search: result 1 at step 8, 2 at step 9.
  bool StartRoomSearch(const CKelvSearchCriteria& c);
  void StepRoomSearch();
  int32_t GetRoomSearchResult() const { return m_nSearchStep == 8 ? 1 : m_nSearchStep == 9 ? 2 : 0; }
  void RetryProbes();
  void DeleteSearchResults();
  const CKelvSearchResults* SearchResults() const { return m_pResults; }
  // Lobby entry and the join request.
  bool EnterLobby();
  int32_t GetEnterLobbyResult();
  void BeginJoinRequest();
  int32_t UpdateJoinRequest();
  uint32_t JoinFlags() const { return m_nJoinFlags; }
  int32_t JoinRequestCount() const { return m_nJoinRequestCount; }
  // Session and join requests refused for their sender.
  uint32_t RefusedCount() const { return m_nRefused; }
  // The network modes while they run; null otherwise.
  CKelvSteamNetModeNetworkServer* GetServerMode() const { return m_pServerMode; }
  CKelvSteamNetModeNetworkClient* GetClientMode() const { return m_pClientMode; }

  bool SendGameData(int32_t nMember, const uint8_t* pBlock);
  bool SendGameDataToHost(const uint8_t* pBlock);
  bool SendToUdpPeer(uint8_t nKind, uint64_t nId, bool bViaClient);
  // Handles one received record.
  void DispatchMessage(const uint8_t* p, size_t n, const SKelvMessageSender& sender);
  // The platform phase, the own records.
  CKelvSteamRoomParam& SteamRoom() { return m_room; }
  CKelvSteamUserParam& OwnUser() { return m_ownUser; }
  const CKelvNodeRecord& OwnNode() const { return m_ownNode; }
  int32_t PlatformResult() const { return m_nPlatformResult; }
  int32_t ProbeGroupCounter() const { return m_nProbeGroup; }
  float TimingSample(int32_t i) const { return i >= 0 && i < 3 ? m_afTimingSample[i] : 0.0f; }
  // ---- member procedure, keep-alive and synchronised start (KelvSteamMembers.cpp)
  void UpdateMembers();
  void CheckKeepAlive();
  void ResetKeepAlive();
  bool SendKeepAlive() override;
  void SendMemberTables() override;
  void SetOwnGameParam(const uint8_t* pBlock) override;
  void UpdateOwnGameParam() override;
  int32_t GetOwnGameParamResult() override;
  bool IsOwnGameParamAccepted() override { return m_nGameParamStep == 3; }
  void SetOwnAttribute(int32_t n) override;
  void UpdateOwnAttribute() override;
  int32_t GetOwnAttributeResult() override;
  bool IsOwnAttributeAccepted() override { return m_nAttributeStep == 3; }
  void StartReadyToggleLocal();
  void UpdateReadyTable();
  int32_t GetReadyToggleResult() const { return m_nReadyToggleStep == 3 ? 1 : m_nReadyToggleStep == 4 ? 2 : 0; }
  bool SendReadyTable() override;
  bool SendStartTable() override;
  bool SendTimingProbe(int32_t n) override;
  bool SendStartRequest(bool a, bool b) override;
  bool SendTimingDone() override;
  bool SendStartCommand() override;
  void StartStartSync(bool a, bool b);
  void UpdateStartSync();
  int32_t GetStartSyncResult();
  void ResetStartSync();
  void ComputeAverageLatency();
  float GetAverageLatency() const { return m_fAverageLatency; }
  int32_t WaitLoadedMembers();
  // The server mode's new users bound to their room members' node records. A user whose member
  // the room does not hold yet (its connection came before the room took its entry) waits up to
  // kUserWaitMs for it, at most kRoomSlots users at a time.
  void ApplyNewUsers();
  static constexpr uint32_t kUserWaitMs = 20000;
  // Member tables (kinds 10, 25, 26): n bytes of the table as carried by its message.
  bool ApplyMemberTable(const uint8_t* p, int32_t n, bool bOwnToo);
  bool MergeMemberTable(const uint8_t* p, int32_t n);
  void OnKeepAlive(const uint8_t* p, int32_t nSlot);
  void OnKeepAliveReply(const uint8_t* p, int32_t n);
  // The joiner's handshake after the reply.
  bool StartClientMode();
  bool SendOwnUserInfo();
  int32_t WaitUserInfoAck();
  bool RequestMemberTables();
  int32_t WaitMemberTables();
  int32_t WaitMemberTablesSynced();
  bool AreAllMembersJoined() const;
  bool SendJoinComplete();
  void StartJoinCompleteWait();
  int32_t WaitJoinComplete();
  // Synchronisation rounds: result 1 at step 4, 2 at step 5.
  bool StartSyncRound();
  void UpdateSyncRound();
  int32_t GetSyncRoundResult() const { return m_nSyncStep == 4 ? 1 : m_nSyncStep == 5 ? 2 : 0; }
  bool StartSecondSyncRound();
  void UpdateSecondSyncRound();
  int32_t GetSecondSyncRoundResult() const { return m_nSyncStep2 == 4 ? 1 : m_nSyncStep2 == 5 ? 2 : 0; }
  uint32_t KeepAliveSent() const { return m_nKeepAliveSent; }
  uint32_t KeepAliveAnswered() const { return m_nKeepAliveAnswered; }
  void SetTimingSample(int32_t i, float f) {
    if (i >= 0 && i < 3) m_afTimingSample[i] = f;
  }
  bool IsClientModeConnected() const override { return m_pClientMode != nullptr && m_bModeConnected != 0; }
  void StopNetworkModes() override;
  bool CloseNetworkModes() override;
  // Finalises and deletes the network modes without waiting for their close.
  void AbandonNetworkModes() override;
  void CloseUdpEndpoints() override;
  int32_t WaitLeaveRoomAck() override;
  void ReceiveUdpMessages();
  void ReceivePeerMessages();

private:
  bool SendStaged(uint8_t nKind, int32_t* pnBytes);
  bool SendKindToJoined(uint8_t nKind, int32_t* pnAttempts);
  void RequestCreateLobby();
  void RequestLobbyList();
  void ReadResults();
  void ProbeGroup();
  bool SendProbe(int32_t nIndex, bool bFirstRound);
  bool Settled(CKelvSearchEntry& e);
  void CompactResults();
  void AdmitMember(int32_t nSlot, uint64_t nUserId, bool bRequester, const uint8_t* pRequest, uint32_t nSequence);
  void ReplyJoin(uint64_t nTo, uint32_t nResult, uint32_t nSequence);
  void ReceiveModeMessages();
  void RelayGameData(const uint8_t* pBlock, uint16_t nSenderNode);
  bool SenderOwnsUser(const SKelvMessageSender& s, uint64_t nUserId) const;
  bool FromHost(const SKelvMessageSender& s) const;
  // Writes a member table (kind 10 layout) at p; answers its size, 0 when it does not fit.
  int32_t WriteMemberTable(uint8_t* p, uint32_t nCapacity, int32_t nNewcomer);
  bool SendTablesTo(int32_t nSlot);
  void PrepareLocalMember(int32_t nSlot);
  bool BeginMemberConnect(int32_t nSlot);
  int32_t UpdateMemberConnect(int32_t nSlot);
  void BeginMemberRelease(int32_t nSlot);
  int32_t UpdateMemberRelease(int32_t nSlot);
  void UpdateHostStartSync();
  void UpdateClientStartSync();
  void RecountSlots();
  void FillSlotFromRow(int32_t nSlot, const uint8_t* pTable, int32_t nTable, int32_t nRow, bool bOwn);
  void ApplyBlocks(int32_t nSlot, const uint8_t* pTable, int32_t nTable);
  bool WriteBlocks(uint8_t* pOut, uint32_t nCapacity, uint16_t* pnUsed);

  void OnJoinRequest(const uint8_t* p, const SKelvMessageSender& s);
  void OnJoinReply(const uint8_t* p);
  void OnProbe(const uint8_t* p, const SKelvMessageSender& s);
  void OnProbeReply(const uint8_t* p, int32_t n);

  void OnLobbyCreated(LobbyCreated_t* p, bool bIOFailure);
  void OnLobbyEnter(LobbyEnter_t* p, bool bIOFailure);
  void OnLobbyMatchList(LobbyMatchList_t* p, bool bIOFailure);
  void OnLobbyDataUpdate(LobbyDataUpdate_t* p);
  void OnLobbyChatUpdate(LobbyChatUpdate_t* p);
  void OnP2PSessionRequest(P2PSessionRequest_t* p);
  void OnP2PSessionConnectFail(P2PSessionConnectFail_t* p);
  // Counts and reports a request refused for its sender (bPacket: also as a refused packet).
  void Refuse(const char* pszWhat, uint64_t nFrom, bool bPacket = true);
  // Counts and reports a received record refused for its sender or its form.
  void RefuseMessage(const SKelvMessageSender& s, const char* pszWhy);

  uint32_t m_nRefused = 0;
  int32_t m_nStartupStep = 0;
  int32_t m_nCreateStep = 0;
  int32_t m_nSearchStep = 0;
  int32_t m_nSettingsStep = 0;
  int32_t m_nLinkStep = 0;
  uint32_t m_nJoinFlags = 0;
  int32_t m_nOwnerValue = 0;
  CKelvSteamRoomParam m_room;
  CKelvSteamUserParam m_ownUser;
  CKelvSearchResults* m_pResults = nullptr;
  CKelvRoomSettings* m_pSettings = nullptr;
  CKelvNetMessage m_staged;
  int32_t m_nPlatformPhase = 0;
  SKelvJoinTarget m_joinTarget{};
  int32_t m_nProbeGroup = 0;
  int32_t m_nPlatformResult = 1;
  float m_afTimingSample[3] = {0.0f, 0.0f, 0.0f};
  float m_fAverageLatency = 0.0f;
  struct SWaitingUser {
    int32_t nNodeId;
    uint64_t nUserId;
    uint32_t nSinceMs;
  };
  SWaitingUser m_aWaitingUser[kRoomSlots] = {};
  int32_t m_nWaitingUsers = 0;
  int32_t m_nProbeCount = 0;
  int32_t m_nGameParamStep = 0;
  int32_t m_nAttributeStep = 0;
  int32_t m_nOwnAttribute = 0;
  int32_t m_nReadyToggleStep = 0;
  int32_t m_nSyncStep = 0;
  int32_t m_nSyncStep2 = 0;
  uint32_t m_nKeepAliveSent = 0;
  uint32_t m_nKeepAliveAnswered = 0;
  bool m_bTablesChanged = false;
  int32_t m_anReleaseStep[16] = {};
  bool m_bStartCommandSent = false;
  CKelvEventTimer m_keepAliveTimer;  // client: started at each keep-alive sent
  CKelvSteamNetModeNetworkServer* m_pServerMode = nullptr;
  CKelvSteamNetModeNetworkClient* m_pClientMode = nullptr;
  class IKelvVoiceLink* m_pVoiceLink = nullptr;
  int32_t m_nVoiceFrame = 0;
  CKelvSteamNetOpenUdpServer* m_pUdpServer = nullptr;
  CKelvSteamNetOpenUdpClient* m_pUdpClient = nullptr;
  CCallResult<CKelvSteamNetwork0, LobbyMatchList_t> m_listResult;
  CCallResult<CKelvSteamNetwork0, LobbyCreated_t> m_createdResult;
  CCallResult<CKelvSteamNetwork0, LobbyEnter_t> m_enterResult;
  CCallback<CKelvSteamNetwork0, LobbyDataUpdate_t> m_dataUpdate;
  CCallback<CKelvSteamNetwork0, LobbyChatUpdate_t> m_chatUpdate;
  CCallback<CKelvSteamNetwork0, P2PSessionRequest_t> m_sessionRequest;
  CCallback<CKelvSteamNetwork0, P2PSessionConnectFail_t> m_connectFail;
};

}  // namespace KELV
