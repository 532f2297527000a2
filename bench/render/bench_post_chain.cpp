// Recording one frame's post-process chain (the "PostProcess" buffer with depth of field, HDR
// and the flare, then the "FinalScene" buffer) against appending the same commands, one record
// each, to a std::vector. Reports the commands and bytes of a frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "render/PostProcessChain.h"
#include "render/PostProcessScene.h"
#include "render/RenderPass.h"

namespace {

// Sets up a post-process slot with a scene and a sun, then times recording its two command buffers
// or copying the same commands into a vector. Chain owns the setup and registers it through static
// setters, so only one Chain should live at a time. Commands splits a finished recording into its
// records, which gives the first benchmark its count and the second its input.
SPostProcessSunView g_sun;
bool BenchSun(const void*, SPostProcessSunView* p) {
  *p = g_sun;
  return true;
}

// The slot keeps working on state, so state is declared first: it is built before the slot and
// destroyed after it.
struct Chain {
  SRenderPassPostProcessState state;
  PostProcessSceneSlot slot{&state};
  PostProcessScene scene;
  Chain() {
    slot.Init(SPostProcessPackages());
    SetPostProcessSunReader(&BenchSun);
    g_sun.uFlags = 1;
    g_sun.fIntensity = 1.0f;
    g_sun.fSize = 10.0f;
    scene.m_pSunData = &g_sun;
    scene.m_uFlags = 1 | 2 | 8;
    scene.m_afSunScreen[3] = 1.0f;
    scene.m_block.uChanged = 1;
    PostProcessSceneSlot::SetScene(&scene);
  }
  ~Chain() {
    // The scene and the reader were registered outside this object, so both are cleared before the
    // members they rely on go away.
    PostProcessSceneSlot::SetScene(nullptr);
    SetPostProcessSunReader(nullptr);
    slot.Release();
  }
};

// The commands of a recording as (offset, size) pairs: each is a code word and its arguments.
std::vector<std::pair<size_t, size_t>> Commands(const VirtualGPU::DirectXCommandBuffer& b) {
  std::vector<std::pair<size_t, size_t>> out;
  const uint8_t* p = b.GetData();
  const size_t n = b.GetRecordedSize(), P = sizeof(void*);
  auto Word = [&](size_t o) {
    uint32_t u;
    std::memcpy(&u, p + o, 4);
    return u;
  };
  // Rounds a payload up to a whole number of 4-byte words: 10 becomes 12.
  auto Pad = [](size_t x) { return (x + 3) & ~size_t{3}; };
  for (size_t o = 0; o + 4 <= n;) {
    const uint32_t c = Word(o);
    // Counts the code word itself; each case adds its arguments. P is the size of a pointer stored
    // in the stream, so code 0 takes 4 + 4 + 8 = 16 bytes on a 64-bit build.
    size_t s = 4;
    switch (c) {
      case 0: s += 4 + P; break;
      case 1: case 10: case 11: case 16: case 17: s += P; break;
      case 2: case 15: s += 8; break;
      case 3: case 5: s += 16; break;
      case 4: s += 24; break;
      case 6: s += 4 + P; break;
      case 7: case 8: s += 12; break;
      case 9: s += 24; break;
      // The second argument counts 16-byte entries: a count of 3 makes 4 + 8 + 48 = 60 bytes.
      case 12: case 13: s += 8 + size_t{Word(o + 8)} * 16; break;
      case 14: s += 12 + P; break;
      // The payload is the product of two arguments, padded: 4 times 20 gives 4 + 16 + 80 + 4 =
      // 104 bytes. A wrong size here would make the walk read the next code from the middle of a
      // record.
      case 18: s += 16 + Pad(size_t{Word(o + 8)} * Word(o + 16)) + 4; break;
      case 19: s += 4 + Pad(Word(o + 4)); break;
      case 20: break;
      default: return out;  // the end
    }
    out.emplace_back(o, s);
    o += s;
  }
  return out;
}

void BM_RecordPostChainFrame(benchmark::State& state) {
  Chain c;
  size_t nCommands = 0, nBytes = 0;
  for (auto _ : state) {
    VirtualGPU::CD3DCommandBuffer* a = c.slot.Record();
    VirtualGPU::CD3DCommandBuffer* b = c.slot.RecordFinalScene(-16);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    c.slot.ToggleHalf();
  }
  for (int32_t h = 0; h < 2; ++h) {
    const VirtualGPU::DirectXCommandBuffer* p = c.slot.GetPostProcessBuffer(h)->m_pBuffer;
    const VirtualGPU::DirectXCommandBuffer* f = c.slot.GetFinalSceneBuffer(h)->m_pBuffer;
    // Assigned rather than summed, so the counters describe a single frame, the one in half 1.
    nCommands = Commands(*p).size() + Commands(*f).size();
    nBytes = p->GetRecordedSize() + f->GetRecordedSize();
  }
  state.counters["commands"] = static_cast<double>(nCommands);
  state.counters["bytes"] = static_cast<double>(nBytes);
}
BENCHMARK(BM_RecordPostChainFrame)->Unit(benchmark::kMicrosecond);

// The same commands appended to a vector of fixed records (the vector keeps its capacity).
void BM_AppendSameCommandsToVector(benchmark::State& state) {
  Chain c;
  c.slot.Record();
  c.slot.RecordFinalScene(-16);
  struct Record {
    uint8_t ab[96];
  };
  // These pointers lead into the slot's own buffers. They hold because c outlives the loop and
  // nothing is recorded again.
  std::vector<std::pair<const uint8_t*, size_t>> commands;
  for (const VirtualGPU::DirectXCommandBuffer* b :
       {c.slot.GetPostProcessBuffer(0)->m_pBuffer, c.slot.GetFinalSceneBuffer(0)->m_pBuffer})
    for (const auto& [o, s] : Commands(*b)) commands.emplace_back(b->GetData() + o, s < 96 ? s : 96);
  std::vector<Record> out;
  for (auto _ : state) {
    out.clear();
    for (const auto& [p, s] : commands) {
      Record r;
      std::memcpy(r.ab, p, s);
      out.push_back(r);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["commands"] = static_cast<double>(commands.size());
}
BENCHMARK(BM_AppendSameCommandsToVector)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
