#include "physics/rigid/Portal.h"

#include <algorithm>
#include <cmath>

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

namespace {

// A face counts as lying across the normal when its axis is within about 20 degrees of it.
constexpr float kFaceAlignment = 0.94f;
// Most contacts a pair of boxes adds: a face clipped against a face gives up to eight points, of
// which the four extreme ones hold the box as well as all eight.
constexpr int kMaxPairContacts = 4;

struct ContactPoint {
    Vector3 point;
    float depth;
};

// The axis of box most nearly along d, with the sign that makes it point along d; alignment is
// |axis.d|.
unsigned mostAlignedAxis(const DebrisBox& box, const Vector3& d, float* sign, float* alignment) {
    unsigned best = 0;
    float bestDot = box.getAxis(0) * d;
    for (unsigned k = 1; k < 3; ++k) {
        float dot = box.getAxis(k) * d;
        if (std::fabs(dot) > std::fabs(bestDot)) {
            best = k;
            bestDot = dot;
        }
    }
    *sign = bestDot < 0.0f ? -1.0f : 1.0f;
    *alignment = std::fabs(bestDot);
    return best;
}

// Keeps the part of the polygon in on the side u.p <= limit.
int clipPolygon(const Vector3* in, int count, const Vector3& u, float limit, Vector3* out) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Vector3& a = in[i];
        const Vector3& b = in[(i + 1) % count];
        float da = u * a - limit;
        float db = u * b - limit;
        if (da <= 0.0f) out[n++] = a;
        if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f)) {
            Vector3 p = a;
            p.addScaledVector(b - a, da / (da - db));
            out[n++] = p;
        }
    }
    return n;
}

// Face against face (or edge or corner against a face): the incident box's face most facing the
// reference face is clipped to the reference face's sides; the points below the reference face are
// the contacts. faceNormal points out of the reference box toward the incident one.
int faceContacts(const DebrisBox& reference, unsigned refAxis, const Vector3& faceNormal, const DebrisBox& incident,
                 ContactPoint* points) {
    const unsigned u = (refAxis + 1) % 3;
    const unsigned v = (refAxis + 2) % 3;
    const Vector3 refCentre = reference.getAxis(3);
    const float faceOffset = faceNormal * refCentre + reference.halfSize[refAxis];

    float sign, alignment;
    const unsigned inc = mostAlignedAxis(incident, faceNormal * -1.0f, &sign, &alignment);
    const unsigned iu = (inc + 1) % 3;
    const unsigned iv = (inc + 2) % 3;
    Vector3 faceCentre = incident.getAxis(3);
    faceCentre.addScaledVector(incident.getAxis(inc), sign * incident.halfSize[inc]);
    const Vector3 du = incident.getAxis(iu) * incident.halfSize[iu];
    const Vector3 dv = incident.getAxis(iv) * incident.halfSize[iv];

    Vector3 polygon[2][8];
    polygon[0][0] = faceCentre + du + dv;
    polygon[0][1] = faceCentre - du + dv;
    polygon[0][2] = faceCentre - du - dv;
    polygon[0][3] = faceCentre + du - dv;
    int count = 4;
    int from = 0;
    for (unsigned axis : {u, v}) {
        const Vector3 a = reference.getAxis(axis);
        const float centre = a * refCentre;
        const float half = reference.halfSize[axis];
        count = clipPolygon(polygon[from], count, a, centre + half, polygon[1 - from]);
        from = 1 - from;
        count = clipPolygon(polygon[from], count, a * -1.0f, half - centre, polygon[1 - from]);
        from = 1 - from;
    }

    int n = 0;
    ContactPoint found[8];
    for (int i = 0; i < count; ++i) {
        float depth = faceOffset - faceNormal * polygon[from][i];
        if (depth < 0.0f) continue;
        // Half way between the two surfaces.
        Vector3 p = polygon[from][i];
        p.addScaledVector(faceNormal, 0.5f * depth);
        found[n++] = {p, depth};
    }
    if (n <= kMaxPairContacts) {
        for (int i = 0; i < n; ++i) points[i] = found[i];
        return n;
    }
    // Keep the points farthest out along both face axes, each once.
    const Vector3 a = reference.getAxis(u);
    const Vector3 b = reference.getAxis(v);
    int pick[4] = {0, 0, 0, 0};
    for (int i = 1; i < n; ++i) {
        if (found[i].point * a > found[pick[0]].point * a) pick[0] = i;
        if (found[i].point * a < found[pick[1]].point * a) pick[1] = i;
        if (found[i].point * b > found[pick[2]].point * b) pick[2] = i;
        if (found[i].point * b < found[pick[3]].point * b) pick[3] = i;
    }
    int kept = 0;
    for (int i = 0; i < 4; ++i) {
        bool seen = false;
        for (int j = 0; j < i; ++j) seen = seen || pick[j] == pick[i];
        if (!seen) points[kept++] = found[pick[i]];
    }
    return kept;
}

// The edge of box that reaches farthest along d: its centre, direction and half length.
void supportEdge(const DebrisBox& box, const Vector3& d, Vector3* centre, Vector3* direction, float* half) {
    unsigned edge = 0;
    float least = std::fabs(box.getAxis(0) * d);
    for (unsigned k = 1; k < 3; ++k) {
        float dot = std::fabs(box.getAxis(k) * d);
        if (dot < least) {
            least = dot;
            edge = k;
        }
    }
    *centre = box.getAxis(3);
    for (unsigned k = 0; k < 3; ++k) {
        if (k == edge) continue;
        float side = box.getAxis(k) * d < 0.0f ? -1.0f : 1.0f;
        centre->addScaledVector(box.getAxis(k), side * box.halfSize[k]);
    }
    *direction = box.getAxis(edge);
    *half = box.halfSize[edge];
}

// Edge against edge: the middle of the closest points of the two deepest edges.
Vector3 edgeContactPoint(const DebrisBox& one, const DebrisBox& two, const Vector3& normal) {
    Vector3 ca, da, cb, db;
    float ha, hb;
    supportEdge(one, normal * -1.0f, &ca, &da, &ha);
    supportEdge(two, normal, &cb, &db, &hb);
    const Vector3 r = ca - cb;
    const float b = da * db;
    const float c = da * r;
    const float f = db * r;
    const float denom = 1.0f - b * b;
    float s = 0.0f;
    if (denom > 1e-6f) s = std::clamp((b * f - c) / denom, -ha, ha);
    float t = std::clamp(b * s + f, -hb, hb);
    s = std::clamp(b * t - c, -ha, ha);
    Vector3 pa = ca;
    pa.addScaledVector(da, s);
    Vector3 pb = cb;
    pb.addScaledVector(db, t);
    return (pa + pb) * 0.5f;
}

}  // namespace

int boxAndStaticBoxNew(const DebrisBox& one, const DebrisBox& two, CollisionData* data) {
    if (data->contactsLeft <= 0) return 0;
    // Two sleeping boxes hold each other where they are: nothing to resolve.
    if (!one.body->getAwake() && !two.body->getAwake()) return 0;
    if (!separatingAxisSearch(one, two, "error : boxAndStaticBoxNew()")) return 0;

    const RigidBody* a = one.body;
    const RigidBody* b = two.body;
    Vector3 normal;
    float depth;
    if (!portalBoxBox(one.halfSize, a->m_orientation, a->m_position, two.halfSize, b->m_orientation, b->m_position,
                      &normal, &depth))
        return 0;

    // The portal gives the normal (from two toward one) and the depth; the contacts lie on the
    // touching features. A face of either box across the normal is clipped against the other box;
    // otherwise two edges meet at one point.
    float signOne, alignOne, signTwo, alignTwo;
    const unsigned axisOne = mostAlignedAxis(one, normal * -1.0f, &signOne, &alignOne);
    const unsigned axisTwo = mostAlignedAxis(two, normal, &signTwo, &alignTwo);
    ContactPoint points[kMaxPairContacts];
    int count = 0;
    Vector3 contactNormal = normal;
    if (alignTwo >= kFaceAlignment && alignTwo >= alignOne) {
        contactNormal = two.getAxis(axisTwo) * signTwo;
        count = faceContacts(two, axisTwo, contactNormal, one, points);
    } else if (alignOne >= kFaceAlignment) {
        Vector3 faceNormal = one.getAxis(axisOne) * signOne;
        contactNormal = faceNormal * -1.0f;
        count = faceContacts(one, axisOne, faceNormal, two, points);
    }
    if (count == 0) {
        contactNormal = normal;
        points[0] = {edgeContactPoint(one, two, normal), depth};
        count = 1;
    }

    int added = 0;
    for (int i = 0; i < count && data->contactsLeft > 0; ++i) {
        Contact* contact = data->contacts;
        contact->m_contactPoint = points[i].point;
        contact->m_contactNormal = contactNormal;
        contact->m_penetration = points[i].depth;
        contact->setBodyData(one.body, two.body, data->friction, data->restitution);
        data->addContacts(1);
        ++added;
    }
    return added;
}

int boxAndStaticBox2(const DebrisBox& box, const DebrisBox& staticBox, CollisionData* data) {
    const DebrisBox& one = box;
    const DebrisBox& two = staticBox;
    if (!one.body->getAwake()) return 0;  // a sleeping box does not move against an obstacle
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
