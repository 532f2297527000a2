/*
 * Takes a player plane through the gear spin, from waiting over starting to spinning, on a
 * maneuver track built by the test. Enable and Arm come first, then Update runs once a frame, and
 * the plane's flag 0x200 lets the spin leave its waiting state. A sink counts the events sent on
 * the way.
 */
#include <gtest/gtest.h>

#include "ManeuverFixture.h"
#include "game/object/ObjTestSupport.h"
#include "game/mission/MissionEventSink.h"
#include "game/flight/ObjGearSpin.h"
#include "game/object/ObjPlayerPlane.h"

using namespace ORV;

namespace {

class Events : public COrv7MissionEventSink {
public:
  void OnGearSpinStart(COrv7ObjBase*) override { ++nStarts; }
  void OnGearSpinCameraChange(COrv7ObjBase*) override { ++nCameraChanges; }
  int nStarts = 0;
  int nCameraChanges = 0;
};

// Kind 9 climbs 10 m a frame while it moves 2 m along +z.
std::vector<mantest::Frame> Climb(int n) {
  std::vector<mantest::Frame> v;
  for (int i = 0; i < n; ++i) v.push_back({0.0f, 10.0f * i, 2.0f * i, 0.0f, 0.0f, 0.0f, 3});
  return v;
}

class GearSpinTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    COrv7MissionEventSink::SetInstance(&events);
    plane.m_current.m_mtxRotation.SetIdentity();
    plane.m_current.m_vPosition = {0.0f, 300.0f, 0.0f, 1.0f};
    plane.m_next = plane.m_current;
    spin.Bind(&plane);
    spin.Reset();
  }
  void TearDown() override {
    // The sink is a member of the fixture, so the global pointer to it is cleared before it is
    // destroyed.
    COrv7MissionEventSink::SetInstance(nullptr);
    ManagerTest::TearDown();
  }
  // 300 frames at 30 a second last 10 s, well beyond the 65 or so that a test plays.
  mantest::GlobalManeuvers g{mantest::Table({mantest::Block(109, Climb(300), 1.0f / 30.0f)})};
  Events events;
  COrv7ObjPlayerPlane plane;
  COrv7Obj_GearSpin spin;
};

TEST_F(GearSpinTest, WaitsForPermission) {
  spin.Enable();
  spin.Arm();
  ASSERT_EQ(spin.m_nState, COrv7Obj_GearSpin::kWaiting);
  // Ten seconds pass without permission, so waiting does not simply time out.
  for (int i = 0; i < 100; ++i) spin.Update(0.1f);
  EXPECT_EQ(spin.m_nState, COrv7Obj_GearSpin::kWaiting);
  EXPECT_FALSE(spin.IsSpinning());
  EXPECT_EQ(events.nStarts, 0);
  plane.m_uPlayerFlags |= 0x200u;
  spin.Update(0.1f);
  EXPECT_EQ(spin.m_nState, COrv7Obj_GearSpin::kStarting);
  EXPECT_EQ(events.nStarts, 1);
}

TEST_F(GearSpinTest, SpinKeepsItsHeightAndChangesCameraOnce) {
  plane.m_uPlayerFlags |= 0x200u;
  spin.SetCameraChangeTime(0.5f);
  spin.Enable();
  spin.Arm();
  spin.Update(1.0f / 30.0f);  // start event, starting
  spin.Update(1.0f / 30.0f);  // below 0.1 s: still starting
  EXPECT_EQ(spin.m_nState, COrv7Obj_GearSpin::kStarting);
  // Summed float steps of 1/30 may land on either side of 0.1 s, so the loop allows for a few
  // frames instead of an exact count.
  for (int i = 0; i < 3 && spin.m_nState != COrv7Obj_GearSpin::kSpinning; ++i) spin.Update(1.0f / 30.0f);
  ASSERT_EQ(spin.m_nState, COrv7Obj_GearSpin::kSpinning);
  ASSERT_TRUE(spin.m_maneuver.IsPlaying());
  for (int i = 0; i < 60; ++i) spin.Update(1.0f / 30.0f);
  // The change is due after 0.5 s; the 2 s played here would show a repeat.
  EXPECT_EQ(events.nCameraChanges, 1);
  EXPECT_GT(spin.m_maneuver.m_vPosition.y, 400.0f) << "the track climbs";
  EXPECT_FLOAT_EQ(spin.m_vPosition.y, 300.0f) << "the spin pose keeps its start height";
  EXPECT_GT(spin.m_vPosition.z, 50.0f);
  EXPECT_NEAR(spin.m_fSpeed, 60.0f, 1.0f) << "2 m a frame at 30 frames a second";
  EXPECT_TRUE(spin.IsSpinning());
}

}  // namespace
