// The motion libraries the demo data writes from text (cinefile's curves blocks).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cinefile/CinemaWriter.h"
#include "engine/motion/MotionSet.h"

namespace {

// One clip a curves block, found by name at its length.
TEST(MotionLibraryTextTest, CurvesBlocksWriteOneSetOfTheirClips) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(cinefile::WriteText("curves stand 30\nposition 0 0 0 0\nposition 29 0 0 0\n"
                                  "curves salute 45\nrotation 0 0 0 1\nposition 0 0 0 0\nposition 44 0 1 0\n",
                                  &bytes, &error))
      << error;
  // The size is rounded up to whole 32-bit words, so 101 bytes would take 26 words and the copy
  // always fits. Word storage also gives Prepare a buffer aligned for 32-bit fields, while it is
  // still told the unpadded byte size.
  std::vector<uint32_t> words((bytes.size() + 3) / 4);
  std::memcpy(words.data(), bytes.data(), bytes.size());
  ORV::MotionSet* pSet = ORV::MotionSet::Prepare(words.data(), bytes.size());
  ASSERT_NE(pSet, nullptr);
  EXPECT_EQ(ORV::MotionSet::GetCount(pSet), 2u);
  // Clips keep the order of their blocks, so the second block has index 1.
  EXPECT_EQ(ORV::MotionSet::FindIndex(pSet, "salute"), 1);
  EXPECT_EQ(ORV::MotionClip::GetLength(ORV::MotionSet::FindClip(pSet, "stand")), 30u);
  EXPECT_EQ(ORV::MotionClip::GetLength(ORV::MotionSet::FindClip(pSet, "salute")), 45u);
}

// Every refused text breaks one rule, and the message carries the line where the breach shows.
TEST(MotionLibraryTextTest, NamesOnceAndKeysInEveryBlock) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(cinefile::WriteText("curves a 2\nposition 0 0 0 0\ncurves a 2\nposition 0 0 0 0\n", &bytes, &error));
  EXPECT_EQ(error, "line 3: two curves of one name");
  EXPECT_FALSE(cinefile::WriteText("curves a 2\ncurves b 2\nposition 0 0 0 0\n", &bytes, &error));
  EXPECT_EQ(error, "line 2: curves need a position key");
  EXPECT_FALSE(cinefile::WriteText("position 0 0 0 0\ncurves a 2\n", &bytes, &error));
  EXPECT_EQ(error, "line 1: rotation, angle and position follow a curves line");
}

}  // namespace
