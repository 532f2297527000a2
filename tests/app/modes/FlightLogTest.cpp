// The headless flight log: one line per whole second of game time, only with a player.
#include <gtest/gtest.h>

#include "app/modes/FlightLog.h"
#include "game/object/core/ObjBase.h"

namespace {

TEST(FlightLog, OneLineForEachWholeSecondOfGameTimeWithAPlayer) {
  ORV::COrv7ObjBase player;
  player.m_current.m_vPosition = {100.0f, 1500.0f, -20.0f, 1.0f};
  COrv7FlightLog log;
  log.Reset();
  int nLines = 0, nFirstLineFrame = 0;
  for (int i = 0; i < 150; ++i) {
    if (log.Step(1.0f / 60.0f, &player)) {
      ++nLines;
      if (nFirstLineFrame == 0) nFirstLineFrame = log.m_nFrame;
    }
  }
  EXPECT_EQ(nLines, 2);
  EXPECT_GE(nFirstLineFrame, 60);
  EXPECT_LE(nFirstLineFrame, 61);
  // A zero or broken delta counts the frame, never the time; no player writes nothing.
  EXPECT_FALSE(log.Step(0.0f, &player));
  EXPECT_FALSE(log.Step(__builtin_nanf(""), &player));
  EXPECT_EQ(log.m_nFrame, 152);
  EXPECT_FALSE(log.Step(1.0f, nullptr));
  EXPECT_EQ(COrv7FlightLog::FormatLine(60, 1.0, player),
            "flight: frame 60 t 1.00 s pos 100.00 1500.00 -20.00 alt 1500.00 m speed 0.00 km/h pitch 0.00 "
            "roll 0.00 heading 0.00\n");
}

}  // namespace
