// Terrain items of a map package built in memory: height blocks, tile words, texture packs with
// their atlas size, and engine calls that record instead of creating textures.
#pragma once
#include <cstring>
#include <map>
#include <vector>

#include "MapTestPackages.h"
#include "d3d9/d3d9.h"
#include "file/resource/ResourceDpl.h"
#include "game/map/MapMesh.h"

namespace terraintest {

// A pack item: 40 bytes with the atlas width and height at bytes 36 and 38.
inline std::vector<uint8_t> PackItem(uint16_t uWidth, uint16_t uHeight) {
  std::vector<uint8_t> v(40, 0);
  std::memcpy(&v[36], &uWidth, 2);
  std::memcpy(&v[38], &uHeight, 2);
  return v;
}

// B blocks of 65 x 65 heights (block b: f(b, row, column)) and the highest height.
template <class F>
std::vector<uint8_t> Heights(uint32_t uBlocks, float fHighest, F f, uint32_t uExtra = 0) {
  std::vector<uint8_t> v(uBlocks * COrv7MapMesh::kHeightBlockBytes + 4 + uExtra, 0);
  for (uint32_t b = 0; b < uBlocks; ++b)
    for (uint32_t r = 0; r < 65; ++r)
      for (uint32_t c = 0; c < 65; ++c) {
        const float h = f(b, r, c);
        std::memcpy(&v[(b * 4225 + r * 65 + c) * 4], &h, 4);
      }
  std::memcpy(&v[uBlocks * COrv7MapMesh::kHeightBlockBytes], &fHighest, 4);
  return v;
}

struct Terrain {
  std::vector<uint8_t> heightIndex = std::vector<uint8_t>(256, 0);
  std::vector<uint8_t> heights;
  std::vector<uint8_t> tileIndex = std::vector<uint8_t>(256, 0);
  std::vector<uint16_t> tiles;  // per tile block, row outer, column inner
  std::vector<std::vector<uint8_t>> packs;
  std::vector<uint8_t> areaGrid;
  uint32_t uModels = 0;

  ORV::DplBuildItem Build() const {
    std::vector<ORV::DplBuildItem> main(21, maptest::Data({}));
    main[4] = maptest::Data(heightIndex);
    main[5] = maptest::Data(heights);
    main[8] = maptest::Data(tileIndex);
    std::vector<uint8_t> t(tiles.size() * 2);
    if (!tiles.empty()) std::memcpy(t.data(), tiles.data(), t.size());
    main[9] = maptest::Data(t);
    if (!areaGrid.empty()) main[18] = maptest::Data(areaGrid);
    std::vector<ORV::DplBuildItem> p;
    for (const auto& pack : packs) p.push_back(maptest::Package({maptest::Data(pack), maptest::Data({1})}));
    main[16] = maptest::Package(p);
    std::vector<ORV::DplBuildItem> m;
    for (uint32_t i = 0; i < uModels; ++i) m.push_back(maptest::Data({1, 2, 3, 4}));
    main[19] = maptest::Package(m);
    main[20] = maptest::Package();
    return maptest::Package({maptest::Package(main)});
  }
};

// A package held in memory for a test.
struct Held {
  ORV::DplBuiltPackage built;
  ORV::COrv7ResourceDpl r;
  explicit Held(const ORV::DplBuildItem& root) {
    ORV::BuildDplPackage(root, built);
    r.SetupMemory(&built.header, built.blocks.data());
    r.GetPackage()->Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size()));
  }
  const CDplPackage* Get() { return r.GetPackage(); }
};

// What the recording engine calls saw.
struct Record {
  std::vector<uint32_t> packSizes;
  std::vector<bool> relocated;
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> textureSize;
  std::map<uint32_t, uint32_t> textureFormat;
  std::map<uint32_t, std::vector<float>> texels;
  std::vector<uint32_t> renderable{D3DFMT_R32F, D3DFMT_G32R32F, D3DFMT_A32B32G32R32F};
  std::vector<uint32_t> models;
  std::vector<uint32_t> releasedModels;
  std::vector<uint32_t> releasedGroups;
  std::vector<std::pair<uint32_t, std::vector<float>>> detailDraws;
};
inline Record& Rec() {
  static Record s;
  return s;
}

inline const SMapMeshOps& RecordingOps() {
  static const SMapMeshOps ops{
      [](void*, uint32_t uSize, void*, uint32_t, bool bRelocate) {
        Rec().packSizes.push_back(uSize);
        Rec().relocated.push_back(bRelocate);
      },
      [](uint32_t f) -> int32_t {
        for (uint32_t r : Rec().renderable)
          if (r == f) return 1;
        return 0;
      },
      [](uint32_t id, uint32_t w, uint32_t h, uint32_t f) {
        Rec().textureSize[id] = {w, h};
        Rec().textureFormat[id] = f;
      },
      [](uint32_t id, uint32_t* pPitch) -> void* {
        auto it = Rec().textureSize.find(id);
        if (it == Rec().textureSize.end()) return nullptr;
        const uint32_t uFloats = COrv7MapMesh::HeightTexelFloats();
        // A lock keeps the texels, as the device's does; a new texture starts at -1.
        std::vector<float>& v = Rec().texels[id];
        const size_t n = static_cast<size_t>(it->second.first) * it->second.second * uFloats;
        if (v.size() != n) v.assign(n, -1.0f);
        *pPitch = it->second.first * uFloats * 4;
        return v.data();
      },
      [](uint32_t) {},
      [](const void*, uint32_t, uint32_t id) { Rec().models.push_back(id); },
      [](uint32_t id) { Rec().releasedModels.push_back(id); },
      [](uint32_t g) { Rec().releasedGroups.push_back(g); },
      [](uint32_t id, const float* p, uint32_t) { Rec().detailDraws.push_back({id, {p[0], p[1], p[2], p[3]}}); }};
  return ops;
}

// Installs the recording calls with fresh records; height textures are made again.
inline void InstallRecordingOps() {
  Rec() = Record();
  COrv7MapMesh::ForgetHeightTextures();
  SetMapMeshOps(&RecordingOps());
}

}  // namespace terraintest
