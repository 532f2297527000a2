/*
 * Builds packages with BuildDplPackage, feeds their streams to a node and checks the items, blocks
 * and errors that result. A load runs in a fixed order: Begin takes the header and the block
 * descriptors, then Feed receives the stream, whose table comes first and whose item data follows.
 * Feed answers 1 while more bytes are due, 0 once the stream is complete and kDplError on failure.
 * Tests of bad input change bytes of a built stream, header or descriptor and expect the refusal
 * at the step that first depends on them.
 */
#include "file/dpl/DplPackage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "file/dpl/DplTestUtil.h"
#include "file/dpl/DplWriter.h"
#include "TimeBounds.h"

using ORV::BuildDplPackage;
using ORV::DplBuildItem;
using ORV::DplBuiltPackage;

namespace {

// Fills the item with a pattern that steps by 7 and repeats after 256 bytes. Items with different
// seeds start with different bytes, so data that ends up in the wrong item shows in a comparison.
DplBuildItem Data(size_t n, uint8_t seed, uint32_t align = 16, uint16_t cls = 0) {
  DplBuildItem it;
  it.data.resize(n);
  for (size_t i = 0; i < n; ++i) it.data[i] = static_cast<uint8_t>(seed + i * 7);
  it.uAlignment = align;
  it.uClass = cls;
  return it;
}

// Three levels of packages with mixed sizes, classes and alignments. The root has four children:
// data, an empty item, a nested package and data. The nested package holds two items and a further
// package with one item of 70000 bytes.
DplBuildItem SampleTree() {
  DplBuildItem root;
  root.bPackage = true;
  root.children.push_back(Data(100, 1));
  root.children.push_back(Data(0, 2));  // empty item: never placed
  DplBuildItem sub;
  sub.bPackage = true;
  sub.children.push_back(Data(5000, 3, 128, 1));
  sub.children.push_back(Data(33, 4, 4096, 2));
  DplBuildItem subsub;
  subsub.bPackage = true;
  subsub.children.push_back(Data(70000, 5, 16, 1));
  sub.children.push_back(subsub);
  root.children.push_back(sub);
  root.children.push_back(Data(17, 6, 64));
  return root;
}

// Expects 1 from each call but the last and 0 from that one. The assertion returns from this
// helper only, so a caller continues after a failure here.
void FeedInPieces(CDplPackage& node, const std::vector<uint8_t>& stream, size_t piece) {
  for (size_t at = 0; at < stream.size(); at += piece) {
    const size_t n = std::min(piece, stream.size() - at);
    const int32_t r = node.Feed(stream.data() + at, static_cast<uint32_t>(n));
    // The byte count decides the expected value: with 10 bytes in pieces of 4, the calls end at 4,
    // 8 and 10 and must answer 1, 1 and 0.
    ASSERT_EQ(r, at + n < stream.size() ? 1 : 0) << at;
  }
}

void ExpectItem(const CDplPackage* node, uint32_t i, const DplBuildItem& want) {
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetItemSize(i), want.data.size());
  void* p = node->GetItemData(i);
  // An empty item has no address at all, so there is no alignment or content to compare.
  if (want.data.empty()) {
    EXPECT_EQ(p, nullptr);
    return;
  }
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % want.uAlignment, 0u);
  EXPECT_EQ(std::memcmp(p, want.data.data(), want.data.size()), 0);
}

}  // namespace

TEST(DplPackage, LoadsATreeFedInPiecesOfAnySize) {
  const DplBuildItem tree = SampleTree();
  DplBuiltPackage pkg;
  BuildDplPackage(tree, pkg, 0x10000);  // small class-1 limit: several blocks
  // The tree uses classes 0, 1 and 2, which cannot share a block.
  ASSERT_GE(pkg.blocks.size(), 3u);
  // One byte at a time cuts the table's fields and the items everywhere; the last size passes the
  // whole stream in one call.
  for (size_t piece : {size_t(1), size_t(7), size_t(4096), pkg.stream.size()}) {
    SCOPED_TRACE(piece);
    // Fresh blocks for each piece size, so data left by an earlier run cannot make a later one
    // pass.
    TestBlocks blocks(pkg.blocks);
    CDplPackage node;
    ASSERT_EQ(node.Begin(&pkg.header, blocks.desc.data()), 0);
    FeedInPieces(node, pkg.stream, piece);
    ASSERT_EQ(node.GetItemCount(), 4u);
    ExpectItem(&node, 0, tree.children[0]);
    ExpectItem(&node, 1, tree.children[1]);
    ExpectItem(&node, 3, tree.children[3]);
    EXPECT_FALSE(node.IsSubPackage(0));
    const CDplPackage* sub = node.GetSubPackage(2);
    ASSERT_NE(sub, nullptr);
    // An index that holds a nested package answers null and 0 to the data calls; its contents are
    // reached through GetSubPackage.
    EXPECT_EQ(node.GetItemData(2), nullptr);
    EXPECT_EQ(node.GetItemSize(2), 0u);
    ExpectItem(sub, 0, tree.children[2].children[0]);
    ExpectItem(sub, 1, tree.children[2].children[1]);
    ExpectItem(sub->GetSubPackage(2), 0, tree.children[2].children[2].children[0]);
    // The total counts nested packages to any depth: 75150 bytes here, and 75033 for the nested
    // package on its own.
    EXPECT_EQ(node.GetTotalDataSize(), 100u + 5000 + 33 + 70000 + 17);
    EXPECT_EQ(sub->GetTotalDataSize(), 5000u + 33 + 70000);
    // The root has indexes 0 to 3, so 4 is the first one past the end and gives null, as does the
    // block index just past the last below.
    EXPECT_EQ(node.GetItemData(4), nullptr);
    EXPECT_EQ(node.GetBlockCount(), pkg.blocks.size());
    EXPECT_EQ(node.GetBlockDescriptor(static_cast<uint32_t>(pkg.blocks.size())), nullptr);
    // The block's exact size is accepted and one byte more is refused.
    EXPECT_EQ(node.CheckArenaBlock(0, pkg.blocks[0].uSize), 0);
    EXPECT_EQ(node.CheckArenaBlock(0, pkg.blocks[0].uSize + 1), kDplError);
    // The descriptor copy in block 0 keeps the bases for releasing the blocks.
    EXPECT_EQ(node.GetBlockDescriptor(1)->GetBase(), blocks.mem[1]);
    EXPECT_EQ(node.GetBlockDescriptor(1)->GetClass(), pkg.blocks[1].uClass);
    node.DebugWalk();
  }
}

TEST(DplPackage, TableIsBuiltOnceAndBeginAgainChangesNothing) {
  const DplBuildItem tree = SampleTree();
  DplBuiltPackage pkg;
  BuildDplPackage(tree, pkg);
  TestBlocks blocks(pkg.blocks);
  CDplPackage node;
  ASSERT_EQ(node.Begin(&pkg.header, blocks.desc.data()), 0);
  const uint32_t t = pkg.header.uTableSize;
  // Stops halfway through the table; the second call passes t - t / 2 bytes so that the halves add
  // up for an odd size too.
  ASSERT_EQ(node.Feed(pkg.stream.data(), t / 2), 1);
  EXPECT_EQ(node.GetItemCount(), 0u);  // no table before its last byte
  ASSERT_EQ(node.Feed(pkg.stream.data() + t / 2, t - t / 2), 1);
  ASSERT_EQ(node.GetItemCount(), 4u);
  // The object words are noted after the table is complete but before any item byte has arrived,
  // to show that loading does not change them.
  const uint32_t words[] = {node.GetItemObject(0), node.GetItemObject(2), node.GetItemObject(3)};
  const uint32_t used0 = node.GetBlockDescriptor(0)->GetUsed();
  // Repeating Begin in the middle of a load answers 0 and must not restart it: the feeding below
  // carries on from the first byte after the table.
  EXPECT_EQ(node.Begin(&pkg.header, blocks.desc.data()), 0);
  // An item whose first byte has arrived is visible while the rest is loading.
  ASSERT_EQ(node.Feed(pkg.stream.data() + t, 10), 1);
  EXPECT_NE(node.GetItemData(0), nullptr);
  EXPECT_EQ(node.GetItemData(3), nullptr);
  ASSERT_EQ(node.Feed(pkg.stream.data() + t + 10, static_cast<uint32_t>(pkg.stream.size() - t - 10)), 0);
  EXPECT_EQ(node.GetItemObject(0), words[0]);
  EXPECT_EQ(node.GetItemObject(2), words[1]);
  EXPECT_EQ(node.GetItemObject(3), words[2]);
  EXPECT_GE(node.GetBlockDescriptor(0)->GetUsed(), used0);
  ExpectItem(&node, 3, tree.children[3]);
  // Bytes beyond the stream size are ignored.
  const uint8_t extra[8] = {};
  EXPECT_EQ(node.Feed(extra, sizeof(extra)), 0);
}

TEST(DplPackage, GapsBetweenItemsAreSkipped) {
  DplBuildItem root;
  root.bPackage = true;
  root.children.push_back(Data(40, 1));
  root.children.push_back(Data(40, 2));
  DplBuiltPackage pkg;
  BuildDplPackage(root, pkg);
  // Move the second item 24 bytes on and put filler in between.
  DplItemRecord rec;
  // The table starts with a 4-byte count, then one 8-byte entry per child, then records of 16
  // bytes. With two children the second record is at 4 + 16 + 16 = 36.
  const size_t recAt = 4 + 16 + 16;
  std::memcpy(&rec, pkg.stream.data() + recAt, sizeof(rec));
  rec.uOffset += 24;
  std::memcpy(pkg.stream.data() + recAt, &rec, sizeof(rec));
  // The first item ends 40 bytes after the table, so the filler goes exactly between the two
  // items. The stream size grows by the same 24 bytes, or the end of the second item would lie
  // beyond the stream.
  pkg.stream.insert(pkg.stream.begin() + pkg.header.uTableSize + 40, 24, 0xAB);
  pkg.header.uStreamSize += 24;
  TestBlocks blocks(pkg.blocks);
  CDplPackage node;
  ASSERT_EQ(node.Begin(&pkg.header, blocks.desc.data()), 0);
  // Pieces of 13 bytes are shorter than the gap of 24, so skipping it has to continue from one
  // call to the next.
  FeedInPieces(node, pkg.stream, 13);
  ExpectItem(&node, 0, root.children[0]);
  ExpectItem(&node, 1, root.children[1]);
}

TEST(DplPackage, TenThousandItemsFeedInLinearTime) {
  DplBuildItem root;
  root.bPackage = true;
  // The item data alone takes 20000 * 8 / 100 = 1600 calls, and each of those pieces covers a
  // dozen or so items.
  for (int i = 0; i < 20000; ++i) root.children.push_back(Data(8, static_cast<uint8_t>(i)));
  DplBuiltPackage pkg;
  BuildDplPackage(root, pkg);
  TestBlocks blocks(pkg.blocks);
  CDplPackage node;
  ASSERT_EQ(node.Begin(&pkg.header, blocks.desc.data()), 0);
  const auto t0 = std::chrono::steady_clock::now();
  FeedInPieces(node, pkg.stream, 100);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // A walk over every item per step would take seconds (a figure of the machine: the timing
  // entry's alone; the suite's time limit ends a walk of the square).
  if (orv_test::TimeBounded()) { EXPECT_LT(s, 0.5); }
  std::printf("feed of 20000 items in pieces of 100: %.3f s\n", s);
  // The last item is compared as well, as a feed that lost its place along the way would get this
  // one wrong.
  ExpectItem(&node, 19999, root.children[19999]);
}

TEST(DplPackage, BadHeadersAndBlocksAreRefused) {
  DplBuiltPackage pkg;
  BuildDplPackage(SampleTree(), pkg);
  {
    TestBlocks blocks(pkg.blocks);
    // Each check breaks one field of a fresh copy, so the refusal can only come from that field.
    DplFhmHeader h = pkg.header;
    h.uVersion = 20101011;
    CDplPackage node;
    EXPECT_EQ(node.Begin(&h, blocks.desc.data()), kDplError);
    h = pkg.header;
    h.acMagic[2] = 'X';
    EXPECT_EQ(node.Begin(&h, blocks.desc.data()), kDplError);
    h = pkg.header;
    h.uBlockCount = 0;
    EXPECT_EQ(node.Begin(&h, blocks.desc.data()), kDplError);
    EXPECT_EQ(node.Feed(pkg.stream.data(), 4, nullptr), kDplError);  // no header at all
    // The refused Begin calls above left the node as it was, so a valid header passed here still
    // finds nothing begun and the bytes are not taken.
    EXPECT_EQ(node.Feed(pkg.stream.data(), 4, &pkg.header), 0);       // not begun
  }
  {
    TestBlocks blocks(pkg.blocks);
    // Block 0 holds the node's own bookkeeping, so Begin already refuses when it has no memory.
    blocks.desc[0].SetBase(nullptr);
    CDplPackage node;
    EXPECT_EQ(node.Begin(&pkg.header, blocks.desc.data()), kDplError);
  }
  {
    TestBlocks blocks(pkg.blocks);
    blocks.desc[1].SetBase(nullptr);
    CDplPackage node;
    ASSERT_EQ(node.Begin(&pkg.header, blocks.desc.data()), 0);
    // A missing base in a later block passes Begin and is refused by the first Feed, after only 4
    // bytes and before the table is complete.
    EXPECT_EQ(node.Feed(pkg.stream.data(), 4), kDplError);
  }
  {
    // Block 1 too small: the item placed in it fails, and the failure sticks.
    std::vector<DplBlockRecord> recs = pkg.blocks;
    TestBlocks blocks(recs);
    // Only the descriptor shrinks, to 64 bytes, while the items meant for the block still need
    // thousands.
    blocks.desc[1].uCapacity = 64;
    CDplPackage node;
    ASSERT_EQ(node.Begin(&pkg.header, blocks.desc.data()), 0);
    int32_t r = 1;
    // Stops at the first answer other than 1, so r keeps the value that ended the load.
    for (size_t at = 0; at < pkg.stream.size() && r == 1; at += 1000)
      r = node.Feed(pkg.stream.data() + at, static_cast<uint32_t>(std::min<size_t>(1000, pkg.stream.size() - at)));
    EXPECT_EQ(r, kDplError);
    // One more byte gets the same error, so a failed node does not pick up loading again.
    EXPECT_EQ(node.Feed(pkg.stream.data(), 1), kDplError);
  }
}

TEST(DplPackage, BadTablesAreRefused) {
  DplBuiltPackage pkg;
  BuildDplPackage(SampleTree(), pkg);
  struct Case {
    const char* name;
    size_t at;
    uint32_t value;
  };
  // Offsets count from the start of the table. The entry of child i is at 4 + 8 * i, with its
  // offset word 4 bytes in, so 8 is the offset of child 0 and 24 that of the nested package at
  // index 2. Four entries end at 36, where the first item record begins with its block index.
  const Case cases[] = {
      {"count past the table", 0, 1000},
      {"record offset past the table", 8, 0x7FFFFFF0},
      {"nested node past the table", 4 + 8 * 2 + 4, 0xFFFFFFFF},
      {"block index out of range", 4 + 8 * 4, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> stream = pkg.stream;
    if (c.at == 4 + 8 * 4) {
      uint16_t b = 77;
      // The block index is 16 bits wide, so two bytes are written and the rest of the record stays
      // valid.
      std::memcpy(stream.data() + c.at, &b, 2);
    } else {
      std::memcpy(stream.data() + c.at, &c.value, 4);
    }
    TestBlocks blocks(pkg.blocks);
    CDplPackage node;
    // The header is untouched, so Begin accepts it and the damage is found only when the table is
    // fed.
    ASSERT_EQ(node.Begin(&pkg.header, blocks.desc.data()), 0);
    EXPECT_EQ(node.Feed(stream.data(), static_cast<uint32_t>(stream.size())), kDplError);
  }
}

TEST(DplPackage, NestingIsCappedAtDepth127) {
  for (int depth : {127, 128}) {
    SCOPED_TRACE(depth);
    DplBuildItem root;
    root.bPackage = true;
    DplBuildItem* p = &root;
    for (int i = 0; i < depth; ++i) {
      p->children.emplace_back();
      p->children.back().bPackage = true;
      // The pointer stays valid because each children vector gets a single element and is not
      // added to again.
      p = &p->children.back();
    }
    // Puts an item into the innermost package so that the deepest level has something to load.
    p->children.push_back(Data(3, 9));
    DplBuiltPackage pkg;
    BuildDplPackage(root, pkg);
    TestBlocks blocks(pkg.blocks);
    CDplPackage node;
    ASSERT_EQ(node.Begin(&pkg.header, blocks.desc.data()), 0);
    const int32_t r = node.Feed(pkg.stream.data(), static_cast<uint32_t>(pkg.stream.size()));
    // The root counts as depth 0: 127 packages nested below it still load, and one more makes the
    // feed fail.
    EXPECT_EQ(r, depth <= 127 ? 0 : kDplError);
  }
}

TEST(DplPackage, BookkeepingFitsTheBlockZeroTheComposerSized) {
  // Many blocks and items: the 20-byte descriptors, 16-byte cells and nodes
  // and the context stay within the 32-bit sizing of block 0.
  for (uint32_t n : {1u, 3u, 41u, 200u}) {
    SCOPED_TRACE(n);
    DplBuildItem root;
    root.bPackage = true;
    for (uint32_t i = 0; i < n; ++i) {
      DplBuildItem sub;
      sub.bPackage = true;
      sub.children.push_back(Data(200, static_cast<uint8_t>(i), 16, 1));
      root.children.push_back(sub);
    }
    DplBuiltPackage pkg;
    // Two items of 200 bytes do not fit under the limit of 256, so n items need n class-1 blocks,
    // and block 0 makes n + 1.
    BuildDplPackage(root, pkg, 256);  // one class-1 block per item
    ASSERT_EQ(pkg.blocks.size(), n + 1);
    TestBlocks blocks(pkg.blocks);
    CDplPackage node;
    ASSERT_EQ(node.Begin(&pkg.header, blocks.desc.data()), 0);
    ASSERT_EQ(node.Feed(pkg.stream.data(), static_cast<uint32_t>(pkg.stream.size())), 0);
    // Checked after the whole load, when the bookkeeping and anything else placed in block 0 are
    // counted.
    EXPECT_LE(node.GetBlockDescriptor(0)->GetUsed(), pkg.blocks[0].uSize);
    ExpectItem(node.GetSubPackage(n - 1), 0, root.children[n - 1].children[0]);
  }
}

// An item must get every byte its record names: a record that runs past the
// stream, starts inside the table or overlaps the item before it fails the load.
TEST(DplPackage, ItemRecordsOutsideTheirStreamRangeAreRefused) {
  DplBuildItem root;
  root.bPackage = true;
  root.children.push_back(Data(40, 1));
  root.children.push_back(Data(40, 2));
  DplBuiltPackage pkg;
  BuildDplPackage(root, pkg);
  const uint32_t t = pkg.header.uTableSize;
  struct Case {
    const char* name;
    uint32_t uRecord;  // 0 or 1
    uint32_t uOffset;
    uint32_t uSize;
    bool bLoads;
  };
  // The items fill t to t + 40 and t + 40 to t + 80, which is also the end of the stream. A start
  // at t + 50 with 30 bytes ends exactly there, 41 bytes from t + 40 run one byte past it, and a
  // start at t + 39 shares one byte with the first item.
  const Case cases[] = {
      {"as written", 1, t + 40, 40, true},
      {"gap before it, ends at the stream end", 1, t + 50, 30, true},
      {"runs past the stream end", 1, t + 40, 41, false},
      {"far past the stream end", 1, t + 40, 0x7FFFFFFF, false},
      {"starts inside the table", 0, t - 8, 40, false},
      {"starts at 0", 0, 0, 40, false},
      {"overlaps the earlier item", 1, t + 39, 40, false},
      {"same range as the earlier item", 1, t, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> stream = pkg.stream;
    // Two 8-byte entries follow the count, so record 0 is at 20 and record 1 at 36.
    const size_t recAt = 4 + 16 + 16 * c.uRecord;
    DplItemRecord rec;
    std::memcpy(&rec, stream.data() + recAt, sizeof(rec));
    rec.uOffset = c.uOffset;
    rec.uSize = c.uSize;
    std::memcpy(stream.data() + recAt, &rec, sizeof(rec));
    std::vector<DplBlockRecord> records = pkg.blocks;
    records[0].uSize += 256;  // room for the longer records, so only the range check refuses
    TestBlocks blocks(records);
    CDplPackage node;
    ASSERT_EQ(node.Begin(&pkg.header, blocks.desc.data()), 0);
    const int32_t r = node.Feed(stream.data(), static_cast<uint32_t>(stream.size()));
    if (c.bLoads) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(node.GetItemSize(1), c.uSize);
      EXPECT_NE(node.GetItemData(1), nullptr);
    } else {
      EXPECT_EQ(r, kDplError);
      // Item 0 is not visible after a refusal even where only record 1 is bad, though the one call
      // carried the whole stream.
      EXPECT_EQ(node.GetItemData(0), nullptr);
    }
  }
}
