#include "game/camera/CameraGameDirector.h"

#include "game/camera/Camera.h"
#include "game/camera/CameraDirectorTrace.h"
#include "game/camera/CameraViewMath.h"
#include "game/object/ObjBase.h"

namespace ORV {

namespace {
COrv7CameraGameDirector* g_pDirector = nullptr;
}

COrv7CameraGameDirector::~COrv7CameraGameDirector() {
  if (g_pDirector == this) g_pDirector = nullptr;
  AppendCameraDirectorTrace('G');
}

COrv7CameraGameDirector* COrv7CameraGameDirector::GetInstance() { return g_pDirector; }
void COrv7CameraGameDirector::SetInstance(COrv7CameraGameDirector* pDirector) { g_pDirector = pDirector; }

int32_t COrv7CameraGameDirector::GetCameraNumber() const {
  return m_pCurrentCamera ? m_pCurrentCamera->GetCameraNumber() : -1;
}

void COrv7CameraGameDirector::Initialize(int32_t nMode) {
  COrv7CameraDirector::Initialize(nMode);
  m_followSet.Reset();
  ++m_nInitializes;
}

void COrv7CameraGameDirector::RequestOnlineResultCamera(bool b) {
  m_eventContext.resultPass = b ? -1 : 426;
  RaiseEvent(51);
}

void COrv7CameraGameDirector::RequestAircraftFocus(COrv7ObjBase* pAircraft, int32_t nPass) {
  const bool bFlag = pAircraft && (pAircraft->m_uState & (1u << 30)) != 0;
  m_eventContext.SetTarget(pAircraft, bFlag, false, false);
  m_eventContext.passLabel = PassNumberToPassLabel(nPass);
  RaiseEvent(28);
}

void COrv7CameraGameDirector::RaiseEvent(int32_t nEvent) {
  if (m_nRaisedEvents < kRaisedEventCapacity) m_anRaisedEvents[m_nRaisedEvents++] = nEvent;
}

void COrv7CameraGameDirector::Finalize() { AppendCameraDirectorTrace('g'); }

}  // namespace ORV
