// The radial blur's life and record, and the tone-correction bridge's slots, tables and weight.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effector/EffectGenerator.h"
#include "effector/ScreenEffects.h"
#include "engine/vgpu/LayeredDrawCallBack.h"

namespace {

using Effector::CFullSceneRadialBlur;
using Effector::CToneCorrectionBridge;
using Effector::SGeneratorRequest;

struct Definition {
  explicit Definition(int kind) : bytes(352, 0) { bytes[0] = static_cast<uint8_t>(kind); }
  void F(size_t at, float v) { std::memcpy(bytes.data() + at, &v, 4); }
  void I(size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
  // A 16-key curve: constant c (0..255), or the ramp from 0 to 1 over the range.
  void Constant(size_t at, uint8_t c) {
    for (int i = 0; i < 16; ++i) bytes[at + i] = c, bytes[at + 16 + i] = static_cast<uint8_t>(i * 17);
  }
  void Ramp(size_t at) {
    for (int i = 0; i < 16; ++i) bytes[at + i] = bytes[at + 16 + i] = static_cast<uint8_t>(i * 17);
  }
  SGeneratorRequest Request(uint8_t bFlag = 0) const {
    SGeneratorRequest r;
    r.pDefinition = bytes.data();
    r.bGeneratorFlag = bFlag;
    return r;
  }
  std::vector<uint8_t> bytes;
};

TEST(RadialBlur, LivesForItsDurationAndASecondStartIsIgnored) {
  Definition d(25);
  d.F(96, 2.0f);
  d.F(100, 3.0f);
  d.Constant(32, 255);
  CFullSceneRadialBlur blur;
  blur.Start(d.Request());
  ASSERT_TRUE(blur.IsActive());
  Definition other(25);
  other.F(96, 9.0f);
  blur.Start(other.Request());  // ignored while active
  const float eye[3] = {0.0f, 0.0f, 0.0f};
  blur.Submit(eye);
  // The queued callback points at this blur: drop it with the frame.
  if (VirtualGPU::CLayeredDrawCallBackX360* p = VirtualGPU::GetLayeredDrawCallBack()) p->ResetFrame();
  EXPECT_FLOAT_EQ(blur.GetRecord(0)[3] + blur.GetRecord(1)[3], 3.0f);  // strength 1 x scale 3
  for (int i = 0; i < 3; ++i) blur.Advance(0.5f);
  EXPECT_TRUE(blur.IsActive());
  blur.Advance(0.5f);
  EXPECT_FALSE(blur.IsActive());
  // A definition of no duration ends at once.
  Definition none(25);
  blur.Start(none.Request());
  EXPECT_FALSE(blur.IsActive());
  blur.Start(d.Request());
  EXPECT_TRUE(blur.IsActive());
  blur.Reset();
  EXPECT_FALSE(blur.IsActive());
  EXPECT_EQ(blur.GetTime(), 0.0f);
}

struct ToneFixture : ::testing::Test {
  ToneFixture() { CToneCorrectionBridge::SetBlendFunction(&Record); }
  ~ToneFixture() override { CToneCorrectionBridge::SetBlendFunction(nullptr); }
  static void Record(const uint8_t* p, float w) {
    s_tables.assign(p, p + 768);
    s_weight = w;
    ++s_calls;
  }
  static inline std::vector<uint8_t> s_tables;
  static inline float s_weight = -1.0f;
  static inline int s_calls = 0;
  CToneCorrectionBridge tone;
  const float eye[3] = {0.0f, 0.0f, 0.0f};
};

TEST_F(ToneFixture, ALoopingSlotNeverFreesAndItsWeightFollowsTheCurve) {
  Definition d(32);
  d.F(160, 2.0f);
  d.I(164, 1);
  d.Ramp(128);
  d.Constant(32, 128);
  tone.Start(d.Request());
  ASSERT_NE(tone.GetSlot(0).pDefinition, nullptr);
  EXPECT_EQ(tone.GetTables()[0], 128);
  for (int i = 0; i < 7; ++i) tone.Advance(0.5f);  // 3.5 s: fmod gives 1.5 of 2
  EXPECT_NE(tone.GetSlot(0).pDefinition, nullptr);
  s_calls = 0;
  tone.Apply(eye);
  EXPECT_EQ(s_calls, 1);
  EXPECT_NEAR(s_weight, 0.75f, 0.01f);
  tone.Clear();
  s_calls = 0;
  tone.Apply(eye);
  EXPECT_EQ(s_calls, 0);  // no active slot
}

TEST_F(ToneFixture, SlotOneRebuildsTheTablesWhileSlotZeroKeepsTheWeight) {
  Definition a(32), b(32);
  a.F(160, 1.0f);
  a.Constant(32, 10);
  a.Constant(128, 51);  // weight 0.2
  b.F(160, 3.0f);
  b.Constant(32, 200);
  b.Constant(128, 255);
  tone.Start(a.Request(0));
  tone.Start(b.Request(1));
  EXPECT_EQ(tone.GetTables()[5], 200);
  tone.Apply(eye);
  EXPECT_NEAR(s_weight, 0.2f, 1e-4f);
  // Slot 0 ends: the tables come from slot 1 again, which gives the weight now.
  tone.Start(a.Request(0));  // busy: keeps its definition, rebuilds from it
  EXPECT_EQ(tone.GetTables()[5], 10);
  tone.Advance(1.0f);
  EXPECT_EQ(tone.GetSlot(0).pDefinition, nullptr);
  EXPECT_EQ(tone.GetTables()[5], 200);
  tone.Apply(eye);
  EXPECT_NEAR(s_weight, 1.0f, 1e-4f);
  // A slot of no duration is never taken.
  Definition none(32);
  tone.Start(none.Request(0));
  EXPECT_EQ(tone.GetSlot(0).pDefinition, nullptr);
}

}  // namespace
