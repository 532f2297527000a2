// Debris bodies spawned from a box of a map part or from a collision-model sub-part.
#pragma once

#include "core/math/Matrix.h"

class COrv7CollisionPart;

namespace physics {

class ExplosionFramework;
class DebrisBox;
struct AxisBox;

// A body for the part box (its local minimum and maximum): centre through the transform, the
// rotation about the vertical axis by angle radians, the box's half extents, at rest, mass 1,
// linear damping 0.99, inertia scale 1, angular damping 0.95, then bit 0 of its flags. Null, and
// nothing spawned, when the framework holds 32 bodies.
DebrisBox* SpawnDebrisFromPart(const zylib::Matrix44& transform, ExplosionFramework& framework, const AxisBox& partBox,
                               float angle);

// As above for the sub-part's first shape: its oriented box (centre, rotation rows, half
// extents) when it has one, else its box with no rotation; the orientation is the vertical-axis
// rotation times the shape's own. Null when the sub-part has no shape or no body is free.
DebrisBox* SpawnDebrisFromCollisionPart(ExplosionFramework& framework, const COrv7CollisionPart& part,
                                        const zylib::Matrix44& transform, float angle);

}  // namespace physics
