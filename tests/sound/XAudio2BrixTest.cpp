/*
 * Drives XAudio2Brix, a wrapper around an XAudio2 engine, against a simulated engine whose devices
 * and errors the tests control. The fixture builds a mastering voice, a running stereo main voice
 * and a chat voice in slot 3, all through the wrapper. Tests then cause a loss, call Recover and
 * compare the wrapper's state with the simulator's records of the real voices. Callers keep their
 * wrapper pointers throughout, while the real voices behind them disappear and are made again. A
 * loss is only marked when it happens; the rebuilding waits for Recover.
 */
#include <gtest/gtest.h>

#include <vector>

#include "com/com.h"
#include "sound/XAudio2Brix.h"
#include "xaudio2/sim.h"

namespace {
class CountingListener : public IXAudio2LostAware {
public:
  void OnAudioLost() override { ++nLost; }
  void OnAudioRestored() override { ++nRestored; }
  int nLost = 0, nRestored = 0;
};

// Does nothing when called; its address matters, since a rebuilt voice must be given this same
// callback object.
class NullVoiceCallback : public IXAudio2VoiceCallback {
public:
  void OnVoiceProcessingPassStart(UINT) override {}
  void OnVoiceProcessingPassEnd() override {}
  void OnStreamEnd() override {}
  void OnBufferStart(void*) override {}
  void OnBufferEnd(void*) override {}
  void OnLoopEnd(void*) override {}
  void OnVoiceError(void*, HRESULT) override {}
};

class BrixTest : public ::testing::Test {
protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // The simulator's state is global, so exact checks such as two engines created need a fresh
    // start for each test.
    xaudio2sim::Reset();
    IXAudio2* pEngine = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2,
                               reinterpret_cast<void**>(&pEngine)),
              S_OK);
    ASSERT_EQ(pEngine->Initialize(0, XAUDIO2_ANY_PROCESSOR), S_OK);
    // The test never releases pEngine itself: deleting the wrapper in TearDown must leave no live
    // engine.
    m_pBrix = new XAudio2Brix(pEngine);
    m_pBrix->AddLostListener(&m_listener);
    m_pBrix->AddLostListener(&m_listener);  // once only
    ASSERT_EQ(m_pBrix->CreateMasteringVoice(&m_pMaster, 0, 48000, 0, 0, nullptr), S_OK);
    const WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
    ASSERT_EQ(m_pBrix->CreateSourceVoice(&m_pMain, &f, 0, 1.0f, &m_callback, nullptr, nullptr), S_OK);
    // The two off-diagonal gains differ, so a replay that swapped rows and columns would show up
    // in the comparison.
    const float m[4] = {1.0f, 0.25f, 0.5f, 1.0f};
    ASSERT_EQ(m_pMain->SetOutputMatrix(m_pMaster, 2, 2, m, 0), S_OK);
    ASSERT_EQ(m_pMain->Start(0, 0), S_OK);
    ASSERT_EQ(m_pBrix->CreateIndexedSourceVoice(&m_pChat, 3, &m_callback, nullptr, nullptr), S_OK);
  }
  void TearDown() override {
    delete m_pBrix;
    EXPECT_EQ(xaudio2sim::LiveEngines(), 0);
    xaudio2sim::Reset();
    CoUninitialize();
  }
  // Gives the simulator's record of the real voice behind a wrapper, or null while there is none.
  // The cast is unchecked, so pass only source voices made by the wrapper, not m_pMaster.
  const xaudio2sim::VoiceRecord* Real(IXAudio2Voice* pWrapper) {
    auto* w = static_cast<XAudio2SourceVoiceBrix*>(pWrapper);
    return w->m_pVoice ? xaudio2sim::Find(w->m_pVoice) : nullptr;
  }

  XAudio2Brix* m_pBrix = nullptr;
  IXAudio2MasteringVoice* m_pMaster = nullptr;
  IXAudio2SourceVoice* m_pMain = nullptr;
  IXAudio2SourceVoice* m_pChat = nullptr;
  // The wrapper holds pointers to these two members; TearDown deletes it before they are
  // destroyed.
  CountingListener m_listener;
  NullVoiceCallback m_callback;
};
}  // namespace

TEST_F(BrixTest, VoicesAreWrappedAndRecorded) {
  EXPECT_EQ(m_pBrix->GetState(), XAudio2Brix::kRunning);
  EXPECT_EQ(m_pMain, m_pBrix->GetMainVoice());
  EXPECT_EQ(m_pChat, m_pBrix->GetIndexedVoice(3));
  const xaudio2sim::VoiceRecord* chat = Real(m_pChat);
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->format.nChannels, 1);
  EXPECT_EQ(chat->format.nSamplesPerSec, 11000u);
  // The caller passes no format for an indexed voice; it is mono 16-bit, so 11000 samples of 2
  // bytes make 22000 bytes a second.
  EXPECT_EQ(chat->format.nAvgBytesPerSec, 22000u);
  EXPECT_EQ(chat->format.nBlockAlign, 2);
  const uint8_t bytes[64] = {};
  XAUDIO2_BUFFER b{};
  b.AudioBytes = sizeof(bytes);
  b.pAudioData = bytes;
  EXPECT_EQ(m_pMain->SubmitSourceBuffer(&b, nullptr), S_OK);
  EXPECT_EQ(Real(m_pMain)->nBuffers, 1u);
  EXPECT_EQ(Real(m_pMain)->nBytes, 64u);
  EXPECT_EQ(m_pBrix->Release(), 1u);  // never frees
  EXPECT_EQ(m_pBrix->AddRef(), 1u);
  // Slots run from 0 to 15, so 16 is the first index refused.
  EXPECT_EQ(m_pBrix->CreateIndexedSourceVoice(&m_pChat, 16, &m_callback, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(BrixTest, AfterAnUnplugItWaitsThenRebuildsBehindTheSameWrappers) {
  // Kept only to compare addresses later; the voice it points to does not outlive the rebuild.
  const IXAudio2Voice* pOldReal = static_cast<XAudio2SourceVoiceBrix*>(m_pMain)->m_pVoice;
  xaudio2sim::SetDeviceCount(0);
  m_pBrix->CheckDeviceCount();
  EXPECT_EQ(m_pBrix->GetState(), XAudio2Brix::kLost);
  // Not running: calls succeed and do nothing.
  EXPECT_EQ(m_pMain->Start(0, 0), S_FALSE);
  m_pBrix->Recover();
  EXPECT_EQ(m_pBrix->GetState(), XAudio2Brix::kRecreated);
  EXPECT_TRUE(m_pBrix->DeviceRemoved());
  EXPECT_EQ(static_cast<XAudio2SourceVoiceBrix*>(m_pMain)->m_pVoice, nullptr);
  // Without a device, further calls stay in kRecreated and do not tell the listener that audio is
  // back.
  for (int i = 0; i < 3; ++i) m_pBrix->Recover();
  EXPECT_EQ(m_pBrix->GetState(), XAudio2Brix::kRecreated);
  EXPECT_EQ(m_listener.nRestored, 0);

  xaudio2sim::SetDeviceCount(1);
  m_pBrix->SetMasterVolume(0.0f);  // stored while lost
  m_pBrix->Recover();
  EXPECT_EQ(m_pBrix->GetState(), XAudio2Brix::kRunning);
  EXPECT_EQ(m_listener.nRestored, 1);
  // Matches the five Recover calls so far: one, three in the loop and the last. The listener was
  // added twice, yet each notice counts once.
  EXPECT_EQ(m_listener.nLost, 5);
  EXPECT_EQ(m_pBrix->GetMainVoice(), m_pMain);
  EXPECT_EQ(m_pBrix->GetIndexedVoice(3), m_pChat);
  const xaudio2sim::VoiceRecord* main = Real(m_pMain);
  ASSERT_NE(main, nullptr);
  EXPECT_NE(static_cast<const void*>(static_cast<XAudio2SourceVoiceBrix*>(m_pMain)->m_pVoice), pOldReal);
  EXPECT_EQ(main->pCallback, &m_callback);
  EXPECT_EQ(main->matrix, (std::vector<float>{1.0f, 0.25f, 0.5f, 1.0f}));
  EXPECT_TRUE(main->bRunning);
  ASSERT_NE(Real(m_pChat), nullptr);
  EXPECT_EQ(Real(m_pChat)->format.nSamplesPerSec, 11000u);
  // The new mastering voice starts at the engine's default volume.
  EXPECT_FLOAT_EQ(xaudio2sim::Find(m_pBrix->GetRealMasteringVoice())->fVolume, 1.0f);
  // The volume set while lost was not applied to the new voice; the same call while running
  // reaches it.
  m_pBrix->SetMasterVolume(0.0f);
  EXPECT_FLOAT_EQ(xaudio2sim::Find(m_pBrix->GetRealMasteringVoice())->fVolume, 0.0f);
  // The fixture's engine plus one: five Recover calls made a single replacement.
  EXPECT_EQ(xaudio2sim::EnginesCreated(), 2);
}

TEST_F(BrixTest, ACriticalErrorFromTheEngineThreadMarksItLost) {
  xaudio2sim::RaiseCriticalError();
  EXPECT_EQ(m_pBrix->GetState(), XAudio2Brix::kLost);
  m_pBrix->Recover();
  // With a device present one call goes straight from kLost to kRunning, without stopping in
  // kRecreated.
  EXPECT_EQ(m_pBrix->GetState(), XAudio2Brix::kRunning);  // a device is there
  EXPECT_EQ(m_listener.nRestored, 1);
}

TEST_F(BrixTest, InTheFailedStateEveryCallIsASuccessfulNoOp) {
  xaudio2sim::SetCreateFails(true);
  xaudio2sim::RaiseCriticalError();
  m_pBrix->Recover();
  ASSERT_EQ(m_pBrix->GetState(), XAudio2Brix::kFailed);
  // Creation would work again from here, but kFailed is final: neither Recover, a device check nor
  // a new error leaves it.
  xaudio2sim::SetCreateFails(false);
  m_pBrix->Recover();
  m_pBrix->CheckDeviceCount();
  xaudio2sim::RaiseCriticalError();
  EXPECT_EQ(m_pBrix->GetState(), XAudio2Brix::kFailed);
  const uint8_t bytes[16] = {};
  XAUDIO2_BUFFER b{};
  b.AudioBytes = sizeof(bytes);
  b.pAudioData = bytes;
  // SUCCEEDED also accepts S_FALSE, the code Start returns in the unplug test when the wrapper is
  // not running.
  EXPECT_TRUE(SUCCEEDED(m_pMain->SubmitSourceBuffer(&b, nullptr)));
  EXPECT_TRUE(SUCCEEDED(m_pMain->Start(0, 0)));
  EXPECT_TRUE(SUCCEEDED(m_pMain->SetVolume(0.5f, 0)));
  const float m[4] = {};
  EXPECT_TRUE(SUCCEEDED(m_pMain->SetOutputMatrix(nullptr, 2, 2, m, 0)));
  XAUDIO2_VOICE_STATE st{};
  // A nonzero start value shows that GetState really writes the zero instead of leaving the struct
  // untouched.
  st.BuffersQueued = 9;
  m_pMain->GetState(&st);
  EXPECT_EQ(st.BuffersQueued, 0u);
  IXAudio2SourceVoice* pNew = nullptr;
  const WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 48000, 96000, 2, 16, 0};
  EXPECT_TRUE(SUCCEEDED(m_pBrix->CreateSourceVoice(&pNew, &f, 0, 1.0f, nullptr, nullptr, nullptr)));
  // Success comes with a null voice here, so callers must test the pointer as well as the result.
  EXPECT_EQ(pNew, nullptr);
  UINT n = 7;
  EXPECT_TRUE(SUCCEEDED(m_pBrix->GetDeviceCount(&n)));
  EXPECT_TRUE(SUCCEEDED(m_pBrix->DestroyIndexedSourceVoice(3)));
  m_pBrix->SetMasterVolume(0.0f);
  EXPECT_EQ(m_pBrix->GetMasterVolume(), 0.0f);
  EXPECT_EQ(xaudio2sim::LiveEngines(), 0);
}

TEST_F(BrixTest, AWideOutputMatrixIsReplayedForTwelveEntriesAtMost) {
  std::vector<float> wide(2 * 8);
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<float>(i + 1);
  ASSERT_EQ(m_pMain->SetOutputMatrix(m_pMaster, 2, 8, wide.data(), 0), S_OK);
  xaudio2sim::RaiseCriticalError();
  m_pBrix->Recover();
  ASSERT_EQ(m_pBrix->GetState(), XAudio2Brix::kRunning);
  const xaudio2sim::VoiceRecord* main = Real(m_pMain);
  ASSERT_NE(main, nullptr);
  // The 2 by 8 shape survives although only 12 values are kept: index 11 still holds 12, while
  // indices 12 to 15, once 13 to 16, come back as 0.
  ASSERT_EQ(main->matrix.size(), 16u);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(main->matrix[i], i < 12 ? wide[i] : 0.0f) << i;
}

TEST_F(BrixTest, DestroyingAnIndexedVoiceForgetsItAcrossARecovery) {
  EXPECT_EQ(m_pBrix->DestroyIndexedSourceVoice(3), S_OK);
  EXPECT_EQ(m_pBrix->GetIndexedVoice(3), nullptr);
  xaudio2sim::RaiseCriticalError();
  m_pBrix->Recover();
  EXPECT_EQ(m_pBrix->GetState(), XAudio2Brix::kRunning);
  // Recovery remakes only voices still recorded, so a destroyed slot stays empty.
  EXPECT_EQ(m_pBrix->GetIndexedVoice(3), nullptr);
}
