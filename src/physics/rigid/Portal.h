// Box contacts by Minkowski portal refinement over support mappings.
//
// Both shapes are given by a pose (orientation, position) and a size; the portal searches the
// difference B - A, whose support along n is supportB(n) - supportA(-n). The normal that comes back
// points from B toward A.
#pragma once

#include "physics/rigid/Primitives.h"

namespace physics {

// Pass limit of portal discovery and of portal refinement; running out counts as no contact, so NaN
// or degenerate input always ends.
constexpr unsigned kPortalMaxPasses = 64;

Vector3 supportSphere(float r, const Quaternion& q, const Vector3& p, const Vector3& d);
Vector3 supportBox(const Vector3& h, const Quaternion& q, const Vector3& p, const Vector3& d);

// 1 on contact. depth is negative inside (the separation along the normal).
int portalSphereBox(float r, const Quaternion& qA, const Vector3& pA, const Vector3& hB, const Quaternion& qB,
                    const Vector3& pB, Vector3* normal, float* depth);
// 1 on contact. depth is positive inside.
int portalBoxBox(const Vector3& hA, const Quaternion& qA, const Vector3& pA, const Vector3& hB, const Quaternion& qB,
                 const Vector3& pB, Vector3* normal, float* depth);

// Two moving boxes, bodies (one, two): the portal's normal and depth, with the contacts on the
// touching features: up to four where a face meets the other box (its face, edge or corner),
// one where two edges cross. Two sleeping boxes give none.
int boxAndStaticBoxNew(const DebrisBox& one, const DebrisBox& two, CollisionData* data);
// A moving box against an obstacle: up to eight corner contacts and one inscribed-sphere contact,
// all with the box's body alone; none while the box sleeps.
int boxAndStaticBox2(const DebrisBox& box, const DebrisBox& staticBox, CollisionData* data);

}  // namespace physics
