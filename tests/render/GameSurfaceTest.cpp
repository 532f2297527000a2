// The game surface's targets and the render-texture pool over the render core's render
// textures, on the Direct3D 9 stand-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "d3d9/sim.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxTexture.h"
#include "engine/frontend/TestHost.h"
#include "engine/system/RenderTexture.h"
#include "render/RenderPass.h"
#include "render/RenderTexturePool.h"
#include "render/ShadowMap.h"

namespace {

using QX::RenderTexture::RenderTextureManager;

uint32_t g_uWidth = 1280, g_uHeight = 720;
void TestRenderSize(uint32_t* pWidth, uint32_t* pHeight) {
  *pWidth = g_uWidth;
  *pHeight = g_uHeight;
}

class GameSurfaceTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_uWidth = 1280;
    g_uHeight = 720;
    SetRenderSizeSource(&TestRenderSize);
    m_host = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x100000);
    ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
    pool = &GetRenderTexturePool();
    saved = *pool;
  }
  void TearDown() override {
    COrv7GameSurface::Destroy();
    pool->ReleaseTextures();
    *pool = saved;
    QxTextureFinalize();
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
    SetRenderSizeSource(nullptr);
  }
  static float ReadTexel(uint32_t uId) {
    void* pBits = nullptr;
    uint32_t uPitch = 0, uSize = 0;
    if (!QxTextureLock(uId, 0, 0, &pBits, &uPitch, &uSize) || !pBits) return -1.0f;
    float f;
    std::memcpy(&f, pBits, 4);
    QxTextureUnlock(uId, 0, 0);
    return f;
  }
  static void WriteTexel(uint32_t uId, float f) {
    void* pBits = nullptr;
    uint32_t uPitch = 0, uSize = 0;
    ASSERT_EQ(QxTextureLock(uId, 0, 0, &pBits, &uPitch, &uSize), 1);
    std::memcpy(pBits, &f, 4);
    QxTextureUnlock(uId, 0, 0);
  }
  static const QX::RenderTexture::Record* Find(uint32_t uId) {
    return RenderTextureManager::Get().Find(static_cast<int32_t>(uId));
  }
  enginetest::TestHost* m_host = nullptr;
  COrv7RenderTexturePool* pool = nullptr;
  COrv7RenderTexturePool saved;
};

// The pool's table, in its creation order: a multiple-target set as its colour then its depth.
TEST_F(GameSurfaceTest, ThePoolCreatesItsTableInOrder) {
  const std::vector<uint32_t> kWant = {
      17,   52,   41,   43,   42,   44,   46,   38,         47,         48,         20,         21,   55, 56,
      29,   0x8900, 0x87000001u, 25, 37, 34, 30, 31, 32, 0x4010101, 0x4010102, 0x4010103, 0x4010104, 35, 54,
      28,   27,   0x8910, 0x8911, 0x8912, 49, 50, 51, 39, 40, 23, 24, 36, 45, 53, 0x4010009};
  uint32_t auIds[64];
  const uint32_t n = COrv7RenderTexturePool::ListTextureIds(auIds, 64);
  EXPECT_EQ(std::vector<uint32_t>(auIds, auIds + n), kWant);
  d3d9sim::ClearCalls();
  COrv7GameSurface::Create();  // creates the pool's textures
  for (uint32_t u : kWant) EXPECT_NE(Find(u), nullptr) << std::hex << u;
  // The device saw the atlas first, the 64 x 64 target before the 128 x 128 ones and those
  // before the 1 x 1 ones.
  std::vector<std::string> creates;
  for (const std::string& c : d3d9sim::Calls())
    if (c.rfind("CreateTexture ", 0) == 0) creates.push_back(c);
  ASSERT_FALSE(creates.empty());
  EXPECT_EQ(creates.front().rfind("CreateTexture 1024x3072 ", 0), 0u) << creates.front();
  auto first = [&](const char* psz) {
    for (size_t i = 0; i < creates.size(); ++i)
      if (creates[i].rfind(psz, 0) == 0) return i;
    return creates.size();
  };
  EXPECT_LT(first("CreateTexture 64x64 "), first("CreateTexture 128x128 "));
  EXPECT_LT(first("CreateTexture 128x128 "), first("CreateTexture 1x1 "));
  EXPECT_LT(first("CreateTexture 1x1 "), creates.size());
  const struct {
    uint32_t uId, uWidth, uHeight;
  } kSizes[] = {{52, 1280, 720}, {41, 320, 180}, {44, 160, 90}, {46, 64, 64}, {48, 4, 4}, {20, 1280, 720},
                {23, 640, 360},  {35, 640, 360}, {27, 160, 90}, {0x8910, 128, 128}, {50, 1, 1}, {0x4010101, 256, 256}};
  for (const auto& s : kSizes) {
    const QX::RenderTexture::Record* r = Find(s.uId);
    ASSERT_NE(r, nullptr) << s.uId;
    EXPECT_EQ(r->nWidth, s.uWidth) << std::hex << s.uId;
    EXPECT_EQ(r->nHeight, s.uHeight) << std::hex << s.uId;
  }
}

TEST_F(GameSurfaceTest, TheLuminanceTexturesStartAtTheirValuesAfterCreationAndReset) {
  COrv7GameSurface::Create();
  EXPECT_FLOAT_EQ(ReadTexel(50), 0.4f);
  EXPECT_FLOAT_EQ(ReadTexel(51), 0.4f);
  WriteTexel(50, 3.0f);
  WriteTexel(51, 5.0f);
  pool->ResetLuminance();
  EXPECT_FLOAT_EQ(ReadTexel(50), 0.4f);
  EXPECT_FLOAT_EQ(ReadTexel(51), 0.4f);
  // The second and third values.
  pool->m_afValue[1] = 0.25f;
  pool->m_afValue[2] = 0.5f;
  pool->ResetLuminance();
  EXPECT_FLOAT_EQ(ReadTexel(50), 0.25f);
  EXPECT_FLOAT_EQ(ReadTexel(51), 0.5f);
  // Without the textures nothing is written and nothing fails.
  pool->ReleaseTextures();
  pool->ResetLuminance();
  EXPECT_EQ(ReadTexel(50), -1.0f);
}

TEST_F(GameSurfaceTest, ReleaseDestroysTheTableAndEighteenAndNineteen) {
  COrv7GameSurface::Create();
  ASSERT_EQ(QxSystemCreateRenderTexture(18, 64, 64, 1, 0), 18u);
  ASSERT_EQ(QxSystemCreateRenderTexture(19, 64, 64, 1, 0), 19u);
  pool->ReleaseTextures();
  uint32_t auIds[64];
  const uint32_t n = COrv7RenderTexturePool::ListTextureIds(auIds, 64);
  for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(Find(auIds[i]), nullptr) << auIds[i];
  EXPECT_EQ(Find(18), nullptr);
  EXPECT_EQ(Find(19), nullptr);
  // Creating again makes every texture, once.
  pool->CreateTextures();
  const uint32_t nLive = RenderTextureManager::Get().GetLiveCount();
  pool->CreateTextures();
  EXPECT_EQ(RenderTextureManager::Get().GetLiveCount(), nLive);
  for (uint32_t i = 0; i < n; ++i) EXPECT_NE(Find(auIds[i]), nullptr) << auIds[i];
}

// The targets follow the render size; after a reset with a new size the full, half, quarter
// and eighth targets follow it, "KeepEye" and "Realtime IBL" keep theirs.
TEST_F(GameSurfaceTest, TargetsFollowTheRenderSizeAcrossAReset) {
  COrv7GameSurface* s = COrv7GameSurface::Create();
  struct Want {
    int32_t nTarget;
    const char* pszName;
    float fWidth, fHeight;
  };
  auto check = [&](const std::vector<Want>& wants) {
    for (const Want& w : wants) {
      const GameSurfaceTarget* t = s->GetTarget(w.nTarget);
      ASSERT_NE(t, nullptr);
      EXPECT_STREQ(t->pszName, w.pszName);
      EXPECT_FLOAT_EQ(t->fWidth, w.fWidth) << w.pszName;
      EXPECT_FLOAT_EQ(t->fHeight, w.fHeight) << w.pszName;
    }
  };
  check({{5, "Sand Effect", 160, 90}, {7, "Sobel Filter", 320, 180}, {6, "Low Resolution Effect", 640, 360},
         {3, "HiResolution", 1280, 720}, {15, "KeepEye", 580, 600}, {19, "Realtime IBL", 128, 128},
         {1, "Shadow 1", 1024, 1024}});
  EXPECT_FLOAT_EQ(s->GetTarget(2)->y, 2048.0f);
  EXPECT_EQ(s->GetTextureId(14), -16);
  // The device-lost and reset hooks' steps.
  g_uWidth = 1920;
  g_uHeight = 1080;
  pool->ReleaseAll();
  pool->SetupDescriptions();
  pool->CreateAll();
  check({{5, "Sand Effect", 240, 135}, {7, "Sobel Filter", 480, 270}, {6, "Low Resolution Effect", 960, 540},
         {3, "HiResolution", 1920, 1080}, {13, "Synthesis Blur", 1920, 1080}, {16, "Final", 1920, 1080},
         {15, "KeepEye", 580, 600}, {19, "Realtime IBL", 128, 128}, {0, "Shadow 0", 1024, 1024}});
  ASSERT_NE(Find(20), nullptr);
  EXPECT_EQ(Find(20)->nWidth, 1920u);
  EXPECT_EQ(Find(28)->nHeight, 270u);
  EXPECT_FLOAT_EQ(ReadTexel(51), 0.4f);
}

// The game surface's targets follow the render size; the shadow squares, "KeepEye" and
// "Realtime IBL" keep theirs, also over a new layout.

TEST(GameSurface, TargetsFollowTheRenderSize) {
  SetRenderSizeSource(&TestRenderSize);
  g_uWidth = 1280;
  g_uHeight = 720;
  COrv7GameSurface s;
  s.DescribeTargets();
  struct Row {
    int32_t nTarget;
    const char* pszName;
    float x, y, w, h;
    int32_t nId;
  };
  const Row at720[] = {{0, "Shadow 0", 0, 0, 1024, 1024, 17},   {2, "Shadow 2", 0, 2048, 1024, 1024, 17},
                       {5, "Sand Effect", 0, 0, 160, 90, 27},   {7, "Sobel Filter", 0, 0, 320, 180, 28},
                       {6, "Low Resolution Effect", 0, 0, 640, 360, 23}, {15, "KeepEye", 0, 0, 580, 600, 57},
                       {19, "Realtime IBL", 0, 0, 128, 128, 0x4010114}, {16, "Final", 0, 0, 1280, 720, 0}};
  auto check = [&](const Row& r) {
    const GameSurfaceTarget* t = s.GetTarget(r.nTarget);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->pszName), r.pszName);
    EXPECT_FLOAT_EQ(t->x, r.x) << r.pszName;
    EXPECT_FLOAT_EQ(t->y, r.y) << r.pszName;
    EXPECT_FLOAT_EQ(t->fWidth, r.w) << r.pszName;
    EXPECT_FLOAT_EQ(t->fHeight, r.h) << r.pszName;
    EXPECT_EQ(t->nTextureId, r.nId) << r.pszName;
  };
  for (const Row& r : at720) check(r);
  s.SetSize(1, 512, 512);
  g_uWidth = 1920;
  g_uHeight = 1080;
  s.LayoutTargets();
  const Row at1080[] = {{1, "Shadow 1", 0, 1024, 512, 512, 17}, {5, "Sand Effect", 0, 0, 240, 135, 27},
                        {15, "KeepEye", 0, 0, 580, 600, 57}, {3, "HiResolution", 0, 0, 1920, 1080, 20}};
  for (const Row& r : at1080) check(r);
  EXPECT_EQ(s.GetTarget(20), nullptr);
  EXPECT_EQ(s.GetTextureId(-1), 0);
  SetRenderSizeSource(nullptr);
}


}  // namespace

namespace {

// The device's view of a frame: each colour target the render core binds ("RenderTexture = N"
// or "Framebuffer" markers) and each clear, in order.
std::vector<std::string> TargetsAndClears() {
  std::vector<std::string> out;
  for (const std::string& c : d3d9sim::Calls()) {
    if (c.rfind("D3DPERF_SetMarker ", 0) == 0) {
      const size_t at = c.find("RenderTexture = ");
      if (at != std::string::npos) out.push_back("bind " + c.substr(at + 16));
      else if (c.find("Framebuffer") != std::string::npos) out.push_back("bind fb");
    } else if (c.rfind("Clear flags=", 0) == 0) {
      out.push_back("clear " + c.substr(12, c.find(' ', 12) - 12));
    }
  }
  return out;
}

class RenderPassDeviceTest : public GameSurfaceTest {};

TEST_F(RenderPassDeviceTest, AnEmptyFrameBindsAndClearsTheTargetsInOrder) {
  COrv7GameSurface::Create();
  COrv7RenderPass pass;
  COrv7ShadowMap* pShadow = COrv7ShadowMap::GetInstance();
  const int32_t bShadow = pShadow->m_settings.bEnabled;
  pShadow->m_settings.bEnabled = 0;
  d3d9sim::ClearCalls();
  pass.Render();
  QxSystemPresent();
  QxDrawWaitIdle();
  // Targets 3, 5, 6, 9, 7, 8, 10, 11, 12 and 14 (their textures 20, 27, 23, 29, 28, 25, 30,
  // 31, 32 and the frame buffer); every end restores the frame buffer. Clears: 3 all, 5 colour,
  // 6 depth and stencil, 9 colour, 8 depth and stencil, 12 colour.
  const std::vector<std::string> kWant = {
      "bind fb", "bind 20", "clear 7", "bind fb", "bind 27", "clear 1", "bind fb", "bind 23", "clear 6",
      "bind fb", "bind 29", "clear 1", "bind fb", "bind 28", "bind fb", "bind 25", "clear 6", "bind fb",
      "bind 30",  "bind fb", "bind 31", "bind fb", "bind 32", "clear 1", "bind fb", "bind fb", "bind fb"};
  EXPECT_EQ(TargetsAndClears(), kWant);
  // A blank request: exactly one clear, of colour, depth and stencil, with the blank colour;
  // the next frame is the scene again.
  pass.RequestBlankFrame(0.0f, 0.0f, 1.0f, 1.0f);
  d3d9sim::ClearCalls();
  pass.Render();
  QxSystemPresent();
  QxDrawWaitIdle();
  std::vector<std::string> clears;
  for (const std::string& c : d3d9sim::Calls())
    if (c.rfind("Clear ", 0) == 0) clears.push_back(c);
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(clears[0].rfind("Clear flags=7 color=0xFF0000FF z=1 ", 0), 0u) << clears[0];
  EXPECT_FALSE(pass.IsBlankRequested());
  d3d9sim::ClearCalls();
  pass.Render();
  QxSystemPresent();
  QxDrawWaitIdle();
  EXPECT_EQ(TargetsAndClears(), kWant);
  // At low shadow resolution the shadow targets are 512 x 512.
  pShadow->m_settings.bEnabled = 1;
  pass.m_nShadowResolution = 0;
  pass.Render();
  EXPECT_FLOAT_EQ(COrv7GameSurface::GetInstance()->GetTarget(0)->fWidth, 512.0f);
  EXPECT_FLOAT_EQ(COrv7GameSurface::GetInstance()->GetTarget(1)->fHeight, 512.0f);
  pass.m_nShadowResolution = 1;
  pass.Render();
  EXPECT_FLOAT_EQ(COrv7GameSurface::GetInstance()->GetTarget(1)->fWidth, 1024.0f);
  QxSystemPresent();
  QxDrawWaitIdle();
  pShadow->m_settings.bEnabled = bShadow;
}

}  // namespace

namespace {

TEST(VideoOutput, DefaultsFillTheModeRecordAndBothCopiesOfTheOutputValues) {
  SetRenderSizeSource(&TestRenderSize);
  g_uWidth = 1280;
  g_uHeight = 720;
  const QxDisplayWords w = COrv7VideoOutput::SetDefaults();
  SetRenderSizeSource(nullptr);
  EXPECT_EQ(w.anWord[0], 1280u);
  EXPECT_EQ(w.anWord[1], 720u);
  EXPECT_EQ(w.anWord[2], 2u);
  EXPECT_EQ(w.anWord[3], 0u);
  const float kWant[12] = {0.0f, 0.0f, 1.0f, 1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f};
  for (int32_t nParity : {0, 1})
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(COrv7VideoOutput::GetOutputValues(nParity)[i], kWant[i]) << i;
}

class StereoTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved = COrv7CameraSet::GetInstance();
    stereo = COrv7StereoScopic3D::Create();
  }
  void TearDown() override {
    COrv7StereoScopic3D::s_bEnabled = 0;
    COrv7StereoScopic3D::Destroy();
    COrv7CameraSet::GetInstance() = saved;
  }
  COrv7CameraSet saved;
  COrv7StereoScopic3D* stereo = nullptr;
};

TEST_F(StereoTest, DefaultsGiveTheHalfEyeDistanceAndSeparationAndSwapFlipsTheSigns) {
  EXPECT_EQ(COrv7StereoScopic3D::s_bEnabled, 0);
  EXPECT_EQ(stereo->GetEyeCount(), 1);
  stereo->ComputeParameters();
  EXPECT_FLOAT_EQ(stereo->m_fHalfEyeDistance, 0.0325f);
  EXPECT_FLOAT_EQ(stereo->m_fSeparation, 0.7072f);
  EXPECT_FLOAT_EQ(stereo->m_fConvergence, 20.0f);
  const float w = 2.0f * std::tan(0.8028514f * 0.5f) * 20.0f;
  EXPECT_FLOAT_EQ(stereo->m_fCameraOffset, 0.0325f * 0.5f * w / 0.7072f);
  EXPECT_FLOAT_EQ(stereo->m_fProjectionOffset, stereo->m_fCameraOffset / w);
  EXPECT_EQ(stereo->EyeSign(0), 1.0f);
  EXPECT_EQ(stereo->EyeSign(1), -1.0f);
  // The user's settings: swapped eyes, their depth and eye distance.
  stereo->m_nUseSettings = 1;
  stereo->m_nSwapEyes = 1;
  stereo->ComputeParameters();
  EXPECT_EQ(stereo->EyeSign(0), -1.0f);
  EXPECT_EQ(stereo->EyeSign(1), 1.0f);
  EXPECT_FLOAT_EQ(stereo->m_fSeparation, 32 * 0.0221f);
  EXPECT_FLOAT_EQ(stereo->m_fHalfEyeDistance, 0.0325f);
  // No separation: no offsets.
  stereo->m_nDepthSetting = 0;
  stereo->ComputeParameters();
  EXPECT_EQ(stereo->m_fCameraOffset, 0.0f);
  EXPECT_EQ(stereo->m_fProjectionOffset, 0.0f);
}

// Each eye shifts every camera but the shadow camera (2) along camera 0's right axis, the
// view by the same move; the eyes go to opposite sides.
TEST_F(StereoTest, EyeCamerasShiftSidewaysAndCameraTwoStays) {
  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  for (int32_t n = 0; n < COrv7CameraSet::kCameraCount; ++n) {
    set.m_aCameras[n].vPosition = {10.0f, 0.0f, 0.0f, 1.0f};
    set.m_aCameras[n].vDirection = {0.0f, 0.0f, -1.0f, 0.0f};
    zylib::Matrix44 view;
    set.BuildViewMatrix(&view, n);
    set.SetViewMatrix(view, n);
  }
  set.UpdateMatrices();
  COrv7StereoScopic3D::s_bEnabled = 1;
  stereo->PrepareFrame();
  const float d = stereo->m_fCameraOffset;
  ASSERT_GT(d, 0.0f);
  float afCentre[2] = {};
  for (int32_t nEye : {0, 1}) {
    stereo->SetEyeCamera(nEye);
    const float want = 10.0f + d * stereo->EyeSign(nEye);
    for (int32_t n = 0; n < COrv7CameraSet::kCameraCount; ++n) {
      const zylib::Vector4& p = set.m_aCameras[n].vPosition;
      EXPECT_FLOAT_EQ(p.x, n == 2 ? 10.0f : want) << "eye " << nEye << " camera " << n;
      // The view puts the shifted eye at the origin.
      zylib::Vector4 v = {p.x, p.y, p.z, 1.0f};
      set.m_aCameras[n].mtxView.TransformVector4(&v);
      EXPECT_NEAR(v.x, 0.0f, 1e-5f) << n;
    }
    // Camera 0's projection is off centre, the eyes to opposite sides.
    afCentre[nEye] = set.m_aCameras[0].mtxReversedProjection.At(2, 0);
  }
  EXPECT_NE(afCentre[0], 0.0f);
  EXPECT_FLOAT_EQ(afCentre[1], -afCentre[0]);
}

// Disabled: the eye index is 0 and no eye callback is queued; enabled: it is 1 after the
// frame's preparation and flips at each eye, on the render thread.
TEST_F(GameSurfaceTest, TheRenderThreadEyeIndexFollowsTheEyes) {
  COrv7StereoScopic3D* stereo = COrv7StereoScopic3D::Create();
  stereo->PrepareFrame();
  stereo->NextEye();
  QxSystemPresent();
  QxDrawWaitIdle();
  EXPECT_EQ(COrv7StereoScopic3D::GetRenderEyeIndex(), 0);
  EXPECT_EQ(stereo->GetCurrentEye(), 0);
  COrv7StereoScopic3D::s_bEnabled = 1;
  // Between the frame's targets, where no scene is open.
  stereo->PrepareFrame();
  EXPECT_EQ(stereo->GetCurrentEye(), 1);
  for (int e = 0; e < 2; ++e) {
    stereo->NextEye();
    EXPECT_EQ(stereo->GetCurrentEye(), e);
  }
  QxSystemPresent();
  QxDrawWaitIdle();
  EXPECT_EQ(COrv7StereoScopic3D::GetRenderEyeIndex(), 1) << "1, then 0 at the first eye and 1 at the second";
  COrv7StereoScopic3D::s_bEnabled = 0;
  COrv7StereoScopic3D::Destroy();
}

}  // namespace
