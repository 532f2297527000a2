/*
 * Drives the online DFM part of an auto-piloted aircraft on the host through a request's life:
 * ask, renew, receive an answer, lapse, and pass on an acknowledgement. The clock is the mission
 * time that a test writes with At, so it has to be set before Ask, Tick or Give, which work with
 * the time of that moment. Requests show up in the posts of the event fake, acknowledgements in
 * the loopback of COrv7MissionOnline. Both outlive a single call, so the counts add up until they
 * are cleared.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "fakes/MissionOnlineDfmEventFake.h"
#include "game/flight/OnlineDfmNpc.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "online/MissionOnline.h"

namespace {

using namespace ORV;
using Part = COrv7Obj_OnlineDfmNpc;

// The overrides read plain fields, so a test can change the target or the kind of pilot between
// two calls.
struct Plane : COrv7ObjBase {
  Plane() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
  }
  COrv7ObjBase* pTarget = nullptr;
  bool bBot = false, bOther = false;
  COrv7ObjBase* GetTarget() override { return pTarget; }
  bool IsBot() const override { return bBot; }
  bool IsOtherPlayer() const override { return bOther; }
};

class OnlineDfmNpcTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(m.get());
    CreateMissionManager();
    // Online, host and the auto-pilot bit together are the one combination in which a chase has to
    // wait for a grant; with any of them missing the part accepts at once.
    COrv7PlayMode::Set(true, true, true);
    COrv7PlayMode::SetHost(true);
    // The ids are asserted because a fatal failure in SetUp keeps the test body from running with
    // unregistered aircraft.
    ASSERT_EQ(m->RegisterObj(npc.get(), 40), 40);
    ASSERT_EQ(m->RegisterObj(remote.get(), 41), 41);
    npc->m_attribute.m_uControl = 0x1;  // auto-piloted
    npc->pTarget = remote.get();
    remote->bOther = true;
    part.SetOwner(npc.get());
    events.pPart = &part;
    COrv7MissionOnline::GetLoopback().clear();
    At(5.0f);
  }
  void TearDown() override {
    // Play mode, current object manager and loopback are shared by the whole process; left as they
    // are, they would leak into the next test.
    COrv7PlayMode::SetHost(false);
    COrv7PlayMode::Setup();
    DeleteMissionManager();
    m->UnregisterObj(npc.get(), npc->m_nObjId);
    m->UnregisterObj(remote.get(), remote->m_nObjId);
    SetCurrentObjManager(nullptr);
    COrv7MissionOnline::GetLoopback().clear();
  }
  void At(float t) { g_pMissionManager->m_fMissionTime = t; }
  void Ask(int32_t nFirst) { part.RequestEntry(&nFirst); }
  void Tick(float dt) { part.Update(&dt); }
  // Callers pass the time of the first request, 5.0 after SetUp, because an answer with another
  // time is not matched.
  SDfmData Answer(uint8_t uCode, float fRequestTime) {
    SDfmData d;
    d.hRequester.Set(npc.get());
    d.hTarget.Set(remote.get());
    d.uKind = uCode;
    d.fRequestTime = fRequestTime;
    d.fSecondTime = g_pMissionManager->GetMissionTime();
    return d;
  }
  void Give(const SDfmData& d) {
    const float t = g_pMissionManager->GetMissionTime();
    part.OnAnswer(d, &t);
  }

  std::unique_ptr<COrv7ObjManager> m = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<Plane> npc = std::make_unique<Plane>();
  std::unique_ptr<Plane> remote = std::make_unique<Plane>();
  MissionOnlineDfmEventFake events;
  Part part;
};

TEST_F(OnlineDfmNpcTest, OfflineAndOnAClientEveryChaseIsAccepted) {
  struct Case {
    bool bOnline, bHost, bAuto, bAccepted;
  };
  // The first three rows each lack one condition and are accepted; the last has them all and is
  // not.
  const Case cases[] = {
      {false, false, true, true}, {true, false, true, true}, {true, true, false, true}, {true, true, true, false}};
  for (const Case& c : cases) {
    COrv7PlayMode::Set(true, true, c.bOnline);
    COrv7PlayMode::SetHost(c.bHost);
    npc->m_attribute.m_uControl = c.bAuto ? 0x1 : 0x0;
    EXPECT_EQ(part.IsAccepted(nullptr), c.bAccepted) << c.bOnline << c.bHost << c.bAuto;
    Ask(1);
    EXPECT_EQ(events.posts.size(), c.bAccepted ? 0u : 1u);
    // Posts and part carry over between rows, so both are emptied before the next one.
    events.posts.clear();
    part.Reset();
  }
}

TEST_F(OnlineDfmNpcTest, AskingRenewsEverySecondWithTheFirstTimeAndLapsesWhenLeftAlone) {
  const float dt = 1.0f / 60.0f;
  float t = 5.0f;
  // 150 steps of 1/60 s cover 5.0 to about 7.5, which gives posts near 5, 6 and 7 and none at 8.
  for (int i = 0; i < 150; ++i, t += dt) {
    At(t);
    Ask(i == 0);
    Tick(dt);
    ASSERT_TRUE(part.IsWaiting(nullptr)) << t;
  }
  ASSERT_EQ(events.posts.size(), 3u);
  EXPECT_EQ(events.posts[0].nKind, 7);
  EXPECT_EQ(events.posts[0].fValue, 0.0f);
  EXPECT_FLOAT_EQ(events.posts[0].fTime, 5.0f);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(events.posts[i].nKind, 15);
    // A renewal has its own posting time but carries the time of the first request, which stays
    // the key for matching the answer.
    EXPECT_FLOAT_EQ(events.posts[i].fValue, 5.0f);
    EXPECT_NEAR(events.posts[i].fTime, 5.0f + i, 0.02f);
  }
  EXPECT_FLOAT_EQ(part.m_slot.request.fRequestTime, 5.0f);
  // The 1.5 s life counts from the last renewal near 7.0, not from 5.0, so the request still waits
  // at about 8.49.
  const float last = events.posts[2].fTime;
  At(last + 1.49f);
  Tick(dt);
  EXPECT_TRUE(part.IsWaiting(nullptr));
  At(last + 1.51f);
  Tick(dt);
  EXPECT_FALSE(part.IsWaiting(nullptr));
}

TEST_F(OnlineDfmNpcTest, ABotAsksWithItsOwnKinds) {
  npc->bBot = true;
  Ask(1);
  // 1.1 s later the renewal is due, and the request's 1.5 s life is not over.
  At(6.1f);
  Ask(0);
  ASSERT_EQ(events.posts.size(), 2u);
  EXPECT_EQ(events.posts[0].nKind, 8);
  EXPECT_EQ(events.posts[1].nKind, 16);
}

TEST_F(OnlineDfmNpcTest, OnlyAGrantOfTheOpenRequestIsTakenAndItLapsesAfterThreeSeconds) {
  Ask(1);
  // Codes 22 to 26 are answers to other requests; this part takes 21 alone.
  for (uint8_t code = 22; code <= 26; ++code) {
    Give(Answer(code, 5.0f));
    EXPECT_TRUE(part.IsWaiting(nullptr)) << int(code);
    EXPECT_FALSE(part.IsAccepted(nullptr)) << int(code);
  }
  // The code fits here, but 4.0 is not the open request's 5.0.
  Give(Answer(21, 4.0f));
  EXPECT_TRUE(part.IsWaiting(nullptr));
  At(5.5f);
  Give(Answer(21, 5.0f));
  EXPECT_FALSE(part.IsWaiting(nullptr));
  EXPECT_TRUE(part.IsAccepted(nullptr));
  EXPECT_FLOAT_EQ(part.m_slot.fAnswerTime, 5.5f);
  // Still searching: the grant is kept without new requests, then lapses.
  for (float t : {6.0f, 7.0f, 8.4f}) {
    // The grant arrived at 5.5, so 8.4 is 2.9 s into its life and 8.6 is 3.1 s, past the limit of
    // three.
    At(t);
    Ask(0);
    Tick(0.1f);
    EXPECT_TRUE(part.IsAccepted(nullptr)) << t;
  }
  EXPECT_EQ(events.posts.size(), 1u);
  At(8.6f);
  Tick(0.1f);
  EXPECT_FALSE(part.IsAccepted(nullptr));
  Ask(0);
  EXPECT_EQ(events.posts.size(), 2u);
  // After the lapse even a call without the first-frame flag opens a new request, kind 7 and not
  // the renewal 15.
  EXPECT_EQ(events.posts[1].nKind, 7);
}

TEST_F(OnlineDfmNpcTest, CodesOutsideTheAnswerRangeDoNothing) {
  Ask(1);
  // 20 and 27 are the direct neighbours of the range 21 to 26; 0 and 255 are the ends of the byte.
  for (uint8_t code : {0, 1, 18, 19, 20, 27, 28, 255}) {
    Give(Answer(code, 5.0f));
    EXPECT_TRUE(part.IsWaiting(nullptr)) << int(code);
    EXPECT_FALSE(IsPresent(part.m_slot.answer)) << int(code);
  }
}

TEST_F(OnlineDfmNpcTest, AFirstFrameClearsAnOldGrant) {
  Ask(1);
  Give(Answer(21, 5.0f));
  ASSERT_TRUE(part.IsAccepted(nullptr));
  // The grant is one second old and would live for two more, so it is the first-frame flag that
  // clears it.
  At(6.0f);
  Ask(1);
  EXPECT_EQ(part.m_slot.answer.uKind, 0);
  ASSERT_EQ(events.posts.size(), 2u);
  EXPECT_FLOAT_EQ(part.m_slot.request.fRequestTime, 6.0f);
}

TEST_F(OnlineDfmNpcTest, RecordsWithASlotBeyondFourOrNonFiniteTimesAreIgnored) {
  Ask(1);
  SDfmData bad = Answer(21, 5.0f);
  bad.uSlot = 4;
  Give(bad);
  EXPECT_TRUE(part.IsWaiting(nullptr));
  bad = Answer(21, 5.0f);
  bad.fSecondTime = std::numeric_limits<float>::quiet_NaN();
  Give(bad);
  EXPECT_TRUE(part.IsWaiting(nullptr));
  SDfmData req = part.m_slot.request;
  // 9.0 serves as a marker: had the record been stored, the request time would no longer read 5.0.
  req.fRequestTime = 9.0f;
  req.uSlot = 200;
  part.SetRequest(req);
  EXPECT_FLOAT_EQ(part.m_slot.request.fRequestTime, 5.0f);
  req.uSlot = 0;
  req.fSecondTime = std::numeric_limits<float>::infinity();
  part.SetRequest(req);
  EXPECT_FLOAT_EQ(part.m_slot.request.fRequestTime, 5.0f);
  SDfmData stray = Answer(21, 5.0f);
  // Code and time match the open request, so the empty requester handle alone makes the part
  // ignore it.
  stray.hRequester = COrv7ObjHandle();
  Give(stray);
  EXPECT_TRUE(part.IsWaiting(nullptr));
}

TEST_F(OnlineDfmNpcTest, AWaitingAcknowledgementGoesToTheHostAsKind19) {
  part.m_slot.ack = Answer(18, 5.0f);
  Tick(0.1f);
  ASSERT_EQ(COrv7MissionOnline::GetLoopback().size(), 1u);
  const COrv7MissionOnline::SPacket& p = COrv7MissionOnline::GetLoopback()[0];
  EXPECT_EQ(p.nType, COrv7MissionOnline::kPacketDfmData);
  EXPECT_EQ(p.nMember, COrv7MissionOnline::kToHost);
  // The packet holds the record as raw bytes with the kind at index 10; it was stored as 18 and
  // leaves as 19.
  EXPECT_EQ(p.auData[10], 19);
  EXPECT_EQ(part.m_slot.ack.uKind, 0);
}

}  // namespace
