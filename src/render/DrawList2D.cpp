#include "render/DrawList2D.h"

#include <cstring>

void OrthoOffCenter(float* pOut16, float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar) {
  float* m = pOut16;
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = 2.0f / (fRight - fLeft);
  m[5] = 2.0f / (fTop - fBottom);
  m[10] = 1.0f / (fFar - fNear);
  m[12] = -(fLeft + fRight) / (fRight - fLeft);
  m[13] = -(fTop + fBottom) / (fTop - fBottom);
  m[14] = -fNear / (fFar - fNear);
  m[15] = 1.0f;
}

DrawList2D::DrawList2D(const char* pszName, uint32_t uCommandBytes) : m_pszName(pszName), m_uCommandBytes(uCommandBytes) {}

void DrawList2D::BeginDraw(int32_t nSortKey) {
  m_nSortKey = nSortKey;
  m_bDrawing = 1;
  m_uVertexCount = 0;
}

void DrawList2D::EndDraw() {
  if (!m_bDrawing) return;
  m_bDrawing = 0;
  ++m_nDraws;
}

void DrawList2D::SetProjection(const float* pMatrix16) { std::memcpy(m_afProjection, pMatrix16, sizeof(m_afProjection)); }

void DrawList2D::SetViewport(uint32_t uX, uint32_t uY, uint32_t uWidth, uint32_t uHeight, float, float) {
  m_auViewport[0] = uX;
  m_auViewport[1] = uY;
  m_auViewport[2] = uWidth;
  m_auViewport[3] = uHeight;
}

void* DrawList2D::BeginVertices(int32_t nPrimitiveKind, uint32_t uCount, uint32_t uVertexBytes) {
  if (!m_bDrawing || m_bVerticesOpen || uVertexBytes == 0 || uCount > kMaxVertexBytes / uVertexBytes) return nullptr;
  m_nPrimitiveKind = nPrimitiveKind;
  m_uVertexCount = uCount;
  m_bVerticesOpen = 1;
  return m_abVertices;
}

void DrawList2D::Submit() {
  m_uBuffer ^= 1u;
  ++m_nSubmits;
}
