// World-space markers on the HUD: a marker over a point inside the marker frame, or pinned to
// the frame's edge towards it, with an optional distance and label; and the edge arrows towards
// off-screen objects and positions.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {
class COrv7ObjBase;
}

class COrv7HudFieldLocator {
public:
  using Vec2 = zylib::Vector2;
  // 0 right, 1 top, 2 left, 3 bottom or inside.
  enum : int32_t { kRight = 0, kTop = 1, kLeft = 2, kBottom = 3 };

  virtual ~COrv7HudFieldLocator() = default;
  // 1 inside the frame (edge kind 3), 0 when pinned to an edge; the frame in screen pixels.
  int32_t Project(const zylib::Vector4& position, Vec2* pOut, int32_t* pnEdge, const Vec2& frameMin,
                  const Vec2& frameMax) const;
  // Distance 0 draws no number; null colour is the HUD's normal colour; null label none.
  void DrawMarker(const Vec2& point, int32_t nEdge, float fDistance, const uint32_t* puColour,
                  const char16_t* pszLabel) const;
  int32_t PlaceMarker(const zylib::Vector4& position, float fDistance, const uint32_t* puColour,
                      const char16_t* pszLabel, bool bHideInside, float fRaise) const;
  void DrawObjectEdgeArrow(const ORV::COrv7ObjBase* pObj) const;
  void DrawPointEdgeArrow(const zylib::Vector4& position, uint32_t uTextId) const;

  // The marker frame in virtual units.
  Vec2 m_frameMin = {96.0f, 52.0f};
  Vec2 m_frameMax = {1184.0f, 668.0f};

private:
  // Edge placement against the screen and then the frame; false when the point is on screen.
  bool PlaceEdgeArrow(const zylib::Vector4& position, Vec2* pOut, float* pfAngle) const;
};
