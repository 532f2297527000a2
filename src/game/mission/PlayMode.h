// The play-mode queries of the object layer. No mission control exists yet: the rules are the
// ones set last (mission rules in a pilot mission by default).
#pragma once

class COrv7PlayMode {
public:
  static bool IsMissionRules();
  static bool IsPilotMission();
  static bool IsOnline();
  // True when this process decides the play (offline, or the host).
  static bool HasAuthority();
  static void Set(bool bMissionRules, bool bPilotMission, bool bOnline);
  // Computes the flags from the current play at mission start; keeps the ones set last for now.
  static void Setup();
  // The replay bit (bit 2 of the first word).
  static bool IsReplay();
  static void SetReplay(bool bReplay);
};
