#include "ui/HudDrawObjects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "HudTestBlocks.h"
#include "ui/HudLayoutData.h"
#include "ui/HudRenderer.h"
#include "TimeBounds.h"

namespace {

using namespace hudtest;

class HudDrawObjectsTest : public ::testing::Test {
protected:
  void SetUp() override {
    r = std::make_unique<COrv7HudRenderer>();
    r->Initialize();
    SetHudLayoutLanguage("EN");
  }
  void TearDown() override { r->Finalize(); }
  std::unique_ptr<COrv7HudRenderer> r;
};

Bytes OneText(uint32_t id) { return Record({{"EN", {TextItem(id)}}}); }

TEST_F(HudDrawObjectsTest, NumbersFromTheSlotCountAreSkipped) {
  const Bytes hud = HudBlock({{10, OneText(1)}, {600, OneText(2)}, {524, OneText(3)}});
  COrv7HudDrawObjects& t = r->GetDrawObjects();
  EXPECT_EQ(t.Register(hud.data(), static_cast<uint32_t>(hud.size()), nullptr), 1);
  EXPECT_FALSE(t.Get(10)->IsEmpty());
  uint32_t filled = 0;
  for (uint32_t i = 0; i < COrv7HudDrawObjects::kCount; ++i) filled += t.Get(i)->IsEmpty() ? 0 : 1;
  EXPECT_EQ(filled, 1u);
  EXPECT_EQ(t.Get(524), nullptr);
}

TEST_F(HudDrawObjectsTest, VariantByLanguageElseTheFirst) {
  const Bytes hud = HudBlock({{1, Record({{"AA", {TextItem(11)}}, {"BB", {TextItem(22), TextItem(23)}}})}});
  r->GetDrawObjects().Register(hud.data(), static_cast<uint32_t>(hud.size()), nullptr);
  const COrv7HudDrawObject* o = r->GetDrawObject(1);
  ASSERT_NE(o, nullptr);
  HudTextItem it;
  SetHudLayoutLanguage("BB");
  EXPECT_EQ(o->GetItemCount(), 2u);
  ASSERT_TRUE(ReadHudItem(o->GetItem(0), &it));
  EXPECT_EQ(it.uTextId, 22u);
  SetHudLayoutLanguage("ZZ");
  EXPECT_EQ(o->GetItemCount(), 1u);
  ASSERT_TRUE(ReadHudItem(o->GetItem(0), &it));
  EXPECT_EQ(it.uTextId, 11u);
  EXPECT_EQ(o->GetItem(1), nullptr);
}

TEST_F(HudDrawObjectsTest, FindItemCountsOnlyItsKind) {
  const Bytes rec = Record({{"EN", {LinesItem(0, 0, {{0, 0}, {1, 1}}), SpriteItem(0, 1, 1), TextItem(5),
                                    SpriteItem(1, 2, 2)}}});
  const Bytes hud = HudBlock({{3, rec}});
  r->GetDrawObjects().Register(hud.data(), static_cast<uint32_t>(hud.size()), nullptr);
  const COrv7HudDrawObject* o = r->GetDrawObject(3);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->FindItem(kHudItemSprite, 1), o->GetItem(3));
  EXPECT_EQ(o->GetSpriteItem(0), o->GetItem(1));
  EXPECT_EQ(o->FindItem(kHudItemSprite, 2), nullptr);
  EXPECT_EQ(AsHudText(o->GetItem(2)), o->GetItem(2));
  EXPECT_EQ(AsHudSprite(o->GetItem(2)), nullptr);
  EXPECT_EQ(AsHudLines(o->GetItem(0)), o->GetItem(0));
}

TEST_F(HudDrawObjectsTest, SecondPackageTakesTheSlotOver) {
  LayoutPackage a(HudBlock({{7, OneText(1)}}), HsmBlock({}));
  LayoutPackage b(HudBlock({{7, OneText(2)}}), HsmBlock({}));
  ASSERT_TRUE(a.ok && b.ok);
  COrv7HudLayoutData la(r.get()), lb(r.get());
  EXPECT_EQ(la.GetType(), 10);
  ASSERT_EQ(la.Load(&a.node, 0), 0);
  ASSERT_EQ(lb.Load(&b.node, 0), 0);
  HudTextItem it;
  ASSERT_TRUE(ReadHudItem(r->GetTextItem(7, 0), &it));
  EXPECT_EQ(it.uTextId, 2u);
  la.Release();
  ASSERT_TRUE(ReadHudItem(r->GetTextItem(7, 0), &it));
  EXPECT_EQ(it.uTextId, 2u);
  lb.Release();
  EXPECT_EQ(r->GetDrawObject(7), nullptr);
}

TEST_F(HudDrawObjectsTest, LoadRefusesAMissingOrWrongBlock) {
  COrv7HudLayoutData l(r.get());
  EXPECT_EQ(l.Load(nullptr, 0), -1);
  Bytes bad = HudBlock({{7, OneText(1)}});
  bad[0] = 'X';
  LayoutPackage p(bad, HsmBlock({{1, 5}}));
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(l.Load(&p.node, 0), -1);
  EXPECT_EQ(r->GetDrawObject(7), nullptr);
  EXPECT_EQ(r->GetStringMap().GetId(1), 0u);
  LayoutPackage shortBlock(Bytes{'H', 'U', 'D', ' ', 1}, HsmBlock({}));
  EXPECT_EQ(l.Load(&shortBlock.node, 0), -1);
}

TEST_F(HudDrawObjectsTest, LoadFillsStringMapAndTextures) {
  LayoutPackage p(HudBlock({{9, Record({{"EN", {SpriteItem(2, 0, 0)}}})}}), HsmBlock({{4, 0x1234}}));
  ASSERT_TRUE(p.ok);
  COrv7HudLayoutData l(r.get());
  ASSERT_EQ(l.Load(&p.node, 0), 0);
  EXPECT_EQ(r->GetStringMap().GetId(4), 0x1234u);
  EXPECT_TRUE(l.GetTextureSet().IsLoaded());
  uint32_t h = 0;
  EXPECT_TRUE(r->GetSpriteTexture(9, 0, &h));
  EXPECT_EQ(h, 0xFFFFFFFFu);  // no texture loader: unknown
  EXPECT_FALSE(r->GetSpriteTexture(9, 1, &h));
}

// Each bad entry loses only its own slot.
TEST_F(HudDrawObjectsTest, BadEntriesLeaveTheirSlotsEmpty) {
  Bytes good = OneText(1);
  Bytes hugeVariants = good;
  Set32(hugeVariants, 4, 0x10000000);
  Bytes variantOutside = good;
  Set32(variantOutside, 8 + 4, 0xFFFFFF00);
  Bytes itemOutside = good;
  const uint32_t var = 8 + 12;
  Set32(itemOutside, var + 4, 0x7FFFFFFF);
  Bytes manyPoints = Record({{"EN", {LinesItem(0, 0, {{0, 0}, {1, 1}})}}});
  Set32(manyPoints, manyPoints.size() - 16 - 4, 0x40000000);  // the point count
  const Bytes hud = HudBlock({{1, good}, {2, hugeVariants}, {3, variantOutside}, {4, itemOutside}, {5, manyPoints}});
  r->GetDrawObjects().Register(hud.data(), static_cast<uint32_t>(hud.size()), nullptr);
  EXPECT_NE(r->GetDrawObject(1), nullptr);
  for (uint32_t n = 2; n <= 5; ++n) EXPECT_EQ(r->GetDrawObject(n), nullptr) << n;
  // An entry whose record offset lies past the block, and a count past the table.
  Bytes b = HudBlock({{8, good}});
  Set32(b, 8 + 4, 20);
  Set32(b, 4, 1000);
  EXPECT_EQ(r->GetDrawObjects().Register(b.data(), 20, nullptr), 1);
  EXPECT_EQ(r->GetDrawObject(8), nullptr);
  EXPECT_EQ(r->GetDrawObjects().Register(b.data(), 7, nullptr), 0);
}

TEST_F(HudDrawObjectsTest, ItemsAreReadUnaligned) {
  // The record starts at an odd offset inside the block.
  Bytes hud = HudBlock({{1, Record({{"EN", {RingItem(30, 4, 0, 90, 1)}}})}});
  Bytes shifted(1, 0);
  shifted.insert(shifted.end(), hud.begin(), hud.end());
  HudRingItem it;
  r->GetDrawObjects().Register(shifted.data() + 1, static_cast<uint32_t>(hud.size()), nullptr);
  ASSERT_TRUE(ReadHudItem(r->GetRingItem(1, 0), &it));
  EXPECT_FLOAT_EQ(it.fRadius, 30.0f);
  EXPECT_FLOAT_EQ(it.fEnd, 90.0f);
}

// Entries that share one record whose variant rows all name one table of many items: each
// distinct record and table is checked once, and a look-up selects the variant once.
TEST_F(HudDrawObjectsTest, SharedRecordsAndVariantTablesAreCheckedOnce) {
  const uint32_t uEntries = 20000, uVariants = 4000, uItems = 4000;
  Bytes b;
  b.insert(b.end(), {'H', 'U', 'D', ' '});
  Put32(b, uEntries);
  const uint32_t uRecord = 8 + 12 * uEntries;
  for (uint32_t e = 0; e < uEntries; ++e) {
    Put32(b, e % COrv7HudDrawObjects::kCount);
    Put32(b, uRecord);
    Put32(b, 0);
  }
  Put32(b, 6);
  Put32(b, uVariants);
  const uint32_t uTable = 8 + 12 * uVariants;  // from the record
  for (uint32_t v = 0; v < uVariants; ++v) {
    Put32(b, 'Z' | 'Z' << 8);
    Put32(b, uTable);
    Put32(b, 0);
  }
  Put32(b, uItems);
  const uint32_t uItem = 4 + 8 * uItems;  // from the table
  for (uint32_t i = 0; i < uItems; ++i) {
    Put32(b, i + 1 < uItems ? uItem : uItem + 28);
    Put32(b, 0);
  }
  const Bytes text = TextItem(77);
  b.insert(b.end(), text.begin(), text.end());
  b.insert(b.end(), text.begin(), text.end());
  Set32(b, b.size() - 4, 78);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(r->GetDrawObjects().Register(b.data(), static_cast<uint32_t>(b.size()), nullptr), 1);
  const COrv7HudDrawObject* o = r->GetDrawObject(523);
  ASSERT_NE(o, nullptr);
  HudTextItem it;
  ASSERT_TRUE(ReadHudItem(o->FindItem(kHudItemText, uItems - 1), &it));
  EXPECT_EQ(it.uTextId, 78u);
  EXPECT_EQ(o->FindItem(kHudItemText, uItems), nullptr);
  // Entries x variants x items is 3.2e11 steps, past the suite's time limit; the checks and the
  // look-ups above take a few thousand each (the 5 s bound is the timing entry's alone).
  if (orv_test::TimeBounded()) { EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)); }
}

// Variant tables that overlap one another (every count word starts a table running to the same
// end) would ask for the square of the block's size; the record is refused.
TEST_F(HudDrawObjectsTest, OverlappingVariantTablesAreRefused) {
  const uint32_t uTables = 3000;
  Bytes b;
  b.insert(b.end(), {'H', 'U', 'D', ' '});
  Put32(b, 2);
  const uint32_t uRecord = 8 + 12 * 2;
  for (uint32_t n : {1u, 2u}) {
    Put32(b, n);
    Put32(b, n == 1 ? uRecord : 0);  // entry 2: a plain record elsewhere, filled in below
    Put32(b, 0);
  }
  Put32(b, 6);
  Put32(b, uTables);
  const uint32_t uTable = 8 + 12 * uTables;
  for (uint32_t v = 0; v < uTables; ++v) {
    Put32(b, 'Z' | 'Z' << 8);
    Put32(b, uTable + 8 * v);
    Put32(b, 0);
  }
  // Count words (the tables end together) and item offsets that land every table's items in the
  // zero bytes past the tables (items of no kind, 4 bytes each).
  for (uint32_t j = 0; j < uTables; ++j) {
    Put32(b, uTables - j);
    Put32(b, 8 * uTables + 8);
  }
  b.resize(b.size() + 8 * uTables + 64, 0);
  const Bytes plain = OneText(5);
  Set32(b, 8 + 12 + 4, static_cast<uint32_t>(b.size()));
  b.insert(b.end(), plain.begin(), plain.end());
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(r->GetDrawObjects().Register(b.data(), static_cast<uint32_t>(b.size()), nullptr), 1);
  EXPECT_EQ(r->GetDrawObject(1), nullptr);
  EXPECT_NE(r->GetDrawObject(2), nullptr);
  if (orv_test::TimeBounded()) { EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)); }
  EXPECT_FALSE(CheckHudLayoutRecord(b.data() + uRecord, static_cast<uint32_t>(b.size() - uRecord)));
  // With a few rows the same tables fit the block's size and the record stays.
  Set32(b, uRecord + 4, 2);
  EXPECT_TRUE(CheckHudLayoutRecord(b.data() + uRecord, static_cast<uint32_t>(b.size() - uRecord)));
}

}  // namespace
