// The current game type's play record as the player object reads it. Least form: only the
// difficulty word (word 1), set by whoever starts the play; 1 until then.
#pragma once
#include <cstdint>

class COrv7PlayRecord {
public:
  static int32_t GetDifficulty() { return s_nDifficulty; }
  static void SetDifficulty(int32_t n) { s_nDifficulty = n; }

private:
  static inline int32_t s_nDifficulty = 1;
};
