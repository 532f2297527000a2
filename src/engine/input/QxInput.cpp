/*
 * Exposes the input system as free functions that look it up on every call. State reads and most
 * device settings run under the input lock through one helper, while the count and info queries,
 * key and button capture and the mouse level go straight to the context. Initialization and
 * finalization rebuild the driver context in place, so a pointer into it taken before either call
 * must not be used afterwards.
 */
#include "engine/input/QxInput.h"

#include <new>

#include "engine/input/DriverContext.h"

using QX::Input::DriverContext;
using QX::Input::GetInputSystem;
using QX::Input::InputSystem;

namespace {

// Runs f under the input lock.
template <typename F>
auto Locked(F f) {
  // f must return a value, since r is declared from it; that is why the joystick force lambda ends
  // in return 0. It must not throw either, or Leave would be skipped.
  InputSystem& sys = GetInputSystem();
  sys.m_lock.Enter();
  auto r = f(sys.m_context);
  sys.m_lock.Leave();
  return r;
}

// Fresh drivers and counts; the DirectInput interface made earlier is kept (it is never
// released while the process runs).
void RebuildContext(InputSystem& sys) {
  // Saved before the destructor runs and written back after construction, which would otherwise
  // lose it. The new context takes the old one's address, so references to it stay usable.
  IDirectInput8A* pDirectInput = sys.m_context.m_pDirectInput;
  sys.m_context.~DriverContext();
  new (&sys.m_context) DriverContext();
  sys.m_context.m_pDirectInput = pDirectInput;
}

}  // namespace

int32_t QxInputInitializeKinds(int32_t nMask) {
  InputSystem& sys = GetInputSystem();
  RebuildContext(sys);
  // No other thread may hold or wait for the lock during this call. Only a result of exactly 1
  // from Initialize counts as success.
  sys.m_lock.Delete();
  sys.m_lock.nTryCount = 0;
  return sys.Initialize(nMask) == 1 ? 0 : -2;
}

void QxInputInitialize() { QxInputInitializeKinds(QX::Input::kAllKinds); }

void QxInputFinalize() {
  InputSystem& sys = GetInputSystem();
  // Shutdown needs the old drivers, so it runs before the rebuild destroys them.
  sys.Shutdown();
  RebuildContext(sys);
  sys.m_lock.Delete();
}

int32_t QxInputUpdate() { return GetInputSystem().Poll(QX::Input::kAllKinds); }
int32_t QxInputPoll(int32_t nMask) { return GetInputSystem().Poll(nMask); }
void QxInputRequestRescan() { GetInputSystem().RequestRescan(); }

int32_t QxInputGetState(int32_t nSlot, void* pDst) {
  return Locked([&](DriverContext& c) {
    c.GetState(nSlot, pDst);
    // The result is judged from the caller's copy, so pDst must be a real buffer. Each nonzero
    // status gives 0, also -3 for a pad that is connected but busy.
    return static_cast<const QX::Input::InputStateHeader*>(pDst)->nStatus == 0 ? 1 : 0;
  });
}

int32_t QxInputGetBufferedState(int32_t nSlot, void* pDst) {
  return Locked([&](DriverContext& c) {
    c.GetPreviousState(nSlot, pDst);
    return static_cast<const QX::Input::InputStateHeader*>(pDst)->nStatus == 0 ? 1 : 0;
  });
}

int32_t QxInputGetSlot(int32_t nKind, int32_t nIndex) { return GetInputSystem().m_context.GetSlot(nKind, nIndex); }

int32_t QxInputSetVibration(int32_t nPad, int32_t nMotor, float fStrength) {
  return Locked([&](DriverContext& c) {
    QX::Input::DriverController* p = c.GetPad(nPad);
    return p ? p->SetVibration(nMotor, fStrength) : 0;
  });
}

void QxInputSetJoystickForce(int32_t nJoystick, int32_t nX, int32_t nY) {
  Locked([&](DriverContext& c) {
    if (QX::Input::DriverJoystick* p = c.GetJoystick(nJoystick)) p->SetForce(nX, nY);
    return 0;
  });
}

float QxInputGetPadAxis(const void* pPadRecord, int32_t nIndex) {
  const auto* p = static_cast<const QX::Input::PadState*>(pPadRecord);
  // Every record starts with the same header, so the kind can be checked before the rest is read
  // as a pad record.
  if (!p || p->nKind != QX::Input::kPad) return 0.0f;
  return QX::Input::GetPadAxisValue(*p, nIndex);
}

int32_t QxInputSetPadRepeat(uint32_t uFirstDelay, uint32_t uInterval) {
  return Locked([&](DriverContext& c) {
    if (!c.m_bPadsEnabled) return 0;
    for (int32_t i = 0; i < QX::Input::kPadCount; ++i) c.m_aPads[i].SetRepeatTimes(uFirstDelay, uInterval);
    return 1;
  });
}

int32_t QxInputSetPadRepeatMode(int32_t nMode) {
  return Locked([&](DriverContext& c) {
    if (!c.m_bPadsEnabled) return 0;
    int32_t r = 0;
    for (int32_t i = 0; i < QX::Input::kPadCount; ++i) {
      // Stops at the first pad that refuses: pads before it keep the new mode, later ones are not
      // asked, and 0 is returned.
      r = c.m_aPads[i].SetRepeatMode(nMode);
      if (!r) break;
    }
    return r;
  });
}

int32_t QxInputSetKeyboardMode(int32_t, int32_t nMode) {
  return Locked([&](DriverContext& c) {
    QX::Input::DriverKeyboard* p = c.GetKeyboard();
    return p ? p->SetReadMode(nMode) : 0;
  });
}

int32_t QxInputSetMouseDoubleClickTime(int32_t, uint32_t uMs) {
  return Locked([&](DriverContext& c) {
    QX::Input::DriverMouse* p = c.GetMouse();
    return p ? p->SetDoubleClickTime(uMs) : 0;
  });
}

int32_t QxInputSetMouseLevel(HWND__* hWnd, int32_t nLevel) {
  QX::Input::DriverMouse* p = GetInputSystem().m_context.GetMouse();
  return p ? p->SetCooperativeLevel(hWnd, nLevel) : 0;
}

int32_t QxInputGetJoystickCount() { return GetInputSystem().m_context.GetJoystickCount(); }
int32_t QxInputGetPadCount() { return GetInputSystem().m_context.GetConnectedPadCount(); }

void QxInputGetDeviceInfo(DIDEVICEINSTANCEA* pDst, int32_t nJoystick) {
  if (QX::Input::DriverJoystick* p = GetInputSystem().m_context.GetJoystick(nJoystick)) p->GetDeviceInfo(pDst);
}

int32_t QxInputGetPressedKey(uint8_t bWithMouse) {
  DriverContext& c = GetInputSystem().m_context;
  // -2 stands both for no key and for no keyboard driver, so the mouse is asked in either case
  // when the flag is set.
  int16_t nCode = -2;
  if (QX::Input::DriverKeyboard* p = c.GetKeyboard()) nCode = p->GetPressedKey();
  if (nCode == -2 && bWithMouse) {
    if (QX::Input::DriverMouse* p = c.GetMouse()) nCode = static_cast<int16_t>(p->GetPressedCode());
  }
  return nCode;
}

int32_t QxInputGetJoystickPressed(int32_t nJoystick) {
  QX::Input::DriverJoystick* p = GetInputSystem().m_context.GetJoystick(nJoystick);
  return p ? p->GetPressedCode() : -2;
}

void QxInputResetPads() { GetInputSystem().m_context.ResetPads(); }
int32_t QxInputFindConnectedPad(int32_t nPreferred) {
  return GetInputSystem().m_context.FindConnectedPad(nPreferred);
}
