/*
 * Checks the chunks of a movie one by one and fills a MovieData from them, using a stack of small
 * parsers. Feed hands each chunk to the top parser alone; a parser that meets a chunk with nested
 * content pushes a child, which takes the following chunks until its expected counts are met and
 * it is popped. The parsers share the MovieData and the stack's failure flag through LoadContext.
 * Indices are tested against counts already stored, so the tables a definition refers to must be
 * fed before it.
 */
#include "vexil/MovieParsers.h"

#include <new>
#include <utility>

#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/MovieFormat.h"

namespace vexil {
namespace load_impl {

// Puts a struct with Handle and IsComplete behind the stack's virtual interface, so the parsers
// need no common base.
template <class P>
struct ChunkParser::parser_holder_impl : ChunkParser::parser_holder {
  P parser;

  // Brace initialization fills the parser's members in declaration order, so the arguments of a
  // Push call depend on the struct's field order; the trailing counters keep their defaults.
  template <class... A>
  explicit parser_holder_impl(A&&... args) : parser{std::forward<A>(args)...} {}
  void OnStreamChunk(const uint8_t* pChunk) override {
    parser.Handle(ReadU32(pChunk, 0), pChunk, ChunkBytes(ReadU32(pChunk, 4)));
  }
  void OnChunk(const ChunkIterator& it) override { OnStreamChunk(it.Chunk()); }
  bool IsComplete() const override { return parser.IsComplete(); }
  size_t GetSize() const override { return sizeof(*this); }
};

// The block comes from the movie's allocator and goes back in Pop. Handlers may ignore the result,
// because a failed allocation sets the flag that AfterFeed reads.
template <class P, class... A>
bool ParserStack::Push(A&&... args) {
  void* p = Allocate(m_pMovie->pAllocator, sizeof(ChunkParser::parser_holder_impl<P>));
  if (!p) {
    Fail();
    return false;
  }
  return PushHolder(new (p) ChunkParser::parser_holder_impl<P>(std::forward<A>(args)...));
}

namespace {

constexpr uint32_t Tag(ChunkTag t) { return uint32_t(t); }

bool Below(uint32_t nIndex, uint32_t nCount) { return nIndex < nCount; }
bool NoneOrBelow(uint32_t nIndex, uint32_t nCount) { return nIndex == kNoIndex || nIndex < nCount; }

bool MatrixOk(const MovieData& m, uint32_t nIndex, bool bNoneAllowed) {
  // kNoIndex has the translation bit set as well, so it has to be tested first.
  if (nIndex == kNoIndex) return bNoneAllowed;
  // 0x80000003 selects translation record 3 and needs at least four records.
  if (nIndex & kTranslationBit) return (nIndex & ~kTranslationBit) < m.nTranslations;
  return nIndex < m.nMatrices;
}

// Null means either a count of zero or a failed allocation, and only the second fails the stack,
// so callers look at the count or at Failed() to tell them apart. The zeroed memory matters: a
// dictionary entry with tag 0 is a free id.
template <class T>
T* AllocArray(LoadContext& ctx, uint64_t nCount) {
  if (nCount == 0) return nullptr;
  void* p = AllocateZeroed(ctx.pMovie->pAllocator, size_t(nCount) * sizeof(T));
  if (!p) ctx.pStack->Fail();
  return static_cast<T*>(p);
}

// ---- the innermost levels -------------------------------------------------------------------

struct VPlaceObjectChildParser {
  LoadContext ctx;
  const uint8_t* pRunStart;  // where the clip actions must follow one another
  uint32_t nExpected;
  uint32_t nSeen = 0;

  void Handle(uint32_t nTag, const uint8_t* pChunk, uint64_t) {
    if (nTag != Tag(ChunkTag::ClipAction)) return;
    const MovieData& m = *ctx.pMovie;
    // Feed holds each ClipAction to exactly 16 bytes, so the third must sit 32 bytes past the
    // run's start. A different chunk in between is passed over, but it shifts the next action off
    // its place and fails the load.
    if (pChunk != pRunStart + size_t(nSeen) * 16 || !Below(ReadU32(pChunk, 8), m.nActions)) {
      ctx.pStack->Fail();
      return;
    }
    ++nSeen;
  }
  bool IsComplete() const { return nSeen >= nExpected; }
};

// Counts and checks the commands under one ShowFrame or KeyFrame. The clip actions a PlaceObject
// announces go to the child pushed for it, so they do not count as commands.
struct VSpriteFrameChildParser {
  LoadContext ctx;
  uint32_t nExpected;
  uint32_t nSeen = 0;

  void Handle(uint32_t nTag, const uint8_t* pChunk, uint64_t nSize) {
    // These are skipped without counting, so a frame's command count must leave them out. Other
    // known tags count even when the switch has no check for them.
    if (!IsKnownTag(nTag) || nTag == Tag(ChunkTag::SetTabIndex) ||
        nTag == Tag(ChunkTag::DefineScalingGrid))
      return;
    ++nSeen;
    const MovieData& m = *ctx.pMovie;
    bool bOk = true;
    switch (ChunkTag(nTag)) {
      case ChunkTag::PlaceObject: {
        const uint32_t nClips = ReadU32(pChunk, 52);
        // The id only has to fit the dictionary; whether it is defined is not asked, so a frame
        // may place a character whose definition comes later.
        bOk = Below(ReadU32(pChunk, 8), m.nDictionarySize) &&
              NoneOrBelow(ReadU32(pChunk, 20), m.nStrings) && MatrixOk(m, ReadU32(pChunk, 36), true) &&
              NoneOrBelow(ReadU32(pChunk, 40), m.nColors) && NoneOrBelow(ReadU32(pChunk, 44), m.nColors) &&
              ctx.pStack->CountFits(nClips, 16);
        if (bOk) ctx.pStack->Push<VPlaceObjectChildParser>(ctx, pChunk + nSize, nClips);
        break;
      }
      case ChunkTag::DoAction:
        bOk = Below(ReadU32(pChunk, 8), m.nActions);
        break;
      case ChunkTag::ModifyObject:
        bOk = MatrixOk(m, ReadU32(pChunk, 8), true) && NoneOrBelow(ReadU32(pChunk, 12), m.nColors) &&
              NoneOrBelow(ReadU32(pChunk, 16), m.nColors);
        break;
      default:
        break;
    }
    if (!bOk) ctx.pStack->Fail();
  }
  bool IsComplete() const { return nSeen >= nExpected; }
};

// Stores labels, frames and key frames in order of arrival. The three kinds may be mixed, and
// control returns here each time a frame's commands are done.
struct VSpriteChildParser {
  LoadContext ctx;
  MovieData::SpriteEntry* pEntry;
  uint32_t nLabels, nFrames, nKeyFrames;
  uint32_t nLabelsSeen = 0, nFramesSeen = 0, nKeyFramesSeen = 0;

  void Handle(uint32_t nTag, const uint8_t* pChunk, uint64_t) {
    const MovieData& m = *ctx.pMovie;
    ParserStack& stack = *ctx.pStack;
    switch (ChunkTag(nTag)) {
      case ChunkTag::FrameLabel:
        // The seen count is tested before the slot is written, because one kind can be full while
        // the parser still waits for another.
        if (nLabelsSeen >= nLabels || !Below(ReadU32(pChunk, 8), m.nStrings) ||
            !Below(ReadU32(pChunk, 12), nFrames))
          return stack.Fail();
        pEntry->ppLabels[nLabelsSeen++] = pChunk;
        break;
      case ChunkTag::ShowFrame: {
        const uint32_t nCommands = ReadU32(pChunk, 12);
        if (nFramesSeen >= nFrames || !stack.CountFits(nCommands)) return stack.Fail();
        pEntry->ppFrames[nFramesSeen++] = pChunk;
        stack.Push<VSpriteFrameChildParser>(ctx, nCommands);
        break;
      }
      case ChunkTag::KeyFrame: {
        const uint32_t nCommands = ReadU32(pChunk, 12);
        if (nKeyFramesSeen >= nKeyFrames || !Below(ReadU32(pChunk, 8), nFrames) ||
            !stack.CountFits(nCommands))
          return stack.Fail();
        pEntry->ppKeyFrames[nKeyFramesSeen++] = pChunk;
        stack.Push<VSpriteFrameChildParser>(ctx, nCommands);
        break;
      }
      default:
        break;
    }
  }
  bool IsComplete() const {
    return nLabelsSeen >= nLabels && nFramesSeen >= nFrames && nKeyFramesSeen >= nKeyFrames;
  }
};

// The entry keeps only the first record and the first action, so the rest of each run must be
// reachable by stepping 32 or 16 bytes.
struct VButtonChildParser {
  LoadContext ctx;
  MovieData::ButtonEntry* pEntry;
  uint32_t nRecords, nActions;
  uint32_t nRecordsSeen = 0, nActionsSeen = 0;

  void Handle(uint32_t nTag, const uint8_t* pChunk, uint64_t) {
    const MovieData& m = *ctx.pMovie;
    if (nTag == Tag(ChunkTag::ButtonRecord)) {
      // The position is tested only from the second record on, as pFirstRecord is not set before
      // the first. The third must lie at pFirstRecord + 64, which also rules out an action between
      // two records.
      if (nRecordsSeen >= nRecords ||
          (nRecordsSeen > 0 && pChunk != pEntry->pFirstRecord + size_t(nRecordsSeen) * 32) ||
          !Below(ReadU32(pChunk, 8), m.nDictionarySize) || !MatrixOk(m, ReadU32(pChunk, 12), true) ||
          !NoneOrBelow(ReadU32(pChunk, 16), m.nColors) || !NoneOrBelow(ReadU32(pChunk, 20), m.nColors))
        return ctx.pStack->Fail();
      if (nRecordsSeen++ == 0) pEntry->pFirstRecord = pChunk;
    } else if (nTag == Tag(ChunkTag::ButtonAction)) {
      if (nActionsSeen >= nActions ||
          (nActionsSeen > 0 && pChunk != pEntry->pFirstAction + size_t(nActionsSeen) * 16) ||
          !Below(ReadU32(pChunk, 8), m.nActions))
        return ctx.pStack->Fail();
      if (nActionsSeen++ == 0) pEntry->pFirstAction = pChunk;
    }
  }
  bool IsComplete() const { return nRecordsSeen >= nRecords && nActionsSeen >= nActions; }
};

struct VTextChildParser {
  LoadContext ctx;
  MovieData::TextEntry* pEntry;
  uint32_t nRuns;
  uint32_t nRunsSeen = 0;

  void Handle(uint32_t nTag, const uint8_t* pChunk, uint64_t) {
    if (nTag != Tag(ChunkTag::TextRecord)) return;
    const MovieData& m = *ctx.pMovie;
    const uint32_t nText = ReadU32(pChunk, 8), nFont = ReadU32(pChunk, 12), nColor = ReadU32(pChunk, 28);
    // Tested before the slot is taken and before the lookups, which do no bounds checks
    // themselves.
    if (nRunsSeen >= nRuns || !Below(nText, m.nTextStrings) || !Below(nFont, m.nFonts) ||
        !Below(nColor, m.nColors))
      return ctx.pStack->Fail();
    MovieData::GlyphRun& run = pEntry->pRuns[nRunsSeen++];
    run.pTextString = m.TextString(nText);
    run.pFont = m.Font(nFont);
    run.pColor = m.Color(nColor);
    run.fHeight = ReadF32(pChunk, 16);
    run.fX = ReadF32(pChunk, 20);
    run.fY = ReadF32(pChunk, 24);
  }
  bool IsComplete() const { return nRunsSeen >= nRuns; }
};

struct VShapeChildParser {
  LoadContext ctx;
  MovieData::ShapeEntry* pEntry;
  uint32_t nQuads, nMeshes;
  uint32_t nQuadsSeen = 0, nMeshesSeen = 0;

  void Handle(uint32_t nTag, const uint8_t* pChunk, uint64_t nSize) {
    if (nTag == Tag(ChunkTag::ShapeQuad)) {
      if (nQuadsSeen >= nQuads) return ctx.pStack->Fail();
      if (nQuadsSeen++ == 0) pEntry->pFirstQuad = pChunk;
    } else if (nTag == Tag(ChunkTag::ShapeMesh)) {
      if (nMeshesSeen >= nMeshes || !MeshOk(pChunk, nSize)) return ctx.pStack->Fail();
      const uint32_t nVertices = ReadU16(pChunk, 14);
      MovieData::MeshEntry& mesh = pEntry->pMeshes[nMeshesSeen++];
      mesh.pChunk = pChunk;
      mesh.pVertices = pChunk + 20;
      mesh.pIndices = pChunk + 20 + size_t(nVertices) * 16;
    }
  }
  bool MeshOk(const uint8_t* pChunk, uint64_t nSize) const {
    // ShapeMesh has no fixed size, so Feed has not vouched for these first 20 bytes.
    if (nSize < 20) return false;
    const MovieData& m = *ctx.pMovie;
    const uint32_t nKind = ReadU16(pChunk, 12), nVertices = ReadU16(pChunk, 14);
    const uint32_t nIndices = ReadU32(pChunk, 16);
    // 64-bit sums keep a huge index count from wrapping. Four vertices and six indices need 20 +
    // 64 + 12 = 96 bytes.
    if (20 + 16ull * nVertices + 2ull * nIndices > nSize) return false;
    if (nKind == 0 && !Below(ReadU32(pChunk, 8), m.nColors)) return false;
    const uint8_t* pIndices = pChunk + 20 + size_t(nVertices) * 16;
    for (uint32_t i = 0; i < nIndices; ++i)
      if (ReadU16(pIndices, size_t(i) * 2) >= nVertices) return false;
    return true;
  }
  bool IsComplete() const { return nQuadsSeen >= nQuads && nMeshesSeen >= nMeshes; }
};

// ---- definitions ----------------------------------------------------------------------------

struct VDefineChunkParser {
  LoadContext ctx;
  // Each counter is also the index the next definition of its kind gets in the movie's array.
  uint32_t nShapes = 0, nTexts = 0, nEditTexts = 0, nButtons = 0, nSprites = 0;

  void Handle(uint32_t nTag, const uint8_t* pChunk, uint64_t) {
    MovieData& m = *ctx.pMovie;
    ParserStack& stack = *ctx.pStack;
    uint32_t* pSeen;
    uint32_t nCount;
    switch (ChunkTag(nTag)) {
      case ChunkTag::DefineShape: pSeen = &nShapes; nCount = m.nShapes; break;
      case ChunkTag::DefineText: pSeen = &nTexts; nCount = m.nTexts; break;
      case ChunkTag::DefineEditText: pSeen = &nEditTexts; nCount = m.nEditTexts; break;
      case ChunkTag::DefineButton: pSeen = &nButtons; nCount = m.nButtons; break;
      case ChunkTag::DefineSprite: pSeen = &nSprites; nCount = m.nSprites; break;
      default: return;
    }
    const uint32_t nId = ReadU32(pChunk, 8);
    // A nonzero tag means the id is taken, so a second definition with the same id fails. The
    // count test keeps nIndex inside the array allocated for the kind.
    if (*pSeen >= nCount || nId >= m.nDictionarySize || m.pDictionary[nId].nTag != 0)
      return stack.Fail();
    const uint32_t nIndex = (*pSeen)++;
    m.pDictionary[nId].nTag = uint16_t(nTag);
    m.pDictionary[nId].nIndex = nIndex;

    switch (ChunkTag(nTag)) {
      case ChunkTag::DefineShape: {
        const uint32_t nQuads = ReadU32(pChunk, 20), nMeshes = ReadU32(pChunk, 24);
        // The rect index must be valid unless the shape has exactly one quad. The counts are
        // summed in 64 bits, since 0xFFFFFFFF + 1 would otherwise become 0 and fit.
        if ((nQuads != 1 && !Below(ReadU32(pChunk, 16), m.nRects)) ||
            !stack.CountFits(uint64_t(nQuads) + nMeshes))
          return stack.Fail();
        MovieData::ShapeEntry& e = m.pShapes[nIndex];
        e.pChunk = pChunk;
        e.pMeshes = AllocArray<MovieData::MeshEntry>(ctx, nMeshes);
        if (nMeshes && !e.pMeshes) return;
        // The child can keep &e because pShapes was allocated at full size and is not moved.
        stack.Push<VShapeChildParser>(ctx, &e, nQuads, nMeshes);
        break;
      }
      case ChunkTag::DefineText: {
        const uint32_t nRuns = ReadU32(pChunk, 24);
        // Unlike a placed object, a text must have a matrix: kNoIndex fails here.
        if (!MatrixOk(m, ReadU32(pChunk, 16), false) || !Below(ReadU32(pChunk, 20), m.nRects) ||
            !stack.CountFits(nRuns))
          return stack.Fail();
        MovieData::TextEntry& e = m.pTexts[nIndex];
        e.pChunk = pChunk;
        e.pRuns = AllocArray<MovieData::GlyphRun>(ctx, nRuns);
        if (nRuns == 0 || !e.pRuns) return;
        stack.Push<VTextChildParser>(ctx, &e, nRuns);
        break;
      }
      case ChunkTag::DefineEditText:
        if (!Below(ReadU32(pChunk, 16), m.nStrings) || !Below(ReadU32(pChunk, 20), m.nFonts) ||
            !Below(ReadU32(pChunk, 24), m.nColors) || !Below(ReadU32(pChunk, 28), m.nRects) ||
            !NoneOrBelow(ReadU32(pChunk, 32), m.nStrings))
          return stack.Fail();
        m.ppEditTexts[nIndex] = pChunk;
        break;
      case ChunkTag::DefineButton: {
        const uint32_t nRecords = ReadU32(pChunk, 28), nActions = ReadU32(pChunk, 32);
        // 16 is the smaller of the two chunk sizes (a record takes 32), so the estimate never
        // refuses counts that could fit.
        if (!NoneOrBelow(ReadU32(pChunk, 16), m.nStrings) || !NoneOrBelow(ReadU32(pChunk, 20), m.nRects) ||
            !stack.CountFits(uint64_t(nRecords) + nActions, 16))
          return stack.Fail();
        MovieData::ButtonEntry& e = m.pButtons[nIndex];
        e.pChunk = pChunk;
        stack.Push<VButtonChildParser>(ctx, &e, nRecords, nActions);
        break;
      }
      case ChunkTag::DefineSprite: {
        const uint32_t nLabels = ReadU32(pChunk, 20), nFrames = ReadU32(pChunk, 24);
        const uint32_t nKeys = ReadU32(pChunk, 28);
        if (!Below(ReadU32(pChunk, 16), m.nStrings) ||
            !stack.CountFits(uint64_t(nLabels) + nFrames + nKeys, 16))
          return stack.Fail();
        MovieData::SpriteEntry& e = m.pSprites[nIndex];
        e.pChunk = pChunk;
        e.ppLabels = AllocArray<const uint8_t*>(ctx, nLabels);
        e.ppFrames = AllocArray<const uint8_t*>(ctx, nFrames);
        e.ppKeyFrames = AllocArray<const uint8_t*>(ctx, nKeys);
        // The pointers cannot be tested themselves, as a count of zero leaves them null too.
        if (stack.Failed()) return;
        stack.Push<VSpriteChildParser>(ctx, &e, nLabels, nFrames, nKeys);
        break;
      }
      default:
        break;
    }
  }
  bool IsComplete() const {
    const MovieData& m = *ctx.pMovie;
    return nShapes >= m.nShapes && nTexts >= m.nTexts && nEditTexts >= m.nEditTexts &&
           nButtons >= m.nButtons && nSprites >= m.nSprites;
  }
};

struct VDefinesParser {
  LoadContext ctx;
  bool bDone = false;

  void Handle(uint32_t nTag, const uint8_t* pChunk, uint64_t) {
    if (nTag != Tag(ChunkTag::DefinitionCounts)) return;
    MovieData& m = *ctx.pMovie;
    ParserStack& stack = *ctx.pStack;
    m.nShapes = ReadU32(pChunk, 8);
    m.nButtons = ReadU32(pChunk, 12);
    m.nSprites = ReadU32(pChunk, 16);
    m.nTexts = ReadU32(pChunk, 20);
    m.nEditTexts = ReadU32(pChunk, 24);
    const uint64_t nAll = uint64_t(m.nShapes) + m.nButtons + m.nSprites + m.nTexts + m.nEditTexts;
    // Set before the definitions arrive; the parser still stays on the stack until the child above
    // it is popped.
    bDone = true;
    // Each definition needs an id of its own, hence the dictionary bound. The smallest definition
    // chunk is 28 bytes, so ten definitions need at least 280 bytes after this one.
    if (nAll > m.nDictionarySize || !stack.CountFits(nAll, 28)) {
      // Kept at zero so that nothing reads arrays that were never made.
      m.nShapes = m.nButtons = m.nSprites = m.nTexts = m.nEditTexts = 0;
      return stack.Fail();
    }
    m.pShapes = AllocArray<MovieData::ShapeEntry>(ctx, m.nShapes);
    m.pButtons = AllocArray<MovieData::ButtonEntry>(ctx, m.nButtons);
    m.pSprites = AllocArray<MovieData::SpriteEntry>(ctx, m.nSprites);
    m.pTexts = AllocArray<MovieData::TextEntry>(ctx, m.nTexts);
    m.ppEditTexts = AllocArray<const uint8_t*>(ctx, m.nEditTexts);
    if (stack.Failed()) return;
    stack.Push<VDefineChunkParser>(ctx);
  }
  bool IsComplete() const { return bDone; }
};

struct VContentParser {
  LoadContext ctx;
  bool bDone = false;

  void Handle(uint32_t nTag, const uint8_t* pChunk, uint64_t) {
    if (nTag != Tag(ChunkTag::MovieProperties)) return;
    MovieData& m = *ctx.pMovie;
    bDone = true;
    const uint32_t nHighest = ReadU32(pChunk, 28);
    // Ids index the dictionary directly, so its size is the highest id plus one. 0xFFFE gives
    // 65535, the most a uint16_t holds; 0xFFFF would wrap to 0.
    if (nHighest > 0xFFFE) return ctx.pStack->Fail();
    m.pProperties = pChunk;
    m.nDictionarySize = uint16_t(nHighest + 1);
    m.pDictionary = AllocArray<MovieData::DictionaryEntry>(ctx, m.nDictionarySize);
    // The size is at least 1 here, so null can only mean a failed allocation. Setting it back to 0
    // makes DictionaryTag answer 0 instead of reading a null array.
    if (!m.pDictionary) {
      m.nDictionarySize = 0;
      return;
    }
    ctx.pStack->Push<VDefinesParser>(ctx);
  }
  bool IsComplete() const { return bDone; }
};

// ---- the top level --------------------------------------------------------------------------

struct VTopLevelParser {
  LoadContext ctx;
  bool bDone = false;
  uint32_t nSeen = 0;  // bit per table, and one for the content

  void Handle(uint32_t nTag, const uint8_t* pChunk, uint64_t nSize) {
    MovieData& m = *ctx.pMovie;
    // End is acted on only when this parser is on top. If a nested one still waits, End goes to
    // that one, bDone stays false and Feed does not return kEmpty.
    if (nTag == Tag(ChunkTag::End)) {
      bDone = true;
      // Left to the end because tables may come in any order, for example images before the
      // strings they refer to.
      if (!ReferencesOk()) Fail();
      return;
    }
    if (nTag == Tag(ChunkTag::ContentBegin)) {
      if (Once(11)) ctx.pStack->Push<VContentParser>(ctx);
      return;
    }
    if (nTag == Tag(ChunkTag::StringTable)) {
      if (Once(0)) StoreStrings(pChunk, nSize);
      return;
    }
    if (nTag == Tag(ChunkTag::ActionTable)) {
      if (Once(5)) StoreActions(pChunk, nSize);
      return;
    }
    struct Fixed {
      ChunkTag tag;
      int nBit;
      uint32_t nRecord;
      uint32_t MovieData::*pCount;
      const uint8_t* MovieData::*pFirst;
    };
    // The bits must differ from one another and from 0, 5 and 11 used above, or Once would take a
    // new table for a repeat. The record sizes have to match those MovieData steps by, as the
    // bounds test relies on them.
    static constexpr Fixed kFixed[] = {
        {ChunkTag::ColorTable, 1, 8, &MovieData::nColors, &MovieData::pColors},
        {ChunkTag::MatrixTable, 2, 24, &MovieData::nMatrices, &MovieData::pMatrices},
        {ChunkTag::TranslateTable, 3, 8, &MovieData::nTranslations, &MovieData::pTranslations},
        {ChunkTag::RectTable, 4, 16, &MovieData::nRects, &MovieData::pRects},
        {ChunkTag::ImageTable, 6, 16, &MovieData::nImages, &MovieData::pImages},
        {ChunkTag::SoundTable, 7, 8, &MovieData::nSounds, &MovieData::pSounds},
        {ChunkTag::ReservedTable, 8, 20, &MovieData::nReserved, &MovieData::pReserved},
        {ChunkTag::TextStringTable, 9, 20, &MovieData::nTextStrings, &MovieData::pTextStrings},
        {ChunkTag::FontTable, 10, 20, &MovieData::nFonts, &MovieData::pFonts},
    };
    for (const Fixed& f : kFixed) {
      if (nTag != Tag(f.tag)) continue;
      if (Once(f.nBit)) StoreFixed(pChunk, nSize, f.nRecord, m.*f.pCount, m.*f.pFirst);
      return;
    }
  }
  bool IsComplete() const { return bDone; }

  bool Once(int nBit) {
    if (nSeen & (1u << nBit)) {
      ctx.pStack->Fail();
      return false;
    }
    nSeen |= 1u << nBit;
    return true;
  }
  void Fail() { ctx.pStack->Fail(); }
  void StoreFixed(const uint8_t* pChunk, uint64_t nSize, uint32_t nRecord, uint32_t& nCount,
                  const uint8_t*& pFirst) {
    if (nSize < 12) return Fail();
    const uint32_t n = ReadU32(pChunk, 8);
    // The 12 bytes are the chunk header and the count word. Five matrices of 24 bytes need 120
    // more, a chunk of at least 132.
    if (uint64_t(n) * nRecord > nSize - 12) return Fail();
    nCount = n;
    pFirst = n ? pChunk + 12 : nullptr;
  }
  void StoreStrings(const uint8_t* pChunk, uint64_t nSize) {
    if (nSize < 12) return Fail();
    MovieData& m = *ctx.pMovie;
    const uint32_t n = ReadU32(pChunk, 8);
    if (n == 0) return;
    // The smallest entry takes 8 bytes: a length word, then an empty string's terminator padded to
    // 4.
    if (uint64_t(n) * 8 > nSize - 12) return Fail();
    auto* pEntries = AllocArray<MovieData::StringEntry>(ctx, n);
    auto* ppInterned = AllocArray<const InternedName*>(ctx, n);
    m.pStrings = pEntries;
    m.ppInternedStrings = ppInterned;
    if (!pEntries || !ppInterned) return;
    uint64_t nOffset = 12;
    for (uint32_t i = 0; i < n; ++i) {
      if (nSize - nOffset < 4) return Fail();
      const uint32_t nLength = ReadU32(pChunk, size_t(nOffset));
      // Adding 4 rather than 3 leaves room for the terminator: length 3 takes 4 bytes of text and
      // steps 8, length 4 takes 8 and steps 12.
      const uint64_t nStep = 4 + ((uint64_t(nLength) + 4) & ~uint64_t(3));
      // The step is tested first, which puts the terminator byte inside the chunk before it is
      // read.
      if (nStep > nSize - nOffset || pChunk[nOffset + 4 + nLength] != 0) return Fail();
      pEntries[i].nLength = nLength;
      pEntries[i].pText = reinterpret_cast<const char*>(pChunk + nOffset + 4);
      nOffset += nStep;
    }
    // Until this line the count is 0, so no string index passes before all entries are checked.
    m.nStrings = n;
  }
  void StoreActions(const uint8_t* pChunk, uint64_t nSize) {
    if (nSize < 12) return Fail();
    MovieData& m = *ctx.pMovie;
    const uint32_t n = ReadU32(pChunk, 8);
    if (n == 0) return;
    if (uint64_t(n) * 4 > nSize - 12) return Fail();
    auto* pEntries = AllocArray<MovieData::BlockEntry>(ctx, n);
    m.pActions = pEntries;
    if (!pEntries) return;
    uint64_t nOffset = 12;
    for (uint32_t i = 0; i < n; ++i) {
      if (nSize - nOffset < 4) return Fail();
      const uint32_t nLength = ReadU32(pChunk, size_t(nOffset));
      // Code has no terminator, so this only rounds up to 4: length 4 steps 8, length 5 steps 12.
      const uint64_t nStep = 4 + ((uint64_t(nLength) + 3) & ~uint64_t(3));
      if (nStep > nSize - nOffset) return Fail();
      pEntries[i].nLength = nLength;
      pEntries[i].pCode = pChunk + nOffset + 4;
      nOffset += nStep;
    }
    m.nActions = n;
  }
  // The references between tables, and of the properties, once every table is known.
  bool ReferencesOk() const {
    const MovieData& m = *ctx.pMovie;
    for (uint32_t i = 0; i < m.nImages; ++i)
      if (!Below(ReadU32(m.Image(i), 4), m.nStrings)) return false;
    for (uint32_t i = 0; i < m.nSounds; ++i)
      if (!Below(ReadU32(m.Sound(i), 4), m.nStrings)) return false;
    for (uint32_t i = 0; i < m.nTextStrings; ++i)
      if (!Below(ReadU32(m.TextString(i), 8), m.nStrings)) return false;
    for (uint32_t i = 0; i < m.nFonts; ++i)
      if (!Below(ReadU32(m.Font(i), 4), m.nStrings)) return false;
    return !m.pProperties || Below(ReadU32(m.pProperties, 8), m.nStrings);
  }
};

}  // namespace

// ---- the stack ------------------------------------------------------------------------------

ParserStack::ParserStack(MovieData* pMovie, const uint8_t* pLimit) : m_pMovie(pMovie), m_pLimit(pLimit) {}

// Frees the parsers left over when a load fails or stops early.
ParserStack::~ParserStack() {
  while (m_pTop) Pop();
}

bool ParserStack::PushTopLevel() { return Push<VTopLevelParser>(LoadContext{m_pMovie, this}); }

bool ParserStack::PushHolder(ChunkParser::parser_holder* pHolder) {
  pHolder->pBelow = m_pTop;
  m_pTop = pHolder;
  return true;
}

void ParserStack::Pop() {
  ChunkParser::parser_holder* p = m_pTop;
  m_pTop = p->pBelow;
  p->~parser_holder();
  Free(p);
}

int ParserStack::Depth() const {
  int n = 0;
  for (auto* p = m_pTop; p; p = p->pBelow) ++n;
  return n;
}

// Bounds a count read from the movie by the bytes left after the current chunk, before arrays are
// sized by it. Dividing avoids an overflowing product: with 100 bytes left and 16 per item, 6 fit
// and 7 do not. After End only 0 fits.
bool ParserStack::CountFits(uint64_t nCount, uint32_t nMinBytes) const {
  if (!m_pChunkEnd || m_pChunkEnd > m_pLimit) return nCount == 0;
  return nCount <= uint64_t(m_pLimit - m_pChunkEnd) / nMinBytes;
}

// The caller must pass a chunk that lies wholly inside the image, as ChunkInside tells, because
// its end is not tested here. A failure sticks: later calls return kFailed.
ParserStack::FeedResult ParserStack::Feed(const uint8_t* pChunk) {
  if (m_bFailed) return kFailed;
  if (!m_pTop) return kEmpty;
  const uint32_t nTag = ReadU32(pChunk, 0);
  const uint64_t nSize = ChunkBytes(ReadU32(pChunk, 4));
  const uint32_t nFixed = FixedChunkSize(nTag);
  // The runs of these are stepped through by their size.
  const bool bExact = nTag == Tag(ChunkTag::ButtonRecord) || nTag == Tag(ChunkTag::ButtonAction) ||
                      nTag == Tag(ChunkTag::ClipAction);
  // This minimum lets the handlers read fields of fixed-size chunks without testing the size.
  if (bExact ? nSize != nFixed : nSize < nFixed) {
    m_bFailed = true;
    return kFailed;
  }
  // Has to be set before the handler runs, since the handler may call CountFits.
  m_pChunkEnd = nTag == Tag(ChunkTag::End) ? nullptr : pChunk + nSize;
  m_pTop->OnStreamChunk(pChunk);
  return AfterFeed();
}

ParserStack::FeedResult ParserStack::Feed(const ChunkIterator& it) { return Feed(it.Chunk()); }

// One chunk can finish several levels: the last clip action of the last sprite can pop six parsers
// and leave the top-level one. From here, kEmpty means the top-level parser has seen End.
ParserStack::FeedResult ParserStack::AfterFeed() {
  if (m_bFailed) return kFailed;
  while (m_pTop && m_pTop->IsComplete()) Pop();
  return m_pTop ? kOpen : kEmpty;
}

}  // namespace load_impl
}  // namespace vexil
