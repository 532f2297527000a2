// Bytes as the mission's crash-motion item: read as one block, every frame read, and the block
// laid over a locator across its track at strengths 1 and 0.5; the result stays finite for sane
// frames and the bytes are never written.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/math/Locator.h"
#include "game/flight/ManeuverDataBase.h"

namespace {

volatile float g_sink = 0.0f;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::vector<uint8_t> bytes(pData, pData + nSize);
  std::vector<uint8_t> work = bytes;
  ORV::SManeuverBlock b;
  if (ORV::ReadManeuverBlock(work.data(), work.size(), &b)) {
    float fSum = static_cast<float>(b.nKey ^ b.nWorldSpace) + b.fFrameTime;
    bool bSane = std::isfinite(b.fFrameTime);
    for (int32_t i = 0; i < b.nFrames; ++i) {
      zylib::Vector4 p, q;
      b.GetFrame(i, &p, &q);
      for (float v : {p.x, p.y, p.z}) bSane = bSane && std::fabs(v) <= 1e6f;
      for (float v : {q.x, q.y, q.z, q.w}) bSane = bSane && std::fabs(v) <= 1.0f;
      fSum += p.x + p.y + p.z + q.x + q.y + q.z + q.w;
    }
    for (float s : {1.0f, 0.5f}) {
      for (float t : {0.0f, 0.5f * b.GetDuration(), b.GetDuration(), 1e30f}) {
        zylib::CZyLocator loc;
        loc.m_mtxRotation.SetIdentity();
        loc.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
        ORV::BlendManeuver(b, 0.4f * t, s, &loc);
        const float fOut = loc.m_vPosition.x + loc.m_vPosition.y + loc.m_vPosition.z + loc.m_mtxRotation.row[0].x +
                           loc.m_mtxRotation.row[1].y + loc.m_mtxRotation.row[2].z;
        if (bSane && !std::isfinite(fOut)) std::abort();
        fSum += fOut;
      }
    }
    g_sink = fSum;
  }
  if (ORV::ReadManeuverBlock(nullptr, nSize, &b)) std::abort();
  if (work != bytes) std::abort();
  return 0;
}
