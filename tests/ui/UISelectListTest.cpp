// The select lists: cursor forms, paging, the replay rows, the skill marks, the statistics and
// result fills and the statistics graph's glide.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/info/InfoTables.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "save/progression/SavePropertyStats.h"
#include "fakes/SkillTables.h"
#include "save/progression/SkillDataBase.h"
#include "save/StatsManager.h"
#include "ui/UIDrawContext.h"
#include "ui/UISelectList.h"
#include "ui/UIStatisticsGraph.h"

namespace {

// A list of n plain items with the forms open for the test.
class TestList : public COrv7UISelectListBase {
public:
  explicit TestList(int32_t nForm = 0) : m_nForm(nForm) {}
  // ResetPaging starts the paging over for ten rows and a track of 320; the count is set after it.
  void Refresh(int32_t n) override {
    ResetPaging(kRows, 320);
    m_nCount = n;
  }
  // The move helpers are reached through this override, so one table of cases can run all four
  // forms.
  void MoveCursor(int32_t d) override {
    if (m_nForm == 0) MoveFull(d);
    else if (m_nForm == 1) MoveFull(d, true);
    else if (m_nForm == 2) MoveSimple(d);
    else MovePlain(d);
  }
  static constexpr int32_t kRows = 10;
  int32_t m_nForm;
};

TEST(UISelectListTest, CursorFormsReportTheirRows) {
  // Directions are 0 for up, 1 for down, and 2 and 3 for sideways. Rows reported are screen rows
  // counted from 1, cursor - top + 1: a step from 3 to 4 with top 0 reports 4 and 5. Wrapping
  // upwards from row 0 of 25 lands on 24 with top 25 - 10 = 15.
  struct Case {
    int32_t nForm, nCount, nCursor, nTop, nDirection;
    int32_t nWantCursor, nWantTop, nWantPrev, nWantNew, nWantScrolled;
  } kCases[] = {
      // full: a wrap reports -1/-1 and clears scrolled, a step off the last row scrolls by one
      {0, 25, 24, 15, 1, 0, 0, -1, -1, 0},
      {0, 25, 9, 0, 1, 10, 1, -1, -1, 1},  // from the last row: top follows, the row stays
      {0, 25, 3, 0, 1, 4, 0, 4, 5, 0},
      {0, 25, 0, 0, 0, 24, 15, -1, -1, 0},
      {0, 25, 5, 2, 2, 5, 2, 4, -1, 0},  // a sideways move keeps the cursor
      // member form: a wrap reports both rows, a still cursor its row twice
      {1, 25, 24, 15, 1, 0, 0, 10, 1, 0},
      {1, 25, 5, 2, 3, 5, 2, 4, 4, 0},
      // simple form: top never moves
      {2, 3, 2, 0, 1, 0, 0, 3, 1, 0},
      {2, 3, 1, 0, 0, 0, 0, 2, 1, 0},
      {2, 3, 1, 0, 2, 1, 0, 2, -1, 0},
      // plain form: the rows keep their last values
      {3, 25, 24, 15, 1, 0, 0, -1, -1, 0},
      {3, 25, 9, 0, 1, 10, 1, -1, -1, 1},
  };
  for (const Case& c : kCases) {
    TestList list(c.nForm);
    // Refresh comes before the cursor and top are set, because it starts the paging over.
    list.Refresh(c.nCount);
    list.m_nCursor = c.nCursor;
    list.m_nTop = c.nTop;
    list.MoveCursor(c.nDirection);
    const std::string where = "form " + std::to_string(c.nForm) + " cursor " + std::to_string(c.nCursor);
    EXPECT_EQ(list.m_nCursor, c.nWantCursor) << where;
    EXPECT_EQ(list.m_nTop, c.nWantTop) << where;
    EXPECT_EQ(list.m_nPrevRow, c.nWantPrev) << where;
    EXPECT_EQ(list.m_nNewRow, c.nWantNew) << where;
    EXPECT_EQ(list.m_nScrolled, c.nWantScrolled) << where;
  }
}

TEST(UISelectListTest, PagingAnswersAndAnEmptyList) {
  TestList list;
  list.Refresh(0);
  // A count of 0 must be caught before the thumb is worked out, as the count is the divisor.
  EXPECT_EQ(list.GetThumbLength(), 0);
  EXPECT_EQ(list.GetThumbOffset(), 0);
  EXPECT_FALSE(list.HasMoreBelow());
  EXPECT_EQ(list.IsRowSelected(1), -1);
  list.MoveCursor(0);
  // Up from 0 wraps to the last item, count - 1, which is -1 in an empty list; down wraps to 0.
  EXPECT_EQ(list.m_nCursor, -1);
  list.Refresh(0);
  list.MoveCursor(1);
  EXPECT_EQ(list.m_nCursor, 0);

  list.Refresh(40);
  list.m_nTop = 10;
  list.m_nCursor = 12;
  EXPECT_EQ(list.GetThumbLength(), 80);  // 10 x 320 / 40
  // Items above the page in track units: 10 x 320 / 40 = 80.
  EXPECT_EQ(list.GetThumbOffset(), 80);
  EXPECT_TRUE(list.HasMoreBelow());
  // Screen rows count from 1: 12 - 10 + 1 = 3.
  EXPECT_EQ(list.IsRowSelected(3), 1);
  EXPECT_EQ(list.IsRowSelected(2), 0);
  // Row 31 would be item 10 + 31 - 1 = 40, one past the last, so it is answered with -1 and not 0.
  EXPECT_EQ(list.IsRowSelected(31), -1);
  // KeepRow returns the top that leaves the cursor on the given row: 12 - 3 + 1 = 10. Row 0 gives
  // the same top as row 1.
  EXPECT_EQ(list.KeepRow(3), 10);  // the cursor stays on row 3
  EXPECT_EQ(list.KeepRow(0), 12);
  list.m_nCursor = 39;
  // Row 1 would need top 39, but the last full page starts at 40 - 10 = 30.
  EXPECT_EQ(list.KeepRow(1), 30);  // never past the last page
  list.Refresh(8);                 // fits on one page
  list.MoveCursor(1);
  EXPECT_EQ(list.GetThumbLength(), 0);
  EXPECT_EQ(list.m_nTop, 0);
}

class UISelectListReplayTest : public ::testing::Test {
protected:
  // The shared manager is left pointing into a buffer that belongs to the test's list, so pointer
  // and count are cleared before another test can use them.
  void TearDown() override {
    COrv7SaveLoadManager& slm = GetSaveLoadManager();
    slm.m_pReplayNames = nullptr;
    slm.m_nReplayCount = 0;
  }
  // Puts the names into the list's own buffer at a fixed stride and then points the manager at it,
  // as Refresh takes its rows from there. The buffer has to be allocated first.
  void Fill(COrv7UISelectListReplay& list, std::initializer_list<const char*> names) {
    ASSERT_TRUE(list.AllocateBuffers());
    int32_t n = 0;
    for (const char* psz : names)
      std::snprintf(list.GetNames() + n++ * COrv7UISelectListReplay::kNameBytes, 256, "%s", psz);
    COrv7SaveLoadManager& slm = GetSaveLoadManager();
    slm.m_pReplayNames = list.GetNames();
    slm.m_nReplayCount = n;
  }
  // Makes a 22-character name that the list accepts as a replay. Just one field depends on i,
  // through i % 60, so names differ for i from 0 to 59 and sort in the order of i.
  static std::string Name(int32_t i) {
    char sz[32];
    std::snprintf(sz, sizeof(sz), "R%03d%02d%02d%02d%02d%02d%04X%02d%02d", 26, 12, 17, 10, i % 60, 5, 125, 3, 7);
    return sz;
  }
};

TEST_F(UISelectListReplayTest, ThreeReplaysMakeAFullPageAndADeletionKeepsIt) {
  COrv7UISelectListReplay list;
  const std::string a = Name(1), b = Name(2), c = Name(3);
  Fill(list, {a.c_str(), "not a replay", b.c_str(), c.c_str()});
  // Set before Refresh, which looks the name up while it places the cursor.
  list.m_pszFindName = c.c_str();
  list.Refresh(0);
  // Three valid names are filled up to a page of ten; the added rows have state 0 and CountValid
  // leaves them out.
  EXPECT_EQ(list.m_nCount, 10);
  EXPECT_EQ(list.CountValid(), 3);
  EXPECT_FALSE(list.IsEmpty());
  EXPECT_EQ(list.m_nCursor, 2);  // the remembered name
  // A row remembers its place in the name buffer: the invalid name holds slot 1, so the second
  // replay has slot 2.
  EXPECT_EQ(list.GetItem(1)->nSlot, 2);
  EXPECT_EQ(list.GetItem(3)->nState, 0);
  list.DeleteRow(0);
  EXPECT_EQ(list.m_nCount, 10);  // the page keeps its rows
  EXPECT_EQ(list.CountValid(), 2);
  EXPECT_STREQ(list.GetItemName(0), b.c_str());
  // Deleting empties the name in its slot and does not move the others, so the slots kept in the
  // remaining rows still fit.
  EXPECT_EQ(list.GetNames()[0], 0);
  // Replay c has moved up to row 1, and the -4 passed along does not push the top below 0.
  list.SelectByName(c.c_str(), -4);
  EXPECT_EQ(list.m_nCursor, 1);
  EXPECT_EQ(list.m_nTop, 0);
  list.Release();
  EXPECT_TRUE(list.IsEmpty());
  list.Refresh(0);
  // After Release not even the filler rows of a full page come back.
  EXPECT_EQ(list.m_nCount, 0);
}

TEST_F(UISelectListReplayTest, DeletingInALongListKeepsTheScreenRow) {
  COrv7UISelectListReplay list;
  std::vector<std::string> names;
  for (int32_t i = 0; i < 14; ++i) names.push_back(Name(i));
  // Fourteen names are more than a page, so no filler rows are added and the count follows the
  // deletion.
  ASSERT_TRUE(list.AllocateBuffers());
  for (int32_t i = 0; i < 14; ++i) std::snprintf(list.GetNames() + i * 256, 256, "%s", names[i].c_str());
  GetSaveLoadManager().m_pReplayNames = list.GetNames();
  GetSaveLoadManager().m_nReplayCount = 14;
  list.Refresh(0);
  list.m_nCursor = 13;
  list.m_nTop = 4;  // the cursor on screen row 10
  list.DeleteRow(13);
  EXPECT_EQ(list.m_nCount, 13);
  // Cursor and top both go down by one, so 12 - 3 + 1 is still screen row 10.
  EXPECT_EQ(list.m_nCursor, 12);
  EXPECT_EQ(list.m_nTop, 3);
  GetSaveLoadManager().m_nReplayCount = 2;  // rows past what the manager listed are not deleted
  list.DeleteRow(5);
  EXPECT_EQ(list.m_nCount, 13);
}

// Gives the skill, statistics and result lists a small skill table and empty records. The records
// are shared, so they are reset before and after each test, and the mission number is put back.
class UISelectListRecordsTest : public ::testing::Test {
protected:
  void SetUp() override {
    GetStatsRecord().Reset();
    GetSaveRecord().GetOnline().Reset();
    m_pSkills = std::make_unique<fakes::LoadedSkills>(std::vector<fakes::SkillRow>{
        fakes::MenuSkill(0, 0, 0, 0, 5, 0), fakes::MenuSkill(11, 1, 30, 1, 7, 5), fakes::MenuSkill(12, 2, 40, 0, 9, 0),
        fakes::MenuSkill(13, 0, 10, 0, 3, 0), fakes::MenuSkill(14, 0, 10, 0, 3, 0)});
    m_nSavedMission = COrv7Property::GetInstance().GetPlayRecord().m_nMissionId;
  }
  void TearDown() override {
    GetStatsRecord().Reset();
    GetSaveRecord().GetOnline().Reset();
    m_pSkills.reset();
    // RebuildPurchasableSkills fills this shared list; it is emptied so that no offer from these
    // skills remains for other tests.
    COrv7StatsManager::GetInstance().m_purchasable.clear();
    COrv7Property::GetInstance().GetPlayRecord().m_nMissionId = m_nSavedMission;
  }
  std::unique_ptr<fakes::LoadedSkills> m_pSkills;
  int32_t m_nSavedMission = 0;
};

TEST_F(UISelectListRecordsTest, PlacingMarksTheReplacedSkillUntilTheMarksUpdate) {
  COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  // State 2 marks a skill as owned and state 1 as offered for sale.
  for (int32_t n : {13, 11, 14}) online.SetSkillState(n, 2);
  online.SetSkillState(12, 1);
  // Runs after the states are set, since the offer is built from them; skill 12 would be missing
  // from the list otherwise.
  COrv7StatsManager::GetInstance().RebuildPurchasableSkills();
  online.SetDeckSkill(1, 2, 13);
  COrv7UISelectListSkillUsable list;
  list.Fill(1, false);
  ASSERT_EQ(list.m_nCount, 5);
  const int32_t kIds[] = {0, 11, 12, 13, 14};  // sorted by id, owned and offered together
  // Item states: 1 owned, 2 for sale, 3 in the deck, 4 just placed, 5 just replaced.
  const int32_t kStates[] = {3, 1, 2, 3, 1};   // deck 1 holds 0 (position 0) and 13
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(list.GetItem(i)->nSkill, kIds[i]);
    EXPECT_EQ(list.GetItem(i)->nState, kStates[i]) << i;
  }
  EXPECT_EQ(list.GetItem(1)->nFlags, 16 | 8 | 4);  // team, marks A and C
  EXPECT_EQ(list.CanPlace(4, 1, 2), 1);
  // A skill can hold one position in a deck, so 13, already at position 2, may not go to position
  // 4 as well.
  EXPECT_EQ(list.CanPlace(3, 1, 4), 0);  // 13 sits at another position
  list.Place(4, 1, 2);
  EXPECT_EQ(list.GetItem(4)->nState, 4);
  EXPECT_EQ(list.GetItem(3)->nState, 5);
  // The deck changes at once, while states 4 and 5 stay on the items until UpdateMarks turns them
  // into 3 and 1.
  EXPECT_EQ(online.GetDeckSkill(1, 2), 14);
  list.UpdateMarks(-1);
  EXPECT_EQ(list.GetItem(4)->nState, 3);
  EXPECT_EQ(list.GetItem(3)->nState, 1);

  // Buying keeps the cursor on the bought skill, on the same screen row.
  GetStatsRecord().SetSkillPoints(40);
  list.m_nCursor = 2;
  EXPECT_EQ(list.CanAfford(2), 1);
  EXPECT_EQ(list.Buy(2, 1), -1);  // bought; the offer shrank
  // The items may move when the offer shrinks, so the check goes through the cursor and not
  // through row 2.
  EXPECT_EQ(list.GetItem(list.m_nCursor)->nSkill, 12);
  EXPECT_EQ(list.GetItem(list.m_nCursor)->nState, 1);
  EXPECT_EQ(GetStatsRecord().GetSkillPoints(), 0);
  // A row past the end is answered with 0 and not read.
  EXPECT_EQ(list.CanAfford(99), 0);
}

TEST_F(UISelectListRecordsTest, TheCounterPagesAndTheRatioWithoutADivisor) {
  COrv7SavePropertyStats& stats = GetStatsRecord();
  for (int32_t n = 1001; n <= 1005; ++n) stats.SetCounter(n, n - 1000);
  stats.SetCounter(4001, 7);
  COrv7UISelectListStats list;
  list.Refresh(1);
  ASSERT_EQ(list.m_nCount, 9);
  // The first row is the sum of the five counters: 1 + 2 + 3 + 4 + 5 = 15.
  EXPECT_EQ(list.GetItem(0)->nValue, 15);
  EXPECT_EQ(list.GetItem(5)->nId, 105);
  list.Refresh(4);
  ASSERT_EQ(list.m_nCount, 9);
  EXPECT_EQ(list.GetItem(2)->nId, 402);
  // Ratios are kept in thousandths: 7 x 1000 / 1.
  EXPECT_EQ(list.GetItem(2)->nValue, 7000);  // 4002 is 0: divided by 1
  EXPECT_EQ(list.GetItem(2)->nExtra, 0);
  COrv7SavePropertyUnlockList::GetInstance().Raise(40, 1);
  list.Refresh(5);
  EXPECT_EQ(list.m_nCount, 158);
  // Unlock numbers start at 1, so number 40 is item 39.
  EXPECT_EQ(list.GetItem(39)->nExtra, 1);
  EXPECT_EQ(list.GetItem(40)->nExtra, 0);
  // The unlock list is shared and TearDown does not touch it, so it is emptied here.
  COrv7SavePropertyUnlockList::GetInstance().Clear();
  list.Refresh(6);
  // A page number without a layout gives no items but still sets the ten rows of the paging.
  EXPECT_EQ(list.m_nCount, 0);
  EXPECT_EQ(list.m_nRows, 10);
}

TEST_F(UISelectListRecordsTest, ResultLayoutsLeaveOutByMissionAndRankingIsStable) {
  ORV::COrv7MissionInformation& missions = ORV::COrv7MissionInformation::GetInstance();
  missions.SetResultType(3, 2);
  COrv7SavePropertyStats& stats = GetStatsRecord();
  COrv7UISelectListResultDetail detail;
  // Collects the value numbers in display order from the items whose first word is 2; the other
  // kinds of row are passed over.
  auto Indices = [&] {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < detail.m_nCount; ++i)
      if (detail.GetItem(i)->anWord[0] == 2) v.push_back(detail.GetItem(i)->anWord[2]);
    return v;
  };
  COrv7Property::GetInstance().GetPlayRecord().m_nMissionId = 12;  // only 22 goes
  // Refresh reads the mission number from the play record, so the mission must be set before it.
  detail.Refresh(5);
  EXPECT_EQ(Indices(), (std::vector<int32_t>{13, 23, 20, 24, 21, 31, 32, 33}));
  EXPECT_EQ(detail.m_nRows, 11);
  COrv7Property::GetInstance().GetPlayRecord().m_nMissionId = 3;  // type 2: 20, 22 and 24 go
  detail.Refresh(5);
  EXPECT_EQ(Indices(), (std::vector<int32_t>{13, 23, 21, 31, 32, 33}));
  // The mission table is shared, so the type set above is taken back.
  missions.SetResultType(3, -1);

  // Slots 3 and 6 tie on value 28. The own slot must win although slot 3 comes first.
  stats.GetRecord(3)->anValue[28] = 5;
  stats.GetRecord(6)->anValue[28] = 5;
  stats.SetOwnSlot(6);
  stats.GetRecord(2)->anValue[14] = 8;
  stats.GetRecord(9)->anValue[14] = 8;
  EXPECT_EQ(stats.GetTopPlayer(28), 6);  // the own slot
  EXPECT_EQ(stats.GetTopPlayer(14), 2);  // the first on a tie
  // Nobody has a value 15 above 0, so there is no top player.
  EXPECT_EQ(stats.GetTopPlayer(15), -1);

  // Ranking: players only, equal sums in slot order.
  COrv7UISelectListResultRanking ranking;
  // Kind 1 is a player. The two slots of other kinds get the highest score, 99, so they would lead
  // the ranking if they were not left out.
  const int32_t kKinds[] = {1, 2, 1, 1, 0, 1};
  const int32_t kScore[] = {5, 99, 9, 5, 99, 9};
  for (int32_t p = 0; p < 6; ++p) {
    stats.m_anSlotKind[p] = kKinds[p];
    stats.GetRecord(p)->anValue[30] = kScore[p];
    // Value 36 falls with the slot number, so slot 5 has the lowest, 5, and must come first when
    // page 3 sorts upwards.
    stats.GetRecord(p)->anValue[36] = 10 - p;
  }
  ranking.Refresh(1);
  ASSERT_EQ(ranking.m_nCount, 4);
  EXPECT_EQ(ranking.GetItem(0)->nRecord, 2);
  EXPECT_EQ(ranking.GetItem(1)->nRecord, 5);
  EXPECT_EQ(ranking.GetItem(2)->nRecord, 0);
  EXPECT_EQ(ranking.GetItem(3)->nRecord, 3);
  ranking.Refresh(3);  // ascending by value 36
  EXPECT_EQ(ranking.GetItem(0)->nRecord, 5);
  ranking.Refresh(0);
  EXPECT_EQ(ranking.m_nCount, 0);
}

// The shown value goes from start to target as the counter runs from the duration down to 0.
TEST(UIStatisticsGraphTest, ANewGlideStartsFromTheShownValues) {
  COrv7UIStatisticsGraph graph;
  graph.m_nVisible = 1;
  graph.m_fDuration = 4.0f;
  graph.Reset(0);
  const float kA[6] = {1, 1, 1, 1, 1, 1};
  graph.SetValues(kA);
  EXPECT_FLOAT_EQ(graph.GetShownValue(0), 0.0f);  // counter = duration: the start value
  graph.Step();
  graph.Step();
  // Two of four steps are done, so the value is halfway between 0 and 1.
  EXPECT_FLOAT_EQ(graph.GetShownValue(0), 0.5f);
  // Restarting here would take the value as a new start and slow down the glide already under way.
  graph.SetValues(kA);  // the same values change nothing
  EXPECT_FLOAT_EQ(graph.GetShownValue(0), 0.5f);
  const float kB[6] = {0, 0, 0, 0, 0, 0};
  graph.SetValues(kB);
  // The value shown at that moment, 0.5, becomes the new start; starting from the old target would
  // jump to 1.
  EXPECT_FLOAT_EQ(graph.GetShownValue(0), 0.5f);  // no jump
  // Six steps for a duration of four: the counter must stop at 0, or the value would run past its
  // target.
  for (int32_t i = 0; i < 6; ++i) graph.Step();
  EXPECT_FLOAT_EQ(graph.m_fCounter, 0.0f);
  EXPECT_FLOAT_EQ(graph.GetShownValue(0), 0.0f);
  // The graph has values 0 to 5; index 6 is answered with 0.
  EXPECT_FLOAT_EQ(graph.GetShownValue(6), 0.0f);

  // Six bars of two triangles, moved by half a pixel.
  graph.SetValues(kA);
  // Four steps finish the glide, so each bar has its full length of 1 x 100.
  for (int32_t i = 0; i < 4; ++i) graph.Step();
  graph.m_fOriginX = 10;
  graph.m_fOriginY = 20;
  graph.m_fLengthScale = 100;
  graph.m_fThickness = 4;
  graph.m_fGap = 2;
  graph.m_uColour = 0xFF00FF00u;
  COrv7UIDrawContext context;
  graph.Draw(&context);
  ASSERT_EQ(context.GetBatches().size(), 1u);
  const COrv7UIDrawContext::Batch& b = context.GetBatches()[0];
  // Six bars with two triangles of three vertices each: 6 x 6 = 36.
  EXPECT_EQ(b.uVertexCount, 36u);
  EXPECT_EQ(b.uFlags, 17u);
  const float* v = reinterpret_cast<const float*>(context.GetVertices(b));
  // A vertex takes three floats, x and y first. The origin (10, 20) less half a pixel gives 9.5
  // and 19.5; the far corner is 10 + 100 - 0.5 = 109.5 and 20 + 4 - 0.5 = 23.5.
  EXPECT_FLOAT_EQ(v[0], 9.5f);
  EXPECT_FLOAT_EQ(v[1], 19.5f);
  EXPECT_FLOAT_EQ(v[3 * 2 + 0], 109.5f);  // third vertex: x1, y1
  EXPECT_FLOAT_EQ(v[3 * 2 + 1], 23.5f);
  // Vertex 6 is the first of the second bar: 20 + 4 + 2 - 0.5 = 25.5.
  EXPECT_FLOAT_EQ(v[3 * 6 + 1], 25.5f);  // the second bar starts a thickness and a gap lower
  graph.m_nVisible = 0;
  graph.Draw(&context);
  // A hidden graph adds nothing, so the one batch is still that of the first draw.
  EXPECT_EQ(context.GetBatches().size(), 1u);
}

}  // namespace
