// The tracer stream on the library's own heaps and worker: its shot capacity, looping by object
// kind, the node following the newest shot and its draw on the stand-in device.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effector/GeneratorTestKit.h"
#include "effector/GunfireGenerators.h"

namespace {

using Effector::CGeneratorFullAutoBullet;
using gentest::kFrame;
using gentest::Owner;
using namespace Effector::gundef;

class FullAutoBullet : public gentest::KindTest {
protected:
  void SetUp() override {
    gentest::KindTest::SetUp();
    Load(34);
    PutF(kInterval, 0.05f);
    PutF(kFiringTime, 0.5f);
  }
  CGeneratorFullAutoBullet* Stream() { return static_cast<CGeneratorFullAutoBullet*>(Gen()); }
};

// R = int(firing time / interval): 3 seconds unless the object is a weapon effect object.
TEST_F(FullAutoBullet, ShotCapacityByDefinitionAndObjectKind) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float fInterval, fFiring;
    int32_t nKind;  // -1: no object
    int32_t nShots;  // -1: not built
    float fSpeed;
  } kCases[] = {
      {0.05f, 0.5f, 7, 60, 1600.0f},  {0.05f, 0.5f, 32, 10, 900.0f}, {0.1f, 0.5f, 33, 30, 1600.0f},
      {0.05f, 0.5f, 5, -1, 0.0f},     {0.05f, 0.5f, -1, -1, 0.0f},   {0.0f, 0.5f, 7, -1, 0.0f},
      {-0.1f, 0.5f, 7, -1, 0.0f},     {kNaN, 0.5f, 7, -1, 0.0f},     {0.05f, 0.0f, 32, -1, 0.0f},
      {0.05f, kNaN, 32, -1, 0.0f},    {1e-9f, 0.5f, 7, -1, 0.0f},    {1.0f, 0.5f, 32, -1, 0.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.fInterval << " " << c.fFiring << " " << c.nKind);
    PutF(kInterval, c.fInterval);
    PutF(kFiringTime, c.fFiring);
    Commit();
    Owner owner;
    owner.nKind = c.nKind;
    owner.afValues[0] = 900.0f;
    const bool bStarted = Start(c.nKind >= 0 ? &owner : nullptr);
    EXPECT_EQ(bStarted, c.nShots >= 0);
    if (bStarted) {
      ASSERT_NE(Stream(), nullptr);
      EXPECT_EQ(Stream()->m_nCapacity, c.nShots);
      EXPECT_EQ(Stream()->m_fSpeed, c.fSpeed);
      EXPECT_EQ(Stream()->GetAllocatedCount(), static_cast<uint32_t>(c.nShots * 72));
    }
    W().ClearAll(false);
    W().Update(kFrame);
    Effector::CBFX::Get().Reset();
  }
}

// Kinds 3, 7, 8, 21 and an active demo entry recycle the oldest shots; a weapon stops at R.
TEST_F(FullAutoBullet, LoopsForGunKindsAndStopsAtRShotsOtherwise) {
  for (int32_t nKind : {3, 7, 8, 21, 33, 32}) {
    SCOPED_TRACE(nKind);
    Commit();
    Owner owner;
    owner.nKind = nKind;
    owner.bActive = true;
    owner.afValues[0] = 900.0f;
    ASSERT_TRUE(Start(&owner));
    for (int32_t f = 0; f < 240; ++f) W().Update(kFrame);
    CGeneratorFullAutoBullet& s = *Stream();
    if (nKind == 32) {
      EXPECT_EQ(s.m_nWritten, 10);
      EXPECT_EQ(s.m_bFull, 0);
      EXPECT_EQ(s.m_fEmitInterval, 1000.0f);
    } else {
      EXPECT_EQ(s.m_bFull, 1);
      EXPECT_EQ(s.m_nWritten, 80 - 60);  // 80 shots in 4 s through a ring of 60
      EXPECT_EQ(s.m_fEmitInterval, 0.05f);
    }
    W().ClearAll(false);
    W().Update(kFrame);
    Effector::CBFX::Get().Reset();
  }
}

// An inactive demo entry fires nothing; the node of the stream ends at the newest shot.
TEST_F(FullAutoBullet, TheNodeEndsAtTheNewestShot) {
  Commit();
  Owner demo;
  demo.nKind = Effector::kObjectKindDemoEntry;
  ASSERT_TRUE(Start(&demo));
  for (int32_t f = 0; f < 30; ++f) W().Update(kFrame);
  EXPECT_EQ(Stream()->m_nWritten, 0);
  demo.bActive = true;
  for (int32_t f = 0; f < 30; ++f) W().Update(kFrame);
  CGeneratorFullAutoBullet& s = *Stream();
  ASSERT_GT(s.m_nWritten, 0);
  const auto* pShots = static_cast<const Effector::STracerShot*>(s.GetHeapData());
  const zylib::Vector4 p = s.ShotPosition(pShots[s.m_nWritten - 1]);
  const zylib::Vector4 n = W().GetObserver(0).GetNode()->GetPosition();
  EXPECT_FLOAT_EQ(n.x, p.x);
  EXPECT_FLOAT_EQ(n.z, p.z);
  EXPECT_GE(p.z, 0.0f);  // flying along the owner's forward axis
}

}  // namespace

namespace {

using namespace Effector::flakdef;

class FlakGun : public gentest::KindTest {
protected:
  void SetUp() override {
    gentest::KindTest::SetUp();
    Load(8);
    PutF(kOuterTime, 2.0f);
    PutF(kInnerTime, 1.0f);
    PutF(kScale, 3.0f);
    FlatCurve(kOuterValue);
    FlatCurve(kInnerAlpha);
  }
  // The record after one frame of a burst on the owner.
  const Effector::SFlakRecord* Burst(Owner* pOwner) {
    Commit();
    if (!Start(pOwner)) return nullptr;
    W().Update(kFrame);
    RenderSlots();
    Effector::CGenerator* g = Gen();
    return g ? static_cast<const Effector::SFlakRecord*>(g->m_pDrawRecord) : nullptr;
  }
};

// Puffs = int(density x a x 2a) for a weapon's burst radius a, never above 100000; a burst on
// anything else has no radii and no puffs.
TEST_F(FlakGun, PuffCountIsCappedAndNeedsAWeaponBurstRadius) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
  struct Case {
    int32_t nKind;
    float fRadius, fDensity;
    int32_t nPuffs;
  } kCases[] = {
      {32, 10.0f, 1.0f, 200},   {32, 1000.0f, 1.0f, 100000}, {32, 10.0f, 0.0f, 0}, {32, 10.0f, kNaN, 0},
      {32, 10.0f, kInf, 100000}, {32, kNaN, 1.0f, 0},         {32, 10.0f, -1.0f, 0}, {7, 10.0f, 1.0f, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.nKind << " " << c.fRadius << " " << c.fDensity);
    PutF(kDensity, c.fDensity);
    Owner owner;
    owner.nKind = c.nKind;
    owner.position = {0, 0, -100, 1};
    owner.afValues[0] = c.fRadius;
    const Effector::SFlakRecord* r = Burst(&owner);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nPuffs, c.nPuffs);
    EXPECT_FLOAT_EQ(r->fScale, 3.0f);
    EXPECT_EQ(Gen()->m_fLingerTime, 2.0f);
    W().ClearAll(false);
    W().Update(kFrame);
    Effector::CBFX::Get().Reset();
  }
}

// Lifetimes that are zero, negative or not finite build no burst.
TEST_F(FlakGun, ABurstWithoutALifetimeIsNotBuilt) {
  for (float f : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    PutF(kOuterTime, f);
    PutF(kInnerTime, f);
    Commit();
    Owner owner;
    EXPECT_FALSE(Start(&owner)) << f;
    Effector::CBFX::Get().Reset();
  }
}

class Bullet : public gentest::KindTest {
protected:
  void SetUp() override {
    gentest::KindTest::SetUp();
    Load(11);
  }
};

// The tracer takes its object's rows and doubles alpha for blend mode 2; without an object the
// present byte stays clear.
TEST_F(Bullet, TheRecordRidesWithItsObject) {
  using namespace Effector::gundef;
  Def()[2] = 2;
  Def()[kRecordColour + 1] = 255;
  PutF(kShape2, 7.0f);
  Commit();
  Owner owner;
  owner.position = {1, 2, -50, 1};
  ASSERT_TRUE(Start(&owner));
  for (int32_t f = 0; f < 3; ++f) {
    W().Update(kFrame);
    RenderSlots();
  }
  const auto* r = static_cast<const Effector::SBulletRecord*>(Gen()->m_pDrawRecord);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->bPresent, 1);
  EXPECT_FLOAT_EQ(r->afColour[1], 1.0f);
  EXPECT_FLOAT_EQ(r->afColour[3], 2.0f);
  EXPECT_FLOAT_EQ(r->afOrigin[2], -50.0f);
  EXPECT_FLOAT_EQ(r->afOrigin[3], 7.0f);
  EXPECT_FLOAT_EQ(r->afRows[0], 1.0f);
  EXPECT_FLOAT_EQ(r->afRows[10], 1.0f);
  W().ClearAll(false);
  W().Update(kFrame);
  ASSERT_TRUE(Start(nullptr));
  W().Update(kFrame);
  RenderSlots();
  r = static_cast<const Effector::SBulletRecord*>(Gen()->m_pDrawRecord);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->bPresent, 0);
}

}  // namespace
