// One node's local transform as motion evaluation writes it.
#pragma once
#include "core/math/Vector.h"

namespace ORV {

// Rotation quaternion (x, y, z, w), then translation (x, y, z, 1).
struct alignas(16) LocalTransform {
  zylib::Vector4 qRotation;
  zylib::Vector4 vTranslation;
};
static_assert(sizeof(LocalTransform) == 32);

}  // namespace ORV
