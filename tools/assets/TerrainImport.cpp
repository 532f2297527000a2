/*
 * Turns a terrain description and the three PNGs it names into height blocks, tile blocks, an
 * atlas texture and an optional radar texture, then into files. ImportTerrain parses the
 * description, loads the images, and fills pOut only once their sizes fit. Heights and tiles share
 * one block numbering, with block 0 for the ground outside the map. The radar comes last because
 * its shading needs the highest height found while the height blocks were filled.
 * ImportTerrainFiles adds the reading, packing and writing, and writes nothing before everything
 * is built.
 */
#include "TerrainImport.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "AssetFiles.h"
#include "PngImage.h"
#include "TextureImport.h"

namespace assets {

namespace {

// Applied to the file read and again to the text in ImportTerrain, so a direct caller meets the
// same limit.
constexpr size_t kMaxDescriptionBytes = 1u << 16;
constexpr size_t kMaxPngBytes = 64u << 20;
// Samples a block side: 64 cells have 65 edges, and neighbouring blocks both store the row or
// column they share.
constexpr uint32_t kSide = kTerrainBlockSamples + 1;
// The radar map: texels a side, and how far from the world's origin its square may reach.
constexpr uint32_t kRadarTexels = 256;
constexpr double kRadarReach = 131072.0;

// Copies the float in host byte order; memcpy because the byte buffer promises no float alignment.
// The caller keeps at + 4 within the buffer.
void PutF(std::vector<uint8_t>& b, size_t at, float f) { std::memcpy(&b[at], &f, 4); }

// Takes the string only if strtod uses all of it, so "12m", "nan" and "1e999" fail and leave *pOut
// alone. The empty string needs its own test: there strtod's end pointer equals the string's end.
bool Number(const std::string& s, double* pOut) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size() || errno != 0 || !std::isfinite(v)) return false;
  *pOut = v;
  return true;
}

// nMax is inclusive. Parsing goes through Number, so "3.0" and "3e0" count as 3, while "2.5" and
// "-1" are refused.
bool Whole(const std::string& s, uint32_t nMax, uint32_t* pOut) {
  double v = 0;
  if (!Number(s, &v) || v < 0 || v > nMax || v != std::floor(v)) return false;
  *pOut = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

bool ImportTerrain(const std::string& descriptionPath, const std::string& text, TerrainItems* pOut,
                   std::string* pError) {
  *pOut = TerrainItems{};
  const std::filesystem::path folder = std::filesystem::path(descriptionPath).parent_path();
  std::string files[3];  // heights, colours, atlas
  // These starting values lie outside what the parser accepts, so after the loop they show that a
  // line was missing.
  double fScale = -1.0;
  uint32_t ox = kTerrainGrid, oz = kTerrainGrid, nOutside = kAtlasCells, uTextureId = 0;
  // Left unset until a class line fills a cell; read an entry only where abClass is true.
  int classRgb[kAtlasCells][3];
  bool abClass[kAtlasCells] = {};
  double afRadar[3] = {0.0, 0.0, 0.0};  // the radar map's square: centre x, z and side
  bool bRadar = false;
  std::istringstream in(text);
  std::string line;
  int nLine = 0;
  // Reports the line being parsed (0 before the first) and empties the output.
  auto fail = [&](const std::string& why) {
    *pError = descriptionPath + ":" + std::to_string(nLine) + ": " + why;
    *pOut = TerrainItems{};
    return false;
  };
  if (text.size() > kMaxDescriptionBytes) return fail("larger than 64 KiB");
  while (std::getline(in, line)) {
    ++nLine;
    std::istringstream w(line);
    std::string key;
    // Blank lines and lines starting with '#' are skipped but still counted. A '#' after the
    // values is no comment: it becomes an extra argument and the line is refused.
    if (!(w >> key) || key[0] == '#') continue;
    std::vector<std::string> a;
    for (std::string s; w >> s;) a.push_back(s);
    // The numbers index files and must match the order of kNames below. A repeated key is no
    // error; the later line replaces the earlier one.
    const int nFile = key == "heights" ? 0 : key == "colours" ? 1 : key == "atlas" ? 2 : -1;
    if (nFile >= 0) {
      // Any ".." is refused, even inside a name such as "a..b.png". Words read by >> are never
      // empty, so a[0][0] exists.
      if (a.size() != 1 || a[0].find("..") != std::string::npos || a[0][0] == '/')
        return fail("want '" + key + " FILE' (a file inside the description's folder)");
      files[nFile] = (folder / a[0]).string();
    } else if (key == "scale") {
      if (a.size() != 1 || !Number(a[0], &fScale) || fScale <= 0 || fScale > 1.0)
        return fail("want 'scale METRES' (metres a height unit, above 0 and at most 1)");
    } else if (key == "origin") {
      // Only the first block's cell is checked here; whether the whole map fits is tested once the
      // height map's size is known.
      if (a.size() != 2 || !Whole(a[0], kTerrainGrid - 1, &ox) || !Whole(a[1], kTerrainGrid - 1, &oz))
        return fail("want 'origin X Z' (the grid cell of the height map's first block, 0 to 15)");
    } else if (key == "class") {
      uint32_t c, rgb[3];
      if (a.size() != 4 || !Whole(a[0], kAtlasCells - 1, &c) || !Whole(a[1], 255, &rgb[0]) ||
          !Whole(a[2], 255, &rgb[1]) || !Whole(a[3], 255, &rgb[2]))
        return fail("want 'class CELL R G B' (cell 0 to 6, colour bytes)");
      for (int k = 0; k < 3; ++k) classRgb[c][k] = static_cast<int>(rgb[k]);
      abClass[c] = true;
    } else if (key == "outside") {
      if (a.size() != 1 || !Whole(a[0], kAtlasCells - 1, &nOutside)) return fail("want 'outside CELL' (0 to 6)");
    } else if (key == "radar") {
      if (a.size() != 3 || !Number(a[0], &afRadar[0]) || !Number(a[1], &afRadar[1]) || !Number(a[2], &afRadar[2]) ||
          std::fabs(afRadar[0]) > kRadarReach || std::fabs(afRadar[1]) > kRadarReach || afRadar[2] < 1000.0 ||
          afRadar[2] > 2 * kRadarReach)
        return fail("want 'radar X Z SIZE' (the radar map's centre and side in metres, the side 1000 to 262144)");
      bRadar = true;
    } else if (key == "texture") {
      char* end = nullptr;
      errno = 0;
      // Base 0 takes decimal, 0x hexadecimal and leading-0 octal, so "42", "0x2A" and "052" all
      // give 42. The '-' test is needed because strtoul would wrap a negative number instead of
      // failing. With a wrong argument count end stays null, and the size test below stops before
      // it is read.
      const unsigned long v = a.size() == 1 ? std::strtoul(a[0].c_str(), &end, 0) : 0;
      if (a.size() != 1 || errno != 0 || *end != 0 || v == 0 || v > 0xFFFFFFFFul || a[0][0] == '-')
        return fail("want 'texture ID' (the atlas's texture id, not 0)");
      uTextureId = static_cast<uint32_t>(v);
    } else {
      return fail("unknown key '" + key + "'");
    }
  }
  // What the description lacks is named without a line.
  auto lacks = [&](const std::string& what) {
    *pError = descriptionPath + ": no '" + what + "' line";
    *pOut = TerrainItems{};
    return false;
  };
  const char* const kNames[3] = {"heights", "colours", "atlas"};
  for (int i = 0; i < 3; ++i)
    if (files[i].empty()) return lacks(std::string(kNames[i]) + " FILE");
  if (fScale < 0) return lacks("scale METRES");
  if (ox >= kTerrainGrid) return lacks("origin X Z");
  if (nOutside >= kAtlasCells) return lacks("outside CELL");
  if (!uTextureId) return lacks("texture ID");
  // Without a class the nearest-colour search would find no candidate and leave every map tile at
  // cell 0.
  bool bAnyClass = false;
  for (bool b : abClass) bAnyClass |= b;
  if (!bAnyClass) return lacks("class CELL R G B");

  Bytes bytes;
  Gray16Image heights;
  RgbaImage colours, atlas;
  // One buffer serves the files in turn, each decoded before the next is read; the first failure
  // stops the chain with its own message in pError.
  if (!ReadFileBytes(files[0], kMaxPngBytes, &bytes, pError) ||
      !ReadPngGray16(bytes.data(), bytes.size(), files[0], &heights, pError) ||
      !ReadFileBytes(files[1], kMaxPngBytes, &bytes, pError) ||
      !ReadPngRgba(bytes.data(), bytes.size(), files[1], &colours, pError) ||
      !ReadFileBytes(files[2], kMaxPngBytes, &bytes, pError) ||
      !ReadPngRgba(bytes.data(), bytes.size(), files[2], &atlas, pError)) {
    *pOut = TerrainItems{};
    return false;
  }
  // The height map: n blocks a side, 64 n + 1 samples; the grid cells it covers inside the grid.
  const uint32_t n = (heights.nWidth - 1) / kTerrainBlockSamples;
  // The division rounds down, so multiplying back catches odd sizes: 129 gives n = 2 and 2 * 64 +
  // 1 = 129, while 130 also gives 2 and is refused.
  if (heights.nWidth != heights.nHeight || n == 0 || heights.nWidth != n * kTerrainBlockSamples + 1) {
    *pError = files[0] + ": a height map is square, 64 n + 1 samples a side (this is " +
              std::to_string(heights.nWidth) + " x " + std::to_string(heights.nHeight) + ")";
    return false;
  }
  // Block numbers are stored in one byte with block 0 taken, so n = 15 passes with 226 blocks and
  // n = 16 would need 257.
  if (ox + n > kTerrainGrid || oz + n > kTerrainGrid || n * n + 1 > 255) {
    *pError = files[0] + ": " + std::to_string(n) + " blocks a side from the origin pass the 16 x 16 grid";
    return false;
  }
  if (atlas.nWidth != kAtlasWidth || atlas.nHeight != kAtlasHeight) {
    *pError = files[2] + ": an atlas is " + std::to_string(kAtlasWidth) + " x " + std::to_string(kAtlasHeight) +
              " texels (7 cells of 512 with 8-texel borders)";
    return false;
  }
  // Height blocks: block 0 the flat ground outside the map (height 0), then the map's blocks.
  // The PNG's first row is the north edge (the smallest z: north is -z), its first column the west
  // edge (the smallest x); a block's rows run along +z, so the image's rows follow the blocks' rows.
  const uint32_t nBlocks = n * n + 1;
  // A block takes 65 * 65 * 4 = 16900 bytes, and the last 4 bytes hold the highest height. For n =
  // 1 that is 2 * 16900 + 4 = 33804. The zero fill is what makes block 0 flat.
  pOut->heights.assign(size_t{nBlocks} * kSide * kSide * 4 + 4, 0);
  // Grid cells the map does not cover keep 0 and so refer to block 0.
  pOut->heightIndex.assign(kTerrainGrid * kTerrainGrid, 0);
  float fHighest = 0.0f;
  for (uint32_t bz = 0; bz < n; ++bz) {
    for (uint32_t bx = 0; bx < n; ++bx) {
      // Numbers run west to east, then north to south: with n = 2, bx = 0 and bz = 1 give block 3.
      // With origin 7 7 its index entry is (7 + 1) * 16 + 7 = 135.
      const uint32_t k = 1 + bz * n + bx;
      pOut->heightIndex[(oz + bz) * kTerrainGrid + ox + bx] = static_cast<uint8_t>(k);
      for (uint32_t r = 0; r < kSide; ++r) {
        // Steps by 64, not 65, so row 64 of one block and row 0 of the next read the same image
        // row and their heights agree along the seam.
        const uint32_t py = bz * kTerrainBlockSamples + r;
        for (uint32_t c = 0; c < kSide; ++c) {
          const uint32_t px = bx * kTerrainBlockSamples + c;
          const float h = static_cast<float>(heights.samples[size_t{py} * heights.nWidth + px] * fScale);
          fHighest = std::max(fHighest, h);
          PutF(pOut->heights, (size_t{k} * kSide * kSide + size_t{r} * kSide + c) * 4, h);
        }
      }
    }
  }
  PutF(pOut->heights, size_t{nBlocks} * kSide * kSide * 4, fHighest);
  pOut->fHighest = fHighest;
  // Tiles: each 1024 m tile takes the atlas cell whose class colour is nearest the colour map's
  // mean over it (the colour map spans the height map's area, its first row north).
  pOut->tileIndex.assign(kTerrainGrid * kTerrainGrid, 0);
  pOut->tiles.assign(size_t{nBlocks} * kTerrainTiles * kTerrainTiles * 2, 0);
  auto put = [&](uint32_t b, uint32_t j, uint32_t k, uint32_t cell) {
    const size_t at = (size_t{b} * kTerrainTiles * kTerrainTiles + j * kTerrainTiles + k) * 2;
    pOut->tiles[at] = static_cast<uint8_t>(cell);  // atlas cell; pack 0 in the high byte
    pOut->tiles[at + 1] = 0;
  };
  // Fills tile block 0, which the grid cells outside the map refer to through their zero index.
  for (uint32_t j = 0; j < kTerrainTiles; ++j)
    for (uint32_t k = 0; k < kTerrainTiles; ++k) put(0, j, k, nOutside);
  const uint32_t nTilesSide = n * kTerrainTiles;
  for (uint32_t bz = 0; bz < n; ++bz) {
    for (uint32_t bx = 0; bx < n; ++bx) {
      const uint32_t b = 1 + bz * n + bx;
      pOut->tileIndex[(oz + bz) * kTerrainGrid + ox + bx] = static_cast<uint8_t>(b);
      for (uint32_t j = 0; j < kTerrainTiles; ++j) {
        for (uint32_t k = 0; k < kTerrainTiles; ++k) {
          const uint32_t tx = bx * kTerrainTiles + k, tz = bz * kTerrainTiles + j;
          // Texels x0 up to but not including x1 belong to the tile: 100 texels over 8 tiles give
          // tile 3 the range 37 to 49. With fewer texels than tiles the range can come out empty
          // (4 texels, tile 2: 1 to 1), so it is widened to one texel; otherwise count would be 0.
          const uint32_t x0 = tx * colours.nWidth / nTilesSide, x1 = std::max(x0 + 1, (tx + 1) * colours.nWidth / nTilesSide);
          // Colour rows from the north, as the tiles' z.
          const uint32_t y0 = tz * colours.nHeight / nTilesSide, y1 = std::max(y0 + 1, (tz + 1) * colours.nHeight / nTilesSide);
          double sum[3] = {0, 0, 0};
          for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x)
              for (int c = 0; c < 3; ++c) sum[c] += colours.pixels[(size_t{y} * colours.nWidth + x) * 4 + c];
          const double count = double(y1 - y0) * double(x1 - x0);
          uint32_t best = 0;
          double bestDistance = 1e30;
          for (uint32_t c = 0; c < kAtlasCells; ++c) {
            if (!abClass[c]) continue;
            double d = 0;
            // Squared distance between the mean colour and the class colour; alpha plays no part.
            for (int q = 0; q < 3; ++q) d += std::pow(sum[q] / count - classRgb[c][q], 2);
            // The strict comparison gives a tie to the lower cell number.
            if (d < bestDistance) bestDistance = d, best = c;
          }
          put(b, j, k, best);
        }
      }
    }
  }
  std::string name = files[2];
  if (!EncodeTexture(atlas, "DXT1", kAtlasLevels, name, &pOut->atlas, pError)) {
    *pOut = TerrainItems{};
    return false;
  }
  pOut->atlas.nId = uTextureId;
  // Adding 1 would wrap to 0, an id the texture line refuses.
  if (bRadar && uTextureId == 0xFFFFFFFFu) {
    *pError = descriptionPath + ": the radar map takes the texture id after the atlas's; 0xFFFFFFFF has none";
    *pOut = TerrainItems{};
    return false;
  }
  if (bRadar) {
    // The radar's north-fixed map: the square's texels from the colour map as painted (its first
    // row north), lit by the height over the highest, the outside cell's class colour (black
    // without one) where the square passes the height map.
    RgbaImage radar;
    radar.nWidth = radar.nHeight = kRadarTexels;
    // Filled with 255 because the loop below writes only R, G and B, which leaves alpha opaque.
    radar.pixels.assign(size_t{kRadarTexels} * kRadarTexels * 4, 255);
    // Height samples lie 128 m apart, so a block is 64 * 128 = 8192 m wide.
    const double fMapMetres = double(n) * kTerrainBlockSamples * 128.0;
    // World position of the map's north-west corner. The world's origin is the middle of the grid:
    // cell 8 starts at 0, cell 7 at -8192 and cell 0 at -65536.
    const double x0 = (double(ox) - 8.0) * 8192.0, z0 = (double(oz) - 8.0) * 8192.0;
    const double fStep = afRadar[2] / kRadarTexels;
    for (uint32_t j = 0; j < kRadarTexels; ++j) {
      for (uint32_t i = 0; i < kRadarTexels; ++i) {
        // Centre of the texel, measured from the map's west edge. With 'radar 0 0 2560' a step is
        // 10 m, so texel 0 lies at world x -1275, which is 6917 m into a map starting at cell 7.
        const double x = afRadar[0] - afRadar[2] * 0.5 + (i + 0.5) * fStep - x0;
        const double z = afRadar[1] - afRadar[2] * 0.5 + (j + 0.5) * fStep - z0;
        uint8_t* t = &radar.pixels[(size_t{j} * kRadarTexels + i) * 4];
        // The far edges count as outside, which keeps the colour and height indices below in
        // range. Negative values must go too, since converting them to unsigned is undefined.
        if (x < 0.0 || z < 0.0 || x >= fMapMetres || z >= fMapMetres) {
          for (int c = 0; c < 3; ++c) t[c] = abClass[nOutside] ? static_cast<uint8_t>(classRgb[nOutside][c]) : 0;
          continue;
        }
        const auto cx = static_cast<uint32_t>(x / fMapMetres * colours.nWidth);
        const auto cz = static_cast<uint32_t>(z / fMapMetres * colours.nHeight);
        const uint8_t* rgb = &colours.pixels[(size_t{cz} * colours.nWidth + cx) * 4];
        // Takes the sample at the north-west corner of the height cell, with no blending between
        // samples.
        const auto hx = static_cast<uint32_t>(x / 128.0), hz = static_cast<uint32_t>(z / 128.0);
        const double h = heights.samples[size_t{hz} * heights.nWidth + hx] * fScale;
        // Brightness runs from 0.75 at height 0 to 1 at the highest point: a colour byte of 200 at
        // half height becomes 200 * 0.875 = 175. An entirely flat map at height 0 would divide by
        // zero, so it takes 0.75 throughout.
        const double fLight = 0.75 + 0.25 * (fHighest > 0.0f ? h / fHighest : 0.0);
        for (int c = 0; c < 3; ++c) t[c] = static_cast<uint8_t>(std::min(255.0, rgb[c] * fLight));
      }
    }
    if (!EncodeTexture(radar, "DXT1", 1, descriptionPath + " (radar)", &pOut->radar, pError)) {
      *pOut = TerrainItems{};
      return false;
    }
    pOut->radar.nId = uTextureId + 1;
    // Set only after the radar has been encoded; ImportTerrainFiles relies on it to decide whether
    // to pack and write the radar.
    pOut->bRadar = true;
  }
  return true;
}

// Returns 2 when the input cannot be read, imported or packed, 1 when writing fails and 0 on
// success.
int ImportTerrainFiles(const char* pszDescription, const char* pszPrefix) {
  std::string error;
  Bytes text;
  TerrainItems t;
  if (!ReadFileBytes(pszDescription, kMaxDescriptionBytes, &text, &error) ||
      !ImportTerrain(pszDescription, std::string(text.begin(), text.end()), &t, &error)) {
    std::fprintf(stderr, "assetimport: %s\n", error.c_str());
    return 2;
  }
  Bytes pack, data;
  // The atlas and the radar each get a pack of their own, whose two buffers become the .qtxr and
  // .qtxd files.
  if (!BuildQtxrPack({t.atlas}, &pack, &data)) {
    std::fprintf(stderr, "assetimport: %s: the atlas does not make a pack\n", pszDescription);
    return 2;
  }
  Bytes radarPack, radarData;
  if (t.bRadar && !BuildQtxrPack({t.radar}, &radarPack, &radarData)) {
    std::fprintf(stderr, "assetimport: %s: the radar map does not make a pack\n", pszDescription);
    return 2;
  }
  const std::string p = pszPrefix;
  // The list holds pointers to the buffers, not copies, so t, the packs and their data must stay
  // alive and unchanged until WriteFilesWhole returns.
  std::vector<OutputFile> files = {{p + "_height_index", &t.heightIndex}, {p + "_heights", &t.heights},
                                   {p + "_tile_index", &t.tileIndex},     {p + "_tiles", &t.tiles},
                                   {p + "_atlas.qtxr", &pack},            {p + "_atlas.qtxd", &data}};
  if (t.bRadar) {
    files.push_back({p + "_radar.qtxr", &radarPack});
    files.push_back({p + "_radar.qtxd", &radarData});
  }
  // All outputs go in one call, so that a failure does not leave new height files beside old tile
  // files.
  if (!WriteFilesWhole(files, &error)) {
    std::fprintf(stderr, "assetimport: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace assets
