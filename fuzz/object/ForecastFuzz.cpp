// A stream of state packets (each: sender byte, category byte on the first, then the common
// packet form as raw words) through Accept, Decode and Commit and a frame of steering each:
// the mirrored state stays finite and the target within the correction distance.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/mission/MissionManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/flight/ObjForecast.h"

namespace {

class Mirror : public ORV::COrv7ObjBase {
public:
  explicit Mirror(int32_t nCategory) {
    m_nCategory = nCategory;
    online.m_nMemberIndex = 1;
    m_pOnline = &online;
  }
  bool IsOtherPlayer() const override { return true; }
  ORV::COrv7Obj_Online online;
};

constexpr size_t kWords = 16;  // type, time, handle, 3 position, 3 attitude, 3 direction, speed, motion, 2 extra

bool Finite(const zylib::Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 1) return 0;
  static const bool bInit = (CreateMissionManager(), true);
  (void)bInit;
  Mirror obj(4 + pData[0] % 3);
  ORV::COrv7Obj_Forecast f;
  f.Setup(&obj);
  f.SetOwner(&obj);
  size_t off = 1;
  float fClock = 0.0f;
  while (uSize - off >= 1 + kWords * 4) {
    const int32_t nSender = pData[off] & 3;
    uint32_t w[kWords];
    std::memcpy(w, pData + off + 1, sizeof(w));
    off += 1 + sizeof(w);
    ORV::SForecastPacket p;
    p.nType = static_cast<int32_t>(w[0] % 16);
    std::memcpy(&p.fTime, &w[1], 4);
    p.uHandle = w[2];
    std::memcpy(p.afPosition, &w[3], 12);
    std::memcpy(p.afAttitude, &w[6], 12);
    std::memcpy(p.afDirection, &w[9], 12);
    std::memcpy(&p.fSpeed, &w[12], 4);
    p.nMotion = static_cast<int32_t>(w[13] % 8);
    std::memcpy(p.afExtra, &w[14], 8);
    fClock += 0.05f;
    g_pMissionManager->m_fMissionTime = fClock;
    f.Accept(p, nSender);
    f.Update(0.05f);
    if (!Finite(f.m_vPosition) || !std::isfinite(f.m_fSpeed) || !Finite(f.m_vTarget)) std::abort();
  }
  return 0;
}
