/*
 * Checks the helpers under the lock-free containers: error codes, backoff, waits, aligned and
 * counted allocation, versioned compare-and-swap, thread creation and placement, and ring
 * indexing. Each test works on local data, apart from the processor mode, which is kept in a
 * global, and the simulated process affinity mask. Exact return values matter throughout, since
 * several helpers differ only in whether they report the old or the new state.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/lockfree/LfCommon.h"
#include "win32/sim_sync.h"
#include "win32/sync.h"

TEST(LockFree, HresultFromWin32) {
  // Zero and negative codes pass through. Positive ones keep their low 16 bits under 0x8007: 87 is
  // 0x57 and gives 0x80070057, and 0x12345 loses its leading 1 to give 0x80072345.
  struct {
    int32_t in;
    uint32_t out;
  } cases[] = {{87, 0x80070057u}, {0, 0}, {-5, static_cast<uint32_t>(-5)}, {258, 0x80070102u},
               {192, 0x800700C0u}, {0x12345, 0x80072345u}};
  for (auto& c : cases) EXPECT_EQ(static_cast<uint32_t>(LfHresultFromWin32(c.in)), c.out) << c.in;
}

TEST(LockFree, BackoffMasks) {
  // Each step doubles the mask and adds one, from 0 to 1 to 3, until it stays at 1023.
  const uint32_t expected[] = {1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 1023};
  uint32_t mask = 0;
  for (uint32_t e : expected) {
    mask = LfBackoff(mask);
    EXPECT_EQ(mask, e);
  }
}

TEST(LockFree, WaitTimeoutZeroReturns258EvenWhenSignalled) {
  HANDLE e = CreateEventA(nullptr, FALSE, TRUE, nullptr);  // auto-reset, set
  // A zero timeout returns 258 without looking at the event.
  EXPECT_EQ(LfWait(e, 0, FALSE), 258);
  // The event was not consumed: a real wait still takes it.
  EXPECT_EQ(LfWait(e, 1000, FALSE), 0);
  // A real wait that times out comes back as the converted Win32 code.
  EXPECT_EQ(static_cast<uint32_t>(LfWait(e, 5, FALSE)), 0x80070102u);
  CloseHandle(e);
}

TEST(LockFree, AlignedAllocationAndByteCount) {
  std::atomic<int64_t> bytes{0};
  void* raw = nullptr;
  void* p = LfAllocAligned(nullptr, 96, &raw, &bytes);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
  // The 127 spare bytes needed to reach a 128-byte boundary are counted too. The block must be
  // freed through raw, not through the aligned pointer.
  EXPECT_GE(bytes.load(), 96 + 127);
  LfFree(nullptr, raw, &bytes);
  EXPECT_EQ(bytes.load(), 0);

  p = LfAllocAligned(nullptr, 8, &raw, &bytes);
  EXPECT_EQ(p, raw);  // the heap's own alignment is enough
  LfFree(nullptr, raw, &bytes);
  EXPECT_EQ(bytes.load(), 0);

  EXPECT_EQ(LfAlloc(nullptr, 0, &bytes), nullptr);
  EXPECT_EQ(LfAlloc(nullptr, -4, &bytes), nullptr);
}

TEST(LockFree, AllocatorRecordCountsRequestedSizes) {
  LfAllocator a;
  // An alignment of 0 is taken as 1; 24 is refused as no power of two, and so is a missing
  // allocation function.
  EXPECT_TRUE(LfAllocatorInit(&a, 0, nullptr, LfDefaultAlloc, LfDefaultFree));
  EXPECT_EQ(a.nAlignment, 1u);
  EXPECT_FALSE(LfAllocatorInit(&a, 24, nullptr, LfDefaultAlloc, LfDefaultFree));
  EXPECT_FALSE(LfAllocatorInit(&a, 16, nullptr, nullptr, LfDefaultFree));
  // Sets the record up again after the refused calls, before it is used.
  LfAllocatorInit(&a, 16, nullptr, LfDefaultAlloc, LfDefaultFree);
  std::atomic<int64_t> bytes{0};
  LfBlockList list{nullptr};
  void* b1 = LfAllocBlock(&a, &list, &bytes, 100);
  void* b2 = LfAllocBlock(&a, &list, &bytes, 100);
  ASSERT_TRUE(b1 && b2);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b1) % 128, 0u);
  int64_t after = bytes.load();
  // More than the 200 bytes asked for, because each block's overhead is counted as well.
  EXPECT_GT(after, 200);
  LfFreeBlocks(&list, &a, &bytes);
  EXPECT_EQ(list.load(), nullptr);
  EXPECT_EQ(bytes.load(), after);  // nothing subtracted through a record
}

TEST(LockFree, NextPowerOfTwo) {
  const uint32_t in[] = {0, 1, 5, 64, 65};
  const uint32_t out[] = {1, 1, 8, 64, 128};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LfNextPowerOfTwo(in[i]), out[i]);
}

TEST(LockFree, ProcessorModeResolves) {
  int8_t mode = LfResolveProcessorMode();
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(mode, info.dwNumberOfProcessors > 1 ? 1 : -1);
  EXPECT_EQ(g_nLfProcessorMode.load(), mode);
}

TEST(LockFree, PairSwapsBumpVersion) {
  LfPair pair{LfPairMake(7, 41)};
  // The value matches but the version does not, so nothing is swapped. This is how a value that
  // was changed and changed back is noticed.
  EXPECT_FALSE(LfCasPairBumpVersion(&pair, 7, 40, 9));
  EXPECT_TRUE(LfCasPairBumpVersion(&pair, 7, 41, 9));
  EXPECT_EQ(pair.load(), LfPairMake(9, 42));
  // The version goes from 42 to 43, and mark 1 sets its top bit.
  EXPECT_TRUE(LfCasPairBumpVersionMarked(&pair, 9, 42, 3, 1));
  EXPECT_EQ(pair.load(), LfPairMake(3, 43u | 0x80000000u));
  EXPECT_TRUE(LfCasPairBumpVersionMarked(&pair, 3, 43u | 0x80000000u, 4, 0));
  EXPECT_EQ(pair.load(), LfPairMake(4, 44));  // top bit cleared, then mark 0
  // The pair holds 4, not 1, so there is no swap and the current pair comes back.
  EXPECT_EQ(LfCasPairValue(&pair, 1, 5), LfPairMake(4, 44));
  // Only the value goes up; the version stays 44.
  EXPECT_TRUE(LfCasPairIncrement(&pair, LfPairMake(4, 44)));
  EXPECT_EQ(pair.load(), LfPairMake(5, 44));
  std::atomic<uintptr_t> w{3};
  // The new value comes before the expected one: w holds 3, so expecting 4 fails.
  EXPECT_FALSE(LfCasWord(&w, 5, 4));
  EXPECT_TRUE(LfCasWord(&w, 5, 3));
  std::atomic<int32_t> n{5};
  EXPECT_EQ(LfAtomicIncrement(&n), 6);
  EXPECT_EQ(LfAtomicDecrement(&n), 5);
  // Add returns the value before the addition, while increment and decrement return the one after.
  EXPECT_EQ(LfAtomicAdd(&n, 10), 5);
  EXPECT_EQ(n.load(), 15);
}

static DWORD ReturnSeven(void*) { return 7; }

TEST(LockFree, ThreadProcessorAffinity) {
  // The process mask is read once, on the first call; make all 32 low processors available.
  SimSetProcessAffinityMask(0xFFFFFFFFu);
  // Suspended, so that every placement is made and read before the thread runs.
  HANDLE h = CreateThread(nullptr, 0, ReturnSeven, nullptr, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(LfSetThreadProcessor(h, 5));
  EXPECT_EQ(SimThreadAffinity(h), 0x2u);
  EXPECT_TRUE(LfSetThreadProcessor(h, -1));
  EXPECT_EQ(SimThreadAffinity(h), 0x80000000u);
  EXPECT_TRUE(LfSetThreadProcessor(h, 3));
  EXPECT_EQ(SimThreadAffinity(h), 0x8u);
  ResumeThread(h);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle(h);
  SimSetProcessAffinityMask(0);

  HANDLE h2 = nullptr;
  DWORD id = 0;
  // This thread starts by itself; if it were left suspended, the wait below would never return.
  EXPECT_EQ(LfCreateThread(&h2, &id, ReturnSeven, nullptr, 1), 0);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(WaitForSingleObject(h2, INFINITE), WAIT_OBJECT_0);
  CloseHandle(h2);
}

TEST(LockFree, RingSlots) {
  uint32_t slots[8] = {};
  LfRing ring;
  LfRingInit(&ring, 8, slots);
  // Index 11 wraps round the 8 slots to slot 3.
  EXPECT_EQ(LfRingSlot(&ring, 11), &slots[3]);
  EXPECT_EQ(ring.pHeaderEnd, static_cast<void*>(&ring + 1));
}
