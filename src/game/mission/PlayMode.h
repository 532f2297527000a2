// The play-mode queries of the object layer. No mission control exists yet: the rules are the
// ones set last (mission rules in a pilot mission by default).
#pragma once
#include <cstdint>

class COrv7PlayMode {
public:
  static bool IsMissionRules();
  static bool IsPilotMission();
  static bool IsOnline();
  // True when this process decides the play (offline, or the host).
  static bool HasAuthority();
  // Whether this process hosts the online session (nothing sets it yet but tests).
  static void SetHost(bool bHost);
  static void Set(bool bMissionRules, bool bPilotMission, bool bOnline);
  // The game mode's set-up for a mission (an offline pilot mission under mission rules) and the
  // hangar's clearing of every flag.
  static void Setup() { Set(true, true, false); }
  static void Clear() { Set(false, false, false); }
  // The replay bit (bit 2 of the first word).
  static bool IsReplay();
  static void SetReplay(bool bReplay);
  // The play kind: 1 campaign, 2 free mission, anything else a standalone play (0 until set).
  static int32_t GetPlayKind();
  static void SetPlayKind(int32_t nKind);
  // The current mission's id, -1 without one (nothing sets it yet but tests).
  static int32_t GetCurrentMissionId();
  static void SetCurrentMissionId(int32_t nId);
};
