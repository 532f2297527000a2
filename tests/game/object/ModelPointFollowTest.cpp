// An effect started on a model point follows the point's bone: the actor made by the builder
// binds its block, the actor manager poses it on its tasks, and the bridge's update moves the
// node to the bone's world matrix with the point's offset. No fakes: the library's worker, the
// game's hooks, the builder's actor and the manager's tasks.
#include <cmath>
#include <cstring>

#include "demodata/ModelSet.h"
#include "effector/SmokeGenerators.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorBuilder.h"
#include "engine/model/ActorManager.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/model/ModelPackages.h"
#include "game/effect/EffectBridgeFixture.h"
#include "game/object/ObjAircraft.h"
#include "physics/collision/CollisionWorld.h"

namespace {

// A fighter whose one point (group 58) names the continuous definition and sits on node 1.
ORV::DplBuildItem FighterSet() {
  demomodels::Model m{"fighter", 0x10100u, {{0, 0, 0}, {6, 1.5f, 7.5f}}, {{58, effecttest::kKeyLoop, {0, 0, -7.5f}}}};
  const std::vector<uint32_t> extra = {2};
  demomodels::Bytes block = demomodels::EffectBlock(m.effects);
  block[820] = 2;  // slot 0's bone key: node 1
  return PackageItem({::DataItem(demomodels::SetIndex(1, &extra)),
                      PackageItem({::DataItem(demomodels::MeshImage(m)), ::DataItem(TwoNodeSkeleton()),
                                   ::DataItem(demomodels::Descriptors(m.uListFlags))}),
                      PackageItem({::DataItem(block)})});
}

zylib::Vector4 Place(const zylib::Matrix44& m, const zylib::Vector4& v) {
  zylib::Vector4 out;
  m.TransformPoint(v, &out);
  return out;
}

class ModelPointFollowTest : public effecttest::EffectBridgeTest {
protected:
  void SetUp() override {
    package = std::make_unique<effecttest::LoadedPackage>(effecttest::MissileSmokeDataPackage(3.0f, 50.0f));
    effecttest::StartEffect(&worker, &world, *package);
    CEffect::SetWorker(nullptr);
    CEffect::SetWorld(nullptr);
    COrv7CollisionWorld::GetInstance()->Destroy();
    COrv7CollisionWorld::GetInstance()->Init();
    ORV::COrv7ActorManager::Create();
    ASSERT_TRUE(set.Ok());
    ORV::COrv7ActorBuilder& b = ORV::COrv7ActorBuilder::GetInstance();
    b.m_pModelSets = set.Node();
    ASSERT_TRUE(b.CreateActorFromSet(&actor, 0));
    b.m_pModelSets = nullptr;
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->m_pLinkTable, nullptr);
    aircraft.m_model.m_pActor = actor;
    aircraft.m_current.m_vPosition = {100.0f, 50.0f, 200.0f, 1.0f};
    ASSERT_NE(Effector::CWorker::Get(), nullptr);
    Effector::CWorker::Get()->ResetObservers();
  }
  void TearDown() override {
    CEffect::GetInstance()->ClearAll(false);
    aircraft.m_model.m_pActor = nullptr;
    delete actor;
    ORV::COrv7ActorManager::Destroy();
    COrv7CollisionWorld::GetInstance()->Destroy();
    EffectBridgeTest::TearDown();
  }
  // One frame as the game runs it: node 1 takes its local transform, the manager poses the actor
  // on its tasks and waits, then the bridge updates its effects.
  void Frame(const zylib::Vector4& t1, const zylib::Vector4& q1) {
    ORV::COrv7ActorSkeleton* k = actor->GetSlotSkeleton(0);
    ASSERT_NE(k, nullptr);
    k->GetLocalTransform(1)->qRotation = q1;
    k->GetLocalTransform(1)->vTranslation = t1;
    ORV::COrv7ActorManager& m = ORV::COrv7ActorManager::GetInstance();
    m.BeginFrame();
    aircraft.m_model.RequestActorUpdate(kDt, aircraft.m_current, &aircraft);
    m.Dispatch(kDt);
    m.Wait();
    Bridge().Update(kDt);
  }
  static constexpr float kDt = 1.0f / 60.0f;
  LoadedPackage set{FighterSet()};
  ORV::COrv7Actor* actor = nullptr;
  ORV::COrv7ObjAircraft aircraft{effecttest::kAircraftType};
};

TEST_F(ModelPointFollowTest, AnAttachedEffectFollowsItsBoneAsThePoseChanges) {
  Effector::CWorker& w = *Effector::CWorker::Get();
  for (const bool bParallel : {false, true}) {
    SCOPED_TRACE(bParallel);
    w.SetParallelNodes(bParallel);
    const float s = std::sqrt(0.5f);
    Frame({0.0f, 1.0f, 3.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_NE(CEffect::StartPointEffect(58, &aircraft, true, 0.0f), -1);
    ASSERT_EQ(w.GetInUseCount(), 1);
    const Effector::CNode* pNode = nullptr;
    for (int32_t i = 0; i < w.GetObserverCount() && !pNode; ++i)
      if (w.GetObserver(i).IsInUse()) pNode = w.GetObserver(i).GetNode();
    ASSERT_NE(pNode, nullptr);
    ASSERT_EQ(pNode->GetModel(), actor);
    const zylib::Vector4 offset{0.0f, 0.0f, -7.5f, 1.0f};
    // Node 1 moved off the root, then turned a quarter about y and moved again: the node stands
    // at the offset under the bone's world matrix each frame, not at the owner's pose.
    // side: how far the turned offset puts the point beside the bone along x.
    const struct {
      zylib::Vector4 t, q;
      float side;
    } poses[] = {{{0.0f, 1.0f, 3.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f},
                 {{0.0f, 2.0f, -4.0f, 1.0f}, {0.0f, s, 0.0f, s}, 7.5f},
                 {{5.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f}};
    for (const auto& p : poses) {
      Frame(p.t, p.q);
      const zylib::Matrix44* bone = actor->GetSlotNodeWorldMatrix(1, 0);
      ASSERT_NE(bone, nullptr);
      const zylib::Vector4 want = Place(*bone, offset);
      const zylib::Vector4 got = pNode->GetPosition();
      EXPECT_NEAR(got.x, want.x, 1e-3f);
      EXPECT_NEAR(got.y, want.y, 1e-3f);
      EXPECT_NEAR(got.z, want.z, 1e-3f);
      // The bone is the root moved by node 1's translation.
      EXPECT_NEAR(bone->row[3].x, 100.0f + p.t.x, 1e-3f);
      EXPECT_NEAR(bone->row[3].y, 50.0f + p.t.y, 1e-3f);
      EXPECT_NEAR(bone->row[3].z, 200.0f + p.t.z, 1e-3f);
      EXPECT_NEAR(std::fabs(got.x - bone->row[3].x), p.side, 1e-3f);
      EXPECT_NEAR(std::fabs(got.z - bone->row[3].z), 7.5f - p.side, 1e-3f);
    }
    CEffect::GetInstance()->ClearAll(false);
    Bridge().Update(kDt);
  }
}

}  // namespace
