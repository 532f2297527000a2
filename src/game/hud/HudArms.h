// The arms part of the flight HUD: shows the overlay of the selected special weapon, the bomb
// sight for kinds 14 to 17 and the SAAM guidance display for kind 10.
#pragma once
#include <cstdint>

struct SArmsWeapon;

// The bomb sight. Least form: counts its calls and registered targets.
class COrv7HudBomb {
public:
  void Reset() { ++m_nResets; }
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void Draw() { ++m_nDraws; }
  void AddTarget(const SArmsWeapon* /*pObject*/) { ++m_nTargets; }
  void RemoveTarget(const SArmsWeapon* /*pObject*/) { --m_nTargets; }
  void AddSecondTarget(const SArmsWeapon* /*pObject*/) { ++m_nSecondTargets; }
  void RemoveSecondTarget(const SArmsWeapon* /*pObject*/) { --m_nSecondTargets; }

  int32_t m_nWeaponKind = 0;
  int32_t m_nResets = 0;
  int32_t m_nUpdates = 0;
  int32_t m_nDraws = 0;
  int32_t m_nTargets = 0;
  int32_t m_nSecondTargets = 0;
};

// The SAAM guidance display. Least form: counts its draws.
class COrv7Hud_SAAM {
public:
  void Draw() { ++m_nDraws; }
  int32_t m_nDraws = 0;
};

class COrv7HudArms {
public:
  static constexpr int32_t kNoWeapon = 8;
  static constexpr int32_t kSaamKind = 10;

  virtual ~COrv7HudArms();
  void Reset();
  // Reads the player's selected weapon kind (kNoWeapon without a player or a selected slot).
  void Update(float fDelta);
  void Draw();
  void OnObjectAdded(const SArmsWeapon* pObject);
  void OnObjectRemoved(const SArmsWeapon* pObject);
  static bool IsBombKind(int32_t nKind) { return nKind >= 14 && nKind <= 17; }

  int32_t m_nWeaponKind = kNoWeapon;
  COrv7HudBomb m_bomb;
  COrv7Hud_SAAM m_saam;
};
