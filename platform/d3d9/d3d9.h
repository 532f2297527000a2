// Direct3D 9 stand-in: the object, the adapter's display mode and the device calls the
// window-thread operations make. Headless: nothing is drawn; the device records its calls
// (sim.h reads them). Reference counts are real.
#pragma once
#include "win32/types.h"

struct HWND__;

#define D3D_SDK_VERSION 32
#define D3DADAPTER_DEFAULT 0

using D3DFORMAT = uint32_t;
#define D3DFMT_UNKNOWN 0u
#define D3DFMT_A8R8G8B8 21u
#define D3DFMT_X8R8G8B8 22u
#define D3DFMT_D24S8 75u

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3, D3DDEVTYPE_NULLREF = 4 };
enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
enum D3DMULTISAMPLE_TYPE : uint32_t { D3DMULTISAMPLE_NONE = 0 };

#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020u
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040u
#define D3DCREATE_MULTITHREADED 0x00000004u
#define D3DPRESENT_INTERVAL_DEFAULT 0x00000000u
#define D3DPRESENT_INTERVAL_ONE 0x00000001u
#define D3DPRESENT_INTERVAL_IMMEDIATE 0x80000000u

#define D3DCLEAR_TARGET 0x00000001u
#define D3DCLEAR_ZBUFFER 0x00000002u
#define D3DCLEAR_STENCIL 0x00000004u

#define D3D_OK S_OK
#define D3DERR_NOTAVAILABLE (static_cast<HRESULT>(0x8876086Au))
#define D3DERR_INVALIDCALL (static_cast<HRESULT>(0x8876086Cu))
#define D3DERR_DEVICELOST (static_cast<HRESULT>(0x88760868u))
#define D3DERR_DEVICENOTRESET (static_cast<HRESULT>(0x88760869u))

using D3DCOLOR = uint32_t;

struct D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  D3DSWAPEFFECT SwapEffect;
  HWND__* hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT PresentationInterval;
};

struct D3DRECT {
  LONG x1, y1, x2, y2;
};
struct RECT;
struct RGNDATA;

struct D3DVIEWPORT9 {
  DWORD X, Y, Width, Height;
  float MinZ, MaxZ;
};

enum D3DRENDERSTATETYPE : uint32_t {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_LASTPIXEL = 16,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_POINTSIZE = 154,
  D3DRS_POINTSIZE_MIN = 155,
  D3DRS_POINTSIZE_MAX = 166,
};
#define D3DRS_STATE_COUNT 256u

class IDirect3DVertexBuffer9;
class IDirect3DDevice9;

class IDirect3D9 {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT uAdapter, D3DDISPLAYMODE* pMode) = 0;
  virtual HRESULT CreateDevice(UINT uAdapter, D3DDEVTYPE eDeviceType, HWND__* hFocusWindow, DWORD dwBehaviorFlags,
                               D3DPRESENT_PARAMETERS* pParams, IDirect3DDevice9** ppDevice) = 0;

protected:
  virtual ~IDirect3D9() = default;
};

class IDirect3DDevice9 {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* pParams) = 0;
  virtual HRESULT Present(const RECT* pSource, const RECT* pDest, HWND__* hDestWindow, const RGNDATA* pDirty) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT Clear(DWORD dwCount, const D3DRECT* pRects, DWORD dwFlags, D3DCOLOR color, float z,
                        DWORD dwStencil) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT9* pViewport) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE eState, DWORD dwValue) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE eState, DWORD* pdwValue) = 0;
  virtual HRESULT SetStreamSource(UINT uStream, IDirect3DVertexBuffer9* pBuffer, UINT uOffset, UINT uStride) = 0;

protected:
  virtual ~IDirect3DDevice9() = default;
};

IDirect3D9* Direct3DCreate9(UINT uSdkVersion);
