/*
 * Pins down the UI heap's block layout and reuse rules by comparing addresses and byte counts
 * around Alloc and Free. A request is served from a freed block that suits it or cut from the
 * untouched area, and a freed block either rejoins that area or waits in a list. The exact figures
 * depend on a fresh heap, which the fixture reserves and releases around each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "ui/UIMemory.h"

namespace {

class UIMemoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7UIMemory::Initialize();
    // A fatal failure here keeps the test body from running without a heap.
    ASSERT_TRUE(COrv7UIMemory::IsReserved());
  }
  void TearDown() override { COrv7UIMemory::Release(); }
  // Gives the bytes a request takes from the untouched area, header included. A reused block would
  // show as 0, so nothing may have been freed before.
  static uint32_t Taken(size_t n) {
    const uint32_t uBefore = COrv7UIMemory::GetRemaining();
    void* p = COrv7UIMemory::Alloc(n);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    return uBefore - COrv7UIMemory::GetRemaining();
  }
};

TEST_F(UIMemoryTest, SizeClassesTakeHeaderPlusClass) {
  // Sizes up to 8192 round up to a power of two of at least 16, larger ones to a multiple of 16,
  // and a 16-byte header is added: 33 takes 64 + 16 = 80, and 8193 takes 8208 + 16 = 8224.
  struct { size_t n; uint32_t uTaken; } const cases[] = {
      {1, 32}, {16, 32}, {17, 48}, {32, 48}, {33, 80}, {4097, 8208}, {8192, 8208}, {8193, 8224}};
  for (const auto& c : cases) EXPECT_EQ(Taken(c.n), c.uTaken) << c.n;
}

TEST_F(UIMemoryTest, ClassNineAndLargeBlocks) {
  EXPECT_EQ(COrv7UIMemory::ClassOf(8192), 9u);
  EXPECT_EQ(COrv7UIMemory::ClassOf(8193), 10u);
  void* pClass = COrv7UIMemory::Alloc(8192);
  void* pLarge = COrv7UIMemory::Alloc(8193);
  // The header of a class block holds the class number, that of a large block the size as
  // requested, before rounding.
  EXPECT_EQ(COrv7UIMemory::HeaderOf(pClass)->uSize, 9u);
  EXPECT_EQ(COrv7UIMemory::HeaderOf(pLarge)->uSize, 8193u);
  EXPECT_EQ(COrv7UIMemory::HeaderOf(pLarge)->uMarker, COrv7UIMemory::kMarker);
  // Large block of 8208 bytes: the next block starts 8208 + 16 further on.
  void* pNext = COrv7UIMemory::Alloc(16);
  EXPECT_EQ(static_cast<uint8_t*>(pNext) - static_cast<uint8_t*>(pLarge), 8208 + 16);
}

TEST_F(UIMemoryTest, FreedTopBlockGivesBackItsAddress) {
  COrv7UIMemory::Alloc(100);
  void* p = COrv7UIMemory::Alloc(64);
  const uint32_t uRemaining = COrv7UIMemory::GetRemaining();
  COrv7UIMemory::Free(p);
  // The top block returns 64 + 16 bytes to the untouched area and skips the class list.
  EXPECT_EQ(COrv7UIMemory::GetRemaining(), uRemaining + 80);
  EXPECT_EQ(COrv7UIMemory::GetClassListBytes(), 0u);
  EXPECT_EQ(COrv7UIMemory::Alloc(64), p);
}

TEST_F(UIMemoryTest, ForeignAndShiftedPointersAreIgnored) {
  void* p = COrv7UIMemory::Alloc(64);
  // Keeps p off the top, so a wrongly accepted Free would show up in the class list bytes.
  COrv7UIMemory::Alloc(64);
  const uint32_t uRemaining = COrv7UIMemory::GetRemaining();
  void* pForeign = std::malloc(64);
  COrv7UIMemory::Free(pForeign);
  std::free(pForeign);
  COrv7UIMemory::Free(static_cast<uint8_t*>(p) + 4);
  EXPECT_EQ(COrv7UIMemory::GetRemaining(), uRemaining);
  EXPECT_EQ(COrv7UIMemory::GetClassListBytes(), 0u);
  EXPECT_TRUE(COrv7UIMemory::Owns(p));
}

TEST_F(UIMemoryTest, DoubleFreeIsIgnored) {
  void* p = COrv7UIMemory::Alloc(64);
  COrv7UIMemory::Alloc(64);
  COrv7UIMemory::Free(p);
  EXPECT_EQ(COrv7UIMemory::GetClassListBytes(), 80u);
  EXPECT_FALSE(COrv7UIMemory::Owns(p));
  COrv7UIMemory::Free(p);
  EXPECT_EQ(COrv7UIMemory::GetClassListBytes(), 80u);
  // The class list holds the block once: one reuse, then a fresh cut.
  EXPECT_EQ(COrv7UIMemory::Alloc(64), p);
  EXPECT_NE(COrv7UIMemory::Alloc(64), p);
}

TEST_F(UIMemoryTest, FreedClassBlockServesOnlyItsClass) {
  void* p = COrv7UIMemory::Alloc(64);
  COrv7UIMemory::Alloc(16);
  COrv7UIMemory::Free(p);
  EXPECT_NE(COrv7UIMemory::Alloc(32), p);
  // 60 rounds up to the 64-byte class, so it gets the freed block that the 32-byte request had to
  // leave alone.
  EXPECT_EQ(COrv7UIMemory::Alloc(60), p);
}

// Fills the untouched area so that large requests go to the large free list.
void* LargeFreeBlockOf9008() {
  void* pFree = COrv7UIMemory::Alloc(9008);
  COrv7UIMemory::Alloc(16);  // keeps pFree off the top
  // Ever smaller requests run until each fails, leaving too little for even a 16-byte block. From
  // then on a large request can only be met from the free list.
  while (COrv7UIMemory::Alloc(0x10000)) {}
  while (COrv7UIMemory::Alloc(8192)) {}
  while (COrv7UIMemory::Alloc(16)) {}
  COrv7UIMemory::Free(pFree);
  return pFree;
}

TEST_F(UIMemoryTest, LargeFreeBlockFirstFit) {
  void* pFree = LargeFreeBlockOf9008();
  EXPECT_EQ(COrv7UIMemory::Alloc(9001), pFree);  // rounds to 9008: taken whole
  EXPECT_EQ(COrv7UIMemory::Alloc(9001), nullptr);
  COrv7UIMemory::Free(pFree);
  // 8992 + 16 = 9008, so the remainder would hold a header and no data.
  EXPECT_EQ(COrv7UIMemory::Alloc(8992), nullptr);  // exceeds by only 16: passed over
  void* pSplit = COrv7UIMemory::Alloc(8976);  // cut from the end of the free block
  // The 32 bytes in front are the new block's 16-byte header and the 16 bytes that stay free, too
  // few for the next request.
  EXPECT_EQ(static_cast<uint8_t*>(pSplit), static_cast<uint8_t*>(pFree) + 9008 - 8976);
  EXPECT_EQ(COrv7UIMemory::HeaderOf(pSplit)->uSize, 8976u);
  EXPECT_EQ(COrv7UIMemory::Alloc(8976), nullptr);
}

TEST_F(UIMemoryTest, LowWaterMarkAndExhaustion) {
  const uint32_t uStart = COrv7UIMemory::GetLowWater();
  void* p = COrv7UIMemory::Alloc(1000);
  COrv7UIMemory::Free(p);
  EXPECT_EQ(COrv7UIMemory::GetRemaining(), uStart);
  // 1000 rounds up to 1024, plus the header 1040. The mark keeps the lowest level reached, even
  // after the block is freed.
  EXPECT_EQ(COrv7UIMemory::GetLowWater(), uStart - 1040);
  EXPECT_EQ(COrv7UIMemory::Alloc(COrv7UIMemory::kDefaultSize), nullptr);
  // Rounding this size up would wrap round to a tiny one, so null here shows the request is not
  // mistaken for a small block.
  EXPECT_EQ(COrv7UIMemory::Alloc(SIZE_MAX), nullptr);
}

// Uses no fixture, so no heap is reserved; it also relies on earlier tests having released theirs.
TEST(UIMemoryUnreserved, AllocGivesNullAndFreeIgnores) {
  ASSERT_FALSE(COrv7UIMemory::IsReserved());
  EXPECT_EQ(COrv7UIMemory::Alloc(16), nullptr);
  int n = 0;
  COrv7UIMemory::Free(&n);
}

}  // namespace
