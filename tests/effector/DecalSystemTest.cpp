// The decal system on the library's own record buffer: slots per definition, rings of 100 marks,
// the marks' frames from the weapon's impact normal and the hits it refuses.
#include <gtest/gtest.h>

#include <set>

#include "effector/DecalSystem.h"
#include "effector/EffectLibrary.h"
#include "effector/WorldHooksKit.h"

namespace {

using Effector::CDecalSystem;
using gentest::kFrame;
using gentest::WorldOwner;

class DecalSystem : public gentest::WorldKindTest {
protected:
  void SetUp() override {
    gentest::WorldKindTest::SetUp();
    Load(30);
    Def()[68] = 255;
    ASSERT_NE(Effector::CLibrary::GetDecalSystem(), nullptr);
  }
  void TearDown() override {
    D().Reset();
    gentest::WorldKindTest::TearDown();
  }
  CDecalSystem& D() { return *Effector::CLibrary::GetDecalSystem(); }
  WorldOwner Weapon() {
    WorldOwner w;
    w.nKind = Effector::kObjectKindWeapon;
    w.position = {10, 20, 30, 1};
    return w;
  }
  // One hit: the effect builds no generator, the decal system a mark.
  void Hit(const WorldOwner* p) {
    EXPECT_FALSE(Start(p));
    W().Update(kFrame);
  }
  int32_t Marks(int32_t nSlot = 0) {
    const CDecalSystem::SSlot& s = D().GetSlot(nSlot);
    return s.bWrapped ? CDecalSystem::kMarks : s.nCount;
  }
};

// The 101st mark overwrites mark 0 and from then on the slot covers 100 marks.
TEST_F(DecalSystem, TheHundredAndFirstMarkOverwritesMarkZero) {
  Commit();
  const WorldOwner w = Weapon();
  for (int32_t i = 0; i < 100; ++i) Hit(&w);
  EXPECT_EQ(D().GetSlot(0).nCount, 0);
  EXPECT_EQ(D().GetSlot(0).bWrapped, 1);
  EXPECT_FLOAT_EQ(D().GetMark(0, 0)[3], 0.0f);
  const float fTime = D().GetTime();
  Hit(&w);
  EXPECT_EQ(D().GetSlot(0).nCount, 1);
  EXPECT_FLOAT_EQ(D().GetMark(0, 0)[3], fTime);
  EXPECT_FLOAT_EQ(D().GetMark(0, 1)[3], 1.0f * kFrame);
  EXPECT_EQ(Marks(), 100);
  EXPECT_EQ(D().GetSlot(0).pDefinition, Def());
  D().Reset();
  EXPECT_EQ(D().GetSlot(0).pDefinition, nullptr);
  EXPECT_EQ(D().GetTime(), 0.0f);
  EXPECT_EQ(Marks(), 0);
}

// Position lifted 0.1 along the normal; a zero normal gives (0, 0, 1) and tangent (0, 1, 0); a
// weapon without one takes (0, 1, 0) bent off z.
TEST_F(DecalSystem, TheMarksFrameFromTheImpactNormal) {
  Commit();
  struct Case {
    bool bNormal;
    zylib::Vector4 n, normal, tangent;
  } kCases[] = {
      {true, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}},
      {true, {0, 0, 2, 0}, {0, 0, 2, 0}, {0, 1, 0, 0}},
      {true, {0, 0.6f, 0.8f, 0}, {0, 0.6f, 0.8f, 0}, {0, 0.8f, -0.6f, 0}},
      {false, {}, {0, 1, 0.000001f, 0}, {0, 0.000001f, -1, 0}},
  };
  int32_t i = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(i);
    WorldOwner w = Weapon();
    w.bNormal = c.bNormal;
    w.normal = c.n;
    Hit(&w);
    const float* m = D().GetMark(0, i++);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m[0], 10.0f + 0.1f * c.normal.x, 1e-5f);
    EXPECT_NEAR(m[1], 20.0f + 0.1f * c.normal.y, 1e-5f);
    EXPECT_NEAR(m[2], 30.0f + 0.1f * c.normal.z, 1e-5f);
    EXPECT_NEAR(m[4], c.tangent.x, 1e-5f);
    EXPECT_NEAR(m[5], c.tangent.y, 1e-5f);
    EXPECT_NEAR(m[6], c.tangent.z, 1e-5f);
    zylib::Vector4 b;
    b.Cross(c.normal, c.tangent);
    EXPECT_NEAR(m[8], b.x, 1e-5f);
    EXPECT_NEAR(m[9], b.y, 1e-5f);
    EXPECT_NEAR(m[10], b.z, 1e-5f);
  }
}

// Classes 4 and 6 and above and objects that are not weapons leave no mark.
TEST_F(DecalSystem, OnlyWeaponClassesThatMark) {
  Commit();
  for (int32_t nClass : {0, 1, 2, 3, 4, 5, 6, 7, -1}) {
    const int32_t nBefore = Marks();
    WorldOwner w = Weapon();
    w.nArmsClass = nClass;
    Hit(&w);
    const bool bMarks = nClass >= 0 && nClass <= 5 && nClass != 4;
    EXPECT_EQ(Marks(), nBefore + (bMarks ? 1 : 0)) << nClass;
  }
  WorldOwner plane;
  plane.nKind = 3;
  const int32_t nBefore = Marks();
  Hit(&plane);
  Hit(nullptr);
  EXPECT_EQ(Marks(), nBefore);
}

// Outside mission 8 a weapon with a target leaves no mark; in it only over targets of kinds 9,
// 11 and 17; one without a target always does.
TEST_F(DecalSystem, TargetsOnlyMarkInTheTargetMission) {
  Commit();
  struct Case {
    int32_t nMission, nTargetKind;  // -1: no target
    bool bMark;
  } kCases[] = {{0, -1, true}, {3, -1, true}, {3, 9, false}, {8, 9, true}, {8, 11, true},
                {8, 17, true}, {8, 5, false}, {0, 9, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.nMission << " " << c.nTargetKind);
    gentest::World().nMission = c.nMission;
    WorldOwner target;
    target.nKind = c.nTargetKind;
    WorldOwner w = Weapon();
    w.pTarget = c.nTargetKind >= 0 ? &target : nullptr;
    const int32_t nBefore = Marks();
    Hit(&w);
    EXPECT_EQ(Marks(), nBefore + (c.bMark ? 1 : 0));
  }
}

// Two definitions fill two slots; with ten slots taken an eleventh definition makes no marks.
TEST_F(DecalSystem, AnEleventhDefinitionMakesNoMarks) {
  LoadKinds(std::vector<uint8_t>(11, 30));
  Commit();
  const WorldOwner w = Weapon();
  Hit(&w);
  std::set<const uint8_t*> owners;
  for (int32_t i = 0; i < CDecalSystem::kSlots; ++i) {
    ASSERT_NE(D().GetSlot(i).pDefinition, nullptr);
    owners.insert(D().GetSlot(i).pDefinition);
    EXPECT_EQ(Marks(i), 1);
  }
  EXPECT_EQ(owners.size(), 10u);
  int32_t nLeft = 0;
  for (size_t k = 0; k < 11; ++k) nLeft += owners.count(Def(k)) ? 0 : 1;
  EXPECT_EQ(nLeft, 1);
  Hit(&w);
  for (int32_t i = 0; i < CDecalSystem::kSlots; ++i) EXPECT_EQ(Marks(i), 2);
}

}  // namespace

namespace {

// A definition file that goes takes its decal slots with it; other slots keep their marks.
TEST_F(DecalSystem, SlotsOfAnUnloadedFileAreFreed) {
  Commit();
  const WorldOwner w = Weapon();
  Hit(&w);
  std::vector<uint8_t> other = m_block;
  ASSERT_TRUE(Effector::CBFX::Get().Load(other.data(), other.size(), 2));
  Effector::EffectRequest r;
  r.pDefinition = Effector::CBFX::Get().GetEntry(2 * Effector::kSlotSpan);
  r.pObject = &w;
  EXPECT_FALSE(W().StartEffect(r));
  ASSERT_NE(D().GetSlot(1).pDefinition, nullptr);
  EXPECT_NE(D().GetSlot(1).pDefinition, D().GetSlot(0).pDefinition);
  ASSERT_TRUE(Effector::CBFX::Get().Unload(2));
  EXPECT_EQ(D().GetSlot(1).pDefinition, nullptr);
  EXPECT_EQ(Marks(1), 0);
  EXPECT_EQ(D().GetSlot(0).pDefinition, Def());
  EXPECT_EQ(Marks(0), 1);
  Effector::CBFX::Get().Reset();
  EXPECT_EQ(D().GetSlot(0).pDefinition, nullptr);
}

}  // namespace
