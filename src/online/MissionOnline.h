// The mission's online messages. Least form: nothing is sent; every message is kept in a loopback
// record that tests drain (in order) to hand them to the other side of an in-process session. The
// receive side applies the records another machine sent through the appliers the game installs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORV::OnlineGame {
class IOrv7ObjectStateWorld;
class COrv7ObjectStateSender;
}  // namespace ORV::OnlineGame

class COrv7MissionOnline {
public:
  enum : int32_t { kPacketDfmEndReason = 18, kPacketDfmCircle = 19, kPacketDfmData = 21, kToHost = -1, kToAll = -2 };
  static constexpr uint32_t kDfmEndReasonSize = 10;
  static constexpr uint32_t kDfmDataSize = 20;
  static constexpr uint32_t kDfmCircleSize = 36;
  // The largest payload of the loopback records (the host's batch of five aircraft states).
  static constexpr uint32_t kMaxPacketData = 110;

  struct SPacket {
    int32_t nType = 0;
    int32_t nMember = kToHost;  // the member it goes to; kToHost to the host, kToAll to every member
    int32_t nSender = 0;        // the sending machine's session player number
    float fTime = 0.0f;         // the sender's mission time when it sent the record
    uint32_t nSize = 0;
    uint8_t auData[kMaxPacketData] = {};
  };

  // Where a pursuer's circle sits on the pursued player's screen.
  struct SDfmCircleData {
    uint32_t uHandle = 0;
    uint8_t uKind = 0;
    float fAngle = 0.0f;
    float fRollAngle = 0.0f;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    float fLock = 0.0f;
    float fTime = 0.0f;
    int32_t nFlag = 0;
  };
  // The 36 wire bytes, little-endian: handle, kind and three zero bytes, six floats, the flag.
  static void WriteDfmCircleData(const SDfmCircleData& data, uint8_t* pOut);

  // The member that asked for help (negative when none); the communication code sets it.
  static int32_t GetHelpRequestPlayer() { return HelpRequestPlayer(); }
  static int32_t& HelpRequestPlayer() {
    static int32_t s_nPlayer = -1;
    return s_nPlayer;
  }

  // Seconds between two circle-data sends.
  static float GetDfmCircleSendInterval() { return 0.1f; }
  // To online member nMember (the owner of the pursued aircraft); nothing while sending is blocked.
  static void SendDfmCircleData(const SDfmCircleData& data, int32_t nMember);
  // Whether mission messages are held back (the loopback's send block while records are applied).
  static void SetSendBlocked(bool bBlocked) { s_bSendBlocked = bBlocked; }
  static bool IsSendBlocked() { return s_bSendBlocked; }
  // The stop flag of the mission's state events: while set the DFM, air-strike-mode and
  // arbitration sends send nothing; events and unit sends go on.
  static void Stop() { s_bStopped = true; }
  static void Resume() { s_bStopped = false; }
  static bool IsStopped() { return s_bStopped; }

  // A 20-byte DFM data record: to the host (kToHost), or from the host to member n.
  static void SendDfmData(const void* pRecord, int32_t nMember);
  // On a client: a cancel (code byte 28) for the host's arbitration, kept in a queue of 4 that the
  // frame step sends to the host as DFM data; nothing on the host, while sending is blocked or
  // when the queue is full.
  static constexpr size_t kArbitrationQueueSize = 4;
  static void QueueCraArbitration(const void* pRecord);
  static size_t GetQueuedArbitrationCount();
  // From a client to the host: why a bot's chase of the player has to end, as the DFM event record
  // (bot handle, player handle, kind 11, the reason's low byte).
  static void SendDfmEndReason(uint32_t uBotHandle, uint32_t uPlayerHandle, const int32_t* pnReason);

  static std::vector<SPacket>& GetLoopback();
  // A record from this machine to nMember: its type, size, member number and the mission time.
  static SPacket NewLocalPacket(int32_t nType, int32_t nMember, uint32_t nSize);

  // This machine's session player number, the sender of what it sends (0 until a session sets it).
  static void SetLocalMember(int32_t nMember) { s_nLocalMember = nMember; }
  static int32_t GetLocalMember() { return s_nLocalMember; }

  // What applies a received record of one packet type here; false when the record was refused.
  using PacketApply = bool (*)(const uint8_t* pPayload, uint32_t nSize, float fSentTime, int32_t nSender);
  // Types 1 to 51; a type without an applier is dropped on receipt.
  static void SetPacketApply(int32_t nType, PacketApply pApply);
  static PacketApply GetPacketApply(int32_t nType);
  // The game's online-sync block: while set, received DFM records (types 18 to 21) are dropped.
  static void SetSyncBlocked(bool bBlocked) { s_bSyncBlocked = bBlocked; }
  static bool IsSyncBlocked() { return s_bSyncBlocked; }
  // Applies the received records oldest first and empties the list. A record from this machine's
  // own member number or from no member (outside 0 to 15), of a type without an applier, or whose
  // size is not its type's payload size is dropped. Sending is blocked while the records are
  // applied. Returns how many records their appliers took.
  static int32_t ApplyReceived(std::vector<SPacket>& received);
  // One received payload to the applier of its type (the channel's packet objects come here).
  // False when dropped: no applier, a DFM type while the sync block is set, or a size unlike the
  // type's.
  static bool ApplyPacket(int32_t nType, const uint8_t* pPayload, uint32_t nSize, float fSentTime, int32_t nSender);

  // The pacing timers: 0 the end countdown, 2 to 17 the aircraft state to players 0 to 15, 18 the
  // score, 19 the battle-royale points, 20 the support condition.
  static constexpr int32_t kTimerCount = 22;
  struct STimer {
    float fValue = 0.0f;
    float fRestart = 0.0f;
    uint32_t uFlags = 0;  // bit 0 running, bit 1 counts up, bit 2 paused
    void Start(float fFrom, bool bUp) {
      fValue = fFrom;
      uFlags = (uFlags & ~3u) | 1u | (bUp ? 2u : 0u);
    }
    bool IsRunning() const { return (uFlags & 1u) != 0; }
    void Advance(float dt);
  };
  static STimer& GetTimer(int32_t n);
  // Starts the battle's end countdown (outcome 0 or 1): 5 seconds less what has elapsed, not below
  // 0; the host also sends event 4 (outcome 0) or 5. A running countdown is not restarted.
  static void StartEndCountdown(int32_t nOutcome, float fElapsed);
  // The countdown alone, for a restart whose request the caller has sent.
  static void StartCountdown(int32_t nOutcome, float fElapsed);
  static bool IsEndCountdownRunning() { return (s_uFlags & 3u) != 0; }
  // What raises the mission event (1 for outcome 1, else 0) when the countdown ends.
  using MissionEventSink = void (*)(int32_t nEvent);
  static void SetMissionEventSink(MissionEventSink p) { s_pEventSink = p; }

  // A unit's pending order value (units 0 to 309; the host sends them as (v / 100, v % 100)).
  static constexpr int32_t kPendingUnits = 310;
  static void SetPendingUnitOrder(int32_t nUnit, int32_t nValue);
  static void SendUnitOrderUpdates(int32_t nUnitCount);
  // A weapon impact (56 bytes; flag byte at 52): sent once with bit 0x08 set; one already
  // carrying it is not sent again. Queued ones go out in the frame step with bit 0x10.
  static constexpr uint32_t kArmsImpactSize = 56;
  static constexpr size_t kArmsImpactQueueSize = 16;
  static void SendArmsImpact(const uint8_t* pRecord);
  static void QueueArmsImpact(const uint8_t* pRecord);

  // Records the session transport received, waiting for the frame step (at most 256; the
  // transport is not built: in-process peers and tests hand records over with Receive).
  static constexpr size_t kReceiveCapacity = 256;
  // False when the queue is full: the record is dropped.
  static bool Receive(const SPacket& packet);
  static std::vector<SPacket>& GetReceived();
  // The frame step of an online mission: on a client the queued arbitration records go to the
  // host; then every received record is applied (ApplyReceived) and the receive queue emptied.
  // Offline both queues are emptied and nothing is sent or applied. Returns how many received
  // records were taken.
  static int32_t Update(float fDelta);
  // At an online mission's set-up: the packet channel over the session's network mode (the
  // server mode on the host, the client mode on a client). Without a session or its mode the
  // loopback list stays in use. Offline it releases the channel.
  static void Initialize();
  static void Release();
  // At mission start: the queues are emptied, the timers restarted and the channel reset.
  static void Reset();

  // The objects the frame step's state pass reads (the game installs them for an online mission;
  // none: no aircraft states are sent). The caller keeps the world alive while it is installed.
  static void SetObjectStateWorld(ORV::OnlineGame::IOrv7ObjectStateWorld* pWorld);
  static ORV::OnlineGame::IOrv7ObjectStateWorld* GetObjectStateWorld();
  static ORV::OnlineGame::COrv7ObjectStateSender& GetObjectStateSender();
  // The send interval of member n: the pace of the states between the local aircraft and n's
  // (0 before the state pass chose one). Another player's forecast blends over it.
  static float GetMemberSendInterval(int32_t n);
  // The state pass: one serialised state (type 10) or the host's batch (type 11) to player n,
  // unreliably and only once it plays. Returns how many were sent.
  static int32_t SendObjectStates();

private:
  static inline bool s_bSendBlocked = false;
  static inline bool s_bSyncBlocked = false;
  static inline int32_t s_nLocalMember = 0;
  static inline bool s_bStopped = false;
  static inline uint32_t s_uFlags = 0;
  static inline MissionEventSink s_pEventSink = nullptr;
};
