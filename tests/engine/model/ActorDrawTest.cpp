// Actors drawing through the render core: model ids by item, shared by actors of one package
// and released with the last of them; slot draws reaching the model draw walk.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/math/QxMath.h"
#include "core/math/QxViewState.h"
#include "engine/frontend/ModelFixture.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorBuilder.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorModelIds.h"
#include "engine/model/ModelImages.h"
#include "engine/frontend/ModelInfoManager.h"
#include "engine/frontend/SkinTopology.h"
#include "ModelPackages.h"
#include "SkinFixtures.h"

using namespace ORV;

namespace {

size_t g_nHooked = 0;
void* g_pTopologySeen = nullptr;
// The order callback runs while models are being drawn, so its count is the tests' measure of what
// reached the draw walk. The topology is noted here because it is current only during the draw.
void Hook(QX::Draw::IRequestBase*, QX::Draw::IRequestBase*, float) {
  ++g_nHooked;
  g_pTopologySeen = QxModelGetSkinTopology();
}

class ActorDrawTest : public modeltest::ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_EQ(QxModelInitialize(0x40000, 8), 1);
    QX::QxMatrix view;
    D3DXMatrixIdentity(&view);
    QX::QxViewStateSetView(view);
    // A 90 degree field of view reaching from 1 to 1000. With the identity view, an actor at z -10
    // is in front of the camera.
    QxMatrixSetPerspectiveRad(1.5707964f, 1.0f, 1.0f, 1000.0f);
    QX::QxMatrixIdentity();
    QxModelSetOrderCallback(&Hook);
    QxModelSetDrawFlags(0x40000);
    g_nHooked = 0;
    MakeTexture(0x30000001u);
    std::vector<uint8_t> model = modelimages::Qxd20(&m_layout, 0x30000001u, 0x10000077u, 0);
    // The table is a 16-byte head with flags at offset 4, followed by one 16-byte entry per item.
    // Byte 16 is therefore the kind of the first item, the model.
    std::vector<uint8_t> table(32, 0);
    const uint32_t uFlags = 0x400000;
    std::memcpy(table.data() + 4, &uFlags, 4);
    table[16] = 1;  // kind 1 into slot 0
    m_pkg = std::make_unique<LoadedPackage>(PackageItem({DataItem(model), DataItem(table)}));
    ASSERT_TRUE(m_pkg->Ok());
  }
  void TearDown() override {
    // The callback is removed first so that no later draw reaches Hook. Each test has deleted its
    // actors by now, as they use the package's bytes.
    QxModelSetOrderCallback(nullptr);
    m_pkg.reset();
    ModelTest::TearDown();
  }
  // The caller owns the actor and must delete it. On failure the result may be null, so callers
  // assert on it.
  COrv7Actor* Build() {
    COrv7Actor* a = nullptr;
    EXPECT_TRUE(COrv7ActorBuilder::GetInstance().CreateActor(&a, nullptr, m_pkg->Node(), nullptr, nullptr, nullptr,
                                                             nullptr, 0));
    return a;
  }
  static bool Found(uint32_t uId) {
    QX::Model::IModelInfo* p = nullptr;
    return QxModelGetModule()->Find(uId, &p) == 0;
  }
  // Reads the id from the package's own bytes, because a texture swap rewrites the material in
  // place. The texture entry starts 32 bytes into the material.
  uint32_t TextureIdOfMaterialA() {
    uint32_t u;
    std::memcpy(&u, m_pkg->Item(0) + m_layout.nMaterialA + 32, 4);
    return u;
  }
  std::unique_ptr<LoadedPackage> m_pkg;
  modelimages::Qxd20Layout m_layout;
};

TEST_F(ActorDrawTest, ActorsOfOneItemShareItsModelUntilTheLastIsGone) {
  const uint32_t nBefore = ActorModelIdCount();
  COrv7Actor* a = Build();
  COrv7Actor* b = Build();
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->GetSlot(0) && a->GetSlot(0)->m_pMeshSet);
  const int32_t nId = a->GetSlot(0)->m_pMeshSet->m_nModelId;
  ASSERT_GE(static_cast<uint32_t>(nId), kActorModelIdFirst);
  EXPECT_EQ(b->GetSlot(0)->m_pMeshSet->m_nModelId, nId);
  // Two actors but one new id: the id goes with the package item, not with the actor.
  EXPECT_EQ(ActorModelIdCount(), nBefore + 1);
  EXPECT_TRUE(Found(static_cast<uint32_t>(nId)));
  // Every group is never culled by the render core.
  for (int g = 0; g < 2; ++g) {
    uint16_t f;
    // The groups are 48 bytes each and follow a 48-byte head, with the flags 38 bytes in, so group
    // 1's flags are at 134. Building the actor sets bit 0x10 in the package itself.
    std::memcpy(&f, m_pkg->Item(0) + 48 + 48 * g + 38, 2);
    EXPECT_TRUE(f & 0x10) << g;
  }
  delete a;
  EXPECT_TRUE(Found(static_cast<uint32_t>(nId)));
  delete b;
  // The count of users reaches zero with the second actor, and only then does the model leave the
  // render core.
  EXPECT_FALSE(Found(static_cast<uint32_t>(nId)));
  EXPECT_EQ(ActorModelIdCount(), nBefore);
}

TEST_F(ActorDrawTest, DrawnSlotsReachTheModelDrawAndHiddenGroupsDoNot) {
  COrv7Actor* a = Build();
  ASSERT_TRUE(a && a->GetSlot(0));
  a->m_vPosition = {0.0f, 0.0f, -10.0f, 1.0f};
  a->Draw(-1);
  // The count with everything shown is the baseline for the hidden-group draw below.
  const size_t nAll = g_nHooked;
  EXPECT_GT(nAll, 0u);
  g_nHooked = 0;
  // Hides one group and not the whole slot, so the count must fall but need not reach zero.
  a->GetSlot(0)->m_pMeshSet->SetState(1, 0);
  a->Draw(-1);
  EXPECT_LT(g_nHooked, nAll);
  g_nHooked = 0;
  a->ClearDrawnFlags();
  a->Draw(-1);
  // Both ways of drawing the whole actor respect the drawn flags, so neither adds to the count.
  a->DrawWithCompanions();
  EXPECT_EQ(g_nHooked, 0u);
  a->GetSlot(0)->m_pMeshSet->SetState(1, 1);
  a->Draw(0);  // one slot, whatever its flag
  EXPECT_GT(g_nHooked, 0u);
  delete a;
}

TEST_F(ActorDrawTest, UnsetMaterialWordsAndSamplersGetTheDefaults) {
  uint8_t* pMaterialB = m_pkg->Item(0) + m_layout.nMaterialB;
  const uint16_t uSet = 7;
  // Written before Build, because the defaults are filled into the package's bytes while the actor
  // is being made.
  std::memcpy(pMaterialB + 14, &uSet, 2);  // a material word already set is kept
  COrv7Actor* a = Build();
  ASSERT_TRUE(a && a->GetSlot(0));
  const uint8_t* pMaterialA = m_pkg->Item(0) + m_layout.nMaterialA;
  uint16_t w14, w16;
  std::memcpy(&w14, pMaterialA + 14, 2);
  std::memcpy(&w16, pMaterialA + 16, 2);
  EXPECT_EQ(w14, 4);
  EXPECT_EQ(w16, 8);
  std::memcpy(&w14, pMaterialB + 14, 2);
  std::memcpy(&w16, pMaterialB + 16, 2);
  EXPECT_EQ(w14, 7);
  // The two words are treated as a pair: with the first already set, the second keeps its 0 and
  // does not get the default 8.
  EXPECT_EQ(w16, 0);
  const uint8_t* pEntry = pMaterialA + 32;
  // Four sampler bytes of the material's texture entry, left unset in the image and filled in by
  // the build.
  EXPECT_EQ(std::vector<uint8_t>(pEntry + 15, pEntry + 19), (std::vector<uint8_t>{3, 3, 2, 3}));
  delete a;
}

TEST_F(ActorDrawTest, TextureSwapPointsTheModelsEntriesOnlyAtATextureThatExists) {
  COrv7Actor* a = Build();
  ASSERT_TRUE(a && a->GetSlot(0));
  a->SetTexture(0, 0x30000001u, 0x30000099u);  // no such texture
  // A missing target texture leaves the entry as it was, so the material never names a texture
  // that cannot be found.
  EXPECT_EQ(TextureIdOfMaterialA(), 0x30000001u);
  MakeTexture(0x30000050u);
  // Counted after the texture is made, so the difference below is the one reference taken by the
  // swap.
  const int32_t nRefs = Refs(0x30000050u);
  a->SetTexture(0, 0x30000001u, 0x30000050u);
  EXPECT_EQ(TextureIdOfMaterialA(), 0x30000050u);
  EXPECT_EQ(Refs(0x30000050u), nRefs + 1);
  delete a;
}

// A model list's skin topology (kind 15) is kept once the render core relocates it, and is the
// current topology while the slot's model is drawn, so the skinning rebuilds its normals from
// the posed triangles; a block the render core refuses is not kept.
TEST_F(ActorDrawTest, TheSkinTopologyIsCurrentWhileItsSlotDraws) {
  for (bool bGood : {true, false}) {
    std::vector<uint8_t> model = modelimages::Qxd20(&m_layout, 0x30000001u, 0x10000077u, 0);
    std::vector<uint8_t> topology = orv_test::TopologyBlock({0, 1, 2}, {{0}, {0}, {0}}, false);
    // Only the version differs from the good block, so the refusal can have no other cause.
    if (!bGood) orv_test::Put16(topology, 10, 2);  // version 2: refused
    std::vector<uint8_t> table(48, 0);
    const uint32_t uFlags = 0x400000;
    std::memcpy(table.data() + 4, &uFlags, 4);
    table[16] = 1;   // the model into slot 0
    table[32] = 15;  // its topology
    LoadedPackage pkg(PackageItem({DataItem(model), DataItem(topology), DataItem(table)}));
    ASSERT_TRUE(pkg.Ok());
    COrv7Actor* a = nullptr;
    ASSERT_TRUE(COrv7ActorBuilder::GetInstance().CreateActor(&a, nullptr, pkg.Node(), nullptr, nullptr, nullptr,
                                                             nullptr, 0));
    ASSERT_TRUE(a && a->GetSlot(0) && a->GetSlot(0)->m_pMeshSet);
    void* pKept = a->GetSlot(0)->m_pMeshSet->m_pSkinTopology;
    if (bGood) {
      // The block is relocated and used in place, not copied, so the package must outlive the
      // actor.
      EXPECT_EQ(pKept, pkg.Item(1));
      EXPECT_NE(QX::Draw::Geometry::FindNormalTopology(pKept, 0, 0), nullptr);
    } else {
      EXPECT_EQ(pKept, nullptr);
    }
    g_nHooked = 0;
    // A marker that is neither null nor a real block. In the refused case null is expected, and
    // without the marker that could pass although the hook never stored anything.
    g_pTopologySeen = reinterpret_cast<void*>(1);
    a->m_vPosition = {0.0f, 0.0f, -10.0f, 1.0f};
    a->Draw(-1);
    EXPECT_GT(g_nHooked, 0u);
    EXPECT_EQ(g_pTopologySeen, pKept) << bGood;
    EXPECT_EQ(QxModelGetSkinTopology(), nullptr) << "cleared after the draw";
    // Deleted inside the loop, before this round's package and the topology within it are
    // destroyed.
    delete a;
  }
}

}  // namespace
