/*
 * Checks the conversion of big-endian movie images: afterwards an image has to equal the
 * little-endian build of the same text byte for byte. A ChunkIterator borrows the storage of the
 * vector that Build returned, so conversion shows directly in that vector. PrepareMovieImage has
 * to come first: it judges the header and sets bSwapped, and then SwapMovieChunks or SwapNextChunk
 * works through the chunks. Tests that step by hand first point the iterator at byte 64, the end
 * of the header.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexil/ByteOrder.h"
#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/MovieDigest.h"
#include "vexil/MovieFormat.h"
#include "vexil/TestMovies.h"

using namespace vexil;
using vexil_test::Build;
using vexil_test::CountingAllocator;
using vexil_test::Fixture;

namespace {

// Marks a movie text as big-endian by turning its first "header" into "header be"; what follows,
// such as version or flags, is kept. The text has to contain that word, because a failed find
// would make at + 6 wrap round to 5.
std::string BigEndian(const std::string& text) {
  const size_t at = text.find("header");
  return text.substr(0, at) + "header be" + text.substr(at + 6);
}

ChunkIterator Over(std::vector<uint8_t>& image) {
  ChunkIterator it;
  it.pImage = image.data();
  it.nImageSize = image.size();
  return it;
}

// Converts a whole image as the player library does; the header code.
int Convert(std::vector<uint8_t>& image) {
  ChunkIterator it = Over(image);
  const int nCode = PrepareMovieImage(it);
  // bSwapped is set for images that arrived big-endian; without this test a little-endian image
  // would have its chunks reversed into the wrong order.
  if (nCode == kHeaderValid && it.bSwapped) SwapMovieChunks(it);
  return nCode;
}

}  // namespace

// The header fields are repaired one at a time while later ones stay bad, so each code shows which
// check wins over those still failing.
TEST(VexilByteOrder, HeaderCodesComeInTheirOrder) {
  std::vector<uint8_t> image = Build("header version=0x00010100 flags=0x0103\nchunk End\n");
  image[0] = 'Q';
  std::vector<int> codes;
  const auto put = [&](size_t at, uint32_t v) { std::memcpy(&image[at], &v, 4); };
  codes.push_back(CheckMovieHeader(image.data()));
  image[0] = 'V';
  codes.push_back(CheckMovieHeader(image.data()));
  put(8, 0x10010100);
  codes.push_back(CheckMovieHeader(image.data()));
  put(8, 0x10010300);
  codes.push_back(CheckMovieHeader(image.data()));
  put(8, kMovieVersionWord);
  codes.push_back(CheckMovieHeader(image.data()));
  put(16, 0x0102);
  codes.push_back(CheckMovieHeader(image.data()));
  // 63 bytes is one short of the header. The flags in this copy are still 0x0102, which gave code
  // 6 above, so code 7 shows that the size is judged before them.
  std::vector<uint8_t> shortImage(image.begin(), image.begin() + 63);
  ChunkIterator it = Over(shortImage);
  codes.push_back(PrepareMovieImage(it));
  EXPECT_EQ(codes, (std::vector<int>{1, 4, 2, 3, 5, 6, 7}));
  // 0xFFFF00F2 has 2 in bits 0-3 and 0 in bits 8-15, which passes; 0x0103 failed on the low bits
  // and 0x0102 on the upper byte.
  put(16, 0xFFFF00F2);  // bits other than 0-3 and 8-15 are not read
  EXPECT_EQ(CheckMovieHeader(image.data()), 0);
}

TEST(VexilByteOrder, UnconvertedBigEndianImageGivesCodeFour) {
  std::vector<uint8_t> image = Build(BigEndian(Fixture("full.txt")));
  EXPECT_EQ(CheckMovieHeader(image.data()), kHeaderOtherByteOrder);
  CountingAllocator backing;
  MemoryContext ctx(&backing);
  EXPECT_EQ(LoadMovieData(&ctx, image.data(), image.size()), nullptr);
}

TEST(VexilByteOrder, BigEndianMovieConvertsToTheLittleEndianOne) {
  std::vector<uint8_t> little = Build(Fixture("full.txt"));
  std::vector<uint8_t> big = Build(BigEndian(Fixture("full.txt")));
  ASSERT_NE(big, little);
  EXPECT_EQ(Convert(big), kHeaderValid);
  EXPECT_EQ(big, little);

  vexil_test::CountingAllocator backing;
  MemoryContext ctx(&backing);
  MovieData* a = LoadMovieData(&ctx, little.data(), little.size());
  MovieData* b = LoadMovieData(&ctx, big.data(), big.size());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(vexil_test::MovieDigest(*a, little.data() + 64), vexil_test::MovieDigest(*b, big.data() + 64));
  for (MovieData* p : {a, b}) {
    DestroyMovieData(p);
    Free(p);
  }
}

TEST(VexilByteOrder, ConvertedOrLittleEndianImageIsLeftAlone) {
  std::vector<uint8_t> image = Build(Fixture("full.txt"));
  const std::vector<uint8_t> before = image;
  ChunkIterator it = Over(image);
  EXPECT_EQ(PrepareMovieImage(it), kHeaderValid);
  EXPECT_FALSE(it.bSwapped);
  EXPECT_EQ(image, before);
}

TEST(VexilByteOrder, MeshReversesVerticesAndIndicesButNotItsPadding) {
  const std::string text =
      "header\nchunk ShapeMesh\n u32 0x01020304\n u16 0x0506 3\n u32 3\n"
      " f32 1 2 3 4 5 6 7 8 9 10 11 12\n u16 0x0102 0x0304 0x0506\n bytes aa bb\nchunk End\n";
  std::vector<uint8_t> little = Build(text);
  std::vector<uint8_t> big = Build(BigEndian(text));
  // 20 header bytes, 12 words, 3 halves and 2 padding bytes.
  ASSERT_EQ(big.size(), 64u + 20 + 48 + 8 + 8);
  // The padding byte 0xaa is in its place before conversion; a swap that rounded the three indices
  // up to four would put 0xbb here.
  EXPECT_EQ(big[64 + 20 + 48 + 6], 0xaa);
  size_t nDiffer = 0;
  for (size_t i = 64; i < big.size(); ++i) nDiffer += big[i] != little[i];
  ChunkIterator it = Over(big);
  ASSERT_EQ(PrepareMovieImage(it), 0);
  ASSERT_TRUE(it.bSwapped);
  it.nOffset = 64;
  // With nSize 0 the first step reports the chunk at byte 64 itself; afterwards nSize is that
  // chunk's full size, 76 here with its 8 header bytes, and the next step starts behind it.
  it.nSize = 0;
  EXPECT_EQ(SwapNextChunk(it), uint32_t(ChunkTag::ShapeMesh));
  EXPECT_EQ(it.nSize, 20u + 48 + 8);
  EXPECT_EQ(SwapNextChunk(it), uint32_t(ChunkTag::End));
  EXPECT_EQ(big, little);
  EXPECT_GT(nDiffer, 0u);
}

TEST(VexilByteOrder, TextAndBytecodeKeepTheirBytes) {
  const std::string text =
      "header\nchunk StringTable\n u32 2\n str \"abcd\"\n str \"xy\"\n"
      "chunk ActionTable\n u32 2\n block 01 02 03 04 05\n block 06\nchunk End\n";
  std::vector<uint8_t> little = Build(text);
  std::vector<uint8_t> big = Build(BigEndian(text));
  EXPECT_EQ(Convert(big), 0);
  EXPECT_EQ(big, little);
  // A string of length 4 steps 12 bytes: the second string's length word is at 12 + 12.
  EXPECT_EQ(ReadU32(big.data() + 64, 24), 2u);
  // An action block of length 5 steps 12 bytes.
  const size_t nActions = 64 + 8 + 4 + 12 + 8;
  // The action chunk starts at 96. Its tag, length and count take 12 bytes and the first block
  // another 12: a 4-byte length and 5 bytes, rounded up to a multiple of 4.
  EXPECT_EQ(ReadU32(big.data() + nActions, 12 + 12), 1u);
}

TEST(VexilByteOrder, OnlyEndConvertsHeaderAndEndAtTheFirstStep) {
  std::vector<uint8_t> big = Build("header be\nchunk End\n");
  ChunkIterator it = Over(big);
  ASSERT_EQ(PrepareMovieImage(it), 0);
  it.nOffset = 64;
  it.nSize = 0;
  EXPECT_EQ(SwapNextChunk(it), uint32_t(ChunkTag::End));
  EXPECT_EQ(big, Build("header\nchunk End\n"));
  EXPECT_EQ(SwapNextChunk(it), uint32_t(ChunkTag::End)) << "End stays put";
}

TEST(VexilByteOrder, ConversionStopsAtUnknownTagsAndAtTheImageEnd) {
  std::vector<uint8_t> big = Build("header be\nchunk 0x1234\n u32 1\nchunk ColorTable\n u32 0\nchunk End\n");
  // The returned code speaks for the header alone: it is 0 although the walk stops at the unknown
  // tag.
  EXPECT_EQ(Convert(big), 0);
  EXPECT_EQ(ReadU32(big.data(), 64), 0x1234u);
  EXPECT_EQ(ReadU32(big.data(), 64 + 12), 0x02F00000u) << "chunks behind it stay big-endian";

  // Counts that reach past the chunk or the image convert nothing of that chunk.
  struct Case {
    const char* pszWhat;
    std::string text;
  } const kCases[] = {
      {"table count", "header be\nchunk RectTable\n u32 5\n f32 1 2 3 4\nchunk End\n"},
      {"mesh counts", "header be\nchunk ShapeMesh\n u32 0\n u16 0 9\n u32 0\nchunk End\n"},
      {"short fixed chunk", "header be\nchunk PlaceObject\n u32 1 2 3\nchunk End\n"},
      {"chunk past the image", "header be\nchunk ColorTable len=100\n u32 0\n"},
      {"huge length", "header be\nchunk ColorTable len=0xFFFFFFFF\n u32 0\n"},
      {"string past the chunk", "header be\nchunk StringTable\n u32 1\n u32 40\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    std::vector<uint8_t> image = Build(c.text);
    ChunkIterator it = Over(image);
    ASSERT_EQ(PrepareMovieImage(it), 0);
    it.nOffset = 64;
    it.nSize = 0;
    // End is also the answer for a chunk whose counts or length do not fit, and asking again has
    // to give the same answer.
    EXPECT_EQ(SwapNextChunk(it), uint32_t(ChunkTag::End));
    EXPECT_EQ(SwapNextChunk(it), uint32_t(ChunkTag::End));
  }
}

TEST(VexilByteOrder, BadHeadersStopBeforeAnyChunk) {
  std::vector<uint8_t> image = Build("header be version=0x10010300\nchunk ColorTable\n u32 1\n i16 1 2 3 4\nchunk End\n");
  const std::vector<uint8_t> before = image;
  EXPECT_EQ(Convert(image), kHeaderTooNew);
  // Compares from byte 64 on, because the header itself may already have been reversed when the
  // version is judged; a bad magic, below, leaves the whole image as it was.
  EXPECT_TRUE(std::equal(image.begin() + 64, image.end(), before.begin() + 64));
  std::vector<uint8_t> bad = Build("header be magic=VXC\nchunk End\n");
  const std::vector<uint8_t> badBefore = bad;
  EXPECT_EQ(Convert(bad), kHeaderBadMagic);
  EXPECT_EQ(bad, badBefore);
}
