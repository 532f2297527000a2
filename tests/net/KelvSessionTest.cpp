// The session core over the stand-in platform: lobby creation, the search with its filters and
// probes, the join request and the host's admission.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "KelvSessionFixture.h"
#include "net/KelvNetOpenUdp.h"

using namespace kelvsession;

namespace {

// The cancel hooks are plain function pointers without an object, so their counters live at file
// level and SetUp has to clear them for each test.
int g_nCancelCalls = 0;
int g_nPollCalls = 0;
bool g_bPollDone = false;
bool CancelHook(uint8_t*) {
  ++g_nCancelCalls;
  return true;
}
// While this returns false the core has to keep waiting for the cancel to finish.
bool CancelPoll(uint8_t*) {
  ++g_nPollCalls;
  return g_bPollDone;
}

class KelvSessionTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetWorld();
    g_nCancelCalls = g_nPollCalls = 0;
    g_bPollDone = false;
  }
  // Drop returns at once for a machine that was never made, so the whole array can be walked. All
  // cores must be gone before ResetWorld clears the platform under them.
  void TearDown() override {
    for (auto& m : hosts) m.Drop();
    joiner.Drop();
    KelvSetTickSource(nullptr);
    ResetWorld();
    KelvSetTickSource(nullptr);
  }
  Machine hosts[25];
  Machine joiner;
};

// Creation takes three steps: the first sends the request, the second fills slot 0 with status 1
// and opens the room, the third raises the slot to 16 and reports success. The callback pump has
// to run between the first two, or the second finds no answer.
TEST_F(KelvSessionTest, CreatedLobbyPublishesTheOwnerAndFillsSlotZero) {
  hosts[0].Make(kHostUser);
  CKelvSteamNetwork0& h = *hosts[0];
  hosts[0].Use();
  CKelvCreateRequest r;
  r.nMaxMembers = 8;
  h.StartCreateLobby(r);
  h.StepCreateLobby();  // the request goes out; the answer comes from the pump
  // 22 is k_EResultPending and 1 is k_EResultOK.
  EXPECT_EQ(h.PlatformResult(), 22);
  EXPECT_EQ(h.GetCreateLobbyResult(), 0);
  hosts[0].Frame();
  EXPECT_EQ(h.PlatformResult(), 1);
  h.StepCreateLobby();
  EXPECT_EQ(h.SteamRoom().Slot(0)->m_nStatus, 1);
  EXPECT_EQ(h.SteamRoom().m_nState, 2);
  h.StepCreateLobby();
  EXPECT_EQ(h.GetCreateLobbyResult(), 1);
  EXPECT_EQ(h.SteamRoom().Slot(0)->m_nStatus, 16);
  EXPECT_EQ(h.SteamRoom().m_nFilledSlots, 1);
  EXPECT_EQ(h.LastError().nCode, 0);
  char sz[24];
  // The owner is published as 16 upper-case hex digits with leading zeros, here 0110000100000201.
  // Searchers read the id back from this text.
  std::snprintf(sz, sizeof(sz), "%016llX", static_cast<unsigned long long>(kHostUser));
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(h.SteamRoom().m_lobbyId.nValue, "ownerID"), sz);
  EXPECT_EQ(steamsim::LobbyMembers(h.SteamRoom().m_lobbyId.nValue).size(), 1u);
}

TEST_F(KelvSessionTest, UnansweredCreationTimesOutAfterFifteenSecondsThroughTheCancelHooks) {
  hosts[0].Make(kHostUser);
  CKelvSteamNetwork0& h = *hosts[0];
  SKelvNetCallbacks cb;
  cb.pfnCancel = CancelHook;
  cb.pfnCancelPoll = CancelPoll;
  h.SetCallbacks(cb);
  // Holds the platform's answer back, so that only the clock can end the creation.
  steamsim::SetCallResultsHeld(true);
  hosts[0].Use();
  CKelvCreateRequest r;
  r.nMaxMembers = 4;
  h.StartCreateLobby(r);
  h.StepCreateLobby();
  Advance(15000);
  h.StepCreateLobby();
  EXPECT_EQ(h.LastError().nCode, 0);  // exactly 15 s is not yet over
  // The limit is strict: 15000 ms still waits, 15001 ms is over.
  Advance(1);
  h.StepCreateLobby();
  // The error is set and the cancel started in the same step, but the result stays 0 until the
  // poll reports the end. A caller that looks only at the error would go on too early.
  EXPECT_EQ(h.LastError().nCode, 5);
  EXPECT_EQ(g_nCancelCalls, 1);
  h.StepCreateLobby();
  EXPECT_EQ(h.GetCreateLobbyResult(), 0);  // waits for the cancel poll
  g_bPollDone = true;
  h.StepCreateLobby();
  EXPECT_EQ(h.GetCreateLobbyResult(), 2);
  // A lower bound: one poll answered false and one true, and how often a step polls is left open.
  EXPECT_GE(g_nPollCalls, 2);
}

// A refusal gives code 4 with the platform's own result as detail, unlike the timeout's code 5.
TEST_F(KelvSessionTest, RefusedCreationReportsTheResult) {
  hosts[0].Make(kHostUser);
  steamsim::SetCreateLobbyResult(k_EResultLimitExceeded);
  EXPECT_EQ(CreateRoom(hosts[0], 4), 2);
  EXPECT_EQ(hosts[0]->LastError().nCode, 4);
  EXPECT_EQ(hosts[0]->LastError().nDetail, int(k_EResultLimitExceeded));
}

// Finding nothing is a success: result 1, no error, and a result list that exists but is empty.
TEST_F(KelvSessionTest, SearchWithoutLobbiesEndsDoneWithErrorZero) {
  joiner.Make(Joiner(0));
  CKelvSearchCriteria c;
  EXPECT_EQ(RunSearch(joiner, c), 1);
  EXPECT_EQ(joiner->LastError().nCode, 0);
  EXPECT_EQ(joiner->SearchResults()->nCount, 0);
}

// Of the 25 lobbies 22 pass the mission filter, two more than the list can hold.
TEST_F(KelvSessionTest, UnusedFiltersAreSkippedAndTheListHoldsTwentyAtMost) {
  for (int i = 0; i < 25; ++i) {
    const uint64_t u = kHostUser + 0x100 + uint64_t(i);
    const uint64_t l = steamsim::MakeLobby(u, 8, k_ELobbyTypePublic);
    steamsim::SetLobbyDataRaw(l, "MATCHING_VER", "1011");
    steamsim::SetLobbyDataRaw(l, "MISSION_ID", i < 22 ? "2" : "1");
  }
  joiner.Make(Joiner(0));
  CKelvSearchCriteria c;
  c.nFilterCount = 3;
  c.aFilter[0] = {5, 1011, 2};   // MATCHING_VER equal
  c.aFilter[1] = {16, 7, 3};     // STAGE_ID not used: no lobby has it
  c.aFilter[2] = {9, 2, 2};      // MISSION_ID equal
  joiner.Use();
  joiner->StartRoomSearch(c);
  // Six frames are enough to fill the list. It must be read before the search ends, because
  // entries that never answer a probe are removed then; the clock stands still here, so none can
  // time out.
  for (int i = 0; i < 6; ++i) {
    joiner.Frame();
    joiner->StepRoomSearch();
  }
  const CKelvSearchResults* r = joiner->SearchResults();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nActiveFilters, 2);
  // The active filters are packed together: the skipped one leaves no gap, and the third criterion
  // moves to index 1.
  EXPECT_EQ(r->aActive[1].nKey, 9);
  EXPECT_EQ(r->nCount, 20);  // 22 matched
  EXPECT_EQ(r->aEntry[0].nMaxMembers, 8);
  EXPECT_EQ(r->aEntry[0].nMembers, 1);
  EXPECT_EQ(r->aEntry[0].nOwnerId, 0u);  // no "ownerID" published
}

TEST_F(KelvSessionTest, ProbesGoInGroupsOfFiveOverTwentyFiveFramesAndSettleAtFiveSeconds) {
  for (int i = 0; i < 7; ++i) {
    const uint64_t u = kHostUser + 0x100 + uint64_t(i);
    const uint64_t l = steamsim::MakeLobby(u, 8, k_ELobbyTypePublic);
    char sz[24];
    std::snprintf(sz, sizeof(sz), "%016llX", static_cast<unsigned long long>(u));
    // The published owner gives the probes a target, although no machine runs behind these
    // lobbies.
    steamsim::SetLobbyDataRaw(l, "ownerID", sz);
  }
  joiner.Make(Joiner(0));
  CKelvSearchCriteria c;
  joiner.Use();
  joiner->StartRoomSearch(c);
  int nFrame = 0;
  // Stops at the frame that sends the first group; the bound of 10 keeps a search that never
  // probes from hanging the test.
  while (joiner->ProbeGroupCounter() == 0 && nFrame < 10) {
    joiner.Frame();
    joiner->StepRoomSearch();
    ++nFrame;
  }
  const CKelvSearchResults* r = joiner->SearchResults();
  ASSERT_EQ(r->nCount, 7);
  // Entries 0 to 4 form the first group, 5 and 6 the second.
  EXPECT_EQ(r->aEntry[0].nProbesSent, 1);
  EXPECT_EQ(r->aEntry[5].nProbesSent, 0);  // second group next frame
  for (int i = 0; i < 24; ++i) {
    joiner.Frame();
    joiner->StepRoomSearch();
    Advance(33);
  }
  // 25 steps give each entry 5 probes, so on average its turn comes in one step of five, even
  // though seven lobbies fill only two groups.
  EXPECT_EQ(joiner->ProbeGroupCounter(), 25);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(r->aEntry[i].nProbesSent, 5) << i;
  // Nobody answers: the entries settle once more than 5 s passed since their first probe.
  joiner.Frame();
  joiner->StepRoomSearch();
  // Only 24 * 33 = 792 ms have passed since the first probes, so the search must still be running.
  EXPECT_EQ(joiner->GetRoomSearchResult(), 0);
  Advance(5000);
  joiner.Frame();
  joiner->StepRoomSearch();
  EXPECT_EQ(joiner->GetRoomSearchResult(), 1);
  // Entries without an answer are removed, but the search itself still ends as done.
  EXPECT_EQ(joiner->SearchResults()->nCount, 0);
}

TEST_F(KelvSessionTest, AnsweredProbesSettleAfterMoreThanFourAnswers) {
  hosts[0].Make(kHostUser);
  ASSERT_EQ(CreateRoom(hosts[0], 8), 1);
  joiner.Make(Joiner(0));
  CKelvSearchCriteria c;
  joiner.Use();
  joiner->StartRoomSearch(c);
  int n = 0;
  // Sixty rounds of 10 ms make 600 ms, so the 5 s limit can't be what ends this search. The host
  // steps after the joiner and answers the probe just sent.
  while (joiner->GetRoomSearchResult() == 0 && n++ < 60) {
    joiner.Frame();
    joiner->StepRoomSearch();
    hosts[0].Frame();
    Advance(10);
  }
  ASSERT_EQ(joiner->GetRoomSearchResult(), 1);
  const CKelvSearchResults* r = joiner->SearchResults();
  ASSERT_EQ(r->nCount, 1);
  EXPECT_EQ(r->aEntry[0].nState, 2);
  EXPECT_GT(r->aEntry[0].nAnswers, 4);
  EXPECT_EQ(r->aEntry[0].owner.GetUserId(), kHostUser);
  EXPECT_EQ(r->aEntry[0].nMaxMembers, 8);
  EXPECT_EQ(r->aEntry[0].nMembers, 1);
  EXPECT_LT(n, 40);  // well before 5 s of probing
}

// A room for two with two private slots has one place left after the host, and it is private. A
// normal search treats such a room as full, while a search with a join target counts the place as
// free and lists that lobby alone.
TEST_F(KelvSessionTest, JoinTargetReadsOneLobbyAndCountsPrivateSlotsAsFree) {
  hosts[0].Make(kHostUser);
  ASSERT_EQ(CreateRoom(hosts[0], 2, 2), 1);
  const uint64_t nLobby = hosts[0]->SteamRoom().m_lobbyId.nValue;
  steamsim::MakeLobby(kHostUser + 0x300, 8, k_ELobbyTypePublic);  // another lobby the list would show
  joiner.Make(Joiner(0));
  CKelvSearchCriteria c;
  ASSERT_EQ(RunSearch(joiner, c, hosts, 1), 1);
  EXPECT_EQ(joiner->SearchResults()->nCount, 0);  // the only free slot is a private one
  joiner.Use();
  const SKelvJoinTarget t{1, nLobby, 0};
  // The same criteria are used again; only the target changes the outcome.
  joiner->SetJoinTarget(&t);
  ASSERT_EQ(RunSearch(joiner, c, hosts, 1), 1);
  ASSERT_EQ(joiner->SearchResults()->nCount, 1);
  EXPECT_EQ(joiner->SearchResults()->aEntry[0].nLobbyId, nLobby);
  EXPECT_EQ(joiner->SearchResults()->aEntry[0].nPrivateSlots, 2);
}

// A joiner that found the host's room.
class KelvJoinTest : public KelvSessionTest {
protected:
  // Brings the joiner as far as the platform lobby, but not into a room slot. The host is stepped
  // during the search because its probe answers are what keep the room in the list.
  void SetUp() override {
    KelvSessionTest::SetUp();
    hosts[0].Make(kHostUser);
    ASSERT_EQ(CreateRoom(hosts[0], 4), 1);
    joiner.Make(Joiner(0));
    CKelvSearchCriteria c;
    ASSERT_EQ(RunSearch(joiner, c, hosts, 1), 1);
    ASSERT_EQ(joiner->SearchResults()->nCount, 1);
    // RunSearch ends with the host's frame, which leaves the host as current user; without this
    // the lobby would be entered under the wrong one.
    joiner.Use();
    ASSERT_TRUE(joiner->EnterLobby());
    joiner.Frame();
    ASSERT_EQ(joiner->GetEnterLobbyResult(), 1);
  }
  // The host answers kind 6 with the result and the echoed sequence.
  void HostReply(uint32_t nResult, uint32_t nSequence) {
    hosts[0].Use();
    // The payload is written into the core's own send buffer, and the send takes its length from
    // the kind. The buffer is cleared first so that nothing from an earlier message goes along.
    uint8_t* p = hosts[0]->GetSendPayload();
    std::memset(p, 0, 24);
    KelvPut32(p, nResult);
    KelvPut32(p + 4, nSequence);
    ASSERT_TRUE(hosts[0]->SendToUdpPeer(6, Joiner(0), false));
  }
  // A kind-5 request from the joiner machine (user id list entry 0 = the joiner).
  void Request(uint32_t nSequence, uint8_t nIndex = 0, uint8_t bPrivate = 0, uint64_t nSecond = 0) {
    joiner.Use();
    uint8_t* p = joiner->GetSendPayload();
    std::memset(p, 0, 355);
    // The id list starts at 208 with 8 bytes per entry, and 16 entries end at 336, where the
    // requester's own id follows. Valid values of nIndex are therefore 0 to 15.
    KelvPut64(p + 208, Joiner(0));
    KelvPut64(p + 216, nSecond);
    KelvPut64(p + 336, Joiner(0));
    KelvPut32(p + 344, nSequence);
    p[349] = nIndex;
    p[350] = 1;
    p[351] = bPrivate;
    ASSERT_TRUE(joiner->SendToUdpPeer(5, kHostUser, true));
    // The host handles the request before this returns, so its answer, if any, is already waiting
    // for the joiner.
    hosts[0].Frame();
  }
  CKelvSteamRoomParam& HostRoom() { return hosts[0]->SteamRoom(); }
};

TEST_F(KelvJoinTest, TheJoinerIsInTheLobbyBeforeItsEntryResult) {
  EXPECT_EQ(steamsim::LobbyMembers(HostRoom().m_lobbyId.nValue).size(), 2u);
}

// The host is never stepped, so nothing is answered and all five requests stay queued. 400 ms is
// too early for a repeat, 501 ms is enough.
TEST_F(KelvJoinTest, RequestsGoOutEveryHalfSecondFiveTimesThenFailAfterSeventeenAndAHalf) {
  joiner.Use();
  joiner->BeginJoinRequest();
  EXPECT_EQ(joiner->JoinRequestCount(), 1);
  for (int i = 0; i < 4; ++i) {
    Advance(400);
    EXPECT_EQ(joiner->UpdateJoinRequest(), 0);
    EXPECT_EQ(joiner->JoinRequestCount(), 1 + i);
    Advance(101);
    EXPECT_EQ(joiner->UpdateJoinRequest(), 0);
    EXPECT_EQ(joiner->JoinRequestCount(), 2 + i);
  }
  EXPECT_EQ(steamsim::P2PWaiting(kHostUser, 10000), 5u);
  // The wait runs from the fifth request. Counted from the first, which lies about 2 s further
  // back, it would already be over here.
  Advance(17500);
  EXPECT_EQ(joiner->UpdateJoinRequest(), 0);
  EXPECT_EQ(joiner->JoinRequestCount(), 5);
  Advance(1);
  EXPECT_EQ(joiner->UpdateJoinRequest(), 2);
  EXPECT_EQ(joiner->LastError().nCode, 12);
}

// A second, contrary reply with the same sequence follows each first one. The exact comparison of
// the flags shows that it adds nothing.
TEST_F(KelvJoinTest, FirstReplyDecidesTheError) {
  struct Case {
    uint32_t nResult;
    uint32_t nFlag;
    int nError;
  };
  const Case cases[] = {{1, 0x4, 64}, {2, 0x2, 14}, {3, 0x8, 13}, {4, 0x1, 0}};
  for (const Case& c : cases) {
    joiner.Use();
    // Each round starts afresh: the last case expects error 0 right after one that ended with 13.
    joiner->BeginJoinRequest();
    const uint32_t nSeq = joiner->GetJoinSequence();
    // The host does not run: only the crafted replies arrive.
    HostReply(c.nResult, nSeq);
    HostReply(c.nResult == 4 ? 3 : 4, nSeq);
    joiner.Use();
    joiner->Update();
    EXPECT_EQ(joiner->JoinFlags(), c.nFlag) << c.nResult;
    EXPECT_EQ(joiner->LastError().nCode, c.nError) << c.nResult;
    // 1 means answered, not admitted; a refusal shows only in the flags and the error.
    EXPECT_EQ(joiner->UpdateJoinRequest(), 1);
  }
}

TEST_F(KelvJoinTest, HostAdmitsAndAnswersResultFour) {
  joiner.Use();
  joiner->BeginJoinRequest();
  hosts[0].Frame();
  const int32_t i = HostRoom().FindByUserId(Joiner(0));
  // The host holds slot 0, so the first free slot is 1.
  ASSERT_EQ(i, 1);
  // Admitted (1); the member procedure of the same update moved the remote member on to wait
  // for its transport (3).
  EXPECT_EQ(HostRoom().Slot(i)->m_nStatus, 3);
  EXPECT_EQ(HostRoom().Slot(i)->m_nPhase, 1);
  EXPECT_EQ(HostRoom().Slot(i)->GetNodeRecord()->GetPlatformId(), Joiner(0));
  EXPECT_EQ(HostRoom().m_nFilledSlots, 2);
  joiner.Frame();
  EXPECT_EQ(joiner->JoinFlags(), 0x1u);
  EXPECT_EQ(joiner->UpdateJoinRequest(), 1);
}

// The sequence tells a repeated request from a new attempt. A repeat must not disturb the member
// already admitted, while a higher number replaces it.
TEST_F(KelvJoinTest, SequencesOlderEqualAndNewer) {
  Request(100);
  const int32_t i = HostRoom().FindByUserId(Joiner(0));
  ASSERT_GE(i, 0);
  HostRoom().Slot(i)->m_nAttribute = 77;  // marks the slot as it stands
  // Without this the first answer would still be queued and spoil the counts below.
  joiner.Frame();                        // takes the first answer

  Request(99);  // older: no answer
  EXPECT_EQ(steamsim::P2PWaiting(Joiner(0), 10000), 0u);
  EXPECT_EQ(HostRoom().Slot(i)->m_nAttribute, 77);

  Request(100);  // equal: result 4 again, slot untouched
  EXPECT_EQ(steamsim::P2PWaiting(Joiner(0), 10000), 1u);
  EXPECT_EQ(HostRoom().Slot(i)->m_nAttribute, 77);
  EXPECT_EQ(HostRoom().Slot(i)->m_nJoinSequence, 100u);
  EXPECT_EQ(HostRoom().m_nFilledSlots, 2);

  Request(101);  // newer: removed and admitted anew
  const int32_t j = HostRoom().FindByUserId(Joiner(0));
  ASSERT_GE(j, 0);
  EXPECT_EQ(HostRoom().Slot(j)->m_nJoinSequence, 101u);
  // The mark is gone, so the slot was filled anew; the count stays at 2 because the old entry was
  // taken off first.
  EXPECT_EQ(HostRoom().Slot(j)->m_nAttribute, 0);
  EXPECT_EQ(HostRoom().m_nFilledSlots, 2);
}

// Sequence 100 can be used three times because a refused request leaves no member behind to
// compare with.
TEST_F(KelvJoinTest, BoundedRequests) {
  Request(100, 16);  // index out of the list
  EXPECT_EQ(HostRoom().FindByUserId(Joiner(0)), -1);
  // One listed user outside the lobby refuses the whole request, even though the joiner itself is
  // in it.
  Request(100, 0, 0, Joiner(5));  // a listed id that is not in the lobby
  EXPECT_EQ(HostRoom().FindByUserId(Joiner(0)), -1);
  // An unmet wish for a private slot isn't a refusal: the joiner gets an ordinary one.
  Request(100, 0, 1);  // a private slot asked, none offered
  const int32_t i = HostRoom().FindByUserId(Joiner(0));
  ASSERT_GE(i, 0);
  EXPECT_EQ(HostRoom().Slot(i)->User().m_bPrivateSlot, 0);
  EXPECT_EQ(HostRoom().m_nFilledPrivateSlots, 1);  // the host's own
}

TEST_F(KelvJoinTest, FullRoomAnswersThree) {
  // The host alone now fills the room.
  HostRoom().m_nMaxMembers = 1;
  Request(100);
  EXPECT_EQ(HostRoom().FindByUserId(Joiner(0)), -1);
  joiner.Use();
  joiner->BeginJoinRequest();  // the crafted request's answer is stale
  hosts[0].Frame();
  joiner.Frame();
  // Error 13 belongs to result 3, and it comes from the joiner's own request, whose sequence the
  // reply has to echo.
  EXPECT_EQ(joiner->LastError().nCode, 13);
}

}  // namespace
