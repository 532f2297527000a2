// Larger scenes than the golden images, over the paths the rasterizer has fast forms of (the
// fixed pipeline's texture stage with mip levels and the address modes, programs with cube and
// 2D reads, depth, two-sided stencil, blending, alpha test, the texel formats, float targets,
// point sprites, the wireframe fill and flat shading):
// the same bytes on one thread as on two, three and eight.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "RefDevFixture.h"
#include "d3d9/refdev.h"
#include "win32/misc.h"

namespace refdevtest {
namespace {

// Checks that the rasterizer's output does not depend on its thread count or on how draws are
// grouped. Each scene method sets its own device state, builds resources from fixed seeds and
// draws; Drawn or Kept wraps it in a new device with a chosen thread count and returns the back
// buffer's pixels. The tests take a one-thread run as the reference and ask for equal vectors from
// the others, so no stored image is involved. Scenes put what they create in m_resources or
// release it themselves, because both wrappers expect the device's reference count to end at zero.
constexpr UINT kW = 320, kH = 240;

// A pre-transformed vertex of 24 bytes: position with rhw at offset 0 and texture coordinates at
// offset 16. The declarations used with Quad must keep these offsets.
struct ScreenUv {
  float x, y, z, rhw, u, v;
};

// A linear congruential step on the caller's seed, wrapping at 32 bits, so a run repeats exactly.
// The shift leaves 24 bits with the top byte zero, which is why OR-ing in 0x80000000 gives an
// alpha of exactly 0x80. Seed 7 becomes 3429651764 and returns 13397077, whose low byte is 0x55.
uint32_t Next(uint32_t* pSeed) { return (*pSeed = *pSeed * 1103515245u + 12345u) >> 8; }

class RefDevThreadsTest : public RefDevTest {
protected:
  // A texture with every level filled with a seeded pattern of texel bytes.
  IDirect3DTexture9* Patterned(UINT w, UINT h, UINT nLevels, D3DFORMAT f, uint32_t seed) {
    IDirect3DTexture9* p = nullptr;
    // nLevels of 0 asks for the full chain, so a 64x64 texture gets 7 levels, down to 1x1.
    EXPECT_EQ(m_pDevice->CreateTexture(w, h, nLevels, 0, f, D3DPOOL_MANAGED, &p, nullptr), D3D_OK);
    if (!p) return nullptr;
    // Handing the reference to m_resources lets Drawn or Kept release it after the pixels are
    // read, so callers must not release it.
    m_resources.push_back(p);
    for (UINT l = 0; l < p->GetLevelCount(); ++l) {
      D3DLOCKED_RECT lr{};
      D3DSURFACE_DESC desc{};
      p->GetLevelDesc(l, &desc);
      EXPECT_EQ(p->LockRect(l, &lr, nullptr, 0), D3D_OK);
      // Block-compressed formats store one row of bytes per four texel rows, rounded up: height 32
      // gives 8 rows, and the 2 and 1 high levels still have one.
      const UINT nRows = f == D3DFMT_DXT1 || f == D3DFMT_DXT5 ? (desc.Height + 3) / 4 : desc.Height;
      // The whole pitch is filled, not just the texels' width, so the byte count needs no
      // per-format texel size. The seed runs on from level to level, so levels differ and a wrong
      // mip choice changes pixels.
      for (UINT y = 0; y < nRows; ++y)
        for (INT x = 0; x < lr.Pitch; ++x)
          static_cast<uint8_t*>(lr.pBits)[static_cast<size_t>(y) * lr.Pitch + x] = static_cast<uint8_t>(Next(&seed));
      p->UnlockRect(l);
    }
    return p;
  }
  // Draws an axis-aligned rectangle as a two-triangle strip with corners in the order top left,
  // top right, bottom left, bottom right. With rhw at 1 the coordinates interpolate without
  // perspective. It sets no state: the caller must already have bound the target, a
  // ScreenUv-compatible declaration and the texture.
  void Quad(float x0, float y0, float x1, float y1, float z, float u0, float v0, float u1, float v1) {
    const ScreenUv q[4] = {{x0, y0, z, 1, u0, v0}, {x1, y0, z, 1, u1, v0}, {x0, y1, z, 1, u0, v1}, {x1, y1, z, 1, u1, v1}};
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(ScreenUv)), D3D_OK);
  }
  // One address mode serves both U and V. The border colour is set each time but only shows with
  // address mode 4, border.
  void Samplers(DWORD slot, DWORD mag, DWORD min, DWORD mip, DWORD address) {
    m_pDevice->SetSamplerState(slot, D3DSAMP_MAGFILTER, mag);
    m_pDevice->SetSamplerState(slot, D3DSAMP_MINFILTER, min);
    m_pDevice->SetSamplerState(slot, D3DSAMP_MIPFILTER, mip);
    m_pDevice->SetSamplerState(slot, D3DSAMP_ADDRESSU, address);
    m_pDevice->SetSamplerState(slot, D3DSAMP_ADDRESSV, address);
    m_pDevice->SetSamplerState(slot, D3DSAMP_BORDERCOLOR, 0x80FF2040u);
  }

  // The fixed pipeline's texture stage: a mipmapped texture minified and magnified in each
  // address mode and filter, depth-tested, then blended and alpha-tested over itself.
  void FixedTextured() {
    IDirect3DTexture9* pTex = Patterned(64, 64, 0, D3DFMT_A8R8G8B8, 7);
    IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 1, 0, 5, 0}});
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF102030u, 1.0f, 0);
    m_pDevice->BeginScene();
    m_pDevice->SetVertexDeclaration(pDecl);
    m_pDevice->SetTexture(0, pTex);
    // Columns are mag, min and mip filter, then address mode, in the order Samplers takes them.
    // The last row is point magnification, linear minification, linear between mips, and border
    // addressing.
    const DWORD modes[5][4] = {{1, 1, 0, 1}, {2, 2, 2, 1}, {2, 2, 1, 2}, {2, 1, 2, 3}, {1, 2, 2, 4}};
    for (int i = 0; i < 5; ++i) {
      Samplers(0, modes[i][0], modes[i][1], modes[i][2], modes[i][3]);
      const float x = static_cast<float>(i) * 64.0f;
      // Minified: u covers 7.5 repeats of 64 texels, 480 texels over about 70 pixels, so upper mip
      // levels are read. Coordinates below 0 and above 1 exercise the address mode. Each quad
      // overlaps the next by some 6 pixels and lies nearer than it, so depth decides the shared
      // columns.
      Quad(x - 0.3f, -0.5f, x + 70.0f, 119.5f, 0.2f + 0.1f * static_cast<float>(i), -1.5f, -0.5f, 6.0f, 9.0f);
      // Magnified: a quarter of the texture's width, 16 texels, stretches over about 63 pixels.
      Quad(x + 3.1f, 120.0f, x + 66.0f, 239.5f, 0.5f, 0.2f, 0.1f, 0.45f, 0.5f);
    }
    // Source alpha over inverse source alpha, keeping only alpha greater than 0x30: 48 is dropped
    // and 49 is drawn.
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, 5);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, 6);
    m_pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_ALPHAFUNC, 5);
    m_pDevice->SetRenderState(D3DRS_ALPHAREF, 0x30);
    // Less-or-equal, so the next quad at 0.4 is hidden by the upper quads at 0.2 and 0.3 and
    // passes over those at 0.5 and 0.6.
    m_pDevice->SetRenderState(D3DRS_ZFUNC, 4);
    Samplers(0, 2, 2, 2, 1);
    Quad(20.0f, 10.0f, 300.0f, 230.0f, 0.4f, 0.0f, 0.0f, 3.0f, 2.0f);
    m_pDevice->EndScene();
  }

  // Programs: crossing triangles seen through a projection matrix, a cube read and a 2D
  // read with a bias, depth-tested, counted in a two-sided stencil.
  void Programmed() {
    IDirect3DCubeTexture9* pCube = nullptr;
    // ASSERT_EQ returns from the function it stands in, which must therefore return void. A
    // failure here leaves the scene, but Drawn still goes on to read the pixels and tear down.
    ASSERT_EQ(m_pDevice->CreateCubeTexture(16, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pCube, nullptr), D3D_OK);
    m_resources.push_back(pCube);
    uint32_t seed = 99;
    for (int face = 0; face < 6; ++face)
      for (UINT l = 0; l < 2; ++l) {
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(pCube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), l, &lr, nullptr, 0), D3D_OK);
        // Level 0 is 16 texels square and level 1 is 8. Rows are stepped by the pitch, which need
        // not equal 4 times the width.
        for (UINT y = 0; y < (16u >> l); ++y)
          for (UINT x = 0; x < (16u >> l); ++x) {
            const uint32_t c = Next(&seed) | 0xFF000000u;
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + 4 * x, &c, 4);
          }
        pCube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), l);
      }
    IDirect3DTexture9* pTex = Patterned(32, 32, 0, D3DFMT_X8R8G8B8, 5);
    // The untransformed position also goes out as the second texture coordinate, where the pixel
    // program uses it as the cube direction.
    IDirect3DVertexShader9* pVs = VertexShader({"dcl_position v0", "dcl_texcoord0 v1", "dcl_position o0",
                                                "dcl_texcoord0 o1", "dcl_texcoord1 o2", "m4x4 o0, v0, c0",
                                                "mov o1, v1", "mov o2, v0"});
    // texldb takes its mip bias from the coordinate's w, so r2.w is set to 0.5 after the mul has
    // halved the coordinates. The lrp then gives 0.75 of the cube colour plus 0.25 of the 2D
    // colour.
    IDirect3DPixelShader9* pPs = PixelShader({"dcl_texcoord0 v0.xy", "dcl_texcoord1 v1.xyz", "dcl_cube s0",
                                              "dcl_2d s1", "def c0, 0.5, 0.5, 0.5, 0.75", "texld r0, v1, s0",
                                              "mul r2, v0, c0", "mov r2.w, c0.x", "texldb r1, r2, s1",
                                              "lrp oC0, c0.w, r0, r1"});
    IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 5, 0}});
    struct XyzUv {
      float x, y, z, u, v;
    };
    std::vector<XyzUv> v;
    // Forty triangles with x from -2 to 1.99, y from -1.5 to 1.49 and z from 0.5 to 5.49. Every
    // vertex has its own depth, so triangles can cut through each other, yet all stay between the
    // near and far distances and only the sides of the view can clip them.
    for (int i = 0; i < 40; ++i)
      for (int k = 0; k < 3; ++k)
        v.push_back({static_cast<float>(Next(&seed) % 400) / 100.0f - 2.0f, static_cast<float>(Next(&seed) % 300) / 100.0f - 1.5f,
                     static_cast<float>(Next(&seed) % 500) / 100.0f + 0.5f, static_cast<float>(Next(&seed) % 800) / 100.0f,
                     static_cast<float>(Next(&seed) % 800) / 100.0f});
    // Rows of a projection with depth (x right, y up, z forward from 0.25 to 8), transposed
    // for m4x4's dot products.
    const float n = 0.25f, f = 8.0f;
    // The last row copies z into w. Depth after the divide is 0 at z = 0.25, about 0.516 at z =
    // 0.5 and 1 at z = 8. The 1.2 to 1.6 scales match the 320 by 240 aspect.
    const float proj[16] = {1.2f, 0, 0, 0, 0, 1.6f, 0, 0, 0, 0, f / (f - n), -n * f / (f - n), 0, 0, 1, 0};
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    m_pDevice->BeginScene();
    m_pDevice->SetVertexShaderConstantF(0, proj, 4);
    m_pDevice->SetVertexShader(pVs);
    m_pDevice->SetPixelShader(pPs);
    m_pDevice->SetVertexDeclaration(pDecl);
    m_pDevice->SetTexture(0, pCube);
    m_pDevice->SetTexture(1, pTex);
    Samplers(0, 2, 2, 1, 3);
    Samplers(1, 2, 2, 2, 2);
    // Culling is off so that both windings reach the stencil; otherwise one side's operations
    // would never run.
    m_pDevice->SetRenderState(D3DRS_CULLMODE, 1);
    m_pDevice->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
    // Clockwise faces increment with wrap on a pass and with saturation on a depth failure.
    // Counter-clockwise faces decrement with wrap on a pass and write the reference 0x40 on a
    // depth failure. These do not commute, so the result holds only if each pixel sees the
    // triangles in submission order.
    m_pDevice->SetRenderState(D3DRS_STENCILPASS, 7);
    m_pDevice->SetRenderState(D3DRS_STENCILZFAIL, 4);
    m_pDevice->SetRenderState(D3DRS_CCW_STENCILPASS, 8);
    m_pDevice->SetRenderState(D3DRS_CCW_STENCILZFAIL, 3);
    m_pDevice->SetRenderState(D3DRS_STENCILREF, 0x40);
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 40, v.data(), sizeof(XyzUv)), D3D_OK);
    // The stencil counts shown: equal-to-zero pixels darkened.
    m_pDevice->SetVertexShader(nullptr);
    m_pDevice->SetPixelShader(nullptr);
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetTexture(1, nullptr);
    // With depth off, the stencil alone selects pixels: equal to a reference of 0, with the count
    // kept on a pass. The old reference of 0x40 must be replaced too, or other pixels would be
    // chosen.
    m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_pDevice->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, FALSE);
    m_pDevice->SetRenderState(D3DRS_STENCILFUNC, 3);
    m_pDevice->SetRenderState(D3DRS_STENCILREF, 0);
    m_pDevice->SetRenderState(D3DRS_STENCILPASS, 1);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Source factor zero and destination factor source colour: the result is the existing pixel
    // multiplied by the incoming colour.
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, 1);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, 3);
    m_pDevice->SetVertexDeclaration(Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 1, 0, 5, 0}}));
    // Direct3D 9 puts pixel centres at whole coordinates, so starting at -0.5 covers exactly
    // columns 0 to 319 and rows 0 to 239.
    Quad(-0.5f, -0.5f, 319.5f, 239.5f, 0.5f, 0, 0, 1, 1);
    m_pDevice->EndScene();
  }

  // Texel formats read through the fixed pipeline into a floating-point target, which a program
  // then draws back on the back buffer through a bilinear stretch; a copy takes a corner.
  void Formats() {
    IDirect3DTexture9* apTex[5] = {Patterned(32, 32, 0, D3DFMT_DXT1, 3), Patterned(16, 16, 0, D3DFMT_R5G6B5, 4),
                                   Patterned(16, 16, 1, D3DFMT_L8, 6), Patterned(16, 16, 1, D3DFMT_A8, 8),
                                   Patterned(32, 32, 0, D3DFMT_DXT5, 9)};
    IDirect3DTexture9* pRt =
        Texture(160, 120, D3DFMT_A16B16G16R16F, nullptr, 0, 0, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DSurface9* pRtSurface = nullptr;
    // GetSurfaceLevel and GetBackBuffer each add a reference, given back at the end of this method
    // rather than through m_resources.
    ASSERT_EQ(pRt->GetSurfaceLevel(0, &pRtSurface), D3D_OK);
    IDirect3DSurface9* pBack = nullptr;
    ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
    IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 1, 0, 5, 0}});
    m_pDevice->BeginScene();
    m_pDevice->SetRenderTarget(0, pRtSurface);
    // No depth surface is bound again, so the later quad on the back buffer is drawn without a
    // depth test as well.
    m_pDevice->SetDepthStencilSurface(nullptr);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080u, 1.0f, 0);
    m_pDevice->SetVertexDeclaration(pDecl);
    for (int i = 0; i < 5; ++i) {
      m_pDevice->SetTexture(0, apTex[i]);
      // Even strips wrap and odd ones clamp. With u up to 1.5 and v up to 6, wrapped strips repeat
      // the texture while clamped ones stretch its edge texels. Five strips of 32 pixels fill the
      // 160 wide target.
      Samplers(0, 2, 2, 2, i % 2 ? 3 : 1);
      const float x = static_cast<float>(i) * 32.0f;
      Quad(x, 0.0f, x + 32.0f, 120.0f, 0.5f, 0.0f, 0.0f, 1.5f, 6.0f);
    }
    // The float target has to leave the output slot before it is bound as a texture below. Setting
    // a render target also resets the viewport to that target's full size.
    m_pDevice->SetRenderTarget(0, pBack);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    IDirect3DPixelShader9* pPs = PixelShader({"dcl_texcoord0 v0.xy", "dcl_2d s0", "def c0, 0.9, 0.8, 1.1, 1",
                                              "texld r0, v0, s0", "mul oC0, r0, c0"});
    m_pDevice->SetPixelShader(pPs);
    m_pDevice->SetTexture(0, pRt);
    Samplers(0, 2, 2, 0, 3);
    Quad(-0.5f, -0.5f, 319.5f, 239.5f, 0.5f, 0, 0, 1, 1);
    m_pDevice->SetPixelShader(nullptr);
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->EndScene();
    const RECT from{0, 0, 40, 30}, to{240, 180, 320, 240};
    // The 40x30 corner lands on 80x60 pixels at the bottom right, a twofold linear enlargement
    // drawn over what the program wrote there.
    EXPECT_EQ(m_pDevice->StretchRect(pRtSurface, &from, pBack, &to, 2), D3D_OK);
    pRtSurface->Release();
    pBack->Release();
  }

  // Point sprites of many sizes through a texturing program, blended; then wireframe and
  // flat-shaded triangles with lines over them.
  void PointsAndModes() {
    IDirect3DTexture9* pTex = Patterned(32, 32, 1, D3DFMT_A8R8G8B8, 41);
    IDirect3DPixelShader9* pPs =
        PixelShader({"dcl_texcoord0 v0.xy", "dcl_color v1", "dcl_2d s0", "texld r0, v0, s0", "mul oC0, r0, v1"});
    // 36 bytes, matching the declaration: colour at 16, texture coordinates at 20 and point size
    // at 28. The coordinates stay 0 because point sprites generate their own across each square.
    struct Sized {
      float x, y, z, rhw;
      D3DCOLOR c;
      float u, v, size;
    };
    IDirect3DVertexDeclaration9* pSized =
        Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 4, 0, 10, 0}, {0, 20, 1, 0, 5, 0}, {0, 28, 0, 0, 4, 0}});
    struct Coloured {
      float x, y, z, rhw;
      D3DCOLOR c;
    };
    IDirect3DVertexDeclaration9* pColoured = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 4, 0, 10, 0}});
    uint32_t seed = 23;
    std::vector<Sized> points;
    // Sizes run from 1 to 40 pixels and centres can lie at the target's edge, so many sprites are
    // partly clipped. Values in a braced list are evaluated left to right, which fixes which
    // random number goes to which field.
    for (int i = 0; i < 400; ++i)
      points.push_back({static_cast<float>(Next(&seed) % kW), static_cast<float>(Next(&seed) % kH), 0.5f, 1,
                        Next(&seed) | 0x80000000u, 0, 0, static_cast<float>(1 + Next(&seed) % 40)});
    std::vector<Coloured> tris;
    // 90 vertices make 30 triangles: the first 45 are drawn flat-shaded and the other 45 as
    // wireframe.
    for (int i = 0; i < 90; ++i)
      tris.push_back({static_cast<float>(Next(&seed) % kW), static_cast<float>(Next(&seed) % kH), 0.4f, 1,
                      Next(&seed) | 0xFF000000u});
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0), D3D_OK);
    m_pDevice->BeginScene();
    m_pDevice->SetRenderState(D3DRS_CULLMODE, 1);
    m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, 5);
    // Destination factor one makes the sprites add light over each other, weighted by source
    // alpha.
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, 2);
    m_pDevice->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    m_pDevice->SetTexture(0, pTex);
    Samplers(0, 2, 2, 0, 1);
    m_pDevice->SetPixelShader(pPs);
    m_pDevice->SetVertexDeclaration(pSized);
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_POINTLIST, static_cast<UINT>(points.size()), points.data(), sizeof(Sized)),
              D3D_OK);
    m_pDevice->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_pDevice->SetPixelShader(nullptr);
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetVertexDeclaration(pColoured);
    // Flat shading takes each triangle's colour from its first vertex.
    m_pDevice->SetRenderState(D3DRS_SHADEMODE, 1);
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 15, tris.data(), sizeof(Coloured)), D3D_OK);
    m_pDevice->SetRenderState(D3DRS_SHADEMODE, 2);
    m_pDevice->SetRenderState(D3DRS_FILLMODE, 2);
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 15, tris.data() + 45, sizeof(Coloured)), D3D_OK);
    m_pDevice->SetRenderState(D3DRS_FILLMODE, 3);
    // A strip of 40 lines uses 41 vertices, 10 to 50, so it joins corners from both triangle
    // groups.
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_LINESTRIP, 40, tris.data() + 10, sizeof(Coloured)), D3D_OK);
    m_pDevice->EndScene();
  }

  // Many small draws, each its own call: blended squares into the lower half of a texture
  // target, squares of the back buffer's top rows read from that half, squares over the whole
  // texture drawn after those reads, and blended squares of the back buffer read from all of it;
  // with bCpu, then squares read from a texture that the CPU writes again between them, and
  // from one released after them (a kept frame draws neither: its calls are drawn after those
  // writes).
  void SmallDraws(bool bCpu) {
    IDirect3DTexture9* pRt = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pRt, nullptr),
              D3D_OK);
    m_resources.push_back(pRt);
    IDirect3DSurface9 *pRtSurface = nullptr, *pBack = nullptr;
    ASSERT_EQ(pRt->GetSurfaceLevel(0, &pRtSurface), D3D_OK);
    // The surfaces go in after the texture, and the wrappers release in reverse order, so the
    // surface reference goes before its texture's.
    m_resources.push_back(pRtSurface);
    ASSERT_EQ(m_pDevice->GetRenderTarget(0, &pBack), D3D_OK);
    m_resources.push_back(pBack);
    IDirect3DVertexDeclaration9* pColoured = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 4, 0, 10, 0}});
    IDirect3DVertexDeclaration9* pUv = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 1, 0, 5, 0}});
    struct Coloured {
      float x, y, z, rhw;
      D3DCOLOR colour;
    };
    uint32_t seed = 31;
    // Each call takes one more number from the shared seed for the colour. Alpha is exactly 0x40,
    // so with blending on a square covers about a quarter, and overlaps depend on draw order.
    auto square = [&](float x, float y, float size) {
      const D3DCOLOR c = Next(&seed) | 0x40000000u;
      const Coloured q[4] = {{x, y, 0.5f, 1, c}, {x + size, y, 0.5f, 1, c}, {x, y + size, 0.5f, 1, c}, {x + size, y + size, 0.5f, 1, c}};
      EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(Coloured)), D3D_OK);
    };
    // Target, declaration and texture change together. Passing a null texture when drawing into
    // pRt's surface keeps it from being read while it is written.
    auto into = [&](IDirect3DSurface9* pTarget, IDirect3DVertexDeclaration9* pDecl, IDirect3DBaseTexture9* pTex) {
      m_pDevice->SetRenderTarget(0, pTarget);
      m_pDevice->SetVertexDeclaration(pDecl);
      m_pDevice->SetTexture(0, pTex);
    };
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040u, 1.0f, 0);
    m_pDevice->BeginScene();
    m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, 1);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, 5);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, 6);
    Samplers(0, 1, 1, 0, 3);
    into(pRtSurface, pColoured, nullptr);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // y starts at 32 or more, so only the lower half is written. Squares of 4 to 12 pixels from x
    // or y up to 55 may run past 64 and are clipped.
    for (int i = 0; i < 30; ++i)
      square(static_cast<float>(Next(&seed) % 56), 32.0f + static_cast<float>(Next(&seed) % 24), 4.0f + static_cast<float>(Next(&seed) % 9));
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    into(pBack, pUv, pRt);
    for (int i = 0; i < 30; ++i) {
      const float x = static_cast<float>(Next(&seed) % 300), y = static_cast<float>(Next(&seed) % 16);
      // v from 0.5 to 1 reads just the half written above, so those squares must be finished
      // before this draw samples them.
      Quad(x - 0.5f, y - 0.5f, x + 15.5f, y + 15.5f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f);
    }
    into(pRtSurface, pColoured, nullptr);
    // These overwrite texels that the preceding quads read. If the writes got ahead of those
    // reads, the back buffer's top rows would show the newer squares.
    for (int i = 0; i < 20; ++i)
      square(static_cast<float>(Next(&seed) % 56), static_cast<float>(Next(&seed) % 56), 4.0f + static_cast<float>(Next(&seed) % 9));
    into(pBack, pUv, pRt);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    for (int i = 0; i < 40; ++i) {
      const float x = static_cast<float>(Next(&seed) % 280), y = 40.0f + static_cast<float>(Next(&seed) % 160);
      Quad(x - 0.5f, y - 0.5f, x + 39.5f, y + 39.5f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    if (!bCpu) {
      m_pDevice->SetTexture(0, nullptr);
      m_pDevice->EndScene();
      return;
    }
    IDirect3DTexture9* pPattern = Patterned(16, 16, 1, D3DFMT_A8R8G8B8, 77);
    m_pDevice->SetTexture(0, pPattern);
    // Ten 16-pixel squares spaced 30 apart with a jitter of 0 to 7, so squares within one row
    // never touch.
    const auto row = [&](float y) {
      for (int i = 0; i < 10; ++i) {
        const float x = static_cast<float>(i * 30 + static_cast<int>(Next(&seed) % 8));
        Quad(x - 0.5f, y - 0.5f, x + 15.5f, y + 15.5f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f);
      }
    };
    row(200.0f);
    D3DLOCKED_RECT lr{};
    // The row at 200 must show the old texels and the row at 216 the new ones, so draws still
    // waiting on this texture cannot simply read it later.
    ASSERT_EQ(pPattern->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const uint32_t c = Next(&seed) | 0xFF000000u;
        std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + 4 * x, &c, 4);
      }
    pPattern->UnlockRect(0);
    row(216.0f);
    IDirect3DTexture9* pGone = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pGone, nullptr), D3D_OK);
    ASSERT_EQ(pGone->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // 64 bytes are 16 texels of 4 bytes. Each row is a single grey, from 0x60 at the top to 0xD8
    // in row 15.
    for (int y = 0; y < 16; ++y) std::memset(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, 0x60 + 8 * y, 64);
    pGone->UnlockRect(0);
    m_pDevice->SetTexture(0, pGone);
    // Covers rows 224 to 239 and so can overlap the squares drawn at 216, making the order of the
    // two visible.
    row(224.0f);
    m_pDevice->SetTexture(0, nullptr);
    // This texture is not in m_resources. It is unbound first because a bound texture is
    // referenced by the device; the count must then reach zero at once, even if its draws have not
    // been carried out.
    EXPECT_EQ(pGone->Release(), 0u);
    m_pDevice->EndScene();
  }

  // The scene's calls kept for a frame written after a line (frames-only), so that they are
  // drawn together at its present.
  std::vector<uint32_t> Kept(const std::function<void()>& scene, unsigned nThreads) {
    refdev::SetThreads(nThreads);
    d3d9sim::SetFrameOutput(m_dir, {});
    EXPECT_TRUE(d3d9sim::AddLineFrame("threads: the kept frame"));
    d3d9sim::SetFramesOnly(true);
    MakeDevice(kW, kH);
    scene();
    // The text must match the line registered with AddLineFrame, apart from the newline, and come
    // before Present for this frame to be the one written.
    OutputDebugStringA("threads: the kept frame\n");
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<uint32_t> px = BackBuffer();
    for (auto it = m_resources.rbegin(); it != m_resources.rend(); ++it) (*it)->Release();
    m_resources.clear();
    EXPECT_EQ(m_pDevice->Release(), 0u);
    m_pD3D->Release();
    m_pDevice = nullptr;
    m_pD3D = nullptr;
    // The d3d9sim settings are not tied to the device, so after the reset the reference mode and
    // frame output are set again for the runs that follow.
    d3d9sim::Reset();
    d3d9sim::SetReference(true);
    d3d9sim::SetFrameOutput(m_dir, {1});
    return px;
  }

  // Runs a scene on a new device and reads the pixels without a Present. Everything in m_resources
  // goes, newest first, before the device, whose count must then be 0; a scene that leaks a
  // reference fails here. Clearing the pointers and the list leaves nothing stale for the next
  // run.
  std::vector<uint32_t> Drawn(const std::function<void()>& scene, unsigned nThreads) {
    refdev::SetThreads(nThreads);
    MakeDevice(kW, kH);
    scene();
    std::vector<uint32_t> px = BackBuffer();
    for (auto it = m_resources.rbegin(); it != m_resources.rend(); ++it) (*it)->Release();
    m_resources.clear();
    EXPECT_EQ(m_pDevice->Release(), 0u);
    m_pD3D->Release();
    m_pDevice = nullptr;
    m_pD3D = nullptr;
    return px;
  }
};

// Each scene runs once on one thread and is then redrawn on two, three and eight. Three does not
// divide the 240 rows into powers of two, unlike the other counts.
TEST_F(RefDevThreadsTest, ScenesDoNotDependOnTheThreadCount) {
  struct Scene {
    const char* pszName;
    std::function<void()> draw;
  };
  const Scene scenes[] = {{"fixed pipeline textures", [&] { FixedTextured(); }},
                          {"programs, depth and stencil", [&] { Programmed(); }},
                          {"texel formats and a float target", [&] { Formats(); }},
                          {"point sprites, fill and shade modes", [&] { PointsAndModes(); }}};
  // The thread count outlives a device, so the earlier value is put back at the end for other
  // tests.
  const unsigned nBefore = refdev::Threads();
  for (const Scene& s : scenes) {
    const std::vector<uint32_t> one = Drawn(s.draw, 1);
    size_t nColours = 0;
    // Counts pixels that differ from the one before. At 320x240 more than 9600 changes are needed,
    // so a blank or nearly flat picture cannot pass by being equally blank everywhere; an empty
    // read-back fails too, as 0 is not greater than 0.
    for (size_t i = 1; i < one.size(); ++i) nColours += one[i] != one[i - 1];
    EXPECT_GT(nColours, one.size() / 8) << s.pszName << ": the scene draws too little to compare";
    // Comparing inside EXPECT_TRUE keeps the failure message to the scene and thread count instead
    // of printing pixel vectors.
    for (unsigned n : {2u, 3u, 8u}) EXPECT_TRUE(Drawn(s.draw, n) == one) << s.pszName << " on " << n << " threads";
  }
  refdev::SetThreads(nBefore);
  EXPECT_EQ(d3d9sim::CountCalls("refused"), 0u);
}

// A scene's small draws, and a kept frame's, are drawn in batches by the band threads: the same
// bytes as each drawn at once on one thread, also where a draw reads a target the draws before
// it write, where it writes a texture they read, and where the CPU writes or frees a texture
// they read.
TEST_F(RefDevThreadsTest, SmallDrawsAreTheSameBytesDrawnTogether) {
  const unsigned nBefore = refdev::Threads();
  const std::vector<uint32_t> one = Drawn([&] { SmallDraws(true); }, 1);
  // The reference for the kept runs is itself drawn without keeping, so those comparisons cover
  // the deferral as well as the threads.
  const std::vector<uint32_t> oneKept = Drawn([&] { SmallDraws(false); }, 1);
  for (const std::vector<uint32_t>* p : {&one, &oneKept}) {
    size_t nColours = 0;
    for (size_t i = 1; i < p->size(); ++i) nColours += (*p)[i] != (*p)[i - 1];
    EXPECT_GT(nColours, p->size() / 16) << "the scene draws too little to compare";
  }
  // Keeping the frame on a single thread separates an error in deferring the draws from one in
  // sharing them among threads.
  EXPECT_TRUE(Kept([&] { SmallDraws(false); }, 1) == oneKept) << "kept, on one thread";
  for (unsigned n : {2u, 4u, 8u}) {
    EXPECT_TRUE(Drawn([&] { SmallDraws(true); }, n) == one) << "drawn in the scene on " << n << " threads";
    EXPECT_TRUE(Kept([&] { SmallDraws(false); }, n) == oneKept) << "kept, on " << n << " threads";
  }
  refdev::SetThreads(nBefore);
  EXPECT_EQ(d3d9sim::CountCalls("refused"), 0u);
}

}  // namespace
}  // namespace refdevtest
