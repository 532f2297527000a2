// The six action maps of the game input and the helicopter's view of the flight map.
#include <cstring>

#include "engine/frontend/QxInput.h"
#include "game/input/InputMaps.h"
#include "game/input/Orv7Input.h"
#include "game/input/InputPlayer.h"
#include "save/SettingParamList.h"

namespace inputmap {
namespace {

// {map, action, device, sources, analog, negate, required, sign, option, value, vehicle}
const Rule kRules[] = {
    // map 0, aircraft
    {0, 0, kPad, 0x20000u, 1, 1, 0x0u, 0, 111, 0, kAircraft},
    {0, 0, kPad, 0x20000u, 1, 0, 0x0u, 0, 111, 1, kAircraft},
    {0, 0, kKeyboard, 0x3u, 1, 0, 0x0u, 0, 0, 0, kAircraft},
    {0, 0, kJoystick, 0x3u, 1, 1, 0x0u, 0, 0, 0, kAircraft},
    {0, 0, kPad, 0x20000u, 1, 1, 0x0u, 0, 0, 0, kHeli},
    {0, 0, kKeyboard, 0x3u, 1, 1, 0x0u, 0, 0, 0, kHeli},
    {0, 0, kJoystick, 0x3u, 1, 0, 0x0u, 0, 0, 0, kHeli},
    {0, 1, kPad, 0x10000u, 1, 1, 0x0u, 0, 0, 0, kBoth},
    {0, 1, kKeyboard, 0xCu, 1, 1, 0x0u, 0, 0, 0, kBoth},
    {0, 1, kJoystick, 0xCu, 1, 1, 0x0u, 0, 0, 0, kBoth},
    {0, 2, kPad, 0x100u, 0, 0, 0x0u, 0, 113, 0, kBoth},
    {0, 2, kPad, 0x4000u, 1, 0, 0x0u, 0, 113, 1, kBoth},
    {0, 2, kKeyboard, 0x40u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 2, kMouse, 0x40u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 2, kJoystick, 0x40u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 3, kPad, 0x200u, 0, 0, 0x0u, 0, 113, 0, kBoth},
    {0, 3, kPad, 0x8000u, 1, 0, 0x0u, 0, 113, 1, kBoth},
    {0, 3, kKeyboard, 0x80u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 3, kMouse, 0x80u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 3, kJoystick, 0x80u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 4, kPad, 0x8000u, 1, 0, 0x0u, 0, 113, 0, kBoth},
    {0, 4, kPad, 0x200u, 0, 0, 0x0u, 0, 113, 1, kBoth},
    {0, 4, kKeyboard, 0x10u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 4, kMouse, 0x10u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 4, kJoystick, 0x10u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 5, kPad, 0x4000u, 1, 0, 0x0u, 0, 113, 0, kBoth},
    {0, 5, kPad, 0x100u, 0, 0, 0x0u, 0, 113, 1, kBoth},
    {0, 5, kKeyboard, 0x20u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 5, kMouse, 0x20u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 5, kJoystick, 0x20u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 6, kPad, 0x20u, 0, 0, 0x0u, 0, 0, 0, kAircraft},
    {0, 6, kKeyboard, 0x100u, 0, 0, 0x0u, 0, 0, 0, kAircraft},
    {0, 6, kJoystick, 0x100u, 1, 0, 0x0u, 0, 0, 0, kAircraft},
    {0, 6, kPad, 0x8000u, 0, 0, 0x0u, 0, 120, 0, kHeli},
    {0, 6, kPad, 0x20u, 0, 0, 0x0u, 0, 120, 1, kHeli},
    {0, 6, kKeyboard, 0x100u, 0, 0, 0x0u, 0, 0, 0, kHeli},
    {0, 6, kJoystick, 0x100u, 0, 0, 0x0u, 0, 0, 0, kHeli},
    {0, 7, kPad, 0x80u, 0, 0, 0x0u, 0, 0, 0, kAircraft},
    {0, 7, kKeyboard, 0x200u, 0, 0, 0x0u, 0, 0, 0, kAircraft},
    {0, 7, kJoystick, 0x200u, 1, 0, 0x0u, 0, 0, 0, kAircraft},
    {0, 7, kPad, 0x200u, 0, 0, 0x0u, 0, 120, 0, kHeli},
    {0, 7, kPad, 0x80u, 0, 0, 0x0u, 0, 120, 1, kHeli},
    {0, 7, kKeyboard, 0x200u, 0, 0, 0x0u, 0, 0, 0, kHeli},
    {0, 7, kJoystick, 0x200u, 0, 0, 0x0u, 0, 0, 0, kHeli},
    {0, 8, kPad, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kAircraft},
    {0, 8, kKeyboard, 0x2000u, 0, 0, 0x0u, 0, 0, 0, kAircraft},
    {0, 8, kJoystick, 0x2000u, 1, 0, 0x0u, 0, 0, 0, kAircraft},
    {0, 9, kPad, 0x40u, 0, 0, 0x0u, 0, 114, 0, kBoth},
    {0, 9, kPad, 0x800u, 0, 0, 0x0u, 0, 114, 1, kBoth},
    {0, 9, kKeyboard, 0x800u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 9, kMouse, 0x800u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 9, kJoystick, 0x800u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 10, kPad, 0x10u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 10, kKeyboard, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 10, kMouse, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 10, kJoystick, 0x1000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 11, kPad, 0x800u, 0, 0, 0x0u, 0, 114, 0, kBoth},
    {0, 11, kPad, 0x40u, 0, 0, 0x0u, 0, 114, 1, kBoth},
    {0, 11, kKeyboard, 0x8000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 11, kMouse, 0x8000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 11, kJoystick, 0x8000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 12, kPad, 0x80000u, 1, 0, 0x0u, 0, 112, 0, kAircraft},
    {0, 12, kPad, 0x80000u, 1, 1, 0x0u, 0, 112, 1, kAircraft},
    {0, 12, kKeyboard, 0x60000u, 1, 0, 0x0u, 0, 0, 0, kAircraft},
    {0, 12, kPad, 0x80000u, 1, 0, 0x0u, 0, 121, 0, kHeli},
    {0, 12, kPad, 0x80000u, 1, 1, 0x0u, 0, 121, 1, kHeli},
    {0, 12, kKeyboard, 0x60000u, 1, 1, 0x0u, 0, 0, 0, kHeli},
    {0, 12, kJoystick, 0x60000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 13, kPad, 0x40000u, 1, 0, 0x0u, 0, 0, 0, kAircraft},
    {0, 13, kPad, 0x40000u, 1, 0, 0x0u, 0, 122, 0, kHeli},
    {0, 13, kPad, 0x40000u, 1, 1, 0x0u, 0, 122, 1, kHeli},
    {0, 13, kKeyboard, 0x180000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 13, kJoystick, 0x180000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 14, kPad, 0x2000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 14, kKeyboard, 0x4000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 14, kMouse, 0x4000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 14, kJoystick, 0x4000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 15, kPad, 0x200u, 0, 0, 0x100u, 0, 113, 0, kBoth},
    {0, 15, kPad, 0x8000u, 0, 0, 0x4000u, 0, 113, 1, kBoth},
    {0, 15, kKeyboard, 0x80u, 0, 0, 0x40u, 0, 0, 0, kBoth},
    {0, 15, kMouse, 0x80u, 0, 0, 0x40u, 0, 0, 0, kBoth},
    {0, 15, kJoystick, 0x80u, 1, 0, 0x40u, 0, 0, 0, kBoth},
    {0, 16, kPad, 0x10u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 16, kKeyboard, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 16, kMouse, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 16, kJoystick, 0x1000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 17, kPad, 0x200u, 0, 0, 0x100u, 0, 113, 0, kBoth},
    {0, 17, kPad, 0x8000u, 0, 0, 0x4000u, 0, 113, 1, kBoth},
    {0, 17, kKeyboard, 0x80u, 0, 0, 0x40u, 0, 0, 0, kBoth},
    {0, 17, kMouse, 0x80u, 0, 0, 0x40u, 0, 0, 0, kBoth},
    {0, 17, kJoystick, 0x80u, 1, 0, 0x40u, 0, 0, 0, kBoth},
    {0, 18, kPad, 0x100000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 18, kKeyboard, 0x2000000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 19, kPad, 0x200000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 19, kKeyboard, 0x4000000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 20, kPad, 0x80u, 1, 0, 0x0u, 0, 120, 0, kHeli},
    {0, 20, kPad, 0x8000u, 1, 0, 0x0u, 0, 120, 1, kHeli},
    {0, 20, kKeyboard, 0x10u, 1, 0, 0x0u, 0, 0, 0, kHeli},
    {0, 20, kJoystick, 0x10u, 1, 0, 0x0u, 0, 0, 0, kHeli},
    {0, 21, kPad, 0x20u, 1, 0, 0x0u, 0, 120, 0, kHeli},
    {0, 21, kPad, 0x4000u, 1, 0, 0x0u, 0, 120, 1, kHeli},
    {0, 21, kKeyboard, 0x20u, 1, 0, 0x0u, 0, 0, 0, kHeli},
    {0, 21, kJoystick, 0x20u, 1, 0, 0x0u, 0, 0, 0, kHeli},
    {0, 22, kPad, 0x4100u, 0, 0, 0x0u, 0, 120, 0, kHeli},
    {0, 22, kPad, 0x300u, 0, 0, 0x0u, 0, 120, 1, kHeli},
    {0, 22, kKeyboard, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kHeli},
    {0, 22, kJoystick, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kHeli},
    {0, 23, kPad, 0x200u, 0, 0, 0x100u, 0, 0, 0, kHeli},
    {0, 23, kKeyboard, 0x80u, 1, 0, 0x40u, 0, 0, 0, kHeli},
    {0, 23, kJoystick, 0x40u, 1, 0, 0x80u, 0, 0, 0, kHeli},
    {0, 24, kPad, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kHeli},
    {0, 24, kKeyboard, 0x2000u, 0, 0, 0x0u, 0, 0, 0, kHeli},
    {0, 24, kJoystick, 0x2000u, 1, 0, 0x0u, 0, 0, 0, kHeli},
    {0, 25, kPad, 0x100u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 26, kPad, 0x1u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 26, kKeyboard, 0x200000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 26, kMouse, 0x200000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 26, kJoystick, 0x200000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 27, kPad, 0x2u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 27, kKeyboard, 0x400000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 27, kMouse, 0x400000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 27, kJoystick, 0x400000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 28, kPad, 0x4u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 28, kKeyboard, 0x800000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 28, kMouse, 0x800000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 28, kJoystick, 0x800000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 29, kPad, 0x8u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 29, kKeyboard, 0x1000000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 29, kMouse, 0x1000000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {0, 29, kJoystick, 0x1000000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    // option 140, aircraft mouse
    {0, 0, kMouse, 0x3u, 1, 0, 0x0u, 0, 140, 1, kAircraft},
    {0, 1, kMouse, 0xCu, 1, 1, 0x0u, 0, 140, 1, kAircraft},
    {0, 6, kMouse, 0x100u, 0, 0, 0x0u, 0, 140, 1, kAircraft},
    {0, 7, kMouse, 0x200u, 0, 0, 0x0u, 0, 140, 1, kAircraft},
    {0, 12, kMouse, 0x60000u, 1, 0, 0x0u, 0, 140, 1, kAircraft},
    {0, 13, kMouse, 0x180000u, 1, 0, 0x0u, 0, 140, 1, kAircraft},
    // option 150, helicopter mouse
    {0, 0, kMouse, 0x3u, 1, 1, 0x0u, 0, 150, 1, kHeli},
    {0, 1, kMouse, 0xCu, 1, 0, 0x0u, 0, 150, 1, kHeli},
    {0, 6, kMouse, 0x100u, 0, 0, 0x0u, 0, 150, 1, kHeli},
    {0, 7, kMouse, 0x200u, 0, 0, 0x0u, 0, 150, 1, kHeli},
    {0, 12, kMouse, 0x60000u, 1, 1, 0x0u, 0, 150, 1, kHeli},
    {0, 13, kMouse, 0x180000u, 1, 0, 0x0u, 0, 150, 1, kHeli},
    {0, 20, kMouse, 0x10u, 1, 0, 0x0u, 0, 150, 1, kHeli},
    {0, 21, kMouse, 0x20u, 1, 0, 0x0u, 0, 150, 1, kHeli},
    {0, 22, kMouse, 0x1000u, 0, 0, 0x0u, 0, 150, 1, kHeli},
    {0, 23, kMouse, 0x80u, 1, 0, 0x40u, 0, 150, 1, kHeli},
    {0, 24, kMouse, 0x2000u, 0, 0, 0x0u, 0, 150, 1, kHeli},
    // map 1, gunner
    {1, 0, kPad, 0x4000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 0, kKeyboard, 0x1000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 0, kJoystick, 0x1000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 1, kPad, 0x8000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 1, kKeyboard, 0x100u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 1, kJoystick, 0x100u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 2, kPad, 0x80000u, 1, 0, 0x0u, 0, 130, 0, kBoth},
    {1, 2, kPad, 0x80000u, 1, 1, 0x0u, 0, 130, 1, kBoth},
    {1, 2, kKeyboard, 0x60000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 2, kJoystick, 0x60000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 3, kPad, 0x40000u, 1, 0, 0x0u, 0, 131, 0, kBoth},
    {1, 3, kPad, 0x40000u, 1, 1, 0x0u, 0, 131, 1, kBoth},
    {1, 3, kKeyboard, 0x180000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 3, kJoystick, 0x180000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 4, kPad, 0x20000u, 1, 0, 0x0u, 0, 130, 0, kBoth},
    {1, 4, kPad, 0x20000u, 1, 1, 0x0u, 0, 130, 1, kBoth},
    {1, 4, kKeyboard, 0x3u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 4, kJoystick, 0x3u, 1, 1, 0x0u, 0, 0, 0, kBoth},
    {1, 5, kPad, 0x10000u, 1, 0, 0x0u, 0, 131, 0, kBoth},
    {1, 5, kPad, 0x10000u, 1, 1, 0x0u, 0, 131, 1, kBoth},
    {1, 5, kKeyboard, 0xCu, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 5, kJoystick, 0xCu, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 6, kPad, 0x40u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 6, kKeyboard, 0x800u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 6, kJoystick, 0x800u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 7, kPad, 0x2000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 7, kKeyboard, 0x4000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 7, kJoystick, 0x4000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {1, 0, kMouse, 0x1000u, 1, 0, 0x0u, 0, 160, 1, kBoth},
    {1, 1, kMouse, 0x100u, 1, 0, 0x0u, 0, 160, 1, kBoth},
    {1, 2, kMouse, 0x60000u, 1, 0, 0x0u, 0, 160, 1, kBoth},
    {1, 3, kMouse, 0x100000u, 1, 0, 0x0u, 0, 160, 1, kBoth},
    {1, 4, kMouse, 0x3u, 1, 1, 0x0u, 0, 160, 1, kBoth},
    {1, 5, kMouse, 0x8000Cu, 1, 0, 0x0u, 0, 160, 1, kBoth},
    {1, 6, kMouse, 0x800u, 0, 0, 0x0u, 0, 160, 1, kBoth},
    // map 2, prompt
    {2, 0, kPad, 0x20u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 0, kKeyboard, 0x120u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 0, kJoystick, 0x100u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 1, kPad, 0x80u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 1, kKeyboard, 0x210u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 1, kJoystick, 0x200u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 2, kPad, 0x400u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 2, kKeyboard, 0x10000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 2, kJoystick, 0x10000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 3, kPad, 0x800u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 3, kKeyboard, 0x8000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 4, kPad, 0x20001u, 1, 0, 0x0u, 1, 0, 0, kBoth},
    {2, 4, kKeyboard, 0x200001u, 1, 0, 0x0u, 1, 0, 0, kBoth},
    {2, 4, kJoystick, 0x2u, 1, 0, 0x0u, 1, 0, 0, kBoth},
    {2, 5, kPad, 0x20002u, 1, 0, 0x0u, -1, 0, 0, kBoth},
    {2, 5, kKeyboard, 0x400002u, 1, 0, 0x0u, -1, 0, 0, kBoth},
    {2, 5, kJoystick, 0x1u, 1, 0, 0x0u, -1, 0, 0, kBoth},
    {2, 6, kPad, 0x4u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 6, kKeyboard, 0x800000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 7, kPad, 0x8u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 7, kKeyboard, 0x1000000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 8, kPad, 0x100u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 8, kKeyboard, 0x40u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 9, kPad, 0x200u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 9, kKeyboard, 0x80u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 10, kPad, 0x200u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {2, 10, kKeyboard, 0x20u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    // map 3, cinema
    {3, 0, kPad, 0x20u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 0, kKeyboard, 0x20u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 1, kPad, 0x80u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 1, kKeyboard, 0x10u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 2, kPad, 0x10u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 2, kKeyboard, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 2, kJoystick, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 3, kPad, 0x40u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 4, kPad, 0x400u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 4, kKeyboard, 0x10000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 4, kJoystick, 0x10000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 5, kPad, 0x800u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 5, kKeyboard, 0x8000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 6, kPad, 0x1u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 6, kKeyboard, 0x200000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 6, kJoystick, 0x1u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 7, kPad, 0x2u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 7, kKeyboard, 0x400000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 7, kJoystick, 0x2u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 8, kPad, 0x4u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 8, kKeyboard, 0x800000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 8, kJoystick, 0x4u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 9, kPad, 0x8u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 9, kKeyboard, 0x1000000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 9, kJoystick, 0x8u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 10, kPad, 0x10000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 10, kKeyboard, 0x20u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 10, kJoystick, 0xCu, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 11, kPad, 0x20000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 11, kKeyboard, 0x10u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 11, kJoystick, 0x3u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 12, kPad, 0x40000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 12, kKeyboard, 0x4000000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 12, kJoystick, 0x180000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 13, kPad, 0x80000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 13, kKeyboard, 0x2000000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 13, kJoystick, 0x60000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 14, kPad, 0x100u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 14, kKeyboard, 0x40u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 14, kJoystick, 0x40u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 15, kPad, 0x200u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 15, kKeyboard, 0x80u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 15, kJoystick, 0x80u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 16, kPad, 0x4000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 17, kPad, 0x8000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 18, kPad, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 18, kKeyboard, 0x2000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 18, kJoystick, 0x2000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 19, kPad, 0x2000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 20, kPad, 0x40u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 21, kPad, 0x40u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 22, kPad, 0x10u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {3, 23, kPad, 0x20u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    // map 4, menu
    {4, 0, kPad, 0x1u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 0, kKeyboard, 0x200000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 0, kMouse, 0x1u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 0, kJoystick, 0x20000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 1, kPad, 0x2u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 1, kKeyboard, 0x400000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 1, kMouse, 0x2u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 1, kJoystick, 0x40000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 2, kPad, 0x4u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 2, kKeyboard, 0x800000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 2, kJoystick, 0x80000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 3, kPad, 0x8u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 3, kKeyboard, 0x1000000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 3, kJoystick, 0x100000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 4, kPad, 0x10u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 4, kKeyboard, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 4, kJoystick, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 5, kPad, 0x20u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 5, kKeyboard, 0x20u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 5, kJoystick, 0x100u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 6, kPad, 0x40u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 6, kKeyboard, 0x800u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 6, kJoystick, 0x800u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 7, kPad, 0x80u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 7, kKeyboard, 0x10u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 7, kJoystick, 0x200u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 8, kPad, 0x20000u, 1, 0, 0x0u, 1, 0, 0, kBoth},
    {4, 8, kKeyboard, 0x1u, 1, 0, 0x0u, 1, 0, 0, kBoth},
    {4, 8, kJoystick, 0x2u, 1, 0, 0x0u, -1, 0, 0, kBoth},
    {4, 9, kPad, 0x20000u, 1, 0, 0x0u, -1, 0, 0, kBoth},
    {4, 9, kKeyboard, 0x2u, 1, 0, 0x0u, -1, 0, 0, kBoth},
    {4, 9, kJoystick, 0x1u, 1, 0, 0x0u, 1, 0, 0, kBoth},
    {4, 10, kPad, 0x10000u, 1, 0, 0x0u, -1, 0, 0, kBoth},
    {4, 10, kKeyboard, 0x4u, 1, 0, 0x0u, -1, 0, 0, kBoth},
    {4, 10, kJoystick, 0x4u, 1, 0, 0x0u, -1, 0, 0, kBoth},
    {4, 11, kPad, 0x10000u, 1, 0, 0x0u, 1, 0, 0, kBoth},
    {4, 11, kKeyboard, 0x8u, 1, 0, 0x0u, 1, 0, 0, kBoth},
    {4, 11, kJoystick, 0x8u, 1, 0, 0x0u, 1, 0, 0, kBoth},
    {4, 12, kPad, 0x80000u, 1, 0, 0x0u, 1, 0, 0, kBoth},
    {4, 12, kKeyboard, 0x2000000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 12, kJoystick, 0x20000u, 1, 0, 0x0u, 1, 0, 0, kBoth},
    {4, 13, kPad, 0x80000u, 1, 0, 0x0u, -1, 0, 0, kBoth},
    {4, 13, kKeyboard, 0x2000000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 13, kJoystick, 0x40000u, 1, 0, 0x0u, -1, 0, 0, kBoth},
    {4, 14, kPad, 0x40000u, 1, 0, 0x0u, -1, 0, 0, kBoth},
    {4, 14, kKeyboard, 0x4000000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 14, kJoystick, 0x80000u, 1, 0, 0x0u, -1, 0, 0, kBoth},
    {4, 15, kPad, 0x40000u, 1, 0, 0x0u, 1, 0, 0, kBoth},
    {4, 15, kKeyboard, 0x4000000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 15, kJoystick, 0x100000u, 1, 0, 0x0u, 1, 0, 0, kBoth},
    {4, 16, kPad, 0x400u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 16, kKeyboard, 0x10000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 16, kJoystick, 0x10000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 17, kPad, 0x800u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 17, kKeyboard, 0x8000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 17, kJoystick, 0x8000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 18, kPad, 0x100u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 18, kKeyboard, 0x40u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 18, kJoystick, 0x40u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 19, kPad, 0x200u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 19, kKeyboard, 0x80u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 19, kJoystick, 0x80u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 20, kPad, 0x4000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 21, kPad, 0x8000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 22, kPad, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 23, kPad, 0x2000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 24, kPad, 0x20u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 24, kKeyboard, 0x20u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 24, kMouse, 0x100u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 24, kJoystick, 0x100u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 25, kPad, 0x80u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 25, kKeyboard, 0x10u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 25, kMouse, 0x200u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {4, 25, kJoystick, 0x200u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    // map 5, replay
    {5, 0, kPad, 0x400u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 0, kKeyboard, 0x10000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 0, kJoystick, 0x10000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 1, kPad, 0x4u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 1, kKeyboard, 0x800000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 1, kJoystick, 0x4u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 2, kPad, 0x8u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 2, kKeyboard, 0x1000000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 2, kJoystick, 0x8u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 3, kPad, 0x10000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 3, kKeyboard, 0xCu, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 3, kJoystick, 0xCu, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 4, kPad, 0x2u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 4, kKeyboard, 0x400000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 4, kJoystick, 0x2u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 5, kPad, 0x1u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 5, kKeyboard, 0x200000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 5, kJoystick, 0x1u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 6, kPad, 0x20000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 6, kKeyboard, 0x1u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 6, kJoystick, 0x1u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 7, kPad, 0x80u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 7, kKeyboard, 0x200u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 7, kJoystick, 0x200u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 8, kPad, 0x40u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 8, kKeyboard, 0x800u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 8, kJoystick, 0x800u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 9, kPad, 0x10u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 9, kKeyboard, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 9, kJoystick, 0x1000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 10, kPad, 0x800u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 10, kKeyboard, 0x8000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 10, kJoystick, 0x8000u, 0, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 11, kPad, 0x8000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 11, kKeyboard, 0x10u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 11, kJoystick, 0x10u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 12, kPad, 0x4000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 12, kKeyboard, 0x20u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 12, kJoystick, 0x20u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 13, kPad, 0x20000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 13, kKeyboard, 0x3u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 13, kJoystick, 0x3u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 14, kPad, 0x40000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 14, kKeyboard, 0x180000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 14, kJoystick, 0x180000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 15, kPad, 0x80000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 15, kKeyboard, 0x60000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 15, kJoystick, 0x60000u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 16, kPad, 0x200u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 16, kKeyboard, 0x80u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 16, kJoystick, 0x80u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 17, kPad, 0x100u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 17, kKeyboard, 0x40u, 1, 0, 0x0u, 0, 0, 0, kBoth},
    {5, 17, kJoystick, 0x40u, 1, 0, 0x0u, 0, 0, 0, kBoth},
};

}  // namespace

// The span views a static table, so it stays valid for the whole run. Column one must equal the
// map index given to BuildMap, and an action number must stay below 32 because it becomes a bit
// shift. Rows that differ in their option value are alternatives: for action 2, the pad source is
// 0x100 while option 113 is 0, and 0x4000 while it is 1. A new row needs no registration
// elsewhere, since BuildMap scans the whole table.
std::span<const Rule> Rules() { return kRules; }

}  // namespace inputmap

namespace ORV {

namespace {

using inputmap::Rule;
using zylib::CZyUserInput;

// The constructor gives this to the axes of all slots in all six maps; it holds wherever a setup
// method doesn't replace it.
constexpr float kDeadZone = 0.29f;
// A wider dead zone that the cinema and menu setups put on chosen pad axes only, so those need a
// much firmer push.
constexpr float kMenuDeadZone = 0.7f;

// Keeps the scale matched to the other two fields, so change a dead zone through here and not by
// writing the field alone. fDeadZone must be below 1, or the division has a zero or negative
// divisor.
void SetDeadZone(zylib::CZyAnalogAxis& a, float fDeadZone) {
  a.m_fSaturation = 1.0f;
  a.m_fDeadZone = fDeadZone;
  // Scale times the usable span is 1. For 0.29 the span is 0.71 and the scale about 1.41; for 0.7
  // the span is 0.3 and the scale about 3.33. Saturation is read here, so it has to be set first.
  a.m_fScale = 1.0f / (a.m_fSaturation - fDeadZone);
}

// Activity, masks and the analog values go; dead zones and scales stay.
void ClearTables(CZyUserInput& map) {
  // Works on the slots alone. The map's top action, its repeat and acceleration settings and its
  // current and pressed words are left as they were, so a rebuild does not by itself release a
  // held action.
  for (CZyUserInput::SlotMapping& s : map.m_aSlot) {
    // A slot stays disabled unless AddToSlot reaches it again, which is how pads beyond the
    // requested count drop out after a rebuild.
    s.bEnabled = false;
    std::memset(s.auTrigger, 0, sizeof(s.auTrigger));
    std::memset(s.auRequired, 0, sizeof(s.auRequired));
    std::memset(s.auExcluded, 0, sizeof(s.auExcluded));
    s.uAxisEnable = s.uAxisInvert = s.uAxisOneSided = s.uAxisSide = 0;
    // Without this, an axis whose rule is dropped by the rebuild would keep the last value it had
    // under the old bindings.
    for (zylib::CZyAnalogAxis& a : s.aAxis) a.m_fOutput = a.m_fRaw = 0.0f;
  }
}

// Merges one rule into one slot. Triggers and required masks accumulate with OR, so several rules
// could feed the same action, while negate and side are overwritten by the last rule applied. That
// makes table order matter if two matching rows ever share an action and a device.
void AddToSlot(CZyUserInput::SlotMapping& s, const Rule& r) {
  const uint32_t bit = 1u << r.uAction;
  s.bEnabled = true;
  // The array is indexed by action and holds source bits; the axis words below are the reverse,
  // with one bit per action. For action 1 with sources 0xC, auTrigger[1] gains 0xC and the axis
  // words use bit 0x2.
  s.auTrigger[r.uAction] |= r.uSources;
  if (r.bAnalog) s.uAxisEnable |= bit;
  if (r.bNegate) s.uAxisInvert |= bit;
  else s.uAxisInvert &= ~bit;
  s.auRequired[r.uAction] |= r.uRequired;
  // Sign 0 leaves the action two-sided. Otherwise the sign picks the half: menu actions 8 and 9
  // share pad source 0x20000, with sign 1 setting the side bit and -1 clearing it, so one stick
  // axis can serve two opposite actions.
  if (r.nSign != 0) {
    s.uAxisOneSided |= bit;
    if (r.nSign > 0) s.uAxisSide |= bit;
    else s.uAxisSide &= ~bit;
  }
}

// The pad column goes to pads 0 up to the count minus one, the joystick column to 6..13.
void AddRule(CZyUserInput& map, const Rule& r, int32_t nPads) {
  // This only ever rises. ClearTables doesn't lower it, so after a helicopter build has taken it
  // to 29, an aircraft build keeps at least 29. It is also raised before the device is looked at,
  // even if no pad slot is filled.
  if (static_cast<int32_t>(r.uAction) > map.m_nTopAction) map.m_nTopAction = static_cast<int32_t>(r.uAction);
  switch (r.eDevice) {
    case inputmap::kPad:
      // The cap of 4 protects the next slots: slot 4 is the keyboard and slot 5 the mouse. A count
      // of zero or less fills no pad slot at all.
      for (int32_t p = 0; p < nPads && p < 4; ++p) AddToSlot(map.m_aSlot[p], r);
      break;
    case inputmap::kKeyboard: AddToSlot(map.m_aSlot[4], r); break;
    case inputmap::kMouse: AddToSlot(map.m_aSlot[5], r); break;
    case inputmap::kJoystick:
      // All eight joystick slots get the same masks, so the rules don't care which of them a stick
      // occupies.
      for (int32_t j = 6; j < 14; ++j) AddToSlot(map.m_aSlot[j], r);
      break;
  }
}

// Option 0 means unconditional, and the settings aren't read for it. The value must match exactly:
// option 111 has aircraft rows for 0 and 1, so any other value would leave the pad without action
// 0.
bool OptionHolds(const Rule& r) {
  return r.nOption == 0 || GetCurrentSettingParamList().GetValue(r.nOption) == static_cast<int32_t>(r.uValue);
}

// Rebuilds one map from nothing, so it can be called again at any time without old rules piling
// up. Options are read here and not while input is processed, so a changed setting has no effect
// until the map is built again.
void BuildMap(CZyUserInput& map, int32_t nMap, int32_t nPads, inputmap::Vehicle eVehicle) {
  // Has to come before the scan, because AddToSlot only adds triggers and would otherwise mix old
  // and new bindings.
  ClearTables(map);
  for (const Rule& r : inputmap::Rules()) {
    if (r.uMap != nMap) continue;
    // Passing kBoth does not mean "take everything": it keeps just the rows marked kBoth. That
    // suits maps 1 to 5, which have no vehicle rows, but for map 0 it would drop both the aircraft
    // and the helicopter rows.
    if (r.eVehicle != inputmap::kBoth && r.eVehicle != eVehicle) continue;
    if (OptionHolds(r)) AddRule(map, r, nPads);
  }
}

}  // namespace

// Leaves the maps with no rules from the table; Init loads them. Dead zones are set once here, and
// since ClearTables spares them, the later rebuilds don't have to repeat it.
COrv7Input::COrv7Input() {
  for (CZyUserInput& map : m_aMap) {
    // Reset goes first so that it can't undo the dead zones written below.
    map.Reset();
    for (CZyUserInput::SlotMapping& s : map.m_aSlot)
      for (zylib::CZyAnalogAxis& a : s.aAxis) SetDeadZone(a, kDeadZone);
  }
  // A neutral value until BuildFlightMap sets 0x1 or 0x100.
  m_uTriggerLayout = 0;
}

// Does not run for the shared instance, which is never deleted.
COrv7Input::~COrv7Input() = default;

COrv7Input& COrv7Input::GetInstance() {
  // Built on the first call, and C++ makes that initialisation happen once even with several
  // threads. The object is left on the heap on purpose of lifetime: it is still usable while other
  // static objects are being destroyed at exit.
  static COrv7Input* s_pInput = new COrv7Input();
  return *s_pInput;
}

// Builds all six maps, with one pad each. BuildMap writes to its own map alone, so the order of
// the calls doesn't affect the bindings. Update is part of it because the flight and gunner maps
// depend on the settings.
void COrv7Input::Init() {
  SetupPromptMap();
  SetupCinemaMap(1);
  SetupMenuMap(1);
  Update();
  SetupReplayMap();
}

// Rebuilds the two maps that have option rows, and picks the flight rows for the current vehicle.
// It must run again after a change of vehicle or of a control option, as nothing here watches for
// either. The maps' analog values are zeroed on the way, so this is a reconfiguration and not the
// per-frame step; that is StepControllers.
void COrv7Input::Update() {
  const SInputPlayerHooks& player = GetInputPlayerHooks();
  // With no hook installed the player counts as flying an aircraft.
  BuildFlightMap(player.pfnPlayerIsHeli && player.pfnPlayerIsHeli());
  BuildMap(m_aMap[kGunner], kGunner, 1, inputmap::kBoth);
}

// The vehicle changes more than the set of actions: keyboard sources 0x3 drive action 0 in both
// cases, but negated for the helicopter. Actions 20 to 24 have helicopter rows only, so an
// aircraft build leaves them without triggers. The layout word is set in the same call so that it
// follows the same reading of option 113 as the rules; for it, every value but 1 counts as the
// default.
void COrv7Input::BuildFlightMap(bool bHeli) {
  BuildMap(m_aMap[kFlight], kFlight, 1, bHeli ? inputmap::kHeli : inputmap::kAircraft);
  // The joystick rules drive the throttle with the triggers; option 113 at 1 gives them the yaw.
  m_uTriggerLayout = GetCurrentSettingParamList().GetValue(113) == 1 ? 0x100u : 0x1u;
}

// The only map here that changes repeat and acceleration. BuildMap doesn't touch those fields, so
// rebuilding the map alone would keep them.
void COrv7Input::SetupPromptMap() {
  CZyUserInput& map = m_aMap[kPrompt];
  BuildMap(map, kPrompt, 1, inputmap::kBoth);
  // The first delay is twice the interval that follows it.
  map.m_fRepeatDelay = 0.25f;
  map.m_fRepeatInterval = 0.125f;
  map.m_fAccelRate = 0.125f;
  map.m_fAccelCap = 2.0f;
  // Actions 4 and 5 are this map's one-sided pair, the two ends of pad source 0x20000, with signs
  // 1 and -1. Its other actions are plain buttons and are not listed.
  map.SetAccelerate(true, {4, 5});
}

// nPads says how many pads may act, at most four. Calling again with a smaller number disables the
// pads above it, though they keep the wider dead zone until it is set anew.
void COrv7Input::SetupCinemaMap(int32_t nPads) {
  CZyUserInput& map = m_aMap[kCinema];
  BuildMap(map, kCinema, nPads, inputmap::kBoth);
  // Axes are indexed by action, not by physical stick. Actions 16 and 17 of this map are the
  // analog pad sources 0x4000 and 0x8000. Keyboard, mouse and joystick slots keep 0.29.
  for (int32_t p = 0; p < nPads && p < 4; ++p)
    for (int32_t c : {16, 17}) SetDeadZone(map.m_aSlot[p].aAxis[c], kMenuDeadZone);
}

// Accepts the same pad count as the cinema map and can be called again when that count changes.
// None of this map's rows depends on an option, so a settings change needs no rebuild here.
void COrv7Input::SetupMenuMap(int32_t nPads) {
  CZyUserInput& map = m_aMap[kMenu];
  BuildMap(map, kMenu, nPads, inputmap::kBoth);
  for (int32_t p = 0; p < nPads && p < 4; ++p)
    for (int32_t c : {16, 17, 18, 19}) SetDeadZone(map.m_aSlot[p].aAxis[c], kMenuDeadZone);
}

// Uses pad 0 alone and keeps the dead zones from the constructor.
void COrv7Input::SetupReplayMap() { BuildMap(m_aMap[kReplay], kReplay, 1, inputmap::kBoth); }

// The per-frame step. All six maps advance, whichever is in use, so a map that is switched to
// already has current held and pressed words.
void COrv7Input::StepControllers(float fDelta) {
  for (CZyUserInput& map : m_aMap) map.Update(fDelta);
  QX::QxInputSlotState slots[CZyUserInput::kSlotCount];
  // Copies the states into a local array, which lets UpdatePauseWord work on plain data. The
  // returned pointer is dereferenced unchecked, so it must be valid for every slot index.
  for (uint32_t s = 0; s < CZyUserInput::kSlotCount; ++s) slots[s] = *QX::QxInputGetSlotState(s);
  UpdatePauseWord(slots);
}

// Turns the pause buttons into a pulse that lasts one call. Held states of no, yes, yes, no, yes
// give pressed on the second and fifth calls only. pSlots must have kSlotCount entries. Slots 1 to
// 3 and the mouse in slot 5 are not looked at.
void COrv7Input::UpdatePauseWord(const QX::QxInputSlotState* pSlots) {
  // Pad 0's Start is its button 10; the keyboard (slot 4) and the joysticks (6-13) pause with 16.
  constexpr uint32_t kPadStart = 1u << 10, kButtonPause = 1u << 16;
  // All sources fold into one flag, so pressing Start while the keyboard's pause key is still down
  // gives no second pulse.
  bool bHeld = (pSlots[0].uHeld & kPadStart) != 0 || (pSlots[4].uHeld & kButtonPause) != 0;
  for (uint32_t s = 6; s < CZyUserInput::kSlotCount; ++s) bHeld = bHeld || (pSlots[s].uHeld & kButtonPause) != 0;
  // Compares with the previous call, so it has to come before m_bPauseHeld is overwritten.
  m_uPause = bHeld && !m_bPauseHeld ? kPausePressed : 0u;
  m_bPauseHeld = bHeld;
}

// ---- Helicopter ----

namespace {

// Translates a control index to one or two flight-map actions; -1 means there is no second one. In
// a pair the first action counts as positive and the second as negative in GetAxis: index 1 is 20
// minus 21, and index 20 is 2 minus 3. Several actions occur twice, such as 7 at indices 6 and 17.
// If kIndexCount grew without a new row, that row would be {0, 0} and read action 0.
constexpr int8_t kHeliActionPairs[COrv7InputHeli::kIndexCount][2] = {
    {1, -1},  {20, 21}, {0, -1},  {13, -1}, {12, -1}, {6, -1},  {7, -1}, {9, -1},  {23, -1}, {22, -1}, {24, -1},
    {1, -1},  {4, 5},   {0, -1},  {13, -1}, {12, -1}, {6, -1},  {7, -1}, {9, -1},  {10, -1}, {2, 3},   {24, -1},
};

// The test for negatives comes first because shifting by -1 is undefined; it is what makes the -1
// entries read as not held.
bool Has(uint32_t uWord, int32_t nAction) { return nAction >= 0 && (uWord & (1u << nAction)) != 0; }

// True if either action of the pair is in the word. An index out of range reads as not held, so
// callers can pass one without a check.
bool PairIn(uint32_t uWord, int32_t i) {
  if (i < 0 || i >= COrv7InputHeli::kIndexCount) return false;
  return Has(uWord, kHeliActionPairs[i][0]) || Has(uWord, kHeliActionPairs[i][1]);
}

}  // namespace

// Starts with an empty history, so the delayed queries answer no until enough frames have been
// pushed. pOwner is kept as a plain pointer and must outlive its use by IsRestricted.
void COrv7InputHeli::Init(COrv7ObjBase* pOwner) {
  std::memset(m_auHistory, 0, sizeof(m_auHistory));
  m_nWrite = 0;
  m_pMap = nullptr;
  m_pOwner = pOwner;
}

// Meant to be called once per frame, after the map has been updated, because the delay is counted
// in calls. The map pointer is kept too: the undelayed queries read the live map through it.
void COrv7InputHeli::PushFrame(const zylib::CZyUserInput* pMap) {
  m_pMap = pMap;
  // A null map records 0 instead of skipping the frame, so the history keeps moving and older
  // presses still run out.
  m_auHistory[m_nWrite] = pMap ? pMap->m_uCurrent : 0;
  // After this, m_nWrite points at the oldest of the five words, the one to be overwritten next.
  m_nWrite = (m_nWrite + 1) % 5;
}

// Reads the word from three frames before the newest. After five pushes into 0 to 4, m_nWrite is
// back at 0, the newest word is in 4 and this reads slot 1.
bool COrv7InputHeli::IsHeldDelayed(int32_t i) const { return PairIn(m_auHistory[(m_nWrite + 1) % 5], i); }

// Finds a press as it stood three frames ago by comparing that word with the one before it, four
// frames ago. The history stores held words only, so the edge has to be worked out here.
bool COrv7InputHeli::IsPressedDelayed(int32_t i) const {
  if (i < 0 || i >= kIndexCount) return false;
  const uint32_t uNow = m_auHistory[(m_nWrite + 1) % 5], uBefore = m_auHistory[m_nWrite];
  // Edges are checked per action, so a new press of one half of a pair counts even while the other
  // half is already down.
  for (int32_t a : kHeliActionPairs[i])
    if (Has(uNow, a) && !Has(uBefore, a)) return true;
  return false;
}

// Asks the game through a hook about the owner; a nonzero answer means restricted. Without an
// owner or a hook the controls behave normally.
bool COrv7InputHeli::IsRestricted() const {
  const SInputPlayerHooks& player = GetInputPlayerHooks();
  return m_pOwner && player.pfnObjSkill && player.pfnObjSkill(m_pOwner);
}

// Indices 6 and 9 are actions 7 and 22. For a restricted owner they answer three frames late, and
// not at all while index 8, action 23, is held. Everything else reads the live map, including
// index 17, which is also action 7.
bool COrv7InputHeli::IsHeld(int32_t i) const {
  // The delay applies to the action but not to the block: index 8 is read live. It is neither 6
  // nor 9, so the nested call can't recurse further.
  if ((i == 6 || i == 9) && IsRestricted()) return IsHeldDelayed(i) && !IsHeld(8);
  return m_pMap && PairIn(m_pMap->m_uCurrent, i);
}

// The same split as IsHeld, but for the moment of pressing: the live path uses the map's own
// pressed word, the restricted path an edge from the history.
bool COrv7InputHeli::IsPressed(int32_t i) const {
  // The history can still report a press after the map has become null, so the pointer is checked
  // before action 23 is read.
  if ((i == 6 || i == 9) && IsRestricted()) return IsPressedDelayed(i) && !(m_pMap && Has(m_pMap->m_uCurrent, 23));
  return m_pMap && PairIn(m_pMap->m_uPressed, i);
}

// Gives one signed value per index. With 20 at 0.6 and 21 at rest, index 1 gives 0.6; with just a
// button held for 21 it gives -1; with buttons held for both it gives 0. The restriction delay is
// not applied here.
float COrv7InputHeli::GetAxis(int32_t i) const {
  if (i < 0 || i >= kIndexCount || !m_pMap) return 0.0f;
  auto value = [&](int32_t x) {
    // For a row with no second action this yields 0, so the subtraction leaves the first value as
    // it is, sign included.
    if (x < 0) return 0.0f;
    // A nonzero analog value wins, so a half-pushed stick isn't turned into full deflection by its
    // held bit. Only at exactly 0 does the held bit count, which is how an action without an
    // analog value still gives 1.
    if (m_pMap->m_afAxis[x] != 0.0f) return m_pMap->m_afAxis[x];
    return Has(m_pMap->m_uCurrent, x) ? 1.0f : 0.0f;
  };
  return value(kHeliActionPairs[i][0]) - value(kHeliActionPairs[i][1]);
}

// Turns a setting from 1 to 5 into a factor, with 3 as the neutral 1.0. Anything outside that
// range, 0 and 6 included, gives 0.0 and not the neutral factor.
float GetHeliSensitivity(int32_t nIndex) {
  static constexpr float kTable[6] = {0.0f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f};
  // The range is tested before the table is read, so entry 0 just pads the table to let the
  // setting serve as the index.
  return nIndex >= 1 && nIndex <= 5 ? kTable[nIndex] : 0.0f;
}

}  // namespace ORV
