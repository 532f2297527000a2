// The UI's user-pointer batches drawn for real by the stand-in's reference rasterizer: colour
// vertices, textured vertices in texels, and a textured batch without its texture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "d3d9/d3dx9math.h"
#include "engine/frontend/BackBufferPixel.h"
#include "engine/frontend/ModelFixture.h"
#include "engine/frontend/UIBatchRequest.h"

namespace {

struct ColourVertex {
  float x, y;
  uint32_t uColour;
};
struct TexturedVertex {
  float x, y;
  uint32_t uColour;
  int16_t u, v;
};
struct TexturedVertex3D {
  float x, y, z;
  uint32_t uColour;
  int16_t u, v;
};

class UIBatchDrawTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_host = enginetest::InstallTestHost();
    d3d9sim::SetReference(true);  // after the host's reset of the stand-in, before the device
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    ASSERT_EQ(QxDrawInitRequestArena(0x100000), 1);
    ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
    ASSERT_EQ(QxShaderInitialize(0x00B43800, 2560), 1);
    // Pixels to clip space, y down, as the HUD's screen projection.
    D3DXMATRIX m;
    std::memset(&m, 0, sizeof(m));
    m.m[0][0] = 2.0f / 1280.0f;
    m.m[1][1] = -2.0f / 720.0f;
    m.m[2][2] = 1.0f;
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    m.m[3][3] = 1.0f;
    std::memcpy(m_afProj, &m, sizeof(m_afProj));
  }
  void TearDown() override {
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
    d3d9sim::SetReference(false);
    EXPECT_EQ(d3d9sim::LiveObjects(), 0u);
  }
  // The back buffer's pixel (ARGB) after the frame.
  static uint32_t Pixel(int x, int y) { return enginetest::BackBufferPixel(x, y); }
  static void Frame(void (*pfnDraw)(const float*), const float* pProj) {
    QxDrawBeginScene();
    pfnDraw(pProj);
    QxDrawEndScene();
    QxSystemPresent();
    QxDrawWaitIdle();
  }
  enginetest::TestHost* m_host = nullptr;
  float m_afProj[16] = {};
};

// Six vertices of the quad (x0, y0)-(x1, y1) as two triangles.
template <typename V, typename F>
void Quad(V* v, float x0, float y0, float x1, float y1, F&& fill) {
  const float xs[6] = {x0, x0, x1, x0, x1, x1}, ys[6] = {y0, y1, y1, y0, y1, y0};
  for (int i = 0; i < 6; ++i) fill(v[i], xs[i], ys[i]);
}

// Texture 0x10000700, 2 x 2, of the four texels (rows top first), over a cleared black target.
void MakeTexture(const uint32_t (&aTexels)[4]) {
  ASSERT_EQ(QxTextureCreateFromData(nullptr, 0x10000700, 2, 2, 129, 1, 52), 1);
  void* pBits = nullptr;
  uint32_t uPitch = 0, uSize = 0;
  ASSERT_EQ(QxTextureLock(0x10000700, 0, 0, &pBits, &uPitch, &uSize), 1);
  for (int r = 0; r < 2; ++r) std::memcpy(static_cast<uint8_t*>(pBits) + r * uPitch, aTexels + 2 * r, 8);
  QxTextureUnlock(0x10000700, 0, 0);
  ASSERT_EQ(QxSystemGetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
}

}  // namespace

TEST_F(UIBatchDrawTest, ColourAndTexturedBatchesLandWhereTheirVerticesSay) {
  // A 2 x 2 texture: red, green / blue, white.
  ASSERT_NO_FATAL_FAILURE(MakeTexture({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));

  Frame(
      [](const float* pProj) {
        ASSERT_TRUE(QX::Sprite::BeginBatchGroup("HUD"));
        ColourVertex c[6];
        Quad(c, 100, 100, 200, 150, [](ColourVertex& v, float x, float y) { v = {x, y, 0xFF00FFFFu}; });
        EXPECT_TRUE(QX::Sprite::DrawUserBatch(QX::Sprite::kBatchTriangleList, 12, c, 6, 0, 0, pProj));
        // The texture's four texels over 200 x 200 pixels, point-sampled.
        TexturedVertex t[6];
        Quad(t, 400, 100, 600, 300, [](TexturedVertex& v, float x, float y) {
          v = {x, y, 0xFFFFFFFFu, static_cast<int16_t>(x > 500 ? 2 : 0), static_cast<int16_t>(y > 200 ? 2 : 0)};
        });
        EXPECT_TRUE(QX::Sprite::DrawUserBatch(QX::Sprite::kBatchTriangleList, 16, t, 6, 0x10000700, 0, pProj));
        // The 20-byte form, tinted half grey; and a textured batch with no texture draws its colour.
        TexturedVertex3D s[6];
        Quad(s, 700, 100, 800, 200, [](TexturedVertex3D& v, float x, float y) {
          v = {x, y, 0.5f, 0xFF808080u, static_cast<int16_t>(x > 750 ? 2 : 0), static_cast<int16_t>(y > 150 ? 2 : 0)};
        });
        EXPECT_TRUE(QX::Sprite::DrawUserBatch(QX::Sprite::kBatchTriangleList, 20, s, 6, 0x10000700, 0, pProj));
        TexturedVertex n[6];
        Quad(n, 100, 400, 200, 500, [](TexturedVertex& v, float x, float y) { v = {x, y, 0xFFFFFF00u, 0, 0}; });
        EXPECT_TRUE(QX::Sprite::DrawUserBatch(QX::Sprite::kBatchTriangleList, 16, n, 6, 0, 0, pProj));
        ASSERT_TRUE(QX::Sprite::EndBatchGroup());
      },
      m_afProj);

  const struct {
    int x, y;
    uint32_t uRgb;
  } kCases[] = {
      {150, 125, 0x00FFFF}, {50, 50, 0x000000},                          // colour quad, outside
      {450, 150, 0xFF0000}, {550, 150, 0x00FF00}, {450, 250, 0x0000FF},  // the texels in place
      {550, 250, 0xFFFFFF},
      {725, 125, 0x800000}, {775, 175, 0x808080},  // tinted by the vertex colour
      {150, 450, 0xFFFF00},                         // no texture: the vertex colour
  };
  for (const auto& c : kCases) EXPECT_EQ(Pixel(c.x, c.y), c.uRgb) << c.x << ", " << c.y;
}

// A batch whose texture id names an empty built-in slot (the HUD's "no texture" 0xFFFFFFFF)
// samples no texture: the texture of the batch before it is not left on the stage.
TEST_F(UIBatchDrawTest, AnEmptyBuiltInSlotLeavesNoEarlierTextureBound) {
  ASSERT_NO_FATAL_FAILURE(MakeTexture({0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000}));
  Frame(
      [](const float* pProj) {
        ASSERT_TRUE(QX::Sprite::BeginBatchGroup("HUD"));
        TexturedVertex t[6];
        Quad(t, 100, 100, 200, 200, [](TexturedVertex& v, float x, float y) { v = {x, y, 0xFFFFFFFFu, 0, 0}; });
        EXPECT_TRUE(QX::Sprite::DrawUserBatch(QX::Sprite::kBatchTriangleList, 16, t, 6, 0x10000700, 0, pProj));
        Quad(t, 400, 100, 500, 200, [](TexturedVertex& v, float x, float y) { v = {x, y, 0xFFFFFFFFu, 0, 0}; });
        EXPECT_TRUE(QX::Sprite::DrawUserBatch(QX::Sprite::kBatchTriangleList, 16, t, 6, 0xFFFFFFFFu, 0, pProj));
        ASSERT_TRUE(QX::Sprite::EndBatchGroup());
      },
      m_afProj);
  EXPECT_EQ(Pixel(150, 150), 0xFF0000u);
  EXPECT_NE(Pixel(450, 150), 0xFF0000u);
}

// The area mask in the stencil: a target's clear (both mask bits) takes away what an earlier
// pass left there; a masked polygon (0x200) marks its pixels and leaves their colour; a shade
// (0x800) draws only outside the marks and takes the marks under it away, so a second shade
// reaches the first one's marked pixels; where no clear went, an old mark still holds the shade off.
TEST_F(UIBatchDrawTest, TheAreaMaskKeepsTheShadeOffTheMarkedPixels) {
  ASSERT_EQ(QxSystemGetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 1), D3D_OK);
  Frame(
      [](const float* pProj) {
        ASSERT_TRUE(QX::Sprite::BeginBatchGroup("UI Target"));
        ColourVertex c[6];
        const auto fill = [&](float x0, float y0, float x1, float y1, uint32_t uColour, uint32_t uFlags) {
          Quad(c, x0, y0, x1, y1, [uColour](ColourVertex& v, float x, float y) { v = {x, y, uColour}; });
          EXPECT_TRUE(QX::Sprite::DrawUserBatch(QX::Sprite::kBatchTriangleList, 12, c, 6, 0, uFlags, pProj));
        };
        fill(0, 0, 600, 400, 0xFF0000FFu, QX::Sprite::kBatchMaskWrite | QX::Sprite::kBatchMaskOutside);
        fill(100, 100, 200, 200, 0u, QX::Sprite::kBatchMaskWrite);
        fill(0, 0, 800, 400, 0xFFFF0000u, QX::Sprite::kBatchMaskOutside);
        fill(0, 0, 120, 400, 0xFF00FF00u, QX::Sprite::kBatchMaskOutside);
        ASSERT_TRUE(QX::Sprite::EndBatchGroup());
      },
      m_afProj);
  const struct {
    int x, y;
    uint32_t uRgb;
  } kCases[] = {
      {150, 150, 0x0000FF},  // marked: the clear's colour, no shade
      {400, 300, 0xFF0000},  // outside the mark: the first shade
      {110, 150, 0x00FF00},  // the first shade took the mark away: the second shade reaches it
      {50, 50, 0x00FF00},    // the second shade
      {700, 100, 0x000000},  // no clear there: the old mark holds the shade off
  };
  for (const auto& c : kCases) EXPECT_EQ(Pixel(c.x, c.y), c.uRgb) << c.x << ", " << c.y;
}
