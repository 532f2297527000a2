// The game's state record as the cameras read it: the skip-start-camera flag and the game rule
// (rule 4 is tested). Nothing writes it yet, so both read 0.
#pragma once
#include <cstdint>

namespace ORV {

struct GameStateRecord {
  uint8_t bSkipStartCamera = 0;
  int32_t nGameRule = 0;
};

inline GameStateRecord& GetGameStateRecord() {
  static GameStateRecord s;
  return s;
}

}  // namespace ORV
