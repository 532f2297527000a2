#include "effector/EffectLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "d3d9/sim.h"
#include "effector/EffectDeviceFixture.h"
#include "effector/EffectFrame.h"
#include "effector/EffectHeaps.h"
#include "effector/OrderingTable.h"

namespace {

using Effector::CCommonParameter;
using Effector::CLibrary;

TEST(EffectLibrary, CarvesEveryObjectAlignedInOrderForAnyBlockAlignment) {
  const uint32_t nSize = CLibrary::GetArenaSize();
  // At least the fixed regions: the set-aside stream bytes, generator blocks, instance records and
  // nodes, constant halves, the particle arena.
  EXPECT_GT(nSize, 0x80000u + 4096u * Effector::CGeneratorHeap::kBlockSize + 2048u * (128u + 592u) + 2u * 0xC0000u + 0x80000u);
  std::vector<uint8_t> block(nSize + 16);
  for (uint32_t nShift = 0; nShift < 16; nShift += 5) {
    ASSERT_TRUE(CLibrary::SetUp(block.data() + nShift, nSize));
    EXPECT_FALSE(CLibrary::SetUp(block.data() + nShift, nSize));  // once
    const uint8_t* pPrev = nullptr;
    for (uint32_t i = 0; i < CLibrary::kObjects; ++i) {
      const auto* p = static_cast<const uint8_t*>(CLibrary::GetObjectAddress(i));
      ASSERT_NE(p, nullptr) << i;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << nShift << ' ' << i;
      EXPECT_GE(p, block.data() + nShift);
      EXPECT_LT(p, block.data() + nShift + nSize);
      if (pPrev) {
        EXPECT_GT(p, pPrev) << i;
      }
      pPrev = p;
    }
    EXPECT_EQ(Effector::CCounter::GetInstance(), CLibrary::GetCounter());
    EXPECT_EQ(static_cast<void*>(CLibrary::GetCounter()), CLibrary::GetObjectAddress(10));
    EXPECT_EQ(static_cast<void*>(CLibrary::GetVertexList()), CLibrary::GetObjectAddress(20));
    EXPECT_EQ(static_cast<void*>(CLibrary::GetDamageFrame()), CLibrary::GetObjectAddress(24));
    CLibrary::TearDown();
    EXPECT_EQ(Effector::CCounter::GetInstance(), nullptr);
  }
  EXPECT_FALSE(CLibrary::SetUp(block.data(), nSize - 1));
  EXPECT_FALSE(CLibrary::IsSetUp());
}

// The carved objects work at their fixed capacities and report to the carved counter.
TEST(EffectLibrary, CapacitiesOfTheCarvedObjects) {
  std::vector<uint8_t> block(CLibrary::GetArenaSize());
  ASSERT_TRUE(CLibrary::SetUp(block.data(), block.size()));
  Effector::CGeneratorHeap& gen = *CLibrary::GetGeneratorHeap();
  EXPECT_EQ(gen.GetTotalBytes(), 4096u * Effector::CGeneratorHeap::kBlockSize);
  EXPECT_NE(gen.AllocChain(4096), nullptr);
  EXPECT_EQ(CLibrary::GetCounter()->GetCurrent(Effector::kCounterGenerators), 4096);
  EXPECT_TRUE(CLibrary::GetCounter()->IsOverBudget());  // 4096 generators > 2048
  EXPECT_EQ(CLibrary::GetRecordBuffer()->GetCapacity(), 0x40000);
  EXPECT_NE(CLibrary::GetHeap()->Alloc(0x80000 - 16), nullptr);
  EXPECT_EQ(CLibrary::GetHeap()->Alloc(1), nullptr);
  EXPECT_NE(CLibrary::GetConstantDatabase()->Allocate(1, 0xC0000 - 16), nullptr);
  Effector::CSortPoint p;
  for (int i = 0; i < 5000; ++i) CLibrary::GetOrderingTable()->Add(0, &p);
  EXPECT_EQ(CLibrary::GetOrderingTable()->GetCount(0), 4095);
  EXPECT_NE(CLibrary::GetGeometryStream()->Reserve(0, 0x3FFFE), nullptr);
  CLibrary::TearDown();
}

TEST(CommonParameter, MapBlockMustBeExactlyItsSize) {
  CCommonParameter cp;
  float block[29];
  for (int i = 0; i < 29; ++i) block[i] = float(i);
  EXPECT_TRUE(cp.SetMapBlock(block, 116));
  float other[30] = {};
  EXPECT_FALSE(cp.SetMapBlock(other, 120));
  EXPECT_FALSE(cp.SetMapBlock(other, 112));
  EXPECT_FALSE(cp.SetMapBlock(nullptr, 116));
  EXPECT_EQ(cp.GetMapBlock()[28], 28.0f);
}

// A camera looking down by pitch p (forward height -sin p) with its right axis level.
Effector::SFrameView Camera(float fPitch) {
  Effector::SFrameView v{};
  v.afForward[1] = -std::sin(fPitch);
  v.afForward[2] = std::cos(fPitch);
  v.afRight[0] = 1.0f;
  v.afUp[1] = std::cos(fPitch);
  v.afUp[2] = std::sin(fPitch);
  v.afPosition[1] = 100.0f;
  v.fWidth = 1280.0f;
  v.fHeight = 720.0f;
  v.afLightView[2] = -0.5f;
  for (int i = 0; i < 4; ++i) v.afView[i * 5] = v.afProjection[i * 5] = 1.0f;
  return v;
}

TEST(CommonParameter, FillFrameScreenRegisterAndSteepnessRamp) {
  CCommonParameter cp;
  float map[29] = {};
  map[22] = 255.0f;  // fog red, state 0
  map[25] = 0.0f;
  map[28] = 50.0f;
  ASSERT_TRUE(cp.SetMapBlock(map, 116));
  constexpr float kHalfPi = 1.5707963f;
  struct Case {
    float fPitch, fRamp;
  } cases[] = {{0.0f, 0.0f}, {0.25f * kHalfPi, 0.0f}, {0.5f * kHalfPi, 0.5f}, {0.6f * kHalfPi, 0.75f},
               {0.8f * kHalfPi, 1.0f}, {-0.5f * kHalfPi, 0.5f}};
  for (const Case& c : cases) {
    Effector::SFrameView v = Camera(c.fPitch);
    v.fBlend = 0.25f;
    cp.FillFrame(1, v);
    const float* r66 = cp.GetRegister(1, 0, 66);
    EXPECT_FLOAT_EQ(r66[0], 2.0f / 1280.0f);
    EXPECT_FLOAT_EQ(r66[1], 2.0f / 720.0f);
    EXPECT_FLOAT_EQ(r66[2], 1.0f / 1280.0f);
    EXPECT_FLOAT_EQ(r66[3], 1.0f / 720.0f);
    const float* r67 = cp.GetRegister(1, 0, 67);
    EXPECT_NEAR(r67[0], c.fPitch, 1e-5f);
    EXPECT_NEAR(r67[2], 0.0f, 1e-6f);
    const float* r75 = cp.GetRegister(1, 0, 75);
    EXPECT_NEAR(r75[0], c.fRamp, 1e-4f) << c.fPitch;
    EXPECT_EQ(r75[1], 27182818.0f);
    const float* r68 = cp.GetRegister(1, 0, 68);
    EXPECT_NEAR(r68[0], 0.75f, 1e-6f);  // lerp(255, 0, 0.25) / 255
    EXPECT_FLOAT_EQ(r68[3], 0.5f);
    EXPECT_EQ(std::memcmp(cp.GetRegister(1, 0, 64), cp.GetRegister(1, 1, 64), 48 * 16), 0);  // the copy block
    EXPECT_FLOAT_EQ(cp.GetRegister(1, 0, 70)[3], 0.5f);
  }
  EXPECT_EQ(cp.GetRegister(0, 0, 66)[0], 0.0f);  // the other half is untouched
  EXPECT_EQ(cp.GetRegister(0, 2, 66), nullptr);
  EXPECT_EQ(cp.GetRegister(0, 0, 112), nullptr);
}

// A view turned a quarter about the vertical axis and moved, and a perspective projection: the
// eye's registers take the view-projection, the camera's axes, the inverse projection and the
// view, in both blocks of the half.
TEST(CommonParameter, RefreshViewWritesTheEyesMatricesIntoBothBlocks) {
  CCommonParameter cp;
  // World to view: rotation rows of a quarter turn, then the translation.
  const float view[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 5, -2, 3, 1};
  const float n = 0.1f, f = 1000.0f, xs = 1.2f, ys = 2.0f;
  const float proj[16] = {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, f / (f - n), 1, 0, 0, -n * f / (f - n), 0};
  cp.RefreshView(1, view, proj);
  for (uint32_t nBlock = 0; nBlock < 2; ++nBlock) {
    // View-projection = view x projection (row vectors).
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0.0f;
        for (int k = 0; k < 4; ++k) s += view[i * 4 + k] * proj[k * 4 + j];
        EXPECT_NEAR(cp.GetRegister(1, nBlock, 96 + i)[j], s, 1e-3f) << i << ' ' << j;
      }
    // The inverse view's rotation rows are the transposed rotation: right, up, forward in world.
    const float axes[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
      const float* r = cp.GetRegister(1, nBlock, 100 + i);
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[j], axes[i][j], 1e-6f) << i << ' ' << j;
      EXPECT_EQ(r[3], 0.0f);
    }
    // Inverse projection times projection is the identity.
    const float* ip = cp.GetRegister(1, nBlock, 104);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0.0f;
        for (int k = 0; k < 4; ++k) s += ip[i * 4 + k] * proj[k * 4 + j];
        EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-4f) << i << ' ' << j;
      }
    EXPECT_EQ(std::memcmp(cp.GetRegister(1, nBlock, 108), view, 64), 0);
  }
  EXPECT_EQ(cp.GetRegister(0, 0, 108)[0], 0.0f);  // the other half is untouched
  // FillFrame writes the same eye registers.
  Effector::SFrameView v{};
  std::memcpy(v.afView, view, 64);
  std::memcpy(v.afProjection, proj, 64);
  cp.FillFrame(0, v);
  EXPECT_EQ(std::memcmp(cp.GetRegister(0, 1, 96), cp.GetRegister(1, 0, 96), 16 * 16), 0);
}

// Each layer's draws run with its state: the copy block's variant 1 with shader set 1, layer 2's
// main pass alpha testing without line-vapour quads, every other layer the reverse.
TEST(CommonParameter, LayerStates) {
  struct Case {
    uint32_t nLayer, nVariant;
    int32_t nSet;
    uint8_t bAlpha, bQuads;
  } cases[] = {{2, 0, 0, 1, 0}, {1, 0, 0, 0, 1}, {5, 0, 0, 0, 1}, {1, 1, 1, 0, 1}, {2, 1, 1, 0, 1}};
  for (const Case& c : cases) {
    const CCommonParameter::SLayerState s = CCommonParameter::GetLayerStateFor(c.nLayer, c.nVariant);
    EXPECT_EQ(s.nShaderSet, c.nSet) << c.nLayer << ' ' << c.nVariant;
    EXPECT_EQ(s.bAlphaTest, c.bAlpha) << c.nLayer << ' ' << c.nVariant;
    EXPECT_EQ(s.bLineVaporQuads, c.bQuads) << c.nLayer << ' ' << c.nVariant;
  }
}

// On the device: nothing is set before the half was filled; afterwards the block's registers
// 64..111 reach the vertex constants and 67, 69 (as 68), (1, 1, 1, 1) and 74 the pixel ones.
TEST(CommonParameter, LayerConstantsReachTheDeviceOnceTheHalfIsFilled) {
  effectortest::StandInDevice device;
  device.Install();
  CCommonParameter cp;
  float map[29] = {};
  map[17] = 255.0f;  // C3 red
  map[22] = 51.0f;   // fog red
  ASSERT_TRUE(cp.SetMapBlock(map, 116));
  cp.ApplyLayerConstants(0, 2, 0);
  EXPECT_FALSE(cp.IsFilled(0));
  EXPECT_EQ(d3d9sim::VertexConstant(device.Get(), 66)[0], 0.0f);
  Effector::SFrameView v = Camera(0.3f);
  cp.FillFrame(0, v);
  cp.ApplyLayerConstants(0, 2, 0);
  EXPECT_EQ(cp.GetLayerState().bAlphaTest, 1);
  for (uint32_t r = 64; r < 112; ++r)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d3d9sim::VertexConstant(device.Get(), r)[i], cp.GetRegister(0, 0, r)[i]) << r;
  EXPECT_FLOAT_EQ(d3d9sim::PixelConstant(device.Get(), 67)[0], cp.GetRegister(0, 0, 67)[0]);
  EXPECT_FLOAT_EQ(d3d9sim::PixelConstant(device.Get(), 68)[0], 0.2f);  // register 69: the fog colour
  EXPECT_EQ(d3d9sim::PixelConstant(device.Get(), 69)[2], 1.0f);
  EXPECT_FLOAT_EQ(d3d9sim::PixelConstant(device.Get(), 74)[0], 1.0f);
  // A camera-fixed effect's re-send: only its registers change.
  const float zero[48 * 4] = {};
  VirtualGPU::SetVertexShaderConstants(64, 48 * 4, zero);
  cp.ApplyNodeConstants(0);
  for (uint32_t r = 64; r < 112; ++r) {
    const bool bSent = r == 65 || (r >= 96 && r <= 102) || r >= 108;
    EXPECT_EQ(d3d9sim::VertexConstant(device.Get(), r)[0], bSent ? cp.GetRegister(0, 0, r)[0] : 0.0f) << r;
  }
  cp.ApplyLayerConstants(0, 1, 1);  // the copy block
  EXPECT_EQ(cp.GetLayerState().nShaderSet, 1);
  EXPECT_FLOAT_EQ(d3d9sim::VertexConstant(device.Get(), 66)[0], 2.0f / 1280.0f);
  device.Remove();
}

}  // namespace
