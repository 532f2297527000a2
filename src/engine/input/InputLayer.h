// The engine's input layer as the flat front end calls it: pass-through operations over the
// process-wide input system's driver context. None of them takes the input lock; the layer's
// polling (InputSystem::Poll) does, and serves the enumerate-again mark there.
#pragma once
#include <cstdint>

struct HWND__;
struct DIDEVICEINSTANCEA;

namespace QX {
namespace Input {

class InputSystem;

class InputLayer {
public:
  // The layer over the one InputSystem of the process.
  static InputLayer& Get();

  // The 580-byte device-instance record of joystick slot 0..7 (untouched without a device).
  void GetDeviceInfo(DIDEVICEINSTANCEA* pDst, int32_t nJoystick);
  // The key held, with the mouse as fallback when the flag is set; -2 for none.
  int32_t CaptureKeyboard(uint8_t bWithMouse);
  int32_t CaptureJoystick(int32_t nJoystick);
  // The DirectInput cooperative level (5 or 6); the driver's result.
  int32_t SetCooperativeLevel(HWND__* hWnd, int32_t nLevel);
  // No call: sets the enumerate-again mark; the next poll enumerates once and clears it.
  void RequestEnumerate();
  bool IsEnumeratePending() const;
  // Index of the first of the eight joystick slots without a device, 8 when all hold one.
  int32_t GetFreeJoystickSlot() const;
  int32_t GetPadCount() const;
  // The four pads' stored connection status goes back to its value before the first poll.
  void ResetPadStatus();
  // Two operations the platform never implemented: -1 and 0 for any arguments.
  int32_t Unimplemented0(uint32_t, uint32_t) { return -1; }
  int32_t Unimplemented1(uint32_t, uint32_t) { return 0; }

private:
  explicit InputLayer(InputSystem& system) : m_system(system) {}
  InputSystem& m_system;
};

}  // namespace Input
}  // namespace QX
