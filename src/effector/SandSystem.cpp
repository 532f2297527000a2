/*
 * Moves and draws layers of sand sprites that shift against the camera's motion. Update turns the
 * movement of a point 20 units ahead of the eye into a drift per layer. QueueFrame then weighs the
 * two groups by eye height and writes a record per layer, which Draw reads back in a render
 * callback. Frame parity picks one of two records, so queueing a frame does not overwrite the
 * record of the frame before. Update belongs before QueueFrame if the record is to carry the
 * current drift.
 */
#include "effector/SandSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/FrameParity.h"
#include "effector/EffectCurves.h"
#include "effector/EffectDrawSets.h"
#include "effector/EffectGeometry.h"
#include "effector/EffectLibrary.h"
#include "effector/cloud/CloudManager.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {
SandViewFn g_pfnView = nullptr;
constexpr int32_t kDeclaration = 3;
// Compared with a squared length: it is reached by a drift of 128000 on each of the three axes,
// about 221700 units in all.
constexpr float kDriftLimit = 3.0f * 128000.0f * 128000.0f;

// With no source installed the defaults apply, and bPlayer is false, so Update and QueueFrame do
// nothing.
SSandView View() {
  SSandView v;
  if (g_pfnView) g_pfnView(&v);
  return v;
}
// Some words of the float block hold integers; copying the bytes reads them without a numeric
// conversion.
int32_t BlockInt(const float* b, int32_t n) {
  int32_t v;
  std::memcpy(&v, b + n, 4);
  return v;
}
}  // namespace

void SetSandViewSource(SandViewFn pfn) { g_pfnView = pfn; }

// Starting on the object's own zeroed values keeps m_pArea non-null before a band record is set.
CSandSystem::CSandSystem() : m_pArea(m_afDefaultArea) {
  const SSandView v = View();
  for (int32_t i = 0; i < 3; ++i) m_afReference[i] = v.afEye[i] + 20.0f * v.afDirection[i];
}

bool CSandSystem::SetMapArea(const void* pRecord, size_t nSize) {
  if (!pRecord || nSize < kAreaBytes) return false;
  const auto* p = static_cast<const uint8_t*>(pRecord);
  // Group 0 layers 0-2, then group 1 layers 0-2.
  for (int32_t k = 0; k < kLayers; ++k) {
    // The record runs group by group while m_aLayers interleaves the groups: block 4 is layer 1 of
    // group 1 and lands at index 2 * 1 + 1 = 3.
    SLayer& l = GetLayer(k % 3, k / 3);
    std::memcpy(l.afBlock, p + kFirstBlock + kBlockBytes * static_cast<uint32_t>(k), kBlockBytes);
    std::swap(l.afBlock[0], l.afBlock[2]);
    for (int32_t c = 0; c < 3; ++c) l.afBlock[c] /= 255.0f;
  }
  return true;
}

void CSandSystem::SetLayerDefinition(int32_t nLayer, int32_t nGroup, const uint8_t* pDefinition) {
  if (nLayer < 0 || nLayer > 2 || nGroup < 0 || nGroup > 1) return;
  // Only the pointer is kept and queued records carry it on, so the definition must stay in memory
  // until their draws have run. Null takes the layer out of Update and QueueLayer.
  GetLayer(nLayer, nGroup).pDefinition = pDefinition;
}

void CSandSystem::Clear() {
  for (SLayer& l : m_aLayers) l.pDefinition = nullptr;
  m_afReferenceCopy[0] = m_afReferenceCopy[1] = m_afReferenceCopy[2] = 0.0f;
}

void CSandSystem::Update(float fDelta) {
  const SSandView v = View();
  if (!v.bPlayer) return;
  const float fBonus = v.nPlayerKind == 4 || v.nPlayerKind == 5 ? fDelta * 50.0f : 0.0f;
  m_fElapsed += fDelta;
  float afNew[4];
  for (int32_t i = 0; i < 3; ++i) afNew[i] = v.afEye[i] + 20.0f * v.afDirection[i];
  afNew[3] = 1.0f;
  // A zero delta would divide by zero, so the last velocity is kept. Otherwise the step is
  // rescaled to the frame time: a frame time of 0.02 with a delta of 0.01 doubles it.
  if (fDelta != 0.0f)
    for (int32_t i = 0; i < 3; ++i) m_afVelocity[i] = (afNew[i] - m_afReferenceCopy[i]) * (v.fFrameTime / fDelta);
  m_afVelocity[0] += fBonus;
  std::memcpy(m_afReferenceCopy, afNew, sizeof(afNew));
  std::memcpy(m_afReference, afNew, sizeof(afNew));
  m_fPlayerFactor = v.fPlayerFactor;
  for (SLayer& l : m_aLayers) {
    if (!l.pDefinition) continue;
    // Player factor 0 gives float 7 and factor 1 gives float 5: with 0.2 and 0.8, a factor of 0.5
    // gives 0.5.
    const float s = l.afBlock[7] + (l.afBlock[5] - l.afBlock[7]) * m_fPlayerFactor;
    float d2 = 0.0f;
    for (int32_t i = 0; i < 3; ++i) {
      l.afDrift[i] -= m_afVelocity[i] * s;
      d2 += l.afDrift[i] * l.afDrift[i];
    }
    // Drift accumulates, so a NaN would stay for good, and it would pass the limit test because
    // comparisons with NaN are false. Hence the separate finite check.
    if (d2 > kDriftLimit || !std::isfinite(d2)) l.afDrift[0] = l.afDrift[1] = l.afDrift[2] = 0.0f;
  }
}

void CSandSystem::UpdateGroupWeights(float fEyeHeight) {
  // Group 0 gains weight towards the top of the band and group 1 towards the bottom. With a height
  // of 1000, a thickness of 200 and the eye at 1050, the band is 900 to 1100 and the weights are
  // 0.75 and 0.25. A band without thickness gives both groups 0, which makes their opacity 0.
  const float h = CCloudManager::Get().GetParameters()[14], t = m_pArea[3];
  const float low = h - t / 2.0f, high = h + t / 2.0f;
  if (high - low > 0.0f) {
    const float e = std::clamp(fEyeHeight, low, high);
    m_afWeight[0] = (e - low) / (high - low);
    m_afWeight[1] = 1.0f - m_afWeight[0];
  } else {
    m_afWeight[0] = m_afWeight[1] = 0.0f;
  }
}

void CSandSystem::QueueLayer(int32_t nLayer, int32_t nGroup) {
  SLayer& l = GetLayer(nLayer, nGroup);
  if (!l.pDefinition) return;
  const uint32_t h = g_nFrameParity.load(std::memory_order_relaxed) != 0 ? 1u : 0u;
  float* r = l.aafRecord[h];
  const float* b = l.afBlock;
  AtlasFrameIndices(ReadTextureAnimation(l.pDefinition + 32), m_fElapsed, r);
  r[4] = b[0];
  r[5] = b[1];
  r[6] = b[2];
  const float a1 = static_cast<float>(BlockInt(b, 4)), a0 = static_cast<float>(BlockInt(b, 6));
  // Integers 6 and 4 are the opacities at player factor 0 and 1, out of 255. With 51 and 255, a
  // factor of 0.5 and a group weight of 0.75, the result is (0.4 + 0.2) * 0.75 = 0.45.
  r[7] = ((a1 - a0) / 255.0f * m_fPlayerFactor + a0 / 255.0f) * m_afWeight[nGroup & 1];
  // These edges are centred on the band record's height, whereas the group weights are centred on
  // the cloud parameter.
  r[8] = m_pArea[2] - m_pArea[3] * 0.5f;
  r[9] = m_pArea[2] + m_pArea[3] * 0.5f;
  r[10] = m_pArea[4];
  r[11] = b[9];
  r[12] = l.afDrift[0];
  r[13] = l.afDrift[1];
  r[14] = l.afDrift[2];
  r[15] = b[8];
  r[16] = m_afReference[0];
  r[17] = m_afReference[1];
  r[18] = m_afReference[2];
  r[19] = 0.0f;
  const uint8_t* d = l.pDefinition;
  const float* pBlock = l.afBlock;
  // The addresses are stored as raw bytes after the 20 shader floats. With 8-byte pointers they
  // fill floats 20 to 23, which is why the array is two longer than kRecordFloats. Draw must use
  // the same offsets.
  std::memcpy(r + 20, &d, sizeof(d));
  std::memcpy(r + 20 + sizeof(d) / 4, &pBlock, sizeof(pBlock));
  QxDrawPushCallbackOpaque([](IDirect3DDevice9*, void* p) { Draw(static_cast<const float*>(p)); }, r);
}

void CSandSystem::QueueFrame() {
  const SSandView v = View();
  if (!v.bPlayer) return;
  UpdateGroupWeights(v.afEye[1]);
  for (int32_t g = 0; g < 2; ++g)
    for (int32_t i = 0; i < 3; ++i) QueueLayer(i, g);
}

void CSandSystem::Draw(const float* r) {
  if (!r) return;
  const uint8_t* d = nullptr;
  const float* b = nullptr;
  std::memcpy(&d, r + 20, sizeof(d));
  std::memcpy(&b, r + 20 + sizeof(d) / 4, sizeof(b));
  if (!d || !b) return;
  const int32_t nCount = BlockInt(b, 3);
  if (nCount <= 0) return;
  VirtualGPU::BeginEvent("Sand");
  UseDeclaration(kDeclaration);
  ApplyBlendPreset(d);
  // One bit per definition feature. Byte 5 is tested as signed, so a value of 200 counts as -56
  // and leaves bit 1 clear.
  const uint32_t uVariant = (d[2] == 0 ? 1u : 0u) | (static_cast<int8_t>(d[5]) > 0 ? 2u : 0u) |
                            (d[49] != 0 || d[51] != 0 ? 4u : 0u);
  VirtualGPU::SetShaderVariant(78, uVariant);
  float afRect[4];
  GetAtlasRectA(d + 32, d, afRect);
  VirtualGPU::SetVertexShaderConstants(32, 4, afRect);
  GetAtlasRectB(d + 32, d, afRect);
  VirtualGPU::SetVertexShaderConstants(33, 4, afRect);
  // The count is in floats: 20 fill the five registers 34 to 38 and stop short of the stored
  // addresses.
  VirtualGPU::SetVertexShaderConstants(34, 20, r);
  SetAtlasShaderParams(ReadTextureAnimation(d + 32), 41);
  VirtualGPU::ApplyStatePreset(36);
  BindStaticGeometry(0, 0);
  BindRandomTable(0.0f);
  SetDeclarationInstancing(kDeclaration, 0, static_cast<uint32_t>(nCount) * 4u);
  DrawIndexedEffect(d, 1, 3, 6);
  EndDeclaration(kDeclaration);
  VirtualGPU::EndEvent();
}

}  // namespace Effector
