// The current game type's play record as the player object and the cut-scene resources read it:
// the difficulty and the mission value are the level and the mission of the save data's current
// play record (the campaign's, the free mission's or the standalone one, by the sequence mode;
// level 1 and mission 0 until set). Least form: the event bonus word, kept here.
#pragma once
#include <cstdint>

class COrv7PlayRecord {
public:
  static int32_t GetDifficulty();
  static void SetDifficulty(int32_t n);
  static int32_t GetMissionValue();
  static void SetMissionValue(int32_t n);
  static int32_t GetEventBonus() { return s_nEventBonus; }
  static void SetEventBonus(int32_t n) { s_nEventBonus = n; }

private:
  static inline int32_t s_nEventBonus = 0;
};
