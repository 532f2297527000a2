/*
 * Times filling the height textures of an 81-block view through COrv7MapMesh::CopyHeights against
 * a memcpy of equal size. Both benchmarks use one static Data, which holds the source heights, the
 * block list and a texture for each block, and both report its byte total.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/map/MapMesh.h"

namespace {

// The 81 blocks of a view by level, seams and direction, as the pools hand them out: the
// camera block, its ring at level 0, ring 2 at levels 1 and 2, rings 3 and 4 at levels 2 and 3.
struct Block {
  uint32_t uLevel;
  bool bSeams;
  int32_t dx, dz;
};
std::vector<Block> ViewBlocks() {
  std::vector<Block> v;
  v.push_back({0, false, 0, 0});
  for (int i = 0; i < 8; ++i) v.push_back({0, true, i % 3 - 1, 1});
  for (int i = 0; i < 9; ++i) v.push_back({1, true, 2, i % 5 - 2});
  for (int i = 0; i < 7; ++i) v.push_back({2, false, -2, i % 5 - 2});
  for (int i = 0; i < 6; ++i) v.push_back({2, true, 3, i - 3});
  for (int i = 0; i < 50; ++i) v.push_back({3, false, 4, i % 9 - 4});
  return v;
}

// Samples along a block's edge: 65, 33, 17 and 9 for levels 0 to 3.
uint32_t Side(uint32_t uLevel) { return 64u / (1u << uLevel) + 1; }

struct Data {
  std::vector<uint8_t> heights = std::vector<uint8_t>(COrv7MapMesh::kHeightBlockBytes);
  std::vector<Block> blocks = ViewBlocks();
  std::vector<std::vector<float>> textures;
  size_t nBytes = 0;
  Data() {
    // 4,225 is 65 * 65, a full level 0 block. The floats go in by memcpy because the source is a
    // byte buffer.
    for (uint32_t i = 0; i < 4225; ++i) {
      const float f = static_cast<float>(i % 97) * 3.5f;
      std::memcpy(&heights[4 * i], &f, 4);
    }
    for (const Block& b : blocks) {
      textures.emplace_back(static_cast<size_t>(Side(b.uLevel)) * Side(b.uLevel));
      // Comes to 55,633 floats, or 222,532 bytes: 9 blocks each at levels 0 and 1, 13 at level 2
      // and 50 at level 3.
      nBytes += textures.back().size() * 4;
    }
  }
};
Data& TheData() {
  static Data s;
  return s;
}

void BM_HeightCopyWithSeams(benchmark::State& state) {
  Data& d = TheData();
  for (auto _ : state) {
    for (size_t i = 0; i < d.blocks.size(); ++i) {
      const Block& b = d.blocks[i];
      COrv7MapMesh::CopyHeights(d.heights.data(), b.uLevel, d.textures[i].data(), 1, Side(b.uLevel), b.bSeams, b.dx,
                                b.dz);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.nBytes));
}
BENCHMARK(BM_HeightCopyWithSeams);

void BM_MemcpySameBytes(benchmark::State& state) {
  Data& d = TheData();
  for (auto _ : state) {
    // Reads the start of the source in one run for each block, so the byte count matches but no
    // samples are skipped.
    for (size_t i = 0; i < d.blocks.size(); ++i) std::memcpy(d.textures[i].data(), d.heights.data(), d.textures[i].size() * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.nBytes));
}
BENCHMARK(BM_MemcpySameBytes);

}  // namespace

BENCHMARK_MAIN();
