// Text layout and drawing as the HUD calls it: a style from a text record, a character
// converter, a transform, colour, flags and a reveal time. No font is loaded yet: every
// converted character is a fixed cell of kCellWidth x kCellHeight pixels, lines break at '\n'.
#pragma once
#include <cstdint>

class COrv7UIDrawContext;
class COrv7TextData;

// Turns one character of a text into the characters shown for it: the codes 1 and 2 become '&'
// and '=', controller-button codes their icons, colour codes set the glyph colour (0: the
// text's own) and show nothing, any other code itself. The count written (0 without room).
class COrv7TextCharaConv {
public:
  virtual ~COrv7TextCharaConv() = default;
  virtual int32_t ConvertChar(uint32_t uCode, char16_t* pOutput, int32_t nCapacity, uint32_t* pColour = nullptr,
                              const char** ppStyle = nullptr);
};

class COrv7Text {
public:
  static constexpr float kCellWidth = 16.0f;
  static constexpr float kCellHeight = 16.0f;
  // Characters a converted text keeps; the rest are dropped.
  static constexpr int32_t kMaxChars = 4096;

  COrv7Text(const COrv7TextData* pStyle, COrv7TextCharaConv* pConverter, const char* pszLanguage);
  void SetTransform(const float* pMatrix16);
  void SetColour(uint32_t uColour) { m_uColour = uColour; }
  void SetFlags(uint32_t uFlags) { m_uFlags = uFlags; }
  // A reveal time of 0 or more shows the part uncovered by then (no style reveals yet).
  void SetReveal(float fSeconds) { m_fReveal = fSeconds; }
  // The box of the laid-out string (x, y, width, height); a null string is empty.
  void Layout(const char16_t* pszText, float* pfX, float* pfY, float* pfWidth, float* pfHeight);
  // Lays out and hands the converted text to the context.
  void Draw(COrv7UIDrawContext* pContext, const char16_t* pszText);

private:
  int32_t Convert(const char16_t* pszText, char16_t* pOut, int32_t nCapacity);

  const COrv7TextData* m_pStyle;
  COrv7TextCharaConv* m_pConverter;
  char m_acLanguage[3] = {};
  float m_afTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  uint32_t m_uColour = 0xFFFFFFFFu;
  uint32_t m_uFlags = 0;
  float m_fReveal = -1.0f;
};
