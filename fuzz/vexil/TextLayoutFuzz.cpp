// Arbitrary bytes as the text of a field: the first byte picks the width, alignment and
// auto-size of a text field of a small movie, the rest is its UTF-8 text with tags. The field
// lays out and draws; the renderer's glyph advance follows the characters. The line breaker
// runs on the same bytes alone, and every line must lie inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vexil/DynamicText.h"
#include "vexil/FieldMovie.h"
#include "vexil/Memory.h"
#include "vexil/Renderer.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"

namespace {

volatile uint32_t g_nSink;

float Advance(const char* p) {
  // Every byte of the character up to its terminator is read.
  uint32_t h = 0;
  size_t n = std::strlen(p);
  if (n > 7) std::abort();  // a NUL byte of the text is an empty character
  for (size_t i = 0; i < n; ++i) h = h * 31 + uint8_t(p[i]);
  return float(h % 24);
}

class Renderer : public vexil::Renderer {
public:
  void SetPlayer(vexil::Player*) override {}
  void SetMovie(vexil::Movie*) override {}
  void SetZ(float) override {}
  void SetMatrix(const float*) override {}
  void SetColorTransform(const int16_t*) override {}
  void SetFill(const vexil::InternedName*, int32_t, const int16_t*, bool) override {}
  void DrawTriangles(uint16_t, const void*, uint32_t, const uint16_t*, const float*) override {}
  void BeginText() override {}
  void SetFont(const void*, float, const int16_t*) override {}
  bool DrawTextField(const vexil::InternedName*, const char* p, const int16_t* c) override {
    g_nSink = g_nSink + uint32_t(std::strlen(p)) + uint16_t(c[0]);
    return false;
  }
  float GetGlyphAdvance(const char* p) override { return Advance(p); }
  void DrawGlyph(const char* p, float x, float y) override {
    const float f = x + y;
    uint32_t u;
    std::memcpy(&u, &f, 4);
    g_nSink = g_nSink + u + uint8_t(p[0]);
  }
  void EndText() override {}
  void BeginMask() override {}
  void EndMask() override {}
  void BeginMasked() override {}
  void EndMasked() override {}
  void PushBlendMode(uint16_t) override {}
  void PopBlendMode() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize == 0) return 0;
  const uint8_t nMode = pData[0];
  const char* pText = reinterpret_cast<const char*>(pData + 1);
  const size_t nText = nSize - 1;

  std::vector<vexil::TextLine> lines;
  float fWidest = 0.0f;
  vexil::BreakLines(vexil::LayoutInput{pText, nText, float(nMode % 64), 0.0f, (nMode & 64) != 0}, lines, Advance,
                    &fWidest);
  for (const vexil::TextLine& l : lines)
    if (size_t(l.nFirst) + l.nBytes > nText) std::abort();

  static const std::vector<uint8_t> kMovie = vexil_fuzz::FieldMovie();
  vexil::MemoryFunctions functions;
  vexil::DefaultMemoryFunctions(&functions);
  vexil::System* s = vexil::CreateSystemWithFunctions(functions);
  if (!s) return 0;
  Renderer renderer;
  s->m_pRenderer = &renderer;
  vexil::Movie* m = s->LoadMovie("f", kMovie.data(), kMovie.size(), 0);
  vexil::Player* p = m ? s->CreatePlayer(m, 0) : nullptr;
  if (!p) std::abort();
  vexil::Sprite* root = p->GetRootObject();
  vexil::DisplayObject* o = vexil::CreateCharacter(p, p->GetMovieData(), root, 2, -1, 0);
  if (!o || !root->Children().InsertAtDepth(o, 0)) std::abort();
  auto* t = static_cast<vexil::DynamicText*>(o);
  static const char* const kSizes[] = {"none", "left", "right", "center"};
  t->SetAutoSize(s->InternName(kSizes[(nMode >> 6) & 3]));
  t->SetLayoutWidth(float(nMode & 63) * 2.0f);
  t->SetText(pText, nText);
  p->Render();
  for (const vexil::TextLine& l : t->m_lines)
    if (size_t(l.nFirst) + l.nBytes > t->GetTextLength()) std::abort();
  // The text through the bound variable, as a script would set it.
  t->SetText("", 0);
  p->Advance();
  p->Render();
  s->DestroyPlayer(p);
  s->UnloadMovie("f");
  vexil::DestroySystem(s);
  return 0;
}
