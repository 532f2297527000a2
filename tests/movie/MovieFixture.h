// The movie tests' world: a scratch folder holding "target/DATA20.PAC" as the working folder,
// the engine's textures on the Direct3D stand-in, a render pass and the kit's manual clock.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxTexture.h"
#include "engine/frontend/TestHost.h"
#include "movie/MovieManager.h"
#include "moviekit/packwriter.h"
#include "moviekit/sim.h"
#include "render/RenderPass.h"

namespace movietest {

// Content 0 to 4 at 1280 x 720, 30 frames of 1/30 s; content 1 at 1000 x 600 for 12 frames.
inline std::vector<moviekit::PackMovie> DemoMovies() {
  return {{0, 1280, 720, 30, 1, 30}, {1, 1000, 600, 12, 1, 30}, {2, 64, 32, 30, 1, 30},
          {3, 64, 32, 300, 1, 30},   {4, 64, 32, 30, 1, 30}};
}

class MovieFixture : public ::testing::Test {
protected:
  void SetUp() override {
    char szTemplate[] = "/tmp/orv_movie_XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    m_dir = szTemplate;
    char szCwd[4096];
    ASSERT_NE(getcwd(szCwd, sizeof(szCwd)), nullptr);
    m_cwd = szCwd;
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    mkdir("target", 0755);
    WritePack(moviekit::BuildPack(DemoMovies()));
    moviekitsim::Reset();
    moviekitsim::SetClock(0);
    COrv7MovieManager::SetWaitPolls(40);
    m_host = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x100000);
    ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
    m_pPass = COrv7RenderPass::Create();
  }
  void TearDown() override {
    CinemaMovie::Delete();
    COrv7RenderPass::Destroy();
    QxTextureFinalize();
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
    COrv7MovieManager::SetWaitPolls(COrv7MovieManager::kDefaultWaitPolls);
    moviekitsim::Reset();
    EXPECT_EQ(chdir(m_cwd.c_str()), 0);
    std::string cmd = "rm -rf '" + m_dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  static void WritePack(const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen("target/DATA20.PAC", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  static uint8_t ReadByte(uint32_t uTexture, uint32_t x, uint32_t y) {
    void* pBits = nullptr;
    uint32_t uPitch = 0, uSize = 0;
    if (QxTextureLock(uTexture, 0, 0, &pBits, &uPitch, &uSize) != 1 || !pBits) return 0;
    const uint8_t b = static_cast<uint8_t*>(pBits)[size_t(y) * uPitch + x];
    QxTextureUnlock(uTexture, 0, 0);
    return b;
  }
  // One game frame of 1/60 s: the kit's clock moves on (rounded up to the microsecond) and the
  // manager steps.
  void GameFrame(COrv7MovieManager* m) {
    ++m_nGameFrames;
    moviekitsim::SetClock((m_nGameFrames * 1000000 + 59) / 60);
    m->Update();
  }

  std::string m_dir, m_cwd;
  enginetest::TestHost* m_host = nullptr;
  COrv7RenderPass* m_pPass = nullptr;
  int64_t m_nGameFrames = 0;
};

}  // namespace movietest
