/*
 * Creates, locks, binds and releases the Direct3D 9 textures behind texture contexts, both 2D and
 * cube. Textures made from images or pixels go into the managed pool, which Direct3D restores by
 * itself after a device reset. Render and depth targets go into the default pool, so their
 * contexts are linked into one global list. Around a reset, ReleaseAllDeviceTextures walks that
 * list to drop the textures and RecreateAllDeviceTextures walks it again to make them anew from
 * the size, format and levels the contexts still hold. The list holds plain pointers without
 * references and is guarded by one recursive lock.
 */
#include "engine/system/TextureContextXenon.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "d3d9/d3dx9tex.h"
#include "engine/system/QtxrPack.h"
#include "engine/system/RenderContext.h"
#include "engine/system/TextureStore.h"

namespace QX::Texture {

namespace {

IDirect3DDevice9* Device() { return System::DeviceState::Get().GetDevice(); }
IDirect3DDevice9* DeviceOf(System::DeviceState* p) { return p ? p->GetDevice() : nullptr; }

// Indexed by the pack's format code; 0 marks a code with no Direct3D format here. Code 0 gives
// DXT1, code 19 gives A8R8G8B8 and code 46 is the last.
constexpr D3DFORMAT kPackFormats[47] = {
    D3DFMT_DXT1,     D3DFMT_DXT3,     D3DFMT_DXT5,         0,
    0,               D3DFMT_A8,       D3DFMT_L8,           D3DFMT_R5G6B5,
    0,               D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,     D3DFMT_A4R4G4B4,
    D3DFMT_X4R4G4B4, 0,               D3DFMT_A8L8,         D3DFMT_V8U8,
    0,               D3DFMT_L16,      D3DFMT_R16F,         D3DFMT_A8R8G8B8,
    D3DFMT_X8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8,     D3DFMT_X8L8V8U8,
    D3DFMT_Q8W8V8U8, 0,               D3DFMT_A2R10G10B10,  0,
    D3DFMT_G16R16,   D3DFMT_V16U16,   0,                   0,
    0,               0,               D3DFMT_G16R16F,      0,
    D3DFMT_R32F,     D3DFMT_A16B16G16R16, D3DFMT_Q16W16V16U16, D3DFMT_A16B16G16R16F,
    0,               0,               0,                   D3DFMT_G32R32F,
    0,               0,               D3DFMT_A32B32G32R32F,
};

void ReleaseSurface(IDirect3DSurface9* p) {
  if (p) p->Release();
}

// Usage and pool of a render-target texture of a format; 83 and 75 become the probed depth
// texture format.
void TargetUsage(D3DFORMAT* pFormat, bool bRenderTarget, DWORD* pUsage, D3DPOOL* pPool) {
  // The depth formats are tested before the flag, so they get depth-stencil usage even when the
  // render-target flag is set.
  if (*pFormat == D3DFMT_D24FS8 || *pFormat == D3DFMT_D24S8) {
    // A probe result of 0 keeps the format that was asked for.
    if (D3DFORMAT f = System::GetDepthTextureFormat()) *pFormat = f;
    *pUsage = D3DUSAGE_DEPTHSTENCIL;
    *pPool = D3DPOOL_DEFAULT;
  } else if (bRenderTarget) {
    *pUsage = D3DUSAGE_RENDERTARGET;
    *pPool = D3DPOOL_DEFAULT;
  } else {
    *pUsage = 0;
    *pPool = D3DPOOL_MANAGED;
  }
}

// The list of default-pool contexts.
std::recursive_mutex g_listLock;
TextureContextCommonXenon* g_pListHead = nullptr;

}  // namespace

// Links the context in at the head. A second call changes nothing, which matters because
// recreating a cube target during a list walk comes back here through CreateCubeTarget.
void TextureContextCommonXenon::List() {
  std::lock_guard<std::recursive_mutex> lock(g_listLock);
  if (m_bListed) return;
  m_pListPrev = nullptr;
  m_pListNext = g_pListHead;
  if (g_pListHead) g_pListHead->m_pListPrev = this;
  g_pListHead = this;
  m_bListed = true;
}

// Does nothing for a context that is not linked, so ReleaseTexture can call it for managed
// textures too.
void TextureContextCommonXenon::Unlist() {
  std::lock_guard<std::recursive_mutex> lock(g_listLock);
  if (!m_bListed) return;
  if (m_pListPrev) m_pListPrev->m_pListNext = m_pListNext;
  else g_pListHead = m_pListNext;
  if (m_pListNext) m_pListNext->m_pListPrev = m_pListPrev;
  m_pListPrev = m_pListNext = nullptr;
  m_bListed = false;
}

// Direct3D 9 refuses to reset a device while default-pool resources exist. The contexts stay
// linked while their textures are gone, since RecreateAllDeviceTextures finds them through the
// same list.
void ReleaseAllDeviceTextures() {
  std::lock_guard<std::recursive_mutex> lock(g_listLock);
  for (TextureContextCommonXenon* p = g_pListHead; p; p = p->m_pListNext) p->ReleaseDeviceTexture();
}

// The lock must be recursive: recreating a cube calls List, which takes the lock again on this
// thread. The result of each recreation is ignored, so one failure does not stop the walk.
void RecreateAllDeviceTextures() {
  std::lock_guard<std::recursive_mutex> lock(g_listLock);
  for (TextureContextCommonXenon* p = g_pListHead; p; p = p->m_pListNext) p->RecreateDeviceTexture();
}

uint32_t CountDeviceTextures() {
  std::lock_guard<std::recursive_mutex> lock(g_listLock);
  uint32_t n = 0;
  for (TextureContextCommonXenon* p = g_pListHead; p; p = p->m_pListNext) ++n;
  return n;
}

// Unlinks the contexts whose own address lies from pBegin up to but not including pEnd, so that
// memory can go away without leaving dangling links. Their textures are not released here.
void ForgetDeviceTextures(const void* pBegin, const void* pEnd) {
  std::lock_guard<std::recursive_mutex> lock(g_listLock);
  const auto* b = static_cast<const unsigned char*>(pBegin);
  const auto* e = static_cast<const unsigned char*>(pEnd);
  for (TextureContextCommonXenon* p = g_pListHead; p;) {
    // Unlist clears the links, so the next context is read first.
    TextureContextCommonXenon* pNext = p->m_pListNext;
    const auto* a = reinterpret_cast<const unsigned char*>(p);
    if (a >= b && a < e) p->Unlist();
    p = pNext;
  }
}

// Works out usage and format again from the members, because the format actually given to the
// device is not written back to m_nFormat when the target is first made.
void TextureContextCommonXenon::DeviceUsage(DWORD* pUsage, D3DFORMAT* pFormat) const {
  *pFormat = m_nFormat;
  if (m_nFormat == D3DFMT_D24FS8) {
    if (D3DFORMAT f = System::GetDepthTextureFormat()) *pFormat = f;
    *pUsage = D3DUSAGE_DEPTHSTENCIL;
  } else if (m_nFormat == D3DFMT_D24S8) {
    *pUsage = D3DUSAGE_DEPTHSTENCIL;
  } else {
    *pUsage = m_bRenderTarget ? D3DUSAGE_RENDERTARGET : 0;
  }
}

// Drops only the device object; size, format and list membership stay for RecreateDeviceTexture.
void TextureContextCommonXenon::ReleaseDeviceTexture() {
  if (m_pTexture) m_pTexture->Release();
  m_pTexture = nullptr;
}

// Makes an empty texture of the same shape in the default pool. The old pixels are not brought
// back, so whoever draws into the target has to fill it again.
HRESULT TextureContextCommonXenon::RecreateDeviceTexture() {
  if (m_pTexture) return 0;  // already made again by its owner
  IDirect3DDevice9* pDevice = Device();
  if (!pDevice) return E_FAIL;
  DWORD dwUsage = 0;
  D3DFORMAT f = 0;
  DeviceUsage(&dwUsage, &f);
  return pDevice->CreateTexture(m_nWidth, m_nHeight, DeviceLevels(), dwUsage, f, D3DPOOL_DEFAULT, &m_pTexture,
                                nullptr);
}

// False, with *pFormat untouched, only for codes above 46. A code whose table entry is 0 still
// returns true, so the caller has to look at the format as well: code 3 gives true and 0.
bool PackFormatToD3D(uint32_t nCode, D3DFORMAT* pFormat) {
  if (nCode > 46) return false;
  *pFormat = kPackFormats[nCode];
  return true;
}

// An unknown code gives format 0 and a size of 4 bytes per pixel. The size follows from the
// format: code 128 gives 1, code 115 gives 8, code 116 gives 16, codes 114 and 129 give 4.
D3DFORMAT PixelFormatToD3D(uint32_t nCode, uint32_t* pBytes) {
  D3DFORMAT f = 0;
  switch (nCode) {
    case 114: f = D3DFMT_R32F; break;
    case 115: f = D3DFMT_G32R32F; break;
    case 116: f = D3DFMT_A32B32G32R32F; break;
    case 128: f = D3DFMT_L8; break;
    case 129: f = D3DFMT_A8R8G8B8; break;
    default: break;
  }
  if (pBytes) *pBytes = f == D3DFMT_L8 ? 1 : f == D3DFMT_A32B32G32R32F ? 16 : f == D3DFMT_G32R32F ? 8 : 4;
  return f;
}

// --- the shared base ---

HRESULT TextureContextCommonXenon::LockLevel(uint32_t, uint32_t nLevel, void** ppBits, uint32_t* pPitch,
                                             uint32_t* pSize) {
  // The output pointer is cleared on this path and before the later failures, so a caller never
  // keeps a stale address.
  if (!m_pTexture) {
    if (ppBits) *ppBits = nullptr;
    return E_FAIL;
  }
  if (!ppBits) return E_INVALIDARG;
  *ppBits = nullptr;
  if (nLevel >= m_pTexture->GetLevelCount()) return E_INVALIDARG;
  D3DLOCKED_RECT r{};
  // A default-pool render target cannot be locked directly. Its pixels are copied into a
  // system-memory texture and that copy is locked instead; m_pReadBack holds it until UnlockLevel,
  // which also limits a context to one open read-back.
  if (m_bRenderTarget) {
    IDirect3DDevice9* pDevice = Device();
    if (!pDevice || m_pReadBack) return E_FAIL;  // a read-back is already open
    // The copy has a single level, so for a render target only level 0 can be locked, even when
    // the target itself has more.
    if (FAILED(D3DXCreateTexture(pDevice, m_nWidth, m_nHeight, 1, D3DUSAGE_DYNAMIC, m_nFormat, D3DPOOL_SYSTEMMEM,
                                 &m_pReadBack)))
      return E_FAIL;
    IDirect3DSurface9* pCopy = nullptr;
    IDirect3DSurface9* pTarget = nullptr;
    HRESULT hr = m_pReadBack->GetSurfaceLevel(0, &pCopy);
    if (SUCCEEDED(hr)) hr = m_pTexture->GetSurfaceLevel(0, &pTarget);
    if (SUCCEEDED(hr)) hr = pDevice->GetRenderTargetData(pTarget, pCopy);
    // GetSurfaceLevel adds a reference to each surface. Both are given back on success and failure
    // alike; one that was never obtained is still null and is skipped.
    ReleaseSurface(pCopy);
    ReleaseSurface(pTarget);
    if (SUCCEEDED(hr)) hr = m_pReadBack->LockRect(nLevel, &r, nullptr, 0);
    // The copy has to go on failure, or the next LockLevel would take it for an open read-back and
    // refuse.
    if (FAILED(hr)) {
      m_pReadBack->Release();
      m_pReadBack = nullptr;
      return E_FAIL;
    }
  } else if (FAILED(m_pTexture->LockRect(nLevel, &r, nullptr, 0))) {
    return E_FAIL;
  }
  *ppBits = r.pBits;
  if (pPitch) *pPitch = static_cast<uint32_t>(r.Pitch);
  // This is the size recorded for the whole texture, whichever level was locked.
  if (pSize) *pSize = m_nDataSize;
  return 0;
}

// For a plain texture this just unlocks the level. For a render target it unlocks the read-back
// copy and uploads it to level 0 of the target, so what the caller wrote through the locked
// address reaches the device.
HRESULT TextureContextCommonXenon::UnlockLevel(uint32_t, uint32_t nLevel) {
  if (!m_pTexture) return E_FAIL;
  if (nLevel >= m_pTexture->GetLevelCount()) return E_INVALIDARG;
  if (!m_bRenderTarget) return FAILED(m_pTexture->UnlockRect(nLevel)) ? E_FAIL : 0;
  if (!m_pReadBack || FAILED(m_pReadBack->UnlockRect(nLevel))) return E_FAIL;
  IDirect3DDevice9* pDevice = Device();
  IDirect3DSurface9* pCopy = nullptr;
  IDirect3DSurface9* pTarget = nullptr;
  HRESULT hr = m_pReadBack->GetSurfaceLevel(0, &pCopy);
  if (SUCCEEDED(hr)) hr = m_pTexture->GetSurfaceLevel(0, &pTarget);
  if (SUCCEEDED(hr)) hr = pDevice ? pDevice->UpdateSurface(pCopy, nullptr, pTarget, nullptr) : E_FAIL;
  ReleaseSurface(pCopy);
  ReleaseSurface(pTarget);
  // The read-back ends here even when the upload failed, so the target can be locked again.
  m_pReadBack->Release();
  m_pReadBack = nullptr;
  return FAILED(hr) ? E_FAIL : 0;
}

// Returns 0 without binding anything when the device state is null or has no device.
HRESULT TextureContextCommonXenon::Bind(uint32_t nSampler, System::DeviceState* pDevice) {
  if (IDirect3DDevice9* d = DeviceOf(pDevice)) d->SetTexture(nSampler, GetNativeTexture());
  return 0;
}

// On success the caller owns a reference to the surface and must release it. On failure the
// context also gives up its own texture through ReleaseTexture and leaves the list, so later calls
// find no texture.
HRESULT TextureContextCommonXenon::GetSurface(IDirect3DSurface9** ppSurface, uint32_t nLevel) {
  if (!ppSurface) return E_INVALIDARG;
  *ppSurface = nullptr;
  const HRESULT hr = m_pTexture ? m_pTexture->GetSurfaceLevel(nLevel, ppSurface) : E_FAIL;
  if (FAILED(hr)) ReleaseTexture();
  return hr;
}

HRESULT TextureContextCommonXenon::Create2DFromImage(const QtxrEntry* pEntry) {
  IDirect3DDevice9* pDevice = Device();
  if (!pEntry || !pEntry->pImage || !pDevice) return E_FAIL;
  // The non-power-of-two defaults keep the image's own width and height instead of rounding them
  // up, and format 0 takes the format from the file.
  const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
      pDevice, pEntry->pImage, pEntry->nImageSize, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, pEntry->nLevels, 0, 0,
      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &m_pTexture);
  if (FAILED(hr)) return hr;
  // This counts the bytes of the file image, not of the decoded pixels; LockLevel reports it as
  // the size.
  m_nDataSize = pEntry->nImageSize;
  return 0;
}

HRESULT TextureContextCommonXenon::CreateCubeFromImage(const QtxrEntry* pEntry, UINT uSize,
                                                       IDirect3DCubeTexture9** ppCube) {
  IDirect3DDevice9* pDevice = Device();
  if (!pEntry || !pEntry->pImage || !pDevice) return E_FAIL;
  return D3DXCreateCubeTextureFromFileInMemoryEx(pDevice, pEntry->pImage, pEntry->nImageSize, uSize, pEntry->nLevels,
                                                 0, 0, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                 nullptr, ppCube);
}

// Leaves the list first, so a walk on another thread can no longer reach the context while its
// texture goes. A read-back still open is dropped without being uploaded.
HRESULT TextureContextCommonXenon::ReleaseTexture() {
  Unlist();
  if (m_pReadBack) m_pReadBack->Release();
  m_pReadBack = nullptr;
  if (m_pTexture) m_pTexture->Release();
  m_pTexture = nullptr;
  return 0;
}

// Clears the caller's pointer, so a second call is harmless. Unlike ReleaseTexture it does not
// unlink the context.
HRESULT TextureContextCommonXenon::ReleaseCube(IDirect3DCubeTexture9** ppCube) {
  if (*ppCube) (*ppCube)->Release();
  *ppCube = nullptr;
  return 0;
}

// Lists the context only once the cube exists. Both the first creation and the recreation after a
// reset can come through here, and List ignores the repeat.
HRESULT TextureContextCommonXenon::CreateCubeTarget(uint32_t nSize, uint32_t nLevels, IDirect3DCubeTexture9** ppCube) {
  IDirect3DDevice9* pDevice = Device();
  if (!pDevice) return E_FAIL;
  const HRESULT hr =
      pDevice->CreateCubeTexture(nSize, nLevels, D3DUSAGE_RENDERTARGET, m_nFormat, D3DPOOL_DEFAULT, ppCube, nullptr);
  if (SUCCEEDED(hr)) List();
  return hr;
}

// Gives level 0 of one face, with nFace counting from 0 to 5 in Direct3D's face order. The caller
// owns the returned reference.
HRESULT TextureContextCommonXenon::CubeSurface(IDirect3DCubeTexture9* pCube, IDirect3DSurface9** ppSurface,
                                               uint32_t nFace) {
  if (!ppSurface) return E_INVALIDARG;
  *ppSurface = nullptr;
  if (!pCube) return E_FAIL;
  return pCube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(nFace), 0, ppSurface);
}

// --- one level ---

HRESULT TextureContextXenon::BuildFromPixels(const void* pData, uint32_t) {
  IDirect3DDevice9* pDevice = Device();
  if (!pDevice) return E_FAIL;
  uint32_t nBytes = 4;
  const D3DFORMAT f = PixelFormatToD3D(m_nFormat, &nBytes);
  if (HRESULT hr = pDevice->CreateTexture(m_nWidth, m_nHeight, 1, 0, f, D3DPOOL_MANAGED, &m_pTexture, nullptr);
      FAILED(hr))
    return hr;
  // For example, code 129 at 64 by 32 takes 4 * 64 * 32 = 8,192 bytes.
  m_nDataSize = nBytes * m_nWidth * m_nHeight;
  D3DLOCKED_RECT r{};
  if (SUCCEEDED(m_pTexture->LockRect(0, &r, nullptr, 0)) && r.pBits) {
    // The caller's rows follow one another without gaps.
    const size_t nRow = static_cast<size_t>(nBytes) * m_nWidth;
    // The device's pitch may be larger than a row, so source and destination advance by different
    // steps and no more than the shorter of the two is copied.
    const size_t nCopy = std::min(nRow, static_cast<size_t>(static_cast<uint32_t>(r.Pitch)));
    for (uint32_t y = 0; y < m_nHeight; ++y) {
      uint8_t* pDst = static_cast<uint8_t*>(r.pBits) + static_cast<size_t>(y) * static_cast<uint32_t>(r.Pitch);
      if (pData) std::memcpy(pDst, static_cast<const uint8_t*>(pData) + y * nRow, nCopy);
      else std::memset(pDst, 0, nCopy);
    }
    m_pTexture->UnlockRect(0);
  }
  return 0;
}

// The mip filter is set to none, so sampling stays on one level. The mip, anisotropy and bias
// arguments are ignored, and the sampler keeps whatever it held for the last two.
HRESULT TextureContextXenon::BindWithSamplerStates(uint32_t nSampler, System::DeviceState* pDevice, uint32_t nMag,
                                                   uint32_t nMin, uint32_t, uint32_t, float) {
  Bind(nSampler, pDevice);
  if (IDirect3DDevice9* d = DeviceOf(pDevice)) {
    d->SetSamplerState(nSampler, D3DSAMP_MINFILTER, nMin);
    d->SetSamplerState(nSampler, D3DSAMP_MAGFILTER, nMag);
    d->SetSamplerState(nSampler, D3DSAMP_MIPFILTER, 0);
  }
  return 0;
}

// The level argument is ignored; the texture has one level. A context whose format is a depth
// format gets a depth-stencil texture.
HRESULT TextureContextXenon::CreateRenderTarget(uint32_t) {
  IDirect3DDevice9* pDevice = Device();
  if (!pDevice) return E_FAIL;
  D3DFORMAT f = m_nFormat;
  DWORD dwUsage = 0;
  D3DPOOL ePool = D3DPOOL_MANAGED;
  TargetUsage(&f, m_bRenderTarget != 0, &dwUsage, &ePool);
  const HRESULT hr = pDevice->CreateTexture(m_nWidth, m_nHeight, 1, dwUsage, f, ePool, &m_pTexture, nullptr);
  // Managed textures survive a reset by themselves and must stay off the list, because the walk
  // would release them and recreate them empty in the default pool.
  if (SUCCEEDED(hr) && ePool == D3DPOOL_DEFAULT) List();
  return hr;
}

// --- mip chain ---

namespace {
void SetMipStates(System::DeviceState* pDevice, uint32_t s, uint32_t nMag, uint32_t nMin, uint32_t nMip,
                  uint32_t nAnisotropy, float fBias, bool bMip) {
  IDirect3DDevice9* d = DeviceOf(pDevice);
  if (!d) return;
  d->SetSamplerState(s, D3DSAMP_MINFILTER, nMin);
  d->SetSamplerState(s, D3DSAMP_MAGFILTER, nMag);
  d->SetSamplerState(s, D3DSAMP_MIPFILTER, bMip ? nMip : 0);
  // The argument counts from 0 while Direct3D's maximum anisotropy starts at 1, so 0 becomes 1 and
  // 15 becomes 16.
  d->SetSamplerState(s, D3DSAMP_MAXANISOTROPY, nAnisotropy + 1);
  DWORD dwBias;
  // Direct3D takes the bias as the bit pattern of a float in a DWORD, so the bits are copied, not
  // converted: -1.0 goes in as 0xBF800000.
  std::memcpy(&dwBias, &fBias, sizeof(dwBias));
  d->SetSamplerState(s, D3DSAMP_MIPMAPLODBIAS, dwBias);
}
}  // namespace

HRESULT TextureContextMipMapXenon::BindWithSamplerStates(uint32_t nSampler, System::DeviceState* pDevice, uint32_t nMag,
                                                         uint32_t nMin, uint32_t nMip, uint32_t nAnisotropy,
                                                         float fBias) {
  Bind(nSampler, pDevice);
  SetMipStates(pDevice, nSampler, nMag, nMin, nMip, nAnisotropy, fBias, true);
  return 0;
}

// A level count of 0 asks Direct3D for the full chain down to 1 by 1, which is 9 levels for 256 by
// 256. The format is used as it stands, without the depth handling of the one-level class.
HRESULT TextureContextMipMapXenon::CreateRenderTarget(uint32_t nLevels) {
  IDirect3DDevice9* pDevice = Device();
  if (!pDevice) return E_FAIL;
  const bool bTarget = m_bRenderTarget != 0;
  const HRESULT hr = pDevice->CreateTexture(m_nWidth, m_nHeight, nLevels, bTarget ? D3DUSAGE_RENDERTARGET : 0,
                                            m_nFormat, bTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &m_pTexture,
                                            nullptr);
  if (SUCCEEDED(hr) && bTarget) List();
  return hr;
}

// The base version would make a 2D texture, so the cube classes make their own. The width serves
// as the edge length, and a cube that already exists is left alone.
HRESULT TextureContextCubeMapXenon::RecreateDeviceTexture() {
  return m_pCubeTexture ? 0 : CreateCubeTarget(m_nWidth, DeviceLevels(), &m_pCubeTexture);
}

HRESULT TextureContextMipMapCubeMapXenon::RecreateDeviceTexture() {
  return m_pCubeTexture ? 0 : CreateCubeTarget(m_nWidth, DeviceLevels(), &m_pCubeTexture);
}

// --- cube maps ---

HRESULT TextureContextCubeMapXenon::BindWithSamplerStates(uint32_t nSampler, System::DeviceState* pDevice,
                                                          uint32_t nMag, uint32_t nMin, uint32_t nMip,
                                                          uint32_t nAnisotropy, float fBias) {
  Bind(nSampler, pDevice);
  // The final false turns the mip filter off whatever nMip says; the mip-mapped cube class passes
  // true.
  SetMipStates(pDevice, nSampler, nMag, nMin, nMip, nAnisotropy, fBias, false);
  return 0;
}
// Bind hands this to SetTexture, which accepts 2D and cube textures alike. It is null while no
// cube exists, and that empties the sampler.
IDirect3DBaseTexture9* TextureContextCubeMapXenon::GetNativeTexture() { return m_pCubeTexture; }

HRESULT TextureContextMipMapCubeMapXenon::BindWithSamplerStates(uint32_t nSampler, System::DeviceState* pDevice,
                                                                uint32_t nMag, uint32_t nMin, uint32_t nMip,
                                                                uint32_t nAnisotropy, float fBias) {
  Bind(nSampler, pDevice);
  SetMipStates(pDevice, nSampler, nMag, nMin, nMip, nAnisotropy, fBias, true);
  return 0;
}
IDirect3DBaseTexture9* TextureContextMipMapCubeMapXenon::GetNativeTexture() { return m_pCubeTexture; }

}  // namespace QX::Texture
