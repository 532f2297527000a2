// The audio stand-ins' mix: sounds in cue sheets and wave banks, the engine's passes into the
// mastering voice, the kit's playbacks with distance, pan, categories and pause; the WAV reader of
// the cue-sheet tool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "WavFile.h"
#include "audiokit/archive.h"
#include "audiokit/audiokit.h"
#include "audiokit/cuesheet.h"
#include "audiokit/sim.h"
#include "com/com.h"
#include "xaudio2/sim.h"
#include "xaudio2/xaudio2.h"

namespace {
// Each sample of each channel holds the same value, so the mixed level follows from the gains
// alone, whichever frame a test looks at. The vector holds frames times channels: 3 stereo frames
// make 6 samples.
audiokit::Pcm Constant(uint16_t nChannels, uint32_t uRate, size_t uFrames, int16_t v) {
  audiokit::Pcm p;
  p.nChannels = nChannels;
  p.uRate = uRate;
  p.samples.assign(uFrames * nChannels, v);
  return p;
}
// Overwrites bytes in place without growing the vector, so `at` plus the field's size must lie
// within it. The value is copied in host byte order, which the tests take to be little-endian, as
// RIFF fields are.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Counts the two end events and keeps the last buffer's context pointer, so a test can tell that
// its own buffer ended, and how often. The interface's methods are pure virtual, so the events no
// test looks at still need empty bodies.
class Callback final : public IXAudio2VoiceCallback {
public:
  int nEnds = 0, nStreamEnds = 0;
  void* pLast = nullptr;
  void OnVoiceProcessingPassStart(UINT) override {}
  void OnVoiceProcessingPassEnd() override {}
  void OnStreamEnd() override { ++nStreamEnds; }
  void OnBufferStart(void*) override {}
  void OnBufferEnd(void* p) override {
    ++nEnds;
    pLast = p;
  }
  void OnLoopEnd(void*) override {}
  void OnVoiceError(void*, HRESULT) override {}
};

// Gives each test an initialised engine but no mastering voice. A test either creates `m` itself
// or hands the engine to the kit, which sets up its own output; in that case `m` stays null.
class MixTest : public ::testing::Test {
protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Clears the simulator's state before the engine exists, so nothing set by an earlier test
    // reaches this one.
    xaudio2sim::Reset();
    ASSERT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, reinterpret_cast<void**>(&e)),
              S_OK);
    ASSERT_EQ(e->Initialize(0, XAUDIO2_ANY_PROCESSOR), S_OK);
  }
  void TearDown() override {
    // The kit holds voices on the engine, so it is shut down before the mastering voice and the
    // engine go. This runs for tests that never initialised the kit too, and after a failed SetUp,
    // which is why both pointers are checked.
    audiokit::Finalize();
    if (m) m->DestroyVoice();
    // TakeMix empties the collected output as it returns it, so frames a test left behind do not
    // show up in the next test's mix.
    xaudio2sim::TakeMix();
    if (e) e->Release();
    xaudio2sim::Reset();
    CoUninitialize();
  }
  IXAudio2* e = nullptr;
  IXAudio2MasteringVoice* m = nullptr;
};
}  // namespace

TEST(PcmFormatTest, SheetsAndBanksCarrySoundsAndRefuseBadOnes) {
  std::vector<audiokit::CueDesc> cues = {{1, "tone", -1, 0, 0, 100}, {2, "quiet", -1, 0, 0, 0}};
  // Only the first cue gets a sound. The second has to come back with zero channels, which is how
  // a cue without a sound is told apart.
  cues[0].pcm = Constant(2, 22050, 3, 1000);
  const std::vector<uint8_t> sheet = audiokit::WriteCueSheet(cues);
  ASSERT_EQ(std::string(sheet.begin(), sheet.begin() + 4), "CUE2");
  std::vector<audiokit::CueDesc> back;
  ASSERT_TRUE(audiokit::ReadCueSheet(sheet.data(), sheet.size(), &back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].pcm.nChannels, 2);
  EXPECT_EQ(back[0].pcm.uRate, 22050u);
  EXPECT_EQ(back[0].pcm.samples, cues[0].pcm.samples);
  EXPECT_EQ(back[1].pcm.nChannels, 0);  // a cue without a sound

  std::vector<audiokit::BankWave> waves = {{50, Constant(1, 8000, 4, -7)}, {0, audiokit::Pcm{}}};
  // The second wave has neither length nor sound, yet it must keep its place in the bank, because
  // waves are addressed by index.
  const std::vector<uint8_t> bank = audiokit::WriteWaveBankPcm(waves);
  std::vector<audiokit::BankWave> got;
  ASSERT_TRUE(audiokit::ReadWaveBankPcm(bank.data(), bank.size(), &got));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].uLengthMs, 50u);
  EXPECT_EQ(got[0].pcm.samples, waves[0].pcm.samples);
  // A "WAV1" bank reads as waves without sound.
  const std::vector<uint8_t> old = audiokit::WriteWaveBank({10, 20});
  ASSERT_TRUE(audiokit::ReadWaveBankPcm(old.data(), old.size(), &got));
  EXPECT_EQ(got.size(), 2u);

  // The sound records of the sheet follow its two cue records and names ("tone\0quiet\0").
  const size_t kSound = audiokit::kCueSheetHeaderSize + 2 * audiokit::kCueRecordSize + 11;
  const size_t kWave = 8;  // the bank's first record
  struct Bad {
    const char* pszWhat;
    const std::vector<uint8_t>* pBase;
    size_t uAt;
    int nBytes;
    uint32_t uValue;
  };
  // Each row changes one field of a valid file, so a refusal can only come from that field. The
  // first sound has 3 frames and the bank's first wave 4, so 4 and 5 are the smallest counts that
  // overrun. For the huge count, 0x10000000 records of 16 bytes come to 2^32, which would wrap to
  // zero in 32-bit arithmetic and look as if it fitted.
  const Bad bad[] = {
      {"three channels", &sheet, kSound, 2, 3},
      {"8-bit samples", &sheet, kSound + 2, 2, 8},
      {"rate below 4000", &sheet, kSound + 4, 4, 100},
      {"frames past the sheet", &sheet, kSound + 8, 4, 4},
      {"huge frames", &sheet, kSound + 8, 4, 0xFFFFFFFFu},
      {"no sound with frames", &sheet, kSound + 12 + 8, 4, 1},
      {"bank: frames past the end", &bank, kWave + 12, 4, 5},
      {"bank: rate above 192000", &bank, kWave + 8, 4, 400000},
      {"bank: huge count", &bank, 4, 4, 0x10000000u},
  };
  for (const Bad& b : bad) {
    // Works on a copy, so the damage from one row does not carry over to the next.
    std::vector<uint8_t> bytes = *b.pBase;
    if (b.nBytes == 2) Put16(bytes, b.uAt, static_cast<uint16_t>(b.uValue));
    else Put32(bytes, b.uAt, b.uValue);
    // The base is compared by address, and that picks the reader for the format.
    if (b.pBase == &sheet)
      EXPECT_FALSE(audiokit::ReadCueSheet(bytes.data(), bytes.size(), &back)) << b.pszWhat;
    else
      EXPECT_FALSE(audiokit::ReadWaveBankPcm(bytes.data(), bytes.size(), &got)) << b.pszWhat;
  }
  // The size must match exactly: one byte too many is refused just as one 16-bit sample too few
  // is.
  std::vector<uint8_t> longer = sheet;
  longer.push_back(0);
  EXPECT_FALSE(audiokit::ReadCueSheet(longer.data(), longer.size(), &back)) << "a trailing byte";
  EXPECT_FALSE(audiokit::ReadCueSheet(sheet.data(), sheet.size() - 2, &back)) << "a sample short";
}

TEST(PcmFormatTest, CuesCarryTheirCategories) {
  std::vector<audiokit::CueDesc> cues = {{1, "music", -1, 0, 0, 0}, {2, "none", -1, 0, 0, 0}};
  // A category on a single cue moves the whole sheet to the "CUE3" form, so the cue without one
  // must be stored there as -1 and read back the same.
  cues[0].nCategory = 0;
  cues[0].pcm = Constant(1, 8000, 2, 5);
  const std::vector<uint8_t> sheet = audiokit::WriteCueSheet(cues);
  ASSERT_EQ(std::string(sheet.begin(), sheet.begin() + 4), "CUE3");
  std::vector<audiokit::CueDesc> back;
  ASSERT_TRUE(audiokit::ReadCueSheet(sheet.data(), sheet.size(), &back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].nCategory, 0);
  EXPECT_EQ(back[1].nCategory, -1);
  EXPECT_EQ(back[0].pcm.samples, cues[0].pcm.samples);
  // A sheet without categories keeps its older form; the cues read without one.
  cues[0].nCategory = -1;
  const std::vector<uint8_t> plain = audiokit::WriteCueSheet(cues);
  EXPECT_EQ(std::string(plain.begin(), plain.begin() + 4), "CUE2");
  ASSERT_TRUE(audiokit::ReadCueSheet(plain.data(), plain.size(), &back));
  EXPECT_EQ(back[0].nCategory, -1);
  const size_t kCategory = audiokit::kCueSheetHeaderSize + 24;  // the first record's fifth word
  // -1 is the one negative value that is accepted, as "no category". These are the first value
  // refused at the upper end, then -2, then the lowest 32-bit integer.
  for (uint32_t u : {64u, 0xFFFFFFFEu, 0x80000000u}) {
    std::vector<uint8_t> bytes = sheet;
    Put32(bytes, kCategory, u);
    EXPECT_FALSE(audiokit::ReadCueSheet(bytes.data(), bytes.size(), &back)) << u;
  }
}

TEST_F(MixTest, EngineResamplesMixesThroughVolumeAndMatrixAndEndsItsBuffers) {
  ASSERT_EQ(e->CreateMasteringVoice(&m), S_OK);  // 2 channels, 48000 Hz
  // After the format tag the fields are channels, samples per second, bytes per second, bytes per
  // frame, bits per sample and extra size. Here 24000 frames of 2 bytes give 48000 bytes a second.
  const WAVEFORMATEX mono{WAVE_FORMAT_PCM, 1, 24000, 48000, 2, 16, 0};
  Callback cb;
  IXAudio2SourceVoice* v = nullptr;
  ASSERT_EQ(e->CreateSourceVoice(&v, &mono, 0, 2.0f, &cb), S_OK);
  std::vector<int16_t> half(240, 16384);  // 10 ms at 24 kHz
  XAUDIO2_BUFFER b{};
  b.Flags = XAUDIO2_END_OF_STREAM;
  b.AudioBytes = static_cast<UINT>(half.size() * 2);
  b.pAudioData = reinterpret_cast<const BYTE*>(half.data());
  // The address of `half` serves only as a recognisable context value, which the callback must
  // hand back when the buffer ends.
  b.pContext = &half;
  ASSERT_EQ(v->SubmitSourceBuffer(&b), S_OK);
  half.assign(half.size(), 0);  // the engine keeps its own copy
  // One source channel to two outputs: full gain on the left and none on the right, so the right
  // side must be exactly zero.
  const float left[2] = {1.0f, 0.0f};
  ASSERT_EQ(v->SetOutputMatrix(m, 1, 2, left), S_OK);
  ASSERT_EQ(v->SetVolume(0.5f), S_OK);
  // A pass of 480 frames gives 960 interleaved samples. The buffer must not be consumed while the
  // voice is stopped, or the checks after Start would find it partly played.
  xaudio2sim::RunPass(480);
  EXPECT_TRUE(xaudio2sim::TakeMix() == std::vector<int16_t>(960, 0)) << "a voice not started is silent";
  ASSERT_EQ(v->Start(), S_OK);
  // 240 frames at 24 kHz become 480 at 48 kHz, so 600 frames run past the end of the buffer.
  // Frames 470 to 480 are left unchecked, since resampling may blur the edge there.
  xaudio2sim::RunPass(600);
  const std::vector<int16_t> mix = xaudio2sim::TakeMix();
  ASSERT_EQ(mix.size(), 1200u);
  for (size_t i = 0; i < 470; ++i) {
    ASSERT_NEAR(mix[2 * i], 8192, 2) << i;  // 0.5 x 0.5, doubled in rate
    ASSERT_EQ(mix[2 * i + 1], 0) << i;
  }
  for (size_t i = 481; i < 600; ++i) ASSERT_EQ(mix[2 * i], 0) << "past the buffer " << i;
  EXPECT_EQ(cb.nEnds, 1);
  EXPECT_EQ(cb.nStreamEnds, 1);
  EXPECT_EQ(cb.pLast, &half);
  XAUDIO2_VOICE_STATE st{};
  v->GetState(&st);
  EXPECT_EQ(st.BuffersQueued, 0u);

  // A loop region played three times, then the mastering voice's volume; regions past the buffer
  // are refused.
  std::vector<int16_t> ramp(100);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i * 100);
  const WAVEFORMATEX fast{WAVE_FORMAT_PCM, 1, 48000, 96000, 2, 16, 0};
  IXAudio2SourceVoice* w = nullptr;
  ASSERT_EQ(e->CreateSourceVoice(&w, &fast), S_OK);
  XAUDIO2_BUFFER l{};
  l.AudioBytes = 200;
  l.pAudioData = reinterpret_cast<const BYTE*>(ramp.data());
  // LoopCount counts repeats after the first play, so 2 means three plays, 300 frames in all. With
  // LoopBegin and LoopLength both zero, the whole buffer is the loop.
  l.LoopCount = 2;
  ASSERT_EQ(w->SubmitSourceBuffer(&l), S_OK);
  ASSERT_EQ(w->Start(), S_OK);
  v->Stop();
  m->SetVolume(0.5f);
  xaudio2sim::RunPass(400);
  const std::vector<int16_t> loops = xaudio2sim::TakeMix();
  // The voice has the mastering voice's rate and its own volume is untouched, so each frame is the
  // ramp value halved by the mastering volume: frame 50 of each round holds 5000 and comes out
  // near 2500.
  for (int k = 0; k < 3; ++k)
    for (size_t i = 0; i < 100; ++i) ASSERT_NEAR(loops[2 * (k * 100 + i)], ramp[i] / 2, 1) << k << " " << i;
  for (size_t i = 300; i < 400; ++i) ASSERT_EQ(loops[2 * i], 0);
  XAUDIO2_BUFFER past = l;
  // 90 + 20 = 110 frames, past the buffer's 100. The loop case below overruns in the same way with
  // 50 + 60, and starts from a fresh copy of `l` so that the bad play region is not what gets it
  // refused.
  past.PlayBegin = 90;
  past.PlayLength = 20;
  EXPECT_EQ(w->SubmitSourceBuffer(&past), XAUDIO2_E_INVALID_CALL);
  past = l;
  past.LoopBegin = 50;
  past.LoopLength = 60;
  EXPECT_EQ(w->SubmitSourceBuffer(&past), XAUDIO2_E_INVALID_CALL);
  // Both source voices go before the fixture destroys the mastering voice they play into.
  v->DestroyVoice();
  w->DestroyVoice();
}

TEST_F(MixTest, KitMixesCuesWithDistancePanCategoriesPauseAndStreamedWaves) {
  audiokit::LibraryConfig config;  // 60 executions a second: 800 frames each
  ASSERT_TRUE(audiokit::Initialize(e, config));
  // With one execution of buffering, a playback started before a step is already heard in that
  // step.
  audiokitsim::SetBufferingExecutions(1);
  // A length of 0 makes the cue loop, so it sounds for as long as the test needs it. The 10 to 100
  // distance range has no effect until a listener and a source are set.
  std::vector<audiokit::CueDesc> cues = {{1, "hum", -1, 10.0f, 100.0f, 0}};
  cues[0].pcm = Constant(1, 48000, 480, 16384);
  const std::vector<uint8_t> bytes = audiokit::WriteCueSheet(cues);
  audiokit::Sheet* s = audiokit::LoadSheetFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_NE(s, nullptr);
  audiokit::Player* p = audiokit::CreatePlayer(0);
  audiokit::SetCue(p, s, 1);
  ASSERT_NE(audiokit::Start(p), audiokit::kNoPlayback);
  // One kit execution and one engine pass of the same 800 frames, returning the mean absolute
  // level of the left and right sides. ExecuteMain comes first because it feeds the buffer that
  // the pass plays. TakeMix then empties the output, so each result covers its own step alone.
  auto Step = [&] {
    audiokit::ExecuteMain();
    xaudio2sim::RunPass(800);
    const std::vector<int16_t> mix = xaudio2sim::TakeMix();
    double l = 0, r = 0;
    for (size_t i = 0; i + 1 < mix.size(); i += 2) l += std::abs(mix[i]), r += std::abs(mix[i + 1]);
    return std::make_pair(l / 800, r / 800);
  };
  Step();  // the start rises from silence over 5 ms
  auto [l0, r0] = Step();  // a looping cue, centred: 0.5 at -3 dB a side
  EXPECT_NEAR(l0, 16384 * 0.7071, 30);
  EXPECT_NEAR(r0, l0, 1);

  audiokit::Listener* pListener = audiokit::CreateListener();
  audiokit::Source* pSource = audiokit::CreateSource();
  audiokit::SetListenerOrientation(pListener, {0, 0, -1}, {0, 1, 0});  // right-handed: right is +x
  audiokit::SetSourceMinMaxDistance(pSource, 10.0f, 100.0f);
  // Distance 55 gives a gain of (100 - 55) / (100 - 10) = 0.5. Fully to the right, the right side
  // takes all of it without the centre's 3 dB loss: 16384 x 0.5 = 8192.
  audiokit::SetSourcePosition(pSource, {55.0f, 0, 0});  // to the right, halfway through the range
  audiokit::Set3DListener(p, pListener);
  audiokit::Set3DSource(p, pSource);
  Step();  // the gain ramps within a step
  auto [l1, r1] = Step();
  EXPECT_LT(l1, 5);
  EXPECT_NEAR(r1, 16384 * 0.5, 30);
  audiokit::SetSourcePosition(pSource, {0, 0, 150.0f});  // past the range
  Step();
  EXPECT_EQ(Step(), std::make_pair(0.0, 0.0));
  // Closer than the minimum there is no attenuation, and a source straight behind the listener is
  // centred. What remains is the centre gain and the category volume: 16384 x 0.7071 x 0.5, about
  // 5793.
  audiokit::SetSourcePosition(pSource, {0, 0, 5.0f});  // inside the minimum
  audiokit::JoinCategory(p, 3);
  audiokit::SetCategoryVolume(3, 0.5f);
  Step();
  EXPECT_NEAR(Step().first, 16384 * 0.7071 * 0.5, 30);
  audiokit::MuteCategory(3, true);
  Step();
  EXPECT_EQ(Step(), std::make_pair(0.0, 0.0));
  audiokit::MuteCategory(3, false);
  // A cue of its own category takes that category's volume though its player never joined it.
  {
    std::vector<audiokit::CueDesc> own = {{7, "own", -1, 0, 0, 0}};
    own[0].pcm = Constant(1, 48000, 480, 16384);
    own[0].nCategory = 5;
    const std::vector<uint8_t> b = audiokit::WriteCueSheet(own);
    audiokit::Sheet* s5 = audiokit::LoadSheetFromMemory(b.data(), static_cast<uint32_t>(b.size()));
    ASSERT_NE(s5, nullptr);
    audiokit::Player* q = audiokit::CreatePlayer(0);
    audiokit::SetCue(q, s5, 7);
    audiokit::SetCategoryVolume(5, 0.25f);
    // Pausing the first player leaves only the new cue in the mix, so the level checked is that
    // cue's alone: 16384 x 0.7071 x 0.25, about 2896.
    audiokit::Pause(p, true);
    ASSERT_NE(audiokit::Start(q), audiokit::kNoPlayback);
    Step();
    EXPECT_NEAR(Step().first, 16384 * 0.7071 * 0.25, 30);
    audiokit::SetCategoryVolume(5, 0.0f);
    Step();
    EXPECT_EQ(Step(), std::make_pair(0.0, 0.0));
    // The player goes before the sheet that its cue comes from.
    audiokit::DestroyPlayer(q);
    audiokit::ReleaseSheet(s5);
    audiokit::Pause(p, false);
  }
  // No step runs between the resume just above and this pause, so the player has made no sound
  // since the inner block paused it. One step is therefore enough to find silence, with no ramp to
  // wait for.
  audiokit::Pause(p, true);
  EXPECT_EQ(Step(), std::make_pair(0.0, 0.0));
  audiokit::Pause(p, false);
  Step();
  EXPECT_GT(Step().first, 1000);
  // The player still refers to both objects when they are destroyed, and the step that follows
  // must run without them.
  audiokit::DestroySource(pSource);  // the player forgets it
  audiokit::DestroyListener(pListener);
  Step();
  audiokit::StopWithoutRelease(p);

  // A bare wave of a streamed bank ("WAV2") plays once through.
  std::vector<audiokit::BankWave> waves = {{10, Constant(2, 24000, 240, 8000)}};
  // The file is registered under its bare name but opened with the "game:\" prefix, so the lookup
  // has to work without the prefix.
  audiokitsim::AddFile("stream.bin", audiokit::WriteWaveBankPcm(waves));
  audiokit::WaveBank* bank = audiokit::LoadWaveBankFile("game:\\stream.bin");
  ASSERT_NE(bank, nullptr);
  // Category 3 still has volume 0.5, which would halve the wave if the player stayed in it.
  audiokit::ResetParameters(p);  // out of category 3
  audiokit::SetWave(p, bank, 0, 2, 24000);
  ASSERT_NE(audiokit::Start(p), audiokit::kNoPlayback);
  audiokit::ExecuteMain();
  xaudio2sim::RunPass(800);
  const std::vector<int16_t> mix = xaudio2sim::TakeMix();
  // The 5 ms rise covers 240 output frames and the 10 ms wave ends at 480, so frame 300 lies on
  // the level part and frame 700 in the silence after it. A stereo wave keeps each side at full
  // level, without the centred mono cue's 3 dB loss.
  EXPECT_NEAR(mix[2 * 300], 8000, 2);  // past the start's 5 ms rise
  EXPECT_NEAR(mix[2 * 300 + 1], 8000, 2);
  EXPECT_EQ(mix[2 * 700], 0) << "the wave's 10 ms are through";
  audiokit::DestroyPlayer(p);
  audiokit::ReleaseWaveBank(bank);
  audiokit::ReleaseSheet(s);
  audiokitsim::ClearFiles();
}

TEST(WavFileTest, ReadsPcmAndRefusesBadFilesWithAMessage) {
  // Builds a 44-byte header followed by the samples. The fields are written as given and not
  // checked against each other, so one argument can make a file bad. The byte rate and frame size
  // assume 2-byte samples whatever nBits says.
  auto Wav = [](uint16_t nTag, uint16_t nChannels, uint32_t uRate, uint16_t nBits, const std::vector<int16_t>& s) {
    std::vector<uint8_t> b(44 + s.size() * 2);
    std::memcpy(b.data(), "RIFF", 4);
    Put32(b, 4, static_cast<uint32_t>(b.size() - 8));
    std::memcpy(b.data() + 8, "WAVEfmt ", 8);
    Put32(b, 16, 16);
    Put16(b, 20, nTag);
    Put16(b, 22, nChannels);
    Put32(b, 24, uRate);
    Put32(b, 28, uRate * nChannels * 2);
    Put16(b, 32, static_cast<uint16_t>(nChannels * 2));
    Put16(b, 34, nBits);
    std::memcpy(b.data() + 36, "data", 4);
    Put32(b, 40, static_cast<uint32_t>(s.size() * 2));
    if (!s.empty()) std::memcpy(b.data() + 44, s.data(), s.size() * 2);
    return b;
  };
  const std::vector<uint8_t> good = Wav(1, 2, 22050, 16, {1, -2, 3, -4});
  audiokit::Pcm pcm;
  std::string err;
  ASSERT_TRUE(wavfile::Read(good.data(), good.size(), &pcm, &err)) << err;
  EXPECT_EQ(pcm.nChannels, 2);
  EXPECT_EQ(pcm.uRate, 22050u);
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{1, -2, 3, -4}));
  // An odd-sized chunk before the data is padded.
  std::vector<uint8_t> padded = good;
  // The chunk declares 1 byte of content, and RIFF pads chunks to an even size, so it takes 8 + 1
  // + 1 = 10 bytes. A reader that skipped only 9 would look for the "data" chunk one byte too
  // early.
  const uint8_t extra[10] = {'L', 'I', 'S', 'T', 1, 0, 0, 0, 'x', 0};
  padded.insert(padded.begin() + 36, extra, extra + 10);
  Put32(padded, 4, static_cast<uint32_t>(padded.size() - 8));
  EXPECT_TRUE(wavfile::Read(padded.data(), padded.size(), &pcm, &err)) << err;
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{1, -2, 3, -4}));
  // A list chunk whose inner entry claims a negative size: the chunks the tool does not keep never
  // reach libsndfile, whose walk of such a list does not end.
  std::vector<uint8_t> listed = good;
  const uint8_t list[20] = {'L', 'I', 'S', 'T', 11, 0, 0, 0, 'a', 'b', 'c', 'd', 0xF7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x9E, 0};
  listed.insert(listed.begin() + 36, list, list + 20);
  Put32(listed, 4, static_cast<uint32_t>(listed.size() - 8));
  // Emptied so that the samples compared below must come from this read and not from the one
  // before.
  pcm = audiokit::Pcm{};
  EXPECT_TRUE(wavfile::Read(listed.data(), listed.size(), &pcm, &err)) << err;
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{1, -2, 3, -4}));
  // The extensible header form (a 40-byte "fmt " chunk naming PCM by its GUID), as many editors
  // write it: the same samples.
  std::vector<uint8_t> wide = good;
  const uint8_t ext[24] = {22, 0, 16, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  // Inserted at 36, the end of the plain 16-byte "fmt " content, which grows it to 40. The fields
  // patched next lie before that point, so their offsets still hold.
  wide.insert(wide.begin() + 36, ext, ext + 24);
  Put32(wide, 16, 40);
  Put16(wide, 20, 0xFFFE);
  Put32(wide, 4, static_cast<uint32_t>(wide.size() - 8));
  pcm = audiokit::Pcm{};
  ASSERT_TRUE(wavfile::Read(wide.data(), wide.size(), &pcm, &err)) << err;
  EXPECT_EQ(pcm.nChannels, 2);
  EXPECT_EQ(pcm.uRate, 22050u);
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{1, -2, 3, -4}));

  struct Bad {
    const char* pszWhat;
    std::vector<uint8_t> bytes;
    const char* pszMessage;
  };
  // The message is checked as well as the refusal, which shows which rule stopped the file. The
  // float row breaks two rules, format and bit depth, and must report the format. "half a frame"
  // has one 2-byte sample where a stereo frame takes 4 bytes.
  std::vector<Bad> bad = {
      {"float samples", Wav(3, 1, 22050, 32, {0, 0}), "not PCM"},
      {"8-bit", Wav(1, 1, 22050, 8, {0}), "not 16-bit"},
      {"six channels", Wav(1, 6, 22050, 16, {0, 0, 0, 0, 0, 0}), "not mono or stereo"},
      {"rate 1 Hz", Wav(1, 1, 1, 16, {0}), "sample rate"},
      {"half a frame", Wav(1, 2, 22050, 16, {0}), "whole frames"},
      {"not RIFF", std::vector<uint8_t>(good.size(), 0), "not a RIFF"},
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 10), "not a RIFF"},
  };
  std::vector<uint8_t> b = good;
  Put32(b, 4, 0xFFFFFFF0u);
  bad.push_back({"RIFF size past the file", b, "past the end"});
  b = good;
  Put32(b, 40, 1000);
  bad.push_back({"data size past the file", b, "past the end"});
  b = good;
  Put32(b, 16, 0x7FFFFFFFu);
  bad.push_back({"fmt size past the file", b, "past the end"});
  b = good;
  // A chunk with an unknown name is skipped, so the reader comes to the end of the file without
  // having found any samples.
  std::memcpy(b.data() + 36, "junk", 4);
  bad.push_back({"no data chunk", b, "no \"data\""});
  // The extensible form of the same file: a 40-byte "fmt " chunk with 16 valid bits, a channel
  // mask and the PCM sub-format.
  auto Extensible = [&](uint16_t nValidBits, uint8_t uSubFormat) {
    std::vector<uint8_t> x = good;
    const uint8_t tail[24] = {22, 0, static_cast<uint8_t>(nValidBits), 0, 3, 0, 0, 0, uSubFormat, 0, 0, 0,
                              0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    x.insert(x.begin() + 36, tail, tail + 24);
    Put32(x, 4, static_cast<uint32_t>(x.size() - 8));
    Put32(x, 16, 40);
    Put16(x, 20, 0xFFFE);
    return x;
  };
  const std::vector<uint8_t> extensible = Extensible(16, 1);
  pcm = audiokit::Pcm{};
  ASSERT_TRUE(wavfile::Read(extensible.data(), extensible.size(), &pcm, &err)) << err;
  EXPECT_EQ(pcm.nChannels, 2);
  EXPECT_EQ(pcm.uRate, 22050u);
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{1, -2, 3, -4}));
  bad.push_back({"extensible float", Extensible(16, 3), "not PCM"});
  bad.push_back({"extensible 12 valid bits", Extensible(12, 1), "not 16-bit"});
  b = Extensible(16, 1);
  Put32(b, 16, 18);  // the chunk cut to the plain form's size and a cbSize
  // Bytes 20 to 37 stay: the 16 plain bytes and the 2-byte extra size. The 22 bytes after them go,
  // while the tag still announces the extensible form. The RIFF size is corrected below so that
  // the short chunk is the only thing wrong.
  b.erase(b.begin() + 38, b.begin() + 60);
  Put32(b, 4, static_cast<uint32_t>(b.size() - 8));
  bad.push_back({"extensible chunk short", b, "short"});
  for (const Bad& x : bad) {
    // Cleared so that a message left by an earlier row cannot satisfy the search below.
    err.clear();
    EXPECT_FALSE(wavfile::Read(x.bytes.data(), x.bytes.size(), &pcm, &err)) << x.pszWhat;
    EXPECT_NE(err.find(x.pszMessage), std::string::npos) << x.pszWhat << ": " << err;
    // `pcm` still holds four samples from the last good read when the loop starts, so this shows
    // that a refused file empties the output.
    EXPECT_TRUE(pcm.samples.empty()) << x.pszWhat;
  }
}
