/*
 * Plays one voice session from end to end: a host and one joined client run in the same process,
 * tone is captured as the host's microphone, and the client's buffers show whether it arrived.
 * Both chats draw on a single audio engine, which the fixture owns and hands out through a
 * registered function. It therefore has to be registered before the session starts and stay alive
 * until the session is torn down.
 */
#include <gtest/gtest.h>

#include "KelvFacadeFixture.h"
#include "VoiceChatFixture.h"
#include "net/KelvVoiceChat.h"

namespace {

using namespace kelvfacade;

// The audio source is registered as a plain function, which cannot carry a fixture pointer, so the
// engine is reached through this variable.
voicetest::EngineAudio* g_pAudio = nullptr;
KELV::IKelvVoiceAudio* TheAudio() { return g_pAudio; }

class VoiceSessionTest : public FacadeTest {
protected:
  void SetUp() override {
    FacadeTest::SetUp();
    m_audio = std::make_unique<voicetest::EngineAudio>();
    g_pAudio = m_audio.get();
    KELV::KelvSetVoiceAudioSource(TheAudio);
  }
  void TearDown() override {
    // The session goes down first, while the engine is still registered and alive; only then is
    // the source withdrawn and the engine destroyed.
    FacadeTest::TearDown();
    KELV::KelvSetVoiceAudioSource(nullptr);
    g_pAudio = nullptr;
    m_audio.reset();
    steamsim::ResetUsers();
  }
  std::unique_ptr<voicetest::EngineAudio> m_audio;
};

// The host's voice reaches a joined client through the facades, the room state, the network
// modes and the Steam stand-in's messages; the leave stops both voice chats.
TEST_F(VoiceSessionTest, TheHostsVoiceIsPlayedByAJoinedClient) {
  Host();
  ASSERT_EQ(Join(1), 1);
  const int32_t nUser = 0;
  for (int i = 0; i < 2; ++i) {
    players[i].Use();
    players[i].pNet->SetVoiceUserSetting(1, &nUser);
    players[i].pNet->EnableVoice();
  }
  auto* pHost = static_cast<CKelvSteamVoiceChat*>(players[0].Core().GetVoiceChat());
  auto* pClient = static_cast<CKelvSteamVoiceChat*>(players[1].Core().GetVoiceChat());
  ASSERT_NE(pHost, nullptr);
  ASSERT_NE(pClient, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return pHost->IsStarted() && pClient->IsStarted(); }, 200));
  EXPECT_EQ(pHost->GetOption(), 1);
  const int nHostSlot = players[0].Room().m_nOwnIndex;
  ASSERT_TRUE(FramesUntil([&] { return steamsim::IsRecording(kHostUser); }, 50));
  bool bPlayed = false;
  FramesUntil([&] { return bPlayed; }, 300, 33, [&] {
    steamsim::CaptureTone(kHostUser, 40);
    // Latched, because a buffer seen in use in one frame may be free again by the next.
    bPlayed = bPlayed || pClient->BuffersInUse(nHostSlot) > 0;
  });
  EXPECT_TRUE(bPlayed);
  EXPECT_TRUE(FramesUntil([&] { return pClient->IsTalking(nHostSlot); }, 10, 33,
                          [&] { steamsim::CaptureTone(kHostUser, 40); }));
  EXPECT_EQ(pClient->GetOption(), 1);  // the host's voice mode, from the keep-alive reply

  players[1].Use();
  ASSERT_TRUE(players[1].pNet->StartLeave());
  FramesUntil([&] { return players[1].pNet->GetLeaveResult() != 0; }, 300, 33,
              [&] { players[1].Use(), players[1].pNet->UpdateLeave(); });
  EXPECT_FALSE(pClient->IsStarted());
  EXPECT_FALSE(steamsim::IsRecording(Joiner(0)));
}

}  // namespace
