// The player plane's automatic flight: its own engine, or a blend onto the path of a pursued AI
// aircraft and the ride along it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/ai/ObjAircraftNpc2.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjAutoControl.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"

namespace {

using namespace ORV;
// Radians per degree (pi / 180); the yaw angles below are written in degrees and scaled by this.
constexpr float kAutoControlDeg = 0.017453292f;

// Each test gets a fresh manager, plane and pursued aircraft. The aircraft starts 200 m straight
// ahead of the plane at the same height, so progress along the blend can be read from z alone.
class AutoControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(m.get());
    COrv7PlayMode::Set(true, true, false);
    m->RegisterObj(plane.get(), 30);
    m->RegisterObj(npc.get(), 31);
    plane->m_current.m_mtxRotation.SetIdentity();
    plane->m_next.m_mtxRotation.SetIdentity();
    plane->m_current.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    // The next pose is 5 m ahead of the current one, so a result of z = 5 shows which of the two
    // poses was used.
    plane->m_next.m_vPosition = {0.0f, 1000.0f, 5.0f, 1.0f};
    plane->m_vVelocity = {0.0f, 0.0f, 5.0f, 0.0f};
    npc->m_nCategory = kObjCategoryAircraft;
    npc->m_current.m_mtxRotation.SetIdentity();
    npc->m_current.m_vPosition = {0.0f, 1000.0f, 200.0f, 1.0f};
    npc->m_vVelocity = {0.0f, 0.0f, 100.0f, 0.0f};
    npc->m_pFlightPath = &path;
  }
  // Both objects leave the manager while it is still the current one; only then is the global
  // pointer cleared, so it doesn't dangle into the next test.
  void TearDown() override {
    m->UnregisterObj(plane.get(), plane->m_nObjId);
    m->UnregisterObj(npc.get(), npc->m_nObjId);
    SetCurrentObjManager(nullptr);
  }
  // Call this before Start(), which picks the mode from the pursuit it finds.
  void Pursue() {
    plane->m_dfm.m_uFlags |= 0x2u;
    plane->m_dfm.m_hChaseTarget.Set(npc.get());
    plane->m_dfm.m_fDesiredSpeed = 100.0f;  // with the path's 100: 100, 2 s over 200 m
  }
  COrv7Obj_AutoControl& ac() { return plane->m_autoControl; }

  // Declared first so that it is destroyed last, after the plane and the aircraft.
  std::unique_ptr<COrv7ObjManager> m = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<COrv7ObjPlayerPlane> plane = std::make_unique<COrv7ObjPlayerPlane>();
  std::unique_ptr<COrv7ObjAircraftNpc2> npc = std::make_unique<COrv7ObjAircraftNpc2>();
  // Its address gives the aircraft a non-null flight path.
  int32_t path = 0;
};

TEST_F(AutoControlTest, WithoutAPursuitThePlaneFliesOnItsOwnEngine) {
  ac().Start();
  EXPECT_EQ(ac().GetMode(), COrv7Obj_AutoControl::kOwnFlight);
  EXPECT_TRUE(plane->IsAutoControlActive());
  ac().Update(0.1f);
  // The next pose's z, not a step along the velocity, which would give 5 * 0.1 = 0.5.
  EXPECT_FLOAT_EQ(ac().m_vPosition.z, 5.0f);
  EXPECT_FLOAT_EQ(ac().m_vPosition.w, 1.0f);
  EXPECT_FLOAT_EQ(ac().m_vVelocity.z, 5.0f);
  ac().Stop();
  EXPECT_EQ(ac().GetMode(), COrv7Obj_AutoControl::kOff);
  // A pursued aircraft without a path: own flight too.
  npc->m_pFlightPath = nullptr;
  Pursue();
  ac().Start();
  EXPECT_EQ(ac().GetMode(), COrv7Obj_AutoControl::kOwnFlight);
}

TEST_F(AutoControlTest, ABlendOntoThePathHandsItsRestToThePathInTheSameUpdate) {
  Pursue();
  // The pursued aircraft flies at 179.8 degrees of yaw; the plane at -179.8 and rolled.
  zylib::MatrixRotationYXZ(&npc->m_current.m_mtxRotation, {0.0f, 179.8f * kAutoControlDeg, 0.0f});
  // The yaws are 0.4 degrees apart across the wrap; a plain average would give 0 instead of 180.
  // The roll of 0.4 is already in radians.
  zylib::MatrixRotationYXZ(&plane->m_current.m_mtxRotation, {0.0f, -179.8f * kAutoControlDeg, 0.4f});
  ac().Start();
  ASSERT_EQ(ac().GetMode(), COrv7Obj_AutoControl::kBlending);
  ac().Update(1.0f);  // half way
  EXPECT_FLOAT_EQ(ac().m_fBlendDuration, 2.0f);
  EXPECT_NEAR(ac().m_vPosition.z, 100.0f, 1e-3f);
  EXPECT_NEAR(ac().m_vAngles.z, 0.2f, 1e-5f) << "roll blends to 0";
  // +180 and -180 degrees are the same heading, so the sign is dropped.
  EXPECT_NEAR(std::fabs(ac().m_vAngles.y), 180.0f * kAutoControlDeg, 1e-4f) << "the short way round";
  EXPECT_NEAR(ac().m_vVelocity.z, 100.0f, 1e-3f);
  // 2.5 s in total, 0.5 s more than the blend lasts.
  ac().Update(1.5f);
  EXPECT_EQ(ac().GetMode(), COrv7Obj_AutoControl::kOnPath);
  EXPECT_NEAR(ac().m_vPosition.z, 200.0f, 1e-3f);
  EXPECT_FLOAT_EQ(ac().m_vAngles.z, 0.0f);
  EXPECT_FLOAT_EQ(ac().m_vVelocity.z, 100.0f);
}

TEST_F(AutoControlTest, LosingThePathFallsBackToOwnFlightInTheSameUpdate) {
  Pursue();
  ac().Start();
  // Longer than the 2 s blend, so a single update reaches the path.
  ac().Update(3.0f);
  ASSERT_EQ(ac().GetMode(), COrv7Obj_AutoControl::kOnPath);
  // Only the trace loses its path; the aircraft's m_pFlightPath stays set.
  ac().m_trace.m_pPath = nullptr;
  ac().Update(0.1f);
  EXPECT_EQ(ac().GetMode(), COrv7Obj_AutoControl::kOwnFlight);
  EXPECT_FLOAT_EQ(ac().m_vPosition.z, 5.0f);
}

TEST_F(AutoControlTest, NoSpeedEndsTheBlendAtOnceWithoutNaN) {
  Pursue();
  plane->m_dfm.m_fDesiredSpeed = 0.0f;
  // With the desired speed zero as well, 200 m has no finite blend time.
  npc->m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  ac().Start();
  ac().Update(0.1f);
  EXPECT_EQ(ac().GetMode(), COrv7Obj_AutoControl::kOnPath);
  EXPECT_TRUE(std::isfinite(ac().m_vPosition.z));
  EXPECT_FLOAT_EQ(ac().m_vPosition.z, 200.0f);
}

}  // namespace
