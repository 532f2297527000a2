/*
 * Turns UTF-16 text into positioned glyphs and draws them. A string, given directly or looked up
 * in the table, goes to Layout, which converts game codes, breaks lines, aligns them and hands
 * over a glyph array; Draw then picks colours, applies the reveal and emits quads. Positions
 * inside the layout are in 1/64 units, while style boxes and spacings are whole units. Style,
 * colour, transform and reveal time are state of the text object, so they must be set before the
 * call that uses them.
 */
#include "ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/input/ControllerManager.h"
#include "save/SettingParamList.h"
#include "ui/TextDataList.h"
#include "ui/UIDrawContext.h"
#include "ui/UIMemory.h"
#include "ui/text/LineBreak.h"
#include "ui/UIManager.h"

namespace {

// Writes one character without looking at the capacity; ConvertChar has already made sure that
// there is room for it.
int32_t Icon(uint32_t uCode, uint32_t uDefault, char16_t* pOutput) {
  pOutput[0] = static_cast<char16_t>(CControllerManagerX360::GetInstance().GetGlyphForKey(uCode, uDefault));
  return 1;
}

int32_t IconText(uint32_t uCode, uint32_t uDefault, char16_t* pOutput, int32_t nCapacity) {
  uint16_t run[16] = {};
  int32_t n = 0;
  CControllerManagerX360::GetInstance().TranslateGlyph(uCode, uDefault, &n, run);
  if (n < 0) n = 0;
  // The count is held to the 16 slots of run first and to the room left second, so a long run is
  // cut rather than read or written out of bounds.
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
    // Setting 120 chooses the default glyph handed to the controller manager; the code asked for
    // stays 0xF415.
    case 0xF415: return Icon(uCode, GetCurrentSettingParamList().GetValue(120) != 0 ? 0xE104 : 0xE106, pOutput);
    // These two codes trade their default glyphs with the confirm button layout: with layout 1,
    // 0xF100 defaults to 0xE100, otherwise to 0xE101.
    case 0xF100: return Icon(uCode, bKeep ? 0xE100 : 0xE101, pOutput);
    case 0xF101: return Icon(uCode, bKeep ? 0xE101 : 0xE100, pOutput);
    case 0xE10C: return IconText(uCode, 0xE10C, pOutput, nCapacity);
    case 0xF222: return IconText(uCode, 0xE10B, pOutput, nCapacity);
    case 0xF419: return IconText(uCode, 0xF419, pOutput, nCapacity);
    case 0xF422: return IconText(uCode, 0, pOutput, nCapacity);
    case 0xF500: case 0xF510: case 0xF511: case 0xF512: {
      static constexpr uint32_t kColours[4] = {0, 0xFE4B4B00u, 0x00FF0000u, 0x0000FF00u};
      // 0xF510 to 0xF512 map to entries 1 to 3, and 0xF500 to entry 0, which ends a coloured run.
      // Returning 0 makes the code itself take no place in the text.
      if (pColour) *pColour = kColours[uCode == 0xF500 ? 0 : uCode - 0xF50F];
      return 0;
    }
    default: pOutput[0] = static_cast<char16_t>(uCode); return 1;
  }
}

// ---- layout results ------------------------------------------------------------------------

void ClearTextLayout(TextLayout* pLayout) {
  // The reset drops the pointer, so the array is freed first. The layout must be default-made or
  // hold an earlier result, since its pointer is read here.
  if (!pLayout) return;
  if (pLayout->pGlyphs) COrv7UIMemory::Free(pLayout->pGlyphs);
  *pLayout = TextLayout{};
}

namespace {

// 32-bit results wrap as the fixed-point sums of a style with extreme values do.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The range is Unicode's Basic Multilingual Plane private use area. Layout sends just these codes
// to the converter, and Draw uses the same test to keep icons untinted.
bool IsGameCode(uint32_t c) { return (c >= 0xE000 && c <= 0xF8FF) || c == 1 || c == 2; }

uint32_t CodeOf(const FontGlyph* g) { return g ? (uint32_t(g->uCodeHigh) << 8 | g->uCodeLow) : 0; }

// One converted character: the glyph information a layout records, with the font and spacing
// of the style it was converted under.
struct GlyphInfo {
  GlyphRef ref;
  int32_t nPenX;
  int32_t nAdvance;
  uint32_t uColour;
  // Points into the text object's style or an entry of Buffers::styles, so it is valid no longer
  // than the layout run.
  const char* pszFont;
  int32_t nLetterSpacing;
  int32_t nLineSpacing;
};

struct Line {
  // nFirst and nCount select a range of GlyphInfo entries; the other values are in 1/64 units.
  int32_t nFirst, nCount, nX, nY, nWidth, nHeight, nAscent;
};

// The buffers of one layout from the UI memory: the result's glyphs first, then the working
// buffers, returned in the reverse order when the layout ends, so that the UI heap takes them
// back at its top instead of keeping them on its free lists.
struct Buffers {
  LaidOutGlyph* pGlyphs = nullptr;
  char16_t* pChars = nullptr;
  GlyphInfo* pInfo = nullptr;
  Line* pLines = nullptr;
  // The styles converter codes named, kept while the layout runs.
  std::vector<COrv7TextStyle> styles;
  // Also runs on Layout's early returns, so a partly failed allocation leaks nothing. A pointer
  // handed to the caller must be nulled before this.
  ~Buffers() {
    if (pLines) COrv7UIMemory::Free(pLines);
    if (pInfo) COrv7UIMemory::Free(pInfo);
    if (pChars) COrv7UIMemory::Free(pChars);
    if (pGlyphs) COrv7UIMemory::Free(pGlyphs);
  }
};

// Anchors 0 to 8 count down the columns: 5 is column 1, row 2. Alignments 1 and 2 place the whole
// block, so its lines share a left edge; 3 and 4 place each line by its own width. With x 100,
// width 40, anchor 4, alignment 4 and a line of 640 (10 units), the base is 80 * 64 = 5120, and
// 5120 + 2560 - 640 = 7040, or 110, which ends the line at the box's right edge, 120.
int32_t HorizontalOrigin(const TextStyleValues& v, int32_t nLineWidth, int32_t nBlockWidth) {
  const int32_t nColumn = v.nAnchor / 3;
  int64_t nBase = 0;
  const int64_t x = v.nX, w = v.nWidth;
  if (v.nAnchor >= 0 && v.nAnchor <= 8) nBase = Wrap32(nColumn == 0 ? x : nColumn == 1 ? x - w / 2 : x - w);
  int64_t n = Wrap32(nBase * 64);
  switch (v.nHAlign) {
    case 1: n += w * 32 - nBlockWidth / 2; break;
    case 2: n += w * 64 - nBlockWidth; break;
    case 3: n += w * 32 - nLineWidth / 2; break;
    case 4: n += w * 64 - nLineWidth; break;
    default: break;
  }
  return Wrap32(n);
}

int32_t VerticalOrigin(const TextStyleValues& v, int32_t nBlockHeight) {
  const int32_t nRow = v.nAnchor % 3;
  int64_t nBase = 0;
  const int64_t y = v.nY, h = v.nHeight;
  if (v.nAnchor >= 0 && v.nAnchor <= 8) nBase = Wrap32(nRow == 0 ? y : nRow == 1 ? y - h / 2 : y - h);
  int64_t n = Wrap32(nBase * 64);
  if (v.nVAlign == 1) n += h * 32 - nBlockHeight / 2;
  else if (v.nVAlign == 2) n += h * 64 - nBlockHeight;
  return Wrap32(n);
}

}  // namespace

// ---- the text object -------------------------------------------------------------------------

COrv7Text::COrv7Text(const COrv7TextData* pTable, COrv7TextCharaConv* pConverter, const char* pszLanguage)
    : m_pTable(pTable), m_pConverter(pConverter) {
  SetLanguage(pszLanguage);
}

void COrv7Text::SetLanguage(const char* pszLanguage) {
  std::memset(m_acLanguage, 0, sizeof(m_acLanguage));
  // strncpy adds no terminator after two copied letters; the zeros beyond them come from the
  // memset.
  if (pszLanguage) std::strncpy(m_acLanguage, pszLanguage, 2);
}

void COrv7Text::SetTransform(const float* pMatrix16) {
  if (pMatrix16) std::memcpy(m_afTransform, pMatrix16, sizeof(m_afTransform));
}

// The low bit keeps the seed from being 0, which Layout takes as no seed yet.
void COrv7Text::NewSeed() { m_uSeed = static_cast<uint32_t>(std::rand()) | 1u; }

void COrv7Text::Reset() {
  m_uColour = 0;
  // A negative time turns the reveal off, so Draw shows the whole text; the colour 0 above
  // likewise means the style's own colour.
  m_fRevealTime = -1.0f;
  static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::memcpy(m_afTransform, kIdentity, sizeof(m_afTransform));
  m_uStateWord = kDefaultStateWord;
}

COrv7TextCharaConv* COrv7Text::Converter() const {
  static COrv7TextCharaConv s_default;
  return m_pConverter ? m_pConverter : &s_default;
}

int32_t COrv7Text::ApplyStyle(const char* pszName) {
  return m_pStyles ? m_pStyles->ApplyStyle(&m_style, pszName, Language()) : -1;
}

// Works in passes: convert, break into lines, align, collect visible glyphs, then shuffle the
// reveal order if wanted. An earlier result in pLayout is freed first, and each early return
// leaves it empty.
void COrv7Text::Layout(const char16_t* pszText, TextLayout* pLayout) {
  if (!pLayout) return;
  ClearTextLayout(pLayout);
  const char* pszBaseFont = m_style.m_acFontName;
  if (!m_pFonts || !m_pFonts->FindFont(pszBaseFont)) return;
  COrv7TextCharaConv* pConv = Converter();
  if (!pConv || !pszText || !*pszText) return;

  int32_t nSource = 0;
  while (nSource < kMaxChars && pszText[nSource]) ++nSource;
  // Leaves room for codes that expand: 100 characters get 256 places, 300 get 600. Converted text
  // beyond that is cut.
  const int32_t nCapacity = 2 * nSource < 255 ? 256 : 2 * nSource;
  Buffers b;
  b.pGlyphs = static_cast<LaidOutGlyph*>(COrv7UIMemory::Alloc(sizeof(LaidOutGlyph) * size_t(nCapacity)));
  b.pChars = static_cast<char16_t*>(COrv7UIMemory::Alloc(sizeof(char16_t) * size_t(nCapacity)));
  b.pInfo = static_cast<GlyphInfo*>(COrv7UIMemory::Alloc(sizeof(GlyphInfo) * size_t(nCapacity)));
  b.pLines = static_cast<Line*>(COrv7UIMemory::Alloc(sizeof(Line) * kMaxLines));
  if (!b.pChars || !b.pInfo || !b.pGlyphs || !b.pLines) return;

  // The converted characters, each with the font, spacing and colour it was converted under.
  const TextStyleValues& own = m_style.m_values;
  // At most one style is added per source character, so this reserve keeps the vector from moving
  // its elements. Without it the pszFont pointers into earlier styles would dangle.
  b.styles.reserve(size_t(nSource));
  uint32_t uColourState = 0;
  int32_t h = 0;
  for (int32_t i = 0; i < nSource && h < nCapacity; ++i) {
    const uint32_t c = pszText[i];
    const char* pszFont = pszBaseFont;
    int32_t nLetter = own.nLetterSpacing, nLine = own.nLineSpacing;
    int32_t k = 1;
    if (IsGameCode(c)) {
      const char* pszStyle = nullptr;
      // uColourState lives across the loop, so a colour code affects the characters after it,
      // whereas a named style covers just the k characters of this code. With k 0 nothing is
      // stored.
      k = pConv->ConvertChar(c, b.pChars + h, nCapacity - h, &uColourState, &pszStyle);
      k = std::clamp(k, 0, nCapacity - h);
      if (pszStyle) {
        b.styles.emplace_back();
        COrv7TextStyle& st = b.styles.back();
        if (m_pStyles) m_pStyles->ApplyStyle(&st, pszStyle, Language());
        if (st.m_acFontName[0]) pszFont = st.m_acFontName;
        nLetter = st.m_values.nLetterSpacing;
        nLine = st.m_values.nLineSpacing;
      }
    } else {
      b.pChars[h] = static_cast<char16_t>(c);
    }
    for (int32_t j = h; j < h + k; ++j) b.pInfo[j] = GlyphInfo{GlyphRef{}, 0, 0, uColourState, pszFont, nLetter, nLine};
    h += k;
  }
  const int32_t nConverted = h;

  // Lines: each converted character placed on the pen; with wrapping a needed break goes back to
  // the last break opportunity and lays the characters after it out anew.
  const bool bWrap = own.uWordWrap != 0;
  const int64_t nBoxWidth = int64_t(own.nWidth) * 64;
  int32_t nState = COrv7TextLineBreak::kStartClass;
  GlyphRef prev;
  int32_t nDepth = 0, nLines = 0, nPen = 0;
  Line cur{}, kept{};
  const char* pszLastFont = nullptr;
  const COrv7FontParam* pLastFont = nullptr;
  for (int32_t j = 0; j < nConverted;) {
    const uint32_t c = b.pChars[j];
    GlyphInfo& info = b.pInfo[j];
    const GlyphRef ref = m_pFonts->GetGlyph(c, info.pszFont, CodeOf(prev.pGlyph));
    int32_t u = Wrap32(int64_t(ref.pGlyph ? ref.pGlyph->nAdvance : 0) + ref.nKerning);
    // Spacing is left off zero advances so that they stay 0 and the glyph pass can skip them.
    if (u != 0) u = Wrap32(int64_t(u) + int64_t(info.nLetterSpacing) * 64);
    info.ref = ref;
    info.nPenX = nPen;
    info.nAdvance = u;
    if (bWrap) {
      const int32_t w = COrv7TextLineBreak::Test(&nState, prev.pGlyph ? &prev : nullptr, &ref);
      // Remembers the line as it stood before this character. Since the depth is tested before it
      // is updated, a break is possible ahead of an outermost 0xE010 but not inside its run or
      // ahead of the closing 0xE011.
      if (nDepth <= 0 && w != 0) kept = cur;
      if (c == 0xE010) ++nDepth;
      else if (c == 0xE011 && nDepth > 0) --nDepth;
      bool bBreak = w == COrv7TextLineBreak::kBreakRequired;
      // Class 2 glyphs may run past the box without forcing a break.
      if (COrv7TextLineBreak::ClassOf(&ref) != 2 && int64_t(nPen) + u > nBoxWidth) bBreak = true;
      // Needing at least one kept character guarantees progress; with no opportunity so far, the
      // line simply overflows. Take "ab cd" with advances of 10 and a box of 35: if Test allows a
      // break before c, "ab " is kept, c would end at 40, and so the line closes and j returns to
      // 3, where c starts at pen 0.
      if (kept.nCount >= 1 && bBreak) {
        b.pLines[nLines++] = kept;
        j = kept.nFirst + kept.nCount;
        cur = Line{};
        kept = Line{};
        prev = GlyphRef{};
        nDepth = 0;
        nPen = 0;
        // cur is empty here, so nothing is added after the loop and the remaining text is dropped.
        if (nLines >= kMaxLines) break;
        continue;
      }
    }
    nPen = Wrap32(int64_t(nPen) + u);
    // Font lookups happen just when the name pointer changes. The fallback to the base font
    // succeeds because it was found at the top of Layout.
    if (info.pszFont != pszLastFont) {
      pszLastFont = info.pszFont;
      pLastFont = m_pFonts->FindFont(info.pszFont);
      if (!pLastFont) pLastFont = m_pFonts->FindFont(pszBaseFont);
    }
    const int32_t nHeight =
        Wrap32((bWrap ? int64_t(info.nLineSpacing) * 64 : 0) + (pLastFont ? pLastFont->GetLineHeight() : 0));
    cur.nHeight = std::max(cur.nHeight, nHeight);
    cur.nAscent = std::max(cur.nAscent, pLastFont ? pLastFont->GetAscent() : 0);
    if (cur.nCount == 0) cur.nFirst = j;
    ++cur.nCount;
    cur.nWidth = nPen;
    prev = ref;
    ++j;
  }
  if (cur.nCount > 0 && nLines < kMaxLines) b.pLines[nLines++] = cur;

  int32_t nBlockWidth = 0, nBlockHeight = 0;
  for (int32_t l = 0; l < nLines; ++l) {
    nBlockWidth = std::max(nBlockWidth, b.pLines[l].nWidth);
    nBlockHeight = Wrap32(int64_t(nBlockHeight) + b.pLines[l].nHeight);
  }
  const int32_t nTop = VerticalOrigin(own, nBlockHeight);
  int32_t nAbove = 0;
  for (int32_t l = 0; l < nLines; ++l) {
    Line& line = b.pLines[l];
    line.nX = HorizontalOrigin(own, line.nWidth, nBlockWidth);
    // The baseline is the block's top plus the heights of the lines above plus this line's largest
    // ascent.
    line.nY = Wrap32(int64_t(nTop) + line.nAscent + nAbove);
    nAbove = Wrap32(int64_t(nAbove) + line.nHeight);
  }

  int32_t nGlyphs = 0;
  for (int32_t l = 0; l < nLines && nGlyphs < nCapacity; ++l) {
    const Line& line = b.pLines[l];
    for (int32_t g = line.nFirst; g < line.nFirst + line.nCount && nGlyphs < nCapacity; ++g) {
      const GlyphInfo& info = b.pInfo[g];
      // Skipped glyphs get no reveal number either, which keeps the order running from 0 to
      // nGlyphs - 1 without gaps.
      if (info.nAdvance == 0) continue;
      LaidOutGlyph& out = b.pGlyphs[nGlyphs];
      out = LaidOutGlyph{};
      out.ref = info.ref;
      out.nPenX = Wrap32(int64_t(info.nPenX) + line.nX);
      out.nBaselineY = line.nY;
      out.uColour = info.uColour;
      out.uRevealOrder = static_cast<uint16_t>(nGlyphs);
      out.uLine = static_cast<uint16_t>(l);
      ++nGlyphs;
    }
  }

  // Passing the block width twice gives the block's left edge for the per-line alignments too.
  // Sizes round up to whole units, so a width of 65 becomes 2.
  pLayout->nX = HorizontalOrigin(own, nBlockWidth, nBlockWidth) / 64;
  pLayout->nY = nTop / 64;
  pLayout->nWidth = Wrap32((int64_t(nBlockWidth) + 63) / 64);
  pLayout->nHeight = Wrap32((int64_t(nBlockHeight) + 63) / 64);
  pLayout->nLines = nLines;
  pLayout->nGlyphs = nGlyphs;
  pLayout->pGlyphs = b.pGlyphs;
  // The caller owns the array from here and frees it with ClearTextLayout; the null stops the
  // destructor from freeing it as well.
  b.pGlyphs = nullptr;

  if (own.uRevealKind == 2 && nGlyphs > 0) {
    if (m_uSeed == 0) m_uSeed = static_cast<uint32_t>(std::rand());
    // DrawString lays the text out again on each call, so the stored seed is what keeps the random
    // order the same from call to call. This restarts the sequence of rand for the whole program.
    std::srand(m_uSeed);
    for (int32_t j = 0; j < nGlyphs; ++j) {
      LaidOutGlyph& g = pLayout->pGlyphs[j];
      g.nRandom = std::rand();
      LaidOutGlyph& other = pLayout->pGlyphs[std::rand() % nGlyphs];
      // Swapping keeps the order a permutation, so no number is lost or doubled.
      std::swap(g.uRevealOrder, other.uRevealOrder);
    }
  }
}

void COrv7Text::Draw(const TextLayout& layout) {
  COrv7UIDrawContext* pContext = m_pContext;
  if (!pContext) return;
  pContext->SetVertexShaderConstants(0, m_afTransform, 4);
  const TextStyleValues& v = m_style.m_values;
  pContext->SetRenderFlags((v.nOutline > 0 ? 0x20000u : 0u) | m_uStateWord);
  // The object's colour beats the style's unless it is 0, and a non-negative m_nAlpha replaces the
  // top byte. Icons keep just the alpha: 0x80FF0000 gives them 0x80FFFFFF.
  uint32_t a = m_uColour ? m_uColour : v.uColour;
  if (m_nAlpha >= 0) a = (a & 0x00FFFFFFu) | uint32_t(m_nAlpha) << 24;
  const uint32_t uIcon = (a & 0xFF000000u) | 0x00FFFFFFu;
  int64_t nVisible = 0x7FFFFFFF;
  if (v.uRevealKind != 0 && m_fRevealTime >= 0.0f) {
    double f = 0.0;
    if (v.uRevealKind == 1) f = double(v.nRevealSpeed) * double(m_fRevealTime);
    else f = double(m_fRevealTime) / (double(v.nRevealSpeed) * 0.1) * double(layout.nGlyphs);
    if (!(f > 0.0)) nVisible = 0;  // also a 0/0 of a zero speed at time 0
    else if (f < double(0x7FFFFFFF)) nVisible = int64_t(f);
  }
  if (nVisible == 0 || !layout.pGlyphs) return;
  uint32_t uPage = 0xFFFFFFFFu;
  bool bPageSet = false;
  for (int32_t i = 0; i < layout.nGlyphs; ++i) {
    const LaidOutGlyph& g = layout.pGlyphs[i];
    if (g.uRevealOrder > nVisible) continue;
    // The flag is needed because the first glyph's page may itself be 0xFFFFFFFF, the starting
    // value of uPage, and its texture must still be set.
    if (!bPageSet || g.ref.uTexture != uPage) {
      uPage = g.ref.uTexture;
      bPageSet = true;
      // A page without a texture draws the glyph's colour (texture 0), not a built-in texture.
      pContext->SetTexture(uPage == 0xFFFFFFFFu ? 0u : uPage);
    }
    uint32_t uColour;
    if (g.uColour != 0) uColour = (g.uColour & 0xFFFFFF00u) | (a >> 24);
    else uColour = IsGameCode(CodeOf(g.ref.pGlyph)) ? uIcon : a;
    DrawGlyphQuad(g.ref, pContext, g.nPenX, g.nBaselineY, uColour);
  }
}

void COrv7Text::DrawString(const char16_t* pszText) {
  if (!pszText) return;
  TextLayout layout;
  Layout(pszText, &layout);
  Draw(layout);
  ClearTextLayout(&layout);
}

// The entry's label doubles as the style name. The style is applied before the caller lays the
// text out and stays on the object afterwards. Callers check m_pTable first.
const char16_t* COrv7Text::EntryText(int32_t nEntry, bool bApplyStyle) {
  const char* pszLabel = nullptr;
  const char16_t* pszText = nullptr;
  m_pTable->GetText(nEntry, Language(), &pszLabel, &pszText);
  if (bApplyStyle && pszLabel) ApplyStyle(pszLabel);
  return pszText;
}

void COrv7Text::DrawByLabel(const char* pszLabel, bool bApplyStyle) {
  if (m_pTable) DrawString(EntryText(m_pTable->FindEntryByLabel(pszLabel), bApplyStyle));
}
void COrv7Text::DrawById(uint32_t uId, bool bApplyStyle) {
  if (m_pTable) DrawString(EntryText(m_pTable->FindEntryById(uId), bApplyStyle));
}
void COrv7Text::DrawByEntry(int32_t nEntry, bool bApplyStyle) {
  if (m_pTable) DrawString(EntryText(nEntry, bApplyStyle));
}
// Without a table pLayout is left untouched, so it may still hold an earlier result.
void COrv7Text::LayoutByLabel(const char* pszLabel, TextLayout* pLayout, bool bApplyStyle) {
  if (m_pTable) Layout(EntryText(m_pTable->FindEntryByLabel(pszLabel), bApplyStyle), pLayout);
}
void COrv7Text::LayoutById(uint32_t uId, TextLayout* pLayout, bool bApplyStyle) {
  if (m_pTable) Layout(EntryText(m_pTable->FindEntryById(uId), bApplyStyle), pLayout);
}
void COrv7Text::LayoutByEntry(int32_t nEntry, TextLayout* pLayout, bool bApplyStyle) {
  if (m_pTable) Layout(EntryText(nEntry, bApplyStyle), pLayout);
}

// ---- the HUD's hand-over ------------------------------------------------

int32_t COrv7Text::Convert(const char16_t* pszText, char16_t* pOut, int32_t nCapacity) {
  COrv7TextCharaConv* conv = Converter();
  int32_t n = 0;
  for (const char16_t* p = pszText; p && *p && n < nCapacity; ++p) {
    // Unlike Layout, this passes ordinary characters through the converter too, and it asks for
    // neither colour nor style, so colour codes just vanish.
    const int32_t k = conv->ConvertChar(*p, pOut + n, nCapacity - n);
    if (k > 0) n += k < nCapacity - n ? k : nCapacity - n;
  }
  return n;
}

void COrv7Text::Draw(COrv7UIDrawContext* pContext, const char16_t* pszText) {
  if (!pContext) return;
  std::vector<char16_t> buf(kMaxChars);
  const int32_t n = Convert(pszText, buf.data(), kMaxChars);
  COrv7UIDrawContext::TextDraw t;
  t.text.assign(buf.data(), static_cast<size_t>(n));
  t.uColour = m_uColour ? m_uColour : m_style.m_values.uColour;
  t.uFlags = m_uStateWord;
  t.fReveal = m_fRevealTime;
  std::memcpy(t.afTransform, m_afTransform, sizeof(t.afTransform));
  // The converted text is recorded even when there are no fonts to draw it with.
  pContext->AddText(t);
  if (!m_pFonts) return;
  COrv7UIDrawContext* pOwn = m_pContext;
  m_pContext = pContext;
  // Gets the unconverted string because Layout does its own conversion; buf would be converted
  // twice. The member context is swapped just for this call, since the other Draw reads it from
  // there.
  DrawString(pszText);
  m_pContext = pOwn;
}
