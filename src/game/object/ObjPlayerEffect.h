// The player aircraft's effect sub-component as the effect component forwards to it. Least form:
// it keeps its per-part values and its owner, and starts nothing.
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

  COrv7ObjBase* m_pOwner;
  float m_afPart[12] = {};
};

}  // namespace ORV
