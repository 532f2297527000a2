/*
 * Keeps one list of listeners and calls them in turn when the device is lost or reset. The list
 * has no lock, so callers must not use it from several threads at once.
 */
#include "engine/draw/DeviceLostAware.h"

#include <algorithm>
#include <vector>

namespace QX::System {
namespace {
std::vector<DeviceLostAware*>& Listeners() {
  // Built on first use, so that listeners with static storage can register from their constructors
  // in any order.
  static std::vector<DeviceLostAware*> s_listeners;
  return s_listeners;
}
}  // namespace

DeviceLostAware::DeviceLostAware() { RegisterDeviceLostAware(this); }
DeviceLostAware::~DeviceLostAware() { UnregisterDeviceLostAware(this); }

void RegisterDeviceLostAware(DeviceLostAware* p) {
  auto& v = Listeners();
  if (p && std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
void UnregisterDeviceLostAware(DeviceLostAware* p) {
  auto& v = Listeners();
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
void TellDeviceLostAwareLost() {
  // Indexing with the size read anew each time lets a listener register another during the call,
  // even if the vector moves its storage.
  for (size_t i = 0; i < Listeners().size(); ++i) Listeners()[i]->OnDeviceLost();
}
void TellDeviceLostAwareReset() {
  for (size_t i = 0; i < Listeners().size(); ++i) Listeners()[i]->OnDeviceReset();
}

}  // namespace QX::System
