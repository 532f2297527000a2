// The session transport of mission packets: the client and host faces over the network modes.
// A client's broadcast goes to the host (kind 1), which applies it and relays it with its next
// flush; records to one player go straight to that player (kind 7); the host sends its broadcasts
// to each joining or playing member (kind 2 reliable, kind 7 otherwise).
#pragma once
#include <cstdint>

#include "online/mission/QueueStock.h"
#include "online/packets/PacketCatalogue.h"

namespace KELV {
class CKelvNetModeNetworkClient;
class CKelvNetModeNetworkServer;
}  // namespace KELV

namespace ORV::OnlineGame {

using CPacketQueue = CQueueStock<SPacketData>;

// What the transport needs of a network mode: its received packets with their kind, sender node
// and record type; sends; on the host its nodes and the player each node carries.
class IOrv7MissionLink {
public:
  virtual ~IOrv7MissionLink() = default;
  // Takes the oldest received packet (at most nCapacity bytes kept; longer ones are cut) and
  // returns its full length, or -1 when none waits.
  virtual int32_t Pop(uint8_t* pBuffer, int32_t nCapacity, uint16_t* pnNode, uint8_t* pnKind, uint8_t* pnType) = 0;
  // The oldest received packet as the reader gets it: its bytes (at most 2,000), sender node,
  // kind and record type.
  struct SReceived {
    const uint8_t* pBytes;
    int32_t nLength;
    uint16_t nNode;
    uint8_t uKind;
    uint8_t uType;
  };
  using ReadFn = void (*)(void* pContext, const SReceived& received);
  // Hands the oldest received packet to pfnRead and releases it; false when none waits. Links
  // that keep their packets hand them where they lie; the default pops into a buffer first.
  virtual bool Take(ReadFn pfnRead, void* pContext);
  // Hands up to nMax of the oldest received packets to pfnRead in turn, oldest first, each
  // released after its read; answers how many. A reader must not end the link's mode. The default
  // takes them one by one (Take); a link that keeps its packets finds them once for the whole run.
  virtual int32_t TakeRun(ReadFn pfnRead, void* pContext, int32_t nMax);
  virtual void Discard() = 0;
  // Client: to the host.
  virtual bool SendToHost(const void* p, uint32_t n, bool bReliable, uint8_t nKind, uint8_t nType) = 0;
  // Host: to one node.
  virtual bool SendToNode(const void* p, uint32_t n, uint16_t nNode, bool bReliable, uint8_t nKind, uint8_t nType) = 0;
  virtual bool SendByPlayerNo(const void* p, uint32_t n, uint32_t nPlayer, bool bReliable, uint8_t nKind,
                              uint8_t nType) = 0;
  virtual int32_t GetNodeCount() const = 0;
  virtual uint16_t GetNodeId(int32_t nIndex) const = 0;
  // The player number a node carries, 255 when none.
  virtual uint8_t GetNodePlayer(uint16_t nNode) const = 0;
  // The node id of this machine (the host's is 1000).
  virtual uint16_t GetOwnNodeId() const = 0;
};

// What the transport and the channel read of the session.
class IOrv7MissionSession {
public:
  virtual ~IOrv7MissionSession() = default;
  virtual int32_t GetOwnPlayerNo() const = 0;
  virtual int32_t GetHostPlayerNo() const = 0;
  virtual int32_t GetMemberGameState(int32_t nPlayer) const = 0;
  // The room plays (state 2 or 3).
  virtual bool IsRoomActive() const = 0;
  virtual float GetMissionTime() const = 0;
};

// The session of the network game object and the mission clock.
IOrv7MissionSession& GetNetGameMissionSession();

constexpr int32_t kMaxReceivedPacket = 2000;

// Received bytes checked as a record: the type's wire size, byte 2 equal to the side-band type, a
// finite time, a sender 0..15 and, unless broadcast, a target 0..15. Writes the header and the
// type's payload; the record's bytes past that payload are left as they were.
bool DecodeReceived(SPacketData* pRecord, const uint8_t* pBytes, int32_t nLength, uint8_t uType);

class COrv7NetGameInterfaceClient {
public:
  void SetLink(IOrv7MissionLink* pLink) { m_pLink = pLink; }
  IOrv7MissionLink* GetLink() const { return m_pLink; }
  int32_t MeasureCongestion(const CPacketQueue& sendQueue);
  int32_t GetCongestion() const { return m_nCongestion; }
  void SendQueue(const CPacketQueue& sendQueue);
  void SendToAll(const SPacketData& record);
  void SendToPlayer(const SPacketData& record, int32_t nPlayer);
  // Returns how many records were queued.
  int32_t PollReceived(CPacketQueue& receiveQueue, const IOrv7MissionSession& session);
  bool ReceiveReplayPacket(const uint8_t* pBytes, int32_t nLength, CPacketQueue& receiveQueue,
                           const IOrv7MissionSession& session, uint8_t uType, uint8_t uKind, uint16_t nNode);

private:
  IOrv7MissionLink* m_pLink = nullptr;
  int32_t m_nCongestion = 0;
};

class COrv7NetGameInterfaceServer {
public:
  void SetLink(IOrv7MissionLink* pLink) { m_pLink = pLink; }
  IOrv7MissionLink* GetLink() const { return m_pLink; }
  int32_t MeasureCongestion(const CPacketQueue& sendQueue);
  int32_t GetCongestion() const { return m_nCongestion; }
  void SendQueue(const CPacketQueue& sendQueue, const IOrv7MissionSession& session);
  void SendToAll(const SPacketData& record, const IOrv7MissionSession& session);
  void SendToPlayer(const SPacketData& record, int32_t nPlayer, const IOrv7MissionSession& session);
  // Returns how many records were queued; client broadcasts also go into the send queue.
  int32_t PollReceived(CPacketQueue& receiveQueue, CPacketQueue& sendQueue, const IOrv7MissionSession& session);
  // The record, queued, if the node's player built it and may send its type; null otherwise.
  const SPacketData* ReceiveReplayPacket(const uint8_t* pBytes, int32_t nLength, CPacketQueue& receiveQueue,
                                         const IOrv7MissionSession& session, uint8_t uType, uint16_t nNode);
  // The relay: a client's broadcast back into the host's send queue unchanged.
  void PushReplayData(const SPacketData& record, CPacketQueue& sendQueue);

private:
  static constexpr int32_t kMaxTargets = 16;
  struct STarget {
    uint16_t nNode;
    int32_t nState;
  };
  // The joining and playing members' nodes other than the host's own.
  int32_t CollectTargets(const IOrv7MissionSession& session, STarget* pOut) const;
  void SendToTargets(const SPacketData& record, const STarget* pTargets, int32_t nTargets);
  // What a poll reads once for all its records: the node's player (uLinkPlayer), this machine's
  // player (nOwn) and whether the library's log is on.
  const SPacketData* ReceiveRecord(const uint8_t* pBytes, int32_t nLength, CPacketQueue& receiveQueue, uint8_t uType,
                                   uint16_t nNode, uint8_t uLinkPlayer, int32_t nOwn, bool bLog);
  void Relay(const SPacketData& record, CPacketQueue& sendQueue, bool bLog);

  IOrv7MissionLink* m_pLink = nullptr;
  int32_t m_nCongestion = 0;
};

// Links over the networking library's client and server modes (a null mode reads as no link);
// the caller owns them.
IOrv7MissionLink* NewClientModeLink(KELV::CKelvNetModeNetworkClient* pMode);
IOrv7MissionLink* NewServerModeLink(KELV::CKelvNetModeNetworkServer* pMode);
// A link over the network game's session: its server mode (host) or client mode, looked up at
// each use, so a session that ends leaves no dangling mode. Null when the session has no such mode.
IOrv7MissionLink* NewSessionModeLink(bool bHost);

}  // namespace ORV::OnlineGame
