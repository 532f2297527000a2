// The player-aircraft read-outs of the flight HUD: airspeed and altitude boxes, the pitch ladder
// and heading tape of the cockpit and HUD views, the flight-path and nose markers, the selected
// special weapon's block with reload gauges and ammunition, and the countermeasure count.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/hud/HudArmsIcon.h"
#include "game/hud/HudPartCounts.h"

namespace ORV {
class COrv7ObjBase;
}
class COrv7HudParameter;

class COrv7HudFlightPlayer : public COrv7HudPartCounts {
public:
  using Vec2 = zylib::Vector2;
  static constexpr float kSmoothingStep = 300.0f;   // km/h per second
  static constexpr float kSmoothingRange = 100.0f;  // km/h

  // Reads the anchors from the HUD layout data (a missing item gives (0, 0)).
  COrv7HudFlightPlayer();
  virtual ~COrv7HudFlightPlayer();
  void Reset();
  // Only in play (mission state 2) with a player aircraft.
  void Update(float fDelta);
  void Draw();

  // Drawn by Draw in the cockpit and HUD views; the offset is in virtual units.
  void DrawPitchLadder(const Vec2& offset, float fRollRadians) const;
  void DrawHeadingTape(const Vec2& offset) const;
  void DrawWeaponBlock() const;

  // Units of setting 201: knots and feet when it is 0, else km/h and metres.
  static int32_t SpeedReadout(float fKmh);
  static int32_t AltitudeReadout(float fMetres);
  // Whole degrees 0 to 360 of a forward axis.
  static int32_t HeadingDegrees(const zylib::Vector4& forward);

  float GetDisplayedSpeed() const { return m_fSpeed; }
  const Vec2& GetSpeedAnchor() const { return m_speedAnchor; }
  const Vec2& GetAltitudeAnchor() const { return m_altitudeAnchor; }

  COrv7HudArmsIcon m_armsIcon;

private:
  float m_fSpeed = 0.0f;
  Vec2 m_speedAnchor = {0.0f, 0.0f};
  Vec2 m_altitudeAnchor = {0.0f, 0.0f};
  float m_fLayoutBlend = 0.0f;
  Vec2 m_aSpeedAnchors[2] = {};
  Vec2 m_aAltitudeAnchors[2] = {};
  Vec2 m_aWeaponAnchors[2] = {};
};
