// The objects that carry the weather effects: kind 34, type 0, a weather index (0 to 2) and an
// effect handle. The bridge moves them to the camera every frame.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"
#include "game/object/core/ObjBase.h"

namespace ORV {

class COrv7ObjWeatherEffect : public COrv7Obj {
public:
  COrv7ObjWeatherEffect() {
    m_nKind = kObjKindWeatherEffect;
    m_nTypeId = 0;
  }
  // Colour and intensity (percentage x 0.01) of the current map's weather row of the index
  // (environment block 2, words 160 + 5k to 164 + 5k); both zero without a map.
  zylib::Vector4 GetColour() const;
  float GetIntensity() const;

  int32_t m_nWeatherIndex = 0;
  int32_t m_nHandle = -1;
};

}  // namespace ORV
