// A text digest of a loaded movie: its counts, and every pointer as an offset from the chunk
// area's start, so that an in-memory load and a streamed one can be compared.
#pragma once
#include <cstdint>
#include <sstream>
#include <string>

#include "vexil/MovieData.h"
#include "vexil/MovieFormat.h"

namespace vexil_test {

// The caller compares two digests as plain strings, so pChunkArea must be the start of the very
// memory that m's pointers lead into; given another base, equal movies would differ. Text and code
// bytes are not written, only their lengths and places.
inline std::string MovieDigest(const vexil::MovieData& m, const uint8_t* pChunkArea) {
  std::ostringstream s;
  // Null becomes -1, which keeps it apart from offset 0, a pointer to the first byte of the area.
  auto off = [&](const void* p) -> long long {
    return p ? (long long)(static_cast<const uint8_t*>(p) - pChunkArea) : -1;
  };
  s << m.nStrings << ' ' << m.nColors << ' ' << m.nMatrices << ' ' << m.nTranslations << ' ' << m.nRects
    << ' ' << m.nActions << ' ' << m.nImages << ' ' << m.nSounds << ' ' << m.nReserved << ' '
    << m.nTextStrings << ' ' << m.nFonts << '\n';
  for (uint32_t i = 0; i < m.nStrings; ++i) s << "s" << m.pStrings[i].nLength << '@' << off(m.pStrings[i].pText);
  for (uint32_t i = 0; i < m.nActions; ++i) s << "a" << m.pActions[i].nLength << '@' << off(m.pActions[i].pCode);
  s << '\n' << off(m.pColors) << ' ' << off(m.pMatrices) << ' ' << off(m.pTranslations) << ' ' << off(m.pRects)
    << ' ' << off(m.pImages) << ' ' << off(m.pSounds) << ' ' << off(m.pReserved) << ' ' << off(m.pTextStrings)
    << ' ' << off(m.pFonts) << ' ' << off(m.pProperties) << '\n';
  s << m.nDictionarySize << ' ' << m.nShapes << ' ' << m.nButtons << ' ' << m.nSprites << ' ' << m.nTexts << ' '
    << m.nEditTexts << '\n';
  // Ids with tag 0 are left out, but the id is printed before each tag, so a definition that moved
  // to another id still changes the digest.
  for (uint32_t i = 0; i < m.nDictionarySize; ++i)
    if (m.pDictionary[i].nTag) s << 'd' << i << ':' << m.pDictionary[i].nTag << '/' << m.pDictionary[i].nIndex;
  s << '\n';
  for (uint32_t i = 0; i < m.nShapes; ++i) {
    const auto& e = m.pShapes[i];
    s << "shape " << off(e.pChunk) << ' ' << off(e.pFirstQuad);
    // The length of pMeshes is read from the shape's own chunk, at byte 24, so pChunk must be set
    // before the digest is taken.
    for (uint32_t k = 0; k < vexil::ReadU32(e.pChunk, 24); ++k)
      s << " mesh " << off(e.pMeshes[k].pChunk) << ',' << off(e.pMeshes[k].pVertices) << ','
        << off(e.pMeshes[k].pIndices);
    s << '\n';
  }
  for (uint32_t i = 0; i < m.nTexts; ++i) {
    const auto& e = m.pTexts[i];
    s << "text " << off(e.pChunk);
    // The run count sits at byte 24 of the text chunk. The floats go through the stream's default
    // format, six significant digits, so smaller differences do not show.
    for (uint32_t k = 0; k < vexil::ReadU32(e.pChunk, 24); ++k)
      s << " run " << off(e.pRuns[k].pTextString) << ',' << off(e.pRuns[k].pFont) << ','
        << off(e.pRuns[k].pColor) << ',' << e.pRuns[k].fHeight << ',' << e.pRuns[k].fX << ',' << e.pRuns[k].fY;
    s << '\n';
  }
  for (uint32_t i = 0; i < m.nEditTexts; ++i) s << "edit " << off(m.ppEditTexts[i]) << '\n';
  for (uint32_t i = 0; i < m.nButtons; ++i)
    s << "button " << off(m.pButtons[i].pChunk) << ' ' << off(m.pButtons[i].pFirstRecord) << ' '
      << off(m.pButtons[i].pFirstAction) << '\n';
  for (uint32_t i = 0; i < m.nSprites; ++i) {
    const auto& e = m.pSprites[i];
    s << "sprite " << off(e.pChunk);
    // The chunk holds the three array lengths at bytes 20, 24 and 28. The letters l, f and k keep
    // the lists apart, so a pointer that slipped from one list to the next is noticed.
    for (uint32_t k = 0; k < vexil::ReadU32(e.pChunk, 20); ++k) s << " l" << off(e.ppLabels[k]);
    for (uint32_t k = 0; k < vexil::ReadU32(e.pChunk, 24); ++k) s << " f" << off(e.ppFrames[k]);
    for (uint32_t k = 0; k < vexil::ReadU32(e.pChunk, 28); ++k) s << " k" << off(e.ppKeyFrames[k]);
    s << '\n';
  }
  return s.str();
}

}  // namespace vexil_test
