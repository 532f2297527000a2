// What the player benches draw into and play: a renderer that draws nothing (what it is handed
// kept from the optimiser) and a root sprite of many shapes.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "vexil/Renderer.h"

namespace bench_movies {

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
inline std::string ManyShapes(int n) {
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

}  // namespace bench_movies
