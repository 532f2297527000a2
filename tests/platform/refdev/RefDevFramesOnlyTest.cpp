// Drawing only the frames that are written: the frames between them cost no raster, and a
// written frame is the same picture as when every frame is drawn, also when its line comes after
// its first calls, when a vertex buffer it drew from is rewritten before the line, and after a
// frame that only clears.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RefDevFixture.h"
#include "win32/misc.h"

namespace refdevtest {
namespace {

constexpr UINT kW = 64, kH = 48;

struct ScreenColour {
  float x, y, z, rhw;
  D3DCOLOR colour;
};

class RefDevFramesOnlyTest : public RefDevTest {
protected:
  void SetUp() override {
    RefDevTest::SetUp();
    MakeDevice(kW, kH);
    m_pDevice->SetVertexDeclaration(Decl({{0, 0, 3, 0, 9, 0}, {0, 16, 4, 0, 10, 0}}));
    m_pDevice->SetPixelShader(PixelShader({"dcl_color v0", "mov oC0, v0"}));
  }
  // A rectangle of pixels [x0, x1) x [y0, y1) in one colour, from the caller's vertices.
  void Rect(float x0, float y0, float x1, float y1, D3DCOLOR c) {
    const ScreenColour v[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1, c},
                               {x1 - 0.5f, y0 - 0.5f, 0.5f, 1, c},
                               {x0 - 0.5f, y1 - 0.5f, 0.5f, 1, c},
                               {x1 - 0.5f, y1 - 0.5f, 0.5f, 1, c}};
    ASSERT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenColour)), D3D_OK);
  }
  // The same from a dynamic vertex buffer, written with a discarding lock.
  void RectFromBuffer(IDirect3DVertexBuffer9* pVb, float x0, float y0, float x1, float y1, D3DCOLOR c) {
    const ScreenColour v[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1, c},
                               {x1 - 0.5f, y0 - 0.5f, 0.5f, 1, c},
                               {x0 - 0.5f, y1 - 0.5f, 0.5f, 1, c},
                               {x1 - 0.5f, y1 - 0.5f, 0.5f, 1, c}};
    void* p = nullptr;
    ASSERT_EQ(pVb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(p, v, sizeof(v));
    pVb->Unlock();
    m_pDevice->SetStreamSource(0, pVb, 0, sizeof(ScreenColour));
    ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  }
  IDirect3DVertexBuffer9* Buffer() {
    IDirect3DVertexBuffer9* p = nullptr;
    EXPECT_EQ(m_pDevice->CreateVertexBuffer(4 * sizeof(ScreenColour), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                            D3DPOOL_DEFAULT, &p, nullptr),
              D3D_OK);
    if (p) m_resources.push_back(p);
    return p;
  }
  // One frame: a clear to the colour, then the draws, then the present.
  template <class F>
  void Frame(D3DCOLOR clear, F draws) {
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    draws();
    ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
    ASSERT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
  uint32_t At(const std::vector<uint32_t>& px, UINT x, UINT y) { return px[static_cast<size_t>(y) * kW + x] & 0xFFFFFFu; }
};

TEST_F(RefDevFramesOnlyTest, OnlyTheWrittenFramesAreDrawn) {
  d3d9sim::SetFrameOutput(m_dir, {3});
  d3d9sim::SetFramesOnly(true);
  Frame(0xFF0000, [&] { Rect(0, 0, 32, 48, 0x00FF00); });
  Frame(0x0000FF, [&] { Rect(0, 0, 32, 48, 0xFFFF00); });
  // Frames 1 and 2 were not drawn: the back buffer is as the device made it.
  const std::vector<uint32_t> before = BackBuffer();
  EXPECT_EQ(At(before, 10, 10), 0u);
  EXPECT_EQ(At(before, 50, 10), 0u);
  Frame(0x808080, [&] { Rect(0, 0, 32, 48, 0x00FFFF); });
  const std::vector<uint32_t> px = BackBuffer();
  EXPECT_EQ(At(px, 10, 10), 0x00FFFFu);
  EXPECT_EQ(At(px, 50, 10), 0x808080u);
}

TEST_F(RefDevFramesOnlyTest, AFrameWhoseLineComesAfterItsFirstCallsIsDrawnWhole) {
  d3d9sim::SetFrameOutput(m_dir, {});
  ASSERT_TRUE(d3d9sim::AddLineFrame("frames-only: the mark"));
  d3d9sim::SetFramesOnly(true);
  IDirect3DVertexBuffer9* pVb = Buffer();
  ASSERT_NE(pVb, nullptr);
  Frame(0xFF0000, [&] { Rect(0, 0, 64, 48, 0x00FF00); });
  // The written frame (the first present after the line): a clear, a draw from the caller's
  // vertices and one from the dynamic buffer before the line, the buffer rewritten with a
  // discarding lock and drawn again after it.
  Frame(0x000080, [&] {
    Rect(0, 0, 16, 48, 0x00FF00);
    RectFromBuffer(pVb, 16, 0, 32, 24, 0xFF00FF);
    OutputDebugStringA("frames-only: the mark\n");
    RectFromBuffer(pVb, 32, 0, 48, 24, 0xFFFF00);
  });
  const std::vector<uint32_t> px = BackBuffer();
  EXPECT_EQ(At(px, 8, 40), 0x00FF00u);
  EXPECT_EQ(At(px, 24, 10), 0xFF00FFu);
  EXPECT_EQ(At(px, 40, 10), 0xFFFF00u);
  EXPECT_EQ(At(px, 40, 40), 0x000080u);
  EXPECT_EQ(At(px, 56, 10), 0x000080u);
}

TEST_F(RefDevFramesOnlyTest, AFrameOfClearsAloneIsClearedForTheFramesAfterIt) {
  d3d9sim::SetFrameOutput(m_dir, {4});
  d3d9sim::SetFramesOnly(true);
  Frame(0xFF0000, [&] { Rect(0, 0, 64, 48, 0x00FF00); });
  ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x204060, 1.0f, 0), D3D_OK);
  ASSERT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Frame 4 draws over a part of what frame 2 cleared.
  ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
  Rect(0, 0, 32, 48, 0xFFFFFF);
  ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
  ASSERT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const std::vector<uint32_t> px = BackBuffer();
  EXPECT_EQ(At(px, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(At(px, 50, 10), 0x204060u);
}

}  // namespace
}  // namespace refdevtest
