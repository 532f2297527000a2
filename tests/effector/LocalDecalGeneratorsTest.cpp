// Local decals on camera-fixed nodes and long boards: their records, the looping board and the
// largest generator layout that sizes the generator slot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "effector/EffectHeaps.h"
#include "effector/GunfireGenerators.h"
#include "effector/LocalDecalGenerators.h"
#include "effector/SparkGenerators.h"
#include "effector/TrailGenerators.h"
#include "effector/WeatherGenerators.h"
#include "effector/WorldHooksKit.h"

namespace {

using gentest::kFrame;
using gentest::WorldOwner;

class LocalDecal : public gentest::WorldKindTest {
protected:
  void SetUp() override {
    gentest::WorldKindTest::SetUp();
    Load(30);
    m_block[32 + 10] = 1;  // the entry's node is fixed to the camera
    PutF(72, 6.0f);
    Def()[68] = 255;
    Def()[60] = 4;
  }
  Effector::CGeneratorLocalDecal* G() { return static_cast<Effector::CGeneratorLocalDecal*>(Gen()); }
};

// Byte 5 above 0 passes the spin angle with the position, 0 passes 0; the radius is float 72.
TEST_F(LocalDecal, TheSpinAngleOnlyForSoftDecals) {
  for (uint8_t b5 : {uint8_t{0}, uint8_t{1}, uint8_t{0x80}}) {
    SCOPED_TRACE(static_cast<int>(b5));
    Def()[5] = b5;
    Commit();
    WorldOwner owner;
    ASSERT_TRUE(Start(&owner));
    ASSERT_TRUE(W().GetObserver(0).GetNode()->IsCameraFixed());
    W().Update(kFrame);
    RenderSlots();
    const auto* r = static_cast<const Effector::SLocalDecalRecord*>(G()->m_pDrawRecord);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->afPosition[3], b5 == 1 ? G()->m_fSpin : 0.0f);
    EXPECT_GT(G()->m_fSpin, 0.0f);
    EXPECT_EQ(r->afRadius[3], 6.0f);
    EXPECT_EQ(r->afColour[0], 1.0f);
    EXPECT_EQ(r->afColour[3], G()->m_fFade);
    EXPECT_EQ(r->afTiles[3], G()->m_afTiles[0]);
    EXPECT_EQ(r->afTiles[0], 0.0f);
    EXPECT_EQ(G()->GetRadius(), 6.0f);
    W().ClearAll(false);
    W().Update(kFrame);
    Effector::CBFX::Get().Reset();
  }
}

class LongBoard : public gentest::WorldKindTest {
protected:
  void SetUp() override {
    gentest::WorldKindTest::SetUp();
    Load(38);
    PutF(132, 2.0f);
    PutF(136, 3.0f);
    PutF(140, 10.0f);
    Def()[60] = 255;
    // Alpha and size rise over the period.
    for (int k = 0; k < 16; ++k) {
      Def()[64 + k] = Def()[96 + k] = static_cast<uint8_t>(k * 17);
      Def()[64 + 16 + k] = Def()[96 + 16 + k] = static_cast<uint8_t>(k * 17);
    }
  }
  Effector::CGeneratorLongBoard* G() { return static_cast<Effector::CGeneratorLongBoard*>(Gen()); }
  Effector::SLongBoardRecord Frame() {
    W().Update(kFrame);
    RenderSlots();
    const auto* r = static_cast<const Effector::SLongBoardRecord*>(G()->m_pDrawRecord);
    return r ? *r : Effector::SLongBoardRecord{};
  }
};

// Int 128 = 0 and a 2 s period: the colour and size repeat every 2 s and the board never stops;
// with int 128 set it runs once and ends after its period. No period, no board.
TEST_F(LongBoard, ALoopingBoardRepeatsAndNeverStops) {
  for (float f : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    PutF(132, f);
    Commit();
    WorldOwner owner;
    EXPECT_FALSE(Start(&owner)) << f;
    Effector::CBFX::Get().Reset();
  }
  PutF(132, 2.0f);
  Commit();
  WorldOwner owner;
  owner.position = {0, 0, -30, 1};
  ASSERT_TRUE(Start(&owner));
  EXPECT_EQ(G()->m_nEmissionMode, 2);
  std::vector<Effector::SLongBoardRecord> first;
  for (int32_t f = 0; f < 120; ++f) first.push_back(Frame());
  for (int32_t f = 0; f < 600; ++f) {
    const Effector::SLongBoardRecord r = Frame();
    const Effector::SLongBoardRecord& a = first[f % 120];
    // Frame times summed over seconds may put a frame on either side of the period's end.
    if (f % 120 == 119 || f % 120 == 0) continue;
    ASSERT_NEAR(r.afColour[0], a.afColour[0], 1e-3f) << f;
    ASSERT_NEAR(r.afSize[1], a.afSize[1], 1e-3f) << f;
    ASSERT_NEAR(r.afSize[2], a.afSize[2], 1e-2f) << f;
  }
  EXPECT_EQ(G()->m_eState, Effector::CGenerator::kRunning);
  EXPECT_NEAR(first[59].afColour[0], 0.5f, 0.01f);  // half the period: halfway to red
  EXPECT_NEAR(first[59].afSize[2], 5.0f, 0.1f);
  EXPECT_EQ(G()->GetRadius(), 13.0f);
  W().ClearAll(false);
  W().Update(kFrame);
  Effector::CBFX::Get().Reset();
  Put32(128, 1);
  Commit();
  ASSERT_TRUE(Start(&owner));
  for (int32_t f = 0; f < 150 && Gen(); ++f) W().Update(kFrame);
  EXPECT_EQ(Gen(), nullptr);
}

// The generator slot is the largest layout's size, 16-byte rounded; every kind built through
// ConstructGeneratorIn fits it (checked when it compiles), and the layout keeps the base.
TEST(GeneratorSlot, TheLargestLayoutSizesTheSlot) {
  using Effector::CGeneratorMemorySize;
  EXPECT_EQ(Effector::CGeneratorHeap::kBlockSize, (sizeof(CGeneratorMemorySize) + 15) & ~size_t{15});
  EXPECT_EQ(sizeof(CGeneratorMemorySize) - sizeof(Effector::CGenerator) >= CGeneratorMemorySize::kReserveBytes, true);
  if (sizeof(void*) == 4) {
    EXPECT_EQ(Effector::CGeneratorHeap::kBlockSize, 384u);
  }
  const size_t kKinds[] = {sizeof(Effector::CGeneratorSpark),       sizeof(Effector::CGeneratorSphere),
                           sizeof(Effector::CGeneratorTrack),       sizeof(Effector::CGeneratorLivelyBullet),
                           sizeof(Effector::CGeneratorLocalDecal),  sizeof(Effector::CGeneratorLongBoard),
                           sizeof(Effector::CGeneratorWeather),     sizeof(Effector::CGeneratorThunder),
                           sizeof(Effector::CGeneratorAircraftSmoke), sizeof(Effector::CGeneratorFullAutoBullet)};
  for (size_t n : kKinds) EXPECT_LE(n, sizeof(CGeneratorMemorySize));
  const CGeneratorMemorySize probe;
  for (uint8_t b : probe.m_abReserve) ASSERT_EQ(b, 0);
  EXPECT_EQ(probe.GetDrawRecordSize(), 192u);
  EXPECT_EQ(probe.m_eState, Effector::CGenerator::kFree);
}

}  // namespace
