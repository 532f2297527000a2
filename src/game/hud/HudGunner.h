// The gunner-seat part of the HUD, shown instead of the flight HUD while the player mans a seat:
// the door-gun reticle of a helicopter seat (seat kind 4) or the gunship sight (seat kind 5).
#pragma once
#include <cstdint>

#include "game/hud/HudFieldLocator.h"
#include "game/hud/HudMissileAlert.h"

class COrv7HudHeliGunner {
public:
  virtual ~COrv7HudHeliGunner() = default;
  void Update();

  float m_fCentreX = 0.0f, m_fCentreY = 0.0f;
  int32_t m_bReticleVisible = 0;
  // 0 to 1 by the view's zoom.
  float m_fZoomRatio = 0.0f;
};

class COrv7HudGunShip {
public:
  static constexpr float kTimerPeriods[3] = {0.6f, 1.2f, 2.4f};
  static constexpr int32_t kNoWeapon = 3;

  virtual ~COrv7HudGunShip() = default;
  void Reset();
  void Update(float fDelta);

  COrv7HudFieldLocator m_locator;
  float m_fCentreX = 0.0f, m_fCentreY = 0.0f;
  int32_t m_bVisible = 0;
  int32_t m_nWeapon = kNoWeapon;
  uint32_t m_auValue[3] = {0, 0, 0};
  float m_afTimer[3] = {0.6f, 1.2f, 2.4f};
};

class COrv7HudGunner {
public:
  enum : int32_t { kSeatHeli = 4, kSeatGunship = 5 };

  virtual ~COrv7HudGunner() = default;
  // The seat kind is the current mission's play type.
  void Load();
  void Reset();
  void Update(float fDelta);
  void Draw();
  void DrawOverlay() {}

  COrv7HudHeliGunner m_heli;
  COrv7HudGunShip m_gunship;
  COrv7HudMissileAlert m_alert;
  int32_t m_nSeatKind = 0;
  int32_t m_nUpdates = 0;

private:
  void DrawHeli();
  void DrawGunship();
  // The game script's active targets: marked ones with a shown label get the unit mark and the
  // label on screen and an edge arrow; unmarked ones a locator marker.
  void DrawScriptTargets();
};
