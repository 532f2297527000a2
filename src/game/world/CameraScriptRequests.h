// What the mission script asks of the in-mission game director: numbered camera events and
// impact-camera passes on an object (an aircraft focus), handed on to the director when one
// exists; count and last values are kept.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

class COrv7CameraScriptRequests {
public:
  static COrv7CameraScriptRequests& GetInstance();
  void RaiseEvent(int32_t nEvent);
  void PlayImpactCamera(int32_t nPass, const COrv7ObjBase* pObj);
  void Clear() { *this = COrv7CameraScriptRequests(); }

  int32_t m_nEvents = 0;
  int32_t m_nLastEvent = -1;
  int32_t m_nImpactCameras = 0;
  int32_t m_nLastPass = -1;
  const COrv7ObjBase* m_pLastImpactObject = nullptr;
};

}  // namespace ORV
