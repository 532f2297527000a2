#include "game/object/ObjAutoControl.h"

#include "game/object/ObjPlayer.h"

namespace ORV {

void COrv7Obj_AutoControl::Start(int32_t nMode) {
  m_nMode = nMode;
  if (nMode == 1 && m_pPlane) m_pPlane->SetLevelForced(true);
}

void COrv7Obj_AutoControl::Stop() {
  m_nMode = 0;
  if (m_pPlane) m_pPlane->SetLevelForced(false);
}

void COrv7Obj_AutoControl::Update(float /*fDelta*/) {
  if (!m_pPlane || m_nMode == 0) return;
  m_vPosition = m_pPlane->m_next.m_vPosition;
  zylib::Vector4 angles;
  m_pPlane->GetRotationAngles(&angles);
  m_vAngles = angles;
  m_vVelocity = m_pPlane->m_vVelocity;
}

}  // namespace ORV
