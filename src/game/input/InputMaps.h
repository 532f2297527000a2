// The rule tables of the six action maps: one row per map, action, device and option value.
#pragma once
#include <cstdint>
#include <span>

namespace inputmap {

enum Device : uint8_t { kPad, kKeyboard, kMouse, kJoystick };
// Which flight-map rules a row belongs to: both vehicles, the aircraft, the helicopter.
enum Vehicle : uint8_t { kBoth, kAircraft, kHeli };

struct Rule {
  uint8_t uMap;
  uint8_t uAction;
  Device eDevice;
  uint32_t uSources;   // button bits, or analog channels when bAnalog
  uint8_t bAnalog;
  uint8_t bNegate;
  uint32_t uRequired;  // bits that must be held as well
  int8_t nSign;        // 1 only positive input, -1 only negative, 0 both
  int16_t nOption;     // settings key that must hold uValue; 0 none
  uint8_t uValue;
  Vehicle eVehicle;
};

std::span<const Rule> Rules();

}  // namespace inputmap
