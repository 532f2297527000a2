/*
 * Runs whole scenes of boxes at 60 steps a second and checks how they end: at rest, in place,
 * asleep and without added energy. Scene::Step moves the bodies, builds the contacts and resolves
 * them, so the tests read positions and velocities only between steps. Where energy is checked, it
 * is taken once before the first step and compared after each step, with EnergySlack as the
 * margin. Results are compared within ranges, since bounces and friction make exact resting places
 * impractical to predict.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Fixtures.h"

using namespace physics;
using physics::testing::MakeBox;
using physics::testing::BodyKind;
using physics::testing::kBodyKinds;
using physics::testing::MakeDebris;
using physics::testing::Scene;

namespace {

// The step limits below are times at this rate: 600 steps are ten seconds.
constexpr float kSceneDt = 1.0f / 60;

// Room for rounding in the energy sums: a millimetre of height for every kilogram.
double EnergySlack(const Scene& scene) {
    // The margin grows with mass because the energies do: two bodies of mass 500 get 1000 * 9.8 *
    // 0.001 = 9.8, two of mass 1 about 0.02.
    double m = 0.0;
    for (const auto& b : scene.boxes) m += b->body->getMass();
    return m * 9.8 * 0.001;
}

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
        // The scene keeps the box, so its body can be followed through this pointer for the whole
        // case.
        RigidBody* body = scene.boxes[0]->body;
        int steps = 0;
        // Reaching the limit of 20 seconds leaves the body awake, which the checks after the loop
        // report.
        while (body->getAwake() && steps < 1200) {
            scene.Step(kSceneDt);
            ++steps;
        }
        EXPECT_FALSE(body->getAwake());
        EXPECT_LT(steps, 1200);
        // A body stopped by a non-finite state is not awake either, so this tells real sleep from
        // a numerical breakdown.
        EXPECT_FALSE(body->isStopped());
        EXPECT_EQ(body->m_velocity.squareMagnitude(), 0.0f);
        // At rest on the plane: its lowest corner within a few centimetres of y = 0.
        float lowest = 1e9f;
        // A tilted box may settle on any face, so every corner is tried: the signs scaled by the
        // half size give points such as (0.5, -0.25, 0.5), which are then taken to world space.
        for (const float* s : kVertexSigns) {
            Vector3 v(s[0], s[1], s[2]);
            v.scale(scene.boxes[0]->halfSize);
            lowest = std::fmin(lowest, body->getPointInWorldSpace(v).y);
        }
        EXPECT_NEAR(lowest, 0.0f, 0.05f);
        // A corner landing at 8 m/s may throw the box some way before friction stops it.
        EXPECT_LT(std::fabs(body->m_position.x - c.start.x), 5.0f);
        // Asleep, it stays where it is.
        Vector3 rest = body->m_position;
        // Step still integrates a sleeping box and builds its ground contacts, and neither may
        // wake or shift it.
        for (int i = 0; i < 120; ++i) scene.Step(kSceneDt);
        EXPECT_EQ(body->m_position.y, rest.y);
    }
}

TEST(Scene, SmallStackStaysStable) {
    // The bounds here are seconds of game time at 60 steps a second.
    struct Case {
        const char* what;
        // With 0.1 the centres are at 0, 0.1 and 0.2. The upper two balance at x = 0.15, within
        // the bottom box's half width of 0.5, so the stack has no reason to topple.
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
        // Each upper box starts 5 mm inside the one below, with centres at 0.5, 1.495 and 2.49, so
        // there are contacts from the first step and no fall to absorb.
        for (int i = 0; i < 3; ++i)
            scene.boxes.push_back(MakeDebris(Vector3(c.xStep * i, h + 2 * h * i - 0.005f * i, 0), Vector3(h, h, h)));
        for (int step = 0; step < c.steps; ++step) {
            scene.Step(kSceneDt);
            for (int i = 0; i < 3; ++i) {
                const RigidBody* b = scene.boxes[i]->body;
                // A failed ASSERT leaves the whole test at once, so the message names the first
                // bad step and the remaining cases do not run.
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
    // The portal tests mark their obstacle with the same bit and expect contacts without a second
    // body, which leaves the resolver nothing to move on the obstacle's side.
    scene.statics[0]->flags |= 1;
    scene.boxes.push_back(MakeBox(Vector3(0.3f, 2.0f, 0.2f), Vector3(0.3f, 0.3f, 0.3f)));
    RigidBody* body = scene.boxes[0]->body;
    for (int i = 0; i < 600 && body->getAwake(); ++i) scene.Step(kSceneDt);
    EXPECT_FALSE(body->getAwake());
    // The obstacle's top is at 0.5 + 0.5 = 1.0, and the box's centre rests its half size of 0.3
    // above that.
    EXPECT_NEAR(body->m_position.y, 1.3f, 0.05f);
    // Step recomputes derived data for statics but does not integrate them.
    EXPECT_EQ(scene.statics[0]->body->m_position.y, 0.5f);  // obstacles never move
}

TEST(Scene, ThreeBoxStackStandsWithoutEnergyGainAndSleeps) {
    for (const BodyKind& kind : kBodyKinds) {
        SCOPED_TRACE(kind.what);
        Scene scene;
        const float h = 0.5f;
        for (int i = 0; i < 3; ++i)
            scene.boxes.push_back(MakeDebris(Vector3(0, h + 2 * h * i, 0), Vector3(h, h, h), Quaternion(), kind));
        // Nothing moves yet, so this is height alone: for mass 1, (0.5 + 1.5 + 2.5) * 9.8 = 44.1.
        const double start = scene.Energy();
        const double slack = EnergySlack(scene);
        for (int step = 0; step < 600; ++step) {
            scene.Step(kSceneDt);
            // Checked after each step because damping could hide a brief gain by the end of the
            // run.
            ASSERT_LE(scene.Energy(), start + slack) << "step " << step;
            for (int i = 0; i < 3; ++i) {
                const RigidBody* b = scene.boxes[i]->body;
                ASSERT_NEAR(b->m_position.y, h + 2 * h * i, 0.05f) << "box " << i << " step " << step;
                ASSERT_NEAR(b->m_position.x, 0.0f, 0.05f) << "box " << i << " step " << step;
                ASSERT_NEAR(b->m_position.z, 0.0f, 0.05f) << "box " << i << " step " << step;
            }
        }
        // The loop does not stop early, so the boxes must be asleep at the end of the full ten
        // seconds, not just at some moment on the way.
        EXPECT_EQ(scene.Awake(), 0);
    }
}

TEST(Scene, BoxDroppedOffCentreOntoAnotherComesToRest) {
    for (const BodyKind& kind : kBodyKinds) {
        SCOPED_TRACE(kind.what);
        Scene scene;
        const float h = 0.5f;
        scene.boxes.push_back(MakeDebris(Vector3(0, h, 0), Vector3(h, h, h), Quaternion(), kind));
        // Resting on the lower box, the centre would be at 3 * 0.5 = 1.5; it starts at 2.0, half a
        // metre above that. The offset of 0.2 keeps it over the lower box's face.
        scene.boxes.push_back(MakeDebris(Vector3(0.2f, 3 * h + 0.5f, 0), Vector3(h, h, h), Quaternion(), kind));
        const double start = scene.Energy();
        const double slack = EnergySlack(scene);
        int step = 0;
        for (; step < 900 && scene.Awake() > 0; ++step) {
            scene.Step(kSceneDt);
            ASSERT_LE(scene.Energy(), start + slack) << "step " << step;
        }
        EXPECT_EQ(scene.Awake(), 0);
        const RigidBody* bottom = scene.boxes[0]->body;
        const RigidBody* top = scene.boxes[1]->body;
        // The top box rests on the bottom one, its centre still over the bottom box's face.
        EXPECT_NEAR(top->m_position.y, 3 * h, 0.05f);
        // Measured from where the bottom box is now, since the landing may have pushed it
        // sideways.
        EXPECT_LT(std::fabs(top->m_position.x - bottom->m_position.x), h);
        EXPECT_NEAR(bottom->m_position.y, h, 0.05f);
    }
}

TEST(Scene, EqualBoxesMeetingHeadOnEndMovingApart) {
    const float speeds[] = {0.2f, 1.0f, 3.0f, 10.0f};
    for (const BodyKind& kind : kBodyKinds) {
        for (float speed : speeds) {
            // Step tests pairs in list order, so the order decides which box comes first in a
            // contact; the outcome must hold both ways.
            for (int order = 0; order < 2; ++order) {
                SCOPED_TRACE(::testing::Message() << kind.what << ", speed " << speed << ", order " << order);
                Scene scene;
                const float h = 0.5f;
                auto left = MakeDebris(Vector3(-1.0f, 5, 0), Vector3(h, h, h), Quaternion(), kind);
                auto right = MakeDebris(Vector3(1.0f, 5, 0), Vector3(h, h, h), Quaternion(), kind);
                // Taken before the boxes are moved into the scene, because std::move leaves left
                // and right empty.
                RigidBody* l = left->body;
                RigidBody* r = right->body;
                // Without gravity the boxes stay near y = 5, clear of the ground. Energy still
                // counts height at 9.8, but for a constant height that adds the same amount to
                // both sides of the comparison.
                for (RigidBody* b : {l, r}) b->setAcceleration(0, 0, 0);
                l->setVelocity(Vector3(speed, 0, 0));
                r->setVelocity(Vector3(-speed, 0, 0));
                if (order == 0) {
                    scene.boxes.push_back(std::move(left));
                    scene.boxes.push_back(std::move(right));
                } else {
                    scene.boxes.push_back(std::move(right));
                    scene.boxes.push_back(std::move(left));
                }
                const double start = scene.Energy();
                const double slack = EnergySlack(scene);
                // At speed 1 the gap of 1 m between the faces closes in about half a second, 30 of
                // these 240 steps, which leaves time for the boxes to separate.
                for (int step = 0; step < 240; ++step) {
                    scene.Step(kSceneDt);
                    ASSERT_LE(scene.Energy(), start + slack) << "step " << step;
                }
                // Never both the same way: the left box ends going left (or still), the right one
                // right, and they are no longer closing.
                EXPECT_LE(l->m_velocity.x, 0.0f);
                EXPECT_GE(r->m_velocity.x, 0.0f);
                // Touching boxes have centres 2 * 0.5 = 1 apart; 2 cm of overlap is allowed.
                EXPECT_GE(r->m_position.x - l->m_position.x, 2 * h - 0.02f);
            }
        }
    }
}

TEST(Scene, SingleBoxNeverGainsEnergy) {
    struct Case {
        const char* what;
        Vector3 start;
        Quaternion orientation;
        Vector3 velocity;
        Vector3 rotation;
    } cases[] = {
        {"resting flat", Vector3(0, 0.25f, 0), Quaternion(), Vector3(), Vector3()},
        {"dropped flat", Vector3(0, 2, 0), Quaternion(), Vector3(), Vector3()},
        {"dropped on an edge", Vector3(0, 2, 0), Quaternion(0.38268343f, 0, 0, 0.92387953f), Vector3(), Vector3()},
        {"dropped on a corner", Vector3(0, 2.5f, 0), Quaternion(0.3f, 0.2f, 0.25f, 0.9f), Vector3(), Vector3()},
        {"tilted, sliding", Vector3(0, 1, 0), Quaternion(0, 0, 0.1f, 0.99f), Vector3(3, 0, 1), Vector3()},
        {"spinning about the vertical", Vector3(0, 0.26f, 0), Quaternion(), Vector3(), Vector3(0, 6, 0)},
        {"tumbling as it falls", Vector3(0, 3, 0), Quaternion(0.1f, 0.3f, 0, 0.95f), Vector3(1, 0, 0),
         Vector3(4, 1, -3)},
        {"thrown down fast", Vector3(0, 4, 0), Quaternion(0.2f, 0, 0.1f, 0.97f), Vector3(0, -20, 0), Vector3()},
    };
    for (const BodyKind& kind : kBodyKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << kind.what << ", " << c.what);
            Scene scene;
            // Three different half sizes make the moments of inertia differ between axes. With
            // 0.25 in y, the resting case starts exactly on the ground and the spinning one 1 cm
            // above it.
            scene.boxes.push_back(MakeDebris(c.start, Vector3(0.5f, 0.25f, 0.4f), c.orientation, kind));
            RigidBody* body = scene.boxes[0]->body;
            body->setVelocity(c.velocity);
            body->setRotation(c.rotation);
            // Must follow the two setters, or the launch itself would count as a gain: at mass
            // 500, the box thrown down at 20 starts with 0.5 * 500 * 400 = 100000 of kinetic
            // energy.
            const double start = scene.Energy();
            const double slack = EnergySlack(scene);
            int step = 0;
            for (; step < 900 && body->getAwake(); ++step) {
                scene.Step(kSceneDt);
                ASSERT_LE(scene.Energy(), start + slack) << "step " << step;
            }
            // The loop also ends after 15 seconds, so this catches a box that is still jittering
            // by then.
            EXPECT_FALSE(body->getAwake());
        }
    }
}

TEST(Scene, BoxDroppedOffCentreOntoAnotherRestsOnItFromEveryHeight) {
    // The debris world's restitution (0.7, as the scene sets it): the landing bounces, and the box
    // still comes to rest on the other one, without spinning up or moving along z, the axis in
    // which the scene is symmetric.
    const float falls[] = {1.0f, 1.5f, 3.0f};
    for (const BodyKind& kind : kBodyKinds) {
        for (float fall : falls) {
            SCOPED_TRACE(::testing::Message() << kind.what << ", fall " << fall << " m");
            Scene scene;
            const float h = 0.5f;
            scene.boxes.push_back(MakeDebris(Vector3(0, h, 0), Vector3(h, h, h), Quaternion(), kind));
            // The lower face starts exactly the given fall above the bottom box: for 3 m, the
            // centre is at 1.5 + 3 = 4.5.
            scene.boxes.push_back(MakeDebris(Vector3(0.2f, 3 * h + fall, 0), Vector3(h, h, h), Quaternion(), kind));
            const double start = scene.Energy();
            const double slack = EnergySlack(scene);
            const RigidBody* bottom = scene.boxes[0]->body;
            const RigidBody* top = scene.boxes[1]->body;
            int step = 0;
            for (; step < 900 && scene.Awake() > 0; ++step) {
                scene.Step(kSceneDt);
                ASSERT_LE(scene.Energy(), start + slack) << "step " << step;
                // Nothing in the setup favours either side along z, so a drift there can only come
                // from how contacts are built and resolved. Checking each step also catches a box
                // that slides out and comes back.
                ASSERT_LT(std::fabs(top->m_position.z), 0.05f) << "step " << step;
            }
            EXPECT_EQ(scene.Awake(), 0);
            EXPECT_NEAR(top->m_position.y, 3 * h, 0.05f);
            EXPECT_LT(std::fabs(top->m_position.x - bottom->m_position.x), h);
            EXPECT_NEAR(bottom->m_position.y, h, 0.05f);
        }
    }
}

TEST(Scene, ThreeBoxStackLeftAwakeHoldsItsColumn) {
    // Sleeping off: ten seconds of resting contacts, every box stays over its column (within 2.5 cm).
    for (const BodyKind& kind : kBodyKinds) {
        SCOPED_TRACE(kind.what);
        Scene scene;
        const float h = 0.5f;
        for (int i = 0; i < 3; ++i) {
            scene.boxes.push_back(MakeDebris(Vector3(0, h + 2 * h * i, 0), Vector3(h, h, h), Quaternion(), kind));
            // A sleeping box has zero velocity, which would hide a slow creep; kept awake, the
            // stack must hold through its contacts alone.
            scene.boxes.back()->body->setCanSleep(0.3f, false);
        }
        float drift = 0.0f;
        for (int step = 0; step < 600; ++step) {
            scene.Step(kSceneDt);
            for (int i = 0; i < 3; ++i) {
                const RigidBody* b = scene.boxes[i]->body;
                ASSERT_TRUE(b->getAwake());
                ASSERT_NEAR(b->m_position.y, h + 2 * h * i, 0.05f) << "box " << i << " step " << step;
                // Keeps the largest sideways distance of any box in any step, along x or z, so
                // wandering off and returning still counts.
                drift = std::fmax(drift, std::fmax(std::fabs(b->m_position.x), std::fabs(b->m_position.z)));
            }
        }
        EXPECT_LT(drift, 0.025f);
    }
}
