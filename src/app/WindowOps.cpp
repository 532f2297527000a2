/*
 * Runs Direct3D, window and input device calls that take their arguments from a caller's record
 * and write the result back into it. The records are cast from void pointers without a check, so
 * each operation must be given its own record type. The caller reads the result only after the
 * operation has run.
 */
#include "app/WindowOps.h"

#include <cstring>

#include "app/MainWindow.h"
#include "dinput/dinput.h"
#include "win32/keyboard.h"
#include "win32/messages.h"
#include "win32/window.h"

void CreateDeviceOnWindow(void* pRecord) {
  auto* r = static_cast<SCreateDeviceRecord*>(pRecord);
  // Without a Direct3D object the record still gets a failure code, and ppDevice is not written.
  if (!g_pD3D) {
    r->hResult = D3DERR_NOTAVAILABLE;
    return;
  }
  r->hResult = g_pD3D->CreateDevice(r->nAdapter, r->eDeviceType, g_hMainWindow,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, r->pParams,
                                    r->ppDevice);
}

void ResetDeviceAndWindow(void* pRecord) {
  auto* r = static_cast<SResetDeviceRecord*>(pRecord);
  r->hResult = r->pDevice->Reset(r->pParams);
  // A failed reset leaves the window's style, size and position as they were.
  if (FAILED(r->hResult)) return;
  SetWindowLongA(g_hMainWindow, GWL_STYLE, static_cast<LONG>(r->dwStyle));
  if (!r->bFullScreen) {
    RECT rc{0, 0, r->nWidth, r->nHeight};
    // Grows the client size to the outer size for the style just set. For a width of 1280, left -8
    // and right 1288 give 1296, hence the subtraction below.
    AdjustWindowRect(&rc, static_cast<DWORD>(GetWindowLongA(g_hMainWindow, GWL_STYLE)), FALSE);
    const uint32_t nAdjW = static_cast<uint32_t>(rc.right - rc.left), nAdjH = static_cast<uint32_t>(rc.bottom - rc.top);
    const uint32_t nReqW = static_cast<uint32_t>(r->nWidth), nReqH = static_cast<uint32_t>(r->nHeight);
    // The larger of outer and requested size is used, so the window never gets smaller than
    // requested.
    SetWindowPos(g_hMainWindow, HWND_NOTOPMOST, r->nX, r->nY, static_cast<int>(nAdjW > nReqW ? nAdjW : nReqW),
                 static_cast<int>(nAdjH > nReqH ? nAdjH : nReqH), 0);
  }
  UpdateWindow(g_hMainWindow);
  SetFocus(g_hMainWindow);
}

void DevicePresent(void* pRecord) {
  auto* r = static_cast<SDeviceRecord*>(pRecord);
  r->hResult = r->pDevice->Present(nullptr, nullptr, g_hMainWindow, nullptr);
}

// D3DERR_DEVICENOTRESET means a reset may be tried now; D3DERR_DEVICELOST means it is still too
// early.
void DeviceTestCooperativeLevel(void* pRecord) {
  auto* r = static_cast<SDeviceRecord*>(pRecord);
  r->hResult = r->pDevice->TestCooperativeLevel();
}

void DeviceRelease(void* pRecord) {
  auto* r = static_cast<SReleaseRecord*>(pRecord);
  // A count of 0 means the object is gone and the record's pointer is dead.
  r->nCount = r->pObject->Release();
}

void GetActiveWindowOp(void* pRecord) { static_cast<SActiveWindowRecord*>(pRecord)->hWnd = GetActiveWindow(); }

void SetInputCooperativeLevel(void* pRecord) {
  auto* r = static_cast<SInputLevelRecord*>(pRecord);
  r->hResult = r->pDevice->SetCooperativeLevel(g_hMainWindow, r->dwLevel);
}

void ReacquireInputDevice(void* pRecord) {
  auto* r = static_cast<SInputLevelRecord*>(pRecord);
  // DirectInput refuses to change the cooperative level of an acquired device, so it is released
  // first. hResult reports the level change, not the Acquire that follows.
  r->pDevice->Unacquire();
  r->hResult = r->pDevice->SetCooperativeLevel(g_hMainWindow, r->dwLevel);
  r->pDevice->Acquire();
}

void CopyKeyboardSnapshot(void* pRecord) {
  auto* r = static_cast<SKeyboardSnapshotRecord*>(pRecord);
  // Copies the whole snapshot even when it is not valid, so the caller must check bValid.
  std::memcpy(r->pOut, g_abKeyboardSnapshot, sizeof(g_abKeyboardSnapshot));
  r->bValid = g_bKeyboardSnapshotValid;
}

// WM_QUIT goes to the calling thread's queue, so this must run on the thread that pumps the
// window's messages.
void PostQuitOp(void*) { PostQuitMessage(0); }
