// The mission's sound cues as objects call them. No mission sound bank is loaded yet: nothing
// plays; the lock-on tone requests are recorded.
#pragma once
#include <cstdint>

class COrv7ArmsSpawnInfo;

class COrv7MissionSound {
public:
  // The destruction sound of an object with a cue number.
  static void PlayExplosion(const void* /*pObj*/, int32_t /*nCue*/) {}
  // The sound of a weapon just spawned for its owner (counted).
  static void OnArmsFired(const void* /*pWeapon*/, const COrv7ArmsSpawnInfo& /*spawn*/, const void* /*pOwner*/) {
    ++s_nArmsFired;
  }
  // The lock-on tone: kind 0 stops, 1 locking, 2 locked (special: the special weapon's cues).
  // Recorded: the request count and the last kind and cue.
  static void PlayLockTone(int32_t nKind, bool bSpecial) {
    ++s_nLockToneRequests;
    s_nLockToneKind = nKind;
    s_nLockToneCue = LockToneCue(nKind, bSpecial);
  }
  static void StopLockTone() { PlayLockTone(0, false); }
  // The player index of a switch between two aircraft (0 or 1): stored when it changes, the
  // changes counted (no category of a mission bank is switched: none is loaded).
  static void SetActivePlayer(int32_t nIndex) {
    if (nIndex == s_nActivePlayer) return;
    s_nActivePlayer = nIndex;
    ++s_nActivePlayerChanges;
  }
  static inline int32_t s_nActivePlayer = 0;
  static inline int32_t s_nActivePlayerChanges = 0;
  // The bump cue of a helicopter touching something while it manoeuvres (counted).
  static void PlayBumpCue() { ++s_nBumpCues; }
  // Cue of a lock tone: 1 -> 16 (20 special), 2 -> 15 (19 special), 4 -> 25, else none (-1).
  static int32_t LockToneCue(int32_t nKind, bool bSpecial) {
    if (nKind == 1) return bSpecial ? 20 : 16;
    if (nKind == 2) return bSpecial ? 19 : 15;
    return nKind == 4 ? 25 : -1;
  }
  // A cue the mission script asks for, at volume 100: bank 0 common, 1 game, 2 mission, 3
  // jingle; placed at the position only when it is finite; a nonzero last value becomes the
  // voice's parameter 0. Recorded: the count and the last request.
  struct ScriptCue {
    int32_t nBank;
    uint32_t uCue;
    bool bStream;
    bool bPlaced;
    float afPosition[3];
    int32_t nParameter;
  };
  static void PlayScriptCue(const ScriptCue& cue) {
    ++s_nScriptCues;
    s_lastScriptCue = cue;
  }
  static inline int32_t s_nScriptCues = 0;
  static inline ScriptCue s_lastScriptCue = {};
  // The DFM tone (0 looped entry cue, 1 and 2 one-shot cues, 3 stop only), the ASM tone (0 looped,
  // 1 one-shot, 2 stop only) and the warning tone (2 escape cue; 5, 3, 4 lock-warning levels 0, 2,
  // 3). Each stops its channel first. Recorded: calls per kind.
  static void PlayDfmTone(int32_t nKind) { Count(s_anDfmTones, nKind); }
  static void PlayAsmTone(int32_t nKind) { Count(s_anAsmTones, nKind); }
  static void PlayWarningTone(int32_t nKind) {
    Count(s_anWarningTones, nKind);
    s_nLastWarningTone = nKind;
  }
  static void ClearToneCounts() {
    for (int32_t& n : s_anDfmTones) n = 0;
    for (int32_t& n : s_anAsmTones) n = 0;
    for (int32_t& n : s_anWarningTones) n = 0;
    s_nLastWarningTone = -1;
  }
  static inline int32_t s_anDfmTones[8] = {};
  static inline int32_t s_anAsmTones[8] = {};
  static inline int32_t s_anWarningTones[8] = {};
  static inline int32_t s_nLastWarningTone = -1;
  static inline int32_t s_nArmsFired = 0;
  static inline int32_t s_nLockToneRequests = 0;
  static inline int32_t s_nBumpCues = 0;
  static inline int32_t s_nLockToneKind = 0;
  static inline int32_t s_nLockToneCue = -1;

private:
  static void Count(int32_t* pCounts, int32_t nKind) {
    if (nKind >= 0 && nKind < 8) ++pCounts[nKind];
  }
};
