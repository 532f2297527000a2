// The named, double-buffered 2D draw list as the end-credits mode and the menu renderer use it,
// and the orthographic projection they share. No 2D renderer is built yet: a draw records its
// projection, viewport, texture and one vertex block, and a submit only flips the buffer.
#pragma once
#include <cstdint>

// The left-handed orthographic off-centre projection (row-major, 16 floats).
void OrthoOffCenter(float* pOut16, float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar);

class DrawList2D {
public:
  static constexpr uint32_t kFlagWideQuad = 0x20000;
  static constexpr uint32_t kMaxVertexBytes = 4096;

  DrawList2D(const char* pszName, uint32_t uCommandBytes);
  void BeginDraw(int32_t nSortKey);
  void EndDraw();
  // The matrix as four vertex-shader constant registers from register 0.
  void SetProjection(const float* pMatrix16);
  void SetViewport(uint32_t uX, uint32_t uY, uint32_t uWidth, uint32_t uHeight, float fMinZ, float fMaxZ);
  // Opens a block of that many vertices of the given size: its write pointer, or null when it
  // does not fit.
  void* BeginVertices(int32_t nPrimitiveKind, uint32_t uCount, uint32_t uVertexBytes);
  void EndVertices() { m_bVerticesOpen = 0; }
  // Pushes the current command buffer to the render thread and flips the buffer index.
  void Submit();

  const char* m_pszName;
  uint32_t m_uCommandBytes;
  uint32_t m_uFlags = 0;
  uint32_t m_uTexture = 0;
  int32_t m_nSortKey = 0;
  uint8_t m_bDrawing = 0;
  uint8_t m_bVerticesOpen = 0;
  float m_afProjection[16] = {};
  uint32_t m_auViewport[4] = {};
  int32_t m_nPrimitiveKind = 0;
  uint32_t m_uVertexCount = 0;
  uint32_t m_uBuffer = 0;
  int32_t m_nDraws = 0;
  int32_t m_nSubmits = 0;
  alignas(16) unsigned char m_abVertices[kMaxVertexBytes] = {};
};
