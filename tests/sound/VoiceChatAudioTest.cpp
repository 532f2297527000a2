#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "../net/VoiceChatFixture.h"
#include "com/com.h"
#include "sound/VoiceChatAudio.h"
#include "sound/XAudio2Brix.h"
#include "xaudio2/sim.h"

using namespace voicetest;

namespace {

class VoiceChatAudioTest : public ::testing::Test {
protected:
  void SetUp() override {
    IXAudio2* pEngine = CreateTestEngine();
    ASSERT_NE(pEngine, nullptr);
    m_pBrix = new XAudio2Brix(pEngine);
    IXAudio2MasteringVoice* pMaster = nullptr;
    ASSERT_EQ(m_pBrix->CreateMasteringVoice(&pMaster, 1, 11000, 0, 0, nullptr), S_OK);
    InstallVoiceChatAudio(m_pBrix);
  }
  void TearDown() override {
    m_room.reset();
    InstallVoiceChatAudio(nullptr);
    delete m_pBrix;
    xaudio2sim::Reset();
    CoUninitialize();
  }
  XAudio2Brix* m_pBrix = nullptr;
  std::unique_ptr<Room> m_room;
};

// One speaker's tone through the recorder and the wrapper's voices is heard by the other, and the
// engine's thread hands every buffer back.
// The wrapper holds one set of 16 voices, as a process has one voice chat: two members, whose
// voices take slots 1 and 0.
TEST_F(VoiceChatAudioTest, AToneIsHeardThroughTheWrapper) {
  m_room = std::make_unique<Room>(2);
  ASSERT_TRUE(m_room->StartAll());
  m_room->Frame();
  ASSERT_NE(m_pBrix->GetIndexedVoice(1), nullptr);  // the wrapper's slot for member 1
  steamsim::CaptureTone(UserOf(1), 400, 440, 12000);
  int nQueued = 0;
  for (int k = 0; k < 12; ++k) {
    m_room->Frame();
    nQueued += m_room->Chat(0).BuffersInUse(1);
  }
  EXPECT_GT(nQueued, 0);
  xaudio2sim::TakeMix();
  std::thread t([] { xaudio2sim::RunPass(11000); });
  t.join();
  int nPeak = 0;
  for (int16_t v : xaudio2sim::TakeMix()) nPeak = std::max(nPeak, std::abs(int(v)));
  EXPECT_GT(nPeak, 3000);
  EXPECT_EQ(m_room->Chat(0).BuffersInUse(1), 0);
  EXPECT_TRUE(m_room->Chat(0).IsTalking(1));
}

TEST_F(VoiceChatAudioTest, TheWrappersDeviceRequestsAreTakenOnce) {
  m_room = std::make_unique<Room>(2);
  ASSERT_TRUE(m_room->StartAll());
  m_room->Frame(200);
  ASSERT_TRUE(m_room->Chat(0).IsRecording());
  xaudio2sim::SetDeviceCount(0);
  m_pBrix->CheckDeviceCount();
  m_pBrix->Recover();  // the engine is rebuilt with fewer devices: device removed
  EXPECT_TRUE(m_pBrix->DeviceRemoved());
  m_room->Frame(200);
  EXPECT_FALSE(m_room->Chat(0).IsRecording());
  EXPECT_FALSE(m_pBrix->DeviceRemoved());
}

}  // namespace
