#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audiokit/audiokit.h"
#include "audiokit/cuesheet.h"
#include "audiokit/sim.h"
#include "com/com.h"
#include "xaudio2/sim.h"
#include "xaudio2/xaudio2.h"

namespace {
// Two cues without sounds: "loop" has no limit and no length, while "blip" allows one playback at
// a time and lasts 100 ms. The tests depend on the layout: a 12-byte header, two 24-byte records
// and 10 bytes of names, 70 in all.
std::vector<uint8_t> Sheet() {
  return audiokit::WriteCueSheet({{10, "loop", -1, 0, 0, 0}, {11, "blip", 1, 1.0f, 30.0f, 100}});
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

class EngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // The simulator's state outlives a test, so it is reset on both sides. Otherwise the failures
    // one test switches on would stop the next from creating its engine.
    xaudio2sim::Reset();
  }
  void TearDown() override {
    xaudio2sim::Reset();
    CoUninitialize();
  }
  // Returns an engine that is not yet initialised, or null when creation fails. The caller owns
  // the reference and must release it.
  IXAudio2* Make() {
    IXAudio2* p = nullptr;
    if (FAILED(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2,
                                reinterpret_cast<void**>(&p))))
      return nullptr;
    return p;
  }
};
}  // namespace

TEST(CueSheetTest, RoundTripAndRejectedSheets) {
  const std::vector<uint8_t> good = Sheet();
  std::vector<audiokit::CueDesc> cues;
  ASSERT_TRUE(audiokit::ReadCueSheet(good.data(), good.size(), &cues));
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[1].name, "blip");
  EXPECT_EQ(cues[1].nLimit, 1);
  EXPECT_FLOAT_EQ(cues[1].fMax3D, 30.0f);
  EXPECT_EQ(cues[1].uLengthMs, 100u);

  const size_t kRec = audiokit::kCueSheetHeaderSize;  // first record
  struct Bad {
    const char* pszWhat;
    std::vector<uint8_t> bytes;
  };
  std::vector<Bad> bad;
  // Adds a copy of the valid sheet with one 32-bit word replaced, so each case differs from a
  // readable sheet in that word alone.
  auto With = [&](const char* what, size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    Put32(b, at, v);
    bad.push_back({what, b});
  };
  bad.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 8)});
  bad.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  {
    std::vector<uint8_t> b = good;
    b.push_back(0);
    bad.push_back({"trailing byte", b});
  }
  // These bytes spell "CUE2" in little-endian order, the form that carries sound records. This
  // sheet has none, so the tag promises data that is not there.
  With("magic", 0, 0x32455543u);
  With("count beyond the data", 4, 3);
  With("huge count", 4, 0xFFFFFFFFu);
  // Added to the 60 bytes of header and records in 32 bits, this size wraps round to 44, less than
  // the sheet's length, so a check on the wrapped sum would let it through.
  With("name block size", 8, 0xFFFFFFF0u);
  With("name offset outside", kRec + 4, 1000);
  // The second record starts 24 bytes after the first, so this gives "blip" the id 10 that "loop"
  // already has.
  With("repeated id", kRec + 24, 10);
  With("negative id", kRec, 0x80000000u);
  With("limit below -1", kRec + 8, static_cast<uint32_t>(-2));
  float fNan = std::nanf("");
  uint32_t uNan;
  std::memcpy(&uNan, &fNan, 4);
  With("range not finite", kRec + 16, uNan);
  With("reversed range", kRec + 24 + 12, 0x42C80000u);  // min 100 > max 30
  {
    std::vector<uint8_t> b = good;
    b.back() = 'x';  // the last name loses its terminator
    bad.push_back({"unterminated name", b});
  }
  bad.push_back({"repeated name", audiokit::WriteCueSheet({{1, "a"}, {2, "a"}})});
  bad.push_back({"empty name", audiokit::WriteCueSheet({{1, ""}})});
  bad.push_back({"long name", audiokit::WriteCueSheet({{1, std::string(64, 'n')}})});
  for (const Bad& b : bad) {
    EXPECT_FALSE(audiokit::ReadCueSheet(b.bytes.data(), b.bytes.size(), &cues)) << b.pszWhat;
    // A refused sheet must leave the list empty, even though the successful read above had put two
    // cues in it.
    EXPECT_TRUE(cues.empty()) << b.pszWhat;
    EXPECT_EQ(audiokit::LoadSheetFromMemory(b.bytes.data(), static_cast<uint32_t>(b.bytes.size())), nullptr)
        << b.pszWhat;
  }
  // A sheet without cues is valid and consists of the 12-byte header alone. The output pointer may
  // be null when only the verdict is wanted.
  EXPECT_TRUE(audiokit::ReadCueSheet(audiokit::WriteCueSheet({}).data(), 12, nullptr));
}

TEST_F(EngineTest, EngineDevicesVoicesAndInjectedFailures) {
  IXAudio2* e = Make();
  ASSERT_NE(e, nullptr);
  IXAudio2MasteringVoice* m = nullptr;
  EXPECT_EQ(e->CreateMasteringVoice(&m), E_FAIL);  // not initialised
  ASSERT_EQ(e->Initialize(0, XAUDIO2_ANY_PROCESSOR), S_OK);
  UINT n = 0;
  ASSERT_EQ(e->GetDeviceCount(&n), S_OK);
  EXPECT_EQ(n, 1u);
  XAUDIO2_DEVICE_DETAILS d{};
  EXPECT_EQ(e->GetDeviceDetails(0, &d), S_OK);
  EXPECT_EQ(d.OutputFormat.nSamplesPerSec, 48000u);
  EXPECT_EQ(e->GetDeviceDetails(1, &d), E_INVALIDARG);
  ASSERT_EQ(e->CreateMasteringVoice(&m), S_OK);
  const WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
  IXAudio2SourceVoice* v = nullptr;
  ASSERT_EQ(e->CreateSourceVoice(&v, &f), S_OK);
  const uint8_t pcm[32] = {};
  XAUDIO2_BUFFER b{};
  b.AudioBytes = sizeof(pcm);
  b.pAudioData = pcm;
  EXPECT_EQ(v->SubmitSourceBuffer(&b), S_OK);
  EXPECT_EQ(v->Start(), S_OK);
  EXPECT_EQ(v->SetVolume(0.5f), S_OK);
  // The record belongs to the simulator and not to the voice, so it can still be looked up by the
  // old pointer after DestroyVoice.
  const xaudio2sim::VoiceRecord* r = xaudio2sim::Find(v);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nBuffers, 1u);
  EXPECT_EQ(r->nBytes, 32u);
  EXPECT_EQ(r->fVolume, 0.5f);
  EXPECT_EQ(xaudio2sim::VoicesStarted(), 1);
  v->DestroyVoice();
  EXPECT_TRUE(xaudio2sim::Find(v)->bDestroyed);
  xaudio2sim::SetSourceVoiceFails(true);
  EXPECT_EQ(e->CreateSourceVoice(&v, &f), E_FAIL);
  xaudio2sim::SetDeviceCount(0);
  // The existing voice goes first, so that the creation below fails for want of a device and not
  // because a mastering voice is already there.
  m->DestroyVoice();
  EXPECT_EQ(e->CreateMasteringVoice(&m), E_FAIL);
  EXPECT_EQ(e->Release(), 0u);
  EXPECT_EQ(xaudio2sim::LiveEngines(), 0);
  xaudio2sim::SetCreateFails(true);
  EXPECT_EQ(Make(), nullptr);
}

TEST_F(EngineTest, KitPlaybacksRunOnVirtualTimeAndFeedOneBufferPerExecution) {
  IXAudio2* e = Make();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->Initialize(0, XAUDIO2_ANY_PROCESSOR), S_OK);
  audiokit::LibraryConfig config;
  ASSERT_TRUE(audiokit::Initialize(e, config));
  audiokitsim::SetBufferingExecutions(1);
  const std::vector<uint8_t> bytes = Sheet();
  audiokit::Sheet* s = audiokit::LoadSheetFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_NE(s, nullptr);
  audiokit::VoicePool* pool = audiokit::CreateVoicePool(1, 1, 2, 48000, false);
  audiokit::Player* a = audiokit::CreatePlayer(0);
  audiokit::Player* b = audiokit::CreatePlayer(0);
  audiokit::SetPlayerGroup(a, 1);
  audiokit::SetPlayerGroup(b, 1);
  audiokit::SetCue(a, s, 11);
  audiokit::SetCue(b, s, 11);
  const audiokit::PlaybackId id = audiokit::Start(a);
  ASSERT_NE(id, audiokit::kNoPlayback);
  // Both players hold cue 11. The first playback counts against the limit while it is still
  // preparing.
  EXPECT_EQ(audiokit::Start(b), audiokit::kNoPlayback);  // the cue's limit is 1
  EXPECT_EQ(audiokit::GetPlaybackStatus(id), audiokit::kPlaybackPreparing);
  int32_t nUsed = 0, nLimit = 0;
  audiokit::GetVoicePoolUsage(pool, &nUsed, &nLimit);
  EXPECT_EQ(nUsed, 1);
  audiokit::ExecuteMain();
  EXPECT_EQ(audiokit::GetPlaybackStatus(id), audiokit::kPlaybackPlaying);
  EXPECT_EQ(audiokit::GetTime(a), 0);
  // Virtual time goes on but the paused playback's does not, so the 100 ms cue still has its full
  // length to play after the pause.
  audiokit::Pause(a, true);
  audiokit::ExecuteMain();
  EXPECT_EQ(audiokit::GetTime(a), 0);
  audiokit::Pause(a, false);
  // Six executions at 60 a second make exactly the cue's 100 ms, so the playback is removed on the
  // last one and its voice returns to the pool.
  for (int i = 0; i < 6; ++i) audiokit::ExecuteMain();  // 100 ms
  EXPECT_EQ(audiokit::GetPlaybackStatus(id), audiokit::kPlaybackRemoved);
  EXPECT_EQ(audiokit::GetPlayerStatus(a), audiokit::kPlayerEnded);
  EXPECT_EQ(audiokit::GetTime(a), -1);
  audiokit::GetVoicePoolUsage(pool, &nUsed, &nLimit);
  EXPECT_EQ(nUsed, 0);
  EXPECT_EQ(audiokit::GetPlaybackStatus(12345), audiokit::kPlaybackRemoved);
  const xaudio2sim::VoiceRecord* out = xaudio2sim::Find(audiokitsim::OutputVoice());
  ASSERT_NE(out, nullptr);
  // One buffer for each ExecuteMain so far: 1 to start, 1 while paused and 6 to the end. The
  // output is fed during the pause as well, so it does not run dry.
  EXPECT_EQ(out->nBuffers, 8u);
  EXPECT_TRUE(out->bRunning);
  // Releasing a sheet drops its playbacks and the players' hold on it.
  audiokit::Start(b);
  audiokit::ReleaseSheet(s);
  EXPECT_EQ(audiokit::Start(b), audiokit::kNoPlayback);
  audiokit::DestroyPlayer(a);
  audiokit::DestroyPlayer(b);
  audiokit::DestroyVoicePool(pool);
  // Finalize destroys the output voice, so it runs while the engine is still alive. The record in
  // `out` stays readable and shows the voice as destroyed.
  audiokit::Finalize();
  EXPECT_EQ(audiokitsim::OutputVoice(), nullptr);
  EXPECT_TRUE(out->bDestroyed);
  e->Release();
}
