/*
 * Collects batches in memory and later hands them to the sprite system as one named group. State
 * set on the context is copied into a batch when its vertices are requested, so it has to be set
 * before the request. The composite texture is shared by all contexts and is likewise looked up at
 * that moment.
 */
#include "ui/UIDrawContext.h"

#include <cstring>

#include "engine/frontend/UIBatchRequest.h"
#include "ui/UICompositeTexture.h"

// Submit passes the flag word on unchanged, so both sides must use the same bits.
static_assert(COrv7UIDrawContext::kMaskWriteFlag == QX::Sprite::kBatchMaskWrite &&
              COrv7UIDrawContext::kMaskOutsideFlag == QX::Sprite::kBatchMaskOutside);

namespace {
uint32_t g_uCompositeTexture = 0;
}  // namespace

void SetUICompositeTexture(uint32_t uTexture) { g_uCompositeTexture = uTexture; }
uint32_t GetUICompositeTexture() { return g_uCompositeTexture; }

void ResolveUIComposite(uint32_t* pTexture, uint32_t* pFlags) {
  // Flags 0x304 become 0x201: the low four bits and 0x100 go, then preset 1 is set.
  if (*pTexture != kUICompositeHandle || !g_uCompositeTexture) return;
  *pTexture = g_uCompositeTexture;
  // Blend preset 1 (source alpha over the screen), no depth test; the filter bit is kept.
  *pFlags = (*pFlags & ~0x10Fu) | 1u;
}

void COrv7UIDrawContext::SetVertexShaderConstants(uint32_t uFirst, const float* pValues, uint32_t uCount) {
  if (!pValues || uFirst >= 16) return;
  // Starting at register 14, a count of 4 is cut to 2.
  if (uCount > 16 - uFirst) uCount = 16 - uFirst;
  std::memcpy(m_afConstants + 4 * uFirst, pValues, 16 * uCount);
}

int32_t COrv7UIDrawContext::DefaultFormat(uint32_t uVertexSize, uint32_t uFlags) {
  if (uVertexSize == 12) return kColouredFormat;
  if (uVertexSize == 20) return kPositionedFormat;
  return (uFlags & kOutlineFlag) ? kOutlineTexturedFormat : kTexturedFormat;
}

void* COrv7UIDrawContext::RequestVertices(uint32_t uPrimitive, uint32_t uVertexSize, uint32_t uCount) {
  if (uCount == 0 || (uVertexSize != 12 && uVertexSize != 16 && uVertexSize != 20)) return nullptr;
  Batch b{};
  b.uPrimitive = uPrimitive;
  b.uVertexSize = uVertexSize;
  b.uVertexCount = uCount;
  b.uFlags = m_uFlags;
  b.uTexture = m_uTexture;
  b.nFormat = m_nFormat >= 0 ? m_nFormat : DefaultFormat(uVertexSize, m_uFlags);
  ResolveUIComposite(&b.uTexture, &b.uFlags);
  // An offset is stored because growing the vector can move the vertices.
  b.nVertexOffset = m_vertices.size();
  std::memcpy(b.afConstants, m_afConstants, sizeof(b.afConstants));
  m_batches.push_back(b);
  m_vertices.resize(m_vertices.size() + static_cast<size_t>(uVertexSize) * uCount);
  // The caller must fill the vertices before the next request, which may move them.
  return m_vertices.data() + b.nVertexOffset;
}

void COrv7UIDrawContext::Clear() {
  m_batches.clear();
  m_vertices.clear();
  m_texts.clear();
}

uint32_t COrv7UIDrawContext::Submit(const char* pszGroup) {
  uint32_t uQueued = 0;
  if (!m_batches.empty() && QX::Sprite::BeginBatchGroup(pszGroup)) {
    for (const Batch& b : m_batches) {
      if (QX::Sprite::DrawUserBatch(b.uPrimitive, b.uVertexSize, GetVertices(b), b.uVertexCount, b.uTexture, b.uFlags,
                                    b.afConstants)) {
        ++uQueued;
      }
    }
    QX::Sprite::EndBatchGroup();
  }
  // Runs even if the group was refused, so batches do not pile up into the next frame.
  Clear();
  return uQueued;
}
