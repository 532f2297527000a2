// The HUD parameters as the object layer calls them. No HUD is built yet: damage-direction
// markers are only counted.
#pragma once
#include <cstdint>

class COrv7HudParameter {
public:
  static COrv7HudParameter& GetInstance() {
    static COrv7HudParameter s_parameter;
    return s_parameter;
  }
  // A marker of kind 1 or 2 for the weapon that hit the player.
  void AddDamageDirection(const void* /*pWeapon*/, int32_t nKind) {
    if (nKind == 1 || nKind == 2) ++m_anMarkers[nKind - 1];
  }

  int32_t m_anMarkers[2] = {0, 0};
};
