/*
 * Runs two timed full-screen effects: a radial blur drawn by a layer callback and a tone
 * correction handed to the post-processing as colour tables with a weight. Both keep a pointer to
 * the definition's bytes rather than a copy, so the definition must stay loaded while the effect
 * runs. Advance moves the time and ends what has run out; Submit and Apply evaluate the curves at
 * that time and do nothing when no effect is active.
 */
#include "effector/ScreenEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/FrameParity.h"
#include "effector/EffectCurves.h"
#include "effector/EffectFiles.h"
#include "effector/EffectGenerator.h"
#include "effector/EffectGeometry.h"
#include "effector/EffectNode.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"
#include "render/PostProcessChain.h"

namespace Effector {

namespace {

CToneCorrectionBridge::BlendFn g_pfnBlend = nullptr;

uint32_t CurrentHalf() { return g_nFrameParity.load(std::memory_order_relaxed) != 0 ? 1u : 0u; }

// Copies the curve out because the definition is a plain byte block with no promise of alignment.
SKeyCurve CurveAt(const uint8_t* d, uint32_t nAt) {
  SKeyCurve c;
  std::memcpy(&c, d + nAt, sizeof(c));
  return c;
}

// A null eye counts as standing at the effect, at distance 0.
float Distance(const float a[3], const float b[4]) {
  if (!a) return 0.0f;
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void CopyPosition(const CNode* pNode, float* pOut) {
  const zylib::Vector4 v = pNode ? pNode->GetPosition() : zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
  pOut[0] = v.x;
  pOut[1] = v.y;
  pOut[2] = v.z;
  pOut[3] = 1.0f;
}

void BlendIntoPostProcess(const uint8_t* pTables, float fWeight) {
  if (PostProcessSceneSlot* p = PostProcessSceneSlot::GetInstance()) p->BlendCurves(pTables, fWeight);
}

}  // namespace

// ---- radial blur ----------------------------------------------------------------------------

void CFullSceneRadialBlur::Start(const SGeneratorRequest& r) {
  if (m_bActive || !r.pDefinition) return;
  // The duration must also be finite, since an infinite one would never be reached by Advance. The
  // negated comparison rejects NaN.
  const float fDuration = ReadF32(r.pDefinition + 96);
  // A blur of no duration ends at once.
  if (!(fDuration > 0.0f) || !std::isfinite(fDuration)) return;
  m_pDefinition = r.pDefinition;
  m_fDuration = fDuration;
  // Taken once: the blur stays where it began even if the node moves on.
  CopyPosition(r.pNode, m_afCentre);
  m_fTime = 0.0f;
  m_bActive = 1;
}

void CFullSceneRadialBlur::Advance(float fDelta) {
  if (!m_bActive) return;
  m_fTime += fDelta;
  if (m_fDuration <= m_fTime) m_bActive = 0;
}

void CFullSceneRadialBlur::Reset() {
  m_fDuration = 0.0f;
  m_fTime = 0.0f;
  m_fFade = 1.0f;
  m_bActive = 0;
}

void CFullSceneRadialBlur::Submit(const float afEye[3]) {
  if (!m_bActive || !m_pDefinition) return;
  const uint8_t* d = m_pDefinition;
  m_fFade = DistanceFade(d, Distance(afEye, m_afCentre));
  // Curve value, definition scale and distance fade multiply: 0.5 * 0.8 * 0.5 gives a strength of
  // 0.2.
  const float fStrength = EvalKeyCurve(CurveAt(d, 32), m_fTime, m_fDuration) * ReadF32(d + 100) * m_fFade;
  // The callback reads this record later through a pointer, so the frame parity picks the half
  // that the previous frame did not use.
  float* r = m_aafRecord[CurrentHalf()];
  r[0] = m_afCentre[0];
  r[1] = m_afCentre[1];
  r[2] = m_afCentre[2];
  r[3] = fStrength;
  std::memcpy(r + 4, &d, sizeof(d));
  if (VirtualGPU::CLayeredDrawCallBackX360* p = VirtualGPU::GetLayeredDrawCallBack()) p->AddCallback(4, &Draw, r);
}

void CFullSceneRadialBlur::Draw(void* pRecord) {
  const auto* r = static_cast<const float*>(pRecord);
  if (!r) return;
  const uint8_t* d = nullptr;
  std::memcpy(&d, r + 4, sizeof(d));
  VirtualGPU::BeginEvent("FullSceneRadialBlur");
  UseDeclaration(0);
  VirtualGPU::SetShaderVariant(65, 0);
  VirtualGPU::ApplyStatePreset(43);
  // Sends only the centre and strength; the definition's address behind them is not shader data.
  VirtualGPU::SetVertexShaderConstants(32, 4, r);
  const float afPixel[4] = {d ? ReadF32(d + 104) : 0.0f, 0.0f, 0.0f, 0.0f};
  VirtualGPU::SetPixelShaderConstants(32, 4, afPixel);
  BindStaticGeometry(0, 0);
  EndDeclaration(0);
  VirtualGPU::EndEvent();
}

// ---- tone correction ------------------------------------------------------------------------

void CToneCorrectionBridge::SetBlendFunction(BlendFn pfn) { g_pfnBlend = pfn; }

void CToneCorrectionBridge::Clear() {
  std::memset(m_aabTables, 0, sizeof(m_aabTables));
  // A null definition marks a slot as free, so zeroing the slots ends both effects.
  std::memset(m_aSlots, 0, sizeof(m_aSlots));
  for (SSlot& s : m_aSlots) s.afPosition[3] = 1.0f;
}

void CToneCorrectionBridge::Start(const SGeneratorRequest& r) {
  if (!r.pDefinition) return;
  const int32_t n = r.bGeneratorFlag == 1 ? 1 : 0;
  SSlot& s = m_aSlots[n];
  const float fDuration = ReadF32(r.pDefinition + 160);
  // A slot of no duration ends at once: it is never taken.
  if (!s.pDefinition && fDuration > 0.0f && std::isfinite(fDuration)) {
    // Only a camera-fixed node is kept, and AdvanceSlot rereads its position, so it must outlive
    // the slot. With other nodes the slot keeps the position copied at the start.
    s.pNode = r.pNode && r.pNode->IsCameraFixed() ? r.pNode : nullptr;
    CopyPosition(r.pNode, s.afPosition);
    s.pDefinition = r.pDefinition;
    s.fDuration = fDuration;
    s.fTime = 0.0f;
  }
  // Runs even when the slot was already taken, and then rebuilds from the definition it holds, not
  // from the request's. An empty slot leaves the tables unchanged.
  BuildTables(n);
}

void CToneCorrectionBridge::BuildTables(int32_t nSlot) {
  const uint8_t* d = m_aSlots[nSlot & 1].pDefinition;
  if (!d) return;
  for (int32_t c = 0; c < 3; ++c) {
    // The red, green and blue curves lie 32 bytes apart, at 32, 64 and 96.
    const SKeyCurve curve = CurveAt(d, 32 + 32 * static_cast<uint32_t>(c));
    for (int32_t i = 0; i < kEntries; ++i) {
      // Entry i samples the curve at i / 256, so the last one lies at about 0.996 and not at 1. A
      // value of 0.5 becomes 127.5 and is cut to 127. The clamp comes before the cast because
      // converting an out-of-range float to a byte is undefined.
      const float v = EvalKeyCurve(curve, static_cast<float>(i) / 256.0f, 1.0f) * 255.0f;
      m_aabTables[c][i] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
    }
  }
}

void CToneCorrectionBridge::AdvanceSlot(SSlot& s, float fDelta) {
  s.fTime += fDelta;
  if (s.pNode) CopyPosition(s.pNode, s.afPosition);
  // A non-zero value at byte 164 makes the slot repeat: it does not expire here, and its time
  // keeps growing.
  if (!s.pDefinition || ReadI32(s.pDefinition + 164) != 0 || s.fTime < s.fDuration) return;
  s.pNode = nullptr;
  s.pDefinition = nullptr;
}

void CToneCorrectionBridge::Advance(float fDelta) {
  // Remembered before the slot advances, so that its expiry can be noticed in this same call.
  const bool bBusy = m_aSlots[0].pDefinition != nullptr;
  AdvanceSlot(m_aSlots[0], fDelta);
  // Both slots share one set of tables, so when slot 0 expires they are rebuilt for slot 1;
  // otherwise slot 1's weight would be applied to slot 0's colours.
  if (bBusy && !m_aSlots[0].pDefinition) BuildTables(1);
  AdvanceSlot(m_aSlots[1], fDelta);
}

float CToneCorrectionBridge::Weight(int32_t nSlot, const float afEye[3]) const {
  const SSlot& s = m_aSlots[nSlot & 1];
  if (!s.pDefinition || !(s.fDuration > 0.0f)) return 0.0f;
  // Wraps the time of a repeating slot: with a duration of 2, a time of 5 is evaluated at 1. The
  // duration check above keeps the divisor from being 0.
  const float t = std::fmod(s.fTime, s.fDuration);
  const float w = EvalKeyCurve(CurveAt(s.pDefinition, 128), t, s.fDuration) *
                  DistanceFade(s.pDefinition, Distance(afEye, s.afPosition));
  return std::clamp(w, 0.0f, 1.0f);
}

void CToneCorrectionBridge::Apply(const float afEye[3]) {
  // Slot 0 takes precedence, and slot 1 has an effect only while slot 0 is empty. The pointer
  // passed on spans the three colour runs of 256 bytes each.
  const int32_t n = m_aSlots[0].pDefinition ? 0 : m_aSlots[1].pDefinition ? 1 : -1;
  if (n < 0) return;
  (g_pfnBlend ? g_pfnBlend : &BlendIntoPostProcess)(m_aabTables[0], Weight(n, afEye));
}

}  // namespace Effector
