// DXT3 / DXT5 block decoding into 32-bit pixels laid out in memory as alpha, red, green, blue.
// A block covers four rows of an image with the given row pitch (bytes), 16 bytes per row.
// Stateless; nothing allocates. The caller guarantees the buffer sizes (see DecodeBlocks*).
#pragma once

#include <cstdint>

class CDxtDecoder {
 public:
  CDxtDecoder() = default;
  ~CDxtDecoder() = default;

  // Writes the expanded 5:6:5 colour into bytes 1 to 3 of pixel; byte 0 is kept.
  static void UnpackColor565(uint16_t colour, uint8_t* pixel);
  // Colour part into all four bytes of the 16 pixels (alpha byte 0).
  static void DecodeColorBlock(uint8_t* pixels, const uint8_t* block, uint32_t pitch, uint32_t reserved);
  static void DecodeAlphaDxt3(uint8_t* pixels, const uint8_t* block, uint32_t pitch, uint32_t reserved);
  static void DecodeAlphaDxt5(uint8_t* pixels, const uint8_t* block, uint32_t pitch, uint32_t reserved);
  static void DecodeBlockDxt3(uint8_t* pixels, const uint8_t* block, uint32_t pitch, uint32_t reserved);
  static void DecodeBlockDxt5(uint8_t* pixels, const uint8_t* block, uint32_t pitch, uint32_t reserved);
  // count blocks in row-major order, pitch / 16 blocks a row. Needs pitch >= 16 when count > 0,
  // count * 16 bytes of blocks and ceil(count / (pitch / 16)) bands of 4 rows of pitch bytes.
  // A pitch below 16 decodes nothing.
  static void DecodeBlocksDxt3(uint8_t* image, const uint8_t* blocks, uint32_t pitch, uint32_t count,
                               uint32_t reserved);
  static void DecodeBlocksDxt5(uint8_t* image, const uint8_t* blocks, uint32_t pitch, uint32_t count,
                               uint32_t reserved);

  // DXT5 alpha table of two endpoints (8 entries).
  static void BuildAlphaTableDxt5(uint8_t a0, uint8_t a1, uint8_t table[8]);

  static CDxtDecoder& Instance();
};
