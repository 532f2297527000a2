// The impact, board, heat blur and debris kinds on the library's own heaps and worker: storage,
// surface bases, looping boards, heat blur particles and the debris hand-off.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effector/GeneratorTestKit.h"
#include "effector/ImpactGenerators.h"
#include "effector/KindCaseKit.h"

namespace {

using gentest::kFrame;
using gentest::Owner;


struct WeaponOwner : Owner {
  int32_t nClass = 0;
  zylib::Vector4 normal{1, 0, 0, 0};
};

class ImpactKinds : public gentest::CaseKindTest<WeaponOwner> {
protected:
  void SetUp() override {
    gentest::KindTest::SetUp();
    Effector::SImpactOwnerHooks h;
    h.pfnArmsClass = [](const void* p) { return static_cast<const WeaponOwner*>(p)->nClass; };
    h.pfnVectorValue = [](const void* p, int32_t k) {
      return k == 2 ? static_cast<const WeaponOwner*>(p)->normal : zylib::Vector4{};
    };
    Effector::SetImpactOwnerHooks(h);
  }
  void TearDown() override {
    Effector::SetImpactOwnerHooks({});
    Effector::SetDebrisSink({});
    gentest::KindTest::TearDown();
  }
  void ValidImpactSmoke() {
    using namespace Effector::impactdef;
    PutF(kInterval, 0.1f);
    PutF(kDuration, 0.5f);
    PutF(kLifetime, 1.0f);
    FlatCurve(kAlpha);
    FlatCurve(kSize);
    PutF(kSizeScale, 2.0f);
  }
};

TEST_F(ImpactKinds, DefinitionsWithoutAPositiveTimeOrCountAreNotBuilt) {
  using namespace Effector;
  const std::vector<gentest::GuardedField> kFields = {
      {4, impactdef::kInterval, false}, {4, impactdef::kDuration, false}, {4, impactdef::kLifetime, false},
      {5, sanddef::kDuration, false},   {19, boarddef::kPeriod, false},   {20, heatdef::kLifetime, false},
      {20, heatdef::kCount, true},      {41, debrisdef::kLength, false},  {41, debrisdef::kPieces, true},
  };
  ExpectOnlyPositiveFieldsBuild(kFields, [this] {
    ValidImpactSmoke();
    PutF(impactdef::kDuration, 2.0f);
    PutF(sanddef::kDuration, 1.0f);
    PutF(boarddef::kPeriod, 1.0f);
    PutF(heatdef::kLifetime, 1.0f);
    Put32(heatdef::kCount, 4);
    PutF(debrisdef::kLength, 1.0f);
    Put32(debrisdef::kPieces, 3);
  });
}

// The surface normal orients the puffs only on a weapon effect object of arms class 1 or 3.
TEST_F(ImpactKinds, ImpactSmokeTakesItsBasisFromTheWeaponsNormal) {
  using namespace Effector::impactdef;
  struct Case {
    int32_t nKind, nClass, nOrient;
    bool bTurned;
  } kCases[] = {{32, 1, 1, true}, {32, 3, 1, true}, {32, 2, 1, false}, {32, 0, 1, false},
                {32, 1, 0, false}, {7, 1, 1, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.nKind << " " << c.nClass << " " << c.nOrient);
    Load(4);
    ValidImpactSmoke();
    Put32(kOrient, static_cast<uint32_t>(c.nOrient));
    Commit();
    m_owner.nKind = c.nKind;
    m_owner.nClass = c.nClass;
    ASSERT_TRUE(Start(&m_owner));
    auto* g = static_cast<Effector::CGeneratorImpactSmoke*>(Gen());
    EXPECT_EQ(g->m_nCapacity, 5);
    // The basis turns the up axis onto the normal (1, 0, 0); else it is the identity.
    const zylib::Vector4 up = g->m_aBasis[1];
    if (c.bTurned) {
      EXPECT_NEAR(std::fabs(up.x), 1.0f, 1e-5f);
      EXPECT_NEAR(up.y, 0.0f, 1e-5f);
    } else {
      EXPECT_EQ(up.y, 1.0f);
      EXPECT_EQ(g->m_aBasis[0].x, 1.0f);
    }
    for (int32_t f = 0; f < 10; ++f) Frame();
    const auto* r = static_cast<const Effector::SImpactSmokeRecord*>(g->m_pDrawRecord);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nCount, 2);  // puffs at 1/60 and 0.1 s
    EXPECT_FLOAT_EQ(r->pVertices[7], 2.0f);
    EXPECT_FLOAT_EQ(r->afRows[5], up.y);
    Reset();
  }
}

// A looping board repeats its colour and alpha curves every period; a one-shot board plays them
// once and dies after the period.
TEST_F(ImpactKinds, ALoopingBoardRepeatsItsCurvesEveryPeriod) {
  using namespace Effector::boarddef;
  for (int32_t nOneShot : {0, 1}) {
    SCOPED_TRACE(nOneShot);
    Load(19);
    PutF(kPeriod, 2.0f);
    PutF(kWidth, 1.0f);
    Put32(kOneShot, static_cast<uint32_t>(nOneShot));
    Def()[kEndColour] = 255;
    for (int k = 0; k < 16; ++k) {  // alpha rises over the period
      Def()[kAlpha + k] = static_cast<uint8_t>(k * 17);
      Def()[kAlpha + 16 + k] = static_cast<uint8_t>(k * 17);
    }
    Commit();
    ASSERT_TRUE(Start(&m_owner));
    std::vector<Effector::SBoardRecord> seen;
    for (int32_t f = 1; f <= 150 && Gen(); ++f) {
      Frame();
      if ((f == 30 || f == 150) && Gen() && Gen()->m_pDrawRecord)
        seen.push_back(*static_cast<const Effector::SBoardRecord*>(Gen()->m_pDrawRecord));
    }
    if (nOneShot == 0) {
      ASSERT_EQ(seen.size(), 2u);
      EXPECT_NEAR(seen[0].afColour[0], 0.25f, 1e-4f);
      EXPECT_NEAR(seen[1].afColour[0], seen[0].afColour[0], 1e-4f);
      EXPECT_NEAR(seen[1].afColour[3], seen[0].afColour[3], 1e-4f);
      EXPECT_GT(seen[0].afColour[3], 0.0f);
    } else {
      ASSERT_GE(seen.size(), 1u);
      EXPECT_NEAR(seen[0].afColour[0], 0.25f, 1e-4f);
      EXPECT_EQ(seen.size(), 1u);  // gone after its 2 s
    }
    Reset();
  }
}

// Particles at lifetime / count, drifting along z; count 0 builds nothing (the refusal table).
TEST_F(ImpactKinds, AHeatBlurEmitsCountParticlesALifetime) {
  using namespace Effector::heatdef;
  Load(20);
  PutF(kLifetime, 1.0f);
  Put32(kCount, 4);
  PutF(kSizeScale, 5.0f);
  PutF(kDrift, 2.0f);
  FlatCurve(kSize);
  FlatCurve(kStrength);
  Commit();
  ASSERT_TRUE(Start(&m_owner));
  auto* g = static_cast<Effector::CGeneratorHeatBlur*>(Gen());
  EXPECT_FLOAT_EQ(g->m_fEmitInterval, 0.25f);
  EXPECT_EQ(g->m_uPassMask, 1u << 3);
  for (int32_t f = 0; f < 90; ++f) Frame();
  EXPECT_EQ(g->m_bFull, 1);
  const auto* r = static_cast<const Effector::SHeatBlurRecord*>(g->m_pDrawRecord);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nCount, 4);
  EXPECT_FLOAT_EQ(r->pVertices[3], 5.0f);
}

// The burst writes its pieces and registers; the 101st generator would get -1 from the sink;
// release drops the handle.
TEST_F(ImpactKinds, DebrisRegistersItsBurstAndDropsItOnRelease) {
  using namespace Effector::debrisdef;
  static std::vector<int32_t> s_removed;
  static int32_t s_next = 0;
  s_removed.clear();
  s_next = 7;
  Effector::SDebrisSink sink;
  sink.pfnAdd = [](Effector::CGenerator*) { return s_next; };
  sink.pfnRemove = [](int32_t n) { s_removed.push_back(n); };
  Effector::SetDebrisSink(sink);
  Load(41);
  PutF(kLength, 0.5f);
  Put32(kPieces, 3);
  PutF(kSpeed, 10.0f);
  Put32(kSpeedMode, 1);
  PutF(kOffset, 2.0f);
  Commit();
  ASSERT_TRUE(Start(&m_owner));
  auto* g = static_cast<Effector::CGeneratorDebris*>(Gen());
  EXPECT_EQ(g->m_nHandle, -1);
  Frame();
  EXPECT_EQ(g->m_nHandle, 7);
  const Effector::SDebrisPiece* p = g->Pieces();
  ASSERT_NE(p, nullptr);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(p[i].fSpeed, 10.0f);
    EXPECT_GE(p[i].afOffset[0], 0.0f);
    EXPECT_LT(p[i].afOffset[0], 2.0f);
    EXPECT_GT(p[i].fPitch, 0.0f);
  }
  EXPECT_EQ(g->m_vNormal.y, 1.0f);
  for (int32_t f = 0; f < 40 && W().GetObserver(0).GetGenerators(); ++f) Frame();
  EXPECT_EQ(s_removed, std::vector<int32_t>{7});
  // A refused burst keeps -1 and releases nothing.
  s_removed.clear();
  s_next = -1;
  ASSERT_TRUE(Start(&m_owner));
  Frame();
  EXPECT_EQ(static_cast<Effector::CGeneratorDebris*>(Gen())->m_nHandle, -1);
  Reset();
  EXPECT_TRUE(s_removed.empty());
}

}  // namespace

namespace {

// With every puff gone the job gets no vertex memory, yet the record is still built (empty), so
// the draw reads no stale bytes.
TEST_F(ImpactKinds, ImpactSmokeWithoutLivePuffsStillBuildsAnEmptyRecord) {
  using namespace Effector::impactdef;
  Load(4);
  ValidImpactSmoke();
  PutF(kLifetime, 0.01f);
  Commit();
  ASSERT_TRUE(Start(&m_owner));
  for (int32_t f = 0; f < 3; ++f) Frame();
  Effector::CGenerator* g = Gen();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetVertexBytes(), 0u);
  EXPECT_FALSE(g->IsDrawable());
  const auto* r = static_cast<const Effector::SImpactSmokeRecord*>(g->m_pDrawRecord);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->pEntry, g->m_pEntry);
  EXPECT_EQ(r->pVertices, nullptr);
  EXPECT_EQ(r->nCount, 0);
}

}  // namespace
