// Direct3D 9 stand-in: the object with its adapter, format checks and mode list, and a headless
// device. The device keeps render and sampler states, bound targets, streams, textures, shaders
// and the resources of each pool (locks hand out real memory) and records its calls in order
// (sim.h reads them, scripts device loss and injects failures). Nothing is drawn unless the
// reference rasterizer is on (sim.h, docs/headless.md): then draws, clears and copies work on
// the surfaces' memory and named frames are written as PNG files. Reference counts are real.
// Every call may come from any thread.
#pragma once
#include "win32/types.h"

// Only pointers to this type appear below, so the incomplete declaration is enough and no window
// header is needed.
struct HWND__;

#define D3D_SDK_VERSION 32
#define D3DADAPTER_DEFAULT 0

using D3DFORMAT = uint32_t;
// The codes keep the numeric values of Direct3D 9, so a format number stored in data can be cast
// straight to D3DFORMAT. D3DFORMAT is a plain integer rather than an enum, which lets FOURCC codes
// share the same type.
#define D3DFMT_UNKNOWN 0u
#define D3DFMT_R8G8B8 20u
#define D3DFMT_A8R8G8B8 21u
#define D3DFMT_X8R8G8B8 22u
#define D3DFMT_R5G6B5 23u
#define D3DFMT_A1R5G5B5 25u
#define D3DFMT_A4R4G4B4 26u
#define D3DFMT_X1R5G5B5 24u
#define D3DFMT_A8 28u
#define D3DFMT_X4R4G4B4 30u
#define D3DFMT_A8B8G8R8 32u
#define D3DFMT_X8B8G8R8 33u
#define D3DFMT_G16R16 34u
#define D3DFMT_A2R10G10B10 35u
#define D3DFMT_A16B16G16R16 36u
#define D3DFMT_L8 50u
#define D3DFMT_A8L8 51u
#define D3DFMT_V8U8 60u
#define D3DFMT_X8L8V8U8 62u
#define D3DFMT_Q8W8V8U8 63u
#define D3DFMT_V16U16 64u
#define D3DFMT_L16 81u
#define D3DFMT_D24FS8 83u
#define D3DFMT_Q16W16V16U16 110u
#define D3DFMT_D16 80u
#define D3DFMT_D24S8 75u
#define D3DFMT_D24X8 77u
#define D3DFMT_INDEX16 101u
#define D3DFMT_INDEX32 102u
#define D3DFMT_R16F 111u
#define D3DFMT_G16R16F 112u
#define D3DFMT_A16B16G16R16F 113u
#define D3DFMT_R32F 114u
#define D3DFMT_G32R32F 115u
#define D3DFMT_A32B32G32R32F 116u
// Each argument is narrowed to uint8_t before it is widened, otherwise a negative char would
// sign-extend and fill the higher bytes. The first character lands in the lowest byte: 'D', 'X',
// 'T', '1' (0x44, 0x58, 0x54, 0x31) gives 0x31545844.
#define MAKEFOURCC(a, b, c, d)                                                                               \
  (static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) | \
   (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24))
// These formats store blocks of 4 by 4 texels, 8 bytes a block for DXT1 and 16 for the other two.
// A 64 by 64 DXT1 level is 16 * 16 * 8 = 2048 bytes, so size arithmetic per texel does not work
// here.
#define D3DFMT_DXT1 MAKEFOURCC('D', 'X', 'T', '1')
#define D3DFMT_DXT3 MAKEFOURCC('D', 'X', 'T', '3')
#define D3DFMT_DXT5 MAKEFOURCC('D', 'X', 'T', '5')

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3, D3DDEVTYPE_NULLREF = 4 };
enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
enum D3DMULTISAMPLE_TYPE : uint32_t { D3DMULTISAMPLE_NONE = 0 };
// The pool decides what a resource goes through on Reset: by the Direct3D 9 rules default-pool
// resources must be released first, while those of the other pools survive.
enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };
enum D3DRESOURCETYPE : uint32_t {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VOLUMETEXTURE = 4,
  D3DRTYPE_CUBETEXTURE = 5,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};
// Draw calls take a count of primitives, not vertices, and the type sets the conversion. Ten
// triangles need 30 vertices as a list but 12 as a strip or fan; ten lines need 20 as a list and
// 11 as a strip.
enum D3DPRIMITIVETYPE : uint32_t {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};
enum D3DBACKBUFFER_TYPE : uint32_t { D3DBACKBUFFER_TYPE_MONO = 0 };
// The faces run from 0 to 5 without gaps, so a loop counter can be cast to a face.
enum D3DCUBEMAP_FACES : uint32_t {
  D3DCUBEMAP_FACE_POSITIVE_X = 0,
  D3DCUBEMAP_FACE_NEGATIVE_X = 1,
  D3DCUBEMAP_FACE_POSITIVE_Y = 2,
  D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
  D3DCUBEMAP_FACE_POSITIVE_Z = 4,
  D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

// Behaviour flags are single bits to be combined with OR. Direct3D 9 expects exactly one vertex
// processing mode among them.
#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020u
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040u
#define D3DCREATE_MULTITHREADED 0x00000004u
// These are codes, not a number of frames to compare or count with: IMMEDIATE is the top bit alone
// and so the largest value.
#define D3DPRESENT_INTERVAL_DEFAULT 0x00000000u
#define D3DPRESENT_INTERVAL_ONE 0x00000001u
#define D3DPRESENT_INTERVAL_IMMEDIATE 0x80000000u

// Usage bits can be combined, but Direct3D 9 accepts RENDERTARGET and DEPTHSTENCIL only with the
// default pool.
#define D3DUSAGE_RENDERTARGET 0x00000001u
#define D3DUSAGE_DEPTHSTENCIL 0x00000002u
#define D3DUSAGE_WRITEONLY 0x00000008u
#define D3DUSAGE_DYNAMIC 0x00000200u
#define D3DUSAGE_AUTOGENMIPMAP 0x00000400u

// DISCARD gives up the old contents, so everything needed must be written again. NOOVERWRITE is a
// promise by the caller not to touch data that earlier draws still use; breaking it corrupts those
// draws.
#define D3DLOCK_READONLY 0x00000010u
#define D3DLOCK_DISCARD 0x00002000u
#define D3DLOCK_NOOVERWRITE 0x00001000u

#define D3DCLEAR_TARGET 0x00000001u
#define D3DCLEAR_ZBUFFER 0x00000002u
#define D3DCLEAR_STENCIL 0x00000004u

#define D3D_OK S_OK
// Failure codes have the top bit set, which is what makes an HRESULT negative. The literals are
// unsigned, hence the casts.
#define D3DERR_WRONGTEXTUREFORMAT (static_cast<HRESULT>(0x88760818u))
#define D3DERR_NOTFOUND (static_cast<HRESULT>(0x88760866u))
// In the Direct3D 9 protocol DEVICELOST means that Reset cannot work yet, and DEVICENOTRESET that
// the device is back and waits for Reset. A frame loop has to tell the two apart.
#define D3DERR_DEVICELOST (static_cast<HRESULT>(0x88760868u))
#define D3DERR_DEVICENOTRESET (static_cast<HRESULT>(0x88760869u))
#define D3DERR_NOTAVAILABLE (static_cast<HRESULT>(0x8876086Au))
#define D3DERR_OUTOFVIDEOMEMORY (static_cast<HRESULT>(0x8876017Cu))
#define D3DERR_INVALIDCALL (static_cast<HRESULT>(0x8876086Cu))

using D3DCOLOR = uint32_t;

struct D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  D3DFORMAT Format;
};

// CreateDevice and Reset take this by non-const pointer because Direct3D 9 may fill fields in,
// such as a back buffer size of 0 in windowed mode. Don't assume that the values are unchanged
// after the call.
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

// The right and bottom edges are exclusive, so the width is x2 - x1. Clear takes this type, while
// the other rectangle parameters use RECT.
struct D3DRECT {
  LONG x1, y1, x2, y2;
};
// Declared by name only, since the interfaces just pass pointers. Code that fills in or reads one
// needs the full definition from elsewhere.
struct RECT;
struct RGNDATA;
struct POINT;

struct D3DVIEWPORT9 {
  DWORD X, Y, Width, Height;
  float MinZ, MaxZ;
};

// Pitch is the distance in bytes between rows and may be larger than the width times the texel
// size. Step from row to row by Pitch, never by the computed width.
struct D3DLOCKED_RECT {
  INT Pitch;
  void* pBits;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  UINT Width;
  UINT Height;
};

struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  DWORD FVF;
};

// Format carries the index width here: D3DFMT_INDEX16 means 2 bytes per index and D3DFMT_INDEX32
// means 4. Size is in bytes.
struct D3DINDEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
};

// Offset counts bytes from the start of a vertex within its stream. Arrays of these elements are
// passed without a count, so the end marker below is what stops a reader.
struct D3DVERTEXELEMENT9 {
  WORD Stream;
  WORD Offset;
  BYTE Type;
  BYTE Method;
  BYTE Usage;
  BYTE UsageIndex;
};
#define D3DDECLTYPE_UNUSED 17
// Expands to a braced initializer, so it works only as the last entry of an array initializer.
// Leaving it out lets a reader run past the array.
#define D3DDECL_END() {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}

// Each channel maps an 8-bit level to a 16-bit output. An unchanged picture uses i * 257 for entry
// i, so that 255 becomes 65535.
struct D3DGAMMARAMP {
  WORD red[256];
  WORD green[256];
  WORD blue[256];
};

// Values are passed as DWORD even where the state is a float: POINTSIZE and its limits,
// SLOPESCALEDEPTHBIAS and DEPTHBIAS take the bit pattern of the float, so 1.0f is passed as
// 0x3F800000 and not as 1.
enum D3DRENDERSTATETYPE : uint32_t {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_SHADEMODE = 9,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_LASTPIXEL = 16,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_DITHERENABLE = 26,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_FOGENABLE = 28,
  D3DRS_STENCILENABLE = 52,
  D3DRS_STENCILFAIL = 53,
  D3DRS_STENCILZFAIL = 54,
  D3DRS_STENCILPASS = 55,
  D3DRS_STENCILFUNC = 56,
  D3DRS_STENCILREF = 57,
  D3DRS_STENCILMASK = 58,
  D3DRS_STENCILWRITEMASK = 59,
  D3DRS_TEXTUREFACTOR = 60,
  D3DRS_LIGHTING = 137,
  D3DRS_POINTSIZE = 154,
  D3DRS_POINTSIZE_MIN = 155,
  D3DRS_POINTSPRITEENABLE = 156,
  D3DRS_POINTSIZE_MAX = 166,
  D3DRS_COLORWRITEENABLE = 168,
  D3DRS_BLENDOP = 171,
  D3DRS_SCISSORTESTENABLE = 174,
  D3DRS_SLOPESCALEDEPTHBIAS = 175,
  // When this is on, the CCW states apply to counter-clockwise faces and the plain stencil states
  // to clockwise ones. Reference value and masks have no CCW twin and serve both.
  D3DRS_TWOSIDEDSTENCILMODE = 185,
  D3DRS_CCW_STENCILFAIL = 186,
  D3DRS_CCW_STENCILZFAIL = 187,
  D3DRS_CCW_STENCILPASS = 188,
  D3DRS_CCW_STENCILFUNC = 189,
  // The masks for render targets 1 to 3 are consecutive, but the one for target 0 is 168. A mask
  // state for target i is therefore 189 + i only from i = 1 on.
  D3DRS_COLORWRITEENABLE1 = 190,
  D3DRS_COLORWRITEENABLE2 = 191,
  D3DRS_COLORWRITEENABLE3 = 192,
  D3DRS_BLENDFACTOR = 193,
  D3DRS_SRGBWRITEENABLE = 194,
  D3DRS_DEPTHBIAS = 195,
  // While this is off, the alpha channel follows SRCBLEND, DESTBLEND and BLENDOP, and the three
  // alpha states after it have no effect.
  D3DRS_SEPARATEALPHABLENDENABLE = 206,
  D3DRS_SRCBLENDALPHA = 207,
  D3DRS_DESTBLENDALPHA = 208,
  D3DRS_BLENDOPALPHA = 209,
};
// Large enough for a table indexed directly by state number, as the highest state above is 209.
// The numbers have gaps, so many entries of such a table belong to no named state.
#define D3DRS_STATE_COUNT 256u

enum D3DSAMPLERSTATETYPE : uint32_t {
  D3DSAMP_ADDRESSU = 1,
  D3DSAMP_ADDRESSV = 2,
  D3DSAMP_ADDRESSW = 3,
  D3DSAMP_BORDERCOLOR = 4,
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
  D3DSAMP_MIPFILTER = 7,
  // MIPMAPLODBIAS is another float passed as its bit pattern.
  D3DSAMP_MIPMAPLODBIAS = 8,
  // Names the largest mip level that may be used, counted from 0 at full size, so a higher number
  // means a coarser texture.
  D3DSAMP_MAXMIPLEVEL = 9,
  D3DSAMP_MAXANISOTROPY = 10,
  D3DSAMP_SRGBTEXTURE = 11,
};
// State numbers start at 1, so entry 0 of a table with this size stays unused.
#define D3DSAMP_STATE_COUNT 14u
// Sampler indices: 0 to 15 pixel samplers, D3DDMAPSAMPLER, then 4 vertex samplers.
#define D3DDMAPSAMPLER 256u
#define D3DVERTEXTEXTURESAMPLER0 257u
// 16 pixel samplers, the displacement sampler and 4 vertex samplers make 21. Sampler numbers jump
// from 15 to 256, so they can't index a table of this size directly; 256 to 260 have to be moved
// down to 16 to 20 first.
#define D3DSAMPLER_SLOTS 21u

// Declared early because the resource base returns its device before the device class is defined.
class IDirect3DDevice9;

// Common base of the stand-in's resources: reference counting and the owning device.
class IDirect3DResource9 {
public:
  // There is no IUnknown base and no QueryInterface, so the virtual table differs from that of the
  // Windows interfaces. Callers must be compiled against these declarations.
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // By COM convention a returned interface carries a reference of its own, which the caller has to
  // release. This goes for the other getters with a pointer-to-pointer parameter too.
  virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
  virtual D3DRESOURCETYPE GetType() = 0;

protected:
  // Protected, so deleting through an interface pointer doesn't compile and Release stays the way
  // to give an object up.
  virtual ~IDirect3DResource9() = default;
};

class IDirect3DSurface9 : public IDirect3DResource9 {
public:
  virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
  // A null pRect means the whole surface. Pair each successful lock with UnlockRect, and don't use
  // pBits after that.
  virtual HRESULT LockRect(D3DLOCKED_RECT* pLocked, const RECT* pRect, DWORD dwFlags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
  virtual DWORD GetLevelCount() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
  // Each level halves both sides, but not below 1: level 3 of a 256 by 16 texture is 32 by 2, and
  // level 5 is 8 by 1.
  virtual HRESULT GetLevelDesc(UINT uLevel, D3DSURFACE_DESC* pDesc) = 0;
  virtual HRESULT GetSurfaceLevel(UINT uLevel, IDirect3DSurface9** ppSurface) = 0;
  virtual HRESULT LockRect(UINT uLevel, D3DLOCKED_RECT* pLocked, const RECT* pRect, DWORD dwFlags) = 0;
  virtual HRESULT UnlockRect(UINT uLevel) = 0;
};

class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
public:
  virtual HRESULT GetLevelDesc(UINT uLevel, D3DSURFACE_DESC* pDesc) = 0;
  virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES eFace, UINT uLevel, IDirect3DSurface9** ppSurface) = 0;
  virtual HRESULT LockRect(D3DCUBEMAP_FACES eFace, UINT uLevel, D3DLOCKED_RECT* pLocked, const RECT* pRect,
                           DWORD dwFlags) = 0;
  virtual HRESULT UnlockRect(D3DCUBEMAP_FACES eFace, UINT uLevel) = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
public:
  // In Direct3D 9, offset 0 with size 0 locks the whole buffer. Both are in bytes.
  virtual HRESULT Lock(UINT uOffset, UINT uSize, void** ppData, DWORD dwFlags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
public:
  virtual HRESULT Lock(UINT uOffset, UINT uSize, void** ppData, DWORD dwFlags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) = 0;
};

// These three add no methods. Being separate types, they keep a vertex shader from being bound
// where a pixel shader is expected.
class IDirect3DVertexDeclaration9 : public IDirect3DResource9 {};
class IDirect3DVertexShader9 : public IDirect3DResource9 {};
class IDirect3DPixelShader9 : public IDirect3DResource9 {};

class IDirect3D9 {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT uAdapter, D3DDISPLAYMODE* pMode) = 0;
  // Gives the bound for EnumAdapterModes: uMode runs from 0 to this count minus 1, with the same
  // adapter and format in both calls.
  virtual UINT GetAdapterModeCount(UINT uAdapter, D3DFORMAT eFormat) = 0;
  virtual HRESULT EnumAdapterModes(UINT uAdapter, D3DFORMAT eFormat, UINT uMode, D3DDISPLAYMODE* pMode) = 0;
  virtual HRESULT CheckDeviceFormat(UINT uAdapter, D3DDEVTYPE eDeviceType, D3DFORMAT eAdapterFormat, DWORD dwUsage,
                                    D3DRESOURCETYPE eType, D3DFORMAT eCheckFormat) = 0;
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
  // The usual order is to release default-pool resources, call Reset, then create them again and
  // set all states anew, since a successful Direct3D 9 Reset returns states to their defaults.
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* pParams) = 0;
  virtual HRESULT Present(const RECT* pSource, const RECT* pDest, HWND__* hDestWindow, const RGNDATA* pDirty) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // With a count of 0 and null pRects the clear covers the whole viewport, not necessarily the
  // whole target. The flags choose which of color, z and dwStencil are used.
  virtual HRESULT Clear(DWORD dwCount, const D3DRECT* pRects, DWORD dwFlags, D3DCOLOR color, float z,
                        DWORD dwStencil) = 0;
  // In Direct3D 9, SetRenderTarget for index 0 resets the viewport to the full target, so a
  // smaller viewport has to be set after the target.
  virtual HRESULT SetViewport(const D3DVIEWPORT9* pViewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT9* pViewport) = 0;
  virtual HRESULT SetScissorRect(const RECT* pRect) = 0;
  virtual HRESULT GetScissorRect(RECT* pRect) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE eState, DWORD dwValue) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE eState, DWORD* pdwValue) = 0;
  virtual HRESULT SetSamplerState(DWORD dwSampler, D3DSAMPLERSTATETYPE eType, DWORD dwValue) = 0;
  virtual HRESULT GetSamplerState(DWORD dwSampler, D3DSAMPLERSTATETYPE eType, DWORD* pdwValue) = 0;
  virtual void SetGammaRamp(UINT uSwapChain, DWORD dwFlags, const D3DGAMMARAMP* pRamp) = 0;

  // Resources. Default-pool resources keep Reset from succeeding while they live.
  virtual HRESULT CreateTexture(UINT uWidth, UINT uHeight, UINT uLevels, DWORD dwUsage, D3DFORMAT eFormat,
                                D3DPOOL ePool, IDirect3DTexture9** ppTexture, HANDLE* pShared) = 0;
  // In Direct3D 9, uLevels 0 asks for the full mip chain: an edge of 256 gives 9 levels, from 256
  // down to 1.
  virtual HRESULT CreateCubeTexture(UINT uEdge, UINT uLevels, DWORD dwUsage, D3DFORMAT eFormat, D3DPOOL ePool,
                                    IDirect3DCubeTexture9** ppTexture, HANDLE* pShared) = 0;
  virtual HRESULT CreateVertexBuffer(UINT uLength, DWORD dwUsage, DWORD dwFVF, D3DPOOL ePool,
                                     IDirect3DVertexBuffer9** ppBuffer, HANDLE* pShared) = 0;
  // uLength is in bytes: 36 indices of 16 bits need 72.
  virtual HRESULT CreateIndexBuffer(UINT uLength, DWORD dwUsage, D3DFORMAT eFormat, D3DPOOL ePool,
                                    IDirect3DIndexBuffer9** ppBuffer, HANDLE* pShared) = 0;
  virtual HRESULT CreateRenderTarget(UINT uWidth, UINT uHeight, D3DFORMAT eFormat, D3DMULTISAMPLE_TYPE eMulti,
                                     DWORD dwQuality, BOOL bLockable, IDirect3DSurface9** ppSurface,
                                     HANDLE* pShared) = 0;
  virtual HRESULT CreateDepthStencilSurface(UINT uWidth, UINT uHeight, D3DFORMAT eFormat, D3DMULTISAMPLE_TYPE eMulti,
                                            DWORD dwQuality, BOOL bDiscard, IDirect3DSurface9** ppSurface,
                                            HANDLE* pShared) = 0;
  virtual HRESULT CreateOffscreenPlainSurface(UINT uWidth, UINT uHeight, D3DFORMAT eFormat, D3DPOOL ePool,
                                              IDirect3DSurface9** ppSurface, HANDLE* pShared) = 0;
  virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pElements,
                                          IDirect3DVertexDeclaration9** ppDecl) = 0;
  // No length is passed; the shader's token stream must hold its own end token.
  virtual HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) = 0;
  virtual HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) = 0;

  // Targets.
  virtual HRESULT GetBackBuffer(UINT uSwapChain, UINT uIndex, D3DBACKBUFFER_TYPE eType,
                                IDirect3DSurface9** ppSurface) = 0;
  virtual HRESULT GetRenderTarget(DWORD dwIndex, IDirect3DSurface9** ppSurface) = 0;
  // Direct3D 9 lets a null surface unbind indices above 0, but index 0 must keep a target.
  virtual HRESULT SetRenderTarget(DWORD dwIndex, IDirect3DSurface9* pSurface) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppSurface) = 0;
  virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* pSurface) = 0;
  // The read-back path: Direct3D 9 wants pDest in system memory with the size and format of
  // pTarget.
  virtual HRESULT GetRenderTargetData(IDirect3DSurface9* pTarget, IDirect3DSurface9* pDest) = 0;
  virtual HRESULT UpdateSurface(IDirect3DSurface9* pSource, const RECT* pSourceRect, IDirect3DSurface9* pDest,
                                const POINT* pDestPoint) = 0;
  virtual HRESULT StretchRect(IDirect3DSurface9* pSource, const RECT* pSourceRect, IDirect3DSurface9* pDest,
                              const RECT* pDestRect, DWORD dwFilter) = 0;

  // Bindings and draws.
  virtual HRESULT SetTexture(DWORD dwStage, IDirect3DBaseTexture9* pTexture) = 0;
  virtual HRESULT GetTexture(DWORD dwStage, IDirect3DBaseTexture9** ppTexture) = 0;
  virtual HRESULT SetStreamSource(UINT uStream, IDirect3DVertexBuffer9* pBuffer, UINT uOffset, UINT uStride) = 0;
  virtual HRESULT SetStreamSourceFreq(UINT uStream, UINT uSetting) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9* pIndices) = 0;
  virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) = 0;
  virtual HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) = 0;
  virtual HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) = 0;
  // Start and count are in registers of four floats, so a 4 by 4 matrix takes a count of 4 and
  // reads 16 floats.
  virtual HRESULT SetVertexShaderConstantF(UINT uStart, const float* pData, UINT uVector4fCount) = 0;
  virtual HRESULT SetPixelShaderConstantF(UINT uStart, const float* pData, UINT uVector4fCount) = 0;
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE eType, UINT uStartVertex, UINT uPrimitiveCount) = 0;
  // nBaseVertex is added to each index after it is read: index 3 with base 100 fetches vertex 103.
  // uMinIndex and uNumVertices describe the range of indices before that addition.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE eType, INT nBaseVertex, UINT uMinIndex, UINT uNumVertices,
                                       UINT uStartIndex, UINT uPrimitiveCount) = 0;
  // Vertices come from the caller's memory instead of a bound stream. Direct3D 9 leaves stream 0
  // unbound afterwards, so set it again before the next buffered draw.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE eType, UINT uPrimitiveCount, const void* pVertices,
                                  UINT uStride) = 0;
  virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE eType, UINT uMinIndex, UINT uNumVertices,
                                         UINT uPrimitiveCount, const void* pIndices, D3DFORMAT eIndexFormat,
                                         const void* pVertices, UINT uStride) = 0;

protected:
  virtual ~IDirect3DDevice9() = default;
};

IDirect3D9* Direct3DCreate9(UINT uSdkVersion);

// Performance markers (recorded in the call log).
int D3DPERF_BeginEvent(D3DCOLOR color, const char16_t* pszName);
// Closes the innermost open event, so begin and end calls must balance on every path.
int D3DPERF_EndEvent();
void D3DPERF_SetMarker(D3DCOLOR color, const char16_t* pszName);
// Nonzero while something records the markers and events (a call log is kept).
DWORD D3DPERF_GetStatus();
