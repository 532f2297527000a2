/*
 * Pins down exact results of the random generators, a bounded memory stream and a fixed-capacity
 * list. The free random functions keep state between calls, so the tests seed them before
 * expecting a sequence. The stream and the list never grow: what does not fit is cut short or
 * refused, and existing contents stay usable.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/math/Bridge.h"
#include "core/math/FixedList.h"
#include "core/math/MemoryStream.h"
#include "core/math/Random.h"

using namespace ORV;

TEST(RandomTest, CheckSequences) {
  struct Case {
    bool bSeed;
    int32_t seed;
    int32_t expect[3];
  } cases[] = {{false, 0, {11665, 21212, 10931}}, {true, 0, {0, 21468, 9988}}};
  for (const Case& c : cases) {
    RandomGenerator g;
    if (c.bSeed) {
      EXPECT_EQ(g.Seed(c.seed), 0);
      EXPECT_EQ(g.GetInitialSeed(), 0);
      EXPECT_EQ(g.GetSeed(), 0);
    }
    for (int32_t e : c.expect) EXPECT_EQ(g.NextInt(), e);
  }
}

TEST(RandomTest, GlobalGeneratorAndFloatForms) {
  EXPECT_EQ(RandomSeed(0), 0);
  EXPECT_EQ(RandomInt(), 0);
  // The factor is 1 / 32767, so the largest draw maps to 1. Each call takes the next step of the
  // same sequence: 0, 21468, 9988.
  EXPECT_FLOAT_EQ(RandomUnit(), 21468 * 3.0518509e-05f);
  EXPECT_FLOAT_EQ(RandomSigned(), 9988 * 3.0518509e-05f * 2.0f - 1.0f);
  EXPECT_EQ(MixSeed(0), 0);
  RandomGenerator g;
  g.Seed(0);
  EXPECT_EQ(g.NextInt(), 0);
}

TEST(RandomTest, CrtSequence) {
  // 214013 / 2531011, bits 16 to 30; seed 1 gives the well-known 41, 18467, 6334.
  zylib::RandSeed(1);
  EXPECT_EQ(zylib::RandInt(), 41);
  EXPECT_EQ(zylib::RandInt(), 18467);
  // Both pairs of names drive one state: this call continues the sequence started through zylib,
  // and CrtSeed restarts it.
  EXPECT_EQ(CrtRand(), 6334);
  CrtSeed(1);
  EXPECT_EQ(CrtRand(), 41);
  for (int i = 0; i < 1000; ++i) {
    const int32_t v = CrtRand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
}

TEST(MemoryStreamTest, ShortReadsKeepPlace) {
  uint8_t buf[7] = {1, 0, 0, 0, 0xAA, 0xBB, 0xCC};
  MemoryStream s(buf, sizeof(buf));
  EXPECT_EQ(s.ReadU32(), 1u);
  // A typed read that does not fit returns 0 and does not move, so the smaller reads below can
  // still fetch the tail.
  EXPECT_EQ(s.ReadU32(), 0u);  // 3 bytes left
  EXPECT_EQ(s.GetPosition(), 4u);
  EXPECT_EQ(s.ReadFloat(), 0.0f);
  EXPECT_EQ(s.ReadU16(), 0xBBAAu);
  EXPECT_EQ(s.ReadU8(), 0xCCu);
  EXPECT_EQ(s.ReadU8(), 0u);
  EXPECT_EQ(s.GetPosition(), 7u);
  uint8_t out[4];
  EXPECT_EQ(s.Read(out, 4), 0u);
}

TEST(MemoryStreamTest, WritesStopAtEnd) {
  uint8_t buf[8] = {};
  MemoryStream s(buf, sizeof(buf));
  s.WriteU32(0x11223344u);
  const uint8_t src[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  // Unlike the typed writes, a block write stores what fits and returns that count, here 4 of 10
  // bytes.
  EXPECT_EQ(s.Write(src, 10), 4u);
  EXPECT_EQ(s.GetPosition(), 8u);
  s.WriteU8(1);  // no room: nothing happens
  EXPECT_EQ(s.GetPosition(), 8u);
  EXPECT_EQ(buf[0], 0x44);
  EXPECT_EQ(buf[7], 9);
  // A position set past the end reads and writes nothing.
  s.SetPosition(100);
  // At position 100 of 8 the bytes left must count as 0 rather than wrap round.
  EXPECT_EQ(s.Write(src, 10), 0u);
  EXPECT_EQ(s.Read(buf, 10), 0u);
  EXPECT_EQ(s.ReadU8(), 0u);
}

namespace {
std::vector<uint32_t> Values(const FixedListBase& l) {
  std::vector<uint32_t> v;
  for (const FixedListBase::Node* n = l.Begin(); n != l.End(); n = n->pNext) v.push_back(n->uValue);
  return v;
}
}  // namespace

TEST(FixedListTest, UniqueRemoveAndCounts) {
  FixedList<5> l;
  for (uint32_t v : {1u, 1u, 2u, 1u, 1u}) l.PushBack(v);
  EXPECT_EQ(l.GetFreeCount(), 0u);
  EXPECT_EQ(Values(l), (std::vector<uint32_t>{1, 1, 2, 1, 1}));
  // Only neighbouring duplicates are merged, so the 1 after the 2 survives. Remove then drops
  // every 1 and returns its nodes to the free count.
  l.Unique();
  EXPECT_EQ(Values(l), (std::vector<uint32_t>{1, 2, 1}));
  l.Remove(1);
  EXPECT_EQ(Values(l), (std::vector<uint32_t>{2}));
  EXPECT_EQ(l.GetFreeCount(), 4u);
  EXPECT_EQ(l.GetUsedCount(), 1u);
}

TEST(FixedListTest, InsertBeforeEraseAndFullListRefuses) {
  FixedList<2> l;
  FixedListBase::Node* b = l.InsertBefore(l.End(), 20);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(l.InsertBefore(b, 10), nullptr);  // at the front
  EXPECT_EQ(Values(l), (std::vector<uint32_t>{10, 20}));
  // A full list is reported in two ways: PushBack returns End(), InsertBefore returns null.
  EXPECT_EQ(l.PushBack(30), l.End());  // full: refused
  EXPECT_EQ(l.InsertBefore(b, 5), nullptr);
  EXPECT_EQ(Values(l), (std::vector<uint32_t>{10, 20}));
  // Erase returns the node after the erased one.
  EXPECT_EQ(l.Erase(l.Begin()), b);
  EXPECT_EQ(Values(l), (std::vector<uint32_t>{20}));
  l.Init();
  EXPECT_EQ(l.GetFreeCount(), 2u);
  EXPECT_TRUE(Values(l).empty());
}
