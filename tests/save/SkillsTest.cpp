/*
 * Loads small hand-made skill tables and checks which skills of a deck apply and how their values
 * combine. The database, the level table, the statistics record and the manager's world are shared
 * between tests, so the fixture installs a fake world before each test and clears the shared state
 * after it. A test loads skills, sets decks per slot, and then asks CheckEffect, whose result is
 * read from the manager until the next check replaces it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fakes/SkillTables.h"
#include "save/StatsManager.h"
#include "save/SaveProperty.h"
#include "save/progression/SavePropertyStats.h"
#include "save/progression/SkillDataBase.h"
#include "save/progression/SkillManager.h"

namespace {

using fakes::KindRow;
using fakes::SkillRow;

// Makes a skill with a single effect: the value for its owner and the one it gives to teammates.
// Other fields keep the row's defaults, and tests override them where they matter.
SkillRow Skill(int32_t nId, int32_t nKind, float fOwn, float fTeam = 0.0f) {
  SkillRow r{nId};
  r.effects = {{nKind, fOwn, fTeam, 0}};
  return r;
}

// The world of one online or offline fighter: slot 2 online, partners 5 (human) and 6 (bot).
struct World {
  // The callbacks capture nothing, so what a test wants to switch has to be static. SetUp puts it
  // back to offline.
  static inline bool bOnline = false;
  static SOrv7SkillWorld Make() {
    SOrv7SkillWorld w;
    w.pfnIsOnline = [] { return bOnline; };
    w.pfnSkillsEnabled = [] { return true; };
    w.pfnAircraft = [](int32_t, uint32_t* pu) {
      *pu = 1;
      return true;
    };
    w.pfnLocalSlot = [] { return 2; };
    w.pfnIsBot = [](int32_t s) { return s == 6; };
    w.pfnSlotLevel = [](int32_t) { return 1; };
    // Slot 2 alone has partners. Slot 5 is human and slot 6 a bot, so one check can show that the
    // one counts and the other does not.
    w.pfnPartners = [](int32_t s, int32_t* an) {
      if (s != 2) return 0;
      an[0] = 5;
      an[1] = 6;
      return 2;
    };
    return w;
  }
};

struct SkillsTest : ::testing::Test {
  void SetUp() override {
    World::bOnline = false;
    COrv7SkillManager::SetWorld(World::Make());
    GetStatsRecord().Reset();
  }
  void TearDown() override {
    COrv7SkillManager::SetWorld(SOrv7SkillWorld{});
    COrv7StatsManager::GetInstance().GetLevelDataBase().SetTable(nullptr, 0);
    GetStatsRecord().Reset();
  }
  // Fills the deck up to its six places with -1, which marks an empty place.
  static void Deck(COrv7SkillManager& m, int32_t nSlot, std::vector<int32_t> ids) {
    ids.resize(6, -1);
    m.SetDeck(nSlot, ids.data());
  }
};

// A kind row gives the kind, its mode, and the upper and lower limit. Modes 1 and 2 start from 1:
// kind 10 gives 1 + 0.1 + 0.2 = 1.3. Mode 2 also limits the running value after each skill, which
// makes deck order matter: 1 - 0.9 is raised to 0.5, then 0.4 is added for 0.9, where a single
// limit at the end would give 0.5. Mode 0 is a plain sum, 3 + 4 = 7.
TEST_F(SkillsTest, CombineModes) {
  fakes::LoadedSkills skills({Skill(1, 10, 0.1f), Skill(2, 10, 0.2f), Skill(3, 11, 0.5f), Skill(4, 11, 0.7f),
                              Skill(5, 12, 3.0f), Skill(6, 12, 4.0f), Skill(7, 13, -0.9f), Skill(8, 13, 0.4f)},
                             {{10, 1, 2.0f, 0.5f}, {11, 3}, {12, 0}, {13, 2, 1.2f, 0.5f}});
  COrv7SkillManager m;
  Deck(m, 0, {1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(m.CheckEffect(10));
  EXPECT_FLOAT_EQ(m.GetEffectValue(), 1.3f);
  EXPECT_EQ(m.GetAppliedCount(), 2);
  ASSERT_TRUE(m.CheckEffect(11));
  EXPECT_FLOAT_EQ(m.GetEffectValue(), 0.5f);  // exclusive: the first in deck order
  ASSERT_TRUE(m.CheckEffect(12));
  EXPECT_FLOAT_EQ(m.GetEffectValue(), 7.0f);  // additive
  Deck(m, 0, {7, 8});
  ASSERT_TRUE(m.CheckEffect(13));
  EXPECT_FLOAT_EQ(m.GetEffectValue(), 0.9f);  // 1 - 0.9 is clamped up to 0.5 before the 0.4
  EXPECT_FALSE(m.CheckEffect(0));
  EXPECT_FALSE(m.CheckEffect(14));  // nobody has it
  // A check that finds nothing also clears the value, so the result of an earlier check can't be
  // taken for this one.
  EXPECT_EQ(m.GetEffectValue(), 0.0f);
  // Kinds outside the kind list are no effect, whatever the skills name.
  fakes::LoadedSkills odd({Skill(1, 500, 1.0f), Skill(2, -3, 1.0f)});
  Deck(m, 0, {1, 2});
  EXPECT_FALSE(m.CheckEffect(500));
  EXPECT_FALSE(m.CheckEffect(-3));
}

// An effect of kind 53 sets the deck's no-penalty mark, which turns negative values into 0.
// Condition 3 and the play mask are tested when an effect is asked for, not when the deck is set,
// so the same deck gives another answer after the experience changes.
TEST_F(SkillsTest, NoPenaltyConditionThreeAndPlayMasks) {
  SkillRow noPenalty = Skill(9, 53, 0.0f);
  SkillRow young = Skill(3, 20, 0.5f);
  young.nCondition = 3;
  SkillRow versusOnly = Skill(4, 20, 0.25f);
  versusOnly.uPlayMask = COrv7SkillManager::kVersus;
  fakes::LoadedSkills skills({Skill(1, 20, -0.2f), noPenalty, young, versusOnly}, {{20, 1, 2.0f, 0.1f}});
  COrv7SkillManager m;
  Deck(m, 0, {1});
  ASSERT_TRUE(m.CheckEffect(20));
  EXPECT_FLOAT_EQ(m.GetEffectValue(), 0.8f);
  Deck(m, 0, {1, 9});
  EXPECT_EQ(m.GetRecord(0)->bNoPenalty, 1);
  ASSERT_TRUE(m.CheckEffect(20));
  EXPECT_FLOAT_EQ(m.GetEffectValue(), 1.0f);  // -0.2 counts as 0

  // Level 4 and above: a condition-3 skill stays in the deck but never applies.
  std::vector<int32_t> levels = {0, 0, 10};
  // Level k starts at 100 * (k - 1) experience, after a three-word head that ends with the row
  // count. So 250 is level 3, and 300 is exactly the start of level 4.
  for (int32_t k = 1; k <= 10; ++k) levels.insert(levels.end(), {k, 0, 100 * (k - 1)});
  COrv7StatsManager::GetInstance().GetLevelDataBase().SetTable(levels.data(), levels.size() * 4);
  Deck(m, 0, {3, 4});
  GetStatsRecord().SetExperience(250);  // level 3
  ASSERT_TRUE(m.CheckEffect(20));
  EXPECT_FLOAT_EQ(m.GetEffectValue(), 1.5f);  // skill 4 is versus only
  GetStatsRecord().SetExperience(300);  // level 4
  EXPECT_FALSE(m.CheckEffect(20));
  // FindInDeck returns the skill id itself, or -1 when it isn't in the deck or the slot is out of
  // range, as slot 16 is.
  EXPECT_EQ(m.FindInDeck(0, 3), 3);
  EXPECT_EQ(m.FindInDeck(0, 5), -1);
  EXPECT_EQ(m.FindInDeck(16, 3), -1);
}

// A partner gives its first skill if that is marked shared, and with the teammate value: 1 + 0.1 =
// 1.1 from slot 5. Had the bot in slot 6 counted too, it would be 1.2.
TEST_F(SkillsTest, PartnersShareTheirFirstSkillButBotsDoNot) {
  World::bOnline = true;
  SkillRow shared = Skill(1, 21, 0.3f, 0.1f);
  shared.nShared = 1;
  SkillRow fallback = Skill(83, 21, 0.0f, 0.0f);
  fallback.nShared = 1;
  fakes::LoadedSkills skills({shared, fallback}, {{21, 1, 3.0f, 0.0f}});
  COrv7SkillManager m;
  m.SetPlayMode(true, false, 3);
  EXPECT_EQ(m.GetPlayMask(), COrv7SkillManager::kVersus);
  Deck(m, 2, {});
  Deck(m, 5, {1});
  Deck(m, 6, {1});
  ASSERT_TRUE(m.CheckEffect(21));
  EXPECT_FLOAT_EQ(m.GetEffectValue(), 1.1f);  // the teammate value of slot 5 alone
  // Skill 83 gives teammates 0.08 although its row holds 0.0, so this value comes from the manager
  // and not from the table. Asked for slot 5 itself, the row's own value applies and the result is
  // 1.0.
  Deck(m, 5, {83});
  ASSERT_TRUE(m.CheckEffect(21));
  EXPECT_FLOAT_EQ(m.GetEffectValue(), 1.08f);
  EXPECT_FALSE(m.CheckPlayerEffect(6, 21));  // a bot
  ASSERT_TRUE(m.CheckPlayerEffect(5, 21));
  EXPECT_FLOAT_EQ(m.GetEffectValue(), 1.0f);  // 83 with 0.0 own value
  EXPECT_TRUE(m.AddHoldTime(0.5f, 0.5f));
  EXPECT_FALSE(m.AddHoldTime(0.0f, 0.6f));
}

TEST_F(SkillsTest, TheDatabaseRefusesBadTablesAndIds) {
  COrv7SkillDataBase& db = COrv7SkillDataBase::GetInstance();
  // Ids -7 and 2000000000 are left out without failing the load, so the id range is 5 to 9. Id 7
  // lies in that range but has no entry, which is why a range test alone doesn't make an id valid.
  std::vector<int32_t> list = fakes::SkillListBlob({Skill(5, 1, 1.0f), Skill(-7, 1, 1.0f), Skill(2000000000, 1, 1.0f),
                                                     Skill(9, 1, 1.0f), Skill(5, 2, 1.0f)});
  std::vector<int32_t> kinds = fakes::KindListBlob({});
  ASSERT_TRUE(db.Load(list.data(), list.size() * 4, kinds.data(), kinds.size() * 4));
  EXPECT_EQ(db.GetLowestId(), 5);
  EXPECT_EQ(db.GetHighestId(), 9);
  EXPECT_FALSE(db.IsValidId(-7));
  EXPECT_FALSE(db.IsValidId(7));
  EXPECT_EQ(db.GetEntry(5)->aEffect[0].nKind, 2);  // the later entry wins
  EXPECT_EQ(db.GetEffectKind(60), nullptr);
  // A count the list cannot hold loads nothing.
  list[2] = 6;
  EXPECT_FALSE(db.Load(list.data(), list.size() * 4, kinds.data(), kinds.size() * 4));
  EXPECT_EQ(db.GetCount(), 0);
  EXPECT_FALSE(db.IsValidId(5));
  list[2] = -1;
  EXPECT_FALSE(db.Load(list.data(), list.size() * 4, kinds.data(), kinds.size() * 4));
  // Eight bytes end before the count, which is the third word.
  EXPECT_FALSE(db.Load(list.data(), 8, kinds.data(), kinds.size() * 4));
  db.Unload();
}

TEST_F(SkillsTest, UsabilityForTheMenus) {
  SkillRow heli = Skill(1, 1, 1.0f);
  // Mask 8 is the bit 1 << 3, which matches the 3 passed as the fourth argument; 0 would need bit
  // 1.
  heli.uCategoryMask = 8;
  heli.nWeaponRequirement = 5;
  SkillRow missile = Skill(2, 1, 1.0f);
  missile.nWeaponRequirement = 3;
  fakes::LoadedSkills skills({heli, missile});
  const COrv7SkillDataBase& db = COrv7SkillDataBase::GetInstance();
  EXPECT_TRUE(db.IsUsable(1, 1, 1, 3, true, nullptr));
  EXPECT_FALSE(db.IsUsable(1, 1, 1, 0, false, nullptr));
  EXPECT_FALSE(db.IsUsable(0, 1, 1, 3, true, nullptr));
  EXPECT_FALSE(db.IsUsable(1, 2, 1, 3, true, nullptr));  // needs a category-3 weapon
  // With a weapon list, one fitting weapon is enough: the 8 satisfies requirement 3, and the zeros
  // beside it do no harm.
  const int32_t anWeapons[4] = {0, 0, 8, 0};
  EXPECT_TRUE(db.IsUsable(1, 2, 1, 3, true, anWeapons));
  EXPECT_TRUE(db.IsUsableForWeapon(1, 2, 1, 3, true, 6));
  EXPECT_FALSE(db.IsUsableForWeapon(1, 2, 1, 3, true, 15));
  EXPECT_EQ(db.GetWeaponRequirementClass(2), 1);
}

}  // namespace
