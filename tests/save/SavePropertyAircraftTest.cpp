/*
 * Checks the aircraft record's written size, its capped unlock list, and its setups, which are
 * keyed by aircraft id and customize id together. Each test builds its own record, so nothing
 * carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "save/SavePropertyAircraft.h"

namespace {
COrv7SavePropertyAircraft::Setup MakeSetup(int32_t nAircraftId, int32_t nCustomizeId) {
  COrv7SavePropertyAircraft::Setup s = {};
  s.nAircraftId = nAircraftId;
  s.nCustomizeId = nCustomizeId;
  return s;
}
}  // namespace

TEST(SavePropertyAircraftTest, FreshRecordWritesZeros) {
  auto a = std::make_unique<COrv7SavePropertyAircraft>();
  // The 0xEE fill makes a byte that Write skips show up as non-zero.
  std::vector<uint8_t> v(73736, 0xEE);
  uint32_t uOffset = 0;
  a->Write(v.data(), &uOffset);
  EXPECT_EQ(uOffset, 73736u);
  for (uint8_t b : v) ASSERT_EQ(b, 0);
}

TEST(SavePropertyAircraftTest, UnlockAndNewMark) {
  auto a = std::make_unique<COrv7SavePropertyAircraft>();
  a->SetAircraftUnlock(65537, 1);
  EXPECT_TRUE(a->IsAircraftUnlocked(65537));
  EXPECT_EQ(a->GetAircraftNewMark(65537), 0);
  a->SetAircraftNewMark(65537, 1);
  EXPECT_EQ(a->GetAircraftNewMark(65537), 1);
  a->SetAircraftNewMark(131073, 1);  // absent: nothing
  EXPECT_EQ(a->GetAircraftCount(), 1u);
  // With 65537 already held, 1100 new ids would make 1101 entries; the list stops at 1024 and
  // ignores the rest.
  for (int32_t i = 0; i < 1100; ++i) a->SetAircraftUnlock(0x1000000 + i, 1);
  EXPECT_EQ(a->GetAircraftCount(), 1024u);
}

TEST(SavePropertyAircraftTest, SetupsByPairAndBase) {
  auto a = std::make_unique<COrv7SavePropertyAircraft>();
  a->StoreSetup(MakeSetup(65537, 65537));
  // Storing the same pair again replaces the setup, so the count stays 1.
  a->StoreSetup(MakeSetup(65537, 65537));
  EXPECT_EQ(a->CountSetups(65537), 1);
  EXPECT_EQ(a->CountSetupsOfBase(1), 1);
  EXPECT_NE(a->GetSetup(65537, 0), nullptr);
  EXPECT_EQ(a->GetSetup(65537, 1), nullptr);
  // 65538 is (1 << 16) | 2, so it shares base 1 with 65537. Numbers 1 and 3 are now taken and the
  // lowest free one is 2.
  a->StoreSetup(MakeSetup(65538, (1 << 16) | 3));
  EXPECT_EQ(a->NewCustomizeId(1), (1 << 16) | 2);
  a->RemoveSetup(65537, 65537);
  EXPECT_EQ(a->CountSetups(65537), 0);
  EXPECT_EQ(a->NewCustomizeId(1), (1 << 16) | 1);
  for (int32_t n = 1; n <= 16; ++n) a->StoreSetup(MakeSetup(65537, (1 << 16) | n));
  // With 1 to 16 all in use there is no number left, and 0 says so.
  EXPECT_EQ(a->NewCustomizeId(1), 0);
  EXPECT_EQ(a->FindSetupByCustomizeId((1 << 16) | 3)->nAircraftId, 65538);
}
