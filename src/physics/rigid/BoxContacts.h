// Separating-axis machinery for boxes and the box contact generators and tests.
//
// Generators write their contacts at the collision data's cursor and return how many they wrote;
// CollisionData::addContacts decides which of them are registered.
#pragma once

#include "physics/rigid/Primitives.h"

namespace physics {

// Marks "no axis found yet" in the separating-axis search.
constexpr unsigned kNoAxis = 16777215u;

// The box's half extent projected onto axis.
float transformToAxis(const DebrisBox& box, const Vector3& axis);
// Overlap of the two boxes along axis (negative when separated).
float penetrationOnAxis(const DebrisBox& one, const DebrisBox& two, const Vector3& axis, const Vector3& toCentre);
// False when the boxes are separated along axis. A near-zero axis is skipped (true). Otherwise a
// strictly smaller overlap takes its place in smallest/best; ties keep the earlier index.
bool tryAxis(const DebrisBox& one, const DebrisBox& two, Vector3 axis, const Vector3& toCentre, unsigned index,
             float& smallest, unsigned& best);

// Early rejection shared by the box-box generators: bounding radii, then the fifteen axes (one's
// three, two's three, then the nine edge crosses 6 + 3i + j). True when no axis separates the boxes
// and a best axis was found; when none was found, failureMessage goes to the failure hook.
bool separatingAxisSearch(const DebrisBox& one, const DebrisBox& two, const char* failureMessage,
                          unsigned* bestAxis = nullptr, unsigned* bestSingleAxis = nullptr);

// The point against the box: one contact with the box's body when it lies inside.
int boxAndPoint(const DebrisBox& box, const Vector3& point, CollisionData* data);
// Most contacts a box gets from a half-space: its four deepest corners.
constexpr int kMaxHalfSpaceContacts = 4;

// The box against a half-space: one contact at each of the deepest corners inside, deepest first;
// none while the box sleeps.
int boxAndHalfSpace(const DebrisBox& box, const CollisionPlane& plane, CollisionData* data);

bool boxIntersectsHalfSpace(const DebrisBox& box, const CollisionPlane& plane);
// The box's point closest to the sphere centre, in world space, when they overlap.
bool boxSphereClosestPoint(const DebrisBox& box, const CollisionSphere& sphere, Vector3* closestPoint);

}  // namespace physics
