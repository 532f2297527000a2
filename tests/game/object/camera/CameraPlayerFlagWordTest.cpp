// The cameras' readings of the real player plane: its flag word (the DFM hold, the camera hold
// and the focus passes 440 and 441 it allows), its selected weapon slot and type and its target.
#include <gtest/gtest.h>

#include "core/math/Matrix.h"
#include "game/arms/ObjEquipmentBullet.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImplOneshotAnimation.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"

namespace {

TEST(CameraPlayerFlagWordTest, TheViewsReadTheRealPlayerPlanesFlagWord) {
  ORV::COrv7ObjPlayerPlane plane;
  ORV::SetCurrentObjManager(ORV::GetObjManager(0));
  ORV::CurrentObjManager()->SetPlayer(&plane);
  struct Case {
    uint32_t uFlags;
    bool bCameraHeld, bDfmHeld, bFocusAllowed;
  };
  const Case cases[] = {
      {0x0u, false, false, false}, {0x10u, false, true, true}, {0x40u, true, false, false},
      {0x50u, true, true, true},   {0x200u, false, false, false},
  };
  for (const Case& c : cases) {
    plane.m_uPlayerFlags = c.uFlags;
    EXPECT_EQ(ORV::GetPlayerFlagWord(&plane), c.uFlags);
    EXPECT_EQ(ORV::IsPlayerCameraHeld(&plane), c.bCameraHeld) << std::hex << c.uFlags;
    EXPECT_EQ(ORV::IsPlayerDfmHeld(&plane), c.bDfmHeld) << std::hex << c.uFlags;
    EXPECT_EQ(IsFocusPassAllowed(440), c.bFocusAllowed) << std::hex << c.uFlags;
    EXPECT_EQ(IsFocusPassAllowed(441), c.bFocusAllowed) << std::hex << c.uFlags;
    EXPECT_TRUE(IsFocusPassAllowed(442));
  }
  ORV::COrv7ObjBase other;
  EXPECT_EQ(ORV::GetPlayerFlagWord(&other), 0u) << "not a player plane";
  EXPECT_EQ(ORV::GetPlayerFlagWord(nullptr), 0u);
  ORV::CurrentObjManager()->SetPlayer(nullptr);
  ORV::SetCurrentObjManager(nullptr);
}

TEST(CameraPlayerFlagWordTest, TheDirectorWorldReadsTheSelectedSlotWeaponTypeAndTargetOfThePlayerPlane) {
  ORV::COrv7ObjPlayerPlane plane;
  ORV::COrv7ObjBase target;
  target.m_uState |= ORV::COrv7ObjBase::kActivated;
  ORV::SetCurrentObjManager(ORV::GetObjManager(0));
  ORV::CurrentObjManager()->SetPlayer(&plane);
  ORV::CurrentObjManager()->AddObj(&target);
  ORV::CameraDirectorWorld world;
  EXPECT_EQ(world.GetSelectedWeaponSlot(), 0);
  EXPECT_EQ(world.GetSelectedWeaponKind(), 0) << "no slot selected";
  EXPECT_EQ(world.GetPlayerTarget(), nullptr);

  COrv7ObjEquipment_Bullet gun(0, &plane), special(16, &plane);
  plane.m_weapons.m_apSelectable[0] = &gun;
  plane.m_weapons.m_apSelectable[1] = &special;
  plane.m_weapons.m_nSelected = 1;
  EXPECT_EQ(world.GetSelectedWeaponSlot(), 1);
  EXPECT_EQ(world.GetSelectedWeaponKind(), 16);
  plane.m_weapons.m_nSelected = 0;
  EXPECT_EQ(world.GetSelectedWeaponKind(), 0);
  plane.m_lockon.m_target.Set(&target);
  EXPECT_EQ(world.GetPlayerTarget(), &target);

  plane.m_lockon.m_target = ORV::COrv7ObjHandle();
  plane.m_weapons.m_apSelectable[0] = plane.m_weapons.m_apSelectable[1] = nullptr;
  ORV::CurrentObjManager()->UnregisterObj(&target, target.m_nObjId);
  ORV::CurrentObjManager()->SetPlayer(nullptr);
  ORV::SetCurrentObjManager(nullptr);
}

// A slot whose launchers sit at given x offsets in the model.
class SideSlot : public COrv7ObjEquipment {
public:
  int32_t GetCurrentLauncher() const override { return nCurrent; }
  void GetLauncherLocalMatrix(zylib::Matrix44* pOut, int32_t nLauncher, int32_t) const override {
    pOut->SetIdentity();
    pOut->row[3].x = nLauncher == 0 ? -2.5f : 3.0f;
  }
  int32_t nCurrent = 0;
};

TEST(CameraPlayerFlagWordTest, TheMirrorSideIsTheCurrentLauncherOfTheSelectedSlot) {
  ORV::COrv7ObjPlayerPlane plane;
  EXPECT_EQ(ORV::GetSelectedLauncherLocalX(&plane), 0.0f) << "no slot selected";
  SideSlot slot;
  plane.m_weapons.m_apSelectable[1] = &slot;
  plane.m_weapons.m_nSelected = 1;
  EXPECT_EQ(ORV::GetSelectedLauncherLocalX(&plane), -2.5f);
  slot.nCurrent = 1;
  EXPECT_EQ(ORV::GetSelectedLauncherLocalX(&plane), 3.0f);
  plane.m_weapons.m_apSelectable[1] = nullptr;
  ORV::COrv7ObjBase other;
  EXPECT_EQ(ORV::GetSelectedLauncherLocalX(&other), 0.0f);
  EXPECT_EQ(ORV::GetSelectedLauncherLocalX(nullptr), 0.0f);
}

}  // namespace
