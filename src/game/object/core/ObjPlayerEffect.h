// The player aircraft's own effects: vapour, condensation and afterburner levels that fade with
// the flight inputs and speed, and the damage-level smoke and fire. The effect component of the
// object core holds and calls it; its code is the game's (src/game/object/ObjPlayerEffect.cpp).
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
  virtual void Reset();
  virtual void StopAll();
  virtual void Step();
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

  // The entry points of the effect component and the player objects.
  void StartSkillEffect(float fValue);
  // Event types: 1 aircraft effect, 2 effect at the aircraft, 3 attached point effect, 4 point
  // effect, 5 arms effect.
  int32_t PlayEvent(int32_t nType, int32_t nNumber, float fValue);
  virtual int32_t PlayEffectRecord(int32_t nType, int32_t nNumber, float fValue);
  void StartEffect3();
  void StartEffect89();
  // Touch-down and crash-landing effects by kind (0, 1, 2/6/9) on the object hit.
  void PlayLandingEffect(int32_t nKind, COrv7ObjBase* pOther);
  void StartEffect14();
  void StopEffect14();
  // Kind 18: effect 64 on the model points; kind 26: 96 (point non-zero) or 88.
  void PlayPointEvent(int32_t nKind, int32_t nPoint);
  void PlayEffect87();
  void PlayEffect33();
  void StartEffect20();
  void StartEffect53or54(int32_t nFlag);
  void StartEffect52();
  void StopEffect52();
  void StartEffect0();
  void StartEffect85();
  // By the hitting weapon's template class (3: 14, 15, 16; 1: 49, 50).
  void PlayHitEffects(int32_t nTemplateClass);
  void PlayShotEffects(bool bFlag, int32_t n);
  // The cut-scene objects' form: the threshold effects from the working levels.
  void UpdateThresholdEffects();

  // Forwarded by the effect component (virtual: the component calls them from the object core).
  virtual void StartShotDownEffect();
  virtual void PlayFiringEffect(const void* /*pShot*/) {}
  virtual void PlayEngineEffect(float /*fScale*/) {}
  virtual void PlayGroundHitEffect(int32_t nKind, COrv7ObjBase* pOther);
  virtual void PlayDeathEffect(float /*fScale*/) {}
  virtual float GetPartValue(int32_t nIndex) const { return nIndex >= 0 && nIndex < 12 ? m_afPart[nIndex] : 0.0f; }
  // The player plane's form (dt, throttle, brake, thrust, afterburner, speed x 2, pitch, roll,
  // yaw, drift 1 or 0).
  void Update(float fDelta, float fThrottle, float fBrake, float fThrust, float fAfterburner, float fSpeed2,
              float fPitch, float fRoll, float fYaw, int32_t nDrift);

  COrv7ObjBase* m_pOwner;
  const SPlayerEffectParams* m_pParams = nullptr;
  float m_afPart[12] = {};
  uint8_t m_bGunEffect = 0;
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
  // Single handles: the skill effect 2, effects 3, the landing effect (4, 6, 5 or 7), 14, 20,
  // 52, 0, 85 and the shot-down effect 8.
  int32_t m_nSkill = -1, m_nEffect3 = -1, m_nLanding = -1, m_nEffect14 = -1, m_nEffect20 = -1;
  int32_t m_nEffect52 = -1, m_nEffect0 = -1, m_nEffect85 = -1, m_nShotDown = -1;

private:
  void Stop(int32_t* pHandle);
  void HoldEffect(int32_t nSlot, int32_t nEffect, bool bOn, float fDelta);
  void UpdateEngineEffects(float fDelta);
  void UpdateSpray(float fDelta);
  void ThresholdEffect(int32_t nSlot, int32_t nLevel, int32_t nEffect);
  int32_t Attached(int32_t nEffect, float fValue = 1.0f);
  int32_t AtAircraft(int32_t nEffect, float fValue = 0.0f);
};

}  // namespace ORV
