// The gunner-seat HUD: the door-gun reticle spread by the view's zoom, the gunship sight without a
// weapon, and the seat kinds that show nothing.
#include <gtest/gtest.h>

#include "game/camera/CameraManager.h"
#include "fakes/EquipmentSlotFake.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/hud/HudGunner.h"
#include "game/object/ObjPlayerGunnerGunship.h"
#include "game/object/ObjPlayerGunnerHeli.h"
#include "game/hud/ScriptTargetList.h"
#include "ui/TextDataList.h"
#include "HudFlightRecorder.h"
#include "HudTestEnv.h"

namespace {

using hudtest::DrawCall;

// Runs the gunner HUD for one seat kind at a time and compares the recorded draw calls with
// expected objects, positions and colours. A test sets m_nSeatKind, puts a seat object in play
// through Flying, then calls Update to work out the state and Draw to emit it. The camera manager
// is a singleton created after the base set-up and destroyed before the base tear-down, and the
// door-gun reticle takes its spread from that manager's view. The gunship tests also use global
// target and text lists, which they empty at the end.
class HudGunnerTest : public hudtest::HudTest {
protected:
  void SetUp() override {
    hudtest::HudTest::SetUp();
    COrv7CameraManager::Create();
  }
  void TearDown() override {
    COrv7CameraManager::Destroy();
    hudtest::HudTest::TearDown();
  }
  // Takes effect at the next Update, which is where the zoom ratio is computed.
  void Zoom(float f) { COrv7CameraManager::GetInstance()->GetView().m_fFocalLength = f; }

  hudtest::Screen screen{1280.0f, 720.0f};
  hudtest::DrawRecorder draw;
  COrv7HudGunner gunner;
};

TEST_F(HudGunnerTest, TheDoorGunReticleSpreadsWithTheZoom) {
  ORV::COrv7ObjPlayerGunnerHeli seat;
  // The seat is declared first so that it outlives this object, which is given its address; locals
  // are destroyed in reverse order.
  hudtest::Flying flying(&seat);
  gunner.m_nSeatKind = COrv7HudGunner::kSeatHeli;
  const struct {
    float fZoom, fRatio;
  } cases[] = {{40.0f, 0.5f}, {29.0f, 0.0f}, {51.0f, 1.0f}, {30.9f, 0.0f}};
  for (const auto& c : cases) {
    Zoom(c.fZoom);
    gunner.Update(0.016f);
    EXPECT_FLOAT_EQ(gunner.m_heli.m_fZoomRatio, c.fRatio) << c.fZoom;
  }
  // The last row left the ratio at 0, so the zoom goes back to 40 for a ratio of 0.5.
  Zoom(40.0f);
  gunner.Update(0.016f);
  draw.calls.clear();
  gunner.Draw();
  const struct {
    uint32_t uObject;
    float x, y, sx;
  } expected[] = {{154, 640.0f, 360.0f, 1.0f}, {151, 628.0f, 360.0f, 3.0f}, {152, 652.0f, 360.0f, 3.0f},
                  {153, 640.0f, 372.0f, 3.0f}};
  ASSERT_EQ(draw.Of(DrawCall::kObject).size(), 4u);
  for (const auto& e : expected) {
    const auto calls = draw.Of(DrawCall::kObject, e.uObject);
    ASSERT_EQ(calls.size(), 1u) << e.uObject;
    EXPECT_FLOAT_EQ(calls[0].at.x, e.x);
    EXPECT_FLOAT_EQ(calls[0].at.y, e.y);
    EXPECT_FLOAT_EQ(calls[0].scale.x, e.sx);
    EXPECT_FLOAT_EQ(calls[0].scale.y, 1.0f);
    EXPECT_TRUE(calls[0].bVirtual);
  }

  // The recorder accumulates, so without this the four earlier calls would still be there for the
  // empty check.
  draw.calls.clear();
  seat.EnableWeapon(false);
  gunner.Update(0.016f);
  gunner.Draw();
  EXPECT_TRUE(draw.calls.empty()) << "the reticle needs both seat flags";
}

TEST_F(HudGunnerTest, TheGunshipSightWithoutAWeaponAndOtherSeatKindsDrawNothing) {
  ORV::COrv7ObjPlayerGunnerGunship seat;
  hudtest::Flying flying(&seat);
  // The cast gives all the elements one type, which the loop needs to deduce its list.
  for (int32_t nKind : {static_cast<int32_t>(COrv7HudGunner::kSeatGunship), 0, 3}) {
    gunner.m_nSeatKind = nKind;
    gunner.Update(0.016f);
    gunner.Draw();
  }
  EXPECT_EQ(gunner.m_gunship.m_nWeapon, COrv7HudGunShip::kNoWeapon);
  EXPECT_EQ(gunner.m_gunship.m_bVisible, 0);
  EXPECT_TRUE(draw.calls.empty());
}

TEST_F(HudGunnerTest, TheGunshipSightDrawsItsWeaponMarkerThriceAndItsTimersKeepTheirRemainder) {
  ORV::COrv7ObjPlayerGunnerGunship seat;
  CEquipmentSlotFake slot(4);
  PutSelected(seat.m_weapons, &slot, 0);
  hudtest::Flying flying(&seat);
  gunner.m_nSeatKind = COrv7HudGunner::kSeatGunship;
  gunner.m_gunship.m_afTimer[0] = 0.0f;
  // After 1.25 s these stand at -8.75, so their readouts keep their old values.
  gunner.m_gunship.m_afTimer[1] = gunner.m_gunship.m_afTimer[2] = -10.0f;  // not due
  gunner.Update(1.25f);
  // 0 + 1.25 - 0.6 = 0.65. That is still above 0.6, so one Update takes off one threshold at most
  // and leaves the rest for the next.
  EXPECT_NEAR(gunner.m_gunship.m_afTimer[0], 0.65f, 1e-5f) << "one threshold of 0.6 taken off";
  // Below 10000 the value fits four digits, which with the point gives the five characters checked
  // further down.
  EXPECT_LT(gunner.m_gunship.m_auValue[0], 10000u);
  EXPECT_EQ(gunner.m_gunship.m_nWeapon, 1);
  gunner.Draw();
  const auto markers = draw.Of(DrawCall::kObject, 159);
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(markers[0].uColour, 0x40BD4742u);
  // The first two markers sit one unit left and right of the centre in their own colours, and the
  // third is drawn on the centre itself.
  EXPECT_FLOAT_EQ(markers[0].at.x, 639.0f);
  EXPECT_EQ(markers[1].uColour, 0xC0428FBDu);
  EXPECT_FLOAT_EQ(markers[1].at.x, 641.0f);
  EXPECT_FLOAT_EQ(markers[2].at.x, 640.0f);
  const auto readouts = draw.Of(DrawCall::kText, 157);
  ASSERT_EQ(readouts.size(), 3u);
  ASSERT_EQ(readouts[2].params.size(), 3u);
  EXPECT_EQ(readouts[2].params[1], u"00.00") << "the second readout has not refreshed yet";
  EXPECT_EQ(readouts[2].params[0].size(), 5u);
  // The slot is declared after the seat and so is destroyed first; clearing the pointer keeps the
  // seat from holding a dead address during its own destruction.
  seat.m_weapons.m_apSelectable[0] = nullptr;
}

TEST_F(HudGunnerTest, TheGunshipMarksTheScriptsActiveMarkedTargetsWithTheirLabels) {
  hudtest::IdentityCamera camera;
  ORV::COrv7ObjPlayerGunnerGunship seat;
  CEquipmentSlotFake slot(4);
  PutSelected(seat.m_weapons, &slot, 0);
  hudtest::Flying flying(&seat);
  COrv7TextDataList::GetGlobal().Add(44, "US", u"Truck");
  COrv7ScriptTargetList& targets = COrv7ScriptTargetList::GetInstance();
  COrv7ScriptTargetList::SEntry e;
  e.bActive = 1, e.bMarked = 1, e.bLabelShown = 1, e.uLabelTextId = 44;
  e.position = {0.0f, 0.0f, 1000.0f, 1.0f};
  targets.Add(e);
  e.bActive = 0;  // an inactive one is skipped
  targets.Add(e);
  e.bActive = 1, e.bLabelShown = 0;  // marked without a shown label: no mark on screen
  // The same variable is changed and added three times, so the single mark expected below relies
  // on each Add keeping the values of that moment.
  targets.Add(e);
  gunner.m_nSeatKind = COrv7HudGunner::kSeatGunship;
  gunner.Update(0.016f);
  gunner.Draw();
  const auto marks = draw.Of(DrawCall::kObject, 115);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_FLOAT_EQ(marks[0].at.x, 640.0f);
  EXPECT_FLOAT_EQ(marks[0].at.y, 360.0f);
  const auto labels = draw.Of(DrawCall::kText, 136);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, u"Truck");
  // The label starts 20 units to the right of its mark at 640.
  EXPECT_FLOAT_EQ(labels[0].at.x, 660.0f);
  // Both lists are global, so the entries would otherwise appear in later tests.
  targets.Clear();
  COrv7TextDataList::GetGlobal().Clear();
  seat.m_weapons.m_apSelectable[0] = nullptr;
}

TEST_F(HudGunnerTest, ResetPutsTheReadoutTimersBack) {
  gunner.m_gunship.m_afTimer[1] = 0.1f;
  gunner.m_gunship.m_auValue[2] = 77;
  gunner.m_heli.m_bReticleVisible = 1;
  gunner.Reset();
  // The timers go back to these values and not to zero. For the first, 0.6 is also the amount a
  // refresh takes off, so its readout is due again at the next Update.
  EXPECT_FLOAT_EQ(gunner.m_gunship.m_afTimer[0], 0.6f);
  EXPECT_FLOAT_EQ(gunner.m_gunship.m_afTimer[1], 1.2f);
  EXPECT_FLOAT_EQ(gunner.m_gunship.m_afTimer[2], 2.4f);
  EXPECT_EQ(gunner.m_gunship.m_auValue[2], 0u);
  EXPECT_EQ(gunner.m_heli.m_bReticleVisible, 0);
}

}  // namespace
