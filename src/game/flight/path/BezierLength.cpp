/*
 * Weights four control points with the cubic Bernstein terms and estimates the curve's length by
 * adding straight chords over equal steps of u.
 */
#include "game/flight/path/BezierLength.h"

namespace ORV {

using zylib::Vector4;

Vector4 BezierPoint(const Vector4* p, float u) {
  const float a = (1 - u) * (1 - u) * (1 - u), b = 3 * u * (1 - u) * (1 - u), c = 3 * u * u * (1 - u), d = u * u * u;
  return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y,
          a * p[0].z + b * p[1].z + c * p[2].z + d * p[3].z, 0.0f};
}

float BezierArcLength(const Vector4& p0, const Vector4& p1, const Vector4& p2, const Vector4& p3, int32_t n) {
  if (n <= 0) return 0.0f;
  const Vector4 p[4] = {p0, p1, p2, p3};
  float sum = 0.0f;
  Vector4 prev = BezierPoint(p, 0.0f);
  for (int32_t k = 0; k < n; ++k) {
    // Using k + 1 over n makes the last step reach u = 1, where only d is non-zero, so the walk
    // ends on p[3].
    const Vector4 next = BezierPoint(p, static_cast<float>(k + 1) / static_cast<float>(n));
    const Vector4 d = {next.x - prev.x, next.y - prev.y, next.z - prev.z, 0.0f};
    sum += d.Length3();
    prev = next;
  }
  return sum;
}

}  // namespace ORV
