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
