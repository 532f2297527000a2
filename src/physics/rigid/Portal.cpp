#include "physics/rigid/Portal.h"

#include "physics/rigid/BoxContacts.h"
#include "physics/rigid/Contacts.h"
#include "physics/rigid/RigidBody.h"

namespace physics {

namespace {

// A sphere or box with its rotations built once for the many support queries of one test.
struct SupportShape {
    SupportShape(float r, const Quaternion& q, const Vector3& p) : isSphere(true), radius(r), position(p) {
        setRotations(q);
    }
    SupportShape(const Vector3& h, const Quaternion& q, const Vector3& p)
        : isSphere(false), radius(0.0f), halfSize(h), position(p) {
        setRotations(q);
    }

    void setRotations(const Quaternion& q) {
        calculateTransformMatrix(&toWorld, Vector3(), q);
        calculateTransformMatrix(&toLocal, Vector3(), q.conjugate());
    }

    Vector3 support(const Vector3& d) const {
        Vector3 local = toLocal.transform(d);
        if (isSphere) {
            local.normalise();
            local *= radius;
        } else {
            local = Vector3(local.x < 0.0f ? -halfSize.x : halfSize.x, local.y < 0.0f ? -halfSize.y : halfSize.y,
                            local.z < 0.0f ? -halfSize.z : halfSize.z);
        }
        return toWorld.transform(local) + position;
    }

    bool isSphere;
    float radius;
    Vector3 halfSize;
    Vector3 position;
    Matrix4 toWorld;
    Matrix4 toLocal;
};

// Support of B - A along n.
inline Vector3 support(const SupportShape& a, const SupportShape& b, const Vector3& n) {
    return b.support(n) - a.support(-n);
}

// Common portal refinement. With depthInside the depth is n.m1 of the last portal (positive inside);
// otherwise it is the separation -(m4.n) at termination (negative inside).
int portal(const SupportShape& a, const SupportShape& b, bool depthInside, Vector3* normal, float* depth) {
    normal->clear();
    *depth = 0.0f;

    Vector3 m0 = b.position - a.position;
    if (m0.squareMagnitude() < 0.0001f) m0 = Vector3(0.00001f, 0.0f, 0.0f);

    Vector3 n = -m0;
    Vector3 m1 = support(a, b, n);
    if (m1 * n <= 0.0f) return 0;

    n = m1 % m0;
    if (n.squareMagnitude() < 0.0001f) {
        // The first support point lies on the line through the centres: the normal runs along it and
        // the depth is how far that point lies beyond the origin.
        n = m1 - m0;
        n.normalise();
        *normal = n;
        float d = m1 * n;
        *depth = depthInside ? d : -d;
        return 1;
    }

    Vector3 m2 = support(a, b, n);
    if (m2 * n <= 0.0f) return 0;

    n = (m1 - m0) % (m2 - m0);
    if (n * m0 > 0.0f) {
        swap(m1, m2);
        n = -n;
    }

    // Portal discovery: find a triangle (m1, m2, m3) that the origin ray passes through.
    Vector3 m3;
    for (unsigned pass = 0;; ++pass) {
        if (pass == kPortalMaxPasses) return 0;
        m3 = support(a, b, n);
        if (m3 * n <= 0.0f) return 0;
        if ((m1 % m3) * m0 < 0.0f) {
            m2 = m3;
            n = (m1 - m0) % (m3 - m0);
            continue;
        }
        if ((m3 % m2) * m0 < 0.0f) {
            m1 = m3;
            n = (m3 - m0) % (m2 - m0);
            continue;
        }
        break;
    }

    // Portal refinement: push the portal out to the surface of the difference.
    bool hit = false;
    for (unsigned pass = 0;; ++pass) {
        if (pass == kPortalMaxPasses) {
            normal->clear();
            *depth = 0.0f;
            return 0;
        }
        n = (m2 - m1) % (m3 - m1);
        if (n.squareMagnitude() < 0.00001f) return 0;
        n.normalise();
        float d = n * m1;
        if (depthInside) *depth = d;
        if (d >= 0.0f && !hit) {
            *normal = n;
            hit = true;  // the origin lies inside the portal's tetrahedron
        }
        Vector3 m4 = support(a, b, n);
        float delta = (m4 - m3) * n;
        float separation = -(m4 * n);
        if (delta <= 0.001f || separation >= 0.0f) {
            *normal = n;
            if (!depthInside) *depth = separation;
            return hit ? 1 : 0;
        }
        if ((m4 % m1) * m0 < 0.0f) {
            if ((m4 % m2) * m0 < 0.0f)
                m1 = m4;
            else
                m3 = m4;
        } else {
            if ((m4 % m3) * m0 < 0.0f)
                m2 = m4;
            else
                m1 = m4;
        }
    }
}

}  // namespace

Vector3 supportSphere(float r, const Quaternion& q, const Vector3& p, const Vector3& d) {
    return SupportShape(r, q, p).support(d);
}

Vector3 supportBox(const Vector3& h, const Quaternion& q, const Vector3& p, const Vector3& d) {
    return SupportShape(h, q, p).support(d);
}

int portalSphereBox(float r, const Quaternion& qA, const Vector3& pA, const Vector3& hB, const Quaternion& qB,
                    const Vector3& pB, Vector3* normal, float* depth) {
    return portal(SupportShape(r, qA, pA), SupportShape(hB, qB, pB), false, normal, depth);
}

int portalBoxBox(const Vector3& hA, const Quaternion& qA, const Vector3& pA, const Vector3& hB, const Quaternion& qB,
                 const Vector3& pB, Vector3* normal, float* depth) {
    return portal(SupportShape(hA, qA, pA), SupportShape(hB, qB, pB), true, normal, depth);
}

int boxAndStaticBoxNew(const DebrisBox& one, const DebrisBox& two, CollisionData* data) {
    if (data->contactsLeft <= 0) return 0;
    if (!separatingAxisSearch(one, two, "error : boxAndStaticBoxNew()")) return 0;

    const RigidBody* a = one.body;
    const RigidBody* b = two.body;
    Vector3 normal;
    float depth;
    if (!portalBoxBox(one.halfSize, a->m_orientation, a->m_position, two.halfSize, b->m_orientation, b->m_position,
                      &normal, &depth))
        return 0;

    Contact* contact = data->contacts;
    contact->m_contactPoint = supportBox(one.halfSize, a->m_orientation, a->m_position, -normal);
    contact->m_contactNormal = normal;
    contact->m_penetration = depth;
    contact->setBodyData(one.body, two.body, data->friction, data->restitution);
    data->addContacts(1);
    return 1;
}

int boxAndStaticBox2(const DebrisBox& box, const DebrisBox& staticBox, CollisionData* data) {
    const DebrisBox& one = box;
    const DebrisBox& two = staticBox;
    if (!separatingAxisSearch(one, two, "error : boxAndStaticBox2()")) return 0;

    int count = 0;
    for (const float* sign : kVertexSigns) {
        if (data->contactsLeft <= 0) break;
        Vector3 corner(sign[0], sign[1], sign[2]);
        corner.scale(one.halfSize);
        Vector3 vertex = one.transform.transform(corner);
        Contact* written = data->contacts;
        if (boxAndPoint(two, vertex, data)) {
            ++count;
            written->m_body[0] = one.body;
        }
    }

    if (data->contactsLeft > 0) {
        float r = one.halfSize.x;
        if (one.halfSize.y < r) r = one.halfSize.y;
        if (one.halfSize.z < r) r = one.halfSize.z;
        const RigidBody* a = one.body;
        const RigidBody* b = two.body;
        Vector3 normal;
        float depth;
        if (portalSphereBox(r, a->m_orientation, a->m_position, two.halfSize, b->m_orientation, b->m_position, &normal,
                            &depth)) {
            Contact* contact = data->contacts;
            contact->m_contactPoint = supportSphere(r, a->m_orientation, a->m_position, -normal);
            contact->m_contactNormal = normal;
            contact->m_penetration = -depth;
            contact->setBodyData(one.body, nullptr, data->friction, data->restitution);
            data->addContacts(1);
            ++count;
        }
    }
    return count;
}

}  // namespace physics
