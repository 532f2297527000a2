/*
 * Checks the helpers the network code shares: the country table, the replaceable allocator, the
 * debug output and the tick clock. A country key is looked up to a row number, which is then
 * formatted to a three-letter code; row 0 stands for not found. The installed allocator and the
 * debug flag word are global to the process, so a test that changes one must restore it before it
 * ends.
 */
#include "net/KelvNetUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(KelvNetUtilTest, CountryIndexMatchesExactKeys) {
  const int nJp = KelvCountryIndex("JP");
  EXPECT_GT(nJp, 0);
  char sz[8];
  KelvFormatCountry(nJp, sz, sizeof(sz));
  EXPECT_STREQ(sz, "JPN");
  // The match is case-sensitive and covers the whole key: lower case, an empty key, a three-letter
  // code and null all give 0.
  EXPECT_EQ(KelvCountryIndex("jp"), 0);
  EXPECT_EQ(KelvCountryIndex(""), 0);
  EXPECT_EQ(KelvCountryIndex("JPN"), 0);
  EXPECT_EQ(KelvCountryIndex(nullptr), 0);
  // The first and last rows, so valid indices run from 1 to 247.
  EXPECT_EQ(KelvCountryIndex("AD"), 1);
  EXPECT_EQ(KelvCountryIndex("ZW"), 247);
}

TEST(KelvNetUtilTest, TableKeepsTheWithdrawnCodeAndLeavesOutTheThreeNewOnes) {
  char sz[8];
  KelvFormatCountry(KelvCountryIndex("AN"), sz, sizeof(sz));
  EXPECT_STREQ(sz, "ANT");
  KelvFormatCountry(KelvCountryIndex("SS"), sz, sizeof(sz));
  EXPECT_STREQ(sz, "SSD");
  for (const char* psz : {"BQ", "CW", "SX"}) EXPECT_EQ(KelvCountryIndex(psz), 0) << psz;
}

TEST(KelvNetUtilTest, KeysAscendAndEveryRowRoundTrips) {
  // Every two-letter key that finds a row finds it at an ascending index.
  int nLast = 0, nFound = 0;
  // All 676 pairs are tried in alphabetical order. The strict comparison rules out two keys
  // sharing a row; with 247 hits between row 1 and row 247, each row is found exactly once.
  for (char a = 'A'; a <= 'Z'; ++a) {
    for (char b = 'A'; b <= 'Z'; ++b) {
      const char sz[3] = {a, b, 0};
      const int n = KelvCountryIndex(sz);
      if (n == 0) continue;
      EXPECT_GT(n, nLast) << sz;
      nLast = n;
      ++nFound;
    }
  }
  EXPECT_EQ(nFound, 247);
}

TEST(KelvNetUtilTest, FormatOutsideTheTableWritesDashes) {
  // The row for not found, the first index past the end and a negative index share one fallback
  // text.
  for (int n : {0, 248, -1}) {
    char sz[8] = "xxxxxxx";
    KelvFormatCountry(n, sz, sizeof(sz));
    EXPECT_STREQ(sz, "---") << n;
  }
  char sz[3] = "zz";
  KelvFormatCountry(KelvCountryIndex("JP"), sz, 3);  // bounded: "JP" and the terminator
  EXPECT_STREQ(sz, "JP");
  // A size of 0 must leave the buffer untouched, so the text from the call before is still there.
  // The null buffer below only has to be survived.
  KelvFormatCountry(1, sz, 0);
  EXPECT_STREQ(sz, "JP");
  KelvFormatCountry(1, nullptr, 8);
}

// Records each released pointer before freeing it, so a release of null can be seen as well.
class CountingAllocator : public KELV::IAllocator {
public:
  void* Allocate(size_t n) override {
    ++nAllocs;
    return ::operator new(n);
  }
  void Release(void* p) override {
    released.push_back(p);
    ::operator delete(p);
  }
  int nAllocs = 0;
  std::vector<void*> released;
};

TEST(KelvNetUtilTest, AllocatorIsInstalledAndReleasedThrough) {
  CountingAllocator a;
  // The setter returns the allocator that is installed after the call, not the previous one.
  EXPECT_EQ(KelvSetAllocator(&a), &a);
  EXPECT_EQ(KelvGetAllocator(), &a);
  void* p = KelvAlloc(16);
  KelvFree(p);
  KelvFree(nullptr);
  EXPECT_EQ(a.nAllocs, 1);
  ASSERT_EQ(a.released.size(), 2u);
  EXPECT_EQ(a.released[0], p);
  EXPECT_EQ(a.released[1], nullptr);  // null is handed on unchanged
  // The allocator lives on this test's stack, so it must be removed before the test returns; a
  // later KelvAlloc would otherwise call a dead object.
  EXPECT_EQ(KelvSetAllocator(nullptr), nullptr);
  KelvFree(KelvAlloc(8));  // the C heap without an installed allocator
}

TEST(KelvNetUtilTest, DebugWordStartsFullAndGatesTheSink) {
  // The low 16 flags are set: 0x100 lies within them, 0x10000 is the first bit above. The test
  // relies on nobody having changed the word before.
  EXPECT_EQ(KelvDebugFlagWord(), 0xFFFFu);
  EXPECT_TRUE(KelvDebugOn(0x100));
  EXPECT_FALSE(KelvDebugOn(0x10000));
  // The sink writes nothing, with its bit set or not.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  KELV_LOG(0x100, " send error!! in  CKelvSteamNetModuleClient::RunProc()\n");
  KELV_LOG(0x10, "recv replay packet in host type:%d, playerNo:%d, time:%f\n", 10, 1, 1.5);
  KelvLog("[net]", "%s\n", "a line");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(KelvNetUtilTest, ElapsedTimeIsNeverNegative) {
  const uint64_t n = KelvTickMs64();
  EXPECT_GE(KelvElapsedSeconds(n), 0.0);
  // The stamp lies 100 s ahead. A plain unsigned difference would wrap to a huge time, so the
  // result is held at 0.
  EXPECT_EQ(KelvElapsedSeconds(n + 100000), 0.0);  // a stamp from the future reads as no time
  // The wire tick is the low word of the same clock.
  EXPECT_NEAR(GetTickSeconds(), double(uint32_t(KelvTickMs64())) * 0.001, 0.05);
}

}  // namespace
