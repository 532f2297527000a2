// Join in progress: a player entering a running battle is brought to the host's picture of the
// game before it plays. Both sides first agree on who flies what in the 16 player slots (type 43),
// then the host streams the game information (44 to 47), the aircraft positions (48), their
// targets (49) and the rule's state (50, 51, or the battle-royale points), and waits until the
// joiner plays. The host runs the host control, every other member the client control; one join
// runs at a time, later joiners wait their turn. A join that does not finish within its time
// limit drops the joiner (host) or ends the join (client).
#pragma once
#include <cstddef>
#include <cstdint>

#include "online/packets/FlowPayloads.h"

namespace ORV::OnlineGame {

// A player object's pursuit state as the target pass reads it.
struct SJumpInTargetState {
  int32_t nMode = 0;  // 0 none, 1 dogfight, 2 air-strike mode
  int32_t nSubMode = 5;
  uint32_t uTarget = 0;
  int32_t nValueA = 0;
  int32_t nValueB = 0;
  bool bHasDfm = false;
};

// What the join reaches of the session, the mission and the objects. The base answers as a
// machine with no mission objects: the slot records are the online game information's, member
// states and the phase the network game object's; the game installs the rest.
class IOrv7JumpInWorld {
public:
  virtual ~IOrv7JumpInWorld() = default;
  virtual int32_t GetOwnPlayerNo() const;
  virtual int32_t GetHostPlayerNo() const;
  virtual bool HasAuthority() const;
  virtual int32_t GetMemberGameState(int32_t nMember) const;
  // The seconds clock (tick count x 0.001).
  virtual double GetSeconds() const;
  virtual void Send(int32_t nType, const void* pPayload, size_t uSize, uint8_t uDestination);

  // Slot records.
  virtual SJumpInEntry GetSlot(int32_t nPlayer) const;
  virtual void SetSlot(int32_t nPlayer, const SJumpInEntry& entry, const char* pszName);
  virtual void GetAirframe(int32_t nPlayer, uint8_t* p24) const;
  virtual void ApplyAirframe(int32_t nPlayer, const uint8_t* p24);
  virtual void GetPlayer(int32_t nPlayer, SJumpInPlayerEntry* pOut) const;
  virtual void ApplyPlayer(int32_t nPlayer, const SJumpInPlayerEntry& entry);

  // The mission.
  // The running versus battle's result (0 while undecided or outside versus battles).
  virtual int32_t GetBattleResult() const;
  virtual bool IsLoadingFinished() const { return true; }
  virtual int32_t GetGameRule() const;
  virtual int32_t GetUnitCount() const { return 0; }
  virtual SUnitPriorityEntry GetUnitEntry(int32_t /*nUnit*/) const { return {}; }
  virtual void ApplyUnitEntry(int32_t /*nUnit*/, const SUnitPriorityEntry& /*entry*/) {}
  virtual int32_t GetObjectCount() const { return 0; }
  virtual float GetObjPriority(int32_t /*nObj*/) const { return 0.0f; }
  virtual void ApplyObjPriority(int32_t /*nObj*/, float /*fPriority*/) {}
  // An aircraft or helicopter in object slot n: its handle and 18-byte state; false otherwise.
  virtual bool GetPositionEntry(int32_t /*nSlot*/, uint8_t* /*p22*/) const { return false; }
  virtual void ApplyPositionEntry(const uint8_t* /*p22*/) {}
  // False when player n has no object.
  virtual bool GetTargetState(int32_t /*nPlayer*/, SJumpInTargetState* /*pOut*/) const { return false; }
  virtual void SetPendingRemotePacket(int32_t /*nPlayer*/, const STargetEntry& /*entry*/) {}
  virtual void ApplyPendingRemotePackets() {}
  // The mission's capital battle and domination controls (none: stage 0, no points).
  virtual int32_t GetCapitalStage() const;
  virtual void SetCapitalStage(int32_t nStage);
  virtual void GetDominationState(int32_t* anPoints2, float* afGauges16) const;
  virtual void ApplyDominationState(const int32_t* anPoints2, const float* afGauges16);
  virtual void GetBattleRoyalPoints(uint8_t* p48) const;

  // The mission's join handling.
  virtual void ShowJoinNotice(bool /*bShow*/) {}
  virtual void RemovePlayer(int32_t /*nPlayer*/) {}
  virtual void NotifyMemberLeft(int32_t /*nPlayer*/) {}
  // A member taken into the running battle (its record filled): its seat's aircraft, flown by
  // nobody until now, becomes its own here.
  virtual void TakeInMember(int32_t /*nPlayer*/) {}
  // Kind 0 a change of the same kind, 1 a human joined, 2 a computer player.
  virtual void OnAircraftChange(const SMemberAircraft& /*aircraft*/, int32_t /*nPlayer*/, int32_t /*nKind*/) {}
  virtual void SetNetworkPhase(int32_t nPhase);
  virtual void SendInGame();
  // Host: the joiner whose join timed out leaves the battle.
  virtual void DropJoiner(int32_t nPlayer);
};

// The world the controls and the received join packets use; null restores the base.
void SetJumpInWorld(IOrv7JumpInWorld* pWorld);
IOrv7JumpInWorld& GetJumpInWorld();

class COrv7JumpInControl {
public:
  static constexpr int32_t kSlots = 8;
  static constexpr int32_t kRestCursor = 2047;
  // Seconds a join may take before it is given up (loading the joiner's aircraft included).
  static constexpr double kJoinTimeLimit = 120.0;

  virtual ~COrv7JumpInControl() = default;
  virtual bool CanSendToJoining(int32_t nType) const = 0;
  virtual void Reset();
  virtual void Update() = 0;
  virtual void Start(int32_t nPlayer) = 0;
  virtual void OnAircraftData(const uint8_t* pPayload) = 0;
  virtual void OnEvent(const uint8_t* pPayload) = 0;
  virtual void Abort() = 0;
  virtual void SendData(const void* pPayload, size_t uSize, int32_t nType) = 0;

  virtual int32_t GetState() const = 0;
  // The 8 slots of the assignment exchange (first 16: empty).
  const SJumpInAircraftData& GetReceived(int32_t n) const { return m_aReceived[n & 7]; }
  bool AllSlotsReceived() const;
  // The minimum host stage for a packet type (9 for types not listed).
  static int32_t GetMinimumStage(int32_t nType);
  // Slot i against a received entry.
  static bool MatchesAircraftData(const SJumpInEntry& slot, const SJumpInEntry& received);

  // The received-packet appliers of types 42 to 51 (installed with the hub's receivers).
  static void InstallReceivers(bool bOn);
  // The channel's active control, or null.
  static COrv7JumpInControl* GetActive();

protected:
  void StoreAircraftData(const uint8_t* pPayload);
  void SendAircraftData();
  bool IsComparedPlayer(int32_t nPlayer) const;
  SJumpInAircraftData m_aReceived[kSlots];
};

class COrv7JumpInControl_Host final : public COrv7JumpInControl {
public:
  enum : int32_t { kIdle, kInit, kGameInfo, kPositions, kTargets, kGameRule, kDataEnd, kWaitPlaying, kEnd };
  static constexpr int32_t kPositionPacketsPerFrame = 5;
  static constexpr int32_t kQueueSize = 16;

  COrv7JumpInControl_Host() { Reset(); }
  ~COrv7JumpInControl_Host() override;
  bool CanSendToJoining(int32_t nType) const override;
  void Reset() override;
  void Update() override;
  // A join while another runs waits in the queue (once per player).
  void Start(int32_t nPlayer) override;
  void OnAircraftData(const uint8_t* pPayload) override;
  void OnEvent(const uint8_t* /*pPayload*/) override {}
  void Abort() override;
  void SendData(const void* pPayload, size_t uSize, int32_t nType) override;

  int32_t GetState() const override { return m_nState; }
  int32_t GetTarget() const { return m_nTarget; }
  int32_t GetGameInfoStep() const { return m_nInfoStep; }
  int32_t GetQueuedCount() const { return m_nQueued; }

private:
  struct SSnapshot {
    int32_t nMode;
    int32_t nSubMode;
    uint32_t uTarget;
    int32_t nValueA;
    int32_t nValueB;
  };
  void StepGameInfo();
  void StepPositions();
  void StepTargets();
  void SendGameInformation();
  void SendEvent(int32_t nCode, uint8_t uDestination);
  void ReleaseSnapshot();

  int32_t m_nTarget = 0;
  int32_t m_nState = 0;
  int32_t m_nInfoStep = 0;
  int32_t m_nTargetStep = 0;
  int32_t m_nCursor = kRestCursor;
  SSnapshot* m_pSnapshot = nullptr;
  double m_dStarted = 0.0;
  int32_t m_anQueue[kQueueSize] = {};
  int32_t m_nQueued = 0;
};

class COrv7JumpInControl_Client final : public COrv7JumpInControl {
public:
  enum : int32_t { kIdle, kAircraftSync, kReceiving, kDataEnd, kWaitForecast, kEnd };
  // Seconds the joiner waits for the host's answer to its slot records before it sends them again.
  static constexpr double kResendSeconds = 1.0;

  COrv7JumpInControl_Client() { Reset(); }
  bool CanSendToJoining(int32_t nType) const override;
  void Reset() override;
  void Update() override;
  void Start(int32_t nPlayer) override;
  void OnAircraftData(const uint8_t* pPayload) override;
  void OnEvent(const uint8_t* pPayload) override;
  void Abort() override;
  void SendData(const void* pPayload, size_t uSize, int32_t nType) override;

  int32_t GetState() const override { return m_nState; }
  int32_t GetSyncStep() const { return m_nSyncStep; }

private:
  void ApplyHostView();
  int32_t m_nState = 0;
  int32_t m_nSyncStep = 0;
  double m_dStarted = 0.0;
  double m_dSent = 0.0;
};

}  // namespace ORV::OnlineGame
