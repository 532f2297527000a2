// The stand-in's "DDS " image reader: the input, copied into an exactly sized buffer, goes to
// the 2D and cube loaders with the file's size and with a size of its own. What they make is
// sampled by the reference rasterizer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/FuzzRaster.h"
#include "d3d9/d3dx9tex.h"
#include "d3d9/sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pInput, size_t nSize) {
  static IDirect3D9* s_pD3D = [] {
    fuzzcommon::TurnOnReference();
    return Direct3DCreate9(D3D_SDK_VERSION);
  }();
  static IDirect3DDevice9* s_pDevice = [] {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = 16;
    pp.Windowed = TRUE;
    IDirect3DDevice9* p = nullptr;
    s_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &p);
    return p;
  }();
  static fuzzcommon::Raster s_raster(s_pDevice);
  if (nSize > (1u << 20)) return 0;
  std::vector<uint8_t> image(pInput, pInput + nSize);
  const UINT uSize = static_cast<UINT>(nSize);
  const UINT uLevels = nSize > 0 ? pInput[nSize - 1] % 4 : 1;
  IDirect3DTexture9* pTexture = nullptr;
  if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(s_pDevice, image.data(), uSize, D3DX_DEFAULT_NONPOW2,
                                                    D3DX_DEFAULT_NONPOW2, uLevels, 0, 0, D3DPOOL_MANAGED,
                                                    D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &pTexture))) {
    s_raster.Sample(pTexture, static_cast<uint32_t>(nSize) * 0x9E3779B1u);
    pTexture->Release();
  }
  IDirect3DCubeTexture9* pCube = nullptr;
  if (SUCCEEDED(D3DXCreateCubeTextureFromFileInMemoryEx(s_pDevice, image.data(), uSize, 0, uLevels, 0, 0,
                                                        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                        nullptr, &pCube))) {
    s_raster.Sample(pCube, static_cast<uint32_t>(nSize) * 0x85EBCA77u);
    pCube->Release();
  }
  d3d9sim::ClearCalls();
  return 0;
}
