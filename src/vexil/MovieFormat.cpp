/*
 * Checks the 64-byte header of a VXB image, walks its chunks by their length words, and looks up
 * tags in one table of names and sizes. BeginChunks must succeed before NextChunk is called,
 * because it loads the cursor fields that NextChunk steps from. The walk tests only that each
 * chunk header lies in the image, so ChunkInside has to be asked before a payload is read.
 */
#include "vexil/MovieFormat.h"

namespace vexil {

const ChunkTag kChunkTags[kChunkTagCount] = {
    ChunkTag::ShowFrame,       ChunkTag::PlaceObject,     ChunkTag::RemoveObject,
    ChunkTag::DefineButton,    ChunkTag::FontTable,       ChunkTag::DefineText,
    ChunkTag::DoAction,        ChunkTag::StartSound,      ChunkTag::DefineEditText,
    ChunkTag::DefineSprite,    ChunkTag::FrameLabel,      ChunkTag::SetTabIndex,
    ChunkTag::DefineScalingGrid, ChunkTag::StringTable,   ChunkTag::ColorTable,
    ChunkTag::MatrixTable,     ChunkTag::RectTable,       ChunkTag::ActionTable,
    ChunkTag::ImageTable,      ChunkTag::SoundTable,      ChunkTag::ReservedTable,
    ChunkTag::TextStringTable, ChunkTag::ContentBegin,    ChunkTag::MovieProperties,
    ChunkTag::DefinitionCounts, ChunkTag::TextRecord,     ChunkTag::ClipAction,
    ChunkTag::ReservedEventRecord, ChunkTag::ButtonRecord, ChunkTag::ButtonAction,
    ChunkTag::DefineShape,     ChunkTag::ShapeQuad,       ChunkTag::ShapeMesh,
    ChunkTag::TranslateTable,  ChunkTag::ModifyObject,    ChunkTag::KeyFrame,
    ChunkTag::End,
};

namespace {
struct TagInfo {
  uint32_t nTag;
  const char* pszName;
  uint32_t nFixedSize;
};
constexpr TagInfo kInfo[] = {
    {1, "ShowFrame", 16},          {4, "PlaceObject", 56},        {5, "RemoveObject", 16},
    {7, "DefineButton", 36},       {10, "FontTable", 0},          {11, "DefineText", 28},
    {12, "DoAction", 16},          {15, "StartSound", 32},        {37, "DefineEditText", 72},
    {39, "DefineSprite", 36},      {43, "FrameLabel", 20},        {66, "SetTabIndex", 12},
    {78, "DefineScalingGrid", 16}, {0xF001, "StringTable", 0},    {0xF002, "ColorTable", 0},
    {0xF003, "MatrixTable", 0},    {0xF004, "RectTable", 0},      {0xF005, "ActionTable", 0},
    {0xF007, "ImageTable", 0},     {0xF008, "SoundTable", 0},     {0xF009, "ReservedTable", 0},
    {0xF00A, "TextStringTable", 0}, {0xF00B, "ContentBegin", 12}, {0xF00C, "MovieProperties", 56},
    {0xF00D, "DefinitionCounts", 40}, {0xF00E, "TextRecord", 32}, {0xF014, "ClipAction", 16},
    {0xF015, "ReservedEventRecord", 16}, {0xF018, "ButtonRecord", 32}, {0xF019, "ButtonAction", 16},
    {0xF022, "DefineShape", 28},   {0xF023, "ShapeQuad", 80},     {0xF024, "ShapeMesh", 0},
    {0xF103, "TranslateTable", 0}, {0xF104, "ModifyObject", 24},  {0xF105, "KeyFrame", 16},
    {0xFF00, "End", 8},
};
// A row added or dropped without changing kChunkTagCount stops the build.
static_assert(sizeof kInfo / sizeof kInfo[0] == kChunkTagCount);

const TagInfo* Find(uint32_t nTag) {
  for (const TagInfo& info : kInfo)
    if (info.nTag == nTag) return &info;
  return nullptr;
}
}  // namespace

bool IsKnownTag(uint32_t nTag) { return Find(nTag) != nullptr; }

const char* ChunkTagName(uint32_t nTag) {
  const TagInfo* p = Find(nTag);
  return p ? p->pszName : nullptr;
}

// An unknown tag gives 0 just like a variable-size one; IsKnownTag tells them apart.
uint32_t FixedChunkSize(uint32_t nTag) {
  const TagInfo* p = Find(nTag);
  return p ? p->nFixedSize : 0;
}

int CheckMovieHeader(const uint8_t* pHeader) {
  if (std::memcmp(pHeader, "VXB", 4) != 0) return kHeaderBadMagic;
  const uint32_t nVersionWord = ReadU32(pHeader, 8);
  // The byte-order bit is the top set bit of a well-formed word. Read in the wrong order,
  // 0x10010200 arrives as 0x00020110, which is below the bit.
  if (nVersionWord < kByteOrderBit) return kHeaderOtherByteOrder;
  // Only bit 28 is cleared, so a word with a higher bit set counts as too new.
  const uint32_t nVersion = nVersionWord & ~kByteOrderBit;
  if (nVersion < kMovieVersion) return kHeaderTooOld;
  if (nVersion > kMovieVersion) return kHeaderTooNew;
  const uint32_t nFlags = ReadU32(pHeader, 16);
  if ((nFlags & 0xF) != 2) return kHeaderBadFlagsLow;
  if ((nFlags & 0xFF00) != 0) return kHeaderBadFlagsMid;
  return kHeaderValid;
}

namespace {
bool ReadChunkHeader(ChunkIterator& it, size_t nOffset) {
  // The first test keeps the subtraction from wrapping. Nothing is written to the cursor on
  // failure, which is how NextChunk leaves it in place.
  if (nOffset > it.nImageSize || it.nImageSize - nOffset < kChunkHeaderSize) return false;
  it.nOffset = nOffset;
  it.nTag = ReadU32(it.pImage, nOffset);
  it.nSize = ChunkBytes(ReadU32(it.pImage, nOffset + 4));
  return true;
}
}  // namespace

bool ChunkInside(const ChunkIterator& it) {
  return it.nOffset <= it.nImageSize && it.nSize <= it.nImageSize - it.nOffset;
}

bool BeginChunks(ChunkIterator& it) {
  if (!it.pImage || it.nImageSize < kMovieHeaderSize) return false;
  if (CheckMovieHeader(it.pImage) != kHeaderValid) return false;
  it.bOutside = false;
  return ReadChunkHeader(it, kMovieHeaderSize);
}

uint32_t NextChunk(ChunkIterator& it) {
  if (it.nTag == uint32_t(ChunkTag::End)) return it.nTag;
  // Summed in 64 bits and compared before narrowing: a length word of 0xFFFFFFFF gives a chunk of
  // 17179869188 bytes, which a 32-bit size_t could not hold.
  const uint64_t nNext = uint64_t(it.nOffset) + it.nSize;
  if (nNext > it.nImageSize || !ReadChunkHeader(it, size_t(nNext))) {
    // it.nTag still holds the old chunk's tag here, so callers must go by the returned End or by
    // bOutside.
    it.bOutside = true;
    return uint32_t(ChunkTag::End);
  }
  return it.nTag;
}

}  // namespace vexil
