// Edit-text fields: text that scripts set or a bound variable supplies, laid out in lines
// (wrapping at the field width, breaking at line ends and paragraph tags), aligned, optionally
// sized to the text, and drawn glyph by glyph unless the renderer takes the whole field.
#pragma once
#include <string>
#include <vector>

#include "vexil/DisplayObject.h"
#include "vexil/PoolAllocator.h"

namespace vexil {

using LibraryString = std::basic_string<char, std::char_traits<char>, PoolAllocator<char>>;

enum TextAlign : uint8_t { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };

// A field's text and its layout inputs, apart from the display object: what the layout reads
// and writes.
struct TextLine {
  uint32_t nBytes;  // characters of the line, tags not counted
  uint32_t nFirst;  // offset of the line's first byte in the text
  float fWidth;
  float fX;
  float fY;
};

class DynamicText : public DisplayObject {
public:
  DynamicText(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, int32_t nCharacterId, int32_t nPlacementId,
              int32_t nDepth, const uint8_t* pDefinition);

  int GetType() const override { return kDisplayDynamicText; }
  void Advance() override {}
  void UpdateTransform() override;
  void Render(Renderer* pRenderer) override;

  void SetText(const char* pText, size_t nLength);
  const char* GetText() const { return m_text.c_str(); }
  size_t GetTextLength() const { return m_text.size(); }
  void SetVariable(const InternedName* pName);
  const InternedName* GetVariable() const { return m_pVariable; }
  uint32_t GetTextColor() const { return Pack(m_aTextColor); }
  void SetTextColor(uint32_t c) { Unpack(m_aTextColor, c); }
  uint32_t GetBackgroundColor() const { return Pack(m_field.aBackground); }
  void SetBackgroundColor(uint32_t c) { Unpack(m_field.aBackground, c); }
  uint32_t GetBorderColor() const { return Pack(m_field.aBorder); }
  void SetBorderColor(uint32_t c) { Unpack(m_field.aBorder, c); }
  // By interned name ("none", "left", "right", "center"; null turns sizing off when it is on).
  void SetAutoSize(const InternedName* pName);
  void SetAutoSize(bool b);
  const InternedName* GetAutoSize() const { return m_pAutoSize; }
  // The first font of the movie's table bearing the name; false (nothing changes) for none.
  bool SetFontByName(const InternedName* pName);
  const InternedName* GetFontName() const;
  float GetFontHeight() const { return m_fFontHeight; }
  void SetFontHeight(float f) { m_fFontHeight = f; }
  float GetLayoutWidth() const { return m_fLayoutWidth; }
  void SetLayoutWidth(float f);
  float GetLayoutHeight() const { return m_fLayoutHeight; }
  void SetLayoutHeight(float f) { m_fLayoutHeight = f; }
  // Lays the text out now (UpdateTransform does it when asked for).
  void Layout(Renderer* pRenderer);
  void RequestLayout() { m_bNeedsLayout = true; }

  static uint32_t Pack(const int16_t* c) {
    return (uint32_t(c[0] & 0xFF) << 16) | (uint32_t(c[1] & 0xFF) << 8) | uint32_t(c[2] & 0xFF);
  }
  static void Unpack(int16_t* c, uint32_t v) {
    c[0] = int16_t((v >> 16) & 0xFF);
    c[1] = int16_t((v >> 8) & 0xFF);
    c[2] = int16_t(v & 0xFF);
  }

  // The colours and area handed to the renderer's field drawing, in this order.
  struct FieldColors {
    int16_t aBackground[4];
    int16_t aBorder[4];
    float afArea[4];
  };

  const uint8_t* m_pDefinition;
  const uint8_t* m_pFont;
  LibraryString m_text;
  const InternedName* m_pVariable = nullptr;
  const InternedName* m_pAutoSize = nullptr;
  int16_t m_aTextColor[4] = {0, 0, 0, 256};
  float m_fFontHeight = 0.0f;
  float m_afRect[4] = {};
  float m_fLayoutWidth = 0.0f;
  float m_fLayoutHeight = 0.0f;
  float m_fLeftInset = 0.0f;
  float m_fRightInset = 0.0f;
  uint16_t m_nMaxLength = 0;
  bool m_bAutoSize = false;
  bool m_bNeedsLayout = true;
  std::vector<TextLine, PoolAllocator<TextLine>> m_lines;
  FieldColors m_field = {};
  float m_fLeading = 0.0f;
  float m_fLetterSpacing = 0.0f;
  uint8_t m_nAlign = kAlignLeft;
  bool m_bBackground = false;
  bool m_bBorder = false;
  bool m_abFlags[2] = {};

private:
  void WriteVariable();
  const char* InitialText(size_t* pLength) const;
};

// Lays out UTF-8 text: one line record per line, breaking at CR, LF, CR LF and paragraph tags,
// and wrapping before a character that would pass the limit (nothing wraps when bNoWrap).
// Tags ('<' to the next '>', or to the end of the text) take no width. The widest line width
// comes back through pWidest.
struct LayoutInput {
  const char* pText;
  size_t nLength;
  float fLimit;  // the width the characters may take
  float fLetterSpacing;
  bool bNoWrap;
};
template <class Vector, class Advance>
void BreakLines(const LayoutInput& in, Vector& lines, Advance&& advance, float* pWidest);

}  // namespace vexil

#include "vexil/DynamicTextLayout.inl"
