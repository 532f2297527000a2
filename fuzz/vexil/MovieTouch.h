// Reads every byte that a loaded movie hands out (records, texts, bytecode, definition chunks,
// mesh vertices and indices), so that a read outside the image is caught.
#pragma once
#include <cstdint>

#include "vexil/MovieData.h"
#include "vexil/MovieFormat.h"

namespace vexil_fuzz {

// A count of 0 never reads p, so an empty table may have a null pointer. The sum may wrap; it
// exists only to give every read a use.
inline uint32_t TouchBytes(const void* p, uint64_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  uint32_t sum = 0;
  for (uint64_t i = 0; i < n; ++i) sum += b[i];
  return sum;
}

// A whole chunk, by its own length word.
inline uint32_t TouchChunk(const uint8_t* p) {
  // The word at offset 4 sets how far the read goes, so a wrong length shows up as a read outside
  // the image. An absent chunk adds 0.
  return p ? TouchBytes(p, vexil::ChunkBytes(vexil::ReadU32(p, 4))) : 0;
}

inline uint32_t TouchMovie(const vexil::MovieData& m) {
  using vexil::MovieData;
  using vexil::ReadU32;
  uint32_t s = 0;
  // The byte after each text is read as well. The 1ull makes the sum 64-bit: a length of
  // 0xFFFFFFFF would otherwise wrap to 0 and read nothing.
  for (uint32_t i = 0; i < m.nStrings; ++i) s += TouchBytes(m.pStrings[i].pText, m.pStrings[i].nLength + 1ull);
  for (uint32_t i = 0; i < m.nActions; ++i) s += TouchBytes(m.pActions[i].pCode, m.pActions[i].nLength);
  // The count is widened before multiplying, here and for the tables below, so a large table can't
  // wrap to a small size.
  s += TouchBytes(m.pColors, uint64_t(m.nColors) * MovieData::kColorSize);
  s += TouchBytes(m.pMatrices, uint64_t(m.nMatrices) * MovieData::kMatrixSize);
  s += TouchBytes(m.pTranslations, uint64_t(m.nTranslations) * MovieData::kTranslationSize);
  s += TouchBytes(m.pRects, uint64_t(m.nRects) * MovieData::kRectSize);
  s += TouchBytes(m.pImages, uint64_t(m.nImages) * MovieData::kImageSize);
  s += TouchBytes(m.pSounds, uint64_t(m.nSounds) * MovieData::kSoundSize);
  s += TouchBytes(m.pReserved, uint64_t(m.nReserved) * MovieData::kReservedSize);
  s += TouchBytes(m.pTextStrings, uint64_t(m.nTextStrings) * MovieData::kTextStringSize);
  s += TouchBytes(m.pFonts, uint64_t(m.nFonts) * MovieData::kFontSize);
  s += TouchChunk(m.pProperties);
  for (uint32_t i = 0; i < m.nDictionarySize; ++i) s += m.pDictionary[i].nTag + m.pDictionary[i].nIndex;
  for (uint32_t i = 0; i < m.nShapes; ++i) {
    const auto& e = m.pShapes[i];
    s += TouchChunk(e.pChunk) + TouchChunk(e.pFirstQuad);
    // The mesh count comes from the shape's own chunk, and pMeshes must hold that many entries.
    for (uint32_t k = 0; k < ReadU32(e.pChunk, 24); ++k) {
      const auto& mesh = e.pMeshes[k];
      s += TouchChunk(mesh.pChunk);
      // Vertices take 16 bytes and indices 2, so a mesh of 4 vertices and 6 indices has 64 and 12
      // bytes read.
      const uint32_t nVertices = vexil::ReadU16(mesh.pChunk, 14);
      s += TouchBytes(mesh.pVertices, nVertices * 16ull);
      s += TouchBytes(mesh.pIndices, ReadU32(mesh.pChunk, 16) * 2ull);
    }
  }
  for (uint32_t i = 0; i < m.nTexts; ++i) {
    const auto& e = m.pTexts[i];
    s += TouchChunk(e.pChunk);
    for (uint32_t k = 0; k < ReadU32(e.pChunk, 24); ++k) {
      // A run points at single records, so one record size is read through each pointer.
      s += TouchBytes(e.pRuns[k].pTextString, MovieData::kTextStringSize);
      s += TouchBytes(e.pRuns[k].pFont, MovieData::kFontSize);
      s += TouchBytes(e.pRuns[k].pColor, MovieData::kColorSize);
    }
  }
  for (uint32_t i = 0; i < m.nEditTexts; ++i) s += TouchChunk(m.ppEditTexts[i]);
  for (uint32_t i = 0; i < m.nButtons; ++i) {
    const auto& e = m.pButtons[i];
    s += TouchChunk(e.pChunk);
    // The records and actions are stepped through by their fixed sizes.
    if (e.pFirstRecord) s += TouchBytes(e.pFirstRecord, ReadU32(e.pChunk, 28) * 32ull);
    if (e.pFirstAction) s += TouchBytes(e.pFirstAction, ReadU32(e.pChunk, 32) * 16ull);
  }
  for (uint32_t i = 0; i < m.nSprites; ++i) {
    const auto& e = m.pSprites[i];
    s += TouchChunk(e.pChunk);
    // The words at offsets 20, 24 and 28 count the labels, frames and key frames in turn; each
    // must match its pointer array.
    for (uint32_t k = 0; k < ReadU32(e.pChunk, 20); ++k) s += TouchChunk(e.ppLabels[k]);
    for (uint32_t k = 0; k < ReadU32(e.pChunk, 24); ++k) s += TouchChunk(e.ppFrames[k]);
    for (uint32_t k = 0; k < ReadU32(e.pChunk, 28); ++k) s += TouchChunk(e.ppKeyFrames[k]);
  }
  // The caller has to use this result, or the compiler may drop the reads.
  return s;
}

}  // namespace vexil_fuzz
