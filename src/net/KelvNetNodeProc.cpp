/*
 * Runs the links of a session: a database lists one procedure per node, and a procedure pairs the
 * node's sockets with a stream spool, a status word and a countdown. Received packets pass through
 * the receive loop to Dispatch, whose handlers return the link's next status word; STATUS_BIT_ZERO
 * ends the loop. Sending starts at the database, which builds a packet and hands it to a procedure
 * that chooses stream, datagram or mesh. A listening procedure turns accepted connections into
 * server procedures, while a connecting one goes through connect, checks and join. Time-outs fire
 * only from PostProc.
 */
#include "net/KelvNetNodeProc.h"

#include <atomic>
#include <cstring>
#include <new>

#include "net/KelvNetNode.h"
#include "net/KelvNetPacket.h"
#include "net/KelvNetTCPSpool.h"
#include "net/KelvNetUtil.h"
#include "net/KelvSteamNetSocket.h"

namespace KELV {

namespace {

// Raised by the procedure's constructor and lowered by its destructor, so it also counts
// procedures that are in no database.
std::atomic<int32_t> g_nProcLive{0};

constexpr uint8_t kControlType = 4;
constexpr uint16_t kControlParam = 255;
constexpr int32_t kLinkTimeoutMs = 25000;
constexpr int32_t kCheckIntervalMs = 1000;

// These helpers fix the wire order as low byte first, whatever the machine's own order: 0x1234 is
// written as 34 12.
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Word 1 is not set and stays 0; the two values from the join request go in words 2 and 3.
SKelvNetJoinRecord MakeJoinRecord(uint16_t nNodeId, uint32_t n1, uint32_t n2) {
  SKelvNetJoinRecord r{};
  r.an[0] = nNodeId;
  r.an[2] = n1;
  r.an[3] = n2;
  return r;
}

}  // namespace

int32_t KelvNodeProcLiveCount() { return g_nProcLive.load(); }

// The offsets are a wire format shared with Read, so the two must change together. The block is
// cleared first because the fields leave gaps, such as bytes 33 to 39 after the valid flag, which
// would otherwise send stray memory.
void SKelvNetClientInfo::Write(uint8_t* p) const {
  std::memset(p, 0, kClientInfoSize);
  PutU16(p + 8, address.nReserved);
  PutU16(p + 10, address.nFamily);
  PutU16(p + 12, address.nPort);
  PutU16(p + 14, address.nVirtualPort);
  PutU32(p + 16, address.nHostLow);
  PutU32(p + 20, address.nHostHigh);
  std::memcpy(p + 24, address.abyReserved, 8);
  p[32] = bValid;
  PutU16(p + 40, nNodeId);
  PutU32(p + 44, nPlayerNo);
}

// Takes no length, so the caller must first make sure that kClientInfoSize bytes are there, as the
// connect procedure's NotifyJoin does.
void SKelvNetClientInfo::Read(const uint8_t* p) {
  address.nReserved = GetU16(p + 8);
  address.nFamily = GetU16(p + 10);
  address.nPort = GetU16(p + 12);
  address.nVirtualPort = GetU16(p + 14);
  address.nHostLow = GetU32(p + 16);
  address.nHostHigh = GetU32(p + 20);
  std::memcpy(address.abyReserved, p + 24, 8);
  bValid = p[32];
  nNodeId = GetU16(p + 40);
  nPlayerNo = GetU32(p + 44);
}

void CKelvNetNodeNotify::NotifyAddNode(const SKelvNetJoinRecord&) {}
void CKelvNetNodeNotify::NotifyDelNode(uint16_t) {}

// ---------------------------------------------------------------------------------------------
// CKelvNetNodeProc

CKelvNetNodeProc::CKelvNetNodeProc()
    : m_nStatusBit(0),
      m_pNode(nullptr),
      m_clientInfo{},
      m_nLastTick(0),
      m_nInterval(0),
      m_nRemaining(0),
      m_nSpoolCount(0),
      m_pSpool(nullptr),
      m_nNodeId(-1),
      m_anCounters{},
      m_nLastSource(RECV_FROM_STREAM) {
  ++g_nProcLive;
  // Until Attach the procedure has no id: m_nNodeId is -1 and the client information holds 0xFFFF,
  // its 16-bit form. Lookups and sends test for the negative value.
  m_clientInfo.nPlayerNo = kNoPlayer;
  m_clientInfo.nNodeId = 0xFFFF;
}

CKelvNetNodeProc::~CKelvNetNodeProc() {
  delete m_pSpare;
  ReleaseNode();
  --g_nProcLive;
}

void CKelvNetNodeProc::ReleaseNode() {
  delete m_pSpool;
  m_pSpool = nullptr;
  delete m_pNode;
  m_pNode = nullptr;
}

// Takes ownership of pNode and resets the link's state. The spool, timer and address are cleared
// here, so CreateSpool, SetTimer and any change to the address must come after it. The player
// number and the node id in the client information are left as they were. With a node, a status of
// 0 becomes STREAM and DATAGRAM together.
void CKelvNetNodeProc::Attach(int32_t nNodeId, CKelvNetNode* pNode, uint16_t nStatus) {
  m_nNodeId = nNodeId;
  // Attaching the node already held must not delete it, hence the comparison.
  if (m_pNode != pNode) delete m_pNode;  // the procedure owns its node
  m_pNode = pNode;
  m_nStatusBit = nStatus;
  delete m_pSpool;
  m_pSpool = nullptr;
  m_nLastTick = 0;
  m_nInterval = 0;
  m_nRemaining = 0;
  m_nSpoolCount = 0;
  std::memset(m_anCounters, 0, sizeof(m_anCounters));
  std::memset(&m_clientInfo.address, 0, sizeof(m_clientInfo.address));
  m_clientInfo.bValid = 1;
  if (pNode != nullptr) m_nStatusBit = uint16_t(m_nStatusBit | STATUS_BIT_STREAM | STATUS_BIT_DATAGRAM);
}

bool CKelvNetNodeProc::GetNode(uint16_t* pnNodeId) const {
  if (pnNodeId != nullptr) *pnNodeId = uint16_t(m_nNodeId);
  return true;
}

// Clearing m_nLastTick makes the next PostProc record its tick without subtracting anything, so
// the time before that call does not count. This sets the countdown but does not enable it.
void CKelvNetNodeProc::SetTimer(int32_t nMs) {
  m_nLastTick = 0;
  m_nInterval = nMs;
  m_nRemaining = nMs;
}

// On a node that borrows its sockets this only drops the pointers, so closing a shared link leaves
// the real connection open.
void CKelvNetNodeProc::CloseNode() {
  if (m_pNode != nullptr) m_pNode->CloseSockets();
}

void CKelvNetNodeProc::GetCounters(uint32_t* pOut) const {
  if (pOut != nullptr) std::memcpy(pOut, m_anCounters, sizeof(m_anCounters));
}

bool CKelvNetNodeProc::CreateSpool() {
  if (m_pSpool != nullptr) return true;
  try {
    m_pSpool = new CKelvSteamNetTCPSpool();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CKelvNetNodeProc::HasSpoolData() const { return m_pSpool != nullptr && m_pSpool->GetCount() > 0; }

// Asks first whether the listening stream is readable, so with no connection waiting the result is
// null and the node's Accept is not called.
CKelvNetNode* CKelvNetNodeProc::Accept() {
  if (m_pNode == nullptr || !m_pNode->IsStreamReadable()) return nullptr;
  return m_pNode->Accept();
}

int32_t CKelvNetNodeProc::Recv(CKelvNetPacket* pPacket, CKelvNetAddress* pFrom) {
  return Recv(pPacket, pFrom, nullptr);
}

// The stream's next packet, or NET_RECV_STATUS_NON when it has none whole. *pbQuiet (when
// given) tells whether the stream had nothing at all to read.
int32_t CKelvNetNodeProc::RecvFromStream(CKelvNetPacket* pPacket, bool* pbQuiet) {
  const bool bReadable = m_pNode->IsStreamReadable();
  if (pbQuiet != nullptr) *pbQuiet = !bReadable;
  if (!bReadable || m_pSpool == nullptr) return NET_RECV_STATUS_NON;
  uint8_t* ab = pPacket->GetReceiveBuffer();
  const int32_t n = m_pSpool->Recv(m_pNode, ab, CKelvNetPacket::kMaxSize);
  if (n > 0) {
    ++m_anCounters[1];
    m_nLastSource = RECV_FROM_STREAM;
    if (!pPacket->Parse(ab, n)) return NET_RECV_STATUS_DATA_ERRROR;
    pPacket->SetSource(RECV_FROM_STREAM);
    return NET_RECV_STATUS_RECV;
  }
  // A result of 0 or -2 means only that no whole packet is there yet. Other negative results end
  // the link, but the caller still gets NET_RECV_STATUS_NON, so a failed stream shows in
  // m_nStatusBit and not in the return value.
  if (n < 0 && n != -2) m_nStatusBit = STATUS_BIT_ZERO;
  return NET_RECV_STATUS_NON;
}

int32_t CKelvNetNodeProc::Recv(CKelvNetPacket* pPacket, CKelvNetAddress* pFrom, bool* pbStreamQuiet) {
  if (m_pNode == nullptr || pPacket == nullptr) return NET_RECV_STATUS_NON;
  // The stream goes before the datagrams. A stream found with nothing to read is not asked again
  // before each datagram of the caller's run, but once more when the datagrams run out.
  const bool bStreamFirst = pbStreamQuiet == nullptr || !*pbStreamQuiet;
  // On a caller's first call the flag is false and the order is stream, datagram, mesh. Once the
  // stream was found quiet, the order becomes datagram, stream, mesh, which saves a stream query
  // per waiting datagram.
  if (bStreamFirst) {
    const int32_t r = RecvFromStream(pPacket, pbStreamQuiet);
    if (r != NET_RECV_STATUS_NON) return r;
  }
  // The bytes are read straight into the packet and parsed where they lie.
  uint8_t* ab = pPacket->GetReceiveBuffer();
  constexpr int32_t kCapacity = CKelvNetPacket::kMaxSize;
  {
    // Zero and negative results both count as no datagram waiting, and the search goes on to the
    // next source.
    const int32_t n = m_pNode->RecvWaitingDatagramFrom(ab, kCapacity, pFrom);
    if (n > 0) {
      ++m_anCounters[3];
      m_nLastSource = RECV_FROM_DATAGRAM;
      if (!pPacket->Parse(ab, n)) return NET_RECV_STATUS_DATA_ERRROR;
      pPacket->SetSource(RECV_FROM_DATAGRAM);
      return NET_RECV_STATUS_RECV;
    }
  }
  if (!bStreamFirst) {
    const int32_t r = RecvFromStream(pPacket, pbStreamQuiet);
    if (r != NET_RECV_STATUS_NON) return r;
  }
  if (m_pNode->IsMeshReadable()) {
    const int32_t n = m_pNode->RecvMeshFrom(ab, kCapacity, pFrom);
    // Unlike the datagram read above, a negative result here is reported as a socket error, which
    // makes the receive loop end this link. An empty message is only skipped. Good mesh packets
    // share counter 3 with the datagrams.
    if (n < 0) return NET_RECV_STATUS_SOCKET_ERRROR;
    if (n == 0) return NET_RECV_STATUS_ZERO_BYTE;
    ++m_anCounters[3];
    m_nLastSource = RECV_FROM_MESH;
    // Anyone can send on the shared mesh channel: bad bytes there are dropped, not held against
    // this link.
    if (!pPacket->Parse(ab, n)) {
      CountDropped();
      return NET_RECV_STATUS_DROPPED;
    }
    pPacket->SetSource(RECV_FROM_MESH);
    return NET_RECV_STATUS_RECV;
  }
  return NET_RECV_STATUS_NON;
}

void CKelvNetNodeProc::CountDropped() {
  ++m_nDropped;
  KELV_LOG(0x40, " dropped a received packet on node %d (%u dropped)\n", int(GetLinkNodeId()), m_nDropped);
}

// Chooses the route: packets with the stream flag go to the spool, data types 7 and 8 to the mesh
// socket, and the rest to the link's datagram address. Only the stream route can return -1; the
// others return 0 whatever the socket reports.
int32_t CKelvNetNodeProc::SendToPacket(const CKelvNetPacket& packet) {
  if (packet.GetStreamFlag() != 0) {
    if (m_pSpool == nullptr || m_pSpool->Push(m_pNode, packet.GetBytes(), packet.GetByteCount()) < 0) return -1;
    ++m_anCounters[0];
    return 0;
  }
  const uint8_t nType = packet.GetDataType();
  if (nType == 7 || nType == 8) {
    // Host 0 means that no mesh address is known for the node, so nothing is sent to it.
    if (m_clientInfo.Host() != 0 && m_pNode != nullptr) {
      CKelvNetAddress to;
      to.Set(&m_clientInfo.address);
      KELV_LOG(0x1000, " SendToPacket by UdpMesh to IP:%s, port:%d, vport:%d, nodeID:%d\n", "0.0.0.0",
               m_clientInfo.address.nPort, m_clientInfo.address.nVirtualPort, m_nNodeId);
      m_pNode->SendMeshTo(packet.GetBytes(), packet.GetByteCount(), &to);
    }
  } else if (m_pNode != nullptr) {
    m_pNode->SendDatagramTo(packet.GetBytes(), packet.GetByteCount(), &m_datagram);
  }
  ++m_anCounters[2];
  return 0;
}

bool CKelvNetNodeProc::PostProc(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList, uint32_t nTick) {
  if ((m_nStatusBit & STATUS_BIT_ENABLE_TIMEOUT) != 0 && m_nLastTick != 0) {
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms. The time-out needs a value below zero: with 1000 left, a step of 1000 gives 0 and
    // does not fire, and a next step of 16 gives -16 and does.
    m_nRemaining -= int32_t(nTick - m_nLastTick);
    if (m_nRemaining < 0) NotifyTimeout(pDb, ppRecvList);
  }
  // Stored after NotifyTimeout because a handler that calls SetTimer clears the last tick. Setting
  // it here starts the new interval at this tick.
  m_nLastTick = nTick;
  if ((m_nStatusBit & STATUS_BIT_STREAM) != 0 && m_pSpool != nullptr) {
    const bool bOk = m_pSpool->PostProc(m_pNode);
    m_nSpoolCount = m_pSpool->GetCount();
    return bOk;
  }
  return true;
}

// The returned value replaces the link's whole status word. An unknown command gives
// STATUS_BIT_ZERO and so ends the link, which means a new command needs a case here before a peer
// may send it.
uint16_t CKelvNetNodeProc::Dispatch(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                                    const CKelvNetPacket& packet) {
  switch (packet.GetCommand()) {
    case E_NET_CMD_CONNECT: return NotifyConnect(pDb, ppRecvList, packet);
    case E_NET_CMD_JOIN: return NotifyJoin(pDb, ppRecvList, packet);
    case E_NET_CMD_REMOVE: return NotifyRemove(pDb, ppRecvList, packet);
    case E_NET_CMD_DATA: return NotifyData(pDb, ppRecvList, packet);
    case E_NET_CMD_CHECK: return NotifyCheck(pDb, ppRecvList, packet);
    case E_NET_CMD_MESH_CHECK: return NotifyUdpMeshCheck(pDb, ppRecvList, packet);
    case E_NET_CMD_MESH_RECHECK: return NotifyReUdpMeshCheck(pDb, ppRecvList, packet);
    default: return STATUS_BIT_ZERO;
  }
}

uint16_t CKelvNetNodeProc::NotifyRemove(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket**, const CKelvNetPacket& packet) {
  if (packet.GetPhase() != 1 || packet.GetPayloadLength() != 2 || pDb == nullptr) return m_nStatusBit;
  CKelvNetNodeProc* p = pDb->Find(GetU16(packet.GetPayload()));
  // This procedure's own receive loop is still running, and Remove deletes its argument, so a
  // packet naming this node must not remove it. The id is read low byte first: 05 01 is node 261.
  if (p != nullptr && p != this) pDb->Remove(p);
  return m_nStatusBit;
}

// Hands a data packet to the caller's list, which then holds it. Packets that come before the link
// has joined are ignored without being counted as dropped.
uint16_t CKelvNetNodeProc::NotifyData(CKelvNetNodeProcDatabase*, CKelvNetPacket** ppRecvList,
                                      const CKelvNetPacket& packet) {
  if ((m_nStatusBit & STATUS_BIT_JOIN) == 0 || ppRecvList == nullptr) return m_nStatusBit;
  // Limits how many packets one link can put on the list. At the limit, further packets are
  // counted as dropped and the link stays up.
  if (m_nKeptThisFrame >= kRecvKeepPerFrame) {
    CountDropped();
    return m_nStatusBit;
  }
  // The receive loop's own packet goes on the list as it is; another is copied.
  CKelvNetPacket* pCopy = nullptr;
  // Clearing m_pReceiving tells RunReceiveLoop that its packet was taken and must not be used
  // again. A mesh packet arrives here through the sender's procedure without that pointer set, so
  // it is copied and the loop keeps its buffer.
  if (m_pReceiving == &packet) {
    pCopy = m_pReceiving;
    m_pReceiving = nullptr;
  } else {
    pCopy = CKelvNetPacket::NewKept(packet);
  }
  if (pCopy == nullptr) {
    KELV_LOG(0x40, " can't alloc pCRecvPacket  in CKelvNetNodeProcServer::NotifyData()\n");
    // Running out of memory here ends the link when the packet came through Dispatch, as the
    // receive loop stores this value. For a mesh packet the loop ignores the result.
    return STATUS_BIT_ZERO;
  }
  ++m_nKeptThisFrame;
  // Credited to this link, whatever node id the header names.
  pCopy->SetSenderNodeId(GetLinkNodeId());
  CKelvNetPacket::AppendToList(ppRecvList, pCopy);
  return m_nStatusBit;
}

// The packet is about this node but travels through the procedure registered as nThrough; when
// that id is not in the database, SendById sends nothing.
void CKelvNetNodeProc::Reply(CKelvNetNodeProcDatabase* pDb, uint16_t nThrough, uint8_t nCommand, uint8_t nPhase,
                             uint8_t nStream) {
  if (pDb == nullptr || m_nNodeId < 0) return;
  pDb->SendById(nCommand, nPhase, nullptr, 0, nStream, uint16_t(m_nNodeId), nThrough, kControlType, kControlParam);
}

// Phase 0 is the question and phase 2 the answer. The answer goes back on the stream, by way of
// the node the packet names as its subject, and only receiving an answer sets CHECK_OK.
uint16_t CKelvNetNodeProc::NotifyCheck(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket**, const CKelvNetPacket& packet) {
  if (packet.GetPhase() == 0) {
    Reply(pDb, packet.GetSubjectNodeId(), E_NET_CMD_CHECK, 2, 1);
    if (m_datagram.IsValid() && pDb != nullptr)
      pDb->Send(E_NET_CMD_CHECK, 0, nullptr, 0, 0, uint16_t(m_nNodeId), this, kControlType, kControlParam);
  } else if (packet.GetPhase() == 2) {
    return uint16_t(m_nStatusBit | STATUS_BIT_CHECK_OK);
  }
  return m_nStatusBit;
}

uint16_t CKelvNetNodeProc::NotifyUdpMeshCheck(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket**,
                                              const CKelvNetPacket& packet) {
  if (packet.GetPhase() == 0) {
    // A question gets two packets: the answer on the stream, then a MESH_RECHECK question without
    // the stream flag, so that the other direction is tried too.
    Reply(pDb, packet.GetSubjectNodeId(), E_NET_CMD_MESH_CHECK, 2, 1);
    Reply(pDb, packet.GetSubjectNodeId(), E_NET_CMD_MESH_RECHECK, 0, 0);
  } else if (packet.GetPhase() == 2) {
    return uint16_t(m_nStatusBit | STATUS_BIT_MESH_OK);
  }
  return m_nStatusBit;
}

// Phase 0 gets no answer here; the client procedure overrides this method to give one.
uint16_t CKelvNetNodeProc::NotifyReUdpMeshCheck(CKelvNetNodeProcDatabase*, CKelvNetPacket**,
                                                const CKelvNetPacket& packet) {
  if (packet.GetPhase() == 2) return uint16_t(m_nStatusBit | STATUS_BIT_MESH_OK);
  return m_nStatusBit;
}

// Reads until no source has a packet or the link fails. nOnlyLink is -1 for a server link, or the
// id that packets must carry on a connecting link. m_pSpare belongs to this procedure and is
// filled again and again until NotifyData keeps it.
void CKelvNetNodeProc::RunReceiveLoop(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList, int32_t nOnlyLink,
                                      bool bRewindBeforeJoin) {
  CKelvNetAddress from;
  // Whether the stream had nothing to read when last asked, since which only data packets were
  // taken: keeping them neither sends nor answers, so nothing of this thread fills the stream.
  bool bStreamQuiet = false;
  for (;;) {
    // Read into a packet of the block pool, so that a data packet is kept without a copy.
    if (m_pSpare == nullptr) m_pSpare = CKelvSteamNetPacket::NewReceiving();
    // Without a buffer nothing is read, and the link's status does not change.
    if (m_pSpare == nullptr) return;
    CKelvNetPacket& packet = *m_pSpare;
    const int32_t r = Recv(&packet, &from, &bStreamQuiet);
    if (r == NET_RECV_STATUS_NON) return;
    if (r == NET_RECV_STATUS_DATA_ERRROR || r == NET_RECV_STATUS_SOCKET_ERRROR) {
      m_nStatusBit = STATUS_BIT_ZERO;
      return;
    }
    if (r == NET_RECV_STATUS_ZERO_BYTE || r == NET_RECV_STATUS_DROPPED) continue;  // nothing to dispatch
    if (m_nStatusBit == STATUS_BIT_ZERO) return;   // the stream failed under this read
    // The stream and datagram sockets also serve the other nodes' shared links. With nOnlyLink 7,
    // a packet whose header names link 9 is read and skipped without being counted.
    if (nOnlyLink >= 0 && packet.GetLinkNodeId() != uint16_t(nOnlyLink)) continue;
    if (m_nLastSource == RECV_FROM_MESH) {
      // The shared mesh channel carries only voice data of known members; it goes to the
      // sender's own procedure.
      SKelvNetAddressRecord a{};
      CKelvNetNodeProc* pSender = nullptr;
      // A mesh sender is known by the host in its address, not by the node id in the packet
      // header, so a packet is credited to the member whose stored host matches.
      if (pDb != nullptr && from.GetRecord(&a))
        pSender = pDb->FindByHost(uint64_t(a.nHostLow) | uint64_t(a.nHostHigh) << 32);
      const uint8_t nType = packet.GetDataType();
      if (pSender == nullptr || packet.GetCommand() != E_NET_CMD_DATA || (nType != 7 && nType != 8)) {
        CountDropped();
        continue;
      }
      // Only the list entry matters here. The returned status belongs to the sender's link and
      // must not be stored as this link's.
      pSender->NotifyData(pDb, ppRecvList, packet);
      continue;
    }
    // Any other command may answer or change the link: the stream is asked again first.
    if (packet.GetCommand() != E_NET_CMD_DATA) bStreamQuiet = false;
    m_pReceiving = &packet;
    const uint16_t nStatus = Dispatch(pDb, ppRecvList, packet);
    // Kept on the list: the next read takes a new packet.
    if (m_pReceiving == nullptr) m_pSpare = nullptr;
    m_pReceiving = nullptr;
    // This overwrites the status word, so a bit that a handler sets in m_nStatusBit lasts only if
    // the handler also returns it. Handlers therefore return the old bits plus the new one.
    m_nStatusBit = nStatus;
    if (nStatus == STATUS_BIT_ZERO) return;
    if (bRewindBeforeJoin || (nStatus & STATUS_BIT_JOIN) != 0) {
      // A server link moves to the 25 s limit with each dispatched packet once it has joined. A
      // connecting link keeps the interval its own NotifyTimeout chose, which may be the 1 s check
      // step.
      if (nOnlyLink < 0) {
        SetTimer(kLinkTimeoutMs);
        EnableTimer();
      }
      RewindTimer();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Server and listening procedures

void CKelvNetNodeProcServer::RunProc(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList, uint32_t) {
  // Before it joins, a link's packets do not put off its time-out: a connection that never joins
  // ends (and frees its port) 25 s after it was accepted.
  RunReceiveLoop(pDb, ppRecvList, -1, false);
}

// The other nodes are told before the status is cleared; the procedure itself is not deleted here,
// as it is still inside its own PostProc.
void CKelvNetNodeProcServer::NotifyTimeout(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket**) {
  if (m_nNodeId >= 0 && pDb != nullptr) pDb->SendRemoveNode(uint16_t(m_nNodeId));
  m_nStatusBit = STATUS_BIT_ZERO;
}

uint16_t CKelvSteamNetNodeProcServer::NotifyJoin(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket**,
                                                 const CKelvNetPacket& packet) {
  if (packet.GetPhase() != 0 || (m_nStatusBit & STATUS_BIT_STREAM) == 0) return m_nStatusBit;
  if (packet.GetPayloadLength() != 8) return m_nStatusBit;
  // Worked out up front because the receive loop stores the returned value over the JOIN bit that
  // NotifyJoinNode sets through the database.
  const uint16_t nNew = uint16_t(m_nStatusBit | STATUS_BIT_JOIN);
  if (m_nNodeId < 0 || pDb == nullptr) return nNew;
  const uint16_t nId = uint16_t(m_nNodeId);
  const uint8_t* p = packet.GetPayload();
  // The order matters. The joining side ignores member records until it has JOIN, so the phase 2
  // acceptance goes out first, then the records of the joined nodes, then the new record to all.
  // The new node is already marked as joined, so it also gets its own record, which it skips by
  // id.
  pDb->NotifyJoinNode(nId, MakeJoinRecord(nId, GetU32(p), GetU32(p + 4)));
  pDb->Send(E_NET_CMD_JOIN, 2, nullptr, 0, 1, nId, this, kControlType, kControlParam);
  pDb->SendDatabaseInformation(nId, kControlType, kControlParam);
  uint8_t ab[kClientInfoSize];
  m_clientInfo.Write(ab);
  pDb->Sendall(E_NET_CMD_JOIN, 1, ab, sizeof(ab), 1, nId, kControlType, kControlParam);
  return nNew;
}

// Two addresses result: m_datagram keeps the given port for this link's datagrams, while the
// client information gets the mesh channel, as that is the address members use for types 7 and 8.
void CKelvSteamNetNodeProcServer::SetClientAddress(const CKelvNetAddress& address) {
  m_datagram = address;
  SKelvNetAddressRecord r{};
  if (address.GetRecord(&r)) {
    r.nPort = kSteamMeshChannel;
    m_clientInfo.address = r;
  }
}

// Uses the immediate close for the stream, where the other procedures close in the orderly way.
void CKelvNetNodeProcListen::CloseNode() {
  if (m_pNode != nullptr) m_pNode->AbortSockets();
}

// Takes at most one connection per call. The local port of the accepted datagram socket becomes
// the node id, which ties the uniqueness of ids to that of those ports.
void CKelvSteamNetNodeProcListen::RunProc(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket**, uint32_t) {
  CKelvNetNode* pNew = Accept();
  if (pNew == nullptr) return;
  CKelvNetAddress stream, datagram;
  SKelvNetAddressRecord s{}, d{};
  pNew->GetStreamLocalAddress(&stream);
  pNew->GetDatagramLocalAddress(&datagram);
  stream.GetRecord(&s);
  datagram.GetRecord(&d);
  const uint16_t nStreamPort = s.nPort;
  const uint16_t nDatagramPort = d.nPort;
  CKelvSteamNetNodeProcServer* pServer = nullptr;
  try {
    pServer = new CKelvSteamNetNodeProcServer();
  } catch (const std::bad_alloc&) {
    delete pNew;
    return;
  }
  // From here pServer owns pNew, so the failure path below deletes only pServer. The address and
  // timer are set afterwards because Attach clears them.
  pServer->Attach(nDatagramPort, pNew, STATUS_BIT_CONNECT);
  SKelvNetClientInfo& info = pServer->ClientInfo();
  info.address = CKelvNetAddress::MakeRecord(2, kSteamMeshChannel, uint64_t(s.nHostLow) | uint64_t(s.nHostHigh) << 32);
  info.nNodeId = nDatagramPort;
  info.nPlayerNo = kNoPlayer;
  pServer->SetTimer(kLinkTimeoutMs);
  pServer->EnableTimer();
  // Ownership passes to the database only when Add succeeds. Any earlier failure, a null database
  // included, deletes the procedure and with it the connection.
  if (!pServer->CreateSpool() || pDb == nullptr || !pDb->Add(pServer)) {
    KELV_LOG(0x01, " can't add node proc in CKelvSteamNetNodeProcListen::RunProc()\n");
    delete pServer;
    return;
  }
  // Four bytes, stream port then datagram port. TakeConnectOk checks the length and reads the
  // second value at offset 2, and it takes the packet's subject as its node id.
  uint8_t ab[4];
  PutU16(ab, nStreamPort);
  PutU16(ab + 2, nDatagramPort);
  pDb->Send(E_NET_CMD_CONNECT, 2, ab, sizeof(ab), 1, nDatagramPort, pServer, kControlType, kControlParam);
}

// ---------------------------------------------------------------------------------------------
// Connect and client procedures

CKelvNetNodeProcConnect::CKelvNetNodeProcConnect()
    : m_pClient(nullptr), m_bClientInDb(false), m_nCheckRetries(3), m_bTryJoin(false) {}

CKelvNetNodeProcConnect::~CKelvNetNodeProcConnect() {
  // Before registration the client procedure belongs to this object; afterwards the database
  // deletes it.
  if (!m_bClientInDb) delete m_pClient;
}

// Gives the client's id, not this procedure's own. Before the connection is confirmed there is
// none, and the false result makes the database's Send do nothing.
bool CKelvNetNodeProcConnect::GetNode(uint16_t* pnNodeId) const {
  if (m_pClient == nullptr && !m_bClientInDb) return false;
  if (pnNodeId != nullptr) *pnNodeId = uint16_t(m_nClientId);
  return true;
}

void CKelvNetNodeProcConnect::RegisterDatabase(CKelvNetNodeProcDatabase* pDb) {
  if (m_pClient == nullptr || m_bClientInDb || pDb == nullptr) return;
  // The conditional yields a temporary copy, and binding it to a const reference keeps it alive to
  // the end of the function.
  const SKelvNetAddressRecord& peer = m_pNode != nullptr ? m_pNode->GetPeerRecord() : SKelvNetAddressRecord{};
  if ((peer.nHostLow | peer.nHostHigh) != 0) m_pClient->ClientInfo().address = peer;
  m_pClient->ClientInfo().nNodeId = uint16_t(m_nClientId);
  // When Add refuses, m_pClient stays here and a later call can try again.
  if (pDb->Add(m_pClient)) {
    // The database owns it from here; only its id is kept.
    m_bClientInDb = true;
    m_pClient = nullptr;
  }
}

uint16_t CKelvNetNodeProcConnect::NotifyRemove(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                                               const CKelvNetPacket& packet) {
  // Only the host removes nodes, and it speaks on the stream.
  if (m_nLastSource != RECV_FROM_STREAM) return m_nStatusBit;
  return CKelvNetNodeProc::NotifyRemove(pDb, ppRecvList, packet);
}

uint16_t CKelvNetNodeProcConnect::NotifyData(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                                             const CKelvNetPacket& packet) {
  // Type 3 is accepted only on the stream; a copy that comes as a datagram is counted as dropped
  // and leaves the link up.
  if (packet.GetDataType() == 3 && m_nLastSource != RECV_FROM_STREAM) {
    CountDropped();
    return m_nStatusBit;
  }
  return CKelvNetNodeProc::NotifyData(pDb, ppRecvList, packet);
}

uint16_t CKelvNetNodeProcConnect::NotifyCheck(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                                              const CKelvNetPacket& packet) {
  return CKelvNetNodeProc::NotifyCheck(pDb, ppRecvList, packet);
}

// Turns the host's confirmation into a client procedure that borrows this node's sockets. A
// malformed packet or a failed allocation leaves m_pClient null and the status unchanged, so
// RunProc goes on waiting.
void CKelvSteamNetNodeProcConnect::TakeConnectOk(const CKelvNetPacket& packet) {
  if (packet.GetPayloadLength() != 4 || packet.GetSubjectNodeId() == 0xFFFF || m_pNode == nullptr) return;
  const uint16_t nDatagramPort = GetU16(packet.GetPayload() + 2);
  CKelvNetAddress datagram = m_peer;
  // The peer's address is kept and only its port changes, to the datagram port that the host sent.
  datagram.SetPort(nDatagramPort);
  // The connection's datagrams travel on its own channel.
  SKelvNetAddressRecord d{};
  if (datagram.GetRecord(&d) && m_pNode->GetDatagramSocket() != nullptr)
    m_pNode->GetDatagramSocket()->Bind(&d, sizeof(d));
  CKelvSteamNetNode* pShared = nullptr;
  CKelvNetNodeProcClient* pClient = nullptr;
  try {
    // The false flag means that the new node borrows the sockets. The connecting node has to keep
    // them alive for as long as client procedures use them.
    pShared = new CKelvSteamNetNode(m_pNode->GetConfig(), m_pNode->GetStreamSocket(), m_pNode->GetDatagramSocket(),
                                    m_pNode->GetMeshSocket(), false);
    pClient = new CKelvNetNodeProcClient();
  } catch (const std::bad_alloc&) {
    // The client is allocated last, so in this handler only pShared can be set.
    delete pShared;
    return;
  }
  // Attach hands pShared to the client, so deleting the client below frees both.
  pClient->Attach(packet.GetSubjectNodeId(), pShared, 0);
  if (!pClient->CreateSpool()) {
    delete pClient;
    return;
  }
  pClient->SetDatagramAddress(datagram);
  m_datagram = datagram;
  m_pClient = pClient;
  m_nClientId = packet.GetSubjectNodeId();
  KELV_LOG(0x02, " recv connect ok in cl\n");
  // CONNECT lets NotifyTimeout start its series of checks instead of ending the link.
  m_nStatusBit = uint16_t(m_nStatusBit | STATUS_BIT_CONNECT);
  SetTimer(kCheckIntervalMs);
  EnableTimer();
}

void CKelvSteamNetNodeProcConnect::RunProc(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList, uint32_t) {
  // The second test is needed because registration sets m_pClient to null although the client
  // still exists in the database.
  if (m_pClient != nullptr || m_bClientInDb) {
    RunReceiveLoop(pDb, ppRecvList, m_nClientId, true);
    return;
  }
  // Before the confirmation there is no client link to credit packets to, so a local packet is
  // enough and everything except a connect confirmation from the stream is discarded.
  CKelvSteamNetPacket packet;
  CKelvNetAddress from;
  for (;;) {
    const int32_t r = Recv(&packet, &from);
    if (r == NET_RECV_STATUS_NON) return;
    if (r == NET_RECV_STATUS_DATA_ERRROR || r == NET_RECV_STATUS_SOCKET_ERRROR) {
      m_nStatusBit = STATUS_BIT_ZERO;
      return;
    }
    // Empty and dropped messages are skipped. A stream that failed during the read ends the loop
    // even when another source delivered a packet.
    if (r != NET_RECV_STATUS_RECV || m_nStatusBit == STATUS_BIT_ZERO) {
      if (m_nStatusBit == STATUS_BIT_ZERO) return;
      continue;
    }
    if (packet.GetCommand() == E_NET_CMD_CONNECT && packet.GetPhase() == 2 && m_nLastSource == RECV_FROM_STREAM) {
      TakeConnectOk(packet);
      if (m_pClient != nullptr) {
        // The rest is read as the client's link.
        RunReceiveLoop(pDb, ppRecvList, m_nClientId, true);
        return;
      }
    }
  }
}

// Each time-out is one step of joining. If nothing rewinds the timer, checks go out about 1, 2 and
// 3 s after the confirmation and the join request at about 4 s; with no acceptance within a
// further 25 s the link ends. A time-out before CONNECT or after JOIN ends it at once.
void CKelvSteamNetNodeProcConnect::NotifyTimeout(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket**) {
  if ((m_nStatusBit & STATUS_BIT_CONNECT) == 0 || (m_nStatusBit & STATUS_BIT_JOIN) != 0 || pDb == nullptr) {
    KELV_LOG(0x02, " m_bTryJoin==true ---> nStatusBits = CKelvNetNodeProc::STATUS_BIT_ZERO in "
                   "CKelvNetNodeProcConnect::NotifyTimeout()\n");
    m_nStatusBit = STATUS_BIT_ZERO;
    return;
  }
  if (m_nCheckRetries > 0) {
    if (m_pClient != nullptr)
      pDb->Send(E_NET_CMD_CHECK, 0, nullptr, 0, 0, uint16_t(m_nClientId), m_pClient, kControlType, kControlParam);
    SetTimer(kCheckIntervalMs);
    --m_nCheckRetries;
    return;
  }
  if (!m_bTryJoin) {
    // The client must be in the database before the request goes out: when the acceptance comes,
    // NotifyJoinNode looks it up by id and tells the owner nothing if it is absent.
    RegisterDatabase(pDb);
    uint8_t ab[8];
    PutU32(ab, m_anJoin[0]);
    PutU32(ab + 4, m_anJoin[1]);
    KELV_LOG(0x02, " send join request in cl\n");
    pDb->Send(E_NET_CMD_JOIN, 0, ab, sizeof(ab), 1, uint16_t(m_nClientId), this, kControlType, kControlParam);
    SetTimer(kLinkTimeoutMs);
    m_bTryJoin = true;
    return;
  }
  KELV_LOG(0x02, " m_bTryJoin==true ---> nStatusBits = CKelvNetNodeProc::STATUS_BIT_ZERO in "
                 "CKelvNetNodeProcConnect::NotifyTimeout()\n");
  m_nStatusBit = STATUS_BIT_ZERO;
}

// Phase 2 accepts this node's own join and phase 1 announces a member. Both count only on the
// stream, and members are taken only once JOIN is set.
uint16_t CKelvSteamNetNodeProcConnect::NotifyJoin(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket**,
                                                  const CKelvNetPacket& packet) {
  if (pDb == nullptr || m_nLastSource != RECV_FROM_STREAM) return m_nStatusBit;
  if (packet.GetPhase() == 2) {
    if (packet.GetPayloadLength() != 0) return m_nStatusBit;
    pDb->NotifyJoinNode(uint16_t(m_nClientId), MakeJoinRecord(uint16_t(m_nClientId), m_anJoin[0], m_anJoin[1]));
    return uint16_t(m_nStatusBit | STATUS_BIT_JOIN);
  }
  if (packet.GetPhase() != 1 || (m_nStatusBit & STATUS_BIT_JOIN) == 0) return m_nStatusBit;
  if (packet.GetPayloadLength() != uint32_t(kClientInfoSize)) return m_nStatusBit;
  SKelvNetClientInfo info{};
  info.Read(packet.GetPayload());
  // Records can repeat, and this node's own record comes back from the host as well. The unset id,
  // the own id and ids already listed are skipped, so a member is added once.
  if (info.nNodeId == 0xFFFF || info.nNodeId == uint16_t(m_nClientId) || pDb->Find(info.nNodeId) != nullptr)
    return m_nStatusBit;
  CKelvSteamNetNode* pShared = nullptr;
  CKelvNetNodeProcClient* pClient = nullptr;
  try {
    pShared = new CKelvSteamNetNode(m_pNode->GetConfig(), m_pNode->GetStreamSocket(), m_pNode->GetDatagramSocket(),
                                    m_pNode->GetMeshSocket(), false);
    pClient = new CKelvNetNodeProcClient();
  } catch (const std::bad_alloc&) {
    delete pShared;
    return m_nStatusBit;
  }
  // Status 0 leaves JOIN unset on purpose: NotifyJoinNode below ignores a node that already has
  // it, and the owner would not hear of the member.
  pClient->Attach(info.nNodeId, pShared, 0);
  SKelvNetClientInfo& ci = pClient->ClientInfo();
  // A record without a host leaves the address zeroed by Attach, and SendToPacket then sends no
  // mesh data to this member.
  if (info.Host() != 0) ci.address = info.address;
  ci.nNodeId = info.nNodeId;
  ci.nPlayerNo = info.nPlayerNo;
  if (!pClient->CreateSpool() || !pDb->Add(pClient)) {
    delete pClient;
    return m_nStatusBit;
  }
  // The member record carries no join words, so the owner gets 0 for both.
  pDb->NotifyJoinNode(info.nNodeId, MakeJoinRecord(info.nNodeId, 0, 0));
  return m_nStatusBit;
}

// Allows three checks, one for each time-out of about a second; the fourth time-out switches the
// timer off.
void CKelvNetNodeProcClient::CheckUdpMeshStart() {
  m_nMeshRetries = 3;
  SetTimer(kCheckIntervalMs);
  EnableTimer();
}

void CKelvNetNodeProcClient::NotifyTimeout(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket**) {
  if (m_nMeshRetries > 0 && pDb != nullptr && m_nNodeId >= 0) {
    pDb->Send(E_NET_CMD_MESH_CHECK, 0, nullptr, 0, 0, uint16_t(m_nNodeId), this, kControlType, kControlParam);
    SetTimer(kCheckIntervalMs);
    --m_nMeshRetries;
    return;
  }
  // Running out of mesh checks does not end the link, unlike the time-outs of server and
  // connecting links.
  DisableTimer();
}

uint16_t CKelvNetNodeProcClient::NotifyUdpMeshCheck(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket** ppRecvList,
                                                    const CKelvNetPacket& packet) {
  return CKelvNetNodeProc::NotifyUdpMeshCheck(pDb, ppRecvList, packet);
}

// Answers the second question that the base NotifyUdpMeshCheck sends, and does so on the stream.
uint16_t CKelvNetNodeProcClient::NotifyReUdpMeshCheck(CKelvNetNodeProcDatabase* pDb, CKelvNetPacket**,
                                                      const CKelvNetPacket& packet) {
  if (packet.GetPhase() == 0) {
    Reply(pDb, packet.GetSubjectNodeId(), E_NET_CMD_MESH_CHECK, 2, 1);
    return m_nStatusBit;
  }
  if (packet.GetPhase() == 2) return uint16_t(m_nStatusBit | STATUS_BIT_MESH_OK);
  return m_nStatusBit;
}

// ---------------------------------------------------------------------------------------------
// Database

CKelvNetNodeProcDatabase::~CKelvNetNodeProcDatabase() {
  ClearAll();
  delete m_pScratch;
}

CKelvNetPacket* CKelvNetNodeProcDatabase::NewPacket() const { return new (std::nothrow) CKelvNetPacket(); }
CKelvNetPacket* CKelvSteamNetNodeProcDatabase::NewPacket() const { return new (std::nothrow) CKelvSteamNetPacket(); }

// Builds into one scratch packet that the database reuses, so its bytes are valid only until the
// next Send. A result of -1 means that the procedure could not send; an unknown link, lack of
// memory or a refused Build all give 0.
int32_t CKelvNetNodeProcDatabase::Send(uint8_t nCommand, uint8_t nPhase, const void* pPayload, uint32_t nLength,
                                       uint8_t nStream, uint16_t nSubject, CKelvNetNodeProc* pProc,
                                       uint8_t nDataType, uint16_t nParam) {
  if (pProc == nullptr) return 0;
  uint16_t nLink = 0;
  if (!pProc->GetNode(&nLink)) return 0;
  if (m_pScratch == nullptr) m_pScratch = NewPacket();
  if (m_pScratch == nullptr) return 0;
  if (!m_pScratch->Build(0, nCommand, nPhase, nSubject, nLink, nDataType, nParam, pPayload, nLength, nStream))
    return 0;
  return pProc->SendToPacket(*m_pScratch) < 0 ? -1 : 0;
}

int32_t CKelvNetNodeProcDatabase::SendById(uint8_t nCommand, uint8_t nPhase, const void* pPayload, uint32_t nLength,
                                           uint8_t nStream, uint16_t nSubject, uint16_t nNodeId, uint8_t nDataType,
                                           uint16_t nParam) {
  CKelvNetNodeProc* p = Find(nNodeId);
  if (p == nullptr) return 0;
  return Send(nCommand, nPhase, pPayload, nLength, nStream, nSubject, p, nDataType, nParam);
}

// Goes on after a failure so that one bad link does not keep the packet from the others; -1 then
// says that at least one send failed.
int32_t CKelvNetNodeProcDatabase::Sendall(uint8_t nCommand, uint8_t nPhase, const void* pPayload, uint32_t nLength,
                                          uint8_t nStream, uint16_t nSubject, uint8_t nDataType, uint16_t nParam) {
  int32_t nResult = 0;
  int32_t n = 0;
  for (CKelvNetNodeProc* p = m_pFirst; p != nullptr && n < m_nNodeProcNum; p = p->m_pNext, ++n)
    if (Send(nCommand, nPhase, pPayload, nLength, nStream, nSubject, p, nDataType, nParam) < 0) nResult = -1;
  return nResult;
}

// Sends one record for each joined node, the new one included if its JOIN bit is already set.
// Nodes still connecting are left out.
void CKelvNetNodeProcDatabase::SendDatabaseInformation(uint16_t nNewNodeId, uint8_t nDataType, uint16_t nParam) {
  CKelvNetNodeProc* pNew = Find(nNewNodeId);
  if (pNew == nullptr) return;
  int32_t n = 0;
  uint8_t ab[kClientInfoSize];
  for (CKelvNetNodeProc* p = m_pFirst; p != nullptr && n < m_nNodeProcNum; p = p->m_pNext, ++n) {
    if (p->GetNodeId() < 0 || !p->TestStatusBits(CKelvNetNodeProc::STATUS_BIT_JOIN)) continue;
    p->ClientInfo().Write(ab);
    Send(E_NET_CMD_JOIN, 1, ab, sizeof(ab), 1, uint16_t(p->GetNodeId()), pNew, nDataType, nParam);
  }
}

void CKelvNetNodeProcDatabase::SendRemoveNode(uint16_t nNodeId) {
  uint8_t ab[2] = {uint8_t(nNodeId), uint8_t(nNodeId >> 8)};
  Sendall(E_NET_CMD_REMOVE, 1, ab, sizeof(ab), 1, nNodeId, kControlType, kControlParam);
}

// Takes ownership only when it returns true; on false the caller must still delete pProc. An
// unassigned id or one already listed is refused. New entries go to the end, so walks see the
// oldest node first.
bool CKelvNetNodeProcDatabase::Add(CKelvNetNodeProc* pProc) {
  if (pProc == nullptr || pProc->GetNodeId() < 0 || Find(uint16_t(pProc->GetNodeId())) != nullptr) return false;
  pProc->m_pNext = nullptr;
  CKelvNetNodeProc** pp = &m_pFirst;
  while (*pp != nullptr) pp = &(*pp)->m_pNext;
  *pp = pProc;
  ++m_nNodeProcNum;
  return true;
}

// The sign test keeps procedures without an id out of the result: -1 cast to 16 bits would match a
// search for 0xFFFF.
CKelvNetNodeProc* CKelvNetNodeProcDatabase::Find(uint16_t nNodeId) const {
  int32_t n = 0;
  for (CKelvNetNodeProc* p = m_pFirst; p != nullptr && n < m_nNodeProcNum; p = p->m_pNext, ++n)
    if (p->GetNodeId() >= 0 && uint16_t(p->GetNodeId()) == nNodeId) return p;
  return nullptr;
}

void CKelvNetNodeProcDatabase::NotifyJoinNode(uint16_t nNodeId, const SKelvNetJoinRecord& record) {
  CKelvNetNodeProc* p = Find(nNodeId);
  // The JOIN bit doubles as a record that the owner was told, so a repeated join causes no second
  // NotifyAddNode.
  if (p == nullptr || p->TestStatusBits(CKelvNetNodeProc::STATUS_BIT_JOIN)) return;
  p->SetStatusBits(uint16_t(p->GetStatusBits() | CKelvNetNodeProc::STATUS_BIT_JOIN));
  if (m_pOwner != nullptr) m_pOwner->NotifyAddNode(record);
}

// The owner is told while the procedure is still listed and its status bits are intact, so it can
// still look the node up.
void CKelvNetNodeProcDatabase::PushEventRemove(uint16_t nNodeId) {
  CKelvNetNodeProc* p = Find(nNodeId);
  if (p == nullptr) return;
  if (m_pOwner != nullptr) m_pOwner->NotifyDelNode(nNodeId);
  p->SetStatusBits(CKelvNetNodeProc::STATUS_BIT_ZERO);
}

// Deletes pProc on success, so callers must not touch it afterwards. pp points at the link that
// leads to the entry, which lets the head and a middle entry be unlinked in the same way.
bool CKelvNetNodeProcDatabase::Remove(CKelvNetNodeProc* pProc) {
  CKelvNetNodeProc** pp = &m_pFirst;
  int32_t n = 0;
  while (*pp != nullptr && *pp != pProc && n < m_nNodeProcNum) {
    pp = &(*pp)->m_pNext;
    ++n;
  }
  if (pProc == nullptr || *pp != pProc) return false;
  const uint16_t nId = uint16_t(pProc->GetNodeId());
  // Must come before the unlinking, because it finds the procedure again by its id.
  PushEventRemove(nId);
  // A shared link is only this side's view of a member, so removing it neither informs the other
  // nodes nor closes sockets.
  if (!pProc->IsSharedLink()) {
    SendRemoveNode(nId);
    pProc->CloseNode();
  }
  // Unlinked first: nothing sent from here on reaches it.
  *pp = pProc->m_pNext;
  --m_nNodeProcNum;
  delete pProc;
  return true;
}

void CKelvNetNodeProcDatabase::Refresh() {
  int32_t n = 0;
  for (CKelvNetNodeProc* p = m_pFirst; p != nullptr && n < m_nNodeProcNum; p = p->m_pNext, ++n) {
    if (p->IsDisconnected()) {
      KELV_LOG(0x200, " Find Disconnect (CKelvNetNodeProcDatabase::Refresh())\n");
      Remove(p);
      // Remove has deleted p, so the walk cannot go on. One node goes per call, and further
      // disconnected nodes wait for later calls.
      return;
    }
  }
}

// Starts again from the head after each removal, since the removed entry is freed. Every
// successful round shortens the list, so the loop ends. Entries without an id are removed too.
void CKelvNetNodeProcDatabase::RemoveAllExcept(uint16_t nNodeId) {
  for (;;) {
    CKelvNetNodeProc* pVictim = nullptr;
    int32_t n = 0;
    for (CKelvNetNodeProc* p = m_pFirst; p != nullptr && n < m_nNodeProcNum; p = p->m_pNext, ++n) {
      if (p->GetNodeId() < 0 || uint16_t(p->GetNodeId()) != nNodeId) {
        pVictim = p;
        break;
      }
    }
    if (pVictim == nullptr || !Remove(pVictim)) return;
  }
}

// Closes the nodes directly: unlike Remove, it neither notifies the owner nor sends a remove
// packet.
void CKelvNetNodeProcDatabase::CloseAll() {
  for (CKelvNetNodeProc* p = m_pFirst; p != nullptr; p = p->m_pNext) p->CloseNode();
  ClearAll();
}

void CKelvNetNodeProcDatabase::ClearAll() {
  CKelvNetNodeProc* p = m_pFirst;
  // The list is emptied before the first delete, so a lookup made during a destructor would find
  // nothing half deleted.
  m_pFirst = nullptr;
  while (p != nullptr) {
    CKelvNetNodeProc* pNext = p->m_pNext;
    delete p;
    p = pNext;
  }
  m_nNodeProcNum = 0;
}

// Counts the links themselves and does not use m_nNodeProcNum.
int32_t CKelvNetNodeProcDatabase::GetListNodeProcNum() const {
  int32_t n = 0;
  for (CKelvNetNodeProc* p = m_pFirst; p != nullptr; p = p->m_pNext) ++n;
  return n;
}

void CKelvNetNodeProcDatabase::DispNodeInfo() const {
  int32_t n = 0;
  for (CKelvNetNodeProc* p = m_pFirst; p != nullptr && n < m_nNodeProcNum && n < 16; p = p->m_pNext, ++n)
    KELV_LOG(0x200, " node id:%d status:%04x\n", p->GetNodeId(), p->GetStatusBits());
}

// Sizes are in bytes on both sides. With seven nodes, a buffer of 5 bytes takes two ids and
// returns 4; a buffer of 20 takes all seven and returns 14.
int32_t CKelvNetNodeProcDatabase::GetNodeIdList(uint16_t* pOut, int32_t nBufferBytes) const {
  if (pOut == nullptr || nBufferBytes <= 0) return 0;
  const int32_t nMax = nBufferBytes / 2;
  int32_t n = 0, i = 0;
  for (CKelvNetNodeProc* p = m_pFirst; p != nullptr && i < m_nNodeProcNum && n < nMax; p = p->m_pNext, ++i)
    pOut[n++] = uint16_t(p->GetNodeId());
  return n * 2;
}

static void FillInfo(const CKelvNetNodeProc* p, SKelvNetNodeInfo* pOut) {
  pOut->nNodeId = uint16_t(p->GetNodeId());
  pOut->nStatusBits = p->GetStatusBits();
  pOut->nRemaining = p->GetRemainingTime();
  p->GetCounters(pOut->anCounters);
}

// Also returns bytes. Division by the record size rounds down, so a record that does not fit whole
// is left out.
int32_t CKelvNetNodeProcDatabase::GetNodeInfoList(SKelvNetNodeInfo* pOut, int32_t nBufferBytes) const {
  if (pOut == nullptr || nBufferBytes <= 0) return 0;
  const int32_t nMax = nBufferBytes / int32_t(sizeof(SKelvNetNodeInfo));
  int32_t n = 0, i = 0;
  for (CKelvNetNodeProc* p = m_pFirst; p != nullptr && i < m_nNodeProcNum && n < nMax; p = p->m_pNext, ++i)
    FillInfo(p, &pOut[n++]);
  return n * int32_t(sizeof(SKelvNetNodeInfo));
}

bool CKelvNetNodeProcDatabase::GetNodeInfo(uint16_t nNodeId, SKelvNetNodeInfo* pOut) const {
  const CKelvNetNodeProc* p = Find(nNodeId);
  if (p == nullptr || pOut == nullptr) return false;
  FillInfo(p, pOut);
  return true;
}

// Returns 0 when no node has the number. Searching for kNoPlayer finds the first node that has not
// been given one.
uint16_t CKelvNetNodeProcDatabase::GetNodeIdByPlayerNo(uint32_t nPlayerNo) const {
  int32_t n = 0;
  for (CKelvNetNodeProc* p = m_pFirst; p != nullptr && n < m_nNodeProcNum; p = p->m_pNext, ++n)
    if (p->ClientInfo().nPlayerNo == nPlayerNo) return uint16_t(p->GetNodeId());
  return 0;
}

uint32_t CKelvNetNodeProcDatabase::GetPlayerNoByNodeId(uint16_t nNodeId) const {
  const CKelvNetNodeProc* p = Find(nNodeId);
  return p != nullptr ? p->ClientInfo().nPlayerNo : kNoPlayer;
}

CKelvNetNodeProc* CKelvNetNodeProcDatabase::FindByHost(uint64_t nHost) const {
  // Host 0 marks a node without an address; without this test such a search would match the first
  // of them.
  if (nHost == 0) return nullptr;
  int32_t n = 0;
  for (CKelvNetNodeProc* p = m_pFirst; p != nullptr && n < m_nNodeProcNum; p = p->m_pNext, ++n)
    if (p->GetNodeId() >= 0 && p->ClientInfo().Host() == nHost) return p;
  return nullptr;
}

void CKelvNetNodeProcDatabase::BeginFrame() {
  int32_t n = 0;
  for (CKelvNetNodeProc* p = m_pFirst; p != nullptr && n < m_nNodeProcNum; p = p->m_pNext, ++n) p->BeginFrame();
}

// Sums only the procedures now listed, so the total can fall when a node is removed.
uint32_t CKelvNetNodeProcDatabase::GetDroppedCount() const {
  uint32_t nTotal = 0;
  int32_t n = 0;
  for (const CKelvNetNodeProc* p = m_pFirst; p != nullptr && n < m_nNodeProcNum; p = p->m_pNext, ++n)
    nTotal += p->GetDroppedCount();
  return nTotal;
}

void CKelvNetNodeProcDatabase::CheckUdpMeshStartAll() {
  int32_t n = 0;
  for (CKelvNetNodeProc* p = m_pFirst; p != nullptr && n < m_nNodeProcNum; p = p->m_pNext, ++n) p->CheckUdpMeshStart();
}

}  // namespace KELV
