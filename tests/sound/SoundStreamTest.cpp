// Stream banks over bound archives, playlists fed on the kit's thread, the music switch and the
// layer switch at the bar.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "SoundTestFixture.h"
#include "audiokit/archive.h"
#include "core/Clock.h"

namespace {
using namespace soundtest;

// The loader takes the first spelling and the kit gets the second: the device prefix goes and the
// slash becomes a backslash. Files must be registered with the simulated kit under the second one,
// or loading by the first finds nothing.
constexpr const char* kMusicPath = "sim:target/DATA10.PAC";
constexpr const char* kMusicKitPath = "target\\DATA10.PAC";

// Cues 0..29 named "c<n>", 50 ms each; wave bank 0 streams cues 0..19 (50 ms), the rest play
// from memory.
std::vector<uint8_t> MusicArchive() {
  // The last number is the length in milliseconds. Cue 40 has 0 there, so it plays until it is
  // stopped, and the switch tests can count on music that never runs out while they wait.
  std::vector<audiokit::CueDesc> cues;
  for (int32_t i = 0; i < 30; ++i) cues.push_back({i, "c" + std::to_string(i), -1, 0, 0, 50});
  cues.push_back({40, "endless", -1, 0, 0, 0});
  std::vector<uint32_t> waves(20, 50);
  // The ids here are what LoadStreamBank asks for after the path, wave bank first and sheet
  // second. Wave bank 7 has three waves and is loaded with 0xFFFF as the sheet id, which means no
  // sheet at all.
  return audiokit::WriteArchive({{1, audiokit::kArchiveSheet, audiokit::WriteCueSheet(cues)},
                                 {0, audiokit::kArchiveWaveBank, audiokit::WriteWaveBank(waves)},
                                 {7, audiokit::kArchiveWaveBank, audiokit::WriteWaveBank({0, 100, 200})}});
}

// Pins the frame time to 1/60 s so that a count of Update calls stands for a known time. The timer
// is a global instance, so its old value is put back for tests that run later.
class StreamFixture : public SoundFixture {
protected:
  void SetUp() override {
    audiokitsim::ClearFiles();
    audiokitsim::AddFile(kMusicKitPath, MusicArchive());
    SoundFixture::SetUp();
    m_fSavedDelta = ORV::CGlobalTimer::GetInstance().m_fFrameDelta;
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = 1.0f / 60.0f;
  }
  void TearDown() override {
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = m_fSavedDelta;
    SoundFixture::TearDown();
    audiokitsim::ClearFiles();
  }
  // Feeding happens on the kit's thread, so that work is drained before the player is looked at.
  // Without it the played and fed lists could lack entries already on their way.
  audiokitsim::PlayerView StreamView(uint32_t i) {
    audiokitsim::DrainFeeder();
    return audiokitsim::View(m_pSound->GetStreamVoice(i)->m_pPlayer);
  }
  float m_fSavedDelta = 0.0f;
};

TEST_F(StreamFixture, StreamBankLoadsOnceForTheSamePathAndIds) {
  ASSERT_EQ(m_pSound->LoadStreamBank(0, kMusicPath, 0, 1), 1);
  const COrv7SoundStreamBank* b = m_pSound->GetStreamBank(0);
  ASSERT_NE(b->pSheet, nullptr);
  EXPECT_EQ(b->path, kMusicKitPath);
  const audiokit::Sheet* pSheet = b->pSheet;
  const uint32_t uBind = b->uBindId;
  // A repeated request for the same path and ids succeeds without a reload: the sheet pointer and
  // the bind id stay as they were.
  EXPECT_EQ(m_pSound->LoadStreamBank(0, kMusicPath, 0, 1), 1);
  EXPECT_EQ(b->pSheet, pSheet) << "untouched";
  EXPECT_EQ(b->uBindId, uBind);
  EXPECT_EQ(m_pSound->GetStreamCueId(0, "c12"), 12);
  EXPECT_STREQ(m_pSound->GetStreamCueName(0, 3), "c3");
  EXPECT_EQ(m_pSound->GetStreamCueLength(0, 3), 50);
  EXPECT_EQ(m_pSound->GetStreamCueLength(0, 99), -1);
  // Other ids load again.
  EXPECT_EQ(m_pSound->LoadStreamBank(0, kMusicPath, 0, 2), 0) << "no sheet 2";
  // The failed load does not fall back on the sheet that was there before; the slot ends up empty.
  EXPECT_EQ(b->pSheet, nullptr);
}

TEST_F(StreamFixture, BadStreamBanksLeaveTheirSlotEmpty) {
  struct Case {
    const char* pszPath;
    uint32_t uWave, uCue;
  };
  for (const Case& c : {Case{"sim:target/DATA99.PAC", 0, 1}, Case{"sim:target/../../etc/passwd", 0, 1},
                        Case{"sim:/etc/passwd", 0, 1}, Case{kMusicPath, 5, 1}, Case{kMusicPath, 9, 0xFFFF}}) {
    // Fills the slot before each bad request, so the null pointers below show that the failure
    // emptied it and not that it was empty all along. The cases cover a missing file, paths
    // outside the game's directory and ids that the archive lacks.
    ASSERT_EQ(m_pSound->LoadStreamBank(2, kMusicPath, 7, 0xFFFF), 1);
    EXPECT_EQ(m_pSound->LoadStreamBank(2, c.pszPath, c.uWave, c.uCue), 0) << c.pszPath;
    EXPECT_EQ(m_pSound->GetStreamBank(2)->pSheet, nullptr);
    EXPECT_EQ(m_pSound->GetStreamBank(2)->pWaveBank, nullptr);
  }
  EXPECT_EQ(m_pSound->LoadStreamBank(8, kMusicPath, 0, 1), 0);
  EXPECT_EQ(m_pSound->LoadStreamBank(-1, kMusicPath, 0, 1), 0);
}

TEST_F(StreamFixture, AStreamBankFromSeparateFiles) {
  // The sheet gives cue 4 a length of 30 ms while wave 4 lasts 40 ms. The reported length is 40,
  // so the streamed wave wins over the sheet's own number.
  std::vector<audiokit::CueDesc> cues = {{3, "a", -1, 0, 0, 0}, {4, "b", -1, 0, 0, 30}};
  audiokitsim::AddFile("target\\x.cue", audiokit::WriteCueSheet(cues));
  audiokitsim::AddFile("target\\x.wav", audiokit::WriteWaveBank({0, 0, 0, 0, 40}));
  ASSERT_EQ(m_pSound->LoadStreamBankFile(3, "sim:target/x.cue", "sim:target/x.wav"), 1);
  EXPECT_NE(m_pSound->GetStreamBank(3)->pSheet, nullptr);
  EXPECT_EQ(m_pSound->GetStreamCueLength(3, 4), 40) << "cue 4 streams wave 4";
  // A wave bank alone is accepted as the first file. It replaces both halves of the slot, so the
  // sheet of the earlier load must be gone.
  ASSERT_EQ(m_pSound->LoadStreamBankFile(3, "sim:target/x.wav", nullptr), 1);
  EXPECT_EQ(m_pSound->GetStreamBank(3)->pSheet, nullptr);
  EXPECT_NE(m_pSound->GetStreamBank(3)->pWaveBank, nullptr);
  EXPECT_EQ(m_pSound->LoadStreamBankFile(3, "sim:../x.cue", "sim:target/x.wav"), 0);
  EXPECT_EQ(m_pSound->GetStreamBank(3)->pWaveBank, nullptr);
  // One missing file fails the whole request, even though the sheet beside it can be loaded.
  EXPECT_EQ(m_pSound->LoadStreamBankFile(3, "sim:target/x.cue", "sim:target/none.wav"), 0);
  EXPECT_EQ(m_pSound->LoadStreamBankFile(8, "sim:target/x.cue", nullptr), 0);
}

// With no sheet in the slot the cue id is taken as a wave index. Bank 7 holds waves 0 to 2, so 2
// gets a voice and 3 gets none.
TEST_F(StreamFixture, ABareWaveBankPlaysItsWavesByIndex) {
  ASSERT_EQ(m_pSound->LoadStreamBank(2, kMusicPath, 7, 0xFFFF), 1);
  EXPECT_NE(m_pSound->AcquireMonoStreamVoice(0, 2, 2), nullptr);
  EXPECT_EQ(m_pSound->AcquireMonoStreamVoice(0, 2, 3), nullptr) << "wave ids stop at the bank's count";
  COrv7SoundHandle h = m_pSound->PlayStream(1, 2, 1, 0);
  EXPECT_TRUE(h.IsPlaying());
}

// The arguments after the count are the first index, the loop index and the delay in seconds. Here
// the list starts at entry 0 and, after cue 19, goes back to entry 3, which is cue 13.
TEST_F(StreamFixture, APlaylistWithLoopBackPlaysToTheEndThenFromTheLoopEntry) {
  ASSERT_EQ(m_pSound->LoadStreamBank(0, kMusicPath, 0, 1), 1);
  static const int32_t kCues[10] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->QueueStreamPlaylist(&h, 0, 0, kCues, 10, 0, 3, 0.0f), 1);
  // Queuing only records the request; the next Update starts the voice and fills in the handle.
  EXPECT_TRUE(m_pSound->IsPlaylistPending());
  Frames(1);
  EXPECT_FALSE(m_pSound->IsPlaylistPending());
  EXPECT_TRUE(h.IsValid()) << "the handle of the queue call names the new voice";
  EXPECT_TRUE(m_pSound->GetCurrentPlaylistVoice().IsValid());
  // 50 ms a cue at 60 executions a second: 3 executions each.
  Frames(3 * 24 + 2);
  // Ten cues of the first pass and two rounds of 13 to 19 make 24, matching the 3 * 24 frames
  // above; the 2 extra frames cover the start.
  std::vector<int32_t> want = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  for (int i = 0; i < 2; ++i)
    for (int32_t c = 13; c <= 19; ++c) want.push_back(c);
  std::vector<int32_t> played = StreamView(0).played;
  ASSERT_GE(played.size(), want.size());
  // The list goes on looping and may already have begun a 25th cue, so only the expected part is
  // compared.
  played.resize(want.size());
  EXPECT_EQ(played, want);
  EXPECT_TRUE(audiokitsim::FeederOnKitThread());
  EXPECT_GT(audiokitsim::FeederCalls(), 20);
}

TEST_F(StreamFixture, APlaylistWithoutLoopBackEndsAfterItsLastEntry) {
  ASSERT_EQ(m_pSound->LoadStreamBank(0, kMusicPath, 0, 1), 1);
  // Cues 1 and 2 are streamed and 25 plays from memory, so one list mixes both sources. The loop
  // index of -1 ends it after about 9 frames, well within the 40 run below.
  static const int32_t kCues[3] = {1, 2, 25};
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->QueueStreamPlaylist(&h, 0, 0, kCues, 3, 0, -1, 0.0f), 1);
  Frames(40);
  EXPECT_EQ(StreamView(0).played, (std::vector<int32_t>{1, 2, 25}));
  EXPECT_FALSE(h.IsValid()) << "the record is cleared once the last cue ends";
}

TEST_F(StreamFixture, AnEntryEqualToTheOneJustFedReplaysThePreviousData) {
  ASSERT_EQ(m_pSound->LoadStreamBank(0, kMusicPath, 0, 1), 1);
  static const int32_t kCues[3] = {7, 7, 8};
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->QueueStreamPlaylist(&h, 0, 0, kCues, 3, 0, -1, 0.0f), 1);
  Frames(20);
  const audiokitsim::PlayerView v = StreamView(0);
  // The cue that starts the voice is not in the fed list. The second 7 shows as -1, meaning the
  // data at hand is played again, and only 8 is handed over as new data.
  EXPECT_EQ(v.fed, (std::vector<int32_t>{-1, 8}));
  EXPECT_EQ(v.played, (std::vector<int32_t>{7, 7, 8}));
}

// A playlist queued past its first entry compares the next entries with the one it starts on,
// and an entry the sheet does not know is passed over.
struct PlaylistCase {
  // Also used as the name suffix of the generated test, so it may hold only letters, digits and
  // underscores and must differ from case to case.
  const char* pszWhat;
  std::vector<int32_t> cues;
  int32_t nFirst;
  std::vector<int32_t> played;
};
// GoogleTest finds this overload by argument lookup and prints the name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const PlaylistCase& c, std::ostream* os) { *os << c.pszWhat; }
class PlaylistEntries : public StreamFixture, public ::testing::WithParamInterface<PlaylistCase> {};

TEST_P(PlaylistEntries, PlayFromTheFirstIndexPassingOverUnknownCues) {
  const PlaylistCase& c = GetParam();
  ASSERT_EQ(m_pSound->LoadStreamBank(0, kMusicPath, 0, 1), 1);
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->QueueStreamPlaylist(&h, 0, 0, c.cues.data(), static_cast<int32_t>(c.cues.size()), c.nFirst,
                                          -1, 0.0f),
            1);
  Frames(40);
  EXPECT_EQ(StreamView(0).played, c.played);
}

// In the first list playback starts on 6, so the following 5 is new data; a comparison with entry
// 0 would take it for a repeat and play 6 twice. The second list checks the same from index 2,
// where the 3s before it must not count.
INSTANTIATE_TEST_SUITE_P(Lists, PlaylistEntries,
                         ::testing::Values(PlaylistCase{"RepeatAfterTheFirst", {5, 6, 5}, 1, {6, 5}},
                                           PlaylistCase{"RepeatBeforeTheFirst", {3, 3, 4, 3}, 2, {4, 3}},
                                           PlaylistCase{"OneUnknown", {1, 77, 2}, 0, {1, 2}},
                                           PlaylistCase{"UnknownsInARowAndAtTheEnd", {1, 77, 78, 2, 79}, 0, {1, 2}}),
                         [](const ::testing::TestParamInfo<PlaylistCase>& i) { return i.param.pszWhat; });

TEST_F(StreamFixture, TheDelayedStartWaitsItsDelayAndStopsTheOldPlaylistFirst) {
  ASSERT_EQ(m_pSound->LoadStreamBank(0, kMusicPath, 0, 1), 1);
  // Cue 40 has no end and the list loops on it, so the old playlist is surely still playing when
  // the second one is queued.
  static const int32_t kFirst[1] = {40};
  static const int32_t kSecond[2] = {3, 4};
  COrv7SoundHandle a, b;
  ASSERT_EQ(m_pSound->QueueStreamPlaylist(&a, 0, 0, kFirst, 1, 0, 0, 0.0f), 1);
  Frames(2);
  ASSERT_TRUE(a.IsPlaying());
  // 0.5 s is 30 frames. After 29 frames 0.483 s have passed and the start is still pending; after
  // 31 it is 0.517 s, which leaves a frame of room for rounding in the summed frame times.
  ASSERT_EQ(m_pSound->QueueStreamPlaylistPrepared(&b, 1, 0, kSecond, 2, 0, 1, 0.5f), 1);
  EXPECT_FALSE(a.GetVoice() && a.GetVoice()->IsPlaybackPlaying()) << "the old playlist's voice stops at once";
  Frames(29);
  EXPECT_TRUE(m_pSound->IsPlaylistPending()) << "29 frames are less than 0.5 s";
  Frames(2);
  EXPECT_FALSE(m_pSound->IsPlaylistPending());
  ASSERT_TRUE(b.IsValid());
  // The prepared form stops short of playing: the handle is valid, but the voice waits for a
  // separate start.
  EXPECT_FALSE(b.IsPlaying()) << "prepared only";
  EXPECT_TRUE(b.GetVoice()->IsPrepared() || b.GetVoice()->m_nState == kVoiceReady);
}

TEST_F(StreamFixture, PlaylistEntriesAreReplacedUnderTheLock) {
  ASSERT_EQ(m_pSound->LoadStreamBank(0, kMusicPath, 0, 1), 1);
  static const int32_t kCues[2] = {1, 2};
  static const int32_t kNext[3] = {20, 21, 22};
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->QueueStreamPlaylist(&h, 0, 0, kCues, 2, 0, 1, 0.0f), 1);
  Frames(2);
  // The last argument is the new loop index. After 20, 21 and 22 the list returns to entry 2, so
  // 22 repeats from then on.
  m_pSound->SetPlaylistEntries(kNext, 3, 2);
  Frames(30);
  std::vector<int32_t> played = StreamView(0).played;
  // Must hold before the next check, because begin() + 6 on a shorter vector is undefined.
  ASSERT_GE(played.size(), 6u);
  // The request made at the start already had cue 2; then the new entries from index 0.
  EXPECT_EQ(std::vector<int32_t>(played.begin(), played.begin() + 6), (std::vector<int32_t>{1, 2, 20, 21, 22, 22}));
  EXPECT_GE(m_pSound->GetPlaylistPlayingIndex(), 2);
}

TEST_F(StreamFixture, AOneShotPlaylistFeedsItsCuesInOrder) {
  // These are ids of the fixture's test sheet, so no stream bank is loaded. The endless last cue
  // keeps the handle valid until the player is read through it.
  static const int32_t kCues[3] = {kShort, kShort, kEndless};
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->PlayPlaylist(&h, 0, kCues, 3, -1, 0.0f), 1);
  ASSERT_TRUE(h.IsPlaying());
  Frames(12);
  audiokitsim::DrainFeeder();
  EXPECT_EQ(audiokitsim::View(h.GetVoice()->m_pPlayer).played,
            (std::vector<int32_t>{kShort, kShort, kEndless}));
  EXPECT_EQ(m_pSound->PlayPlaylist(&h, 0, nullptr, 3, -1, 0.0f), 0);
  EXPECT_EQ(m_pSound->PlayPlaylist(&h, 0, kCues, 0, -1, 0.0f), 0);
}

// At 120 a beat lasts 500 ms, so 4/4 gives 2000. The division comes last: 240000 / 90 is 2666 with
// the fraction dropped, while rounding the beat to 666 first would give 2664. A zero in any
// argument gives 0, and so does a bar shorter than 1 ms, as in the last case.
TEST(SoundBar, BarLengthsAndRefusedSignatures) {
  struct Case {
    uint32_t uTempo, uBeats, uNote, uMs;
  };
  for (const Case& c : {Case{120, 4, 4, 2000}, Case{120, 3, 4, 1500}, Case{120, 6, 8, 1000}, Case{90, 4, 4, 2666},
                        Case{0, 4, 4, 0}, Case{120, 0, 4, 0}, Case{120, 4, 0, 0}, Case{65535, 1, 255, 0}})
    EXPECT_EQ(SoundBarLengthMs(c.uTempo, c.uBeats, c.uNote), c.uMs) << c.uTempo << " " << c.uBeats << "/" << c.uNote;
}

TEST_F(StreamFixture, AMusicSwitchWithoutBarsHappensOnTheNextUpdate) {
  ASSERT_EQ(m_pSound->LoadStreamBank(0, kMusicPath, 0, 1), 1);
  COrv7SoundHandle next = m_pSound->PrepareStream(1, 0, 40, 0);
  ASSERT_TRUE(next.IsValid());
  // With zero bars no tempo is needed and the switch time is 0. One bar with tempo 0 is refused,
  // as the next test shows.
  ASSERT_EQ(m_pSound->ScheduleMusicSwitch(COrv7SoundHandle(), next, 0, 0, 0, 0), 1);
  EXPECT_EQ(m_pSound->GetMusicSwitchMs(), 0u);
  Frames(1);
  EXPECT_FALSE(m_pSound->IsMusicSwitchPending());
  EXPECT_TRUE(next.IsPlaying());
}

TEST_F(StreamFixture, AMusicSwitchAfterBarsWaitsForTheCurrentMusic) {
  ASSERT_EQ(m_pSound->LoadStreamBank(0, kMusicPath, 0, 1), 1);
  COrv7SoundHandle next = m_pSound->PrepareStream(1, 0, 40, 0);
  // No current music: its time stays 0, short of the switch time.
  ASSERT_EQ(m_pSound->ScheduleMusicSwitch(COrv7SoundHandle(), next, 120, 4, 4, 1), 1);
  // At time 0 the music is in the first bar, so the bar after the next one begins at 2 * 2000 =
  // 4000 ms, and 20 ms come off. Starting from 1000 ms, still in the first bar, gives the same
  // 3980.
  EXPECT_EQ(m_pSound->GetMusicSwitchMs(), 3980u);
  Frames(5);
  EXPECT_TRUE(m_pSound->IsMusicSwitchPending());
  EXPECT_EQ(m_pSound->ScheduleMusicSwitch(COrv7SoundHandle(), next, 0, 4, 4, 1), 0) << "tempo 0 is refused";
  // A current music 1000 ms in: the bar after the next one, less 20 ms.
  COrv7SoundHandle current = m_pSound->PrepareStream(2, 0, 40, 1000);
  COrv7SoundHandle next2 = m_pSound->PrepareStream(3, 0, 40, 0);
  current.Start(0);
  Frames(1);
  ASSERT_EQ(m_pSound->ScheduleMusicSwitch(current, next2, 120, 4, 4, 1), 1);
  EXPECT_TRUE(next.GetVoice() == nullptr || next.GetVoice()->IsStopping()) << "the switch pending before stops";
  EXPECT_EQ(m_pSound->GetMusicSwitchMs(), 3980u);
  // 2980 ms later the current music reaches the switch time: next2 starts, current fades out.
  Frames(178);
  // At 1000 / 60 ms a frame, 178 frames cover about 2967 ms and 180 cover 3000 ms, one on each
  // side of the 2980 ms still to go.
  EXPECT_TRUE(m_pSound->IsMusicSwitchPending());
  Frames(2);
  EXPECT_FALSE(m_pSound->IsMusicSwitchPending());
  EXPECT_TRUE(next2.IsPlaying());
  EXPECT_TRUE(current.GetVoice() == nullptr || current.GetVoice()->IsStopping());
}

TEST_F(StreamFixture, ALayerSwitchArmed1500MsIntoA2000MsBarFires500MsLater) {
  ASSERT_EQ(m_pSound->LoadStreamBank(0, kMusicPath, 0, 1), 1);
  COrv7SoundHandle h = m_pSound->PrepareStream(0, 0, 40, 1500);
  Frames(1);
  ASSERT_EQ(h.Start(0), 1);
  int64_t t = 0;
  ASSERT_EQ(h.GetTime(&t), 1);
  // No Update has run since the start, so the time is exactly the start offset.
  ASSERT_EQ(t, 1500);
  COrv7SoundLayerSwitch::Block block;
  block.uChannelMask = 0x5;  // layers 0 and 2
  ASSERT_EQ(m_pSound->ScheduleLayerSwitch(0, block), 1);
  // The block keeps its default tempo and signature, which give the 2000 ms bar: 2000 - 1500 =
  // 500.
  EXPECT_EQ(m_pSound->GetLayerSwitch(0)->nDelayMs, 500);
  // 16 ms a frame at 60 Hz: 31 frames are 496 ms, the 32nd reaches 500.
  Frames(31);
  EXPECT_EQ(m_pSound->GetLayerSwitch(0)->nState, COrv7SoundLayerSwitch::kWaiting);
  EXPECT_TRUE(StreamView(0).sends.empty());
  Frames(1);
  EXPECT_EQ(m_pSound->GetLayerSwitch(0)->nState, COrv7SoundLayerSwitch::kIdle);
  const auto sends = StreamView(0).sends;
  // Each layer has its own speaker. Bits 0 and 2 of the mask are set, so front left and surround
  // left go to 1; the clear bits are sent as 0 too, which silences those layers.
  ASSERT_EQ(sends.size(), 4u);
  EXPECT_EQ(sends.at(0), std::make_pair(audiokit::kSpeakerFrontLeft, 1.0f));
  EXPECT_EQ(sends.at(1), std::make_pair(audiokit::kSpeakerFrontRight, 0.0f));
  EXPECT_EQ(sends.at(2), std::make_pair(audiokit::kSpeakerSurroundLeft, 1.0f));
  EXPECT_EQ(sends.at(3), std::make_pair(audiokit::kSpeakerSurroundRight, 0.0f));
  block.uTempo = 0;
  EXPECT_EQ(m_pSound->ScheduleLayerSwitch(0, block), 0) << "no bar";
  // The tempo is made valid again so that the second refusal comes from the note value alone.
  block.uTempo = 120;
  block.nNoteValue = 0;
  EXPECT_EQ(m_pSound->ScheduleLayerSwitch(0, block), 0);
}

// The window thread keeps replacing the playlist while the kit's thread feeds it.
TEST_F(StreamFixture, TheFeederAndTheWindowThreadShareThePlaylistUnderItsLock) {
  ASSERT_EQ(m_pSound->LoadStreamBank(0, kMusicPath, 0, 1), 1);
  static const int32_t kA[4] = {1, 2, 3, 4};
  static const int32_t kB[3] = {5, 5, 6};
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->QueueStreamPlaylist(&h, 0, 0, kA, 4, 0, 0, 0.0f), 1);
  const int nBefore = audiokitsim::FeederCalls();
  // Lists of different lengths take turns every 7 frames, and every 97 frames the playlist is
  // queued again on the other of voices 0 and 1. The moment of a swap against the feeding is not
  // fixed, so no playing order is checked, only that feeding goes on.
  for (int i = 0; i < 300; ++i) {
    if (i % 7 == 0) m_pSound->SetPlaylistEntries(i % 2 ? kA : kB, i % 2 ? 4 : 3, 0);
    if (i % 97 == 0) m_pSound->QueueStreamPlaylist(&h, i % 2, 0, kA, 4, 1, 0, 0.0f);
    (void)m_pSound->GetPlaylistPlayingIndex();
    Frames(1);
  }
  EXPECT_GT(audiokitsim::FeederCalls(), nBefore + 50);
  EXPECT_TRUE(audiokitsim::FeederOnKitThread());
}
}  // namespace
