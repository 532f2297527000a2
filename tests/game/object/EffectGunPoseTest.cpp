// An effect that follows a gunner's gun stands at the gun's muzzle: the effect node takes the
// gun's muzzle locator (the sixth node of its model) as its owner's pose and position, through the
// game's calls the effect bridge's hooks read.
#include <gtest/gtest.h>

#include "../../engine/motion/tree/TreeFixtures.h"
#include "effector/EffectNode.h"
#include "game/effect/EffectHooks.h"
#include "game/object/ObjGunner.h"

namespace {

class EffectGunPoseTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallEffectHooks();
    gun.m_current.m_mtxRotation.SetIdentity();
    gun.m_current.m_vPosition = {10.0f, 200.0f, -30.0f, 1.0f};
  }
  void TearDown() override {
    gun.m_model.m_pActor = nullptr;
    RemoveEffectHooks();
  }
  // The muzzle node: its first axis along world z, its second along y, at (12, 201, -27).
  void GiveGunAModel() {
    gun.m_model.m_pActor = &rig.actor;
    zylib::Matrix44* m = rig.actor.GetSlotNodeWorldMatrix(ORV::COrv7ObjGunnerGun::kMuzzleNode, 0);
    ASSERT_NE(m, nullptr);
    m->row[0] = {0.0f, 0.0f, 1.0f, 0.0f};
    m->row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
    m->row[2] = {-1.0f, 0.0f, 0.0f, 0.0f};
    m->row[3] = {12.0f, 201.0f, -27.0f, 1.0f};
  }

  treetest::Rig rig{6};
  ORV::COrv7ObjGunnerGun gun;
};

TEST_F(EffectGunPoseTest, ANodeFollowingTheGunStandsAtItsMuzzle) {
  GiveGunAModel();
  Effector::CNode node;
  node.Setup(nullptr, &gun, false, nullptr, nullptr, nullptr, 0, 0);
  const zylib::Vector4 p = node.GetPosition();
  EXPECT_FLOAT_EQ(p.x, 12.0f);
  EXPECT_FLOAT_EQ(p.y, 201.0f);
  EXPECT_FLOAT_EQ(p.z, -27.0f);
  // Rows (negated third axis, second axis, first axis): the muzzle's forward is world z.
  zylib::Matrix44 pose;
  node.GetOwnerPose(&pose);
  EXPECT_FLOAT_EQ(pose.row[0].x, 1.0f);
  EXPECT_FLOAT_EQ(pose.row[1].y, 1.0f);
  EXPECT_FLOAT_EQ(pose.row[2].z, 1.0f);
  EXPECT_FLOAT_EQ(pose.row[3].x, 12.0f);
  EXPECT_FLOAT_EQ(node.GetPose().row[2].z, 1.0f);
}

TEST_F(EffectGunPoseTest, WithoutAModelTheGunsOwnLocatorAndOtherObjectsTheirsArePoses) {
  Effector::CNode node;
  node.Setup(nullptr, &gun, false, nullptr, nullptr, nullptr, 0, 0);
  EXPECT_FLOAT_EQ(node.GetPosition().y, 200.0f);
  EXPECT_FLOAT_EQ(node.GetPosition().z, -30.0f);
  // An object of another kind with the same model keeps its own locator.
  ORV::COrv7ObjBase other;
  other.m_model.m_pActor = &rig.actor;
  other.m_current.m_mtxRotation.SetIdentity();
  other.m_current.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  node.Setup(nullptr, &other, false, nullptr, nullptr, nullptr, 0, 0);
  EXPECT_FLOAT_EQ(node.GetPosition().x, 1.0f);
  EXPECT_FLOAT_EQ(node.GetPosition().z, 3.0f);
  other.m_model.m_pActor = nullptr;
}

}  // namespace
