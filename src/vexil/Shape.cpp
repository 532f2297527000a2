/*
 * Turns the shape and text records of a movie into renderer calls. Both classes work in two steps:
 * UpdateTransform derives the world matrix, colour, z and bounds from the parent, and Render later
 * hands those results to the host. The parent has to be updated first and keep its dirty flags set
 * while its children update, because a child recomputes only when its own flag or the parent's is
 * set. Colour, rectangle, vertex and string indices read here are compared with their limits
 * before use, so a bad one is skipped.
 */
#include "vexil/Shape.h"

#include <cstring>

#include "vexil/MovieFormat.h"
#include "vexil/Renderer.h"
#include "vexil/builtin/Matrix.h"

namespace vexil {

namespace {
const int16_t kWhite[4] = {256, 256, 256, 256};

// A rectangle of the movie's table, or null when the index is outside it.
const uint8_t* RectOf(const MovieData* m, uint32_t nIndex) { return nIndex < m->nRects ? m->Rect(nIndex) : nullptr; }

void ReadRect(const uint8_t* p, float* pOut) {
  for (int i = 0; i < 4; ++i) pOut[i] = ReadF32(p, size_t(i) * 4);
}
}  // namespace

// Gives at least 1 while bytes remain, even when p starts on a stray continuation byte, so a loop
// that steps by the result always ends. For the bytes E2 82 AC 41 it gives 3: 82 and AC match the
// pattern 10xxxxxx and 41 does not.
size_t Utf8CharLength(const char* p, size_t nLeft) {
  if (nLeft == 0) return 0;
  size_t n = 1;
  while (n < nLeft && (uint8_t(p[n]) & 0xC0) == 0x80) ++n;
  return n;
}

Shape::Shape(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, int32_t nCharacterId, int32_t nPlacementId,
             int32_t nDepth, const MovieData::ShapeEntry* pDefinition)
    : DisplayObject(pPlayer, pMovie, pParent, nCharacterId, nPlacementId, nDepth), m_pDefinition(pDefinition) {}

void Shape::UpdateTransform() {
  DisplayObject* p = m_pParent;
  if (m_bMatrixDirty || (p && p->m_bMatrixDirty)) {
    if (p) ComposeMatrix(m_afWorld, m_afLocal, p->m_afWorld);
    else std::memcpy(m_afWorld, m_afLocal, sizeof(m_afWorld));
    const uint8_t* c = m_pDefinition->pChunk;
    // With a quad at hand the bounds come from its four corners, 16 bytes apart with x at 8 and y
    // at 12, so corner 2 has x at 40 and y at 44. Otherwise the shape's rectangle is used, and if
    // its index is outside the table the earlier bounds stay.
    if (ReadU32(c, 20) == 1 && m_pDefinition->pFirstQuad) {
      float xs[4], ys[4];
      for (int i = 0; i < 4; ++i) {
        xs[i] = ReadF32(m_pDefinition->pFirstQuad, 8 + size_t(i) * 16);
        ys[i] = ReadF32(m_pDefinition->pFirstQuad, 12 + size_t(i) * 16);
      }
      ComputeBoundsFromCorners(xs, ys);
    } else if (const uint8_t* r = RectOf(m_pMovie, ReadU32(c, 16))) {
      float afRect[4];
      ReadRect(r, afRect);
      ComputeBounds(afRect);
    }
  }
  if (m_bColorDirty || (p && p->m_bColorDirty)) {
    if (p) ComposeColorTransform(&m_worldColor, p->m_worldColor, m_localColor);
    else m_worldColor = m_localColor;
  }
  m_fWorldZ = p ? p->m_fWorldZ : m_fZ;
  // Merged even when nothing was dirty: a parent sprite zeroes its bounds before its children
  // update, so a child that stayed out would be missing from them.
  MergeBoundsIntoParent();
  m_bMatrixDirty = false;
  m_bColorDirty = false;
}

void Shape::Render(Renderer* r) {
  r->SetZ(m_pParent ? m_pParent->m_fWorldZ : m_fWorldZ);
  const InternedName* pParentName = m_pParent ? m_pParent->m_pInstanceName : nullptr;
  const uint32_t nMeshes = ReadU32(m_pDefinition->pChunk, 24);
  if (!m_pDefinition->pMeshes) return;
  for (uint32_t i = 0; i < nMeshes; ++i) {
    const MovieData::MeshEntry& mesh = m_pDefinition->pMeshes[i];
    if (!mesh.pChunk) continue;
    const uint32_t nFill = ReadU32(mesh.pChunk, 8);
    const uint16_t nKind = ReadU16(mesh.pChunk, 12);
    const uint16_t nVertices = ReadU16(mesh.pChunk, 14);
    const uint32_t nIndices = ReadU32(mesh.pChunk, 16);
    // Indices past the vertices (or a colour outside the table) draw nothing.
    bool bOk = nKind != 0 || nFill < m_pMovie->nColors;
    // Stops at the first bad index. Only this mesh is dropped; the ones after it are still drawn.
    for (uint32_t k = 0; bOk && k < nIndices; ++k) bOk = ReadU16(mesh.pIndices, size_t(k) * 2) < nVertices;
    if (!bOk) continue;
    int16_t aColor[4];
    if (nKind == 0) {
      for (int k = 0; k < 4; ++k) aColor[k] = int16_t(ReadU16(m_pMovie->Color(nFill), size_t(k) * 2));
    } else {
      std::memcpy(aColor, kWhite, sizeof(aColor));
    }
    r->SetMatrix(m_afWorld);
    // The renderer reads eight values from this address, so the offsets have to follow the four
    // multipliers in memory without a gap.
    r->SetColorTransform(&m_worldColor.mul[0]);
    // Kind 0 is a plain colour, told to the host by bitmap id -1. For other kinds nFill is the
    // bitmap id itself, the colour is white, and only kind 0x40 repeats.
    r->SetFill(pParentName, nKind == 0 ? -1 : int32_t(nFill), aColor, nKind == 0x40);
    const uint16_t* pIndices = reinterpret_cast<const uint16_t*>(mesh.pIndices);
    r->DrawTriangles(nVertices, mesh.pVertices, nIndices, pIndices, m_afBounds);
  }
}

StaticText::StaticText(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, int32_t nCharacterId,
                       int32_t nPlacementId, int32_t nDepth, const MovieData::TextEntry* pDefinition)
    : DisplayObject(pPlayer, pMovie, pParent, nCharacterId, nPlacementId, nDepth), m_pDefinition(pDefinition) {
  ResolveMatrix(pMovie, ReadU32(pDefinition->pChunk, 16), m_afOwnMatrix);
}

void StaticText::UpdateTransform() {
  DisplayObject* p = m_pParent;
  if (m_bMatrixDirty || (p && p->m_bMatrixDirty)) {
    float afLocal[6];
    // The text's own matrix applies first, then the placement matrix, then the parent's world
    // matrix. Swapping the arguments would change where a scaled or rotated text lands.
    ComposeMatrix(afLocal, m_afOwnMatrix, m_afLocal);
    if (p) ComposeMatrix(m_afWorld, afLocal, p->m_afWorld);
    else std::memcpy(m_afWorld, afLocal, sizeof(m_afWorld));
    if (const uint8_t* r = RectOf(m_pMovie, ReadU32(m_pDefinition->pChunk, 20))) {
      float afRect[4];
      ReadRect(r, afRect);
      ComputeBounds(afRect);
    }
  }
  if (m_bColorDirty || (p && p->m_bColorDirty)) {
    if (p) ComposeColorTransform(&m_worldColor, p->m_worldColor, m_localColor);
    else m_worldColor = m_localColor;
  }
  m_fWorldZ = p ? p->m_fWorldZ : m_fZ;
  MergeBoundsIntoParent();
  m_bMatrixDirty = false;
  m_bColorDirty = false;
}

void StaticText::Render(Renderer* r) {
  r->SetMatrix(m_afWorld);
  r->SetColorTransform(&m_worldColor.mul[0]);
  r->BeginText();
  const uint32_t nRuns = ReadU32(m_pDefinition->pChunk, 24);
  for (uint32_t i = 0; m_pDefinition->pRuns && i < nRuns; ++i) {
    const MovieData::GlyphRun& run = m_pDefinition->pRuns[i];
    if (!run.pTextString) continue;
    const uint32_t nString = ReadU32(run.pTextString, 8);
    if (nString >= m_pMovie->nStrings) continue;
    const MovieData::StringEntry& e = m_pMovie->pStrings[nString];
    if (e.nLength == 0) continue;
    int16_t aColor[4];
    for (int k = 0; k < 4; ++k) aColor[k] = int16_t(ReadU16(run.pColor, size_t(k) * 2));
    r->SetFont(run.pFont, run.fHeight, aColor);
    float x = run.fX;
    char acChar[8];
    for (size_t at = 0; at < e.nLength;) {
      size_t n = Utf8CharLength(e.pText + at, e.nLength - at);
      // The buffer holds seven bytes and the terminator. A longer run of continuation bytes is cut
      // for drawing, but the loop still advances by the full n, so the cut bytes do not come back
      // as glyphs of their own.
      const size_t nCopy = n < sizeof(acChar) - 1 ? n : sizeof(acChar) - 1;
      std::memcpy(acChar, e.pText + at, nCopy);
      acChar[nCopy] = 0;
      r->DrawGlyph(acChar, x, run.fY);
      x += r->GetGlyphAdvance(acChar);
      at += n;
    }
  }
  r->EndText();
}

}  // namespace vexil
