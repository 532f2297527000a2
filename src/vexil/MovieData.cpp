/*
 * Turns a movie image into a MovieData record, answers lookups in it by id, name or index, and
 * takes it apart again. LoadMovieData feeds the chunks one by one to a parser stack and keeps the
 * record only if the stack closes exactly at the End chunk. Lookups answer null or false for what
 * is not there. A record's end depends on two shared fields, nScriptHolds and bDiscarded: its
 * blocks go once it is discarded and no hold is left, whichever comes last.
 */
#include "vexil/MovieData.h"

#include <cstring>

#include "vexil/Memory.h"
#include "vexil/MovieFormat.h"
#include "vexil/MovieParsers.h"
#include "vexil/StreamLoader.h"

namespace vexil {

namespace {
// The tag is compared first, because the dictionary is then indexed with no range check here. The
// index found there is checked against the count of its own array.
template <class T>
const T* EntryOf(const MovieData* p, uint32_t nId, ChunkTag tag, const T* pArray, uint32_t nCount) {
  if (p->DictionaryTag(nId) != uint16_t(tag)) return nullptr;
  const uint32_t i = p->pDictionary[nId].nIndex;
  return i < nCount ? pArray + i : nullptr;
}
}  // namespace

const MovieData::ShapeEntry* MovieData::ShapeOf(uint32_t nId) const {
  return EntryOf(this, nId, ChunkTag::DefineShape, pShapes, nShapes);
}
const MovieData::ButtonEntry* MovieData::ButtonOf(uint32_t nId) const {
  return EntryOf(this, nId, ChunkTag::DefineButton, pButtons, nButtons);
}
const MovieData::SpriteEntry* MovieData::SpriteOf(uint32_t nId) const {
  return EntryOf(this, nId, ChunkTag::DefineSprite, pSprites, nSprites);
}
const MovieData::TextEntry* MovieData::TextOf(uint32_t nId) const {
  return EntryOf(this, nId, ChunkTag::DefineText, pTexts, nTexts);
}
// The array holds pointers, not entries, so a hit is followed one step further.
const uint8_t* MovieData::EditTextOf(uint32_t nId) const {
  const uint8_t* const* pp = EntryOf(this, nId, ChunkTag::DefineEditText, ppEditTexts, nEditTexts);
  return pp ? *pp : nullptr;
}

MovieData* LoadMovieData(MemoryContext* pAllocator, uint8_t* pImage, size_t nSize) {
  // Zero-filled, so that a load that fails halfway can go through DestroyMovieData: tables not yet
  // made are null, which Free ignores.
  auto* pMovie = static_cast<MovieData*>(AllocateZeroed(pAllocator, sizeof(MovieData)));
  if (!pMovie) return nullptr;
  pMovie->pAllocator = pAllocator;

  bool bOk = false;
  {
    ChunkIterator it;
    it.pImage = pImage;
    it.nImageSize = nSize;
    // Lives in an inner block so that it is gone before a failed load frees the record it was
    // given.
    load_impl::ParserStack stack(pMovie, pImage + nSize);
    if (BeginChunks(it) && stack.PushTopLevel()) {
      for (;;) {
        if (!ChunkInside(it)) break;
        const auto result = stack.Feed(it);
        if (result == load_impl::ParserStack::kFailed) break;
        if (it.nTag == uint32_t(ChunkTag::End)) {
          // Counts that promise more chunks than the file holds leave parsers open.
          bOk = result == load_impl::ParserStack::kEmpty;
          break;
        }
        // Only the End chunk may leave the stack empty; running empty at another chunk fails the
        // load.
        if (result == load_impl::ParserStack::kEmpty) break;
        NextChunk(it);
        if (it.bOutside) break;
      }
    }
  }
  if (!bOk) {
    DestroyMovieData(pMovie);
    Free(pMovie);
    return nullptr;
  }
  pMovie->pChunkEnd = pImage + nSize;
  pMovie->bLoaded = true;
  return pMovie;
}

// Frees what the record owns but not the record itself. Per-entry blocks go before the array that
// points to them.
void DestroyMovieData(MovieData* p) {
  if (!p) return;
  if (p->pLoader) {
    p->pLoader->~VxLoader();
    Free(p->pLoader);
    p->pLoader = nullptr;
  }
  Free(p->pStrings);
  Free(p->ppInternedStrings);
  Free(p->pActions);
  if (p->pShapes)
    for (uint32_t i = 0; i < p->nShapes; ++i) Free(p->pShapes[i].pMeshes);
  Free(p->pShapes);
  Free(p->pButtons);
  if (p->pSprites) {
    for (uint32_t i = 0; i < p->nSprites; ++i) {
      Free(p->pSprites[i].ppLabels);
      Free(p->pSprites[i].ppFrames);
      Free(p->pSprites[i].ppKeyFrames);
    }
  }
  Free(p->pSprites);
  if (p->pTexts)
    for (uint32_t i = 0; i < p->nTexts; ++i) Free(p->pTexts[i].pRuns);
  Free(p->pTexts);
  Free(p->ppEditTexts);
  Free(p->pDictionary);
  Free(p->pImage);
  MemoryContext* pAllocator = p->pAllocator;
  const uint32_t nHolds = p->nScriptHolds;
  const bool bDiscarded = p->bDiscarded;
  // Clearing makes a second call harmless. The hold count and the discard mark are put back
  // because ReleaseMovieData still decides by them.
  std::memset(p, 0, sizeof *p);
  p->pAllocator = pAllocator;
  p->nScriptHolds = nHolds;
  p->bDiscarded = bDiscarded;
}

namespace {
// The image is taken out of the record first, so DestroyMovieData leaves it alone and it is freed
// last.
void FreeMovieBlocks(MovieData* p) {
  uint8_t* pImage = p->pImage;
  p->pImage = nullptr;
  DestroyMovieData(p);
  Free(p);
  Free(pImage);
}
}  // namespace

// With holds left, only the loader ends now and the tables and image stay readable. With 2 holds,
// the first ReleaseMovieData leaves 1 and the second frees everything.
void DiscardMovieData(MovieData* p) {
  if (!p) return;
  if (p->nScriptHolds == 0) {
    FreeMovieBlocks(p);
    return;
  }
  if (p->pLoader) {
    p->pLoader->~VxLoader();
    Free(p->pLoader);
    p->pLoader = nullptr;
  }
  p->pOwner = nullptr;
  p->bDiscarded = true;
}

void HoldMovieData(const MovieData* p) {
  if (p) ++p->nScriptHolds;
}

void ReleaseMovieData(const MovieData* p) {
  if (!p || p->nScriptHolds == 0) return;
  if (--p->nScriptHolds == 0 && p->bDiscarded) FreeMovieBlocks(const_cast<MovieData*>(p));
}

// Names are compared by address, so pName must come from the same interning as the movie's
// strings. The first match wins.
const uint8_t* FindSoundByName(const MovieData* p, const InternedName* pName) {
  if (!pName || !p->ppInternedStrings) return nullptr;
  for (uint32_t i = 0; i < p->nSounds; ++i) {
    const uint32_t nString = ReadU32(p->Sound(i), 4);
    if (nString < p->nStrings && p->ppInternedStrings[nString] == pName) return p->Sound(i);
  }
  return nullptr;
}

// The translation bit selects the table and the other bits are the index. A translation of (10,
// 20) gives 1, 0, 0, 1, 10, 20; a full matrix is six floats read in order. On false, pOut is left
// untouched.
bool ResolveMatrix(const MovieData* p, uint32_t nIndex, float* pOut) {
  if (nIndex == kNoIndex) return false;
  if (nIndex & kTranslationBit) {
    const uint32_t i = nIndex & ~kTranslationBit;
    if (i >= p->nTranslations) return false;
    pOut[0] = 1.0f;
    pOut[1] = 0.0f;
    pOut[2] = 0.0f;
    pOut[3] = 1.0f;
    pOut[4] = ReadF32(p->Translation(i), 0);
    pOut[5] = ReadF32(p->Translation(i), 4);
    return true;
  }
  if (nIndex >= p->nMatrices) return false;
  for (int k = 0; k < 6; ++k) pOut[k] = ReadF32(p->Matrix(nIndex), size_t(k) * 4);
  return true;
}

}  // namespace vexil
