// The engine's input front end: plain calls over the process-wide input system. States are
// copied out by input slot (0-3 pads, 4 keyboard, 5 mouse, 6-13 joysticks) into a caller's
// buffer of at least QX::Input::kMaxStateSize bytes; pads and joysticks are otherwise
// addressed by their number within their kind.
#pragma once
#include <cstdint>

struct HWND__;
struct DIDEVICEINSTANCEA;

// Rebuilds the driver context and starts every device kind.
void QxInputInitialize();
// The same for the kinds of the mask (1 pads, 2 keyboard, 4 mouse, 8 joysticks); 0.
int32_t QxInputInitializeKinds(int32_t nMask);
void QxInputFinalize();
// Polls every kind (and serves a pending rescan); 0 or the last device code below -1.
int32_t QxInputUpdate();
int32_t QxInputPoll(int32_t nMask);
// The next poll enumerates the joysticks again.
void QxInputRequestRescan();
// 1 when the copied record's status is 0.
int32_t QxInputGetState(int32_t nSlot, void* pDst);
int32_t QxInputGetBufferedState(int32_t nSlot, void* pDst);
// The slot of a device (kind 1, 2, 4 or 8 and its index), -1 when that kind is off.
int32_t QxInputGetSlot(int32_t nKind, int32_t nIndex);
// Pad 0..3, motor 0 left / 1 right, strength 0..1 (clamped: the result is then 0).
int32_t QxInputSetVibration(int32_t nPad, int32_t nMotor, float fStrength);
void QxInputSetJoystickForce(int32_t nJoystick, int32_t nX, int32_t nY);
// A pad record's analog value with the dead zone removed; 0 for another kind's record.
float QxInputGetPadAxis(const void* pPadRecord, int32_t nIndex);
// Key repeat of the four pads, in milliseconds.
int32_t QxInputSetPadRepeat(uint32_t uFirstDelay, uint32_t uInterval);
int32_t QxInputSetPadRepeatMode(int32_t nMode);
int32_t QxInputSetKeyboardMode(int32_t nKeyboard, int32_t nMode);
int32_t QxInputSetMouseDoubleClickTime(int32_t nMouse, uint32_t uMs);
// 5 exclusive foreground, 6 non-exclusive foreground; the mouse acts only on a change.
int32_t QxInputSetMouseLevel(HWND__* hWnd, int32_t nLevel);
int32_t QxInputGetJoystickCount();
int32_t QxInputGetPadCount();
// The 580-byte device-instance record of joystick 0..7 (untouched without a device).
void QxInputGetDeviceInfo(DIDEVICEINSTANCEA* pDst, int32_t nJoystick);
// The first down key's code; with the flag, a mouse code when no key is down; -2 for none.
int32_t QxInputGetPressedKey(uint8_t bWithMouse);
int32_t QxInputGetJoystickPressed(int32_t nJoystick);
void QxInputResetPads();
int32_t QxInputFindConnectedPad(int32_t nPreferred);
