#include <gtest/gtest.h>

#include <memory>

#include "../../engine/motion/tree/TreeFixtures.h"
#include "ObjTestSupport.h"
#include "engine/motion/tree/MotionNode_Crossfade.h"
#include "engine/motion/tree/MotionNode_Oneshot.h"
#include "game/object/ObjFactoryBase.h"
#include "game/object/ObjSimpleKinds.h"

using namespace ORV;

namespace {

class ObjRtdSkinTest : public objtest::ManagerTest {
protected:
  ObjRtdSkinTest() : rig(2) {
    rig.state.SetMotionSet(0, rig.AddSet({{"base", treetest::Ramp(2)}, {"walk", treetest::Ramp(31, 2.0f)}}));
    skin.m_model.SetActor(&rig.actor);
  }
  ~ObjRtdSkinTest() override {
    skin.Release();
    skin.m_model.m_pActor = nullptr;
  }
  treetest::Rig rig;
  COrv7ObjRtdSkin skin;
};

TEST_F(ObjRtdSkinTest, IsKindTwentyAndTheFactoryMakesIt) {
  EXPECT_EQ(skin.GetKind(), kObjKindRtdSkin);
  EXPECT_EQ(skin.GetCategory(), 6);
  COrv7ObjBase* p = COrv7Obj_FactoryBase::CreateByKey(8);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(dynamic_cast<COrv7ObjRtdSkin*>(p), nullptr);
  EXPECT_EQ(p->GetCategory(), 2);
  COrv7Obj_FactoryBase::DestroyObj(p);
}

// The first idle call builds the cross-fade of two one-shots and poses the actor by it; a blend
// time starts a fade to the free one-shot, which plays the named motion.
TEST_F(ObjRtdSkinTest, TheCrossfadeIsBuiltOnceAndPlaysNamedMotions) {
  EXPECT_FALSE(skin.PlayOneshotMotion("walk", 0.0f, false));  // nothing built yet
  skin.ReturnToIdleMotion();
  COrv7MotionNode_Crossfade* pFade = skin.GetCrossfade();
  ASSERT_NE(pFade, nullptr);
  EXPECT_EQ(skin.m_model.m_pPoseHook, &skin);
  skin.m_model.m_pPoseHook = nullptr;
  skin.ReturnToIdleMotion();
  EXPECT_EQ(skin.GetCrossfade(), pFade);  // only the root is put back
  EXPECT_EQ(skin.m_model.m_pPoseHook, &skin);
  COrv7MotionNode_Oneshot* pFirst = skin.GetCurrentOneshot();
  EXPECT_TRUE(skin.PlayOneshotMotion("walk", 0.0f, false));
  EXPECT_FALSE(pFade->IsFading());
  EXPECT_EQ(skin.GetCurrentOneshot(), pFirst);
  EXPECT_TRUE(skin.PlayOneshotMotion("base", 0.5f, false));
  EXPECT_TRUE(pFade->IsFading());
  EXPECT_NE(skin.GetCurrentOneshot(), pFirst);
  EXPECT_FALSE(skin.PlayOneshotMotion("nothing", 0.0f, false));
  EXPECT_FALSE(skin.PlayOneshotMotion(nullptr, 0.0f, false));
}

// Progress moves the object by the root motion plus the offset, or onto the player while it
// follows; a given matrix becomes the next rotation.
TEST_F(ObjRtdSkinTest, ProgressPlacesTheObjectByTheRootOrThePlayer) {
  skin.ReturnToIdleMotion();
  ASSERT_TRUE(skin.PlayOneshotMotion("walk", 0.0f, false));
  skin.SetMotionProgress(0.5f, {0.0f, 0.0f, 10.0f, 0.0f}, nullptr);  // frame 15
  EXPECT_NEAR(skin.m_next.m_vPosition.x, 15.0f, 1e-3f);
  EXPECT_NEAR(skin.m_next.m_vPosition.y, 2.0f, 1e-5f);
  EXPECT_NEAR(skin.m_next.m_vPosition.z, 10.0f, 1e-5f);
  EXPECT_FLOAT_EQ(skin.m_next.m_vPosition.w, 1.0f);
  EXPECT_NEAR(skin.GetCurrentOneshot()->GetTime(), 0.5f + COrv7ObjRtdSkin::kProgressStep, 1e-5f);
  zylib::Matrix34 r;
  r.SetRotationY(0.5f);
  skin.SetMotionProgress(0.2f, {0.0f, 0.0f, 0.0f, 0.0f}, &r);
  EXPECT_FLOAT_EQ(skin.m_next.m_mtxRotation.row[0].z, r.row[0].z);
  skin.SetMotionProgress(NAN, {0.0f, 0.0f, 0.0f, 0.0f}, nullptr);  // ignored
  EXPECT_NEAR(skin.m_next.m_vPosition.x, 6.0f, 1e-3f);

  objtest::Player player;
  player.m_current.m_vPosition = {100.0f, 5.0f, -3.0f, 1.0f};
  ASSERT_EQ(m->RegisterObj(&player, 0), 0);
  m->SetPlayer(&player);
  ASSERT_TRUE(skin.PlayOneshotMotion("walk", 0.0f, true));
  EXPECT_TRUE(skin.IsFollowing());
  skin.SetMotionProgress(0.5f, {0.0f, 0.0f, 10.0f, 0.0f}, nullptr);
  EXPECT_FLOAT_EQ(skin.m_next.m_vPosition.x, 100.0f);
  EXPECT_FLOAT_EQ(skin.m_next.m_vPosition.z, -3.0f);
  m->UnregisterObj(&player, 0);
}

}  // namespace
