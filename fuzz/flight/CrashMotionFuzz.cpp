// Bytes as the mission's crash-motion item: started on a seat, every frame read, and laid over
// a locator across the track; the result stays finite for sane frames and the bytes unwritten.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/object/ObjMissionItem.h"
#include "game/object/ObjPlayerGunner.h"

namespace {

// The lookup callback takes no context argument, so the bytes under test reach it through this
// pointer.
std::vector<uint8_t>* g_pItem = nullptr;
// Volatile, so the compiler must keep the sums and the reads behind them.
volatile float g_sink = 0.0f;

void* FindItem(uint32_t uItem, size_t* pnSize) {
  *pnSize = 0;
  if (uItem != ORV::COrv7ObjPlayerGunner::kCrashMotionItem || !g_pItem) return nullptr;
  *pnSize = g_pItem->size();
  return g_pItem->data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  // One seat serves every input; Restart and the pose set below give each run the same start.
  static ORV::COrv7ObjPlayerGunner* s_pSeat = new ORV::COrv7ObjPlayerGunner();
  const std::vector<uint8_t> bytes(pData, pData + nSize);
  // The seat works on this copy while bytes stays untouched, so the comparison at the end shows
  // any write.
  std::vector<uint8_t> work = bytes;
  g_pItem = &work;
  ORV::MissionItemLookup() = &FindItem;
  ORV::COrv7ObjPlayerGunner& seat = *s_pSeat;
  seat.Restart();
  seat.m_current.m_mtxRotation.SetIdentity();
  seat.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  seat.StartCrashMotion({0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 1.0f);
  float fSum = 0.0f;
  if (seat.m_bCrashActive) {
    const ORV::SManeuverBlock& b = *seat.m_pCrashMotion;
    bool bSane = true;
    for (int32_t i = 0; i < b.nFrames; ++i) {
      zylib::Vector4 p, q;
      b.GetFrame(i, &p, &q);
      // A NaN fails this comparison too, so it clears bSane just as a coordinate beyond 1e6 does.
      for (float v : {p.x, p.y, p.z}) bSane = bSane && std::fabs(v) <= 1e6f;
      fSum += p.x + p.y + p.z + q.x + q.y + q.z + q.w;
    }
    bSane = bSane && std::isfinite(b.fFrameTime);
    // Start, middle, end and a time far past the end.
    for (float t : {0.0f, 0.5f * b.GetDuration(), b.GetDuration(), 1e30f}) {
      // Set again on each pass, so every time is applied to an active motion whatever the last
      // call left.
      seat.m_bCrashActive = 1;
      seat.m_fCrashTime = t;
      zylib::CZyLocator loc;
      loc.m_mtxRotation.SetIdentity();
      loc.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
      seat.ApplyCrashMotion(&loc);
      const float fOut = loc.m_vPosition.x + loc.m_vPosition.y + loc.m_vPosition.z + loc.m_mtxRotation.row[0].x +
                         loc.m_mtxRotation.row[1].y + loc.m_mtxRotation.row[2].z;
      // One NaN or infinity in any term makes the whole sum non-finite, so a single test covers
      // the position and the rotation's diagonal.
      if (bSane && !std::isfinite(fOut)) std::abort();
      fSum += fOut;
    }
  }
  g_sink = fSum;
  // work dies on return, so the global must not keep its address.
  g_pItem = nullptr;
  if (work != bytes) std::abort();
  return 0;
}
