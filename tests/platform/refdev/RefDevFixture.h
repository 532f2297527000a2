// A device with the reference rasterizer on, shaders assembled from text, and the comparison
// of a presented frame with a reference image kept in golden/.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9/sim.h"
#include "win32/window.h"

namespace refdevtest {

class RefDevTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // A windowed device of w x h, X8R8G8B8 back buffer, D24S8 depth.
  void MakeDevice(UINT w, UINT h);
  IDirect3DVertexShader9* VertexShader(const std::vector<std::string>& lines);
  IDirect3DPixelShader9* PixelShader(const std::vector<std::string>& lines);
  // The vertex and pixel programs of a built-in shader description (src/engine/frontend/shaders).
  void BuiltIn(const char* pszFile, IDirect3DVertexShader9** ppVs, IDirect3DPixelShader9** ppPs);
  IDirect3DVertexDeclaration9* Decl(const std::vector<D3DVERTEXELEMENT9>& elements);
  // Clears the target (to the colour) and the depth, then draws the whole target with the pixel
  // program over transformed positions, in one scene.
  void DrawWholeTarget(IDirect3DPixelShader9* pPs, D3DCOLOR clear);
  IDirect3DTexture9* Texture(UINT w, UINT h, D3DFORMAT f, const void* pBits, size_t nRowBytes, UINT nRows,
                             DWORD dwUsage = 0, D3DPOOL ePool = D3DPOOL_MANAGED);
  // The back buffer's pixels (0xAARRGGBB).
  std::vector<uint32_t> BackBuffer();
  // Presents frame 1, writes it as a PNG and compares it with golden/<name>.png (at most one
  // unit per channel apart). A missing reference is written from this frame and the test fails.
  void ExpectGolden(const std::string& name);

  IDirect3D9* m_pD3D = nullptr;
  IDirect3DDevice9* m_pDevice = nullptr;
  std::vector<IDirect3DResource9*> m_resources;
  std::string m_dir;
  UINT m_w = 0, m_h = 0;
};

// A row-major matrix as four constant registers.
void Identity(float m[16]);

}  // namespace refdevtest
