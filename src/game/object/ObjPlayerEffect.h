// The player aircraft's own effects: vapour, condensation and afterburner levels that fade with
// the flight inputs and speed, and the damage-level smoke and fire.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

// The player-effect values of the effect library's parameter record.
struct SPlayerEffectParams {
  float afLowHeight[3] = {0, 0, 0};
  float afSprayInterval[3] = {0, 0, 0};
  float fRampA = 0.0f, fRampB = 0.0f, fRampC = 0.0f;
  float afSpeedThreshold[2] = {0, 0};
};

class COrv7Obj_PlayerEffect {
public:
  static constexpr int32_t kSlots = 28;
  static constexpr float kHold = 0.3f;

  explicit COrv7Obj_PlayerEffect(COrv7ObjBase* pOwner) : m_pOwner(pOwner) { Reset(); }
  virtual ~COrv7Obj_PlayerEffect() = default;
  void Reset();
  void StopAll();
  void Step();
  void ClearLevels();
  void StartBursts() { m_nBursts = 5; }
  void UpdateDamageEffects();
  void StopDamageBursts();
  // The parameter record (null: the ramps, speed effects and spray stay off).
  void SetParams(const SPlayerEffectParams* pParams) { m_pParams = pParams; }
  // One frame over the flight inputs b, c, d, the speed e, the signed inputs f, g, h and the
  // flight-mode byte l.
  void Update(float fDelta, float b, float c, float d, float e, float f, float g, float h, int32_t l);
  void UpdateLevelEffect(int32_t nIndex, int32_t nEffect, float fValue, float fThreshold, float fDelta);

  int32_t PlayEffectRecord(int32_t /*nType*/, int32_t /*nNumber*/, float /*fValue*/) { return -1; }
  void StartShotDownEffect() {}
  void PlayFiringEffect(const void* /*pShot*/) {}
  void PlayEngineEffect(float /*fScale*/) {}
  void PlayGroundHitEffect(int32_t /*nKind*/, COrv7ObjBase* /*pOther*/) {}
  void PlayDeathEffect(float /*fScale*/) {}
  float GetPartValue(int32_t nIndex) const { return nIndex >= 0 && nIndex < 12 ? m_afPart[nIndex] : 0.0f; }
  // Effect 14 (gun) on and off; effect 85 (self-destruct).
  void StartGunEffect() { m_bGunEffect = 1; }
  void StopGunEffect() { m_bGunEffect = 0; }
  void StartSelfDestructEffect() { m_nSelfDestructEffect = 85; }
  // The evasion one-shot: effect 53 with the flag, else 54.
  void StartEvasionEffect(bool bFlag);
  // The player plane's form (dt, throttle, brake, thrust, afterburner, speed x 2, pitch, roll,
  // yaw, drift 1 or 0).
  void Update(float fDelta, float fThrottle, float fBrake, float fThrust, float fAfterburner, float fSpeed2,
              float fPitch, float fRoll, float fYaw, int32_t nDrift);

  COrv7ObjBase* m_pOwner;
  const SPlayerEffectParams* m_pParams = nullptr;
  float m_afPart[12] = {};
  uint8_t m_bGunEffect = 0;
  int32_t m_nSelfDestructEffect = -1;
  int32_t m_nUpdates = 0;

  float m_fLevelA = 0.0f, m_fLevelB = 0.0f, m_fLevelC = 0.0f, m_fInput1 = 0.0f;
  float m_fSpray = 0.0f, m_fCombined = 0.0f, m_fLastD = 0.0f;
  int32_t m_nBursts = 0;
  int32_t m_anHandle[kSlots];
  int32_t m_anDamage[10];
  float m_afHold[kSlots];
  float m_afLevel[kSlots];
  int32_t m_nCurrent = -1;
  int32_t m_nMode = 1;
  uint8_t m_uFlightMode = 0;
  int32_t m_nSeenDamage = 0;
  int32_t m_nDamageEffect = -1;

private:
  void Stop(int32_t* pHandle);
  void HoldEffect(int32_t nSlot, int32_t nEffect, bool bOn, float fDelta);
};

}  // namespace ORV
