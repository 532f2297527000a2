// Test control of the DirectInput stand-in. Game code never includes this header.
#pragma once
#include <string>
#include <vector>

#include "dinput/dinput.h"

namespace dinputsim {
// A device of the given kind name ("Mouse", "Keyboard", "Joystick"), reference count 1, not
// tied to any interface object.
IDirectInputDevice8A* CreateDevice(const char* pszKind);
// The device's calls in order: "SetCooperativeLevel window=0x10000 flags=5", "Acquire",
// "SetDataFormat 80", "GetCapabilities", "SetProperty 9 0", "CreateEffect", "Unacquire",
// "GetDeviceState", "SetEventNotification", "GetDeviceInfo", "EnumObjects", "Release".
// Only the last 256 calls are kept (a headless run reads the mouse every frame); CallCount
// gives how often a call was made in all, by its name ("GetDeviceState").
std::vector<std::string> Calls(IDirectInputDevice8A* pDevice);
uint64_t CallCount(IDirectInputDevice8A* pDevice, const char* pszName);
DWORD CooperativeLevel(IDirectInputDevice8A* pDevice);
bool IsAcquired(IDirectInputDevice8A* pDevice);

// An attached game controller. The product GUID's first word is (product id << 16) | vendor
// id. Returns its number for the calls below.
struct JoystickDesc {
  std::string name;       // product and instance name (cut to 259 characters)
  uint32_t uVidPid = 0;   // (product << 16) | vendor
  bool bForceFeedback = false;
  uint32_t nActuators = 0;  // axes that are force-feedback actuators (of X, Y, Z, Rx, Ry, Rz)
};
int AttachJoystick(const JoystickDesc& desc);
// Pulls it out: reads through a device made for it fail with DIERR_INPUTLOST.
void DetachJoystick(int nJoystick);
void SetJoystickState(int nJoystick, const DIJOYSTATE& state);
// The GUID of the n-th attached joystick (its instance identifier).
GUID JoystickInstance(int nJoystick);
// The joystick's device (null until the game created one), for Calls and the records below.
IDirectInputDevice8A* JoystickDevice(int nJoystick);

// Everything sent to a joystick's constant-force effect.
struct EffectRecord {
  std::string call;  // "Create", "SetParameters", "Start", "Stop", "Download", "Release"
  DWORD dwFlags = 0;
  DWORD cAxes = 0;
  DWORD adwAxes[2] = {0, 0};
  LONG alDirection[2] = {0, 0};
  LONG lMagnitude = 0;
  DWORD dwDuration = 0;
  DWORD dwGain = 0;
  DWORD dwTriggerButton = 0;
};
// The last 256 records.
std::vector<EffectRecord> Effects(int nJoystick);
// The effect's next SetParameters calls answer these codes (one each).
void QueueSetParametersResult(int nJoystick, HRESULT hr);
// The joystick device's next GetDeviceState calls answer these codes (one each).
void QueueJoystickStateError(int nJoystick, HRESULT hr);

// The system mouse: the next read reports this movement and these buttons; after a read the
// movement is spent and the buttons stay.
void SetMouseState(const DIMOUSESTATE2& state);
void QueueMouseStateError(HRESULT hr);
IDirectInputDevice8A* MouseDevice();

// The next DirectInput8Create / CreateDevice calls fail with this code (one each).
void QueueCreateInterfaceError(HRESULT hr);
void QueueCreateDeviceError(HRESULT hr);
int CreateInterfaceCalls();
int EnumDevicesCalls();

// Forgets the joysticks, the mouse state, the failures and the records (the environment is
// not read again). Devices the game still holds keep working on their own.
void Reset();
}  // namespace dinputsim
