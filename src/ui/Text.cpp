#include "ui/Text.h"

#include <cstring>
#include <vector>

#include "ui/UIDrawContext.h"

int32_t COrv7TextCharaConv::ConvertChar(uint32_t uCode, char16_t* pOutput, int32_t nCapacity) {
  if (!pOutput || nCapacity <= 0) return 0;
  pOutput[0] = static_cast<char16_t>(uCode);
  return 1;
}

COrv7Text::COrv7Text(const COrv7TextData* pStyle, COrv7TextCharaConv* pConverter, const char* pszLanguage)
    : m_pStyle(pStyle), m_pConverter(pConverter) {
  if (pszLanguage) std::strncpy(m_acLanguage, pszLanguage, 2);
}

void COrv7Text::SetTransform(const float* pMatrix16) {
  if (pMatrix16) std::memcpy(m_afTransform, pMatrix16, sizeof(m_afTransform));
}

int32_t COrv7Text::Convert(const char16_t* pszText, char16_t* pOut, int32_t nCapacity) {
  COrv7TextCharaConv plain;
  COrv7TextCharaConv* conv = m_pConverter ? m_pConverter : &plain;
  int32_t n = 0;
  for (const char16_t* p = pszText; p && *p && n < nCapacity; ++p) {
    const int32_t k = conv->ConvertChar(*p, pOut + n, nCapacity - n);
    if (k > 0) n += k < nCapacity - n ? k : nCapacity - n;
  }
  return n;
}

void COrv7Text::Layout(const char16_t* pszText, float* pfX, float* pfY, float* pfWidth, float* pfHeight) {
  std::vector<char16_t> buf(kMaxChars);
  const int32_t n = Convert(pszText, buf.data(), kMaxChars);
  int32_t nLine = 0, nWidest = 0, nLines = n > 0 ? 1 : 0;
  for (int32_t i = 0; i < n; ++i) {
    if (buf[i] == u'\n') {
      ++nLines;
      nLine = 0;
      continue;
    }
    if (++nLine > nWidest) nWidest = nLine;
  }
  if (pfX) *pfX = 0.0f;
  if (pfY) *pfY = 0.0f;
  if (pfWidth) *pfWidth = nWidest * kCellWidth;
  if (pfHeight) *pfHeight = nLines * kCellHeight;
}

void COrv7Text::Draw(COrv7UIDrawContext* pContext, const char16_t* pszText) {
  if (!pContext) return;
  std::vector<char16_t> buf(kMaxChars);
  const int32_t n = Convert(pszText, buf.data(), kMaxChars);
  COrv7UIDrawContext::TextDraw t;
  t.text.assign(buf.data(), static_cast<size_t>(n));
  t.uColour = m_uColour;
  t.uFlags = m_uFlags;
  t.fReveal = m_fReveal;
  std::memcpy(t.afTransform, m_afTransform, sizeof(t.afTransform));
  pContext->AddText(t);
}
