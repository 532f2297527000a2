/*
 * Runs a game room on platform lobbies and peer-to-peer messages, from search and creation through
 * joining to play and teardown. Update drains the datagram queues, the mode connections and the
 * peer channel into DispatchMessage, which checks kind, channel and sender before it touches the
 * room. Longer operations are step counters moved on by repeated calls, while platform callbacks
 * leave their outcome in m_nPlatformResult for those steps to find. Outgoing messages share one
 * staged payload, so each must be filled and sent before the next is built.
 */
#include "net/KelvSteamNetwork0.h"

#include <cstring>
#include <new>

#include "net/KelvNetContext.h"
#include "net/KelvNetMode.h"
#include "net/KelvNetOpenUdp.h"
#include "net/KelvNetUtil.h"
#include "net/KelvVoiceChat.h"
#include "steam/content.h"
#include "steam/matchmaking.h"
#include "steam/networking.h"

namespace KELV {

// A filter's nKey indexes this table, so the order is part of the contract: key 1 is GAME_MODE and
// key 3 is DLC_ENABLE. Inserting a name in the middle would shift the meaning of the keys after
// it.
const char* const g_apszFilterKeys[kFilterKeyCount] = {
    "NONE", "GAME_MODE", "SESSION_STATUS", "DLC_ENABLE", "PLAYER_LEVEL", "MATCHING_VER", "PLAYER_LEVEL_MAX",
    "PLAYER_LEVEL_MIN", "NATION_ID", "MISSION_ID", "ENABLE_JOIN", "SUBRULE_ID", "TIME_LIMIT", "PLAYER_NUM",
    "TIME_LIMIT_MAX", "TIME_LIMIT_MIN", "STAGE_ID", "ENABLE_SKILL", "DEATHMATCH_RULE", "DEATHMATCH_POINT",
    "MAX_EARN_POINTS", "DLC_CATALOG_NO", "DLC_MAP", "RANKEDPOINTS", "SCORE", "XUID", "TOTAL_ONLINE_KILL",
    "TOTAL_ONLINE_DEATH", "TOTAL_ONLINE_KILL_OLD", "TOTAL_ONLINE_DEATH_OLD", "AIRCRAFT_ID", "LAST_INCREASE_SCORE",
    "GAME_DIFFICULTY"};

namespace {
// SendToPeer writes to this channel and ReceivePeerMessages drains it, so both machines have to
// use the same number.
constexpr int kPeerChannel = 1001;
constexpr int kReceiveBuffer = 1515;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Kinds that name a member by user id (first payload field, or at byte 21 for kind 7).
bool NamesUser(uint8_t k) {
  // DispatchMessage resolves these kinds to a room slot and then uses the member pointer without a
  // null test. A kind handled that way has to be listed here, or its case would run with no
  // member.
  switch (k) {
    case 7: case 9: case 12: case 14: case 17: case 19: case 21: case 27: case 30: case 32: case 35: case 39:
      return true;
    default: return false;
  }
}
// Kinds a client sends to the host.
bool ToHost(uint8_t k) {
  // A machine that is not the host refuses these. Kind 23 is here but not in NamesUser, since it
  // carries no user id and its sender is found from the connection.
  switch (k) {
    case 7: case 9: case 12: case 14: case 17: case 19: case 21: case 23: case 27: case 30: case 32: case 35: return true;
    default: return false;
  }
}
// Kinds the host sends to a client.
bool FromHostKind(uint8_t k) {
  // No kind is in both this list and ToHost. Kinds 1 and 39 are in neither, because they travel in
  // both directions.
  switch (k) {
    case 8: case 10: case 11: case 13: case 15: case 16: case 18: case 20: case 22: case 24: case 25: case 26:
    case 28: case 29: case 31: case 33: case 34: case 36: case 37: case 38: return true;
    default: return false;
  }
}
}  // namespace

// Reads the text OnLobbyCreated stores as the lobby's owner. One to sixteen hex digits of either
// case are taken, so "1F" gives 31; an empty text, a seventeenth digit or any other character
// fails and leaves *pn untouched.
bool KelvParseOwnerId(const char* psz, uint64_t* pn) {
  if (psz == nullptr || pn == nullptr) return false;
  uint64_t v = 0;
  size_t n = 0;
  for (; psz[n] != 0; ++n) {
    const int h = HexValue(psz[n]);
    if (h < 0 || n >= 16) return false;
    v = v << 4 | uint64_t(h);
  }
  if (n == 0) return false;
  *pn = v;
  return true;
}

// Accepts an optional minus sign and digits only, so "+5", " 5" and "5x" all fail. *pn is written
// only on success.
bool KelvParseDecimal(const char* psz, int32_t* pn) {
  if (psz == nullptr || pn == nullptr) return false;
  const char* p = psz;
  const bool bNeg = *p == '-';
  if (bNeg) ++p;
  if (!IsDigit(*p)) return false;
  int64_t v = 0;
  for (; *p != 0; ++p) {
    if (!IsDigit(*p)) return false;
    v = v * 10 + (*p - '0');
    // Stopping here keeps a long run of digits from overflowing v. The limit is one above the
    // largest int32 so that "-2147483648" still gets through; the unsigned text "2147483648" is
    // turned away by the range test after the loop.
    if (v > int64_t(2147483648LL)) return false;
  }
  if (bNeg) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  *pn = int32_t(v);
  return true;
}

CKelvSteamNetwork0::CKelvSteamNetwork0()
    : m_dataUpdate(this, &CKelvSteamNetwork0::OnLobbyDataUpdate),
      m_chatUpdate(this, &CKelvSteamNetwork0::OnLobbyChatUpdate),
      m_sessionRequest(this, &CKelvSteamNetwork0::OnP2PSessionRequest),
      m_connectFail(this, &CKelvSteamNetwork0::OnP2PSessionConnectFail) {
  m_pRoom = &m_room;
  m_room.Reset();
  m_ownUser.Reset();
  m_joinTarget = SKelvJoinTarget{0, 0, 0};
  // Any value but 22 means that no platform call is outstanding, so UpdateRoomSettings does not
  // wait on a fresh object.
  m_nPlatformResult = 1;
}

// Pending call results are cancelled first so that none of them arrives in an object being torn
// down. Voice chat goes before the modes because its link was built with a pointer to one of them.
CKelvSteamNetwork0::~CKelvSteamNetwork0() {
  m_listResult.Cancel();
  m_createdResult.Cancel();
  m_enterResult.Cancel();
  DeleteSearchResults();
  if (m_pSettings != nullptr) KelvFree(m_pSettings);
  CloseUdpEndpoints();
  DestroyVoiceChat();
  delete m_pServerMode;
  delete m_pClientMode;
}

// An endpoint that exists already is kept, and Open is called on whichever endpoints exist, not
// just the one asked for.
bool CKelvSteamNetwork0::CreateUdpEndpoint(bool bHost) {
  if (bHost && m_pUdpServer == nullptr) m_pUdpServer = new CKelvSteamNetOpenUdpServer();
  if (!bHost && m_pUdpClient == nullptr) m_pUdpClient = new CKelvSteamNetOpenUdpClient();
  if ((bHost && m_pUdpServer == nullptr) || (!bHost && m_pUdpClient == nullptr)) return false;
  if (m_pUdpServer != nullptr) m_pUdpServer->Open();
  if (m_pUdpClient != nullptr) m_pUdpClient->Open();
  return true;
}

void CKelvSteamNetwork0::CloseUdpEndpoints() {
  if (m_pUdpServer != nullptr) m_pUdpServer->Close();
  if (m_pUdpClient != nullptr) m_pUdpClient->Close();
  delete m_pUdpServer;
  delete m_pUdpClient;
  m_pUdpServer = nullptr;
  m_pUdpClient = nullptr;
}

void CKelvSteamNetwork0::GetOwnUserInfo(SKelvOwnUserInfo* pOut) {
  if (pOut == nullptr) return;
  pOut->bLocal = m_ownUser.m_bLocal;
  pOut->bPrivateSlot = m_ownUser.m_bPrivateSlot;
  pOut->nUserId = m_ownUser.GetUserId();
  std::memcpy(pOut->szName, m_ownUser.m_szName, sizeof(pOut->szName));
}

// An index out of range is ignored. EnterLobby, SendJoinRequest and CreateNetworkMode index the
// entries with nSelected after checking only that the list is not empty, so the bound has to be
// kept here.
void CKelvSteamNetwork0::SelectSearchResult(int32_t n) {
  if (m_pResults != nullptr && n >= 0 && n < m_pResults->nCount) m_pResults->nSelected = n;
}

int32_t CKelvSteamNetwork0::GetSelectedSearchResult() { return m_pResults != nullptr ? m_pResults->nSelected : 0; }

void CKelvSteamNetwork0::SetJoinTarget(const SKelvJoinTarget* p) {
  if (p != nullptr) m_joinTarget = *p;
}

void CKelvSteamNetwork0::SetVoiceMode(const int32_t* p) {
  if (p == nullptr || !m_room.Exists() || !m_room.m_bHost) return;
  m_nVoiceMode = *p;
  if (m_pVoiceChat != nullptr) m_pVoiceChat->SetOption(m_nVoiceMode);
}

bool CKelvSteamNetwork0::CreateVoiceChat() {
  if (m_pVoiceChat == nullptr) {
    auto* p = new (std::nothrow) CKelvSteamVoiceChat();
    if (p != nullptr) p->SetCore(this);
    m_pVoiceChat = p;
  }
  return true;
}

// The chat object is deleted before the link it was given, so it never outlives the link it may
// still use. Returns false when there was nothing to destroy.
bool CKelvSteamNetwork0::DestroyVoiceChat() {
  if (m_pVoiceChat == nullptr) return false;
  delete m_pVoiceChat;
  m_pVoiceChat = nullptr;
  delete m_pVoiceLink;
  m_pVoiceLink = nullptr;
  return true;
}

// The link captures the mode pointer as it is at this moment, so the network mode has to be
// created first and the link rebuilt if the mode is replaced.
bool CKelvSteamNetwork0::AttachVoiceChat() {
  auto* p = static_cast<CKelvSteamVoiceChat*>(m_pVoiceChat);
  if (p == nullptr || p->Start() != 0) return false;
  delete m_pVoiceLink;
  m_pVoiceLink = nullptr;
  if (m_room.m_bHost) m_pVoiceLink = new (std::nothrow) CKelvVoiceLinkServer(m_pServerMode);
  else m_pVoiceLink = new (std::nothrow) CKelvVoiceLinkClient(m_pClientMode);
  // This has to follow the delete above without other work on the chat in between, since until now
  // it may still hold the old link. A failed allocation passes null.
  p->SetLink(m_pVoiceLink);
  return true;
}

// Works on joined members only, those with status 16. The own voice flag is taken from the voice
// chat before the mask is built, so the mask already includes it. Bit i stands for slot i: voice
// on in slots 0 and 2 gives mask 5.
void CKelvSteamNetwork0::UpdateTalkFlags() {
  if (m_pVoiceChat == nullptr || !m_room.IsActive() || !m_pVoiceChat->IsStarted()) return;
  m_nVoiceFrame = (m_nVoiceFrame + 1) % 16;
  if (CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex); pOwn != nullptr && pOwn->m_nStatus == 16)
    pOwn->m_bVoiceOn = m_pVoiceChat->IsMemberVoiceOn(m_room.m_nOwnIndex) ? 1 : 0;
  uint16_t nMask = 0;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    CKelvSteamRoomMember* m = m_room.Slot(i);
    if (m->m_nStatus != 16) continue;
    if (m->m_bVoiceOn) nMask = uint16_t(nMask | 1u << i);
    m->m_bTalking = m_pVoiceChat->IsTalking(i) ? 1 : 0;
  }
  static_cast<CKelvSteamVoiceChat*>(m_pVoiceChat)->SetVoiceOnMask(nMask);
}

// A host counts as connected at once. A client needs a selected search result, whose owner is the
// machine to connect to, and stays unconnected until PollNetworkMode sees the link come up. The
// mode flag, 1 for the server and 2 for the client, tells CloseNetworkModes which side it has to
// wait for.
bool CKelvSteamNetwork0::CreateNetworkMode(bool bHost) {
  m_nModeFlags = 0;
  if (bHost) {
    if (m_pServerMode == nullptr) m_pServerMode = new (std::nothrow) CKelvSteamNetModeNetworkServer();
    if (m_pServerMode == nullptr) return false;
    m_pServerMode->Initialize(m_ownNode.GetPlatformId());
    if (CKelvSteamRoomMember* p = m_room.Slot(m_room.m_nHostIndex)) p->GetNodeRecord()->SetNodeId(1000);
    m_nModeFlags = 0x1;
    m_bModeConnected = 1;
    return true;
  }
  if (m_pResults == nullptr || m_pResults->nCount == 0) return false;
  if (m_pClientMode == nullptr) m_pClientMode = new (std::nothrow) CKelvSteamNetModeNetworkClient();
  if (m_pClientMode == nullptr) return false;
  const CKelvSearchEntry& e = m_pResults->aEntry[m_pResults->nSelected];
  m_pClientMode->Initialize(e.nOwnerId, uint32_t(m_ownNode.GetPlatformId()), uint32_t(m_ownNode.GetPlatformId() >> 32));
  m_timers.Restart(11);
  m_nModeFlags = 0x2;
  m_bModeConnected = 0;
  return true;
}

// Returns 0 while waiting, 1 when connected and 2 on failure. A client gets 20 seconds from
// CreateNetworkMode, which started timer 11.
int32_t CKelvSteamNetwork0::PollNetworkMode() {
  if (m_room.m_bHost) return 1;
  if (m_pClientMode == nullptr) return 2;
  if ((m_pClientMode->GetStatus() & 1) != 0) {
    m_bModeConnected = 1;
    m_timers.Release(11);
    return 1;
  }
  if (m_timers.TimedOut(11, 20.0)) {
    m_timers.Release(11);
    return 2;
  }
  return 0;
}

// Finishes the staged payload into a record of the given kind. A size of zero or less means there
// is nothing valid to send.
bool CKelvSteamNetwork0::SendStaged(uint8_t nKind, int32_t* pnBytes) {
  *pnBytes = m_staged.Finish(nKind, m_nMessageSequence);
  return *pnBytes > 0;
}

// The host's way to one member. The member is addressed by node id over the server mode, and a
// slot whose node record has no user yet is refused.
bool CKelvSteamNetwork0::SendToMember(uint8_t nKind, int32_t nMember) {
  const CKelvSteamRoomMember* p = m_room.Slot(nMember);
  int32_t n = 0;
  if (m_pServerMode == nullptr || p == nullptr || p->GetNodeRecord()->GetUserId() == 0) return false;
  if (!SendStaged(nKind, &n)) return false;
  return m_pServerMode->SendSessionData(m_staged.Bytes(), uint32_t(n), p->GetNodeRecord()->GetNodeId()) == 0;
}

bool CKelvSteamNetwork0::SendToHost(uint8_t nKind) {
  int32_t n = 0;
  if (m_pClientMode == nullptr || !SendStaged(nKind, &n)) return false;
  return m_pClientMode->SendSessionData(m_staged.Bytes(), uint32_t(n)) == 0;
}

bool CKelvSteamNetwork0::SendToPeer(uint8_t nKind, const CKelvUserParam* pUser) {
  int32_t n = 0;
  if (pUser == nullptr || !CKelvSteamId::IsValid(pUser->GetUserId()) || !SendStaged(nKind, &n)) return false;
  return SteamNetworking()->SendP2PPacket(pUser->GetUserId(), m_staged.Bytes(), uint32_t(n), k_EP2PSendUnreliable,
                                          kPeerChannel);
}

// The client endpoint carries what a searching or joining machine sends, kinds 3 and 5; the server
// endpoint carries the host's replies, kinds 4 and 6. A missing endpoint is a failed send, not an
// error of its own.
bool CKelvSteamNetwork0::SendToUdpPeer(uint8_t nKind, uint64_t nId, bool bViaClient) {
  CKelvNetOpenUdp* pEndpoint = bViaClient ? static_cast<CKelvNetOpenUdp*>(m_pUdpClient) : m_pUdpServer;
  int32_t n = 0;
  if (!CKelvSteamId::IsValid(nId) || pEndpoint == nullptr || !SendStaged(nKind, &n)) return false;
  CKelvNetAddress to;
  const SKelvNetAddressRecord r = CKelvNetAddress::MakeRecord(2, 0, nId);
  to.Set(&r);
  return pEndpoint->SendTo(m_staged.Bytes(), n, &to) > 0;
}

// A failed send does not stop the others. With three joined members and one failure it reports
// three attempts and returns false. With nobody to send to it returns true, and only the attempt
// count shows that nothing went out.
bool CKelvSteamNetwork0::SendKindToJoined(uint8_t nKind, int32_t* pnAttempts) {
  int32_t nTried = 0, nGood = 0;
  // The payload is staged once; each send rewrites only the header.
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvSteamRoomMember* p = m_room.Slot(i);
    if (i == m_room.m_nOwnIndex || p->m_nStatus != 16) continue;
    ++nTried;
    if (SendToMember(nKind, i)) ++nGood;
  }
  if (pnAttempts != nullptr) *pnAttempts = nTried;
  return nGood >= nTried;
}

// Opens the frame that Update closes with PostProc. Both RunModule calls finish before either
// PreProc starts.
void CKelvSteamNetwork0::PreUpdate() {
  if (m_pServerMode != nullptr) m_pServerMode->RunModule();
  if (m_pClientMode != nullptr) m_pClientMode->RunModule();
  if (m_pServerMode != nullptr) m_pServerMode->PreProc();
  if (m_pClientMode != nullptr) m_pClientMode->PreProc();
}

// Messages are taken in before members, keep-alives and talk flags are updated, so those steps
// judge a state that includes this frame's traffic. Mode messages are read only while the room is
// active, but peer messages are drained regardless, and DispatchMessage drops those that need a
// room.
void CKelvSteamNetwork0::Update() {
  if (m_pUdpServer != nullptr) m_pUdpServer->RecvAll();
  if (m_pUdpClient != nullptr) m_pUdpClient->RecvAll();
  if (m_bUdpReceive) ReceiveUdpMessages();
  if (m_room.IsActive()) ReceiveModeMessages();
  ReceivePeerMessages();
  ApplyNewUsers();
  UpdateMembers();
  CheckKeepAlive();
  UpdateTalkFlags();
  if (m_room.IsActive()) {
    CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex);
    // OnLobbyChatUpdate finds members by this id, so the own slot is kept filled while it is
    // joined.
    if (pOwn != nullptr && pOwn->m_nStatus == 16) pOwn->m_nLobbyPlatformId = SteamUser()->GetSteamID();
  }
  if (m_pServerMode != nullptr) m_pServerMode->PostProc();
  if (m_pClientMode != nullptr) m_pClientMode->PostProc();
}

// An active host reads the server queue and any other machine the client queue. Both queues are
// emptied afterwards, so datagrams in the one not chosen are dropped and do not wait for a change
// of role.
void CKelvSteamNetwork0::ReceiveUdpMessages() {
  const bool bHost = m_room.m_bHost && m_room.IsActive();
  const CKelvSteamNetOpenUdpQueue* pQueue = nullptr;
  if (bHost && m_pUdpServer != nullptr) pQueue = &m_pUdpServer->GetQueue();
  if (!bHost && m_pUdpClient != nullptr) pQueue = &m_pUdpClient->GetQueue();
  if (pQueue != nullptr) {
    for (size_t i = 0; i < pQueue->GetCount(); ++i) {
      const auto& e = pQueue->Get(i);
      SKelvNetAddressRecord r;
      // Bytes that the stored sender does not cover read as zero.
      std::memset(&r, 0, sizeof(r));
      std::memcpy(&r, e.abySender, sizeof(e.abySender));
      SKelvMessageSender s;
      s.nPlatformId = uint64_t(r.nHostLow) | uint64_t(r.nHostHigh) << 32;
      s.eSource = EKelvMessageSource::Udp;
      DispatchMessage(e.pSlot, e.nLength, s);
    }
  }
  if (m_pUdpServer != nullptr) m_pUdpServer->ClearReceived();
  if (m_pUdpClient != nullptr) m_pUdpClient->ClearReceived();
}

// Senders on a mode connection are identified by node id, and the platform id is left unset. Each
// record is read in place from the list, so the list is cleared only after its last message was
// dispatched.
void CKelvSteamNetwork0::ReceiveModeMessages() {
  if (m_room.m_bHost && m_pServerMode != nullptr) {
    const pSessionRcvInfo* p = m_pServerMode->Records().GetSessionList();
    for (int32_t i = 0; p != nullptr && i < m_pServerMode->Records().GetSessionCount(); ++i, p = p->pNextRcvInfo) {
      SKelvMessageSender s;
      s.nNodeId = p->nSenderNodeId;
      s.eSource = EKelvMessageSource::ServerMode;
      DispatchMessage(p->pMsg, p->nLength, s);
    }
    m_pServerMode->ClearSessionList();
  }
  if (m_pClientMode != nullptr) {
    const pSessionRcvInfo* p = m_pClientMode->Records().GetSessionList();
    for (int32_t i = 0; p != nullptr && i < m_pClientMode->Records().GetSessionCount(); ++i, p = p->pNextRcvInfo) {
      SKelvMessageSender s;
      s.nNodeId = p->nSenderNodeId;
      s.eSource = EKelvMessageSource::ClientMode;
      DispatchMessage(p->pMsg, p->nLength, s);
    }
    m_pClientMode->ClearSessionList();
  }
}

void CKelvSteamNetwork0::ReceivePeerMessages() {
  uint8_t aby[kReceiveBuffer];
  uint32_t nSize = 0;
  while (SteamNetworking()->IsP2PPacketAvailable(&nSize, kPeerChannel)) {
    uint64_t nFrom = 0;
    uint32_t nRead = 0;
    if (!SteamNetworking()->ReadP2PPacket(aby, sizeof(aby), &nRead, &nFrom, kPeerChannel)) break;
    if (nRead > sizeof(aby)) continue;  // longer than any record: dropped
    SKelvMessageSender s;
    // This id is reported by the platform and not read from the message, which is what lets
    // SenderOwnsUser check a user named in the payload against it.
    s.nPlatformId = nFrom;
    s.eSource = EKelvMessageSource::Peer;
    DispatchMessage(aby, nRead, s);
  }
}

void CKelvSteamNetwork0::InitJoinSequence() {
  CKelvNetwork0::InitJoinSequence();
  m_nPlatformPhase = 0;
  m_nStartupStep = 0;
}

// Steps 0 and 1 both run in a single call, and once step 2 is reached further calls do nothing
// until InitJoinSequence resets the step. The one platform id becomes both the user id and the
// machine id of this player.
void CKelvSteamNetwork0::StartPlatformCheck() {
  if (m_nStartupStep == 0) {
    m_timers.Acquire(1);
    m_nStartupStep = 1;
  }
  if (m_nStartupStep == 1) {
    const uint64_t id = SteamUser()->GetSteamID();
    m_ownNode.SetUserId(id);
    m_ownNode.SetPlatformId(id);
    m_ownUser.SetUserId(id);
    m_ownUser.SetName(SteamFriends()->GetPersonaName());
    m_ownUser.m_bLocal = 1;
    m_ownUser.m_bPrivateSlot = 1;
    m_nClassSetting = 0;
    m_timers.Release(1);
    m_nStartupStep = 2;
  }
}

int32_t CKelvSteamNetwork0::GetPlatformCheckResult() { return m_nStartupStep == 2 ? 1 : 0; }

void CKelvSteamNetwork0::StartLinkCheck() {
  SetError(0);
  m_anLinkFigures[0] = m_anLinkFigures[1] = 0;
  m_timers.Restart(29);
  m_nLinkStep = 0;
}

// Each call moves the check on by at most one step. A timeout also records result 2, and step 3
// turns any result other than 1 into step 6, the failed end.
void CKelvSteamNetwork0::UpdateLinkCheck() {
  if (m_timers.TimedOut(29, 45.0)) {
    CancelLinkCheck();
    SetError(48);
    m_nLinkResult = 2;
  }
  switch (m_nLinkStep) {
    case 0: m_nLinkStep = 1; break;
    case 1:
      m_timers.Restart(29);
      m_nLinkStep = 2;
      break;
    case 2:
      m_timers.Release(29);
      SetError(47);
      m_nLinkResult = 3;
      m_nLinkStep = 3;
      break;
    case 3: m_nLinkStep = m_nLinkResult == 1 ? 5 : 6; break;
    default: break;
  }
  if (m_nLinkStep >= 5) m_timers.Release(29);
}

// Returns 0 while running, 1 for step 5 and 2 for step 6.
int32_t CKelvSteamNetwork0::GetLinkCheckResult() { return m_nLinkStep == 5 ? 1 : m_nLinkStep == 6 ? 2 : 0; }

// ---- lobby creation

void CKelvSteamNetwork0::StartCreateLobby(const CKelvCreateRequest& r) {
  // Only records the request; the platform is first called from StepCreateLobby. A request with
  // bHost starts from an empty room with fresh game parameters in each slot, while one without it
  // keeps the members and parameters already there.
  SetError(0);
  m_nRoomOptionByte = r.nRoomOption;
  if (r.bHost) {
    m_room.Reset();
    m_room.m_roomGameParam = r.roomGameParam;
    for (int32_t i = 0; i < kRoomSlots; ++i) m_room.Slot(i)->m_gameParam = CreateGameParam(2);
  }
  m_room.m_nCompatibility = m_nCompatibility;
  m_room.m_bHost = r.bHost;
  m_room.m_nMaxMembers = r.nMaxMembers;
  m_room.m_nPrivateSlots = r.nPrivateSlots;
  m_room.m_nRoomOption2 = r.nRoomOption2;
  m_room.m_pfnCreateCallback = r.pfnCreateCallback;
  m_room.m_nCallbackValue = r.nCallbackValue;
  if (r.bHost) m_ownUser.m_bPrivateSlot = 1;
  m_room.m_nRoomFlags = 0;
  m_room.m_nRoomOption = 0;
  m_nCreateStep = 0;
}

void CKelvSteamNetwork0::RequestCreateLobby() {
  // The value 22 marks a call in flight. It is set before the request so that StepCreateLobby
  // cannot mistake the result of an earlier call for the answer to this one.
  m_nPlatformResult = 22;
  const SteamAPICall_t h = SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, m_room.m_nMaxMembers);
  // Without a valid handle no callback would ever come, so the attempt ends here and does not run
  // into the 15-second timeout.
  if (h == k_uAPICallInvalid) {
    m_nPlatformResult = 2;
    SetError(4, 2);
    m_nCreateStep = 6;
    return;
  }
  m_createdResult.Set(h, this, &CKelvSteamNetwork0::OnLobbyCreated);
  m_timers.Restart(2);
  m_room.m_nState = 1;
  m_room.m_bDone = 0;
  m_nCreateStep = 2;
}

// Stores only the result and the lobby id; the room's state is moved on by the next
// StepCreateLobby.
void CKelvSteamNetwork0::OnLobbyCreated(LobbyCreated_t* p, bool bIOFailure) {
  m_nPlatformResult = (bIOFailure || p == nullptr) ? 2 : int32_t(p->m_eResult);
  if (m_nPlatformResult != 1) return;
  m_room.m_lobbyId.nValue = p->m_ulSteamIDLobby;
  char sz[24];
  // Sixteen hex digits, padded with zeros, which ReadResults on a searching machine parses with
  // KelvParseOwnerId. The id 0x1F is written as 000000000000001F. Searchers send their probes and
  // join requests to this id, so a change of format has to be made on both sides.
  std::snprintf(sz, sizeof(sz), "%016llX", static_cast<unsigned long long>(m_ownNode.GetPlatformId()));
  SteamMatchmaking()->SetLobbyData(p->m_ulSteamIDLobby, "ownerID", sz);
}

// Step 2 waits for the platform, 3 counts the host in, 4 waits for a cancel to finish, 5 is
// success and 6 is failure. The end steps fall into the default case, so calling on after the end
// is harmless.
void CKelvSteamNetwork0::StepCreateLobby() {
  switch (m_nCreateStep) {
    case 0:
    case 1: RequestCreateLobby(); break;
    case 2: {
      if (m_nPlatformResult != 22) {
        m_room.m_nResult = m_nPlatformResult;
        if (m_nPlatformResult == 1) m_room.m_nState = 2;
        m_room.m_bDone = 1;
      }
      if (m_room.m_bDone) {
        // Runs for a failed creation as well, before the result is looked at.
        if (m_room.m_pfnCreateCallback != nullptr) m_room.m_pfnCreateCallback(m_room.m_nCallbackValue);
        m_timers.Release(2);
        if (m_room.m_nResult == 1) {
          CKelvSteamRoomMember* p = m_room.Slot(0);
          p->SetUser(m_ownUser);
          m_room.m_nOwnIndex = m_room.m_nHostIndex = 0;
          p->m_nAttribute = 0;
          p->m_nLobbyPlatformId = m_ownNode.GetPlatformId();
          p->SetNodeRecord(m_ownNode.abyData);
          p->m_nClass = m_nClassSetting;
          m_nCreateStep = 3;
        } else {
          SetError(4, m_room.m_nResult);
          m_nCreateStep = 6;
        }
      } else if (m_timers.TimedOut(2, 15.0)) {
        // A timeout does not end the attempt at once. Step 4 first waits for the cancel hook and
        // then cancels the call result, so that a late answer cannot reach a finished attempt.
        SetError(5);
        CallCancelHook();
        m_nCreateStep = 4;
      }
      break;
    }
    case 3: {
      CKelvSteamRoomMember* p = m_room.Slot(0);
      if (p->m_nStatus != 0) {
        // The host fills a private slot even when the room has none, so the filled private count
        // can exceed the private slots. CompactResults and OnJoinRequest therefore treat a
        // negative number of unused private slots as zero.
        ++m_room.m_nFilledSlots;
        ++m_room.m_nFilledPrivateSlots;
        p->m_nStatus = 16;
        m_timers.Release(2);
        SetError(0);
        m_bUdpReceive = 1;
        m_bSessionRunning = 1;
        m_nCreateStep = 5;
      } else {
        SetError(4, 0);
        m_nCreateStep = 6;
      }
      break;
    }
    case 4:
      if (PollCancelHook()) {
        m_createdResult.Cancel();
        m_room.m_bDone = 1;
        m_nCreateStep = 6;
      }
      break;
    default: break;
  }
}

bool CKelvSteamNetwork0::CallCancelHook() {
  m_nPlatformPhase = 0;
  return CKelvNetwork0::CallCancelHook();
}

// ---- room search

void CKelvSteamNetwork0::DeleteSearchResults() {
  if (m_pResults == nullptr) return;
  // The object was built by placement new in memory from KelvAlloc, so it has to be destroyed by
  // hand and released with KelvFree, not with delete.
  m_pResults->~CKelvSearchResults();
  KelvFree(m_pResults);
  m_pResults = nullptr;
}

// Throws away the previous room state and results before the new search is set up, so pointers
// into old entries are invalid afterwards. False means only that the result object could not be
// allocated.
bool CKelvSteamNetwork0::StartRoomSearch(const CKelvSearchCriteria& c) {
  SetError(0);
  ResetRoom();
  m_nProbeGroup = 0;
  m_room.m_roomGameParam = CreateGameParam(0);
  for (int32_t i = 0; i < kRoomSlots; ++i) m_room.Slot(i)->m_gameParam = CreateGameParam(2);
  m_nRoomOptionByte = c.nOption;
  DeleteSearchResults();
  void* p = KelvAlloc(sizeof(CKelvSearchResults));
  if (p == nullptr) {
    SetError(6);
    return false;
  }
  m_pResults = new (p) CKelvSearchResults();
  m_pResults->criteria = c;
  m_nSearchStep = 0;
  return true;
}

// The filter count is held to 0 to 16. A filter with compare 3, or with a key or compare value out
// of range, is skipped, and the ones used are copied to aActive. Compare 0 is at most, 1 at least
// and 2 equal: compare 1 with value 5 keeps lobbies whose number is 5 or more.
void CKelvSteamNetwork0::RequestLobbyList() {
  CKelvSearchResults& r = *m_pResults;
  r.nActiveFilters = 0;
  const int32_t nFilters = r.criteria.nFilterCount < 0 ? 0 : r.criteria.nFilterCount > 16 ? 16 : r.criteria.nFilterCount;
  for (int32_t i = 0; i < nFilters; ++i) {
    const SKelvSearchFilter& f = r.criteria.aFilter[i];
    if (f.nCompare == 3 || f.nKey < 0 || f.nKey >= kFilterKeyCount || f.nCompare < 0 || f.nCompare > 2) continue;
    r.aActive[r.nActiveFilters++] = f;
    const ELobbyComparison e = f.nCompare == 0   ? k_ELobbyComparisonEqualToOrLessThan
                               : f.nCompare == 1 ? k_ELobbyComparisonEqualToOrGreaterThan
                                                 : k_ELobbyComparisonEqual;
    // Filters apply to the next list request only, so they have to be added before
    // RequestLobbyList is called below, and again for each search.
    SteamMatchmaking()->AddRequestLobbyListNumericalFilter(g_apszFilterKeys[f.nKey], f.nValue, e);
  }
  m_nPlatformResult = 22;
  m_listResult.Set(SteamMatchmaking()->RequestLobbyList(), this, &CKelvSteamNetwork0::OnLobbyMatchList);
}

// Results may have been deleted while the request was out, hence the first test. The count is cut
// to 20; the lobby ids themselves are fetched later by ReadResults.
void CKelvSteamNetwork0::OnLobbyMatchList(LobbyMatchList_t* p, bool bIOFailure) {
  if (m_pResults == nullptr) return;
  if (bIOFailure || p == nullptr) {
    m_nPlatformResult = 2;
    return;
  }
  m_nPlatformResult = 1;
  m_pResults->nCount = p->m_nLobbiesMatching > 20u ? 20 : int32_t(p->m_nLobbiesMatching);
}

// The platform reports data changes for other lobbies too, so only the join target's own lobby
// counts. This is the answer to RequestLobbyData in StepRoomSearch, and it makes the target a
// result list of one.
void CKelvSteamNetwork0::OnLobbyDataUpdate(LobbyDataUpdate_t* p) {
  if (p == nullptr || m_joinTarget.nFlag == 0 || p->m_ulSteamIDLobby != m_joinTarget.nLobbyId) return;
  if (p->m_bSuccess) {
    if (m_pResults != nullptr) m_pResults->nCount = 1;
    m_nPlatformResult = 1;
  } else {
    m_nPlatformResult = 2;
  }
}

void CKelvSteamNetwork0::ReadResults() {
  CKelvSearchResults& r = *m_pResults;
  for (auto& e : r.aEntry) {
    // Rebuilding the entry in place clears probe timers, states and answers left from earlier use,
    // so probing starts from state 0.
    e.~CKelvSearchEntry();
    new (&e) CKelvSearchEntry();
    e.gameParam = CreateGameParam(1);
  }
  const int32_t nCount = m_joinTarget.nFlag != 0 ? (r.nCount > 0 ? 1 : 0) : r.nCount;
  r.nCount = nCount;
  ISteamMatchmaking* m = SteamMatchmaking();
  for (int32_t i = 0; i < nCount; ++i) {
    CKelvSearchEntry& e = r.aEntry[i];
    e.nLobbyId = m_joinTarget.nFlag != 0 ? m_joinTarget.nLobbyId : m->GetLobbyByIndex(i);
    uint64_t nOwner = 0;
    e.nOwnerId = KelvParseOwnerId(m->GetLobbyData(e.nLobbyId, "ownerID"), &nOwner) ? nOwner : 0;
    e.nMaxMembers = m->GetLobbyMemberLimit(e.nLobbyId);
    e.nMembers = m->GetNumLobbyMembers(e.nLobbyId);
    // The slot counts are a peer's texts: a count no room can hold (a room has at most 16 seats)
    // reads as none.
    auto SlotCount = [&](const char* pszKey) {
      int32_t n = 0;
      // A text of 12 gives 12, while 17, -1, an empty text and anything that is not a number give
      // 0.
      return KelvParseDecimal(m->GetLobbyData(e.nLobbyId, pszKey), &n) && n >= 0 && n <= 16 ? n : 0;
    };
    e.nPrivateSlots = SlotCount("TotalPriSlotNum");
    e.nFilledPrivateSlots = SlotCount("FilledPriSlotNum");
  }
}

// Step 3 asks the platform, 4 waits, 5 finishes a cancel, 6 probes the hosts, 7 waits for their
// answers, 8 is success and 9 is failure. An empty list is a success with no results, not an
// error.
void CKelvSteamNetwork0::StepRoomSearch() {
  if (m_pResults == nullptr) return;
  switch (m_nSearchStep) {
    case 0:
    case 1: ++m_nSearchStep; break;
    case 2:
      m_timers.Release(5);
      m_nSearchStep = 3;
      break;
    case 3:
      if (m_joinTarget.nFlag != 0) {
        // Cleared here so that the list stays empty unless OnLobbyDataUpdate reports success for
        // the target.
        m_pResults->nCount = 0;
        m_nPlatformResult = 22;
        if (!SteamMatchmaking()->RequestLobbyData(m_joinTarget.nLobbyId)) {
          SetError(7);
          m_nSearchStep = 9;
          break;
        }
      } else {
        RequestLobbyList();
      }
      m_timers.Restart(5);
      m_room.m_bDone = 0;
      m_nSearchStep = 4;
      break;
    case 4:
      if (m_nPlatformResult != 22) {
        m_room.m_nResult = m_nPlatformResult;
        m_room.m_bDone = 1;
      }
      if (m_room.m_bDone) {
        m_timers.Release(5);
        if (m_room.m_nResult == 1) {
          ReadResults();
          // Probes leave through the client endpoint and their replies come back through it, so it
          // has to exist and be read before step 6 begins.
          CreateUdpEndpoint(false);
          m_bUdpReceive = 1;
          m_nSearchStep = 6;
        } else {
          SetError(8, m_room.m_nResult);
          m_nSearchStep = 9;
        }
      } else if (m_timers.TimedOut(5, 15.0)) {
        SetError(51);
        CallCancelHook();
        m_nSearchStep = 5;
      }
      break;
    case 5:
      if (PollCancelHook()) {
        m_listResult.Cancel();
        m_room.m_bDone = 1;
        m_nSearchStep = 9;
      }
      break;
    case 6:
      if (m_pResults->nCount == 0) {
        SetError(0);
        m_nSearchStep = 8;
        break;
      }
      ProbeGroup();
      // ProbeGroup covers five entries per call and repeats after five calls, so 25 calls give
      // each entry that stays in play five probes.
      if (m_nProbeGroup >= 25) m_nSearchStep = 7;
      break;
    case 7: {
      bool bAll = true;
      for (int32_t i = 0; i < m_pResults->nCount; ++i)
        if (!Settled(m_pResults->aEntry[i])) bAll = false;
      if (bAll) {
        CompactResults();
        SetError(0);
        m_nSearchStep = 8;
      }
      break;
    }
    default: break;
  }
}

// The payload holds the sequence number, the time since the entry's first probe and a word with
// the entry index in its low five bits and 0x20 for the first round. Entry 3 in the first round
// sends 0x23. The host echoes all of it, so a reply can be matched and timed without a table of
// sent probes.
bool CKelvSteamNetwork0::SendProbe(int32_t nIndex, bool bFirstRound) {
  CKelvSearchEntry& e = m_pResults->aEntry[nIndex];
  ++m_nMessageSequence;
  uint8_t* p = GetSendPayload();
  std::memset(p, 0, 12);
  KelvPut32(p, m_nMessageSequence);
  // The difference is cut to 32 bits before it is scaled, so it stays right when the tick count
  // wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  const double fSince = e.probeTimer.bActive ? double(uint32_t(KelvTickMs() - e.probeTimer.nStartMs)) * 0.001 : 0.0;
  KelvPutFloat(p + 4, float(fSince));
  KelvPut32(p + 8, uint32_t(nIndex & 0x1F) | (bFirstRound ? 0x20u : 0u));
  e.nLastProbe = m_nMessageSequence;
  ++e.nProbesSent;
  return SendToUdpPeer(3, e.nOwnerId, true);
}

// With 20 results, a group counter of 7 gives g = 2 and covers entries 10 to 14; g = 4 then covers
// none. Entries past state 2 are left alone.
void CKelvSteamNetwork0::ProbeGroup() {
  const int32_t g = m_nProbeGroup % 5;
  for (int32_t i = 5 * g; i < 5 * g + 5 && i < m_pResults->nCount; ++i) {
    CKelvSearchEntry& e = m_pResults->aEntry[i];
    if (e.nState > 2) continue;
    if (!e.probeTimer.bActive) {
      e.probeTimer.nStartMs = KelvTickMs();
      e.probeTimer.bActive = 1;
    }
    // A lobby with no members has no host to answer, so the entry fails without a probe.
    if (e.nMembers <= 0) {
      e.nState = 5;
    } else if (!SendProbe(i, true)) {
      SetError(10);
      e.nState = 5;
    } else if (e.nState == 0) {
      e.nState = 1;
    }
  }
  ++m_nProbeGroup;
}

// Not a pure test: an entry that got no answer within 5 seconds is moved to state 5 here. An
// answered entry stays open until it has five answers or the 5 seconds are over, and each answer
// refreshes its round trip. Any other state counts as settled.
bool CKelvSteamNetwork0::Settled(CKelvSearchEntry& e) {
  const double s = e.probeTimer.bActive ? double(uint32_t(KelvTickMs() - e.probeTimer.nStartMs)) * 0.001 : 0.0;
  if (e.nState == 1) {
    if (s > 5.0) {
      e.nState = 5;
      return true;
    }
    return false;
  }
  if (e.nState == 2) return e.nAnswers > 4 || s > 5.0;
  return true;
}

// Keeps the entries a player could join, in their old order, and resets the rest of the array.
void CKelvSteamNetwork0::CompactResults() {
  CKelvSearchResults& r = *m_pResults;
  int32_t nKept = 0;
  for (int32_t i = 0; i < r.nCount; ++i) {
    CKelvSearchEntry& e = r.aEntry[i];
    const bool bState = (e.nState >= 1 && e.nState <= 4) || e.nState == 6;
    const int32_t nUnused = e.nPrivateSlots > e.nFilledPrivateSlots ? e.nPrivateSlots - e.nFilledPrivateSlots : 0;
    // Private slots nobody has taken are not free to an ordinary searcher. With 8 seats, 5 members
    // and 2 of 4 private slots filled, nUnused is 2 and one seat is left; a player with a join
    // target may use private slots and sees three.
    const int32_t nFree =
        m_joinTarget.nFlag != 0 ? e.nMaxMembers - e.nMembers : e.nMaxMembers - e.nMembers - nUnused;
    if (bState && nFree >= 1) {
      if (nKept != i) {
        // The source lies behind the target and is left as it was until the loop below resets the
        // tail, so entries can be moved forward one by one.
        r.aEntry[nKept].~CKelvSearchEntry();
        new (&r.aEntry[nKept]) CKelvSearchEntry(e);
      }
      ++nKept;
    }
  }
  for (int32_t i = nKept; i < CKelvSearchResults::kMaxResults; ++i) {
    r.aEntry[i].~CKelvSearchEntry();
    new (&r.aEntry[i]) CKelvSearchEntry();
  }
  r.nCount = nKept;
  // Keeps the selection inside the shortened list, as code that indexes with it expects.
  if (r.nSelected >= nKept) r.nSelected = 0;
}

// Keeps the list fresh after the search, one round per call. An entry still in state 1 never
// answered and fails. State 3 means the last retry is unanswered and adds a miss; at five misses
// the entry goes to state 6, which CompactResults still accepts. A reply sets the misses back to
// 0.
void CKelvSteamNetwork0::RetryProbes() {
  if (m_pResults == nullptr) return;
  for (int32_t i = 0; i < m_pResults->nCount; ++i) {
    CKelvSearchEntry& e = m_pResults->aEntry[i];
    if (e.nState == 1) {
      e.nState = 5;
      continue;
    }
    if (e.nState == 3) ++e.nMissed;
    if (e.nState == 5 || e.nState == 6) continue;
    if (e.nMissed < 5) {
      if (SendProbe(i, false)) e.nState = e.nState == 0 ? 1 : 3;
    } else {
      e.nState = 6;
    }
  }
}

void CKelvSteamNetwork0::OnProbe(const uint8_t* p, const SKelvMessageSender& s) {
  if (!m_room.m_bHost || !m_room.IsActive()) return;
  uint8_t* q = GetSendPayload();
  std::memset(q, 0, 154);
  // The sequence and the sender's time go back unchanged, and the next line returns the index and
  // round bit. The searcher measures the round trip on its own clock, so the two machines need no
  // common time.
  std::memcpy(q, p, 8);
  KelvPut32(q + 8, (KelvGet32(p + 8) & 0x3Fu) | (uint32_t(m_nClassSetting & 3) << 6));
  KelvPut64(q + 12, m_ownUser.GetUserId());
  std::memcpy(q + 20, m_ownUser.m_szName, 128);
  q[148] = uint8_t(m_room.m_nMaxMembers);
  q[149] = uint8_t(m_room.m_nFilledSlots);
  q[150] = uint8_t(m_room.m_nPrivateSlots);
  q[151] = uint8_t(m_room.m_nFilledPrivateSlots);
  uint16_t n = 0;
  if (m_callbacks.pfnWriteLobbyDescription != nullptr) {
    n = m_callbacks.pfnWriteLobbyDescription(this, q + 154, uint32_t(kMaxPayload - 154));
    // A description that reports more than the space left is sent as empty, so the fixed 154 bytes
    // still go out.
    if (n > kMaxPayload - 154) n = 0;
  }
  KelvPut16(q + 152, n);
  SendToUdpPeer(4, s.nPlatformId, false);
}

// DispatchMessage has already checked that the sender owns the entry this reply points to. What
// remains is to decide whether the reply belongs to a probe still of interest.
void CKelvSteamNetwork0::OnProbeReply(const uint8_t* p, int32_t n) {
  if (m_pResults == nullptr) return;
  const uint32_t nBits = KelvGet32(p + 8);
  const int32_t i = int32_t(nBits & 0x1F);
  if (i >= m_pResults->nCount) return;
  CKelvSearchEntry& e = m_pResults->aEntry[i];
  // In the first round several probes may be on their way, and an answer to any of them counts. A
  // retry has to match the last sequence sent, so an older answer cannot clear the misses.
  if ((nBits & 0x20) != 0) {
    if (e.nState != 1 && e.nState != 2) return;
  } else if (KelvGet32(p) != e.nLastProbe || (e.nState != 3 && e.nState != 1)) {
    return;
  }
  e.owner.SetUserId(KelvGet64(p + 12));
  std::memcpy(e.owner.m_szName, p + 20, 128);
  e.nMaxMembers = p[148];
  e.nMembers = p[149];
  e.nPrivateSlots = p[150];
  e.nFilledPrivateSlots = p[151];
  e.nHostClass = int32_t((nBits >> 6) & 3);
  const uint16_t nDesc = KelvGet16(p + 152);
  // The stated length is tested against the bytes received before the description is handed on; a
  // longer one is skipped while the fixed fields are still used.
  if (m_callbacks.pfnReadLobbyDescription != nullptr && 154 + int32_t(nDesc) <= n)
    m_callbacks.pfnReadLobbyDescription(this, &e, p + 154, nDesc);
  e.nMissed = 0;
  const double fSince = e.probeTimer.bActive ? double(uint32_t(KelvTickMs() - e.probeTimer.nStartMs)) * 0.001 : 0.0;
  // The echoed time is subtracted from the time now, both counted from the entry's own timer: sent
  // at 1.20 s and answered at 1.26 s gives 0.06 s.
  e.fRoundTrip = float(fSince) - KelvGetFloat(p + 4);
  ++e.nAnswers;
  if (e.nState == 1) e.nState = 2;
  else if (e.nState == 3) e.nState = 4;
}

// ---- lobby entry and the join request

bool CKelvSteamNetwork0::EnterLobby() {
  // Failures known at once are also written to m_nPlatformResult, so GetEnterLobbyResult reports
  // them even if the return value is not looked at.
  if (m_pResults == nullptr || m_pResults->nCount == 0) {
    m_nPlatformResult = 2;
    return false;
  }
  const SteamAPICall_t h = SteamMatchmaking()->JoinLobby(m_pResults->aEntry[m_pResults->nSelected].nLobbyId);
  if (h == k_uAPICallInvalid) {
    m_nPlatformResult = 2;
    return false;
  }
  m_nPlatformResult = 22;
  m_enterResult.Set(h, this, &CKelvSteamNetwork0::OnLobbyEnter);
  return true;
}

void CKelvSteamNetwork0::OnLobbyEnter(LobbyEnter_t* p, bool bIOFailure) {
  if (bIOFailure || p == nullptr) {
    m_nPlatformResult = 2;
    return;
  }
  m_room.m_lobbyId.nValue = p->m_ulSteamIDLobby;
  m_nPlatformResult = p->m_EChatRoomEnterResponse == k_EChatRoomEnterResponseSuccess ? 1 : 2;
}

// Returns 0 while waiting, 1 when entered and 2 on failure. The room state changes here and not in
// the callback, so it moves only when the caller polls.
int32_t CKelvSteamNetwork0::GetEnterLobbyResult() {
  if (m_nPlatformResult == 1) {
    m_room.m_nState = 2;
    return 1;
  }
  return m_nPlatformResult == 22 ? 0 : 2;
}

bool CKelvSteamNetwork0::SendJoinRequest() {
  if (m_pResults == nullptr || m_pResults->nCount == 0) {
    SetError(11);
    return false;
  }
  uint8_t* p = GetSendPayload();
  // The request has a list of 16 user ids at byte 208, the machine's id at 336, the sequence at
  // 344, then the mode, the requester's place in the list, the seats needed and the private wish.
  // Only the first list entry is filled, which matches the place 0 at byte 349; the others stay 0
  // and count as empty.
  std::memset(p, 0, 355);
  const uint32_t nFlags = (m_ownUser.m_bPrivateSlot ? 0x2u : 0u) | (m_ownUser.m_bLocal ? 0x4u : 0u) |
                          (uint32_t(m_nClassSetting & 3) << 3);
  KelvPut32(p + 9, nFlags);
  KelvPut64(p + 208, m_ownUser.GetUserId());
  KelvPut64(p + 336, m_ownNode.GetPlatformId());
  KelvPut32(p + 344, m_nJoinSequence);
  p[348] = 0;
  p[349] = 0;
  // A joiner that entered the lobby holds no slot yet: it still needs its own.
  p[350] = uint8_t(m_room.IsActive() && m_room.m_nFilledSlots > 1 ? m_room.m_nFilledSlots : 1);
  p[351] = m_joinTarget.nFlag != 0 ? 1 : 0;
  if (!SendToUdpPeer(5, m_pResults->aEntry[m_pResults->nSelected].nOwnerId, true)) {
    SetError(11);
    return false;
  }
  ++m_nJoinRequestCount;
  m_timers.Restart(9);
  return true;
}

void CKelvSteamNetwork0::BeginJoinRequest() {
  SetError(0);
  // A new number per attempt lets OnJoinReply ignore answers to earlier attempts and lets the host
  // tell a resend from a new request.
  ++m_nJoinSequence;
  m_nJoinFlags = 0;
  m_nJoinRequestCount = 0;
  if (m_joinTarget.nFlag != 0) m_ownUser.m_bPrivateSlot = 1;
  SendJoinRequest();
  m_timers.Restart(8);
}

// Returns 1 as soon as any answer came, including a refusal, so the caller has to look at the low
// four join flags to learn which. Until then the request is repeated every half second up to five
// times. Timer 9 restarts with each request sent, so the 17.5 seconds count from the last one.
int32_t CKelvSteamNetwork0::UpdateJoinRequest() {
  if ((m_nJoinFlags & 0xF) != 0) {
    m_timers.Release(9);
    m_timers.Release(8);
    return 1;
  }
  if (m_nJoinRequestCount < 5) {
    if (m_timers.TimedOut(8, 0.5) && SendJoinRequest()) m_timers.Restart(8);
    return 0;
  }
  if (m_timers.TimedOut(9, 17.5)) {
    m_timers.Release(9);
    m_timers.Release(8);
    SetError(12);
    return 2;
  }
  return 0;
}

// Result 1 says the user holds no slot, 2 that this machine hosts no active room, 3 that the room
// is full and 4 that the user is admitted. The sequence is echoed so the joiner can tell which
// attempt is answered.
void CKelvSteamNetwork0::ReplyJoin(uint64_t nTo, uint32_t nResult, uint32_t nSequence) {
  uint8_t* q = GetSendPayload();
  std::memset(q, 0, 24);
  KelvPut32(q, nResult);
  KelvPut32(q + 4, nSequence);
  KelvPut32(q + 8, m_room.m_anJoinReply[0]);
  KelvPut32(q + 12, m_room.m_anJoinReply[1]);
  KelvPut64(q + 16, m_room.m_lobbyId.nValue);
  SendToUdpPeer(6, nTo, false);
}

// Fills a slot and raises the room's counts, so a caller that reuses a counted slot has to correct
// them. The requester starts in status 1 and another listed user in status 2.
void CKelvSteamNetwork0::AdmitMember(int32_t nSlot, uint64_t nUserId, bool bRequester, const uint8_t* pRequest,
                                     uint32_t nSequence) {
  CKelvSteamRoomMember* m = m_room.Slot(nSlot);
  m->Reset();
  m->m_nStatus = bRequester ? 1 : 2;
  m->User().SetUserId(nUserId);
  m->User().m_bLocal = 0;
  m->m_nPhase = 1;
  m->GetNodeRecord()->SetUserId(nUserId);
  m->GetNodeRecord()->SetPlatformId(KelvGet64(pRequest + 336));
  // A private slot is used only if the request asks for one and one is left; otherwise the member
  // is seated as an ordinary one. m_nPrivateCopy remembers this so the count can be lowered when
  // the slot is given up.
  if ((pRequest[351] & 1) != 0 && m_room.m_nFilledPrivateSlots < m_room.m_nPrivateSlots) {
    m->User().m_bPrivateSlot = 1;
    m->m_nPrivateCopy = 1;
    ++m_room.m_nFilledPrivateSlots;
  }
  ++m_room.m_nFilledSlots;
  m->m_nTimerStartMs = KelvTickMs();
  m->m_bTimerActive = 1;
  m->m_nJoinSequence = nSequence;
}

// Mode 0 asks for a new seat and mode 1 renews one the user already holds. Requests are resent
// until answered, so a repeat must not take a second seat. Requests whose ids do not fit the
// sender get no reply, while a full room or a missing host is answered.
void CKelvSteamNetwork0::OnJoinRequest(const uint8_t* p, const SKelvMessageSender& s) {
  const uint32_t nSeq = KelvGet32(p + 344);
  if (!m_room.m_bHost || !m_room.IsActive()) {
    ReplyJoin(s.nPlatformId, 2, nSeq);
    return;
  }
  const uint8_t nIndex = p[349];
  // The index becomes a payload offset below. At 15 the id ends at byte 336, just where the
  // machine's id begins.
  if (nIndex >= 16) return;
  // The joiner names its own machine: the admitted slots' node record comes from this id.
  if (KelvGet64(p + 336) != s.nPlatformId) return;
  const uint64_t nRequester = KelvGet64(p + 208 + 8 * nIndex);
  // A machine asks only for its own user, and the list names no other user: a request never
  // binds another member's user to the sending machine.
  if (nRequester != s.nPlatformId) {
    Refuse("a join request for another user", s.nPlatformId);
    return;
  }
  for (int i = 0; i < 16; ++i) {
    const uint64_t id = KelvGet64(p + 208 + 8 * i);
    if (id != 0 && id != nRequester) {
      Refuse("a join request listing another user", s.nPlatformId);
      return;
    }
  }
  // A slot bound to another machine is never bound anew by a request.
  const int32_t nHeld = m_room.FindByUserId(nRequester);
  if (nHeld >= 0 && m_room.Slot(nHeld)->GetNodeRecord()->GetPlatformId() != s.nPlatformId) {
    Refuse("a join request for a slot of another machine", s.nPlatformId);
    return;
  }
  ISteamMatchmaking* mm = SteamMatchmaking();
  const int nMembers = mm->GetNumLobbyMembers(m_room.m_lobbyId.nValue);
  auto inLobby = [&](uint64_t id) {
    for (int i = 0; i < nMembers; ++i)
      if (mm->GetLobbyMemberByIndex(m_room.m_lobbyId.nValue, i) == id) return true;
    return false;
  };
  // The requester must already be in the lobby as this machine sees it. There is no reply, so a
  // joiner whose entry has not shown up here yet simply asks again.
  if (nRequester == 0 || !inLobby(nRequester)) return;
  for (int i = 0; i < 16; ++i) {
    const uint64_t id = KelvGet64(p + 208 + 8 * i);
    if (id != 0 && !inLobby(id)) return;
  }
  const uint8_t nMode = p[348];
  if (nMode > 1) return;
  const int32_t nExisting = m_room.FindByUserId(nRequester);
  if (nMode == 1) {
    if (nExisting < 0) {
      ReplyJoin(s.nPlatformId, 1, nSeq);
      return;
    }
    AdmitMember(nExisting, nRequester, true, p, nSeq);
    --m_room.m_nFilledSlots;  // the slot was counted already
    ReplyJoin(s.nPlatformId, 4, nSeq);
    return;
  }
  if (nExisting >= 0) {
    CKelvSteamRoomMember* m = m_room.Slot(nExisting);
    // A lower sequence is a late copy of an earlier attempt and must not disturb the newer seat.
    // The same sequence is a resend whose answer may have been lost, so the answer is repeated
    // without touching the slot.
    if (nSeq < m->m_nJoinSequence) return;
    if (nSeq == m->m_nJoinSequence && m->m_nStatus != 2) {
      ReplyJoin(s.nPlatformId, 4, nSeq);
      return;
    }
    // Read before RemoveMember, which may clear the slot.
    const bool bPrivate = m->m_nPrivateCopy != 0;
    RemoveMember(nExisting);
    if (m->m_nStatus != 0) return;  // its leaving entry is still busy: the joiner asks again
    --m_room.m_nFilledSlots;
    if (bPrivate) --m_room.m_nFilledPrivateSlots;
  }
  const int32_t nNeeded = p[350] > 0 ? p[350] : 1;
  const bool bPrivateAsk = (p[351] & 1) != 0;
  // The host's own slot counts as a filled private slot even in a room without private slots.
  const int32_t nUnusedPrivate =
      m_room.m_nPrivateSlots > m_room.m_nFilledPrivateSlots ? m_room.m_nPrivateSlots - m_room.m_nFilledPrivateSlots : 0;
  // With 16 seats, 10 filled and 1 of 4 private slots used, 3 private slots are held back: an
  // ordinary request sees 3 free seats and a private one sees 6.
  const int32_t nFree = bPrivateAsk ? m_room.m_nMaxMembers - m_room.m_nFilledSlots
                                    : m_room.m_nMaxMembers - m_room.m_nFilledSlots - nUnusedPrivate;
  if (nNeeded > nFree) {
    ReplyJoin(s.nPlatformId, 3, nSeq);
    return;
  }
  for (int i = 0; i < 16; ++i) {
    const uint64_t id = KelvGet64(p + 208 + 8 * i);
    // Also skips an id that occurs twice in the list, because its first copy has a slot by then.
    if (id == 0 || m_room.FindByUserId(id) >= 0) continue;
    const int32_t nSlot = m_room.FindFreeMember();
    if (nSlot < 0) continue;
    AdmitMember(nSlot, id, id == nRequester, p, nSeq);
  }
  ReplyJoin(s.nPlatformId, 4, nSeq);
}

// The first answer to the current attempt decides; later ones are ignored until BeginJoinRequest
// clears the flags. Flag 1 is admission and 2, 4 and 8 are refusals, any of which ends
// UpdateJoinRequest.
void CKelvSteamNetwork0::OnJoinReply(const uint8_t* p) {
  if ((m_nJoinFlags & 0xF) != 0 || KelvGet32(p + 4) != m_nJoinSequence) return;
  switch (KelvGet32(p)) {
    case 1: m_nJoinFlags |= 0x4; SetError(64); break;
    case 2: m_nJoinFlags |= 0x2; SetError(14); break;
    case 3: m_nJoinFlags |= 0x8; SetError(13); break;
    case 4:
      if (m_pResults != nullptr && m_pResults->nCount > 0) {
        // The two reply words are kept and go out again in this machine's own ReplyJoin.
        m_nJoinFlags |= 0x1;
        m_room.m_anJoinReply[0] = KelvGet32(p + 8);
        m_room.m_anJoinReply[1] = KelvGet32(p + 12);
      } else {
        m_nJoinFlags |= 0x4;
        SetError(64);
      }
      break;
    default: break;
  }
}

// ---- received messages

bool CKelvSteamNetwork0::FromHost(const SKelvMessageSender& s) const {
  // The client mode is connected to the host, so its records count as the host's without an id
  // check. Over any other source the platform id has to match the host's slot, and an unset id of
  // 0 matches nothing. On the host itself the answer is false.
  if (m_room.m_bHost) return false;
  if (s.eSource == EKelvMessageSource::ClientMode) return true;
  const CKelvSteamRoomMember* h = m_room.Slot(m_room.m_nHostIndex);
  return h != nullptr && h->m_nStatus != 0 && s.nPlatformId != 0 && h->GetNodeRecord()->GetPlatformId() == s.nPlatformId;
}

// Decides whether a sender may speak for a user. The host may speak for anyone. Other senders have
// to be the machine bound to that user's slot, compared by node id on the server mode and by
// platform id elsewhere.
bool CKelvSteamNetwork0::SenderOwnsUser(const SKelvMessageSender& s, uint64_t nUserId) const {
  if (FromHost(s)) return true;
  const int32_t i = m_room.FindByUserId(nUserId);
  if (i < 0) return false;
  const CKelvSteamRoomMember* m = m_room.Slot(i);
  if (s.eSource == EKelvMessageSource::ServerMode) return m->GetNodeRecord()->GetNodeId() == s.nNodeId;
  return s.nPlatformId != 0 && m->GetNodeRecord()->GetPlatformId() == s.nPlatformId;
}

// Passes one player's block to the other joined members, leaving out the host itself and the node
// it came from. The block must have 420 readable bytes.
void CKelvSteamNetwork0::RelayGameData(const uint8_t* pBlock, uint16_t nSenderNode) {
  std::memcpy(GetSendPayload(), pBlock, 420);
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    const CKelvSteamRoomMember* m = m_room.Slot(i);
    if (i == m_room.m_nOwnIndex || m->m_nStatus != 16 || m->GetNodeRecord()->GetNodeId() == nSenderNode) continue;
    SendToMember(1, i);
  }
}

// The tests run from cheap and general to specific: record length, known kind, channel, active
// room, direction, then the user named. The first two bytes hold the record's size less 2, so a
// 100-byte record states 98. New kinds have to be entered in the kind lists above as well as in
// the switch.
void CKelvSteamNetwork0::DispatchMessage(const uint8_t* pBytes, size_t nBytes, const SKelvMessageSender& s) {
  uint8_t k = 0;
  const uint8_t* p = nullptr;
  int32_t n = 0;
  // A record is taken whole: neither cut nor grown past its body length.
  if (!CKelvNetMessage::Check(pBytes, nBytes, &k, &p, &n) || size_t(KelvGet16(pBytes)) + 2 != nBytes)
    return RefuseMessage(s, "a record that does not match its length");
  if (!CKelvNetMessage::IsHandled(k)) return RefuseMessage(s, "an unknown kind");
  const bool bUdp = s.eSource == EKelvMessageSource::Udp;
  // The datagram channel carries probes and joins only.
  if (bUdp != (k >= 3 && k <= 6)) return RefuseMessage(s, "a kind off its channel");
  switch (k) {
    case 3: OnProbe(p, s); return;
    case 4:
      if (m_pResults != nullptr && m_pResults->nCount > 0) {
        const int32_t i = int32_t(KelvGet32(p + 8) & 0x1F);
        // The index comes from the reply, so the entry it points to must belong to the sender;
        // otherwise one host could fill in the entry of another.
        if (i < m_pResults->nCount && m_pResults->aEntry[i].nOwnerId == s.nPlatformId) OnProbeReply(p, n);
      }
      return;
    case 5: OnJoinRequest(p, s); return;
    case 6:
      if (m_pResults != nullptr && m_pResults->nCount > 0 &&
          m_pResults->aEntry[m_pResults->nSelected].nOwnerId == s.nPlatformId)
        OnJoinReply(p);
      return;
    default: break;
  }
  // Dropped without a report, since messages may still arrive while the room is being opened or
  // closed.
  if (!m_room.IsActive()) return;
  const bool bHost = m_room.m_bHost != 0;
  if (ToHost(k) && !bHost) return RefuseMessage(s, "a kind for the host");
  if (FromHostKind(k) && !FromHost(s)) return RefuseMessage(s, "a host's kind from another machine");
  // A connection the server mode took in this poll is bound before its first records are read.
  if (bHost && s.eSource == EKelvMessageSource::ServerMode && m_room.FindByNodeId(s.nNodeId) < 0) ApplyNewUsers();
  uint64_t nNamed = 0;
  int32_t nSlot = -1;
  if (NamesUser(k)) {
    // Kind 7 has other fields in front of its user id, hence the different offset.
    nNamed = KelvGet64(p + (k == 7 ? 21 : 0));
    if (!SenderOwnsUser(s, nNamed)) return RefuseMessage(s, "another machine's user");
    nSlot = m_room.FindByUserId(nNamed);
    if (nSlot < 0) return RefuseMessage(s, "a user outside the room");
  }
  CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex);
  // Set for the kinds in NamesUser, which return above when no slot is found, and null for the
  // rest.
  CKelvSteamRoomMember* m = nSlot >= 0 ? m_room.Slot(nSlot) : nullptr;
  switch (k) {
    case 1:
      // The host takes game data only from a connection bound to a slot and passes it on to the
      // others. A client takes it only from the host, so players' blocks reach each other through
      // the host.
      if (bHost) {
        if (s.eSource != EKelvMessageSource::ServerMode || m_room.FindByNodeId(s.nNodeId) < 0) return;
        m_gameData.Push(p);
        RelayGameData(p, s.nNodeId);
      } else if (FromHost(s)) {
        m_gameData.Push(p);
      }
      break;
    case 7:
      m->m_nLobbyPlatformId = KelvGet64(p + 13);
      // The name comes from the platform by id; the message's own text is not used for it.
      m->User().SetName(SteamFriends()->GetFriendPersonaName(m->m_nLobbyPlatformId));
      m->m_nClass = int32_t((KelvGet32(p + 9) >> 3) & 3);
      m->m_bUserInfoReceived = 1;
      break;
    // Kinds 8, 10, 11 and 13 set the join progress bits 0x10, 0x20, 0x40 and 0x80, above the low
    // four bits that belong to the join reply.
    case 8: m_nJoinFlags |= 0x10; break;
    case 9:
      // Tables go only to a joined member; an earlier request is remembered in the slot.
      if (m->m_nStatus != 16) m->m_bTablesRequested = 1;
      else SendTablesTo(nSlot);
      break;
    case 10:
      if (!ApplyMemberTable(p, n, m_room.FindByUserId(m_ownUser.GetUserId()) < 0)) return;
      m_nJoinFlags |= 0x20;
      m_nMemberTableStage = 2;
      break;
    case 11:
      for (int32_t r = 0; r < 16; ++r) {
        // Two lists of 16 ids lie side by side: machine ids from byte 0 and lobby ids from byte
        // 128, with row r of one belonging to row r of the other.
        const uint64_t nLobbyId = KelvGet64(p + 128 + 8 * r);
        const int32_t i = m_room.FindByUserId(nLobbyId);
        if (i < 0) continue;
        m_room.Slot(i)->m_nLobbyPlatformId = nLobbyId;
        m_room.Slot(i)->GetNodeRecord()->SetPlatformId(KelvGet64(p + 8 * r));
      }
      m_nJoinFlags |= 0x40;
      m_nMemberTableStage = 3;
      break;
    case 12: {
      m->m_nStatus = m->m_nStatus == 11 ? 13 : 14;
      // The joiner waits for the room data before it counts itself joined.
      uint8_t* q = GetSendPayload();
      uint16_t nRoom = 0;
      if (m_callbacks.pfnWriteRoom != nullptr) {
        nRoom = m_callbacks.pfnWriteRoom(this, q + 2, uint32_t(kMaxPayload - 2));
        // Data that does not fit is replaced by length 0, and the message is still sent so that
        // the joiner's wait ends.
        if (nRoom > kMaxPayload - 2) nRoom = 0;
      }
      KelvPut16(q, nRoom);
      if (SendToMember(13, nSlot)) m->m_bRoomDataSent = 1;
      break;
    }
    case 13:
      if (m_callbacks.pfnReadRoom != nullptr) m_callbacks.pfnReadRoom(this, p + 2, KelvGet16(p));
      m_nJoinFlags |= 0x80;
      break;
    case 14:
      m->m_nPhase = 2;
      GetSendPayload()[0] = 0;
      SendToMember(15, nSlot);
      break;
    case 15:
      if (pOwn != nullptr) pOwn->m_nPhase = 2;
      m_nLeaveNoticeStep = 3;
      m_timers.Release(15);
      break;
    case 16:
      if (m_callbacks.pfnReadRoom != nullptr) m_callbacks.pfnReadRoom(this, p + 2, KelvGet16(p));
      m_bRoomDataUpdated = 1;
      break;
    case 17: {
      const uint16_t nBlock = KelvGet16(p + 8);
      // Without a handler the change counts as accepted. The member's parameters are sent back in
      // either case, so the client gets the host's view even after a refusal.
      const bool bOk = m_callbacks.pfnApplyGameParam == nullptr ||
                       m_callbacks.pfnApplyGameParam(this, nSlot, p + 10, nBlock);
      uint8_t* q = GetSendPayload();
      q[0] = bOk ? 1 : 0;
      uint16_t nOut = 0;
      if (m_callbacks.pfnWriteGameParam != nullptr) {
        nOut = m_callbacks.pfnWriteGameParam(this, &m->m_gameParam, q + 3, uint32_t(kMaxPayload - 3));
        if (nOut > kMaxPayload - 3) nOut = 0;
      }
      KelvPut16(q + 1, nOut);
      SendToMember(18, nSlot);
      break;
    }
    case 18:
      // Only a request still waiting, step 2, takes the answer; one that comes after the wait
      // ended is ignored. Kind 20 follows the same rule.
      if (m_nGameParamStep != 2) break;
      if (p[0] != 0) {
        if (m_callbacks.pfnApplyGameParam != nullptr)
          m_callbacks.pfnApplyGameParam(this, m_room.m_nOwnIndex, p + 3, KelvGet16(p + 1));
        SetError(0);
        m_nGameParamStep = 3;
      } else {
        m_nGameParamStep = 4;
      }
      m_timers.Release(17);
      break;
    case 20:
      if (m_nAttributeStep != 2) break;
      if (p[0] != 0) {
        m_nAttributeStep = 3;
        if (pOwn != nullptr) pOwn->m_nAttribute = int32_t(KelvGet32(p + 1));
      } else {
        m_nAttributeStep = 4;
      }
      SetError(0);
      m_timers.Release(18);
      break;
    case 21: OnKeepAlive(p, nSlot); break;
    case 22: OnKeepAliveReply(p, n); break;
    case 25:
    case 26: {
      // The payload is 16 ready bytes followed by a member table. The table is merged first so
      // that the ready bytes are applied to the members as they are now.
      if (n < 16 || !MergeMemberTable(p + 16, n - 16)) return;
      for (int32_t i = 0; i < kRoomSlots; ++i)
        if (m_room.Slot(i)->m_nStatus == 16) m_room.Slot(i)->m_nReady = p[i] != 0 ? 1 : 0;
      if (k == 26) {
        m_nReadyTableStage = 3;
      } else {
        const CKelvSteamRoomMember* h = m_room.Slot(m_room.m_nHostIndex);
        m_nReadyTableStage = h != nullptr && h->m_nReady != 0 ? 2 : 1;
      }
      break;
    }
    case 19: {
      const int32_t nValue = int32_t(KelvGet32(p + 8));
      m->m_nAttribute = nValue;
      uint8_t* q = GetSendPayload();
      q[0] = 1;
      KelvPut32(q + 1, uint32_t(nValue));
      SendToMember(20, nSlot);
      break;
    }
    case 23: {
      // This kind names no user, so the slot comes from the connection it arrived on. A member can
      // therefore change only its own ready state.
      const int32_t i = s.eSource == EKelvMessageSource::ServerMode ? m_room.FindByNodeId(s.nNodeId)
                                                                    : m_room.FindByPlatformId(s.nPlatformId);
      if (i < 0) return RefuseMessage(s, "a machine outside the room");
      if (i == m_room.m_nOwnIndex) return;
      m_room.Slot(i)->m_nReady = p[0] != 0 ? 1 : 0;
      m_events.PostIndex(3, i);
      uint8_t* q = GetSendPayload();
      q[0] = p[0] != 0 ? 1 : 0;
      q[1] = 1;
      SendToMember(24, i);
      break;
    }
    case 24:
      m_nReadyChangeStep = p[1] != 0 ? 3 : 4;
      // The client takes over the value confirmed by the host. SendReadyChange leaves the own flag
      // alone until this arrives.
      if (pOwn != nullptr) pOwn->m_nReady = p[0];
      m_timers.Release(19);
      SetError(0);
      break;
    case 27:
      m->m_nPhase = 3;
      // The tables go out before kind 28, which ends the client's wait by setting m_bDone.
      SendTablesTo(nSlot);
      GetSendPayload()[0] = 0;
      SendToMember(28, nSlot);
      break;
    case 28: m_room.m_bDone = 1; break;
    case 30: {
      uint8_t* q = GetSendPayload();
      // Echoes the sender's time and sample index unchanged, so that kind 31 can work out the
      // round trip on the sender's clock.
      std::memcpy(q, p + 8, 5);
      if (SendToMember(31, nSlot)) m->m_nStartFlags |= 0x20u;
      break;
    }
    case 31: {
      const uint8_t nIndex = p[4];
      // There are three samples, 0 to 2, and the index comes from the message, so it is tested
      // before the write.
      if (nIndex > 2 || pOwn == nullptr) break;
      float f = 0.0f;
      // Time is measured only once the start flag 0x4 is set, which kind 29 does from its second
      // byte; before that the sample is 0. A probe stamped 2.00 s and answered at 2.08 s gives
      // 0.08 s.
      if ((pOwn->m_nStartFlags & 0x4u) != 0) {
        const double fNow = m_timers.Find(25) != nullptr ? m_timers.Elapsed(25) : 0.0;
        f = float(fNow) - KelvGetFloat(p);
      }
      m_afTimingSample[nIndex] = f;
      break;
    }
    case 32:
      GetSendPayload()[0] = 0;
      if (SendToMember(33, nSlot)) m->m_nStartFlags |= 0x80u;
      break;
    case 29:
      if (pOwn != nullptr) pOwn->m_nStartFlags |= 0x200u | (p[0] ? 0x2u : 0u) | (p[1] ? 0x4u : 0u);
      break;
    case 33:
      // The wait for the start command counts from the host's acknowledgement.
      m_timers.Restart(25);
      break;
    case 34:
      if (pOwn != nullptr) pOwn->m_nStartFlags |= 0x4000u;
      m_timers.Restart(25);
      break;
    case 35:
      // Acknowledged before the member is removed, because SendToMember needs the node record in
      // that slot.
      GetSendPayload()[0] = 0;
      SendToMember(36, nSlot);
      RemoveMember(nSlot);
      break;
    case 36:
      // WaitLeaveRoomAck polls for this status.
      if (pOwn != nullptr) pOwn->m_nStatus = 20;
      break;
    case 37:
      m_room.m_nState = 3;
      m_events.Post(4);
      break;
    case 38: m_events.Post(8); break;
    case 39:
      if (m_callbacks.pfnUserData != nullptr) m_callbacks.pfnUserData(this, p + 10, KelvGet16(p + 8), nSlot);
      break;
    default: break;  // the member procedure's kinds are handled where it is built
  }
}

// ---- sends of the base operations

bool CKelvSteamNetwork0::SendLeaveNotice() {
  // The host answers with kind 15, which stops the timer. The timer starts only after a successful
  // send, so a failed one leaves no wait behind.
  KelvPut64(GetSendPayload(), m_ownUser.GetUserId());
  if (!SendToHost(14)) {
    SetError(23);
    return false;
  }
  m_timers.Restart(15);
  return true;
}

bool CKelvSteamNetwork0::SendRoomData() {
  // Goes to every joined member except the host itself. A room block too large for the payload is
  // sent as length 0, and with nobody joined the call still succeeds.
  if (!m_room.m_bHost) return false;
  uint8_t* q = GetSendPayload();
  uint16_t n = 0;
  if (m_callbacks.pfnWriteRoom != nullptr) {
    n = m_callbacks.pfnWriteRoom(this, q + 2, uint32_t(kMaxPayload - 2));
    if (n > kMaxPayload - 2) n = 0;
  }
  KelvPut16(q, n);
  return SendKindToJoined(16, nullptr);
}

// Only sends the notice; the slot stays filled and the counts are unchanged until the member is
// removed by other means. The host cannot kick itself.
bool CKelvSteamNetwork0::KickMember(int32_t n) {
  const CKelvSteamRoomMember* m = m_room.Slot(n);
  if (!m_room.m_bHost || !m_room.IsActive() || m == nullptr || n == m_room.m_nOwnIndex || m->m_nStatus != 16)
    return false;
  GetSendPayload()[0] = 0;
  return SendToMember(38, n);
}

bool CKelvSteamNetwork0::SendReadyChange() {
  const CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex);
  // Asks for the opposite of the current ready state, so a second call before the answer repeats
  // the same request and does not toggle back.
  GetSendPayload()[0] = pOwn != nullptr && pOwn->m_nReady == 0 ? 1 : 0;
  if (!SendToHost(23)) {
    SetError(29);
    return false;
  }
  m_timers.Restart(19);
  return true;
}


bool CKelvSteamNetwork0::SendLoadedNotice() {
  KelvPut64(GetSendPayload(), m_ownUser.GetUserId());
  if (!SendToHost(27)) {
    SetError(31);
    return false;
  }
  return true;
}

bool CKelvSteamNetwork0::SendLeaveRoom() {
  KelvPut64(GetSendPayload(), m_ownUser.GetUserId());
  // Status and timer are set before the send, so even after a failed send WaitLeaveRoomAck comes
  // to an end by its timeout.
  if (CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex)) pOwn->m_nStatus = 17;
  m_timers.Restart(26);
  if (!SendToHost(35)) {
    SetError(41);
    return false;
  }
  return true;
}

// Returns 0 while waiting, 1 once kind 36 has set status 20 and 2 after 3 seconds without it.
int32_t CKelvSteamNetwork0::WaitLeaveRoomAck() {
  m_timers.Acquire(26);
  const CKelvSteamRoomMember* pOwn = m_room.Slot(m_room.m_nOwnIndex);
  if (pOwn != nullptr && pOwn->m_nStatus == 20) {
    m_timers.Release(26);
    return 1;
  }
  return m_timers.TimedOut(26, 3.0) ? 2 : 0;
}

bool CKelvSteamNetwork0::SendRoomClosed() {
  if (!m_room.m_bHost) return false;
  GetSendPayload()[0] = 0;
  return SendKindToJoined(37, nullptr);
}

bool CKelvSteamNetwork0::SendUserDataToHost(const void* pData, uint32_t n) {
  // Ten payload bytes are taken by the user id and the length, which limits the data to
  // kMaxPayload - 10.
  if (m_room.m_bHost || pData == nullptr || n > uint32_t(kMaxPayload - 10)) return false;
  uint8_t* q = GetSendPayload();
  KelvPut64(q, m_ownUser.GetUserId());
  KelvPut16(q + 8, uint16_t(n));
  std::memcpy(q + 10, pData, n);
  return SendToHost(39);
}

bool CKelvSteamNetwork0::SendUserDataToMember(const void* pData, uint32_t n, int32_t nMember) {
  const CKelvSteamRoomMember* m = m_room.Slot(nMember);
  if (!m_room.m_bHost || m == nullptr || m->m_nStatus != 16 || pData == nullptr || n > uint32_t(kMaxPayload - 10))
    return false;
  uint8_t* q = GetSendPayload();
  // The host names its own user, so the receiver attributes the data to the host's slot.
  KelvPut64(q, m_ownUser.GetUserId());
  KelvPut16(q + 8, uint16_t(n));
  std::memcpy(q + 10, pData, n);
  return SendToMember(39, nMember);
}

// A client ignores nMember and sends to the host, which relays the block to the others. pBlock
// must have 420 readable bytes.
bool CKelvSteamNetwork0::SendGameData(int32_t nMember, const uint8_t* pBlock) {
  if (pBlock == nullptr) return false;
  std::memcpy(GetSendPayload(), pBlock, 420);
  return m_room.m_bHost ? SendToMember(1, nMember) : SendToHost(1);
}

bool CKelvSteamNetwork0::SendGameDataToHost(const uint8_t* pBlock) {
  if (m_room.m_bHost || pBlock == nullptr) return false;
  std::memcpy(GetSendPayload(), pBlock, 420);
  return SendToHost(1);
}

// ---- room settings and closing

bool CKelvSteamNetwork0::StartRoomSettings(const CKelvRoomSettings* p) {
  // The settings object is created once and reused until the destructor frees it. A null argument
  // builds the settings from the room as it is now, so the update leaves the seat numbers
  // unchanged.
  if (m_pSettings == nullptr) {
    void* q = KelvAlloc(sizeof(CKelvRoomSettings));
    if (q == nullptr) return false;
    m_pSettings = new (q) CKelvRoomSettings();
  }
  if (p != nullptr) {
    *m_pSettings = *p;
  } else {
    CKelvRoomSettings s;
    s.nRoomOption = m_room.m_nRoomOption;
    if (m_nRoomOptionByte != 0) {
      s.a = s.b = s.c = 1;
      s.e = 1;
    } else {
      s.c = m_room.m_nRoomOption != 1 ? 1 : 0;
    }
    // Settings keep public and private slots apart while the room keeps the total: 8 seats with 2
    // private ones become 6 and 2, and UpdateRoomSettings adds them up again.
    s.nPublicSlots = m_room.m_nMaxMembers - m_room.m_nPrivateSlots;
    s.nPrivateSlots = m_room.m_nPrivateSlots;
    *m_pSettings = s;
  }
  SetError(0);
  m_timers.Restart(4);
  m_nSettingsStep = 0;
  return true;
}

void CKelvSteamNetwork0::UpdateRoomSettings() {
  switch (m_nSettingsStep) {
    case 0:
      // Waits for any platform call still in flight, since m_nPlatformResult is shared and is
      // overwritten in step 2.
      if (m_nPlatformResult != 22) m_nSettingsStep = 1;
      else if (m_timers.TimedOut(4, 15.0)) {
        SetError(54);
        CallCancelHook();
        m_nSettingsStep = 3;
      }
      break;
    case 1: {
      if (m_pSettings == nullptr) {
        m_nSettingsStep = 5;
        break;
      }
      const CKelvRoomSettings& s = *m_pSettings;
      // One bit per switch: a and c alone give 0x210. The word is rebuilt as a whole, so bits set
      // elsewhere are lost.
      m_room.m_nRoomFlags = (s.a ? 0x10u : 0u) | (s.b ? 0x100u : 0u) | (s.c ? 0x200u : 0u) | (s.e ? 0x400u : 0u) |
                            (s.d ? 0x800u : 0u);
      m_room.m_nRoomOption = s.nRoomOption;
      if (m_room.m_pfnCreateCallback != nullptr) m_room.m_pfnCreateCallback(m_room.m_nCallbackValue);
      m_room.m_nMaxMembers = s.nPublicSlots + s.nPrivateSlots;
      m_room.m_nPrivateSlots = s.nPrivateSlots;
      m_room.m_bDone = 0;
      m_nPlatformPhase = 1;
      m_nSettingsStep = 2;
      break;
    }
    case 2:
      m_room.m_nResult = 1;
      m_room.m_bDone = 1;
      m_nPlatformResult = 1;
      m_timers.Release(4);
      SetError(0);
      m_nSettingsStep = 4;
      break;
    case 3:
      if (PollCancelHook()) m_nSettingsStep = 5;
      break;
    default: break;
  }
  // Steps 4 and 5 are the successful and the failed end. Both clear the platform phase and the
  // timer, and doing so again on later calls changes nothing.
  if (m_nSettingsStep >= 4) {
    m_nPlatformPhase = 0;
    m_timers.Release(4);
  }
}

int32_t CKelvSteamNetwork0::GetRoomSettingsResult() {
  return m_nSettingsStep == 4 ? 1 : m_nSettingsStep == 5 ? 2 : 0;
}

void CKelvSteamNetwork0::UpdateCloseRoom() {
  switch (m_nCloseStep) {
    case 0: m_nCloseStep = 1; break;
    case 1:
      // Leaving a lobby brings no result to wait for, so the next step reports completion without
      // asking the platform.
      if (m_room.m_lobbyId.nValue != 0) SteamMatchmaking()->LeaveLobby(m_room.m_lobbyId.nValue);
      m_timers.Acquire(3);
      m_room.m_bDone = 0;
      m_nCloseStep = 2;
      break;
    case 2:
      m_room.m_nResult = 0;
      m_room.m_bDone = 1;
      m_timers.Release(3);
      m_nCloseStep = 3;
      break;
    default: break;
  }
}

bool CKelvSteamNetwork0::ShowInviteDialog(const int32_t* p) {
  if (p == nullptr || p[1] != 0) return false;
  if (p[0] == 0) SteamFriends()->ActivateGameOverlay("LobbyInvite");
  return true;
}

bool CKelvSteamNetwork0::ShowUserProfile(const CKelvUserParam* p) {
  if (p == nullptr) return false;
  SteamFriends()->ActivateGameOverlayToUser("steamid", p->GetUserId());
  return true;
}

// ---- platform notifications

void CKelvSteamNetwork0::OnLobbyChatUpdate(LobbyChatUpdate_t* p) {
  if (p == nullptr || p->m_ulSteamIDLobby != m_room.m_lobbyId.nValue) return;
  // The mask covers members who were disconnected, kicked or banned. A member who entered or
  // simply left the lobby does not change status here.
  if ((p->m_rgfChatMemberStateChange & 0x1Cu) == 0) return;
  for (int32_t i = 0; i < kRoomSlots; ++i) {
    CKelvSteamRoomMember* m = m_room.Slot(i);
    if (m->m_nStatus != 0 && m->m_nLobbyPlatformId == p->m_ulSteamIDUserChanged) m->m_nStatus = 18;
  }
}

void CKelvSteamNetwork0::OnP2PSessionRequest(P2PSessionRequest_t* p) {
  if (p == nullptr) return;
  // Only a member of this machine's lobby gets a session.
  const uint64_t nLobby = m_room.m_lobbyId.nValue;
  ISteamMatchmaking* mm = SteamMatchmaking();
  // Without a lobby the count is 0, so the loop is skipped and the request is refused.
  const int nMembers = nLobby != 0 ? mm->GetNumLobbyMembers(nLobby) : 0;
  for (int i = 0; i < nMembers; ++i) {
    if (mm->GetLobbyMemberByIndex(nLobby, i) == p->m_steamIDRemote) {
      SteamNetworking()->AcceptP2PSessionWithUser(p->m_steamIDRemote);
      return;
    }
  }
  // A searcher's probe asks for a session too: counted, not reported as a refused packet.
  Refuse("a session request", p->m_steamIDRemote, false);
}

// Finds out whom to report from the way the message came: by node id on the server mode, as the
// host on the client mode, by platform id otherwise. A sender with no slot is reported as member
// -1.
void CKelvSteamNetwork0::RefuseMessage(const SKelvMessageSender& s, const char* pszWhy) {
  int32_t nMember = -1;
  uint64_t nFrom = s.nPlatformId;
  if (s.eSource == EKelvMessageSource::ServerMode) {
    nMember = m_room.FindByNodeId(s.nNodeId);
    if (nMember >= 0) nFrom = m_room.Slot(nMember)->GetNodeRecord()->GetPlatformId();
  } else if (s.eSource == EKelvMessageSource::ClientMode) {
    nMember = m_room.m_nHostIndex;
    if (const CKelvSteamRoomMember* h = m_room.Slot(nMember)) nFrom = h->GetNodeRecord()->GetPlatformId();
  } else if (nFrom != 0) {
    nMember = m_room.FindByPlatformId(nFrom);
  }
  KelvNetRefuse(nFrom, nMember, pszWhy);
}

// Every refusal is counted and logged, but with bPacket false it is not passed on to
// KelvNetRefuse.
void CKelvSteamNetwork0::Refuse(const char* pszWhat, uint64_t nFrom, bool bPacket) {
  ++m_nRefused;
  if (bPacket) KelvNetRefuse(nFrom, m_room.FindByPlatformId(nFrom), pszWhat);
  KELV_LOG(0x10, " refused %s from %016llx (%u refused)\n", pszWhat, static_cast<unsigned long long>(nFrom),
           m_nRefused);
}

void CKelvSteamNetwork0::OnP2PSessionConnectFail(P2PSessionConnectFail_t*) {}

// ---- teardown

void CKelvSteamNetwork0::StopNetworkModes() {
  // Only begins the shutdown; the mode objects stay alive until CloseNetworkModes or
  // AbandonNetworkModes deletes them.
  m_bSessionRunning = 0;
  if (m_pServerMode != nullptr) m_pServerMode->StopServer();
  if (m_pClientMode != nullptr) m_pClientMode->Disconnect();
}

// Poll until it returns true. Only the sides marked in m_nModeFlags are waited for, and nothing is
// deleted while one of them is still closing. With no flags set it finishes on the first call.
bool CKelvSteamNetwork0::CloseNetworkModes() {
  bool bAll = true;
  if ((m_nModeFlags & 0x1) != 0 && m_pServerMode != nullptr) {
    if (m_pServerMode->IsConnectionClosed()) m_pServerMode->Finalize();
    else bAll = false;
  }
  if ((m_nModeFlags & 0x2) != 0 && m_pClientMode != nullptr) {
    if (m_pClientMode->IsConnectionClosed()) m_pClientMode->Finalize();
    else bAll = false;
  }
  if (!bAll) return false;
  delete m_pServerMode;
  delete m_pClientMode;
  m_pServerMode = nullptr;
  m_pClientMode = nullptr;
  m_nModeFlags = 0;
  m_bModeConnected = 0;
  return true;
}

// The way out without waiting: both modes are finalized whether or not their connections have
// closed. The pointers and flags end as they do after CloseNetworkModes, so a new mode can be
// created.
void CKelvSteamNetwork0::AbandonNetworkModes() {
  if (m_pServerMode != nullptr) m_pServerMode->Finalize();
  if (m_pClientMode != nullptr) m_pClientMode->Finalize();
  delete m_pServerMode;
  delete m_pClientMode;
  m_pServerMode = nullptr;
  m_pClientMode = nullptr;
  m_nModeFlags = 0;
  m_bModeConnected = 0;
}

}  // namespace KELV
