/*
 * Decodes a PNG held in memory through libpng, into RGBA bytes or 16-bit gray samples. Both public
 * functions go through Read, which gives libpng a Reader on its stack as shared state: ReadBytes
 * advances the offset there, and OnError keeps the first message there before jumping back into
 * Read. Read then frees libpng's structures on either path and builds the caller's error text from
 * the Reader.
 */
#include "PngImage.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace assets {

namespace {

struct Reader {
  const uint8_t* pData;
  size_t nSize;
  size_t nAt;
  std::string error;
};

// nAt never passes nSize, so the subtraction cannot wrap. The error is stored before png_error, so
// OnError keeps it instead of the terse "truncated".
void ReadBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (n > r->nSize - r->nAt) {
    r->error = "the file ends inside a chunk";
    png_error(png, "truncated");
  }
  std::memcpy(out, r->pData + r->nAt, n);
  r->nAt += n;
}

// libpng requires that an error handler does not return, hence the jump.
void OnError(png_structp png, png_const_charp msg) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r && r->error.empty()) r->error = msg ? msg : "libpng error";
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Reads the image; bGray16 asks for a 16-bit gray image and refuses others.
bool Read(const uint8_t* pData, size_t nSize, const std::string& name, bool bGray16, RgbaImage* pRgba,
          Gray16Image* pGray, std::string* pError) {
  Reader r{pData, nSize, 0, {}};
  // The null and length tests come first because png_sig_cmp reads eight bytes. nAt stays 0, so
  // png_read_info reads the signature again.
  if (!pData || nSize < 8 || png_sig_cmp(pData, 0, 8) != 0) {
    *pError = name + ": offset 0: not a PNG file";
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnError, OnWarning);
  if (!png) {
    *pError = name + ": out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  // Set before the jump point and not changed after it.
  volatile bool bOk = false;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    *pError = name + ": out of memory";
    return false;
  }
  // A libpng error returns here with a nonzero value, which skips the block and leaves bOk false.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &r, ReadBytes);
    // Set before png_read_info so that an oversized header fails before any pixels are allocated;
    // RGBA output thus stays within 8192 * 8192 * 4 = 268435456 bytes.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, 64u << 20);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    if (bGray16) {
      if (type != PNG_COLOR_TYPE_GRAY || depth != 16) {
        r.error = "a height map must be 16-bit grayscale (this is colour type " + std::to_string(type) + ", depth " +
                  std::to_string(depth) + ")";
        png_error(png, "wrong format");
      }
      png_set_swap(png);  // samples in host (little-endian) order
      png_read_update_info(png, info);
      pGray->nWidth = w;
      pGray->nHeight = h;
      pGray->samples.assign(static_cast<size_t>(w) * h, 0);
      rows.resize(h);
      for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(&pGray->samples[size_t{y} * w]);
    } else {
      if (depth > 8) {
        r.error = "a texture must have at most 8 bits a channel (this has " + std::to_string(depth) + ")";
        png_error(png, "wrong format");
      }
      if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
      if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
      if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
      // Adds opaque alpha only where the row has none by now; alpha from the file or from tRNS
      // stays.
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      png_set_interlace_handling(png);
      png_read_update_info(png, info);
      // The row pointers below assume four bytes a texel, so a longer row would write past its
      // place in pixels.
      if (png_get_rowbytes(png, info) != size_t{w} * 4) {
        r.error = "unexpected row size";
        png_error(png, "row size");
      }
      pRgba->nWidth = w;
      pRgba->nHeight = h;
      pRgba->pixels.assign(size_t{w} * h * 4, 0);
      rows.resize(h);
      for (png_uint_32 y = 0; y < h; ++y) rows[y] = &pRgba->pixels[size_t{y} * w * 4];
    }
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its last pixel row still fails.
    png_read_end(png, nullptr);
    bOk = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!bOk) {
    *pError = name + ": offset " + std::to_string(r.nAt) + ": " + (r.error.empty() ? "bad PNG data" : r.error);
    // An error midway can leave a partly filled image, so the caller gets an empty one.
    if (pRgba) *pRgba = RgbaImage{};
    if (pGray) *pGray = Gray16Image{};
  }
  return bOk;
}

}  // namespace

bool ReadPngRgba(const uint8_t* pData, size_t nSize, const std::string& name, RgbaImage* pOut, std::string* pError) {
  return Read(pData, nSize, name, false, pOut, nullptr, pError);
}

bool ReadPngGray16(const uint8_t* pData, size_t nSize, const std::string& name, Gray16Image* pOut,
                   std::string* pError) {
  return Read(pData, nSize, name, true, nullptr, pOut, pError);
}

}  // namespace assets
