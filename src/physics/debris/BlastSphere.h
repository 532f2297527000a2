// One blast of the debris world: a sphere whose radius and strength change over its life.
#pragma once

#include <cstdint>

#include "physics/rigid/Primitives.h"

namespace physics {

class BlastSphere : public CollisionSphere {
public:
    static constexpr uint32_t kGrows = 1;        // radius grows over the life
    static constexpr uint32_t kDirectional = 2;  // stays in place, pushes along its velocity

    BlastSphere();

    void Setup(const Vector3& position, const Quaternion& orientation, float radius, const Vector3& velocity,
               float strength, float duration, uint32_t flags, const float* ownerPosition, float torqueFactor);

    uint32_t blastFlags = 0;
    float torqueFactor = 1.0f;
    float duration = 1.0f;
    float timeLeft = 1.0f;
    float peakStrength = 0.0f;
    float strength = 0.0f;
    float maxRadius = 0.0f;
};

}  // namespace physics
