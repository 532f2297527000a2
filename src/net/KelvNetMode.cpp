/*
 * Carries a session's traffic to and from the transport, with one mode for the client and one for
 * the host. PreProc drains the received packets into session records, voice records or the held
 * queue, and PostProc turns node orders into player entries, packet interfaces and lists of users
 * who joined or left. Initialize has to create the client or server object first; until then both
 * steps return at once. Records and user lists pile up across frames until their Clear calls empty
 * them, and what no longer fits is dropped.
 */
#include "net/KelvNetMode.h"

#include <cstring>
#include <new>

#include "net/KelvNetContext.h"
#include "net/KelvNetPacket.h"
#include "net/KelvNetTCPSpool.h"
#include "net/KelvNetUtil.h"

namespace KELV {

namespace {

uint16_t IdentityPort(uint16_t n) { return n; }

// Both mode constructors run this. The port hooks are global, but the flag word is in the current
// user's context, so a mode should be constructed with its own user current. Flags set earlier for
// that user are overwritten.
void SetUpLibrary() {
  g_pfnKelvPortToLink = IdentityPort;
  g_pfnKelvPortToHost = IdentityPort;
  KelvDebugFlagWord() = 0xFFFF;
}

// Larger than a session record (1515) and a voice record (1040), so a read can return more than a
// record holds; AddSession and AddVoice check the length themselves.
constexpr int32_t kRecvBufferSize = 2000;

// The held data types each mode's pre-process does nothing else with (the records' kinds are
// taken from the held queue later): a run of them is held in one step.
bool IsQuietHeldOnHost(uint8_t t) { return t <= 7 && t != 3; }
// Types 1 and 5 are left out because PreProc has to meet them one at a time to take them off the
// held queue again.
bool IsQuietHeldOnClient(uint8_t t) { return t != 1 && t != 5; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records and interfaces

CKelvNetModeRecords::CKelvNetModeRecords() {
  std::memset(m_abySession, 0, sizeof(m_abySession));
  // Voice records start as three zero words, 1024 zero bytes and the byte 255.
  std::memset(m_abyVoice, 0, sizeof(m_abyVoice));
  // That byte has index 1036; three zero bytes after it fill the record up to 1040.
  for (auto& r : m_abyVoice) r[12 + 1024] = 255;
}

// The list nodes are separate allocations, while the bytes they point to lie in this object's own
// arrays, so just the nodes are deleted.
CKelvNetModeRecords::~CKelvNetModeRecords() {
  ClearSessionList();
  ClearVoiceList();
}

// The count doubles as the index of the next free record, so records fill from 0 upwards and are
// reused only after ClearSessionList. New nodes go to the tail, which keeps the list in order of
// arrival.
bool CKelvNetModeRecords::AddSession(const uint8_t* p, int32_t n, uint16_t nSender, int32_t nLimit) {
  if (m_nSessionCount >= nLimit || m_nSessionCount >= kSessionRecordCount) {
    KELV_LOG(0x400, " error too much recv data(%d)\n", m_nSessionCount);
    return false;
  }
  if (n <= 0 || n > kSessionRecordSize) return false;
  // The length fits 16 bits because it was checked against 1515 above. The count has not moved
  // yet, so a failed allocation leaves this record free for the next payload.
  auto* pNode = new (std::nothrow) pSessionRcvInfo{m_abySession[m_nSessionCount], uint16_t(n), nSender, nullptr};
  if (pNode == nullptr) return false;
  std::memcpy(pNode->pMsg, p, size_t(n));
  // pp ends on the link that holds null, either the list head or the last node's next pointer, so
  // an empty list needs no case of its own.
  pSessionRcvInfo** pp = &m_pListSessionRcvInfo;
  while (*pp != nullptr) pp = &(*pp)->pNextRcvInfo;
  *pp = pNode;
  ++m_nSessionCount;
  return true;
}

bool CKelvNetModeRecords::AddVoice(const uint8_t* p, int32_t n, uint16_t nSender) {
  if (m_nVoiceCount >= kVoiceRecordCount) {
    KELV_LOG(0x2000, " error too much recv voice data(%d)\n", m_nVoiceCount);
    return false;
  }
  // This bounds the copy below to the 1040 bytes of one record; an empty payload is refused as
  // well.
  if (n <= 0 || n > kVoiceRecordSize) return false;
  auto* pNode = new (std::nothrow) SKelvVoiceRcvInfo{m_abyVoice[m_nVoiceCount], nullptr, uint16_t(n), nSender};
  if (pNode == nullptr) return false;
  std::memcpy(pNode->pRecord, p, size_t(n));
  SKelvVoiceRcvInfo** pp = &m_pListRcvVoiceData;
  while (*pp != nullptr) pp = &(*pp)->pNextRcvData;
  *pp = pNode;
  ++m_nVoiceCount;
  return true;
}

// After this AddSession writes from record 0 again, so neither nodes nor message pointers taken
// from GetSessionList may be used past this call.
void CKelvNetModeRecords::ClearSessionList() {
  while (pSessionRcvInfo* p = m_pListSessionRcvInfo) {
    m_pListSessionRcvInfo = p->pNextRcvInfo;
    delete p;
  }
  m_nSessionCount = 0;
}

// The record bytes stay as they were. A later, shorter payload overwrites just its own length, so
// readers have to go by nLength.
void CKelvNetModeRecords::ClearVoiceList() {
  while (SKelvVoiceRcvInfo* p = m_pListRcvVoiceData) {
    m_pListRcvVoiceData = p->pNextRcvData;
    delete p;
  }
  m_nVoiceCount = 0;
}

// There is no test for an id already listed: adding one twice makes two interfaces, and Remove
// takes the first it meets. When the factory gives none, the list and the count stay unchanged.
bool CKelvNetInterfaceList::Add(uint16_t nNodeId) {
  CKelvNetPacketInterface* p = CKelvNetPacketInterfaceFactory::Create(nNodeId);
  if (p == nullptr) return false;
  if (m_pFirst == nullptr) {
    m_pFirst = p;
  } else {
    CKelvNetPacketInterface* pTail = m_pFirst;
    while (pTail->GetNext() != nullptr) pTail = pTail->GetNext();
    pTail->SetNext(p);
  }
  ++m_nCount;
  return true;
}

// pPrev trails one node behind so that the match can be unlinked. Its next pointer is read before
// Destroy, and the return right after keeps the loop from stepping through the destroyed
// interface.
bool CKelvNetInterfaceList::Remove(uint16_t nNodeId) {
  CKelvNetPacketInterface* pPrev = nullptr;
  for (CKelvNetPacketInterface* p = m_pFirst; p != nullptr; pPrev = p, p = p->GetNext()) {
    if (uint16_t(p->GetNodeId()) != nNodeId) continue;
    if (pPrev == nullptr) m_pFirst = p->GetNext();
    else pPrev->SetNext(p->GetNext());
    CKelvNetPacketInterfaceFactory::Destroy(p);
    --m_nCount;
    return true;
  }
  return false;
}

void CKelvNetInterfaceList::Clear() {
  while (CKelvNetPacketInterface* p = m_pFirst) {
    m_pFirst = p->GetNext();
    CKelvNetPacketInterfaceFactory::Destroy(p);
  }
  m_nCount = 0;
}

// The queue holds raw pointers that it owns, so clearing it without these deletes would leak the
// packets.
static void DeleteHeld(KelvHeldPacketQueue& q) {
  for (CKelvNetPacket* p : q) delete p;
  q.clear();
}

// ---------------------------------------------------------------------------------------------
// Client mode

CKelvNetModeNetworkClient::CKelvNetModeNetworkClient(uint8_t nHostFlag) : m_bHost(nHostFlag) { SetUpLibrary(); }

// For the Steam mode the derived destructor has already run Finalize, which leaves m_pClient null
// and makes this delete do nothing. The held packets are not part of Finalize and are freed here.
CKelvNetModeNetworkClient::~CKelvNetModeNetworkClient() {
  DeleteHeld(m_held);
  delete m_pClient;
}

void CKelvNetModeNetworkClient::Reset(uint8_t nHostFlag) {
  m_pClient = nullptr;
  m_interfaces.Clear();
  m_bReady = 0;
  m_nInterval = 1000;
  m_bEnabled = 1;
  m_records.ClearSessionList();
  m_bHost = nHostFlag;
}

void CKelvNetModeNetworkClient::ClearDeleteUserInfo() {
  for (auto& e : m_aDeleteUser) e = SKelvNetUserInfo{};
  m_nDeleteUserNum = 0;
}

void CKelvNetModeNetworkClient::SetInterval(uint32_t nMs) {
  m_nInterval = nMs;
  m_nNextTime = KelvTickMs() + nMs;
}

void CKelvNetModeNetworkClient::RunModule() {
  if (m_pClient != nullptr) m_pClient->RunProc();
}

// Packs two values: bits 8 to 15 of the connect process's status keep their place, and bit 0 is
// the ready flag. Status bits of 0x0300 on a ready client give 0x0301. Without a client or module
// the answer is 0.
int32_t CKelvNetModeNetworkClient::GetStatus() const {
  if (m_pClient == nullptr || m_pClient->GetModule() == nullptr) return 0;
  const CKelvNetNodeProcConnect* p = m_pClient->GetModule()->GetConnectProc();
  const int32_t nHigh = p != nullptr ? (p->GetStatusBits() >> 8) & 0xFF : 0;
  return (nHigh << 8) | (m_bReady ? 1 : 0);
}

// Asks just whether the module can still give this machine's own node info; the info itself is
// thrown away. IsLinkDown looks at the connection and its connect process instead, so the two can
// differ.
bool CKelvNetModeNetworkClient::IsConnectionClosed() const {
  SKelvNetNodeInfo info{};
  return m_pClient == nullptr || m_pClient->GetModule() == nullptr || !m_pClient->GetModule()->GetMyNodeInfo(&info);
}

bool CKelvNetModeNetworkClient::IsLinkDown() const {
  if (m_pClient == nullptr || m_pClient->GetModule() == nullptr) return true;
  const CKelvNetModuleClient* m = m_pClient->GetModule();
  return !m->IsConnected() || m->GetConnectProc() == nullptr || m->GetConnectProc()->IsDisconnected();
}

void CKelvNetModeNetworkClient::Disconnect() {
  m_bReady = 0;
  if (m_pClient != nullptr && m_pClient->GetModule() != nullptr) m_pClient->GetModule()->Disconnect();
}

// The result speaks of the link alone: 2 when it is down and nothing was sent or counted,
// otherwise 0 whatever PacketSend answers. Data type 3 is the one PreProc sorts into session
// records on the receiving side.
int32_t CKelvNetModeNetworkClient::SendSessionData(const void* pBytes, uint32_t nLength) {
  // This also covers the null client and null module, so m_pClient can be used below without
  // another test.
  if (IsLinkDown()) return 2;
  m_pClient->PacketSend(pBytes, nLength, 1, 3, 255);
  m_nSendBytes += nLength;
  return 0;
}

// This and the two sends below answer -1 when there is no client, so they may be called before
// Initialize or after Finalize.
int32_t CKelvNetModeNetworkClient::PacketSend(const void* p, uint32_t n, uint8_t s, uint8_t t, uint16_t prm) {
  return m_pClient != nullptr ? m_pClient->PacketSend(p, n, s, t, prm) : -1;
}
int32_t CKelvNetModeNetworkClient::PacketSendToNode(const void* p, uint32_t n, uint8_t s, uint16_t id, uint8_t t,
                                                    uint16_t prm) {
  return m_pClient != nullptr ? m_pClient->PacketSendToNode(p, n, s, id, t, prm) : -1;
}
int32_t CKelvNetModeNetworkClient::PacketSendByPlayerNo(const void* p, uint32_t n, uint8_t s, uint32_t no, uint8_t t,
                                                        uint16_t prm) {
  return m_pClient != nullptr ? m_pClient->PacketSendByPlayerNo(p, n, s, no, t, prm) : -1;
}

bool CKelvNetModeNetworkClient::GetMyNodeId(uint16_t* pn) const { return m_pClient != nullptr && m_pClient->GetNodeId(pn); }

// Asks about the client's own node id, so the answer is false until the client has one.
bool CKelvNetModeNetworkClient::HasPendingSend() const {
  uint16_t nId = 0;
  return m_pClient != nullptr && m_pClient->GetModule() != nullptr && m_pClient->GetNodeId(&nId) &&
         m_pClient->GetModule()->HasPendingSend(nId);
}

void CKelvNetModeNetworkClient::ClearHeldPackets() { DeleteHeld(m_held); }

// nCount must equal GetDeleteUserCount exactly, because it also sets how much is copied into pOut.
// Reading does not empty the list; ClearDeleteUserInfo does.
bool CKelvNetModeNetworkClient::GetDeleteUserInfo(int32_t nCount, SKelvNetUserInfo* pOut) const {
  if (nCount != m_nDeleteUserNum || pOut == nullptr) {
    KELV_LOG(0x10, " CKelvNetModeNetworkClient::GetDeleteUserInfo():user_num error\n");
    return false;
  }
  std::memcpy(pOut, m_aDeleteUser, sizeof(SKelvNetUserInfo) * size_t(nCount));
  return true;
}

CKelvSteamNetModeNetworkClient::CKelvSteamNetModeNetworkClient() : CKelvNetModeNetworkClient(1) {
  m_nNextTime = KelvTickMs() + 1000;
}

// Finalize is called here because the base destructor runs when this class's override can no
// longer be reached.
CKelvSteamNetModeNetworkClient::~CKelvSteamNetModeNetworkClient() { Finalize(); }

// Refuses while a client exists, so a restart needs Finalize first. When the allocation fails, the
// players and the deleted users have been cleared all the same and the mode stays without a
// client.
bool CKelvSteamNetModeNetworkClient::Start(uint64_t nHostId, uint32_t nJoin1, uint32_t nJoin2, const uint32_t* pConfig) {
  if (m_pClient != nullptr) return false;
  m_nHostId = nHostId;
  m_pClient = new (std::nothrow) CKelvSteamNetClient(nHostId, nJoin1, nJoin2, pConfig);
  m_players.Clear();
  ClearDeleteUserInfo();
  CKelvNetTCPSpool::SetSendItemLimit(20);
  return m_pClient != nullptr;
}

bool CKelvSteamNetModeNetworkClient::Initialize(uint64_t nHostId, uint32_t nJoin1, uint32_t nJoin2) {
  return Start(nHostId, nJoin1, nJoin2, g_anKelvClientConfig);
}

// Differs from the session path in its config table, in taking the join values from m_anJoin, and
// in emptying the session list even when Start refuses.
bool CKelvSteamNetModeNetworkClient::Initialize(uint64_t nHostId) {
  const bool b = Start(nHostId, m_anJoin[0], m_anJoin[1], g_anKelvClientModeConfig);
  ClearSessionList();
  return b;
}

// Held packets and voice records survive this call. ClearHeldPackets and ClearVoiceList, or the
// destructors, free them.
void CKelvSteamNetModeNetworkClient::Finalize() {
  ClearDeleteUserInfo();
  ClearSessionList();
  m_players.Clear();
  delete m_pClient;
  m_pClient = nullptr;
  m_interfaces.Clear();
}

// Each turn holds a run of quiet packets in one step and then reads the next packet. A negative
// read ends the loop once the module is gone or its receive list is empty.
void CKelvSteamNetModeNetworkClient::PreProc() {
  if (m_pClient == nullptr) return;
  if (KelvDebugFlagWord() != 0) KelvLog("[net]", "--------------------pre proc start--------------------\n");
  uint8_t ab[kRecvBufferSize];
  // With the mode disabled nothing is read, and the packets stay with the module.
  while (m_bEnabled) {
    m_pClient->HoldQuietRun(&m_held, IsQuietHeldOnClient);
    uint16_t nSender = 0;
    uint8_t nType = 0, nParam = 0;
    // Taken after HoldQuietRun, so the packets that run added do not count as held by the read
    // below.
    const size_t nHeldBefore = m_held.size();
    const int32_t n = m_pClient->GetRecvPacketFiltered(&m_held, ab, sizeof(ab), &nSender, &nType, &nParam);
    if (n < 0) {
      // An empty payload is discarded without stopping the rest of the list.
      if (m_pClient->GetModule() != nullptr && m_pClient->GetModule()->GetRecvList() != nullptr) continue;
      break;
    }
    switch (nType) {
      // The result is ignored: a payload beyond the client's 50 records is lost, though its bytes
      // still count as received.
      case 3: m_records.AddSession(ab, n, nSender, kClientSessionRecordLimit); break;
      case 8: m_records.AddVoice(ab, n, nSender); break;
      case 1:
      case 5:
        // Replay data is the host's own; a client does not keep it.
        KELV_LOG(0x100, " Error:Client Don't Receive ReplayPacket To Host\n");
        // Only the packet this read held is dropped: a hold that ran out of memory already freed
        // it, and the queue's last packet is then an older one.
        if (m_held.size() > nHeldBefore) {
          delete m_held.back();
          m_held.pop_back();
        }
        break;
      default: break;
    }
    m_nRecvBytes += uint32_t(n);
  }
}

// Copies the values from the player entry, so it has to run before that entry is removed. An
// unknown node adds nothing, and neither does a seventeenth user.
void CKelvSteamNetModeNetworkClient::SetDeleteUserInfo(uint16_t nNodeId) {
  const int32_t i = m_players.Find(nNodeId);
  if (i < 0 || m_nDeleteUserNum >= 16) return;
  const auto* e = m_players.At(i);
  m_aDeleteUser[m_nDeleteUserNum++] = SKelvNetUserInfo{e->nNodeId, e->nValue1, e->nValue2};
}

// A removal that finds its player ends the call, and later orders wait for the next one. With
// orders add, delete, delete, add for known players, the first call handles two, the second one
// and the third the last.
void CKelvSteamNetModeNetworkClient::PostProc() {
  if (m_pClient == nullptr) return;
  SKelvNetNodeOrder o{};
  while (m_pClient->GetNodeOrder(&o)) {
    const uint16_t nId = uint16_t(o.nNodeId);
    if (o.nKind == NET_NODE_ORDER_ADDPLAYER) {
      m_players.Push({o.nNodeId, 0, o.nValue1, o.nValue2});
      m_interfaces.Add(nId);
      m_bReady = 1;
      continue;
    }
    if (o.nKind != NET_NODE_ORDER_DELPLAYER) continue;
    // A missing interface is only logged; the player entry is still looked up and removed below.
    if (m_interfaces.GetCount() == 0 || !m_interfaces.Remove(nId))
      KELV_LOG(0x10, " CKelvNetModeNetworkClient::PostProc(), Fail!!:NET_NODE_ORDER_DELPLAYER\n");
    SetDeleteUserInfo(nId);
    const int32_t i = m_players.Find(nId);
    if (i >= 0) {
      m_players.RemoveAt(i);
      return;  // one removal a frame
    }
    KELV_LOG(0x10, "NET_NODE_ORDER_DELPLAYER don't delete  PlayerNum:%d,  sQueue.m_nNodeID:%d, nOwnNodeID:%d\n",
             m_players.GetCount(), o.nNodeId, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Server mode

CKelvNetModeNetworkServer::CKelvNetModeNetworkServer() {
  SetUpLibrary();
  m_nNextTime = KelvTickMs() + 1000;
}

CKelvNetModeNetworkServer::~CKelvNetModeNetworkServer() {
  DeleteHeld(m_held);
  delete m_pServer;
}

// Refuses while a server exists. Otherwise it starts with empty players, user lists and session
// records, and the mode is not ready until PostProc takes the first add order.
bool CKelvNetModeNetworkServer::Initialize(uint64_t nOwnId) {
  if (m_pServer != nullptr) return false;
  m_nOwnId = nOwnId;
  m_pServer = new (std::nothrow) CKelvSteamNetServer(nOwnId);
  m_players.Clear();
  m_bReady = 0;
  ClearNewUserInfo();
  ClearDeleteUserInfo();
  ClearSessionList();
  CKelvNetTCPSpool::SetSendItemLimit(20);
  return m_pServer != nullptr;
}

void CKelvNetModeNetworkServer::ClearNewUserInfo() {
  for (auto& e : m_aNewUser) e = SKelvNetUserInfo{};
  m_nNewUserNum = 0;
}

void CKelvNetModeNetworkServer::ClearDeleteUserInfo() {
  for (auto& e : m_aDeleteUser) e = SKelvNetUserInfo{};
  m_nDeleteUserNum = 0;
}

// Steps the module directly, where the client mode goes through its client object's RunProc.
void CKelvNetModeNetworkServer::RunModule() {
  if (m_pServer != nullptr && m_pServer->GetModule() != nullptr) m_pServer->GetModule()->RunProc();
}

void CKelvNetModeNetworkServer::SetInterval(uint32_t nMs) {
  m_nInterval = nMs;
  m_nNextTime = KelvTickMs() + nMs;
}

// The length is added to the sent bytes whatever the send answers; without a server the result is
// -1 and nothing is counted.
int32_t CKelvNetModeNetworkServer::SendSessionData(const void* pBytes, uint32_t nLength, uint16_t nNodeId) {
  if (m_pServer == nullptr) return -1;
  const int32_t r = m_pServer->SendToNode(pBytes, nLength, 1, nNodeId, 3, 255);
  m_nSendBytes += nLength;
  return r;
}

int32_t CKelvNetModeNetworkServer::SendToNode(const void* p, uint32_t n, uint8_t s, uint16_t id, uint8_t t,
                                              uint16_t prm) {
  return m_pServer != nullptr ? m_pServer->SendToNode(p, n, s, id, t, prm) : -1;
}

int32_t CKelvNetModeNetworkServer::SendByPlayerNo(const void* p, uint32_t n, uint8_t s, uint32_t no, uint8_t t,
                                                  uint16_t prm) {
  return m_pServer != nullptr ? m_pServer->SendByPlayerNo(p, n, s, no, t, prm) : -1;
}

// The payload goes out as data type 2, with the low byte of nValue as its parameter. No node is
// left out, so a sender that has an interface gets its own data back.
void CKelvNetModeNetworkServer::BroadcastToInterfaces(const void* p, uint32_t n, uint32_t nValue) {
  if (m_pServer == nullptr) return;
  int32_t i = 0;
  for (CKelvNetPacketInterface* q = m_interfaces.First(); q != nullptr && i < m_interfaces.GetCount();
       q = q->GetNext(), ++i)
    m_pServer->SendToNode(p, n, 1, uint16_t(q->GetNodeId()), 2, uint16_t(nValue & 0xFF));
}

// Just the module is stopped. The server object, the players and the interfaces stay until
// Finalize.
void CKelvNetModeNetworkServer::StopServer() {
  m_bReady = 0;
  if (m_pServer != nullptr && m_pServer->GetModule() != nullptr) m_pServer->GetModule()->StopServer();
}

// Closed means that the module lists no node at all, or that there is no server or module to ask.
bool CKelvNetModeNetworkServer::IsConnectionClosed() const {
  uint16_t a[16];
  return m_pServer == nullptr || m_pServer->GetModule() == nullptr ||
         m_pServer->GetModule()->GetNodeIdList(a, sizeof(a)) == 0;
}

bool CKelvNetModeNetworkServer::CloseNode(uint16_t nNodeId) {
  return m_pServer != nullptr && m_pServer->GetModule() != nullptr && m_pServer->GetModule()->CloseNode(nNodeId);
}

bool CKelvNetModeNetworkServer::HasPendingSend(uint16_t nNodeId) const {
  return m_pServer != nullptr && m_pServer->GetModule() != nullptr && m_pServer->GetModule()->HasPendingSend(nNodeId);
}

void CKelvNetModeNetworkServer::ClearHeldPackets() { DeleteHeld(m_held); }

bool CKelvNetModeNetworkServer::GetDeleteUserInfo(int32_t nCount, SKelvNetUserInfo* pOut) const {
  if (nCount != m_nDeleteUserNum || pOut == nullptr) {
    KELV_LOG(0x10, " CKelvSteamNetModeNetworkServer::GetNewUserInfo():user_num error\n");
    return false;
  }
  std::memcpy(pOut, m_aDeleteUser, sizeof(SKelvNetUserInfo) * size_t(nCount));
  return true;
}

CKelvSteamNetModeNetworkServer::CKelvSteamNetModeNetworkServer() = default;

CKelvSteamNetModeNetworkServer::~CKelvSteamNetModeNetworkServer() { Finalize(); }

// The lists of new and deleted users are kept here and are emptied by the next successful pass
// through Initialize or by their own Clear calls.
void CKelvSteamNetModeNetworkServer::Finalize() {
  ClearSessionList();
  m_interfaces.Clear();
  delete m_pServer;
  m_pServer = nullptr;
  m_players.Clear();
}

// nCount must equal GetNewUserCount exactly. A count of 0 with a valid pOut succeeds and copies
// nothing.
bool CKelvSteamNetModeNetworkServer::GetNewUserInfo(int32_t nCount, SKelvNetUserInfo* pOut) const {
  if (nCount != m_nNewUserNum || pOut == nullptr) {
    KELV_LOG(0x10, " CKelvSteamNetModeNetworkServer::GetNewUserInfo():user_num error\n");
    return false;
  }
  std::memcpy(pOut, m_aNewUser, sizeof(SKelvNetUserInfo) * size_t(nCount));
  return true;
}

// Works like the client's loop, but the host also relays: a packet meant for one node or for
// everyone is sent on from here.
void CKelvSteamNetModeNetworkServer::PreProc() {
  if (m_pServer == nullptr) return;
  uint8_t ab[kRecvBufferSize];
  while (m_bEnabled) {
    m_pServer->HoldQuietRun(&m_held, IsQuietHeldOnHost);
    uint16_t nSender = 0;
    uint8_t nType = 0, nParam = 0;
    const int32_t n = m_pServer->GetRecvPacketFiltered(&m_held, ab, sizeof(ab), &nSender, &nType, &nParam);
    if (n < 0) {
      // An empty payload is discarded without stopping the rest of the list.
      if (m_pServer->GetModule() != nullptr && m_pServer->GetModule()->GetRecvList() != nullptr) continue;
      break;
    }
    switch (nType) {
      // The host may fill all 100 records, since the data of several clients arrives here.
      case 3: m_records.AddSession(ab, n, nSender, kSessionRecordCount); break;
      case 8: m_records.AddVoice(ab, n, nSender); break;
      case E_DATATYPE_GAME_TO_ONE: {
        // Node ids are 20000 + index: the byte names the node whose id ends in it.
        CKelvNetModuleServer* m = m_pServer->GetModule();
        // Without a module or database pDb is null, the loop below does not run and the packet
        // goes no further.
        const CKelvNetNodeProcDatabase* pDb = m != nullptr ? m->GetDatabase() : nullptr;
        int32_t i = 0;
        for (const CKelvNetNodeProc* p = pDb != nullptr ? pDb->First() : nullptr; p != nullptr && i < pDb->GetCount();
             p = p->m_pNext, ++i) {
          // Node 20003 is 0x4E23, so the byte 0x23 (35) names it. A parameter of 0 names nobody,
          // and negative ids are skipped before the cast would reduce them to a byte.
          if (nParam == 0 || p->GetNodeId() < 0 || uint8_t(p->GetNodeId()) != nParam) continue;
          KELV_LOG(0x200, "Receive E_DATATYPE_GAME_TO_ONE Data in HOST nodeID:%d, size:%d\n", p->GetNodeId(), n);
          m_pServer->SendToNode(ab, uint32_t(n), 1, uint16_t(p->GetNodeId()), E_DATATYPE_GAME_TO_ONE, nParam);
          break;
        }
        break;
      }
      // The original type travels as the parameter, because the broadcast itself goes out as type
      // 2, which IsQuietHeldOnClient accepts.
      case E_DATATYPE_GAME_TO_HOST_BC: BroadcastToInterfaces(ab, uint32_t(n), E_DATATYPE_GAME_TO_HOST_BC); break;
      // Nothing more is done with these types here; they are listed so that the default case logs
      // just unknown ones.
      case 0: case 1: case 2: case 4: case 5: case 6: case 7: break;
      default: KELV_LOG(0x100, " receive data type error\n"); break;
    }
    m_nRecvBytes += uint32_t(n);
  }
}

// Unlike the client's version this handles all waiting orders in one call, so several players can
// leave in the same frame.
void CKelvSteamNetModeNetworkServer::PostProc() {
  if (m_pServer == nullptr) return;
  SKelvNetNodeOrder o{};
  while (m_pServer->GetNodeOrder(&o)) {
    const uint16_t nId = uint16_t(o.nNodeId);
    if (o.nKind == NET_NODE_ORDER_ADDPLAYER) {
      m_players.Push({o.nNodeId, 0, o.nValue1, o.nValue2});
      if (m_interfaces.Add(nId)) KELV_LOG(0x10, "increment m_nPacketInterfaceNum:%d\n", m_interfaces.GetCount());
      m_bReady = 1;
      CKelvNetModuleServer* m = m_pServer->GetModule();
      // A node that the database no longer knows still gets its player entry and interface but is
      // not reported as new. Past 16 waiting entries further users are not reported either.
      if (m != nullptr && m->GetDatabase() != nullptr && m->GetDatabase()->Find(nId) != nullptr && m_nNewUserNum < 16)
        m_aNewUser[m_nNewUserNum++] = SKelvNetUserInfo{o.nNodeId, o.nValue1, o.nValue2};
      continue;
    }
    if (o.nKind != NET_NODE_ORDER_DELPLAYER) continue;
    m_interfaces.Remove(nId);
    // An order for an unknown player has still removed its interface by now, but reports no
    // deleted user.
    const int32_t i = m_players.Find(nId);
    if (i < 0) continue;
    const auto* e = m_players.At(i);
    // e points into the player array, so its values must be copied before RemoveAt. The removal
    // happens even when the list of 16 is full.
    if (m_nDeleteUserNum < 16) m_aDeleteUser[m_nDeleteUserNum++] = SKelvNetUserInfo{e->nNodeId, e->nValue1, e->nValue2};
    m_players.RemoveAt(i);
  }
}

}  // namespace KELV
