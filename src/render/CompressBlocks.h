// Explicit-alpha (DXT3) block encoder for 32-bit pixels: 8 bytes of 4-bit alpha, then a colour
// block of two 5:6:5 end points and sixteen 2-bit indices, found by a cluster fit along the
// principal axis of the block's colours. Stateless; runs on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

class CBlockCompressor {
 public:
  // Pixel byte order: flag set = R, G, B, A; clear = A, R, G, B.
  static constexpr uint32_t FLAG_RGBA = 1;

  // Sixteen pixels (4 bytes each, row after row) into one 16-byte block.
  static void CompressBlockDxt3(const uint8_t* pixels, uint8_t* block, uint32_t flags);
  // count blocks of an image pitch / 4 pixels wide, (pitch / 16) blocks a row, read left to right
  // and top to bottom, written one after another. The caller owns count * 16 bytes of blocks and
  // ceil(count / (pitch / 16)) bands of four rows of pitch bytes. A pitch below 16 writes nothing.
  static void CompressImageDxt3(uint8_t* blocks, const uint8_t* pixels, uint32_t pitch, uint32_t count,
                                uint32_t flags);
  // The same over buffers of known sizes: false, writing nothing, when the pitch is not a whole
  // number of blocks (a multiple of 16 bytes), the count is 0, the blocks do not fit their
  // buffer or the bands of pixel rows they read run past the pixel buffer.
  static bool CompressImageDxt3(uint8_t* blocks, size_t nBlockBytes, const uint8_t* pixels, size_t nPixelBytes,
                                uint32_t pitch, uint32_t count, uint32_t flags);
  // Number of cluster evaluations the last fit on this thread made (0 for one or two colours).
  static uint32_t LastFitEvaluations();
  // The block's distinct colours in order of first appearance: their number (1 to 16), each
  // one's weight (the square root of its pixel count) and each pixel's distinct colour.
  static int32_t DistinctColours(const uint8_t* pixels, uint32_t flags, float* pafWeights, int32_t* panColour);
};

// The colour-edit job's entry: a strip of four pixel rows in A, R, G, B order into blocks.
void CompressBlocks(uint8_t* blocks, const uint8_t* pixels, uint32_t pitch, uint32_t count);
// The same with the sizes of both buffers checked as CompressImageDxt3 does.
bool CompressBlocks(uint8_t* blocks, size_t nBlockBytes, const uint8_t* pixels, size_t nPixelBytes, uint32_t pitch,
                    uint32_t count);
