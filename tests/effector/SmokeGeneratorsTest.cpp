// The line vapour and the smoke kinds started through the worker on the library's own heaps:
// their capacities by definition, their rings and records, and what a stop or a jump does.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effector/EffectFileBuilder.h"
#include "effector/EffectGeometry.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/KindCaseKit.h"
#include "effector/MissileSmokePalette.h"
#include "effector/SmokeGenerators.h"
#include "effector/TrailGenerators.h"
#include "effector/TrailSegments.h"

namespace {

using gentest::kFrame;
using gentest::Owner;

constexpr float kSmokeGeneratorsNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kSmokeGeneratorsInf = std::numeric_limits<float>::infinity();

class SmokeKinds : public gentest::CaseKindTest<Owner> {
protected:
  template <class T>
  T* As() {
    return static_cast<T*>(Gen());
  }
  void Move(float dz) {
    m_owner.position.z += dz;
    Frame();
  }
};

// Points P = int(lifetime x 30 + 10); what cannot size the ring builds nothing.
TEST_F(SmokeKinds, LineVaporPointsByLifetime) {
  using namespace Effector::traildef;
  struct Case {
    float fLife;
    int32_t nPoints;  // -1: not built
  } kCases[] = {{1.0f, 40}, {0.5f, 25}, {0.0f, -1}, {-1.0f, -1}, {kSmokeGeneratorsNaN, -1}, {kSmokeGeneratorsInf, -1}, {1e6f, -1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fLife);
    Load(15);
    PutF(kLifetime, c.fLife);
    Commit();
    ASSERT_EQ(Start(&m_owner), c.nPoints >= 0);
    if (c.nPoints >= 0) {
      auto* g = As<Effector::CGeneratorLineVapor>();
      EXPECT_EQ(g->GetPointCapacity(), c.nPoints);
      EXPECT_EQ(g->m_pRecordA->nSize, 4 * c.nPoints + 4);
      EXPECT_EQ(g->m_fLingerTime, c.fLife);
    }
    Reset();
  }
}

// One point an update; one 100 units past the previous breaks the line; the vapour level of the
// aircraft sets the intensity; at P - 2 the ring starts again with the last two points.
TEST_F(SmokeKinds, LineVaporBreaksFarPointsAndClosesItsRing) {
  using namespace Effector::traildef;
  Load(15);
  PutF(kLifetime, 1.0f);
  Put32(Effector::vapordef::kVapourLevel, 1);
  Commit();
  Effector::SGeneratorOwnerHooks h = gentest::ValueHooks();
  h.pfnVapourLevel = [](const void*) { return 0.25f; };
  Effector::SetGeneratorOwnerHooks(h);
  ASSERT_TRUE(Start(&m_owner));
  auto* g = As<Effector::CGeneratorLineVapor>();
  Move(2.0f);
  Move(2.0f);
  Move(100.5f);
  Move(2.0f);
  ASSERT_EQ(g->GetWriteIndex(), 4);
  const float afIntensity[4] = {0.25f, 0.25f, 0.0f, 0.25f};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const float* pUpper = g->GetRingRecord(2 * i);
    const float* pLower = g->GetRingRecord(2 * i + 1);
    ASSERT_NE(pUpper, nullptr);
    EXPECT_FLOAT_EQ(pUpper[3], afIntensity[i]);
    EXPECT_FLOAT_EQ(pLower[4], 1.0f);
    EXPECT_FLOAT_EQ(pUpper[7], pLower[7]);
    EXPECT_FLOAT_EQ(pUpper[7], static_cast<float>(i + 1) * kFrame);
  }
  EXPECT_FLOAT_EQ(g->GetRingRecord(6)[2], 106.5f);
  // An owner that is no game object keeps intensity 1.
  m_owner.nKind = 33;
  Move(1.0f);
  EXPECT_FLOAT_EQ(g->GetRingRecord(8)[3], 1.0f);
  m_owner.nKind = 7;
  const auto* r = Record<Effector::SLineVaporRecord>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nCount, 5);
  EXPECT_EQ(r->pRing, g->m_pRecordA);
  while (g->GetWriteIndex() < 38) Move(1.0f);
  EXPECT_FALSE(g->IsWrapped());
  const float z = m_owner.position.z;
  Move(1.0f);  // the point at P - 2 closes the ring
  EXPECT_TRUE(g->IsWrapped());
  EXPECT_EQ(g->GetWriteIndex(), 2);
  EXPECT_FLOAT_EQ(g->GetRingRecord(2 * 38)[2], z + 1.0f);
  EXPECT_FLOAT_EQ(g->GetRingRecord(2 * 40)[2], z + 1.0f);
  EXPECT_FLOAT_EQ(g->GetRingRecord(0)[2], z);
  EXPECT_FLOAT_EQ(g->GetRingRecord(2)[2], z + 1.0f);
  EXPECT_EQ(g->GetRingRecord(2 * 41), nullptr);
  EXPECT_EQ(Record<Effector::SLineVaporRecord>()->nCount, 37);
  // The trail segment holds both records of each drawn point.
  r = Record<Effector::SLineVaporRecord>();
  ASSERT_GE(r->nSegment, 0);
  const Effector::STrailSegment* s = Effector::TrailSegments::Get().GetSegment(0, r->nSegment);
  const Effector::STrailSegment* s1 = Effector::TrailSegments::Get().GetSegment(1, r->nSegment);
  EXPECT_TRUE((s && s->nPointCount == 74) || (s1 && s1->nPointCount == 74));
}

// In line mode 3 the fade stays 1 and the record splits the fade band between line and quads;
// other modes take the distance fade for both; blend mode 2 doubles both.
TEST_F(SmokeKinds, LineModeThreeSplitsTheFadeBand) {
  using namespace Effector::traildef;
  for (auto [nMode, nBlend] : {std::pair{3, 1}, {1, 1}, {3, 2}, {1, 2}}) {
    SCOPED_TRACE(testing::Message() << nMode << " " << nBlend);
    const float k = nBlend == 2 ? 2.0f : 1.0f;
    Load(15);
    Def()[2] = static_cast<uint8_t>(nBlend);
    PutF(kLifetime, 1.0f);
    Put32(Effector::vapordef::kLineMode, static_cast<uint32_t>(nMode));
    PutF(Effector::vapordef::kFadeNear, 100.0f);
    PutF(Effector::vapordef::kFadeRange, 50.0f);
    Commit();
    ASSERT_TRUE(Start(&m_owner));
    Frame();
    auto* g = As<Effector::CGeneratorLineVapor>();
    for (auto [fDistance, fQuads] : {std::pair{75.0f, 0.25f}, {40.0f, 0.0f}, {200.0f, 1.0f}}) {
      g->UpdateFade(fDistance);
      Effector::SLineVaporRecord r{};
      Effector::CGeneratorLineVapor::Build(g, nullptr, &r, nullptr);
      if (nMode == 3) {
        EXPECT_FLOAT_EQ(g->m_fFade, 1.0f);
        EXPECT_FLOAT_EQ(r.afFade[0], k * fQuads) << fDistance;
        EXPECT_FLOAT_EQ(r.afFade[1], k * (1.0f - fQuads)) << fDistance;
      } else {
        EXPECT_FLOAT_EQ(r.afFade[0], k * g->m_fFade);
        EXPECT_FLOAT_EQ(r.afFade[1], k * g->m_fFade);
      }
    }
    Reset();
  }
}

// Capacity = int(length / (12 x step)); the length is 15 s x 1000 unless a ready weapon gives its
// own speed and life, and is cut to the lifetime for steps below 1.
TEST_F(SmokeKinds, MissileSmokeCapacityByDefinitionAndWeapon) {
  using namespace Effector::missiledef;
  struct Case {
    float fStep, fLife;
    int32_t nOwnerKind;
    bool bActive;
    float fSpeed, fTrailLife;
    int32_t nCapacity;  // -1: not built
  } kCases[] = {
      {5.0f, 2.0f, 7, false, 0, 0, 250},    {5.0f, 2.0f, 32, true, 500, 3, 25},  {5.0f, 2.0f, 32, false, 500, 3, 250},
      {0.5f, 2.0f, 7, false, 0, 0, 333},    {0.0f, 2.0f, 7, false, 0, 0, -1},    {-1.0f, 2.0f, 7, false, 0, 0, -1},
      {kSmokeGeneratorsNaN, 2.0f, 7, false, 0, 0, -1},     {5.0f, 0.0f, 7, false, 0, 0, -1},    {5.0f, 2.0f, 32, true, 1, 1, -1},
      {5.0f, 2.0f, 32, true, kSmokeGeneratorsInf, 1, -1},  {1e-6f, 2.0f, 7, false, 0, 0, -1},
  };
  Effector::SGeneratorOwnerHooks h = gentest::ValueHooks();
  h.pfnTrailValues = [](const void* p, float* pSpeed, float* pLife) {
    const auto* o = static_cast<const Owner*>(p);
    *pSpeed = o->afValues[0];
    *pLife = o->afValues[1];
    return o->bActive;
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.fStep << " " << c.fLife << " " << c.nOwnerKind << " " << c.fSpeed);
    Effector::SetGeneratorOwnerHooks(h);
    Load(1);
    PutF(kStep, c.fStep);
    PutF(kLife, c.fLife);
    Commit();
    m_owner.nKind = c.nOwnerKind;
    m_owner.bActive = c.bActive;
    m_owner.afValues[0] = c.fSpeed;
    m_owner.afValues[1] = c.fTrailLife;
    ASSERT_EQ(Start(&m_owner), c.nCapacity >= 0);
    if (c.nCapacity >= 0) {
      auto* g = As<Effector::CGeneratorMissileSmoke>();
      EXPECT_EQ(g->GetCapacity(), c.nCapacity);
      EXPECT_EQ(g->m_pRecordA->nSize, 2 * c.nCapacity + 10);
      EXPECT_EQ(g->m_pRecordB->nSize, 2 * c.nCapacity + 10);
      EXPECT_EQ(g->GetKeyCounter(), 1);  // the first key at the start
      EXPECT_EQ(g->m_nEmissionMode, 2);
    }
    Reset();
  }
}

// Every 13th node stores a key; once the ring wraps the previous key starts it again and every
// key is drawn; a demo pool entry's jump adds no nodes.
TEST_F(SmokeKinds, MissileSmokeKeysWrapAndJumps) {
  using namespace Effector::missiledef;
  Load(1);
  PutF(kStep, 5.0f);
  PutF(kLife, 2.0f);
  Def()[kColour] = 255;
  Commit();
  Effector::SGeneratorOwnerHooks h = gentest::ValueHooks();
  h.pfnTrailValues = [](const void*, float* pSpeed, float* pLife) {
    *pSpeed = 500.0f;
    *pLife = 3.0f;
    return true;
  };
  Effector::SetGeneratorOwnerHooks(h);
  m_owner.nKind = 32;
  ASSERT_TRUE(Start(&m_owner));
  auto* g = As<Effector::CGeneratorMissileSmoke>();
  ASSERT_EQ(g->GetCapacity(), 25);
  Move(5.0f * 13 + 1.0f);  // 13 nodes: one key
  EXPECT_EQ(g->GetKeyCounter(), 2);
  EXPECT_EQ(g->GetNodeCounter(), 0);
  EXPECT_FLOAT_EQ(g->GetRingRecord(false, 2)[2], 65.0f);
  EXPECT_FLOAT_EQ(g->GetRingRecord(false, 4)[3], -999999.0f);
  EXPECT_FLOAT_EQ(g->GetRingRecord(true, g->RingSize() - 2 - 2)[2], 65.0f);
  EXPECT_FLOAT_EQ(g->GetRingRecord(true, g->RingSize() - 2 - 4)[3], -999999.0f);
  const auto* r = Record<Effector::SMissileSmokeRecord>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nActive, 1);
  EXPECT_EQ(r->nKeys, 1);
  EXPECT_FLOAT_EQ(r->afColour[0], 1.0f);
  while (g->GetKeyCounter() < 23) Move(65.0f);
  const float fPrevious = g->m_vNewestKey.z;
  Move(65.0f);
  ASSERT_TRUE(g->IsWrapped());
  EXPECT_EQ(g->GetKeyCounter(), 2);
  EXPECT_FLOAT_EQ(g->GetRingRecord(false, 0)[2], fPrevious);
  EXPECT_FLOAT_EQ(g->GetRingRecord(false, 2)[2], fPrevious + 65.0f);
  EXPECT_EQ(Record<Effector::SMissileSmokeRecord>()->nKeys, 25);
  // A demo pool entry that jumps lays nothing.
  m_owner.nKind = Effector::kObjectKindDemoEntry;
  const int32_t nKeys = g->GetKeyCounter();
  Move(20000.0f);
  EXPECT_EQ(g->GetKeyCounter(), nKeys);
  EXPECT_EQ(g->GetNodeCounter(), 0);
  // Any other jump lays at most a ring of keys, however far it goes.
  m_owner.nKind = 32;
  Move(1e30f);
  EXPECT_LE(g->GetKeyCounter(), g->GetCapacity());
  EXPECT_FLOAT_EQ(g->m_vNode.z, m_owner.position.z);
  Move(1e9f);
  EXPECT_LE(g->GetKeyCounter(), g->GetCapacity());
  EXPECT_NEAR(g->m_vNode.z, m_owner.position.z, 5.0f * 1e-7f * m_owner.position.z + 5.0f);
}

// A record a frame, but only for moves between 0.01 and 100 units.
TEST_F(SmokeKinds, TankSmokeWritesOnlyModerateMoves) {
  using namespace Effector::tankdef;
  Load(16);
  PutF(kLife, 1.0f);
  PutF(kInterval, kFrame);
  Commit();
  ASSERT_TRUE(Start(&m_owner));
  auto* g = As<Effector::CGeneratorTankSmoke>();
  EXPECT_EQ(g->m_nCapacity, 60);  // int(1 / (1/60) + 1) in floats
  for (int i = 0; i < 5; ++i) Move(1.0f);
  const int32_t n = g->Count();
  EXPECT_GE(n, 4);
  EXPECT_FLOAT_EQ(g->GetRingRecord(n - 1)[2], 5.0f);
  for (float d : {150.0f, 0.005f, 0.005f}) {
    SCOPED_TRACE(d);
    Move(d);
    EXPECT_EQ(g->Count(), n);
  }
  Move(1.0f);
  EXPECT_EQ(g->Count(), n + 1);
  const auto* r = Record<Effector::STankSmokeRecord>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nCount, n + 1);
  EXPECT_GE(r->nSegment, 0);
  // What cannot size the ring builds nothing.
  for (auto [fLife, fInterval] : {std::pair{0.0f, kFrame}, {1.0f, 0.0f}, {kSmokeGeneratorsNaN, kFrame}, {1.0f, -1.0f}, {1e9f, 1e-9f}}) {
    Reset();
    Load(16);
    PutF(kLife, fLife);
    PutF(kInterval, fInterval);
    Commit();
    EXPECT_FALSE(Start(&m_owner)) << fLife << " " << fInterval;
  }
}

// Emissions count with time until the smoke is stopped; a stopped column keeps its count.
TEST_F(SmokeKinds, ARisingSmokeStoppedKeepsItsParticleCount) {
  using namespace Effector::risingdef;
  for (int32_t nDetach : {0, 1}) {
    SCOPED_TRACE(nDetach);
    Load(2);
    PutF(kLife, 3.0f);
    PutF(kInterval, 0.1f);
    Put32(kMaxDrawn, 20);
    Commit();
    ASSERT_TRUE(Start(&m_owner));
    auto* g = As<Effector::CGeneratorRisingSmoke>();
    for (int i = 0; i < 31; ++i) Frame();
    const int32_t n = g->EmissionCount();
    EXPECT_EQ(n, 5);
    if (nDetach)
      g->StopAndDetach(0.0f);
    else
      g->Stop(0.0f);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(g->EmissionCount(), n);
    const auto* r = Record<Effector::SRisingSmokeRecord>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nCount, n);
    EXPECT_EQ(r->nDrawn, n);
    Reset();
  }
}

// The player plane's smoking stage sets the intensity; another owner or stage keeps 1. The
// column alone is left where it starts (it has no owner then), so a line vapour keeps the node on.
TEST_F(SmokeKinds, ARisingSmokeTakesThePlayerPlanesStageSmoke) {
  using namespace Effector::risingdef;
  struct Case {
    int32_t nKind, nStage;
    float fIntensity;
  } kCases[] = {{3, 9, 0.5f}, {3, 6, 1.0f}, {3, 13, 1.0f}, {7, 9, 1.0f}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.nKind << " " << c.nStage);
    Effector::SGeneratorOwnerHooks h = gentest::ValueHooks();
    h.pfnDamageStage = [](const void* p) { return static_cast<int32_t>(static_cast<const Owner*>(p)->afValues[0]); };
    h.pfnStageSmoke = [](const void*, int32_t n) { return n == 9 ? 0.5f : 0.0f; };
    Effector::SetGeneratorOwnerHooks(h);
    LoadKinds({2, 15});
    PutF(kLife, 3.0f);
    PutF(kInterval, 0.1f);
    PutF(Effector::traildef::kLifetime, 1.0f, 1);
    Commit();
    m_owner.nKind = c.nKind;
    m_owner.afValues[0] = static_cast<float>(c.nStage);
    ASSERT_TRUE(Start(&m_owner));
    Frame();
    Effector::CGenerator* g = Gen();
    while (g && g->m_nKind != 2) g = g->m_pNext;
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(static_cast<Effector::CGeneratorRisingSmoke*>(g)->m_fIntensity, c.fIntensity);
    Reset();
  }
}

// The aircraft smoke trail alone keeps its node on the aircraft and lays its ring along the path.
TEST_F(SmokeKinds, ASmokeTrailAloneFollowsItsAircraft) {
  using namespace Effector::traildef;
  Load(27);
  Put32(kLongTrail, 1);
  PutF(kLifetime, 2.0f);
  PutF(kSpacing, 1.0f);
  Commit();
  ASSERT_TRUE(Start(&m_owner));
  for (int i = 0; i < 10; ++i) Move(10.0f);
  auto* g = As<Effector::CGeneratorAircraftSmoke>();
  EXPECT_EQ(g->m_pNode->GetOwner(), &m_owner);
  EXPECT_EQ(g->GetWriteIndex(), 20);  // 100 units in steps of 5
  EXPECT_NEAR(g->GetLastEmission().z, 100.0f, 1e-3f);
}

// The vapour's alpha rises over its rise time to the curve's middle and is doubled for blend
// mode 2; outside an element it has identity rows and no point list to draw.
TEST_F(SmokeKinds, ShoulderVaporPhaseAndBlend) {
  using namespace Effector::shoulderdef;
  float fPlain = 0.0f;
  for (uint8_t nBlend : {1, 2}) {
    SCOPED_TRACE(int(nBlend));
    Load(39);
    PutF(kLinger, 1.0f);
    PutF(kRise, 0.5f);
    Def()[2] = nBlend;
    Def()[kColour] = 255;
    // Alpha 0 at the start of the curve rising to 1 at its middle and after.
    for (int k = 0; k < 16; ++k) {
      Def()[kAlphaCurve + k] = static_cast<uint8_t>(k < 8 ? k * 255 / 8 : 255);
      Def()[kAlphaCurve + 16 + k] = static_cast<uint8_t>(k * 17);
    }
    Commit();
    ASSERT_TRUE(Start(&m_owner));
    for (int i = 0; i < 60; ++i) Frame();
    auto* g = As<Effector::CGeneratorShoulderVapor>();
    const auto* r = Record<Effector::SShoulderVaporRecord>();
    ASSERT_NE(r, nullptr);
    ASSERT_GT(g->m_fFade, 0.0f);
    // Past the rise time the phase holds at the curve's middle (0.94 of the way up).
    if (nBlend == 1) {
      fPlain = r->afColour[3];
      EXPECT_NEAR(fPlain, g->m_fFade * 0.937f, 0.01f);
    } else {
      EXPECT_FLOAT_EQ(r->afColour[3], 2.0f * fPlain);
    }
    EXPECT_FLOAT_EQ(r->afColour[0], 1.0f);
    EXPECT_FLOAT_EQ(r->aafRows[0][0], 1.0f);
    EXPECT_FLOAT_EQ(r->aafRows[3][3], 0.0f);
    EXPECT_EQ(r->nPoints, 0);
    EXPECT_EQ(g->GetRadius(), 50.0f);
    Reset();
  }
}

// Without a path entry the flip-book records no frames and draws nothing.
TEST_F(SmokeKinds, AFlipBookWithoutAPathRecordsNoFrames) {
  using namespace Effector::mayadef;
  Load(29);
  PutF(kLinger, 2.0f);
  Put32(kDrawn, 10);
  Commit();
  ASSERT_TRUE(Start(&m_owner));
  Frame();
  const auto* r = Record<Effector::SMayaSmokeRecord>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nPath, -1);
  EXPECT_EQ(r->nFrames, 0);
  EXPECT_EQ(Gen()->GetRadius(), 0.0f);
  Reset();
  for (float f : {0.0f, -1.0f, kSmokeGeneratorsNaN}) {
    Load(29);
    PutF(kLinger, f);
    Commit();
    EXPECT_FALSE(Start(&m_owner)) << f;
    Reset();
  }
}

// The flip-book steps through its path's frames, holding the second last once it reaches the
// last; it draws at most the particles the path holds.
TEST_F(SmokeKinds, AFlipBookStepsThroughItsPathsFrames) {
  using namespace Effector::mayadef;
  std::vector<uint8_t> bso = effecttest::BuildBso({{0xA0, 2, 2}, {0xB0, 8, 4}});
  ASSERT_TRUE(Effector::CBSO::Get().Load(bso.data(), bso.size()));
  struct ResetPaths {
    ~ResetPaths() { Effector::CBSO::Get().Reset(); }
  } reset;
  for (int32_t nDrawn : {3, 20}) {
    SCOPED_TRACE(nDrawn);
    Load(29);
    PutF(kLinger, 2.0f);
    Put32(kDrawn, static_cast<uint32_t>(nDrawn));
    Put32(212, 0xB0);  // the path key
    PutF(kSpread, 3.0f);
    PutF(kRise, 5.0f);
    Commit();
    ASSERT_TRUE(Start(&m_owner));
    EXPECT_FLOAT_EQ(Gen()->GetRadius(), 2.0f * 3.0f + 5.0f);
    const int32_t nStart = Effector::CStaticGeometry::Get().GetPathStart(1);
    struct Step {
      int32_t nFrames;  // updates so far
      int32_t nFrame;
      float fFraction;
    } kSteps[] = {{1, 0, 0.5f}, {5, 2, 0.5f}, {7, 2, 0.0f}, {30, 2, 0.0f}};
    int32_t nDone = 0;
    for (const Step& st : kSteps) {
      while (nDone < st.nFrames) {
        Frame();
        ++nDone;
      }
      const auto* r = Record<Effector::SMayaSmokeRecord>();
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->nPath, 1);
      EXPECT_EQ(r->nFrames, 4);
      EXPECT_EQ(r->nParticles, 8);
      EXPECT_EQ(r->nVertex, nStart + st.nFrame) << st.nFrames;
      EXPECT_NEAR(r->fFraction, st.fFraction, 1e-3f) << st.nFrames;
      EXPECT_EQ(r->nFirst, nDrawn < 8 ? 8 - nDrawn : 0);
    }
    Reset();
  }
}

}  // namespace
