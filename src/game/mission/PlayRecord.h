// The current game type's play record as the player object and the cut-scene resources read it:
// the difficulty is the level of the save data's current play record (the campaign's, the free
// mission's or the standalone one, by the sequence mode; 1 until set). Least form: the mission
// value and the event bonus word of the current play kind's record.
#pragma once
#include <cstdint>

class COrv7PlayRecord {
public:
  static int32_t GetDifficulty();
  static void SetDifficulty(int32_t n);
  static int32_t GetMissionValue() { return s_nMissionValue; }
  static void SetMissionValue(int32_t n) { s_nMissionValue = n; }
  static int32_t GetEventBonus() { return s_nEventBonus; }
  static void SetEventBonus(int32_t n) { s_nEventBonus = n; }

private:
  static inline int32_t s_nMissionValue = 0;
  static inline int32_t s_nEventBonus = 0;
};
