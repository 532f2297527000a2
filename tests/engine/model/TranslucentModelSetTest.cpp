/*
 * Checks how translucent items are collected, given a sort depth, culled, submitted and rendered.
 * An item enters the set as an actor slot, an actor slot with its own matrix, or a pair of
 * requests. Its Draw computes the sort depth and the enabled flag, and Submit then attaches it to
 * the layered draw call back. One test runs that whole path through the effect worker, in the
 * order BeginFrame, SortStep, SubmitStep, DrawLayer1. The camera set, the hooks and the global set
 * are shared by the process, so whatever a test changes there has to be put back.
 */
#include "engine/model/TranslucentModelSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "effector/Worker.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "render/RenderTexturePool.h"
#include "effector/EffectLibraryScope.h"

namespace {

using ORV::COrv7Actor;
using ORV::COrv7ActorModel;
using ORV::COrv7ActorModelState;
using ORV::COrv7ActorSkeleton;
using ORV::COrv7TranslucentModel;
using ORV::COrv7TranslucentModelSet;

// Node data of one root node.
std::vector<uint8_t> OneNodeData() {
  // A 48-byte header, three tables padded to 4 bytes each at 48, 52 and 56, and one 40-byte entry
  // at 60 make 100 bytes. The offsets written below count from the start of the data.
  std::vector<uint8_t> b(48 + 4 + 4 + 4 + 40, 0);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put32(0, COrv7ActorSkeleton::kMagic);
  put32(8, 0x55);
  put16(12, 1);
  put32(24, 48);  // keys
  put32(28, 52);  // node numbers
  put32(32, 56);  // parents
  put32(36, 60);  // entries
  put32(48, 1);
  put16(52, 1);
  put16(56, 0xFFFF);
  return b;
}

zylib::Matrix44 Translation(float x, float y, float z) {
  zylib::Matrix44 m{};
  m.SetIdentity();
  // The offset sits in the last row, as row vectors need: a point times this matrix gains x, y and
  // z.
  m.row[3] = {x, y, z, 1.0f};
  return m;
}

class TranslucentModelSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_nodes = OneNodeData();
    m_state.m_pSkeleton = COrv7ActorSkeleton::Create(m_nodes.data(), m_nodes.size(), nullptr);
    ASSERT_NE(m_state.m_pSkeleton, nullptr);
    m_slot.m_pState = &m_state;
    m_slot.m_uFlags = COrv7ActorModel::kOwnState;
    // Only slot 1 is filled. Tests use slot 0 as the case of an actor without a model there.
    m_actor.m_apSlots[1] = &m_slot;
    m_actor.m_fBoundingRadius = 2.0f;
    m_saved = cameras();
    for (auto& c : cameras().m_aCameras) c.mtxView.SetIdentity();
    // With all plane coefficients zero no position falls outside, so nothing is culled until a
    // test writes a plane.
    std::memset(cameras().m_aafFrustum, 0, sizeof(cameras().m_aafFrustum));
    cameras().m_vOrigin = {0.0f, 0.0f, 0.0f, 1.0f};
  }
  void TearDown() override {
    // The slot is a member of the fixture, so the actor drops its pointer before either is
    // destroyed.
    for (auto*& p : m_actor.m_apSlots) p = nullptr;
    cameras() = m_saved;
  }
  static COrv7CameraSet& cameras() { return COrv7CameraSet::GetInstance(); }
  void PlaceNode(float x, float y, float z) { *m_state.m_pSkeleton->GetNodeWorldMatrix(0) = Translation(x, y, z); }

  std::vector<uint8_t> m_nodes;
  COrv7ActorModelState m_state;
  COrv7ActorModel m_slot;
  COrv7Actor m_actor;
  COrv7CameraSet m_saved;
  COrv7TranslucentModelSet m_set{COrv7TranslucentModelSet::kCapacity};
};

TEST_F(TranslucentModelSetTest, KeepsAtMost399ItemsAndNoneWhileDisabled) {
  EXPECT_EQ(m_set.GetCapacity(), 400);
  // One place of the 400 stays unused. Each depth equals its index, so item 398 shows that the
  // last accepted entry was stored in order.
  for (int i = 0; i < 399; ++i) m_set.AddRequests(nullptr, nullptr, static_cast<float>(i));
  EXPECT_EQ(m_set.GetCount(), 399);
  EXPECT_FLOAT_EQ(m_set.GetItem(398).m_fDepth, 398.0f);
  m_set.AddModel(&m_actor, 1);
  EXPECT_EQ(m_set.GetCount(), 399);
  m_set.Clear();
  // The set was cleared first, so the final count of 0 shows that both ways of adding a model are
  // refused.
  m_set.m_nDisabled = 1;
  m_set.AddModel(&m_actor, 1);
  m_set.AddModelAt(&m_actor, 1, Translation(1, 2, 3));
  EXPECT_EQ(m_set.GetCount(), 0);
}

TEST_F(TranslucentModelSetTest, RequestItemSortsAtItsNegatedDepth) {
  m_set.m_nView = 3;
  m_set.AddRequests(nullptr, nullptr, 25.0f);
  COrv7TranslucentModel& m = m_set.GetItem(0);
  EXPECT_EQ(m.GetKind(), 4);
  EXPECT_EQ(m.m_nView, 3);
  // The depth given to AddRequests becomes the sort depth only here, with its sign turned: 25
  // gives -25.
  m.Draw();
  EXPECT_FLOAT_EQ(m.m_fSortDepth, -25.0f);
  EXPECT_TRUE(m.IsEnabled());
}

TEST_F(TranslucentModelSetTest, SlotItemSortsByNodeZeroInCameraZero) {
  // The set's view is 3 below, yet the results come from camera 0. The origin is added to the
  // node, 1 + 100 = 101, and the bounding radius 2 becomes the fourth component. In view space z
  // is 3 - 50 = -47, and the sort depth is its negative, 47.
  cameras().m_vOrigin = {100.0f, 0.0f, 0.0f, 1.0f};
  cameras().m_aCameras[0].mtxView = Translation(-100.0f, 0.0f, -50.0f);
  PlaceNode(1.0f, 2.0f, 3.0f);
  m_set.m_nView = 3;
  m_set.AddModel(&m_actor, 1);
  COrv7TranslucentModel& m = m_set.GetItem(0);
  m.Draw();
  EXPECT_FLOAT_EQ(m.m_afSortPosition[0], 101.0f);
  EXPECT_FLOAT_EQ(m.m_afSortPosition[3], 2.0f);
  EXPECT_FLOAT_EQ(m.m_afViewPosition[2], -47.0f);
  EXPECT_FLOAT_EQ(m.m_fSortDepth, 47.0f);
  EXPECT_TRUE(m.IsEnabled());

  // Behind the near plane of camera 0 (z >= 10 kept): hidden.
  cameras().m_aafFrustum[0][0][2] = 1.0f;
  // The plane is now z - 10. The node gives -7 with its world z of 3 and -57 with its view z of
  // -47, and a radius of 2 makes up for neither.
  cameras().m_aafFrustum[0][0][3] = -10.0f;
  m.Draw();
  EXPECT_FLOAT_EQ(m.m_fSortDepth, -1.0f);
  EXPECT_FALSE(m.IsEnabled());
}

TEST_F(TranslucentModelSetTest, SlotWithoutSkeletonIsHidden) {
  m_set.AddModel(&m_actor, 0);
  COrv7TranslucentModel& m = m_set.GetItem(0);
  // Set beforehand, so the test proves that Draw itself turns the item off.
  m.m_bEnabled = 1;
  m.Draw();
  EXPECT_FLOAT_EQ(m.m_fSortDepth, -1.0f);
  EXPECT_FALSE(m.IsEnabled());
}

TEST_F(TranslucentModelSetTest, MatrixItemUsesTheViewItWasAddedIn) {
  PlaceNode(0.0f, 0.0f, 0.0f);
  cameras().m_aCameras[0].mtxView = Translation(0.0f, 0.0f, -1000.0f);
  cameras().m_aCameras[3].mtxView = Translation(0.0f, 0.0f, -20.0f);
  // Camera 0 refuses everything; camera 3 keeps everything.
  cameras().m_aafFrustum[0][0][3] = -1.0e9f;
  m_set.m_nView = 3;
  m_set.AddModelAt(&m_actor, 1, Translation(0.0f, 0.0f, 5.0f));
  COrv7TranslucentModel& m = m_set.GetItem(0);
  m.Draw();
  EXPECT_TRUE(m.IsEnabled());
  // The matrix given to AddModelAt places the model at z 5, and camera 3 moves it to 5 - 20 = -15,
  // so the depth is 15. Camera 0 would have given 995.
  EXPECT_FLOAT_EQ(m.m_fSortDepth, 15.0f);
  // A slot item added under the same view still goes by camera 0, whose plane refuses it.
  m_set.AddModel(&m_actor, 1);
  m_set.GetItem(1).Draw();
  EXPECT_FALSE(m_set.GetItem(1).IsEnabled());
}

TEST_F(TranslucentModelSetTest, SubmitAttachesTheItemToTheSortedModels) {
  VirtualGPU::CLayeredDrawCallBackX360* pLayers = VirtualGPU::CreateLayeredDrawCallBack();
  ASSERT_NE(pLayers, nullptr);
  pLayers->ResetFrame();
  m_set.AddRequests(nullptr, nullptr, 1.0f);
  m_set.GetItem(0).Submit();
  EXPECT_EQ(pLayers->GetSortedModelCount(), 1u);
  EXPECT_EQ(m_set.GetItem(0).Render(1, 1), 0);
  // Emptied while the submitted item still exists, because m_set goes away with the fixture.
  pLayers->ResetFrame();
}

// In play the effect worker's frame draws, sorts and submits the global set's items, and the
// layer-1 replay renders them: the light is applied for the first drawn item only.
TEST_F(TranslucentModelSetTest, TheWorkerSortsSubmitsAndRendersTheGlobalSet) {
  // The hooks are plain function pointers, so their lambdas cannot capture locals and count in
  // statics. These outlive the test and are therefore reset on each run.
  static int32_t s_nLights, s_nView, s_nSelects;
  s_nLights = s_nSelects = 0;
  s_nView = -1;
  ORV::STranslucentModelHooks& h = COrv7TranslucentModelSet::Hooks();
  // A copy, since h refers to the live hooks that are replaced next.
  const ORV::STranslucentModelHooks saved = h;
  h.pfnApplyLight = [](int32_t n) {
    ++s_nLights;
    s_nView = n;
  };
  h.pfnSelectLight = [](COrv7Actor*) { ++s_nSelects; };
  VirtualGPU::CLayeredDrawCallBackX360* pLayers = VirtualGPU::CreateLayeredDrawCallBack();
  ASSERT_NE(pLayers, nullptr);
  pLayers->ResetFrame();
  COrv7TranslucentModelSet::Create();
  COrv7TranslucentModelSet* pSet = COrv7TranslucentModelSet::GetInstance();
  ASSERT_NE(pSet, nullptr);
  pSet->m_nView = 3;
  pSet->AddRequests(nullptr, nullptr, 25.0f);
  pSet->AddModel(&m_actor, 0);  // no slot 0: hidden, never submitted
  pSet->AddRequests(nullptr, nullptr, 5.0f);
  effecttest::ScopedEffectLibrary library;
  ASSERT_TRUE(library.IsOwn());
  Effector::CWorker& w = library.Worker();
  w.BeginFrame();
  w.SortStep();
  w.SubmitStep();
  const Effector::COrderingTable& t = w.GetOrderingTable();
  // Three items were added, but the hidden one does not reach the ordering table.
  ASSERT_EQ(t.GetCount(0), 2);
  EXPECT_EQ(t.Get(0, 0), &pSet->GetItem(2));  // depth -5 is farther than -25
  EXPECT_EQ(t.Get(0, 1), &pSet->GetItem(0));
  EXPECT_FALSE(pSet->GetItem(1).IsEnabled());
  EXPECT_EQ(pLayers->GetSortedModelCount(), 2u);
  w.DrawLayer1();
  // Two items are rendered but the light is applied once, with the view the items were added in.
  // The only item with an actor was hidden, so no light is selected for an actor.
  EXPECT_EQ(s_nLights, 1);
  EXPECT_EQ(s_nView, 3);
  EXPECT_EQ(s_nSelects, 0);
  pLayers->ResetFrame();
  w.BeginFrame();
  COrv7TranslucentModelSet::Destroy();
  h = saved;
}

TEST(TranslucentModelSetGlobal, CreateMakesOneSetOf400) {
  // Holds only if every earlier test has destroyed the global set it created.
  EXPECT_EQ(COrv7TranslucentModelSet::GetInstance(), nullptr);
  COrv7TranslucentModelSet::Create();
  COrv7TranslucentModelSet* p = COrv7TranslucentModelSet::GetInstance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetCapacity(), 400);
  // A second Create must keep the existing set, or pointers already handed out would go stale.
  COrv7TranslucentModelSet::Create();
  EXPECT_EQ(COrv7TranslucentModelSet::GetInstance(), p);
  COrv7TranslucentModelSet::Destroy();
  EXPECT_EQ(COrv7TranslucentModelSet::GetInstance(), nullptr);
}

}  // namespace
