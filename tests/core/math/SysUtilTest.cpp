// System-utility exclusion table, region index and memory queries.
#include <gtest/gtest.h>

#include <cstring>

#include "core/math/SysUtil.h"

namespace {

using ORV::COrv7SysUtil;

// Returns kUtilityCount when no name matches, an index that Acquire refuses.
uint32_t Row(const COrv7SysUtil& u, const char* pszName) {
  for (uint32_t i = 0; i < COrv7SysUtil::kUtilityCount; ++i)
    if (std::strcmp(u.GetUtility(i).pszName, pszName) == 0) return i;
  return COrv7SysUtil::kUtilityCount;
}

TEST(SysUtil, RowsOwnBitsFromTheTop) {
  COrv7SysUtil u;
  // Row 0 owns bit 42 and the last row, 42, owns bit 0, so table order runs from high bits to low.
  EXPECT_EQ(u.GetUtility(0).uOwnBit, 1ull << 42);
  EXPECT_EQ(u.GetUtility(42).uOwnBit, 1ull);
  EXPECT_STREQ(u.GetUtility(42).pszName, "Music2DecodeDecode");
  EXPECT_EQ(u.GetUtility(Row(u, "NP Matching")).uConflictMask, 0u);
  EXPECT_EQ(u.GetUtility(Row(u, "Home")).uConflictMask, 0x5D7FBFDE116ull);
}

TEST(SysUtil, AcquireRefusesConflictsAndCountsOpens) {
  COrv7SysUtil u;
  const uint32_t nGame = Row(u, "GameContents"), nHome = Row(u, "Home"), nMatching = Row(u, "NP Matching");
  // Zero means success; otherwise the result holds the held bits that stand in the way.
  EXPECT_EQ(u.Acquire(nGame), 0u);
  // Home conflicts with GameContents: the answer is GameContents' bit, nothing changes.
  EXPECT_EQ(u.Acquire(nHome), u.GetUtility(nGame).uOwnBit);
  EXPECT_EQ(u.GetHeldMask(), u.GetUtility(nGame).uOwnBit);
  EXPECT_EQ(u.Acquire(nMatching), 0u);  // conflicts with nothing
  // The second open only raises the count, so the bit stays held until the second release.
  EXPECT_EQ(u.Acquire(nMatching), 0u);
  u.Release(nMatching);
  EXPECT_TRUE(u.GetHeldMask() & u.GetUtility(nMatching).uOwnBit);
  u.Release(nMatching);
  EXPECT_FALSE(u.GetHeldMask() & u.GetUtility(nMatching).uOwnBit);
  u.Release(nMatching);  // below zero stays at 0
  EXPECT_EQ(u.GetUtility(nMatching).nOpenCount, 0);
  // An index outside the table returns all ones, which cannot be mistaken for success.
  EXPECT_EQ(u.Acquire(COrv7SysUtil::kUtilityCount), ~0ull);
  u.ReleaseAll();
  EXPECT_EQ(u.GetHeldMask(), 0u);
  EXPECT_EQ(u.GetUtility(nGame).nOpenCount, 0);
}

TEST(SysUtil, ListsHeldNamesUntilTheBufferIsFull) {
  COrv7SysUtil u;
  u.SetHeldMask(u.GetUtility(Row(u, "Home")).uOwnBit | u.GetUtility(Row(u, "Photo")).uOwnBit);
  char ab[64] = {};
  EXPECT_TRUE(u.ListHeld(ab, sizeof ab));
  EXPECT_STREQ(ab, "Home, Photo, ");
  // Names are written whole or not at all. "Home, " needs 7 bytes with its terminator; adding
  // "Photo, " needs 14, which is exactly the size of the next buffer.
  char small[10] = {};
  EXPECT_FALSE(u.ListHeld(small, sizeof small));
  EXPECT_STREQ(small, "Home, ");
  char exact[14] = {};
  EXPECT_TRUE(u.ListHeld(exact, sizeof exact));
  char matching[64] = {};
  // Mask 3 selects bits 0 and 1, the last two rows, listed in table order.
  EXPECT_TRUE(u.ListMatching(3, matching, sizeof matching));
  EXPECT_STREQ(matching, "Music2DecodeSelect, Music2DecodeDecode, ");
  EXPECT_FALSE(u.ListHeld(nullptr, 10));
}

TEST(SysUtil, RegionAndMemory) {
  EXPECT_EQ(SysUtilGetRegion(), 5);
  SysUtilInitRegion();
  EXPECT_EQ(SysUtilGetRegion(), 5);
  EXPECT_EQ(&COrv7SysUtil::GetInstance(), &COrv7SysUtil::GetInstance());
  // The physical figures depend on the machine, so they are only required to be non-zero; the
  // virtual figure is a constant.
  EXPECT_GT(GetTotalPhysicalMemoryBudget(), 0u);
  EXPECT_GT(GetAvailablePhysicalMemory(), 0u);
  EXPECT_EQ(GetAvailableVirtualMemory(), 0x70000000u);
}

}  // namespace
