/*
 * Places the cockpit head pose for a moment of an event view. SampleTiming fills the output sample
 * first, because TurnHead then adds that sample's target vector to the point it looks at. The
 * bearing to the point, with its yaw scaled by the limits Init stored, selects a head pose from
 * the atlas, and PlaceOnPlayer combines it with the player's rotation. The limits come from Init's
 * pass and the pose from the atlas given to the call, so both should be the same pass.
 */
#include "game/camera/CockpitLookLimits.h"

#include <algorithm>

#include "game/camera/CameraFocus.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraViewMath.h"
#include "game/object/core/ObjBase.h"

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
  // The head pose goes before the player's rotation, so its offset is in the player's axes. The
  // player's position is not added.
  pPose->PreMultiply(m);
}

}  // namespace

void CockpitLookLimits::Init(const CameraPassRecord* pAtlas) {
  m_fLeft = m_fRight = 0.0f;
  if (pAtlas) GetPassLookLimits(pAtlas, &m_fLeft, &m_fRight);
}

float CockpitLookLimits::ScaleYaw(float e) const {
  if (m_fLeft == 0.0f || m_fRight == 0.0f) return 0.0f;
  // Limits are radians and e is a fraction of pi. With limits pi/2 and -pi/2, e = 0.25 gives -0.5,
  // -0.25 gives 0.5, and 0.75 gives -1.5, clamped to -1.
  const float f = e > 0.0f ? -e / (m_fLeft / kPi) : e / (m_fRight / kPi);
  return std::clamp(f, -1.0f, 1.0f);
}

void CockpitLookLimits::TurnHead(const ORV::COrv7ObjBase& player, const zylib::Vector4& target,
                                 const CameraPassRecord* pAtlas, const CameraPassSample& timing,
                                 zylib::Matrix44* pPose) const {
  const zylib::Vector4 point = {target.x + timing.vTarget.x, target.y + timing.vTarget.y,
                                target.z + timing.vTarget.z, 1.0f};
  float fPitch = 0.0f, fYaw = 0.0f;
  GetTargetBearingFractions(player, point, &fPitch, &fYaw);
  CameraPassSample head;
  // The pitch fraction is over pi/2, so doubling it makes 45 degrees up count as 1; steeper angles
  // are passed on above 1.
  if (pAtlas) SampleCockpitGaze(pAtlas, fPitch * 2.0f, ScaleYaw(fYaw), &head);
  PlaceOnPlayer(player, head, pPose);
}

bool CockpitLookLimits::LookAt(const zylib::Vector4& target, float fTime, const CameraPassRecord* pAtlas,
                               const CameraPassRecord* pTiming, zylib::Matrix44* pPose, CameraPassSample* pOut) const {
  // Sampled before the player is looked up, so the output and the return value hold even when
  // there is no player.
  const bool bRunning = SampleTiming(pTiming, fTime, pOut);
  const ORV::COrv7ObjBase* pPlayer = GetCameraPlayerObject();
  if (pPlayer && pPose) TurnHead(*pPlayer, target, pAtlas, *pOut, pPose);
  return bRunning;
}

bool CockpitLookLimits::LookAt(const ORV::COrv7ObjBase* pPlayer, const zylib::Vector4& target, float fTime,
                               const CameraPassRecord* pAtlas, const CameraPassRecord* pTiming,
                               zylib::Matrix44* pPose, CameraPassSample* pOut) const {
  if (!pPlayer || !pPose || !pOut) return false;
  const bool bRunning = SampleTiming(pTiming, fTime, pOut);
  TurnHead(*pPlayer, target, pAtlas, *pOut, pPose);
  return bRunning;
}

bool CockpitLookLimits::LookAtAttack(const ORV::COrv7ObjBase* pPlayer, const zylib::Vector4& target, float fTime,
                                     const CameraPassRecord* pAtlas, const CameraPassRecord* pTiming,
                                     zylib::Matrix44* pPose, CameraPassSample* pOut) const {
  return LookAt(pPlayer, target, fTime, pAtlas, pTiming, pPose, pOut);
}

bool CockpitLookLimits::LookStraight(float fTime, const CameraPassRecord* pAtlas, const CameraPassRecord* pTiming,
                                     zylib::Matrix44* pPose, CameraPassSample* pOut) const {
  const bool bRunning = SampleTiming(pTiming, fTime, pOut);
  const ORV::COrv7ObjBase* pPlayer = GetCameraPlayerObject();
  if (!pPlayer || !pPose) return bRunning;
  CameraPassSample head;
  // The midpoint of the three axes replaces the bearing, so neither the yaw limits nor the
  // sample's target vector matters here.
  if (pAtlas) SampleCockpitLookAxes(pAtlas, 0.5f, 0.5f, 0.5f, &head);
  PlaceOnPlayer(*pPlayer, head, pPose);
  return bRunning;
}
