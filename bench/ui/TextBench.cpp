// Glyph lookup and the line breaker on 4096-character texts: a sub-font's bucket lookup
// (`COrv7FontParam::FindGlyph`), the font manager's named lookup with kerning (`GetGlyph`) and a
// `std::unordered_map` from code to glyph over the same glyphs; the break test per character; and
// a whole wrapped layout of the text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/Text.h"
#include "ui/UIMemory.h"
#include "ui/UiTestFonts.h"
#include "ui/UiTestPackages.h"
#include "ui/text/Font.h"
#include "ui/text/LineBreak.h"

namespace {

constexpr int kLength = 4096;

// Printable ASCII (letters class 12, space 28) and 256 kana-range codes (class 13), so buckets
// hold two glyphs; every letter kerns against 'A'.
std::vector<uitest::Glyph> Glyphs() {
  std::vector<uitest::Glyph> v;
  for (uint16_t c = 0x20; c < 0x7F; ++c) {
    uitest::Glyph g{c};
    g.breakClass = c == ' ' ? 28 : 12;
    // Only B to Z carry the pair; A itself and the lower-case letters have none.
    if (c >= 'B' && c <= 'Z') g.kerning = {{'A', -32}};
    v.push_back(g);
  }
  for (uint16_t c = 0x3000; c < 0x3100; ++c) {
    uitest::Glyph g{c};
    g.breakClass = 13;
    v.push_back(g);
  }
  return v;
}

// Words of 3 to 9 letters between spaces, every fifth word in kana.
std::u16string Text() {
  std::u16string s;
  uint32_t x = 99;
  while (s.size() < kLength) {
    x = x * 1103515245u + 12345u;
    // Word length comes from bits 16 and up, the choice of kana from bits 8 and up of the same
    // draw, with a one in five chance.
    const int n = 3 + int((x >> 16) % 7);
    const bool bKana = (x >> 8) % 5 == 0;
    // The size is tested for each character, so the last word may be cut short and the text is
    // exactly 4096 long. Its codes are A to Z, space and 0x3000 to 0x30FF, all of which Glyphs
    // defines.
    for (int i = 0; i < n && s.size() < kLength; ++i) {
      x = x * 1103515245u + 12345u;
      s.push_back(bKana ? char16_t(0x3000 + (x >> 16) % 256) : char16_t('A' + (x >> 16) % 26));
    }
    if (s.size() < kLength) s.push_back(u' ');
  }
  return s;
}

// The UI memory is initialized before the package and font are loaded. The font is loaded against
// the manager and the package node, which live in the same object.
struct Fixture {
  std::unique_ptr<uitest::LoadedPackage> package;
  COrv7FontManager fonts;
  COrv7FontData font;
  std::u16string text = Text();
  Fixture() {
    COrv7UIMemory::Initialize();
    package = std::make_unique<uitest::LoadedPackage>(
        uitest::Package({uitest::Item(uitest::FontFile(0, {{"Main", Glyphs()}}))}));
    font.Load(&fonts, &package->node, -1);
  }
};

Fixture& Get() {
  // Shared by all the benchmarks here, so the font is loaded once, outside their timed loops.
  static Fixture f;
  return f;
}

void BM_FindGlyph(benchmark::State& state) {
  Fixture& f = Get();
  // The font is found by name once, ahead of the loop, so only the search inside the sub-font is
  // timed. The next benchmark passes the name on every call instead.
  const COrv7FontParam* p = f.fonts.FindFont("Main");
  for (auto _ : state) {
    for (char16_t c : f.text) benchmark::DoNotOptimize(p->FindGlyph(c));
  }
  state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_FindGlyph);

void BM_GetGlyphByName(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) {
    // Back to 0 on each pass, so the first character has no predecessor to kern against.
    uint32_t uPrevious = 0;
    for (char16_t c : f.text) {
      benchmark::DoNotOptimize(f.fonts.GetGlyph(c, "Main", uPrevious));
      uPrevious = c;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_GetGlyphByName);

void BM_UnorderedMap(benchmark::State& state) {
  Fixture& f = Get();
  const COrv7FontParam* p = f.fonts.FindFont("Main");
  std::unordered_map<uint32_t, const FontGlyph*> map;
  // Tries each 16-bit code and keeps those that have a glyph, so the map answers with the same
  // glyph pointers as FindGlyph.
  for (uint32_t c = 0; c < 0x10000; ++c)
    if (const FontGlyph* g = p->FindGlyph(c)) map.emplace(c, g);
  for (auto _ : state) {
    for (char16_t c : f.text) {
      auto it = map.find(c);
      benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second);
    }
  }
  state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_UnorderedMap);

void BM_BreakTest(benchmark::State& state) {
  Fixture& f = Get();
  std::vector<GlyphRef> refs;
  // Glyphs are looked up ahead of the timing, with no previous character, leaving only the break
  // test in the loop.
  for (char16_t c : f.text) refs.push_back(f.fonts.GetGlyph(c, "Main", 0));
  for (auto _ : state) {
    // The state passes from one test to the next, so it restarts on each pass together with the
    // null previous glyph.
    int32_t nState = COrv7TextLineBreak::kStartClass;
    const GlyphRef* pPrevious = nullptr;
    for (const GlyphRef& r : refs) {
      benchmark::DoNotOptimize(COrv7TextLineBreak::Test(&nState, pPrevious, &r));
      // Pointing into the vector is valid because refs no longer grows.
      pPrevious = &r;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_BreakTest);

void BM_LayoutWrapped(benchmark::State& state) {
  Fixture& f = Get();
  COrv7Text text;
  text.SetFontManager(&f.fonts);
  std::strncpy(text.GetStyle().m_acFontName, "Main", 32);
  text.GetStyle().m_values.uWordWrap = 1;
  text.GetStyle().m_values.nWidth = 4000;
  // One layout object is reused by all iterations. The counters are read from it after the loop,
  // before it is cleared.
  TextLayout layout;
  for (auto _ : state) {
    text.Layout(f.text.c_str(), &layout);
    benchmark::DoNotOptimize(layout.nGlyphs);
  }
  state.counters["glyphs"] = layout.nGlyphs;
  state.counters["lines"] = layout.nLines;
  ClearTextLayout(&layout);
  state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_LayoutWrapped);

}  // namespace
