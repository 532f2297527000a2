#include <gtest/gtest.h>

#include <cstring>

#include "ui/VexilAlloc.h"
#include "vexil/Memory.h"

TEST(VexilAlloc, BacksTheUiPlayersPools) {
  COrv7UIMemory* pHeap = reinterpret_cast<COrv7UIMemory*>(&pHeap);
  COrv7VexilAlloc alloc(pHeap);
  vexil::MemoryContext ctx(&alloc);
  void* pSmall = vexil::Allocate(&ctx, 16);
  void* pLarge = vexil::Allocate(&ctx, 4096);
  ASSERT_TRUE(pSmall && pLarge);
  EXPECT_EQ(vexil::BlockOwner(pLarge), &alloc);
  std::memset(pLarge, 0xAB, 4096);
  vexil::Free(pSmall);
  vexil::Free(pLarge);
}
