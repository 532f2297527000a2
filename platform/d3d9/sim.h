// Test control of the Direct3D 9 stand-in. Game code never includes this header.
// Environment of the headless run: ORV_D3D_DISPLAY_MODE ("WxH@Hz", default 1920x1080@60)
// ORV_D3D_FAIL_CREATE_DEVICE (1: CreateDevice fails with D3DERR_NOTAVAILABLE) and
// ORV_D3D_UNPACED (1: a synchronised Present returns at once instead of waiting for the
// next refresh). Reset turns pacing off.
#pragma once
#include <string>
#include <vector>

#include "d3d9/d3d9.h"

namespace d3d9sim {

// Forgets the settings and the call log (objects already handed out stay valid).
void Reset();

void SetDisplayMode(UINT uWidth, UINT uHeight, UINT uRefreshRate);
// Result GetAdapterDisplayMode returns (D3D_OK by default).
void SetDisplayModeResult(HRESULT hr);
// Direct3DCreate9 answers null while set.
void SetCreateFails(bool bFails);
// Result CreateDevice returns (D3D_OK by default).
void SetCreateDeviceResult(HRESULT hr);
// Results TestCooperativeLevel reports from now on (D3D_OK by default) and Reset returns.
void SetCooperativeLevel(HRESULT hr);
void SetResetResult(HRESULT hr);

// Every device call in order, as text: "CreateDevice adapter=0 type=1 window=... flags=0x44",
// "Present", "Clear flags=7", "SetRenderState 16 0", "SetStreamSource 0 null 0 0", ...
std::vector<std::string> Calls();
void ClearCalls();
size_t CountCalls(const std::string& prefix);

IDirect3DDevice9* LastDevice();
uint32_t PresentCount();
DWORD RenderState(IDirect3DDevice9* pDevice, D3DRENDERSTATETYPE eState);
ULONG RefCount(IDirect3DDevice9* pDevice);
// Live objects (Direct3D objects and devices not yet released to 0).
size_t LiveObjects();

}  // namespace d3d9sim
