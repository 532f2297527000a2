// The collision world as the object layer asks it. No map collision mesh or height field exists
// yet: nothing is hit.
#pragma once

#include "core/math/Vector.h"

class COrv7CollisionWorld {
public:
  static constexpr float kNoHit = -65536.0f;
  // Ground height under a position (a downward ray from 1000 units above over 5000 units);
  // kNoHit when nothing is hit.
  static float QueryGroundHeight(const zylib::Vector4& /*position*/) { return kNoHit; }
};
