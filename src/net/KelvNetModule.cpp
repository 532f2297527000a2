/*
 * Runs the two ends of a host-and-clients session and hands received packets to the game. A module
 * owns a database of link procedures, a mesh socket, a received-packet list and one special
 * procedure: connecting on a client, listening on the host. It must be initialised before Connect
 * or StartServer; after that, one RunProc per tick drives the procedures, which are given the list
 * to work on, and the receive calls take packets from its head. Sends go through the database by
 * node id. The client and server objects own a module and queue its join and leave notifications
 * until GetNodeOrder pops them.
 */
#include "net/KelvNetModule.h"

#include <cstring>
#include <new>

#include "net/KelvNetContext.h"
#include "net/KelvNetNode.h"
#include "net/KelvNetPacket.h"
#include "net/KelvNetUtil.h"
#include "net/KelvSteamNetSocket.h"

namespace KELV {

// In these three blocks, words 7 and 8 are the mesh socket's send and receive buffer sizes that
// ConfigureMesh applies: 0 and 0 here, 2000 and 2000 in the other two.
const uint32_t g_anKelvClientConfig[kNetConfigWords] = {16, 200000, 2000000, 21000, 10000, 10000, 21000, 0, 0};
const uint32_t g_anKelvClientModeConfig[kNetConfigWords] = {16, 200000, 2000000, 21000, 2000, 2000, 21000, 2000, 2000};
const uint32_t g_anKelvHostConfig[kNetConfigWords] = {16, 2000000, 2000000, 21000, 10000, 10000, 21000, 2000, 2000};

namespace {

enum class Filter { Client, Host };

// What the receive filter does with a packet of the list's head.
enum class Take { Copy, Hold, CopyAndHold };

// The filter's one decision point, used by both ReceiveFiltered and HoldRun so that they agree on
// what is held. Types 3, 4 and 8 are copied on either side. Only the host filter looks further: a
// GAME_TO_ONE packet with parameter 2 is copied, the same type with parameter 0 is held, and a
// GAME_TO_HOST_BC packet is both. A client holds those two types.
Take Classify(Filter f, const CKelvNetPacket& p) {
  const uint8_t t = p.GetDataType();
  if (t == 3 || t == 4 || t == 8) return Take::Copy;
  if (f == Filter::Host) {
    if (t == E_DATATYPE_GAME_TO_ONE && p.GetParam() != 0) return Take::Copy;
    if (t == E_DATATYPE_GAME_TO_HOST_BC) return Take::CopyAndHold;
  }
  return Take::Hold;
}

// The sender is the link the packet came on, never the node id its header names.
void SetOutputs(const CKelvNetPacket& p, uint16_t* ps, uint8_t* pt, uint8_t* pp) {
  if (ps != nullptr) *ps = p.GetSenderNodeId();
  if (pt != nullptr) *pt = p.GetDataType();
  if (pp != nullptr) *pp = p.GetParam();
}

CKelvNetPacket* PopHead(CKelvNetPacket** ppList) { return CKelvNetPacket::PopListHead(ppList); }

// Copies at most nLength bytes and answers how many. A 300-byte payload read into a 256-byte
// buffer gives 256, with no sign that 44 bytes were left out. An empty payload answers -1, just as
// a missing buffer does.
int32_t CopyOut(const CKelvNetPacket& p, void* pBuffer, int32_t nLength) {
  if (pBuffer == nullptr || nLength <= 0) return -1;
  const uint32_t nPayload = p.GetPayloadLength();
  // The comparison is unsigned, so a payload length too large for int32_t still picks nLength and
  // cannot turn negative in the cast.
  const int32_t n = nPayload < uint32_t(nLength) ? int32_t(nPayload) : nLength;
  if (n <= 0) return -1;
  std::memcpy(pBuffer, p.GetPayload(), size_t(n));
  return n;
}

// Takes the head packet off the list and frees it whatever CopyOut answers, so bytes that did not
// fit are gone. -1 means either an empty list, with the outputs untouched, or a packet that gave
// no bytes, with the outputs written and the packet used up.
int32_t Receive(CKelvNetPacket** ppList, void* pBuffer, int32_t nLength, uint16_t* ps, uint8_t* pt, uint8_t* pp) {
  CKelvNetPacket* p = PopHead(ppList);
  if (p == nullptr) return -1;
  SetOutputs(*p, ps, pt, pp);
  const int32_t n = CopyOut(*p, pBuffer, nLength);
  delete p;
  return n;
}

// Answers the bytes copied, 0 when the packet was only held, and -1 when the list is empty or a
// copy gave nothing. A caller draining the list must therefore not take 0 for the end. Without a
// held queue each packet is treated as a plain copy.
int32_t ReceiveFiltered(Filter f, KelvHeldPacketQueue* pHeld, CKelvNetPacket** ppList, void* pBuffer,
                        int32_t nLength, uint16_t* ps, uint8_t* pt, uint8_t* pp) {
  if (*ppList == nullptr) return -1;
  const Take take = pHeld != nullptr ? Classify(f, **ppList) : Take::Copy;
  if (take == Take::Copy) return Receive(ppList, pBuffer, nLength, ps, pt, pp);
  CKelvNetPacket* p = PopHead(ppList);
  SetOutputs(*p, ps, pt, pp);
  int32_t n = 0;
  if (take == Take::CopyAndHold) n = CopyOut(*p, pBuffer, nLength);
  try {
    // From here the queue has the packet. It stores raw pointers, so whoever drains it has to
    // delete them. If the queue cannot grow, the packet is deleted instead and the result stays
    // the same as for a held one.
    pHeld->push_back(p);
  } catch (const std::bad_alloc&) {
    delete p;
  }
  return n;
}

// Does in one call what repeated ReceiveFiltered calls would do for packets that are only held,
// but without reporting sender, type or parameter; pfnQuiet is how the caller says it needs none
// of these. It stops at the first packet that must be copied or is not quiet, which keeps the
// order of arrival.
int32_t HoldRun(Filter f, KelvHeldPacketQueue* pHeld, CKelvNetPacket** ppList, bool (*pfnQuiet)(uint8_t)) {
  if (pHeld == nullptr || pfnQuiet == nullptr) return 0;
  int32_t n = 0;
  while (*ppList != nullptr && Classify(f, **ppList) == Take::Hold && pfnQuiet((*ppList)->GetDataType())) {
    CKelvNetPacket* p = PopHead(ppList);
    // Counted before the push, so the answer is the number of packets taken off the list,
    // including one deleted because the queue could not grow.
    ++n;
    try {
      pHeld->push_back(p);
    } catch (const std::bad_alloc&) {
      delete p;
    }
  }
  return n;
}

void DeleteList(CKelvNetPacket** ppList) {
  while (CKelvNetPacket* p = PopHead(ppList)) delete p;
}

// Every procedure of the database, at most its count, each run for one tick.
template <class OnFail>
void RunAll(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppList, uint32_t nNow, OnFail onFail) {
  const int32_t nCount = pDb->GetCount();
  CKelvNetNodeProc* p = pDb->First();
  for (int32_t i = 0; p != nullptr && i < nCount; ++i) {
    // The link is read before the procedure runs, so the walk does not depend on what the run does
    // to p's place in the list. The count taken up front also keeps procedures added meanwhile
    // from lengthening this pass.
    CKelvNetNodeProc* pNext = p->m_pNext;
    p->BeginProc();
    p->RunProc(pDb, ppList, nNow);
    if (!p->PostProc(pDb, ppList, nNow)) onFail(p);
    p = pNext;
  }
}

// Turns an allocation failure into a null pointer, which CreateMeshSocket reports as false.
CKelvSteamNetSocket* NewMeshSocket() {
  try {
    return new CKelvSteamNetSocket(1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool BindMesh(CKelvNetSocket* pMesh) {
  if (pMesh == nullptr) return false;
  const SKelvNetAddressRecord r = CKelvNetAddress::MakeRecord(2, g_pfnKelvPortToLink(kSteamMeshChannel), 0);
  return pMesh->Bind(&r, sizeof(r));
}

void ConfigureMesh(CKelvNetSocket* pMesh, const uint32_t* c) {
  if (pMesh == nullptr) return;
  pMesh->SetSendBufferSize(int32_t(c[7]));
  pMesh->SetRecvBufferSize(int32_t(c[8]));
  pMesh->SetReuseAddress(true);
  pMesh->SetBlocking(false);
}

// Records the player's node in the context's shared table, which has room for player numbers 0 to
// 15; larger numbers are ignored. The id is cut to 16 bits, so -1 is stored as 65535.
void SetPlayerNode(uint32_t nPlayerNo, int32_t nNodeId, uint32_t nValue) {
  if (nPlayerNo >= 16) return;
  SKelvPlayerNodeInfo& e = KelvNetContext().aPlayerNode[nPlayerNo];
  e.nValue = nValue;
  e.nNodeId = uint16_t(nNodeId);
  e.nPort = kSteamMeshChannel;
}

// The player number is always set, but the address is rewritten only if the procedure already has
// a host, so one without an address stays without. With bAll the host part becomes 0xFFFF in place
// of the procedure's own.
void SetProcPlayer(CKelvNetNodeProc* p, uint32_t nPlayerNo, bool bAll) {
  SKelvNetClientInfo& ci = p->ClientInfo();
  const uint64_t nHost = bAll ? 0xFFFFu : ci.Host();
  if (ci.Host() != 0) ci.address = CKelvNetAddress::MakeRecord(2, kSteamMeshChannel, nHost);
  ci.nPlayerNo = nPlayerNo;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Client module

CKelvNetModuleClient::CKelvNetModuleClient()
    : m_bConnected(0),
      m_anConfig{},
      m_pConnectNode(nullptr),
      m_pConnect(nullptr),
      m_nServerId(0),
      m_nServerPort(0),
      m_pDatabase(nullptr),
      m_pRecvList(nullptr),
      m_pMesh(nullptr) {}

// Disconnect comes first because it still uses the database. Packets nobody has read belong to the
// module and are freed last. The mesh socket is left to the derived class, which created it.
CKelvNetModuleClient::~CKelvNetModuleClient() {
  Disconnect();
  delete m_pDatabase;
  DeleteList(&m_pRecvList);
}

// pConfig must point to kNetConfigWords words; null keeps the current block, which is all zero
// after construction. A repeated call replaces the database, so pointers from GetDatabase or to
// its procedures do not outlive it.
bool CKelvNetModuleClient::Initialize(const uint32_t* pConfig, CKelvNetNodeNotify* pOwner) {
  if (pConfig != nullptr) std::memcpy(m_anConfig, pConfig, sizeof(m_anConfig));
  delete m_pDatabase;
  m_pDatabase = new (std::nothrow) CKelvSteamNetNodeProcDatabase(pOwner);
  return m_pDatabase != nullptr;
}

// Answers false when there was nothing to close. The database object, the mesh socket and the
// unread packets are kept, so what was received can still be read and Connect can be called again.
bool CKelvNetModuleClient::Disconnect() {
  if (!m_bConnected) return false;
  KELV_LOG(0x02, " close connection in cl \n");
  // The sockets must be closed before the connect procedure is deleted, because the node goes with
  // it. Both pointers are then cleared together, as neither is valid without the other.
  if (m_pConnectNode != nullptr) m_pConnectNode->CloseSockets();
  if (m_pDatabase != nullptr) m_pDatabase->ClearAll();
  delete m_pConnect;  // deletes the connecting node
  m_pConnect = nullptr;
  m_pConnectNode = nullptr;
  m_bConnected = 0;
  return true;
}

bool CKelvNetModuleClient::GetNodeId(uint16_t* pnNodeId) const {
  return m_pConnect != nullptr && m_pConnect->GetNode(pnNodeId);
}

// Sends on the client's own node id. 0 does not prove that anything went out: it is also the
// answer while there is no database or the own id is not yet known. Only a failed send gives -1,
// and by then the link has been closed.
int32_t CKelvNetModuleClient::PacketSend(const void* pPayload, uint32_t nLength, uint8_t nStream, uint8_t nDataType,
                                         uint16_t nParam) {
  uint16_t nId = 0;
  if (m_pDatabase == nullptr || !GetNodeId(&nId)) return 0;
  if (m_pDatabase->SendById(E_NET_CMD_DATA, 1, pPayload, nLength, nStream, nId, nId, nDataType, nParam) < 0) {
    KELV_LOG(0x08, " send error!! in CKelvNetModuleClient::PacketSend()\n");
    Disconnect();
    return -1;
  }
  return 0;
}

int32_t CKelvNetModuleClient::PacketSendToNode(const void* pPayload, uint32_t nLength, uint8_t nStream,
                                               uint16_t nNodeId, uint8_t nDataType, uint16_t nParam) {
  if (m_pDatabase == nullptr) return 0;
  // Another member's link shares this client's stream, which ends at the host: replay records and
  // voice to that member go over the mesh, the only way from member to member, whatever the
  // stream flag asked (the receiver credits them to the sender's own link).
  uint16_t nOwn = 0;
  // With own id 5, a type 7 packet for node 9 asked with stream 1 goes out with stream 0, while
  // one for node 5 keeps stream 1. While the own id is unknown the flag is left as asked.
  if ((nDataType == 7 || nDataType == 8) && GetNodeId(&nOwn) && nNodeId != nOwn) nStream = 0;
  if (m_pDatabase->SendById(E_NET_CMD_DATA, 1, pPayload, nLength, nStream, nNodeId, nNodeId, nDataType, nParam) < 0) {
    Disconnect();
    return -1;
  }
  return 0;
}

// Node id 0 means that no node belongs to the player. That -1 leaves the link up, unlike the -1 of
// a failed send in PacketSendToNode, so callers who must tell them apart should ask IsConnected.
int32_t CKelvNetModuleClient::PacketSendByPlayerNo(const void* pPayload, uint32_t nLength, uint8_t nStream,
                                                   uint32_t nPlayerNo, uint8_t nDataType, uint16_t nParam) {
  const uint16_t nId = m_pDatabase != nullptr ? m_pDatabase->GetNodeIdByPlayerNo(nPlayerNo) : 0;
  if (nId == 0) {
    KELV_LOG(0x08, " send error!! can't get net_node in CModuleClient::PacketSendByPlayerNo()\n");
    return -1;
  }
  return PacketSendToNode(pPayload, nLength, nStream, nId, nDataType, nParam);
}

int32_t CKelvNetModuleClient::GetRecvPacket(void* pBuffer, int32_t nLength, uint16_t* pnSubject, uint8_t* pnDataType,
                                            uint8_t* pnParam) {
  return Receive(&m_pRecvList, pBuffer, nLength, pnSubject, pnDataType, pnParam);
}

int32_t CKelvNetModuleClient::GetRecvPacketFiltered(KelvHeldPacketQueue* pHeld, void* pBuffer, int32_t nLength,
                                                    uint16_t* pnSubject, uint8_t* pnDataType, uint8_t* pnParam) {
  return ReceiveFiltered(Filter::Client, pHeld, &m_pRecvList, pBuffer, nLength, pnSubject, pnDataType, pnParam);
}

int32_t CKelvNetModuleClient::HoldQuietRun(KelvHeldPacketQueue* pHeld, bool (*pfnQuiet)(uint8_t)) {
  return HoldRun(Filter::Client, pHeld, &m_pRecvList, pfnQuiet);
}

// The sum can go down: the connect procedure's share disappears when Disconnect deletes it, and
// the database's share when Initialize replaces the database.
uint32_t CKelvNetModuleClient::GetDroppedCount() const {
  return (m_pDatabase != nullptr ? m_pDatabase->GetDroppedCount() : 0u) +
         (m_pConnect != nullptr ? m_pConnect->GetDroppedCount() : 0u);
}

bool CKelvNetModuleClient::GetMyNodeInfo(SKelvNetNodeInfo* pOut) const {
  uint16_t nId = 0;
  return m_pDatabase != nullptr && GetNodeId(&nId) && m_pDatabase->GetNodeInfo(nId, pOut);
}

// Only marks the procedure, with the same bit that RunProc sets after a failed send. Nothing is
// closed or deleted within this call.
bool CKelvNetModuleClient::CloseNode(uint16_t nNodeId) {
  CKelvNetNodeProc* p = m_pDatabase != nullptr ? m_pDatabase->Find(nNodeId) : nullptr;
  if (p == nullptr) {
    KELV_LOG(0x02, " NodeProcNum wrong(CKelvNetModuleClient::CloseNode())\n");
    return false;
  }
  p->SetStatusBits(CKelvNetNodeProc::STATUS_BIT_ZERO);
  return true;
}

int32_t CKelvNetModuleClient::GetNodeIdList(uint16_t* pOut, int32_t nBufferBytes) const {
  return m_pDatabase != nullptr ? m_pDatabase->GetNodeIdList(pOut, nBufferBytes) : 0;
}

int32_t CKelvNetModuleClient::GetNodeInfoList(SKelvNetNodeInfo* pOut, int32_t nBufferBytes) const {
  return m_pDatabase != nullptr ? m_pDatabase->GetNodeInfoList(pOut, nBufferBytes) : 0;
}

// Data waiting in the connect procedure counts for whatever node is asked about, so the answer can
// be true even for an id the database does not know. The server's version looks at the one node
// alone.
bool CKelvNetModuleClient::HasPendingSend(uint16_t nNodeId) const {
  const CKelvNetNodeProc* p = m_pDatabase != nullptr ? m_pDatabase->Find(nNodeId) : nullptr;
  return (p != nullptr && p->HasSpoolData()) || (m_pConnect != nullptr && m_pConnect->HasSpoolData());
}

// The link goes first because its node was created with the mesh socket. Both steps have to happen
// here: once the base destructor runs, a virtual CloseMeshSocket call would reach the base's empty
// version.
CKelvSteamNetModuleClient::~CKelvSteamNetModuleClient() {
  Disconnect();
  CloseMeshSocket();
}

bool CKelvSteamNetModuleClient::Initialize(const uint32_t* pConfig, CKelvNetNodeNotify* pOwner) {
  return CKelvNetModuleClient::Initialize(pConfig, pOwner);
}

// An existing socket is kept, so a second Connect after a Disconnect uses the same one.
bool CKelvSteamNetModuleClient::CreateMeshSocket() {
  if (m_pMesh == nullptr) m_pMesh = NewMeshSocket();
  return m_pMesh != nullptr;
}

void CKelvSteamNetModuleClient::CloseMeshSocket() {
  if (m_pMesh == nullptr) return;
  m_pMesh->Close();
  delete m_pMesh;
  m_pMesh = nullptr;
}

bool CKelvSteamNetModuleClient::BindMeshSocket() {
  if (!BindMesh(m_pMesh)) return false;
  return ConfigureMeshSocket();
}

bool CKelvSteamNetModuleClient::ConfigureMeshSocket() {
  ConfigureMesh(m_pMesh, m_anConfig);
  return m_pMesh != nullptr;
}

// Refuses while connected or before Initialize. True means that the attempt is set up, not that
// the host has answered; GetNodeId tells when the own id is known. If it fails after the socket
// was made, the socket stays for the next attempt or for the destructor.
bool CKelvSteamNetModuleClient::Connect(uint64_t nServerId, uint16_t nPort, uint32_t nJoin1, uint32_t nJoin2) {
  if (m_bConnected || m_pDatabase == nullptr) return false;
  if (!CreateMeshSocket()) return false;
  BindMeshSocket();
  const SKelvNetAddressRecord r = CKelvNetAddress::MakeRecord(2, g_pfnKelvPortToLink(nPort), nServerId);
  CKelvSteamNetNode* pNode = CKelvSteamNetNode::CreateOwning(m_anConfig, m_pMesh);
  if (pNode == nullptr) return false;
  pNode->Connect(&r);
  CKelvSteamNetNodeProcConnect* pConnect = nullptr;
  try {
    pConnect = new CKelvSteamNetNodeProcConnect();
  } catch (const std::bad_alloc&) {
    // Until Attach the node has no other owner, so it must be deleted by hand here. After Attach
    // it is deleted along with the procedure.
    delete pNode;
    return false;
  }
  pConnect->Attach(-1, pNode, 0);
  pConnect->CreateSpool();
  pConnect->SetJoinValues(nJoin1, nJoin2);
  CKelvNetAddress a;
  a.Set(&r);
  pConnect->SetPeerAddress(a);
  pConnect->SetDatagramAddress(a);
  // The members are set only once nothing can fail any more, so an early return leaves the module
  // as unconnected as it was.
  m_pConnectNode = pNode;
  m_pConnect = pConnect;
  m_nServerId = nServerId;
  m_nServerPort = nPort;
  m_anJoin[0] = 0;
  m_anJoin[1] = 0;
  m_bConnected = 1;
  return true;
}

// One tick. The connect procedure runs before the other members' procedures, and all of them get
// the same time and append to the same receive list. Failed sends are only marked during the pass;
// the database is tidied after it, when no procedure is being run.
void CKelvSteamNetModuleClient::RunProc() {
  const uint32_t nNow = KelvTickMs();
  if (m_pDatabase != nullptr) m_pDatabase->BeginFrame();
  if (m_pConnect != nullptr) {
    m_pConnect->BeginFrame();
    m_pConnect->BeginProc();
    m_pConnect->RunProc(m_pDatabase, &m_pRecvList, nNow);
    if (!m_pConnect->PostProc(m_pDatabase, &m_pRecvList, nNow)) {
      KELV_LOG(0x08, " send error!! in  CKelvSteamNetModuleClient::RunProc()\n");
      m_pConnect->SetStatusBits(CKelvNetNodeProc::STATUS_BIT_ZERO);
    }
  }
  if (m_pDatabase == nullptr) return;
  CKelvNetNodeProcConnect* pConnect = m_pConnect;
  // A failed send on any member's procedure marks the connect procedure, so it counts against the
  // whole link. The server marks just the procedure that failed.
  RunAll(m_pDatabase, &m_pRecvList, nNow, [pConnect](CKelvNetNodeProc*) {
    KELV_LOG(0x08, " send error!! in  CKelvSteamNetModuleClient::RunProc()\n");
    if (pConnect != nullptr) pConnect->SetStatusBits(CKelvNetNodeProc::STATUS_BIT_ZERO);
  });
  if (m_pConnect == nullptr) return;
  // Once the host link is down, the procedures of the other members are dropped and only the one
  // under the own id is kept. The module still counts as connected until Disconnect is called.
  if (m_pConnect->IsDisconnected()) {
    uint16_t nOwn = 0xFFFF;
    m_pConnect->GetNode(&nOwn);
    m_pDatabase->RemoveAllExcept(nOwn);
  } else {
    m_pDatabase->Refresh();
  }
}

// The shared table is updated even without a database. Node id -1 then applies the player number
// to all procedures, using the 0xFFFF host; any other id touches at most one.
void CKelvSteamNetModuleClient::SetPlayerNodeInfo(int32_t nNodeId, uint32_t nPlayerNo, uint32_t nValue) {
  SetPlayerNode(nPlayerNo, nNodeId, nValue);
  if (m_pDatabase == nullptr) return;
  if (nNodeId == -1) {
    int32_t n = 0;
    for (CKelvNetNodeProc* p = m_pDatabase->First(); p != nullptr && n < m_pDatabase->GetCount(); p = p->m_pNext, ++n)
      SetProcPlayer(p, nPlayerNo, true);
    return;
  }
  if (CKelvNetNodeProc* p = m_pDatabase->Find(uint16_t(nNodeId))) SetProcPlayer(p, nPlayerNo, false);
}

// ---------------------------------------------------------------------------------------------
// Server module

CKelvNetModuleServer::CKelvNetModuleServer()
    : m_pDatabase(nullptr),
      m_nOwnId(0),
      m_nPort(0),
      m_bStarted(0),
      m_anConfig{},
      m_pListen(nullptr),
      m_pRecvList(nullptr),
      m_pMesh(nullptr) {}

CKelvNetModuleServer::~CKelvNetModuleServer() {
  StopServer();
  delete m_pDatabase;
  DeleteList(&m_pRecvList);
}

bool CKelvNetModuleServer::Initialize(const uint32_t* pConfig, CKelvNetNodeNotify* pOwner) {
  if (pConfig != nullptr) std::memcpy(m_anConfig, pConfig, sizeof(m_anConfig));
  delete m_pDatabase;
  m_pDatabase = new (std::nothrow) CKelvSteamNetNodeProcDatabase(pOwner);
  return m_pDatabase != nullptr;
}

// The listening node is closed before the client links, and its procedure is deleted last. The
// database object stays, so StartServer can be called again without a new Initialize.
void CKelvNetModuleServer::StopServer() {
  if (!m_bStarted) return;
  KELV_LOG(0x01, " close connection in server \n");
  if (m_pListen != nullptr) m_pListen->CloseNode();
  if (m_pDatabase != nullptr) m_pDatabase->CloseAll();
  delete m_pListen;
  m_pListen = nullptr;
  m_bStarted = 0;
}

bool CKelvNetModuleServer::CloseNode(uint16_t nNodeId) {
  CKelvNetNodeProc* p = m_pDatabase != nullptr ? m_pDatabase->Find(nNodeId) : nullptr;
  if (p == nullptr) return false;
  p->SetStatusBits(CKelvNetNodeProc::STATUS_BIT_ZERO);
  return true;
}

// A failed send to one client stops the whole server, whereas a failure noticed in RunProc marks
// only that client's procedure. An absent database answers 0, as a successful send does.
int32_t CKelvNetModuleServer::PacketSend(const void* pPayload, uint32_t nLength, uint8_t nStream, uint16_t nNodeId,
                                         uint8_t nDataType, uint16_t nParam) {
  if (m_pDatabase == nullptr) return 0;
  if (m_pDatabase->SendById(E_NET_CMD_DATA, 1, pPayload, nLength, nStream, nNodeId, nNodeId, nDataType, nParam) < 0) {
    KELV_LOG(0x08, " send error!! nodeNo:%d in CKelvSteamNetModuleServer::RunProc()\n", nNodeId);
    StopServer();
    return -1;
  }
  return 0;
}

int32_t CKelvNetModuleServer::PacketSendByPlayerNo(const void* pPayload, uint32_t nLength, uint8_t nStream,
                                                   uint32_t nPlayerNo, uint8_t nDataType, uint16_t nParam) {
  const uint16_t nId = m_pDatabase != nullptr ? m_pDatabase->GetNodeIdByPlayerNo(nPlayerNo) : 0;
  if (nId == 0) return -1;
  return PacketSend(pPayload, nLength, nStream, nId, nDataType, nParam);
}

int32_t CKelvNetModuleServer::GetRecvPacket(void* pBuffer, int32_t nLength, uint16_t* pnSubject, uint8_t* pnDataType,
                                            uint8_t* pnParam) {
  return Receive(&m_pRecvList, pBuffer, nLength, pnSubject, pnDataType, pnParam);
}

// The host filter can copy and hold the same packet: the caller gets the bytes now and the whole
// packet again from pHeld.
int32_t CKelvNetModuleServer::GetRecvPacketFiltered(KelvHeldPacketQueue* pHeld, void* pBuffer, int32_t nLength,
                                                    uint16_t* pnSubject, uint8_t* pnDataType, uint8_t* pnParam) {
  return ReceiveFiltered(Filter::Host, pHeld, &m_pRecvList, pBuffer, nLength, pnSubject, pnDataType, pnParam);
}

int32_t CKelvNetModuleServer::HoldQuietRun(KelvHeldPacketQueue* pHeld, bool (*pfnQuiet)(uint8_t)) {
  return HoldRun(Filter::Host, pHeld, &m_pRecvList, pfnQuiet);
}

int32_t CKelvNetModuleServer::GetNodeIdList(uint16_t* pOut, int32_t nBufferBytes) const {
  return m_pDatabase != nullptr ? m_pDatabase->GetNodeIdList(pOut, nBufferBytes) : 0;
}

bool CKelvNetModuleServer::HasPendingSend(uint16_t nNodeId) const {
  const CKelvNetNodeProc* p = m_pDatabase != nullptr ? m_pDatabase->Find(nNodeId) : nullptr;
  return p != nullptr && p->HasSpoolData();
}

// The same order as on the client: the listening node was created with the mesh socket, so it goes
// before the socket does.
CKelvSteamNetModuleServer::~CKelvSteamNetModuleServer() {
  StopServer();
  CloseMeshSocket();
}

bool CKelvSteamNetModuleServer::Initialize(const uint32_t* pConfig, CKelvNetNodeNotify* pOwner) {
  return CKelvNetModuleServer::Initialize(pConfig, pOwner);
}

bool CKelvSteamNetModuleServer::CreateMeshSocket() {
  if (m_pMesh == nullptr) m_pMesh = NewMeshSocket();
  return m_pMesh != nullptr;
}

void CKelvSteamNetModuleServer::CloseMeshSocket() {
  if (m_pMesh == nullptr) return;
  m_pMesh->Close();
  delete m_pMesh;
  m_pMesh = nullptr;
}

bool CKelvSteamNetModuleServer::BindMeshSocket() { return BindMesh(m_pMesh) && ConfigureMeshSocket(); }

bool CKelvSteamNetModuleServer::ConfigureMeshSocket() {
  ConfigureMesh(m_pMesh, m_anConfig);
  return m_pMesh != nullptr;
}

// Follows the steps of the client's Connect, with a listening node in place of a connecting one.
// It refuses while started or before Initialize, and sets the members only at the end.
bool CKelvSteamNetModuleServer::StartServer(uint64_t nOwnId, uint16_t nPort) {
  if (m_bStarted || m_pDatabase == nullptr) return false;
  if (!CreateMeshSocket()) return false;
  BindMeshSocket();
  const SKelvNetAddressRecord r = CKelvNetAddress::MakeRecord(2, g_pfnKelvPortToLink(nPort), nOwnId);
  CKelvSteamNetNode* pNode = CKelvSteamNetNode::CreateOwning(m_anConfig, m_pMesh);
  if (pNode == nullptr) return false;
  pNode->Listen(&r, 16);
  CKelvSteamNetNodeProcListen* pListen = nullptr;
  try {
    pListen = new CKelvSteamNetNodeProcListen();
  } catch (const std::bad_alloc&) {
    delete pNode;
    return false;
  }
  pListen->Attach(-1, pNode, CKelvNetNodeProc::STATUS_BIT_LISTEN);
  pListen->CreateSpool();
  m_pListen = pListen;
  m_nOwnId = nOwnId;
  m_nPort = nPort;
  m_bStarted = 1;
  return true;
}

// The listening procedure runs ahead of the client procedures. Its failed send is only logged,
// without a status bit, so the server goes on. Refresh then follows on every tick that has a
// database.
void CKelvSteamNetModuleServer::RunProc() {
  const uint32_t nNow = KelvTickMs();
  if (m_pDatabase != nullptr) m_pDatabase->BeginFrame();
  if (m_pListen != nullptr) {
    m_pListen->BeginProc();
    m_pListen->RunProc(m_pDatabase, &m_pRecvList, nNow);
    if (!m_pListen->PostProc(m_pDatabase, &m_pRecvList, nNow))
      KELV_LOG(0x01, " send error!! in CKelvSteamNetModuleServer::RunProc()\n");
  }
  if (m_pDatabase == nullptr) return;
  RunAll(m_pDatabase, &m_pRecvList, nNow, [](CKelvNetNodeProc* p) {
    KELV_LOG(0x08, " send error!! nodeNo:%d in CKelvSteamNetModuleServer::RunProc()\n", p->GetNodeId());
    p->SetStatusBits(CKelvNetNodeProc::STATUS_BIT_ZERO);
  });
  m_pDatabase->Refresh();
}

// A negative id changes only the shared table; unlike the client, the server does not apply it to
// all procedures.
void CKelvSteamNetModuleServer::SetPlayerNodeInfo(int32_t nNodeId, uint32_t nPlayerNo, uint32_t nValue) {
  SetPlayerNode(nPlayerNo, nNodeId, nValue);
  if (m_pDatabase == nullptr || nNodeId < 0) return;
  if (CKelvNetNodeProc* p = m_pDatabase->Find(uint16_t(nNodeId))) SetProcPlayer(p, nPlayerNo, false);
}

// ---------------------------------------------------------------------------------------------
// Orders, client and server objects, player array

bool CKelvNetNodeOrderList::Push(int32_t nKind, int32_t nNodeId, uint32_t n1, uint32_t n2) {
  // False means only that memory ran out. NotifyDelNode depends on that answer.
  auto* p = new (std::nothrow) CKelvSteamNetNodeOrderQueue();
  if (p == nullptr) return false;
  p->m_nKind = nKind;
  p->m_nNodeID = nNodeId;
  p->m_nValue1 = n1;
  p->m_nValue2 = n2;
  // Walking the address of the link rather than the entry lets the same store serve an empty list,
  // where it sets m_pHead, and a filled one, where it sets the last entry's m_pNext.
  CKelvSteamNetNodeOrderQueue** pp = &m_pHead;
  while (*pp != nullptr) pp = &(*pp)->m_pNext;
  *pp = p;
  return true;
}

// A null pOut discards the order, which is how Clear empties the list. When the list is empty,
// pOut is left unwritten.
bool CKelvNetNodeOrderList::Pop(SKelvNetNodeOrder* pOut) {
  CKelvSteamNetNodeOrderQueue* p = m_pHead;
  if (p == nullptr) return false;
  if (pOut != nullptr) *pOut = SKelvNetNodeOrder{p->m_nKind, p->m_nNodeID, p->m_nValue1, p->m_nValue2};
  m_pHead = p->m_pNext;
  delete p;
  return true;
}

void CKelvNetNodeOrderList::Clear() {
  while (Pop(nullptr)) {
  }
}

CKelvSteamNetClient::CKelvSteamNetClient(uint64_t nServerId, uint32_t nJoin1, uint32_t nJoin2, const uint32_t* pConfig)
    : m_pModule(new (std::nothrow) CKelvSteamNetModuleClient()) {
  // The module is set up in the body because it is given this object to notify, and m_orders,
  // declared after m_pModule, has to exist by then. The constructor reports no failure; callers
  // can look at GetModule and its IsConnected.
  if (m_pModule == nullptr) return;
  m_pModule->Initialize(pConfig != nullptr ? pConfig : g_anKelvClientConfig, this);
  m_pModule->Connect(nServerId, kSteamListenChannel, nJoin1, nJoin2);
}

// The order list outlives the module here, since members are destroyed after the body. An order
// queued while the module shuts down is freed by the list's own destructor.
CKelvSteamNetClient::~CKelvSteamNetClient() {
  m_orders.Clear();
  delete m_pModule;
}

// The order carries words 0, 2 and 3 of the join record: the node id and the two values. Word 1 is
// not passed on.
void CKelvSteamNetClient::NotifyAddNode(const SKelvNetJoinRecord& r) {
  m_orders.Push(NET_NODE_ORDER_ADDPLAYER, int32_t(r.an[0]), r.an[2], r.an[3]);
}

// A lost leave order would keep the member in the game's view for good, so if it cannot be queued
// the whole link is dropped, a state that IsConnected shows.
void CKelvSteamNetClient::NotifyDelNode(uint16_t nNodeId) {
  if (!m_orders.Push(NET_NODE_ORDER_DELPLAYER, nNodeId, 0, 0) && m_pModule != nullptr) m_pModule->Disconnect();
}

CKelvSteamNetServer::CKelvSteamNetServer(uint64_t nOwnId) : m_pModule(new (std::nothrow) CKelvSteamNetModuleServer()) {
  if (m_pModule == nullptr) return;
  m_pModule->Initialize(g_anKelvHostConfig, this);
  m_pModule->StartServer(nOwnId, kSteamListenChannel);
}

CKelvSteamNetServer::~CKelvSteamNetServer() {
  m_orders.Clear();
  delete m_pModule;
}

void CKelvSteamNetServer::NotifyAddNode(const SKelvNetJoinRecord& r) {
  m_orders.Push(NET_NODE_ORDER_ADDPLAYER, int32_t(r.an[0]), r.an[2], r.an[3]);
}

// As on the client, a leave order that cannot be queued must not go unnoticed; here the price is
// stopping the server for everyone.
void CKelvSteamNetServer::NotifyDelNode(uint16_t nNodeId) {
  if (!m_orders.Push(NET_NODE_ORDER_DELPLAYER, nNodeId, 0, 0) && m_pModule != nullptr) m_pModule->StopServer();
}

// Entries are not checked for duplicates, and Find answers only the first of several with the same
// id.
bool CKelvSteamNetPlayerArray::Push(const Entry& e) {
  if (m_nCount >= kCapacity) return false;
  m_a[m_nCount++] = e;
  return true;
}

// Closes the gap and keeps the order: with four entries, removing index 1 moves 2 and 3 down to 1
// and 2 and blanks slot 3. Indexes above the removed one shift, so a loop that removes while
// counting up must not advance after a removal.
bool CKelvSteamNetPlayerArray::RemoveAt(int32_t nIndex) {
  if (nIndex < 0 || nIndex >= m_nCount) return false;
  for (int32_t i = nIndex; i + 1 < m_nCount; ++i) m_a[i] = m_a[i + 1];
  --m_nCount;
  m_a[m_nCount] = Entry{};
  return true;
}

void CKelvSteamNetPlayerArray::Clear() {
  for (Entry& e : m_a) e = Entry{};
  m_nCount = 0;
}

// The pointer leads into the array itself, so after RemoveAt or Clear it may show another entry or
// a blank one.
const CKelvSteamNetPlayerArray::Entry* CKelvSteamNetPlayerArray::At(int32_t nIndex) const {
  return nIndex >= 0 && nIndex < m_nCount ? &m_a[nIndex] : nullptr;
}

// Only the low 16 bits of the stored id count: an entry with -1 is found as 65535. Blank slots
// past the count are not searched, so id 0 does not match them.
int32_t CKelvSteamNetPlayerArray::Find(uint16_t nNodeId) const {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (uint16_t(m_a[i].nNodeId) == nNodeId) return i;
  return -1;
}

}  // namespace KELV
