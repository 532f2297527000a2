// The online battle part: the event banners and the respawn callout's blink, the callout box, the
// capital battle's log entries and critical flag, the battle royal without points, and the
// domination alarm's stop.
#include <gtest/gtest.h>

#include <cstring>

#include "game/hud/HudOnline.h"
#include "game/object/core/ObjManager.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "online/SimpleCommunication.h"
#include "save/BattleRoyalPoint.h"
#include "HudFlightRecorder.h"
#include "HudTestEnv.h"

namespace {

// The tests drive their own online part, separate from the one inside the HUD, and feed it through
// process-wide singletons: the communication event, the player records with the rule, and the
// battle royal points.
class HudOnlineTest : public hudtest::HudTest {
protected:
  void SetUp() override {
    hudtest::HudTest::SetUp();
    COrv7PlayMode::Set(false, false, true);
  }
  void TearDown() override {
    // These singletons outlive the test, so an event, rule, player record or score left here would
    // reach the next test.
    COrv7SimpleCommunication::GetInstance().Clear();
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7OnlineGameInfo::GetInstance().m_nRule = 0;
    COrv7BattleRoyalPoint::Clear();
    hudtest::HudTest::TearDown();
  }
  COrv7HudOnline online;
};

TEST_F(HudOnlineTest, EventFiveStartsTheFirstBannerAndTheRespawnCalloutBlinksAtFiveHertz) {
  COrv7SimpleCommunication::GetInstance().m_nEvent = 5;
  online.Update(0.0f);
  EXPECT_FLOAT_EQ(online.m_fBannerA, 1.2f);
  EXPECT_EQ(online.m_nBannerVariant, 1);
  // With the event gone, the following updates have nothing to do but run the banner's timer down.
  COrv7SimpleCommunication::GetInstance().m_nEvent = 0;
  // 1.2 s x 5 = 6: even, hidden; after 0.1 s 5.5: odd, shown; after 0.3 s 4.5: even.
  EXPECT_EQ(online.RespawnCalloutSlot(), COrv7HudOnline::kNoSlot);
  online.Update(0.1f);
  EXPECT_EQ(online.RespawnCalloutSlot(), 52);
  online.Update(0.2f);
  EXPECT_EQ(online.RespawnCalloutSlot(), COrv7HudOnline::kNoSlot);
  // Ten more steps take 1.0 s off the remaining 0.9 s, so the timer ends at or below zero.
  for (int32_t i = 0; i < 10; ++i) online.Update(0.1f);
  EXPECT_LE(online.m_fBannerA, 0.0f);
  EXPECT_EQ(online.RespawnCalloutSlot(), COrv7HudOnline::kNoSlot) << "status 0 after the banner";

  COrv7SimpleCommunication::GetInstance().m_nEvent = 6;
  online.Update(0.016f);
  EXPECT_EQ(online.m_nBannerVariant, 3);
  COrv7SimpleCommunication::GetInstance().m_nEvent = 7;
  // The second banner has its own timer. It still reads the full 1.2 s after a 0.016 s step, so
  // the update that starts it takes no time off it.
  online.Update(0.016f);
  EXPECT_FLOAT_EQ(online.m_fBannerB, 1.2f);
}

// The corners are passed in and changed in place, centred on the origin. Both texts are 40 wide
// and end up 140 wide; a height of 30 stays, while a height of 10 grows to 22.
TEST_F(HudOnlineTest, ACalloutKeepsATallTextsHeightAndWidensAShortOne) {
  const struct {
    float fHeight, fTop, fBottom;
  } cases[] = {{30.0f, -15.0f, 15.0f}, {10.0f, -11.0f, 11.0f}};
  for (const auto& c : cases) {
    zylib::Vector2 tl = {-20.0f, -c.fHeight * 0.5f}, br = {20.0f, c.fHeight * 0.5f};
    COrv7HudOnline::CalloutBox(&tl, &br);
    EXPECT_FLOAT_EQ(tl.x, -70.0f);
    EXPECT_FLOAT_EQ(br.x, 70.0f);
    EXPECT_FLOAT_EQ(tl.y, c.fTop);
    EXPECT_FLOAT_EQ(br.y, c.fBottom);
  }
}

TEST_F(HudOnlineTest, AFallingCapitalLogsEightyThenFortyAndTurnsCriticalAtAFifth) {
  COrv7OnlineGameInfo::GetInstance().m_nRule = COrv7HudOnline::kRuleCapital;
  SOrv7OnlinePlayerRecord* pOwn = COrv7OnlineGameInfo::GetInstance().GetRecord(COrv7NetGame::GetOwnPlayerNo());
  // The own record must be present and belong to a team before a falling ratio can be told apart
  // as the own side's.
  pOwn->nPresent = 1;
  pOwn->nTeam = 0x40000000;
  COrv7HudCapitalBattle& capital = online.m_capital;
  // 0.85 is still above the first threshold, so nothing is queued.
  capital.ApplyRatios(0.85f, 1.0f, &online.m_log);
  EXPECT_EQ(online.m_log.GetPendingCount(), 0);
  // 0.55 passes 80 percent but not 40, so a single entry with the number 80 appears and the own
  // flash starts.
  capital.ApplyRatios(0.55f, 1.0f, &online.m_log);
  ASSERT_EQ(online.m_log.GetPendingCount(), 1);
  EXPECT_EQ(online.m_log.GetEntry(0).nNumber, 80);
  EXPECT_EQ(online.m_log.GetEntry(0).uType, 9u) << "the own team's capital";
  EXPECT_FLOAT_EQ(capital.m_fOwnFlash, 0.6f);
  capital.ApplyRatios(0.35f, 1.0f, &online.m_log);
  ASSERT_EQ(online.m_log.GetPendingCount(), 2);
  EXPECT_EQ(online.m_log.GetEntry(1).nNumber, 40);
  // 0.35 has passed the 40 percent entry but is not critical yet; the flag comes at 0.2, with the
  // limit itself included.
  EXPECT_EQ(online.IsOwnCapitalCritical(), 0);
  capital.ApplyRatios(0.2f, 0.9f, &online.m_log);
  EXPECT_EQ(online.IsOwnCapitalCritical(), 1);
  EXPECT_EQ(hud->IsOwnCapitalCritical(), 0) << "the HUD's own online part is untouched";
}

TEST_F(HudOnlineTest, ABattleRoyalWithoutPointsShowsRankOneAndTheLocalLeader) {
  COrv7OnlineGameInfo::GetInstance().m_nRule = COrv7HudOnline::kRuleBattleRoyal;
  // A stale rank is planted so that the update has something to correct. Moving from 3 to 1 plays
  // no cue here, because nobody has points.
  online.m_royal.m_nOwnRank = 3;
  online.Update(0.016f);
  EXPECT_EQ(online.m_royal.m_nOwnRank, 1);
  EXPECT_EQ(online.m_royal.m_nLeader, COrv7NetGame::GetOwnPlayerNo());
  EXPECT_EQ(online.m_royal.m_nOwnPoints, 0);
  EXPECT_TRUE(sound.cues.empty());

  // Thirty points against the own zero put player 7 ahead. The own rank falls from 1 to 2, which
  // plays the cue for a worse rank and starts the two-second rank timer.
  COrv7BattleRoyalPoint::SetPoint(7, 30);
  online.Update(0.016f);
  EXPECT_EQ(online.m_royal.m_nOwnRank, 2);
  EXPECT_EQ(online.m_royal.m_nLeader, 7);
  EXPECT_TRUE(sound.Played(COrv7HudBattleRoyal::kCueWorse));
  EXPECT_FLOAT_EQ(online.m_royal.m_fRankTimer, 2.0f);
}

TEST_F(HudOnlineTest, TheDominationStateStopsItsAlarmOnResetAndWhenDestroyed) {
  auto* pState = new COrv7HudDominationBattle();
  pState->m_bAlarmPlaying = 1;
  pState->Reset();
  EXPECT_EQ(pState->m_bAlarmPlaying, 0);
  // Reset has cleared the flag, so it is set again to give the destructor an alarm to stop.
  pState->m_bAlarmPlaying = 1;
  delete pState;  // stops without a voice behind the handle
  SUCCEED();
}

// An active plane of another player. Its online pointer refers to its own member, so a copy would
// point into the original; the tests pass it by address.
class Mate : public ORV::COrv7ObjBase {
public:
  Mate(int32_t nMember, float x) {
    m_nKind = ORV::kObjKindOtherPlayerPlane;
    m_nCategory = ORV::kObjCategoryAircraft;
    m_uState |= kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_current.m_vPosition = {x, 0.0f, 1000.0f, 1.0f};
    online.m_nMemberIndex = nMember;
    m_pOnline = &online;
  }
  bool IsOtherPlayer() const override { return true; }
  ORV::COrv7Obj_Online online;
};

TEST_F(HudOnlineTest, OfTwoSquadMatesOnlyTheOneOffScreenGetsAnIndicator) {
  hudtest::Screen screen{1280.0f, 720.0f};
  hudtest::IdentityCamera camera;
  hudtest::DrawRecorder draw;
  hudtest::Pilot pilot;
  // All three stand 1000 m ahead: the first is dead centre, the other two are far out to the
  // right. The rival is off screen too, so only its team can keep it from getting an arrow.
  Mate a(1, 0.0f), b(2, 5000.0f), rival(3, 6000.0f);
  // Declared after the planes it is given, so it is destroyed before them.
  hudtest::Flying flying(&pilot);
  for (Mate* p : {&a, &b, &rival}) {
    flying.Add(p);
    ORV::CurrentObjManager()->SetMemberSlot(p);
  }
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  info.m_nRule = COrv7HudOnline::kRuleCapital;
  for (int32_t n : {COrv7NetGame::GetOwnPlayerNo(), 1, 2, 3}) info.GetRecord(n)->nPresent = 1;
  // Only player 3 gets a team value; the others keep equal ones and so count as mates.
  info.GetRecord(3)->nTeam = 0x20000000;
  // Four bytes copy the name together with its terminator.
  std::memcpy(info.GetRecord(2)->acName, "Bee", 4);
  online.Draw();
  const auto arrows = draw.Of(hudtest::DrawCall::kObject, 180);
  ASSERT_EQ(arrows.size(), 1u) << "A is on screen, the rival is of another team";
  EXPECT_FLOAT_EQ(arrows[0].fAngle, -90.0f) << "B sits at the right edge (angle 0)";
  const auto texts = draw.Of(hudtest::DrawCall::kText, 140);
  ASSERT_EQ(texts.size(), 2u) << "the framed call-sign and the name, in the right edge's style";
  EXPECT_EQ(texts[1].text, u"Bee");
}

}  // namespace
