// Model render modes: device states the material records do not carry (samplers 4-9, the
// texture on sampler 8, an alpha test, a mip bias, a pixel-shader flag), set for every material
// the model draw meets after a mode callback ran on the render thread. The game fills a staging
// parameter record; committed records form a ring of two the render thread reads.
#pragma once
#include <cstdint>

class IDirect3DDevice9;
namespace VirtualGPU {
class CCommandBufferRecorder;
}
namespace QX::Model {
struct Qxd20Material;
}

namespace QX::Model {

struct RenderParamRecord {
  float fValue;
  uint32_t nTextureA;      // sampler 8
  uint32_t nTextureB;      // sampler 8 for materials whose parameter flags have bit 4
  uint32_t nAlphaRef;      // modes 5 and 6
  float fMipBias;          // mode 7
  uint32_t nMaxMipLevel;   // mode 7
  int32_t nMipCountTerm;   // mode 7
};

// The texture modes 5 and 6 put on sampler 8.
constexpr uint32_t kRenderModeAlphaTexture = 0x0401011A;

// Window thread.
void SetRenderParamValue(float x);
void SetRenderTextures(uint32_t nFirst, uint32_t nSecond);
void SetAlphaReference(uint32_t nRef);
void SetMipParams(float fBias, int32_t nMipCount, uint32_t nMaxMip);
void CommitRenderParams();
void QueueModelRenderParams();
void QueueModelRenderMode(uint32_t nMode);
void QueueModelRenderModeReset();
void RemoveMaterialCallback();

// Render thread: the queued draw callbacks (user value: the ring entry, or the mode), the
// material callback the mode callbacks install, and what it reads.
void ModelRenderParamsCallback(IDirect3DDevice9* pDevice, void* pUser);
void ModelRenderModeCallback(IDirect3DDevice9* pDevice, void* pUser);
void ModelRenderModeMaterialCallback(IDirect3DDevice9* pDevice, Qxd20Material* pMaterial, void* pUser);
// While the recorder records (its buffer open), the material callback's sampler, render-state,
// texture and constant calls go to its buffer instead of the device; null: the device.
void SetModelRenderModeRecorder(VirtualGPU::CCommandBufferRecorder* pRecorder);
uint32_t GetModelRenderMode();
const RenderParamRecord* GetCurrentRenderParams();
// Ring entry i (0 or 1) and the index the next commit writes.
const RenderParamRecord* GetCommittedRenderParams(uint32_t i);
uint32_t GetRenderParamRingIndex();
// Forgets the records, the current record and the mode (tests, start-up).
void ResetModelRenderModes();

}  // namespace QX::Model
