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

DrawList2D::DrawList2D(const char* pszName, uint32_t uCommandBytes) : m_pszName(pszName), m_uCommandBytes(uCommandBytes) {
  for (auto& v : m_aVertexLog) v.reserve(uCommandBytes / sizeof(float));
}

void DrawList2D::Record(const SDrawListRecord& r) {
  std::vector<SDrawListRecord>& v = m_aRecords[m_uBuffer & 1];
  if (v.size() < kMaxRecords) v.push_back(r);
}

void DrawList2D::BeginDraw(int32_t nSortKey) {
  SDrawListRecord r;
  r.nKind = SDrawListRecord::kBegin;
  r.an[0] = nSortKey;
  Record(r);
  m_nSortKey = nSortKey;
  m_bDrawing = 1;
  m_uVertexCount = 0;
}

void DrawList2D::EndDraw() {
  if (!m_bDrawing) return;
  m_bDrawing = 0;
  ++m_nDraws;
  SDrawListRecord r;
  r.nKind = SDrawListRecord::kEnd;
  Record(r);
}

void DrawList2D::SetProjection(const float* pMatrix16) {
  std::memcpy(m_afProjection, pMatrix16, sizeof(m_afProjection));
  SDrawListRecord r;
  r.nKind = SDrawListRecord::kProjection;
  std::memcpy(r.af, pMatrix16, sizeof(r.af));
  Record(r);
}

void DrawList2D::SetScissor(int32_t nX, int32_t nY, int32_t nWidth, int32_t nHeight) {
  SDrawListRecord r;
  r.nKind = SDrawListRecord::kScissor;
  r.an[0] = !(nX == 0 && nY == 0 && nWidth == 4095 && nHeight == 4095);
  r.an[1] = nX;
  r.an[2] = nY;
  r.an[3] = nX + nWidth - 1;
  r.an[4] = nY + nHeight - 1;
  Record(r);
}

float* DrawList2D::BeginVertices(int32_t nPrimitiveKind, uint32_t uCount) {
  std::vector<float>& log = m_aVertexLog[m_uBuffer & 1];
  const uint64_t uBytes = (uint64_t{log.size()} + uint64_t{uCount} * 3) * sizeof(float);
  if (!m_bDrawing || uBytes > m_uCommandBytes) return nullptr;
  SDrawListRecord r;
  r.nKind = SDrawListRecord::kVertices;
  r.an[0] = nPrimitiveKind;
  r.an[1] = static_cast<int32_t>(uCount);
  r.an[2] = static_cast<int32_t>(log.size());
  r.an[3] = m_nShader != -1 ? m_nShader : (m_uBlendFlags & kFlagWideQuad) ? kWideShader : kDefaultShader;
  r.an[4] = static_cast<int32_t>(m_uBlendFlags);
  Record(r);
  const size_t uFirst = log.size();
  log.resize(uFirst + size_t{uCount} * 3);
  return log.data() + uFirst;
}

void DrawList2D::RecordClear(uint32_t uFlags) {
  SDrawListRecord r;
  r.nKind = SDrawListRecord::kClear;
  r.an[0] = static_cast<int32_t>(uFlags);
  Record(r);
}

void DrawList2D::SetViewport(uint32_t uX, uint32_t uY, uint32_t uWidth, uint32_t uHeight, float, float) {
  SDrawListRecord r;
  r.nKind = SDrawListRecord::kViewport;
  r.an[0] = static_cast<int32_t>(uX);
  r.an[1] = static_cast<int32_t>(uY);
  r.an[2] = static_cast<int32_t>(uWidth);
  r.an[3] = static_cast<int32_t>(uHeight);
  Record(r);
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
  m_aRecords[m_uBuffer].clear();
  m_aVertexLog[m_uBuffer].clear();
  ++m_nSubmits;
}
