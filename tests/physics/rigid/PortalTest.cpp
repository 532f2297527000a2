#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Fixtures.h"

using namespace physics;
using physics::testing::MakeBox;

TEST(Portal, SupportPoints) {
    const float h = std::sqrt(0.5f);
    const Quaternion turn(0, 0, h, h);  // 90 degrees about z
    Vector3 s = supportSphere(2.0f, turn, Vector3(1, 0, 0), Vector3(0, 3, 4));
    EXPECT_NEAR(s.x, 1.0f, 1e-6f);
    EXPECT_NEAR(s.y, 1.2f, 1e-6f);
    EXPECT_NEAR(s.z, 1.6f, 1e-6f);
    Vector3 b = supportBox(Vector3(1, 2, 3), turn, Vector3(), Vector3(1, 0.1f, -1));
    // Local x is world y and local y is world -x.
    EXPECT_NEAR(b.x, 2.0f, 1e-6f);
    EXPECT_NEAR(b.y, 1.0f, 1e-6f);
    EXPECT_NEAR(b.z, -3.0f, 1e-6f);
}

TEST(Portal, BoxBoxDepthAndNormal) {
    struct Case {
        const char* what;
        Vector3 pA, pB;
        Quaternion qB;
        int hit;
        Vector3 normal;  // from B toward A
        float depth;
    } cases[] = {
        // Offset sideways so the first support point is off the centre line.
        {"overlap 0.2 on y", Vector3(0.3f, 1.8f, 0.1f), Vector3(), Quaternion(), 1, Vector3(0, 1, 0), 0.2f},
        {"overlap 0.1 on x", Vector3(-1.9f, 0.2f, 0.3f), Vector3(), Quaternion(), 1, Vector3(-1, 0, 0), 0.1f},
        {"apart", Vector3(0.3f, 2.2f, 0.1f), Vector3(), Quaternion(), 0, Vector3(), 0},
        {"B turned about y", Vector3(0.1f, 1.9f, 0.2f), Vector3(), Quaternion(0, std::sin(0.15f), 0, std::cos(0.15f)), 1,
         Vector3(0, 1, 0), 0.1f},
    };
    for (const Case& k : cases) {
        Vector3 n;
        float depth;
        int hit = portalBoxBox(Vector3(1, 1, 1), Quaternion(), k.pA, Vector3(1, 1, 1), k.qB, k.pB, &n, &depth);
        ASSERT_EQ(hit, k.hit) << k.what;
        if (!hit) continue;
        EXPECT_NEAR(n.x, k.normal.x, 1e-3f) << k.what;
        EXPECT_NEAR(n.y, k.normal.y, 1e-3f) << k.what;
        EXPECT_NEAR(n.z, k.normal.z, 1e-3f) << k.what;
        EXPECT_NEAR(depth, k.depth, 2e-3f) << k.what;
    }
}

TEST(Portal, CoincidentCentresUseTheSmallOffset) {
    // m0 becomes (0.00001, 0, 0): the first support lies straight along -x and the test ends on
    // the centre line with the normal along -x.
    Vector3 n;
    float depth;
    ASSERT_EQ(portalBoxBox(Vector3(1, 1, 1), Quaternion(), Vector3(2, 3, 4), Vector3(1, 1, 1), Quaternion(),
                           Vector3(2, 3, 4), &n, &depth),
              1);
    EXPECT_FLOAT_EQ(n.x, -1.0f);
    EXPECT_FLOAT_EQ(n.y, 0.0f);
    EXPECT_NEAR(depth, 2.0f, 1e-4f);
    // Sphere against box: m1 = (-1, 1, 1) - (1, 0, 0), and the normal runs from m0 to it.
    ASSERT_EQ(portalSphereBox(1.0f, Quaternion(), Vector3(), Vector3(1, 1, 1), Quaternion(), Vector3(), &n, &depth), 1);
    Vector3 expected = Vector3(-2, 1, 1) - Vector3(0.00001f, 0, 0);
    expected.normalise();
    EXPECT_NEAR(n.x, expected.x, 1e-6f);
    EXPECT_NEAR(n.y, expected.y, 1e-6f);
    EXPECT_NEAR(depth, -std::sqrt(6.0f), 1e-4f);  // negative inside
}

TEST(Portal, CentreLineCaseGivesTheDepthBeyondTheOrigin) {
    // Aligned stacked boxes: the first support point lies on the line through the centres.
    Vector3 n;
    float depth;
    ASSERT_EQ(portalBoxBox(Vector3(0.5f, 0.5f, 0.5f), Quaternion(), Vector3(0, 0.95f, 0), Vector3(0.5f, 0.5f, 0.5f),
                           Quaternion(), Vector3(), &n, &depth),
              1);
    EXPECT_NEAR(n.y, 1.0f, 1e-6f);
    EXPECT_NEAR(depth, 0.05f, 1e-5f);
}

TEST(Portal, SphereBox) {
    Vector3 n;
    float depth;
    // Sphere of radius 0.5 at (0.2, 1.4, 0.1) over a unit box: 0.1 deep.
    ASSERT_EQ(portalSphereBox(0.5f, Quaternion(), Vector3(0.2f, 1.4f, 0.1f), Vector3(1, 1, 1), Quaternion(), Vector3(),
                              &n, &depth),
              1);
    EXPECT_NEAR(n.y, 1.0f, 1e-3f);
    EXPECT_NEAR(depth, -0.1f, 2e-3f);
    EXPECT_EQ(portalSphereBox(0.5f, Quaternion(), Vector3(0.2f, 1.6f, 0.1f), Vector3(1, 1, 1), Quaternion(),
                              Vector3(), &n, &depth),
              0);
}

TEST(Portal, NonFiniteInputAlwaysEnds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Vector3 pA;
        Quaternion qA;
    } cases[] = {
        {Vector3(nan, 0.5f, 0), Quaternion()},
        {Vector3(0.3f, 0.5f, 0.1f), Quaternion(nan, 0, 0, 1)},
        {Vector3(inf, 0, 0), Quaternion()},
        {Vector3(0.3f, 0.5f, 0.1f), Quaternion(inf, inf, 0, 0)},
    };
    for (const Case& c : cases) {
        Vector3 n;
        float depth;
        EXPECT_EQ(portalBoxBox(Vector3(1, 1, 1), c.qA, c.pA, Vector3(1, 1, 1), Quaternion(), Vector3(), &n, &depth), 0);
        EXPECT_EQ(portalSphereBox(0.5f, c.qA, c.pA, Vector3(1, 1, 1), Quaternion(), Vector3(), &n, &depth), 0);
    }
}

TEST(Portal, BoxAndStaticBoxNew) {
    auto one = MakeBox(Vector3(0.3f, 1.8f, 0.1f), Vector3(1, 1, 1));
    auto two = MakeBox(Vector3(), Vector3(1, 1, 1));
    Contact array[8];
    CollisionData data;
    data.reset(array, 8);
    data.friction = 0.99f;
    // Face on face: the corners of the overlap, half way between the faces, with two's face normal.
    ASSERT_EQ(boxAndStaticBoxNew(*one, *two, &data), 4);
    EXPECT_EQ(data.contactCount, 4);
    for (int i = 0; i < 4; ++i) {
        const Contact& c = array[i];
        EXPECT_EQ(c.m_body[0], one->body);
        EXPECT_EQ(c.m_body[1], two->body);
        EXPECT_FLOAT_EQ(c.m_contactNormal.y, 1.0f);
        EXPECT_NEAR(c.m_penetration, 0.2f, 1e-5f);
        EXPECT_NEAR(c.m_contactPoint.y, 0.9f, 1e-5f);
        EXPECT_TRUE(std::fabs(c.m_contactPoint.x + 0.7f) < 1e-5f || std::fabs(c.m_contactPoint.x - 1.0f) < 1e-5f);
        EXPECT_TRUE(std::fabs(c.m_contactPoint.z + 0.9f) < 1e-5f || std::fabs(c.m_contactPoint.z - 1.0f) < 1e-5f);
    }

    // Edge across edge: one contact between the two edges.
    // One turned 45 degrees about x, the other about z: an edge along x meets an edge along z.
    auto across = MakeBox(Vector3(0, 2.3f, 0), Vector3(1, 1, 1), Quaternion(0.38268343f, 0, 0, 0.92387953f));
    auto below = MakeBox(Vector3(), Vector3(1, 1, 1), Quaternion(0, 0, 0.38268343f, 0.92387953f));
    data.reset(array, 8);
    ASSERT_EQ(boxAndStaticBoxNew(*across, *below, &data), 1);
    EXPECT_NEAR(array[0].m_contactNormal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(array[0].m_contactPoint.x, 0.0f, 1e-3f);
    EXPECT_NEAR(array[0].m_contactPoint.z, 0.0f, 1e-3f);
    EXPECT_GT(array[0].m_penetration, 0.0f);

    data.reset(array, 2);
    EXPECT_EQ(boxAndStaticBoxNew(*one, *two, &data), 2);  // no more than the room left
    data.reset(array, 8);

    auto apart = MakeBox(Vector3(0, 2.5f, 0), Vector3(1, 1, 1));
    EXPECT_EQ(boxAndStaticBoxNew(*apart, *two, &data), 0);
    data.contactsLeft = 0;
    EXPECT_EQ(boxAndStaticBoxNew(*one, *two, &data), 0);
}

TEST(Portal, BoxAndStaticBox2ContactsAndSigns) {
    struct Case {
        const char* what;
        Vector3 position, halfSize;
        int room;
        int expected;
    } cases[] = {
        {"resting on the top face", Vector3(0.1f, 0.9f, -0.2f), Vector3(0.5f, 0.5f, 0.5f), 16, 5},
        {"wholly inside", Vector3(0.3f, 0.1f, 0), Vector3(0.2f, 0.2f, 0.2f), 16, 9},
        {"room for three", Vector3(0.3f, 0.1f, 0), Vector3(0.2f, 0.2f, 0.2f), 3, 3},
        {"above", Vector3(0, 1.2f, 0), Vector3(0.5f, 0.5f, 0.5f), 16, 0},
    };
    auto obstacle = MakeBox(Vector3(), Vector3(2, 0.5f, 2));
    obstacle->flags |= 1;
    for (const Case& c : cases) {
        auto box = MakeBox(c.position, c.halfSize);
        Contact array[16];
        CollisionData data;
        data.reset(array, c.room);
        int n = boxAndStaticBox2(*box, *obstacle, &data);
        EXPECT_EQ(n, c.expected) << c.what;
        EXPECT_LE(n, 9);
        EXPECT_EQ(data.contactCount, c.expected) << c.what;
        for (int i = 0; i < data.contactCount; ++i) {
            const Contact& k = array[i];
            EXPECT_EQ(k.m_body[0], box->body) << c.what;
            EXPECT_EQ(k.m_body[1], nullptr) << c.what;
            EXPECT_GT(k.m_penetration, 0.0f) << c.what;  // overlapping: positive for corners and sphere
        }
        if (c.expected == 5) {
            for (int i = 0; i < 5; ++i) EXPECT_NEAR(array[i].m_contactNormal.y, 1.0f, 1e-3f);
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(array[i].m_penetration, 0.1f, 1e-5f);
            EXPECT_NEAR(array[4].m_penetration, 0.1f, 2e-3f);  // the inscribed sphere
        }
    }
}
