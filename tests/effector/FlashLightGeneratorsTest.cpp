// The flash and light kinds on the library's own heaps and worker: their storage, records and
// vertex data after frames at 60 Hz, and the definitions they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effector/FlashGenerators.h"
#include "effector/GeneratorTestKit.h"
#include "effector/KindCaseKit.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/LightGenerators.h"

namespace {

using gentest::kFrame;
using gentest::Owner;

constexpr float kFlashLightGeneratorsPi = 3.14159265f;

class LightKinds : public gentest::CaseKindTest<Owner> {
protected:
  void TearDown() override {
    Effector::CMapLightSprightSet::Get().Clear();
    Effector::SetConeObjectHooks({});
    gentest::KindTest::TearDown();
  }
};

// A definition with a zero, negative or non-finite interval, count, period or lifetime builds no
// generator; the kinds' valid definitions do.
TEST_F(LightKinds, DefinitionsWithoutAPositiveTimeOrCountAreNotBuilt) {
  using namespace Effector;
  const std::vector<gentest::GuardedField> kFields = {
      {3, flaredef::kInterval, false},  {3, flaredef::kLifetime, false},
      {3, flaredef::kCount, true},      {13, flashdef::kInterval, false},
      {13, flashdef::kDuration, false}, {13, flashdef::kLifetime, false},
      {9, spritedef::kLifetime, false}, {24, fireworkdef::kInterval, false},
      {24, fireworkdef::kDuration, false}, {24, fireworkdef::kLifetime, false},
      {14, searchdef::kPeriod, false},  {28, pointdef::kLinger, false},
      {21, blurdef::kLinger, false},
  };
  ExpectOnlyPositiveFieldsBuild(kFields, [this] {
    PutF(flaredef::kInterval, 0.1f);
    PutF(flaredef::kLifetime, 1.0f);
    Put32(flaredef::kCount, 5);
    PutF(flashdef::kInterval, 0.1f);
    PutF(flashdef::kDuration, 1.0f);
    PutF(flashdef::kLifetime, 1.0f);
    PutF(fireworkdef::kInterval, 0.1f);
    PutF(fireworkdef::kDuration, 1.0f);
    PutF(fireworkdef::kLifetime, 1.0f);
    Put32(fireworkdef::kRepeat, 1);
    PutF(searchdef::kPeriod, 1.0f);
    PutF(pointdef::kLinger, 1.0f);
    PutF(blurdef::kLinger, 1.0f);
  });
}

// One plane turns by pi/2 from the particle's roll; three planes by 0, pi/2 and pi. The ring
// holds what lives at once.
TEST_F(LightKinds, FlarePlanesTurnBetweenZeroAndPi) {
  using namespace Effector::flaredef;
  struct Case {
    int32_t nPlanes;
    std::vector<float> angles;
  } kCases[] = {{1, {kFlashLightGeneratorsPi / 2}}, {3, {0.0f, kFlashLightGeneratorsPi / 2, kFlashLightGeneratorsPi}}, {2, {0.0f, kFlashLightGeneratorsPi}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.nPlanes);
    Load(3);
    PutF(kInterval, 0.1f);
    PutF(kLifetime, 0.35f);
    Put32(kCount, 10);
    Put32(kPlanes, static_cast<uint32_t>(c.nPlanes));
    FlatCurve(kAlpha);
    FlatCurve(kSize);
    Def()[2] = 2;
    Commit();
    ASSERT_TRUE(Start(&m_owner));
    auto* g = static_cast<Effector::CGeneratorFlare*>(Gen());
    EXPECT_EQ(g->m_nCapacity, 3);  // int(0.35 / 0.1)
    EXPECT_FLOAT_EQ(g->m_fEmitDuration, 0.9f);
    Frame();
    const auto* r = Record<Effector::SFlareRecord>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->nCount, c.nPlanes);
    for (int32_t j = 0; j < c.nPlanes; ++j) {
      EXPECT_NEAR(r->pVertices[8 * j + 4], c.angles[j], 1e-6f);  // roll spread 0
      EXPECT_FLOAT_EQ(r->pVertices[8 * j + 6], 2.0f);             // blend mode 2 doubles alpha
    }
    Reset();
  }
}

TEST_F(LightKinds, ALightSpriteLoopsOverItsLifetime) {
  using namespace Effector::spritedef;
  Load(9);
  PutF(kLifetime, 2.0f);
  PutF(kSizeScale, 3.0f);
  Def()[kEndColour] = 255;
  FlatCurve(kAlpha);
  FlatCurve(kSize);
  Commit();
  ASSERT_TRUE(Start(&m_owner));
  std::vector<Effector::SLightSpriteRecord> seen;
  for (int32_t f = 1; f <= 150; ++f) {
    Frame();
    if (f == 30 || f == 150) seen.push_back(*Record<Effector::SLightSpriteRecord>());
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[0].afColour[0], 0.25f, 1e-4f);  // 0.5 s of 2
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(seen[0].afColour[c], seen[1].afColour[c], 1e-4f) << c;
  EXPECT_FLOAT_EQ(seen[0].afPosition[3], 3.0f);
}

TEST_F(LightKinds, AConeRadarTakesItsShapeFromItsConeObject) {
  using namespace Effector;
  struct Case {
    int32_t nKind;
    bool bHooks;
    float fWidth, fRange;
  } kCases[] = {{7, true, 250.0f, 250.0f}, {35, false, 250.0f, 250.0f}, {35, true, 100.0f, 800.0f}};
  SConeObjectHooks h;
  h.pfnConeShape = [](const void*, float* w, float* v, float* l) {
    *w = 100.0f;
    *v = 50.0f;
    *l = 800.0f;
    return true;
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.nKind << " " << c.bHooks);
    SetConeObjectHooks(c.bHooks ? h : SConeObjectHooks{});
    Load(33);
    FlatCurve(conedef::kSectors);
    Commit();
    m_owner.nKind = c.nKind;
    ASSERT_TRUE(Start(&m_owner));
    Frame();
    const auto* r = Record<SConeRadarRecord>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->bPresent, 1);
    EXPECT_FLOAT_EQ(r->afPosition[3], c.fRange);
    EXPECT_FLOAT_EQ(r->afWidths[0], c.fWidth * 0.7f);
    EXPECT_EQ(r->afWidths[3], 36.0f);
    // Consecutive sectors pair their parameters i / 36.
    EXPECT_FLOAT_EQ(r->pSectors[4 * 35 + 1], 35.0f / 36.0f);
    EXPECT_FLOAT_EQ(r->pSectors[4 * 35 + 3], 1.0f);
    Reset();
  }
}

// d = 1 (seen along the beam) shows only the glow; d = 0 only the beam; entry int 172 set
// shows both at full alpha.
TEST_F(LightKinds, ASearchLightSplitsItsAlphaByTheViewAlongTheBeam) {
  using namespace Effector::searchdef;
  struct Case {
    zylib::Vector4 forward;
    int32_t nFixed;
    float fBeam, fGlow;
  } kCases[] = {{{0, 1, 0, 0}, 0, 0.0f, 1.0f}, {{0, 0, 1, 0}, 0, 1.0f, 0.0f}, {{0, 0, 1, 0}, 1, 1.0f, 1.0f}};
  for (const Case& c : kCases) {
    Load(14);
    PutF(kPeriod, 1.0f);
    FlatCurve(kAlpha);
    Put32(kFixedAlpha, static_cast<uint32_t>(c.nFixed));
    Commit();
    COrv7CameraSet::GetInstance().m_mtxCamera.row[2] = c.forward;
    ASSERT_TRUE(Start(&m_owner));  // no beam part: the beam points up
    Frame();
    const auto* r = Record<Effector::SSearchLightRecord>();
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->fBeamAlpha, c.fBeam);
    EXPECT_FLOAT_EQ(r->fGlowAlpha, c.fGlow);
    Reset();
  }
}

// Kept exactly 10 s, the light is dark 2 s into its stop; 9.9 s fades by distance as usual.
TEST_F(LightKinds, APointLightOfLingerTenGoesDarkTwoSecondsIntoItsStop) {
  using namespace Effector::pointdef;
  for (float fLinger : {10.0f, 9.9f}) {
    SCOPED_TRACE(fLinger);
    Load(28);
    PutF(kLinger, fLinger);
    PutF(kIntensity, 1.0f);
    FlatCurve(kAlpha);
    Commit();
    ASSERT_TRUE(Start(&m_owner));
    for (int32_t f = 0; f < 150; ++f) Frame();  // 2.5 s
    Effector::CGenerator* g = Gen();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_eState, Effector::CGenerator::kStopping);
    EXPECT_GT(g->m_fStopTime, 2.0f);
    EXPECT_EQ(g->m_fFade == 0.0f, fLinger == 10.0f);
    Reset();
  }
}

// One generator for all starts of a definition, with a point each; none while the map has no
// lights; a released generator leaves the set.
TEST_F(LightKinds, MapLightStartsOfOneDefinitionShareOneGenerator) {
  using namespace Effector;
  CMapLightSprightSet& set = CMapLightSprightSet::Get();
  Load(10);
  PutF(maplightdef::kPeriod, 1.0f);
  Commit();
  set.SetLightCount(0);
  EXPECT_FALSE(Start(&m_owner));
  EXPECT_EQ(set.GetSlot(0), nullptr);
  set.SetLightCount(2);
  m_owner.position = {1, 2, 3, 1};
  ASSERT_TRUE(Start(&m_owner));
  auto* g = static_cast<CGeneratorMapLightSprite*>(Gen());
  ASSERT_EQ(set.GetSlot(0), g);
  Owner second, third;
  second.position = {4, 5, 6, 1};
  EXPECT_FALSE(Start(&second));  // a point, no generator
  EXPECT_FALSE(Start(&third));   // past the capacity: ignored
  EXPECT_EQ(g->GetPointCount(), 2);
  const auto* p = static_cast<const float*>(CLibrary::GetRecordBuffer()->GetElement(g->m_pRecordA->nOffset + 1));
  EXPECT_FLOAT_EQ(p[0], 4.0f);
  EXPECT_FLOAT_EQ(p[3], 0.0f);
  W().ClearAll(false);
  W().Update(kFrame);
  EXPECT_EQ(set.GetSlot(0), nullptr);
  EXPECT_EQ(set.GetLightCount(), 2);
}

}  // namespace

namespace {

// Flash particles sink by entry float 156 a second of age; fireworks sparks start higher as the
// launch rises and drift up the node's up vector, with their two scaled curve values.
TEST_F(LightKinds, FlashesSinkAndFireworksRise) {
  using namespace Effector;
  {
    using namespace flashdef;
    Load(13);
    PutF(kInterval, 0.1f);
    PutF(kDuration, 1.0f);
    PutF(kLifetime, 1.0f);
    PutF(kSizeScale, 2.0f);
    PutF(kSink, 10.0f);
    FlatCurve(kAlpha);
    FlatCurve(kSize);
    Commit();
    m_owner.position = {0, 100, 0, 1};
    ASSERT_TRUE(Start(&m_owner));
    for (int32_t f = 0; f < 12; ++f) Frame();
    auto* g = static_cast<CGeneratorFlash*>(Gen());
    EXPECT_EQ(g->m_nCapacity, 10);
    const auto* r = Record<SFlashRecord>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->nCount, 2);
    const auto* p = static_cast<const SFlashParticle*>(g->GetHeapData());
    const float fAge = g->m_fElapsed - p[0].fBirth;
    EXPECT_NEAR(r->pVertices[5], 100.0f - 10.0f * fAge, 1e-4f);
    EXPECT_FLOAT_EQ(r->pVertices[7], 2.0f);
    EXPECT_FLOAT_EQ(r->pVertices[8], p[0].afRandom[0]);
    Reset();
  }
  {
    using namespace fireworkdef;
    Load(24);
    PutF(kInterval, 0.1f);
    PutF(kDuration, 1.0f);
    PutF(kLifetime, 1.0f);
    Put32(kRepeat, 2);
    PutF(kRise, 50.0f);
    PutF(kDrift, 2.0f);
    PutF(kScaleA, 3.0f);
    PutF(kScaleB, 4.0f);
    FlatCurve(kValueA);
    FlatCurve(kValueB);
    Commit();
    m_owner.position = {0, 0, 0, 1};
    ASSERT_TRUE(Start(&m_owner));
    for (int32_t f = 0; f < 12; ++f) Frame();
    auto* g = static_cast<CGeneratorFireworks*>(Gen());
    EXPECT_EQ(g->m_nCapacity, 10);
    const auto* r = Record<SFireworksRecord>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->nParticles, 2);
    EXPECT_EQ(r->nCount, 4);  // particles x entry int 188
    const auto* p = static_cast<const SFireworksParticle*>(g->GetHeapData());
    EXPECT_NEAR(p[1].y, 50.0f * p[1].fBirth, 1e-4f);
    const float fAge = g->m_fElapsed - p[1].fBirth;
    EXPECT_NEAR(r->pVertices[12 + 5], p[1].y + 2.0f * fAge, 1e-4f);
    EXPECT_FLOAT_EQ(r->pVertices[12 + 7], 3.0f);
    EXPECT_FLOAT_EQ(r->pVertices[12 + 8], 4.0f);
  }
}

}  // namespace
