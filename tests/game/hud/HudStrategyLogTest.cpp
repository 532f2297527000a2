/*
 * Drives the strategy log through pushes and timed updates, and checks its rows and states. A push
 * adds an entry to a queue of at most eight, and Update then brings entries into the three visible
 * rows, scrolls them and removes old ones. The play mode decides which pushes are accepted and the
 * renderer's language decides the order of names, so the fixture sets both before each test. Join
 * and notice entries also take a name from a room member.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ui/HudRenderer.h"
#include "game/hud/HudStrategyLog.h"
#include "game/mission/PlayMode.h"
#include "net/KelvRoomParam.h"
#include "ui/UIManager.h"

namespace {

class StrategyLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::Set(false, false, true);  // online versus
    r = std::make_unique<COrv7HudRenderer>();
    r->Initialize();
    r->SetLanguage("EN");
  }
  void TearDown() override {
    r->Finalize();
    // The play mode is static and would carry over into later tests.
    COrv7PlayMode::Set(true, true, false);
  }
  void Step(float fSeconds) {
    // Time passes in slices of 0.05 s, as frames would. The small margin keeps rounding in the sum
    // from adding a step, so one second is 20 updates.
    for (float t = 0.0f; t < fSeconds - 1e-4f; t += 0.05f) log.Update(0.05f);
  }
  std::unique_ptr<COrv7HudRenderer> r;
  COrv7HudStrategyLog log;
};

TEST_F(StrategyLogTest, PushesOneByOneAppearOneASecondThenTheFourthScrolls) {
  for (int32_t i = 0; i < 3; ++i) {
    log.PushLost(i + 1);
    log.Update(0.05f);
    EXPECT_EQ(log.GetState(), 1);
    EXPECT_EQ(log.GetShownCount(), i + 1);
    EXPECT_EQ(log.GetEntry(i).nRowState, 1);  // fading in
    Step(1.0f);
    EXPECT_EQ(log.GetState(), 0);
    EXPECT_EQ(log.GetEntry(i).nRowState, 0);
  }
  log.PushLost(4);
  log.Update(0.05f);
  // State 2 is the scroll for a full list: row 0 leaves (2), the next two move up (3) and the
  // fourth fades in (1).
  EXPECT_EQ(log.GetState(), 2);
  EXPECT_EQ(log.GetEntry(0).nRowState, 2);
  EXPECT_EQ(log.GetEntry(1).nRowState, 3);
  EXPECT_EQ(log.GetEntry(2).nRowState, 3);
  EXPECT_EQ(log.GetEntry(3).nRowState, 1);
  Step(1.0f);
  EXPECT_EQ(log.GetState(), 0);
  // The pending count includes the rows on show. The removed entry's place is closed up, so
  // members 2, 3 and 4 are now in entries 0 to 2 and entry 3 is empty.
  EXPECT_EQ(log.GetPendingCount(), 3);
  EXPECT_EQ(log.GetShownCount(), 3);
  EXPECT_EQ(log.GetEntry(0).nMemberA, 2);
  EXPECT_EQ(log.GetEntry(2).nMemberA, 4);
  EXPECT_EQ(log.GetEntry(3).uType, 0u);
}

TEST_F(StrategyLogTest, FourInOneFrameScrollAtOnce) {
  for (int32_t i = 0; i < 4; ++i) log.PushMemberLost(i);
  log.Update(0.05f);
  EXPECT_EQ(log.GetState(), 2);
  EXPECT_EQ(log.GetShownCount(), 3);
  // The scroll starts in the same update with its full second still to run.
  EXPECT_FLOAT_EQ(log.GetTimer(), 1.0f);
}

TEST_F(StrategyLogTest, RussianShowsTheSecondMemberFirst) {
  log.PushShootDown(5, 9);
  EXPECT_EQ(log.GetEntry(0).nMemberA, 5);
  r->SetLanguage("RU");
  log.PushShootDown(5, 9);
  // Only the two members change places; the type remains 1.
  EXPECT_EQ(log.GetEntry(1).nMemberA, 9);
  EXPECT_EQ(log.GetEntry(1).nMemberB, 5);
  EXPECT_EQ(log.GetEntry(1).uType, 1u);
}

TEST_F(StrategyLogTest, NinthPendingPushIsDroppedAndCoopKeepsOnlyLosses) {
  for (int32_t i = 0; i < 9; ++i) log.PushNotice(12, i);
  EXPECT_EQ(log.GetPendingCount(), 8);
  // The oldest eight are kept: the last entry holds number 7, and the push with number 8 is lost.
  EXPECT_EQ(log.GetEntry(7).nNumber, 7);
  log.Clear();
  COrv7PlayMode::Set(true, false, true);  // online co-op
  log.PushShootDown(1, 2);
  log.PushCapitalDamage(1, 80);
  log.PushNotice(13, 1);
  EXPECT_EQ(log.GetPendingCount(), 0);
  log.PushLost(1);
  log.PushMemberLost(2);
  EXPECT_EQ(log.GetPendingCount(), 2);
  log.PushNotice(11, 1);  // not a notice type
  log.PushNotice(19, 1);
  EXPECT_EQ(log.GetPendingCount(), 2);
}

TEST_F(StrategyLogTest, RowStaysSixtySecondsThenScrollsOutOverOneSecond) {
  log.PushSelfLost(3);
  Step(59.0f);
  EXPECT_EQ(log.GetShownCount(), 1);
  EXPECT_EQ(log.GetState(), 0);
  Step(1.2f);
  // At 60.2 s the row is within its second of scrolling out. It no longer counts as shown, but its
  // entry stays until the scroll ends.
  EXPECT_EQ(log.GetState(), 3);
  EXPECT_EQ(log.GetShownCount(), 0);
  EXPECT_EQ(log.GetEntry(0).nRowState, 2);
  Step(1.0f);
  EXPECT_EQ(log.GetState(), 0);
  EXPECT_EQ(log.GetPendingCount(), 0);
  EXPECT_EQ(log.GetEntry(0).uType, 0u);
}

TEST_F(StrategyLogTest, HighlightClearsAfterOneSecond) {
  log.PushNotice(14, 3);
  EXPECT_EQ(log.GetEntry(0).nHighlight, 1);
  Step(1.1f);
  EXPECT_EQ(log.GetEntry(0).nHighlight, 0);
}

// A member's notice is a named entry of type 10, from the same rotating name slots as a join's.
TEST_F(StrategyLogTest, AMembersNoticeIsANamedEntryOfTypeTen) {
  KELV::CKelvSteamRoomParam room;
  room.m_nState = 3;
  auto* a = static_cast<KELV::CKelvSteamRoomMember*>(room.GetMember(2));
  // The status of 11 marks the slot as occupied; without it the push is ignored, as for member 5
  // below.
  a->m_nStatus = 11;
  a->User().SetName("pilot");
  log.PushJoinFrom(&room, 2);
  log.PushMemberNoticeFrom(&room, 2);
  ASSERT_EQ(log.GetPendingCount(), 2);
  EXPECT_EQ(log.GetEntry(1).uType, 10u);
  EXPECT_EQ(log.GetEntry(1).nMemberA, 2);
  // The join before took name slot 0, so the notice gets slot 1.
  EXPECT_EQ(log.GetEntry(1).nNameSlot, 1);
  EXPECT_EQ(std::u16string(log.GetName(1)), u"pilot");
  log.PushMemberNoticeFrom(&room, 5);  // an empty slot
  room.m_nState = 1;
  log.PushMemberNoticeFrom(&room, 2);  // no active room
  EXPECT_EQ(log.GetPendingCount(), 2);
}

TEST_F(StrategyLogTest, JoinNamesAreDecodedCutAndChecked) {
  KELV::CKelvSteamRoomParam room;
  room.m_nState = 2;
  auto* a = static_cast<KELV::CKelvSteamRoomMember*>(room.GetMember(1));
  a->m_nStatus = 11;
  a->User().SetName("abcdefghijklmnopqrstuvwxyz");
  auto* b = static_cast<KELV::CKelvSteamRoomMember*>(room.GetMember(2));
  b->m_nStatus = 11;
  // 0xC3 starts a two-byte UTF-8 character, but the bracket cannot continue it. The lone byte
  // becomes U+FFFD and the bracket is kept.
  b->User().SetName("x\xC3(y");
  room.GetMember(3)->m_nStatus = 11;
  // Fill the whole field with no terminator: the read stays inside it.
  auto* c = static_cast<KELV::CKelvSteamRoomMember*>(room.GetMember(3));
  std::memset(c->User().GetName(), 'z', KELV::CKelvSteamUserParam::kNameSize);

  log.PushJoinFrom(&room, 1);
  log.PushJoinFrom(&room, 2);
  log.PushJoinFrom(&room, 3);
  EXPECT_EQ(std::u16string(log.GetName(0)), u"abcdefghijklmnop");  // 16 characters and the zero
  EXPECT_EQ(std::u16string(log.GetName(1)), u"x\uFFFD(y");
  EXPECT_EQ(std::u16string(log.GetName(2)), u"zzzzzzzzzzzzzzzz");
  EXPECT_EQ(log.GetEntry(1).uType, 11u);
  EXPECT_EQ(log.GetEntry(1).nNameSlot, 1);

  // Both numbers lie just outside the valid slots and must be refused before any member is read.
  log.PushJoinFrom(&room, 16);  // outside the room
  log.PushJoinFrom(&room, -1);
  log.PushJoinFrom(&room, 4);  // empty slot
  EXPECT_EQ(log.GetPendingCount(), 3);
  room.m_nState = 1;
  log.PushJoinFrom(&room, 1);
  EXPECT_EQ(log.GetPendingCount(), 3);
  log.PushJoinFrom(nullptr, 1);
  EXPECT_EQ(log.GetPendingCount(), 3);
}

TEST_F(StrategyLogTest, NumberedTextWithoutLabelLeavesBufferUntouched) {
  // The letter is a marker: with no label the call returns 0 and must not even write a terminator.
  char16_t a[8] = {u'q', 0};
  EXPECT_EQ(COrv7UIManager::GetInstance().GetNumberedText(3, a, sizeof(a), 8, 1), 0);
  EXPECT_EQ(a[0], u'q');
  EXPECT_EQ(COrv7UIManager::GetInstance().GetNumberedText(3, nullptr, 16, 0, 0), 0);
}

TEST_F(StrategyLogTest, DrawsWithoutRecordsOrTexts) {
  log.PushShootDown(3, 40);  // 40: no such member
  log.PushCapitalDamage(0, 40);
  // Long enough for both rows to finish appearing, so Draw meets them at rest. The test asks only
  // that Draw returns.
  Step(2.5f);
  log.Draw();
  SUCCEED();
}

}  // namespace
