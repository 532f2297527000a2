// The game surface's targets and the render-texture pool over the render core's render
// textures, on the Direct3D 9 stand-in.
#include <gtest/gtest.h>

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

}  // namespace
