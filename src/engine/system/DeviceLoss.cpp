/*
 * Ends each frame and steers the device through loss and reset. While the device is not marked
 * lost, EndFrame hands the request list over, presents and counts the frame; it then tests the
 * device and either lets the next frame go ahead, drops it, or releases resources and resets. The
 * file-wide marks carry that progress from one call to the next, so a reset that fails is tried
 * again later without a second release. Both broadcasts tell the listeners first and change the
 * lost mark afterwards.
 */
#include "engine/system/DeviceLoss.h"

#include <algorithm>
#include <vector>

#include "d3d9/d3d9.h"
#include "engine/draw/GeometryRequestManager.h"
#include "engine/draw/RequestManager.h"
#include "engine/system/RenderContext.h"
#include "engine/system/RenderHost.h"
#include "engine/system/TextureContextXenon.h"
#include "engine/system/VSync.h"
#include "win32/window.h"

namespace QX::System {

namespace {
bool g_bLost = false;
bool g_bResetRequested = false;
// True from the release of the resources until a reset has succeeded and they are made again.
bool g_bReleased = false;
// Troubled frames take turns: true means the next one is only dropped, false means it attempts the
// reset.
bool g_bAlternate = true;
DeviceResourceHooks g_hooks;
DynamicBufferHooks g_bufferHooks;
}  // namespace

void QxSystemBroadcastDeviceLost() {
  TellDeviceLostAwareLost();
  g_bLost = true;
}
void QxSystemBroadcastDeviceReset() {
  TellDeviceLostAwareReset();
  g_bLost = false;
}
bool IsDeviceLost() { return g_bLost; }
bool IsResetRequested() { return g_bResetRequested; }
void SetDeviceResourceHooks(const DeviceResourceHooks& hooks) { g_hooks = hooks; }
void SetDynamicBufferHooks(const DynamicBufferHooks& hooks) { g_bufferHooks = hooks; }
uint64_t GetFrameCounter() { return GetVSync().GetFrameCounter(); }
void ResetDeviceLossMarks() {
  g_bLost = g_bResetRequested = g_bReleased = false;
  g_bAlternate = true;
}

int32_t EndFrame(IRenderContext* pContext) {
  Draw::RequestManager& rm = Draw::RequestManager::Get();
  DeviceState& ds = DeviceState::Get();
  if (!g_bLost) {
    const uint64_t nFrame = GetVSync().GetFrameCounter();
    // The 64-bit frame number travels as low and high halves: 0x100000002 goes out as 2 and 1.
    Draw::Geometry::RequestManager::Get().FrameSync(static_cast<uint32_t>(nFrame), static_cast<uint32_t>(nFrame >> 32));
    rm.WaitIdle();
    const HRESULT hrHandOff = rm.HandOff();
    if (hrHandOff == 0 && ds.TestCooperativeLevel() >= 0) ds.Present(pContext);
    GetVSync().OnPresent();
    if (hrHandOff != 0) {
      // An overflowed frame is dropped at once, so the next frame draws again even while the
      // window stays visible.
      if (rm.HasOverflow()) EngineDebugPrint("QX::Draw::RequestManager: request arena overflow, frame dropped\n");
      rm.DropFrame();
      return 0;
    }
  }
  // Read after the hand-off branch, so a frame whose hand-off failed leaves the previous answer in
  // place.
  g_bResetRequested = pContext && pContext->IsResetRequired();
  IRenderHost* pHost = GetRenderHost();
  HWND hWnd = pHost ? pHost->GetWindow() : nullptr;
  // A minimised window skips the device test and any reset until it is restored.
  if (hWnd && (static_cast<DWORD>(GetWindowLongA(hWnd, GWL_STYLE)) & WS_MINIMIZE)) {
    rm.DropFrame();
    return 0;
  }
  const HRESULT hr = ds.TestCooperativeLevel();
  const bool bTrouble = hr < 0 || g_bResetRequested;
  if (!bTrouble) {
    if (g_bReleased) rm.DropFrame();
    else rm.Kick();
    return 0;
  }
  if (g_bAlternate) {
    g_bAlternate = false;
    rm.DropFrame();
    return 0;
  }
  g_bAlternate = true;
  EngineDebugPrint(g_bResetRequested ? "Device reset required! -----------------------\n"
                                     : "Device lost! -----------------------\n");
  // Direct3D accepts a reset only once the test reports D3DERR_DEVICENOTRESET; a device still lost
  // just drops the frame and waits.
  if ((hr == D3DERR_DEVICENOTRESET || g_bResetRequested) && pContext) {
    bool bOk = true;
    // Reset fails while default-pool resources exist, so everything goes first, but only once
    // across repeated attempts.
    if (!g_bReleased) {
      EngineDebugPrint("Releasing resources ***********************\n");
      pContext->ReleaseFrameBuffer();
      if (g_hooks.pfnRelease) g_hooks.pfnRelease();
      Texture::ReleaseAllDeviceTextures();
      if (g_bufferHooks.pfnRelease) g_bufferHooks.pfnRelease();
      QxSystemBroadcastDeviceLost();
      g_bReleased = true;
    }
    if (FAILED(pContext->ResetDevice())) {
      EngineDebugPrint("Device reset failed! -----------------------\n");
      bOk = false;
    }
    if (bOk) {
      EngineDebugPrint("Device reset success -----------------------\n");
      if (g_bReleased) {
        if (g_bufferHooks.pfnRecreate) g_bufferHooks.pfnRecreate(ds.GetDevice());
        Texture::RecreateAllDeviceTextures();
        if (g_hooks.pfnRestore) g_hooks.pfnRestore();
        pContext->CreateFrameBuffer();
        pContext->BindFrameBuffer();
        QxSystemBroadcastDeviceReset();
        g_bReleased = false;
      }
    }
  }
  rm.DropFrame();
  return 0;
}

}  // namespace QX::System
