// The draw calls of the flight HUD's parts, by draw-object number. The default sink records them
// into the HUD renderer on the given layer; another sink can be installed (tests record them).
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

class COrv7HudFlightDraw {
public:
  using Vec2 = zylib::Vector2;
  virtual ~COrv7HudFlightDraw() = default;
  // The installed sink, else the renderer's (never null).
  static COrv7HudFlightDraw& Get();
  static void SetInstance(COrv7HudFlightDraw* pSink);

  // bVirtual: the position is in the 1280 x 720 layout, else screen pixels.
  virtual void Object(uint32_t uObject, const Vec2& position, uint32_t uColour, int32_t nLayer, float fScale,
                      float fAngleDegrees, bool bVirtual);
  // As Object with separate horizontal and vertical scales.
  virtual void ObjectScaled(uint32_t uObject, const Vec2& position, const Vec2& scale, uint32_t uColour, int32_t nLayer,
                            float fAngleDegrees, bool bVirtual);
  // Text item 0 of the object (its own text id) with three text parameters, offset in virtual units.
  virtual void TextParams(uint32_t uObject, const char16_t* pszA, const char16_t* pszB, const char16_t* pszC,
                          const Vec2& offset, uint32_t uColour, int32_t nLayer);
  // nWidth 0 is unpadded; nPad 1 pads with zeros, else blanks. In the text style of uStyle.
  virtual void Number(int32_t nValue, int32_t nWidth, int32_t nPad, uint32_t uStyle, const Vec2& position,
                      uint32_t uColour, int32_t nLayer, bool bVirtual);
  virtual void Lines(const Vec2* pPoints, int32_t nCount, uint32_t uColour, int32_t nLayer, bool bDashed,
                     bool bVirtual);
  // Sprite item n of the object filled to the ratio.
  virtual void Gauge(uint32_t uObject, uint32_t uItem, float fRatio, const Vec2& position, uint32_t uColour,
                     int32_t nLayer, bool bVirtual);
  virtual void SpriteItem(uint32_t uObject, uint32_t uItem, const Vec2& position, uint32_t uColour, int32_t nLayer,
                          bool bVirtual);
  // A zero-terminated text in the text style of uStyle.
  virtual void Text(const char16_t* pszText, uint32_t uStyle, const Vec2& position, uint32_t uColour, int32_t nLayer,
                    bool bVirtual);
  // The text stored under a text id.
  virtual void TextId(uint32_t uTextId, const Vec2& position, uint32_t uColour, int32_t nLayer, bool bVirtual);
  // A full circle of a virtual radius (scaled) at a screen position, line width 2, not dashed.
  virtual void Ring(const Vec2& centre, float fRadius, uint32_t uColour, int32_t nLayer);
  // Separate segments: points 2i and 2i + 1 (screen pixels).
  virtual void Segments(const Vec2* pPoints, int32_t nCount, uint32_t uColour, int32_t nLayer);
  // A polyline (screen pixels) with an arrowhead at the fraction of its length, barbs of fWing pixels.
  // An arc of a virtual radius and band width (both scaled) from fStartDegrees (0 straight up,
  // clockwise) over fFraction of the way to fEndDegrees.
  virtual void Arc(const Vec2& centre, float fRadius, float fBand, float fStartDegrees, float fEndDegrees,
                   float fFraction, uint32_t uColour, int32_t nLayer, bool bDashed);
  // A circle at a screen position; the radius is virtual (scaled) with bScaleRadius, else pixels.
  virtual void Circle(const Vec2& centre, float fRadius, uint32_t uColour, int32_t nLayer, bool bDashed,
                      bool bScaleRadius);
  // A filled polygon of the renderer's sub-kind (2: triangle strip), screen pixels.
  virtual void Polygon(uint32_t uSubKind, const Vec2* pPoints, int32_t nCount, uint32_t uColour, int32_t nLayer);
  // A horizontal circle of a world radius around a world position, drawn as its projected outline
  // on layer 2; nothing when a point of it does not project.
  virtual void GroundCircle(const zylib::Vector4& position, float fRadius, uint32_t uColour);
  virtual void ArrowLines(const Vec2* pPoints, int32_t nCount, uint32_t uColour, int32_t nLayer, float fFraction,
                          float fWing);
  // The text of a text id with up to three zero-terminated parameters (null ends the list), at a
  // virtual position, scaled with the screen.
  virtual void LabelText(uint32_t uTextId, const char16_t* pszA, const char16_t* pszB, const Vec2& position,
                         uint32_t uColour, int32_t nLayer);
  // A literal in the text style of a text id, at a virtual position, scaled with the screen.
  virtual void String(const char16_t* pszText, uint32_t uStyleTextId, const Vec2& position, uint32_t uColour,
                      int32_t nLayer);
  // Sprite item 0 of the object with its width cut to the ratio, at a virtual position.
  virtual void BarH(uint32_t uObject, float fRatio, const Vec2& position, uint32_t uColour, int32_t nLayer);
  // The box of a text id's text with margins; a zero box when nothing can be measured.
  virtual void MeasureLabel(uint32_t uTextId, Vec2* pTopLeft, Vec2* pBottomRight, float fMarginX, float fMarginY);
};
