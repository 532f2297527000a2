/*
 * Keeps a private copy of another aircraft for the camera to follow. Acquire checks the
 * conditions, stores a handle to the subject and makes the first copy; Refresh then updates the
 * pose through that handle. The pointer handed out refers to a member, so it is valid only as long
 * as the proxy.
 */
#include "game/camera/DfmTargetProxy.h"

#include "game/camera/CameraPlayerReadings.h"
#include "game/mission/PlayMode.h"

namespace {
constexpr uint32_t kProxyFlag = 0x80u;
}

ORV::COrv7ObjBase* DfmTargetProxy::Acquire(ORV::COrv7ObjBase* pPlayer) {
  // Emptied first, so an early return cannot leave the previous subject in place.
  m_bFull = false;
  m_subject = ORV::COrv7ObjHandle();
  const ORV::ICameraPlayerReadings& r = ORV::CameraPlayerReadings();
  if (!pPlayer || !COrv7PlayMode::IsOnline() || !r.IsPlayerPlaneKind(pPlayer) || !r.HasDfmPlayer(pPlayer) ||
      (ORV::GetPlayerFlagWord(pPlayer) & kProxyFlag) == 0)
    return nullptr;
  ORV::COrv7ObjBase* pSubject = r.GetCommunicationSubject();
  if (!pSubject || pSubject == pPlayer) return nullptr;
  m_subject.Set(pSubject);
  m_copy.m_nKind = pSubject->m_nKind;
  m_copy.m_nCategory = pSubject->m_nCategory;
  CopyFrom(*pSubject);
  m_bFull = true;
  return &m_copy;
}

void DfmTargetProxy::Refresh() {
  if (!m_bFull) return;
  // If the subject is gone, the copy keeps its last pose and Current still returns it.
  if (const ORV::COrv7ObjBase* pSubject = m_subject.Get()) CopyFrom(*pSubject);
}

// The subject's placement and model pose only: the copy never points at the subject's actor.
void DfmTargetProxy::CopyFrom(const ORV::COrv7ObjBase& subject) {
  m_copy.m_current = subject.m_current;
  m_copy.m_next = subject.m_next;
  m_copy.m_model.m_vCentre = subject.m_model.m_vCentre;
  m_copy.m_model.m_vWorldCentre = subject.m_model.m_vWorldCentre;
  m_copy.m_model.m_vActorCentre = subject.m_model.m_vActorCentre;
  m_copy.m_model.m_fRadius = subject.m_model.m_fRadius;
}
