// The target locator of the flight HUD: a 3-D arrow over the scene turned towards the player's
// current target when it lies outside the view cone, and for off-screen targets a marker with
// the target's name on a circle around the screen centre.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/hud/HudPartCounts.h"

struct IDirect3DDevice9;
namespace ORV {
class COrv7ObjBase;
}

// 0 when the target lies inside the cone (degrees) around the view centre or on the camera;
// else 1 with the point on the target-arrow circle, in screen pixels.
int32_t LocatorPlaceMarker(const zylib::Vector4& target, zylib::Vector2* pOut, float fConeDegrees);
// 1 when the arrow was drawn.
int32_t LocatorDrawArrow(const zylib::Vector4& target);
void LocatorDrawPlayerLabel(const ORV::COrv7ObjBase* pTarget, const zylib::Vector2& point);
void LocatorDrawTargetLabel(const ORV::COrv7ObjBase* pTarget, const zylib::Vector2& point);
// User value 0: wireframe without culling; 1: solid with clockwise culling.
void LocatorArrowRenderState(IDirect3DDevice9* pDevice, void* pUser);
// The arrow's length factor at a target distance: 1 up to 1000 m, 2 from 4000 m.
float LocatorArrowLength(float fDistance);

class COrv7HudLocator : public COrv7HudPartCounts {
public:
  virtual ~COrv7HudLocator();
  void Reset() {}
  void Update(float /*fDelta*/) {}
  // Screen markers and labels of the player's current target.
  void Draw();
  // The arrow towards the player's current target.
  void DrawArrow();
  int32_t m_nArrowDraws = 0;
};
