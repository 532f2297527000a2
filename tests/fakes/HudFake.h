// A recording HUD: installed as the instance, it keeps every requested message id in order.
#pragma once
#include <cstdint>
#include <vector>

#include "game/hud/Hud.h"

namespace fakes {

class RecordingHud : public ::COrv7Hud {
public:
  RecordingHud() { SetInstance(this); }
  ~RecordingHud() override { SetInstance(nullptr); }
  RecordingHud(const RecordingHud&) = delete;
  RecordingHud& operator=(const RecordingHud&) = delete;

  void RequestMessage(int32_t nId, float fTime) override {
    ids.push_back(nId);
    times.push_back(fTime);
  }
  bool Has(int32_t nId) const {
    for (int32_t n : ids)
      if (n == nId) return true;
    return false;
  }

  std::vector<int32_t> ids;
  std::vector<float> times;
};

}  // namespace fakes
