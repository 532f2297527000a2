#include "engine/system/ShiftJisText.h"

#include "engine/system/ShiftJisTable.h"

namespace {

using QX::System::g_aShiftJisTable;
using QX::System::kShiftJisPairCount;
using QX::System::ShiftJisPair;

constexpr size_t kUtf16BufferSize = 2048;

bool IsContinuation(uint8_t u) { return (u & 0xC0) == 0x80; }

// For each high byte h, the pairs before the last whose codes have high byte h are the range
// [anStart[h], anStart[h + 1]). Built once from the table; narrowing the search to that range
// finds the same pair as a search over the whole table, in a handful of steps.
struct HighByteIndex {
  uint16_t anStart[257];
  HighByteIndex() {
    const size_t nSearched = kShiftJisPairCount - 1;
    size_t n = 0;
    for (uint32_t h = 0; h <= 256; ++h) {
      while (n < nSearched && (g_aShiftJisTable[n].uUtf16 >> 8) < h) ++n;
      anStart[h] = static_cast<uint16_t>(n);
    }
  }
};

// The Shift-JIS code of a UTF-16 unit, or -1 when the table has none.
int32_t LookUpShiftJis(uint16_t uUnit) {
  const ShiftJisPair& last = g_aShiftJisTable[kShiftJisPairCount - 1];
  if (uUnit == last.uUtf16) return last.uShiftJis;
  static const HighByteIndex s_index;
  // Lower bound within the unit's range: the first pair whose code is not below the unit.
  const ShiftJisPair* p = g_aShiftJisTable + s_index.anStart[uUnit >> 8];
  size_t nCount = s_index.anStart[(uUnit >> 8) + 1] - s_index.anStart[uUnit >> 8];
  // Halving without a branch on the comparison: random text makes that branch unpredictable.
  while (nCount > 1) {
    const size_t nHalf = nCount / 2;
    p += static_cast<size_t>(p[nHalf - 1].uUtf16 < uUnit) * nHalf;
    nCount -= nHalf;
  }
  p += static_cast<size_t>(nCount == 1 && p->uUtf16 < uUnit);
  if (p == g_aShiftJisTable + kShiftJisPairCount - 1 || p->uUtf16 != uUnit) return -1;
  return p->uShiftJis;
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
    const uint8_t uLead = pSrc[nIn];
    uint16_t uUnit;
    if (uLead < 0x80) {
      uUnit = uLead;
      nIn += 1;
    } else if ((uLead & 0xE0) == 0xC0) {
      if (nInLength - nIn < 2 || !IsContinuation(pSrc[nIn + 1])) break;
      uUnit = static_cast<uint16_t>(((uLead & 0x1F) << 6) | (pSrc[nIn + 1] & 0x3F));
      nIn += 2;
    } else if ((uLead & 0xF0) == 0xE0) {
      if (nInLength - nIn < 3 || !IsContinuation(pSrc[nIn + 1]) || !IsContinuation(pSrc[nIn + 2])) break;
      uUnit = static_cast<uint16_t>((uLead << 12) | ((pSrc[nIn + 1] & 0x3F) << 6) | (pSrc[nIn + 2] & 0x3F));
      nIn += 3;
    } else {
      break;
    }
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
  size_t nOut = 0;
  for (size_t nIn = 0; nInSize - nIn >= 2; nIn += 2) {
    const uint16_t uUnit = static_cast<uint16_t>((pSrc[nIn] << 8) | pSrc[nIn + 1]);
    if (uUnit < 0x80) {
      if (nOut + 1 > nOutSize) break;
      pDst[nOut++] = static_cast<uint8_t>(uUnit);
      continue;
    }
    const int32_t nCode = LookUpShiftJis(uUnit);
    if (nCode < 0) break;
    if (nCode >= 0x100) {
      if (nOut + 3 > nOutSize) break;
      pDst[nOut++] = static_cast<uint8_t>(nCode >> 8);
      pDst[nOut++] = static_cast<uint8_t>(nCode);
    } else {
      if (nOut + 2 > nOutSize) break;
      pDst[nOut++] = static_cast<uint8_t>(nCode);
    }
  }
  if (nOut < nOutSize) pDst[nOut] = 0;
  return nOut;
}

size_t QxTextUtf8ToShiftJis(char* pOut, size_t nOutSize, const char* pIn, size_t nInLength) {
  // The last unit of the buffer is kept for the terminator: 1,023 characters at most.
  char16_t aBuffer[kUtf16BufferSize / sizeof(char16_t)];
  const size_t nUtf16 = QxTextUtf8ToUtf16BigEndian(aBuffer, sizeof(aBuffer) - sizeof(char16_t), pIn, nInLength);
  aBuffer[nUtf16 / sizeof(char16_t)] = 0;
  return QxTextUtf16BigEndianToShiftJis(pOut, nOutSize, aBuffer, nUtf16);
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
