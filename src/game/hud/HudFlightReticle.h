// The gun reticle of the flight HUD with its heat gauges and overheat warning, the aiming
// markers of the short-range and kind-1/26 weapons, and the object under the reticle.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/hud/HudPartCounts.h"

class COrv7HudFlightReticle : public COrv7HudPartCounts {
public:
  static constexpr float kGunSpeed = 416.666687f;
  static constexpr float kGunRange = 3.0f * kGunSpeed;  // 1250 m
  static constexpr int32_t kNoTarget = 50000;

  virtual ~COrv7HudFlightReticle();
  void Reset();
  void Update(float fDelta);
  void Draw();

  // First and second heat gauge fillings of a heat ratio.
  static float FirstGauge(float fHeat);
  static float SecondGauge(float fHeat);

  zylib::Vector2 m_position = {0.0f, 0.0f};
  uint32_t m_uShow = 0;
  uint32_t m_uOnTarget = 0;
  int32_t m_bOverheat = 0;
  float m_fHeat = 0.0f;
  int32_t m_bHeliAim = 0;
  int32_t m_bShortRange = 0;
  uint32_t m_uShortRangeOnTarget = 0;
  uint32_t m_uWeaponMarker = 0;

private:
  void UpdateLeadComputing();
  float m_fShortRange = 0.0f;
  int32_t m_nWeaponKind = -1;
};
