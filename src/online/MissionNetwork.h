// The mission packet channel: a packet type, its payload and a destination byte (0xE0 every
// playing member, 0x40 the host, 0x40 plus a member number that member). An online mission's
// channel queues each record (sender, destination, type, mission time, payload) and hands the
// queue to the session transport once a frame; received records wait in its receive queue until
// the online part applies them. Without an active channel (tests of one machine) each packet
// becomes a record of the online part's loopback list.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "online/mission/JumpInControl.h"
#include "online/mission/NetGameInterface.h"

class IOrv7MissionNetwork {
public:
  virtual ~IOrv7MissionNetwork() = default;
  virtual int32_t GetPendingSize() const = 0;
  virtual void Send(const void* pPayload, size_t uSize, uint8_t uType, uint8_t uDestination) = 0;
};

class COrv7MissionNetwork : public IOrv7MissionNetwork {
public:
  static constexpr int32_t kSendQueueSize = 128;
  static constexpr int32_t kReceiveQueueSize = 256;
  static constexpr size_t kBlockStackReserve = 8;
  enum : uint32_t { kFlagHost = 1u << 0, kFlagOffline = 1u << 1, kFlagSendEnabled = 1u << 2 };
  enum : int32_t { kReasonNone = 0, kReasonObjective = 1, kReasonUnitRemoval = 4, kReasonApply = 5, kReasonEmpty = 6 };

  COrv7MissionNetwork();
  ~COrv7MissionNetwork() override;
  COrv7MissionNetwork(const COrv7MissionNetwork&) = delete;
  COrv7MissionNetwork& operator=(const COrv7MissionNetwork&) = delete;

  // Sets the side from the play (authority: host or offline; online or not), allocates the queues,
  // takes the side's link (owned by the caller; null: nothing goes out) and drops what already
  // waits on it. The session view defaults to the network game object's. The channel becomes the
  // one the game's static sends reach.
  void Initialize(bool bAuthority, bool bOnline, ORV::OnlineGame::IOrv7MissionLink* pLink,
                  const ORV::OnlineGame::IOrv7MissionSession* pSession = nullptr);
  // Empties both queues and enables sending.
  void Reset();
  // The payload's uSize bytes (at most 412; the rest zero); nothing while blocked, offline, for
  // type 0 or when the send queue is full.
  void Send(const void* pPayload, size_t uSize, uint8_t uType, uint8_t uDestination) override;
  int32_t GetPendingSize() const override { return m_sendQueue.GetCount() * static_cast<int32_t>(sizeof(ORV::OnlineGame::SPacketData)); }
  void EnableSend();
  void DisableSend(int32_t nReason);
  void PushSendBlock(int32_t nReason);
  void PopSendBlock();
  bool IsSendEnabled() const { return (m_uFlags & kFlagSendEnabled) != 0; }
  int32_t GetBlockReason() const { return m_nBlockReason; }
  bool IsHostSide() const { return (m_uFlags & kFlagHost) != 0; }
  bool IsOffline() const { return (m_uFlags & kFlagOffline) != 0; }
  // The frame step: the join-in-progress step, then the flush of the send queue through the
  // side's transport (nothing offline). A member the host took into the running battle (its
  // own member state 5, entered) starts its own join once.
  void Update();
  void Flush();
  // The side's poll of its link into the receive queue (the host also relays).
  int32_t PollReceived();
  // Applies the received records oldest first under a send block (reason 5): records of this
  // machine's own player are dropped, the others built by the catalogue and applied. Returns how
  // many were taken.
  int32_t ApplyReceived();
  // Drops whatever still waits on the link.
  void DiscardReceived();

  // Records of a type queued to go out since the channel's last reset.
  uint32_t GetSentCount(int32_t nType) const { return nType >= 0 && nType < 256 ? m_auSent[nType] : 0; }

  ORV::OnlineGame::CPacketQueue& SendQueue() { return m_sendQueue; }
  ORV::OnlineGame::CPacketQueue& ReceiveQueue() { return m_receiveQueue; }
  ORV::OnlineGame::COrv7NetGameInterfaceServer& Server() { return m_server; }
  ORV::OnlineGame::COrv7NetGameInterfaceClient& Client() { return m_client; }
  const ORV::OnlineGame::IOrv7MissionSession& Session() const;
  // The join-in-progress control of this machine's side (host or client).
  ORV::OnlineGame::COrv7JumpInControl* GetJumpInControl() {
    return IsHostSide() ? static_cast<ORV::OnlineGame::COrv7JumpInControl*>(&m_jumpInHost) : &m_jumpInClient;
  }

  // The channel of the running online mission, or null.
  static COrv7MissionNetwork* GetActive() { return s_pActive; }

  static constexpr uint8_t kToAll = 0xE0;
  static constexpr uint8_t kToHost = 0x40;

  // The payload size of a mission packet type the hub sends (0 for any other type).
  static uint32_t GetPayloadSize(int32_t nType);
  // False (nothing sent) for a type without a payload size, a payload longer than its type's, a
  // destination other than 0xE0, 0x40 and 0x40 + 0..15 (0x20 + 0..15 for the aircraft states),
  // or while sending is blocked. A shorter
  // payload is sent zero-filled to its type's size.
  static bool Send(int32_t nType, const void* pPayload, size_t uSize, uint8_t uDestination);
  // The receivers of the hub's types (events, scores, captures, domination, aircraft changes,
  // points, lines, respawns, radio play, manoeuvres, focus starts, objectives updates) on or off.
  static void InstallHubReceivers(bool bOn);

private:
  struct SStoreParam {
    uint8_t bEnabled;
    int32_t nReason;
  };

  ORV::OnlineGame::COrv7NetGameInterfaceServer m_server;
  ORV::OnlineGame::COrv7NetGameInterfaceClient m_client;
  ORV::OnlineGame::COrv7JumpInControl_Host m_jumpInHost;
  ORV::OnlineGame::COrv7JumpInControl_Client m_jumpInClient;
  uint32_t m_uFlags = kFlagSendEnabled;
  ORV::OnlineGame::CPacketQueue m_sendQueue;
  ORV::OnlineGame::CPacketQueue m_receiveQueue;
  std::vector<SStoreParam> m_blocks;
  int32_t m_nBlockReason = kReasonNone;
  // The battle result the join step saw last: a new result aborts a running join.
  int32_t m_nSeenResult = 0;
  // The own join was started in this mission.
  bool m_bOwnJoinStarted = false;
  uint32_t m_auSent[256] = {};
  std::unique_ptr<ORV::OnlineGame::SPacketData[]> m_pStorage;
  const ORV::OnlineGame::IOrv7MissionSession* m_pSession = nullptr;
  static inline COrv7MissionNetwork* s_pActive = nullptr;
};
