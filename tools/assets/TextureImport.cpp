/*
 * Turns a text list of PNG files into encoded textures and writes them as a pack and an image
 * block. ImportTextures loads the list, ReadTextureList parses it line by line, keeps running
 * totals against the list's bounds and decodes the PNG, and EncodeTexture builds the mip chain and
 * appends the levels' texels in the requested format. Failures travel up as false with a message
 * in pError, to which ReadTextureList adds the list's line number. Nothing goes to disk until the
 * whole list has been encoded and packed.
 */
#include "TextureImport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <squish.h>

#include "AssetFiles.h"
#include "render/CompressBlocks.h"

namespace assets {

namespace {

constexpr size_t kMaxListBytes = 1u << 20;
constexpr size_t kMaxPngBytes = 64u << 20;
constexpr size_t kMaxTextures = 4096;
// A list's bounds: the texels of its images' first levels (two 4096 x 4096 images) and the bytes
// of its image block, whatever the lines repeat.
constexpr uint64_t kMaxListTexels = 2ull * 4096 * 4096;
constexpr uint64_t kMaxListImageBytes = 256ull << 20;

// Counts the levels down to 1 x 1, halving with rounding down and holding a side at 1 once it gets
// there: 8 x 2 goes 8 x 2, 4 x 1, 2 x 1, 1 x 1, so 4.
uint32_t FullChain(uint32_t w, uint32_t h) {
  uint32_t n = 1;
  while (w > 1 || h > 1) {
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    ++n;
  }
  return n;
}

RgbaImage Half(const RgbaImage& a) {
  RgbaImage b;
  b.nWidth = a.nWidth > 1 ? a.nWidth / 2 : 1;
  b.nHeight = a.nHeight > 1 ? a.nHeight / 2 : 1;
  b.pixels.resize(size_t{b.nWidth} * b.nHeight * 4);
  for (uint32_t y = 0; y < b.nHeight; ++y) {
    for (uint32_t x = 0; x < b.nWidth; ++x) {
      for (uint32_t c = 0; c < 4; ++c) {
        uint32_t sum = 0;
        for (uint32_t dy = 0; dy < 2; ++dy)
          for (uint32_t dx = 0; dx < 2; ++dx) {
            // The clamp matters for a side of 1, where the same row or column is read twice; on
            // longer sides 2 * x + 1 stays inside the image.
            const uint32_t sx = std::min(2 * x + dx, a.nWidth - 1), sy = std::min(2 * y + dy, a.nHeight - 1);
            sum += a.pixels[(size_t{sy} * a.nWidth + sx) * 4 + c];
          }
        // Adding 2 rounds to nearest with halves up: a sum of 10 gives 3, a sum of 9 gives 2. Four
        // 255s give 1022 / 4 = 255, so the byte cannot overflow.
        b.pixels[(size_t{y} * b.nWidth + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  return b;
}

// The 4x4 block at (bx, by), edge texels repeated for levels smaller than a block.
void Block(const RgbaImage& a, uint32_t bx, uint32_t by, uint8_t* pOut) {
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) {
      // On a 2 x 2 level the block's columns read source columns 0, 1, 1, 1, and its rows
      // likewise.
      const uint32_t sx = std::min(bx * 4 + x, a.nWidth - 1), sy = std::min(by * 4 + y, a.nHeight - 1);
      std::copy_n(&a.pixels[(size_t{sy} * a.nWidth + sx) * 4], 4, pOut + (y * 4 + x) * 4);
    }
}

// An interpolated-alpha block: end points the block's largest and smallest alpha (eight-value
// mode), each texel the nearest of the eight.
void AlphaBlock(const uint8_t* pPixels, uint8_t* pOut) {
  uint8_t lo = 255, hi = 0;
  for (int i = 0; i < 16; ++i) {
    lo = std::min(lo, pPixels[i * 4 + 3]);
    hi = std::max(hi, pPixels[i * 4 + 3]);
  }
  // The larger end point goes first: a decoder picks the eight-value mode when the first byte is
  // greater than the second.
  pOut[0] = hi;
  pOut[1] = lo;
  uint64_t bits = 0;
  // With equal end points the codes stay zero. Code 0 means the first end point in either mode, so
  // a flat block still decodes to its one alpha.
  if (hi > lo) {
    int values[8];
    values[0] = hi;
    values[1] = lo;
    // Codes 0 and 1 are the end points and 2 to 7 step from hi towards lo, rounded to nearest. For
    // 255 and 0, code 2 is 1533 / 7 = 219 and code 7 is 258 / 7 = 36.
    for (int k = 1; k <= 6; ++k) values[1 + k] = ((7 - k) * hi + k * lo + 3) / 7;
    for (int i = 0; i < 16; ++i) {
      const int a = pPixels[i * 4 + 3];
      int best = 0;
      for (int k = 1; k < 8; ++k)
        if (std::abs(values[k] - a) < std::abs(values[best] - a)) best = k;
      // Three bits a texel, the first texel lowest: 48 bits in all, which the loop below writes as
      // six bytes, low byte first. Texel 2 takes bits 6 to 8 and so straddles two bytes.
      bits |= static_cast<uint64_t>(best) << (3 * i);
    }
  }
  for (int i = 0; i < 6; ++i) pOut[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Parses a whole word as 32 bits and leaves *pOut alone on failure. Base 0 takes C prefixes, so
// "0x10" is 16 and "010" is 8. A minus sign is refused by hand because strtoul would accept and
// wrap it, and the range test matters where unsigned long has 64 bits.
bool Number(const std::string& s, uint32_t* pOut) {
  char* end = nullptr;
  // strtoul sets errno on overflow but does not clear it, so a stale value would refuse a good
  // number.
  errno = 0;
  const unsigned long v = std::strtoul(s.c_str(), &end, 0);
  if (s.empty() || s[0] == '-' || errno != 0 || end == s.c_str() || *end != 0 || v > 0xFFFFFFFFul) return false;
  *pOut = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

// *pOut is replaced as a whole, and only on success. The texture built here never gets an nId, so
// a caller that has already set one must put it back.
bool EncodeTexture(const RgbaImage& image, const std::string& format, uint32_t nLevels, const std::string& name,
                   QtxrTexture* pOut, std::string* pError, ColourFit fit) {
  const bool bDxt1 = format == "DXT1", bDxt5 = format == "DXT5";
  if (!bDxt1 && !bDxt5 && format != "A8R8G8B8") {
    *pError = name + ": unknown texture format '" + format + "' (A8R8G8B8, DXT1 or DXT5)";
    return false;
  }
  if (image.nWidth == 0 || image.nHeight == 0 || image.nWidth > 4096 || image.nHeight > 4096) {
    *pError = name + ": a texture is 1 to 4096 texels a side";
    return false;
  }
  // This binds the first level alone; smaller levels are filled out by Block. An 8 x 8 DXT1 chain
  // takes 4 + 1 + 1 + 1 blocks of 8 bytes, 56 in all.
  if ((bDxt1 || bDxt5) && ((image.nWidth % 4) || (image.nHeight % 4))) {
    *pError = name + ": a " + format + " texture's sides must be multiples of 4 (it is " +
              std::to_string(image.nWidth) + " x " + std::to_string(image.nHeight) + ")";
    return false;
  }
  const uint32_t nChain = FullChain(image.nWidth, image.nHeight);
  if (nLevels == 0) nLevels = nChain;
  if (nLevels > nChain) {
    *pError = name + ": " + std::to_string(nLevels) + " levels asked, the image has " + std::to_string(nChain);
    return false;
  }
  QtxrTexture t;
  t.nWidth = image.nWidth;
  t.nHeight = image.nHeight;
  t.format = format;
  t.nLevels = nLevels;
  RgbaImage level = image;
  for (uint32_t l = 0; l < nLevels; ++l) {
    // Halves the previous level's plain pixels, not its encoded blocks, so compression error does
    // not build up down the chain.
    if (l) level = Half(level);
    if (!bDxt1 && !bDxt5) {
      // A8R8G8B8 as a little-endian word: B, G, R, A bytes.
      for (size_t i = 0; i < level.pixels.size(); i += 4) {
        const uint8_t* p = &level.pixels[i];
        t.texels.insert(t.texels.end(), {p[2], p[1], p[0], p[3]});
      }
      continue;
    }
    const uint32_t bw = (level.nWidth + 3) / 4, bh = (level.nHeight + 3) / 4;
    for (uint32_t by = 0; by < bh; ++by) {
      for (uint32_t bx = 0; bx < bw; ++bx) {
        uint8_t px[64], enc[16], out[16];
        Block(level, bx, by, px);
        if (bDxt1) {
          // Opaque colour: alpha is not DXT1's, so no texel takes the transparent code.
          for (int i = 0; i < 16; ++i) px[4 * i + 3] = 255;
          squish::Compress(px, out, squish::kDxt1 | (fit == ColourFit::kCluster ? squish::kColourClusterFit
                                                                                 : squish::kColourRangeFit));
          t.texels.insert(t.texels.end(), out, out + 8);
        } else {
          // A DXT3 block is eight bytes of explicit alpha, then eight of colour. DXT5 keeps its
          // colour in the same place, so the second half is taken over and AlphaBlock supplies the
          // first.
          CBlockCompressor::CompressBlockDxt3(px, enc, CBlockCompressor::FLAG_RGBA);
          AlphaBlock(px, out);
          std::copy_n(enc + 8, 8, out + 8);
          t.texels.insert(t.texels.end(), out, out + 16);
        }
      }
    }
  }
  *pOut = std::move(t);
  return true;
}

// Blank lines and lines starting with '#' are skipped but still counted, so messages match the
// file. On failure *pOut keeps the textures read before the bad line, so callers must go by the
// return value.
bool ReadTextureList(const std::string& listPath, const std::string& text, std::vector<QtxrTexture>* pOut,
                     std::string* pError, std::vector<int>* pLines, ColourFit fit) {
  const std::filesystem::path folder = std::filesystem::path(listPath).parent_path();
  std::istringstream in(text);
  std::string line;
  int nLine = 0;
  uint64_t nTexels = 0, nBytes = 0;
  pOut->clear();
  if (pLines) pLines->clear();
  while (std::getline(in, line)) {
    ++nLine;
    const std::string where = listPath + ":" + std::to_string(nLine) + ": ";
    // Number stops at a NUL as at the end of the word, so an id with one inside would pass on its
    // first part.
    if (line.find('\0') != std::string::npos) {
      *pError = where + "a NUL byte";
      return false;
    }
    std::istringstream words(line);
    std::string id, file, format, levels, extra;
    if (!(words >> id) || id[0] == '#') continue;
    QtxrTexture t;
    uint32_t nLevels = 0;
    // Without LEVELS nLevels stays 0, which EncodeTexture takes as the full chain. A fifth word is
    // refused.
    if (!(words >> file >> format) || !Number(id, &t.nId) || (words >> levels && !Number(levels, &nLevels)) ||
        (words >> extra)) {
      *pError = where + "want 'ID FILE FORMAT [LEVELS]'";
      return false;
    }
    // Joining an absolute path with operator/ would drop the folder. The ".." test looks at the
    // text, so a name such as a..b.png is refused too.
    if (file.find("..") != std::string::npos || file[0] == '/') {
      *pError = where + "'" + file + "': a file inside the list's folder";
      return false;
    }
    if (pOut->size() >= kMaxTextures) {
      *pError = where + "more than " + std::to_string(kMaxTextures) + " textures";
      return false;
    }
    for (const QtxrTexture& o : *pOut)
      if (o.nId == t.nId) {
        *pError = where + "texture id " + id + " given twice";
        return false;
      }
    const std::string path = (folder / file).string();
    Bytes png;
    RgbaImage image;
    if (!ReadFileBytes(path, kMaxPngBytes, &png, pError)) {
      *pError = where + *pError;
      return false;
    }
    // The image's size from its header before it is decoded: the list's texels are bounded.
    if (png.size() >= 24 && std::memcmp(png.data() + 12, "IHDR", 4) == 0) {
      auto be32 = [&](size_t at) {
        return uint64_t{png[at]} << 24 | uint64_t{png[at + 1]} << 16 | uint64_t{png[at + 2]} << 8 | png[at + 3];
      };
      // A PNG has 8 signature bytes, then the first chunk's 4-byte length and 4-byte type, so
      // width starts at byte 16 and height at 20, both big-endian.
      const uint64_t w = be32(16), h = be32(20);
      if (w <= kMaxImageSide && h <= kMaxImageSide && nTexels + w * h > kMaxListTexels) {
        *pError = where + "the list's images pass " + std::to_string(kMaxListTexels) +
                  " texels (two of 4096 x 4096; " + file + " is " + std::to_string(w) + " x " + std::to_string(h) + ")";
        return false;
      }
    }
    if (!ReadPngRgba(png.data(), png.size(), path, &image, pError)) {
      *pError = where + *pError;
      return false;
    }
    // Counted again from the decoded image, since the header check above is passed over when the
    // file is short or has no IHDR at byte 12.
    nTexels += uint64_t{image.nWidth} * image.nHeight;
    if (nTexels > kMaxListTexels) {
      *pError = where + "the list's images pass " + std::to_string(kMaxListTexels) + " texels (two of 4096 x 4096)";
      return false;
    }
    // EncodeTexture overwrites t, id included, so the id is kept aside and restored after the
    // call.
    const uint32_t nId = t.nId;
    if (!EncodeTexture(image, format, nLevels, where + path, &t, pError, fit)) return false;
    t.nId = nId;
    nBytes += t.texels.size();
    if (nBytes > kMaxListImageBytes) {
      *pError = where + "the list's image block passes " + std::to_string(kMaxListImageBytes >> 20) + " MiB";
      return false;
    }
    pOut->push_back(std::move(t));
    if (pLines) pLines->push_back(nLine);
  }
  return true;
}

// Both outputs are complete in memory before one WriteFilesWhole call takes them. Returns 2 when
// the list or a texture is refused, 1 when writing fails.
int ImportTextures(const char* pszList, const char* pszPack, const char* pszData, ColourFit fit) {
  std::string error;
  Bytes list;
  std::vector<QtxrTexture> textures;
  if (!ReadFileBytes(pszList, kMaxListBytes, &list, &error) ||
      !ReadTextureList(pszList, std::string(list.begin(), list.end()), &textures, &error, nullptr, fit)) {
    std::fprintf(stderr, "assetimport: %s\n", error.c_str());
    return 2;
  }
  Bytes pack, data;
  if (!BuildQtxrPack(textures, &pack, &data)) {
    std::fprintf(stderr, "assetimport: %s: the textures do not make a pack\n", pszList);
    return 2;
  }
  if (!WriteFilesWhole({{pszPack, &pack}, {pszData, &data}}, &error)) {
    std::fprintf(stderr, "assetimport: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace assets
