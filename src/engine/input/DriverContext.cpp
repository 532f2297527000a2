/*
 * Owns the input devices behind one numbered row of slots: pads from 0, the keyboard at 4, the
 * mouse at 5 and joysticks from 6. InputSystem wraps a DriverContext with a lock and is reached
 * through GetInputSystem. Initialize fills the slots that its mask enables and looks for
 * joysticks; Poll then refreshes the devices and records a status per slot, which FindConnectedPad
 * and the connection counts rely on. Joystick discovery runs from EnumDevices through
 * DiscoveryCallback to OnDeviceFound and CreateJoystick, with IsXInputDevice asking WMI which
 * controllers to leave to the pad slots.
 */
#include "engine/input/DriverContext.h"

#include <cstring>

#include "com/instance.h"
#include "core/Task.h"
#include "win32/window.h"
#include "wmi/wmi.h"

namespace QX {
namespace Input {

namespace {

constexpr const char* kGameWindowClass = "ORV7ClassName";
constexpr const char* kGameWindowTitle = "Skarn: Quorin Velt";

// Lives on Initialize's stack and is read right after RunCallbackAsTask, so the operation has to
// be finished when that call returns. hResult starts as E_FAIL, which makes an operation that did
// not run count as failed.
struct SCreateInputRecord {
  HINSTANCE hInstance;
  IDirectInput8A** ppOut;
  HRESULT hResult;
};
void CreateDirectInputOp(void* p) {
  auto* r = static_cast<SCreateInputRecord*>(p);
  r->hResult = DirectInput8Create(r->hInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                  reinterpret_cast<void**>(r->ppOut), nullptr);
}

BOOL DiscoveryCallback(const DIDEVICEINSTANCEA* pInstance, void* pRef) {
  auto* pContext = static_cast<DriverContext*>(pRef);
  if (!pContext) return DIENUM_STOP;
  return pContext->OnDeviceFound(pInstance);
}

bool IsZeroGuid(const GUID& g) { return g == GUID{}; }

// Case-sensitive search for an ASCII tag in a UTF-16 text of n characters.
int32_t FindTag(const char16_t* p, uint32_t n, const char* pszTag) {
  const uint32_t nTag = static_cast<uint32_t>(std::strlen(pszTag));
  if (nTag == 0 || nTag > n) return -1;
  for (uint32_t i = 0; i + nTag <= n; ++i) {
    uint32_t k = 0;
    while (k < nTag && p[i + k] == static_cast<char16_t>(static_cast<unsigned char>(pszTag[k]))) ++k;
    if (k == nTag) return static_cast<int32_t>(i);
  }
  return -1;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The text's length up to its first NUL, within the string's own length.
uint32_t BoundedLength(BSTR s) {
  const uint32_t n = SysStringLen(s);
  uint32_t i = 0;
  while (i < n && s[i] != 0) ++i;
  return i;
}

}  // namespace

// For "VID_1A2B&PID_0C3D" the tag "VID_" gives 0x1A2B. A missing tag, a tag without digits and an
// id of 0000 all give 0.
uint32_t ScanDeviceIdHex(const char16_t* pText, uint32_t nLength, const char* pszTag) {
  if (!pText) return 0;
  uint32_t n = 0;
  while (n < nLength && pText[n] != 0) ++n;
  const int32_t nAt = FindTag(pText, n, pszTag);
  if (nAt < 0) return 0;
  uint32_t i = static_cast<uint32_t>(nAt) + static_cast<uint32_t>(std::strlen(pszTag));
  // "%4X": white space skipped, then up to four hex digits.
  while (i < n && (pText[i] == u' ' || pText[i] == u'\t' || pText[i] == u'\n')) ++i;
  const uint32_t nWidth = 4;
  uint32_t v = 0, nDigits = 0;
  while (nDigits < nWidth && i < n && HexDigit(pText[i]) >= 0) {
    v = v * 16 + static_cast<uint32_t>(HexDigit(pText[i]));
    ++i;
    ++nDigits;
  }
  if (nDigits == 0) return 0;
  return v;
}

// Looks through the system's plug-and-play entities for one whose DeviceID contains "IG_" and
// whose vendor and product ids match the DirectInput product GUID. A failure on the way gives
// false, and OnDeviceFound then treats the device as an ordinary joystick. The whole list may be
// walked for each device, so a call can be slow.
bool IsXInputDevice(const GUID& product) {
  const HRESULT hrInit = CoInitialize(nullptr);
  // S_FALSE, for a thread that already has COM, also succeeds and needs its own CoUninitialize. A
  // failure such as RPC_E_CHANGED_MODE must not be balanced, or another user's reference would be
  // lost.
  const bool bInit = SUCCEEDED(hrInit);
  IWbemLocator* pLocator = nullptr;
  IWbemServices* pServices = nullptr;
  IEnumWbemClassObject* pEnum = nullptr;
  IWbemClassObject* apObjects[20] = {};
  bool bFound = false;
  BSTR bstrNamespace = nullptr, bstrClass = nullptr, bstrDeviceId = nullptr;

  HRESULT hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(&pLocator));
  if (SUCCEEDED(hr) && pLocator) {
    bstrNamespace = SysAllocString(u"\\\\.\\root\\cimv2");
    bstrClass = SysAllocString(u"Win32_PNPEntity");
    bstrDeviceId = SysAllocString(u"DeviceID");
    if (bstrNamespace && bstrClass && bstrDeviceId) {
      hr = pLocator->ConnectServer(bstrNamespace, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &pServices);
      if (SUCCEEDED(hr) && pServices) {
        CoSetProxyBlanket(pServices, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                          RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
        hr = pServices->CreateInstanceEnum(bstrClass, 0, nullptr, &pEnum);
        if (SUCCEEDED(hr) && pEnum) {
          ULONG uReturned = 0;
          while (!bFound) {
            uReturned = 0;
            hr = pEnum->Next(10000, 20, apObjects, &uReturned);
            // A short last batch comes back with a success code, so it is processed and the next
            // call ends the loop with nothing returned. A wait of 10 seconds without an object
            // ends it too.
            if (FAILED(hr) || uReturned == 0) break;
            if (uReturned > 20) uReturned = 20;
            for (ULONG i = 0; i < uReturned && !bFound; ++i) {
              VARIANT var;
              VariantInit(&var);
              hr = apObjects[i]->Get(bstrDeviceId, 0, &var, nullptr, nullptr);
              if (SUCCEEDED(hr) && var.vt == VT_BSTR && var.bstrVal) {
                const uint32_t n = BoundedLength(var.bstrVal);
                if (FindTag(var.bstrVal, n, "IG_") >= 0) {
                  // Data1 holds the product id in the high half and the vendor id in the low half:
                  // ids 0x0C3D and 0x1A2B make 0x0C3D1A2B.
                  const uint32_t uVid = ScanDeviceIdHex(var.bstrVal, n, "VID_");
                  const uint32_t uPid = ScanDeviceIdHex(var.bstrVal, n, "PID_");
                  // Unsigned: a product id with its top bit set shifts without overflow.
                  if (((uPid << 16) | uVid) == product.Data1) bFound = true;
                }
              }
              VariantClear(&var);
              apObjects[i]->Release();
              apObjects[i] = nullptr;
            }
          }
        }
      }
    }
  }
  // A match ends the inner loop early; the rest of that batch is still held and is released here.
  for (IWbemClassObject*& p : apObjects)
    if (p) {
      p->Release();
      p = nullptr;
    }
  if (pEnum) pEnum->Release();
  if (pLocator) pLocator->Release();
  if (pServices) pServices->Release();
  SysFreeString(bstrNamespace);
  SysFreeString(bstrClass);
  SysFreeString(bstrDeviceId);
  if (bInit) CoUninitialize();
  return bFound;
}

// ---- DriverContext

DriverContext::DriverContext() {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    m_apSlots[i] = nullptr;
    m_anSlotStatus[i] = kStatusFailed;
  }
}

DriverContext::~DriverContext() = default;

// Mask bits are 1 pads, 2 keyboard, 4 mouse and 8 joysticks. The result is 1 even when DirectInput
// could not be created; the mouse then gets no slot and the joysticks get no devices.
int32_t DriverContext::Initialize(int32_t nMask) {
  m_bPadsEnabled = (nMask & 1) ? 1 : 0;
  m_bKeyboardEnabled = (nMask & 2) ? 1 : 0;
  m_bMouseEnabled = (nMask & 4) ? 1 : 0;
  m_bJoysticksEnabled = (nMask & 8) ? 1 : 0;
  for (int32_t i = 0; i < kSlotCount; ++i) {
    m_apSlots[i] = nullptr;
    m_anSlotStatus[i] = kStatusFailed;
  }
  m_nReserved = 0;
  HINSTANCE hModule = GetModuleHandleA(nullptr);
  if (!m_pDirectInput) {
    SCreateInputRecord r{hModule, &m_pDirectInput, E_FAIL};
    RunCallbackAsTask(CreateDirectInputOp, &r);
    if (FAILED(r.hResult)) m_pDirectInput = nullptr;
  }
  if (m_bPadsEnabled) {
    for (int32_t i = 0; i < kPadCount; ++i) {
      m_aPads[i].Init(i);
      m_apSlots[i] = &m_aPads[i];
      m_anSlotStatus[i] = kStatusNotConnected;
    }
  }
  if (m_bKeyboardEnabled) {
    m_keyboard.Init(0);
    m_apSlots[4] = &m_keyboard;
    m_anSlotStatus[4] = kStatusNotConnected;
  }
  if (m_bMouseEnabled && m_pDirectInput) {
    m_mouse.InitDevice(0, m_pDirectInput);
    m_apSlots[5] = &m_mouse;
    m_anSlotStatus[5] = kStatusNotConnected;
  }
  // Second try, directly on the calling thread. The mouse has been dealt with by now, so this
  // serves the joystick search.
  if (!m_pDirectInput) {
    if (FAILED(DirectInput8Create(hModule, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                  reinterpret_cast<void**>(&m_pDirectInput), nullptr)))
      m_pDirectInput = nullptr;
  }
  if (m_bJoysticksEnabled) {
    for (int32_t i = 0; i < kJoystickCount; ++i) {
      m_aJoysticks[i].Init(i);
      m_apSlots[6 + i] = &m_aJoysticks[i];
      m_anSlotStatus[6 + i] = kStatusNotConnected;
    }
    EnumerateJoysticks();
  }
  return 1;
}

void DriverContext::Shutdown() {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (m_apSlots[i]) {
      m_apSlots[i]->Shutdown();
      m_apSlots[i] = nullptr;
    }
  }
  m_bPadsEnabled = m_bMouseEnabled = m_bKeyboardEnabled = m_bJoysticksEnabled = 0;
}

void DriverContext::EnumerateJoysticks() {
  if (m_pDirectInput) m_pDirectInput->EnumDevices(DI8DEVCLASS_GAMECTRL, DiscoveryCallback, this, DIEDFL_ATTACHEDONLY);
}

// Returning DIENUM_CONTINUE in each case lets the enumeration reach the remaining devices. XInput
// controllers are left to the pad slots, and the instance id check keeps a rescan from attaching
// the same device twice.
int32_t DriverContext::OnDeviceFound(const DIDEVICEINSTANCEA* pInstance) {
  if (!pInstance) return DIENUM_CONTINUE;
  if (IsXInputDevice(pInstance->guidProduct)) return DIENUM_CONTINUE;
  for (const DriverJoystick& j : m_aJoysticks)
    if (j.m_pDevice && j.GetInstanceId() == pInstance->guidInstance) return DIENUM_CONTINUE;
  CreateJoystick(pInstance);
  return DIENUM_CONTINUE;
}

// Takes the first joystick without a device; with none free the new device is ignored.
void DriverContext::CreateJoystick(const DIDEVICEINSTANCEA* pInstance) {
  HWND hWnd = FindWindowA(kGameWindowClass, kGameWindowTitle);
  DriverJoystick* pJoy = nullptr;
  for (DriverJoystick& j : m_aJoysticks)
    if (!j.m_pDevice) {
      pJoy = &j;
      break;
    }
  if (!pJoy || !m_pDirectInput) return;
  IDirectInputDevice8A* pDevice = nullptr;
  if (FAILED(m_pDirectInput->CreateDevice(pInstance->guidInstance, &pDevice, nullptr)) || !pDevice) return;
  pJoy->AttachDevice(pDevice, pInstance->guidInstance);
  // DirectInput accepts the data format, the cooperative level and the auto-centre setting only
  // while the device is not acquired, so Acquire comes last. Exclusive access is needed for force
  // feedback.
  if (FAILED(pDevice->SetDataFormat(&c_dfDIJoystick))) return;
  if (FAILED(pDevice->SetCooperativeLevel(hWnd, DISCL_EXCLUSIVE | DISCL_FOREGROUND))) return;
  DIDEVCAPS caps{};
  caps.dwSize = sizeof(DIDEVCAPS);
  if (FAILED(pDevice->GetCapabilities(&caps))) return;
  if (caps.dwFlags & DIDC_FORCEFEEDBACK) {
    pJoy->m_bForceFeedback = 1;
    DIPROPDWORD prop{};
    prop.diph.dwSize = sizeof(DIPROPDWORD);
    prop.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    prop.diph.dwObj = 0;
    prop.diph.dwHow = DIPH_DEVICE;
    prop.dwData = DIPROPAUTOCENTER_OFF;
    pDevice->SetProperty(DIPROP_AUTOCENTER, &prop.diph);
    pJoy->CreateForceEffect();
  }
  pDevice->Acquire();
}

// Polls neighbouring slots and returns the last result below kStatusNotConnected, or 0. The
// connection count is rewritten only when a status changes: with one of four pads connected, a
// second one turning kStatusOk makes it 2.
int32_t DriverContext::PollRange(int32_t nFirstSlot, int32_t nCount, int32_t* pnConnected) {
  int32_t nReport = 0;
  for (int32_t i = 0; i < nCount; ++i) {
    const int32_t s = nFirstSlot + i;
    const int32_t nResult = m_apSlots[s] ? m_apSlots[s]->Poll(0) : kStatusFailed;
    if (nResult != m_anSlotStatus[s]) {
      m_anSlotStatus[s] = nResult;
      int32_t n = 0;
      for (int32_t k = 0; k < nCount; ++k)
        if (m_anSlotStatus[nFirstSlot + k] == kStatusOk) ++n;
      *pnConnected = n;
    }
    if (nResult < kStatusNotConnected) nReport = nResult;
  }
  return nReport;
}

// Uses the mask bits of Initialize. Later groups overwrite the result of earlier ones, a device
// that is only not connected is no error, and asking for a disabled group gives kStatusFailed.
int32_t DriverContext::Poll(int32_t nMask) {
  int32_t nResult = 0;
  auto single = [this, &nResult](int32_t nSlot, Driver* pDriver) {
    const int32_t r = pDriver->Poll(0);
    if (r != m_anSlotStatus[nSlot]) m_anSlotStatus[nSlot] = r;
    if (r < kStatusNotConnected) nResult = r;
  };
  if (nMask & 1) {
    if (m_bPadsEnabled) {
      const int32_t r = PollRange(0, kPadCount, &m_nConnectedPads);
      if (r < kStatusNotConnected) nResult = r;
    } else {
      nResult = kStatusFailed;
    }
  }
  if (nMask & 2) {
    if (m_bKeyboardEnabled)
      single(4, &m_keyboard);
    else
      nResult = kStatusFailed;
  }
  if (nMask & 4) {
    // The slot is null when DirectInput was missing as Initialize reached the mouse, which was
    // then not set up.
    if (m_bMouseEnabled && m_apSlots[5])
      single(5, &m_mouse);
    else
      nResult = kStatusFailed;
  }
  if (nMask & 8) {
    if (m_bJoysticksEnabled) {
      const int32_t r = PollRange(6, kJoystickCount, &m_nConnectedJoysticks);
      if (r < kStatusNotConnected) nResult = r;
    } else {
      nResult = kStatusFailed;
    }
  }
  return nResult;
}

void DriverContext::GetState(int32_t nSlot, void* pOut) {
  if (nSlot >= 0 && nSlot < kSlotCount && m_apSlots[nSlot]) {
    m_apSlots[nSlot]->GetState(pOut);
    return;
  }
  // Only the header is written here; the rest of pOut keeps its old contents.
  InputStateHeader h{-1, kStatusFailed, -1, 0};
  std::memcpy(pOut, &h, sizeof(h));
}

void DriverContext::GetPreviousState(int32_t nSlot, void* pOut) {
  if (nSlot >= 0 && nSlot < kSlotCount && m_apSlots[nSlot]) {
    m_apSlots[nSlot]->GetPreviousState(pOut);
    return;
  }
  InputStateHeader h{-1, kStatusFailed, -1, 0};
  std::memcpy(pOut, &h, sizeof(h));
}

// Follows the enable flags, not connections: with joysticks enabled, joystick 2 is slot 8 whether
// or not a device is attached.
int32_t DriverContext::GetSlot(int32_t nKind, int32_t nIndex) const {
  switch (nKind) {
    case kPad: return m_bPadsEnabled && nIndex >= 0 && nIndex < kPadCount ? nIndex : -1;
    case kKeyboard: return m_bKeyboardEnabled && nIndex == 0 ? 4 : -1;
    case kMouse: return m_bMouseEnabled && nIndex == 0 ? 5 : -1;
    case kJoystick: return m_bJoysticksEnabled && nIndex >= 0 && nIndex < kJoystickCount ? 6 + nIndex : -1;
    default: return -1;
  }
}

int32_t DriverContext::FindConnectedPad(int32_t nPreferred) const {
  if (nPreferred >= 0 && nPreferred < kPadCount && m_anSlotStatus[nPreferred] == kStatusOk) return nPreferred;
  for (int32_t i = 0; i < kPadCount; ++i)
    if (m_anSlotStatus[i] == kStatusOk) return i;
  return -1;
}

// CreateJoystick fills entries from the front, so the first zero id ends the count.
int32_t DriverContext::GetJoystickCount() const {
  for (int32_t i = 0; i < kJoystickCount; ++i)
    if (IsZeroGuid(m_aJoysticks[i].GetInstanceId())) return i;
  return kJoystickCount;
}

void DriverContext::ResetPads() {
  for (int32_t i = 0; i < kPadCount; ++i) {
    // A pad that is still connected differs from this at the next poll, which makes PollRange
    // count again.
    m_aPads[i].m_state.nStatus = kStatusNotConnected;
    m_anSlotStatus[i] = kStatusNotConnected;
  }
}

DriverController* DriverContext::GetPad(int32_t i) {
  return m_bPadsEnabled && i >= 0 && i < kPadCount ? &m_aPads[i] : nullptr;
}
DriverKeyboard* DriverContext::GetKeyboard() { return m_bKeyboardEnabled ? &m_keyboard : nullptr; }
DriverMouse* DriverContext::GetMouse() { return m_bMouseEnabled ? &m_mouse : nullptr; }
DriverJoystick* DriverContext::GetJoystick(int32_t i) {
  return m_bJoysticksEnabled && i >= 0 && i < kJoystickCount ? &m_aJoysticks[i] : nullptr;
}

// ---- InputLock, InputSystem

void InputLock::Init() {
  InitializeCriticalSection(&cs);
  bInitialized = 1;
  nTryCount = 0;
}
void InputLock::Delete() {
  if (!bInitialized) return;
  DeleteCriticalSection(&cs);
  bInitialized = 0;
}
void InputLock::Enter() {
  if (!bInitialized) return;
  if (TryEnterCriticalSection(&cs)) return;
  ++nTryCount;
  EnterCriticalSection(&cs);
}
void InputLock::Leave() {
  if (bInitialized) LeaveCriticalSection(&cs);
}

// Setup does not enter the lock, so it has to be over before another thread polls.
int32_t InputSystem::Initialize(int32_t nMask) {
  if (!m_lock.bInitialized) m_lock.Init();
  const int32_t nResult = m_context.Initialize(nMask);
  m_bRescanRequested = 0;
  return nResult;
}

// Deletes the lock without entering it, so no other thread may be in Poll.
void InputSystem::Shutdown() {
  m_context.Shutdown();
  m_lock.Delete();
}

int32_t InputSystem::Poll(int32_t nMask) {
  m_lock.Enter();
  // Rescanning under the lock and before polling lets a joystick found now be polled in this same
  // call.
  if (m_bRescanRequested) {
    m_context.EnumerateJoysticks();
    m_bRescanRequested = 0;
  }
  const int32_t nResult = m_context.Poll(nMask);
  m_lock.Leave();
  return nResult;
}

InputSystem& GetInputSystem() {
  static InputSystem s_system;
  return s_system;
}

}  // namespace Input
}  // namespace QX
