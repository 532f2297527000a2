// The loaded form of a UI movie: tables and definitions pointing into the movie image, plus the
// index arrays (dictionary of character ids, entries per definition, resolved glyph runs).
#pragma once
#include <cstddef>
#include <cstdint>

namespace vexil {

class MemoryContext;
struct InternedName;
class VxLoader;

struct MovieData {
  struct StringEntry {
    uint32_t nLength;
    const char* pText;  // zero-terminated in the image
  };
  struct BlockEntry {
    uint32_t nLength;
    const uint8_t* pCode;
  };
  struct DictionaryEntry {
    uint16_t nTag;    // the definition chunk's tag; 0 for an id no definition uses
    uint32_t nIndex;  // into that kind's entry array
  };
  struct MeshEntry {
    const uint8_t* pChunk;
    const uint8_t* pVertices;  // V records of float x, y, u, v
    const uint8_t* pIndices;   // I uint16 vertex indices
  };
  struct ShapeEntry {
    const uint8_t* pChunk;
    const uint8_t* pFirstQuad;
    MeshEntry* pMeshes;
  };
  struct GlyphRun {
    const uint8_t* pTextString;
    const uint8_t* pFont;
    const uint8_t* pColor;
    float fHeight;
    float fX;
    float fY;
  };
  struct TextEntry {
    const uint8_t* pChunk;
    GlyphRun* pRuns;
  };
  struct ButtonEntry {
    const uint8_t* pChunk;
    const uint8_t* pFirstRecord;
    const uint8_t* pFirstAction;
  };
  struct SpriteEntry {
    const uint8_t* pChunk;
    const uint8_t** ppLabels;
    const uint8_t** ppFrames;
    const uint8_t** ppKeyFrames;
  };

  MemoryContext* pAllocator;

  uint32_t nStrings, nColors, nMatrices, nTranslations, nRects, nActions, nImages, nSounds,
      nReserved, nTextStrings, nFonts;

  StringEntry* pStrings;
  const InternedName** ppInternedStrings;  // filled by the player library when it prepares the movie
  const uint8_t* pColors;
  const uint8_t* pMatrices;
  const uint8_t* pTranslations;
  const uint8_t* pRects;
  BlockEntry* pActions;
  const uint8_t* pImages;
  const uint8_t* pSounds;
  const uint8_t* pReserved;
  const uint8_t* pTextStrings;
  const uint8_t* pFonts;

  const uint8_t* pProperties;

  uint32_t nDictionarySize;
  uint32_t nShapes, nButtons, nSprites, nTexts, nEditTexts;
  DictionaryEntry* pDictionary;
  ShapeEntry* pShapes;
  ButtonEntry* pButtons;
  SpriteEntry* pSprites;
  TextEntry* pTexts;
  const uint8_t** ppEditTexts;

  void* pOwner;  // the player library's record of the loaded movie

  // The end of the chunk area; frame records are walked no further.
  const uint8_t* pChunkEnd;

  size_t nImageSize;
  uint8_t* pImage;  // owned (a block of pAllocator) when set

  VxLoader* pLoader;
  bool bLoaded;

  // Script functions defined by the movie's code point into the image and the string table;
  // each holds the data. Data discarded while held goes with the last hold.
  mutable uint32_t nScriptHolds;
  bool bDiscarded;

  // Record sizes of the fixed tables.
  static constexpr uint32_t kColorSize = 8, kMatrixSize = 24, kTranslationSize = 8, kRectSize = 16,
                            kImageSize = 16, kSoundSize = 8, kReservedSize = 20,
                            kTextStringSize = 20, kFontSize = 20;

  const uint8_t* Color(uint32_t i) const { return pColors + size_t(i) * kColorSize; }
  const uint8_t* Matrix(uint32_t i) const { return pMatrices + size_t(i) * kMatrixSize; }
  const uint8_t* Translation(uint32_t i) const { return pTranslations + size_t(i) * kTranslationSize; }
  const uint8_t* Rect(uint32_t i) const { return pRects + size_t(i) * kRectSize; }
  const uint8_t* Image(uint32_t i) const { return pImages + size_t(i) * kImageSize; }
  const uint8_t* Sound(uint32_t i) const { return pSounds + size_t(i) * kSoundSize; }
  const uint8_t* Reserved(uint32_t i) const { return pReserved + size_t(i) * kReservedSize; }
  const uint8_t* TextString(uint32_t i) const { return pTextStrings + size_t(i) * kTextStringSize; }
  const uint8_t* Font(uint32_t i) const { return pFonts + size_t(i) * kFontSize; }
  const InternedName* InternedString(uint32_t i) const { return ppInternedStrings[i]; }
  uint16_t DictionaryTag(uint32_t nId) const {
    return nId < nDictionarySize ? pDictionary[nId].nTag : 0;
  }
  // The entry of a character id, or null when the id is not a definition of that kind.
  const ShapeEntry* ShapeOf(uint32_t nId) const;
  const ButtonEntry* ButtonOf(uint32_t nId) const;
  const SpriteEntry* SpriteOf(uint32_t nId) const;
  const TextEntry* TextOf(uint32_t nId) const;
  const uint8_t* EditTextOf(uint32_t nId) const;
};

// Builds a MovieData from a little-endian image in memory, with the loaded flag set, or null.
// The image stays the caller's and must outlive the MovieData, unless the caller sets pImage.
MovieData* LoadMovieData(MemoryContext* pAllocator, uint8_t* pImage, size_t nSize);
// Frees everything the MovieData owns (not its own block, which goes back with Free).
void DestroyMovieData(MovieData* pMovie);
// Frees the MovieData with its block and image; while script functions hold it, only its
// loader goes and the rest waits for the last hold.
void DiscardMovieData(MovieData* pMovie);
void HoldMovieData(const MovieData* pMovie);
void ReleaseMovieData(const MovieData* pMovie);
// The first sound record whose name's interned string is pName, or null.
const uint8_t* FindSoundByName(const MovieData* pMovie, const InternedName* pName);

// The matrix a matrix index selects: bit 31 set gives the identity translated by the
// translation record at the rest of the index. Out holds a, b, c, d, tx, ty. False for -1.
bool ResolveMatrix(const MovieData* pMovie, uint32_t nIndex, float* pOut);

}  // namespace vexil
