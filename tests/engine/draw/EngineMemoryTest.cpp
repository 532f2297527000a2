// The built-in pool, the main heap's dispatch and the first-fit block heap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/draw/EngineMemory.h"

namespace {

using QX::EngineBlockHeap;
using QX::EnginePool;

// Checks three allocators by the addresses and byte counts they hand back. The pool tests wrap a
// 64-byte-aligned buffer in a fixture that frees it at scope end, then allocate and free until the
// counts show splitting and merging. The EngineMemory tests share one process-wide instance, so
// each calls Install first to choose between a recording allocator and the built-in pool, then
// goes through Initialize, use and Finalize. The block heap works on a buffer that the test
// attaches and frees itself.
struct Pool {
  explicit Pool(uint32_t n) : nSize(n), pMemory(std::aligned_alloc(64, n)) { pool.Init(pMemory, n); }
  ~Pool() { std::free(pMemory); }
  uint32_t nSize;
  void* pMemory;
  EnginePool pool;
};

// 31 stays in row 0 with itself as the column. From 32 up, each listed column is the size shifted
// right by its row: 100 gives row 2 and 100 >> 2 = 25, 0x10000 gives row 12 and 0x10000 >> 12 =
// 16.
TEST(EnginePool, SizeClasses) {
  const struct {
    uint32_t nSize, nRow, nCol;
  } kCases[] = {{31, 0, 31}, {32, 1, 16}, {64, 2, 16}, {100, 2, 25}, {0x10000, 12, 16}};
  for (const auto& c : kCases) {
    uint32_t f, s;
    EnginePool::ClassOf(c.nSize, &f, &s);
    EXPECT_EQ(f, c.nRow) << c.nSize;
    EXPECT_EQ(s, c.nCol) << c.nSize;
  }
}

TEST(EnginePool, FreeSizeOneByteAlignmentAndMerge) {
  Pool p(1 << 20);
  EXPECT_EQ(p.pool.GetFreeBytes(), (1u << 20) - 64);
  // One byte takes 64: the rest is split off as a block behind it.
  void* a = p.pool.Allocate(1, 16);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(EnginePool::HeaderOf(a)->nSize, 64u);
  // Three times 64 is gone: the first header, the payload of a and the header of the remainder,
  // which leaves 1048384 bytes.
  EXPECT_EQ(p.pool.GetFreeBytes(), (1u << 20) - 64 - 64 - 64);
  void* b = p.pool.Allocate(100, 256);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 256, 0u);
  // The payload is 256, the alignment, and not 128, which is 100 rounded up to 64.
  EXPECT_EQ(EnginePool::HeaderOf(b)->nSize, 256u);
  void* c = p.pool.Allocate(1000, 64);
  void* d = p.pool.Allocate(1000, 64);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(d, nullptr);
  p.pool.Free(b);
  p.pool.Free(a);
  p.pool.Free(d);
  // c sits between free neighbours: freeing it leaves one block over the whole pool.
  p.pool.Free(c);
  EXPECT_EQ(p.pool.GetFreeBytes(), (1u << 20) - 64);
  EnginePool::Block* first = reinterpret_cast<EnginePool::Block*>(p.pMemory);
  EXPECT_EQ(first->nSize, (1u << 20) - 64);
  EXPECT_EQ(first->pNext, nullptr);
  p.pool.Free(c);  // a second free is ignored
  EXPECT_EQ(p.pool.GetFreeBytes(), (1u << 20) - 64);
}

// Cutting 64 bytes off a 128-byte payload would leave 64, room for a header and no payload. The
// block goes out undivided, so the second request finds nothing.
TEST(EnginePool, BlockOfPayload128IsHandedOutWhole) {
  Pool p(64 + 128);
  void* a = p.pool.Allocate(1, 16);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(EnginePool::HeaderOf(a)->nSize, 128u);
  EXPECT_EQ(p.pool.Allocate(1, 16), nullptr);
}

TEST(EnginePool, RefusesZeroHugeAndOverFourGiB) {
  Pool p(4096);
  EXPECT_EQ(p.pool.Allocate(0, 16), nullptr);
  // Rounded up to 64 this is 0xFFFFFFC0, and a 64-byte header on top makes 2^32, one more than 32
  // bits can hold.
  EXPECT_EQ(p.pool.Allocate(0xFFFFFFBEull, 16), nullptr);
  EXPECT_EQ(p.pool.Allocate(0x100000040ull, 16), nullptr);  // would truncate to 64
  EXPECT_EQ(p.pool.Allocate(8192, 16), nullptr);
}

class CRecordingAllocator final : public qxOrvCustomMemory {
public:
  void Initialize(uint32_t n) override { nInit = n; }
  void Finalize() override { ++nFinal; }
  void* Allocate(size_t n, size_t a) override {
    nLastSize = n;
    // std::aligned_alloc wants a size that is a multiple of the alignment. 100 becomes 256, which
    // suits powers of two up to 256.
    return std::aligned_alloc(a < 16 ? 16 : a, (n + 255) & ~size_t(255));
  }
  void Free(void* p) override { std::free(p); }
  // Any non-null pointer counts as contained, so Owns returning 1 shows that the call was
  // forwarded, not that an address was looked up.
  int32_t Contains(void* p) override { return p != nullptr; }
  uint64_t GetFreeSize() override { return 12345; }
  void Reserved() override {}
  uint32_t nInit = 0, nFinal = 0;
  size_t nLastSize = 0;
};

TEST(EngineMemory, InstalledAllocatorGetsEveryCallAndBigSizesAreRefused) {
  QX::EngineMemory& m = QX::EngineMemory::Get();
  CRecordingAllocator alloc;
  m.Install(&alloc);
  m.Configure(QX::EngineMemoryConfig{{0, 0, 0, 1, 2, 3}});
  // Words 0 and 2 were passed as zero and read back as non-zero defaults.
  EXPECT_EQ(m.GetConfig().anWord[0], 0xA000000u);
  EXPECT_EQ(m.GetConfig().anWord[2], 0xF00000u);
  EXPECT_TRUE(m.Initialize(0x1000));
  EXPECT_EQ(alloc.nInit, 0x1000u);
  void* p = m.Allocate(100, 128);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(alloc.nLastSize, 100u);
  EXPECT_EQ(m.Owns(p), 1);
  EXPECT_EQ(m.GetFreeSize(), 12345u);
  m.Free(p);
  // Cleared so that a request cut down to 64 would show up here.
  alloc.nLastSize = 0;
  EXPECT_EQ(m.Allocate(0x100000000ull + 64, 16), nullptr);
  EXPECT_EQ(alloc.nLastSize, 0u);  // never reached the allocator truncated
  m.Finalize();
  EXPECT_EQ(alloc.nFinal, 1u);
  // The EngineMemory instance outlives this test while alloc is on the stack, so the pointer has
  // to be taken out before the scope ends.
  m.Install(nullptr);
}

TEST(EngineMemory, BuiltInPoolWithoutAllocator) {
  QX::EngineMemory& m = QX::EngineMemory::Get();
  m.Install(nullptr);
  ASSERT_TRUE(m.Initialize(1 << 20));
  EXPECT_EQ(m.GetFreeSize(), (1u << 20) - 64);
  void* p = m.Allocate(1000, 128);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(m.Owns(p), 1);
  int x;
  EXPECT_EQ(m.Owns(&x), 0);
  m.Free(p);
  EXPECT_EQ(m.GetFreeSize(), (1u << 20) - 64);
  m.Finalize();
}

TEST(EngineBlockHeap, FirstPayloadAt128AndFirstFit) {
  void* mem = std::aligned_alloc(128, 65536);
  EngineBlockHeap heap;
  heap.Init(128);
  heap.Attach(mem, 65536);
  // 256 of the 65536 bytes are not usable, twice the alignment given to Init.
  EXPECT_EQ(heap.GetUsableSize(), 65280u);
  void* a = heap.Allocate(10, 1);
  EXPECT_EQ(a, static_cast<uint8_t*>(mem) + 128);
  void* b = heap.Allocate(200, 2);
  void* c = heap.Allocate(10, 3);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  uint32_t nFree, nLargest;
  heap.Free(b);
  heap.Free(a);
  heap.Free(c);
  heap.Statistics(&nFree, &nLargest);
  // Total and largest being equal means that the three blocks, freed middle first, have merged
  // into one again.
  EXPECT_EQ(nFree, 65280u);
  EXPECT_EQ(nLargest, 65280u);
  EXPECT_EQ(heap.Allocate(70000, 0), nullptr);
  std::free(mem);

  void* mem64 = std::aligned_alloc(64, 4096);
  EngineBlockHeap h64;
  h64.Init(64);
  h64.Attach(mem64, 4096);
  uint8_t* p = static_cast<uint8_t*>(h64.Allocate(100, 0));
  uint8_t* q = static_cast<uint8_t*>(h64.Allocate(1, 0));
  EXPECT_EQ(q - p, 192);  // 100 + 32 rounded up to 64
  std::free(mem64);
}

}  // namespace
