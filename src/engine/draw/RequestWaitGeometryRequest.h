// The render request that ends every frame's list: on the render thread it waits until the
// geometry worker has executed the frame's work (its completed mark reaches the frame number).
// Built and appended only by the geometry worker's frame sync.
#pragma once
#include <cstdint>

#include "engine/draw/GeometryRequestManager.h"
#include "engine/draw/Request.h"

namespace QX::Draw::Geometry {

class RequestWaitGeometryRequest final : public RequestBase {
public:
  RequestWaitGeometryRequest(uint32_t nMarkLow, uint32_t nMarkHigh) : m_nMarkLow(nMarkLow), m_nMarkHigh(nMarkHigh) {}
  int32_t Execute() override {
    RequestManager::Get().WaitForMark(m_nMarkLow, m_nMarkHigh);
    return 0;
  }
  uint32_t m_nMarkLow;
  uint32_t m_nMarkHigh;
};

}  // namespace QX::Draw::Geometry
