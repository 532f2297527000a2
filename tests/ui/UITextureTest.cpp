/*
 * Checks the pool of texture and group ids on its own, then the UI texture that draws on the
 * shared pool. The pool holds 16 group ids from 224 and 2048 texture ids from 0x0E000000. The
 * texture tests build a header in memory, load it as a package and read back the group, handles
 * and rectangles. Because they work on the process-wide pool, their fixture resets it both before
 * and after a test.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ui/UITexture.h"
#include "ui/UiTestPackages.h"

using uitest::LoadedPackage;
using uitest::TextureHeader;

namespace {

TEST(UITextureIDManager, HandsOutIdsInOrderAndRunsOut) {
  COrv7UITextureIDManager m;
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(m.AllocGroupId(), 224 + i);
  EXPECT_EQ(m.AllocGroupId(), -1);
  EXPECT_EQ(m.AllocTextureId(), 0x0E000000);
  EXPECT_EQ(m.AllocTextureId(), 0x0E000001);
  // Two ids are already out, so this takes the other 2046 and the next request finds the pool
  // empty.
  for (uint32_t i = 2; i < 2048; ++i) m.AllocTextureId();
  EXPECT_EQ(m.AllocTextureId(), -1);
  m.FreeTextureId(0x0E000005);
  EXPECT_EQ(m.AllocTextureId(), 0x0E000005);
  m.Reset();
  EXPECT_EQ(m.AllocGroupId(), 224);
  EXPECT_EQ(m.GetFreeTextureCount(), 2048u);
}

TEST(UITextureIDManager, FreeGroupIdWhenFullOrRepeatedAddsNothing) {
  COrv7UITextureIDManager m;
  // No id is out yet, so the free list is full and the count must stay at 16.
  m.FreeGroupId(300);
  EXPECT_EQ(m.GetFreeGroupCount(), 16u);
  const int32_t a = m.AllocGroupId(), b = m.AllocGroupId();
  m.FreeGroupId(b);
  // With a and b out the count is 14; the first return makes it 15 and the repeat must not make it
  // 16.
  m.FreeGroupId(b);
  EXPECT_EQ(m.GetFreeGroupCount(), 15u);
  m.FreeGroupId(a);
  EXPECT_EQ(m.GetFreeGroupCount(), 16u);
}

TEST(UITextureIDManager, OneLockAcrossThreads) {
  COrv7UITextureIDManager m;
  std::vector<std::thread> threads;
  std::vector<int32_t> got[4];
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Four threads take 256 ids each, 1024 of 2048, so the pool cannot run dry. Each thread
      // appends only to its own vector, which therefore needs no lock.
      for (int i = 0; i < 256; ++i) got[t].push_back(m.AllocTextureId());
    });
  for (auto& th : threads) th.join();
  std::vector<bool> seen(2048);
  for (auto& v : got)
    for (int32_t id : v) {
      ASSERT_GE(id, 0x0E000000);
      EXPECT_FALSE(seen[id - 0x0E000000]);
      seen[id - 0x0E000000] = true;
    }
}

class UITextureTest : public ::testing::Test {
protected:
  void SetUp() override { COrv7UITextureIDManager::Get().Reset(); }
  void TearDown() override { COrv7UITextureIDManager::Get().Reset(); }
};

TEST_F(UITextureTest, RectanglesAndTheirBounds) {
  LoadedPackage pkg(uitest::Package(
      {uitest::Item(TextureHeader("UIID", {{-1, -1}}, {{1, 2, 30, 40, 0}, {5, 6, 7, 8, 600}}))}));
  ASSERT_TRUE(pkg.ok);
  COrv7UITexture t;
  EXPECT_EQ(t.Load(&pkg.node, -1), 0);
  EXPECT_EQ(t.GetGroup(), 224);
  // The engine refuses a texture with no pack: its id goes back and its slot stays empty.
  EXPECT_EQ(t.GetHandle(0), 0xFFFFFFFFu);
  EXPECT_EQ(COrv7UITextureIDManager::Get().GetFreeTextureCount(), 2048u);
  SUIRect r{9, 9, 9, 9, 9};
  t.GetRect(0, &r);
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.w, 30);
  EXPECT_EQ(r.h, 40);
  EXPECT_EQ(r.uTextureId, 0u);
  SUIRect untouched{9, 9, 9, 9, 9};
  t.GetRect(1, &untouched);  // slot 600 is not a slot
  EXPECT_EQ(untouched.uTextureId, 0u);
  untouched = {9, 9, 9, 9, 9};
  t.GetRect(2, &untouched);
  t.GetRect(512, &untouched);
  EXPECT_EQ(untouched.x, 9);
  EXPECT_EQ(untouched.uTextureId, 9u);
  t.Release(true);
  EXPECT_EQ(t.GetGroup(), -1);
  EXPECT_EQ(t.GetHighestSlot(), 0);
  EXPECT_EQ(COrv7UITextureIDManager::Get().GetFreeGroupCount(), 16u);
  t.GetRect(0, &untouched);
  EXPECT_EQ(untouched.x, 9);
}

TEST_F(UITextureTest, DamagedHeadersAreRefused) {
  uitest::Bytes bad = TextureHeader("UIID", {{-1, -1}}, {{1, 2, 3, 4, 0}});
  bad[4] = 200;  // texture count past the item
  uitest::Bytes shortRects = TextureHeader("UITX", {}, {{1, 2, 3, 4, 0}});
  shortRects[12] = 2;
  uitest::Bytes tag = TextureHeader("UIIX", {}, {});
  // The first two declare tables longer than their bytes: 200 textures need 2400 bytes, and two
  // rectangles need 24 where only 12 follow. The others have an unknown tag and a header that ends
  // after its tag.
  for (const auto& b : {bad, shortRects, tag, uitest::Bytes{'U', 'I', 'I', 'D'}}) {
    LoadedPackage pkg(uitest::Package({uitest::Item(b)}));
    ASSERT_TRUE(pkg.ok);
    COrv7UITexture t;
    EXPECT_EQ(t.Load(&pkg.node, -1), 1);
    EXPECT_FALSE(t.IsLoaded());
  }
  COrv7UITexture t;
  EXPECT_EQ(t.Load(nullptr, -1), 1);
  EXPECT_EQ(COrv7UITextureIDManager::Get().GetFreeGroupCount(), 16u);
}

TEST_F(UITextureTest, SubPackageSetNeedsItsSecondItemToBeAPackage) {
  LoadedPackage flat(uitest::Package({uitest::Item(TextureHeader("UITX", {}, {})), uitest::Item({1, 2, 3, 4})}));
  ASSERT_TRUE(flat.ok);
  COrv7UITexture t;
  EXPECT_EQ(t.Load(&flat.node, -1), 1);
  LoadedPackage nested(uitest::Package(
      {uitest::Item(TextureHeader("UITX", {}, {})),
       uitest::Package({uitest::Package({uitest::Item({1, 2, 3, 4}), uitest::Item({5, 6, 7, 8})})})}));
  ASSERT_TRUE(nested.ok);
  // Passing 230 makes the texture use that group instead of taking one from the pool, as -1 does.
  EXPECT_EQ(t.Load(&nested.node, 230), 0);
  EXPECT_EQ(t.GetGroup(), 230);
  EXPECT_EQ(t.GetHandle(0), 0xFFFFFFFFu);  // the engine refuses a pack that is not one
}

}  // namespace
