/*
 * Counts every script request in one shared object first and then passes it to the camera
 * director; without a director the count and last values still change, but the request is not
 * queued for later.
 */
#include "game/world/CameraScriptRequests.h"

#include "game/camera/CameraGameDirector.h"

namespace ORV {

COrv7CameraScriptRequests& COrv7CameraScriptRequests::GetInstance() {
  static COrv7CameraScriptRequests s_requests;
  return s_requests;
}

void COrv7CameraScriptRequests::RaiseEvent(int32_t nEvent) {
  ++m_nEvents;
  m_nLastEvent = nEvent;
  if (ORV::COrv7CameraGameDirector* pDirector = ORV::COrv7CameraGameDirector::GetInstance())
    pDirector->RaiseEvent(nEvent);
}

void COrv7CameraScriptRequests::PlayImpactCamera(int32_t nPass, const COrv7ObjBase* pObj) {
  ++m_nImpactCameras;
  m_nLastPass = nPass;
  m_pLastImpactObject = pObj;
  if (ORV::COrv7CameraGameDirector* pDirector = ORV::COrv7CameraGameDirector::GetInstance())
    pDirector->RequestAircraftFocus(pObj, nPass);
}

}  // namespace ORV
