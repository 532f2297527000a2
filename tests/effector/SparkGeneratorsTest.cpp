// Sparks, spheres, tracks and lively bullets on the library's own heaps and worker: burst rings,
// contact frames, bullet tables and the records their builders fill.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/SparkGenerators.h"
#include "effector/WorldHooksKit.h"

namespace {

using Effector::CGeneratorSpark;
using gentest::kFrame;
using gentest::WorldOwner;
using namespace Effector::sparkdef;

constexpr float kSparkGeneratorsNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kSparkGeneratorsInf = std::numeric_limits<float>::infinity();

class Spark : public gentest::WorldKindTest {
protected:
  void SetUp() override {
    gentest::WorldKindTest::SetUp();
    Load(7);
    PutF(kInterval, 0.1f);
    PutF(kDuration, 1.0f);
    PutF(kLifetime, 0.5f);
    FlatCurve(kAlpha);
    FlatCurve(kSizeCurve);
  }
  CGeneratorSpark* S() { return static_cast<CGeneratorSpark*>(Gen()); }
  const Effector::SSparkBurst* Bursts() { return static_cast<const Effector::SSparkBurst*>(S()->GetHeapData()); }
};

// Capacity = int(min(duration, lifetime) / interval) + 1 bursts of 56 bytes; intervals and
// lifetimes that are zero, negative or not finite build nothing; a huge ratio is clamped.
TEST_F(Spark, CapacityFromTheDefinitionAndNoSparkWithoutAnInterval) {
  struct Case {
    float fInterval, fDuration, fLife;
    int32_t nCapacity;  // -1: not built
  } kCases[] = {
      {0.1f, 1.0f, 0.5f, 6},     {0.1f, 0.2f, 0.5f, 3},  {0.1f, 0.0f, 0.5f, 1},   {0.0f, 1.0f, 0.5f, -1},
      {-0.1f, 1.0f, 0.5f, -1},   {kSparkGeneratorsNaN, 1.0f, 0.5f, -1}, {kSparkGeneratorsInf, 1.0f, 0.5f, -1},  {0.1f, 1.0f, 0.0f, -1},
      {0.1f, 1.0f, -1.0f, -1},   {0.1f, 1.0f, kSparkGeneratorsNaN, -1}, {0.1f, kSparkGeneratorsNaN, 0.5f, -1},  {0.1f, -1.0f, 0.5f, -1},
      {1e-9f, 1e9f, 1e9f, CGeneratorSpark::kMaxBursts},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.fInterval << " " << c.fDuration << " " << c.fLife);
    PutF(kInterval, c.fInterval);
    PutF(kDuration, c.fDuration);
    PutF(kLifetime, c.fLife);
    Commit();
    WorldOwner owner;
    const bool bStarted = Start(&owner);
    EXPECT_EQ(bStarted, c.nCapacity > 0);
    if (bStarted) {
      EXPECT_EQ(S()->m_nCapacity, c.nCapacity);
      EXPECT_EQ(S()->GetAllocatedCount(), static_cast<uint32_t>((c.nCapacity * 56 + 15) & ~15));
      EXPECT_LT(S()->GetAllocatedCount(), Effector::kDrawBufferLimit);
      EXPECT_EQ(S()->m_nEmissionMode, 1);
      EXPECT_EQ(S()->m_nDrawDataMode, 3);
    }
    W().ClearAll(false);
    W().Update(kFrame);
    Effector::CBFX::Get().Reset();
  }
}

// Duration 1 s, lifetime 0.5 s, interval 0.1 s: six bursts; the seventh overwrites the first and
// the record then covers all six, each block with its own age.
TEST_F(Spark, TheSeventhBurstOverwritesTheFirst) {
  Def()[kColourTo] = 255;
  Commit();
  WorldOwner owner;
  owner.position = {0, 0, -30, 1};
  ASSERT_TRUE(Start(&owner));
  float fSeventh = -1.0f, fSecond = -1.0f;
  for (int32_t f = 0; f < 60 && fSeventh < 0.0f; ++f) {
    W().Update(kFrame);
    if (S()->m_nEmitCount == 2 && fSecond < 0.0f) fSecond = S()->m_fElapsed;
    if (S()->m_nEmitCount == 7) fSeventh = S()->m_fElapsed;
  }
  ASSERT_GT(fSeventh, 0.6f);
  EXPECT_EQ(S()->m_nCapacity, 6);
  EXPECT_EQ(S()->m_bWrapped, 1);
  EXPECT_EQ(S()->m_nBursts, 1);
  EXPECT_FLOAT_EQ(Bursts()[0].fBirthTime, fSeventh);
  EXPECT_FLOAT_EQ(Bursts()[1].fBirthTime, fSecond);
  RenderSlots();
  const auto* h = static_cast<const Effector::SSparkHead*>(S()->m_pDrawRecord);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(S()->GetDrawRecordSize(), 6u * 192u + Effector::kSparkHeadBytes);
  ASSERT_EQ(h->nBursts, 6);
  EXPECT_EQ(h->pEntry, S()->m_pEntry);
  // Block 1 is the oldest: age = elapsed - birth, colour halfway once the age is half the life.
  const float* b1 = h->pBlocks + 48;
  const float fAge = S()->m_fElapsed - fSecond;
  EXPECT_FLOAT_EQ(b1[25], fAge);
  EXPECT_NEAR(b1[4], fAge / 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(b1[7], 1.0f);  // flat alpha curve x fade 1
  EXPECT_FLOAT_EQ(b1[10], -30.0f);  // the position now (orientation mode 0 takes the birth point)
  EXPECT_FLOAT_EQ(h->pBlocks[13], Bursts()[0].fRandom);
}

// Mode 3 on a weapon in a launching state turns (0, 1, 0) onto its launch direction in every
// live burst; mode 2 whose node gives no point direction keeps its frame.
TEST_F(Spark, ContactFramesFromTheLaunchDirection) {
  for (int32_t nMode : {3, 2}) {
    SCOPED_TRACE(nMode);
    Put32(kMode, static_cast<uint32_t>(nMode));
    Commit();
    WorldOwner owner;
    owner.nKind = Effector::kObjectKindWeapon;
    owner.bLaunch = true;
    owner.launch = {1, 0, 0, 0};
    ASSERT_TRUE(Start(&owner));
    EXPECT_EQ(S()->m_bContinuous, nMode == 2 ? 1 : 0);
    for (int32_t f = 0; f < 20; ++f) W().Update(kFrame);
    ASSERT_GT(S()->LiveCount(), 1);
    for (int32_t i = 0; i < S()->LiveCount(); ++i) {
      const float* a = Bursts()[i].afRows;
      // Row 1 (its x, y, z at 1, 4, 7) is where (0, 1, 0) goes.
      if (nMode == 3) {
        EXPECT_NEAR(a[1], 1.0f, 1e-5f);
        EXPECT_NEAR(a[4], 0.0f, 1e-5f);
      } else {
        EXPECT_FLOAT_EQ(a[4], 1.0f);
        EXPECT_FLOAT_EQ(a[0], 1.0f);
      }
    }
    W().ClearAll(false);
    W().Update(kFrame);
    Effector::CBFX::Get().Reset();
  }
}

// A golden trace of one burst block: ten frames of a spark at a fixed seed.
TEST_F(Spark, GoldenBlockTrace) {
  Def()[3] = 1;  // own seed
  Def()[kColourFrom] = 200;
  Def()[kColourTo] = 100;
  PutF(kAngle, 90.0f);
  PutF(kSpinScale, 4.0f);
  PutF(kSizeA, 2.0f);
  PutF(kSizeB, 3.0f);
  PutF(kSpread, 500.0f);
  Put32(kQuads, 2);
  FlatCurve(kSpinCurve);
  FlatCurve(kUpCurve);
  Commit();
  WorldOwner owner;
  owner.position = {1, 2, -40, 1};
  ASSERT_TRUE(Start(&owner));
  for (int32_t f = 0; f < 10; ++f) W().Update(kFrame);
  RenderSlots();
  const auto* h = static_cast<const Effector::SSparkHead*>(S()->m_pDrawRecord);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->nBursts, 2);
  const float* v = h->pBlocks;
  const float fAge = 9 * kFrame;  // born in the first update
  const float kExpected[][2] = {
      {4, (200.0f - 100.0f * fAge / 0.5f) / 255.0f}, {7, 1.0f}, {8, 1.0f}, {9, 2.0f}, {10, -40.0f}, {11, 2.0f},
      {12, 1.5707964f}, {14, 4.0f}, {25, fAge}, {26, 0.0f}, {29, 2.0f}, {30, 3.0f}, {31, 0.5f}, {35, 1.0f},
      {36, 1.0f}, {40, 0.0f}, {43, 1.0f}, {44, 0.0f}, {47, 1.0f},
  };
  for (const auto& e : kExpected) EXPECT_NEAR(v[static_cast<int>(e[0])], e[1], 1e-5f) << e[0];
  EXPECT_NEAR(S()->GetRadius(), 2.0f + 4.0f + 3.0f + 0.5f * 500.0f, 1e-4f);
}

}  // namespace

namespace {

using Effector::CGeneratorLivelyBullet;

class LivelyBullet : public gentest::WorldKindTest {
protected:
  void SetUp() override {
    gentest::WorldKindTest::SetUp();
    Load(12);
  }
  CGeneratorLivelyBullet* B() { return static_cast<CGeneratorLivelyBullet*>(Gen()); }
  const float* Record(int32_t i) {
    auto* p = Effector::CLibrary::GetRecordBuffer();
    return static_cast<const float*>(p->GetElement(B()->m_pRecordA->nOffset + i));
  }
};

// Without a gun owner: interval 1 s, kind value 2, 1000 slots of which the last is never used.
TEST_F(LivelyBullet, WithoutAGunAtMost999Bullets) {
  Commit();
  WorldOwner owner;
  ASSERT_TRUE(Start(&owner));
  EXPECT_EQ(B()->m_nCount, 1000);
  EXPECT_EQ(B()->m_fEmitInterval, 1.0f);
  EXPECT_EQ(B()->m_bContinuous, 1);
  for (int32_t f = 0; f < 180; ++f) W().Update(kFrame);
  EXPECT_EQ(B()->m_nNext, 3);  // at 0, 1 and 2 s
  const float* r = Record(2);
  EXPECT_EQ(r[0], 10316.0f);
  EXPECT_EQ(r[2], 4196.0f);
  EXPECT_EQ(r[4], 1000.0f);
  EXPECT_EQ(r[6], -1000.0f);
  // A long stall emits what fell inside it, never past index 998.
  W().Update(2000.0f);
  W().Update(kFrame);
  EXPECT_EQ(B()->m_nNext, 999);
  RenderSlots();
  const auto* rec = static_cast<const Effector::SLivelyBulletRecord*>(B()->m_pDrawRecord);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->nBullets, 999);
  EXPECT_EQ(rec->afTime[2], 2.0f);
  EXPECT_EQ(rec->pBullets, B()->m_pRecordA);
}

// A gun's table gives interval, kind value and count, and each bullet's position, direction and
// life; intervals and counts that cannot work build nothing.
TEST_F(LivelyBullet, AGunsTableDrivesTheBullets) {
  struct Case {
    float fInterval;
    int32_t nCount;
    bool bBuilt;
  } kCases[] = {{0.05f, 10, true}, {0.0f, 10, false}, {kSparkGeneratorsNaN, 10, false}, {-1.0f, 10, false}, {0.05f, 0, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.fInterval << " " << c.nCount);
    Commit();
    WorldOwner gun;
    gun.nKind = Effector::kObjectKindWeapon;
    gun.bGun = true;
    gun.table = {c.fInterval, 3, c.nCount};
    gentest::World().nShots = 0;
    ASSERT_EQ(Start(&gun), c.bBuilt);
    if (c.bBuilt) {
      for (int32_t f = 0; f < 60; ++f) W().Update(kFrame);
      EXPECT_EQ(B()->m_nNext, 9);
      EXPECT_EQ(gentest::World().nShots, 9);
      EXPECT_EQ(B()->m_fLingerTime, 2.0f);
      const float* r = Record(2 * 4);
      EXPECT_EQ(r[0], 4.0f);
      EXPECT_EQ(r[6], 1.0f);
      RenderSlots();
      const auto* rec = static_cast<const Effector::SLivelyBulletRecord*>(B()->m_pDrawRecord);
      ASSERT_NE(rec, nullptr);
      EXPECT_EQ(rec->afTime[1], 2.0f);
      EXPECT_EQ(rec->afTime[2], 3.0f);
    }
    W().ClearAll(false);
    W().Update(kFrame);
    Effector::CBFX::Get().Reset();
  }
}

class Sphere : public gentest::WorldKindTest {
protected:
  void SetUp() override {
    gentest::WorldKindTest::SetUp();
    Load(26);
    PutF(128, 2.0f);
    PutF(132, 50.0f);
    PutF(136, 90.0f);
    FlatCurve(64);
    FlatCurve(96);
  }
};

// Size = curve x radius, spin = degrees per second x elapsed + the start angle; no lifetime, no
// sphere.
TEST_F(Sphere, SizeSpinAndLifetime) {
  for (float f : {0.0f, -2.0f, kSparkGeneratorsNaN}) {
    PutF(128, f);
    Commit();
    WorldOwner owner;
    EXPECT_FALSE(Start(&owner)) << f;
    Effector::CBFX::Get().Reset();
  }
  PutF(128, 2.0f);
  Commit();
  WorldOwner owner;
  owner.position = {0, 0, -100, 1};
  ASSERT_TRUE(Start(&owner));
  for (int32_t f = 0; f < 30; ++f) W().Update(kFrame);
  RenderSlots();
  auto* g = static_cast<Effector::CGeneratorSphere*>(Gen());
  const auto* r = static_cast<const Effector::SSphereRecord*>(g->m_pDrawRecord);
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(r->afPosition[3], 50.0f);
  EXPECT_NEAR(r->afSpin[0], 1.5707964f * g->m_fElapsed + g->m_fStartAngle, 1e-4f);
  EXPECT_FLOAT_EQ(r->afColour[3], 1.0f);
  EXPECT_EQ(g->GetRadius(), 50.0f);
}

class Track : public gentest::WorldKindTest {
protected:
  void SetUp() override {
    gentest::WorldKindTest::SetUp();
    Load(17);
  }
};

// The strip scrolls along v by its speed over the page size, wrapped by the image height; colour
// (1, 1, 1, fade).
TEST_F(Track, TheStripScrollsAndWraps) {
  Def()[32 + 6] = 64;  // height 64 texels of the 2048 page
  PutF(96, 1024.0f);   // half a page a second
  PutF(80, 1.0f);
  PutF(92, 4.0f);
  Commit();
  WorldOwner owner;
  owner.position = {0, 0, -10, 1};
  ASSERT_TRUE(Start(&owner));
  for (int32_t f = 0; f < 12; ++f) W().Update(kFrame);
  RenderSlots();
  auto* g = Gen();
  const auto* r = static_cast<const Effector::STrackRecord*>(g->m_pDrawRecord);
  ASSERT_NE(r, nullptr);
  const float fShift = std::fmod(0.5f * g->m_fElapsed, 64.0f / 2048.0f);
  EXPECT_NEAR(r->afRectA[1], fShift, 1e-5f);
  EXPECT_FLOAT_EQ(r->afColour[0], 1.0f);
  EXPECT_FLOAT_EQ(r->afColour[3], g->m_fFade);
  EXPECT_EQ(g->GetRadius(), 5.0f);
}

}  // namespace
