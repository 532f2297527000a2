// Input: a 16-bit length, a font file of that length (loaded as item 0 of a package), a text
// style's 44 value bytes and a UTF-16 text. The text is laid out with every registered sub-font
// and drawn at several reveal times; the layout's counts, lines and reveal orders are checked.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/Text.h"
#include "ui/UIDrawContext.h"
#include "ui/UIMemory.h"
#include "ui/UITexture.h"
#include "ui/VexilMovieMovie.h"  // the package helpers
#include "ui/text/Font.h"

// Splits the input into font, style values and text, then lays the same text out once per
// sub-font, for at most four of them. Each layout is checked before it is drawn, because the
// checks index by its glyph count and reveal orders. One draw context serves all the sub-fonts and
// is cleared after each.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bInit = [] {
    COrv7UIMemory::Initialize();
    return true;
  }();
  (void)s_bInit;
  if (uSize < 2) return 0;
  // Low byte first, clamped to what follows: bytes 10 01 (hex) ask for 272, but a 100-byte input
  // yields a 98-byte font and leaves nothing for style or text.
  const size_t uFont = std::min<size_t>(size_t(pData[0]) | size_t(pData[1]) << 8, uSize - 2);
  std::vector<uint8_t> file(pData + 2, pData + 2 + uFont);
  size_t at = 2 + uFont;
  TextStyleValues values;
  const size_t uStyle = std::min(sizeof(values), uSize - at);
  std::memcpy(&values, pData + at, uStyle);
  at += uStyle;
  std::u16string text;
  for (; at + 1 < uSize; at += 2) text.push_back(char16_t(pData[at] | pData[at + 1] << 8));
  int32_t nSource = 0;
  while (nSource < int32_t(text.size()) && nSource < COrv7Text::kMaxChars && text[size_t(nSource)]) ++nSource;
  // Upper bound for the glyph count: 100 source units allow 256 glyphs, 200 allow 400.
  const int32_t nCapacity = 2 * nSource < 255 ? 256 : 2 * nSource;

  ORV::DplBuildItem root;
  root.bPackage = true;
  root.children.push_back(vexilfuzz::DataItem(file));
  vexilfuzz::LoadedPackage pkg(root);
  if (!pkg.ok) return 0;
  COrv7UIMemory::Reset();
  COrv7UITextureIDManager::Get().Reset();
  {
    COrv7FontManager fonts;
    COrv7FontData font;
    font.Load(&fonts, &pkg.node, -1);
    COrv7UIDrawContext ctx;
    for (int32_t i = 0; i < fonts.GetCount() && i < 4; ++i) {
      COrv7Text t;
      t.SetFontManager(&fonts);
      t.SetDrawContext(&ctx);
      t.Reset();
      t.GetStyle().m_values = values;
      std::memcpy(t.GetStyle().m_acFontName, fonts.GetAt(i)->m_pRecord->acName, 32);
      TextLayout layout;
      t.Layout(text.c_str(), &layout);
      if (layout.nGlyphs < 0 || layout.nGlyphs > nCapacity) std::abort();
      if (layout.nLines < 0 || layout.nLines > COrv7Text::kMaxLines) std::abort();
      if (layout.nGlyphs > 0 && !layout.pGlyphs) std::abort();
      // Orders below nGlyphs with no repeats must use each value once: 2, 0, 1 passes, while 0, 0,
      // 1 aborts at the second glyph.
      std::vector<bool> seen(size_t(layout.nGlyphs), false);
      for (int32_t g = 0; g < layout.nGlyphs; ++g) {
        const LaidOutGlyph& lg = layout.pGlyphs[g];
        if (lg.uLine >= layout.nLines || lg.uRevealOrder >= layout.nGlyphs) std::abort();
        if (g && lg.uLine < layout.pGlyphs[g - 1].uLine) std::abort();
        if (seen[lg.uRevealOrder]) std::abort();
        seen[lg.uRevealOrder] = true;
      }
      for (float fTime : {-1.0f, 0.0f, 0.25f, 3.0f}) {
        t.SetRevealTime(fTime);
        // Only the 3.0 pass sets an alpha; the other three pass -1.
        t.SetAlpha(fTime > 1.0f ? 0x80 : -1);
        t.Draw(layout);
      }
      // The four draws add up in the context, so the limit is one batch per glyph per draw: 40 for
      // 10 glyphs.
      if (ctx.GetBatches().size() > size_t(layout.nGlyphs) * 4) std::abort();
      ctx.Clear();
      ClearTextLayout(&layout);
      if (layout.pGlyphs || layout.nGlyphs) std::abort();
    }
    font.Release();
    if (fonts.GetCount() != 0) std::abort();
  }
  return 0;
}
