// The dirty lens: emitter start and capacity, spawning by the emitters' timers, the ring of
// particle slots, the water-drop visibility under a rain layer and the vertex fill.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effector/DirtyLens.h"
#include "effector/EffectHeaps.h"

namespace {

using Effector::CDirtyLens;

struct Definition {
  Definition(float fEmission, float fLife, float fInterval, int32_t nPerSpawn) : bytes(352, 0) {
    F(116, fLife);
    F(152, fInterval);
    F(156, fEmission);
    I(128, nPerSpawn);
    F(148, 0.5f);
    bytes[40] = 255;
    for (int i = 0; i < 16; ++i) bytes[52 + i] = 255;  // intensity 1 throughout
    // Positions 0, 17, 34 and so on to 255 spread the sixteen keys evenly over the particle's
    // life.
    for (int i = 0; i < 16; ++i) bytes[68 + i] = static_cast<uint8_t>(i * 17);
    bytes[44] = 255;  // red to blue
    bytes[50] = 255;
  }
  void F(size_t at, float v) { std::memcpy(bytes.data() + at, &v, 4); }
  void I(size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
  const uint8_t* Data() const { return bytes.data(); }
  std::vector<uint8_t> bytes;
};

// Member order matters: records and arena are zeroed before the heap is built over them, and the
// lens comes last because it takes the heap's address. Destruction runs the other way, so the lens
// goes while its heap still exists.
struct LensFixture : ::testing::Test {
  LensFixture() : heap(records, arena, 64, sizeof(arena)), lens(&heap) {}
  Effector::SBlockRecord records[64] = {};
  alignas(16) uint8_t arena[16384] = {};
  Effector::CHeap heap;
  CDirtyLens lens;
};

TEST_F(LensFixture, CapacityAndNoSpawnOnceEmissionEnds) {
  const Definition d(2.0f, 2.0f, 0.5f, 3);
  ASSERT_EQ(lens.StartEmitter(d.Data(), nullptr, nullptr, 0.0f), 0);
  const CDirtyLens::SEmitter& e = lens.GetEmitter(0);
  // Life over interval times particles per spawn: 2 / 0.5 * 3 = 12 slots.
  EXPECT_EQ(e.nCapacity, 12);
  ASSERT_NE(e.pBlock, nullptr);
  // 0.25 s steps: spawns after 0.25, 0.75, 1.25, 1.75; at 2.0 elapsed is no longer below 2.
  for (int i = 0; i < 8; ++i) lens.Update(0.25f);
  // Four spawns of 3 fill the 12 slots exactly, so the next slot is 0 again and the wrap flag is
  // set.
  EXPECT_EQ(e.nSpawns, 4);
  EXPECT_EQ(e.nNext, 0);
  EXPECT_EQ(e.bWrapped, 1);
  EXPECT_EQ(e.bActive, 1);
  for (int i = 0; i < 8; ++i) lens.Update(0.25f);
  EXPECT_EQ(e.nSpawns, 4);
  EXPECT_EQ(e.bActive, 1);  // elapsed 4.0 is not above life + emission
  // 4.25 is the first elapsed time above 2 + 2, which ends the emitter.
  lens.Update(0.25f);
  EXPECT_EQ(e.bActive, 0);
}

TEST_F(LensFixture, DelayAndAgedParticles) {
  const Definition d(1.0f, 0.5f, 0.25f, 1);
  ASSERT_EQ(lens.StartEmitter(d.Data(), nullptr, nullptr, 0.5f), 0);
  const CDirtyLens::SEmitter& e = lens.GetEmitter(0);
  // Here 0.5 / 0.25 * 1 gives 2 slots, though the emission time is long enough for more spawns
  // than that.
  EXPECT_EQ(e.nCapacity, 2);
  lens.Update(0.25f);
  EXPECT_FLOAT_EQ(e.fElapsed, 0.0f);
  lens.Update(0.25f);  // the delay runs out: this frame counts
  EXPECT_FLOAT_EQ(e.fElapsed, 0.25f);
  EXPECT_EQ(e.nSpawns, 1);
  lens.Update(0.1f);
  // Elapsed is 0.35, past the second spawn's due time of 0.25. The first spawn was due at 0 and
  // came with the first counted frame.
  EXPECT_EQ(e.nSpawns, 2);
  // Room for both particles of the ring; the first one's colour is at floats 4 to 7.
  float out[16];
  ASSERT_EQ(lens.FillVertices(e, 1.0f, 1.0f, out), 2);
  EXPECT_FLOAT_EQ(out[7], 1.0f);
  EXPECT_NEAR(out[4], 1.0f - 0.2f, 1e-5f);  // a fifth of its life: mostly red
  EXPECT_NEAR(out[6], 0.2f, 1e-5f);
  // The first particle was born at elapsed 0.25 and is now 0.1 old, so its coordinate has moved by
  // a tenth of its rate.
  EXPECT_NEAR(out[1], lens.GetParticles(e)[1] + lens.GetParticles(e)[3] * 0.1f, 1e-5f);
  // The ring: the third spawn takes slot 0, the fourth slot 1; a particle whose age reaches its
  // life is skipped but keeps its slot.
  lens.Update(0.3f);
  lens.Update(0.3f);
  // Elapsed reaches 1.2, beyond the emission time of 1, so no fifth spawn comes. The third
  // particle, born at 0.65, is 0.55 old and skipped; the fourth, born at 0.95, is 0.25 old and
  // drawn.
  lens.Update(0.25f);
  EXPECT_EQ(e.nSpawns, 4);
  EXPECT_EQ(e.bWrapped, 1);
  EXPECT_EQ(lens.FillVertices(e, 1.0f, 0.5f, out), 1);
  EXPECT_FLOAT_EQ(out[7], 0.5f);
}

TEST_F(LensFixture, NoIntervalNeverDrawsAndEnds) {
  const Definition d(1.0f, 1.0f, 0.0f, 4);
  ASSERT_EQ(lens.StartEmitter(d.Data(), nullptr, nullptr, 0.0f), 0);
  const CDirtyLens::SEmitter& e = lens.GetEmitter(0);
  // An interval of 0 must not be divided by: the capacity is 0 and no block is taken from the
  // heap, yet the emitter still ages and ends at 2.01, above 1 + 1.
  EXPECT_EQ(e.nCapacity, 0);
  EXPECT_EQ(e.pBlock, nullptr);
  float out[8];
  lens.Update(1.0f);
  EXPECT_EQ(lens.FillVertices(e, 1.0f, 1.0f, out), 0);
  lens.Update(1.01f);
  EXPECT_EQ(e.bActive, 0);
}

TEST_F(LensFixture, TenEmittersAndResets) {
  Definition d(1.0f, 1.0f, 0.5f, 1);
  d.I(164, 1);
  const float pos[3] = {1, 2, 3};
  int follow = 0;
  // The first three emitters get a follow pointer, which is what ResetUnattached goes by below.
  // The eleventh start finds no free slot and returns -1.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lens.StartEmitter(d.Data(), pos, i < 3 ? &follow : nullptr, 0.0f), i);
  EXPECT_EQ(lens.StartEmitter(d.Data(), pos, nullptr, 0.0f), -1);
  EXPECT_EQ(lens.GetEmitter(0).pFollow, &follow);
  EXPECT_FLOAT_EQ(lens.GetEmitter(0).afPosition[3], 1.0f);
  lens.ResetUnattached();
  EXPECT_EQ(lens.GetEmitter(2).bActive, 1);
  EXPECT_EQ(lens.GetEmitter(3).bActive, 0);
  EXPECT_EQ(lens.GetEmitter(3).pDefinition, nullptr);
  // The lowest free slot is used again, here 3.
  EXPECT_EQ(lens.StartEmitter(d.Data(), nullptr, nullptr, 0.0f), 3);
  lens.ResetAll();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lens.GetEmitter(i).bActive, 0);
}

TEST(DirtyLens, WaterDropFadesOverTheLast40UnitsBelowTheLayer) {
  Definition d(1.0f, 1.0f, 0.5f, 1);
  d.I(140, 1);
  d.I(164, 1);
  Effector::SLensView view;
  view.fObjectCloudHeight = 2500.0f;
  view.bWeatherObject = true;
  view.fIntensity = 0.8f;
  view.fLayerHeight = 1300.0f;
  struct Case {
    float fHeight, fWant;
  };
  // The factor is (1300 - height) / 40 held to 0 to 1, times the intensity: at 1280 it is 20 / 40
  // * 0.8 = 0.4.
  for (const Case& c : {Case{1000.0f, 0.8f}, Case{1260.0f, 0.8f}, Case{1280.0f, 0.4f}, Case{1300.0f, 0.0f},
                        Case{1400.0f, 0.0f}, Case{2600.0f, 0.0f}}) {
    view.fCameraHeight = c.fHeight;
    EXPECT_NEAR(CDirtyLens::Visibility(d.Data(), true, view), c.fWant, 1e-5f) << c.fHeight;
  }
  // Height 1000 would give 0.8, so the 1 and the 0 that follow come from the flags. With the word
  // at 140 cleared, even the view kind no longer hides the lens.
  view.fCameraHeight = 1000.0f;
  EXPECT_FLOAT_EQ(CDirtyLens::Visibility(d.Data(), false, view), 1.0f);
  view.bViewKindOne = true;
  EXPECT_FLOAT_EQ(CDirtyLens::Visibility(d.Data(), true, view), 0.0f);
  d.I(140, 0);
  EXPECT_FLOAT_EQ(CDirtyLens::Visibility(d.Data(), true, view), 1.0f);
}

}  // namespace
