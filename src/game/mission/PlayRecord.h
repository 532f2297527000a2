// The current game type's play record as the player object and the cut-scene resources read it.
// Least form: the difficulty word (word 1, 1 until set), the mission value and the event bonus
// word of the current play kind's record, set by whoever starts the play.
#pragma once
#include <cstdint>

class COrv7PlayRecord {
public:
  static int32_t GetDifficulty() { return s_nDifficulty; }
  static void SetDifficulty(int32_t n) { s_nDifficulty = n; }
  static int32_t GetMissionValue() { return s_nMissionValue; }
  static void SetMissionValue(int32_t n) { s_nMissionValue = n; }
  static int32_t GetEventBonus() { return s_nEventBonus; }
  static void SetEventBonus(int32_t n) { s_nEventBonus = n; }

private:
  static inline int32_t s_nDifficulty = 1;
  static inline int32_t s_nMissionValue = 0;
  static inline int32_t s_nEventBonus = 0;
};
