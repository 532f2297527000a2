#include <gtest/gtest.h>

#include <cmath>

#include "Fixtures.h"

using namespace physics;
using physics::testing::MakeBox;
using physics::testing::MakeDebris;
using physics::testing::Scene;

namespace {

constexpr float kDt = 1.0f / 60;

}  // namespace

TEST(Scene, BoxDroppedOnThePlaneSettlesAndSleeps) {
    struct Case {
        const char* what;
        Vector3 start;
        Quaternion orientation;
    } cases[] = {
        {"flat", Vector3(0, 3, 0), Quaternion()},
        {"tilted", Vector3(1, 4, -2), Quaternion(0.2f, 0.1f, 0.3f, 0.9f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.boxes.push_back(MakeDebris(c.start, Vector3(0.5f, 0.25f, 0.5f), c.orientation));
        RigidBody* body = scene.boxes[0]->body;
        int steps = 0;
        while (body->getAwake() && steps < 1200) {
            scene.Step(kDt);
            ++steps;
        }
        EXPECT_FALSE(body->getAwake());
        EXPECT_LT(steps, 1200);
        EXPECT_FALSE(body->isStopped());
        EXPECT_EQ(body->m_velocity.squareMagnitude(), 0.0f);
        // At rest on the plane: its lowest corner within a few centimetres of y = 0.
        float lowest = 1e9f;
        for (const float* s : kVertexSigns) {
            Vector3 v(s[0], s[1], s[2]);
            v.scale(scene.boxes[0]->halfSize);
            lowest = std::fmin(lowest, body->getPointInWorldSpace(v).y);
        }
        EXPECT_NEAR(lowest, 0.0f, 0.05f);
        EXPECT_LT(std::fabs(body->m_position.x - c.start.x), 1.0f);
        // Asleep, it stays where it is.
        Vector3 rest = body->m_position;
        for (int i = 0; i < 120; ++i) scene.Step(kDt);
        EXPECT_EQ(body->m_position.y, rest.y);
    }
}

TEST(Scene, SmallStackStaysStable) {
    // Moving boxes meet with one contact a pair, so a stack holds for a while rather than for ever;
    // the bounds here are seconds of game time at 60 steps a second.
    struct Case {
        const char* what;
        float xStep;  // sideways offset of each box on the one below
        int steps;
    } cases[] = {
        {"aligned", 0.0f, 400},
        {"staggered", 0.1f, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        const float h = 0.5f;
        for (int i = 0; i < 3; ++i)
            scene.boxes.push_back(MakeDebris(Vector3(c.xStep * i, h + 2 * h * i - 0.005f * i, 0), Vector3(h, h, h)));
        for (int step = 0; step < c.steps; ++step) {
            scene.Step(kDt);
            for (int i = 0; i < 3; ++i) {
                const RigidBody* b = scene.boxes[i]->body;
                ASSERT_FALSE(b->isStopped());
                // Each box stays on its level and over its column.
                ASSERT_NEAR(b->m_position.y, h + 2 * h * i, 0.08f) << "box " << i << " step " << step;
                ASSERT_NEAR(b->m_position.x, c.xStep * i, 0.05f) << "box " << i << " step " << step;
                ASSERT_NEAR(b->m_position.z, 0.0f, 0.05f) << "box " << i << " step " << step;
            }
        }
    }
}

TEST(Scene, BoxRestsOnAnObstacle) {
    Scene scene;
    scene.statics.push_back(MakeBox(Vector3(0, 0.5f, 0), Vector3(2, 0.5f, 2)));
    scene.statics[0]->flags |= 1;
    scene.boxes.push_back(MakeBox(Vector3(0.3f, 2.0f, 0.2f), Vector3(0.3f, 0.3f, 0.3f)));
    RigidBody* body = scene.boxes[0]->body;
    for (int i = 0; i < 600 && body->getAwake(); ++i) scene.Step(kDt);
    EXPECT_FALSE(body->getAwake());
    EXPECT_NEAR(body->m_position.y, 1.3f, 0.05f);
    EXPECT_EQ(scene.statics[0]->body->m_position.y, 0.5f);  // obstacles never move
}
