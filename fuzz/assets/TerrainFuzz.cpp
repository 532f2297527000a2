// Input: a u32 split, then a height-map PNG and a colour PNG (the rest). Imported with a fixed
// description and a valid atlas beside them in a scratch folder: an accepted terrain's items hold
// whole blocks, every height finite, at least 0 and at most the highest, every block number and
// tile cell one of those written or described, the radar's map one whole DXT1 image; the
// collision field built from them answers finite heights. A refusal names a file of the scratch folder.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>

#include "TerrainImport.h"
#include "physics/collision/CollisionHeightField.h"

namespace {

std::filesystem::path Scratch() {
  static const std::filesystem::path p = [] {
    std::filesystem::path d = std::filesystem::temp_directory_path() / ("orv-fuzz-terrain-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return p;
}

void Save(const std::string& name, const uint8_t* p, size_t n) {
  std::ofstream((Scratch() / name).string(), std::ios::binary).write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t split;
  std::memcpy(&split, data, 4);
  data += 4;
  size -= 4;
  split = size ? split % (static_cast<uint32_t>(size) + 1) : 0;
  Save("h.png", data, split);
  Save("c.png", data + split, size - split);
  // A valid atlas (the importer's own size), written once.
  static const bool bAtlas = [] {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = assets::kAtlasWidth;
    image.height = assets::kAtlasHeight;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> px(size_t{image.width} * image.height * 3, 100);
    return png_image_write_to_file(&image, (Scratch() / "a.png").string().c_str(), 0, px.data(), 0, nullptr) != 0;
  }();
  if (!bAtlas) std::abort();
  const std::string description = (Scratch() / "terrain.txt").string();
  const std::string text =
      "heights h.png\ncolours c.png\natlas a.png\nscale 0.02\norigin 7 7\nclass 2 190 175 120\nclass 3 70 120 50\n"
      "outside 0\ntexture 0x22000001\nradar 0 0 60000\n";
  assets::TerrainItems t;
  std::string error;
  if (!assets::ImportTerrain(description, text, &t, &error)) {
    if (error.find(Scratch().string()) != 0) std::abort();
    return 0;
  }
  // The radar's map: one DXT1 level of 256 x 256 texels under the next texture id.
  if (!t.bRadar || t.radar.nWidth != 256 || t.radar.nHeight != 256 || t.radar.texels.size() != 256 * 256 / 2 ||
      t.radar.nId != 0x22000002u)
    std::abort();
  const size_t nBlockBytes = 65 * 65 * 4;
  if (t.heights.size() < nBlockBytes + 4 || (t.heights.size() - 4) % nBlockBytes != 0) std::abort();
  const size_t nBlocks = (t.heights.size() - 4) / nBlockBytes;
  for (size_t i = 0; i + 4 < t.heights.size(); i += 4) {
    float h;
    std::memcpy(&h, &t.heights[i], 4);
    if (!std::isfinite(h) || h < 0 || h > t.fHighest) std::abort();
  }
  for (uint8_t k : t.heightIndex)
    if (k >= nBlocks) std::abort();
  for (size_t i = 0; i < t.tiles.size(); i += 2)
    if (t.tiles[i] != 0 && t.tiles[i] != 2 && t.tiles[i] != 3) std::abort();
  COrv7CollisionHeightField field;
  field.Build(t.heightIndex.data(), reinterpret_cast<const float*>(t.heights.data()),
              static_cast<uint32_t>(t.heights.size() - 4), 2);
  for (uint32_t k = 0; k < 16; ++k) {
    const zylib::Vector4 p{-8192.0f + 512.0f * k + 128.0f, 5000.0f, -8192.0f + 384.0f * k + 128.0f, 1.0f};
    const COrv7CollisionHeightBlock* b = field.GetBlockAt(p);
    if (!b || !std::isfinite(b->HeightAt(p))) std::abort();
  }
  return 0;
}
