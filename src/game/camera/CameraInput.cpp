/*
 * Copies the flight map's action words and two look axes into one static record at each call, so
 * callers share it and an earlier pointer shows the newest values.
 */
#include "game/camera/CameraInput.h"

#include "game/input/GameInputRecord.h"
#include "game/input/Orv7Input.h"

namespace ORV {

namespace {
constexpr int32_t kLookY = 12;
constexpr int32_t kLookX = 13;
}  // namespace

const GameInputRecord* ReadCameraGameInput() {
  static GameInputRecord s_record;
  const zylib::CZyUserInput& map = COrv7Input::GetInstance().m_aMap[COrv7Input::kFlight];
  s_record.uPressed = map.m_uPressed;
  s_record.uHeld = map.m_uCurrent;
  s_record.fLookY = GameInputAxis(map.m_afAxis[kLookY]);
  s_record.fLookX = GameInputAxis(map.m_afAxis[kLookX]);
  return &s_record;
}

}  // namespace ORV
