// Blend, stencil, depth-bias and colour-write presets of the device state.
#include <cstring>

#include "engine/system/RenderContext.h"
#include "engine/system/RenderTexture.h"

namespace QX::System {
namespace {

// D3DBLEND factors, D3DBLENDOP operations, D3DSTENCILOP operations, D3DCMPFUNC functions.
constexpr DWORD kZero = 1, kOne = 2, kSrcAlpha = 5, kInvSrcAlpha = 6, kDestAlpha = 7, kInvDestAlpha = 8,
                kDestColor = 9;
constexpr DWORD kAdd = 1, kRevSubtract = 3;
constexpr DWORD kOpKeep = 1, kOpZero = 2, kOpReplace = 3, kOpIncr = 7, kOpDecr = 8;
constexpr DWORD kCmpLessEqual = 4, kCmpNotEqual = 6, kCmpGreaterEqual = 7, kCmpAlways = 8;

// Four bits could select 0..15, so SetBlendMode must refuse 13..15 before it indexes either table.
constexpr uint32_t kBlendRows = 13;
struct BlendRow {
  DWORD dwSource, dwOperation, dwDestination;
};
// Indexed by the low four bits of the blend mode. Row 1 gives source * alpha + target * (1 -
// alpha); the kRevSubtract rows take the source term away from the target term.
constexpr BlendRow kColorRows[kBlendRows] = {
    {kOne, kAdd, kZero},                 {kSrcAlpha, kAdd, kInvSrcAlpha},  {kSrcAlpha, kAdd, kOne},
    {kSrcAlpha, kRevSubtract, kOne},     {kZero, kAdd, kSrcAlpha},         {kSrcAlpha, kRevSubtract, kSrcAlpha},
    {kDestAlpha, kAdd, kInvDestAlpha},   {kDestAlpha, kAdd, kOne},         {kDestAlpha, kRevSubtract, kOne},
    {kDestAlpha, kAdd, kZero},           {kDestColor, kAdd, kZero},        {kOne, kAdd, kInvSrcAlpha},
    {kOne, kAdd, kOne},
};
// Indexed by the bits above the low four. Row 9 keeps the target's alpha (source * 0 + target *
// 1), while colour row 9 scales the source by the target's alpha.
constexpr BlendRow kAlphaRows[kBlendRows] = {
    {kOne, kAdd, kZero},                 {kSrcAlpha, kAdd, kInvSrcAlpha},  {kSrcAlpha, kAdd, kOne},
    {kSrcAlpha, kRevSubtract, kOne},     {kZero, kAdd, kSrcAlpha},         {kSrcAlpha, kRevSubtract, kSrcAlpha},
    {kDestAlpha, kAdd, kInvDestAlpha},   {kDestAlpha, kAdd, kOne},         {kDestAlpha, kRevSubtract, kOne},
    {kZero, kAdd, kOne},                 {0, 0, 0},                        {kOne, kAdd, kInvSrcAlpha},
    {kOne, kAdd, kOne},
};

constexpr D3DRENDERSTATETYPE kColorWrites[4] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1,
                                                D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3};

// Writes one mask to all four render targets: 0 stops colour output, 15 enables red, green, blue
// and alpha (1 + 2 + 4 + 8). The result is that of the fourth call.
HRESULT SetColorWrites(IDirect3DDevice9* d, DWORD dwValue) {
  HRESULT hr = D3D_OK;
  for (D3DRENDERSTATETYPE e : kColorWrites) hr = d->SetRenderState(e, dwValue);
  return hr;
}

using StencilHandler = HRESULT (*)(IDirect3DDevice9*);

HRESULT EnterNothing(IDirect3DDevice9*) { return D3D_OK; }
// Counts in the stencil buffer without touching colour. Only the clockwise pass operation is set
// here; the counter-clockwise one keeps the value the device holds, which Leave2 sets to
// decrement.
HRESULT Enter1(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_STENCILENABLE, 1);
  d->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 1);
  d->SetRenderState(D3DRS_STENCILPASS, kOpIncr);
  return SetColorWrites(d, 0);
}
HRESULT Leave1(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_STENCILENABLE, 0);
  d->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 0);
  d->SetRenderState(D3DRS_STENCILPASS, kOpKeep);
  return SetColorWrites(d, 15);
}
// Counts where the depth test fails: clockwise faces subtract one and counter-clockwise faces add
// one. Both operations wrap instead of clamping, so a decrement that comes before its increment
// still cancels out: in 8 bits, 0 goes to 255 and back to 0.
HRESULT Enter2(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_STENCILENABLE, 1);
  d->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 1);
  d->SetRenderState(D3DRS_STENCILZFAIL, kOpDecr);
  d->SetRenderState(D3DRS_CCW_STENCILZFAIL, kOpIncr);
  // Undoes the decrement that Leave2 leaves behind, which would otherwise also count the faces
  // that pass the depth test.
  d->SetRenderState(D3DRS_CCW_STENCILPASS, kOpKeep);
  return SetColorWrites(d, 0);
}
HRESULT Leave2(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_STENCILENABLE, 0);
  d->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 0);
  d->SetRenderState(D3DRS_STENCILZFAIL, kOpKeep);
  d->SetRenderState(D3DRS_CCW_STENCILZFAIL, kOpKeep);
  // Back faces of the two-sided mode 1 count down.
  d->SetRenderState(D3DRS_CCW_STENCILPASS, kOpDecr);
  return SetColorWrites(d, 15);
}
// Marks the drawn pixels by writing the reference value 1 into the stencil buffer; Leave3 puts the
// reference back to 0.
HRESULT Enter3(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_STENCILENABLE, 1);
  d->SetRenderState(D3DRS_STENCILPASS, kOpReplace);
  return d->SetRenderState(D3DRS_STENCILREF, 1);
}
HRESULT Leave3(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_STENCILENABLE, 0);
  d->SetRenderState(D3DRS_STENCILPASS, kOpKeep);
  return d->SetRenderState(D3DRS_STENCILREF, 0);
}
// Draws only where the stencil differs from the reference, which means non-zero pixels when the
// reference is 0, as Leave3 and Enter6 leave it. Depth rejects nothing meanwhile.
HRESULT Enter4(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_STENCILENABLE, 1);
  d->SetRenderState(D3DRS_STENCILFUNC, kCmpNotEqual);
  return d->SetRenderState(D3DRS_ZFUNC, kCmpAlways);
}
HRESULT Leave4(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_STENCILENABLE, 0);
  d->SetRenderState(D3DRS_STENCILFUNC, kCmpAlways);
  // Enter4 overwrote the depth comparison without saving it, so it is rebuilt from the current
  // depth direction: greater-or-equal for reversed depth, less-or-equal otherwise.
  const bool bReversed = RenderTargetState::Get().IsDepthReversed() != 0;
  return d->SetRenderState(D3DRS_ZFUNC, bReversed ? kCmpGreaterEqual : kCmpLessEqual);
}
// The same stencil test as mode 4, but the depth comparison stays as it was.
HRESULT Enter5(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_STENCILENABLE, 1);
  return d->SetRenderState(D3DRS_STENCILFUNC, kCmpNotEqual);
}
HRESULT Leave5(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_STENCILENABLE, 0);
  return d->SetRenderState(D3DRS_STENCILFUNC, kCmpAlways);
}
// Clears the stencil of the pixels drawn. The reference is already 0 afterwards, so Leave6 has no
// need to restore it.
HRESULT Enter6(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_STENCILENABLE, 1);
  d->SetRenderState(D3DRS_STENCILPASS, kOpZero);
  return d->SetRenderState(D3DRS_STENCILREF, 0);
}
HRESULT Leave6(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_STENCILENABLE, 0);
  return d->SetRenderState(D3DRS_STENCILPASS, kOpKeep);
}

constexpr uint32_t kStencilModes = 7;
// The mode number indexes both tables, so an entry and its counterpart in kLeave must keep the
// same position.
constexpr StencilHandler kEnter[kStencilModes] = {EnterNothing, Enter1, Enter2, Enter3, Enter4, Enter5, Enter6};
constexpr StencilHandler kLeave[kStencilModes] = {EnterNothing, Leave1, Leave2, Leave3, Leave4, Leave5, Leave6};

// Render states take a DWORD, so a float is passed by its bit pattern, not converted: 1.0f becomes
// 0x3F800000, not 1.
DWORD FloatBits(float f) {
  DWORD dw = 0;
  std::memcpy(&dw, &f, sizeof dw);
  return dw;
}

}  // namespace

// Mode 0x21 picks colour row 1 and alpha row 2. The upper part is not masked, so 0x100 gives alpha
// row 16 and is refused before any state changes. Direct3D 9 uses the alpha factors only while
// D3DRS_SEPARATEALPHABLENDENABLE is on, which is not set here.
HRESULT DeviceState::SetBlendMode(uint32_t nMode) {
  const uint32_t nColor = nMode & 0xF, nAlpha = nMode >> 4;
  if (nColor >= kBlendRows || nAlpha >= kBlendRows) return E_INVALIDARG;
  if (!m_pDevice) return E_FAIL;
  IDirect3DDevice9* d = m_pDevice;
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  const BlendRow& c = kColorRows[nColor];
  d->SetRenderState(D3DRS_SRCBLEND, c.dwSource);
  d->SetRenderState(D3DRS_BLENDOP, c.dwOperation);
  d->SetRenderState(D3DRS_DESTBLEND, c.dwDestination);
  const BlendRow& a = kAlphaRows[nAlpha];
  d->SetRenderState(D3DRS_SRCBLENDALPHA, a.dwSource);
  d->SetRenderState(D3DRS_BLENDOPALPHA, a.dwOperation);
  return d->SetRenderState(D3DRS_DESTBLENDALPHA, a.dwDestination);
}

// The active mode is not remembered: the caller has to pass the same number to ResetStencilMode,
// and leave one mode before entering another, or states of the first remain set.
HRESULT DeviceState::SetStencilMode(uint32_t nMode) {
  if (nMode >= kStencilModes) return E_INVALIDARG;
  if (!m_pDevice) return E_FAIL;
  return kEnter[nMode](m_pDevice);
}

HRESULT DeviceState::ResetStencilMode(uint32_t nMode) {
  if (nMode >= kStencilModes) return E_INVALIDARG;
  if (!m_pDevice) return E_FAIL;
  return kLeave[nMode](m_pDevice);
}

HRESULT DeviceState::SetDepthBias(float fSlopeScale, float fBias) {
  if (!m_pDevice) return E_FAIL;
  DWORD dwBias = FloatBits(fBias);
  // Reversed depth turns the direction of the offset round, so the sign bit is flipped: 0.5f
  // (0x3F000000) becomes -0.5f (0xBF000000).
  if (RenderTargetState::Get().IsDepthReversed()) dwBias ^= 0x80000000u;
  m_pDevice->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(fSlopeScale));
  return m_pDevice->SetRenderState(D3DRS_DEPTHBIAS, dwBias);
}

// Zero bits are also 0.0f, so neither a conversion nor a look at the depth direction is needed.
HRESULT DeviceState::ClearDepthBias() {
  if (!m_pDevice) return E_FAIL;
  m_pDevice->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 0);
  return m_pDevice->SetRenderState(D3DRS_DEPTHBIAS, 0);
}

HRESULT DeviceState::ApplyColorWriteMasks() {
  if (!m_pDevice) return E_FAIL;
  const uint32_t nBound = RenderTargetState::Get().GetBoundColorCount();
  HRESULT hr = D3D_OK;
  // With two targets bound, targets 0 and 1 get 15 and targets 2 and 3 get 0. Leave1 and Leave2
  // write 15 to all four, so these masks have to be applied again after those modes.
  for (uint32_t i = 0; i < 4; ++i) hr = m_pDevice->SetRenderState(kColorWrites[i], i < nBound ? 15u : 0u);
  return hr;
}

}  // namespace QX::System
