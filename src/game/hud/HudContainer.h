// The HUD part container of the common part: the DFM cue, the part points of the player's target
// and the markers drawn over the objects of the scene.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/hud/HudFieldLocator.h"

struct HudLockPoint {
  int32_t bValid;
  int32_t anUnused[3];
  zylib::Vector4 position;
};


class COrv7HudContainer {
public:
  COrv7HudContainer() { Reset(); }
  virtual ~COrv7HudContainer();

  void Load() {}
  void Reset();
  // The DFM cue and the part points of the player's target.
  void Update(float fDelta);
  void DrawTargetMarkers();
  // The labels over hostile missiles and bombs (helicopter players).
  void DrawThreatMarkers();

  COrv7HudFieldLocator m_fieldLocator;
  // 0 none, 2 a DFM target in range, 3 DFM can be entered.
  int32_t m_nDfmCue = 0;
  float m_fDfmCueTime = 0.0f;
  HudLockPoint m_aPartPoints[4];
};
