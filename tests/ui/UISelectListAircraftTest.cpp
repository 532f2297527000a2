// The aircraft-selection lists over a small aircraft table and mission table: variants grouped
// by base number, the mission's loadout and its caps, saved schemes, the fall-backs of the
// remembered selection, and the weapon list.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/info/InfoTables.h"
#include "core/RelOffset.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/SavePropertyAircraft.h"
#include "save/SavePropertySelectAircraft.h"
#include "ui/UISelectList.h"

namespace {

using ORV::COrv7AircraftInformation;
using ORV::COrv7MissionInformation;

// Packs base and variant into one id in the signed type that the tables and save records use.
int32_t Id(int32_t nBase, int32_t nVariant) {
  return static_cast<int32_t>(COrv7AircraftInformation::MakeAircraftId(static_cast<uint32_t>(nBase), static_cast<uint32_t>(nVariant)));
}

// Builds both tables as raw bytes and installs them in the shared instances, so the lists read
// them as they would read loaded data. What the tests change in shared state is put back or reset
// in TearDown.
class UISelectListAircraftTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Aircraft: base 5 in two variants (jets), base 7 (a helicopter) listed first.
    struct A {
      // Base 7 has the lowest sort key, 1, so it must become row 0 although it stands third here.
      int32_t nId, nCategory, nSortKey, nName;
    } kAircraft[] = {{Id(5, 1), 0, 2, 1205}, {Id(5, 2), 0, 2, 1206}, {Id(7, 1), 3, 1, 1307}, {Id(8, 1), 0, 3, 1}};
    // A 16-byte header with the record count at byte 8, then the records. The zero fill gives the
    // fields not set below a known value.
    m_aircraft.assign(16 + sizeof(ORV::SAircraftInfoRecord) * 4, 0);
    m_aircraft[8] = 4;
    for (int32_t i = 0; i < 4; ++i) {
      auto* r = reinterpret_cast<ORV::SAircraftInfoRecord*>(m_aircraft.data() + 16 + i * sizeof(ORV::SAircraftInfoRecord));
      r->nAircraftId = kAircraft[i].nId;
      r->anParam[0] = kAircraft[i].nCategory;
      r->nSortKey = kAircraft[i].nSortKey;
      r->nNameTextNumber = kAircraft[i].nName;
      r->nUnlockType = i == 3 ? 2 : 3;  // base 8 needs to be owned
      // Each aircraft gets its own range, 10 to 14, 20 to 24 and so on, so a rating tells which
      // variant it was taken from.
      for (int32_t k = 0; k < 5; ++k) r->anSecondParam[k] = 10 * (i + 1) + k;
      for (int32_t& w : r->anWeaponId) w = -1;
    }
    m_pInfo = new COrv7AircraftInformation(m_aircraft.data(), m_aircraft.size());
    // The instance in place before the test is kept, so that TearDown can put it back.
    m_pSavedInfo = COrv7AircraftInformation::GetInstance();
    COrv7AircraftInformation::SetInstance(m_pInfo);

    // Mission 4: entries for bases 5, 7 and 8; the default aircraft is base 7.
    const size_t nRecords = COrv7MissionInformation::kHeaderSize + COrv7MissionInformation::kRecordSize;
    m_missions.assign(nRecords + 3 * COrv7MissionInformation::kAircraftEntrySize, 0);
    auto put = [&](size_t at, int32_t v) { ORV::RelWriteU32(&m_missions[at], static_cast<uint32_t>(v)); };
    put(8, 1);
    const size_t r = COrv7MissionInformation::kHeaderSize;
    // The record holds mission number 4 at 0x20, the default base 7 at 0x4C, the number of
    // aircraft entries at 0x50 and, at 0x54, where they start, counted from the beginning of the
    // table.
    put(r + 0x20, 4);
    put(r + 0x28, 1);
    put(r + 0x4C, 7);
    put(r + 0x50, 3);
    put(r + 0x54, static_cast<int32_t>(nRecords));
    const int32_t kEntries[3][13] = {
        // base, available, default weapon, 4 pairs, guns, missiles, flares
        {5, 1, 8, -1, 0, 8, 2000, 9, 3, 17, 1, 1},
        {7, 1, 9, 9, 4, -1, 0, -1, 0, -1, 0, 1},
        {8, 1, 9, -1, 0, -1, 0, -1, 0, -1, 0, 0},
    };
    // 5000 and 150 for base 5, like the 2000 of its weapon 8, lie above the caps, so the loadout
    // must show 999, 99 and 999.
    const int32_t kCounts[3][3] = {{1, 5000, 150}, {1, 40, 20}, {1, 1, 1}};
    for (int32_t e = 0; e < 3; ++e) {
      const size_t at = nRecords + e * COrv7MissionInformation::kAircraftEntrySize;
      for (int32_t k = 0; k < 11; ++k) put(at + 4 * k, kEntries[e][k]);
      // The three counts follow the entry's eleven leading words: 11 x 4 = 44.
      put(at + 44, kCounts[e][0]);
      put(at + 48, kCounts[e][1]);
      put(at + 52, kCounts[e][2]);
    }
    ASSERT_EQ(COrv7MissionInformation::GetInstance().SetTable(m_missions.data(), m_missions.size()), 0);
    COrv7Property& property = COrv7Property::GetInstance();
    // The property object is shared by the whole program, so the mode, mission and level are noted
    // before they are changed.
    m_nSavedMode = property.m_nSequenceMode;
    property.m_nSequenceMode = 0;
    m_nSavedMission = property.GetPlayRecord().m_nMissionId;
    m_nSavedLevel = property.GetPlayRecord().m_nLevel;
    property.GetPlayRecord().m_nMissionId = 4;
    property.GetPlayRecord().m_nLevel = 1;
    // Clears unlocks and saved schemes, which would otherwise add rows or variants to the lists.
    GetSaveRecord().GetAircraft().Reset();
  }
  void TearDown() override {
    COrv7Property& property = COrv7Property::GetInstance();
    property.GetPlayRecord().m_nMissionId = m_nSavedMission;
    property.GetPlayRecord().m_nLevel = m_nSavedLevel;
    property.m_nSequenceMode = m_nSavedMode;
    GetSaveRecord().GetCampaign().m_nClearCount = 0;
    COrv7MissionInformation::GetInstance().ReleaseTable();
    // The old instance goes back before the delete, so the shared pointer is not left on a freed
    // object.
    COrv7AircraftInformation::SetInstance(m_pSavedInfo);
    delete m_pInfo;
    GetSaveRecord().GetAircraft().Reset();
  }
  std::vector<uint8_t> m_aircraft, m_missions;
  COrv7AircraftInformation* m_pInfo = nullptr;
  COrv7AircraftInformation* m_pSavedInfo = nullptr;
  int32_t m_nSavedMode = 0, m_nSavedMission = 0, m_nSavedLevel = 0;
};

TEST_F(UISelectListAircraftTest, VariantsShareARowWithTheMissionsCappedLoadout) {
  COrv7UISelectListAircraft list;
  COrv7SavePropertySelectAircraft record;
  record.Reset();
  list.Setup(&record, 1, 0, 0, -1);
  ASSERT_EQ(list.m_nCount, 2);  // base 8 is not owned
  EXPECT_EQ(list.GetItem(0)->nBaseNumber, 7);  // list order
  const SAircraftListItem& jet = *list.GetItem(1);
  EXPECT_EQ(jet.nVariantCount, 2);
  // 0.10 is 10 / 100 from Id(5, 1); the second variant's 20 would give 0.20.
  EXPECT_FLOAT_EQ(jet.afRating[0], 0.10f);  // from the variant added first
  // Code and quantity of each loadout slot: the gun with -2 in place of a quantity, missiles
  // capped from 5000, weapon 8 capped from 2000, weapon 9 with its own 3, flares capped from 150,
  // then -1 as the end mark. The entry's empty first weapon pair takes no slot.
  const int32_t kWant[6][2] = {{0, -2}, {6, 999}, {8, 999}, {9, 3}, {71, 99}, {-1, -1}};
  for (int32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(jet.anLoadout[k][0], kWant[k][0]) << k;
    EXPECT_EQ(jet.anLoadout[k][1], kWant[k][1]) << k;
  }
  const SAircraftListItem& heli = *list.GetItem(0);
  // The helicopter shows codes 21 and 22 where the jet has 0 and 6, and its flare count of 20 is
  // ignored.
  EXPECT_EQ(heli.anLoadout[0][0], 21);
  EXPECT_EQ(heli.anLoadout[1][0], 22);
  EXPECT_EQ(heli.anLoadout[2][0], 9);  // no flares for a helicopter
  EXPECT_EQ(heli.anLoadout[3][0], -1);
  // Nothing remembered: the mission's default aircraft, and the record takes it.
  EXPECT_EQ(list.m_nCursor, 0);
  // Setup also writes to the record: the default base 7 becomes its variant 1, with weapon 9 from
  // that entry.
  EXPECT_EQ(record.m_nAircraftId, Id(7, 1));
  EXPECT_EQ(record.m_nArmsId, 9);
  EXPECT_EQ(record.m_uTrailing, 1u);

  // Owned now: base 8 joins.
  GetSaveRecord().GetAircraft().SetAircraftUnlock(Id(8, 1), 1);
  // The unlock shows after another Setup, which builds the rows again.
  list.Setup(&record, 1, 0, 0, -1);
  EXPECT_EQ(list.m_nCount, 3);
}

TEST_F(UISelectListAircraftTest, SavedSchemesAndTheFallBacksOfTheRememberedChoice) {
  GetSaveRecord().GetCampaign().m_nClearCount = 1;  // saved schemes are listed
  COrv7SavePropertyAircraft::Setup scheme = {};
  scheme.nAircraftId = Id(5, 1);
  // A scheme id holds the base number in the upper half and a running number in the lower, here
  // 0x50001.
  scheme.nCustomizeId = (5 << 16) | 1;
  // Five bytes, so the terminating zero is copied with the name.
  std::memcpy(scheme.abRest, "Blue", 5);
  GetSaveRecord().GetAircraft().StoreSetup(scheme);
  COrv7UISelectListAircraft list;
  COrv7SavePropertySelectAircraft record;
  record.Reset();
  record.m_nAircraftId = Id(5, 1);
  const int32_t nScheme = scheme.nCustomizeId;
  // The remembered scheme id sits at byte 4 of a plain byte array, so it is copied in instead of
  // being written through an int pointer.
  std::memcpy(record.m_abCustomize + 4, &nScheme, 4);
  list.Setup(&record, 1, 0, 0, -1);
  ASSERT_EQ(list.m_nCursor, 1);
  const SAircraftListItem& jet = *list.GetItem(1);
  // Two stock variants and then the saved scheme, which makes the scheme index 2.
  ASSERT_EQ(jet.nVariantCount, 3);
  EXPECT_EQ(jet.nVariantCursor, 2);
  // Number 1 is taken by the stored scheme, so the next free id ends in 2.
  EXPECT_EQ(jet.nFreeSchemeId, (5 << 16) | 2);
  char sz[32];
  // The result tells the two kinds of name apart: 0 for a saved scheme's own name, 1 for a stock
  // variant, whose text 206 goes with the 1206 in the table.
  EXPECT_EQ(list.GetSchemeName(1, sz, sizeof(sz)), 0);
  EXPECT_STREQ(sz, "Blue");
  list.MoveCursor(2);  // to the stock variant 2
  EXPECT_EQ(list.m_nMovedLeft, 1);
  EXPECT_EQ(list.m_nSelectionChanged, 1);
  EXPECT_EQ(list.GetSchemeName(1, sz, sizeof(sz)), 1);
  EXPECT_STREQ(sz, "206");

  // The remembered scheme was deleted: the stock variant of the same aircraft.
  GetSaveRecord().GetAircraft().RemoveSetup(Id(5, 1), nScheme);
  // The record still names the removed scheme, so Setup has to settle for index 0, which is Id(5,
  // 1).
  list.Setup(&record, 1, 0, 0, -1);
  EXPECT_EQ(list.m_nCursor, 1);
  EXPECT_EQ(list.GetItem(1)->nVariantCursor, 0);
  // An aircraft no longer offered: the mission's default.
  record.m_nAircraftId = Id(9, 1);
  list.Setup(&record, 1, 0, 0, -1);
  EXPECT_EQ(list.m_nCursor, 0);
  EXPECT_EQ(record.m_nAircraftId, Id(7, 1));
  // Without a mission default (mode 0): row 0.
  record.m_nAircraftId = Id(9, 1);
  list.Setup(&record, 0, 0, 0, -1);
  EXPECT_EQ(list.m_nCursor, 0);
}

TEST_F(UISelectListAircraftTest, TheWeaponListSelectsTheRemembered) {
  COrv7SavePropertySelectAircraft record;
  record.Reset();
  record.m_nAircraftId = Id(5, 1);
  record.m_nArmsId = 8;
  COrv7UISelectListWeapon weapons;
  weapons.Setup(&record, 1, 0);
  // Base 5 has four weapon pairs, the first with code -1; the rows are therefore 8, 9 and 17.
  ASSERT_EQ(weapons.m_nCount, 3);  // the first slot is empty
  EXPECT_EQ(weapons.m_nCursor, 0);
  EXPECT_EQ(weapons.GetItem(0)->nCode, 8);
  EXPECT_EQ(weapons.GetItem(0)->nQuantity, 999);
  EXPECT_FLOAT_EQ(weapons.GetItem(0)->afRating[2], 0.75f);
  record.m_nArmsId = 9;
  weapons.Setup(&record, 1, 0);
  EXPECT_EQ(weapons.m_nCursor, 1);
  weapons.MoveCursor(1);
  // The cursor went from weapon 9 to the row below, and StoreSelection puts that row's code in the
  // record.
  weapons.StoreSelection(&record);
  EXPECT_EQ(record.m_nArmsId, 17);
  EXPECT_FALSE(COrv7UISelectListWeapon::IsOffered(2, 1, 9));
  EXPECT_TRUE(COrv7UISelectListWeapon::IsOffered(2, 1, 8));
  COrv7UISelectListCategory categories;  // no online room
  categories.Refresh(1);
  EXPECT_EQ(categories.m_nCount, 0);
}

}  // namespace
