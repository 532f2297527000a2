// The cameras' game input of the frame, read from the flight action map: the pressed and held
// action words (0x400 skip, 0x4000 view change) and the look stick (actions 12 and 13).
#pragma once

struct GameInputRecord;

namespace ORV {
// Refreshed at each call; the record lives as long as the process.
const GameInputRecord* ReadCameraGameInput();
}  // namespace ORV
