/*
 * Checks how often object states go to each player, first the interval calculation alone and then
 * the sending pass that uses it. The interval comes from a distance class, both speeds and the
 * situation, and the pass compares it with timers before it emits single states or batches.
 * FakeWorld supplies the readings and Sink records what was sent. The local aircraft is paced by
 * the static mission timers, where player n uses timer n + 2, so the fixture resets them around
 * each test. The mission clock must advance between passes for anything to be sent.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "online/MissionOnline.h"
#include "online/mission/ObjSendInterval.h"

using namespace ORV::OnlineGame;

namespace {

// The readings the pass takes, as a table a test fills.
struct FakeWorld : IOrv7ObjectStateWorld {
  bool bHeld = false, bHost = false, bCoop = false;
  float fTime = 1.0f, fRadar = 8000.0f;
  SSyncObjectView local;
  std::map<int32_t, SSyncObjectView> players;
  SSyncDfmView dfm;
  std::vector<uint32_t> bots;
  // Elapsed time keyed by bot handle and player number, so one bot can be due for one player and
  // not for another.
  std::map<std::pair<uint32_t, int32_t>, float> timers;
  std::map<int32_t, uint32_t> targets;
  int32_t nMarker = 0;

  bool IsSendingHeld() const override { return bHeld; }
  float GetMissionTime() const override { return fTime; }
  bool IsHost() const override { return bHost; }
  bool IsCoop() const override { return bCoop; }
  float GetRadarRange() const override { return fRadar; }
  // The view is copied even when the aircraft is unusable; the result alone tells the caller.
  bool GetLocalAircraft(SSyncObjectView* p) const override {
    *p = local;
    return local.bUsable;
  }
  bool GetPlayerObject(int32_t n, SSyncObjectView* p) const override {
    auto it = players.find(n);
    if (it == players.end()) return false;
    *p = it->second;
    return true;
  }
  bool GetLocalDfm(SSyncDfmView* p) const override {
    *p = dfm;
    return dfm.bPresent;
  }
  int32_t CollectBots(uint32_t* pu, int32_t nCap) const override {
    int32_t n = 0;
    for (uint32_t u : bots)
      if (n < nCap) pu[n++] = u;
    return n;
  }
  // A timer that was never started reads 0, the same as one just restarted, so its bot is not due.
  float GetActionTimer(uint32_t u, int32_t n) const override {
    auto it = timers.find({u, n});
    return it == timers.end() ? 0.0f : it->second;
  }
  // Fake timers do not run by themselves. After a restart the value stays 0 until the test writes
  // a new elapsed time.
  void StartActionTimer(uint32_t u, int32_t n) override { timers[{u, n}] = 0.0f; }
  // 0xFFFF stands for no target, as it does for an empty pursuer entry.
  uint32_t GetPlayerTarget(int32_t n) const override {
    auto it = targets.find(n);
    return it == targets.end() ? 0xFFFFu : it->second;
  }
  // Filling in the handle is enough here, because the sink counts batch entries by their handles.
  bool ReadAircraft(uint32_t u, SForecastAircraft* p, bool) override {
    p->uHandle = u;
    return true;
  }
  int32_t* DogfightMarker() override { return &nMarker; }
  std::set<int32_t> waiting;  // members playing without an aircraft here
  bool IsPlayingWithoutAircraft(int32_t n) const override { return waiting.count(n) != 0; }
};

// Records 10 for a single state and 11 for a batch, the packet types the tests compare.
struct Sink : IOrv7ObjectStateSink {
  struct Sent {
    int32_t nType, nTo, nEntries;
  };
  std::vector<Sent> sent;
  void SendState(const SObjForecastSerialize&, int32_t n) override { sent.push_back({10, n, 1}); }
  void SendBatch(const SObjForecastHostAllControlNpc& b, int32_t n) override {
    int32_t k = 0;
    // The batch has a fixed array, and an unused entry has a handle id of -1, so k is the number
    // of bots really carried.
    for (const SObjForecastSerialize& e : b.aEntry) k += ForecastHandleId(e.uHandle) != -1 ? 1 : 0;
    sent.push_back({11, n, k});
  }
};

// The tests put the local aircraft at z 0, so z serves as the distance to it.
SSyncObjectView Aircraft(uint32_t uHandle, float z, float fSpeed, bool bHeli = false) {
  SSyncObjectView v;
  v.uHandle = uHandle;
  v.bUsable = v.bVisible = v.bOtherPlayerAircraft = v.bSyncActive = true;
  v.afPosition[2] = z;
  v.fSpeed = fSpeed;
  v.bHeli = bHeli;
  return v;
}

class ObjSendIntervalTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7MissionOnline::Reset();
    w.local = Aircraft(1, 0, 300);
    w.local.bOtherPlayerAircraft = false;
    interval.ResetLimits(w.fRadar);
  }
  void TearDown() override {
    COrv7MissionOnline::Reset();
    interval.ResetLimits(15000.0f - 2000.0f);
  }
  FakeWorld w;
  COrv7NetGameObjSendInterval interval;
};

}  // namespace

TEST_F(ObjSendIntervalTest, IntervalsByDistanceSpeedAndSituation) {
  struct Row {
    const char* what;
    float fDistance, fLocalSpeed, fOtherSpeed;
    bool bLocalHeli, bOtherHeli, bCoop, bHost;
    float fExpected;
  };
  // The speeds are summed, scaled and weighted by class. In the first row 600 * 0.0035999713 is
  // about 2.16, times -0.08 is -0.173, so 0.7 falls to about 0.527. A helicopter on the other side
  // counts as 277.78 even when its speed is 0, which takes 0.5 to about 0.45.
  const Row rows[] = {
      {"class 3 at 4000, 300+300", 4000, 300, 300, false, false, false, true, 0.7f + 600 * 0.0035999713f * -0.08f},
      {"class 2 at 1000, still", 1000, 0, 0, false, false, false, true, 0.5f},
      {"class 6 floors at 0.2", 30000, 10000, 10000, false, false, false, true, 0.2f},
      {"class 5", 14000, 0, 0, false, false, false, true, 3.1f},
      {"co-op host helicopter 0.5 -> 0.3", 1000, 0, 0, true, false, true, true, 0.3f},
      {"co-op client", 30000, 0, 0, false, false, true, false, 0.1f},
      {"other helicopter counts 277.78", 1000, 0, 0, false, true, false, true, 0.5f + 277.78f * 0.0035999713f * -0.05f},
      {"local helicopter offset", 1000, 0, 0, true, false, false, true, 0.6f},
  };
  for (const Row& r : rows) {
    w.bCoop = r.bCoop;
    w.bHost = r.bHost;
    w.local = Aircraft(1, 0, r.fLocalSpeed, r.bLocalHeli);
    w.players[3] = Aircraft(9, r.fDistance, r.fOtherSpeed, r.bOtherHeli);
    // The interval is calculated from the class kept here, so the class must be updated after the
    // aircraft move and before the interval is asked for.
    interval.UpdateDistanceClass(w, 3);
    EXPECT_NEAR(interval.GetSendInterval(w, 3, false, false), r.fExpected, 1e-5f) << r.what;
  }
  // Left over from the last row, whose distance is 1000.
  EXPECT_EQ(interval.GetDistanceClass(3), 2);
}

TEST_F(ObjSendIntervalTest, MissingObjectsDogfightsAndOverride) {
  w.bHost = true;
  w.players[2] = Aircraft(9, 4000, 300);
  interval.UpdateDistanceClass(w, 2);
  EXPECT_EQ(interval.GetDistanceClass(2), 3);
  EXPECT_FLOAT_EQ(interval.GetSendInterval(w, 5, false, false), 1.0f);  // no object
  interval.SetOverride(true);
  // The override replaces the calculated value, which would be about 0.527 for class 3 at a summed
  // speed of 600.
  EXPECT_FLOAT_EQ(interval.GetSendInterval(w, 2, false, false), 1.0f);
  interval.SetOverride(false);
  w.dfm.bPresent = true;
  // The player's aircraft, handle 9, now pursues the local one, which shortens the interval to
  // 0.1.
  w.dfm.auPursuers[2] = 9;
  EXPECT_FLOAT_EQ(interval.GetSendInterval(w, 2, false, false), 0.1f);
  // With the third argument true the pursuit no longer forces 0.1.
  EXPECT_GT(interval.GetSendInterval(w, 2, true, false), 0.2f);
  w.dfm.auPursuers[2] = 0xFFFF;
  w.dfm.uFlags = COrv7NetGameObjSendInterval::kDfmFlag2;
  // With flag 2 set and the player's aircraft as the target, the sample interval is used as it
  // stands.
  w.dfm.uTarget = 9;
  w.dfm.fSampleInterval = 0.25f;
  EXPECT_FLOAT_EQ(interval.GetSendInterval(w, 2, false, false), 0.25f);
  // Class 2 starts from 0.5 and weights speed by -0.05, so the result is about 0.5 - 0.108 = 0.392
  // instead of 0.527.
  w.dfm.uTarget = 8;  // flag 2 folds class 3 into class 2
  EXPECT_NEAR(interval.GetSendInterval(w, 2, false, false), 0.5f + 600 * 0.0035999713f * -0.05f, 1e-5f);
  w.local.bUsable = false;
  // Without a usable local aircraft the answer is 5 s, although the dogfight view is still
  // present.
  EXPECT_FLOAT_EQ(interval.GetSendInterval(w, 2, false, false), 5.0f);
}

TEST_F(ObjSendIntervalTest, HostSendsDueBotsInBatchesOfFive) {
  w.bHost = true;
  w.local.bUsable = false;  // only the bots
  w.players[3] = Aircraft(30, 1000, 0);
  for (uint32_t u = 100; u < 107; ++u) {
    w.bots.push_back(u);
    w.timers[{u, 3}] = 1.0f;
  }
  COrv7ObjectStateSender sender;
  Sink sink;
  // The result counts packets, not bots: five of the seven due bots travel in one batch.
  EXPECT_EQ(sender.Send(w, sink), 1);
  ASSERT_EQ(sink.sent.size(), 1u);
  EXPECT_EQ(sink.sent[0].nType, 11);
  EXPECT_EQ(sink.sent[0].nTo, 3);
  EXPECT_EQ(sink.sent[0].nEntries, 5);
  sink.sent.clear();
  w.fTime = 1.1f;
  // The five sent bots were restarted at 0, so two are left. They are too few for a batch and go
  // as two single states.
  EXPECT_EQ(sender.Send(w, sink), 2);
  ASSERT_EQ(sink.sent.size(), 2u);
  EXPECT_EQ(sink.sent[0].nType, 10);
  EXPECT_EQ(sink.sent[1].nType, 10);
  sink.sent.clear();
  w.fTime = 1.2f;
  EXPECT_EQ(sender.Send(w, sink), 0);  // all restarted
  // In co-op a bot the player targets is due after 0.1 s.
  w.bCoop = true;
  w.targets[3] = 104;
  // The other six timers still read 0, so the one packet expected below must be for bot 104.
  w.timers[{104, 3}] = 0.15f;
  w.fTime = 1.3f;
  EXPECT_EQ(sender.Send(w, sink), 1);
}

TEST_F(ObjSendIntervalTest, LocalAircraftPacedPerPlayerAndNothingWhilePaused) {
  w.bHost = false;
  w.players[0] = Aircraft(40, 1000, 300);
  w.players[2] = Aircraft(41, 1000, 300);
  // Player 2 gets nothing although timer 4 is long overdue, because its synchronisation is
  // inactive.
  w.players[2].bSyncActive = false;
  COrv7ObjectStateSender sender;
  sender.Reset(w);
  Sink sink;
  COrv7MissionOnline::GetTimer(2).fValue = 10.0f;
  COrv7MissionOnline::GetTimer(4).fValue = 10.0f;
  EXPECT_EQ(sender.Send(w, sink), 1);
  ASSERT_EQ(sink.sent.size(), 1u);
  EXPECT_EQ(sink.sent[0].nTo, 0);
  EXPECT_FLOAT_EQ(COrv7MissionOnline::GetTimer(2).fValue, 0.0f);
  // Refilled so that the unchanged clock is the one thing that can stop the next pass.
  COrv7MissionOnline::GetTimer(2).fValue = 10.0f;
  EXPECT_EQ(sender.Send(w, sink), 0);  // the clock did not advance
  w.fTime = 2.0f;
  w.bHeld = true;
  EXPECT_EQ(sender.Send(w, sink), 0);
  // The held pass did not use up the clock reading: the same time of 2.0 still allows a send once
  // the hold ends.
  w.bHeld = false;
  EXPECT_EQ(sender.Send(w, sink), 1);
  // The dogfight marker: 0 -> 1, then 1 -> 2 adds the dogfight part.
  w.dfm.bPresent = true;
  w.dfm.uFlags = COrv7NetGameObjSendInterval::kDfmFlag4;
  for (float t : {3.0f, 4.0f}) {
    w.fTime = t;
    // A send sets the timer back to 0, so it is refilled for each of the two passes.
    COrv7MissionOnline::GetTimer(2).fValue = 10.0f;
    sender.Send(w, sink);
  }
  EXPECT_EQ(w.nMarker, 2);
}

// A member shot down and not back yet still sees the battle: it gets the local aircraft's state at
// the interval of a player without an object (1 s); a slot nobody plays gets nothing.
TEST_F(ObjSendIntervalTest, AMemberWithoutAnAircraftStillGetsTheStates) {
  w.bHost = true;
  w.waiting = {1};
  COrv7ObjectStateSender sender;
  sender.Reset(w);
  Sink sink;
  COrv7MissionOnline::GetTimer(3).fValue = 0.9f;  // member 1's pacing timer
  EXPECT_EQ(sender.Send(w, sink), 0) << "not due before a second";
  // The clock moves on as well, since a pass at an unchanged reading could send nothing even with
  // the timer due.
  w.fTime = 2.0f;
  COrv7MissionOnline::GetTimer(3).fValue = 1.0f;
  EXPECT_EQ(sender.Send(w, sink), 1);
  ASSERT_EQ(sink.sent.size(), 1u);
  EXPECT_EQ(sink.sent[0].nTo, 1);
  EXPECT_FLOAT_EQ(COrv7MissionOnline::GetTimer(3).fValue, 0.0f);
}

// The pass keeps the interval it chose for each player: the mission part answers it as that
// member's send interval (the pace its states come at), 0 for a player it chose none for.
TEST_F(ObjSendIntervalTest, ThePassKeepsEachMembersInterval) {
  w.bHost = false;
  w.players[0] = Aircraft(40, 1000, 300);
  w.players[2] = Aircraft(41, 20000, 300);
  // The shared sender is used instead of a local one because GetMemberSendInterval answers from
  // it.
  COrv7ObjectStateSender& sender = COrv7MissionOnline::GetObjectStateSender();
  sender.Reset(w);
  EXPECT_EQ(COrv7MissionOnline::GetMemberSendInterval(0), 0.0f) << "before any pass";
  Sink sink;
  sender.Send(w, sink);
  // The fixture's own calculator repeats the choice from the same readings, so the kept value must
  // equal it.
  for (int32_t n : {0, 2}) {
    interval.UpdateDistanceClass(w, n);
    const float f = interval.GetSendInterval(w, n, false, false);
    EXPECT_FLOAT_EQ(COrv7MissionOnline::GetMemberSendInterval(n), f) << "player " << n;
  }
  EXPECT_GT(COrv7MissionOnline::GetMemberSendInterval(2), COrv7MissionOnline::GetMemberSendInterval(0));
  // Player 1 has no object here, and -1 and 16 lie outside the slots; these answer 0 as well.
  for (int32_t n : {1, -1, 16}) EXPECT_EQ(COrv7MissionOnline::GetMemberSendInterval(n), 0.0f) << "player " << n;
  sender.Reset(w);
  EXPECT_EQ(COrv7MissionOnline::GetMemberSendInterval(2), 0.0f) << "a reset forgets them";
}
