// The draw and state calls: the layer's enumerations translated to Direct3D 9 calls on the
// current device.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxTexture.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"
#include "engine/vgpu/MapRecords.h"
#include "win32/misc.h"

namespace VirtualGPU {
namespace {

// Written by the window thread at Initialize and by the render thread's callback.
std::atomic<IDirect3DDevice9*> g_pDevice{nullptr};
// Filled by SetGamma and handed by address to the queued gamma callback, so it needs static
// storage: the callback may run after SetGamma has returned. All entries are zero until the first
// SetGamma.
D3DGAMMARAMP g_gammaRamp = {};

// Indexed by the layer's primitive type. The order has to match the cases in PrimitiveCount and
// DrawIndexedVertices, which work out the counts for the same numbers.
constexpr D3DPRIMITIVETYPE kPrimitive[6] = {D3DPT_POINTLIST,    D3DPT_LINESTRIP,     D3DPT_LINELIST,
                                            D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};
constexpr DWORD kAddress[2] = {4, 3};                     // BORDER, CLAMP
constexpr DWORD kFilter[2] = {1, 2};                      // POINT, LINEAR
// D3DBLEND values in order: SRCALPHA, SRCCOLOR, INVSRCALPHA, INVSRCCOLOR, DESTALPHA, DESTCOLOR,
// INVDESTALPHA, INVDESTCOLOR, ONE, ZERO. Source 0 with destination 2 is thus ordinary alpha
// blending.
constexpr DWORD kBlend[10] = {5, 3, 6, 4, 7, 9, 8, 10, 2, 1};
constexpr DWORD kBlendOp[4] = {1, 5, 4, 3};               // ADD, MAX, MIN, REVSUBTRACT
constexpr DWORD kDepthFunc[3] = {7, 8, 5};                // GREATEREQUAL, ALWAYS, GREATER
constexpr DWORD kStencilOp[3] = {1, 4, 3};                // KEEP, INCRSAT, REPLACE
constexpr DWORD kAlphaFunc[4] = {1, 7, 5, 8};             // NEVER, GREATEREQUAL, GREATER, ALWAYS
// Numbered differently from SetCullMode: CW is index 2 here but mode 1 there.
constexpr DWORD kMaterialCull[4] = {1, 1, 2, 3};          // NONE, NONE, CW, CCW

constexpr DWORD kCullNone = 1;
constexpr DWORD kAddressWrap = 1;
constexpr DWORD kAddressClamp = 3;

// The table size comes from the argument's type, so the range check follows when entries are
// added. A value outside the table returns false and leaves *pOut unwritten; callers must test the
// result before using it.
template <size_t N>
bool Lookup(const DWORD (&table)[N], uint32_t nValue, DWORD* pOut) {
  if (nValue >= N) return false;
  *pOut = table[nValue];
  return true;
}

// Direct3D 9 takes float-valued states as a DWORD holding the float's bits. 1.0f has to arrive as
// 0x3F800000; a numeric cast would pass 1, which reads back as a tiny float.
DWORD FloatBits(float f) {
  DWORD dw;
  std::memcpy(&dw, &f, sizeof(dw));
  return dw;
}

// Primitives for n vertices or indices; negative when n is too short for the type.
int32_t PrimitiveCount(int32_t nType, int32_t n) {
  // Lists drop the leftover while strips and fans share vertices: 7 vertices give 2 list triangles
  // but 5 strip triangles. A list that is too short gives 0, not a negative number, so callers
  // that must not draw nothing test for <= 0. An unknown type gives -1, which DrawVertices relies
  // on to keep it from indexing kPrimitive.
  switch (nType) {
    case 0: return n;
    case 1: return n - 1;
    case 2: return n / 2;
    case 3: return n / 3;
    case 4:
    case 5: return n - 2;
    default: return -1;
  }
}

// The render state from the table, or nothing for a value outside it.
template <size_t N>
void SetTableState(IDirect3DDevice9* pDevice, D3DRENDERSTATETYPE eState, const DWORD (&table)[N], uint32_t nValue) {
  DWORD dw;
  // A value outside the table leaves the device's earlier setting in force; there is no fallback
  // to a default.
  if (Lookup(table, nValue, &dw)) pDevice->SetRenderState(eState, dw);
}

template <size_t N>
void SetTableSampler(IDirect3DDevice9* pDevice, uint32_t nSampler, D3DSAMPLERSTATETYPE eType,
                     const DWORD (&table)[N], uint32_t nValue) {
  DWORD dw;
  if (Lookup(table, nValue, &dw)) pDevice->SetSamplerState(nSampler, eType, dw);
}

// Queued once by Initialize. When it runs, the device it receives replaces the one stored at
// start-up, and later GetCurrentDevice calls return it.
void SetCurrentDeviceCallback(IDirect3DDevice9* pDevice, void*) { g_pDevice.store(pDevice, std::memory_order_release); }

void SetGammaCallback(IDirect3DDevice9*, void* pRamp) {
  // Works on the current device, not on the one passed in. With no current device the ramp is
  // dropped until SetGamma queues it again.
  if (IDirect3DDevice9* pDevice = GetCurrentDevice()) pDevice->SetGammaRamp(0, 0, static_cast<D3DGAMMARAMP*>(pRamp));
}

void SetShaderConstants(bool bPixel, uint32_t nStart, int32_t nFloats, const float* pData) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  // Constants are set in registers of four floats, so a partial register rounds up: 5 floats
  // become 2 registers, and Direct3D reads 8 floats from pData. The caller's array must be
  // readable up to that multiple of four.
  const int32_t nRegisters = static_cast<int32_t>(std::ceil(static_cast<float>(nFloats) * 0.25f));
  if (nRegisters <= 0) return;
  if (bPixel) pDevice->SetPixelShaderConstantF(nStart, pData, static_cast<UINT>(nRegisters));
  else pDevice->SetVertexShaderConstantF(nStart, pData, static_cast<UINT>(nRegisters));
}

// Binds through the front end first and then writes the address modes and the mip bias on the
// device, so these are the last values set here. The bias in uBiasWord goes to the bind only; the
// device gets fMipBias. One sampler number clamps and the others wrap: SetMapTexture passes 2 for
// it, SetMapTextureId 8.
void BindMapTexture(uint32_t nSampler, uint32_t uId, uint32_t uBiasWord, float fMipBias, uint32_t nClampSampler) {
  float fLodBias;
  std::memcpy(&fLodBias, &uBiasWord, sizeof(fLodBias));
  QxTextureBindWithStates(nSampler, uId, 2, 3, 2, 4, fLodBias);
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  const DWORD dwAddress = nSampler == nClampSampler ? kAddressClamp : kAddressWrap;
  pDevice->SetSamplerState(nSampler, D3DSAMP_ADDRESSU, dwAddress);
  pDevice->SetSamplerState(nSampler, D3DSAMP_ADDRESSV, dwAddress);
  pDevice->SetSamplerState(nSampler, D3DSAMP_ADDRESSW, dwAddress);
  pDevice->SetSamplerState(nSampler, D3DSAMP_MIPMAPLODBIAS, FloatBits(fMipBias));
}

// Converts to a 16-bit float with rounding to nearest, ties to even. 1.0f has exponent field 127,
// so e is 15 and the result is 15 << 10 = 0x3C00.
uint16_t FloatToHalf(float f) {
  uint32_t x;
  std::memcpy(&x, &f, sizeof(x));
  const uint16_t sign = static_cast<uint16_t>((x >> 16) & 0x8000u);
  const uint32_t exp = (x >> 23) & 0xFFu;
  uint32_t mant = x & 0x7FFFFFu;
  if (exp == 0xFF) return static_cast<uint16_t>(sign | 0x7C00u | (mant ? 0x200u : 0u));  // inf, NaN
  const int32_t e = static_cast<int32_t>(exp) - 127 + 15;
  if (e >= 31) return static_cast<uint16_t>(sign | 0x7C00u);  // too large: infinity
  if (e <= 0) {
    // At e = -10 the value lies from 2^-25 up to 2^-24 and can still round up to the smallest
    // subnormal. Exactly 2^-25 is a tie and goes to the even result, 0.
    if (e < -10) return sign;  // below the smallest subnormal
    // Subnormals have no implied leading one, so it is put in explicitly before the shift. For
    // 2^-15, e is 0 and the shift 14: 0x800000 >> 14 = 0x200, which is 2^-15 counted in steps of
    // 2^-24.
    mant |= 0x800000u;
    const uint32_t shift = static_cast<uint32_t>(14 - e);
    uint32_t h = mant >> shift;
    const uint32_t rest = mant & ((1u << shift) - 1u);
    const uint32_t half = 1u << (shift - 1);
    if (rest > half || (rest == half && (h & 1u))) ++h;
    return static_cast<uint16_t>(sign | h);
  }
  uint32_t h = (static_cast<uint32_t>(e) << 10) | (mant >> 13);
  const uint32_t rest = mant & 0x1FFFu;
  // The carry is what turns values just past the range into infinity: 65520 gives h = 0x7BFF with
  // rest 0x1000, a tie on an odd h, and becomes 0x7C00. 65519 stays at 0x7BFF, which is 65504.
  if (rest > 0x1000u || (rest == 0x1000u && (h & 1u))) ++h;  // may carry into the exponent
  return static_cast<uint16_t>(sign | h);
}

}  // namespace

void Initialize() {
  // Stores a device at once so that calls made before the queued callback runs already have one to
  // work with, if the front end has a device by now.
  g_pDevice.store(QxSystemGetDevice(), std::memory_order_release);
  QxDrawPushCallback(SetCurrentDeviceCallback, nullptr);
  CreateShaderTable();
  OutputDebugStringA(GetShaderTable() ? "VirtualGPU: initialised, shader table of 850 entries\n"
                                      : "VirtualGPU: initialised without a shader table (out of memory)\n");
}

// The acquire load pairs with the release stores, so a thread that sees a new pointer also sees
// what was written before it was published. The result can be null, and callers here test it.
IDirect3DDevice9* GetCurrentDevice() { return g_pDevice.load(std::memory_order_acquire); }
void SetCurrentDevice(IDirect3DDevice9* pDevice) { g_pDevice.store(pDevice, std::memory_order_release); }

// --- draws ---

void DrawVertices(int32_t nType, int32_t nStart, int32_t nCount) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice || nCount <= 0) return;
  const int32_t nPrimitives = PrimitiveCount(nType, nCount);
  // Also rejects types outside 0 to 5, for which the count is -1, before kPrimitive is indexed.
  if (nPrimitives <= 0) return;
  pDevice->DrawPrimitive(kPrimitive[nType], static_cast<UINT>(nStart), static_cast<UINT>(nPrimitives));
}

void DrawIndexedVertices(CIndexBuffer* pIndices, int32_t nType, int32_t nCount) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  // The type is checked here because the switch below lets unknown types through to its default
  // case, and kPrimitive has six entries.
  if (!pDevice || nCount < 1 || nType < 0 || nType > 5) return;
  int32_t nPrimitives = 0;
  int32_t nRange = 0;
  switch (nType) {
    case 1: nPrimitives = nCount - 1, nRange = nCount; break;
    case 2: nPrimitives = nCount / 2, nRange = nCount; break;
    // 36 indices give 12 triangles and a vertex range of 24.
    case 3: nPrimitives = nCount / 3, nRange = 2 * (nCount / 3); break;
    case 4:
    case 5: nPrimitives = nCount - 2, nRange = nCount; break;
    default: break;  // a point list: the call is made with no primitives
  }
  // One index for a strip or fan gives -1 and ends here, before the device's index buffer is
  // changed. A count of zero goes on to the call.
  if (nPrimitives < 0) return;
  auto* p = static_cast<CIndexBufferX360*>(pIndices);
  pDevice->SetIndices(p ? p->GetD3D() : nullptr);
  pDevice->DrawIndexedPrimitive(kPrimitive[nType], 0, 0, static_cast<UINT>(nRange), 0, static_cast<UINT>(nPrimitives));
}

void DrawIndexedVerticesFrom(CIndexBuffer* pIndices, int32_t nType, int32_t nStart, int32_t nCount) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice || nCount <= 0 || nType < 0 || nType > 5) return;
  auto* p = static_cast<CIndexBufferX360*>(pIndices);
  // Set before the primitive count is tested, so a call with too few indices draws nothing but
  // still changes the device's index buffer.
  pDevice->SetIndices(p ? p->GetD3D() : nullptr);
  const int32_t nPrimitives = PrimitiveCount(nType, nCount);
  if (nPrimitives <= 0) return;
  pDevice->DrawIndexedPrimitive(kPrimitive[nType], 0, 0, static_cast<UINT>(nCount), static_cast<UINT>(nStart),
                                static_cast<UINT>(nPrimitives));
}

// --- declarations and streams ---

void SetVertexDeclaration(CDeclaration* pDeclaration) {
  // A null declaration is passed on as null instead of leaving the previous one set.
  if (IDirect3DDevice9* pDevice = GetCurrentDevice())
    pDevice->SetVertexDeclaration(pDeclaration ? pDeclaration->m_pDeclaration : nullptr);
}

void SetStreamSource(CVertexBuffer* pBuffer, uint32_t nStream, uint32_t nOffset, uint32_t nStride) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  auto* p = static_cast<CVertexBufferX360*>(pBuffer);
  pDevice->SetStreamSource(nStream, p ? p->GetD3D() : nullptr, nOffset, nStride);
}

void ClearStreamSource(uint32_t nStream) {
  if (IDirect3DDevice9* pDevice = GetCurrentDevice()) pDevice->SetStreamSource(nStream, nullptr, 0, 0);
}

void ResetStreamFrequency(const CDeclaration* pDeclaration) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice || !pDeclaration) return;
  // Walks up to the end marker, whose stream is 0xFF. Frequencies stay on the device between
  // draws, so without this an ordinary draw would inherit those left by SetInstancing; 1 is the
  // non-instanced value.
  for (uint32_t i = 0; i < kMaxElements && pDeclaration->m_aElement[i].Stream != 0xFF; ++i)
    pDevice->SetStreamSourceFreq(pDeclaration->m_aElement[i].Stream, 1);
}

// Element 0 sets up the streams of the whole declaration; any other number sets the stream of that
// element alone. ResetStreamFrequency undoes either.
void SetInstancing(const CDeclaration* pDeclaration, uint32_t nElement, uint32_t nCount) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice || !pDeclaration || nElement >= kMaxElements) return;
  // Data kind 1 gets Direct3D's indexed-data flag, other kinds the instance-data flag. With nCount
  // 400 and 4 vertices per instance, kind 1 gives 100 | 0x40000000: draw the geometry 100 times.
  // The division needs a nonzero nVerticesPerInstance, which both callers check first.
  const auto Frequency = [nCount](const SElementRecord& r) {
    return (nCount / r.nVerticesPerInstance) | (r.nDataKind == 1 ? 0x40000000u : 0x80000000u);
  };
  if (nElement != 0) {
    const SElementRecord& r = pDeclaration->m_aRecord[nElement];
    if (pDeclaration->m_aElement[nElement].Stream != 0xFF && r.nVerticesPerInstance != 0)
      pDevice->SetStreamSourceFreq(pDeclaration->m_aElement[nElement].Stream, Frequency(r));
    return;
  }
  for (uint32_t i = 0; i < kMaxElements; ++i) {
    const SElementRecord& r = pDeclaration->m_aRecord[i];
    // The first element without a per-instance count ends the walk, even if further elements
    // follow it.
    if (pDeclaration->m_aElement[i].Stream == 0xFF || r.nVerticesPerInstance == 0) break;
    // 0x80000001 makes a per-instance stream step forward once for each instance, whatever its own
    // count says.
    pDevice->SetStreamSourceFreq(pDeclaration->m_aElement[i].Stream, r.nDataKind == 1 ? Frequency(r) : 0x80000001u);
  }
}

// --- constants ---

void SetVertexShaderConstants(uint32_t nStart, int32_t nFloats, const float* pData) {
  SetShaderConstants(false, nStart, nFloats, pData);
}
void SetPixelShaderConstants(uint32_t nStart, int32_t nFloats, const float* pData) {
  SetShaderConstants(true, nStart, nFloats, pData);
}
void SetPixelShaderConstants2(uint32_t nStart, int32_t nFloats, const float* pData) {
  SetShaderConstants(true, nStart, nFloats, pData);
}

// --- textures ---

void SetTexture(uint32_t nSampler, uint32_t uTextureId) { QxTextureBind(nSampler, uTextureId); }

void SetMapTexture(uint32_t nSampler, const ORV::SMapTextureRecord* pRecord, uint32_t, float fMipBias) {
  // Without a record nothing is bound, and the sampler keeps its earlier texture and states.
  if (!pRecord) return;
  BindMapTexture(nSampler, pRecord->auWord[0], pRecord->auWord[5], fMipBias, 2);
}

void SetMapTextureId(uint32_t nSampler, uint32_t uTextureId, uint32_t, float fMipBias) {
  BindMapTexture(nSampler, uTextureId, 0, fMipBias, 8);
}

// --- render and sampler states ---

void SetEnable(uint32_t nCapability, uint32_t nOn) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  // Only capabilities 0 and 1 are known; other numbers change nothing.
  if (nCapability == 0) pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, nOn);
  else if (nCapability == 1) pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, nOn);
}

void EnableSeparateAlphaBlend() {
  if (IDirect3DDevice9* pDevice = GetCurrentDevice()) pDevice->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
}

// Mode 0 turns the depth test off, 1 tests and writes, 2 tests without writing. Higher modes leave
// both states as they were.
void SetDepthMode(uint32_t nMode) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice || nMode > 2) return;
  pDevice->SetRenderState(D3DRS_ZENABLE, nMode == 0 ? 0 : 1);
  pDevice->SetRenderState(D3DRS_ZWRITEENABLE, nMode == 1 ? 1 : 0);
}

void SetDepthFunc(uint32_t nFunc) {
  if (IDirect3DDevice9* pDevice = GetCurrentDevice()) SetTableState(pDevice, D3DRS_ZFUNC, kDepthFunc, nFunc);
}

void SetCullMode(uint32_t nMode) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  // Culling is switched off first, so mode 0 and unknown modes end with no culling. Mode 1 then
  // selects CW and mode 2 CCW.
  pDevice->SetRenderState(D3DRS_CULLMODE, kCullNone);
  if (nMode == 1) pDevice->SetRenderState(D3DRS_CULLMODE, 2);
  else if (nMode == 2) pDevice->SetRenderState(D3DRS_CULLMODE, 3);
}

void SetMaterialCullMode(const ORV::SMapMaterialRecord* pMaterial) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice || !pMaterial) return;
  // The index comes from map data; above 3 the previous cull mode stays, unlike SetCullMode, which
  // falls back to none.
  SetTableState(pDevice, D3DRS_CULLMODE, kMaterialCull, pMaterial->nCullIndex);
}

void SetBlendFunc(uint32_t nSrcColor, uint32_t nDestColor, uint32_t nSrcAlpha, uint32_t nDestAlpha, uint32_t nColorOp,
                  uint32_t nAlphaOp) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  // Also turns blending on, with alpha factors separate from colour, so no SetEnable call is
  // needed first. Each of the six values is looked up on its own: one out of range keeps its old
  // state while the others change.
  pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  pDevice->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
  SetTableState(pDevice, D3DRS_SRCBLEND, kBlend, nSrcColor);
  SetTableState(pDevice, D3DRS_BLENDOP, kBlendOp, nColorOp);
  SetTableState(pDevice, D3DRS_DESTBLEND, kBlend, nDestColor);
  SetTableState(pDevice, D3DRS_SRCBLENDALPHA, kBlend, nSrcAlpha);
  SetTableState(pDevice, D3DRS_BLENDOPALPHA, kBlendOp, nAlphaOp);
  SetTableState(pDevice, D3DRS_DESTBLENDALPHA, kBlend, nDestAlpha);
}

void SetAlphaTest(uint32_t nFunc, uint32_t nReference) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  // Sets the comparison only; the test itself is switched by SetEnable with capability 1.
  SetTableState(pDevice, D3DRS_ALPHAFUNC, kAlphaFunc, nFunc);
  pDevice->SetRenderState(D3DRS_ALPHAREF, nReference);
}

void SetStencilMode(uint32_t nMode) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice || nMode > 2) return;
  // Modes 1 and 2 have the same effect here: both enable the stencil test.
  pDevice->SetRenderState(D3DRS_STENCILENABLE, nMode == 0 ? 0 : 1);
}

// The third argument has no effect. An unknown function keeps the old comparison, but the
// reference is still replaced.
void SetStencilFunc(uint32_t nFunc, uint32_t nReference, uint32_t) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  static const DWORD kStencilFunc[3] = {8, 6, 5};  // ALWAYS, NOTEQUAL, GREATER
  SetTableState(pDevice, D3DRS_STENCILFUNC, kStencilFunc, nFunc);
  pDevice->SetRenderState(D3DRS_STENCILREF, nReference);
}

void SetStencilOps(uint32_t nFail, uint32_t nDepthFail, uint32_t nPass) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  SetTableState(pDevice, D3DRS_STENCILFAIL, kStencilOp, nFail);
  SetTableState(pDevice, D3DRS_STENCILZFAIL, kStencilOp, nDepthFail);
  SetTableState(pDevice, D3DRS_STENCILPASS, kStencilOp, nPass);
}

void SetColorWriteMask(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  // A channel is written only when its argument is exactly 1; 255 counts as off. Red and alpha
  // alone give 1 | 8 = 9.
  const DWORD dw = (r == 1 ? 1u : 0u) | (g == 1 ? 2u : 0u) | (b == 1 ? 4u : 0u) | (a == 1 ? 8u : 0u);
  pDevice->SetRenderState(D3DRS_COLORWRITEENABLE, dw);
}

void SetDepthBias(float fBias, float fSlopeScale) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  pDevice->SetRenderState(D3DRS_DEPTHBIAS, FloatBits(fBias));
  pDevice->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(fSlopeScale));
}

void ResetDepthBias() {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  pDevice->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(0.0f));
  pDevice->SetRenderState(D3DRS_DEPTHBIAS, FloatBits(0.0f));
}

// The V mode comes before U in the argument list. Wrapping cannot be chosen here, as kAddress
// holds only border and clamp.
void SetSamplerAddress(uint32_t nSampler, uint32_t nV, uint32_t nU, uint32_t nW) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  SetTableSampler(pDevice, nSampler, D3DSAMP_ADDRESSU, kAddress, nU);
  SetTableSampler(pDevice, nSampler, D3DSAMP_ADDRESSV, kAddress, nV);
  SetTableSampler(pDevice, nSampler, D3DSAMP_ADDRESSW, kAddress, nW);
}

// nFirst sets both the magnification and the mip filter, nSecond the minification filter.
void SetSamplerFilter(uint32_t nSampler, float fMipBias, uint32_t nFirst, uint32_t nSecond) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  SetTableSampler(pDevice, nSampler, D3DSAMP_MAGFILTER, kFilter, nFirst);
  SetTableSampler(pDevice, nSampler, D3DSAMP_MIPFILTER, kFilter, nFirst);
  SetTableSampler(pDevice, nSampler, D3DSAMP_MINFILTER, kFilter, nSecond);
  pDevice->SetSamplerState(nSampler, D3DSAMP_MIPMAPLODBIAS, FloatBits(fMipBias));
}

// These calls are accepted and change no Direct3D state.
void SetPlatformState3(int32_t, int32_t, int32_t) {}
void SetPlatformState4(int32_t, int32_t, int32_t, int32_t) {}
void BeginDrawCallback() {}
void SetupDrawCallback() {}
void SetupDrawCallback(CCommandBufferRecorder*, const char*) {}

// --- markers and gamma ---

void BeginEvent(const char* pszName) {
  // Zero-filled, and at most 255 characters are written below, so the name is terminated whatever
  // its length.
  char16_t name[256] = {};
  if (pszName) {
    wchar_t wide[256] = {};
    // The conversion follows the C locale in force and is cut at 255 characters.
    size_t n = std::mbstowcs(wide, pszName, 255);
    if (n == static_cast<size_t>(-1)) {
      // Not valid in the current locale: the bytes as they are.
      for (n = 0; n < 255 && pszName[n]; ++n) wide[n] = static_cast<unsigned char>(pszName[n]);
    }
    // The replacement character matters only where wchar_t is wider than 16 bits.
    for (size_t i = 0; i < n && i < 255; ++i)
      name[i] = static_cast<uint32_t>(wide[i]) <= 0xFFFFu ? static_cast<char16_t>(wide[i]) : u'\uFFFD';
  }
  // A null pszName still sends an empty string, since a null pointer is what EndEvent sends to
  // close the marker.
  QxDrawEventMarker(name);
}

void EndEvent() { QxDrawEventMarker(nullptr); }

void SetGamma(float fGamma) {
  for (int i = 0; i < 256; ++i) {
    // The factor is 1/255, so i runs over 0 to 1, and the result is scaled to ten bits. With
    // fGamma 1, entry 128 gives 513.5, cut to 513.
    float x = std::pow(static_cast<float>(i) * 0.003921569f, fGamma) * 1023.0f;
    if (x < 0.0f) x = 0.0f;
    // Values the conversion cannot hold (NaN, infinity) give the conversion's out-of-range
    // result, 0x80000000, whose low 16 bits are 0.
    const uint32_t v = (x < 2147483648.0f) ? static_cast<uint32_t>(static_cast<int32_t>(x)) : 0x80000000u;
    uint32_t low = v & 0xFFFFu;
    if (low > 1023u) low = 1023u;
    // Moves the ten-bit value to the top of the 16-bit entry: 513 becomes 32832, and the largest
    // value, 1023, becomes 65472.
    const WORD entry = static_cast<WORD>(low << 6);
    g_gammaRamp.red[i] = entry;
    g_gammaRamp.green[i] = entry;
    g_gammaRamp.blue[i] = entry;
  }
  // The device call is left to the callback, so SetGamma itself needs no current device.
  QxDrawPushCallback(SetGammaCallback, &g_gammaRamp);
}

const D3DGAMMARAMP& GetGammaRamp() { return g_gammaRamp; }

// Writes 8 bytes, x first. Copying from a local array means pDest needs no particular alignment.
void PackFloat16x4(float x, float y, float z, float w, void* pDest) {
  if (!pDest) return;
  const uint16_t h[4] = {FloatToHalf(x), FloatToHalf(y), FloatToHalf(z), FloatToHalf(w)};
  std::memcpy(pDest, h, sizeof(h));
}

}  // namespace VirtualGPU
