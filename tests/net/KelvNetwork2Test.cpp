// The session facade over the stand-in platform, several users in one process, one virtual
// clock: room creation, search and join, the member procedure, keep-alive, publication, the
// synchronised start, load synchronisation and the leave.
#include <gtest/gtest.h>

#include "KelvFacadeFixture.h"
#include "net/KelvNetworkLeave.h"

using namespace kelvfacade;

namespace {

// A host and one joined client, both in their rooms.
class FacadeRoomTest : public FacadeTest {
protected:
  // The three waits are needed because the steps finish apart: the join result, the member status
  // in both rooms, and the client's room state, which IsInRoom reports.
  void SetUp() override {
    FacadeTest::SetUp();
    Host();
    ASSERT_EQ(Join(1), 1);
    ASSERT_TRUE(FramesUntil([&] { return C().Own()->m_nStatus == 16 && H().Room().Slot(1)->m_nStatus == 16; }, 60));
    ASSERT_TRUE(FramesUntil([&] { return C().pNet->IsInRoom(); }, 20));
  }
  Player& H() { return players[0]; }
  Player& C() { return players[1]; }
  // Frames of one player only (the other is silent), the clock moving.
  void Only(Player& p, int n, uint32_t nMs = 33, const std::function<void()>& each = nullptr) {
    for (int i = 0; i < n; ++i) {
      // The callback runs after the player's frame but before the clock moves, so a time it
      // records is the time of that frame.
      p.Frame();
      if (each) each();
      Advance(nMs);
    }
  }
  // A session record from the host as the client's mode delivers it.
  void FromHost(uint8_t nKind, const uint8_t* pPayload, int32_t nPayload) {
    // The size word counts the payload plus 5, so a payload of 109 bytes is announced as 114. The
    // record kind is in byte 6 and the payload starts after the header.
    uint8_t aby[kMessageCapacity] = {};
    KelvPut16(aby, uint16_t(nPayload + 5));
    aby[6] = nKind;
    std::memcpy(aby + kMessageHeader, pPayload, size_t(nPayload));
    SKelvMessageSender s;
    s.eSource = EKelvMessageSource::ClientMode;
    C().Use();
    C().Core().DispatchMessage(aby, size_t(nPayload + kMessageHeader), s);
  }
};

// Timer 13 runs while the client waits for all members. The test adds a member in slot 5 that will
// never reach status 16, so only the time limit can end the join. The clock then moves 100 ms a
// frame, which gives the upper bound its 300 ms of slack.
TEST_F(FacadeTest, AMemberThatNeverJoinsFailsTheJoinAfterFifteenSeconds) {
  Host();
  Player& c = players[1];
  c.Make(Joiner(0));
  CKelvSearchCriteria crit;
  c.Use();
  ASSERT_TRUE(c.pNet->StartSearch(crit));
  ASSERT_TRUE(FramesUntil([&] { return c.pNet->GetSearchResult() != 0; }, 600, 33,
                          [&] { c.Use(), c.pNet->UpdateSearch(); }));
  c.pNet->StopSearch(0);
  ASSERT_TRUE(c.pNet->StartJoin());
  // Until the member tables arrived and the wait for every member began.
  ASSERT_TRUE(FramesUntil([&] { return c.Core().Timers().Find(13) != nullptr; }, 600, 33,
                          [&] { c.Use(), c.pNet->UpdateJoin(); }));
  // A member the tables named that never gets its connection.
  CKelvSteamRoomMember* m = c.Room().Slot(5);
  m->m_nStatus = 11;
  m->User().SetUserId(Joiner(7));
  m->User().m_bLocal = 0;
  const uint32_t nStart = g_nNowMs;
  ASSERT_TRUE(FramesUntil([&] { return c.pNet->GetJoinResult() != 0; }, 1000, 100,
                          [&] { c.Use(), c.pNet->UpdateJoin(); }));
  EXPECT_EQ(c.pNet->GetJoinResult(), 2);
  EXPECT_GE(g_nNowMs - nStart, 15000u);
  EXPECT_LE(g_nNowMs - nStart, 15300u);
}

TEST_F(FacadeRoomTest, TheHostRemovesAMemberSilentForTwentySeconds) {
  // The client's last word: a keep-alive the host received.
  const uint32_t t = g_nNowMs;
  // Makes the client send a keep-alive soon. The host restarts the slot's timer when it arrives,
  // and the 1 ms frames fix that moment closely.
  C().Core().ResetKeepAlive();
  ASSERT_TRUE(FramesUntil([&] { return H().Room().Slot(1)->m_nTimerStartMs > t; }, 10, 1));
  const uint32_t nHeard = H().Room().Slot(1)->m_nTimerStartMs;
  H().pNet->GetEventQueue()->Clear();
  while (g_nNowMs - nHeard <= 19900) Only(H(), 1, 100);
  // The loop's last frame ran at most 19.9 s after the last word. Of the two frames that follow,
  // the second lies past 20 s by up to 100 ms, and there the member must go.
  EXPECT_EQ(H().Room().Slot(1)->m_nStatus, 16);
  Only(H(), 2, 100);
  EXPECT_NE(H().Room().Slot(1)->m_nStatus, 16);
  EXPECT_TRUE(H().HasEvent(7, 1));
}

TEST_F(FacadeRoomTest, AClientLosesASilentHostAfterFourMissedKeepAlives) {
  C().Core().ResetKeepAlive();
  C().pNet->GetEventQueue()->Clear();
  int nSent = 0;
  // Keep-alives go out 5 s apart (each frame 0.1 s, so at 0, 5.1, 10.2 and 15.3 s); 5 s after
  // the fourth unanswered one the host counts as lost.
  Only(C(), 204, 100, [&] { nSent = int(C().Core().KeepAliveSent()); });
  // Frame 204 runs at 20.3 s, exactly 5.0 s after the fourth keep-alive, and the limit is not
  // passed yet. Frame 205 at 20.4 s is past it and turns the state from 2 to 4.
  EXPECT_EQ(nSent, 4);
  EXPECT_EQ(C().Room().m_nState, 2);
  Only(C(), 1, 100);
  EXPECT_EQ(C().Room().m_nState, 4);
  EXPECT_TRUE(C().HasEvent(6));
  EXPECT_EQ(C().Room().m_nRoomOption, 0);
}

TEST_F(FacadeRoomTest, KeepAliveRepliesCarryLatencyCappedAtThirtySeconds) {
  // 200 frames of 33 ms are 6.6 s, longer than the 5 s between keep-alives, so at least one goes
  // out and is answered.
  Frames(200, 33);
  // Answered keep-alives keep everyone in the room.
  EXPECT_EQ(C().Room().m_nState, 2);
  EXPECT_EQ(H().Room().Slot(1)->m_nStatus, 16);
  EXPECT_GT(C().Core().KeepAliveAnswered(), 0u);
  uint8_t r[109] = {};
  // The reply returns the number of the keep-alive and the time it was sent. A send time 40 s back
  // would give a latency of 40 s, which is capped at 30. The host's own figure is in milliseconds,
  // so 1234 becomes 1.234 s.
  KelvPut32(r, C().Core().KeepAliveSent());
  KelvPut32(r + 4, g_nNowMs - 40000);
  KelvPut16(r + 75, 1234);  // the host's figure for its own slot
  KelvPut16(r + 107, 109);
  FromHost(22, r, 109);
  EXPECT_FLOAT_EQ(C().Own()->m_fLatency, 30.0f);
  EXPECT_FLOAT_EQ(C().Room().Slot(0)->m_fLatency, 1.234f);
  // A reply to a keep-alive never sent is dropped; the host ignores replies.
  KelvPut32(r, C().Core().KeepAliveSent() + 5);
  KelvPut32(r + 4, g_nNowMs - 1000);
  FromHost(22, r, 109);
  EXPECT_FLOAT_EQ(C().Own()->m_fLatency, 30.0f);
}

TEST_F(FacadeRoomTest, AKeepAliveNamesOnlyItsSender) {
  CKelvSteamRoomParam& r = H().Room();
  // The record names a user in its first 8 bytes, while the message arrives under the node id of
  // slot 1. Both must belong to the same member, or one client could change another's figures. The
  // latency at byte 22 is in milliseconds: 250 becomes 0.25 s.
  const uint16_t nNode = r.Slot(1)->GetNodeRecord()->GetNodeId();
  auto send = [&](uint64_t nNamed, uint16_t nLatencyMs) {
    uint8_t ka[24] = {};
    KelvPut64(ka, nNamed);
    KelvPut32(ka + 8, 1);
    KelvPut16(ka + 22, nLatencyMs);
    uint8_t aby[64] = {};
    KelvPut16(aby, 24 + 5);
    aby[6] = 21;
    std::memcpy(aby + kMessageHeader, ka, 24);
    SKelvMessageSender s;
    s.eSource = EKelvMessageSource::ServerMode;
    s.nNodeId = nNode;
    H().Use();
    H().Core().DispatchMessage(aby, 24 + kMessageHeader, s);
  };
  r.Slot(0)->m_fLatency = 0.0f;
  send(kHostUser, 2500);  // names the host: dropped
  EXPECT_FLOAT_EQ(r.Slot(0)->m_fLatency, 0.0f);
  send(Joiner(0), 250);
  EXPECT_FLOAT_EQ(r.Slot(1)->m_fLatency, 0.25f);
}

TEST_F(FacadeRoomTest, MemberTablesAreReadWithinTheirMessageOnly) {
  CKelvSteamNetwork0& c = C().Core();
  uint8_t t[400] = {};
  // A member is spread over two arrays: a 13-byte row from byte 2, with its flags at offset 9, and
  // an 8-byte user id from byte 210. Member 1 has its flags at byte 24 and its id at byte 218.
  auto row = [&](int i, uint64_t nUser, uint32_t nFlags) {
    KelvPut32(t + 2 + 13 * i + 9, nFlags);
    KelvPut64(t + 210 + 8 * i, nUser);
  };
  row(0, kHostUser, 0x5);
  row(1, Joiner(0), 0x1);
  row(2, 0x1234, 0x1);     // not a valid platform id
  row(3, kHostUser, 0x1);  // named twice
  // The table starts with its own size. It is accepted only if that size covers the fixed part of
  // 388 bytes and does not exceed the bytes received; the good call below has 12 spare bytes,
  // which do no harm.
  KelvPut16(t, 388);
  C().Use();
  EXPECT_FALSE(c.ApplyMemberTable(t, 387, false));  // shorter than the table's fixed part
  KelvPut16(t, 400);
  EXPECT_FALSE(c.ApplyMemberTable(t, 390, false));  // size past the bytes received
  KelvPut16(t, 388);
  EXPECT_TRUE(c.ApplyMemberTable(t, 400, false));
  EXPECT_EQ(c.SteamRoom().Slot(2)->m_nStatus, 0);
  EXPECT_EQ(c.SteamRoom().Slot(3)->m_nStatus, 0);
  EXPECT_EQ(c.SteamRoom().Slot(0)->GetUserId(), kHostUser);
  // Only rows 0 and 1 count: the invalid id and the repeated host leave their slots empty. Merging
  // the same table afterwards adds nobody.
  EXPECT_EQ(c.SteamRoom().m_nFilledSlots, 2);
  EXPECT_FALSE(c.MergeMemberTable(t, 100));
  EXPECT_TRUE(c.MergeMemberTable(t, 388));
  EXPECT_EQ(c.SteamRoom().m_nFilledSlots, 2);
  EXPECT_EQ(c.SteamRoom().m_nOwnIndex, 1);
  // The own record keeps its place and status.
  EXPECT_EQ(c.SteamRoom().Slot(1)->m_nStatus, 16);
}

TEST_F(FacadeRoomTest, OwnGameParametersAreAcceptedOrTimeOutWithErrorTwenty) {
  uint8_t block[100] = {};
  // The block begins with its own size in bytes.
  KelvPut32(block, 100);
  block[10] = 7;
  C().Use();
  C().pNet->SetOwnGameParam(block);
  ASSERT_TRUE(FramesUntil([&] { return C().pNet->GetOwnGameParamResult() != 0; }, 60, 33,
                          [&] { C().Use(), C().pNet->UpdateOwnGameParam(); }));
  EXPECT_EQ(C().pNet->GetOwnGameParamResult(), 1);
  EXPECT_TRUE(C().pNet->IsOwnGameParamAccepted());
  C().pNet->SetOwnGameParam(block);
  const uint32_t nStart = g_nNowMs;
  // Only the client runs, so the second request stays unanswered. 400 frames are 40 s, and the
  // update is no longer called once a result stands, which leaves the error of the timeout to be
  // read.
  Only(C(), 400, 100, [&] {
    if (C().pNet->GetOwnGameParamResult() == 0) C().pNet->UpdateOwnGameParam();
  });
  EXPECT_EQ(C().pNet->GetOwnGameParamResult(), 2);
  EXPECT_EQ(C().pNet->GetLastError()->nCode, 20);
  (void)nStart;
}

TEST_F(FacadeRoomTest, AttributeReachesTheHost) {
  C().Use();
  C().pNet->SetOwnAttribute(9);
  ASSERT_TRUE(FramesUntil([&] { return C().pNet->GetOwnAttributeResult() != 0; }, 60, 33,
                          [&] { C().Use(), C().pNet->UpdateOwnAttribute(); }));
  EXPECT_TRUE(C().pNet->IsOwnAttributeAccepted());
  // The value must have arrived in the host's record of slot 1 and in the client's own record.
  EXPECT_EQ(H().Room().Slot(1)->m_nAttribute, 9);
  EXPECT_EQ(C().Own()->m_nAttribute, 9);
  // Without the host the wait ends after 15 s with error 26.
  C().pNet->SetOwnAttribute(3);
  Only(C(), 160, 100, [&] {
    if (C().pNet->GetOwnAttributeResult() == 0) C().pNet->UpdateOwnAttribute();
  });
  EXPECT_EQ(C().pNet->GetOwnAttributeResult(), 2);
  EXPECT_EQ(C().pNet->GetLastError()->nCode, 26);
}

TEST_F(FacadeRoomTest, ReadyChangeIsAnsweredOrTimesOutWithErrorThirty) {
  C().Use();
  C().pNet->StartReadyChange();
  ASSERT_TRUE(FramesUntil([&] { return C().pNet->GetReadyChangeResult() != 0; }, 60, 33,
                          [&] { C().Use(), C().pNet->UpdateReadyChange(); }));
  EXPECT_TRUE(C().pNet->IsReadyChangeAccepted());
  EXPECT_EQ(H().Room().Slot(1)->m_nReady, 1);
  EXPECT_TRUE(H().HasEvent(3, 1));
  C().pNet->StartReadyChange();
  // 160 frames of 100 ms are 16 s, just past the 15 s limit, with the host silent.
  Only(C(), 160, 100, [&] {
    if (C().pNet->GetReadyChangeResult() == 0) C().pNet->UpdateReadyChange();
  });
  EXPECT_EQ(C().pNet->GetReadyChangeResult(), 2);
  EXPECT_EQ(C().pNet->GetLastError()->nCode, 30);
}

TEST_F(FacadeRoomTest, TheHostsReadyTableReachesTheClient) {
  // Alone with its mark clear the toggle is refused; with a member it flips and is sent.
  H().Use();
  H().pNet->StartReadyToggle();
  ASSERT_TRUE(FramesUntil([&] { return H().pNet->GetReadyToggleResult() != 0; }, 20, 33,
                          [&] { H().Use(), H().pNet->UpdateReadyToggle(); }));
  EXPECT_EQ(H().pNet->GetReadyToggleResult(), 1);
  EXPECT_EQ(H().Own()->m_nReady, 1);
  // The result concerns the host's side only; these frames carry the table to the client and let
  // it be applied there.
  Frames(5);
  EXPECT_EQ(C().Room().Slot(0)->m_nReady, 1);
  EXPECT_EQ(C().Core().GetReadyTableStage(), 2);
  EXPECT_EQ(C().Room().Slot(1)->m_nStatus, 16);
}

TEST_F(FacadeTest, ALoneHostFailsTheStart) {
  Host();
  Player& h = players[0];
  // The host's own ready mark is set, so a missing mark cannot be what fails the start.
  h.Own()->m_nReady = 1;
  ASSERT_TRUE(h.pNet->StartStartSync(true, true));
  h.pNet->UpdateStartSync();
  EXPECT_EQ(h.pNet->GetStartSyncResult(), 2);
}

TEST_F(FacadeRoomTest, AverageLatencyDropsTheLargestSample) {
  struct Case {
    float a, b, c, avg;
  };
  // Samples of 0 do not count, and the largest is dropped only if another remains. 0.20, 0.10 and
  // 0.60 lose 0.60 and average 0.15; 0.4 and 0.2 leave 0.2; a single 0.3 is kept.
  const Case cases[] = {{0.20f, 0.10f, 0.60f, 0.15f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.0f, 0.3f},
                        {0.4f, 0.0f, 0.2f, 0.2f}};
  for (const Case& k : cases) {
    C().Core().SetTimingSample(0, k.a);
    C().Core().SetTimingSample(1, k.b);
    C().Core().SetTimingSample(2, k.c);
    C().pNet->ComputeAverageLatency();
    EXPECT_FLOAT_EQ(C().pNet->GetAverageLatency(), k.avg) << k.a << " " << k.b << " " << k.c;
  }
}

// The average latency is 0.15 s, so the client should start 5000 - 75 = 4925 ms after the command.
// The 10 ms above that are two frames of 5 ms.
TEST_F(FacadeRoomTest, TheClientStartsFiveSecondsLessHalfItsLatencyAfterTheCommand) {
  C().Use();
  C().pNet->StartReadyChange();
  ASSERT_TRUE(FramesUntil([&] { return C().pNet->GetReadyChangeResult() != 0; }, 60, 33,
                          [&] { C().Use(), C().pNet->UpdateReadyChange(); }));
  ASSERT_EQ(H().Room().Slot(1)->m_nReady, 1);
  H().Use();
  ASSERT_TRUE(H().pNet->StartStartSync(true, true));
  C().Use();
  ASSERT_TRUE(C().pNet->StartStartSync(true, true));
  uint32_t nCommandAt = 0, nClientGo = 0, nHostGo = 0;
  bool bSamples = false;
  auto step = [&] {
    H().Use();
    H().pNet->UpdateStartSync();
    C().Use();
    C().pNet->UpdateStartSync();
    const uint32_t f = C().Own()->m_nStartFlags;
    // Between flags 0x1000 and 0x2000 the client holds its samples but has not used them. They are
    // replaced once, and the update directly after takes them before a real measurement can
    // overwrite them.
    if (!bSamples && (f & 0x1000u) != 0 && (f & 0x2000u) == 0) {
      bSamples = true;
      C().Core().SetTimingSample(0, 0.20f);
      C().Core().SetTimingSample(1, 0.10f);
      C().Core().SetTimingSample(2, 0.60f);
      C().pNet->UpdateStartSync();
    }
    // Each time is taken only at the first frame that shows the change, so later frames cannot
    // move it.
    if (nCommandAt == 0 && (C().Own()->m_nStartFlags & 0x4000u) != 0) nCommandAt = g_nNowMs;
    if (nClientGo == 0 && C().pNet->GetStartSyncResult() == 1) nClientGo = g_nNowMs;
    if (nHostGo == 0 && H().pNet->GetStartSyncResult() == 1) nHostGo = g_nNowMs;
  };
  FramesUntil([&] { return nClientGo != 0 && nHostGo != 0; }, 4000, 5, step);
  ASSERT_TRUE(bSamples);
  EXPECT_FLOAT_EQ(C().pNet->GetAverageLatency(), 0.15f);
  ASSERT_NE(nCommandAt, 0u);
  ASSERT_NE(nClientGo, 0u);
  EXPECT_GE(nClientGo - nCommandAt, 4925u);
  EXPECT_LE(nClientGo - nCommandAt, 4935u);
  EXPECT_NE(nHostGo, 0u);
  EXPECT_EQ(C().pNet->GetStartSyncResult(), 1);
  C().pNet->ResetStartSync();
  // A reset clears the progress flags and leaves only bit 0.
  EXPECT_EQ(C().Own()->m_nStartFlags, 1u);
}

TEST_F(FacadeRoomTest, AClientWaitingForTheHostFailsWithErrorFortyAtFifteenSeconds) {
  C().Use();
  ASSERT_TRUE(C().pNet->StartStartSync(false, false));
  // Steps at 0.0 s to 15.0 s, then one just after.
  Only(C(), 151, 100, [&] { C().pNet->UpdateStartSync(); });
  // The 151st step runs at exactly 15.0 s and must still wait; the limit is passed only by the
  // step at 15.1 s.
  EXPECT_EQ(C().pNet->GetStartSyncResult(), 0);
  Only(C(), 1, 100, [&] { C().pNet->UpdateStartSync(); });
  EXPECT_EQ(C().pNet->GetStartSyncResult(), 2);
  EXPECT_EQ(C().pNet->GetLastError()->nCode, 40);
}

TEST_F(FacadeRoomTest, LoadSyncRemovesAnUnloadedMemberAfterFifteenSeconds) {
  // One byte for each slot: the host in slot 0 and the client in slot 1 take part.
  const uint8_t sel[16] = {1, 1};
  H().Use();
  // Only the host starts the synchronisation. The client still runs its frames and stays
  // connected, but it never reports itself loaded.
  ASSERT_TRUE(H().pNet->StartLoadSync(sel));
  const uint32_t nStart = g_nNowMs;
  ASSERT_TRUE(FramesUntil([&] { return H().pNet->GetLoadSyncResult() != 0; }, 400, 100,
                          [&] { H().Use(), H().pNet->UpdateLoadSync(); }));
  // The host succeeds although a member was lost: that member is removed and no longer expected,
  // and the host goes on to phase 3.
  EXPECT_EQ(H().pNet->GetLoadSyncResult(), 1);
  EXPECT_GE(g_nNowMs - nStart, 15000u);
  EXPECT_NE(H().Room().Slot(1)->m_nStatus, 16);
  EXPECT_EQ(H().Core().ExpectedMembers()[1], 0);
  EXPECT_EQ(H().Own()->m_nPhase, 3);
}

TEST_F(FacadeRoomTest, LoadSyncCompletesOnBothSides) {
  const uint8_t sel[16] = {1, 1};
  H().Use();
  ASSERT_TRUE(H().pNet->StartLoadSync(sel));
  C().Use();
  ASSERT_TRUE(C().pNet->StartLoadSync(sel));
  ASSERT_TRUE(FramesUntil([&] { return H().pNet->GetLoadSyncResult() != 0 && C().pNet->GetLoadSyncResult() != 0; },
                          200, 33, [&] {
                            H().Use(), H().pNet->UpdateLoadSync();
                            C().Use(), C().pNet->UpdateLoadSync();
                          }));
  EXPECT_EQ(H().pNet->GetLoadSyncResult(), 1);
  EXPECT_EQ(C().pNet->GetLoadSyncResult(), 1);
  EXPECT_EQ(H().Room().Slot(1)->m_nPhase, 3);
  EXPECT_EQ(H().Room().Slot(1)->m_nStatus, 16);
  // The round is started only after both sides have loaded and the host has the client in phase 3.
  ASSERT_TRUE(H().pNet->StartSyncRound());
  ASSERT_TRUE(FramesUntil([&] { return H().pNet->GetSyncRoundResult() != 0; }, 20, 33,
                          [&] { H().Use(), H().pNet->UpdateSyncRound(); }));
  EXPECT_EQ(H().pNet->GetSyncRoundResult(), 1);
}

TEST_F(FacadeRoomTest, AClientWithoutALoadedAnswerFailsWithErrorThirtyThree) {
  const uint8_t sel[16] = {1, 1};
  C().Use();
  ASSERT_TRUE(C().pNet->StartLoadSync(sel));
  // The host answers the table request, then falls silent once the loaded notice went out.
  ASSERT_TRUE(FramesUntil([&] { return C().Core().Timers().Find(21) != nullptr; }, 200, 33,
                          [&] { C().Use(), C().pNet->UpdateLoadSync(); }));
  const uint32_t nStart = g_nNowMs;
  // Timer 21 is already running when the host falls silent. 200 frames of 100 ms give the client
  // 20 s to reach its limit and report error 33.
  Only(C(), 200, 100, [&] {
    if (C().pNet->GetLoadSyncResult() == 0) C().pNet->UpdateLoadSync();
  });
  EXPECT_EQ(C().pNet->GetLoadSyncResult(), 2);
  EXPECT_EQ(C().pNet->GetLastError()->nCode, 33);
  (void)nStart;
}

TEST_F(FacadeTest, LeaveWithoutARoomRunsItsStepsInOrder) {
  players[0].Make(kHostUser);
  CKelvNetworkLeave leave(players[0].pNet->GetCore());
  ASSERT_TRUE(leave.Begin());
  std::vector<int> steps;
  for (int i = 0; i < 50 && leave.GetResult() == 0; ++i) {
    // The step is noted before it runs, and the last one after the loop. The order is not
    // ascending: 13 goes on to 17, and step 16 comes after 18, just before the final 19.
    steps.push_back(leave.GetStep());
    leave.Step();
  }
  steps.push_back(leave.GetStep());
  // The voice chat's stop takes two steps (6).
  const std::vector<int> want = {1, 2, 3, 4, 5, 6, 6, 7, 10, 11, 12, 13, 17, 18, 16, 19};
  EXPECT_EQ(steps, want);
  EXPECT_EQ(leave.GetResult(), 1);
}

TEST_F(FacadeTest, LeaveThroughTheFacade) {
  players[0].Make(kHostUser);
  CKelvNetwork2& n = *players[0].pNet;
  // Without a leave in progress the result is 2; 0 means running and 1 finished. A second start is
  // refused while one runs and also after it has finished.
  EXPECT_EQ(n.GetLeaveResult(), 2);
  ASSERT_TRUE(n.StartLeave());
  EXPECT_FALSE(n.StartLeave());
  for (int i = 0; i < 50 && n.GetLeaveResult() == 0; ++i) n.UpdateLeave();
  EXPECT_EQ(n.GetLeaveResult(), 1);
  EXPECT_FALSE(n.StartLeave());  // a finished leave stays until Terminate
  n.Terminate();
  EXPECT_TRUE(n.StartLeave());
}

TEST_F(FacadeRoomTest, AHostLeaveClosesTheRoomForTheClient) {
  C().pNet->GetEventQueue()->Clear();
  H().Use();
  ASSERT_TRUE(H().pNet->StartLeave());
  ASSERT_TRUE(FramesUntil([&] { return H().pNet->GetLeaveResult() != 0; }, 200, 33,
                          [&] { H().Use(), H().pNet->UpdateLeave(); }));
  EXPECT_EQ(H().pNet->GetLeaveResult(), 1);
  Frames(3);
  // State 3 with event 4 is a room the host closed. A host lost through silence gives state 4 with
  // event 6, so the two endings can be told apart.
  EXPECT_EQ(C().Room().m_nState, 3);
  EXPECT_TRUE(C().HasEvent(4));
}

TEST_F(FacadeRoomTest, AClientsGoodbyeWaitsAtMostThreeSeconds) {
  C().Use();
  ASSERT_TRUE(C().pNet->StartLeave());
  const uint32_t nStart = g_nNowMs;
  uint32_t nDone = 0;
  // The host never answers.
  Only(C(), 300, 20, [&] {
    if (C().pNet->GetLeaveResult() == 0) C().pNet->UpdateLeave();
    // Notes the first frame with a result; the remaining frames of the 6 s must not overwrite it.
    if (nDone == 0 && C().pNet->GetLeaveResult() != 0) nDone = g_nNowMs;
  });
  EXPECT_EQ(C().pNet->GetLeaveResult(), 1);
  EXPECT_GT(nDone - nStart, 3000u);
  EXPECT_LE(nDone - nStart, 3000u + 20u * 20u);  // the wait plus one frame for each other step
  EXPECT_EQ(C().Room().m_nState, 0);
}

TEST_F(FacadeRoomTest, AClientsGoodbyeIsAnswered) {
  C().Use();
  ASSERT_TRUE(C().pNet->StartLeave());
  ASSERT_TRUE(FramesUntil([&] { return C().pNet->GetLeaveResult() != 0; }, 100, 20,
                          [&] { C().Use(), C().pNet->UpdateLeave(); }));
  EXPECT_EQ(C().pNet->GetLeaveResult(), 1);
  Frames(5);
  // The client's result alone does not show that the host took part, so the host must also have
  // released slot 1 and announced it with event 7.
  EXPECT_NE(H().Room().Slot(1)->m_nStatus, 16);
  EXPECT_TRUE(H().HasEvent(7, 1));
}

TEST_F(FacadeRoomTest, ALeaveLoopWithoutFramesEnds) {
  // The application never finishes its part and the clock does not move.
  g_bCancelDone = false;
  C().Use();
  ASSERT_TRUE(C().pNet->StartLeave());
  int n = 0;
  // With the clock standing still no time limit can expire, so the leave has to end by the number
  // of its calls. The bound of two million only keeps the test from hanging.
  while (C().pNet->GetLeaveResult() == 0 && n < 2000000) {
    C().pNet->UpdateLeave();
    ++n;
  }
  EXPECT_NE(C().pNet->GetLeaveResult(), 0);
  EXPECT_LT(n, 2000000);
  EXPECT_GT(g_nCancelPolls, 1);
}

TEST_F(FacadeTest, AnUnfinishedApplicationAbortHoldsStepThreeUntilItsLimit) {
  players[0].Make(kHostUser);
  g_bCancelDone = false;
  CKelvNetworkLeave leave(players[0].pNet->GetCore());
  leave.Begin();
  // The clock does not move during these ten steps, so the leave passes steps 1 and 2 and stays at
  // 3. 15001 ms is the first millisecond past the 15 s limit, and the next call moves on.
  for (int i = 0; i < 10; ++i) leave.Step();
  EXPECT_EQ(leave.GetStep(), 3);
  Advance(15001);
  leave.Step();
  EXPECT_EQ(leave.GetStep(), 4);
}

TEST(KelvQualityTest, Levels) {
  struct Case {
    uint32_t nRate;
    int32_t nKind, nMode;
    uint32_t nTotal, nGood;
    int32_t nWant;
  };
  // Most rows sit in pairs on both sides of a threshold, such as rates 18 and 19 in mode 3, which
  // give 2 and 3. In mode 1, 49 good of 50 gives 5 but 97 of 100 only 2. A total of 0 must work
  // too, and kind 3 gives 1 despite a high rate and no losses.
  const Case cases[] = {
      {1000, 3, 1, 10, 10, 1}, {18, 0, 3, 0, 0, 2},   {19, 0, 3, 0, 0, 3},   {61, 0, 1, 0, 0, 2},
      {62, 0, 1, 0, 0, 3},     {1000, 0, 1, 50, 49, 5}, {1000, 0, 1, 100, 97, 2}, {37, 0, 3, 1, 1, 4},
      {49, 0, 3, 1, 1, 5},     {97, 0, 2, 1, 1, 3},   {98, 0, 2, 1, 1, 4},   {123, 0, 2, 1, 1, 5},
  };
  // The call takes the total and good counts before the mode, while the table lists the mode
  // first.
  for (const Case& c : cases)
    EXPECT_EQ(GetConnectionQualityLevel(c.nRate, c.nKind, c.nTotal, c.nGood, c.nMode), c.nWant)
        << c.nRate << " " << c.nKind << " " << c.nMode;
}

TEST_F(FacadeTest, HostCreatesARoomAndAClientJoinsIt) {
  Host();
  Player& h = players[0];
  EXPECT_EQ(h.Room().m_nState, 2);
  EXPECT_EQ(h.Own()->m_nStatus, 16);
  ASSERT_EQ(Join(1), 1);
  Player& c = players[1];
  // Both sides announce the other and the client itself.
  ASSERT_TRUE(FramesUntil([&] { return c.Own()->m_nStatus == 16 && h.Room().Slot(1)->m_nStatus == 16; }, 60));
  EXPECT_TRUE(h.HasEvent(2, 1));
  EXPECT_TRUE(c.HasEvent(2, c.Room().m_nOwnIndex));
  // Indices mean the same member on both machines: the client is 1 in its own room and in the
  // host's, and the host is 0.
  EXPECT_EQ(c.Room().m_nOwnIndex, 1);
  EXPECT_EQ(c.Room().m_nHostIndex, 0);
  EXPECT_EQ(c.Room().Slot(0)->m_nStatus, 16);
  EXPECT_EQ(c.Room().Slot(0)->GetUserId(), kHostUser);
  EXPECT_EQ(h.Room().m_nFilledSlots, 2);
  EXPECT_EQ(c.Room().m_nFilledSlots, 2);
  ASSERT_TRUE(FramesUntil([&] { return c.pNet->IsInRoom(); }, 20));
}

TEST_F(FacadeTest, ThreeUsersSeeEachOtherJoined) {
  Host();
  ASSERT_EQ(Join(1), 1);
  ASSERT_EQ(Join(2), 1);
  Player& h = players[0];
  Player& a = players[1];
  Player& b = players[2];
  // The host's announcement reaches the first client separately from the second client's own join,
  // so both are awaited before the counts are compared.
  ASSERT_TRUE(FramesUntil(
      [&] {
        return a.Room().FindByUserId(Joiner(1)) >= 0 &&
               a.Room().Slot(a.Room().FindByUserId(Joiner(1)))->m_nStatus == 16 && b.Own()->m_nStatus == 16;
      },
      120));
  EXPECT_EQ(h.Room().m_nFilledSlots, 3);
  EXPECT_EQ(a.Room().m_nFilledSlots, 3);
  EXPECT_EQ(b.Room().m_nFilledSlots, 3);
  const int32_t nB = h.Room().FindByUserId(Joiner(1));
  ASSERT_GE(nB, 0);
  EXPECT_TRUE(h.HasEvent(2, nB));
  // All three rooms must hold the second client at the same index, because messages and events
  // refer to members by index.
  EXPECT_EQ(a.Room().FindByUserId(Joiner(1)), nB);
  EXPECT_EQ(b.Room().m_nOwnIndex, nB);
  EXPECT_EQ(b.Room().Slot(1)->GetUserId(), Joiner(0));
  EXPECT_EQ(b.Room().Slot(1)->m_nStatus, 16);
  // Keep-alives keep all three in the room.
  Frames(900, 33);
  // 900 frames of 33 ms are 29.7 s, longer than the 20 s after which the host removes a silent
  // member, so the keep-alives must have worked.
  EXPECT_EQ(h.Room().m_nFilledSlots, 3);
  EXPECT_EQ(a.Room().m_nState, 2);
  EXPECT_EQ(b.Room().m_nState, 2);
}

TEST_F(FacadeTest, UpdateBeforeInitializeDoesNothing) {
  players[0].Use();
  TestFactory f;
  SKelvNetworkSettings s;
  s.pFactory = &f;
  CKelvSteamNetwork2* p = CKelvSteamNetwork2::Create(s);
  ASSERT_NE(p, nullptr);
  // Initialize is left out on purpose: each call up to Destroy has to cope without a running
  // session.
  p->CreateRoomState();
  p->Update();
  EXPECT_FALSE(p->IsInRoom());
  EXPECT_EQ(p->GetLeaveResult(), 2);
  p->UpdateLeave();
  EXPECT_EQ(p->GetCompatibilityValue(), 0);
  p->Terminate();
  CKelvSteamNetwork2::Destroy(p);
  // The base facade on its own has no session behind it, so its calls answer with fixed failures:
  // null, false, result 2 and index -1.
  CKelvNetwork2 base;
  EXPECT_EQ(base.GetSearchResultEntry(0), nullptr);
  EXPECT_FALSE(base.StartLeave());
  EXPECT_EQ(base.GetCreateRoomResult(), 2);
  EXPECT_EQ(base.GetUserIndex(), -1);
}

}  // namespace
