/*
 * Times the memory pool against malloc and the loading of a movie image against a bare memcpy of
 * the same bytes. The movie benches share one input path: BigMovieText writes a textual
 * description, Movie has BuildMovie turn it into a binary image, and the bench then copies, loads
 * or converts that image. The description comes in two byte orders, and the big-endian one feeds
 * the conversion bench. Images are built before the timed loops, and a failed build, load or
 * preparation aborts the program, so no failed step is reported as a time.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vexil/ByteOrder.h"
#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/MovieFormat.h"
#include "vxbmovie/VxbWriter.h"

namespace {

constexpr int kBlocks = 1000;

void BM_PoolAllocFree(benchmark::State& state) {
  vexil::MemoryFunctions fns;
  vexil::DefaultMemoryFunctions(&fns);
  vexil::AllocWrapper backing(fns);
  // Draws on backing, so it is declared after it and destroyed before it.
  vexil::MemoryContext ctx(&backing);
  const size_t n = size_t(state.range(0));
  std::vector<void*> blocks(kBlocks);
  for (auto _ : state) {
    // All 1000 blocks are live together before the first is freed, so the allocator cannot just
    // hand the same block back each time. They are freed in allocation order, as in BM_MallocFree.
    for (void*& p : blocks) p = vexil::Allocate(&ctx, n);
    benchmark::DoNotOptimize(blocks.data());
    for (void* p : blocks) vexil::Free(p);
  }
  state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_PoolAllocFree)->Arg(8)->Arg(24)->Arg(56);

void BM_MallocFree(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  std::vector<void*> blocks(kBlocks);
  for (auto _ : state) {
    for (void*& p : blocks) p = std::malloc(n);
    benchmark::DoNotOptimize(blocks.data());
    for (void* p : blocks) std::free(p);
  }
  state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_MallocFree)->Arg(8)->Arg(24)->Arg(56);

// A movie of about a megabyte: tables, shapes with meshes, texts and a long root timeline.
std::string BigMovieText(bool bBig) {
  // The flag changes the header line alone; everything after it is the same text for both byte
  // orders.
  std::string t = bBig ? "header be\n" : "header\n";
  t += "chunk StringTable\n u32 2000\n";
  for (int i = 0; i < 2000; ++i) t += " str \"name" + std::to_string(i) + "\"\n";
  t += "chunk ColorTable\n u32 256\n";
  for (int i = 0; i < 256; ++i) t += " i16 256 256 256 256\n";
  t += "chunk MatrixTable\n u32 512\n";
  for (int i = 0; i < 512; ++i) t += " f32 1 0 0 1 10 20\n";
  t += "chunk RectTable\n u32 16\n";
  for (int i = 0; i < 16; ++i) t += " f32 0 0 10 10\n";
  t += "chunk ActionTable\n u32 500\n";
  for (int i = 0; i < 500; ++i) t += " block 96 02 00 08 00 1c 96 02 00 08 01 00\n";
  t += "chunk TextStringTable\n u32 1\n u32 0 0 0\n bytes 00 00 00 00 00 00 00 00\n";
  t += "chunk FontTable\n u32 1\n u32 0 0 0 0\n bytes 00 00 00 00\n";
  const int kShapes = 400, kFrames = 3000;
  t += "chunk ContentBegin\n u32 0\nchunk MovieProperties\n u32 0 0 0 " + std::to_string(kShapes + 1) +
       " 0 " + std::to_string(kShapes + 1) + "\n u16 0 0\n f32 30 0 0 640 480\n";
  t += "chunk DefinitionCounts\n u32 " + std::to_string(kShapes) + " 0 1 0 0 0 0 0\n";
  // The counts written here must match the rows appended below: 64 vertex rows and 96 indices. k %
  // 64 keeps each index on an existing vertex, so k = 64 goes back to 0 and k = 95 gives 31.
  std::string mesh = " u32 0\n u16 0 64\n u32 96\n";
  for (int v = 0; v < 64; ++v) mesh += " f32 1 2 3 4\n";
  for (int k = 0; k < 96; ++k) mesh += " u16 " + std::to_string(k % 64) + "\n";
  for (int i = 0; i < kShapes; ++i) {
    t += "chunk DefineShape\n u32 " + std::to_string(i) + " 0 0 0 2\n";
    // Two copies of the mesh follow each shape, matching the 2 that ends its DefineShape line,
    // which makes 800 meshes in all.
    t += "chunk ShapeMesh\n" + mesh + "chunk ShapeMesh\n" + mesh;
  }
  // The shapes take the numbers 0 to 399, so the sprite gets 400, the next free one.
  t += "chunk DefineSprite\n u32 " + std::to_string(kShapes) + " 0 0 0 " + std::to_string(kFrames) + " 0\n u16 64 0\n";
  // Each frame announces 3 entries and writes three: a place, an action and a modify. The
  // remainders keep references inside the tables built above: frame 2999 uses shape 199, matrix
  // 439 and action 499.
  for (int f = 0; f < kFrames; ++f) {
    t += "chunk ShowFrame\n u32 0 3\n";
    t += "chunk PlaceObject\n u32 " + std::to_string(f % kShapes) + " 0 0 -1\n u16 1 0 1 0 0\n u8 0 0\n u32 " +
         std::to_string(f % 512) + " -1 -1 0 0\n";
    t += "chunk DoAction\n u32 " + std::to_string(f % 500) + "\n u8 0\n";
    t += "chunk ModifyObject\n u32 0x80000000 -1 -1\n u16 1\n";
  }
  // Puts one more table ahead of the content. The search has to find its marker, since insert
  // throws when given npos.
  t.insert(t.find("chunk ContentBegin"), "chunk TranslateTable\n u32 1\n f32 0 0\n");
  return t + "chunk End\n";
}

std::vector<uint8_t> Movie(bool bBig) {
  std::vector<uint8_t> out;
  if (!vxbmovie::BuildMovie(BigMovieText(bBig), out)) std::abort();
  return out;
}

void BM_MemcpyImage(benchmark::State& state) {
  const std::vector<uint8_t> image = Movie(false);
  std::vector<uint8_t> copy(image.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), image.data(), image.size());
    // Makes the compiler treat the copied bytes as read, so the memcpy cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(image.size()));
}
BENCHMARK(BM_MemcpyImage);

void BM_LoadMovie(benchmark::State& state) {
  std::vector<uint8_t> image = Movie(false);
  vexil::MemoryFunctions fns;
  vexil::DefaultMemoryFunctions(&fns);
  vexil::AllocWrapper backing(fns);
  vexil::MemoryContext ctx(&backing);
  for (auto _ : state) {
    vexil::MovieData* p = vexil::LoadMovieData(&ctx, image.data(), image.size());
    if (!p) std::abort();
    // The contents are torn down first, while the block is still valid; Free then returns the
    // block itself.
    vexil::DestroyMovieData(p);
    vexil::Free(p);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(image.size()));
}
BENCHMARK(BM_LoadMovie);

// Each round converts a fresh copy of the big-endian image (the copy is part of the time).
void BM_CopyAndConvertMovie(benchmark::State& state) {
  const std::vector<uint8_t> big = Movie(true);
  std::vector<uint8_t> work(big.size());
  for (auto _ : state) {
    std::memcpy(work.data(), big.data(), big.size());
    vexil::ChunkIterator it;
    it.pImage = work.data();
    it.nImageSize = work.size();
    // Fills in the iterator that SwapMovieChunks goes on to use, so it must run first. It also has
    // to report the image as swapped, or the round would time a conversion that was not needed.
    if (vexil::PrepareMovieImage(it) != 0 || !it.bSwapped) std::abort();
    // Works on the copy, leaving big in its original byte order for the next round.
    vexil::SwapMovieChunks(it);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(big.size()));
}
BENCHMARK(BM_CopyAndConvertMovie);

}  // namespace

BENCHMARK_MAIN();
