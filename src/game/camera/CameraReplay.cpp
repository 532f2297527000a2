#include "game/camera/CameraReplay.h"

#include <algorithm>
#include <cmath>

#include "core/math/Matrix.h"
#include "game/camera/CameraViewMath.h"
#include "game/object/ObjBase.h"

using zylib::Matrix34;
using zylib::Vector4;

namespace {
constexpr float kTiny = 0.000015258789f;
constexpr float kNoGround = -65536.0f;
}  // namespace

void COrv7CameraReplay::Reset() {
  COrv7CameraLegacy::Reset();
  m_fElapsed = 0.0f;
}

ORV::COrv7ObjBase* COrv7CameraReplay::GetFollowedAircraft() const {
  if (ORV::COrv7ObjBase* p = m_followed.Get()) return p;
  return GetLegacyCameraWorld()->GetPlayer();
}

void COrv7CameraReplay::ApplySway(Vector4* pEye, Vector4* pTarget, float fPeriod, float fAmplitude, float fDelta) {
  CameraSwayState::Step(&m_sway, fPeriod, fAmplitude, fDelta);
  for (Vector4* p : {pEye, pTarget}) {
    p->x += m_sway.vOutput.x;
    p->y += m_sway.vOutput.y;
    p->z += m_sway.vOutput.z;
  }
}

void COrv7CameraReplay::KeepClear(Vector4* pEye, uint32_t, float fClearance) {
  const float h = GetLegacyCameraWorld()->GetGroundHeight(*pEye);
  if (h != kNoGround && pEye->y < h + fClearance) pEye->y = h + fClearance;
}

void COrv7CameraReplay::LookRotation(const Vector4& eye, const Vector4& target, Matrix34* pOut) {
  Matrix34 frame;
  frame.SetIdentity();
  LookAtRotationLocal(eye, frame, target, pOut);
}

void COrv7CameraReplay::SetZoom(float fZoom) { m_fFieldOfView = ZoomToFov(fZoom, 36.0f, 24.0f); }

void COrv7CameraReplay::SetPose(const Vector4& position, const Vector4& row0, const Vector4& row1,
                                const Vector4& row2) {
  m_locator.m_vPosition = position;
  m_locator.m_mtxRotation.row[0] = row0;
  m_locator.m_mtxRotation.row[1] = row1;
  m_locator.m_mtxRotation.row[2] = row2;
}

void COrv7CameraCrash::Reset() {
  COrv7CameraReplay::Reset();
  m_fHeld = 0.0f;
}

int32_t COrv7CameraCrash::Update(float fDelta) {
  m_fElapsed += fDelta;
  LegacyCameraWorld* pWorld = GetLegacyCameraWorld();
  const ORV::COrv7ObjBase* pAircraft = GetFollowedAircraft();
  if (!pAircraft || (pWorld->GetStatusWord(pAircraft) & 0x80007Fu) == 0) return 2;
  if ((pWorld->GetFlagsWord(pAircraft) & 2u) != 0) m_fHeld += fDelta;

  Vector4 p = pAircraft->m_current.m_vPosition;
  const float h = pWorld->GetGroundHeight(p);
  if (h != kNoGround && h > p.y) p.y = h;

  const Vector4 start = {p.x + 10000.0f, p.y + 10000.0f, p.z + 10000.0f, 1.0f};
  Vector4 hit = {0.0f, 0.0f, 0.0f, 1.0f};
  const bool bHit = pWorld->IntersectSegment(start, p, &hit);
  const float d = ((bHit ? m_fElapsed + 2.0f : m_fElapsed + 8.0f) - m_fHeld) * 50.0f;
  Vector4 offset = {d, d, d, 0.0f};
  if (bHit) {
    Vector4 v = {hit.x - p.x, hit.y + 50.0f - p.y, hit.z - p.z, 0.0f};
    if (!(std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny)) {
      const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      v = {v.x / l, v.y / l, v.z / l, 0.0f};
    }
    const float fLength = std::sqrt(3.0f) * std::fabs(d);
    offset = {v.x * fLength, v.y * fLength, v.z * fLength, 0.0f};
  }
  Vector4 s = {p.x + offset.x, p.y + offset.y, p.z + offset.z, 1.0f};

  ApplySway(&s, &p, s_tuning.fCrashSwayPeriod, s_tuning.fCrashSwayAmplitude, fDelta);
  KeepClear(&s, 1, 50.0f);
  Matrix34 rot;
  LookRotation(s, p, &rot);
  SetPose(s, rot.row[0], rot.row[1], rot.row[2]);
  SetZoom(s_tuning.fCrashZoom);
  return 0;
}
