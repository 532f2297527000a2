#include "game/camera/CockpitLookLimits.h"

#include <algorithm>

#include "game/camera/CameraFocus.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraViewMath.h"
#include "game/object/ObjBase.h"

namespace {

constexpr float kPi = 3.1415927f;

bool SampleTiming(const CameraPassRecord* pTiming, float fTime, CameraPassSample* pOut) {
  *pOut = CameraPassSample{};
  return pTiming && ORV::COrv7CameraPassDataBase::Sample(pTiming, fTime, false, pOut);
}

void PlaceOnPlayer(const ORV::COrv7ObjBase& player, const CameraPassSample& head, zylib::Matrix44* pPose) {
  pPose->SetRotationTranslation(player.m_current.m_mtxRotation, 0.0f, 0.0f, 0.0f);
  zylib::Matrix44 m;
  PoseToMatrix(head, &m);
  pPose->PreMultiply(m);
}

}  // namespace

void CockpitLookLimits::Init(const CameraPassRecord* pAtlas) {
  m_fLeft = m_fRight = 0.0f;
  if (pAtlas) GetPassLookLimits(pAtlas, &m_fLeft, &m_fRight);
}

bool CockpitLookLimits::LookAt(const zylib::Vector4& target, float fTime, const CameraPassRecord* pAtlas,
                               const CameraPassRecord* pTiming, zylib::Matrix44* pPose, CameraPassSample* pOut) const {
  const bool bRunning = SampleTiming(pTiming, fTime, pOut);
  const ORV::COrv7ObjBase* pPlayer = GetCameraPlayerObject();
  if (!pPlayer || !pPose) return bRunning;
  const zylib::Vector4 point = {target.x + pOut->vTarget.x, target.y + pOut->vTarget.y, target.z + pOut->vTarget.z,
                                1.0f};
  float fPitch = 0.0f, fYaw = 0.0f;
  GetTargetBearingFractions(*pPlayer, point, &fPitch, &fYaw);
  float e = 0.0f;
  if (m_fLeft != 0.0f && m_fRight != 0.0f) e = fYaw > 0.0f ? -fYaw / (m_fLeft / kPi) : fYaw / (m_fRight / kPi);
  e = std::clamp(e, -1.0f, 1.0f);
  CameraPassSample head;
  if (pAtlas) SampleCockpitGaze(pAtlas, fPitch * 2.0f, e, &head);
  PlaceOnPlayer(*pPlayer, head, pPose);
  return bRunning;
}

bool CockpitLookLimits::LookStraight(float fTime, const CameraPassRecord* pAtlas, const CameraPassRecord* pTiming,
                                     zylib::Matrix44* pPose, CameraPassSample* pOut) const {
  const bool bRunning = SampleTiming(pTiming, fTime, pOut);
  const ORV::COrv7ObjBase* pPlayer = GetCameraPlayerObject();
  if (!pPlayer || !pPose) return bRunning;
  CameraPassSample head;
  if (pAtlas) SampleCockpitLookAxes(pAtlas, 0.5f, 0.5f, 0.5f, &head);
  PlaceOnPlayer(*pPlayer, head, pPose);
  return bRunning;
}
