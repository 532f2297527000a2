/*
 * Reads pads, keyboard, mouse and joysticks into their state records and derives button edges,
 * repeat pulses, double clicks and input codes from them. A poll first copies the current record
 * to the previous one, then reads the device; pads, mouse and joysticks next XOR the new held word
 * with the stored one to get the pressed and released bits. Init (InitDevice for the mouse) has to
 * run before the first poll, because it writes the index and kind that polling leaves alone. Work
 * that belongs to the window thread goes through RunCallbackAsTask with a record on the caller's
 * stack, which is read straight after the call, so the operation must have finished by then. No
 * lock is taken here, so callers have to serialise polls, getters and setters.
 */
#include "engine/input/Drivers.h"

#include <cmath>
#include <cstring>

#include "core/Task.h"
#include "win32/keyboard.h"
#include "win32/misc.h"
#include "win32/sync.h"
#include "win32/window.h"

namespace QX {
namespace Input {

namespace {

constexpr const char* kGameWindowClass = "ORV7ClassName";
constexpr const char* kGameWindowTitle = "Skarn: Quorin Velt";

// Adds without signed overflow: the running sums wrap like the 32-bit words they are.
inline int32_t WrapAdd(int32_t a, int32_t b) {
  // Signed overflow would be undefined behaviour, while unsigned addition is modular: 2147483647 +
  // 1 comes back as -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Window-thread operations, run through the task wrapper.
struct SCreateDeviceRecord {
  IDirectInput8A* pDirectInput;
  const GUID* pGuid;
  // The callback has no return value, so the device and the result travel back in the record.
  // Callers preset hResult to E_FAIL, which makes an operation that did not run look like a
  // failure.
  IDirectInputDevice8A* pDevice;
  HRESULT hResult;
};
void CreateDeviceOp(void* p) {
  auto* r = static_cast<SCreateDeviceRecord*>(p);
  r->hResult = r->pDirectInput->CreateDevice(*r->pGuid, &r->pDevice, nullptr);
}

struct SDeviceRecord {
  IDirectInputDevice8A* pDevice;
  DWORD dwLevel;
  HRESULT hResult;
};
void AcquireOp(void* p) {
  auto* r = static_cast<SDeviceRecord*>(p);
  r->hResult = r->pDevice->Acquire();
}
// Unacquire, the level on the game's main window, Acquire; the level call's result.
void ReacquireWithLevelOp(void* p) {
  auto* r = static_cast<SDeviceRecord*>(p);
  // DirectInput refuses to change the cooperative level of an acquired device, so the device is
  // given up first.
  r->pDevice->Unacquire();
  r->hResult = r->pDevice->SetCooperativeLevel(FindWindowA(kGameWindowClass, kGameWindowTitle), r->dwLevel);
  // The result is dropped on purpose of reporting the level call: if acquiring fails here, the
  // next read answers with an error and ReadDevice tries to acquire again.
  r->pDevice->Acquire();
}

struct SKeySnapshotRecord {
  uint8_t* pOut;  // 256 bytes
  BOOL bValid;
};
void CopyKeyStateSnapshotOp(void* p) {
  auto* r = static_cast<SKeySnapshotRecord*>(p);
  // GetKeyboardState reports the key state of the calling thread, which follows the messages that
  // thread has taken from its queue. Called from a thread without the window's key messages it
  // would not show the keys the player holds.
  r->bValid = GetKeyboardState(r->pOut);
}

// GetTickCount has the Windows API calling convention; the wrapper gives it the plain function
// type that s_pfnTickCount points to.
uint32_t DefaultTickCount() { return GetTickCount(); }

}  // namespace

// ---- ButtonRepeat

template <typename T>
void ButtonRepeat<T>::ClearTimers() {
  for (int i = 0; i < 32; ++i) {
    m_auTime[i] = 0;
    m_anPhase[i] = 0;
  }
}

template <typename T>
void ButtonRepeat<T>::Clear() {
  ClearTimers();
  m_nMode = 0;
  m_uFirstDelay = 0;
  m_uInterval = 0;
  m_uLastInput = 0;
}

// Clearing the phases makes a button that is already held pulse again at the next Update, as if
// newly pressed. A zero in either time switches the repeat off.
template <typename T>
int32_t ButtonRepeat<T>::SetTimes(uint32_t uFirstDelay, uint32_t uInterval) {
  ClearTimers();
  m_uFirstDelay = uFirstDelay;
  m_uInterval = uInterval;
  return 1;
}

template <typename T>
int32_t ButtonRepeat<T>::SetMode(int32_t nMode) {
  // The unsigned cast rejects negative modes with the same test: -1 becomes 4294967295. A refused
  // mode leaves the timers running.
  if (static_cast<uint32_t>(nMode) > 1) return 0;
  ClearTimers();
  m_nMode = nMode;
  return 1;
}

// Returns the bits that pulse at this call. With delays 400 and 100 and a button held from tick
// 1000, calls at 1000, 1400 and 1500 pulse. The timer restarts from the time of the call and not
// from the due time, so a late call at 1530 moves the next pulse to 1630 and missed pulses are not
// made up.
template <typename T>
T ButtonRepeat<T>::Update(uint32_t uNow, T input) {
  if (m_uFirstDelay == 0 || m_uInterval == 0) return 0;
  T out = 0;
  if (m_nMode == 0) {
    // One timer serves the whole word, so a change of the held set restarts the first delay and
    // pulses the complete new word. Going from 0x3 to 0x1 by letting go of one button therefore
    // returns 0x1 at once.
    if (input == 0) {
      m_anPhase[0] = 0;
    } else if (input != m_uLastInput || m_anPhase[0] == 0) {
      m_auTime[0] = uNow;
      m_anPhase[0] = 1;
      out = input;
    } else if (m_anPhase[0] == 1) {
      if (uNow - m_auTime[0] >= m_uFirstDelay) {
        m_auTime[0] = uNow;
        m_anPhase[0] = 2;
        out = input;
      }
    } else if (uNow - m_auTime[0] >= m_uInterval) {
      m_auTime[0] = uNow;
      out = input;
    }
  } else if (m_nMode == 1) {
    for (int i = 0; i < 32; ++i) {
      // Here bits are independent: pressing a second button does not disturb the phase of the
      // first, and releasing one resets that bit alone.
      const T bit = static_cast<T>(1) << i;
      if (!(input & bit)) {
        m_anPhase[i] = 0;
        continue;
      }
      bool bPulse = false;
      if (m_anPhase[i] == 0) {
        m_auTime[i] = uNow;
        m_anPhase[i] = 1;
        bPulse = true;
      } else if (m_anPhase[i] == 1) {
        if (uNow - m_auTime[i] >= m_uFirstDelay) {
          m_auTime[i] = uNow;
          m_anPhase[i] = 2;
          bPulse = true;
        }
      } else if (uNow - m_auTime[i] >= m_uInterval) {
        m_auTime[i] = uNow;
        bPulse = true;
      }
      if (bPulse) out |= bit;
    }
  } else {
    return 0;
  }
  m_uLastInput = input;
  return out;
}

// Pairs with the extern template declaration in the header. The member bodies are visible in this
// file alone, so another button word type needs its own instantiation here.
template class ButtonRepeat<uint32_t>;

// ---- Pads

int32_t MapPadSubtype(uint8_t b) {
  // The codes are a numbering separate from XInput's: a wheel is 2 there and 4 here, so the
  // capability byte must not be stored unmapped.
  switch (b) {
    case XINPUT_DEVSUBTYPE_GAMEPAD: return 1;
    case XINPUT_DEVSUBTYPE_WHEEL: return 4;
    case XINPUT_DEVSUBTYPE_ARCADE_STICK: return 2;
    case XINPUT_DEVSUBTYPE_FLIGHT_STICK: return 3;
    case XINPUT_DEVSUBTYPE_DANCE_PAD: return 5;
    case XINPUT_DEVSUBTYPE_GUITAR: return 6;
    case XINPUT_DEVSUBTYPE_DRUM_KIT: return 7;
    default: return 0;
  }
}

// Indices 0-3, 10 and 11 belong to the left stick, 4-7, 12 and 13 to the right one, 8 and 9 to the
// triggers. The result is rescaled so that it starts near 0 at the edge of the dead zone: 20308 at
// index 0 gives (20308 - 7849) / 24918 = 0.5.
float GetPadAxisValue(const PadState& rec, int32_t nIndex) {
  if (nIndex < 0 || nIndex > 13) return 0.0f;
  float dz;
  if (nIndex <= 3 || nIndex == 10 || nIndex == 11)
    dz = 7849.0f;
  else if (nIndex <= 7 || nIndex >= 12)
    dz = 8689.0f;
  else
    dz = 3854.0f;
  const float v = rec.asAnalog[nIndex];
  if (v > dz) return (v - dz) / (32767.0f - dz);
  // The negative side reaches -32768, one step further than the positive one, so it has its own
  // divisor and still ends at exactly -1. Indices below 10 hold split parts that are not negative.
  if (nIndex >= 10 && v < -dz) return (v + dz) / (32768.0f - dz);
  return 0.0f;
}

uint32_t (*DriverController::s_pfnTickCount)() = DefaultTickCount;

DriverController::DriverController() { m_state.nStatus = m_prev.nStatus = kStatusFailed; }

int32_t DriverController::Init(int32_t nIndex) {
  // The cast also turns away negative indices. A refused index leaves the record as it was.
  if (static_cast<uint32_t>(nIndex) > 3) return 0;
  m_state = PadState{};
  m_state.nIndex = nIndex;
  m_state.nStatus = kStatusNotConnected;
  m_state.nKind = kPad;
  m_state.nSubtype = 0;
  // Gives the previous record a valid header too, so it can be read before the first poll.
  m_prev = m_state;
  m_xstate = XINPUT_STATE{};
  m_uLastPacket = 0;
  m_caps = XINPUT_CAPABILITIES{};
  m_wLeftMotorSpeed = m_wRightMotorSpeed = 0;
  m_bVibrationDirty = 0;
  // Buttons already down at the first read count as newly pressed, because the comparison starts
  // from nothing held.
  m_uPrevHeld = 0;
  // Turns the repeat off, so SetRepeatTimes and SetRepeatMode have to be called after Init to have
  // an effect.
  m_repeat.Clear();
  return 1;
}

void DriverController::GetState(void* pDst) { std::memcpy(pDst, &m_state, sizeof(m_state)); }
void DriverController::GetPreviousState(void* pDst) { std::memcpy(pDst, &m_prev, sizeof(m_prev)); }

// Used when a pad is lost. Buttons held at that moment vanish without a released bit, and since
// the stored held word is zeroed too, they show as pressed again if still down when the pad
// returns. Index, kind, subtype and capability flags stay.
void DriverController::ClearRecord() {
  m_state.uPressed = m_state.uReleased = m_state.uHeld = m_state.uRepeat = 0;
  m_state.uNotHeld = 0xFFFFFFFFu;
  for (int16_t& a : m_state.asAnalog) a = 0;
  m_uPrevHeld = 0;
}

// Stick directions and triggers are folded into the same word as the real buttons, so edges and
// repeat treat them alike. The analog slots are filled regardless of these thresholds.
void DriverController::UpdateFromXInput() {
  const XINPUT_GAMEPAD& g = m_xstate.Gamepad;
  uint32_t uHeld = g.wButtons;
  // Positive part, negative part (-1 - v, so -32768 gives 32767), direction bits.
  auto split = [&uHeld](int32_t v, int16_t* pPos, int16_t* pNeg, uint32_t uPosBit, uint32_t uNegBit) {
    *pPos = static_cast<int16_t>(v >= 0 ? v : 0);
    *pNeg = static_cast<int16_t>(v < 0 ? -1 - v : 0);
    if (v > 16000) uHeld |= uPosBit;
    if (v < -16000) uHeld |= uNegBit;
  };
  int16_t* a = m_state.asAnalog;
  split(g.sThumbLY, &a[0], &a[1], kPadLeftUpBit, kPadLeftDownBit);
  // Slots run up, down, left, right, but split takes the positive side first. For X that is right,
  // hence slot 3 before slot 2.
  split(g.sThumbLX, &a[3], &a[2], kPadLeftRightBit, kPadLeftLeftBit);
  split(g.sThumbRY, &a[4], &a[5], kPadRightUpBit, kPadRightDownBit);
  split(g.sThumbRX, &a[7], &a[6], kPadRightRightBit, kPadRightLeftBit);
  // Spreads 0..255 over 0..32767; half travel, 128, gives 16447. A trigger at 30 becomes 3854,
  // exactly the trigger dead zone of GetPadAxisValue, so the held bit and a non-zero axis value
  // begin at the same point.
  a[8] = static_cast<int16_t>(g.bLeftTrigger * 32767 / 255);
  a[9] = static_cast<int16_t>(g.bRightTrigger * 32767 / 255);
  if (g.bLeftTrigger > 30) uHeld |= kPadLeftTriggerBit;
  if (g.bRightTrigger > 30) uHeld |= kPadRightTriggerBit;
  a[10] = g.sThumbLX;
  a[11] = g.sThumbLY;
  a[12] = g.sThumbRX;
  a[13] = g.sThumbRY;
  m_state.uHeld = uHeld;
  // XOR marks the bits that differ; the masks then sort them. From 0x3 to 0x6 the change is 0x5,
  // of which 0x4 is pressed and 0x1 released.
  const uint32_t uChanged = m_uPrevHeld ^ uHeld;
  m_state.uPressed = uChanged & uHeld;
  m_state.uReleased = uChanged & ~uHeld;
  m_state.uNotHeld = ~uHeld;
  m_state.uRepeat =
      (m_repeat.m_uFirstDelay != 0 && m_repeat.m_uInterval != 0) ? m_repeat.Update(s_pfnTickCount(), uHeld) : 0;
  m_uPrevHeld = uHeld;
}

int32_t DriverController::Poll(int32_t) {
  m_prev = m_state;
  const DWORD dwPad = static_cast<DWORD>(m_state.nIndex);
  int32_t nResult;
  // The stored status picks the path. A pad that was absent or failed is asked for its
  // capabilities first, which notices a new connection and refreshes flags and subtype; a pad
  // known to be connected skips that query.
  switch (m_state.nStatus) {
    case kStatusFailed:
    case kStatusNotConnected: {
      DWORD e = XInputGetCapabilities(dwPad, XINPUT_FLAG_GAMEPAD, &m_caps);
      if (e != ERROR_SUCCESS) {
        nResult = e == ERROR_DEVICE_NOT_CONNECTED ? kStatusNotConnected : kStatusFailed;
        break;
      }
      m_state.uCapsFlags = m_caps.Flags;
      m_state.nSubtype = MapPadSubtype(m_caps.SubType);
      if (XInputGetState(dwPad, &m_xstate) != ERROR_SUCCESS) {
        nResult = kStatusFailed;
        break;
      }
      UpdateFromXInput();
      nResult = kStatusOk;
      break;
    }
    case kStatusOk:
    case kStatusBusy: {
      DWORD e = XInputGetState(dwPad, &m_xstate);
      if (e != ERROR_SUCCESS) {
        nResult = e == ERROR_DEVICE_NOT_CONNECTED ? kStatusNotConnected : kStatusFailed;
        break;
      }
      UpdateFromXInput();
      nResult = kStatusOk;
      // Motor speeds are sent on this path alone, so a speed set while the pad is away waits until
      // the poll after the one that finds it again. An error other than busy drops the request.
      if (m_bVibrationDirty) {
        XINPUT_VIBRATION vib{m_wLeftMotorSpeed, m_wRightMotorSpeed};
        if (XInputSetState(dwPad, &vib) == ERROR_BUSY)
          nResult = kStatusBusy;  // stays pending: sent again at the next read
        else
          m_bVibrationDirty = 0;
      }
      break;
    }
    default:
      nResult = kStatusFailed;
      break;
  }
  // A busy result is left out because the input of that poll was read properly; just the motor
  // command is outstanding.
  if (nResult == kStatusNotConnected || nResult == kStatusFailed) ClearRecord();
  m_state.nStatus = nResult;
  m_uLastPacket = m_xstate.dwPacketNumber;
  return nResult;
}

// A clamped request still takes effect even though it returns 0; a wrong motor number changes
// nothing. Both stored speeds are sent together, so setting one motor repeats the other's last
// speed. A strength of 0.5 becomes 32767.
int32_t DriverController::SetVibration(int32_t nMotor, float fStrength) {
  if (nMotor != 0 && nMotor != 1) return 0;
  int32_t nResult = 1;
  // NaN counts as outside and becomes 0.
  if (!(fStrength >= 0.0f)) {
    fStrength = 0.0f;
    nResult = 0;
  } else if (fStrength > 1.0f) {
    fStrength = 1.0f;
    nResult = 0;
  }
  m_bVibrationDirty = 1;
  const uint16_t wSpeed = static_cast<uint16_t>(static_cast<uint32_t>(fStrength * 65535.0f));
  if (nMotor == 0)
    m_wLeftMotorSpeed = wSpeed;
  else
    m_wRightMotorSpeed = wSpeed;
  return nResult;
}

int32_t DriverController::SetRepeatTimes(uint32_t uFirstDelay, uint32_t uInterval) {
  m_repeat.SetTimes(uFirstDelay, uInterval);
  return 1;
}

int32_t DriverController::SetRepeatMode(int32_t nMode) { return m_repeat.SetMode(nMode); }

// ---- Keyboard

DriverKeyboard::DriverKeyboard() { m_state.nStatus = m_prev.nStatus = kStatusFailed; }

int32_t DriverKeyboard::Init(int32_t nIndex) {
  m_state = KeyboardState{};
  m_state.nIndex = nIndex;
  m_state.nStatus = kStatusNotConnected;
  m_state.nKind = kKeyboard;
  m_prev = m_state;
  std::memset(m_abSnapshot, 0, sizeof(m_abSnapshot));
  // Restores the default mode, so SetReadMode has to follow Init.
  m_nReadMode = 1;
  return 1;
}

void DriverKeyboard::GetState(void* pDst) { std::memcpy(pDst, &m_state, sizeof(m_state)); }
void DriverKeyboard::GetPreviousState(void* pDst) { std::memcpy(pDst, &m_prev, sizeof(m_prev)); }

BOOL DriverKeyboard::TakeSnapshot() {
  SKeySnapshotRecord r{m_abSnapshot, FALSE};
  RunCallbackAsTask(CopyKeyStateSnapshotOp, &r);
  return r.bValid;
}

// The key arrays are rebuilt from zero, so a failed snapshot leaves an empty keyboard and not the
// keys of the last poll.
int32_t DriverKeyboard::Poll(int32_t) {
  m_prev = m_state;
  m_state.uModifiers = 0;
  std::memset(m_state.asKeys, 0, sizeof(m_state.asKeys));
  std::memset(m_state.asKeysCopy, 0, sizeof(m_state.asKeysCopy));
  if (!TakeSnapshot()) {
    m_state.nStatus = kStatusNotConnected;
    return kStatusNotConnected;
  }
  const uint8_t* k = m_abSnapshot;
  for (int vk = 0; vk < 256; ++vk) {
    // The high bit means down; the low bit is the toggle state, so Caps Lock being on does not
    // count as a held key.
    if (!(k[vk] & 0x80)) continue;
    // The filters touch the left Ctrl, left Alt and Enter entries alone: the side-neutral Ctrl and
    // Alt codes remain set, and right Alt with Enter passes through. The low bit of
    // GetAsyncKeyState tells of a press since the previous call.
    if (m_nReadMode == 1) {
      // AltGr's left Ctrl (unless the left Ctrl itself was pressed), and Alt+Enter.
      if (vk == VK_LCONTROL && (k[VK_RMENU] & 0x80) && !(GetAsyncKeyState(VK_LCONTROL) & 1)) continue;
      if (vk == VK_LMENU && (k[VK_RETURN] & 0x80)) continue;
      if (vk == VK_RETURN && (k[VK_LMENU] & 0x80)) continue;
    }
    m_state.asKeys[vk] = m_state.asKeysCopy[vk] = k[vk];
  }
  m_state.nStatus = kStatusOk;
  return kStatusOk;
}

// Scans upward, so the lowest code wins when several keys are down. Shift, Ctrl and Alt appear
// first under their side-neutral codes, which is why the switch looks up the side there. The
// shared snapshot is refreshed, while the polled record stays as it is.
int16_t DriverKeyboard::GetPressedKey() {
  TakeSnapshot();
  const uint8_t* k = m_abSnapshot;
  auto down = [k](int vk) { return (k[vk] & 0x80) != 0; };
  for (int vk = 0; vk < 256; ++vk) {
    if (!down(vk)) continue;
    // Codes 1 to 6 are mostly mouse buttons, which are not to be reported as keys.
    if ((vk >= 1 && vk <= 6) || vk == 12 || vk == VK_LWIN || vk == VK_RWIN) continue;
    switch (vk) {
      case VK_SHIFT:
        return down(VK_LSHIFT) ? VK_LSHIFT : down(VK_RSHIFT) ? VK_RSHIFT : VK_SHIFT;
      case VK_CONTROL:
        if (down(VK_LCONTROL) && !down(VK_RMENU)) return VK_LCONTROL;
        if (down(VK_RCONTROL)) return VK_RCONTROL;
        // Reached for AltGr, where left Ctrl and right Alt are down together: the scan goes on to
        // the Alt entry and returns the right Alt.
        continue;
      case VK_MENU:
        return down(VK_LMENU) ? VK_LMENU : down(VK_RMENU) ? VK_RMENU : VK_MENU;
      case VK_ESCAPE:
        return -1;
      default:
        return static_cast<int16_t>(vk);
    }
  }
  return -2;
}

int32_t DriverKeyboard::SetReadMode(int32_t nMode) {
  if (nMode != 0 && nMode != 1) return 0;
  m_nReadMode = nMode;
  return 1;
}

// ---- Mouse

DriverMouse::DriverMouse() { m_state.nStatus = m_prev.nStatus = kStatusFailed; }

DriverMouse::~DriverMouse() { Shutdown(); }

// The event is detached from the device before its handle is closed, so the device does not keep a
// dead handle. Clearing the pointers lets InitDevice, the destructor and outside callers run this
// repeatedly.
void DriverMouse::Shutdown() {
  if (m_pDevice) {
    m_pDevice->Unacquire();
    m_pDevice->SetEventNotification(nullptr);
    m_pDevice->Release();
    m_pDevice = nullptr;
  }
  if (m_hEvent) {
    CloseHandle(m_hEvent);
    m_hEvent = nullptr;
  }
}

void DriverMouse::GetState(void* pDst) { std::memcpy(pDst, &m_state, sizeof(m_state)); }
void DriverMouse::GetPreviousState(void* pDst) { std::memcpy(pDst, &m_prev, sizeof(m_prev)); }

int32_t DriverMouse::InitDevice(int32_t nIndex, IDirectInput8A*& rDirectInput) {
  Shutdown();
  m_state = MouseState{};
  m_state.nIndex = nIndex;
  m_state.nStatus = kStatusNotConnected;
  m_state.nKind = kMouse;
  m_prev = m_state;
  m_uPrevHeld = 0;
  m_uClickTime = m_uClickButtons = 0;
  // Level 0 differs from the level requested below; without this reset a second InitDevice would
  // find the level unchanged and skip setting it on the new device.
  m_nCooperativeLevel = 0;
  m_ppDirectInput = &rDirectInput;
  if (!rDirectInput) return 0;
  SCreateDeviceRecord create{rDirectInput, &GUID_SysMouse, nullptr, E_FAIL};
  RunCallbackAsTask(CreateDeviceOp, &create);
  if (FAILED(create.hResult) || !create.pDevice) return 0;
  m_pDevice = create.pDevice;
  // The format fixes the layout that GetDeviceState fills, so it has to match the DIMOUSESTATE2
  // that ReadDevice passes, with its eight buttons.
  if (FAILED(m_pDevice->SetDataFormat(&c_dfDIMouse2))) return 0;
  if (FAILED(SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) return 0;
  // Given to the device as its notification; nothing waits on it.
  m_hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  m_pDevice->SetEventNotification(m_hEvent);
  // The outcome is not checked: a foreground device cannot be acquired while the window is in the
  // background, and ReadDevice tries again later.
  SDeviceRecord acquire{m_pDevice, 0, E_FAIL};
  RunCallbackAsTask(AcquireOp, &acquire);
  return 1;
}

HRESULT DriverMouse::SetCooperativeLevel(HWND__*, int32_t nLevel) {
  if (nLevel == m_nCooperativeLevel) return 0;
  if (!m_pDevice) return DIERR_NOTINITIALIZED;
  SDeviceRecord r{m_pDevice, static_cast<DWORD>(nLevel), E_FAIL};
  RunCallbackAsTask(ReacquireWithLevelOp, &r);
  // Stored on success alone, so asking for the same level after a failure tries again.
  if (SUCCEEDED(r.hResult)) m_nCooperativeLevel = nLevel;
  return r.hResult;
}

bool DriverMouse::ReadDevice() {
  std::memset(&m_raw, 0, sizeof(m_raw));
  if (!m_pDevice) return false;
  HRESULT hr = m_pDevice->GetDeviceState(sizeof(m_raw), &m_raw);
  if (SUCCEEDED(hr)) return true;
  // The device is acquired again, but this read still fails; data comes with the next poll at the
  // earliest. One lost poll therefore shows as not connected.
  if (hr == DIERR_NOTACQUIRED || hr == DIERR_INPUTLOST) {
    SDeviceRecord r{m_pDevice, 0, E_FAIL};
    RunCallbackAsTask(AcquireOp, &r);
  }
  std::memset(&m_raw, 0, sizeof(m_raw));
  return false;
}

int32_t DriverMouse::Poll(int32_t) {
  m_prev = m_state;
  m_state.uHeld = 0;
  m_state.nDeltaXPos = m_state.nDeltaXNeg = m_state.nDeltaYPos = m_state.nDeltaYNeg = 0;
  m_state.nWheelPos = m_state.nWheelNeg = 0;
  const uint32_t uNow = GetTickCount();
  if (ReadDevice()) {
    for (int b = 0; b < 8; ++b)
      if (m_raw.rgbButtons[b] & 0x80) m_state.uHeld |= 1u << b;
    (m_raw.lX >= 0 ? m_state.nDeltaXPos : m_state.nDeltaXNeg) = m_raw.lX;
    (m_raw.lY >= 0 ? m_state.nDeltaYPos : m_state.nDeltaYNeg) = m_raw.lY;
    (m_raw.lZ >= 0 ? m_state.nWheelPos : m_state.nWheelNeg) = m_raw.lZ;
    // Deltas cover one poll, whereas the sums keep growing over polls until a failed read or
    // InitDevice sets them back to zero.
    m_state.nSumX = WrapAdd(m_state.nSumX, m_raw.lX);
    m_state.nSumX2 = WrapAdd(m_state.nSumX2, m_raw.lX);
    m_state.nSumY = WrapAdd(m_state.nSumY, m_raw.lY);
    m_state.nSumY2 = WrapAdd(m_state.nSumY2, m_raw.lY);
    m_state.nStatus = kStatusOk;
  } else {
    m_state.nSumX = m_state.nSumX2 = m_state.nSumY = m_state.nSumY2 = 0;
    m_state.nStatus = kStatusNotConnected;
  }
  // After a failed read the held word is 0, so buttons that were down show as released, and that
  // release also enters the double-click logic below.
  const uint32_t uChanged = m_uPrevHeld ^ m_state.uHeld;
  m_state.uPressed = uChanged & m_state.uHeld;
  m_state.uReleased = uChanged & ~m_state.uHeld;
  m_state.uNotHeld = ~m_state.uHeld;
  m_uPrevHeld = m_state.uHeld;

  // Works on releases. With a limit of 500, releasing the left button at 1000 and again at 1300
  // sets bit 0; the stored button is then cleared, so a third release starts a new pair. Releasing
  // a different button starts over with that one.
  m_state.uDoubleClick = 0;
  if (m_state.uReleased != 0) {
    if (m_state.uReleased != m_uClickButtons) {
      m_uClickButtons = m_state.uReleased;
      m_uClickTime = uNow;
    } else if (m_uDoubleClickTime != 0 && uNow - m_uClickTime <= m_uDoubleClickTime) {
      m_state.uDoubleClick = m_state.uReleased;
      m_uClickButtons = 0;
    }
  } else if (uNow - m_uClickTime > m_uDoubleClickTime) {
    m_uClickButtons = 0;
  }
  return m_state.nStatus;
}

// Buttons come before movement and the lowest button wins: button 0 gives 351, button 7 gives 478.
// Movement needs more than 50 counts in one read, so slight jitter is ignored, while a single
// wheel step is enough.
int32_t DriverMouse::GetPressedCode() {
  for (int b = 0; b < 8; ++b)
    if (m_raw.rgbButtons[b] & 0x80) return 350 + (1 << b);
  if (m_raw.lX > 50) return 304;
  if (m_raw.lX < -50) return 305;
  if (m_raw.lY > 50) return 306;
  if (m_raw.lY < -50) return 307;
  if (m_raw.lZ > 0) return 308;
  if (m_raw.lZ < 0) return 309;
  return -2;
}

int32_t DriverMouse::SetDoubleClickTime(uint32_t uMs) {
  m_uDoubleClickTime = uMs;
  return 1;
}

// ---- Joysticks

DriverJoystick::DriverJoystick() { m_state.nStatus = m_prev.nStatus = kStatusFailed; }

int32_t DriverJoystick::Init(int32_t nIndex) {
  m_state = JoystickState{};
  m_state.nIndex = nIndex;
  m_state.nStatus = kStatusNotConnected;
  m_state.nKind = kJoystick;
  m_prev = m_state;
  m_uPrevHeld = 0;
  m_nForceX = m_nForceY = 0;
  return 1;
}

void DriverJoystick::GetState(void* pDst) { std::memcpy(pDst, &m_state, sizeof(m_state)); }
void DriverJoystick::GetPreviousState(void* pDst) { std::memcpy(pDst, &m_prev, sizeof(m_prev)); }

// The effect was created by the device and goes first. The identity and force fields are cleared
// with it, so nothing of the old device carries over to the next one.
void DriverJoystick::ReleaseDevice() {
  if (m_pEffect) {
    m_pEffect->Release();
    m_pEffect = nullptr;
  }
  if (m_pDevice) {
    m_pDevice->Release();
    m_pDevice = nullptr;
  }
  m_instance = GUID{};
  m_bForceFeedback = 0;
  m_nForceAxes = 0;
}

void DriverJoystick::Shutdown() {
  if (m_pDevice) m_pDevice->Unacquire();
  if (m_pEffect) m_pEffect->Stop();
  ReleaseDevice();
}

// Keeps the pointer without adding a reference; ReleaseDevice gives it up later, so the caller
// hands its own reference over. Force feedback settings have to be made after this call, which
// clears them.
void DriverJoystick::AttachDevice(IDirectInputDevice8A* pDevice, const GUID& instance) {
  ReleaseDevice();
  m_pDevice = pDevice;
  m_instance = instance;
}

GUID DriverJoystick::GetInstanceId() const { return m_pDevice ? m_instance : GUID{}; }

bool DriverJoystick::ReadDevice() {
  std::memset(&m_raw, 0, sizeof(m_raw));
  if (!m_pDevice) return false;
  HRESULT hr = m_pDevice->GetDeviceState(sizeof(m_raw), &m_raw);
  if (SUCCEEDED(hr)) return true;
  if (hr == DIERR_NOTACQUIRED) {
    if (FAILED(m_pDevice->Acquire())) return false;
    m_pDevice->GetDeviceState(sizeof(m_raw), &m_raw);  // counted as read whatever it answers
    return true;
  }
  // Errors other than a missing acquisition drop the device. GetInstanceId then returns zeros and
  // the slot is free for a new AttachDevice; a failed Acquire above keeps the device for another
  // try.
  m_pDevice->Unacquire();
  ReleaseDevice();
  return false;
}

int32_t DriverJoystick::Poll(int32_t) {
  m_prev = m_state;
  if (!ReadDevice()) {
    // Axes and hat angle keep the values of the last good read; the held word and the axis codes
    // go to zero, which makes held buttons show as released below.
    m_state.uHeld = 0;
    for (int32_t& a : m_state.anAxisCodes) a = 0;
    m_state.nStatus = kStatusNotConnected;
  } else {
    // Button b sits at bit b + 1, so button 0 is 2, button 15 is 65536 and bit 0 stays clear.
    uint32_t uHeld = 0;
    for (int b = 0; b < 16; ++b)
      if (m_raw.rgbButtons[b] & 0x80) uHeld |= 1u << (b + 1);
    m_state.uHeld = uHeld;
    int32_t lRz = m_raw.lRz;
    // Rz gets a centre zone the other axes lack: a raw 34000 is 1233 off centre and is read as 0.
    const int32_t nRzOff = 32767 - lRz;
    if (nRzOff > -2048 && nRzOff < 2048) lRz = 32767;
    const int32_t x = m_raw.lX - 32767, y = m_raw.lY - 32767, z = m_raw.lZ - 32767;
    const int32_t rz = lRz - 32767, rx = m_raw.lRx - 32767, ry = m_raw.lRy - 32767;
    const int32_t s0 = m_raw.rglSlider[0] - 32767;
    int32_t* ax = m_state.anAxes;
    ax[0] = x;
    ax[1] = y;
    ax[2] = z;
    ax[5] = rz;
    ax[6] = s0;
    const uint32_t a = m_raw.rgdwPOV[0];
    m_state.uHatAngle = a;
    int32_t* c = m_state.anAxisCodes;
    c[0] = x;
    c[1] = y;
    c[2] = rz;
    c[3] = 0;
    c[4] = z;
    c[5] = s0;
    // The hat angle is in hundredths of a degree and just the four exact directions count: a
    // diagonal such as 4500 gives 0 in both entries, as does the all-ones value of a centred hat.
    // Up is negative, like the Y axis.
    c[6] = a == 0 ? -32767 : a == 18000 ? 32767 : 0;
    c[7] = a == 9000 ? 32767 : a == 27000 ? -32767 : 0;
    c[8] = rx;
    c[9] = ry;
    m_state.nStatus = kStatusOk;
  }
  const uint32_t uChanged = m_uPrevHeld ^ m_state.uHeld;
  m_state.uPressed = uChanged & m_state.uHeld;
  m_state.uReleased = uChanged & ~m_state.uHeld;
  m_state.uNotHeld = ~m_state.uHeld;
  m_state.uHeldOrLast = m_state.uHeld | m_uPrevHeld;
  m_uPrevHeld = m_state.uHeld;
  return m_state.nStatus;
}

int32_t DriverJoystick::GetPressedCode() {
  m_prev = m_state;
  if (!ReadDevice()) return -2;
  // Raw 0 and values near the centre are taken as centred. Without this, an axis reading 0 would
  // give -32767 and be reported as pushed to its negative end.
  auto snap = [](LONG v) { return (v >= 32001 && v <= 32999) || v == 0 ? 32767 : v; };
  const LONG x = snap(m_raw.lX), y = snap(m_raw.lY), rz = snap(m_raw.lRz), z = snap(m_raw.lZ);
  const LONG rx = snap(m_raw.lRx), ry = snap(m_raw.lRy), s0 = snap(m_raw.rglSlider[0]);
  for (int b = 0; b < 32; ++b)
    // The shift count wraps at 32 as the 32-bit shift it was: button 31 gives 1.
    if (m_raw.rgbButtons[b] & 0x80) return static_cast<int32_t>(1u << ((b + 1) & 31));
  const LONG axes[7] = {x, y, rz, z, rx, ry, s0};
  // The codes are 400 plus the control's position in anAxisCodes for the positive side and 410
  // plus it for the negative one, so Rz is 402 and 412. Positive sides of the whole list are tried
  // before negative ones: X at its negative end with Y at its positive end gives 401.
  const int32_t up[7] = {400, 401, 402, 404, 408, 409, 405};
  const int32_t down[7] = {410, 411, 412, 414, 418, 419, 415};
  for (int i = 0; i < 7; ++i)
    if (axes[i] - 32767 > 16000) return up[i];
  for (int i = 0; i < 7; ++i)
    if (axes[i] - 32767 < -16000) return down[i];
  const uint32_t a = m_raw.rgdwPOV[0];
  // Sorts out the centred hat, whose huge value would otherwise pass the upward test below.
  // Directions accept 10 degrees to either side, so 8500 gives 407 and a diagonal of 4500 gives
  // -2.
  if (a >= 36001) return -2;
  if (a >= 8000 && a <= 10000) return 407;
  if (a >= 17000 && a <= 19000) return 406;
  if (a >= 26000 && a <= 28000) return 417;
  if (a >= 35000 || a <= 1000) return 416;
  return -2;
}

void DriverJoystick::GetDeviceInfo(DIDEVICEINSTANCEA* pDst) {
  if (!m_pDevice || !pDst) return;
  pDst->dwSize = sizeof(DIDEVICEINSTANCEA);
  if (FAILED(m_pDevice->GetDeviceInfo(pDst))) std::memset(pDst, 0, sizeof(DIDEVICEINSTANCEA));
}

namespace {
BOOL CountActuator(const DIDEVICEOBJECTINSTANCEA* pObject, void* pRef) {
  if (pObject->dwFlags & DIDOI_FFACTUATOR) ++*static_cast<int32_t*>(pRef);
  return DIENUM_CONTINUE;
}
}  // namespace

HRESULT DriverJoystick::CreateForceEffect() {
  if (!m_pDevice) return 1;
  int32_t nAxes = 0;
  m_pDevice->EnumObjects(CountActuator, &nAxes, DIDFT_AXIS);
  // The axis and direction arrays below hold two entries, so a device with more actuators is
  // driven on two.
  if (nAxes > 2) nAxes = 2;
  m_nForceAxes = nAxes;
  DWORD adwAxes[2] = {DIJOFS_X, DIJOFS_Y};
  LONG alDirection[2] = {0, 0};
  DICONSTANTFORCE force{0};
  DIEFFECT eff{};
  eff.dwSize = sizeof(DIEFFECT);
  eff.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
  // The effect runs without end, so a force lasts until SetForce changes it or the effect is
  // stopped.
  eff.dwDuration = INFINITE;
  eff.dwSamplePeriod = 0;
  eff.dwGain = DI_FFNOMINALMAX;
  eff.dwTriggerButton = DIEB_NOTRIGGER;
  eff.dwTriggerRepeatInterval = 0;
  eff.cAxes = static_cast<DWORD>(nAxes);
  eff.rgdwAxes = adwAxes;
  eff.rglDirection = alDirection;
  eff.lpEnvelope = nullptr;
  eff.cbTypeSpecificParams = sizeof(DICONSTANTFORCE);
  eff.lpvTypeSpecificParams = &force;
  eff.dwStartDelay = 0;
  HRESULT hr = m_pDevice->CreateEffect(GUID_ConstantForce, &eff, &m_pEffect, nullptr);
  if (SUCCEEDED(hr) && !m_pEffect) return 1;
  return hr;
}

// Repeated values return early, which spares the device a transfer for an unchanged force. The
// effect is created at the first change that needs it; if creation fails, the next different force
// tries again.
void DriverJoystick::SetForce(int32_t nX, int32_t nY) {
  if (!m_bForceFeedback) return;
  if (nX == m_nForceX && nY == m_nForceY) return;
  m_nForceX = nX;
  m_nForceY = nY;
  if (!m_pEffect && m_pDevice) CreateForceEffect();
  if (!m_pEffect) return;
  LONG alDirection[2] = {0, 0};
  DICONSTANTFORCE force{0};
  if (m_nForceAxes >= 2) {
    alDirection[0] = nX;
    alDirection[1] = nY;
    // In 64 bits: the squares of large forces do not fit 32.
    const double dx = nX, dy = nY;
    // With two axes the direction carries the ratio and the magnitude the length: 3000 and 4000
    // give 5000. The cap matters because two extreme values give a length beyond a LONG, and that
    // conversion would be undefined.
    const double m = std::sqrt(dx * dx + dy * dy);
    force.lMagnitude = m >= 2147483647.0 ? 2147483647 : static_cast<LONG>(m);
  } else {
    force.lMagnitude = nX;
  }
  DIEFFECT eff{};
  eff.dwSize = sizeof(DIEFFECT);
  eff.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
  eff.cAxes = static_cast<DWORD>(m_nForceAxes);
  eff.rglDirection = alDirection;
  eff.cbTypeSpecificParams = sizeof(DICONSTANTFORCE);
  eff.lpvTypeSpecificParams = &force;
  // The flags name the members to take over, so duration, gain and the others left at zero in this
  // structure do not overwrite those set at creation.
  HRESULT hr = m_pEffect->SetParameters(&eff, DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_START);
  if (hr == DI_DOWNLOADSKIPPED && m_pDevice) {
    m_pDevice->Unacquire();
    m_pEffect->Download();
    m_pDevice->Acquire();
  }
  m_pEffect->Start(1, 0);
}

}  // namespace Input
}  // namespace QX
