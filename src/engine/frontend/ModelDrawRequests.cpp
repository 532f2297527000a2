#include "engine/frontend/ModelDrawRequests.h"

#include <cstring>

#include "d3d9/d3d9.h"
#include "engine/frontend/ModelBinding.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/frontend/Qxd10Image.h"
#include "engine/frontend/Qxd20Image.h"
#include "engine/frontend/Qxd20Records.h"
#include "engine/shader/ShaderContext.h"
#include "engine/system/RenderContext.h"
#include "engine/system/TextureContext.h"
#include "engine/system/TextureStore.h"

namespace QX::Model {

namespace {

using QX::System::DeviceState;

ModelBatchingRecord g_batching;

// The vertex-format kind of a submesh's position-part layout (low four bits): the model file counts
// its layouts from 0 (float positions in 16 bytes), the vertex-format table its kinds from 1 (kind
// 0 has no elements and no declaration). 0: the layout has no kind (16-bit positions).
uint32_t VertexKindOfLayout(uint8_t nLayout) {
  const uint32_t l = nLayout & 0xFu;
  return l <= 7 ? l + 1 : 0;
}

uint16_t U16(const uint8_t* p, size_t at) {
  uint16_t v;
  std::memcpy(&v, p + at, 2);
  return v;
}
float F32(const uint8_t* p, size_t at) {
  float v;
  std::memcpy(&v, p + at, 4);
  return v;
}

// The shader of an id, or null when the id names none.
QX::Shader::IShaderContext* Shader(uint32_t nId) {
  QX::Shader::IShaderContext* p = nullptr;
  if (QxShaderLookup(nId, &p) != 0) return nullptr;
  return p;
}

}  // namespace

ModelBatchingRecord* QxModelGetBatchingRecord() { return &g_batching; }
void QxModelSetMaterialBatching(uint32_t nValue) {
  g_batching.nBatching = nValue;
  g_batching.pLastMaterial = nullptr;
}

uint32_t Qxd20CullMode(uint32_t nCode) {
  static const uint32_t k[7] = {1, 1, 2, 3, 0, 0, 3};
  return nCode < 7 ? k[nCode] : 0;
}

uint32_t Qxd20AddressMode(uint32_t nCode) {
  static const uint32_t k[8] = {1, 2, 3, 5, 4, 5, 4, 5};
  return k[nCode & 7];
}

int32_t RequestQxd10DrawRigid::Execute() {
  IDirect3DDevice9* d = DeviceState::Get().GetDevice();
  Qxd10MeshRecord* m = m_pMesh;
  if (!d || !m) return 0;
  // A shader id that names no shader draws nothing.
  QX::Shader::IShaderContext* s = Shader(m->nShaderId);
  if (!s) return 0;
  if (m_pValues) s->UploadParameterValues(m_pValues);
  d->SetRenderState(D3DRS_CULLMODE, 2);
  const uint8_t* pParts = reinterpret_cast<const uint8_t*>(m + 1);
  for (uint32_t i = 0; i < m->nPartCount; ++i) {
    const uint8_t* p = pParts + size_t{i} * kQxd10RecordSize;
    uint32_t nId;
    std::memcpy(&nId, p, 4);
    // Held while it binds: the window thread may drop the texture's last reference meanwhile (the
    // stage keeps its own reference on the device texture).
    QX::Texture::ITextureContext* t = nullptr;
    bool bHeld = false;
    if (QX::Texture::TextureContextManager::Get().LookupForDraw(nId, &t, &bHeld) != 0 || !t) {
      d->SetTexture(i, nullptr);
    } else {
      t->BindWithSamplerStates(i, &DeviceState::Get(), p[19], p[20], p[21], p[28], F32(p, 24));
      if (bHeld) t->Release();
    }
    d->SetSamplerState(i, D3DSAMP_ADDRESSU, p[16]);
    d->SetSamplerState(i, D3DSAMP_ADDRESSV, p[17]);
    d->SetSamplerState(i, D3DSAMP_ADDRESSW, p[18]);
  }
  QxModelMeshCallback pfn = nullptr;
  uint32_t nUser = 0;
  QxModelGetQxd10MeshCallback(&pfn, &nUser);
  if (pfn) pfn(d, m->aMaterial, nUser);
  DeviceState::Get().SetBlendMode(m->anValues[2] & 0xF);
  const uint32_t nKind = m->nKind >= 64 && m->nKind <= 79 ? m->nKind - 64u : m->nKind;
  if (auto* x = dynamic_cast<QX::Shader::ShaderContextXenon*>(s)) x->ApplyWithStreams(d, nKind, m->pVertexBuffer, 0);
  d->SetIndices(m->pIndexBuffer);
  if (m->nIndexCount > 2) d->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, m->nVertexCount, 0, m->nIndexCount - 2u);
  DeviceState::Get().SetBlendMode(0);
  return 0;
}

int32_t RequestQxd20DrawRigid::Execute() { return Run(false, nullptr, 0, nullptr, 0); }

int32_t RequestQxd20DrawSkin::Execute() {
  if (m_nDrawFlags & kDrawSkipSkinned) return 0;
  return Run(true, m_pOutput, m_nOutputOffset, m_pSecond, m_nSecondOffset);
}

int32_t RequestQxd20DrawRigid::Run(bool bSkinned, IDirect3DVertexBuffer9* pOut, uint32_t nOut,
                                   IDirect3DVertexBuffer9* pSecond, uint32_t nSecond) {
  IDirect3DDevice9* d = DeviceState::Get().GetDevice();
  const Qxd20SubmeshRecord* sm = m_pSubmesh;
  uint8_t* mat = m_pMaterial;
  if (!d || !sm || !mat || !m_pState) return 0;
  // A submesh whose layout has no vertex declaration is not drawn: the draw would read its
  // vertices through whatever declaration the last draw left.
  const uint32_t nKind = VertexKindOfLayout(sm->nLayout);
  if (!nKind) return 0;
  // A shader id that names no shader at this point draws nothing.
  QX::Shader::IShaderContext* s = Shader(m_nShaderId);
  if (!s) return 0;
  DeviceState& ds = DeviceState::Get();
  const bool bChanged = !g_batching.nBatching || g_batching.pLastMaterial != mat;
  const uint16_t nFlags = U16(mat, 8);
  const uint32_t nStencil = (nFlags >> 5) & 7;
  bool bAlphaOn = false;

  d->SetIndices(m_pState->pIndexBuffer);
  if (bChanged) {
    const uint16_t nTextures = U16(mat, 10);
    for (uint32_t i = 0; i < nTextures; ++i) {
      auto* e = reinterpret_cast<Qxd20TextureReference*>(mat + 32 + 24 * size_t{i});
      const uint8_t* eb = reinterpret_cast<const uint8_t*>(e);
      QX::Texture::ITextureContext* t = (e->nFlags & kQxd20Bound) ? BoundTexture(e)
                                                                  : BindTextureReferenceWithOffset(e, m_nTextureOffset);
      // A texture that does not resolve binds none.
      if (!t) d->SetTexture(i, nullptr);
      else t->BindWithSamplerStates(i, &ds, eb[15], eb[16], eb[17], eb[18], F32(eb, 20));
      if (bSkinned) {
        d->SetSamplerState(i, D3DSAMP_ADDRESSU, 3);
        d->SetSamplerState(i, D3DSAMP_ADDRESSV, 3);
      } else {
        d->SetSamplerState(i, D3DSAMP_ADDRESSU, Qxd20AddressMode(eb[12]));
        d->SetSamplerState(i, D3DSAMP_ADDRESSV, Qxd20AddressMode(eb[13]));
      }
      d->SetSamplerState(i, D3DSAMP_ADDRESSW, Qxd20AddressMode(eb[14]));
      d->SetSamplerState(i, D3DSAMP_MAXMIPLEVEL, 0);
    }
  }
  if (m_pValues) s->UploadParameterValues(m_pValues);
  if (auto* x = dynamic_cast<QX::Shader::ShaderContextXenon*>(m_pApply ? m_pApply : s)) {
    IDirect3DVertexBuffer9* pA = m_pState->pVertexBuffer;
    const uint32_t nA = sm->nVertexOffset;
    if (!bSkinned) {
      // The skin-source vertices carry their skinning data past the position part.
      if (sm->nFlags & 0x0004)
        x->ApplyWithStreams2Extended(d, (sm->nLayout & 0xF0u) | nKind, sm->nAttributes,
                                     m_pState->pSkinSourceBuffer, sm->nSkinOffset, pA, nA);
      else
        x->ApplyWithStreamsComposite(d, nKind, sm->nAttributes, pA, nA);
    } else if (!pSecond) {
      // The skinned output holds the position part alone, in the layout's kind.
      x->ApplyWithStreams2(d, nKind, sm->nAttributes, pOut, nOut, pA, nA);
    } else {
      x->ApplyWithStreams3(d, nKind, sm->nAttributes, pOut, nOut, pSecond, nSecond, pA, nA);
    }
  }
  if (bChanged) {
    d->SetRenderState(D3DRS_CULLMODE, Qxd20CullMode(U16(mat, 18)));
    const uint16_t nAlpha = U16(mat, 14);
    const uint32_t nFunc = (nAlpha & 7) + 1u;
    if (bSkinned ? nAlpha > 1 : nFunc > 1) {
      d->SetRenderState(D3DRS_ALPHAFUNC, nFunc);
      d->SetRenderState(D3DRS_ALPHAREF, U16(mat, 16));
      d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
      bAlphaOn = true;
    }
    ds.SetBlendMode(U16(mat, 12));
    ds.SetStencilMode(nStencil);
    d->SetRenderState(D3DRS_ZWRITEENABLE, (nFlags & 0x4) ? 0 : 1);
    if (!(m_nDrawFlags & kDrawNoDepthBias)) ds.SetDepthBias(F32(mat, 24), F32(mat, 28));
    QxModelMaterialCallback pfn = nullptr;
    void* pUser = nullptr;
    QxModelGetMaterialCallback(&pfn, &pUser);
    if (pfn) pfn(d, reinterpret_cast<Qxd20Material*>(mat), pUser);
    if (m_nShaderId == 0x7800001 || m_nShaderId == 0x7800003) d->SetRenderState(D3DRS_CULLMODE, 1);
  }
  if (sm->nIndexCount > 2)
    d->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, sm->nVertexCount, sm->nIndexOffset / 2, sm->nIndexCount - 2u);
  if (!g_batching.nBatching) {
    if (!(m_nDrawFlags & kDrawNoDepthBias)) ds.ClearDepthBias();
    if (nFlags & 0x4) d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    ds.ResetStencilMode(nStencil);
    ds.SetBlendMode(0);
    if (bAlphaOn) d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  }
  g_batching.pLastMaterial = mat;
  return 0;
}

}  // namespace QX::Model
