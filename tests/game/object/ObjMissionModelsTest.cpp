// The mission model set over the game's instance maker: actors of item 13 of a mission package
// made by the actor builder, placed from their locators and moved to the view and back.
#include <gtest/gtest.h>

#include "demodata/ModelSet.h"
#include "engine/model/Actor.h"
#include "engine/model/ModelPackages.h"
#include "game/mission/MissionModelSet.h"
#include "game/object/ObjMissionModels.h"

namespace {

using ORV::COrv7MissionModelSet;

ORV::DplBuildItem EmptyPackage() { return PackageItem({}); }

// Item 13: a model package's textures (none), its model (a box) and its extra package (none).
LoadedPackage& MissionPackage() {
  static LoadedPackage* s_p = [] {
    demomodels::Model box{"beacon", 0x40000u, {{0, 1, 0}, {1, 1, 1}}};
    std::vector<ORV::DplBuildItem> items(13, EmptyPackage());
    items.push_back(PackageItem({EmptyPackage(),
                                 PackageItem({DataItem(demomodels::MeshImage(box)), DataItem(demomodels::OneNodeSkeleton()),
                                              DataItem(demomodels::CollisionBox(box.box)),
                                              DataItem(demomodels::Descriptors(box.uListFlags))}),
                                 EmptyPackage()}));
    return new LoadedPackage(PackageItem(items));
  }();
  return *s_p;
}

TEST(ObjMissionModelsTest, TheSetsActorsComeFromItemThirteenAndFollowTheirLocators) {
  ASSERT_TRUE(MissionPackage().Ok());
  COrv7MissionModelSet set;
  ORV::COrv7ObjMissionModels::Install(true);
  set.Load(MissionPackage().Node());
  ASSERT_TRUE(set.IsLoaded());
  ASSERT_EQ(set.GetCount(), COrv7MissionModelSet::kEntries);
  for (int32_t i = 0; i < set.GetCount(); ++i) ASSERT_NE(set.GetEntry(i)->pInstance, nullptr) << i;

  // An active entry takes its locator's pose; the move to the view and back shift it.
  zylib::Matrix44 locator{};
  locator.row[0] = {2, 0, 0, 0};
  locator.row[1] = {0, 1, 0, 0};
  locator.row[2] = {0, 0, 2, 0};
  locator.row[3] = {100, 20, -50, 1};
  set.GetEntry(1)->pLocator = &locator;
  set.GetEntry(1)->uActive = 1;
  set.UpdateAll();
  ORV::COrv7Actor* a = ORV::COrv7ObjMissionModels::GetActor(set.GetEntry(1)->pInstance);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a->GetSlot(0), nullptr);
  EXPECT_FLOAT_EQ(a->m_vPosition.x, 100.0f);
  EXPECT_FLOAT_EQ(a->m_vPosition.z, -50.0f);
  EXPECT_FLOAT_EQ(a->m_mtxRotation.row[0].x, 1.0f);
  EXPECT_FLOAT_EQ(a->m_mtxRotation.row[2].z, 1.0f);
  ORV::COrv7Actor* pIdle = ORV::COrv7ObjMissionModels::GetActor(set.GetEntry(0)->pInstance);
  ASSERT_NE(pIdle, nullptr);
  EXPECT_FLOAT_EQ(pIdle->m_vPosition.x, 0.0f) << "an inactive entry is not placed";
  set.Translate({100, 0, 0, 1});
  EXPECT_FLOAT_EQ(set.GetEye().x, 100.0f);
  EXPECT_FLOAT_EQ(a->m_vPosition.x, 0.0f);
  set.TranslateBack();
  EXPECT_FLOAT_EQ(a->m_vPosition.x, 100.0f);
  set.DrawShadow(3);
  EXPECT_EQ(a->m_nRenderPassKind, 3);
  set.Draw();

  // Without item 13 (or without a package) the entries hold no instance.
  ORV::DplBuildItem bare = PackageItem({EmptyPackage()});
  LoadedPackage none(bare);
  set.Load(none.Node());
  EXPECT_EQ(set.GetEntry(0)->pInstance, nullptr);
  set.Load(nullptr);
  EXPECT_EQ(set.GetEntry(0)->pInstance, nullptr);
  set.Release();
  ORV::COrv7ObjMissionModels::Install(false);
}

}  // namespace
