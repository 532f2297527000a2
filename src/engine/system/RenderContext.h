// The render context with the engine's one Direct3D 9 device, the device state with the device
// lock, the viewport state and the system state. All of it runs on the window thread except the
// device lock, which the render thread takes around every request list.
#pragma once
#include <cstdint>

#include "d3d9/d3d9.h"
#include "engine/draw/EngineSync.h"
#include "engine/draw/RequestManager.h"

namespace QX::System {

struct DisplaySettings;

// A colour or depth target of the frame buffer: the device surface and its description.
struct TargetRecord {
  IDirect3DSurface9* pSurface = nullptr;
  D3DFORMAT eFormat = 0;
  uint32_t nWidth = 0, nHeight = 0;
};

class IRenderContext {
public:
  virtual int32_t GetColorBufferCount() = 0;
  virtual int32_t GetDepthBufferCount() = 0;
  virtual ~IRenderContext() = default;
  virtual HRESULT Initialize() = 0;
  virtual HRESULT Finalize() = 0;
  virtual HRESULT BindFrameBuffer() = 0;
  virtual HRESULT Reconfigure() = 0;
  virtual int32_t GetCurrentBufferIndex() = 0;
  virtual HRESULT CreateFrameBuffer() = 0;
  virtual HRESULT ReleaseFrameBuffer() = 0;
  virtual HRESULT ResetDevice() = 0;
  virtual int32_t IsResetRequired() = 0;
};

class RenderContext : public IRenderContext {
public:
  RenderContext(uint32_t nWidth, uint32_t nHeight, uint32_t nFlags, int32_t nSwapCount)
      : m_nWidth(nWidth), m_nHeight(nHeight), m_nFlags(nFlags), m_nSwapCount(nSwapCount) {}
  int32_t GetColorBufferCount() override { return 2; }
  int32_t GetDepthBufferCount() override { return 1; }
  HRESULT Initialize() override;
  HRESULT Finalize() override { return 0; }
  HRESULT BindFrameBuffer() override { return 0; }
  HRESULT Reconfigure() override { return 0; }
  int32_t GetCurrentBufferIndex() override { return m_nCurrentBuffer; }
  HRESULT CreateFrameBuffer() override { return 0; }
  HRESULT ReleaseFrameBuffer() override { return 0; }
  HRESULT ResetDevice() override { return 0; }
  int32_t IsResetRequired() override { return 1; }
  virtual HRESULT CreateDevice() { return E_NOTIMPL; }

  uint32_t m_nWidth, m_nHeight;
  uint32_t m_nFlags;  // 0x200: no depth buffer; low bits: the buffering value
  int32_t m_nSwapCount;
  int32_t m_nCurrentBuffer = 0;
  D3DFORMAT m_eBackBufferFormat = D3DFMT_X8R8G8B8;
  D3DFORMAT m_eDepthFormat = 0;
  TargetRecord m_aColor[2];
  TargetRecord m_depth;
  IDirect3D9* m_pD3D = nullptr;
  IDirect3DDevice9* m_pDevice = nullptr;
  D3DPRESENT_PARAMETERS m_params{};
};

class RenderContextDefault final : public RenderContext {
public:
  using RenderContext::RenderContext;
  HRESULT BindFrameBuffer() override;
  HRESULT CreateFrameBuffer() override;
  HRESULT ReleaseFrameBuffer() override;
  HRESULT ResetDevice() override { return ApplyDisplaySettings(false); }
  int32_t IsResetRequired() override;
  HRESULT CreateDevice() override;
  HRESULT ApplyDisplaySettings(bool bKeepDevice);
  // Builds both display-mode lists; 1 when both are non-empty.
  int32_t GetDisplayModeCount();
};

// Builds the one render context in static storage. A buffering value of 0 or above 3 is refused
// with E_INVALIDARG (null then, the code in *pResult).
RenderContextDefault* CreateRenderContext(uint32_t nWidth, uint32_t nHeight, uint32_t nBuffering, uint32_t nFlags,
                                          int32_t nSwapCount, HRESULT* pResult);

struct ViewportState {
  float fX = 0, fY = 0, fWidth = 0, fHeight = 0, fMinZ = 0, fMaxZ = 1;
  float fClipX = 0, fClipY = 0, fClipWidth = 0, fClipHeight = 0;
  float fBufferWidth = 0, fBufferHeight = 0;
  float afUnused[2] = {0, 0};
  float fOriginX = 0, fOriginY = 0;

  void SetViewport(float x, float y, float w, float h, float minZ, float maxZ);
  void SetClipRect(float x, float y, float w, float h);
  void SetBufferSize(float w, float h) {
    fBufferWidth = w;
    fBufferHeight = h;
  }
  void SetOrigin(float x, float y) {
    fOriginX = x;
    fOriginY = y;
  }
  Draw::ViewRecord Record() const {
    return Draw::ViewRecord{fX, fY, fWidth, fHeight, fMinZ, fMaxZ, fClipX, fClipY, fClipWidth, fClipHeight, fOriginX, fOriginY};
  }
};

// The engine's device record and the device lock; the render thread's list target.
class DeviceState final : public Draw::IRenderListTarget {
public:
  static DeviceState& Get();
  void Init();
  void SetDevice(IDirect3DDevice9* pDevice);
  void SetPresentParameters(const D3DPRESENT_PARAMETERS& params) { m_params = params; }
  IDirect3DDevice9* GetDevice() const { return m_pDevice; }
  void Lock() { m_lock.Enter(); }
  void Unlock() { m_lock.Leave(); }
  IDirect3DDevice9* BeginRenderList() override;
  void EndRenderList() override;
  void ReleaseDevice();
  // Present under the device lock, then the frame buffer is bound again.
  HRESULT Present(IRenderContext* pContext);
  // 1 without a device, else the device's cooperative level.
  HRESULT TestCooperativeLevel();

  // State presets of model drawing; render thread, under the device lock. A blend mode packs the
  // colour row in its low nibble and the alpha row above it (rows 0 to 12); stencil modes are 0
  // to 6. Out-of-range modes change nothing and answer E_INVALIDARG; without a device E_FAIL.
  HRESULT SetBlendMode(uint32_t nMode);
  HRESULT SetStencilMode(uint32_t nMode);
  HRESULT ResetStencilMode(uint32_t nMode);
  // The bias is negated while the bound depth target is reversed.
  HRESULT SetDepthBias(float fSlopeScale, float fBias);
  HRESULT ClearDepthBias();
  // 15 for each bound colour target, 0 for the rest of the four.
  HRESULT ApplyColorWriteMasks();

  int32_t m_bInitialised = 0;
  int32_t m_nTimingSlot = 0;

private:
  IDirect3DDevice9* m_pDevice = nullptr;
  D3DPRESENT_PARAMETERS m_params{};
  EngineLock m_lock;
};

// The frame counter, swap interval and refresh rate are the VSync object's (VSync.h).
struct SystemState {
  EngineLock lock;
  int32_t bInitialised = 0;
  ViewportState viewport;
  RenderContextDefault* pContext = nullptr;
};
SystemState& GetSystemState();

// The probed depth-texture format ("INTZ", "RAWZ", "DF24", "DF16" or D3DFMT_D24S8).
D3DFORMAT GetDepthTextureFormat();
// Engine start and stop; buffering 1 to 3.
HRESULT SystemInitialize(uint32_t nWidth, uint32_t nHeight, uint32_t nBuffering, uint32_t nFlags, int32_t nSwapCount);
// Under the engine lock: any of the first four non-zero asks the factory to re-create the
// context (it cannot: E_NOTIMPL, nothing changes) and reconfigures it; a non-zero swap count sets
// the swap interval to swap count - 1. New display settings reach the device through the reset
// at present.
void SystemChangeDisplay(uint32_t nWidth, uint32_t nHeight, uint32_t nBuffering, uint32_t nFlags, int32_t nSwapCount);
void SystemFinalize();
bool CanRenderToFormat(D3DFORMAT eFormat);

}  // namespace QX::System
