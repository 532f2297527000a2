// The current set-up record as the player switch manager exchanges it: the player's aircraft id
// and arms id (words 5 and 6), the second player's (words 24 and 25), and the two 60-byte player
// set-up blocks. No save data fills it yet: it starts zeroed.
#pragma once
#include <cstdint>

struct SOrv7CurrentSetup {
  static constexpr uint32_t kWords = 32;
  static constexpr uint32_t kBlockSize = 60;
  int32_t anWord[kWords] = {};
  uint8_t abPlayerSetup[kBlockSize] = {};
  uint8_t abSecondSetup[kBlockSize] = {};
};

SOrv7CurrentSetup& GetCurrentSetupRecord();
