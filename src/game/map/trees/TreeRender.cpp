// The trees' per-frame work: the LOD factor, block culling, the near model trees and the two
// instanced sprite passes recorded into command buffers for the render thread.
#include <cmath>
#include <cstring>

#include "core/JobManager.h"
#include "core/math/ScreenSize.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/model/ModelRenderMode.h"
#include "engine/system/TextureStore.h"
#include "engine/vgpu/CommandBuffer.h"
#include "engine/vgpu/VirtualGPU.h"
#include "game/map/MapMesh.h"
#include "game/map/MapSet.h"
#include "game/map/MapWorld.h"
#include "game/map/trees/TreeCamera.h"
#include "game/map/trees/TreeManager.h"
#include "render/CameraFrustums.h"
#include "render/Light.h"
#include "render/RenderTexturePool.h"

namespace {

constexpr uint32_t kSpriteTextureBase = COrv7TreeManager::kSpriteTextureBase;
// Largest instance count of one sprite draw. DrawSprites splits longer runs: 10000 trees go out as
// 4096, 4096 and 1808.
constexpr uint32_t kChunk = 4096;
// Direct3D state values.
constexpr DWORD kCmpGreater = 5;
constexpr DWORD kFilterPoint = 1;
constexpr DWORD kFilterLinear = 2;
constexpr DWORD kAddressClamp = 3;

// Device states take a DWORD, so a float state has to travel as its bit pattern: -1.0f goes out as
// 0xBF800000, not as a converted integer.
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

// Runs on the render thread when it reaches the callback DrawSprites pushed; pUser is the command
// buffer recorded for that pass.
void ReplayTreeBuffer(IDirect3DDevice9* pDevice, void* pUser) {
  if (pDevice) VirtualGPU::ReplayCommandBuffer(pDevice, pUser);
}

void Constant(VirtualGPU::DirectXCommandBuffer* b, UINT uRegister, float x, float y, float z, float w) {
  const float a[4] = {x, y, z, w};
  b->SetVertexShaderConstantF(uRegister, a, 1);
}

// Fills four consecutive registers, one matrix row each, in memory order and without a transpose.
void Matrix(VirtualGPU::DirectXCommandBuffer* b, UINT uRegister, const D3DXMATRIX& m) {
  b->SetVertexShaderConstantF(uRegister, &m.m[0][0], 4);
}

void Global(uint32_t uIndex, float x, float y, float z, float w) {
  const float a[4] = {x, y, z, w};
  QxShaderSetGlobalConstantVector(uIndex, a);
}

// Global constants 1 and 19: the scene lights' directions, light 0's alone.
void SceneLight() {
  // Room for four vectors; the array has to grow if kLightCount ever goes above 4.
  float afDirections[16];
  for (int32_t n = 0; n < COrv7Light::kLightCount; ++n) std::memcpy(afDirections + 4 * n, COrv7Light::GetDirection(n), 16);
  QxShaderSetGlobalConstantVector(1, afDirections);
  QxShaderSetGlobalConstantVector(19, COrv7Light::GetDirection(0));
}

void FlagOverride(uint32_t uForced) {
  QxDrawResetFlagOverride();
  QxDrawSetForcedFlags(uForced);
  QxDrawSetFlagMask(0xCFCFFFEF);
}

struct STextureSize {
  uint32_t uWidth = 0, uHeight = 0, uLevels = 0;
};
// All three values stay 0 when the texture has no info, and negative sizes also become 0. The mip
// loop of the bake then runs no level.
STextureSize TextureSize(uint32_t uId) {
  STextureSize s;
  QX::Texture::ITextureInfoUser* p = nullptr;
  if (QxTextureGetInfo(uId, &p) && p) {
    const auto Positive = [](int32_t n) { return n > 0 ? static_cast<uint32_t>(n) : 0u; };
    s.uWidth = Positive(p->GetWidth());
    s.uHeight = Positive(p->GetHeight());
    s.uLevels = Positive(p->GetLevelCount());
    QxTextureFreeInfo(p);
  }
  return s;
}

// Render-thread callbacks of the bake.
void BakeMaterial(IDirect3DDevice9* pDevice, QX::Model::Qxd20Material*, void* pUser) {
  // pUser is not a pointer here but the mip number nA packed into one. The bias of -12 pushes
  // sampling towards the finest level, and the max mip level stops it at nA, so the bake reads
  // about that level whatever the model's size on the target.
  if (!pDevice) return;
  pDevice->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, static_cast<DWORD>(reinterpret_cast<uintptr_t>(pUser)));
  pDevice->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, Bits(-12.0f));
}
// Installed from a queued callback rather than directly, so that it takes effect at its place in
// the render thread's order, just before the bake model, and is removed just after it.
void InstallBakeMaterial(IDirect3DDevice9*, void* pUser) { QxModelSetMaterialCallback(&BakeMaterial, pUser); }
void RemoveBakeMaterial(IDirect3DDevice9*, void*) { QxModelSetMaterialCallback(nullptr, nullptr); }
void AlphaTestOff(IDirect3DDevice9* pDevice, void*) {
  if (pDevice) pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}
// Undoes what BakeMaterial left on sampler 0; otherwise later draws would keep the strong bias and
// the mip limit.
void ResetSamplerMip(IDirect3DDevice9* pDevice, void*) {
  if (!pDevice) return;
  pDevice->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0);
  pDevice->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0);
}
void DrawMipLevel(IDirect3DDevice9* pDevice, void* pUser) {
  const auto* p = static_cast<const COrv7TreeManager::SMipDraw*>(pUser);
  if (!pDevice || !p) return;
  // The lookup uses the id without its top four bits. On failure the stage is cleared, so the
  // level is not drawn from whatever texture was bound before.
  if (QxTextureSetDeviceTexture(pDevice, 0, p->uSource & 0x0FFFFFFFu) != D3D_OK) pDevice->SetTexture(0, nullptr);
  pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, kFilterLinear);
  pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, kFilterLinear);
  pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, kFilterPoint);
  pDevice->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0);
  pDevice->SetVertexShader(QxShaderGetVertexShader(COrv7TreeManager::kMipShader));
  pDevice->SetPixelShader(QxShaderGetPixelShader(COrv7TreeManager::kMipShader));
  if (IDirect3DVertexDeclaration9* pDecl = QxShaderGetVertexDeclaration(COrv7TreeManager::kMipShader))
    pDevice->SetVertexDeclaration(pDecl);
  const float afZero[4] = {};
  pDevice->SetVertexShaderConstantF(0, afZero, 1);
  IDirect3DVertexBuffer9* pTriangles = D3D(p->pOwner ? p->pOwner->m_pMipTriangles : nullptr);
  if (!pTriangles) return;
  pDevice->SetStreamSource(0, pTriangles, 0, 8);
  pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 6 / 3);
}

// The perspective with the given cotangent on both axes, right-handed, depth 1 at the near
// plane and 0 at the far plane.
D3DXMATRIX ReversedPerspective(float fCot, float fNear, float fFar) {
  D3DXMATRIX m = {};
  m.m[0][0] = fCot;
  m.m[1][1] = fCot;
  // With w = -z, a point at z = -near gives depth near / near = 1, and one at z = -far gives 0.
  // The far distance must be greater than the near one, or the division breaks down.
  m.m[2][2] = fNear / (fFar - fNear);
  m.m[2][3] = -1.0f;
  m.m[3][2] = fNear * fFar / (fFar - fNear);
  return m;
}

}  // namespace

void COrv7TreeManager::BakeSprites() {
  m_uBakedKinds = 0;
  // Written as a negated comparison so that a NaN distance also ends the bake.
  if (!m_generator.m_bTreesEnabled || !(m_generator.m_draw.fSpriteDistance > 0.0f)) return;
  // Hands the frame over to Render, which draws only when this is set and clears it again. A frame
  // without a bake therefore draws no trees.
  m_bSpriteBaked = 1;
  FlagOverride(0x1000A);
  const STextureSize bake = TextureSize(kBakeTarget);
  // Only the first sprite's size is read and it serves all kinds, so the sprite textures have to
  // share one size; the level count is read per kind.
  const STextureSize sprite = TextureSize(kSpriteTextureBase);
  Global(16, 0, 0, 0, 0);
  Global(20, 0, 0, 0, 0);
  Global(21, 0, 0, 0, 0);
  SceneLight();
  QxShaderSetGlobalConstantVector(31, m_light.afColour3);
  QxShaderSetGlobalConstantVector(32, m_light.afColour2);
  float afLight[8];
  // The light words hold float bit patterns, so the bits are copied; a numeric conversion would
  // change the values.
  std::memcpy(afLight, m_light.auLight, sizeof(afLight));
  QxShaderSetGlobalConstantVector(34, afLight);
  Global(33, 0, 0, 0, afLight[5]);
  Global(35, afLight[4], 1, 0, 0);
  QxShaderSetGlobalConstantVector(36, m_light.afColour1);
  // Zero alpha marks the empty area around the tree, which the alpha test in DrawSprites then
  // rejects.
  QxDrawSetClearColor(0, 0, 0, 0);
  // Depth is reversed in the bake projection, so 0 is the far plane and the right clear value.
  QxDrawSetClearDepth(0);
  const COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  const treecamera::SCameraMatrices camera = treecamera::CameraZero(cameras);
  const COrv7TreeGenerator& g = m_generator;
  for (int32_t k = 0; k < kModels; ++k) {
    if (!m_abModel[k]) continue;
    const uint32_t uSprite = kSpriteTextureBase + static_cast<uint32_t>(k);
    ++m_uBakedKinds;
    FlagOverride(0x1000A);
    // Without the bake target the model would be drawn into whatever target is bound.
    if (!QxSystemBeginRenderTextureEx(kBakeTarget, 0x20)) continue;
    QxDrawSetViewport(0, 0, static_cast<float>(bake.uWidth), static_cast<float>(bake.uHeight), 0, 1);
    QxDrawBeginScene();
    QxDrawClear(1 | 2);
    QxMatrixPush();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    QxMatrixSet(&identity);
    // The model frame: the model moved to its base, camera 0's rotation looking from z.
    const float* b = m_aafBounds[k];
    const float s = m_afModelSize[k];
    const float fDistance = g.m_draw.afModelDistance[k];
    // A kind without a model distance is baked as if it had 300, and its far plane below is 1.5 *
    // 300 = 450 to match.
    const float D = fDistance != 0.0f ? fDistance : 300.0f;
    D3DXMATRIX model;
    D3DXMatrixTranslation(&model, -b[0], -s, -b[2]);
    // Only the rotation of camera 0 is kept. Its translation is replaced, so the sprite shows the
    // tree from the current viewing direction at a fixed distance, wherever the camera stands.
    D3DXMATRIX view = camera.view;
    view.m[3][0] = 0.0f;
    view.m[3][1] = 0.0f;
    // Moves the model in front of the camera, which looks along negative z. With D = 300 and s =
    // 0.1 this gives -30; from s = 1 on the distance stays at 32.5.
    view.m[3][2] = s >= 1.0f ? -32.5f : -(D * s);
    view.m[3][3] = 1.0f;
    // A greater model distance narrows the view: at D = 300 the field of view is divided by about
    // 107.
    const float fAngle = cameras.m_afFieldOfView[3] / (D * 0.35714287f);
    const float fTan = std::tan(fAngle / 2.0f);
    const float fCot = fTan != 0.0f ? 1.0f / fTan : 0.0f;
    const D3DXMATRIX projection =
        ReversedPerspective(fCot, 0.01f, fDistance != 0.0f ? 1.5f * fDistance : 450.0f);
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    // This is where the model's own origin lands after the model translation. Its projected
    // position is kept per kind, and DrawSprites scales it by the tree height to shift the sprite
    // quads.
    const D3DXVECTOR4 base = {-b[0], -s, -b[2], 1.0f};
    D3DXVECTOR4 o;
    D3DXVec4Transform(&o, &base, &viewProjection);
    float* pOffset = m_aafSpriteOffset[k];
    // A zero w or an overflowing quotient would put NaN or infinity into the shader constants, so
    // such a kind gets no offset.
    if (o.w != 0.0f && std::isfinite(o.x / o.w) && std::isfinite(o.y / o.w) && std::isfinite(o.z / o.w)) {
      pOffset[0] = o.x / o.w;
      pOffset[1] = o.y / o.w;
      pOffset[2] = o.z / o.w;
      pOffset[3] = 1.0f;
    } else {
      pOffset[0] = pOffset[1] = pOffset[2] = 0.0f;
      pOffset[3] = 1.0f;
    }
    QxMatrixSet(&model);
    QxMatrixSetView(&view);
    QxMatrixSetProjection(&projection);
    // The bake camera's eye in model space.
    D3DXMATRIX toModel;
    D3DXMatrixMultiply(&toModel, &model, &view);
    D3DXMATRIX fromView = toModel;
    FLOAT fDet = 0.0f;
    // A singular matrix falls back to identity, which puts the eye at the model origin. Otherwise
    // the last row of the inverse is the view-space origin carried back into model space, that is,
    // the eye.
    if (!D3DXMatrixInverse(&fromView, &fDet, &toModel)) D3DXMatrixIdentity(&fromView);
    Global(13, fromView.m[3][0], fromView.m[3][1], fromView.m[3][2], 0.0f);
    float afOrigin[4] = {0, 0, 0, 0};
    if (MapWorld().pfnCameraExists()) {
      const zylib::Vector4 anchor = MapWorld().pfnViewAnchorPosition();
      afOrigin[0] = cameras.m_vOrigin.x + anchor.x;
      afOrigin[1] = cameras.m_vOrigin.y + anchor.y;
      afOrigin[2] = cameras.m_vOrigin.z + anchor.z;
      afOrigin[3] = 1.0f;
    }
    QxShaderSetConstantByName("ORV_vCamOriginPos", afOrigin, 0);
    // Install, model draw and removal are queued in this order, so the material callback covers
    // this one model only. The level number passes through uint32_t to avoid sign extension into
    // the pointer.
    QxDrawPushCallbackOpaque(&InstallBakeMaterial,
                             reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(m_modelLight.nA))));
    if (GetTreeManagerOps().pfnDrawBakeModel) GetTreeManagerOps().pfnDrawBakeModel(kModelBase + static_cast<uint32_t>(k));
    QxDrawPushCallbackOpaque(&RemoveBakeMaterial, nullptr);
    QxMatrixPop();
    QxDrawPushCallbackOpaque(&AlphaTestOff, nullptr);
    QxDrawEndScene();
    QxSystemEndRenderTextureEx(0x20);
    QxDrawResetFlagOverride();
    // The sprite's mip chain, each level reduced from the one before. The draws read the
    // triangles on the render thread; once made they change only after a wait for it.
    const uint32_t uLevels = m_pMipTriangles ? TextureSize(uSprite).uLevels : 0;
    // The bound of 32 keeps the shifts below defined for a 32-bit size. Each level halves the
    // size, so a width of 128 becomes 16 at level 3.
    for (uint32_t n = 0; n < uLevels && n < 32; ++n) {
      // Stopping is better than skipping a level, because the following ones would be reduced from
      // one that was not drawn.
      if (!QxSystemBeginRenderTexture2(uSprite, n)) break;
      QxDrawSetViewport(0, 0, static_cast<float>(sprite.uWidth >> n), static_cast<float>(sprite.uHeight >> n), 0, 1);
      QxDrawBeginScene();
      // Level 0 reads the bake target that was just filled; later levels use the second entry,
      // which reads the sprite itself.
      QxDrawPushCallbackOpaque(&DrawMipLevel, &m_aaMipDraw[k][n == 0 ? 0 : 1]);
      QxDrawEndScene();
      QxSystemEndRenderTexture2(n);
    }
  }
  QxDrawPushCallback(&ResetSamplerMip, nullptr);
  QxDrawResetFlagOverride();
}

// The order matters: the LOD factor has to be current before the passes use it, and CullBlocks
// fills the visible list that both near trees and sprites walk. Without a terrain the block list
// is null and the list stays empty, but the sprite passes still record and queue their state.
void COrv7TreeManager::Render(void* pArgument) {
  if (!m_bSpriteBaked || !m_generator.m_bTreesEnabled || !(m_generator.m_draw.fSpriteDistance > 0.0f)) return;
  m_bSpriteBaked = 0;
  UpdateLodFromCamera();
  const COrv7MapMesh* pTerrain = Terrain();
  const SMapVisibleBlock* pBlocks = pTerrain ? pTerrain->GetVisibleBlocks() : nullptr;
  CullBlocks(pBlocks, pTerrain ? pTerrain->GetVisibleCount() : 0);
  DrawNearTrees(pBlocks);
  DrawSprites(pBlocks, false, pArgument);
  DrawSprites(pBlocks, true, pArgument);
}

// A failed query resets the factor to 1, while a camera outside 36 to 39 keeps the last one. With
// a reference of 60 and a value of 30 the factor is 2, which doubles the model distance sent to
// the sprite shader.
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

void COrv7TreeManager::UpdateLodFromCamera() {
  const SMapWorldCalls& world = MapWorld();
  if (!m_generator.m_bNearModels || !world.pfnCameraExists()) return;
  const int32_t nCamera = world.pfnCameraNumber();
  // Kinds other than 1 and 2 look up their reference under 0. If the lookup fails, the NaN put in
  // its place makes the quotient non-finite, and UpdateLod then leaves the factor alone.
  const int32_t nKind = world.pfnCameraKind();
  float fDistance = 0.0f, fValue = 0.0f;
  const bool bQuery = world.pfnTargetDistance(&fDistance, &fValue);
  float fReference = 0.0f;
  // Without an entry there is no reference value, and the factor stays.
  if (!bQuery || !world.pfnParameterReference(nKind == 1 || nKind == 2 ? nKind : 0, &fReference))
    fReference = std::nanf("");
  UpdateLod(nCamera, bQuery, fValue, fReference);
}

void COrv7TreeManager::CullBlocks(const SMapVisibleBlock* pBlocks, uint32_t uCount) {
  m_uTreeVisible = 0;
  if (!pBlocks) return;
  const COrv7MapMesh* pTerrain = Terrain();
  // The radius is shared by all blocks; without a terrain the test shrinks to the block's centre
  // point.
  const float fRadius = pTerrain ? pTerrain->m_fBlockRadius : 0.0f;
  COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  // Camera 1 is narrowed to the sprite distance for the test and given back afterwards.
  const float fFov = cameras.m_afFieldOfView[1], fAspect = cameras.m_afAspect[1];
  const float fNear = cameras.m_afNear[1], fFar = cameras.m_afFar[1];
  // When the far plane is already nearer than the sprite distance, the planes of frustum 1 are
  // used as they are and nothing needs restoring.
  const bool bNarrowed = m_generator.m_draw.fSpriteDistance < fFar;
  if (bNarrowed) {
    cameras.m_afFar[1] = m_generator.m_draw.fSpriteDistance;
    cameras.m_afFieldOfView[1] =
        MapWorld().pfnCameraExists() ? MapWorld().pfnViewFieldOfView() : 1.0f;
    // The sphere test reads derived planes, so changing the camera fields has no effect until
    // matrices and then frustums are rebuilt.
    cameras.UpdateMatrices();
    ComputeCameraFrustums(cameras);
  }
  // The list holds 256 indices; further blocks are dropped in list order, not by distance.
  for (uint32_t i = 0; i < uCount && m_uTreeVisible < 256; ++i) {
    const float sphere[4] = {pBlocks[i].fCentreX, 0.0f, pBlocks[i].fCentreZ, fRadius};
    if (TestSphereInFrustum(cameras, sphere, 1)) m_auTreeVisible[m_uTreeVisible++] = i;
  }
  // No return may be added between the narrowing and this point, or camera 1 would stay changed.
  // DrawNearTrees hands frustum 1 to its batches and relies on the restored planes.
  if (bNarrowed) {
    cameras.m_afFieldOfView[1] = fFov;
    cameras.m_afAspect[1] = fAspect;
    cameras.m_afNear[1] = fNear;
    cameras.m_afFar[1] = fFar;
    cameras.UpdateMatrices();
    ComputeCameraFrustums(cameras);
  }
}

// Collects one batch per visible block and source, sets the constants shared by all near trees and
// then draws the batch results model by model. The early return comes before the render mode is
// queued, so mode and reset stay paired.
void COrv7TreeManager::DrawNearTrees(const SMapVisibleBlock* pBlocks) {
  m_uBatches = 0;
  if (!m_generator.m_bNearModels || !pBlocks) return;
  QX::Model::QueueModelRenderMode(7);
  QX::Model::SetMipParams(m_modelLight.fD, m_modelLight.nB, static_cast<uint32_t>(m_modelLight.nC));
  const COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  const float afCamera[3] = {cameras.m_vCameraPosition.x, cameras.m_vCameraPosition.y,
                             cameras.m_vCameraPosition.z};
  // The limit counts blocks, and each block can ask for up to four batches. Blocks beyond it get
  // no near models.
  const uint32_t uLimit = m_uTreeVisible < kBatches ? m_uTreeVisible : kBatches;
  for (uint32_t i = 0; i < uLimit; ++i) {
    const SMapVisibleBlock& block = pBlocks[m_auTreeVisible[i]];
    // The low byte of the block word is the cell number, 0 to 255; the sprite pass uses the same
    // mapping.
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
  SceneLight();
  Global(39, 0, 0, 0, 0);
  Global(29, 0, 1, 0, 0);
  const float* c3 = m_light.afColour3;
  const float* c2 = m_light.afColour2;
  const float* c1 = m_light.afColour1;
  const float s3 = m_generator.m_afColourScale[0], s2 = m_generator.m_afColourScale[1],
              s1 = m_generator.m_afColourScale[2];
  // Unlike the bake, which sends these colours unscaled, near models multiply all four components
  // by the generator's scale, alpha included.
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
  // The batches ran on this thread; the flush leaves no job of the frame running.
  if (m_uBatches > 0) JobManager::GetInstance()->GetJobQueue().Flush();
  for (uint32_t b = 0; b < m_uBatches; ++b) {
    const STreeBatchOutput& out = m_aBatchOut[b];
    for (uint32_t i = 0; i < out.uCount; ++i) DrawNearTree(out.anKind[i], out.aafInstance[i], out.afOrigin);
  }
  QX::Model::QueueModelRenderModeReset();
}

// Records one instanced pass into the current one of two command buffers and queues its replay.
// The placement and free passes each keep their own half index, so one can be skipped without
// disturbing the other.
void COrv7TreeManager::DrawSprites(const SMapVisibleBlock* pBlocks, bool bFree, void* pArgument) {
  m_auSpriteDraws[bFree ? 1 : 0] = 0;
  if (bFree && !m_generator.m_bFreePresent) return;
  int32_t& nHalf = m_anHalf[bFree ? 1 : 0];
  VirtualGPU::CD3DCommandBuffer* pCommands = bFree ? m_apFree[nHalf & 1] : m_apTree[nHalf & 1];
  VirtualGPU::DirectXCommandBuffer* b = pCommands ? pCommands->m_pBuffer : nullptr;
  if (!b) return;
  VirtualGPU::CCommandBufferRecorder recorder;
  // The recording begins with the render-texture id the argument points to, or -1 for none.
  recorder.Begin(pCommands, pArgument ? *static_cast<const int32_t*>(pArgument) : -1);
  b->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 0);
  b->SetRenderState(D3DRS_DEPTHBIAS, 0);
  b->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  b->SetRenderState(D3DRS_ALPHAREF, 128);
  b->SetRenderState(D3DRS_ALPHAFUNC, kCmpGreater);
  const uint32_t uShader = bFree ? kFreeSpriteShader : m_uSpriteShader;
  b->SetVertexShader(QxShaderGetVertexShader(uShader));
  b->SetPixelShader(QxShaderGetPixelShader(uShader));
  // The shader's own declaration is only a first setting; the pass declaration set next replaces
  // it, since it describes the instance stream too.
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
  const treecamera::SCameraMatrices camera = treecamera::CameraZero(cameras);
  Matrix(b, 64, camera.projection);
  Matrix(b, 108, camera.projection);
  Matrix(b, 218, camera.viewProjection);
  Matrix(b, 104, camera.view);
  float afFog[4] = {};
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  if (pSet) pSet->GetFogColor(afFog);
  b->SetVertexShaderConstantF(129, afFog, 1);
  b->SetPixelShaderConstantF(129, afFog, 1);
  // Without a map set the fog colour is zero and register 216 is not written, so it keeps its
  // earlier value.
  if (pSet) {
    const float* p = pSet->GetParameterBlock(2, 1);
    Constant(b, 216, p[182], p[179], p[181], p[180]);
  }
  const COrv7TreeGenerator& g = m_generator;
  Constant(b, 92, g.m_fHalfWidth, g.m_fHalfHeight, bFree ? 0.0f : 6.0f, 8192.0f / g.m_fHeight);
  const COrv7MapMesh* pTerrain = Terrain();
  const float p11 = camera.projection.m[1][1];
  const float fSurfaceW = zylib::GetScreenWidth(), fSurfaceH = zylib::GetScreenHeight();
  // Packed positions need a usable extent; free positions are stored as they are.
  const bool bPacked = g.HasValidExtent();
  static constexpr int32_t kPlacementSources[3] = {COrv7TreeGenerator::kTile, COrv7TreeGenerator::kBlockA,
                                                   COrv7TreeGenerator::kBlockB};
  static constexpr int32_t kFreeSources[1] = {COrv7TreeGenerator::kFree};
  const int32_t* pSources = bFree ? kFreeSources : kPlacementSources;
  const int32_t nSources = bFree ? 1 : 3;
  // Bytes per instance: free entries take 12 and packed ones 4. This has to agree with the pass
  // declaration and with how the item buffers were filled.
  const uint32_t uStride = bFree ? 12 : 4;
  for (uint32_t v = 0; pBlocks && v < m_uTreeVisible; ++v) {
    const SMapVisibleBlock& block = pBlocks[m_auTreeVisible[v]];
    const int32_t nCell = static_cast<int32_t>(block.uBlockWord & 0xFF);
    Constant(b, 84, block.fCentreX, 0.0f, block.fCentreZ, 1.0f);
    if (m_uHeightTextures > 0 && pTerrain && pTerrain->m_pHeightIndex) {
      // A number past the loaded textures binds null instead of leaving the previous block's
      // heights on the vertex sampler.
      const uint32_t uNumber = pTerrain->m_pHeightIndex[nCell];
      auto* pTexture = uNumber < m_uHeightTextures
                           ? static_cast<VirtualGPU::CVertexTextureX360*>(m_apHeightTexture[uNumber])
                           : nullptr;
      b->SetTexture(D3DVERTEXTEXTURESAMPLER0, pTexture ? pTexture->GetD3D() : nullptr);
    }
    for (int32_t k = 0; k < kModels; ++k) {
      if (!m_abModel[k]) continue;
      const float fDistance = g.m_draw.afModelDistance[k];
      // With near models off the shader gets 0, and the height texture's bias becomes -1. With
      // them on, a distance of 100 and a factor of 1.5 give 150.
      const float d = g.m_bNearModels ? fDistance * m_fLod : 0.0f;
      b->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MIPMAPLODBIAS, Bits(d != 0.0f ? 0.0f : -1.0f));
      Constant(b, 88, fSurfaceW, fSurfaceH, g.m_draw.fSpriteShader, d);
      const float h2 = 2.0f * g.m_afTreeHeight[k];
      // The first value is the tree's height in pixels at depth 1. With a projection scale of 1,
      // h2 = 1000 and a 1080-line surface it is 540000, so at depth 5400 the tree covers 100
      // pixels.
      Constant(b, 80, p11 * h2 * fSurfaceH * 0.5f, g.m_draw.fSizeVariation, g.m_draw.fSpriteDistance,
               m_bSmallTile ? 5.0f : 10.0f);
      const float* o = m_aafSpriteOffset[k];
      // Projected coordinates run from -1 to 1, hence half the full height as scale: an offset of
      // 0.1 with h2 = 1000 becomes -50. The sign moves the quad back by the displacement found in
      // the bake.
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
        // An invalid extent rules out the packed sources but not the free ones.
        if (!g.GetBlock(s) || (s != COrv7TreeGenerator::kFree && !bPacked)) continue;
        const int32_t nItem = g.GetItemIndex(s, nCell);
        if (nItem < 0) continue;
        const uint32_t uItem = static_cast<uint32_t>(nItem);
        VirtualGPU::SVertexCell* pCell = GetItemBuffer(s, uItem);
        if (GetDrawable(s, uItem) == 0 || !pCell) continue;
        // Counts of the drawn kinds and the offset of kind k: tiles hold kind k under k + 1.
        uint32_t uBefore = 0, uCount = 0;
        // An item's instances lie grouped by kind in one buffer, so the earlier counts give the
        // start. With counts 100, 50 and 30, kind 2 starts at instance 150, byte 600 in a packed
        // buffer, and draws 30.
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
        static constexpr const char* kPassNames[4] = {"Scatter", "Place", "Place 2", "FreeVertex"};
        VirtualGPU::SetupDrawCallback(&recorder, kPassNames[s]);
        IDirect3DIndexBuffer9* pIndices = m_pQuadIndices ? m_pQuadIndices->pBuffer : nullptr;
        b->SetIndices(pIndices);
        b->SetStreamSource(0, D3D(m_pQuadVertices), 0, 8);
        // Marks stream 1 as instance data that advances once per instance, while stream 0 repeats
        // the quad and carries the instance count.
        b->SetStreamSourceFreq(1, 0x80000000u | 1u);
        for (uint32_t uDone = 0; uDone < uCount;) {
          const uint32_t uChunk = uCount - uDone < kChunk ? uCount - uDone : kChunk;
          // The chunk's start goes into the stream offset, because a Direct3D 9 indexed draw has
          // no start-instance argument.
          b->SetStreamSource(1, D3D(pCell), uStride * (uBefore + uDone), uStride);
          b->SetStreamSourceFreq(0, 0x40000000u | uChunk);
          b->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
          ++m_auSpriteDraws[bFree ? 1 : 0];
          uDone += uChunk;
        }
        // Stream frequencies persist on the device; left set, they would turn later ordinary draws
        // into instanced ones.
        b->SetStreamSourceFreq(0, 1);
        b->SetStreamSourceFreq(1, 1);
      }
    }
  }
  recorder.End();
  // Queued only after the recording has ended. The render thread may replay the buffer later, so
  // the next frame records into the other half instead of overwriting this one.
  QxDrawPushCallbackOpaque(&ReplayTreeBuffer, pCommands);
  nHalf ^= 1;
}

void COrv7TreeManager::DrawNearTree(int32_t nKind, const float* p, const float* o) const {
  if (nKind < 0 || nKind >= kModels) return;
  const COrv7TreeGenerator& g = m_generator;
  // Size varies by position alone, so a tree keeps its size from frame to frame. The shifted
  // coordinates must not be negative, or the remainders would be too. Shifted x 13.7 gives 5 and z
  // 8.2 gives 2, so v = 2/6 + 5/8 = 0.958.
  const int32_t ix = static_cast<int32_t>(p[0] + g.m_fHalfWidth) % 8;
  const int32_t iz = static_cast<int32_t>(p[2] + g.m_fHalfHeight) % 6;
  const float v = static_cast<float>(iz) / 6.0f + static_cast<float>(ix) * 0.125f;
  const float c = g.m_draw.fSizeVariation;
  // A variation of 0 leaves the plain height. With v = 0.958 and c = 0.2 the factor is 0.192 + 0.8
  // = 0.992; as v can reach about 1.71, trees may also come out larger than the base size.
  const float S = (v * c + 1.0f - c) * (2.0f * g.m_afTreeHeight[nKind]) * g.m_afModelScale[nKind];
  const float afWorld[16] = {S, 0, 0, 0, 0, S, 0, 0, 0, 0, S, 0, p[0] + o[0], p[1] + o[1], p[2] + o[2], 1};
  if (GetTreeManagerOps().pfnDrawModel) GetTreeManagerOps().pfnDrawModel(kModelBase + static_cast<uint32_t>(nKind), afWorld);
}
