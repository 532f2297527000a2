/*
 * Hands out 16-byte-rounded blocks from two arena halves and, separately, computes the eight
 * floats of the render pass's screen-frame record. A half fills up until Clear resets its count,
 * after which new blocks overlay the old ones, so pointers taken earlier must be out of use by
 * then. Apply rewrites the whole record for the current time, source and permission, so it has to
 * run again after any of them changes.
 */
#include "effector/EffectFrame.h"

#include <cmath>
#include <cstring>

#include "effector/EffectCurves.h"
#include "render/RenderPass.h"

namespace Effector {

namespace {
CDamageFrame::PermissionQuery g_pfnPermission = nullptr;

void ZeroRecord(float* pRecord) { std::memset(pRecord, 0, 8 * sizeof(float)); }
}  // namespace

CConstantDatabase::CConstantDatabase(void* pArena, int32_t nHalfSize)
    : m_nSize(pArena && nHalfSize > 0 ? nHalfSize : 0) {
  auto* p = static_cast<uint8_t*>(pArena);
  m_apBase[0] = p;
  m_apBase[1] = p ? p + m_nSize : nullptr;
}

void CConstantDatabase::Clear(uint32_t nHalf) { m_anUsed[nHalf & 1] = 0; }

void* CConstantDatabase::Allocate(uint32_t nHalf, uint32_t nBytes) {
  const uint32_t h = nHalf & 1;
  // The 64-bit sum keeps a huge request from wrapping to a small one. In a half of 64 bytes with
  // 32 used, 10 bytes round to 16 and fit (48 < 63); the next 16 would make 64 and are refused.
  const uint64_t nRounded = (static_cast<uint64_t>(nBytes) + 15) & ~uint64_t{15};
  if (static_cast<int64_t>(m_anUsed[h]) + static_cast<int64_t>(nRounded) >= static_cast<int64_t>(m_nSize) - 1)
    return nullptr;
  uint8_t* p = m_apBase[h] + m_anUsed[h];
  m_anUsed[h] += static_cast<int32_t>(nRounded);
  return p;
}

void CDamageFrame::SetPermissionQuery(PermissionQuery pfn) { g_pfnPermission = pfn; }
CDamageFrame::PermissionQuery CDamageFrame::GetPermissionQuery() { return g_pfnPermission; }

void CDamageFrame::Clear() {
  m_pSource = nullptr;
  m_fTime = 0.0f;
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) ZeroRecord(pPass->GetScreenFrame());
}

void CDamageFrame::Apply() {
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (!pPass) return;
  float* pRecord = pPass->GetScreenFrame();
  const bool bAllowed = !g_pfnPermission || g_pfnPermission();
  if (!m_pSource || !bAllowed) {
    ZeroRecord(pRecord);
    return;
  }
  std::memcpy(pRecord, m_pSource + 108, 4 * sizeof(float));
  float fPeriod = 0.0f;
  std::memcpy(&fPeriod, m_pSource + 104, sizeof fPeriod);
  // A period of 0 (or not a number) holds the first value instead of taking fmod by 0.
  const bool bPeriodic = std::isfinite(fPeriod) && fPeriod != 0.0f;
  const float e = bPeriodic ? std::fmod(m_fTime, fPeriod) : 0.0f;
  SKeyCurve curve;
  std::memcpy(&curve, m_pSource + 32, sizeof curve);
  const float fIntensity = EvalKeyCurve(curve, e, bPeriodic ? fPeriod : 0.0f);
  const float w = bPeriodic ? e / fPeriod : 0.0f;
  const uint8_t* c1 = m_pSource + 96;
  const uint8_t* c2 = m_pSource + 100;
  // At time 2.5 with a period of 2, e is 0.5 and w 0.25: three quarters c1 and one quarter c2,
  // scaled from 0..255 to 0..1.
  for (int i = 0; i < 3; ++i) pRecord[4 + i] = (c2[i] * w + c1[i] * (1.0f - w)) * 0.003921569f;
  pRecord[7] = fIntensity;
}

}  // namespace Effector
