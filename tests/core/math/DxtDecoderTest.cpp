#include "core/math/DxtDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Block with colour endpoints c0, c1 and the given index bytes; alpha part from a.
std::array<uint8_t, 16> Block(uint16_t c0, uint16_t c1, std::array<uint8_t, 4> idx, std::array<uint8_t, 8> a = {}) {
  std::array<uint8_t, 16> b{};
  std::memcpy(b.data(), a.data(), 8);
  b[8] = c0 & 0xFF;
  b[9] = c0 >> 8;
  b[10] = c1 & 0xFF;
  b[11] = c1 >> 8;
  for (int i = 0; i < 4; ++i) b[12 + i] = idx[i];
  return b;
}

}  // namespace

TEST(DxtDecoderTest, ColourPaletteEntries) {
  // Row y uses index y in every pixel.
  auto blk = Block(0xFFFF, 0x0000, {0x00, 0x55, 0xAA, 0xFF});
  uint8_t px[4 * 16];
  std::memset(px, 0x77, sizeof(px));
  CDxtDecoder::DecodeColorBlock(px, blk.data(), 16, 0);
  const uint8_t expect[4][3] = {{248, 252, 248}, {0, 0, 0}, {165, 168, 165}, {82, 84, 82}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint8_t* p = px + y * 16 + 4 * x;
      EXPECT_EQ(p[0], 0);
      EXPECT_EQ(p[1], expect[y][0]);
      EXPECT_EQ(p[2], expect[y][1]);
      EXPECT_EQ(p[3], expect[y][2]);
    }
}

TEST(DxtDecoderTest, FourColoursWhateverTheEndpointOrder) {
  for (uint16_t c : {uint16_t{0x0000}, uint16_t{0x1234}}) {
    auto blk = Block(c, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF});  // c0 <= c1, index 3 everywhere
    uint8_t px[64];
    CDxtDecoder::DecodeColorBlock(px, blk.data(), 16, 0);
    uint8_t e0[4] = {}, e1[4] = {};
    CDxtDecoder::UnpackColor565(c, e0);
    CDxtDecoder::UnpackColor565(0xFFFF, e1);
    for (int ch = 1; ch < 4; ++ch) EXPECT_EQ(px[ch], (e0[ch] + 2 * e1[ch]) / 3);
  }
}

TEST(DxtDecoderTest, UnpackKeepsAlphaByte) {
  uint8_t p[4] = {0x5A, 0, 0, 0};
  CDxtDecoder::UnpackColor565(0xF800, p);
  EXPECT_EQ(p[0], 0x5A);
  EXPECT_EQ(p[1], 248);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(p[3], 0);
}

TEST(DxtDecoderTest, Dxt5AlphaTables) {
  struct Case {
    uint8_t a0, a1;
    uint8_t t[8];
  } cases[] = {
      {255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
      {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
      {100, 100, {100, 100, 100, 100, 100, 100, 0, 255}},
  };
  for (const Case& c : cases) {
    uint8_t t[8];
    CDxtDecoder::BuildAlphaTableDxt5(c.a0, c.a1, t);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(t[k], c.t[k]) << int(c.a0) << "/" << int(c.a1) << " entry " << k;
    // Every index through the decoder: pixel i takes index i & 7.
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(i & 7) << (3 * i);
    std::array<uint8_t, 8> a{c.a0, c.a1};
    for (int b = 0; b < 6; ++b) a[2 + b] = static_cast<uint8_t>(bits >> (8 * b));
    auto blk = Block(0, 0, {0, 0, 0, 0}, a);
    uint8_t px[64];
    CDxtDecoder::DecodeBlockDxt5(px, blk.data(), 16, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(px[(i / 4) * 16 + 4 * (i % 4)], c.t[i & 7]) << "pixel " << i;
  }
}

TEST(DxtDecoderTest, Dxt5StraddlingIndices) {
  // Index 7 only in pixels 2, 5, 10 and 13, whose bits cross a byte boundary.
  uint64_t bits = 0;
  for (int i : {2, 5, 10, 13}) bits |= uint64_t{7} << (3 * i);
  std::array<uint8_t, 8> a{255, 0};
  for (int b = 0; b < 6; ++b) a[2 + b] = static_cast<uint8_t>(bits >> (8 * b));
  auto blk = Block(0, 0, {0, 0, 0, 0}, a);
  uint8_t px[64];
  CDxtDecoder::DecodeAlphaDxt5(px, blk.data(), 16, 0);
  for (int i = 0; i < 16; ++i) {
    const bool hit = i == 2 || i == 5 || i == 10 || i == 13;
    EXPECT_EQ(px[(i / 4) * 16 + 4 * (i % 4)], hit ? 36 : 255) << "pixel " << i;
  }
}

TEST(DxtDecoderTest, Dxt3AlphaNibbles) {
  std::array<uint8_t, 8> a{0xF1, 0, 0, 0, 0, 0, 0, 0x10};  // pixel 0: 1, pixel 1: 15, pixel 15: 1
  auto blk = Block(0xFFFF, 0xFFFF, {0, 0, 0, 0}, a);
  uint8_t px[64];
  CDxtDecoder::DecodeBlockDxt3(px, blk.data(), 16, 0);
  EXPECT_EQ(px[0], 17);
  EXPECT_EQ(px[4], 255);
  EXPECT_EQ(px[8], 0);
  EXPECT_EQ(px[3 * 16 + 12], 17);
  EXPECT_EQ(px[1], 248);  // colour bytes from the colour step
}

TEST(DxtDecoderTest, RunsPlaceBlocksRowMajor) {
  // Pitch 32: two blocks a row; four blocks fill an 8 x 8 image. Block k has alpha 17 * (k + 1).
  std::vector<uint8_t> blocks(4 * 16, 0);
  for (int k = 0; k < 4; ++k) std::memset(&blocks[16 * k], 0x11 * (k + 1), 8);
  std::vector<uint8_t> img(8 * 32, 0xEE);
  CDxtDecoder::DecodeBlocksDxt3(img.data(), blocks.data(), 32, 0, 0);
  for (uint8_t b : img) ASSERT_EQ(b, 0xEE);  // count 0 writes nothing
  CDxtDecoder::DecodeBlocksDxt3(img.data(), blocks.data(), 32, 4, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int k = (y / 4) * 2 + (x / 4);
      EXPECT_EQ(img[y * 32 + 4 * x], 17 * (k + 1)) << x << "," << y;
    }
  // Three blocks: the second half of the last band stays unwritten.
  std::vector<uint8_t> img2(8 * 32, 0xEE);
  CDxtDecoder::DecodeBlocksDxt5(img2.data(), blocks.data(), 32, 3, 0);
  EXPECT_EQ(img2[4 * 32 + 16], 0xEE);
  EXPECT_NE(img2[4 * 32 + 0], 0xEE);
  // A pitch below one block decodes nothing rather than dividing by zero.
  CDxtDecoder::DecodeBlocksDxt5(img2.data(), blocks.data(), 8, 3, 0);
}
