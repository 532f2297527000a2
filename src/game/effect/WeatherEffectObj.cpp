#include "game/effect/WeatherEffectObj.h"

#include "game/map/Map.h"
#include "game/map/MapSet.h"

namespace ORV {

namespace {

// The row of the index in the committed environment block 2, null without a map.
const float* WeatherRow(int32_t nIndex) {
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  if (!COrv7Map::Exists() || !pSet || nIndex < 0 || nIndex > 2) return nullptr;
  return pSet->GetParameterBlock(2, 1) + 160 + 5 * nIndex;
}

}  // namespace

zylib::Vector4 COrv7ObjWeatherEffect::GetColour() const {
  const float* p = WeatherRow(m_nWeatherIndex);
  return p ? zylib::Vector4{p[1], p[2], p[3], p[4]} : zylib::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

float COrv7ObjWeatherEffect::GetIntensity() const {
  const float* p = WeatherRow(m_nWeatherIndex);
  return p ? p[0] * 0.01f : 0.0f;
}

}  // namespace ORV
