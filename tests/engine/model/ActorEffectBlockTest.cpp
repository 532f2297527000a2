// The model set's effect attachment blocks as the actor builder takes them: bound to the actor's
// skeletons when the actor is made, counted per actor, let go with the last one.
#include <gtest/gtest.h>

#include <cstring>

#include "ModelPackages.h"
#include "demodata/ModelSet.h"
#include "effector/ModelEffects.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorBuilder.h"
#include "physics/collision/CollisionWorld.h"

using Effector::ModelEffects;
using ORV::COrv7Actor;

namespace {

int16_t Read16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
int32_t Read32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The demo's model set writer: a fighter with two points (groups 58 and 3) and a ground target
// without any, the rows naming the fighter's extra package. bBadBlock: the block says "200".
ORV::DplBuildItem ModelSet(uint32_t uFighterFlags, bool bBadBlock = false) {
  std::vector<demomodels::Model> models(2);
  models[0] = {"fighter", uFighterFlags, {{0, 0, 0}, {6, 1.5f, 7.5f}}, {{58, 0xE0000003u, {0, 0, -7.5f}}, {3, 0x1234u, {1, 2, 3}}}};
  models[1] = {"ground_target", 0x40000u, {{0, 2, 0}, {5, 2, 5}}, {}};
  const std::vector<uint32_t> extra = {3, 0};
  std::vector<ORV::DplBuildItem> items = {DataItem(demomodels::SetIndex(models.size(), &extra))};
  for (const demomodels::Model& m : models)
    items.push_back(PackageItem({DataItem(demomodels::MeshImage(m)), DataItem(demomodels::OneNodeSkeleton()),
                                 DataItem(demomodels::CollisionBox(m.box)), DataItem(demomodels::Descriptors(m.uListFlags))}));
  demomodels::Bytes block = demomodels::EffectBlock(models[0].effects);
  if (bBadBlock) block[6] = '0';
  items.push_back(PackageItem({DataItem(block)}));
  return PackageItem(items);
}

class ActorEffectBlockTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7CollisionWorld::GetInstance()->Destroy();
    COrv7CollisionWorld::GetInstance()->Init();
  }
  void TearDown() override {
    ORV::COrv7ActorBuilder::GetInstance().m_pModelSets = nullptr;
    COrv7CollisionWorld::GetInstance()->Destroy();
  }
  static COrv7Actor* Make(LoadedPackage& set, int32_t nModel) {
    ORV::COrv7ActorBuilder& b = ORV::COrv7ActorBuilder::GetInstance();
    b.m_pModelSets = set.Node();
    COrv7Actor* a = nullptr;
    EXPECT_TRUE(b.CreateActorFromSet(&a, nModel));
    b.m_pModelSets = nullptr;
    return a;
  }
};

TEST_F(ActorEffectBlockTest, EachActorBindsTheBlockAndTheLastOneLetsItGo) {
  LoadedPackage set(ModelSet(0x10100u));
  ASSERT_TRUE(set.Ok());
  COrv7Actor* a = Make(set, 0);
  ASSERT_NE(a, nullptr);
  void* pBlock = set.Node()->GetSubPackage(3)->GetItemData(0);
  ASSERT_EQ(a->m_pLinkTable, pBlock);
  EXPECT_EQ(a->m_nLinkTableSize, 820u + 2 * 88u);
  EXPECT_TRUE(ModelEffects::IsResolved(pBlock));
  EXPECT_EQ(ModelEffects::GetRefCount(pBlock), 1);
  // Group 3 comes first in the block; each point names the one node (bone 0) of slot 0.
  ASSERT_EQ(ModelEffects::GetCount(pBlock, 58), 1);
  ASSERT_EQ(ModelEffects::GetCount(pBlock, 3), 1);
  const uint8_t* e = ModelEffects::GetEntry(pBlock, 58, 0);
  ASSERT_EQ(e, static_cast<uint8_t*>(pBlock) + 820 + 88);
  EXPECT_EQ(static_cast<uint32_t>(Read32(e + 52)), 0xE0000003u);
  EXPECT_EQ(Read16(e + 32), 0);
  EXPECT_EQ(Read16(e + 34), 0);
  EXPECT_EQ(Read32(e + 40), 0);
  float z;
  std::memcpy(&z, e + 68, 4);
  EXPECT_FLOAT_EQ(z, -7.5f);
  // A second actor of the same model: bound anew, counted twice, resolved once.
  COrv7Actor* b = Make(set, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_pLinkTable, pBlock);
  EXPECT_EQ(ModelEffects::GetRefCount(pBlock), 2);
  delete a;
  EXPECT_EQ(ModelEffects::GetRefCount(pBlock), 1);
  EXPECT_TRUE(ModelEffects::IsResolved(pBlock));
  delete b;
  EXPECT_FALSE(ModelEffects::IsResolved(pBlock));
  EXPECT_EQ(ModelEffects::GetRefCount(pBlock), 0);
  // The ground target has no extra package and keeps no block.
  COrv7Actor* c = Make(set, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_pLinkTable, nullptr);
  delete c;
}

TEST_F(ActorEffectBlockTest, NoBlockIsKeptWithoutTheFlagOrForABadBlock) {
  for (const bool bBad : {false, true}) {
    LoadedPackage set(ModelSet(bBad ? 0x10100u : 0x10000u, bBad));
    ASSERT_TRUE(set.Ok());
    COrv7Actor* a = Make(set, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_pLinkTable, nullptr) << bBad;
    void* pBlock = set.Node()->GetSubPackage(3)->GetItemData(0);
    EXPECT_FALSE(ModelEffects::IsResolved(pBlock));
    EXPECT_EQ(ModelEffects::GetRefCount(pBlock), 0);
    delete a;
  }
}

TEST_F(ActorEffectBlockTest, GroupFiftySixDrawsAtTheBonesParent) {
  demomodels::Model m{"fighter", 0x10100u, {{0, 0, 0}, {6, 1.5f, 7.5f}}, {{56, 0x1u, {}}, {3, 0x2u, {}}}};
  const std::vector<uint32_t> extra = {2};
  demomodels::Bytes block = demomodels::EffectBlock(m.effects);
  // Both points on node 1 (key 2).
  for (size_t e : {size_t{820}, size_t{820 + 88}}) block[e] = 2;
  LoadedPackage set(PackageItem({DataItem(demomodels::SetIndex(1, &extra)),
                                 PackageItem({DataItem(demomodels::MeshImage(m)), DataItem(TwoNodeSkeleton()),
                                              DataItem(demomodels::Descriptors(m.uListFlags))}),
                                 PackageItem({DataItem(block)})}));
  ASSERT_TRUE(set.Ok());
  COrv7Actor* a = Make(set, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->m_pLinkTable, nullptr);
  const uint8_t* p56 = ModelEffects::GetEntry(a->m_pLinkTable, 56, 0);
  const uint8_t* p3 = ModelEffects::GetEntry(a->m_pLinkTable, 3, 0);
  ASSERT_NE(p56, nullptr);
  ASSERT_NE(p3, nullptr);
  EXPECT_EQ(Read16(p56 + 32), 1);
  EXPECT_EQ(Read16(p56 + 34), 0);  // the parent
  EXPECT_EQ(Read16(p3 + 32), 1);
  EXPECT_EQ(Read16(p3 + 34), 1);
  delete a;
}

}  // namespace
