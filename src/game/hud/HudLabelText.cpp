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

}  // namespace ORV::HudLabel
