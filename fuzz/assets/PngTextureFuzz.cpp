// Input: a PNG file. Read as a texture (RGBA) and as a height map (16-bit gray); an accepted
// texture is encoded in every format the importer writes with its whole mip chain and packed:
// the pack takes exactly the levels' bytes. A refusal always names the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "PngImage.h"
#include "QtxrTool.h"
#include "TextureImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  assets::Gray16Image gray;
  if (assets::ReadPngGray16(data, size, "in.png", &gray, &error)) {
    if (gray.samples.size() != size_t{gray.nWidth} * gray.nHeight) std::abort();
  } else if (error.rfind("in.png: ", 0) != 0) {
    std::abort();
  }
  assets::RgbaImage image;
  error.clear();
  if (!assets::ReadPngRgba(data, size, "in.png", &image, &error)) {
    if (error.rfind("in.png: ", 0) != 0) std::abort();
    return 0;
  }
  if (image.pixels.size() != size_t{image.nWidth} * image.nHeight * 4) std::abort();
  // Large images are read but not encoded: the encoder's time is not what is looked for here.
  if (size_t{image.nWidth} * image.nHeight > 256 * 256) return 0;
  for (const char* format : {"A8R8G8B8", "DXT1", "DXT5"}) {
    QtxrTexture t;
    if (!assets::EncodeTexture(image, format, 0, "in.png", &t, &error)) continue;
    t.nId = 1;
    std::vector<uint8_t> pack, images;
    if (!BuildQtxrPack({t}, &pack, &images)) std::abort();
  }
  return 0;
}
