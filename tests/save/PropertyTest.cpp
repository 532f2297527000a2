/*
 * Covers the game's property object: which play record the sequence mode selects, what Reset
 * clears and keeps, the language and content lists, and the choice of a bot's aircraft. Fixture
 * tests work on a new object each, but campaign values sit in the global save record, and the
 * default, language and bot routines are static. TearDown therefore removes the routines and
 * resets the record. The bot tests feed made-up room facts either through the installed routine or
 * straight into the static chooser.
 */
#include <gtest/gtest.h>

#include <memory>

#include "save/Property.h"
#include "save/SaveProperty.h"

namespace {
// Knows mission 7 alone. For another mission it returns false and leaves both outputs untouched.
bool Defaults(int32_t nMission, int32_t* pnNumber, int32_t* pnArms) {
  if (nMission != 7) return false;
  *pnNumber = 9;
  *pnArms = 2;
  return true;
}
// Offers the languages at 0 and 2, which Reset turns into US and FR.
bool TextAvailable(int32_t nIndex) { return nIndex == 0 || nIndex == 2; }

// The number goes in the upper 16 bits and a 1 in the lower, so Aircraft(9) is 9 * 65536 + 1 =
// 589825.
constexpr int32_t Aircraft(int32_t nNumber) { return (nNumber << 16) | 1; }

struct PropertyTest : ::testing::Test {
  void SetUp() override { p = std::make_unique<COrv7Property>(); }
  void TearDown() override {
    COrv7SavePropertyCampaign::SetMissionDefaultsRoutine(nullptr);
    COrv7Property::SetTextLanguageAvailability(nullptr);
    COrv7Property::SetBotAircraftFactsRoutine(nullptr);
    p.reset();
    GetSaveRecord().Reset();
  }
  std::unique_ptr<COrv7Property> p;
};
}  // namespace

TEST_F(PropertyTest, PlayKindChoosesThePlayRecord) {
  GetSaveRecord().GetCampaign().m_mission.m_nLevel = 11;
  p->GetStandaloneMission(0).m_nLevel = 12;
  p->GetStandaloneMission(1).m_nLevel = 13;
  struct {
    int32_t nKind, nLevel;
  } cases[] = {{1, 11}, {2, 13}, {3, 12}, {0, 12}, {-1, 12}};
  // Mode 1 reads the campaign mission and mode 2 the second standalone mission. Other values, 0
  // and -1 among them, fall to the first standalone mission.
  for (const auto& c : cases) {
    p->m_nSequenceMode = c.nKind;
    EXPECT_EQ(p->GetMissionLevel(), c.nLevel) << c.nKind;
  }
  p->m_nSequenceMode = 2;
  p->GetPlaySelection(0).m_nAircraftId = 100;
  p->GetPlaySelection(1).m_nAircraftId = 200;
  // In mode 2 the first play selection is the primary of standalone mission 1 itself, so the write
  // is seen there.
  EXPECT_EQ(p->GetStandaloneMission(1).m_primary.m_nAircraftId, 100);
  EXPECT_EQ(p->GetPlayRecordAircraftId(), 100);
  EXPECT_EQ(p->GetPlayRecordSecondAircraftId(), 200);
}

TEST_F(PropertyTest, CampaignMissionWithoutAnEntryGivesTheMissionDefault) {
  COrv7SavePropertyCampaign::SetMissionDefaultsRoutine(Defaults);
  p->m_nSequenceMode = 3;
  p->GetPlaySelection(0).m_nAircraftId = 100;
  p->GetStandaloneMission(0).m_nCampaignMissionRef = 7;
  EXPECT_EQ(p->GetCampaignMissionRef(), 7);
  // The selected aircraft 100 is passed over: the mission named by the reference has no entry, so
  // its default, number 9, is used.
  EXPECT_EQ(p->GetPlayRecordAircraftId(), Aircraft(9));
  EXPECT_EQ(p->GetCampaignMissionAircraftId(7), Aircraft(9));
}

TEST_F(PropertyTest, ResetKeepsLanguagesConsoleAndContent) {
  p->m_seq.m_nFreeMissionLevel = 3;
  p->m_seq.m_nLobbyMode = 2;
  p->m_anRuntimeFlag[0] = 1;
  // Set to 0 because a new object starts with 1; a Reset that touched the flag would show.
  p->m_console.m_bSaveEnabled = 0;
  p->m_language.m_uTextCode = COrv7PropertyLanguage::CodeOf("FR");
  p->m_language.AddVoiceLanguage("US");
  p->m_dlc.AddContent(1, Aircraft(40));
  COrv7Property::SetTextLanguageAvailability(TextAvailable);
  p->Reset();
  EXPECT_EQ(p->m_seq.m_nLobbyMode, 0);
  EXPECT_EQ(p->m_seq.m_nFreeMissionLevel, 1);
  EXPECT_EQ(p->GetStandaloneMission(1).m_nLevel, 1);
  EXPECT_EQ(p->m_anRuntimeFlag[0], 0);
  EXPECT_EQ(p->m_console.m_bSaveEnabled, 0);
  EXPECT_EQ(p->m_language.m_uTextCode, COrv7PropertyLanguage::CodeOf("FR"));
  EXPECT_TRUE(p->m_language.HasVoiceLanguage("US"));
  EXPECT_TRUE(p->m_dlc.HasContent(1, Aircraft(40)));
  ASSERT_EQ(p->m_language.CountTextLanguages(), 2);
  // A language code is its two letters in one number, first letter in the upper byte: "US" is
  // 0x5553.
  EXPECT_EQ(p->m_language.GetTextLanguageAt(0), ('U' << 8) | 'S');
  EXPECT_EQ(p->m_language.GetTextLanguageAt(1), ('F' << 8) | 'R');
  p->Reset();  // only missing codes are added
  EXPECT_EQ(p->m_language.CountTextLanguages(), 2);
}

TEST_F(PropertyTest, FreshParts) {
  EXPECT_EQ(p->m_console.m_bSaveEnabled, 1);
  EXPECT_EQ(p->m_console.m_bContentRefreshNeeded, 1);
  EXPECT_EQ(p->m_console.m_bSecondFlag, 0);
  EXPECT_EQ(p->m_language.m_uVoiceCode, 19024);
  EXPECT_EQ(p->m_language.m_uTextCode, 19024);
  EXPECT_EQ(p->GetStandaloneMission(1).m_nLevel, 1);
  EXPECT_EQ(p->m_nSequenceMode, 0);
}

TEST(PropertyLanguageTest, ListsHoldEachCodeOnce) {
  COrv7PropertyLanguage l;
  l.AddTextLanguage("FR");
  l.AddTextLanguage("FRA");
  l.AddTextLanguage(nullptr);
  l.AddTextLanguage("F");
  // The text of three letters, null and the single letter add no entry of their own.
  EXPECT_EQ(l.CountTextLanguages(), 1);
  EXPECT_EQ(l.GetTextLanguageAt(0), ('F' << 8) | 'R');
  // An index past the end or below zero gives 0, which is never the code of a listed language.
  EXPECT_EQ(l.GetTextLanguageAt(1), 0);
  EXPECT_EQ(l.GetTextLanguageAt(-1), 0);
  EXPECT_TRUE(l.HasTextLanguage("FR"));
  EXPECT_FALSE(l.HasTextLanguage(nullptr));
  EXPECT_FALSE(l.HasVoiceLanguage("FR"));
  l.RemoveTextLanguage("FR");
  EXPECT_FALSE(l.HasTextLanguage("FR"));
  char sz[3] = {'A', 'A', 0};
  // The second letter counts up from A, so the codes run from AA to AT. The list has 16 places,
  // and AP is the last to fit.
  for (int i = 0; i < 20; ++i, ++sz[1]) l.AddVoiceLanguage(sz);
  EXPECT_EQ(l.CountVoiceLanguages(), 16);
  EXPECT_FALSE(l.HasVoiceLanguage("AQ"));  // the 17th did not fit
  l.Reset();
  EXPECT_EQ(l.CountVoiceLanguages(), 0);
}

TEST(PropertyDlcTest, FindsAppendsAndCounts) {
  auto d = std::make_unique<COrv7PropertyDlc>();
  d->AddContent(1, 10);
  d->AddContent(1, 10);
  // An entry is the pair of kind and id, so id 10 can stand under both kinds while the repeat
  // under kind 1 is ignored.
  d->AddContent(2, 10);
  EXPECT_TRUE(d->HasContent(1, 10));
  EXPECT_FALSE(d->HasContent(1, 11));
  EXPECT_EQ(d->CountContent(1), 1);
  EXPECT_EQ(d->CountContent(2), 1);
  for (int32_t i = 0; i < 600; ++i) d->AddContent(3, i);
  // Two entries are already held, so 510 more bring the total to 512. Ids 0 to 509 are taken and
  // the remaining 90 are dropped without an error.
  EXPECT_EQ(d->CountContent(3), 510);
  EXPECT_FALSE(d->HasContent(3, 510));
  d->Release();
  EXPECT_FALSE(d->HasContent(1, 10));
}

namespace {
SOrv7BotAircraftFacts g_facts;
int32_t g_nAskedSlot = -1;
bool Facts(int32_t nSlot, const void*, SOrv7BotAircraftFacts* pFacts) {
  // Keeps the slot it was asked for, so a test can see that SelectBotAircraft passes its argument
  // on.
  g_nAskedSlot = nSlot;
  *pFacts = g_facts;
  return true;
}
SOrv7BotAircraftFacts Room(int32_t nPlayType, float f0, float f1, float f2, float f3) {
  SOrv7BotAircraftFacts f;
  f.nPlayType = nPlayType;
  f.afCount[0] = f0;
  f.afCount[1] = f1;
  f.afCount[2] = f2;
  f.afCount[3] = f3;
  return f;
}
}  // namespace

TEST_F(PropertyTest, BotAircraftByPlayType) {
  EXPECT_EQ(p->SelectBotAircraft(4, nullptr), Aircraft(1));  // no facts: play type 0
  g_facts = Room(3, 4, 0, 0, 0);
  COrv7Property::SetBotAircraftFactsRoutine(Facts);
  EXPECT_EQ(p->SelectBotAircraft(4, nullptr), Aircraft(27));
  EXPECT_EQ(g_nAskedSlot, 4);
  g_facts = Room(2, 4, 0, 0, 0);
  // Play types 2 and 3 give a fixed aircraft here, 1 and 27, from the same room counts.
  EXPECT_EQ(p->SelectBotAircraft(4, nullptr), Aircraft(1));
}

TEST(PropertyBotAircraftTest, CategoryWithMostFreeSlots) {
  // Fighter slots all taken by teammates; the other counts equal: multirole.
  SOrv7BotAircraftFacts f = Room(1, 2, 3, 3, 3);
  f.anTeammateCategory[0] = 0;
  f.anTeammateCategory[1] = 0;
  f.anTeammateCategory[2] = 0;
  f.nTeammates = 3;
  // Three teammates take category 0 from 2 to below 1, so it counts as 0. The others tie at 3, and
  // the lowest of them, category 1, wins.
  EXPECT_EQ(COrv7Property::ChooseBotAircraft(f), Aircraft(18));
  f.anClassLimit[1] = 2;
  // The limit does not move the choice to another category; it picks a different aircraft within
  // category 1.
  EXPECT_EQ(COrv7Property::ChooseBotAircraft(f), Aircraft(20));
  // A count that drops below 1 becomes 0.
  SOrv7BotAircraftFacts g = Room(1, 1.5f, 0, 0, 0);
  g.anTeammateCategory[0] = 0;
  g.nTeammates = 1;
  // 1.5 less one teammate is 0.5, which becomes 0. All four categories are then equal and category
  // 0 is taken.
  EXPECT_EQ(COrv7Property::ChooseBotAircraft(g), Aircraft(6));  // ties go to the lower category
  g.anClassLimit[0] = 3;
  // A limit of 3 forbids category 0, so the tie goes to the next one.
  EXPECT_EQ(COrv7Property::ChooseBotAircraft(g), Aircraft(18));
  struct {
    int32_t nLimit, nCategory, nAircraft;
  } cases[] = {{2, 0, 3}, {0, 0, 6}, {2, 2, 21}, {1, 2, 24}, {2, 3, 27}, {0, 3, 27}};
  for (const auto& c : cases) {
    SOrv7BotAircraftFacts h = Room(1, 0, 0, 0, 0);
    // Just one category has free slots, so the case fixes the category and the limit alone decides
    // the aircraft. Category 3 gives 27 with either limit.
    h.afCount[c.nCategory] = 5;
    h.anClassLimit[c.nCategory] = c.nLimit;
    EXPECT_EQ(COrv7Property::ChooseBotAircraft(h), Aircraft(c.nAircraft)) << c.nCategory;
  }
  // Every category forbidden: category 0.
  SOrv7BotAircraftFacts all = Room(1, 5, 5, 5, 5);
  for (int32_t& n : all.anClassLimit) n = 3;
  // The fallback gives aircraft 6, the same one that category 0 gives with a limit of 0.
  EXPECT_EQ(COrv7Property::ChooseBotAircraft(all), Aircraft(6));
}
