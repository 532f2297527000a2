/*
 * Checks the online record's starting decks, skills and rules, the limits on its indexes and
 * names, and how loading treats lists that already hold entries. Skills and decks are linked:
 * replacing a skill's state also touches the deck slots that hold it. Tests that need stored bytes
 * get them from a shared helper and read them into a second record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "save/SavePropertyOnline.h"

namespace {
// Writes into a buffer with 8 spare bytes, then trims it to the length reported by Write, so
// callers get exactly the stored record.
std::vector<uint8_t> Written(COrv7SavePropertyOnline& r) {
  std::vector<uint8_t> v(COrv7SavePropertyOnline::kStoredSize + 8, 0xEE);
  uint32_t uOffset = 0;
  r.Write(v.data(), &uOffset);
  EXPECT_EQ(uOffset, 2408u);
  v.resize(uOffset);
  return v;
}
}  // namespace

TEST(SavePropertyOnlineTest, FreshRecordDecksSkillsAndRules) {
  auto r = std::make_unique<COrv7SavePropertyOnline>();
  const std::vector<uint8_t> v = Written(*r);
  auto back = std::make_unique<COrv7SavePropertyOnline>();
  uint32_t uOffset = 0;
  ASSERT_TRUE(back->Read(v.data(), &uOffset, 0));
  EXPECT_EQ(uOffset, 2408u);
  const COrv7SavePropertyOnline::Deck* d = back->GetDeckAt(0);
  // Stops the test here on null, because the next checks dereference the deck.
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->nNumber, 0);
  const int32_t expected[6] = {0, -1, -1, -1, -1, -1};
  EXPECT_EQ(std::memcmp(d->anSkill, expected, sizeof(expected)), 0);
  // The default name is the deck index plus one, padded to four digits, so deck 5 is "0006".
  EXPECT_STREQ(d->szName, "0001");
  EXPECT_STREQ(back->GetDeckName(5), "0006");
  EXPECT_TRUE(back->IsSkillStateTwo(0));
  EXPECT_TRUE(back->IsCallSignUnlocked(3));
  EXPECT_FALSE(back->IsCallSignUnlocked(4));
  // Both rule sets are asked for the same key: the main one holds 1000, the alternate one answers
  // -1.
  EXPECT_EQ(r->GetRules().GetValue(221), 1000);
  EXPECT_EQ(r->GetAltRules().GetValue(221), -1);
  EXPECT_EQ(r->GetRuleDefaults().GetCount(), 55u);
  EXPECT_EQ(r->GetAltRuleDefaults().GetCount(), 25u);
  EXPECT_EQ(r->GetRules().GetValue(303), 3);
  // Slots run from 0 to 5, so slot 6 is out of range, as is deck 9; both read as -1, the same as
  // an empty slot.
  EXPECT_EQ(r->GetDeckSkill(2, 6), -1);
  EXPECT_EQ(r->GetDeckSkill(9, 0), -1);
}

TEST(SavePropertyOnlineTest, ReplaceSkillStateEmptiesDeckSlots) {
  auto r = std::make_unique<COrv7SavePropertyOnline>();
  r->SetSkillState(7, 2);
  r->SetSkillNewMark(7, 1);
  r->SetDeckSkill(1, 3, 7);
  r->SetDeckSkill(4, 0, 7);
  // For a held skill this sets the new state, clears the new mark and empties the slots holding
  // it, here in two different decks.
  r->ReplaceSkillState(7, 1);
  EXPECT_EQ(r->GetDeckSkill(1, 3), -1);
  EXPECT_EQ(r->GetDeckSkill(4, 0), -1);
  EXPECT_TRUE(r->IsSkillStateOne(7));
  EXPECT_EQ(r->GetSkillNewMark(7), 0);
  r->SetDeckSkill(2, 1, 8);
  r->ReplaceSkillState(8, 1);  // not held: nothing changes
  EXPECT_EQ(r->GetDeckSkill(2, 1), 8);
  EXPECT_EQ(r->FindSkill(8), nullptr);
}

TEST(SavePropertyOnlineTest, NamesSelectionAndCallSigns) {
  auto r = std::make_unique<COrv7SavePropertyOnline>();
  r->SetDeckName(0, std::string(40, 'x').c_str());
  // 40 characters are cut to the 32 a name can hold.
  EXPECT_EQ(std::string(r->GetDeckName(0)), std::string(32, 'x'));
  EXPECT_EQ(r->GetDeckName(6), nullptr);
  // There are six decks, 0 to 5, so 6 is ignored and the earlier selection stays.
  r->SetSelectedSkillDeck(6);
  EXPECT_EQ(r->GetSelectedSkillDeck(), 0);
  r->SetSelectedSkillDeck(5);
  EXPECT_EQ(r->GetSelectedSkillDeck(), 5);
  r->SetCallSign(9, 1);
  r->SetCallSignNewMark(9, 1);
  // Changing the state of a call sign already held keeps its new mark.
  r->SetCallSign(9, 2);
  EXPECT_EQ(r->GetCallSignNewMark(9), 1);
  r->SetLastChoice(5, 3);
  EXPECT_EQ(r->GetLastChoice(5), 0);
}

TEST(SavePropertyOnlineTest, ALoadReplacesTheLists) {
  auto source = std::make_unique<COrv7SavePropertyOnline>();
  source->SetSkillState(1, 1);
  source->SetSkillState(2, 1);  // three skills with skill 0
  const std::vector<uint8_t> v = Written(*source);
  auto r = std::make_unique<COrv7SavePropertyOnline>();
  for (int32_t i = 10; i < 20; ++i) r->SetSkillState(i, 2);
  uint32_t uOffset = 0;
  ASSERT_TRUE(r->Read(v.data(), &uOffset, 0));
  // The source had skills 0, 1 and 2. The ten added here are gone, so a load replaces the list and
  // does not merge into it.
  EXPECT_EQ(r->GetSkillCount(), 3u);
  EXPECT_EQ(r->FindSkill(10), nullptr);
}
