/*
 * Blends six bar values from a start to a target array as a counter runs down, and draws them as
 * coloured rectangles. SetValues begins a glide, Step advances it, and Draw reads the blend
 * through GetShownValue. The counter divided by the duration is the share of the start value still
 * showing.
 */
#include "ui/UIStatisticsGraph.h"

#include <cstring>

#include "d3d9/d3dx9math.h"
#include "engine/frontend/QxMatrix.h"
#include "ui/UIDrawContext.h"

int32_t COrv7UIStatisticsGraph::Reset(int32_t nPassThrough) {
  std::memset(m_afTarget, 0, sizeof(m_afTarget));
  std::memset(m_afStart, 0, sizeof(m_afStart));
  m_fCounter = Duration();
  return nPassThrough;
}

void COrv7UIStatisticsGraph::SetValues(const float* pValues6) {
  bool bSame = true;
  for (int32_t i = 0; i < kBars; ++i) bSame = bSame && pValues6[i] == m_afTarget[i];
  // Returns before the counter is touched, so sending the same targets each step does not restart
  // a running glide.
  if (bSame) return;
  const float k = m_fCounter / Duration();
  for (int32_t i = 0; i < kBars; ++i) {
    // Freezes the value on screen as the new start, before the target is overwritten, so the bar
    // does not jump: start 0, target 10 and k 0.5 give 5.
    m_afStart[i] = m_afStart[i] * k + m_afTarget[i] * (1.0f - k);
    m_afTarget[i] = pValues6[i];
  }
  m_fCounter = Duration();
}

void COrv7UIStatisticsGraph::Step() {
  // A hidden graph keeps its counter, so its glide resumes when it is shown again.
  if (!m_nVisible) return;
  m_fCounter = m_fCounter >= 1.0f ? m_fCounter - 1.0f : 0.0f;
}

float COrv7UIStatisticsGraph::GetShownValue(int32_t nBar) const {
  if (nBar < 0 || nBar >= kBars) return 0.0f;
  const float k = m_fCounter / Duration();
  return m_afStart[nBar] * k + m_afTarget[nBar] * (1.0f - k);
}

void COrv7UIStatisticsGraph::Draw(COrv7UIDrawContext* pContext) {
  if (!pContext || !m_nVisible || m_nBarCount <= 0) return;
  D3DXMATRIX m;
  QxMatrixPush();
  QxMatrixGet(&m);
  QxMatrixPop();
  pContext->SetVertexShaderConstants(0, reinterpret_cast<const float*>(&m), 4);
  pContext->SetRenderFlags(17);
  // Bars past the sixth get zero length, because GetShownValue answers 0 for them.
  const int32_t nBars = m_nBarCount > 64 ? 64 : m_nBarCount;
  struct Vertex {
    float x, y;
    uint32_t uColour;
  };
  auto* v = static_cast<Vertex*>(
      pContext->RequestVertices(COrv7UIDrawContext::kTriangleList, sizeof(Vertex), static_cast<uint32_t>(nBars) * 6));
  if (!v) return;
  for (int32_t i = 0; i < nBars; ++i) {
    // Direct3D 9 puts pixel centres on whole coordinates; the half-pixel shift lines the edges up
    // with pixel borders.
    const float x0 = m_fOriginX - 0.5f;
    const float y0 = m_fOriginY + static_cast<float>(i) * (m_fThickness + m_fGap) - 0.5f;
    const float x1 = m_fOriginX + m_fLengthScale * GetShownValue(i) - 0.5f;
    const float y1 = y0 + m_fThickness;
    const Vertex quad[6] = {{x0, y0, m_uColour}, {x0, y1, m_uColour}, {x1, y1, m_uColour},
                            {x0, y0, m_uColour}, {x1, y1, m_uColour}, {x1, y0, m_uColour}};
    std::memcpy(v + i * 6, quad, sizeof(quad));
  }
}
