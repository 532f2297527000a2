// The hangar aircraft: the stand rule, placement on the stand and the colours from a colour block.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/model/Actor.h"
#include "game/arms/ObjEquipment.h"
#include "game/arms/ObjEquipmentMissile.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/world/HangarObjects.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;

namespace {

TEST(HangarObjectsTest, TheStandFollowsTheMissionsHangar) {
  const struct {
    SHangarStandInput in;
    int32_t nLocator;
  } cases[] = {
      {{0, 1, 1, 5, 6}, 368},  {{0, 1, 1, 5, 5}, 367},  {{0, 1, 1, 4, 6}, 367},  {{2, 1, 1, 5, 6}, 367},
      {{0, 6, 1, 5, 6}, 367},  {{1, 3, 2, 12, 0}, 368}, {{0, 1, 2, 12, 5}, 367}, {{0, 1, 2, 14, 3}, 369},
      {{0, 1, 2, 14, 5}, 367}, {{0, 1, 0, 14, 3}, 367}, {{0, 1, 2, 5, 6}, 367},  {{0, 6, 2, 14, 3}, 367},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HangarStandLocator(c.in), c.nLocator)
        << c.in.nSelectMode << " " << c.in.nViewKind << " " << c.in.nHangarKind << " " << c.in.nMissionKey << " "
        << c.in.nCategory;
}

// Used slots take their colour word (or the previewed colour), unused slots stay 0.
TEST(HangarObjectsTest, UsedColourSlotsTakeTheBlocksWords) {
  uint8_t block[60] = {};
  const uint32_t words[6] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x80402000u, 0x12345678u, 0xFFFFFFFFu};
  std::memcpy(block + 32, words, sizeof(words));
  const struct {
    int32_t nPreviewSlot;
    uint32_t uPreview;
    int32_t nSlot;
    float r, g, b;
  } cases[] = {
      {-1, 0, 0, 1.0f, 0.0f, 0.0f},       {-1, 0, 1, 0.0f, 1.0f, 0.0f},
      {-1, 0, 2, 0.0f, 0.0f, 1.0f},       {-1, 0, 3, 128 / 255.0f, 64 / 255.0f, 32 / 255.0f},
      {-1, 0, 4, 0.0f, 0.0f, 0.0f},       {3, 0x00FF0000u, 3, 0.0f, 1.0f, 0.0f},
      {3, 0u, 3, 128 / 255.0f, 64 / 255.0f, 32 / 255.0f},  // a colour of 0 previews nothing
      {4, 0xFF000000u, 4, 0.0f, 0.0f, 0.0f},               // an unused slot stays unused
      {6, 0xFF000000u, 5, 1.0f, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    COrv7Actor actor;
    for (int32_t k = 0; k < 6; ++k)
      for (int32_t ch = 0; ch < 3; ++ch) actor.GetColourSlot(k)[ch] = k == 4 ? 0.0f : 0.25f;
    ColourHangarAircraft(&actor, block, c.nPreviewSlot, c.uPreview);
    EXPECT_FLOAT_EQ(actor.GetColourSlot(c.nSlot)[0], c.r) << c.nSlot << " preview " << c.nPreviewSlot;
    EXPECT_FLOAT_EQ(actor.GetColourSlot(c.nSlot)[1], c.g) << c.nSlot << " preview " << c.nPreviewSlot;
    EXPECT_FLOAT_EQ(actor.GetColourSlot(c.nSlot)[2], c.b) << c.nSlot << " preview " << c.nPreviewSlot;
  }
  ColourHangarAircraft(nullptr, block, -1, 0);
  COrv7Actor actor;
  ColourHangarAircraft(&actor, nullptr, -1, 0);
}

// Without a stand on the hangar model or attach point 390 on the aircraft, the aircraft stands
// 2 units above the hangar object's pose, shown; missing objects place nothing.
TEST(HangarObjectsTest, PlacementWithoutModelsRaisesTheAircraftOnTheHangarsPose) {
  COrv7ObjBase hangar;
  hangar.m_current.ResetAt(3.0f, 1.0f, -4.0f);
  hangar.m_current.RotateY(0.5f);
  COrv7ObjBase aircraft;
  PlaceHangarAircraft(&aircraft, &hangar, 367);
  EXPECT_TRUE(aircraft.HasState(COrv7ObjBase::kActivated));
  EXPECT_FLOAT_EQ(aircraft.m_current.GetPosition().x, 3.0f);
  EXPECT_FLOAT_EQ(aircraft.m_current.GetPosition().y, 3.0f);
  EXPECT_FLOAT_EQ(aircraft.m_current.GetPosition().z, -4.0f);
  EXPECT_FLOAT_EQ(aircraft.m_next.GetPosition().y, 3.0f);
  for (int32_t r = 0; r < 3; ++r) {
    EXPECT_FLOAT_EQ(aircraft.m_current.GetMatrix().row[r].x, hangar.m_current.GetMatrix().row[r].x) << r;
    EXPECT_FLOAT_EQ(aircraft.m_current.GetMatrix().row[r].z, hangar.m_current.GetMatrix().row[r].z) << r;
  }
  COrv7ObjBase alone;
  PlaceHangarAircraft(&alone, nullptr, 367);
  EXPECT_FALSE(alone.HasState(COrv7ObjBase::kActivated));
  PlaceHangarAircraft(nullptr, &hangar, 367);
}

TEST(HangarObjectsTest, RemovingWithoutAnAircraftRemovesNothing) {
  EXPECT_FALSE(RemoveHangarAircraft(0, -1));
  EXPECT_FALSE(RemoveHangarAircraft(1, 2047));
}

// A new hangar aircraft's two equipment objects hold no ammunition (stock 0 of 0, launchers reset);
// an unlimited stock becomes 0 too; an object that is no player has none.
TEST(HangarObjectsTest, TheHangarAircraftsEquipmentIsEmptied) {
  COrv7ObjPlayerPlane plane;
  COrv7ObjEquipment_Missile missile{6, &plane};
  COrv7ObjEquipment_Cannon cannon{0, &plane};
  missile.SetAmmo(40, 60);
  cannon.SetAmmo(0, COrv7ObjEquipment::kUnlimited);
  cannon.m_fCooldown = 1.5f;
  EXPECT_EQ(EmptyHangarEquipment(&plane), 0);
  plane.m_weapons.m_pMissile = &missile;
  plane.m_weapons.m_pSpecial = &cannon;
  EXPECT_EQ(EmptyHangarEquipment(&plane), 2);
  for (const COrv7ObjEquipment* e : {static_cast<const COrv7ObjEquipment*>(&missile), static_cast<const COrv7ObjEquipment*>(&cannon)}) {
    EXPECT_EQ(e->m_uAmmo, 0u);
    EXPECT_EQ(e->m_uMaxAmmo, 0u);
  }
  EXPECT_EQ(cannon.m_fCooldown, 0.0f);
  plane.m_weapons.m_pMissile = plane.m_weapons.m_pSpecial = nullptr;
  COrv7ObjBase other;
  EXPECT_EQ(EmptyHangarEquipment(&other), 0);
}

}  // namespace
