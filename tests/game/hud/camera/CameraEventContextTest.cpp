/*
 * Checks the camera event context against a fake player and three plain objects, all registered
 * with the object scope before each test. The tests set positions, life flags or list entries
 * directly, call one method of the context and read the outcome from its public fields.
 * Registration matters because the context does not return an object that has left the object
 * manager, while its own dummies are found without it. The direction tests rely on an identity
 * rotation, which lets offsets between positions be read as ahead, behind or to the side.
 */
#include <gtest/gtest.h>

#include <string>

#include "fakes/CameraPlayerFake.h"
#include "game/camera/CameraContextReadings.h"
#include "game/camera/CameraEventContext.h"
#include "game/flight/ObjDfm.h"
#include "game/hud/Hud.h"

namespace {

using ORV::CameraEventContext;

// Owns its DFM and hides it when bDfm is false, so a test can take it away and bring it back
// without rebuilding the player.
class DfmPlayer : public camerafakes::PlayerFake {
public:
  ORV::COrv7Obj_Dfm* GetDfm() override { return bDfm ? &dfm : nullptr; }
  ORV::COrv7Obj_Dfm dfm;
  bool bDfm = true;
};

class EventContextTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_scope.Add(&m_player);
    m_scope.Add(&m_a);
    m_scope.Add(&m_b);
    m_scope.Add(&m_c);
  }
  camerafakes::ObjectScope m_scope;
  DfmPlayer m_player;
  ORV::COrv7ObjBase m_a, m_b, m_c;
  CameraEventContext m_context;
};

TEST_F(EventContextTest, ResetValues) {
  // These fields are first moved off their reset values, so the checks fail if Reset() leaves one
  // of them untouched.
  m_context.resultPass = 400;
  m_context.oneshotFinished = 0;
  m_context.camera25Flag = 1;
  m_context.SetSequenceKind(383);
  m_context.Reset();
  EXPECT_EQ(m_context.sequenceKind, -1);
  EXPECT_EQ(m_context.resultPass, -1);
  EXPECT_EQ(m_context.takeoffPass, -1);
  EXPECT_EQ(m_context.oneshotFinished, 1);
  EXPECT_EQ(m_context.camera25Flag, 0);
  EXPECT_EQ(m_context.word58, 58);
  EXPECT_FLOAT_EQ(m_context.unitScale, 1.0f);
  EXPECT_FALSE(m_context.IsLookBusy());
}

TEST_F(EventContextTest, FindStadiumPairAnswersOnlyForTheRegisteredObject) {
  ASSERT_TRUE(m_context.RegisterStadiumPair(&m_a, &m_b, 7));
  ORV::COrv7ObjBase* pOut = nullptr;
  int32_t nValue = 0;
  EXPECT_TRUE(m_context.FindStadiumPair(&m_a, &pOut, &nValue));
  EXPECT_EQ(pOut, &m_b);
  EXPECT_EQ(nValue, 7);
  // The lookup goes one way: m_b is the partner in the pair, not the object it was registered for.
  EXPECT_FALSE(m_context.FindStadiumPair(&m_b, &pOut, &nValue));
  EXPECT_FALSE(m_context.FindStadiumPair(&m_c, &pOut, &nValue));
  EXPECT_FALSE(m_context.FindStadiumPair(nullptr, &pOut, &nValue));
  // Only while the player's DFM holds a first target.
  m_player.bDfm = false;
  EXPECT_FALSE(m_context.FindStadiumPair(&m_a, &pOut, &nValue));
  m_player.bDfm = true;
  // A dead pair object is passed over; the next living one answers.
  ASSERT_TRUE(m_context.RegisterStadiumPair(&m_a, &m_c, 9));
  // Bit 0x1 of the life flags marks the object dead. Its entry stays in the list, so the search
  // passes it and reaches the second entry for m_a, with value 9.
  m_b.m_life.m_uFlags |= 0x1u;
  EXPECT_TRUE(m_context.FindStadiumPair(&m_a, &pOut, &nValue));
  EXPECT_EQ(pOut, &m_c);
  EXPECT_EQ(nValue, 9);
  // A pair object gone from the object manager is never returned.
  m_scope.Remove(&m_c);
  EXPECT_FALSE(m_context.FindStadiumPair(&m_a, &pOut, &nValue));
}

TEST_F(EventContextTest, ScriptListsAreCappedAt64) {
  // The same pair is registered 64 times with different values and each is accepted: duplicates
  // take up room like any other entry.
  for (int32_t i = 0; i < CameraEventContext::kListCapacity; ++i) {
    ASSERT_TRUE(m_context.RegisterStadiumPair(&m_a, &m_b, i));
    ASSERT_TRUE(m_context.RegisterAutoPilotName(("name" + std::to_string(i)).c_str(), i));
  }
  EXPECT_FALSE(m_context.RegisterStadiumPair(&m_a, &m_b, 64));
  EXPECT_FALSE(m_context.RegisterAutoPilotName("one more", 64));
  EXPECT_EQ(m_context.stadiumPairCount, 64);
  EXPECT_EQ(m_context.autoPilotNameCount, 64);
  EXPECT_FALSE(m_context.RegisterStadiumPair(nullptr, &m_b, 1));
  EXPECT_FALSE(m_context.RegisterStadiumPair("no such object", "nor this", 1));
}

TEST_F(EventContextTest, ClassifyDirection) {
  // With no rotation and the object at the origin, the player's position is also its offset in the
  // object's own frame.
  m_a.m_current.m_mtxRotation.SetIdentity();
  m_a.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  struct Case {
    zylib::Vector4 player;
    int32_t nExpected;
  };
  // The larger of x and z decides, and height plays no part: (10, 0, 9) is class 2 because 10
  // exceeds 9, and (-10, 0, -9) is class 3. Classes 0 and 1 are ahead and behind.
  const Case cases[] = {
      {{0.0f, 5.0f, 10.0f, 1.0f}, 0}, {{0.0f, -5.0f, -10.0f, 1.0f}, 1},
      {{10.0f, 0.0f, 0.0f, 1.0f}, 2}, {{-10.0f, 0.0f, 0.0f, 1.0f}, 3},
      {{10.0f, 0.0f, 9.0f, 1.0f}, 2}, {{-10.0f, 0.0f, -9.0f, 1.0f}, 3},
  };
  for (const Case& c : cases) {
    m_player.m_current.m_vPosition = c.player;
    m_context.ClassifyDirection(&m_a, true, false);
    EXPECT_EQ(m_context.directionClass, c.nExpected) << c.player.x << " " << c.player.z;
    EXPECT_EQ(m_context.directionObject.Get(), &m_a);
  }
  // The player is still at (-10, 0, -9), which was class 3 a moment ago; with the second argument
  // false it becomes 1. A true third argument then gives 4 for the same position.
  m_context.ClassifyDirection(&m_a, false, false);
  EXPECT_EQ(m_context.directionClass, 1);
  m_context.ClassifyDirection(&m_a, true, true);
  EXPECT_EQ(m_context.directionClass, 4);
}

TEST_F(EventContextTest, ClassifyUnitSectorFindsTheNearestMemberOrThePathMiddle) {
  m_player.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  m_b.m_current.m_vPosition = {0.0f, 0.0f, 50.0f, 1.0f};
  m_c.m_current.m_vPosition = {0.0f, 0.0f, 20.0f, 1.0f};
  m_c.m_current.m_mtxRotation.SetIdentity();
  // The sector points at this local array, so the array must stay alive for the calls below.
  ORV::COrv7ObjHandle members[2];
  members[0].Set(&m_b);
  members[1].Set(&m_c);
  ORV::CameraAsmSector asmSector;
  asmSector.pMembers = members;
  asmSector.nMembers = 2;
  asmSector.vPathFirst = {0.0f, 0.0f, 0.0f, 1.0f};
  asmSector.vPathLast = {100.0f, 10.0f, 0.0f, 1.0f};
  // The target faces away from the player (who is behind it): class 1.
  m_context.ClassifyUnitSector(&m_c, false, true, &asmSector);
  EXPECT_EQ(m_context.sectorClass, 1);
  EXPECT_EQ(m_context.attacker, 1);
  // From the player at the origin m_c is 20 away and m_b 50, so the second member wins despite its
  // place in the list.
  EXPECT_EQ(m_context.GetNearestMember(), &m_c);
  // Without living members the second dummy stands at the path's middle.
  m_b.m_life.m_uFlags |= 0x1u;
  // Changing the category takes m_c out of the running while it is still alive; with m_b dead, no
  // member is left to choose.
  m_c.m_nCategory = ORV::kObjCategoryAsmContainer;
  m_context.ClassifyUnitSector(nullptr, false, false, &asmSector);
  EXPECT_EQ(m_context.sectorClass, 1);
  ORV::COrv7ObjBase* pMiddle = m_context.GetNearestMember();
  ASSERT_EQ(pMiddle, &m_context.secondDummy);
  // Halfway between the path's ends: (0 + 100) / 2 = 50 and (0 + 10) / 2 = 5.
  EXPECT_FLOAT_EQ(pMiddle->m_current.m_vPosition.x, 50.0f);
  EXPECT_FLOAT_EQ(pMiddle->m_current.m_vPosition.y, 5.0f);
  // A target ahead of the player, and abeam.
  m_c.m_current.m_vPosition = {0.0f, 0.0f, -20.0f, 1.0f};
  m_context.ClassifyUnitSector(&m_c, false, false, &asmSector);
  EXPECT_EQ(m_context.sectorClass, 0);
  m_c.m_current.m_vPosition = {20.0f, 0.0f, 0.0f, 1.0f};
  m_context.ClassifyUnitSector(&m_c, false, false, &asmSector);
  EXPECT_EQ(m_context.sectorClass, 3);
  // A true second argument overrides the position with class 4 and leaves attacker at 0 even
  // though the third argument is true.
  m_context.ClassifyUnitSector(&m_c, true, true, &asmSector);
  EXPECT_EQ(m_context.sectorClass, 4);
  EXPECT_EQ(m_context.attacker, 0);
}

TEST_F(EventContextTest, LookObjectAndLookSlot) {
  m_context.SetLookObject(&m_context.pointDummy);
  EXPECT_EQ(m_context.GetLookObject(), &m_context.pointDummy);
  // The dummy belongs to the context and has no id in the object manager, so the handle stays at
  // -1 and GetLookObject() has to find it another way.
  EXPECT_EQ(m_context.lookObject.m_nId, -1);
  m_context.SetLookObject(&m_a);
  EXPECT_EQ(m_context.GetLookObject(), &m_a);
  // ResetPoint() also drops a real look object, not just the dummy.
  m_context.ResetPoint();
  EXPECT_EQ(m_context.GetLookObject(), nullptr);
  m_context.SetLookTarget(&m_b, 3, true);
  EXPECT_TRUE(m_context.IsLookBusy());
  EXPECT_FALSE(m_context.IsLookPass());
  EXPECT_EQ(m_context.GetLookTarget(), &m_b);
  m_context.ClearLookSlot();
  EXPECT_FALSE(m_context.IsLookBusy());
  EXPECT_EQ(m_context.GetLookTarget(), nullptr);
}

TEST_F(EventContextTest, UpdateSmoothsAndClearsThePendingLook) {
  m_context.smoothOn = 1;
  m_context.smoothTarget = {10.0f, 0.0f, -5.0f, 1.0f};
  m_context.pendingLook = 1;
  m_context.Update(0.016f);
  // One update covers a fifth of the way from zero to the target: 10 gives 2 and -5 gives -1.
  EXPECT_FLOAT_EQ(m_context.smoothObject.m_current.m_vPosition.x, 2.0f);
  EXPECT_FLOAT_EQ(m_context.smoothObject.m_current.m_vPosition.z, -1.0f);
  // The pending look is used up by the same update, which marks the pose in the look slot as
  // valid.
  EXPECT_EQ(m_context.pendingLook, 0);
  EXPECT_EQ(m_context.lookSlot.poseValid, 1);
}

TEST_F(EventContextTest, HudHideFlagsAndCounters) {
  // The hide flags are kept in the HUD's parameter, so a HUD must exist first. The reference taken
  // from it is not used after Destroy().
  COrv7Hud::Create();
  COrv7HudParameter& hud = COrv7Hud::GetInstance()->GetParameter();
  m_context.SetHudHide(true);
  // The strong hide uses bit 0x100000 and the ordinary one 0x40000, so each has to be cleared with
  // the argument it was set with.
  EXPECT_TRUE(hud.TestFlag(0x100000u));
  EXPECT_EQ(m_context.hudHideStrong, 1);
  m_context.ClearHudHide(true);
  EXPECT_FALSE(hud.TestFlag(0x100000u));
  EXPECT_EQ(m_context.hudHideStrong, 0);
  m_context.SetHudHide(false);
  EXPECT_TRUE(hud.TestFlag(0x40000u));
  m_context.ClearHudHide(false);
  EXPECT_FALSE(hud.TestFlag(0x40000u));
  COrv7Hud::Destroy();
  // Six increments leave the count at 4: it stops there instead of wrapping or running on.
  for (int32_t i = 0; i < 6; ++i) m_context.IncrementLookCount();
  EXPECT_EQ(m_context.lookCount, 4);
}

}  // namespace
