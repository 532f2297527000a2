/*
 * Drives the debris manager against a live physics world and checks obstacle slots, frame timing,
 * blasts and owned bodies. Obstacles and bodies go in through the manager or straight into its
 * world, Update carries them into the simulation, and results are read back from the world, the
 * body records or the owner lookup. The fixture creates the world first, because spawning a body
 * fails without one.
 */
#include <gtest/gtest.h>

#include "physics/manager/DebrisManager.h"
#include "physics/debris/BlastSphere.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/rigid/Primitives.h"
#include "physics/rigid/RigidBody.h"

using physics::ExplosionFramework;

namespace {
// Returning 0 reports that there is no ground here, and the output plane is left unwritten.
int32_t NoGround(const zylib::Vector4&, zylib::Vector4*) { return 0; }

// Each test starts with a new world that has no ground, so nothing lands unless the test installs
// another plane source.
struct ManagerWorld : ::testing::Test {
    COrv7DebrisManager m;
    void SetUp() override {
        m.CreateWorld();
        m.GetWorld()->setGroundPlaneSource(&NoGround);
    }
};
}  // namespace

TEST_F(ManagerWorld, ObstacleSlots) {
    EXPECT_EQ(m.GetWorld()->modeValue, 1);
    // Slot 4 is out of range: the call must change nothing, so slot 0 is still the first free one.
    m.SetObstacle(4, 1, 0, 0, 0, 0, 2, 2, 2);
    EXPECT_EQ(m.FindFreeObstacle(), 0);
    // Angles go in as degrees and sizes as full lengths: 90 becomes 1.5707963 radians, and a z
    // size of 6 becomes a half extent of 3.
    for (uint32_t i = 0; i < 4; ++i) m.SetObstacle(i, 1, 10.0f * i, 0, 0, 90.0f, 2, 4, 6);
    EXPECT_EQ(m.FindFreeObstacle(), -1);
    EXPECT_NEAR(m.m_aStaticBoxes[2].fYaw, 1.5707963f, 1e-6f);
    EXPECT_FLOAT_EQ(m.m_aStaticBoxes[2].vHalfExtents.z, 3.0f);
    // A zero second argument frees the slot, and the search then returns that gap.
    m.SetObstacle(2, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(m.FindFreeObstacle(), 2);
    m.Update(1.0f / 30.0f);
    // Obstacles reach the world during Update; with slot 2 freed, three of the four remain.
    ASSERT_EQ(m.GetWorld()->getStaticBoxCount(), 3u);
    EXPECT_NE(m.GetWorld()->getStaticBox(0)->flags & ExplosionFramework::kStatic, 0u);
    m.Update(1.0f / 30.0f);
    EXPECT_EQ(m.GetWorld()->getStaticBoxCount(), 3u);  // rebuilt, not added to
    m.DestroyWorld();
    // Destroying the world empties the obstacle slots too, so slot 0 is free again.
    EXPECT_EQ(m.FindFreeObstacle(), 0);
    EXPECT_EQ(m.GetWorld(), nullptr);
}

TEST_F(ManagerWorld, ZeroFrameTimeUsesInverseStepThirty) {
    physics::DebrisBox* b = m.GetWorld()->AddBody();
    b->Setup(physics::Vector3(1, 50, 2), physics::Quaternion(), physics::Vector3(1, 2, 3), physics::Vector3(0, -5, 0),
             10.0f, 0.95f, 1.0f, 0.8f);
    m.GetWorld()->duration = 0.0f;
    m.Update(0.0f);
    // A frame time of zero has no inverse, so 30 is used; 0.05 below gives 1 / 0.05 = 20.
    EXPECT_FLOAT_EQ(m.GetInverseStep(), 30.0f);
    EXPECT_FLOAT_EQ(b->body->getPosition().y, 50.0f);
    ASSERT_EQ(m.GetBodyRecordCount(), 1);
    const float* r = m.GetBodyRecord(0);
    // The record holds the box's bounds: lowest x is 1 - 1 = 0, lowest y is 50 - 2 = 48, and
    // highest z, at index 6, is 2 + 3 = 5.
    EXPECT_FLOAT_EQ(r[0], 0.0f);
    EXPECT_FLOAT_EQ(r[1], 48.0f);
    EXPECT_FLOAT_EQ(r[6], 5.0f);
    m.Update(0.05f);
    EXPECT_FLOAT_EQ(m.GetInverseStep(), 20.0f);
}

TEST_F(ManagerWorld, Blasts) {
    const zylib::Vector4 at{0, 10, 0, 1};
    // A direction pointing straight down is refused and adds no blast, while one with a horizontal
    // part is accepted.
    EXPECT_EQ(m.SpawnDirectedBlast(at, zylib::Vector4{0, -1, 0, 0}, 100, 5, 1), nullptr);
    EXPECT_EQ(m.GetWorld()->getBlastCount(), 0u);
    ASSERT_NE(m.SpawnDirectedBlast(at, zylib::Vector4{0, -1, 2, 0}, 100, 0.0f, 1), nullptr);
    physics::BlastSphere* d = m.GetWorld()->getBlast(0);
    EXPECT_EQ(d->blastFlags, physics::BlastSphere::kDirectional);
    // A zero radius is raised to a small minimum, 0.1 here and 0.01 for the plain blast below.
    EXPECT_FLOAT_EQ(d->radius, 0.1f);
    EXPECT_FLOAT_EQ(d->body->getVelocity().z, 1.0f);
    EXPECT_FLOAT_EQ(d->torqueFactor, 0.5f);
    ASSERT_NE(m.SpawnBlast(nullptr, nullptr, nullptr, 50, 0.0f, 0.5f, 0, 1), nullptr);
    EXPECT_FLOAT_EQ(m.GetWorld()->getBlast(1)->radius, 0.01f);
    // A reset leaves running blasts alone.
    m.ClearWorld();
    EXPECT_EQ(m.GetWorld()->getBlastCount(), 2u);
}

namespace {
// Level ground through the origin, normal up; returning 1 says the plane was filled in.
int32_t FlatGround(const zylib::Vector4&, zylib::Vector4* plane) {
    *plane = {0.0f, 1.0f, 0.0f, 0.0f};
    return 1;
}
}  // namespace

TEST_F(ManagerWorld, AnOwnedBodyFallsUnderGravityLandsAndIsReleased) {
    COrv7DebrisManager none;  // no world: nothing spawns
    EXPECT_FALSE(none.SpawnBody(nullptr, {0.0f, 100.0f, 0.0f, 1.0f}, 5.0f, 1.0f, 50.0f, 0));
    m.GetWorld()->setGroundPlaneSource(&FlatGround);
    auto* owner = reinterpret_cast<ORV::COrv7ObjBase*>(&m);  // only compared, never read
    ASSERT_TRUE(m.SpawnBody(owner, {10.0f, 100.0f, -20.0f, 1.0f}, 4.0f, 1.0f, 50.0f, COrv7DebrisManager::kAlternateBody));
    ASSERT_EQ(m.GetOwnedBodies().size(), 1u);
    EXPECT_FLOAT_EQ(m.GetOwnedBodies()[0].fSpin, 25.0f);
    EXPECT_EQ(m.GetOwnedBodies()[0].nKind, COrv7DebrisManager::kAlternateBody);
    const physics::RigidBody* b = m.GetOwnedBodies()[0].pBox->body;
    // Mass grows with the cube of the size: 64 * 4.1882477 is about 268.05.
    EXPECT_NEAR(1.0f / b->getInverseMass(), 4.0f * 4.0f * 4.0f * 4.1882477f, 0.01f);
    zylib::Vector4 p;
    // Starts as true so that the false expected below proves the call wrote it.
    bool bLanded = true;
    ASSERT_TRUE(m.GetOwnedBody(owner, &p, &bLanded));
    EXPECT_FALSE(bLanded);
    // One second of frames: about half of g under a second's fall.
    for (int i = 0; i < 30; ++i) {
        m.GetWorld()->duration = 1.0f / 30.0f;
        m.Update(1.0f / 30.0f);
    }
    ASSERT_TRUE(m.GetOwnedBody(owner, &p, &bLanded));
    EXPECT_NEAR(p.y, 100.0f - 4.9f, 0.5f);
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    EXPECT_FALSE(bLanded);
    // It strikes the ground with its centre about one radius up.
    int nFrame = 0;
    // Falling from 100 to 4 takes about 4.4 seconds, so 240 more frames are ample, and the limit
    // ends the loop if the body never lands.
    for (; nFrame < 30 * 8 && !bLanded; ++nFrame) {
        m.GetWorld()->duration = 1.0f / 30.0f;
        m.Update(1.0f / 30.0f);
        ASSERT_TRUE(m.GetOwnedBody(owner, &p, &bLanded));
    }
    EXPECT_TRUE(bLanded);
    EXPECT_NEAR(p.y, 4.0f, 1.5f);
    EXPECT_FALSE(m.GetOwnedBody(nullptr, &p, nullptr));
    // Release must also take the body out of the world, not just forget its owner.
    m.ReleaseOwnedBodies(owner);
    EXPECT_FALSE(m.GetOwnedBody(owner, &p, nullptr));
    EXPECT_EQ(m.GetWorld()->getBodyCount(), 0u);
    // A full world spawns nothing; clearing the world forgets the owners.
    for (uint32_t i = 0; i < ExplosionFramework::kMaxBodies; ++i)
        EXPECT_TRUE(m.SpawnBody(owner, {0.0f, 50.0f, 0.0f, 1.0f}, 1.0f, 1.0f, 1.0f, 0));
    EXPECT_FALSE(m.SpawnBody(owner, {0.0f, 50.0f, 0.0f, 1.0f}, 1.0f, 1.0f, 1.0f, 0));
    m.ClearWorld();
    EXPECT_TRUE(m.GetOwnedBodies().empty());
    EXPECT_FALSE(m.GetOwnedBody(owner, &p, nullptr));
}
