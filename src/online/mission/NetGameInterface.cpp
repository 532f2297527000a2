#include "online/mission/NetGameInterface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

#include "game/mission/MissionManager.h"
#include "net/KelvNetContext.h"
#include "net/KelvNetMode.h"
#include "net/KelvNetPacket.h"
#include "net/KelvRoomParam.h"
#include "net/KelvNetwork2.h"
#include "net/KelvSteamNetwork0.h"
#include "net/KelvNetUtil.h"
#include "online/NetGame.h"
#include "online/packets/PacketAuthority.h"

namespace ORV::OnlineGame {

namespace {

constexpr uint8_t kKindToHost = 1;
constexpr uint8_t kKindBroadcastCopy = 2;
constexpr uint8_t kKindClientError = 5;
constexpr uint8_t kKindMesh = 7;
constexpr int32_t kMaxPlayer = 15;
// Packets taken from a mode in one poll; what is left is discarded with the frame.
constexpr int32_t kMaxPollPerFrame = 1024;

bool IsSkippedWhenCongested(uint8_t uType) { return uType == 16 || uType == 24 || uType == 33 || uType == 34; }

bool IsSendableState(int32_t nState, uint8_t uDestination) {
  if (nState == 6) return true;
  return nState == 5 && (uDestination & kDestPlayingOnly) == 0;
}

class CNetGameSession final : public IOrv7MissionSession {
public:
  int32_t GetOwnPlayerNo() const override { return COrv7NetGame::GetOwnPlayerNo(); }
  int32_t GetHostPlayerNo() const override { return COrv7NetGame::GetHostPlayerNo(); }
  int32_t GetMemberGameState(int32_t n) const override { return COrv7NetGame::GetMemberGameState(n); }
  bool IsRoomActive() const override { return COrv7NetGame::IsRoomActive(); }
  float GetMissionTime() const override { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }
};

// The held packet's payload handed to the reader where it lies, then the packet released.
bool TakeHeld(KELV::KelvHeldPacketQueue& q, IOrv7MissionLink::ReadFn pfnRead, void* pContext) {
  if (q.empty()) return false;
  std::unique_ptr<KELV::CKelvNetPacket> p(q.front());
  q.pop_front();
  const int32_t n = p && p->GetPayload() ? static_cast<int32_t>(p->GetPayloadLength()) : 0;
  IOrv7MissionLink::SReceived r{};
  r.pBytes = p ? p->GetPayload() : nullptr;
  r.nLength = n < kMaxReceivedPacket ? n : kMaxReceivedPacket;
  r.nNode = p ? p->GetSenderNodeId() : 0xFFFF;
  r.uKind = p ? p->GetDataType() : 0;
  r.uType = p ? p->GetParam() : 0;
  pfnRead(pContext, r);
  return true;
}

int32_t PopHeld(KELV::KelvHeldPacketQueue& q, uint8_t* pBuffer, int32_t nCapacity, uint16_t* pnNode, uint8_t* pnKind,
                uint8_t* pnType) {
  if (q.empty()) return -1;
  KELV::CKelvNetPacket* p = q.front();
  q.pop_front();
  const int32_t n = p ? static_cast<int32_t>(p->GetPayloadLength()) : 0;
  if (p && p->GetPayload() && n > 0) std::memcpy(pBuffer, p->GetPayload(), static_cast<size_t>(n < nCapacity ? n : nCapacity));
  *pnNode = p ? p->GetSenderNodeId() : 0xFFFF;
  *pnKind = p ? p->GetDataType() : 0;
  *pnType = p ? p->GetParam() : 0;
  delete p;
  return n;
}

// The room member on the node (the room's slots are the player numbers); without a room, the
// library's player node table.
uint8_t PlayerOfNode(uint16_t nNode) {
  if (nNode == 0 || nNode == 0xFFFF) return 255;
  if (const KELV::CKelvRoomParam* pRoom = COrv7NetGame::GetActiveRoom()) {
    const int32_t n = pRoom->FindByNodeId(nNode);
    return n >= 0 && n <= kMaxPlayer ? static_cast<uint8_t>(n) : 255;
  }
  const KELV::SKelvNetContext& c = KELV::KelvNetContext();
  for (uint8_t i = 0; i <= kMaxPlayer; ++i)
    if (c.aPlayerNode[i].nNodeId == nNode && nNode != 0) return i;
  return 255;
}

// The node of a room member (0 when unknown) and whether it is the room's host.
uint16_t NodeOfPlayer(uint32_t nPlayer, bool* pbHost) {
  *pbHost = false;
  KELV::CKelvRoomParam* pRoom = COrv7NetGame::GetActiveRoom();
  const KELV::CKelvRoomMember* m = pRoom && nPlayer <= kMaxPlayer ? pRoom->GetMember(static_cast<int32_t>(nPlayer)) : nullptr;
  if (!m || m->m_nStatus == 0 || !m->GetNodeRecord()) return 0;
  *pbHost = pRoom->m_nHostIndex == static_cast<int32_t>(nPlayer);
  return m->GetNodeRecord()->GetNodeId();
}

// Whether the session link passes the record: the packet table's host-only types from the host
// alone (nHost: the session host as this machine sees it).
bool PassesLink(const SPacketData& r, int32_t nHost) {
  SPacketSenderQuestion q;
  q.nType = r.uType;
  q.nSender = r.uSender;
  q.nHost = nHost;
  q.stage = EPacketStage::kLink;
  return IsPacketSenderAllowed(q);
}

// A received record refused for its sender or its form, counted and reported by its link's
// member and user (member -1, user 0 when the node is no member of the room).
bool RefuseFromNode(uint16_t nNode, const char* pszReason) {
  int32_t nMember = -1;
  uint64_t uUser = 0;
  if (const KELV::CKelvRoomParam* pRoom = COrv7NetGame::GetActiveRoom(); pRoom && nNode != 0 && nNode != 0xFFFF) {
    nMember = pRoom->FindByNodeId(nNode);
    if (const KELV::CKelvRoomMember* m = nMember >= 0 ? pRoom->GetMember(nMember) : nullptr) uUser = m->GetUserId();
  }
  KELV::KelvNetRefuse(uUser, nMember, pszReason);
  return false;
}
constexpr const char* kMalformed = "a malformed mission packet";
constexpr const char* kNotSenders = "a mission packet not the sender's";
constexpr const char* kHostsFromMember = "a host's mission packet from a member";

// The session facade's modes, read at each use: a session that ends takes its modes with it.
KELV::CKelvSteamNetwork0* SessionCore() {
  CKelvNetwork2* pNet = COrv7NetGame::GetNetwork();
  return pNet ? dynamic_cast<KELV::CKelvSteamNetwork0*>(pNet->GetCore()) : nullptr;
}
KELV::CKelvNetModeNetworkClient* SessionClientMode() {
  KELV::CKelvSteamNetwork0* p = SessionCore();
  return p ? p->GetClientMode() : nullptr;
}
KELV::CKelvNetModeNetworkServer* SessionServerMode() {
  KELV::CKelvSteamNetwork0* p = SessionCore();
  return p ? p->GetServerMode() : nullptr;
}

// What both modes' links share: the mode (fixed, or looked up at each use), its held packets and
// the node-to-player map.
template <class M>
class CModeLink : public IOrv7MissionLink {
public:
  using Getter = M* (*)();
  CModeLink(M* p, Getter pfnGet) : m_pFixed(p), m_pfnGet(pfnGet) {}
  int32_t Pop(uint8_t* b, int32_t n, uint16_t* pn, uint8_t* pk, uint8_t* pt) override {
    M* m = Mode();
    return m ? PopHeld(m->HeldPackets(), b, n, pn, pk, pt) : -1;
  }
  bool Take(ReadFn pfnRead, void* pContext) override {
    M* m = Mode();
    return m && TakeHeld(m->HeldPackets(), pfnRead, pContext);
  }
  // The mode and its held queue are found once a run.
  int32_t TakeRun(ReadFn pfnRead, void* pContext, int32_t nMax) override {
    M* m = Mode();
    if (!m) return 0;
    KELV::KelvHeldPacketQueue& q = m->HeldPackets();
    int32_t n = 0;
    while (n < nMax && TakeHeld(q, pfnRead, pContext)) ++n;
    return n;
  }
  void Discard() override {
    if (M* m = Mode()) m->ClearHeldPackets();
  }
  uint8_t GetNodePlayer(uint16_t nNode) const override { return PlayerOfNode(nNode); }

protected:
  M* Mode() const { return m_pfnGet ? m_pfnGet() : m_pFixed; }

private:
  M* m_pFixed;
  Getter m_pfnGet;
};

class CClientModeLink final : public CModeLink<KELV::CKelvNetModeNetworkClient> {
public:
  using CModeLink::CModeLink;
  bool SendToHost(const void* p, uint32_t n, bool bReliable, uint8_t nKind, uint8_t nType) override {
    auto* m = Mode();
    return m && m->PacketSend(p, n, bReliable ? 1 : 0, nKind, nType) >= 0;
  }
  bool SendToNode(const void* p, uint32_t n, uint16_t nNode, bool bReliable, uint8_t nKind, uint8_t nType) override {
    auto* m = Mode();
    return m && m->PacketSendToNode(p, n, bReliable ? 1 : 0, nNode, nKind, nType) >= 0;
  }
  // By the room's member nodes: the host over the host link, another member by its node; without
  // a room, the library's player node table.
  bool SendByPlayerNo(const void* p, uint32_t n, uint32_t nPlayer, bool bReliable, uint8_t nKind, uint8_t nType) override {
    auto* m = Mode();
    if (!m) return false;
    bool bHost = false;
    const uint16_t nNode = NodeOfPlayer(nPlayer, &bHost);
    const uint8_t nStream = bReliable ? 1 : 0;
    if (bHost) return m->PacketSend(p, n, nStream, nKind, nType) >= 0;
    if (nNode != 0) return m->PacketSendToNode(p, n, nStream, nNode, nKind, nType) >= 0;
    return m->PacketSendByPlayerNo(p, n, nStream, nPlayer, nKind, nType) >= 0;
  }
  int32_t GetNodeCount() const override { return 0; }
  uint16_t GetNodeId(int32_t) const override { return 0; }
  uint16_t GetOwnNodeId() const override {
    uint16_t n = 0;
    auto* m = Mode();
    return m && m->GetMyNodeId(&n) ? n : 0;
  }
};

class CServerModeLink final : public CModeLink<KELV::CKelvNetModeNetworkServer> {
public:
  using CModeLink::CModeLink;
  bool SendToHost(const void*, uint32_t, bool, uint8_t, uint8_t) override { return false; }
  bool SendToNode(const void* p, uint32_t n, uint16_t nNode, bool bReliable, uint8_t nKind, uint8_t nType) override {
    auto* m = Mode();
    return m && m->SendToNode(p, n, bReliable ? 1 : 0, nNode, nKind, nType) >= 0;
  }
  bool SendByPlayerNo(const void* p, uint32_t n, uint32_t nPlayer, bool bReliable, uint8_t nKind, uint8_t nType) override {
    auto* m = Mode();
    if (!m) return false;
    bool bHost = false;
    const uint16_t nNode = NodeOfPlayer(nPlayer, &bHost);
    if (nNode != 0 && !bHost) return m->SendToNode(p, n, bReliable ? 1 : 0, nNode, nKind, nType) >= 0;
    return m->SendByPlayerNo(p, n, bReliable ? 1 : 0, nPlayer, nKind, nType) >= 0;
  }
  int32_t GetNodeCount() const override {
    auto* m = Mode();
    return m ? m->Players().GetCount() : 0;
  }
  uint16_t GetNodeId(int32_t i) const override {
    auto* m = Mode();
    const auto* e = m ? m->Players().At(i) : nullptr;
    return e ? static_cast<uint16_t>(e->nNodeId) : 0;
  }
  uint16_t GetOwnNodeId() const override { return 1000; }
};

// Takes the link's packets oldest first (each cut to 2,000 bytes) and hands each to f with its
// length, sender node, kind and record type; at most kMaxPollPerFrame a call.
template <class F>
void PollLink(IOrv7MissionLink* pLink, F f) {
  const IOrv7MissionLink::ReadFn pfnRead = [](void* pContext, const IOrv7MissionLink::SReceived& r) {
    (*static_cast<F*>(pContext))(r.pBytes, r.nLength, r.nNode, r.uKind, r.uType);
  };
  if (pLink) pLink->TakeRun(pfnRead, &f, kMaxPollPerFrame);
}

}  // namespace

bool IOrv7MissionLink::Take(ReadFn pfnRead, void* pContext) {
  uint8_t ab[kMaxReceivedPacket];
  SReceived r{};
  const int32_t nFull = Pop(ab, kMaxReceivedPacket, &r.nNode, &r.uKind, &r.uType);
  if (nFull < 0) return false;
  r.pBytes = ab;
  r.nLength = nFull < kMaxReceivedPacket ? nFull : kMaxReceivedPacket;
  pfnRead(pContext, r);
  return true;
}

int32_t IOrv7MissionLink::TakeRun(ReadFn pfnRead, void* pContext, int32_t nMax) {
  int32_t n = 0;
  while (n < nMax && Take(pfnRead, pContext)) ++n;
  return n;
}

IOrv7MissionSession& GetNetGameMissionSession() {
  static CNetGameSession s_session;
  return s_session;
}

IOrv7MissionLink* NewClientModeLink(KELV::CKelvNetModeNetworkClient* pMode) { return new CClientModeLink(pMode, nullptr); }

IOrv7MissionLink* NewServerModeLink(KELV::CKelvNetModeNetworkServer* pMode) { return new CServerModeLink(pMode, nullptr); }

IOrv7MissionLink* NewSessionModeLink(bool bHost) {
  if (bHost) return SessionServerMode() ? new CServerModeLink(nullptr, SessionServerMode) : nullptr;
  return SessionClientMode() ? new CClientModeLink(nullptr, SessionClientMode) : nullptr;
}

bool DecodeReceived(SPacketData* pRecord, const uint8_t* pBytes, int32_t nLength, uint8_t uType) {
  // The header and the type's payload are written; the bytes past that payload are never read
  // (every reader takes its type's payload size), so a queue slot's are left as they were.
  pRecord->uReserved = 0;
  if (nLength <= 0 || !ExpandMissionPacket(pRecord, pBytes, static_cast<size_t>(nLength), uType)) return false;
  if (!std::isfinite(pRecord->fTime) || pRecord->uSender > kMaxPlayer) return false;
  if ((pRecord->uDestination & kDestBroadcast) == 0 && (pRecord->uDestination & kDestPlayerMask) > kMaxPlayer)
    return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Client

int32_t COrv7NetGameInterfaceClient::MeasureCongestion(const CPacketQueue& q) {
  const int32_t n = q.GetCount();
  m_nCongestion = n >= 20 ? 2 : n >= 10 ? 1 : 0;
  return m_nCongestion;
}

void COrv7NetGameInterfaceClient::SendQueue(const CPacketQueue& q) {
  for (int32_t i = 0; i < q.GetCount(); ++i) {
    const SPacketData& r = q.At(i);
    if (m_nCongestion != 0 && IsSkippedWhenCongested(r.uType)) continue;
    if (r.uDestination & kDestBroadcast) SendToAll(r);
    else SendToPlayer(r, r.uDestination & kDestPlayerMask);
  }
}

void COrv7NetGameInterfaceClient::SendToAll(const SPacketData& r) {
  if (!m_pLink) return;
  uint8_t ab[sizeof(SPacketData)];
  uint32_t n = 0;
  if (CompactMissionPacketInto(ab, sizeof(ab), r, &n)) m_pLink->SendToHost(ab, n, true, kKindToHost, r.uType);
}

void COrv7NetGameInterfaceClient::SendToPlayer(const SPacketData& r, int32_t nPlayer) {
  if (!m_pLink) return;
  uint8_t ab[sizeof(SPacketData)];
  uint32_t n = 0;
  if (CompactMissionPacketInto(ab, sizeof(ab), r, &n))
    m_pLink->SendByPlayerNo(ab, n, static_cast<uint32_t>(nPlayer), (r.uDestination & kDestReliable) != 0, kKindMesh,
                            r.uType);
}

int32_t COrv7NetGameInterfaceClient::PollReceived(CPacketQueue& rq, const IOrv7MissionSession& session) {
  int32_t nQueued = 0;
  PollLink(m_pLink, [&](const uint8_t* ab, int32_t n, uint16_t nNode, uint8_t uKind, uint8_t uType) {
    switch (uKind) {
      case kKindToHost:
      case kKindClientError: KELV_LOG(0x100, " Error:Client Don't Receive ReplayPacket To Host\n"); break;
      case kKindBroadcastCopy:
        nQueued += ReceiveReplayPacket(ab, n, rq, session, uType, uKind, nNode) ? 1 : 0;
        KELV_LOG(0x10, " Receive ReplayPacket to cl in CL size:%d\n", n);
        break;
      case kKindMesh:
        nQueued += ReceiveReplayPacket(ab, n, rq, session, uType, uKind, nNode) ? 1 : 0;
        KELV_LOG(0x10, " Receive Mesh ReplayPacket in CL size:%d\n", n);
        break;
      default: KELV_LOG(0x10, " recv data, no type\n"); break;
    }
  });
  return nQueued;
}

bool COrv7NetGameInterfaceClient::ReceiveReplayPacket(const uint8_t* pBytes, int32_t nLength, CPacketQueue& rq,
                                                      const IOrv7MissionSession& session, uint8_t uType,
                                                      uint8_t uKind, uint16_t nNode) {
  // Expanded straight into the queue's next slot, counted only when taken.
  SPacketData* pSlot = rq.Reserve();
  if (!pSlot) return false;
  SPacketData& r = *pSlot;
  if (!DecodeReceived(&r, pBytes, nLength, uType)) return RefuseFromNode(nNode, kMalformed);
  const uint8_t uLinkPlayer = m_pLink ? m_pLink->GetNodePlayer(nNode) : 255;
  const int32_t nHost = session.GetHostPlayerNo();
  const int32_t nOwn = session.GetOwnPlayerNo();
  // The host's packets come on the host's link (or, as the session sees it, this machine's own).
  const bool bHostLink = uLinkPlayer == nHost || uLinkPlayer == nOwn;
  // This machine's own records come back only as the host's copies of its broadcasts (dropped).
  if (r.uSender == nOwn) return bHostLink ? false : RefuseFromNode(nNode, kNotSenders);
  // Host-only types come from the host alone.
  if (!PassesLink(r, nHost)) return RefuseFromNode(nNode, kHostsFromMember);
  // A copy of a broadcast is relayed by the host alone; a direct packet comes only from the player
  // of its link (the host's on the host's link).
  if (uKind == kKindBroadcastCopy && !bHostLink) return RefuseFromNode(nNode, kNotSenders);
  // (Another member's record on the host's link is the host's relay of it: dropped, as a direct
  // packet comes from its own member.)
  if (uKind == kKindMesh && uLinkPlayer != r.uSender) {
    if (!bHostLink) return RefuseFromNode(nNode, kNotSenders);
    if (r.uSender != nHost) return false;
  }
  rq.Commit();
  KELV_LOG(0x10, " push replay packet QueueSize:%d in COrv7NetGameInterfaceClient::ReceiveReplayPacket()\n",
           rq.GetCount());
  KELV_LOG(0x10, "recv replay packet in cl type:%d, playerNo:%d, toPlayerNo:%d, time:%f\n", r.uType, r.uSender,
           r.uDestination & kDestPlayerMask, static_cast<double>(r.fTime));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Host

int32_t COrv7NetGameInterfaceServer::MeasureCongestion(const CPacketQueue& q) {
  const int32_t n = q.GetCount();
  m_nCongestion = n >= 80 ? 2 : n >= 50 ? 1 : 0;
  return m_nCongestion;
}

void COrv7NetGameInterfaceServer::SendQueue(const CPacketQueue& q, const IOrv7MissionSession& session) {
  const int32_t nHost = session.GetHostPlayerNo();
  // The nodes, their players and states are read once a flush.
  STarget aTargets[kMaxTargets];
  const int32_t nTargets = CollectTargets(session, aTargets);
  for (int32_t i = 0; i < q.GetCount(); ++i) {
    const SPacketData& r = q.At(i);
    if (m_nCongestion != 0 && IsSkippedWhenCongested(r.uType)) continue;
    if (r.uDestination & kDestBroadcast) {
      SendToTargets(r, aTargets, nTargets);
    } else {
      const int32_t nPlayer = r.uDestination & kDestPlayerMask;
      if (nPlayer != nHost) SendToPlayer(r, nPlayer, session);
    }
  }
}

int32_t COrv7NetGameInterfaceServer::CollectTargets(const IOrv7MissionSession& session, STarget* pOut) const {
  if (!m_pLink) return 0;
  const uint16_t nOwn = m_pLink->GetOwnNodeId();
  const int32_t nNodes = m_pLink->GetNodeCount();
  int32_t nTargets = 0;
  for (int32_t i = 0; i < nNodes && nTargets < kMaxTargets; ++i) {
    const uint16_t nNode = m_pLink->GetNodeId(i);
    const uint8_t uPlayer = m_pLink->GetNodePlayer(nNode);
    if (uPlayer == 255 || nNode == nOwn) continue;
    const int32_t nState = session.GetMemberGameState(uPlayer);
    if (nState == 5 || nState == 6) pOut[nTargets++] = {nNode, nState};
  }
  return nTargets;
}

void COrv7NetGameInterfaceServer::SendToTargets(const SPacketData& r, const STarget* pTargets, int32_t nTargets) {
  uint8_t ab[sizeof(SPacketData)];
  uint32_t n = 0;
  if (!m_pLink || !CompactMissionPacketInto(ab, sizeof(ab), r, &n)) return;
  const bool bReliable = (r.uDestination & kDestReliable) != 0;
  for (int32_t i = 0; i < nTargets; ++i) {
    if (!IsSendableState(pTargets[i].nState, r.uDestination)) continue;
    m_pLink->SendToNode(ab, n, pTargets[i].nNode, bReliable, bReliable ? kKindBroadcastCopy : kKindMesh, r.uType);
  }
}

void COrv7NetGameInterfaceServer::SendToAll(const SPacketData& r, const IOrv7MissionSession& session) {
  STarget aTargets[kMaxTargets];
  SendToTargets(r, aTargets, CollectTargets(session, aTargets));
}

void COrv7NetGameInterfaceServer::SendToPlayer(const SPacketData& r, int32_t nPlayer,
                                               const IOrv7MissionSession& session) {
  if (!m_pLink || nPlayer < 0 || nPlayer > kMaxPlayer) return;
  uint8_t ab[sizeof(SPacketData)];
  uint32_t n = 0;
  if (!CompactMissionPacketInto(ab, sizeof(ab), r, &n)) return;
  if (!IsSendableState(session.GetMemberGameState(nPlayer), r.uDestination)) return;
  m_pLink->SendByPlayerNo(ab, n, static_cast<uint32_t>(nPlayer), (r.uDestination & kDestReliable) != 0, kKindMesh,
                          r.uType);
}

int32_t COrv7NetGameInterfaceServer::PollReceived(CPacketQueue& rq, CPacketQueue& sq,
                                                  const IOrv7MissionSession& session) {
  int32_t nQueued = 0;
  if (!m_pLink) return 0;
  // Read once a poll: nothing the records' reading does changes them. The node's player is asked
  // again whenever the node changes (a poll's records come in runs from the same link).
  const bool bLog = KelvDebugOn(0x10);
  const int32_t nOwn = session.GetOwnPlayerNo();
  uint16_t nLastNode = 0;
  uint8_t uLastPlayer = 255;
  bool bKnown = false;
  const auto linkPlayer = [&](uint16_t nNode) {
    if (!bKnown || nNode != nLastNode) {
      uLastPlayer = m_pLink->GetNodePlayer(nNode);
      nLastNode = nNode;
      bKnown = true;
    }
    return uLastPlayer;
  };
  PollLink(m_pLink, [&](const uint8_t* ab, int32_t n, uint16_t nNode, uint8_t uKind, uint8_t uType) {
    switch (uKind) {
      case kKindToHost:
        if (const SPacketData* r = ReceiveRecord(ab, n, rq, uType, nNode, linkPlayer(nNode), nOwn, bLog)) {
          ++nQueued;
          Relay(*r, sq, bLog);
        }
        if (bLog) KelvLog("[net]", "Receive ReplayPacket to host in HOST size:%d\n", n);
        break;
      case kKindMesh:
        nQueued += ReceiveRecord(ab, n, rq, uType, nNode, linkPlayer(nNode), nOwn, bLog) ? 1 : 0;
        if (bLog) KelvLog("[net]", "Receive Mesh ReplayPacket in HOST size:%d\n", n);
        break;
      default:
        if (bLog) KelvLog("[net]", " receive data type error\n");
        break;
    }
  });
  return nQueued;
}

const SPacketData* COrv7NetGameInterfaceServer::ReceiveReplayPacket(const uint8_t* pBytes, int32_t nLength,
                                                                    CPacketQueue& rq,
                                                                    const IOrv7MissionSession& session,
                                                                    uint8_t uType, uint16_t nNode) {
  if (!m_pLink) return nullptr;
  return ReceiveRecord(pBytes, nLength, rq, uType, nNode, m_pLink->GetNodePlayer(nNode), session.GetOwnPlayerNo(),
                       KelvDebugOn(0x10));
}

const SPacketData* COrv7NetGameInterfaceServer::ReceiveRecord(const uint8_t* pBytes, int32_t nLength,
                                                              CPacketQueue& rq, uint8_t uType, uint16_t nNode,
                                                              uint8_t uLinkPlayer, int32_t nOwn, bool bLog) {
  // Expanded straight into the queue's next slot, counted only when taken.
  SPacketData* pOut = rq.Reserve();
  if (!m_pLink || !pOut) return nullptr;
  if (!DecodeReceived(pOut, pBytes, nLength, uType)) return RefuseFromNode(nNode, kMalformed), nullptr;
  // A record is its link's player's own; host-only types never come from a client.
  if (uLinkPlayer != pOut->uSender || pOut->uSender == nOwn) return RefuseFromNode(nNode, kNotSenders), nullptr;
  if (!PassesLink(*pOut, nOwn)) return RefuseFromNode(nNode, kHostsFromMember), nullptr;
  rq.Commit();
  if (bLog)
    KelvLog("[net]", "recv replay packet in host type:%d, playerNo:%d, time:%f\n", pOut->uType, pOut->uSender,
            static_cast<double>(pOut->fTime));
  return pOut;
}

void COrv7NetGameInterfaceServer::PushReplayData(const SPacketData& r, CPacketQueue& sq) {
  Relay(r, sq, KelvDebugOn(0x10));
}

void COrv7NetGameInterfaceServer::Relay(const SPacketData& r, CPacketQueue& sq, bool bLog) {
  if (bLog)
    KelvLog("[net]", "PushReplayData PacketType:%d playerNo:%d, ToPlayerNo:%d in HOST\n", r.uType, r.uSender,
            r.uDestination & kDestPlayerMask);
  if ((r.uDestination & kDestBroadcast) == 0) return;
  // Only the header and the type's payload are relayed, so only they are copied.
  SPacketData* pOut = sq.Reserve();
  if (pOut == nullptr) return;
  const size_t nPayload = std::min<size_t>(GetPacketPayloadSize(r.uType), sizeof(r.auPayload));
  CopyRecordBytes(pOut, &r, offsetof(SPacketData, auPayload) + nPayload);
  sq.Commit();
}

}  // namespace ORV::OnlineGame
