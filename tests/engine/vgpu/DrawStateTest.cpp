// The draw and state calls on a stand-in device: primitive counts, constant registers, the
// translation tables and what values outside them leave, markers, gamma and half floats.
#include <cstring>
#include <string>

#include "engine/vgpu/DeviceFixture.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/MapRecords.h"

namespace {

using vgputest::DeviceTest;
using vgputest::EngineTest;
using namespace VirtualGPU;

DWORD Bits(float f) {
  DWORD dw;
  std::memcpy(&dw, &f, sizeof(dw));
  return dw;
}

TEST_F(DeviceTest, DrawVerticesCountsPrimitivesByType) {
  struct Case {
    int32_t nType, nCount;
    const char* pszCall;  // null: nothing drawn
  } cases[] = {
      {4, 2, nullptr},                    // a strip of 2: no triangle
      {2, 3, "DrawPrimitive 2 5 1"},      // a line list of 3: one line
      {0, 4, "DrawPrimitive 1 5 4"},      // points
      {1, 1, nullptr},                    // a line strip of 1
      {5, 1, nullptr},                    // a fan of 1 gives no primitive, never a wrapped count
      {3, 9, "DrawPrimitive 4 5 3"},
      {3, 0, nullptr},
      {6, 30, nullptr},                   // outside the table
      {-1, 30, nullptr},
  };
  for (const Case& c : cases) {
    d3d9sim::ClearCalls();
    DrawVertices(c.nType, 5, c.nCount);
    if (c.pszCall) EXPECT_EQ(Calls(), std::vector<std::string>{c.pszCall}) << c.nType << " " << c.nCount;
    else EXPECT_TRUE(Calls().empty()) << c.nType << " " << c.nCount;
  }
}

TEST_F(DeviceTest, IndexedDrawsGiveTheirPrimitivesAndRanges) {
  // An index buffer of the stand-in device, wrapped as the layer's own.
  CIndexBufferX360 indices(0, 0);
  SIndexCell cell{nullptr};
  ASSERT_EQ(m_pDevice->CreateIndexBuffer(64, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &cell.pBuffer,
                                         nullptr), D3D_OK);
  SIndexCell* pOwnCell = indices.m_pCell;  // made without an engine device: holds no buffer
  indices.m_pCell = &cell;
  d3d9sim::ClearCalls();
  DrawIndexedVertices(&indices, 3, 9);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetIndices buffer", "DrawIndexedPrimitive 4 0 0 6 0 3"}));
  d3d9sim::ClearCalls();
  DrawIndexedVertices(&indices, 4, 1);  // a strip of one index: nothing, not 0xFFFFFFFF primitives
  DrawIndexedVertices(&indices, 3, 0);
  DrawIndexedVertices(&indices, 6, 9);
  EXPECT_TRUE(Calls().empty());
  DrawIndexedVertices(&indices, 0, 9);  // points: the call is made with no primitives
  EXPECT_EQ(Calls().back(), "DrawIndexedPrimitive 1 0 0 0 0 0");
  d3d9sim::ClearCalls();
  DrawIndexedVerticesFrom(&indices, 2, 6, 10);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetIndices buffer", "DrawIndexedPrimitive 2 0 0 10 6 5"}));
  m_pDevice->SetIndices(nullptr);
  cell.pBuffer->Release();
  indices.m_pCell = pOwnCell;
}

TEST_F(DeviceTest, ConstantsUploadWholeRegisters) {
  float af[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SetVertexShaderConstants(4, 5, af);
  SetPixelShaderConstants(2, 4, af);
  SetPixelShaderConstants2(3, 8, af);
  SetVertexShaderConstants(0, 0, af);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetVertexShaderConstantF 4 2", "SetPixelShaderConstantF 2 1",
                                               "SetPixelShaderConstantF 3 2"}));
  EXPECT_EQ(d3d9sim::VertexConstant(m_pDevice, 5)[0], 5.0f);
}

TEST_F(DeviceTest, CullModesAndOutOfTableValues) {
  m_pDevice->SetRenderState(D3DRS_CULLMODE, 3);
  SetCullMode(7);
  EXPECT_EQ(State(D3DRS_CULLMODE), 1u);  // NONE
  SetCullMode(2);
  EXPECT_EQ(State(D3DRS_CULLMODE), 3u);

  const ORV::SMapMaterialRecord materials[] = {{2}, {4}, {0xFFFF}};
  SetMaterialCullMode(&materials[0]);
  EXPECT_EQ(State(D3DRS_CULLMODE), 2u);
  d3d9sim::ClearCalls();
  SetMaterialCullMode(&materials[1]);  // map data beyond the table changes nothing
  SetMaterialCullMode(&materials[2]);
  SetMaterialCullMode(nullptr);
  SetDepthFunc(3);
  SetDepthMode(3);
  SetStencilMode(3);
  SetStencilOps(3, 7, 9);
  SetSamplerAddress(0, 2, 2, 2);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(DeviceTest, BlendStaysOnAfterBlendingWasSwitchedOff) {
  SetEnable(0, 0);
  SetBlendFunc(8, 9, 4, 3, 3, 1);
  EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(State(D3DRS_SEPARATEALPHABLENDENABLE), 1u);
  EXPECT_EQ(State(D3DRS_SRCBLEND), 2u);
  EXPECT_EQ(State(D3DRS_DESTBLEND), 1u);
  EXPECT_EQ(State(D3DRS_SRCBLENDALPHA), 7u);
  EXPECT_EQ(State(D3DRS_DESTBLENDALPHA), 4u);
  EXPECT_EQ(State(D3DRS_BLENDOP), 3u);
  EXPECT_EQ(State(D3DRS_BLENDOPALPHA), 5u);
  // A factor beyond the table leaves its state; the others are set.
  SetBlendFunc(10, 0, 0, 0, 0, 0);
  EXPECT_EQ(State(D3DRS_SRCBLEND), 2u);
  EXPECT_EQ(State(D3DRS_DESTBLEND), 5u);
}

TEST_F(DeviceTest, SmallStateCalls) {
  SetColorWriteMask(1, 1, 1, 1);
  EXPECT_EQ(State(D3DRS_COLORWRITEENABLE), 15u);
  SetColorWriteMask(0, 0, 0, 0);
  EXPECT_EQ(State(D3DRS_COLORWRITEENABLE), 0u);
  SetColorWriteMask(1, 2, 1, 0);
  EXPECT_EQ(State(D3DRS_COLORWRITEENABLE), 5u);

  SetStencilFunc(1, 7, 255);
  SetStencilFunc(5, 3, 255);
  EXPECT_EQ(State(D3DRS_STENCILFUNC), 6u);  // NOTEQUAL kept
  EXPECT_EQ(State(D3DRS_STENCILREF), 3u);

  SetDepthMode(2);
  EXPECT_EQ(State(D3DRS_ZENABLE), 1u);
  EXPECT_EQ(State(D3DRS_ZWRITEENABLE), 0u);
  SetAlphaTest(2, 128);
  EXPECT_EQ(State(D3DRS_ALPHAFUNC), 5u);
  EXPECT_EQ(State(D3DRS_ALPHAREF), 128u);

  d3d9sim::ClearCalls();
  SetDepthBias(0.5f, 2.0f);
  ResetDepthBias();
  char line[64];
  std::snprintf(line, sizeof(line), "SetRenderState 195 0x%08X", Bits(0.5f));
  EXPECT_EQ(Calls(), (std::vector<std::string>{line, "SetRenderState 175 0x40000000", "SetRenderState 175 0x00000000",
                                               "SetRenderState 195 0x00000000"}));

  SetSamplerFilter(3, 1.5f, 1, 0);
  EXPECT_EQ(Sampler(3, D3DSAMP_MAGFILTER), 2u);
  EXPECT_EQ(Sampler(3, D3DSAMP_MIPFILTER), 2u);
  EXPECT_EQ(Sampler(3, D3DSAMP_MINFILTER), 1u);
  EXPECT_EQ(Sampler(3, D3DSAMP_MIPMAPLODBIAS), Bits(1.5f));
  SetSamplerAddress(1, 0, 1, 0);
  EXPECT_EQ(Sampler(1, D3DSAMP_ADDRESSU), 3u);
  EXPECT_EQ(Sampler(1, D3DSAMP_ADDRESSV), 4u);
  EXPECT_EQ(Sampler(1, D3DSAMP_ADDRESSW), 4u);

  d3d9sim::ClearCalls();
  SetEnable(2, 1);  // accepted, no effect here
  SetPlatformState3(1, 0, 255);
  SetPlatformState4(0, 1, 0, 12);
  BeginDrawCallback();
  SetupDrawCallback();
  EXPECT_TRUE(Calls().empty());
}

TEST_F(DeviceTest, MapTexturesClampOnlyTheirSampler) {
  const ORV::SMapTextureRecord record = {{0x12345678, 0, 0, 0, 0, Bits(-1.0f)}};
  SetMapTexture(2, &record, 0, 0.25f);
  SetMapTexture(3, &record, 0, 0.0f);
  SetMapTextureId(8, 0x12345678, 0, 0.0f);
  SetMapTextureId(2, 0x12345678, 0, 0.0f);
  EXPECT_EQ(Sampler(2, D3DSAMP_ADDRESSU), 1u);  // WRAP for sampler 2 of the id form
  EXPECT_EQ(Sampler(3, D3DSAMP_ADDRESSW), 1u);
  EXPECT_EQ(Sampler(8, D3DSAMP_ADDRESSV), 3u);  // CLAMP
  SetMapTexture(2, &record, 0, 0.25f);
  EXPECT_EQ(Sampler(2, D3DSAMP_ADDRESSV), 3u);
  EXPECT_EQ(Sampler(2, D3DSAMP_MIPMAPLODBIAS), Bits(0.25f));
}

TEST_F(DeviceTest, InstancingSetsStreamFrequencies) {
  // Two instanced geometry elements on stream 0, a per-instance element on stream 1, then one
  // without instancing on stream 2.
  CDeclaration d;
  const struct {
    WORD nStream;
    uint32_t v, kind;
  } elements[] = {{0, 4, 1}, {0, 4, 1}, {1, 1, 0}, {2, 0, 1}};
  uint32_t i = 0;
  for (const auto& e : elements) {
    d.m_aElement[i].Stream = e.nStream;
    d.m_aRecord[i].nVerticesPerInstance = e.v;
    d.m_aRecord[i].nDataKind = e.kind;
    ++i;
  }
  d.m_aElement[i].Stream = 0xFF;
  SetInstancing(&d, 0, 40);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetStreamSourceFreq 0 0x4000000A", "SetStreamSourceFreq 0 0x4000000A",
                                               "SetStreamSourceFreq 1 0x80000001"}));
  d3d9sim::ClearCalls();
  SetInstancing(&d, 2, 40);
  SetInstancing(&d, 3, 40);  // not instanced
  SetInstancing(&d, 4, 40);  // the end marker
  SetInstancing(&d, 99, 40);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetStreamSourceFreq 1 0x80000028"}));
  d3d9sim::ClearCalls();
  ResetStreamFrequency(&d);
  EXPECT_EQ(Calls().size(), 4u);
  EXPECT_EQ(Calls().back(), "SetStreamSourceFreq 2 0x00000001");
}

TEST_F(DeviceTest, EventNamesAreWidenedAndCutTo255) {
  BeginEvent("Sky");
  EndEvent();
  const std::string sLong(300, 'x');
  BeginEvent(sLong.c_str());
  std::vector<std::string> c = Calls();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0], "D3DPERF_BeginEvent 0xFF000000 Sky");
  EXPECT_EQ(c[1], "D3DPERF_EndEvent");
  EXPECT_EQ(c[2], "D3DPERF_BeginEvent 0xFF000000 " + std::string(255, 'x'));
}

TEST_F(DeviceTest, StartupStatesReachTheDevice) {
  m_pDevice->SetRenderState(D3DRS_LASTPIXEL, 1);
  m_pDevice->SetRenderState(D3DRS_POINTSIZE_MIN, Bits(1.0f));
  ApplyStartupStates(m_pDevice, nullptr);
  EXPECT_EQ(State(D3DRS_LASTPIXEL), 0u);
  EXPECT_EQ(State(D3DRS_POINTSIZE_MIN), 0u);
}

TEST(HalfFloatTest, FourValuesAsHalves) {
  uint8_t bytes[9] = {};
  PackFloat16x4(1.0f, -2.0f, 0.5f, 65504.0f, bytes + 1);  // any alignment
  uint16_t h[4];
  std::memcpy(h, bytes + 1, sizeof(h));
  EXPECT_EQ(h[0], 0x3C00);
  EXPECT_EQ(h[1], 0xC000);
  EXPECT_EQ(h[2], 0x3800);
  EXPECT_EQ(h[3], 0x7BFF);
  PackFloat16x4(1e-8f, 1e6f, 5.9604645e-08f, 1.0009765625f, bytes);
  std::memcpy(h, bytes, sizeof(h));
  EXPECT_EQ(h[0], 0x0000);  // below the smallest subnormal
  EXPECT_EQ(h[1], 0x7C00);  // too large: infinity
  EXPECT_EQ(h[2], 0x0001);  // the smallest subnormal
  EXPECT_EQ(h[3], 0x3C01);
}

TEST(GammaTest, RampOfGammaOne) {
  SetGamma(1.0f);  // without an engine nothing is queued; the ramp is filled
  const D3DGAMMARAMP& r = GetGammaRamp();
  EXPECT_EQ(r.red[0], 0);
  EXPECT_EQ(r.green[1], 256);
  EXPECT_EQ(r.blue[255], 65472);
  SetGamma(-1.0f);  // 0 to the power -1 is infinite: entry 0, never undefined
  EXPECT_EQ(GetGammaRamp().red[0], 0);
  EXPECT_EQ(GetGammaRamp().red[1], 1023 << 6);  // 255 x 1023 is limited to 1023
}

TEST_F(EngineTest, GammaIsUploadedByTheRenderThread) {
  SetGamma(1.2f);
  EXPECT_EQ(Count("SetGammaRamp 0 0"), 0);
  Flush();
  EXPECT_EQ(Count("SetGammaRamp 0 0"), 1);
}

// Markers set while building a frame reach the device on the render thread, around the draws
// queued between them, and not among the calls of the frame the render thread is drawing.
TEST_F(EngineTest, EventMarkersBracketTheirDrawsOnTheRenderThread) {
  d3d9sim::ClearCalls();
  QxDrawBeginScene();
  BeginEvent("Sky");
  QxDrawPushCallbackOpaque([](IDirect3DDevice9*, void*) { DrawVertices(3, 0, 3); }, nullptr);
  EndEvent();
  QxDrawEndScene();
  EXPECT_EQ(Count("D3DPERF_BeginEvent 0xFF000000 Sky"), 0) << "nothing before the render thread runs";
  EXPECT_EQ(Count("D3DPERF_EndEvent"), 0);
  Flush();
  std::vector<std::string> seen;
  for (const std::string& c : d3d9sim::Calls())
    if (c.rfind("D3DPERF_BeginEvent", 0) == 0 || c == "D3DPERF_EndEvent" || c.rfind("DrawPrimitive ", 0) == 0)
      seen.push_back(c);
  EXPECT_EQ(seen, (std::vector<std::string>{"D3DPERF_BeginEvent 0xFF000000 Sky", "DrawPrimitive 4 0 1",
                                            "D3DPERF_EndEvent"}));
}

TEST_F(EngineTest, InitializeUsesTheEngineDeviceAndBuildsTheShaderTable) {
  SetCurrentDevice(nullptr);
  Initialize();
  EXPECT_EQ(GetCurrentDevice(), QxSystemGetDevice());
  EXPECT_NE(GetShaderTable(), nullptr);
  SetCurrentDevice(nullptr);
  Flush();  // the queued callback sets the render thread's device
  EXPECT_EQ(GetCurrentDevice(), QxSystemGetDevice());
}

}  // namespace
