// A pose atlas for the look views: a pass keyed at 30 a second whose key at time t holds a pose
// that varies smoothly and distinctly with t, so that every sampled time shows in the result.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPassTestData.h"

namespace atlasdata {

// Yaw and pitch of the key at time t (radians).
inline float YawAt(float t) { return 0.3f * std::sin(0.7f * t); }
inline float PitchAt(float t) { return 0.2f * std::cos(0.45f * t); }

struct Atlas {
  // nFlat >= 0 makes every key the same pose.
  explicit Atlas(int32_t nKeys = 720, bool bFlat = false) {
    passdata::Options o;
    o.fInterval = 1.0f / 30.0f;
    bytes = passdata::MakeRecord(nKeys, o);
    const size_t uKeys = 40;
    for (int32_t i = 0; i < nKeys; ++i) {
      const float t = bFlat ? 0.0f : static_cast<float>(i) / 30.0f;
      const size_t at = uKeys + 32 * static_cast<size_t>(i);
      passdata::PutF(bytes, at, 0.5f * std::sin(t));
      passdata::PutF(bytes, at + 4, 1.0f + 0.1f * t);
      passdata::PutF(bytes, at + 8, -6.0f + std::cos(0.3f * t));
      // Rotation yaw about Y then pitch about X, as a quaternion (x, y, z, w), w rebuilt.
      const float y = YawAt(t) * 0.5f, p = PitchAt(t) * 0.5f;
      const float qx = std::cos(y) * std::sin(p), qy = std::sin(y) * std::cos(p), qz = -std::sin(y) * std::sin(p);
      passdata::PutF(bytes, at + 12, qx);
      passdata::PutF(bytes, at + 16, qy);
      passdata::PutF(bytes, at + 20, qz);
      passdata::PutF(bytes, at + 24, 40.0f + 2.0f * t);
    }
    record.Bind(bytes.data(), bytes.size());
    record.Fixup();
  }
  std::vector<uint8_t> bytes;
  CameraPassRecord record;
};

}  // namespace atlasdata
