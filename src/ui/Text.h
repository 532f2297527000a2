// The text engine of the UI: a block of UTF-16 text laid out with a style into positioned glyphs
// of the bitmap fonts (26.6 fixed point, lines broken by the line breaker) and drawn as textured
// quads, with override colour and alpha and in-order or random reveal. The character converter
// turns game codes into the characters shown.
#pragma once
#include <cstdint>

#include "ui/text/Font.h"
#include "ui/text/TextStyle.h"

class COrv7UIDrawContext;
class COrv7TextData;
class COrv7FontManager;
class COrv7TextStyleManager;

// Turns one character of a text into the characters shown for it: the codes 1 and 2 become '&'
// and '=', controller-button codes their icons, colour codes set the glyph colour (0: the
// text's own) and show nothing, any other code itself. The count written (0 without room).
class COrv7TextCharaConv {
public:
  virtual ~COrv7TextCharaConv() = default;
  virtual int32_t ConvertChar(uint32_t uCode, char16_t* pOutput, int32_t nCapacity, uint32_t* pColour = nullptr,
                              const char** ppStyle = nullptr);
};

// One glyph of a layout.
struct LaidOutGlyph {
  GlyphRef ref;
  int32_t nPenX = 0;       // 26.6, text space
  int32_t nBaselineY = 0;  // 26.6
  uint32_t uColour = 0;    // from the converter; 0: the text colour
  int32_t nRandom = 0;     // written by random reveal
  uint16_t uRevealOrder = 0;
  uint16_t uLine = 0;
};

// A layout result, owned by the caller: the block in pixels, the counts and the glyphs (from the
// UI memory; the next layout into the result, or ClearTextLayout, frees them).
struct TextLayout {
  int32_t nX = 0, nY = 0, nWidth = 0, nHeight = 0;
  int32_t nLines = 0, nGlyphs = 0;
  LaidOutGlyph* pGlyphs = nullptr;
};
void ClearTextLayout(TextLayout* pLayout);

class COrv7Text {
public:
  // The source characters a layout counts; the lines a layout holds (the rest of a text that
  // would wrap into more lines is dropped).
  static constexpr int32_t kMaxChars = 4096;
  static constexpr int32_t kMaxLines = 64;
  static constexpr uint32_t kDefaultStateWord = 0x11;

  COrv7Text() = default;
  // A text with its table, converter and language (the HUD's form).
  COrv7Text(const COrv7TextData* pTable, COrv7TextCharaConv* pConverter, const char* pszLanguage);
  virtual ~COrv7Text() = default;

  virtual void Draw(const TextLayout& layout);
  virtual void DrawString(const char16_t* pszText);
  virtual void DrawByLabel(const char* pszLabel, bool bApplyStyle);
  virtual void DrawById(uint32_t uId, bool bApplyStyle);
  virtual void DrawByEntry(int32_t nEntry, bool bApplyStyle);
  virtual void Layout(const char16_t* pszText, TextLayout* pLayout);
  virtual void LayoutByLabel(const char* pszLabel, TextLayout* pLayout, bool bApplyStyle);
  virtual void LayoutById(uint32_t uId, TextLayout* pLayout, bool bApplyStyle);
  virtual void LayoutByEntry(int32_t nEntry, TextLayout* pLayout, bool bApplyStyle);
  // Override colour 0, reveal time -1, transform identity, state word 0x11.
  virtual void Reset();

  void SetTable(const COrv7TextData* pTable) { m_pTable = pTable; }
  void SetConverter(COrv7TextCharaConv* pConverter) { m_pConverter = pConverter; }
  void SetColour(uint32_t uColour) { m_uColour = uColour; }
  void SetAlpha(int32_t nAlpha) { m_nAlpha = nAlpha; }
  void SetRevealTime(float fSeconds) { m_fRevealTime = fSeconds; }
  void SetReveal(float fSeconds) { m_fRevealTime = fSeconds; }
  void SetLanguage(const char* pszLanguage);
  void SetDrawContext(COrv7UIDrawContext* pContext) { m_pContext = pContext; }
  void SetTransform(const float* pMatrix16);
  void SetStateWord(uint32_t uWord) { m_uStateWord = uWord; }
  void SetFlags(uint32_t uFlags) { m_uStateWord = uFlags; }
  // Where fonts and named styles are found (the UI's registries).
  void SetFontManager(const COrv7FontManager* pFonts) { m_pFonts = pFonts; }
  void SetStyleManager(const COrv7TextStyleManager* pStyles) { m_pStyles = pStyles; }
  // Applies the named style onto the text's style for its language; 0, or -1 when none.
  int32_t ApplyStyle(const char* pszName);
  COrv7TextStyle& GetStyle() { return m_style; }
  const COrv7TextStyle& GetStyle() const { return m_style; }
  uint32_t GetSeed() const { return m_uSeed; }
  // A fresh random seed, so that a random reveal runs in a new order.
  void NewSeed();

  // The HUD's hand-over: the converted text and the text state recorded on the context, then
  // the text laid out and its glyphs drawn into the context (when a font registry is set).
  void Draw(COrv7UIDrawContext* pContext, const char16_t* pszText);

private:
  int32_t Convert(const char16_t* pszText, char16_t* pOut, int32_t nCapacity);
  COrv7TextCharaConv* Converter() const;
  const char* Language() const { return m_acLanguage[0] ? m_acLanguage : nullptr; }
  // Text and label of a table entry in the text's language (both null without a table).
  const char16_t* EntryText(int32_t nEntry, bool bApplyStyle);

  const COrv7TextData* m_pTable = nullptr;
  COrv7TextCharaConv* m_pConverter = nullptr;
  COrv7TextStyle m_style;
  uint32_t m_uColour = 0;
  int32_t m_nAlpha = -1;
  float m_fRevealTime = -1.0f;
  uint32_t m_uSeed = 0;
  char m_acLanguage[3] = {};
  COrv7UIDrawContext* m_pContext = nullptr;
  float m_afTransform[16] = {};
  uint32_t m_uStateWord = kDefaultStateWord;
  const COrv7FontManager* m_pFonts = nullptr;
  const COrv7TextStyleManager* m_pStyles = nullptr;
};
