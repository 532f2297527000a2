/*
 * Builds 2D and cube textures from a DDS image held in memory, and empty textures from given
 * sizes. Both loaders take the same path: ReadImage checks the header and that the announced
 * texels are present, Pick and PickLevels settle size and levels, the device creates the texture,
 * and CopyLevel fills it level by level. The SImage passed between these steps borrows the
 * caller's data, so it is only good during the call. Nothing is resized or converted: a texture
 * that differs from the file is returned without its texels.
 */
#include "d3d9/d3dx9tex.h"

#include <algorithm>
#include <cstring>

#include "d3d9/sim.h"

namespace {

constexpr UINT kHeaderBytes = 128;  // "DDS " and the 124-byte header
constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kPfAlphaPixels = 0x1, kPfAlpha = 0x2, kPfFourCC = 0x4, kPfRgb = 0x40, kPfLuminance = 0x20000;
constexpr uint32_t kCaps2Cube = 0x200, kCaps2AllFaces = 0xFC00;

uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Bytes per texel of the uncompressed formats the stand-in knows; 0 for others.
UINT TexelBytes(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8:
    case D3DFMT_L8: return 1;
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_R16F: return 2;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_G16R16:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F: return 4;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F: return 8;
    case D3DFMT_A32B32G32R32F: return 16;
    default: return 0;
  }
}

struct SImage {
  UINT nWidth = 0, nHeight = 0, nLevels = 1;
  D3DFORMAT eFormat = 0;
  bool bCube = false;
  const uint8_t* pTexels = nullptr;
  uint64_t nTexelBytes = 0;
};

// Counts the base level too: 256 x 64 halves down to 1 x 1 in 9 levels. A file's largest side,
// 16384, needs 15, so the cap of 16 only matters for larger sizes asked by a caller.
UINT ChainLength(UINT w, UINT h) {
  UINT n = 1;
  while ((w > 1 || h > 1) && n < 16) {
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
    ++n;
  }
  return n;
}

// Bytes of the levels of one face.
uint64_t FaceBytes(const SImage& im) {
  uint64_t n = 0;
  UINT w = im.nWidth, h = im.nHeight;
  for (UINT i = 0; i < im.nLevels; ++i) {
    n += d3dxsim::LevelBytes(im.eFormat, w, h);
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  return n;
}

// Offsets count from the magic, so each is 4 more than within the header itself. *pImage is
// written only on success.
HRESULT ReadImage(const void* pData, UINT uSize, SImage* pImage) {
  if (!pData || uSize < kHeaderBytes) return D3DXERR_INVALIDDATA;
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  if (std::memcmp(p, "DDS ", 4) != 0 || Read32(p + 4) != 124 || Read32(p + 76) != 32) return D3DXERR_INVALIDDATA;
  SImage im;
  im.nHeight = Read32(p + 12);
  im.nWidth = Read32(p + 16);
  if (im.nWidth == 0 || im.nHeight == 0 || im.nWidth > 16384 || im.nHeight > 16384) return D3DXERR_INVALIDDATA;
  const uint32_t nMips = (Read32(p + 8) & kFlagMipCount) ? Read32(p + 28) : 1;
  im.nLevels = std::clamp<uint32_t>(nMips, 1, ChainLength(im.nWidth, im.nHeight));
  const uint32_t pf = Read32(p + 80), fourcc = Read32(p + 84), bits = Read32(p + 88);
  const uint32_t rmask = Read32(p + 92), gmask = Read32(p + 96), amask = Read32(p + 104);
  if (pf & kPfFourCC) {
    // The FourCC field may hold a plain D3DFORMAT number instead of four letters, as DDS files do
    // for floating-point formats. An unknown code leaves eFormat 0, with no fallback to the masks.
    if (fourcc == D3DFMT_DXT1 || fourcc == D3DFMT_DXT3 || fourcc == D3DFMT_DXT5 || TexelBytes(fourcc) != 0)
      im.eFormat = fourcc;
  } else if (pf & kPfRgb) {
    // The masks only separate layouts of the same width: red 0xFF marks A8B8G8R8, green 0x7E0 the
    // six green bits of R5G6B5. Another width, such as 24, matches nothing and is refused below.
    if (bits == 32)
      im.eFormat = (pf & kPfAlphaPixels) && amask ? (rmask == 0xFF ? D3DFMT_A8B8G8R8 : D3DFMT_A8R8G8B8)
                                                  : D3DFMT_X8R8G8B8;
    else if (bits == 16)
      im.eFormat = gmask == 0x7E0 ? D3DFMT_R5G6B5 : ((pf & kPfAlphaPixels) && amask == 0xF000 ? D3DFMT_A4R4G4B4
                                                                                              : D3DFMT_A1R5G5B5);
  } else if ((pf & kPfLuminance) && bits == 8) {
    im.eFormat = D3DFMT_L8;
  } else if ((pf & kPfAlpha) && bits == 8) {
    im.eFormat = D3DFMT_A8;
  }
  if (im.eFormat == 0) return D3DXERR_INVALIDDATA;
  const uint32_t caps2 = Read32(p + 112);
  im.bCube = (caps2 & kCaps2Cube) != 0;
  if (im.bCube && ((caps2 & kCaps2AllFaces) != kCaps2AllFaces || im.nWidth != im.nHeight)) return D3DXERR_INVALIDDATA;
  im.pTexels = p + kHeaderBytes;
  im.nTexelBytes = uSize - kHeaderBytes;
  // The copy loops have no bounds tests and rely on this check. It needs 64 bits: one 16384 x
  // 16384 level at 16 bytes a texel is 2^32 bytes, which would wrap to 0 in 32.
  if (FaceBytes(im) * (im.bCube ? 6 : 1) > im.nTexelBytes) return D3DXERR_INVALIDDATA;
  *pImage = im;
  return D3D_OK;
}

UINT Pick(UINT uAsked, UINT uFile) {
  return (uAsked == 0 || uAsked == D3DX_DEFAULT || uAsked == D3DX_DEFAULT_NONPOW2 || uAsked == D3DX_FROM_FILE)
             ? uFile
             : uAsked;
}

// D3DX_DEFAULT_NONPOW2 is not singled out and, being huge, ends as the full chain through min.
// Asking 20 levels for 256 x 256 gives 9.
UINT PickLevels(UINT uAsked, const SImage& im, UINT w, UINT h) {
  if (uAsked == D3DX_FROM_FILE) return im.nLevels;
  if (uAsked == 0 || uAsked == D3DX_DEFAULT) return ChainLength(w, h);
  return std::min(uAsked, ChainLength(w, h));
}

void FillInfo(D3DXIMAGE_INFO* pInfo, const SImage& im) {
  // The info describes the file, not the new texture, whose size, levels and format may differ.
  if (!pInfo) return;
  *pInfo = D3DXIMAGE_INFO{im.nWidth, im.nHeight, 1, im.nLevels, im.eFormat,
                          im.bCube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE, 4};
}

// Copies one level of the file (at *pCursor) into a locked level; rows of the file are packed.
template <class TLock, class TUnlock>
void CopyLevel(const uint8_t** pCursor, D3DFORMAT f, UINT w, UINT h, TLock lock, TUnlock unlock) {
  // The cursor moves by n even when the lock fails, so the next level is still read from its own
  // place.
  const uint64_t n = d3dxsim::LevelBytes(f, w, h);
  D3DLOCKED_RECT r{};
  if (SUCCEEDED(lock(&r)) && r.pBits) {
    const bool bBlocks = f == D3DFMT_DXT1 || f == D3DFMT_DXT3 || f == D3DFMT_DXT5;
    // Block formats store one row per four texel lines: DXT1 at 16 x 16 has 128 bytes in 4 rows of
    // 32. Target rows are spaced by Pitch, which may be larger.
    const UINT nRows = bBlocks ? std::max(1u, (h + 3) / 4) : h;
    const uint64_t nRow = n / nRows;
    for (UINT y = 0; y < nRows; ++y)
      std::memcpy(static_cast<uint8_t*>(r.pBits) + static_cast<size_t>(y) * static_cast<UINT>(r.Pitch),
                  *pCursor + y * nRow, nRow);
    unlock();
  }
  *pCursor += n;
}

}  // namespace

namespace d3dxsim {
uint64_t LevelBytes(D3DFORMAT f, UINT w, UINT h) {
  // Partial blocks count whole: DXT1 at 2 x 2 still takes 8 bytes, and 10 x 10 takes 3 x 3 blocks,
  // 72 bytes.
  if (f == D3DFMT_DXT1 || f == D3DFMT_DXT3 || f == D3DFMT_DXT5)
    return static_cast<uint64_t>(std::max(1u, (w + 3) / 4)) * std::max(1u, (h + 3) / 4) * (f == D3DFMT_DXT1 ? 8 : 16);
  return static_cast<uint64_t>(TexelBytes(f)) * w * h;
}
}  // namespace d3dxsim

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, const void* pSrcData, UINT uSrcDataSize,
                                            UINT uWidth, UINT uHeight, UINT uMipLevels, DWORD dwUsage,
                                            D3DFORMAT eFormat, D3DPOOL ePool, DWORD, DWORD, D3DCOLOR,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY*, IDirect3DTexture9** ppTexture) {
  if (!pDevice || !ppTexture) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  if (HRESULT hr = d3d9sim::TakeInjectedFailure("D3DXCreateTextureFromFileInMemoryEx"); FAILED(hr)) return hr;
  SImage im;
  if (HRESULT hr = ReadImage(pSrcData, uSrcDataSize, &im); FAILED(hr)) return hr;
  const UINT w = Pick(uWidth, im.nWidth), h = Pick(uHeight, im.nHeight);
  const D3DFORMAT f = eFormat ? eFormat : im.eFormat;
  const UINT nLevels = PickLevels(uMipLevels, im, w, h);
  IDirect3DTexture9* pTexture = nullptr;
  // Nothing after this returns an error, so the new texture needs no release here; an added step
  // that can fail would have to release it.
  if (HRESULT hr = pDevice->CreateTexture(w, h, nLevels, dwUsage, f, ePool, &pTexture, nullptr); FAILED(hr)) return hr;
  if (w == im.nWidth && h == im.nHeight && f == im.eFormat) {
    const uint8_t* pCursor = im.pTexels;
    UINT lw = w, lh = h;
    // The texture may have more levels than the file, or fewer; only those in both are copied.
    for (UINT i = 0; i < std::min(nLevels, im.nLevels); ++i) {
      CopyLevel(
          &pCursor, f, lw, lh, [&](D3DLOCKED_RECT* r) { return pTexture->LockRect(i, r, nullptr, 0); },
          [&] { pTexture->UnlockRect(i); });
      lw = std::max(1u, lw / 2);
      lh = std::max(1u, lh / 2);
    }
  }
  FillInfo(pSrcInfo, im);
  *ppTexture = pTexture;
  return D3D_OK;
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, const void* pSrcData, UINT uSrcDataSize,
                                                UINT uSize, UINT uMipLevels, DWORD dwUsage, D3DFORMAT eFormat,
                                                D3DPOOL ePool, DWORD, DWORD, D3DCOLOR, D3DXIMAGE_INFO* pSrcInfo,
                                                PALETTEENTRY*, IDirect3DCubeTexture9** ppCubeTexture) {
  if (!pDevice || !ppCubeTexture) return D3DERR_INVALIDCALL;
  *ppCubeTexture = nullptr;
  if (HRESULT hr = d3d9sim::TakeInjectedFailure("D3DXCreateCubeTextureFromFileInMemoryEx"); FAILED(hr)) return hr;
  SImage im;
  if (HRESULT hr = ReadImage(pSrcData, uSrcDataSize, &im); FAILED(hr)) return hr;
  if (!im.bCube) return D3DXERR_INVALIDDATA;
  const UINT e = Pick(uSize, im.nWidth);
  const D3DFORMAT f = eFormat ? eFormat : im.eFormat;
  const UINT nLevels = PickLevels(uMipLevels, im, e, e);
  IDirect3DCubeTexture9* pCube = nullptr;
  if (HRESULT hr = pDevice->CreateCubeTexture(e, nLevels, dwUsage, f, ePool, &pCube, nullptr); FAILED(hr)) return hr;
  if (e == im.nWidth && f == im.eFormat) {
    const uint8_t* pCursor = im.pTexels;
    for (UINT face = 0; face < 6; ++face) {
      const uint8_t* pFace = pCursor;
      UINT le = e;
      for (UINT i = 0; i < std::min(nLevels, im.nLevels); ++i) {
        const auto eFace = static_cast<D3DCUBEMAP_FACES>(face);
        CopyLevel(
            &pCursor, f, le, le, [&](D3DLOCKED_RECT* r) { return pCube->LockRect(eFace, i, r, nullptr, 0); },
            [&] { pCube->UnlockRect(eFace, i); });
        le = std::max(1u, le / 2);
      }
      // Skips file levels the texture did not take. An 8 x 8 DXT1 face with 4 levels is 56 bytes;
      // copying one moves the cursor by 32, yet the next face starts at 56.
      pCursor = pFace + FaceBytes(im);
    }
  }
  FillInfo(pSrcInfo, im);
  *ppCubeTexture = pCube;
  return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* pDevice, UINT uWidth, UINT uHeight, UINT uMipLevels, DWORD dwUsage,
                          D3DFORMAT eFormat, D3DPOOL ePool, IDirect3DTexture9** ppTexture) {
  if (!pDevice || !ppTexture) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  if (HRESULT hr = d3d9sim::TakeInjectedFailure("D3DXCreateTexture"); FAILED(hr)) return hr;
  // A zero size becomes 1. Level count 0 is Direct3D's own request for a full chain, so
  // D3DX_DEFAULT is mapped to it.
  const UINT w = uWidth ? uWidth : 1, h = uHeight ? uHeight : 1;
  const UINT n = (uMipLevels == 0 || uMipLevels == D3DX_DEFAULT) ? 0 : uMipLevels;
  return pDevice->CreateTexture(w, h, n, dwUsage, eFormat, ePool, ppTexture, nullptr);
}
