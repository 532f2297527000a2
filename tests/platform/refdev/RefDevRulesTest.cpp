// The reference rasterizer's rules where a draw's render states choose them: depth compared and
// written in the buffer's own precision, the end pixel of a line, point sizes and sprites, fill
// and shade modes, blending into floating-point targets without clamping the source, and depth
// textures read as the depth they store, and bilinear reads of block textures whose blocks share
// an entry of the decoded-block cache.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "RefDevFixture.h"
#include "d3d9/refdev.h"
#include "d3d9/refdev_internal.h"

namespace refdevtest {
namespace {

struct ScreenColour {
  float x, y, z, rhw;
  D3DCOLOR c;
};

DWORD Dword(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

class RefDevRulesTest : public RefDevTest {
protected:
  // Transformed positions with a diffuse colour, no programs.
  void UseScreenColour() {
    if (!m_pScreenColour) m_pScreenColour = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 4, 0, 10, 0}});
    m_pDevice->SetVertexDeclaration(m_pScreenColour);
    m_pDevice->SetVertexShader(nullptr);
    m_pDevice->SetPixelShader(nullptr);
  }
  // The whole target in one colour at depth z.
  void WholeQuad(float z, D3DCOLOR c) {
    UseScreenColour();
    const float w = static_cast<float>(m_w) - 0.5f, h = static_cast<float>(m_h) - 0.5f;
    const ScreenColour quad[4] = {{-0.5f, -0.5f, z, 1, c}, {w, -0.5f, z, 1, c}, {-0.5f, h, z, 1, c}, {w, h, z, 1, c}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenColour)), D3D_OK);
  }
  // The pixels of the back buffer that are not the clear colour (low 24 bits).
  std::vector<std::pair<int, int>> Drawn(uint32_t clear) {
    std::vector<std::pair<int, int>> out;
    const std::vector<uint32_t> px = BackBuffer();
    for (UINT y = 0; y < m_h; ++y)
      for (UINT x = 0; x < m_w; ++x)
        if ((px[y * m_w + x] & 0xFFFFFFu) != (clear & 0xFFFFFFu)) out.emplace_back(static_cast<int>(x), static_cast<int>(y));
    return out;
  }
  uint32_t Pixel(int x, int y) { return BackBuffer()[static_cast<size_t>(y) * m_w + x] & 0xFFFFFFu; }

  IDirect3DVertexDeclaration9* m_pScreenColour = nullptr;
};

// A second draw at the depth the first one wrote: the stored depth and the incoming one are the
// same number in the buffer's precision, so the equal-including functions pass and the strict
// ones fail, at every depth and in every format.
TEST_F(RefDevRulesTest, RedrawAtEqualDepthComparesEqual) {
  MakeDevice(8, 8);
  const D3DFORMAT formats[] = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16};
  const float depths[] = {0.5f, 0.3f, 0.123f, 0.0f, 1.0f, 0.999f, 1.0f / 3.0f, 0.7071f, 1e-4f};
  struct Func {
    DWORD func;
    const char* name;
    bool bPass;
  };
  const Func funcs[] = {{1, "NEVER", false},   {2, "LESS", false},     {3, "EQUAL", true},         {4, "LESSEQUAL", true},
                        {5, "GREATER", false}, {6, "NOTEQUAL", false}, {7, "GREATEREQUAL", true}, {8, "ALWAYS", true}};
  for (const D3DFORMAT f : formats) {
    IDirect3DSurface9* pDepth = nullptr;
    ASSERT_EQ(m_pDevice->CreateDepthStencilSurface(8, 8, f, D3DMULTISAMPLE_NONE, 0, FALSE, &pDepth, nullptr), D3D_OK);
    m_pDevice->SetDepthStencilSurface(pDepth);
    for (const float z : depths)
      for (const Func& fn : funcs) {
        ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
        m_pDevice->BeginScene();
        m_pDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
        m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        m_pDevice->SetRenderState(D3DRS_ZFUNC, 8);
        WholeQuad(z, 0xFFFF0000u);
        m_pDevice->SetRenderState(D3DRS_ZFUNC, fn.func);
        WholeQuad(z, 0xFF00FF00u);
        // What a passing re-draw wrote is again equal to itself.
        m_pDevice->SetRenderState(D3DRS_ZFUNC, 3);
        if (fn.bPass) WholeQuad(z, 0xFF0000FFu);
        m_pDevice->EndScene();
        const std::vector<uint32_t> px = BackBuffer();
        size_t nWrong = 0;
        for (uint32_t p : px) nWrong += (p & 0xFFFFFFu) != (fn.bPass ? 0x0000FFu : 0xFF0000u);
        EXPECT_EQ(nWrong, 0u) << fn.name << " at depth " << z << " in format " << f;
      }
    m_pDevice->SetDepthStencilSurface(nullptr);
    pDepth->Release();
  }
}

// A line's end pixel is drawn with LASTPIXEL on (the device's default) and left out with it off.
TEST_F(RefDevRulesTest, LineEndPixelFollowsLastPixel) {
  MakeDevice(16, 16);
  struct Case {
    bool bLast;
    float x0, y0, x1, y1;
    size_t nPixels;
  };
  const Case cases[] = {{true, 1, 1, 6, 1, 6},  {false, 1, 1, 6, 1, 5},  {true, 2, 3, 2, 12, 10},
                        {false, 2, 3, 2, 12, 9}, {true, 1, 1, 9, 9, 9},   {false, 1, 1, 9, 9, 8},
                        {true, 12, 4, 3, 7, 10}, {false, 12, 4, 3, 7, 9}};
  for (const Case& k : cases) {
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    m_pDevice->BeginScene();
    m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_pDevice->SetRenderState(D3DRS_LASTPIXEL, k.bLast ? TRUE : FALSE);
    UseScreenColour();
    const ScreenColour line[2] = {{k.x0, k.y0, 0.5f, 1, 0xFFFFFFFFu}, {k.x1, k.y1, 0.5f, 1, 0xFFFFFFFFu}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ScreenColour)), D3D_OK);
    m_pDevice->EndScene();
    const auto drawn = Drawn(0);
    EXPECT_EQ(drawn.size(), k.nPixels) << "line " << k.x0 << "," << k.y0 << " to " << k.x1 << "," << k.y1
                                       << (k.bLast ? " with" : " without") << " its last pixel";
    EXPECT_EQ(Pixel(static_cast<int>(k.x0), static_cast<int>(k.y0)), 0xFFFFFFu);
    EXPECT_EQ(Pixel(static_cast<int>(k.x1), static_cast<int>(k.y1)), k.bLast ? 0xFFFFFFu : 0u);
  }
}

// A point is a square of its size around its centre: the render state's size, or the vertex's
// own, held within the minimum and maximum.
TEST_F(RefDevRulesTest, PointsAreSquaresOfTheirSize) {
  MakeDevice(32, 32);
  struct Case {
    float state, vertex;  // vertex < 0: no size in the vertex
    float min, max;
    float x, y;
    int side;  // pixels; the square's top-left pixel is centre - side / 2
  };
  const Case cases[] = {{1, -1, 1, 64, 16, 16, 1}, {4, -1, 1, 64, 16, 16, 4},  {16, -1, 1, 64, 16, 16, 16},
                        {1, 4, 1, 64, 10, 12, 4},  {1, 16, 1, 64, 16, 16, 16}, {16, -1, 1, 4, 16, 16, 4},
                        {1, -1, 4, 64, 16, 16, 4}, {1, -1, 1, 64, 5.3f, 7.7f, 1}};
  IDirect3DVertexDeclaration9* pSized = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 4, 0, 10, 0}, {0, 20, 0, 0, 4, 0}});
  for (const Case& k : cases) {
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    m_pDevice->BeginScene();
    m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_pDevice->SetRenderState(D3DRS_POINTSIZE, Dword(k.state));
    m_pDevice->SetRenderState(D3DRS_POINTSIZE_MIN, Dword(k.min));
    m_pDevice->SetRenderState(D3DRS_POINTSIZE_MAX, Dword(k.max));
    UseScreenColour();
    if (k.vertex >= 0) {
      struct {
        ScreenColour v;
        float size;
      } p{{k.x, k.y, 0.5f, 1, 0xFFFFFFFFu}, k.vertex};
      m_pDevice->SetVertexDeclaration(pSized);
      ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &p, 24), D3D_OK);
    } else {
      const ScreenColour p{k.x, k.y, 0.5f, 1, 0xFFFFFFFFu};
      ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &p, sizeof(p)), D3D_OK);
    }
    m_pDevice->EndScene();
    const auto drawn = Drawn(0);
    const std::string what = "size " + std::to_string(k.state) + " vertex " + std::to_string(k.vertex) + " in " +
                             std::to_string(k.min) + ".." + std::to_string(k.max);
    ASSERT_EQ(drawn.size(), static_cast<size_t>(k.side * k.side)) << what;
    const int x0 = static_cast<int>(std::ceil(k.x - k.side * 0.5f)), y0 = static_cast<int>(std::ceil(k.y - k.side * 0.5f));
    for (const auto& [x, y] : drawn) {
      EXPECT_TRUE(x >= x0 && x < x0 + k.side && y >= y0 && y < y0 + k.side) << what << ": pixel " << x << "," << y;
    }
  }
}

// With point sprites on, a point's texture coordinates run from (0, 0) at its top left to (1, 1)
// at its bottom right (at the pixel centres); off, they are the vertex's.
TEST_F(RefDevRulesTest, PointSpriteCoordinates) {
  MakeDevice(32, 32);
  IDirect3DPixelShader9* pPs = PixelShader({"def c0, 0, 0, 0, 1", "dcl_texcoord0 v0.xy", "mov r0, c0", "mov r0.xy, v0",
                                            "mov oC0, r0"});
  IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 1, 0, 5, 0}});
  for (const bool bSprite : {true, false}) {
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    m_pDevice->BeginScene();
    m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_pDevice->SetRenderState(D3DRS_POINTSIZE, Dword(16.0f));
    m_pDevice->SetRenderState(D3DRS_POINTSPRITEENABLE, bSprite ? TRUE : FALSE);
    m_pDevice->SetVertexDeclaration(pDecl);
    m_pDevice->SetPixelShader(pPs);
    const float p[6] = {16, 16, 0.5f, 1, 0.25f, 0.75f};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_POINTLIST, 1, p, sizeof(p)), D3D_OK);
    m_pDevice->EndScene();
    const std::vector<uint32_t> px = BackBuffer();
    for (int y = 8; y < 24; ++y)
      for (int x = 8; x < 24; ++x) {
        const float u = bSprite ? (x - 8) / 16.0f : 0.25f, v = bSprite ? (y - 8) / 16.0f : 0.75f;
        const uint32_t want = (refdev::ToUnorm(u, 8) << 16) | (refdev::ToUnorm(v, 8) << 8);
        const uint32_t got = px[static_cast<size_t>(y) * 32 + x] & 0xFFFFFFu;
        EXPECT_LE(std::abs(static_cast<int>(got >> 16) - static_cast<int>(want >> 16)), 1)
            << (bSprite ? "sprite" : "point") << " pixel " << x << "," << y;
        EXPECT_LE(std::abs(static_cast<int>((got >> 8) & 255) - static_cast<int>((want >> 8) & 255)), 1)
            << (bSprite ? "sprite" : "point") << " pixel " << x << "," << y;
      }
  }
  m_pDevice->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
}

// Fill modes: solid fills the triangle, wireframe draws its edges, point its vertices.
TEST_F(RefDevRulesTest, FillModes) {
  MakeDevice(16, 16);
  struct Case {
    DWORD fill;
    bool bInterior;  // pixel (4, 4)
    bool bLegs;      // pixels (7, 2) and (2, 7) on the top and left edges
    bool bSlope;     // pixel (7, 7) on the sloped edge (a right edge: outside a filled triangle)
    size_t nPixels;  // 0: not counted
  };
  // The right triangle (2, 2), (12, 2), (2, 12) has 11 pixels on each of its edges, the
  // corners shared.
  const Case cases[] = {{3, true, true, false, 0}, {2, false, true, true, 30}, {1, false, false, false, 3}};
  for (const bool bLast : {true, false})
    for (const Case& k : cases) {
      ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
      m_pDevice->BeginScene();
      m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
      m_pDevice->SetRenderState(D3DRS_CULLMODE, 1);
      m_pDevice->SetRenderState(D3DRS_LASTPIXEL, bLast ? TRUE : FALSE);
      m_pDevice->SetRenderState(D3DRS_FILLMODE, k.fill);
      UseScreenColour();
      const ScreenColour tri[3] = {{2, 2, 0.5f, 1, 0xFFFFFFFFu}, {12, 2, 0.5f, 1, 0xFFFFFFFFu}, {2, 12, 0.5f, 1, 0xFFFFFFFFu}};
      ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(ScreenColour)), D3D_OK);
      m_pDevice->SetRenderState(D3DRS_FILLMODE, 3);
      m_pDevice->EndScene();
      const std::string what = "fill mode " + std::to_string(k.fill) + (bLast ? " with" : " without") + " last pixel";
      EXPECT_EQ(Pixel(4, 4) != 0, k.bInterior) << what;
      EXPECT_EQ(Pixel(7, 2) != 0, k.bLegs) << what;
      EXPECT_EQ(Pixel(2, 7) != 0, k.bLegs) << what;
      EXPECT_EQ(Pixel(7, 7) != 0, k.bSlope) << what;
      if (k.nPixels) EXPECT_EQ(Drawn(0).size(), k.nPixels) << what;
      if (k.fill == 1)
        for (const auto& [x, y] : Drawn(0)) EXPECT_TRUE((x == 2 || x == 12) && (y == 2 || y == 12)) << what;
    }
  // Culling holds in every fill mode: the same triangle wound the other way is culled.
  for (const DWORD fill : {1u, 2u, 3u}) {
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    m_pDevice->BeginScene();
    m_pDevice->SetRenderState(D3DRS_CULLMODE, 3);
    m_pDevice->SetRenderState(D3DRS_FILLMODE, fill);
    UseScreenColour();
    const ScreenColour tri[3] = {{2, 2, 0.5f, 1, 0xFFFFFFFFu}, {2, 12, 0.5f, 1, 0xFFFFFFFFu}, {12, 2, 0.5f, 1, 0xFFFFFFFFu}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(ScreenColour)), D3D_OK);
    m_pDevice->SetRenderState(D3DRS_FILLMODE, 3);
    m_pDevice->EndScene();
    EXPECT_TRUE(Drawn(0).empty()) << "fill mode " << fill;
  }
}

// Flat shading gives every pixel of a triangle the colour of its first vertex; Gouraud shading
// blends the three.
TEST_F(RefDevRulesTest, FlatAndGouraudShading) {
  MakeDevice(16, 16);
  const D3DCOLOR colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
  // A strip of two triangles: (0, 1, 2) on the upper left, (1, 3, 2) on the lower right.
  const ScreenColour strip[4] = {{-0.5f, -0.5f, 0.5f, 1, colours[0]}, {15.5f, -0.5f, 0.5f, 1, colours[1]},
                                 {-0.5f, 15.5f, 0.5f, 1, colours[2]}, {15.5f, 15.5f, 0.5f, 1, colours[3]}};
  const ScreenColour list[6] = {strip[0], strip[1], strip[2], strip[3], strip[2], strip[1]};
  struct Case {
    D3DPRIMITIVETYPE type;
    const ScreenColour* v;
    DWORD shade;
    uint32_t upper, lower;  // expected colours of pixels (2, 2) and (13, 13); 0: blended
  };
  const Case cases[] = {{D3DPT_TRIANGLESTRIP, strip, 1, 0xFF0000u, 0x00FF00u},
                        {D3DPT_TRIANGLELIST, list, 1, 0xFF0000u, 0xFFFF00u},
                        {D3DPT_TRIANGLESTRIP, strip, 2, 0, 0},
                        {D3DPT_TRIANGLELIST, list, 2, 0, 0}};
  for (const Case& k : cases) {
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    m_pDevice->BeginScene();
    m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, 1);
    m_pDevice->SetRenderState(D3DRS_SHADEMODE, k.shade);
    UseScreenColour();
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(k.type, 2, k.v, sizeof(ScreenColour)), D3D_OK);
    m_pDevice->SetRenderState(D3DRS_SHADEMODE, 2);
    m_pDevice->EndScene();
    const std::vector<uint32_t> px = BackBuffer();
    const std::string what = std::string(k.type == D3DPT_TRIANGLESTRIP ? "strip" : "list") + " shade mode " +
                             std::to_string(k.shade);
    if (k.upper) {
      // Every pixel of each triangle has the one colour.
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          if (x + y == 15) continue;  // the shared edge
          EXPECT_EQ(px[y * 16 + x] & 0xFFFFFFu, x + y < 15 ? k.upper : k.lower) << what << " pixel " << x << "," << y;
        }
    } else {
      EXPECT_NE(px[2 * 16 + 2] & 0xFFFFFFu, 0xFF0000u) << what;
      EXPECT_NE(px[2 * 16 + 2] & 0xFFFFFFu, px[2 * 16 + 12] & 0xFFFFFFu) << what;
    }
  }
}

// Blending into a floating-point target takes the program's colour as it is (4.0 adds 4.0); a
// fixed-point target clamps the source to 0..1 first.
TEST_F(RefDevRulesTest, BlendSourceUnclampedOnFloatTargets) {
  MakeDevice(4, 4);
  IDirect3DPixelShader9* pPs = PixelShader({"mov oC0, c0"});
  struct Case {
    D3DFORMAT format;
    float src[4];
    DWORD srcBlend, destBlend;
    float want[4];  // the clear colour is (0.25, 0.25, 0.25, 0.25) as 8-bit 64 / 255
  };
  const float d = 64.0f / 255.0f;
  const Case cases[] = {
      {D3DFMT_A32B32G32R32F, {4, 2, -1, 0.5f}, 2, 2, {4 + d, 2 + d, -1 + d, 0.5f + d}},
      {D3DFMT_A16B16G16R16F, {4, 2, -1, 0.5f}, 2, 2, {4 + d, 2 + d, -1 + d, 0.5f + d}},
      {D3DFMT_A32B32G32R32F, {1, 0.5f, 0, 4}, 5, 2, {4 + d, 2 + d, d, 16 + d}},  // source alpha 4 as the factor
      {D3DFMT_A16B16G16R16F, {1, 0.5f, 0, 4}, 5, 1, {4, 2, 0, 16}},
      {D3DFMT_A8R8G8B8, {0.25f, 4, -1, 4}, 5, 1, {0.25f, 1, 0, 1}},  // clamped: source alpha 1
      {D3DFMT_A8R8G8B8, {4, 2, -1, 0.5f}, 2, 2, {1, 1, d, 0.5f + d}}};
  for (const Case& k : cases) {
    IDirect3DTexture9* pRt = Texture(4, 4, k.format, nullptr, 0, 0, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DSurface9* pSurface = nullptr;
    ASSERT_EQ(pRt->GetSurfaceLevel(0, &pSurface), D3D_OK);
    IDirect3DSurface9* pCopy = nullptr;
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(4, 4, k.format, D3DPOOL_SYSTEMMEM, &pCopy, nullptr), D3D_OK);
    m_pDevice->SetRenderTarget(0, pSurface);
    m_pDevice->SetDepthStencilSurface(nullptr);
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x40404040u, 1.0f, 0), D3D_OK);
    m_pDevice->BeginScene();
    m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, k.srcBlend);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, k.destBlend);
    m_pDevice->SetPixelShaderConstantF(0, k.src, 1);
    IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 3, 0, 9, 0}});
    m_pDevice->SetVertexDeclaration(pDecl);
    m_pDevice->SetPixelShader(pPs);
    const float quad[4][4] = {{-0.5f, -0.5f, 0.5f, 1}, {3.5f, -0.5f, 0.5f, 1}, {-0.5f, 3.5f, 0.5f, 1}, {3.5f, 3.5f, 0.5f, 1}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 16), D3D_OK);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_pDevice->EndScene();
    ASSERT_EQ(m_pDevice->GetRenderTargetData(pSurface, pCopy), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(pCopy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    refdev::Surface s;
    s.pBits = static_cast<uint8_t*>(lr.pBits);
    s.nPitch = static_cast<uint32_t>(lr.Pitch);
    s.nWidth = s.nHeight = 4;
    s.nBytes = static_cast<size_t>(lr.Pitch) * 4;
    s.eFormat = k.format;
    float got[4];
    refdev::ReadTexel(s, 2, 1, got);
    pCopy->UnlockRect();
    const float tolerance = k.format == D3DFMT_A32B32G32R32F ? 1e-5f : k.format == D3DFMT_A8R8G8B8 ? 1.0f / 255 : 1.0f / 64;
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(got[c], k.want[c], tolerance) << "format " << k.format << " channel " << c << " source " << k.src[c];
    m_pDevice->SetRenderTarget(0, nullptr);
    pSurface->Release();
    pCopy->Release();
  }
}

// A depth texture sampled reads the depth its draws stored, in every channel: the game's depth
// reduction (sampler 2 read, its red written as the pixel's depth and as its colour) gives each
// pixel its colour from that depth, and the copied depth is the stored number again (the first
// draw made again compares equal to it).
TEST_F(RefDevRulesTest, DepthTexturesReadTheirStoredDepth) {
  MakeDevice(8, 8);
  IDirect3DPixelShader9* pReduce =
      PixelShader({"dcl_texcoord0 v0.xy", "dcl_2d s2", "texld r0, v0, s2", "mov oDepth, r0.x", "mov oC0, r0"});
  IDirect3DVertexDeclaration9* pUv = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 1, 0, 5, 0}});
  IDirect3DSurface9* pBack = nullptr;
  ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
  struct Case {
    D3DFORMAT format;
    float left, right;  // the depths of the left half (drawn) and the right half (cleared)
  };
  const Case cases[] = {{D3DFMT_D24S8, 0.6f, 0.25f}, {D3DFMT_D24X8, 0.1f, 0.9f}, {D3DFMT_D16, 0.7f, 0.0f},
                        {D3DFMT_D24S8, 1.0f, 1.0f / 3.0f}};
  for (const Case& k : cases) {
    IDirect3DTexture9* pDepthTexture = Texture(8, 8, k.format, nullptr, 0, 0, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
    ASSERT_NE(pDepthTexture, nullptr);
    IDirect3DSurface9* pDepthLevel = nullptr;
    ASSERT_EQ(pDepthTexture->GetSurfaceLevel(0, &pDepthLevel), D3D_OK);
    IDirect3DSurface9* pCopy = nullptr;
    ASSERT_EQ(m_pDevice->CreateDepthStencilSurface(8, 8, k.format, D3DMULTISAMPLE_NONE, 0, FALSE, &pCopy, nullptr),
              D3D_OK);
    // The scene's depth: cleared, then the left half drawn at its own depth.
    m_pDevice->SetRenderTarget(0, pBack);
    m_pDevice->SetDepthStencilSurface(pDepthLevel);
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, k.right, 0), D3D_OK);
    m_pDevice->BeginScene();
    m_pDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_ZFUNC, 8);
    UseScreenColour();
    const ScreenColour left[4] = {{-0.5f, -0.5f, k.left, 1, 0xFFFFFFFFu}, {3.5f, -0.5f, k.left, 1, 0xFFFFFFFFu},
                                  {-0.5f, 7.5f, k.left, 1, 0xFFFFFFFFu}, {3.5f, 7.5f, k.left, 1, 0xFFFFFFFFu}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, left, sizeof(ScreenColour)), D3D_OK);
    // The reduction: the depth texture read texel by texel into the colour and the copy's depth.
    m_pDevice->SetDepthStencilSurface(pCopy);
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 0.5f, 0), D3D_OK);
    m_pDevice->SetTexture(2, pDepthTexture);
    m_pDevice->SetSamplerState(2, D3DSAMP_MAGFILTER, 1);
    m_pDevice->SetSamplerState(2, D3DSAMP_MINFILTER, 1);
    m_pDevice->SetSamplerState(2, D3DSAMP_ADDRESSU, 3);
    m_pDevice->SetSamplerState(2, D3DSAMP_ADDRESSV, 3);
    m_pDevice->SetVertexDeclaration(pUv);
    m_pDevice->SetPixelShader(pReduce);
    struct ScreenUv {
      float x, y, z, rhw, u, v;
    };
    const ScreenUv whole[4] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0}, {7.5f, -0.5f, 0.5f, 1, 1, 0},
                               {-0.5f, 7.5f, 0.5f, 1, 0, 1}, {7.5f, 7.5f, 0.5f, 1, 1, 1}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, whole, sizeof(ScreenUv)), D3D_OK);
    m_pDevice->SetTexture(2, nullptr);
    const std::vector<uint32_t> reduced = BackBuffer();
    // The left half drawn again as before: equal to what the copy holds there.
    m_pDevice->SetRenderState(D3DRS_ZFUNC, 3);
    m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    UseScreenColour();
    ScreenColour again[4];
    for (int i = 0; i < 4; ++i) again[i] = {left[i].x, left[i].y, left[i].z, 1, 0xFF00FF00u};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, again, sizeof(ScreenColour)), D3D_OK);
    m_pDevice->SetRenderState(D3DRS_ZFUNC, 4);
    m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    m_pDevice->EndScene();
    const std::vector<uint32_t> equal = BackBuffer();
    const auto grey = [](float d) {
      const uint32_t g = refdev::ToUnorm(d, 8);
      return (g << 16) | (g << 8) | g;
    };
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool bLeft = x < 4;
        const size_t i = static_cast<size_t>(y) * 8 + x;
        EXPECT_EQ(reduced[i] & 0xFFFFFFu, grey(bLeft ? k.left : k.right))
            << "format " << k.format << " pixel (" << x << ", " << y << ")";
        EXPECT_EQ((equal[i] & 0xFFFFFFu) == 0x00FF00u, bLeft)
            << "format " << k.format << " pixel (" << x << ", " << y << ")";
      }
    m_pDevice->SetDepthStencilSurface(nullptr);
    pDepthLevel->Release();
    pCopy->Release();
  }
  pBack->Release();
}

// Two neighbouring blocks of a block texture that the thread's cache of decoded blocks keeps in
// the same entry, read bilinearly across their edge, through the fixed pipeline and through a
// pixel program's plain read (which keeps the blocks a quad's footprint found): every texel comes
// from its own block, not from the one that took the entry after it was read.
TEST_F(RefDevRulesTest, BlockReadsAcrossBlocksSharingACacheEntry) {
  const unsigned nBefore = refdev::Threads();
  refdev::SetThreads(1);  // the draw decodes on this thread, in the cache searched below
  // A: red in every texel; B: blue in every texel (index 0, its first end), with a second end
  // whose block takes A's entry.
  uint8_t a[8] = {0x00, 0xF8, 0, 0, 0, 0, 0, 0}, b[8] = {0x1F, 0x00, 0, 0, 0, 0, 0, 0};
  bool bShared = false;
  for (uint32_t end = 1; end < 65536 && !bShared; ++end) {
    b[2] = static_cast<uint8_t>(end & 255), b[3] = static_cast<uint8_t>(end >> 8);
    const float(*pA)[4] = refdev::BlockTexels(D3DFMT_DXT1, a);
    bShared = refdev::BlockTexels(D3DFMT_DXT1, b) == pA;
  }
  ASSERT_TRUE(bShared);
  MakeDevice(8, 4);
  IDirect3DTexture9* pTex = nullptr;
  ASSERT_EQ(m_pDevice->CreateTexture(8, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &pTex, nullptr), D3D_OK);
  m_resources.push_back(pTex);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(pTex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  std::memcpy(lr.pBits, a, 8);
  std::memcpy(static_cast<uint8_t*>(lr.pBits) + 8, b, 8);
  pTex->UnlockRect(0);
  struct ScreenUv {
    float x, y, z, rhw, u, v;
  };
  m_pDevice->SetVertexDeclaration(Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 1, 0, 5, 0}}));
  m_pDevice->SetTexture(0, pTex);
  for (D3DSAMPLERSTATETYPE k : {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER}) m_pDevice->SetSamplerState(0, k, 2);
  for (D3DSAMPLERSTATETYPE k : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV}) m_pDevice->SetSamplerState(0, k, 3);
  // A quarter texel to the right: pixel x reads texels x and x + 1, weighted 3 to 1.
  const float u0 = 0.25f / 8.0f, u1 = 8.25f / 8.0f;
  const ScreenUv quad[4] = {{-0.5f, -0.5f, 0.5f, 1, u0, 0}, {7.5f, -0.5f, 0.5f, 1, u1, 0},
                            {-0.5f, 3.5f, 0.5f, 1, u0, 1}, {7.5f, 3.5f, 0.5f, 1, u1, 1}};
  IDirect3DPixelShader9* pPlain = PixelShader({"dcl_texcoord0 v0", "dcl_2d s0", "texld r0, v0, s0", "mov oC0, r0"});
  ASSERT_NE(pPlain, nullptr);
  for (IDirect3DPixelShader9* pPs : {static_cast<IDirect3DPixelShader9*>(nullptr), pPlain}) {
    m_pDevice->SetPixelShader(pPs);
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenUv)), D3D_OK);
    ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
    const std::vector<uint32_t> px = BackBuffer();
    const char* pszPath = pPs ? "pixel program" : "fixed pipeline";
    for (UINT y = 0; y < 4; ++y) {
      EXPECT_EQ(px[y * 8 + 2] & 0xFFFFFFu, 0xFF0000u) << pszPath << ", row " << y;
      // Three quarters of A's red and a quarter of B's blue.
      const uint32_t c = px[y * 8 + 3];
      EXPECT_NEAR(static_cast<int>((c >> 16) & 255), 191, 2) << pszPath << ", row " << y;
      EXPECT_NEAR(static_cast<int>(c & 255), 64, 2) << pszPath << ", row " << y;
      EXPECT_EQ(px[y * 8 + 5] & 0xFFFFFFu, 0x0000FFu) << pszPath << ", row " << y;
    }
  }
  m_pDevice->SetPixelShader(nullptr);
  refdev::SetThreads(nBefore);
}

// A plain read of a texture's one 32-bit level, every lane of a quad live, into a temporary or
// straight into the colour, with each filter and addressing mode and coordinates past the edges,
// gives what the same read divided by w = 1 gives (a projected read, which goes quad by quad).
TEST_F(RefDevRulesTest, PlainReadsOfOne32BitLevelAreTheQuadReads) {
  MakeDevice(32, 32);
  uint32_t texels[8 * 8];
  uint32_t seed = 12345u;
  for (uint32_t& t : texels) t = seed = seed * 1664525u + 1013904223u;
  IDirect3DVertexDeclaration9* pUv = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 3, 0, 5, 0}});
  const char* const plain[][3] = {{"texld r0, v0, s0", "mov oC0, r0", nullptr}, {"texld oC0, v0, s0", nullptr, nullptr},
                                  {"texld r0, v0, s0", "add r0.xz, r0.zyxw, c0", "mov oC0, r0"},
                                  {"texld r0, v0, s0.zxyw", "mov oC0, r0", nullptr},
                                  {"mov r0, c0", "texld r0.xw, v0, s0.yzxw", "mov oC0, r0"},
                                  {"texld_sat r0, v0, s0.wzyx", "mov oC0, r0", nullptr}};
  const char* const projected[][3] = {{"texldp r0, v0, s0", "mov oC0, r0", nullptr},
                                      {"texldp oC0, v0, s0", nullptr, nullptr},
                                      {"texldp r0, v0, s0", "add r0.xz, r0.zyxw, c0", "mov oC0, r0"},
                                      {"texldp r0, v0, s0.zxyw", "mov oC0, r0", nullptr},
                                      {"mov r0, c0", "texldp r0.xw, v0, s0.yzxw", "mov oC0, r0"},
                                      {"texldp_sat r0, v0, s0.wzyx", "mov oC0, r0", nullptr}};
  const auto program = [&](const char* const (&lines)[3]) {
    std::vector<std::string> all = {"dcl_texcoord0 v0", "dcl_2d s0", "def c0, 0.125, 0, 0.25, 0"};
    for (const char* p : lines)
      if (p) all.emplace_back(p);
    return PixelShader(all);
  };
  struct ScreenUv {
    float x, y, z, rhw, u, v, s, w;
  };
  const ScreenUv whole[4] = {{-0.5f, -0.5f, 0.5f, 1, -0.6f, -0.3f, 0, 1}, {31.5f, -0.5f, 0.5f, 1, 1.7f, -0.3f, 0, 1},
                             {-0.5f, 31.5f, 0.5f, 1, -0.6f, 1.45f, 0, 1}, {31.5f, 31.5f, 0.5f, 1, 1.7f, 1.45f, 0, 1}};
  for (const D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
    IDirect3DTexture9* pTex = Texture(8, 8, format, texels, 8 * 4, 8);
    ASSERT_NE(pTex, nullptr);
    for (const DWORD filter : {1u, 2u})
      for (const DWORD address : {1u, 2u, 3u})
        for (size_t i = 0; i < std::size(plain); ++i) {
          std::vector<uint32_t> frames[2];
          for (int k = 0; k < 2; ++k) {
            IDirect3DPixelShader9* pPs = program(k == 0 ? plain[i] : projected[i]);
            ASSERT_NE(pPs, nullptr);
            ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0), D3D_OK);
            m_pDevice->BeginScene();
            m_pDevice->SetTexture(0, pTex);
            m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
            m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
            m_pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, 0);
            m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
            m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
            m_pDevice->SetVertexDeclaration(pUv);
            m_pDevice->SetPixelShader(pPs);
            ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, whole, sizeof(ScreenUv)), D3D_OK);
            m_pDevice->SetTexture(0, nullptr);
            m_pDevice->EndScene();
            frames[k] = BackBuffer();
          }
          EXPECT_EQ(frames[0], frames[1]) << "format " << format << " filter " << filter << " address " << address
                                          << " program " << i;
        }
  }
}

// A bilinear read of a 32-bit level addressed with the border, plainly and projected (w = 1):
// where no footprint leaves the level it reads what the clamp reads, byte for byte; where a
// footprint leaves it, the texels outside are the border colour, on every side.
TEST_F(RefDevRulesTest, BorderedBilinearReadsTakeTheBorderOnlyOutsideTheLevel) {
  MakeDevice(32, 32);
  IDirect3DVertexDeclaration9* pUv = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 3, 0, 5, 0}});
  ASSERT_NE(pUv, nullptr);
  struct ScreenUv {
    float x, y, z, rhw, u, v, s, w;
  };
  const auto draw = [&](IDirect3DTexture9* pTex, IDirect3DPixelShader9* pPs, DWORD address, float c0, float c1) {
    const ScreenUv whole[4] = {{-0.5f, -0.5f, 0.5f, 1, c0, c0, 0, 1}, {31.5f, -0.5f, 0.5f, 1, c1, c0, 0, 1},
                               {-0.5f, 31.5f, 0.5f, 1, c0, c1, 0, 1}, {31.5f, 31.5f, 0.5f, 1, c1, c1, 0, 1}};
    EXPECT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0), D3D_OK);
    m_pDevice->BeginScene();
    m_pDevice->SetTexture(0, pTex);
    for (D3DSAMPLERSTATETYPE k : {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER}) m_pDevice->SetSamplerState(0, k, 2);
    m_pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, 0);
    m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
    m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
    m_pDevice->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFF00FF00u);
    m_pDevice->SetVertexDeclaration(pUv);
    m_pDevice->SetPixelShader(pPs);
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, whole, sizeof(ScreenUv)), D3D_OK);
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->EndScene();
    return BackBuffer();
  };
  uint32_t noise[8 * 8], blue[8 * 8];
  uint32_t seed = 777u;
  for (uint32_t& t : noise) t = seed = seed * 1664525u + 1013904223u;
  for (uint32_t& t : blue) t = 0xFF0000FFu;
  IDirect3DTexture9* pNoise = Texture(8, 8, D3DFMT_A8R8G8B8, noise, 8 * 4, 8);
  IDirect3DTexture9* pBlue = Texture(8, 8, D3DFMT_X8R8G8B8, blue, 8 * 4, 8);
  ASSERT_NE(pNoise, nullptr);
  ASSERT_NE(pBlue, nullptr);
  for (const char* op : {"texld", "texldp"}) {
    IDirect3DPixelShader9* pPs = PixelShader({"dcl_texcoord0 v0", "dcl_2d s0", std::string(op) + " r0, v0, s0", "mov oC0, r0"});
    ASSERT_NE(pPs, nullptr);
    // Every footprint inside: from the first texel's centre to the last's.
    EXPECT_EQ(draw(pNoise, pPs, 4, 0.5f / 8, 7.5f / 8), draw(pNoise, pPs, 3, 0.5f / 8, 7.5f / 8)) << op;
    // The level in the middle half of the target, two pixels a texel: each texel inside weighs
    // as the footprint's fractions give, the border's green the rest.
    const std::vector<uint32_t> px = draw(pBlue, pPs, 4, -0.5f, 1.5f);
    const auto inside = [](int p) {  // the share of a pixel's footprint inside the level, one axis
      const float x = (static_cast<float>(p) + 0.5f) / 2.0f - 4.5f, x0 = std::floor(x), a = x - x0;
      const int i = static_cast<int>(x0);
      return (i >= 0 && i < 8 ? 1.0f - a : 0.0f) + (i + 1 >= 0 && i + 1 < 8 ? a : 0.0f);
    };
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const float in = inside(x) * inside(y);
        const uint32_t c = px[static_cast<size_t>(y) * 32 + static_cast<size_t>(x)];
        EXPECT_NEAR(static_cast<int>(c & 255), std::lround(255.0f * in), 1) << op << " at " << x << ", " << y;
        EXPECT_NEAR(static_cast<int>((c >> 8) & 255), std::lround(255.0f * (1.0f - in)), 1) << op << " at " << x << ", " << y;
      }
  }
}

// A bilinear read of a 32-bit level blends its footprint's four texels by the coordinate's
// fractions, in the footprint inside the level and in one wrapped across its edges, plainly and
// projected (w = 1): every pixel of a square drawn at one coordinate holds that blend.
TEST_F(RefDevRulesTest, BilinearReadsBlendTheFootprintsFourTexels) {
  MakeDevice(8, 8);
  // Red steps along x, green along y, blue mixes both.
  uint32_t texels[8 * 8];
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x)
      texels[y * 8 + x] = 0xFF000000u | (32u * x + 7u) << 16 | (29u * y + 5u) << 8 | ((x * 37u + y * 91u) & 255u);
  IDirect3DTexture9* pTex = Texture(8, 8, D3DFMT_A8R8G8B8, texels, 8 * 4, 8);
  ASSERT_NE(pTex, nullptr);
  IDirect3DVertexDeclaration9* pUv = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 3, 0, 5, 0}});
  ASSERT_NE(pUv, nullptr);
  struct ScreenUv {
    float x, y, z, rhw, u, v, s, w;
  };
  // (u, v): inside, wrapped on the right, at the bottom, and at both.
  const float coords[][2] = {{0.3f, 0.55f}, {0.99f, 0.4f}, {0.45f, 0.02f}, {0.005f, 0.995f}};
  for (const char* op : {"texld", "texldp"}) {
    IDirect3DPixelShader9* pPs = PixelShader({"dcl_texcoord0 v0", "dcl_2d s0", std::string(op) + " r0, v0, s0", "mov oC0, r0"});
    ASSERT_NE(pPs, nullptr);
    for (const auto& uv : coords) {
      const ScreenUv square[4] = {{-0.5f, -0.5f, 0.5f, 1, uv[0], uv[1], 0, 1}, {7.5f, -0.5f, 0.5f, 1, uv[0], uv[1], 0, 1},
                                  {-0.5f, 7.5f, 0.5f, 1, uv[0], uv[1], 0, 1}, {7.5f, 7.5f, 0.5f, 1, uv[0], uv[1], 0, 1}};
      ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0), D3D_OK);
      m_pDevice->BeginScene();
      m_pDevice->SetTexture(0, pTex);
      m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, 2);
      m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, 2);
      m_pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, 0);
      m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, 1);
      m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, 1);
      m_pDevice->SetVertexDeclaration(pUv);
      m_pDevice->SetPixelShader(pPs);
      ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(ScreenUv)), D3D_OK);
      m_pDevice->SetTexture(0, nullptr);
      m_pDevice->SetPixelShader(nullptr);
      m_pDevice->EndScene();
      const std::vector<uint32_t> frame = BackBuffer();
      // The footprint and the fractions, then each channel's blend.
      const float x = uv[0] * 8.0f - 0.5f, y = uv[1] * 8.0f - 0.5f;
      const float x0 = std::floor(x), y0 = std::floor(y);
      const float ax = x - x0, ay = y - y0;
      const uint32_t xs[2] = {static_cast<uint32_t>(static_cast<int>(x0) & 7), static_cast<uint32_t>((static_cast<int>(x0) + 1) & 7)};
      const uint32_t ys[2] = {static_cast<uint32_t>(static_cast<int>(y0) & 7), static_cast<uint32_t>((static_cast<int>(y0) + 1) & 7)};
      uint32_t want = 0xFF000000u;
      for (const int shift : {16, 8, 0}) {
        float t[4];
        for (int k = 0; k < 4; ++k) t[k] = static_cast<float>((texels[ys[k >> 1] * 8 + xs[k & 1]] >> shift) & 255u) / 255.0f;
        const float top = t[0] + (t[1] - t[0]) * ax, bottom = t[2] + (t[3] - t[2]) * ax;
        want |= static_cast<uint32_t>((top + (bottom - top) * ay) * 255.0f + 0.5f) << shift;
      }
      for (size_t i = 0; i < frame.size(); ++i)
        for (const int shift : {24, 16, 8, 0})
          ASSERT_NEAR(static_cast<int>((frame[i] >> shift) & 255u), static_cast<int>((want >> shift) & 255u), 1)
              << op << " at (" << uv[0] << ", " << uv[1] << "), pixel " << i << ", bits " << shift;
    }
  }
}

// Bilinear reads whose footprints differ from pixel to pixel (a texel a pixel, the fractions 0.3
// across and 0.6 down, the columns side by side): each pixel holds its own footprint's blend, for
// both 32-bit formats (X8R8G8B8's alpha one), plainly and projected; the target keeps no alpha,
// so a second program shows it in blue.
TEST_F(RefDevRulesTest, BilinearReadsOfNeighbouringFootprintsKeepEachPixelsTexels) {
  MakeDevice(8, 8);
  uint32_t texels[16 * 16];
  uint32_t seed = 4242u;
  for (uint32_t& t : texels) t = seed = seed * 1664525u + 1013904223u;
  IDirect3DVertexDeclaration9* pUv = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 3, 0, 5, 0}});
  ASSERT_NE(pUv, nullptr);
  struct ScreenUv {
    float x, y, z, rhw, u, v, s, w;
  };
  // Pixel (x, y) reads at texel coordinates (x + 2.3, y + 1.6).
  const float u0 = 2.3f / 16.0f, u1 = 10.3f / 16.0f, v0 = 1.6f / 16.0f, v1 = 9.6f / 16.0f;
  const ScreenUv square[4] = {{-0.5f, -0.5f, 0.5f, 1, u0, v0, 0, 1}, {7.5f, -0.5f, 0.5f, 1, u1, v0, 0, 1},
                              {-0.5f, 7.5f, 0.5f, 1, u0, v1, 0, 1}, {7.5f, 7.5f, 0.5f, 1, u1, v1, 0, 1}};
  for (const D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
    IDirect3DTexture9* pTex = Texture(16, 16, format, texels, 16 * 4, 16);
    ASSERT_NE(pTex, nullptr);
    for (const char* op : {"texld", "texldp"})
      for (const bool bAlphaInBlue : {false, true}) {
        IDirect3DPixelShader9* pPs = PixelShader({"dcl_texcoord0 v0", "dcl_2d s0", std::string(op) + " r0, v0, s0",
                                                  bAlphaInBlue ? "mov oC0, r0.xyww" : "mov oC0, r0"});
        ASSERT_NE(pPs, nullptr);
        ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0), D3D_OK);
        m_pDevice->BeginScene();
        m_pDevice->SetTexture(0, pTex);
        m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, 2);
        m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, 2);
        m_pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, 0);
        m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, 1);
        m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, 1);
        m_pDevice->SetVertexDeclaration(pUv);
        m_pDevice->SetPixelShader(pPs);
        ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(ScreenUv)), D3D_OK);
        m_pDevice->SetTexture(0, nullptr);
        m_pDevice->SetPixelShader(nullptr);
        m_pDevice->EndScene();
        const std::vector<uint32_t> frame = BackBuffer();
        ASSERT_EQ(frame.size(), 64u);
        for (uint32_t py = 0; py < 8; ++py)
          for (uint32_t px = 0; px < 8; ++px) {
            const uint32_t x0 = px + 2, y0 = py + 1;
            const float ax = 0.3f, ay = 0.6f;
            uint32_t want = 0;
            for (const int shift : {16, 8, 0}) {
              const int from = shift == 0 && bAlphaInBlue ? 24 : shift;
              float t[4];
              for (int k = 0; k < 4; ++k) {
                const uint32_t texel = texels[(y0 + (k >> 1)) * 16 + x0 + (k & 1)];
                t[k] = from == 24 && format == D3DFMT_X8R8G8B8 ? 1.0f : static_cast<float>((texel >> from) & 255u) / 255.0f;
              }
              const float top = t[0] + (t[1] - t[0]) * ax, bottom = t[2] + (t[3] - t[2]) * ax;
              want |= static_cast<uint32_t>((top + (bottom - top) * ay) * 255.0f + 0.5f) << shift;
            }
            const uint32_t got = frame[py * 8 + px];
            for (const int shift : {16, 8, 0})
              ASSERT_NEAR(static_cast<int>((got >> shift) & 255u), static_cast<int>((want >> shift) & 255u), 1)
                  << op << " format " << format << (bAlphaInBlue ? " alpha in blue" : "") << " pixel (" << px << ", "
                  << py << "), bits " << shift;
          }
      }
  }
}

// A plain read of a mipmapped 32-bit or DXT texture, every lane of a quad live, with coordinates
// whose gradients change from quad to quad (squared in the program, so the level of detail
// crosses every level and the mixes between them), gives what the same read divided by w = 1
// gives (a projected read, which goes quad by quad), for each filter, mip filter (none among
// them: the top level alone), addressing mode and level bias.
TEST_F(RefDevRulesTest, PlainReadsOfMipmappedLevelsAreTheQuadReads) {
  MakeDevice(32, 32);
  IDirect3DVertexDeclaration9* pUv = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 3, 0, 5, 0}});
  const auto program = [&](bool bProjected, bool bStraight) {
    const std::string op = bProjected ? "texldp" : "texld";
    std::vector<std::string> all = {"dcl_texcoord0 v0", "dcl_2d s0", "def c1, 0, 0, 0, 1", "mov r1, c1",
                                    "mul r1.xy, v0, v0"};
    if (bStraight) {
      all.push_back(op + " oC0, r1, s0");
    } else {
      all.push_back(op + " r0, r1, s0.zxyw");
      all.emplace_back("mov oC0, r0");
    }
    return PixelShader(all);
  };
  struct ScreenUv {
    float x, y, z, rhw, u, v, s, w;
  };
  const ScreenUv whole[4] = {{-0.5f, -0.5f, 0.5f, 1, -0.3f, -0.2f, 0, 1}, {31.5f, -0.5f, 0.5f, 1, 4.1f, -0.2f, 0, 1},
                             {-0.5f, 31.5f, 0.5f, 1, -0.3f, 2.7f, 0, 1}, {31.5f, 31.5f, 0.5f, 1, 4.1f, 2.7f, 0, 1}};
  // Five levels of 16 x 16 down to 1 x 1, each its own texels (a block format's blocks its own
  // bytes: both colour modes of DXT1, both alpha modes of DXT5).
  uint32_t seed = 777u;
  std::vector<IDirect3DTexture9*> textures;
  for (const D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
    const bool bBlocks = format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
    IDirect3DTexture9* pTex = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(16, 16, 5, 0, format, D3DPOOL_MANAGED, &pTex, nullptr), D3D_OK);
    m_resources.push_back(pTex);  // released with the device
    for (UINT level = 0; level < 5; ++level) {
      D3DLOCKED_RECT lr{};
      ASSERT_EQ(pTex->LockRect(level, &lr, nullptr, 0), D3D_OK);
      const UINT n = 16u >> level;
      // Rows of texels, or of blocks, and the words of a row.
      const UINT nRows = bBlocks ? (n + 3) / 4 : n, nWords = static_cast<UINT>(lr.Pitch) / 4;
      ASSERT_GE(static_cast<UINT>(lr.Pitch), bBlocks ? 8u : n * 4);
      for (UINT y = 0; y < nRows; ++y)
        for (UINT x = 0; x < (bBlocks ? nWords : n); ++x) {
          seed = seed * 1664525u + 1013904223u;
          std::memcpy(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch + x * 4, &seed, 4);
        }
      pTex->UnlockRect(level);
    }
    textures.push_back(pTex);
  }
  struct Filters {
    DWORD mag, min, mip;
  };
  const Filters filters[] = {{2, 2, 2}, {2, 2, 1}, {1, 2, 2}, {2, 1, 2}, {2, 3, 2}, {1, 1, 2}, {2, 2, 0}, {1, 1, 0}};
  const float biases[] = {0.0f, 0.6f, -1.25f};
  for (IDirect3DTexture9* pTex : textures)
    for (const Filters& f : filters)
      for (const DWORD address : {1u, 2u, 3u, 4u})
        for (const float bias : biases)
          for (int i = 0; i < 2; ++i) {
            std::vector<uint32_t> frames[2];
            for (int k = 0; k < 2; ++k) {
              IDirect3DPixelShader9* pPs = program(k == 1, i == 1);
              ASSERT_NE(pPs, nullptr);
              ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0), D3D_OK);
              m_pDevice->BeginScene();
              m_pDevice->SetTexture(0, pTex);
              m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, f.mag);
              m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, f.min);
              m_pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, f.mip);
              DWORD dwBias = 0;
              std::memcpy(&dwBias, &bias, 4);
              m_pDevice->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, dwBias);
              m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
              m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
              m_pDevice->SetVertexDeclaration(pUv);
              m_pDevice->SetPixelShader(pPs);
              ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, whole, sizeof(ScreenUv)), D3D_OK);
              m_pDevice->SetTexture(0, nullptr);
              m_pDevice->SetPixelShader(nullptr);
              m_pDevice->EndScene();
              frames[k] = BackBuffer();
            }
            // Not one colour: the reads see the levels' texels.
            EXPECT_GT(std::set<uint32_t>(frames[0].begin(), frames[0].end()).size(), 16u);
            EXPECT_EQ(frames[0], frames[1]) << "filters " << f.mag << f.min << f.mip << " address " << address
                                            << " bias " << bias << " program " << i;
          }
  m_pDevice->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0);
  m_pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, 0);
}

// Nearest reads of a 32-bit level whose sides are not powers of two, wrapped, with coordinates
// from within a period of the level to more than a period past either edge: each pixel shows the
// texel its coordinates wrap to.
TEST_F(RefDevRulesTest, WrappedReadsOfALevelOfAnySizeTakeTheTexelsTheCoordinatesWrapTo) {
  constexpr UINT kW = 40, kH = 8, kTexW = 6, kTexH = 5;
  MakeDevice(kW, kH);
  IDirect3DTexture9* pTex = nullptr;
  ASSERT_EQ(m_pDevice->CreateTexture(kTexW, kTexH, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTex, nullptr), D3D_OK);
  m_resources.push_back(pTex);
  uint32_t texels[kTexH][kTexW];
  uint32_t seed = 4242u;
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(pTex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  for (UINT y = 0; y < kTexH; ++y)
    for (UINT x = 0; x < kTexW; ++x) {
      texels[y][x] = seed = seed * 1664525u + 1013904223u;
      std::memcpy(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch + x * 4, &texels[y][x], 4);
    }
  pTex->UnlockRect(0);
  struct ScreenUv {
    float x, y, z, rhw, u, v;
  };
  // Pixel (x, y) reads u = -1.25 + 0.1 x (texel columns -7.5 + 0.6 x) and v = -0.725 + 0.35 y
  // (texel rows -3.625 + 1.75 y): never on a texel's edge.
  const ScreenUv quad[4] = {{-0.5f, -0.5f, 0.5f, 1, -1.3f, -0.9f}, {kW - 0.5f, -0.5f, 0.5f, 1, 2.7f, -0.9f},
                            {-0.5f, kH - 0.5f, 0.5f, 1, -1.3f, 1.9f}, {kW - 0.5f, kH - 0.5f, 0.5f, 1, 2.7f, 1.9f}};
  m_pDevice->SetVertexDeclaration(Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 1, 0, 5, 0}}));
  IDirect3DPixelShader9* pPs = PixelShader({"dcl_texcoord0 v0", "dcl_2d s0", "texld r0, v0, s0", "mov oC0, r0"});
  ASSERT_NE(pPs, nullptr);
  m_pDevice->SetPixelShader(pPs);
  m_pDevice->SetTexture(0, pTex);
  for (D3DSAMPLERSTATETYPE k : {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER}) m_pDevice->SetSamplerState(0, k, 1);
  for (D3DSAMPLERSTATETYPE k : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV}) m_pDevice->SetSamplerState(0, k, 1);
  ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
  ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenUv)), D3D_OK);
  ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
  m_pDevice->SetTexture(0, nullptr);
  m_pDevice->SetPixelShader(nullptr);
  const std::vector<uint32_t> px = BackBuffer();
  const auto wrap = [](int i, int n) { return ((i % n) + n) % n; };
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x) {
      const int tx = wrap(static_cast<int>(std::floor(-7.5 + 0.6 * x)), kTexW);
      const int ty = wrap(static_cast<int>(std::floor(-3.625 + 1.75 * y)), kTexH);
      EXPECT_EQ(px[y * kW + x] & 0xFFFFFFu, texels[ty][tx] & 0xFFFFFFu) << "pixel (" << x << ", " << y << ")";
    }
}

// Nearest reads of L8 levels and of depth textures with the address modes that have no border,
// against the same reads with a border (inside the level every mode reads the same texel, and a
// border read takes the texel path lane by lane): the depth's three bytes are shown in the
// colour's three channels.
TEST_F(RefDevRulesTest, NearestReadsOfLuminanceAndDepthLevelsAreTheTexelReads) {
  MakeDevice(32, 32);
  IDirect3DVertexDeclaration9* pUv = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 1, 0, 5, 0}});
  // A plain read (channel by channel) and a projected one (w = 1: quad by quad).
  IDirect3DPixelShader9* programs[2];
  for (int k = 0; k < 2; ++k) {
    programs[k] = PixelShader({"dcl_texcoord0 v0", "dcl_2d s0", "def c0, 256, 65536, 0, 1",
                               k ? "texldp r0, v0, s0" : "texld r0, v0, s0", "mul r1.xy, r0.x, c0", "frc r1.xy, r1",
                               "mov r2, r0", "mov r2.yz, r1.xxyw", "mov oC0, r2"});
    ASSERT_NE(programs[k], nullptr);
  }
  ASSERT_NE(pUv, nullptr);
  IDirect3DSurface9* pBack = nullptr;
  IDirect3DSurface9* pOwnDepth = nullptr;
  ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
  ASSERT_EQ(m_pDevice->GetDepthStencilSurface(&pOwnDepth), D3D_OK);
  std::vector<IDirect3DTexture9*> textures;
  uint32_t seed = 777u;
  for (const UINT size : {8u, 6u}) {
    std::vector<uint8_t> texels(size * size);
    for (uint8_t& t : texels) t = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    textures.push_back(Texture(size, size, D3DFMT_L8, texels.data(), size, size));
    ASSERT_NE(textures.back(), nullptr);
  }
  // Depth textures holding a depth that changes from pixel to pixel: a quad with its corners at
  // different depths.
  for (const D3DFORMAT format : {D3DFMT_D24S8, D3DFMT_D24X8}) {
    IDirect3DTexture9* pDepth = Texture(32, 32, format, nullptr, 0, 0, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
    ASSERT_NE(pDepth, nullptr);
    IDirect3DSurface9* pLevel = nullptr;
    ASSERT_EQ(pDepth->GetSurfaceLevel(0, &pLevel), D3D_OK);
    m_pDevice->SetDepthStencilSurface(pLevel);
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    m_pDevice->BeginScene();
    m_pDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_ZFUNC, 8);
    UseScreenColour();
    const ScreenColour slope[4] = {{-0.5f, -0.5f, 0.1f, 1, 0xFFFFFFFFu}, {31.5f, -0.5f, 0.7f, 1, 0xFFFFFFFFu},
                                   {-0.5f, 31.5f, 0.35f, 1, 0xFFFFFFFFu}, {31.5f, 31.5f, 0.93f, 1, 0xFFFFFFFFu}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, slope, sizeof(ScreenColour)), D3D_OK);
    m_pDevice->EndScene();
    m_pDevice->SetDepthStencilSurface(pOwnDepth);
    pLevel->Release();
    textures.push_back(pDepth);
  }
  struct ScreenUv {
    float x, y, z, rhw, u, v;
  };
  const ScreenUv whole[4] = {{-0.5f, -0.5f, 0.5f, 1, 0.01f, 0.02f}, {31.5f, -0.5f, 0.5f, 1, 0.98f, 0.02f},
                             {-0.5f, 31.5f, 0.5f, 1, 0.01f, 0.97f}, {31.5f, 31.5f, 0.5f, 1, 0.98f, 0.97f}};
  for (size_t t = 0; t < textures.size(); ++t)
    for (IDirect3DPixelShader9* pPs : programs) {
      std::vector<uint32_t> frames[6];
      for (const DWORD address : {1u, 2u, 3u, 4u, 5u}) {
        ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0), D3D_OK);
        m_pDevice->BeginScene();
        m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
        m_pDevice->SetTexture(0, textures[t]);
        m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, 1);
        m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, 1);
        m_pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, 0);
        m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
        m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
        m_pDevice->SetVertexDeclaration(pUv);
        m_pDevice->SetPixelShader(pPs);
        ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, whole, sizeof(ScreenUv)), D3D_OK);
        m_pDevice->SetTexture(0, nullptr);
        m_pDevice->SetPixelShader(nullptr);
        m_pDevice->EndScene();
        frames[address] = BackBuffer();
      }
      const bool bProjected = pPs == programs[1];
      // Not one colour: the reads see the level's texels.
      EXPECT_GT(std::set<uint32_t>(frames[4].begin(), frames[4].end()).size(), 8u) << "texture " << t << " projected " << bProjected;
      for (const DWORD address : {1u, 2u, 3u, 5u})
        EXPECT_EQ(frames[address], frames[4]) << "texture " << t << " address " << address << " projected " << bProjected;
    }
  m_pDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
  pOwnDepth->Release();
  pBack->Release();
}

// A stencil pass whose depth test fails on the left half of the target and passes on the right,
// with different operations for each outcome (and for the back face in two-sided mode), tested
// before the program and after it (a program that may kill): the counts it leaves are shown red
// (1) and green (2).
TEST_F(RefDevRulesTest, StencilOperationsFollowTheDepthOutcomeAndTheFace) {
  MakeDevice(32, 32);
  struct Xyzw {
    float x, y, z, rhw;
  };
  IDirect3DVertexDeclaration9* pPos = Decl({{0, 0, 3, 0, 9, 0}});
  IDirect3DPixelShader9* pPlain = PixelShader({"def c1, 0, 0, 0, 1", "mov oC0, c1"});
  IDirect3DPixelShader9* pKills = PixelShader({"def c1, 0, 0, 0, 1", "mov r0, c1", "texkill r0", "mov oC0, c1"});
  IDirect3DPixelShader9* pColour = PixelShader({"mov oC0, c0"});
  ASSERT_NE(pPlain, nullptr);
  ASSERT_NE(pKills, nullptr);
  ASSERT_NE(pColour, nullptr);
  const auto quad = [&](float x0, float x1, float z, bool bBack) {
    const Xyzw front[4] = {{x0, -0.5f, z, 1}, {x1, -0.5f, z, 1}, {x0, 31.5f, z, 1}, {x1, 31.5f, z, 1}};
    const Xyzw back[4] = {front[1], front[0], front[3], front[2]};
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bBack ? back : front, sizeof(Xyzw)), D3D_OK);
  };
  for (const bool bLate : {false, true})
    for (const bool bBack : {false, true}) {
      ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0),
                D3D_OK);
      m_pDevice->BeginScene();
      m_pDevice->SetVertexDeclaration(pPos);
      m_pDevice->SetRenderState(D3DRS_CULLMODE, 1);
      m_pDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
      m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
      m_pDevice->SetRenderState(D3DRS_ZFUNC, 4);  // less or equal
      m_pDevice->SetPixelShader(pPlain);
      quad(-0.5f, 15.5f, 0.25f, false);  // the left half nearer
      m_pDevice->SetPixelShader(bLate ? pKills : pPlain);
      m_pDevice->SetRenderState(D3DRS_STENCILENABLE, TRUE);
      m_pDevice->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
      m_pDevice->SetRenderState(D3DRS_STENCILREF, 2);
      m_pDevice->SetRenderState(D3DRS_STENCILFUNC, 8);
      m_pDevice->SetRenderState(D3DRS_STENCILFAIL, 1);
      m_pDevice->SetRenderState(D3DRS_STENCILZFAIL, 4);  // incremented: 1
      m_pDevice->SetRenderState(D3DRS_STENCILPASS, 3);   // the reference: 2
      m_pDevice->SetRenderState(D3DRS_CCW_STENCILFUNC, 8);
      m_pDevice->SetRenderState(D3DRS_CCW_STENCILFAIL, 1);
      m_pDevice->SetRenderState(D3DRS_CCW_STENCILZFAIL, 3);
      m_pDevice->SetRenderState(D3DRS_CCW_STENCILPASS, 4);
      quad(-0.5f, 31.5f, 0.5f, bBack);
      m_pDevice->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, FALSE);
      m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
      m_pDevice->SetRenderState(D3DRS_STENCILFUNC, 3);  // equal
      m_pDevice->SetRenderState(D3DRS_STENCILZFAIL, 1);
      m_pDevice->SetRenderState(D3DRS_STENCILPASS, 1);
      m_pDevice->SetPixelShader(pColour);
      const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
      m_pDevice->SetRenderState(D3DRS_STENCILREF, 1);
      m_pDevice->SetPixelShaderConstantF(0, red, 1);
      quad(-0.5f, 31.5f, 0.5f, false);
      m_pDevice->SetRenderState(D3DRS_STENCILREF, 2);
      m_pDevice->SetPixelShaderConstantF(0, green, 1);
      quad(-0.5f, 31.5f, 0.5f, false);
      m_pDevice->SetRenderState(D3DRS_STENCILENABLE, FALSE);
      m_pDevice->EndScene();
      const std::vector<uint32_t> px = BackBuffer();
      ASSERT_EQ(px.size(), 32u * 32u);
      const uint32_t left = bBack ? 0xFF00FF00u : 0xFFFF0000u, right = bBack ? 0xFFFF0000u : 0xFF00FF00u;
      for (int y = 0; y < 32; y += 5)
        for (int x = 0; x < 32; x += 3)
          EXPECT_EQ(px[static_cast<size_t>(y) * 32 + static_cast<size_t>(x)] | 0xFF000000u, x < 16 ? left : right)
              << "late " << bLate << " back " << bBack << " at " << x << ", " << y;
    }
}

// A pixel program's colours written into a whole 32-bit target (plainly, or blended with scalar
// factors) after the tests that follow the program (the alpha test, a kill, the depth and the
// stencil tests), against the same draws with red, green and blue alone written, which go
// through the stages pixel by pixel: the same pixels pass and take the same colours, and the
// depth and stencil the draws leave (shown by two draws after them) are the same.
TEST_F(RefDevRulesTest, ColoursAfterTheLateTestsAreThePixelByPixelColours) {
  MakeDevice(32, 32);
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR c;
    float u, v;
  };
  struct Xyzw {
    float x, y, z, rhw;
  };
  IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 4, 0, 10, 0}, {0, 20, 1, 0, 5, 0}});
  IDirect3DVertexDeclaration9* pPos = Decl({{0, 0, 3, 0, 9, 0}});
  // Alpha runs from below 0 on the left to above 1 on the right; the kill takes the lanes whose
  // v is below 0.1 (the top rows).
  IDirect3DPixelShader9* pPlain =
      PixelShader({"dcl_texcoord0 v0.xy", "dcl_color v1", "mul r0, v1, v0.y", "mov r0.w, v0.x", "mov oC0, r0"});
  IDirect3DPixelShader9* pKills = PixelShader({"dcl_texcoord0 v0.xy", "dcl_color v1", "def c2, -0.1, -0.1, -0.1, -0.1",
                                               "add r1, v0.yyyy, c2", "texkill r1",
                                               "mul r0, v1, v0.y", "mov r0.w, v0.x", "mov oC0, r0"});
  IDirect3DPixelShader9* pColour = PixelShader({"mov oC0, c0"});
  ASSERT_NE(pPlain, nullptr);
  ASSERT_NE(pKills, nullptr);
  ASSERT_NE(pColour, nullptr);
  // Depth from 0.6 on the left to 0.1 on the right, against 0.4 where the first draw went.
  const Vertex whole[4] = {{-0.5f, -0.5f, 0.6f, 1, 0xFFFF8040u, -0.25f, -0.2f},
                           {31.5f, -0.5f, 0.1f, 1, 0xFF40C0FFu, 1.25f, -0.2f},
                           {-0.5f, 31.5f, 0.6f, 1, 0xFF80FF20u, -0.25f, 1.2f},
                           {31.5f, 31.5f, 0.1f, 1, 0xFFC02080u, 1.25f, 1.2f}};
  const Xyzw corner[3] = {{-0.5f, -0.5f, 0.4f, 1}, {31.5f, -0.5f, 0.4f, 1}, {-0.5f, 31.5f, 0.4f, 1}};
  const Xyzw all[4] = {{-0.5f, -0.5f, 0.45f, 1}, {31.5f, -0.5f, 0.45f, 1}, {-0.5f, 31.5f, 0.45f, 1}, {31.5f, 31.5f, 0.45f, 1}};
  const float green[4] = {0, 1, 0, 1}, red[4] = {1, 0, 0, 1};
  std::set<std::vector<uint32_t>> distinct;
  for (const bool bKill : {false, true})
    for (const bool bAlphaTest : {false, true})
      for (const bool bStencil : {false, true})
        for (const bool bBlend : {false, true}) {
          if (!bKill && !bAlphaTest) continue;  // the tests before the program: other tests' cases
          std::vector<uint32_t> frames[2];
          for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF102030u,
                                       1.0f, 0),
                      D3D_OK);
            m_pDevice->BeginScene();
            m_pDevice->SetRenderState(D3DRS_CULLMODE, 1);
            m_pDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
            m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
            m_pDevice->SetRenderState(D3DRS_ZFUNC, 2);  // less
            // The top-left triangle nearer, its stencil 1.
            m_pDevice->SetRenderState(D3DRS_STENCILENABLE, TRUE);
            m_pDevice->SetRenderState(D3DRS_STENCILFUNC, 8);
            m_pDevice->SetRenderState(D3DRS_STENCILREF, 1);
            m_pDevice->SetRenderState(D3DRS_STENCILFAIL, 1);
            m_pDevice->SetRenderState(D3DRS_STENCILZFAIL, 1);
            m_pDevice->SetRenderState(D3DRS_STENCILPASS, 3);
            m_pDevice->SetVertexDeclaration(pPos);
            m_pDevice->SetPixelShader(pColour);
            m_pDevice->SetPixelShaderConstantF(0, red, 1);
            EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, corner, sizeof(Xyzw)), D3D_OK);
            // The program's draw: stencil 1 passes and is incremented (a depth failure keeps it).
            m_pDevice->SetRenderState(D3DRS_STENCILENABLE, bStencil ? TRUE : FALSE);
            m_pDevice->SetRenderState(D3DRS_STENCILFUNC, 3);
            m_pDevice->SetRenderState(D3DRS_STENCILPASS, 4);
            m_pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, bAlphaTest ? TRUE : FALSE);
            m_pDevice->SetRenderState(D3DRS_ALPHAFUNC, 2);  // less
            m_pDevice->SetRenderState(D3DRS_ALPHAREF, 0x99);
            m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, bBlend ? TRUE : FALSE);
            m_pDevice->SetRenderState(D3DRS_SRCBLEND, 5);
            m_pDevice->SetRenderState(D3DRS_DESTBLEND, 6);
            m_pDevice->SetRenderState(D3DRS_COLORWRITEENABLE, k == 0 ? 15u : 7u);
            m_pDevice->SetVertexDeclaration(pDecl);
            m_pDevice->SetPixelShader(bKill ? pKills : pPlain);
            // A scissor to column 30 and row 30: the quads of the last column and row have a pixel
            // outside it.
            const RECT scissor = {0, 0, 31, 31};
            m_pDevice->SetScissorRect(&scissor);
            m_pDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
            EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, whole, sizeof(Vertex)), D3D_OK);
            m_pDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
            m_pDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 15u);
            m_pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            // The depth written: green where the program's pixels are not nearer than 0.45; the
            // stencil incremented: red where it is 2.
            m_pDevice->SetRenderState(D3DRS_STENCILENABLE, FALSE);
            m_pDevice->SetVertexDeclaration(pPos);
            m_pDevice->SetPixelShader(pColour);
            m_pDevice->SetPixelShaderConstantF(0, green, 1);
            m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, all, sizeof(Xyzw)), D3D_OK);
            m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
            m_pDevice->SetRenderState(D3DRS_STENCILENABLE, TRUE);
            m_pDevice->SetRenderState(D3DRS_STENCILFUNC, 3);
            m_pDevice->SetRenderState(D3DRS_STENCILREF, 2);
            m_pDevice->SetRenderState(D3DRS_STENCILPASS, 1);
            m_pDevice->SetPixelShaderConstantF(0, red, 1);
            const Xyzw bottom[4] = {{-0.5f, 16.5f, 0.5f, 1}, {31.5f, 16.5f, 0.5f, 1}, {-0.5f, 31.5f, 0.5f, 1}, {31.5f, 31.5f, 0.5f, 1}};
            EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bottom, sizeof(Xyzw)), D3D_OK);
            m_pDevice->SetRenderState(D3DRS_STENCILENABLE, FALSE);
            m_pDevice->EndScene();
            frames[k] = BackBuffer();
            for (uint32_t& p : frames[k]) p &= 0xFFFFFFu;
          }
          EXPECT_EQ(frames[0], frames[1]) << "kill " << bKill << " alpha test " << bAlphaTest << " stencil " << bStencil
                                          << " blend " << bBlend;
          distinct.insert(frames[0]);
        }
  // Each case's tests and blend show in its frame.
  EXPECT_EQ(distinct.size(), 12u);
}

}  // namespace
}  // namespace refdevtest
