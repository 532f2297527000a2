// The flight part's fan-out and the arms part's choice of weapon overlay.
#include <gtest/gtest.h>

#include "engine/frontend/QxModel.h"
#include "game/arms/ArmsManager.h"
#include "game/hud/HudFlight.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "fakes/EquipmentSlotFake.h"

namespace {

// Drives the flight part and the arms part and reads back the update, draw and reset counters that
// their sub-parts keep. The fixture makes object manager 0 current and arms a pilot with a fake
// weapon slot, but the pilot becomes the player when a test calls Fly, so a test that skips it
// runs without a player. Weapon choice passes from the fake slot through Update into the arms
// part, and Draw then acts on what Update stored. Pilot just fills in the player's control methods
// so that it can be instantiated.
class Pilot : public ORV::COrv7ObjPlayer {
public:
  Pilot() { m_current.m_mtxRotation.SetIdentity(); }
  void SetStandardControl(bool) override {}
  bool IsStandardControl() override { return true; }
  void GetControlVector(zylib::Vector4*) override {}
  void GetForwardAxis(zylib::Vector4*) override {}
  void GetAimLocator(zylib::CZyLocator*, int32_t, int32_t) override {}
  void SetEngineValue(float) override {}
  void SetGearDown(bool) override {}
  void ResetFlightEngine() override {}
};

class HudFlightTest : public ::testing::Test {
protected:
  void SetUp() override {
    ORV::SetCurrentObjManager(ORV::GetObjManager(0));
    pilot.m_nKind = ORV::kObjKindPlayerPlane;
    pilot.m_nCategory = ORV::kObjCategoryAircraft;
    PutSelected(pilot.m_weapons, &special, 1);
  }
  void TearDown() override {
    // The pilot is a fixture member and dies after TearDown, so the manager must let go of its
    // address. This has to come before the next line, because the manager is reached through the
    // current pointer.
    ORV::CurrentObjManager()->SetPlayer(nullptr);
    ORV::SetCurrentObjManager(nullptr);
  }
  void Fly() { ORV::CurrentObjManager()->SetPlayer(&pilot); }

  Pilot pilot;
  CEquipmentSlotFake special;
  COrv7HudFlight flight;
};

TEST_F(HudFlightTest, NoPlayerUpdatesNothingAndDrawsTheFirstFour) {
  flight.Update(0.1f);
  EXPECT_EQ(flight.m_nUpdates, 1);
  const COrv7HudPartCounts* updated[] = {&flight.m_player, &flight.m_reticle, &flight.m_radar, &flight.m_seeker,
                                         &flight.m_alert,  &flight.m_aircraft, &flight.m_heli};
  for (const COrv7HudPartCounts* p : updated) EXPECT_EQ(p->m_nUpdates, 0);
  flight.Draw();
  EXPECT_EQ(flight.m_player.m_nDraws, 1);
  EXPECT_EQ(flight.m_reticle.m_nDraws, 1);
  EXPECT_EQ(flight.m_seeker.m_nDraws, 1);
  // Counters do not go below zero, so a sum of 0 proves that both parts stayed undrawn.
  EXPECT_EQ(flight.m_aircraft.m_nDraws + flight.m_heli.m_nDraws, 0);
  EXPECT_EQ(flight.m_locator.m_nDraws, 0);
  EXPECT_EQ(flight.m_radar.m_nDraws, 0);
}

TEST_F(HudFlightTest, CategoryChoosesTheAircraftOrHelicopterPart) {
  // The category decides, not the kind: the third row is a helicopter kind with the aircraft
  // category and gets the aircraft part. The ground category gets neither part, yet the radar and
  // locator still run for it.
  const struct {
    int32_t nKind;
    int32_t nCategory;
    int32_t nAircraft;
    int32_t nHeli;
  } cases[] = {{ORV::kObjKindPlayerPlane, ORV::kObjCategoryAircraft, 1, 0},
               {ORV::kObjKindPlayerHeli, ORV::kObjCategoryHeli, 0, 1},
               {ORV::kObjKindPlayerHeli, ORV::kObjCategoryAircraft, 1, 0},
               {ORV::kObjKindPlayerPlane, ORV::kObjCategoryGround, 0, 0}};
  for (const auto& c : cases) {
    // A fresh part for each row starts its counters at zero, so an expected 1 belongs to this
    // row's pass alone.
    COrv7HudFlight f;
    pilot.m_nKind = c.nKind;
    pilot.m_nCategory = c.nCategory;
    Fly();
    f.Update(0.1f);
    f.Draw();
    EXPECT_EQ(f.m_aircraft.m_nUpdates, c.nAircraft) << c.nCategory;
    EXPECT_EQ(f.m_aircraft.m_nDraws, c.nAircraft) << c.nCategory;
    EXPECT_EQ(f.m_heli.m_nUpdates, c.nHeli) << c.nCategory;
    EXPECT_EQ(f.m_heli.m_nDraws, c.nHeli) << c.nCategory;
    EXPECT_EQ(f.m_radar.m_nUpdates, 1);
    EXPECT_EQ(f.m_locator.m_nDraws, 1);
    EXPECT_EQ(f.m_radar.m_nDraws, 1);
  }
}

TEST_F(HudFlightTest, ResetLeavesTheAlertAndHelicopterPart) {
  flight.Reset();
  EXPECT_EQ(flight.m_radar.m_nResets, 1);
  EXPECT_EQ(flight.m_seeker.m_nResets, 1);
  EXPECT_EQ(flight.m_player.m_nResets, 1);
  EXPECT_EQ(flight.m_aircraft.m_nResets, 1);
  // The bomb overlay belongs to the arms part, so its count shows that Reset is passed down one
  // level further.
  EXPECT_EQ(flight.m_arms.m_bomb.m_nResets, 1);
  EXPECT_EQ(flight.m_reticle.m_nResets, 1);
  EXPECT_EQ(flight.m_alert.m_nResets, 0);
  EXPECT_EQ(flight.m_heli.m_nResets, 0);
}

TEST_F(HudFlightTest, SelectedWeaponKindChoosesTheOverlay) {
  Fly();
  const struct {
    int32_t nKind;
    int32_t nSaam;
    int32_t nBomb;
  } cases[] = {{10, 1, 0}, {14, 0, 1}, {15, 0, 1}, {16, 0, 1}, {17, 0, 1}, {13, 0, 0}, {18, 0, 0}};
  for (const auto& c : cases) {
    COrv7HudArms arms;
    special.m_nWeaponType = c.nKind;
    arms.Update(0.1f);
    arms.Draw();
    EXPECT_EQ(arms.m_nWeaponKind, c.nKind);
    EXPECT_EQ(arms.m_saam.m_nDraws, c.nSaam) << c.nKind;
    EXPECT_EQ(arms.m_bomb.m_nDraws, c.nBomb) << c.nKind;
    EXPECT_EQ(arms.m_bomb.m_nUpdates, c.nBomb) << c.nKind;
    // An overlay that is not chosen keeps its initial kind of 15. The kind 15 row therefore looks
    // the same either way, and rows 14, 16 and 17 are the ones that show the kind being handed
    // over.
    EXPECT_EQ(arms.m_bomb.m_nWeaponKind, c.nBomb ? c.nKind : 15) << c.nKind;
  }
}

TEST_F(HudFlightTest, ArmsWithoutASelectedSlotShowsNothing) {
  COrv7HudArms arms;
  EXPECT_EQ(arms.m_nWeaponKind, 8);
  Fly();
  // SetUp left the fake weapon selected; moving to slot 7 leaves no selected slot, so Update has
  // nothing to read and the kind stays at its initial 8.
  pilot.m_weapons.SelectSlot(7);
  arms.Update(0.1f);
  arms.Draw();
  EXPECT_EQ(arms.m_nWeaponKind, 8);
  EXPECT_EQ(arms.m_saam.m_nDraws + arms.m_bomb.m_nDraws, 0);
}

TEST_F(HudFlightTest, ArmsRegistersBombTargetsByKindAndType) {
  // Without a lock the area weapon (type 14) gets no marker; a bomb of that type still does.
  const struct {
    int32_t nKind;
    int32_t nType;
    int32_t nBombs;
  } cases[] = {{2, 3, 1}, {2, 27, 0}, {1, 3, 0}, {2, 14, 1}, {0, 14, 0}};
  for (const auto& c : cases) {
    COrv7HudArms arms;
    SArmsWeapon w;
    w.nKind = c.nKind;
    w.nClass = c.nType;
    arms.OnObjectAdded(&w);
    EXPECT_EQ(arms.m_bomb.m_bombs.ActiveCount(), c.nBombs) << c.nKind << " " << c.nType;
    EXPECT_EQ(arms.m_bomb.m_areas.ActiveCount(), 0) << c.nKind << " " << c.nType;
    // Removal runs for the rows that registered nothing too, so it must cope with a weapon the
    // overlay does not hold.
    arms.OnObjectRemoved(&w);
    EXPECT_EQ(arms.m_bomb.m_bombs.ActiveCount(), 0);
  }
}

TEST_F(HudFlightTest, OverlaySetsDrawFlagOnlyAroundTheAlert) {
  // Starting from a non-zero value tells adding a bit from overwriting: 0x1 with 0x20 added is the
  // 0x21 seen by the alert, and 0x1 must be back afterwards.
  QxModelSetDrawFlags(0x1u);
  flight.DrawOverlay();
  EXPECT_EQ(flight.m_locator.m_nArrowDraws, 1);
  EXPECT_EQ(flight.m_alert.m_nDraws, 1);
  EXPECT_EQ(flight.m_alert.m_uDrawFlagsSeen, 0x21u);
  EXPECT_EQ(QxModelGetDrawFlags(), 0x1u);
  // The flags are global and would otherwise carry over into later tests.
  QxModelSetDrawFlags(0u);
}

}  // namespace
