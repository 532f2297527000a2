#include "game/flight/FlightEngineParts.h"

#include <cmath>

#include "game/mission/PlayMode.h"
#include "game/object/ObjBase.h"

namespace ORV {

void COrv6FlightEngineDrift::Init() { *this = COrv6FlightEngineDrift(); }

void COrv6FlightEngineDrift::Bind(const FlightDriftParams* pParams) {
  m_params = pParams;
  m_bound = pParams != nullptr;
}

namespace {

float Length3(const zylib::Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

void COrv7FlightEngineSpecBias::Enter(int32_t nState) {
  m_state = nState;
  m_timer = 0.0f;
  m_rotationFactor = 1.0f;
  m_boostTarget = 1.0f;
}

// After a phase ends the rotation factor holds, then ramps back to 1 over 5 s.
void COrv7FlightEngineSpecBias::Ramp(float fHold, float fFactor) {
  if (m_timer < fHold) {
    m_rotationFactor = fFactor;
  } else if (m_timer - fHold > 5.0f) {
    m_state = 0;
    m_timer = 0.0f;
    m_rotationFactor = 1.0f;
    m_boostFactor = 1.0f;
  } else {
    m_rotationFactor = 1.0f + (fFactor - 1.0f) * (1.0f - (m_timer - fHold) / 5.0f);
  }
}

void COrv7FlightEngineSpecBias::Update(float dt, bool bChasing, bool bEscaping, float, COrv7ObjBase* pOwner) {
  const float step = 0.5f * dt;
  if (std::fabs(m_boostTarget - m_boostFactor) <= step) {
    m_boostFactor = m_boostTarget;
  } else {
    m_boostFactor += m_boostTarget > m_boostFactor ? step : -step;
  }
  m_boostTarget = 1.0f;
  const bool bMissionRules = COrv7PlayMode::IsMissionRules();
  if (bMissionRules && !bChasing && !bEscaping && pOwner) {
    // A distant target ahead: thrust boost up to 5 at 6000 m.
    if (COrv7ObjBase* pTarget = pOwner->GetTarget()) {
      const zylib::Vector4& a = pOwner->GetPosition();
      const zylib::Vector4& b = pTarget->GetPosition();
      const zylib::Vector4 d = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
      const float len = Length3(d);
      const zylib::Vector4& f = pOwner->m_current.m_mtxRotation.row[2];
      const float flen = Length3(f);
      if (len >= zylib::kTinyThreshold && flen >= zylib::kTinyThreshold) {
        const float c = (d.x * f.x + d.y * f.y + d.z * f.z) / (len * flen);
        const float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, c)));
        if (angle <= 0.34906587f && len >= 1500.0f) {
          m_boostTarget = 1.0f + 4.0f * std::fmax(0.0f, std::fmin(1.0f, (len - 1500.0f) / 4500.0f));
        }
      }
    }
  }
  if (bMissionRules) return;
  m_timer += dt;
  switch (m_state) {
    case 0:
      if (bChasing) {
        Enter(1);
      } else if (bEscaping) {
        Enter(2);
      }
      break;
    case 1:
      if (!bChasing) Enter(4);
      break;
    case 2:
      if (!bEscaping) Enter(3);
      break;
    case 3:
      if (bChasing || bEscaping) Enter(0);
      Ramp(10.0f, 1.5f);
      break;
    case 4:
      if (bChasing || bEscaping) Enter(0);
      Ramp(7.0f, 0.5f);
      break;
    default:
      break;
  }
}

}  // namespace ORV
