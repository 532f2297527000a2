// The terrain importer: a 16-bit grayscale PNG height map, a colour PNG and an atlas PNG into the
// map package's terrain items: the height-block index (256 bytes, one block number a grid cell of
// the 16 x 16 grid), the height blocks (65 x 65 floats each, rows along +z, then the highest
// height), the tile-block index and tile words (8 x 8 tiles of 1024 m a block: atlas cell and pack),
// and the atlas texture (DXT1). The collision height field is built by the game from the same
// index and blocks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "QtxrTool.h"

namespace assets {

constexpr uint32_t kTerrainGrid = 16;         // blocks a side of the map's grid
constexpr uint32_t kTerrainBlockSamples = 64;  // height cells a block (65 samples a side)
constexpr uint32_t kTerrainTiles = 8;          // tiles a block side
constexpr uint32_t kAtlasCells = 7;            // atlas cells (one row of 7 cells of 528 texels)
constexpr uint32_t kAtlasWidth = 7 * 528, kAtlasHeight = 528;
// Mip levels of the atlas: its cells' 8-texel borders keep one texel at the fourth level, so no
// level's filter reads a neighbouring cell.
constexpr uint32_t kAtlasLevels = 4;

struct TerrainItems {
  std::vector<uint8_t> heightIndex, heights, tileIndex, tiles;
  QtxrTexture atlas;
  float fHighest = 0.0f;
  // The radar's north-fixed map image (DXT1, 256 x 256) over the description's radar square.
  QtxrTexture radar;
  bool bRadar = false;
};

// Reads the description (lines "heights FILE", "colours FILE", "atlas FILE", "scale METRES",
// "origin X Z", "class CELL R G B", "outside CELL", "texture ID", and "radar X Z SIZE" for the
// radar's map image over that square; files beside it) and its PNGs;
// false with "FILE:LINE: why" or "FILE: offset N: why".
bool ImportTerrain(const std::string& descriptionPath, const std::string& text, TerrainItems* pOut,
                   std::string* pError);

// The whole import: the items as PREFIX_height_index, PREFIX_heights, PREFIX_tile_index,
// PREFIX_tiles, PREFIX_atlas.qtxr and PREFIX_atlas.qtxd (with a radar square PREFIX_radar.qtxr and
// PREFIX_radar.qtxd too), all or none; returns the exit code.
int ImportTerrainFiles(const char* pszDescription, const char* pszPrefix);

}  // namespace assets
