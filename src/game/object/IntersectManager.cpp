/*
 * Keeps request records clearable while each segment test is answered with null, so a caller has
 * to handle a null request.
 */
#include "game/object/IntersectManager.h"

namespace ORV {

// Leaves the segment ends, radius and request flags as they were; only the outcome of the previous
// test is wiped.
uint32_t COrv7IntersectRequest::Reset() {
  m_vHitPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  m_vHitNormal = {0.0f, 0.0f, 0.0f, 0.0f};
  m_hitObject = COrv7ObjHandle();
  m_fFraction = 1.0f;
  m_nHitKind = 0;
  m_uHitCategory = 0;
  m_uMaterial = 0;
  m_nQueryId = 0xFFFF;
  m_nHitId = 0xFFFF;
  return 0xFFFF;
}

COrv7IntersectManager& COrv7IntersectManager::GetInstance() {
  static COrv7IntersectManager s_manager;
  return s_manager;
}

// No pool: refused.
COrv7IntersectRequest* COrv7IntersectManager::RequestSegment(const zylib::Vector4&, const zylib::Vector4&, float,
                                                             uint32_t, int32_t, bool) {
  return nullptr;
}

void COrv7IntersectManager::FetchResult(COrv7IntersectRequest*) {}

}  // namespace ORV
