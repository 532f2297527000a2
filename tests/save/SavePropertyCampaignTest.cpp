/*
 * Checks the campaign record's layout, the selection it gives for a mission without an entry, the
 * display name of an aircraft block, and which fields survive a write and read. Mission defaults
 * and name texts come from routines installed statically, outside any one record. The tests that
 * install one therefore clear it again, or later tests would still reach it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "save/SavePropertyCampaign.h"

namespace {
// Knows mission 5 alone; for others it returns false and leaves both outputs untouched.
bool Defaults(int32_t nMission, int32_t* pnNumber, int32_t* pnArms) {
  if (nMission != 5) return false;
  *pnNumber = 3;
  *pnArms = 44;
  return true;
}
int32_t NameText(int32_t) { return 1042; }
}  // namespace

TEST(SavePropertyCampaignTest, FreshSizesAndDefaults) {
  auto c = std::make_unique<COrv7SavePropertyCampaign>();
  EXPECT_EQ(c->m_mission.m_nLevel, 1);
  EXPECT_EQ(c->m_nFullRunLevel, 4);
  std::vector<uint8_t> v(16288);
  uint32_t uOffset = 0;
  c->m_mission.Write(v.data(), &uOffset);
  EXPECT_EQ(uOffset, 152u);
  uOffset = 0;
  c->Write(v.data(), &uOffset);
  EXPECT_EQ(uOffset, 16288u);
  // The checkpoint block fills the last 13816 bytes, so its tag starts at offset 16288 - 13816 =
  // 2472.
  EXPECT_EQ(std::memcmp(v.data() + 16288 - 13816, "Susp", 4), 0);
}

TEST(SavePropertyCampaignTest, MissionDefaultsWithoutAnEntry) {
  COrv7SavePropertyCampaign::SetMissionDefaultsRoutine(Defaults);
  auto c = std::make_unique<COrv7SavePropertyCampaign>();
  // Default number 3 becomes the id (3 << 16) | 1 = 196609.
  EXPECT_EQ(c->GetMissionAircraftId(5), 196609);
  EXPECT_EQ(c->GetMissionArmsId(5), 44);
  int32_t nId;
  // The setup comes as raw bytes with the aircraft id in the first four, hence the copy.
  std::memcpy(&nId, c->GetMissionSetup(5), 4);
  EXPECT_EQ(nId, 196609);
  COrv7SavePropertySelectAircraft s;
  s.m_nAircraftId = 7 << 16 | 1;
  c->StoreMissionSelection(5, s);
  s.m_nArmsId = 9;
  // A second selection for mission 5 overwrites its entry instead of adding one.
  c->StoreMissionSelection(5, s);
  EXPECT_EQ(c->CountMissionEntries(), 1);
  EXPECT_EQ(c->GetMissionAircraftId(5), 7 << 16 | 1);
  EXPECT_EQ(c->GetMissionArmsId(5), 9);
  COrv7SavePropertyCampaign::SetMissionDefaultsRoutine(nullptr);
  EXPECT_EQ(c->GetMissionAircraftId(6), 1);  // unknown mission: aircraft number 0
}

TEST(SavePropertyCampaignTest, DisplayName) {
  SetAircraftNameTextRoutine(NameText);
  uint8_t block[60] = {};
  char sz[32];
  // A zero customize id at byte 4 gives the name from the text routine, where 1042 shows as "042",
  // and returns true. With a non-zero id the name stored from byte 8 is used and the result is
  // false.
  EXPECT_TRUE(GetDisplayName(block, sz, sizeof(sz)));
  EXPECT_STREQ(sz, "042");
  const int32_t nCustomize = 65537;
  std::memcpy(block + 4, &nCustomize, 4);
  std::memcpy(block + 8, "MINE", 5);
  EXPECT_FALSE(GetDisplayName(block, sz, sizeof(sz)));
  EXPECT_STREQ(sz, "MINE");
  EXPECT_FALSE(GetDisplayName(block, nullptr, 4));
  SetAircraftNameTextRoutine(nullptr);
}

TEST(SavePropertyCampaignTest, CheckpointTravelsOnlyWithAFreshHeader) {
  auto source = std::make_unique<COrv7SavePropertyCampaign>();
  source->GetCheckpoint().auTail[0] = 77;
  source->m_mission.m_nCampaignMissionRef = 3;
  source->m_mission.m_primary.m_uTrailing = 4;
  std::vector<uint8_t> v(16288);
  uint32_t uOffset = 0;
  source->Write(v.data(), &uOffset);
  auto c = std::make_unique<COrv7SavePropertyCampaign>();
  uOffset = 0;
  ASSERT_TRUE(c->Read(v.data(), &uOffset, 0));
  EXPECT_EQ(uOffset, 16288u);
  EXPECT_EQ(c->GetCheckpoint().auTail[0], 77u);
  // These two fields do not come through the round trip: the values 3 and 4 set in the source read
  // back as 0.
  EXPECT_EQ(c->m_mission.m_nCampaignMissionRef, 0);
  EXPECT_EQ(c->m_mission.m_primary.m_uTrailing, 0u);
  // Changes one bit of the header just after the four-byte tag. Read still succeeds and consumes
  // the record, but the checkpoint in memory is kept, so the 5 set below remains instead of the
  // stored 77.
  v[16288 - 13816 + 4] ^= 1;  // another checkpoint version
  source->GetCheckpoint().auTail[0] = 0;
  c->GetCheckpoint().auTail[0] = 5;
  uOffset = 0;
  ASSERT_TRUE(c->Read(v.data(), &uOffset, 0));
  EXPECT_EQ(c->GetCheckpoint().auTail[0], 5u);
}
