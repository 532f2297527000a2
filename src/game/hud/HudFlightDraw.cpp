/*
 * Turns the flight HUD's draw calls into calls on the HUD renderer. Callers fetch the current sink
 * with Get and call its virtual methods, so an installed sink receives them instead of the
 * renderer. The default methods share one pattern: fetch the renderer, draw nothing if it is
 * absent, switch its layer for the length of the call through LayerScope, and pass the arguments
 * on with fixed values for the options the parts do not vary. Measuring is the exception, as it
 * sets no layer.
 */
#include "game/hud/HudFlightDraw.h"

#include "ui/HudRenderer.h"

#include <cmath>

#include "game/camera/CameraMath.h"

namespace {

// Not owned: whoever installs a sink keeps it alive until another one, or null, is installed.
COrv7HudFlightDraw* s_pSink = nullptr;

// Records on nLayer, then puts the renderer's layer back.
class LayerScope {
public:
  // The layer is a field of the renderer shared by everything that draws through it. Without the
  // restore in the destructor, later draws would land on this call's layer. The renderer must be
  // non-null, so each method tests it before building the scope.
  LayerScope(COrv7HudRenderer* r, int32_t nLayer) : m_r(r), m_nSaved(r->m_nLayer) { r->m_nLayer = nLayer; }
  ~LayerScope() { m_r->m_nLayer = m_nSaved; }
  LayerScope(const LayerScope&) = delete;
  LayerScope& operator=(const LayerScope&) = delete;

private:
  // Borrowed for the scope's lifetime.
  COrv7HudRenderer* m_r;
  int32_t m_nSaved;
};

}  // namespace

// The default sink is built on the first call and lives until the program ends, so the reference
// stays valid even when no sink was ever installed.
COrv7HudFlightDraw& COrv7HudFlightDraw::Get() {
  static COrv7HudFlightDraw s_default;
  return s_pSink ? *s_pSink : s_default;
}

// Null brings the default sink back.
void COrv7HudFlightDraw::SetInstance(COrv7HudFlightDraw* pSink) { s_pSink = pSink; }

void COrv7HudFlightDraw::Object(uint32_t uObject, const Vec2& position, uint32_t uColour, int32_t nLayer, float fScale,
                                float fAngleDegrees, bool bVirtual) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  LayerScope layer(r, nLayer);
  r->DrawObject(uObject, position, &uColour, fAngleDegrees, {fScale, fScale}, 1.0f, nullptr, 1, bVirtual ? 1 : 0);
}

void COrv7HudFlightDraw::ObjectScaled(uint32_t uObject, const Vec2& position, const Vec2& scale, uint32_t uColour,
                                      int32_t nLayer, float fAngleDegrees, bool bVirtual) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  LayerScope layer(r, nLayer);
  r->DrawObject(uObject, position, &uColour, fAngleDegrees, scale, 1.0f, nullptr, 1, bVirtual ? 1 : 0);
}

// The item's own text is used because the text argument handed to the renderer is null; only the
// parameters come from the caller.
void COrv7HudFlightDraw::TextParams(uint32_t uObject, const char16_t* pszA, const char16_t* pszB, const char16_t* pszC,
                                    const Vec2& offset, uint32_t uColour, int32_t nLayer) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  const void* pItem = r ? r->GetTextItem(uObject, 0) : nullptr;
  if (!pItem) return;
  // A null parameter becomes an empty text, so three parameters are passed every time and the
  // later ones keep their places: with only pszC given, it is still the third.
  const char16_t* apsz[3] = {pszA ? pszA : u"", pszB ? pszB : u"", pszC ? pszC : u""};
  HudTextParam params[3];
  for (int32_t i = 0; i < 3; ++i) {
    // The length stops at 64 characters, which bounds the scan and cuts a longer parameter.
    uint32_t n = 0;
    while (apsz[i][n] != 0 && n < 64) ++n;
    params[i] = {apsz[i], n};
  }
  LayerScope layer(r, nLayer);
  r->DrawTextItem(pItem, nullptr, offset, &uColour, nullptr, params, 3, -1.0f, true, true);
}

void COrv7HudFlightDraw::Number(int32_t nValue, int32_t nWidth, int32_t nPad, uint32_t uStyle, const Vec2& position,
                                uint32_t uColour, int32_t nLayer, bool bVirtual) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  LayerScope layer(r, nLayer);
  // The renderer takes the style before the padding, the reverse of this method's order. Both are
  // integers, so swapping them would still compile.
  r->DrawNumberItem(nValue, nWidth, uStyle, nPad, position, &uColour, nullptr, true, bVirtual);
}

void COrv7HudFlightDraw::Lines(const Vec2* pPoints, int32_t nCount, uint32_t uColour, int32_t nLayer, bool bDashed,
                               bool bVirtual) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  // A line needs two points; a shorter list draws nothing.
  if (!r || nCount < 2) return;
  LayerScope layer(r, nLayer);
  if (!bDashed) {
    r->DrawLines(pPoints, nCount, uColour, 0, {0.0f, 0.0f}, bVirtual);
    return;
  }
  // Dashes are drawn one span at a time, each as its own call, so 3 points make 2 calls.
  for (int32_t i = 0; i + 1 < nCount; ++i) r->DrawSegmentedLine(pPoints[i], pPoints[i + 1], 6, uColour, 0, bVirtual);
}

void COrv7HudFlightDraw::Gauge(uint32_t uObject, uint32_t uItem, float fRatio, const Vec2& position, uint32_t uColour,
                               int32_t nLayer, bool bVirtual) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  LayerScope layer(r, nLayer);
  r->DrawBarItemV(uObject, uItem, fRatio, position, &uColour, 0.0f, {1.0f, 1.0f}, 1.0f, nullptr, true, bVirtual);
}

void COrv7HudFlightDraw::SpriteItem(uint32_t uObject, uint32_t uItem, const Vec2& position, uint32_t uColour,
                                    int32_t nLayer, bool bVirtual) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  LayerScope layer(r, nLayer);
  r->DrawSpriteItem(uObject, r->GetSpriteItem(uObject, uItem), position, &uColour, 0.0f, {1.0f, 1.0f}, 1.0f, nullptr,
                    true, bVirtual);
}

void COrv7HudFlightDraw::Text(const char16_t* pszText, uint32_t uStyle, const Vec2& position, uint32_t uColour,
                              int32_t nLayer, bool bVirtual) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  const void* pItem = r ? r->GetTextItem(uStyle, 0) : nullptr;
  // The style's text item must exist as well as the text, since the item is what supplies the
  // style here.
  if (!pItem || !pszText) return;
  LayerScope layer(r, nLayer);
  r->DrawTextItem(pItem, pszText, position, &uColour, nullptr, nullptr, 0, -1.0f, true, bVirtual);
}

void COrv7HudFlightDraw::TextId(uint32_t uTextId, const Vec2& position, uint32_t uColour, int32_t nLayer,
                                bool bVirtual) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  LayerScope layer(r, nLayer);
  r->DrawLabelText(uTextId, position, uColour, 0, nullptr, 0, -1.0f, true, bVirtual);
}

void COrv7HudFlightDraw::Ring(const Vec2& centre, float fRadius, uint32_t uColour, int32_t nLayer) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  LayerScope layer(r, nLayer);
  // The sweep from 0 to 360 degrees at fraction 1 closes the circle; the 2.0 is the line width.
  r->DrawRing(centre, fRadius, 2.0f, 0.0f, 360.0f, uColour, 1.0f, 0, false, true, false);
}

void COrv7HudFlightDraw::Segments(const Vec2* pPoints, int32_t nCount, uint32_t uColour, int32_t nLayer) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r || nCount < 2) return;
  LayerScope layer(r, nLayer);
  // Sub-kind 6 makes the renderer's polygon call treat the points as separate pairs, not as a
  // filled shape, which is why two points are enough here while Polygon asks for three.
  r->DrawPolygon(6, pPoints, nCount, uColour, 0, {0.0f, 0.0f}, false);
}

void COrv7HudFlightDraw::ArrowLines(const Vec2* pPoints, int32_t nCount, uint32_t uColour, int32_t nLayer,
                                    float fFraction, float fWing) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r || nCount < 2) return;
  LayerScope layer(r, nLayer);
  r->DrawArrowPolyline(pPoints, nCount, uColour, fFraction, 0, {0.0f, 0.0f}, false, false, fWing);
}

void COrv7HudFlightDraw::Arc(const Vec2& centre, float fRadius, float fBand, float fStartDegrees, float fEndDegrees,
                             float fFraction, uint32_t uColour, int32_t nLayer, bool bDashed) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  LayerScope layer(r, nLayer);
  // fFraction scales the sweep, not the end angle itself: from 90 to 270 degrees, a fraction of
  // 0.5 stops at 180.
  r->DrawRing(centre, fRadius, fBand, fStartDegrees, fEndDegrees, uColour, fFraction, 0, bDashed, true, false);
}

void COrv7HudFlightDraw::Circle(const Vec2& centre, float fRadius, uint32_t uColour, int32_t nLayer, bool bDashed,
                                bool bScaleRadius) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  LayerScope layer(r, nLayer);
  r->DrawCircle(centre, fRadius, uColour, 0, bDashed, bScaleRadius, false);
}

void COrv7HudFlightDraw::Polygon(uint32_t uSubKind, const Vec2* pPoints, int32_t nCount, uint32_t uColour,
                                 int32_t nLayer) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r || nCount < 3) return;
  LayerScope layer(r, nLayer);
  r->DrawPolygon(uSubKind, pPoints, nCount, uColour, 0, {0.0f, 0.0f}, false);
}

// The circle lies in the plane of constant y. Point 0 is at +z from the centre and point 8, a
// quarter of the way round, at +x.
void COrv7HudFlightDraw::GroundCircle(const zylib::Vector4& position, float fRadius, uint32_t uColour) {
  // 33 points make 32 spans: the last point repeats the first one's angle after a full turn, which
  // closes the outline.
  constexpr int32_t kPoints = 33;
  Vec2 pts[kPoints];
  for (int32_t i = 0; i < kPoints; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(kPoints - 1);
    const zylib::Vector4 p = {position.x + fRadius * std::sin(a), position.y, position.z + fRadius * std::cos(a), 1.0f};
    // Leaving before anything is drawn means a circle partly behind the camera vanishes whole,
    // with no stray lines from unprojected points.
    if (!WorldToScreen(&pts[i], p, false)) return;
  }
  // Lines is virtual, so a sink that overrides only Lines still receives the circle. The points
  // are already screen pixels, hence false for the virtual layout.
  Lines(pts, kPoints, uColour, 2, false, false);
}

namespace {

// Counts at most 128 characters, so longer text is cut. The pointer must not be null; LabelText
// tests it before calling.
HudTextParam ParamOf(const char16_t* psz) {
  uint32_t n = 0;
  while (psz[n] != 0 && n < 128) ++n;
  return {psz, n};
}

}  // namespace

void COrv7HudFlightDraw::LabelText(uint32_t uTextId, const char16_t* pszA, const char16_t* pszB,
                                   const Vec2& position, uint32_t uColour, int32_t nLayer) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  HudTextParam params[2];
  int32_t n = 0;
  // The parameters fill up in order, so pszB counts only when pszA is given; n is then 0, 1 or 2.
  if (pszA) {
    params[n++] = ParamOf(pszA);
    if (pszB) params[n++] = ParamOf(pszB);
  }
  LayerScope layer(r, nLayer);
  r->DrawLabelText(uTextId, position, uColour, 0, params, n, -1.0f, true, true);
}

void COrv7HudFlightDraw::String(const char16_t* pszText, uint32_t uStyleTextId, const Vec2& position,
                                uint32_t uColour, int32_t nLayer) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r || !pszText) return;
  LayerScope layer(r, nLayer);
  r->DrawString(pszText, uStyleTextId, position, uColour, 0, nullptr, 0, -1.0f, true, true);
}

void COrv7HudFlightDraw::BarH(uint32_t uObject, float fRatio, const Vec2& position, uint32_t uColour,
                              int32_t nLayer) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  LayerScope layer(r, nLayer);
  r->DrawBarItemH(uObject, fRatio, position, &uColour, 0.0f, {1.0f, 1.0f}, 1.0f, nullptr, true, true);
}

void COrv7HudFlightDraw::MeasureLabel(uint32_t uTextId, Vec2* pTopLeft, Vec2* pBottomRight, float fMarginX,
                                      float fMarginY) {
  *pTopLeft = {0.0f, 0.0f};
  *pBottomRight = {0.0f, 0.0f};
  // The box was zeroed above, so the caller reads defined values even without a renderer.
  if (COrv7HudRenderer* r = COrv7HudRenderer::GetInstance())
    r->MeasureLabelText(uTextId, pTopLeft, pBottomRight, fMarginX, fMarginY);
}
