// The explicit-alpha block encoder: alpha packing, the one- and two-colour shortcuts, the cluster
// fit against the decoder, and the image walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/math/DxtDecoder.h"
#include "render/CompressBlocks.h"

namespace {

void Fill(uint8_t* px, int i, uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  px[4 * i] = a;
  px[4 * i + 1] = r;
  px[4 * i + 2] = g;
  px[4 * i + 3] = b;
}

TEST(BlockCompressor, AlphaNibblesRoundToFifteenths) {
  uint8_t px[64];
  const uint8_t alphas[16] = {0, 255, 8, 9, 17, 128, 136, 119, 255, 0, 34, 51, 68, 85, 238, 247};
  for (int i = 0; i < 16; ++i) Fill(px, i, alphas[i], 10, 20, 30);
  uint8_t block[16];
  CBlockCompressor::CompressBlockDxt3(px, block, 0);
  for (int k = 0; k < 8; ++k) {
    int q0 = static_cast<int>(alphas[2 * k] * 15.0f / 255.0f + 0.5f);
    int q1 = static_cast<int>(alphas[2 * k + 1] * 15.0f / 255.0f + 0.5f);
    EXPECT_EQ(block[k], q0 | q1 << 4) << k;
  }
  EXPECT_EQ(block[0], 0xF0);
  EXPECT_EQ(block[1], 0x10);  // 8 -> 0, 9 -> 1
}

struct ShortcutCase {
  const char* name;
  uint8_t c0[3], c1[3];
  uint8_t expect[8];
};

TEST(BlockCompressor, OneAndTwoColourShortcuts) {
  const ShortcutCase cases[] = {
      // one colour: end is black, every index 0
      {"red", {255, 0, 0}, {255, 0, 0}, {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0}},
      // one black colour: equal end points, indices 0
      {"black", {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
      // two colours, first brighter: pixel 4k+m at bits 2m, odd pixels take index 1
      {"white-black", {255, 255, 255}, {0, 0, 0}, {0xFF, 0xFF, 0x00, 0x00, 0x44, 0x44, 0x44, 0x44}},
      // two colours, first darker: end points swap and indices 0/1 exchange
      {"black-white", {0, 0, 0}, {255, 255, 255}, {0xFF, 0xFF, 0x00, 0x00, 0x11, 0x11, 0x11, 0x11}},
  };
  for (const auto& c : cases) {
    uint8_t px[64];
    for (int i = 0; i < 16; ++i) {
      const uint8_t* s = (i & 1) ? c.c1 : c.c0;
      Fill(px, i, 255, s[0], s[1], s[2]);
    }
    uint8_t block[16];
    CBlockCompressor::CompressBlockDxt3(px, block, 0);
    EXPECT_EQ(std::memcmp(block + 8, c.expect, 8), 0) << c.name;
    EXPECT_EQ(CBlockCompressor::LastFitEvaluations(), 0u) << c.name;
  }
}

// Distinct colours in order of first appearance, weighted by the square root of their pixel
// counts (9, 4, 2 and 1 pixels); the alpha takes no part.
TEST(BlockCompressor, ColourWeightsAreTheRootsOfTheirCounts) {
  uint8_t px[64];
  const int kColour[16] = {0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0, 0};
  const uint8_t kRgb[4][3] = {{10, 20, 30}, {200, 0, 0}, {10, 20, 31}, {0, 0, 0}};
  for (int i = 0; i < 16; ++i) {
    const uint8_t* c = kRgb[kColour[i]];
    Fill(px, i, static_cast<uint8_t>(i * 16), c[0], c[1], c[2]);
  }
  float w[16];
  int32_t remap[16];
  ASSERT_EQ(CBlockCompressor::DistinctColours(px, 0, w, remap), 4);
  const float kWant[4] = {3.0f, 2.0f, std::sqrt(2.0f), 1.0f};
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(w[k], kWant[k]) << k;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(remap[i], kColour[i]) << i;
}

TEST(BlockCompressor, ClusterFitKeepsColoursWithinCodecLoss) {
  uint8_t px[64];
  std::srand(7);
  for (int i = 0; i < 16; ++i) {
    // a ramp with a little noise: sixteen distinct colours
    Fill(px, i, static_cast<uint8_t>(i * 17), static_cast<uint8_t>(20 + i * 14), static_cast<uint8_t>(200 - i * 11),
         static_cast<uint8_t>(60 + i * 5 + (std::rand() % 3)));
  }
  uint8_t block[16];
  CBlockCompressor::CompressBlockDxt3(px, block, 0);
  EXPECT_EQ(CBlockCompressor::LastFitEvaluations(), 951u);
  uint8_t out[64] = {};
  CDxtDecoder::DecodeBlockDxt3(out, block, 16, 0);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(out[4 * i], px[4 * i], 9) << i;
    // four levels over a ramp: no pixel further than a sixth of its channel's range, plus 5:6:5 loss
    const int range[4] = {0, 210, 165, 80};
    for (int c = 1; c < 4; ++c) EXPECT_NEAR(out[4 * i + c], px[4 * i + c], range[c] / 6 + 8) << i << "," << c;
  }
}

TEST(BlockCompressor, ThreeColoursTakeTheirOwnEndPoints) {
  uint8_t px[64];
  // 85 is the one-third point of the end points; the decoder widens 5:6:5 by shifting (up to 7 off)
  const uint8_t lv[3] = {0, 255, 85};
  for (int i = 0; i < 16; ++i) Fill(px, i, 255, lv[i % 3], lv[i % 3], lv[i % 3]);
  uint8_t block[16];
  CBlockCompressor::CompressBlockDxt3(px, block, 0);
  EXPECT_GT(CBlockCompressor::LastFitEvaluations(), 0u);
  uint8_t out[64] = {};
  CDxtDecoder::DecodeBlockDxt3(out, block, 16, 0);
  for (int i = 0; i < 16; ++i) {
    for (int c = 1; c < 4; ++c) EXPECT_NEAR(out[4 * i + c], lv[i % 3], 7) << i << "," << c;
  }
}

TEST(BlockCompressor, ByteOrderFlagReadsRgba) {
  uint8_t argb[64], rgba[64];
  for (int i = 0; i < 16; ++i) {
    uint8_t a = static_cast<uint8_t>(i * 16), r = static_cast<uint8_t>(i * 9), g = static_cast<uint8_t>(255 - i * 7),
            b = static_cast<uint8_t>(i * i);
    Fill(argb, i, a, r, g, b);
    rgba[4 * i] = r;
    rgba[4 * i + 1] = g;
    rgba[4 * i + 2] = b;
    rgba[4 * i + 3] = a;
  }
  uint8_t b0[16], b1[16];
  CBlockCompressor::CompressBlockDxt3(argb, b0, 0);
  CBlockCompressor::CompressBlockDxt3(rgba, b1, CBlockCompressor::FLAG_RGBA);
  EXPECT_EQ(std::memcmp(b0, b1, 16), 0);
}

TEST(BlockCompressor, ImageWalksBlocksRowByRow) {
  const uint32_t w = 8, h = 8, pitch = w * 4;
  std::vector<uint8_t> img(pitch * h);
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(i * 37 + (i >> 3));
  std::vector<uint8_t> blocks(4 * 16 + 16, 0xCD);
  CompressBlocks(blocks.data(), img.data(), pitch, 4);
  for (uint32_t n = 0; n < 4; ++n) {
    uint8_t local[64];
    for (uint32_t r = 0; r < 4; ++r)
      std::memcpy(local + 16 * r, img.data() + (n / 2) * 4 * pitch + (n % 2) * 16 + r * pitch, 16);
    uint8_t one[16];
    CBlockCompressor::CompressBlockDxt3(local, one, 0);
    EXPECT_EQ(std::memcmp(one, blocks.data() + 16 * n, 16), 0) << n;
  }
  EXPECT_EQ(blocks[64], 0xCD);  // nothing past the last block
  std::vector<uint8_t> none(16, 0xCD);
  CompressBlocks(none.data(), img.data(), 12, 1);  // under one block a row: nothing written
  EXPECT_EQ(none[0], 0xCD);
}

// A decoder of the colour half of a block, written here: 5:6:5 end points widened by bit
// copies, the four-colour palette, two bits an index from bit 0 of byte 4 on.
void DecodeColours(const uint8_t* block, int out[16][3]) {
  int pal[4][3];
  for (int e = 0; e < 2; ++e) {
    const int v = block[2 * e] | block[2 * e + 1] << 8;
    const int r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
    pal[e][0] = r << 3 | r >> 2;
    pal[e][1] = g << 2 | g >> 4;
    pal[e][2] = b << 3 | b >> 2;
  }
  for (int c = 0; c < 3; ++c) {
    pal[2][c] = (2 * pal[0][c] + pal[1][c]) / 3;
    pal[3][c] = (pal[0][c] + 2 * pal[1][c]) / 3;
  }
  for (int i = 0; i < 16; ++i) {
    const int idx = block[4 + i / 4] >> (2 * (i % 4)) & 3;
    for (int c = 0; c < 3; ++c) out[i][c] = pal[idx][c];
  }
}

// Blocks of colours spread along a random line with a little noise: every decoded pixel lies
// within a sixth of the block's channel range plus the 5:6:5 loss, and the root-mean-square
// error stays small.
TEST(BlockCompressor, RandomLineBlocksStayWithinABoundOfTheirColours) {
  uint32_t seed = 2024;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  double sum = 0.0;
  int samples = 0;
  for (int b = 0; b < 200; ++b) {
    int lo[3], hi[3];
    for (int c = 0; c < 3; ++c) {
      lo[c] = next(256);
      hi[c] = next(256);
    }
    uint8_t px[64];
    int want[16][3];
    for (int i = 0; i < 16; ++i) {
      const int t = next(1001);
      for (int c = 0; c < 3; ++c) {
        int v = lo[c] + (hi[c] - lo[c]) * t / 1000 + next(5) - 2;
        want[i][c] = v < 0 ? 0 : v > 255 ? 255 : v;
      }
      Fill(px, i, 255, static_cast<uint8_t>(want[i][0]), static_cast<uint8_t>(want[i][1]),
           static_cast<uint8_t>(want[i][2]));
    }
    uint8_t block[16];
    CBlockCompressor::CompressBlockDxt3(px, block, 0);
    for (int k = 0; k < 8; ++k) ASSERT_EQ(block[k], 0xFF);
    int got[16][3];
    DecodeColours(block + 8, got);
    for (int i = 0; i < 16; ++i)
      for (int c = 0; c < 3; ++c) {
        const int range = hi[c] > lo[c] ? hi[c] - lo[c] : lo[c] - hi[c];
        EXPECT_LE(std::abs(got[i][c] - want[i][c]), range / 6 + 12) << b << " " << i << " " << c;
        sum += (got[i][c] - want[i][c]) * (got[i][c] - want[i][c]);
        ++samples;
      }
  }
  EXPECT_LT(std::sqrt(sum / samples), 8.0);
}

// The sized entry compares the pitch and the block count with both buffers and writes nothing
// on a mismatch; exact sizes give the same blocks as the plain walk.
TEST(BlockCompressor, SizedImageRefusesMismatchedBuffers) {
  const uint32_t pitch = 32, count = 4;  // two blocks a row, two bands
  std::vector<uint8_t> img(pitch * 8);
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(i * 53 + 11);
  std::vector<uint8_t> want(count * 16), got(count * 16, 0xCD);
  CBlockCompressor::CompressImageDxt3(want.data(), img.data(), pitch, count, 0);
  EXPECT_TRUE(CBlockCompressor::CompressImageDxt3(got.data(), got.size(), img.data(), img.size(), pitch, count, 0));
  EXPECT_EQ(want, got);
  struct Case {
    size_t nBlocks, nPixels;
    uint32_t pitch, count;
  };
  const Case bad[] = {
      {count * 16 - 1, img.size(), pitch, count},  // blocks do not fit
      {count * 16, img.size() - 1, pitch, count},  // the last band runs past the pixels
      {count * 16, img.size(), 24, count},         // a pitch of one and a half blocks
      {count * 16, img.size(), 8, count},          // under one block a row
      {count * 16, img.size(), pitch, 0},          // no blocks
      {count * 16 + 16, img.size(), pitch, count + 1},  // a third band that is not there
  };
  for (const Case& c : bad) {
    std::vector<uint8_t> out(c.nBlocks + 16, 0xCD);
    EXPECT_FALSE(CBlockCompressor::CompressImageDxt3(out.data(), c.nBlocks, img.data(), c.nPixels, c.pitch, c.count, 0))
        << c.nBlocks << " " << c.nPixels << " " << c.pitch << " " << c.count;
    EXPECT_EQ(out[0], 0xCD);
  }
  // Three blocks of two a row: the second band is read only up to its first block.
  std::vector<uint8_t> short_(pitch * 7 + 16);
  std::memcpy(short_.data(), img.data(), short_.size());
  std::vector<uint8_t> three(48);
  EXPECT_TRUE(CBlockCompressor::CompressImageDxt3(three.data(), three.size(), short_.data(), short_.size(), pitch, 3, 0));
  EXPECT_EQ(std::memcmp(three.data(), want.data(), 48), 0);
  EXPECT_FALSE(CompressBlocks(three.data(), three.size(), short_.data(), short_.size() - 1, pitch, 3));
}

}  // namespace
