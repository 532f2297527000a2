/*
 * Checks how the texture manager ties the models of a loaded package to their texture sets and
 * tracks each registration in a table of entries. Packages are built in memory as one texture
 * pack, k models and k sets, so the item count is odd and model item i pairs with item i + k. A
 * package goes through LoadedPackage, whose node is handed to the manager; results are then read
 * from the item bytes and from GetEntry. Registering and creating textures are separate steps, and
 * an entry's created flag tells them apart. The manager is a single shared instance, made and
 * destroyed around each test.
 */
#include "engine/model/ModelTextureManager.h"

#include <gtest/gtest.h>

#include "engine/frontend/QxTexture.h"
#include "ModelPackages.h"

namespace {

// A model item of 64 bytes whose last 8 bytes start with the texture id.
ORV::DplBuildItem Model(uint32_t uTextureId, size_t n = 64) {
  std::vector<uint8_t> b(n, 0);
  // In a 64-byte item the id lands at offset 56. An item under 8 bytes has no room for it and
  // stays zero.
  if (n >= 8) std::memcpy(b.data() + n - 8, &uTextureId, 4);
  return DataItem(b);
}

// Texture pack, k models with texture ids 10, 11, ..., k texture sets.
ORV::DplBuildItem TexturedPackage(int k, size_t nModelSize = 64) {
  std::vector<ORV::DplBuildItem> items;
  items.push_back(DataItem(std::vector<uint8_t>(32, 0)));
  for (int i = 0; i < k; ++i) items.push_back(Model(10 + i, nModelSize));
  // Each set is filled with its own number, so k = 2 gives items 3 and 4 filled with 1 and 2.
  for (int i = 0; i < k; ++i) items.push_back(DataItem(std::vector<uint8_t>(16, uint8_t(i + 1))));
  return PackageItem(items);
}

uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

class ModelTextureManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(COrv7ModelTextureManager::Create());
    m = COrv7ModelTextureManager::GetInstance();
    // Setting the base returns the previous one, so this both starts the test at base 0 and saves
    // the value that TearDown restores.
    m_uOldBase = QxTextureSetIdBase(0);
  }
  void TearDown() override {
    COrv7ModelTextureManager::Destroy();
    QxTextureSetIdBase(m_uOldBase);
  }
  COrv7ModelTextureManager* m = nullptr;
  uint32_t m_uOldBase = 0;
};

TEST_F(ModelTextureManagerTest, EvenItemCountIsRefusedAndFiveItemsLinkModelsToTheirSets) {
  LoadedPackage four(PackageItem({DataItem({1}), Model(1), Model(2), DataItem({3})}));
  ASSERT_TRUE(four.Ok());
  EXPECT_EQ(m->Register(four.Node(), nullptr, 0), 0);

  LoadedPackage five(TexturedPackage(2));
  ASSERT_TRUE(five.Ok());
  ASSERT_EQ(m->Register(five.Node(), nullptr, 0), 1);
  // The word at offset 32 holds the distance from the model's start to its set, not an address:
  // item 1 leads to item 3 and item 2 to item 4.
  EXPECT_EQ(U32(five.Item(1) + 32), static_cast<uint32_t>(five.Item(3) - five.Item(1)));
  EXPECT_EQ(U32(five.Item(2) + 32), static_cast<uint32_t>(five.Item(4) - five.Item(2)));
  EXPECT_EQ(m->GetEntry(0).pPackage, five.Node());
  EXPECT_EQ(m->GetEntry(0).pTexturePack, five.Item(0));
  EXPECT_EQ(m->GetEntry(0).bCreated, 0);
}

TEST_F(ModelTextureManagerTest, IdsAreWrittenUpToTheLimitFromTheIdBase) {
  QxTextureSetIdBase(0x100);
  LoadedPackage pkg(TexturedPackage(3));
  ASSERT_TRUE(pkg.Ok());
  uint32_t ids[3] = {0, 0, 0};
  // The limit is 1 for three models, so only the first id, 0x100 + 10 = 0x10A, is written and the
  // other array slots keep their zeros.
  ASSERT_EQ(m->Register(pkg.Node(), ids, 1), 1);
  EXPECT_EQ(ids[0], 0x100u + 10);
  EXPECT_EQ(ids[1], 0u);
  EXPECT_EQ(m->GetEntry(0).uIdBase, 0x100u);
}

TEST_F(ModelTextureManagerTest, ModelItemsTooShortForTheLinkWordAreRefused) {
  // The link word covers bytes 32 to 35 and needs 36 bytes, so 35 is the longest size that must
  // fail.
  LoadedPackage pkg(TexturedPackage(1, 35));
  ASSERT_TRUE(pkg.Ok());
  EXPECT_EQ(m->Register(pkg.Node(), nullptr, 0), 0);
  EXPECT_EQ(m->GetEntry(0).pPackage, nullptr);
}

TEST_F(ModelTextureManagerTest, The257thRegistrationFails) {
  LoadedPackage pkg(TexturedPackage(1));
  ASSERT_TRUE(pkg.Ok());
  // Uncreated registrations of one package do not stop one another.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(m->Register(pkg.Node(), nullptr, 0), 1) << i;
  EXPECT_EQ(m->Register(pkg.Node(), nullptr, 0), 0);
}

TEST_F(ModelTextureManagerTest, ACreatedRegistrationBeforeTheFirstFreeEntryStopsASecondOne) {
  LoadedPackage pkg(TexturedPackage(1));
  ASSERT_TRUE(pkg.Ok());
  ASSERT_EQ(m->Register(pkg.Node(), nullptr, 0), 1);
  m->CreatePendingTextures(7);
  EXPECT_EQ(m->GetEntry(0).bCreated, 1);
  EXPECT_EQ(m->GetEntry(0).nGroup, 7);
  // Entry 0 now counts as created, so the same package is refused although free entries remain.
  EXPECT_EQ(m->Register(pkg.Node(), nullptr, 0), 0);
}

TEST_F(ModelTextureManagerTest, UnregisterFreesTheGroupsEntriesAndLeavesIdWords) {
  QxTextureSetIdBase(0x40);
  LoadedPackage pkg(TexturedPackage(2));
  LoadedPackage other(TexturedPackage(1));
  ASSERT_TRUE(pkg.Ok() && other.Ok());
  ASSERT_TRUE(m->RegisterAndCreate(pkg.Node(), 3));
  ASSERT_TRUE(m->RegisterAndCreate(other.Node(), 4));
  // Each pass ends by registering the package again, so the second unlink value starts from the
  // same table, with group 3 back in entry 0.
  for (int32_t nUnlink : {0, 1}) {
    SCOPED_TRACE(nUnlink);
    m->Unregister(3, nUnlink);
    EXPECT_EQ(m->GetEntry(0).pPackage, nullptr);
    EXPECT_EQ(m->GetEntry(0).bCreated, 0);
    EXPECT_EQ(m->GetEntry(0).nGroup, 3);  // the group is kept
    // The id is still the plain 10, without the base 0x40 added, whichever unlink value was
    // passed.
    EXPECT_EQ(U32(pkg.Item(1) + 64 - 8), 10u);
    EXPECT_EQ(U32(pkg.Item(2) + 64 - 8), 11u);
    EXPECT_EQ(U32(pkg.Item(1) + 32), static_cast<uint32_t>(pkg.Item(3) - pkg.Item(1)));
    EXPECT_EQ(m->GetEntry(1).bCreated, 1);
    ASSERT_TRUE(m->RegisterAndCreate(pkg.Node(), 3));
  }
}

TEST_F(ModelTextureManagerTest, AddTexturePackTakesTheFirstUncreatedEntry) {
  const uint8_t pack[16] = {};
  m->AddTexturePack(pack, sizeof(pack), 9);
  // The entry keeps the caller's pointer, so the pack must outlive it; the release below comes
  // while the array is still in scope.
  EXPECT_EQ(m->GetEntry(0).pTexturePack, pack);
  EXPECT_EQ(m->GetEntry(0).bCreated, 1);
  m->Release(0, 0);
  EXPECT_EQ(m->GetEntry(0).pTexturePack, nullptr);
}

TEST_F(ModelTextureManagerTest, NullPackageIsRefused) { EXPECT_EQ(m->Register(nullptr, nullptr, 0), 0); }

}  // namespace
