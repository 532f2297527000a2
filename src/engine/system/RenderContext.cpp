#include "engine/system/RenderContext.h"

#include <algorithm>
#include <new>

#include "engine/system/DisplaySettings.h"
#include "engine/system/RenderHost.h"
#include "engine/system/RenderTexture.h"
#include "engine/system/VSync.h"
#include "engine/system/DisplayModeList.h"
#include "win32/window.h"

namespace QX::System {

namespace {

IRenderHost* g_pHost = nullptr;
D3DFORMAT g_eDepthTextureFormat = D3DFMT_D24S8;
alignas(RenderContextDefault) unsigned char g_contextStorage[sizeof(RenderContextDefault)];
int32_t g_bContextMade = 0;

constexpr DWORD kStyleExclusive = WS_POPUP | WS_VISIBLE;                                    // 0x90000000
constexpr DWORD kStyleWindowed = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // 0x10CA0000

bool IsExclusive(const DisplaySettings& s) { return s.bFullScreen && !s.bFakeFullScreen; }

void SaveWindowRect(DisplaySettings& s) {
  RECT r{};
  if (g_pHost && GetWindowRect(g_pHost->GetWindow(), &r)) {
    s.anSavedRect[0] = r.left;
    s.anSavedRect[1] = r.top;
    s.anSavedRect[2] = r.right;
    s.anSavedRect[3] = r.bottom;
  }
}

}  // namespace

void SetRenderHost(IRenderHost* pHost) { g_pHost = pHost; }
IRenderHost* GetRenderHost() { return g_pHost; }
DisplaySettings& GetDisplaySettings() {
  static DisplaySettings s_settings;
  return s_settings;
}
SystemState& GetSystemState() {
  static SystemState s_state;
  return s_state;
}
D3DFORMAT GetDepthTextureFormat() { return g_eDepthTextureFormat; }

void ViewportState::SetViewport(float x, float y, float w, float h, float minZ, float maxZ) {
  fX = x;
  fY = y;
  fWidth = w;
  fHeight = h;
  fMinZ = minZ;
  fMaxZ = maxZ;
  SetClipRect(x, y, w, h);
}

void ViewportState::SetClipRect(float x, float y, float w, float h) {
  fClipX = x;
  fClipY = y;
  fClipWidth = std::min(fBufferWidth, x + w) - x;
  fClipHeight = std::min(fBufferHeight, y + h) - y;
}

RenderContextDefault* CreateRenderContext(uint32_t nWidth, uint32_t nHeight, uint32_t nBuffering, uint32_t nFlags,
                                          int32_t nSwapCount, HRESULT* pResult) {
  if (nBuffering == 0 || nBuffering > 3) {
    if (pResult) *pResult = E_INVALIDARG;
    return nullptr;
  }
  if (g_bContextMade) reinterpret_cast<RenderContextDefault*>(g_contextStorage)->~RenderContextDefault();
  auto* p = new (g_contextStorage) RenderContextDefault(nWidth, nHeight, nBuffering | nFlags, nSwapCount);
  g_bContextMade = 1;
  if (pResult) *pResult = 0;
  return p;
}

HRESULT RenderContext::Initialize() {
  HRESULT hr = CreateDevice();
  if (SUCCEEDED(hr)) GetVSync().SetRefreshRate(60.0f);
  return hr;
}

int32_t RenderContextDefault::GetDisplayModeCount() {
  DisplaySettings& s = GetDisplaySettings();
  if (!g_pHost) return 0;
  VirtualGPU::DisplayModeList::Get().Bind(g_pHost->GetDirect3D(), &s, g_pHost->GetDesktopMode());
  return VirtualGPU::DisplayModeList::Get().BuildDisplayModeLists(false);
}

HRESULT RenderContextDefault::ApplyDisplaySettings(bool bKeepDevice) {
  if (GetDisplayModeCount() <= 0) return D3DERR_DEVICELOST;
  DisplaySettings& s = GetDisplaySettings();
  g_pHost->ReadDisplaySettings(s);
  if (D3DDISPLAYMODE* pDesk = g_pHost->GetDesktopMode()) {
    s.nDesktopWidth = pDesk->Width;
    s.nDesktopHeight = pDesk->Height;
  }
  s.bApplying = 1;
  if (!s.bFullScreen && (s.bRequestFullScreen || !bKeepDevice)) SaveWindowRect(s);
  VirtualGPU::DisplayModeList& modes = VirtualGPU::DisplayModeList::Get();
  HWND hWnd = g_pHost->GetWindow();
  if (s.bRequestFullScreen) {
    modes.FindBestDisplayMode(&s.nFullWidth, &s.nFullHeight, &s.nAppliedRefreshRate);
    s.fRenderWidth = static_cast<float>(s.nFullWidth) * s.fScale;
    s.fRenderHeight = static_cast<float>(s.nFullHeight) * s.fScale;
  } else {
    if (!modes.FindBestDisplayMode(&s.nWindowWidth, &s.nWindowHeight, &s.nAppliedRefreshRate)) {
      RECT rc{0, 0, static_cast<LONG>(s.nWindowWidth), static_cast<LONG>(s.nWindowHeight)};
      AdjustWindowRect(&rc, static_cast<DWORD>(GetWindowLongA(hWnd, GWL_STYLE)), FALSE);
      SetWindowPos(hWnd, HWND_NOTOPMOST, rc.left + 20, rc.top + 20, rc.right - rc.left, rc.bottom - rc.top, 0);
    }
    s.fRenderWidth = static_cast<float>(s.nWindowWidth) * s.fScale;
    s.fRenderHeight = static_cast<float>(s.nWindowHeight) * s.fScale;
  }
  s.nRenderWidth = static_cast<uint32_t>(s.fRenderWidth);
  s.nRenderHeight = static_cast<uint32_t>(s.fRenderHeight);
  s.fRenderWidth = static_cast<float>(s.nRenderWidth);
  s.fRenderHeight = static_cast<float>(s.nRenderHeight);
  if (!bKeepDevice) s.bFullScreen = s.bRequestFullScreen;
  s.bAppliedVsync = s.bVsync;
  s.fAppliedScale = s.fScale;
  s.nAppliedRefreshRate = s.nRefreshRate;
  s.nAppliedAspectKind = s.nAspectKind;
  const float fScale = s.fAppliedScale > 0.0f ? s.fAppliedScale : 1.0f;
  m_nWidth = static_cast<uint32_t>(static_cast<float>(s.nRenderWidth) / fScale);
  m_nHeight = static_cast<uint32_t>(static_cast<float>(s.nRenderHeight) / fScale);
  ViewportState& vp = GetSystemState().viewport;
  vp.SetBufferSize(static_cast<float>(m_nWidth), static_cast<float>(m_nHeight));
  vp.SetViewport(0, 0, static_cast<float>(m_nWidth), static_cast<float>(m_nHeight), 0, 1);
  s.nHalfDesktopWidth = static_cast<int32_t>(s.nDesktopWidth / 2);
  s.nHalfDesktopHeight = static_cast<int32_t>(s.nDesktopHeight / 2);
  s.fHalfDesktopWidth = static_cast<float>(s.nHalfDesktopWidth);
  s.fHalfDesktopHeight = static_cast<float>(s.nHalfDesktopHeight);
  s.fDesktopWidth = static_cast<float>(s.nDesktopWidth);
  s.fDesktopHeight = static_cast<float>(s.nDesktopHeight);
  switch (s.nAppliedAspectKind) {
    case 1: s.fAspectRatio = 4.0f / 3.0f; break;
    case 2: s.fAspectRatio = 16.0f / 9.0f; break;
    case 3: s.fAspectRatio = 1.6f; break;
    case 4: s.fAspectRatio = 2.35f; break;
    default: s.fAspectRatio = s.fRenderHeight > 0.0f ? s.fRenderWidth / s.fRenderHeight : 16.0f / 9.0f; break;
  }
  const bool bExclusive = IsExclusive(s);
  m_params.BackBufferWidth = m_nWidth;
  m_params.BackBufferHeight = m_nHeight;
  m_params.BackBufferFormat = D3DFMT_X8R8G8B8;
  m_params.BackBufferCount = 1;
  m_params.Windowed = bExclusive ? FALSE : TRUE;
  m_params.FullScreen_RefreshRateInHz = bExclusive ? static_cast<UINT>(s.nAppliedRefreshRate) : 0;
  m_params.PresentationInterval =
      s.bAppliedVsync ? (bExclusive ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_DEFAULT) : D3DPRESENT_INTERVAL_IMMEDIATE;
  g_pHost->PublishDisplaySettings(s);
  if (bKeepDevice) {
    SaveWindowRect(s);
    s.bApplying = 0;
    return 0;
  }
  EngineDebugPrint("reseting device ...................\n");
  const HRESULT hr =
      g_pHost->ResetDevice(m_pDevice, &m_params, bExclusive, bExclusive ? kStyleExclusive : kStyleWindowed,
                           static_cast<int32_t>(m_nWidth), static_cast<int32_t>(m_nHeight), s.anSavedRect[0],
                           s.anSavedRect[1]);
  if (SUCCEEDED(hr)) DeviceState::Get().SetPresentParameters(m_params);
  s.bApplying = 0;
  return hr;
}

int32_t RenderContextDefault::IsResetRequired() {
  DisplaySettings& s = GetDisplaySettings();
  if (g_pHost) g_pHost->ReadDisplaySettings(s);
  const float w = static_cast<float>(s.bRequestFullScreen ? s.nFullWidth : s.nWindowWidth);
  const float h = static_cast<float>(s.bRequestFullScreen ? s.nFullHeight : s.nWindowHeight);
  return (w * s.fAppliedScale != s.fRenderWidth || h * s.fAppliedScale != s.fRenderHeight ||
          s.nAspectKind != s.nAppliedAspectKind || s.nRefreshRate != s.nAppliedRefreshRate ||
          s.bVsync != s.bAppliedVsync || s.bRequestFullScreen != s.bFullScreen || s.fScale != s.fAppliedScale ||
          s.bApplying)
             ? 1
             : 0;
}

HRESULT RenderContextDefault::CreateDevice() {
  if (!g_pHost || !g_pHost->GetDirect3D()) return E_FAIL;
  m_pD3D = g_pHost->GetDirect3D();
  m_eBackBufferFormat = D3DFMT_X8R8G8B8;
  const bool bDepth = (m_nFlags & 0x200) == 0;
  m_eDepthFormat = bDepth ? D3DFMT_D24S8 : 0;
  m_params = D3DPRESENT_PARAMETERS{};
  m_params.EnableAutoDepthStencil = bDepth ? TRUE : FALSE;
  if (bDepth) m_params.AutoDepthStencilFormat = D3DFMT_D24S8;
  if (HRESULT hr = ApplyDisplaySettings(true); FAILED(hr)) return hr;
  m_params.hDeviceWindow = g_pHost->GetWindow();
  m_params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  IDirect3DDevice9* pDevice = nullptr;
  if (g_pHost->CreateDevice(0, D3DDEVTYPE_HAL, &m_params, &pDevice) < 0 || !pDevice) return E_FAIL;
  m_pDevice = pDevice;
  static const D3DFORMAT kProbe[4] = {MAKEFOURCC('I', 'N', 'T', 'Z'), MAKEFOURCC('R', 'A', 'W', 'Z'),
                                      MAKEFOURCC('D', 'F', '2', '4'), MAKEFOURCC('D', 'F', '1', '6')};
  g_eDepthTextureFormat = D3DFMT_D24S8;
  for (D3DFORMAT f : kProbe) {
    if (SUCCEEDED(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                            D3DRTYPE_TEXTURE, f))) {
      g_eDepthTextureFormat = f;
      break;
    }
  }
  DeviceState& ds = DeviceState::Get();
  ds.SetDevice(pDevice);
  ds.SetPresentParameters(m_params);
  CreateFrameBuffer();
  m_nCurrentBuffer = 0;
  ds.Lock();
  BindFrameBuffer();
  pDevice->Clear(0, nullptr, bDepth ? 7u : 1u, 0xFFFFFFFFu, 1.0f, 0);
  ds.Unlock();
  ViewportState& vp = GetSystemState().viewport;
  vp.SetBufferSize(static_cast<float>(m_nWidth), static_cast<float>(m_nHeight));
  vp.SetViewport(0, 0, static_cast<float>(m_nWidth), static_cast<float>(m_nHeight), 0, 1);
  return 0;
}

// The frame buffer over the device's back buffer and, with depth, its depth-stencil surface.
HRESULT RenderContextDefault::CreateFrameBuffer() {
  ReleaseFrameBuffer();
  m_eBackBufferFormat = D3DFMT_X8R8G8B8;
  const bool bDepth = (m_nFlags & 0x200) == 0;
  m_eDepthFormat = bDepth ? D3DFMT_D24S8 : 0;
  if (!m_pDevice) return 0;
  IDirect3DSurface9* pColor = nullptr;
  if (SUCCEEDED(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pColor)))
    m_aColor[0] = TargetRecord{pColor, m_eBackBufferFormat, m_nWidth, m_nHeight};
  if (bDepth) {
    IDirect3DSurface9* pDepth = nullptr;
    if (SUCCEEDED(m_pDevice->GetDepthStencilSurface(&pDepth)))
      m_depth = TargetRecord{pDepth, m_eDepthFormat, m_nWidth, m_nHeight};
  }
  // The frame buffer as render texture -16 (depth -12): the device's own surfaces.
  const int32_t anIds[1] = {RenderTexture::kBackBufferId};
  const uint32_t anFormats[1] = {bDepth ? 0x10002u : 0x2u};
  if (RenderTexture::RenderTextureManager::Get().CreateMultiple(
          1, anIds, bDepth ? RenderTexture::kDeviceDepthId : RenderTexture::kPlainSurfaceId, m_nWidth, m_nHeight, 1,
          anFormats, 0))
    EngineDebugPrint("QX::System: frame buffer is render texture -16 (%ux%u)\n", m_nWidth, m_nHeight);
  return 0;
}

HRESULT RenderContextDefault::ReleaseFrameBuffer() {
  RenderTexture::RenderTextureManager::Get().Destroy(RenderTexture::kBackBufferId);
  for (TargetRecord& t : m_aColor) {
    if (t.pSurface) t.pSurface->Release();
    t = TargetRecord{};
  }
  if (m_depth.pSurface) m_depth.pSurface->Release();
  m_depth = TargetRecord{};
  return 0;
}

HRESULT RenderContextDefault::BindFrameBuffer() {
  if (!m_pDevice || !m_aColor[m_nCurrentBuffer].pSurface) return 0;
  RenderTexture::RenderTextureManager& rt = RenderTexture::RenderTextureManager::Get();
  if (RenderTexture::ColorTarget* pColor = rt.GetColorTarget(RenderTexture::kBackBufferId)) {
    RenderTargetState::Get().SetDefaultTarget(pColor, rt.GetDepthTarget(RenderTexture::kBackBufferId));
    return 0;
  }
  m_pDevice->SetRenderTarget(0, m_aColor[m_nCurrentBuffer].pSurface);
  m_pDevice->SetDepthStencilSurface(m_depth.pSurface);
  return 0;
}

DeviceState& DeviceState::Get() {
  static DeviceState s_state;
  return s_state;
}

void DeviceState::Init() {
  m_lock.Init();
  m_bInitialised = 1;
}

void DeviceState::SetDevice(IDirect3DDevice9* pDevice) {
  EngineLockGuard g(m_lock);
  m_pDevice = pDevice;
}

IDirect3DDevice9* DeviceState::BeginRenderList() {
  m_lock.Enter();
  return m_pDevice;
}

void DeviceState::EndRenderList() {
  if (IDirect3DDevice9* d = m_pDevice) {
    d->SetStreamSource(0, nullptr, 0, 0);
    d->SetStreamSource(1, nullptr, 0, 0);
    d->SetIndices(nullptr);
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    d->SetDepthStencilSurface(nullptr);
    for (DWORD i = 0; i < 16; ++i) d->SetTexture(i, nullptr);
  }
  m_lock.Leave();
}

void DeviceState::ReleaseDevice() {
  EngineLockGuard g(m_lock);
  if (m_pDevice && g_pHost) g_pHost->ReleaseDevice(m_pDevice);
  m_pDevice = nullptr;
}

HRESULT DeviceState::Present(IRenderContext* pContext) {
  m_nTimingSlot ^= 1;
  EngineLockGuard g(m_lock);
  HRESULT hr = m_pDevice && g_pHost ? g_pHost->Present(m_pDevice) : E_FAIL;
  if (pContext) pContext->BindFrameBuffer();
  return hr;
}

HRESULT DeviceState::TestCooperativeLevel() {
  if (!m_pDevice || !g_pHost) return 1;
  return g_pHost->TestCooperativeLevel(m_pDevice);
}

bool CanRenderToFormat(D3DFORMAT eFormat) {
  IDirect3D9* p = g_pHost ? g_pHost->GetDirect3D() : nullptr;
  return p && SUCCEEDED(p->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET,
                                              D3DRTYPE_TEXTURE, eFormat));
}

HRESULT SystemInitialize(uint32_t nWidth, uint32_t nHeight, uint32_t nBuffering, uint32_t nFlags, int32_t nSwapCount) {
  SystemState& sys = GetSystemState();
  sys.bInitialised = 1;
  sys.lock.Init();
  GetVSync().Start();
  DeviceState& ds = DeviceState::Get();
  ds.Init();
  Draw::RequestManager::DrawSystemStart();
  Draw::RequestManager::Get().SetTarget(&ds);
  if (g_pHost) GetDisplaySettings().bFullScreen = g_pHost->GetCurrentFullScreen();
  HRESULT hr = 0;
  {
    EngineLockGuard g(sys.lock);
    sys.pContext = CreateRenderContext(nWidth, nHeight, nBuffering, nFlags, nSwapCount, &hr);
    if (sys.pContext) hr = sys.pContext->Initialize();
    if (SUCCEEDED(hr)) GetVSync().SetSwapInterval(nSwapCount ? nSwapCount - 1 : 0);
  }
  if (FAILED(hr)) {
    Draw::RequestManager::DrawSystemStop();
    if (sys.pContext) sys.pContext->ReleaseFrameBuffer();
    ds.ReleaseDevice();
    sys.pContext = nullptr;
    return hr;
  }
  return 0;
}

namespace {
// The factory re-creates no context once one exists.
HRESULT RecreateRenderContext(uint32_t, uint32_t, uint32_t, uint32_t, int32_t) { return E_NOTIMPL; }
}  // namespace

void SystemChangeDisplay(uint32_t nWidth, uint32_t nHeight, uint32_t nBuffering, uint32_t nFlags, int32_t nSwapCount) {
  SystemState& sys = GetSystemState();
  if (!sys.bInitialised) return;
  EngineLockGuard g(sys.lock);
  if (nWidth || nHeight || nBuffering || nFlags) {
    RecreateRenderContext(nWidth, nHeight, nBuffering, nFlags, nSwapCount);
    if (sys.pContext) sys.pContext->Reconfigure();
  }
  if (nSwapCount) GetVSync().SetSwapInterval(nSwapCount - 1);
}

void SystemFinalize() {
  SystemState& sys = GetSystemState();
  if (!sys.bInitialised) return;
  GetVSync().Stop();
  {
    EngineLockGuard g(sys.lock);
    if (sys.pContext) sys.pContext->Finalize();
  }
  Draw::RequestManager::DrawSystemStop();
  if (sys.pContext) {
    sys.pContext->ReleaseFrameBuffer();
    sys.pContext->m_pDevice = nullptr;
  }
  DeviceState::Get().ReleaseDevice();
  sys.pContext = nullptr;
  sys.bInitialised = 0;
}

}  // namespace QX::System
