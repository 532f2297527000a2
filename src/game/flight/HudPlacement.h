// Small placement helpers of the flight HUD: edge clamping of projected world points and the
// state-icon index of an object's condition word (2-D rotation is zylib::RotatePoint2D).
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

// 1 when the point projects in front of the camera inside [min, max) (angle -pi/2); otherwise 0
// with the point pinned to the frame's edge on the side towards the point and the edge angle
// 0 (right), pi/2 (top), pi (left) or -pi/2 (bottom). The frame is centred on the screen centre;
// min and max are screen pixels.
int32_t EdgeClampWithAngle(zylib::Vector2* pOut, float* pfAngle, const zylib::Vector4& position,
                           const zylib::Vector2& frameMin, const zylib::Vector2& frameMax);
// The edge kind of an EdgeClampWithAngle angle: 0 right, 1 top, 2 left, 3 bottom or inside.
int32_t EdgeKindOfAngle(float fAngle);
// Condition word 1..5 to icon 0, 2, 1, 4, 3; any other value 5.
int32_t HudStateIconIndex(int32_t nCondition);
