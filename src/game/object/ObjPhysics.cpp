/*
 * Puts an object on the ground with a segment test that is requested in one call and read in a
 * later one. Step moves a falling or drifting object and requests the test through Probe;
 * ReadResult takes the hit, sets the owner's height and ends the fall. Both share m_pPending,
 * which holds one request at a time, so a result must be read before the next test can start.
 */
#include "game/object/ObjPhysics.h"

#include <cmath>

#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

const zylib::Vector4 COrv7Obj_Physics::s_vStartAxis = {0.0f, 1.0f, 0.0f, 0.0f};
const zylib::Vector4 COrv7Obj_Physics::s_vProbeAxis = {0.0f, -1.0f, 0.0f, 0.0f};

void COrv7Obj_Physics::Reset() {
  m_nType = kNone;
  // The ground flag is looked at only outside pilot missions, so in one even a ground object
  // starts as kNone.
  if (COrv7PlayMode::IsPilotMission()) m_bEnabled = 0;
  else if (m_pOwner && (m_pOwner->m_attribute.m_uFlags & COrv7Obj_Attribute::kGround) != 0) m_nType = kStanding;
  m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  m_vGround = {0.0f, 1.0f, 0.0f, 0.0f};
}

void COrv7Obj_Physics::SetType(int32_t nType) { m_nType = nType >= kNone && nType <= kLabeling ? nType : kNone; }

bool COrv7Obj_Physics::Launch(const zylib::Vector4& v, float fDropLength) {
  // Checked before anything is stored, because Step adds the velocity straight into the owner's
  // position. The type is not set here; SetType chooses the fall.
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(fDropLength)) return false;
  m_vVelocity = {v.x, v.y, v.z, 0.0f};
  m_fDropLength = fDropLength;
  return true;
}

void COrv7Obj_Physics::Probe(float fStartScale, float fProbeLength, uint32_t uFlags) {
  COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance();
  if (!pManager || m_pPending) return;
  const zylib::Vector4& p = m_pOwner->m_next.m_vPosition;
  // The segment starts above the object, so a surface slightly over its origin is still found: at
  // height 10 with 1.6 and 1000 it runs from 11.6 down to -990.
  const zylib::Vector4 start = {p.x + s_vStartAxis.x * fStartScale, p.y + s_vStartAxis.y * fStartScale,
                                p.z + s_vStartAxis.z * fStartScale, 1.0f};
  const zylib::Vector4 end = {p.x + s_vProbeAxis.x * fProbeLength, p.y + s_vProbeAxis.y * fProbeLength,
                              p.z + s_vProbeAxis.z * fProbeLength, 1.0f};
  m_pPending = pManager->RequestSegment(start, end, 0.01f, uFlags, m_pOwner->m_nSerial, false);
}

void COrv7Obj_Physics::Step(float fDelta) {
  if (!m_pOwner) return;
  if ((m_pOwner->m_attribute.m_uFlags & 0x3800u) != 0) {
    m_pPending = nullptr;
    return;
  }
  zylib::Vector4& p = m_pOwner->m_next.m_vPosition;
  switch (m_nType) {
    case kStanding:
      if (m_bEnabled) Probe(1.6f, 1000.0f, kStandFlags);
      // One request is enough: ReadResult sets the height whatever the type is by then.
      m_nType = kNone;
      break;
    case kMoving:
      if (m_bEnabled) Probe(1.6f, 1000.0f, kStandFlags);
      break;
    case kFalling:
      // Velocity changes before position: from rest, a step of 0.1 gives -0.98 and a drop of
      // 0.098.
      m_vVelocity.y -= 9.8f * fDelta;
      p.x += m_vVelocity.x * fDelta;
      p.y += m_vVelocity.y * fDelta;
      p.z += m_vVelocity.z * fDelta;
      // No test while rising, so an upward launch is not pulled back to the ground it leaves.
      if (m_vVelocity.y < 0.0f) Probe(2.0f, m_fDropLength, kStandFlags);
      break;
    case kLabeling:
      m_vVelocity.y -= 2.0f * fDelta;
      Probe(2.0f, m_fDropLength, kDriftFlags);
      p.x += m_vVelocity.x * fDelta;
      p.y += m_vVelocity.y * fDelta;
      p.z += m_vVelocity.z * fDelta;
      break;
    default:
      break;
  }
}

void COrv7Obj_Physics::ReadResult() {
  COrv7IntersectRequest* pRequest = m_pPending;
  // Cleared before the early returns, so each of them leaves Probe free to request again.
  m_pPending = nullptr;
  if (!pRequest || !m_pOwner) return;
  if (COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance()) pManager->FetchResult(pRequest);
  if (!pRequest->HasHit()) return;
  const COrv7ObjBase* pHit = pRequest->m_hitObject.Get();
  if (pHit) {
    const bool bPendingProp =
        pHit->m_nCategory == 6 && (pHit->m_attribute.m_uFlags & COrv7Obj_Attribute::kPendingActivation) == 0;
    if (bPendingProp || pHit == m_pOwner->m_pParent) return;
  }
  const zylib::Vector4& h = pRequest->m_vHitPosition;
  m_vGround = {h.x, h.y, h.z, 0.0f};
  if (std::isfinite(h.y)) {
    // Current and next get the same height; x and z stay as they were.
    m_pOwner->m_current.m_vPosition.y = h.y;
    m_pOwner->m_next.m_vPosition.y = h.y;
  }
  // Must come before the type changes below, since it tests for kFalling.
  if (m_nType == kFalling && pRequest->m_nKind == 1 && m_pOwner->m_life.IsDead()) m_pOwner->Deactivate();
  // Standing gives a landed object one more ground test in the next step, if enabled, and then
  // rest.
  if (m_nType == kFalling || m_nType == kLabeling) m_nType = kStanding;
}

}  // namespace ORV
