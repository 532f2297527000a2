// The debris drawer: its 100 generator slots, its model package (checked like any pack data) and
// the slot-26 draw of the pieces a debris effect throws, started through the effect worker.
#include <gtest/gtest.h>

#include <vector>

#include "effector/EffectEngineFixture.h"
#include "effector/GeneratorTestKit.h"
#include "effector/ImpactGenerators.h"
#include "engine/frontend/QxTexture.h"
#include "engine/system/QtxrBuilder.h"
#include "game/effect/Debris.h"
#include "game/effect/EffectBridgeFixture.h"
#include "game/effect/EffectHooks.h"
#include "game/object/core/ObjBase.h"
#include "render/RenderPass.h"

namespace {

using gentest::kFrame;

class DebrisDrawer : public gentest::KindTestOn<effectortest::EngineDeviceTest> {
protected:
  void SetUp() override {
    KindTestOn::SetUp();
    ASSERT_EQ(QxTextureInitialize(0, 256), 1);
    if (!COrv7RenderPass::GetInstance()) {
      COrv7RenderPass::Create();
      m_bOwnPass = true;
    }
    COrv7Debris::Create();
    ASSERT_NE(D(), nullptr);
  }
  void TearDown() override {
    COrv7Debris::Destroy();
    EXPECT_EQ(QxTextureGetGroupCount(COrv7Debris::kTextureGroup), 0u);
    if (m_bOwnPass) COrv7RenderPass::Destroy();
    QxTextureFinalize();
    KindTestOn::TearDown();
  }
  static COrv7Debris* D() { return COrv7Debris::GetInstance(); }

  // A texture pack with its images inside (relocated against itself).
  static std::vector<uint8_t> GoodPack(uint32_t nId) {
    std::vector<qtxrtest::Entry> e(1);
    e[0].nId = nId;
    std::vector<uint8_t> p = qtxrtest::MakePackKind2(e, 0);
    p[5] = 12;
    return p;
  }
  // The model package: sub-package 0 holds pack, model, pack, model...
  static ORV::DplBuildItem Package(const std::vector<std::vector<uint8_t>>& entries) {
    ORV::DplBuildItem root;
    root.bPackage = true;
    ORV::DplBuildItem sub;
    sub.bPackage = true;
    for (const auto& e : entries) sub.children.push_back(effecttest::DataItem(e));
    root.children.push_back(sub);
    return root;
  }
  bool m_bOwnPass = false;
};

TEST_F(DebrisDrawer, HundredSlotsAndRemovalsThatChangeNothing) {
  std::vector<Effector::CGenerator> gens(101);
  for (int32_t i = 0; i < 100; ++i) EXPECT_EQ(D()->AddGenerator(&gens[i]), i);
  EXPECT_EQ(D()->AddGenerator(&gens[100]), -1);  // the 101st
  EXPECT_EQ(D()->GetUsedCount(), 100);
  for (int32_t n : {100, -1, 1000}) D()->RemoveGenerator(n);
  EXPECT_EQ(D()->GetUsedCount(), 100);
  D()->RemoveGenerator(5);
  D()->RemoveGenerator(5);  // now empty
  EXPECT_EQ(D()->GetUsedCount(), 99);
  EXPECT_EQ(D()->AddGenerator(&gens[100]), 5);
  D()->Clear();
  EXPECT_EQ(D()->GetUsedCount(), 0);
  EXPECT_EQ(D()->GetSlot(5), nullptr);
}

// Two pairs load two models and their textures into group 83; a pack that does not relocate,
// a missing pack or no sub-package leaves no model and no texture.
TEST_F(DebrisDrawer, TheModelPackageIsCheckedBeforeAnyModelCounts) {
  const std::vector<uint8_t> model(64, 0);
  std::vector<uint8_t> broken = GoodPack(0x10000301);
  broken.resize(40);  // the entry walk leaves the pack
  struct Case {
    std::vector<std::vector<uint8_t>> entries;
    int32_t nModels;
    uint32_t nTextures;
  } kCases[] = {
      {{GoodPack(0x10000301), model, GoodPack(0x10000302), model}, 2, 2},
      {{GoodPack(0x10000301), model, broken, model}, 0, 0},
      {{GoodPack(0x10000301), model, {}, model}, 0, 0},
      {{GoodPack(0x10000301)}, 0, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.entries.size());
    effecttest::LoadedPackage p(Package(c.entries));
    D()->LoadModels(p.Get());
    EXPECT_EQ(D()->GetModelCount(), c.nModels);
    EXPECT_EQ(QxTextureGetGroupCount(COrv7Debris::kTextureGroup), c.nTextures);
  }
  // Without a package or sub-package nothing changes.
  D()->LoadModels(nullptr);
  ORV::DplBuildItem flat;
  flat.bPackage = true;
  flat.children.push_back(effecttest::DataItem(model));
  effecttest::LoadedPackage p(flat);
  D()->LoadModels(p.Get());
  EXPECT_EQ(QxTextureGetGroupCount(COrv7Debris::kTextureGroup), 1u);
}

// A debris effect on a game object, started through the worker with the game's own hooks:
// it registers when it bursts, slot 26 draws its pieces for model indexes below the model count
// only, and its release empties the slot.
TEST_F(DebrisDrawer, ADebrisBurstDrawsItsPiecesFromSlotTwentySix) {
  using namespace Effector::debrisdef;
  InstallEffectHooks();
  const std::vector<uint8_t> model(64, 0);
  effecttest::LoadedPackage pkg(Package({GoodPack(0x10000301), model, GoodPack(0x10000302), model}));
  D()->LoadModels(pkg.Get());
  ASSERT_EQ(D()->GetModelCount(), 2);
  ORV::COrv7Obj owner;
  owner.m_current.m_vPosition = {10, 20, 30, 1};
  for (int32_t nModel : {1, -1, 2}) {
    SCOPED_TRACE(nModel);
    Load(41);
    PutF(kLength, 0.5f);
    Put32(kPieces, 5);
    PutF(kSpeed, 10.0f);
    Put32(kSpeedMode, 1);
    PutF(kScale, 1.0f);
    Put32(kModel, static_cast<uint32_t>(nModel));
    FlatCurve(kTravel);
    Commit();
    ASSERT_TRUE(Start(reinterpret_cast<const gentest::Owner*>(&owner)));
    W().Update(kFrame);
    EXPECT_EQ(D()->GetUsedCount(), 1);
    COrv7RenderPass::GetInstance()->ExecuteEvent(COrv7Debris::kRenderSlot, 0);
    EXPECT_EQ(D()->GetDrawnPieces(), nModel == 1 ? 5 : 0);
    for (int32_t f = 0; f < 60; ++f) W().Update(kFrame);
    EXPECT_EQ(D()->GetUsedCount(), 0);
    Effector::CBFX::Get().Reset();
  }
  RemoveEffectHooks();
}

}  // namespace
