// Point helpers of the radar drawing: flooring, rotation by a sine and cosine, and clamping onto
// the border of a square centred at its half-sizes.
#pragma once

#include "core/math/Vector.h"

namespace ORV {

void FloorPoint(zylib::Vector2* pPoint);
void RotateBySinCos(zylib::Vector2* pPoint, float fSin, float fCos, bool bFloor);
// A point outside the square moves onto its border along the line from the centre; the angle is
// that of the direction from the centre (0 up, growing clockwise). Returns true when it moved;
// the angle is written either way.
bool ClampToSquareEdge(zylib::Vector2* pPoint, float* pfAngle, float fHalfWidth, float fHalfHeight);

}  // namespace ORV
