/*
 * Checks that the allocator serves a vexil memory context from the UI memory, and that it gives
 * null until a binding is supplied. Blocks are freed before the UI memory is released.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ui/UIMemory.h"
#include "ui/VexilAlloc.h"
#include "vexil/Memory.h"

TEST(VexilAlloc, BacksTheUiPlayersPools) {
  COrv7UIMemory::Initialize();
  COrv7VexilAlloc alloc(GetUIMemoryBinding());
  vexil::MemoryContext ctx(&alloc);
  void* pSmall = vexil::Allocate(&ctx, 16);
  void* pLarge = vexil::Allocate(&ctx, 4096);
  ASSERT_TRUE(pSmall && pLarge);
  EXPECT_EQ(vexil::BlockOwner(pLarge), &alloc);
  std::memset(pLarge, 0xAB, 4096);
  vexil::Free(pSmall);
  vexil::Free(pLarge);
  COrv7UIMemory::Release();
}

TEST(VexilAlloc, UnboundGivesNothing) {
  COrv7VexilAlloc alloc;
  EXPECT_EQ(alloc.Allocate(16), nullptr);
  EXPECT_EQ(alloc.Allocate(0), nullptr);
  alloc.Free(nullptr);
  COrv7UIMemory::Initialize();
  alloc.Bind(GetUIMemoryBinding());
  void* p = alloc.Allocate(100);
  ASSERT_NE(p, nullptr);
  // Even a size of 100, not a multiple of 16, must come back on a 16-byte boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  alloc.Free(p);
  COrv7UIMemory::Release();
  EXPECT_EQ(GetUIMemoryBinding(), nullptr);
}
