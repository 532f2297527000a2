// The Direct3D 9 texture contexts: one level, a mip chain, a cube map and a mip-mapped cube
// map over the shared base. Pack and pixel textures live in the managed pool; render targets
// (render-target flag set) in the default pool.
#pragma once
#include "d3d9/d3d9.h"
#include "engine/system/TextureContext.h"

namespace QX::Texture {

// The Direct3D format of a pack's format code (0 to 46); false for a larger code.
bool PackFormatToD3D(uint32_t nCode, D3DFORMAT* pFormat);
// The Direct3D format of a pixel-data code (114, 115, 116, 128, 129; others 0) and its bytes
// per texel.
D3DFORMAT PixelFormatToD3D(uint32_t nCode, uint32_t* pBytesPerTexel);

// Device-loss walks over the contexts whose texture lives in the default pool (render
// targets); managed-pool textures survive a reset and are not on the list. The lost walk
// releases each listed context's device texture, the reset walk creates it again, empty.
void ReleaseAllDeviceTextures();
void RecreateAllDeviceTextures();
// Contexts on the list (tests).
uint32_t CountDeviceTextures();
// Takes the contexts lying in [pBegin, pEnd) off the list (the store drops its memory).
void ForgetDeviceTextures(const void* pBegin, const void* pEnd);

class TextureContextCommonXenon : public TextureContext {
public:
  TextureContextCommonXenon() = default;
  TextureContextCommonXenon(uint32_t nId, uint32_t nFormat, uint32_t nWidth, uint32_t nHeight)
      : TextureContext(nId, nFormat, nWidth, nHeight) {}
  TextureContextCommonXenon(uint32_t nId, uint32_t nFormat, uint32_t nWidth, uint32_t nHeight, int32_t nRef)
      : TextureContext(nId, nFormat, nWidth, nHeight, nRef) {}
  ~TextureContextCommonXenon() override { Unlist(); }
  TextureContextCommonXenon(const TextureContextCommonXenon&) = delete;
  TextureContextCommonXenon& operator=(const TextureContextCommonXenon&) = delete;
  HRESULT GetLevelAddress(uint32_t, uint32_t, void**) override { return E_NOTIMPL; }
  HRESULT LockLevel(uint32_t nFace, uint32_t nLevel, void** ppBits, uint32_t* pPitch, uint32_t* pSize) override;
  HRESULT UnlockLevel(uint32_t nFace, uint32_t nLevel) override;
  HRESULT Bind(uint32_t nSampler, System::DeviceState* pDevice) override;
  virtual IDirect3DBaseTexture9* GetNativeTexture() { return m_pTexture; }

  // Render-target operations of the render-texture code (after it set the render-target flag).
  virtual HRESULT CreateRenderTarget(uint32_t nLevels) { return E_NOTIMPL; }
  virtual HRESULT CreateCubeRenderTarget(uint32_t nSize) { return E_NOTIMPL; }
  // Level n's surface (one reference for the caller); on failure the texture is released.
  virtual HRESULT GetSurface(IDirect3DSurface9** ppSurface, uint32_t nLevel);
  virtual HRESULT GetCubeSurface(IDirect3DSurface9** ppSurface, uint32_t nFace) { return E_NOTIMPL; }
  // Entry points the render-texture code calls at fixed points; nothing to do here.
  HRESULT SetTargetOption(uint32_t) { return 0; }
  HRESULT AttachTargetMemory(void*) { return 0; }
  HRESULT PreCheckTarget() { return 0; }

  IDirect3DTexture9* GetTexture() const { return m_pTexture; }
  uint32_t GetDataSize() const { return m_nDataSize; }

  // What the device-loss walks do with a listed context.
  virtual void ReleaseDeviceTexture();
  virtual HRESULT RecreateDeviceTexture();
  bool IsListed() const { return m_bListed; }

protected:
  // Levels a re-created texture gets: 3 for a mip-map context, else 1.
  virtual uint32_t DeviceLevels() const { return 1; }
  // Usage and format of a re-created texture.
  void DeviceUsage(DWORD* pUsage, D3DFORMAT* pFormat) const;
  void List();
  void Unlist();

  HRESULT Create2DFromImage(const QtxrEntry* pEntry);
  HRESULT CreateCubeFromImage(const QtxrEntry* pEntry, UINT uSize, IDirect3DCubeTexture9** ppCube);
  HRESULT ReleaseTexture();
  static HRESULT ReleaseCube(IDirect3DCubeTexture9** ppCube);
  HRESULT CreateCubeTarget(uint32_t nSize, uint32_t nLevels, IDirect3DCubeTexture9** ppCube);
  static HRESULT CubeSurface(IDirect3DCubeTexture9* pCube, IDirect3DSurface9** ppSurface, uint32_t nFace);

  IDirect3DTexture9* m_pReadBack = nullptr;
  IDirect3DTexture9* m_pTexture = nullptr;
  uint32_t m_nDataSize = 0;

private:
  friend void ReleaseAllDeviceTextures();
  friend void RecreateAllDeviceTextures();
  friend uint32_t CountDeviceTextures();
  friend void ForgetDeviceTextures(const void* pBegin, const void* pEnd);
  TextureContextCommonXenon* m_pListPrev = nullptr;
  TextureContextCommonXenon* m_pListNext = nullptr;
  bool m_bListed = false;
};

class TextureContextXenon final : public TextureContextCommonXenon {
public:
  using TextureContextCommonXenon::TextureContextCommonXenon;
  HRESULT CreateFromFileImage(uint32_t, const QtxrEntry* pEntry, uint32_t) override { return Create2DFromImage(pEntry); }
  HRESULT CreateFromRawImage(uint32_t nKind, const QtxrEntry* pEntry, uint32_t nExtra) override {
    return CreateFromFileImage(nKind, pEntry, nExtra);
  }
  HRESULT BuildFromPixels(const void* pData, uint32_t nExtra) override;
  HRESULT ReleaseResources() override { return ReleaseTexture(); }
  HRESULT BindWithSamplerStates(uint32_t nSampler, System::DeviceState* pDevice, uint32_t nMag, uint32_t nMin,
                                uint32_t nMip, uint32_t nAnisotropy, float fBias) override;
  HRESULT CreateRenderTarget(uint32_t nLevels) override;
  HRESULT GetSurface(IDirect3DSurface9** ppSurface, uint32_t) override {
    return TextureContextCommonXenon::GetSurface(ppSurface, 0);
  }
};

class TextureContextMipMapXenon final : public TextureContextCommonXenon {
public:
  using TextureContextCommonXenon::TextureContextCommonXenon;
  HRESULT CreateFromFileImage(uint32_t, const QtxrEntry* pEntry, uint32_t) override { return Create2DFromImage(pEntry); }
  HRESULT CreateFromRawImage(uint32_t nKind, const QtxrEntry* pEntry, uint32_t nExtra) override {
    return CreateFromFileImage(nKind, pEntry, nExtra);
  }
  HRESULT ReleaseResources() override { return ReleaseTexture(); }
  HRESULT BindWithSamplerStates(uint32_t nSampler, System::DeviceState* pDevice, uint32_t nMag, uint32_t nMin,
                                uint32_t nMip, uint32_t nAnisotropy, float fBias) override;
  HRESULT CreateRenderTarget(uint32_t nLevels) override;

protected:
  uint32_t DeviceLevels() const override { return 3; }
};

class TextureContextCubeMapXenon final : public TextureContextCommonXenon {
public:
  using TextureContextCommonXenon::TextureContextCommonXenon;
  HRESULT CreateFromFileImage(uint32_t nKind, const QtxrEntry* pEntry, uint32_t nExtra) override {
    return CreateFromRawImage(nKind, pEntry, nExtra);
  }
  HRESULT CreateFromRawImage(uint32_t, const QtxrEntry* pEntry, uint32_t) override {
    return CreateCubeFromImage(pEntry, 0, &m_pCubeTexture);
  }
  HRESULT ReleaseResources() override {
    Unlist();
    return ReleaseCube(&m_pCubeTexture);
  }
  void ReleaseDeviceTexture() override { ReleaseCube(&m_pCubeTexture); }
  HRESULT RecreateDeviceTexture() override;
  HRESULT BindWithSamplerStates(uint32_t nSampler, System::DeviceState* pDevice, uint32_t nMag, uint32_t nMin,
                                uint32_t nMip, uint32_t nAnisotropy, float fBias) override;
  IDirect3DBaseTexture9* GetNativeTexture() override;
  HRESULT CreateCubeRenderTarget(uint32_t nSize) override { return CreateCubeTarget(nSize, 1, &m_pCubeTexture); }
  HRESULT GetCubeSurface(IDirect3DSurface9** ppSurface, uint32_t nFace) override {
    return CubeSurface(m_pCubeTexture, ppSurface, nFace);
  }

private:
  IDirect3DCubeTexture9* m_pCubeTexture = nullptr;
};

class TextureContextMipMapCubeMapXenon final : public TextureContextCommonXenon {
public:
  using TextureContextCommonXenon::TextureContextCommonXenon;
  HRESULT CreateFromFileImage(uint32_t nKind, const QtxrEntry* pEntry, uint32_t nExtra) override {
    return CreateFromRawImage(nKind, pEntry, nExtra);
  }
  HRESULT CreateFromRawImage(uint32_t, const QtxrEntry* pEntry, uint32_t) override {
    return CreateCubeFromImage(pEntry, static_cast<UINT>(-2), &m_pCubeTexture);
  }
  HRESULT ReleaseResources() override {
    Unlist();
    return ReleaseCube(&m_pCubeTexture);
  }
  void ReleaseDeviceTexture() override { ReleaseCube(&m_pCubeTexture); }
  HRESULT RecreateDeviceTexture() override;
  HRESULT BindWithSamplerStates(uint32_t nSampler, System::DeviceState* pDevice, uint32_t nMag, uint32_t nMin,
                                uint32_t nMip, uint32_t nAnisotropy, float fBias) override;
  IDirect3DBaseTexture9* GetNativeTexture() override;
  HRESULT CreateCubeRenderTarget(uint32_t nSize) override { return CreateCubeTarget(nSize, 0, &m_pCubeTexture); }
  HRESULT GetCubeSurface(IDirect3DSurface9** ppSurface, uint32_t nFace) override {
    return CubeSurface(m_pCubeTexture, ppSurface, nFace);
  }

protected:
  uint32_t DeviceLevels() const override { return 3; }

private:
  IDirect3DCubeTexture9* m_pCubeTexture = nullptr;
};

}  // namespace QX::Texture
