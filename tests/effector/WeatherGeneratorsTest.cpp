// Rain, snow and thunder on the library's own heaps and worker: the weather's drift, offsets and
// intensity under the cloud layer; the bolt built once from its seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "effector/EffectRandom.h"
#include "effector/WeatherGenerators.h"
#include "effector/WorldHooksKit.h"
#include "effector/cloud/CloudManager.h"

namespace {

using Effector::CGeneratorThunder;
using Effector::CGeneratorWeather;
using gentest::kFrame;
using gentest::WorldOwner;

constexpr float kWeatherGeneratorsNaN = std::numeric_limits<float>::quiet_NaN();

class Weather : public gentest::WorldKindTest {
protected:
  void SetUp() override {
    gentest::WorldKindTest::SetUp();
    Load(22);
    Put32(68, 50);
    m_fCloud = Effector::CCloudManager::Get().GetParameters()[14];
  }
  // The view the next construction reads is the one the worker's last update took.
  void Eye(float fHeight) {
    zylib::Matrix44& m = COrv7CameraSet::GetInstance().m_mtxCamera;
    m.SetIdentity();
    m.row[3] = {0.0f, fHeight, 0.0f, 1.0f};
    W().Update(kFrame);
  }
  CGeneratorWeather* G() { return static_cast<CGeneratorWeather*>(Gen()); }
  const Effector::SWeatherRecord* Frame() {
    W().Update(kFrame);
    RenderSlots();
    return static_cast<const Effector::SWeatherRecord*>(G()->m_pDrawRecord);
  }
  float m_fCloud = 0.0f;
};

// Count = min(int 68 x 100 x intensity, 10000): the weather row's intensity, halved 20 units
// below the object cloud height, none above it; without a weather object intensity 1.
TEST_F(Weather, ParticleCountUnderTheCloudLayer) {
  struct Case {
    int32_t nKind, nIndex, nCount68;
    float fIntensity, fBelow;  // anchor height = cloud height - below
    int32_t nCount;
  } kCases[] = {
      {34, 0, 50, 0.8f, 100.0f, 4000}, {34, 0, 50, 0.8f, 20.0f, 2000}, {34, 0, 50, 0.8f, 40.0f, 4000},
      {34, 0, 50, 0.8f, -1.0f, 0},     {34, 0, 500, 1.0f, 100.0f, 10000}, {7, 0, 50, 0.1f, -500.0f, 5000},
      {34, 0, 50, kWeatherGeneratorsNaN, 100.0f, 0},    {34, 0, 2000000000, 1.0f, 100.0f, 10000}, {34, 0, -5, 1.0f, 100.0f, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.nKind << " " << c.nCount68 << " " << c.fIntensity << " " << c.fBelow);
    Put32(68, static_cast<uint32_t>(c.nCount68));
    Commit();
    Eye(m_fCloud - c.fBelow);
    WorldOwner owner;
    owner.nKind = c.nKind;
    owner.nWeatherIndex = c.nIndex;
    owner.fIntensity = c.fIntensity;
    owner.position = {0, m_fCloud - c.fBelow, 20, 1};
    ASSERT_TRUE(Start(&owner));
    EXPECT_EQ(G()->m_uPassMask, 1u << 8);
    const Effector::SWeatherRecord* r = Frame();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nCount, c.nCount);
    EXPECT_LE(r->nCount, CGeneratorWeather::kMaxParticles);
    W().ClearAll(false);
    W().Update(kFrame);
    Effector::CBFX::Get().Reset();
  }
}

// A still viewer rains straight down at 10 (3 for weather index 1), the third weather object gets
// no intensity then; the mission's drift replaces it under play type 3.
TEST_F(Weather, DriftAndOverride) {
  Commit();
  Eye(0.0f);
  for (int32_t nIndex : {0, 1, 2}) {
    SCOPED_TRACE(nIndex);
    WorldOwner owner;
    owner.nKind = Effector::kObjectKindWeather;
    owner.nWeatherIndex = nIndex;
    ASSERT_TRUE(Start(&owner));
    Frame();
    EXPECT_FLOAT_EQ(G()->m_afVelocity[1], nIndex == 1 ? 3.0f : 10.0f);
    EXPECT_EQ(G()->m_bOverride, 1);
    EXPECT_EQ(G()->m_fIntensity, nIndex == 2 ? 0.0f : 1.0f);
    W().ClearAll(false);
    W().Update(kFrame);
  }
  gentest::World().nPlayType = 3;
  gentest::World().bDrift = true;
  const float afDrift[3] = {90.0f, 90.0f, 7.0f};
  std::memcpy(gentest::World().afDrift, afDrift, sizeof afDrift);
  WorldOwner owner;
  ASSERT_TRUE(Start(&owner));
  Frame();
  EXPECT_NEAR(G()->m_afVelocity[0], 0.0f, 1e-5f);
  EXPECT_NEAR(G()->m_afVelocity[1], 0.0f, 1e-5f);
  EXPECT_NEAR(G()->m_afVelocity[2], 7.0f, 1e-5f);
  EXPECT_NEAR(G()->m_afOffsets[2], -70.0f, 1e-3f);
}

// Offsets fall by ten times the velocity a frame and return to 0 once their length passes
// 128000 x the square root of 3.
TEST_F(Weather, OffsetsResetPastTheLimit) {
  Commit();
  Eye(0.0f);
  gentest::World().nPlayType = 3;
  gentest::World().bDrift = true;
  const float afDrift[3] = {0.0f, 0.0f, 1000.0f};  // straight up at 1000
  std::memcpy(gentest::World().afDrift, afDrift, sizeof afDrift);
  WorldOwner owner;
  ASSERT_TRUE(Start(&owner));
  for (int32_t f = 0; f < 22; ++f) W().Update(kFrame);
  EXPECT_FLOAT_EQ(G()->m_afOffsets[1], -220000.0f);  // below 221702.5
  W().Update(kFrame);
  EXPECT_EQ(G()->m_afOffsets[1], 0.0f);
}

class Thunder : public gentest::WorldKindTest {
protected:
  void SetUp() override {
    gentest::WorldKindTest::SetUp();
    LoadKinds({36, 36});
    for (size_t i = 0; i < 2; ++i) {
      PutF(128, 1.0f, i);
      PutF(136, 4.0f, i);
      PutF(148, 1.0f, i);
      Def(i)[3] = 1;  // its own seed
      Def(i)[8] = 0x34;
      Def(i)[9] = 0x12;
    }
  }
  CGeneratorThunder* T(int32_t n = 0) {
    Effector::CGenerator* g = Gen();
    for (int32_t i = 0; i < n && g; ++i) g = g->m_pNext;
    return static_cast<CGeneratorThunder*>(g);
  }
  const Effector::SThunderSegment* Segments(int32_t n = 0) {
    return static_cast<const Effector::SThunderSegment*>(T(n)->GetHeapData());
  }
};

// N = 0 steps 100 units and stops once the bolt reaches height 0; a count whose block would not
// fit a drawable heap block, and a lifetime that is zero or not finite, build no bolt.
TEST_F(Thunder, StepCountAndTheBlockBound) {
  struct Case {
    int32_t N;
    float fLife;
    bool bBuilt;
  } kCases[] = {{0, 1.0f, true},      {120, 1.0f, true},  {121, 1.0f, false}, {1 << 30, 1.0f, false},
                {-49, 1.0f, true},    {-50, 1.0f, false}, {0, 0.0f, false},   {0, kWeatherGeneratorsNaN, false},
                {0, -1.0f, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.N << " " << c.fLife);
    Def(1)[0] = 0;  // one thunder only
    Put32(132, static_cast<uint32_t>(c.N));
    PutF(128, c.fLife);
    Commit();
    WorldOwner owner;
    owner.position = {0, 350, -50, 1};
    ASSERT_EQ(Start(&owner), c.bBuilt);
    if (c.bBuilt) {
      EXPECT_EQ(T()->m_nCapacity, 2 * c.N + 100);
      EXPECT_LE(T()->GetAllocatedCount(), 16383u);
    }
    if (c.bBuilt && c.N == 0) {
      EXPECT_EQ(T()->m_fStep, 100.0f);
      const int32_t n = T()->m_nSegments;
      ASSERT_GE(n, 3);
      EXPECT_LE(n, 5);
      for (int32_t i = 0; i < n; ++i) {
        const Effector::SThunderSegment& s = Segments()[i];
        const float dx = s.afEnd[0] - s.afStart[0], dy = s.afEnd[1] - s.afStart[1], dz = s.afEnd[2] - s.afStart[2];
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 100.0f, 1e-2f);
        EXPECT_EQ(s.afEnd[1] > 0.0f, i < n - 1) << i;
        EXPECT_EQ(s.fStartWidth, 4.0f);
      }
    }
    W().ClearAll(false);
    W().Update(kFrame);
    Effector::CBFX::Get().Reset();
    Def(1)[0] = 36;
  }
}

// Two thunders with one seed build the same bolt; the shared source then continues from the
// 15-bit value it would have returned next, not from where it stood.
TEST_F(Thunder, OneSeedOneBoltAndTheSharedSourceContinues) {
  PutF(140, 30.0f);
  PutF(144, 20.0f);
  Put32(132, 10);
  Put32(132, 10, 1);
  PutF(140, 30.0f, 1);
  PutF(144, 20.0f, 1);
  Commit();
  Effector::EffectRandom& rnd = Effector::EffectRandom::Get();
  const uint32_t s0 = rnd.GetSeed();
  WorldOwner owner;
  owner.position = {0, 900, -50, 1};
  ASSERT_TRUE(Start(&owner));
  ASSERT_NE(T(1), nullptr);
  ASSERT_GT(T(0)->m_nSegments, 10);
  ASSERT_EQ(T(0)->m_nSegments, T(1)->m_nSegments);
  EXPECT_EQ(std::memcmp(Segments(0), Segments(1), sizeof(Effector::SThunderSegment) * T(0)->m_nSegments), 0);
  using R = Effector::EffectRandom;
  EXPECT_EQ(rnd.GetSeed(), R::Output(R::Step(R::Output(R::Step(s0)))));
  // The draw hands the segments as vertices: start and width, end and width, four random values.
  W().Update(kFrame);
  RenderSlots();
  const auto* r = static_cast<const Effector::SThunderRecord*>(T()->m_pDrawRecord);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nSegments, T()->m_nSegments);
  EXPECT_EQ(T()->GetVertexBytes(), static_cast<uint32_t>(r->nSegments) * 48u);
  const Effector::SThunderSegment& s = Segments()[1];
  EXPECT_EQ(r->pVertices[12 + 1], s.afStart[1]);
  EXPECT_EQ(r->pVertices[12 + 3], s.fStartWidth);
  EXPECT_EQ(r->pVertices[12 + 6], s.afEnd[2]);
  EXPECT_EQ(r->pVertices[12 + 11], s.afRandom[3]);
}

}  // namespace
