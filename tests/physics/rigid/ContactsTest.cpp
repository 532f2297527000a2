#include <gtest/gtest.h>

#include "Fixtures.h"

using namespace physics;
using physics::testing::MakeBox;

namespace {

// A contact under a box's centre of mass with the ground as the other side.
Contact GroundContact(RigidBody* body, float friction, float restitution, float penetration = 0.0f) {
    Contact c;
    c.m_contactPoint = body->m_position;
    c.m_contactNormal = Vector3(0, 1, 0);
    c.m_penetration = penetration;
    c.setBodyData(body, nullptr, friction, restitution);
    return c;
}

}  // namespace

TEST(Contacts, DesiredDeltaVelocityBouncesOnlyFastContacts) {
    // Restitution 0.7: a resting contact (closing at 0.25 or slower) is only stopped; a faster one
    // bounces, and the bounce stays what it was when the contact velocity changes later.
    struct Case {
        float closing;  // contact velocity along the normal
        float desired;
        float after;  // the change still wanted once the contact separates at 0.1
    } cases[] = {
        {-0.2f, 0.2f, -0.1f},
        {-3.0f, 5.1f, 2.0f},
        {-0.25f, 0.25f, -0.1f},
        {-0.26f, 0.442f, 0.082f},
        {0.1f, -0.1f, -0.1f},
    };
    auto box = MakeBox(Vector3(), Vector3(1, 1, 1));
    for (const Case& k : cases) {
        Contact c = GroundContact(box->body, 0.99f, 0.7f);
        c.m_contactVelocity = Vector3(k.closing, 0, 0);
        c.calculateDesiredDeltaVelocity(1.0f / 60);
        EXPECT_NEAR(c.desiredDeltaVelocity, k.desired, 1e-6f) << k.closing;
        c.m_contactVelocity.x = 0.1f;
        c.updateDesiredDeltaVelocity();
        EXPECT_NEAR(c.desiredDeltaVelocity, k.after, 1e-6f) << k.closing;
    }
}

TEST(Contacts, PreparationSwapsAMissingFirstBody) {
    auto box = MakeBox(Vector3(0, 1, 0), Vector3(1, 1, 1));
    Contact c;
    c.m_contactPoint = Vector3(0, 0, 0);
    c.m_contactNormal = Vector3(0, -1, 0);
    c.setBodyData(nullptr, box->body, 0.0f, 0.0f);
    c.calculateInternals(1.0f / 60);
    EXPECT_EQ(c.m_body[0], box->body);
    EXPECT_EQ(c.m_body[1], nullptr);
    EXPECT_EQ(c.m_contactNormal.y, 1.0f);
    EXPECT_FLOAT_EQ(c.m_relativeContactPosition[0].y, -1.0f);
    // The basis rows are the normal and two tangents.
    EXPECT_FLOAT_EQ(c.contactToWorld.row[0].y, 1.0f);
    EXPECT_FLOAT_EQ(c.contactToWorld.row[1] * c.contactToWorld.row[0], 0.0f);
    EXPECT_FLOAT_EQ(c.contactToWorld.row[2] * c.contactToWorld.row[1], 0.0f);
}

TEST(Contacts, VelocityChange) {
    struct Case {
        const char* what;
        float friction;
        bool inWater;
        Vector3 velocity, after;
    } cases[] = {
        {"frictionless", 0.0f, false, Vector3(0, -0.5f, 0), Vector3(0, 0, 0)},
        {"dry change above 1 gets 0.75", 0.0f, false, Vector3(0, -2, 0), Vector3(0, -0.5f, 0)},
        {"in water: waterFactor 0.1", 0.0f, true, Vector3(0, -2, 0), Vector3(0, -1.8f, 0)},
        {"friction sticks", 0.99f, false, Vector3(0.2f, -0.5f, 0), Vector3(0, 0, 0)},
        {"friction slides on the cone", 0.99f, false, Vector3(3, -0.5f, 0), Vector3(3 - 0.99f * 0.5f, 0, 0)},
    };
    for (const Case& k : cases) {
        auto box = MakeBox(Vector3(0, 1, 0), Vector3(1, 1, 1));
        RigidBody* b = box->body;
        b->setVelocity(k.velocity);
        if (k.inWater) {
            b->contactFlags = RigidBody::kInWater;
            b->waterFactor = 0.1f;
        }
        Contact c = GroundContact(b, k.friction, 0.0f);
        c.calculateInternals(1.0f / 60);
        Vector3 dv[2], dr[2];
        c.applyVelocityChange(dv, dr);
        EXPECT_NEAR(b->m_velocity.x, k.after.x, 1e-5f) << k.what;
        EXPECT_NEAR(b->m_velocity.y, k.after.y, 1e-5f) << k.what;
        EXPECT_NEAR(b->m_velocity.z, k.after.z, 1e-5f) << k.what;
    }
}

TEST(Contacts, PositionChangeSplitsByInverseMass) {
    auto a = MakeBox(Vector3(0, 1, 0), Vector3(1, 1, 1), Quaternion(), 1.0f);
    auto b = MakeBox(Vector3(0, -1, 0), Vector3(1, 1, 1), Quaternion(), 3.0f);
    Contact c;
    c.m_contactPoint = Vector3(0, 0, 0);
    c.m_contactNormal = Vector3(0, 1, 0);
    c.m_penetration = 0.4f;
    c.setBodyData(a->body, b->body, 0.0f, 0.0f);
    c.calculateInternals(1.0f / 60);
    Vector3 lin[2], ang[2];
    float scale[2];
    c.applyPositionChange(lin, ang, scale, c.m_penetration);
    // Contact under both centres: no turning, moves 3:1 by inverse mass.
    EXPECT_NEAR(a->body->m_position.y, 1.3f, 1e-6f);
    EXPECT_NEAR(b->body->m_position.y, -1.1f, 1e-6f);
    EXPECT_EQ(scale[0], 1.0f);

    // Two immovable bodies stay where they are.
    a->body->setInverseMass(0);
    a->body->setInverseInertiaTensor(Matrix3());
    a->body->calculateDerivedData();
    b->body->setInverseMass(0);
    b->body->setInverseInertiaTensor(Matrix3());
    b->body->calculateDerivedData();
    c.applyPositionChange(lin, ang, scale, c.m_penetration);
    EXPECT_NEAR(a->body->m_position.y, 1.3f, 1e-6f);
    c.friction = 0.0f;
    c.desiredDeltaVelocity = 1.0f;
    Vector3 dv[2], dr[2];
    c.applyVelocityChange(dv, dr);
    EXPECT_EQ(a->body->m_velocity.squareMagnitude(), 0.0f);
}

TEST(Contacts, ResolverRunsFivePassesAndHonoursItsEpsilons) {
    struct Case {
        const char* what;
        float penetration;
        float closing;
        bool moved;
        bool pushed;
    } cases[] = {
        {"deep and closing", 0.05f, -0.5f, true, true},
        {"below both epsilons", 0.005f, -0.005f, false, false},
    };
    for (const Case& k : cases) {
        auto box = MakeBox(Vector3(0, 1, 0), Vector3(1, 1, 1));
        box->body->setVelocity(Vector3(0, k.closing, 0));
        Contact contacts[1] = {GroundContact(box->body, 0.99f, 0.0f, k.penetration)};
        ContactResolver resolver(2048, 0.01f, 0.01f);
        resolver.resolveContacts(contacts, 1, 1.0f / 60);
        EXPECT_EQ(resolver.positionIterationsUsed, 5u) << k.what;
        EXPECT_EQ(box->body->m_position.y != 1.0f, k.moved) << k.what;
        EXPECT_EQ(box->body->m_velocity.y != k.closing, k.pushed) << k.what;
        EXPECT_LE(resolver.velocityIterationsUsed, 5u) << k.what;
    }

    // A body that cannot respond keeps asking: each of the five velocity passes tries both contacts
    // again, however many iterations are configured.
    {
        auto fixed = MakeBox(Vector3(0, 1, 0), Vector3(1, 1, 1));
        fixed->body->setInverseMass(0);
        fixed->body->setInverseInertiaTensor(Matrix3());
        fixed->body->calculateDerivedData();
        fixed->body->setVelocity(Vector3(0, -0.5f, 0));
        Contact both[2] = {GroundContact(fixed->body, 0.0f, 0.0f, 0.05f), GroundContact(fixed->body, 0.99f, 0.0f)};
        ContactResolver resolver(2048, 0.01f, 0.01f);
        resolver.resolveContacts(both, 2, 1.0f / 60);
        EXPECT_EQ(resolver.positionIterationsUsed, 5u);
        EXPECT_EQ(resolver.velocityIterationsUsed, 10u);
        EXPECT_EQ(fixed->body->m_position.y, 1.0f);
    }

    // Nothing runs for an empty list or an invalid set-up.
    auto box = MakeBox(Vector3(0, 1, 0), Vector3(1, 1, 1));
    box->body->setVelocity(Vector3(0, -0.5f, 0));
    Contact contacts[1] = {GroundContact(box->body, 0.99f, 0.0f, 0.05f)};
    ContactResolver zero(0, 0.01f, 0.01f);
    zero.resolveContacts(contacts, 1, 1.0f / 60);
    ContactResolver negative(10, 0.01f, -1.0f);
    EXPECT_FALSE(negative.isValid());
    negative.resolveContacts(contacts, 1, 1.0f / 60);
    ContactResolver fine(10, 0.01f, 0.01f);
    fine.resolveContacts(contacts, 0, 1.0f / 60);
    EXPECT_EQ(box->body->m_position.y, 1.0f);
    EXPECT_EQ(zero.positionIterationsUsed + negative.positionIterationsUsed + fine.positionIterationsUsed, 0u);
}

TEST(Contacts, ResolverWakesASleepingBodyTouchedByAnAwakeOne) {
    auto top = MakeBox(Vector3(0, 2.9f, 0), Vector3(1, 1, 1));
    auto bottom = MakeBox(Vector3(0, 1, 0), Vector3(1, 1, 1));
    bottom->body->setAwake(false);
    top->body->setVelocity(Vector3(0, -1, 0));
    Contact contacts[1];
    contacts[0].m_contactPoint = Vector3(0, 1.95f, 0);
    contacts[0].m_contactNormal = Vector3(0, 1, 0);
    contacts[0].m_penetration = 0.1f;
    contacts[0].setBodyData(top->body, bottom->body, 0.99f, 0.7f);
    ContactResolver resolver(2048, 0.01f, 0.01f);
    resolver.resolveContacts(contacts, 1, 1.0f / 60);
    EXPECT_TRUE(bottom->body->getAwake());
    // Woken at the end of the call: in it the sleeper held like the ground (its own contacts with
    // what it rests on were not generated while it slept), and the top box bounced off it.
    EXPECT_EQ(bottom->body->m_velocity.squareMagnitude(), 0.0f);
    EXPECT_EQ(bottom->body->m_position.y, 1.0f);
    EXPECT_GT(top->body->m_velocity.y, 0.0f);
    // From the next call on it moves.
    contacts[0].m_penetration = 0.1f;
    top->body->setVelocity(Vector3(0, -1, 0));
    resolver.resolveContacts(contacts, 1, 1.0f / 60);
    EXPECT_LT(bottom->body->m_velocity.y, 0.0f);
}

TEST(Contacts, RestingContactLeavesTheSleeperAsleepAndInPlace) {
    // The top box closes at one step of gravity: the bottom one holds like the ground.
    auto top = MakeBox(Vector3(0, 2.95f, 0), Vector3(1, 1, 1));
    auto bottom = MakeBox(Vector3(0, 1, 0), Vector3(1, 1, 1));
    bottom->body->setAwake(false);
    top->body->setVelocity(Vector3(0, -9.8f / 60, 0));
    Contact contacts[1];
    contacts[0].m_contactPoint = Vector3(0, 1.975f, 0);
    contacts[0].m_contactNormal = Vector3(0, 1, 0);
    contacts[0].m_penetration = 0.05f;
    contacts[0].setBodyData(top->body, bottom->body, 0.99f, 0.7f);
    ContactResolver resolver(2048, 0.01f, 0.01f);
    resolver.resolveContacts(contacts, 1, 1.0f / 60);
    EXPECT_FALSE(bottom->body->getAwake());
    EXPECT_EQ(bottom->body->m_position.y, 1.0f);
    EXPECT_EQ(bottom->body->m_velocity.squareMagnitude(), 0.0f);
    // The top box alone takes the whole correction: stopped, and lifted out of the overlap.
    EXPECT_NEAR(top->body->m_velocity.y, 0.0f, 1e-4f);
    EXPECT_NEAR(top->body->m_position.y, 3.0f, 1e-4f);
}

TEST(Contacts, PositionPassesShowEachMoveToEveryContactOfTheMovedBodies) {
    // Three boxes, each sharing contacts with the others and the ground, listed so that no body's
    // contacts are neighbours in the array. Each contact's penetration after the passes must be
    // what the bodies' moves did to its two points. The points lie on the line through the centres,
    // along the normal: the moves are straight lifts, which the penetrations follow exactly.
    auto low = MakeBox(Vector3(0, 0.45f, 0), Vector3(1, 0.5f, 1), Quaternion(), 2.0f);
    auto mid = MakeBox(Vector3(0, 1.4f, 0), Vector3(0.8f, 0.5f, 0.8f), Quaternion(), 1.0f);
    auto top = MakeBox(Vector3(0, 2.35f, 0), Vector3(0.6f, 0.5f, 0.6f), Quaternion(), 0.5f);
    struct Case {
        RigidBody* body0;
        RigidBody* body1;
        Vector3 point;
        float penetration;
    };
    const Case cases[] = {
        {top->body, mid->body, Vector3(0, 1.87f, 0), 0.04f},
        {low->body, nullptr, Vector3(0, -0.03f, 0), 0.06f},
        {mid->body, low->body, Vector3(0, 0.92f, 0), 0.05f},
        {top->body, mid->body, Vector3(0, 1.88f, 0), 0.03f},
        {low->body, nullptr, Vector3(0, -0.05f, 0), 0.04f},
        {mid->body, low->body, Vector3(0, 0.93f, 0), 0.06f},
        {top->body, nullptr, Vector3(0, 1.9f, 0), 0.0f},  // below the epsilon: only moved
    };
    constexpr int kCount = sizeof(cases) / sizeof(cases[0]);
    Contact contacts[kCount];
    Vector3 local[kCount][2];
    for (int i = 0; i < kCount; ++i) {
        contacts[i].m_contactPoint = cases[i].point;
        contacts[i].m_contactNormal = Vector3(0, 1, 0);
        contacts[i].m_penetration = cases[i].penetration;
        contacts[i].setBodyData(cases[i].body0, cases[i].body1, 0.99f, 0.0f);
        for (int k = 0; k < 2; ++k)
            if (RigidBody* b = k == 0 ? cases[i].body0 : cases[i].body1) local[i][k] = b->getPointInLocalSpace(cases[i].point);
    }
    ContactResolver resolver(2048, 0.01f, 0.01f);
    resolver.resolveContacts(contacts, kCount, 1.0f / 60);
    for (auto* b : {low->body, mid->body, top->body}) b->calculateDerivedData();
    for (int i = 0; i < kCount; ++i) {
        float lift = 0.0f;  // how far the moves parted the contact's two points along the normal
        for (int k = 0; k < 2; ++k) {
            RigidBody* b = k == 0 ? cases[i].body0 : cases[i].body1;
            if (!b) continue;
            const float moved = b->getPointInWorldSpace(local[i][k]).y - cases[i].point.y;
            lift += k == 0 ? moved : -moved;
        }
        EXPECT_NEAR(contacts[i].m_penetration, cases[i].penetration - lift, 1e-5f) << "contact " << i;
    }
    // Every body moved: the check above saw moves of each.
    EXPECT_GT(resolver.positionIterationsUsed, 0u);
    EXPECT_GT(low->body->m_position.y, 0.45f);
}
