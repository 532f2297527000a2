// A recording receiver of the HUD requests the objects, weapons and flight models make through the
// object core (game/object/core/HudRequests.h), for programs without the HUD library: installed
// while it lives, it keeps every requested message id in order and the display flag word.
#pragma once
#include <cstdint>
#include <vector>

#include "game/object/core/HudRequests.h"

namespace fakes {

class RecordingHudRequests {
public:
  RecordingHudRequests() {
    Current() = this;
    SetHudRequests(&kCalls);
  }
  ~RecordingHudRequests() {
    SetHudRequests(nullptr);
    Current() = nullptr;
  }
  RecordingHudRequests(const RecordingHudRequests&) = delete;
  RecordingHudRequests& operator=(const RecordingHudRequests&) = delete;

  bool Has(int32_t nId) const {
    for (int32_t n : ids)
      if (n == nId) return true;
    return false;
  }

  std::vector<int32_t> ids;
  uint32_t flags = 0;

private:
  static RecordingHudRequests*& Current() {
    static RecordingHudRequests* s_p = nullptr;
    return s_p;
  }
  static inline const SOrv7HudRequests kCalls = {
      [](uint32_t uBits) { Current()->flags |= uBits; },
      [](uint32_t uBits) { Current()->flags &= ~uBits; },
      []() -> uint32_t { return Current()->flags; },
      [](int32_t nId) { Current()->ids.push_back(nId); },
      [](int32_t) {},
      [](uint32_t, uint32_t, uint32_t) {},
      [](const ORV::COrv7ObjBase*, const zylib::Vector4&, int32_t) {},
  };
};

}  // namespace fakes
