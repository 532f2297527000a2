// Frames drawn by the reference rasterizer against reference images in golden/ (each built
// once from its test and checked by eye).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RefDevFixture.h"
#include "core/math/DxtDecoder.h"

namespace refdevtest {
namespace {

// Pixels of a w x h target: x to the right, y down, as row 0..3 of a row-major matrix.
void ScreenMatrix(float w, float h, float m[16]) {
  // For row vectors, with the translation in the last row: x becomes 2x/w - 1 and y becomes 1 -
  // 2y/h. On a 64 x 64 target the point (8, 8) goes to (-0.75, 0.75), which the viewport maps back
  // to pixel (8, 8). No half pixel is added, since D3D9 puts pixel centres on whole coordinates.
  const float k[16] = {2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
  std::memcpy(m, k, sizeof(k));
}

// Drawn with its size as the stride, so the offsets 0 and 8 in the sprite test's declaration must
// follow this layout.
struct XyUv {
  float x, y, u, v;
};
// The pad fills the position up to 16 bytes, so the four colour floats start at offset 16, as the
// declarations that use this struct say. Those read three floats of position, and the pad never
// reaches a program.
struct XyzRgba {
  float x, y, z, pad, r, g, b, a;
};
// An already transformed vertex: x and y are pixels of the target and rhw is 1, so no matrix and
// no vertex program are involved.
struct ScreenUv {
  float x, y, z, rhw, u, v;
};

// Four clears on top of one another, each held in by a different limit: none, the viewport,
// rectangles cut by the viewport, and the scissor. The colours differ, so one probe inside each
// area tells which clear reached it last.
TEST_F(RefDevTest, ClearedTarget) {
  MakeDevice(64, 64);
  ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203060u, 1.0f, 0), D3D_OK);
  D3DVIEWPORT9 vp{16, 8, 32, 24, 0.0f, 1.0f};
  m_pDevice->SetViewport(&vp);
  ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC02020u, 1.0f, 0), D3D_OK);
  // Against the viewport's 16..48 by 8..32 the first rectangle leaves 16..24 by 8..16 and the
  // second 40..48 by 24..32. The probe at (16, 8) is the first corner of what is left, and (30,
  // 20) lies in the viewport but in neither rectangle.
  const D3DRECT rects[2] = {{0, 0, 24, 16}, {40, 24, 64, 64}};  // cut by the viewport
  ASSERT_EQ(m_pDevice->Clear(2, rects, D3DCLEAR_TARGET, 0xFF20C020u, 1.0f, 0), D3D_OK);
  D3DVIEWPORT9 whole{0, 0, 64, 64, 0.0f, 1.0f};
  m_pDevice->SetViewport(&whole);
  RECT scissor{4, 40, 20, 60};
  m_pDevice->SetScissorRect(&scissor);
  // The viewport covers the whole target again by now, so the scissor alone limits the next clear,
  // to 4..20 by 40..60.
  m_pDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFE0E020u, 1.0f, 0), D3D_OK);
  const std::vector<uint32_t> px = BackBuffer();
  // The top byte of an X8R8G8B8 pixel holds no defined value, so the comparisons mask it off.
  EXPECT_EQ(px[0] & 0xFFFFFFu, 0x203060u);
  EXPECT_EQ(px[8 * 64 + 16] & 0xFFFFFFu, 0x20C020u);
  EXPECT_EQ(px[20 * 64 + 30] & 0xFFFFFFu, 0xC02020u);
  EXPECT_EQ(px[50 * 64 + 10] & 0xFFFFFFu, 0xE0E020u);
  ExpectGolden("cleared");
}

// A new render target takes a viewport and a scissor rectangle of its full size, so a clear right
// after it covers the whole target whatever the previous one had.
TEST_F(RefDevTest, NewTargetClearsWhole) {
  MakeDevice(64, 64);
  IDirect3DSurface9* pBack = nullptr;
  // GetBackBuffer adds a reference. It is needed to bind the back buffer again later, and has to
  // be released before TearDown, which expects the device's count to fall to 0.
  ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
  IDirect3DSurface9* pSmall = nullptr;
  ASSERT_EQ(m_pDevice->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &pSmall, nullptr),
            D3D_OK);
  ASSERT_EQ(m_pDevice->SetRenderTarget(0, pSmall), D3D_OK);
  D3DVIEWPORT9 vp{};
  m_pDevice->GetViewport(&vp);
  EXPECT_EQ(vp.X, 0u);
  EXPECT_EQ(vp.Width, 16u);
  EXPECT_EQ(vp.Height, 16u);
  // Both the viewport and the scissor are narrowed to the corner 8..16 before the switch back. If
  // either outlived SetRenderTarget, the clear would miss pixels (0, 0) and (63, 63), which are
  // the two probed at the end.
  D3DVIEWPORT9 corner{8, 8, 8, 8, 0.0f, 1.0f};
  m_pDevice->SetViewport(&corner);
  RECT scissor{8, 8, 16, 16};
  m_pDevice->SetScissorRect(&scissor);
  m_pDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  ASSERT_EQ(m_pDevice->SetRenderTarget(0, pBack), D3D_OK);
  ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3A3F4Fu, 1.0f, 0), D3D_OK);
  m_pDevice->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 64u);
  EXPECT_EQ(vp.Height, 64u);
  m_pDevice->GetScissorRect(&scissor);
  EXPECT_EQ(scissor.right, 64);
  EXPECT_EQ(scissor.bottom, 64);
  m_pDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
  pSmall->Release();
  pBack->Release();
  const std::vector<uint32_t> px = BackBuffer();
  EXPECT_EQ(px[0] & 0xFFFFFFu, 0x3A3F4Fu);
  EXPECT_EQ(px[63 * 64 + 63] & 0xFFFFFFu, 0x3A3F4Fu);
}

// The engine's screen sprite programs: a textured sprite blended over the background.
TEST_F(RefDevTest, AlphaBlendedScreenSprite) {
  MakeDevice(64, 64);
  IDirect3DVertexShader9* pVs = nullptr;
  IDirect3DPixelShader9* pPs = nullptr;
  BuiltIn("1_screen_sprite.qsxr.txt", &pVs, &pPs);
  // 4 x 4 texels: colour by row, alpha 255, 170, 85, 0 by column.
  uint32_t texels[16];
  const uint32_t rows[4] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu};
  // Alpha falls by 85 a column, from opaque through two partial steps to 0, so one sprite shows
  // full, partial and no blending for each row's colour.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) texels[y * 4 + x] = rows[y] | (static_cast<uint32_t>(255 - 85 * x) << 24);
  IDirect3DTexture9* pTex = Texture(4, 4, D3DFMT_A8R8G8B8, texels, 16, 4);
  IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 1, 0, 0, 0}, {0, 8, 1, 0, 5, 0}});
  ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF404040u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
  float m[16];
  // The matrix fills c0 to c3, followed by the size in c4 and the colour in c5. The colour scales
  // green and blue by 0.75, which leaves the pure red of the first row unchanged for the exact
  // probe below.
  ScreenMatrix(64, 64, m);
  const float size[4] = {4, 4, 0, 0}, colour[4] = {1.0f, 0.75f, 0.75f, 1.0f};
  m_pDevice->SetVertexShaderConstantF(0, m, 4);
  m_pDevice->SetVertexShaderConstantF(4, size, 1);
  m_pDevice->SetVertexShaderConstantF(5, colour, 1);
  m_pDevice->SetVertexShader(pVs);
  m_pDevice->SetPixelShader(pPs);
  m_pDevice->SetVertexDeclaration(pDecl);
  m_pDevice->SetTexture(0, pTex);
  m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
  m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_pDevice->SetRenderState(D3DRS_SRCBLEND, 5);   // source alpha
  m_pDevice->SetRenderState(D3DRS_DESTBLEND, 6);  // inverse source alpha
  // Texture coordinates count texels here, 0 to 4 over 48 pixels, so a texel covers 12 pixels.
  // Pixel (55, 55) gets 47 / 12 = 3.9, the last column, whose alpha of 0 keeps the background. The
  // top-left fill rule takes in pixel 8 and leaves out pixel 56.
  const XyUv quad[4] = {{8, 8, 0, 0}, {56, 8, 4, 0}, {8, 56, 0, 4}, {56, 56, 4, 4}};
  ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(XyUv)), D3D_OK);
  ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
  const std::vector<uint32_t> px = BackBuffer();
  EXPECT_EQ(px[8 * 64 + 8] & 0xFFFFFFu, 0xFF0000u);      // opaque red texel
  EXPECT_EQ(px[7 * 64 + 8] & 0xFFFFFFu, 0x404040u);      // above the sprite
  EXPECT_EQ(px[55 * 64 + 55] & 0xFFFFFFu, 0x404040u);    // alpha 0
  EXPECT_EQ(px[56 * 64 + 56] & 0xFFFFFFu, 0x404040u);    // past the bottom right edge
  EXPECT_EQ(d3d9sim::CountCalls("DrawPrimitiveUP refused"), 0u);
  ExpectGolden("sprite_blend");
}

// Two indexed triangles crossing in depth, through the engine's world primitive programs.
TEST_F(RefDevTest, IndexedDepthTestedCrossingTriangles) {
  MakeDevice(64, 64);
  IDirect3DVertexShader9* pVs = nullptr;
  IDirect3DPixelShader9* pPs = nullptr;
  BuiltIn("7_world_primitive.qsxr.txt", &pVs, &pPs);
  IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 2, 0, 0, 0}, {0, 16, 3, 0, 10, 0}});
  // Each triangle is wide at one side with depth 0.2 and runs to a tip at the other side with
  // depth 0.8, so the two cross at x = 0 with depth 0.5. At pixel (10, 32), x is -0.6875: red has
  // depth 0.27 and green 0.73.
  const XyzRgba v[6] = {
      {-0.9f, -0.8f, 0.2f, 0, 1, 0, 0, 1}, {-0.9f, 0.8f, 0.2f, 0, 1, 0, 0, 1}, {0.9f, 0.0f, 0.8f, 0, 1, 0, 0, 1},
      {0.9f, -0.8f, 0.2f, 0, 0, 1, 0, 1},  {0.9f, 0.8f, 0.2f, 0, 0, 1, 0, 1},  {-0.9f, 0.0f, 0.8f, 0, 0, 1, 0, 1},
  };
  // The second triangle takes its vertices as 3, 5, 4 so that both wind clockwise, although one
  // mirrors the other.
  const uint16_t idx[6] = {0, 1, 2, 3, 5, 4};
  IDirect3DVertexBuffer9* pVb = nullptr;
  IDirect3DIndexBuffer9* pIb = nullptr;
  ASSERT_EQ(m_pDevice->CreateVertexBuffer(sizeof(v), 0, 0, D3DPOOL_MANAGED, &pVb, nullptr), D3D_OK);
  m_resources.push_back(pVb);
  ASSERT_EQ(m_pDevice->CreateIndexBuffer(sizeof(idx), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pIb, nullptr), D3D_OK);
  m_resources.push_back(pIb);
  void* p = nullptr;
  pVb->Lock(0, 0, &p, 0);
  std::memcpy(p, v, sizeof(v));
  pVb->Unlock();
  pIb->Lock(0, 0, &p, 0);
  std::memcpy(p, idx, sizeof(idx));
  pIb->Unlock();
  float m[16];
  Identity(m);
  ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
  // With an identity matrix the positions in the vertex buffer are already clip coordinates.
  m_pDevice->SetVertexShaderConstantF(0, m, 4);
  m_pDevice->SetVertexShader(pVs);
  m_pDevice->SetPixelShader(pPs);
  m_pDevice->SetVertexDeclaration(pDecl);
  m_pDevice->SetStreamSource(0, pVb, 0, sizeof(XyzRgba));
  m_pDevice->SetIndices(pIb);
  m_pDevice->SetRenderState(D3DRS_CULLMODE, 1);
  // Depth states are left at D3D9's defaults for a device with an automatic depth buffer: test on,
  // less or equal, writes on. Green is drawn second, so red can stay on the left only if the depth
  // test rejects green there.
  ASSERT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2), D3D_OK);
  ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
  const std::vector<uint32_t> px = BackBuffer();
  EXPECT_EQ(px[32 * 64 + 10] & 0xFFFFFFu, 0xFF0000u);  // left: the red one is nearer
  EXPECT_EQ(px[32 * 64 + 54] & 0xFFFFFFu, 0x00FF00u);  // right: the green one
  ExpectGolden("depth_crossing");
}

// Four DXT1 blocks magnified with bilinear filtering, through the fixed pipeline.
TEST_F(RefDevTest, DxtTextureBilinear) {
  MakeDevice(64, 64);
  // Endpoints per block (5:6:5) and the index rows.
  const uint16_t ends[4][2] = {{0xF800, 0x001F}, {0x07E0, 0xFFE0}, {0xFFFF, 0x0000}, {0x001F, 0xF81F}};
  uint8_t blocks[32];
  for (int b = 0; b < 4; ++b) {
    std::memcpy(blocks + 8 * b, ends[b], 4);
    // Rows of a single index, 0, 1, 2 and 3. The exclusive or then varies them along the row for
    // blocks 1 to 3: the first row of block 1 becomes 0x1B, which read from the low bits up is 3,
    // 2, 1, 0. Blocks 1 and 3 have a first endpoint not above the second, which selects DXT1's
    // three-colour mode, so both modes are decoded.
    const uint8_t rowsIdx[4] = {0x00, 0x55, 0xAA, 0xFF};
    for (int r = 0; r < 4; ++r) blocks[8 * b + 4 + r] = rowsIdx[r] ^ static_cast<uint8_t>(b * 0x1B);
  }
  IDirect3DTexture9* pTex = nullptr;
  ASSERT_EQ(m_pDevice->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &pTex, nullptr), D3D_OK);
  m_resources.push_back(pTex);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(pTex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  // A compressed level is locked in rows of blocks, so Pitch steps four texel rows at a time. The
  // 8 x 8 texture has two such rows of two 8-byte blocks: blocks 0 and 1 on top, 2 and 3 below.
  std::memcpy(lr.pBits, blocks, 16);
  std::memcpy(static_cast<uint8_t*>(lr.pBits) + lr.Pitch, blocks + 16, 16);
  pTex->UnlockRect(0);
  IDirect3DVertexDeclaration9* pDecl = Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 1, 0, 5, 0}});
  ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
  m_pDevice->SetVertexDeclaration(pDecl);
  m_pDevice->SetTexture(0, pTex);
  m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, 2);
  m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, 2);
  // Clamped addressing matters at the border: pixel 0 samples a point less than half a texel from
  // the edge, and the default wrap would mix in texels from the opposite side.
  m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, 3);
  m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, 3);
  // Shifted by half a pixel, so that pixel x gets u = (x + 0.5) / 64 and a texel spans exactly 8
  // pixels.
  const ScreenUv quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0}, {63.5f, -0.5f, 0.5f, 1, 1, 0},
                            {-0.5f, 63.5f, 0.5f, 1, 0, 1}, {63.5f, 63.5f, 0.5f, 1, 1, 1}};
  ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenUv)), D3D_OK);
  ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
  ExpectGolden("dxt_bilinear");
}

// A render-target texture in a floating-point format, drawn into and then sampled.
TEST_F(RefDevTest, RenderToTextureSampledInASecondPass) {
  MakeDevice(64, 64);
  // No texels are passed, because a render target in the default pool cannot be filled through a
  // lock.
  IDirect3DTexture9* pRt = Texture(32, 32, D3DFMT_A16B16G16R16F, nullptr, 0, 0, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
  ASSERT_NE(pRt, nullptr);
  IDirect3DSurface9* pRtSurface = nullptr;
  ASSERT_EQ(pRt->GetSurfaceLevel(0, &pRtSurface), D3D_OK);
  IDirect3DSurface9* pBack = nullptr;
  ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
  // Pass 1: colours above 1 into the float target.
  IDirect3DVertexShader9* pPassVs = VertexShader({"dcl_position v0", "dcl_color v1", "dcl_position o0",
                                                  "dcl_color o1", "mov o0, v0", "mov o1, v1"});
  // Doubles the vertex colours, which reach 1, to values up to 2. The second pass halves them
  // again, so a target that clamped at 1 would give visibly darker corners.
  IDirect3DPixelShader9* pScalePs = PixelShader({"dcl_color v0", "def c0, 2, 2, 2, 1", "mul oC0, v0, c0"});
  IDirect3DVertexDeclaration9* pColourDecl = Decl({{0, 0, 2, 0, 0, 0}, {0, 16, 3, 0, 10, 0}});
  ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
  m_pDevice->SetRenderTarget(0, pRtSurface);
  // Depth stays unbound for both passes, which is why neither clear asks for D3DCLEAR_ZBUFFER:
  // that fails without a depth surface.
  m_pDevice->SetDepthStencilSurface(nullptr);
  D3DVIEWPORT9 small{0, 0, 32, 32, 0.0f, 1.0f};
  m_pDevice->SetViewport(&small);
  ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000040u, 1.0f, 0), D3D_OK);
  const XyzRgba tri[3] = {{-1, -1, 0.5f, 0, 1, 0.25f, 0, 1}, {0, 1, 0.5f, 0, 0, 1, 0.25f, 1}, {1, -1, 0.5f, 0, 0.25f, 0, 1, 1}};
  m_pDevice->SetVertexShader(pPassVs);
  m_pDevice->SetPixelShader(pScalePs);
  m_pDevice->SetVertexDeclaration(pColourDecl);
  m_pDevice->SetRenderState(D3DRS_CULLMODE, 1);
  ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(XyzRgba)), D3D_OK);
  // Pass 2: the target sampled with bilinear filtering at half its value.
  m_pDevice->SetRenderTarget(0, pBack);
  D3DVIEWPORT9 whole{0, 0, 64, 64, 0.0f, 1.0f};
  m_pDevice->SetViewport(&whole);
  ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  IDirect3DVertexShader9* pUvVs = VertexShader({"dcl_position v0", "dcl_texcoord0 v1", "dcl_position o0",
                                                "dcl_texcoord0 o1", "mov o0, v0", "mov o1, v1"});
  IDirect3DPixelShader9* pHalfPs = PixelShader(
      {"dcl_texcoord0 v0.xy", "dcl_2d s0", "def c0, 0.5, 0.5, 0.5, 1", "texld r0, v0, s0", "mul oC0, r0, c0"});
  // The texture coordinate follows the three position floats directly, at offset 12, unlike the
  // padded colour vertices of the first pass.
  IDirect3DVertexDeclaration9* pUvDecl = Decl({{0, 0, 2, 0, 0, 0}, {0, 12, 1, 0, 5, 0}});
  struct XyzUv {
    float x, y, z, u, v;
  };
  const XyzUv quad[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
  m_pDevice->SetVertexShader(pUvVs);
  m_pDevice->SetPixelShader(pHalfPs);
  m_pDevice->SetVertexDeclaration(pUvDecl);
  m_pDevice->SetTexture(0, pRt);
  m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, 2);
  m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, 2);
  ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(XyzUv)), D3D_OK);
  ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
  // Unbinding makes the device let go of the texture. The two surfaces below are references taken
  // by this test and are not in m_resources, so they are released by hand.
  m_pDevice->SetTexture(0, nullptr);
  pRtSurface->Release();
  pBack->Release();
  const std::vector<uint32_t> px = BackBuffer();
  // Pixel (4, 2) samples around texel (2, 1), well outside the triangle. The clear stored 64 / 255
  // there, and half of it comes out as 32, or 0x20.
  EXPECT_EQ(px[2 * 64 + 4] & 0xFFFFFFu, 0x000020u);  // the cleared 0.25 blue, halved
  ExpectGolden("render_to_texture");
}

// A pixel program with a loop, a counted rep with a conditional break, a call and a predicate.
TEST_F(RefDevTest, ShaderWithLoopAndPredicate) {
  MakeDevice(64, 64);
  // Blue is a staircase over y: the rep adds 0.125 until it reaches the fraction of y / 8. At y =
  // 0 the first addition already breaks out, giving 0.125, and at y = 3 three additions give
  // 0.375. The predicate is set where x is above 32, and the subroutine reads it again, inverted,
  // to choose the side whose green is halved.
  IDirect3DPixelShader9* pPs = PixelShader({
      "dcl vPos.xy",
      "defi i0, 4, 0, 1, 0",
      "defi i1, 8, 0, 0, 0",
      "def c0, 0, 0, 0, 0",
      "def c1, 0.25, 0.125, 0, 1",
      "def c2, 32, 0.125, 0.5, 1",
      "mov r0, c0",
      "loop aL, i0",
      "  add r0, r0, c1",  // four times: (1, 0.5, 0, 4)
      "endloop",
      "mul r2.x, vPos.y, c2.y",
      "frc r2.y, r2.x",
      "mov r3, c0",
      "rep i1",
      "  add r3.x, r3.x, c2.y",
      "  breakc_ge r3.x, r2.y",
      "endrep",
      "mov r0.z, r3.x",
      "setp_gt p0.x, vPos.x, c2.x",
      "(p0.x) mov r0.x, c0.x",  // no red on the right half
      "call l0",
      "mov r0.w, c2.w",
      "mov oC0, r0",
      "ret",
      "label l0",
      "if !p0.x",
      "  mul r0.y, r0.y, c2.z",  // green halved on the left
      "endif",
      "ret",
  });
  DrawWholeTarget(pPs, 0xFF000000u);
  const std::vector<uint32_t> px = BackBuffer();
  // Red 1 is 0xFF, green 0.5 halved is 0x40, and blue 0.125 is 0x20. On the right the subroutine
  // skips the halving, so green stays at 0x80.
  EXPECT_EQ(px[0] & 0xFFFFFFu, 0xFF4020u);          // left: red, half green, blue 1/8
  EXPECT_EQ(px[40] & 0xFF0000u, 0u);                // right: red removed by the predicate
  EXPECT_EQ((px[40] >> 8) & 0xFFu, 0x80u);
  ExpectGolden("loop_predicate");
}

}  // namespace
}  // namespace refdevtest
