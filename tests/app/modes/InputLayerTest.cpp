// The input layer's pass-through operations over the process-wide input system.
#include <gtest/gtest.h>

#include "dinput/sim.h"
#include "engine/input/InputLayer.h"
#include "engine/input/QxInput.h"

namespace {

// Drives the input layer between initialise and finalise calls of the shared input system, with
// simulated DirectInput counting the enumerations.
TEST(InputLayerTest, SeveralEnumerationRequestsLeadToOneEnumerationAtTheNextPoll) {
  QxInputInitialize();
  QX::Input::InputLayer& layer = QX::Input::InputLayer::Get();
  // The counter runs for the whole process, so the test compares differences from this value.
  const int nBefore = dinputsim::EnumDevicesCalls();
  for (int i = 0; i < 3; ++i) layer.RequestEnumerate();
  EXPECT_TRUE(layer.IsEnumeratePending());
  EXPECT_EQ(dinputsim::EnumDevicesCalls(), nBefore);  // a request makes no call
  QxInputUpdate();
  EXPECT_EQ(dinputsim::EnumDevicesCalls(), nBefore + 1);
  EXPECT_FALSE(layer.IsEnumeratePending());
  QxInputUpdate();
  EXPECT_EQ(dinputsim::EnumDevicesCalls(), nBefore + 1);
  QxInputFinalize();
}

TEST(InputLayerTest, PassThroughsAnswerWithoutDevices) {
  QxInputInitialize();
  QX::Input::InputLayer& layer = QX::Input::InputLayer::Get();
  EXPECT_EQ(layer.GetFreeJoystickSlot(), 0);
  EXPECT_EQ(layer.CaptureJoystick(0), -2);
  layer.ResetPadStatus();
  EXPECT_EQ(layer.GetPadCount(), 0);
  for (uint32_t a : {0u, 1u, 0xFFFFFFFFu}) {
    // Three argument pairs, including the largest 32-bit value, show that the constant answers
    // don't depend on the input.
    EXPECT_EQ(layer.Unimplemented0(a, a ^ 5u), -1);
    EXPECT_EQ(layer.Unimplemented1(a, a ^ 5u), 0);
  }
  QxInputFinalize();
}

}  // namespace
