#include <gtest/gtest.h>

#include <cmath>

#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraInput.h"
#include "game/camera/CameraLegacy.h"
#include "game/input/GameInputRecord.h"
#include "game/input/Orv7Input.h"

namespace {

// The directors' default worlds read the flight action map of the frame: its pressed and held
// words and the look stick; a value that is not finite reads as centred.
TEST(CameraGameInput, TheDefaultWorldsReadTheFlightActionMap) {
  zylib::CZyUserInput& map = ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kFlight];
  const zylib::CZyUserInput saved = map;
  map.m_uPressed = 0x4400u;
  map.m_uCurrent = 0x80u;
  map.m_afAxis[12] = -0.75f;
  map.m_afAxis[13] = 0.5f;
  ORV::CameraDirectorWorld director;
  LegacyCameraWorld legacy;
  for (const GameInputRecord* p : {director.GetInput(), legacy.GetInputBlock()}) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->uPressed, 0x4400u);
    EXPECT_EQ(p->uHeld, 0x80u);
    EXPECT_EQ(p->fLookY, -0.75f);
    EXPECT_EQ(p->fLookX, 0.5f);
  }
  map.m_uPressed = 0;
  map.m_afAxis[13] = NAN;
  const GameInputRecord* p = ORV::ReadCameraGameInput();
  EXPECT_EQ(p->uPressed, 0u) << "refreshed at each read";
  EXPECT_EQ(p->fLookX, 0.0f);
  map = saved;
}

}  // namespace
