#include "core/math/DxtDecoder.h"

#include <cstring>

void CDxtDecoder::UnpackColor565(uint16_t c, uint8_t* p) {
  p[1] = static_cast<uint8_t>((c >> 11) << 3);
  p[2] = static_cast<uint8_t>(((c >> 5) & 63) << 2);
  p[3] = static_cast<uint8_t>((c & 31) << 3);
}

void CDxtDecoder::DecodeColorBlock(uint8_t* pixels, const uint8_t* block, uint32_t pitch, uint32_t) {
  uint8_t pal[4][4] = {};
  UnpackColor565(static_cast<uint16_t>(block[8] | (block[9] << 8)), pal[0]);
  UnpackColor565(static_cast<uint16_t>(block[10] | (block[11] << 8)), pal[1]);
  for (int ch = 1; ch < 4; ++ch) {
    const int e0 = pal[0][ch], e1 = pal[1][ch];
    pal[2][ch] = static_cast<uint8_t>((2 * e0 + e1) / 3);
    pal[3][ch] = static_cast<uint8_t>((e0 + 2 * e1) / 3);
  }
  for (uint32_t y = 0; y < 4; ++y) {
    const uint8_t bits = block[12 + y];
    uint8_t* row = pixels + y * pitch;
    for (uint32_t x = 0; x < 4; ++x) std::memcpy(row + 4 * x, pal[(bits >> (2 * x)) & 3], 4);
  }
}

void CDxtDecoder::DecodeAlphaDxt3(uint8_t* pixels, const uint8_t* block, uint32_t pitch, uint32_t) {
  for (uint32_t i = 0; i < 16; ++i) {
    const uint32_t nib = (block[i / 2] >> (4 * (i & 1))) & 15;
    pixels[(i >> 2) * pitch + 4 * (i & 3)] = static_cast<uint8_t>(nib * 17);
  }
}

void CDxtDecoder::BuildAlphaTableDxt5(uint8_t a0, uint8_t a1, uint8_t t[8]) {
  t[0] = a0;
  t[1] = a1;
  if (a0 > a1) {
    for (int k = 2; k < 8; ++k) t[k] = static_cast<uint8_t>(((8 - k) * a0 + (k - 1) * a1 + 3) / 7);
  } else {
    for (int k = 2; k < 6; ++k) t[k] = static_cast<uint8_t>(((6 - k) * a0 + (k - 1) * a1 + 2) / 5);
    t[6] = 0;
    t[7] = 255;
  }
}

void CDxtDecoder::DecodeAlphaDxt5(uint8_t* pixels, const uint8_t* block, uint32_t pitch, uint32_t) {
  uint8_t t[8];
  BuildAlphaTableDxt5(block[0], block[1], t);
  uint64_t bits = 0;
  for (int b = 0; b < 6; ++b) bits |= static_cast<uint64_t>(block[2 + b]) << (8 * b);
  for (uint32_t i = 0; i < 16; ++i) {
    pixels[(i >> 2) * pitch + 4 * (i & 3)] = t[(bits >> (3 * i)) & 7];
  }
}

void CDxtDecoder::DecodeBlockDxt3(uint8_t* pixels, const uint8_t* block, uint32_t pitch, uint32_t r) {
  DecodeColorBlock(pixels, block, pitch, r);
  DecodeAlphaDxt3(pixels, block, pitch, r);
}

void CDxtDecoder::DecodeBlockDxt5(uint8_t* pixels, const uint8_t* block, uint32_t pitch, uint32_t r) {
  DecodeColorBlock(pixels, block, pitch, r);
  DecodeAlphaDxt5(pixels, block, pitch, r);
}

namespace {

template <void (*Decode)(uint8_t*, const uint8_t*, uint32_t, uint32_t)>
void DecodeRun(uint8_t* image, const uint8_t* blocks, uint32_t pitch, uint32_t count, uint32_t reserved) {
  const uint32_t perRow = pitch >> 4;
  if (perRow == 0) return;  // would divide by zero; nothing fits a row
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t r = i / perRow, c = i % perRow;
    Decode(image + static_cast<size_t>(r) * 4 * pitch + c * 16, blocks + static_cast<size_t>(i) * 16, pitch,
           reserved);
  }
}

}  // namespace

void CDxtDecoder::DecodeBlocksDxt3(uint8_t* image, const uint8_t* blocks, uint32_t pitch, uint32_t count,
                                   uint32_t reserved) {
  DecodeRun<&CDxtDecoder::DecodeBlockDxt3>(image, blocks, pitch, count, reserved);
}

void CDxtDecoder::DecodeBlocksDxt5(uint8_t* image, const uint8_t* blocks, uint32_t pitch, uint32_t count,
                                   uint32_t reserved) {
  DecodeRun<&CDxtDecoder::DecodeBlockDxt5>(image, blocks, pitch, count, reserved);
}

CDxtDecoder& CDxtDecoder::Instance() {
  static CDxtDecoder s_instance;
  return s_instance;
}
