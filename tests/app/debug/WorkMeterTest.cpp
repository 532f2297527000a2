/*
 * Tests the debug work meter's starting values, mark numbering, name and count limits, and how one
 * frame's marks feed the next frame's time.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/debug/WorkMeter.h"

TEST(WorkMeter, InitColoursAndDefaults) {
  zylib::CZyDebugWorkMeter m;
  EXPECT_FLOAT_EQ(m.GetLastFrameTime(), 0.016666668f);
  const uint32_t first[7] = {0xFFFFFFFF, 0xFFFF0000, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF, 0xFF0000FF, 0xFF00FF00};
  // The seven colours repeat over the marks: mark 7 is white again, and so is mark 63.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(m.GetMarkColour(i), first[i % 7]) << i;
  EXPECT_EQ(m.GetMarkCount(), 0);
  ORV::COrv6DebugWorkMeter orv;
  EXPECT_EQ(orv.m_nWidth, 320);
  EXPECT_EQ(orv.GetTime(), 0.0f);
  ORV::COrv6DebugWorkMeterManager mgr;
  EXPECT_EQ(mgr.AddMeter(&orv, 1), 0);
  EXPECT_EQ(mgr.GetScale(), 0.0f);
}

TEST(WorkMeter, FramesAndMarks) {
  zylib::CZyDebugWorkMeter m;
  const std::string longName(32, 'x');
  // A 32-character name is refused, and the refused call leaves the frame count alone.
  EXPECT_EQ(m.BeginFrame(longName.c_str()), -1);
  EXPECT_EQ(m.GetFrameCount(), 0u);
  EXPECT_EQ(m.BeginFrame("frame"), 0);
  EXPECT_EQ(m.GetFrameCount(), 1u);
  EXPECT_STREQ(m.GetMarkName(0), "frame");
  EXPECT_EQ(m.Mark("a"), 1);
  EXPECT_EQ(m.Mark(longName.c_str()), -1);
  EXPECT_FLOAT_EQ(m.GetMarkTime(0), 1.0f / 60.0f);  // the base clock reads the target time
  EXPECT_EQ(m.GetMarkTime(5), 0.0f);
  // The frame holds index 0 and "a" index 1; the refused name used none, so numbering goes on at
  // 2.
  for (int i = 2; i <= 63; ++i) EXPECT_EQ(m.Mark("b"), i);
  EXPECT_EQ(m.Mark("c"), -1);  // 63 named marks at most
  EXPECT_EQ(m.MarkUnnamed(), 64);
  EXPECT_EQ(m.MarkUnnamed(), -1);
  // The next frame's last time is the clock read plus the accumulated marks.
  float acc = m.GetAccumulated();
  // BeginFrame clears the accumulated time, so acc had to be read before it.
  EXPECT_EQ(m.BeginFrame("next"), 0);
  EXPECT_FLOAT_EQ(m.GetLastFrameTime(), 1.0f / 60.0f + acc);
  EXPECT_EQ(m.GetAccumulated(), 0.0f);
}
