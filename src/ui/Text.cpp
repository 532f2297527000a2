#include "ui/Text.h"

#include <cstring>
#include <vector>

#include "game/input/ControllerManager.h"
#include "save/SettingParamList.h"
#include "ui/UIDrawContext.h"
#include "ui/UIManager.h"

namespace {

int32_t Icon(uint32_t uCode, uint32_t uDefault, char16_t* pOutput) {
  pOutput[0] = static_cast<char16_t>(CControllerManagerX360::GetInstance().GetGlyphForKey(uCode, uDefault));
  return 1;
}

int32_t IconText(uint32_t uCode, uint32_t uDefault, char16_t* pOutput, int32_t nCapacity) {
  uint16_t run[16] = {};
  int32_t n = 0;
  CControllerManagerX360::GetInstance().TranslateGlyph(uCode, uDefault, &n, run);
  if (n < 0) n = 0;
  if (n > 16) n = 16;
  if (n > nCapacity) n = nCapacity;
  for (int32_t i = 0; i < n; ++i) pOutput[i] = static_cast<char16_t>(run[i]);
  return n;
}

}  // namespace

int32_t COrv7TextCharaConv::ConvertChar(uint32_t uCode, char16_t* pOutput, int32_t nCapacity, uint32_t* pColour,
                                        const char**) {
  if (!pOutput || nCapacity <= 0) return 0;
  const bool bKeep = COrv7UIManager::GetInstance().m_nConfirmButtonLayout == 1;
  switch (uCode) {
    case 1: pOutput[0] = u'&'; return 1;
    case 2: pOutput[0] = u'='; return 1;
    case 0xE102: case 0xF40B: return Icon(uCode, 0xE102, pOutput);
    case 0xE103: case 0xF220: return Icon(uCode, 0xE103, pOutput);
    case 0xE104: case 0xE105: case 0xE106: case 0xE107: case 0xE108: case 0xE109:
    case 0xE130: case 0xE131: case 0xE132: case 0xE133:
    case 0xF42A: case 0xF42B: case 0xF42C: return Icon(uCode, uCode, pOutput);
    case 0xF415: return Icon(uCode, GetCurrentSettingParamList().GetValue(120) != 0 ? 0xE104 : 0xE106, pOutput);
    case 0xF100: return Icon(uCode, bKeep ? 0xE100 : 0xE101, pOutput);
    case 0xF101: return Icon(uCode, bKeep ? 0xE101 : 0xE100, pOutput);
    case 0xE10C: return IconText(uCode, 0xE10C, pOutput, nCapacity);
    case 0xF222: return IconText(uCode, 0xE10B, pOutput, nCapacity);
    case 0xF419: return IconText(uCode, 0xF419, pOutput, nCapacity);
    case 0xF422: return IconText(uCode, 0, pOutput, nCapacity);
    case 0xF500: case 0xF510: case 0xF511: case 0xF512: {
      static constexpr uint32_t kColours[4] = {0, 0xFE4B4B00u, 0x00FF0000u, 0x0000FF00u};
      if (pColour) *pColour = kColours[uCode == 0xF500 ? 0 : uCode - 0xF50F];
      return 0;
    }
    default: pOutput[0] = static_cast<char16_t>(uCode); return 1;
  }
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
