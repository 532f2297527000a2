/*
 * Carries render parameters from the window thread to the render thread and turns them into device
 * states for each material drawn. The setters fill a staging record, and a commit copies it into a
 * ring of two. Queued draw callbacks later set the current record and the mode on the render
 * thread, and the mode callback also installs the material callback. That callback picks its
 * states by mode and sends its direct state calls to the recorder's open buffer or to the device.
 */
#include "engine/model/ModelRenderMode.h"

#include <cstring>
#include <initializer_list>

#include "d3d9/d3d9.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/frontend/Qxd20Records.h"
#include "engine/vgpu/CommandBuffer.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/model/SamplerStateFloat.h"

namespace QX::Model {

namespace {

// Window thread.
RenderParamRecord g_staging{};
RenderParamRecord g_ring[2]{};
uint32_t g_nRingIndex = 0;
// Render thread.
const RenderParamRecord* g_pCurrent = nullptr;
uint32_t g_nMode = 0;
VirtualGPU::CCommandBufferRecorder* g_pRecorder = nullptr;

// Material chains were checked when their model was relocated.
constexpr size_t kCheckedChain = static_cast<size_t>(1) << 40;

// Where the material callback's states go: the open buffer of the active recorder, else the
// device.
struct Target {
  IDirect3DDevice9* d;
  VirtualGPU::DirectXCommandBuffer* b;
  void SetSamplerState(DWORD s, D3DSAMPLERSTATETYPE t, DWORD v) const {
    if (b) b->SetSamplerState(s, t, v);
    else d->SetSamplerState(s, t, v);
  }
  void SetRenderState(D3DRENDERSTATETYPE t, DWORD v) const {
    if (b) b->SetRenderState(t, v);
    else d->SetRenderState(t, v);
  }
  void SetTexture(DWORD nStage, uint32_t nId) const {
    if (!b) {
      QxTextureSetDeviceTexture(d, nStage, nId);
      return;
    }
    // The buffer takes a native texture where the device helper takes an id, so the id is resolved
    // first.
    IDirect3DBaseTexture9* t = nullptr;
    QxTextureGetNative(nId, &t);
    b->SetTexture(nStage, t);
  }
  void SetPixelShaderConstantF(UINT n, const float* p, UINT nCount) const {
    if (b) b->SetPixelShaderConstantF(n, p, nCount);
    else d->SetPixelShaderConstantF(n, p, nCount);
  }
};

// A missing recorder, command buffer or inner buffer leaves b null, which sends the calls to the
// device.
Target TargetFor(IDirect3DDevice9* d) {
  VirtualGPU::CD3DCommandBuffer* c = g_pRecorder ? g_pRecorder->m_pBuffer : nullptr;
  return Target{d, c ? c->m_pBuffer : nullptr};
}

void Sampler(const Target& d, DWORD s, D3DSAMPLERSTATETYPE t, DWORD v) { d.SetSamplerState(s, t, v); }

// Sets nothing until a parameter record is current, or when the material has no parameter block.
void CommonStates(const Target& d, Qxd20Material* m) {
  const RenderParamRecord* r = g_pCurrent;
  if (!r) return;
  const QxShaderMaterialParameter* p = QxModelGetMaterialParam(m, kCheckedChain, 1);
  if (!p) return;
  uint32_t nFlags;
  // The flags are the word at byte 16 of the block. Bit 4 picks the second texture below, and bit
  // 1 sets the shader constant at the end.
  std::memcpy(&nFlags, reinterpret_cast<const uint8_t*>(p) + 16, 4);
  // These two modes ignore the record's textures and bit 4, and use its alpha reference instead.
  if (g_nMode == 5 || g_nMode == 6) {
    d.SetTexture(8, kRenderModeAlphaTexture);
    d.SetRenderState(D3DRS_ALPHAREF, r->nAlphaRef);
    d.SetRenderState(D3DRS_ALPHAFUNC, 5);
  } else {
    d.SetTexture(8, (nFlags & 0x10) ? r->nTextureB : r->nTextureA);
  }
  for (DWORD s : {4u, 5u}) {
    Sampler(d, s, D3DSAMP_ADDRESSU, 1);
    Sampler(d, s, D3DSAMP_ADDRESSV, 1);
    Sampler(d, s, D3DSAMP_MAGFILTER, 2);
    Sampler(d, s, D3DSAMP_MINFILTER, 2);
    Sampler(d, s, D3DSAMP_MIPFILTER, 2);
  }
  for (DWORD s : {6u, 7u}) {
    Sampler(d, s, D3DSAMP_ADDRESSU, 3);
    Sampler(d, s, D3DSAMP_ADDRESSV, 3);
    Sampler(d, s, D3DSAMP_MAGFILTER, 2);
    Sampler(d, s, D3DSAMP_MINFILTER, 3);
    Sampler(d, s, D3DSAMP_MIPFILTER, 2);
    Sampler(d, s, D3DSAMP_MAXANISOTROPY, 4);
  }
  for (DWORD s : {8u, 9u}) {
    Sampler(d, s, D3DSAMP_ADDRESSU, 3);
    Sampler(d, s, D3DSAMP_ADDRESSV, 3);
    Sampler(d, s, D3DSAMP_MAGFILTER, 2);
    Sampler(d, s, D3DSAMP_MINFILTER, 2);
    Sampler(d, s, D3DSAMP_MIPFILTER, 1);
    // The bias is a float while the Sampler helper takes a DWORD, so it goes through a call that
    // gets both the device and the buffer.
    SetSamplerStateFloat(d.d, d.b, s, D3DSAMP_MIPMAPLODBIAS, 0.0f);
    Sampler(d, s, D3DSAMP_MAXMIPLEVEL, 1);
  }
  // Fills one four-float register. Flags of 0x12 give 1.0 in x and, outside modes 5 and 6, also
  // the second texture.
  const float c[4] = {(nFlags & 0x2) ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f};
  d.SetPixelShaderConstantF(128, c, 1);
}

}  // namespace

void ModelRenderParamsCallback(IDirect3DDevice9*, void* pUser) {
  g_pCurrent = static_cast<const RenderParamRecord*>(pUser);
}

void ModelRenderModeCallback(IDirect3DDevice9*, void* pUser) {
  // The pointer is the mode number itself, not an address, so the null sent by a reset means mode
  // 0.
  g_nMode = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pUser));
  QxModelSetMaterialCallback(&ModelRenderModeMaterialCallback, nullptr);
}

// This and the other setters touch only the staging record; the ring changes at the next commit.
void SetRenderParamValue(float x) { g_staging.fValue = x; }
void SetRenderTextures(uint32_t nFirst, uint32_t nSecond) {
  g_staging.nTextureA = nFirst;
  g_staging.nTextureB = nSecond;
}
void SetAlphaReference(uint32_t nRef) { g_staging.nAlphaRef = nRef; }
void SetMipParams(float fBias, int32_t nMipCount, uint32_t nMaxMip) {
  g_staging.fMipBias = fBias;
  g_staging.nMipCountTerm = nMipCount;
  g_staging.nMaxMipLevel = nMaxMip;
}

// The two entries take turns, so a committed record is overwritten by the second commit after it.
void CommitRenderParams() {
  g_ring[g_nRingIndex] = g_staging;
  g_nRingIndex = (g_nRingIndex + 1) % 2;
}

// Queues an address, not a copy: the entry the next commit fills, read when materials are drawn.
void QueueModelRenderParams() { QxDrawPushCallback(&ModelRenderParamsCallback, &g_ring[g_nRingIndex]); }

void QueueModelRenderMode(uint32_t nMode) {
  QxDrawPushCallbackOpaque(&ModelRenderModeCallback, reinterpret_cast<void*>(static_cast<uintptr_t>(nMode)));
}

// Mode 0 keeps the material callback installed and takes its default branch;
// RemoveMaterialCallback is what takes it out.
void QueueModelRenderModeReset() { QxDrawPushCallbackFar(&ModelRenderModeCallback, nullptr); }

void RemoveMaterialCallback() { QxModelSetMaterialCallback(nullptr, nullptr); }

void SetModelRenderModeRecorder(VirtualGPU::CCommandBufferRecorder* pRecorder) { g_pRecorder = pRecorder; }

void ModelRenderModeMaterialCallback(IDirect3DDevice9* pDevice, Qxd20Material* m, void*) {
  if (!pDevice || !m) return;
  const Target d = TargetFor(pDevice);
  switch (g_nMode) {
    case 2:
      // The 16-bit word at byte 12 of the material chooses the preset: 2 gives 22, other values
      // 21.
      VirtualGPU::ApplyStatePreset(reinterpret_cast<const uint16_t*>(m)[6] == 2 ? 22 : 21);
      CommonStates(d, m);
      return;
    case 6:
      VirtualGPU::ApplyStatePreset(2);
      CommonStates(d, m);
      return;
    case 3:
      // Needs no parameter record, but a material without textures leaves sampler 0 alone.
      if (m->nTextureCount) Sampler(d, 0, D3DSAMP_MIPFILTER, 1);
      return;
    case 7:
      if (g_pCurrent && m->nTextureCount) {
        Sampler(d, 0, D3DSAMP_MAXMIPLEVEL, g_pCurrent->nMaxMipLevel);
        // A bias of 0.5 with a count term of 10 gives 0.5 + 7 - 2 = 5.5. The term is signed, so
        // one above 12 raises the bias further.
        SetSamplerStateFloat(d.d, d.b, 0, D3DSAMP_MIPMAPLODBIAS,
                             g_pCurrent->fMipBias + 7.0f - static_cast<float>(12 - g_pCurrent->nMipCountTerm));
      }
      return;
    default:
      CommonStates(d, m);
      return;
  }
}

uint32_t GetModelRenderMode() { return g_nMode; }
const RenderParamRecord* GetCurrentRenderParams() { return g_pCurrent; }
// Gives the live ring entry, which a later commit can overwrite; null for an index of 2 or more.
const RenderParamRecord* GetCommittedRenderParams(uint32_t i) { return i < 2 ? &g_ring[i] : nullptr; }
uint32_t GetRenderParamRingIndex() { return g_nRingIndex; }

// The material callback is not removed, but with no current record and mode 0 it sets nothing.
void ResetModelRenderModes() {
  g_staging = RenderParamRecord{};
  g_ring[0] = g_ring[1] = RenderParamRecord{};
  g_nRingIndex = 0;
  g_pCurrent = nullptr;
  g_nMode = 0;
  g_pRecorder = nullptr;
}

}  // namespace QX::Model
