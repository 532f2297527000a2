// The game's drawing interface of one UI movie. The UI renderer's drawing is not built: it
// keeps its movie and draw context and counts the display list's calls, drawing nothing.
#pragma once
#include <cstdint>

#include "vexil/Renderer.h"

class COrv7UIDrawContext;
class COrv7VexilMovie;

class COrv7VexilRenderer : public vexil::Renderer {
public:
  void SetOwner(COrv7VexilMovie* pMovie) { m_pOwner = pMovie; }
  void SetContext(COrv7UIDrawContext* pContext) { m_pContext = pContext; }
  COrv7VexilMovie* GetOwner() const { return m_pOwner; }
  COrv7UIDrawContext* GetContext() const { return m_pContext; }
  uint32_t GetCallCount() const { return m_uCalls; }

  void SetPlayer(vexil::Player*) override { ++m_uCalls; }
  void SetMovie(vexil::Movie*) override { ++m_uCalls; }
  void SetZ(float) override { ++m_uCalls; }
  void SetMatrix(const float*) override { ++m_uCalls; }
  void SetColorTransform(const int16_t*) override { ++m_uCalls; }
  void SetFill(const vexil::InternedName*, int32_t, const int16_t*, bool) override { ++m_uCalls; }
  void DrawTriangles(uint16_t, const void*, uint32_t, const uint16_t*, const float*) override { ++m_uCalls; }
  void BeginText() override { ++m_uCalls; }
  void SetFont(const void*, float, const int16_t*) override { ++m_uCalls; }
  float GetGlyphAdvance(const char*) override { return 0.0f; }
  void DrawGlyph(const char*, float, float) override { ++m_uCalls; }
  void EndText() override { ++m_uCalls; }
  void BeginMask() override { ++m_uCalls; }
  void EndMask() override { ++m_uCalls; }
  void BeginMasked() override { ++m_uCalls; }
  void EndMasked() override { ++m_uCalls; }
  void PushBlendMode(uint16_t) override { ++m_uCalls; }
  void PopBlendMode() override { ++m_uCalls; }

private:
  COrv7VexilMovie* m_pOwner = nullptr;
  COrv7UIDrawContext* m_pContext = nullptr;
  uint32_t m_uCalls = 0;
};
