/*
 * Forwards each call either to the driver context of the process-wide input system or to the
 * matching QxInput function, so both front ends act on the same devices. The layer holds no device
 * state of its own, only a reference to the input system.
 */
#include "engine/input/InputLayer.h"

#include "engine/input/DriverContext.h"
#include "engine/input/QxInput.h"

namespace QX {
namespace Input {

InputLayer& InputLayer::Get() {
  // Built on the first call, which also binds the layer to its input system for good.
  static InputLayer s_layer(GetInputSystem());
  return s_layer;
}

void InputLayer::GetDeviceInfo(DIDEVICEINSTANCEA* pDst, int32_t nJoystick) {
  if (DriverJoystick* p = m_system.m_context.GetJoystick(nJoystick)) p->GetDeviceInfo(pDst);
}
int32_t InputLayer::CaptureKeyboard(uint8_t bWithMouse) { return QxInputGetPressedKey(bWithMouse); }
int32_t InputLayer::CaptureJoystick(int32_t nJoystick) { return QxInputGetJoystickPressed(nJoystick); }
int32_t InputLayer::SetCooperativeLevel(HWND__* hWnd, int32_t nLevel) { return QxInputSetMouseLevel(hWnd, nLevel); }
void InputLayer::RequestEnumerate() { m_system.RequestRescan(); }
bool InputLayer::IsEnumeratePending() const { return m_system.m_bRescanRequested != 0; }
int32_t InputLayer::GetFreeJoystickSlot() const { return m_system.m_context.GetJoystickCount(); }
int32_t InputLayer::GetPadCount() const { return m_system.m_context.GetConnectedPadCount(); }
void InputLayer::ResetPadStatus() { m_system.m_context.ResetPads(); }

}  // namespace Input
}  // namespace QX
