// The 3D sprite, polygon, particle, primitive and line requests on the Direct3D stand-in: what
// they draw, the states their flags set, and the defaults every request leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d9/sim.h"
#include "engine/draw/DynamicVertexBuffer.h"
#include "engine/frontend/ModelFixture.h"
#include "engine/frontend/SpriteRequests.h"
#include "engine/system/RenderContext.h"

namespace {

using QX::Draw::DynamicVertexBuffer;

// Supplies a Direct3D device and a registered dynamic vertex buffer to each test. A buffer that is
// already registered is shared and left in place. Otherwise the fixture registers its own
// m_buffer, and a null m_pPrevious tells TearDown that this one has to be undone.
class SpriteRequestTest : public modeltest::ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    m_pDevice = QX::System::DeviceState::Get().GetDevice();
    ASSERT_NE(m_pDevice, nullptr);
    m_pPrevious = DynamicVertexBuffer::GetInstance();
    if (!m_pPrevious) {
      ASSERT_EQ(m_buffer.Create(m_pDevice, 1u << 20), 1);
      DynamicVertexBuffer::SetInstance(&m_buffer);
    }
    m_pDevice->BeginScene();
    // Cleared last, so calls logged during set-up cannot be counted as a test's draws.
    d3d9sim::ClearCalls();
  }
  void TearDown() override {
    m_pDevice->EndScene();
    // The instance pointer is reset before the release, so it does not refer to a released buffer.
    if (!m_pPrevious) {
      DynamicVertexBuffer::SetInstance(nullptr);
      m_buffer.Release();
    }
    ModelTest::TearDown();
  }
  DWORD RS(D3DRENDERSTATETYPE s) const { return d3d9sim::RenderState(m_pDevice, s); }
  // These are D3DCULL_CW, alpha testing off, depth writes on and D3DCMP_LESSEQUAL. A request that
  // changes one of them has to set it back before Execute returns.
  void ExpectDefaults() const {
    EXPECT_EQ(RS(D3DRS_CULLMODE), 2u);
    EXPECT_EQ(RS(D3DRS_ALPHATESTENABLE), 0u);
    EXPECT_EQ(RS(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(RS(D3DRS_ZFUNC), 4u);
  }
  // The log also holds state calls. The prefix test keeps DrawPrimitive and DrawIndexedPrimitive
  // entries, in call order.
  static std::vector<std::string> Draws() {
    std::vector<std::string> out;
    for (const std::string& c : d3d9sim::Calls())
      if (c.rfind("Draw", 0) == 0) out.push_back(c);
    return out;
  }
  IDirect3DDevice9* m_pDevice = nullptr;
  DynamicVertexBuffer* m_pPrevious = nullptr;
  DynamicVertexBuffer m_buffer;
  // Zeroed source of 3072 bytes. The strip of six 64-byte vertices below reads 384 of them.
  float m_aVertices[64 * 12] = {};
};

TEST_F(SpriteRequestTest, LinesOfTwoPointsDrawNothingAndThreeDrawTwoSegments) {
  QX::Line::RequestLine3d two(nullptr, nullptr, m_aVertices, 2, 0);
  two.Execute();
  EXPECT_TRUE(Draws().empty());
  QX::Line::RequestLine3d three(nullptr, nullptr, m_aVertices, 3, 0);
  three.Execute();
  ASSERT_EQ(Draws().size(), 1u);
  // The logged numbers are the primitive type, start vertex and primitive count: 3 is
  // D3DPT_LINESTRIP, and three points give 3 - 1 = 2 segments.
  EXPECT_EQ(Draws()[0], "DrawPrimitive 3 0 2");
}

TEST_F(SpriteRequestTest, PrimitiveCounts) {
  using QX::Primitive::PrimitiveCount;
  // Left-over vertices are dropped: 7 in a triangle list give 7 / 3 = 2. Counts too small for one
  // primitive must give 0, because an unsigned 1 - 2 for the fan or 0 - 1 for the line strip would
  // wrap to a huge number. Type 9 is no Direct3D primitive type and also gives 0.
  const struct {
    uint32_t type, n, count;
  } cases[] = {{D3DPT_TRIANGLELIST, 7, 2}, {D3DPT_TRIANGLESTRIP, 7, 5}, {D3DPT_TRIANGLEFAN, 1, 0},
               {D3DPT_LINELIST, 5, 2},     {D3DPT_LINESTRIP, 0, 0},     {D3DPT_POINTLIST, 3, 3},
               {9, 9, 0}};
  for (const auto& c : cases) EXPECT_EQ(PrimitiveCount(c.type, c.n), c.count) << c.type << " " << c.n;
  QX::Primitive::RequestPrimitive3d r(nullptr, nullptr, nullptr, 7, m_aVertices);
  r.Execute();
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0], "DrawPrimitive 4 0 2");
}

TEST_F(SpriteRequestTest, TheLaterAlphaSettingOfAPrimitiveWinsAndDefaultsReturn) {
  QX::Primitive::RequestPrimitive3d r(nullptr, nullptr, nullptr, 3, m_aVertices);
  r.m_states.nFlags = 0x40 | (5u << 22) | 0x100 | 0x200 | 0x20;
  r.m_states.nAlphaRef = 0x33;
  r.Execute();
  // The log is searched instead of the device state, because Execute has already put the defaults
  // back by now.
  const std::vector<std::string> calls = d3d9sim::Calls();
  std::string lastFunc;
  for (const std::string& c : calls)
    if (c.rfind("SetRenderState 25 ", 0) == 0) lastFunc = c;
  // State 25 is D3DRS_ALPHAFUNC, and its last write is the one in force. The expected 5,
  // D3DCMP_GREATER, is the number placed at bit 22 of the flags.
  EXPECT_EQ(lastFunc, "SetRenderState 25 0x00000005");
  bool bNoCull = false;
  for (const std::string& c : calls) bNoCull |= c == "SetRenderState 22 0x00000001";
  EXPECT_TRUE(bNoCull);
  ExpectDefaults();
}

TEST_F(SpriteRequestTest, EveryRequestLeavesTheDefaults) {
  QxSpriteObject o{};
  o.nFlags = 0x80 | 0x200 | 0x400 | (3u << 27);
  QX::Sprite::RequestSprite3d sprite(nullptr, nullptr, nullptr, &o, 0.0f);
  QX::Sprite::RequestSpritePoly3d poly(nullptr, nullptr, nullptr, 0x100 | 0x200, 5, m_aVertices, 0.0f);
  QxParticle p{};
  QX::Sprite::RequestParticle3d particle(nullptr, nullptr, nullptr, &p, 0x400, 0.0f);
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  QX::Primitive::RequestPrimitiveIndexed3d indexed(nullptr, nullptr, nullptr, 4, m_aVertices, 6, indices);
  indexed.m_states.nFlags = 0x80 | 0x10;
  QX::Draw::IRequestBase* all[] = {&sprite, &poly, &particle, &indexed};
  // Four sprite corners form a strip of 2 triangles and five polygon vertices one of 3. The null
  // entry stands for the zeroed particle, which draws nothing but must still leave the defaults.
  const char* draws[] = {"DrawPrimitive 5 0 2", "DrawPrimitive 5 0 3", nullptr, "DrawIndexedPrimitive 4 0 0 4"};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    d3d9sim::ClearCalls();
    all[i]->Execute();
    const std::vector<std::string> d = Draws();
    if (draws[i]) {
      ASSERT_EQ(d.size(), 1u);
      // Only the start of the entry is compared, because the start index of the indexed draw
      // depends on where its indices landed in the shared buffer.
      EXPECT_EQ(d[0].rfind(draws[i], 0), 0u) << d[0];
    } else {
      EXPECT_TRUE(d.empty());
    }
    ExpectDefaults();
  }
}

TEST_F(SpriteRequestTest, ADescriptorGivesKindLayoutStatesAndReadySources) {
  using QX::Primitive::PrimitiveDescriptor;
  // A strip of layout 0 (64-byte vertices): 6 vertices draw 4 triangles with kind 20's stride.
  PrimitiveDescriptor strip;
  strip.nKind = 0;
  strip.nLayout = 0;
  strip.nFlags = 0x20 | QX::Primitive::kPrimitiveHandBack;
  // Filled by the constructor of request a, then used as the vertex source of request b, so a has
  // to be built first.
  QX::Draw::DynamicAllocation back;
  strip.pHandBack = &back;
  strip.afKept[0] = 2.5f;
  QX::Primitive::RequestPrimitive3d a(nullptr, nullptr, nullptr, strip, 6, m_aVertices);
  EXPECT_EQ(a.m_states.nKind, 20u);
  EXPECT_EQ(a.m_states.nStride, 64u);
  EXPECT_EQ(a.m_afKept[0], 2.5f);
  ASSERT_NE(a.m_vertices.pVertexBuffer, nullptr);
  EXPECT_EQ(back.nOffset, a.m_vertices.nOffset);
  EXPECT_EQ(back.pVertexBuffer, a.m_vertices.pVertexBuffer);
  a.Execute();
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0], "DrawPrimitive 5 0 4");
  ExpectDefaults();

  // The ready sources of the hand-back: nothing is copied.
  PrimitiveDescriptor ready;
  ready.nFlags = QX::Primitive::kPrimitiveReadyVertices | QX::Primitive::kPrimitiveReadyIndices;
  ready.pVertexSource = &back;
  QX::Draw::DynamicAllocation indices;
  const uint16_t list[3] = {0, 1, 2};
  ASSERT_NE(DynamicVertexBuffer::GetInstance()->AllocateIndices(6, &indices), nullptr);
  ready.pIndexSource = &indices;
  // Measured after the index allocation, so an unchanged value proves that building b took no
  // space for vertices or indices.
  const uint32_t nLeft = DynamicVertexBuffer::GetInstance()->GetRemaining();
  QX::Primitive::RequestPrimitiveIndexed3d b(nullptr, nullptr, nullptr, ready, 3, nullptr, 3, list);
  EXPECT_EQ(DynamicVertexBuffer::GetInstance()->GetRemaining(), nLeft);
  EXPECT_EQ(b.m_vertices.nOffset, back.nOffset);
  d3d9sim::ClearCalls();
  b.Execute();
  ASSERT_EQ(Draws().size(), 1u);
  // The start index is the byte offset divided by the 2 bytes of an index: offset 12 would give 6.
  // The last number is the one triangle made by three indices.
  EXPECT_EQ(Draws()[0].rfind("DrawIndexedPrimitive 4 0 0 3 " + std::to_string(indices.nOffset / 2) + " 1", 0), 0u)
      << Draws()[0];

  // Layout 3 has no vertex size: without a ready source nothing is drawn.
  PrimitiveDescriptor wide;
  wide.nLayout = 3;
  QX::Primitive::RequestPrimitive3d c(nullptr, nullptr, nullptr, wide, 3, m_aVertices);
  d3d9sim::ClearCalls();
  c.Execute();
  EXPECT_TRUE(Draws().empty());
}

TEST_F(SpriteRequestTest, ASpriteDescriptorPlacesItsTextureRectangle) {
  QxSpriteObject o{};
  QX::Draw::DynamicAllocation probe;
  // The probe ties a known CPU address to a buffer offset. The sprite's vertices are then found by
  // the difference of offsets: 128 bytes further on means p0 + 128. This needs both allocations to
  // lie in the same mapped memory.
  auto* p0 = static_cast<uint8_t*>(DynamicVertexBuffer::GetInstance()->Allocate(128, &probe));
  ASSERT_NE(p0, nullptr);
  // The rectangle is left, top, width and height: u runs from 0.25 to 0.25 + 0.125 = 0.375, and v
  // from 0.5 to 0.5 + 0.25 = 0.75.
  const float rect[4] = {0.25f, 0.5f, 0.125f, 0.25f};
  QX::Sprite::RequestSprite3d r(nullptr, nullptr, nullptr, &o, 0.0f, rect, 0x80, 0x10);
  EXPECT_EQ(r.m_nFlags, 0x80u);
  EXPECT_EQ(r.m_nAlphaRef, 0x10u);
  ASSERT_NE(r.m_vertices.pVertexBuffer, nullptr);
  const auto* q = reinterpret_cast<const float*>(p0 + (r.m_vertices.nOffset - probe.nOffset));
  // Each group of four is x, y, u, v. The lower corners, at y -0.5, take the larger v, so the
  // texture stands upright.
  const float expected[16] = {-0.5f, -0.5f, 0.25f, 0.75f, 0.5f, -0.5f, 0.375f, 0.75f,
                              -0.5f, 0.5f,  0.25f, 0.5f,  0.5f, 0.5f,  0.375f, 0.5f};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(q[i], expected[i]) << i;
}

}  // namespace
