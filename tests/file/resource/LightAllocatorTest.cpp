/*
 * Checks a bump allocator: Reserve obtains one block, Alloc cuts pieces off its front, Reset goes
 * back to the start and Release gives the block up. The tests reserve 64 bytes at alignment 16, so
 * expected addresses are plain offsets from pBase. The last test asks both pools of a pair and
 * expects only the physic one to be served.
 */
#include "file/resource/LightAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace ORV;

namespace {

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(LightAllocatorTest, PiecesAdvanceByRoundedSizeAndAlignment) {
  COrv7ResourceLightAllocatorT<UAllocTraitPhysic> a;
  uint8_t* pBase = static_cast<uint8_t*>(a.Reserve(64, 16));
  ASSERT_NE(pBase, nullptr);
  ASSERT_EQ(Addr(pBase) % 16, 0u);
  // The size is rounded up to 4 bytes: 10 takes 12, which leaves 52 and puts the next piece at
  // +12.
  EXPECT_EQ(a.Alloc(10, 16), pBase);
  EXPECT_EQ(a.GetFree(), 52u);
  EXPECT_EQ(a.Alloc(1, 4), pBase + 12);
  EXPECT_EQ(a.GetFree(), 48u);
  EXPECT_EQ(a.GetSize(), 64u);
}

TEST(LightAllocatorTest, SmallAlignmentsAlignToFour) {
  for (uint32_t uAlign : {0u, 1u, 2u}) {
    COrv7ResourceLightAllocatorT<UAllocTraitPhysic> a;
    uint8_t* pBase = static_cast<uint8_t*>(a.Reserve(64, 16));
    ASSERT_EQ(a.Alloc(1, 4), pBase);
    EXPECT_EQ(a.Alloc(1, uAlign), pBase + 4) << uAlign;
    EXPECT_EQ(a.GetFree(), 56u);
  }
}

TEST(LightAllocatorTest, ExactFitSucceedsAndOneByteMoreFails) {
  COrv7ResourceLightAllocatorT<UAllocTraitPhysic> a;
  uint8_t* pBase = static_cast<uint8_t*>(a.Reserve(64, 16));
  EXPECT_EQ(a.Alloc(65, 4), nullptr);
  EXPECT_EQ(a.GetFree(), 64u);  // a refused request changes nothing
  EXPECT_EQ(a.Alloc(60, 4), pBase);
  EXPECT_EQ(a.Alloc(4, 4), pBase + 60);
  EXPECT_EQ(a.GetFree(), 0u);
  EXPECT_EQ(a.Alloc(1, 4), nullptr);
  // The alignment gap counts: 4 bytes free at +60 cannot take 4 bytes at 16.
  a.Reset();
  ASSERT_EQ(a.Alloc(52, 4), pBase);
  // 52 rounded up to 16 is 64, the end of the block, so nothing is left for the piece, while
  // alignment 4 still fits it at +52.
  EXPECT_EQ(a.Alloc(4, 16), nullptr);
  EXPECT_EQ(a.Alloc(4, 4), pBase + 52);
}

TEST(LightAllocatorTest, ResetRewindsAndReleaseLeavesNothingToCut) {
  COrv7ResourceLightAllocatorT<UAllocTraitPhysic> a;
  uint8_t* pBase = static_cast<uint8_t*>(a.Reserve(64, 16));
  a.Alloc(20, 4);
  a.Reset();
  EXPECT_EQ(a.Alloc(8, 4), pBase);
  a.Release();
  // Stale counts stay, but nothing is handed out without a block.
  EXPECT_EQ(a.GetSize(), 64u);
  EXPECT_EQ(a.Alloc(4, 4), nullptr);
  // A new block replaces the stale counts: 32 free, with nothing carried over from the 64.
  EXPECT_NE(a.Reserve(32, 16), nullptr);
  EXPECT_EQ(a.GetFree(), 32u);
}

TEST(LightAllocatorTest, VideoPoolGetsNoBlockWhenTheEngineServesNoClassOneMemory) {
  COrv7ResourceAllocatorPair pair;
  COrv7MemResourceAllocatorBase& video = pair.video;
  EXPECT_EQ(video.Reserve(64, 16), nullptr);
  EXPECT_EQ(video.GetSize(), 0u);
  EXPECT_EQ(video.GetFree(), 0u);
  EXPECT_EQ(video.Alloc(1, 4), nullptr);
  EXPECT_NE(pair.physic.Reserve(64, 16), nullptr);
  UAllocTraitVideo::Free(nullptr);  // ignored
}

}  // namespace
