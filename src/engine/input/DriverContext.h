// The input driver context: the fixed set of drivers (four pads, keyboard, mouse, eight
// joysticks), the DirectInput interface, joystick discovery that leaves out XInput devices,
// polling by device kind and the connection status of the 14 input slots; and the single
// process-wide InputSystem that wraps it with the input lock.
#pragma once
#include <cstdint>

#include "engine/input/Drivers.h"
#include "win32/sync.h"

namespace QX {
namespace Input {

class DriverContext {
public:
  DriverContext();
  virtual ~DriverContext();

  // Enables the kinds of the mask (bit 0 pads, 1 keyboard, 2 mouse, 3 joysticks), creates
  // DirectInput when there is none yet, initialises the drivers and finds the joysticks.
  int32_t Initialize(int32_t nMask);
  void Shutdown();
  void EnumerateJoysticks();
  // 0, or the last status below -1 that a selected kind reported.
  int32_t Poll(int32_t nMask);
  // Slot 0..13 with a driver: a copy of its record; otherwise only the header is written
  // (index -1, status -2, kind -1, subtype 0).
  void GetState(int32_t nSlot, void* pOut);
  void GetPreviousState(int32_t nSlot, void* pOut);
  // The slot of a device of an enabled kind, else -1.
  int32_t GetSlot(int32_t nKind, int32_t nIndex) const;
  int32_t FindConnectedPad(int32_t nPreferred) const;
  int32_t GetConnectedPadCount() const { return m_nConnectedPads; }
  // The index of the first joystick without a device (they fill from the front).
  int32_t GetJoystickCount() const;
  void ResetPads();

  DriverController* GetPad(int32_t i);
  DriverKeyboard* GetKeyboard();
  DriverMouse* GetMouse();
  DriverJoystick* GetJoystick(int32_t i);

  // Discovery of one enumerated game controller: skips XInput devices and devices already
  // held; the enumeration goes on.
  int32_t OnDeviceFound(const DIDEVICEINSTANCEA* pInstance);

  IDirectInput8A* m_pDirectInput = nullptr;
  int32_t m_nConnectedPads = 0;
  int32_t m_nConnectedJoysticks = 0;
  int32_t m_nReserved = 0;
  Driver* m_apSlots[kSlotCount] = {};
  DriverController m_aPads[kPadCount];
  DriverKeyboard m_keyboard;
  DriverMouse m_mouse;
  DriverJoystick m_aJoysticks[kJoystickCount];
  int32_t m_bPadsEnabled = 0;
  int32_t m_bMouseEnabled = 0;
  int32_t m_bKeyboardEnabled = 0;
  int32_t m_bJoysticksEnabled = 0;
  DeviceStatus m_anSlotStatus[kSlotCount];

private:
  void CreateJoystick(const DIDEVICEINSTANCEA* pInstance);
  int32_t PollRange(int32_t nFirstSlot, int32_t nCount, int32_t* pnConnected);
};

// True when a Plug and Play entity of the machine is an XInput device ("IG_" in its
// DeviceID) with the vendor and product of the product identifier's first word. Any WMI
// failure answers false.
bool IsXInputDevice(const GUID& product);
// "VID_%4X"-style scan of the four hex digits after the tag, within the n characters of the
// text (stops at a NUL); 0 unless exactly one value scans.
uint32_t ScanDeviceIdHex(const char16_t* pText, uint32_t nLength, const char* pszTag);

// The engine's lock: a critical section entered with a non-blocking attempt first.
struct InputLock {
  CRITICAL_SECTION cs;
  int32_t bInitialized = 0;
  int32_t nTryCount = 0;
  void Init();
  void Delete();
  void Enter();
  void Leave();
};

class InputSystem {
public:
  int32_t Initialize(int32_t nMask);
  void Shutdown();
  int32_t Poll(int32_t nMask);
  void RequestRescan() { m_bRescanRequested = 1; }

  InputLock m_lock;
  DriverContext m_context;
  uint8_t m_bRescanRequested = 0;
};

// The process-wide instance, built before the program's main code runs.
InputSystem& GetInputSystem();

}  // namespace Input
}  // namespace QX
