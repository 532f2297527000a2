// The input drivers: XInput pads, the window thread's keyboard snapshot, the DirectInput
// system mouse and DirectInput joysticks with constant-force feedback. Each poll turns the
// device into a fixed-layout state record (InputTypes.h) and keeps the previous one.
#pragma once
#include <cstdint>

#include "dinput/dinput.h"
#include "engine/input/InputTypes.h"
#include "xinput/xinput.h"

namespace QX {
namespace Input {

class Driver {
public:
  virtual ~Driver() = default;
  // Zeroes the record, sets index, status -1 and the kind; 1 on success.
  virtual int32_t Init(int32_t nIndex) = 0;
  virtual void Shutdown() = 0;
  // Copy the whole current record / the record as it stood before the last poll.
  virtual void GetState(void* pDst) = 0;
  virtual void GetPreviousState(void* pDst) = 0;
  // Returns the new DeviceStatus; the argument is unused.
  virtual int32_t Poll(int32_t nUnused) = 0;
};

// Key-repeat pulses over a button word, in tick counts (ms). Mode 0 repeats the whole word
// with one timer, mode 1 each bit on its own. Elapsed times are unsigned differences, so the
// tick counter may wrap.
template <typename T>
class ButtonRepeat {
public:
  virtual ~ButtonRepeat() = default;
  T Update(uint32_t uNow, T input);
  int32_t SetTimes(uint32_t uFirstDelay, uint32_t uInterval);
  int32_t SetMode(int32_t nMode);
  // Mode and both times 0, timers and phases cleared (a pad's Init).
  void Clear();

  int32_t m_nMode = 0;
  T m_uLastInput = 0;
  uint32_t m_uFirstDelay = 0;
  uint32_t m_uInterval = 0;
  uint32_t m_auTime[32] = {};
  int32_t m_anPhase[32] = {};  // 0 idle, 1 waiting for the first repeat, 2 repeating

private:
  void ClearTimers();
};
extern template class ButtonRepeat<uint32_t>;

// Pad subtype code of an XInput capability subtype (0 for unknown ones).
int32_t MapPadSubtype(uint8_t bXInputSubType);

// A pad record's analog value as a float with the dead zone removed: 0..1 for the parts
// (0-9), -1..1 for the raw axes (10-13), 0 for any other index.
float GetPadAxisValue(const PadState& rec, int32_t nIndex);

class DriverController final : public Driver {
public:
  DriverController();
  int32_t Init(int32_t nIndex) override;  // 0 for an index above 3
  void Shutdown() override {}
  void GetState(void* pDst) override;
  void GetPreviousState(void* pDst) override;
  int32_t Poll(int32_t nUnused) override;

  // Clamps the strength to 0..1 (1 when it was inside, 0 when clamped, 0 for a motor other
  // than 0 left and 1 right); the speed reaches the pad at its next read.
  int32_t SetVibration(int32_t nMotor, float fStrength);
  int32_t SetRepeatTimes(uint32_t uFirstDelay, uint32_t uInterval);
  int32_t SetRepeatMode(int32_t nMode);

  PadState m_state{};
  PadState m_prev{};
  XINPUT_STATE m_xstate{};
  uint32_t m_uLastPacket = 0;
  XINPUT_CAPABILITIES m_caps{};
  uint16_t m_wLeftMotorSpeed = 0;
  uint16_t m_wRightMotorSpeed = 0;
  int32_t m_bVibrationDirty = 0;
  uint32_t m_uPrevHeld = 0;
  ButtonRepeat<uint32_t> m_repeat;

  // Tick source of the repeat (GetTickCount unless a test sets another).
  static uint32_t (*s_pfnTickCount)();

private:
  void UpdateFromXInput();
  void ClearRecord();
};

class DriverKeyboard final : public Driver {
public:
  DriverKeyboard();
  int32_t Init(int32_t nIndex) override;
  void Shutdown() override {}
  void GetState(void* pDst) override;
  void GetPreviousState(void* pDst) override;
  int32_t Poll(int32_t nUnused) override;

  // The first down key's code (left / right variants of Shift, Ctrl and Alt), -1 for Escape,
  // -2 when none.
  int16_t GetPressedKey();
  // 1 (the default) leaves out the left Ctrl of AltGr and the Alt and Enter of Alt+Enter.
  int32_t SetReadMode(int32_t nMode);

  KeyboardState m_state{};
  KeyboardState m_prev{};
  uint8_t m_abSnapshot[256] = {};
  int32_t m_nReadMode = 1;

private:
  BOOL TakeSnapshot();
};

class DriverMouse final : public Driver {
public:
  DriverMouse();
  ~DriverMouse() override;
  // The slot form does nothing: the mouse is set up by InitDevice.
  int32_t Init(int32_t nIndex) override { return 0; }
  void Shutdown() override;
  void GetState(void* pDst) override;
  void GetPreviousState(void* pDst) override;
  int32_t Poll(int32_t nUnused) override;

  // Creates and acquires the system mouse on the context's DirectInput interface; 1 on
  // success, 0 when a step fails.
  int32_t InitDevice(int32_t nIndex, IDirectInput8A*& rDirectInput);
  // The same level as the stored one returns 0; otherwise the level is set on the game's
  // main window (the argument is not used) and the call's result returned.
  HRESULT SetCooperativeLevel(HWND__* hWnd, int32_t nLevel);
  // From the raw state of the last poll: 350 + 2^i for button i, 304..309 for movement, -2.
  int32_t GetPressedCode();
  int32_t SetDoubleClickTime(uint32_t uMs);

  MouseState m_state{};
  MouseState m_prev{};
  uint32_t m_uPrevHeld = 0;
  uint32_t m_uDoubleClickTime = 0;  // ms, 0 off
  uint32_t m_uClickTime = 0;
  uint32_t m_uClickButtons = 0;
  IDirectInput8A** m_ppDirectInput = nullptr;
  IDirectInputDevice8A* m_pDevice = nullptr;
  HANDLE m_hEvent = nullptr;
  DIMOUSESTATE2 m_raw{};
  int32_t m_nCooperativeLevel = 0;

private:
  bool ReadDevice();
};

class DriverJoystick final : public Driver {
public:
  DriverJoystick();
  int32_t Init(int32_t nIndex) override;
  void Shutdown() override;
  void GetState(void* pDst) override;
  void GetPreviousState(void* pDst) override;
  int32_t Poll(int32_t nUnused) override;

  // Reads the device once; the input code of the first active control, -2 when none or when
  // the read fails.
  int32_t GetPressedCode();
  // The device-instance record (size word first; zeroed when the call fails); untouched
  // without a device.
  void GetDeviceInfo(DIDEVICEINSTANCEA* pDst);
  // All zeros without a device.
  GUID GetInstanceId() const;
  void SetForce(int32_t nX, int32_t nY);
  // 1 without a device or when creation gave no effect, else the creation result.
  HRESULT CreateForceEffect();

  // Set-up after CreateDevice, for the discovery of the driver context.
  void AttachDevice(IDirectInputDevice8A* pDevice, const GUID& instance);

  JoystickState m_state{};
  JoystickState m_prev{};
  uint32_t m_uPrevHeld = 0;
  IDirectInputDevice8A* m_pDevice = nullptr;
  DIJOYSTATE m_raw{};
  uint32_t m_uReserved = 0;
  IDirectInputEffect* m_pEffect = nullptr;
  int32_t m_nForceX = 0;
  int32_t m_nForceY = 0;
  int32_t m_nForceAxes = 0;
  uint8_t m_bForceFeedback = 0;
  GUID m_instance{};

private:
  // false: not connected (the device may have been dropped).
  bool ReadDevice();
  void ReleaseDevice();
};

}  // namespace Input
}  // namespace QX
