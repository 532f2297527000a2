#include "game/flight/ObjDfmPlayer.h"

#include <algorithm>
#include <cmath>

#include "game/object/ObjBase.h"

namespace ORV {

void COrv7Obj_DfmPlayer::GetPose(zylib::Vector4* pPosition, zylib::Vector4* pAngles) const {
  *pPosition = m_pOwner ? m_pOwner->m_next.m_vPosition : zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
  *pAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  if (!m_pOwner) return;
  const zylib::Vector4* r = m_pOwner->m_next.m_mtxRotation.row;
  const auto tiny = [](float a, float b) {
    return std::fabs(a) < zylib::kTinyThreshold && std::fabs(b) < zylib::kTinyThreshold;
  };
  pAngles->x = -std::asin(std::clamp(r[2].y, -1.0f, 1.0f));
  pAngles->y = tiny(r[2].x, r[2].z) ? 0.0f : std::atan2(r[2].x, r[2].z);
  pAngles->z = tiny(r[0].y, r[1].y) ? 0.0f : std::atan2(r[0].y, r[1].y);
}

}  // namespace ORV
