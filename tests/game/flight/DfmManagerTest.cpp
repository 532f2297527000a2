/*
 * Checks how the host arbitrates requests between aircraft, along with the manager that owns the
 * arbitration and the recorder, the loading of tuning tables, some online helpers and the lag of
 * the player distance part. A test builds a request, posts it at a chosen mission time, calls
 * Resolve or Update, and then reads the state of the record and the packets left in the loopback.
 * Play mode, mission time, loopback, tuning tables and recorder instance are global, so fixtures
 * and tests set them before use and put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "file/dpl/DplPackage.h"
#include "file/dpl/DplTestUtil.h"
#include "file/dpl/DplWriter.h"
#include "game/flight/DFM.h"
#include "game/flight/DfmArbitration.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmPlayerDistChange.h"
#include "game/flight/OnlineDfm.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "online/MissionOnline.h"

namespace {

using namespace ORV;
using Arb = COrv7DFM_Arbitration;

// Stands in for the online part of an aircraft: it reports nothing accepted or waiting and keeps a
// copy of every answer, so a test can see grants that are delivered locally instead of by packet.
struct AnswerLog : COrv7Obj_OnlineDfm {
  std::vector<SDfmData> answers;
  bool IsAccepted(const int32_t*) override { return false; }
  bool IsWaiting(const int32_t*) override { return false; }
  void ClearRequestFor(COrv7ObjBase*) override {}
  void ClearRequest(const int32_t*) override {}
  void ClearAnswerFor(COrv7ObjBase*) override {}
  void ClearAnswer(const int32_t*) override {}
  void SetRequest(const SDfmData&) override {}
  void OnAnswer(const SDfmData& d, const float*) override { answers.push_back(d); }
};

// Hands out the log as the component's online part; without this override the answers would not
// reach it.
struct Dfm : COrv7Obj_Dfm {
  AnswerLog online;
  COrv7Obj_OnlineDfm* GetOnlineDfmB() override { return &online; }
};

// Stub aircraft steered through public fields. Its online component is not attached through
// m_pOnline until a test does so, which leaves an aircraft without a member slot by default.
struct Aircraft : COrv7ObjBase {
  Aircraft() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
    dfm.SetOwner(this);
  }
  bool bPlayer = false, bOther = false, bBot = false, bScripted = false;
  float fThrottle = 0.0f;
  Dfm dfm;
  COrv7Obj_Online online;
  bool IsPlayer() const override { return bPlayer; }
  bool IsOtherPlayer() const override { return bOther; }
  bool IsBot() const override { return bBot; }
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  bool IsOnScriptedPath() override { return bScripted; }
  float GetThrottle() override { return fThrottle; }
};

// The tests compare raw state numbers: 0 is an empty record, 1 and 2 wait for a client's
// acknowledgement, 3 is pending, 4 is pending with the host's own delay, and 9, 11 and 13 are
// granted, depending on the kind.
class DfmArbitrationTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(m.get());
    CreateMissionManager();
    COrv7PlayMode::Set(true, true, true);
    // The loopback is shared by all tests, so packets of an earlier one would spoil the counts.
    COrv7MissionOnline::GetLoopback().clear();
    for (int i = 0; i < kCount; ++i) {
      a[i] = std::make_unique<Aircraft>();
      a[i]->m_nSide = 2;
      ASSERT_EQ(m->RegisterObj(a[i].get(), 10 + i), 10 + i);
    }
    // Starting at 100 s leaves room for stamps several seconds in the past that are still
    // positive.
    At(100.0f);
  }
  void TearDown() override {
    for (auto& p : a) m->UnregisterObj(p.get(), p->m_nObjId);
    DeleteMissionManager();
    COrv7PlayMode::Set(true, true, false);
    SetCurrentObjManager(nullptr);
  }
  void At(float t) { g_pMissionManager->m_fMissionTime = t; }
  // Aircraft i as the player (member 0) or another player of a member slot.
  void Member(int i, int nMember) {
    // SetMemberSlot is given only the aircraft, so the index and the m_pOnline pointer have to be
    // in place before it is called.
    a[i]->online.m_nMemberIndex = nMember;
    a[i]->m_pOnline = &a[i]->online;
    (nMember == 0 ? a[i]->bPlayer : a[i]->bOther) = true;
    m->SetMemberSlot(a[i].get());
  }
  // Builds a request stamped with the current mission time; tests that need an older or later
  // stamp overwrite fRequestTime afterwards.
  SDfmData Request(int nRequester, int nTarget, int nKind, int nSlot = 0) {
    SDfmData d;
    d.hRequester.Set(a[nRequester].get());
    d.hTarget.Set(a[nTarget].get());
    d.uSlot = static_cast<uint8_t>(nSlot);
    d.uKind = static_cast<uint8_t>(nKind);
    d.fRequestTime = g_pMissionManager->m_fMissionTime;
    return d;
  }
  // Uses the request's own stamp as its sending time. Tests of cancels call PostRequest directly,
  // because there the two times differ.
  void Post(const SDfmData& d, int nMember) { arb.PostRequest(d, d.fRequestTime, nMember); }

  static constexpr int kCount = 8;
  std::unique_ptr<COrv7ObjManager> m = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<Aircraft> a[kCount];
  Arb arb;
};

TEST_F(DfmArbitrationTest, DefaultTimingsAndGrantDurations) {
  EXPECT_FLOAT_EQ(Arb::GetRequestLife(), 1.5f);
  EXPECT_FLOAT_EQ(Arb::GetLocalDelay(), 1.5f);
  EXPECT_FLOAT_EQ(Arb::GetGrantMargin(), 1.0f);
  EXPECT_FLOAT_EQ(Arb::GetBase(), 4.0f);
  // Kinds 2 and 4, 5 and 6, and 7 and 8 share a duration; kind 9 has none and gives 0.
  const struct {
    int nKind;
    float fDuration;
  } kCases[] = {{2, 8.0f}, {4, 8.0f}, {3, 7.0f}, {5, 6.9f}, {6, 6.9f}, {7, 9.0f}, {8, 9.0f}, {9, 0.0f}};
  for (const auto& c : kCases) EXPECT_FLOAT_EQ(Arb::GetGrantDuration(c.nKind), c.fDuration) << c.nKind;
}

TEST_F(DfmArbitrationTest, GrantLastsTheKindsDurationPlusLatencyAndMargin) {
  Member(1, 1);
  const struct {
    int nKind;
    int nState;
    int nCode;
    float fDuration;
  } kCases[] = {{2, 9, 21, 8.0f}, {3, 9, 22, 7.0f}, {5, 11, 23, 6.9f}, {6, 13, 25, 6.9f}, {7, 9, 21, 9.0f}};
  // Each kind has a granted state and an answer code of its own: 2 and 7 give state 9 with code
  // 21, 3 gives the same state with code 22, 5 gives 11 with 23, and 6 gives 13 with 25.
  for (const auto& c : kCases) {
    arb.Reset();
    COrv7MissionOnline::GetLoopback().clear();
    At(100.0f);
    SDfmData d = Request(1, 2, c.nKind);
    d.fRequestTime = 99.75f;  // sent a quarter second ago: latency twice that
    arb.m_afMemberLatency[1] = 0.5f;  // as much as the host measured for the member
    Post(d, 1);
    Arb::SRecord& r = arb.GetMemberRecord(1, 0);
    ASSERT_EQ(r.nState, 3) << c.nKind;
    EXPECT_FLOAT_EQ(r.fLatency, 0.5f);
    arb.Resolve();
    EXPECT_EQ(r.nState, c.nState) << c.nKind;
    // For kind 2 this is 100 + 0.5 + 8 + 1 = 109.5: the time of the grant, the latency, the
    // duration and the margin.
    EXPECT_FLOAT_EQ(r.fGrantEnd, 100.0f + 0.5f + c.fDuration + 1.0f) << c.nKind;
    ASSERT_EQ(COrv7MissionOnline::GetLoopback().size(), 1u);
    const COrv7MissionOnline::SPacket& p = COrv7MissionOnline::GetLoopback()[0];
    EXPECT_EQ(p.nType, 21);
    EXPECT_EQ(p.nMember, 1);
    SDfmData sent;
    // The packet holds plain bytes, so the record is copied out instead of being read through a
    // cast pointer, which could break alignment and aliasing rules.
    std::memcpy(&sent, p.auData, sizeof(sent));
    EXPECT_EQ(sent.uKind, c.nCode);
    EXPECT_FLOAT_EQ(sent.fSecondTime, 100.0f);
  }
}

TEST_F(DfmArbitrationTest, EarlierRequestWinsAndEqualTimesKeepTheirOrder) {
  Member(1, 1);
  Member(2, 2);
  // Both ask about each other: the one that reached the host first is granted, the other held,
  // whatever their stamps say.
  SDfmData d1 = Request(1, 2, 2);
  SDfmData d2 = Request(2, 1, 2);
  d1.fRequestTime = 99.0f;
  d2.fRequestTime = 99.5f;
  At(99.8f);
  // Aircraft 2 arrives at 99.8 and aircraft 1 at 100.0, so 2 wins although its stamp of 99.5 is
  // later than 99.0. The loser is not refused but stays pending in state 3.
  Post(d2, 2);
  At(100.0f);
  Post(d1, 1);
  arb.Resolve();
  EXPECT_EQ(arb.GetMemberRecord(2, 0).nState, 9);
  EXPECT_EQ(arb.GetMemberRecord(1, 0).nState, 3);
  // Equal arrivals: the first in table order wins.
  arb.Reset();
  d1.fRequestTime = 99.6f;
  d2.fRequestTime = 99.5f;
  // Both arrive at 100.0. Member 1 comes first in the table and wins, again in spite of the later
  // stamp of 99.6.
  Post(d1, 1);
  Post(d2, 2);
  arb.Resolve();
  EXPECT_EQ(arb.GetMemberRecord(1, 0).nState, 9);
  EXPECT_EQ(arb.GetMemberRecord(2, 0).nState, 3);
}

TEST_F(DfmArbitrationTest, RequesterChasedByAnotherCandidatesTargetIsHeld) {
  Member(1, 1);
  Member(2, 2);
  // Aircraft 3 chases aircraft 1 and is itself the target that member 2 asks for. That holds back
  // member 1, even though its own target, aircraft 4, has nothing to do with it and its request
  // was posted first.
  a[3]->dfm.m_hChaseTarget.Set(a[1].get());
  SDfmData d1 = Request(1, 4, 2);
  d1.fRequestTime = 99.5f;
  Post(d1, 1);
  Post(Request(2, 3, 2), 2);
  arb.Resolve();
  EXPECT_EQ(arb.GetMemberRecord(1, 0).nState, 3) << "its rival's target chases it";
  EXPECT_EQ(arb.GetMemberRecord(2, 0).nState, 9);
}

TEST_F(DfmArbitrationTest, StableSortKeepsEqualTimes) {
  Arb::SRecord r[7];
  const float kTimes[7] = {3, 1, 2, 1, 3, 0, 1};
  Arb::SRecord* pp[7];
  Arb::SRecord* scratch[7];
  for (int i = 0; i < 7; ++i) {
    r[i].fRequestTime = kTimes[i];
    pp[i] = &r[i];
  }
  SortDfmCandidates(pp, 7, scratch);
  // Indices in the order of their times: 0 at index 5, then 1 at 1, 3 and 6, 2 at index 2, and 3
  // at 0 and 4. Equal times keep their rising indices.
  const int kOrder[7] = {5, 1, 3, 6, 2, 0, 4};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(pp[i], &r[kOrder[i]]) << i;
  // All 80 records, many of equal time, as a stable sort orders them.
  std::vector<Arb::SRecord> all(Arb::kRecords);
  std::vector<Arb::SRecord*> p80, s80(all.size()), expected;
  for (size_t i = 0; i < all.size(); ++i) {
    // This spreads the 80 records over only eleven different times, so each time occurs seven or
    // eight times and an unstable sort would show.
    all[i].fRequestTime = static_cast<float>((i * 37) % 11);
    p80.push_back(&all[i]);
  }
  expected = p80;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Arb::SRecord* x, const Arb::SRecord* y) { return x->fRequestTime < y->fRequestTime; });
  // The scratch array has as many entries as there are candidates, as in the small case above.
  SortDfmCandidates(p80.data(), static_cast<int32_t>(p80.size()), s80.data());
  EXPECT_EQ(p80, expected);
}

TEST_F(DfmArbitrationTest, PursuerCountLimitsGrants) {
  for (int i = 1; i <= 3; ++i) Member(i, i);
  // Sets only the count and leaves the list itself empty, which is enough for the limit of four.
  a[7]->dfm.m_nPursuerCount = 4;
  Post(Request(1, 7, 2), 1);
  arb.Resolve();
  EXPECT_EQ(arb.GetMemberRecord(1, 0).nState, 3) << "a target with four pursuers";
  a[7]->dfm.m_nPursuerCount = 3;
  Post(Request(2, 7, 2), 2);
  Post(Request(3, 7, 2), 3);
  // Member 1's held request is still pending and competes again, so three requests meet one free
  // place. A grant given within this call must count at once, or all three would see three
  // pursuers and pass.
  arb.Resolve();
  int nGranted = 0;
  for (int i = 1; i <= 3; ++i) nGranted += arb.GetMemberRecord(i, 0).nState == 9;
  EXPECT_EQ(nGranted, 1) << "three pursuers: one more this frame";
}

TEST_F(DfmArbitrationTest, HostsOwnRequestWaitsTheLocalDelayKind3None) {
  Member(0, 0);
  // The host's own request of kind 2 starts in state 4 and has to wait 1.5 s, which gives remote
  // requests time to arrive. Posted at 100.0, it is still held at 101.49 and granted at 101.51.
  Post(Request(0, 2, 2), 0);
  Post(Request(0, 3, 3, 1), 0);
  Arb::SRecord& r2 = arb.GetMemberRecord(0, 0);
  Arb::SRecord& r3 = arb.GetMemberRecord(0, 1);
  EXPECT_EQ(r2.nState, 4);
  EXPECT_FLOAT_EQ(r2.fLatency, 0.0f);
  At(100.01f);
  arb.Resolve();
  // Kind 3 has no such delay and is granted by the first Resolve.
  EXPECT_EQ(r3.nState, 9);
  EXPECT_EQ(r2.nState, 4);
  At(101.49f);
  arb.Resolve();
  EXPECT_EQ(r2.nState, 4);
  // The request life is also 1.5 s, so without a renewal the request would run out just as its
  // delay ends.
  r2.fExpiry = 200.0f;  // renewed meanwhile
  At(101.51f);
  arb.Resolve();
  EXPECT_EQ(r2.nState, 9);
  // One answer for each grant, the kind 3 one first with code 22.
  ASSERT_EQ(a[0]->dfm.online.answers.size(), 2u) << "the host's own answers stay local";
  EXPECT_EQ(a[0]->dfm.online.answers[0].uKind, 22);
  EXPECT_TRUE(COrv7MissionOnline::GetLoopback().empty());
}

TEST_F(DfmArbitrationTest, Kind15RenewsAFreeBotsKind7AndIsIgnoredFromAPlayer) {
  a[4]->m_attribute.m_uControl |= 1u;  // an auto-pilot aircraft
  // The aircraft has no member slot, so its request is kept in the free-bot table and not among
  // the member records.
  Post(Request(4, 2, 7), 0);
  Arb::SRecord& f = arb.m_freeBot[0];
  ASSERT_EQ(f.nState, 4);
  At(101.0f);
  Post(Request(4, 2, 15), 0);
  // A renewal does not store its own kind: the record stays kind 7, with its last time moved to
  // 101 and its expiry to 101 + 1.5 = 102.5.
  EXPECT_EQ(f.nKind, 7);
  EXPECT_FLOAT_EQ(f.fLastTime, 101.0f);
  EXPECT_FLOAT_EQ(f.fExpiry, 102.5f);
  // Free-bot requests come only from the host's own member.
  At(102.0f);
  Post(Request(4, 3, 7), 1);
  // The request from member 1 named aircraft 3; the record still points to aircraft 2, so it was
  // ignored.
  EXPECT_TRUE(f.hTarget.IsObject(a[2].get()));

  Member(1, 1);
  At(100.0f);
  Post(Request(1, 2, 7), 1);
  At(100.5f);
  Post(Request(1, 2, 15), 1);
  // From a player's aircraft kind 15 renews nothing, and the last time stays at the 100 of the
  // first request.
  EXPECT_FLOAT_EQ(arb.GetMemberRecord(1, 0).fLastTime, 100.0f);
}

// The host's clock and state decide: a backdated stamp buys no longer grant, a chaser already
// among the target's pursuers is counted once, a target gone before the resolution is granted
// nothing.
TEST_F(DfmArbitrationTest, TheHostsClockAndStateDecideNotAClientsStamp) {
  for (int i = 1; i <= 4; ++i) Member(i, i);
  // Equal latencies for both members leave the stamps, 98.6 and 99.9, as the only thing that could
  // make the two grant ends differ.
  arb.m_afMemberLatency[1] = arb.m_afMemberLatency[2] = 0.2f;
  SDfmData backdated = Request(1, 5, 2);
  backdated.fRequestTime = 98.6f;
  SDfmData fresh = Request(2, 6, 2);
  fresh.fRequestTime = 99.9f;
  Post(backdated, 1);
  Post(fresh, 2);
  // The order time is the arrival on the host's clock, not the stamp of 98.6.
  EXPECT_FLOAT_EQ(Arb::GetOrderTime(arb.GetMemberRecord(1, 0)), 100.0f);
  arb.Resolve();
  ASSERT_EQ(arb.GetMemberRecord(1, 0).nState, 9);
  ASSERT_EQ(arb.GetMemberRecord(2, 0).nState, 9);
  EXPECT_FLOAT_EQ(arb.GetMemberRecord(1, 0).fGrantEnd, arb.GetMemberRecord(2, 0).fGrantEnd);

  // Member 3 is granted aircraft 7 and its chase begins (a pursuer of 7) before the chase-start
  // hook clears its record; with two more pursuers, member 4 is the fourth.
  arb.Reset();
  Post(Request(3, 7, 2), 3);
  arb.Resolve();
  ASSERT_EQ(arb.GetMemberRecord(3, 0).nState, 9);
  // Aircraft 3 is now both a granted requester and a listed pursuer of 7. Counted twice it would
  // bring the total to four and shut out member 4; counted once it makes three, and one place is
  // left.
  for (int i : {3, 5, 6}) ASSERT_EQ(a[7]->dfm.AddPursuer(a[i].get()), 0);
  ASSERT_EQ(a[7]->dfm.m_nPursuerCount, 3);
  Post(Request(4, 7, 2), 4);
  arb.Resolve();
  EXPECT_EQ(arb.GetMemberRecord(4, 0).nState, 9) << "the granted chaser counts once";
  a[7]->dfm.ClearPursuers();

  // The target's slot holds another aircraft by the resolution.
  arb.Reset();
  COrv7MissionOnline::GetLoopback().clear();
  Post(Request(1, 6, 2), 1);
  Arb::SRecord& r = arb.GetMemberRecord(1, 0);
  // Changing the generation makes the handle stale while its id stays the same, as if the slot had
  // been reused.
  r.hTarget.m_uGeneration ^= 1;
  arb.Resolve();
  EXPECT_EQ(r.nState, 0);
  // Such a record is emptied and counted as refused, and no packet is sent for it.
  EXPECT_EQ(arb.m_nRefused, 1u);
  EXPECT_TRUE(COrv7MissionOnline::GetLoopback().empty());
}

TEST_F(DfmArbitrationTest, AheadRequestAsksForAnAcknowledgement) {
  Member(1, 1);
  SDfmData d = Request(1, 2, 2);
  // The stamp lies half a second ahead of the host's clock, so the host cannot work out a delay
  // from it and has to ask the client first.
  d.fRequestTime = 100.5f;
  Post(d, 1);
  Arb::SRecord& r = arb.GetMemberRecord(1, 0);
  // State 1 means that the question is still to be sent; Update sends it as kind 18 and moves on
  // to state 2, where the record waits for kind 19.
  ASSERT_EQ(r.nState, 1);
  arb.Update();
  EXPECT_EQ(r.nState, 2);
  ASSERT_EQ(COrv7MissionOnline::GetLoopback().size(), 1u);
  SDfmData sent;
  std::memcpy(&sent, COrv7MissionOnline::GetLoopback()[0].auData, sizeof(sent));
  EXPECT_EQ(sent.uKind, 18);
  // An answer timed outside [request time, now] is not the client's.
  At(100.75f);
  SDfmData ack = d;
  ack.uKind = 19;
  // The valid range is 100.5 to 100.75, so 100.9 is too late, 100.4 too early and 100.6 is
  // accepted. A bad answer leaves the record waiting and does not drop it.
  ack.fSecondTime = 100.9f;
  arb.OnAcknowledge(ack, 1);
  EXPECT_EQ(r.nState, 2);
  ack.fSecondTime = 100.4f;
  arb.OnAcknowledge(ack, 1);
  EXPECT_EQ(r.nState, 2);
  ack.fSecondTime = 100.6f;
  arb.OnAcknowledge(ack, 1);
  EXPECT_EQ(r.nState, 3);
  // The round trip since the host asked at 100.0, on its own clock, not the answer's stamp.
  EXPECT_NEAR(r.fLatency, 0.75f, 1e-5f);
  // The measured value is also stored for the member, so later requests from it can use it.
  EXPECT_NEAR(arb.m_afMemberLatency[1], 0.75f, 1e-5f);
}

TEST_F(DfmArbitrationTest, BadClientRecordsAreDropped) {
  Member(1, 1);
  Member(2, 2);
  const struct {
    const char* what;
    int nSlot, nSender;
    float fTime;
    bool bBadTarget;
  } kCases[] = {
      {"slot above 3", 4, 1, 100.0f, false},      {"member outside 0..15", 0, 16, 100.0f, false},
      {"negative member", 0, -1, 100.0f, false},  {"more than 10 s off", 0, 1, 89.9f, false},
      {"negative time", 0, 1, -1.0f, false},      {"unresolved target", 0, 1, 100.0f, true},
      {"another member's aircraft", 0, 2, 100.0f, false}, {"not a number", 0, 1, NAN, false},
  };
  for (const auto& c : kCases) {
    // Starts each case from empty records, so a record wrongly filled by one case is not blamed on
    // the next.
    arb.Reset();
    SDfmData d = Request(1, 3, 2, c.nSlot);
    d.fRequestTime = c.fTime;
    if (c.bBadTarget) d.hTarget.m_uGeneration ^= 1;
    // The stamp and the sending time are both the time under test.
    arb.PostRequest(d, c.fTime, c.nSender);
    // Searches every member record, since a bad slot or member number could have landed anywhere
    // in the table.
    for (const Arb::SRecord& r : arb.m_member) EXPECT_EQ(r.nState, 0) << c.what;
  }
  // A bot speaks only through the host's member.
  a[5]->bBot = true;
  a[5]->online.m_nMemberIndex = 3;
  a[5]->m_pOnline = &a[5]->online;
  m->SetMemberSlot(a[5].get());
  Post(Request(5, 3, 2), 1);
  EXPECT_EQ(arb.GetMemberRecord(3, 0).nState, 0);
  Post(Request(5, 3, 2), 0);
  EXPECT_EQ(arb.GetMemberRecord(3, 0).nState, 3);
}

TEST_F(DfmArbitrationTest, LatencyIsClampedToTwiceTheRequestLife) {
  Member(1, 1);
  SDfmData d = Request(1, 2, 2);
  // The stamp is 8 s old, which doubled gives 16 s, and the measured latency is 5 s. Both exceed
  // the limit of 2 * 1.5 = 3. The age itself is still within the 10 s that a request may be off.
  d.fRequestTime = 92.0f;
  arb.m_afMemberLatency[1] = 5.0f;
  Post(d, 1);
  EXPECT_FLOAT_EQ(arb.GetMemberRecord(1, 0).fLatency, 3.0f);
}

TEST_F(DfmArbitrationTest, UnmatchedCancelIsIgnoredAndAMatchingOneFrees) {
  Member(1, 1);
  // A cancel naming a request the host never had (the request it names stays cancelled).
  SDfmData stray = Request(1, 2, 28);
  stray.fRequestTime = 99.0f;
  // For a cancel the two times mean different things: fRequestTime names the request to withdraw,
  // and the second argument is when the cancel itself was sent.
  arb.PostRequest(stray, 100.0f, 1);
  EXPECT_EQ(arb.GetMemberRecord(1, 0).nState, 0);
  const SDfmData d = Request(1, 2, 2);
  Post(d, 1);
  At(100.5f);
  SDfmData cancel = Request(1, 2, 28);
  cancel.fRequestTime = 100.0f;  // the time of the request to cancel
  arb.PostRequest(cancel, 100.5f, 1);
  EXPECT_EQ(arb.GetMemberRecord(1, 0).nState, 0);
  // A cancel gives up the member number too, unlike an expiry, which empties the state but leaves
  // the number in place.
  EXPECT_EQ(arb.GetMemberRecord(1, 0).nMember, -1);
}

TEST_F(DfmArbitrationTest, HoldingIsIdempotentAndAnEngagedGrantKeepsItsState) {
  Member(1, 1);
  Member(2, 2);
  Member(3, 3);
  // Member 1 is engaged against 3; 2 and 3 both ask about 1.
  Post(Request(1, 3, 5), 1);
  arb.Resolve();
  Arb::SRecord& r1 = arb.GetMemberRecord(1, 0);
  // Kind 5 gives state 11, which has to survive being held back for the two requests about its
  // aircraft.
  ASSERT_EQ(r1.nState, 11);
  Post(Request(2, 1, 2), 2);
  At(100.5f);
  Post(Request(3, 1, 2), 3);
  arb.Resolve();
  EXPECT_EQ(r1.nState, 11) << "an engaged grant held returns to its own state";
  EXPECT_EQ(arb.GetMemberRecord(2, 0).nState, 3);
  EXPECT_EQ(arb.GetMemberRecord(3, 0).nState, 3);
  // The engaged record still ends at its grant end and not through the request expiry.
  At(101.9f);
  arb.Update();
  EXPECT_EQ(r1.nState, 11);
}

// Goes through the ways in which a record is freed, posting a new request after each so that every
// hook meets an occupied record.
TEST_F(DfmArbitrationTest, ExpiryAndHooks) {
  Member(1, 1);
  Post(Request(1, 2, 2), 1);
  Arb::SRecord& r = arb.GetMemberRecord(1, 0);
  // 1.6 s after the post, just past the life of 1.5 s.
  At(101.6f);
  arb.Update();
  EXPECT_EQ(r.nState, 0) << "a pending request past the request life";
  EXPECT_EQ(r.nMember, 1);
  Post(Request(1, 2, 2), 1);
  arb.Resolve();
  ASSERT_EQ(r.nState, 9);
  EXPECT_TRUE(arb.IsActive(r));
  // The hooks for an end and an escape take the requester, the chase start takes requester and
  // target, and the destroyed hook is given the target here.
  arb.OnDfmEndHook(a[1].get());
  EXPECT_EQ(r.nState, 0);
  At(102.0f);
  Post(Request(1, 2, 2), 1);
  arb.Resolve();
  arb.OnChaseStartHook(a[1].get(), a[2].get());
  EXPECT_EQ(r.nState, 0);
  // The start of the chase uses the grant up, and the member number is cleared along with the
  // state.
  EXPECT_EQ(r.nMember, -1);
  At(103.0f);
  Post(Request(1, 2, 2), 1);
  // This hook and the next meet a pending request, not a granted one, as Resolve has not run since
  // the post.
  arb.OnEscapeStartHook(a[1].get());
  EXPECT_EQ(r.nState, 0);
  At(104.0f);
  Post(Request(1, 2, 2), 1);
  arb.OnObjectDestroyedHook(a[2].get());
  EXPECT_EQ(r.nState, 0);
  // A requester that is gone frees its record.
  At(105.0f);
  Post(Request(1, 2, 2), 1);
  m->UnregisterObj(a[1].get(), a[1]->m_nObjId);
  arb.Update();
  EXPECT_EQ(r.nState, 0);
  // Registers the aircraft again under its old id so that TearDown finds it.
  ASSERT_EQ(m->RegisterObj(a[1].get(), 11), 11);
}

// Host and client in one process: a request, its grant and a cancel over the loopback.
TEST_F(DfmArbitrationTest, HostAndClientOverTheLoopback) {
  Member(1, 1);
  std::vector<COrv7MissionOnline::SPacket>& wire = COrv7MissionOnline::GetLoopback();
  // Plays the host's receiving side: checks that exactly one packet lies in the loopback, empties
  // it and posts the contents. The packet's nMember is the destination, so the sender has to be
  // passed in separately.
  auto hostReceives = [&](int nSender) {
    ASSERT_EQ(wire.size(), 1u);
    ASSERT_EQ(wire[0].nType, COrv7MissionOnline::kPacketDfmData);
    ASSERT_EQ(wire[0].nMember, COrv7MissionOnline::kToHost);
    SDfmData d;
    std::memcpy(&d, wire[0].auData, sizeof(d));
    wire.clear();
    arb.PostRequest(d, d.fRequestTime, nSender);
  };
  // The client sends its request at its own clock.
  SDfmData d = Request(1, 2, 2);
  COrv7MissionOnline::SendDfmData(&d, COrv7MissionOnline::kToHost);
  At(100.1f);
  hostReceives(1);
  // This manager has an arbitration of its own, separate from the fixture's, and gets the same
  // request so that its Update can be compared with and without the host role.
  COrv7DFM dfm;
  dfm.m_arbitration.PostRequest(d, d.fRequestTime, 1);
  COrv7PlayMode::SetHost(false);  // a client's manager leaves the arbitration alone
  dfm.Update();
  EXPECT_EQ(dfm.m_arbitration.GetMemberRecord(1, 0).nState, 3);
  COrv7PlayMode::SetHost(true);
  dfm.Update();
  EXPECT_EQ(dfm.m_arbitration.GetMemberRecord(1, 0).nState, 9);
  COrv7PlayMode::SetHost(false);
  // The manager's grant has just gone into the same loopback; it is removed so that the next count
  // sees only the packet from arb.
  wire.clear();
  // Called directly, the arbitration works although the host flag is off: the check for the host
  // is made in the manager's Update.
  arb.Update();
  ASSERT_EQ(wire.size(), 1u);
  EXPECT_EQ(wire[0].nMember, 1);
  SDfmData grant;
  std::memcpy(&grant, wire[0].auData, sizeof(grant));
  EXPECT_EQ(grant.uKind, 21);
  EXPECT_TRUE(grant.hRequester.IsObject(a[1].get()));
  // The grant carries the stamp of the original request, not the time of the grant, so it can be
  // matched to the request it answers.
  EXPECT_FLOAT_EQ(grant.fRequestTime, 100.0f);
  wire.clear();
  // The client cancels the granted request.
  At(100.4f);
  // Copying the request keeps its stamp of 100.0, by which the host finds the record to cancel.
  SDfmData cancel = d;
  cancel.uKind = Arb::kKindCancel;
  COrv7MissionOnline::SendDfmData(&cancel, COrv7MissionOnline::kToHost);
  std::memcpy(&cancel, wire[0].auData, sizeof(cancel));
  wire.clear();
  arb.PostRequest(cancel, 100.3f, 1);
  EXPECT_EQ(arb.GetMemberRecord(1, 0).nState, 0);
}

// The second call puts a new manager in place and the recorder instance has to follow it. The test
// does not compare the two addresses, because the allocator may hand out the same one again.
TEST(DfmManagerTest, CreateTwiceInstallsOneRecorderAndDestroyClears) {
  CreateDfm();
  COrv7DFM* pFirst = g_pDfm;
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(COrv7DFM_Recorder::GetInstance(), &pFirst->m_recorder);
  CreateDfm();
  ASSERT_NE(g_pDfm, nullptr);
  EXPECT_EQ(COrv7DFM_Recorder::GetInstance(), &g_pDfm->m_recorder);
  g_pDfm->m_recorder.SetupBuffer(60.0f);
  g_pDfm->ReleaseRecorder();
  // Releasing the recorder frees its ring while the manager itself stays in place.
  EXPECT_EQ(g_pDfm->m_recorder.m_pRing, nullptr);
  DestroyDfm();
  EXPECT_EQ(g_pDfm, nullptr);
  EXPECT_EQ(COrv7DFM_Recorder::GetInstance(), nullptr);
}

TEST(DfmManagerTest, UpdateRunsTheArbitrationOnlyOnTheOnlineHost) {
  CreateMissionManager();
  COrv7ObjManager m;
  SetCurrentObjManager(&m);
  Aircraft a1, a2;
  a1.online.m_nMemberIndex = 1;
  a1.m_pOnline = &a1.online;
  a1.bOther = true;
  m.RegisterObj(&a1, 10);
  m.RegisterObj(&a2, 11);
  m.SetMemberSlot(&a1);
  g_pMissionManager->m_fMissionTime = 50.0f;
  COrv7DFM dfm;
  SDfmData d;
  d.hRequester.Set(&a1);
  d.hTarget.Set(&a2);
  d.uKind = 2;
  d.fRequestTime = 50.0f;
  const struct {
    bool bOnline, bHost;
    int nState;
  } kCases[] = {{false, true, 3}, {true, false, 3}, {true, true, 9}};
  for (const auto& c : kCases) {
    dfm.Start();
    dfm.m_arbitration.PostRequest(d, 50.0f, 1);
    COrv7PlayMode::Set(true, true, c.bOnline);
    COrv7PlayMode::SetHost(c.bHost);
    dfm.Update();
    EXPECT_EQ(dfm.m_arbitration.GetMemberRecord(1, 0).nState, c.nState) << c.bOnline << c.bHost;
  }
  COrv7PlayMode::SetHost(false);
  COrv7PlayMode::Set(true, true, false);
  // The aircraft are locals declared after the manager and are destroyed before it, so they are
  // taken out first.
  m.UnregisterObj(&a1, 10);
  m.UnregisterObj(&a2, 11);
  SetCurrentObjManager(nullptr);
  DeleteMissionManager();
}

// A loaded package of fourteen items; item 0 of the given size.
struct Package {
  ORV::DplBuiltPackage built;
  std::unique_ptr<TestBlocks> blocks;
  CDplPackage node{};
  bool ok = false;
  explicit Package(uint32_t uItem0) {
    ORV::DplBuildItem root;
    root.bPackage = true;
    root.children.resize(14);
    // Fills an item with one repeated float. Every table gets a value of its own, so a number read
    // back tells which item it came from.
    auto fill = [](ORV::DplBuildItem& item, uint32_t uSize, float f) {
      item.data.resize(uSize);
      for (uint32_t i = 0; i + 4 <= uSize; i += 4) std::memcpy(&item.data[i], &f, 4);
    };
    fill(root.children[0], uItem0, 7.0f);
    fill(root.children[2], kDfmLevelRecords * sizeof(SDfmLevelRecord), 8.0f);
    fill(root.children[1], kDfmBlendRecords * sizeof(SDfmBlendLevelRecord), 9.0f);
    fill(root.children[3], kAsmTableSize, 10.0f);
    fill(root.children[13], kDifficultyTableSize, 11.0f);
    // Items 4 to 12 are only fillers that bring the last table to index 13.
    for (int i = 4; i < 13; ++i) fill(root.children[i], 4, 0.0f);
    ORV::BuildDplPackage(root, built);
    blocks = std::make_unique<TestBlocks>(built.blocks);
    // Both calls return 0 on success, and Feed runs only if Begin succeeded.
    ok = node.Begin(&built.header, blocks->desc.data()) == 0 &&
         node.Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())) == 0;
  }
};

TEST(DfmManagerTest, ShortTuningItemLeavesItsTableWhileTheOthersLoad) {
  ResetDfmTablesForTest();
  const float fTiming = GetDfmTuningTable().afTiming[0];
  // 1000 bytes are too few for the tuning table, while the other four items have their full size.
  // Sizes are thus judged table by table, and one bad item does not stop the rest.
  Package p(1000);
  ASSERT_TRUE(p.ok);
  COrv7DFM::LoadFromPackage(p.node);
  EXPECT_FLOAT_EQ(GetDfmTuningTable().afTiming[0], fTiming);
  EXPECT_FLOAT_EQ(GetDfmLevelRecord(3).Get(5), 8.0f);
  EXPECT_FLOAT_EQ(GetBlendLevelRecord(2).Get(5), 9.0f);
  EXPECT_FLOAT_EQ(GetAsmTable()[38], 10.0f);
  EXPECT_FLOAT_EQ(GetDifficultyTable()[29], 11.0f);
  // The same load with a full item 0 does change the table, which proves that the size was the
  // reason before.
  Package full(kDfmTuningTableSize);
  ASSERT_TRUE(full.ok);
  COrv7DFM::LoadFromPackage(full.node);
  EXPECT_FLOAT_EQ(GetDfmTuningTable().afTiming[0], 7.0f);
  // The tables are global and now hold the fill values; later tests expect the defaults.
  ResetDfmTablesForTest();
}

// Load without an available package must leave the tables as they are and not clear them.
TEST(DfmManagerTest, NoPackageLeavesEveryTable) {
  ResetDfmTablesForTest();
  const float fTiming = GetDfmTuningTable().afTiming[0];
  const float fAsm = GetAsmTable()[1];
  COrv7DFM dfm;
  dfm.Load();
  EXPECT_FLOAT_EQ(GetDfmTuningTable().afTiming[0], fTiming);
  EXPECT_FLOAT_EQ(GetAsmTable()[1], fAsm);
}

TEST(OnlineDfmTest, SharedOperations) {
  CreateMissionManager();
  g_pMissionManager->m_fMissionTime = 10.0f;
  // At time 10 an answer may be at most 2 s old, with exactly 2 s still allowed. Kinds 3, 6 and 7
  // pass; kind 4 fails even at 1 s, and so does any kind tried with the flag false.
  EXPECT_TRUE(IsFreshAnswer(3, 8.0f, true));
  EXPECT_FALSE(IsFreshAnswer(3, 7.99f, true));
  EXPECT_TRUE(IsFreshAnswer(6, 9.0f, true));
  EXPECT_TRUE(IsFreshAnswer(7, 9.0f, true));
  EXPECT_FALSE(IsFreshAnswer(4, 9.0f, true));
  EXPECT_FALSE(IsFreshAnswer(3, 9.0f, false));
  DeleteMissionManager();

  COrv7Obj_Dfm dfm;
  RequestStartVariantA(&dfm);
  EXPECT_EQ(dfm.m_uFlags, 0x4000u);
  RequestStartVariantB(&dfm);
  RequestStartVariantC(&dfm);
  // The three variants set one bit each, 0x4000, 0x8000 and 0x10000 together, and none removes a
  // bit set before.
  EXPECT_EQ(dfm.m_uFlags, 0x1C000u);

  for (int k = 0; k <= 7; ++k) EXPECT_EQ(IsRequestKind(k), k >= 1 && k <= 6) << k;
  EXPECT_FLOAT_EQ(*GetKind3ExtraTime(), 3.0f);
  SDfmScriptValue v;
  COrv7PlayMode::Set(true, true, false);
  MakeEntryValue(&v);
  EXPECT_EQ(v.nType, 8);
  EXPECT_FLOAT_EQ(v.fValue, 5.0f);

  SDfmPartnerEntry e;
  e.nPartner = 3;
  e.nCounter = 9;
  e.answer.uKind = 21;
  e.third.hTarget.m_nId = 5;
  ResetPartnerEntry(&e);
  EXPECT_EQ(e.nPartner, -1);
  EXPECT_EQ(e.nCounter, 0);
  const SDfmData clear = MakeClearDfmData();
  // Compares raw bytes, padding included, so the reset has to produce the very same image as
  // MakeClearDfmData.
  EXPECT_EQ(std::memcmp(&e.answer, &clear, sizeof(clear)), 0);
  EXPECT_EQ(std::memcmp(&e.third, &clear, sizeof(clear)), 0);
  EXPECT_EQ(clear.uMember, 0);
  // A cleared handle has id -1, not 0, so zeroing the memory would not give a clear record.
  EXPECT_EQ(clear.hRequester.m_nId, -1);
}

// Borrows the aircraft of the arbitration fixture but switches to offline mode. The part finds the
// recorder through the global instance, so the fixture installs its own and removes it before it
// is destroyed.
class DfmDistChangeTest : public DfmArbitrationTest {
protected:
  void SetUp() override {
    DfmArbitrationTest::SetUp();
    COrv7PlayMode::Set(true, true, false);
    recorder.SetupBuffer(60.0f);
    COrv7DFM_Recorder::SetInstance(&recorder);
    a[1]->dfm.m_hChaseTarget.Set(a[2].get());
    part.SetOwner(a[1].get());
    // The stick input is static and shared. A deflection keeps the part from counting idle time,
    // which only the idle test wants.
    COrv7Obj_DfmPlayerDistChange::SetStickInput(0.5f, 0.0f);
  }
  void TearDown() override {
    COrv7Obj_DfmPlayerDistChange::SetStickInput(0.0f, 0.0f);
    COrv7DFM_Recorder::SetInstance(nullptr);
    DfmArbitrationTest::TearDown();
  }
  // The target flies straight along +z at fSpeed, recorded every frame from time 0; the owner
  // sits behind it, looking at it.
  void Fly(float fSpeed, float fSeconds) {
    // The bound is inclusive so that the last record falls on fSeconds itself: 10 s give 601
    // records.
    for (int i = 0; i <= static_cast<int>(fSeconds * 60.0f); ++i) {
      const float t = i / 60.0f;
      At(t);
      a[2]->m_current.m_vPosition = {0.0f, 0.0f, fSpeed * t, 1.0f};
      a[2]->m_next.m_vPosition = a[2]->m_current.m_vPosition;
      a[2]->m_vVelocity = {0.0f, 0.0f, fSpeed, 0.0f};
      recorder.RecordObject(a[2].get(), 0);
    }
    // Places the owner 2000 m behind the target's last position; at 100 m/s after 10 s that is z =
    // 1000 - 2000 = -1000.
    a[1]->m_current.m_vPosition = {0.0f, 0.0f, fSpeed * fSeconds - 2000.0f, 1.0f};
  }
  COrv7DFM_Recorder recorder;
  COrv7Obj_DfmPlayerDistChange part;
};

TEST_F(DfmDistChangeTest, TargetAheadShrinksTheLagToTheBaseDistance) {
  Fly(100.0f, 10.0f);
  // With both growth rates at zero the lag can only fall, so any rise in the loop is an error.
  part.m_tuning.fConstantGrowth = 0.0f;
  part.m_tuning.fTooCloseGrowth = 0.0f;
  part.Start(8.0f);
  float fLast = part.m_fLagNow;
  bool bSnapped = false;
  // 4000 steps are about 67 s, an upper limit that keeps the loop from running on if the lag never
  // arrives.
  for (int i = 0; i < 4000 && !bSnapped; ++i) {
    part.Step(1.0f / 60.0f);
    if (std::fabs(part.m_fLagNow - 2.5f) < 1e-4f) bSnapped = true;
    else EXPECT_LE(part.m_fLagNow, fLast + 1e-6f) << i;
    fLast = part.m_fLagNow;
  }
  EXPECT_TRUE(bSnapped) << "base 250 m at 100 m/s: 2.5 s";
  EXPECT_FLOAT_EQ(part.m_fBase, 250.0f);
}

TEST_F(DfmDistChangeTest, AverageFollowsAStepOverTenFramesAndSpeedZeroLeavesTheLag) {
  Fly(100.0f, 10.0f);
  part.m_tuning = {};
  part.m_tuning.fConstantGrowth = 0.0f;
  part.m_tuning.rows[0] = part.m_tuning.rows[1] = part.m_tuning.rows[2] = {90.0f, 0.0f, 0.0f};
  part.Start(4.0f);
  part.Step(0.0f);
  EXPECT_FLOAT_EQ(part.GetLag(), 4.0f);
  for (int i = 1; i <= 12; ++i) {
    // GetLag returns the mean of the last ten frames, all 4.0 at first. Each 6.0 put in replaces
    // one of them and adds 0.2, so three frames give 4.6, ten give 6.0 and the last two change
    // nothing.
    part.m_fLagNow = 6.0f;
    part.Step(0.0f);
    EXPECT_NEAR(part.GetLag(), 4.0f + 0.2f * std::min(i, 10), 1e-5f) << i;
  }
  // Distance divided by a speed of zero has no usable result, so the current lag of 3 is returned
  // instead.
  a[2]->m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  part.m_fLagNow = 3.0f;
  EXPECT_FLOAT_EQ(part.LagForDistance(250.0f), 3.0f);
}

TEST_F(DfmDistChangeTest, IdleTimeAddsTheIdleGrowth) {
  Fly(100.0f, 10.0f);
  COrv7Obj_DfmPlayerDistChange::SetStickInput(0.0f, 0.0f);
  // Zero rows switch off their share of the growth, so only the constant and the idle rates
  // remain.
  part.m_tuning.rows[0] = part.m_tuning.rows[1] = part.m_tuning.rows[2] = {0.0f, 0.0f, 0.0f};
  part.Start(5.0f);
  // Three seconds without stick input are enough for the idle rate to apply.
  for (int i = 0; i < 3 * 60; ++i) part.Step(1.0f / 60.0f);
  const float fBefore = part.m_fLagNow;
  part.Step(0.5f);
  // The rates add up to 0.25 for each second, so a step of 0.5 s lengthens the lag by 0.125 s.
  EXPECT_NEAR(part.m_fLagNow - fBefore, (0.05f + 0.2f) * 0.5f, 1e-5f);
}

}  // namespace
