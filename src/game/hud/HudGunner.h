// The gunner-seat part of the HUD. Least form: it updates and draws nothing until the gunner HUD
// is built.
#pragma once
#include <cstdint>

class COrv7HudGunner {
public:
  virtual ~COrv7HudGunner() = default;
  void Load() {}
  void Reset() {}
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void Draw() {}
  void DrawOverlay() {}

  int32_t m_nUpdates = 0;
};
