// The bots' fast angle helpers.
#pragma once

#include "core/math/Vector.h"

namespace ORV {

// A polynomial arc cosine of x in [-1, 1].
float FastAcos(float x);
// The angle in radians between two vectors from x, y and z, through FastAcos (0 for a zero vector).
float AngleBetween(const zylib::Vector4& u, const zylib::Vector4& v);

}  // namespace ORV
