/*
 * Steps a small world of debris boxes and blasts and checks landing effects, contact flags, list
 * limits, blast growth and pushes, and coming to rest. The framework gets its ground plane,
 * surface kind and effect output through plain function pointers, which the fixture points at
 * stubs. One stub gathers the effects in a global list that SetUp empties. Tests place boxes, call
 * Update or one of its stages, then read the bodies and that list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/Vector.h"
#include "physics/debris/BlastSphere.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/rigid/Primitives.h"
#include "physics/rigid/RigidBody.h"

using physics::BlastSphere;
using physics::DebrisBox;
using physics::ExplosionFramework;
using physics::Quaternion;
using physics::Vector3;

namespace {
struct Effect {
    int32_t number;
    Vector3 point;
};
// Global because the effect sink is a bare function pointer and cannot carry an object. It must be
// emptied before each test, or counts would include earlier landings.
std::vector<Effect> g_effects;
void Record(int32_t n, const Vector3& p) { g_effects.push_back({n, p}); }
// The plane is the normal (0, 1, 0) with offset 0, and the result 1 says that ground was found.
// NoGround answers 0 and leaves the output unwritten.
int32_t FlatGround(const zylib::Vector4&, zylib::Vector4* plane) {
    *plane = zylib::Vector4{0, 1, 0, 0};
    return 1;
}
int32_t NoGround(const zylib::Vector4&, zylib::Vector4*) { return 0; }
int32_t Land(float, float) { return 0; }
int32_t Water(float, float) { return 1; }

struct DebrisWorld : ::testing::Test {
    ExplosionFramework fw;
    void SetUp() override {
        g_effects.clear();
        fw.setGroundPlaneSource(&FlatGround);
        fw.setImpactEffectSink(&Record);
        fw.setSurfaceSource(&Land);
        fw.duration = 1.0f / 30.0f;
    }
    // A cube of half size 0.5 and mass 10, with linear damping 0.95, inertia scale 1 and angular
    // damping 0.8. On flat ground at 0 it therefore rests with its centre at y = 0.5.
    DebrisBox* Box(const Vector3& at, const Vector3& velocity = Vector3(0, 0, 0)) {
        DebrisBox* b = fw.AddBody();
        b->Setup(at, Quaternion(), Vector3(0.5f, 0.5f, 0.5f), velocity, 10.0f, 0.95f, 1.0f, 0.8f);
        b->calculateInternals();
        return b;
    }
};
}  // namespace

TEST(DebrisWorldTable, LandingEffectBySpeed) {
    struct {
        float speed;
        int32_t ground, water;
    } cases[] = {{21.0f, 64, 65}, {20.0f, 66, 67}, {5.01f, 66, 67}, {5.0f, 68, 69},
                 {1.01f, 68, 69}, {1.0f, -1, -1},  {0.0f, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ExplosionFramework::ImpactEffectFor(c.speed, false), c.ground) << c.speed;
        EXPECT_EQ(ExplosionFramework::ImpactEffectFor(c.speed, true), c.water) << c.speed;
    }
}

TEST_F(DebrisWorld, ListsAreCapped) {
    for (uint32_t i = 0; i < ExplosionFramework::kMaxBodies; ++i) ASSERT_NE(fw.AddBody(), nullptr);
    EXPECT_EQ(fw.AddBody(), nullptr);
    for (uint32_t i = 0; i < ExplosionFramework::kMaxBlasts; ++i) ASSERT_NE(fw.NewBlast(), nullptr);
    EXPECT_EQ(fw.NewBlast(), nullptr);
    EXPECT_EQ(fw.AddBlast(nullptr, Vector3(0, 0, 0), 1, Vector3(0, 0, 0), 1, 1, 0, 1), nullptr);
    DebrisBox* second = fw.getBody(1);
    DebrisBox* third = fw.getBody(2);
    // Removal closes the gap and keeps the order, so indices held by callers shift down by one
    // while the box pointers stay the same.
    fw.RemoveBody(fw.getBody(0));
    EXPECT_EQ(fw.getBody(0), second);
    EXPECT_EQ(fw.getBody(1), third);
    DebrisBox stranger;
    // A box that is not in the list is ignored; the count drops only for the real removal before
    // it.
    fw.RemoveBody(&stranger);
    EXPECT_EQ(fw.getBodyCount(), ExplosionFramework::kMaxBodies - 1);
}

TEST_F(DebrisWorld, LandingStartsOneEffectPerTouch) {
    // With its centre at 0.4 the cube already reaches 0.1 below the ground, so the first step
    // finds the contact. A speed of 21 lies above the limit of 20 and gives effect 64.
    DebrisBox* b = Box(Vector3(0, 0.4f, 0), Vector3(0, -21.0f, 0));
    fw.Update();
    ASSERT_EQ(g_effects.size(), 1u);
    EXPECT_EQ(g_effects[0].number, 64);
    EXPECT_NE(b->body->contactFlags & ExplosionFramework::kOnGround, 0u);
    EXPECT_EQ(b->body->contactFlags & ExplosionFramework::kOnWater, 0u);
    // The on-ground flag remembers the touch, so continued contact starts no further effect.
    for (int i = 0; i < 10; ++i) fw.Update();
    EXPECT_EQ(g_effects.size(), 1u);
    // Lifted off and landing again.
    b->body->setPosition(0, 5, 0);
    b->body->setVelocity(Vector3(0, 0, 0));
    // Position and velocity were set directly, so the derived data is computed afresh before the
    // next step uses it.
    b->body->calculateDerivedData();
    fw.Update();
    // Leaving the ground has to clear the flag; otherwise the second landing would count as the
    // same touch and stay silent.
    EXPECT_EQ(b->body->contactFlags & ExplosionFramework::kOnGround, 0u);
    b->body->setPosition(0, 0.45f, 0);
    b->body->setVelocity(Vector3(0, -8.0f, 0));
    b->body->calculateDerivedData();
    fw.Update();
    ASSERT_EQ(g_effects.size(), 2u);
    EXPECT_EQ(g_effects[1].number, 66);
}

TEST_F(DebrisWorld, WaterLandingMarksTheBody) {
    fw.setSurfaceSource(&Water);
    DebrisBox* b = Box(Vector3(0, 0.4f, 0), Vector3(0, -3.0f, 0));
    fw.Update();
    ASSERT_EQ(g_effects.size(), 1u);
    EXPECT_EQ(g_effects[0].number, 69);
    EXPECT_NE(b->body->contactFlags & ExplosionFramework::kOnWater, 0u);
}

TEST_F(DebrisWorld, NoGroundLeavesTheFlagsAlone) {
    fw.setGroundPlaneSource(&NoGround);
    DebrisBox* b = Box(Vector3(0, 0.4f, 0), Vector3(0, -21.0f, 0));
    // Set by hand to show that, without a ground answer, the step neither clears an old flag nor
    // adds one.
    b->body->contactFlags = ExplosionFramework::kOnGround;
    fw.Update();
    EXPECT_EQ(b->body->contactFlags, ExplosionFramework::kOnGround);
    EXPECT_TRUE(g_effects.empty());
}

TEST_F(DebrisWorld, AStepOfNoDurationOrPausedChangesNothing) {
    DebrisBox* b = Box(Vector3(0, 0.4f, 0), Vector3(0, -21.0f, 0));
    // A marker value: generating contacts would replace the 7. Both passes can share one box
    // because neither may move it.
    fw.cData.contactCount = 7;
    for (int pass = 0; pass < 2; ++pass) {
        fw.duration = pass == 0 ? 0.0f : 1.0f / 30.0f;
        fw.paused = pass == 0 ? 0 : 1;
        fw.Update();
        EXPECT_FLOAT_EQ(b->body->getPosition().y, 0.4f);
        EXPECT_FLOAT_EQ(b->body->getVelocity().y, -21.0f);
        EXPECT_EQ(fw.cData.contactCount, 7);
        EXPECT_TRUE(g_effects.empty());
    }
}

TEST_F(DebrisWorld, AGrowingBlastWidensAndWeakens) {
    fw.setGroundPlaneSource(&NoGround);
    ASSERT_NE(fw.AddBlast(nullptr, Vector3(0, 50, 0), 100.0f, Vector3(0, 0, 0), 10.0f, 1.0f, BlastSphere::kGrows, 1.0f),
              nullptr);
    BlastSphere* blast = fw.getBlast(0);
    fw.UpdateObjects(0.25f);
    EXPECT_FLOAT_EQ(blast->radius, 0.0f);
    EXPECT_FLOAT_EQ(blast->strength, 100.0f);
    fw.UpdateObjects(0.25f);
    // Growth follows the square of the time left before the step is taken off. In the second step
    // 0.75 is left, so the strength is 0.5625 * 100 = 56.25 and the radius 0.4375 * 10 = 4.375.
    // The first step still sees the full time, hence radius 0.
    EXPECT_FLOAT_EQ(blast->radius, (1.0f - 0.5625f) * 10.0f);
    EXPECT_FLOAT_EQ(blast->strength, 0.5625f * 100.0f);
    fw.UpdateObjects(0.25f);
    fw.UpdateObjects(0.25f);
    EXPECT_EQ(fw.getBlastCount(), 0u);  // time left below 0.001
}

TEST_F(DebrisWorld, RadialPushOnlyBeyondTheCentre) {
    fw.setGroundPlaneSource(&NoGround);
    DebrisBox* centre = Box(Vector3(0, 50, 0));
    DebrisBox* side = Box(Vector3(3, 50, 0));
    // Sits at the centre of the second blast with its push flag cleared, and serves as the measure
    // of a box moved by gravity alone.
    DebrisBox* unpushed = Box(Vector3(0, 60, 0));
    fw.AddBlast(nullptr, Vector3(0, 50, 0), 1000.0f, Vector3(0, 0, 0), 5.0f, 1.0f, 0, 1.0f);
    fw.AddBlast(nullptr, Vector3(0, 60, 0), 1000.0f, Vector3(0, 0, 0), 5.0f, 1.0f, 0, 1.0f);
    unpushed->flags &= ~ExplosionFramework::kPushedByBlasts;
    fw.UpdateObjects(0.1f);
    const float free = -9.8f * 0.1f;  // gravity alone, before damping
    EXPECT_NEAR(centre->body->getVelocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(centre->body->getVelocity().y, unpushed->body->getVelocity().y, 1e-6f);
    EXPECT_GT(side->body->getVelocity().x, 0.5f);
    EXPECT_LT(unpushed->body->getVelocity().y, 0.0f);
    // Gravity gives -0.98 in 0.1 seconds and damping can only shrink that, so the speed must lie
    // between -0.98 and 0.
    EXPECT_GE(unpushed->body->getVelocity().y, free - 1e-4f);
}

TEST_F(DebrisWorld, ABlastOfNoRadiusPushesNothing) {
    fw.setGroundPlaneSource(&NoGround);
    DebrisBox* b = Box(Vector3(0.3f, 50, 0));
    BlastSphere* blast = fw.NewBlast();
    // Set up directly with radius 0 and centred 0.6 from the box. Any division by the radius would
    // show up as an infinite or NaN velocity.
    blast->Setup(Vector3(0.9f, 50, 0), Quaternion(), 0.0f, Vector3(0, 0, 0), 1000.0f, 1.0f, 0, nullptr, 1.0f);
    fw.UpdateObjects(0.1f);
    EXPECT_TRUE(std::isfinite(b->body->getVelocity().x));
    EXPECT_FLOAT_EQ(b->body->getVelocity().x, 0.0f);
}

TEST_F(DebrisWorld, PairContactsNeedBothBoxesToCollide) {
    fw.setGroundPlaneSource(&NoGround);
    DebrisBox* a = Box(Vector3(0, 50, 0));
    // The centres are 0.8 apart and the half sizes add up to 1, so the boxes overlap by 0.2 and
    // only the flags can prevent contacts.
    DebrisBox* b = Box(Vector3(0.8f, 50, 0));
    struct {
        uint32_t clearA, clearB;
        bool contacts;
    } cases[] = {{0, 0, true}, {ExplosionFramework::kHitsDebris, 0, false}, {0, ExplosionFramework::kHitsDebris, false}};
    for (const auto& c : cases) {
        // Both flag words are rebuilt for each case, so a bit cleared in one case does not carry
        // over to the next.
        a->flags = 0xF0000u & ~c.clearA;
        b->flags = 0xF0000u & ~c.clearB;
        fw.GenerateContacts();
        EXPECT_EQ(fw.cData.contactCount > 0, c.contacts) << c.clearA << " " << c.clearB;
    }
}

TEST_F(DebrisWorld, ResetSetsBlastsUpAgain) {
    fw.AddBlast(nullptr, Vector3(5, 5, 5), 3.0f, Vector3(1, 0, 0), 7.0f, 4.0f, 3, 2.0f);
    fw.cData.contactCount = 9;
    fw.Reset();
    // Reset overwrites the slot that AddBlast had filled: radius 7 becomes 2, strength 3 becomes
    // 10 and the flags 3 become 0.
    BlastSphere* b = fw.getBlast(0);
    EXPECT_FLOAT_EQ(b->body->getPosition().z, 200.0f);
    EXPECT_FLOAT_EQ(b->radius, 2.0f);
    EXPECT_FLOAT_EQ(b->strength, 10.0f);
    EXPECT_EQ(b->blastFlags, 0u);
    EXPECT_NEAR(b->body->getMass(), 33.50598f, 1e-3f);
    EXPECT_EQ(fw.cData.contactCount, 0);
}

TEST_F(DebrisWorld, DroppedBoxesComeToRest) {
    for (int i = 0; i < 4; ++i) Box(Vector3(i * 3.0f, 3.0f + i, 0), Vector3(0, -2.0f, 0));
    // 600 steps of 1/30 second are 20 seconds of simulated time.
    for (int i = 0; i < 600; ++i) fw.Update();
    for (uint32_t i = 0; i < fw.getBodyCount(); ++i) {
        const physics::RigidBody* body = fw.getBody(i)->body;
        EXPECT_FALSE(body->getAwake()) << i;
        EXPECT_NEAR(body->getPosition().y, 0.5f, 0.1f) << i;
    }
    // Every box lands at least once; a bounce that lifts a box off lands it again.
    EXPECT_GE(g_effects.size(), 4u);
    // Land reports no water, so only the ground numbers may appear.
    for (const Effect& e : g_effects) EXPECT_TRUE(e.number == 64 || e.number == 66 || e.number == 68) << e.number;
}
