#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <atomic>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "core/ProgramHeap.h"
#include "core/SystemHeap.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#endif
#endif

namespace {

constexpr size_t kWord = sizeof(void*);

// Raw bytes a block of n bytes takes at alignment a: n + (a - 1) + three header words.
constexpr size_t RawBytes(size_t n, size_t a) { return n + (a - 1) + 3 * kWord; }

// A private growable heap, so counts are not disturbed by other allocations of the process.
class ProgramHeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CProgramHeap::CreateHeap(&m_pHeap, 0, 0, 1, "TEST"), 0u);
    ASSERT_NE(m_pHeap, nullptr);
  }
  void TearDown() override { CProgramHeap::Destroy(m_pHeap); }
  CProgramHeap* m_pHeap = nullptr;
};

TEST_F(ProgramHeapTest, BlocksCarryTagSelfAndRawPointerBelowThemAtTheirAlignment) {
  struct Case {
    uint32_t nAsk;
    size_t nAlign;
  };
  for (const Case c : {Case{0, 16}, Case{2, 16}, Case{4, 4}, Case{16, 16}, Case{64, 64}, Case{4096, 4096}}) {
    const int32_t nBefore = m_pHeap->GetBytesInUse();
    void* p = c.nAsk == 0 ? m_pHeap->Alloc(100) : m_pHeap->AllocAligned(100, c.nAsk);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.nAlign, 0u) << c.nAsk;
    uintptr_t aWords[3];
    std::memcpy(aWords, static_cast<char*>(p) - 3 * kWord, sizeof(aWords));
    EXPECT_EQ(aWords[1], reinterpret_cast<uintptr_t>(p));
    EXPECT_EQ(aWords[2], 0xBADB100Du);
    EXPECT_EQ(aWords[0], reinterpret_cast<uintptr_t>(CProgramHeap::GetRawPointer(p)));
    EXPECT_TRUE(CProgramHeap::IsTagged(p));
    EXPECT_EQ(m_pHeap->GetBytesInUse() - nBefore, static_cast<int32_t>(RawBytes(100, c.nAlign))) << c.nAsk;
    EXPECT_EQ(m_pHeap->RawSize(CProgramHeap::GetRawPointer(p)), RawBytes(100, c.nAlign));
    EXPECT_GE(m_pHeap->GetBlockSize(p), 100u);
    m_pHeap->Free(p);
    EXPECT_EQ(m_pHeap->GetBytesInUse(), nBefore);
  }
}

TEST_F(ProgramHeapTest, SizeZeroAndOverflowingSizesGiveNullAndCountNothing) {
  const int32_t nBefore = m_pHeap->GetBytesInUse();
  EXPECT_EQ(m_pHeap->Alloc(0), nullptr);
  EXPECT_EQ(m_pHeap->AllocAligned(0, 64), nullptr);
  EXPECT_EQ(m_pHeap->Alloc(SIZE_MAX - 10), nullptr);
  EXPECT_EQ(m_pHeap->AllocAligned(100, 48), nullptr);  // not a power of two
  m_pHeap->Free(nullptr);
  EXPECT_EQ(m_pHeap->GetBytesInUse(), nBefore);
}

TEST_F(ProgramHeapTest, ReallocCases) {
  const int32_t nStart = m_pHeap->GetBytesInUse();
  // Null block: a tagged block.
  auto* p = static_cast<uint8_t*>(m_pHeap->Realloc(nullptr, 40));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(CProgramHeap::IsTagged(p));
  for (int i = 0; i < 40; ++i) p[i] = static_cast<uint8_t>(i + 1);
  const size_t nUsable = m_pHeap->GetUsableSize(p);
  EXPECT_GE(nUsable, 40u);

  // Tagged block: an untagged block with the old contents; the count follows the raw sizes.
  auto* q = static_cast<uint8_t*>(m_pHeap->Realloc(p, 20));
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(CProgramHeap::IsTagged(q));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(q[i], i + 1);
  EXPECT_EQ(m_pHeap->GetBlockSize(q), 20u);
  EXPECT_EQ(m_pHeap->GetBytesInUse() - nStart, 20);

  // Untagged block grows in place or moves, keeping its contents.
  auto* r = static_cast<uint8_t*>(m_pHeap->Realloc(q, 5000));
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(CProgramHeap::IsTagged(r));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(r[i], i + 1);
  EXPECT_EQ(m_pHeap->GetBytesInUse() - nStart, 5000);

  // Size 0 frees and returns null.
  EXPECT_EQ(m_pHeap->Realloc(r, 0), nullptr);
  EXPECT_EQ(m_pHeap->GetBytesInUse(), nStart);
}

TEST(ProgramHeapLimits, FailedAllocationAndReallocKeepTheOldBlockAndTheCount) {
  CProgramHeap* pHeap = nullptr;
  ASSERT_NE(CProgramHeap::CreateHeap(&pHeap, 0, 4096, 0, "SMALL"), 0u);
  void* p = pHeap->Alloc(100);
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x5A, 100);
  const int32_t nCount = pHeap->GetBytesInUse();
  EXPECT_EQ(pHeap->Alloc(8192), nullptr);
  EXPECT_EQ(pHeap->Realloc(p, 8192), nullptr);  // tagged
  EXPECT_EQ(pHeap->GetBytesInUse(), nCount);
  EXPECT_TRUE(CProgramHeap::IsTagged(p));
  void* q = pHeap->Realloc(p, 64);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(pHeap->Realloc(q, 8192), nullptr);  // untagged
  EXPECT_EQ(static_cast<uint8_t*>(q)[63], 0x5A);
  pHeap->Free(q);
  CProgramHeap::Destroy(pHeap);
}

TEST(ProgramHeapTable, NamedHeapsRegisterAndLeaveTheTableAsBefore) {
  const SHeapTable before = HeapTable;
  const int64_t nTotal = CProgramHeap::GetTotalBytes();
  CProgramHeap* pHeap = nullptr;
  const uint32_t nCount = CProgramHeap::CreateHeap(&pHeap, 0, 0, 0, "LUAHEAP");
  ASSERT_NE(pHeap, nullptr);
  EXPECT_EQ(nCount, before.m_nCount + 1);
  EXPECT_EQ(HeapTable.m_apHeap[nCount - 1], pHeap);
  // The record lives in its own heap and is counted there.
  EXPECT_EQ(pHeap->GetBytesInUse(), static_cast<int32_t>(sizeof(CProgramHeap)));
  EXPECT_EQ(CProgramHeap::GetTotalBytes() - nTotal, static_cast<int64_t>(sizeof(CProgramHeap)));
  CProgramHeap::Destroy(pHeap);
  EXPECT_EQ(std::memcmp(&before, &HeapTable, sizeof(SHeapTable)), 0);
}

TEST(ProgramHeapTable, AFifthHeapIsRefusedAndUnregisterKeepsTheOrder) {
  const SHeapTable before = HeapTable;
  std::vector<CProgramHeap*> heaps;
  for (;;) {
    CProgramHeap* p = nullptr;
    const uint32_t n = CProgramHeap::CreateHeap(&p, 0, 0, 0, "X");
    if (n == 0) {
      EXPECT_EQ(p, nullptr);
      break;
    }
    heaps.push_back(p);
    ASSERT_LE(heaps.size(), 4u);
  }
  EXPECT_EQ(HeapTable.m_nCount, SHeapTable::kMaxHeaps);
  ASSERT_GE(heaps.size(), 2u);
  // Removing one in the middle moves the later ones up one place.
  CProgramHeap* pLast = heaps.back();
  CProgramHeap::Destroy(heaps[0]);
  EXPECT_EQ(HeapTable.m_apHeap[HeapTable.m_nCount - 1], pLast);
  EXPECT_EQ(HeapTable.m_apHeap[SHeapTable::kMaxHeaps - 1], nullptr);
  CProgramHeap::Unregister(reinterpret_cast<CProgramHeap*>(&heaps));  // unknown: no change
  EXPECT_EQ(HeapTable.m_nCount, SHeapTable::kMaxHeaps - 1);
  for (size_t i = 1; i < heaps.size(); ++i) CProgramHeap::Destroy(heaps[i]);
  EXPECT_EQ(std::memcmp(&before, &HeapTable, sizeof(SHeapTable)), 0);
}

// Untagged blocks (Realloc results, raw blocks) have only the system heap's two size words below
// them; the tag test, GetBlockSize and Free must not read past those (AddressSanitizer reports any
// read below them). The process heap is the case that matters: its prefix is exactly 16 bytes.
TEST(ProgramHeapUntagged, TagTestStaysInsideTheBlockPrefixOnBothKindsOfHeap) {
  CProgramHeap* pNamed = nullptr;
  ASSERT_NE(CProgramHeap::CreateHeap(&pNamed, 0, 0, 1, "UNTAGGED"), 0u);
  for (CProgramHeap* pHeap : {&GetProgramHeap(), pNamed}) {
    const int32_t nBefore = pHeap->GetBytesInUse();
    void* pTagged = pHeap->Alloc(48);
    ASSERT_NE(pTagged, nullptr);
    std::memset(pTagged, 0x33, 48);
    void* pRealloc = pHeap->Realloc(pTagged, 40);  // untagged from here on
    ASSERT_NE(pRealloc, nullptr);
    void* pRaw = pHeap->RawAlloc(24);
    ASSERT_NE(pRaw, nullptr);
    pHeap->CountBlock(pRaw);
    for (void* p : {pRealloc, pRaw}) {
      EXPECT_FALSE(CProgramHeap::IsTagged(p));
      EXPECT_EQ(pHeap->GetBlockSize(p), pHeap->RawSize(p));
    }
    EXPECT_EQ(pHeap->GetBlockSize(pRealloc), 40u);
    EXPECT_EQ(static_cast<uint8_t*>(pRealloc)[39], 0x33);
    void* pGrown = pHeap->Realloc(pRealloc, 600);  // untagged block through HeapReAlloc
    ASSERT_NE(pGrown, nullptr);
    EXPECT_FALSE(CProgramHeap::IsTagged(pGrown));
    EXPECT_EQ(pHeap->GetBlockSize(pGrown), 600u);
    EXPECT_EQ(static_cast<uint8_t*>(pGrown)[39], 0x33);
    pHeap->Free(pGrown);
    pHeap->Free(pRaw);
    EXPECT_EQ(pHeap->GetBytesInUse(), nBefore);
  }
  CProgramHeap::Destroy(pNamed);
}

// ---- the program heap and the global operators ----

TEST(ProgramHeapOperators, NewFromThisExecutableGoesThroughTheProgramHeap) {
  CProgramHeap& heap = GetProgramHeap();
  EXPECT_EQ(HeapTable.m_apHeap[0], &heap);
  const int32_t nBefore = heap.GetBytesInUse();
  char* p = new char[100];
  const int32_t nAfter = heap.GetBytesInUse();
  EXPECT_TRUE(CProgramHeap::IsTagged(p));
  delete[] p;
  EXPECT_EQ(nAfter - nBefore, static_cast<int32_t>(RawBytes(100, 16)));
  EXPECT_EQ(heap.GetBytesInUse(), nBefore);
}

TEST(ProgramHeapOperators, NewOfZeroGivesDistinctAlignedBlocksAndDeleteOfNullDoesNothing) {
  void* a = ::operator new(0);
  void* b = ::operator new(0);
  EXPECT_NE(a, b);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
  EXPECT_TRUE(CProgramHeap::IsTagged(a));
  ::operator delete(a);
  ::operator delete(b);
  ::operator delete(nullptr);
  delete static_cast<int*>(nullptr);
}

TEST(ProgramHeapOperators, OverAlignedTypesGetTaggedAlignedBlocks) {
  struct alignas(128) Wide {
    char a[200];
  };
  auto* p = new Wide;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
  EXPECT_TRUE(CProgramHeap::IsTagged(p));
  delete p;
}

#if defined(__SANITIZE_ADDRESS__)
#define ORV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_TEST_ASAN 1
#endif
#endif

#if defined(ORV_TEST_ASAN)
// An array of a type with a destructor carries a count word whose shadow the sanitizer marks;
// the block goes to the thread cache on delete[] and must come back whole to the next user. On a
// thread of its own, whose cache starts empty: the test thread's may be at its byte limit after
// the other tests, and then the block goes back to the C runtime instead.
TEST(ProgramHeapSanitizer, ACachedBlockIsPoisonedWhileCachedAndWholeWhenReused) {
  struct WithDestructor {
    ~WithDestructor() { nSeen = nSeen + 1; }
    uint8_t a[40];
    volatile int nSeen = 0;
  };
  std::thread fresh([] {
    WithDestructor* pArray = new WithDestructor[4];
    char* pBlock = reinterpret_cast<char*>(pArray) - sizeof(size_t);
    const size_t nBytes = 4 * sizeof(WithDestructor) + sizeof(size_t);
    delete[] pArray;
    EXPECT_TRUE(__asan_address_is_poisoned(pBlock + 8));
    char* pNext = static_cast<char*>(::operator new(nBytes));
    ASSERT_EQ(pNext, pBlock);  // the same block, from the cache
    EXPECT_EQ(__asan_region_is_poisoned(pNext, nBytes), nullptr);
    std::memset(pNext, 0x5A, nBytes);
    ::operator delete(pNext);
  });
  fresh.join();
}
#endif

TEST(ProgramHeapOperators, FailureRunsTheNewHandlerThenThrowsBadAllocation) {
  static int s_nCalls;
  s_nCalls = 0;
  std::set_new_handler([] {
    if (++s_nCalls == 3) std::set_new_handler(nullptr);
  });
  volatile size_t nHugeSource = SIZE_MAX - 8;  // not a constant, so the compiler does not object
  const size_t nHuge = nHugeSource;
  try {
    void* volatile p = ::operator new(nHuge);
    ::operator delete(p);
    ADD_FAILURE() << "no exception";
  } catch (const std::bad_alloc& e) {
    EXPECT_STREQ(e.what(), "bad allocation");
  }
  EXPECT_EQ(s_nCalls, 3);
  EXPECT_EQ(std::get_new_handler(), nullptr);
  EXPECT_THROW(
      [&] {
        void* volatile q = ::operator new[](nHuge);
        ::operator delete[](q);
      }(),
      std::bad_alloc);
  EXPECT_EQ(::operator new(nHuge, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](nHuge, std::nothrow), nullptr);
}

TEST(ProgramHeapOperators, CountsStayExactUnderTwoThreads) {
  CProgramHeap* pHeap = nullptr;
  ASSERT_NE(CProgramHeap::CreateHeap(&pHeap, 0, 0, 1, "MT"), 0u);  // serialised
  const int32_t nStart = pHeap->GetBytesInUse();
  auto work = [pHeap](uint32_t seed) {
    std::vector<void*> blocks;
    for (int round = 0; round < 2000; ++round) {
      seed = seed * 214013u + 2531011u;
      blocks.push_back(pHeap->Alloc(16 + (seed >> 16) % 2048));
      if (blocks.size() > 32) {
        pHeap->Free(blocks.front());
        blocks.erase(blocks.begin());
      }
    }
    for (void* p : blocks) pHeap->Free(p);
  };
  std::thread t1(work, 1u), t2(work, 2u);
  t1.join();
  t2.join();
  EXPECT_EQ(pHeap->GetBytesInUse(), nStart);
  CProgramHeap::Destroy(pHeap);
}

// Four threads allocate from the program heap and hand every other block to a neighbour, which
// frees it (cross-thread frees land in the freeing thread's cache). Each block carries its owner
// and sequence number across all its bytes: a block handed out twice would be overwritten.
TEST(ProgramHeapOperators, FourThreadsWithCrossThreadFreesLoseAndShareNoBlock) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 4000;
  CProgramHeap& heap = GetProgramHeap();
  struct Block {
    uint8_t* p;
    size_t n;
    uint32_t tag;
  };
  struct Mailbox {
    std::mutex lock;
    std::vector<Block> blocks;
  };
  Mailbox aBox[kThreads];
  std::atomic<int> nBad{0};
  auto byteOf = [](uint32_t tag, size_t i) { return static_cast<uint8_t>(tag >> (8 * (i & 3))); };
  auto release = [&](const Block& b) {
    for (size_t i = 0; i < b.n; ++i) {
      if (b.p[i] != byteOf(b.tag, i)) {
        ++nBad;
        break;
      }
    }
    heap.Free(b.p);
  };
  const int32_t nStart = heap.GetBytesInUse();
  auto work = [&](int t) {
    uint32_t seed = 77u + static_cast<uint32_t>(t);
    std::vector<Block> held;
    for (int round = 0; round < kRounds; ++round) {
      seed = seed * 214013u + 2531011u;
      Block b{nullptr, 16 + (seed >> 16) % 4081, static_cast<uint32_t>(t + 1) << 24 | static_cast<uint32_t>(round)};
      b.p = static_cast<uint8_t*>(heap.Alloc(b.n));
      if (!b.p) {
        ++nBad;
        continue;
      }
      for (size_t i = 0; i < b.n; ++i) b.p[i] = byteOf(b.tag, i);
      if (round & 1) {
        std::lock_guard<std::mutex> g(aBox[(t + 1) % kThreads].lock);
        aBox[(t + 1) % kThreads].blocks.push_back(b);
      } else {
        held.push_back(b);
      }
      if (held.size() > 24 || (round & 63) == 0) {
        std::vector<Block> mail;
        {
          std::lock_guard<std::mutex> g(aBox[t].lock);
          mail.swap(aBox[t].blocks);
        }
        for (const Block& m : mail) release(m);
        for (const Block& h : held) release(h);
        held.clear();
      }
    }
    for (const Block& h : held) release(h);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
  for (auto& th : threads) th.join();
  for (auto& box : aBox) {
    for (const Block& m : box.blocks) release(m);
    std::vector<Block>().swap(box.blocks);
  }
  std::vector<std::thread>().swap(threads);
  EXPECT_EQ(nBad.load(), 0);
  EXPECT_EQ(heap.GetBytesInUse(), nStart);
}

// A live thread's allocations and frees are in the count the moment they return, seen from any
// thread (the counts after the threads end are checked above).
TEST(ProgramHeapOperators, ALiveThreadsAllocationsAndFreesAreCountedAtOnce) {
  CProgramHeap& heap = GetProgramHeap();
  void* p = nullptr;
  std::atomic<int> nStep{0};
  auto waitFor = [&](int n) {
    while (nStep.load() != n) std::this_thread::yield();
  };
  std::thread t([&] {
    nStep = 1;
    waitFor(2);
    p = heap.Alloc(100);
    nStep = 3;
    waitFor(4);
    heap.Free(p);
    nStep = 5;
    waitFor(6);
  });
  waitFor(1);
  const int32_t nBefore = heap.GetBytesInUse();
  nStep = 2;
  waitFor(3);
  EXPECT_EQ(heap.GetBytesInUse(), nBefore + 100 + 39);
  nStep = 4;
  waitFor(5);
  EXPECT_EQ(heap.GetBytesInUse(), nBefore);
  nStep = 6;
  t.join();
}

// Blocks taken again from the thread's cache (the largest cached size is 8137: its raw block and
// prefix make 8192 bytes) carry the same header, raw size and count as fresh ones, whichever of
// Alloc and AllocAligned took and freed them.
TEST(ProgramHeapOperators, BlocksReusedFromTheThreadCacheKeepTheirHeaderSizeAndCount) {
  CProgramHeap& heap = GetProgramHeap();
  for (const size_t n : {size_t(1), size_t(16), size_t(100), size_t(985), size_t(1024), size_t(4096), size_t(8137),
                         size_t(8138), size_t(12000)}) {
    for (int nRound = 0; nRound < 4; ++nRound) {
      const int32_t nBefore = heap.GetBytesInUse();
      void* p = nRound % 2 == 0 ? heap.Alloc(n) : heap.AllocAligned(n, 16);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << n;
      uintptr_t aWords[3];
      std::memcpy(aWords, static_cast<char*>(p) - 3 * kWord, sizeof(aWords));
      EXPECT_EQ(aWords[1], reinterpret_cast<uintptr_t>(p)) << n;
      EXPECT_EQ(aWords[2], 0xBADB100Du) << n;
      EXPECT_EQ(heap.RawSize(CProgramHeap::GetRawPointer(p)), RawBytes(n, 16)) << n;
      EXPECT_EQ(static_cast<char*>(p) + heap.GetBlockSize(p),
                static_cast<char*>(CProgramHeap::GetRawPointer(p)) + RawBytes(n, 16))
          << n;
      EXPECT_EQ(heap.GetBytesInUse() - nBefore, static_cast<int32_t>(RawBytes(n, 16))) << n;
      std::memset(p, 0x5A, n);
      heap.Free(p);
      EXPECT_EQ(heap.GetBytesInUse(), nBefore) << n;
    }
  }
}

TEST(CrtAlignedHeap, CountsAlignedBlocksAndFreesThemBack) {
  CCrtAlignedHeap& heap = GetCrtAlignedHeap(0);
  const int32_t nBefore = heap.GetBytesInUse();
  void* p = heap.Alloc(300, 64);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
  EXPECT_GE(heap.GetBytesInUse() - nBefore, 300);
  EXPECT_EQ(heap.Alloc(10, 24), nullptr);
  heap.Free(p);
  heap.Free(nullptr);
  EXPECT_EQ(heap.GetBytesInUse(), nBefore);
  EXPECT_NE(&GetCrtAlignedHeap(0), &GetCrtAlignedHeap(1));
}

TEST(ProgramHeapHelpers, FloorLog2) {
  const uint32_t aCases[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {1023, 9}, {1024, 10}, {0xFFFFFFFFu, 31}};
  for (const auto& c : aCases) EXPECT_EQ(FloorLog2(c[0]), c[1]) << c[0];
}

}  // namespace
