// Operations on the main window that the render core and the input drivers run on the
// window thread through RunCallbackAsTask. Each takes a pointer to its record.
#pragma once
#include <cstdint>

#include "d3d9/d3d9.h"
#include "win32/types.h"

class IDirectInputDevice8A;

struct SCreateDeviceRecord {
  D3DPRESENT_PARAMETERS* pParams;
  IDirect3DDevice9** ppDevice;
  UINT nAdapter;
  D3DDEVTYPE eDeviceType;
  HRESULT hResult;
};
// CreateDevice with the main window as focus window and behaviour flags 0x44.
void CreateDeviceOnWindow(void* pRecord);

struct SResetDeviceRecord {
  IDirect3DDevice9* pDevice;
  D3DPRESENT_PARAMETERS* pParams;
  uint8_t bFullScreen;
  DWORD dwStyle;
  int32_t nWidth;
  int32_t nHeight;
  int32_t nX;
  int32_t nY;
  HRESULT hResult;
};
void ResetDeviceAndWindow(void* pRecord);

struct SDeviceRecord {
  IDirect3DDevice9* pDevice;
  HRESULT hResult;
};
void DevicePresent(void* pRecord);
void DeviceTestCooperativeLevel(void* pRecord);

struct SReleaseRecord {
  IDirect3DDevice9* pObject;
  ULONG nCount;
};
void DeviceRelease(void* pRecord);

struct SActiveWindowRecord {
  HWND hWnd;
};
void GetActiveWindowOp(void* pRecord);

struct SInputLevelRecord {
  IDirectInputDevice8A* pDevice;
  DWORD dwLevel;
  HRESULT hResult;
};
void SetInputCooperativeLevel(void* pRecord);
void ReacquireInputDevice(void* pRecord);

struct SKeyboardSnapshotRecord {
  BYTE* pOut;  // 256 bytes
  BOOL bValid;
};
void CopyKeyboardSnapshot(void* pRecord);

// PostQuitMessage(0); the settings screen quits the game with it.
void PostQuitOp(void* pRecord);
