// The requests the lower game libraries make through the object core reach the HUD that exists:
// a message with the HUD's own display time, and the display flag word both ways.
#include <gtest/gtest.h>

#include <vector>

#include "fakes/HudFake.h"
#include "game/object/core/HudRequests.h"

TEST(HudRequestsTest, TheObjectCoresRequestsReachTheHudThatExists) {
  RequestHudMessage(10);  // no HUD: nothing, and no flags
  SetHudFlag(0x1u);
  EXPECT_EQ(GetHudDisplayFlags(), 0u);

  fakes::RecordingHud hud;
  RequestHudMessage(10);
  EXPECT_EQ(hud.ids, std::vector<int32_t>{10});
  EXPECT_EQ(hud.times, std::vector<float>{0.0f});

  hud.GetParameter().ClearFlag(0x3u);
  SetHudFlag(0x3u);
  ClearHudFlag(0x1u);
  EXPECT_EQ(hud.GetParameter().GetFlags() & 0x3u, 0x2u);
  EXPECT_EQ(GetHudDisplayFlags() & 0x3u, 0x2u);
}
