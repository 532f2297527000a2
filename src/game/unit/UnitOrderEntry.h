// What the members of a unit read of its current move (kind 2) or engage (kind 3) step: the
// step's point, speed and options. The column spacing and the sector-fire angles have no known
// place in the step records yet and read 0.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/math/Vector.h"
#include "game/unit/UnitOrder.h"

namespace ORV {

struct SOrv7UnitOrderEntry {
  static constexpr uint32_t kColumn = 0x8;   // members keep a column at the spacing
  static constexpr uint32_t kDirect = 0x1;   // walk straight, not over the route network
  static constexpr uint32_t kTurnInPlace = 0x20;

  int32_t nKind = -1;
  zylib::Vector4 vPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  float fSpeedKmh = 0.0f;
  uint32_t uOptions = 0;
  float fSpacing = 0.0f;
  // Yaw centre, pitch centre, yaw spread, pitch spread (radians).
  float afSector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The current step of the order set when it is a move or engage step whose data holds the fields
// read and whose numbers are finite; false otherwise (nothing written).
inline bool ReadCurrentOrderEntry(const COrv7Unit_OrderBase& order, SOrv7UnitOrderEntry* pOut) {
  const auto f32 = [](const uint8_t* p, size_t at) {
    float v;
    std::memcpy(&v, p + at, sizeof(v));
    return v;
  };
  const auto u32 = [](const uint8_t* p, size_t at) {
    uint32_t v;
    std::memcpy(&v, p + at, sizeof(v));
    return v;
  };
  const int32_t nKind = order.GetCurrentKind();
  SOrv7UnitOrderEntry e;
  e.nKind = nKind;
  if (nKind == COrv7Unit_OrderBase::kMove) {
    const uint8_t* p = order.GetCurrentData(nKind, 604);
    if (!p) return false;
    e.vPoint = {f32(p, 520), f32(p, 524), f32(p, 528), 1.0f};
    e.fSpeedKmh = f32(p, 548);
    e.uOptions = u32(p, 600);
    if (!std::isfinite(e.vPoint.x) || !std::isfinite(e.vPoint.y) || !std::isfinite(e.vPoint.z) ||
        !std::isfinite(e.fSpeedKmh))
      return false;
  } else if (nKind == COrv7Unit_OrderBase::kEngage) {
    const uint8_t* p = order.GetCurrentData(nKind, 296);
    if (!p) return false;
    e.uOptions = u32(p, 292);
  } else {
    return false;
  }
  *pOut = e;
  return true;
}

}  // namespace ORV
