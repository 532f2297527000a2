/*
 * Turns a marker's edge angle and an object's condition word into small indices for the HUD.
 */
#include "game/flight/HudPlacement.h"

#include <cmath>

#include "ui/HudScreenSpace.h"

namespace {
constexpr float kPi = 3.14159265358979f;
}

int32_t EdgeClampWithAngle(zylib::Vector2* pOut, float* pfAngle, const zylib::Vector4& position,
                           const zylib::Vector2& frameMin, const zylib::Vector2& frameMax) {
  return ORV::Hud::PlaceMarkerInRect(pOut, pfAngle, position, frameMin, frameMax) == 0 ? 1 : 0;
}

int32_t EdgeKindOfAngle(float fAngle) {
  // The quarters are centred on the edge angles; exactly pi/4 gives 1, while exactly -pi/4 falls
  // through to 3, as does NaN.
  if (fAngle > -0.25f * kPi && fAngle < 0.25f * kPi) return 0;
  if (fAngle >= 0.25f * kPi && fAngle < 0.75f * kPi) return 1;
  if (fAngle >= 0.75f * kPi || fAngle <= -0.75f * kPi) return 2;
  return 3;
}

int32_t HudStateIconIndex(int32_t nCondition) {
  static const int32_t kIcons[5] = {0, 2, 1, 4, 3};
  return nCondition >= 1 && nCondition <= 5 ? kIcons[nCondition - 1] : 5;
}
