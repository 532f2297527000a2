// The words of the map's material and texture records that the GPU layer reads. Both come from
// map data, so the GPU layer range-checks what it takes from them.
#pragma once
#include <cstdint>

namespace ORV {

struct SMapMaterialRecord {
  uint16_t nCullIndex;  // 0 to 3
};

struct SMapTextureRecord {
  uint32_t auWord[6];  // word 0: engine texture id; word 5: level-of-detail bias (float bits)
};

}  // namespace ORV
