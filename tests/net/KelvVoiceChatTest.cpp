#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <utility>

#include "com/com.h"
#include "net/KelvVoiceChat.h"
#include "steam/content.h"
#include "steam/sim_voice.h"
#include "VoiceChatFixture.h"
#include "xaudio2/sim.h"

using namespace voicetest;

namespace {

EngineAudio* g_pAudio = nullptr;
IKelvVoiceAudio* TheAudio() { return g_pAudio; }

class VoiceChatTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_audio = std::make_unique<EngineAudio>();
    g_pAudio = m_audio.get();
    KelvSetVoiceAudioSource(TheAudio);
  }
  void TearDown() override {
    m_room.reset();
    KelvSetVoiceAudioSource(nullptr);
    g_pAudio = nullptr;
    m_audio.reset();
  }
  Room& MakeRoom(int n, const std::vector<int>& teams = {}, int nOption = 1) {
    m_room.reset();  // the old room's teardown first: it resets the clock and the users
    m_room = std::make_unique<Room>(n, teams);
    EXPECT_TRUE(m_room->StartAll(nOption));
    return *m_room;
  }
  // The audio engine's thread: one pass that plays out every queued buffer.
  static void PassOnWorker() {
    std::thread t([] { xaudio2sim::RunPass(11000 * 4); });
    t.join();
  }
  static int SentTo(const PipeLink& l, int nSlot) {
    int c = 0;
    for (const auto& s : l.sent) c += s.nSlot == nSlot;
    return c;
  }

  std::unique_ptr<EngineAudio> m_audio;
  std::unique_ptr<Room> m_room;
};

TEST_F(VoiceChatTest, StartWalksItsStepsAndAnswersZero) {
  CKelvSteamRoomParam room;
  CKelvSteamVoiceChat chat;
  chat.SetRoom(&room);
  ASSERT_EQ(chat.Start(), 0);
  EXPECT_NE(chat.Start(), 0);  // already starting
  std::vector<int32_t> states{chat.GetState()};
  int32_t r = 1;
  while (r == 1) {
    r = chat.StepStart();
    states.push_back(chat.GetState());
  }
  EXPECT_EQ(r, 0);
  EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 4, 6, 8, 10, 11}));
  EXPECT_TRUE(chat.IsStarted());
  EXPECT_EQ(chat.GetStatus() & CKelvSteamVoiceChat::kStarting, 0u);
  EXPECT_EQ(m_audio->nListeners, 1);
  EXPECT_EQ(chat.StepStart(), kVoiceStartFinished);

  chat.Stop();
  EXPECT_EQ(chat.StepStop(), 1);
  EXPECT_EQ(m_audio->nListeners, 0);
  EXPECT_EQ(chat.StepStop(), 0);
  EXPECT_EQ(chat.GetState(), 0);
  EXPECT_FALSE(chat.IsStarted());
}

TEST_F(VoiceChatTest, StartFailsWithoutEngineReadyEngineOrRoom) {
  struct Case {
    const char* name;
    bool bEngine, bReady, bRoom;
    int32_t nFailState;
  };
  for (const Case& c : {Case{"no engine", false, true, true, 3}, Case{"engine not ready", true, false, true, 5},
                        Case{"no room", true, true, false, 7}}) {
    SCOPED_TRACE(c.name);
    KelvSetVoiceAudioSource(c.bEngine ? TheAudio : nullptr);
    m_audio->m_nState = c.bReady ? 1 : 4;
    CKelvSteamRoomParam room;
    CKelvSteamVoiceChat chat;
    chat.SetRoom(c.bRoom ? &room : nullptr);
    chat.Start();
    int32_t r = 1;
    bool bSeen = false;
    while (r == 1) {
      r = chat.StepStart();
      bSeen = bSeen || chat.GetState() == c.nFailState;
    }
    EXPECT_TRUE(bSeen);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(chat.GetState(), 0);
    EXPECT_EQ(chat.GetStatus() & 7u, 0u);
    EXPECT_FALSE(chat.IsStarted());
  }
}

TEST_F(VoiceChatTest, JoinerGetsAVoiceOnTheNextUpdateAndALeaverLosesIt) {
  Room& r = MakeRoom(2);
  Leave(r.members[0]->room, 1);
  r.Update(0);
  EXPECT_EQ(r.Chat(0).GetPlaybackVoice(1), nullptr);
  EXPECT_TRUE(steamsim::IsRecording(UserOf(0)));  // the local member's recorder runs
  EXPECT_EQ(r.Chat(0).GetPlaybackVoice(0), nullptr);

  Join(r.members[0]->room, 1, 0);
  r.Update(0);
  IXAudio2SourceVoice* v = r.Chat(0).GetPlaybackVoice(1);
  ASSERT_NE(v, nullptr);
  const xaudio2sim::VoiceRecord* rec = xaudio2sim::Find(v);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->format.nSamplesPerSec, 11000u);
  EXPECT_EQ(rec->format.nChannels, 1);
  EXPECT_FLOAT_EQ(rec->fVolume, 0.5f);
  EXPECT_TRUE(rec->bRunning);
  EXPECT_TRUE(r.Chat(0).Member(1).m_bActive);

  Leave(r.members[0]->room, 1);
  r.Update(0);
  EXPECT_EQ(r.Chat(0).GetPlaybackVoice(1), nullptr);
  EXPECT_TRUE(xaudio2sim::Find(v)->bDestroyed);
  EXPECT_FALSE(r.Chat(0).Member(1).m_bActive);
}

TEST_F(VoiceChatTest, OwnVoiceIsSentOncePerUpdateAndPlayedThenFreedOnTheEnginesThread) {
  Room& r = MakeRoom(3);
  r.Frame();  // members, voices and recorders
  steamsim::CaptureTone(UserOf(0), 600);
  int nMaxSends = 0, nPlayed = 0;
  for (int k = 0; k < 20; ++k) {
    r.Update(0);
    nMaxSends = std::max(nMaxSends, r.Chat(0).GetLastSends());
    r.Update(1);
    r.Update(2);
    nPlayed += r.Chat(1).BuffersInUse(0) + r.Chat(2).BuffersInUse(0);
    g_nNowMs += 33;
  }
  EXPECT_EQ(nMaxSends, 1);
  EXPECT_GT(SentTo(*r.members[0]->link, 1), 0);
  EXPECT_GT(SentTo(*r.members[0]->link, 2), 0);
  EXPECT_GT(nPlayed, 0);
  // Each packet is the whole record, with the speaker's id.
  SKelvVoicePacket p;
  ASSERT_TRUE(KelvReadVoicePacket(r.members[0]->link->sent[0].bytes.data(), kVoicePacketSize, &p));
  EXPECT_EQ(p.nSender, UserOf(0));
  EXPECT_GE(xaudio2sim::Find(r.Chat(1).GetPlaybackVoice(0))->nBuffers, 1u);

  PassOnWorker();
  EXPECT_EQ(r.Chat(1).BuffersInUse(0), 0);
  EXPECT_EQ(r.Chat(2).BuffersInUse(0), 0);
}

TEST_F(VoiceChatTest, ThreeBuffersPerMemberUntilTheEngineEndsOne) {
  Room& r = MakeRoom(2);
  r.Frame();
  for (int k = 0; k < 5; ++k) r.members[1]->link->Deliver(Packet(0, 40).data(), kVoicePacketSize, NodeOf(0));
  r.Update(1);
  EXPECT_EQ(r.Chat(1).BuffersInUse(0), 3);
  EXPECT_EQ(xaudio2sim::Find(r.Chat(1).GetPlaybackVoice(0))->nBuffers, 3u);
  EXPECT_EQ(r.Chat(1).GetRingCount(), 0);  // the two without a buffer are dropped
  PassOnWorker();
  EXPECT_EQ(r.Chat(1).BuffersInUse(0), 0);
  r.members[1]->link->Deliver(Packet(0, 40).data(), kVoicePacketSize, NodeOf(0));
  r.Update(1);
  EXPECT_EQ(r.Chat(1).BuffersInUse(0), 1);
}

// A 1024-byte packet (its data does not decode; it counts all the same).
std::vector<uint8_t> BigPacket() {
  std::vector<uint8_t> big(kVoicePacketSize, 0);
  SKelvVoicePacket p;
  p.nSize = kVoiceDataMax;
  KelvWriteVoicePacket(p, big.data());
  return big;
}

TEST_F(VoiceChatTest, AtMost15600BytesAreDecodedAnUpdate) {
  Room& r = MakeRoom(6);
  r.Frame();
  const std::vector<uint8_t> big = BigPacket();
  for (int k = 0; k < 6; ++k)
    for (int s : {0, 2, 3, 4, 5}) r.members[1]->link->Deliver(big.data(), kVoicePacketSize, NodeOf(s));
  r.Update(1);
  EXPECT_EQ(r.Chat(1).GetLastDecoded(), 16u * kVoiceDataMax);  // stops once past the limit
  EXPECT_EQ(r.Chat(1).GetRingCount(), 30 - 16);
  g_nNowMs += 33;
  r.Update(1);
  EXPECT_EQ(r.Chat(1).GetLastDecoded(), 14u * kVoiceDataMax);
  EXPECT_EQ(r.Chat(1).GetRingCount(), 0);
}

TEST_F(VoiceChatTest, OneMemberHoldsOnlyItsShareOfTheRingAndThePool) {
  Room& r = MakeRoom(4);
  r.Frame();
  const std::vector<uint8_t> big = BigPacket();
  for (int k = 0; k < 20; ++k) r.members[1]->link->Deliver(big.data(), kVoicePacketSize, NodeOf(0));
  r.members[1]->link->Deliver(big.data(), kVoicePacketSize, NodeOf(2));
  r.Update(1);
  EXPECT_EQ(r.Chat(1).GetLastDecoded(), uint32_t(kVoiceRingPerMember + 1) * kVoiceDataMax);
  // Relays: the flooding member's oldest entries make room for its new ones.
  r.members[1]->link->Deliver(Packet(2, 40, 3).data(), kVoicePacketSize, NodeOf(2));
  for (int k = 0; k < 20; ++k) r.members[1]->link->Deliver(Packet(0, 40, 3).data(), kVoicePacketSize, NodeOf(0));
  g_nNowMs += 33;
  r.Update(1);
  int nFrom0 = 0, nFrom2 = 0;
  for (int i = 0; i < kVoiceRelayEntries; ++i) {
    const auto& e = r.Chat(1).RelayEntry(i);
    if (e.fTime == 0.0f) continue;
    nFrom0 += e.packet.nSender == UserOf(0);
    nFrom2 += e.packet.nSender == UserOf(2);
  }
  EXPECT_EQ(nFrom0, kVoiceRelayPerMember);
  EXPECT_EQ(nFrom2, 1);
}

TEST_F(VoiceChatTest, ARelayIsPlayedAndForwardedOnceToItsTarget) {
  Room& r = MakeRoom(4);
  r.Frame();
  // Member 0 asks member 1 to forward to member 3.
  r.members[1]->link->Deliver(Packet(0, 40, 3).data(), kVoicePacketSize, NodeOf(0));
  r.Update(1);
  EXPECT_EQ(r.Chat(1).BuffersInUse(0), 1);
  r.Update(1);  // distribution comes before receiving: the next update forwards it
  EXPECT_EQ(SentTo(*r.members[1]->link, 3), 1);
  for (int k = 0; k < 10; ++k) r.Frame();
  EXPECT_EQ(SentTo(*r.members[1]->link, 3), 1);
  EXPECT_EQ(SentTo(*r.members[1]->link, 0) + SentTo(*r.members[1]->link, 2), 0);
  SKelvVoicePacket p;
  ASSERT_TRUE(KelvReadVoicePacket(r.members[1]->link->sent[0].bytes.data(), kVoicePacketSize, &p));
  EXPECT_EQ(p.nRelay, kVoiceNoRelay);
  // The target played it (on the link's sender, member 1).
  EXPECT_EQ(r.Chat(3).BuffersInUse(1), 1);
}

TEST_F(VoiceChatTest, BadPacketsAreDropped) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint16_t nNode;
    bool bVoiceOff;
  };
  std::vector<uint8_t> zero = Packet(0, 40);
  zero[8] = zero[9] = zero[10] = zero[11] = 0;
  std::vector<uint8_t> huge = Packet(0, 40);
  huge[8] = 0x01;
  huge[9] = 0x04;  // 1025
  std::vector<uint8_t> shortPacket = Packet(0, 40);
  shortPacket.resize(1000);
  const std::vector<Case> cases{
      {"size 0", zero, NodeOf(0), false},
      {"size 1025", huge, NodeOf(0), false},
      {"short payload", shortPacket, NodeOf(0), false},
      {"unknown sender", Packet(0, 40), 31000, false},
      {"voice off", Packet(0, 40), NodeOf(0), true},
      {"from itself", Packet(1, 40), NodeOf(1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Room& r = MakeRoom(4);
    r.Frame();
    if (c.bVoiceOff) r.Chat(1).SetVoiceOnMask(0xFFFE);
    r.members[1]->link->Deliver(c.bytes.data(), uint32_t(c.bytes.size()), c.nNode);
    r.Update(1);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(r.Chat(1).BuffersInUse(s), 0);
    EXPECT_EQ(r.Chat(1).GetLastDecoded(), 0u);
  }
  // Forged relays: to a member that left, to the sender itself, to this member, outside the room.
  for (uint8_t t : {uint8_t(2), uint8_t(0), uint8_t(1), uint8_t(9), uint8_t(200)}) {
    SCOPED_TRACE(int(t));
    Room& r = MakeRoom(4);
    Leave(r.members[1]->room, 2);
    r.Frame();
    r.members[1]->link->Deliver(Packet(0, 40, t).data(), kVoicePacketSize, NodeOf(0));
    r.Update(1);
    EXPECT_EQ(r.Chat(1).BuffersInUse(0), 1);  // still played
    for (int k = 0; k < 5; ++k) r.Update(1);
    EXPECT_TRUE(r.members[1]->link->sent.empty());
  }
}

TEST_F(VoiceChatTest, APacketIsTheLinksSendersWhateverItsIdSays) {
  Room& r = MakeRoom(3);
  r.Frame();
  r.members[1]->link->Deliver(Packet(2, 40).data(), kVoicePacketSize, NodeOf(0));
  r.Update(1);
  EXPECT_EQ(r.Chat(1).BuffersInUse(0), 1);
  EXPECT_EQ(r.Chat(1).BuffersInUse(2), 0);
}

TEST_F(VoiceChatTest, OptionTwoKeepsTheVoiceInTheOwnTeam) {
  // Members 0, 2, 4 in team 0; 1, 3, 5 in team 1.
  Room& r = MakeRoom(6, {0, 1, 0, 1, 0, 1}, 2);
  r.Frame();
  steamsim::CaptureTone(UserOf(0), 800);
  for (int k = 0; k < 30; ++k) r.Frame();
  const PipeLink& l = *r.members[0]->link;
  EXPECT_GT(SentTo(l, 2) + SentTo(l, 4), 0);
  for (int s : {1, 3, 5}) EXPECT_EQ(SentTo(l, s), 0) << s;
  for (const auto& s : l.sent) {
    SKelvVoicePacket p;
    ASSERT_TRUE(KelvReadVoicePacket(s.bytes.data(), kVoicePacketSize, &p));
    EXPECT_TRUE(p.nRelay == kVoiceNoRelay || p.nRelay % 2 == 0) << int(p.nRelay);
  }
  // Without teams in the records every member counts as another team.
  EXPECT_EQ(r.Chat(0).Member(1).m_nTeam, 1);
}

TEST_F(VoiceChatTest, ALargeRoomUsesFourDirectRecipientsWithRelays) {
  Room& r = MakeRoom(12);
  r.Frame();
  steamsim::CaptureTone(UserOf(0), 200);
  for (int k = 0; k < 12; ++k) r.Frame();
  int nDirect = 0, nRelayed = 0;
  for (int i = 1; i < 12; ++i) {
    nDirect += (r.Chat(0).Member(i).m_nFlags & 2) != 0;
    nRelayed += r.Chat(0).Member(i).m_nRelay != kVoiceNoRelay;
  }
  EXPECT_EQ(nDirect, 4);
  EXPECT_GT(nRelayed, 0);
  std::set<int> targets;
  for (const auto& s : r.members[0]->link->sent) targets.insert(s.nSlot);
  EXPECT_LE(targets.size(), 4u);
}

TEST_F(VoiceChatTest, CaptureOlderThanThreeTenthsIsDropped) {
  Room& r = MakeRoom(2);
  r.Frame();
  steamsim::CaptureTone(UserOf(0), 40);
  r.Update(0);
  EXPECT_GT(r.Chat(0).GetCaptureFill(), 0u);
  EXPECT_TRUE(r.members[0]->link->sent.empty());  // held for the hold time
  g_nNowMs += 350;
  r.Update(0);
  EXPECT_EQ(r.Chat(0).GetCaptureFill(), 0u);
  for (int k = 0; k < 5; ++k) r.Frame();
  EXPECT_TRUE(r.members[0]->link->sent.empty());
}

TEST_F(VoiceChatTest, TalkingHoldsForAQuarterSecond) {
  Room& r = MakeRoom(2);
  r.Frame();
  r.members[1]->link->Deliver(Packet(0, 40).data(), kVoicePacketSize, NodeOf(0));
  r.Update(1);
  EXPECT_FALSE(r.Chat(1).IsTalking(0));
  g_nNowMs += 100;
  r.Update(1);  // the indicator pass sees the voice
  EXPECT_TRUE(r.Chat(1).IsTalking(0));
  g_nNowMs += 200;
  EXPECT_TRUE(r.Chat(1).IsTalking(0));
  g_nNowMs += 100;
  r.Update(1);
  EXPECT_FALSE(r.Chat(1).IsTalking(0));
}

TEST_F(VoiceChatTest, RequestsOptionAndVoiceMode) {
  Room& r = MakeRoom(2);
  r.Chat(1).RequestDisable();
  r.Update(1);
  EXPECT_FALSE(r.Chat(1).IsEnabled());
  r.members[1]->link->Deliver(Packet(0, 40).data(), kVoicePacketSize, NodeOf(0));
  r.Update(1);
  EXPECT_EQ(r.Chat(1).BuffersInUse(0), 0);
  r.Chat(1).RequestEnable();
  r.Update(1);
  EXPECT_TRUE(r.Chat(1).IsEnabled());
  r.Chat(0).SetOption(0);
  EXPECT_EQ(r.Chat(0).GetRequest() & 4u, 4u);
  steamsim::CaptureTone(UserOf(0), 400);
  for (int k = 0; k < 10; ++k) r.Frame();
  EXPECT_EQ(r.Chat(0).GetRequest() & 4u, 0u);
  EXPECT_TRUE(r.members[0]->link->sent.empty());  // option 0: nothing distributed
  // Voice mode 0: received packets are dropped unread.
  r.Chat(1).SetUserSetting(0, 0);
  r.members[1]->link->Deliver(Packet(0, 40).data(), kVoicePacketSize, NodeOf(0));
  r.Update(1);
  EXPECT_EQ(r.Chat(1).GetRingCount(), 0);
  EXPECT_EQ(r.members[1]->link->GetVoiceList(), nullptr);
}

TEST_F(VoiceChatTest, DeviceRequestsStopAndStartTheRecorder) {
  Room& r = MakeRoom(2);
  r.Frame(200);
  ASSERT_TRUE(r.Chat(0).IsRecording());
  m_audio->bRemoved = true;
  r.Frame(200);
  EXPECT_FALSE(r.Chat(0).IsRecording());
  EXPECT_FALSE(steamsim::IsRecording(UserOf(0)));
  m_audio->bAdded = true;
  r.Frame(200);
  EXPECT_TRUE(r.Chat(0).IsRecording());
}

}  // namespace

TEST(VoicePacketTest, TheRecordIsLittleEndianWithZeroPadding) {
  SKelvVoicePacket p;
  p.nSender = 0x0110000100000205ull;
  p.nSize = 3;
  p.abyData[0] = 7;
  p.abyData[1] = 8;
  p.abyData[2] = 9;
  p.abyData[3] = 99;  // past the size: not written
  p.nRelay = 4;
  std::vector<uint8_t> b(kVoicePacketSize, 0xEE);
  KelvWriteVoicePacket(p, b.data());
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 15),
            (std::vector<uint8_t>{0x05, 0x02, 0, 0, 0x01, 0, 0x10, 0x01, 3, 0, 0, 0, 7, 8, 9}));
  EXPECT_EQ(b[15], 0);
  EXPECT_EQ(b[1035], 0);
  EXPECT_EQ(b[1036], 4);
  EXPECT_EQ(b[1037] | b[1038] | b[1039], 0);
  SKelvVoicePacket q;
  ASSERT_TRUE(KelvReadVoicePacket(b.data(), kVoicePacketSize, &q));
  EXPECT_EQ(q.nSender, p.nSender);
  EXPECT_EQ(q.nSize, 3u);
  EXPECT_EQ(q.abyData[3], 0);
  EXPECT_EQ(q.nRelay, 4);
}
