// The player aircraft's effect sub-component as the effect component forwards to it. Least form:
// it keeps its per-part values, its owner and the gun and self-destruct effects asked of it, and
// starts nothing.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_PlayerEffect {
public:
  explicit COrv7Obj_PlayerEffect(COrv7ObjBase* pOwner) : m_pOwner(pOwner) {}
  virtual ~COrv7Obj_PlayerEffect() = default;
  void Reset() {}
  void StopAll() {}
  void Step() {}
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
  // The per-frame step over the flight values (dt, throttle, brake, thrust, afterburner, speed x 2,
  // pitch, roll, yaw, drift 1 or 0).
  void Update(float /*fDelta*/, float /*fThrottle*/, float /*fBrake*/, float /*fThrust*/, float /*fAfterburner*/,
              float /*fSpeed2*/, float /*fPitch*/, float /*fRoll*/, float /*fYaw*/, int32_t /*nDrift*/) {
    ++m_nUpdates;
  }

  COrv7ObjBase* m_pOwner;
  float m_afPart[12] = {};
  uint8_t m_bGunEffect = 0;
  int32_t m_nSelfDestructEffect = -1;
  int32_t m_nUpdates = 0;
};

}  // namespace ORV
