#include "engine/system/ShiftJisText.h"

#include "engine/system/ShiftJisTable.h"

namespace {

using QX::System::g_aShiftJisTable;
using QX::System::kShiftJisPairCount;
using QX::System::ShiftJisPair;

constexpr size_t kUtf16BufferSize = 2048;

bool IsContinuation(uint8_t u) { return (u & 0xC0) == 0x80; }

// The code of every UTF-16 unit, indexed by the unit: the first pair of the unit in table order,
// the last pair for U+FFE5, 0 for a unit the table does not hold (no Shift-JIS code is 0). Built
// once from the table, so a look-up is one load and finds what a lower-bound search of the
// table finds.
struct DirectIndex {
  uint16_t auCode[0x10000] = {};
  DirectIndex() {
    for (size_t n = kShiftJisPairCount - 1; n-- > 0;) auCode[g_aShiftJisTable[n].uUtf16] = g_aShiftJisTable[n].uShiftJis;
    const ShiftJisPair& last = g_aShiftJisTable[kShiftJisPairCount - 1];
    auCode[last.uUtf16] = last.uShiftJis;
  }
};

const uint16_t* CodeIndex() {
  static const DirectIndex s_index;
  return s_index.auCode;
}

// Appends the Shift-JIS form of one unit at pDst[nOut]; false (nothing written) when the unit has
// no code or its bytes do not fit with the room rules of the conversion.
inline bool PutShiftJis(const uint16_t* pIndex, uint16_t uUnit, uint8_t* pDst, size_t& nOut, size_t nOutSize) {
  if (uUnit < 0x80) {
    if (nOut + 1 > nOutSize) return false;
    pDst[nOut++] = static_cast<uint8_t>(uUnit);
    return true;
  }
  const uint32_t uCode = pIndex[uUnit];
  if (uCode == 0) return false;
  if (uCode >= 0x100) {
    if (nOut + 3 > nOutSize) return false;
    pDst[nOut] = static_cast<uint8_t>(uCode >> 8);
    pDst[nOut + 1] = static_cast<uint8_t>(uCode);
    nOut += 2;
  } else {
    if (nOut + 2 > nOutSize) return false;
    pDst[nOut++] = static_cast<uint8_t>(uCode);
  }
  return true;
}

// Decodes the UTF-8 sequence at pSrc[nIn] into one unit; false for a byte that starts none of
// the one- to three-byte forms or a missing or wrong continuation byte.
inline bool TakeUtf8(const uint8_t* pSrc, size_t& nIn, size_t nInLength, uint16_t& uUnit) {
  const uint8_t uLead = pSrc[nIn];
  if (uLead < 0x80) {
    uUnit = uLead;
    nIn += 1;
  } else if ((uLead & 0xE0) == 0xC0) {
    if (nInLength - nIn < 2 || !IsContinuation(pSrc[nIn + 1])) return false;
    uUnit = static_cast<uint16_t>(((uLead & 0x1F) << 6) | (pSrc[nIn + 1] & 0x3F));
    nIn += 2;
  } else if ((uLead & 0xF0) == 0xE0) {
    if (nInLength - nIn < 3 || !IsContinuation(pSrc[nIn + 1]) || !IsContinuation(pSrc[nIn + 2])) return false;
    uUnit = static_cast<uint16_t>((uLead << 12) | ((pSrc[nIn + 1] & 0x3F) << 6) | (pSrc[nIn + 2] & 0x3F));
    nIn += 3;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int32_t QxTextUtf8SequenceLength(const char* pText, size_t nLength) {
  if (nLength == 0) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(pText);
  if (p[0] < 0x80) return 1;
  if ((p[0] & 0xE0) == 0xC0) return nLength >= 2 && IsContinuation(p[1]) ? 2 : 0;
  if ((p[0] & 0xF0) == 0xE0) return nLength >= 3 && IsContinuation(p[1]) && IsContinuation(p[2]) ? 3 : 0;
  return 0;
}

size_t QxTextUtf8ToUtf16BigEndian(char16_t* pOut, size_t nOutSize, const char* pIn, size_t nInLength) {
  auto* pDst = reinterpret_cast<uint8_t*>(pOut);
  const auto* pSrc = reinterpret_cast<const uint8_t*>(pIn);
  size_t nIn = 0;
  size_t nOut = 0;
  while (nIn < nInLength && nOut + 2 <= nOutSize) {
    uint16_t uUnit;
    if (!TakeUtf8(pSrc, nIn, nInLength, uUnit)) break;
    pDst[nOut] = static_cast<uint8_t>(uUnit >> 8);
    pDst[nOut + 1] = static_cast<uint8_t>(uUnit);
    nOut += 2;
  }
  if (nOut + 2 <= nOutSize) {
    pDst[nOut] = 0;
    pDst[nOut + 1] = 0;
  }
  return nOut;
}

size_t QxTextUtf16BigEndianToShiftJis(char* pOut, size_t nOutSize, const char16_t* pIn, size_t nInSize) {
  auto* pDst = reinterpret_cast<uint8_t*>(pOut);
  const auto* pSrc = reinterpret_cast<const uint8_t*>(pIn);
  const uint16_t* pIndex = CodeIndex();
  size_t nOut = 0;
  for (size_t nIn = 0; nInSize - nIn >= 2; nIn += 2) {
    const uint16_t uUnit = static_cast<uint16_t>((pSrc[nIn] << 8) | pSrc[nIn + 1]);
    if (!PutShiftJis(pIndex, uUnit, pDst, nOut, nOutSize)) break;
  }
  if (nOut < nOutSize) pDst[nOut] = 0;
  return nOut;
}

size_t QxTextUtf8ToShiftJis(char* pOut, size_t nOutSize, const char* pIn, size_t nInLength) {
  // The same as converting into the 2,048-byte UTF-16 buffer (1,023 units and the terminator)
  // and then into Shift-JIS, one unit at a time: each unit's bytes depend only on the units
  // before it.
  constexpr size_t kMaxUnits = kUtf16BufferSize / sizeof(char16_t) - 1;
  auto* pDst = reinterpret_cast<uint8_t*>(pOut);
  const auto* pSrc = reinterpret_cast<const uint8_t*>(pIn);
  const uint16_t* pIndex = CodeIndex();
  size_t nIn = 0;
  size_t nOut = 0;
  for (size_t nUnits = 0; nIn < nInLength && nUnits < kMaxUnits; ++nUnits) {
    uint16_t uUnit;
    if (!TakeUtf8(pSrc, nIn, nInLength, uUnit) || !PutShiftJis(pIndex, uUnit, pDst, nOut, nOutSize)) break;
  }
  if (nOut < nOutSize) pDst[nOut] = 0;
  return nOut;
}

size_t QxTextEucJpToShiftJis(char* pOut, size_t nOutSize, const char* pIn, size_t nInLength) {
  auto* pDst = reinterpret_cast<uint8_t*>(pOut);
  const auto* pSrc = reinterpret_cast<const uint8_t*>(pIn);
  size_t nOut = 0;
  // Every write keeps one byte free, so the terminator below always fits; only an empty output
  // has no room at all.
  if (nOutSize == 0) return 0;
  for (size_t nIn = 0; nIn < nInLength;) {
    const uint8_t uByte = pSrc[nIn++];
    if (uByte == 0) return nOut;
    uint8_t auWrite[2] = {uByte, 0};
    size_t nWrite = 1;
    if (uByte >= 0xA1 && uByte <= 0xFE) {
      // A lead byte cut off by the end of the input goes out alone.
      if (nIn < nInLength) {
        const uint8_t uNext = pSrc[nIn++];
        auWrite[1] = uNext;
        nWrite = 2;
        if (uNext >= 0xA1 && uNext <= 0xFE) {
          uint32_t uFirst = uByte - 0x80u;
          uint32_t uSecond = uNext - 0x80u;
          JisToShiftJis(uFirst, uSecond);
          auWrite[0] = static_cast<uint8_t>(uFirst);
          auWrite[1] = static_cast<uint8_t>(uSecond);
        }
      }
    } else if (uByte == 0x8E) {
      if (nIn < nInLength) {
        const uint8_t uNext = pSrc[nIn++];
        if (uNext >= 0xA1 && uNext <= 0xDF) {
          auWrite[0] = uNext;
        } else {
          auWrite[1] = uNext;
          nWrite = 2;
        }
      }
    }
    if (nOut + nWrite >= nOutSize) {
      pDst[nOut] = 0;
      return 0;
    }
    for (size_t i = 0; i < nWrite; ++i) pDst[nOut++] = auWrite[i];
  }
  pDst[nOut] = 0;
  return nOut;
}

void JisToShiftJis(uint32_t& uFirst, uint32_t& uSecond) {
  const uint32_t uOffset = uFirst < 0x5F ? 0x70 : 0xB0;
  if (uFirst & 1) {
    uSecond += uSecond > 0x5F ? 0x20 : 0x1F;
  } else {
    uSecond += 0x7E;
  }
  uFirst = ((uFirst + 1) >> 1) + uOffset;
}
