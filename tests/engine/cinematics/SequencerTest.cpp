/*
 * Drives whole scenes through Sequencer and checks the position, the segment in play and the
 * records delivered. Build turns a layout of frame counts into a scene file and puts the matching
 * cuts into the resource recorder, which serves them to the sequencer. A playback test calls
 * LoadScene, updates until the end frame is known, sets a speed or seeks, and updates again. State
 * changes are spread over several Update calls, so the loops wait for a condition and carry an
 * upper bound.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CinemaFixture.h"
#include "engine/cinematics/CutReader.h"
#include "engine/cinematics/Sequencer.h"

namespace ic = QX::FW::IngameCinematics;

namespace {

// lengths[track][segment] lists the frame counts of that list's cuts.
using Layout = std::vector<std::vector<std::vector<uint32_t>>>;

class CinemaSequencer : public ::testing::Test {
 protected:
  void SetUp() override { ic::Sequencer::SetAllocator(&alloc); }
  void TearDown() override {
    ic::Sequencer::SetAllocator(nullptr);
    // Each test's sequencer is a local and is gone by now, so live is 0 only if everything it took
    // was given back.
    EXPECT_EQ(alloc.live, 0);
  }

  std::vector<uint8_t> Build(const Layout& layout, uint32_t policy, uint32_t primaryId = 0,
                             const char* primaryName = "") {
    cinefile::Scene s;
    s.ID = 3;
    s.Policy = policy;
    s.PrimaryID = primaryId;
    s.PrimaryName = primaryName;
    // Taken from the first track alone, so layout must not be empty and each track needs the same
    // number of segment lists.
    s.SegmentCount = static_cast<uint32_t>(layout[0].size());
    // Ids run on from 101 over tracks, then segments, then cuts: {{{5}}, {{5}}} gives cut 101 on
    // track 1 and 102 on track 2. Each Build starts over and replaces the bytes of earlier cuts,
    // so a sequencer using them has to be gone.
    uint32_t id = 100;
    for (size_t t = 0; t < layout.size(); ++t) {
      cinefile::SceneTrack tr{static_cast<uint32_t>(t + 1), "track" + std::to_string(t + 1), {}};
      for (const std::vector<uint32_t>& list : layout[t]) {
        tr.Segments.emplace_back();
        for (uint32_t len : list) {
          ++id;
          tr.Segments.back().push_back({id, "c" + std::to_string(id)});
          resource.cuts[id] = cinefile::WriteCut(cinetest::MakeCut(id, len));
        }
      }
      s.Tracks.push_back(tr);
    }
    return cinefile::WriteScene(s);
  }

  // Updates until the segment in play is ready for a seek (at most n updates).
  void UpdateUntilEnd(ic::Sequencer& q, uint32_t end, int n = 8) {
    // An end that already matches causes no update at all, so an end of 0 cannot be waited for
    // here; the test without a matching primary track counts its updates instead.
    for (int i = 0; i < n && q.GetEndFrame() != end; ++i) q.Update();
    ASSERT_EQ(q.GetEndFrame(), end);
  }

  cinetest::CountingAllocator alloc;
  cinetest::RecordingConfig config;
  cinetest::RecordingResource resource;
  cinetest::RecordingObject object;
};

TEST_F(CinemaSequencer, EveryQueryAnswersZeroWithoutACinema) {
  ic::Sequencer q(&config, &resource, &object);
  EXPECT_EQ(q.Update(), 0);
  EXPECT_FALSE(q.SetSpeed(1.0f));
  EXPECT_FALSE(q.SeekFrame(1.0f));
  EXPECT_FALSE(q.Unload());
  EXPECT_FALSE(q.IsInitialized());
  EXPECT_EQ(q.GetEndFrame(), 0u);
  EXPECT_EQ(q.GetFrame(), 0u);
  EXPECT_EQ(q.GetFramePosition(), 0.0f);
  EXPECT_EQ(q.GetSegmentID(), 0u);
  EXPECT_EQ(q.GetCutID(1), 0u);
}

TEST_F(CinemaSequencer, BadSceneLoadsNothing) {
  ic::Sequencer q(&config, &resource, &object);
  std::vector<uint8_t> b = Build({{{10}}}, 1);
  // A chunk is at least 8 bytes long, so losing 3 leaves the last one torn.
  b.resize(b.size() - 3);
  EXPECT_FALSE(q.LoadScene(b.data(), b.size()));
  EXPECT_EQ(q.Update(), 0);
}

TEST_F(CinemaSequencer, PlaysToTheEndAndStopsInitialized) {
  ic::Sequencer q(&config, &resource, &object);
  const std::vector<uint8_t> b = Build({{{3}}}, 1);
  ASSERT_TRUE(q.LoadScene(b.data(), b.size()));
  UpdateUntilEnd(q, 3);
  EXPECT_TRUE(q.IsInitialized());
  EXPECT_EQ(object.inits, 1);
  ASSERT_TRUE(q.SetSpeed(1.0f));
  EXPECT_TRUE(q.SetSpeed(1.0f));  // again: nothing changes
  std::vector<float> frames;
  // IsInitialized is already true before playback starts, so the position has to be past 3 as
  // well.
  for (int i = 0; i < 8 && !(q.IsInitialized() && q.GetFramePosition() > 3.0f); ++i) {
    object.records.clear();
    q.Update();
    if (!object.records.empty()) frames.push_back(object.records[0].frame);
  }
  EXPECT_EQ(frames, (std::vector<float>{1.0f, 2.0f, 3.0f}));
  // Playback past the last frame is held just under the range end of 3 + 1 = 4.
  EXPECT_FLOAT_EQ(q.GetFramePosition(), 3.999f);
  EXPECT_TRUE(q.IsInitialized());
  EXPECT_EQ(object.inits, 2);
  // records is cleared before each update, so the update that played frame 3 has to be the one
  // that ended the loop.
  EXPECT_EQ(object.records.back().code, ic::kCodeStreamEnd);
  // The second SetSpeed(1.0f) adds neither a mode change nor a speed call.
  EXPECT_EQ(object.modes, std::vector<int32_t>{1});
  EXPECT_EQ(object.speeds, std::vector<float>{1.0f});
}

// Speed changes made one after another before an update (a rewind then a play, a section played
// twice) still apply the last speed and play the cut to its end.
TEST_F(CinemaSequencer, SpeedChangesBeforeAnUpdatePlayToTheEnd) {
  const std::vector<std::vector<float>> cases = {
      {1.0f, 1.0f, 1.0f, 1.0f},
      {-10000.0f, 1.0f, 1.0f, 1.0f},
      {1.0f, 0.5f, 1.0f},
  };
  for (const std::vector<float>& speeds : cases) {
    SCOPED_TRACE(testing::PrintToString(speeds));
    cinetest::RecordingObject played;
    ic::Sequencer q(&config, &resource, &played);
    const std::vector<uint8_t> b = Build({{{3}}}, 1);
    ASSERT_TRUE(q.LoadScene(b.data(), b.size()));
    UpdateUntilEnd(q, 3);
    for (float f : speeds) ASSERT_TRUE(q.SetSpeed(f));
    for (int i = 0; i < 16 && !(q.IsInitialized() && q.GetFramePosition() > 3.0f); ++i) q.Update();
    std::vector<uint16_t> codes;
    // One start and one end in that order show that the cut ran through once, without a restart.
    for (const cinetest::Delivery& d : played.records)
      if (d.code == ic::kCodeStreamStart || d.code == ic::kCodeStreamEnd) codes.push_back(d.code);
    EXPECT_EQ(codes, (std::vector<uint16_t>{ic::kCodeStreamStart, ic::kCodeStreamEnd}));
    EXPECT_TRUE(q.IsInitialized());
    EXPECT_EQ(played.speeds.empty() ? 0.0f : played.speeds.back(), 1.0f);
  }
}

TEST_F(CinemaSequencer, NanSpeedIsRefused) {
  ic::Sequencer q(&config, &resource, &object);
  const std::vector<uint8_t> b = Build({{{3}}}, 1);
  ASSERT_TRUE(q.LoadScene(b.data(), b.size()));
  // NaN compares false with every number, so an out-of-range test with < or > would not catch it.
  EXPECT_FALSE(q.SetSpeed(std::numeric_limits<float>::quiet_NaN()));
}

TEST_F(CinemaSequencer, SeekWhilePlayingGoesThroughInitializedToLocated) {
  ic::Sequencer q(&config, &resource, &object);
  const std::vector<uint8_t> b = Build({{{5}}}, 1);
  ASSERT_TRUE(q.LoadScene(b.data(), b.size()));
  UpdateUntilEnd(q, 5);
  ASSERT_TRUE(q.SetSpeed(1.0f));
  q.Update();  // Located
  q.Update();  // plays frame 1
  // The position moves on after delivery, so with frame 1 played it already reads 2.
  ASSERT_EQ(q.GetFrame(), 2u);
  const int inits = object.inits;
  ASSERT_TRUE(q.SeekFrame(4.0f));
  object.records.clear();
  q.Update();  // the play step on top still runs once, from the frame sought
  ASSERT_FALSE(object.records.empty());
  EXPECT_EQ(object.records[0].frame, 4.0f);
  EXPECT_EQ(object.inits, inits);
  q.Update();  // Initialized
  EXPECT_EQ(object.inits, inits + 1);
  EXPECT_TRUE(q.IsInitialized());
  q.Update();  // Located
  // Segment 1, frame 5: the play step delivered frame 4 and moved on by one before the new locate.
  EXPECT_EQ(object.locates.back(), 1005u);
  EXPECT_FALSE(q.IsInitialized());
}

TEST_F(CinemaSequencer, NegativeSubFrameRepeatsTheFrame) {
  ic::Sequencer q(&config, &resource, &object);
  const std::vector<uint8_t> b = Build({{{5}}}, 1);
  ASSERT_TRUE(q.LoadScene(b.data(), b.size()));
  UpdateUntilEnd(q, 5);
  ASSERT_TRUE(q.SetSpeed(1.0f));
  q.Update();
  q.Update();
  q.SetSubFrame(-0.5f);
  for (int i = 0; i < 2; ++i) {
    object.records.clear();
    q.Update();
    ASSERT_FALSE(object.records.empty());
    // While the sub-frame is negative, frame 2 is delivered whole each time, neither as 1.5 nor
    // followed by 3, although the speed is 1.
    EXPECT_EQ(object.records[0].frame, 2.0f);
    EXPECT_EQ(q.GetFrame(), 2u);
  }
  EXPECT_EQ(q.GetSubFrame(), -0.5f);
}

TEST_F(CinemaSequencer, SyncPoliciesGiveTheSegmentRange) {
  struct Case {
    const char* name;
    uint32_t policy, primaryId;
    const char* primaryName;
    uint32_t end;
  };
  // Policy 1 takes the longest track, 2 the shortest, 3 the primary one. In the third case id 9
  // fits no track and the name decides; in the fourth the name fits none and id 1 picks the
  // 120-frame track.
  const Case cases[] = {
      {"long", 1, 0, "", 120}, {"short", 2, 0, "", 90}, {"primary by name", 3, 9, "track2", 90},
      {"primary by id", 3, 1, "none", 120},
  };
  for (const Case& c : cases) {
    ic::Sequencer q(&config, &resource, &object);
    const std::vector<uint8_t> b = Build({{{120}}, {{90}}}, c.policy, c.primaryId, c.primaryName);
    ASSERT_TRUE(q.LoadScene(b.data(), b.size())) << c.name;
    UpdateUntilEnd(q, c.end);
  }
  // Primary with no match: the range stays 0 to 0.
  ic::Sequencer q(&config, &resource, &object);
  const std::vector<uint8_t> b = Build({{{120}}, {{90}}}, 3, 9, "none");
  ASSERT_TRUE(q.LoadScene(b.data(), b.size()));
  for (int i = 0; i < 6; ++i) q.Update();
  EXPECT_EQ(q.GetEndFrame(), 0u);
}

TEST_F(CinemaSequencer, LongPolicyShorterTrackFallsSilentAfterItsEnd) {
  ic::Sequencer q(&config, &resource, &object);
  const std::vector<uint8_t> b = Build({{{120}}, {{90}}}, 1);
  ASSERT_TRUE(q.LoadScene(b.data(), b.size()));
  UpdateUntilEnd(q, 120);
  // Track 2 ends at 90, so from 91 on only track 1 has frames left in the 120-frame range.
  ASSERT_TRUE(q.SeekFrame(91.0f));
  ASSERT_TRUE(q.SetSpeed(1.0f));
  object.records.clear();
  for (int i = 0; i < 4; ++i) q.Update();
  ASSERT_FALSE(object.records.empty());
  for (const cinetest::Delivery& d : object.records) EXPECT_EQ(d.track, 1u);
}

TEST_F(CinemaSequencer, CutsOfATrackPlayBackToBack) {
  ic::Sequencer q(&config, &resource, &object);
  const std::vector<uint8_t> b = Build({{{30, 40, 50}}}, 1);
  ASSERT_TRUE(q.LoadScene(b.data(), b.size()));
  UpdateUntilEnd(q, 120);
  // The cuts cover 1 to 30, 31 to 70 and 71 to 120, so 31.5 falls into the second and becomes 31.5
  // - 30 = 1.5 there.
  ASSERT_TRUE(q.SeekFrame(31.5f));
  ASSERT_TRUE(q.SetSpeed(1.0f));
  object.records.clear();
  for (int i = 0; i < 4 && object.records.empty(); ++i) q.Update();
  ASSERT_FALSE(object.records.empty());
  EXPECT_EQ(object.records[0].cut, 102u);
  EXPECT_EQ(object.records[0].frame, 1.5f);
  // Frame 1 of a cut opens with the stream start.
  EXPECT_EQ(object.records[0].code, ic::kCodeStreamStart);
  ASSERT_GT(object.records.size(), 1u);
  EXPECT_EQ(object.records[1].code, ic::kCodeFrameBegin);
  EXPECT_EQ(q.GetCutID(1), 102u);
  EXPECT_EQ(q.GetCutID(2), 0u);
}

TEST_F(CinemaSequencer, CrossingSegmentsForwardAndBackward) {
  ic::Sequencer q(&config, &resource, &object);
  const std::vector<uint8_t> b = Build({{{90}, {30}}}, 1);
  ASSERT_TRUE(q.LoadScene(b.data(), b.size()));
  UpdateUntilEnd(q, 90);
  ASSERT_TRUE(q.SeekFrame(89.5f));
  ASSERT_TRUE(q.SetSpeed(1.0f));
  for (int i = 0; i < 8 && q.GetSegmentID() != 2; ++i) q.Update();
  ASSERT_EQ(q.GetSegmentID(), 2u);
  // 90.5 + 1 overshoots segment 1 by 0.5.
  EXPECT_FLOAT_EQ(q.GetFramePosition(), 1.5f);
  EXPECT_EQ(resource.releases, std::vector<uint32_t>{1});
  // 1.5 - 1 is 0.5, which lies 0.5 below frame 1; the same distance below segment 1's range end of
  // 91 gives 90.5.
  ASSERT_TRUE(q.SetSpeed(-1.0f));
  for (int i = 0; i < 12 && q.GetSegmentID() != 1; ++i) q.Update();
  ASSERT_EQ(q.GetSegmentID(), 1u);
  // From 0.5 below the start of segment 2, the crossing lands inside segment 1's last frame.
  EXPECT_FLOAT_EQ(q.GetFramePosition(), 90.5f);
  object.records.clear();
  q.Update();
  ASSERT_FALSE(object.records.empty());
  EXPECT_EQ(object.records[0].segment, 1u);
  EXPECT_FLOAT_EQ(object.records[0].frame, 90.5f);
}

TEST_F(CinemaSequencer, BackwardCrossingFromAWholeFrameLandsOnTheLastFrame) {
  ic::Sequencer q(&config, &resource, &object);
  const std::vector<uint8_t> b = Build({{{90}, {30}}}, 1);
  ASSERT_TRUE(q.LoadScene(b.data(), b.size()));
  UpdateUntilEnd(q, 90);
  // 90 + 1 reaches the range end of 91 exactly, which already counts as crossing, with nothing
  // carried over: segment 2 starts at 1.0.
  ASSERT_TRUE(q.SeekFrame(90.0f));
  ASSERT_TRUE(q.SetSpeed(1.0f));
  for (int i = 0; i < 8 && q.GetSegmentID() != 2; ++i) q.Update();
  ASSERT_EQ(q.GetSegmentID(), 2u);
  ASSERT_FLOAT_EQ(q.GetFramePosition(), 1.0f);
  ASSERT_TRUE(q.SetSpeed(-1.0f));
  for (int i = 0; i < 12 && q.GetSegmentID() != 1; ++i) q.Update();
  ASSERT_EQ(q.GetSegmentID(), 1u);
  // 1 - 1 = 0 is one whole frame below the start of segment 2, and 91 - 1 = 90.
  EXPECT_FLOAT_EQ(q.GetFramePosition(), 90.0f);
  object.records.clear();
  q.Update();
  ASSERT_FALSE(object.records.empty());
  EXPECT_FLOAT_EQ(object.records[0].frame, 90.0f);
  EXPECT_FLOAT_EQ(q.GetFramePosition(), 89.0f);
}

TEST_F(CinemaSequencer, BackwardPastTheFirstFrameStopsAtTheStart) {
  ic::Sequencer q(&config, &resource, &object);
  const std::vector<uint8_t> b = Build({{{10}}}, 1);
  ASSERT_TRUE(q.LoadScene(b.data(), b.size()));
  UpdateUntilEnd(q, 10);
  ASSERT_TRUE(q.SeekFrame(2.0f));
  ASSERT_TRUE(q.SetSpeed(-1.0f));
  // Position 1.0 comes up during play too, so the stop shows only together with IsInitialized.
  // Playing frame 1 would lead to 0, and with no earlier segment the position is held at 1.
  for (int i = 0; i < 10 && !(q.IsInitialized() && q.GetFramePosition() == 1.0f); ++i) q.Update();
  EXPECT_TRUE(q.IsInitialized());
  EXPECT_EQ(q.GetFramePosition(), 1.0f);
}

TEST_F(CinemaSequencer, SegmentNotReadyHoldsThePosition) {
  ic::Sequencer q(&config, &resource, &object);
  const std::vector<uint8_t> b = Build({{{10}, {10}}}, 1);
  resource.ready[2] = false;
  ASSERT_TRUE(q.LoadScene(b.data(), b.size()));
  UpdateUntilEnd(q, 10);
  ASSERT_TRUE(q.SeekFrame(9.5f));
  ASSERT_TRUE(q.SetSpeed(1.0f));
  for (int i = 0; i < 8; ++i) q.Update();
  EXPECT_EQ(q.GetSegmentID(), 1u);
  // The next step would reach 11.5, past the range end of 11, so the position stays at 10.5 until
  // segment 2 is ready.
  EXPECT_FLOAT_EQ(q.GetFramePosition(), 10.5f);
  resource.ready[2] = true;
  for (int i = 0; i < 4 && q.GetSegmentID() != 2; ++i) q.Update();
  EXPECT_EQ(q.GetSegmentID(), 2u);
  // The step held back is now taken: 10.5 + 1 overshoots 11 by 0.5, which lands at 1.5.
  EXPECT_FLOAT_EQ(q.GetFramePosition(), 1.5f);
}

TEST_F(CinemaSequencer, DisabledTrackDeliversNothing) {
  config.disabled[2] = true;
  ic::Sequencer q(&config, &resource, &object);
  const std::vector<uint8_t> b = Build({{{5}}, {{5}}}, 1);
  ASSERT_TRUE(q.LoadScene(b.data(), b.size()));
  UpdateUntilEnd(q, 5);
  ASSERT_TRUE(q.SetSpeed(1.0f));
  for (int i = 0; i < 4; ++i) q.Update();
  ASSERT_FALSE(object.records.empty());
  for (const cinetest::Delivery& d : object.records) EXPECT_EQ(d.track, 1u);
  ASSERT_NE(object.context, nullptr);
  // The context kept by the recorder is used while q still lives. Cut 102 belongs to the disabled
  // track, so its names are not found.
  EXPECT_STREQ(object.context->GetObjectName(1, 101, 0x101), "obj");
  EXPECT_EQ(object.context->GetObjectName(1, 102, 0x101), nullptr);
}

TEST_F(CinemaSequencer, AllocationFailuresLoadNothingAndLeakNothing) {
  const std::vector<uint8_t> b = Build({{{3}, {3}}, {{3}, {3}}}, 1);
  int needed = 0;
  {
    ic::Sequencer q(&config, &resource, &object);
    // Only the allocations of LoadScene are to be counted; any made by the constructor fall before
    // this mark.
    const int before = alloc.total;
    ASSERT_TRUE(q.LoadScene(b.data(), b.size()));
    needed = alloc.total - before;
  }
  ASSERT_GT(needed, 2);
  for (int n = 0; n < needed; ++n) {
    ic::Sequencer q(&config, &resource, &object);
    // n allocations succeed and the next one fails, so over the loop each allocation of LoadScene
    // is once the first to fail. Blocks lost on the way show up in TearDown's live count.
    alloc.failAfter = n;
    EXPECT_FALSE(q.LoadScene(b.data(), b.size())) << n;
    alloc.failAfter = -1;
    EXPECT_EQ(q.Update(), 0);
  }
}

}  // namespace
