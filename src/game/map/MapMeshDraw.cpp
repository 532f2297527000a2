// The terrain's per-frame constants and its per-view draw: visible blocks, levels and height
// textures, seams, and one instanced draw per (block, texture pack) recorded for the render
// thread.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/model/ModelRenderMode.h"
#include "engine/vgpu/CommandBuffer.h"
#include "engine/vgpu/VirtualGPU.h"
#include "game/map/MapMesh.h"
#include "game/map/MapSet.h"
#include "game/map/MapWorld.h"
#include "render/Light.h"
#include "render/RenderTexturePool.h"
#include "render/ShadowMap.h"

using VirtualGPU::DirectXCommandBuffer;

namespace {

constexpr uint32_t kVertexSampler0 = D3DVERTEXTEXTURESAMPLER0;
constexpr float kDegToRad = 0.017453292f;
// Bit 8 of uBlockWord, directly above the grid index (0 to 255) and below the level, which starts
// at bit 9.
constexpr uint32_t kFarBit = 0x100;
// The model render mode the detail models are drawn in (the common material states).
constexpr uint32_t kDetailModelRenderMode = 1;

// D3D9 state calls take a DWORD, so a float state is passed as its bit pattern; a plain cast would
// turn a bias of 0.5 into 0.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// What a height texture was last filled with: a texture whose lock hands out the same texels
// and that would get the same copy keeps its contents instead.
struct SHeightFill {
  // Source and destination are compared by address, not by content: heights rewritten in place at
  // the same pBlock look unchanged until ForgetHeightTexels clears the record.
  const void* pTexels;
  const uint8_t* pBlock;
  uint32_t uLevel, uTexelFloats, uPitchFloats;
  int32_t dx, dz;
  bool bSeams;
  bool operator==(const SHeightFill&) const = default;
};
// One past the last id of the coarsest pool in the second set, so a texture id can index the table
// directly.
constexpr uint32_t kHeightTextureIds = COrv7MapMesh::kPoolFirst[1][COrv7MapMesh::kLevels - 1] +
                                       COrv7MapMesh::kPoolSize[COrv7MapMesh::kLevels - 1];
SHeightFill g_aHeightFill[kHeightTextureIds] = {};

IDirect3DBaseTexture9* Native(uint32_t uId) {
  IDirect3DBaseTexture9* p = nullptr;
  QxTextureGetNative(uId, &p);
  return p;
}

IDirect3DVertexBuffer9* D3D(VirtualGPU::CVertexBuffer* p) {
  return p ? static_cast<VirtualGPU::CVertexBufferX360*>(p)->GetD3D() : nullptr;
}
IDirect3DIndexBuffer9* D3D(VirtualGPU::CIndexBuffer* p) {
  return p ? static_cast<VirtualGPU::CIndexBufferX360*>(p)->GetD3D() : nullptr;
}

// One shader constant of one to four registers. A register of -1 leaves that shader stage out, and
// a null name leaves out the setting by name.
struct SConstant {
  const char* pszName;
  int32_t nVertex;  // register or -1
  int32_t nPixel;
  uint32_t uFloats;
  float af[16];
};

// Sets the device states the terrain is drawn with. Address mode 1 wraps and 3 clamps. A null
// pMipBias means no bias.
void SetStates(IDirect3DDevice9* d, const float* pMipBias) {
  const float fBias = pMipBias ? *pMipBias : 0.0f;
  d->SetSamplerState(0, D3DSAMP_MINFILTER, 3);  // anisotropic
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, 3);
  d->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 8);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, 2);  // linear between the atlas's levels, which the bias moves
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, 3);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, 3);
  d->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, Bits(fBias));
  QxTextureSetDeviceTexture(d, 1, 0x04010115);
  d->SetSamplerState(1, D3DSAMP_ADDRESSU, 1);
  d->SetSamplerState(1, D3DSAMP_ADDRESSV, 1);
  QxTextureSetDeviceTexture(d, 2, 0x04010117);
  d->SetSamplerState(2, D3DSAMP_ADDRESSU, 3);
  d->SetSamplerState(2, D3DSAMP_ADDRESSV, 3);
  QxTextureSetDeviceTexture(d, 3, 0x0401011B);
  d->SetSamplerState(3, D3DSAMP_ADDRESSU, 1);
  d->SetSamplerState(3, D3DSAMP_ADDRESSV, 1);
  d->SetSamplerState(3, D3DSAMP_MINFILTER, 3);
  d->SetSamplerState(3, D3DSAMP_MAXANISOTROPY, 4);
  QxTextureSetDeviceTexture(d, 8, 0x04010119);
  d->SetSamplerState(8, D3DSAMP_MINFILTER, 2);
  d->SetSamplerState(8, D3DSAMP_MAGFILTER, 2);
  d->SetSamplerState(8, D3DSAMP_ADDRESSU, 3);
  d->SetSamplerState(8, D3DSAMP_ADDRESSV, 3);
  // Under the greater-or-equal depth test the larger depth wins, so these negative biases push the
  // terrain slightly back and coplanar geometry shows in front of it. TerrainDepthBiasReset must
  // follow, or later draws would be biased too.
  d->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, Bits(-3.0f));
  d->SetRenderState(D3DRS_DEPTHBIAS, Bits(-1e-07f));
  d->SetRenderState(D3DRS_ZFUNC, 7);  // greater-or-equal
  d->SetRenderState(D3DRS_CULLMODE, 2);
  // With a reference of 0 and a greater test, only pixels whose alpha is exactly 0 are discarded.
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  d->SetRenderState(D3DRS_ALPHAFUNC, 5);  // greater
  d->SetRenderState(D3DRS_ALPHAREF, 0);
  // Blending is on, but one and zero as factors write the source colour unchanged.
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  d->SetRenderState(D3DRS_SRCBLEND, 2);  // one
  d->SetRenderState(D3DRS_DESTBLEND, 1);  // zero
  d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
  d->SetRenderState(D3DRS_SRCBLENDALPHA, 2);
  d->SetRenderState(D3DRS_DESTBLENDALPHA, 1);
}

}  // namespace

// Render-thread callbacks.
void TerrainRenderStateCallback(IDirect3DDevice9* pDevice, void* pUser) {
  // pUser points at the mip bias slot of the frame that pushed the callback and is read when the
  // callback runs, not when it is pushed.
  if (pDevice) SetStates(pDevice, static_cast<const float*>(pUser));
}
// Runs the recording that Draw pushed. A buffer whose state is not 2 is skipped, and the terrain
// is then absent from that view.
void TerrainCommandBufferReplay(IDirect3DDevice9* pDevice, void* pUser) {
  auto* p = static_cast<VirtualGPU::CD3DCommandBuffer*>(pUser);
  if (!pDevice || !p || p->m_nState != 2 || !p->m_pBuffer) return;
  p->m_pBuffer->Execute(pDevice);
}
void TerrainDepthBiasReset(IDirect3DDevice9* pDevice, void*) {
  if (!pDevice) return;
  // Zero has the same bits as 0.0f, so no conversion is needed. The other states from SetStates
  // stay as they are.
  pDevice->SetRenderState(D3DRS_DEPTHBIAS, 0);
  pDevice->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 0);
}
// Writes the frame's map constants for the other map models.
void TerrainSceneConstantsCallback(IDirect3DDevice9* pDevice, void* pUser) {
  const auto* c = static_cast<const float(*)[4]>(pUser);
  if (!pDevice || !c) return;
  // The order of c is that of kNames in SetupConstants, and the registers are those BuildConstants
  // gives the same names; a change to one must be made in all three.
  pDevice->SetPixelShaderConstantF(80, c[0], 1);
  pDevice->SetPixelShaderConstantF(82, c[1], 1);
  pDevice->SetVertexShaderConstantF(84, c[2], 1);
  pDevice->SetPixelShaderConstantF(84, c[2], 1);
  pDevice->SetVertexShaderConstantF(129, c[3], 1);
  pDevice->SetPixelShaderConstantF(129, c[3], 1);
  pDevice->SetVertexShaderConstantF(142, c[4], 1);
  pDevice->SetPixelShaderConstantF(138, c[5], 1);
  pDevice->SetPixelShaderConstantF(139, c[6], 1);
  pDevice->SetPixelShaderConstantF(140, c[7], 1);
}

namespace {

// The named constants that both the frame set-up and the draw use, in the order of the table.
uint32_t BuildConstants(const COrv7MapMesh& m, SConstant* out) {
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  // Stands in for both parameter blocks when there is no map set. It must stay longer than the
  // highest index read below, which is 200.
  static const float kZero[204] = {};
  const float* s2 = pSet ? pSet->GetParameterBlock(2, 1) : kZero;
  const float* o = pSet ? pSet->GetOceanBlock(1) : kZero;
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  uint32_t n = 0;
  auto add = [&](const char* name, int32_t v, int32_t p, float a, float b, float c, float d) {
    out[n] = SConstant{name, v, p, 4, {a, b, c, d}};
    ++n;
  };
  add("ocean_vParam1", -1, 80, o[20], o[21], o[22], o[23]);
  add("ocean_vParam2", 81, 81, m.m_afOceanScroll[0], m.m_afOceanScroll[1], m.m_afOceanScroll[2],
      m.m_afOceanScroll[3]);
  add("ocean_vColor", -1, 82, o[28], o[29], o[30], o[31]);
  // Turns a size into a reciprocal scale: o[16] = 2 gives 1 / 1024. A size of 0 gives 0 instead of
  // a division by zero.
  const float f16 = o[16] * 512.0f, f17 = o[17] * 512.0f;
  add("vOceanParam", 84, 84, f16 != 0.0f ? 1.0f / f16 : 0.0f, f17 != 0.0f ? 1.0f / f17 : 0.0f, o[15], o[14]);
  add("ORV_vMapObjAmbCol", -1, 157, s2[152], s2[153], s2[154], s2[155]);
  float fog[4] = {};
  if (pSet) pSet->GetFogColor(fog);
  add("ORV_vFogColor", 129, 129, fog[0], fog[1], fog[2], fog[3]);
  add("ORV_vFogHeightParam", 216, 216, s2[182], s2[179], s2[181], s2[180]);
  // Without a camera the scale stays 1 and the anchor stays all zero, including its w, which is 1
  // when a camera exists.
  float fFovScale = 1.0f;
  zylib::Vector4 vAnchor = {0.0f, 0.0f, 0.0f, 0.0f};
  const SMapWorldCalls& world = MapWorld();
  if (world.pfnCameraExists()) {
    fFovScale = cams.m_fProjectionScale != 0.0f ? world.pfnViewFieldOfView() / cams.m_fProjectionScale : 0.0f;
    vAnchor = world.pfnViewAnchorPosition();
    vAnchor.w = 1.0f;
  }
  // The third value falls with the far distance: a far of 10000 gives 10000 * 0.01 - 20 = 80.
  add("ORV_vMapParamVS", 142, -1, s2[190], 0.0f, cams.m_afFar[0] * 0.01f - 20.0f, fFovScale);
  add("ORV_vMapParamPS", -1, 138, s2[191], s2[194], s2[197], s2[196]);
  add("ORV_vMapParam2PS", -1, 139, o[12], o[11], o[10], s2[200]);
  add("ORV_vMapMeshSpecularCol", -1, 140, s2[144], s2[145], s2[146], s2[147]);
  add("ORV_vCameraOriginPosition", 143, 143, vAnchor.x, vAnchor.y, vAnchor.z, vAnchor.w);
  // The view-projection matrix fills vertex registers 218 to 221. It has no name, so the by-name
  // paths pass over it. A matrix set through m_pViewProjection takes precedence over the camera
  // set's own.
  out[n] = SConstant{nullptr, 218, -1, 16, {}};
  std::memcpy(out[n].af, cams.m_pViewProjection ? cams.m_pViewProjection : &cams.m_mtxViewProjection, 64);
  ++n;
  const float* l0 = COrv7Light::GetDirection(0);
  add("ORV_vDirVec1", 160, 160, l0[0], l0[1], l0[2], l0[3]);
  const zylib::Vector4& cp = cams.m_vCameraPosition;
  add("ORV_vCamPos", 130, -1, cp.x, cp.y, cp.z, 1.0f);
  const COrv7ShadowMap* pShadow = COrv7ShadowMap::GetInstance();
  const float* sp = pShadow->m_aafParam[0];
  add("ORV_vShadowParam", -1, 213, sp[0], sp[1], sp[2], sp[3]);
  const float* sn = pShadow->m_aafParam[1];
  add("ORV_vShadowParamNear", -1, 214, sn[0], sn[1], sn[2], sn[3]);
  // A rotation about the y axis by o[13] degrees: 90 gives c near 0 and s = 1, so the first row
  // becomes 0, 0, -1, 0.
  const float th = o[13] * kDegToRad, c = std::cos(th), s = std::sin(th);
  out[n] = SConstant{"ORV_mMapRotY", 144, 144, 16, {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
  ++n;
  return n;
}

}  // namespace

// Sets the lights, then publishes eight of the constants in two ways: by name at once, and through
// a callback that writes their registers. Without a map set nothing is pushed.
void COrv7MapMesh::SetupConstants(void* /*pTarget*/) {
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  if (!pSet) return;
  const float* s2 = pSet->GetParameterBlock(2, 1);
  COrv7Light::SetColor(0, s2 + 112, s2[138]);
  COrv7Light::SetDirection(1, s2 + 104);
  COrv7Light::SetColor(1, s2 + 116, s2[139]);
  COrv7Light::SetDirection(2, s2 + 108);
  COrv7Light::SetColor(2, s2 + 120, s2[140]);
  COrv7Light::SetSpecularColor(s2 + 124);
  COrv7Light::SetAmbientColor(s2 + 96);
  SConstant a[20];
  const uint32_t n = BuildConstants(*this, a);
  // The callback keeps a pointer to this storage, so the two slots alternate by buffer index and
  // the next frame's set-up does not overwrite values still waiting to be read.
  float (*c)[4] = m_aafFrameConstants[m_nBufferIndex & 1];
  static const char* const kNames[8] = {"ocean_vParam1", "ocean_vColor",   "vOceanParam",      "ORV_vFogColor",
                                        "ORV_vMapParamVS", "ORV_vMapParamPS", "ORV_vMapParam2PS",
                                        "ORV_vMapMeshSpecularCol"};
  for (uint32_t k = 0; k < 8; ++k) {
    for (uint32_t i = 0; i < n; ++i) {
      if (a[i].pszName && std::strcmp(a[i].pszName, kNames[k]) == 0) {
        std::memcpy(c[k], a[i].af, 16);
        QxShaderSetConstantByName(kNames[k], a[i].af, 0);
      }
    }
  }
  QxDrawPushCallbackOpaque(&TerrainSceneConstantsCallback, c);
}

void COrv7MapMesh::ForgetHeightTexels() {
  // A cleared record has null texels, which can never equal a successful lock, so the next use of
  // each texture copies its heights again.
  for (SHeightFill& f : g_aHeightFill) f = SHeightFill{};
}

// Writes one level of a height block into locked texels by keeping every S-th sample of every S-th
// row: level 2 has S = 4 and reads samples 0, 4, 8 and so on. The last index, (uSide - 1) * S,
// never passes kHeightSide - 1. Only the first float of each texel is written.
void COrv7MapMesh::CopyHeights(const uint8_t* pBlock, uint32_t uLevel, float* pTexels, uint32_t uTexelFloats,
                               uint32_t uPitchFloats, bool bSeams, int32_t dx, int32_t dz) {
  if (!pBlock || !pTexels || uLevel >= kLevels || uTexelFloats == 0) return;
  const uint32_t S = 1u << uLevel;
  const uint32_t uSide = (kHeightSide - 1) / S + 1;
  // A pitch shorter than one row would make rows overwrite each other, so it is raised to the
  // row's width.
  if (uPitchFloats < uSide * uTexelFloats) uPitchFloats = uSide * uTexelFloats;
  // The texture has exactly the block's layout here, so one copy replaces the row loop.
  if (uLevel == 0 && uTexelFloats == 1 && uPitchFloats == kHeightSide) {
    std::memcpy(pTexels, pBlock, kHeightBlockBytes);
  } else {
    for (uint32_t r = 0; r < uSide; ++r) {
      const uint8_t* pRow = pBlock + static_cast<size_t>(r * S) * kHeightSide * 4;
      float* pOut = pTexels + static_cast<size_t>(r) * uPitchFloats;
      for (uint32_t c = 0; c < uSide; ++c) std::memcpy(pOut + c * uTexelFloats, pRow + c * S * 4, 4);
    }
  }
  // Each odd sample of the chosen edge becomes the mean of its two neighbours, so 10, 13, 20 turns
  // into 10, 15, 20. The edge then runs straight between even samples, which are the ones the next
  // coarser level keeps, and no crack opens against it.
  if (!bSeams) return;
  auto at = [&](uint32_t r, uint32_t c) -> float& {
    return pTexels[static_cast<size_t>(r) * uPitchFloats + c * uTexelFloats];
  };
  const int32_t adx = dx < 0 ? -dx : dx, adz = dz < 0 ? -dz : dz;
  // The larger offset picks the edge, and its sign picks the first or last row. On an exact
  // diagonal both this and the column pass below run.
  if (adz >= adx && dz != 0) {
    const uint32_t r = dz > 0 ? 0 : uSide - 1;
    for (uint32_t c = 1; c + 1 < uSide; c += 2) at(r, c) = (at(r, c - 1) + at(r, c + 1)) * 0.5f;
  }
  if (adx >= adz && dx != 0) {
    const uint32_t c = dx > 0 ? 0 : uSide - 1;
    for (uint32_t r = 1; r + 1 < uSide; r += 2) at(r, c) = (at(r - 1, c) + at(r + 1, c)) * 0.5f;
  }
}

// Selects the visible blocks, fills their height textures and records their draws, then pushes the
// replay. Without a command buffer the recording is skipped, but the visible list is still built
// because the detail models use it.
void COrv7MapMesh::Draw(void* /*pTarget*/) {
  const uint32_t uFrame = static_cast<uint32_t>(m_nBufferIndex) & 1;
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  const uint32_t uView = static_cast<uint32_t>(cams.m_nViewIndex) & 1;
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  const float* o = pSet ? pSet->GetOceanBlock(1) : nullptr;
  // Kept in a member slot per frame, since the state callback reads it through a pointer after
  // this method may have returned.
  m_afMipBias[uFrame] = o ? o[33] : 0.0f;

  // 1. Render states.
  QxDrawPushCallbackOpaque(&TerrainRenderStateCallback, &m_afMipBias[uFrame]);

  // 2. Recording: sampler 0, shader, patch stream and the constants.
  VirtualGPU::CD3DCommandBuffer* pCommands = m_apCommands[uFrame][uView];
  DirectXCommandBuffer* b = pCommands ? pCommands->m_pBuffer : nullptr;
  VirtualGPU::CCommandBufferRecorder recorder;
  if (b) recorder.Begin(pCommands, -1);
  const COrv7ShadowMap* pShadow = COrv7ShadowMap::GetInstance();
  const bool bShadows = pShadow->AreShadowsOn();
  const uint32_t uBase = m_nGridMode == 1 ? 0x2F000001u : 0x2F000000u;
  // Near blocks use the shadow variant when shadows are on; far blocks always use the base shader.
  const uint32_t uNear = bShadows ? pShadow->SubstituteShader(uBase) : uBase;
  auto setShader = [&](uint32_t uId) {
    if (!b) return;
    b->SetVertexShader(QxShaderGetVertexShader(uId));
    b->SetPixelShader(QxShaderGetPixelShader(uId));
    IDirect3DVertexDeclaration9* pDecl = QxShaderGetVertexDeclaration(uId);
    b->SetVertexDeclaration(pDecl ? pDecl : m_pDeclaration);
  };
  if (b) {
    // The recording holds its own copy of the sampler 0 states that SetStates applies, so the two
    // lists must be changed together.
    b->SetSamplerState(0, D3DSAMP_MINFILTER, 3);
    b->SetSamplerState(0, D3DSAMP_MAGFILTER, 3);
    b->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 8);
    b->SetSamplerState(0, D3DSAMP_MIPFILTER, 2);
    b->SetSamplerState(0, D3DSAMP_ADDRESSU, 3);
    b->SetSamplerState(0, D3DSAMP_ADDRESSV, 3);
    b->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, Bits(m_afMipBias[uFrame]));
    setShader(uNear);
    b->SetStreamSource(0, D3D(m_pPatchVertices), 0, 4);
    SConstant a[20];
    const uint32_t n = BuildConstants(*this, a);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t uRegs = a[i].uFloats / 4;
      if (a[i].nVertex >= 0) b->SetVertexShaderConstantF(static_cast<UINT>(a[i].nVertex), a[i].af, uRegs);
      if (a[i].nPixel >= 0) b->SetPixelShaderConstantF(static_cast<UINT>(a[i].nPixel), a[i].af, uRegs);
      if (a[i].pszName) QxShaderSetConstantByName(a[i].pszName, a[i].af, 0);
    }
  }

  // 3, 4. Candidate blocks, levels and height textures.
  m_uVisible = 0;
  // Alternates the texture set, so this draw takes its ids from the other row of kPoolFirst than
  // the draw before it.
  m_uHeightSet ^= 1;
  uint32_t auLeft[kLevels];
  for (uint32_t l = 0; l < kLevels; ++l) auLeft[l] = kPoolSize[l];
  const float fSize = m_fBlockSize;
  const zylib::Vector4& cp = cams.m_vCameraPosition;
  // A camera far outside the map (or not finite) sees the edge blocks, as one just past the edge does.
  const auto blockOf = [fSize, this](float v) {
    float f = std::floor((v + m_fExtent) / fSize);
    if (!(f > -64.0f)) f = -64.0f;
    if (!(f < 64.0f)) f = 64.0f;
    return static_cast<int32_t>(f);
  };
  const int32_t bx = blockOf(cp.x);
  const int32_t bz = blockOf(cp.z);
  const uint32_t uMaxLevel = std::min<uint32_t>(m_uLevelCount ? m_uLevelCount - 1 : 0, kLevels - 1);
  const uint32_t uTexelFloats = HeightTexelFloats();
  // dx and dz are the camera's block less this block, d is the distance to the block's centre, and
  // nRing is the larger of the two offsets.
  struct SCandidate {
    const uint8_t* pHeights;
    float cx, cz, d;
    int32_t dx, dz, nRing;
    uint32_t uGrid;
    bool bFar;
  };
  // The window below is 9 by 9 and can yield 81 candidates, so kMaxVisible must not be smaller
  // than that.
  SCandidate aCandidate[kMaxVisible];
  uint32_t uCandidates = 0;
  for (int32_t z = bz - 4; z <= bz + 4 && m_uBlockCount > 0; ++z) {
    for (int32_t x = bx - 4; x <= bx + 4; ++x) {
      // Only the data index is clamped, not the position: x = 17, z = 3 draws the data of block 15
      // + 48 = 63 at column 17, which repeats the edge blocks beyond the map.
      const uint32_t uGrid =
          static_cast<uint32_t>(std::clamp(x, 0, 15)) + 16 * static_cast<uint32_t>(std::clamp(z, 0, 15));
      const uint8_t* pHeights = reinterpret_cast<const uint8_t*>(GetHeightBlock(uGrid));
      if (!pHeights) continue;
      if (m_pTileWords && GetTileRow(uGrid) < 0) continue;
      const float cx = static_cast<float>(x - 8) * fSize + fSize * 0.5f;
      const float cz = static_cast<float>(z - 8) * fSize + fSize * 0.5f;
      // The sphere is centred at height 0, so m_fBlockRadius has to cover the terrain's height as
      // well as its width.
      const float sphere[4] = {cx, 0.0f, cz, m_fBlockRadius};
      if (!TestSphereInFrustum(cams, sphere, 1)) continue;
      const float ddx = cx - cp.x, ddy = -cp.y, ddz = cz - cp.z;
      const float d = std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz);
      const int32_t dx = bx - x, dz = bz - z;
      // Far means that even the nearest point of the sphere is over 2000 away: with a radius of
      // 700, d = 2800 is far and d = 2600 is not.
      aCandidate[uCandidates++] = {pHeights, cx, cz, d, dx, dz, std::max(std::abs(dx), std::abs(dz)), uGrid,
                                   d - m_fBlockRadius > 2000.0f};
    }
  }
  // Inner rings take their pools first, so outer rings fall back to coarser levels.
  for (int32_t nRing = 0; nRing <= 4; ++nRing) {
    for (uint32_t i = 0; i < uCandidates; ++i) {
      const SCandidate& k = aCandidate[i];
      if (k.nRing != nRing) continue;
      // Rings 0 and 1 want level 0, ring 2 level 1, ring 3 level 2 and ring 4 level 3, limited to
      // the levels that exist.
      const uint32_t uWanted = std::min<uint32_t>(static_cast<uint32_t>(std::max(nRing - 1, 0)), uMaxLevel);
      uint32_t uLevel = uWanted;
      while (uLevel < kLevels && auLeft[uLevel] == 0) ++uLevel;
      // Only coarser pools are tried. When they are all used up, the block is left out of this
      // draw.
      if (uLevel >= kLevels) continue;
      // Ids are handed out from the top of the pool down: a pool of 4 starting at 10 gives 13, 12,
      // 11, 10.
      const uint32_t uTexture = kPoolFirst[m_uHeightSet][uLevel] + --auLeft[uLevel];
      uint32_t uPitch = 0;
      if (void* pTexels = LockHeightTexture(uTexture, &uPitch)) {
        // The camera's own block borders only ring 1, which wants the same level, and level 3 is
        // wanted only by ring 4, the window's outer edge. A block that fell back to a coarser
        // level is not stitched.
        const bool bSeams = uLevel == uWanted && uLevel < 3 && (k.dx != 0 || k.dz != 0);
        const SHeightFill fill{pTexels, k.pHeights, uLevel, uTexelFloats, uPitch / 4, k.dx, k.dz, bSeams};
        SHeightFill* pLast = uTexture < kHeightTextureIds ? &g_aHeightFill[uTexture] : nullptr;
        if (!pLast || !(*pLast == fill)) {
          CopyHeights(k.pHeights, uLevel, static_cast<float*>(pTexels), uTexelFloats, uPitch / 4, bSeams, k.dx, k.dz);
          if (pLast) *pLast = fill;
        }
        UnlockHeightTexture(uTexture);
      }
      SMapVisibleBlock& v = m_aVisible[m_uVisible++];
      v.fCentreX = k.cx;
      v.fCentreZ = k.cz;
      v.fDistance = k.d;
      v.uShaderId = 0;
      v.uTextureId = uTexture;
      // Packs grid index, far bit and level: block 37, far, at level 2 is 37 + 256 + 1024 = 1317.
      // Step 6 and DrawDetailModels unpack it with the same masks.
      v.uBlockWord = k.uGrid | (k.bFar ? kFarBit : 0u) | (uLevel << 9);
    }
  }

  // 5. Nearest first; a record carries a shader only where the far bit changes.
  std::stable_sort(m_aVisible, m_aVisible + m_uVisible,
                   [](const SMapVisibleBlock& a, const SMapVisibleBlock& c) { return a.fDistance < c.fDistance; });
  // Starts as near because the recording has already bound uNear. The sequence near, near, far,
  // far then gets 0, 0, uBase, 0.
  bool bPrevFar = false;
  for (uint32_t i = 0; i < m_uVisible; ++i) {
    const bool bFar = (m_aVisible[i].uBlockWord & kFarBit) != 0;
    m_aVisible[i].uShaderId = bFar == bPrevFar ? 0u : (bFar ? uBase : uNear);
    bPrevFar = bFar;
  }

  // 6. One instanced draw per (block, pack).
  m_uRecordedDraws = 0;
  for (uint32_t i = 0; i < m_uVisible && b; ++i) {
    const SMapVisibleBlock& v = m_aVisible[i];
    // Must come before the tests that skip a block: the following records rely on this shader
    // change even when this block draws nothing.
    if (v.uShaderId != 0) setShader(v.uShaderId);
    b->SetTexture(kVertexSampler0, Native(v.uTextureId));
    const int32_t nRow = GetTileRow(v.uBlockWord & 0xFF);
    if (nRow < 0) continue;
    const uint32_t uLevel = (v.uBlockWord >> 9) & 7;
    // A strip needs three indices for its first triangle, and the unsigned count - 2 below would
    // wrap for fewer than two.
    if (uLevel >= m_uLevelCount || m_auLevelIndexCount[uLevel] < 3) continue;
    for (uint32_t p = 0; p < m_uPackCount && p < kMaxPacks; ++p) {
      const SMapInstanceGroup& g = m_aGroup[nRow][p];
      if (g.uCount == 0) continue;
      b->SetTexture(0, Native(m_auPackFirstId[p]));
      // Only the last pack uses the atlas height; the others are square. With 3 packs and an atlas
      // of 2048 by 1024, packs 0 and 1 get 2048, 2048 and pack 2 gets 2048, 1024.
      const float c190[4] = {v.fCentreX, v.fCentreZ, static_cast<float>(m_uAtlasWidth),
                             static_cast<float>(p + 1 == m_uPackCount ? m_uAtlasHeight : m_uAtlasWidth)};
      b->SetVertexShaderConstantF(190, c190, 1);
      b->SetStreamSource(1, D3D(m_pInstances), g.uOffset, 4);
      // D3D9 instancing: stream 0 repeats the indexed patch uCount times, while stream 1 advances
      // by one 4-byte element per instance from the group's offset. Five instances give
      // 0x40000005.
      b->SetStreamSourceFreq(0, 0x40000000u | g.uCount);
      b->SetStreamSourceFreq(1, 0x80000000u | 1u);
      b->SetIndices(D3D(m_apLevelIndices[uLevel]));
      b->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, m_uPatchVertexCount, 0, m_auLevelIndexCount[uLevel] - 2);
      ++m_uRecordedDraws;
    }
  }

  // 7. End of the recording.
  if (b) {
    // The stream frequencies persist on the device after the replay, so without this later draws
    // would still be instanced.
    for (UINT s = 0; s < 3; ++s) b->SetStreamSourceFreq(s, 1);
    b->SetTexture(kVertexSampler0, nullptr);
    recorder.End();
  }

  // 8. Detail models.
  DrawDetailModels(bShadows);

  // 9. The replay and the depth-bias reset.
  if (pCommands) {
    m_auReplayShader[uFrame][uView] = uNear;
    QxDrawPushCallbackOpaque(&TerrainCommandBufferReplay, pCommands);
  }
  // Pushed after the replay, so the bias lasts through the terrain's draws and no further.
  QxDrawPushCallbackOpaque(&TerrainDepthBiasReset, nullptr);
}

// Draws the models listed for each visible block. The area grid has 32 bytes, then 256 offsets,
// one per block; each offset leads to a count and that many 4-byte entries of cell and model
// number. Draw must have filled m_aVisible first.
void COrv7MapMesh::DrawDetailModels(bool bShadows) {
  m_uDetailDraws = 0;
  const SMapMeshOps& ops = GetMapMeshOps();
  if (!m_pAreaGrid || m_uAreaGridSize < 32 + 4 * 256 || m_uVisible == 0) return;
  // Cells per block side; each cell is 1024 units wide.
  const uint32_t c = m_nGridMode == 1 ? 4u : 8u;
  const uint32_t uOldFlags = QxModelGetDrawFlags();
  QxModelSetDrawFlags(uOldFlags | 0x200000);
  QX::Model::QueueModelRenderMode(kDetailModelRenderMode);
  const float fHalf = m_fBlockSize * 0.5f;
  for (uint32_t i = 0; i < m_uVisible; ++i) {
    const SMapVisibleBlock& v = m_aVisible[i];
    const bool bFar = (v.uBlockWord & kFarBit) != 0;
    uint32_t uOffset = 0;
    std::memcpy(&uOffset, m_pAreaGrid + 32 + 4 * (v.uBlockWord & 0xFF), 4);
    // Widened to 64 bits so that an offset near the top of the 32-bit range cannot wrap and pass.
    if (static_cast<uint64_t>(uOffset) + 4 > m_uAreaGridSize) continue;
    uint32_t uCount = 0;
    std::memcpy(&uCount, m_pAreaGrid + uOffset, 4);
    // Dividing the remaining bytes avoids overflow from a huge count. With a grid of 2000 bytes
    // and an offset of 1900, (2000 - 1900 - 4) / 4 allows at most 24 entries.
    if (uCount > (m_uAreaGridSize - uOffset - 4) / 4) continue;
    for (uint32_t e = 0; e < uCount; ++e) {
      uint16_t w = 0, m = 0;
      std::memcpy(&w, m_pAreaGrid + uOffset + 4 + 4 * e, 2);
      std::memcpy(&m, m_pAreaGrid + uOffset + 6 + 4 * e, 2);
      // Only models the map created.
      if (m >= m_uDetailModels || m >= kMaxDetailModels) continue;
      // Places the model at the centre of its cell: in a block of 8192 with 8 cells a side, w = 10
      // is column 2, row 1, so x is 2048 - 4096 + 512 = -1536 from the block's centre.
      const float pos[4] = {static_cast<float>(w % c) * 1024.0f - fHalf + 512.0f + v.fCentreX, 0.0f,
                            static_cast<float>(w / c) * 1024.0f - fHalf + 512.0f + v.fCentreZ, 1.0f};
      uint32_t uFlags = m_nGridMode == 1 ? 0x2F000101u : 0x2F000100u;
      if (bShadows && !bFar) uFlags = COrv7ShadowMap::GetInstance()->SubstituteShader(uFlags);
      if (ops.pfnDrawDetailModel) ops.pfnDrawDetailModel(kDetailModelBase + m, pos, uFlags);
      ++m_uDetailDraws;
    }
  }
  QX::Model::QueueModelRenderModeReset();
  // Puts back the caller's flags, which the loop ran with 0x200000 added.
  QxModelSetDrawFlags(uOldFlags);
}
