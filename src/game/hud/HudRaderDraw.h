// The radar's draw calls. The default sink records them into the HUD renderer on the given layer;
// another sink can be installed (tests record them).
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

class COrv7HudRaderDraw {
public:
  using Vec2 = zylib::Vector2;
  virtual ~COrv7HudRaderDraw() = default;
  // The installed sink, else the renderer's (never null).
  static COrv7HudRaderDraw& Get();
  static void SetInstance(COrv7HudRaderDraw* pSink);

  // The drawing target slot of the calls that follow.
  virtual void SetTarget(int32_t nSlot);
  // A layout part; puRender null leaves the renderer's default.
  virtual void Part(uint32_t uPart, const Vec2& at, uint32_t uColour, float fRotationDegrees, const Vec2& scale,
                    const uint32_t* puRender, int32_t nLayer);
  // The first sprite item of a part.
  virtual void SpriteItem(uint32_t uPart, const Vec2& at, uint32_t uColour, const Vec2& scale, uint32_t uRender,
                          int32_t nLayer);
  // The width and height of a part's first sprite item; false without one.
  virtual bool SpriteSize(uint32_t uPart, Vec2* pSize);
  virtual void Polygon(uint32_t uSubKind, const Vec2* pPoints, int32_t nCount, uint32_t uColour, uint32_t uFlags,
                       int32_t nLayer);
  // A polyline.
  virtual void Lines(const Vec2* pPoints, int32_t nCount, uint32_t uColour, uint32_t uFlags, int32_t nLayer);
  virtual void Circle(const Vec2& centre, float fRadius, uint32_t uColour, uint32_t uFlags, int32_t nLayer);
  // A line with an arrowhead of the given size at fFraction of its length.
  virtual void Arrow(const Vec2& from, const Vec2& to, uint32_t uColour, uint32_t uFlags, float fFraction, float fSize,
                     int32_t nLayer);
  // A zero-terminated text in the renderer's current font.
  virtual void Text(const char16_t* pszText, const Vec2& at, uint32_t uColour, uint32_t uFlags, int32_t nLayer);
};
