/*
 * Turns sprites, polygons, particles, primitives and lines into requests that work in two phases.
 * Building one copies its vertices, and indices where it has them, into dynamic buffer space and
 * keeps only the resulting records; Execute later binds shader and stream, sets device states from
 * the flags word, draws and restores. The shader, parameter value and texture pointers are kept as
 * handed in and first used in Execute, so they must still be valid then. The requests share one
 * device, so each Execute undoes its blend and stencil modes with the same stencil number it set.
 */
#include "engine/frontend/SpriteRequests.h"

#include <cstring>

#include "d3d9/d3d9.h"
#include "engine/shader/ShaderContext.h"
#include "engine/system/RenderContext.h"
#include "engine/system/RenderTexture.h"
#include "engine/system/TextureContext.h"

namespace {

using QX::Draw::DynamicAllocation;
using QX::Draw::DynamicVertexBuffer;
using QX::System::DeviceState;

// Room in the frame's dynamic vertex buffer; null (and an empty record) when there is none.
void* Room(uint32_t nBytes, DynamicAllocation* pRecord) {
  *pRecord = DynamicAllocation{};
  DynamicVertexBuffer* b = DynamicVertexBuffer::GetInstance();
  if (!b || nBytes == 0) return nullptr;
  void* p = b->Allocate(nBytes, pRecord);
  // A failed Allocate may have written to the record, so it is emptied again; Execute decides
  // whether to draw by testing the buffer pointer in it.
  if (!p) *pRecord = DynamicAllocation{};
  return p;
}

// The size arrives as 64 bits so that count times stride cannot wrap before the range check. For
// example, 0x06000000 vertices of 48 bytes make 0x120000000, which is refused here instead of
// being cut to 0x20000000 by the cast. A refused copy leaves the record empty.
void CopyInto(const void* pFrom, uint64_t nBytes, DynamicAllocation* pRecord) {
  *pRecord = DynamicAllocation{};
  if (!pFrom || nBytes == 0 || nBytes > 0xFFFFFFFFu) return;
  if (void* p = Room(static_cast<uint32_t>(nBytes), pRecord)) std::memcpy(p, pFrom, nBytes);
}

IDirect3DDevice9* Device() { return DeviceState::Get().GetDevice(); }

// The allocation's byte offset goes in with the stream, which is why the draws in Execute start at
// vertex 0. The cast gives null for a null shader or another context type, and then no declaration
// or stream is applied here.
void BindShader(IDirect3DDevice9* d, QX::Shader::IShaderContext* s, const uint8_t* pValues, uint32_t nKind,
                const DynamicAllocation& v) {
  if (auto* x = dynamic_cast<QX::Shader::ShaderContextXenon*>(s)) x->ApplyWithStreams(d, nKind, v.pVertexBuffer, v.nOffset);
  if (s && pValues) s->UploadParameterValues(pValues);
}

// The function is a D3DCMPFUNC value: 6 with reference 0 keeps pixels whose alpha is not zero, 3
// with 255 keeps only fully opaque ones. Each call overwrites the one before, so where several
// flag bits are set the last test applied wins.
void AlphaTest(IDirect3DDevice9* d, uint32_t nFunc, uint32_t nRef) {
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  d->SetRenderState(D3DRS_ALPHAREF, nRef);
  d->SetRenderState(D3DRS_ALPHAFUNC, nFunc);
}

// Back to the defaults: stencil off, blend mode 0, clockwise culling, no alpha test, depth
// writes on, the depth compare of the bound depth target.
void Restore(IDirect3DDevice9* d, uint32_t nStencil) {
  // nStencil must be the value the matching setup function returned, since the reset is told which
  // mode to undo.
  DeviceState& ds = DeviceState::Get();
  ds.ResetStencilMode(nStencil);
  ds.SetBlendMode(0);
  d->SetRenderState(D3DRS_CULLMODE, 2);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  // Reversed depth needs greater-or-equal (7) where normal depth uses less-or-equal (4).
  d->SetRenderState(D3DRS_ZFUNC, QX::System::RenderTargetState::Get().IsDepthReversed() ? 7 : 4);
}

// Sprites, polygons and particles.
uint32_t SpriteStates(IDirect3DDevice9* d, QX::Texture::ITextureContext* t, uint32_t f, uint32_t nAlphaRef,
                      bool bAlphaTests, bool bSprite) {
  if (t) {
    const uint32_t nFilter = (f & 0x40) ? 2 : 1;
    t->BindWithSamplerStates(0, &DeviceState::Get(), nFilter, nFilter, 0, 0, 0.0f);
  }
  // Address mode 1 wraps and 3 clamps, so a texture clamps on an axis unless its flag bit asks for
  // repeating. Both are set even without a texture, and Restore leaves them as they are.
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, (f & 0x1000) ? 1 : 3);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, (f & 0x2000) ? 1 : 3);
  if (f & 0x200) d->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  // Compare function 8 always passes, so this bit turns off depth rejection; depth writes are
  // governed separately by 0x200.
  if (f & 0x400) d->SetRenderState(D3DRS_ZFUNC, 8);
  if (bAlphaTests) {
    if (f & 0x80) AlphaTest(d, 6, 0);
    if (f & 0x100) AlphaTest(d, 3, 255);
    // The three-bit field is stored one below the compare function, with 0 meaning no test: a
    // field of 2 gives function 3, equal. Primitives store the function itself, so the two
    // encodings must not be mixed.
    if (bSprite && ((f >> 27) & 7)) AlphaTest(d, ((f >> 27) & 7) + 1, nAlphaRef);
  }
  // The low nibble comes from bits 0-3 and the high nibble from bits 17-20; flags 0x00040003 give
  // blend mode 0x23.
  DeviceState::Get().SetBlendMode((f & 0xF) | (((f >> 17) & 0xF) << 4));
  const uint32_t nStencil = (f >> 24) & 7;
  DeviceState::Get().SetStencilMode(nStencil);
  d->SetRenderState(D3DRS_CULLMODE, 1);
  return nStencil;
}

// Maps a sampler word's address field to D3DTEXTUREADDRESS values: 0 wraps, 1 mirrors, 2 is
// border, 3 clamps. Lookups mask the field with 7, so 8 reads entry 0 again and no field can run
// past the table.
const uint32_t kAddress[8] = {1, 2, 4, 3, 5, 5, 4, 5};
const uint32_t kFilter[4] = {2, 1, 1, 3};

// Reads a different flags layout from SpriteStates: here 0x100 stops depth writes and 0x80 is the
// opaque-only alpha test, while blend, stencil and alpha fields sit at other bits. A flags word
// made for one must not be passed to the other.
uint32_t PrimitiveStateSetup(IDirect3DDevice9* d, QX::Texture::ITextureContext* t,
                             const QX::Primitive::PrimitiveStates& s) {
  const uint32_t w = s.nSampler, f = s.nFlags;
  if (t) {
    t->BindWithSamplerStates(0, &DeviceState::Get(), kFilter[((w >> 12) & 0xF) & 3], kFilter[((w >> 16) & 0xF) & 3],
                             kFilter[((w >> 20) & 0xF) & 3], (w & 0x10000000) ? 16 : 0, s.fSampler);
  }
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, kAddress[(w & 0xF) & 7]);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, kAddress[((w >> 4) & 0xF) & 7]);
  d->SetSamplerState(0, D3DSAMP_ADDRESSW, kAddress[((w >> 8) & 0xF) & 7]);
  if (f & 0x100) d->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  if (f & 0x200) d->SetRenderState(D3DRS_ZFUNC, 8);
  if (f & 0x40) AlphaTest(d, 6, 0);
  if (f & 0x80) AlphaTest(d, 3, 255);
  if ((f >> 22) & 7) AlphaTest(d, (f >> 22) & 7, s.nAlphaRef);
  // Indexed by flag bits 4-5: 0 and 3 cull clockwise, 1 counter-clockwise, and 2 culls nothing.
  static const uint32_t kCull[4] = {2, 3, 1, 2};
  d->SetRenderState(D3DRS_CULLMODE, kCull[(f >> 4) & 3]);
  DeviceState::Get().SetBlendMode((f & 0xF) | (((f >> 12) & 0xF) << 4));
  const uint32_t nStencil = (f >> 19) & 7;
  DeviceState::Get().SetStencilMode(nStencil);
  return nStencil;
}

}  // namespace

namespace QX::Sprite {

// A null object is accepted and gives flags 0; the flags are copied now, so later changes to the
// object do not reach the request.
RequestSprite3d::RequestSprite3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues,
                                 QX::Texture::ITextureContext* pTexture, const QxSpriteObject* pObject, float fDepth)
    : RequestSprite3d(pShader, pValues, pTexture, pObject, fDepth, nullptr, pObject ? pObject->nFlags : 0, 0) {}

RequestSprite3d::RequestSprite3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues,
                                 QX::Texture::ITextureContext* pTexture, const QxSpriteObject* pObject, float fDepth,
                                 const float* pRect, uint32_t nFlags, uint32_t nAlphaRef)
    : m_pShader(pShader), m_pValues(pValues), m_pTexture(pTexture), m_pObject(pObject), m_fDepth(fDepth),
      m_nFlags(nFlags), m_nAlphaRef(nAlphaRef) {
  // Without a rectangle the sprite covers the whole texture.
  const float u0 = pRect ? pRect[0] : 0.0f, v0 = pRect ? pRect[1] : 0.0f;
  const float du = pRect ? pRect[2] : 1.0f, dv = pRect ? pRect[3] : 1.0f;
  // Four x, y, u, v corners in strip order, bottom row first. The v axis runs against y, so the
  // bottom corners take v0 + dv. A rectangle of {0.25, 0, 0.5, 1} gives u from 0.25 to 0.75.
  const float q[16] = {-0.5f, -0.5f, u0, v0 + dv, 0.5f, -0.5f, u0 + du, v0 + dv,
                       -0.5f, 0.5f,  u0, v0,      0.5f, 0.5f,  u0 + du, v0};
  CopyInto(q, sizeof(q), &m_vertices);
}

int32_t RequestSprite3d::Execute() {
  // The observer is told before the early return, so it also hears of requests that end up drawing
  // nothing.
  QX::Draw::TellExecuted(this);
  IDirect3DDevice9* d = Device();
  if (!d || !m_vertices.pVertexBuffer) return 0;
  BindShader(d, m_pShader, m_pValues, 18, m_vertices);
  const uint32_t s = SpriteStates(d, m_pTexture, m_nFlags, m_nAlphaRef, true, true);
  d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  Restore(d, s);
  return 0;
}

void RequestSpritePoly3d::Copy() { CopyInto(m_pVertices, uint64_t{m_nCount} * 48, &m_vertices); }

int32_t RequestSpritePoly3d::Execute() {
  QX::Draw::TellExecuted(this);
  IDirect3DDevice9* d = Device();
  if (!d || !m_vertices.pVertexBuffer) return 0;
  BindShader(d, m_pShader, m_pValues, 19, m_vertices);
  const uint32_t s = SpriteStates(d, m_pTexture, m_nFlags, 0, true, false);
  // The guard also keeps the unsigned subtraction from wrapping for counts of 0 and 1.
  if (m_nCount > 2) d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, m_nCount - 2);
  Restore(d, s);
  return 0;
}

// Builds a unit quad centred on the origin, with corners going round its edge and texture
// coordinates derived from position: (0.5, 0.5) gets (1, 0). Colours are copied per corner; a null
// particle leaves them zero.
void RequestParticle3d::Copy() {
  float v[4][8] = {};
  const float corner[4][2] = {{0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
  for (int i = 0; i < 4; ++i) {
    v[i][0] = corner[i][0];
    v[i][1] = corner[i][1];
    v[i][2] = corner[i][0] + 0.5f;
    v[i][3] = 0.5f - corner[i][1];
    if (m_pParticle) std::memcpy(&v[i][4], m_pParticle->afVertexColor[i], 16);
  }
  CopyInto(v, sizeof(v), &m_vertices);
}

// Prepared exactly like a sprite; no primitive is drawn.
int32_t RequestParticle3d::Execute() {
  QX::Draw::TellExecuted(this);
  IDirect3DDevice9* d = Device();
  if (!d || !m_vertices.pVertexBuffer) return 0;
  BindShader(d, m_pShader, m_pValues, 25, m_vertices);
  // With alpha tests off, flag bits 0x80 and 0x100 have no effect here.
  const uint32_t s = SpriteStates(d, m_pTexture, m_nFlags, 0, false, false);
  Restore(d, s);
  return 0;
}

}  // namespace QX::Sprite

namespace QX::Primitive {

// Leftover vertices are dropped, so a triangle list of 7 gives 2. Short strips and unknown types
// give 0, which makes the callers skip the draw call.
uint32_t PrimitiveCount(uint32_t nType, uint32_t n) {
  switch (nType) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return n / 2;
    case D3DPT_LINESTRIP: return n ? n - 1 : 0;
    case D3DPT_TRIANGLELIST: return n / 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n >= 2 ? n - 2 : 0;
    default: return 0;
  }
}

PrimitiveStates StatesOf(const PrimitiveDescriptor& d) {
  static const uint32_t kStride[4] = {64, 48, 48, 0};
  PrimitiveStates s;
  s.nFlags = d.nFlags;
  s.nSampler = d.nSampler;
  s.fSampler = d.fSampler;
  s.nAlphaRef = d.nAlphaRef;
  // The declaration kind uses the masked layout but the stride tests the whole value: layout 5
  // gets kind 21 with stride 0, so no vertices are copied for it.
  s.nKind = 20 + (d.nLayout & 3);
  s.nStride = d.nLayout < 4 ? kStride[d.nLayout] : 0;
  // Kinds past 2 draw nothing.
  s.nType = d.nKind == 0 ? 5u : (d.nKind <= 2 ? 4u : 0u);
  return s;
}

namespace {
// The vertices of a descriptor draw: its ready source, or a copy of the caller's; handed back
// when the flags ask for it.
void DescriptorVertices(const PrimitiveDescriptor& d, const PrimitiveStates& s, const void* pVertices,
                        uint32_t nCount, DynamicAllocation* pOut) {
  // A ready source is taken over without a copy, so its buffer contents must last until Execute.
  // The record handed back may be empty if the copy failed.
  if ((d.nFlags & kPrimitiveReadyVertices) && d.pVertexSource) *pOut = *d.pVertexSource;
  else if (s.nStride) CopyInto(pVertices, uint64_t{nCount} * s.nStride, pOut);
  else *pOut = DynamicAllocation{};
  if ((d.nFlags & kPrimitiveHandBack) && d.pHandBack) *d.pHandBack = *pOut;
}
}  // namespace

RequestPrimitive3d::RequestPrimitive3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues,
                                       QX::Texture::ITextureContext* pTexture, const PrimitiveDescriptor& desc,
                                       uint32_t nCount, const void* pVertices)
    : m_pShader(pShader), m_pValues(pValues), m_pTexture(pTexture), m_nCount(nCount), m_pVertices(pVertices),
      m_states(StatesOf(desc)) {
  m_afKept[0] = desc.afKept[0];
  m_afKept[1] = desc.afKept[1];
  DescriptorVertices(desc, m_states, pVertices, nCount, &m_vertices);
}

RequestPrimitiveIndexed3d::RequestPrimitiveIndexed3d(QX::Shader::IShaderContext* pShader, const uint8_t* pValues,
                                                     QX::Texture::ITextureContext* pTexture,
                                                     const PrimitiveDescriptor& desc, uint32_t nCount,
                                                     const void* pVertices, uint32_t nIndexCount,
                                                     const uint16_t* pIndices)
    : m_pShader(pShader), m_pValues(pValues), m_pTexture(pTexture), m_nCount(nCount), m_pVertices(pVertices),
      m_nIndexCount(nIndexCount), m_pIndices(pIndices), m_states(StatesOf(desc)) {
  m_afKept[0] = desc.afKept[0];
  m_afKept[1] = desc.afKept[1];
  DescriptorVertices(desc, m_states, pVertices, nCount, &m_vertices);
  m_indices = DynamicAllocation{};
  if ((desc.nFlags & kPrimitiveReadyIndices) && desc.pIndexSource) {
    m_indices = *desc.pIndexSource;
    return;
  }
  DynamicVertexBuffer* b = DynamicVertexBuffer::GetInstance();
  // The count limit keeps the two-byte index size within 32 bits; 0x80000000 indices would
  // otherwise wrap to 0 bytes.
  if (!b || !pIndices || nIndexCount == 0 || nIndexCount > 0x7FFFFFFFu) return;
  if (void* p = b->AllocateIndices(nIndexCount * 2, &m_indices)) std::memcpy(p, pIndices, nIndexCount * 2u);
  else m_indices = DynamicAllocation{};
}

// Runs from the constructor body, after m_states has its defaults, so the stride is 48. The
// descriptor constructor does not come through here.
void RequestPrimitive3d::Copy() { CopyInto(m_pVertices, uint64_t{m_nCount} * m_states.nStride, &m_vertices); }

int32_t RequestPrimitive3d::Execute() {
  QX::Draw::TellExecuted(this);
  IDirect3DDevice9* d = Device();
  if (!d || !m_vertices.pVertexBuffer) return 0;
  BindShader(d, m_pShader, m_pValues, m_states.nKind, m_vertices);
  const uint32_t s = PrimitiveStateSetup(d, m_pTexture, m_states);
  if (const uint32_t n = PrimitiveCount(m_states.nType, m_nCount))
    d->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(m_states.nType), 0, n);
  Restore(d, s);
  return 0;
}

void RequestPrimitiveIndexed3d::Copy() {
  CopyInto(m_pVertices, uint64_t{m_nCount} * m_states.nStride, &m_vertices);
  m_indices = DynamicAllocation{};
  DynamicVertexBuffer* b = DynamicVertexBuffer::GetInstance();
  if (!b || !m_pIndices || m_nIndexCount == 0 || m_nIndexCount > 0x7FFFFFFFu) return;
  if (void* p = b->AllocateIndices(m_nIndexCount * 2, &m_indices)) std::memcpy(p, m_pIndices, m_nIndexCount * 2u);
  else m_indices = DynamicAllocation{};
}

int32_t RequestPrimitiveIndexed3d::Execute() {
  QX::Draw::TellExecuted(this);
  IDirect3DDevice9* d = Device();
  if (!d || !m_vertices.pVertexBuffer || !m_indices.pIndexBuffer) return 0;
  BindShader(d, m_pShader, m_pValues, m_states.nKind, m_vertices);
  const uint32_t s = PrimitiveStateSetup(d, m_pTexture, m_states);
  d->SetIndices(m_indices.pIndexBuffer);
  // The primitive count comes from the indices, not the vertices. The byte offset is halved into a
  // start index, so offset 96 starts at index 48.
  if (const uint32_t n = PrimitiveCount(m_states.nType, m_nIndexCount))
    d->DrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(m_states.nType), 0, 0, m_nCount, m_indices.nOffset / 2, n);
  Restore(d, s);
  return 0;
}

}  // namespace QX::Primitive

namespace QX::Line {

void RequestLine3d::Copy() { CopyInto(m_pVertices, uint64_t{m_nCount} * 32, &m_vertices); }

int32_t RequestLine3d::Execute() {
  QX::Draw::TellExecuted(this);
  IDirect3DDevice9* d = Device();
  if (!d || !m_vertices.pVertexBuffer) return 0;
  BindShader(d, m_pShader, m_pValues, 17, m_vertices);
  DeviceState& ds = DeviceState::Get();
  // Lines pack their flags differently: the low byte is the whole blend mode and bits 8-10 the
  // stencil mode, so 0x123 means blend 0x23 and stencil 1.
  ds.SetBlendMode(m_nFlags & 0xFF);
  const uint32_t nStencil = (m_nFlags >> 8) & 7;
  ds.SetStencilMode(nStencil);
  if (m_nCount > 2) d->DrawPrimitive(D3DPT_LINESTRIP, 0, m_nCount - 1);
  // Only blend and stencil were changed, so these two are put back directly instead of through
  // Restore.
  ds.ResetStencilMode(nStencil);
  ds.SetBlendMode(0);
  return 0;
}

}  // namespace QX::Line
