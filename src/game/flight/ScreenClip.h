// Clipped projection of world points and clipping of screen points and segments to the screen
// rectangle [0, W] x [0, H] (the zylib screen size).
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

// Projects a world point with the render camera set's current world-to-screen matrix. Returns -1
// when it lies behind the camera (the point is not written), 1 when it lies inside the rectangle
// of the given half sizes about the screen centre (0 means the whole screen), else 0. The depth
// is written in every case. nMode 2 is the mode the HUD uses; other modes give the same codes.
int32_t ProjectToScreenClipped(zylib::Vector2* pOut, float* pDepth, const zylib::Vector4& point, int32_t nMode,
                               float fHalfWidth, float fHalfHeight);
// Moves *pTo along the segment from `from` onto the screen edge when it lies outside; left as it
// is when the segment never reaches the screen.
void ClipPointToScreen(const zylib::Vector2& from, zylib::Vector2* pTo);
// 0 when no part of the segment lies on the screen (both ends beyond the same edge, or a miss
// past a corner); else clips both ends into the screen and returns 1.
int32_t ClipSegmentToScreen(zylib::Vector2* pA, zylib::Vector2* pB);
