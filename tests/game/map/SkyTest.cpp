// The sky record's load and byte order, the dome's strips, ring colours, facing and fog, and the
// astral bodies' recorded sprites.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "MapTestPackages.h"
#include "d3d9/sim.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/vgpu/CommandBuffer.h"
#include "engine/vgpu/VirtualGPU.h"
#include "game/map/AstralBodySet.h"
#include "game/map/Map.h"
#include "game/map/MapSet.h"
#include "game/map/OldSkySphere.h"
#include "render/Light.h"
#include "render/RenderTexturePool.h"

namespace {

void Put(std::vector<uint8_t>& v, uint32_t at, uint32_t u) { std::memcpy(&v[at], &u, 4); }
void PutF(std::vector<uint8_t>& v, uint32_t at, float f) { std::memcpy(&v[at], &f, 4); }

// A sky record of two keys in memory byte order (+15 = 255).
std::vector<uint8_t> SkyRecord() {
  std::vector<uint8_t> v(352, 0);
  PutF(v, 0, 2048.0f);   // 400 m
  PutF(v, 4, 10240.0f);  // 2000 m
  for (uint32_t i = 0; i < 12; ++i) {
    Put(v, 16 + 4 * i, 0x00101010u * (i + 1));
    Put(v, 64 + 4 * i, 0x00040404u * (i + 1));
  }
  v[15] = 255;
  for (uint32_t i = 0; i < 10; ++i) PutF(v, 136 + 4 * i, 0.01f * static_cast<float>(i + 1));
  return v;
}

// The same record with every word in file byte order.
std::vector<uint8_t> Swapped(std::vector<uint8_t> v) {
  v[15] = 0;
  for (size_t o = 0; o + 4 <= v.size(); o += 4) {
    std::swap(v[o], v[o + 3]);
    std::swap(v[o + 1], v[o + 2]);
  }
  return v;
}

struct HeldSky {
  ORV::DplBuiltPackage built;
  ORV::COrv7ResourceDpl r;
  explicit HeldSky(std::vector<uint8_t> record) {
    ORV::BuildDplPackage(maptest::Package({maptest::Package(), maptest::Data(std::move(record))}), built);
    r.SetupMemory(&built.header, built.blocks.data());
    r.GetPackage()->Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size()));
  }
  const CDplPackage* Get() { return r.GetPackage(); }
  uint8_t* Record() { return static_cast<uint8_t*>(r.GetPackage()->GetItemData(1)); }
};

}  // namespace

TEST(SkySphere, AFileOrderRecordIsSwappedOnceAndMarked) {
  const std::vector<uint8_t> memory = SkyRecord();
  std::vector<uint8_t> file = Swapped(memory);
  file.push_back(0xAB);  // a trailing partial word stays as it is
  file.push_back(0xCD);
  HeldSky h(file);
  COrv7OldSkySphere sky;
  ASSERT_TRUE(sky.Load(h.Get()));
  std::vector<uint8_t> expected = memory;
  expected.push_back(0xAB);
  expected.push_back(0xCD);
  EXPECT_EQ(std::vector<uint8_t>(h.Record(), h.Record() + expected.size()), expected);
  EXPECT_EQ(h.Record()[15], 255);
  EXPECT_FLOAT_EQ(sky.GetAltitudeThreshold(0), 400.0f);
  EXPECT_FLOAT_EQ(sky.GetAltitudeThreshold(1), 2000.0f);
  EXPECT_EQ(sky.GetAltitudeThreshold(2), 0.0f);
  // A second load of the same package does not swap again.
  COrv7OldSkySphere again;
  ASSERT_TRUE(again.Load(h.Get()));
  EXPECT_EQ(std::vector<uint8_t>(h.Record(), h.Record() + expected.size()), expected);
  sky.Release();
}

TEST(SkySphere, AMissingOrShortRecordDoesNotLoad) {
  COrv7OldSkySphere sky;
  EXPECT_FALSE(sky.Load(nullptr));
  for (size_t n : {0u, 4u, 175u}) {
    std::vector<uint8_t> v(n, 0);
    HeldSky h(v);
    EXPECT_FALSE(sky.Load(h.Get())) << n;
    if (n > 0) {
      EXPECT_EQ(h.Record()[0], 0) << n;  // untouched
    }
    EXPECT_EQ(sky.GetAltitudeThreshold(0), 0.0f);
  }
  std::vector<uint8_t> v(176, 0);
  HeldSky h(v);
  EXPECT_TRUE(sky.Load(h.Get()));
  EXPECT_EQ(h.Record()[15], 255);
}

TEST(SkySphere, TheStripsFillOnlyTheIndicesTheyDraw) {
  std::vector<uint16_t> v(COrv7OldSkySphere::kIndexBytes / 2, 0xFFFF);
  COrv7OldSkySphere::BuildIndices(v.data());
  EXPECT_EQ(COrv7OldSkySphere::kDrawIndices, 1856u);
  for (uint32_t i = 0; i < 1856; ++i) EXPECT_LE(v[i], 896) << i;
  for (uint32_t i = 1856; i < v.size(); ++i) EXPECT_EQ(v[i], 0xFFFF) << i;
  // Column 31 wraps to column 0.
  EXPECT_EQ(v[31 * 58 + 1], 32);
  EXPECT_EQ(v[31 * 58 + 2], 63);
  const std::vector<uint16_t> end(v.begin() + 55, v.begin() + 58);
  EXPECT_EQ(end, (std::vector<uint16_t>{896, 896, 0}));
}

TEST(SkySphere, ColumnFactorsRiseInSegments) {
  COrv7OldSkySphere sky;
  EXPECT_EQ(sky.ColumnFactor(0), 0.0f);
  EXPECT_NEAR(sky.ColumnFactor(6), 0.7f, 1e-6f);
  EXPECT_NEAR(sky.ColumnFactor(11), 0.9f, 1e-6f);
  EXPECT_NEAR(sky.ColumnFactor(14), 1.0f, 1e-6f);
  EXPECT_NEAR(sky.ColumnFactor(15), 1.0325f, 1e-6f);
  EXPECT_NEAR(sky.ColumnFactor(16), 1.065f, 1e-6f);
  EXPECT_EQ(sky.ColumnFactor(17), sky.ColumnFactor(15));
  EXPECT_EQ(sky.ColumnFactor(31), sky.ColumnFactor(1));
}

TEST(SkySphere, FacingColoursByAltitudeAndTheFog) {
  COrv7MapSet::Create();
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  float* s2 = pSet->GetParameterBlock(2, 1);
  s2[183] = 90.0f;  // sun azimuth
  pSet->GetParameterBlock(2, 0)[137] = 1.0f;
  HeldSky h(SkyRecord());
  COrv7OldSkySphere sky;
  ASSERT_TRUE(sky.Load(h.Get()));
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  const COrv7CameraSet savedCams = cams;
  // Sky yaw -pi/2: a heading of +pi/2 looks toward the sun, -pi/2 away from it.
  struct Case {
    float fHeading, fFacing;
  };
  for (const Case& c : {Case{1.5707964f, 1.0f}, Case{-1.5707964f, 0.0f}, Case{0.0f, 0.5f}}) {
    cams.m_fHeading = c.fHeading;
    cams.m_vCameraPosition = {0.0f, 100.0f, 0.0f, 1.0f};
    sky.PrepareFrame();
    EXPECT_NEAR(sky.m_fFacing, c.fFacing, 1e-5f) << c.fHeading;
  }
  // Looking away (f = 0) below threshold 0: the horizon is C10 of the low set, the fog follows.
  cams.m_fHeading = -1.5707964f;
  sky.PrepareFrame();
  EXPECT_EQ(sky.m_uHorizon, 0x00B0B0B0u);
  float fog[4];
  pSet->GetFogColor(fog);
  EXPECT_FLOAT_EQ(fog[0], 0xB0 / 255.0f);
  EXPECT_EQ(sky.m_aRing[28].uColourA, 0x00B0B0B0u);
  // Above threshold 1 the high set.
  cams.m_vCameraPosition.y = 5000.0f;
  sky.PrepareFrame();
  EXPECT_EQ(sky.m_uHorizon, 0x002C2C2Cu);
  // Halfway between the thresholds, byte by byte.
  cams.m_vCameraPosition.y = 1200.0f;
  sky.PrepareFrame();
  EXPECT_EQ(sky.m_uHorizon, BlendPackedColour(0x00B0B0B0u, 0x002C2C2Cu, 0.5f));
  // Ring 0 is the top pole, rings 15.. shrink toward the bottom.
  EXPECT_FLOAT_EQ(sky.m_aRing[0].fRadius, 0.0f);
  EXPECT_FLOAT_EQ(sky.m_aRing[0].fHeight, 0.5f + 0.01f);
  EXPECT_FLOAT_EQ(sky.m_aRing[19].fRadius, 0.5f);
  sky.Release();
  s2[183] = 0.0f;
  cams = savedCams;
  cams.m_pViewProjection = &cams.m_mtxViewProjection;
}

TEST(SkySphere, VertexColoursStayWithinAByte) {
  COrv7OldSkySphere sky;
  for (SSkyRing& r : sky.m_aRing) r = {1.0f, 0.0f, 0x00000000u, 0x00FFFFFFu};
  std::vector<float> v(897 * 8, -1.0f);
  sky.FillVertices(v.data(), 1.0f);
  // Column 16 of ring 1 extrapolates past the second colour (factor 1.065): kept at 255.
  const float* p = &v[8 * (32 + 16)];
  EXPECT_EQ(p[4], 1.0f);
  EXPECT_EQ(v[8 * 896 + 7], 1.0f);  // the bottom pole's fog factor
  EXPECT_EQ(v[8 * 32 + 7], 0.0f);
  EXPECT_FLOAT_EQ(v[8 * (32 * 16) + 7], 0.4f);
}

// Every vertex against the per-vertex rule: position from the ring and the column's angle,
// each colour byte blended by the column's factor and kept within a byte, then scaled.
TEST(SkySphere, EveryVertexFollowsItsRingAndColumn) {
  struct Case {
    uint32_t uA, uB;
    float fBrightness;
  };
  const Case cases[] = {{0x00000000u, 0x00FFFFFFu, 1.0f}, {0x00FF8040u, 0x00102030u, 0.75f}, {0x00123456u, 0x00123456u, 2.0f}};
  for (const Case& c : cases) {
    COrv7OldSkySphere sky;
    for (uint32_t i = 0; i < COrv7OldSkySphere::kRings; ++i)
      sky.m_aRing[i] = {0.03f * static_cast<float>(i), 0.5f - 0.04f * static_cast<float>(i), c.uA + i, c.uB - i};
    std::vector<float> v(897 * 8, -1.0f);
    sky.FillVertices(v.data(), c.fBrightness);
    for (uint32_t i = 0; i < COrv7OldSkySphere::kRings; ++i) {
      const SSkyRing& r = sky.m_aRing[i];
      const uint32_t uCount = (i == 0 || i == COrv7OldSkySphere::kRings - 1) ? 1 : 32;
      const uint32_t uFirst = i == 0 ? 0 : i == COrv7OldSkySphere::kRings - 1 ? 896 : 32 * i;
      for (uint32_t j = 0; j < uCount; ++j) {
        const float* p = &v[8 * (uFirst + j)];
        const float a = static_cast<float>(j) * 3.14159265358979f / 16.0f;
        EXPECT_EQ(p[0], std::sin(a) * r.fRadius * 1024.0f) << i << " " << j;
        EXPECT_EQ(p[1], r.fHeight * 1024.0f);
        EXPECT_EQ(p[2], std::cos(a) * r.fRadius * 1024.0f) << i << " " << j;
        for (uint32_t n = 0; n < 3; ++n) {
          const int32_t ca = static_cast<int32_t>((r.uColourA >> (8 * n)) & 0xFF);
          const int32_t cb = static_cast<int32_t>((r.uColourB >> (8 * n)) & 0xFF);
          const int32_t k = std::clamp(ca + static_cast<int32_t>(std::floor(static_cast<float>(cb - ca) * sky.ColumnFactor(j))), 0, 255);
          EXPECT_EQ(p[4 + n], static_cast<float>(k) / 255.0f * c.fBrightness) << i << " " << j << " " << n;
        }
      }
    }
  }
}

namespace {

class AstralTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_pHost = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x100000);
    VirtualGPU::SetCurrentDevice(QxSystemGetDevice());
    COrv7MapSet::Create();
    float* e = COrv7MapSet::GetInstance()->GetParameterBlock(2, 1);
    MapSetSetPacked(e + 132, 0x00FFEEDD);
    e[185] = 10.0f;
    e[133] = 40.0f;
    MapSetSetPacked(e + 134, 0x00102030);
    e[183] = 0.0f;  // azimuth: straight ahead along -z
    e[184] = 0.0f;
    e[188] = 8.0f;
    MapSetSetPacked(e + 189, 0);
    e[186] = 180.0f;  // the moon behind, along +z
    e[187] = 0.0f;
    // A view looking along -z: clip w = -z.
    COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
    cams.m_mtxViewProjection = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -1}, {0, 0, 0, 1}}};
    cams.m_pViewProjection = &cams.m_mtxViewProjection;
  }
  void TearDown() override {
    COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
    cams.m_mtxViewProjection = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    VirtualGPU::SetCurrentDevice(nullptr);
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_pHost;
  }
  enginetest::TestHost* m_pHost = nullptr;
};

}  // namespace

TEST_F(AstralTest, ABodyBehindTheCameraIsSkippedAndAZeroColourDrawsOnlyTheGlow) {
  auto* pSet = new AstralBodySet();
  pSet->Draw(nullptr);
  // The sun ahead: glow and body; the moon behind: nothing.
  EXPECT_EQ(pSet->m_uGlows, 1u);
  EXPECT_EQ(pSet->m_uBodies, 1u);
  const float* d = COrv7Light::GetDirection(0);
  EXPECT_NEAR(d[2], -1.0f, 1e-6f);
  EXPECT_NEAR(d[1], 0.0f, 1e-6f);
  // The sun's colour zero: only its glow.
  float* e = COrv7MapSet::GetInstance()->GetParameterBlock(2, 1);
  MapSetSetPacked(e + 132, 0);
  pSet->ToggleBuffer();
  pSet->Draw(nullptr);
  EXPECT_EQ(pSet->m_uGlows, 1u);
  EXPECT_EQ(pSet->m_uBodies, 0u);
  // The recording replays two blend states, one strip per sprite and the states off.
  VirtualGPU::CD3DCommandBuffer* p = pSet->m_apCommands[pSet->m_nCurrentBuffer];
  ASSERT_EQ(p->m_nState, 2);
  IDirect3DDevice9* pDevice = QxSystemGetDevice();
  pDevice->BeginScene();
  d3d9sim::ClearCalls();
  p->m_pBuffer->Execute(pDevice);
  pDevice->EndScene();
  EXPECT_EQ(d3d9sim::CountCalls("DrawPrimitive 5 0 2"), 1u);
  const std::vector<std::string> calls = d3d9sim::Calls();
  EXPECT_EQ(calls.front(), "SetRenderState 15 0x00000001");  // alpha test on
  EXPECT_GE(enginetest::FindCall(calls, "SetRenderState 206 0x00000001"), 0);  // separate alpha
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[calls.size() - 3], "SetRenderState 15 0x00000000");
  EXPECT_EQ(calls[calls.size() - 2], "SetRenderState 27 0x00000000");
  EXPECT_EQ(calls.back(), "EndScene");
  delete pSet;
}

// Each draw writes the dome's vertices from the rings of that frame: the same frame again gives
// the same bytes, a changed ring or brightness its own; vertices 1 to 31 are never written.
TEST_F(AstralTest, EveryDrawWritesTheDomeOfItsFrame) {
  // Without a map the dome is written into the first of its two buffers.
  COrv7Map* const pSavedMap = g_pMap;
  g_pMap = nullptr;
  // A dome mesh another test left behind belongs to an earlier device: this one makes its own.
  COrv7OldSkySphere().Release();
  HeldSky h(SkyRecord());
  COrv7OldSkySphere sky;
  ASSERT_TRUE(sky.Load(h.Get()));
  ASSERT_TRUE(COrv7OldSkySphere::IsMeshReady());
  VirtualGPU::CVertexBuffer* pBuffer = COrv7OldSkySphere::Mesh().apVertices[0];
  ASSERT_NE(pBuffer, nullptr);
  float* e = COrv7MapSet::GetInstance()->GetParameterBlock(2, 1);
  auto drawn = [&] {
    sky.Draw();
    auto* p = static_cast<const float*>(pBuffer->Lock(0, 0, COrv7OldSkySphere::kVertexBytes));
    if (!p) return std::vector<float>();
    std::vector<float> v(p, p + 897 * 8);
    pBuffer->Unlock();
    return v;
  };
  auto expected = [&](float fBrightness) {
    std::vector<float> v(897 * 8, 0.0f);
    sky.FillVertices(v.data(), fBrightness);
    return v;
  };
  sky.PrepareFrame();
  e[137] = 1.0f;
  const std::vector<float> first = drawn();
  EXPECT_EQ(first, expected(1.0f));
  EXPECT_EQ(drawn(), first);
  sky.m_aRing[3].uColourA = 0x00FF0000u;
  EXPECT_EQ(drawn(), expected(1.0f));
  EXPECT_NE(drawn(), first);
  e[137] = 0.5f;
  EXPECT_EQ(drawn(), expected(0.5f));
  e[137] = 0.0f;
  sky.Release();
  g_pMap = pSavedMap;
}
