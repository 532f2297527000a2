// What the real sound manager's voices sound like in the engine stand-in's mix: the pan in the
// camera's frame, the fall-off over the cue's range, starts, stops and pauses without a click and
// fades that end at their fade time.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "SoundTestFixture.h"

namespace {
using soundtest::SoundFixture;

constexpr uint32_t kMixSlot = 3;
constexpr int32_t kHum = 1;       // a constant mono hum, heard from 10 to 110 units
constexpr int16_t kHumLevel = 16384;

zylib::Vector4 At(float x, float y, float z) { return {x, y, z, 1.0f}; }

class SoundMixTest : public SoundFixture {
protected:
  void SetUp() override {
    SoundFixture::SetUp();
    std::vector<audiokit::CueDesc> cues = {{kHum, "hum", -1, 10.0f, 110.0f, 0}};
    cues[0].pcm.nChannels = 1;
    cues[0].pcm.uRate = 48000;
    cues[0].pcm.samples.assign(4800, kHumLevel);
    m_hum = audiokit::WriteCueSheet(cues);
    ASSERT_EQ(m_pSound->LoadBank(m_hum.data(), static_cast<uint32_t>(m_hum.size()), kMixSlot), 1);
    m_pSound->SetDefault3DDistance(1.0f, 1000.0f);  // every placed start plays
    xaudio2sim::TakeMix();
  }
  // One frame of the manager and one pass of the engine: the mean level of each channel.
  std::pair<double, double> Pass() {
    m_pSound->Update();
    xaudio2sim::RunPass(800);
    const std::vector<int16_t> mix = xaudio2sim::TakeMix();
    double l = 0, r = 0;
    for (size_t i = 0; i + 1 < mix.size(); i += 2) l += std::abs(mix[i]), r += std::abs(mix[i + 1]);
    return {l / 800.0, r / 800.0};
  }
  // Passes of the engine (after a frame of the manager each): the largest step between two
  // samples of a channel, the passes' last samples carried across; the mean level of the last.
  int LargestStep(int nPasses, double* pLastLevel = nullptr) {
    int nStep = 0;
    for (int n = 0; n < nPasses; ++n) {
      m_pSound->Update();
      xaudio2sim::RunPass(800);
      const std::vector<int16_t> mix = xaudio2sim::TakeMix();
      double fLevel = 0;
      for (size_t i = 0; i < mix.size(); ++i) {
        nStep = std::max(nStep, std::abs(mix[i] - m_anLast[i % 2]));
        m_anLast[i % 2] = mix[i];
        fLevel += std::abs(mix[i]);
      }
      if (pLastLevel) *pLastLevel = fLevel / static_cast<double>(mix.size());
    }
    return nStep;
  }
  std::vector<uint8_t> m_hum;
  int m_anLast[2] = {0, 0};
};

// A camera's rotation as the game keeps it: rows right, up and back (it looks down -z of its
// own frame), turned by yaw radians about the world's up.
zylib::Matrix44 Camera(float fYaw) {
  zylib::Matrix44 m{};
  const float c = std::cos(fYaw), s = std::sin(fYaw);
  m.row[0] = {c, 0.0f, -s, 0.0f};
  m.row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  m.row[2] = {s, 0.0f, c, 0.0f};
  m.row[3] = {0.0f, 0.0f, 0.0f, 1.0f};
  return m;
}

TEST_F(SoundMixTest, ASoundRightOfTheCameraIsLouderOnTheRight) {
  struct Case {
    float fYaw;
    zylib::Vector4 offset;  // from the camera
    bool bRight;
  };
  // Yaw 0 looks down -z (right +x); a half turn looks down +z, its right at -x; a quarter turn
  // looks down -x, its right at -z.
  const Case cases[] = {{0.0f, At(50, 0, 0), true},         {0.0f, At(-50, 0, 0), false},
                        {3.14159265f, At(-50, 0, 0), true}, {3.14159265f, At(50, 0, 0), false},
                        {1.5707963f, At(0, 0, -50), true},  {1.5707963f, At(0, 0, 50), false}};
  for (const Case& c : cases) {
    const zylib::Vector4 camera = At(100, 3000, 200);
    m_pSound->SetListenerTransform(camera, Camera(c.fYaw));
    const zylib::Vector4 where = At(camera.x + c.offset.x, camera.y + c.offset.y, camera.z + c.offset.z);
    COrv7SoundHandle h;
    ASSERT_EQ(m_pSound->PlayAt(&h, kMixSlot, kHum, &where, 5), 1);
    Pass();
    const auto [l, r] = Pass();
    if (c.bRight) {
      EXPECT_GT(r, 4.0 * l + 100.0) << "yaw " << c.fYaw << " offset x " << c.offset.x << " z " << c.offset.z;
    } else {
      EXPECT_GT(l, 4.0 * r + 100.0) << "yaw " << c.fYaw << " offset x " << c.offset.x << " z " << c.offset.z;
    }
    h.Stop(0);
    Pass();
    Pass();
  }
}

TEST_F(SoundMixTest, ASoundFallsOffOverItsCuesRange) {
  m_pSound->SetListenerTransform(At(0, 0, 0), Camera(0.0f));
  // Straight ahead: no pan, -3 dB a side at full gain.
  const double fFull = kHumLevel * 0.7071;
  const struct {
    float fDistance;
    double fGain;
  } cases[] = {{5.0f, 1.0}, {10.0f, 1.0}, {35.0f, 0.75}, {60.0f, 0.5}, {110.0f, 0.0}, {200.0f, 0.0}};
  for (const auto& c : cases) {
    COrv7SoundHandle h;
    const zylib::Vector4 where = At(0, 0, -c.fDistance);
    ASSERT_EQ(m_pSound->PlayAt(&h, kMixSlot, kHum, &where, 5), 1);
    Pass();
    const auto [l, r] = Pass();
    EXPECT_NEAR(l, fFull * c.fGain, 40.0) << c.fDistance;
    EXPECT_NEAR(r, l, 2.0) << c.fDistance;
    h.Stop(0);
    Pass();
    Pass();
  }
}
// A constant hum at -3 dB a side (11585): cut in one sample it steps by its whole level; ramped
// over 5 ms (240 samples) by about 48.
TEST_F(SoundMixTest, StartsStopsAndPausesRampInsteadOfStepping) {
  const zylib::Vector4 ahead = At(0, 0, -5);
  m_pSound->SetListenerTransform(At(0, 0, 0), Camera(0.0f));
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->PlayAt(&h, kMixSlot, kHum, &ahead, 5), 1);
  double fLevel = 0;
  EXPECT_LT(LargestStep(3, &fLevel), 100) << "the start";
  EXPECT_NEAR(fLevel, kHumLevel * 0.7071, 40);
  m_pSound->Pause(0);
  EXPECT_LT(LargestStep(3, &fLevel), 100) << "the pause";
  EXPECT_EQ(fLevel, 0.0);
  m_pSound->Resume(0);
  EXPECT_LT(LargestStep(3, &fLevel), 100) << "the resume";
  EXPECT_NEAR(fLevel, kHumLevel * 0.7071, 40);
  h.Stop(0);  // at once
  EXPECT_LT(LargestStep(3, &fLevel), 100) << "the immediate stop";
  EXPECT_EQ(fLevel, 0.0);
  EXPECT_FALSE(h.IsValid());
}

TEST_F(SoundMixTest, AFadeOutEndsAtItsFadeTime) {
  const zylib::Vector4 ahead = At(0, 0, -5);
  m_pSound->SetListenerTransform(At(0, 0, 0), Camera(0.0f));
  COrv7SoundHandle h;
  ASSERT_EQ(m_pSound->PlayAt(&h, kMixSlot, kHum, &ahead, 5), 1);
  LargestStep(2);
  h.Stop(100);  // 100 ms: six passes of 16.7 ms, then the 500 ms end delay
  double fLevel = 0;
  LargestStep(3, &fLevel);
  EXPECT_GT(fLevel, 1000.0) << "halfway through the fade";
  LargestStep(4, &fLevel);
  EXPECT_EQ(fLevel, 0.0) << "the fade is through after its 100 ms";
}
}  // namespace
