/*
 * Checks how box contacts are generated and filtered: against a plane, a point, a sphere and
 * another box. Generators write into a caller's contact array through CollisionData, whose cursor,
 * count and remaining room must move together. reset has to come first, since it ties that state
 * to the array and its capacity. The box pair test and the sphere test are checked on their own,
 * without a contact array.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Fixtures.h"

using namespace physics;
using physics::testing::MakeBox;

TEST(BoxContacts, AddContactsRegistersOnlySaneContacts) {
    struct Case {
        float penetration;
        Vector3 normal;
        bool registered;
    } cases[] = {
        {0.5f, Vector3(0, 1, 0), true},
        {1000.0f, Vector3(0, 1, 0), true},
        {1500.0f, Vector3(0, 1, 0), false},
        {-1500.0f, Vector3(0, 1, 0), false},
        {0.5f, Vector3(0, 0, 0), false},
        {0.5f, Vector3(1e-9f, 0, 0), false},
    };
    for (const Case& c : cases) {
        Contact array[4];
        CollisionData data;
        data.reset(array, 4);
        // The contact is written at the cursor first, and addContacts then decides whether to keep
        // it. A refused one leaves cursor, count and room as they were. A depth of 1000 still
        // passes, 1500 of either sign does not, and a normal of almost no length is refused as
        // well.
        data.contacts->m_penetration = c.penetration;
        data.contacts->m_contactNormal = c.normal;
        data.addContacts(1);
        EXPECT_EQ(data.contactCount, c.registered ? 1 : 0) << c.penetration;
        EXPECT_EQ(data.contactsLeft, c.registered ? 3 : 4);
        EXPECT_EQ(data.contacts, array + (c.registered ? 1 : 0));
    }
}

TEST(BoxContacts, RejectedContactIsOverwrittenByTheNextGenerator) {
    auto box = MakeBox(Vector3(0, 0.4f, 0), Vector3(1, 0.5f, 1));
    Contact array[4];
    CollisionData data;
    data.reset(array, 4);
    array[0].m_penetration = 1500.0f;
    array[0].m_contactNormal = Vector3(0, 1, 0);
    data.addContacts(1);
    CollisionPlane ground;
    ground.direction = Vector3(0, 1, 0);
    // The refused contact still sits in array[0] but the cursor never moved past it, so the plane
    // test writes over it. The new depth is 0.5 - 0.4 = 0.1.
    EXPECT_EQ(boxAndHalfSpace(*box, ground, &data), 4);
    EXPECT_EQ(data.contactCount, 4);
    EXPECT_NEAR(array[0].m_penetration, 0.1f, 1e-6f);
}

TEST(BoxContacts, BoxOnThePlaneGivesItsDeepestCorners) {
    auto box = MakeBox(Vector3(2, 0.4f, -1), Vector3(1, 0.5f, 1));
    Contact array[8];
    CollisionData data;
    data.reset(array, 8);
    data.friction = 0.99f;
    data.restitution = 0.7f;
    CollisionPlane ground;
    ground.direction = Vector3(0, 1, 0);
    ASSERT_TRUE(boxIntersectsHalfSpace(*box, ground));
    // Flat: one contact under each bottom corner, half way between the corner and the plane.
    ASSERT_EQ(boxAndHalfSpace(*box, ground, &data), 4);
    for (int i = 0; i < 4; ++i) {
        const Contact& c = array[i];
        // Corners may come in any order, so only their distance from the centre is compared. The
        // bottom face is at 0.4 - 0.5 = -0.1, which puts the halfway point at -0.05.
        EXPECT_NEAR(std::fabs(c.m_contactPoint.x - 2.0f), 1.0f, 1e-6f);
        EXPECT_NEAR(c.m_contactPoint.y, -0.05f, 1e-6f);
        EXPECT_NEAR(std::fabs(c.m_contactPoint.z + 1.0f), 1.0f, 1e-6f);
        EXPECT_NEAR(c.m_penetration, 0.1f, 1e-6f);
        EXPECT_EQ(c.m_contactNormal.y, 1.0f);
        EXPECT_EQ(c.m_body[0], box->body);
        // A null second body stands for the plane, which has no rigid body.
        EXPECT_EQ(c.m_body[1], nullptr);
        EXPECT_EQ(c.friction, 0.99f);
    }

    // Sunk past its top face, the box still gets only its four deepest corners, deepest first.
    auto sunk = MakeBox(Vector3(0, 0.3f, 0), Vector3(1, 0.5f, 1), Quaternion(0, 0, 0.05f, 0.9987492f));
    data.reset(array, 8);
    CollisionPlane deep;
    deep.direction = Vector3(0, 1, 0);
    deep.offset = 1.0f;
    // The plane is at y = 1 and the tilted box's highest corner at about 0.9, so all eight corners
    // are below it and the choice of four matters.
    ASSERT_EQ(boxAndHalfSpace(*sunk, deep, &data), 4);
    for (int i = 1; i < 4; ++i) EXPECT_GE(array[i - 1].m_penetration, array[i].m_penetration);
    // Bottom corners are at least about 1.1 deep and top ones at most about 0.3, so 0.4 tells them
    // apart.
    EXPECT_GT(array[3].m_penetration, 0.4f);  // the bottom corners, not the top ones

    // With room for two, two.
    data.reset(array, 2);
    EXPECT_EQ(boxAndHalfSpace(*box, ground, &data), 2);

    // Above the plane, a zero plane direction, or no room: nothing.
    auto high = MakeBox(Vector3(0, 0.6f, 0), Vector3(1, 0.5f, 1));
    EXPECT_FALSE(boxIntersectsHalfSpace(*high, ground));
    EXPECT_EQ(boxAndHalfSpace(*high, ground, &data), 0);
    CollisionPlane none;
    EXPECT_EQ(boxAndHalfSpace(*box, none, &data), 0);
    // With no room left the generator must return before writing to the array.
    data.contactsLeft = 0;
    EXPECT_EQ(boxAndHalfSpace(*box, ground, &data), 0);
}

TEST(BoxContacts, SeparatingAxisSearch) {
    // As both z and w of a quaternion this is a quarter turn about z, which keeps the cube's edges
    // parallel to the other's. Cross products of parallel edges vanish and give no usable axis.
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* what;
        Vector3 position, halfSize;
        Quaternion orientation;
        bool overlap;
        // Index of the axis with the least overlap. In the y case the overlap is 2 - 1.8 = 0.2 on
        // y against 2 - 0.2 = 1.8 on x, so 1 wins. Rows without overlap hold a filler that is not
        // compared.
        unsigned best;
    } cases[] = {
        {"far apart: bounding radii", Vector3(5, 0, 0), Vector3(1, 1, 1), Quaternion(), false, 0},
        {"inside the radii but separated on y", Vector3(0, 1.5f, 0), Vector3(1, 0.1f, 1), Quaternion(), false, 0},
        {"overlap along x", Vector3(1.9f, 0, 0), Vector3(1, 1, 1), Quaternion(), true, 0},
        {"overlap along y", Vector3(0.2f, 1.8f, 0), Vector3(1, 1, 1), Quaternion(), true, 1},
        {"turned, parallel edge axes skipped", Vector3(1.9f, 0, 0), Vector3(1, 1, 1), Quaternion(0, 0, h, h), true, 0},
    };
    auto one = MakeBox(Vector3(), Vector3(1, 1, 1));
    for (const Case& c : cases) {
        auto two = MakeBox(c.position, c.halfSize, c.orientation);
        unsigned best = kNoAxis;
        EXPECT_EQ(separatingAxisSearch(*one, *two, "test", &best), c.overlap) << c.what;
        if (c.overlap) {
            EXPECT_EQ(best, c.best) << c.what;
        }
    }
}

TEST(BoxContacts, BoxAndPoint) {
    auto box = MakeBox(Vector3(0, 1, 0), Vector3(1, 1, 1));
    struct Case {
        Vector3 point;
        int contacts;
        Vector3 normal;
        float depth;
    } cases[] = {
        {Vector3(0.9f, 1, 0), 1, Vector3(1, 0, 0), 0.1f},
        {Vector3(0, 0.2f, 0.1f), 1, Vector3(0, -1, 0), 0.2f},
        {Vector3(0, 1, -0.7f), 1, Vector3(0, 0, -1), 0.3f},
        {Vector3(1.1f, 1, 0), 0, Vector3(), 0},
        {Vector3(0, 2.5f, 0), 0, Vector3(), 0},
    };
    for (const Case& c : cases) {
        Contact array[2];
        CollisionData data;
        data.reset(array, 2);
        // The contact uses the face nearest to the point. The box spans y from 0 to 2, so (0, 0.2,
        // 0.1) is 0.2 from the bottom but 0.9 from the nearest z face, giving a downward normal.
        ASSERT_EQ(boxAndPoint(*box, c.point, &data), c.contacts);
        // Without a contact the array entry holds no result to compare.
        if (!c.contacts) continue;
        EXPECT_NEAR(array[0].m_penetration, c.depth, 1e-6f);
        EXPECT_FLOAT_EQ(array[0].m_contactNormal.x, c.normal.x);
        EXPECT_FLOAT_EQ(array[0].m_contactNormal.y, c.normal.y);
        EXPECT_FLOAT_EQ(array[0].m_contactNormal.z, c.normal.z);
        EXPECT_EQ(array[0].m_body[0], box->body);
    }
}

TEST(BoxContacts, BoxSphereClosestPoint) {
    auto box = MakeBox(Vector3(0, 0, 0), Vector3(1, 1, 1));
    struct Case {
        Vector3 centre;
        float radius;
        bool overlap;
        Vector3 closest;
    } cases[] = {
        {Vector3(1.5f, 0, 0), 1.0f, true, Vector3(1, 0, 0)},
        {Vector3(0.2f, 0.3f, 0), 0.5f, true, Vector3(0.2f, 0.3f, 0)},
        {Vector3(3, 0, 0), 1.0f, false, Vector3()},
        {Vector3(1.8f, 1.8f, 0), 1.0f, false, Vector3()},  // inside every slab, beyond the corner
    };
    for (const Case& c : cases) {
        CollisionSphere sphere;
        sphere.radius = c.radius;
        // Row 3 of the transform holds the sphere's centre.
        sphere.transform.row[3] = Vector3(c.centre.x, c.centre.y, c.centre.z, 1);
        Vector3 p;
        // The closest point is the centre clamped to the box, so x = 1.5 becomes 1 and a centre
        // inside stays as it is. For (1.8, 1.8, 0) the corner is 0.8 away on two axes, about 1.13
        // in all, beyond the radius of 1.
        ASSERT_EQ(boxSphereClosestPoint(*box, sphere, &p), c.overlap);
        if (!c.overlap) continue;
        EXPECT_NEAR(p.x, c.closest.x, 1e-6f);
        EXPECT_NEAR(p.y, c.closest.y, 1e-6f);
    }
}

TEST(BoxContacts, EarlyRejectionReachesTheCorners) {
    // Corner against corner: the centres are farther apart than the two largest half extents, but
    // the boxes overlap, so the search must run and find no separating axis.
    auto one = MakeBox(Vector3(), Vector3(1, 1, 1));
    // The bounding radius is the length of the half extents, reaching the corners. The centres
    // here are about 2.69 apart: more than 1 + 1, but less than twice 1.73, so the pair must not
    // be rejected early.
    EXPECT_NEAR(one->boundingRadius, std::sqrt(3.0f), 1e-6f);
    auto two = MakeBox(Vector3(1.9f, 1.9f, 0), Vector3(1, 1, 1));
    unsigned best = kNoAxis;
    EXPECT_TRUE(separatingAxisSearch(*one, *two, "test", &best));
    auto flat = MakeBox(Vector3(), Vector3(2, 0.5f, 1));
    // For unequal sides all three count: 4 + 0.25 + 1 = 5.25 under the root.
    EXPECT_NEAR(flat->boundingRadius, std::sqrt(5.25f), 1e-6f);
}
