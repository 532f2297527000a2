// Model render modes: the parameter ring, the mode callback installing the material callback,
// and the states each mode sets for a material on the Direct3D stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d3d9/sim.h"
#include "engine/frontend/ModelFixture.h"
#include "engine/model/ModelRenderMode.h"
#include "engine/frontend/Qxd20Records.h"
#include "engine/vgpu/CommandBuffer.h"

namespace {

using namespace QX::Model;

// A material with nTextures texture references and a chain of nParams parameter records; the
// second record's flags word (offset 16) is nFlags.
struct MaterialBytes {
  // Records start after a 32-byte head and 24 bytes per texture reference, and sit 32 bytes apart.
  // With one texture and two parameters they lie at 56 and 88, which puts the flags at 104. The
  // buffer is a fixed 512 bytes, so both counts must stay small.
  MaterialBytes(uint16_t nTextures, uint32_t nParams, uint32_t nFlags, uint16_t nWord12 = 0) : b(512, 0) {
    auto* m = reinterpret_cast<Qxd20Material*>(b.data());
    m->nTextureCount = nTextures;
    std::memcpy(b.data() + 12, &nWord12, 2);
    uint8_t* p = b.data() + 32 + 24 * nTextures;
    for (uint32_t i = 0; i < nParams; ++i, p += 32) {
      // The link is the distance to the next record, and 0 ends the chain.
      const uint32_t nNext = i + 1 < nParams ? 32 : 0;
      std::memcpy(p, &nNext, 4);
      p[9] = 4;
      // With a single parameter this is not reached, so nFlags is then ignored.
      if (i == 1) std::memcpy(p + 16, &nFlags, 4);
    }
  }
  Qxd20Material* m() { return reinterpret_cast<Qxd20Material*>(b.data()); }
  std::vector<uint8_t> b;
};

// The render mode and the installed callback live outside the fixture object, so they are reset
// both before and after each test to keep one test's mode from leaking into the next.
class ModelRenderModeTest : public modeltest::ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    ResetModelRenderModes();
    m_pDevice = d3d9sim::LastDevice();
    ASSERT_NE(m_pDevice, nullptr);
  }
  void TearDown() override {
    RemoveMaterialCallback();
    ResetModelRenderModes();
    ModelTest::TearDown();
  }
  // Commits the staging record and makes it current as the render thread would.
  void Current() {
    // The index has to be read before the commit, because committing moves the ring on and the
    // index then names the other slot.
    const uint32_t i = GetRenderParamRingIndex();
    CommitRenderParams();
    ModelRenderParamsCallback(m_pDevice, const_cast<RenderParamRecord*>(GetCommittedRenderParams(i)));
  }
  // The mode number travels in the pointer value itself; there is no object behind it.
  void Mode(uint32_t n) { ModelRenderModeCallback(m_pDevice, reinterpret_cast<void*>(static_cast<uintptr_t>(n))); }
  void Draw(MaterialBytes& mb) {
    // Clearing the log first limits the checks that follow to the calls of this one draw.
    d3d9sim::ClearCalls();
    ModelRenderModeMaterialCallback(m_pDevice, mb.m(), nullptr);
  }
  static bool Called(const std::string& s) {
    // Matches from the start of the call text, so "SetTexture 8" finds a bind of whatever texture,
    // while a longer string also pins the value.
    for (const std::string& c : d3d9sim::Calls())
      if (c.rfind(s, 0) == 0) return true;
    return false;
  }
  static std::string Hex(uint32_t v) {
    char buf[16];
    // Values are compared as eight upper-case digits, so 5 becomes 0x00000005.
    std::snprintf(buf, sizeof(buf), "0x%08X", v);
    return buf;
  }
  IDirect3DDevice9* m_pDevice = nullptr;
};

TEST_F(ModelRenderModeTest, TheRingAlternatesAndTheModeCallbackInstallsTheMaterialCallback) {
  SetRenderTextures(0x100, 0x200);
  SetAlphaReference(7);
  EXPECT_EQ(GetRenderParamRingIndex(), 0u);
  CommitRenderParams();
  SetAlphaReference(9);
  CommitRenderParams();
  EXPECT_EQ(GetRenderParamRingIndex(), 0u);
  EXPECT_EQ(GetCommittedRenderParams(0)->nAlphaRef, 7u);
  EXPECT_EQ(GetCommittedRenderParams(1)->nAlphaRef, 9u);
  // The textures were set once, before the first commit, yet the second slot has them too: a
  // commit leaves the staging values in place.
  EXPECT_EQ(GetCommittedRenderParams(1)->nTextureB, 0x200u);
  Mode(5);
  EXPECT_EQ(GetModelRenderMode(), 5u);
  QxModelMaterialCallback pfn = nullptr;
  QxModelGetMaterialCallback(&pfn, nullptr);
  EXPECT_EQ(pfn, &ModelRenderModeMaterialCallback);
  RemoveMaterialCallback();
  QxModelGetMaterialCallback(&pfn, nullptr);
  EXPECT_EQ(pfn, nullptr);
}

TEST_F(ModelRenderModeTest, ModesFiveAndSixBindTheAlphaTextureOnSamplerEight) {
  MakeTexture(kRenderModeAlphaTexture);
  // With textures A and B absent, a bind on sampler 8 can come only from the alpha texture.
  SetRenderTextures(0x1234, 0x1235);  // neither exists
  SetAlphaReference(0x40);
  Current();
  MaterialBytes mb(1, 2, 0);
  for (uint32_t mode : {5u, 6u}) {
    SCOPED_TRACE(mode);
    Mode(mode);
    Draw(mb);
    EXPECT_TRUE(Called("SetTexture 8 texture"));
    EXPECT_TRUE(Called("SetRenderState 24 " + Hex(0x40)));
    EXPECT_TRUE(Called("SetRenderState 25 " + Hex(5)));
  }
  // The same record and material in mode 0 must leave sampler 8 alone, so the bind above belongs
  // to the modes and not to the record.
  Mode(0);
  Draw(mb);
  EXPECT_FALSE(Called("SetTexture 8"));
  EXPECT_FALSE(Called("SetRenderState 25"));
}

TEST_F(ModelRenderModeTest, WhileARecorderRecordsTheStatesGoToItsBuffer) {
  MakeTexture(kRenderModeAlphaTexture);
  SetAlphaReference(0x40);
  Current();
  Mode(5);
  VirtualGPU::CD3DCommandBuffer* pBuffer = nullptr;
  ASSERT_EQ(VirtualGPU::CreateCommandBuffer(0, &pBuffer, "modes"), 0);
  ASSERT_NE(pBuffer, nullptr);
  VirtualGPU::CCommandBufferRecorder recorder;
  ASSERT_EQ(recorder.Begin(pBuffer, -1), 0);
  SetModelRenderModeRecorder(&recorder);
  MaterialBytes mb(1, 2, 0x2);
  Draw(mb);
  // Nothing may reach the device while the buffer is open.
  EXPECT_FALSE(Called("SetSamplerState"));
  EXPECT_FALSE(Called("SetRenderState"));
  EXPECT_FALSE(Called("SetTexture"));
  EXPECT_FALSE(Called("SetPixelShaderConstantF"));
  // The recorder stays installed after End, so the next draw shows that an open buffer, not the
  // mere presence of a recorder, diverts the calls.
  recorder.End();
  // Without an open buffer the device takes them again.
  Draw(mb);
  EXPECT_TRUE(Called("SetRenderState 24 " + Hex(0x40)));
  // The recorder is a local object and must be uninstalled before the test returns. The log is
  // then cleared so that the calls found below come from the replay.
  SetModelRenderModeRecorder(nullptr);
  d3d9sim::ClearCalls();
  pBuffer->m_pBuffer->Execute(m_pDevice);
  EXPECT_TRUE(Called("SetTexture 8 texture"));
  EXPECT_TRUE(Called("SetRenderState 24 " + Hex(0x40)));
  EXPECT_TRUE(Called("SetSamplerState 9 9 " + Hex(1)));
  EXPECT_EQ(d3d9sim::PixelConstant(m_pDevice, 128)[0], 1.0f);
  EXPECT_EQ(VirtualGPU::DestroyCommandBuffer(pBuffer), 0);
}

TEST_F(ModelRenderModeTest, CommonStatesFollowTheParameterFlags) {
  // Only texture B exists, so a bind on sampler 8 tells which of the two the flags selected.
  MakeTexture(0x1235);
  SetRenderTextures(0x1234, 0x1235);
  Current();
  Mode(0);
  MaterialBytes b4(0, 2, 0x10 | 0x2);
  Draw(b4);
  EXPECT_TRUE(Called("SetTexture 8 texture"));  // texture B
  EXPECT_TRUE(Called("SetSamplerState 4 1 " + Hex(1)));
  EXPECT_TRUE(Called("SetSamplerState 6 6 " + Hex(3)));
  EXPECT_TRUE(Called("SetSamplerState 7 10 " + Hex(4)));
  EXPECT_TRUE(Called("SetSamplerState 9 7 " + Hex(1)));
  EXPECT_TRUE(Called("SetSamplerState 9 9 " + Hex(1)));
  EXPECT_TRUE(Called("SetPixelShaderConstantF 128"));
  EXPECT_EQ(d3d9sim::PixelConstant(m_pDevice, 128)[0], 1.0f);
  MaterialBytes plain(0, 2, 0);
  Draw(plain);
  EXPECT_FALSE(Called("SetTexture 8"));  // texture A does not exist
  // The constant was 1.0 after the previous draw, so it must be written even when the flags are
  // clear, or the old value would remain.
  EXPECT_EQ(d3d9sim::PixelConstant(m_pDevice, 128)[0], 0.0f);
}

TEST_F(ModelRenderModeTest, WithoutParameterOneOrARecordOnlyThePresetRuns) {
  // The chain has one record, so parameter number 1 is missing and the all-ones flags are not
  // stored anywhere.
  MaterialBytes one(1, 1, 0xFFFFFFFF);
  for (uint32_t mode : {0u, 2u, 6u}) {
    Mode(mode);
    // The draws in this loop must come before Current(), which supplies the record whose absence
    // is tested here.
    Draw(one);  // no current record
    EXPECT_EQ(d3d9sim::CountCalls("SetSamplerState"), 0u) << mode;
  }
  Current();
  for (uint32_t mode : {0u, 2u, 5u, 6u}) {
    Mode(mode);
    Draw(one);  // no parameter number 1
    EXPECT_EQ(d3d9sim::CountCalls("SetSamplerState"), 0u) << mode;
    EXPECT_EQ(d3d9sim::CountCalls("SetPixelShaderConstantF"), 0u) << mode;
  }
}

TEST_F(ModelRenderModeTest, ModesThreeAndSevenNeedATextureEntry) {
  MaterialBytes none(0, 2, 0), one(1, 2, 0);
  Mode(7);
  Draw(one);  // no current record yet
  EXPECT_TRUE(d3d9sim::Calls().empty());
  SetMipParams(0.5f, 10, 3);
  Current();
  Draw(none);
  EXPECT_TRUE(d3d9sim::Calls().empty());
  Draw(one);
  EXPECT_TRUE(Called("SetSamplerState 0 9 " + Hex(3)));
  // The sum is 5.5. The sampler state takes the raw bits of the float, so the expected text is
  // 0x40B00000 and not a converted integer.
  float f = 0.5f + 7.0f - 2.0f;
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  EXPECT_TRUE(Called("SetSamplerState 0 8 " + Hex(bits)));
  // The exact count shows that mode 7 sets these two states and adds nothing else for the
  // material.
  EXPECT_EQ(d3d9sim::Calls().size(), 2u);
  Mode(3);
  Draw(none);
  EXPECT_TRUE(d3d9sim::Calls().empty());
  Draw(one);
  EXPECT_EQ(d3d9sim::Calls().size(), 1u);
  EXPECT_TRUE(Called("SetSamplerState 0 7 " + Hex(1)));
}

}  // namespace
