// Line breaking of dynamic text (included by DynamicText.h).
#pragma once
#include <cstring>

namespace vexil {

namespace text_detail {
// The end of the tag run that starts at i, and whether a tag of it begins with "<p".
inline size_t SkipTags(const char* t, size_t n, size_t i, bool* pParagraph) {
  while (i < n && t[i] == '<') {
    if (i + 1 < n && t[i + 1] == 'p') *pParagraph = true;
    const void* pClose = std::memchr(t + i, '>', n - i);
    i = pClose ? size_t(static_cast<const char*>(pClose) - t) + 1 : n;
  }
  return i;
}
}  // namespace text_detail

template <class Vector, class Advance>
void BreakLines(const LayoutInput& in, Vector& lines, Advance&& advance, float* pWidest) {
  const char* t = in.pText;
  const size_t n = in.nLength;
  float fWidest = 0.0f;
  bool bIgnored = false;
  size_t i = text_detail::SkipTags(t, n, 0, &bIgnored);
  size_t nFirst = i;
  uint32_t nBytes = 0;
  float fWidth = 0.0f;
  auto close = [&](size_t nNext) {
    lines.push_back(TextLine{nBytes, uint32_t(nFirst), fWidth, 0.0f, 0.0f});
    nFirst = nNext;
    nBytes = 0;
    fWidth = 0.0f;
  };
  char acChar[8];
  while (i < n) {
    const char c = t[i];
    if (c == '<') {
      bool bParagraph = false;
      i = text_detail::SkipTags(t, n, i, &bParagraph);
      if (bParagraph) close(i);
      else if (nBytes == 0) nFirst = i;
      continue;
    }
    if (c == '\r') {
      ++i;
      if (i < n && t[i] == '\n') ++i;
      close(i);
      continue;
    }
    if (c == '\n') {
      ++i;
      close(i);
      continue;
    }
    size_t nChar = 1;
    while (i + nChar < n && (uint8_t(t[i + nChar]) & 0xC0) == 0x80) ++nChar;
    const size_t nCopy = nChar < sizeof(acChar) - 1 ? nChar : sizeof(acChar) - 1;
    std::memcpy(acChar, t + i, nCopy);
    acChar[nCopy] = 0;
    const float fAdvance = advance(acChar);
    if (in.bNoWrap || nBytes == 0 || fAdvance + fWidth <= in.fLimit) {
      if (nBytes == 0) nFirst = i;
      nBytes += uint32_t(nChar);
      fWidth += fAdvance + in.fLetterSpacing;
      if (fWidth > fWidest) fWidest = fWidth;
      i += nChar;
    } else {
      close(i);
    }
  }
  if (nBytes) close(n);
  *pWidest = fWidest;
}

}  // namespace vexil
