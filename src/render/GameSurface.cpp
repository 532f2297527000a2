/*
 * Holds the table of drawing targets, each with a rectangle, a clear preset and a texture id, and
 * binds them for drawing. Create fills the table before the texture pool makes its textures and
 * leaves the pool a callback that recomputes the sizes when asked. Drawing into a target is
 * bracketed by Bind or BindMip and then Unbind or UnbindWith, which close the scene before the
 * render texture.
 */
#include "render/RenderPass.h"

#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxFrontEnd.h"

namespace {
COrv7GameSurface* g_pSurface = nullptr;
}  // namespace

COrv7GameSurface* COrv7GameSurface::Create() {
  if (!g_pSurface) {
    g_pSurface = new COrv7GameSurface();
    g_pSurface->DescribeTargets();
    // The pool takes a plain function, so the lambda captures nothing and goes through g_pSurface.
    // The null test matters after Destroy, which leaves the callback installed.
    GetRenderTexturePool().m_pfnLayoutTargets = [] {
      if (g_pSurface) g_pSurface->LayoutTargets();
    };
    GetRenderTexturePool().CreateAll();
  }
  return g_pSurface;
}
COrv7GameSurface* COrv7GameSurface::GetInstance() { return g_pSurface; }
void COrv7GameSurface::Destroy() {
  delete g_pSurface;
  g_pSurface = nullptr;
}

void COrv7GameSurface::DescribeTargets() { Describe(true); }
void COrv7GameSurface::LayoutTargets() { Describe(false); }

void COrv7GameSurface::Describe(bool bAll) {
  uint32_t nWidth, nHeight;
  GetRenderSize(&nWidth, &nHeight);
  const float w = static_cast<float>(nWidth);
  const float h = static_cast<float>(nHeight);
  const float s = kShadowSize;
  // The shadow targets are rectangles of the pool's one depth atlas.
  constexpr int32_t kAtlas = static_cast<int32_t>(COrv7RenderTexturePool::kShadowAtlasId);
  struct Row {
    float x, y, fWidth, fHeight;
    const char* pszName;
    int32_t nClear, nId;
  };
  // The row's position is the target number callers pass. At a render size of 1280 by 720 the
  // quarter-size rows become 320 by 180.
  const Row rows[kTargetCount] = {
      {0, 0, s, s, "Shadow 0", 0, kAtlas},
      {0, s, s, s, "Shadow 1", 0, kAtlas},
      {0, 2 * s, s, s, "Shadow 2", 0, kAtlas},
      {0, 0, w, h, "HiResolution", 0, 20},
      {0, 0, w, h, "MSAA2 To MSAA1 (Phase 1)", 0, 20},
      {0, 0, w / 8, h / 8, "Sand Effect", 2, 27},
      {0, 0, w / 2, h / 2, "Low Resolution Effect", 0, 23},
      {0, 0, w / 4, h / 4, "Sobel Filter", 0, 28},
      {0, 0, w, h, "Outline Effect", 0, 25},
      {0, 0, w / 8, h / 8, "Bloom Light", 1, 29},
      {0, 0, w / 4, h / 4, "Velocity Vector", 1, 30},
      {0, 0, w / 4, h / 4, "Motion Blur", 0, 31},
      {0, 0, w / 4, h / 4, "Heat Blur", 2, 32},
      {0, 0, w, h, "Synthesis Blur", 2, 34},
      {0, 0, w, h, "2D", 0, -16},
      {0, 0, 580, 600, "KeepEye", 2, 57},
      {0, 0, w, h, "Final", 0, 0},
      {0, 0, 0, 0, nullptr, 0, 0},
      {0, 0, 0, 0, nullptr, 0, 0},
      {0, 0, 128, 128, "Realtime IBL", 1, 0x4010114},
  };
  // On a new layout rows 0 to 2, 15 and those from 17 on are skipped, so a SetSize on them
  // survives; on the others it is overwritten.
  for (int32_t i = 0; i < kTargetCount; ++i) {
    GameSurfaceTarget& t = m_aTargets[i];
    const Row& r = rows[i];
    // A new layout only follows the render size.
    if (!bAll && (i < 3 || i == 15 || i > 16)) continue;
    t.x = r.x;
    t.y = r.y;
    t.fWidth = r.fWidth;
    t.fHeight = r.fHeight;
    t.pszName = r.pszName;
    t.nClearPreset = r.nClear;
    t.nTextureId = r.nId;
  }
}

void COrv7GameSurface::Bind(int32_t nTarget, uint32_t uFlags) {
  if (nTarget < 0 || nTarget >= kTargetCount) return;
  GameSurfaceTarget& t = m_aTargets[nTarget];
  t.bInUse = 1;
  QxSystemBeginRenderTextureEx(static_cast<uint32_t>(t.nTextureId), uFlags);
  QxDrawSetViewport(t.x, t.y, t.fWidth, t.fHeight, 0.0f, 1.0f);
  ApplyClearPreset(t);
  QxDrawBeginScene();
}

// Preset 1 is transparent black and 2 is opaque black; 0 leaves the clear colour set earlier in
// force.
void COrv7GameSurface::ApplyClearPreset(const GameSurfaceTarget& t) {
  if (t.nClearPreset == 1) QxDrawSetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  else if (t.nClearPreset == 2) QxDrawSetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void COrv7GameSurface::BindMip(int32_t nTarget, uint32_t uLevel) {
  if (nTarget < 0 || nTarget >= kTargetCount) return;
  GameSurfaceTarget& t = m_aTargets[nTarget];
  t.bInUse = 1;
  QxSystemBeginRenderTexture2(static_cast<uint32_t>(t.nTextureId), uLevel);
  // Each level halves the size: a width of 128 at level 3 gives 128 / 8 = 16. Shifting a 32-bit
  // value by 32 or more is undefined, so such levels get a scale of 0.
  const float fScale = uLevel < 32 ? 1.0f / static_cast<float>(1u << uLevel) : 0.0f;
  QxDrawSetViewport(0.0f, 0.0f, t.fWidth * fScale, t.fHeight * fScale, 0.0f, 1.0f);
  ApplyClearPreset(t);
  QxDrawBeginScene();
}

void COrv7GameSurface::Unbind() {
  QxDrawEndScene();
  QxSystemEndRenderTextureEx(0);
}

void COrv7GameSurface::UnbindWith(uint32_t uValue) {
  QxDrawEndScene();
  QxSystemEndRenderTexture2(uValue);
}

// Clears the in-use mark and nothing else; the target is not unbound.
void COrv7GameSurface::Release(int32_t nTarget) {
  if (nTarget >= 0 && nTarget < kTargetCount) m_aTargets[nTarget].bInUse = 0;
}

void COrv7GameSurface::SetSize(int32_t nTarget, float fWidth, float fHeight) {
  if (nTarget < 0 || nTarget >= kTargetCount) return;
  m_aTargets[nTarget].fWidth = fWidth;
  m_aTargets[nTarget].fHeight = fHeight;
}

int32_t COrv7GameSurface::GetTextureId(int32_t nTarget) const {
  // 0 is also the id of the "Final" row, so it does not prove a bad number; GetTarget returns null
  // for that.
  return nTarget >= 0 && nTarget < kTargetCount ? m_aTargets[nTarget].nTextureId : 0;
}

const GameSurfaceTarget* COrv7GameSurface::GetTarget(int32_t nTarget) const {
  return nTarget >= 0 && nTarget < kTargetCount ? &m_aTargets[nTarget] : nullptr;
}

