/*
 * Measures what a HUD frame of 2,000 draw commands costs to record, to record and execute, and to
 * copy as plain bytes, and times a character conversion loop besides. The frame benchmarks share
 * the one renderer that Renderer() builds, and RecordFrame() refills it from BeginFrame() on.
 * FrameImages() records a frame and notes where each command lies in the arena, which feeds the
 * heap and memcpy benchmarks. Those pointers refer to the renderer's own memory, so no new frame
 * may be recorded while they are in use.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/math/ScreenSize.h"
#include "file/resource/LightAllocator.h"
#include "ui/HudRenderer.h"
#include "ui/TextDataList.h"
#include "ui/UIDrawContext.h"

namespace {

using Vec2 = zylib::Vector2;
constexpr int kCommands = 2000;

// Built on the first call and kept for the whole process, so setup falls outside the timed loops.
// Text 1 is added here because RecordFrame() draws its labels by that id.
COrv7HudRenderer& Renderer() {
  static std::unique_ptr<COrv7HudRenderer> s_r = [] {
    zylib::SetScreenSize(1920.0f, 1080.0f);
    auto r = std::make_unique<COrv7HudRenderer>();
    r->Initialize();
    r->SetLanguage("EN");
    r->GetTextList().Add(1, "EN", u"ALT 1200 SPD 450");
    return r;
  }();
  return *s_r;
}

// 300 markers (a sprite and three bracket lines each), 600 radar blips (sprites), 50 texts and
// 150 grid lines: 2,000 commands over two targets and three layers.
void RecordFrame(COrv7HudRenderer& r) {
  r.BeginFrame();
  const int16_t rect[4] = {0, 0, 32, 32};
  int n = 0;
  // Spreads commands evenly by a running count: the slot flips on each one and the layer moves on
  // every second one, so (slot, layer) repeats after six: (0,0), (1,0), (0,1), (1,1), (0,2),
  // (1,2).
  auto place = [&] {
    r.m_nTargetSlot = n & 1;
    r.m_nLayer = (n >> 1) % 3;
    ++n;
  };
  for (int i = 0; i < 300; ++i) {
    const float x = static_cast<float>(i * 4 % 1280), y = static_cast<float>(i * 7 % 720);
    place();
    r.DrawSprite(rect, {32, 32}, 5, 0xFF00FF00, 0, 4, 1, {1, 1}, {x, y}, 1.0f, true, true);
    for (int k = 0; k < 3; ++k) {
      const Vec2 br[3] = {{-8, -8}, {-12, -8}, {-12, -4}};
      place();
      r.DrawLines(br, 3, 0xFF00FF00, 1, {x, y}, true);
    }
  }
  for (int i = 0; i < 600; ++i) {
    place();
    // The integer division puts the blips in three rows of 200: i = 450 lands at x = 50, y = 6.
    r.DrawSprite(rect, {4, 4}, 6, 0xFFFF0000, static_cast<float>(i), 4, 1, {1, 1},
                 {static_cast<float>(i % 200), static_cast<float>(i / 200 * 3)}, 0.5f, false, false);
  }
  for (int i = 0; i < 50; ++i) {
    place();
    const HudTextParam p = {u"42", 2};
    r.DrawLabelText(1, {100, static_cast<float>(i * 12)}, 0xFFFFFFFF, 1, &p, 1, -1, true, true);
  }
  for (int i = 0; i < 150; ++i) {
    const Vec2 seg[2] = {{0, static_cast<float>(i)}, {200, static_cast<float>(i)}};
    place();
    r.DrawLines(seg, 2, 0x8000FF00, 1, {0, 0}, false);
  }
}

void BM_HudFrameRecord(benchmark::State& state) {
  COrv7HudRenderer& r = Renderer();
  for (auto _ : state) {
    RecordFrame(r);
    benchmark::DoNotOptimize(r.GetCommandCount());
  }
  // The reported rates use kCommands, so a change to RecordFrame() that alters the count has to
  // change the constant too, or the run is marked as an error.
  if (r.GetCommandCount() != kCommands) state.SkipWithError("frame is not 2,000 commands");
  state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_HudFrameRecord);

void BM_HudFrameRecordExecute(benchmark::State& state) {
  COrv7HudRenderer& r = Renderer();
  COrv7UIDrawContext ctx;
  for (auto _ : state) {
    RecordFrame(r);
    ctx.Clear();
    // One pass for each of the two slot values that place() deals out.
    r.Execute(&ctx, 0);
    r.Execute(&ctx, 1);
    benchmark::DoNotOptimize(ctx.GetBatches().size());
  }
  state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_HudFrameRecordExecute);

// The same frame's command images, each sized by the next command's start.
struct Images {
  std::vector<const uint8_t*> starts;
  std::vector<uint32_t> sizes;
  const uint8_t* base;
  uint32_t used;
};
Images FrameImages() {
  COrv7HudRenderer& r = Renderer();
  RecordFrame(r);
  Images im;
  im.base = r.GetArena()->GetBase();
  im.used = r.GetArena()->GetSize() - r.GetArena()->GetFree();
  for (uint32_t i = 0; i < r.GetCommandCount(); ++i) im.starts.push_back(reinterpret_cast<const uint8_t*>(r.GetCommand(i)));
  for (size_t i = 0; i < im.starts.size(); ++i) {
    // A command ends where the next begins and the last ends at the used size, so the commands
    // must lie in the arena in index order. Starts 0 and 96 with 160 bytes used give sizes 96 and
    // 64.
    const uint8_t* end = i + 1 < im.starts.size() ? im.starts[i + 1] : im.base + im.used;
    im.sizes.push_back(static_cast<uint32_t>(end - im.starts[i]));
  }
  return im;
}

void BM_HeapCommandsInVector(benchmark::State& state) {
  const Images im = FrameImages();
  std::vector<void*> cmds;
  for (auto _ : state) {
    // clear() keeps the capacity, so after the first iteration the vector no longer grows and the
    // heap calls and copies dominate.
    cmds.clear();
    for (size_t i = 0; i < im.starts.size(); ++i) {
      void* p = ::operator new(im.sizes[i]);
      std::memcpy(p, im.starts[i], im.sizes[i]);
      cmds.push_back(p);
    }
    benchmark::DoNotOptimize(cmds.data());
    for (void* p : cmds) ::operator delete(p);
  }
  state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_HeapCommandsInVector);

void BM_MemcpyFrameBytes(benchmark::State& state) {
  const Images im = FrameImages();
  std::vector<uint8_t> out(im.used);
  for (auto _ : state) {
    std::memcpy(out.data(), im.base, im.used);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCommands);
  state.SetBytesProcessed(state.iterations() * im.used);
}
BENCHMARK(BM_MemcpyFrameBytes);

void BM_ConvertChar(benchmark::State& state) {
  COrv7HudTextCharaConv conv;
  conv.SetParam(0, u"1200", 4);
  std::vector<uint32_t> codes;
  // 43 codes less the five left out gives 38; the five added below bring the list back to 43.
  for (uint32_t c = 0xF400; c <= 0xF42A; ++c)
    if (c != 0xF410 && c != 0xF41B && c != 0xF419 && c != 0xF41A && c != 0xF42A) codes.push_back(c);
  for (uint32_t c : {0xF201u, 0xF110u, 0xF212u, uint32_t('A'), uint32_t('7')}) codes.push_back(c);
  char16_t out[16];
  for (auto _ : state) {
    for (uint32_t c : codes) benchmark::DoNotOptimize(conv.ConvertChar(c, out, 16));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codes.size()));
}
BENCHMARK(BM_ConvertChar);

}  // namespace
