// No fakes, on the stand-in device through the render pass's effect slots: a map's effect package
// with its cloud placement and shapes, loaded through the bridge, draws the object and flat clouds
// of the sorted layer, the three point and background layers and the cloud constant block in the
// common registers; a type-40 definition started through the bridge puts dirt or water drops on
// the lens, which the layer-1 and water-drop slots draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../effector/CloudFileBuilder.h"
#include "EffectBridgeFixture.h"
#include "d3d9/sim.h"
#include "effector/DirtyLens.h"
#include "effector/EffectEngineFixture.h"
#include "effector/EffectLibrary.h"
#include "effector/SandSystem.h"
#include "effector/ScreenEffects.h"
#include "effector/cloud/CloudManager.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxShader.h"
#include "engine/vgpu/ShaderTable.h"
#include "qsxr/QsxrWriter.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "render/CameraSet.h"
#include "render/RenderPass.h"

namespace {

using namespace effecttest;

class EffectDeviceFrameTest : public effectortest::EngineDeviceTest {
protected:
  void SetUp() override {
    EngineDeviceTest::SetUp();
    COrv7RenderPass::Destroy();
    COrv7RenderPass::Create();
    m_data = std::make_unique<LoadedPackage>(DemoDataPackage());
    StartEffect(nullptr, nullptr, *m_data);
    m_pLayers = VirtualGPU::CreateLayeredDrawCallBack();
    ASSERT_NE(m_pLayers, nullptr);
    // The game reserves layer 2 at start-up; the first test here does once (reservations stay).
    const VirtualGPU::SLayerRecord& r = m_pLayers->GetLayerRecord(2, 0);
    if (r.nEnd - r.nFirst < 16) m_pLayers->ReserveLayer(2, 64);
    const VirtualGPU::SLayerRecord& r4 = m_pLayers->GetLayerRecord(4, 0);
    if (r4.nEnd - r4.nFirst < 16) m_pLayers->ReserveLayer(4, 64);
    m_pLayers->ResetFrame();
    m_saved = COrv7CameraSet::GetInstance();
  }
  void TearDown() override {
    CEffect::GetInstance()->DisableRenderEvents();
    CEffect::GetInstance()->UnloadMapEffectData();
    if (m_pLayers) m_pLayers->ResetFrame();
    COrv7CameraSet::GetInstance() = m_saved;
    StopEffect();
    COrv7RenderPass::Destroy();
    m_data.reset();
    EngineDeviceTest::TearDown();
  }

  static ORV::DplBuildItem MapPackage(const std::vector<uint8_t>& bdd, const std::vector<uint8_t>& shape) {
    ORV::DplBuildItem root;
    root.bPackage = true;
    for (int32_t i = 0; i < 38; ++i) {
      if (i == 14 || i == 15) {
        ORV::DplBuildItem sub;
        sub.bPackage = true;
        root.children.push_back(sub);
      } else if (i == 17) {
        root.children.push_back(DataItem(bdd));
      } else if (i == 18) {
        root.children.push_back(DataItem(shape));
      } else {
        root.children.push_back(DataItem(std::vector<uint8_t>(i == 16 ? 116 : 8, 0)));
      }
    }
    return root;
  }

  // The draw calls of the named cloud event (no constants or states).
  static std::vector<std::string> DrawCalls(const std::string& name) {
    return effectortest::EventCalls(name, [](const std::string& c) {
      return c.rfind("SetStreamSourceFreq", 0) == 0 || c.rfind("DrawIndexedPrimitive", 0) == 0 ||
             c.rfind("SetVertexDeclaration", 0) == 0;
    });
  }

  // The bridge's frame slots (begin, sort, node wait, effect frame, second eye), then the named
  // draw slots replayed on the device.
  void Frame(std::initializer_list<uint32_t> draws) {
    m_pLayers->ResetFrame();
    d3d9sim::ClearCalls();
    CEffect::GetInstance()->EnableRenderEvents();
    COrv7RenderPass* pass = COrv7RenderPass::GetInstance();
    for (uint32_t n : {4u, 5u, 6u, 7u, 8u}) pass->ExecuteEvent(n, 0);
    QxDrawBeginScene();
    for (uint32_t n : draws) pass->ExecuteEvent(n, 0);
    QxDrawEndScene();
    Flush();
  }

  std::unique_ptr<LoadedPackage> m_data;
  VirtualGPU::CLayeredDrawCallBackX360* m_pLayers = nullptr;
  COrv7CameraSet m_saved;
};

TEST_F(EffectDeviceFrameTest, AMapsCloudsAreDrawnByTheFrame) {
  // A: 2 high flat points, B: 1 flat cloud, C: 3 background clouds, D: 1 background flat point;
  // E: one object cloud of shape 0 with two puffs.
  const std::vector<cloudtest::SPoint> sections[4] = {
      {{10, 20}, {30, 40}}, {{50, 60}}, {{100, 0}, {0, 300}, {-200, 0}}, {{70, 80}}};
  const std::vector<uint8_t> bdd = cloudtest::MakeBdd(sections, {{0, 100, 200}});
  const std::vector<uint8_t> shape = cloudtest::MakeBoc(500.0f, {{1, 2, 3, 4, 0}, {5, 6, 7, 8, 1}});
  LoadedPackage map(MapPackage(bdd, shape));
  ASSERT_TRUE(CEffect::GetInstance()->LoadMapEffectData(map.Get()));
  Effector::CCloudManager& clouds = Effector::CCloudManager::Get();
  ASSERT_TRUE(clouds.IsLoaded());
  ASSERT_EQ(clouds.GetObjectCloudCount(), 1);

  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  set.m_vCameraPosition = {0.0f, 1000.0f, 0.0f, 1.0f};  // below the flat layer at 1300
  set.m_aCameras[0].mtxView.SetIdentity();
  for (auto& frustum : set.m_aafFrustum)
    for (auto& plane : frustum)
      for (float& w : plane) w = 0.0f;

  // With the shader table but without the cloud programs no cloud is drawn: the device would
  // draw with what the last draw left bound.
  ASSERT_EQ(QxShaderInitialize(0x00B43800, 2560), 1);
  VirtualGPU::CreateShaderTable();
  Frame({42u, 38u});  // the sorted layer 1 and layer 2
  for (const char* name : {"ObjCloud", "FlatCloud", "HiFlatCloud", "BGFlatCloud", "BGCloud"}) {
    const std::vector<std::string> calls = DrawCalls(name);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrawIndexedPrimitive 4 0 0 4 0 2"), 0) << name;
  }
  // The cloud programs 18 to 23 (variant 0 of each).
  std::string description;
  for (uint32_t p = 18; p <= 23; ++p) {
    char line[64];
    std::snprintf(line, sizeof(line), "shader 0x%08X\n", VirtualGPU::GetShaderId(24 + p * 8));
    description += line;
  }
  std::vector<qsxr::Shader> shaders;
  std::string error;
  ASSERT_TRUE(qsxr::ParseDescription(description, &shaders, &error)) << error;
  const std::vector<uint8_t> pack = qsxr::BuildPack(shaders);
  ASSERT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16), 6);
  Frame({42u, 38u});

  const std::vector<std::string> obj = DrawCalls("ObjCloud");
  const std::vector<std::string> want = {"SetVertexDeclaration decl", "SetStreamSourceFreq 0 0x40000002",
                                         "DrawIndexedPrimitive 4 0 0 4 0 2"};
  for (const std::string& w : want) EXPECT_NE(std::find(obj.begin(), obj.end(), w), obj.end()) << w;
  const struct {
    const char* name;
    const char* freq;
  } kLayers[] = {{"HiFlatCloud", "SetStreamSourceFreq 0 0x40000002"},
                 {"BGFlatCloud", "SetStreamSourceFreq 0 0x40000001"},
                 {"BGCloud", "SetStreamSourceFreq 0 0x40000003"},
                 {"FlatCloud", nullptr}};
  for (const auto& l : kLayers) {
    const std::vector<std::string> calls = DrawCalls(l.name);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrawIndexedPrimitive 4 0 0 4 0 2"), 1) << l.name;
    if (l.freq) EXPECT_NE(std::find(calls.begin(), calls.end(), l.freq), calls.end()) << l.name;
  }

  // Registers 80..93 hold this half's cloud constant block: constant 36 is the object cloud
  // height, 50 and 51 the below-layer words 33 and 34.
  const Effector::CCommonParameter* pCommon = Effector::CLibrary::GetCommonParameter();
  ASSERT_NE(pCommon, nullptr);
  const float* r80 = nullptr;
  for (uint32_t h = 0; h < 2 && !r80; ++h)
    if (pCommon->GetRegister(h, 0, 89)[0] == 2500.0f) r80 = pCommon->GetRegister(h, 0, 80);
  ASSERT_NE(r80, nullptr);
  EXPECT_FLOAT_EQ(r80[50], 0.875f);
  EXPECT_FLOAT_EQ(r80[51], 0.8f);
  EXPECT_FLOAT_EQ(r80[27], 1.0f);
  EXPECT_FALSE(clouds.IsCameraAbove());
  QxShaderReleaseGroup(16);
  QxShaderFinalize();
  VirtualGPU::ReleaseShaderTable();
}

TEST_F(EffectDeviceFrameTest, ATypeFortyDefinitionPutsDropsOnTheLensThatTheFrameDraws) {
  // The plain entry's definition becomes a lens definition: 2 s of emission and life, a spawn of
  // 3 every 0.5 s.
  const uint8_t* pEntry = Effector::CBFX::Get().GetEntry(Effector::CBFX::Get().FindKey(kKeyPlain, false));
  ASSERT_NE(pEntry, nullptr);
  auto* d = const_cast<uint8_t*>(Effector::CBFX::Get().GetLinkDefinition(pEntry, 0));
  const std::vector<uint8_t> saved(d, d + 352);
  auto put = [d](size_t at, float v) { std::memcpy(d + at, &v, 4); };
  d[0] = 40;
  put(116, 2.0f);
  put(152, 0.5f);
  put(156, 2.0f);
  const int32_t nPerSpawn = 3;
  std::memcpy(d + 128, &nPerSpawn, 4);
  d[40] = 255;
  std::memset(d + 140, 0, 4);   // lens dirt
  std::memset(d + 164, 0, 4);   // follows nothing
  Effector::CDirtyLens* pLens = Effector::CLibrary::GetDirtyLens();
  ASSERT_NE(pLens, nullptr);

  ORV::COrv7Obj owner;
  owner.m_current.m_vPosition = {10.0f, 20.0f, 30.0f, 1.0f};
  EXPECT_EQ(CEffect::StartEffect(kNumPlain, &owner, 0.0f, false), -1);  // no generator is built
  const Effector::CDirtyLens::SEmitter& e = pLens->GetEmitter(0);
  ASSERT_EQ(e.bActive, 1);
  EXPECT_EQ(e.nCapacity, 12);
  EXPECT_FLOAT_EQ(e.afPosition[0], 10.0f);
  EXPECT_EQ(e.pFollow, nullptr);
  CEffect::GetInstance()->Update(0.25f);
  CEffect::GetInstance()->Update(0.5f);  // spawns at 0.25 and 0.75
  EXPECT_EQ(e.nSpawns, 2);

  Frame({42u, 59u});
  const std::vector<std::string> dirt = DrawCalls("DirtyLens");
  EXPECT_NE(std::find(dirt.begin(), dirt.end(), "SetStreamSourceFreq 0 0x40000006"), dirt.end());
  EXPECT_EQ(std::count(dirt.begin(), dirt.end(), "DrawIndexedPrimitive 4 0 0 4 0 2"), 1);
  EXPECT_TRUE(DrawCalls("WaterDrop").empty());

  // As water drops they go to the translucent pass instead.
  std::memset(d + 140, 0, 4);
  d[140] = 1;
  Frame({42u, 59u});
  EXPECT_TRUE(DrawCalls("DirtyLens").empty());
  const std::vector<std::string> drops = DrawCalls("WaterDrop");
  EXPECT_EQ(std::count(drops.begin(), drops.end(), "DrawIndexedPrimitive 4 0 0 4 0 2"), 1);

  CEffect::GetInstance()->ClearAll(false);
  EXPECT_EQ(e.bActive, 0);
  EXPECT_EQ(e.pDefinition, nullptr);
  std::copy(saved.begin(), saved.end(), d);
}

TEST_F(EffectDeviceFrameTest, KindsTwentyFiveAndThirtyTwoDriveTheBlurAndTheToneCorrection) {
  const uint8_t* pEntry = Effector::CBFX::Get().GetEntry(Effector::CBFX::Get().FindKey(kKeyPlain, false));
  ASSERT_NE(pEntry, nullptr);
  auto* d = const_cast<uint8_t*>(Effector::CBFX::Get().GetLinkDefinition(pEntry, 0));
  const std::vector<uint8_t> saved(d, d + 352);
  const float fDuration = 2.0f;
  d[0] = 25;
  std::memcpy(d + 96, &fDuration, 4);
  ORV::COrv7Obj owner;
  owner.m_current.m_vPosition = {10.0f, 20.0f, 30.0f, 1.0f};
  EXPECT_EQ(CEffect::StartEffect(kNumPlain, &owner, 0.0f, false), -1);  // no generator is built
  Effector::CFullSceneRadialBlur* pBlur = Effector::CLibrary::GetRadialBlur();
  ASSERT_NE(pBlur, nullptr);
  ASSERT_TRUE(pBlur->IsActive());
  Frame({45u});  // layer 4
  const std::vector<std::string> blur = DrawCalls("FullSceneRadialBlur");
  EXPECT_NE(std::find(blur.begin(), blur.end(), "SetVertexDeclaration decl"), blur.end());
  for (int i = 0; i < 4; ++i) CEffect::GetInstance()->Update(0.5f);
  EXPECT_FALSE(pBlur->IsActive());
  Frame({45u});
  EXPECT_TRUE(DrawCalls("FullSceneRadialBlur").empty());
  // A kill resets a running blur.
  CEffect::StartEffect(kNumPlain, &owner, 0.0f, false);
  ASSERT_TRUE(pBlur->IsActive());
  CEffect::KillEffect(12345);
  EXPECT_FALSE(pBlur->IsActive());

  d[0] = 32;
  std::memcpy(d + 160, &fDuration, 4);
  CEffect::StartEffect(kNumPlain, &owner, 0.0f, false);
  Effector::CToneCorrectionBridge* pTone = Effector::CLibrary::GetToneCorrection();
  ASSERT_NE(pTone, nullptr);
  EXPECT_EQ(pTone->GetSlot(0).pDefinition, d);
  CEffect::GetInstance()->ClearAll(false);
  EXPECT_EQ(pTone->GetSlot(0).pDefinition, nullptr);
  std::copy(saved.begin(), saved.end(), d);
}

TEST_F(EffectDeviceFrameTest, SandEffectsNameTheLayersAndALayerWithoutSpritesDrawsNothing) {
  const uint8_t* pEntry = Effector::CBFX::Get().GetEntry(Effector::CBFX::Get().FindKey(kKeyPlain, false));
  ASSERT_NE(pEntry, nullptr);
  auto* d = const_cast<uint8_t*>(Effector::CBFX::Get().GetLinkDefinition(pEntry, 0));
  const std::vector<uint8_t> saved(d, d + 352);
  d[0] = 6;
  std::vector<uint8_t> assign = BuildAssign({{}, {}, std::vector<AssignEntry>(100, AssignEntry{kKeyPlain, 0, 0}), {}, {}, {}, {}, {}});
  ORV::COrv7GlobalAssignTable::GetInstance()->SetFile(0, assign.data(), assign.size());
  Effector::CSandSystem* pSand = Effector::CLibrary::GetSandSystem();
  ASSERT_NE(pSand, nullptr);
  CEffect::StartEffect(34, nullptr, 0.0f, false);
  CEffect::StartEffect(38, nullptr, 0.0f, false);
  EXPECT_EQ(pSand->GetLayer(0, 0).pDefinition, d);
  EXPECT_EQ(pSand->GetLayer(1, 1).pDefinition, d);
  EXPECT_EQ(pSand->GetLayer(1, 0).pDefinition, nullptr);
  // The area record: group 0 layer 0 without sprites, group 1 layer 1 with 5.
  std::vector<uint8_t> area(Effector::CSandSystem::kAreaBytes, 0);
  const int32_t nFive = 5;
  std::memcpy(area.data() + 510 + 40 * 4 + 12, &nFive, 4);
  float cloud[56] = {};
  cloud[14] = 2500.0f;
  CEffect::SetMapEffectArea(cloud, sizeof(cloud), area.data(), static_cast<uint32_t>(area.size()));
  d3d9sim::ClearCalls();
  QxDrawBeginScene();
  pSand->QueueLayer(0, 0);
  pSand->QueueLayer(1, 1);
  QxDrawEndScene();
  Flush();
  int32_t nSand = 0;
  for (const std::string& c : d3d9sim::Calls()) nSand += c == "D3DPERF_BeginEvent 0xFF000000 Sand";
  EXPECT_EQ(nSand, 1);
  const std::vector<std::string> calls = DrawCalls("Sand");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetStreamSourceFreq 0 0x40000005"), calls.end());
  CEffect::GetInstance()->ClearAll(false);
  EXPECT_EQ(pSand->GetLayer(0, 0).pDefinition, nullptr);
  Effector::CCloudManager::Get().SetDefaultParameters();
  ORV::COrv7GlobalAssignTable::GetInstance()->AttachFile(0, nullptr, 0);
  std::copy(saved.begin(), saved.end(), d);
}

}  // namespace
