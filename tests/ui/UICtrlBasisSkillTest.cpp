// The menu basis controller's skill-deck messages over the online and statistics records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "save/OnScreenKeyboard.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "save/progression/SavePropertyStats.h"
#include "fakes/SkillTables.h"
#include "save/progression/SkillDataBase.h"
#include "save/StatsManager.h"
#include "ui/UICtrlBasis.h"
#include "ui/UIManager.h"

namespace {

// A keyboard on which a name was entered.
class EnteredKeyboard : public COnScreenKeyboardSteam {
public:
  // Puts the text and the result 1 in place at once, so the controller finds a finished entry
  // without a keyboard being opened. At most kTextUnits - 1 units are copied, which leaves the
  // last one alone.
  explicit EnteredKeyboard(const char16_t* psz) {
    for (size_t i = 0; psz[i] && i + 1 < kTextUnits; ++i) m_aText[i] = psz[i];
    m_nResult = 1;
  }
};

// The first argument is the skill's id and the third its price: skill 11 costs 30 and skill 12
// costs 40, which the buying test relies on.
const std::vector<fakes::SkillRow> kSkills = {
    fakes::MenuSkill(0, 0, 0, 0, 5), fakes::MenuSkill(11, 1, 30, 1, 7), fakes::MenuSkill(12, 2, 40, 0, 9),
    fakes::MenuSkill(13, 0, 10, 0, 3)};

// The controller works on the online and statistics records and on a skill table that the fixture
// loads before the UI starts and releases after the UI is gone. Both records are reset at each end
// of a test.
class UICtrlBasisSkillTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The property's first use resets the save record: make it before the record is set up.
    COrv7Property::GetInstance();
    GetSaveRecord().GetOnline().Reset();
    GetStatsRecord().Reset();
    m_pSkills = std::make_unique<fakes::LoadedSkills>(kSkills);
    GetSaveLoadManager().m_nLastRequest = 0;
    ui.Initialize(1);
    movie = ui.LoadMovie(4200, 0, nullptr, 1);
  }
  void TearDown() override {
    ui.Finalize();
    // Tests install keyboards that are local variables of the test body, so the process-wide
    // pointer must not stay set after the test.
    COrv7OnScreenKeyboard::SetInstance(nullptr);
    m_pSkills.reset();
    GetSaveRecord().GetOnline().Reset();
    GetStatsRecord().Reset();
    COrv7StatsManager::GetInstance().m_purchasable.clear();
    GetSaveLoadManager().m_nLastRequest = 0;
  }
  int32_t Send(int32_t nId, std::vector<SUIMovieValue> args = {}) {
    SUIMovieValue answer{77};
    ui.DispatchMovieMessage(movie, nId, &answer, static_cast<int32_t>(args.size()), args.data());
    return answer.nValue;
  }
  std::string Vars() { return ui.FindMovie(movie)->szPending; }
  static SUIMovieValue I(int32_t n) { return SUIMovieValue::Int(n); }
  static COrv7SavePropertyOnline& Online() { return GetSaveRecord().GetOnline(); }
  std::unique_ptr<fakes::LoadedSkills> m_pSkills;
  COrv7UIManager ui;
  uint32_t movie = 0;
};

TEST_F(UICtrlBasisSkillTest, RenamingOnThisPlatformChangesNothing) {
  // Kept as a string of its own: comparing the record's text with itself would pass whatever had
  // been written.
  const std::string before = Online().GetDeckName(2);
  EXPECT_EQ(Send(7008, {I(2)}), -2);
  EXPECT_EQ(Send(7007, {I(2)}), -1);
  EXPECT_EQ(Send(7008, {I(2)}), -2);
  EXPECT_EQ(Online().GetDeckName(2), before);
  EXPECT_EQ(GetSaveLoadManager().GetLastRequest(), 0);
}

TEST_F(UICtrlBasisSkillTest, AnEnteredNameCannotBreakAVariableList) {
  EnteredKeyboard keyboard(u"A=B&C");
  COrv7OnScreenKeyboard::SetInstance(&keyboard);
  EXPECT_EQ(Send(7008, {I(1)}), 1);
  // = and & separate the entries of a variable list, so they are stored as the bytes 2 and 1. The
  // literal is split because \x02 followed by B would be read as one longer hexadecimal escape.
  EXPECT_STREQ(Online().GetDeckName(1), "A\x02" "B\x01" "C");
  EXPECT_EQ(GetSaveLoadManager().GetLastRequest(), 2);
  // A name of spaces is not stored.
  EnteredKeyboard blank(u"   ");
  COrv7OnScreenKeyboard::SetInstance(&blank);
  // The answer is 1 here too, so the number alone does not tell that the name was kept.
  EXPECT_EQ(Send(7008, {I(1)}), 1);
  EXPECT_STREQ(Online().GetDeckName(1), "A\x02" "B\x01" "C");
  Online().SetDeckName(3, "");
  Send(7000);
  Send(7003, {I(3)});
  // An empty deck name goes out as one space, so larg1 is not left without a value.
  EXPECT_EQ(Vars(), "larg0=3&larg1= &larg2=0");
  Send(7003, {I(6)});
  EXPECT_EQ(Vars(), "larg0=undefined");
}

TEST_F(UICtrlBasisSkillTest, BuyingWithExactPointsLeavesNone) {
  Online().SetSkillState(11, 1);
  // The purchasable list is derived from the skill states, so it is rebuilt after each change of a
  // state and before 7020 builds the menu list from it.
  COrv7StatsManager::GetInstance().RebuildPurchasableSkills();  // offered: shown, not owned
  GetStatsRecord().SetSkillPoints(30);
  Send(7020, {I(0), I(0)});
  ASSERT_EQ(Send(7021), 2);
  // Row 1 is skill 11. 7028 then asks whether the selection can be bought, and 7026 buys it: 30
  // points less the price of 30 leaves 0.
  Send(7024, {I(1)});
  EXPECT_EQ(Send(7028), 1);
  Send(7026, {I(0)});
  EXPECT_EQ(GetStatsRecord().GetSkillPoints(), 0);
  EXPECT_TRUE(Online().IsSkillStateTwo(11));
  Send(7025);
  EXPECT_EQ(Vars(), "larg0=1&larg1=0&larg2=2");
  // Not enough points: nothing is bought.
  Online().SetSkillState(12, 1);
  // Skill 12 costs 40 and no points are left, so 7026 answers 0 and the state does not become 2.
  COrv7StatsManager::GetInstance().RebuildPurchasableSkills();
  Send(7020, {I(0), I(0)});
  Send(7024, {I(0)});
  EXPECT_EQ(Send(7026, {I(0)}), 0);
  EXPECT_FALSE(Online().IsSkillStateTwo(12));
}

TEST_F(UICtrlBasisSkillTest, DeckIndexesOutsideTheDecksChangeNothing) {
  // An owned skill is selected first, so the refusals below come from the indexes and not from
  // having nothing to equip.
  Online().SetSkillState(13, 2);
  Send(7020, {I(0), I(0)});
  Send(7024, {I(1)});
  for (int32_t nId : {7010, 7016, 7018, 7027, 7029}) {
    EXPECT_EQ(Send(nId, {I(6), I(1)}), -1) << nId;
    // Deck 1 is valid. 7010 goes by the deck alone, so it accepts the message and writes no
    // number, which leaves 77; the other four refuse slot -1.
    EXPECT_EQ(Send(nId, {I(1), I(-1)}), nId == 7010 ? 77 : -1) << nId;
  }
  for (int32_t d = 0; d < 6; ++d)
    for (int32_t s = 1; s < 6; ++s) EXPECT_EQ(Online().GetDeckSkill(d, s), -1);
}

TEST_F(UICtrlBasisSkillTest, SlotsEquipAndClear) {
  Online().SetSkillState(13, 2);
  Online().SetDeckSkill(0, 3, 13);
  Send(7020, {I(0), I(0)});
  Send(7024, {I(1)});
  // 7029 answers whether the selected skill sits in that slot: 0 for slot 1 and 1 for slot 3,
  // where 13 was put above.
  EXPECT_EQ(Send(7029, {I(0), I(1)}), 0);
  EXPECT_EQ(Send(7029, {I(0), I(3)}), 1);
  Send(7010, {I(0)});
  EXPECT_EQ(Send(7011), 6);
  Send(7014, {I(1), I(2), I(-1)});
  Send(7013, {I(3)});
  EXPECT_EQ(Vars(), "larg0=13&larg1=3&larg2=ac");
  // The last slot wraps to the first.
  for (int32_t i = 0; i < 5; ++i) Send(7015, {I(1)});
  // Five steps lead from slot 0 to slot 5, the last of six, and the sixth returns to 0.
  EXPECT_EQ(Send(7015, {I(1)}), 0);
  Send(7018, {I(0), I(3)});
  EXPECT_EQ(Online().GetDeckSkill(0, 3), -1);
  // The skill selected by 7024 is still 13, and 7027 puts it into slot 2.
  Send(7027, {I(0), I(2)});
  EXPECT_EQ(Online().GetDeckSkill(0, 2), 13);
  EXPECT_EQ(Send(7017), 0);
}

}  // namespace
