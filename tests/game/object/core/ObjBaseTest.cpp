/*
 * Exercises bare base objects without a manager: the state word and counters across reset and
 * restart, the aim point, targeting, and the checks on incoming positions. Each test builds its
 * own objects, writes their public fields directly and reads back what a call changed. Several
 * tests run in sequence on one object, so later expectations depend on what earlier calls left
 * behind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/object/core/ObjBase.h"

using namespace ORV;

TEST(ObjBaseTest, NewObjectIsInactiveUnregisteredGenerationZeroKindOne) {
  COrv7ObjBase a;
  COrv7ObjBase b;
  EXPECT_EQ(a.m_uState, 0u);
  EXPECT_EQ(a.m_nObjId, -1);
  EXPECT_EQ(a.m_nGeneration, 0);
  EXPECT_EQ(a.GetKind(), kObjKindBase);
  EXPECT_EQ(a.GetCategory(), 0);
  EXPECT_EQ(a.m_nUnitId, 0xFFFF);
  EXPECT_EQ(a.m_nMemberIndex, 0xFFFF);
  EXPECT_EQ(a.m_nOptionWord, 255);
  // Serials come from a counter shared by all objects, so b, built right after a, gets the next
  // one.
  EXPECT_EQ(b.m_nSerial, a.m_nSerial + 1);
  for (const zylib::CZyLocator* p : {&a.m_current, &a.m_next}) {
    for (int r = 0; r < 3; ++r) {
      const float* row = &p->m_mtxRotation.row[r].x;
      for (int c = 0; c < 3; ++c) EXPECT_EQ(row[c], r == c ? 1.0f : 0.0f);
    }
    EXPECT_EQ(p->m_vPosition.x, 0.0f);
    EXPECT_EQ(p->m_vPosition.z, 0.0f);
    EXPECT_EQ(p->m_vPosition.w, 1.0f);
  }
}

// Starting from all bits set shows that Reset leaves just 0x4000. Generation 9 survives Reset and
// is cleared by Restart, which also drops 0x4000 until Setup sets it again.
TEST(ObjBaseTest, ResetKeepsOnlySetUpAndRestartClearsGeneration) {
  COrv7ObjBase a;
  a.m_uState = 0xFFFFFFFFu;
  a.m_nGeneration = 9;
  a.m_nPerLife = 3;
  a.Reset();
  EXPECT_EQ(a.m_uState, 0x4000u);
  EXPECT_EQ(a.m_nGeneration, 9);
  a.m_uState = 0x3u;
  a.Restart();
  EXPECT_EQ(a.m_nGeneration, 0);
  EXPECT_EQ(a.m_nPerLife, 0);
  EXPECT_EQ(a.m_uState, 0u);
  a.Setup();
  EXPECT_EQ(a.m_uState, 0x4000u);
}

TEST(ObjBaseTest, AimPositionByCategory) {
  COrv7ObjBase a;
  a.m_current.m_vPosition = {1, 2, 3, 1};
  a.m_model.m_vCentre = {4, 5, 6, 1};
  // The ground case below needs this call first: with no rotation, (1,2,3) plus (4,5,6) gives
  // (5,7,9).
  a.m_model.UpdateWorldCentres(a.m_current);
  a.m_nCategory = kObjCategoryHeli;
  EXPECT_EQ(a.GetAimPosition()->x, 1.0f);
  a.m_nCategory = kObjCategoryAircraft;
  EXPECT_EQ(a.GetAimPosition()->x, 1.0f);
  // Other categories: the model centre in the world, its offset placed by the pose (not the
  // offset itself, which would aim at the world's origin).
  a.m_nCategory = kObjCategoryGround;
  EXPECT_EQ(a.GetAimPosition()->x, 5.0f);
  EXPECT_EQ(a.GetAimPosition()->y, 7.0f);
  EXPECT_EQ(a.GetAimPosition()->z, 9.0f);
}

TEST(ObjBaseTest, TargetableAndLockOn) {
  COrv7ObjBase a;
  a.m_attribute.m_uFlags = 0x40;
  a.Activate();
  EXPECT_TRUE(a.IsTargetable());
  EXPECT_TRUE(a.HasState(COrv7ObjBase::kLockOnAllowed));  // not auto-controlled
  a.m_uState |= COrv7ObjBase::kOnRadar;
  const int32_t context[1] = {1};
  EXPECT_TRUE(a.CanLockOn(context));
  a.m_uState |= COrv7ObjBase::kNotTargetable;
  EXPECT_FALSE(a.IsTargetable());
  // Cleared again so that the dead flag alone causes the next refusal.
  a.m_uState &= ~COrv7ObjBase::kNotTargetable;
  a.m_life.m_uFlags |= COrv7Obj_Life::kDead;
  EXPECT_FALSE(a.IsTargetable());

  COrv7ObjBase pilot;
  pilot.m_attribute.m_uControl = 0x1;
  pilot.Activate();
  EXPECT_FALSE(pilot.HasState(COrv7ObjBase::kLockOnAllowed));
}

// Saving moves the two low bits up by two, 0x3 to 0xC, and restoring moves them back. Bit 0x4000
// stays put.
TEST(ObjBaseTest, ActiveBitsSaveAndRestore) {
  COrv7ObjBase a;
  a.m_uState = 0x3u | 0x4000u;
  a.SaveActiveBits();
  EXPECT_EQ(a.m_uState, 0xCu | 0x4000u);
  a.RestoreActiveBits();
  EXPECT_EQ(a.m_uState, 0x3u | 0x4000u);
}

TEST(ObjBaseTest, BadPosesAreReplaced) {
  COrv7ObjBase a;
  a.SetNextPosition({1.0f, NAN, 0.0f, 1.0f});
  EXPECT_EQ(a.m_next.m_vPosition.y, 0.0f);
  // The limit is exclusive: 2^24 itself is already refused.
  a.SetNextPosition({16777216.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_EQ(a.m_next.m_vPosition.x, 0.0f);
  a.SetNextPosition({5.0f, 6.0f, 7.0f, 0.0f});
  EXPECT_EQ(a.m_next.m_vPosition.z, 7.0f);
  EXPECT_EQ(a.m_next.m_vPosition.w, 0.0f);  // w is copied as given
  a.SetNextPosition({20000000.0f, 6.0f, 7.0f, 3.0f});
  EXPECT_EQ(a.m_next.m_vPosition.x, 0.0f);
  EXPECT_EQ(a.m_next.m_vPosition.y, 0.0f);
  EXPECT_EQ(a.m_next.m_vPosition.z, 0.0f);
  EXPECT_EQ(a.m_next.m_vPosition.w, 0.0f);  // a rejected position leaves w as it was
}

TEST(ObjBaseTest, SpeedIgnoresTinyVelocity) {
  COrv7ObjBase a;
  a.m_vVelocity = {1.0f / 131072.0f, 0.0f, 0.0f, 0.0f};
  EXPECT_EQ(a.GetSpeed(), 0.0f);
  a.m_vVelocity = {3.0f, 4.0f, 0.0f, 0.0f};
  EXPECT_FLOAT_EQ(a.GetSpeed(), 5.0f);
}
