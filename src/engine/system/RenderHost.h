// What the render context needs of the application: the Direct3D object, the game window and
// the desktop mode that the window set-up made, the window-thread device operations (each run
// through the task wrapper with its record) and the display settings. The application installs
// one before the engine starts; the engine never links the application.
#pragma once
#include <cstdint>

#include "d3d9/d3d9.h"

namespace QX::System {

struct DisplaySettings;

class IRenderHost {
public:
  virtual IDirect3D9* GetDirect3D() = 0;
  virtual HWND__* GetWindow() = 0;
  virtual D3DDISPLAYMODE* GetDesktopMode() = 0;
  // CreateDevice on the game window with behaviour flags 0x44.
  virtual HRESULT CreateDevice(UINT uAdapter, D3DDEVTYPE eType, D3DPRESENT_PARAMETERS* pParams,
                               IDirect3DDevice9** ppDevice) = 0;
  // Reset; only on success the window gets the style and, when not exclusive, is placed at
  // (x, y) with at least the client size.
  virtual HRESULT ResetDevice(IDirect3DDevice9* pDevice, D3DPRESENT_PARAMETERS* pParams, bool bExclusive,
                              DWORD dwStyle, int32_t nWidth, int32_t nHeight, int32_t nX, int32_t nY) = 0;
  virtual HRESULT Present(IDirect3DDevice9* pDevice) = 0;
  virtual HRESULT TestCooperativeLevel(IDirect3DDevice9* pDevice) = 0;
  virtual ULONG ReleaseDevice(IDirect3DDevice9* pDevice) = 0;
  // The shell's current full-screen flag before the device exists.
  virtual int32_t GetCurrentFullScreen() = 0;
  // Copies the shell's requested values into the record (the rest is left alone).
  virtual void ReadDisplaySettings(DisplaySettings& settings) = 0;
  // Hands the applied and derived values back (render size, aspect ratio for the cameras,
  // current full-screen flag).
  virtual void PublishDisplaySettings(const DisplaySettings& settings) = 0;

protected:
  ~IRenderHost() = default;
};

void SetRenderHost(IRenderHost* pHost);
IRenderHost* GetRenderHost();
// The engine's display-settings record.
DisplaySettings& GetDisplaySettings();

}  // namespace QX::System
