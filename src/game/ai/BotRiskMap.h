// The bot teams' risk maps as the bot unit reads them. Least form: no bot AI fills them yet; each
// team's map gives one risk value (0 to 1) everywhere, 0 until set.
#pragma once
#include <cstdint>

namespace zylib {
struct Vector4;
}  // namespace zylib

class COrv7BotRiskMap {
public:
  static constexpr int32_t kTeams = 2;
  // Team 0 or 1 (other values: team 0).
  static COrv7BotRiskMap& ForTeam(int32_t nTeam) {
    static COrv7BotRiskMap s_maps[kTeams];
    return s_maps[nTeam == 1 ? 1 : 0];
  }
  float GetRisk(const zylib::Vector4& /*position*/) const { return m_fRisk; }

  float m_fRisk = 0.0f;
};
