// The HUD's shared state block: the display-flag word, the palette, distance and radar tables,
// the HUD clock and its blink test, the damage directions, the flash and shake timers and the
// offsets the flight parts add to their symbols. Owned by the HUD object.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/object/core/HudRequests.h"

namespace ORV {
class COrv7ObjBase;
}

// One damage-direction indicator.
struct HudDamageDirection {
  int32_t nAttackerId;
  zylib::Vector4 position;
  zylib::Vector4 direction;
  int32_t bAgeing;
  float fAge;
};

class COrv7HudParameter {
public:
  enum : uint32_t {
    kFlagDamageFlash = 0x00002000u,
    kFlagMissileCamera = 0x00040000u,
    kFlagDrawingSuppressed = 0x00080000u,
    kFlagReticleOnly = 0x00100000u,
    kFlagNoShakeBoost = 0x00200000u,
    kFlagEventSequence = 0x00400000u,
    kFlagRadarCentreFixed = 0x01000000u,
    kFlagTipsOpening = 0x10000000u,
    kFlagTipsShown = 0x20000000u,
    kFlagPaused = 0x40000000u,
  };
  static constexpr int32_t kMaxDamageDirections = 4;
  static constexpr float kNoNose = 99999.0f;

  COrv7HudParameter();
  virtual ~COrv7HudParameter();

  uint32_t SetFlag(uint32_t uBits) {
    m_uFlags |= uBits;
    return uBits;
  }
  void ClearFlag(uint32_t uBits) { m_uFlags &= ~uBits; }
  int32_t TestFlag(uint32_t uBits) const { return (m_uFlags & uBits) != 0 ? 1 : 0; }
  int32_t TestAndClearFlag(uint32_t uBits);
  uint32_t GetFlags() const { return m_uFlags; }

  int32_t IsBlinkOn(float fPeriod) const;
  float GetClockPhase(float fPeriod) const;
  // Null attacker: none. Returns 1 when an entry was added.
  int32_t AddDamageDirection(const ORV::COrv7ObjBase* pAttacker, const zylib::Vector4& direction, int32_t bAgeing);
  int32_t RemoveDamageDirection(int32_t nIndex);
  int32_t GetDamageDirection(int32_t nIndex, zylib::Vector4* pOut) const;
  int32_t GetDamageDirectionCount() const { return m_nDamageCount; }
  const HudDamageDirection& GetDamageEntry(int32_t nIndex) const { return m_aDamage[nIndex & 3]; }
  void StartDamageFlash();
  void SetGunTargetId(int32_t nId) { m_nGunTargetId = nId; }
  // Steps outside 0..3 read step 0.
  float GetRadarRange(int32_t nStep) const { return m_afRadarRange[nStep & 3]; }
  float GetHeliRadarRange(int32_t nStep) const { return m_afHeliRadarRange[nStep & 3]; }
  int32_t GetDistanceAlpha(float fDistance) const;
  void FixRadarCenter(float x, float z);
  void ReleaseRadarFix();
  void Clear();
  void ClearForRetry();
  void Initialize() {}
  void Finalize() {}
  // Once a frame before the parts; nHudMode is the HUD object's mode.
  void Update(float fDelta, int32_t nHudMode);

  // The factor the camera's shake is multiplied by this frame (tests read it).
  float GetShakeBoost() const { return m_fShakeBoost; }
  // Online hits by weapons of class 1 or 3 (object layer): counted by kind 1 or 2 until the
  // weapon markers draw them.
  static void AddWeaponHitMarker(const void* /*pWeapon*/, int32_t nKind) { AddHudWeaponHitMarker(nKind); }
  static int32_t* WeaponHitMarkers() { return HudWeaponHitMarkers(); }

  uint32_t m_uFlags = 0;
  int32_t m_nLayer = 1;
  uint32_t m_uNormalColour = 0x7800F00Au;
  uint32_t m_uAlertColour = 0xC8FF0000u;
  uint32_t m_uFriendlyColour = 0xC80080FFu;
  uint32_t m_uWhite = 0xC8FFFFFFu;
  uint32_t m_uColour4 = 0xA05AF082u;
  uint32_t m_uBannerTextColour = 0x87FFFFFFu;
  uint32_t m_uColour6 = 0xFFFB1E13u;
  float m_fReserved = 0.0f;
  float m_fTargetSearchRadius = 15000.0f;
  float m_afTuning0[2] = {15000.0f, 1000.0f};
  float m_afAlphaByDistance[8] = {200.0f, 1500.0f, 100.0f, 5000.0f, 40.0f, 10000.0f, 0.0f, 15000.0f};
  float m_afTuning1[2] = {1000.0f, 340.0f};
  float m_fDamageLifetime = 1.6f;
  float m_fDfmMarkerTuning = 100.0f;
  float m_afTuning2[2] = {360.0f, 600.0f};
  int32_t m_nMarkerSetting = 0;
  float m_afMarkerSettings[2] = {5.0f, 5.0f};
  float m_afTuning3[2] = {270.0f, 30.0f};
  float m_fTargetArrowRadius = 140.0f;
  float m_fTargetArrowCone = 10.0f;
  float m_fLocatorArrowCone = 0.0f;
  float m_afRadarRange[4] = {700.0f, 2000.0f, 5000.0f, 15000.0f};
  float m_afHeliRadarRange[4] = {100.0f, 150.0f, 500.0f, 3000.0f};
  int32_t m_anRadarSettings[6] = {0, 1, 5, 1, 1, 1};
  uint32_t m_auRadarColours[2] = {0xFFFF282Du, 0x64FF0000u};
  float m_afFlightPathSettings[3] = {50.0f, 25.0f, 50.0f};
  float m_fAsmMarkerDistance = 5000.0f;
  int32_t m_nMarkerCount = 20;
  HudDamageDirection m_aDamage[kMaxDamageDirections];
  int32_t m_nDamageCount = 0;
  float m_fFlashTimer = 0.0f;
  float m_fClock = 0.0f;
  float m_fShakeTimer = 0.0f;
  float m_afFixedRadarCentre[2] = {0.0f, 0.0f};
  float m_afShakeOffset[2] = {0.0f, 0.0f};
  float m_afNoseOffset[2] = {0.0f, 0.0f};
  int32_t m_nOnlineObjectId = 0;
  int32_t m_nGunTargetId = 0;
  const ORV::COrv7ObjBase* m_pFixedRadarObject = nullptr;
  float m_fFixedRadarObjectAngle = 0.0f;

private:
  void ClearDamage();
  void UpdateNoseOffset();
  float m_fShakeBoost = 1.0f;
};
