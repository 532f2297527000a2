/*
 * Checks the int16 motion decoder against blocks built by hand, then the base decoder it derives
 * from, then the one decoder the engine installs for itself. A block holds the frame count, the
 * group count G and then 3G values for each frame, so expected results are worked out as positions
 * in the same vector the decoder reads. The single decoders are locals, while the installed one is
 * state shared by the whole process, which is why the fixture puts it back after each test.
 */
#include "engine/frontend/MotionDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A Gyb block: frame count, group count, then the values.
std::vector<int16_t> GybBlock(int16_t nFrames, int16_t nGroups, std::vector<int16_t> values) {
  std::vector<int16_t> block = {nFrames, nGroups};
  block.insert(block.end(), values.begin(), values.end());
  return block;
}

// Builds the line the base decoder is expected to print. Just the low 32 bits of the address are
// kept, so in a 64-bit build the upper half is missing from the text.
std::string AddressLine(const char* pName, const void* p) {
  char line[96];
  std::snprintf(line, sizeof(line), "QX::Motion::Decoder::%s( 0x%08x )\n", pName,
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
  return line;
}

class MotionDecoderTest : public ::testing::Test {
protected:
  // Installs the engine's decoder again, so a test that finalizes it leaves nothing behind for the
  // next one.
  void TearDown() override { QxMotionInitialize(); }
};

TEST_F(MotionDecoderTest, GybCounts) {
  QX::Motion::DecoderGyb gyb;
  // 18 values are 3 frames of 2 groups with 3 values each.
  const auto block = GybBlock(3, 2, std::vector<int16_t>(18, 7));
  EXPECT_EQ(gyb.DecodeNbFrame(block.data()), 3);
  // The atom count is 3G for one frame, here 3 * 2 = 6, and does not grow with the frame count.
  EXPECT_EQ(gyb.DecodeNbAtom(block.data()), 6);
  const auto empty = GybBlock(0, 0, {});
  EXPECT_EQ(gyb.DecodeNbFrame(empty.data()), 0);
  EXPECT_EQ(gyb.DecodeNbAtom(empty.data()), 0);
  // 3G is formed in 32 bits for the count.
  const auto wide = GybBlock(1, 20000, {});
  // 3 * 20000 = 60000 is past the int16 limit of 32767. The block carries no values, as the count
  // needs the header alone.
  EXPECT_EQ(gyb.DecodeNbAtom(wide.data()), 60000);
}

TEST_F(MotionDecoderTest, DecodeFrameOfFiveEqualsFiveSingleDecodes) {
  QX::Motion::DecoderGyb gyb;
  // Two frames of 2 groups (6 values each).
  const auto block = GybBlock(2, 2, {1, -2, 3, -32768, 32767, 0, 10, 20, 30, 40, 50, 60});
  for (int32_t nFrame = 0; nFrame < 2; ++nFrame) {
    float afFrame[5] = {};
    const void* pEnd = gyb.DecodeFrame(afFrame, block.data(), nFrame, 5);
    // The returned pointer is one past the last value read: for frame 1 that is 2 + 6 + 5 = 13.
    EXPECT_EQ(pEnd, &block[2 + 6 * nFrame + 5]);
    for (int32_t i = 0; i < 5; ++i) {
      // -1 does not occur in the block, so an atom left unwritten would show.
      float fSingle = -1.0f;
      gyb.DecodeAtom(&fSingle, block.data(), nFrame, i);
      EXPECT_EQ(afFrame[i], fSingle) << nFrame << " " << i;
      EXPECT_EQ(fSingle, static_cast<float>(block[2 + 6 * nFrame + i]));
    }
  }
  float fMin = 0.0f;
  gyb.DecodeAtom(&fMin, block.data(), 0, 3);
  EXPECT_EQ(fMin, -32768.0f);
}

TEST_F(MotionDecoderTest, DecodeFrameEdges) {
  QX::Motion::DecoderGyb gyb;
  const auto block = GybBlock(2, 1, {1, 2, 3, 4, 5, 6});
  float afOut[8];
  std::fill(afOut, afOut + 8, 99.0f);
  // A count of 0 writes nothing and returns the frame's first value.
  EXPECT_EQ(gyb.DecodeFrame(afOut, block.data(), 1, 0), &block[5]);
  EXPECT_EQ(afOut[0], 99.0f);
  // A count past 3G runs on into the next frame.
  EXPECT_EQ(gyb.DecodeFrame(afOut, block.data(), 0, 6), &block[8]);
  // The seventh float keeps its 99, so exactly six were written.
  EXPECT_EQ(std::vector<float>(afOut, afOut + 7), (std::vector<float>{1, 2, 3, 4, 5, 6, 99}));
  // With G = 0 every frame starts at offset 4.
  const auto flat = GybBlock(4, 0, {42});
  float f = 0.0f;
  gyb.DecodeAtom(&f, flat.data(), 3, 0);
  EXPECT_EQ(f, 42.0f);
  // The offset of 4 is in bytes, past the two int16 header words, which makes it element 2.
  EXPECT_EQ(gyb.DecodeFrame(afOut, flat.data(), 3, 0), &flat[2]);
}

TEST_F(MotionDecoderTest, BaseDecoderPrintsAndAnswersNothing) {
  QX::Motion::Decoder base;
  const auto block = GybBlock(3, 2, std::vector<int16_t>(18, 7));
  testing::internal::CaptureStdout();
  EXPECT_EQ(base.DecodeNbAtom(block.data()), 0);
  EXPECT_EQ(base.DecodeNbFrame(block.data()), 0);
  float f = 5.0f;
  base.DecodeAtom(&f, block.data(), 0, 0);
  EXPECT_EQ(base.DecodeFrame(&f, block.data(), 0, 1), nullptr);
  // Neither DecodeAtom nor DecodeFrame touched the output.
  EXPECT_EQ(f, 5.0f);
  // The two count calls print one line each, in call order; the atom and frame calls print
  // nothing.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            AddressLine("DecodeNbAtom", block.data()) + AddressLine("DecodeNbFrame", block.data()));
}

TEST_F(MotionDecoderTest, EngineDecoderLifecycle) {
  const auto block = GybBlock(3, 2, std::vector<int16_t>(18, 7));
  QxMotionInitialize();
  QxMotionInitialize();
  EXPECT_EQ(QxMotionIsInstalled(), 1);
  QX::Motion::Decoder* pDecoder = QxMotionGetDecoder();
  EXPECT_NE(dynamic_cast<QX::Motion::DecoderGyb*>(pDecoder), nullptr);
  EXPECT_EQ(pDecoder->DecodeNbFrame(block.data()), 3);
  EXPECT_EQ(QxMotionGetDecoder(), pDecoder);

  QxMotionFinalize();
  EXPECT_EQ(QxMotionIsInstalled(), 0);
  testing::internal::CaptureStdout();
  // The pointer taken before the finalize now answers like the base decoder: 0 and a printed line.
  EXPECT_EQ(pDecoder->DecodeNbFrame(block.data()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), AddressLine("DecodeNbFrame", block.data()));

  // Getting the decoder installs it again.
  EXPECT_EQ(QxMotionGetDecoder()->DecodeNbAtom(block.data()), 6);
  EXPECT_EQ(QxMotionIsInstalled(), 1);
}

}  // namespace
