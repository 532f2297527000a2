// PNG output of a surface through libpng: 8-bit RGB, no time or text chunks, so the same
// pixels give the same file.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "d3d9/refdev.h"
#include "d3d9/refdev_internal.h"

namespace refdev {

namespace {

bool WriteRows(FILE* pFile, const uint8_t* pRgb, uint32_t nWidth, uint32_t nHeight) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, so one cleanup serves a failed set-up
  // and a failed write. Keep only plain pointers and numbers in this function, as the jump runs no
  // destructors.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, pFile);
  png_set_IHDR(png, info, nWidth, nHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < nHeight; ++y) png_write_row(png, pRgb + static_cast<size_t>(y) * nWidth * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const Surface& s, const std::string& path, std::string* pError) {
  auto fail = [&](const std::string& why) {
    if (pError) *pError = why;
    return false;
  };
  DrawWaiting();
  if (!s.pBits || s.nWidth == 0 || s.nHeight == 0 || !CanRead(s.eFormat)) return fail("no readable surface");
  std::vector<uint8_t> rgb(static_cast<size_t>(s.nWidth) * s.nHeight * 3);
  for (uint32_t y = 0; y < s.nHeight; ++y)
    for (uint32_t x = 0; x < s.nWidth; ++x) {
      float v[4];
      ReadTexel(s, x, y, v);
      for (int c = 0; c < 3; ++c) {
        // A NaN becomes black and the rest is held to 0..1 first, because converting a float
        // outside uint8_t's range is undefined; 0.5 gives 128.
        const float f = std::isnan(v[c]) ? 0.0f : std::fmin(std::fmax(v[c], 0.0f), 1.0f);
        rgb[(static_cast<size_t>(y) * s.nWidth + x) * 3 + c] = static_cast<uint8_t>(f * 255.0f + 0.5f);
      }
    }
  FILE* pFile = std::fopen(path.c_str(), "wb");
  if (!pFile) return fail("cannot write " + path);
  const bool bWritten = WriteRows(pFile, rgb.data(), s.nWidth, s.nHeight);
  // fclose comes first in the test, so the file is closed even after a failed write, and an error
  // on its last flush counts as a failure too.
  const bool bOk = std::fclose(pFile) == 0 && bWritten;
  // fail returns false, so it also gives the result; a partly written file stays on disk.
  return bOk || fail("cannot write " + path);
}

}  // namespace refdev
