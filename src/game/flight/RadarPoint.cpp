#include "game/flight/RadarPoint.h"

#include <cmath>

namespace ORV {

void FloorPoint(zylib::Vector2* pPoint) {
  pPoint->x = std::floor(pPoint->x);
  pPoint->y = std::floor(pPoint->y);
}

void RotateBySinCos(zylib::Vector2* pPoint, float fSin, float fCos, bool bFloor) {
  const float x = pPoint->x * fCos - pPoint->y * fSin;
  const float y = pPoint->x * fSin + pPoint->y * fCos;
  pPoint->x = x;
  pPoint->y = y;
  if (bFloor) FloorPoint(pPoint);
}

bool ClampToSquareEdge(zylib::Vector2* pPoint, float* pfAngle, float fHalfWidth, float fHalfHeight) {
  const float dx = pPoint->x - fHalfWidth;
  const float dy = pPoint->y - fHalfHeight;
  if (pfAngle) *pfAngle = std::atan2(dx, 0.0f - dy);
  const float ax = std::fabs(dx), ay = std::fabs(dy);
  if (ax <= fHalfWidth && ay <= fHalfHeight) return false;
  const float tx = ax > fHalfWidth ? fHalfWidth / ax : 1.0f;
  const float ty = ay > fHalfHeight ? fHalfHeight / ay : 1.0f;
  const float t = tx < ty ? tx : ty;
  pPoint->x = fHalfWidth + dx * t;
  pPoint->y = fHalfHeight + dy * t;
  return true;
}

}  // namespace ORV
