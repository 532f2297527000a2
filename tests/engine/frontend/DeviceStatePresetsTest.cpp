// Device state presets over the Direct3D stand-in: blend rows, stencil enter and leave handlers,
// the depth-bias sign under a reversed depth target, colour-write masks and out-of-range modes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "d3d9/sim.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxTexture.h"
#include "engine/system/RenderContext.h"
#include "engine/system/RenderTexture.h"

namespace {

using QX::RenderTexture::RenderTextureManager;
using QX::System::DeviceState;
using QX::System::RenderTargetState;

class DeviceStatePresetsTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_host = new enginetest::TestHost();
    m_host->m_requested.nWindowWidth = 1280;
    m_host->m_requested.nWindowHeight = 720;
    QxMemSetAllocator(0, nullptr);
    // Word 0 is the main heap's size, here 48 MiB; words 1 and 2 left at 0 take the engine's
    // defaults.
    QxMemoryConfig config{{0x3000000, 0, 0, 0, 0, 0}};
    QxMemConfigure(&config);
    QxSystemSetRenderHost(m_host);
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x1000000);
    ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
    // A fatal failure in SetUp skips the test body but still runs TearDown, so bodies may use the
    // device without checking it.
    ASSERT_NE(DeviceState::Get().GetDevice(), nullptr);
  }
  // The engine is finalized while its host is still installed, and the host is deleted after being
  // detached. The object count then makes each test a leak check as well.
  void TearDown() override {
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
    EXPECT_EQ(d3d9sim::LiveObjects(), 0u);
  }
  static DeviceState& S() { return DeviceState::Get(); }
  static DWORD State(D3DRENDERSTATETYPE e) { return d3d9sim::RenderState(DeviceState::Get().GetDevice(), e); }
  // Binds a reversed depth target (float depth kind).
  void BindReversed() {
    ASSERT_EQ(QxSystemCreateRenderTexture(0x7000, 64, 64, 0x30001, 0), 0x7000u);
    RenderTextureManager& m = RenderTextureManager::Get();
    RenderTargetState::Get().BindSingle(m.GetColorTarget(0x7000), m.GetDepthTarget(0x7000), 0);
    ASSERT_EQ(RenderTargetState::Get().IsDepthReversed(), 1);
  }
  // The default target goes back first, so the render texture is no longer bound when it is
  // destroyed.
  void UnbindReversed() {
    RenderTargetState::Get().RestoreDefaultTarget();
    QxSystemDestroyRenderTexture(0x7000);
  }
  enginetest::TestHost* m_host = nullptr;
};

// Direct3D 9 takes float render states as a DWORD with the same bit pattern, so the expected value
// is compared as bits, not converted to an integer.
DWORD Bits(float f) {
  DWORD dw;
  std::memcpy(&dw, &f, sizeof dw);
  return dw;
}

TEST_F(DeviceStatePresetsTest, BlendModePicksColourAndAlphaRowsInOrder) {
  // The low four bits of a mode pick the colour row and the next four the alpha row: 0xA3 takes
  // colour row 3 (SRCALPHA, REVSUBTRACT, ONE) and alpha row 10. Triples are listed as source,
  // operation, destination.
  const struct {
    uint32_t nMode;
    DWORD adwColor[3], adwAlpha[3];
  } kCases[] = {
      {0x11, {5, 1, 6}, {5, 1, 6}},  // source alpha for both
      {0x01, {5, 1, 6}, {2, 1, 1}},  // colour only; alpha ONE, ADD, ZERO
      {0x99, {7, 1, 1}, {1, 1, 2}},  // row 9 differs between the parts
      {0xA3, {5, 3, 2}, {0, 0, 0}},  // alpha row 10 writes 0
      {0xCC, {2, 1, 2}, {2, 1, 2}},
  };
  for (const auto& c : kCases) {
    d3d9sim::ClearCalls();
    EXPECT_EQ(S().SetBlendMode(c.nMode), D3D_OK);
    EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(State(D3DRS_SRCBLEND), c.adwColor[0]) << c.nMode;
    EXPECT_EQ(State(D3DRS_BLENDOP), c.adwColor[1]) << c.nMode;
    EXPECT_EQ(State(D3DRS_DESTBLEND), c.adwColor[2]) << c.nMode;
    EXPECT_EQ(State(D3DRS_SRCBLENDALPHA), c.adwAlpha[0]) << c.nMode;
    EXPECT_EQ(State(D3DRS_BLENDOPALPHA), c.adwAlpha[1]) << c.nMode;
    EXPECT_EQ(State(D3DRS_DESTBLENDALPHA), c.adwAlpha[2]) << c.nMode;
    const std::vector<std::string> calls = d3d9sim::Calls();
    // One enable, three colour states and three alpha states. This is an ASSERT because the lines
    // below index up to entry 6.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].rfind("SetRenderState 27 ", 0), 0u);
    EXPECT_EQ(calls[1].rfind("SetRenderState 19 ", 0), 0u);
    // The trailing space matters: without it the prefix for state 20 (DESTBLEND) would also match
    // 206 to 209.
    EXPECT_EQ(calls[3].rfind("SetRenderState 20 ", 0), 0u);
    EXPECT_EQ(calls[6].rfind("SetRenderState 208 ", 0), 0u);
    EXPECT_EQ(d3d9sim::CountCalls("SetRenderState 206 "), 0u);  // separate alpha untouched
  }
}

TEST_F(DeviceStatePresetsTest, OutOfRangeModesChangeNothing) {
  // 0x0D fails on its colour row alone, 0xD0 on its alpha row alone, and 0x100 has a bit above
  // both rows. Row 12 is the highest accepted, as 0xCC shows.
  for (uint32_t nMode : {0x0Du, 0xD0u, 0xFFu, 0x100u}) {
    d3d9sim::ClearCalls();
    EXPECT_EQ(S().SetBlendMode(nMode), E_INVALIDARG) << nMode;
    EXPECT_TRUE(d3d9sim::Calls().empty());
  }
  d3d9sim::ClearCalls();
  EXPECT_EQ(S().SetStencilMode(7), E_INVALIDARG);
  EXPECT_EQ(S().ResetStencilMode(0xFFFFFFFFu), E_INVALIDARG);
  EXPECT_TRUE(d3d9sim::Calls().empty());
}

TEST_F(DeviceStatePresetsTest, StencilModesEnterAndLeave) {
  // Each string is a state number and its value in decimal: 52 enables stencil, 185 makes it
  // two-sided, 54 to 57 are depth-fail, pass, compare and reference, 187 and 188 are the
  // counter-clockwise depth-fail and pass, 168 and 190 to 192 are the colour masks.
  const struct {
    uint32_t nMode;
    // Mode 1 turns on two-sided stencil without writing 188, so it depends on the value already
    // there. Mode 2 changes 188 to 1 (KEEP), and its leave list must therefore put 8 (DECR) back.
    std::vector<std::string> enter, leave;
  } kCases[] = {
      {0, {}, {}},
      {1,
       {"52 1", "185 1", "55 7", "168 0", "190 0", "191 0", "192 0"},
       {"52 0", "185 0", "55 1", "168 15", "190 15", "191 15", "192 15"}},
      {2,
       {"52 1", "185 1", "54 8", "187 7", "188 1", "168 0", "190 0", "191 0", "192 0"},
       {"52 0", "185 0", "54 1", "187 1", "188 8", "168 15", "190 15", "191 15", "192 15"}},
      {3, {"52 1", "55 3", "57 1"}, {"52 0", "55 1", "57 0"}},
      {4, {"52 1", "56 6", "23 8"}, {"52 0", "56 8", "23 4"}},
      {5, {"52 1", "56 6"}, {"52 0", "56 8"}},
      {6, {"52 1", "55 2", "57 0"}, {"52 0", "55 1"}},
  };
  // Reduces the recorded calls to state and value pairs, turning the hexadecimal value into
  // decimal, so 0xF on state 168 becomes "168 15". Comparing whole vectors checks order and also
  // catches extra writes.
  auto Written = [] {
    std::vector<std::string> out;
    for (const std::string& s : d3d9sim::Calls()) {
      unsigned e = 0, v = 0;
      if (std::sscanf(s.c_str(), "SetRenderState %u 0x%X", &e, &v) == 2) out.push_back(std::to_string(e) + " " + std::to_string(v));
    }
    return out;
  };
  for (const auto& c : kCases) {
    d3d9sim::ClearCalls();
    EXPECT_EQ(S().SetStencilMode(c.nMode), D3D_OK);
    EXPECT_EQ(Written(), c.enter) << c.nMode;
    d3d9sim::ClearCalls();
    EXPECT_EQ(S().ResetStencilMode(c.nMode), D3D_OK);
    EXPECT_EQ(Written(), c.leave) << c.nMode;
  }
}

TEST_F(DeviceStatePresetsTest, LeavingMode4RestoresTheDepthTestOfTheBoundTarget) {
  BindReversed();
  S().SetStencilMode(4);
  EXPECT_EQ(State(D3DRS_ZFUNC), 8u);
  S().ResetStencilMode(4);
  EXPECT_EQ(State(D3DRS_ZFUNC), 7u);
  UnbindReversed();
  // The same pair runs again on the default target, where leaving gives 4 (LESSEQUAL) instead of 7
  // (GREATEREQUAL). A constant in the leave handler would fail one of the two.
  S().SetStencilMode(4);
  S().ResetStencilMode(4);
  EXPECT_EQ(State(D3DRS_ZFUNC), 4u);
}

TEST_F(DeviceStatePresetsTest, DepthBiasIsNegatedOnlyUnderReversedDepth) {
  EXPECT_EQ(S().SetDepthBias(1.5f, 0.0005f), D3D_OK);
  EXPECT_EQ(State(D3DRS_DEPTHBIAS), Bits(0.0005f));
  EXPECT_EQ(State(D3DRS_SLOPESCALEDEPTHBIAS), Bits(1.5f));
  BindReversed();
  S().SetDepthBias(1.5f, 0.0005f);
  // The constant bias changes sign with the depth direction, while the slope factor, the first
  // argument, keeps its sign.
  EXPECT_EQ(State(D3DRS_DEPTHBIAS), Bits(-0.0005f));
  EXPECT_EQ(State(D3DRS_SLOPESCALEDEPTHBIAS), Bits(1.5f));
  UnbindReversed();
  EXPECT_EQ(S().ClearDepthBias(), D3D_OK);
  // Comparing with 0u asks for positive zero; negative zero has the bits 0x80000000.
  EXPECT_EQ(State(D3DRS_DEPTHBIAS), 0u);
  EXPECT_EQ(State(D3DRS_SLOPESCALEDEPTHBIAS), 0u);
}

TEST_F(DeviceStatePresetsTest, ColorWriteMasksFollowTheBoundTargets) {
  ASSERT_EQ(RenderTargetState::Get().GetBoundColorCount(), 1u);
  EXPECT_EQ(S().ApplyColorWriteMasks(), D3D_OK);
  // With one colour target bound, slot 0 gets all four channels (1 + 2 + 4 + 8 = 15) and the three
  // slots without a target get 0.
  EXPECT_EQ(State(D3DRS_COLORWRITEENABLE), 15u);
  EXPECT_EQ(State(D3DRS_COLORWRITEENABLE1), 0u);
  EXPECT_EQ(State(D3DRS_COLORWRITEENABLE2), 0u);
  EXPECT_EQ(State(D3DRS_COLORWRITEENABLE3), 0u);
}

}  // namespace
