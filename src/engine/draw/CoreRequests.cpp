/*
 * Carries out basic drawing requests on the Direct3D 9 device. Constructors copy their parameters
 * into the request, so the caller's data need not outlive it, and Execute later turns them into
 * device calls. The requests that set state or clear do nothing without a device. The initial
 * state turns the scissor test on, so what is drawn afterwards is also cut to the rectangle that
 * RequestViewport sets.
 */
#include "engine/draw/CoreRequests.h"

#include <cmath>

#include "d3d9/d3d9.h"
#include "win32/window.h"

namespace QX::Draw {

namespace {
// Rounds towards zero, so -2.7 gives -2. NaN becomes 0 and values out of range are clamped,
// because the plain cast is undefined for them; the upper limit is the largest float below 2^31.
int32_t Truncate(float f) {
  if (!(f == f)) return 0;
  if (f >= 2147483520.0f) return 0x7FFFFF80;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(f);
}
}  // namespace

int32_t RequestInitialState::Execute() {
  IDirect3DDevice9* d = GetRenderDevice();
  if (!d) return 0;
  DWORD dwDepth = 0;
  IDirect3DSurface9* pDepth = nullptr;
  if (SUCCEEDED(d->GetDepthStencilSurface(&pDepth)) && pDepth) {
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(pDepth->GetDesc(&desc)) && desc.Format != 0) dwDepth = 1;
    // GetDepthStencilSurface adds a reference, which would keep the surface alive if it were not
    // given back.
    pDepth->Release();
  }
  static const struct {
    D3DRENDERSTATETYPE eState;
    DWORD dwValue;
  } kStates[] = {
      {D3DRS_COLORWRITEENABLE, 15},   {D3DRS_COLORWRITEENABLE1, 15},       {D3DRS_COLORWRITEENABLE2, 15},
      {D3DRS_COLORWRITEENABLE3, 15},  {D3DRS_ZWRITEENABLE, 1},             {D3DRS_ALPHATESTENABLE, 0},
      {D3DRS_ALPHABLENDENABLE, 1},    {D3DRS_SEPARATEALPHABLENDENABLE, 0}, {D3DRS_CULLMODE, 2},
      {D3DRS_ZENABLE, 0},             {D3DRS_ZFUNC, 4},                    {D3DRS_SLOPESCALEDEPTHBIAS, 0},
      {D3DRS_DEPTHBIAS, 0},           {D3DRS_STENCILENABLE, 0},            {D3DRS_TWOSIDEDSTENCILMODE, 0},
      {D3DRS_STENCILFUNC, 8},         {D3DRS_STENCILFAIL, 1},              {D3DRS_STENCILZFAIL, 1},
      {D3DRS_STENCILPASS, 1},         {D3DRS_STENCILMASK, 0xFFFFFFFFu},    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu},
      {D3DRS_STENCILREF, 0},          {D3DRS_CCW_STENCILFUNC, 8},          {D3DRS_CCW_STENCILFAIL, 1},
      {D3DRS_CCW_STENCILZFAIL, 1},    {D3DRS_CCW_STENCILPASS, 8},          {D3DRS_SCISSORTESTENABLE, 1},
  };
  static_assert(sizeof(kStates) / sizeof(kStates[0]) == 27, "27 initial states");
  // The table's value for D3DRS_ZENABLE is only a placeholder: depth testing is turned on just
  // when a depth surface is bound.
  for (const auto& s : kStates) d->SetRenderState(s.eState, s.eState == D3DRS_ZENABLE ? dwDepth : s.dwValue);
  return 0;
}

RequestViewport::RequestViewport(const ViewRecord& v)
    : m_fX(v.fX + v.fOriginX),
      m_fY(v.fY + v.fOriginY),
      m_fWidth(v.fWidth),
      m_fHeight(v.fHeight),
      m_fMinZ(v.fMinZ),
      m_fMaxZ(v.fMaxZ),
      m_fClipX(v.fClipX + v.fOriginX),
      m_fClipY(v.fClipY + v.fOriginY),
      m_fClipWidth(v.fClipWidth),
      m_fClipHeight(v.fClipHeight) {}

int32_t RequestViewport::Execute() {
  IDirect3DDevice9* d = GetRenderDevice();
  if (!d) return 0;
  D3DVIEWPORT9 vp{static_cast<DWORD>(Truncate(m_fX)), static_cast<DWORD>(Truncate(m_fY)),
                  static_cast<DWORD>(Truncate(m_fWidth)), static_cast<DWORD>(Truncate(m_fHeight)), m_fMinZ, m_fMaxZ};
  d->SetViewport(&vp);
  RECT rc;
  rc.left = Truncate(m_fClipX);
  rc.top = Truncate(m_fClipY);
  // Position and size are truncated separately and added in 64 bits, so the sum cannot overflow. A
  // clip x of 10 with origin 100 and width 640 gives left 110 and right 750.
  rc.right = static_cast<LONG>(static_cast<int64_t>(rc.left) + Truncate(m_fClipWidth));
  rc.bottom = static_cast<LONG>(static_cast<int64_t>(rc.top) + Truncate(m_fClipHeight));
  d->SetScissorRect(&rc);
  return 0;
}

RequestClear::RequestClear(const ClearParams& p)
    : m_afColor{p.fRed, p.fGreen, p.fBlue, p.fAlpha}, m_fDepth(p.fDepth), m_nStencil(p.nStencil), m_nFlags(p.nFlags) {}

// Red 1, green 0.5, blue 0 and alpha 1 give 0xFFFF7F00, as 127.5 is cut to 127. Channels above 1
// wrap instead of saturating: 2.0 becomes 510, whose low byte is 254.
uint32_t RequestClear::PackColor(float r, float g, float b, float a) {
  auto byte = [](float f) { return static_cast<uint32_t>(Truncate(f * 255.0f)) & 0xFFu; };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

int32_t RequestClear::Execute() {
  IDirect3DDevice9* d = GetRenderDevice();
  if (!d) return 0;
  DWORD dwFlags = 0;
  D3DCOLOR color = 0;
  float fDepth = 0.0f;
  DWORD dwStencil = 0;
  if (m_nFlags & 1) {
    dwFlags |= D3DCLEAR_TARGET;
    color = PackColor(m_afColor[0], m_afColor[1], m_afColor[2], m_afColor[3]);
  }
  if (m_nFlags & 2) {
    dwFlags |= D3DCLEAR_ZBUFFER;
    fDepth = m_fDepth;
  }
  if (m_nFlags & 4) {
    dwFlags |= D3DCLEAR_STENCIL;
    dwStencil = m_nStencil;
  }
  // With no rectangles given, the clear covers the whole viewport, so the viewport must be set
  // before it. Values whose flag is not set stay 0 and are ignored.
  d->Clear(0, nullptr, dwFlags, color, fDepth, dwStencil);
  return 0;
}

RequestEvent::RequestEvent(uint32_t uColour, const char16_t* pszName) : m_uColour(uColour), m_bBegin(pszName != nullptr) {
  // The copy stops at 255 characters, and the zero-filled array supplies the terminator. An empty
  // name still begins an event; only a null one ends it.
  for (size_t i = 0; pszName && pszName[i] && i + 1 < sizeof(m_szName) / sizeof(m_szName[0]); ++i) m_szName[i] = pszName[i];
}

int32_t RequestEvent::Execute() {
  if (m_bBegin) D3DPERF_BeginEvent(m_uColour, m_szName);
  else D3DPERF_EndEvent();
  return 0;
}

}  // namespace QX::Draw

namespace QX::Xenon {

int32_t RequestDrawCallback::Execute() {
  // The device is handed on unchecked, so the callback must be ready for null.
  if (m_pfn) m_pfn(Draw::GetRenderDevice(), m_pUser);
  return 0;
}

}  // namespace QX::Xenon
