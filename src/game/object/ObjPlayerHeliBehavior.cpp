/*
 * Blends three separately stepped motions into one extra rotation and multiplies it into the
 * owner's next rotation, so Update belongs after that rotation is set; a later overwrite would
 * drop the motion.
 */
#include "game/object/ObjPlayerHeliBehavior.h"

#include "core/math/Locator.h"
#include "game/object/core/ObjBase.h"

namespace ORV {

// Drops the owner as well, so SetOwner must follow before Knock or Update has any effect.
void COrv7ObjPlayerHeli_Behavior::Reset() {
  m_pOwner = nullptr;
  m_hovering.Reset();
  m_damage.Reset();
  m_wind.Reset();
}

void COrv7ObjPlayerHeli_Behavior::Knock(const zylib::Vector4& hit, float fStrength) {
  if (!m_pOwner || m_damage.m_fAngle != 0.0f || m_damage.m_fTarget != 0.0f) return;
  const zylib::Matrix34& r = m_pOwner->m_current.m_mtxRotation;
  const zylib::Vector4 local = {hit.Dot3(r.row[0]), hit.Dot3(r.row[1]), hit.Dot3(r.row[2]), 0.0f};
  m_damage.Start(local, fStrength);
}

void COrv7ObjPlayerHeli_Behavior::Update(float dt) {
  if (!m_pOwner) return;
  m_hovering.Update(dt);
  m_damage.Update(dt);
  m_wind.Update(dt);
  // The hover weight is 0.5 at rest and 0.3 at speed 20; the clamp keeps speeds above 50 from
  // reversing the wobble.
  float w = 0.5f - m_pOwner->GetMoveSpeed() * 0.01f;
  if (w < 0.0f) w = 0.0f;
  const zylib::EulerAngles a = {m_wind.m_afAngle[0] + w * m_hovering.m_afAngle[0],
                                m_wind.m_afAngle[1] + w * m_hovering.m_afAngle[1],
                                m_wind.m_afAngle[2] + w * m_hovering.m_afAngle[2]};
  zylib::Matrix34 r, d;
  zylib::MatrixRotationYXZ(&r, a);
  d.Multiply(m_damage.m_rotation, r);  // r x damage
  zylib::Matrix34& next = m_pOwner->m_next.m_mtxRotation;
  next.Multiply(next, d);  // d x next
}

}  // namespace ORV
