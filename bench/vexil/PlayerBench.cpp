// A player's step (advance and render) over 1k and 10k display objects, reported against the
// 33 ms UI step; text layout against a plain std::string scan of the same text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "vexil/DynamicText.h"
#include "vexil/Memory.h"
#include "vexil/Renderer.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vxbmovie/VxbWriter.h"

namespace {

constexpr double kUiStepSeconds = 1.0 / 30.0;

class NullRenderer : public vexil::Renderer {
public:
  void SetPlayer(vexil::Player*) override {}
  void SetMovie(vexil::Movie*) override {}
  void SetZ(float) override {}
  void SetMatrix(const float* p) override { benchmark::DoNotOptimize(p); }
  void SetColorTransform(const int16_t*) override {}
  void SetFill(const vexil::InternedName*, int32_t, const int16_t*, bool) override {}
  void DrawTriangles(uint16_t, const void* p, uint32_t, const uint16_t*, const float*) override {
    benchmark::DoNotOptimize(p);
  }
  void BeginText() override {}
  void SetFont(const void*, float, const int16_t*) override {}
  float GetGlyphAdvance(const char*) override { return 16.0f; }
  void DrawGlyph(const char*, float, float) override {}
  void EndText() override {}
  void BeginMask() override {}
  void EndMask() override {}
  void BeginMasked() override {}
  void EndMasked() override {}
  void PushBlendMode(uint16_t) override {}
  void PopBlendMode() override {}
};

// A root of two frames: frame 1 places n shapes, one a depth, each moved by its own matrix;
// frame 2 modifies every one. The timeline loops, so every other step rebuilds the list.
std::string ManyShapes(int n) {
  std::string t = "header\nchunk StringTable\n u32 1\n str \"\"\n";
  t += "chunk ColorTable\n u32 1\n i16 256 128 64 256\n";
  t += "chunk MatrixTable\n u32 2\n f32 1 0 0 1 10 20\n f32 2 0 0 2 5 5\n";
  t += "chunk RectTable\n u32 1\n f32 0 0 10 10\n";
  t += "chunk ContentBegin\n u32 0\nchunk MovieProperties\n u32 0 0 0 2 0 2\n u16 0 0\n f32 30 0 0 640 480\n";
  t += "chunk DefinitionCounts\n u32 1 0 1 0 0 0 0 0\n";
  t += "chunk DefineShape\n u32 1 0 0 0 1\n";
  t += "chunk ShapeMesh\n u32 0\n u16 0 3\n u32 3\n f32 0 0 0 0 10 0 1 0 10 10 1 1\n u16 0 1 2\n";
  t += "chunk DefineSprite\n u32 2 0 0 0 2 0\n u16 " + std::to_string(n) + " 0\n";
  t += "chunk ShowFrame\n u32 0 " + std::to_string(n) + "\n";
  for (int i = 0; i < n; ++i)
    t += "chunk PlaceObject\n u32 1 " + std::to_string(i + 1) + " 0 -1\n u16 1 0 " + std::to_string(i) +
         " 0 0\n u8 0 0\n u32 0 -1 -1 0 0\n";
  t += "chunk ShowFrame\n u32 0 " + std::to_string(n) + "\n";
  for (int i = 0; i < n; ++i) t += "chunk ModifyObject\n u32 1 0 -1\n u16 " + std::to_string(i) + "\n";
  t += "chunk End\n";
  return t;
}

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
