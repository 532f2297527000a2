// The demo aircraft's cockpit pass: one version-1 pass record of kind 1 without lens blocks,
// keys at 30 a second, the pilot's eye 1 m above and 2 m ahead of the aircraft's origin, 60
// degrees. The cockpit view samples it by time: the free-look rows (level from 1/6 s, up from
// 3.5 s, down from 6.8333 s, each 3 s from 60 degrees left to 60 degrees right, the rows up
// and down 45 degrees off the level), and the look-axis rows and the base pose from 10 s on,
// which look along the nose.
#include "CockpitPass.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kSixth = 1.0f / 6.0f;
constexpr float kLastTime = 15.5f;

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  const size_t at = b.size();
  b.resize(at + 4);
  std::memcpy(b.data() + at, &v, 4);
}
void PutF(std::vector<uint8_t>& b, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(b, v);
}

// Yaw and pitch (radians) of the look at time t.
void LookAt(float t, float* pYaw, float* pPitch) {
  *pYaw = 0.0f;
  *pPitch = 0.0f;
  const struct {
    float fStart, fPitch;
  } rows[3] = {{kSixth, 0.0f}, {3.5f, 45.0f}, {6.8333335f, -45.0f}};
  for (const auto& r : rows) {
    if (t < r.fStart - 1e-4f || t > r.fStart + 3.0f + 1e-4f) continue;
    const float h = t - r.fStart;  // 0 to 3: left to right
    *pYaw = (h - 1.5f) / 1.5f * 60.0f * kPi / 180.0f;
    *pPitch = r.fPitch * kPi / 180.0f;
    return;
  }
}

}  // namespace

int WriteCockpitPass(const char* pszOut) {
  const uint32_t nKeys = static_cast<uint32_t>(std::ceil(kLastTime * 30.0f)) + 1;
  std::vector<uint8_t> b;
  Put32(b, 0x0DE0C020u);
  Put32(b, nKeys);
  PutF(b, 1.0f / 30.0f);
  Put32(b, 0x01000000u);
  Put32(b, 1);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  for (uint32_t i = 0; i < nKeys; ++i) {
    float fYaw, fPitch;
    LookAt(static_cast<float>(i) / 30.0f, &fYaw, &fPitch);
    // Half a turn about y (the camera's -z along the nose), then the yaw about y and the pitch
    // about x: q = qYaw(pi + yaw) * qPitch(pitch), stored with w omitted and not negative.
    const float cy = std::cos(0.5f * (kPi + fYaw)), sy = std::sin(0.5f * (kPi + fYaw));
    const float cp = std::cos(0.5f * fPitch), sp = std::sin(0.5f * fPitch);
    float q[4] = {cy * sp, sy * cp, -sy * sp, cy * cp};
    if (q[3] < 0.0f)
      for (float& f : q) f = -f;
    PutF(b, 0.0f);
    PutF(b, 1.0f);
    PutF(b, 2.0f);
    PutF(b, q[0]);
    PutF(b, q[1]);
    PutF(b, q[2]);
    PutF(b, 60.0f);
    Put32(b, 3);
  }
  std::ofstream f(pszOut, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  if (!f) {
    std::fprintf(stderr, "missiontable: cannot write %s\n", pszOut);
    return 1;
  }
  return 0;
}
