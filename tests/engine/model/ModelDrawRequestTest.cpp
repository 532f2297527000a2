// The model draw requests on the Direct3D stand-in: material state, batching, the alpha and
// cull rules, the draw flags that skip work, and the Qxd10 mesh draw.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d3d9/sim.h"
#include "engine/frontend/ModelFixture.h"
#include "engine/frontend/ModelDrawRequests.h"
#include "engine/frontend/Qxd10Image.h"
#include "engine/frontend/Qxd20Image.h"
#include "engine/system/RenderContext.h"

namespace {

using namespace QX::Model;

// Both ids stand in the description that SetUp parses, so both resolve to a shader; with the same
// material they end in different cull states.
constexpr uint32_t kShader = 0x10000000;
constexpr uint32_t kNoCullShader = 0x07800003;

// A bare material block: 32 header bytes, 24 per texture entry and 16 zero bytes where a first
// property record would lie, so one texture makes 72 bytes. The requests get a raw pointer into b,
// so the Material has to outlive them and keep its size.
struct Material {
  explicit Material(uint16_t nTextures = 0) : b(32 + 24 * nTextures + 16, 0) { Put16(10, nTextures); }
  void Put16(size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
  void PutF(size_t at, float v) { std::memcpy(b.data() + at, &v, 4); }
  uint8_t* data() { return b.data(); }
  std::vector<uint8_t> b;
};

class ModelDrawRequestTest : public modeltest::ModelTest {
protected:
  // The order matters: the device must exist before the index buffer is made, and ClearCalls comes
  // last so that the setup's own calls stay out of the counts.
  void SetUp() override {
    ModelTest::SetUp();
    std::vector<qsxr::Shader> shaders;
    std::string error;
    ASSERT_TRUE(qsxr::ParseDescription("shader 0x10000000\nshader 0x07800003\n", &shaders, &error)) << error;
    m_pack = qsxr::BuildPack(shaders);
    ASSERT_EQ(QxShaderCreateFromPack(m_pack.data(), m_pack.size(), 0, 0, 16), 2);
    m_pDevice = QX::System::DeviceState::Get().GetDevice();
    ASSERT_NE(m_pDevice, nullptr);
    ASSERT_EQ(m_pDevice->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_pIndices, nullptr), D3D_OK);
    m_state.pIndexBuffer = m_pIndices;
    m_submesh.nVertexCount = 4;
    m_submesh.nIndexCount = 6;
    m_submesh.nIndexOffset = 8;
    m_submesh.nLayout = 0x11;
    m_pDevice->BeginScene();
    QxModelSetMaterialBatching(0);
    d3d9sim::ClearCalls();
  }
  void TearDown() override {
    QxModelSetMaterialBatching(0);
    m_pDevice->EndScene();
    m_pIndices->Release();
    ModelTest::TearDown();
  }
  // The material's own shader word stays zero; the id goes straight into the request. State and
  // submesh are passed by address, so a test sets m_submesh first and then builds the request from
  // it.
  RequestQxd20DrawRigid Rigid(Material& m, uint32_t nShader = kShader, uint32_t nFlags = 0) {
    RequestQxd20DrawRigid r(&m_state, &m_submesh, m.data(), nullptr, nullptr, 0);
    r.m_nShaderId = nShader;
    r.m_nDrawFlags = nFlags;
    return r;
  }
  RequestQxd20DrawSkin Skin(Material& m, uint32_t nFlags = 0) {
    RequestQxd20DrawSkin r(&m_state, &m_submesh, m.data(), nullptr, nullptr, 0);
    r.m_nShaderId = kShader;
    r.m_nDrawFlags = nFlags;
    return r;
  }
  static size_t Count(const std::string& prefix) { return d3d9sim::CountCalls(prefix); }
  // Gives the latest recorded call with that prefix, or an empty string if there is none. A prefix
  // such as "SetRenderState 15 " ends in a space so that state 154 does not match it.
  static std::string Last(const std::string& prefix) {
    std::string s;
    for (const std::string& c : d3d9sim::Calls())
      if (c.rfind(prefix, 0) == 0) s = c;
    return s;
  }
  std::vector<uint8_t> m_pack;
  IDirect3DDevice9* m_pDevice = nullptr;
  IDirect3DIndexBuffer9* m_pIndices = nullptr;
  Qxd20DrawState m_state;
  Qxd20SubmeshRecord m_submesh{};
};

TEST_F(ModelDrawRequestTest, ARigidDrawIsOneStripFromTheSubmeshIndices) {
  Material m;
  Rigid(m).Execute();
  // Type 5 is a triangle strip, followed by base vertex 0, lowest vertex 0, 4 vertices, start
  // index 4 and 4 triangles. The byte offset 8 over two-byte indices gives start 4, and 6 indices
  // make 6 - 2 = 4 triangles.
  EXPECT_EQ(Last("DrawIndexedPrimitive"), "DrawIndexedPrimitive 5 0 0 4 4 4");
}

TEST_F(ModelDrawRequestTest, ARigidDrawBindsTheDeclarationOfItsPositionLayout) {
  // Position layout l is vertex-format kind l + 1; the attribute part follows in the same stream.
  struct Case {
    uint8_t nLayout, nAttributes;
    const char* pStream;  // nullptr: not drawn
  } const kCases[] = {{0x00, 0x10, "SetStreamSource 0 null 0 20"},  // float positions, one half2
                      {0x01, 0x11, "SetStreamSource 0 null 0 40"},  // position and normal, one float2
                      {0x06, 0x10, "SetStreamSource 0 null 0 24"},  // half normal
                      {0x08, 0x10, nullptr}};                        // 16-bit positions: no kind
  // The last number of each expected call is the stride, position part plus attribute part: 16 + 4
  // = 20, 32 + 8 = 40 and 20 + 4 = 24. The buffer is null because the fixture sets an index buffer
  // but no vertex buffer.
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.nLayout));
    m_submesh.nLayout = c.nLayout;
    m_submesh.nAttributes = c.nAttributes;
    d3d9sim::ClearCalls();
    Material m;
    Rigid(m).Execute();
    if (!c.pStream) {
      EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
      continue;
    }
    EXPECT_EQ(Count("SetVertexDeclaration"), 1u);
    EXPECT_EQ(Last("SetStreamSource 0"), c.pStream);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 1u);
  }
}

TEST_F(ModelDrawRequestTest, ASkinnedDrawBindsItsOutputInTheKindOfItsPositionLayout) {
  // The skinned output holds the position part alone (no skinning data) in stream 0, a second
  // output (when present) in stream 1, the attribute part last; the skin source of a rigid
  // submesh with flag 4 carries its skinning data past the position part.
  struct Case {
    uint8_t nLayout;
    bool bSecond, bRigidSkinSource;
    const char* pStreams;  // nullptr: not drawn
  } const kCases[] = {
      {0x10, false, false, "0:16 1:4"},      // float positions
      {0x11, false, false, "0:32 1:4"},      // position and normal
      {0x16, false, false, "0:20 1:4"},      // half normal
      {0x11, true, false, "0:32 1:32 2:4"},  // a second output stream
      {0x18, false, false, nullptr},         // 16-bit positions: no kind
      {0x10, false, true, "0:48 1:4"},       // rigid, skin source first
  };
  IDirect3DVertexBuffer9* pSecond = nullptr;
  ASSERT_EQ(m_pDevice->CreateVertexBuffer(256, 0, 0, D3DPOOL_MANAGED, &pSecond, nullptr), D3D_OK);
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.nLayout));
    m_submesh.nLayout = c.nLayout;
    m_submesh.nAttributes = 0x10;
    m_submesh.nFlags = c.bRigidSkinSource ? 0x0004 : 0;
    d3d9sim::ClearCalls();
    Material m;
    RequestQxd20DrawSkin skin = Skin(m);
    if (c.bSecond) skin.m_pSecond = pSecond;
    // This case goes through the rigid request, whose stream 0 stride of 48 is 16 position bytes
    // plus 32 bytes of skinning data.
    if (c.bRigidSkinSource) Rigid(m).Execute();
    else skin.Execute();
    if (!c.pStreams) {
      EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
      EXPECT_EQ(Count("SetVertexDeclaration"), 0u);
      continue;
    }
    std::string streams;
    for (const std::string& call : d3d9sim::Calls()) {
      if (call.rfind("SetStreamSource ", 0) != 0) continue;
      const size_t nLast = call.rfind(' ');
      // "SetStreamSource " is 16 characters long, so character 16 is the stream digit, and the
      // text after the last space is the stride: "SetStreamSource 1 null 0 4" becomes "1:4".
      streams += (streams.empty() ? "" : " ") + call.substr(16, 1) + ":" + call.substr(nLast + 1);
    }
    EXPECT_EQ(streams, c.pStreams);
    EXPECT_EQ(Count("SetVertexDeclaration"), 1u);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 1u);
  }
  m_submesh.nFlags = 0;
  // Unbind the streams first, so that the device no longer has pSecond bound when the test gives
  // up its reference.
  for (uint32_t i = 0; i < 3; ++i) m_pDevice->SetStreamSource(i, nullptr, 0, 0);
  pSecond->Release();
}

TEST_F(ModelDrawRequestTest, BatchingSkipsEveryStateOfARepeatedMaterial) {
  Material m(1);
  m.Put16(18, 2);
  QxModelSetMaterialBatching(1);
  Rigid(m, kNoCullShader).Execute();
  EXPECT_GT(Count("SetRenderState"), 0u);
  d3d9sim::ClearCalls();
  // Same block address and same shader as the draw before, so the state calls drop out while the
  // draw call itself must remain.
  Rigid(m, kNoCullShader).Execute();
  EXPECT_EQ(Count("SetRenderState"), 0u);
  EXPECT_EQ(Count("SetTexture"), 0u);
  EXPECT_EQ(Count("SetSamplerState"), 0u);
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 1u);
  EXPECT_EQ(QxModelGetBatchingRecord()->pLastMaterial, m.data());
  // Another material sets its state again.
  Material other;
  d3d9sim::ClearCalls();
  // The first material is still alive, so this one is sure to have another address than the
  // remembered pointer.
  Rigid(other).Execute();
  EXPECT_GT(Count("SetRenderState"), 0u);
}

TEST_F(ModelDrawRequestTest, AlphaCodeOneTestsOnlyTheRigidDraw) {
  Material m;
  // Offset 14 holds the alpha code and offset 16 the reference value. Code 1 becomes compare
  // function 2, which passes alpha below the reference 0x80.
  m.Put16(14, 1);
  m.Put16(16, 0x80);
  Rigid(m).Execute();
  EXPECT_EQ(Last("SetRenderState 25 "), "SetRenderState 25 0x00000002");
  EXPECT_EQ(Last("SetRenderState 24 "), "SetRenderState 24 0x00000080");
  // This reads the device's final state, not the call list: a test left enabled would leak into
  // the next draw.
  EXPECT_EQ(d3d9sim::RenderState(m_pDevice, D3DRS_ALPHATESTENABLE), 0u);  // turned off again
  d3d9sim::ClearCalls();
  Skin(m).Execute();
  EXPECT_EQ(Count("SetRenderState 15 "), 0u);
  EXPECT_EQ(Count("SetRenderState 25 "), 0u);
}

TEST_F(ModelDrawRequestTest, CullCodesAndTheNoCullShaders) {
  Material m;
  m.Put16(18, 2);
  Rigid(m).Execute();
  EXPECT_EQ(Last("SetRenderState 22 "), "SetRenderState 22 0x00000002");
  d3d9sim::ClearCalls();
  // The material still asks for cull code 2, but this shader overrides it with 1, no culling.
  Rigid(m, kNoCullShader).Execute();
  EXPECT_EQ(Last("SetRenderState 22 "), "SetRenderState 22 0x00000001");
  EXPECT_EQ(Qxd20CullMode(3), 3u);
  // The codes are mapped, not passed through: cull code 6 gives 3, and address code 2 gives 3,
  // which is clamp in Direct3D.
  EXPECT_EQ(Qxd20CullMode(4), 0u);
  EXPECT_EQ(Qxd20CullMode(6), 3u);
  EXPECT_EQ(Qxd20AddressMode(2), 3u);
  EXPECT_EQ(Qxd20AddressMode(4), 4u);
}

TEST_F(ModelDrawRequestTest, DrawFlagsThatSkipWork) {
  Material m;
  // Both bias values are nonzero, and the last draw of this test shows that they do cause state
  // 175 calls, so their absence under the flag is the flag's doing.
  m.PutF(24, 1.0f);
  m.PutF(28, 2.0f);
  Skin(m, kDrawSkipSkinned).Execute();
  EXPECT_TRUE(d3d9sim::Calls().empty());
  Rigid(m, kShader, kDrawNoDepthBias).Execute();
  EXPECT_EQ(Count("SetRenderState 175 "), 0u);
  EXPECT_EQ(Count("SetRenderState 195 "), 0u);
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 1u);
  d3d9sim::ClearCalls();
  Rigid(m).Execute();
  EXPECT_EQ(Count("SetRenderState 175 "), 2u);  // set, then cleared
}

TEST_F(ModelDrawRequestTest, UnresolvedShadersSkipTheDrawAndUnresolvedTexturesBindNone) {
  Material m(1);
  uint32_t nId = 0x12345;
  std::memcpy(m.data() + 32, &nId, 4);
  // This id is not in the pack, so the request gives up before its first device call. A missing
  // texture is milder: the stage is set to null and the mesh is still drawn.
  Rigid(m, 0x0ABCDEF0).Execute();
  EXPECT_TRUE(d3d9sim::Calls().empty());
  Rigid(m).Execute();
  EXPECT_EQ(Last("SetTexture 0"), "SetTexture 0 null");
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 1u);
}

TEST_F(ModelDrawRequestTest, Qxd10MeshWithTwoIndicesDrawsNothing) {
  std::vector<uint8_t> block(sizeof(Qxd10MeshRecord), 0);
  auto* mesh = reinterpret_cast<Qxd10MeshRecord*>(block.data());
  mesh->nShaderId = kShader;
  mesh->pIndexBuffer = m_pIndices;
  mesh->nVertexCount = 4;
  mesh->nIndexCount = 2;
  RequestQxd10DrawRigid r(mesh, nullptr);
  r.Execute();
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
  // The cull state is set although 2 - 2 leaves no triangle, so the index count stops the draw
  // call and not the state setup.
  EXPECT_EQ(Last("SetRenderState 22 "), "SetRenderState 22 0x00000002");
  // The request holds the mesh by pointer and reads the count when it executes, so the same
  // request now draws 5 - 2 = 3 triangles.
  mesh->nIndexCount = 5;
  d3d9sim::ClearCalls();
  r.Execute();
  EXPECT_EQ(Last("DrawIndexedPrimitive"), "DrawIndexedPrimitive 5 0 0 4 0 3");
}

}  // namespace
