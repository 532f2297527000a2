// The point and chord length of a cubic Bezier curve, shared by the flight paths, the helicopters'
// approach curves and the automatic moves.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

// B(u) of the four control points (w 0).
zylib::Vector4 BezierPoint(const zylib::Vector4* p, float u);

// The sum of the n chord lengths between B(k / n) and B((k + 1) / n); 0 when n <= 0.
float BezierArcLength(const zylib::Vector4& p0, const zylib::Vector4& p1, const zylib::Vector4& p2,
                      const zylib::Vector4& p3, int32_t n);

}  // namespace ORV
