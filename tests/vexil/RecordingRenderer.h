// A renderer that writes every call it receives as one line of text.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "vexil/Renderer.h"

namespace vexil_test {

// Lines go into calls in the order received, so a test can compare a whole drawing sequence with
// one list of strings. Nothing is drawn, and the player and movie pointers are dropped: only the
// fact of the call is kept.
class RecordingRenderer : public vexil::Renderer {
public:
  void SetPlayer(vexil::Player*) override { calls.push_back("SetPlayer"); }
  void SetMovie(vexil::Movie*) override { calls.push_back("SetMovie"); }
  void SetZ(float f) override { calls.push_back("SetZ " + Num(f)); }
  void SetMatrix(const float* m) override {
    calls.push_back("SetMatrix " + Num(m[0]) + " " + Num(m[1]) + " " + Num(m[2]) + " " + Num(m[3]) + " " + Num(m[4]) +
                    " " + Num(m[5]));
  }
  // Reads exactly eight entries, so c must point to at least that many.
  void SetColorTransform(const int16_t* c) override {
    std::string s = "SetColorTransform";
    for (int i = 0; i < 8; ++i) s += " " + std::to_string(c[i]);
    calls.push_back(s);
  }
  // Each fill leaves two records: calls gets only the bitmap number, while fills also gets the
  // first four entries of c and the repeat flag. Bitmap 3 with 255, 0, 0, 256 and bRepeat set
  // gives "SetFill 3" and "3 255 0 0 256 repeat".
  void SetFill(const vexil::InternedName*, int32_t nBitmap, const int16_t* c, bool bRepeat) override {
    calls.push_back("SetFill " + std::to_string(nBitmap));
    fills.push_back(std::to_string(nBitmap) + " " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " +
                    std::to_string(c[2]) + " " + std::to_string(c[3]) + (bRepeat ? " repeat" : " clip"));
  }
  // Keeps the two counts only; the vertex and index data are never read.
  void DrawTriangles(uint16_t nVertices, const void*, uint32_t nIndices, const uint16_t*, const float*) override {
    calls.push_back("DrawTriangles " + std::to_string(nVertices) + " " + std::to_string(nIndices));
  }
  void BeginText() override { calls.push_back("BeginText"); }
  void SetFont(const void*, float fHeight, const int16_t*) override { calls.push_back("SetFont " + Num(fHeight)); }
  // A query that leaves no line in calls; every glyph gets the same width, so text positions are
  // easy to work out by hand.
  float GetGlyphAdvance(const char*) override { return fAdvance; }
  void DrawGlyph(const char* p, float x, float y) override {
    calls.push_back(std::string("DrawGlyph ") + p + " " + Num(x) + " " + Num(y));
  }
  void EndText() override { calls.push_back("EndText"); }
  void BeginMask() override { calls.push_back("BeginMask"); }
  void EndMask() override { calls.push_back("EndMask"); }
  void BeginMasked() override { calls.push_back("BeginMasked"); }
  void EndMasked() override { calls.push_back("EndMasked"); }
  void PushBlendMode(uint16_t n) override { calls.push_back("PushBlendMode " + std::to_string(n)); }
  void PopBlendMode() override { calls.push_back("PopBlendMode"); }

  // %g drops trailing zeros, so 16.0f reads "16", and keeps six significant digits: 1234567 reads
  // "1.23457e+06".
  static std::string Num(float f) {
    char ac[32];
    std::snprintf(ac, sizeof(ac), "%g", double(f));
    return ac;
  }

  std::vector<std::string> calls;
  std::vector<std::string> fills;  // bitmap, colour and repeat of every fill
  float fAdvance = 16.0f;
};

}  // namespace vexil_test
