#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/model/Actor.h"
#include "engine/model/ActorManager.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/model/ActorTaskQueues.h"
#include "engine/motion/tree/PoseBuffer.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/mission/MissionManager.h"
#include "CollisionScene.h"

using namespace ORV;
using zylib::Vector4;

namespace {

// Node data of two nodes, node 1 under node 0.
std::vector<uint8_t> TwoNodes() {
  std::vector<uint8_t> b(48 + 8 + 4 + 4 + 40, 0);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put32(0, COrv7ActorSkeleton::kMagic);
  put32(8, 0x55);
  put16(12, 2);
  put32(24, 48);
  put32(28, 56);
  put32(32, 60);
  put32(36, 64);
  put32(48, 1);
  put32(52, 3);
  put16(56, 1);
  put16(58, 2);
  put16(60, 0xFFFF);
  put16(62, 0);
  put16(64 + 20, 1);
  return b;
}

void SerialSink(int32_t, CX360Task* p) {
  p->Run();
  p->Signal();
}

class Hook : public COrv7Obj_Model::PoseHook {
public:
  void ApplyPose(COrv7PoseBuffer& pose) override {
    ++nApplied;
    nCount = pose.m_nCount;
    bOwned = pose.m_bOwns != 0;
  }
  bool IsPaused() const override { return bPaused; }
  int nApplied = 0;
  int32_t nCount = -1;
  bool bOwned = true;
  bool bPaused = false;
};

class ObjModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The distance culling runs only in a pilot mission: an earlier test may leave another mode.
    COrv7PlayMode::Set(true, true, false);
    SetActorTaskSink(&SerialSink);
    COrv7ActorManager::Destroy();
    m = COrv7ActorManager::GetOrCreate();
    m->BeginFrame();
  }
  void TearDown() override {
    m->Dispatch(0.0f);
    m->Wait();
    COrv7ActorManager::Destroy();
    SetActorTaskSink(nullptr);
    COrv7PlayMode::Set(true, true, false);
    COrv7Obj_Model::s_bForcePose = false;
  }
  COrv7ActorManager* m = nullptr;
};

TEST_F(ObjModelTest, RadiusZeroAndModeZeroGiveMode2AndNoSegmentHits) {
  COrv7Actor a;
  a.m_vSphereA.w = 0.0f;
  COrv7Obj_Model model;
  model.SetActor(&a);
  EXPECT_EQ(model.m_fRadius, 0.0f);
  EXPECT_EQ(a.m_nCollisionMode, 2);
  Vector4 out{};
  EXPECT_FALSE(model.HitsSegment(&out, {0, 0, -5, 1}, {0, 0, -5, 1}, {0, 0, 5, 1}, 100.0f));
  EXPECT_FALSE(model.ContainsPoint({0, 0, 0, 1}, 0.0f));  // radius 0, even at the centre
}

TEST_F(ObjModelTest, SetRadiusOverridesTheActorsBounds) {
  COrv7Actor a;
  a.m_vSphereA = {1.0f, 2.0f, 3.0f, 40.0f};
  COrv7Obj_Model model;
  model.SetActor(&a);
  EXPECT_EQ(model.m_fRadius, 40.0f);
  EXPECT_EQ(model.m_vCentre.y, 2.0f);
  model.SetRadius(12.0f);
  EXPECT_EQ(model.m_fRadius, 12.0f);
  model.SelectDamageModel(0);
  EXPECT_EQ(model.m_fRadius, 12.0f);
  EXPECT_EQ(a.GetBoundingRadius(0), 12.0f);
  EXPECT_EQ(a.m_nCollisionMode, 0);
}

TEST_F(ObjModelTest, WorldCentreFollowsThePoseAndBoundsTheTests) {
  COrv7Actor a;
  a.m_vSphereA = {0.0f, 0.0f, 2.0f, 5.0f};
  COrv7Obj_Model model;
  model.SetActor(&a);
  zylib::CZyLocator pose;
  pose.m_mtxRotation.SetIdentity();
  pose.m_vPosition = {100.0f, 0.0f, 0.0f, 1.0f};
  model.UpdateWorldCentres(pose);
  EXPECT_EQ(model.m_vWorldCentre.x, 100.0f);
  EXPECT_EQ(model.m_vWorldCentre.z, 2.0f);
  EXPECT_TRUE(model.ContainsPoint({104.0f, 0.0f, 2.0f, 1.0f}, 0.0f));
  EXPECT_FALSE(model.ContainsPoint({106.0f, 0.0f, 2.0f, 1.0f}, 0.0f));
  EXPECT_TRUE(model.ContainsPoint({106.0f, 0.0f, 2.0f, 1.0f}, 1.5f));
  Vector4 out{};
  // A segment passing 4 units from the centre hits; 6 units misses unless the margin covers it.
  EXPECT_TRUE(model.HitsSegment(&out, {}, {96.0f, -10.0f, 2.0f, 1.0f}, {96.0f, 10.0f, 2.0f, 1.0f}, 0.0f));
  EXPECT_EQ(out.x, 100.0f);
  EXPECT_FALSE(model.HitsSegment(&out, {}, {94.0f, -10.0f, 2.0f, 1.0f}, {94.0f, 10.0f, 2.0f, 1.0f}, 0.0f));
  EXPECT_TRUE(model.HitsSegment(&out, {}, {94.0f, -10.0f, 2.0f, 1.0f}, {94.0f, 10.0f, 2.0f, 1.0f}, 1.5f));
  // The segment's end short of the sphere.
  EXPECT_FALSE(model.HitsSegment(&out, {}, {100.0f, -20.0f, 2.0f, 1.0f}, {100.0f, -10.0f, 2.0f, 1.0f}, 0.0f));
}

// A mode 1 sphere of an object without an actor (the record's radius) sits where the object is,
// not at the world's origin.
TEST_F(ObjModelTest, ModeOneWithoutAnActorHitsAtTheWorldCentre) {
  COrv7Obj_Model model;
  model.m_nMode = 1;
  model.SetRadius(10.0f);
  zylib::CZyLocator pose;
  pose.m_mtxRotation.SetIdentity();
  pose.m_vPosition = {0.0f, 0.0f, 12000.0f, 1.0f};
  model.UpdateWorldCentres(pose);
  EXPECT_EQ(model.m_vActorCentre.z, 12000.0f);
  Vector4 out{};
  EXPECT_TRUE(model.HitsSegment(&out, {}, {0.0f, 20.0f, 11980.0f, 1.0f}, {0.0f, -20.0f, 12020.0f, 1.0f}, 0.0f));
  EXPECT_EQ(out.z, 12000.0f);
  EXPECT_FALSE(model.HitsSegment(&out, {}, {0.0f, 20.0f, -20.0f, 1.0f}, {0.0f, -20.0f, 20.0f, 1.0f}, 0.0f));
}

TEST_F(ObjModelTest, RequestRegistersTheActorWithItsFlags) {
  COrv7Actor a;
  a.m_uFlags |= COrv7Actor::kMeshSetReady;
  COrv7ObjBase owner;
  owner.m_nObjId = 3;
  owner.m_model.SetActor(&a);
  zylib::CZyLocator pose;
  pose.m_mtxRotation.SetIdentity();
  pose.m_vPosition = {7.0f, 8.0f, 9.0f, 1.0f};
  EXPECT_EQ(owner.m_model.RequestActorUpdate(0.016f, pose, &owner), 1);
  ASSERT_EQ(m->GetEntryCount(), 1);
  EXPECT_EQ(m->GetEntry(0).pActor, &a);
  EXPECT_EQ(m->GetEntry(0).nFlags, 63);
  EXPECT_EQ(a.m_vPosition.y, 8.0f);
  owner.m_nCategory = 10;
  owner.m_model.RequestActorUpdate(0.016f, pose, &owner);
  EXPECT_EQ(m->GetEntry(1).nFlags, 31);
  m->Dispatch(0.0f);  // while the actor lives
  m->Wait();
  m->BeginFrame();
  owner.m_model.m_pActor = nullptr;
}

// The actor manager renews only the bodies of the actors it updates; a deactivated object (a
// wreck whose death time is over) is updated no more, so it takes its body out of the world.
TEST_F(ObjModelTest, ADeactivatedObjectLeavesNoBodyInTheCollisionWorld) {
  objtest::CollisionScene scene;
  COrv7Actor a;
  a.m_uFlags |= COrv7Actor::kMeshSetReady;
  COrv7ObjBase owner;
  owner.m_nObjId = 4;
  owner.m_model.SetActor(&a);
  owner.m_model.SetRadius(5.0f);
  owner.m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
  zylib::CZyLocator pose;
  pose.m_mtxRotation.SetIdentity();
  pose.m_vPosition = {0.0f, 100.0f, 50.0f, 1.0f};
  owner.m_model.RequestActorUpdate(0.016f, pose, &owner);
  m->Dispatch(0.0f);
  m->Wait();
  m->BeginFrame();
  ASSERT_EQ(a.GetCollisionEntryCount(), 1);
  const auto Crossing = [&] {
    COrv7CollisionSegment seg{};
    seg.start = {0.0f, 100.0f, 0.0f, 1.0f};
    seg.end = {0.0f, 100.0f, 100.0f, 1.0f};
    COrv7CollisionBody* b = scene.w->CreateSegmentBody(&seg, 77, 1, 2, true);
    scene.Step();
    const bool bHit = b && b->uHitCount > 0;
    scene.NextFrame();
    return bHit;
  };
  EXPECT_TRUE(Crossing());
  owner.Deactivate();
  EXPECT_EQ(a.GetCollisionEntryCount(), 0);
  EXPECT_FALSE(Crossing());
  owner.m_model.m_pActor = nullptr;
}

// An object the manager's distance culling skips is not updated, so its actor's bodies are not
// renewed: one that stands still keeps them where it is; one that moved away (a mirrored
// aircraft placed far off by the host's positions) takes them out of the world, else they stay
// behind as a body nothing is at, which the next aircraft to pass there hits.
TEST_F(ObjModelTest, ASkippedObjectLeavesNoBodyWhereItWas) {
  for (const bool bMoves : {false, true}) {
    SCOPED_TRACE(bMoves ? "moved away" : "standing still");
    objtest::CollisionScene scene;
    COrv7ObjManager objects;
    SetCurrentObjManager(&objects);
    COrv7MissionManager mission;
    g_pMissionManager = &mission;
    COrv7Actor a;
    a.m_uFlags |= COrv7Actor::kMeshSetReady;
    auto* owner = new COrv7ObjBase();
    owner->m_model.SetActor(&a);
    owner->m_model.SetRadius(5.0f);
    owner->m_attribute.m_nDrawClass = 1;  // near within 10 km of the camera
    owner->m_uState = COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    owner->m_current.m_mtxRotation.SetIdentity();
    owner->m_current.m_vPosition = {0.0f, 100.0f, 20050.0f, 1.0f};
    ASSERT_GE(objects.RegisterObj(owner, -5), 0);
    objects.SetupAll();
    const auto Frame = [&](int32_t nPhase) {
      mission.m_state.m_nPhase = nPhase;
      objects.UpdateModels(0.016f);
      m->Wait();
      m->BeginFrame();
    };
    const auto Crossing = [&] {
      COrv7CollisionSegment seg{};
      seg.start = {0.0f, 100.0f, 20000.0f, 1.0f};
      seg.end = {0.0f, 100.0f, 20100.0f, 1.0f};
      COrv7CollisionBody* b = scene.w->CreateSegmentBody(&seg, 77, 1, 2, true);
      scene.Step();
      const bool bHit = b && b->uHitCount > 0;
      scene.NextFrame();
      return bHit;
    };
    Frame(3);  // before the mission runs every object is near: its body is placed
    ASSERT_EQ(a.GetCollisionEntryCount(), 1);
    EXPECT_TRUE(Crossing());
    if (bMoves) owner->m_current.m_vPosition.z = 30050.0f;
    Frame(2);  // 20 km off the camera: skipped
    EXPECT_EQ(owner->m_model.m_nUpdateRequests, 1);
    EXPECT_EQ(a.GetCollisionEntryCount(), bMoves ? 0 : 1);
    EXPECT_EQ(Crossing(), !bMoves);
    objects.UnregisterObj(owner, -1);
    owner->m_model.m_pActor = nullptr;
    delete owner;
    g_pMissionManager = nullptr;
    SetCurrentObjManager(nullptr);
  }
}

TEST_F(ObjModelTest, HookedRequestPosesTheSkeletonAndAsksOnlyForMatrices) {
  std::vector<uint8_t> nodes = TwoNodes();
  COrv7ActorSkeleton* k = COrv7ActorSkeleton::Create(nodes.data(), nodes.size(), nullptr);
  ASSERT_NE(k, nullptr);
  COrv7Actor a;
  COrv7ActorModel slot;
  COrv7ActorModelState state;
  state.m_pSkeleton = k;
  slot.m_pState = &state;
  slot.m_uFlags = COrv7ActorModel::kOwnState;
  a.m_apSlots[0] = &slot;
  a.m_uFlags |= COrv7Actor::kMeshSetReady;
  Hook hook;
  COrv7ObjBase owner;
  owner.m_nObjId = 21;
  owner.m_model.m_pActor = &a;
  owner.m_model.m_pPoseHook = &hook;
  zylib::CZyLocator pose;
  pose.m_mtxRotation.SetIdentity();

  COrv7PlayMode::Set(false, false, false);
  owner.m_model.RequestActorUpdate(0.016f, pose, &owner);
  EXPECT_EQ(hook.nApplied, 1);
  EXPECT_EQ(hook.nCount, 2);
  EXPECT_FALSE(hook.bOwned);
  ASSERT_EQ(m->GetEntryCount(), 1);
  EXPECT_EQ(m->GetEntry(0).nFlags, 36);

  hook.bPaused = true;  // paused: registered, not posed
  owner.m_model.RequestActorUpdate(0.016f, pose, &owner);
  EXPECT_EQ(hook.nApplied, 1);
  EXPECT_EQ(m->GetEntryCount(), 2);

  // A culled actor in a pilot mission is skipped: the owner's id mod 16 and no entry.
  COrv7PlayMode::Set(true, true, false);
  a.m_uFlags |= COrv7Actor::kCulled;
  hook.bPaused = false;
  EXPECT_EQ(owner.m_model.RequestActorUpdate(0.016f, pose, &owner), 5);
  EXPECT_EQ(m->GetEntryCount(), 2);
  COrv7Obj_Model::s_bForcePose = true;
  owner.m_model.RequestActorUpdate(0.016f, pose, &owner);
  EXPECT_EQ(m->GetEntryCount(), 3);
  EXPECT_EQ(hook.nApplied, 2);

  m->Dispatch(0.0f);
  m->Wait();
  owner.m_model.m_pActor = nullptr;
  a.m_apSlots[0] = nullptr;
  state.m_pSkeleton = nullptr;
  COrv7ActorSkeleton::Destroy(k);
  m->BeginFrame();
}

}  // namespace

#include "ModelGeometryFixture.h"
#include "ObjTestSupport.h"

namespace {

class TranslationItemsTest : public objtest::ManagerTest {};

TEST_F(TranslationItemsTest, PlayerSlotsMoveThroughTheirSkeletons) {
  std::vector<uint8_t> nodes = TwoNodes();
  COrv7ActorSkeleton* k0 = COrv7ActorSkeleton::Create(nodes.data(), nodes.size(), nullptr);
  COrv7ActorSkeleton* k3 = COrv7ActorSkeleton::Create(nodes.data(), nodes.size(), nullptr);
  ASSERT_TRUE(k0 && k3);
  COrv7Actor a;
  a.m_mtxRotation.SetIdentity();
  a.m_uMeshSetFlags = COrv7Actor::kMeshSetReady;
  COrv7ActorModelState s0, s3;
  COrv7ActorModel m0, m3;
  s0.m_pSkeleton = k0;
  s3.m_pSkeleton = k3;
  m0.m_pState = &s0;
  m3.m_pState = &s3;
  m0.m_uFlags = m3.m_uFlags = COrv7ActorModel::kOwnState;
  a.m_apSlots[0] = &m0;
  a.m_apSlots[3] = &m3;
  a.m_auSlotFlags[0] = 0x100;
  a.m_auSlotFlags[3] = 0x200;
  objtest::Player player;
  player.m_uState = COrv7ObjBase::kActivated;
  player.m_model.m_pActor = &a;
  ASSERT_EQ(m->RegisterObj(&player, -5), 0);
  m->SetupAll();
  m->m_vViewTranslation = {1.0f, 2.0f, 3.0f, 1.0f};
  m->TranslateActorsBack(false);
  EXPECT_EQ(a.m_vPosition.x, -1.0f);
  EXPECT_EQ(a.m_mtxWorld.row[3].z, -3.0f);
  // Both slots' skeletons hang from the moved root.
  for (COrv7ActorSkeleton* k : {k0, k3}) {
    EXPECT_EQ(k->GetNodeWorldMatrix(0)->row[3].y, -2.0f);
    EXPECT_EQ(k->GetNodeWorldMatrix(1)->row[3].z, -3.0f);
  }
  m->UnregisterObj(&player, -1);
  player.m_model.m_pActor = nullptr;
  a.m_apSlots[0] = a.m_apSlots[3] = nullptr;
  s0.m_pSkeleton = s3.m_pSkeleton = nullptr;
  COrv7ActorSkeleton::Destroy(k0);
  COrv7ActorSkeleton::Destroy(k3);
}

// An actor's pose bounds: the rigid vertices of its slot's model under the skeleton's world
// matrices, in the actor's own frame, read by the model geometry reader.
TEST_F(ObjModelTest, PoseBoundsAreTheModelVerticesInTheActorsFrame) {
  const std::vector<uint8_t> quad = geomfixture::Quad();  // (0, 0, 0) to (10, 0, 10)
  std::vector<uint8_t> nodes = TwoNodes();
  COrv7ActorSkeleton* k = COrv7ActorSkeleton::Create(nodes.data(), nodes.size(), nullptr);
  ASSERT_NE(k, nullptr);
  COrv7Actor a;
  a.m_nKind = 1;
  COrv7ActorMeshSet mesh;
  mesh.m_pModel = const_cast<uint8_t*>(quad.data());
  mesh.m_nModelSize = quad.size();
  COrv7ActorModel slot;
  COrv7ActorModelState state;
  slot.m_pMeshSet = &mesh;
  slot.m_pState = &state;
  slot.m_uFlags = COrv7ActorModel::kOwnState;
  a.m_apSlots[0] = &slot;
  // The actor turned a quarter about y at (100, 0, 0); node 0 sits 5 units along world x from it.
  a.m_mtxRotation.SetIdentity();
  a.m_mtxRotation.row[0] = {0.0f, 0.0f, -1.0f, 0.0f};
  a.m_mtxRotation.row[2] = {1.0f, 0.0f, 0.0f, 0.0f};
  a.m_vPosition = {100.0f, 0.0f, 0.0f, 1.0f};
  const auto empty = [] { return std::array<float, 6>{65536.0f, -65536.0f, 65536.0f, -65536.0f, 65536.0f, -65536.0f}; };
  // Without skeleton matrices the one matrix of rotation and position: the model's own box.
  std::array<float, 6> box = empty();
  ASSERT_EQ(a.GetPoseBounds(box.data()), 1);
  EXPECT_EQ(box, (std::array<float, 6>{0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 10.0f}));
  state.m_pSkeleton = k;
  zylib::Matrix44* w = k->GetNodeWorldMatrix(0);
  *w = a.m_mtxRotation;
  w->row[3] = {105.0f, 0.0f, 0.0f, 1.0f};
  box = empty();
  ASSERT_EQ(a.GetPoseBounds(box.data()), 1);
  const float kExpect[6] = {0.0f, 10.0f, 0.0f, 0.0f, 5.0f, 15.0f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], kExpect[i], 1e-4f) << i;
  // Kind 4 with damaged slots and slot 0 hidden takes slot 5; none there: nothing is read.
  a.m_nKind = 4;
  a.m_nHasDamagedSlots = 1;
  box = empty();
  EXPECT_EQ(a.GetPoseBounds(box.data()), 0);
  EXPECT_EQ(box, empty());
  // An image of another kind is refused by the reader.
  a.m_nKind = 1;
  std::vector<uint8_t> other = quad;
  other[0] = 'X';
  mesh.m_pModel = other.data();
  EXPECT_EQ(a.GetPoseBounds(box.data()), 0);
  a.m_apSlots[0] = nullptr;
  slot.m_pMeshSet = nullptr;
  slot.m_pState = nullptr;
  state.m_pSkeleton = nullptr;
  mesh.m_pModel = nullptr;
  COrv7ActorSkeleton::Destroy(k);
}

}  // namespace
