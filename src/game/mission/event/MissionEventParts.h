// The hub's parts for the mission states, the story situations and online play. Operations that
// take a peer's packet (OnRemote..., with the sender's member number from its link) check the
// payload's size and every member, slot, team, set and line value before use, and drop what the
// sender may not send.
#pragma once
#include <cstddef>
#include <cstdint>

class IOrv7GameFramework;
namespace ORV {
class COrv7ObjBase;
}  // namespace ORV

// The online object part: a received manoeuvre packet (type 24, 20 bytes) for its helicopter.
class COrv7MissionObjOnlineEvent {
public:
  static constexpr size_t kManeuverSize = 20;
  virtual ~COrv7MissionObjOnlineEvent() = default;
  // Taken only from the member that flies the object; false when refused.
  bool OnRemoteManeuver(const uint8_t* pPayload, size_t uSize, int32_t nSender);
};

// The mission-state events 0 to 18 of the state machine, the checkpoint restore and the replay.
class COrv7MissionStateEvent {
public:
  static constexpr int32_t kEvents = 19;
  virtual ~COrv7MissionStateEvent() = default;
  void SetFramework(IOrv7GameFramework* pFramework) { m_pFramework = pFramework; }
  // Numbers above 18 do nothing.
  void Dispatch(int32_t nEvent);
  void BeginCutscene(int32_t nKind);
  void EndCutscene(int32_t nKind);
  void FreezeWorld();
  void UnfreezeWorld();
  int32_t GetCount(int32_t nEvent) const { return nEvent >= 0 && nEvent < kEvents ? m_anCounts[nEvent] : 0; }

  // The mission's world-frozen flag (the special part has a plain setter too).
  static bool IsWorldFrozen();
  static void SetWorldFrozen(bool bFrozen);

  IOrv7GameFramework* m_pFramework = nullptr;
  int32_t m_anCounts[kEvents] = {};
  int32_t m_nLast = -1;
};

// A relocation's offset (x, y, z, w) and its three Euler angles in radians (about Y, X, Z).
struct SMissionRelocation {
  float afOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float afAngles[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

class COrv7MissionSpecialEvent {
public:
  virtual ~COrv7MissionSpecialEvent() = default;
  void OnSpinStart();
  void OnGearSpinBegin();
  void OnTailSpinEnd();
  void OnMarkedMissileLaunch();
  void StartCanopyAttackCounter(const char* pszName, int32_t nValue);
  void AlignPlayerToVelocity();
  // The 16-byte aim point the player's live missiles take.
  void RetargetPlayerMissiles(const float* pafTarget);
  void RelocateBehindObject(const char* pszName, const char* pszReference, const SMissionRelocation& r);
  void RelocatePlayerBehind(const char* pszReference, const SMissionRelocation& r);
  void RelocateObjectRelative(const char* pszName, const char* pszReference, const SMissionRelocation& r);
  static void SetWorldFrozen(bool bFrozen) { COrv7MissionStateEvent::SetWorldFrozen(bFrozen); }

private:
  void Place(const ORV::COrv7ObjBase* pObj, const float (*aafRotation)[3], const float* pafPosition, bool bReposition);
};

// The online member and battle events.
class COrv7MissionOnlineEvent {
public:
  static constexpr int32_t kMembers = 16;
  static constexpr int32_t kMaxHudNotices = 8;
  // Mission packet types.
  enum : int32_t {
    kPacketEvent = 22,
    kPacketScore = 23,
    kPacketCapture = 25,
    kPacketDominationCapture = 26,
    kPacketDominationRequest = 27,
    kPacketDominationPoint = 28,
    kPacketAircraftChange = 29,
    kPacketAircraftChangeEnd = 30,
    kPacketExpBonus = 33,
    kPacketSimpleComm = 34,
    kPacketAirframe = 35,
    kPacketRespawn = 36,
    kPacketRadioPlay = 37,
  };
  // Event packet (type 22) kinds.
  enum : int32_t { kEventBattleEnd = 0, kEventGameOver = 1, kEventClear = 3, kEventMemberFlag = 7 };
  // Team words of the capital battle and the domination's "no team".
  static constexpr uint32_t kTeamA = 0x20000000u;
  static constexpr uint32_t kTeamB = 0x40000000u;
  static constexpr uint32_t kNoTeam = 0x80000000u;
  static constexpr int32_t kDominationPoints = 16;

  // The aircraft-change record: aircraft id and value, colour, five equipment words, member.
  struct AircraftChange {
    int32_t anAircraft[2] = {0, -1};
    int32_t nColour = 0;
    int32_t anEquipment[5] = {};
    int32_t nMember = -1;
  };
  // A domination record: point index 0..15, team word, the point's key.
  struct Domination {
    int32_t nPoint = -1;
    uint32_t uTeam = kNoTeam;
    int32_t nValue = 0;
  };
  struct RespawnPoint {
    float afPosition[3] = {0.0f, 0.0f, 0.0f};
    float fHeading = 0.0f;
  };

  virtual ~COrv7MissionOnlineEvent() = default;

  // Members.
  void OnMemberJoined(int32_t nMember);
  void OnMemberNotice(int32_t nMember);
  void OnMemberLeaving(int32_t nMember);
  void RemoveMember(int32_t nMember);
  void OnLocalMemberLeave() { RemoveMember(0); }
  void OnMemberLeave(int32_t nMember) { RemoveMember(nMember); }
  void SyncMembers();
  void OnMembersRefresh();
  void OnMemberSpawned(ORV::COrv7ObjBase* pObj);
  void OnRespawnStart();
  void OnRespawnSound();
  void OnRespawnAtPosition(const RespawnPoint& record, float fHeading);
  void OnRespawnAtPoint(const RespawnPoint& point);
  // Kind 0 a local change, 1 a join, 2 a host-side change of another member.
  void OnAircraftChange(const AircraftChange& record, int32_t nKind);
  void BuildAircraftChange(int32_t nMember, int32_t nKind);
  void OnAircraftChangeEnd(int32_t nMember, int32_t nSender);
  void OnAircraftSwitch(int32_t nValue);
  void OnJumpInWaitStart();
  void OnJumpInWaitEnd();
  // The 4-byte simple-communication line: sender slot, kind, 16-bit line id.
  void OnSimpleCommRadio(const uint8_t* pLine);
  void SendSimpleCommRadio(const uint8_t* pLine);
  // The 4-byte radio play record: 16-bit line, set, sender slot.
  void OnRadioPlayData(const uint8_t* pRecord);
  static void SendRadioPlayData(int32_t nLine, int32_t nSet, int32_t nSenderSlot);
  // The 36-byte score record: 18 16-bit values.
  void SendScoreRecord(const uint8_t* pRecord, int32_t nPlayer);
  void OnNetScoreA(const uint8_t* pRecord);
  void OnNetScoreB(const uint8_t* pRecord);
  // 1 when the player's DFM record of the index was handled.
  int32_t OnDfmRecordEvent(int32_t nIndex);
  void SendMissionProgress(int32_t nKind);
  // The member flag (event kind 7): a client's DD skip vote goes to the host, the host's skip to
  // every member.
  void SendMemberFlag();

  // Battles.
  void OnBaseCaptured(uint32_t uTeam);
  void OnCapitalReset();
  void OnCapitalNotice(uint32_t uTeam);
  void OnCapitalObjEvent(ORV::COrv7ObjBase* pObj);
  void OnDominationOwned(ORV::COrv7ObjBase* pObj);
  void OnDominationUpdate(const Domination& record);
  void OnDominationCapture(const Domination& record);
  void OnDominationPoint(const int32_t* pnPoints);
  void OnDominationRequest(const Domination& record);
  void OnRemoteClear(float fOffset);
  void OnBattleEnd(int32_t nKind);

  // Battle result kind 1..18 to its category 1..6.
  static int32_t GetResultCategory(int32_t nKind);
  // The result view of a kind for side 0 or the other: camera selection (or -1), target flag
  // (1 other team, 0 own team, -1 none), group-view flag (-1 none), sequence priority (-1 none),
  // HUD message.
  struct ResultView {
    int32_t nSelection;
    int32_t nTarget;
    int32_t nGroup;
    int32_t nSequence;
    int32_t nHud;
  };
  static ResultView GetResultView(int32_t nKind, bool bSideZero);

  // Peers' packets with the sender's member number from its link; false when refused.
  bool OnRemotePacket(int32_t nType, const uint8_t* pPayload, size_t uSize, float fSentTime, int32_t nSender);

private:
  void RespawnReset();
  void ShowResultView(int32_t nKind);
  bool IsHostSender(int32_t nSender) const;
};
