// The real sound manager started over the engine and kit stand-ins, with cue sheets built here.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "audiokit/cuesheet.h"
#include "audiokit/sim.h"
#include "com/com.h"
#include "sound/PlatformSound.h"
#include "sound/XAudio2Brix.h"
#include "xaudio2/sim.h"

namespace soundtest {

// Cue ids of the test sheet.
enum : int32_t {
  kEndless = 1,   // plays until stopped
  kShort = 2,     // 50 ms
  kLimitZero = 3,  // instance limit 0
  kLimitTwo = 4,   // instance limit 2
  kRanged = 5,     // 3D range 2..40
};

inline std::vector<uint8_t> TestSheet() {
  return audiokit::WriteCueSheet({{kEndless, "endless", -1, 0, 0, 0},
                                  {kShort, "short", -1, 0, 0, 50},
                                  {kLimitZero, "never", 0, 0, 0, 0},
                                  {kLimitTwo, "twice", 2, 0, 0, 0},
                                  {kRanged, "ranged", -1, 2.0f, 40.0f, 0}});
}

class SoundFixture : public ::testing::Test {
protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    xaudio2sim::Reset();
    audiokitsim::SetBufferingExecutions(1);
    m_sheet = TestSheet();
    ASSERT_EQ(SoundStartup(), 1);
    m_pSound = static_cast<CSound*>(GetSoundManager());
    ASSERT_NE(m_pSound, nullptr);
    for (uint32_t slot : {0u, 5u})
      ASSERT_EQ(m_pSound->LoadBank(m_sheet.data(), static_cast<uint32_t>(m_sheet.size()), slot), 1);
  }
  void TearDown() override {
    COrv7Sound::Shutdown();
    EXPECT_EQ(GetSoundManager(), nullptr);
    xaudio2sim::Reset();
    audiokitsim::SetBufferingExecutions(1);
    CoUninitialize();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_pSound->Update();
  }

  std::vector<uint8_t> m_sheet;
  CSound* m_pSound = nullptr;
};
}  // namespace soundtest
