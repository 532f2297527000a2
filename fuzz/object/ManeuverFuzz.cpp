// Bytes as a manoeuvre table and as an override block: every frame of every accepted block is
// read and sampled, the samples stay finite for finite frames, and the bytes are never written.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/flight/ManeuverDataBase.h"

namespace {

volatile float g_sink = 0.0f;

void Walk(const ORV::SManeuverBlock& b) {
  float fSum = static_cast<float>(b.nKey ^ b.nWorldSpace) + b.fFrameTime;
  // Positions within 1e6 and unit-box quaternions must sample to finite values.
  bool bSane = true;
  for (int32_t i = 0; i < b.nFrames; ++i) {
    zylib::Vector4 p, q;
    b.GetFrame(i, &p, &q);
    for (float v : {p.x, p.y, p.z}) bSane = bSane && std::fabs(v) <= 1e6f;
    for (float v : {q.x, q.y, q.z, q.w}) bSane = bSane && std::fabs(v) <= 1.0f;
    fSum += p.x + p.y + p.z + q.x + q.y + q.z + q.w;
  }
  for (float t : {0.0f, 0.5f * b.GetDuration(), b.GetDuration(), 1e30f}) {
    zylib::Vector4 p;
    zylib::Matrix34 r;
    ORV::SampleManeuver(b, t, &p, &r);
    const float fOut = p.x + p.y + p.z + r.row[0].x + r.row[0].y + r.row[0].z + r.row[1].x + r.row[1].y + r.row[1].z +
                       r.row[2].x + r.row[2].y + r.row[2].z;
    if (bSane && !std::isfinite(fOut)) std::abort();
    fSum += p.x + r.row[0].x;
  }
  g_sink = fSum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::vector<uint8_t> bytes(pData, pData + nSize);
  std::vector<uint8_t> work = bytes;
  ORV::COrv7MayaManeuverDataBase db;
  if (db.AttachTable(work.data(), work.size()))
    for (int32_t i = 0; i < db.GetCount(); ++i) Walk(*db.GetBlock(i));
  if (db.AttachOverride(work.data(), work.size())) Walk(*db.GetManeuver(5));
  if (work != bytes) std::abort();
  return 0;
}
