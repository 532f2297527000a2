/*
 * Keeps timed events in a ring and turns their distances into a risk. Adding writes at the head
 * and expiry moves the tail; head equal to tail means empty, so at most 1023 events are held.
 * GetRisk does not expire anything itself.
 */
#include "game/unit/BotRiskMap.h"

#include <algorithm>
#include <cmath>

#include "game/mission/MissionManager.h"

namespace {
float Now() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }
}  // namespace

void COrv7BotRiskMap::AddEvent(const zylib::Vector4& position) { AddEventAt(position, Now()); }

void COrv7BotRiskMap::AddEventAt(const zylib::Vector4& position, float fTime) {
  m_aEvents[m_nHead] = {position, fTime};
  m_nHead = (m_nHead + 1) % kEvents;
  if (m_nHead == m_nTail) m_nTail = (m_nTail + 1) % kEvents;
}

void COrv7BotRiskMap::Expire() { ExpireAt(Now()); }

void COrv7BotRiskMap::ExpireAt(float fNow) {
  while (m_nTail != m_nHead) {
    // Stops at the first young event, so events must be added in time order.
    if (fNow - m_aEvents[m_nTail].fTime < kLifetime) return;
    m_nTail = (m_nTail + 1) % kEvents;
  }
}

float COrv7BotRiskMap::GetRisk(const zylib::Vector4& p) const {
  if (m_nHead == m_nTail) return 0.0f;
  float fSum = 0.0f;
  for (int32_t i = m_nTail; i != m_nHead; i = (i + 1) % kEvents) {
    const zylib::Vector4& e = m_aEvents[i].position;
    const float dx = e.x - p.x, dy = e.y - p.y, dz = e.z - p.z;
    const float d = std::clamp(std::sqrt(dx * dx + dy * dy + dz * dz), 100.0f, 500.0f);
    // At 300 m an event adds (1 - 200 * 0.0025) * 0.1 = 0.05.
    fSum += (1.0f - (d - 100.0f) * 0.0025f) * 0.1f;
  }
  return std::clamp(fSum, 0.0f, 1.0f);
}
