// The "VXB" UI movie format: chunk tags, the 64-byte header, the chunk walk and the readers of
// fields in place. Every chunk is a tag word, a length word L (payload words) and L·4 bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vexil {

enum class ChunkTag : uint32_t {
  ShowFrame = 1,
  PlaceObject = 4,
  RemoveObject = 5,
  DefineButton = 7,
  FontTable = 10,
  DefineText = 11,
  DoAction = 12,
  StartSound = 15,
  DefineEditText = 37,
  DefineSprite = 39,
  FrameLabel = 43,
  SetTabIndex = 66,
  DefineScalingGrid = 78,
  StringTable = 0xF001,
  ColorTable = 0xF002,
  MatrixTable = 0xF003,
  RectTable = 0xF004,
  ActionTable = 0xF005,
  ImageTable = 0xF007,
  SoundTable = 0xF008,
  ReservedTable = 0xF009,
  TextStringTable = 0xF00A,
  ContentBegin = 0xF00B,
  MovieProperties = 0xF00C,
  DefinitionCounts = 0xF00D,
  TextRecord = 0xF00E,
  ClipAction = 0xF014,
  ReservedEventRecord = 0xF015,
  ButtonRecord = 0xF018,
  ButtonAction = 0xF019,
  DefineShape = 0xF022,
  ShapeQuad = 0xF023,
  ShapeMesh = 0xF024,
  TranslateTable = 0xF103,
  ModifyObject = 0xF104,
  KeyFrame = 0xF105,
  End = 0xFF00,
};

constexpr int kChunkTagCount = 37;
// Every tag in code order.
extern const ChunkTag kChunkTags[kChunkTagCount];
bool IsKnownTag(uint32_t nTag);
// The name of a tag ("ShowFrame"), or null for an unknown code.
const char* ChunkTagName(uint32_t nTag);
// The whole size of a fixed-size chunk, header included; 0 for the variable ones.
uint32_t FixedChunkSize(uint32_t nTag);

constexpr size_t kMovieHeaderSize = 64;
constexpr size_t kChunkHeaderSize = 8;
constexpr uint32_t kMovieVersionWord = 0x10010200;
constexpr uint32_t kByteOrderBit = 0x10000000;
constexpr uint32_t kMovieVersion = 0x10200;
constexpr uint32_t kNoIndex = 0xFFFFFFFF;
constexpr uint32_t kTranslationBit = 0x80000000;

// Fields in place, at byte offsets of a chunk or record (the image is only 4-aligned as a whole).
inline uint32_t ReadU32(const uint8_t* p, size_t nOffset) {
  uint32_t v;
  std::memcpy(&v, p + nOffset, 4);
  return v;
}
inline uint16_t ReadU16(const uint8_t* p, size_t nOffset) {
  uint16_t v;
  std::memcpy(&v, p + nOffset, 2);
  return v;
}
inline float ReadF32(const uint8_t* p, size_t nOffset) {
  float v;
  std::memcpy(&v, p + nOffset, 4);
  return v;
}
inline uint8_t ReadU8(const uint8_t* p, size_t nOffset) { return p[nOffset]; }

// The whole size of a chunk of payload length L words, in 64-bit maths.
inline uint64_t ChunkBytes(uint32_t nLength) { return kChunkHeaderSize + 4ull * nLength; }

// Header check codes.
enum HeaderCode : int {
  kHeaderValid = 0,
  kHeaderBadMagic = 1,
  kHeaderTooOld = 2,
  kHeaderTooNew = 3,
  kHeaderOtherByteOrder = 4,
  kHeaderBadFlagsLow = 5,
  kHeaderBadFlagsMid = 6,
  kHeaderTooShort = 7,
};

// Checks a header in the machine's byte order (64 bytes must be readable).
int CheckMovieHeader(const uint8_t* pHeader);

struct ChunkIterator {
  uint8_t* pImage = nullptr;
  size_t nImageSize = 0;
  size_t nOffset = 0;   // of the current chunk
  uint32_t nTag = 0;    // of the current chunk
  uint64_t nSize = 0;   // of the current chunk, header included
  bool bSwapped = false;
  bool bOutside = false;  // the walk stepped to a chunk header outside the image

  const uint8_t* Chunk() const { return pImage + nOffset; }
};

// Needs an image of at least 64 bytes whose header checks 0 and whose first chunk header lies
// inside it; puts the cursor on that chunk.
bool BeginChunks(ChunkIterator& it);
// End without moving when the current tag is End; else moves to the next chunk and returns its
// tag. When the next chunk header does not lie inside the image the cursor stays, bOutside is
// set and the result is End.
uint32_t NextChunk(ChunkIterator& it);
// Whether the chunk under the cursor, header and payload, lies wholly inside the image.
bool ChunkInside(const ChunkIterator& it);

}  // namespace vexil
