/*
 * Tests debris boxes against each other, points, half-spaces and spheres, working from the pose in
 * each box's transform, which has to be current. The box pair test projects both boxes on
 * candidate axes and looks for one that separates them. The point and half-space tests write
 * contacts at the cursor of the shared CollisionData and advance it with addContacts, so they stop
 * when no room is left. The sphere test reports a point and writes no contact.
 */
#include "physics/rigid/BoxContacts.h"

#include <cmath>

#include "physics/rigid/Contacts.h"
#include "physics/rigid/RigidBody.h"

namespace physics {

// Half the length of the box's shadow on the axis, with * between vectors as the dot product. It
// is a true distance only for a unit axis. Half sizes 1, 2, 3 on the axis (0.707, 0.707, 0) give
// 0.707 + 1.414, about 2.12.
float transformToAxis(const DebrisBox& box, const Vector3& axis) {
    return box.halfSize.x * std::fabs(axis * box.getAxis(0)) + box.halfSize.y * std::fabs(axis * box.getAxis(1)) +
           box.halfSize.z * std::fabs(axis * box.getAxis(2));
}

// Positive for an overlap, negative for a gap. Two boxes reaching 1 each along the axis with
// centres 1.5 apart give 0.5, and at 3 apart they give -1.
float penetrationOnAxis(const DebrisBox& one, const DebrisBox& two, const Vector3& axis, const Vector3& toCentre) {
    return transformToAxis(one, axis) + transformToAxis(two, axis) - std::fabs(toCentre * axis);
}

// False means that this axis separates the boxes, so the search can end. A skipped axis returns
// true because it proves nothing. The axis is a copy, so normalising it leaves the caller's vector
// alone.
bool tryAxis(const DebrisBox& one, const DebrisBox& two, Vector3 axis, const Vector3& toCentre, unsigned index,
             float& smallest, unsigned& best) {
    if (axis.squareMagnitude() < 0.0001f) return true;  // parallel edges: no information
    axis.normalise();
    float p = penetrationOnAxis(one, two, axis, toCentre);
    if (p < 0.0f) return false;
    // The strict comparison keeps the earlier axis on a tie, so a face axis wins over an edge axis
    // of equal depth.
    if (p < smallest) {
        smallest = p;
        best = index;
    }
    return true;
}

// Axes 0 to 2 are the faces of one, 3 to 5 those of two, and 6 to 14 the edge pairs as 6 + 3 * i +
// j: axis 1 of one with axis 2 of two is 11. The output indices are written only when the boxes
// overlap.
bool separatingAxisSearch(const DebrisBox& one, const DebrisBox& two, const char* failureMessage, unsigned* bestAxis,
                          unsigned* bestSingleAxis) {
    Vector3 toCentre = two.getAxis(3) - one.getAxis(3);
    // A cheap rejection before the 15 axes. It trusts boundingRadius, so a radius smaller than the
    // box makes overlapping corners count as apart.
    if (toCentre.magnitude() > one.boundingRadius + two.boundingRadius) return false;

    float smallest = 3.4028235e38f;
    unsigned best = kNoAxis;
    for (unsigned i = 0; i < 3; ++i)
        if (!tryAxis(one, two, one.getAxis(i), toCentre, i, smallest, best)) return false;
    for (unsigned i = 0; i < 3; ++i)
        if (!tryAxis(one, two, two.getAxis(i), toCentre, 3 + i, smallest, best)) return false;
    // Taken before the edge pairs are tried, so the caller also learns the best face axis when an
    // edge pair wins.
    const unsigned single = best;
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            if (!tryAxis(one, two, one.getAxis(i) % two.getAxis(j), toCentre, 6 + 3 * i + j, smallest, best))
                return false;

    // Reached when no depth compared below the start value, as happens with NaN poses: they fail
    // both comparisons in tryAxis.
    if (best == kNoAxis) {
        checkFailure(failureMessage, &one, &two);
        return false;
    }
    if (bestAxis) *bestAxis = best;
    if (bestSingleAxis) *bestSingleAxis = single;
    return true;
}

int boxAndPoint(const DebrisBox& box, const Vector3& point, CollisionData* data) {
    // The cursor must have room: callers check, but a full array is never written past.
    if (data->contactsLeft <= 0) return 0;
    Vector3 rel = box.transform.transformInverse(point);

    // The depth below the nearest face is kept, axis by axis. With half sizes of 1, a local point
    // (0.9, 0.2, 0) has depths 0.1, 0.8 and 1, so the x axis gives the normal and 0.1 the
    // penetration. A point exactly on a face has depth 0 and still makes a contact.
    float minDepth = box.halfSize.x - std::fabs(rel.x);
    if (minDepth < 0.0f) return 0;
    Vector3 normal = box.getAxis(0) * (rel.x < 0.0f ? -1.0f : 1.0f);

    float depth = box.halfSize.y - std::fabs(rel.y);
    if (depth < 0.0f) return 0;
    if (depth < minDepth) {
        minDepth = depth;
        normal = box.getAxis(1) * (rel.y < 0.0f ? -1.0f : 1.0f);
    }
    depth = box.halfSize.z - std::fabs(rel.z);
    if (depth < 0.0f) return 0;
    if (depth < minDepth) {
        minDepth = depth;
        normal = box.getAxis(2) * (rel.z < 0.0f ? -1.0f : 1.0f);
    }

    // Reports a normal without length, but the contact is written all the same.
    if (normal.magnitude() < 1e-8f) checkFailure("error boxAndPoint", &box, &point);

    Contact* contact = data->contacts;
    contact->m_contactNormal = normal;
    contact->m_contactPoint = point;
    contact->m_penetration = minDepth;
    contact->setBodyData(box.body, nullptr, data->friction, data->restitution);
    data->addContacts(1);
    return 1;
}

bool boxIntersectsHalfSpace(const DebrisBox& box, const CollisionPlane& plane) {
    float projected = transformToAxis(box, plane.direction);
    // The inside is where the dot product with the direction is at most the offset, so the lowest
    // reach of the box is compared. A centre at 2 with reach 1 touches a plane at offset 1.
    return plane.direction * box.getAxis(3) - projected <= plane.offset;
}

int boxAndHalfSpace(const DebrisBox& box, const CollisionPlane& plane, CollisionData* data) {
    if (data->contactsLeft <= 0) return 0;
    if (box.body && !box.body->getAwake()) return 0;  // a sleeping box stays where it lies
    if (!boxIntersectsHalfSpace(box, plane)) return 0;
    const Vector3& dir = plane.direction;
    if (dir.x == 0.0f && dir.y == 0.0f && dir.z == 0.0f) return 0;

    // One contact at each corner inside, the deepest first: a single contact at their average
    // holds no torque, so a box carrying another would tip on it. Four corners hold a box as well
    // as eight.
    Vector3 corners[8];
    float depths[8];
    int count = 0;
    for (const float* sign : kVertexSigns) {
        Vector3 vertex(sign[0], sign[1], sign[2]);
        vertex.scale(box.halfSize);
        vertex = box.transform.transform(vertex);
        float d = vertex * dir;
        if (d <= plane.offset) {
            int at = count++;
            // Insertion sort by depth, so that the cut to kMaxHalfSpaceContacts below drops the
            // shallowest corners. Depths found as 0.1, 0.3, 0.2 end as 0.3, 0.2, 0.1.
            while (at > 0 && depths[at - 1] < plane.offset - d) {
                corners[at] = corners[at - 1];
                depths[at] = depths[at - 1];
                --at;
            }
            corners[at] = vertex;
            depths[at] = plane.offset - d;
        }
    }
    if (count > kMaxHalfSpaceContacts) count = kMaxHalfSpaceContacts;

    int added = 0;
    // The room is tested again on each pass because addContacts uses it up, so the result can be
    // less than the corners found.
    for (int i = 0; i < count && data->contactsLeft > 0; ++i) {
        Contact* contact = data->contacts;
        contact->m_contactPoint = corners[i];
        contact->m_contactPoint.addScaledVector(dir, 0.5f * depths[i]);  // half way to the plane
        contact->m_contactNormal = dir;
        contact->m_penetration = depths[i];
        contact->setBodyData(box.body, nullptr, data->friction, data->restitution);
        data->addContacts(1);
        ++added;
    }
    return added;
}

bool boxSphereClosestPoint(const DebrisBox& box, const CollisionSphere& sphere, Vector3* closestPoint) {
    Vector3 centre = sphere.getAxis(3);
    Vector3 rel = box.transform.transformInverse(centre);
    const float r = sphere.radius;
    // Rejects on the box's own axes. A sphere near an edge or corner can pass this and still miss,
    // which the distance test below settles.
    if (std::fabs(rel.x) - r > box.halfSize.x || std::fabs(rel.y) - r > box.halfSize.y ||
        std::fabs(rel.z) - r > box.halfSize.z)
        return false;

    // Clamping the centre to the box gives its nearest point. A centre inside the box is left
    // unchanged, so the distance is 0 and the centre itself is returned.
    Vector3 closest = rel;
    if (closest.x > box.halfSize.x) closest.x = box.halfSize.x;
    if (closest.x < -box.halfSize.x) closest.x = -box.halfSize.x;
    if (closest.y > box.halfSize.y) closest.y = box.halfSize.y;
    if (closest.y < -box.halfSize.y) closest.y = -box.halfSize.y;
    if (closest.z > box.halfSize.z) closest.z = box.halfSize.z;
    if (closest.z < -box.halfSize.z) closest.z = -box.halfSize.z;

    float dist = (closest - rel).squareMagnitude();
    // With half sizes of 1 and radius 1, a centre at (1.8, 1.8, 0) passes the axis test but has
    // squared distance 0.64 + 0.64 = 1.28, so it misses. closestPoint is written only on a hit.
    if (dist > r * r) return false;
    *closestPoint = box.transform.transform(closest);
    return true;
}

}  // namespace physics
