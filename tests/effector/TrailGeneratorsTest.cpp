// The aircraft smoke trail on the library's own heaps: its ring capacity by definition, the jump
// limit, the point order of its draw record and its draw on the stand-in device.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/GeneratorTestKit.h"
#include "effector/MissileSmokePalette.h"
#include "effector/TrailGenerators.h"

namespace {

using Effector::CGeneratorAircraftSmoke;
using gentest::kFrame;
using gentest::Owner;
using namespace Effector::traildef;

class AircraftSmoke : public gentest::KindTest {
protected:
  void SetUp() override {
    gentest::KindTest::SetUp();
    Load(27);
    Put32(kLongTrail, 1);
    PutF(kLifetime, 2.0f);
    PutF(kSpacing, 1.0f);  // one segment 5 units: 80 entries
    PutF(kSizeScale, 10.0f);
    FlatCurve(kAlphaCurve);
    FlatCurve(kSizeCurve);
  }
  void TearDown() override {
    if (m_bBuilt) Gen().Release();
    gentest::KindTest::TearDown();
  }
  // Builds the smoke on a node of its own that follows the owner.
  bool Build(const Owner* pOwner, int32_t nSkill = 0) {
    Commit();
    m_node.Setup(nullptr, pOwner, false, nullptr, nullptr, nullptr, 0, 0);
    Effector::SGeneratorRequest r;
    r.pDefinition = Def();
    r.pNode = &m_node;
    r.nSkillLevel = nSkill;
    m_bBuilt = Effector::ConstructAircraftSmoke(m_aBlock, r) && Gen().m_bConstructed;
    return m_bBuilt;
  }
  void Step() {
    m_fTime += kFrame;
    m_node.RefreshOwner();
    m_node.UpdateTransform(m_fTime);
    Gen().Update(kFrame);
    Gen().m_fFade = 1.0f;
  }
  // The builder into local memory; answers the record.
  const Effector::SAircraftSmokeRecord& Record() {
    Smoke().m_pDrawRecord = m_aRecord;
    Smoke().m_pVertexData = m_afVertices;
    Smoke().PrepareDraw();
    return *reinterpret_cast<const Effector::SAircraftSmokeRecord*>(m_aRecord);
  }
  CGeneratorAircraftSmoke& Smoke() { return *reinterpret_cast<CGeneratorAircraftSmoke*>(m_aBlock); }
  // The block's generator whichever kind the definition built.
  Effector::CGenerator& Gen() { return *std::launder(reinterpret_cast<Effector::CGenerator*>(m_aBlock)); }

  alignas(16) uint8_t m_aBlock[Effector::CGeneratorHeap::kBlockSize] = {};
  alignas(16) uint8_t m_aRecord[256] = {};
  float m_afVertices[80 * 32] = {};
  Effector::CNode m_node;
  float m_fTime = 0.0f;
  bool m_bBuilt = false;
};

// Capacity C = int(trail time x 200 / (5 x spacing)); what cannot size a ring builds nothing.
TEST_F(AircraftSmoke, RingCapacityByDefinition) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float fLife, fSpacing;
    int32_t nTimed;
    float fDuration;
    int32_t nCapacity;  // -1: not built
  } kCases[] = {
      {2.0f, 1.0f, 0, 0.0f, 80},   {2.0f, 1.0f, 1, 0.5f, 20},  {2.0f, 1.0f, 1, 5.0f, 80},
      {0.0f, 1.0f, 0, 0.0f, -1},   {2.0f, 0.0f, 0, 0.0f, -1},  {2.0f, -1.0f, 0, 0.0f, -1},
      {kNaN, 1.0f, 0, 0.0f, -1},   {2.0f, kInf, 0, 0.0f, -1},  {kInf, 1.0f, 0, 0.0f, -1},
      {2.0f, 1e-9f, 0, 0.0f, -1},  {1e-3f, 1.0f, 0, 0.0f, -1}, {2.0f, 1.0f, 1, 0.0f, -1},
      {2.0f, 1.0f, 1, kNaN, -1},   {200.0f, 0.1f, 0, 0.0f, -1},
  };
  Owner owner;
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.fLife << " " << c.fSpacing << " " << c.nTimed << " " << c.fDuration);
    PutF(kLifetime, c.fLife);
    PutF(kSpacing, c.fSpacing);
    Put32(kTimed, static_cast<uint32_t>(c.nTimed));
    PutF(kDuration, c.fDuration);
    const bool bBuilt = Build(&owner);
    EXPECT_EQ(bBuilt, c.nCapacity >= 0);
    if (bBuilt) {
      EXPECT_EQ(Smoke().GetCapacity(), c.nCapacity);
      EXPECT_EQ(Smoke().GetAllocatedCount(), static_cast<uint32_t>(((c.nCapacity * 28) + 15) & ~15));
      EXPECT_EQ(Smoke().m_nEmissionMode, c.nTimed > 0 ? 1 : 2);
      EXPECT_EQ(Smoke().m_fLingerTime, c.fLife);
      Smoke().Release();
      m_bBuilt = false;
    }
    Effector::CBFX::Get().Reset();
  }
}

// A jump of 20000 units lays 10000 units of trail; a demo pool entry's jump lays none.
TEST_F(AircraftSmoke, AJumpLaysAtMost10000UnitsAndNoneForADemoEntry) {
  for (int32_t nKind : {7, Effector::kObjectKindDemoEntry}) {
    SCOPED_TRACE(nKind);
    Owner owner;
    owner.nKind = nKind;
    ASSERT_TRUE(Build(&owner));
    Step();
    owner.position = {0, 0, -20000, 1};
    Step();
    if (nKind == Effector::kObjectKindDemoEntry) {
      EXPECT_EQ(Smoke().GetWriteIndex(), 0);
      EXPECT_FALSE(Smoke().IsFull());
      EXPECT_EQ(Smoke().GetLastEmission().z, 0.0f);
    } else {
      EXPECT_NEAR(Smoke().GetLastEmission().z, -10000.0f, 0.5f);
      EXPECT_TRUE(Smoke().IsFull());  // 2000 steps through an 80-entry ring
      // The ring holds the newest 80 points, 5 units apart, ending at the emission point.
      const auto* pRing = static_cast<const Effector::SSmokeParticle*>(Smoke().GetHeapData());
      const int32_t nNewest = (Smoke().GetWriteIndex() + 79) % 80;
      EXPECT_NEAR(pRing[nNewest].z, -10000.0f, 0.5f);
      EXPECT_NEAR(pRing[Smoke().GetWriteIndex()].z, -9605.0f, 0.5f);
    }
    Smoke().Release();
    m_bBuilt = false;
    Effector::CBFX::Get().Reset();
  }
}

// All C entries alive draw C points in age order: oldest first, newest first seen from behind;
// blend mode 2 doubles alpha.
TEST_F(AircraftSmoke, AFullRingDrawsEveryPointInAgeOrderReversedFromBehind) {
  Def()[2] = 2;
  Owner owner;
  ASSERT_TRUE(Build(&owner, 3));
  for (int32_t f = 0; f < 100; ++f) {
    owner.position.z -= 6.0f;
    Step();
  }
  ASSERT_TRUE(Smoke().IsFull());
  Effector::SNodeView& view = Effector::GetMainNodeView();
  const Effector::SNodeView saved = view;
  for (float fForward : {1.0f, -1.0f}) {
    SCOPED_TRACE(fForward);
    // Moving along -z: a camera looking along +z faces the movement, so the newest come first.
    view.mtxCamera.row[2] = {0, 0, fForward, 0};
    const Effector::SAircraftSmokeRecord& r = Record();
    ASSERT_EQ(r.bFilled, 1);
    EXPECT_EQ(r.nPoints, 80);
    EXPECT_EQ(r.nSegments, 78);
    EXPECT_EQ(r.nSubdivisions, 6);
    EXPECT_EQ(r.nPalette, 3);
    EXPECT_EQ(r.pPoints, m_afVertices);
    EXPECT_EQ(r.pSubPoints, m_afVertices + 80 * 8);
    for (int32_t i = 1; i < r.nPoints; ++i) {
      const float fAge = m_afVertices[8 * i + 3], fPrevious = m_afVertices[8 * (i - 1) + 3];
      if (fForward > 0)
        EXPECT_GT(fAge, fPrevious) << i;
      else
        EXPECT_LT(fAge, fPrevious) << i;
    }
    EXPECT_FLOAT_EQ(m_afVertices[4], 2.0f);
    EXPECT_FLOAT_EQ(m_afVertices[5], 10.0f);
    // Sub-point k of the first point: the table at k x r and the parameter (k - 1) / 6.
    EXPECT_FLOAT_EQ(m_afVertices[80 * 8 + 4 * 5 + 3], 5.0f / 6.0f);
  }
  view = saved;
}

// Fewer than 3 points leave the record not filled.
TEST_F(AircraftSmoke, TwoPointsAreNotDrawn) {
  Owner owner;
  ASSERT_TRUE(Build(&owner));
  owner.position.z = -11.0f;
  Step();
  EXPECT_EQ(Smoke().GetVertexBytes(), 2 * CGeneratorAircraftSmoke::kPointBytes);
  EXPECT_EQ(Record().bFilled, 0);
}

}  // namespace

namespace {

// The palette block is 66 floats of 0..255: 255 reads 1.0; a block of another size leaves the
// previous palette.
TEST(MissileSmokePalette, LoadsExactly264BytesAndNormalizes) {
  Effector::CMissileSmokePalette& palette = Effector::CMissileSmokePalette::Get();
  const Effector::CMissileSmokePalette saved = palette;
  palette.Clear();
  EXPECT_EQ(palette.Find(1), nullptr);  // nothing loaded: the definition's colours
  std::vector<float> block(66);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>(i % 6 == 0 ? 255 : i);
  ASSERT_TRUE(palette.Load(block.data(), 264));
  EXPECT_EQ(palette.Find(1)->afA[0], 1.0f);
  EXPECT_FLOAT_EQ(palette.Find(1)->afB[2], 5.0f / 255.0f);
  EXPECT_EQ(palette.Find(11)->afA[0], 1.0f);
  EXPECT_EQ(palette.Find(0), nullptr);
  EXPECT_EQ(palette.Find(12), nullptr);
  std::vector<uint8_t> bytes(265, 0);
  for (size_t n : {size_t{0}, size_t{263}, size_t{265}}) EXPECT_FALSE(palette.Load(bytes.data(), n)) << n;
  EXPECT_FALSE(palette.Load(nullptr, 264));
  EXPECT_EQ(palette.Find(1)->afA[0], 1.0f);
  palette = saved;
}

}  // namespace

namespace {

using namespace Effector::burnerdef;

class AfterBurner : public gentest::KindTest {
protected:
  void SetUp() override {
    gentest::KindTest::SetUp();
    Load(18);
    FlatCurve(kAlphaCurve);
    FlatCurve(kSizeCurve);
    PutF(kSegmentSize, 2.0f);
    PutF(kLengthIdle, 4.0f);
    PutF(kLengthFull, 12.0f);
    Def()[kStartColour] = 255;
  }
};

// A segment count of 0 or less, or one whose vertices cannot fit the draw buffer (its byte size
// wraps at 0x08000001), builds nothing; the level of an aircraft scales alpha and sets
// the length between its idle and full values; blend mode 2 doubles alpha.
TEST_F(AfterBurner, SegmentsFollowTheAircraftsLevel) {
  for (int32_t n : {0, -3, 512, 0x08000001}) {
    Put32(kSegments, static_cast<uint32_t>(n));
    Commit();
    Owner owner;
    EXPECT_FALSE(Start(&owner)) << n;
    Effector::CBFX::Get().Reset();
  }
  Put32(kSegments, 4);
  Put32(kThrottled, 1);
  Def()[2] = 2;
  Commit();
  Effector::SGeneratorOwnerHooks hooks = gentest::ValueHooks();
  hooks.pfnAfterburnerLevel = [](const void*) { return 0.5f; };
  Effector::SetGeneratorOwnerHooks(hooks);
  Owner owner;
  owner.nKind = 3;
  owner.position = {0, 0, -20, 1};
  ASSERT_TRUE(Start(&owner));
  W().Update(kFrame);
  RenderSlots();
  Effector::CGenerator* g = Gen();
  EXPECT_EQ(g->GetVertexBytes(), 4u * 32u);
  const auto* r = static_cast<const Effector::SAfterBurnerRecord*>(g->m_pDrawRecord);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->bFilled, 1);
  EXPECT_EQ(r->nSegments, 4);
  EXPECT_FLOAT_EQ(r->afOrigin[3], 8.0f);
  const float* v = r->pSegments;
  EXPECT_FLOAT_EQ(v[8 * 2 + 0], 0.5f);  // halfway from red to black
  EXPECT_FLOAT_EQ(v[8 * 2 + 3], 1.0f);  // 1 x fade 1 x level 0.5 x 2
  EXPECT_FLOAT_EQ(v[8 * 2 + 6], 2.0f);
  EXPECT_FLOAT_EQ(v[8 * 3 + 7], 6.0f);  // 3/4 of the length
}

}  // namespace

namespace {

class ShortSmoke : public AircraftSmoke {
protected:
  void SetUp() override {
    AircraftSmoke::SetUp();
    Put32(kLongTrail, 0);
    PutF(kLength, 10.0f);  // 10 puffs, one every 0.2 s at 5 units a second
  }
  Effector::CGeneratorAircraftSmokeShort& Short() {
    return *reinterpret_cast<Effector::CGeneratorAircraftSmokeShort*>(m_aBlock);
  }
};

// N = int(length / spacing), interval spacing / (length / lifetime); what cannot size a ring
// builds nothing.
TEST_F(ShortSmoke, RingCapacityAndIntervalByDefinition) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float fLength, fSpacing, fLife;
    int32_t nCapacity;
    float fInterval;
  } kCases[] = {
      {10.0f, 1.0f, 2.0f, 10, 0.2f}, {10.0f, 3.0f, 2.0f, 3, 0.6f}, {0.0f, 1.0f, 2.0f, -1, 0.0f},
      {10.0f, 0.0f, 2.0f, -1, 0.0f}, {10.0f, 1.0f, 0.0f, -1, 0.0f}, {10.0f, 1.0f, kNaN, -1, 0.0f},
      {-10.0f, 1.0f, 2.0f, -1, 0.0f}, {1e9f, 1e-3f, 2.0f, -1, 0.0f}, {1.0f, 2.0f, 2.0f, -1, 0.0f},
  };
  Owner owner;
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.fLength << " " << c.fSpacing << " " << c.fLife);
    PutF(kLength, c.fLength);
    PutF(kSpacing, c.fSpacing);
    PutF(kLifetime, c.fLife);
    const bool bBuilt = Build(&owner);
    EXPECT_EQ(bBuilt, c.nCapacity >= 0);
    if (bBuilt) {
      EXPECT_EQ(Short().m_nCapacity, c.nCapacity);
      EXPECT_FLOAT_EQ(Short().m_fEmitInterval, c.fInterval);
      EXPECT_EQ(Short().GetVertexBytes(), 32u * static_cast<uint32_t>(c.nCapacity));
      Short().Release();
      m_bBuilt = false;
    }
    Effector::CBFX::Get().Reset();
  }
}

// Puffs along the trail: one per interval, each at its distance length x age / lifetime; a
// replay waits two frames before it takes the direction; slow motion at 0.3 holds the trail.
TEST_F(ShortSmoke, PuffsDirectionReplayDelayAndSlowMotion) {
  static bool s_bReplay = false;
  static float s_fRate = 1.0f;
  Effector::SGeneratorOwnerHooks hooks = gentest::ValueHooks();
  hooks.pfnIsReplay = [] { return s_bReplay; };
  hooks.pfnSlowMotion = [](float* pRate) {
    *pRate = s_fRate;
    return s_fRate < 1.0f;
  };
  Effector::SetGeneratorOwnerHooks(hooks);
  s_bReplay = true;
  Owner owner;
  ASSERT_TRUE(Build(&owner));
  for (int32_t f = 0; f < 60; ++f) {
    owner.position.z -= 1.0f;
    Step();
    if (f == 1) {
      EXPECT_EQ(Short().m_bDirection, 0);  // the replay's two frames
    }
  }
  EXPECT_EQ(Short().m_bDirection, 1);
  EXPECT_FLOAT_EQ(Short().m_vDirection.z, 1.0f);  // behind the travel
  EXPECT_EQ(Short().m_nWrite, 5);                 // 1 s at 0.2 s
  Gen().m_pDrawRecord = m_aRecord;
  Gen().m_pVertexData = m_afVertices;
  Short().PrepareDraw();
  const auto& r = *reinterpret_cast<const Effector::SShortSmokeRecord*>(m_aRecord);
  ASSERT_EQ(r.nCount, 5);
  EXPECT_EQ(r.pVertices, m_afVertices);
  EXPECT_FLOAT_EQ(r.afDirection[3], 10.0f);
  // The camera looks against the travel: newest first.
  const auto* pRing = static_cast<const Effector::SShortSmokeParticle*>(Short().GetHeapData());
  for (int32_t i = 0; i < r.nCount; ++i) {
    const float fAge = Short().m_fElapsed - pRing[4 - i].fStamp;
    EXPECT_NEAR(m_afVertices[8 * i + 7], 10.0f * fAge / 2.0f, 1e-4f) << i;
    EXPECT_EQ(m_afVertices[8 * i + 6], static_cast<float>(i));
  }
  s_fRate = 0.3f;
  const float fElapsed = Short().m_fElapsed;
  Step();
  EXPECT_EQ(Short().m_fElapsed, fElapsed);
  s_fRate = 1.0f;
  s_bReplay = false;
}

}  // namespace
