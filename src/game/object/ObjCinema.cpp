/*
 * Lends an object to a cinema sequence and gives it back. BeginCinema saves pose and flags, and
 * EndCinema restores them; CaptureNextTransform in between replaces the saved pose, so the object
 * comes back there instead.
 */
#include "game/object/ObjCinema.h"

#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjPlayerEffect.h"

namespace ORV {

COrv7Obj_Cinema::COrv7Obj_Cinema(COrv7ObjBase* pOwner) : m_pOwner(pOwner) {
  for (zylib::Vector4& r : m_saved.m_mtxRotation.row) r = {0.0f, 0.0f, 0.0f, 0.0f};
  m_saved.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
}

void COrv7Obj_Cinema::BeginCinema() {
  if (!m_pOwner) return;
  m_saved.m_mtxRotation = m_pOwner->m_current.m_mtxRotation;
  m_saved.m_vPosition = m_pOwner->m_current.m_vPosition;
  // Must come before the change below; a second BeginCinema without an end would save the changed
  // flags.
  m_uSavedFlags = m_pOwner->m_attribute.m_uFlags;
  m_pOwner->m_attribute.m_uFlags = (m_pOwner->m_attribute.m_uFlags & ~0x200u) | 0x8u;
  m_bControl = 1;
  m_pOwner->ReturnToIdleMotion();
}

void COrv7Obj_Cinema::EndCinema() {
  if (!m_pOwner) return;
  m_bControl = 0;
  m_pOwner->m_attribute.m_uFlags = m_uSavedFlags;
  m_pOwner->m_next.m_mtxRotation = m_saved.m_mtxRotation;
  m_pOwner->m_next.m_vPosition = m_saved.m_vPosition;
  // Makes the restored pose current at once and stops the object.
  m_pOwner->UpdateTransform(true);
  m_pOwner->EnterActionMotion();
}

void COrv7Obj_Cinema::CaptureNextTransform() {
  if (!m_pOwner) return;
  m_saved.m_mtxRotation = m_pOwner->m_next.m_mtxRotation;
  m_saved.m_vPosition = m_pOwner->m_next.m_vPosition;
}

void COrv7Obj_Cinema::ResetCinemaState() {
  m_bFollow = 0;
  // Without control there may be no saved flags or pose to restore.
  if (m_bControl) EndCinema();
}

void COrv7Obj_Cinema::ReleaseEffects() {
  if (!m_pOwner) return;
  COrv7Obj_Effect& e = m_pOwner->m_effect;
  if (COrv7Obj_PlayerEffect* p = e.m_pPlayerEffect) {
    // The update must follow the zeroing to act on the cleared values.
    for (float& f : p->m_afPart) f = 0.0f;
    p->UpdateThresholdEffects();
    return;
  }
  for (float& f : e.m_afPart) f = 0.0f;
  e.UpdatePartEffects();
}

void COrv7Obj_Cinema::CopyPosition(float* pfOut, const zylib::CZyLocator& from) {
  if (!pfOut) return;
  pfOut[0] = from.m_vPosition.x;
  pfOut[1] = from.m_vPosition.y;
  pfOut[2] = from.m_vPosition.z;
}

}  // namespace ORV
