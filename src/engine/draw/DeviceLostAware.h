// Device-lost listeners: constructing registers, destroying unregisters; told in registration
// order. The device-loss step of the system module tells them around a reset.
#pragma once

namespace QX::System {

class DeviceLostAware {
public:
  DeviceLostAware();
  virtual void OnDeviceLost() = 0;
  virtual void OnDeviceReset() = 0;

protected:
  ~DeviceLostAware();
};
void RegisterDeviceLostAware(DeviceLostAware* p);
void UnregisterDeviceLostAware(DeviceLostAware* p);
// Tell every listener, in registration order.
void TellDeviceLostAwareLost();
void TellDeviceLostAwareReset();

}  // namespace QX::System
