// Vertex kinds and the conversion of stored vertex streams.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/frontend/VertexKind.h"

namespace {

using namespace QX::Model;

TEST(VertexKind, FormatBytesMapByTheTableOnly) {
  struct Case {
    uint8_t nFormat;
    VertexKind nKind;
  };
  // In the valid rows, bit 0x40 of the format adds 64 to the kind: 0x85 gives 5 and 0xC5 gives 69.
  // The last four bytes are not in the table and give 0, the same answer as the valid 0x80, so a
  // result of 0 does not prove that a format is known.
  const Case cases[] = {{0x80, 0},  {0x85, 5},  {0x86, 8},  {0x8B, 13}, {0x98, 6},  {0x99, 7},  {0x9E, 14},
                        {0x9F, 15}, {0xC0, 64}, {0xC5, 69}, {0xC6, 72}, {0xCB, 77}, {0xD8, 70}, {0xD9, 71},
                        {0xDE, 78}, {0xDF, 79}, {0x90, 0},  {0x8C, 0},  {0xFF, 0},  {0xCC, 0}};
  // The cast makes the stream print a number, since a uint8_t would come out as a character.
  for (const Case& c : cases) EXPECT_EQ(VertexKindFromFormat(c.nFormat), c.nKind) << std::hex << int{c.nFormat};
}

// Sizes exist for kinds 0 to 25 and 64 to 79. The checks at 26, 63 and 80 pin the edges of the
// gaps, where the answer is 0.
TEST(VertexKind, SizeTablesAnswerForTheirKindsOnly) {
  EXPECT_EQ(VertexKindStoredSize(0), 20u);
  EXPECT_EQ(VertexKindStoredSize(15), 68u);
  EXPECT_EQ(VertexKindStoredSize(16), 32u);
  EXPECT_EQ(VertexKindStoredSize(25), 48u);
  EXPECT_EQ(VertexKindStoredSize(26), 0u);
  EXPECT_EQ(VertexKindStoredSize(63), 0u);
  EXPECT_EQ(VertexKindStoredSize(64), 40u);
  EXPECT_EQ(VertexKindStoredSize(79), 88u);
  EXPECT_EQ(VertexKindStoredSize(80), 0u);
  EXPECT_EQ(VertexKindSkinningSize(79), 80u);
  // For kinds 79 and 64 this is also the offset at which the 16 bytes of weights begin in the
  // skinning vertex.
  EXPECT_EQ(VertexKindSkinningBytes(79), 64u);
  EXPECT_EQ(VertexKindSkinningBytes(64), 16u);
  EXPECT_EQ(VertexKindSkinningBytes(15), 0u);
  // The 32 in the sum below is position 12, bones 4 and weights 16. Each further vector takes 12
  // bytes stored but 16 in the skinning stream. Kind 79 gives 32 + (80 - 32) / 16 * 12 + 20 = 88,
  // and kind 64 gives 32 + 0 + 8 = 40.
  EXPECT_EQ(VertexKindStaticSize(79), 20u);
  // Stored size of a skinned kind = position, the other vectors, colour, pairs, bones, weights.
  for (VertexKind k = 64; k < 80; ++k)
    EXPECT_EQ(VertexKindStoredSize(k), 32 + (VertexKindSkinningSize(k) - 32) / 16 * 12 + VertexKindStaticSize(k)) << k;
}

TEST(VertexKind, RigidKindCopiesUnchanged) {
  std::vector<uint8_t> src(100), out(100, 0);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 3 + 1);
  uint8_t skin = 0xEE;
  // Five vertices of 20 bytes fill the 100 bytes exactly. The skinning stream must stay untouched,
  // which the marker 0xEE shows.
  ConvertVertexStream(0, 5, out.data(), &skin, src.data(), 12);
  EXPECT_EQ(out, src);
  EXPECT_EQ(skin, 0xEE);
}

TEST(VertexKind, SkinnedKindSixtyFourReplacesNoBoneWithTheDefault) {
  // Position, one pair, bones 3, 255, 7, 255, weights.
  uint8_t src[40] = {};
  const float pos[3] = {1, 2, 3}, uv[2] = {0.25f, 0.75f}, w[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  std::memcpy(src, pos, 12);
  std::memcpy(src + 12, uv, 8);
  const uint8_t bones[4] = {3, 255, 7, 255};
  std::memcpy(src + 20, bones, 4);
  std::memcpy(src + 24, w, 16);
  uint8_t skin[32], out[8];
  std::memset(skin, 0xCD, sizeof(skin));
  // Only the low byte of the default bone is used: 0x10C gives 12, which replaces each 255. The
  // weights of the replaced bones are kept as they are.
  ConvertVertexStream(64, 1, out, skin, src, 0x10C);  // low byte 12
  EXPECT_EQ(std::memcmp(skin, pos, 12), 0);
  EXPECT_EQ(skin[12], 3);
  EXPECT_EQ(skin[13], 12);
  EXPECT_EQ(skin[14], 7);
  EXPECT_EQ(skin[15], 12);
  EXPECT_EQ(std::memcmp(skin + 16, w, 16), 0);
  EXPECT_EQ(std::memcmp(out, uv, 8), 0);
}

TEST(VertexKind, KindSeventyNineMovesTheColourToTheStaticStream) {
  uint8_t src[88];
  // Each byte holds its own offset, so a wrong value shows where it was read from. None is 255, so
  // no bone is replaced.
  for (int i = 0; i < 88; ++i) src[i] = static_cast<uint8_t>(i);
  uint8_t skin[80], out[20];
  std::memset(skin, 0xCD, sizeof(skin));
  ConvertVertexStream(79, 1, out, skin, src, 0);
  // Stored: P 0, N 12, C 24, B 28, T 40, pairs 52, bones 68, weights 72.
  EXPECT_EQ(std::memcmp(skin, src, 12), 0);
  EXPECT_EQ(std::memcmp(skin + 12, src + 68, 4), 0);
  // The three vectors start 16 bytes apart, at 16, 32 and 48, but only 12 bytes of each are
  // copied.
  EXPECT_EQ(std::memcmp(skin + 16, src + 12, 12), 0);
  EXPECT_EQ(skin[28], 0xCD);  // left unwritten
  EXPECT_EQ(std::memcmp(skin + 32, src + 28, 12), 0);
  EXPECT_EQ(std::memcmp(skin + 48, src + 40, 12), 0);
  EXPECT_EQ(std::memcmp(skin + 64, src + 72, 16), 0);
  EXPECT_EQ(std::memcmp(out, src + 24, 4), 0);
  EXPECT_EQ(std::memcmp(out + 4, src + 52, 16), 0);
}

TEST(VertexKind, TheUnrolledLoopAndTheTailGiveTheSameBytes) {
  for (VertexKind k : {VertexKind{64}, VertexKind{71}, VertexKind{79}}) {
    const uint32_t n = 7;
    std::vector<uint8_t> src(n * VertexKindStoredSize(k));
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 13 + 5);
    // Both pairs of buffers start at zero, because the conversion leaves padding unwritten and the
    // comparison covers whole buffers.
    std::vector<uint8_t> skinAll(n * VertexKindSkinningSize(k), 0), outAll(n * VertexKindStaticSize(k), 0);
    std::vector<uint8_t> skinOne(skinAll.size(), 0), outOne(outAll.size(), 0);
    ConvertVertexStream(k, n, outAll.data(), skinAll.data(), src.data(), 9);
    for (uint32_t i = 0; i < n; ++i)
      ConvertVertexStream(k, 1, outOne.data() + i * VertexKindStaticSize(k),
                          skinOne.data() + i * VertexKindSkinningSize(k), src.data() + i * VertexKindStoredSize(k), 9);
    EXPECT_EQ(skinAll, skinOne) << k;
    EXPECT_EQ(outAll, outOne) << k;
  }
}

TEST(VertexKind, KindsWithoutAConversionWriteNothing) {
  uint8_t src[128] = {1}, out[128], skin[128];
  // Kinds 16 and 25 have a stored size but no conversion, while 26, 63 and 80 have neither. The
  // 0xAB fill reveals a write to the start of either stream.
  for (VertexKind k : {VertexKind{16}, VertexKind{25}, VertexKind{26}, VertexKind{63}, VertexKind{80}}) {
    std::memset(out, 0xAB, sizeof(out));
    std::memset(skin, 0xAB, sizeof(skin));
    ConvertVertexStream(k, 1, out, skin, src, 0);
    EXPECT_EQ(out[0], 0xAB) << k;
    EXPECT_EQ(skin[0], 0xAB) << k;
  }
  ConvertVertexStream(64, 0, nullptr, nullptr, nullptr, 0);  // a count of 0 reads nothing
}

}  // namespace
