// PNG reading for the asset importers through libpng, from bytes in memory. Errors name the file
// and the byte offset libpng had reached.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// Images larger than this on either side are refused.
constexpr uint32_t kMaxImageSide = 8192;

struct RgbaImage {
  uint32_t nWidth = 0, nHeight = 0;
  std::vector<uint8_t> pixels;  // R, G, B, A bytes, rows top to bottom
};

struct Gray16Image {
  uint32_t nWidth = 0, nHeight = 0;
  std::vector<uint16_t> samples;  // rows top to bottom
};

// Any PNG colour type at 8 bits or less, expanded to RGBA (16-bit images are refused: a texture
// keeps 8 bits a channel).
bool ReadPngRgba(const uint8_t* pData, size_t nSize, const std::string& name, RgbaImage* pOut, std::string* pError);
// A 16-bit grayscale PNG (colour type 0, depth 16) only: a height map's samples.
bool ReadPngGray16(const uint8_t* pData, size_t nSize, const std::string& name, Gray16Image* pOut,
                   std::string* pError);

}  // namespace assets
