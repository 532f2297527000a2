#include "d3d9/d3d9.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "d3d9/sim.h"
#include "win32/sim.h"

namespace {

std::mutex g_lock;
std::vector<std::string> g_calls;
D3DDISPLAYMODE g_mode{1920, 1080, 60, D3DFMT_X8R8G8B8};
bool g_bModeRead = false;
HRESULT g_hrMode = D3D_OK;
bool g_bCreateFails = false;
HRESULT g_hrCreateDevice = D3D_OK;
bool g_bCreateDeviceRead = false;
HRESULT g_hrCooperative = D3D_OK;
HRESULT g_hrReset = D3D_OK;
IDirect3DDevice9* g_pLastDevice = nullptr;
std::atomic<uint32_t> g_nPresents{0};
std::atomic<size_t> g_nLive{0};
bool g_bReportAdded = false;
int g_nPaced = -1;  // -1: read ORV_D3D_UNPACED

bool Paced() {
  if (g_nPaced < 0) {
    const char* p = std::getenv("ORV_D3D_UNPACED");
    g_nPaced = (p && std::strcmp(p, "1") == 0) ? 0 : 1;
  }
  return g_nPaced == 1;
}

void Log(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* pszFormat, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, pszFormat);
  std::vsnprintf(buf, sizeof(buf), pszFormat, ap);
  va_end(ap);
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_calls.size() < 100000) g_calls.emplace_back(buf);
}

void ReadEnvLocked() {
  if (!g_bModeRead) {
    g_bModeRead = true;
    if (const char* p = std::getenv("ORV_D3D_DISPLAY_MODE")) {
      unsigned w = 0, h = 0, r = 60;
      int n = std::sscanf(p, "%ux%u@%u", &w, &h, &r);
      if (n >= 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384 && r <= 1000) g_mode = D3DDISPLAYMODE{w, h, r, D3DFMT_X8R8G8B8};
    }
  }
  if (!g_bCreateDeviceRead) {
    g_bCreateDeviceRead = true;
    if (const char* p = std::getenv("ORV_D3D_FAIL_CREATE_DEVICE"); p && std::strcmp(p, "1") == 0)
      g_hrCreateDevice = D3DERR_NOTAVAILABLE;
  }
}

void ExitReport() {
  std::fprintf(stderr, "[d3d9] frames presented: %u\n", g_nPresents.load());
}

class CDevice final : public IDirect3DDevice9 {
public:
  CDevice(const D3DPRESENT_PARAMETERS& params) : m_params(params) {
    ++g_nLive;
    std::memset(m_adwStates, 0, sizeof(m_adwStates));
    m_adwStates[D3DRS_LASTPIXEL] = TRUE;
    m_adwStates[D3DRS_ZENABLE] = TRUE;
    m_adwStates[D3DRS_ZWRITEENABLE] = TRUE;
    float fOne = 1.0f;
    std::memcpy(&m_adwStates[D3DRS_POINTSIZE_MIN], &fOne, 4);
    std::memcpy(&m_adwStates[D3DRS_POINTSIZE], &fOne, 4);
  }
  ULONG AddRef() override { return ++m_nRef; }
  ULONG Release() override {
    ULONG n = --m_nRef;
    if (n == 0) {
      Log("Release device");
      std::fprintf(stderr, "[d3d9] device released after %u frames\n", g_nPresents.load());
      {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_pLastDevice == this) g_pLastDevice = nullptr;
      }
      --g_nLive;
      delete this;
    }
    return n;
  }
  HRESULT TestCooperativeLevel() override {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_hrCooperative;
  }
  HRESULT Reset(D3DPRESENT_PARAMETERS* pParams) override {
    if (!pParams) return D3DERR_INVALIDCALL;
    HRESULT hr;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      hr = g_hrReset;
    }
    Log("Reset %ux%u windowed=%d hr=0x%08X", pParams->BackBufferWidth, pParams->BackBufferHeight, pParams->Windowed,
        static_cast<uint32_t>(hr));
    if (SUCCEEDED(hr)) {
      m_params = *pParams;
      std::lock_guard<std::mutex> lock(g_lock);
      g_hrCooperative = D3D_OK;
    }
    return hr;
  }
  HRESULT Present(const RECT* pSource, const RECT* pDest, HWND__* hDestWindow, const RGNDATA* pDirty) override {
    HRESULT hr;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      hr = g_hrCooperative == D3DERR_DEVICENOTRESET ? D3DERR_DEVICELOST : g_hrCooperative;
    }
    Log("Present source=%s dest=%s window=%p dirty=%s", pSource ? "rect" : "null", pDest ? "rect" : "null",
        static_cast<void*>(hDestWindow), pDirty ? "region" : "null");
    if (SUCCEEDED(hr) && g_nPresents.fetch_add(1) == 0) std::fprintf(stderr, "[d3d9] first frame presented\n");
    Pace();
    return hr;
  }
  HRESULT BeginScene() override {
    if (m_bInScene) return D3DERR_INVALIDCALL;
    m_bInScene = true;
    Log("BeginScene");
    return D3D_OK;
  }
  HRESULT EndScene() override {
    if (!m_bInScene) return D3DERR_INVALIDCALL;
    m_bInScene = false;
    Log("EndScene");
    return D3D_OK;
  }
  HRESULT Clear(DWORD dwCount, const D3DRECT* pRects, DWORD dwFlags, D3DCOLOR color, float z, DWORD dwStencil) override {
    if (dwCount && !pRects) return D3DERR_INVALIDCALL;
    Log("Clear flags=%u color=0x%08X z=%g stencil=%u", dwFlags, color, static_cast<double>(z), dwStencil);
    return D3D_OK;
  }
  HRESULT SetViewport(const D3DVIEWPORT9* p) override {
    if (!p) return D3DERR_INVALIDCALL;
    Log("SetViewport %u %u %u %u %g %g", p->X, p->Y, p->Width, p->Height, static_cast<double>(p->MinZ),
        static_cast<double>(p->MaxZ));
    return D3D_OK;
  }
  HRESULT SetRenderState(D3DRENDERSTATETYPE eState, DWORD dwValue) override {
    if (eState >= D3DRS_STATE_COUNT) return D3DERR_INVALIDCALL;
    m_adwStates[eState] = dwValue;
    Log("SetRenderState %u 0x%08X", static_cast<uint32_t>(eState), dwValue);
    return D3D_OK;
  }
  HRESULT GetRenderState(D3DRENDERSTATETYPE eState, DWORD* pdwValue) override {
    if (eState >= D3DRS_STATE_COUNT || !pdwValue) return D3DERR_INVALIDCALL;
    *pdwValue = m_adwStates[eState];
    return D3D_OK;
  }
  HRESULT SetStreamSource(UINT uStream, IDirect3DVertexBuffer9* pBuffer, UINT uOffset, UINT uStride) override {
    if (uStream >= 16) return D3DERR_INVALIDCALL;
    Log("SetStreamSource %u %s %u %u", uStream, pBuffer ? "buffer" : "null", uOffset, uStride);
    return D3D_OK;
  }

  // A synchronised present waits for the next refresh of the display mode, as a real one
  // would; the headless run keeps a person-readable pace that way.
  void Pace() {
    bool bPaced;
    UINT uHz;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      bPaced = Paced() && m_params.PresentationInterval == D3DPRESENT_INTERVAL_ONE;
      uHz = m_params.Windowed || m_params.FullScreen_RefreshRateInHz == 0 ? g_mode.RefreshRate
                                                                          : m_params.FullScreen_RefreshRateInHz;
    }
    if (!bPaced || uHz == 0) return;
    auto period = std::chrono::nanoseconds(1000000000LL / uHz);
    auto now = std::chrono::steady_clock::now();
    if (m_nextPresent < now || m_nextPresent > now + period) m_nextPresent = now;
    m_nextPresent += period;
    std::this_thread::sleep_until(m_nextPresent);
  }

  std::atomic<ULONG> m_nRef{1};
  std::chrono::steady_clock::time_point m_nextPresent{};
  D3DPRESENT_PARAMETERS m_params;
  DWORD m_adwStates[D3DRS_STATE_COUNT];
  bool m_bInScene = false;

private:
  ~CDevice() override = default;
};

class CDirect3D9 final : public IDirect3D9 {
public:
  CDirect3D9() { ++g_nLive; }
  ULONG AddRef() override { return ++m_nRef; }
  ULONG Release() override {
    ULONG n = --m_nRef;
    if (n == 0) {
      --g_nLive;
      delete this;
    }
    return n;
  }
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterDisplayMode(UINT uAdapter, D3DDISPLAYMODE* pMode) override {
    if (uAdapter != 0 || !pMode) return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> lock(g_lock);
    ReadEnvLocked();
    if (FAILED(g_hrMode)) return g_hrMode;
    *pMode = g_mode;
    return D3D_OK;
  }
  HRESULT CreateDevice(UINT uAdapter, D3DDEVTYPE eDeviceType, HWND__* hFocusWindow, DWORD dwBehaviorFlags,
                       D3DPRESENT_PARAMETERS* pParams, IDirect3DDevice9** ppDevice) override {
    HRESULT hr;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      ReadEnvLocked();
      hr = g_hrCreateDevice;
    }
    if (uAdapter != 0 || !pParams || !ppDevice) hr = D3DERR_INVALIDCALL;
    Log("CreateDevice adapter=%u type=%u window=%p flags=0x%X hr=0x%08X", uAdapter, static_cast<uint32_t>(eDeviceType),
        static_cast<void*>(hFocusWindow), dwBehaviorFlags, static_cast<uint32_t>(hr));
    if (FAILED(hr)) {
      if (ppDevice) *ppDevice = nullptr;
      std::fprintf(stderr, "[d3d9] device creation failed: 0x%08X\n", static_cast<uint32_t>(hr));
      return hr;
    }
    auto* pDevice = new CDevice(*pParams);
    {
      std::lock_guard<std::mutex> lock(g_lock);
      g_pLastDevice = pDevice;
      if (!g_bReportAdded) {
        g_bReportAdded = true;
        win32sim::AddExitReport(ExitReport);
      }
    }
    std::fprintf(stderr, "[d3d9] device created: %ux%u %s, flags 0x%X\n", pParams->BackBufferWidth,
                 pParams->BackBufferHeight, pParams->Windowed ? "windowed" : "full screen", dwBehaviorFlags);
    *ppDevice = pDevice;
    return D3D_OK;
  }

private:
  ~CDirect3D9() override = default;
  std::atomic<ULONG> m_nRef{1};
};

}  // namespace

IDirect3D9* Direct3DCreate9(UINT uSdkVersion) {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_bCreateFails || uSdkVersion != D3D_SDK_VERSION) return nullptr;
  }
  Log("Direct3DCreate9 %u", uSdkVersion);
  return new CDirect3D9();
}

namespace d3d9sim {
void Reset() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_calls.clear();
  g_mode = D3DDISPLAYMODE{1920, 1080, 60, D3DFMT_X8R8G8B8};
  g_bModeRead = true;
  g_hrMode = D3D_OK;
  g_bCreateFails = false;
  g_hrCreateDevice = D3D_OK;
  g_bCreateDeviceRead = true;
  g_hrCooperative = D3D_OK;
  g_hrReset = D3D_OK;
  g_nPresents = 0;
  g_nPaced = 0;
}
void SetDisplayMode(UINT uWidth, UINT uHeight, UINT uRefreshRate) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_bModeRead = true;
  g_mode = D3DDISPLAYMODE{uWidth, uHeight, uRefreshRate, D3DFMT_X8R8G8B8};
}
void SetDisplayModeResult(HRESULT hr) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_hrMode = hr;
}
void SetCreateFails(bool bFails) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_bCreateFails = bFails;
}
void SetCreateDeviceResult(HRESULT hr) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_bCreateDeviceRead = true;
  g_hrCreateDevice = hr;
}
void SetCooperativeLevel(HRESULT hr) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_hrCooperative = hr;
}
void SetResetResult(HRESULT hr) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_hrReset = hr;
}
std::vector<std::string> Calls() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_calls;
}
void ClearCalls() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_calls.clear();
}
size_t CountCalls(const std::string& prefix) {
  std::lock_guard<std::mutex> lock(g_lock);
  size_t n = 0;
  for (auto& c : g_calls)
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}
IDirect3DDevice9* LastDevice() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_pLastDevice;
}
uint32_t PresentCount() { return g_nPresents.load(); }
DWORD RenderState(IDirect3DDevice9* pDevice, D3DRENDERSTATETYPE eState) {
  DWORD v = 0;
  if (pDevice) pDevice->GetRenderState(eState, &v);
  return v;
}
ULONG RefCount(IDirect3DDevice9* pDevice) { return pDevice ? static_cast<CDevice*>(pDevice)->m_nRef.load() : 0; }
size_t LiveObjects() { return g_nLive.load(); }
}  // namespace d3d9sim
