// Test control of the Direct3D 9 stand-in. Game code never includes this header.
// Environment of the headless run (docs/headless.md):
//   ORV_D3D_DISPLAY_MODE "WxH@Hz" (default 1920x1080@60): the desktop mode;
//   ORV_D3D_MODES "WxH@Hz,WxH@Hz,..." the adapter's mode list (default: a fixed list of
//     common modes up to the desktop mode);
//   ORV_D3D_FAIL_CREATE_DEVICE 1: CreateDevice fails with D3DERR_NOTAVAILABLE;
//   ORV_D3D_LOSE_DEVICE "F[:N]": after F successful presents the device is lost; it reports
//     D3DERR_DEVICELOST for N cooperative-level tests (default 3), then D3DERR_DEVICENOTRESET
//     until a Reset succeeds;
//   ORV_D3D_UNPACED 1: a synchronised Present returns at once instead of waiting for the next
//     refresh. Reset turns pacing off;
//   ORV_D3D_REFERENCE 1: the reference rasterizer draws; ORV_D3D_FRAMES "N,N,..." (turns it on
//     too) names the frames whose back buffer Present writes as ORV_D3D_FRAMES_DIR/frame_NNNNN.png,
//     by present number or as "TEXT+N", the N-th present after the first line of debugger output
//     holding TEXT; ORV_D3D_REFERENCE_FROM "TEXT": it clears and draws only from the present after
//     such a line on; ORV_D3D_FRAMES_ONLY 1: it clears and draws only the frames that are
//     written; ORV_D3D_REFERENCE_THREADS its worker threads (0: one per core).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"

namespace d3d9sim {

// Forgets the settings, scripts and the call log (objects already handed out stay valid);
// the reference rasterizer is off again.
void Reset();

// The reference rasterizer: with it on, clears, draws and copies work on the surfaces' memory
// (LockRect and GetRenderTargetData read the results) and shaders created from then on keep
// their decoded programs. Present writes the named frames (1 = the first successful present).
void SetReference(bool bOn);
bool ReferenceOn();
void SetFrameOutput(const std::string& folder, const std::vector<uint32_t>& frames);
// As ORV_D3D_FRAMES_ONLY 1: only the frames that are written are cleared and drawn.
void SetFramesOnly(bool bOn);
// Adds an entry "TEXT+N" of ORV_D3D_FRAMES (the N-th present after a debugger line holding TEXT
// is written); false for a bad entry or too many.
bool AddLineFrame(const std::string& entry);

void SetDisplayMode(UINT uWidth, UINT uHeight, UINT uRefreshRate);
// Result GetAdapterDisplayMode returns (D3D_OK by default).
void SetDisplayModeResult(HRESULT hr);
// The adapter's modes in format X8R8G8B8, in enumeration order.
void SetAdapterModes(const std::vector<D3DDISPLAYMODE>& modes);
// Direct3DCreate9 answers null while set.
void SetCreateFails(bool bFails);
// Result CreateDevice returns (D3D_OK by default).
void SetCreateDeviceResult(HRESULT hr);
// Formats CheckDeviceFormat refuses for a usage (0: any usage). By default everything but the
// depth-texture FOURCC codes ("INTZ", "RAWZ", "DF24", "DF16") is supported.
void SetFormatSupported(D3DFORMAT eFormat, DWORD dwUsage, bool bSupported);

// Cooperative level reported from now on (D3D_OK by default); D3DERR_DEVICENOTRESET holds
// until a Reset succeeds. Reset then returns hr (D3D_OK by default; failures keep the device
// not reset).
void SetCooperativeLevel(HRESULT hr);
void SetResetResult(HRESULT hr);
// Scripted loss: the device reports D3DERR_DEVICELOST for nLostTests cooperative-level tests
// (and presents), then D3DERR_DEVICENOTRESET until a Reset succeeds.
void LoseDevice(uint32_t nLostTests);
// The next nCount calls of the named device method ("CreateTexture", "Reset", "Present",
// "Lock", ...) or of the Direct3D object's "EnumAdapterModes" fail with hr (E_OUTOFMEMORY,
// E_FAIL, ...).
void InjectFailure(const std::string& method, HRESULT hr, uint32_t nCount = 1);
// Takes one injected failure of the named call (D3D_OK when none is pending); the D3DX
// stand-in's loaders ("D3DXCreateTextureFromFileInMemoryEx", ...) use it.
HRESULT TakeInjectedFailure(const char* pszMethod);

// Every call in order, as text: "CreateDevice adapter=0 type=1 window=... flags=0x44",
// "Present ...", "Clear flags=7 ...", "SetRenderState 168 0x0000000F", "SetStreamSource 0 null 0 0",
// "BeginScene", "DrawPrimitive 4 0 2", ...
std::vector<std::string> Calls();
void ClearCalls();
size_t CountCalls(const std::string& prefix);

IDirect3DDevice9* LastDevice();
// Successful presents since Reset (the headless run prints it at exit).
uint32_t PresentCount();
DWORD RenderState(IDirect3DDevice9* pDevice, D3DRENDERSTATETYPE eState);
DWORD SamplerState(IDirect3DDevice9* pDevice, DWORD dwSampler, D3DSAMPLERSTATETYPE eType);
// Live resources of a pool on the device.
size_t LiveResources(IDirect3DDevice9* pDevice, D3DPOOL ePool);
// What the device has bound (null when nothing).
IDirect3DSurface9* BoundRenderTarget(IDirect3DDevice9* pDevice, DWORD dwIndex);
IDirect3DSurface9* BoundDepthStencil(IDirect3DDevice9* pDevice);
IDirect3DBaseTexture9* BoundTexture(IDirect3DDevice9* pDevice, DWORD dwStage);
IDirect3DVertexBuffer9* BoundStream(IDirect3DDevice9* pDevice, UINT uStream);
bool InScene(IDirect3DDevice9* pDevice);
D3DPRESENT_PARAMETERS PresentParameters(IDirect3DDevice9* pDevice);
DWORD BehaviorFlags(IDirect3DDevice9* pDevice);
ULONG RefCount(IDirect3DDevice9* pDevice);
ULONG RefCount(IDirect3DResource9* pResource);
// Live objects (Direct3D objects, devices and resources not yet released to 0).
size_t LiveObjects();

// Shaders, declaration and streams the device has bound (null when nothing).
IDirect3DVertexShader9* BoundVertexShader(IDirect3DDevice9* pDevice);
IDirect3DPixelShader9* BoundPixelShader(IDirect3DDevice9* pDevice);
IDirect3DVertexDeclaration9* BoundDeclaration(IDirect3DDevice9* pDevice);
// The elements a declaration was created with, without the end marker.
std::vector<D3DVERTEXELEMENT9> DeclarationElements(IDirect3DVertexDeclaration9* pDecl);
struct StreamBinding {
  IDirect3DVertexBuffer9* pBuffer = nullptr;
  UINT uOffset = 0;
  UINT uStride = 0;
};
StreamBinding BoundStreamSource(IDirect3DDevice9* pDevice, UINT uStream);
// Float constant registers: 256 vertex, 224 pixel (zeros past the end).
constexpr UINT kVertexConstantRegisters = 256;
constexpr UINT kPixelConstantRegisters = 224;
std::array<float, 4> VertexConstant(IDirect3DDevice9* pDevice, UINT uRegister);
std::array<float, 4> PixelConstant(IDirect3DDevice9* pDevice, UINT uRegister);

// Shader code: a shader model 3.0 token stream of its kind (version token 0xFFFE0300 vertex,
// 0xFFFF0300 pixel; comments 0xFFFE with their length in bits 16-30; instructions with their
// length in bits 24-27; the end token 0x0000FFFF). The DWORD count up to and with the end
// token, or 0 when the stream is not whole within nDwords. CreateVertexShader and
// CreatePixelShader read at most kMaxShaderDwords.
constexpr uint32_t kVertexShaderCode = 0;
constexpr uint32_t kPixelShaderCode = 1;
constexpr size_t kMaxShaderDwords = 0x10000;
size_t CheckShaderCode(const DWORD* pCode, size_t nDwords, uint32_t nKind);

}  // namespace d3d9sim
