// The online part's drawing: callouts and their box, the help callout, the mission clock, the
// capital walk and scoreboard, the battle royal's gauge and scoreboard, the domination update with
// its cues and alarm, and the squad mates' category icon.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/hud/HudOnline.h"
#include "ui/HudRenderer.h"
#include "game/mission/DominationControl.h"
#include "game/mission/RadioManager.h"
#include "game/object/ObjCapitalBits.h"
#include "game/object/core/ObjManager.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "online/SimpleCommunication.h"
#include "save/BattleRoyalPoint.h"
#include "save/StatsManager.h"
#include "ui/TextDataList.h"
#include "HudFlightRecorder.h"
#include "HudTestEnv.h"

namespace {

using hudtest::DrawCall;

// Two separate bits stand for the teams; the local player is on the first unless a test changes
// the record.
constexpr int32_t kTeamA = 0x40000000;
constexpr int32_t kTeamB = 0x20000000;

// Fixture for online play: a renderer whose string map gives each slot a known text id, the local
// player's record on team A, and a recorder for the draw calls. The rule, scores, events and
// objects live in singletons, which a test fills before calling Update and then a draw method.
class OnlineBoardsTest : public hudtest::HudTest {
protected:
  void SetUp() override {
    hudtest::HudTest::SetUp();
    // The third argument turns online play on; it comes before the HUD part is built.
    COrv7PlayMode::Set(false, false, true);
    renderer = std::make_unique<COrv7HudRenderer>();
    renderer->Initialize();
    // String-map slot n holds text id 1000 + n.
    for (int32_t i = 0; i < COrv7HudStringMap::kSlots; ++i) renderer->GetStringMap().m_auId[i] = 1000u + i;
    // Points into the global table, so a test can change the local player's team through it in the
    // middle of a run.
    own = COrv7OnlineGameInfo::GetInstance().GetRecord(COrv7NetGame::GetOwnPlayerNo());
    own->nPresent = 1;
    own->nTeam = kTeamA;
    online = std::make_unique<COrv7HudOnline>();
  }
  void TearDown() override {
    // The HUD part goes first, while the renderer and the singletons it was working with are still
    // there.
    online.reset();
    // These objects outlive the fixture, so whatever a test may have filled is emptied for the
    // next one.
    COrv7SimpleCommunication::GetInstance().Clear();
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7OnlineGameInfo::GetInstance().m_nRule = 0;
    COrv7BattleRoyalPoint::Clear();
    COrv7StatsManager& stats = COrv7StatsManager::GetInstance();
    for (float& f : stats.m_afGauge) f = 0.0f;
    stats.m_fGaugeLimit = 0.0f;
    stats.m_bGaugeEnabled = 0;
    COrv7RadioManager::GetInstance().m_bHelpRequest = 0;
    COrv7RadioManager::GetInstance().m_nHelpMember = -1;
    COrv7TextDataList::GetGlobal().Clear();
    // The domination control is a local of its test and is already destroyed at this point, so the
    // pointer to it is dropped.
    g_pMissionManager->m_state.m_pDomination = nullptr;
    COrv7PlayMode::SetHost(false);
    renderer->Finalize();
    renderer.reset();
    hudtest::HudTest::TearDown();
  }
  // Turns a string-map slot into the text id the recorder stores, following the 1000 + n rule of
  // SetUp.
  static std::vector<DrawCall> Labels(const hudtest::DrawRecorder& d, int32_t nSlot) {
    return d.Of(DrawCall::kLabel, 1000u + static_cast<uint32_t>(nSlot));
  }

  std::unique_ptr<COrv7HudRenderer> renderer;
  std::unique_ptr<COrv7HudOnline> online;
  SOrv7OnlinePlayerRecord* own = nullptr;
  hudtest::DrawRecorder draw;
};

TEST_F(OnlineBoardsTest, ACalloutFramesItsTextBelowTheCentreWithThePointerOnItsSide) {
  // The box follows the text's height down to a minimum: 30 gives 15 above and below, while 10
  // would give 5 and is held at 11.
  const struct {
    float fHeight, fTop, fBottom;
  } cases[] = {{30.0f, -15.0f, 15.0f}, {10.0f, -11.0f, 11.0f}};
  for (const auto& c : cases) {
    draw.calls.clear();
    // The recorder returns these corners when the text is measured, so the test decides how large
    // the text is.
    draw.measured[0] = {-30.0f, -c.fHeight * 0.5f};
    draw.measured[1] = {30.0f, c.fHeight * 0.5f};
    online->DrawCallout(0, 48, 0xFF00FF00u);
    const auto lines = draw.Of(DrawCall::kLines);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].points.size(), 8u);
    EXPECT_TRUE(lines[0].bVirtual);
    float top = 1e9f, bottom = -1e9f, left = 1e9f, right = -1e9f;
    // The box and its pointer are one outline of eight points; their extremes give the edges to
    // compare.
    for (const auto& p : lines[0].points)
      top = std::min(top, p.y), bottom = std::max(bottom, p.y), left = std::min(left, p.x), right = std::max(right, p.x);
    // Side 0: anchor (640, 620) moved by (-24, -8); the pointer sticks out 8 to the left.
    EXPECT_FLOAT_EQ(top, 612.0f + c.fTop);
    EXPECT_FLOAT_EQ(bottom, 612.0f + c.fBottom);
    EXPECT_FLOAT_EQ(right, 616.0f + 70.0f);
    // The pointer widens the left side alone: 616 - 70 - 8 = 538, against 616 + 70 = 686 on the
    // right. The label stays centred on the box without the pointer.
    EXPECT_FLOAT_EQ(left, 616.0f - 70.0f - 8.0f);
    const auto labels = Labels(draw, 48);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_FLOAT_EQ(labels[0].at.x, 616.0f);
    EXPECT_FLOAT_EQ(labels[0].at.y, 612.0f);
    EXPECT_EQ(labels[0].uColour, 0xFF00FF00u);
  }
}

TEST_F(OnlineBoardsTest, TheBannersBlinkTheirCalloutsAndAnotherMembersHelpRequestShowsItsOwn) {
  COrv7SimpleCommunication& comm = COrv7SimpleCommunication::GetInstance();
  comm.m_nEvent = 5;
  online->Update(0.0f);
  // Update has taken the event up, so it is cleared; otherwise the next updates would see it as
  // new.
  comm.m_nEvent = 0;
  online->Update(0.1f);  // 1.1 s left: 5.5, odd: shown
  online->DrawStatusCallouts();
  EXPECT_EQ(Labels(draw, 52).size(), 1u);
  EXPECT_TRUE(draw.Has(DrawCall::kObject, 234));
  draw.calls.clear();
  online->Update(0.2f);  // 0.9 s left: 4.5, even: hidden
  online->DrawStatusCallouts();
  EXPECT_TRUE(Labels(draw, 52).empty());

  // 1.2 s more, longer than the 0.9 s still left, so the first banner is over before the second
  // starts.
  for (int32_t i = 0; i < 12; ++i) online->Update(0.1f);
  comm.m_nEvent = 7;
  online->Update(0.0f);
  comm.m_nEvent = 0;
  online->Update(0.1f);
  draw.calls.clear();
  online->DrawStatusCallouts();
  EXPECT_EQ(Labels(draw, 54).size(), 1u) << "the second banner blinks the slot-54 callout";

  // Lets the second banner run out too, so only the help request can produce a callout below.
  for (int32_t i = 0; i < 12; ++i) online->Update(0.1f);
  COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  radio.m_bHelpRequest = 1;
  radio.m_nHelpMember = COrv7NetGame::GetOwnPlayerNo();
  draw.calls.clear();
  online->DrawStatusCallouts();
  EXPECT_TRUE(Labels(draw, 57).empty()) << "the local player's own request";
  EXPECT_FALSE(draw.Has(DrawCall::kObject, 234));
  // Any member other than the local player will do. Nothing was recorded by the draw before, so
  // the list needs no clearing.
  radio.m_nHelpMember = 3;
  online->DrawStatusCallouts();
  const auto help = Labels(draw, 57);
  ASSERT_EQ(help.size(), 1u);
  EXPECT_FLOAT_EQ(help[0].at.y, 635.0f) << "pointer side 3";
}

TEST_F(OnlineBoardsTest, TheMissionClockShowsMinutesAndSecondsOutsideMissionRules) {
  g_pMissionManager->m_fMissionTime = 125.7f;
  online->Draw();
  const auto clock = Labels(draw, 58);
  ASSERT_EQ(clock.size(), 1u);
  ASSERT_EQ(clock[0].params.size(), 1u);
  // 125.7 s is 2 minutes and 5.7 seconds. The seconds are cut and not rounded, which would show
  // 06.
  EXPECT_EQ(clock[0].params[0], u" 02:05");
  EXPECT_FLOAT_EQ(clock[0].at.x, 94.0f);
  EXPECT_FLOAT_EQ(clock[0].at.y, 145.0f);

  draw.calls.clear();
  COrv7PlayMode::Set(true, true, true);  // online co-op
  online->Draw();
  EXPECT_TRUE(Labels(draw, 58).empty());
}

// An object that the capital walk can find: activated, listed, on a given team and with given
// capital bits and strength.
class Part : public ORV::COrv7ObjBase {
public:
  Part(int32_t nTeam, uint32_t uBits, float fHp, float fMax) {
    m_nCategory = 12;
    m_nOptionWord = 0;  // listed in the object walk
    m_uState |= kActivated;
    m_nSide = nTeam;
    ORV::SetCapitalBits(this, uBits);
    m_life.m_fHitPoints = fHp;
    m_life.m_fMaxHp = fMax;
  }
  // Takes back the capital bits that the constructor set for this object.
  ~Part() override { ORV::SetCapitalBits(this, 0); }
};

TEST_F(OnlineBoardsTest, TheCapitalWalkSumsBothCapitalsLogsTheirStepsAndFillsTheScoreboard) {
  COrv7OnlineGameInfo::GetInstance().m_nRule = COrv7HudOnline::kRuleCapital;
  hudtest::Pilot pilot;
  pilot.m_nSide = kTeamA;
  pilot.m_nOptionWord = 0;
  // Both have capital bit 0x1 and strength, so they make the ratios: 85 / 100 and 100 / 100.
  Part ownCapital(kTeamA, 0x1, 85.0f, 100.0f), enemyCapital(kTeamB, 0x1, 100.0f, 100.0f);
  // The guards have the bit but a maximum strength of 0, so they count as units. The plain part
  // has no bit; if it were summed, the own ratio would be 95 / 200 and not 0.85.
  Part guard1(kTeamA, 0x1, 0.0f, 0.0f), guard2(kTeamA, 0x1, 0.0f, 0.0f), plain(kTeamA, 0x0, 10.0f, 100.0f);
  hudtest::Flying flying(&pilot);
  for (Part* p : {&ownCapital, &enemyCapital, &guard1, &guard2, &plain}) flying.Add(p);
  // Done after every part is in and before the first Update walks the objects.
  ORV::CurrentObjManager()->RefreshSnapshot();

  online->Update(0.016f);
  EXPECT_FLOAT_EQ(online->m_capital.m_fOwnRatio, 0.85f);
  EXPECT_EQ(online->m_capital.m_nSide, COrv7HudCapitalBattle::kSideOwn);
  EXPECT_FLOAT_EQ(online->m_capital.m_fOwnUnits, 2.0f) << "capital parts without strength count as units";
  ownCapital.m_life.m_fHitPoints = 55.0f;
  online->Update(0.016f);
  ownCapital.m_life.m_fHitPoints = 35.0f;
  online->Update(0.016f);
  // The strength is lowered over two updates. The drop from 85 to 55 logs 80 and the drop from 55
  // to 35 logs 40; the first update, at 85, logs nothing.
  ASSERT_EQ(online->m_log.GetPendingCount(), 2);
  EXPECT_EQ(online->m_log.GetEntry(0).nNumber, 80);
  EXPECT_EQ(online->m_log.GetEntry(1).nNumber, 40);

  online->DrawRuleDisplay();
  const auto bars = draw.Of(DrawCall::kBar, 219);
  // The enemy's bar is drawn last and is full, as its capital was not touched.
  ASSERT_GE(bars.size(), 1u);
  const DrawCall& enemyBar = bars.back();
  EXPECT_FLOAT_EQ(enemyBar.fValue, 1.0f);
  EXPECT_FLOAT_EQ(enemyBar.at.y, 187.0f);
  // The two guards as a two-digit number. One match means that the enemy's count reads
  // differently.
  const auto counts = draw.Strings(u"02");
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_FLOAT_EQ(counts[0].at.x, 134.0f);
  EXPECT_FLOAT_EQ(counts[0].at.y, 165.0f);
  EXPECT_EQ(counts[0].uObject, 1201u) << "the style of string-map slot 201";
  const auto side = draw.Of(DrawCall::kObject, 223);
  ASSERT_EQ(side.size(), 1u);
  EXPECT_FLOAT_EQ(side[0].scale.y, 1.0f);
}

TEST_F(OnlineBoardsTest, TheBattleRoyalBoardShowsTheLeaderTheOwnRankAndTheGauge) {
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  info.m_nRule = COrv7HudOnline::kRuleBattleRoyal;
  SOrv7OnlinePlayerRecord* pLeader = info.GetRecord(7);
  pLeader->nPresent = 1;
  // Five bytes: three letters, the invalid byte and the terminator.
  std::memcpy(pLeader->acName, "Ace\xFF", 5);  // an invalid byte shows as U+FFFD
  std::memcpy(own->acName, "Me", 3);
  // 30 against 12 puts player 7 first and the local player second.
  COrv7BattleRoyalPoint::SetPoint(7, 30);
  COrv7BattleRoyalPoint::SetPoint(COrv7NetGame::GetOwnPlayerNo(), 12);
  COrv7StatsManager& stats = COrv7StatsManager::GetInstance();
  stats.m_bGaugeEnabled = 1;
  stats.m_fGaugeLimit = 10.0f;
  stats.m_afGauge[COrv7NetGame::GetOwnPlayerNo()] = 4.0f;
  online->Update(0.016f);
  // The local player's own gauge entry over the limit: 4 / 10 = 0.4, which is also the fraction of
  // the arc drawn below.
  EXPECT_FLOAT_EQ(online->m_royal.m_fGaugeRatio, 0.4f);

  online->DrawRuleDisplay();
  EXPECT_EQ(draw.Strings(u" 1st. Ace\xFFFD").size(), 1u);
  EXPECT_EQ(draw.Strings(u"  30pts.").size(), 1u);
  EXPECT_TRUE(draw.Strings(u" 2nd. Me").empty()) << "hidden in this frame of the rank change's blink";
  EXPECT_EQ(draw.Of(DrawCall::kObject, 226).size(), 1u) << "one pip for the one place above";

  // Ends the blink that the new rank started, so the own row appears without another Update.
  online->m_royal.m_fRankTimer = 0.0f;
  draw.calls.clear();
  online->DrawRuleDisplay();
  EXPECT_EQ(draw.Strings(u" 2nd. Me").size(), 1u);
  EXPECT_EQ(draw.Strings(u"  12pts.").size(), 1u);
  const auto arcs = draw.Of(DrawCall::kArc);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_FLOAT_EQ(arcs[0].fFraction, 0.4f);
}

TEST_F(OnlineBoardsTest, DominationScoresCueOnlyTheSecondTeamAndACaptureAgainstThePlayerLoopsTheAlarm) {
  COrv7OnlineGameInfo::GetInstance().m_nRule = COrv7HudOnline::kRuleDomination;
  COrv7DominationControl control;
  // Scores are shown in units of 10, so 20 and 10 become 2 and 1.
  control.m_nScoreUnit = 10;
  control.m_aBases[0].uOwnerTeam = kTeamA;
  control.m_aBases[0].fStrength = 20.0f;
  control.m_aBases[0].fMaxStrength = 100.0f;
  control.m_aBases[1].uOwnerTeam = kTeamB;
  g_pMissionManager->m_state.m_pDomination = &control;

  control.m_anScore[0] = 20;
  control.m_anScore[1] = 10;
  online->Update(0.016f);
  EXPECT_EQ(online->m_domination.m_nOwnScore, 2);
  EXPECT_EQ(online->m_domination.m_nEnemyScore, 1);
  EXPECT_TRUE(sound.cues.empty()) << "team 0x40000000 hears no score cues";
  // Owned by the own team gives 1, by the other team 2 and by nobody 4. Base 0, the one given a
  // strength of 20 out of 100, has 0x40 added.
  EXPECT_EQ(online->m_domination.m_anBaseState[0], 1 | 0x40);
  EXPECT_EQ(online->m_domination.m_anBaseState[1], 2);
  EXPECT_EQ(online->m_domination.m_anBaseState[2], 4);

  // Switching the local player to the other team swaps which score is the own one: entry 1, now
  // 30, becomes 3 against 2 and the cue for a better standing plays.
  own->nTeam = kTeamB;
  control.m_anScore[1] = 30;  // now the own team's
  online->Update(0.016f);
  EXPECT_TRUE(sound.Played(COrv7HudBattleRoyal::kCueBetter));

  // Base 1 belongs to team B, by now the player's own, so a capture there is one against the
  // player.
  control.m_nCaptureIndex = 1;
  online->Update(0.016f);
  EXPECT_EQ(online->m_domination.m_bAlarmPlaying, 1);
  // The capture is still going on; the exclusive message area alone silences the alarm.
  Display().m_bExclusive = 1;
  online->Update(0.016f);
  EXPECT_EQ(online->m_domination.m_bAlarmPlaying, 0) << "a locked message area stops it";

  online->DrawRuleDisplay();
  EXPECT_EQ(draw.Strings(u"A").size(), 1u);
  // One for each of the three bases, owned or not.
  EXPECT_EQ(draw.Of(DrawCall::kObject, 232).size(), 3u);
  EXPECT_EQ(draw.Of(DrawCall::kArrow).size(), draw.Of(DrawCall::kObject, 231).size());
}

// Another player's aircraft, level and 1000 ahead, with x chosen by the test.
class Mate : public ORV::COrv7ObjBase {
public:
  Mate(int32_t nMember, float x) {
    m_nKind = ORV::kObjKindOtherPlayerPlane;
    m_nCategory = ORV::kObjCategoryAircraft;
    m_uState |= kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_current.m_vPosition = {x, 0.0f, 1000.0f, 1.0f};
    online.m_nMemberIndex = nMember;
    // Points at this object's own member, so a Mate has to stay where it was built; a plain copy
    // would still point into the first one.
    m_pOnline = &online;
  }
  bool IsOtherPlayer() const override { return true; }
  ORV::COrv7Obj_Online online;
};

TEST_F(OnlineBoardsTest, AnOffScreenSquadMateWithANamedAircraftShowsItsCategoryIcon) {
  hudtest::Screen screen{1280.0f, 720.0f};
  hudtest::IdentityCamera camera;
  hudtest::Pilot pilot;
  // 5000 to the side at a distance of 1000 is far outside the screen, so the mate is drawn as an
  // off-screen one.
  Mate mate(2, 5000.0f);
  mate.m_nNameId = 31;
  // Text 31 is the aircraft's name, found through m_nNameId. TearDown clears the global list
  // again.
  COrv7TextDataList::GetGlobal().Add(31, "US", u"Falcon");
  hudtest::Flying flying(&pilot);
  flying.Add(&mate);
  ORV::CurrentObjManager()->SetMemberSlot(&mate);
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  info.m_nRule = COrv7HudOnline::kRuleCapital;
  // Record 2 matches the mate's member index. Being present and on the local player's team is what
  // makes it a squad mate.
  info.GetRecord(2)->nPresent = 1;
  info.GetRecord(2)->nTeam = kTeamA;
  online->DrawSquadMates();
  const auto icons = draw.Of(DrawCall::kObject, 240);
  ASSERT_EQ(icons.size(), 1u) << "without the aircraft table the category is 0";
  const auto names = draw.Of(DrawCall::kText, 140);
  ASSERT_GE(names.size(), 1u);
  EXPECT_EQ(names[0].text, u"Falcon");
}

}  // namespace
