/*
 * Collects draw callbacks and scene or clear requests in a bounded queue and replays them in order
 * on the Direct3D 9 device when QxSystemPresent runs. Creating, testing, resetting, presenting and
 * releasing the device go through RunCallbackAsTask, with a record that carries the arguments in
 * and the result back. A present that reports a lost device sets a flag, and later presents then
 * try to recover the device before they draw. The allocator and memory configuration have to be
 * set before QxSystemInitialize, which passes the first configuration word to the allocator as its
 * pool size.
 */
#include "engine/draw/QxEngine.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/MainWindow.h"
#include "app/WindowOps.h"
#include "app/settings/GfxSettings.h"
#include "core/Task.h"
#include "core/math/QxMath.h"
#include "d3d9/d3d9.h"
#include "win32/misc.h"

namespace {

enum ERequest : uint8_t { kCallback, kBeginScene, kEndScene, kClear };

// The callback and its user pointer matter only for kCallback, the flags only for kClear. The user
// pointer is held as given, so what it points to must live until the present that runs the
// callback.
struct SRequest {
  ERequest eKind;
  QxDrawCallback pfnCallback;
  void* pUser;
  uint32_t nFlags;
};

// Requests queued since the last present. Bounded so a frame that is never presented
// cannot grow it without end.
constexpr size_t kMaxRequests = 4096;

// Guards the request queue and the two clear values; the allocator, device and reset state are
// used without it.
std::mutex g_lock;
std::vector<SRequest> g_requests;
qxOrvCustomMemory* g_pAllocator = nullptr;
QxMemoryConfig g_memoryConfig = {};
IDirect3DDevice9* g_pDevice = nullptr;
D3DPRESENT_PARAMETERS g_params = {};
bool g_bResetPending = false;
D3DCOLOR g_clearColor = 0xFF000000u;
float g_fClearDepth = 1.0f;
void* g_pPoolBlock = nullptr;

// When the queue is full the new request is dropped and the earlier ones stay. A dropped kEndScene
// is made up for by the closing EndScene in QxSystemPresent.
void Push(const SRequest& r) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_requests.size() < kMaxRequests) g_requests.push_back(r);
}

uint32_t ToByte(float f) {
  // Written as a negated comparison so that NaN also gives 0.
  if (!(f > 0.0f)) return 0;
  if (f >= 1.0f) return 255;
  // Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
  return static_cast<uint32_t>(f * 255.0f + 0.5f);
}

}  // namespace

void QxMemSetAllocator(int32_t nKind, qxOrvCustomMemory* pAllocator) {
  if (nKind == 0) g_pAllocator = pAllocator;
}
qxOrvCustomMemory* QxMemGetAllocator() { return g_pAllocator; }

void QxSystemSetMemoryConfig(const QxMemoryConfig* pConfig) {
  if (!pConfig) return;
  g_memoryConfig = *pConfig;
  static const uint32_t kDefaults[3] = {0x0A000000, 0x0E000000, 0x00F00000};
  for (int i = 0; i < 3; ++i)
    if (g_memoryConfig.anWord[i] == 0) g_memoryConfig.anWord[i] = kDefaults[i];
}
const QxMemoryConfig* QxSystemGetMemoryConfig() { return &g_memoryConfig; }

void QxSystemSetup4096(uint32_t) {}
void QxSystemSetLimits(int32_t, int32_t, int32_t) {}
void QxSystemSetAddressWindow(uint32_t, uint32_t) {}

int32_t QxSystemInitialize(const QxDisplayWords& display, int32_t) {
  // With a device present a repeated call succeeds at once and ignores the new display size.
  if (g_pDevice) return 0;
  if (!g_pD3D || !g_hMainWindow) {
    OutputDebugStringA("QxSystemInitialize: no Direct3D object or window\n");
    return -1;
  }
  if (g_pAllocator) g_pAllocator->Initialise(g_memoryConfig.anWord[0]);
  const GraphicsSettings& gs = g_GraphicsSettings;
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = display.anWord[0];
  pp.BackBufferHeight = display.anWord[1];
  pp.BackBufferFormat = D3DFMT_A8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = g_hMainWindow;
  pp.Windowed = gs.m_bFullScreen ? FALSE : TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  // Direct3D 9 requires a refresh rate of 0 in windowed mode.
  pp.FullScreen_RefreshRateInHz = gs.m_bFullScreen ? static_cast<UINT>(gs.m_nRefreshRate) : 0;
  pp.PresentationInterval = gs.m_bVsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
  // The result starts as E_FAIL, so a task that never fills it in counts as a failure.
  SCreateDeviceRecord record{&pp, &g_pDevice, D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, E_FAIL};
  RunCallbackAsTask(CreateDeviceOnWindow, &record);
  if (FAILED(record.hResult) || !g_pDevice) {
    g_pDevice = nullptr;
    // A zero result without a device becomes -1, since callers read 0 as success.
    return record.hResult != 0 ? record.hResult : -1;
  }
  g_params = pp;
  return 0;
}

void QxSystemFinalize() {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_requests.clear();
  }
  if (g_pDevice) {
    SReleaseRecord record{g_pDevice, 0};
    RunCallbackAsTask(DeviceRelease, &record);
    g_pDevice = nullptr;
  }
  // The block has to go back before Shutdown ends the allocator it came from.
  if (g_pPoolBlock && g_pAllocator) g_pAllocator->Free(g_pPoolBlock);
  g_pPoolBlock = nullptr;
  if (g_pAllocator) g_pAllocator->Shutdown();
}

void QxDrawInitRequestArena(uint32_t) {}
bool QxSystemSetup2048(int32_t, int32_t) { return true; }
void QxModelInitialize(int32_t, int32_t) {}

int32_t QxSystemSetupPools(uint32_t nBytes, int32_t) {
  // A block that exists is kept whatever size is asked for now; QxSystemFinalize clears it.
  if (g_pPoolBlock) return 1;
  if (!g_pAllocator) return 0;
  g_pPoolBlock = g_pAllocator->Allocate(nBytes, 64);
  return g_pPoolBlock ? 1 : 0;
}

void QxDrawPushCallback(QxDrawCallback pfnCallback, void* pUser) {
  if (pfnCallback) Push(SRequest{kCallback, pfnCallback, pUser, 0});
}
void QxDrawBeginScene() { Push(SRequest{kBeginScene, nullptr, nullptr, 0}); }
void QxDrawEndScene() { Push(SRequest{kEndScene, nullptr, nullptr, 0}); }
void QxDrawClear(uint32_t nFlags) { Push(SRequest{kClear, nullptr, nullptr, nFlags & 7u}); }

void QxDrawSetClearColor(float r, float g, float b, float a) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Packed as D3DCOLOR, alpha highest: r 1, g 0.5, b 0, a 1 gives 0xFFFF8000.
  g_clearColor = (ToByte(a) << 24) | (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(b);
}
void QxDrawSetClearDepth(float fDepth) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_fClearDepth = fDepth;
}
void QxDrawSetViewport(float, float, float, float, float, float) {}
void QxDrawResetRenderFlags(int32_t, float) {}
void QxDrawFlipValueRing() {}
void QxShaderResetConstants() {}

void QxMatrixInitStack(void* pStorage, uint32_t nDepth) {
  QX::QxMatrixStackSet(static_cast<QX::QxMatrix*>(pStorage), nDepth);
}
void QxMatrixSetPerspective(int32_t, float, float, float) {}

int32_t QxSystemTestDevice() {
  if (!g_pDevice) return -1;
  SDeviceRecord record{g_pDevice, E_FAIL};
  RunCallbackAsTask(DeviceTestCooperativeLevel, &record);
  return record.hResult;
}

void QxSystemPresent() {
  std::vector<SRequest> requests;
  D3DCOLOR color;
  float fDepth;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // Swapping empties the queue and lets the callbacks run without the lock. A callback may
    // therefore queue requests itself; they wait for the next present.
    requests.swap(g_requests);
    // Colour and depth are read once here, so each clear of the frame uses the values set last,
    // even if it was queued before they changed.
    color = g_clearColor;
    fDepth = g_fClearDepth;
  }
  // Without a device the requests just taken are discarded.
  if (!g_pDevice) return;
  if (g_bResetPending) {
    // Keep trying to get the device back; the frame is not shown meanwhile.
    SDeviceRecord test{g_pDevice, E_FAIL};
    RunCallbackAsTask(DeviceTestCooperativeLevel, &test);
    // Direct3D accepts a reset only in this state; while the device is still lost, the attempt
    // waits for a later present.
    if (test.hResult == D3DERR_DEVICENOTRESET) {
      const GraphicsSettings& gs = g_GraphicsSettings;
      SResetDeviceRecord reset{g_pDevice, &g_params, static_cast<uint8_t>(g_params.Windowed ? 0 : 1),
                               g_params.Windowed ? (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE)
                                                 : (WS_POPUP | WS_VISIBLE),
                               gs.m_nWindowedWidth, gs.m_nWindowedHeight, 0, 0, E_FAIL};
      RunCallbackAsTask(ResetDeviceAndWindow, &reset);
      if (SUCCEEDED(reset.hResult)) g_bResetPending = false;
    }
    // After a successful reset this same call goes on to draw its requests; otherwise they are
    // lost with the frame.
    if (g_bResetPending) return;
  }
  bool bInScene = false;
  for (const SRequest& r : requests) {
    switch (r.eKind) {
      case kCallback: r.pfnCallback(g_pDevice, r.pUser); break;
      // Remembers whether the scene really opened, so that EndScene is not called after a failed
      // BeginScene.
      case kBeginScene: bInScene = SUCCEEDED(g_pDevice->BeginScene()); break;
      case kEndScene:
        if (bInScene) g_pDevice->EndScene();
        bInScene = false;
        break;
      case kClear: g_pDevice->Clear(0, nullptr, r.nFlags, color, fDepth, 0); break;
    }
  }
  // Closes a scene the queue left open, because Direct3D 9 does not allow a present between
  // BeginScene and EndScene.
  if (bInScene) g_pDevice->EndScene();
  SDeviceRecord present{g_pDevice, E_FAIL};
  RunCallbackAsTask(DevicePresent, &present);
  if (present.hResult == D3DERR_DEVICELOST) g_bResetPending = true;
}

bool QxSystemIsResetPending() { return g_bResetPending; }
