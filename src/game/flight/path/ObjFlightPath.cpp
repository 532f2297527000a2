#include "game/flight/path/ObjFlightPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/Locator.h"
#include "core/math/Rotation.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/camera/CameraMath.h"
#include "game/mission/MissionEventSink.h"
#include "game/flight/path/BezierLength.h"

namespace ORV {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kTiny = 1.0f / 65536.0f;
constexpr float kWobbleFade = 5.0f;

float Length3(const zylib::Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

zylib::Vector4 Blend(const zylib::Vector4& from, const zylib::Vector4& to, float f) {
  zylib::EulerAngles e;
  zylib::InterpolateEuler(&e, {from.x, from.y, from.z}, {to.x, to.y, to.z}, f);
  return {e.pitch, e.yaw, e.roll, to.w};
}
}  // namespace

COrv7Obj_FlightPath::COrv7Obj_FlightPath() {
  m_vRotation = m_vPosition = m_vStartRotation = {0.0f, 0.0f, 0.0f, 0.0f};
  for (zylib::Vector4& v : m_avControl) v = {0.0f, 0.0f, 0.0f, 0.0f};
  Reset();
}

void COrv7Obj_FlightPath::Reset() {
  m_nState = kIdle;
  m_fApproachTime = 0.0f;
  m_fPathTime = 0.0f;
  m_nKeyIndex = 0;
  m_pPath = nullptr;
  m_vVelocity = {0.0f, 0.0f, 166.6667f, 0.0f};
}

float COrv7Obj_FlightPath::ApproachWeight(float u) {
  if (u <= 0.1f) return 10.0f * u;
  if (u >= 0.9f) return (std::sin((1.0f - u) * 10.0f * kPi - kPi / 2.0f) + 1.0f) * 0.5f;
  return 1.0f;
}

void COrv7Obj_FlightPath::StartApproach(const COrv7FlightPathBase* pPath, const zylib::Vector4& startRotation,
                                        const zylib::Vector4& p0, const zylib::Vector4& p1, const zylib::Vector4& p2,
                                        const zylib::Vector4& p3) {
  Reset();
  m_pPath = pPath;
  m_vStartRotation = startRotation;
  m_avControl[0] = p0;
  m_avControl[1] = p1;
  m_avControl[2] = p2;
  m_avControl[3] = p3;
  m_fCurveLength = BezierArcLength(p0, p1, p2, p3, 50);
  m_nState = kApproach;
  const COrv7FlightPathDataBase* pDb = COrv7FlightPathDataBase::GetInstance();
  m_pWobblePath = pDb ? pDb->FindPathByName("ApproachPathGroup", 17, "path1", 5) : nullptr;
  COrv7MissionEventSink::Get().OnPathStart(m_pOwner, pPath ? pPath->GetPathId() : 0);
}

void COrv7Obj_FlightPath::StartOnPath(const COrv7FlightPathBase* pPath) {
  Reset();
  m_pPath = pPath;
  COrv7MissionEventSink::Get().OnPathStart(m_pOwner, pPath ? pPath->GetPathId() : 0);
  m_nState = kOnPath;
}

bool COrv7Obj_FlightPath::Update(float dt) {
  if (!m_pPath || m_fCurveLength == 0.0f) return false;
  switch (m_nState) {
    case kApproach:
      return UpdateApproach(dt);
    case kOnPath:
      return UpdateOnPath(dt);
    case kPathEnded:
      Reset();
      m_nState = kFinished;
      return false;
    default:
      return false;
  }
}

bool COrv7Obj_FlightPath::UpdateApproach(float dt) {
  SFlightPathKey key0;
  ClearFlightPathKey(&key0);
  m_pPath->CopyKeyAnchored(0, &key0);
  m_fApproachTime += dt;
  const float u = Length3(key0.vVelocity) * m_fApproachTime / m_fCurveLength;
  if (u >= 1.0f) m_nState = kOnPath;

  zylib::Vector4 offPos = {0.0f, 0.0f, 0.0f, 0.0f}, offRot = {0.0f, 0.0f, 0.0f, 0.0f};
  if (m_pWobblePath) m_pWobblePath->Evaluate(m_fApproachTime, 0, &offPos, &offRot, true, kWobbleFade);
  offPos.z = 0.0f;

  const zylib::Vector4* c = m_avControl;
  zylib::Vector4 t;
  CubicBezierTangent(&t, c[0], c[1], c[2], c[3], u);
  const float l = Length3(t);
  if (l >= kTiny) t = {t.x / l, t.y / l, t.z / l, 0.0f};
  zylib::EulerAngles dir;
  zylib::DirectionToEuler(&dir, t);
  zylib::Matrix34 turn;
  zylib::MatrixRotationYXZ(&turn, {dir.pitch, dir.yaw, 0.0f});
  const zylib::Vector4 o = offPos;
  offPos = {o.x * turn.row[0].x + o.y * turn.row[1].x + o.z * turn.row[2].x,
            o.x * turn.row[0].y + o.y * turn.row[1].y + o.z * turn.row[2].y,
            o.x * turn.row[0].z + o.y * turn.row[1].z + o.z * turn.row[2].z, 0.0f};

  zylib::Matrix34 frame;
  zylib::Vector4 side = {t.z, 0.0f, -t.x, 0.0f};  // (0, 1, 0) x T
  const float ls = Length3(side);
  if (ls >= kTiny) side = {side.x / ls, 0.0f, side.z / ls, 0.0f};
  frame.row[0] = side;
  frame.row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  frame.row[2] = t;
  zylib::EulerAngles e;
  zylib::MatrixToEulerAngles(&e, frame);
  zylib::Vector4 rot = {e.pitch + offRot.x, e.yaw + offRot.y, e.roll + offRot.z, 0.0f};

  const float w = ApproachWeight(u);
  zylib::Vector4 p;
  CubicBezierPoint(&p, c[0], c[1], c[2], c[3], u);
  m_vPosition = {p.x + offPos.x * w, p.y + offPos.y * w, p.z + offPos.z * w, 1.0f};
  if (u <= 0.1f)
    rot = Blend(m_vStartRotation, rot, 10.0f * u);
  else if (u >= 0.9f)
    rot = Blend(key0.vRotation, rot, w);
  m_vRotation = rot;
  m_vVelocity = key0.vVelocity;
  return true;
}

bool COrv7Obj_FlightPath::UpdateOnPath(float dt) {
  const int32_t n = m_pPath->GetKeyCount();
  m_fPathTime += dt;
  if (n <= 0 || m_fPathTime > m_pPath->GetKeyTime(n - 1)) {
    m_nKeyIndex = -1;
    m_fPathTime = 0.0f;
    COrv7MissionEventSink::Get().OnPathEnd(m_pOwner);
    m_nState = kPathEnded;
    return false;
  }
  if (m_nKeyIndex < 0) m_nKeyIndex = 0;
  while (m_nKeyIndex < n - 2 && !(m_pPath->GetKeyTime(m_nKeyIndex + 1) > m_fPathTime)) ++m_nKeyIndex;
  const int32_t next = m_nKeyIndex + 1 < n ? m_nKeyIndex + 1 : m_nKeyIndex;
  SFlightPathKey a, b;
  ClearFlightPathKey(&a);
  ClearFlightPathKey(&b);
  m_pPath->CopyKeyAnchored(m_nKeyIndex, &a);
  m_pPath->CopyKeyAnchored(next, &b);
  InterpolateFlightPathKeys(a, b, a.fTime, b.fTime, m_fPathTime, &m_vPosition, &m_vRotation);
  m_vPosition.w = 1.0f;
  m_vVelocity = a.vVelocity;
  const float d = b.fTime - a.fTime;
  if (d > 0.0f) {
    const float f = std::clamp((m_fPathTime - a.fTime) / d, 0.0f, 1.0f);
    m_vVelocity = {a.vVelocity.x + (b.vVelocity.x - a.vVelocity.x) * f,
                   a.vVelocity.y + (b.vVelocity.y - a.vVelocity.y) * f,
                   a.vVelocity.z + (b.vVelocity.z - a.vVelocity.z) * f, a.vVelocity.w};
  }
  return true;
}

void COrv7Obj_FlightPath::GetStateName(char* pBuffer, size_t nSize) const {
  const char* psz = "None";
  switch (m_nState) {
    case kApproach: psz = "?????"; break;
    case kOnPath: psz = "??????"; break;
    case kPathEnded: psz = "??????(1)"; break;
    case kFinished: psz = "??????(2)"; break;
    default: break;
  }
  if (!pBuffer || nSize == 0) return;
  std::memcpy(pBuffer, psz, std::min(nSize, std::strlen(psz) + 1));
}

}  // namespace ORV
