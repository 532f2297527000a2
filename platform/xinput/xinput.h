// XInput 1.3 stand-in: four controller ports with capabilities, states and motor speeds.
// What a port holds comes from sim.h or, for the headless run, ORV_XINPUT_PADS.
#pragma once
#include "win32/types.h"

#define XUSER_MAX_COUNT 4
#define XINPUT_FLAG_GAMEPAD 0x00000001u

#define XINPUT_DEVTYPE_GAMEPAD 0x01
#define XINPUT_DEVSUBTYPE_GAMEPAD 0x01
#define XINPUT_DEVSUBTYPE_WHEEL 0x02
#define XINPUT_DEVSUBTYPE_ARCADE_STICK 0x03
#define XINPUT_DEVSUBTYPE_FLIGHT_STICK 0x04
#define XINPUT_DEVSUBTYPE_DANCE_PAD 0x05
#define XINPUT_DEVSUBTYPE_GUITAR 0x06
#define XINPUT_DEVSUBTYPE_DRUM_KIT 0x08

#define XINPUT_CAPS_VOICE_SUPPORTED 0x0004u

#define XINPUT_GAMEPAD_DPAD_UP 0x0001u
#define XINPUT_GAMEPAD_DPAD_DOWN 0x0002u
#define XINPUT_GAMEPAD_DPAD_LEFT 0x0004u
#define XINPUT_GAMEPAD_DPAD_RIGHT 0x0008u
#define XINPUT_GAMEPAD_START 0x0010u
#define XINPUT_GAMEPAD_BACK 0x0020u
#define XINPUT_GAMEPAD_LEFT_THUMB 0x0040u
#define XINPUT_GAMEPAD_RIGHT_THUMB 0x0080u
#define XINPUT_GAMEPAD_LEFT_SHOULDER 0x0100u
#define XINPUT_GAMEPAD_RIGHT_SHOULDER 0x0200u
#define XINPUT_GAMEPAD_A 0x1000u
#define XINPUT_GAMEPAD_B 0x2000u
#define XINPUT_GAMEPAD_X 0x4000u
#define XINPUT_GAMEPAD_Y 0x8000u

struct XINPUT_GAMEPAD {
  WORD wButtons;
  BYTE bLeftTrigger;
  BYTE bRightTrigger;
  SHORT sThumbLX;
  SHORT sThumbLY;
  SHORT sThumbRX;
  SHORT sThumbRY;
};

struct XINPUT_STATE {
  DWORD dwPacketNumber;
  XINPUT_GAMEPAD Gamepad;
};

struct XINPUT_VIBRATION {
  WORD wLeftMotorSpeed;
  WORD wRightMotorSpeed;
};

struct XINPUT_CAPABILITIES {
  BYTE Type;
  BYTE SubType;
  WORD Flags;
  XINPUT_GAMEPAD Gamepad;
  XINPUT_VIBRATION Vibration;
};

// ERROR_SUCCESS, ERROR_DEVICE_NOT_CONNECTED (1167) for an empty port, ERROR_BAD_ARGUMENTS
// for a port above 3 or a null record.
DWORD XInputGetState(DWORD dwUserIndex, XINPUT_STATE* pState);
// Sends the motor speeds (recorded); a test can make a port answer ERROR_BUSY (170).
DWORD XInputSetState(DWORD dwUserIndex, XINPUT_VIBRATION* pVibration);
DWORD XInputGetCapabilities(DWORD dwUserIndex, DWORD dwFlags, XINPUT_CAPABILITIES* pCapabilities);

#define ERROR_BAD_ARGUMENTS 160u
