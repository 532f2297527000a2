/*
 * Bounded text helpers that write into buffers owned by the caller and leave them zero-terminated
 * whenever they have room for at least one character. DecodeUtf8 and FramePlayerName give all or
 * nothing, while DecodeName and the Append functions cut the text to fit.
 */
#include "game/hud/HudLabelText.h"

namespace ORV::HudLabel {

size_t BoundedLength(const char* p, size_t nMax) {
  size_t n = 0;
  while (p && n < nMax && p[n] != 0) ++n;
  return n;
}

size_t BoundedLength(const char16_t* p, size_t nMax) {
  size_t n = 0;
  while (p && n < nMax && p[n] != 0) ++n;
  return n;
}

bool DecodeUtf8(const char* p, size_t nMax, char16_t* pOut, size_t nOut) {
  if (nOut == 0) return false;
  pOut[0] = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const size_t n = BoundedLength(p, nMax);
  size_t i = 0, o = 0;
  while (i < n) {
    const unsigned char c = s[i];
    uint32_t cp = kReplacement;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if (c >= 0xC2 && c <= 0xF4) {
      const size_t need = c < 0xE0 ? 2 : (c < 0xF0 ? 3 : 4);
      uint32_t v = c & (need == 2 ? 0x1Fu : (need == 3 ? 0x0Fu : 0x07u));
      size_t k = 1;
      for (; k < need && i + k < n && (s[i + k] & 0xC0u) == 0x80u; ++k) v = (v << 6) | (s[i + k] & 0x3Fu);
      // Only the bytes that really belonged to the sequence are skipped, so a broken one does not
      // swallow the next character: E2 82 41 gives U+FFFD and then "A".
      len = k;
      const bool bOverlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
      if (k == need && !bOverlong && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) cp = v;
    }
    if (cp > 0xFFFF) cp = kReplacement;
    if (o + 1 >= nOut) {
      pOut[0] = 0;
      return false;
    }
    pOut[o++] = static_cast<char16_t>(cp);
    i += len;
  }
  pOut[o] = 0;
  return true;
}

bool FramePlayerName(const char16_t* pText, size_t nMax, char16_t* pOut, size_t nOut) {
  if (nOut == 0) return false;
  pOut[0] = 0;
  const size_t n = BoundedLength(pText, nMax);
  // Four brackets and the zero: a buffer of 32 takes names of up to 27 characters.
  if (n + 5 > nOut) return false;
  size_t o = 0;
  pOut[o++] = u'<';
  pOut[o++] = u'<';
  for (size_t i = 0; i < n; ++i) pOut[o++] = pText[i];
  pOut[o++] = u'>';
  pOut[o++] = u'>';
  pOut[o] = 0;
  return true;
}

void DecodeName(const char* p, size_t nMax, char16_t* pOut, size_t nOut) {
  if (nOut == 0) return;
  pOut[0] = 0;
  char16_t aDecoded[129];
  if (!DecodeUtf8(p, nMax, aDecoded, 129)) return;
  size_t n = 0;
  for (; n + 1 < nOut && aDecoded[n] != 0; ++n) pOut[n] = aDecoded[n];
  pOut[n] = 0;
}

const char16_t* RankSuffix(int32_t nRank) {
  switch (nRank) {
    case 1: return u"st";
    case 2: return u"nd";
    case 3: return u"rd";
    default: return u"th";
  }
}

void AppendNumber(char16_t* pOut, size_t nOut, int32_t nValue, int32_t nWidth) {
  char16_t aDigits[16];
  int32_t n = 0;
  const bool bNegative = nValue < 0;
  // Negating as unsigned also handles the lowest int32_t, whose positive value does not fit the
  // signed type.
  uint32_t v = bNegative ? 0u - static_cast<uint32_t>(nValue) : static_cast<uint32_t>(nValue);
  do {
    aDigits[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (bNegative) aDigits[n++] = u'-';
  char16_t aText[32];
  int32_t o = 0;
  // The sign counts towards the width: -42 at width 5 gets two blanks. At most 16 blanks and 11
  // characters follow, within the 32 of aText.
  for (int32_t pad = nWidth - n; pad > 0 && o < 16; --pad) aText[o++] = u' ';
  while (n > 0) aText[o++] = aDigits[--n];
  aText[o] = 0;
  AppendText(pOut, nOut, aText);
}

void AppendText(char16_t* pOut, size_t nOut, const char16_t* pText) {
  if (nOut == 0 || !pText) return;
  size_t n = BoundedLength(pOut, nOut);
  // If pOut has no zero within nOut, its last character gives way to the terminator.
  if (n >= nOut) n = nOut - 1;
  for (; *pText && n + 1 < nOut; ++pText) pOut[n++] = *pText;
  pOut[n] = 0;
}

}  // namespace ORV::HudLabel
