// The effect library's static geometry on the stand-in device: the buffers' sizes and contents
// (golden hashes and spot values), the random table's draws, the path vertex buffer, the stream
// bindings by number and the alpha test around effect draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "d3d9/sim.h"
#include "effector/EffectEngineFixture.h"
#include "effector/EffectFileBuilder.h"
#include "effector/EffectFiles.h"
#include "effector/EffectGeometry.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectLibraryScope.h"
#include "effector/EffectRandom.h"
#include "effector/PathTexture.h"
#include "engine/vgpu/VirtualGPU.h"

namespace {

using Effector::CStaticGeometry;

uint64_t Fnv(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

std::vector<uint8_t> VertexBytes(int32_t n) {
  auto* b = static_cast<VirtualGPU::CVertexBufferX360*>(CStaticGeometry::Get().GetVertexBuffer(n));
  if (!b || !b->GetD3D()) return {};
  D3DVERTEXBUFFER_DESC desc{};
  b->GetD3D()->GetDesc(&desc);
  auto* p = static_cast<const uint8_t*>(b->Lock(0, 0, 0));
  std::vector<uint8_t> v(p, p + desc.Size);
  b->Unlock();
  return v;
}

std::vector<uint16_t> IndexValues(int32_t n) {
  auto* b = static_cast<VirtualGPU::CIndexBufferX360*>(CStaticGeometry::Get().GetIndexBuffer(n));
  if (!b || !b->GetD3D()) return {};
  D3DINDEXBUFFER_DESC desc{};
  b->GetD3D()->GetDesc(&desc);
  auto* p = static_cast<const uint16_t*>(b->Lock());
  std::vector<uint16_t> v(p, p + desc.Size / 2);
  b->Unlock();
  return v;
}

float F(const std::vector<uint8_t>& b, size_t nFloat) {
  float f;
  std::memcpy(&f, b.data() + 4 * nFloat, 4);
  return f;
}

class EffectGeometryTest : public effectortest::EngineDeviceTest {
protected:
  void TearDown() override {
    Effector::CBSO::Get().Reset();
    EngineDeviceTest::TearDown();
  }
};

// Each static buffer has its size and its golden contents; buffer 1 holds 8191 quads with their
// vertex numbers.
TEST_F(EffectGeometryTest, StaticBuffersMatchTheirGoldenContents) {
  effecttest::ScopedEffectLibrary library;
  static const uint64_t kGolden[CStaticGeometry::kVertexBuffers] = {
      0xab65790d27920e83ull, 0x8dcbf8eedda7dd83ull, 0xaaddded5a7340afaull, 0xd433c6bccb16817full,
      0x37f2243cd0636a63ull, 0x2e6dc284b0f70133ull, 0x25543880e5f0b907ull, 0x3cb4b650a1b1f37bull,
      0x9cf9311cd7a1228cull, 0xfe72814514a90383ull, 0xfe72814514a90383ull, 0x2b797208ec635d83ull,
      0xe570f8e8b8a88103ull, 0xd834a3c2838bfd03ull};
  static const uint64_t kIndexGolden[CStaticGeometry::kIndexBuffers] = {0xe355a244300862faull, 0xddbfc996cd39b74bull,
                                                                        0xf7eddfe09b93016full};
  for (int32_t n = 0; n < CStaticGeometry::kVertexBuffers; ++n) {
    const std::vector<uint8_t> b = VertexBytes(n);
    EXPECT_EQ(b.size(), CStaticGeometry::VertexBufferBytes(n)) << n;
    const uint64_t h = Fnv(b.data(), b.size());
    EXPECT_EQ(h, kGolden[n]) << "vertex buffer " << n;
  }
  for (int32_t n = 0; n < CStaticGeometry::kIndexBuffers; ++n) {
    const std::vector<uint16_t> v = IndexValues(n);
    EXPECT_EQ(v.size() * 2, CStaticGeometry::IndexBufferBytes(n)) << n;
    const uint64_t h = Fnv(reinterpret_cast<const uint8_t*>(v.data()), v.size() * 2);
    EXPECT_EQ(h, kIndexGolden[n]) << "index buffer " << n;
  }
  // Spot values the hashes stand for.
  const std::vector<uint8_t> b1 = VertexBytes(1);
  ASSERT_EQ(b1.size(), 1048448u);
  const size_t last = 8 * (4 * 8190 + 3);  // quad 8190, corner 3
  EXPECT_EQ(F(b1, last + 0), -1.0f);
  EXPECT_EQ(F(b1, last + 1), -1.0f);
  EXPECT_EQ(F(b1, last + 2), 0.0f);
  EXPECT_EQ(F(b1, last + 3), 1.0f);
  for (int k = 4; k < 8; ++k) EXPECT_EQ(F(b1, last + k), 32763.0f);
  const std::vector<uint8_t> b0 = VertexBytes(0);
  EXPECT_EQ(F(b0, 4 * 1 + 0), 1.0f);
  EXPECT_EQ(F(b0, 4 * 5 + 2), 1.0f);  // the quad again
  const std::vector<uint8_t> b5 = VertexBytes(5);
  EXPECT_EQ(F(b5, 4 * 1), -1.0f);                 // side -1 first
  EXPECT_FLOAT_EQ(F(b5, 4 * 6 + 2), 1.0f / 6.0f);  // quad 1 (k = 1), third corner: t = 1/6
  EXPECT_EQ(F(b5, 4 * 6 + 3), 1.0f);
  EXPECT_EQ(F(b5, 4 * 29), 1.0f);  // side +1's first quad, second corner
  const std::vector<uint8_t> b8 = VertexBytes(8);
  EXPECT_FLOAT_EQ(F(b8, 1), std::cos(2.0f * 3.14159265f / 17.0f));
  EXPECT_FLOAT_EQ(F(b8, 8 * 1 + 7), 1.0f / 13.0f);
  const std::vector<uint8_t> b13 = VertexBytes(13);
  EXPECT_EQ(F(b13, 4 * 7 + 3), -1.0f);
  const std::vector<uint16_t> i0 = IndexValues(0);
  EXPECT_EQ(i0[0], 2);
  EXPECT_EQ(i0[1], 3);
  EXPECT_EQ(i0[2], 48);
  EXPECT_EQ(i0[5], 51);
  EXPECT_EQ(i0[6], 96);
  EXPECT_EQ(i0[21841], static_cast<uint16_t>(48 * 5460 + 3));
  const std::vector<uint16_t> i1 = IndexValues(1);
  EXPECT_EQ(std::vector<uint16_t>(i1.begin() + 6, i1.begin() + 12), (std::vector<uint16_t>{4, 5, 6, 7, 4, 6}));
  const std::vector<uint16_t> i2 = IndexValues(2);
  EXPECT_EQ(i2[65531], 65531);
}

// The random table takes the source's first 524288 draws after its set-up, two per component.
TEST_F(EffectGeometryTest, TheRandomTableTakesTheFirstDrawsAfterSetUp) {
  effecttest::ScopedEffectLibrary library;
  Effector::EffectRandom fresh;
  fresh.Init();
  const std::vector<uint8_t> b3 = VertexBytes(3);
  ASSERT_EQ(b3.size(), 1048576u);
  for (size_t i = 0; i < 8; ++i) {
    const float a = fresh.Next(), c = fresh.Next();
    EXPECT_EQ(F(b3, i), (a + c) / 2.0f) << i;
  }
  for (uint32_t i = 16; i < CStaticGeometry::kRandomDraws; ++i) fresh.Next();
  EXPECT_EQ(Effector::EffectRandom::Get().GetSeed(), fresh.GetSeed());
}

// Number 3 through BindStaticGeometry is the random table on stream 0 stride 16; only
// BindRandomTable puts it on stream 3; 6 binds two streams of stride 32; above 13 nothing.
TEST_F(EffectGeometryTest, BindingsByNumber) {
  effecttest::ScopedEffectLibrary library;
  auto* p3 = static_cast<VirtualGPU::CVertexBufferX360*>(CStaticGeometry::Get().GetVertexBuffer(3));
  Effector::BindStaticGeometry(3, 32);
  d3d9sim::StreamBinding s = d3d9sim::BoundStreamSource(m_pDevice, 0);
  EXPECT_EQ(s.pBuffer, p3->GetD3D());
  EXPECT_EQ(s.uOffset, 32u);
  EXPECT_EQ(s.uStride, 16u);
  EXPECT_EQ(d3d9sim::BoundStreamSource(m_pDevice, 3).pBuffer, nullptr);
  Effector::BindRandomTable(10.7f);
  s = d3d9sim::BoundStreamSource(m_pDevice, 3);
  EXPECT_EQ(s.pBuffer, p3->GetD3D());
  EXPECT_EQ(s.uOffset, 40u);
  EXPECT_EQ(s.uStride, 16u);
  Effector::BindStaticGeometry(6, 64);
  EXPECT_EQ(d3d9sim::BoundStreamSource(m_pDevice, 0).uStride, 32u);
  EXPECT_EQ(d3d9sim::BoundStreamSource(m_pDevice, 1).uOffset, 80u);
  EXPECT_EQ(d3d9sim::BoundStreamSource(m_pDevice, 1).uStride, 32u);
  Effector::BindStaticGeometry(1, 0);
  EXPECT_EQ(d3d9sim::BoundStreamSource(m_pDevice, 0).uStride, 32u);
  Effector::BindStaticGeometry(4, 0);
  EXPECT_EQ(d3d9sim::BoundStreamSource(m_pDevice, 0).uStride, 16u);
  d3d9sim::ClearCalls();
  Effector::BindStaticGeometry(14, 0);
  Effector::BindStaticGeometry(-1, 0);
  EXPECT_EQ(d3d9sim::CountCalls("SetStreamSource"), 0u);
}

// Each path entry starts where the previous one's 2P vertices end; vertex k of a run is
// (k, value of particle P - 1 - k); all-empty entries leave the table at 0 and the buffer empty.
TEST_F(EffectGeometryTest, PathVerticesFollowThePathFile) {
  effecttest::ScopedEffectLibrary library;
  Effector::PathTexture* t = Effector::PathTexture::GetInstance();
  ASSERT_NE(t, nullptr);
  std::vector<uint8_t> bso = effecttest::BuildBso({{0x1, 3, 1}, {0x2, 0, 4}, {0x3, 2, 1}});
  ASSERT_TRUE(Effector::CBSO::Get().Load(bso.data(), bso.size()));
  t->Build();  // builds the path vertices after the texture
  const CStaticGeometry& g = CStaticGeometry::Get();
  EXPECT_EQ(g.GetPathStart(0), 0);
  EXPECT_EQ(g.GetPathStart(1), 6);
  EXPECT_EQ(g.GetPathStart(2), 6);
  EXPECT_EQ(g.GetPathVertexCount(), 10);
  const std::vector<uint8_t> b9 = VertexBytes(9);
  const float expected[] = {0, 2, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0,
                            0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  for (size_t i = 0; i < sizeof expected / 4; ++i) EXPECT_EQ(F(b9, i), expected[i]) << i;
  Effector::BindPathVertices(1, 2);
  d3d9sim::StreamBinding s = d3d9sim::BoundStreamSource(m_pDevice, 10);
  EXPECT_EQ(s.uOffset, 16u * 7u);
  EXPECT_EQ(s.uStride, 16u);

  std::vector<uint8_t> empty = effecttest::BuildBso({{0x1, 0, 3}, {0x2, 0, 1}});
  ASSERT_TRUE(Effector::CBSO::Get().Load(empty.data(), empty.size()));
  t->Build();
  EXPECT_EQ(g.GetPathStart(0), 0);
  EXPECT_EQ(g.GetPathStart(1), 0);
  EXPECT_EQ(g.GetPathStart(2), 0);
  EXPECT_EQ(g.GetPathVertexCount(), 0);

  // More than 4096 vertices: what fits.
  std::vector<uint8_t> big = effecttest::BuildBso({{0x1, 3000, 1}, {0x2, 5, 1}});
  ASSERT_TRUE(Effector::CBSO::Get().Load(big.data(), big.size()));
  t->Build();
  EXPECT_EQ(g.GetPathVertexCount(), CStaticGeometry::kPathVertices);
  EXPECT_EQ(g.GetPathStart(1), CStaticGeometry::kPathVertices);
}

// With byte 7 at 0 the draw touches neither the alpha test nor a preset; above 0 in a pass that
// allows it, preset 31 and compare 1 with the definition's reference, then preset 32 and
// compare 3 with reference 0.
TEST_F(EffectGeometryTest, TheAlphaTestWrapsOnlyDefinitionsThatAskForIt) {
  effecttest::ScopedEffectLibrary library;
  Effector::CCommonParameter* common = Effector::CLibrary::GetCommonParameter();
  ASSERT_NE(common, nullptr);
  common->ApplyLayerConstants(0, 2, 0);  // the layer that allows alpha testing
  ASSERT_EQ(common->GetLayerState().bAlphaTest, 1);
  uint8_t def[352] = {};
  def[10] = 0x40;
  m_pDevice->BeginScene();
  d3d9sim::ClearCalls();
  Effector::DrawIndexedEffect(def, 1, 3, 6);
  EXPECT_EQ(d3d9sim::CountCalls("SetRenderState"), 0u);
  EXPECT_EQ(d3d9sim::CountCalls("DrawIndexedPrimitive"), 1u);
  Effector::DrawEffectVertices(def, 3, 0, 6);
  EXPECT_EQ(d3d9sim::CountCalls("SetRenderState"), 0u);

  def[7] = 1;
  d3d9sim::ClearCalls();
  Effector::DrawIndexedEffect(def, 1, 3, 6);
  EXPECT_GT(d3d9sim::CountCalls("SetRenderState"), 0u);
  EXPECT_EQ(d3d9sim::RenderState(m_pDevice, D3DRS_ALPHAREF), 0u);  // reference 0 after
  bool bSawReference = false;
  for (const std::string& c : d3d9sim::Calls()) bSawReference |= c == "SetRenderState 24 0x00000040";
  EXPECT_TRUE(bSawReference);
  // A pass without alpha testing leaves it alone.
  common->ApplyLayerConstants(0, 3, 0);
  d3d9sim::ClearCalls();
  Effector::DrawIndexedEffect(def, 1, 3, 6);
  EXPECT_EQ(d3d9sim::CountCalls("SetRenderState"), 0u);
  m_pDevice->EndScene();
}

// The atlas rectangles in page units and the blend presets by the blend byte.
TEST_F(EffectGeometryTest, AtlasRectanglesAndPageSizes) {
  uint8_t def[352] = {};
  uint8_t atlas[16];
  const uint16_t w[8] = {512, 256, 128, 64, 1024, 2048, 0, 32};
  std::memcpy(atlas, w, 16);
  float a[4], b[4];
  Effector::GetAtlasRectA(atlas, def, a);
  Effector::GetAtlasRectB(atlas, def, b);
  EXPECT_EQ(Effector::GetAtlasPageSize(def), 2048.0f);
  EXPECT_EQ(a[0], 0.25f);
  EXPECT_EQ(b[1], 1.0f);
  def[1] = 2;
  Effector::GetAtlasRectA(atlas, def, a);
  EXPECT_EQ(a[0], 1.0f);
  EXPECT_EQ(a[3], 0.125f);
  EXPECT_FLOAT_EQ(Effector::ByteToUnit(255), 1.0f);
  EXPECT_FLOAT_EQ(Effector::ByteToUnit(51), 0.2f);
}

}  // namespace
