// The reference rasterizer on a fuzz target's device: what a target loaded is drawn over the
// device's 16 x 16 back buffer and the pixels read back. `Sample` draws a bound texture (or one
// given) through a pixel program of its kind that samples it plainly, at an explicit level and
// with a bias, under sampler states the mode picks, at far, near and huge coordinates. `Run` runs
// loaded programs over a screen-filling quad whose vertex words come from the input, a
// pass-through program standing in for a missing one; every sampler then reads a small texture.
// Targets turn the rasterizer on (`TurnOn`) before they make their device, so that shaders keep
// their decoded programs; the caller's thread draws alone.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9/refdev.h"
#include "d3d9/sim.h"
#include "qsxr/QsxrAsm.h"

namespace fuzzcommon {

inline void TurnOnReference() {
  d3d9sim::SetReference(true);
  refdev::SetThreads(1);
}

class Raster {
public:
  // The device must be made with the rasterizer on.
  explicit Raster(IDirect3DDevice9* pDevice) : m_pDevice(pDevice) {
    // Four float4 words: position (usage 0), texture coordinates 0 and 1 (usage 5), colour
    // (usage 10).
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, 3, 0, 0, 0}, {0, 16, 3, 0, 5, 0}, {0, 32, 3, 0, 5, 1}, {0, 48, 3, 0, 10, 0}, D3DDECL_END()};
    if (pDevice->CreateVertexDeclaration(elements, &m_pDecl) != D3D_OK) std::abort();
    m_pPassVs = static_cast<IDirect3DVertexShader9*>(Make(false, {"dcl_position v0", "dcl_texcoord0 v1",
        "dcl_texcoord1 v2", "dcl_color v3", "dcl_position o0", "dcl_texcoord0 o1", "dcl_texcoord1 o2",
        "dcl_texcoord2 o3", "dcl_texcoord3 o4", "dcl_color o5", "dcl_color1 o6", "mov o0, v0", "mov o1, v1",
        "mov o2, v2", "mov o3, v2", "mov o4, v1", "mov o5, v3", "mov o6, v3"}));
    m_pPassPs = static_cast<IDirect3DPixelShader9*>(
        Make(true, {"dcl_texcoord0 v0", "dcl_texcoord1 v1", "dcl_color v2", "add r0, v0, v1", "add oC0, r0, v2"}));
    for (int k = 0; k < 2; ++k) {
      const std::string kind = k ? "dcl_cube s0" : "dcl_2d s0";
      m_apSamplePs[k] = static_cast<IDirect3DPixelShader9*>(Make(true, {"dcl_texcoord0 v0", "dcl_texcoord1 v1",
          kind, "texld r0, v0, s0", "texldl r1, v1, s0", "texldb r2, v1, s0", "add r0, r0, r1",
          "add oC0, r0, r2"}));
    }
    if (pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pSmall, nullptr) != D3D_OK ||
        pDevice->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pSmallCube, nullptr) != D3D_OK)
      std::abort();
    D3DLOCKED_RECT lr{};
    if (m_pSmall->LockRect(0, &lr, nullptr, 0) != D3D_OK) std::abort();
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        static_cast<uint32_t*>(lr.pBits)[y * lr.Pitch / 4 + x] = 0xFF000000u | (x * 0x40u) << 16 | (y * 0x40u) << 8;
    m_pSmall->UnlockRect(0);
  }
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;

  // Draws the texture bound to stage 0 (its kind read from it); a stage without one is skipped.
  void SampleBound(uint32_t uMode) {
    IDirect3DBaseTexture9* p = nullptr;
    m_pDevice->GetTexture(0, &p);
    if (!p) return;
    Sample(p, uMode);
    p->Release();
  }

  void Sample(IDirect3DBaseTexture9* pTexture, uint32_t uMode) {
    const bool bCube = pTexture->GetType() == D3DRTYPE_CUBETEXTURE;
    if (!bCube && pTexture->GetType() != D3DRTYPE_TEXTURE) return;
    m_pDevice->SetTexture(0, pTexture);
    m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, 1 + (uMode & 1));
    m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, 1 + ((uMode >> 1) & 1));
    m_pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, (uMode >> 2) % 3);
    // Addressing 1 to 5: wrap, mirror, clamp, border, mirror once.
    m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, 1 + (uMode >> 4) % 5);
    m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, 1 + (uMode >> 8) % 5);
    m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSW, 1 + (uMode >> 12) % 5);
    m_pDevice->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, (uMode >> 16) & 15);
    m_pDevice->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0x80402010u);
    const float fBias = static_cast<float>(static_cast<int>((uMode >> 20) & 15) - 8);
    m_pDevice->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, Word(fBias));
    m_pDevice->SetVertexShader(m_pPassVs);
    m_pDevice->SetPixelShader(m_apSamplePs[bCube]);
    const float fLod = static_cast<float>((uMode >> 24) & 31) - 4.0f;
    // Minified over five repeats, magnified over a sliver, and far out.
    static constexpr float kSpans[][2] = {{-2.0f, 3.0f}, {0.3f, 0.32f}, {-1e9f, 3e9f}};
    for (const auto& span : kSpans) Quad(span[0], span[1], bCube, fLod);
    m_pDevice->SetTexture(0, nullptr);
    Read();
  }

  // Loaded programs (either may be null: the pass-through one stands in) with the vertex
  // program's declaration (null: the helper's) over vertex words from the input, a vertex as
  // long as the declaration's stream 0 reads; every sampler holds the small texture (the cube
  // one in odd stages).
  void Run(IDirect3DVertexShader9* pVertex, IDirect3DPixelShader9* pPixel, IDirect3DVertexDeclaration9* pDecl,
           const uint8_t* p, size_t n) {
    if (!pVertex && !pPixel) return;
    if (!pVertex || !pDecl) pDecl = m_pDecl;
    size_t nStride = sizeof(Vertex);
    for (const D3DVERTEXELEMENT9& e : d3d9sim::DeclarationElements(pDecl))
      if (e.Stream == 0 && e.Offset + 16u > nStride) nStride = (e.Offset + 16u + 3u) & ~size_t{3};
    for (DWORD s = 0; s < 16; ++s) {
      m_pDevice->SetTexture(s, (s & 1) ? static_cast<IDirect3DBaseTexture9*>(m_pSmallCube) : m_pSmall);
      m_pDevice->SetSamplerState(s, D3DSAMP_MIPFILTER, 2);
    }
    m_pDevice->SetVertexShader(pVertex ? pVertex : m_pPassVs);
    m_pDevice->SetPixelShader(pPixel ? pPixel : m_pPassPs);
    m_pDevice->SetVertexDeclaration(pDecl);
    Draw(p, n, nStride);
    for (DWORD s = 0; s < 16; ++s) m_pDevice->SetTexture(s, nullptr);
  }

  // A running sum of the back buffer's bytes after each pass.
  uint32_t Sum() const { return m_uSum; }

private:
  static DWORD Word(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
  }

  void* Make(bool bPixel, const std::vector<std::string>& lines) {
    std::vector<uint32_t> code;
    std::string error;
    if (!qsxr::AssembleProgram(bPixel, lines, &code, &error)) std::abort();
    const DWORD* pCode = reinterpret_cast<const DWORD*>(code.data());
    if (bPixel) {
      IDirect3DPixelShader9* p = nullptr;
      if (m_pDevice->CreatePixelShader(pCode, &p) != D3D_OK) std::abort();
      return p;
    }
    IDirect3DVertexShader9* p = nullptr;
    if (m_pDevice->CreateVertexShader(pCode, &p) != D3D_OK) std::abort();
    return p;
  }

  struct Vertex {
    float pos[4], uv0[4], uv1[4], colour[4];
  };

  void Quad(float fFrom, float fTo, bool bCube, float fLod) {
    Vertex v[4] = {};
    for (int i = 0; i < 4; ++i) {
      const float x = (i & 1) ? 1.0f : -1.0f, y = (i & 2) ? -1.0f : 1.0f;
      const float u = (i & 1) ? fTo : fFrom, w = (i & 2) ? fTo : fFrom;
      v[i] = Vertex{{x, y, 0.5f, 1.0f}, {u, w, bCube ? ((i & 1) ? 1.0f : -1.0f) : 0.0f, 0.0f},
                    {u, w, bCube ? 0.5f : 0.0f, fLod + static_cast<float>(i)}, {1, 1, 1, 1}};
    }
    m_pDevice->SetVertexDeclaration(m_pDecl);
    m_pDevice->BeginScene();
    m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    m_pDevice->EndScene();
  }

  // Six vertices (two triangles) of nStride bytes: float words from the input, and in the
  // helper's layout positions that fill the target.
  void Draw(const uint8_t* p, size_t n, size_t nStride) {
    const size_t nWords = nStride / 4;
    std::vector<float> v(6 * nWords);
    for (size_t k = 0; k < v.size(); ++k) v[k] = n ? static_cast<float>(p[k % n]) / 64.0f - 1.0f : 0.0f;
    static constexpr float kCorner[6][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}, {-1, -1}};
    for (size_t i = 0; i < 6; ++i) {
      float* f = &v[i * nWords];
      f[0] = kCorner[i][0];
      f[1] = kCorner[i][1];
      f[2] = 0.5f;
      f[3] = 1.0f;
    }
    m_pDevice->BeginScene();
    m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v.data(), static_cast<UINT>(nStride));
    m_pDevice->EndScene();
    Read();
  }

  void Read() {
    IDirect3DSurface9* pBack = nullptr;
    if (m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack) != D3D_OK || !pBack) std::abort();
    D3DSURFACE_DESC desc{};
    pBack->GetDesc(&desc);
    D3DLOCKED_RECT lr{};
    if (pBack->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width * 4; ++x) m_uSum += static_cast<const uint8_t*>(lr.pBits)[y * lr.Pitch + x];
      pBack->UnlockRect();
    }
    pBack->Release();
  }

  IDirect3DDevice9* m_pDevice;
  IDirect3DVertexDeclaration9* m_pDecl = nullptr;
  IDirect3DVertexShader9* m_pPassVs = nullptr;
  IDirect3DPixelShader9* m_pPassPs = nullptr;
  IDirect3DPixelShader9* m_apSamplePs[2] = {};
  IDirect3DTexture9* m_pSmall = nullptr;
  IDirect3DCubeTexture9* m_pSmallCube = nullptr;
  uint32_t m_uSum = 0;
};

}  // namespace fuzzcommon
