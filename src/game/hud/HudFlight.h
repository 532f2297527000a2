// The flight part of the HUD: owns the flight HUD's members and fans the HUD object's reset,
// update and draw calls out to them in a fixed order.
#pragma once
#include <cstdint>

#include "game/hud/HudArms.h"
#include "game/hud/HudFlightParts.h"

struct SArmsWeapon;

class COrv7HudFlight {
public:
  COrv7HudFlight() { m_aircraft.BindSeeker(&m_seeker); }
  virtual ~COrv7HudFlight();
  void Initialize() {}
  void Load() {}
  void Reset();
  // Nothing without a player aircraft; the aircraft part runs for category 4, the helicopter
  // part for category 5.
  void Update(float fDelta);
  void UpdateRadarOnly(float fDelta);
  void Draw();
  // The locator's arrow, then the missile alert with model draw flag 0x20 set for that call.
  void DrawOverlay();
  void DrawReticleOnly();
  void AddRadarObject(const SArmsWeapon* pObject);
  void RemoveRadarObject(const SArmsWeapon* pObject);
  void OnArmsObjectAdded(const SArmsWeapon* pObject);
  void OnArmsObjectRemoved(const SArmsWeapon* pObject);

  COrv7HudFlightPlayer m_player;
  COrv7HudFlightReticle m_reticle;
  COrv7HudRader m_radar;
  COrv7HudLockonSeeker m_seeker;
  COrv7HudMissileAlert m_alert;
  COrv7HudAircraft m_aircraft;
  COrv7HudHeli m_heli;
  COrv7HudLocator m_locator;
  COrv7HudArms m_arms;

  // Entry-point counts: every Update and UpdateRadarOnly call, registered radar and arms objects.
  int32_t m_nUpdates = 0;
  int32_t m_nRadarUpdates = 0;
  int32_t m_nRadarObjects = 0;
  int32_t m_nArmsObjects = 0;
};
