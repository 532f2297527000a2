/*
 * Checks how radio lines are scanned, gated, queued, picked among variants and ended, mostly by
 * reading the queue and the line states afterwards. The fixture writes lines into a script blob,
 * loads it into one set of a real manager, and the tests then call the scan, the queue step or a
 * single gate function. Chance and time are under the test's control: rolls come from one global
 * value and mission time is assigned by hand. Play mode, mission id, world, event hub and music
 * are shared by the whole process, so a test that replaces one for its own use has to put it back.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "core/NameHash.h"
#include "MissionStandInTest.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/mission/radio/RadioLineGates.h"
#include "game/mission/radio/RadioScriptWriter.h"
#include "game/mission/radio/RadioWorld.h"
#include "sound/SoundDirector.h"

namespace {
// Global because the manager's random hook is a plain function that cannot see the fixture. The
// requested bound is ignored, so a test picks a roll that makes sense for the step it drives.
uint32_t g_uRoll = 0;
uint32_t FixedRoll(uint32_t) { return g_uRoll; }

// Builds a line that the gates let through: full chance, no practical wait limit and every mission
// bit set. Callers pass the line's place in its vector as the index, because the tests find lines
// by either.
SRadioLine PlainLine(uint16_t index, uint16_t priority = 10) {
  SRadioLine l;
  l.index = index;
  l.priority = priority;
  l.chance = 100;
  l.maxWait = FLT_MAX;
  l.missionMask = 0xFFFFFFFFu;
  SRadioCondition c;
  // This condition passes without any world. Tests that need a line to fail replace it with op 20.
  c.op = 255;
  l.conditions = {c};
  return l;
}

class RadioManagerTest : public MissionStandInTest {
protected:
  void SetUp() override {
    MissionStandInTest::SetUp();
    // The roll outlives the fixture, so a value left by the previous test has to be cleared here.
    g_uRoll = 0;
    m_radio.m_pfnRandom = FixedRoll;
  }
  // Set nSet from the lines; the blob stays alive with the fixture.
  void Load(int32_t nSet, const std::vector<SRadioLine>& lines) {
    SRadioScriptSource src;
    src.lines = lines;
    m_blobs[nSet] = WriteRadioScriptSet(src);
    // A fatal assertion inside a helper leaves only the helper, so after a failed load the test
    // itself still runs on. Loading a set a second time replaces its bytes, so line pointers taken
    // earlier must not be used afterwards.
    ASSERT_TRUE(m_radio.LoadScriptSet(m_blobs[nSet].data(), m_blobs[nSet].size(), nSet));
  }
  std::vector<uint16_t> QueuedLines() const {
    std::vector<uint16_t> v;
    for (const SRadioQueueNode* p = m_radio.QueueHead(); p != nullptr; p = p->pNext) v.push_back(p->pLine->index);
    return v;
  }

  COrv7RadioManager m_radio;
  std::vector<uint8_t> m_blobs[COrv7RadioManager::kSets];
};
}  // namespace

TEST_F(RadioManagerTest, SlicedScanTakesATenthPlusOne) {
  std::vector<SRadioLine> lines;
  for (uint16_t i = 0; i < 25; ++i) lines.push_back(PlainLine(i));
  lines[4].notScanned = 1;
  Load(1, lines);
  m_radio.m_nFrameSlot = 1;  // 25 / 10 + 1 = 3 lines from line 3
  m_radio.ScanSet(1, true);
  EXPECT_EQ(QueuedLines(), (std::vector<uint16_t>{3, 5}));
  m_radio.ClearQueue();
  m_radio.m_nFrameSlot = 9;  // from line 27: nothing
  m_radio.ScanSet(1, true);
  EXPECT_EQ(m_radio.QueueCount(), 0);
  m_radio.ScanSet(3, true);  // an empty set
  m_radio.ScanSet(7, false);
  EXPECT_EQ(m_radio.QueueCount(), 0);
}

TEST_F(RadioManagerTest, QueueHoldsTwentyFourInPriorityOrder) {
  std::vector<SRadioLine> lines;
  for (uint16_t i = 0; i < 25; ++i) lines.push_back(PlainLine(i, static_cast<uint16_t>(i == 0 ? 50 : 20 - i % 3)));
  Load(1, lines);
  m_radio.ScanSet(1, false);
  EXPECT_EQ(m_radio.QueueCount(), 24);
  EXPECT_EQ(m_radio.Set(1).State(24)->queuedCount, 0) << "the 25th pending line is dropped";
  // Equal priorities keep their arrival order; the lowest value leads.
  const std::vector<uint16_t> order = QueuedLines();
  ASSERT_EQ(order.size(), 24u);
  EXPECT_EQ(order[0], 2);
  EXPECT_EQ(order[1], 5);
  EXPECT_EQ(order.back(), 0);
  for (size_t i = 1; i < order.size(); ++i) {
    const SRadioLine& a = *m_radio.Set(1).Line(order[i - 1]);
    const SRadioLine& b = *m_radio.Set(1).Line(order[i]);
    EXPECT_TRUE(a.priority < b.priority || (a.priority == b.priority && a.index < b.index)) << i;
  }
  // A queued line's state points back at its queue node. ClearQueue must undo both the index and
  // the count, and the reference held here sees the change.
  const SRadioLineState& s = *m_radio.Set(1).State(order[3]);
  EXPECT_EQ(s.queuedCount, 1);
  EXPECT_LT(s.nodeIndex, COrv7RadioManager::kQueueNodes);
  m_radio.ClearQueue();
  EXPECT_EQ(s.nodeIndex, COrv7RadioManager::kNoNode);
  EXPECT_EQ(s.queuedCount, 0);
  EXPECT_EQ(m_radio.QueueHead(), nullptr);
}

TEST_F(RadioManagerTest, FreshKindTwoVoiceLeavesUnheard) {
  SRadioLine line = PlainLine(0);
  line.kind = 2;
  line.voiceCue = 7;
  line.chance = 50;  // x (100 + 100 + 0) % = every roll passes
  Load(1, {line});
  // With a plain chance of 50 this roll would fail; only the doubled chance of 100 lets it
  // through.
  g_uRoll = 99;
  m_mission.m_fMissionTime = 20.0f;
  m_radio.AddRecentVoice(7, 15.0f);
  m_radio.ScanSet(1, false);
  ASSERT_EQ(m_radio.QueueCount(), 1);
  // The scan does not look at recent voices. The check comes when the queue is worked off, and
  // there the line is removed without reaching a player.
  m_radio.ProcessQueue(1.0f / 60);
  EXPECT_EQ(m_radio.QueueCount(), 0) << "voice started 5 s ago";
  // The voice was started at 15 s, so its age is now exactly 10 s and it no longer holds the line
  // back.
  m_mission.m_fMissionTime = 25.0f;
  m_radio.Update(1.0f / 60);  // the 10 s old voice lapses: the line queues again and starts on sub
  EXPECT_EQ(m_radio.QueueCount(), 0);
  EXPECT_EQ(m_radio.Player(1).line, m_radio.Set(1).Line(0));
}

TEST_F(RadioManagerTest, MaxRepeatsTwoCommitsTwice) {
  SRadioLine line = PlainLine(0);
  line.maxRepeats = 2;
  Load(1, {line});
  int32_t nCommits = 0;
  for (int32_t i = 0; i < 3; ++i) {
    m_radio.ScanSet(1, false);
    // The queue is emptied after each scan, so this adds 1 for a committed line and 0 otherwise: 1
    // + 1 + 0 gives 2.
    nCommits += m_radio.QueueCount();
    m_radio.ClearQueue();
  }
  EXPECT_EQ(nCommits, 2);
  SRadioLineState& state = *m_radio.Set(1).State(0);
  RadioLineOnDropped(m_radio.Set(1), *m_radio.Set(1).Line(0), state);
  EXPECT_EQ(state.repeatCount, 0) << "the counter restarts once the conditions fail";
  // The flag swallows a single drop: the count of 2 survives and the flag clears itself, so it
  // protects the line only once.
  state.skipDropOnce = 1;
  state.repeatCount = 2;
  RadioLineOnDropped(m_radio.Set(1), *m_radio.Set(1).Line(0), state);
  EXPECT_EQ(state.repeatCount, 2);
  EXPECT_EQ(state.skipDropOnce, 0);
}

TEST_F(RadioManagerTest, ChanceZeroPassesOnRollZero) {
  SRadioLine line = PlainLine(0);
  line.chance = 0;
  Load(1, {line});
  // The comparison includes equality. Roll 1 is above chance 0 and fails, while roll 0 equals it
  // and passes, so a chance of 0 alone does not silence a line.
  g_uRoll = 1;
  m_radio.ScanSet(1, false);
  EXPECT_EQ(m_radio.QueueCount(), 0);
  g_uRoll = 0;
  m_radio.ScanSet(1, false);
  EXPECT_EQ(m_radio.QueueCount(), 1);
}

TEST_F(RadioManagerTest, TimingGate) {
  SRadioLine line = PlainLine(0);
  line.retryInterval = 0.5f;
  SRadioCondition never;
  // The failing condition keeps the line out of the queue, so a changed gateTime can only come
  // from the timing gate, which runs before the conditions.
  never.op = 20;
  line.conditions = {never};
  Load(1, {line});
  SRadioLineState& state = *m_radio.Set(1).State(0);
  m_mission.m_fMissionTime = 1.0f;
  m_radio.ScanSet(1, false);
  EXPECT_EQ(state.gateTime, 1.0f) << "stamped though the conditions fail";
  // Only 0.4 s after the stamp, less than the interval of 0.5 s, so the old stamp stays.
  m_mission.m_fMissionTime = 1.4f;
  m_radio.ScanSet(1, false);
  EXPECT_EQ(state.gateTime, 1.0f);
  // Exactly 0.5 s after the stamp: the interval counts as over when it is reached, not only once
  // it is passed.
  m_mission.m_fMissionTime = 1.5f;
  m_radio.ScanSet(1, false);
  EXPECT_EQ(state.gateTime, 1.5f);
}

TEST(RadioLineGatesTest, MissionClasses) {
  // Each pair is a mission id and its class. Ids 5 and 8 lie inside the first run but have class
  // 0, and 12 and 13 share class 8. Ids 200 to 209 reuse classes of the first run, and the last
  // entries probe just outside both runs, where the class must fall back to 0.
  const int32_t expected[][2] = {{3, 1},   {4, 2},   {5, 0},   {6, 3},   {7, 4},   {8, 0},   {9, 5},   {10, 6},
                                 {11, 7},  {12, 8},  {13, 8},  {14, 9},  {15, 10}, {16, 11}, {17, 12}, {18, 13},
                                 {19, 14}, {200, 1}, {201, 2}, {202, 4}, {203, 5}, {204, 6}, {205, 8}, {206, 9},
                                 {207, 10}, {208, 12}, {209, 14}, {2, 0}, {20, 0}, {199, 0}, {210, 0}, {-1, 0}};
  for (const auto& e : expected) EXPECT_EQ(RadioMissionClass(e[0]), e[1]) << e[0];
}

TEST_F(RadioManagerTest, MissionMaskOutsideSetOne) {
  SRadioLine line = PlainLine(0);
  // Bit n of the mask stands for class n, so this line belongs to class 3 alone. Set 0 must refuse
  // it in mission 4 and take it in mission 6, while set 1 takes it in both because its mask is not
  // consulted.
  line.missionMask = 1u << 3;
  Load(0, {line});
  Load(1, {line});
  // The mission id is process-wide. Failed expectations do not end a test, so the restoring call
  // at the end still runs after one.
  const int32_t nSaved = COrv7PlayMode::GetCurrentMissionId();
  COrv7PlayMode::SetCurrentMissionId(4);  // class 2
  EXPECT_FALSE(RadioLineMissionMask(m_radio.Set(0), line));
  EXPECT_TRUE(RadioLineMissionMask(m_radio.Set(1), line));
  COrv7PlayMode::SetCurrentMissionId(6);  // class 3
  EXPECT_TRUE(RadioLineMissionMask(m_radio.Set(0), line));
  COrv7PlayMode::SetCurrentMissionId(nSaved);
}

TEST_F(RadioManagerTest, RequestsOutOfRangeDoNothing) {
  Load(1, {PlainLine(0), PlainLine(1)});
  Load(2, {PlainLine(0)});
  // Each call up to the first queue check breaks one rule: a set number out of range, a line index
  // at or past the count, a bad slot, or a set with nothing loaded. The queue is checked once for
  // all of them, before the valid requests add to it.
  m_radio.RequestLine(5, 0, 0);
  m_radio.RequestLine(-1, 0, 0);
  m_radio.RequestLine(1, 2, 0);
  m_radio.RequestLine(1, -1, 0);
  m_radio.RequestLine(1, 0xFFFF, 0);
  m_radio.RequestLine(2, 0, 16);
  m_radio.RequestLine(2, 0, -1);
  m_radio.RequestLine(3, 0, 0);
  m_radio.ReplayLine(1, 2);
  m_radio.ReplayLine(9, 0);
  m_radio.PlayLineByName(0, 7);
  m_radio.PlayLineByName(0, -1);
  EXPECT_EQ(m_radio.QueueCount(), 0);
  m_radio.RequestLine(1, 1, 0);
  EXPECT_EQ(QueuedLines(), (std::vector<uint16_t>{1}));
  // The request mode tells the two ways in apart: 1 for a request, 2 for a replay.
  EXPECT_EQ(m_radio.Set(1).State(1)->requestMode, 1);
  m_radio.ReplayLine(1, 0);
  EXPECT_EQ(m_radio.Set(1).State(0)->requestMode, 2);
  EXPECT_EQ(m_radio.QueueCount(), 2);
  // Slot 15 is the last one accepted, next to the refused 16 above, and it stays behind in
  // m_uQuerySlot for the line's conditions to read.
  m_radio.RequestLine(2, 0, 15);
  EXPECT_EQ(m_radio.m_uQuerySlot, 15);
  EXPECT_EQ(m_radio.QueueCount(), 3);
}

TEST_F(RadioManagerTest, PlayLineByNameTakesFirstThatPasses) {
  const uint32_t uName = CalcCrc32("ms_call");
  const uint32_t uQueued = CalcCrc32("queued");
  std::vector<SRadioLine> lines = {PlainLine(0), PlainLine(1), PlainLine(2), PlainLine(3), PlainLine(4)};
  lines[4].name = uQueued;
  lines[1].name = lines[2].name = lines[3].name = uName;
  lines[1].maxPlays = 1;
  SRadioCondition never;
  never.op = 20;
  lines[2].conditions = {never};  // requests by name run no conditions
  Load(1, lines);
  m_radio.Set(1).State(1)->playCount = 1;
  m_radio.PlayLineByName(uName, 1);
  EXPECT_EQ(QueuedLines(), (std::vector<uint16_t>{2}));
  m_radio.PlayLineByName(CalcCrc32("none"), 1);
  EXPECT_EQ(m_radio.QueueCount(), 1);
  m_radio.ClearLineState(uName);  // line 1, the first of the name
  EXPECT_EQ(m_radio.Set(1).State(1)->playCount, 0);
  EXPECT_EQ(m_radio.QueueCount(), 1);
  m_radio.PlayLineByName(uQueued, 1);
  ASSERT_EQ(m_radio.QueueCount(), 2);
  m_radio.ClearLineState(uQueued);  // a queued line leaves the queue with its state
  EXPECT_EQ(QueuedLines(), (std::vector<uint16_t>{2}));
  EXPECT_EQ(m_radio.Set(1).State(4)->queuedCount, 0);
  EXPECT_EQ(m_radio.Set(1).State(4)->nodeIndex, COrv7RadioManager::kNoNode);
}

TEST_F(RadioManagerTest, ResetByPhase) {
  Load(1, {PlainLine(0), PlainLine(1)});
  m_radio.ScanSet(1, false);
  m_radio.Set(1).State(0)->phase = 1;
  m_radio.Set(1).State(1)->phase = 4;
  m_radio.Set(1).State(0)->playCount = m_radio.Set(1).State(1)->playCount = 2;
  m_radio.m_anKindMuted[0] = 1;
  m_radio.m_auChancePercent[2] = 40;
  m_radio.SetExtraTalker(5, 1);
  m_radio.Reset(-1);
  EXPECT_EQ(m_radio.QueueCount(), 0);
  // With -1 the queue, mutes, chances and extra talkers are reset, but the lines keep their
  // history.
  EXPECT_EQ(m_radio.Set(1).State(0)->playCount, 2) << "no checkpoint: the counts stay";
  EXPECT_EQ(m_radio.Set(1).State(1)->playCount, 2);
  EXPECT_EQ(m_radio.m_anKindMuted[0], 0);
  // The reset does not unmute every kind: kind 3 comes out muted.
  EXPECT_EQ(m_radio.m_anKindMuted[3], 1);
  EXPECT_EQ(m_radio.m_auChancePercent[2], 0);
  EXPECT_EQ(m_radio.m_uExtraTalkerCount, 0);
  // Phase 3 is the checkpoint to return to. The line of phase 1 was played before it and keeps its
  // count of 2; the line of phase 4 comes later and may be heard again.
  m_radio.Reset(3);
  EXPECT_EQ(m_radio.Set(1).State(0)->playCount, 2);
  EXPECT_EQ(m_radio.Set(1).State(1)->playCount, 0);
}

TEST_F(RadioManagerTest, VariantChoice) {
  std::vector<SRadioLine> lines;
  for (uint16_t i = 0; i < 3; ++i) {
    lines.push_back(PlainLine(i));
    lines.back().kind = 1;
    lines.back().group = 0;
    lines.back().name = 100u + i;
  }
  lines[2].variantClass = 1;
  SRadioScriptSource src;
  src.lines = lines;
  src.groups = {{0, 1, 2}};
  m_blobs[1] = WriteRadioScriptSet(src);
  ASSERT_TRUE(m_radio.LoadScriptSet(m_blobs[1].data(), m_blobs[1].size(), 1));
  COrv7RadioScriptSet& set = m_radio.Set(1);
  g_uRoll = 99;  // class 1 (t = 50), then the last of the picks
  EXPECT_EQ(RadioLineChooseVariant(m_radio, set, *set.Line(0), *set.State(0)), 2);
  EXPECT_EQ(set.Candidates(0)->size(), 3u);
  g_uRoll = 50;  // class 0 at r = t; candidates 0, 1: roll 50 % 2 picks line 0
  EXPECT_EQ(RadioLineChooseVariant(m_radio, set, *set.Line(0), *set.State(0)), 0);
  EXPECT_EQ(set.Candidates(0)->size(), 3u) << "no refill while a class-0 candidate is left";
  RadioLineOnPlayed(m_radio, set, *set.Line(2), *set.State(0));
  EXPECT_EQ(*set.Candidates(0), (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(set.State(2)->finished, 1) << "a kind-1 line counts in its own state";
  g_uRoll = 99;
  m_radio.m_auChancePercent[0] = 0;
  // With both chances at 0 the threshold drops to 0 and class 1 is chosen. The bag holds only 0
  // and 1, neither of class 1, so it must be refilled.
  m_radio.m_auChancePercent[1] = 0;  // t = 0; class 1 again: refilled with every member
  EXPECT_EQ(RadioLineChooseVariant(m_radio, set, *set.Line(0), *set.State(0)), 2);
  EXPECT_EQ(set.Candidates(0)->size(), 5u);
  EXPECT_EQ(RadioLineChooseVariant(m_radio, set, *set.Line(1), *set.State(1)), 2);
  // Not grouped: none.
  EXPECT_EQ(RadioLineChooseVariant(m_radio, set, PlainLine(0), *set.State(0)), SRadioLine::kNoLine);
}

TEST_F(RadioManagerTest, CandidateBagStopsAt64) {
  SRadioScriptSource src;
  std::vector<uint16_t> members;
  for (uint16_t i = 0; i < 100; ++i) {
    src.lines.push_back(PlainLine(i));
    src.lines.back().kind = 2;
    src.lines.back().group = 0;
    src.lines.back().variantClass = 255;
    members.push_back(i);
  }
  src.groups = {members};
  m_blobs[1] = WriteRadioScriptSet(src);
  ASSERT_TRUE(m_radio.LoadScriptSet(m_blobs[1].data(), m_blobs[1].size(), 1));
  COrv7RadioScriptSet& set = m_radio.Set(1);
  g_uRoll = 63;
  EXPECT_EQ(RadioLineChooseVariant(m_radio, set, *set.Line(0), *set.State(0)), 63);
  // Members 64 to 99 do not fit and are left out of this filling, so the bag stays within its
  // fixed size.
  EXPECT_EQ(set.Candidates(0)->size(), 64u);
}

TEST_F(RadioManagerTest, LineEndEffects) {
  // Ending an important line raises an event on this hub, so it has to exist before the first
  // RadioLineOnEnd.
  COrv7MissionEvent::Create();
  std::vector<SRadioLine> lines = {PlainLine(0), PlainLine(1), PlainLine(2), PlainLine(3)};
  lines[0].important = 1;
  lines[1].important = 2;
  lines[1].newChance[2] = 40;
  lines[1].resetLine = 3;
  lines[1].muteAllAtEnd = 2;
  lines[2].important = 2;
  lines[2].kind = 2;
  Load(1, lines);
  COrv7RadioScriptSet& set = m_radio.Set(1);
  set.State(3)->playCount = 2;
  set.State(3)->endTime = 4.0f;
  m_radio.m_anKindMuted[0] = 1;
  RadioLineOnEnd(m_radio, set, *set.Line(0), *set.State(0));
  RadioLineOnEnd(m_radio, set, *set.Line(1), *set.State(1));
  COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
  EXPECT_EQ(pHub->GetRaiseCount(22), 1);
  // An importance of 1 raises event 22 and an importance of 2 raises event 23, each once.
  EXPECT_EQ(pHub->GetRaiseCount(23), 1);
  EXPECT_EQ(m_radio.m_auChancePercent[0], 100);
  EXPECT_EQ(m_radio.m_auChancePercent[2], 40);
  EXPECT_EQ(set.State(3)->playCount, 0);
  EXPECT_EQ(set.State(3)->endTime, 4.0f);
  EXPECT_EQ(m_radio.m_anKindMuted[0], 0);
  // Ending a line with muteAllAtEnd 2 frees kind 0 but leaves kind 3 muted.
  EXPECT_EQ(m_radio.m_anKindMuted[3], 1);
  COrv7PlayMode::Set(true, true, true);  // online co-op: a kind-2 line raises nothing
  RadioLineOnEnd(m_radio, set, *set.Line(2), *set.State(2));
  EXPECT_EQ(pHub->GetRaiseCount(23), 1);
  COrv7MissionEvent::Destroy();
}

// A line's start and end switch the mission music to their scenes and play its vibration; in
// online co-op the host tells the members which line of the mission's set it plays.
TEST_F(RadioManagerTest, StartAndEndEffectsReachMusicVibrationAndTheMembers) {
  // Overrides just what the effects need. The slot number 2 is unlike the other values in play, so
  // it can be recognised in the packet below.
  struct World : COrv7RadioWorld {
    std::vector<uint32_t> patterns;
    void PlayVibration(uint32_t u) override { patterns.push_back(u); }
    int32_t LocalSlot() const override { return 2; }
  } world;
  COrv7RadioWorld::SetInstance(&world);
  COrv7MissionEventServices services;
  COrv7MissionEventServices::SetInstance(&services);
  COrv7SoundDirector& music = COrv7SoundDirector::GetInstance();
  // The sound director is shared by the whole process and this test overwrites its first track, so
  // the state and the track's name and state are saved for the end.
  const int32_t nMusicBefore = music.GetCurrentMusic();
  COrv7SoundTrack& track = music.m_aMusic[0];
  char szTrackBefore[sizeof(track.szName)];
  // Copies the whole buffer and not just the string, so the bytes behind the terminator come back
  // as well.
  std::memcpy(szTrackBefore, track.szName, sizeof(szTrackBefore));
  const uint8_t uTrackStateBefore = track.nState;
  std::vector<SRadioLine> lines = {PlainLine(0), PlainLine(1)};
  lines[0].musicAtStart = 1;
  lines[0].vibration = 7;
  lines[1].musicAtEnd = 3;
  lines[1].queueMode = 4;
  Load(1, lines);
  COrv7RadioScriptSet& set = m_radio.Set(1);
  // The effects are called directly here, without the queue and the players, so the test has to
  // write the set number into the states itself.
  set.State(0)->setNumber = set.State(1)->setNumber = 1;
  EXPECT_TRUE(RadioLineOnStart(m_radio, *set.Line(0), *set.State(0)));
  EXPECT_STREQ(track.szName, "SeamlessMs01_3");
  EXPECT_EQ(world.patterns, std::vector<uint32_t>{7});
  EXPECT_EQ(services.CountPackets(37), 0) << "offline: no notice";
  RadioLineOnEnd(m_radio, set, *set.Line(1), *set.State(1));
  EXPECT_STREQ(track.szName, "SeamlessMs10_3");
  EXPECT_EQ(world.patterns.size(), 1u) << "255: no pattern";
  COrv7PlayMode::Set(true, true, true);
  COrv7PlayMode::SetHost(true);
  RadioLineOnStart(m_radio, *set.Line(0), *set.State(0));
  RadioLineOnStart(m_radio, *set.Line(1), *set.State(1));  // queue mode 4 sends nothing
  // Fatal on purpose, since the next check indexes the first packet.
  ASSERT_EQ(services.CountPackets(37), 1);
  // The 1 matches the set number written into the state above, and the 2 is the LocalSlot of this
  // test's world.
  EXPECT_EQ(services.m_packets[0].payload, (std::vector<uint8_t>{0, 0, 1, 2}));
  COrv7PlayMode::SetHost(false);
  RadioLineOnStart(m_radio, *set.Line(0), *set.State(0));
  EXPECT_EQ(services.CountPackets(37), 1) << "a member sends nothing";
  music.m_nState = nMusicBefore;
  std::memcpy(track.szName, szTrackBefore, sizeof(szTrackBefore));
  track.nState = uTrackStateBefore;
  COrv7MissionEventServices::SetInstance(nullptr);
  COrv7RadioWorld::SetInstance(nullptr);
}

// In versus play a scanned line keeps its name call only when its text opens with a name-call
// mark (U+0001, U+0002 or a private-use character); without a text it loses it.
TEST_F(RadioManagerTest, VersusLinesKeepTheirNameCallOnlyBehindAMark) {
  struct World : COrv7RadioWorld {
    int32_t LineTextLead(uint32_t u) const override {
      switch (u) {
        case 1: return 0x0001;
        case 2: return 0xE123;
        case 3: return 'A';
        default: return -1;
      }
    }
  } world;
  COrv7RadioWorld::SetInstance(&world);
  std::vector<SRadioLine> lines;
  for (uint16_t i = 0; i < 4; ++i) {
    lines.push_back(PlainLine(i));
    // Names 1 to 4 select the cases of LineTextLead in order: two marks, a plain letter and no
    // text.
    lines.back().name = i + 1u;
  }
  Load(1, lines);
  // Gives both passes the same start: fresh states, name call 77 and an empty queue. A 0
  // afterwards can then only come from the scan itself.
  auto scan = [&] {
    for (uint32_t i = 0; i < 4; ++i) *m_radio.Set(1).State(i) = SRadioLineState();
    for (uint32_t i = 0; i < 4; ++i) m_radio.Set(1).State(i)->preCue = 77;
    m_radio.ClearQueue();
    m_radio.ScanSet(1, false);
    std::vector<uint16_t> v;
    for (uint32_t i = 0; i < 4; ++i) v.push_back(m_radio.Set(1).State(i)->preCue);
    return v;
  };
  EXPECT_EQ(scan(), (std::vector<uint16_t>{77, 77, 77, 77})) << "under mission rules nothing is looked up";
  COrv7PlayMode::Set(false, true, true);
  EXPECT_EQ(scan(), (std::vector<uint16_t>{77, 77, 0, 0}));
  COrv7RadioWorld::SetInstance(nullptr);
}

TEST_F(RadioManagerTest, PlayedLineKeepsItsTagTwoSeconds) {
  SRadioLine line = PlainLine(0);
  line.tag = 9;
  // Keeps the updates below from queueing and starting the line again, which would renew the tag
  // being timed.
  line.notScanned = 1;
  Load(1, {line});
  m_mission.m_fMissionTime = 3.0f;
  RadioLineOnPlayed(m_radio, m_radio.Set(1), *m_radio.Set(1).Line(0), *m_radio.Set(1).State(0));
  EXPECT_EQ(m_radio.m_nLastTagCode, 9);
  EXPECT_EQ(m_radio.Set(1).State(0)->endTime, 3.0f);
  EXPECT_EQ(m_radio.Set(1).State(0)->playerKind, 127);
  // Exactly 2 s after the line was played the tag still holds; it is dropped only once more than 2
  // s have passed, as at 5.1 s.
  m_mission.m_fMissionTime = 5.0f;
  m_radio.Update(1.0f / 60);
  EXPECT_EQ(m_radio.m_nLastTagCode, 9);
  m_mission.m_fMissionTime = 5.1f;
  m_radio.Update(1.0f / 60);
  EXPECT_EQ(m_radio.m_nLastTagCode, 0);
}
