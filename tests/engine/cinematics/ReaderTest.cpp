/*
 * Feeds scene and cut files built by the cinefile writer to the engine readers and the
 * pre-readers, and checks that good files decode and damaged ones are refused. Small builder
 * functions give a valid model, which a test changes before writing or whose bytes it damages
 * afterwards. Decoding tests pass the bytes through Aligned, while the truncation tests pass
 * copies of the exact size so that a read past the end shows. Several tests also demand that a
 * refusal leaves the outputs empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CinemaFixture.h"
#include "engine/cinematics/CutReader.h"
#include "engine/cinematics/SceneReader.h"

namespace ic = QX::FW::IngameCinematics;
using cinefile::Scene;
using cinefile::SceneTrack;

namespace {

// Keeps file bytes at an address that is a multiple of 4.
struct Aligned {
  // Rounds up to whole words and adds one: 5 bytes take 3 words, and an empty file still has an
  // address. size keeps the byte count, so the readers are not told about the padding.
  explicit Aligned(const std::vector<uint8_t>& b) : words((b.size() + 3) / 4 + 1) {
    std::memcpy(words.data(), b.data(), b.size());
    size = b.size();
  }
  const void* data() const { return words.data(); }
  std::vector<uint32_t> words;
  size_t size;
};

Scene TwoByThree() {
  Scene s;
  s.ID = 7;
  s.SegmentCount = 3;
  for (uint32_t t = 1; t <= 2; ++t) {
    SceneTrack tr{t, "track" + std::to_string(t), {}};
    // Cut ids are ten times the track plus a running number, so track 2 holds 21 to 24. The last
    // segment has two cuts, which makes four per track and eight in all.
    tr.Segments = {{{10 * t + 1, "abcd"}}, {{10 * t + 2, "abcde"}}, {{10 * t + 3, "abcdef"}, {10 * t + 4, "x"}}};
    s.Tracks.push_back(tr);
  }
  return s;
}

TEST(CinemaSceneReader, PaddedListsOfTwoTracksAndThreeSegmentsDecodeIndependently) {
  Aligned f(cinefile::WriteScene(TwoByThree()));
  ic::SceneReader r;
  ASSERT_TRUE(r.Read(f.data(), f.size));
  EXPECT_EQ(r.SceneID, 7u);
  EXPECT_STREQ(r.SceneName, "scene");
  ASSERT_EQ(r.GetTrackCount(), 2u);
  ASSERT_EQ(r.GetSegmentCount(), 3u);
  EXPECT_EQ(r.GetTrackID(1), 2u);
  EXPECT_STREQ(r.GetTrackName(1), "track2");
  // Stored lengths 5, 6 and 7 bytes: each list is padded on its own.
  EXPECT_STREQ(r.GetCutName(0, 0, 0), "abcd");
  EXPECT_STREQ(r.GetCutName(0, 1, 0), "abcde");
  EXPECT_STREQ(r.GetCutName(1, 2, 0), "abcdef");
  EXPECT_STREQ(r.GetCutName(1, 2, 1), "x");
  EXPECT_EQ(r.GetCutID(1, 2, 1), 24u);
  EXPECT_EQ(r.GetCutCount(0, 2), 2u);
  // Indexes start at 0, so track 2 and segment 3 lie just past the tables; counts and ids answer 0
  // there, and a name past its list answers null.
  EXPECT_EQ(r.GetCutCount(2, 0), 0u);
  EXPECT_EQ(r.GetCutID(0, 3, 0), 0u);
  EXPECT_EQ(r.GetCutName(0, 0, 1), nullptr);

  ic::ScenePreRead pre;
  ASSERT_TRUE(ic::PreReadScene(f.data(), f.size, true, &pre));
  ASSERT_EQ(pre.Cuts.size(), 8u);
  // Segment by segment, track by track.
  EXPECT_EQ(pre.Cuts[0].CutID, 11u);
  EXPECT_EQ(pre.Cuts[1].CutID, 21u);
  // Segments 0 and 1 give 11, 21, 12, 22, so index 4 is the first cut of segment 2. That segment
  // gives 13, 14, 23, 24, which puts "x" of the second track at index 7.
  EXPECT_EQ(pre.Cuts[4].CutID, 13u);
  EXPECT_STREQ(pre.Cuts[7].CutName, "x");
  EXPECT_EQ(pre.Cuts[7].Segment, 2u);
  EXPECT_EQ(pre.Cuts[7].Track, 1u);
}

TEST(CinemaSceneReader, LimitsAreRefusedBeforeAnyTableIsFilled) {
  struct Case {
    const char* name;
    uint32_t tracks, segments, cutsPerList;
    bool good;
  };
  // Each limit is tried from both sides: 4 tracks, 6 segments and 256 cuts in the whole scene. 4 x
  // 4 x 16 is exactly 256, while one list of 257 is refused even with a single track and segment.
  const Case cases[] = {
      {"4 tracks 6 segments", 4, 6, 1, true},   {"5 tracks", 5, 1, 1, false},
      {"7 segments", 1, 7, 1, false},           {"256 cuts", 4, 4, 16, true},
      {"257 cuts", 1, 1, 257, false},
  };
  for (const Case& c : cases) {
    Scene s;
    s.SegmentCount = c.segments;
    for (uint32_t t = 0; t < c.tracks; ++t) {
      SceneTrack tr{t + 1, "t", {}};
      tr.Segments.resize(c.segments);
      for (auto& list : tr.Segments)
        for (uint32_t k = 0; k < c.cutsPerList; ++k) list.push_back({k + 1, "c"});
      s.Tracks.push_back(tr);
    }
    Aligned f(cinefile::WriteScene(s));
    ic::SceneReader r;
    ic::ScenePreRead pre;
    EXPECT_EQ(r.Read(f.data(), f.size), c.good) << c.name;
    EXPECT_EQ(ic::PreReadScene(f.data(), f.size, false, &pre), c.good) << c.name;
    if (!c.good) {
      EXPECT_EQ(r.GetTrackCount(), 0u) << c.name;
      EXPECT_TRUE(pre.Cuts.empty()) << c.name;
    }
  }
}

TEST(CinemaSceneReader, PreReadingRejectsBadMagicSceneIdZeroAndCutIdZero) {
  Scene good = TwoByThree();
  Scene zeroScene = good;
  zeroScene.ID = 0;
  Scene zeroCut = good;
  // The zero id sits in the last cut of the scene, after seven good ones, so an empty result shows
  // that none of those was kept.
  zeroCut.Tracks[1].Segments[2][1].ID = 0;
  std::vector<uint8_t> badMagic = cinefile::WriteScene(good);
  badMagic[7] = 'X';
  const std::vector<std::vector<uint8_t>> files = {badMagic, cinefile::WriteScene(zeroScene),
                                                   cinefile::WriteScene(zeroCut)};
  for (size_t i = 0; i < files.size(); ++i) {
    Aligned f(files[i]);
    ic::ScenePreRead pre;
    EXPECT_FALSE(ic::PreReadScene(f.data(), f.size, true, &pre)) << i;
    EXPECT_TRUE(pre.Cuts.empty()) << i;
  }
}

// The header's end and the offsets where a chunk ends: a file cut there is a shorter well-formed
// file.
std::vector<size_t> ChunkEnds(const std::vector<uint8_t>& b) {
  std::vector<size_t> v{16};
  for (size_t off = 16; off + 8 <= b.size();) {
    // The size at offset 4 leaves out the 8-byte chunk head: a chunk at 16 with size 12 ends at
    // 36. Sizes are taken as they stand, so b has to be a well-formed file.
    off += 8 + ic::ReadU32(&b[off + 4]);
    v.push_back(off);
  }
  return v;
}

bool IsIn(const std::vector<size_t>& v, size_t n) {
  for (size_t x : v)
    if (x == n) return true;
  return false;
}

TEST(CinemaSceneReader, EveryTruncationInsideAChunkIsRefusedWithoutReadingPastTheFile) {
  const std::vector<uint8_t> whole = cinefile::WriteScene(TwoByThree());
  const std::vector<size_t> ends = ChunkEnds(whole);
  for (size_t n = 0; n < whole.size(); ++n) {
    // Offsets 0 to 15 are not in the list, so a torn header has to be refused too. At a chunk end
    // the outcome hangs on which chunks are left, so those lengths are passed over.
    if (IsIn(ends, n)) continue;
    // A heap copy of exactly n bytes, so a read past it is caught by the sanitizer.
    std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    ic::SceneReader r;
    ic::ScenePreRead pre;
    EXPECT_FALSE(r.Read(part.data(), part.size())) << n;
    EXPECT_FALSE(ic::PreReadScene(part.data(), part.size(), true, &pre)) << n;
  }
}

TEST(CinemaSceneReader, ChunkSizeOverrunningTheFileIsRefused) {
  std::vector<uint8_t> b = cinefile::WriteScene(TwoByThree());
  b[16 + 4] = 0xFF;  // the first chunk's size
  Aligned f(b);
  ic::ChunkReader c;
  EXPECT_FALSE(c.Open(f.data(), f.size));
  EXPECT_EQ(c.GetCount(), 0u);
  ic::SceneReader r;
  EXPECT_FALSE(r.Read(f.data(), f.size));
}

cinefile::Cut SmallCut() {
  cinefile::Cut c = cinetest::MakeCut(5, 3);
  // Kind 0 in the middle splits the list: "ghost" ends the instances, yet its name and that of
  // "after" stay in the file.
  c.Instances = {{1, 4, "hero", "plane", {1, 2, 3}}, {2, 0, "ghost", "none", {}}, {3, 4, "after", "plane", {}}};
  // Goes in front so that "length" stays last, where the no-length test pops it. The bytes are
  // 0x41200000 in little-endian order.
  c.Parameters.insert(c.Parameters.begin(), cinefile::Parameter{1, "scale", {0, 0, 0x20, 0x41}});  // 10.0f
  return c;
}

TEST(CinemaCutReader, KindZeroEndsTheInstanceListAndNamesResolve) {
  Aligned f(cinefile::WriteCut(SmallCut()));
  ic::CutReader r;
  ASSERT_TRUE(r.Read(f.data(), f.size));
  EXPECT_EQ(r.CutID, 5u);
  EXPECT_STREQ(r.CutName, "cut5");
  // Only "hero" stands before the kind 0 entry, but the names are counted on through all three.
  EXPECT_EQ(r.InstanceMax, 1u);
  EXPECT_EQ(r.InstanceNameMax, 3u);
  EXPECT_EQ(r.ParameterMax, 2u);
  // Frames 1..3: start, 3 x (begin, record, end), stream end.
  EXPECT_EQ(r.ObjectMax, 11u);
  EXPECT_STREQ(ic::CutReader::FindName(r.InstanceNames, 3), "after");
  // Kind 4 is named twice ("plane"); the first answers.
  EXPECT_STREQ(ic::CutReader::FindName(r.InstanceKindNames, 4), "plane");
  EXPECT_STREQ(ic::CutReader::FindName(r.ObjectNames, 0x101), "obj");
  EXPECT_EQ(ic::CutReader::FindName(r.ObjectNames, 0x999), nullptr);

  ic::CutPreRead pre;
  ASSERT_TRUE(ic::PreReadCut(f.data(), f.size, true, &pre));
  EXPECT_EQ(pre.Length, 3u);
  EXPECT_EQ(pre.Parameter1, 10);
  EXPECT_EQ(pre.InstanceNames, (std::vector<std::string>{"hero", "ghost", "after"}));
}

TEST(CinemaCutReader, SharedNameIdAnswersTheFirst) {
  cinefile::Cut c = SmallCut();
  // Ids are now 1, 2, 1, so "hero" and "after" compete and the earlier one has to win.
  c.Instances[2].ID = 1;
  Aligned f(cinefile::WriteCut(c));
  ic::CutReader r;
  ASSERT_TRUE(r.Read(f.data(), f.size));
  EXPECT_STREQ(ic::CutReader::FindName(r.InstanceNames, 1), "hero");
}

TEST(CinemaCutReader, PreReadingRejectsBadMagicCutIdZeroNoStreamAndNoLength) {
  cinefile::Cut zero = SmallCut();
  zero.ID = 0;
  cinefile::Cut noStream = SmallCut();
  noStream.Stream = false;
  cinefile::Cut noLength = SmallCut();
  noLength.Parameters.pop_back();
  std::vector<uint8_t> badMagic = cinefile::WriteCut(SmallCut());
  badMagic[0] = 'q';
  const std::vector<std::vector<uint8_t>> files = {badMagic, cinefile::WriteCut(zero), cinefile::WriteCut(noStream),
                                                   cinefile::WriteCut(noLength)};
  for (size_t i = 0; i < files.size(); ++i) {
    Aligned f(files[i]);
    ic::CutPreRead pre;
    EXPECT_FALSE(ic::PreReadCut(f.data(), f.size, true, &pre)) << i;
    EXPECT_TRUE(pre.InstanceNames.empty()) << i;
  }
  // The engine reader refuses the zero id and the missing stream too.
  for (size_t i = 1; i < 3; ++i) {
    // Indexes 1 and 2 are the zero id and the missing stream, so the order of files matters here.
    // What this reader makes of a missing length is not checked.
    Aligned f(files[i]);
    ic::CutReader r;
    EXPECT_FALSE(r.Read(f.data(), f.size)) << i;
  }
}

TEST(CinemaCutReader, EveryTruncationInsideAChunkIsRefused) {
  const std::vector<uint8_t> whole = cinefile::WriteCut(SmallCut());
  const std::vector<size_t> ends = ChunkEnds(whole);
  for (size_t n = 0; n < whole.size(); ++n) {
    if (IsIn(ends, n)) {
      // Up to the frame stream the file lacks a required chunk; after it, it is whole.
      std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
      ic::CutReader r;
      // The result is not compared, since it depends on the chunks left; the call still has to
      // stay within the n bytes.
      r.Read(part.data(), part.size());
      continue;
    }
    std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    ic::CutReader r;
    ic::CutPreRead pre;
    EXPECT_FALSE(r.Read(part.data(), part.size())) << n;
    EXPECT_FALSE(ic::PreReadCut(part.data(), part.size(), true, &pre)) << n;
  }
}

TEST(CinemaCutReader, EveryCountedRecordIsReachableAlsoPastAStreamEndCodeOutsideTheFrames) {
  cinefile::Cut c = SmallCut();
  // 0x8004 is also the stream end code, so a walk that stopped on codes alone would end at the
  // first of the three parameters.
  c.Parameters.insert(c.Parameters.begin(), cinefile::Parameter{0x8004, "end", {1, 2, 3, 4}});
  Aligned f(cinefile::WriteCut(c));
  ic::CutReader r;
  ASSERT_TRUE(r.Read(f.data(), f.size));
  ASSERT_EQ(r.Parameters.Count, 3u);
  r.Parameters.Rewind();
  // Rewind already stands on the first record, so counting starts at 1 and each successful Step
  // adds one. Three records end at index 2.
  uint32_t uSeen = 1;
  while (r.Parameters.Step()) ++uSeen;
  EXPECT_EQ(uSeen, 3u);
  EXPECT_EQ(r.Parameters.Index, 2u);
  // Frames still stop on their stream end record.
  r.Records.Rewind();
  uint32_t uFrames = 1;
  while (r.Records.Step()) ++uFrames;
  // Here the stream end is also the last of the 11 records, so stopping on it still visits them
  // all.
  EXPECT_EQ(uFrames, r.Records.Count);
  EXPECT_EQ(r.Records.Code(), ic::kCodeStreamEnd);
}

TEST(CinemaCutReader, FrameMarkerWithoutItsFrameNumberIsRefused) {
  cinefile::Cut c = SmallCut();
  c.Records.push_back({2, 0x8003, "", {}});  // an end marker of 0 bytes inside frame 2
  Aligned f(cinefile::WriteCut(c));
  ic::CutReader r;
  EXPECT_FALSE(r.Read(f.data(), f.size));
}

}  // namespace

namespace {

TEST(CinemaFileText, TextFormsWriteFilesTheReadersAccept) {
  std::vector<uint8_t> scene, cut;
  std::string error;
  ASSERT_TRUE(cinefile::WriteText("scene 9 duel 3 5 rival\nsegments 1\ntrack 1 hero\ncuts 1 31:meet\n"
                                  "track 2 rival\ncuts 1 32:face 33:leave\n",
                                  &scene, &error))
      << error;
  Aligned fs(scene);
  ic::SceneReader r;
  ASSERT_TRUE(r.Read(fs.data(), fs.size));
  EXPECT_EQ(r.TrackSyncPolicy, 3u);
  EXPECT_STREQ(r.PrimaryTrackName, "rival");
  // The second track is rival, and 33:leave is the second cut in its list.
  EXPECT_EQ(r.GetCutID(1, 0, 1), 33u);

  ASSERT_TRUE(cinefile::WriteText("cut 12 gap\nparameter 2 length u32 3\nframes 3 1 3\nrecord 1 101 a 1\n", &cut,
                                  &error))
      << error;
  Aligned fc(cut);
  ic::CutPreRead pre;
  ASSERT_TRUE(ic::PreReadCut(fc.data(), fc.size, false, &pre));
  EXPECT_EQ(pre.Length, 3u);
  // One text describes either a scene or a cut; both together are refused.
  EXPECT_FALSE(cinefile::WriteText("scene 1 a 1\ncut 1 b\n", &cut, &error));
  EXPECT_FALSE(cinefile::WriteText("frob 1\n", &cut, &error));
  EXPECT_EQ(error, "line 1: unknown item");
}

}  // namespace
