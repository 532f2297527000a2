/*
 * Simulates DirectInput 8 in memory, with one lock-guarded State behind the API objects and the
 * dinputsim control functions. DirectInput8Create hands out a CDirectInput, which enumerates the
 * joysticks in State and creates a CDevice for one of them, the mouse or the keyboard; a
 * force-feedback joystick device in turn creates CEffect objects. The control functions attach
 * joysticks, set states and queue results, which the objects use up on later calls while logging
 * what the caller did. Devices and effects share ownership of their Joystick, so it outlives
 * removal from State. A device needs a data format and acquisition before it delivers a state.
 */
#include "dinput/dinput.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dinput/sim.h"
#include "win32/sim.h"

// The header declares these extern first, which gives them external linkage; a namespace-scope
// const without that would be private to this translation unit and other files could not link to
// it.
const GUID GUID_SysKeyboard = {0x6F1D2B61u, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60u, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_ConstantForce = {0x13541C20u, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};
const IID IID_IDirectInput8A = {0xBF798030u, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};

// Only dwDataSize is read by the device code: SetDataFormat logs it and GetDeviceState demands a
// buffer of exactly that size. The object table stays null because a format is recognised by its
// address.
const DIDATAFORMAT c_dfDIKeyboard = {24, 16, 2, 256, 256, nullptr};
const DIDATAFORMAT c_dfDIMouse2 = {24, 16, 2, sizeof(DIMOUSESTATE2), 11, nullptr};
const DIDATAFORMAT c_dfDIJoystick = {24, 16, 1, sizeof(DIJOYSTATE), 44, nullptr};

namespace {

enum class Kind { Keyboard, Mouse, Joystick };

class CDevice;

// One simulated joystick, shared by State, its devices and its effects. stateErrors and
// paramResults are scripted results, used up one per call in the order they were queued.
struct Joystick {
  dinputsim::JoystickDesc desc;
  GUID instance{};
  GUID product{};
  bool bAttached = true;
  DIJOYSTATE state{};
  std::deque<HRESULT> stateErrors;
  std::deque<HRESULT> paramResults;
  std::deque<dinputsim::EffectRecord> effects;  // the last kKeptRecords
  // Not owned: the device created last for this joystick, cleared by that device's final Release
  // so that it can't dangle.
  CDevice* pDevice = nullptr;
  // Counts successful state reads only; a read that returns a queued error or finds the device
  // unacquired is left out.
  unsigned nReads = 0;
  unsigned nForceUpdates = 0;
};

// Records keep the last calls only, so a long headless run that polls every frame stays flat;
// counters keep the totals.
constexpr size_t kKeptRecords = 256;

// The position of a joystick in the vector is the index the control functions use, so a detached
// joystick is marked and left in place; erasing it would shift the later ones.
struct State {
  std::recursive_mutex lock;
  bool bEnvRead = false;
  std::vector<std::shared_ptr<Joystick>> joysticks;
  DIMOUSESTATE2 mouse{};
  std::deque<HRESULT> mouseErrors;
  // Not owned. Only the mouse created last receives the scripted mouse state and errors.
  CDevice* pMouse = nullptr;
  std::deque<HRESULT> createInterfaceErrors, createDeviceErrors;
  int nCreateInterface = 0;
  int nEnum = 0;
};
// The function-local static is built on first use, so a call during another file's static
// initialisation still finds a constructed State.
State& St() {
  static State s;
  return s;
}
using Lock = std::lock_guard<std::recursive_mutex>;

// Takes the oldest scripted result. On an empty queue it returns false and leaves *phr untouched,
// so callers read it only after true.
bool Pop(std::deque<HRESULT>& q, HRESULT* phr) {
  if (q.empty()) return false;
  *phr = q.front();
  q.pop_front();
  return true;
}

// pDst must have 260 bytes. Clearing them all and copying at most 259 keeps the result terminated:
// a 300-character name is cut to 259 bytes plus a zero.
void CopyName(char* pDst, const std::string& s) {
  std::memset(pDst, 0, 260);
  std::memcpy(pDst, s.data(), s.size() < 259 ? s.size() : 259);
}

std::shared_ptr<Joystick> MakeJoystick(const dinputsim::JoystickDesc& desc, size_t nIndex) {
  auto j = std::make_shared<Joystick>();
  j->desc = desc;
  // The index makes the GUID unique within the list: index 0 gives 0x4A530001 in the first field,
  // index 1 gives 0x4A530002. Numbering restarts after Reset, so the same GUIDs come back.
  j->instance = GUID{0x4A530000u + static_cast<uint32_t>(nIndex) + 1, 0x1000, 0x11EE, {0x80, 0, 0, 0, 0, 0, 0, 1}};
  j->product = GUID{desc.uVidPid, 0x0000, 0x0000, {0x00, 0x00, 0x50, 0x49, 0x44, 0x56, 0x49, 0x44}};
  j->state.lX = j->state.lY = j->state.lZ = j->state.lRx = j->state.lRy = j->state.lRz = 32767;
  j->state.rglSlider[0] = j->state.rglSlider[1] = 32767;
  // All bits set is DirectInput's value for a centred hat; zero would read as pushed forward.
  for (DWORD& pov : j->state.rgdwPOV) pov = 0xFFFFFFFFu;
  return j;
}

void ExitReport() {
  State& s = St();
  Lock lock(s.lock);
  for (const auto& j : s.joysticks) {
    std::fprintf(stderr, "[dinput] joystick \"%s\": %u states read, %u force updates\n", j->desc.name.c_str(),
                 j->nReads, j->nForceUpdates);
  }
}

// ORV_DINPUT_JOYSTICKS: "name:vidpid[:buttons];..." with numbers in C notation; buttons is a
// bit mask of held buttons 0..31, e.g. "Stick:0x00011234:0x1".
void ReadEnvLocked(State& s) {
  // The environment is parsed at most once per process. AttachJoystick and Reset set the same flag
  // to keep it out from then on.
  if (s.bEnvRead) return;
  s.bEnvRead = true;
  const char* pEnv = std::getenv("ORV_DINPUT_JOYSTICKS");
  if (!pEnv || !*pEnv) return;
  std::string all(pEnv);
  size_t start = 0;
  // A trailing semicolon yields one empty entry, which is skipped below; otherwise end becomes the
  // string's length and start moves past it, which ends the loop. At most 16 joysticks are taken.
  while (start <= all.size() && s.joysticks.size() < 16) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string entry = all.substr(start, end - start);
    start = end + 1;
    size_t c1 = entry.find(':');
    if (entry.empty() || c1 == 0) continue;
    dinputsim::JoystickDesc desc;
    // Without a colon c1 is npos, so substr keeps the whole entry as the name and uVidPid stays at
    // its default.
    desc.name = entry.substr(0, c1);
    uint32_t uButtons = 0;
    if (c1 != std::string::npos) {
      char* pEnd = nullptr;
      // Base 0 accepts hex, octal and decimal. For "Stick:0x00011234:0x1" c1 is 5, parsing stops
      // at the second colon, and the mask 1 then sets button 0 to 0x80, the pressed bit.
      desc.uVidPid = static_cast<uint32_t>(std::strtoul(entry.c_str() + c1 + 1, &pEnd, 0));
      if (pEnd && *pEnd == ':') uButtons = static_cast<uint32_t>(std::strtoul(pEnd + 1, nullptr, 0));
    }
    auto j = MakeJoystick(desc, s.joysticks.size());
    for (int b = 0; b < 32; ++b)
      if (uButtons & (1u << b)) j->state.rgbButtons[b] = 0x80;
    s.joysticks.push_back(j);
  }
  // The bEnvRead guard means the report is registered at most once; joysticks attached by code
  // alone don't register it.
  if (!s.joysticks.empty()) win32sim::AddExitReport(ExitReport);
}

// A constant-force effect that plays nothing: its calls become EffectRecords on the joystick. It
// holds the Joystick, not the device, so it keeps working after the device is released.
class CEffect final : public IDirectInputEffect {
public:
  explicit CEffect(std::shared_ptr<Joystick> j) : m_joy(std::move(j)) {}
  ULONG AddRef() override { return ++m_nRef; }
  ULONG Release() override {
    ULONG n = --m_nRef;
    if (n == 0) {
      // Recorded before the delete, since Record needs m_joy. Only the last Release leaves a
      // record.
      Record("Release", nullptr, 0);
      delete this;
    }
    return n;
  }
  HRESULT SetParameters(const DIEFFECT* peff, DWORD dwFlags) override {
    if (!peff || peff->dwSize != sizeof(DIEFFECT)) return DIERR_INVALIDPARAM;
    // Recorded and counted before the scripted result is looked up, so a call that is made to fail
    // still shows in Effects and in nForceUpdates. A null or wrongly sized peff leaves no trace.
    Record("SetParameters", peff, dwFlags);
    Lock lock(St().lock);
    HRESULT hr;
    if (Pop(m_joy->paramResults, &hr)) return hr;
    return DI_OK;
  }
  HRESULT Start(DWORD, DWORD) override { return Record("Start", nullptr, 0); }
  HRESULT Stop() override { return Record("Stop", nullptr, 0); }
  HRESULT Download() override { return Record("Download", nullptr, 0); }

  HRESULT Record(const char* pszCall, const DIEFFECT* peff, DWORD dwFlags) {
    dinputsim::EffectRecord r;
    r.call = pszCall;
    r.dwFlags = dwFlags;
    if (peff) {
      r.cAxes = peff->cAxes;
      // At most two axes are copied: with cAxes 3 the record notes 3 but takes only the first two
      // entries. Either array may be null, and its values then keep their defaults.
      for (DWORD i = 0; i < 2 && i < peff->cAxes; ++i) {
        if (peff->rgdwAxes) r.adwAxes[i] = peff->rgdwAxes[i];
        if (peff->rglDirection) r.alDirection[i] = peff->rglDirection[i];
      }
      // The magnitude is read only when the stated size covers it, and copied now because the
      // block belongs to the caller.
      if (peff->lpvTypeSpecificParams && peff->cbTypeSpecificParams >= sizeof(DICONSTANTFORCE))
        r.lMagnitude = static_cast<const DICONSTANTFORCE*>(peff->lpvTypeSpecificParams)->lMagnitude;
      r.dwDuration = peff->dwDuration;
      r.dwGain = peff->dwGain;
      r.dwTriggerButton = peff->dwTriggerButton;
    }
    Lock lock(St().lock);
    if (r.call == "SetParameters") ++m_joy->nForceUpdates;
    m_joy->effects.push_back(r);
    if (m_joy->effects.size() > kKeptRecords) m_joy->effects.pop_front();
    return DI_OK;
  }

private:
  ~CEffect() override = default;
  std::shared_ptr<Joystick> m_joy;
  std::atomic<ULONG> m_nRef{1};
};

// One class serves all three kinds, and m_joy is set only for joysticks made through CDirectInput.
// Apart from the reference counting, the interface methods log the call before checking it, so
// refused calls appear in m_calls too.
class CDevice final : public IDirectInputDevice8A {
public:
  CDevice(Kind kind, std::shared_ptr<Joystick> j) : m_kind(kind), m_joy(std::move(j)) {}
  ULONG AddRef() override { return ++m_nRef; }
  ULONG Release() override {
    ULONG n = --m_nRef;
    if (n == 0) {
      State& s = St();
      Lock lock(s.lock);
      // Clear a back pointer only if it still names this device; a newer device for the same
      // joystick or mouse may have replaced it.
      if (m_joy && m_joy->pDevice == this) m_joy->pDevice = nullptr;
      if (s.pMouse == this) s.pMouse = nullptr;
      delete this;
    }
    return n;
  }
  HRESULT SetCooperativeLevel(HWND__* hWnd, DWORD dwFlags) override {
    char buf[96];
    std::snprintf(buf, sizeof(buf), "SetCooperativeLevel window=%p flags=%u", static_cast<void*>(hWnd), dwFlags);
    Lock lock(St().lock);
    AddCall(buf);
    bool bExcl = (dwFlags & DISCL_EXCLUSIVE) != 0, bNonExcl = (dwFlags & DISCL_NONEXCLUSIVE) != 0;
    bool bFore = (dwFlags & DISCL_FOREGROUND) != 0, bBack = (dwFlags & DISCL_BACKGROUND) != 0;
    // Equality catches both bad cases, neither flag and both flags: 5 (exclusive, foreground)
    // passes, while 7 is refused because it adds non-exclusive. m_dwLevel changes only on success.
    if (bExcl == bNonExcl || bFore == bBack || !hWnd) return DIERR_INVALIDPARAM;
    if (m_bAcquired) return DIERR_ACQUIRED;
    m_dwLevel = dwFlags;
    return DI_OK;
  }
  HRESULT Acquire() override {
    Lock lock(St().lock);
    AddCall("Acquire");
    // Nothing sets bAttached back to true, so a caller retrying after DIERR_INPUTLOST keeps
    // getting it until it creates a device for a newly attached joystick.
    if (m_joy && !m_joy->bAttached) return DIERR_INPUTLOST;
    if (m_bAcquired) return DI_NOEFFECT;
    m_bAcquired = true;
    return DI_OK;
  }
  HRESULT Unacquire() override {
    Lock lock(St().lock);
    AddCall("Unacquire");
    if (!m_bAcquired) return DI_NOEFFECT;
    m_bAcquired = false;
    return DI_OK;
  }
  HRESULT SetDataFormat(const DIDATAFORMAT* pFormat) override {
    Lock lock(St().lock);
    AddCall("SetDataFormat " + std::to_string(pFormat ? pFormat->dwDataSize : 0));
    const DIDATAFORMAT* pWanted =
        m_kind == Kind::Keyboard ? &c_dfDIKeyboard : m_kind == Kind::Mouse ? &c_dfDIMouse2 : &c_dfDIJoystick;
    // Compared by address, not content, so a copy of the right format is refused. A wrong format
    // reports DIERR_INVALIDPARAM even while the device is acquired.
    if (pFormat != pWanted) return DIERR_INVALIDPARAM;
    if (m_bAcquired) return DIERR_ACQUIRED;
    m_pFormat = pFormat;
    return DI_OK;
  }
  HRESULT GetCapabilities(DIDEVCAPS* pCaps) override {
    Lock lock(St().lock);
    AddCall("GetCapabilities");
    if (!pCaps || pCaps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
    // Clears everything after the leading 4-byte dwSize, so fields not set below read as zero and
    // the caller's size survives.
    std::memset(reinterpret_cast<uint8_t*>(pCaps) + 4, 0, sizeof(DIDEVCAPS) - 4);
    pCaps->dwFlags = DIDC_ATTACHED;
    if (m_kind == Kind::Joystick) {
      pCaps->dwDevType = 0x14;
      pCaps->dwAxes = 7;
      pCaps->dwButtons = 32;
      pCaps->dwPOVs = 1;
      if (m_joy && m_joy->desc.bForceFeedback) pCaps->dwFlags |= DIDC_FORCEFEEDBACK;
    } else if (m_kind == Kind::Mouse) {
      pCaps->dwDevType = 0x12;
      pCaps->dwAxes = 3;
      pCaps->dwButtons = 8;
    } else {
      pCaps->dwDevType = 0x13;
      pCaps->dwButtons = 128;
    }
    return DI_OK;
  }
  HRESULT SetProperty(DIPROPID prop, const DIPROPHEADER* pHeader) override {
    Lock lock(St().lock);
    // dwData is read only when the stated size covers the 20-byte DIPROPDWORD; otherwise the log
    // shows 4294967295. Turning autocentre off is logged as "SetProperty 9 0".
    const DWORD dwData = pHeader && pHeader->dwSize >= sizeof(DIPROPDWORD)
                             ? reinterpret_cast<const DIPROPDWORD*>(pHeader)->dwData
                             : 0xFFFFFFFFu;
    AddCall("SetProperty " + std::to_string(prop) + " " + std::to_string(dwData));
    if (!pHeader || pHeader->dwHeaderSize != sizeof(DIPROPHEADER) || pHeader->dwSize != sizeof(DIPROPDWORD))
      return DIERR_INVALIDPARAM;
    if (prop == DIPROP_AUTOCENTER && (m_kind != Kind::Joystick || !m_joy || !m_joy->desc.bForceFeedback))
      return DIERR_UNSUPPORTED;
    // An accepted property is not stored; the log entry is its only effect.
    return DI_OK;
  }
  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA pfnCallback, void* pRef, DWORD dwFlags) override {
    uint32_t nActuators = 0;
    {
      // The actuator count is copied under the lock, which is released before the callbacks run.
      Lock lock(St().lock);
      AddCall("EnumObjects");
      if (m_joy) nActuators = m_joy->desc.nActuators;
    }
    if (!pfnCallback) return DIERR_INVALIDPARAM;
    if (m_kind != Kind::Joystick) return DI_OK;
    static const char* const kAxes[6] = {"X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation", "Z Rotation"};
    for (DWORD i = 0; i < 6; ++i) {
      DIDEVICEOBJECTINSTANCEA obj{};
      obj.dwSize = sizeof(obj);
      // Axis i sits at byte i * 4 of DIJOYSTATE and carries i in the type from bit 8 up: i = 1
      // gives offset 4 and type 0x103. With two actuators, axes 0 and 1 get the force-feedback
      // flag.
      obj.dwOfs = i * 4;
      obj.dwType = DIDFT_AXIS | (i << 8);
      obj.dwFlags = i < nActuators ? DIDOI_FFACTUATOR : 0;
      CopyName(obj.tszName, kAxes[i]);
      if (pfnCallback(&obj, pRef) == DIENUM_STOP) break;
    }
    return DI_OK;
  }
  // Checks run in a fixed order: buffer and format, attachment, scripted error, acquisition. A
  // queued error is therefore used up even by a device that isn't acquired.
  HRESULT GetDeviceState(DWORD cbData, void* pData) override {
    State& s = St();
    Lock lock(s.lock);
    AddCall("GetDeviceState");
    if (!pData || !m_pFormat || cbData != m_pFormat->dwDataSize) return DIERR_INVALIDPARAM;
    if (m_kind == Kind::Joystick) {
      if (!m_joy || !m_joy->bAttached) {
        m_bAcquired = false;
        return DIERR_INPUTLOST;
      }
      HRESULT hr;
      if (Pop(m_joy->stateErrors, &hr)) {
        // Lost input also drops acquisition, so the caller must call Acquire before a read can
        // succeed again; other scripted errors leave the device acquired.
        if (hr == DIERR_INPUTLOST) m_bAcquired = false;
        return hr;
      }
      if (!m_bAcquired) return DIERR_NOTACQUIRED;
      ++m_joy->nReads;
      std::memcpy(pData, &m_joy->state, sizeof(DIJOYSTATE));
      return DI_OK;
    }
    if (m_kind == Kind::Mouse) {
      HRESULT hr;
      if (s.pMouse == this && Pop(s.mouseErrors, &hr)) {
        if (hr == DIERR_INPUTLOST) m_bAcquired = false;
        return hr;
      }
      if (!m_bAcquired) return DIERR_NOTACQUIRED;
      if (s.pMouse == this) {
        std::memcpy(pData, &s.mouse, sizeof(DIMOUSESTATE2));
        // Mouse axes are relative movement, so one set of deltas is delivered once: lX = 5 reads
        // as 5 and then as 0. The buttons are kept.
        s.mouse.lX = s.mouse.lY = s.mouse.lZ = 0;
      } else {
        std::memset(pData, 0, sizeof(DIMOUSESTATE2));
      }
      return DI_OK;
    }
    if (!m_bAcquired) return DIERR_NOTACQUIRED;
    // The keyboard has no scripted state and reports no key held.
    std::memset(pData, 0, cbData);
    return DI_OK;
  }
  HRESULT SetEventNotification(HANDLE) override {
    Lock lock(St().lock);
    AddCall("SetEventNotification");
    return m_bAcquired ? DIERR_ACQUIRED : DI_OK;
  }
  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* pInstance) override {
    Lock lock(St().lock);
    AddCall("GetDeviceInfo");
    if (!pInstance || pInstance->dwSize != sizeof(DIDEVICEINSTANCEA)) return DIERR_INVALIDPARAM;
    std::memset(reinterpret_cast<uint8_t*>(pInstance) + 4, 0, sizeof(DIDEVICEINSTANCEA) - 4);
    if (m_joy) {
      pInstance->guidInstance = m_joy->instance;
      pInstance->guidProduct = m_joy->product;
      pInstance->dwDevType = 0x14;
      CopyName(pInstance->tszInstanceName, m_joy->desc.name);
      CopyName(pInstance->tszProductName, m_joy->desc.name);
    } else {
      pInstance->guidInstance = m_kind == Kind::Mouse ? GUID_SysMouse : GUID_SysKeyboard;
      pInstance->guidProduct = pInstance->guidInstance;
      CopyName(pInstance->tszInstanceName, m_kind == Kind::Mouse ? "Mouse" : "Keyboard");
      CopyName(pInstance->tszProductName, m_kind == Kind::Mouse ? "Mouse" : "Keyboard");
    }
    return DI_OK;
  }
  HRESULT CreateEffect(REFGUID rguid, const DIEFFECT* peff, IDirectInputEffect** ppEffect, IUnknown*) override {
    {
      Lock lock(St().lock);
      AddCall("CreateEffect");
    }
    if (!ppEffect) return DIERR_INVALIDPARAM;
    *ppEffect = nullptr;
    // Checked before peff, so a joystick without force feedback answers DIERR_UNSUPPORTED even for
    // a bad structure. peff itself may be null, which records a Create with default fields.
    if (!m_joy || !m_joy->desc.bForceFeedback || rguid != GUID_ConstantForce) return DIERR_UNSUPPORTED;
    if (peff && peff->dwSize != sizeof(DIEFFECT)) return DIERR_INVALIDPARAM;
    auto* pEffect = new CEffect(m_joy);
    pEffect->Record("Create", peff, peff ? peff->dwFlags : 0);
    *ppEffect = pEffect;
    return DI_OK;
  }

  // The last kKeptRecords calls, and the count of every call by its name (the first word).
  void AddCall(std::string call) {
    // Count first, since the next line moves the string away. "SetProperty 9 0" counts under
    // "SetProperty"; with no space, find gives npos and the whole string is the name. The caller
    // must hold the lock.
    ++m_counts[call.substr(0, call.find(' '))];
    m_calls.push_back(std::move(call));
    if (m_calls.size() > kKeptRecords) m_calls.pop_front();
  }
  std::deque<std::string> m_calls;
  std::map<std::string, uint64_t> m_counts;
  DWORD m_dwLevel = 0;
  bool m_bAcquired = false;

private:
  ~CDevice() override = default;
  Kind m_kind;
  std::shared_ptr<Joystick> m_joy;
  const DIDATAFORMAT* m_pFormat = nullptr;
  std::atomic<ULONG> m_nRef{1};
};

class CDirectInput final : public IDirectInput8A {
public:
  ULONG AddRef() override { return ++m_nRef; }
  ULONG Release() override {
    ULONG n = --m_nRef;
    if (n == 0) delete this;
    return n;
  }
  HRESULT CreateDevice(REFGUID rguid, IDirectInputDevice8A** ppDevice, IUnknown* pOuter) override {
    if (!ppDevice) return DIERR_INVALIDPARAM;
    *ppDevice = nullptr;
    if (pOuter) return CLASS_E_NOAGGREGATION;
    State& s = St();
    Lock lock(s.lock);
    ReadEnvLocked(s);
    HRESULT hr;
    // A scripted error comes before the GUID lookup, so it hits whichever device is requested
    // next.
    if (Pop(s.createDeviceErrors, &hr)) return hr;
    if (rguid == GUID_SysKeyboard) {
      *ppDevice = new CDevice(Kind::Keyboard, nullptr);
      return DI_OK;
    }
    if (rguid == GUID_SysMouse) {
      auto* p = new CDevice(Kind::Mouse, nullptr);
      s.pMouse = p;
      *ppDevice = p;
      return DI_OK;
    }
    for (const auto& j : s.joysticks) {
      if (j->instance == rguid && j->bAttached) {
        auto* p = new CDevice(Kind::Joystick, j);
        j->pDevice = p;
        *ppDevice = p;
        return DI_OK;
      }
    }
    return DIERR_DEVICENOTREG;
  }
  HRESULT EnumDevices(DWORD dwDevType, LPDIENUMDEVICESCALLBACKA pfnCallback, void* pRef, DWORD) override {
    if (!pfnCallback) return DIERR_INVALIDPARAM;
    // Holding copies lets a callback attach or detach joysticks without disturbing the loop below.
    std::vector<DIDEVICEINSTANCEA> list;
    {
      State& s = St();
      Lock lock(s.lock);
      ReadEnvLocked(s);
      // Counted before the class filter, so a request for another device class counts although it
      // calls nothing back.
      ++s.nEnum;
      if (dwDevType != DI8DEVCLASS_GAMECTRL && dwDevType != DI8DEVCLASS_ALL) return DI_OK;
      for (const auto& j : s.joysticks) {
        if (!j->bAttached) continue;
        DIDEVICEINSTANCEA inst{};
        inst.dwSize = sizeof(inst);
        inst.guidInstance = j->instance;
        inst.guidProduct = j->product;
        inst.dwDevType = 0x14;
        CopyName(inst.tszInstanceName, j->desc.name);
        CopyName(inst.tszProductName, j->desc.name);
        list.push_back(inst);
      }
    }
    // The callback runs without the lock: it creates devices.
    for (const DIDEVICEINSTANCEA& inst : list)
      if (pfnCallback(&inst, pRef) == DIENUM_STOP) break;
    return DI_OK;
  }

private:
  ~CDirectInput() override = default;
  std::atomic<ULONG> m_nRef{1};
};

// Returns null for a negative or too large index; a detached joystick is still found. The caller
// holds the lock.
std::shared_ptr<Joystick> FindJoy(State& s, int n) {
  return n >= 0 && static_cast<size_t>(n) < s.joysticks.size() ? s.joysticks[n] : nullptr;
}

}  // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD dwVersion, REFIID riid, void** ppOut, IUnknown* pOuter) {
  if (!ppOut) return DIERR_INVALIDPARAM;
  *ppOut = nullptr;
  State& s = St();
  {
    Lock lock(s.lock);
    ReadEnvLocked(s);
    ++s.nCreateInterface;
    HRESULT hr;
    // A queued error wins over a wrong version or interface id, and the failed call has already
    // been counted.
    if (Pop(s.createInterfaceErrors, &hr)) return hr;
  }
  if (pOuter) return CLASS_E_NOAGGREGATION;
  if (dwVersion != DIRECTINPUT_VERSION || riid != IID_IDirectInput8A) return DIERR_INVALIDPARAM;
  *ppOut = static_cast<IDirectInput8A*>(new CDirectInput());
  return DI_OK;
}

namespace dinputsim {
// Makes a device without a Joystick or a State entry. Null or an unknown name gives a mouse, which
// isn't s.pMouse and so reads zeros.
IDirectInputDevice8A* CreateDevice(const char* pszKind) {
  std::string k = pszKind ? pszKind : "";
  return new CDevice(k == "Keyboard" ? Kind::Keyboard : k == "Joystick" ? Kind::Joystick : Kind::Mouse, nullptr);
}
std::vector<std::string> Calls(IDirectInputDevice8A* pDevice) {
  if (!pDevice) return {};
  Lock lock(St().lock);
  // The cast is valid only for devices made in this file; passing another implementation of the
  // interface is undefined behaviour.
  const auto& calls = static_cast<CDevice*>(pDevice)->m_calls;
  return std::vector<std::string>(calls.begin(), calls.end());
}
uint64_t CallCount(IDirectInputDevice8A* pDevice, const char* pszName) {
  if (!pDevice || !pszName) return 0;
  Lock lock(St().lock);
  const auto& counts = static_cast<CDevice*>(pDevice)->m_counts;
  auto it = counts.find(pszName);
  return it == counts.end() ? 0 : it->second;
}
DWORD CooperativeLevel(IDirectInputDevice8A* pDevice) {
  if (!pDevice) return 0;
  Lock lock(St().lock);
  return static_cast<CDevice*>(pDevice)->m_dwLevel;
}
// Detaching a joystick doesn't clear the flag at once; it stays true until GetDeviceState notices
// the loss or Unacquire runs.
bool IsAcquired(IDirectInputDevice8A* pDevice) {
  if (!pDevice) return false;
  Lock lock(St().lock);
  return static_cast<CDevice*>(pDevice)->m_bAcquired;
}
// Joysticks already read from the environment stay, but if it hasn't been read yet it no longer
// will be. The returned index holds until Reset.
int AttachJoystick(const JoystickDesc& desc) {
  State& s = St();
  Lock lock(s.lock);
  s.bEnvRead = true;
  s.joysticks.push_back(MakeJoystick(desc, s.joysticks.size()));
  return static_cast<int>(s.joysticks.size()) - 1;
}
void DetachJoystick(int n) {
  State& s = St();
  Lock lock(s.lock);
  if (auto j = FindJoy(s, n)) j->bAttached = false;
}
void SetJoystickState(int n, const DIJOYSTATE& state) {
  State& s = St();
  Lock lock(s.lock);
  if (auto j = FindJoy(s, n)) j->state = state;
}
GUID JoystickInstance(int n) {
  State& s = St();
  Lock lock(s.lock);
  auto j = FindJoy(s, n);
  return j ? j->instance : GUID{};
}
// The pointer is borrowed, with no AddRef. It is null before a device is created and after the
// last created one is finally released.
IDirectInputDevice8A* JoystickDevice(int n) {
  State& s = St();
  Lock lock(s.lock);
  auto j = FindJoy(s, n);
  return j ? j->pDevice : nullptr;
}
std::vector<EffectRecord> Effects(int n) {
  State& s = St();
  Lock lock(s.lock);
  auto j = FindJoy(s, n);
  return j ? std::vector<EffectRecord>(j->effects.begin(), j->effects.end()) : std::vector<EffectRecord>{};
}
// Success codes such as DI_DOWNLOADSKIPPED may be queued as well; SetParameters returns the value
// as it is.
void QueueSetParametersResult(int n, HRESULT hr) {
  State& s = St();
  Lock lock(s.lock);
  if (auto j = FindJoy(s, n)) j->paramResults.push_back(hr);
}
void QueueJoystickStateError(int n, HRESULT hr) {
  State& s = St();
  Lock lock(s.lock);
  if (auto j = FindJoy(s, n)) j->stateErrors.push_back(hr);
}
void SetMouseState(const DIMOUSESTATE2& state) {
  State& s = St();
  Lock lock(s.lock);
  s.mouse = state;
}
void QueueMouseStateError(HRESULT hr) {
  State& s = St();
  Lock lock(s.lock);
  s.mouseErrors.push_back(hr);
}
IDirectInputDevice8A* MouseDevice() {
  State& s = St();
  Lock lock(s.lock);
  return s.pMouse;
}
void QueueCreateInterfaceError(HRESULT hr) {
  State& s = St();
  Lock lock(s.lock);
  s.createInterfaceErrors.push_back(hr);
}
void QueueCreateDeviceError(HRESULT hr) {
  State& s = St();
  Lock lock(s.lock);
  s.createDeviceErrors.push_back(hr);
}
int CreateInterfaceCalls() {
  State& s = St();
  Lock lock(s.lock);
  return s.nCreateInterface;
}
int EnumDevicesCalls() {
  State& s = St();
  Lock lock(s.lock);
  return s.nEnum;
}
void Reset() {
  State& s = St();
  Lock lock(s.lock);
  // Keeps joysticks from the environment from appearing after a reset.
  s.bEnvRead = true;
  for (auto& j : s.joysticks) j->bAttached = false;  // devices still held read as lost
  s.joysticks.clear();
  s.mouse = DIMOUSESTATE2{};
  s.mouseErrors.clear();
  // A mouse device still held is no longer the scripted one: once acquired it reads zeros and
  // ignores queued errors.
  s.pMouse = nullptr;
  s.createInterfaceErrors.clear();
  s.createDeviceErrors.clear();
  s.nCreateInterface = 0;
  s.nEnum = 0;
}
}  // namespace dinputsim
