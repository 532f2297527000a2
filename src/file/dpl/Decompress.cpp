#include "file/dpl/Decompress.h"

#include <cstdio>
#include <cstring>

#include "win32/misc.h"

namespace ORV {

namespace {

// Scratch layout (bytes): code lengths 0..639 (literal/length at 0..287, distance
// at 288..319), sorted symbols 640..1215, codes 1216..1791, sub-table records
// 1792..3839. The code-length work array of a dynamic header overlays the
// symbol and code areas (352 entries).
constexpr uint32_t kScratchLengths = 0;
constexpr uint32_t kScratchSymbols = 640;
constexpr uint32_t kScratchCodes = 1216;
constexpr uint32_t kScratchSubRecords = 1792;
// While a Huffman block is decoded the work areas are free: the scratch then holds the root of
// the literal/length table again as 32-bit words (bits 0-7 bit count, 8-11 op, 12-15 extra bits
// or sub-table width, 16-31 value), which the fast path indexes without a multiply.
constexpr uint32_t kScratchPackedRoot = 0;
// The distance table's root follows when it has at most 256 entries (it has 32 or 64 unless a
// code without short lengths raised its width).
constexpr uint32_t kScratchPackedDistRoot = 2048;
constexpr uint32_t kPackedDistRootMax = 8;
constexpr uint32_t kWorkEntries = 352;

struct SubRecord {
  uint16_t uFirst;
  uint8_t uWidth;
  uint8_t uZero;
};
static_assert(sizeof(SubRecord) == 4, "sub-table record is 4 bytes");

const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

using Entry = COrv7Decompress::Entry;

inline __attribute__((always_inline)) Entry MakeEntry(COrv7Decompress::TableKind eKind, uint32_t uSymbol,
                                                     uint32_t uBits) {
  Entry e{};
  e.bits = static_cast<uint8_t>(uBits);
  switch (eKind) {
    case COrv7Decompress::TableKind::CodeLength:
      e.op = 1;
      e.value = static_cast<uint16_t>(uSymbol);
      break;
    case COrv7Decompress::TableKind::Literal:
      if (uSymbol < 256) {
        e.op = 1;
        e.value = static_cast<uint16_t>(uSymbol);
      } else if (uSymbol == 256) {
        e.op = 3;
      } else if (uSymbol < 286) {
        e.op = 2;
        e.extra = kLengthExtra[uSymbol - 257];
        e.value = kLengthBase[uSymbol - 257];
      }
      // 286 and 287 carry no length: left invalid.
      break;
    case COrv7Decompress::TableKind::Distance:
      if (uSymbol < 30) {
        e.op = 2;
        e.extra = kDistExtra[uSymbol];
        e.value = kDistBase[uSymbol];
      }
      // 30 and 31 carry no distance: left invalid.
      break;
  }
  return e;
}

inline uint32_t PackEntry(const COrv7Decompress::Entry& e) {
  return static_cast<uint32_t>(e.bits) | (static_cast<uint32_t>(e.op) << 8) | (static_cast<uint32_t>(e.extra) << 12) |
         (static_cast<uint32_t>(e.value) << 16);
}

void PackRoot(const COrv7Decompress::Entry* pTable, uint32_t uRoot, uint8_t* pTo) {
  const uint32_t n = 1u << uRoot;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t w = PackEntry(pTable[i]);
    std::memcpy(pTo + 4 * i, &w, 4);
  }
}

// Both roots of a block's tables (the literal/length root has at most 512 entries: 2,048 bytes).
void PackRoots(const COrv7Decompress::Entry* pLit, uint32_t uLitRoot, const COrv7Decompress::Entry* pDist,
               uint32_t uDistRoot, uint8_t* pScratch) {
  PackRoot(pLit, uLitRoot, pScratch + kScratchPackedRoot);
  if (uDistRoot <= kPackedDistRootMax) PackRoot(pDist, uDistRoot, pScratch + kScratchPackedDistRoot);
}

struct FixedTables {
  uint8_t abPackedRoot[2048 + 128] = {};
  uint32_t uLitRoot = 0;
  uint32_t uDistRoot = 0;
  Entry aLit[512] = {};
  Entry aDist[32] = {};
  FixedTables() {
    uint16_t auLengths[288];
    for (int i = 0; i < 144; ++i) auLengths[i] = 8;
    for (int i = 144; i < 256; ++i) auLengths[i] = 9;
    for (int i = 256; i < 280; ++i) auLengths[i] = 7;
    for (int i = 280; i < 288; ++i) auLengths[i] = 8;
    uint8_t abScratch[3840];
    COrv7Decompress::BuildTable(auLengths, 288, 9, COrv7Decompress::TableKind::Literal, aLit, 512, uLitRoot,
                                false, abScratch);
    uint16_t auDist[32];
    for (int i = 0; i < 32; ++i) auDist[i] = 5;
    COrv7Decompress::BuildTable(auDist, 32, 5, COrv7Decompress::TableKind::Distance, aDist, 32, uDistRoot, false,
                                abScratch);
    PackRoot(aLit, uLitRoot, abPackedRoot);
    PackRoot(aDist, uDistRoot, abPackedRoot + 2048);
  }
};

const FixedTables& GetFixedTables() {
  static const FixedTables s_Tables;
  return s_Tables;
}

inline uint64_t Mask(uint32_t n) { return (n >= 64) ? ~0ull : ((1ull << n) - 1); }

}  // namespace

void COrv7Decompress::Reset() {
  m_uInPos = 0;
  m_uInValid = 0;
  m_uNeeded = 0;
  m_uInSize = 0;
  m_uOutPos = 0;
  m_uOutSize = 0;
  m_pIn = nullptr;
  m_pOut = nullptr;
  m_uTag = 0;
  m_uType = kTypeNone;
  m_bFinalBlock = false;
  m_bDone = false;
  m_uBits = 0;
  m_uBitCount = 0;
  m_uBlockState = 0;
  m_uLitRoot = 0;
  m_uDistRoot = 0;
  std::memset(m_aLit, 0, sizeof(m_aLit));
  std::memset(m_aDist, 0, sizeof(m_aDist));
  std::memset(m_abScratch, 0, sizeof(m_abScratch));
}

bool COrv7Decompress::InitDecoder(void* pOut, const void* pIn, uint32_t uInTotal, uint32_t uOutTotal,
                                  uint32_t uInValid, int32_t nCompType, uint32_t uTag) {
  if (static_cast<uint8_t>(nCompType) > 3 || uInTotal == 0 || uOutTotal == 0 || pIn == nullptr ||
      pOut == nullptr) {
    char szLine[256];
    std::snprintf(szLine, sizeof(szLine),
                  "Error / COrv7Decompress::InitDecoder / parameter is invalid pOut=%p, pIn=%p, inTotal=%d, "
                  "outTotal=%d, inValid=%d, compType=%d\n",
                  pOut, pIn, static_cast<int32_t>(uInTotal), static_cast<int32_t>(uOutTotal),
                  static_cast<int32_t>(uInValid), nCompType);
    OutputDebugStringA(szLine);
    return false;
  }
  // Only the positions and the block state matter for a new segment; the
  // tables are rebuilt by every block that uses them.
  m_uInPos = 0;
  m_uNeeded = 0;
  m_uOutPos = 0;
  m_bFinalBlock = false;
  m_bDone = false;
  m_uBits = 0;
  m_uBitCount = 0;
  m_uBlockState = 0;
  m_uLitRoot = 0;
  m_uDistRoot = 0;
  m_pOut = static_cast<uint8_t*>(pOut);
  m_pIn = static_cast<const uint8_t*>(pIn);
  m_uInSize = uInTotal;
  m_uOutSize = uOutTotal;
  m_uInValid = uInValid < uInTotal ? uInValid : uInTotal;
  m_uType = static_cast<uint8_t>(nCompType);
  m_uTag = uTag;
  return true;
}

int32_t COrv7Decompress::DecodeStep(uint32_t uMoreValid) {
  uint64_t uValid = static_cast<uint64_t>(m_uInValid) + uMoreValid;
  m_uInValid = static_cast<uint32_t>(uValid < m_uInSize ? uValid : m_uInSize);

  if (m_uType == kTypeDeflate) {
    // A DEFLATE stream ends at its final end-of-block code, or where its input
    // is used up between blocks (what is left of the last byte is padding), not
    // when the last input byte has been taken: that byte may still hold several
    // codes in the bit buffer. A full output does not end it: a symbol beyond
    // the output is an error, however the step that meets it is decoded.
    if (m_bDone || (m_uBlockState == 0 && m_uInPos == m_uInSize && m_uBitCount < 8)) return kFinished;
    if (m_uInValid < m_uNeeded) return kNeedInput;
    m_uNeeded = 0;
    return StepDeflate();
  }
  if (m_uInPos == m_uInSize) return kFinished;
  if (m_uInPos == m_uInValid || m_uInValid < m_uNeeded) return kNeedInput;
  m_uNeeded = 0;
  switch (m_uType) {
    case kTypeLz:
      return StepLz();
    case kTypeStored:
      return StepStored();
    default:
      return kError;
  }
}

bool COrv7Decompress::DecodeAll(COrv7Decompress& dec, void* pOut, uint32_t uOutSize, const void* pIn,
                                uint32_t uInSize, int32_t nType) {
  if (!dec.InitDecoder(pOut, pIn, uInSize, uOutSize, uInSize, nType, 0)) return false;
  int32_t r;
  while ((r = dec.DecodeStep(0)) == kProgress) {
  }
  return r == kFinished && dec.GetOutputPosition() == uOutSize;
}

bool COrv7Decompress::Fill(uint32_t n) {
  while (m_uBitCount < n) {
    if (m_uInPos >= m_uInValid) {
      m_uNeeded = m_uInPos + 1;
      return false;
    }
    m_uBits |= static_cast<uint64_t>(m_pIn[m_uInPos++]) << m_uBitCount;
    m_uBitCount += 8;
  }
  return true;
}

int32_t COrv7Decompress::StepStored() {
  uint32_t n = m_uInValid - m_uInPos;
  if (n > m_uOutSize - m_uOutPos) return kError;
  std::memmove(m_pOut + m_uOutPos, m_pIn + m_uInPos, n);
  m_uInPos += n;
  m_uOutPos += n;
  return kProgress;
}

int32_t COrv7Decompress::CopyMatch(uint32_t uLength, uint32_t uDistance) {
  // Bounded by the output: no reference before its start, no length past its end.
  if (uDistance > m_uOutPos || uLength > m_uOutSize - m_uOutPos) return kError;
  uint8_t* pDst = m_pOut + m_uOutPos;
  const uint8_t* pSrc = pDst - uDistance;
  uint32_t i = 0;
  if (uDistance >= 8) {
    for (; i + 8 <= uLength; i += 8) std::memcpy(pDst + i, pSrc + i, 8);
  }
  for (; i < uLength; ++i) pDst[i] = pSrc[i];
  m_uOutPos += uLength;
  return kProgress;
}

int32_t COrv7Decompress::StepLz() {
  const uint32_t p = m_uInPos;
  if (static_cast<uint64_t>(p) + 2 > m_uInSize) return kError;
  if (static_cast<uint64_t>(p) + 2 > m_uInValid) {
    m_uNeeded = p + 2;
    return kNeedInput;
  }
  const uint32_t b0 = m_pIn[p];
  const uint32_t b1 = m_pIn[p + 1];
  if (b1 == 0) {
    const uint32_t n = b0 + 1;
    if (static_cast<uint64_t>(p) + 2 + n > m_uInValid) {
      m_uNeeded = p + 2 + n;
      return kNeedInput;
    }
    if (n > m_uOutSize - m_uOutPos) return kError;
    std::memcpy(m_pOut + m_uOutPos, m_pIn + p + 2, n);
    m_uOutPos += n;
    m_uInPos = p + 2 + n;
    return kProgress;
  }
  if (static_cast<uint64_t>(p) + 3 > m_uInValid) {
    m_uNeeded = p + 3;
    return kNeedInput;
  }
  const uint32_t v = b0 | (b1 << 8) | (static_cast<uint32_t>(m_pIn[p + 2]) << 16);
  const uint32_t uLength = (v & 0xFF) + 3;
  const uint32_t uDistance = (v >> 9) & 0x7FFF;
  // A forward copy: a distance below the length repeats the pattern. A zero
  // distance rewrites the output in place, as a byte-wise copy would.
  if (uDistance == 0) {
    if (uLength > m_uOutSize - m_uOutPos) return kError;
    m_uOutPos += uLength;
    m_uInPos = p + 3;
    return kProgress;
  }
  if (CopyMatch(uLength, uDistance) != kProgress) return kError;
  m_uInPos = p + 3;
  return kProgress;
}

int32_t COrv7Decompress::StepDeflate() {
  // A unit that runs out of input is retried whole once more input is given,
  // so its partial reads are undone.
  const uint32_t uInPos = m_uInPos;
  const uint64_t uBits = m_uBits;
  const uint32_t uBitCount = m_uBitCount;
  int32_t r;
  if (m_uBlockState == 0) {
    r = DeflateHeader();
  } else if (m_uInValid - m_uInPos >= 8) {
    r = HuffmanFast();
  } else {
    r = HuffmanSlow();
  }
  if (r == kNeedInput) {
    m_uInPos = uInPos;
    m_uBits = uBits;
    m_uBitCount = uBitCount;
  }
  return r;
}

int32_t COrv7Decompress::DeflateHeader() {
  if (!Fill(3)) return kNeedInput;
  const uint32_t uHeader = Peek(3);
  Drop(3);
  m_bFinalBlock = (uHeader & 1) != 0;
  switch (uHeader >> 1) {
    case 0: {
      // Stored block: byte-align, then hand the whole bytes still held in the
      // bit buffer back to the input, which is read directly from here on.
      Drop(m_uBitCount & 7);
      m_uInPos -= m_uBitCount / 8;
      m_uBits = 0;
      m_uBitCount = 0;
      const uint32_t p = m_uInPos;
      if (static_cast<uint64_t>(p) + 4 > m_uInValid) {
        m_uNeeded = p + 4;
        return kNeedInput;
      }
      const uint32_t uLen = m_pIn[p] | (static_cast<uint32_t>(m_pIn[p + 1]) << 8);
      const uint32_t uNLen = m_pIn[p + 2] | (static_cast<uint32_t>(m_pIn[p + 3]) << 8);
      if (uLen != (~uNLen & 0xFFFF)) return kError;
      if (static_cast<uint64_t>(p) + 4 + uLen > m_uInValid) {
        m_uNeeded = p + 4 + uLen;
        return kNeedInput;
      }
      if (uLen > m_uOutSize - m_uOutPos) return kError;
      std::memcpy(m_pOut + m_uOutPos, m_pIn + p + 4, uLen);
      m_uOutPos += uLen;
      m_uInPos = p + 4 + uLen;
      if (m_bFinalBlock) m_bDone = true;
      return kProgress;
    }
    case 1: {
      const FixedTables& t = GetFixedTables();
      m_uLitRoot = t.uLitRoot;
      m_uDistRoot = t.uDistRoot;
      std::memcpy(m_aLit, t.aLit, sizeof(t.aLit));
      std::memcpy(m_aDist, t.aDist, sizeof(t.aDist));
      std::memcpy(m_abScratch + kScratchPackedRoot, t.abPackedRoot, sizeof(t.abPackedRoot));
      m_uBlockState = 1;
      return kProgress;
    }
    case 2: {
      const int32_t r = ReadDynamicTables();
      if (r != kProgress) return r;
      PackRoots(m_aLit, m_uLitRoot, m_aDist, m_uDistRoot, m_abScratch);
      m_uBlockState = 1;
      return kProgress;
    }
    default:
      return kError;
  }
}

int32_t COrv7Decompress::Lookup(const Entry* pTable, uint32_t uRoot, Entry& out, uint32_t& uBitsUsed) const {
  // Works with fewer bits than a full index: an entry whose code fits in the
  // bits held is right whatever the missing bits are (the code is prefix-free);
  // anything else is only conclusive once enough bits are held.
  const Entry& e = pTable[m_uBits & Mask(uRoot)];
  if (e.op == 4) {
    if (m_uBitCount < uRoot) return 0;
    const uint32_t uWidth = e.extra;
    const Entry& s = pTable[e.value + ((m_uBits >> uRoot) & Mask(uWidth))];
    if (s.op == 0) return m_uBitCount >= uRoot + uWidth ? -1 : 0;
    if (uRoot + s.bits > m_uBitCount) return 0;
    out = s;
    uBitsUsed = uRoot + s.bits;
    return 1;
  }
  if (e.op == 0) return m_uBitCount >= uRoot ? -1 : 0;
  if (e.bits > m_uBitCount) return 0;
  out = e;
  uBitsUsed = e.bits;
  return 1;
}

int32_t COrv7Decompress::ReadDynamicTables() {
  if (!Fill(14)) return kNeedInput;
  const uint32_t uLit = Peek(5) + 257;
  Drop(5);
  const uint32_t uDist = Peek(5) + 1;
  Drop(5);
  const uint32_t uClen = Peek(4) + 4;
  Drop(4);
  if (uLit > 286 || uDist > 30) return kError;

  if (!Fill(3 * uClen)) return kNeedInput;
  uint16_t auClen[19] = {};
  for (uint32_t i = 0; i < uClen; ++i) {
    auClen[kCodeLengthOrder[i]] = static_cast<uint16_t>(Peek(3));
    Drop(3);
  }
  // The code-length table lives in the distance table until the real one is built.
  uint32_t uClRoot = 0;
  if (BuildTable(auClen, 19, 7, TableKind::CodeLength, m_aDist, 128, uClRoot, false, m_abScratch) != kProgress)
    return kError;

  uint16_t* pWork = reinterpret_cast<uint16_t*>(m_abScratch + kScratchSymbols);
  std::memset(pWork, 0, kWorkEntries * sizeof(uint16_t));
  const uint32_t uTotal = uLit + uDist;
  uint32_t i = 0;
  while (i < uTotal) {
    Entry e{};
    uint32_t uUsed = 0;
    int32_t r;
    while ((r = Lookup(m_aDist, uClRoot, e, uUsed)) == 0) {
      if (!Fill(m_uBitCount + 8)) return kNeedInput;
    }
    if (r < 0) return kError;
    Drop(uUsed);
    const uint32_t uSym = e.value;
    if (uSym < 16) {
      pWork[i++] = static_cast<uint16_t>(uSym);
      continue;
    }
    uint32_t uRepeat;
    uint16_t uValue = 0;
    if (uSym == 16) {
      if (!Fill(2)) return kNeedInput;
      uRepeat = 3 + Peek(2);
      Drop(2);
      // A repeat at the very start repeats length 0.
      uValue = i > 0 ? pWork[i - 1] : 0;
    } else if (uSym == 17) {
      if (!Fill(3)) return kNeedInput;
      uRepeat = 3 + Peek(3);
      Drop(3);
    } else {
      if (!Fill(7)) return kNeedInput;
      uRepeat = 11 + Peek(7);
      Drop(7);
    }
    if (i + uRepeat > uTotal) return kError;
    while (uRepeat--) pWork[i++] = uValue;
  }
  uint16_t* pLengths = reinterpret_cast<uint16_t*>(m_abScratch + kScratchLengths);
  std::memset(pLengths, 0, 320 * sizeof(uint16_t));
  std::memcpy(pLengths, pWork, uLit * sizeof(uint16_t));
  std::memcpy(pLengths + 288, pWork + uLit, uDist * sizeof(uint16_t));
  // A block without an end-of-block code could never end.
  if (pLengths[256] == 0) return kError;

  uint16_t auLitLengths[288];
  uint16_t auDistLengths[32];
  std::memcpy(auLitLengths, pLengths, sizeof(auLitLengths));
  std::memcpy(auDistLengths, pLengths + 288, sizeof(auDistLengths));
  if (BuildTable(auLitLengths, uLit, 9, TableKind::Literal, m_aLit, kLitEntries, m_uLitRoot, false, m_abScratch) !=
      kProgress)
    return kError;
  // An all-zero distance code is legal: the block then holds only literals.
  if (BuildTable(auDistLengths, uDist, 6, TableKind::Distance, m_aDist, kDistEntries, m_uDistRoot, true,
                 m_abScratch) != kProgress)
    return kError;
  return kProgress;
}

int32_t COrv7Decompress::BuildTable(const uint16_t* pLengths, uint32_t nCount, uint32_t uRequestedRoot,
                                    TableKind eKind, Entry* pTable, uint32_t uCapacity, uint32_t& uRootOut,
                                    bool bAllowEmpty, uint8_t* pScratch) {
  uint32_t auCount[16] = {};
  uint32_t uMax = 0;
  uint32_t uMin = 16;
  bool bAnyZero = false;
  for (uint32_t s = 0; s < nCount; ++s) {
    const uint32_t L = pLengths[s];
    if (L > 15) return kError;
    ++auCount[L];
    if (L == 0) {
      bAnyZero = true;
      continue;
    }
    if (L > uMax) uMax = L;
    if (L < uMin) uMin = L;
  }
  if (uMax == 0) {
    if (!bAllowEmpty || uCapacity < 2) return kError;
    std::memset(pTable, 0, 2 * sizeof(Entry));
    uRootOut = 1;
    return kProgress;
  }
  // Over-subscribed codes would overwrite each other's entries.
  int64_t nLeft = 1;
  for (uint32_t L = 1; L <= 15; ++L) {
    nLeft = nLeft * 2 - auCount[L];
    if (nLeft < 0) return kError;
  }
  uint32_t uRoot = uRequestedRoot;
  if (uRoot > uMax) uRoot = uMax;
  if (!bAnyZero && uMin > uRoot) uRoot = uMin;
  // The raise only happens for codes in which every symbol is longer than the
  // requested root, which are incomplete; a root wider than the table or than
  // the 512 sub-table records is refused.
  if ((1u << uRoot) > uCapacity || (1u << uRoot) > 512) return kError;

  // Canonical order: by length, then by symbol.
  uint16_t* pSymbols = reinterpret_cast<uint16_t*>(pScratch + kScratchSymbols);
  uint16_t* pCodes = reinterpret_cast<uint16_t*>(pScratch + kScratchCodes);
  SubRecord* pSub = reinterpret_cast<SubRecord*>(pScratch + kScratchSubRecords);
  uint32_t auOffset[16];
  auOffset[1] = 0;
  for (uint32_t L = 1; L < 15; ++L) auOffset[L + 1] = auOffset[L] + auCount[L];
  uint32_t nCoded = 0;
  for (uint32_t s = 0; s < nCount; ++s) {
    const uint32_t L = pLengths[s];
    if (L != 0) {
      pSymbols[auOffset[L]++] = static_cast<uint16_t>(s);
      ++nCoded;
    }
  }
  // Codes in bit-reversed form: the reversed increment of the canonical code.
  uint32_t uCode = 0;
  for (uint32_t k = 0; k < nCoded; ++k) {
    pCodes[k] = static_cast<uint16_t>(uCode);
    const uint32_t L = pLengths[pSymbols[k]];
    uint32_t uInc = 1u << (L - 1);
    while (uCode & uInc) uInc >>= 1;
    uCode = uInc ? (uCode & (uInc - 1)) + uInc : 0;
  }
  const uint32_t uRootSize = 1u << uRoot;
  const uint32_t uRootMask = uRootSize - 1;
  std::memset(pSub, 0, uRootSize * sizeof(SubRecord));
  for (uint32_t k = 0; k < nCoded; ++k) {
    const uint32_t L = pLengths[pSymbols[k]];
    if (L > uRoot) {
      SubRecord& rec = pSub[pCodes[k] & uRootMask];
      if (L - uRoot > rec.uWidth) rec.uWidth = static_cast<uint8_t>(L - uRoot);
    }
  }
  std::memset(pTable, 0, uRootSize * sizeof(Entry));
  uint32_t uNext = uRootSize;
  for (uint32_t k = 0; k < nCoded; ++k) {
    const uint32_t uSym = pSymbols[k];
    const uint32_t L = pLengths[uSym];
    const uint32_t c = pCodes[k];
    if (L <= uRoot) {
      const Entry e = MakeEntry(eKind, uSym, L);
      for (uint32_t i = c; i < uRootSize; i += 1u << L) pTable[i] = e;
      continue;
    }
    SubRecord& rec = pSub[c & uRootMask];
    const uint32_t uSubSize = 1u << rec.uWidth;
    if (pTable[c & uRootMask].op != 4) {
      if (uNext + uSubSize > uCapacity) return kError;
      rec.uFirst = static_cast<uint16_t>(uNext);
      std::memset(pTable + uNext, 0, uSubSize * sizeof(Entry));
      Entry& link = pTable[c & uRootMask];
      link.op = 4;
      link.bits = static_cast<uint8_t>(uRoot);
      link.extra = rec.uWidth;
      link.zero = 0;
      link.value = static_cast<uint16_t>(uNext);
      uNext += uSubSize;
    }
    const Entry e = MakeEntry(eKind, uSym, L - uRoot);
    const uint32_t uEnd = rec.uFirst + uSubSize;
    for (uint32_t i = rec.uFirst + (c >> uRoot); i < uEnd; i += 1u << (L - uRoot)) pTable[i] = e;
  }
  uRootOut = uRoot;
  return kProgress;
}

int32_t COrv7Decompress::HuffmanSlow() {
  Entry e{};
  uint32_t uUsed = 0;
  int32_t r;
  while ((r = Lookup(m_aLit, m_uLitRoot, e, uUsed)) == 0) {
    if (!Fill(m_uBitCount + 8)) return kNeedInput;
  }
  if (r < 0) return kError;
  Drop(uUsed);
  if (e.op == 1) {
    if (m_uOutPos >= m_uOutSize) return kError;
    m_pOut[m_uOutPos++] = static_cast<uint8_t>(e.value);
    return kProgress;
  }
  if (e.op == 3) {
    m_uBlockState = 0;
    if (m_bFinalBlock) m_bDone = true;
    return kProgress;
  }
  if (e.op != 2) return kError;
  if (!Fill(e.extra)) return kNeedInput;
  const uint32_t uLength = e.value + Peek(e.extra);
  Drop(e.extra);
  while ((r = Lookup(m_aDist, m_uDistRoot, e, uUsed)) == 0) {
    if (!Fill(m_uBitCount + 8)) return kNeedInput;
  }
  if (r < 0 || e.op != 2) return kError;
  Drop(uUsed);
  if (!Fill(e.extra)) return kNeedInput;
  const uint32_t uDistance = e.value + Peek(e.extra);
  Drop(e.extra);
  return CopyMatch(uLength, uDistance);
}

namespace {

inline uint64_t LoadLittleEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;  // little-endian host
}

// Copies a match of uLength bytes from uDistance back, forward, as a byte-by-byte copy would
// (a distance below the length repeats the pattern). uRoom is the output left from pDst; the
// caller has checked uLength against it and uDistance against the output already written.
inline void CopyMatchFast(uint8_t* pDst, uint32_t uLength, uint32_t uDistance, uint32_t uRoom) {
  const uint8_t* pSrc = pDst - uDistance;
  if (uDistance >= 8) {
    if (uRoom - uLength >= 8) {
      // Whole words, the last one passing the end by less than a word: the bytes past the end
      // lie inside the output and are written over by what follows.
      for (uint32_t i = 0; i < uLength; i += 8) std::memcpy(pDst + i, pSrc + i, 8);
      return;
    }
    uint32_t i = 0;
    for (; i + 8 <= uLength; i += 8) std::memcpy(pDst + i, pSrc + i, 8);
    for (; i < uLength; ++i) pDst[i] = pSrc[i];
    return;
  }
  if (uDistance == 1) {
    std::memset(pDst, pSrc[0], uLength);
    return;
  }
  for (uint32_t i = 0; i < uLength; ++i) pDst[i] = pSrc[i];
}

}  // namespace

// A 6-byte entry read as a word (LoadEntry) in the packed form of the scratch roots.
inline uint32_t PackWord(uint64_t e) {
  return static_cast<uint32_t>(((e >> 8) & 0xFF) | ((e & 0xF) << 8) | (((e >> 16) & 0xF) << 12) |
                               (((e >> 32) & 0xFFFF) << 16));
}

inline uint32_t LoadWord(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// One table entry as a word: op in bits 0-7, bit count 8-15, extra bits 16-23, value 32-47.
// Reading 8 bytes at a 6-byte entry takes 2 bytes of the next one (or of the next table field:
// every table is followed by more of the object), which the fields leave out.
inline uint64_t LoadEntry(const COrv7Decompress::Entry* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

int32_t COrv7Decompress::HuffmanFast() {
  // Runs while at least 8 input bytes remain: every symbol starts with a refill of whole bytes
  // to 56 or more bits, which covers a whole length/distance pair (at most 48 bits). The refill
  // loads a word and keeps the whole bytes that fit; the bits above the count are those of the
  // next input byte, which the next refill puts in the same place again.
  uint64_t uBits = m_uBits;
  uint32_t uCount = m_uBitCount;
  uint32_t uIn = m_uInPos;
  const uint32_t uInEnd = m_uInValid;
  const uint8_t* const pIn = m_pIn;
  uint8_t* const pOut = m_pOut;
  uint32_t uOut = m_uOutPos;
  const uint32_t uOutSize = m_uOutSize;
  const Entry* const pLit = m_aLit;
  const Entry* const pDist = m_aDist;
  const uint32_t uLitRoot = m_uLitRoot;
  const uint32_t uDistRoot = m_uDistRoot;
  const uint64_t uLitMask = Mask(uLitRoot);
  const uint64_t uDistMask = Mask(uDistRoot);
  const uint8_t* const pRoot = m_abScratch + kScratchPackedRoot;
  const uint8_t* const pDistRoot = m_abScratch + kScratchPackedDistRoot;
  const bool bPackedDist = uDistRoot <= kPackedDistRootMax;
  int32_t nResult = kProgress;

  while (uInEnd - uIn >= 8) {
    uBits |= LoadLittleEndian64(pIn + uIn) << uCount;
    uIn += (63 - uCount) >> 3;
    uCount |= 56;
    uint32_t w = LoadWord(pRoot + 4 * (uBits & uLitMask));
    if (((w >> 8) & 0xF) == 1) {
      // A run of literals resolved in the root table while the bits held cover a root index.
      bool bRefill = false;
      do {
        if (uOut >= uOutSize) break;
        uBits >>= (w & 63);
        uCount -= w & 0xFF;
        pOut[uOut++] = static_cast<uint8_t>(w >> 16);
        if (uCount < 9) {
          bRefill = true;
          break;
        }
        w = LoadWord(pRoot + 4 * (uBits & uLitMask));
      } while (((w >> 8) & 0xF) == 1);
      if (bRefill) continue;
      if (((w >> 8) & 0xF) == 1) {  // a literal with the output full
        nResult = kError;
        break;
      }
      // The code looked up stays valid across a refill, which only adds bits above the count.
      if (uCount < 48) {
        if (uInEnd - uIn < 8) break;
        uBits |= LoadLittleEndian64(pIn + uIn) << uCount;
        uIn += (63 - uCount) >> 3;
        uCount |= 56;
      }
    }
    if (((w >> 8) & 0xF) == 4) {
      const uint64_t e = LoadEntry(pLit + (w >> 16) + ((uBits >> uLitRoot) & Mask((w >> 12) & 0xF)));
      uBits >>= uLitRoot;
      uCount -= uLitRoot;
      w = PackWord(e);
      if ((e & 0xFF) == 1) {
        if (uOut >= uOutSize) {
          nResult = kError;
          break;
        }
        uBits >>= (w & 63);
        uCount -= w & 0xFF;
        pOut[uOut++] = static_cast<uint8_t>(w >> 16);
        continue;
      }
    }
    const uint32_t uOp = (w >> 8) & 0xF;
    uBits >>= (w & 63);
    uCount -= w & 0xFF;
    if (uOp == 3) {
      m_uBlockState = 0;
      if (m_bFinalBlock) m_bDone = true;
      break;
    }
    if (uOp != 2) {
      nResult = kError;
      break;
    }
    uint32_t uExtra = (w >> 12) & 0xF;
    const uint32_t uLength = (w >> 16) + static_cast<uint32_t>(uBits & Mask(uExtra));
    uBits >>= uExtra;
    uCount -= uExtra;
    if (bPackedDist) {
      w = LoadWord(pDistRoot + 4 * (uBits & uDistMask));
    } else {
      w = PackWord(LoadEntry(pDist + (uBits & uDistMask)));
    }
    if (((w >> 8) & 0xF) == 4) {
      const uint64_t e = LoadEntry(pDist + (w >> 16) + ((uBits >> uDistRoot) & Mask((w >> 12) & 0xF)));
      uBits >>= uDistRoot;
      uCount -= uDistRoot;
      w = PackWord(e);
    }
    if (((w >> 8) & 0xF) != 2) {
      nResult = kError;
      break;
    }
    uBits >>= (w & 63);
    uCount -= w & 0xFF;
    uExtra = (w >> 12) & 0xF;
    const uint32_t uDistance = (w >> 16) + static_cast<uint32_t>(uBits & Mask(uExtra));
    uBits >>= uExtra;
    uCount -= uExtra;
    // Bounded by the output: no reference before its start, no length past its end.
    if (uDistance > uOut || uLength > uOutSize - uOut) {
      nResult = kError;
      break;
    }
    CopyMatchFast(pOut + uOut, uLength, uDistance, uOutSize - uOut);
    uOut += uLength;
  }
  m_uBits = uBits & Mask(uCount);
  m_uBitCount = uCount;
  m_uInPos = uIn;
  m_uOutPos = uOut;
  return nResult;
}

}  // namespace ORV
