// Texture helpers of the D3DX 9 stand-in: textures from an image file in memory and empty
// textures. An image is a "DDS " file (magic, 124-byte header, pixel format, then the texels
// of every face and level in order); every header field and the texels are read within the
// size passed, and a file that does not hold what its header announces gives
// D3DXERR_INVALIDDATA with nothing created. The texels of the file's levels are copied into
// the new texture when its size and format are the file's. Failures can be injected by the
// functions' names (d3d9/sim.h).
#pragma once
#include "d3d9/d3d9.h"

#define D3DX_DEFAULT (static_cast<UINT>(-1))
#define D3DX_DEFAULT_NONPOW2 (static_cast<UINT>(-2))
#define D3DX_FROM_FILE (static_cast<UINT>(-3))
#define D3DXERR_INVALIDDATA (static_cast<HRESULT>(0x88760B59u))

// Image description the loaders write when asked.
struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  UINT ImageFileFormat;  // 4: DDS
};
struct PALETTEENTRY;

// Width, height and levels: 0, D3DX_DEFAULT, D3DX_DEFAULT_NONPOW2 or D3DX_FROM_FILE take the
// file's (levels 0 and D3DX_DEFAULT: a full chain). Format 0: the file's.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, const void* pSrcData, UINT uSrcDataSize,
                                            UINT uWidth, UINT uHeight, UINT uMipLevels, DWORD dwUsage,
                                            D3DFORMAT eFormat, D3DPOOL ePool, DWORD dwFilter, DWORD dwMipFilter,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            IDirect3DTexture9** ppTexture);
// The file must be a cube map with all six faces.
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, const void* pSrcData, UINT uSrcDataSize,
                                                UINT uSize, UINT uMipLevels, DWORD dwUsage, D3DFORMAT eFormat,
                                                D3DPOOL ePool, DWORD dwFilter, DWORD dwMipFilter, D3DCOLOR colorKey,
                                                D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                                IDirect3DCubeTexture9** ppCubeTexture);
HRESULT D3DXCreateTexture(IDirect3DDevice9* pDevice, UINT uWidth, UINT uHeight, UINT uMipLevels, DWORD dwUsage,
                          D3DFORMAT eFormat, D3DPOOL ePool, IDirect3DTexture9** ppTexture);

namespace d3dxsim {
// Bytes of one level (all rows) of a format: 0 for a format the stand-in cannot lay out.
uint64_t LevelBytes(D3DFORMAT eFormat, UINT uWidth, UINT uHeight);
}  // namespace d3dxsim
