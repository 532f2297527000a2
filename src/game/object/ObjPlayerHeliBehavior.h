// The body motion a player-style helicopter adds over its flight step: the hover wobble (fading
// out by 50 m/s), the rocking after a knock and the blast push and shake, applied to the owner's
// next rotation.
#pragma once

#include "game/object/ObjHeliMotion.h"

namespace ORV {

class COrv7ObjBase;

class COrv7ObjPlayerHeli_Behavior {
public:
  COrv7ObjPlayerHeli_Behavior() { Reset(); }
  virtual ~COrv7ObjPlayerHeli_Behavior() = default;

  void Reset();
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  // Dropped without an owner or while an earlier rocking still runs; the hit vector is turned
  // into the owner's frame.
  void Knock(const zylib::Vector4& hit, float fStrength);
  void Update(float dt);

  COrv7ObjBase* m_pOwner = nullptr;
  COrv7ObjHeli_Hovering m_hovering;
  COrv7ObjHeli_Damage m_damage;
  COrv7ObjHeli_Halcyne m_wind;
};

}  // namespace ORV
