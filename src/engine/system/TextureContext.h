// Texture contexts: reference-counted textures named by 32-bit ids. The interface and its
// platform-neutral base (the Direct3D 9 classes are in TextureContextXenon.h); the store, the
// texture module and the id lookup are in TextureStore.h.
#pragma once
#include <atomic>
#include <cstdint>

#include "win32/types.h"

namespace QX::System {
class DeviceState;
}

namespace QX::Texture {

struct QtxrEntry;

class ITextureContext {
public:
  virtual int32_t AddRef() = 0;
  // At 0 the device objects go and the context goes back to the store.
  virtual int32_t Release() = 0;
  virtual ~ITextureContext() = default;
  virtual HRESULT GetId(uint32_t* pId) = 0;
  virtual HRESULT GetSize(uint32_t* pWidth, uint32_t* pHeight) = 0;
  virtual HRESULT GetFormat(uint32_t* pFormat) = 0;
  // From a checked pack entry: a file image when bFileImage is set, else a raw image.
  virtual HRESULT Create(uint32_t nKind, const QtxrEntry* pEntry, int32_t bFileImage, uint32_t nExtra) = 0;
  virtual HRESULT CreateFromPixels(const void* pData, uint32_t nIgnored, uint32_t nExtra) = 0;
  virtual HRESULT CreateFromFileImage(uint32_t nKind, const QtxrEntry* pEntry, uint32_t nExtra) = 0;
  virtual HRESULT CreateFromRawImage(uint32_t nKind, const QtxrEntry* pEntry, uint32_t nExtra) = 0;
  // Null data: a cleared texture.
  virtual HRESULT BuildFromPixels(const void* pData, uint32_t nExtra) = 0;
  virtual HRESULT ReleaseResources() = 0;
  virtual HRESULT Bind(uint32_t nSampler, System::DeviceState* pDevice) = 0;
  virtual HRESULT BindWithSamplerStates(uint32_t nSampler, System::DeviceState* pDevice, uint32_t nMag, uint32_t nMin,
                                        uint32_t nMip, uint32_t nAnisotropy, float fBias) = 0;
  virtual HRESULT GetLevelAddress(uint32_t nLevel, uint32_t nFace, void** ppAddress) = 0;
  virtual HRESULT LockLevel(uint32_t nFace, uint32_t nLevel, void** ppBits, uint32_t* pPitch, uint32_t* pSize) = 0;
  virtual HRESULT UnlockLevel(uint32_t nFace, uint32_t nLevel) = 0;
};

class TextureContext : public ITextureContext {
public:
  TextureContext() = default;
  TextureContext(uint32_t nId, uint32_t nFormat, uint32_t nWidth, uint32_t nHeight)
      : m_nId(nId), m_nWidth(nWidth), m_nHeight(nHeight), m_nFormat(nFormat) {}
  TextureContext(uint32_t nId, uint32_t nFormat, uint32_t nWidth, uint32_t nHeight, int32_t nRef)
      : m_nRef(nRef), m_nId(nId), m_nWidth(nWidth), m_nHeight(nHeight), m_nFormat(nFormat) {}
  int32_t AddRef() override { return m_nRef.fetch_add(1) + 1; }
  int32_t Release() override;
  HRESULT GetId(uint32_t* pId) override;
  HRESULT GetSize(uint32_t* pWidth, uint32_t* pHeight) override;
  HRESULT GetFormat(uint32_t* pFormat) override;
  HRESULT Create(uint32_t nKind, const QtxrEntry* pEntry, int32_t bFileImage, uint32_t nExtra) override;
  HRESULT CreateFromPixels(const void* pData, uint32_t nIgnored, uint32_t nExtra) override;
  HRESULT CreateFromFileImage(uint32_t, const QtxrEntry*, uint32_t) override { return E_NOTIMPL; }
  HRESULT CreateFromRawImage(uint32_t, const QtxrEntry*, uint32_t) override { return E_NOTIMPL; }
  HRESULT BuildFromPixels(const void*, uint32_t) override { return E_NOTIMPL; }
  HRESULT ReleaseResources() override { return E_NOTIMPL; }
  HRESULT Bind(uint32_t, System::DeviceState*) override { return E_NOTIMPL; }
  HRESULT BindWithSamplerStates(uint32_t, System::DeviceState*, uint32_t, uint32_t, uint32_t, uint32_t,
                                float) override {
    return E_NOTIMPL;
  }
  HRESULT GetLevelAddress(uint32_t, uint32_t, void**) override { return E_NOTIMPL; }
  HRESULT LockLevel(uint32_t, uint32_t, void**, uint32_t*, uint32_t*) override { return E_NOTIMPL; }
  HRESULT UnlockLevel(uint32_t, uint32_t) override { return E_NOTIMPL; }

  int32_t GetRefCount() const { return m_nRef.load(); }
  std::atomic<int32_t>& RefCount() { return m_nRef; }
  int32_t IsRawImage() const { return m_bRawImage; }
  int32_t IsRenderTarget() const { return m_bRenderTarget; }
  void SetRenderTarget(int32_t b) { m_bRenderTarget = b; }

protected:
  std::atomic<int32_t> m_nRef{0};
  uint32_t m_nId = 0xFFFFFFFFu;
  uint32_t m_nWidth = 0, m_nHeight = 0;
  uint32_t m_nFormat = 0;
  int32_t m_bRawImage = 0;
  int32_t m_bRenderTarget = 0;
};

// What the built-in slots hold until something is created in them.
class TextureContextConcrete final : public TextureContext {
public:
  using TextureContext::TextureContext;
};

}  // namespace QX::Texture
