// The interrupt mode's leave of an online session, on a host and a client of the stand-in's
// lobbies: the client leaves its room, and after joining again it can leave again.
#include <gtest/gtest.h>

#include "app/modes/ModeGame.h"
#include "online/NetGameRoomFixture.h"

namespace {

using namespace netgametest;

class InterruptLeaveTest : public NetGameRoomTest {
protected:
  // The interrupt's leave steps, one a frame, until they are done.
  bool LeaveThroughTheInterrupt() {
    COrv7ModeInterrupt mode;
    mode.m_nStep = 0;
    return FramesUntil(
        [&] {
          players[1].Use();
          return mode.StepLeave();
        },
        600);
  }
};

TEST_F(InterruptLeaveTest, TheClientLeavesItsRoomAndCanLeaveTheNextOne) {
  for (int32_t nRound = 0; nRound < 2; ++nRound) {
    if (nRound == 1) {
      ASSERT_EQ(Join(1), 1);
      ASSERT_TRUE(FramesUntil([&] { return players[0].Room().Slot(1)->m_nStatus == 16; }, 200));
    }
    AsClient();
    ASSERT_FALSE(COrv7NetGame::IsSessionGone()) << nRound;
    players[0].pNet->GetEventQueue()->Clear();
    ASSERT_TRUE(LeaveThroughTheInterrupt()) << nRound;
    Frames(5);
    EXPECT_TRUE(players[0].HasEvent(7)) << "the host saw no member leave in round " << nRound;
    EXPECT_NE(players[0].Room().Slot(1)->m_nStatus, 16) << nRound;
    EXPECT_FALSE(players[1].pNet->IsInRoom()) << nRound;
  }
}

}  // namespace
