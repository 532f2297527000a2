// A render host over the Direct3D stand-in for the engine's tests: a window of the win32
// stand-in, the device operations called directly, and settings the test sets.
#pragma once
#include <string>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9/sim.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/system/DisplaySettings.h"
#include "engine/system/RenderHost.h"
#include "win32/sim.h"
#include "win32/window.h"

namespace enginetest {

class TestHost final : public QX::System::IRenderHost {
public:
  TestHost() {
    d3d9sim::Reset();
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    m_pD3D->GetAdapterDisplayMode(0, &m_desktop);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "EngineTestClass";
    RegisterClassExA(&wc);
    // The size given is the outer one, frame and caption included: 1286 x 749 is 6 and 29 more
    // than the 1280 x 720 InstallTestHost requests.
    m_hWnd = CreateWindowExA(0, "EngineTestClass", "engine test", WS_CAPTION | WS_VISIBLE, 0, 0, 1286, 749, nullptr,
                             nullptr, nullptr, nullptr);
  }
  ~TestHost() {
    DestroyWindow(m_hWnd);
    m_pD3D->Release();
  }
  IDirect3D9* GetDirect3D() override { return m_pD3D; }
  HWND__* GetWindow() override { return m_hWnd; }
  D3DDISPLAYMODE* GetDesktopMode() override { return &m_desktop; }
  HRESULT CreateDevice(UINT a, D3DDEVTYPE t, D3DPRESENT_PARAMETERS* p, IDirect3DDevice9** pp) override {
    // Copied before the call, because CreateDevice may write adjusted values back through p.
    m_createParams = *p;
    return m_pD3D->CreateDevice(a, t, m_hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, p, pp);
  }
  // The window arguments are ignored, so a reset never moves or restyles the window.
  HRESULT ResetDevice(IDirect3DDevice9* d, D3DPRESENT_PARAMETERS* p, bool, DWORD, int32_t, int32_t, int32_t,
                      int32_t) override {
    // Counted before the attempt, so a reset that fails counts too.
    ++m_nResets;
    return d->Reset(p);
  }
  HRESULT Present(IDirect3DDevice9* d) override { return d->Present(nullptr, nullptr, m_hWnd, nullptr); }
  HRESULT TestCooperativeLevel(IDirect3DDevice9* d) override { return d->TestCooperativeLevel(); }
  ULONG ReleaseDevice(IDirect3DDevice9* d) override { return d->Release(); }
  int32_t GetCurrentFullScreen() override { return m_requested.bRequestFullScreen; }
  // Copies field by field: a setting without a line here never reaches the engine from
  // m_requested.
  void ReadDisplaySettings(QX::System::DisplaySettings& s) override {
    s.bRequestFullScreen = m_requested.bRequestFullScreen;
    s.nFullWidth = m_requested.nFullWidth;
    s.nFullHeight = m_requested.nFullHeight;
    s.nWindowWidth = m_requested.nWindowWidth;
    s.nWindowHeight = m_requested.nWindowHeight;
    s.nRefreshRate = m_requested.nRefreshRate;
    s.bVsync = m_requested.bVsync;
    s.fScale = m_requested.fScale;
    s.nAspectKind = m_requested.nAspectKind;
    s.bFakeFullScreen = m_requested.bFakeFullScreen;
  }
  // Kept apart from m_requested, so publishing does not alter the next read.
  void PublishDisplaySettings(const QX::System::DisplaySettings& s) override { m_published = s; }

  IDirect3D9* m_pD3D = nullptr;
  HWND m_hWnd = nullptr;
  D3DDISPLAYMODE m_desktop{};
  D3DPRESENT_PARAMETERS m_createParams{};
  QX::System::DisplaySettings m_requested;
  QX::System::DisplaySettings m_published;
  int m_nResets = 0;
};

// Index of the first call starting with prefix at or after nFrom, or -1.
inline int FindCall(const std::vector<std::string>& calls, const std::string& prefix, size_t nFrom = 0) {
  // A call shorter than prefix does not match, and nFrom past the end gives -1. To find the next
  // match, pass the last index plus one.
  for (size_t i = nFrom; i < calls.size(); ++i)
    if (calls[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  return -1;
}

// A 1280x720 windowed host with 48 MiB of engine memory, installed as the render host.
inline TestHost* InstallTestHost() {
  // The caller owns the host and must uninstall it with QxSystemSetRenderHost(nullptr) before
  // deleting it.
  TestHost* pHost = new TestHost();
  pHost->m_requested.nWindowWidth = 1280;
  pHost->m_requested.nWindowHeight = 720;
  QxMemSetAllocator(0, nullptr);
  QxMemoryConfig config{{0x3000000, 0, 0, 0, 0, 0}};
  QxMemConfigure(&config);
  QxSystemSetRenderHost(pHost);
  return pHost;
}

}  // namespace enginetest
