// What an effect node reads of its actor: the bone world matrices of a part, whether a part has
// a skeleton, the current part and node 0's offset from its saved pose; a node on a bone follows
// the pose the actor manager's tasks made.
#include <gtest/gtest.h>

#include <cmath>

#include "ModelPackages.h"
#include "demodata/ModelSet.h"
#include "effector/EffectNode.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorBuilder.h"
#include "engine/model/ActorEffectHooks.h"
#include "engine/model/ActorManager.h"
#include "engine/model/ActorSkeleton.h"
#include "physics/collision/CollisionWorld.h"

namespace {

using ORV::COrv7Actor;

// The owner: a locator the node reads through the owner hooks.
struct Owner {
  zylib::Matrix44 pose;
};

class ActorNodeHooksTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7CollisionWorld::GetInstance()->Destroy();
    COrv7CollisionWorld::GetInstance()->Init();
    demomodels::Model m{"fighter", 0x10000u, {{0, 0, 0}, {6, 1.5f, 7.5f}}, {}};
    set = std::make_unique<LoadedPackage>(
        PackageItem({DataItem(demomodels::SetIndex(1)),
                     PackageItem({DataItem(demomodels::MeshImage(m)), DataItem(TwoNodeSkeleton()),
                                  DataItem(demomodels::Descriptors(m.uListFlags))})}));
    ASSERT_TRUE(set->Ok());
    ORV::COrv7ActorBuilder& b = ORV::COrv7ActorBuilder::GetInstance();
    b.m_pModelSets = set->Node();
    ASSERT_TRUE(b.CreateActorFromSet(&actor, 0));
    b.m_pModelSets = nullptr;
    ASSERT_NE(actor, nullptr);
    ORV::FillActorNodeHooks(&hooks);
    owner.pose.SetIdentity();
  }
  void TearDown() override {
    Effector::SetNodeHooks({});
    delete actor;
    ORV::COrv7ActorManager::Destroy();
    COrv7CollisionWorld::GetInstance()->Destroy();
  }
  // Node 1 takes the translation, the root the position; the manager poses on its tasks.
  void Pose(const zylib::Vector4& root, const zylib::Vector4& t1) {
    actor->GetSlotSkeleton(0)->GetLocalTransform(1)->vTranslation = t1;
    actor->m_mtxRotation.SetIdentity();
    actor->m_vPosition = root;
    ORV::COrv7ActorManager& am = ORV::COrv7ActorManager::GetInstance();
    am.BeginFrame();
    ASSERT_EQ(am.Register(actor, ORV::COrv7ActorManager::kAll), 1);
    am.Dispatch(1.0f / 60.0f);
    am.Wait();
  }
  std::unique_ptr<LoadedPackage> set;
  COrv7Actor* actor = nullptr;
  Effector::SNodeHooks hooks;
  Owner owner;
};

TEST_F(ActorNodeHooksTest, TheActorAnswersFromItsSlotsSkeletons) {
  Pose({10.0f, 20.0f, 30.0f, 1.0f}, {0.0f, 1.0f, 2.0f, 1.0f});
  EXPECT_TRUE(hooks.pfnPartHasSkeleton(actor, 0));
  for (int32_t nPart : {-1, 1, 6, 22}) EXPECT_FALSE(hooks.pfnPartHasSkeleton(actor, nPart)) << nPart;
  zylib::Matrix44 m;
  ASSERT_TRUE(hooks.pfnBoneMatrix(actor, 0, 1, &m));
  EXPECT_FLOAT_EQ(m.row[3].x, 10.0f);
  EXPECT_FLOAT_EQ(m.row[3].y, 21.0f);
  EXPECT_FLOAT_EQ(m.row[3].z, 32.0f);
  // No such bone or part: no matrix.
  for (const auto& [nPart, nBone] : {std::pair{0, 2}, {0, -1}, {1, 0}, {-1, 0}})
    EXPECT_FALSE(hooks.pfnBoneMatrix(actor, nPart, nBone, &m)) << nPart << " " << nBone;
  // The current part is the slot the actor draws: an aircraft without levels its base slot, with
  // levels the chosen one, slot 10 in a special mode when it has one.
  EXPECT_EQ(hooks.pfnCurrentPart(actor), 0);
  actor->m_nLodEnabled = 1;
  actor->m_nChosenSlot = 3;
  EXPECT_EQ(hooks.pfnCurrentPart(actor), 3);
  actor->m_nSpecialMode = 1;
  EXPECT_EQ(hooks.pfnCurrentPart(actor), 3);  // no slot 10
  actor->m_nLodEnabled = 0;
  actor->m_nSpecialMode = 0;
  // Node 0's offset is its move since the saved pose.
  actor->GetSlotSkeleton(0)->SaveWorldMatrices();
  Pose({14.0f, 20.0f, 27.0f, 1.0f}, {0.0f, 1.0f, 2.0f, 1.0f});
  zylib::Vector4 v{};
  ASSERT_TRUE(hooks.pfnNodeOffset(actor, 0, &v));
  EXPECT_FLOAT_EQ(v.x, 4.0f);
  EXPECT_FLOAT_EQ(v.y, 0.0f);
  EXPECT_FLOAT_EQ(v.z, -3.0f);
  EXPECT_FLOAT_EQ(v.w, 0.0f);
  EXPECT_FALSE(hooks.pfnNodeOffset(actor, 1, &v));
  EXPECT_FALSE(hooks.pfnBoneMatrix(nullptr, 0, 0, &m));
  EXPECT_FALSE(hooks.pfnPartHasSkeleton(nullptr, 0));
}

// A node on bone 1 with an offset, refreshed each frame after the manager's tasks are waited
// for, stands at the offset under the bone; the point's direction is node 0's move.
TEST_F(ActorNodeHooksTest, ANodeOnABoneFollowsThePoseOfTheManagersTasks) {
  hooks.pfnOwnerPosition = [](const void* p) { return static_cast<const Owner*>(p)->pose.row[3]; };
  hooks.pfnOwnerPose = [](const void* p, bool, zylib::Matrix44* pOut) { *pOut = static_cast<const Owner*>(p)->pose; };
  hooks.pfnReadAttachment = [](const void*, Effector::SNodeAttachment* pOut) {
    pOut->nBone = pOut->nDrawBone = 1;
    pOut->nPartSlot = 0;
    pOut->afOffset[2] = -7.5f;
    pOut->uPackedRotation = 0x7FDFF7FF;  // no turn
    return true;
  };
  Effector::SetNodeHooks(hooks);
  Pose({0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f});
  actor->GetSlotSkeleton(0)->SaveWorldMatrices();
  Effector::CNode node;
  const int kPoint = 0;
  node.Setup(actor, &owner, false, &kPoint, nullptr, nullptr, 0, 0);
  for (int32_t f = 0; f < 60; ++f) {
    const float x = 3.0f * static_cast<float>(f);
    owner.pose.row[3] = {x, 100.0f, 0.0f, 1.0f};
    Pose(owner.pose.row[3], {0.0f, 1.0f, 0.1f * static_cast<float>(f), 1.0f});
    node.RefreshOwner();
    node.UpdateTransform(static_cast<float>(f) / 60.0f);
    const zylib::Vector4 p = node.GetPosition();
    ASSERT_NEAR(p.x, x, 1e-3f) << f;
    ASSERT_NEAR(p.y, 101.0f, 1e-3f) << f;
    ASSERT_NEAR(p.z, 0.1f * static_cast<float>(f) - 7.5f, 1e-3f) << f;
  }
  zylib::Vector4 v{};
  ASSERT_TRUE(node.GetPointDirection(&v, 1.0f));
  EXPECT_FLOAT_EQ(v.x, 3.0f * 59.0f);
  EXPECT_FLOAT_EQ(v.y, 100.0f);
}

}  // namespace
