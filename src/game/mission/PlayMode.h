// The play mode: two flag words that say what kind of play the running mission is, computed by
// Setup when the game modes enter a mission, and the mission progress queries over the
// mission's in-mission cut-scenes (DDs).
//   mission word: bit 0 pilot mission, bit 1 mission rules, bit 2 replay;
//   online word: bit 0 this machine hosts the session, bit 1 it is a client, bit 2 join in
//   progress.
#pragma once
#include <cstdint>

class COrv7PlayMode {
public:
  enum : uint32_t { kPilot = 0x1, kMissionRules = 0x2, kReplay = 0x4 };
  enum : uint32_t { kHost = 0x1, kClient = 0x2, kJoinInProgress = 0x4 };

  // What Setup reads of the online layer: the session state (2 and 3 in a session), the online
  // game rule (1 capital battle, 2 battle royale, 3 co-op, 4 domination), the host flag and the
  // local member's state (-1 when its record is not found).
  struct OnlineInputs {
    int32_t nSessionState = 0;
    int32_t nGameRule = 0;
    bool bHost = false;
    int32_t nLocalMemberState = -1;
  };
  using OnlineSource = bool (*)(OnlineInputs* pOut);
  // The online layer installs its source; without one every play is offline.
  static void SetOnlineSource(OnlineSource pfn);
  // The online game rule Setup took (0 offline); the setter is for the callers that choose the
  // mode themselves.
  static int32_t GetOnlineRule();
  static void SetOnlineRule(int32_t nRule);

  // Mission word 3 and online word 0, the play kind and mission of the property's current play,
  // then the play type (4 and 5 are gunner-seat missions), the online session and the replay
  // sequence mode (4).
  static void Setup();
  static uint32_t GetMissionWord();
  static uint32_t GetOnlineWord();
  static void SetWords(uint32_t uMission, uint32_t uOnline);

  static bool IsPilotMission();
  static bool IsGunnerMission() { return !IsPilotMission(); }
  static bool IsMissionRules();
  static bool IsVersusRules() { return !IsMissionRules(); }
  static bool IsOnline();
  // True when this process decides the play (offline, or the host).
  static bool HasAuthority();
  static bool IsOnlineCoop() { return IsMissionRules() && IsOnline(); }
  static bool IsJoinInProgress();

  // Direct setters kept for the callers that choose the mode themselves (the hangar, tests):
  // the host flag chooses the online word's host or client bit.
  static void SetHost(bool bHost);
  static void Set(bool bMissionRules, bool bPilotMission, bool bOnline);
  // The hangar's clearing of every flag.
  static void Clear() { Set(false, false, false); }
  static bool IsReplay();
  static void SetReplay(bool bReplay);
  // The play kind: 1 campaign, 2 free mission, anything else a standalone play (0 until set):
  // the property's sequence mode as Setup found it.
  static int32_t GetPlayKind();
  static void SetPlayKind(int32_t nKind);
  // The current mission's id, -1 without one: the current play record's mission as Setup found it.
  static int32_t GetCurrentMissionId();
  static void SetCurrentMissionId(int32_t nId);
};

// How far the mission's DDs have progressed, over the mission's DD list and the cinema
// information table (both installed by their owners; without them there is no DD).
class COrv7MissionProgress {
public:
  struct DdSource {
    // The play record's mission id (0 none), the mission's DD count and the DD's cinema id.
    virtual int32_t GetMissionId() = 0;
    virtual int32_t GetDdCount(int32_t nMissionId) = 0;
    virtual uint32_t GetDdCinemaId(int32_t nMissionId, int32_t nIndex) = 0;
    // False when the cinema table has no record of the id; else its phase number (-1 none).
    virtual bool FindCinemaPhase(uint32_t uCinemaId, int32_t* pnPhase) = 0;
    virtual ~DdSource() = default;
  };
  static void SetSource(DdSource* pSource);
  static DdSource* GetSource();

  // The first DD index whose phase reaches the given one (or one of the last two DDs with a
  // phase); 0 when none.
  static int32_t FindDdIndexForPhase(int32_t nPhase);
  // 0 without a checkpoint; else the DD of the saved objective number plus 1 (1 when at most 0).
  static int32_t GetRestartDdIndex();
  static bool IsFirstDdPhaseZero();
};
