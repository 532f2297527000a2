/*
 * Drives the simulated voice recorder and decoder through the `SteamUser` interface, with
 * `steamsim` calls choosing the current user and feeding in synthetic tones. Captured tone becomes
 * tagged frames that wait per user until `GetVoice` takes them; `DecompressVoice` turns such
 * frames into 16-bit samples. The fixture resets the users around each test, since the current
 * user, pending voice and sign-in state outlive a single call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "steam/apps.h"
#include "steam/content.h"
#include "steam/sim.h"
#include "steam/steam_api.h"
#include "steam/sim_voice.h"
#include "steam/voice.h"

namespace {

constexpr uint64_t kUser = 0x0110000100000321ull;

class SteamVoiceTest : public ::testing::Test {
protected:
  void SetUp() override {
    steamsim::ResetUsers();
    steamsim::SetUserId(kUser);
  }
  void TearDown() override {
    SteamUser()->StopVoiceRecording();
    steamsim::ResetUsers();
  }
};

TEST_F(SteamVoiceTest, RecorderGivesWholeFramesOfTheToneWhileRecording) {
  ISteamUser* u = SteamUser();
  uint32_t n = 1;
  EXPECT_EQ(u->GetAvailableVoice(&n, nullptr, 0), k_EVoiceResultNotRecording);
  steamsim::CaptureTone(kUser, 100);  // not recording: nothing
  EXPECT_EQ(steamsim::PendingVoice(kUser), 0u);
  u->StartVoiceRecording();
  EXPECT_EQ(u->GetAvailableVoice(&n, nullptr, 0), k_EVoiceResultNoData);
  EXPECT_EQ(n, 0u);
  steamsim::CaptureTone(kUser, 100);
  ASSERT_EQ(u->GetAvailableVoice(&n, nullptr, 0), k_EVoiceResultOK);
  // 100 ms of tone makes five 20 ms frames, each a 3-byte header and 220 bytes of data: 1115
  // bytes.
  EXPECT_EQ(n, 5u * (3 + 220));
  uint8_t ab[1024];
  uint32_t w = 0;
  // 100 bytes cannot hold one 223-byte frame. The refused read must consume nothing, as the next
  // one still finds all five frames.
  EXPECT_EQ(u->GetVoice(true, ab, 100, &w, false, nullptr, 0, nullptr, 0), k_EVoiceResultBufferTooSmall);
  ASSERT_EQ(u->GetVoice(true, ab, sizeof(ab), &w, false, nullptr, 0, nullptr, 0), k_EVoiceResultOK);
  // Four frames take 892 of the 1024 bytes; a fifth would need 1115, so it stays pending.
  EXPECT_EQ(w, 4u * 223);  // whole frames only
  EXPECT_EQ(ab[0], steamvoice::kFrameTag);
  EXPECT_EQ(steamsim::PendingVoice(kUser), 223u);
  // The waiting voice is bounded: the oldest frames go.
  steamsim::CaptureTone(kUser, 60000);
  EXPECT_LE(steamsim::PendingVoice(kUser), steamvoice::kMaxPending);
}

TEST_F(SteamVoiceTest, DecompressGivesMonoPcmAndRejectsWhatDoesNotParse) {
  const std::vector<uint8_t> c = steamsim::EncodeTone(40, 440, 16000);
  std::vector<uint8_t> pcm(22000, 0xEE);
  uint32_t w = 0;
  ASSERT_EQ(SteamUser()->DecompressVoice(c.data(), uint32_t(c.size()), pcm.data(), 22000, &w, 11000), k_EVoiceResultOK);
  // 40 ms at 11000 Hz is 440 samples of two bytes; the 0xEE fill just past them shows that nothing
  // more was written.
  EXPECT_EQ(w, 440u * 2);
  EXPECT_EQ(pcm[w], 0xEE);
  int nPeak = 0;
  for (uint32_t i = 0; i < w; i += 2) nPeak = std::max(nPeak, std::abs(int(int16_t(pcm[i] | pcm[i + 1] << 8))));
  EXPECT_GT(nPeak, 14000);
  // Too small a buffer: nothing written, the size needed reported.
  std::vector<uint8_t> small(100, 0xEE);
  EXPECT_EQ(SteamUser()->DecompressVoice(c.data(), uint32_t(c.size()), small.data(), 100, &w, 11000),
            k_EVoiceResultBufferTooSmall);
  EXPECT_EQ(small[0], 0xEE);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Each case breaks one thing in a valid stream: bytes 1 and 2 hold the frame's count, and
  // "header only" stops inside the 3-byte header.
  std::vector<uint8_t> cut(c.begin(), c.end() - 1), badTag = c, zeroCount = c, bigCount = c;
  badTag[0] = 0;
  zeroCount[1] = zeroCount[2] = 0;
  bigCount[1] = 0xFF;
  bigCount[2] = 0xFF;
  for (const Case& k : {Case{"cut", cut}, Case{"tag", badTag}, Case{"count 0", zeroCount},
                        Case{"count past the data", bigCount}, Case{"header only", {0xA5, 1}}}) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(SteamUser()->DecompressVoice(k.bytes.data(), uint32_t(k.bytes.size()), pcm.data(), 22000, &w, 11000),
              k_EVoiceResultDataCorrupted);
    EXPECT_EQ(w, 0u);
  }
  EXPECT_EQ(SteamUser()->DecompressVoice(nullptr, 10, pcm.data(), 22000, &w, 11000), k_EVoiceResultDataCorrupted);
}

TEST_F(SteamVoiceTest, SignInAndCountryAreSettable) {
  EXPECT_TRUE(SteamUser()->BLoggedOn());
  steamsim::SetLoggedOn(kUser, false);
  EXPECT_FALSE(SteamUser()->BLoggedOn());
  steamsim::SetUserId(kUser + 1);
  // Signing out is kept per user, so the neighbouring id is still logged on.
  EXPECT_TRUE(SteamUser()->BLoggedOn());
  steamsim::SetUserId(kUser);
  SteamAPI_Init();
  steamsim::SetIPCountry("JP");
  EXPECT_STREQ(SteamUtils()->GetIPCountry(), "JP");
  steamsim::SetIPCountry("TOOLONG");
  // An overlong code leaves the country empty rather than cut to two letters.
  EXPECT_STREQ(SteamUtils()->GetIPCountry(), "");
  SteamAPI_Shutdown();
}

}  // namespace
