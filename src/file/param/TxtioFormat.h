// The Txtio typed key/value format shared by both stores: value types and
// keyword tables of the two dialects, the line reader, the number conversions
// and bounded output sinks for the text and packed writers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ORV {
namespace txtio {

// Value types (index in the keyword tables), then the structural keywords.
enum : int32_t {
  kTypeNone = -1,
  kTypeS8 = 0,
  kTypeU8 = 1,
  kTypeS16 = 2,
  kTypeU16 = 3,
  kTypeS32 = 4,
  kTypeU32 = 5,
  kTypeU32x = 6,
  kTypeFloat = 7,
  kTypeStr = 8,
  kTypeUni = 9,
  kKeySub = 10,
  kKeySubEnd = 11,
  kKeyEof = 12,
  kKeyEOFUpper = 13,
  kKeywordCount = 14,
};

// Results of reading one line.
enum : int32_t {
  kLineNothing = 0,   // blank, comment (classic), ignored line
  kLineEntry = 1,     // an entry was read
  kLineSub = 2,       // "sub": the child's name was read
  kLineSubEnd = 3,    // "subend"
  kLineEof = 4,       // "eof", "EOF", a byte 0xFF or the end of the text
  kLineTooLong = 5,   // over-long line; also a block with more entries or children than it declared
  kLineComment = -2,  // comment line (pool dialect)
};

constexpr uint32_t kMaxLineLength = 513;
// Child blocks nest at most this deep; deeper text or stores are an error.
constexpr int32_t kMaxDepth = 32;
// Text bytes a str value keeps, and UTF-16 units a uni value keeps (each before its terminator).
constexpr uint32_t kMaxStrBytes = 255;
constexpr uint32_t kMaxUniUnits = 127;

extern const char* const kClassicKeywords[kKeywordCount];
extern const char* const kPoolKeywords[kKeywordCount];      // what the pool writer writes
extern const char* const kPoolReadKeywords[kKeywordCount];  // the pool reader's second table

enum class Dialect : uint8_t { kClassic, kPool };

// One line as read, before a store puts it into its own records.
struct LineValue {
  char szName[128];
  int32_t nType;         // kTypeNone for an unknown keyword
  int32_t nLength;       // str: declared byte length; uni: declared characters
  bool bHasText;         // str: a text was read
  uint32_t uTextBytes;   // bytes in abValue (str text, or uni code units x 2)
  uint8_t abValue[256];  // numbers at the start; str text NUL-terminated; uni units + 16-bit 0
};

// Reads the line at uPos (advancing it past the line and its line breaks) of a
// text of uSize bytes. Entry lines fill *pValue; "sub" lines write the child's
// name (NUL-terminated, at most 127 characters classic, 63 pool) into
// pszChildName, which holds at least 128 bytes.
int32_t ParseLine(const char* pText, uint32_t uSize, uint32_t& uPos, Dialect dialect, LineValue* pValue,
                  char* pszChildName);

// True when uPos is at the end of the document: past the text or at a byte 0xFF.
inline bool AtEnd(const char* pText, uint32_t uSize, uint32_t uPos) {
  return uPos >= uSize || static_cast<uint8_t>(pText[uPos]) == 0xFF;
}

// Text-to-value conversions.
int32_t ParseS32(const char* pszToken);
uint32_t ParseU32(const char* pszToken, int32_t nKind);  // 5 decimal, 6 eight hex characters, else 0
float ParseFloat(const char* pszToken);
// u32 value to text: kind 5 decimal digits, kind 6 "%08x". False for other kinds or a small buffer.
bool FormatU32(char* pszOut, size_t nSize, uint32_t uValue, int32_t nKind);

// Packed size and alignment of a value type (types 8 and 9 are sized by their declared length).
uint32_t PackedAlignment(int32_t nType);
uint32_t PackedScalarSize(int32_t nType);

inline uint32_t Align16(uint32_t n) { return (n + 15u) & ~15u; }
inline uint64_t Align16(uint64_t n) { return (n + 15u) & ~static_cast<uint64_t>(15u); }

// A load's text and memory, shared by both stores' load and load-size query so
// that both carve exactly alike: with no memory (sizing) the carving is only counted.
struct BlockLoad {
  const char* pText;
  uint32_t uSize;
  uint8_t* pCursor;  // null while sizing
  uint8_t* pEnd;
  uint64_t nBytes = 0;
  bool bBadText = false;  // over-long line or too deep nesting

  uint8_t* Carve(uint64_t n) {
    n = Align16(n);
    if (!pCursor) {
      nBytes += n;
      return nullptr;
    }
    if (static_cast<uint64_t>(pEnd - pCursor) < n) return nullptr;
    uint8_t* p = pCursor;
    pCursor += n;
    nBytes += n;
    return p;
  }
};

// Output of the writers: counts bytes when it has no buffer, writes them when
// it has one, and never writes past the buffer (the rest is then refused).
struct Sink {
  uint8_t* pBuf = nullptr;
  uint64_t nCapacity = 0;
  uint64_t nPos = 0;  // bytes produced, counted from the buffer's start
  bool bOverflow = false;
  bool bFailed = false;  // too deep or cyclic structure
  bool bBigEndian = false;

  void Put(const void* p, uint64_t n);
  void Zeros(uint64_t n);
  void Text(const char* psz);
  void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  void AlignTo(uint32_t uAlign) {
    if (uAlign > 1 && nPos % uAlign) Zeros(uAlign - nPos % uAlign);
  }
  // 1-, 2- or 4-byte value, swapped when big-endian.
  void Value(const void* p, uint32_t nBytes);
  void Word(uint32_t u) { Value(&u, 4); }
  // Overwrites a word already produced (no effect while counting).
  void PatchWord(uint64_t nAt, uint32_t u);
  bool Ok() const { return !bOverflow && !bFailed; }
};

// Name index of a loaded store: an open-addressed table of entry indices keyed
// by the name hash, at most half full, holding the first in-use entry of each
// name. Look-ups by name are then constant time instead of a scan of the block.
inline uint32_t IndexHash(const char* psz) {
  uint32_t h = 2166136261u;  // FNV-1a
  while (*psz) h = (h ^ static_cast<uint8_t>(*psz++)) * 16777619u;
  return h;
}
inline uint32_t IndexSlotsFor(int32_t nEntries) {
  if (nEntries <= 0) return 0;
  uint32_t n = 2;
  while (n < 2u * static_cast<uint32_t>(nEntries)) n <<= 1;
  return n;
}
template <typename E>
inline int32_t IndexFind(const int32_t* pSlots, uint32_t nSlots, const E* pEntries, const char* pszName) {
  const uint32_t uMask = nSlots - 1;
  uint32_t h = IndexHash(pszName) & uMask;
  for (uint32_t n = 0; n < nSlots; ++n, h = (h + 1) & uMask) {
    const int32_t i = pSlots[h];
    if (i < 0) return -1;
    if (std::strcmp(pEntries[i].szName, pszName) == 0) return i;
  }
  return -1;
}
template <typename E>
inline void IndexBuild(int32_t* pSlots, uint32_t nSlots, const E* pEntries, int32_t nEntries, int32_t nFreeBit) {
  for (uint32_t i = 0; i < nSlots; ++i) pSlots[i] = -1;
  const uint32_t uMask = nSlots - 1;
  for (int32_t i = 0; i < nEntries; ++i) {
    if (pEntries[i].nState & nFreeBit) continue;
    uint32_t h = IndexHash(pEntries[i].szName) & uMask;
    while (pSlots[h] >= 0 && std::strcmp(pEntries[pSlots[h]].szName, pEntries[i].szName) != 0) h = (h + 1) & uMask;
    if (pSlots[h] < 0) pSlots[h] = i;  // the first entry of a name wins
  }
}

// Depth-first path of blocks being written, for the depth cap and cycle test.
struct WalkPath {
  const void* apBlock[kMaxDepth + 1];
  int32_t nDepth = 0;
  // False when the block is already on the path or the path is full.
  bool Push(const void* p);
  void Pop() { --nDepth; }
};

}  // namespace txtio
}  // namespace ORV
