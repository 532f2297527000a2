// The shader table's entries and look-ups, the calls that apply its shaders, and the presets.
#include <algorithm>
#include <cstring>

#include "engine/frontend/QxShader.h"
#include "engine/frontend/ShaderFixture.h"
#include "engine/vgpu/DeviceFixture.h"
#include "engine/vgpu/ShaderTable.h"

namespace {

using vgputest::DeviceTest;
using namespace VirtualGPU;

TEST(ShaderTableTest, EntriesOfEachPart) {
  CreateShaderTable();
  const CShaderTable* t = GetShaderTable();
  ASSERT_NE(t, nullptr);
  CreateShaderTable();
  EXPECT_EQ(GetShaderTable(), t);  // built once
  // Spot checks on both sides of the borders between the parts: 23 and 24, 735 and 736, 831 and
  // 832. Within a run the ids count up, as from 0x0E208200 at 24 to 0x0E208207 at 31. The map
  // shaders fill 736 to 831, and the entries checked after them are 0.
  const struct {
    uint32_t nIndex, uId;
  } cases[] = {{0, 0x0E300000}, {23, 0x0E254000}, {24, 0x0E208200}, {31, 0x0E208207},
               {735, 0x0E238007}, {736, 0x00010001}, {744, 0x00410001}, {752, 0x00810001},
               {763, 0x00010017}, {764, 0x00010031}, {784, 0x00010041}, {831, 0x00810077},
               {832, 0}, {849, 0}};
  for (const auto& c : cases) EXPECT_EQ(t->m_auShaderId[c.nIndex], c.uId) << c.nIndex;
}

TEST(ShaderTableTest, FindMapShaderClearsBit22) {
  CreateShaderTable();
  // The index is relative to entry 736, so 0x00810077 at 831 gives 95. Bit 22 (0x00400000) is
  // taken off before the search and reported as the flag: 0x00410001 is itself entry 744, yet it
  // is found as 0x00010001 with index 0 and flag 1. An unknown id such as 5 answers 0 and 0, the
  // same as the first map shader.
  const struct {
    uint32_t uId;
    int32_t nIndex, nFlag;
  } cases[] = {{0x00410001, 0, 1}, {0x00000005, 0, 0}, {0x00010001, 0, 0}, {0x00810077, 95, 0},
               {0x00C10027, 23, 1}, {0x00010077, 79, 0}};
  for (const auto& c : cases) {
    int32_t nIndex = -1, nFlag = -1;
    FindMapShader(c.uId, &nIndex, &nFlag);
    EXPECT_EQ(nIndex, c.nIndex) << std::hex << c.uId;
    EXPECT_EQ(nFlag, c.nFlag) << std::hex << c.uId;
  }
  int32_t n = 7;
  // With one output pointer null nothing is written, not even the index, so n keeps its 7.
  FindMapShader(0x00410001, &n, nullptr);
  EXPECT_EQ(n, 7);
}

class ShaderApplyTest : public shadertest::ShaderTest {};

TEST_F(ShaderApplyTest, TheLastShaderSetTellsWhetherItExists) {
  ASSERT_EQ(Load(shadertest::Pack("shader 0x0E208207\n")), 1);
  CreateShaderTable();
  SetShaderVariant(0, 6);  // no such shader: a draw now would use what was bound before
  EXPECT_FALSE(LastShaderApplied());
  SetShader(850);  // beyond the table: nothing applied, the answer stays
  EXPECT_FALSE(LastShaderApplied());
  // Variant 7 of group 0 is entry 24 + 7 = 31, 0x0E208207, the one shader loaded here.
  SetShaderVariant(0, 7);
  EXPECT_TRUE(LastShaderApplied());
}

TEST_F(ShaderApplyTest, SetShaderVariantAppliesItsTableEntry) {
  ASSERT_EQ(Load(shadertest::Pack("shader 0x0E208207\nshader 0x00410003\n")), 2);
  CreateShaderTable();
  d3d9sim::ClearCalls();
  SetShaderVariant(0, 6);  // 0x0E208206: no such shader
  SetShader(850);          // beyond the table
  SetShader(0xFFFFFFFF);
  SetShaderVariant(0xFFFFFFFF, 0xFFFFFFFF);
  // None of the four calls reaches the device: the first names a shader that is not loaded, the
  // others lie outside the table.
  EXPECT_EQ(d3d9sim::CountCalls("SetVertexShader"), 0u);
  SetShaderVariant(0, 7);
  EXPECT_EQ(d3d9sim::CountCalls("SetVertexShader"), 1u);
  // The number counts from entry 736, so 9 is entry 745. Bit 22 stays in the id here, unlike in
  // FindMapShader, and 0x00410003 itself must be loaded.
  SetMapShader(9);  // entry 745 = 0x00410003
  EXPECT_EQ(d3d9sim::CountCalls("SetVertexShader"), 2u);
}

TEST_F(DeviceTest, PresetTenEndsWithBlendingOnOneZero) {
  ApplyStatePreset(10);
  EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(State(D3DRS_SRCBLEND), 2u);   // ONE
  EXPECT_EQ(State(D3DRS_DESTBLEND), 1u);  // ZERO
  EXPECT_EQ(State(D3DRS_CULLMODE), 2u);   // CW
  EXPECT_EQ(State(D3DRS_ZENABLE), 1u);
  EXPECT_EQ(State(D3DRS_ZWRITEENABLE), 0u);
  EXPECT_EQ(State(D3DRS_STENCILENABLE), 0u);
  // Blending was switched off before the blend function switched it on again.
  const std::vector<std::string> c = Calls();
  // State 27 is D3DRS_ALPHABLENDENABLE. The final state cannot show the order, so the log is
  // searched for the 0 first and then, from that point on, for the 1.
  const auto off = std::find(c.begin(), c.end(), "SetRenderState 27 0x00000000");
  ASSERT_NE(off, c.end());
  EXPECT_NE(std::find(off, c.end(), "SetRenderState 27 0x00000001"), c.end());
}

TEST_F(DeviceTest, PresetsWithoutCallsAndTheDepthBiasPresets) {
  for (uint32_t k : {0u, 1u, 5u, 8u, 51u, 58u, 60u, 1000u}) ApplyStatePreset(k);
  ApplyStatePresetScaled(7, 2.0f);
  EXPECT_TRUE(Calls().empty());

  // Direct3D 9 takes float render states as raw 32-bit patterns, so the values are copied bit by
  // bit and compared as integers.
  const uint32_t uSmall = 0x33D6BF95u;
  float fSmall;
  std::memcpy(&fSmall, &uSmall, 4);
  ApplyStatePreset(6);  // no effect manager: the view kind is not 5
  EXPECT_EQ(State(D3DRS_DEPTHBIAS), uSmall);
  EXPECT_EQ(State(D3DRS_SLOPESCALEDEPTHBIAS), 0x3F800000u);
  ApplyStatePresetScaled(6, 4.0f);
  // The scale multiplies the depth bias. A factor of 4 raises the exponent alone, so the product
  // is exact and its bits can be compared for equality.
  const float fScaled = fSmall * 4.0f;
  uint32_t uScaled;
  std::memcpy(&uScaled, &fScaled, 4);
  EXPECT_EQ(State(D3DRS_DEPTHBIAS), uScaled);
  ApplyStatePreset(24);
  EXPECT_EQ(State(D3DRS_DEPTHBIAS), 0u);
}

TEST_F(DeviceTest, PresetsRunTheirCallsInOrder) {
  ApplyStatePreset(54);
  const std::vector<std::string> c = Calls();
  // C(0), D(0), B-, then four samplers of address and linear filter, then point filter on 4.
  ASSERT_EQ(c.size(), 1u + 2u + 1u + 4u * (3u + 4u) + 4u);
  // Of the 36 calls the first four set render states, so the samplers begin at index 4. That call
  // sets ADDRESSU (1) of sampler 0 to clamp (3); the last sets the mip level bias (8) of sampler 4
  // to 0.
  EXPECT_EQ(c[0], "SetRenderState 22 0x00000001");
  EXPECT_EQ(c[4], "SetSamplerState 0 1 0x00000003");
  EXPECT_EQ(c.back(), "SetSamplerState 4 8 0x00000000");
  d3d9sim::ClearCalls();
  ApplyStatePreset(50);
  EXPECT_EQ(State(D3DRS_COLORWRITEENABLE), 15u);
  // Run after preset 50, which left all four colour channels writable (15), so the 0 below must
  // come from this preset. It switches colour writes off and turns the stencil test on with "not
  // equal" (6).
  ApplyStatePreset(49);
  EXPECT_EQ(State(D3DRS_COLORWRITEENABLE), 0u);
  EXPECT_EQ(State(D3DRS_STENCILFUNC), 6u);
  EXPECT_EQ(State(D3DRS_STENCILENABLE), 1u);
  ApplyStatePreset(17);
  EXPECT_EQ(State(D3DRS_DESTBLENDALPHA), 6u);
  EXPECT_EQ(Sampler(4, D3DSAMP_ADDRESSV), 3u);
}

}  // namespace
