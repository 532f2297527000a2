// Device kinds, device statuses and the fixed-layout state records of the input drivers.
#pragma once
#include <cstdint>

namespace QX {
namespace Input {

// One bit each; masks combine them (15 = all kinds).
enum DeviceKind : int32_t { kPad = 1, kKeyboard = 2, kMouse = 4, kJoystick = 8 };
inline constexpr int32_t kAllKinds = 15;

// 0 connected and read, -1 not connected, -2 failed or not yet polled, -3 pad connected but
// its pending vibration was refused as busy.
using DeviceStatus = int32_t;
inline constexpr DeviceStatus kStatusOk = 0;
inline constexpr DeviceStatus kStatusNotConnected = -1;
inline constexpr DeviceStatus kStatusFailed = -2;
inline constexpr DeviceStatus kStatusBusy = -3;

// Slots 0-3 pads, 4 keyboard, 5 mouse, 6-13 joysticks.
inline constexpr int32_t kSlotCount = 14;
inline constexpr int32_t kPadCount = 4;
inline constexpr int32_t kJoystickCount = 8;

struct InputStateHeader {
  int32_t nIndex;    // index within the kind; -1 in the failure fill
  int32_t nStatus;   // DeviceStatus
  int32_t nKind;     // DeviceKind
  int32_t nSubtype;  // pads: PadSubtype code; 0 for the others
};

// Pads, mice and joysticks: five button words directly after the header: uPressed (held now,
// not at the previous poll), uReleased (held then, not now), uHeld, uNotHeld (~uHeld) and a
// fifth word of the kind.
struct PadState : InputStateHeader {
  uint32_t uPressed, uReleased, uHeld, uNotHeld;
  uint32_t uRepeat;  // repeat pulses
  uint32_t uCapsFlags;
  // 0-3 left stick up, down, left, right; 4-7 the right stick; 8, 9 triggers (0..32767);
  // 10-13 left X, left Y, right X, right Y as read.
  int16_t asAnalog[14];
};

// uHeld bits above the 16 XInput buttons.
inline constexpr uint32_t kPadLeftTriggerBit = 1u << 16;
inline constexpr uint32_t kPadRightTriggerBit = 1u << 17;
inline constexpr uint32_t kPadLeftUpBit = 1u << 20;
inline constexpr uint32_t kPadLeftDownBit = 1u << 21;
inline constexpr uint32_t kPadLeftLeftBit = 1u << 22;
inline constexpr uint32_t kPadLeftRightBit = 1u << 23;
inline constexpr uint32_t kPadRightUpBit = 1u << 24;
inline constexpr uint32_t kPadRightDownBit = 1u << 25;
inline constexpr uint32_t kPadRightLeftBit = 1u << 26;
inline constexpr uint32_t kPadRightRightBit = 1u << 27;

struct JoystickState : InputStateHeader {
  uint32_t uPressed, uReleased;
  uint32_t uHeld;  // bit i + 1 for button i (0..15)
  uint32_t uNotHeld;
  uint32_t uHeldOrLast;  // held now or at the previous poll
  uint32_t uReserved;
  int32_t anAxes[7];  // X, Y, Z, reserved, reserved, Rz, slider 0 (centre 0)
  int32_t anReserved1[25];
  // By the last digit of the axis input codes: 0 X, 1 Y, 2 Rz, 3 reserved, 4 Z, 5 slider 0,
  // 6 hat vertical (up negative), 7 hat horizontal (right positive), 8 Rx, 9 Ry.
  int32_t anAxisCodes[10];
  int32_t anReserved2[10];
  uint32_t uHatAngle;  // hundredths of a degree clockwise from up; above 36000 when centred
  int32_t anReserved3[19];
};

struct MouseState : InputStateHeader {
  uint32_t uPressed, uReleased;
  uint32_t uHeld;  // buttons 0-7
  uint32_t uNotHeld;
  uint32_t uDoubleClick;
  int32_t nSumX, nSumX2, nSumY, nSumY2;
  int32_t nDeltaXPos, nDeltaXNeg, nDeltaYPos, nDeltaYNeg, nWheelPos, nWheelNeg;
  int32_t anReserved[2];
};

struct KeyboardState : InputStateHeader {
  uint32_t auReserved[128];
  uint32_t uModifiers;
  // By virtual-key code: the key's state byte (0x80, 0x81 with the toggle bit) while down.
  int16_t asKeys[256];
  int16_t asKeysCopy[256];
};

static_assert(sizeof(PadState) == 68 && sizeof(JoystickState) == 328 && sizeof(MouseState) == 84 &&
                  sizeof(KeyboardState) == 1556,
              "state record layouts");

// The largest record: a buffer that takes any kind's record is this large.
inline constexpr uint32_t kMaxStateSize = sizeof(KeyboardState);

}  // namespace Input
}  // namespace QX
