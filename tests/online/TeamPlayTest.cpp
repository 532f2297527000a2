/*
 * Drives the partner lists, the support call, the quick messages and the radio records against a
 * faked session. Team holds that session as static data, and Install gives the rules, reward and
 * communication code lambdas that read slots from it and store cues, notices and packets in it for
 * the tests to inspect. TeamPlayTest rebuilds all this before a test and puts default hooks back
 * afterwards, because the managers are singletons that outlive a test. A test usually adds slots,
 * feeds in kills, frames or packets and reads the outcome. The last test swaps in the real senders
 * and carries their packets to a second member.
 */
#include <gtest/gtest.h>

#include <vector>

#include "online/MissionOnline.h"
#include "online/OnlineGameInfo.h"
#include "online/rules/RewardPackets.h"
#include "online/rules/Fas.h"
#include "online/rules/RulesWorld.h"
#include "online/rules/SimpleCommunication.h"
#include "online/rules/Support.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/platform/AchievementManager.h"
#include "save/progression/RewardWorld.h"
#include "save/progression/SavePropertyStats.h"

namespace {

// The session's slot objects and what the rules did.
struct Team {
  // The data is static because the hooks are lambdas without captures and can reach it no other
  // way.
  static inline bool bOnline = true, bHost = true, bRules = false;
  static inline int32_t nRule = 1, nOwn = 0;
  static inline SOrv7RulesObject aObj[16];
  static inline bool abHas[16] = {};
  static inline float fSkill = 0.0f;
  static inline std::vector<int32_t> cues, notices;
  static inline std::vector<std::vector<uint8_t>> radio, conditions;
  static inline bool bDesignationTaken = true;
  static inline int32_t nDesignations = 0;

  // Clears the data only; the hooks stay installed and see the new values at their next call.
  static void Reset() {
    bOnline = true, bHost = true, bRules = false, nRule = 1, nOwn = 0, fSkill = 0.0f;
    for (int32_t i = 0; i < 16; ++i) aObj[i] = SOrv7RulesObject{}, abHas[i] = false;
    cues.clear(), notices.clear(), radio.clear(), conditions.clear();
    bDesignationTaken = true, nDesignations = 0;
  }
  // A human (or bot) in slot n of team word uTeam, squad nSquad.
  static void Add(int32_t n, uint32_t uTeam, int32_t nSquad, bool bBot = false) {
    abHas[n] = true;
    aObj[n] = SOrv7RulesObject{};
    aObj[n].bOnlineRecord = true;
    aObj[n].bBot = bBot;
    aObj[n].bPlayer = !bBot;
    // Set nOwn before adding slots: the local flag is fixed here and does not follow a later
    // change of nOwn.
    aObj[n].bLocalPlayer = n == nOwn;
    aObj[n].bActive = true;
    aObj[n].uTeam = uTeam;
    aObj[n].nSlot = n;
    // A slot lives in two places, the object above and this player record, and the two must agree
    // on team and kind. Team word 0x40000000 becomes team 1; other words become team 0.
    SOrv7OnlinePlayerRecord& r = COrv7OnlineGameInfo::GetInstance().GetPlayerRecord(n);
    r.nPresent = 1;
    r.nKind = bBot ? 2 : 1;
    r.nSquad = nSquad;
    r.nTeam = uTeam == 0x40000000u ? 1 : 0;
  }
  // Builds three sets of hooks and installs them. The lambdas read Team when they are called, so a
  // test can switch host, rule or slots midway without installing again.
  static void Install() {
    SOrv7RewardWorld w;
    w.pfnIsOnline = [] { return bOnline; };
    w.pfnHasAuthority = [] { return bHost; };
    w.pfnMissionRules = [] { return bRules; };
    w.pfnRule = [] { return nRule; };
    w.pfnOwnSlot = [] { return nOwn; };
    w.pfnSlotKind = [](int32_t n) { return COrv7OnlineGameInfo::GetInstance().GetPlayerRecord(n).nKind; };
    SetRewardWorld(w);
    SOrv7RulesWorld r;
    // The caller gets a copy, so later edits to aObj show only at the next query. An empty slot
    // returns false and leaves the output untouched.
    r.pfnSlotObject = [](int32_t n, SOrv7RulesObject* p) {
      if (!abHas[n]) return false;
      *p = aObj[n];
      return true;
    };
    // A skill of 0 counts as no skill and returns false, which is the state after Reset.
    r.pfnSupportSkill = [](int32_t, float* pf) {
      *pf = fSkill;
      return fSkill != 0.0f;
    };
    r.pfnSupportReadyNotice = [](int32_t n, bool) { notices.push_back(n); };
    r.pfnSendSupportCondition = [](const uint8_t* p, uint32_t n) {
      conditions.emplace_back(p, p + n);
      return true;
    };
    SetRulesWorld(r);
    SOrv7CommCalls c;
    c.pfnPlaySound = [](int32_t, int32_t nCue, int32_t) { cues.push_back(nCue); };
    // A radio record is copied as four bytes; the tests read the message code from byte 1.
    c.pfnSendRadio = [](const uint8_t* p) { radio.emplace_back(p, p + 4); };
    c.pfnApplyDesignation = [](int32_t) {
      ++nDesignations;
      return bDesignationTaken;
    };
    COrv7SimpleCommunication::SetCalls(c);
  }
};

struct TeamPlayTest : ::testing::Test {
  // The order matters: Team::Reset comes before the hooks go in, and stats.Begin before the
  // experience manager is fetched for its parameters. The short values set here are what the times
  // and counts in the tests rest on.
  void SetUp() override {
    Team::Reset();
    COrv7OnlineGameInfo::GetInstance().Initialize();
    Team::Install();
    GetSaveRecord().Reset();
    stats.Begin();
    ASSERT_NE(stats.GetExpManager(), nullptr);
    COrv7ExpParameter& p = stats.GetExpManager()->GetParameter();
    p.SetFloat(64, 2.0f);  // display time
    p.SetFloat(66, 1.0f);  // partner refresh
    p.SetInt(69, 3);       // full charge
    comm.Clear();
    ResetUnlockedAchievements();
  }
  // The default hooks go back in so that no later test reaches Team through a singleton.
  void TearDown() override {
    comm.Clear();
    stats.End();
    SetRewardWorld(SOrv7RewardWorld{});
    SetRulesWorld(SOrv7RulesWorld{});
    COrv7SimpleCommunication::SetCalls(SOrv7CommCalls{});
    COrv7OnlineGameInfo::GetInstance().Initialize();
    ResetUnlockedAchievements();
    GetSaveRecord().Reset();
  }
  COrv7StatsManager& stats = COrv7StatsManager::GetInstance();
  COrv7SimpleCommunication& comm = COrv7SimpleCommunication::GetInstance();
};

constexpr uint32_t kTeamA = 0x20000000u, kTeamB = 0x40000000u;

TEST_F(TeamPlayTest, ASquadOfFiveListsTheThreeLowestOtherSlots) {
  for (int32_t n : {1, 3, 4, 7, 9}) Team::Add(n, kTeamA, 1);
  Team::Add(2, kTeamA, 0);   // another squad
  Team::Add(5, kTeamB, 1);   // the other team
  COrv7FAS fas;
  fas.Reset();
  // Slot 9 has four squad mates, 1, 3, 4 and 7, but a list holds three, so 7 drops out. Slot 1
  // does list 7, because its own others are 3, 4, 7 and 9. The relation is therefore not always
  // mutual: 1 is a partner of 9, but 9 is not one of 1.
  EXPECT_EQ(fas.GetPartnerCount(9), 3);
  EXPECT_EQ(fas.GetPartner(9, 0), 1);
  EXPECT_EQ(fas.GetPartner(9, 1), 3);
  EXPECT_EQ(fas.GetPartner(9, 2), 4);
  EXPECT_EQ(fas.GetPartner(9, 3), -1);
  EXPECT_EQ(fas.GetPartner(1, 2), 7);
  EXPECT_TRUE(fas.IsPartner(3, 1));
  EXPECT_FALSE(fas.IsPartner(3, 2));
  // Free places read as -1, yet -1 must not pass as a partner.
  EXPECT_FALSE(fas.IsPartner(3, -1));
  EXPECT_EQ(fas.GetPartnerCount(2), 0);

  // A partner who leaves keeps his place until the refresh; in battle royale nothing changes.
  Team::abHas[1] = false;
  // The refresh period is 1.0, so this half step changes nothing and the next one, reaching 1.0,
  // rebuilds the lists.
  fas.Update(0.5f);
  EXPECT_TRUE(fas.IsPartner(9, 1));
  fas.Update(0.5f);
  EXPECT_FALSE(fas.IsPartner(9, 1));
  Team::nRule = 2;
  Team::abHas[1] = true;
  // Five periods pass and slot 1 is back, but under rule 2 the old list stands.
  fas.Update(5.0f);
  EXPECT_FALSE(fas.IsPartner(9, 1));
}

TEST_F(TeamPlayTest, SupportChargeCallerAndActivity) {
  Team::Add(0, kTeamA, 0);
  Team::Add(1, kTeamA, 0);
  Team::Add(2, kTeamB, 0, true);  // a bot
  Team::Add(3, kTeamB, 0);
  COrv7Support& s = comm.GetSupport();
  // A copy is marked as down, so slot 3 itself stays up in the session.
  SOrv7RulesObject down = Team::aObj[3];
  down.bDown = true;
  // A bot never charges.
  for (int32_t i = 0; i < 5; ++i) s.OnKill(&Team::aObj[2], &down);
  EXPECT_EQ(s.GetCharge(2), 0);
  // Three kills fill slot 0 and slot 1; the charge stops at full.
  for (int32_t i = 0; i < 4; ++i) {
    s.OnKill(&Team::aObj[0], &down);
    s.OnKill(&Team::aObj[1], &down);
  }
  // Four kills against a full charge of 3 leave 3, not 4.
  EXPECT_EQ(s.GetCharge(0), 3);
  s.CheckReady();
  EXPECT_EQ(Team::notices, (std::vector<int32_t>{0, 1}));
  // Slot 0 shot down becomes the caller; slot 1 waits while the call stands.
  SOrv7RulesObject x0 = Team::aObj[0], x1 = Team::aObj[1];
  x0.bDown = x1.bDown = true;
  s.OnAircraftDestroyed(x0, 0);
  s.OnAircraftDestroyed(x1, 0);
  EXPECT_EQ(s.GetCaller(0), 0);
  EXPECT_TRUE(s.IsLocalCaller());
  // Respawned with the support weapon: the charge is spent; firing it makes the support active.
  COrv7OnlineGameInfo::GetInstance().GetPlayerRecord(0).nArmsId = COrv7Support::kSupportWeapon;
  // Spawning spends the charge here because the player record, set just above, names the support
  // weapon as the slot's arms.
  s.OnAircraftSpawned(Team::aObj[0]);
  EXPECT_EQ(s.GetCharge(0), 0);
  s.OnWeaponFired(COrv7Support::kSupportWeapon, Team::aObj[0]);
  EXPECT_EQ(s.GetActive(0), 0);
  EXPECT_FLOAT_EQ(s.GetActiveTime(0), 30.0f);
  s.OnAircraftDestroyed(x1, 0);
  EXPECT_EQ(s.GetCaller(0), 0);  // still the call: slot 1 waits
  // The active time is 30 seconds, so 31 steps of one second run past its end and free both the
  // call and the active place.
  for (int32_t i = 0; i < 31; ++i) s.Update(1.0f);
  EXPECT_EQ(s.GetCaller(0), COrv7Support::kNone);
  EXPECT_EQ(s.GetActive(0), COrv7Support::kNone);
  // Slot 1 still has its full charge from the kills above, so being shot down again now makes it
  // the caller.
  s.OnAircraftDestroyed(x1, 0);
  EXPECT_EQ(s.GetCaller(0), 1);
  // The first send passes on the changed state; the second finds nothing new and must not add a
  // packet.
  EXPECT_TRUE(s.SendIfChanged());
  EXPECT_FALSE(s.SendIfChanged());
  ASSERT_EQ(Team::conditions.size(), 1u);
  EXPECT_EQ(Team::conditions.back().size(), COrv7Support::kConditionSize);
}

TEST_F(TeamPlayTest, TheSupportConditionComesFromTheHostOnly) {
  Team::Add(0, kTeamA, 0);
  COrv7Support& s = comm.GetSupport();
  // Byte 0 is the caller of team 0, and the 9 is the charge of slot 1, stored as 3. The remaining
  // bytes are zero.
  const uint8_t ab[18] = {3, 255, 2, 9, 2};
  EXPECT_FALSE(s.ApplyCondition(ab, 18));  // the host keeps its own
  Team::bHost = false;
  // One byte short of the 18 is refused even on a client.
  EXPECT_FALSE(s.ApplyCondition(ab, 17));
  ASSERT_TRUE(s.ApplyCondition(ab, 18));
  EXPECT_EQ(s.GetCaller(0), 3);
  EXPECT_EQ(s.GetStoredCharge(1), 3);  // capped at full
  // Under mission rules a record that was accepted a moment ago is refused.
  Team::bRules = true;
  EXPECT_FALSE(s.ApplyCondition(ab, 18));
}

TEST_F(TeamPlayTest, BattleRoyaleHasOneCallerAtATime) {
  Team::nRule = 2;
  Team::Add(0, kTeamA, 0);
  Team::Add(1, kTeamB, 0);
  COrv7Support& s = comm.GetSupport();
  for (int32_t n : {0, 1}) {
    // With two slots, 1 - n is the other one, so each fills its charge with three kills of the
    // other.
    SOrv7RulesObject v = Team::aObj[1 - n];
    v.bDown = true;
    for (int32_t i = 0; i < 3; ++i) s.OnKill(&Team::aObj[n], &v);
  }
  SOrv7RulesObject x0 = Team::aObj[0], x1 = Team::aObj[1];
  x0.bDown = x1.bDown = true;
  s.OnAircraftDestroyed(x1, 0);
  s.OnAircraftDestroyed(x0, 0);
  // Slot 1 is on kTeamB but shows up under index 0: in mode 2 both teams share one call, and slot
  // 0, shot down later, has to wait.
  EXPECT_EQ(s.GetCaller(0), 1);
  EXPECT_EQ(COrv7Support::TeamIndex(0), 0);
}

// A frame with the flags a flying player needs for messages; the tests add presses and offers to
// it.
SOrv7CommFrame Flying() {
  SOrv7CommFrame f;
  f.bAircraft = f.bOnlineRecord = f.bActive = f.bDfm = true;
  f.bMissionRunning = true;
  return f;
}

TEST_F(TeamPlayTest, QuickMessagesTheFirstButtonWins) {
  Team::Add(0, kTeamA, 0);
  comm.Init();
  SOrv7CommFrame f = Flying();
  // Two bits are pressed at once; the lower one, 2, wins and is sent as code 2.
  f.uPressed = 2u | 4u;  // actions 27 and 28
  comm.Update(1.0f / 60, f);
  ASSERT_EQ(Team::radio.size(), 1u);
  EXPECT_EQ(Team::radio[0][1], 2);
  EXPECT_EQ(comm.GetDisplayCode(), 2);
  EXPECT_EQ(Team::cues, (std::vector<int32_t>{39}));
  EXPECT_EQ(comm.GetLastRadioSender(), 0);
  // Within the display time another button is refused and nothing is sent.
  f.uPressed = 1u;
  // Only 1/60 of the 2 second display time has passed, so the press yields the refusal cue 40
  // instead of 39.
  comm.Update(1.0f / 60, f);
  EXPECT_EQ(Team::radio.size(), 1u);
  EXPECT_EQ(Team::cues.back(), 40);
  // Offline nothing runs.
  Team::bOnline = false;
  // 200 frames of 1/60 last about 3.3 seconds, longer than the display time, so it is being
  // offline that keeps the radio silent and not the earlier message.
  for (int32_t i = 0; i < 200; ++i) comm.Update(1.0f / 60, f);
  EXPECT_EQ(Team::radio.size(), 1u);
}

TEST_F(TeamPlayTest, ABusyRadioSendsButRefusesLocally) {
  Team::Add(0, kTeamA, 0);
  comm.Init();
  SOrv7CommFrame f = Flying();
  f.bRadioFree = false;
  f.bRadioPendingOther = true;
  f.uPressed = 2u;
  // The record goes out although the radio is taken, but the sender's own display stays at 0 and
  // the refusal cue plays.
  comm.Update(1.0f / 60, f);
  ASSERT_EQ(Team::radio.size(), 1u);
  EXPECT_EQ(comm.GetDisplayCode(), 0);
  EXPECT_EQ(Team::cues, (std::vector<int32_t>{40}));
}

TEST_F(TeamPlayTest, ADesignationHeldPastTheHoldTimeIsCarriedOut) {
  Team::Add(0, kTeamA, 0);
  comm.Init();
  SOrv7CommFrame f = Flying();
  // Both offers can be taken; the one with 300 is expected to win over the one with 500.
  f.aOffer[1] = SOrv7CommOffer{true, 6, true, 300.0f, 77, true, true};
  f.aOffer[2] = SOrv7CommOffer{true, 3, true, 500.0f, 78, true, true};
  f.uPressed = 1u;
  comm.Update(0.1f, f);
  EXPECT_EQ(comm.GetCandidate(), 1);
  EXPECT_EQ(comm.GetCandidateKind(), 2);
  EXPECT_TRUE(comm.IsDesignating());
  EXPECT_TRUE(Team::radio.empty());  // an offer in view holds the quick messages back
  // uPressed carries the press and not the hold, so the designation has to go on without it.
  f.uPressed = 0;
  // The loop stops in the frame that carries the designation out, so that the checks below see
  // that frame; the next one already ends it.
  for (int32_t i = 0; i < 9 && Team::nDesignations == 0; ++i) comm.Update(0.1f, f);
  EXPECT_EQ(Team::nDesignations, 1);
  EXPECT_EQ(comm.GetDisplayCode(), 7);
  EXPECT_EQ(Team::cues.back(), 39);
  // The next frame ends it (reset request).
  comm.Update(0.1f, f);
  EXPECT_FALSE(comm.IsDesignating());

  // A designation whose offer lapses ends without effect.
  f.uPressed = 1u;
  comm.Update(0.1f, f);
  ASSERT_TRUE(comm.IsDesignating());
  f.uPressed = 0;
  // The offer lapses before the hold time is over, so the count of designations must stay at 1.
  f.aOffer[1].bStillValid = false;
  comm.Update(0.1f, f);
  EXPECT_FALSE(comm.IsDesignating());
  EXPECT_EQ(Team::nDesignations, 1);
}

TEST_F(TeamPlayTest, ReceivedRadioRecordsAreTheSendersOwn) {
  const uint8_t ab[4] = {3, 2, 0xFF, 0xFF};
  // Byte 0 names slot 3 as the sender. A record that arrives from member 4 is refused, and the
  // same bytes from member 3 are taken.
  EXPECT_FALSE(comm.ReceiveRadio(ab, 4, 4));
  EXPECT_TRUE(comm.ReceiveRadio(ab, 4, 3));
  EXPECT_EQ(comm.GetLastRadioSender(), 3);
  // Code 9 is refused even from the right sender, while 100 below is accepted and unlocks
  // achievement 40.
  const uint8_t bad[4] = {3, 9, 0, 0};
  EXPECT_FALSE(comm.ReceiveRadio(bad, 4, 3));
  const uint8_t notice[4] = {3, 100, 0, 0};
  EXPECT_TRUE(comm.ReceiveRadio(notice, 4, 3));
  EXPECT_TRUE(IsAchievementUnlocked(40));
}

// The records themselves: a quick message and a point message go out through the channel's
// loopback list and come in at another member through the receivers and their sender checks.
TEST_F(TeamPlayTest, QuickAndPointMessagesTravelToTheOtherMember) {
  // The destructor also runs when an ASSERT leaves the test early, so the installed receivers, the
  // local member and the queues do not leak into later tests.
  struct Restore {
    ~Restore() {
      COrv7RewardPackets::Install(false);
      COrv7MissionOnline::SetLocalMember(0);
      COrv7MissionOnline::GetLoopback().clear();
      COrv7MissionOnline::GetReceived().clear();
    }
  } restore;
  COrv7MissionOnline::GetLoopback().clear();
  COrv7RewardPackets::Install(true);
  // The hooks are read, changed in one place and set again, so the rest of Team's lambdas stay in
  // force.
  SOrv7RewardWorld w = GetRewardWorld();
  w.pfnSendPointMessage = &COrv7RewardPackets::SendPointMessage;
  SetRewardWorld(w);
  SOrv7CommCalls c = COrv7SimpleCommunication::GetCalls();
  c.pfnSendRadio = &COrv7RewardPackets::SendQuickMessage;
  COrv7SimpleCommunication::SetCalls(c);
  Team::Add(0, kTeamA, 0);
  Team::Add(1, kTeamA, 0);
  COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember = 0;
  // The host (member 0) presses action 27 and pays slot 1 a revenge bonus.
  comm.Init();
  SOrv7CommFrame f = Flying();
  f.uPressed = 2u;
  comm.Update(1.0f / 60, f);
  stats.GetExpManager()->AwardBonus(1, COrv7ExpManager::kBonusRevenge, 40);
  // The bonus is awarded first and Update follows; the two packets checked below are the radio
  // record from the frame above and this point message.
  stats.GetExpManager()->Update(1.0f / 60);
  // The packets are copied before the list is cleared; the copy is what reaches member 1.
  std::vector<COrv7MissionOnline::SPacket> sent = COrv7MissionOnline::GetLoopback();
  COrv7MissionOnline::GetLoopback().clear();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].nType, COrv7RewardPackets::kQuickMessage);
  EXPECT_EQ(sent[1].nType, COrv7RewardPackets::kPointMessage);
  EXPECT_EQ(sent[1].nMember, 1);
  // Member 1, a client, takes both; the same point message from member 2 is refused.
  comm.Clear();
  Team::bHost = false;
  Team::nOwn = 1;
  COrv7MissionOnline::SetLocalMember(1);
  COrv7MissionOnline::SPacket forged = sent[1];
  forged.nSender = 2;
  sent.push_back(forged);
  for (const COrv7MissionOnline::SPacket& p : sent) ASSERT_TRUE(COrv7MissionOnline::Receive(p));
  // Receive takes in all three packets without judging the sender; that check comes here, so two
  // are applied and the one marked as from member 2 is not.
  EXPECT_EQ(COrv7MissionOnline::ApplyReceived(COrv7MissionOnline::GetReceived()), 2);
  EXPECT_EQ(comm.GetLastRadioSender(), 0);
  EXPECT_EQ(GetSaveRecord().GetStats().GetResult(1, 14 + COrv7ExpManager::kBonusRevenge), 40);
}

}  // namespace
