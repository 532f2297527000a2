#include "game/ai/bot/BotAngles.h"

#include <algorithm>
#include <cmath>

namespace ORV {

float FastAcos(float x) {
  x = std::clamp(x, -1.0f, 1.0f);
  const float b = std::fabs(x);
  const float c = x * x * b;
  const float p = ((-0.058063675f * b + 0.61657274f) * b - 1.3692656f) * c + ((-0.41861972f * b + 4.296965f) * b - 4.481793f);
  const float q = c * ((0.22480115f * b - 1.1894282f) * b + 1.4181067f) + ((2.1733725f * b - 6.5378485f) * b + 5.4817924f);
  return 1.5707964f - (p * (x - b * x) / std::sqrt(1.0000001f - b) + q * x);
}

float AngleBetween(const zylib::Vector4& u, const zylib::Vector4& v) {
  const float d = u.x * v.x + u.y * v.y + u.z * v.z;
  const float l = std::sqrt((u.x * u.x + u.y * u.y + u.z * u.z) * (v.x * v.x + v.y * v.y + v.z * v.z));
  if (!(l > 0.0f)) return 0.0f;
  return FastAcos(std::clamp(d / l, -1.0f, 1.0f));
}

}  // namespace ORV
