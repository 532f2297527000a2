// A 512 x 512 recolour (eight levels, 1367 work items of up to 16 blocks) on a job queue of five
// workers against a queue of one, in batches of 256 jobs as the player texture blender submits
// them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/JobManager.h"
#include "engine/model/PlayerTextureBlender.h"
#include "render/CompressBlocks.h"

namespace {

using ORV::COrv7BlendColorEditTextureJob;
using ORV::SOrv7BlendWorkItem;

// The items hold raw pointers into the three byte vectors and params, so none of the vectors may
// be resized once the items exist.
struct Levels {
  std::vector<uint8_t> dest, mask1, mask2;
  std::vector<SOrv7BlendWorkItem> items;
  float params[24] = {};
};

// The blocks of every level one after another, split as the blender splits them.
Levels& Make() {
  // Built on the first call and shared by both worker counts; being static, it never moves under
  // the items' pointers.
  static Levels l;
  if (!l.items.empty()) return l;
  std::vector<uint32_t> blocks;
  size_t total = 0;
  // Edges of 512 down to 4 give levels of 16384, 4096, 1024, 256, 64, 16, 4 and 1 blocks, 21845 in
  // total at 16 bytes each.
  for (uint32_t d = 512; d > 2; d /= 2) {
    blocks.push_back((d / 4) * (d / 4));
    total += blocks.back();
  }
  l.dest.resize(total * 16);
  l.mask1.resize(total * 16);
  l.mask2.resize(total * 16);
  uint32_t s = 99;
  std::vector<uint8_t> px(64);
  for (size_t b = 0; b < total; ++b) {
    // The top byte of a generator with a fixed seed, so each run compresses the same pixels.
    for (uint8_t& v : px) v = static_cast<uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
    CompressBlocks(&l.dest[b * 16], px.data(), 16, 1);
    for (int i = 0; i < 16; ++i) {
      l.mask1[b * 16 + i] = static_cast<uint8_t>(s >> (i % 24));
      l.mask2[b * 16 + i] = static_cast<uint8_t>(s >> ((i + 5) % 24));
    }
  }
  const uint32_t c[6] = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x80808000, 0x20406000, 0xC0A08000};
  ORV::COrv7PlayerTextureBlender::MakeColourParameters(c, l.params);
  size_t at = 0;
  for (uint32_t b : blocks) {
    // A level is cut into items of 16 blocks, and a smaller one becomes a single item: 1024 blocks
    // make 64 items, 4 blocks make one. The larger counts are powers of 4, so nothing is left
    // over.
    const uint32_t n = b > 16 ? 16 : b;
    const uint32_t k = b > 16 ? b / 16 : 1;
    for (uint32_t m = 0; m < k; ++m) {
      const size_t o = (at + m * n) * 16;
      l.items.push_back({&l.dest[o], &l.mask1[o], &l.mask2[o], n * 16, l.params, 96, n, 1});
    }
    at += b;
  }
  return l;
}

void BM_Blend512(benchmark::State& state) {
  Levels& l = Make();
  const int32_t nWorkers = static_cast<int32_t>(state.range(0));
  uint8_t table[6] = {};
  // Only the first nWorkers entries are set, and the rest stay 0. The table has six entries, which
  // bounds the argument.
  for (int32_t i = 0; i < nWorkers; ++i) table[i] = 15;
  JobQueue q;
  q.Create(264, 0x4000, table, nullptr, "TextureBlendJob");
  std::vector<COrv7BlendColorEditTextureJob> jobs(256);
  for (auto _ : state) {
    for (size_t next = 0; next < l.items.size();) {
      const size_t n = l.items.size() - next < 256 ? l.items.size() - next : 256;
      for (size_t i = 0; i < n; ++i) {
        jobs[i].Set(l.items[next + i]);
        q.Push(&jobs[i]);
      }
      // The next batch reuses the same 256 job objects, so the queue must be idle before any of
      // them is set again. The 1367 items make five full batches and one of 87.
      next += n;
      while (!q.IsIdle()) std::this_thread::yield();
    }
  }
  q.Shutdown();
  state.counters["items"] = static_cast<double>(l.items.size());
}
BENCHMARK(BM_Blend512)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
