/*
 * Forwards the radar's draw requests to the HUD renderer singleton. Drawing code calls Get() and
 * receives either the installed sink or a built-in default. The default's drawing methods pass
 * through On(), which writes the layer into the renderer just before the draw call, because the
 * layer is renderer state and not an argument. The target slot is renderer state too, so SetTarget
 * must come before the draws meant for it. Without a renderer, requests are dropped and SpriteSize
 * returns false.
 */
#include "game/hud/HudRaderDraw.h"

#include "ui/HudDrawObjects.h"
#include "ui/HudRenderer.h"

namespace {

COrv7HudRaderDraw* s_pSink = nullptr;

// The renderer with its layer set to nLayer (left set: the radar states every layer it uses).
COrv7HudRenderer* On(int32_t nLayer) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (r) r->m_nLayer = nLayer;
  return r;
}

}  // namespace

COrv7HudRaderDraw& COrv7HudRaderDraw::Get() {
  static COrv7HudRaderDraw s_default;
  // The default is built on the first call and lives until the program ends. An installed sink is
  // not owned here, so it must outlive its use or be replaced with SetInstance(nullptr).
  return s_pSink ? *s_pSink : s_default;
}

void COrv7HudRaderDraw::SetInstance(COrv7HudRaderDraw* pSink) { s_pSink = pSink; }

void COrv7HudRaderDraw::SetTarget(int32_t nSlot) {
  if (COrv7HudRenderer* r = COrv7HudRenderer::GetInstance()) r->m_nTargetSlot = nSlot;
}

void COrv7HudRaderDraw::Part(uint32_t uPart, const Vec2& at, uint32_t uColour, float fRotationDegrees,
                             const Vec2& scale, const uint32_t* puRender, int32_t nLayer) {
  if (COrv7HudRenderer* r = On(nLayer)) r->DrawObject(uPart, at, &uColour, fRotationDegrees, scale, 1.0f, puRender, 0, 0);
}

void COrv7HudRaderDraw::SpriteItem(uint32_t uPart, const Vec2& at, uint32_t uColour, const Vec2& scale,
                                   uint32_t uRender, int32_t nLayer) {
  COrv7HudRenderer* r = On(nLayer);
  const void* pItem = r ? r->GetSpriteItem(uPart, 0) : nullptr;
  // A non-null item implies a non-null renderer, so r needs no second test.
  if (pItem) r->DrawSpriteItem(uPart, pItem, at, &uColour, 0.0f, scale, 1.0f, &uRender, false, false);
}

bool COrv7HudRaderDraw::SpriteSize(uint32_t uPart, Vec2* pSize) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  const void* pItem = r ? r->GetSpriteItem(uPart, 0) : nullptr;
  HudSpriteItem item;
  // On failure *pSize keeps its old contents, so callers must test the result before reading it.
  if (!pItem || !ReadHudItem(pItem, &item)) return false;
  *pSize = {item.afSize[0], item.afSize[1]};
  return true;
}

void COrv7HudRaderDraw::Polygon(uint32_t uSubKind, const Vec2* pPoints, int32_t nCount, uint32_t uColour,
                                uint32_t uFlags, int32_t nLayer) {
  if (COrv7HudRenderer* r = On(nLayer)) r->DrawPolygon(uSubKind, pPoints, nCount, uColour, uFlags, {0.0f, 0.0f}, false);
}

void COrv7HudRaderDraw::Lines(const Vec2* pPoints, int32_t nCount, uint32_t uColour, uint32_t uFlags, int32_t nLayer) {
  if (COrv7HudRenderer* r = On(nLayer)) r->DrawLines(pPoints, nCount, uColour, uFlags, {0.0f, 0.0f}, false);
}

void COrv7HudRaderDraw::Circle(const Vec2& centre, float fRadius, uint32_t uColour, uint32_t uFlags, int32_t nLayer) {
  if (COrv7HudRenderer* r = On(nLayer)) r->DrawCircle(centre, fRadius, uColour, uFlags, false, false, false);
}

void COrv7HudRaderDraw::Arrow(const Vec2& from, const Vec2& to, uint32_t uColour, uint32_t uFlags, float fFraction,
                              float fSize, int32_t nLayer) {
  const Vec2 points[2] = {from, to};
  if (COrv7HudRenderer* r = On(nLayer))
    r->DrawArrowPolyline(points, 2, uColour, fFraction, uFlags, {0.0f, 0.0f}, false, false, fSize);
}

void COrv7HudRaderDraw::Text(const char16_t* pszText, const Vec2& at, uint32_t uColour, uint32_t uFlags,
                             int32_t nLayer) {
  if (COrv7HudRenderer* r = On(nLayer))
    r->DrawString(pszText, 0, at, uColour, uFlags, nullptr, 0, -1.0f, false, false);
}
