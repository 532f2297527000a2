// A bot team's risk map: a ring of the places where the team came under fire in the last five
// minutes. Each event within 500 m of a position adds to its risk, 0.1 at 100 m or closer, less
// farther out. One map per team; the bot AI adds the places where the team lost members.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

class COrv7BotRiskMap {
public:
  static constexpr int32_t kTeams = 2;
  static constexpr int32_t kEvents = 1024;
  static constexpr float kLifetime = 300.0f;
  struct Event {
    zylib::Vector4 position;
    float fTime;
  };

  // Team 0 or 1 (other values: team 0).
  static COrv7BotRiskMap& ForTeam(int32_t nTeam) {
    static COrv7BotRiskMap s_maps[kTeams];
    return s_maps[nTeam == 1 ? 1 : 0];
  }

  // An event at the position at the mission time; a full ring drops its oldest.
  void AddEvent(const zylib::Vector4& position);
  void AddEventAt(const zylib::Vector4& position, float fTime);
  // Events older than five minutes go.
  void Expire();
  void ExpireAt(float fNow);
  // Risk 0..1 at the position; 0 for an empty ring.
  float GetRisk(const zylib::Vector4& position) const;
  int32_t GetCount() const { return (m_nHead - m_nTail + kEvents) % kEvents; }
  void Clear() { m_nHead = m_nTail = 0; }

private:
  Event m_aEvents[kEvents] = {};
  int32_t m_nHead = 0;
  int32_t m_nTail = 0;
};
