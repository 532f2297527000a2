// Join in progress: the slot-assignment exchange, the staged game state, the join events, the
// channel's playing-only rule while a join runs, aborts, late joins, time-outs and the queue, and
// the received join packets with their senders checked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/mission/PlayMode.h"
#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"
#include "online/mission/JumpInControl.h"
#include "online/packets/FlowPayloads.h"

namespace {

using namespace ORV::OnlineGame;

// One captured send. Code reads the first four payload bytes as a little-endian number, so it
// needs a payload of at least four bytes.
struct Sent {
  int32_t nType;
  uint8_t uDest;
  std::vector<uint8_t> payload;
  int32_t Code() const { return GetLE32(payload.data()); }
};

// Stands in for the game on either side of a join. Tests write the plain fields to choose the
// role, the member states, the clock and the battle result, and read back what the join control
// sent or called. Slots set by the control land in the same aSlots that GetSlot reads, so a later
// step sees an earlier change.
class FakeJoinWorld : public IOrv7JumpInWorld {
public:
  int32_t nOwn = 0;
  int32_t nHost = 0;
  bool bHost = true;
  int32_t anState[16] = {};
  // The clock moves only when a test changes it, so the time-outs and resends don't depend on how
  // fast the test runs.
  double dNow = 100.0;
  int32_t nResult = 0;
  int32_t nRule = 0;
  int32_t nAircraft = 0;
  // -1 here and in nDropped means that the call has not come yet; 0 would be a valid member
  // number.
  int32_t nPhase = -1;
  int32_t nDropped = -1;
  int32_t nInGame = 0;
  // A balance: showing the notice adds one and hiding it takes one off, so 0 after a show means it
  // was hidden exactly once.
  int32_t nNotice = 0;
  std::vector<Sent> sent;
  SJumpInEntry aSlots[16];
  std::vector<int32_t> players;
  std::vector<std::string> names;
  std::vector<std::pair<int32_t, int32_t>> changes;
  std::vector<int32_t> targets;

  int32_t GetOwnPlayerNo() const override { return nOwn; }
  int32_t GetHostPlayerNo() const override { return nHost; }
  bool HasAuthority() const override { return bHost; }
  int32_t GetMemberGameState(int32_t n) const override { return n >= 0 && n < 16 ? anState[n] : 0; }
  double GetSeconds() const override { return dNow; }
  void Send(int32_t nType, const void* p, size_t n, uint8_t uDest) override {
    const auto* b = static_cast<const uint8_t*>(p);
    // The bytes are copied because the caller's buffer need not outlive the call.
    sent.push_back({nType, uDest, std::vector<uint8_t>(b, b + n)});
  }
  SJumpInEntry GetSlot(int32_t n) const override { return aSlots[n & 15]; }
  void SetSlot(int32_t n, const SJumpInEntry& e, const char*) override { aSlots[n & 15] = e; }
  void ApplyPlayer(int32_t n, const SJumpInPlayerEntry& e) override {
    players.push_back(n);
    // Reads up to the terminator, so the stored length tells where the control ended the name.
    names.emplace_back(e.acName);
  }
  int32_t GetBattleResult() const override { return nResult; }
  int32_t GetGameRule() const override { return nRule; }
  bool GetPositionEntry(int32_t nSlot, uint8_t* p) const override {
    // Slots below nAircraft answer with handles 1 to nAircraft. A handle of 0 in a sent record
    // therefore marks an unused entry.
    if (nSlot >= nAircraft) return false;
    PutLE32(p, nSlot + 1);  // handles are never 0
    return true;
  }
  bool GetTargetState(int32_t n, SJumpInTargetState* pOut) const override {
    // Members 0 to 2 have a target state, which fits in a single target record of six entries.
    if (n > 2) return false;
    pOut->nMode = 1;
    pOut->nSubMode = 1;
    return true;
  }
  void SetPendingRemotePacket(int32_t n, const STargetEntry&) override { targets.push_back(n); }
  void OnAircraftChange(const SMemberAircraft&, int32_t n, int32_t nKind) override { changes.push_back({n, nKind}); }
  void SetNetworkPhase(int32_t n) override { nPhase = n; }
  void SendInGame() override { ++nInGame; }
  void DropJoiner(int32_t n) override { nDropped = n; }
  void ShowJoinNotice(bool b) override { nNotice += b ? 1 : -1; }

  int32_t Count(int32_t nType) const {
    int32_t n = 0;
    for (const Sent& s : sent) n += s.nType == nType ? 1 : 0;
    return n;
  }
};

// The eight type-43 payloads of a slot table.
std::vector<std::vector<uint8_t>> Assignment(const SJumpInEntry* aSlots) {
  std::vector<std::vector<uint8_t>> out;
  // Each payload carries two neighbouring slots, so the sixteen slots give eight payloads whose
  // nFirst runs 0, 2, 4 up to 14.
  for (int32_t n = 0; n < 16; n += 2) {
    SJumpInAircraftData d;
    d.nFirst = n;
    d.aEntry[0] = aSlots[n];
    d.aEntry[1] = aSlots[n + 1];
    std::vector<uint8_t> ab(kJumpInAircraftSize);
    WriteJumpInAircraft(d, ab.data());
    out.push_back(ab);
  }
  return out;
}

class JumpInControlTest : public ::testing::Test {
protected:
  // Slots 0 to 3 hold human players with distinct aircraft, for example 0x30002 in slot 2. Members
  // 0 to 2 are playing (state 6) and member 3 is joining (state 5), which is why the tests start
  // the join for 3.
  void SetUp() override {
    SetJumpInWorld(&world);
    for (int32_t n = 0; n < 4; ++n) {
      world.aSlots[n].nKind = 1;
      world.aSlots[n].aircraft.nAircraftId = (3 << 16) | n;
      world.anState[n] = 6;
    }
    world.anState[3] = 5;  // the joiner
  }
  // The world is a member of the fixture and dies with it, so the global pointer must not outlive
  // the test.
  void TearDown() override { SetJumpInWorld(nullptr); }
  // The host's join of member 3 up to the game information, the joiner agreeing.
  void HostReachesPositions() {
    // The first Update brings the host to kGameInfo, where it waits for the joiner's eight
    // payloads. They have to arrive between the two updates, as the second one compares them and
    // sends the game information.
    host.Start(3);
    host.Update();
    for (const auto& p : Assignment(world.aSlots)) host.OnAircraftData(p.data());
    host.Update();
  }
  FakeJoinWorld world;
  COrv7JumpInControl_Host host;
  COrv7JumpInControl_Client client;
};

TEST_F(JumpInControlTest, MatchingAssignmentsGoStraightToTheGameInformation) {
  HostReachesPositions();
  EXPECT_EQ(world.Count(43), 0) << "the joiner agreed: no slot assignment back";
  EXPECT_EQ(world.Count(44), 4);
  // A type 46 record holds three players, so sixteen need six records, the last starting at 15
  // with one player in use.
  EXPECT_EQ(world.Count(46), 6);
  ASSERT_EQ(world.Count(42), 1);
  EXPECT_EQ(world.sent.back().Code(), 1);
  // 0x40 is added to a player number to address that one player, so member 3 is 0x43.
  EXPECT_EQ(world.sent.back().uDest, 0x40 + 3);
  EXPECT_EQ(host.GetState(), COrv7JumpInControl_Host::kPositions);
}

TEST_F(JumpInControlTest, ADifferentAssignmentIsAnsweredWithTheHostsAndRepeats) {
  host.Start(3);
  host.Update();
  SJumpInEntry theirs[16];
  std::memcpy(static_cast<void*>(theirs), world.aSlots, sizeof(theirs));
  // One differing rating in one slot is enough to make the whole assignment count as different.
  theirs[1].aircraft.anRatings[2] = 9;
  for (const auto& p : Assignment(theirs)) host.OnAircraftData(p.data());
  host.Update();
  EXPECT_EQ(world.Count(43), 8);
  EXPECT_EQ(world.Count(44), 0);
  EXPECT_EQ(host.GetGameInfoStep(), 1) << "waits for the joiner's next assignment";
  // The marks of the received slots are cleared with the answer, so the joiner has to send a full
  // new round before the host compares again.
  EXPECT_FALSE(host.AllSlotsReceived());
  // A human slot whose member is neither joining nor playing is left out of the comparison.
  world.anState[1] = 2;
  // The same differing payloads pass this time, because the difference sits in slot 1 and that
  // slot no longer counts.
  for (const auto& p : Assignment(theirs)) host.OnAircraftData(p.data());
  host.Update();
  EXPECT_EQ(world.Count(44), 4);
}

TEST_F(JumpInControlTest, FortyFiveAircraftGoOutOverThreeFramesThenEventTwoToPlayingMembers) {
  world.nAircraft = 45;
  HostReachesPositions();
  // A frame sends at most 20 aircraft, so 45 go out as 20, 20 and 5.
  const int32_t anEntries[3] = {20, 20, 5};
  for (int32_t f = 0; f < 3; ++f) {
    // Cleared before each update so that the counts below belong to one frame.
    world.sent.clear();
    host.Update();
    int32_t nEntries = 0;
    // A type 48 record has four entries of 22 bytes, each starting with the handle. Entries with
    // handle 0 are skipped: the 5 aircraft of the last frame need two records and leave three
    // entries empty.
    for (const Sent& s : world.sent)
      if (s.nType == 48)
        for (int k = 0; k < 4; ++k) nEntries += GetLE32(s.payload.data() + 22 * k) != 0 ? 1 : 0;
    EXPECT_EQ(nEntries, anEntries[f]) << "frame " << f;
    // The event goes out in the same frame as the last aircraft, not one frame later.
    EXPECT_EQ(world.Count(42), f == 2 ? 1 : 0) << "frame " << f;
  }
  ASSERT_EQ(world.sent.back().nType, 42);
  EXPECT_EQ(world.sent.back().Code(), 2);
  EXPECT_EQ(world.sent.back().uDest, kDestAllPlaying);
  EXPECT_EQ(host.GetState(), COrv7JumpInControl_Host::kTargets);
  // Targets, the rule's state, the data end, then the wait for the joiner to play.
  world.nRule = 4;
  host.Update();
  EXPECT_EQ(world.Count(49), 1);
  EXPECT_EQ(world.sent.back().Code(), 3);
  // One stage runs per update from here: the state for rule 4 in a type 51 record, then event 4,
  // then the wait.
  host.Update();
  EXPECT_EQ(world.sent.back().nType, 51);
  host.Update();
  EXPECT_EQ(world.sent.back().Code(), 4);
  host.Update();
  EXPECT_EQ(host.GetState(), COrv7JumpInControl_Host::kWaitPlaying);
  world.anState[3] = 6;
  // Two updates are needed: the first sees the joiner playing and the second brings the control
  // back to idle.
  host.Update();
  host.Update();
  EXPECT_EQ(host.GetState(), COrv7JumpInControl_Host::kIdle);
}

TEST_F(JumpInControlTest, TheChannelKeepsPlayingOnlyRecordsFromTheJoinerUntilTheirStage) {
  COrv7PlayMode::Set(false, true, true);
  COrv7MissionNetwork channel;
  channel.Initialize(true, true, nullptr);
  // The real sends of the channel, not the fake's.
  struct Through : FakeJoinWorld {
    // Sends the join's own records through the channel's static Send, so they land in its queue
    // beside the ordinary ones, where their destinations can be compared.
    void Send(int32_t nType, const void* p, size_t n, uint8_t uDest) override {
      COrv7MissionNetwork::Send(nType, p, n, uDest);
    }
  } through;
  std::memcpy(static_cast<void*>(through.aSlots), world.aSlots, sizeof(world.aSlots));
  SetJumpInWorld(&through);
  COrv7JumpInControl* c = channel.GetJumpInControl();
  const uint8_t ab[4] = {};
  channel.Send(ab, 4, 6, kDestAllPlaying);
  EXPECT_EQ(channel.SendQueue().At(0).uDestination, 0xC0) << "no join: to joining members too";
  // Emptied so that the indexes below count from the join's own records.
  channel.SendQueue().Clear();
  c->Start(3);
  c->Update();
  for (const auto& p : Assignment(through.aSlots)) c->OnAircraftData(p.data());
  c->Update();  // game information, now at the positions
  channel.SendQueue().Clear();
  // nAircraft is 0, so the first position lookup already fails and no type 48 record comes before
  // the event.
  c->Update();  // no aircraft: event code 2 at once
  ASSERT_EQ(channel.SendQueue().GetCount(), 1);
  EXPECT_EQ(channel.SendQueue().At(0).uType, 42);
  EXPECT_EQ(channel.SendQueue().At(0).uDestination, kDestAllPlaying) << "event 2 skips the joiner";
  channel.Send(ab, 4, 6, kDestAllPlaying);
  EXPECT_EQ(channel.SendQueue().At(1).uDestination, 0xC0) << "type 6 has reached its stage";
  channel.Send(ab, 4, 13, kDestAllPlaying);
  EXPECT_EQ(channel.SendQueue().At(2).uDestination, kDestAllPlaying) << "type 13 waits for stage 5";
  // `through` is destroyed before `channel`, as locals go in reverse order. The pointer is moved
  // to the fixture's world first, so the channel's end doesn't meet a dead object.
  SetJumpInWorld(&world);
  COrv7PlayMode::Set(true, true, false);
}

TEST_F(JumpInControlTest, AnotherClientSendsItsStatesToTheJoinerOnlyAfterEventTwo) {
  world.bHost = false;
  // Member 2 is neither the host nor the joiner, so its control has just one thing to wait for:
  // the host's event 2.
  world.nOwn = 2;
  client.Start(3);
  EXPECT_EQ(client.GetState(), COrv7JumpInControl_Client::kWaitForecast);
  EXPECT_FALSE(client.CanSendToJoining(6));
  uint8_t ab[4];
  PutLE32(ab, 2);
  client.OnEvent(ab);
  // Event 2 ends this member's part, yet type 6 is allowed to the joiner from now on. Type 13
  // stays held back, as it belongs to a later stage.
  EXPECT_EQ(client.GetState(), COrv7JumpInControl_Client::kEnd);
  EXPECT_TRUE(client.CanSendToJoining(6));
  EXPECT_FALSE(client.CanSendToJoining(13));
  client.Update();
  EXPECT_EQ(client.GetState(), COrv7JumpInControl_Client::kIdle);
}

TEST_F(JumpInControlTest, TheJoinerTakesTheHostsViewThenPlays) {
  world.bHost = false;
  // The own number equals the join's target, which makes this client the joiner.
  world.nOwn = 3;
  world.nHost = 0;
  client.Start(3);
  EXPECT_EQ(world.nNotice, 1);
  client.Update();
  EXPECT_EQ(world.Count(43), 8);
  EXPECT_EQ(world.sent[0].uDest, 0x40);
  // The host sees a computer player in slot 5 and member 2 on another aircraft.
  SJumpInEntry hosts[16];
  std::memcpy(static_cast<void*>(hosts), world.aSlots, sizeof(hosts));
  hosts[5].nKind = 2;
  hosts[2].aircraft.nAircraftId = (7 << 16) | 1;
  for (const auto& p : Assignment(hosts)) client.OnAircraftData(p.data());
  // Step 3 is reached once all eight of the host's payloads are in.
  EXPECT_EQ(client.GetSyncStep(), 3);
  EXPECT_EQ(world.aSlots[5].nKind, 2);
  // Only the slots that differ are reported, in slot order: 2 for the other aircraft and 5 for the
  // new computer player. Slots 0, 1 and 3 match and cause no call.
  const std::vector<std::pair<int32_t, int32_t>> expected = {{2, 0}, {5, 2}};
  EXPECT_EQ(world.changes, expected);
  uint8_t ab[4];
  // Event 2 is missing on purpose: the host sends it to playing members, and the joiner is not one
  // yet.
  for (int32_t nCode : {1, 3, 4}) {
    PutLE32(ab, nCode);
    client.OnEvent(ab);
  }
  EXPECT_EQ(world.nInGame, 1) << "in-game message while joining";
  EXPECT_EQ(client.GetState(), COrv7JumpInControl_Client::kDataEnd);
  world.anState[3] = 6;
  client.Update();
  EXPECT_EQ(world.nNotice, 0) << "the notice is hidden";
  EXPECT_EQ(client.GetState(), COrv7JumpInControl_Client::kEnd);
}

// The host drops slot records that come before its join for the member started: the joiner sends
// its records again while no answer came, and not once the host's arrived.
TEST_F(JumpInControlTest, TheJoinerSendsItsSlotRecordsAgainUntilTheHostAnswers) {
  world.bHost = false;
  world.nOwn = 3;
  client.Start(3);
  client.Update();
  ASSERT_EQ(world.Count(43), 8);
  // Half the wait has passed since the first round, so neither update sends.
  world.dNow += COrv7JumpInControl_Client::kResendSeconds * 0.5;
  client.Update();
  client.Update();
  EXPECT_EQ(world.Count(43), 8) << "within the wait";
  // One and a half waits after the first round the joiner sends eight more. The second update
  // shows that the timer starts again with the resend.
  world.dNow += COrv7JumpInControl_Client::kResendSeconds;
  client.Update();
  client.Update();
  EXPECT_EQ(world.Count(43), 16);
  for (const auto& p : Assignment(world.aSlots)) client.OnAircraftData(p.data());
  ASSERT_EQ(client.GetSyncStep(), 3);
  world.dNow += COrv7JumpInControl_Client::kResendSeconds * 3;
  client.Update();
  client.Update();
  // After the host's answer one last round goes out, 16 + 8 = 24, even though three more waits
  // have passed. The second update adds nothing.
  EXPECT_EQ(world.Count(43), 24) << "the answer's round, once";
}

TEST_F(JumpInControlTest, AbortsEndTheJoin) {
  world.bHost = false;
  world.nOwn = 3;
  client.Start(3);
  uint8_t ab[4];
  PutLE32(ab, 1);
  // Event 1 moves the joiner to kReceiving, so the abort below hits a join with data under way.
  client.OnEvent(ab);
  ASSERT_EQ(client.GetState(), COrv7JumpInControl_Client::kReceiving);
  client.Abort();
  EXPECT_EQ(world.nPhase, 8);
  EXPECT_EQ(client.GetState(), COrv7JumpInControl_Client::kEnd);
  world.bHost = true;
  world.nOwn = 0;
  host.Start(3);
  host.Update();
  host.Abort();
  EXPECT_EQ(host.GetState(), COrv7JumpInControl_Host::kEnd);
  // An aborted join rests in kEnd until the next update, which makes the control idle and ready
  // for another.
  host.Update();
  EXPECT_EQ(host.GetState(), COrv7JumpInControl_Host::kIdle);
}

TEST_F(JumpInControlTest, ALateJoinAfterTheResultGetsTheResult) {
  world.nResult = 8;
  host.Start(3);
  host.Update();
  // No slot exchange happens: the single record is the result event, and the join ends in the same
  // update.
  ASSERT_EQ(world.sent.size(), 1u);
  EXPECT_EQ(world.sent[0].nType, 22);
  const SEventData e = ReadEventData(world.sent[0].payload.data());
  EXPECT_EQ(e.nKind, 0);
  EXPECT_EQ(e.anParam[0], 8);
  EXPECT_EQ(world.sent[0].uDest, 0x43);
  EXPECT_EQ(host.GetState(), COrv7JumpInControl_Host::kEnd);
}

TEST_F(JumpInControlTest, TheBattlesResultAbortsARunningJoinOnceAndLaterJoinersLearnIt) {
  COrv7MissionNetwork channel;
  channel.Initialize(true, true, nullptr);
  COrv7JumpInControl* c = channel.GetJumpInControl();
  c->Start(3);
  // The channel's Update drives its join control, so the test doesn't update the control itself.
  channel.Update();
  EXPECT_EQ(c->GetState(), COrv7JumpInControl_Host::kGameInfo);
  world.nResult = 9;
  channel.Update();
  // A single channel update both aborts the join and takes it through kEnd to idle.
  EXPECT_EQ(c->GetState(), COrv7JumpInControl_Host::kIdle) << "aborted and ended";
  c->Start(4);
  channel.Update();
  // Reading back() of an empty vector is undefined, so the test stops here if nothing was sent.
  ASSERT_FALSE(world.sent.empty());
  EXPECT_EQ(world.sent.back().nType, 22);
  EXPECT_EQ(world.sent.back().uDest, 0x44);
  EXPECT_EQ(ReadEventData(world.sent.back().payload.data()).anParam[0], 9);
}

TEST_F(JumpInControlTest, AStuckJoinTimesOutAndQueuedJoinersWaitTheirTurn) {
  host.Start(3);
  host.Start(4);
  host.Start(4);
  host.Start(3);
  // Member 3 is already the running join and the second call for 4 is a duplicate, so of four
  // calls one entry is queued.
  EXPECT_EQ(host.GetQueuedCount(), 1);
  host.Update();
  // One second short of the limit nobody is dropped. The two seconds added next put the join one
  // second past it.
  world.dNow += COrv7JumpInControl::kJoinTimeLimit - 1.0;
  host.Update();
  EXPECT_EQ(world.nDropped, -1);
  world.dNow += 2.0;
  host.Update();
  EXPECT_EQ(world.nDropped, 3);
  EXPECT_EQ(host.GetState(), COrv7JumpInControl_Host::kIdle);
  host.Update();  // the next joiner starts
  EXPECT_EQ(host.GetTarget(), 4);
  EXPECT_EQ(host.GetState(), COrv7JumpInControl_Host::kInit);
  EXPECT_EQ(host.GetQueuedCount(), 0);
}

TEST_F(JumpInControlTest, ReceivedJoinPacketsAreBoundedAndComeOnlyFromTheirSender) {
  // The receivers go into a table shared by the whole program, so the test takes them out again at
  // its end.
  COrv7JumpInControl::InstallReceivers(true);
  world.bHost = false;
  world.nOwn = 3;
  std::vector<uint8_t> ab(kJumpInPlayerSize, 0);
  PutLE32(ab.data(), 15);
  std::memset(ab.data() + 4, 'x', 136 * 3);  // names without a terminator
  // A printf-style call would act on these characters. Finding them unchanged in the name shows
  // that it was never used as a format.
  std::memcpy(ab.data() + 4, "%s%n", 4);
  EXPECT_FALSE(COrv7MissionOnline::ApplyPacket(46, ab.data(), kJumpInPlayerSize, 0.0f, 5)) << "not the host";
  ASSERT_TRUE(COrv7MissionOnline::ApplyPacket(46, ab.data(), kJumpInPlayerSize, 0.0f, 0));
  // The record names players 15, 16 and 17. The last two are past the sixteen members and are
  // passed over.
  ASSERT_EQ(world.players, std::vector<int32_t>{15});
  // The name is cut at 127 characters to leave room for a terminator.
  EXPECT_EQ(world.names[0].size(), 127u);
  EXPECT_EQ(world.names[0].substr(0, 4), "%s%n") << "copied as text";
  // A negative first player refuses the whole record, unlike a first player of 15, where the valid
  // part is taken.
  PutLE32(ab.data(), -1);
  EXPECT_FALSE(COrv7MissionOnline::ApplyPacket(46, ab.data(), kJumpInPlayerSize, 0.0f, 0));
  // Targets stop at mode 3 and at six entries.
  std::vector<uint8_t> t(kJumpInObjTargetSize);
  WriteJumpInTargetsEmpty(t.data());
  EXPECT_TRUE(COrv7MissionOnline::ApplyPacket(49, t.data(), kJumpInObjTargetSize, 0.0f, 0));
  EXPECT_TRUE(world.targets.empty());
  // Entries are 16 bytes long, with the mode in byte 0 and the member in byte 2. Entry 4 names
  // member 16, one past the last; it is skipped and entry 5 is still taken.
  for (int k = 0; k < 6; ++k) t[16 * k] = 1, t[16 * k + 2] = static_cast<uint8_t>(k == 4 ? 16 : k);
  EXPECT_TRUE(COrv7MissionOnline::ApplyPacket(49, t.data(), kJumpInObjTargetSize, 0.0f, 0));
  EXPECT_EQ(world.targets, (std::vector<int32_t>{0, 1, 2, 3, 5}));
  // The host takes join data only from the member whose join runs.
  COrv7MissionNetwork channel;
  world.bHost = true;
  world.nOwn = 0;
  channel.Initialize(true, true, nullptr);
  channel.GetJumpInControl()->Start(3);
  channel.GetJumpInControl()->Update();
  const auto p = Assignment(world.aSlots);
  // The same bytes are refused from member 4 and taken from member 3, so the sender alone decides.
  EXPECT_FALSE(COrv7MissionOnline::ApplyPacket(43, p[0].data(), kJumpInAircraftSize, 0.0f, 4));
  EXPECT_TRUE(COrv7MissionOnline::ApplyPacket(43, p[0].data(), kJumpInAircraftSize, 0.0f, 3));
  EXPECT_EQ(channel.GetJumpInControl()->GetReceived(0).nFirst, 0);
  COrv7JumpInControl::InstallReceivers(false);
  EXPECT_EQ(COrv7MissionOnline::GetPacketApply(46), nullptr);
}

}  // namespace
