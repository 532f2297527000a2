// The trail segment table on the stand-in device: reserving segments, the vertex fill of the
// four trail kinds from the record buffer's points, and the stream bindings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/FrameParity.h"
#include "d3d9/sim.h"
#include "effector/EffectCurves.h"
#include "effector/EffectEngineFixture.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectLibraryScope.h"
#include "effector/EffectRandom.h"
#include "effector/TrailSegments.h"
#include "effector/Worker.h"
#include "engine/vgpu/VirtualGPU.h"

namespace {

using Effector::STrailSegment;
using Effector::TrailSegments;

constexpr float kSentinel = -12345.0f;

Effector::SKeyCurve Linear(uint8_t a, uint8_t b) {
  Effector::SKeyCurve c{};
  c.v[0] = a;
  c.t[0] = 0;
  for (int i = 1; i < 16; ++i) c.v[i] = b, c.t[i] = 255;
  return c;
}

void PutF(uint8_t* d, size_t at, float f) { std::memcpy(d + at, &f, 4); }
void PutCurve(uint8_t* d, size_t at, const Effector::SKeyCurve& c) { std::memcpy(d + at, &c, sizeof c); }
float Curve(const uint8_t* d, size_t at, float x) {
  Effector::SKeyCurve c;
  std::memcpy(&c, d + at, sizeof c);
  return Effector::EvalKeyCurve(c, x, 1.0f);
}

class TrailSegmentsTest : public effectortest::EngineDeviceTest {
protected:
  void SetUp() override {
    EngineDeviceTest::SetUp();
    m_nSavedParity = g_nFrameParity.load();
    g_nFrameParity.store(0);
    m_pLibrary = std::make_unique<effecttest::ScopedEffectLibrary>();
    ASSERT_TRUE(m_pLibrary->IsOwn());
    ASSERT_TRUE(Trails().HasBuffers());
    Trails().ResetFrame();
  }
  void TearDown() override {
    m_pLibrary.reset();
    g_nFrameParity.store(m_nSavedParity);
    EngineDeviceTest::TearDown();
  }
  static TrailSegments& Trails() { return TrailSegments::Get(); }
  static Effector::CRecordBuffer& Records() { return *Effector::CLibrary::GetRecordBuffer(); }
  static float* RecordElement(int32_t n) { return static_cast<float*>(Records().GetElement(n)); }
  // The half's buffer as floats, from a copy.
  static std::vector<float> Vertices(uint32_t nHalf) {
    auto* p = static_cast<const float*>(Trails().GetBuffer(nHalf)->Lock(0, 0, 0));
    std::vector<float> v(p, p + TrailSegments::kBufferBytes / 4);
    Trails().GetBuffer(nHalf)->Unlock();
    return v;
  }
  static void FillSentinel(uint32_t nHalf) {
    auto* p = static_cast<float*>(Trails().GetBuffer(nHalf)->Lock(0, 0, 0));
    for (uint32_t i = 0; i < 4096; ++i) p[i] = kSentinel;
    Trails().GetBuffer(nHalf)->Unlock();
  }

  int32_t m_nSavedParity = 0;
  std::unique_ptr<effecttest::ScopedEffectLibrary> m_pLibrary;
};

// At most 511 segments a frame, none of no elements, and the elements stay below 0x40000; the
// worker's end-of-frame reset starts again at segment 0.
TEST_F(TrailSegmentsTest, TheFiveHundredTwelfthSegmentIsRefused) {
  uint8_t def[352] = {15};
  int32_t n = 7;
  EXPECT_EQ(Trails().Add(def, 0, &n), nullptr);
  EXPECT_EQ(n, -1);
  for (int32_t i = 0; i < 511; ++i) {
    STrailSegment* r = Trails().Add(def, 2, &n);
    ASSERT_NE(r, nullptr) << i;
    EXPECT_EQ(n, i);
    EXPECT_EQ(r->uVertexStart, static_cast<uint32_t>(2 * i));
    EXPECT_EQ(r->uElementCount, 2u);
  }
  EXPECT_EQ(Trails().Add(def, 2, &n), nullptr);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(Trails().GetSegmentCount(), 511);
  EXPECT_EQ(Trails().GetElementCount(), 1022u);

  Effector::CWorker::Get()->ResetTrailCounters();
  EXPECT_EQ(Trails().GetSegmentCount(), 0);
  EXPECT_EQ(Trails().GetElementCount(), 0u);
  ASSERT_NE(Trails().Add(def, 0x3FFFF, &n), nullptr);  // reaches 0x3FFFF
  EXPECT_EQ(n, 0);
  EXPECT_EQ(Trails().Add(def, 1, &n), nullptr);  // would reach 0x40000
  Trails().ResetFrame();
  // The other half's slots.
  g_nFrameParity.store(1);
  STrailSegment* r = Trails().Add(def, 4, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(r, Trails().GetSegment(1, 0));
  EXPECT_NE(r, Trails().GetSegment(0, 0));
}

// Ten missile-smoke points in the 12-vertex mode: 120 vertices weighed between each point's
// birth and the next one's, then 10 more of each point's own age: 130 vertices of 32 bytes.
TEST_F(TrailSegmentsTest, TenMissileSmokePointsWriteOneHundredThirtyVertices) {
  uint8_t def[352] = {1};
  def[2] = 2;  // the first curve doubled
  PutF(def, 264, 4.0f);
  PutCurve(def, 136, Linear(0, 255));
  PutCurve(def, 168, Linear(255, 0));
  PutCurve(def, 200, Linear(51, 51));
  PutCurve(def, 232, Linear(0, 102));
  Effector::SBlockRecord* pRun = Records().Alloc(21);
  ASSERT_NE(pRun, nullptr);
  const int32_t at = pRun->nOffset;
  for (int32_t j = 0; j <= 10; ++j) {
    float* b = RecordElement(at + 2 * j);
    b[3] = 0.2f * static_cast<float>(j);  // birth
    if (j < 10) {
      float* p = RecordElement(at + 2 * j + 1);
      p[0] = 100.0f + j, p[1] = 200.0f + j, p[2] = 300.0f + j;
    }
  }
  FillSentinel(0);
  int32_t n = -1;
  STrailSegment* r = Trails().Add(def, 260, &n);
  ASSERT_NE(r, nullptr);
  r->nPointCount = 10;
  r->nPointStart = at;
  r->fNow = 2.5f;
  EXPECT_EQ(TrailSegments::FilledElements(def, *r), 260u);
  Trails().Fill();
  const std::vector<float> v = Vertices(0);
  EXPECT_NE(v[8 * 129], kSentinel);
  EXPECT_EQ(v[8 * 130], kSentinel);  // nothing past the 130th vertex
  // Point 3, vertex 6: half-way between its birth and point 4's.
  const float l = 0.25f;
  float age = (2.5f - 0.6f) * l * 0.5f + 0.5f * (2.5f - 0.8f) * l;
  float x = age * 255.0f / 256.0f;
  const float* p = &v[8 * (12 * 3 + 6)];
  EXPECT_FLOAT_EQ(p[0], 2.0f * Curve(def, 136, x));
  EXPECT_FLOAT_EQ(p[1], Curve(def, 168, x));
  EXPECT_FLOAT_EQ(p[2], Curve(def, 200, x));
  EXPECT_FLOAT_EQ(p[3], Curve(def, 232, x));
  EXPECT_EQ(p[4], 103.0f);
  EXPECT_EQ(p[5], 203.0f);
  EXPECT_EQ(p[6], 303.0f);
  EXPECT_EQ(p[7], 6.0f);
  // The second run: point j at its own age, numbered j.
  age = (2.5f - 1.4f) * l;
  x = age * 255.0f / 256.0f;
  p = &v[8 * (120 + 7)];
  EXPECT_FLOAT_EQ(p[1], Curve(def, 168, x));
  EXPECT_EQ(p[4], 107.0f);
  EXPECT_EQ(p[7], 7.0f);
  // Point 9 ends on the birth the run leaves after it.
  p = &v[8 * (12 * 9 + 11)];
  age = (2.5f - 1.8f) * l * (1.0f / 12.0f) + (11.0f / 12.0f) * (2.5f - 2.0f) * l;
  EXPECT_FLOAT_EQ(p[1], Curve(def, 168, age * 255.0f / 256.0f));
  Records().Free(pRun);
}

// One vertex per point in the single-vertex mode, weighed from the start to the end time.
TEST_F(TrailSegmentsTest, SingleVertexMissileSmokeWeighsTheSegmentTimes) {
  uint8_t def[352] = {1};
  PutF(def, 264, 1.0f);
  PutCurve(def, 136, Linear(0, 255));
  Effector::SBlockRecord* pRun = Records().Alloc(9);
  ASSERT_NE(pRun, nullptr);
  FillSentinel(0);
  int32_t n = -1;
  STrailSegment* r = Trails().Add(def, 8, &n);
  ASSERT_NE(r, nullptr);
  r->nPointCount = 4;
  r->nPointStart = pRun->nOffset;
  r->bSingleVertex = 1;
  r->fNow = 1.0f;
  r->fStartTime = 0.2f;
  r->fEndTime = 0.9f;
  EXPECT_EQ(TrailSegments::FilledElements(def, *r), 8u);
  Trails().Fill();
  const std::vector<float> v = Vertices(0);
  EXPECT_EQ(v[8 * 4], kSentinel);
  for (int32_t j = 0; j < 4; ++j) {
    const float q = static_cast<float>(j) / 4.0f;
    const float age = 0.8f * (1.0f - q) + q * 0.1f;
    EXPECT_FLOAT_EQ(v[8 * j], Curve(def, 136, age * 255.0f / 256.0f)) << j;
    EXPECT_EQ(v[8 * j + 7], static_cast<float>(j));
  }
  Records().Free(pRun);
}

// Rising smoke: a particle's random numbers come from its emission number, the same in every
// frame; colours blend from the start to the end bytes.
TEST_F(TrailSegmentsTest, RisingSmokeParticlesKeepTheirRandomNumbers) {
  uint8_t def[352] = {2};
  PutF(def, 212, 2.0f);   // life
  PutF(def, 252, 0.25f);  // emission interval
  PutF(def, 236, 0.0f);   // numbered from the newest
  PutCurve(def, 108, Linear(0, 255));
  PutCurve(def, 76, Linear(255, 0));
  def[68] = 255, def[69] = 0, def[70] = 51;
  def[72] = 0, def[73] = 255, def[74] = 51;
  int32_t n = -1;
  STrailSegment* r = Trails().Add(def, 15, &n);
  ASSERT_NE(r, nullptr);
  r->nPointCount = 5;
  r->nNewestIndex = 20;
  r->fNow = 5.5f;
  Trails().Fill();
  const std::vector<float> a = Vertices(0);
  Effector::EffectRandom& random = Effector::EffectRandom::Get();
  for (int32_t j = 0; j < 5; ++j) {
    const int32_t m = 20 - j;
    const float x = std::min(1.0f, std::max(0.0f, (5.5f - m * 0.25f) / 2.0f)) * 255.0f / 256.0f;
    random.PushSeed(static_cast<uint32_t>(3 * m));
    const int32_t s = random.NextSeedValue();
    random.PopSeed();
    random.PushSeed(static_cast<uint32_t>(s));
    const float r0 = random.Next(), r1 = random.Next(), r2 = random.Next();
    random.PopSeed();
    const float* p = &a[12 * j];
    EXPECT_EQ(p[0], r0) << j;
    EXPECT_EQ(p[1], r1) << j;
    EXPECT_EQ(p[2], r2) << j;
    EXPECT_EQ(p[3], 0.0f);
    EXPECT_FLOAT_EQ(p[4], Curve(def, 108, x));
    EXPECT_FLOAT_EQ(p[8], 1.0f - x);
    EXPECT_FLOAT_EQ(p[9], x);
    EXPECT_FLOAT_EQ(p[10], 0.2f);
    EXPECT_FLOAT_EQ(p[11], Curve(def, 76, x));
  }
  random.Next();  // the library's sequence moves on; the particles do not
  r->fNow = 5.5f;
  Trails().Fill();
  const std::vector<float> b = Vertices(0);
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 60, b.begin()));
}

// Line vapour reads every second element from one after the first, tank smoke consecutive
// ones; ages are limited to 1 but a point born after now keeps its age below 0.
TEST_F(TrailSegmentsTest, VapourAndTankSmokeAgesAreNotRaisedToZero) {
  uint8_t vapour[352] = {15}, tank[352] = {16};
  for (uint8_t* d : {vapour, tank}) {
    PutF(d, 128, 2.0f);
    PutCurve(d, 64, Linear(0, 255));
    PutCurve(d, 96, Linear(255, 0));
  }
  Effector::SBlockRecord* pRun = Records().Alloc(8);
  ASSERT_NE(pRun, nullptr);
  const int32_t at = pRun->nOffset;
  for (int32_t e = 0; e < 8; ++e) RecordElement(at + e)[3] = 0.5f * static_cast<float>(e);
  FillSentinel(0);
  int32_t n = -1;
  STrailSegment* rv = Trails().Add(vapour, 3, &n);
  rv->nPointCount = 3;
  rv->nPointStart = at;
  rv->fNow = 2.0f;
  STrailSegment* rt = Trails().Add(tank, 4, &n);
  rt->nPointCount = 4;
  rt->nPointStart = at;
  rt->fNow = -1.0f;
  Trails().Fill();
  const std::vector<float> v = Vertices(0);
  for (int32_t j = 0; j < 3; ++j) {
    float age = (2.0f - 0.5f * static_cast<float>(1 + 2 * j)) / 2.0f;
    const float x = std::min(age, 1.0f) * 255.0f / 256.0f;
    EXPECT_FLOAT_EQ(v[4 * j], Curve(vapour, 64, x)) << j;
    EXPECT_FLOAT_EQ(v[4 * j + 1], Curve(vapour, 96, x)) << j;
    EXPECT_EQ(v[4 * j + 2], 0.0f);
  }
  EXPECT_LT(v[4 * 2], 0.0f);  // point 2 was born at 2.5
  for (int32_t j = 0; j < 4; ++j) {
    const float age = (-1.0f - 0.5f * static_cast<float>(j)) / 2.0f;
    EXPECT_FLOAT_EQ(v[4 * (3 + j)], Curve(tank, 64, age * 255.0f / 256.0f)) << j;
  }
  EXPECT_EQ(v[4 * 7], kSentinel);
  Records().Free(pRun);
}

// With stride scale 2 and base 32 the stride is 64, the next binding has scale 1 again; b and c
// read one and two elements later; one stream keeps the scale.
TEST_F(TrailSegmentsTest, StrideScaleAppliesToOneBinding) {
  uint8_t def[352] = {15};
  int32_t n = -1;
  Trails().Add(def, 6, &n);
  STrailSegment* r = Trails().Add(def, 20, &n);
  ASSERT_EQ(n, 1);
  r->nStrideBase = 32;
  Trails().SetStrideScale(2.0f);
  Trails().BindStreams(0, n, 9, 10, 11);
  d3d9sim::StreamBinding s = d3d9sim::BoundStreamSource(m_pDevice, 9);
  EXPECT_NE(s.pBuffer, nullptr);
  EXPECT_EQ(s.uOffset, 96u);
  EXPECT_EQ(s.uStride, 64u);
  EXPECT_EQ(d3d9sim::BoundStreamSource(m_pDevice, 10).uOffset, 112u);
  EXPECT_EQ(d3d9sim::BoundStreamSource(m_pDevice, 11).uOffset, 128u);
  EXPECT_EQ(d3d9sim::BoundStreamSource(m_pDevice, 11).uStride, 64u);
  EXPECT_EQ(Trails().GetStrideScale(), 1.0f);
  Trails().BindStreams(0, n, 9, -1, 11);
  EXPECT_EQ(d3d9sim::BoundStreamSource(m_pDevice, 9).uStride, 32u);
  EXPECT_EQ(d3d9sim::BoundStreamSource(m_pDevice, 11).uStride, 64u);  // untouched
  Trails().SetStrideScale(1.0f / 12.0f);
  r->nStrideBase = 384;
  Trails().BindStream(0, n, 13, 3);
  s = d3d9sim::BoundStreamSource(m_pDevice, 13);
  EXPECT_EQ(s.uOffset, 96u + 48u);
  EXPECT_EQ(s.uStride, 32u);
  EXPECT_EQ(Trails().GetStrideScale(), 1.0f / 12.0f);
  Trails().BindStreams(0, -1, 14, -1, -1);
  EXPECT_EQ(d3d9sim::BoundStreamSource(m_pDevice, 14).pBuffer, nullptr);
  Trails().SetStrideScale(1.0f);
}

}  // namespace
