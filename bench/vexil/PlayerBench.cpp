// A player's step (advance and render) over 1k and 10k display objects, reported against the
// 33 ms UI step; text layout against a plain std::string scan of the same text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "BenchMovies.h"
#include "vexil/DynamicText.h"
#include "vexil/Memory.h"
#include "vexil/Renderer.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vxbmovie/VxbWriter.h"

namespace {

constexpr double kUiStepSeconds = 1.0 / 30.0;

using bench_movies::ManyShapes;
using bench_movies::NullRenderer;

void BM_PlayerStep(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<uint8_t> image;
  if (!vxbmovie::BuildMovie(ManyShapes(n), image)) {
    state.SkipWithError("movie");
    return;
  }
  vexil::MemoryFunctions fns;
  vexil::DefaultMemoryFunctions(&fns);
  vexil::System* s = vexil::CreateSystemWithFunctions(fns);
  NullRenderer renderer;
  s->m_pRenderer = &renderer;
  vexil::Movie* m = s->LoadMovie("m", image.data(), image.size(), 0);
  vexil::Player* p = m ? s->CreatePlayer(m, 0) : nullptr;
  if (!p) {
    state.SkipWithError("player");
    vexil::DestroySystem(s);
    return;
  }
  p->SetFrameBase(30.0f);
  p->Advance();
  for (auto _ : state) {
    p->Advance();
    p->Render();
  }
  state.counters["objects"] = double(n);
  // How many player steps fit in one 33 ms UI step.
  state.counters["per_ui_step"] =
      benchmark::Counter(double(state.iterations()) * kUiStepSeconds, benchmark::Counter::kIsRate);
  s->DestroyPlayer(p);
  s->UnloadMovie("m");
  vexil::DestroySystem(s);
}
BENCHMARK(BM_PlayerStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// About 8 KB of words, line ends and tags.
std::string LayoutText() {
  std::string t;
  for (int i = 0; t.size() < 8192; ++i) {
    t += "word";
    t += char('a' + i % 26);
    t += (i % 11 == 0) ? "\r\n" : (i % 17 == 0) ? "<b>x</b> " : " ";
  }
  return t;
}

void BM_TextLayout(benchmark::State& state) {
  const std::string text = LayoutText();
  std::vector<vexil::TextLine> lines;
  lines.reserve(4096);
  for (auto _ : state) {
    lines.clear();
    float fWidest = 0.0f;
    vexil::BreakLines(vexil::LayoutInput{text.data(), text.size(), 400.0f, 0.0f, false}, lines,
                      [](const char*) { return 16.0f; }, &fWidest);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TextLayout);

// The same text scanned by std::string for its line ends and tags, counting characters.
void BM_StringScan(benchmark::State& state) {
  const std::string text = LayoutText();
  for (auto _ : state) {
    size_t nBreaks = 0, nChars = 0;
    for (size_t i = 0; i < text.size();) {
      const size_t j = text.find_first_of("\r\n<", i);
      const size_t nEnd = j == std::string::npos ? text.size() : j;
      nChars += nEnd - i;
      if (j == std::string::npos) break;
      if (text[j] == '<') {
        const size_t k = text.find('>', j);
        i = k == std::string::npos ? text.size() : k + 1;
      } else {
        ++nBreaks;
        i = j + 1;
      }
    }
    benchmark::DoNotOptimize(nBreaks + nChars);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_StringScan);

}  // namespace
