#include "engine/system/QxTextUtf.h"

#include "engine/system/ShiftJisText.h"

namespace {

inline char16_t Swap(char16_t u) { return static_cast<char16_t>((u >> 8) | ((u & 0xFF) << 8)); }

size_t Utf16ToUtf8(char* pOut, size_t nOutSize, const char16_t* pIn, size_t nInSize, bool bSwap) {
  const size_t nUnits = nInSize / 2;
  size_t n = 0;
  for (size_t i = 0; i < nUnits; ++i) {
    uint32_t u = bSwap ? Swap(pIn[i]) : pIn[i];
    if ((u & 0xFF00) == 0xFF00) u = (u & 0xFF) + 32;
    const size_t len = u < 0x80 ? 1 : (u < 0x800 ? 2 : 3);
    // A longer sequence needs one byte more than itself, so the terminator still fits.
    const size_t need = len == 1 ? 1 : len + 1;
    if (nOutSize - n < need) break;
    if (len == 1) {
      pOut[n++] = static_cast<char>(u);
    } else if (len == 2) {
      pOut[n++] = static_cast<char>(0xC0 | (u >> 6));
      pOut[n++] = static_cast<char>(0x80 | (u & 0x3F));
    } else {
      pOut[n++] = static_cast<char>(0xE0 | (u >> 12));
      pOut[n++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      pOut[n++] = static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  if (n < nOutSize) pOut[n] = 0;
  return n;
}

}  // namespace

size_t QxTextUtf8ToUtf16(char16_t* pOut, size_t nOutSize, const char* pIn, size_t nInSize) {
  const auto* in = reinterpret_cast<const uint8_t*>(pIn);
  const size_t nCap = nOutSize / 2;
  size_t n = 0, i = 0;
  while (i < nInSize && n < nCap) {
    const int32_t len = QxTextUtf8SequenceLength(pIn + i, nInSize - i);
    if (len == 0) break;
    char16_t u;
    if (len == 1)
      u = in[i];
    else if (len == 2)
      u = static_cast<char16_t>(((in[i] & 0x1F) << 6) | (in[i + 1] & 0x3F));
    else
      u = static_cast<char16_t>(((in[i] & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F));
    pOut[n++] = u;
    i += static_cast<size_t>(len);
  }
  if (n < nCap) pOut[n] = 0;
  return n * 2;
}

size_t QxTextUtf16ToUtf8(char* pOut, size_t nOutSize, const char16_t* pIn, size_t nInSize) {
  return Utf16ToUtf8(pOut, nOutSize, pIn, nInSize, false);
}

size_t QxTextUtf16BigEndianToUtf8(char* pOut, size_t nOutSize, const char16_t* pIn, size_t nInSize) {
  return Utf16ToUtf8(pOut, nOutSize, pIn, nInSize, true);
}
