// The trees' per-frame work: the LOD factor, block culling, the near model trees and the two
// instanced sprite passes recorded into command buffers for the render thread.
#include <cmath>
#include <cstring>

#include "core/math/ScreenSize.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/model/ModelRenderMode.h"
#include "engine/vgpu/CommandBuffer.h"
#include "engine/vgpu/VirtualGPU.h"
#include "game/map/MapMesh.h"
#include "game/map/MapSet.h"
#include "game/map/trees/TreeManager.h"
#include "render/RenderTexturePool.h"

namespace {

constexpr uint32_t kSpriteTextureBase = 0x4010101;
constexpr uint32_t kChunk = 4096;
// Direct3D state values.
constexpr DWORD kCmpGreater = 5;
constexpr DWORD kFilterPoint = 1;
constexpr DWORD kFilterLinear = 2;
constexpr DWORD kAddressClamp = 3;

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

IDirect3DBaseTexture9* Native(uint32_t uId) {
  IDirect3DBaseTexture9* p = nullptr;
  QxTextureGetNative(uId, &p);
  return p;
}

IDirect3DVertexBuffer9* D3D(VirtualGPU::SVertexCell* p) { return p ? p->pBuffer : nullptr; }

void ReplayTreeBuffer(IDirect3DDevice9* pDevice, void* pUser) {
  auto* p = static_cast<VirtualGPU::CD3DCommandBuffer*>(pUser);
  if (!pDevice || !p || p->m_nState != 2 || !p->m_pBuffer) return;
  p->m_pBuffer->Execute(pDevice);
}

void Constant(VirtualGPU::DirectXCommandBuffer* b, UINT uRegister, float x, float y, float z, float w) {
  const float a[4] = {x, y, z, w};
  b->SetVertexShaderConstantF(uRegister, a, 1);
}

void Matrix(VirtualGPU::DirectXCommandBuffer* b, UINT uRegister, const zylib::Matrix44& m) {
  b->SetVertexShaderConstantF(uRegister, &m.row[0].x, 4);
}

void Global(uint32_t uIndex, float x, float y, float z, float w) {
  const float a[4] = {x, y, z, w};
  QxShaderSetGlobalConstantVector(uIndex, a);
}

}  // namespace

void COrv7TreeManager::BakeSprites() {
  m_uBakedKinds = 0;
  if (!m_generator.m_bTreesEnabled || !(m_generator.m_draw.fSpriteDistance > 0.0f)) return;
  m_bSpriteBaked = 1;
  for (int32_t k = 0; k < kModels; ++k) {
    if (!m_abModel[k]) continue;
    ++m_uBakedKinds;
  }
}

void COrv7TreeManager::Render(void* pArgument) {
  if (!m_bSpriteBaked || !m_generator.m_bTreesEnabled || !(m_generator.m_draw.fSpriteDistance > 0.0f)) return;
  m_bSpriteBaked = 0;
  const COrv7MapMesh* pTerrain = Terrain();
  const SMapVisibleBlock* pBlocks = pTerrain ? pTerrain->GetVisibleBlocks() : nullptr;
  CullBlocks(pBlocks, pTerrain ? pTerrain->GetVisibleCount() : 0);
  DrawNearTrees(pBlocks);
  DrawSprites(pBlocks, false, pArgument);
  DrawSprites(pBlocks, true, pArgument);
}

void COrv7TreeManager::UpdateLod(int32_t nCamera, bool bQuery, float fValue, float fReference) {
  if (!m_generator.m_bNearModels) return;
  if (!bQuery) {
    m_fLod = 1.0f;
    return;
  }
  // A zero (or unusable) value leaves the factor as it was.
  if (nCamera >= 36 && nCamera <= 39 && fValue != 0.0f && std::isfinite(fReference / fValue))
    m_fLod = fReference / fValue;
}

void COrv7TreeManager::CullBlocks(const SMapVisibleBlock* pBlocks, uint32_t uCount) {
  m_uTreeVisible = 0;
  if (!pBlocks) return;
  const COrv7MapMesh* pTerrain = Terrain();
  const float fRadius = pTerrain ? pTerrain->m_fBlockRadius : 0.0f;
  const COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  for (uint32_t i = 0; i < uCount && m_uTreeVisible < 256; ++i) {
    const float sphere[4] = {pBlocks[i].fCentreX, 0.0f, pBlocks[i].fCentreZ, fRadius};
    if (TestSphereInFrustum(cameras, sphere, 1)) m_auTreeVisible[m_uTreeVisible++] = i;
  }
}

void COrv7TreeManager::DrawNearTrees(const SMapVisibleBlock* pBlocks) {
  m_uBatches = 0;
  if (!m_generator.m_bNearModels || !pBlocks) return;
  QX::Model::QueueModelRenderMode(7);
  const COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  const float afCamera[3] = {cameras.m_vCameraPosition.x, cameras.m_vCameraPosition.y,
                             cameras.m_vCameraPosition.z};
  const uint32_t uLimit = m_uTreeVisible < kBatches ? m_uTreeVisible : kBatches;
  for (uint32_t i = 0; i < uLimit; ++i) {
    const SMapVisibleBlock& block = pBlocks[m_auTreeVisible[i]];
    const int32_t nCell = static_cast<int32_t>(block.uBlockWord & 0xFF);
    for (int32_t s = 0; s < 4; ++s) {
      const int32_t nItem = m_generator.GetItemIndex(s, nCell);
      if (!m_generator.GetBlock(s) || nItem < 0 || GetDrawable(s, static_cast<uint32_t>(nItem)) == 0) continue;
      AddBatch(s, block, afCamera, cameras.m_aafFrustum[1]);
    }
  }
  // Near-tree constants.
  QxDrawResetFlagOverride();
  QxDrawSetForcedFlags(0x3000A);
  QxDrawSetFlagMask(0xCFCFFFEF);
  const float* p21 = COrv7MapSet::GetInstance() ? COrv7MapSet::GetInstance()->GetParameterBlock(2, 1) : nullptr;
  float afFog[4] = {};
  if (COrv7MapSet* pSet = COrv7MapSet::GetInstance()) pSet->GetFogColor(afFog);
  Global(16, 0, 0, 0, 0);
  Global(20, afFog[0], afFog[1], afFog[2], p21 ? p21[178] : 0.0f);
  Global(21, p21 ? p21[182] : 0.0f, 0, 0, 0);
  Global(39, 0, 0, 0, 0);
  Global(29, 0, 1, 0, 0);
  const float* c3 = m_light.afColour3;
  const float* c2 = m_light.afColour2;
  const float* c1 = m_light.afColour1;
  const float s3 = m_generator.m_afColourScale[0], s2 = m_generator.m_afColourScale[1],
              s1 = m_generator.m_afColourScale[2];
  Global(31, c3[0] * s3, c3[1] * s3, c3[2] * s3, c3[3] * s3);
  Global(32, c2[0] * s2, c2[1] * s2, c2[2] * s2, c2[3] * s2);
  float afLight[8];
  std::memcpy(afLight, m_light.auLight, sizeof(afLight));
  QxShaderSetGlobalConstantVector(34, afLight);
  Global(33, 0, 0, 0, afLight[5]);
  Global(35, afLight[4], 1, 0, 0);
  Global(36, c1[0] * s1, c1[1] * s1, c1[2] * s1, c1[3] * s1);
  Global(13, afCamera[0], afCamera[1], afCamera[2], 0);
  Global(14, 0, 0, 0, 0);
  // The batches ran on this thread above, so no job of theirs is pending here.
  for (uint32_t b = 0; b < m_uBatches; ++b) {
    const STreeBatchOutput& out = m_aBatchOut[b];
    for (uint32_t i = 0; i < out.uCount; ++i) DrawNearTree(out.anKind[i], out.aafInstance[i], out.afOrigin);
  }
  QX::Model::QueueModelRenderModeReset();
}

void COrv7TreeManager::DrawSprites(const SMapVisibleBlock* pBlocks, bool bFree, void* pArgument) {
  m_auSpriteDraws[bFree ? 1 : 0] = 0;
  if (bFree && !m_generator.m_bFreePresent) return;
  int32_t& nHalf = m_anHalf[bFree ? 1 : 0];
  VirtualGPU::CD3DCommandBuffer* pCommands = bFree ? m_apFree[nHalf & 1] : m_apTree[nHalf & 1];
  VirtualGPU::DirectXCommandBuffer* b = pCommands ? pCommands->m_pBuffer : nullptr;
  if (!b) return;
  VirtualGPU::CCommandBufferRecorder recorder;
  recorder.Begin(pCommands, pArgument ? *static_cast<const int32_t*>(pArgument) : -1);
  b->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 0);
  b->SetRenderState(D3DRS_DEPTHBIAS, 0);
  b->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  b->SetRenderState(D3DRS_ALPHAREF, 128);
  b->SetRenderState(D3DRS_ALPHAFUNC, kCmpGreater);
  const uint32_t uShader = bFree ? kFreeSpriteShader : m_uSpriteShader;
  b->SetVertexShader(QxShaderGetVertexShader(uShader));
  b->SetPixelShader(QxShaderGetPixelShader(uShader));
  if (IDirect3DVertexDeclaration9* pDecl = QxShaderGetVertexDeclaration(uShader)) b->SetVertexDeclaration(pDecl);
  b->SetVertexDeclaration(bFree ? m_pFreeDecl : m_pPlacementDecl);
  b->SetSamplerState(0, D3DSAMP_MAGFILTER, kFilterLinear);
  b->SetSamplerState(0, D3DSAMP_MINFILTER, kFilterLinear);
  b->SetSamplerState(0, D3DSAMP_MIPFILTER, kFilterPoint);
  b->SetSamplerState(0, D3DSAMP_ADDRESSU, kAddressClamp);
  b->SetSamplerState(0, D3DSAMP_ADDRESSV, kAddressClamp);
  b->SetSamplerState(0, D3DSAMP_ADDRESSW, kAddressClamp);
  const COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  const zylib::Vector4& cp = cameras.m_vCameraPosition;
  Constant(b, 130, cp.x, cp.y, cp.z, 1.0f);
  Matrix(b, 64, *cameras.m_pViewProjection);
  Matrix(b, 108, *cameras.m_pViewProjection);
  Matrix(b, 218, cameras.m_mtxTransform);
  Matrix(b, 104, cameras.m_mtxCamera);
  float afFog[4] = {};
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  if (pSet) pSet->GetFogColor(afFog);
  b->SetVertexShaderConstantF(129, afFog, 1);
  b->SetPixelShaderConstantF(129, afFog, 1);
  if (pSet) {
    const float* p = pSet->GetParameterBlock(2, 1);
    Constant(b, 216, p[182], p[179], p[181], p[180]);
  }
  const COrv7TreeGenerator& g = m_generator;
  Constant(b, 92, g.m_fHalfWidth, g.m_fHalfHeight, bFree ? 0.0f : 6.0f, 8192.0f / g.m_fHeight);
  const COrv7MapMesh* pTerrain = Terrain();
  const float p11 = cameras.m_pViewProjection->At(1, 1);
  const float fSurfaceW = zylib::GetScreenWidth(), fSurfaceH = zylib::GetScreenHeight();
  // Packed positions need a usable extent; free positions are stored as they are.
  const bool bPacked = g.HasValidExtent();
  static constexpr int32_t kPlacementSources[3] = {COrv7TreeGenerator::kTile, COrv7TreeGenerator::kBlockA,
                                                   COrv7TreeGenerator::kBlockB};
  static constexpr int32_t kFreeSources[1] = {COrv7TreeGenerator::kFree};
  const int32_t* pSources = bFree ? kFreeSources : kPlacementSources;
  const int32_t nSources = bFree ? 1 : 3;
  const uint32_t uStride = bFree ? 12 : 4;
  for (uint32_t v = 0; pBlocks && v < m_uTreeVisible; ++v) {
    const SMapVisibleBlock& block = pBlocks[m_auTreeVisible[v]];
    const int32_t nCell = static_cast<int32_t>(block.uBlockWord & 0xFF);
    Constant(b, 84, block.fCentreX, 0.0f, block.fCentreZ, 1.0f);
    if (m_uHeightTextures > 0 && pTerrain && pTerrain->m_pHeightIndex) {
      const uint32_t uNumber = pTerrain->m_pHeightIndex[nCell];
      auto* pTexture = uNumber < m_uHeightTextures
                           ? static_cast<VirtualGPU::CVertexTextureX360*>(m_apHeightTexture[uNumber])
                           : nullptr;
      b->SetTexture(D3DVERTEXTEXTURESAMPLER0, pTexture ? pTexture->GetD3D() : nullptr);
    }
    for (int32_t k = 0; k < kModels; ++k) {
      if (!m_abModel[k]) continue;
      const float fDistance = g.m_draw.afModelDistance[k];
      const float d = g.m_bNearModels ? fDistance * m_fLod : 0.0f;
      b->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MIPMAPLODBIAS, Bits(d != 0.0f ? 0.0f : -1.0f));
      Constant(b, 88, fSurfaceW, fSurfaceH, g.m_draw.fSpriteShader, d);
      const float h2 = 2.0f * g.m_afTreeHeight[k];
      Constant(b, 80, p11 * h2 * fSurfaceH * 0.5f, g.m_draw.fSizeVariation, g.m_draw.fSpriteDistance,
               m_bSmallTile ? 5.0f : 10.0f);
      const float* o = m_aafSpriteOffset[k];
      Constant(b, 100, -o[0] * h2 / 2, -o[1] * h2 / 2, -o[2] * h2 / 2, 0.0f);
      if (!bFree)
        Constant(b, 96, 0.0f, 0.0f, g.m_fHeight / 64.0f, fDistance > 1000.0f ? 0.875f : 0.35f);
      else if (fDistance <= 1000.0f)
        Constant(b, 96, 0.0f, 0.88f * h2, 0.0f, 0.35f);
      else
        Constant(b, 96, 0.0f, 0.0f, 0.0f, 0.875f);
      b->SetTexture(0, Native(kSpriteTextureBase + static_cast<uint32_t>(k)));
      for (int32_t n = 0; n < nSources; ++n) {
        const int32_t s = pSources[n];
        if (!g.GetBlock(s) || (s != COrv7TreeGenerator::kFree && !bPacked)) continue;
        const int32_t nItem = g.GetItemIndex(s, nCell);
        if (nItem < 0) continue;
        const uint32_t uItem = static_cast<uint32_t>(nItem);
        VirtualGPU::SVertexCell* pCell = GetItemBuffer(s, uItem);
        if (GetDrawable(s, uItem) == 0 || !pCell) continue;
        // Counts of the drawn kinds and the offset of kind k: tiles hold kind k under k + 1.
        uint32_t uBefore = 0, uCount = 0;
        for (int32_t j = 0; j <= k; ++j) {
          const uint32_t c = s == COrv7TreeGenerator::kTile
                                 ? COrv7TreeGenerator::KindCount(g.GetTileOfCell(nCell), j + 1)
                                 : COrv7TreeGenerator::KindCount(g.GetListOfCell(s, nCell), j);
          if (j < k)
            uBefore += c;
          else
            uCount = c;
        }
        if (uCount == 0) continue;
        IDirect3DIndexBuffer9* pIndices = m_pQuadIndices ? m_pQuadIndices->pBuffer : nullptr;
        b->SetIndices(pIndices);
        b->SetStreamSource(0, D3D(m_pQuadVertices), 0, 8);
        b->SetStreamSourceFreq(1, 0x80000000u | 1u);
        for (uint32_t uDone = 0; uDone < uCount;) {
          const uint32_t uChunk = uCount - uDone < kChunk ? uCount - uDone : kChunk;
          b->SetStreamSource(1, D3D(pCell), uStride * (uBefore + uDone), uStride);
          b->SetStreamSourceFreq(0, 0x40000000u | uChunk);
          b->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
          ++m_auSpriteDraws[bFree ? 1 : 0];
          uDone += uChunk;
        }
        b->SetStreamSourceFreq(0, 1);
        b->SetStreamSourceFreq(1, 1);
      }
    }
  }
  recorder.End();
  QxDrawPushCallbackOpaque(&ReplayTreeBuffer, pCommands);
  nHalf ^= 1;
}

void COrv7TreeManager::DrawNearTree(int32_t nKind, const float* p, const float* o) const {
  if (nKind < 0 || nKind >= kModels) return;
  const COrv7TreeGenerator& g = m_generator;
  const int32_t ix = static_cast<int32_t>(p[0] + g.m_fHalfWidth) % 8;
  const int32_t iz = static_cast<int32_t>(p[2] + g.m_fHalfHeight) % 6;
  const float v = static_cast<float>(iz) / 6.0f + static_cast<float>(ix) * 0.125f;
  const float c = g.m_draw.fSizeVariation;
  const float S = (v * c + 1.0f - c) * (2.0f * g.m_afTreeHeight[nKind]) * g.m_afModelScale[nKind];
  const float afWorld[16] = {S, 0, 0, 0, 0, S, 0, 0, 0, 0, S, 0, p[0] + o[0], p[1] + o[1], p[2] + o[2], 1};
  if (GetTreeManagerOps().pfnDrawModel) GetTreeManagerOps().pfnDrawModel(kModelBase + static_cast<uint32_t>(nKind), afWorld);
}
