// The intersection manager as its callers queue segment tests: a request record per test and the
// fetch of its result. Least form: no request pool is allocated yet, so every request is refused.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/object/ObjHandle.h"

namespace ORV {

struct COrv7IntersectRequest {
  // Hit data cleared, no hit object, fraction 1; answers 0xFFFF.
  uint32_t Reset();

  zylib::Vector4 m_vHitPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vHitNormal = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vStart = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vEnd = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fRadius = 1.0f;
  float m_fSecond = 0.0f;
  uint8_t m_uRequestFlags = 0;
  COrv7ObjHandle m_hitObject;
  float m_fFraction = 1.0f;
  int32_t m_nHitKind = 0;
  uint32_t m_uHitCategory = 0;  // 0: nothing was hit
  uint8_t m_uMaterial = 0;
  int32_t m_nQueryId = 0xFFFF;
  int32_t m_nHitId = 0xFFFF;
};

class COrv7IntersectManager {
public:
  static COrv7IntersectManager& GetInstance();

  // A queued segment test, or null when refused.
  COrv7IntersectRequest* RequestSegment(const zylib::Vector4& start, const zylib::Vector4& end, float fRadius,
                                        uint32_t uFlags, int32_t nOwnerKey, bool bDebugDraw);
  // Copies the test's first hit into the request; without a hit it keeps its cleared result.
  void FetchResult(COrv7IntersectRequest* pRequest);
};

}  // namespace ORV
